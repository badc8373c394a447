#pragma once
// The shared keyboard: the key-down table written by the window thread, the per-key
// edges read by the console and camera code, the Escape latch, and the three keyboard
// players that turn keys into buttons through their 20-key maps.
#include <atomic>
#include <cstdint>

#include "input/controller.h"

namespace input {

// Entries of a keyboard player's key map.
enum KeyMapEntry : uint32_t {
  kCtrlUp = 0,
  kCtrlUpLeft,
  kCtrlLeft,
  kCtrlDownLeft,
  kCtrlDown,
  kCtrlDownRight,
  kCtrlRight,
  kCtrlUpRight,
  kCtrlButton1,  // .. kCtrlButton1 + 9 = CTRL_BUTTON10
  kCtrlStart = kCtrlButton1 + 10,
  kCtrlPause,
  kKeyMapSize
};

// Internal key code that no key produces: an unused map entry.
inline constexpr uint8_t kNoKey = 193;
inline constexpr uint8_t kKeyEscape = 27;
inline constexpr int kKeyboardPlayers = 3;

// Internal key code of a key message (virtual key, and the message's lParam whose bits
// 16-24 are the scan code with the extended flag as 256), or -1 for a key the game
// ignores. Keypad keys give the same codes whatever Num Lock says; left and right
// modifiers are told apart.
int TranslateKey(uint32_t virtual_key, uint32_t key_data);

class KeyboardController;

class KeyboardPlayer : public Controller {
 public:
  KeyboardPlayer() = default;

  bool HasButtonMap() const override { return false; }
  const uint8_t* GetButtonMap() const override { return nullptr; }
  // Keyboard players report no pressed count or first pressed button.
  uint8_t GetPressedCount() const override { return 0; }
  int16_t GetFirstPressedButton() const override { return 0; }
  void Poll() override;

  // The 20 internal key codes, in KeyMapEntry order.
  uint8_t* KeyMap() { return key_map_; }
  const uint8_t* KeyMap() const { return key_map_; }

  // The default map of player 0, 1 or 2; any other index gives no keys at all.
  static void SetDefaultKeyMap(uint8_t map[kKeyMapSize], int player);

 private:
  friend class KeyboardController;
  const KeyboardController* keyboard_ = nullptr;
  uint8_t key_map_[kKeyMapSize] = {};
};

class KeyboardController {
 public:
  KeyboardController();
  KeyboardController(const KeyboardController&) = delete;
  KeyboardController& operator=(const KeyboardController&) = delete;

  // Window thread. Both return the internal code, or -1 when the key is ignored.
  int OnKeyDown(uint32_t virtual_key, uint32_t key_data);
  int OnKeyUp(uint32_t virtual_key, uint32_t key_data);
  // Window thread: focus lost or minimised; every key goes up whether or not the key-up
  // messages ever arrive, so no key sticks. The next Update reports them as went up.
  void ReleaseAllKeys();

  // Game thread, once per tick: the keys this tick (held, or tapped since the previous
  // tick) and their edges, then the three players from them.
  void Update();
  // KP1 and KP2 on, KP3 off (a game start).
  void ResetPlayers();
  // The Escape latch, read and cleared in one step.
  uint32_t TakeEscapePress();

  // As the window thread last saw it (a live read).
  uint32_t IsKeyDown(uint32_t code) const;
  // As this tick takes it: held now, or pressed since the previous tick (a tap that
  // went down and up between two ticks counts as held for one tick).
  uint32_t IsKeyDownThisTick(uint32_t code) const { return key_last_tick_[code & 255]; }
  bool KeyWentDown(uint32_t code) const;
  // out[code] = 128 for each key down now or this tick (a tap between two ticks), else 0.
  void GetKeyStates(uint8_t out[256]) const;

  // The keyboard by virtual key as the window thread last saw it: non-zero while the key
  // is held, or once after a tap that fell between two reads.
  static uint16_t AsyncKeyState(uint32_t virtual_key);

  KeyboardPlayer& Player(int index) { return players_[index]; }
  const KeyboardPlayer& Player(int index) const { return players_[index]; }

 private:
  KeyboardPlayer players_[kKeyboardPlayers];
  std::atomic<uint32_t> key_down_[256];
  // Set by each press, taken by the next Update.
  std::atomic<uint32_t> key_pressed_[256];
  uint32_t key_last_tick_[256] = {};
  uint32_t key_edge_[256] = {};
  std::atomic<uint32_t> escape_pressed_{0};
};

}  // namespace input
