/*
 * Decides who has the puck and where it goes each frame, in 16.16 fixed point. SetCarrier is where
 * possession changes hands: it updates the state bits, the team pointers and the motion function
 * together. Think then re-selects the motion function from the state each frame and steps the
 * shot, pass and deflection countdowns. Those countdowns outlive the release, so a loose puck
 * still counts as controlled while a shot or pass runs. The motion functions compare the position
 * with prev_x, prev_y and prev_z to detect crossings, so those must still hold the position before
 * the move.
 */
#include "game/puck.h"

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/anim_controller.h"
#include "game/game_controller.h"
#include "game/goal_net.h"
#include "game/match_services.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/sim_events.h"
#include "game/snapshot.h"
#include "game/team.h"

namespace game {

Puck* g_Puck = nullptr;

namespace {

constexpr std::int32_t kHalfFriction = 8412;  // the ice slows a free puck by 16824 per tick per tick
constexpr std::int32_t kGravity = 58378;      // per tick per tick
constexpr std::int32_t kHalfGravity = 29189;
constexpr std::int32_t kSettleSpeed = 104203;  // about 1.59: a slower rebound ends the bouncing
constexpr std::int32_t kRoofHeight = ToFixed(550);
constexpr std::int32_t kClearLine = ToFixed(6000);
constexpr std::int32_t kBlueLine = ToFixed(2800);
constexpr std::int32_t kGlowSpeed = ToFixed(113);
constexpr std::int32_t kHotGlowSpeed = ToFixed(159);
constexpr std::uint32_t kGlowColour = 0x80A4A4FF;
constexpr std::uint32_t kHotGlowColour = 0x80FF3C63;
constexpr std::uint32_t kRequestStickMove = 0x200000;
constexpr std::uint32_t kRequestShot = 0x200;

// A rebound off the ice or a net roof: upward speeds above 3.0 keep about 0.57 of
// their whole part.
std::int32_t DampedRebound(std::int32_t vz) {
  // The fraction is dropped before scaling: 10.5 becomes 10 * 145 * 256 = 371200, about 5.66. The
  // slowest damped result is 3 * 145 * 256 = 111360, still above kSettleSpeed, so a bounce ends
  // only through the undamped return below.
  if (vz > ToFixed(3)) return ((vz >> 16) * 145) * 256;
  return vz;
}

// A player pointer alone does not prove that he is still playing; his team's on-ice lookup must
// return the same pointer.
bool OnIce(const Player* p) {
  return p != nullptr && p->team != nullptr && p->team->OnIcePlayer(p->roster_index) == p;
}

bool InRange(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

}  // namespace

// The first match wins, and zones 1 and 22 count from anywhere. For example 9 to 12 gives 4 and 15
// to 19 gives 2, but 16 to 19 gives 0.
std::int32_t ZoneEntryCode(std::int32_t from, std::int32_t to) {
  if (to == 1) return 8;
  if (InRange(to, 6, 8) && InRange(from, 9, 11)) return 7;
  if (InRange(to, 9, 11) && InRange(from, 6, 8)) return 5;
  if (InRange(to, 12, 14) && InRange(from, 9, 11)) return 4;
  if (InRange(to, 12, 14) && InRange(from, 15, 17)) return 6;
  if (InRange(to, 15, 17) && InRange(from, 12, 14)) return 3;
  if (to == 19 && (from == 15 || from == 17 || from == 18 || from == 20)) return 2;
  if (to == 22) return 1;
  return 0;
}

Puck::Puck() : Actor(kKindPuck) {
  SetPosition(-4590, -100, 0);  // raw 16.16: a hair off centre ice
  SetHeading(768);
  radius = 80;
  motion = &Puck::FreeMotion;
  if (g_ObjectRegistry != nullptr) g_ObjectRegistry->Add(this);
  animation = std::make_unique<AnimController>(this, AnimController::kBlendCountsFrames);
  anim_controller = animation.get();
  // Without snapshot slots the puck still simulates; the later code tests snapshot for null before
  // drawing through it.
  if (SnapshotSlots* slots = GetSnapshotSlots()) {
    snapshot_slot = slots->ClaimPuckSlot(1);
    snapshot = slots->GetSlot(snapshot_slot);
    if (snapshot != nullptr) slots->SetFigureAnimation(snapshot->figure, anim_controller);
  }
  SetThink(&ThinkWriteSnapshot);
}

Puck::~Puck() {
  if (snapshot != nullptr) {
    if (SnapshotSlots* slots = GetSnapshotSlots()) slots->ReleaseSlot(snapshot_slot);
  }
  // The slot test covers a puck that holds no registry entry, such as one built before the
  // registry existed.
  if (g_ObjectRegistry != nullptr && registry_slot != kNoRegistrySlot) g_ObjectRegistry->Remove(registry_slot);
}

ContactFacts Puck::GetContactFacts() const {
  ContactFacts f;
  f.pass_countdown = pass_countdown;
  f.shot_countdown = shot_countdown;
  f.controlling_side = controlling_team != nullptr ? controlling_team->side : -1;
  return f;
}

// ---------------------------------------------------------------------------
// Possession

void Puck::SetCarrier(Player* player, Team* team) {
  // An opposing skater taking a shot in flight ends it: the shot is reported as won
  // by the other side (a goalie's catch is a save and is reported by the goalie).
  if (player != nullptr && (state & kStateMask) != kDead && shot_countdown > 0 && !shot_reported &&
      (shot_flags & (kShotTaken | kShotSlap)) != 0 && player->side != last_carrier_side &&
      player->GetRole() != kGoalieRole) {
    // Must come before the shot flags and the countdown are cleared below, while they still
    // describe the shot.
    PostShotEvent(0, true);
  }
  parity = 0;
  shot_flags = 0;
  if (player != nullptr) {
    // A dead puck cannot be picked up. It becomes live again through a call with a null player,
    // which ends in kFree.
    if ((state & kStateMask) == kDead) return;
    if (carrier != nullptr) {
      last_carrier_slot = carrier->roster_index;
      last_carrier_side = carrier->side;
    }
    // SetState keeps only bits 32, 64 and 128, so a hidden puck also becomes visible here.
    SetState(kCarried);
    carrier = player;
    // Compared before possessing_team is overwritten. A release nulls that team, so a completed
    // pass restarts the count; it runs on only when the puck goes straight from one teammate to
    // another.
    if (possessing_team != team) possession_ticks = 0;
    possessing_team = team;
    controlling_team = team;
    blue_line_code = 0;
    shot_countdown = 0;
    if (g_GameController != nullptr) g_GameController->OnPuckTouched(player);
    SetPassTarget(nullptr);
    motion = &Puck::CarriedMotion;
    return;
  }
  if (carrier != nullptr) {
    Player* const p = carrier;
    last_carrier_slot = p->roster_index;
    last_carrier_side = p->side;
    if (g_GameController != nullptr) g_GameController->RecordPuckTouch(p);
    p->ClearPossessionFields();
    g_LastShotOneTimer = 0;
    // The countdown must already be running when the carrier lets go, or the release is marked
    // kShotNone and cannot count as a short-handed clear.
    if (shot_countdown > 0) {
      if (blue_line_code == 1) shot_flags |= kShotAfterBlueLine;
      if ((p->requests & kRequestShot) != 0) shot_flags |= p->move_param == 21 ? kShotSlap : kShotTaken;
      if ((p->requests & kRequestStickMove) != 0) {
        release_value = 40;
        if (p->move_param == 25) shot_flags |= kShotStickMove;
        if (p->move_param == 3) release_value = 0;
      }
    } else {
      shot_flags |= kShotNone;
    }
    motion = &Puck::FreeMotion;
  }
  // controlling_team is deliberately absent from these resets: Think drops it once neither a shot
  // nor a pass is running.
  carrier = nullptr;
  possessing_team = nullptr;
  possession_ticks = 0;
  SetState(kFree);
}

void Puck::SetHeld() { SetState(kHeld); }

// Setting a target does not start its countdown. If pass_countdown is still below 1 at the next
// Think, the target is dropped again.
void Puck::SetPassTarget(Player* player) {
  pass_target = player;
  if (player == nullptr) pass_countdown = 0;
}

bool Puck::IsPossessedBy(const Team* team) const { return team != nullptr && possessing_team == team; }

bool Puck::LastCarrierSideIs(const Team* team) const { return team != nullptr && last_carrier_side == team->side; }

bool Puck::WasLastCarrier(const Player* player) const {
  return player != nullptr && last_carrier_slot == player->roster_index && last_carrier_side == player->side;
}

// The player is looked up afresh from the stored index and side, so no pointer to him has to stay
// valid.
Player* Puck::LastCarrier() const {
  if (last_carrier_side < 0 || last_carrier_side > 1 || last_carrier_slot < 0) return nullptr;
  const Team* team = g_Teams[last_carrier_side];
  return team != nullptr ? team->OnIcePlayer(last_carrier_slot) : nullptr;
}

// With end_flag 0 the home team defends negative y. If it is 1 and y is -3000, the away team
// defends; at exactly y = 0 the answer is the home team.
Team* Puck::DefendingTeam() const {
  const Team* home = g_Teams[0];
  if (home == nullptr) return nullptr;
  const bool away_defends = (home->end_flag == 0 && y > 0) || (home->end_flag == 1 && y < 0);
  return away_defends ? g_Teams[1] : g_Teams[0];
}

Player* Puck::DefendingGoalie() const {
  const Team* team = DefendingTeam();
  return team != nullptr ? team->on_ice[kGoalieSlot] : nullptr;
}

void Puck::PlaceForFaceoff(std::int32_t px, std::int32_t py, std::int32_t spot) {
  // Goes first because it resets the state to kFree and drops kHidden; the hiding below would be
  // lost if it came earlier.
  SetCarrier(nullptr, nullptr);
  SetPosition(px, py, 0);
  vertical_speed = 0;
  speed = 0;
  base_speed = 0;
  net_flag = 0;
  // SyncRenderNode only adds net_flag to the snapshot flags, so zeroing net_flag would not remove
  // this bit.
  if (snapshot != nullptr) snapshot->flags &= ~static_cast<std::uint32_t>(kNetEntered);
  out_of_play = 0;
  controlling_team = nullptr;
  blue_line_code = 0;
  parity = 0;
  shot_countdown = 0;
  pass_countdown = 0;
  if (spot == 5 || spot == 6) {
    // A penalty shot: the puck lies on the ice, shown.
    state = static_cast<std::uint16_t>(state & ~kHidden);
    tumble_mode = kTumbleFlat;
  } else {
    state |= kHidden;  // until the referee drops it
  }
}

// ---------------------------------------------------------------------------
// Per-frame steps

void Puck::Think() {
  switch (state & kStateMask) {
    case kFree:
      // The countdowns are tested before this frame's step, so control lasts until the Think after
      // they reach 0.
      if (shot_countdown == 0 && pass_countdown == 0) controlling_team = nullptr;
      motion = &Puck::FreeMotion;
      break;
    case kDead:
      motion = &Puck::FreeMotion;
      // Past 8640, which is 40 beyond the goal line, a dead puck loses an eighth of its speed per
      // call: 80 becomes 70.
      if (g_PeriodOver == 0 && Abs(y) > ToFixed(8640)) speed -= speed / 8;
      break;
    case kHeld:
      motion = &Puck::HeldMotion;
      SetPassTarget(nullptr);
      shot_countdown = 0;
      // Rewriting the same state strips kHidden and keeps a held puck visible.
      SetState(kHeld);
      break;
    case kCarried:
      motion = &Puck::CarriedMotion;
      shot_countdown = 0;
      break;
    default:
      break;
  }
  ClearContacts();
  // Stops the count soon after 65535 instead of letting it grow for as long as possession lasts.
  if (possessing_team != nullptr && possession_ticks < 0xFFFF)
    possession_ticks += static_cast<std::uint32_t>(g_FrameTicks);
  if (pass_target != nullptr) {
    if (pass_countdown < 1) {
      pass_target = nullptr;
      pass_countdown = 0;
    } else {
      // The step is added, so g_TimerStep has to be negative for these timers to run down. The
      // receiver is told again on every frame of the pass.
      pass_countdown = static_cast<std::int16_t>(pass_countdown + g_TimerStep);
      pass_target->SetPassReception();
    }
  }
  // A step can overshoot: 1 with a step of -2 gives -1, which the next call turns into 0.
  shot_countdown = shot_countdown > 0 ? static_cast<std::int16_t>(shot_countdown + g_TimerStep) : 0;
  deflection_countdown =
      deflection_countdown > 0 ? static_cast<std::int16_t>(deflection_countdown + g_TimerStep) : 0;
  const std::uint8_t zone_now = g_RinkGeometry != nullptr ? static_cast<std::uint8_t>(g_RinkGeometry->Classify(x, y)) : 0;
  if (zone_now != zone_memory) {
    frames_in_zone = 0;
    zone_memory = zone_now;
  } else {
    ++frames_in_zone;
  }
}

void Puck::RuleStep() {
  const bool penalty_shot = g_GameController != nullptr && g_GameController->penalty_shot_side != 255;
  if (penalty_shot) {
    blue_line_code = 0;
  } else if (carrier != nullptr) {
    const std::int32_t code = carrier->BlueLineCrossingCode();
    // Code 5 does not replace a code already stored: a stored 1 stays 1 when the carrier reports
    // 5, while any other code overwrites it.
    if (code != 5 || blue_line_code == 0) blue_line_code = static_cast<std::uint8_t>(code);
  } else if (controlling_team == nullptr) {
    blue_line_code = 0;
  }
}

void Puck::UpdateEffects() {
  if (tumble_mode == kTumbling) {
    tumble_counter = tumble_counter >= 24 ? 0 : tumble_counter + 1;
  } else {
    tumble_counter = 0;
  }
  if (snapshot != nullptr) {
    // The counter runs from 0 to 24 and so fits the five bits of 0x3E00; the old value is masked
    // out first.
    snapshot->flags = (snapshot->flags & ~0x3E00u) | (static_cast<std::uint32_t>(tumble_counter) << 9);
  }
  if (IsFree() && speed >= kGlowSpeed) {
    Presentation().SetPuckHighlight(x, y, z, ToFixed(50), 5898, speed < kHotGlowSpeed ? kGlowColour : kHotGlowColour);
  } else {
    Presentation().ClearPuckHighlight();
  }
}

void Puck::SyncRenderNode() {
  heading = MaskHeading(heading);
  if (snapshot == nullptr) return;
  std::uint32_t shown_heading = heading;
  if ((state & kStateMask) == kHeld) {
    snapshot->flags |= 0x100;
    // Only the drawn heading follows the holder; the puck's own heading is unchanged.
    if (carrier != nullptr) shown_heading = carrier->facing;
  }
  WriteFixedSnapshot(*this, shown_heading);
  if (IsHidden()) {
    snapshot->flags |= 64;
  } else {
    snapshot->flags &= ~64u;
    snapshot->flags |= static_cast<std::uint32_t>(net_flag);
  }
}

// ---------------------------------------------------------------------------
// Motion

void Puck::FreeMotion() {
  const std::int32_t t = g_FrameTicks;
  // 1. Travel, then the ice's friction.
  const std::int32_t d = (speed - kHalfFriction * t) * t;
  // Distance is v * t less half the friction * t * t: speed 20.0 over 2 ticks gives about 39.5. A
  // nearly stopped puck would get a negative distance and slide backwards, hence the test. The
  // speed itself drops only afterwards, since this formula needs its value at the start of the
  // frame.
  if (d > 0) {
    RinkVector v;
    PolarToVector(v, heading, d);
    x += v.x;
    y += v.y;
  }
  ApplyFriction(t);
  // 2.
  ShortHandedClear();
  // 3. Flight.
  if (vertical_speed != 0) {
    z += (vertical_speed - kHalfGravity * t) * t;
    if (z < 0) {
      z = 0;
      vertical_speed = DampedRebound(-vertical_speed);
      if (vertical_speed < kSettleSpeed) {
        tumble_mode = kTumbleFlat;
        vertical_speed = 0;
      } else {
        StartTumble(0);
        if (vertical_speed > ToFixed(18)) vertical_speed = ToFixed(18);
      }
    } else if (prev_z > kRoofHeight && z <= kRoofHeight) {
      // Over the roof of the net of this half? Its centre lies 285 behind the goal line.
      const std::int32_t net_y = y < 0 ? -ToFixed(8600 + 285) : ToFixed(8600 + 285);
      // The roof is tested as a box of 625 by 310 around the net's centre, and only on the frame
      // in which the puck falls through roof height.
      if (Abs(x) < ToFixed(600 + 25) && Abs(y - net_y) < ToFixed(285 + 25)) {
        // One unit above the roof keeps the puck from counting as fallen through. The minimum
        // upward speed of 4 and travel speed of 20 below keep it moving until it slides off.
        z = ToFixed(551);
        vertical_speed = DampedRebound(-vertical_speed);
        if (vertical_speed < ToFixed(4)) {
          vertical_speed = ToFixed(4);
          if (speed < ToFixed(20)) speed = ToFixed(20);
        }
      }
    }
  }
  // 4.
  if (z != 0) vertical_speed -= kGravity * t;
}

// A short-handed team clearing the puck from behind its own blue line deep into the
// far zone is announced (event 106), unless the carrier let go without a shot.
void Puck::ShortHandedClear() {
  if (last_carrier_side < 0 || last_carrier_side > 1 || last_carrier_slot < 0) return;
  const Team* team = g_Teams[last_carrier_side];
  if (team == nullptr || team->manpower >= 0 || team->PenaltyCount() <= 0 || (shot_flags & kShotNone) != 0) return;
  // Comparing with prev_y limits this to the frame of the crossing. With end_flag 0, a move from
  // 5980 to 6010 counts if the shot began at y -2800 or lower.
  const bool cleared = team->end_flag == 0
                           ? prev_y <= kClearLine && y > kClearLine && shot_origin_y <= -kBlueLine
                           : prev_y >= -kClearLine && y < -kClearLine && shot_origin_y >= kBlueLine;
  if (!cleared) return;
  GameEvent* event = PostGameEvent(core::kEvtShortHandedClear, 0, this, 128);
  event->slots[0] = static_cast<std::uint8_t>(last_carrier_slot);
  SetEventSide(event, last_carrier_side);
}

void Puck::CarriedMotion() {
  Player* const p = carrier;
  // If the carrier is no longer on the ice for the possessing team, the puck stays where it is.
  if (p == nullptr || possessing_team == nullptr || possessing_team->OnIcePlayer(p->roster_index) != p) return;
  // 2. The target: the posed figure's PUCK node while a puck-handling clip plays,
  // else the stick point.
  std::int32_t target_x = 0, target_y = 0, shift = 2;
  std::int32_t node_x = 0, node_y = 0;
  const bool figure_bound = p->snapshot != nullptr && p->snapshot->figure != 0;
  if (figure_bound && p->anim_controller != nullptr && p->anim_controller->IsPuckHandlingClip() &&
      Presentation().ProjectFigurePuckNode(node_x, node_y)) {
    target_x = ToFixed(node_x);
    target_y = ToFixed(node_y);
    // The node is followed more tightly: a shift of 1 closes half the gap per tick, a shift of 2 a
    // quarter.
    shift = 1;
  } else {
    RinkVector stick;
    p->GetStickPoint(stick);
    target_x = stick.x;
    target_y = stick.y;
  }
  // 3.
  const bool mirrored = possessing_team->end_flag != 0;
  if (mirrored ? y >= 0 : y < 0) own_net_guard = 1;
  // 4.
  if ((p->requests & kRequestStickMove) != 0) {
    // During a stick move the puck sits exactly on its target, and this path posts no zone entry.
    x = target_x;
    y = target_y;
  } else {
    std::int32_t from = g_RinkGeometry != nullptr ? g_RinkGeometry->Classify(x, y) : 0;
    // Easing runs once per tick, so the pull does not depend on frame length: at shift 2, a gap of
    // 100 shrinks to about 42 after 3 ticks.
    for (std::int32_t tick = 0; tick < g_FrameTicks; ++tick) {
      x += (target_x - x) >> shift;
      y += (target_y - y) >> shift;
      if (z < ToFixed(1)) {
        z = 0;
        vertical_speed = 0;
        tumble_mode = kTumbleFlat;
      } else {
        z -= ToFixed(10);
      }
    }
    std::int32_t to = g_RinkGeometry != nullptr ? g_RinkGeometry->Classify(x, y) : 0;
    if (to != from) {
      if (mirrored) {
        // Turns the zones round for a team attacking negative y: 14 to 11 becomes 9 to 12, which
        // is code 4.
        from = 23 - from;
        to = 23 - to;
      }
      const std::int32_t code = ZoneEntryCode(from, to);
      if (code != 0) {
        GameEvent* event = PostGameEvent(core::kEvtZoneEntry, 0, this, 0);
        event->slots[0] = p->roster_index;
        SetEventSide(event, p->side);
        core::EventPayload<core::ZoneEntryEvent> payload;
        payload.Set(core::ZoneEntryEvent::kCarrierSide, p->side);
        payload.Set(core::ZoneEntryEvent::kCarrierRosterIndex, p->roster_index);
        payload.Set(core::ZoneEntryEvent::kEntryCode, code);
        SetEventPayload(*event, payload.data(), payload.size());
      }
    }
  }
  // 5.
  RinkPolar travel;
  PolarFromTo(travel, prev_x, prev_y, x, y);
  heading = travel.heading;
  // The cap stops a jump towards the stick, as at a pick-up, from becoming a large speed that the
  // puck would keep when released.
  const std::int32_t limit = 2 * p->speed;
  speed = travel.length < limit ? travel.length : limit;
}

void Puck::HeldMotion() {
  // A holder who has left the ice no longer pins the puck; it moves freely although its state is
  // still kHeld.
  if (!OnIce(carrier)) {
    FreeMotion();
    return;
  }
  vertical_speed = 0;
  x = carrier->x;
  y = carrier->y;
  z = 0;
}

}  // namespace game
