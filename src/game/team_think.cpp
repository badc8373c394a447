// The team's share of every frame: the think pass (actions chosen, the puck chaser
// picked, the actions run and their requests carried out, the coaching menus), the
// move pass, the team clocks, the chain of the last three puck touches, and lining
// up for faceoffs and penalty shots.
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/game_controller.h"
#include "game/object_registry.h"
#include "game/play_script.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/rink.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "input/controller.h"

namespace game {

namespace {

constexpr std::int32_t kNoChaseDistance = ToFixed(20000);
constexpr std::int32_t kChasing = 3;
constexpr std::int16_t kChaseTimer = 1228;
constexpr std::uint32_t kPossessionBeforeChase = 150;
constexpr std::uint16_t kTouchWindow = 12288;
constexpr std::int32_t kTouchAgeRate = 980;
constexpr std::uint8_t kNoTouch = 255;
constexpr std::uint8_t kPenalisedStates = TeamRosterEntry::kMinor | TeamRosterEntry::kMajor;
constexpr std::int32_t kFaceoffPassSpeed = 0x54CCCC;
constexpr std::int16_t kFaceoffPassCountdown = 4096;
constexpr std::uint16_t kReceiverPassCounter = 32767;

// Formation offsets by role (0 centre .. 9), for a team defending the goal at
// negative y and a dot not on its left.
struct Offset {
  std::int16_t dx, dy;
};
using Formation = Offset[10];
constexpr Formation kCentreIce = {{0, -400},  {-1800, -400}, {1800, -400},  {-1200, -2000}, {1200, -2000},
                                  {0, -8600}, {0, -2200},    {-1800, -400}, {1800, -400},   {0, -400}};
constexpr Formation kDefendingZone = {{0, -400},      {-1800, -300},  {1800, -300},  {-2700, -500}, {-300, -1400},
                                      {-2400, -8600}, {-2000, -2000}, {-1800, -400}, {0, -400},     {0, -400}};
constexpr Formation kAttackingZone = {{0, -400},      {-1800, -300}, {1800, -300},  {-1600, -2000}, {1500, -2000},
                                      {-2400, -8600}, {-500, -1800}, {-1800, -400}, {0, -400},      {0, -400}};
// On the team's left dot the wings, the defencemen and the short-handed forwards swap.
constexpr std::int32_t kLeftDotRow[10] = {0, 2, 1, 4, 3, 5, 6, 8, 7, 9};

const Formation& FormationFor(std::int32_t kind, std::uint32_t end_flag) {
  const bool end0 = end_flag == 0;
  switch (kind) {
    case 1:
      return end0 ? kDefendingZone : kAttackingZone;
    case 2:
      return end0 ? kAttackingZone : kDefendingZone;
    case 3:
      return end0 ? kCentreIce : kDefendingZone;
    case 4:
      return end0 ? kDefendingZone : kCentreIce;
    default:
      return kCentreIce;
  }
}

// The distance alone: the chase needs no heading, so the pair's is not worked out here.
std::int32_t RegistryDistance(const Actor& a, const Actor& b) {
  if (g_ObjectRegistry == nullptr || !ObjectRegistry::SlotInRange(a.registry_slot) ||
      !ObjectRegistry::SlotInRange(b.registry_slot)) {
    return kNoChaseDistance;
  }
  return g_ObjectRegistry->GetPairDistance(a.registry_slot, b.registry_slot);
}

bool InSituation(std::uint16_t bits) { return g_GameController != nullptr && g_GameController->IsSituation(bits); }

// The own goal line's y for the end flag: `units` towards the own goal from y 0.
std::int32_t TowardsOwnGoal(std::uint32_t end_flag, std::int32_t units) {
  return ToFixed(end_flag == 0 ? -units : units);
}

}  // namespace

// ---------------------------------------------------------------------------
// The think pass

void Team::StartThink() {
  for (Player* p : on_ice) {
    if (p == nullptr) continue;
    p->BeginThink();
    p->TickTimers();
  }
}

// Impulses first, then each player's action is chosen; of the players the computer
// decided for, the nearest to a loose puck (or to an opponent who has held it long
// enough) is sent after it, the second nearest when that one is better placed.
void Team::TeamThink() {
  const Puck* puck = g_Puck;
  const bool we_hold = puck != nullptr && puck->possessing_team == this;
  Player* p1 = nullptr;
  Player* p2 = nullptr;
  std::int32_t d1 = kNoChaseDistance, d2 = kNoChaseDistance;
  std::int32_t chasing = 0;
  for (Player* p : on_ice) {
    if (p == nullptr) continue;
    p->ApplyImpulse();
    p->StartHumanControl();
    if (SelectPlayerAction(*p) == 0 || DecidePlayerAI(*p) != 1 || we_hold || puck == nullptr) continue;
    if (p->chase_state == kChasing) ++chasing;
    const std::int32_t d = RegistryDistance(*p, *puck);
    if (d < d1) {
      p2 = p1;
      d2 = d1;
      p1 = p;
      d1 = d;
    } else if (d < d2) {
      p2 = p;
      d2 = d;
    }
  }
  if (p1 == nullptr || p2 == nullptr) return;
  if (p1->chase_state == kChasing && chasing > 2) {
    for (Player* q : on_ice) {
      if (q == nullptr || q == p1 || q == p2 || q->chase_state != kChasing || q->requests != kRequestCreated) continue;
      q->chase_state = 0;
      q->target_x = q->second_target_x;
      q->target_y = q->second_target_y;
      q->action = &Player::UpdateSkating;
    }
  }
  Player* chaser = nullptr;
  if (puck->possessing_team == nullptr) {
    if (p1->requests == kRequestHumanControl) return;
    const bool p1_ready = p1->requests == kRequestCreated && d1 < ToFixed(4500);
    if (p1_ready && (d1 < ToFixed(700) || p2->chase_state != kChasing || d2 - d1 > ToFixed(700))) {
      chaser = p1;
    } else if (p2->requests == kRequestCreated && d2 < ToFixed(2500) && d1 > d2 / 2) {
      chaser = p2;
    }
  } else {
    if (puck->possession_ticks <= kPossessionBeforeChase) return;
    if (p1->requests == kRequestCreated)
      chaser = p1;
    else if (p2->requests == kRequestCreated && d2 < ToFixed(9000))
      chaser = p2;
    // The event tells of a new chaser; one already chasing is only kept at it.
    if (chaser != nullptr && chaser->chase_state != kChasing) {
      GameEvent* e = PostGameEvent(core::kEvtChaserSent, 0, nullptr, 0);
      SetEventSide(e, puck->possessing_team->side);
    }
  }
  if (chaser == nullptr) return;
  chaser->chase_state = kChasing;
  chaser->timer0 = kChaseTimer;
  chaser->PursuePuck();
}

// Each player's current action runs, and the team acts on what it asks for; then the
// coaching menus.
void Team::ThinkRequests() {
  for (std::int32_t slot = 0; slot < kOnIceSlots; ++slot) {
    Player* p = on_ice[slot];
    if (p == nullptr) continue;
    const PlayerAction action = p->action;
    if (action == nullptr) continue;
    const std::int32_t code = (*p.*action)();
    switch (code) {
      case kRequestReachedBench:
        if (InSituation(kSituationPeriodEnd)) {
          p->entry->state |= TeamRosterEntry::kOnBench;
          RemoveFromIce(slot);
        } else {
          FillOnIceSlot(slot);
        }
        SetEntryDelays();
        break;
      case kRequestReachedBox: {
        if (penalties.pendingMajors == 0) {
          MoveControllerOnRequest(*p, code);
          RemoveFromIce(slot);
        } else {
          FillOnIceSlot(slot);
        }
        SetEntryDelays();
        std::int32_t in_box = penalties.servingMajors + penalties.servingMinors;
        for (const Player* q : on_ice) {
          if (q != nullptr && (q->entry->state & kPenalisedStates) != 0) --in_box;
        }
        g_PenaltyBoxCount[side & 1] = in_box;
        break;
      }
      case kRequestSwitchPlayer:
      case kRequestControlToReceiver:
      case kRequestControlToGoalie:
        MoveControllerOnRequest(*p, code);
        break;
      default:
        break;
    }
  }
  CoachMenus();
}

std::int32_t Team::RoleOfFlaggedPlayer() const {
  const Player* carrier = g_Puck != nullptr ? g_Puck->carrier : nullptr;
  for (const Player* p : on_ice) {
    if (p != nullptr && (p->requests & kRequestScripted) != 0 && p != carrier) return p->GetRole();
  }
  return kNoFlaggedRole;
}

// ---------------------------------------------------------------------------
// The move pass and the end of the frame

// Each player's default action is his move (a skater's and a goalie's end with the
// actor's move); a player without one just moves.
void Team::MovePlayers() {
  for (Player* p : on_ice) {
    if (p == nullptr) continue;
    const PlayerAction move = p->default_action;
    if (move != nullptr)
      (*p.*move)();
    else
      p->Move(g_FrameTicks);
  }
}

bool Team::BoardsExclude(const Player& p) {
  return (p.requests & (kRequestWarmUp | kRequestClimbOn | kRequestClimbOff)) != 0;
}

// No skater ends a frame inside a net; then the frame's position is the previous one.
void Team::EndFrame() {
  for (Player* p : on_ice) {
    if (p == nullptr) continue;
    if (!p->IsGoalie()) p->KeepOutOfNet();
    p->StorePrevious();
  }
}

// ---------------------------------------------------------------------------
// Clocks

void Team::StartClocks() {
  penalties.StartClocks();
  zone_clock->Start();
  pressure_clock->Start();
  possession_clock->Start();
}

void Team::StopClocks() {
  penalties.StopClocks();
  zone_clock->Stop();
  pressure_clock->Stop();
  possession_clock->Stop();
  CreditIceTime();
}

// The zone clock runs while the puck is in the attacking zone and the opponent does
// not hold it; the pressure clock then counts the 20 s of pressure down (event 117 when
// they run out) and is wound back, stopped, whenever the puck leaves the zone. The
// possession clock runs while the team holds the puck.
void Team::UpdateClocks() {
  if (penalties.AnyExpired()) ReleaseExpiredPenalties();
  const Puck* puck = g_Puck;
  const bool opponent_holds = puck != nullptr && opponent != nullptr && puck->possessing_team == opponent;
  if (!opponent_holds) {
    const bool in_zone = puck != nullptr && BeyondLine(puck->y, ToFixed(2800), static_cast<std::int16_t>(end_flag));
    if (in_zone) {
      zone_clock->Advance();
      if (pressure_clock->GetState() != GameClock::kExpired && pressure_clock->Advance() == GameClock::kExpired) {
        SetEventSide(PostGameEvent(core::kEvtZonePressure, 0, nullptr, 0), side);
      }
    } else {
      pressure_clock->Set(ToFixed(20), 0, kGameTimeRate);
    }
  }
  if (puck != nullptr && puck->possessing_team == this) possession_clock->Advance();
}

void Team::CreditIceTime() {
  for (Player* p : on_ice) {
    if (p != nullptr) p->AccumulateIceTime();
  }
}

// ---------------------------------------------------------------------------
// The last three touches

// The chain of touches counts passes between team-mates: a touch while the team has
// the puck moves the chain along; any other touch starts it again. The opponent's
// chain is broken either way.
void Team::NoteTouch(Player* player) {
  if (player == nullptr) {
    last_touch = prev_touch = third_touch = kNoTouch;
    touch_timer = 0;
    return;
  }
  const std::uint8_t r = player->roster_index;
  if (r != last_touch) {
    const bool ours = g_Puck != nullptr && g_Puck->possessing_team != nullptr && g_Puck->possessing_team->side == side;
    if (ours) {
      third_touch = prev_touch == r ? kNoTouch : prev_touch;
      prev_touch = last_touch;
      last_touch = r;
      touch_timer = kTouchWindow;
    } else {
      last_touch = r;
      prev_touch = third_touch = kNoTouch;
    }
  }
  if (opponent != nullptr) opponent->prev_touch = opponent->third_touch = kNoTouch;
}

// The oldest touch drops out of the chain when its window has run out.
void Team::AgeTouches() {
  if (touch_timer == 0) return;
  std::int32_t t = std::int32_t{touch_timer} - kTouchAgeRate * g_FrameTicks;
  if (t < 0) {
    if (third_touch != kNoTouch) {
      third_touch = kNoTouch;
      t = kTouchWindow;
    } else {
      prev_touch = kNoTouch;
      t = 0;
    }
  }
  touch_timer = static_cast<std::uint16_t>(t);
}

// ---------------------------------------------------------------------------
// Stoppages and faceoffs

bool Team::AllStopped() const {
  for (const Player* p : on_ice) {
    if (p == nullptr || p->requests == kRequestFaceoffDraw) continue;
    if (p->position == kGoaliePosition && (p->requests & kRequestGoalieReaction) != 0) continue;
    return false;
  }
  return true;
}

bool Team::AllInPlace() const {
  for (const Player* p : on_ice) {
    if (p != nullptr && (p->requests & kRequestLeaveIce) != 0) return false;
  }
  return true;
}

Player* Team::FaceoffTaker() const {
  for (Player* p : on_ice) {
    if (p != nullptr && p->faceoff_role == 1) return p;
  }
  return nullptr;
}

void Team::ResetForFaceoff() {
  for (Player* p : on_ice) {
    if (p == nullptr) continue;
    p->requests = kRequestCreated;
    p->faceoff_role = 2;
    p->check_counter = 0;
  }
}

// The period is over: everybody heads off.
void Team::MarkAllWaiting() {
  for (Player* p : on_ice) {
    if (p != nullptr) p->requests = kRequestLeaveIce;
  }
}

void Team::SetStoppageFlags() {
  const std::int32_t kind = g_GameController != nullptr ? g_GameController->faceoff_spot : 0;
  const bool shot_against_us = (kind == 5 && side == 1) || (kind == 6 && side == 0);
  for (Player* p : on_ice) {
    if (p == nullptr) continue;
    if (p->faceoff_role == 1)
      p->requests = kRequestCarryUpIce;
    else if (p->IsGoalie() && shot_against_us)
      p->requests = kRequestCreated;
    else
      p->requests = kRequestFaceoffDraw;
  }
}

void Team::StopSkatersForFight() {
  for (Player* p : on_ice) {
    if (p == nullptr || p->IsGoalie() || (p->requests & kRequestFight) != 0) continue;
    p->requests = (p->requests & 0xFF) | kRequestFight;
    p->fight_phase = 42;
    p->work5 = 0;  // his point clear of the fight is still to choose
  }
}

void Team::SetSkaterMove() {
  for (Player* p : on_ice) {
    if (p != nullptr && !p->IsGoalie()) p->default_action = &Player::SkaterMove;
  }
}

// The skate-out: the skaters warm up, the goalie heads for his crease.
void Team::PrepareSkateOut() {
  for (std::int32_t slot = 0; slot < kGoalieSlot; ++slot) {
    if (on_ice[slot] != nullptr) on_ice[slot]->requests |= kRequestWarmUp;
  }
  if (Player* g = on_ice[kGoalieSlot]) {
    g->target_x = 0;
    g->target_y = TowardsOwnGoal(end_flag, 8200);
    g->requests |= kRequestGoToFaceoff;
  }
}

// Players climbing on wait before they step onto the ice: in slot order at the game's
// start, a random spell otherwise.
void Team::SetEntryDelays() {
  const bool start = InSituation(kSituationSkateOut);
  for (std::int32_t slot = 0; slot < kOnIceSlots; ++slot) {
    Player* p = on_ice[slot];
    if (p == nullptr || (p->requests & kRequestClimbOn) == 0) continue;
    // Only a newcomer draws his wait. One still waiting keeps the wait he has, and one
    // already climbing is not put back to the clip's first frame: with teammates
    // reaching the bench one after another he would otherwise wait, or climb, for good.
    if (p->start_flag != 0 || p->puck_lockout_timer > 0) continue;
    p->puck_lockout_timer = static_cast<std::int16_t>(start ? slot * 2048 : (RandomNext() & 7) * 1024);
  }
}

void Team::GoalieCommandForIcing() {
  Player* g = on_ice[kGoalieSlot];
  if (g == nullptr || !g->IsGoalie() || g->controller != nullptr) return;
  g->move_kind = 29;
  g->requests |= kRequestGoalieReaction;
}

// Every player heads for his place of the faceoff at (x, y) of the kind (0 centre ice,
// 1-4 the other dots, 5 and 6 a penalty shot by side 0 or 1).
void Team::LineUpForFaceoff(std::int32_t x, std::int32_t y, std::int32_t kind) {
  FixDefenceSlots();
  if (kind == 5 || kind == 6) {
    LineUpForPenaltyShot(kind);
    return;
  }
  AssignPositionsForStrength(penalties.pendingMinors + penalties.servingMinors);
  PrepareUnitsForFaceoff();
  const bool moving = g_GameController == nullptr || g_GameController->situation != kSituationGoal;
  for (std::int32_t slot = 0; slot < kOnIceSlots; ++slot) {
    Player* p = on_ice[slot];
    if (p == nullptr) continue;
    p->UpdateSpeedLimits();
    p->check_state = 0;
    p->chase_state = 6;
    p->speed = 0;
    if (p->controller == nullptr) BindFreeController(*p);
    FaceoffPlace(p->GetRole(), x, y, kind, p->target_x, p->target_y);
    if (moving) p->requests |= kRequestGoToFaceoff;
  }
  for (std::int32_t slot = 0; slot < kOnIceSlots; ++slot) {
    Player* p = on_ice[slot];
    if (p == nullptr) continue;
    if (p->GetRole() != kCentre) {
      p->faceoff_role = 2;
      continue;
    }
    p->faceoff_role = 1;
    GiveControllerToSlot(slot);
  }
  if (LineChangesOn()) AccumulateFatigue();
}

void Team::FaceoffPlace(std::int32_t role, std::int32_t x, std::int32_t y, std::int32_t kind, std::int32_t& px,
                        std::int32_t& py) const {
  const Formation& formation = FormationFor(kind, end_flag);
  if (role == kGoaliePosition) {
    px = x / 16;
    py = TowardsOwnGoal(end_flag, 8200);
    return;
  }
  if (role == kCentre) {
    px = x + ToFixed(formation[0].dx);
    py = y + TowardsOwnGoal(end_flag, 400);
    return;
  }
  const bool left_dot = (x < 0 && end_flag == 0) || (x > 0 && end_flag != 0);
  const std::int32_t row = role >= 0 && role < 10 ? role : 0;
  Offset offset = formation[left_dot ? kLeftDotRow[row] : row];
  if (left_dot) offset.dx = static_cast<std::int16_t>(-offset.dx);
  if (end_flag != 0) offset = {static_cast<std::int16_t>(-offset.dx), static_cast<std::int16_t>(-offset.dy)};
  px = x + ToFixed(offset.dx);
  py = y + ToFixed(offset.dy);
}

void Team::ReturnToFaceoffPlace(Player& p) const {
  const GameController* gc = g_GameController;
  if ((p.requests & kRequestGoToFaceoff) == 0 || LivePlay() || gc == nullptr || gc->faceoff_spot >= 5) return;
  FaceoffPlace(p.GetRole(), gc->faceoff_x, gc->faceoff_y, gc->faceoff_spot, p.target_x, p.target_y);
}

// The shooter waits at centre ice, the goalie in his crease, the others along the
// boards by the benches.
void Team::LineUpForPenaltyShot(std::int32_t kind) {
  const std::int32_t shooter = kind == side + 5 ? shooter_slot : kEmptyPlace;
  if (shooter < kOnIceSlots) GiveControllerToSlot(shooter);
  for (std::int32_t k = 0; k < kOnIceSlots; ++k) {
    Player* p = on_ice[k];
    if (p == nullptr) continue;
    if (k == shooter) {
      p->faceoff_role = 1;
      p->target_x = 0;
      p->target_y = TowardsOwnGoal(end_flag, 1200);
    } else if (p->IsGoalie()) {
      p->faceoff_role = 2;
      p->target_x = 0;
      p->target_y = TowardsOwnGoal(end_flag, 8200);
    } else {
      p->faceoff_role = 2;
      p->target_x = ToFixed(-4500);
      p->target_y = TowardsOwnGoal(end_flag, 1200) + ToFixed(400 * k);
    }
    p->requests |= kRequestGoToFaceoff;
  }
}

// This team's centre won the draw: the faceoff event, and the puck goes back to a
// defenceman (the one the centre's person asks for with buttons 2 and 3).
void Team::WinFaceoff(Player* winner) {
  using W = core::FaceoffEvent;
  GameEvent* e = PostGameEvent(core::kEvtFaceoff, 0, nullptr, 0);
  SetEventSide(e, side);
  Player* taker = FaceoffTaker();
  Player* loser = opponent != nullptr ? opponent->FaceoffTaker() : nullptr;
  if (e != nullptr) {
    const auto centre_words = [e](const Player* p, W::Word id, W::Word controller) {
      if (p == nullptr) return;
      SetPayloadWord(*e, id, static_cast<std::uint32_t>(p->entry->PlayerId()));
      SetPayloadWord(*e, controller, p->controller != nullptr ? p->controller->settings_slot : 0);
    };
    Player* won = winner != nullptr ? winner : taker;
    centre_words(side == 0 ? won : loser, W::kHomeCentreId, W::kHomeController);
    centre_words(side == 0 ? loser : won, W::kAwayCentreId, W::kAwayController);
    SetPayloadWord(*e, W::kHomeWon, side == 0 ? 1 : 0);
    SetPayloadWord(*e, W::kPeriod, static_cast<std::uint32_t>(g_PeriodNumber));
    SetPayloadWord(*e, W::kMinute, static_cast<std::uint32_t>(g_ClockMinutes));
    SetPayloadWord(*e, W::kSecond, static_cast<std::uint32_t>(g_ClockSeconds));
  }
  if (taker == nullptr || g_Puck == nullptr) return;
  if (e != nullptr) SetEventRecordByte(*e, 24, taker->roster_index);
  Puck& puck = *g_Puck;
  if (puck.carrier == taker) puck.SetCarrier(nullptr, nullptr);
  std::int32_t position = -1;
  if (const TeamController* c = taker->controller) {
    const bool b2 = input::ButtonHeld(2, c->device, 1) != 0;
    const bool b3 = input::ButtonHeld(3, c->device, 1) != 0;
    if (b2 || b3) position = (b2 == (end_flag == 0)) ? kLeftDefence : kRightDefence;
  }
  if (position < 0) position = (RandomNext() & 1) == 0 ? kLeftDefence : kRightDefence;
  Player* receiver = PlayerAtPosition(position);
  for (std::int32_t slot = kOnIceSlots - 1; receiver == nullptr && slot >= 0; --slot) receiver = on_ice[slot];
  puck.z = 0;
  puck.vertical_speed = 0;
  puck.SetCarrier(nullptr, nullptr);
  puck.SetPassTarget(receiver);
  RinkPolar towards;
  PolarFromTo(towards, puck.x, puck.y, receiver->x, receiver->y);
  puck.SetHeading(towards.heading);
  puck.speed = puck.base_speed = kFaceoffPassSpeed;
  puck.possessing_team = nullptr;
  puck.pass_countdown = kFaceoffPassCountdown;
  receiver->action_word = kReceiverPassCounter;
  taker->puck_lockout_timer = 0;
}

}  // namespace game
