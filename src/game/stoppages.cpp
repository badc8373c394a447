// "RulePass" and the stoppages it drives: the whistle and its wait, the faceoff spot
// a stoppage chooses, the faceoff preparation and the draw that resumes play, the
// four-frame job slots, the stop at an injured player, the puck leaving the rink,
// the penalty shot, and the controller's side of fights.
#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "game/game_controller.h"
#include "game/match_services.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/referee.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"

namespace game {

// While this is nonzero, SkipButton ignores the start button. StartStoppageWait loads it at each
// whistle and job 4 of RunJob brings it back to zero.
std::int16_t g_SkipGuard = 0;
std::int16_t g_FaceoffCountdown = 0;
std::int16_t g_TakeCountdown = 0;
// StopPlay sets this to 6000 for the stoppage, and FaceoffPreparation brings it to 3000 once the
// draw or the penalty shot has begun.
std::int32_t g_ActionRange = 0;
// Owned here: StartPenaltyShot creates it and PenaltyShotMonitor deletes it when the shot is over,
// so outside a shot it is null.
GameClock* g_PenaltyShotClock = nullptr;
std::int32_t g_FightTimeStamp = 0;

namespace {

constexpr std::int32_t kDotX = ToFixed(2400);
constexpr std::int32_t kFightPenalty = 10;
constexpr std::int16_t kSkipGuardAtWhistle = 3072;
constexpr std::int16_t kButtonDelay = 6144;
constexpr std::int32_t kFaceoffWait = ToFixed(60);
constexpr std::int32_t kPenaltyShotTime = ToFixed(30);
// The value FindStartButtonController is compared with to learn that no controller pressed start.
constexpr std::uint32_t kNoController = 19;

// ChooseStoppageSpot gives spot 5 when team 0 shoots and 6 when team 1 does. These two spots get
// no referee and no draw.
bool IsPenaltyShotSpot(std::uint16_t spot) { return spot == 5 || spot == 6; }

bool GoalsEqual() { return g_Teams[0]->goals == g_Teams[1]->goals; }

// A 16-bit countdown moved by a step, wrapping as 16-bit arithmetic does.
std::int16_t Step16(std::int16_t value, std::int32_t step) {
  // The sum is taken modulo 65536 and read back as signed, so 32767 plus 1 gives -32768 rather
  // than overflowing a signed type.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint16_t>(value) +
                                                              static_cast<std::uint16_t>(step)));
}

// The pointer must become null as well, because the sequences below read a null clock as "this
// step has not begun yet".
template <typename T>
void DeleteAndClear(T*& p) {
  delete p;
  p = nullptr;
}

// The taker of a team: its faceoff taker, else the player of its lowest occupied slot.
Player* TakerOf(const Team* team) {
  if (team == nullptr) return nullptr;
  if (Player* p = team->FaceoffTaker()) return p;
  for (Player* p : team->on_ice) {
    if (p != nullptr) return p;
  }
  return nullptr;
}

}  // namespace

