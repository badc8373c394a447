// A match from its opening skate-out to its end: the game and period starts, the
// period clock with its warnings and the two waits of a period end, the decision that
// ends the game, manpower and the power play, the penalty-call event, the goalie pulls
// of computer teams, the skate-out and the human controllers' bindings.
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/play_state.h"
#include "game/game_controller.h"
#include "game/match_services.h"
#include "game/puck.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"
#include "input/controller.h"

namespace game {

std::int32_t g_PowerPlayTimeLeft = 0;
std::int32_t g_PeriodStartPenalties[2] = {0, 0};
core::GameEvent* g_PenaltyCallEvent = nullptr;

namespace {

constexpr std::uint16_t kTwoGoalPullKinds = 0x800 | 0x1000;
constexpr std::int32_t kOvertimeLength = ToFixed(300);

// A side plays at most two men short, whatever its count of penalties.
std::int32_t MenShort(std::int32_t penalties) { return penalties < 2 ? penalties : 2; }

// The option field of a side's goalie state; without game options a match keeps its
// own pair.
std::uint8_t& GoalieStateField(std::int32_t side) {
  static std::uint8_t headless[2] = {kGoalieInNet, kGoalieInNet};
  core::GameSetup* setup = core::g_GameSetup;
  if (setup == nullptr) return headless[side != 0 ? 1 : 0];
  return side != 0 ? setup->away_goalie_pulled : setup->home_goalie_pulled;
}

}  // namespace

std::uint8_t GoalieState(std::int32_t side) { return GoalieStateField(side); }
void SetGoalieState(std::int32_t side, std::uint8_t state) { GoalieStateField(side) = state; }

void SplitPeriodClock() {
  if (g_PeriodClock == nullptr) return;
  const auto v = static_cast<std::uint32_t>(g_PeriodClock->GetValue());
  g_ClockTenths = static_cast<std::int32_t>(((v & 0xFFFFu) * 10u) >> 16);
  g_ClockMinutes = static_cast<std::int32_t>((v >> 16) / 60u);
  g_ClockSeconds = static_cast<std::int32_t>((v >> 16) % 60u);
}

void GameController::SetStoppageClock(std::int32_t value) {
  if (stoppage_clock == nullptr) return;
  stoppage_clock->Set(value, 0, kRealTimeRate);
  stoppage_clock->Start();
}

void GameController::StartGame() {
  phase = kPlaying;
  situation = kSituationSkateOut;
  faceoff_x = faceoff_y = 0;
  faceoff_spot = 0;
  g_Teams[0]->end_flag = 0;
  g_Teams[1]->end_flag = 1;
  if (core::IsNetClient())
    Presentation().UseSettingsCamera();
  else
    PostGameEvent(core::kEvtGameIntro, 0, nullptr, 0);
  PostGameEvent(core::kEvtGameStart, 0, nullptr, 0);
  ResetFights();
  // The teams play the first period at the strategy level they were built with until
  // a goal or the second period's start changes it. The period clock stays stopped
  // until the first faceoff.
}

void GameController::StartPeriod() {
  // 1.
  ++g_PeriodNumber;
  situation = kSituationFaceoffPreparation;
  stoppage_step = 2;
  pending_calls = 0;
  faceoff_x = faceoff_y = 0;
  faceoff_spot = 0;
  phase = kPlaying;
  // 2. Short overtime keeps 300 s for every later period, and the ends stay.
  const bool short_overtime = core::g_GameSetup != nullptr && core::g_GameSetup->short_overtime != 0;
  const bool overtime_kept = g_PeriodNumber >= 4 && short_overtime;
  if (overtime_kept) period_length = kOvertimeLength;
  // 3.
  clock_at_stoppage = clock_at_faceoff = 0;
  g_PeriodClock->Set(period_length, 0, kGameTimeRate);
  SplitPeriodClock();
  // 4.
  g_Teams[0]->StartPeriod(!overtime_kept);
  g_Teams[1]->StartPeriod(!overtime_kept);
  // 5.
  g_PeriodStartPenalties[0] = g_Teams[0]->PenaltyCount();
  g_PeriodStartPenalties[1] = g_Teams[1]->PenaltyCount();
  // 6. The faceoff waits for the presentation's release (event 162).
  PostGameEvent(core::kEvtPeriodStart, 0, nullptr, 0);
  faceoff_release = 0;
  g_PeriodOver = 0;
}

std::int32_t GameController::CheckPeriodClock() {
  const std::int32_t s = g_PeriodClock->GetState();
  SplitPeriodClock();
  if (s != GameClock::kExpired && g_PeriodOver == 0) {
    if (s != GameClock::kRunning) return 1;
    clock_before = clock_now;
    clock_now = g_PeriodClock->GetValue();
    if (g_PlayerAnimTest != 0) {
      // The animation test mode never ends a period.
      g_PeriodClock->Set(ToFixed(200), 0, kRealTimeRate);
      g_PeriodClock->Start();
    }
    if (clock_now < ToFixed(121)) {
      if (clock_now < ToFixed(21) && clock_before >= ToFixed(21)) {
        PostGameEvent(core::kEvtTwentySecondsLeft, 0, nullptr, 0);
      } else if (clock_now < ToFixed(61) && clock_before >= ToFixed(61)) {
        PostGameEvent(core::kEvtOneMinuteLeft, 0, nullptr, 0);
      } else if (g_PeriodNumber == 3 && clock_before >= ToFixed(121)) {
        PostGameEvent(core::kEvtTwoMinutesLeft, 0, nullptr, 0);
      }
    }
    UpdatePowerPlayTime();
    return 1;
  }
  if (situation != kSituationPeriodEnd) {
    delete stoppage_clock;
    stoppage_clock = nullptr;
    situation = kSituationPeriodEnd;
    GameEvent* event = PostGameEvent(core::kEvtPeriodEnd, 0, nullptr, 0);
    SetEventSide(event, GameEndsAtPeriodEnd() ? 1 : 0);
    NetCommand(28, 0);
    pending_calls = 0;
    for (Team* team : g_Teams) {
      team->StopClocks();
      team->ResetStrategyChange();
    }
    if (s != GameClock::kExpired) {
      // An overtime goal closed the period: a short first wait.
      stoppage_clock = new GameClock(ToFixed(1) / 2, 0, kRealTimeRate);
      stoppage_clock->Start();
    }
    g_PeriodEndStage = 0;
    return 1;
  }
  if (stoppage_clock == nullptr || stoppage_clock->GetState() != GameClock::kExpired) return 1;
  if (g_PeriodEndStage == 0) {
    g_PeriodEndStage = 1;
    BeginEndOfPeriodWait();
    if (GameEndsAtPeriodEnd()) EndGame();
    stoppage_clock->Start();
    return 1;
  }
  delete stoppage_clock;
  stoppage_clock = nullptr;
  return 0;
}

bool GameController::GameEndsAtPeriodEnd() const {
  if (situation != kSituationPeriodEnd) return false;
  const bool goals_differ = g_Teams[0] != nullptr && g_Teams[1] != nullptr && g_Teams[0]->goals != g_Teams[1]->goals;
  if (g_PeriodNumber > 2 && goals_differ) return true;
  if (g_PeriodNumber < 4) return false;
  // Overtime with equal goals: over only where the league allows ties.
  return LeagueAllowsTies();
}

// One rule decides a period end: the game is over exactly when GameEndsAtPeriodEnd
// holds (which also gates the end-of-game event); short overtime only fixes the
// length of later periods.
GameController::Phase GameController::PhaseAfterPeriodEnd() const {
  return GameEndsAtPeriodEnd() ? kGameOver : kBetweenPeriods;
}

void GameController::BeginEndOfPeriodWait() {
  g_Teams[0]->MarkAllWaiting();
  g_Teams[1]->MarkAllWaiting();
  if (stoppage_clock != nullptr) stoppage_clock->Set(ToFixed(16), 0, kRealTimeRate);
}

void GameController::EndGame() {
  const std::uint16_t home = g_Teams[0]->goals;
  const std::uint16_t away = g_Teams[1]->goals;
  // 1.
  GameEvent* event = PostGameEvent(core::kEvtGameOver, home == away ? 1 : 0, nullptr, 0);
  SetEventSide(event, home <= away ? 1 : 0);
  // 2.
  g_Teams[home > away ? 0 : 1]->CelebrateWin();
  // 3. The power play ends with the game.
  if (manpower != 0) {
    const std::uint32_t away_had_it = manpower <= 0 ? 1 : 0;
    GameEvent* ended = PostGameEvent(core::kEvtPowerPlayEnded, 0, nullptr, 0);
    SetEventSide(ended, static_cast<std::int32_t>(away_had_it));
    SetPayloadWord(*ended, core::PowerPlayEndedEvent::kAwayHadAdvantage, away_had_it);
  }
  // 4.
  if (stoppage_clock != nullptr) stoppage_clock->Set(ToFixed(10), 0, kRealTimeRate);
}

void GameController::UpdateManpower() {
  const std::int32_t now = MenShort(g_Teams[1]->PenaltyCount()) - MenShort(g_Teams[0]->PenaltyCount());
  const std::int32_t old = manpower;
  const bool flipped = (old < 0 && now > 0) || (old > 0 && now < 0);
  if (old == 0 && now == 0) {
    // Even strength stays even.
  } else if (old != 0 && !flipped) {
    if (now == 0) {
      const std::uint32_t away_had_it = old <= 0 ? 1 : 0;
      GameEvent* ended = PostGameEvent(core::kEvtPowerPlayEnded, situation == kSituationGoal ? 1 : 0, nullptr, 0);
      SetEventSide(ended, static_cast<std::int32_t>(away_had_it));
      SetPayloadWord(*ended, core::PowerPlayEndedEvent::kAwayHadAdvantage, away_had_it);
    }
  } else {
    // A power play begins, or passes to the other side.
    GameEvent* started = PostGameEvent(core::kEvtPowerPlayStarted, 0, nullptr, 0);
    SetEventSide(started, now > 0 ? 0 : 1);
    if (g_PenaltyCallEvent != nullptr) g_PenaltyCallEvent->value = 1;
  }
  manpower = static_cast<std::int8_t>(now);
  g_Teams[0]->manpower = now;
  g_Teams[1]->manpower = -now;
}

void GameController::UpdatePowerPlayTime() {
  if (manpower > 0)
    g_PowerPlayTimeLeft = g_Teams[1]->FirstPenaltyTimeLeft();
  else if (manpower < 0)
    g_PowerPlayTimeLeft = g_Teams[0]->FirstPenaltyTimeLeft();
  else
    g_PowerPlayTimeLeft = 0;
}

void GameController::PostPenaltyCall() {
  GameEvent* event = PostGameEvent(core::kEvtPenalties, 0, nullptr, 0);
  g_PenaltyCallEvent = event;
  const std::int32_t a = g_Teams[0]->WritePenaltyRecords(event, 0);
  const std::int32_t b = a + g_Teams[1]->WritePenaltyRecords(event, a);
  using W = core::PenaltiesEvent;
  SetPayloadWord(*event, W::kManpower, static_cast<std::uint32_t>(std::int32_t{manpower}));
  SetPayloadWord(*event, W::kCalledCount, static_cast<std::uint32_t>(b - a + manpower));
  SetPayloadWord(*event, W::kPeriod, static_cast<std::uint32_t>(g_PeriodNumber));
  SetPayloadWord(*event, W::kMinutes, static_cast<std::uint32_t>(g_ClockMinutes));
  SetPayloadWord(*event, W::kSeconds, static_cast<std::uint32_t>(g_ClockSeconds));
  event->team = static_cast<std::uint16_t>(a + b);
  SetEventSide(event, a > b ? 0 : 1);
  event->value = 0;
  g_Teams[0]->StartPendingPenalties();
  g_Teams[1]->StartPendingPenalties();
}

void GameController::CallDelayedPenalties() {
  if (situation == kSituationFight) return;
  const std::int32_t home = g_Teams[0]->DelayedPenaltyCount();
  const std::int32_t away = g_Teams[1]->DelayedPenaltyCount();
  if (home == 0 && away == 0) {
    g_PenaltyCallEvent = nullptr;
    penalty_pending = 0;
    return;
  }
  PostPenaltyCall();
  if ((situation & (kSituationPeriodEnd | kSituationPenalty | kSituationGoal)) == 0) {
    situation = kSituationPenalty;
    stoppage_end_flag = static_cast<std::uint8_t>(g_Teams[home > away ? 0 : 1]->end_flag);
  }
  penalty_pending = 0;
}

void GameController::CallPenaltiesAfterFight() {
  PostPenaltyCall();
  // The event is delivered and recycled later in the frame: nothing may write it then.
  g_PenaltyCallEvent = nullptr;
  g_Teams[0]->change_window = 1;
  g_Teams[1]->change_window = 1;
  penalty_pending = 0;
  g_SkipGuard = 0;
  g_Teams[0]->SetSkaterMove();
  g_Teams[1]->SetSkaterMove();
  delete stoppage_clock;
  stoppage_clock = nullptr;
  situation = kSituationPenalty;
  g_FightTimeStamp -= g_MatchClock->GetValue();
}

void GameController::DecideGoaliePulls() {
  const bool late = g_PeriodNumber == 3 && g_PeriodClock->GetValue() < ToFixed(90);
  const std::int32_t d = std::int32_t{g_Teams[0]->goals} - g_Teams[1]->goals;
  const bool two_allowed = core::g_GameSetup != nullptr && (core::g_GameSetup->game_kind & kTwoGoalPullKinds) != 0;
  for (std::int32_t side = 0; side < 2; ++side) {
    Team& team = *g_Teams[side];
    if (team.HasHumanController()) {
      // Human teams pull from the pause menu; a delayed-penalty pull is undone.
      if (team.delayed_pull != 0) SetGoalieState(side, kGoalieInNet);
      continue;
    }
    const std::int32_t trail = side == 0 ? -d : d;
    const bool own_attacking_half = side == 0 ? faceoff_y >= 1 : faceoff_y < 0;
    const bool not_short = side == 0 ? manpower >= 0 : manpower <= 0;
    const bool pull = late && own_attacking_half && (trail == 1 || (trail == 2 && two_allowed)) && not_short;
    SetGoalieState(side, pull ? kGoaliePulled : kGoalieInNet);
  }
}

void GameController::ApplyGoalieStates() {
  if (situation == kSituationPeriodEnd) return;
  const bool penalty_shot = faceoff_spot == 5 || faceoff_spot == 6;
  for (std::int32_t side = 0; side < 2; ++side) {
    if (GoalieState(side) == kGoaliePulled && !penalty_shot)
      g_Teams[side]->SendGoalieOff();
    else
      g_Teams[side]->RecallGoalie();
  }
}

void GameController::RefreshTeamControllers() {
  g_Teams[0]->PruneControllers();
  g_Teams[1]->PruneControllers();
  const core::GameSetup* setup = core::g_GameSetup;
  if (setup == nullptr) return;
  // The slots come from the settings file and the lobby: only a side of 0 or 1 and a
  // controller that exists are used.
  for (std::size_t k = 0; k < core::kControllerSlotCount; ++k) {
    const core::ControllerSlot& slot = setup->controller_slots[k];
    if (slot.team_side > 1 || slot.device > 0x7FFFFFFFu) continue;
    if (input::GetController(static_cast<std::int32_t>(slot.device)) == nullptr) continue;
    g_Teams[slot.team_side]->AttachController(slot.device, static_cast<std::uint32_t>(k + 1), 128);
  }
}

void GameController::SkateOutPlayers() {
  // A team serving minors skates out a forward short for each (two at most): the slots
  // its strength leaves empty stay empty, here as in the period start's line-up.
  const bool players_to_come = g_Teams[0]->IceShortOfStrength() || g_Teams[1]->IceShortOfStrength();
  if (situation == kSituationSkateOut && players_to_come) {
    if (g_SkateOutClock != nullptr && g_SkateOutClock->GetState() == GameClock::kRunning) return;
    for (Team* team : g_Teams) {
      if (team->IceShortOfStrength()) team->PutNextOnIce();
    }
    // The next player follows after 1.0, 0.5 or 0.25 s, or at once for a negative draw.
    const std::int32_t r = RandomRemainder(3);
    const std::int32_t wait = r < 0 ? 0 : (0x10000 >> r);
    if (g_SkateOutClock == nullptr) g_SkateOutClock = new GameClock(0, 0, kRealTimeRate);
    g_SkateOutClock->Set(wait, 0, kRealTimeRate);
    g_SkateOutClock->Start();
    return;
  }
  for (Team* team : g_Teams) {
    for (int i = 0; i < kOnIceSlots && team->IceShortOfStrength(); ++i) team->PutNextOnIce();
  }
  delete g_SkateOutClock;
  g_SkateOutClock = nullptr;
  skate_out_pending = 0;
  g_Teams[0]->LineUpStep();
  g_Teams[1]->LineUpStep();
  if (situation == kSituationSkateOut) {
    g_Teams[0]->PrepareSkateOut();
    g_Teams[1]->PrepareSkateOut();
    if (stoppage_clock != nullptr) SetStoppageClock(skate_out_delay * 6553);
  }
}

}  // namespace game
