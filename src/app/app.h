#pragma once
// App: the application object. App::Init builds every service in a fixed order, App::Run
// is the window loop that drives all drawing, App::WindowProc handles the window messages
// and App::Shutdown takes everything down in the reverse order. All of it runs on the
// window thread; the game itself runs on the game thread (see game_thread.h).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "app/ports.h"
#include "app/safe_dat.h"
#include "platform/window_message.h"

namespace net {
class NetGame;
}
namespace render {
class RecordingRenderer2D;
class SceneCommandQueue;
}  // namespace render
namespace platform {
class Window;
}

namespace app {

class GameThread;

class App {
 public:
  static constexpr std::size_t kPathCapacity = 256;  // manifest and disp_dll, terminator included
  static constexpr const char* kWindowTitle = "Glacier Cup Hockey v1.1";

  App();

  // Builds everything. False when the program cannot run (no display); Shutdown still
  // takes down what was built.
  bool Init();
  void Run();
  // One pass of the window loop's messages: each pending window event's messages go
  // through WindowProc as the event is translated (a quit ends the loop's next turn).
  void PumpWindowMessages(platform::Window* window);
  void Shutdown();
  bool CreateMainWindow();
  intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam);
  void OnWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);
  void ApplyCursorClip();
  void Tick();
  void FrontEndTick();
  // Plays a movie of art/movies/ (a plain file name) over the display while
  // movie_playing stays 1 (game thread). Nothing happens with the start-up option
  // INTROMOVIE at 0; a name that does not resolve, or the OpenGL device class, sets
  // movie_playing to 0. Asked while a movie plays, it waits for that one to end or be
  // skipped and is checked then (one waits; a later request replaces it).
  void StartMovie(const char* name);
  static void RunEndScript();
  // The console's goal_home and goal_away: a goal for that side at the next tick, a
  // developer's way to a goal (the end-to-end network session forces one).
  static void RequestHomeGoal();
  static void RequestAwayGoal();

  // Display starts after the first (game thread). Every renderer step is a render
  // command the window thread runs; each waits with SyncScene, and a SyncScene that
  // gives up (a stop) ends the sequence there.
  // Releases the renderer and starts disp_dll again at W x H x D, inside the guard.
  // True when every step ran.
  bool RecreateDisplay(int32_t width, int32_t height, int32_t depth);
  // Switches the running renderer to W x H x D and re-applies the gamma.
  void ChangeDisplayMode(int32_t width, int32_t height, int32_t depth);
  // The front end's re-creation after another device was chosen (nothing otherwise).
  void ResetDisplay();
  bool windowed() const { return disp_fullscreen == 0; }

  // The subsystems the shell calls through ports (the do-nothing stand-ins by default).
  void SetPorts(const AppPorts& ports) { ports_ = ports; }
  const AppPorts& ports() const { return ports_; }
  // Asked once per loop pass whether a second start wants the window raised.
  void SetRaisePoll(std::function<bool()> poll) { raise_poll_ = std::move(poll); }

  // Stores a path, keeping at most 255 characters plus the terminator.
  void SetManifest(const char* text);
  void SetDispDll(const char* text);

  std::atomic<int32_t> mode{0};
  std::atomic<int32_t> requested_mode{0};
  void* overlay_art = nullptr;
  net::NetGame* net_game = nullptr;
  render::SceneCommandQueue* scene_queue = nullptr;
  // The game thread's 2D draw target (RendererShellPort makes it).
  render::RecordingRenderer2D* canvas2d = nullptr;
  void* scripter = nullptr;
  void* console = nullptr;
  char manifest[kPathCapacity];
  char disp_dll[kPathCapacity];
  int32_t disp_primary = 1;
  int32_t disp_x = 640;
  int32_t disp_y = 480;
  int32_t disp_bpp = 16;
  int32_t disp_fullscreen = 1;
  int32_t disp_vidmem = 1;
  std::atomic<uint8_t> movie_playing{0};
  // The side whose goal the console asked for (window thread), -1 for none.
  std::atomic<int32_t> requested_goal{-1};
  // The movie asked for while another played (game thread; empty for none).
  std::string queued_movie;
  // The display-start guard, beside the settings file.
  SafeDatGuard safe_dat;

 private:
  intptr_t DefaultWindowProc(uint32_t, uintptr_t, intptr_t) { return 0; }
  void FreeCursorClip();
  void LeaveCurrentMode();

  AppPorts ports_;
  std::function<bool()> raise_poll_;
  std::atomic<bool> quit_posted_{false};
};

extern App g_App;

// Shell state kept beside App.
extern platform::Window* g_MainWindow;
extern GameThread* g_GameThread;
extern std::atomic<int32_t> running;
extern std::atomic<int32_t> tick_enabled;
extern std::atomic<uint8_t> app_active;
extern std::atomic<uint8_t> starting_game;
extern std::atomic<uint32_t> game_timer;

void InitShellFlags();
void ClearShellFlags();

// The screen engine's cursor-clip callback: both points clip (client coordinates),
// either missing frees the clip. Any thread; applied by the window thread.
void RequestCursorClip(const ClipPoint* top_left, const ClipPoint* bottom_right);
// Sleeps 5 ms (the front end's modal waits).
void PauseFiveMs();

}  // namespace app
