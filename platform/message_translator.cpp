/*
 * Turns SDL events, one at a time, into window messages appended to the caller's vector. An event
 * adds at most one message, and event types without a case add none. Key state, held buttons, the
 * last pointer position and the active flag carry over between calls, so events must be passed in
 * the order they arrived. Key events update the key state that mouse messages read for Shift and
 * Control, and motion and button events store the position that a later wheel message reports.
 */
#include "platform/internal/message_translator.h"

#include <algorithm>
#include <cmath>

#include "platform/internal/keymap.h"

namespace platform {

void MessageTranslator::Translate(const SDL_Event& event, std::vector<WindowMessage>& out) {
  switch (event.type) {
    case SDL_QUIT:
      out.push_back({msg::kQuit, 0, 0});
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out.push_back({msg::kClose, 0, 0}); break;
        // The window's pixels may be gone (uncovered, resized, shown again): drawn anew.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: out.push_back({msg::kPaint, 0, 0}); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetActive(true, out); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: SetActive(false, out); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(event.key, out);
      break;
    case SDL_MOUSEMOTION:
      pointer_x_ = event.motion.x;
      pointer_y_ = event.motion.y;
      out.push_back({msg::kMouseMove, MouseFlags(), MousePoint(event.motion.x, event.motion.y)});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      pointer_x_ = event.button.x;
      pointer_y_ = event.button.y;
      TranslateButton(event.button, event.type == SDL_MOUSEBUTTONDOWN, out);
      break;
    case SDL_MOUSEWHEEL:
      TranslateWheel(event.wheel, out);
      break;
    default:
      break;
  }
}

void MessageTranslator::SetActive(bool active, std::vector<WindowMessage>& out) {
  if (active == active_) return;  // minimise and focus loss arrive together
  active_ = active;
  if (!active) keys_.ReleaseAll();  // no key stays held while another program has the keyboard
  out.push_back({msg::kActivateApp, active ? 1u : 0u, 0});
}

void MessageTranslator::TranslateKey(const SDL_KeyboardEvent& key, std::vector<WindowMessage>& out) {
  const KeyCode code = KeyCodeForScancode(key.keysym.scancode);
  // Keys without a virtual key leave before any state changes, so they neither send a message nor
  // count as held.
  if (code.virtual_key == 0) return;
  const bool down = key.state == SDL_PRESSED;
  // Read before this event is recorded: while Alt itself goes down this is still false, which is
  // why the context bit below also tests is_alt && down.
  const bool alt_held = keys_.IsDown(vk::kMenu);

  const bool is_alt = code.virtual_key == vk::kMenu;
  // F10, Alt itself and any key pressed or released while Alt is held go out as system key
  // messages.
  const bool system = code.virtual_key == vk::kF10 || is_alt || alt_held;
  uint32_t lparam = 1;  // repeat count
  // With Alt up, a plain key of scan code 0x1E gives 0x001E0001 when first pressed and 0xC01E0001
  // when released, since a release sets bits 30 and 31.
  lparam |= uint32_t{code.scan_code} << 16;
  if (code.extended) lparam |= 1u << 24;
  if (alt_held || (is_alt && down)) lparam |= 1u << 29;       // context: Alt held
  if (key.repeat || !down) lparam |= 1u << 30;                  // was down before
  if (!down) lparam |= 1u << 31;
  const uint32_t message = system ? (down ? msg::kSysKeyDown : msg::kSysKeyUp) : (down ? msg::kKeyDown : msg::kKeyUp);
  // Key state first, so the window procedure sees the state after this event.
  keys_.OnKeyMessage(code.virtual_key, lparam);
  out.push_back({message, code.virtual_key, static_cast<intptr_t>(lparam)});
}

void MessageTranslator::TranslateButton(const SDL_MouseButtonEvent& button, bool down,
                                        std::vector<WindowMessage>& out) {
  uint32_t flag, down_msg, up_msg, double_msg;
  switch (button.button) {
    case SDL_BUTTON_LEFT: flag = msg::kMkLButton, down_msg = msg::kLButtonDown, up_msg = msg::kLButtonUp,
                          double_msg = msg::kLButtonDblClk; break;
    case SDL_BUTTON_RIGHT: flag = msg::kMkRButton, down_msg = msg::kRButtonDown, up_msg = msg::kRButtonUp,
                           double_msg = msg::kRButtonDblClk; break;
    case SDL_BUTTON_MIDDLE: flag = msg::kMkMButton, down_msg = msg::kMButtonDown, up_msg = msg::kMButtonUp,
                            double_msg = msg::kMButtonDblClk; break;
    default: return;
  }
  // Updated before MouseFlags is called, so a press carries its own button's flag and a release no
  // longer does.
  if (down) buttons_ |= flag; else buttons_ &= ~flag;
  // Only the second click of a run counts as double; a quick third one is an ordinary press again.
  const uint32_t message = !down ? up_msg : (button.clicks == 2 ? double_msg : down_msg);
  out.push_back({message, MouseFlags(), MousePoint(button.x, button.y)});
}

void MessageTranslator::TranslateWheel(const SDL_MouseWheelEvent& wheel, std::vector<WindowMessage>& out) {
  if (wheel.which == SDL_TOUCH_MOUSEID) return;  // a touch screen's scroll is no wheel
  // Notches up (away from the user) are positive, whichever way the system turns them.
  const int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
  if (notches == 0) return;  // a sideways turn
  // Kept within 16 signed bits so that the cast below preserves the sign: a delta of -120 becomes
  // 0xFF88 in the high word, with the mouse flags in the low one.
  const int delta = std::clamp(notches * msg::kWheelNotch, -32768, 32767);
  const uintptr_t wparam = (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16) | MouseFlags();
  // The wheel turns where the pointer last was.
  out.push_back({msg::kMouseWheel, wparam, MousePoint(pointer_x_, pointer_y_)});
}

uintptr_t MessageTranslator::MouseFlags() const {
  uintptr_t flags = buttons_;
  if (keys_.IsDown(vk::kShift)) flags |= msg::kMkShift;
  if (keys_.IsDown(vk::kControl)) flags |= msg::kMkControl;
  return flags;
}

// Scales a window position to the game's area and packs it with x in the low 16 bits and y in the
// high ones: a scaled (10, 20) gives 0x0014000A.
intptr_t MessageTranslator::MousePoint(int x, int y) const {
  // Rounds down rather than towards zero, so -0.5 becomes -1 and not 0.
  int gx = static_cast<int>(std::floor(static_cast<float>(x) * scale_x_));
  int gy = static_cast<int>(std::floor(static_cast<float>(y) * scale_y_));
  // A captured mouse reports positions outside the window; the game sees the edge.
  if (area_w_ > 0) gx = std::clamp(gx, 0, area_w_ - 1);
  // An area size of 0 switches the limit off; a negative coordinate then wraps within its own 16
  // bits, -1 becoming 0xFFFF.
  if (area_h_ > 0) gy = std::clamp(gy, 0, area_h_ - 1);
  return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(gx))) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(gy)) << 16));
}

}  // namespace platform
