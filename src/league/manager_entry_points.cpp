// The manager's entry points: each looks its operation up by the league's mode in
// one table, so what every entry point does in every mode can be read in one place.
#include <algorithm>

#include "league/league_database.h"
#include "league/league_log.h"
#include "league/league_manager.h"
#include "league/saves.h"

namespace league {

// Rounds to the nearest multiple of five, then clamps, so the result is one of the four lengths
// ValidPeriodMinutes accepts: 12 gives 14 / 5 * 5 = 10, 13 gives 15, 0 gives 5 and 60 gives 20.
int HeaderPeriodMinutes(int minutes) { return std::clamp((minutes + 2) / 5 * 5, 5, 20); }

// Returns 0 both for a mode outside the table and for a pair the table marks kNone, so a caller
// cannot tell the two apart.
int LeagueManager::Dispatch(ManagerEntry entry, const OpArgs& args) {
  const int mode = static_cast<int>(league_.mode);
  // The mode becomes a column index below, so it has to lie in 0..6 before the cast to an unsigned
  // type.
  if (mode < 0 || mode > 6) return 0;
  const ManagerOp op = kManagerDispatch[static_cast<std::size_t>(entry)][static_cast<std::size_t>(mode)];
  if (op == ManagerOp::kNone) return 0;
  // An installed hook replaces the operation: Run is not called, and the hook gets the operation
  // but not its arguments.
  if (opHook_) return opHook_(opHookContext_, *this, op);
  return Run(op, args);
}

int LeagueManager::Run(ManagerOp op, const OpArgs& a) {
  switch (op) {
    case ManagerOp::kNone:
      return 0;
    case ManagerOp::kNewLeague:
      return NewLeague();
    case ManagerOp::kStartSeason: {
      // StartSeason takes exactly 33 ids, and first<33>() on a shorter span is undefined, so the
      // size is tested first.
      if (a.teams.size() < 33) return kDbBadArguments;
      return StartSeason(a.gameType, a.seriesLength, a.teams.first<33>(), *seeds_);
    }
    case ManagerOp::kStartPlayoffs:
      return StartPlayoffs(a.seriesLength) ? kDbOk : kDbBadArguments;
    case ManagerOp::kEndSeason:
      return EndSeason();
    case ManagerOp::kLoadSeason:
      return LoadSeason(a.saveName);
    case ManagerOp::kSetupExhibition:
    case ManagerOp::kSetupSeasonGame: {
      const int minutes = HeaderPeriodMinutes(a.periodMinutes);
      const bool ok = op == ManagerOp::kSetupExhibition ? SetupExhibitionGame(a.away, a.home, minutes, a.lineChanges)
                                                        : SetupSeasonGame(a.away, a.home, minutes, a.lineChanges);
      // A played match needs the simulator's memory; the root makes a new one after.
      if (ok && !busy) root_.ReleaseSimulator();
      return ok ? kDbOk : 0;
    }
    // The reload's result is not needed here: FinishExhibition tests the mode itself and accepts
    // it both before and after a reload.
    case ManagerOp::kReloadAndFinishExhibition:
      ReloadAfterExhibition();
      return FinishExhibition() ? kDbOk : 0;
    case ManagerOp::kFinishExhibition:
      return FinishExhibition() ? kDbOk : 0;
    // Stops in kAfterExhibition, with the two-team copies still loaded; FinishExhibition is the
    // step that drops them.
    case ManagerOp::kReloadAndAccumulateUsers:
      if (!ReloadAfterExhibition()) return 0;
      if (const core::GameSetup* setup = root_.setup()) AccumulateUserStats(*setup);
      return kDbOk;
    // Without stored game options the match is still merged, using default ones.
    case ManagerOp::kAccumulateSeasonGame: {
      static const core::GameSetup kNoOptions{};
      const core::GameSetup* setup = root_.setup();
      return AccumulateSeasonGame(setup ? *setup : kNoOptions) ? kDbOk : 0;
    }
    // Brings the tables back but merges nothing, so the match leaves no result in the season.
    case ManagerOp::kReloadSeasonToSeason:
      ReloadAfterSeasonGame();
      league_.mode = LeagueMode::kSeason;
      return kDbOk;
    case ManagerOp::kBackToSeason:
      league_.mode = LeagueMode::kSeason;
      return kDbOk;
  }
  return 0;
}

// The last three arguments matter only when start is nonzero.
int LeagueManager::Step(int start, int gameType, int seriesLength, std::span<const std::int32_t> teamList) {
  return start != 0 ? StartPhase(gameType, seriesLength, teamList) : NextPhase();
}

// The team list is passed on as a view, so the caller's array must outlive the call.
int LeagueManager::StartPhase(int gameType, int seriesLength, std::span<const std::int32_t> teamList) {
  OpArgs a;
  a.gameType = gameType;
  a.seriesLength = seriesLength;
  a.teams = teamList;
  return Dispatch(ManagerEntry::kStartPhase, a);
}

int LeagueManager::NextPhase() { return Dispatch(ManagerEntry::kNextPhase, {}); }

int LeagueManager::LoadSeasonSave(std::string_view saveName) {
  OpArgs a;
  a.saveName = saveName;
  return Dispatch(ManagerEntry::kLoadSeasonSave, a);
}

bool LeagueManager::SetupGame(int away, int home, int periodMinutes, bool lineChanges) {
  OpArgs a;
  a.away = away;
  a.home = home;
  a.periodMinutes = periodMinutes;
  a.lineChanges = lineChanges;
  return Dispatch(ManagerEntry::kSetupGame, a) == kDbOk;
}

// Zero selects the counted row and any other value the uncounted one; the status is dropped.
void LeagueManager::AfterGame(int uncounted) {
  Dispatch(uncounted == 0 ? ManagerEntry::kAfterGameCounted : ManagerEntry::kAfterGameUncounted, {});
}

void LeagueManager::FinishAfterGame() { Dispatch(ManagerEntry::kFinishAfterGame, {}); }

void LeagueManager::FinishSeasonGame() { Dispatch(ManagerEntry::kFinishSeasonGame, {}); }

// The league:: qualifier is needed here and below: inside the class the plain name would find the
// member itself, not the free function.
int LeagueManager::WriteSettingsSave(std::string_view name, const core::GameSetup& setup) {
  return league::WriteSettingsSave(db_, name, setup);
}
int LeagueManager::SaveUsers(std::string_view name) { return league::SaveUsers(league_, db_, name); }
int LeagueManager::LoadUsers(std::string_view fileName) { return league::LoadUsers(league_, db_, fileName); }
int LeagueManager::SaveRoster(std::string_view name) { return league::SaveRoster(league_, db_, name); }
int LeagueManager::LoadRoster(std::string_view fileName) { return league::LoadRoster(league_, db_, fileName); }
int LeagueManager::SaveSeason(std::string_view name) { return league::SaveSeason(league_, db_, name); }
int LeagueManager::ReloadDatabaseRosters() { return league::ReloadDatabaseRosters(league_, db_); }
int LeagueManager::DeleteSave(std::string_view fileName) { return db_.DeleteSave(fileName); }

}  // namespace league