// Runs once a frame. The puck and zone rules come before the dispatch at the end, so a situation
// they set is acted on in the same frame. Live play returns early; any other situation goes to the
// faceoff preparation or the whistle.
void GameController::RulePass() {
  // 1.
  if (PollPauseInput() == 1) {
    g_Teams[0]->CreditIceTime();
    g_Teams[1]->CreditIceTime();
    phase = kResuming;
  }
  if (phase != kPlaying) return;
  // 2. A period is being closed: only the skip button.
  if (g_PeriodOver != 0) {
    // A guard left over from the whistle is dropped here and the start button gets a fresh delay
    // instead, since the countdown jobs further down are not reached while a period closes.
    if (g_SkipGuard > 0) {
      g_SkipGuard = 0;
      g_StartButtonDelay = kButtonDelay;
    }
    if (stoppage_clock != nullptr && stoppage_clock->GetState() != GameClock::kExpired && g_PeriodEndStage == 1 &&
        FindStartButtonController(0) != kNoController) {
      if (GameEndsAtPeriodEnd()) {
        PostGameEvent(core::kEvtSkipGameEnd, 0, nullptr, 0);
        g_StartButtonDelay = 0;
      } else {
        g_Teams[0]->ClearIce();
        g_Teams[1]->ClearIce();
        PostGameEvent(core::kEvtEndScript, 0, nullptr, 0);
      }
    }
    return;
  }
  // 3.
  PuckZoneRules();
  if (situation == kSituationLivePlay) CheckBlueLineCrossings();
  if (g_Puck != nullptr) g_Puck->RuleStep();
  // 4. One job every fourth frame, so each job runs once in 32 frames: tiring the
  // ice, the unit averages, resting the bench, the touches, the countdowns, the
  // defence skating backwards, the line change. (The fatigue steps once ran in a
  // rotation of their own, every eighth frame: lines then tired four times as fast,
  // after some 35 s of live play, and since a line changes only at a stoppage, the
  // tired line's goalie covered or its carrier iced the puck near 60 times a game.)
  if (frame_counter % 4 == 0) {
    // The mask keeps the counter in 0 to 7: after 7 comes 8 & 7 = 0. It is advanced before use, so
    // a counter of 0 runs job 1 next.
    job_counter = static_cast<std::uint16_t>((job_counter + 1) & 7);
    RunJob(job_counter);
  }
  // 5.
  if (pending_calls != 0) PendingCallsMonitor();
  // 6.
  if (situation == kSituationLivePlay) {
    // The monitor answers true when the shot is over, which clears the flag. Even if it has just
    // changed the situation, this pass still returns, and the whistle follows on the next frame.
    if (penalty_shot_active != 0) penalty_shot_active = PenaltyShotMonitor() ? 0 : 1;
    return;
  }
  // 7.
  if (situation == kSituationSkateOut && skate_out_pending != 0) {
    if (g_SkateOutClock == nullptr) g_SkateOutClock = new GameClock(0, 0, kRealTimeRate);
    SkateOutPlayers();
  }
  // A bit test, not a comparison: FaceoffPreparation adds the held bit to the situation, and an
  // equality test would then send the frame to WhistleSequence by mistake.
  if ((situation & kSituationFaceoffPreparation) != 0)
    FaceoffPreparation();
  else WhistleSequence();
}

// Does nothing unless line changes are switched on in the game setup, so without them no one tires
// through these steps.
void GameController::FatigueStep(std::uint16_t step) {
  if (core::g_GameSetup == nullptr || core::g_GameSetup->line_change == 0) return;
  for (Team* team : g_Teams) {
    switch (step) {
      case 0: team->AccumulateFatigue(); break;
      case 1: team->ComputeUnitFatigue(); break;
      case 2: team->RecoverFatigue(); break;
      default: break;
    }
  }
}

// Jobs 0 to 2 are the fatigue steps and fall through to the default of the switch. Job 6 has no
// work, but it still takes its turn and so keeps the cycle at eight.
void GameController::RunJob(std::uint16_t job) {
  if (job <= 2) FatigueStep(job);
  switch (job) {
    case 3:
      g_Teams[0]->AgeTouches();
      g_Teams[1]->AgeTouches();
      break;
    case 4: {
      const std::int32_t step = 28 * g_TimerStep;
      for (std::int16_t* countdown : {&g_SkipGuard, &g_FaceoffCountdown, &g_TakeCountdown}) {
        // Only positive countdowns are moved, so one that has reached zero or gone below it rests
        // there.
        if (*countdown > 0) *countdown = Step16(*countdown, step);
      }
      // SkipButton tests the guard for nonzero, so a step that overshoots below zero must be
      // brought back to 0. Otherwise the button would stay blocked, as negative values are no
      // longer moved.
      if (g_SkipGuard <= 0) g_SkipGuard = 0;
      break;
    }
    case 5:
      if (g_Puck != nullptr && g_Puck->controlling_team != nullptr) {
        // The job goes to the side that does not control the puck; with no controlling team,
        // neither side gets it.
        Team* other = g_Puck->controlling_team == g_Teams[0] ? g_Teams[1] : g_Teams[0];
        other->DefenceSkateBackwards();
      }
      break;
    case 7:
      g_Teams[0]->ConsiderLineChange();
      g_Teams[1]->ConsiderLineChange();
      break;
    default:
      break;
  }
}

// While the guard runs, each call reloads the button delay and no controller is asked. Only a
// guard of exactly zero lets a press post the event.
void GameController::SkipButton() {
  if (g_SkipGuard != 0) {
    g_StartButtonDelay = kButtonDelay;
  } else if (FindStartButtonController(0) != kNoController) {
    PostGameEvent(core::kEvtEndScript, 0, nullptr, 0);
  }
}

// Runs every frame of a stoppage, and the stoppage clock tells its two halves apart. With no
// clock, play is stopped, the spot and wait are chosen, and the clock is created. From the next
// frame on the clock exists and only the end of the wait is checked.
void GameController::WhistleSequence() {
  if (stoppage_clock != nullptr) {
    EndStoppageWait();
    return;
  }
  StopPlay();
  StartStoppageWait(SpotAndWaitForSituation());
  KillPuck();
}

