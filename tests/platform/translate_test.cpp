/*
 * Feeds hand-built SDL events to the translator and compares what comes out with Windows-style
 * messages: a message number plus packed wparam and lparam. The translator carries state from one
 * event to the next, namely held keys and buttons, the pointer's last place and whether the
 * application is active, so the big table is one continuous session and its order matters. The key
 * state is an object that the caller creates and the translator updates, which the second test
 * uses to look at it directly.
 */
#include "platform/internal/message_translator.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/window_message.h"

namespace msg = platform::msg;

namespace {

// Sets the scancode but leaves the keycode at 0, so the translation has to work from the key's
// physical position, not from the keyboard layout.
SDL_Event Key(SDL_Scancode scancode, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = scancode;
  return e;
}

// clicks is SDL's count of presses in quick succession; a press with 2 is expected to become a
// double-click message in place of the plain button-down.
SDL_Event Button(uint8_t button, bool down, int x, int y, uint8_t clicks = 1) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// SDL counts y as positive away from the user, and flipped means the values arrive with the
// opposite sign. No pointer position is filled in, so the expected coordinates come from the
// motion or button event before it.
SDL_Event Wheel(int x, int y, bool flipped = false) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.x = x;
  e.wheel.y = y;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  return e;
}

SDL_Event Quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

// On a 64-bit build an lparam such as 0xC01E0001 is a positive number here, so a translator that
// sign-extended the 32-bit value would fail the comparison.
struct Expected {
  uint32_t message;
  uintptr_t wparam;
  intptr_t lparam;
};

}  // namespace

