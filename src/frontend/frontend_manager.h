#pragma once
// FrontEndManager: the front end's screens one at a time on layer 0 of the screen
// engine (the message box on layer 1), the stack that back retraces, the load and
// unload of screen files, the clock and the input the screens get, and the way out:
// quitting the program or starting a match. Navigation goes through four items that
// screens and handlers write: 25084 the next screen, 25085 forward, 25086 and 25087 back.
//
// Screen numbers: 1 to 73 are screen files ("art/Fe/ScreenNN.bin" and ".o3d" by a fixed
// table), 0 ends the program, 74 starts the match.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace render {
class Canvas2D;
}
namespace gui {
class ScreenApp;
}

namespace frontend {

class FeShell;
class FrontEndMain;

// 0: load the next screen on the next tick; 1: the screen runs; 2: unload it on the
// next tick. Outlives the manager.
extern std::uint16_t g_FrontEndPhase;

// The file base name of a screen ("Screen01" for 2), or "" for a number without one.
const char* ScreenBaseName(std::uint16_t screen);

class FrontEndManager {
 public:
  static constexpr int kStackCapacity = 100;
  static constexpr std::uint16_t kMainMenu = 2, kMessageBox = 15, kStartUp = 73, kQuit = 0, kMatch = 74;
  // Leaving the display options re-creates the display when its device changed.
  static constexpr std::uint16_t kDisplayOptions = 14;

  // Makes the main class and the root app (drawing into `canvas`, or the engine's own
  // store when null) and loads the language of the game set-up.
  FrontEndManager(FeShell& shell, render::Canvas2D* canvas);
  ~FrontEndManager();
  FrontEndManager(const FrontEndManager&) = delete;
  FrontEndManager& operator=(const FrontEndManager&) = delete;

  // The entry screen from the game set-up's start kind and game-kind flags; always 1.
  int ChooseEntryScreen();
  // One game-thread tick: load, run (input, clock, draw, navigation) or unload.
  void Tick();
  // Pushes onto the stack; at capacity the oldest entry goes (logged once).
  void PushScreen(std::uint16_t screen);

  void LoadScreen(std::uint16_t screen);
  void LoadOverlayScreen(std::uint16_t screen);
  void UnloadScreen(std::uint16_t screen);
  void UnloadOverlayScreen(std::uint16_t screen);
  void DrawScreen();
  void DrawOverlayScreen();
  // The clock, the keys handed over by PollKeyboard, and the controllers.
  void RunInput();
  void AdvanceClock(bool busy);
  void PollControllers(bool busy);
  // The quick match, button set-up and sides screens: each controller reports as its own
  // player too, and keyboard players are controllers there.
  static bool PerPlayerScreen(std::uint16_t screen);
  // Window thread: queues the key state for RunInput (the engine's keyboard nodes belong
  // to the game thread), which takes one state a tick, oldest first. A key pressed and
  // released between two ticks (a late frame on a busy machine) thus still reaches the
  // screen as a press. A state equal to the one queued last is not queued again; a
  // screen being loaded keeps only the newest state, so keys pressed for a screen that
  // went (or during a match) are not replayed on the next.
  void PollKeyboard();
  // The same with a given key state (tests, and the window thread's snapshot).
  void HandOverKeys(const std::uint8_t keys[256]);
  // The longest queue of key states; past it the oldest goes.
  static constexpr std::size_t kPendingKeyStates = 32;
  // Plays a movie through the shell. The front end is not ticked while it plays, and the
  // keys pressed meanwhile are the movie's (one skips it): the next tick forgets them.
  void PlayMovie(const char* name);

  std::uint32_t busy = 0;
  std::uint8_t depth = 0;
  std::uint8_t leaving = 0;
  std::uint8_t navigation_pending = 0;
  std::uint8_t restart_stack = 0;
  std::uint16_t shown_screen = kStartUp;
  std::uint16_t last_unloaded_screen = kStartUp;
  std::uint16_t next_screen = kStartUp;
  std::uint16_t stack_bottom = kMessageBox;
  std::array<std::uint16_t, kStackCapacity> stack{};
  gui::ScreenApp* root_app = nullptr;
  std::uint32_t clock_ms = 0;
  std::uint64_t last_clock_stamp = 0;
  std::uint32_t frames_since_load = 0;
  FrontEndMain* main = nullptr;

  FeShell& shell() { return shell_; }
  // The stack top, or stack_bottom when the stack is empty.
  std::uint16_t StackTop() const { return depth > 0 ? stack[depth - 1] : stack_bottom; }

 private:
  FeShell& shell_;
  bool overflow_logged_ = false;
  using KeyStates = std::array<std::uint8_t, 256>;
  std::mutex keys_mutex_;
  std::deque<KeyStates> pending_keys_;
  bool movie_requested_ = false;
  // The state queued last (taken or not), which a repeat of it is compared with.
  KeyStates last_keys_{};
  // Drops every queued state but the newest.
  void KeepNewestKeys();
};

extern FrontEndManager* g_FrontEndManager;

// Creates the manager (when none exists) and chooses the entry screen; false when it
// could not be made. `canvas` null: the engine's own image store.
bool StartFrontEnd(FeShell& shell, render::Canvas2D* canvas);
// Destroys the manager; true when one existed.
bool StopFrontEnd();

}  // namespace frontend