void GameController::EndStoppageWait() {
  // The wait ends in a faceoff preparation (a fight waits for its end).
  if (stoppage_clock->GetState() == GameClock::kExpired && situation != kSituationFight) {
    // The clock has to be gone before the situation changes, because FaceoffPreparation takes a
    // null clock as its first frame and does the line-up then.
    DeleteAndClear(stoppage_clock);
    situation = kSituationFaceoffPreparation;
    stoppage_step = 2;
    // After period 3, unequal goals decide the game: the period is marked over instead, and the
    // next RulePass stops at its period-closing step. At 2-2 in period 4 the faceoff goes ahead.
    if (g_PeriodNumber > 3 && !GoalsEqual()) {
      g_PeriodOver = 1;
      stoppage_step = 1;
    }
    if (g_Puck != nullptr) g_Puck->state |= Puck::kHidden;
  } else {
    SkipButton();
  }
}

void GameController::StopPlay() {
  // 1.
  stoppage_step = 0;
  // Clearing the spot makes centre ice the default. A goal, a period end or a skate-out chooses no
  // spot of its own and keeps these zeros.
  faceoff_x = faceoff_y = 0;
  faceoff_spot = 0;
  // 2.
  g_PeriodClock->Stop();
  // Read after the clock has stopped, so the stored time is the one play ended at.
  clock_at_stoppage = g_PeriodClock->GetValue();
  g_Teams[0]->StopClocks();
  g_Teams[1]->StopClocks();
  // 3. The penalty-call event is held only for this step.
  CallDelayedPenalties();
  UpdateManpower();
  UpdatePowerPlayTime();
  g_PenaltyCallEvent = nullptr;
  // 4.
  g_ActionRange = ToFixed(6000);
}

// Sets the faceoff spot for the situation and returns the wait as clock time. It must follow
// StopPlay, which clears the spot, and a situation with no case here gets a wait of 0.
std::int32_t GameController::SpotAndWaitForSituation() {
  // 5.
  const std::int32_t puck_x = g_Puck != nullptr ? g_Puck->x : 0;
  const std::int32_t puck_y = g_Puck != nullptr ? g_Puck->y : 0;
  std::int32_t wait = 0;
  switch (situation) {
    case kSituationInjuryStop:
      // Uses the place FreezePuckAt stored, not the puck's. Within 2800 of centre the neutral spot
      // is taken. Beyond it y is negated because ZoneSpotOppositeSide flips the sign: a stop at y
      // 4000 passes -4000 and gets the dot at +3300, spot 3.
      if (stoppage_y >= -ToFixed(2800) && stoppage_y <= ToFixed(2800)) NeutralSpotOnPuckSide(stoppage_x, stoppage_y);
      else ZoneSpotOppositeSide(stoppage_x, -stoppage_y);
      wait = ToFixed(2);
      break;
    case kSituationGoal:
      if (g_PeriodNumber <= 3) {
        goal_scored = 0;
        wait = ToFixed(10);
        g_Teams[0]->LineUpForFaceoff(0, 0, 0);
        g_Teams[1]->LineUpForFaceoff(0, 0, 0);
      } else {
        wait = 1;  // an overtime goal ends the period at once
        g_PeriodOver = 1;
      }
      break;
    case kSituationOffside:
      NeutralSpotOnPuckSide(puck_x, puck_y);
      wait = ToFixed(2);
      break;
    case kSituationPenalty:
      ChooseStoppageSpot(puck_y);
      wait = ToFixed(2);
      break;
    case kSituationTwoLinePass:
      ZoneSpotOppositeSide(puck_x, puck_y);
      wait = ToFixed(2);
      break;
    case kSituationPuckHeld:
      // The dot lies in the end where the puck was held: a puck at y 7000 gives +6000 and spot 2.
      // Icing below is the mirror case, where a puck at y 7000 gives -6000 and spot 1.
      faceoff_x = puck_x >= 0 ? kDotX : -kDotX;
      faceoff_y = puck_y >= 0 ? ToFixed(6000) : -ToFixed(6000);
      faceoff_spot = puck_y >= 0 ? 2 : 1;
      wait = ToFixed(2);
      break;
    case kSituationIcing:
      faceoff_x = puck_x >= 0 ? kDotX : -kDotX;
      faceoff_y = puck_y >= 0 ? -ToFixed(6000) : ToFixed(6000);
      faceoff_spot = puck_y >= 0 ? 1 : 2;
      wait = ToFixed(2);
      break;
    case kSituationOutOfPlay: {
      // The team number is checked before it indexes the array. The end flag must be stored before
      // ChooseStoppageSpot, which reads it to pick the dot.
      const Team* team = out_of_play_team == 0 || out_of_play_team == 1 ? g_Teams[out_of_play_team] : nullptr;
      if (team != nullptr) stoppage_end_flag = static_cast<std::uint8_t>(team->end_flag);
      ChooseStoppageSpot(out_of_play_y);
      wait = ToFixed(2);
      break;
    }
    case kSituationPeriodEnd:
      // The first two periods and a tied score get the 2 second pause. A decided game from period
      // 3 on waits a raw 1, not ToFixed(1), so it ends almost at once.
      wait = g_PeriodNumber <= 2 || GoalsEqual() ? ToFixed(2) : 1;
      g_PeriodOver = 1;
      break;
    case kSituationFight:
      // The wait stays 0, since time does not end a fight: EndStoppageWait refuses to go on while
      // the situation is still a fight.
      ChooseStoppageSpot(puck_y);
      break;
    case kSituationSkateOut:
      wait = ToFixed(300);
      break;
    default:
      break;
  }
  return wait;
}

