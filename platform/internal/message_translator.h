#pragma once
// Turns SDL events into the window messages the game's window procedure expects:
// activation, close and quit, key messages with Windows-style wParam/lParam, system keys
// (F10 and anything pressed with Alt held) and the mouse messages with MK_* flags (the
// wheel's turn in notches of 120, at the pointer's last place). Key
// messages also update the key state the keyboard players read.
#include <SDL_events.h>

#include <vector>

#include "platform/key_state.h"
#include "platform/window_message.h"

namespace platform {

class MessageTranslator {
 public:
  explicit MessageTranslator(KeyState& keys) : keys_(keys) {}

  // Game pixels per window pixel (1 when the window shows the game at its own size).
  void SetMouseScale(float x, float y) {
    scale_x_ = x;
    scale_y_ = y;
  }
  // The client area mouse positions are clamped to (0 x 0: no clamping).
  void SetMouseArea(int width, int height) {
    area_w_ = width;
    area_h_ = height;
  }
  // Appends the messages for one event (none for events the game ignores).
  void Translate(const SDL_Event& event, std::vector<WindowMessage>& out);

  bool active() const { return active_; }

 private:
  void TranslateKey(const SDL_KeyboardEvent& key, std::vector<WindowMessage>& out);
  void TranslateButton(const SDL_MouseButtonEvent& button, bool down, std::vector<WindowMessage>& out);
  void TranslateWheel(const SDL_MouseWheelEvent& wheel, std::vector<WindowMessage>& out);
  void SetActive(bool active, std::vector<WindowMessage>& out);
  uintptr_t MouseFlags() const;
  intptr_t MousePoint(int x, int y) const;

  KeyState& keys_;
  uint32_t buttons_ = 0;  // MK_ button bits held now
  bool active_ = true;
  float scale_x_ = 1.0f, scale_y_ = 1.0f;
  int area_w_ = 0, area_h_ = 0;
  int pointer_x_ = 0, pointer_y_ = 0;  // window pixels of the last motion or button
};

}  // namespace platform
