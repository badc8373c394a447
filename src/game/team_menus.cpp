// The coaching menus as a human works them: the side's four function keys (F1-F4
// for side 0, F5-F8 for side 1), the key latch that steps a menu once per press, the
// think pass's menu step, and giving a menu owner's controller a player back. The
// line menu's own input waits for human control of a team; its polls answer nothing.
#include "core/game_setup.h"
#include "game/player.h"
#include "game/team.h"
#include "input/keyboard_controller.h"

namespace game {

namespace {

constexpr std::uint32_t kVirtualKeyF1 = 0x70;
constexpr std::int16_t kMenuTimer = 6144;
constexpr std::int32_t kStrategyMenuFirst = 11;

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
  value = static_cast<std::uint8_t>(value < kMenuMaximum[first] ? value + 1 : first);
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

void Team::ReturnController(TeamController* record) {
  if (record == nullptr || record->active == 0) return;
  Player* p = menu_slot < kOnIceSlots ? on_ice[menu_slot] : nullptr;
  if (p == nullptr || p->controller != nullptr) {
    p = nullptr;
    for (Player* candidate : on_ice) {
      if (candidate != nullptr && candidate->controller == nullptr) {
        p = candidate;
        break;
      }
    }
  }
  if (p == nullptr) return;
  menu_slot = p->slot;
  if (record->player != nullptr) record->player->SetController(nullptr);
  record->player = p;
  p->SetController(record);
}

void Team::CoachMenus() {
  if (line_menu_owner == nullptr && !IsLineMenuOpen()) {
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

// Human control of a team opens and works the line menu; until then it never opens.
void Team::PollLineMenuOpen() {}
void Team::LineMenuInput() {}

}  // namespace game