void GameController::StartStoppageWait(std::int32_t wait) {
  // 6. A wait given during running play replaces this one once.
  if (g_StoppageWaitOverrideSet != 0) {
    wait = g_StoppageWaitOverride;
    g_StoppageWaitOverride = 0;
    g_StoppageWaitOverrideSet = 0;
  }
  // 7.
  stoppage_clock = new GameClock(wait, 0, kRealTimeRate);
  stoppage_clock->Start();
  g_SkipGuard = kSkipGuardAtWhistle;
  stoppage_step = 1;
}

void GameController::KillPuck() {
  // 8. The puck goes dead at the speed it had (half its carrier's when carried).
  if (g_Puck != nullptr) {
    Puck& puck = *g_Puck;
    // The speed must be read before SetCarrier clears the carrier: a carrier at 600 leaves the
    // puck at 300.
    const std::int32_t speed = puck.carrier != nullptr ? puck.carrier->speed / 2 : puck.speed;
    puck.speed = speed;
    puck.base_speed = speed;
    puck.SetCarrier(nullptr, nullptr);
    // Only the state field is replaced by dead; flag bits outside the mask are kept.
    puck.state = static_cast<std::uint16_t>((puck.state & ~Puck::kStateMask) | Puck::kDead);
  }
}

// Called every frame from the end of the wait until play resumes. The first frame without a clock
// lines everyone up and starts a 60 second clock. Later frames hold that clock for line changes,
// cut it short once all stand still, and make the draw when it expires. No frame goes further
// until both teams are in place.
void GameController::FaceoffPreparation() {
  // 1.
  if (!g_Teams[0]->AllInPlace() || !g_Teams[1]->AllInPlace()) return;
  // 2.
  if (skate_out_pending != 0) {
    SkateOutPlayers();
    skate_out_pending = 0;
  }
  goal_scored = 0;
  // 3. First frame: the line-up, the puck and the referee.
  if (stoppage_clock == nullptr) {
    // The pulls are decided first, then applied, and only then do the teams line up.
    DecideGoaliePulls();
    ApplyGoalieStates();
    pending_calls = 0;
    g_Teams[0]->LineUpForFaceoff(faceoff_x, faceoff_y, faceoff_spot);
    g_Teams[1]->LineUpForFaceoff(faceoff_x, faceoff_y, faceoff_spot);
    if (g_Puck != nullptr) g_Puck->PlaceForFaceoff(faceoff_x, faceoff_y, faceoff_spot);
    DeleteAndClear(referee);
    // A penalty shot has no referee, so the pointer may stay null and each later use has to test
    // it.
    if (!IsPenaltyShotSpot(faceoff_spot)) referee = new Referee(faceoff_x, faceoff_y);
    if (g_Puck != nullptr) g_Puck->pass_countdown = 0;
    // The held bit is added beside the preparation bit, so RulePass still leads here. It is
    // cleared further down, once the players have settled.
    situation = static_cast<std::uint16_t>(situation | kSituationFaceoffHeld);
    stoppage_clock = new GameClock(kFaceoffWait, 0, kRealTimeRate);
    stoppage_clock->Start();
    stoppage_step = 3;
    return;
  }
  // 4a.
  SkipButton();
  // 4b. The wait is over: the draw (or the penalty shot).
  if (stoppage_clock->GetState() == GameClock::kExpired) {
    stoppage_step = 4;
    // The clock must be null before play resumes, or the next whistle would take it for a wait
    // already running and skip StopPlay.
    DeleteAndClear(stoppage_clock);
    if (IsPenaltyShotSpot(faceoff_spot)) {
      StartPenaltyShot();
    } else {
      fight_count = 0;
      ResolveFaceoff();
      Presentation().DeleteReplayClip();
      g_FaceoffCountdown = kButtonDelay;
      if (referee != nullptr && referee->state == Referee::kStanding) referee->state = Referee::kLeaving;
      // Opens the change window on both teams; the preparation closes it again after its first 4
      // seconds.
      g_Teams[0]->change_window = 1;
      g_Teams[1]->change_window = 1;
      Presentation().RequestCamera("GAME_PLAY", 1);
    }
    g_ActionRange = ToFixed(3000);
    return;
  }
  // 4c. The first 4 seconds belong to line and strategy changes.
  if (stoppage_clock->GetValue() >= ToFixed(56)) return;
  // 4d.
  g_Teams[0]->change_window = 0;
  g_Teams[1]->change_window = 0;
  for (const Team* team : g_Teams) {
    // An open line menu or a pending change on either team freezes the countdown. The Start after
    // the loop resumes it on the first frame when neither team has one.
    if (team->line_menu_owner != 0 || team->line_menu_state != 0 || team->change_pending != 0) {
      stoppage_clock->Stop();
      return;
    }
  }
  stoppage_clock->Start();
  if ((situation & kSituationFaceoffHeld) != 0) {
    // Once released and with both teams at rest, the held bit goes and the clock is set to 5
    // seconds, however much was left. Only later frames, with the bit clear, can reach the drop
    // below.
    if (faceoff_release != 0 && g_Teams[0]->AllStopped() && g_Teams[1]->AllStopped()) {
      situation = static_cast<std::uint16_t>(situation & ~kSituationFaceoffHeld);
      SetStoppageClock(ToFixed(5));
      if (!IsPenaltyShotSpot(faceoff_spot)) PostGameEvent(core::kEvtFaceoffSet, 0, g_Puck, 0);
    }
  } else if (stoppage_clock->GetValue() < ToFixed(5) / 8 && referee != nullptr &&
             referee->state == Referee::kStanding) {
    referee->state = Referee::kDropping;
  }
}

