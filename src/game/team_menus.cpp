// The coaching menus as a human works them: the side's four function keys (F1-F4
// for side 0, F5-F8 for side 1), the key latch that steps a menu once per press, the
// think pass's menu step, and the line menu worked by keys or by its owner's buttons.
#include <algorithm>

#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "core/play_state.h"
#include "game/game_controller.h"
#include "game/match_services.h"
#include "game/player.h"
#include "game/sim_events.h"
#include "game/team.h"
#include "input/controller.h"
#include "input/keyboard_controller.h"

namespace game {

namespace {

constexpr std::uint32_t kVirtualKeyF1 = 0x70;
constexpr std::int16_t kMenuTimer = 6144;
constexpr std::int32_t kStrategyMenuFirst = 11;
constexpr std::uint8_t kNoSlot = 255;
constexpr std::uint8_t kNoPair = 99;

bool KeyboardFunctionKey(std::int32_t index) {
  return input::KeyboardController::AsyncKeyState(kVirtualKeyF1 + static_cast<std::uint32_t>(index)) != 0;
}

FunctionKeyReader g_FunctionKeyReader = &KeyboardFunctionKey;

// The highest value of a menu, indexed by its first value (-1 between menus).
constexpr std::int8_t kMenuMaximum[12] = {1, -1, 3, -1, 7, -1, -1, -1, 10, -1, -1, 2};

}  // namespace

FunctionKeyReader SetFunctionKeyReader(FunctionKeyReader reader) {
  FunctionKeyReader previous = g_FunctionKeyReader;
  g_FunctionKeyReader = reader != nullptr ? reader : &KeyboardFunctionKey;
  return previous;
}

bool Team::FunctionKeyHeld(std::int32_t key) const {
  if (key < 0 || key > 3) return false;
  return g_FunctionKeyReader(std::int32_t{side != 0 ? 4 : 0} + key);
}

std::int32_t Team::PollFunctionKeys() {
  std::int32_t result = 0;
  if (FunctionKeyHeld(0)) {
    menu_column = 0;
    result = 1;
  } else if (FunctionKeyHeld(1)) {
    menu_column = 1;
    result = 1;
  } else if (FunctionKeyHeld(2)) {
    result = 2;
  } else if (FunctionKeyHeld(3)) {
    result = 3;
  }
  if (result != 0) key_latch = 1;
  return result;
}

void Team::ReleaseKeyLatch() {
  if (!FunctionKeyHeld(0) && !FunctionKeyHeld(1) && !FunctionKeyHeld(2)) key_latch = 0;
}

void Team::StepMenuByKey(std::int32_t key, std::int32_t first, std::uint8_t& value) {
  if (key_latch != 0) {
    ReleaseKeyLatch();
    return;
  }
  if (first < 0 || first >= static_cast<std::int32_t>(sizeof kMenuMaximum) || kMenuMaximum[first] < 0) return;
  if (!FunctionKeyHeld(key)) return;
  change_timer = kMenuTimer;
  // A value outside the menu (a unit of another menu, no pair chosen) starts it again.
  const std::int32_t lowest = first == kStrategyMenuFirst ? 0 : first;
  value = static_cast<std::uint8_t>(value >= lowest && value < kMenuMaximum[first] ? value + 1 : first);
  key_latch = 1;
  if (first == kStrategyMenuFirst) {
    if (value == kStrategyMenuFirst) value = 0;
    PostStrategySelection();
    return;
  }
  if (key == 0) menu_column = 0;
  if (key == 1) menu_column = 1;
  PostLineChangeMade();
}

void Team::CoachMenus() {
  // A line menu closed by its keys (state 3) still waits in LineMenuKeys for them to
  // be let go: until its state is back to 0 the faceoff clock stays stopped.
  if (line_menu_owner == nullptr && !IsLineMenuOpen() && line_menu_state < 3) {
    if (strategy_menu_owner != nullptr || strategy_menu_state == 1 || strategy_menu_state == 2) {
      StrategyMenuInput();
    } else if (change_window != 0) {
      if (CoachingMode() == 0) PollStrategyMenuOpen();
      const bool line_menu_by_hand = core::g_GameSetup != nullptr && core::g_GameSetup->line_change == 1;
      if (strategy_menu_owner == nullptr && line_menu_by_hand) PollLineMenuOpen();
    }
    return;
  }
  LineMenuInput();
}

bool Team::IsLineMenuOpen() const { return line_menu_owner != nullptr || line_menu_state == 1 || line_menu_state == 2; }

// The line menu opens by the side's first or second function key, or by button 12 of
// a full-layout controller, whose person then lets go of his skater; never while a
// minor is pending.
void Team::PollLineMenuOpen() {
  if (controller_count > 0 && PollFunctionKeys() == 1) {
    if (penalties.pendingMinors != 0) return;
    line_menu_state = 1;
    menu_slot = kNoSlot;
    ProposeUnits();
    PostLineChangeProposed();
    change_timer = kMenuTimer;
    return;
  }
  for (std::int32_t i = 0; i < controller_count; ++i) {
    TeamController* c = controllers[i];
    if (c->button_layout != 8 || input::ButtonPressed(input::kButtonLineChange, c->device, 1) == 0) continue;
    if (penalties.pendingMinors != 0) continue;
    line_menu_owner = c;
    menu_slot = kNoSlot;
    if (Player* p = c->player) {
      menu_slot = p->slot;
      p->SetController(nullptr);
      c->player = nullptr;
    }
    ProposeUnits();
    PostLineChangeProposed();
  }
}

// The owner's buttons: 0 and 1 step the column's choice round its menu, 2 and 3 move
// between the columns, 12 closes the menu and makes the change.
void Team::LineMenuInput() {
  TeamController* owner = line_menu_owner;
  if (owner == nullptr) {
    LineMenuKeys();
    return;
  }
  const auto pressed = [owner](std::uint32_t button) { return input::ButtonPressed(button, owner->device, 1) != 0; };
  if (pressed(input::kButtonLineChange)) {
    ReturnController(owner);
    line_menu_owner = nullptr;
    if (chosen_pair != kNoPair) ApplyUnitChoice(chosen_pair);
    ApplyUnitChoice(chosen_unit);
    PostGameEvent(core::kEvtLineChangeFinished, side, nullptr, 0);
    PostChangingPlayers();
    if (core::CurrentNetRole() == core::NetRole::kServer) NetCommand(21, side);
    return;
  }
  bool stepped = false;
  if (menu_column == 1) {
    const bool in_pairs = chosen_pair >= kDefencePair1 && chosen_pair <= kDefencePair3;
    if (pressed(0)) {
      chosen_pair =
          static_cast<std::uint8_t>(in_pairs && chosen_pair > kDefencePair1 ? chosen_pair - 1 : kDefencePair3);
      stepped = true;
    } else if (pressed(1)) {
      chosen_pair =
          static_cast<std::uint8_t>(in_pairs && chosen_pair < kDefencePair3 ? chosen_pair + 1 : kDefencePair1);
      stepped = true;
    } else if (pressed(2)) {
      menu_column = 0;
      stepped = true;
    }
  } else {
    const bool in_menu = chosen_unit >= menu_first && chosen_unit <= menu_last;
    if (pressed(0)) {
      chosen_unit = static_cast<std::uint8_t>(in_menu && chosen_unit > menu_first ? chosen_unit - 1 : menu_last);
      stepped = true;
    } else if (pressed(1)) {
      chosen_unit = static_cast<std::uint8_t>(in_menu && chosen_unit < menu_last ? chosen_unit + 1 : menu_first);
      stepped = true;
    } else if (pressed(3) && menu_first == kForwardLine1) {
      menu_column = 1;
      stepped = true;
    }
  }
  if (stepped) PostLineChangeMade();
}

// The line menu by function keys: the first key steps the unit, the second the pair;
// with line changes by hand the fourth key makes the change, otherwise it is made
// when the menu's time runs out. Then the keys must be let go before it opens again.
void Team::LineMenuKeys() {
  if (line_menu_state >= 3) {
    if (PollFunctionKeys() == 0) line_menu_state = 0;
    return;
  }
  StepMenuByKey(0, menu_first, chosen_unit);
  if (menu_first == kForwardLine1) StepMenuByKey(1, kDefencePair1, chosen_pair);
  const bool by_hand = core::g_GameSetup != nullptr && core::g_GameSetup->line_change == 1;
  if (by_hand) {
    if (FunctionKeyHeld(3)) change_timer = -1;
  } else {
    change_timer = static_cast<std::int16_t>(std::max(change_timer - 35 * g_FrameTicks, -32768));
  }
  if (change_timer >= 0) return;
  if (chosen_pair != kNoPair) ApplyUnitChoice(chosen_pair);
  ApplyUnitChoice(chosen_unit);
  ResetStrategyChange(true);
  change_timer = 0;
  key_latch = 0;
  line_menu_state = 3;
}

void Team::PostChangingPlayers() {
  if (!LivePlay()) return;
  std::uint16_t changing = 0;
  for (const Player* p : on_ice) {
    if (p != nullptr && (p->requests & kRequestLeaveIce) != 0) ++changing;
  }
  if (changing == 0) return;
  SetEventSide(PostGameEvent(core::kEvtChangingPlayers, changing, nullptr, 0), side);
}

}  // namespace game
