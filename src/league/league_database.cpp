// The database root: creation at start-up and after a played match, the shutdown
// release, and the forwards of the game-table blob.
#include "league/league_database.h"

#include "league/game_tables_net.h"
#include "league/league_manager.h"

namespace league {

LeagueDatabase* g_LeagueDatabase = nullptr;

LeagueDatabase::LeagueDatabase(const PathResolver& paths, EventSource* bus, SeedSource& seeds)
    : paths_(paths), bus_(bus), seeds_(seeds) {}

LeagueDatabase::~LeagueDatabase() { Destroy(); }

void LeagueDatabase::Create(core::GameSetup& setup, const TeamClockSource* clocks) {
  setup_ = &setup;
  if (!league_) {
    league_ = std::make_unique<League>();
    recorder_ = std::make_unique<StatsRecorder>(clocks);
    recorder_->SetLeague(league_.get());
    if (bus_) recorder_->Attach(*league_, *bus_);
  }
  if (clocks) recorder_->SetClocks(clocks);
  // The file layer survives a played match closed; it is made once.
  if (!db_) db_ = std::make_unique<DbFile>(paths_);
  if (!simulator_) {
    simulator_ = std::make_unique<GameSimulator>(*league_);
    simulator_->Init();
    simulator_->SendEventsTo(*recorder_);
    simulator_->SetSeedSource(seeds_);
    simulator_->SetProgressCallback(progress_, progressContext_);
  }
  if (!manager_) {
    manager_ = std::make_unique<LeagueManager>(*this);
    manager_->SetSeedSource(seeds_);
  }
}

void LeagueDatabase::Destroy() {
  // Whatever refers to the league goes before it: the manager, the simulator, the
  // recorder's subscription.
  if (db_) db_->CloseIfOpen();
  manager_.reset();
  ReleaseSimulator();
  if (recorder_) recorder_->Detach();
  recorder_.reset();
  if (league_) league_->FreeTables();
  league_.reset();
  db_.reset();
}

void LeagueDatabase::ReleaseManager() { manager_.reset(); }

void LeagueDatabase::ReleaseSimulator() {
  if (simulator_) simulator_->Release();
  simulator_.reset();
  if (manager_) manager_->simulator = nullptr;
}

void LeagueDatabase::SetProgressCallback(GameSimulator::ProgressCallback callback, void* context) {
  progress_ = callback;
  progressContext_ = context;
  if (simulator_) simulator_->SetProgressCallback(callback, context);
}

std::size_t LeagueDatabase::PackGameTables(std::span<std::byte> out) const {
  return league_ ? league::PackGameTables(*league_, out) : 0;
}

std::size_t LeagueDatabase::UnpackGameTables(std::span<const std::byte> blob) {
  return league_ ? league::UnpackGameTables(*league_, blob) : 0;
}

}  // namespace league