// Turns the prepared faceoff into live play so that RulePass reaches PenaltyShotMonitor. Unlike
// ResolveFaceoff it does not start the period clock; the shot has its own 30 second clock.
void GameController::StartPenaltyShot() {
  for (Team* team : g_Teams) {
    team->NoteTouch(nullptr);
    team->SetStoppageFlags();
  }
  situation = kSituationLivePlay;
  penalty_shot_active = 1;
  delete g_PenaltyShotClock;
  g_PenaltyShotClock = new GameClock(kPenaltyShotTime, 0, kRealTimeRate);
  g_PenaltyShotClock->Start();
}

// Checks the shot each live frame and returns true when it has ended. penalty_shot_step goes from
// 0, puck not yet picked up, to 1, carried, to 2, let go. Every ending but a goal sets the
// puck-held situation or leaves a stoppage already called, so the whistle follows.
bool GameController::PenaltyShotMonitor() {
  const std::uint8_t side = penalty_shot_side;
  const Team* shooting = side < 2 ? g_Teams[side] : nullptr;
  const Player* shooter =
      shooting != nullptr && penalty_shot_slot < kOnIceSlots ? shooting->on_ice[penalty_shot_slot] : nullptr;
  const std::uint8_t end = stoppage_end_flag;
  bool over = false;
  if (goal_scored != 0) {
    // A scored goal ends the shot at once and leaves play live, so the zone rules
    // credit it on the next frame.
    over = true;
  } else if (shooter == nullptr || g_Puck == nullptr) {
    over = true;
    situation = kSituationPuckHeld;
  } else {
    const Puck& puck = *g_Puck;
    const Player* carrier = puck.IsCarried() ? puck.carrier : nullptr;
    // 1.
    if (g_PenaltyShotClock == nullptr || g_PenaltyShotClock->GetState() == GameClock::kExpired) {
      over = true;
      situation = kSituationPuckHeld;
    }
    // 2. Before the puck has moved the shooter must stay near centre ice.
    if (puck.y == 0) {
      // While the puck is exactly on the centre line the step is held at 0, so a shot starts from
      // there whatever the last one left behind.
      penalty_shot_step = 0;
      const std::int32_t across = shooter->x < 0 ? -shooter->x : shooter->x;
      const std::int32_t along = shooter->y < 0 ? -shooter->y : shooter->y;
      if (carrier == nullptr && (across > ToFixed(1000) || along > ToFixed(1500))) {
        over = true;
        situation = kSituationPuckHeld;
      }
    }
    // 3. Carrying the puck back over the blue line ends it.
    if (carrier != nullptr) {
      // It is enough to turn back while still beyond the line. With end 0 the attack runs toward
      // positive y, so at y 3000 a heading of 600 ends the shot and one of 400 does not.
      const bool back = end == 0 ? carrier->y > ToFixed(2800) && carrier->heading > 512
                                 : carrier->y < -ToFixed(2800) && carrier->heading < 512;
      if (back) {
        over = true;
        situation = kSituationPuckHeld;
      }
    }
    // 4.
    if (!over) {
      // Skipped once any check above has ended the shot, which also means the clock used in step 0
      // is known to exist.
      switch (penalty_shot_step) {
        case 0:
          if (carrier != nullptr) {
            penalty_shot_step = 1;
            // The time starts afresh at the pickup, so the skate to the puck does not eat into the
            // 30 seconds.
            g_PenaltyShotClock->Set(kPenaltyShotTime, 0, kRealTimeRate);
            g_PenaltyShotClock->Start();
          }
          break;
        case 1:
          // A goalie who gains the puck counts as letting it go too. On the next frame step 2
          // finds the puck not free and ends the shot.
          if (carrier == nullptr || carrier->GetRole() == kGoalieSlot) penalty_shot_step = 2;
          break;
        default: {
          const std::int32_t abs_y = puck.y < 0 ? -puck.y : puck.y;
          const bool toward = end == 0 ? puck.heading <= 512 : puck.heading >= 512;
          // After release the shot lives only while the puck is free, moving, within 8600 of
          // centre and heading for the net. A save, a stop, a rebound away or a miss past the end
          // each break one of these.
          const bool goes_on = puck.IsFree() && puck.speed != 0 && abs_y <= ToFixed(8600) && toward;
          if (!goes_on) {
            over = true;
            // A stoppage another rule has already set is kept; only live play is turned into a
            // held puck.
            if (situation == kSituationLivePlay) situation = kSituationPuckHeld;
          }
          break;
        }
      }
    }
  }
  // 5.
  if (over) {
    if (shooting != nullptr) g_Teams[side]->EndPenaltyShotSetUp();
    // 255 means no penalty shot. Left unchanged, the side would make ChooseStoppageSpot set up
    // another shot at the next stoppage.
    penalty_shot_side = 255;
    penalty_shot_slot = 255;
    DeleteAndClear(g_PenaltyShotClock);
  }
  return over;
}

