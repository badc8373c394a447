/*
 * Turns the raw `held` bytes a device's Poll writes into one-tick edges and answers button queries
 * from them. Update has to run once per tick, since an edge is the difference between `held` and
 * the copy taken at the previous state. Queries by logical button go through StateIndex, which
 * applies the button map, while AnyButtonPressed reads raw positions directly.
 */
#include "input/controller.h"

#include <algorithm>
#include <cstring>

#include "core/play_state.h"
#include "input/controller_manager.h"

namespace input {
namespace {

// Where a logical button's state lives, or -1 for a button outside the array.
int StateIndex(uint32_t button, const Controller* controller, int use_map) {
  if (!controller || button >= kButtonCount) return -1;
  if (use_map && controller->HasButtonMap()) {
    const uint8_t* map = controller->GetButtonMap();
    // A map entry of 32 or more gives -1, which the queries answer with 0. A null map falls
    // through to the unmapped position.
    if (map) return map[button] < kButtonCount ? map[button] : -1;
  }
  return static_cast<int>(button);
}

}  // namespace

Controller::Controller() = default;

void Controller::SetName(const char* text) {
  std::memset(name, 0, sizeof name);
  // At most three characters are copied, so the zero fill leaves a terminator after a longer text.
  std::strncpy(name, text, sizeof name - 1);
}

void Controller::Update() {
  // The copy must precede Poll, which rewrites `held`; taken afterwards, the two arrays would
  // match and no edge would appear.
  if (active) std::memcpy(previous, held, sizeof held);
  if (!(number >= kFirstRemoteNumber && core::IsNetClient())) Poll();
  if (!active) return;
  for (uint32_t i = 0; i < kButtonCount; ++i) {
    if (held[i] == previous[i]) {
      went_down[i] = went_up[i] = 0;
    } else {
      // Both edges are rewritten, so a release followed by a press on the next tick
      // reports went up on one tick only.
      went_down[i] = held[i] ? 1 : 0;
      went_up[i] = held[i] ? 0 : 1;
    }
  }
}

void Controller::ClearState() {
  std::memset(held, 0, sizeof held);
  std::memset(went_down, 0, sizeof went_down);
  std::memset(went_up, 0, sizeof went_up);
  std::memset(previous, 0, sizeof previous);
}

uint32_t Controller::PackButtons() const {
  uint32_t word = 0;
  for (uint32_t i = 0; i < kButtonCount; ++i) {
    if (ButtonHeld(i, this, 1)) word |= 1u << i;
  }
  return word;
}

bool Controller::AnyButtonPressed() const {
  // With 10 buttons the last raw position is 6 - 1 + 10 = 15; with none it is 5 and the loop does
  // not run.
  const uint32_t last = std::min<uint32_t>(kFirstPhysicalButton - 1 + button_count, kButtonCount - 1);
  for (uint32_t i = kFirstPhysicalButton; i <= last; ++i) {
    if (went_down[i]) return true;
  }
  return false;
}

uint8_t ButtonHeld(uint32_t button, const Controller* controller, int use_map) {
  const int i = StateIndex(button, controller, use_map);
  return i < 0 ? 0 : controller->held[i];
}

uint8_t ButtonPressed(uint32_t button, const Controller* controller, int use_map) {
  const int i = StateIndex(button, controller, use_map);
  return i < 0 ? 0 : controller->went_down[i];
}

uint8_t ButtonReleased(uint32_t button, const Controller* controller, int use_map) {
  const int i = StateIndex(button, controller, use_map);
  return i < 0 ? 0 : controller->went_up[i];
}

bool AnyPauseButtonPressed() {
  ControllerManager* manager = g_ControllerManager;
  if (!manager) return false;
  bool pressed = manager->Keyboard().TakeEscapePress() != 0;
  for (int32_t n = 0; n < static_cast<int32_t>(kFirstRemoteNumber); ++n) {
    const Controller* c = GetController(n);
    if (c && ButtonPressed(kButtonPause, c, 1)) pressed = true;
  }
  return pressed;
}

Controller* GetController(int32_t number) {
  ControllerManager* manager = g_ControllerManager;
  return manager ? manager->Get(number) : nullptr;
}

}  // namespace input
