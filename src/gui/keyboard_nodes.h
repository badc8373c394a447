#pragma once
// Keyboard nodes read the raw key state the owner feeds once per tick through
// ScreenEngine::KeyboardInput: 256 bytes, one per virtual key, bit 7 set while the key
// is down. A key counts as typed when it is released. The text entry edits a text
// variable (a name field); the key-character node reports the code of the last key.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gui/screen_node.h"

namespace gui {

class TextVariableNode;
struct ScreenEngineContext;

using KeySnapshot = std::span<const std::uint8_t, 256>;

// Keeps the current and the previous snapshot. Listed in the context's keyboard-node
// list while it lives.
class KeyboardNode : public ScreenNode {
 public:
  KeyboardNode(std::uint16_t id, std::uint16_t screen);
  ~KeyboardNode() override;
  // Takes the snapshot (the current one becomes the previous); returns 256.
  virtual std::uint32_t KeyState(KeySnapshot keys);
  virtual void Character(std::uint32_t /*code*/) {}

 protected:
  // Whether key k went up between the previous snapshot and the current one.
  bool Released(int k) const { return !(current_[k] & 0x80) && (previous_[k] & 0x80); }
  bool Down(int k) const { return (current_[k] & 0x80) != 0; }
  bool WasDown(int k) const { return (previous_[k] & 0x80) != 0; }

 private:
  std::array<std::uint8_t, 256> current_{};
  std::array<std::uint8_t, 256> previous_{};
};

// The character a released key types on a US layout (0: none); shift is VK 16.
std::uint8_t KeyCharacter(int key, bool shift);

// Record 128: types into a text variable; Backspace and Delete remove the last
// character, Enter ends the editing.
class TextEntryNode : public KeyboardNode {
 public:
  TextEntryNode(std::uint16_t id, std::uint16_t screen, std::uint16_t variable, std::uint16_t max_length);
  std::uint32_t KeyState(KeySnapshot keys) override;
  void Character(std::uint32_t code) override;
  void Message(std::uint32_t m) override;
  const char* text() const { return buffer_.data(); }
  std::uint32_t max_length() const { return max_length_; }

 private:
  void Store();
  TextVariableNode* variable_ = nullptr;
  std::vector<char> buffer_;  // max length + 1, terminated
  std::uint32_t length_ = 0;
  std::uint32_t max_length_;
  // Per key: Shift was down at some snapshot since the key went down.
  std::array<bool, 256> shifted_{};
};

// Record 129: the raw code of the last key released, written to a text variable and
// sent to its children.
class KeyCharNode : public KeyboardNode {
 public:
  KeyCharNode(std::uint16_t id, std::uint16_t screen, std::uint16_t variable);
  std::uint32_t KeyState(KeySnapshot keys) override;
  void Character(std::uint32_t code) override;

 private:
  TextVariableNode* variable_ = nullptr;
  char chars_[2] = {0, 0};
};

// Registers the constructors of records 128 and 129.
void RegisterKeyboardRecords(ScreenEngineContext& context);

}  // namespace gui
