// Shooting: the start routines pick the kind of shot and start its wind-up, the
// wind-up action runs until the downswing, and the downswing's event frame aims and
// launches the puck and posts the shot event. One-timers and deflections wait for
// the puck under their own request; the computer carrier decides here whether to
// shoot now.
#include <cstdint>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/fixed_math.h"
#include "core/game_setup.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/game_controller.h"
#include "game/play_helpers.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "input/controller.h"

namespace game {

using play::AttackedNet;
using play::Carries;
using play::EndOf;
using play::HeadingOf;
using play::OpposingGoalie;

namespace {

constexpr std::int32_t kWindupRelease = 1638;  // the human release caps the wind-up here
constexpr std::int32_t kWindupAbandon = 3072;  // a wind-up held longer is given up
constexpr std::int32_t kAimOffset = 170;       // the handedness turn of a shot's aim
constexpr std::int16_t kShotLockout = 337;     // puck lock-out after a shot
constexpr std::int16_t kDumpInLockout = 675;

// The person's aim by pad code: target x offset from the net's centre and lift
// offset, in whole units. Codes not listed aim at the centre.
struct AimOffset {
  std::int16_t x;
  std::int16_t lift;
};
// The index is a bit code: 1 adds 390 to x, 4 takes 390 off, 2 raises the lift by 200 and 8 lowers
// it by 200. Opposed pairs such as 5 or 10 stay at zero, and HumanAimAndShoot masks the code to
// 0..15 so that it cannot index past the table.
constexpr AimOffset kHumanAim[16] = {
    {0, 0},    {390, 0},    {0, 200}, {390, 200}, {-390, 0},    {0, 0}, {-390, 200}, {0, 0},
    {0, -200}, {390, -200}, {0, 0},   {0, 0},     {-390, -200}, {0, 0}, {0, 0},      {0, 0},
};

// What the hold of a slap shot gains by the signed remainder k (-3..3) of a word by 4:
// 512 * (1 - 1 / (k + 1)) truncated, with k = -1 adding nothing.
constexpr std::int16_t kSlapHoldExtra[7] = {768, 1024, 0, 0, 256, 341, 384};

// The shot style of word 16 bits 26-27: 1 winds up faster, 2 slower.
std::uint32_t ShotStyle(const Player& p) { return p.entry != nullptr ? p.entry->record.Raw(GamePlayerRecord::C1) : 0; }

bool IsHuman(const Player& p) { return p.controller != nullptr; }

const input::Controller* Device(const Player& p) { return p.controller != nullptr ? p.controller->device : nullptr; }

bool Pressed(const Player& p, std::uint32_t button) { return input::ButtonPressed(button, Device(p), 1) != 0; }
bool Held(const Player& p, std::uint32_t button) { return input::ButtonHeld(button, Device(p), 1) != 0; }

// The attacked net's position (0, goal line) when the net is missing.
void NetPosition(const Player& p, std::int32_t& nx, std::int32_t& ny) {
  const Actor* net = AttackedNet(p);
  nx = net != nullptr ? net->x : 0;
  ny = net != nullptr ? net->y : play::AttackedGoalLine(p);
}

// Falls back to the point (0, goal line) when there is no net, so callers get a usable heading
// either way.
std::uint16_t HeadingToNet(const Player& p) {
  if (const Actor* net = AttackedNet(p)) return HeadingOf(p, *net);
  std::uint16_t h = 0;
  HeadingTo(h, p.x, p.y, 0, play::AttackedGoalLine(p));
  return h;
}

// The test goes by payload size alone. It keeps shot words from being written into an event whose
// payload has a different size.
bool ShotPayloadType(std::int32_t type) {
  return core::RecorderEventPayloadSize(type) == core::ShotAttemptEvent::kSize;
}

// Accepts a null event, so the aiming routines can pass on the null that ReleaseShot holds for
// kinds that post nothing.
void SetShotWord(core::GameEvent* event, core::ShotAttemptEvent::Word word, std::int32_t value) {
  if (event != nullptr && ShotPayloadType(static_cast<std::int32_t>(event->type)))
    SetPayloadWord(*event, word, static_cast<std::uint32_t>(value));
}

void StartDownswing(Player& p) { p.SetAnimState(AC_SHOT_SLAP_DOWNSWING, 0, 1, 1.0f); }

}  // namespace

// Scales a 16.16 speed by 0.53 and then by 44683/65536, and drops the fraction: 250 units become
// 132.5, then 90.3, so 90 is returned. The products need 64 bits, because a 16.16 speed times
// 44683 soon passes 32.
std::int32_t DisplayShotSpeed(std::int32_t speed) {
  const std::int64_t w = (static_cast<std::int64_t>(speed) * 53) / 100;
  return static_cast<std::int32_t>(((w * 44683) >> 16) >> 16);
}

// Picks between slap and quick shot by distance to the net's centre. A player without the puck
// starts no shot, but his timer and behaviour are still reset.
void Player::StartShot() {
  if (Carries(*this)) {
    std::int32_t d = 0;
    DistanceTo(d, x, y, 0, play::AttackedGoalLine(*this));
    // The limit is drawn afresh for each shot, from 3000 to 3700 units in steps of 100. Nearer
    // than that, or from 12000 units out, he takes the quick shot.
    const std::int32_t t = ToFixed(((RandomNext() & 7) + 30) * 100);
    if (d > t && d < ToFixed(12000))
      StartSlapShot();
    else
      StartQuickShot();
  }
  timer0 = 0;
  ai_behaviour = 0;
}

// StartWindup has to run first, because it sets the kind to kShotSlapOrCrossIce, which is then
// replaced here.
void Player::StartSlapShot() {
  StartWindup();
  move_param = kShotSlapRandomHold;
  // The divisor is an even number from 4 to 18, so the hold runs from 819 down to 182. With the
  // extra of up to 1024 it can reach 1843, and ShotWindupAction then finds its threshold of 1638
  // minus the hold already below zero.
  const std::int32_t hold = 3276 / ((RandomNext() & 14) + 4);
  const std::int32_t k = RandomRemainder(4);  // signed: -3..3
  slap_hold = static_cast<std::int16_t>(hold + kSlapHoldExtra[k + 3]);
  PostGameEvent(core::kEvtSlapWindup, 0, nullptr, 0);
}

// Common start of the long wind-ups. The kind it leaves, kShotSlapOrCrossIce, is one that
// ReleaseShot can turn into a dump-in, which is what the tired-line case in CarrierShootDecision
// relies on.
void Player::StartWindup() {
  SetAnimState(AC_WINDUP_SLAP, 0, 1, 1.0f);
  requests |= kRequestShotWindup;
  move_param = kShotSlapOrCrossIce;
  windup_timer = 0;
  AimAtNet();
  ai_behaviour = 0;
  if (anim_controller == nullptr) return;
  // The style changes the rate of the wind-up clip just started.
  const std::uint32_t style = ShotStyle(*this);
  if (style == 1) {
    // The guard keeps the clip's rate above zero: a rate of 1.0 drops to 0.5, while a rate of 0.5
    // or less is left alone.
    if (anim_controller->ActiveChannel().rate - 0.5f > 0.0f) anim_controller->AddRate(-0.5f);
  } else if (style == 2) {
    anim_controller->AddRate(0.5f);
  }
}

// Turns the body 170 heading units (about 60 degrees) off the net line, to a side set by
// handedness: with the net at 256 he faces 426 or 86. The offset is kept in aim_offset so that
// later code can subtract it and get the net line back.
void Player::AimAtNet() {
  aim_offset = static_cast<std::int16_t>(play::Handedness(*this) != 0 ? kAimOffset : -kAimOffset);
  target_facing = MaskHeading(HeadingToNet(*this) + aim_offset);
}

// Faces straight at the attacked end, 768 for end 1 and 256 for end 0, with no handedness offset.
void Player::StartDumpIn() {
  SetAnimState(AC_SHOT_WRIST, 0, 1, 1.0f);
  move_param = kShotDumpInSide;
  requests |= kRequestShotWindup;
  windup_timer = 0;
  target_facing = EndOf(*this) != 0 ? 768 : 256;
  aim_offset = 0;
  ai_behaviour = 0;
}

// Gives the heading for clearing the puck from his own end, or returns 0 and leaves out untouched
// when no clearance is called for. A nonzero end defends +y and attacks -y, and the second half of
// the routine mirrors the first.
std::int32_t Player::ClearingHeading(std::uint16_t& out) const {
  const std::int32_t p = g_Puck != nullptr ? g_Puck->y : y;
  const std::int32_t f = facing;
  const std::int32_t wide = ToFixed(2400);
  const bool left = x<-wide, right = x> wide, middle = !left && !right;
  if (EndOf(*this) != 0) {
    // With the puck still in front of the goal line, he clears only from deeper than 2800 and from
    // wide of 2400. The heading is the diagonal up ice towards his own boards: 640 on the left,
    // 896 on the right.
    if (p <= ToFixed(8600)) {
      if (y <= ToFixed(2800)) return 0;
      if (left)
        out = 640;
      else if (right)
        out = 896;
      else
        return 0;
      return 1;
    }
    // Behind the goal line the puck goes straight across, to 512 or 0, whichever suits the way he
    // faces. In the middle a facing of 300 gives 512. Nearer the boards the window shifts by 128
    // units.
    const bool up = (left && f >= 384 && f <= 896) || (middle && f >= 256 && f <= 768) || (right && f > 128 && f < 640);
    out = up ? 512 : 0;
    return 1;
  }
  if (p >= -ToFixed(8600)) {
    if (y >= -ToFixed(2800)) return 0;
    if (left)
      out = 384;
    else if (right)
      out = 128;
    else
      return 0;
    return 1;
  }
  const bool up = (left && f >= 128 && f <= 640) || (middle && f >= 256 && f <= 768) || (right && f > 384 && f < 896);
  out = up ? 512 : 0;
  return 1;
}

void Player::StartQuickShot() {
  const bool left_handed = play::Handedness(*this) != 0;
  // The backhand window lies on one side by handedness and opens 64 units (22.5 degrees) off the
  // target. For example, with left_handed false, target 256 and facing 356, the delta is 100, so
  // he shoots backhand and turns to 426. Facing exactly away, a delta of 512, falls outside both
  // windows and gives a wrist shot.
  const std::int32_t low = left_handed ? -512 : 64, high = left_handed ? -64 : 512;
  const std::int32_t offset = left_handed ? -kAimOffset : kAimOffset;
  std::uint16_t target = 0;
  const bool clear = ClearingHeading(target) == 1;
  // The net becomes the target unless ClearingHeading gave a heading. The same flag picks the kind
  // below, and ReleaseShot sends the clearing kinds down a path of their own.
  if (!clear) target = HeadingToNet(*this);
  const std::int32_t d = AngleDelta(target, facing);
  if (d > low && d < high) {
    SetAnimState(AC_SHOT_BACKHAND, 0, 1, 1.0f);
    move_param = clear ? kShotClearBackhand : kShotQuickBackhand;
    aim_offset = static_cast<std::int16_t>(offset);
    target_facing = MaskHeading(target + offset);
  } else {
    SetAnimState(AC_SHOT_WRIST, 0, 1, 1.0f);
    move_param = clear ? kShotClearWrist : kShotQuickWrist;
    target_facing = target;
    aim_offset = 0;
  }
  windup_timer = 0;
  requests |= kRequestShotWindup;
}

// Runs while the wind-up lasts: it fills the timer, gives up an overlong hold, then decides by
// kind and by who controls the player when the downswing starts. It does not shoot; the puck
// leaves when OnShotAnim calls ReleaseShot.
std::int32_t Player::ShotWindupAction() {
  // 1. The wind-up fills faster on harder levels; the slow style fills more slowly.
  const std::int32_t s = g_TimerStep;
  std::int32_t t = windup_timer;
  // Subtracting the step makes the timer grow, so the step must be negative. A step of -64 adds
  // 64, 96 or 112 by difficulty, and the slow style below takes a quarter step, 16, off each.
  switch (SimDifficulty()) {
    case 0:
      t -= s;
      break;
    case 1:
      t += (s * -3) / 2;
      break;
    default:
      t += (s * -7) / 4;
      break;
  }
  if (ShotStyle(*this) == 2) t += s >> 2;
  windup_timer = static_cast<std::int16_t>(t);
  // 2. Held too long: the shot is given up.
  if (windup_timer > kWindupAbandon) {
    windup_timer = 0;
    SetAnimState(AC_SKATE_FORWARD, 0, 1, 1.0f);
    requests &= ~kRequestShotWindup;
    return 1;
  }
  // 3.
  base_speed = 0;
  TurnFacing(2);
  ApplyFriction(3);
  // 4. Quick shots: a person may turn his wrist shot into a dump-in.
  if (move_param >= kShotQuickWrist && move_param <= kShotClearWrist) {
    if (IsHuman(*this) && (move_param == kShotQuickWrist || move_param == kShotQuickBackhand) &&
        Abs(y) < ToFixed(4300) && Pressed(*this, input::kButtonWristShot)) {
      DirectionInput rink;
      ReadControllerDirection(Device(*this), rink, 1);
      // Bit 1 of the pad code points to +x and bit 4 to -x, so this is true when he points to the
      // other side of the rink from where he stands. ReleaseShot then picks the far corner instead
      // of the near one.
      const bool across = (x < 0 && (rink.code & 1) != 0) || (x > 0 && (rink.code & 4) != 0);
      move_param = across ? kShotSlapOrCrossIce : kShotDumpInSide;
    }
    return 1;
  }
  // 5.
  AimAtNet();
  if (IsHuman(*this)) {
    DirectionInput rink, view;
    ReadControllerDirection(Device(*this), rink, 1);
    ReadControllerDirection(Device(*this), view, 0);
    // Letting go of the button starts the downswing. The cap comes first because ReleaseShot turns
    // the timer into extra speed, so holding past 1638 gains nothing.
    if (!Held(*this, input::kButtonSlapShot)) {
      if (windup_timer > kWindupRelease) windup_timer = kWindupRelease;
      StartDownswing(*this);
    } else if (current_action == AC_SHOT_SLAP_DOWNSWING && FindOneTimerPartner(rink.code & 5) != 0) {
      move_param = kShotToPartner;
    }
    if (Carries(*this) && Pressed(*this, input::kButtonPass)) {
      // HumanPass is steered through desired_heading, so the pad's heading is lent to it for the
      // call and the old value is put back after.
      const std::uint16_t saved = desired_heading;
      desired_heading = view.code != 0 ? MaskHeading(view.heading) : heading;
      HumanPass(kPassFlat);
      desired_heading = saved;
      requests &= ~kRequestShotWindup;
    }
    return 1;
  }
  if (move_param == kShotSlapRandomHold) {
    // A long hold means an early release: a hold of 182 waits until the timer passes 1456, one of
    // 819 until it passes 819.
    if (windup_timer <= kWindupRelease - slap_hold) return 1;
    if (!play::Within(facing, target_facing, 276)) return 1;
    bool blocked = false;
    if (const Team* other = play::Opponents(*this)) {
      // AimAtNet has just added aim_offset to the net heading, so subtracting it gives the bare
      // line to the net on which blockers are looked for.
      const std::int32_t lane = MaskHeading(target_facing - aim_offset);
      for (int slot = 0; slot < 5 && !blocked; ++slot) {
        const Player* o = other->on_ice[slot];
        if (o == nullptr || (o->requests & kRequestHookOrBlock) == 0) continue;
        // One time in eight a blocker is overlooked, so a blocked lane does not hold the shot back
        // for good.
        if ((RandomNext() & 7) == 0) continue;
        const RegistryPair* pair = play::PairWithin(*this, o, ToFixed(3500));
        if (pair == nullptr) continue;
        // Within 32 units (about 11 degrees) of the lane an opponent blocks it at up to 3500
        // units. Closer than 2000 he covers twice that angle.
        blocked = play::Within(pair->heading, lane, 32) ||
                  (pair->distance < ToFixed(2000) && play::Within(pair->heading, lane, 64));
      }
    }
    if (!blocked) {
      StartDownswing(*this);
    } else if (FindOneTimerPartner(0) != 0) {
      // The kind is changed after the downswing starts, and ReleaseShot reads it together with the
      // slot that FindOneTimerPartner left in action_word.
      StartDownswing(*this);
      move_param = kShotToPartner;
    } else {
      WindupGlide();
    }
    return 1;
  }
  if (move_param == kShotToPartner) return 1;
  // The threshold, 409 to 1432, is drawn again on each call, so release grows likelier as the
  // timer fills and is certain from 1433.
  if (windup_timer > (RandomNext() & 1023) + 409)
    StartDownswing(*this);
  else
    WindupGlide();
  return 1;
}

// Acts only on a player drifting away from the attacked net while between 2800 and 3800 units out
// on the side of the given line. He brakes and turns a quarter of the remaining angle back: for
// end 0, heading 700 is 444 units off 256, so it becomes 589.
void Player::WindupGlide() {
  const bool end1 = EndOf(*this) != 0;
  const std::int32_t u = end1 ? 256 : 768;
  const std::int32_t line = end1 ? -ToFixed(3300) : ToFixed(3300);
  if (!play::Within(heading, u, 226) || Abs(y - line) >= ToFixed(500)) return;
  ApplyFriction(4 * g_FrameTicks);
  heading = MaskHeading(heading + AngleDelta(heading, end1 ? 768 : 256) / 4);
}

// Takes the first fitting teammate in slot order, not the best one, and leaves his slot in
// action_word. Callers must set kShotToPartner themselves, as nothing else shows that the slot is
// meant for a pass.
std::int32_t Player::FindOneTimerPartner(std::uint32_t code) {
  if (team == nullptr) return 0;
  // With no sideways input the shooter's own side counts. Otherwise pointing to -x sets a
  // reference on +x, so that the search below, which wants the opposite side, finds a partner at
  // -x.
  const std::int32_t reference = code == 0 ? x : ((code & 4) != 0 ? ToFixed(1000) : -ToFixed(1000));
  const std::int32_t my_y = Abs(y);
  for (int s = 0; s < kOnIceSlots; ++s) {
    const Player* m = team->on_ice[s];
    if (m == nullptr || m == this) continue;
    const std::int32_t ay = Abs(m->y);
    // The partner must be between 6800 and 8600 units out and at least 900 deeper than the
    // shooter. From 6000 that means 6900 or more, and a shooter at 7700 or deeper finds nobody.
    if (ay <= ToFixed(6800) || ay >= ToFixed(8600) || ay - my_y < ToFixed(900)) continue;
    const bool opposite = reference >= 0 ? m->x < 0 : m->x > 0;
    if (!opposite || Abs(m->x) >= ToFixed(1400)) continue;
    action_word = static_cast<std::uint16_t>(s);
    return 1;
  }
  return 0;
}

// Posts the event and fills in what is known before the puck leaves. The aiming routines write
// speed and on-target words through the returned pointer afterwards, so it must stay valid until
// they finish. Null is returned when posting fails.
core::GameEvent* Player::PostShotEvent(std::int32_t type, std::int32_t value) {
  using W = core::ShotAttemptEvent;
  GameEvent* e = PostGameEvent(type, 0, g_Puck, static_cast<std::uint16_t>(value & 255));
  if (e == nullptr) return nullptr;
  e->slots[0] = roster_index;
  SetEventSide(e, side);
  SetEventControllers(e, this, nullptr);
  if (!ShotPayloadType(type)) return e;
  const std::int16_t end = EndOf(*this);
  SetShotWord(e, W::kShooterHomeFlag, static_cast<std::int32_t>(core::HomeFlag(side)));
  SetShotWord(e, W::kShooterId, PlayerId() & 0xFFF);
  SetShotWord(e, W::kShooterIsGoalie, IsGoalie() ? 1 : 0);
  SetShotWord(e, W::kController, controller != nullptr ? static_cast<std::int32_t>(controller->settings_slot) : 0);
  // The id stays 0 when no goalie is among the opponents on the ice.
  std::int32_t goalie_id = 0;
  if (const Team* other = play::Opponents(*this)) {
    for (const Player* o : other->on_ice) {
      if (o != nullptr && o->entry != nullptr && o->entry->record.IsGoalie()) {
        goalie_id = o->PlayerId();
        break;
      }
    }
  }
  SetShotWord(e, W::kOpposingGoalieId, goalie_id);
  SetShotWord(e, W::kStrength, g_GameController != nullptr ? g_GameController->manpower : 0);
  SetShotWord(e, W::kOneTimer, type == core::kEvtOneTimerShot ? 1 : 0);
  SetShotWord(e, W::kOwnHalf, (end == 0 ? y < 0 : y > 0) ? 1 : 0);
  // A sharp angle is a spot 6000 to 8600 units towards the attacked end and more than 2400 from
  // the middle.
  const bool sharp = BeyondLine(y, ToFixed(6000), end) && !BeyondLine(y, ToFixed(8600), end) && Abs(x) > ToFixed(2400);
  SetShotWord(e, W::kSharpAngle, sharp ? 1 : 0);
  SetShotWord(e, W::kPeriod, g_PeriodNumber);
  SetShotWord(e, W::kMinute, g_ClockMinutes);
  SetShotWord(e, W::kSecond, g_ClockSeconds);
  return e;
}

void Player::ReleaseShot() {
  if (!Carries(*this)) return;
  Puck& puck = *g_Puck;
  const std::int16_t end = EndOf(*this);
  std::int32_t net_x = 0, net_y = 0;
  NetPosition(*this, net_x, net_y);
  // 1. Dump-ins: into the corner across the ice, or along his own side.
  const std::uint8_t code = puck.blue_line_code;
  // With one of the three excluded codes the dump-in is skipped and the same kind runs on to the
  // ordinary shot below. It matches no case in the switch, so that shot keeps its full bonus and
  // has no event.
  if ((move_param == kShotSlapOrCrossIce || move_param == kShotDumpInSide) && code != 1 && code != 3 && code != 4) {
    std::int32_t lift = 400;
    // Three times in four the lift is 400; otherwise it is drawn from 400 to 1423.
    if ((RandomNext() & 3) == 0) lift = (RandomNext() & 1023) + 400;
    std::int32_t tx = x >= 0 ? -4900 : 4900;
    if (Abs(y) > ToFixed(3800)) tx /= 2;
    std::int32_t speed_out = shot_speed;
    if (move_param == kShotDumpInSide) {
      // The far-side target is flipped to his own side. From wider than 3400 the shot loses a
      // quarter of its speed and the target moves in by an eighth, from 4900 to 4288.
      tx = -tx;
      if (Abs(x) > ToFixed(3400)) {
        speed_out -= speed_out / 4;
        tx -= tx / 8;
      }
    }
    puck.Shoot(ToFixed(tx), net_y, ToFixed(lift), speed_out, shot_accuracy, facing, aim_offset);
    GameEvent* e = PostGameEvent(core::kEvtDumpIn, 0, this, 170);
    SetEventSide(e, side);
    if (e != nullptr) {
      SetPayloadWord(*e, core::DumpInEvent::kSide, side);
      SetPayloadWord(*e, core::DumpInEvent::kValue, 170);
    }
    play::ReleasePuck();
    puck_lockout_timer = kDumpInLockout;
    if (team != nullptr) team->FlagLeadingSkaters();
    return;
  }
  // 2. Clearing shots: up the boards or out of the zone.
  if (move_param == kShotClearBackhand || move_param == kShotClearWrist) {
    // Tells which way he is clearing: over 256 is towards +x (heading 0 gives 512), under 256
    // towards -x (heading 512 gives 0).
    const std::int32_t e = Abs(static_cast<std::int32_t>(target_facing) - 512);
    const std::int32_t sign = y <= 0 ? 1 : -1;
    std::int32_t tx = 0, ty = 0;
    if (Abs(y) > ToFixed(8100)) {
      if (x > ToFixed(1000) && e > 256) {
        tx = puck.x + ToFixed(100), ty = puck.y + sign * ToFixed(50);
      } else if (x < -ToFixed(1000) && e < 256) {
        tx = puck.x - ToFixed(100), ty = puck.y + sign * ToFixed(50);
      } else {
        // From the middle, or when not clearing outwards, the puck is sent past the goal line
        // towards the end boards, 2000 units to the side he aims at.
        ty = y <= 0 ? -ToFixed(9800) : ToFixed(9800);
        tx = e > 256 ? x + ToFixed(2000) : x - ToFixed(2000);
      }
    } else {
      tx = puck.x + (x >= 0 ? ToFixed(700) : -ToFixed(700));
      ty = puck.y + sign * ToFixed(100);
    }
    const std::int32_t lift = ((RandomNext() & 15) + 3) * 100;
    // Speed depends on depth: 95 at the goal line (8600), 83 at 7000, and never under 37 however
    // far up the ice he is.
    std::int32_t whole = (Abs(y >> 16) - 8600) / 128;
    if (whole < -58) whole = -58;
    whole += 95;
    const std::int32_t manpower = g_GameController != nullptr ? g_GameController->manpower : 0;
    // Manpower is one signed number for both teams, so the sign that earns the extra 68 is
    // negative for side 0 and positive for side 1.
    if ((side == 0 && manpower < 0) || (side == 1 && manpower > 0)) whole += 68;
    puck.Shoot(tx, ty, ToFixed(lift), ToFixed(whole), shot_accuracy, facing, aim_offset);
    play::ReleasePuck();
    puck_lockout_timer = kShotLockout;
    return;
  }
  // 3. The wind-up's bonus: its timer in whole units over 23.
  std::int32_t bonus = ToFixed(windup_timer) / 23;
  const std::int32_t lift_byte = ((windup_timer >> 5) + 100) & 0xFF;
  GameEvent* event = nullptr;
  // 4. A shot turned into a pass to the one-timer partner.
  if (move_param == kShotToPartner && action_word < 6 && action_word != slot) {
    const Player* partner = team != nullptr ? team->on_ice[action_word] : nullptr;
    // The partner may have left the ice since he was chosen; the shot then goes ahead as a plain
    // slap shot. If ScriptedPass fails instead, the kind stays as it is and the shot runs through
    // the default case with no event.
    if (partner == nullptr) {
      move_param = kShotSlapRandomHold;
    } else if (g_GameController != nullptr) {
      g_GameController->pass_mode = 1;
      g_GameController->pass_first_role = static_cast<std::uint8_t>(partner->position);
      if (ScriptedPass() != 0) {
        GameEvent* e = PostShotEvent(core::kEvtSlapShot, lift_byte);
        SetShotWord(e, core::ShotAttemptEvent::kDisplaySpeed, DisplayShotSpeed(shot_speed + bonus));
        return;
      }
    }
  }
  // 5. The event by kind, and what the kind does to the bonus.
  switch (move_param) {
    case kShotSlapRandomHold: {
      event = PostShotEvent(core::kEvtSlapShot, lift_byte);
      const std::int32_t blue = ToFixed(g_RinkGeometry != nullptr ? g_RinkGeometry->blue_line : 2800);
      const bool heavy = entry != nullptr && entry->record.Raw(GamePlayerRecord::F1) != 0;
      // A slap shot from between the blue line and 4300, taken by a slow-moving player with the
      // record's flag set, gets four times the bonus: about 285 instead of 71 for a full wind-up.
      if (speed < ToFixed(26) && BeyondLine(y, blue, end) && !BeyondLine(y, ToFixed(4300), end) && heavy) bonus *= 4;
      break;
    }
    case kShotOneTimerSnap:
      event = PostShotEvent(core::kEvtOneTimerSnap, lift_byte);
      bonus /= 2;
      break;
    case kShotQuickWrist:
      event = PostShotEvent(core::kEvtWristShot, lift_byte);
      bonus /= 2;
      break;
    case kShotQuickBackhand:
      event = PostShotEvent(core::kEvtBackhandShot, lift_byte);
      bonus /= 2;
      break;
    default:
      break;
  }
  // 6.
  if (IsHuman(*this)) {
    DirectionInput view;
    ReadControllerDirection(Device(*this), view, 0);
    HumanAimAndShoot(view.code, bonus, event);
  } else {
    AimAndShoot(bonus, event);
  }
}

// The computer's aim: it picks the side of the net with the wider gap beside the goalie, or the
// centre when there is no goalie.
std::int32_t Player::AimAndShoot(std::int32_t bonus, core::GameEvent* event) {
  if (!Carries(*this)) return 1;
  Puck& puck = *g_Puck;
  const bool end1 = EndOf(*this) != 0;
  // The posts swap with the end so that post1 has the larger heading seen from in front, which
  // makes both gaps below positive while the goalie stands between them.
  const std::int32_t post1 = end1 ? ToFixed(400) : -ToFixed(400);
  const std::int32_t post2 = -post1;
  const std::int32_t goal_line = end1 ? -ToFixed(8600) : ToFixed(8600);
  std::int32_t tx = 0;
  if (const Player* goalie = OpposingGoalie(*this)) {
    const std::uint16_t g = HeadingOf(puck, *goalie);
    std::uint16_t a1 = 0, a2 = 0;
    HeadingTo(a1, puck.x, puck.y, post1, goal_line);
    HeadingTo(a2, puck.x, puck.y, post2, goal_line);
    // From (0, 6000) at end 0 the posts lie at about 281 and 231. A goalie at heading 262 leaves
    // gaps of about 19 and 31, so the shot goes to post2. A negative gap means he is outside that
    // post, and the aim is halfway to the other one.
    const std::int32_t d1 = AngleDelta(g, a1), d2 = AngleDelta(a2, g);
    if (d1 < 0)
      tx = post2 / 2;
    else if (d2 < 0)
      tx = post1 / 2;
    else
      tx = d1 > d2 ? post1 : post2;
  }
  const std::int32_t lift = Abs(y) <= ToFixed(6600) ? 100 : 360;
  const std::int32_t speed_out = shot_speed + bonus;
  puck.Shoot(tx, goal_line, ToFixed(lift), speed_out, shot_accuracy + 10 * SimDifficulty(), facing, aim_offset);
  SetShotWord(event, core::ShotAttemptEvent::kDisplaySpeed, DisplayShotSpeed(speed_out));
  play::ReleasePuck();
  // Must follow Shoot, since it judges the puck's new heading.
  ShotOnNetInfo(event);
  puck_lockout_timer = kShotLockout;
  return 1;
}

std::int32_t Player::HumanAimAndShoot(std::uint32_t code, std::int32_t bonus, core::GameEvent* event) {
  if (!Carries(*this)) return 1;
  std::int32_t speed_out = shot_speed + bonus;
  // A person's backhand keeps three quarters of its speed, worked on whole units: 100.5 becomes
  // 75.
  if (move_param == kShotQuickBackhand) speed_out = ((speed_out >> 16) * 3) << 14;
  SetShotWord(event, core::ShotAttemptEvent::kDisplaySpeed, DisplayShotSpeed(speed_out));
  const AimOffset aim = kHumanAim[code & 15];
  std::int32_t net_x = 0, net_y = 0;
  NetPosition(*this, net_x, net_y);
  g_Puck->Shoot(net_x + ToFixed(aim.x), net_y, ToFixed(200 + aim.lift), speed_out, shot_accuracy, facing, aim_offset);
  play::ReleasePuck();
  ShotOnNetInfo(event);
  puck_lockout_timer = kShotLockout;
  return 1;
}

// Judges the launched puck by heading alone: it counts as on target when the two edges, 850 units
// either side of centre, lie on opposite sides of its path. A path exactly on an edge does not
// count.
void Player::ShotOnNetInfo(core::GameEvent* event) {
  if (event == nullptr || g_Puck == nullptr) return;
  Puck& puck = *g_Puck;
  const std::int32_t goal_line = play::AttackedGoalLine(*this);
  std::uint16_t a1 = 0, a2 = 0;
  HeadingTo(a1, puck.x, puck.y, -ToFixed(850), goal_line);
  HeadingTo(a2, puck.x, puck.y, ToFixed(850), goal_line);
  const std::int32_t d1 = AngleDelta(puck.heading, a1), d2 = AngleDelta(puck.heading, a2);
  const bool on_net = (d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0);
  event->value = on_net ? 1 : 0;
  SetShotWord(event, core::ShotAttemptEvent::kOnTarget, on_net ? 1 : 0);
  if (const Player* goalie = OpposingGoalie(*this)) {
    const std::uint16_t h = HeadingOf(puck, *goalie);
    const std::int32_t e1 = AngleDelta(h, a1), e2 = AngleDelta(h, a2);
    // Both edges on the same side of the goalie's direction mean he is not covering the mouth. The
    // margin of 9 units (about 3 degrees) is measured from the -850 edge.
    if (((e1 < 0) == (e2 < 0)) && Abs(e1) > 9) puck.shot_flags |= Puck::kShotOpenNet;
  }
  // The team keeps no strength-situation flags of its own: word 0 stays 0.
  SetShotWord(event, core::ShotAttemptEvent::kFlags, 0);
  event->param3 = 0;
}

// Chooses how to meet an incoming pass and marks the request that OneTimerAction works under. Too
// far from the net, past the goal line or without a puck, it changes nothing.
void Player::PrepareOneTimer(std::int32_t force_deflect) {
  const Actor* net = AttackedNet(*this);
  const std::int32_t to_net = play::DistanceOf(*this, net);
  if (to_net > ToFixed(8000) || Abs(y) > ToFixed(8600) || g_Puck == nullptr) return;
  windup_timer = 0;
  requests |= kRequestOneTimer;
  const Puck& puck = *g_Puck;
  const std::int32_t to_puck = play::DistanceOf(*this, &puck);
  // Both values are 16.16, so the quotient is a plain count: 1500 units at speed 100 gives 15. For
  // a puck at rest the divisor is 1, which avoids a division by zero and gives a count far too
  // large for a deflection.
  const std::int32_t ticks = to_puck / (puck.speed != 0 ? puck.speed : 1);
  if (force_deflect != 0 || (ticks < 19 && to_net < ToFixed(1700))) {
    // A deflection leaves him no time to turn, so he keeps his facing and the offset holds the
    // turn to the reception heading.
    target_facing = facing;
    aim_offset = static_cast<std::int16_t>(AngleDelta(facing, ReceptionHeading()));
    SetAnimState(AC_DEFLECT_ON_ICE, 0, 1, 1.0f);
    move_param = kShotDeflection;
    return;
  }
  const std::int32_t aim_x = g_GameController != nullptr ? g_GameController->pass_aim_x : 0;
  const std::int32_t aim_y = g_GameController != nullptr ? g_GameController->pass_aim_y : 0;
  std::uint16_t f = 0;
  HeadingTo(f, x, y, aim_x, aim_y);
  const std::uint16_t to_puck_heading = HeadingOf(*this, puck);
  // Below 512 the puck lies on his -x side, above it on his +x side. When it comes from across the
  // middle he turns halfway towards it: facing 200 with the puck at 400 gives 300.
  const std::int32_t m = MaskHeading(to_puck_heading - 256);
  if ((m < 512 && x > -ToFixed(500)) || (m >= 513 && x < ToFixed(500)))
    f = MaskHeading(f + AngleDelta(f, to_puck_heading) / 2);
  target_facing = f;
  const std::uint8_t hand = play::Handedness(*this);
  // The forehand reaches 128 units (45 degrees) beyond the net line on one side, set by
  // handedness. With hand 0 a net at -128 or less needs the backhand; with hand 1 it takes more
  // than +128.
  const std::int32_t n = AngleDelta(f, HeadingToNet(*this)) + (hand == 1 ? -128 : 128);
  if (n < 1) {
    aim_offset = kAimOffset;
    if (hand == 0) {
      move_param = kShotOneTimerBackhand;
      SetAnimState(AC_WINDUP_ONETIME_BACK, 0, 1, 1.0f);
      return;
    }
  } else {
    aim_offset = -kAimOffset;
    if (hand == 1) {
      move_param = kShotOneTimerBackhand;
      SetAnimState(AC_WINDUP_ONETIME_BACK, 0, 1, 1.0f);
      return;
    }
  }
  move_param = kShotOneTimerSnap;
  // Under 20 ticks there is time for just the short snap wind-up. The kind is the same either way,
  // and OneTimerAction tells the two apart by the action.
  SetAnimState(ticks < 20 ? AC_WINDUP_ONETIME_SNAP : AC_WINDUP_SLAP, 0, 1, 1.0f);
}

// Runs each step of a one-timer: wait for the puck, start the downswing on reception, then shoot
// on a later call. The pick-up is tried first so that the carrier tests below see its result.
std::int32_t Player::OneTimerAction() {
  // 1.
  TryPickUpLoosePuck();
  TurnFacing(2);
  if (windup_timer < kWindupRelease) windup_timer = static_cast<std::int16_t>(windup_timer + g_FrameTicks);
  if (g_Puck == nullptr) return 1;
  Puck& puck = *g_Puck;
  const bool mine = puck.carrier == this;
  const bool other = puck.carrier != nullptr && !mine;
  const auto end_it = [this](bool clear_kind) {
    SetAnimState(AC_SKATE_FORWARD, 0, 1, 1.0f);
    if (clear_kind) move_param = 0;
    requests &= ~kRequestOneTimer;
  };
  // 2. Waiting for the puck.
  if (move_param != kShotDeflection && move_param != kShotOneTimerReleased) {
    std::int32_t before = 0;
    DistanceTo(before, prev_x, prev_y, puck.prev_x, puck.prev_y);
    // He waits as long as nobody else has the puck and it is no farther away than in the previous
    // positions. Once it moves off, the attempt ends.
    if (!other && play::DistanceOf(*this, &puck) <= before) {
      if (mine) {
        if (move_param == kShotOneTimerBackhand)
          SetAnimState(AC_SHOT_ONETIME_BACK_DOWNSWING, 0, 1, 1.0f);
        else if (current_action == AC_WINDUP_ONETIME_SNAP)
          SetAnimState(AC_SHOT_ONETIME_SNAP_DOWNSWING, 0, 1, 1.0f);
        else
          SetAnimState(AC_SHOT_ONETIME_DOWNSWING, 0, 1, 1.0f);
        // This mark makes the next call skip the waiting step and go on to the shot.
        move_param = kShotOneTimerReleased;
      }
    } else {
      end_it(false);
    }
    return 1;
  }
  // 3. Released or deflecting: somebody else's puck ends it.
  if (other) {
    end_it(true);
    return 1;
  }
  if (!mine) {
    if (move_param == kShotDeflection &&
        (!play::PassInFlight() || play::Within(puck.heading, HeadingOf(*this, puck), 256)))
      end_it(true);
    return 1;
  }
  // 4. He has it: shoot at once, or muff it.
  const std::int32_t f = MaskHeading(facing - aim_offset);
  // The net must be within 308 units (about 108 degrees) of his stick line. A control of 67 or
  // more never muffs, while 0 succeeds for 61 of the 128 draws. The random number is drawn only if
  // the angle passes, so swapping the tests would change the random sequence.
  if (Abs(AngleDelta(f, HeadingToNet(*this))) < 308 && puck_control + 60 >= (RandomNext() & 127)) {
    // The timer is cut to 15, which limits the bonus to 45 units.
    if (windup_timer > 15) windup_timer = 15;
    const std::int32_t bonus = ToFixed(windup_timer * 3);
    if (move_param == kShotDeflection) {
      PostGameEvent(core::kEvtPuckGlancedOffPlayer, side, this, 0);
    }
    // The event value falls as the wait grows: 190 for a timer of 0 or 1, 130 at 2 and 0 at 15.
    GameEvent* e = PostShotEvent(core::kEvtOneTimerShot, windup_timer < 2 ? 190 : (15 - windup_timer) * 10);
    if (IsHuman(*this)) {
      DirectionInput view;
      ReadControllerDirection(Device(*this), view, 0);
      HumanAimAndShoot(view.code, bonus, e);
    } else {
      AimAndShoot(bonus, e);
    }
    // The release cleared the mark; this shot is the one-timer.
    g_LastShotOneTimer = 1;
  } else {
    // The muffed puck rolls off his stick, slow and bouncing.
    play::ReleasePuck();
    puck.speed /= 8;
    puck.base_speed /= 8;
    puck.vertical_speed = ToFixed((RandomNext() & 7) + 11);
    puck_lockout_timer = kShotLockout;
  }
  // A deflection closes its own request here. The other one-timers keep theirs until OnShotAnim
  // sees the end of the clip.
  if (move_param == kShotDeflection) {
    move_param = 0;
    requests &= ~kRequestOneTimer;
  }
  return 1;
}

// Returns 1 when a shot or wind-up was started. It returns 0 otherwise, even when it has searched
// for a pass, and the order of the cases sets their priority.
std::int32_t Player::CarrierShootDecision() {
  const std::int16_t end = EndOf(*this);
  const core::GameSetup* setup = core::g_GameSetup;
  // 1. A tired line dumps the puck in to change: tired as its coach and its goalie
  // judge it, the mean of the five skaters above the limit. (Twice the limit over the
  // six slots, the goalie's untiring zero among them, called a line tired at two
  // fifths of the limit: it iced the puck again and again, and the coach, who
  // changes only above the limit, sent the same line back out after each icing.)
  if (setup != nullptr && setup->icing != 0 && !BeyondLine(y, 0, end) && (requests & kRequestCarryUpIce) == 0 &&
      setup->line_change != 0 && g_GameController != nullptr && g_GameController->situation == kSituationLivePlay &&
      team != nullptr) {
    if (team->AverageSlotFatigue(0, 5) > g_LineFatigueLimit) {
      StartWindup();
      return 1;
    }
  }
  // 2. Composure: a calm shooter waits while the goalie is set.
  const std::int32_t r = entry != nullptr ? static_cast<std::int32_t>(entry->record.Raw(GamePlayerRecord::R6)) : 0;
  // A higher rating makes k smaller, so the goalie is looked at sooner: r = 60 gives about 410 and
  // a threshold near 614, r = 160 gives 0 and 1024, and r = 0 puts the threshold below zero.
  const std::int32_t k = core::FastFloatToInt((200.0f / static_cast<float>(r + 40) - 1.0f) * 409.6f);
  const Player* goalie = OpposingGoalie(*this);
  bool ready = true;
  // From here on, not ready means that the goalie is out of his crouch. That lets the shooter go
  // on before his timer has run out, and shoot at once inside the band.
  if (possession_timer < 1024 - k && goalie != nullptr) ready = goalie->current_action == AC_CROUCH_GOALIE;
  if (ready && possession_timer != 0) return 0;
  // 3. The last seconds of a period.
  if (g_PeriodClock != nullptr && g_PeriodClock->GetState() == GameClock::kRunning &&
      g_PeriodClock->GetValue() < ToFixed(5) && Abs(y) < ToFixed(8600)) {
    StartShot();
    return 1;
  }
  // 4. An empty net.
  const Team* other = play::Opponents(*this);
  if (other != nullptr && GoalieState(other->side) == kGoaliePulled) {
    // With icing on and his team not short of players he must be 200 past centre before shooting
    // at the empty net. Otherwise he may try from 2800 inside his own half.
    const bool far_line = setup != nullptr && setup->icing != 0 && team != nullptr && team->manpower >= 0;
    if (!BeyondLine(y, far_line ? ToFixed(200) : -ToFixed(2800), end)) return 0;
    if (BeyondLine(y, ToFixed(8600), end)) return 0;
    StartShot();
    return 1;
  }
  // 5. The shooting band.
  if (!BeyondLine(y, ToFixed(4600), end) || BeyondLine(y, ToFixed(8400), end)) return 0;
  if (!ready) {
    StartShot();
    return 1;
  }
  const std::int32_t d = Abs(y);
  if (Abs(x) >= ToFixed(3000)) {
    SearchPass(&Player::AttackPassScore);
    return 0;
  }
  const std::int32_t px = g_Puck != nullptr ? g_Puck->x : x;
  // The goalie is on the other side of the middle from the puck, so from deeper than 6600 he
  // shoots at the open side.
  if (goalie != nullptr && ((goalie->x < 0 && px > 0) || (goalie->x > 0 && px < 0)) && d > ToFixed(6600)) {
    StartShot();
    return 1;
  }
  // The remainder is signed, so zero and negative values fail as well and lead to the pass search.
  if (d > ToFixed(5600) && RandomRemainder(3) > 0) {
    StartShot();
    return 1;
  }
  SearchPass(&Player::AttackPassScore);
  return 0;
}

// Result 2 is the frame on which the puck leaves, and result 1 ends the clip and clears the
// request that was running. After a one-timer the puck is already gone, so ReleaseShot stops at
// its carrier check.
void Player::OnShotAnim(int result) {
  if (result == 2) {
    ReleaseShot();
    return;
  }
  if (result != 1) return;
  SetAnimState(AC_SKATE_FORWARD, 0, 1, 1.0f);
  if ((requests & kRequestOneTimer) != 0)
    requests &= ~kRequestOneTimer;
  else
    requests &= ~kRequestShotWindup;
}

// The pass request is held until the clip ends; the player then goes back to the stance that fits
// him.
void Player::OnPassAnim(int result) {
  if (result != 1) return;
  if (IsGoalie())
    SetAnimState(AC_CROUCH_GOALIE, 0, 1, 1.0f);
  else
    SetAnimState(skating_backwards != 0 ? AC_SKATE_BACKWARDS : AC_SKATE_2HAND_FAST, 0, 1, 1.0f);
  requests &= ~kRequestAfterPass;
}

}  // namespace game
