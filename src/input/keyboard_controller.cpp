/*
 * Turns the window thread's key messages into per-tick key states and the buttons of three
 * keyboard players. OnKeyDown and OnKeyUp translate a key to an internal code and set atomic
 * flags; Update, on the game thread, folds those flags into the tick's table and edges and then
 * updates the players, whose Poll reads that table through their key maps. Relaxed atomics are
 * enough because each flag stands alone and publishes no other data.
 */
#include "input/keyboard_controller.h"

#include <cstring>

#include "platform/key_state.h"

namespace input {
namespace {

struct SplitKey {
  uint32_t virtual_key;
  uint32_t scan;
  int code_when_scan;
  int code_otherwise;
};

// Keys whose meaning depends on the scan code: the keypad's navigation keys without Num
// Lock, keypad Enter, and the two sides of each modifier.
constexpr SplitKey kSplitKeys[] = {
    {13, 28, 13, 176},   {16, 42, 160, 161},  {17, 29, 162, 163}, {18, 56, 164, 165},
    {33, 73, 105, 33},   {34, 81, 99, 34},    {35, 79, 97, 35},   {36, 71, 103, 36},
    {37, 75, 100, 37},   {38, 72, 104, 38},   {39, 77, 102, 39},  {40, 80, 98, 40},
    {45, 338, 45, 96},   {46, 339, 46, 177},
};

struct ScanKey {
  uint32_t scan;
  int code;
};

// Punctuation and keypad operators, by scan code alone.
constexpr ScanKey kScanKeys[] = {
    {39, 182}, {51, 183}, {40, 185}, {53, 190}, {55, 178},  {78, 179},  {74, 180}, {309, 181},
    {83, 177}, {52, 184}, {12, 187}, {13, 188}, {43, 189},  {26, 191},  {27, 192},
};

bool OwnCode(uint32_t vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return true;
  switch (vk) {
    case 3: case 8: case 9: case 19: case 20: case 27: case 32: case 44: case 144: case 145:
      return true;
    default:
      return (vk >= 96 && vk <= 105) || (vk >= 112 && vk <= 123);
  }
}

// Each row follows KeyMapEntry: eight directions, ten buttons, Start, Pause. The last four entries
// are unused in every row, so buttons 9 and 10, Start and Pause have no default key. A key may
// serve two players: 46 is button 1 of KP1 and button 2 of KP3.
constexpr uint8_t kDefaultMaps[kKeyboardPlayers][kKeyMapSize] = {
    // KP1: the keypad, with the navigation block for the buttons.
    {104, 103, 100, 97, 98, 99, 102, 105, 46, 36, 35, 34, 45, 33, 176, 181,
     kNoKey, kNoKey, kNoKey, kNoKey},
    // KP2: the left of the letter block.
    {'W', 'Q', 'A', 'Z', 'X', 'C', 'D', 'E', 'H', 'U', 'J', 'K', 'Y', 'I', 162, 160,
     kNoKey, kNoKey, kNoKey, kNoKey},
    // KP3: the arrow keys, sharing the navigation block with KP1.
    {38, kNoKey, 37, kNoKey, 40, kNoKey, 39, kNoKey, 34, 46, 33, 45,
     kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey},
};

}  // namespace

int TranslateKey(uint32_t virtual_key, uint32_t key_data) {
  // Nine bits, so the extended flag adds 256. Virtual key 36 with scan 71 is the keypad key and
  // gives 103, the code it also has with Num Lock on; with scan 71 + 256 = 327 it gives 36.
  const uint32_t s = (key_data >> 16) & 0x1FF;
  // Tested before the scan tables, so a letter keeps its own code even where a keyboard layout
  // puts it on a punctuation position.
  if (OwnCode(virtual_key)) return static_cast<int>(virtual_key);
  for (const SplitKey& k : kSplitKeys) {
    if (k.virtual_key == virtual_key) return s == k.scan ? k.code_when_scan : k.code_otherwise;
  }
  for (const ScanKey& k : kScanKeys) {
    if (k.scan == s) return k.code;
  }
  return -1;
}

void KeyboardPlayer::SetDefaultKeyMap(uint8_t map[kKeyMapSize], int player) {
  if (player < 0 || player >= kKeyboardPlayers) {
    std::memset(map, kNoKey, kKeyMapSize);
    return;
  }
  std::memcpy(map, kDefaultMaps[player], kKeyMapSize);
}

void KeyboardPlayer::Poll() {
  // Reads the tick's table, not the live one, so a tap between two ticks still counts. A player
  // without a keyboard has every key up.
  auto key = [this](uint32_t entry) { return keyboard_ && keyboard_->IsKeyDownThisTick(key_map_[entry]) != 0; };
  // A diagonal key holds two directions: Q alone gives KP2 both up and left. Opposite directions
  // do not cancel here.
  held[kButtonUp] = key(kCtrlUp) || key(kCtrlUpLeft) || key(kCtrlUpRight);
  held[kButtonDown] = key(kCtrlDown) || key(kCtrlDownLeft) || key(kCtrlDownRight);
  held[kButtonLeft] = key(kCtrlLeft) || key(kCtrlUpLeft) || key(kCtrlDownLeft);
  held[kButtonRight] = key(kCtrlRight) || key(kCtrlUpRight) || key(kCtrlDownRight);
  held[kButtonStart] = key(kCtrlStart);
  held[kButtonPause] = key(kCtrlPause);
  // Relies on the ten map entries and the ten button positions running in the same order without
  // gaps.
  for (uint32_t b = 0; b < 10; ++b) held[kButtonSlapShot + b] = key(kCtrlButton1 + b);
}

KeyboardController::KeyboardController() {
  for (auto& k : key_down_) k.store(0, std::memory_order_relaxed);
  for (auto& k : key_pressed_) k.store(0, std::memory_order_relaxed);
  static const char* const kNames[kKeyboardPlayers] = {"KP1", "KP2", "KP3"};
  for (int i = 0; i < kKeyboardPlayers; ++i) {
    KeyboardPlayer& p = players_[i];
    // The players point back at this object, so it must not be copied or moved while they are in
    // use.
    p.keyboard_ = this;
    p.button_count = 10;
    p.number = static_cast<uint32_t>(i);
    KeyboardPlayer::SetDefaultKeyMap(p.key_map_, i);
    p.SetName(kNames[i]);
    p.active = 1;
  }
}

int KeyboardController::OnKeyDown(uint32_t virtual_key, uint32_t key_data) {
  const int code = TranslateKey(virtual_key, key_data);
  if (code < 0) return -1;
  key_down_[code & 255].store(1, std::memory_order_relaxed);
  key_pressed_[code & 255].store(1, std::memory_order_relaxed);
  // A latch of its own, because Update clears key_pressed_ on each tick while this one waits for
  // TakeEscapePress.
  if (code == kKeyEscape) escape_pressed_.store(1, std::memory_order_relaxed);
  return code;
}

int KeyboardController::OnKeyUp(uint32_t virtual_key, uint32_t key_data) {
  const int code = TranslateKey(virtual_key, key_data);
  if (code < 0) return -1;
  // key_pressed_ stays set, so a key that went down and up before the next Update is still seen:
  // edge 1 in that tick, edge 2 in the one after.
  key_down_[code & 255].store(0, std::memory_order_relaxed);
  return code;
}

void KeyboardController::ReleaseAllKeys() {
  // Presses not yet taken by Update stay latched and still show for one tick.
  for (auto& k : key_down_) k.store(0, std::memory_order_relaxed);
}

void KeyboardController::Update() {
  for (int code = 0; code < 256; ++code) {
    // The latch first: a press after this read shows in the next tick, never lost.
    const uint32_t tapped = key_pressed_[code].exchange(0, std::memory_order_relaxed);
    const uint32_t down = (key_down_[code].load(std::memory_order_relaxed) | tapped) != 0 ? 1u : 0u;
    // Must compare before key_last_tick_ is overwritten. Edge 1 is went down, 2 went up, 0 no
    // change; a key released and pressed again between two ticks gives 0.
    if (key_last_tick_[code] != down) {
      key_edge_[code] = key_last_tick_[code] ? 2 : 1;
    } else {
      key_edge_[code] = 0;
    }
    key_last_tick_[code] = down;
  }
  // Comes after the whole table is filled, since the players read it.
  for (KeyboardPlayer& p : players_) p.Update();
}

void KeyboardController::ResetPlayers() {
  players_[0].active = 1;
  players_[1].active = 1;
  players_[2].active = 0;
}

uint32_t KeyboardController::TakeEscapePress() {
  // Several presses before one call count as a single press.
  return escape_pressed_.exchange(0, std::memory_order_relaxed);
}

uint32_t KeyboardController::IsKeyDown(uint32_t code) const {
  return key_down_[code & 255].load(std::memory_order_relaxed);
}

bool KeyboardController::KeyWentDown(uint32_t code) const { return key_edge_[code & 255] == 1; }

void KeyboardController::GetKeyStates(uint8_t out[256]) const {
  // A key tapped since the previous tick counts too, as it does for the players.
  for (int i = 0; i < 256; ++i) out[i] = (key_down_[i].load(std::memory_order_relaxed) | key_last_tick_[i]) ? 128 : 0;
}

// Takes a virtual key, unlike the queries above, which take internal codes: keypad Enter is 13
// here but 176 there.
uint16_t KeyboardController::AsyncKeyState(uint32_t virtual_key) {
  return platform::g_KeyState.AsyncKeyState(virtual_key);
}

}  // namespace input
