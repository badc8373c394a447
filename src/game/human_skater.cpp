// A person's skater: the stick or pad read as a direction, the carrier's controls
// (shots, passes, the drop pass, the burst), the controls without the puck (the
// switch request, stick play, one-timers, body checks, backward skating), and the
// button polls that other actions use to let a person switch or skate freely.
#include <cstdint>

#include "core/fixed_math.h"
#include "game/action_codes.h"
#include "game/game_controller.h"
#include "game/play_helpers.h"
#include "input/controller.h"
#include "input/controller_manager.h"

namespace game {

using play::Carries;

namespace {

constexpr std::int32_t kStickDeadZone = 0x4000;   // a quarter of the stick's travel
constexpr std::int32_t kStickLive = 0xC000;       // the travel beyond the dead zone
constexpr std::int32_t kDropPassSpeed = 0x98A3D;  // 9.54

// The pad code of each stick octant, from +x round to -y.
constexpr std::uint8_t kOctantCode[8] = {1, 3, 2, 6, 4, 12, 8, 9};

// The heading of each pad code; -1 for codes that hold no single direction.
constexpr std::int16_t kPadHeading[16] = {-1, 0, 256, 128, 512, -1, 384, -1, 768, 896, -1, -1, 640, -1, -1, -1};

const input::Controller* Device(const Player& p) { return p.controller != nullptr ? p.controller->device : nullptr; }
bool Pressed(const Player& p, std::uint32_t button) { return input::ButtonPressed(button, Device(p), 1) != 0; }
bool Held(const Player& p, std::uint32_t button) { return input::ButtonHeld(button, Device(p), 1) != 0; }

bool FullControls(const Player& p) { return p.controller != nullptr && p.controller->layout_option != 0; }
bool TurningAround(const Player& p) {
  return p.current_action == AC_SKATE_180_LEFT || p.current_action == AC_SKATE_180_RIGHT;
}

std::int32_t Scaled(std::int32_t speed, std::int32_t magnitude) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(speed) * magnitude) >> 16);
}

// The steering every human skater shares: where he wants to go and how fast.
// Returns whether there was a direction.
bool Steer(Player& p, const DirectionInput& dir, std::int32_t limit) {
  p.base_speed = Scaled(limit + p.burst_speed, dir.magnitude);
  if (dir.heading < 0) {
    p.desired_heading = p.heading;
    p.base_speed = 0;
    if (p.skating_backwards == 0) p.target_facing = p.heading;
    return false;
  }
  p.desired_heading = MaskHeading(dir.heading);
  return true;
}

// Skating backwards with a direction: he keeps facing up the ice until the
// direction takes him too far round.
void SteerBackwards(Player& p, const DirectionInput& dir) {
  if (!TurningAround(p)) {
    if (p.FaceUpIce() > 226) p.skating_backwards = 0;
  } else {
    p.target_facing = MaskHeading(dir.heading);
  }
}

void BurstByHold(Player& p) {
  if (Held(p, input::kButtonBodyCheck)) {
    if (p.skating_backwards != 0)
      p.BurstOff();
    else
      p.BurstOn();
  } else if (p.burst_speed != 0) {
    p.BurstOff();
    p.check_target = nullptr;
  }
}

}  // namespace

void ReadControllerDirection(const input::Controller* controller, DirectionInput& out, std::int32_t absolute) {
  out = DirectionInput{};
  if (controller == nullptr) return;
  std::uint32_t stick[2] = {0, 0};
  if (input::ReadStickVector(controller, stick, absolute) != 0) {
    // A peer may send anything: the magnitude is held to 0..1.0.
    std::int64_t m = static_cast<std::int32_t>(stick[1]);
    if (m < 0) m = 0;
    if (m > kFixedOne) m = kFixedOne;
    if (m <= kStickDeadZone) return;
    out.magnitude = core::FixedDiv(static_cast<std::int32_t>(m) - kStickDeadZone, kStickLive);
    out.heading = static_cast<std::int32_t>((stick[0] & 0xFFFFu) >> 6);
    out.code = kOctantCode[((out.heading + 64) >> 7) & 7];
    return;
  }
  out.code = input::ReadDirectionPad(controller, absolute) & 15u;
  out.heading = kPadHeading[out.code];
  out.magnitude = out.code != 0 ? kFixedOne : 0;
}