// The events of one session in order; each row's messages depend on the keys and
// buttons held by the rows before it.
TEST(Translate, SdlEventsBecomeWindowMessages) {
  // A key's lparam holds the repeat count in the low word, the scan code in bits 16 to 23, then
  // flags: bit 24 extended key, 29 Alt held, 30 key was already down, 31 release. Releasing Tab
  // under Alt gives 0x80000000 + 0x40000000 + 0x20000000 + 0x000F0000 + 1 = 0xE00F0001. Mouse
  // lparams hold y above x: 479 and 639 give 0x01DF027F. A wheel's wparam has the signed distance
  // in its high word, -2 * 120 = -240 = 0xFF10, and the held buttons in its low word.
  struct Row {
    const char* what;
    SDL_Event event;
    // An empty list means the event must produce nothing. Minimising shows why state matters:
    // after a focus loss the application is already inactive and no message follows, but after
    // focus is gained the same event must send kActivateApp with 0.
    std::vector<Expected> messages;
  } rows[] = {
      {"letter", Key(SDL_SCANCODE_A, true), {{msg::kKeyDown, 'A', 0x001E0001}}},
      {"letter repeat", Key(SDL_SCANCODE_A, true, true), {{msg::kKeyDown, 'A', 0x401E0001}}},
      {"letter release", Key(SDL_SCANCODE_A, false), {{msg::kKeyUp, 'A', 0xC01E0001}}},
      {"grave", Key(SDL_SCANCODE_GRAVE, true), {{msg::kKeyDown, 192, 0x00290001}}},
      {"F10 is a system key", Key(SDL_SCANCODE_F10, true), {{msg::kSysKeyDown, 0x79, 0x00440001}}},
      {"F10 release", Key(SDL_SCANCODE_F10, false), {{msg::kSysKeyUp, 0x79, 0xC0440001}}},
      {"keypad 8", Key(SDL_SCANCODE_KP_8, true), {{msg::kKeyDown, 0x68, 0x00480001}}},
      {"Up is extended", Key(SDL_SCANCODE_UP, true), {{msg::kKeyDown, 0x26, 0x01480001}}},
      {"left Shift", Key(SDL_SCANCODE_LSHIFT, true), {{msg::kKeyDown, 0x10, 0x002A0001}}},
      {"right Shift", Key(SDL_SCANCODE_RSHIFT, true), {{msg::kKeyDown, 0x10, 0x00360001}}},
      {"left Shift up", Key(SDL_SCANCODE_LSHIFT, false), {{msg::kKeyUp, 0x10, 0xC02A0001}}},
      {"right Shift up", Key(SDL_SCANCODE_RSHIFT, false), {{msg::kKeyUp, 0x10, 0xC0360001}}},
      {"left Control", Key(SDL_SCANCODE_LCTRL, true), {{msg::kKeyDown, 0x11, 0x001D0001}}},
      {"right Control", Key(SDL_SCANCODE_RCTRL, true), {{msg::kKeyDown, 0x11, 0x011D0001}}},
      {"mouse with Control", Motion(5, 6), {{msg::kMouseMove, msg::kMkControl, 0x00060005}}},
      {"left Control up", Key(SDL_SCANCODE_LCTRL, false), {{msg::kKeyUp, 0x11, 0xC01D0001}}},
      {"right Control up", Key(SDL_SCANCODE_RCTRL, false), {{msg::kKeyUp, 0x11, 0xC11D0001}}},
      {"left Alt", Key(SDL_SCANCODE_LALT, true), {{msg::kSysKeyDown, 0x12, 0x20380001}}},
      {"key with Alt held", Key(SDL_SCANCODE_TAB, true), {{msg::kSysKeyDown, 0x09, 0x200F0001}}},
      {"release with Alt held", Key(SDL_SCANCODE_TAB, false), {{msg::kSysKeyUp, 0x09, 0xE00F0001}}},
      {"left Alt up", Key(SDL_SCANCODE_LALT, false), {{msg::kSysKeyUp, 0x12, 0xE0380001}}},
      {"right Alt", Key(SDL_SCANCODE_RALT, true), {{msg::kSysKeyDown, 0x12, 0x21380001}}},
      {"right Alt up", Key(SDL_SCANCODE_RALT, false), {{msg::kSysKeyUp, 0x12, 0xE1380001}}},
      {"key after Alt", Key(SDL_SCANCODE_B, true), {{msg::kKeyDown, 'B', 0x00300001}}},
      {"unknown key", Key(SDL_SCANCODE_F20, true), {}},
      {"left button", Button(SDL_BUTTON_LEFT, true, 10, 20), {{msg::kLButtonDown, msg::kMkLButton, 0x0014000A}}},
      {"right button with left held", Button(SDL_BUTTON_RIGHT, true, 10, 20),
       {{msg::kRButtonDown, msg::kMkLButton | msg::kMkRButton, 0x0014000A}}},
      {"move with both held", Motion(639, 479), {{msg::kMouseMove, msg::kMkLButton | msg::kMkRButton, 0x01DF027F}}},
      {"right up", Button(SDL_BUTTON_RIGHT, false, 11, 21), {{msg::kRButtonUp, msg::kMkLButton, 0x0015000B}}},
      {"left up", Button(SDL_BUTTON_LEFT, false, 11, 21), {{msg::kLButtonUp, 0, 0x0015000B}}},
      // The wheel at the pointer's last place, 120 a notch up (away from the user).
      {"wheel up", Wheel(0, 1), {{msg::kMouseWheel, 0x00780000, 0x0015000B}}},
      {"wheel two notches down", Wheel(0, -2), {{msg::kMouseWheel, 0xFF100000, 0x0015000B}}},
      {"flipped wheel up is down", Wheel(0, 1, true), {{msg::kMouseWheel, 0xFF880000, 0x0015000B}}},
      {"sideways wheel", Wheel(1, 0), {}},
      {"double click", Button(SDL_BUTTON_LEFT, true, 3, 4, 2), {{msg::kLButtonDblClk, msg::kMkLButton, 0x00040003}}},
      {"middle double click", Button(SDL_BUTTON_MIDDLE, true, 3, 4, 2),
       {{msg::kMButtonDblClk, msg::kMkLButton | msg::kMkMButton, 0x00040003}}},
      {"middle up", Button(SDL_BUTTON_MIDDLE, false, 3, 4), {{msg::kMButtonUp, msg::kMkLButton, 0x00040003}}},
      {"wheel with left held", Wheel(0, 1), {{msg::kMouseWheel, 0x00780000 | msg::kMkLButton, 0x00040003}}},
      {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), {{msg::kActivateApp, 0, 0}}},
      {"minimise after focus loss", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), {}},
      {"focus gained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), {{msg::kActivateApp, 1, 0}}},
      {"minimise deactivates", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), {{msg::kActivateApp, 0, 0}}},
      {"close", WindowEvent(SDL_WINDOWEVENT_CLOSE), {{msg::kClose, 0, 0}}},
      // The window's pixels may be gone: a still picture is drawn again.
      {"uncovered", WindowEvent(SDL_WINDOWEVENT_EXPOSED), {{msg::kPaint, 0, 0}}},
      {"shown", WindowEvent(SDL_WINDOWEVENT_SHOWN), {{msg::kPaint, 0, 0}}},
      {"restored", WindowEvent(SDL_WINDOWEVENT_RESTORED), {{msg::kPaint, 0, 0}}},
      {"resized", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), {{msg::kPaint, 0, 0}}},
      {"moved", WindowEvent(SDL_WINDOWEVENT_MOVED), {}},
      {"quit", Quit(), {{msg::kQuit, 0, 0}}},
  };
  platform::KeyState keys;
  // One translator serves the whole table; a new one for each row would forget the held Control,
  // Alt and buttons that later rows expect in their flags.
  platform::MessageTranslator translator(keys);
  for (const Row& row : rows) {
    // Starts empty for each row, so the size check counts the messages of this event alone.
    std::vector<platform::WindowMessage> out;
    translator.Translate(row.event, out);
    // Stops the test on a mismatch because the loop below indexes row.messages by the size of out.
    ASSERT_EQ(out.size(), row.messages.size()) << row.what;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].message, row.messages[i].message) << row.what;
      EXPECT_EQ(out[i].wparam, row.messages[i].wparam) << row.what;
      EXPECT_EQ(out[i].lparam, row.messages[i].lparam) << std::hex << row.what;
    }
  }
}