// Keeps the side of the given point: y 500 gives +2300 and spot 3, y -500 gives -2300 and spot 4.
// Zero counts as positive on both axes.
void GameController::NeutralSpotOnPuckSide(std::int32_t px, std::int32_t py) {
  faceoff_x = px >= 0 ? kDotX : -kDotX;
  faceoff_y = py >= 0 ? ToFixed(2300) : -ToFixed(2300);
  faceoff_spot = py >= 0 ? 3 : 4;
}

// Keeps the x side but flips y: a point at y 4000 gives -3300 and spot 4. A caller that wants the
// same end has to negate y first.
void GameController::ZoneSpotOppositeSide(std::int32_t px, std::int32_t py) {
  faceoff_x = px >= 0 ? kDotX : -kDotX;
  faceoff_y = py >= 0 ? -ToFixed(3300) : ToFixed(3300);
  faceoff_spot = py >= 0 ? 4 : 3;
}

void GameController::ChooseStoppageSpot(std::int32_t py) {
  // 1. A penalty shot is taken from centre ice against a goalie in his net.
  if (penalty_shot_side != 255) {
    faceoff_x = 0;
    faceoff_y = 0;
    const int shooter = penalty_shot_side != 0 ? 1 : 0;
    Team* shooting = g_Teams[shooter];
    Team* defending = g_Teams[1 - shooter];
    faceoff_spot = shooter == 0 ? 5 : 6;
    // The slot is handed to the shooting team and its end flag is stored, because the monitor
    // later judges the shot's direction by that flag.
    shooting->shooter_slot = penalty_shot_slot;
    stoppage_end_flag = static_cast<std::uint8_t>(shooting->end_flag);
    SetGoalieState(1 - shooter, kGoalieInNet);
    defending->RecallGoalie();
    return;
  }
  // 2. A dot by where the puck was and which team the stoppage concerns.
  const std::int32_t whole_y = QuarterUpToWholeUnits(py);
  const std::uint8_t end = stoppage_end_flag;
  std::int32_t dot_y;
  // Beyond 2800 the end flag decides. At y 6100, flag 0 moves the faceoff out to 2200, spot 3,
  // while flag 1 keeps it deep at 6000, spot 2; at y 4000 flag 1 gives 3400, spot 3. The branch
  // for negative y mirrors this with the flags swapped. Spot 3 or 4 covers several distances, so
  // the coordinates are needed as well.
  if (whole_y > 2800) {
    if (end == 0) {
      dot_y = 2200;
      faceoff_spot = 3;
    } else {
      dot_y = whole_y > 5700 ? 6000 : 3400;
      faceoff_spot = whole_y > 5700 ? 2 : 3;
    }
  } else if (whole_y < -2800) {
    if (end == 1) {
      dot_y = -2200;
      faceoff_spot = 4;
    } else {
      dot_y = whole_y < -5700 ? -6000 : -3400;
      faceoff_spot = whole_y < -5700 ? 1 : 4;
    }
  } else {
    // Exactly zero falls to the negative side here, unlike in NeutralSpotOnPuckSide.
    dot_y = whole_y > 0 ? 2200 : -2200;
    faceoff_spot = whole_y > 0 ? 3 : 4;
  }
  faceoff_y = ToFixed(dot_y);
  faceoff_x = g_Puck != nullptr && g_Puck->x > 0 ? kDotX : -kDotX;
  for (std::int32_t side = 0; side < 2; ++side) {
    Team* team = g_Teams[side];
    // A team with delayed_pull set gets its goalie back in the net before the faceoff. The penalty
    // shot path returns earlier and never reaches this.
    if (team != nullptr && team->delayed_pull != 0) {
      SetGoalieState(side, kGoalieInNet);
      team->RecallGoalie();
    }
  }
}

