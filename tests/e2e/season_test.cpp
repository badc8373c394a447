// A season as a player carries it: started from the front end, played out to a later day
// from the calendar, its standings looked at, saved under a name and the game quit; a new
// start loads the save and shows the same standings, and saving under a name already
// taken asks first, a "No" leaving the old save as it was.
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "session.h"

namespace e2e {
namespace {

using Season = Session;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Each club of the season, with its record from the played games of the schedule:
// games, wins, losses, ties, goals for and against.
struct Record {
  int games = 0, wins = 0, losses = 0, ties = 0, goals_for = 0, goals_against = 0;
  bool operator==(const Record&) const = default;
};
std::map<int, Record> Standings(const std::string& dump) {
  std::map<int, Record> table;
  const auto header = DumpSection(dump, "season header");
  if (header.size() != 1) return table;
  for (int i = 0; i < 32; ++i) {
    const int team = std::stoi(header[0].at("teamList" + std::to_string(i)));
    if (team != 255) table[team];
  }
  for (const auto& game : DumpSection(dump, "schedule")) {
    if (game.at("played") != "1") continue;
    const int away = std::stoi(game.at("awayTeam")), home = std::stoi(game.at("homeTeam"));
    const int a = std::stoi(game.at("awayGoals")), h = std::stoi(game.at("homeGoals"));
    for (auto [team, own, other] : {std::tuple{away, a, h}, std::tuple{home, h, a}}) {
      Record& r = table[team];
      ++r.games;
      r.goals_for += own;
      r.goals_against += other;
      (own > other ? r.wins : own < other ? r.losses : r.ties) += 1;
    }
  }
  return table;
}

std::string Text(const std::map<int, Record>& table) {
  std::string text;
  for (const auto& [team, r] : table)
    text += "team " + std::to_string(team) + ": " + std::to_string(r.games) + " games " + std::to_string(r.wins) +
            "-" + std::to_string(r.losses) + "-" + std::to_string(r.ties) + ", goals " +
            std::to_string(r.goals_for) + ":" + std::to_string(r.goals_against) + "\n";
  return text;
}

// From a start to the main menu: the movies skipped, the start-up screen passed.
size_t ToMainMenu(Game& game, const std::function<bool(const std::string&)>& wait_for_screen) {
  if (!game.WaitLog("Game thread: first tick", 0, kStartGuard)) return 0;
  game.Key("space");
  if (!wait_for_screen("start_screen")) return 0;
  game.Press("space");
  return game.WaitLog("Front end: screen 2 loaded").value_or(0);
}

// From the standings back to the season hub, its Save, the name E2E typed over the one
// the save screen offers until `shown` says the screen shows it (a loaded machine's late
// frame can miss a key), and Save pressed. The log's byte after the save screen's line;
// 0 (with the failure said) when a step never came.
constexpr Region kSaveName{248, 163, 36, 22};
size_t SaveAsE2E(Game& game, size_t from, const std::function<bool()>& shown) {
  game.Press("Escape");
  size_t at = game.WaitLog("Front end: screen 42 loaded", from).value_or(0);
  if (at) {
    game.Presses({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    at = game.WaitLog("Front end: screen 21 loaded", at).value_or(0);
  }
  if (!at) {
    ADD_FAILURE() << "the save screen never came\n" << game.Log();
    return 0;
  }
  bool typed = false;
  for (int tries = 0; tries < 3 && !typed; ++tries) {
    std::vector<std::string> keys(12, "BackSpace");
    keys.insert(keys.end(), {"E", "2", "E"});
    game.Keys(keys);
    typed = shown();
  }
  if (!typed) {
    ADD_FAILURE() << "the save screen never showed the name E2E";
    return 0;
  }
  game.Presses({"Down", "Down"});
  game.Key("Return");
  return at;
}

// The standings' table: the clubs' names and figures, without the title and the buttons.
constexpr Region kStandingsTable{20, 140, 600, 180};

TEST_F(Season, PlayedToALaterDaySavedReloadedWithTheSameStandingsAndNotReplacedWithoutAYes) {
  auto game = MakeGame();
  const fs::path saves = game->ConfigDir() / "saves";
  const fs::path save = saves / "E2E_GCH_Season";
  auto screen = [&](const std::string& reference) { return WaitForScreen(reference, {}, kStartGuard); };
  auto name_shown = [&] {
    if (std::getenv("E2E_UPDATE_REFERENCES") && !fs::exists(fs::path(GLACIER_TEST_SOURCE_DIR) / "reference/season_name_e2e.png"))
      return WaitForScreen("season_name_e2e", {}, kStepGuard, kSaveName);
    return ScreenComes(x(), "season_name_e2e", std::chrono::seconds(5), kSaveName);
  };
  ASSERT_TRUE(game->Start());
  size_t at = ToMainMenu(*game, screen);
  ASSERT_GT(at, 0u) << game->Log();

  // New competition: a season of 14 games a team, the first club of the first division
  // played by the user.
  game->Presses({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  at = game->WaitLog("Front end: screen 3 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  game->Presses({"Down", "Down", "Return"});
  at = game->WaitLog("Front end: screen 47 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  game->Presses({"Down", "Down", "Return"});
  Step("user_team");
  game->Presses({"Down", "Down", "Down", "Down", "Down", "Return"});
  at = game->WaitLog("Front end: screen 42 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();

  // The calendar: four weeks on, "Simulate to this day", and yes to its question. A new
  // season draws its game days at random over the season, so two weeks can leave a club
  // without a game, while six weeks now and then play the whole season out (and leaving
  // the calendar then goes on to the team card, not the hub); by four weeks a club has
  // had some seven of its fourteen.
  game->Presses({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  at = game->WaitLog("Front end: screen 32 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  game->Presses({"Down", "Right", "Right", "Right", "Right", "Down", "Down", "Down"});
  ASSERT_TRUE(game->Press("Return"));
  Step("simulate_question");
  game->Key("Return");
  // Back on the hub once the games are played, then its standings.
  game->Press("Escape");
  at = game->WaitLog("Front end: screen 42 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  game->Presses({"Down", "Down", "Return"});
  at = game->WaitLog("Front end: screen 44 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  const RgbImage standings = Step("standings");

  // Saved as E2E from the hub's Save.
  at = SaveAsE2E(*game, at, name_shown);
  ASSERT_GT(at, 0u);
  ASSERT_TRUE(WaitForScreen("season_saved")) << game->Log();
  ASSERT_TRUE(fs::exists(save));
  game->Key("Return");

  // The save holds the games played: every club has played, and the clubs' records add up.
  const std::map<int, Record> table = Standings(LeagueDump(save));
  ASSERT_EQ(table.size(), 28u) << LeagueDump(save).substr(0, 2000);
  int games = 0;
  for (const auto& [team, r] : table) {
    EXPECT_GT(r.games, 0) << "team " << team << " has played no game\n" << Text(table);
    games += r.games;
  }
  EXPECT_EQ(games % 2, 0);

  // Leave the season (after its question) and quit from the main menu.
  game->Press("Escape");
  at = game->WaitLog("Front end: screen 42 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  game->Presses({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"});
  game->Key("Return");
  Step("leave_question");
  game->Key("Return");
  at = game->WaitLog("Front end: screen 2 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  game->Presses({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"});
  ASSERT_TRUE(WaitForScreen("main_menu_quit"));
  std::optional<int> status;
  for (int tries = 0; tries < 4 && !status; ++tries) {
    game->Key("Return");
    status = game->WaitExit(std::chrono::seconds(10));
  }
  ASSERT_TRUE(status.has_value()) << game->Log();
  EXPECT_EQ(*status, 0) << game->Log();
  const std::string saved = ReadBytes(save);

  // A new start: Load, the season E2E, and its standings as they were.
  ASSERT_TRUE(game->Start("second.log"));
  at = ToMainMenu(*game, screen);
  ASSERT_GT(at, 0u) << game->Log();
  game->Presses({"Down", "Down", "Down", "Down", "Return"});
  at = game->WaitLog("Front end: screen 13 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  game->Presses({"Down", "Down"});
  game->Key("Return");
  ASSERT_TRUE(WaitForScreen("season_loaded")) << game->Log();
  game->Press("Return");
  at = game->WaitLog("Front end: screen 42 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  game->Presses({"Down", "Down", "Return"});
  at = game->WaitLog("Front end: screen 44 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  const RgbImage reloaded = Step("standings_reloaded");
  const Likeness same = Compare(Crop(reloaded, kStandingsTable.x, kStandingsTable.y, kStandingsTable.w, kStandingsTable.h),
                                Crop(standings, kStandingsTable.x, kStandingsTable.y, kStandingsTable.w, kStandingsTable.h));
  EXPECT_TRUE(Tolerance{}.Accepts(same)) << "the standings differ after loading: mean " << same.mean << ", "
                                         << same.over * 100 << " % of pixels";

  // Saving under E2E again asks first; No leaves the save byte for byte.
  at = SaveAsE2E(*game, at, name_shown);
  ASSERT_GT(at, 0u);
  ASSERT_TRUE(WaitForScreen("season_replace_question"));
  game->Key("Escape");
  ASSERT_TRUE(WaitForScreen("season_save_kept"));
  EXPECT_EQ(ReadBytes(save), saved);

  // The loaded season saved under another name holds the same records.
  game->Keys({"BackSpace", "BackSpace", "BackSpace", "A", "G", "A", "I", "N"});
  game->Key("Return");
  ASSERT_TRUE(WaitForScreen("season_saved")) << game->Log();
  // Whatever name the keys made (one may be missed): the season's other save.
  fs::path again;
  for (const auto& entry : fs::directory_iterator(saves))
    if (entry.path() != save && entry.path().string().ends_with("_GCH_Season")) again = entry.path();
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(Text(Standings(LeagueDump(again))), Text(table));
  EXPECT_EQ(ReadBytes(save), saved);
}

}  // namespace
}  // namespace e2e
