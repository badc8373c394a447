// new-season: builds the league from a database folder as the game does at start-up,
// starts a regular season among league 0's 28 teams and saves it by name, so a
// season save can be made, inspected with dump and loaded without the game.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/saves.h"
#include "league_files.h"

namespace leaguedb {
namespace {

using namespace league;

// "database\x" from the database folder, "saves\x" from the saves folder.
class TwoFolderResolver : public PathResolver {
 public:
  TwoFolderResolver(std::string database, std::string saves) : database_(std::move(database)), saves_(std::move(saves)) {}
  std::string Resolve(std::string_view name) const override {
    const bool save = name.substr(0, 6) == "saves\\" || name.substr(0, 6) == "saves/" || name == "saves";
    if (name == "saves") return saves_;
    return FolderResolver(save ? saves_ : database_).Resolve(name);
  }

 private:
  std::string database_, saves_;
};

}  // namespace

int NewSeason(int games, unsigned seed, const std::string& databaseDir, const std::string& savesDir,
              const std::string& name) {
  std::error_code ec;
  if (!std::filesystem::is_directory(databaseDir, ec)) {
    std::fprintf(stderr, "%s: not a folder\n", databaseDir.c_str());
    return 1;
  }
  TwoFolderResolver paths(databaseDir, savesDir);
  if (!EnsureSavesFolder(paths)) {
    std::fprintf(stderr, "%s: cannot make the saves folder\n", savesDir.c_str());
    return 1;
  }
  FixedSeed seeds(seed);
  LeagueDatabase root(paths, nullptr, seeds);
  core::GameSetup setup;
  root.Create(setup, nullptr);
  LeagueManager& manager = *root.GetManager();
  manager.Step(0);
  League& league = manager.league();
  std::array<std::int32_t, 33> list{};
  const int n = League0Clubs(league, list);
  if (n != 28) {
    std::fprintf(stderr, "%s: league 0 has %d teams, a season needs 28\n", databaseDir.c_str(), n);
    return 1;
  }
  int status = manager.Step(1, 0, games, list);
  if (status != kDbOk) {
    std::fprintf(stderr, "a season of %d games cannot start (status %d)\n", games, status);
    return 1;
  }
  status = manager.SaveSeason(name);
  if (status != kDbOk) {
    std::fprintf(stderr, "%s: the season was not saved (status %d)\n", name.c_str(), status);
    return 1;
  }
  std::printf("%s/%s%s: %d teams, %d games, %d skaters, %d goalies\n", savesDir.c_str(), name.c_str(),
              std::string(kSeasonSuffix).c_str(), n, league.Slot(slot::kSchedule)->GetCount(),
              league.Slot(slot::kSkaters)->GetCount(), league.Slot(slot::kGoalies)->GetCount());
  return 0;
}

}  // namespace leaguedb