std::int32_t Player::HumanSkaterThink() {
  if (controller == nullptr) return 1;
  // The receiver a person's pass would go to shows his mark, and only he: no one shows it
  // while the person's skater has no receiver or no puck.
  const auto mark = static_cast<std::uint8_t>(controller->settings_slot);
  const bool carries = Carries(*this);
  Player* best = nullptr;
  if (carries) {
    pass_aim_heading = desired_heading;
    best = BestHumanPassReceiver(pass_aim_heading);
  }
  for (Player* m : team->on_ice) {
    if (m != nullptr && m->pass_target_marker == mark) m->pass_target_marker = 0;
  }
  if (best != nullptr) best->pass_target_marker = mark;
  if (carries) return HumanCarrierControl();
  const bool full = FullControls(*this);
  Puck* puck = g_Puck;
  // 1.
  TryPickUpLoosePuck();
  // 2. Stick play with the wrist-shot button.
  if (full && Pressed(*this, input::kButtonWristShot)) {
    if (g_PlayerAnimTest == 0) {
      if (TryHook() != 0 || TrySlideBlock() != 0) return 1;
      const Player* carrier = puck != nullptr ? puck->carrier : nullptr;
      if (carrier != nullptr && puck->controlling_team != team &&
          Abs(AngleDelta(carrier->facing, play::HeadingOf(*this, *carrier))) > 256) {
        KneelBlock();
        action = &Player::HookOrBlockAction;
        return 1;
      }
    } else {
      action_word = 0;
    }
  }
  // 3. Steering; the puck or the player to check pulls the heading in.
  DirectionInput dir;
  ReadControllerDirection(Device(*this), dir, 0);
  if (Steer(*this, dir, speed_limit)) {
    if (skating_backwards == 0) {
      target_facing = desired_heading;
      if (check_target == nullptr && puck != nullptr && puck->carrier == nullptr) {
        check_target = puck;
        check_target_slot = 0;
      }
      if (HasCheckTarget()) {
        const RegistryPair* pair = play::PairOf(*this, check_target);
        if (pair != nullptr && pair->distance < ToFixed(2000)) {
          if (play::Within(pair->heading, desired_heading, 170)) desired_heading = MaskHeading(pair->heading);
        } else {
          check_target = nullptr;
        }
      }
    } else {
      SteerBackwards(*this, dir);
    }
  }
  // 4., 5. The switch requests.
  if (Pressed(*this, input::kButtonPass)) return 22;
  if (full && Pressed(*this, input::kButtonDrop)) return 24;
  // 6. The slap-shot button: a one-timer, a team-mate's one-timer, or a check.
  if (Pressed(*this, input::kButtonSlapShot)) {
    if (g_PlayerAnimTest != 0) {
      requests = kRequestCreated | kRequestHumanControl;
      return 1;
    }
    if (play::PassInFlight()) {
      Player* target = puck->pass_target;
      if (target == this) {
        PrepareOneTimer(0);
        return 1;
      }
      if (target->side == side && puck->last_carrier_side == side && target->requests < kRequestHumanControl) {
        target->PrepareOneTimer(0);
        return 23;
      }
    }
    if (!full) {
      LookForBodyCheck();
      return 1;
    }
    if (puck != nullptr && puck->shot_countdown > 0 && puck->carrier == nullptr && puck->last_carrier_side == side)
      return 1;
    StickCheck();
    return 1;
  }
  // 7. Simple controls: the check button only bursts.
  if (!full) BurstByHold(*this);
  // 8. Backward skating.
  if (full && Pressed(*this, input::kButtonFlip)) {
    if (skating_backwards == 0) {
      TurnToBackwards();
      return 1;
    }
    if (!TurningAround(*this)) skating_backwards = 0;
  }
  // 9. Full controls: the body check.
  if (full) {
    if (Pressed(*this, input::kButtonBodyCheck)) {
      if (g_PlayerAnimTest != 0) {
        requests = kRequestCreated | kRequestHumanControl;
        return 1;
      }
      LookForBodyCheck();
      if (skating_backwards == 0) BurstOn();
      return 1;
    }
    if (g_PlayerAnimTest == 0) BurstByHold(*this);
  }
  // 10.
  if (g_PlayerAnimTest == 0 && (requests & (kRequestOneTimer | kRequestShotWindup)) == 0) UpdateSkatingAnimation();
  return 1;
}

