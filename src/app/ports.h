#pragma once
// The shell's ports: what App::Init, Run, WindowProc, Tick and Shutdown need of subsystems
// that sit beside or above the shell. Each port is a small interface whose base methods do
// nothing (the do-nothing stand-in); the real subsystems plug in their own implementation,
// and tests plug in RecordingPorts to check the order of the calls.
#include <cstdint>
#include <cstddef>
#include <memory>

#include "core/play_state.h"
#include "core/qsp.h"
#include "render/hockey_renderer.h"

namespace render {
class SceneCommandQueue;
}  // namespace render
namespace league {
class League;
}  // namespace league
namespace platform {
class SoundOutput;
class Window;
}

namespace app {

class App;

// A point in client coordinates, as the screen engine hands it to the cursor clip.
struct ClipPoint {
  int32_t x = 0;
  int32_t y = 0;
};
using CursorClipCallback = void (*)(const ClipPoint* top_left, const ClipPoint* bottom_right);

// 3D engine: inventory and engine shutdown.
class EnginePort {
 public:
  virtual ~EnginePort() = default;
  virtual void InitInventory() {}
  virtual void ClearAllSections() {}
  virtual void ShutdownEngine() {}
};

// Game rendering: the renderer behind the queue and the 2D recording canvas.
class RendererPort {
 public:
  virtual ~RendererPort() = default;
  // Null: the queue uses its stand-in renderer.
  virtual std::unique_ptr<render::HockeyRenderer> CreateHockeyRenderer() { return nullptr; }
  virtual void CreateCanvas2D(render::SceneCommandQueue* /*queue*/) {}
  virtual void Canvas2DClearImages() {}
  // The 2D canvas's flag A: 1 repaints only dirty rectangles (the front end), 0 the
  // whole display every frame (a match).
  virtual void Canvas2DSetFlagA(uint8_t /*value*/) {}
  // The 2D canvas's flag B: the load option of the images loaded after it.
  virtual void Canvas2DSetFlagB(uint8_t /*value*/) {}
  virtual void DeleteCanvas2D() {}
  virtual void QueueSceneReset() {}
};

// Where the arena scoreboard reports its changes (the clock board).
class ScoreboardListener {
 public:
  virtual ~ScoreboardListener() = default;
  virtual void UpdateShots() = 0;
  virtual void UpdateGoals() = 0;
  virtual void UpdatePeriod() = 0;
  virtual void UpdatePenalties() = 0;
};

// Broadcast presentation: overlay art, replays, overlays, info boxes and the scoreboard.
class PresentationPort {
 public:
  virtual ~PresentationPort() = default;
  virtual void CreateOverlayArt() {}
  virtual void DeleteOverlayArt() {}
  virtual void FreeOverlayArt() {}
  virtual void StopManualReplay() {}
  virtual void StopReplayClip() {}
  virtual void ClearOverlays(int /*keep_saved_box*/) {}
  virtual void ReplayShutdown() {}
  virtual void UnsubscribeInfoBoxes() {}
  virtual void FreeOverlayLayout() {}
  virtual bool HasOverlayLanguage() { return false; }
  virtual void ShutdownInfoBoxes() {}
  virtual void DeleteOverlayLanguage() {}
  virtual core::ReplayState ReplayState() { return core::ReplayState::kLive; }
  // The match's presentation objects, made and taken down by game start, game end and
  // the game subsystems in their order.
  virtual void CreateOverlayManager() {}
  virtual void DeleteOverlayManager() {}
  virtual void CreateStoryLines() {}
  virtual void StartStoryLines() {}
  virtual void DeleteStoryLines() {}
  virtual void CreateOverlayLanguage() {}
  virtual void CreateSceneEntities() {}
  virtual void DestroySceneEntities() {}
  virtual void LoadOverlayArt() {}
  virtual void DrawLoadingScreen() {}
  // The score box and line-coach panels, and their listener (priority 50, mask 0x40).
  virtual void InitInfoBoxes() {}
  virtual void SubscribeInfoBoxes() {}
  virtual void LoadOverlayLayout(const char* /*path*/, int /*first*/, int /*count*/) {}
  // A left-over camera manager or director goes first.
  virtual void CreateCameraManager() {}
  virtual void DeleteCameraManager() {}
  virtual void CreateDirector() {}
  virtual void DeleteDirector() {}
  // "Director Exe" (Update, 0x43, -100) and "Overlay Manager" (Render, 0x7B, 107): a
  // left-over task is destroyed before it is made again.
  virtual void CreateDirectorTask() {}
  virtual void DestroyDirectorTask() {}
  virtual void CreateOverlayManagerTask() {}
  virtual void DestroyOverlayManagerTask() {}
  // The arena scoreboard, started and stopped by the clock board: it publishes its
  // values in render::GetScoreboardSnapshot() and calls the listener on each change.
  virtual void StartScoreboard() {}
  virtual void SetScoreboardListener(ScoreboardListener* /*listener*/) {}
  virtual void StopScoreboard() {}
};

// Audio: the sound manager.
class SoundPort {
 public:
  virtual ~SoundPort() = default;
  virtual void InitSoundManager(platform::Window* /*window*/) {}
  virtual void ShutdownSoundManager() {}
  // The application-active flag: an inactive window freezes the sound ticks.
  virtual void SetActive(bool /*active*/) {}
  // A numbered sound event (51 loads a set: 1 the front end's, 2 the arena's; 52
  // unloads everything); -1 while sound is off.
  // The output a movie's sound streams into; null without a sound device.
  virtual platform::SoundOutput* MovieSoundOutput() { return nullptr; }
  virtual std::int32_t DispatchSoundEvent(int /*event*/, std::uint32_t /*p1*/ = 0, std::uint32_t /*p2*/ = 0,
                                          std::uint32_t /*p3*/ = 0) {
    return 0;
  }
  // The league whose rosters, lines and goal log the match's sounds read (jersey
  // numbers, the scorer's name, goal counts); null when no match is on.
  virtual void SetMatchLeague(const league::League* /*league*/) {}
  // The script host's callback table for qSP_setup (the core's until colour
  // commentary brings its own).
  virtual qSP_Callbacks QspHost();
  // Colour commentary: its script and listener at start-up, its speech state at the
  // end of a match.
  virtual void StartCommentary() {}
  virtual void ResetSpeechState() {}
};

// Screen engine: where it sends cursor-clip requests.
class ScreenEnginePort {
 public:
  virtual ~ScreenEnginePort() = default;
  virtual void SetCursorClipCallback(CursorClipCallback /*callback*/) {}
  // Makes the mouse queue's pointer calls reach the engine.
  virtual void ConnectPointer() {}
};

// Front end and pause menu.
class FrontEndPort {
 public:
  virtual ~FrontEndPort() = default;
  virtual void StartFrontEnd() {}
  virtual void StopFrontEnd() {}
  virtual bool FrontEndExists() { return false; }
  // Whether the front end's message box is up (pointer input then goes to layer 1).
  virtual bool MessageBoxShowing() { return false; }
  virtual void PollKeyboard() {}
  virtual void Tick() {}
  virtual bool PauseMenuIsOpen() { return false; }
  virtual void PauseMenuTick() {}
  virtual void PauseMenuDestroy() {}
  virtual void PauseMenuCreate() {}
  virtual void PauseMenuLoadArt() {}
};

// Network game layer.
class NetworkPort {
 public:
  virtual ~NetworkPort() = default;
  virtual void CreateNetGame() {}
  virtual void DeleteNetGame() {}
};

// Keyboard controllers and the mouse queue.
class InputPort {
 public:
  virtual ~InputPort() = default;
  virtual void CreateMouseQueue() {}
  virtual void DeleteMouseQueue() {}
  virtual bool MouseQueueExists() { return false; }
  virtual void MousePush(uint32_t /*message*/, uintptr_t /*wparam*/, int /*x*/, int /*y*/) {}
  virtual void OnKeyDown(uintptr_t /*wparam*/, intptr_t /*lparam*/) {}
  virtual void OnKeyUp(uintptr_t /*wparam*/, intptr_t /*lparam*/) {}
  // The application lost the keyboard: every key goes up.
  virtual void ReleaseAllKeys() {}
};

// Object scripter and the console buffer.
class ScripterPort {
 public:
  virtual ~ScripterPort() = default;
  virtual void CreateScripter() {}
  virtual void CreateConsole() {}
  // Binds a scripter variable to a field; a "string" field holds `capacity` bytes
  // including its terminator.
  virtual void RegisterVariable(const char* /*name*/, const char* /*type*/, void* /*address*/,
                                std::size_t /*capacity*/) {}
  virtual void SetInt(const char* /*name*/, int32_t /*value*/) {}
  virtual void RegisterCommand(const char* /*name*/, void (*/*handler*/)()) {}
  virtual void DeleteScripter() {}
  virtual void DeleteConsole() {}
};

// Settings file, startup options and gamma.
class SettingsPort {
 public:
  virtual ~SettingsPort() = default;
  virtual void RegisterStartupOptions() {}
  // True when the file was written.
  virtual bool SaveSettings(const char* /*file*/) { return false; }
  virtual void LoadGammaLevel() {}
  virtual bool GameSetupExists() { return false; }
  virtual void SetGammaLevel() {}
};

// Display set-up, the display-start guard and presenting the window. The stand-in starts
// the renderer in a window and shows the window normally.
class DisplayPort {
 public:
  virtual ~DisplayPort() = default;
  virtual void RunDisplaySetup(const char* /*ini*/) {}
  virtual void StartFirstDisplay(App& app);
  virtual void PresentWindow(App& app);
  virtual void ClearDisplaySetup() {}
};

// Core library, timer wheels, file layer, TaskMan and the event bus.
class CorePort {
 public:
  virtual ~CorePort() = default;
  virtual bool CoreHeapExists() { return false; }
  virtual void InitCoreLibrary(int /*version*/, const char* /*text*/) {}
  virtual void InitTimerNodePool(int /*count*/) {}
  virtual void InitTimerWheels() {}
  virtual void InitFileSystem() {}
  virtual void TaskManInit() {}
  virtual void TaskManTick() {}
  virtual void TaskManExit() {}
  virtual void DestroyCoreHeap() {}
  virtual uint32_t SchedulerModeMask() { return 0; }
  virtual void PostGameEvent(int /*type*/) {}
};

// Application modes: the game subsystems and the mode switch.
class ModesPort {
 public:
  virtual ~ModesPort() = default;
  virtual void CreateGameSubsystems() {}
  virtual void DestroyGameSubsystems() {}
  virtual void SwitchMode() {}
  virtual void StopFrontEndDisplay() {}
  // The console's forced goal for side 0 (home) or 1 (away), on the game thread.
  virtual void ForceGoal(int /*side*/) {}
};

// Render bridge: free-look, the frame hook, tick stamps and movie requests.
class RenderBridgePort {
 public:
  virtual ~RenderBridgePort() = default;
  virtual void Init(render::SceneCommandQueue* /*queue*/) {}
  virtual void InstallFrameHook(render::SceneCommandQueue* /*queue*/) {}
  virtual void ForwardFreeLookMessage(uint32_t /*message*/, uintptr_t /*wparam*/, intptr_t /*lparam*/) {}
  virtual void QueueTickTimestamp() {}
  virtual bool MovieSkipRequested() { return false; }
  // The bridge's game-event listener on the event bus (game subsystems, step 5).
  virtual void SubscribeEvents() {}
  // At the start of a tick, on the game thread: the events the window thread found
  // (a finished wipe's 194).
  virtual void PostPendingEvents() {}
  // The arena clock board, with the bridge's per-match state: game start and end.
  virtual void StartClockBoard() {}
  virtual void StopClockBoard() {}
};

// Animation playback: the animation library.
class AnimationPort {
 public:
  virtual ~AnimationPort() = default;
  virtual void DestroyAnimLibrary() {}
};

// One pointer per port; never null (the do-nothing stand-ins fill the gaps).
struct AppPorts {
  EnginePort* engine;
  RendererPort* renderer;
  PresentationPort* presentation;
  SoundPort* sound;
  ScreenEnginePort* screen_engine;
  FrontEndPort* front_end;
  NetworkPort* network;
  InputPort* input;
  ScripterPort* scripter;
  SettingsPort* settings;
  DisplayPort* display;
  CorePort* core;
  ModesPort* modes;
  RenderBridgePort* render_bridge;
  AnimationPort* animation;

  // Every port a do-nothing stand-in.
  static AppPorts DoNothing();
};

}  // namespace app
