// The direction pad turned to the camera's view, and the stick vector.
#include <algorithm>

#include "core/fixed_math.h"
#include "input/controller_manager.h"

namespace input {
namespace {

// Game thread: the octant the camera looks along, and whether a camera fixed it.
uint32_t g_ViewOctant = 0;
bool g_ViewLocked = true;

// One eighth of a turn: a single direction goes to the diagonal towards the next one on
// the ring (down, left, up, right), a diagonal to its later direction, and opposite or
// three-way combinations collapse.
constexpr uint8_t kEighthTurn[16] = {0, 9, 3, 1, 6, 0, 2, 3, 12, 8, 0, 9, 4, 12, 6, 0};

uint32_t QuarterTurn(uint32_t c) { return ((c >> 1) & 7) | ((c & 1) << 3); }
uint32_t HalfTurn(uint32_t c) { return ((c >> 2) & 3) | ((c & 3) << 2); }
uint32_t ThreeQuarterTurn(uint32_t c) { return ((c >> 3) & 1) | ((c & 7) << 1); }

constexpr int32_t kOne = 0x10000;

}  // namespace

uint32_t TurnDirectionPad(uint32_t code, uint32_t octant) {
  code &= 15;
  uint32_t turned = code;
  switch ((octant >> 1) & 3) {
    case 1: turned = QuarterTurn(code); break;
    case 2: turned = HalfTurn(code); break;
    case 3: turned = ThreeQuarterTurn(code); break;
    default: break;
  }
  return (octant & 1) ? kEighthTurn[turned] : turned;
}

uint32_t ReadDirectionPad(const Controller* controller, int raw) {
  uint32_t code = 0;
  if (ButtonHeld(kButtonDown, controller, 0)) code |= kPadDown;
  if (ButtonHeld(kButtonLeft, controller, 0)) code |= kPadLeft;
  if (ButtonHeld(kButtonUp, controller, 0)) code |= kPadUp;
  if (ButtonHeld(kButtonRight, controller, 0)) code |= kPadRight;
  return raw ? code : TurnDirectionPad(code, g_ViewOctant);
}

void SetControlViewAngle(int32_t angle) {
  if (g_ViewLocked) return;
  g_ViewOctant = static_cast<uint32_t>((static_cast<int64_t>(angle) + 4096) >> 13) & 7;
}

void LockControlViewAngle(int32_t angle) {
  if (angle == -1) {
    g_ViewLocked = false;
    return;
  }
  g_ViewLocked = true;
  g_ViewOctant = static_cast<uint32_t>(angle >> 13) & 7;
}

uint32_t ControlViewOctant() { return g_ViewOctant; }

int ReadStickVector(const Controller* controller, uint32_t out[2], int /*absolute*/) {
  if (!controller || !controller->stick_present) return 0;
  const int32_t a = kOne - core::FixedDiv(controller->stick_x * kOne, 128 * kOne);
  const int32_t b = kOne - core::FixedDiv(controller->stick_y * kOne, 128 * kOne);
  out[0] = static_cast<uint32_t>(core::FixedAtan2(b, a) + 16384) & 0xFFFF;
  out[1] = static_cast<uint32_t>(std::clamp(core::Length2D(a, b), 0, kOne));
  return 1;
}

}  // namespace input