// Decides the draw and restarts play: picks the takers, compares their strengths, hands the win to
// one team, then starts the clocks and sets live play.
void GameController::ResolveFaceoff() {
  // 1.
  if (g_Puck != nullptr) g_Puck->tumble_mode = Puck::kTumbleFlat;
  // 2. A side with nobody on the ice has no taker.
  Player* takers[2] = {TakerOf(g_Teams[0]), TakerOf(g_Teams[1])};
  // 3.
  for (int side = 0; side < 2; ++side) {
    g_Teams[side]->NoteTouch(nullptr);
    if (takers[side] != nullptr) g_Teams[side]->NoteTouch(takers[side]);
  }
  // 4. Equal strengths are decided by one random bit.
  std::int32_t a = takers[0] != nullptr ? static_cast<std::int16_t>(takers[0]->FaceoffStrength()) : 0;
  std::int32_t b = takers[1] != nullptr ? static_cast<std::int16_t>(takers[1]->FaceoffStrength()) : 0;
  if (takers[0] == nullptr && takers[1] != nullptr) {
    // An empty side is put one below its opponent, so it loses however low the other strength is
    // and no random bit is drawn.
    a = b - 1;
  } else if (takers[1] == nullptr && takers[0] != nullptr) {
    b = a - 1;
  } else if (a == b) {
    // With 70 against 70, a set bit makes it 70 to 71 and team 1 wins; a clear bit gives it to
    // team 0. Two empty sides also land here with 0 each.
    if ((RandomNext() & 1) != 0) ++b;
    else ++a;
  }
  const int winner = a > b ? 0 : 1;
  // With no taker on either side a winner is still computed, but nobody is given the draw.
  if (takers[winner] != nullptr) g_Teams[winner]->WinFaceoff(takers[winner]);
  // 5.
  for (Player* p : takers) {
    if (p != nullptr) p->StartPuckLockout();
  }
  // 6.
  if (g_PeriodClock != nullptr) {
    g_PeriodClock->Start();
    clock_at_faceoff = g_PeriodClock->GetValue();
  }
  // 7.
  for (Team* team : g_Teams) {
    team->StartClocks();
    team->ResetForFaceoff();
  }
  ApplyGoalieStates();
  // 8.
  penalty_shot_side = 255;
  penalty_shot_slot = 255;
  situation = kSituationLivePlay;
  PostGameEvent(core::kEvtFaceoffResolved, 0, nullptr, 0);
}

// Leaves the puck itself alone: it stores the actor's position and sets the injury stop, from
// which the next whistle chooses the faceoff spot.
void GameController::FreezePuckAt(const Actor& actor) {
  situation = kSituationInjuryStop;
  stoppage_x = actor.x;
  stoppage_y = actor.y;
}

