// The infraction rules of a live game: the puck's zone along the rink, goals, the
// blue-line events, offside (at once and delayed), icing, the two-line pass, the
// goalie holding the puck, delayed penalties and the penalty roll. The puck reports
// its touches here; the outcome of a call is a situation code and a game event.
#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "game/game_controller.h"
#include "game/match_services.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"

namespace game {

namespace {

// Pending calls (the icing bits are the game controller's kPendingIcing...).
constexpr std::uint16_t kIcingByEnd1 = kPendingIcingByEnd1;
constexpr std::uint16_t kIcingByEnd0 = kPendingIcingByEnd0;
constexpr std::uint16_t kIcingPending = kPendingIcing;
constexpr std::uint16_t kOffsideMinusZone = 0x80;
constexpr std::uint16_t kOffsidePlusZone = 0x100;
constexpr std::uint16_t kOffsidePending = 0x200;
constexpr std::uint16_t kIcingBits = kIcingByEnd1 | kIcingByEnd0 | kIcingPending;
constexpr std::uint16_t kOffsideBits = kOffsideMinusZone | kOffsidePlusZone | kOffsidePending;

// The most penalties a game may see, by the `penalties` option (0 to 6).
constexpr std::int32_t kPenaltyCap[7] = {0, 2, 4, 6, 8, 13, 16};

constexpr std::int32_t kBlueLine = ToFixed(2800);
constexpr std::int32_t kZoneLine = ToFixed(2944);
constexpr std::int32_t kCentreGap = ToFixed(80);
constexpr std::int32_t kGoalLine = ToFixed(8600);
constexpr std::uint16_t kNoUser = 65535;

bool OptionIsOne(std::uint8_t core::GameSetup::*option) {
  return core::g_GameSetup != nullptr && core::g_GameSetup->*option == 1;
}

// The zone of y, or the previous zone while y lies in one of the three gaps.
std::uint8_t ZoneOf(std::int32_t y, std::uint8_t previous) {
  if (y < -kGoalLine) return 0;
  if (y <= -kZoneLine) return 1;
  if (y >= -kBlueLine && y <= -kCentreGap) return 2;
  if (y >= kCentreGap && y <= kBlueLine) return 3;
  if (y >= kZoneLine && y <= kGoalLine) return 4;
  if (y > kGoalLine) return 5;
  return previous;
}

// The team with the end flag: end flag 0 attacks +y.
Team* TeamWithEnd(std::uint32_t end) { return g_Teams[0]->end_flag == end ? g_Teams[0] : g_Teams[1]; }

// The goalie of the team defending that end, told the puck came over his blue line.
// Only a goalie in slot 5 is told: the slot is empty or holds an extra attacker while
// the goalie is pulled.
void AlertGoalie(Team* defending) {
  Player* p = defending->on_ice[kGoalieSlot];
  if (p != nullptr && p->GetRole() == kGoalieRole) ConsiderPuckBehindNet(*p);
}

}  // namespace

void GameController::OnPuckTouched(Player* player) {
  if (player == nullptr || player->team == nullptr) return;
  Team* team = player->team;
  const std::uint32_t end = team->end_flag;
  // 1.
  team->NoteTouch(player);
  // 2.
  std::uint16_t call = 0;
  std::int32_t event = 0;
  if (pending_calls != 0 && situation == kSituationLivePlay) {
    const bool other_team_iced =
        (end == 1 && (pending_calls & kIcingByEnd0) != 0) || (end == 0 && (pending_calls & kIcingByEnd1) != 0);
    if (other_team_iced && player->GetRole() != kGoalieRole) {
      call = kSituationIcing;
      event = core::kEvtIcing;
    }
    const bool offside_pending =
        (end == 0 && (pending_calls & kOffsidePlusZone) != 0) || (end == 1 && (pending_calls & kOffsideMinusZone) != 0);
    if (call == 0 && offside_pending) {
      call = kSituationOffside;
      event = core::kEvtOffside;
    }
  }
  // 3. A pass from the passer's own end received beyond the far side of centre.
  if (OptionIsOne(&core::GameSetup::two_line_pass) && situation == kSituationLivePlay && g_Puck != nullptr &&
      g_Puck->pass_countdown > 0 && last_touch_team == team->side) {
    const bool two_lines = end == 0
                               ? puck_zone == 3 && touch_zone < 2 && player->y > ToFixed(240)
                               : puck_zone == 2 && (touch_zone == 4 || touch_zone == 5) && player->y < -ToFixed(240);
    if (two_lines) {
      call = kSituationTwoLinePass;
      event = core::kEvtTwoLinePass;
    }
  }
  // 4.
  if (call != 0) {
    situation = call;
    if (penalty_pending == 0) {
      PostGameEvent(event, static_cast<std::uint16_t>(last_touch_team > 0 ? last_touch_team : 0), g_Puck, 0);
    }
  }
  // 5. Any touch waves icing off.
  pending_calls = static_cast<std::uint16_t>(pending_calls & ~kIcingBits);
}

void GameController::RecordPuckTouch(Player* player) {
  if (player == nullptr) return;
  last_touch_y = player->y;
  out_of_play_y = player->y;
  last_touch_x = player->x;
  last_touch_team = player->side;
  out_of_play_team = player->side;
  if (Team* team = player->team) {
    if (team->opponent != nullptr) {
      team->opponent->faceoff_user = kNoUser;
      const TeamController* c = player->controller;
      team->faceoff_user =
          c != nullptr && c->settings_slot >= 1 ? static_cast<std::uint16_t>(c->settings_slot - 1) : kNoUser;
    }
  }
  touch_zone = puck_zone;
}

void GameController::ClearIcing() {
  pending_calls = static_cast<std::uint16_t>(pending_calls & ~kIcingBits);
  touch_zone = puck_zone;
}

// Which skaters of the attacking team stood beyond the zone line as the delayed
// offside began; the flag the team gives them cannot tell them apart later.
void GameController::NoteBeyondAtDelay(const Team& attacking) {
  std::uint8_t mask = 0;
  for (int slot = 0; slot < kOnIceSlots; ++slot) {
    const Player* p = attacking.on_ice[slot];
    if (p != nullptr && BeyondLine(p->y, kZoneLine, static_cast<std::int16_t>(attacking.end_flag))) {
      mask = static_cast<std::uint8_t>(mask | (1u << slot));
    }
  }
  offside_delay_beyond[attacking.side & 1] = mask;
}

void GameController::CheckBlueLineCrossings() {
  for (Team* team : g_Teams) {
    if (team == nullptr) continue;
    for (Player* p : team->on_ice) {
      if (p != nullptr && !p->IsGoalie()) p->CheckBlueLineCrossing();
    }
  }
}

BlueLineOffside GameController::BlueLineOffsideFor(const Player& player) const {
  BlueLineOffside out;
  const Team* team = player.team;
  if (team == nullptr) return out;
  const std::uint16_t zone_bit = team->end_flag == 0 ? kOffsidePlusZone : kOffsideMinusZone;
  if ((pending_calls & kOffsidePending) != 0 && (pending_calls & zone_bit) != 0) {
    out.state = 1;
    out.delay_substate = (offside_delay_beyond[team->side & 1] >> (player.slot & 7)) & 1;
  }
  for (const Player* mate : team->on_ice) {
    if (mate != nullptr && mate != &player &&
        BeyondLine(mate->y, ToFixed(3088), static_cast<std::int16_t>(team->end_flag))) {
      ++out.offside_count;
    }
  }
  return out;
}

void GameController::CallOffsideOnGoalieTouch(std::int32_t in_plus_zone) {
  const std::uint16_t zone_bit = in_plus_zone != 0 ? kOffsidePlusZone : kOffsideMinusZone;
  if ((pending_calls & zone_bit) != 0) {
    situation = kSituationOffside;
    if (penalty_pending == 0) {
      PostGameEvent(core::kEvtOffside, static_cast<std::uint16_t>(last_touch_team > 0 ? last_touch_team : 0), g_Puck,
                    0);
    }
  }
  pending_calls = static_cast<std::uint16_t>(pending_calls & ~kOffsideBits);
  ClearIcing();
}

void GameController::SetGoalFlag(std::int32_t y) {
  if (situation != kSituationLivePlay) return;
  const std::uint32_t end = g_Teams[0]->end_flag;
  const bool side0_attacks_this_end = (end == 1 && y < 1) || (end == 0 && y >= 1);
  goal_scored = side0_attacks_this_end ? 1 : 2;
}

// A goal as the puck's net test reports it: a y inside the net the side attacks.
bool GameController::FlagGoalFor(int side) {
  if (situation != kSituationLivePlay || side < 0 || side > 1 || g_Teams[side] == nullptr) return false;
  SetGoalFlag(g_Teams[side]->end_flag == 0 ? ToFixed(8700) : -ToFixed(8700));
  return goal_scored != 0;
}

void GameController::GoalieHoldsPuck() {
  if (situation != kSituationLivePlay || g_Puck == nullptr) return;
  const Player* carrier = g_Puck->carrier;
  if (Abs(g_Puck->y) >= kGoalLine && carrier != nullptr && carrier->speed >= ToFixed(1)) return;
  goalie_hold = static_cast<std::uint16_t>(goalie_hold + 34 * g_FrameTicks);
  if (goalie_hold <= 6144) return;
  situation = kSituationPuckHeld;
  if (penalty_pending == 0) {
    GameEvent* event = PostGameEvent(core::kEvtGoalieHold, 0, carrier, 0);
    SetEventSide(event, carrier != nullptr ? carrier->side : 0);
  }
}

void GameController::AwardPenaltyShot(std::int32_t side, std::int32_t slot) {
  if (side < 0 || side > 1 || slot < 0 || slot >= kOnIceSlots) return;
  penalty_shot_side = static_cast<std::uint8_t>(side);
  penalty_shot_slot = static_cast<std::uint8_t>(slot);
  penalty_pending = 1;
}

void GameController::OnsideRange(std::int32_t& low, std::int32_t& high, const Team& team) const {
  const std::uint8_t zone = puck_zone;
  if (team.end_flag == 0) {
    if (zone >= 4)
      low = ToFixed(2900), high = ToFixed(10000);
    else if (zone >= 2)
      low = -ToFixed(10000), high = ToFixed(2800);
    else
      low = -ToFixed(10000), high = 0;
  } else {
    if (zone <= 1)
      low = -ToFixed(10000), high = -ToFixed(2900);
    else if (zone <= 3)
      low = -ToFixed(2800), high = ToFixed(10000);
    else
      low = 0, high = ToFixed(10000);
  }
}

void GameController::PuckZoneRules() {
  if (g_Puck == nullptr) return;
  Puck& puck = *g_Puck;
  // 1. A goal during a penalty shot waits for the shot's end.
  if (goal_scored != 0 && penalty_shot_side != 255) return;
  // 2.
  previous_puck_zone = puck_zone;
  puck_zone = ZoneOf(puck.y, puck_zone);
  // 3.
  if (situation != kSituationLivePlay) return;
  // 4. The goal: the credit (event 52), then the other side's reaction.
  if (goal_scored == 1 || goal_scored == 2) {
    manpower_at_goal = manpower;
    const int scorer = goal_scored - 1;
    g_Teams[scorer]->CreditGoal();
    g_Teams[1 - scorer]->ConcedeGoal();
    situation = kSituationGoal;
    puck.SetCarrier(nullptr, nullptr);
    puck.state = static_cast<std::uint16_t>((puck.state & ~Puck::kStateMask) | Puck::kDead);
    return;
  }
  // 5. Lines crossed.
  const std::uint8_t from = previous_puck_zone;
  const std::uint8_t to = puck_zone;
  Player* carrier = puck.IsCarried() ? puck.carrier : nullptr;
  const bool offsides = OptionIsOne(&core::GameSetup::offsides);
  if (from != to) {
    const bool into_plus = from == 3 && to == 4;
    const bool into_minus = from == 2 && to == 1;
    if (into_plus || into_minus) {
      // The attacking team of that end (end flag 0 attacks +y) and its defenders.
      Team* attacking = TeamWithEnd(into_plus ? 0 : 1);
      Team* defending = attacking->opponent;
      if (carrier != nullptr) {
        // Kept as designed: the value needs the carrier's heading to be exactly 0 or 1.
        const bool straight = carrier->heading == (into_plus ? 0 : 1);
        GameEvent* event = PostGameEvent(core::kEvtPuckAction, 0, &puck, straight ? 100 : 0);
        SetEventSide(event, carrier->side);
      }
      const bool side0_attacks_plus = g_Teams[0]->end_flag == 0;
      const std::uint16_t team = into_plus ? (side0_attacks_plus ? 2 : 1) : (side0_attacks_plus ? 1 : 2);
      PostGameEvent(core::kEvtBlueLineCrossed, team, &puck, 0);
      AlertGoalie(defending);
      if (offsides) {
        if (carrier != nullptr) {
          if (carrier->team == attacking && attacking->FirstPlayerBeyond3088(carrier->slot) < kOnIceSlots) {
            situation = kSituationOffside;
            if (penalty_pending == 0) PostGameEvent(core::kEvtOffside, carrier->side, &puck, 0);
          }
        } else if (attacking->FlagIfAnyBeyond2944(16) != 0) {
          NoteBeyondAtDelay(*attacking);
          pending_calls |=
              static_cast<std::uint16_t>(kOffsidePending | (into_plus ? kOffsidePlusZone : kOffsideMinusZone));
        }
      }
    } else if ((from == 1 && to == 2) || (from == 4 && to == 3)) {
      PostGameEvent(core::kEvtBlueLineCrossed, 0, &puck, 0);
    } else if (OptionIsOne(&core::GameSetup::icing) && puck.IsFree() && last_touch_team >= 0 && last_touch_team <= 1) {
      // Icing: only a team at full strength or better can ice.
      Team* icing = g_Teams[last_touch_team];
      const bool short_handed = last_touch_team == 0 ? manpower < 0 : manpower > 0;
      const bool iced =
          (to == 5 && icing->end_flag == 0 && touch_zone < 3) || (to == 0 && icing->end_flag == 1 && touch_zone > 2);
      if (!short_handed && iced) {
        if (Abs(puck.x) <= ToFixed(600)) {
          ClearIcing();
        } else {
          pending_calls |= static_cast<std::uint16_t>(kIcingPending | (to == 5 ? kIcingByEnd0 : kIcingByEnd1));
          if (icing->opponent != nullptr) icing->opponent->GoalieCommandForIcing();
        }
      }
    }
  }
  // 6. Penalties pending.
  if (penalty_pending == 0) return;
  if (penalty_shot_side != 255) {
    situation = kSituationPenalty;
    stoppage_end_flag = static_cast<std::uint8_t>(g_Teams[penalty_shot_side != 0 ? 1 : 0]->end_flag);
    return;
  }
  for (int side = 0; side < 2; ++side) {
    Team* offenders = g_Teams[side];
    if (offenders->DelayedPenaltyCount() == 0) continue;
    Team* other = g_Teams[1 - side];
    if (puck.controlling_team == offenders) {
      situation = kSituationPenalty;
      stoppage_end_flag = static_cast<std::uint8_t>(offenders->end_flag);
      return;
    }
    const bool option = core::g_GameSetup != nullptr &&
                        (1 - side == 0 ? core::g_GameSetup->home_goalie : core::g_GameSetup->away_goalie) != 0;
    if (option && puck.controlling_team == other) {
      // The goalie leaves for an extra attacker until the whistle.
      SetGoalieState(1 - side, kGoaliePulled);
      other->delayed_pull = 1;
      ApplyGoalieStates();
    }
  }
}

void GameController::PendingCallsMonitor() {
  if (g_Puck == nullptr) return;
  const Puck& puck = *g_Puck;
  // 1. Delayed offside.
  if ((pending_calls & kOffsidePending) != 0) {
    const bool plus = (pending_calls & kOffsidePlusZone) != 0;
    Team* offending = TeamWithEnd(plus ? 0 : 1);
    const Team* defending = offending->opponent;
    const bool left_zone = plus ? puck.y < kBlueLine : puck.y > -kBlueLine;
    if ((left_zone && puck.IsPossessedBy(defending)) || offending->FirstPlayerBeyond3088(kOnIceSlots) == 7) {
      offending->ResetForFaceoff();
      pending_calls = static_cast<std::uint16_t>(pending_calls & ~kOffsideBits);
    }
    // A free puck in front of that goal is the attackers' play: offside. Only while
    // the call is still pending and play is live.
    const std::int32_t depth = plus ? puck.y : -puck.y;
    if ((pending_calls & kOffsidePending) != 0 && situation == kSituationLivePlay && puck.IsFree() &&
        Abs(puck.x) < ToFixed(1000) && depth >= ToFixed(7600) && depth <= kGoalLine) {
      situation = kSituationOffside;
      if (penalty_pending == 0) {
        PostGameEvent(core::kEvtOffside, static_cast<std::uint16_t>(last_touch_team > 0 ? last_touch_team : 0), &puck,
                      0);
      }
      pending_calls = static_cast<std::uint16_t>(pending_calls & ~kOffsideBits);
    }
  }
  // 2. Icing is waved off once the puck is back in the neutral zone.
  if ((pending_calls & kIcingPending) != 0 && (puck_zone == 2 || puck_zone == 3)) {
    pending_calls = static_cast<std::uint16_t>(pending_calls & ~kIcingBits);
  }
}

bool GameController::PenaltyRoll(const TeamRosterEntry* offender, std::int32_t move_kind, bool victim_carries_puck,
                                 std::int32_t force) {
  (void)move_kind;  // kept for the callers; the roll does not use it
  // 1.
  if (penalty_shot_side != 255 || situation != kSituationLivePlay) return false;
  if (penalty_test_mark == 1) return true;
  const core::GameSetup* setup = core::g_GameSetup;
  const std::int32_t option = setup != nullptr ? setup->penalties : 0;
  if (option == 0) return false;
  // 2. The cap, by the option (clamped to the table) and the period length.
  const std::int32_t n = LeaguePenaltiesCalled();
  std::int32_t cap = kPenaltyCap[option > 6 ? 6 : option];
  if (cap >= 0) {
    const std::int32_t minutes = setup->period_length;
    const std::int64_t multiplier = minutes < 10 ? 0x10000 : minutes < 20 ? 0x18000 : 0x30000;
    cap = static_cast<std::int32_t>((std::int64_t{cap} * multiplier) >> 16);
    if (n >= cap) return false;
  }
  // 3. The roll.
  std::int32_t r = RandomNext() & 31;
  if (force > ToFixed(5000)) r /= 2;
  if (g_PeriodNumber > 3) r += 2;
  if (victim_carries_puck) r += 4;
  if (offender != nullptr) {
    if (RosterFlagB(*offender) != 0) r -= 1;
    const std::int32_t rating = RosterRecordRating(*offender);
    if (rating < 50) r += 1;
    if (rating >= 75) r -= 1;
    if (rating > 85) r -= 1;
  }
  // 4.
  return r < option + 2;
}

}  // namespace game
