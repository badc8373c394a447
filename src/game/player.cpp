// The player object: construction from the roster entry, the ratings, the speed
// limits, the timers, ice time, the faceoff strength, the replay snapshot and the
// routing of animation events to the handler families.
#include "game/player.h"

#include <algorithm>

#include "core/game_setup.h"
#include "game/anim_controller.h"
#include "game/game_controller.h"
#include "game/goal_net.h"
#include "game/match_league.h"
#include "game/object_registry.h"
#include "game/puck.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/snapshot.h"
#include "game/team.h"

namespace game {

// Raised by TickTimers for each player it makes active. Once it reaches 2, players without the
// puck are turned down.
std::int32_t g_ActivePlayerCount = 0;
std::int16_t g_ReboundTimer = 0;

namespace {

constexpr std::int32_t kUnsetTarget = 32000;  // raw: the target point is unset
constexpr std::int32_t kMaxRating = 99;
constexpr std::int32_t kDefaultActionRange = ToFixed(6000);
constexpr std::int32_t kStickReachSkater = 630;
constexpr std::int32_t kStickReachGoalie = 300;

std::int32_t Min(std::int32_t a, std::int32_t b) { return a < b ? a : b; }

// (a * b) >> 16 in 64 bits.
std::int32_t FixMul(std::int64_t a, std::int64_t b) { return static_cast<std::int32_t>((a * b) >> 16); }

}  // namespace

// The settings file and the network rules block carry the byte unchanged; the
// simulation knows three levels, so anything above 2 plays as 2.
std::int32_t SimDifficulty() {
  // Without a setup the middle level, 1, applies.
  if (core::g_GameSetup == nullptr) return 1;
  const std::int32_t d = core::g_GameSetup->difficulty;
  return d > 2 ? 2 : d;
}

PassArrowTable g_PassArrowTable;

// Packs the figure's identity: bit 0 goalie in net, bits 6-8 the line code, bits 9-14 the roster
// index, bit 15 the side, bit 16 the handedness. A skater of side 1, roster index 5, slot 0 and
// handedness 0 gives 0x8000 + (5 << 9) + (5 << 6) = 0x8B40. A goalie in net or a slot out of range
// leaves the line code 0.
std::uint32_t PlayerFigureCode(std::uint8_t side, std::int32_t roster_index, std::int32_t line_slot,
                               std::int32_t position, std::uint8_t handedness) {
  static constexpr std::uint32_t kLineCode[kOnIceSlots] = {5, 3, 4, 1, 2, 6};
  const bool goalie_in_net = line_slot == kGoalieSlot && position == kGoalieRole;
  std::uint32_t code = goalie_in_net ? 1u : 0u;
  if (!goalie_in_net && line_slot >= 0 && line_slot < kOnIceSlots) code |= kLineCode[line_slot] << 6;
  code |= (static_cast<std::uint32_t>(roster_index) & 0x3F) << 9;
  if (side != 0) code |= 0x8000;
  if (handedness != 0) code |= 0x10000;
  return code;
}

// The order of the steps matters: the record settles the position, the position selects the rating
// formulas, and slot, position and handedness must be final before the figure code is built and
// used to claim a snapshot slot. The entry must not be null, as it is read at once.
Player::Player(TeamRosterEntry* entry_in, std::uint8_t side_in, Team* team_in, std::int32_t line_slot,
               std::int32_t position_in, bool from_box)
    : AnimatedFigure(kKindPlayer, 0, 0), entry(entry_in), team(team_in), side(side_in) {
  // 1. A goalie record makes a goalie whatever the team asked for.
  const GamePlayerRecord record = entry->record;
  if (record.IsGoalie()) {
    entry->handedness = 1;
    position_in = kGoalieRole;
    goalie_record = record.bytes();
  } else {
    skater_record = record.bytes();
  }
  // 2.
  SetLineSlot(line_slot);
  position = position_in;
  roster_index = entry->roster_index;
  requests = kRequestCreated;
  rating_base = ToFixed(20);
  // 3. The bench door, or the penalty box across the ice.
  std::int32_t px = 0, py = 0;
  if (from_box) {
    px = 4900;
    py = 300;
    SetHeading(512);
  } else {
    px = -4900;
    // Bench places lie 400 units apart along y, so slot 3 starts at 2300.
    py = 1100 + 400 * line_slot;
    SetHeading(0);
  }
  if (side == 0) py = -py;
  // The 175 shift comes after the mirroring by side, so it does not depend on the side. It is
  // reversed for the box because a player there faces the other way. Side 0, slot 3, handedness 0
  // from the bench gives -2300 + 175 = -2125.
  const bool shift_up = (entry->handedness == 0 && !from_box) || (entry->handedness == 1 && from_box);
  py += shift_up ? 175 : -175;
  SetPosition(ToFixed(px), ToFixed(py), 0);
  // 4.-7. Ratings.
  const std::int32_t rivalry = MatchIsRivalry() ? 1 : 0;
  const auto weight = static_cast<std::int32_t>(record.Raw(GamePlayerRecord::weight));
  // A raw weight of 180 gives (180 - 100) / 2 + 50 = 90 in 16.16 fixed point; a goalie's is
  // tripled further down.
  mass = ToFixed((weight - 100) / 2 + 50);
  puck_control = static_cast<std::int32_t>(record.Raw(GamePlayerRecord::R7)) + 40;
  roughness = Min(kMaxRating, static_cast<std::int32_t>(record.Raw(GamePlayerRecord::D1)) + 10 * rivalry);
  // Both conditions count: a skater asked to play in the goalie role has no goalie record and
  // still gets the skater formulas.
  if (position != kGoalieRole || goalie_record == nullptr) {
    // Skater. "Stored A" is the raw field; A adds the 40 back.
    const auto stored_a = static_cast<std::int64_t>(record.Raw(GamePlayerRecord::R2));
    const std::int64_t a = stored_a + 40;
    // Multiplying by 65536 before the division keeps the fraction. A raw field of 50 gives 53 *
    // 100 / 100 + 10 = 63 units.
    base_top_speed = static_cast<std::int32_t>(53 * (stored_a + 50) * 65536 / 100 + ToFixed(10));
    // Puck control decides how much speed is kept with the puck. With puck_control 60 and A 90, v
    // is (10 + 84) * 90 / 100 = 84, its fraction dropped, and the speed is 44.52 + 10 = 54.52
    // units against 63 without the puck.
    const std::int64_t v = ((puck_control / 6) + 84) * a / 100;
    base_top_speed_puck = static_cast<std::int32_t>(53 * v * 65536 / 100 + ToFixed(10));
    acceleration = 1716 * (static_cast<std::int32_t>(record.Raw(GamePlayerRecord::R3)) + 40);
    shot_speed = ToFixed(265 * (static_cast<std::int32_t>(record.Raw(GamePlayerRecord::R5)) + 19) / 100);
    base_burst_max = static_cast<std::int32_t>(13893 * a);
    // 6946 is about half of 13893, so the burst with the puck follows the mean of A and puck
    // control.
    base_burst_max_puck = static_cast<std::int32_t>(6946 * (a + puck_control));
    pass_speed = ToFixed(106 * (static_cast<std::int32_t>(record.Raw(GamePlayerRecord::R8)) + 40) / 100 + 41);
    shot_accuracy = Min(kMaxRating, static_cast<std::int32_t>(record.Raw(GamePlayerRecord::R6)) + 40 + 8 * rivalry);
    checking_strength = ToFixed(static_cast<std::int32_t>(record.Raw(GamePlayerRecord::R4)) + 40);
    // Needs the base speeds and base bursts set above, which it scales into the current limits.
    UpdateSpeedLimits();
    goalie_bonus = 0;
  } else {
    // Goalie. "Stored G" is the raw field; G adds the 40 back.
    const auto stored_g = static_cast<std::int64_t>(record.Raw(GamePlayerRecord::R2));
    const std::int64_t g = stored_g + 40;
    mass *= 3;
    acceleration = static_cast<std::int32_t>(1591 * g);
    base_top_speed = static_cast<std::int32_t>(53 * (stored_g + 60) * 65536 / 100);
    const std::int64_t v = ((puck_control / 6) + 74) * g / 100;
    // Whole units here, unlike the skater's: with puck_control 60 and G 90, v is 84 * 90 / 100 =
    // 75 and the speed 53 * 75 / 100 = 39.
    base_top_speed_puck = ToFixed(static_cast<std::int32_t>(53 * v / 100));
    pass_speed = ToFixed(106 * (static_cast<std::int32_t>(record.Raw(GamePlayerRecord::R7)) + 40) / 100 + 41);
    burst_max = burst_max_puck = 0;
    base_burst_max = base_burst_max_puck = 0;
    // Set here because UpdateSpeedLimits returns at once for a goalie, so fatigue and difficulty
    // do not enter. The factors are 0.84375 and 0.8125 in 16.16, applied to the whole part of the
    // base: 80 units become 67.5.
    speed_limit = 55296 * (base_top_speed >> 16);
    speed_limit_puck = 53248 * (base_top_speed_puck >> 16);
    goalie_bonus = 20 * static_cast<std::int32_t>(record.Raw(GamePlayerRecord::goalieStyle));
  }
  // 8.
  speed = base_speed = 0;
  target_x = target_y = kUnsetTarget;
  second_target_x = second_target_y = kUnsetTarget;
  ice_time_stamp = GetGameTime();
  radius = 400;
  bool registered = false;
  if (g_ObjectRegistry != nullptr)
    registered = g_ObjectRegistry->Add(this) != kNoRegistrySlot;
  else
    registry_slot = kNoRegistrySlot;
  // 9. The replay slot and the animation controller (drawn mirrored for handedness 0).
  figure_code = PlayerFigureCode(side, roster_index, slot, position, entry->handedness);
  anim_controller = new AnimController(this, AnimController::kBlendCountsFrames);
  anim_controller->mirror = entry->handedness == 0 ? 1 : 0;
  // Stays true when there is no snapshot store at all; only a store that yields no slot counts as
  // a failure. The registry is stricter: without one, placed_ is false.
  bool has_entry = true;
  if (SnapshotSlots* slots = GetSnapshotSlots()) {
    snapshot_slot = slots->ClaimPlayerSlot(figure_code);
    snapshot = slots->GetSlot(snapshot_slot);
    has_entry = snapshot != nullptr;
    if (snapshot != nullptr) slots->SetFigureAnimation(snapshot->figure, anim_controller);
  }
  placed_ = registered && has_entry;
  // 10.
  SetThink(&ThinkWriteSnapshot);
  start_flag = 1;
  BeginThink();
  // 11.
  const bool on_ice_at_start = LivePlay();
  if (position == kGoalieRole) {
    default_action = &Player::GoalieTurnAndMove;
    SetAnimState(AC_SKATE_CASUAL_GOALIE, 0, 1, 1.0f);
    move_kind = kGoalieStartMove;
  } else {
    default_action = &Player::SkaterMove;
    // A skater who joins during live play starts in the skating animation with a speed already
    // set; otherwise he climbs onto the ice first.
    if (on_ice_at_start) {
      SetAnimState(AC_SKATE_FORWARD, 0, 1, 1.0f);
      SyncHandedness();
      speed = -420;
      SetHeading(facing + 512);
    } else {
      requests |= kRequestClimbOn;
      SetAnimState(AC_CLIMB_ONTO_ICE, 0, 1, 1.0f);
    }
    // Positive x is the penalty box side. The heading is set again because the live-play branch
    // has just turned it by half a circle. On the bench side start_flag is cleared instead.
    if (x > 0)
      SetHeading(512);
    else
      start_flag = 0;
  }
  // 12.
  replay_event_bits = 0;
  slap_hold = 0;
  net_block = 0;
}

// The constructor handed anim_controller to the slot's figure, so the slot is released before the
// controller is deleted.
Player::~Player() {
  if (snapshot != nullptr) {
    if (SnapshotSlots* slots = GetSnapshotSlots()) slots->ReleaseSlot(snapshot_slot);
    snapshot = nullptr;
  }
  if (g_ObjectRegistry != nullptr && registry_slot != kNoRegistrySlot) g_ObjectRegistry->Remove(registry_slot);
  delete anim_controller;
  anim_controller = nullptr;
}

// Turns the base speeds into current limits from fatigue, difficulty and the running action. An
// injured player on his way to the bench gets fixed fractions of his base speeds, whatever his
// fatigue or the difficulty.
void Player::UpdateSpeedLimits() {
  if (position == kGoalieRole && goalie_record != nullptr) return;
  if ((entry->state & TeamRosterEntry::kInjured) != 0 && action == &Player::GoToBenchAction) {
    speed_limit = base_top_speed / 4 * 3;
    speed_limit_puck = base_top_speed_puck / 2;
    return;
  }
  // Full base speed on the way to a faceoff; the limit with the puck and the bursts keep their
  // earlier values.
  if (action == &Player::GoToFaceoffAction) {
    speed_limit = base_top_speed;
    return;
  }
  const std::int32_t fatigue = entry->fatigue;
  const std::int32_t f = 32767 - fatigue;
  // Fatigue is a 15-bit fraction, and bursts lose twice as much to it as the top speed. At 8192, f
  // is 24575, about three quarters, while the burst factor is 16383, about half.
  const std::int32_t burst_factor = 32767 - 2 * fatigue;
  // The base is shifted down before the multiplication to keep the product within 32 bits: with A
  // 90 it is 1250370, which becomes 38, and 38 * 32767 = 1245146 when rested.
  burst_max = burst_factor * (base_burst_max >> 15);
  burst_max_puck = burst_factor * (base_burst_max_puck >> 15);
  const std::int64_t top = static_cast<std::int64_t>(base_top_speed >> 15) * f;
  const std::int64_t top_puck = static_cast<std::int64_t>(base_top_speed_puck >> 15) * f;
  switch (SimDifficulty()) {
    case 0:
      // The factors are 16.16 fractions: 0xD999 is about 0.85, 0x11999 about 1.1, 0x13333 about
      // 1.2 and 0x17333 about 1.45.
      speed_limit = FixMul(top, 0xD999);
      speed_limit_puck = FixMul(top_puck, 0xD999);
      break;
    case 1:
      speed_limit = FixMul(top, 0x11999);
      // On this level carrying the puck costs no top speed, so puck control has no effect on it.
      speed_limit_puck = speed_limit;
      break;
    case 2: {
      // A player without a team counts as the computer's and gets the higher factor with the puck.
      const bool computer = team == nullptr || !team->HasHumanController();
      speed_limit = FixMul(top, 0x13333);
      speed_limit_puck = FixMul(top_puck, computer ? 0x17333 : 0x13333);
      break;
    }
    default:
      break;
  }
}

void Player::SetLineSlot(std::int32_t line_slot) {
  slot = static_cast<std::uint8_t>(line_slot);
  if (entry != nullptr) entry->slot = slot;
}

// A circle has 1024 heading steps, so the sine a quarter turn (256) further on is the cosine. The
// point lies one reach ahead of the player: facing 0 moves x alone.
void Player::GetStickPoint(RinkVector& out) const {
  const std::int32_t reach = position == kGoalieRole ? kStickReachGoalie : kStickReachSkater;
  out.x = x + SinTimes(static_cast<std::int16_t>(MaskHeading(facing + 256)), static_cast<std::int16_t>(reach));
  out.y = y + SinTimes(static_cast<std::int16_t>(facing), static_cast<std::int16_t>(reach));
}

void Player::TickTimers() {
  // Selects rather than branches: in a crowd the timers run out at no pattern.
  const std::int32_t step = g_TimerStep;
  const auto tick = [step](std::int16_t& t) {
    const std::int16_t v = t;
    const auto stepped = static_cast<std::int16_t>(v + step);
    const std::int16_t next = v > 0 ? stepped : v;
    t = next > 0 ? next : std::int16_t{0};
  };
  tick(boards_hit_timer);
  tick(puck_lockout_timer);
  tick(possession_timer);
  tick(decision_timer);
  tick(recent_hit_timer);
  tick(knock_down_timer);
  tick(penalty_chance);
  tick(blue_line_request_lock);
  tick(timer0);
  const Puck* puck = g_Puck;
  const bool carrier = puck != nullptr && puck->carrier == this;
  // Stands when there is no puck or no registry. It lies beyond the default range, so by default
  // no player becomes active then.
  std::int32_t distance = ToFixed(32000);
  if (puck != nullptr && g_ObjectRegistry != nullptr)
    distance = g_ObjectRegistry->GetPairDistance(registry_slot, puck->registry_slot);
  const std::int32_t range = g_ActionRange != 0 ? g_ActionRange : kDefaultActionRange;
  // The puck carrier is active at any distance and whatever the count. Others must be in range
  // while fewer than two are active, so the order in which players are ticked decides who gets the
  // places, and a carrier ticked late can be the third.
  if (!carrier && (distance >= range || g_ActivePlayerCount >= 2)) {
    ai_active = 0;
    return;
  }
  ai_active = 1;
  ++g_ActivePlayerCount;
}

// The game clock runs down, so elapsed time is the stamp minus now, in 16.16. Whole units go to
// the entry and the fraction is carried over, so frequent calls lose nothing: 1.5 elapsed plus
// 0.75 left over adds 2 and keeps 0.25.
void Player::AccumulateIceTime() {
  const std::int32_t now = GetGameTime();
  const std::int32_t t = ice_time_stamp - now + static_cast<std::int32_t>(ice_time_remainder);
  if ((t >> 16) > 0) entry->ice_time += static_cast<std::uint32_t>(t >> 16);
  ice_time_remainder = static_cast<std::uint32_t>(t) & 0xFFFFu;
  ice_time_stamp = now;
}

// A taker caught in his back sweep as the draw is decided adds his rating term to the
// base: the computer's leans on the difficulty; a person's, whose sweep he timed with the
// pass button to land as the puck drops, is the even one of the middle difficulty, so a
// well-timed person draws as well as the computer of difficulty 1 with the same hands.
// (Without it a person's sweep scored base + 0..3 against the computer's base + 3..9 and
// lost all but a tie in a hundred.) A sweep that ended too early leaves the base only.
std::int32_t Player::FaceoffStrength() {
  constexpr std::int32_t kEvenDifficulty = 1;
  const std::int32_t base = puck_control / 16;
  // Outside the sweep no random number is drawn, and a player whose action_word is 0 scores 0.
  if (current_action != AC_FACEOFF_BACK_SWEEP) return action_word != 0 ? base : 0;
  std::int32_t strength = base + (RandomNext() & 3);
  const bool person = team != nullptr && team->HasHumanController();
  const std::int32_t difficulty = person ? kEvenDifficulty : SimDifficulty();
  // The mask works on bits, not as a range: base 6 gives mask 3 and values 0 to 3, base 5 gives
  // mask 2 and only 0 or 2. With puck_control 96 at difficulty 1, term is 86 to 89, which adds 5
  // after the shift, for a total of 11 to 17.
  const std::int32_t term = (RandomNext() & (base / 2)) + difficulty - 11 + puck_control;
  strength += (term >> 4) + (RandomNext() & 3);
  return strength;
}

// TickTimers runs the lockout down. Clearing action_word also makes FaceoffStrength return 0
// outside a back sweep.
void Player::StartPuckLockout() {
  puck_lockout_timer = 2252;
  action_word = 0;
}

// Rewrites bit 16 of figure_code, the handedness bit of PlayerFigureCode, and leaves the rest of
// the code alone.
void Player::SyncHandedness() {
  if (entry != nullptr && entry->handedness == 1)
    figure_code |= 0x10000;
  else
    figure_code &= ~0x10000u;
}

void Player::WriteRenderPosition() {
  if (snapshot == nullptr) return;
  snapshot->x = QuarterUpToWholeUnits(x);
  snapshot->y = QuarterUpToWholeUnits(y);
  snapshot->z = QuarterUpToWholeUnits(z);
  snapshot->heading = facing;
}

// Publishes the player's state to his snapshot slot. It uses up replay_event_bits when it writes
// them, so a second call before new events arrive would overwrite them with the pass mark.
void Player::SyncRenderNode() {
  WriteRenderPosition();
  if (snapshot == nullptr) return;
  // Channels: clip time as an integer with the record's clip id in the top byte.
  const auto channel_word = [](const AnimChannel& c) {
    // Time is 16.16 cut to 24 bits, so it wraps at 256. Clip 3 at time 2.5 packs as 0x03028000.
    const auto time = static_cast<std::uint32_t>(static_cast<std::int32_t>(c.time * 65536.0f));
    return (time & 0xFFFFFFu) | ((static_cast<std::uint32_t>(c.clip_index) & 0xFFu) << 24);
  };
  if (anim_controller != nullptr) {
    snapshot->animation = channel_word(anim_controller->channel0);
    // All ones means there is no second channel to blend.
    snapshot->presentation_word = anim_controller->IsBlending() ? channel_word(anim_controller->channel1) : 0xFFFFFFFFu;
  } else {
    snapshot->animation = 0;
    snapshot->presentation_word = 0xFFFFFFFFu;
  }
  snapshot->presentation_word2 = static_cast<std::uint32_t>(lean_value);
  std::uint32_t flag_word = 0;
  const Puck* puck = g_Puck;
  const bool carrier = puck != nullptr && puck->carrier == this;
  if (carrier) {
    flag_word |= 0x20000;
    // Arrows are for a carrier under a controller with no pass on its way. In other cases the
    // count bits stay 0 and g_PassArrowTable keeps its old contents.
    if (controller != nullptr && puck->pass_target == nullptr && g_ObjectRegistry != nullptr) {
      // Team-mates in distinct directions: headings more than 58 apart.
      std::int32_t seen[kOnIceSlots];
      std::int32_t count = 0;
      for (const Player* mate : team->on_ice) {
        if (mate == nullptr || mate == this) continue;
        const RegistryPair* pair = g_ObjectRegistry->GetPair(registry_slot, mate->registry_slot);
        if (pair == nullptr) continue;
        bool distinct = true;
        for (std::int32_t k = 0; k < count; ++k) {
          // Compared with the headings already kept, so the earlier mate in on_ice order wins. Of
          // 100, 150 and 170, the second is dropped as 50 from the first, and the third is kept as
          // 70 from it.
          const std::int32_t d = AngleDelta(seen[k], pair->heading);
          if (d >= -58 && d <= 58) distinct = false;
        }
        if (distinct) seen[count++] = pair->heading;
      }
      flag_word |= (static_cast<std::uint32_t>(count) & 7u) << 25;
      g_PassArrowTable.count = std::min<std::uint32_t>(static_cast<std::uint32_t>(count), PassArrowTable::kCapacity);
      for (std::uint32_t k = 0; k < g_PassArrowTable.count; ++k)
        g_PassArrowTable.headings[k] = static_cast<std::uint16_t>(seen[k] & 1023);
    }
  }
  const std::uint16_t situation = g_GameController != nullptr ? g_GameController->situation : 0;
  // Live play is matched as a whole value, the other two as bits. In other situations the number
  // and the top bits stay 0, and replay_event_bits wait for a later call.
  if (situation == kSituationLivePlay || (situation & kSituationFaceoffPreparation) != 0 ||
      (situation & kSituationFight) != 0) {
    std::uint32_t number = controller != nullptr ? controller->settings_slot : 0;
    // A carrier without a controller is written as 13, which sets him apart from the 0 of other
    // uncontrolled players.
    if (carrier && controller == nullptr) number = 13;
    flag_word |= (number & 0xFu) << 18;
    // Bits 28-31 carry the replay event bits, or else the number of the person whose pass
    // would go to this player, which the scene draws as the pass-target mark.
    const std::uint32_t top = replay_event_bits != 0 ? static_cast<std::uint32_t>(replay_event_bits) : pass_target_marker;
    flag_word |= (top & 0xFu) << 28;
    replay_event_bits = 0;
  }
  snapshot->flags = flag_word;
}

ContactFacts Player::GetContactFacts() const {
  ContactFacts f;
  f.side = side;
  return f;
}

// Settings slots count from 1 and the event byte from 0, so slot 1 gives 0; 255 stands for no
// controller.
std::uint8_t Player::EventControllerByte() const {
  if (controller == nullptr || controller->settings_slot == 0) return 255;
  return static_cast<std::uint8_t>(controller->settings_slot - 1);
}

std::uint16_t Player::PlayerId() const { return static_cast<std::uint16_t>(entry->record.PlayerId()); }

void Player::ClearPossessionFields() { net_block = 0; }

// Passes the result on unchanged to the one handler of its family. There is no default case, so a
// compiler that checks enum switches can point out a newly added kind.
void Player::OnAnimEvent(AnimEventKind kind, int result) {
  switch (kind) {
    case AnimEventKind::kFight:
      OnFightAnim(result);
      break;
    case AnimEventKind::kSmotherRecover:
      GoalieOnSmotherRecoverAnim(result);
      break;
    case AnimEventKind::kPokeRecover:
      OnPokeRecoverAnim(result);
      break;
    case AnimEventKind::kBlockRecover:
      OnBlockRecoverAnim(result);
      break;
    case AnimEventKind::kBlockSlide:
      OnBlockSlideAnim(result);
      break;
    case AnimEventKind::kCelebrate:
      OnCelebrateAnim(result);
      break;
    case AnimEventKind::kWarmUp:
      OnWarmUpAnim(result);
      break;
    case AnimEventKind::kHit:
      OnHitAnim(result);
      break;
    case AnimEventKind::kLayFlat:
      OnLayFlatAnim(result);
      break;
    case AnimEventKind::kGetUp:
      OnGetUpAnim(result);
      break;
    case AnimEventKind::kCheck:
      OnCheckAnim(result);
      break;
    case AnimEventKind::kSave:
      GoalieOnSaveAnim(result);
      break;
    case AnimEventKind::kSignal:
      GoalieOnSignalAnim(result);
      break;
    case AnimEventKind::kGoalieMove:
      GoalieOnMoveAnim(result);
      break;
    case AnimEventKind::kStanceAnimation:
      GoalieUpdateStanceAnimation(result);
      break;
    case AnimEventKind::kClimb:
      OnClimbAnim(result);
      break;
    case AnimEventKind::kShot:
      OnShotAnim(result);
      break;
    case AnimEventKind::kPass:
      OnPassAnim(result);
      break;
    case AnimEventKind::kFaceoff:
      OnFaceoffAnim(result);
      break;
    case AnimEventKind::kTurn:
      OnTurnAnim(result);
      break;
    // The referee's families and none reach no player handler.
    case AnimEventKind::kNone:
    case AnimEventKind::kRefereeSkateOrBreakUpEnd:
    case AnimEventKind::kRefereeDrop:
      break;
  }
}

}  // namespace game
