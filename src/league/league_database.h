#pragma once
// The database root: everything of the league that lives longer than one call. It
// owns the league with its tables, the statistics recorder, the file layer, the quick
// simulator and the league manager. Around a played match the shell releases the
// manager (the set-up has already released the simulator and closed the files) and
// calls Create again afterwards, which makes only what is missing.
#include <cstddef>
#include <memory>
#include <span>

#include "core/game_setup.h"
#include "league/db_file.h"
#include "league/event_ports.h"
#include "league/game_simulator.h"
#include "league/league.h"
#include "league/stats_recorder.h"

namespace league {

class LeagueManager;

class LeagueDatabase {
 public:
  // paths: where the database and the saves are; bus: the event bus the recorder
  // listens on (null: the recorder is only called directly, by the simulator); seeds:
  // what the simulator and the manager draw their seeds from.
  LeagueDatabase(const PathResolver& paths, EventSource* bus, SeedSource& seeds);
  ~LeagueDatabase();
  LeagueDatabase(const LeagueDatabase&) = delete;
  LeagueDatabase& operator=(const LeagueDatabase&) = delete;

  // Makes what is missing: at the first call the league, the recorder (attached to
  // the bus when one was given), the file layer, the simulator and the manager; after
  // a played match the simulator and the manager again. With everything present it
  // changes nothing. setup: the game options the manager and the simulator read;
  // clocks: the match teams' clocks for the recorder (null keeps the ones it has).
  void Create(core::GameSetup& setup, const TeamClockSource* clocks);
  // Releases everything present, in the order the shutdown needs; harmless twice.
  void Destroy();

  std::size_t PackGameTables(std::span<std::byte> out) const;
  std::size_t UnpackGameTables(std::span<const std::byte> blob);

  League* GetLeague() { return league_.get(); }
  // Null between ReleaseManager and the next Create: callers fetch it each time.
  LeagueManager* GetManager() { return manager_.get(); }
  void ReleaseManager();
  StatsRecorder* GetRecorder() { return recorder_.get(); }
  DbFile* GetDbFile() { return db_.get(); }
  GameSimulator* GetSimulator() { return simulator_.get(); }
  // Deletes the simulator (a played match needs its memory); Create makes it again.
  void ReleaseSimulator();

  // The progress display of quick-simulated games. It stays installed across the
  // simulator's deletion: every simulator Create makes is handed it.
  void SetProgressCallback(GameSimulator::ProgressCallback callback, void* context);

  const PathResolver& paths() const { return paths_; }
  SeedSource& seeds() { return seeds_; }
  // The options given to the last Create (null before it).
  core::GameSetup* setup() { return setup_; }

 private:
  const PathResolver& paths_;
  EventSource* bus_;
  SeedSource& seeds_;
  core::GameSetup* setup_ = nullptr;
  std::unique_ptr<League> league_;
  std::unique_ptr<StatsRecorder> recorder_;
  std::unique_ptr<DbFile> db_;
  std::unique_ptr<GameSimulator> simulator_;
  std::unique_ptr<LeagueManager> manager_;
  GameSimulator::ProgressCallback progress_ = nullptr;
  void* progressContext_ = nullptr;
};

// The one root of the running program; the application sets it at start-up and
// clears it at shutdown. Null in tools and tests that make their own.
extern LeagueDatabase* g_LeagueDatabase;

}  // namespace league
