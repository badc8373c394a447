// sim-season: builds the league from a database folder through the database root, as
// the game does at start-up, quick-simulates a whole regular season of league 0 and,
// when asked, its playoffs round by round, and prints the standings, the rounds and the
// champion. Nothing is written: the saves go to a private temporary folder that is
// removed on exit.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "league/league_database.h"
#include "league/league_manager.h"
#include "league_files.h"

namespace leaguedb {
namespace {

using namespace league;

// "database\x" from the database folder; every other name into the private folder.
class PrivateSavesResolver : public PathResolver {
 public:
  PrivateSavesResolver(std::string database, std::string saves)
      : database_(std::move(database)), saves_(std::move(saves)) {}
  // Both slash styles are accepted, and the test covers exactly the nine characters of the prefix:
  // "database\teams.dat" goes to the database folder, while "saves\x" or a bare name goes to the
  // private one.
  std::string Resolve(std::string_view name) const override {
    const bool database = name.substr(0, 9) == "database\\" || name.substr(0, 9) == "database/";
    return FolderResolver(database ? database_ : saves_).Resolve(name);
  }

 private:
  std::string database_, saves_;
};

// A new 0700 folder of its own under the system's temporary folder, removed with it.
struct PrivateFolder {
  // Stays empty when no folder could be made; SimSeason tests for that before using it.
  std::string path;
  // Tries up to 100 random names and stops at the first folder it creates itself.
  PrivateFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    // The error_code overload reports failure instead of throwing, and /tmp then serves as the
    // base.
    if (ec) base = "/tmp";
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
      char name[32];
      // The prefix and eight hex digits take 17 characters, well within the buffer; a random value
      // of 42 gives "leaguedb-0000002a".
      std::snprintf(name, sizeof name, "leaguedb-%08x", static_cast<unsigned>(random()));
      const fs::path p = base / name;
      // Only a folder this call made is used: an existing one is never taken over.
      if (!fs::create_directory(p, ec) || ec) continue;
      // A new directory gets its mode from the process's umask, so group and other access is
      // removed in this second step.
      fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
      path = p.string();
    }
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor. An empty
  // path means there is nothing to remove.
  ~PrivateFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// The running score on stderr, as often as the simulator's throttle lets it.
void ShowProgress(void*, int first, int second, int firstGoals, int secondGoals) {
  // Goes to stderr so that standard output holds only the results.
  std::fprintf(stderr, "  team %d %d, team %d %d\n", first, firstGoals, second, secondGoals);
}

// Falls back to "team" and the id when the club has no record, so that a result line can still be
// printed.
std::string ClubName(League& l, int id) {
  auto* teams = l.Get<TeamTable>(slot::kTeams);
  const TeamRecord* t = teams ? teams->FindByTeam(id) : nullptr;
  if (!t) return "team " + std::to_string(id);
  return std::string(t->Text(TeamRecord::cityName)) + " " + std::string(t->Text(TeamRecord::nickname));
}

// Walks league 0 from conferences to divisions to teams. If one of the three tables is absent,
// nothing is printed.
void PrintStandings(League& l) {
  auto* standings = l.Get<TeamSeasonStatsTable>(slot::kStandings);
  auto* conferences = l.Get<ConferenceTable>(slot::kConferences);
  auto* divisions = l.Get<DivisionTable>(slot::kDivisions);
  if (!standings || !conferences || !divisions) return;
  // ListChildren is called twice: with an empty list it only gives the count, which sizes the
  // vector, and the second call fills it. The parent id 0 is league 0.
  std::vector<ConferenceDef*> confs(static_cast<std::size_t>(conferences->ListChildren({}, 0)));
  conferences->ListChildren(confs, 0);
  for (ConferenceDef* c : confs) {
    std::printf("%s Conference\n", std::string(c->Text(ConferenceDef::name)).c_str());
    std::vector<DivisionDef*> divs(static_cast<std::size_t>(divisions->ListChildren({}, c->Get(ConferenceDef::id))));
    divisions->ListChildren(divs, c->Get(ConferenceDef::id));
    for (DivisionDef* d : divs) {
      std::printf("  %-24s %4s %4s %4s %4s %4s %4s %4s\n",
                  (std::string(d->Text(DivisionDef::name)) + " Division").c_str(), "GP", "W", "L", "T", "PTS", "GF",
                  "GA");
      std::array<std::int32_t, 32> ids{};
      // The returned count is capped at the size of ids, so the loop cannot run past the array.
      const int n = std::min(l.ListDivisionTeamIds(ids, d->Get(DivisionDef::id)), 32);
      for (int i = 0; i < n; ++i) {
        const TeamSeasonStats* s = standings->FindByTeam(ids[static_cast<std::size_t>(i)]);
        // A team without a standings record is left out.
        if (!s) continue;
        std::printf("  %-24s %4d %4d %4d %4d %4d %4d %4d\n", ClubName(l, ids[static_cast<std::size_t>(i)]).c_str(),
                    s->GamesPlayed(), s->Wins(), s->Losses(), s->Ties(), s->Points(), s->Get(TeamSeasonStats::goalsFor),
                    s->Get(TeamSeasonStats::goalsAgainst));
      }
    }
  }
}

// The indices first and last are inclusive positions in the whole bracket, which is rebuilt on
// each call so that it shows the current wins.
void PrintRound(League& l, int round, int first, int last) {
  std::array<SeriesEntry, kMaxSeries> series{};
  const int n = l.BuildPlayoffSeries(series);
  std::printf("\nRound %d\n", round);
  // The second test ends the list early when fewer series were built than the round should have.
  for (int i = first; i <= last && i < n; ++i) {
    const SeriesEntry& e = series[static_cast<std::size_t>(i)];
    // Each entry holds one team's id and wins at 2 and 3, and the other's at 6 and 7.
    std::printf("  %-24s %d  %-24s %d\n", ClubName(l, e[2]).c_str(), e[3], ClubName(l, e[6]).c_str(), e[7]);
  }
}

}  // namespace

// Returns how many teams league 0 has, even beyond 28, but stores only the first 28 ids; the rest
// of the list stays 0. With 30 teams it returns 30, so a caller must compare the result with 28
// before using the list.
int League0Clubs(const League& league, std::array<std::int32_t, 33>& list) {
  list.fill(0);
  int n = 0;
  if (auto* teams = league.Get<TeamTable>(slot::kTeams))
    for (const TeamRecord& t : *teams) {
      // A team whose league cannot be found is not counted.
      const LeagueDef* d = league.GetTeamLeague(t.Get(TeamRecord::teamId));
      if (d && d->Get(LeagueDef::id) == 0) {
        if (n < 28) list[static_cast<std::size_t>(n)] = t.Get(TeamRecord::teamId);
        ++n;
      }
    }
  return n;
}

int SimSeason(const SimSeasonOptions& o, const std::string& databaseDir) {
  const auto start = std::chrono::steady_clock::now();
  std::error_code ec;
  if (!std::filesystem::is_directory(databaseDir, ec)) {
    std::fprintf(stderr, "%s: not a folder\n", databaseDir.c_str());
    return 1;
  }
  // Declared before root, and so destroyed after it: the folder is still there while the database
  // root shuts down.
  PrivateFolder saves;
  if (saves.path.empty()) {
    std::fprintf(stderr, "cannot make a private temporary folder\n");
    return 1;
  }
  // The seed, set-up and resolver are locals declared before root, so they outlive it on each
  // return path.
  PrivateSavesResolver paths(databaseDir, saves.path);
  SeedSequence seeds(o.game.seed);
  core::GameSetup setup;
  // As these are narrowed to 8 bits, the options must lie within 0 to 255.
  setup.period_length = static_cast<std::uint8_t>(o.game.periodMinutes);
  setup.difficulty = static_cast<std::uint8_t>(o.game.difficulty);
  setup.penalties = static_cast<std::uint8_t>(o.game.penalties);
  setup.fighting = static_cast<std::uint8_t>(o.game.fighting);
  setup.injuries = static_cast<std::uint8_t>(o.game.injuries);
  setup.line_change = static_cast<std::uint8_t>(o.game.lineChange);

  LeagueDatabase root(paths, nullptr, seeds);
  root.Create(setup, nullptr);
  if (o.progress) root.SetProgressCallback(&ShowProgress, nullptr);
  LeagueManager& manager = *root.GetManager();
  League& league = *root.GetLeague();
  manager.Step(0);
  std::array<std::int32_t, 33> list{};
  const int clubs = League0Clubs(league, list);
  if (clubs != 28) {
    std::fprintf(stderr, "%s: league 0 has %d teams, a season needs 28\n", databaseDir.c_str(), clubs);
    return 1;
  }
  // The list passed here has exactly 28 ids followed by zeros, which the check above ensures.
  const int status = manager.Step(1, 0, o.games, list);
  if (status != kDbOk) {
    std::fprintf(stderr, "a season of %d games cannot start (status %d)\n", o.games, status);
    return 1;
  }
  const int steps = o.game.periodMinutes;
  const bool lineChanges = o.game.lineChange != 0;
  // The return value is added to by each playoff round and printed at the end as the total.
  int games = manager.SimulateToDay(255, steps, lineChanges);
  std::printf("Regular season, %d games\n", o.games);
  PrintStandings(league);
  if (o.series > 0) {
    // The playoffs start through the same step as the season, with the series length in place of
    // the number of games. This comes after the standings are printed, so those show the regular
    // season.
    if (manager.Step(1, 0, o.series, list) != kDbOk) {
      std::fprintf(stderr, "the playoffs of best-of-%d series cannot start\n", o.series);
      return 1;
    }
    // First and last series of each round, both inclusive: 8, 4, 2 and 1 series, 15 in all.
    const int bounds[4][2] = {{0, 7}, {8, 11}, {12, 13}, {14, 14}};
    for (int round = 0; round < 4; ++round) {
      games += manager.SimulateToDay(255, steps, lineChanges);
      PrintRound(league, round + 1, bounds[round][0], bounds[round][1]);
      // The next round can be built only once the current one has been played. The final has no
      // successor, so the call is skipped for round 3; a result of 0 after the first round is
      // reported as a failure of round 2.
      if (round < 3 && manager.RegenerateSchedule() == 0) {
        std::fprintf(stderr, "the playoff round %d could not be built\n", round + 2);
        return 1;
      }
    }
    std::array<SeriesEntry, kMaxSeries> series{};
    // A champion is named only when the bracket is complete, because its last entry is the final.
    if (league.BuildPlayoffSeries(series) == kMaxSeries) {
      const SeriesEntry& final = series[kMaxSeries - 1];
      // The team with more wins is the champion: 4 at index 3 against 2 at index 7 picks the id at
      // index 2.
      std::printf("\nChampion: %s\n", ClubName(league, final[3] > final[7] ? final[2] : final[6]).c_str());
    }
  }
  std::printf("Games simulated: %d\n", games);
  manager.Step(0);
  // Destroyed explicitly, so that the measured time includes the shutdown.
  root.Destroy();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The time differs from run to run, so it is kept off standard output, where results can then be
  // compared.
  std::fprintf(stderr, "%.2f s\n", seconds);
  return 0;
}

}  // namespace leaguedb