TEST(Translate, KeyStateFollowsTheKeysAndSides) {
  platform::KeyState keys;
  platform::MessageTranslator translator(keys);
  // Collects messages that this test never looks at; the checks are on keys alone.
  std::vector<platform::WindowMessage> out;
  translator.Translate(Key(SDL_SCANCODE_RSHIFT, true), out);
  translator.Translate(Key(SDL_SCANCODE_LSHIFT, true), out);
  // 0x10 stands for either Shift, 0xA0 for the left and 0xA1 for the right. Releasing the left one
  // must clear 0xA0 but leave 0x10 set, so the shared code can't simply follow the latest event.
  translator.Translate(Key(SDL_SCANCODE_LSHIFT, false), out);
  EXPECT_TRUE(keys.IsDown(0x10));  // the right one is still held
  EXPECT_TRUE(keys.IsDown(0xA1));
  EXPECT_FALSE(keys.IsDown(0xA0));
  translator.Translate(Key(SDL_SCANCODE_RALT, true), out);
  // One press of the right Alt sets both the shared code 0x12 and the sided code 0xA5.
  EXPECT_TRUE(keys.IsDown(0x12));
  EXPECT_TRUE(keys.IsDown(0xA5));
  // Losing focus lets go of every key.
  translator.Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), out);
  // The right Shift and right Alt were still down and no key-up was sent for either, so the focus
  // event itself must have cleared them. Otherwise a key released while another window has the
  // focus would seem held for good.
  EXPECT_FALSE(keys.IsDown(0x10));
  EXPECT_FALSE(keys.IsDown(0x12));
}
