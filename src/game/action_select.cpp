// Each frame every player's action is chosen from his request word: the requests
// are served in a fixed order, goalies by their own rows. When none is pending the
// computer decides: the play script's behaviour becomes an action (skate to his
// place, shoot, pass, chase, defend). Also human control taking over, the scripted
// requests raised when a skater carries the play over the blue line, and facing a
// team-mate before a pass.
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "game/action_codes.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/object_registry.h"
#include "game/play_script.h"
#include "game/play_script_file.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"

namespace game {

namespace {

PlayScriptRunObserver g_RunObserver = nullptr;
void* g_RunObserverContext = nullptr;

struct ActionRow {
  std::uint32_t bit;
  PlayerAction action;
};

// A goalie's requests, first match wins (the rows fall in bit order, as the skater's
// do). Request 0x80 is served after these.
constexpr std::array<ActionRow, 13> kGoalieRows{{
    {kRequestClimbOff, &Player::ClimbOffAction},
    {kRequestKnockedDown, &Player::FallingAction},
    {kRequestGoToFaceoff, &Player::GoToFaceoffAction},
    {kRequestGoalieSave, &Player::GoalieSaveAction},
    {kRequestShotWindup, &Player::GoaliePushOutAction},  // push out of the crease
    {kRequestFaceoffDraw, &Player::WingFaceoffAction},
    {kRequestCheck, &Player::GoalieLateralAction},  // lateral move
    {kRequestGoalieCover, &Player::GoalieCoverAction},
    {kRequestWarmUp, &Player::WarmUpAction},
    {kRequestStoppage, &Player::GoalieGoAfterPuckAction},  // go after the puck
    {kRequestGoalieReaction, &Player::GoalieReactionAction},
    {kRequestAfterPass, &Player::AfterPassAction},
    {kRequestPoke, &Player::GoaliePokeCheckAction},
}};

// A skater's requests above 0x10000, first match wins. The faceoff draw row picks
// the centre's or the winger's action by the faceoff role; warm-up laps still let
// the computer decide.
constexpr std::array<ActionRow, 9> kSkaterHighRows{{
    {kRequestClimbOff, &Player::ClimbOffAction},
    {kRequestClimbOn, &Player::ClimbOnAction},
    {kRequestInjured, &Player::InjuredDownAction},
    {kRequestKnockedDown, &Player::FallingAction},
    {kRequestGoToFaceoff, &Player::GoToFaceoffAction},
    {kRequestShotWindup, &Player::ShotWindupAction},
    {kRequestFaceoffDraw, &Player::WingFaceoffAction},
    {kRequestCheck, &Player::BodyCheckAction},
    {kRequestWarmUp, &Player::WarmUpAction},
}};

// Then, for any request word of 0x100 or more.
constexpr std::array<ActionRow, 8> kSkaterMiddleRows{{
    {kRequestStoppage, &Player::StoppageAction},
    {kRequestCelebrate, &Player::CelebrationAction},
    {kRequestCarryUpIce, &Player::CarryUpIceAction},
    {kRequestAfterPass, &Player::AfterPassAction},
    {kRequestHookOrBlock, &Player::HookOrBlockAction},
    {kRequestPoke, &Player::PokeAction},
    {kRequestOneTimer, &Player::OneTimerAction},
    {kRequestFight, &Player::FightThink},
}};

// The rows are in falling order of their bits, so the first row that matches is the one
// of the highest bit the request word shares with them: one look-up by that bit in place
// of a walk whose length changes with every contact a crowd starts (and of a goalie's
// walk past all thirteen rows in the frames he has none of them).
template <std::size_t N>
constexpr bool FallingBits(const std::array<ActionRow, N>& rows) {
  for (std::size_t i = 1; i < N; ++i) {
    if (rows[i].bit >= rows[i - 1].bit || !std::has_single_bit(rows[i].bit)) return false;
  }
  return N > 0 && std::has_single_bit(rows[0].bit);
}
template <std::size_t N>
constexpr std::uint32_t RowMask(const std::array<ActionRow, N>& rows) {
  std::uint32_t mask = 0;
  for (const ActionRow& row : rows) mask |= row.bit;
  return mask;
}
template <std::size_t N>
constexpr std::array<PlayerAction, 32> ActionsByBit(const std::array<ActionRow, N>& rows) {
  std::array<PlayerAction, 32> actions{};
  for (const ActionRow& row : rows) actions[std::countr_zero(row.bit)] = row.action;
  return actions;
}
static_assert(FallingBits(kGoalieRows) && FallingBits(kSkaterHighRows) && FallingBits(kSkaterMiddleRows));
constexpr std::uint32_t kGoalieMask = RowMask(kGoalieRows);
constexpr std::array<PlayerAction, 32> kGoalieActions = ActionsByBit(kGoalieRows);
constexpr std::uint32_t kSkaterHighMask = RowMask(kSkaterHighRows);
constexpr std::uint32_t kSkaterMiddleMask = RowMask(kSkaterMiddleRows);
constexpr std::array<PlayerAction, 32> kSkaterHighActions = ActionsByBit(kSkaterHighRows);
constexpr std::array<PlayerAction, 32> kSkaterMiddleActions = ActionsByBit(kSkaterMiddleRows);

// The highest set bit's index of a non-zero word.
int TopBit(std::uint32_t word) { return 31 - std::countl_zero(word); }

bool OffsidesOn() { return core::g_GameSetup != nullptr && core::g_GameSetup->offsides == 1; }

bool Carries(const Player& p) { return g_Puck != nullptr && g_Puck->carrier == &p; }

std::int32_t SelectGoalie(Player& p) {
  const std::uint32_t rows = p.requests & kGoalieMask;
  if (rows != 0) {
    p.action = kGoalieActions[TopBit(rows)];
    return 0;
  }
  if ((p.requests & kRequestLeaveIce) != 0) {
    if ((p.requests & kRequestHumanControl) != 0 &&
        (g_GameController == nullptr || !g_GameController->IsSituation(kSituationPeriodEnd))) {
      return 1;
    }
    p.action = Carries(p) ? &Player::GoalieThink : &Player::GoToBenchAction;
    return 0;
  }
  return 1;
}

std::int32_t SelectCarrier(Player& p) {
  if ((p.requests & kRequestHumanControl) != 0) return 1;
  if ((p.requests & kRequestLeaveIce) != 0) {
    p.action = &Player::CarrierLineChangeAction;
    return 0;
  }
  // The blue-line test has a branch for the carrier (he waits short of the line while
  // a team-mate is past it, and sends that team-mate back to tag up), which the rows
  // never reached: it runs here, before his hold is looked at, or carriers took the
  // puck in past their own forwards and were called offside some thirty times a game.
  if (OffsidesOn() && (p.requests & kRequestHoldBlueLine) == 0) p.CheckOffsideHold();
  if (OffsidesOn() && (p.requests & kRequestHoldBlueLine) != 0) {
    p.action = &Player::HoldBlueLineAction;
    return 0;
  }
  // A carrier holds at the blue line rather than at the point.
  if ((p.requests & kRequestHoldPoint) != 0) p.requests = (p.requests & ~kRequestHoldPoint) | kRequestHoldBlueLine;
  if ((p.requests & kRequestHoldBlueLine) != 0) {
    p.action = &Player::HoldBlueLineAction;
    return 0;
  }
  p.requests &= ~kRequestPursue;
  if ((p.requests & kRequestScripted) != 0) {
    p.UpdateScriptedRequest();
    if (p.scripted_code == 49) {
      p.action = &Player::CarryUpIceAction;
      p.ai_behaviour = 0;
      return 0;
    }
  }
  p.requests &= ~kRequestCover;
  if (p.CarrierShootDecision() != 0) {
    p.action = &Player::ShotWindupAction;
    return 0;
  }
  return 1;
}

std::int32_t SelectNonCarrier(Player& p) {
  if ((p.requests & kRequestLeaveIce) != 0) {
    p.action = &Player::GoToBenchAction;
    return 0;
  }
  if ((p.requests & kRequestHumanControl) != 0) return 1;
  if ((p.requests & kRequestCover) != 0) {
    p.action = &Player::CoverOpponentAction;
    return 0;
  }
  if (OffsidesOn()) {
    if ((p.requests & kRequestHoldPoint) != 0) {
      p.action = &Player::HoldPointPosition;
      return 0;
    }
    if ((p.requests & kRequestHoldBlueLine) != 0 || p.CheckOffsideHold() != 0) {
      p.action = &Player::HoldBlueLineAction;
      return 0;
    }
  }
  if ((p.requests & kRequestPursue) != 0 && p.PursueAction() == 1) return 0;
  if ((p.requests & kRequestScripted) != 0) p.UpdateScriptedRequest();
  return 1;
}

std::int32_t SelectBusySkater(Player& p) {
  const std::uint32_t high = p.requests > kRequestStoppage ? p.requests & kSkaterHighMask : 0;
  if (high != 0) {
    const int top = TopBit(high);
    const std::uint32_t bit = 1u << top;
    p.action = kSkaterHighActions[top];
    if (bit == kRequestFaceoffDraw && p.faceoff_role == 1) p.action = &Player::CentreFaceoffAction;
    return bit == kRequestWarmUp ? 1 : 0;
  }
  const std::uint32_t middle = p.requests & kSkaterMiddleMask;
  if (middle == 0) return 1;
  p.action = kSkaterMiddleActions[TopBit(middle)];
  return 0;
}

// Step 5 of the decision: the play script picks this skater's behaviour.
void RunPlayScript(Player& p) {
  GameController* controller = g_GameController;
  if (controller == nullptr || controller->play_script_file == nullptr || p.team == nullptr) {
    p.ai_behaviour = 0;
    return;
  }
  PlayScriptFile& file = *controller->play_script_file;
  PlayScriptMachine& machine = file.machine();
  machine.SetPlayer(&p);
  machine.SetTeam(p.team);
  machine.SetArgument(controller);
  machine.Run();
  // No script (missing or refused): the skater keeps skating to his place.
  p.ai_behaviour = file.image().empty() ? 0 : machine.GetResult();
  if (g_RunObserver != nullptr) {
    PlayScriptRunReport report;
    report.side = p.side;
    report.slot = p.slot;
    report.role = p.GetRole();
    report.puck_zone =
        g_Puck != nullptr && g_RinkGeometry != nullptr ? g_RinkGeometry->Classify(g_Puck->x, g_Puck->y) : 0;
    report.behaviour = p.ai_behaviour;
    g_RunObserver(g_RunObserverContext, report);
  }
}

// Behaviours 2 and 5 when no pass was made: glide ready at the target, else skate on.
void StopAtTargetOrSkate(Player& p) {
  if (p.NearTargetWide()) {
    p.action = &Player::StopAndFace;
    p.SetAnimState(AC_GLIDE_READY, 0, 1, 1.0f);
  } else {
    p.action = &Player::UpdateSkating;
  }
}

std::int16_t EndFlag(const Player& p) { return static_cast<std::int16_t>(p.team != nullptr ? p.team->end_flag : 0); }

}  // namespace

const char* PlayerActionName(PlayerAction action) {
  static constexpr std::pair<PlayerAction, const char*> kNames[] = {
      {nullptr, "none"},
      {&Player::SkaterMove, "SkaterMove"},
      {&Player::UpdateSkating, "UpdateSkating"},
      {&Player::StopAndFace, "StopAndFace"},
      {&Player::ClimbOffAction, "ClimbOff"},
      {&Player::ClimbOnAction, "ClimbOn"},
      {&Player::FallingAction, "Falling"},
      {&Player::InjuredDownAction, "InjuredDown"},
      {&Player::GoToFaceoffAction, "GoToFaceoff"},
      {&Player::CentreFaceoffAction, "CentreFaceoff"},
      {&Player::WingFaceoffAction, "WingFaceoff"},
      {&Player::WarmUpAction, "WarmUp"},
      {&Player::AfterPassAction, "AfterPass"},
      {&Player::GoToBenchAction, "GoToBench"},
      {&Player::CarrierLineChangeAction, "CarrierLineChange"},
      {&Player::HoldBlueLineAction, "HoldBlueLine"},
      {&Player::HoldPointPosition, "HoldPoint"},
      {&Player::CarryUpIceAction, "CarryUpIce"},
      {&Player::ShotWindupAction, "ShotWindup"},
      {&Player::CoverOpponentAction, "CoverOpponent"},
      {&Player::BodyCheckAction, "BodyCheck"},
      {&Player::StoppageAction, "Stoppage"},
      {&Player::CelebrationAction, "Celebration"},
      {&Player::HookOrBlockAction, "HookOrBlock"},
      {&Player::PokeAction, "Poke"},
      {&Player::OneTimerAction, "OneTimer"},
      {&Player::FightThink, "FightThink"},
      {&Player::HumanSkaterThink, "HumanSkater"},
      {&Player::ReceivePassAction, "ReceivePass"},
      {&Player::PickOpponentToCover, "PickOpponentToCover"},
      {&Player::GoalieTurnAndMove, "GoalieTurnAndMove"},
      {&Player::GoalieThink, "GoalieThink"},
      {&Player::GoalieHumanAction, "GoalieHuman"},
      {&Player::GoalieSaveAction, "GoalieSave"},
      {&Player::GoaliePushOutAction, "GoaliePushOut"},
      {&Player::GoalieLateralAction, "GoalieLateral"},
      {&Player::GoalieCoverAction, "GoalieCover"},
      {&Player::GoalieGoAfterPuckAction, "GoalieGoAfterPuck"},
      {&Player::GoalieReactionAction, "GoalieReaction"},
      {&Player::GoaliePokeCheckAction, "GoaliePokeCheck"},
  };
  for (const auto& [a, name] : kNames) {
    if (a == action) return name;
  }
  return "other";
}

PlayScriptRunObserver SetPlayScriptRunObserver(PlayScriptRunObserver observer, void* context, void** previous_context) {
  const PlayScriptRunObserver previous = g_RunObserver;
  if (previous_context != nullptr) *previous_context = g_RunObserverContext;
  g_RunObserver = observer;
  g_RunObserverContext = context;
  return previous;
}

std::int32_t SelectPlayerAction(Player& p) {
  if (p.IsGoalie()) return SelectGoalie(p);
  if (p.requests >= kRequestFight) return SelectBusySkater(p);
  return Carries(p) ? SelectCarrier(p) : SelectNonCarrier(p);
}

std::int32_t DecidePlayerAI(Player& p) {
  if (p.requests >= kRequestPursue || (g_Puck != nullptr && g_Puck->pass_target == &p)) return 1;
  // A dead puck: everyone drifts to a place of his own, then thinks on as in play (the
  // goalie, a carrier's quick pass, the play script and its behaviour).
  if (g_PeriodClock != nullptr && g_PeriodClock->GetState() != GameClock::kRunning) {
    p.StoppagePositioning();
    p.ai_behaviour = 0;
  }
  if (p.IsGoalie()) {
    p.action = &Player::GoalieThink;
    return 0;
  }
  if (g_PlayerAnimTest != 0) {
    p.base_speed = 0;
    return 0;
  }
  if (Carries(p) && SimDifficulty() > 0) {
    const bool now = RandomRemainder(5) == 1 && (p.possession_timer == 0 || RandomRemainder(30) == 1);
    if (now && p.CarrierShootDecision() == 0) {
      const bool deep = BeyondLine(p.y, ToFixed(4800), EndFlag(p));
      if (p.SearchPass(deep ? &Player::AttackPassScore : &Player::ForwardPassScore) != 0) return 0;
    }
  }
  const std::int32_t counter = g_GameController != nullptr ? g_GameController->frame_counter : 0;
  if ((counter & 1) == p.side) RunPlayScript(p);
  switch (p.ai_behaviour) {
    case 0:
      p.action = &Player::UpdateSkating;
      break;
    case 1:
    case 11:
      if (p.possession_timer == 0 && p.decision_timer == 0) p.StartShot();
      break;
    case 2:
      if (p.possession_timer == 0 && p.SearchPass(&Player::AttackPassScore) != 0) break;
      StopAtTargetOrSkate(p);
      break;
    case 5:
      if (p.possession_timer == 0 && p.SearchPass(&Player::ForwardPassScore) != 0) break;
      StopAtTargetOrSkate(p);
      break;
    case 3:
      p.PursuePuck();
      break;
    case 4:
      if (BeyondLine(p.y, ToFixed(3800), EndFlag(p)) && (RandomNext() & 7) > 3)
        p.StartShot();
      else
        p.StartWindup();
      break;
    case 10:
      if (BeyondLine(p.y, ToFixed(4300), EndFlag(p)) && (RandomNext() & 7) > 3)
        p.StartShot();
      else
        p.StartDumpIn();
      break;
    case 6:
      p.action = &Player::StopAndFace;
      break;
    case 7:
      p.DefendZone();
      break;
    case 12:
      p.action = &Player::PickOpponentToCover;
      break;
    case 14:
      if (p.possession_timer == 0) p.move_param = 0;
      if (p.ScriptedPass() == 0) {
        p.FaceNearestTeammate();
        p.SearchPass(&Player::ForwardPassScore);
      }
      break;
    default:  // 8, 9, 13 and anything a replaced script returns above 14: nothing
      break;
  }
  return 1;
}

std::int32_t Player::StartHumanControl() {
  if (requests >= kRequestFight) return 0;
  if (controller == nullptr) {
    requests &= ~kRequestHumanControl;
    return 0;
  }
  action = IsGoalie() ? &Player::GoalieHumanAction : &Player::HumanSkaterThink;
  ai_behaviour = 0;
  requests |= kRequestHumanControl;
  return 1;
}

void Player::FaceNearestTeammate() {
  if (speed >= ToFixed(15) || team == nullptr || g_ObjectRegistry == nullptr) return;
  const RegistryPair* nearest = nullptr;
  const RegistryPair* second = nullptr;
  for (const Player* mate : team->on_ice) {
    if (mate == nullptr || mate == this) continue;
    const RegistryPair* pair = g_ObjectRegistry->GetPair(registry_slot, mate->registry_slot);
    if (pair == nullptr) continue;
    if (nearest == nullptr || pair->distance < nearest->distance) {
      second = nearest;
      nearest = pair;
    } else if (second == nullptr || pair->distance < second->distance) {
      second = pair;
    }
  }
  const std::int32_t counter = g_GameController != nullptr ? g_GameController->frame_counter : 0;
  const RegistryPair* chosen = (counter & 0x10) != 0 ? nearest : second;
  if (chosen != nullptr) target_facing = MaskHeading(chosen->heading);
}

void Player::RequestScripted(std::int32_t code) {
  requests |= kRequestScripted;
  scripted_code = code;
}

std::int32_t Player::BlueLineCrossingCode() const {
  if ((requests & kRequestScripted) == 0 || scripted_code < 49 || scripted_code > 53) return 0;
  return scripted_code - 48;
}

std::int32_t Player::UpdateScriptedRequest() {
  const Puck* puck = g_Puck;
  GameController* gc = g_GameController;
  bool stays = false;
  if (puck != nullptr) {
    const bool in_flight = puck->z > 0;
    const bool in_play = !puck->IsHidden() && (puck->state & Puck::kStateMask) != Puck::kDead;
    const bool end1 = team != nullptr && team->end_flag != 0;
    // The attacking stretch from just behind centre ice to the far goal line.
    const auto in_stretch = [end1](std::int32_t v) {
      const std::int32_t u = end1 ? -v : v;
      return u > -ToFixed(1500) && u < ToFixed(8600);
    };
    if (scripted_code == 53) {
      stays = puck->last_carrier_side >= 0 && puck->last_carrier_side != side && !in_flight && in_play;
    } else {
      const std::int32_t count = gc != nullptr ? gc->BlueLineOffsideFor(*this).offside_count : 0;
      if (puck->carrier == this) {
        stays = in_stretch(y) && count < 2;
        if (stays && scripted_code == 52) scripted_code = 51;
      } else {
        stays = in_stretch(puck->y) && (puck->IsPossessedBy(team) || in_flight);
        if (stays && scripted_code == 51) scripted_code = 52;
      }
    }
  }
  if (stays) return 0;
  requests &= ~kRequestScripted;
  return 1;
}

std::int32_t Player::CheckBlueLineCrossing() {
  if (IsGoalie() || team == nullptr) return 0;
  const auto end = static_cast<std::int16_t>(team->end_flag);
  if (BeyondLine(prev_y, ToFixed(2800), end) || !BeyondLine(y, ToFixed(2800), end)) return 0;
  GameController* gc = g_GameController;
  const BlueLineOffside offside = gc != nullptr ? gc->BlueLineOffsideFor(*this) : BlueLineOffside{};
  std::int32_t result = 0;
  GameEvent* event = nullptr;
  if (offside.state == 0 && blue_line_request_lock == 0) {
    RequestScripted(49);
    event = PostGameEvent(core::kEvtBreakaway, 0, this, 0);
    if (event != nullptr) {
      SetPayloadWord(*event, core::BreakawayEvent::kHomeFlag, side == 0 ? 1u : 0u);
      SetPayloadWord(*event, core::BreakawayEvent::kPlayerId, PlayerId());
      SetPayloadWord(*event, core::BreakawayEvent::kController, controller != nullptr ? controller->settings_slot : 0u);
    }
    blue_line_request_lock = 10240;
    result = 126;
  } else if (offside.state == 1) {
    RequestScripted(53);
    event = PostGameEvent(core::kEvtDelayedOffsideEntry, 0, this, 0);
    if (offside.delay_substate == 0) {
      if (offside.offside_count == 0) RequestScripted(50);
      result = 100;
    } else {
      result = 75;
    }
  } else {
    // A negative remainder gives a negative timer, which the next tick clears.
    decision_timer = static_cast<std::int16_t>(2048 * RandomRemainder(3) + 4);
  }
  if (event != nullptr) {
    event->slots[0] = roster_index;
    SetEventSide(event, side);
  }
  if (result != 0) SetEventSide(PostGameEvent(core::kEvtPuckAction, 0, this, static_cast<std::uint16_t>(result)), side);
  return result;
}

}  // namespace game
