// fe_cells: prints the texts the front end's screens show of a league, one row a line,
// the cells of a row joined by tabs: a team's roster in chosen columns, a leader board,
// or a team's card. It reads the league and the language tables as the game does.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/data_files.h"
#include "core/game_setup.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_selection.h"
#include "gui/language_text.h"
#include "league/db_file.h"
#include "league/league.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/path_resolver.h"
#include "league/record_table.h"
#include "platform/log.h"

namespace {

// The ranges and exit codes quoted here are enforced in main and Run and by Usage and Fail, so
// they have to change together.
constexpr const char* kHelp =
    "usage: fe_cells [--league DIR] --list roster --team ID --columns C,C,...\n"
    "       fe_cells [--league DIR] [--season] --leaders KIND FIELD [--columns C,C,...]\n"
    "       fe_cells [--league DIR] --team-card ID\n"
    "       fe_cells --help\n"
    "\n"
    "Prints what the front end's lists show of a league (the data root's, or the one under\n"
    "DIR/database), one row a line, the cells of a row joined by tabs:\n"
    "  --list roster --team ID --columns C,...\n"
    "                    the team's players as the roster screen lists them (by last\n"
    "                    name), in the given list-cell columns (178-217: 181 name, 182\n"
    "                    number, 184 position, 185 height, 188 weight, 191 born, 195\n"
    "                    rating, 194 status ...)\n"
    "  --leaders KIND FIELD\n"
    "                    the leader board: KIND 0 the ten best skaters, 1 the ten best\n"
    "                    goalies, 2 every team; FIELD 0-17 (0 points, 1 goals, 2 assists\n"
    "                    ...); the rank, then the columns (by default name, games and the\n"
    "                    kind's main numbers)\n"
    "  --team-card ID    the team's card: one line a column (178, 222-235), the column\n"
    "                    and its text\n"
    "  --season          first plays a season of 82 games of the clubs (none a user's),\n"
    "                    so the leader board has numbers; its saves go to a folder of\n"
    "                    its own, removed at the end\n"
    "Exit status: 0 done, 1 an unknown team, a column outside 1-239 or a league that does\n"
    "not load (one line names it), 2 a bad command line.\n";

// For command line errors: prints the message and the full help to stderr and gives main its exit
// status 2.
int Usage(const std::string& message) {
  std::fprintf(stderr, "fe_cells: %s\n%s", message.c_str(), kHelp);
  return 2;
}

// For errors found while running: one line and status 1. It only returns the number, so cleaning
// up is left to the caller.
int Fail(const std::string& message) {
  std::fprintf(stderr, "fe_cells: %s\n", message.c_str());
  return 1;
}

bool ToInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // Text that stops early, such as "12x", is refused. Numbers too big for a long come back from
  // strtol at its limits and so fall outside the range as well.
  if (*end != '\0' || v < -100000 || v > 100000) return false;
  *value = static_cast<int>(v);
  return true;
}

// Appends to *columns, so a repeated option adds to the earlier list. "181,182" gives two columns;
// "181,,182" fails on the empty item, and so does an empty text.
bool ToColumns(const std::string& text, std::vector<int>* columns) {
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    int c = 0;
    if (!ToInt(item, &c)) return false;
    columns->push_back(c);
  }
  return !columns->empty();
}

// One row: the cells joined by tabs.
template <class Cell>
void PrintRow(const std::vector<int>& columns, Cell cell, const std::string& lead = {}) {
  std::string line = lead;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // A tab goes before every cell but the first of the line. With the lead "1" even the first
    // column gets one, because the lead is already a cell.
    if (i > 0 || !lead.empty()) line += '\t';
    std::string text;
    cell(columns[i], &text);
    line += text;
  }
  std::printf("%s\n", line.c_str());
}

