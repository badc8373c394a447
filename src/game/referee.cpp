/*
 * Runs the on-ice referee as a small state machine. Activity picks the state, the target and the
 * wanted speed in base_speed, and Move then bends the real heading and speed towards them, so the
 * two work through shared fields. Animation events do the rest: the drop clip reveals the puck and
 * sends him away, and the end of the break-up clip sets g_FightGoing. The constructor claims a
 * snapshot slot, which SyncRenderNode fills and the destructor gives back.
 */
#include "game/referee.h"

#include "core/event_catalogue.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/game_controller.h"
#include "game/goal_net.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/sim_events.h"
#include "game/snapshot.h"
#include "game/team.h"

namespace game {

namespace {

constexpr std::int32_t kStartOffset = ToFixed(1500);
constexpr std::int32_t kStopOffset = ToFixed(200);
constexpr std::int32_t kSkateInSpeed = ToFixed(10);
constexpr std::int32_t kLeaveSpeed = ToFixed(15);
constexpr std::int32_t kTopSpeed = ToFixed(15);
constexpr std::int32_t kSlowdown = 180224;  // 2.75 a tick when he has to turn hard
constexpr std::int32_t kTurnRate = 38619;   // a tick

bool FightStoppage() { return g_GameController != nullptr && g_GameController->situation == kSituationFight; }

bool Wrestles(const AnimatedFigure* p) {
  return p != nullptr && p->current_action == AC_FIGHT_TAKE_WRESTLE_ONE_HAND && p->anim_controller != nullptr &&
         p->anim_controller->TimeToEvent() < 0.0f;
}

// He comes once a fighter wrestles past the clip's event frame, or once one is down:
// a fight decided before anyone wrestled would otherwise never be broken up.
bool FighterWrestles(const GameController::FightRecord& f) {
  // Activity reads both fighters' positions once this returns true, so a record with either one
  // absent must fail here.
  if (f.home == nullptr || f.away == nullptr) return false;
  return Wrestles(f.home) || Wrestles(f.away) || f.home->fight_phase == 40 || f.away->fight_phase == 40;
}

}  // namespace

std::uint8_t g_FightGoing = 0;

Referee::Referee(std::int32_t point_x, std::int32_t point_y) : AnimatedFigure(kKindReferee, point_x, point_y) {
  // 1.
  speed = 0;
  base_speed = 0;
  // 2. In from the side nearer the point.
  if (point_x <= 0) {
    // For a point at x 0 he starts at -1500.0 heading along +x and aims for -200.0; for one at
    // 2000.0 he starts at 3500.0 heading along -x and aims for 2200.0.
    SetPosition(point_x - kStartOffset, point_y, 0);
    target_x = point_x - kStopOffset;
    SetHeading(0);
  } else {
    SetPosition(point_x + kStartOffset, point_y, 0);
    target_x = point_x + kStopOffset;
    SetHeading(512);
  }
  target_y = point_y;
  figure_code = kRefereeFigureCode;
  // 3.
  anim_controller = new AnimController(this, AnimController::kBlendCountsFrames);
  // The slot's figure is tied to anim_controller here, so the controller has to be created first.
  if (SnapshotSlots* slots = GetSnapshotSlots()) {
    snapshot_slot = slots->ClaimOfficialSlot(2);
    snapshot = slots->GetSlot(snapshot_slot);
    if (snapshot != nullptr) slots->SetFigureAnimation(snapshot->figure, anim_controller);
  }
  // 4.
  SetThink(&ThinkWriteSnapshot);
  movement = &Referee::Move;
  SetAnimState(AC_STAND_REF, 0, 1, 1.0f);
  activity = &Referee::Activity;
  state = kWaiting;
  if (g_PeriodClock != nullptr) created_at = g_PeriodClock->GetValue();
}

Referee::~Referee() {
  // The figure lets go of the controller before the slot is released, so the slot is not handed
  // back still tied to this referee.
  if (snapshot != nullptr) {
    if (SnapshotSlots* slots = GetSnapshotSlots()) {
      slots->SetFigureAnimation(snapshot->figure, nullptr);
      slots->ReleaseSlot(snapshot_slot);
    }
    snapshot = nullptr;
  }
}

bool Referee::IsDone() const {
  if (g_PeriodClock == nullptr) return true;
  // The clock counts down, so elapsed time shows as a lower value: created at 300.0, he is done
  // once it reads below 296.0.
  return g_PeriodClock->GetValue() < created_at - ToFixed(4);
}

std::int32_t Referee::Activity(Referee& r) {
  GameController* gc = g_GameController;
  switch (r.state) {
    case kWaiting: {
      const Team* home = g_Teams[0];
      const Team* away = g_Teams[1];
      const bool stopped = home != nullptr && away != nullptr && (home->AllStopped() || away->AllStopped());
      const bool menu_open = home != nullptr && away != nullptr && (home->IsLineMenuOpen() || away->IsLineMenuOpen());
      // One stopped team is enough to bring him in, but an open line menu on either side holds him
      // back.
      if (stopped && !menu_open) {
        r.state = kSkatingIn;
        r.SetAnimState(AC_SKATE_PUSH_REF);
        // A centre faceoff after running play is announced.
        if (gc != nullptr && gc->clock_at_faceoff != gc->clock_at_stoppage && gc->faceoff_spot == 0) {
          PostGameEvent(core::kEvtRefereeSkatesIn, 0, nullptr, 100);
        }
      }
      // At a fight he skates in to break it up.
      if (FightStoppage() && FighterWrestles(gc->fights[0])) {
        const GameController::FightRecord& f = gc->fights[0];
        r.target_x = r.second_target_x = f.centre_x;
        r.target_y = r.second_target_y = static_cast<std::int32_t>((std::int64_t{f.home->y} + f.away->y) / 2);
        std::uint16_t h = 0;
        HeadingTo(h, r.x, r.y, r.target_x, r.target_y);
        r.SetHeading(h);
        r.SetAnimState(AC_SKATE_PUSH_REF);
        r.state = kSkatingIn;
      }
      return 1;
    }
    case kSkatingIn:
      r.base_speed = kSkateInSpeed;
      // Only x is compared, as a faceoff approach runs straight along it. Braking starts 100.0
      // short of the target to leave room for the slide.
      if (Abs(r.x - r.target_x) < ToFixed(100)) {
        r.state = kStopping;
        r.SetAnimState(AC_SKATE_STOP_REF);
      }
      return 1;
    case kStopping:
      r.base_speed = 0;
      // He comes from the boards' side at a faceoff, so |x| shrinks on the way in: with a target
      // of -200.0 he slides on from about -300.0 until |x| drops below 200.0 or friction stops
      // him.
      if (Abs(r.x) >= Abs(r.target_x) && r.speed != 0) return 1;  // still sliding
      r.speed = 0;
      // At a fight the state stays kStopping; the end of the break-up clip, not a state change, is
      // what signals the fight code.
      if (FightStoppage()) {
        r.SetAnimState(AC_BREAK_UP_FIGHT_REF);
      } else {
        r.state = kStanding;
        r.SetAnimState(AC_STAND_REF);
      }
      return 1;
    // The state holds while the clip plays; OnDropEnd moves it on to kLeaving.
    case kDropping:
      if (g_Puck != nullptr) g_Puck->tumble_mode = Puck::kTumbleFlat;
      r.SetAnimState(AC_DROP_PUCK_REF);
      return 1;
    case kLeaving:
      r.base_speed = kLeaveSpeed;
      // Heading and desired heading are set together, half a turn from where he faces, so Move
      // finds no turn to make and pushes him straight off.
      r.heading = r.desired_heading = MaskHeading(r.facing - 512);
      // The start lay 1300.0 from the target, so he may be deleted about as far out as he came in.
      return Abs(r.x - r.target_x) > ToFixed(1300) ? 0 : 1;
    default:
      return 1;
  }
}

// Steers by adding a small push along the desired heading to the current velocity, which curves
// his path instead of snapping it round. A negative base_speed skips the step altogether.
std::int32_t Referee::Move(Referee& r) {
  const std::int32_t t = g_FrameTicks;
  if (r.base_speed < 0) return 1;
  if (r.heading != r.desired_heading || r.speed != r.base_speed) {
    if (r.base_speed > 0) {
      const std::int32_t d = Abs(AngleDelta(r.desired_heading, r.heading));
      // 469 of 1024 heading units is about 165 degrees. A push nearly opposite to the motion would
      // hardly turn him, so he brakes first; from a full reversal of 512, the quarter turn leaves
      // 256 and the next step can push again.
      if (d > 469) {
        // Too sharp a turn: slow down, and once stopped turn a quarter on the spot.
        r.speed -= kSlowdown * t;
        if (r.speed < 0) {
          r.speed = 0;
          const bool odd = ((r.heading ^ r.desired_heading) & 1) != 0;
          r.heading = MaskHeading(r.heading + (odd ? 256 : -256));
        }
      } else {
        RinkPolar sum;
        AddPolar(sum, r.heading, r.speed, r.desired_heading, kTurnRate * t);
        r.heading = sum.heading;
        r.speed = sum.length;
      }
    } else {
      r.ApplyFriction(4 * t);
    }
  }
  // The push goes on while speed differs from base_speed and can carry past it, so this cap is the
  // upper limit.
  if (r.speed > kTopSpeed) r.speed = kTopSpeed;
  r.Actor::Move(t);
  return 1;
}

void Referee::SyncRenderNode() {
  WriteFixedSnapshot(*this, facing);
  if (snapshot == nullptr || anim_controller == nullptr) return;
  const AnimChannel& channel = anim_controller->ActiveChannel();
  const auto time = static_cast<std::uint32_t>(static_cast<std::int32_t>(channel.time * 65536.0f));
  const auto clip = static_cast<std::uint32_t>(channel.clip_index) & 0xFF;
  // The low 24 bits hold the clip time in 16.16 and the top 8 the clip index: clip 3 at time 1.5
  // gives 0x03018000. Times of 256.0 and over wrap.
  snapshot->animation = (time & 0xFFFFFF) | (clip << 24);
}

void Referee::OnAnimEvent(AnimEventKind kind, int result) {
  if (kind == AnimEventKind::kRefereeDrop) {
    if (result == 2) OnDropEvent();
    else if (result == 1) OnDropEnd();
  } else if (kind == AnimEventKind::kRefereeSkateOrBreakUpEnd && result == 1) {
    OnSkateOrBreakUpEnd();
  }
}

void Referee::OnDropEvent() {
  if (g_Puck == nullptr) return;
  // The puck keeps its x and y and only gets its height, then is unhidden, so it appears already
  // in place.
  g_Puck->SetPosition(g_Puck->x, g_Puck->y, ToFixed(200));
  g_Puck->state = static_cast<std::uint16_t>(g_Puck->state & ~Puck::kHidden);
}

void Referee::OnDropEnd() { state = kLeaving; }

// One event kind serves two clips, so the current action tells them apart.
void Referee::OnSkateOrBreakUpEnd() {
  if (current_action == AC_SKATE_PUSH_REF) {
    SetAnimState(AC_SKATE_GLIDE_REF);
  } else if (current_action == AC_BREAK_UP_FIGHT_REF) {
    g_FightGoing = 1;
  }
}

}  // namespace game
