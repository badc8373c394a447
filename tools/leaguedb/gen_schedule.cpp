// gen-schedule: the game's own season generator run over a built database, printed as
// the TSV source of sched.dat.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "league/schedule.h"
#include "league_files.h"

namespace leaguedb {
namespace {

using namespace league;

// The structure and team files, read as the game reads them.
bool ReadStructure(const std::string& dir, League& league) {
  FolderResolver resolver(dir);
  // Only the four tables that tie a team to its league are loaded; the other database files are
  // passed over and their slots are not created here.
  for (const DatabaseFile& f : kDatabaseFiles) {
    if (f.slot != slot::kTeams && f.slot != slot::kLeagues && f.slot != slot::kConferences &&
        f.slot != slot::kDivisions)
      continue;
    // The table must exist before the file is read, as ReadTable fills it in place.
    RecordTable* table = league.CreateSlot(f.slot, f.tableId, f.capacity);
    DbFile db(resolver);
    int status = db.OpenDbFile(0, 0, DbFileKind::kDatabase, std::string("database\\") + f.name);
    // One status carries the result of both opening and reading, and the file is closed only if it
    // was opened.
    if (status == kDbOk) {
      status = db.ReadTable(*table);
      db.CloseDbFile();
    }
    if (status != kDbOk) {
      std::fprintf(stderr, "%s/%s: cannot be read (status %d)\n", dir.c_str(), f.name, status);
      return false;
    }
  }
  return true;
}

}  // namespace

// Messages go to stderr and only the finished table goes to stdout, so a failed run leaves
// redirected output empty.
int GenSchedule(int games, unsigned seed, int leagueId, const std::string& dir) {
  League league;
  if (!ReadStructure(dir, league)) return 1;
  std::vector<int> ids;
  for (const TeamRecord& t : *league.Get<TeamTable>(slot::kTeams)) {
    const int id = t.Get(TeamRecord::teamId);
    const LeagueDef* l = league.GetTeamLeague(id);
    // A team that belongs to no league gives a null pointer and is skipped.
    if (l && l->Get(LeagueDef::id) == leagueId) ids.push_back(id);
  }
  if (ids.size() != 28) {
    std::fprintf(stderr, "league %d has %zu teams; a season schedule needs 28\n", leagueId, ids.size());
    return 1;
  }
  // Sorting makes the schedule independent of the order of the records in the team file.
  std::sort(ids.begin(), ids.end());
  // The generator takes 32 places; the 28 ids fill the front and the last four stay 0.
  std::array<std::int32_t, 32> teamIds{};
  std::copy(ids.begin(), ids.end(), teamIds.begin());

  const int length = ScheduleLength(0, games);
  ScheduleTable table;
  table.Create(std::max(length, kMaxSeasonRecords));
  FixedSeed seeds(seed);
  GenerateSeasonSchedule(table, games, teamIds, seeds);
  // An empty table is the sign that the generator refused the number of games.
  if (table.GetCount() == 0) {
    std::fprintf(stderr, "--games %d: the season generator takes an even number of games from 2 to %d\n", games,
                 kMaxSeasonGames);
    return 1;
  }

  const RecordLayout& layout = ScheduleRecord::kLayout;
  FolderResolver resolver(dir);
  DbFile db(resolver);
  std::string out = HeaderRow(layout) + "\n";
  for (const ScheduleRecord& r : table) {
    db.BeginFormat();
    db.FormatFields(layout, r.bytes);
    std::string_view line = db.Line();
    // The last character of the formatted line gives way to a plain newline.
    if (!line.empty()) line.remove_suffix(1);
    out.append(line);
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace leaguedb