// A season of 82 games of league 0's clubs, none a user's, played through.
bool PlaySeason(league::LeagueDatabase& database) {
  league::LeagueManager* manager = database.GetManager();
  if (!manager) return false;
  // The call below may fill 32 of the 33 entries, so the last stays 0 when the whole array is
  // passed to Step.
  std::array<std::int32_t, 33> list{};
  const int clubs = database.GetLeague()->ListLeagueTeamIds(std::span<std::int32_t>(list.data(), 32), 0);
  // The season is started only for a league of exactly 28 clubs; otherwise the caller reports that
  // it does not start.
  if (clubs != 28) return false;
  if (manager->Step(1, 0, 82, list) != league::kDbOk) return false;
  manager->SimulateToDay(255, 3, false);
  return true;
}

// -1 means the option was not given. The team options are tested with >= 0, so a negative number
// on the command line counts as not given too.
struct Options {
  std::string league_dir, list;
  int team = -1, leader_kind = -1, leader_field = -1, card_team = -1;
  bool season = false;
  bool leaders = false;
  std::vector<int> columns;
};

int Run(const Options& o) {
  // Checked before any folder or global is set up, so these early returns have nothing to undo.
  for (int c : o.columns)
    if (c < 1 || c > 239) return Fail("column " + std::to_string(c) + " is outside 1-239");
  const std::string root = o.league_dir.empty() ? core::DataFileLocator::DataRoot() : o.league_dir;
  const std::string teams_file = (std::filesystem::path(root) / "database" / "teams.dat").string();
  if (!std::filesystem::is_regular_file(teams_file)) return Fail("no league: " + teams_file + " does not exist");

  // The league's saves (a season writes some) go to a folder of this run's own.
  std::error_code ec;
  std::filesystem::path saves;
  std::random_device random;
  // create_directory returns false without an error when the name is taken, and the loop then
  // tries another number. A real error sets ec and ends the loop.
  do {
    saves = std::filesystem::temp_directory_path() / ("fe_cells." + std::to_string(random()));
  } while (!std::filesystem::create_directory(saves, ec) && !ec);
  core::GameSetup setup;
  // The globals point at locals of this function, so they must be reset before it returns.
  core::g_GameSetup = &setup;
  league::RootPathResolver paths(root, saves.string());
  league::FixedSeed seeds(1);
  league::LeagueDatabase database(paths, nullptr, seeds);
  league::g_LeagueDatabase = &database;
  database.Create(setup, nullptr);
  if (league::LeagueManager* manager = database.GetManager()) manager->Step(0);
  // From here on errors are kept in status instead of returned, so that the teardown at the end
  // runs on every path.
  int status = 0;
  league::League* l = database.GetLeague();
  auto* teams = l ? l->Get<league::TeamTable>(league::slot::kTeams) : nullptr;
  if (!teams || teams->GetCount() == 0) {
    status = Fail("no league: " + teams_file + " does not load");
  } else if (o.season && !PlaySeason(database)) {
    status = Fail("a season of the league does not start");
  } else {
    gui::LanguageText language;
    language.SetLanguage("Langh", 0);  // English, the tables of the default setting
    gui::g_LanguageText = &language;
    frontend::FeSelection* selection = frontend::CreateFeSelection();
    // Main admits only one command, so the card's team, when there is one, takes the place of the
    // roster's.
    const int team = o.card_team >= 0 ? o.card_team : o.team;
    // A leader board spans the league and needs no team, so the lookup is skipped for it.
    if (!o.leaders && !teams->FindByTeam(team)) {
      status = Fail("no team " + std::to_string(team) + " in the league");
    } else if (o.card_team >= 0) {
      for (int column = 178; column <= 235; ++column) {
        // Leaves column 178 and then 222 to 235, which makes 15 lines.
        if (column > 178 && column < 222) continue;
        std::string text;
        frontend::FeCellText(frontend::kListTeam, column, team, &text);
        std::printf("%d\t%s\n", column, text.c_str());
      }
    } else if (o.leaders) {
      // Default columns by leader kind. Main has already limited the kind to 0 to 2, so it can
      // serve as the index.
      static const std::vector<int> kDefaults[3] = {
          {181, 32, 1, 2, 3}, {181, 32, 59, 60, 61, 162, 54}, {227, 32, 59, 60, 61, 3}};
      const std::vector<int>& columns = o.columns.empty() ? kDefaults[o.leader_kind] : o.columns;
      // The count comes from the selection, so a board with fewer entries prints fewer rows; the
      // rank in front is the row plus one.
      const int count = selection->LeaderBoard(o.leader_kind, o.leader_field);
      for (int row = 0; row < count; ++row)
        PrintRow(
            columns, [&](int column, std::string* text) { frontend::FeLeaderCellText(column, row, text); },
            std::to_string(row + 1));
    } else {
      // The list has to be built before it is counted or read: FeRosterCellText is given just a
      // list, a column and a row, no team.
      selection->BuildRosterList(team, frontend::kFeListRosterSorted, league::kPlayerKeyLastName);
      const int count = selection->ListCount(frontend::kFeListRoster);
      for (int row = 0; row < count; ++row)
        PrintRow(o.columns, [&](int column, std::string* text) {
          frontend::FeRosterCellText(frontend::kFeListRoster, column, row, text);
        });
    }
    frontend::DestroyFeSelection();
    gui::g_LanguageText = nullptr;
  }
  // The database is destroyed while both globals are still set, and its saves folder is removed
  // only after that.
  database.Destroy();
  league::g_LeagueDatabase = nullptr;
  core::g_GameSetup = nullptr;
  // The overload with ec does not throw, and a folder that cannot be removed leaves the exit
  // status as it was.
  std::filesystem::remove_all(saves, ec);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option at the end of the line without its value fails its own branch and falls through to
    // the last one, whose message covers both cases.
    const bool has_value = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--league" && has_value) {
      o.league_dir = argv[++i];
    } else if (a == "--list" && has_value) {
      o.list = argv[++i];
      if (o.list != "roster") return Usage("unknown list " + o.list);
    } else if (a == "--team" && has_value) {
      if (!ToInt(argv[++i], &o.team)) return Usage("bad team " + std::string(argv[i]));
    } else if (a == "--columns" && has_value) {
      if (!ToColumns(argv[++i], &o.columns)) return Usage("bad columns " + std::string(argv[i]));
    } else if (a == "--leaders" && i + 2 < argc) {
      // Needs two values, hence the test for i + 2. The || evaluates from left to right, so KIND
      // is read before FIELD.
      o.leaders = true;
      if (!ToInt(argv[++i], &o.leader_kind) || !ToInt(argv[++i], &o.leader_field))
        return Usage("bad leader board " + std::string(argv[i - 1]) + " " + argv[i]);
    } else if (a == "--season") {
      o.season = true;
    } else if (a == "--team-card" && has_value) {
      if (!ToInt(argv[++i], &o.card_team)) return Usage("bad team " + std::string(argv[i]));
    } else {
      return Usage("unknown option or missing value: " + a);
    }
  }
  // Exactly one command must be given: none makes the sum 0, and a roster together with a card
  // makes it 2.
  const int commands = (o.list.empty() ? 0 : 1) + (o.leaders ? 1 : 0) + (o.card_team >= 0 ? 1 : 0);
  if (commands != 1) return Usage("give one of --list, --leaders and --team-card");
  if (!o.list.empty() && (o.team < 0 || o.columns.empty())) return Usage("--list roster needs --team and --columns");
  // This check also guards the table of default columns in Run, which is indexed by kind.
  if (o.leaders && (o.leader_kind < 0 || o.leader_kind > 2 || o.leader_field < 0 || o.leader_field > 17))
    return Usage("--leaders takes KIND 0-2 and FIELD 0-17");
  platform::SetLogQuiet(true);
  // These calls come before Run, which asks for the data root at once when no --league is given.
  // Help and command line errors return before any of this is set up.
  core::DataFileLocator::RecordProgramStart();
  core::CreateCoreHeap();
  core::InitFileSystem();
  return Run(o);
}