std::int32_t Player::HumanCarrierControl() {
  check_target = nullptr;
  check_target_slot = 0;
  const bool full = FullControls(*this);
  if (full && Pressed(*this, input::kButtonWristShot)) {
    StartQuickShot();
    return 1;
  }
  DirectionInput dir;
  ReadControllerDirection(Device(*this), dir, 0);
  if (Steer(*this, dir, speed_limit_puck)) {
    if (skating_backwards != 0)
      SteerBackwards(*this, dir);
    else
      target_facing = desired_heading;
  }
  const bool simple_pass = controller != nullptr && controller->assist_c != 0;
  if (!simple_pass) {
    if (Pressed(*this, input::kButtonPass)) return HumanPass(kPassFlat);
    if (Pressed(*this, input::kButtonFlip)) return HumanPass(kPassLifted);
  } else if (Pressed(*this, input::kButtonPass)) {
    return HumanPass(kPassByLane);
  }
  if (full && Pressed(*this, input::kButtonDrop)) {
    DropPass();
    return 1;
  }
  if (Pressed(*this, input::kButtonSlapShot)) {
    if (controller != nullptr && controller->assist_b != 0)
      StartShot();
    else
      StartSlapShot();
    return 1;
  }
  if (Held(*this, input::kButtonBodyCheck)) {
    if (full) BurstOn();
  } else if (burst_speed != 0) {
    BurstOff();
    check_target = nullptr;
  }
  UpdateSkatingAnimation();
  return 1;
}

void Player::DropPass() {
  if (!Carries(*this)) return;
  Puck& puck = *g_Puck;
  puck.SetPassTarget(nullptr);
  play::ReleasePuck();
  play::SetPuckCourse(puck, heading + 512, kDropPassSpeed);
  puck_lockout_timer = 1350;
}

std::int32_t Player::PollSwitchButtons() {
  if (Carries(*this) || controller == nullptr) return 1;
  if (Pressed(*this, input::kButtonPass)) return 22;
  if (Pressed(*this, input::kButtonDrop)) return 24;
  return 1;
}

std::int32_t Player::PollFaceoffButtons() {
  if (faceoff_role == 1) return 1;
  const std::int32_t r = PollSwitchButtons();
  if (r == 22 && !IsGoalie() && g_GameController != nullptr && g_GameController->penalty_shot_side != 255) return 24;
  return r;
}

std::int32_t Player::HumanFreeSkate() {
  DirectionInput dir;
  ReadControllerDirection(Device(*this), dir, 0);
  if (Steer(*this, dir, speed_limit)) {
    check_target = nullptr;
    if (skating_backwards != 0) {
      if (!TurningAround(*this)) {
        const std::int32_t own_end = play::EndOf(*this) == 0 ? 768 : 256;
        if (play::Within(dir.heading, own_end, 267))
          target_facing = MaskHeading(dir.heading - 512);
        else
          skating_backwards = 0;
      }
    } else {
      target_facing = desired_heading;
    }
  }
  if (Pressed(*this, input::kButtonPass)) return 22;
  if (Pressed(*this, input::kButtonFlip) && skating_backwards == 0) {
    TurnToBackwards();
    return 1;
  }
  if (Pressed(*this, input::kButtonBodyCheck)) {
    LookForBodyCheck();
    if (skating_backwards == 0) BurstOn();
    return 1;
  }
  BurstByHold(*this);
  UpdateSkatingAnimation();
  return 1;
}

}  // namespace game