void GameController::PuckOutOfPlay() {
  // During a faceoff preparation the call is ignored, so a stray puck cannot disturb the line-up.
  if ((situation & (kSituationFaceoffHeld | kSituationFaceoffPreparation)) != 0 || g_Puck == nullptr) return;
  g_Puck->speed = 0;
  g_Puck->base_speed = 0;
  // The puck is halted in any case, but only live play becomes an out-of-play stoppage, so an
  // earlier call keeps its reason. A pending penalty suppresses the event, not the stoppage.
  if (situation == kSituationLivePlay) {
    situation = kSituationOutOfPlay;
    if (penalty_pending == 0) PostGameEvent(core::kEvtPuckOutOfPlay, 0, g_Puck, 0);
  }
}

void GameController::ResetFights() {
  // Without a game setup, fights are off.
  fights_allowed = core::g_GameSetup != nullptr && core::g_GameSetup->fighting != 0 ? 1 : 0;
  fight_counter = 0;
  for (FightRecord& f : fights) {
    f.centre_x = 0;
    f.centre_y = 0;
  }
}

// Records the pair and, for the first fight since the last draw, stops play for it. Later fights
// only add to the records and the count.
void GameController::StartFight(Player* a, Player* b) {
  if (a == nullptr || b == nullptr) return;
  fight_started = 1;
  // Three of the four values of the two low bits forbid further fights, so about one time in four
  // they stay allowed.
  if ((RandomNext() & 3) != 0) fights_allowed = 0;
  Player* home = a->side == 0 ? a : b;
  Player* away = home == a ? b : a;
  // Only five fights are kept between faceoffs; a later one is counted, not recorded.
  if (fight_count < kFightRecords) {
    fights[fight_count].home = home;
    fights[fight_count].away = away;
  }
  if (fight_count == 0) {
    // The centre must be worked out before the puck is moved there below.
    FightCentre(0);
    home->team->GiveControllerToSlot(home->slot);
    away->team->GiveControllerToSlot(away->slot);
    situation = kSituationFight;
    g_SkipGuard = 32767;
    if (g_Puck != nullptr) {
      Puck& puck = *g_Puck;
      puck.SetCarrier(nullptr, nullptr);
      puck.state = static_cast<std::uint16_t>((puck.state & ~Puck::kStateMask) | Puck::kDead | Puck::kHidden);
      // The puck is put at the fight, so the whistle that follows, which takes the puck's y,
      // chooses a dot near it.
      puck.SetPosition(fights[0].centre_x, fights[0].centre_y, puck.z);
      puck.speed = 0;
      puck.base_speed = 0;
    }
    g_Teams[0]->StopSkatersForFight();
    g_Teams[1]->StopSkatersForFight();
  }
  // Counts past the number of records kept, so a reader must bound it before using it as an index.
  ++fight_count;
}

void GameController::FightCentre(std::int32_t n) {
  if (n < 0 || n >= kFightRecords) return;
  FightRecord& f = fights[n];
  if (f.home == nullptr || f.away == nullptr) return;
  // Added in 64 bits, as two fixed-point coordinates could overflow 32 bits before the halving.
  const std::int64_t sum_x = std::int64_t{f.home->x} + f.away->x;
  const std::int64_t sum_y = std::int64_t{f.home->y} + f.away->y;
  f.centre_x = static_cast<std::int32_t>(sum_x / 2);
  f.centre_y = static_cast<std::int32_t>(sum_y / 2);
  // Away from the boards: inward by an eighth.
  if (Abs(f.centre_x) > ToFixed(3600)) f.centre_x -= static_cast<std::int32_t>(sum_x / 8);
  // A centre at y 8000 comes in to 7000; at 7600 or less it stays put.
  if (Abs(f.centre_y) > ToFixed(7600)) f.centre_y -= f.centre_y / 8;
  if (n == 0) {
    // The two headings are half a turn apart, chosen by which side of the centre the home player
    // stands on. Equal x counts as the lower side.
    f.facing = f.home->x <= f.centre_x ? 576 : 64;
  } else {
    HeadingTo(f.facing, f.centre_x, f.centre_y, f.home->x, f.home->y);
  }
  f.state = 0;
}

// Both players are penalised or neither is: one team unable to take a penalty, or a penalty
// already pending, returns 0 before anything is added.
std::int32_t GameController::AssessFightPenalties(Player* a, Player* b) {
  if (a == nullptr || b == nullptr) return 0;
  if (penalty_pending != 0 || !a->team->CanTakePenalty() || !b->team->CanTakePenalty()) return 0;
  a->team->penalties.Add(a->entry, kFightPenalty);
  b->team->penalties.Add(b->entry, kFightPenalty);
  a->team->ResetStrategyChange();
  b->team->ResetStrategyChange();
  return 1;
}

}  // namespace game
