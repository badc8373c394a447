#pragma once
// The render bridge: the glue between the game and the renderer behind the render-command
// queue. Its frame hook runs on the window thread before each frame's commands execute
// (the scene clock, the arrow and scoreboard flags, the clock board's clock, finished
// wipes); its game-event listener turns events into camera cuts, visibility flags, the
// puck's scale, props, house lights and screen wipes; and it keeps the developer's
// free-look camera, which the mouse drives while the scripter variable "quakeCam" is on.
#include <array>
#include <atomic>
#include <cstdint>

#include "app/clock_board.h"
#include "app/ports.h"

namespace core {
class GameEvent;
}
namespace platform {
class Window;
}
namespace render {
class CameraPoseSnapshot;
class SceneCommandQueue;
class ScoreboardSnapshot;
}  // namespace render

namespace app {

class App;

// The free-look camera: yaw (a 16-bit angle), pitch (-1.0 to 1.0, a quarter turn each
// way) and a position moved by the scripter variables "right", "forward" and "up".
class FreeLook {
 public:
  // "right", "forward", "up" and "sensitivity" (float), "invertMouse" (int).
  void RegisterVariables(ScripterPort& scripter);
  // Window thread: the camera matrix from yaw, pitch and the moved position.
  void UpdateCamera();
  // Window thread: a left drag turns the view (not while the right button is held too).
  // The mouse is captured and the cursor hidden while a button is down; each move is
  // measured from the previous position, so the cursor is never warped.
  void OnMouseMessage(platform::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

  // Three axis rows, then the position.
  const std::array<float, 12>& matrix() const { return matrix_; }
  uint16_t yaw() const { return yaw_; }
  float pitch() const { return pitch_; }

  float right = 0.0f, forward = 0.0f, up = 0.0f;
  float sensitivity = 40.0f;
  int32_t invert_mouse = 0;

 private:
  uint16_t yaw_ = 0;
  float pitch_ = 0.0f;
  std::array<float, 3> position_{};
  std::array<float, 12> matrix_{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  int32_t anchor_x_ = 0, anchor_y_ = 0;
  bool left_held_ = false, right_held_ = false;
};

class RenderBridge {
 public:
  static constexpr uint8_t kListenerPriority = 65;

  explicit RenderBridge(render::ScoreboardSnapshot& scoreboard);

  // "quakeCam" (int) and the free-look variables.
  void RegisterVariables(ScripterPort& scripter);
  // Game thread, at the start of a tick: the camera clock.
  void QueueTickTimestamp(uint32_t milliseconds);
  // Window thread, before each frame's commands execute.
  void OnFrame(uint32_t milliseconds);
  // Game thread: 1 for the event types the bridge acts on, else 0.
  int OnGameEvent(const core::GameEvent& event);
  static int OnGameEventCallback(void* bridge, core::GameEvent* event);
  // Game thread: true once for each wipe the frame hook found finished; the caller
  // posts event 194 for it, so the bus is only ever used by the game thread.
  bool TakeFinishedWipe() { return wipe_finished_.exchange(false); }
  // Each match starts with no wipe and the house-light arms set.
  void ResetMatchState();
  void ForwardFreeLookMessage(platform::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

  // The clock board whose clock the frame hook keeps up to date.
  void SetClockBoard(ClockBoard* board) { clock_board_ = board; }
  // The scene entities' arrow flag, while a match scene exists (null otherwise).
  void SetArrowFlagSource(const std::atomic<uint8_t>* flag) { arrow_source_.store(flag); }
  // Where the frame hook reads the match camera's pose (the program's one by default).
  void SetCameraPoseSource(const render::CameraPoseSnapshot* poses) { camera_source_.store(poses); }
  // The screen the lens is shaped for: false while no render context exists. By default
  // the render driver's display size.
  using ScreenSize = bool (*)(float& width, float& height);
  void SetScreenSizeSource(ScreenSize source) { screen_size_.store(source); }

  bool quake_cam() const { return std::atomic_ref<int32_t>(quake_cam_).load(std::memory_order_relaxed) != 0; }
  FreeLook& free_look() { return free_look_; }

  // The wipe state: the event that started the running wipe (191-193) or 0; set while a
  // wipe covers the screen (read by the pause input); set by the screen wipes when the
  // covering phase is over.
  std::atomic<int32_t> wipe_pending{0};
  std::atomic<uint8_t> wipe_active{0};
  std::atomic<int32_t> wipe_done{0};

 private:
  render::ScoreboardSnapshot& scoreboard_;
  ClockBoard* clock_board_ = nullptr;
  std::atomic<const std::atomic<uint8_t>*> arrow_source_{nullptr};
  std::atomic<const render::CameraPoseSnapshot*> camera_source_;
  std::atomic<ScreenSize> screen_size_;
  alignas(4) mutable int32_t quake_cam_ = 0;  // written by the scripter (game thread)
  FreeLook free_look_;
  std::atomic<bool> wipe_finished_{false};
  // Window thread: the last arrow flag and scoreboard word sent.
  uint8_t arrow_sent_ = 1;
  uint32_t shown_sent_ = 1;
  // Game thread: the house lights' one-shot arms and the stop latch (event 155).
  bool stop_arm_ = true, start_arm_ = true, stop_latch_ = false;
};

// The bridge of the program, while its port lives (the frame hook finds it here).
extern RenderBridge* g_RenderBridge;
// The pre-execute hook of the render-command queue.
void RenderBridgeFrameHook(render::SceneCommandQueue* queue);

// The real RenderBridgePort: the bridge and the clock board over the scoreboard snapshot.
class RenderBridgeShellPort final : public RenderBridgePort {
 public:
  explicit RenderBridgeShellPort(App& app);
  ~RenderBridgeShellPort() override;
  void Init(render::SceneCommandQueue* queue) override;
  void InstallFrameHook(render::SceneCommandQueue* queue) override;
  void ForwardFreeLookMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  void QueueTickTimestamp() override;
  void SubscribeEvents() override;
  void PostPendingEvents() override;
  void StartClockBoard() override;
  void StopClockBoard() override;
  // Escape held, a counted joystick's button gone down (after one poll of every
  // controller) or a click of the mouse's first two buttons.
  bool MovieSkipRequested() override;

  RenderBridge& bridge() { return bridge_; }
  ClockBoard& clock_board() { return board_; }

 private:
  App& app_;
  RenderBridge bridge_;
  ClockBoard board_;
};

// Milliseconds of a steady clock, as the bridge's clocks count them.
uint32_t BridgeMilliseconds();

}  // namespace app
