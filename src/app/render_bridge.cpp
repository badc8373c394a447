/*
 * Turns game events and per-frame state into scene commands for the renderer. Game events arrive
 * through OnGameEvent, while the queue's pre-execute hook calls OnFrame, which sends the clock,
 * the camera, the arrows and the scoreboard flag and completes wipes. The shell port owns the
 * bridge and the clock board, and the hook finds the bridge through g_RenderBridge, so Init must
 * run before frames have any effect. A wipe crosses between the two paths: an event starts it, a
 * frame notices that it is done, and PostPendingEvents reports it on the next tick.
 */
#include "app/render_bridge.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/app.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/fixed_math.h"
#include "input/controller.h"
#include "input/controller_manager.h"
#include "input/keyboard_controller.h"
#include "input/mouse_queue.h"
#include "opal3d/render_state.h"
#include "platform/window.h"
#include "platform/window_message.h"
#include "render/camera_pose.h"
#include "render/scene_command_queue.h"
#include "render/scene_commands.h"
#include "render/scoreboard_snapshot.h"

namespace app {

// Set by the shell port's Init and cleared by its destructor; the frame hook does nothing while it
// is null.
RenderBridge* g_RenderBridge = nullptr;

namespace {

using render::PostSceneCommand;

// The events the bridge acts on.
enum : uint32_t {
  kPause = 33,
  kResume = 35,
  kManualReplay = 36,
  kPauseMenu = 37,
  kReplayShown = 123,
  kReplayEnded = 125,
  kCameraCut = 126,
  kStartProp2 = 142,
  kStopProp2 = 143,
  kStartProp3 = 144,
  kStopProp3 = 145,
  kHouseLights = 155,
  kIntermissionStarts = 166,
  kWipe1 = 191,
  kWipe2 = 192,
  kWipe3 = 193,
  kWipeFinished = 194,
};
// Event 155's value that turns the house lights up for good.
constexpr uint16_t kHouseLightsStop = 0xFFFF;
constexpr float kPuckScaleNormal = 1.0f;
constexpr float kPuckScaleReplay = 1.25f;

// The free-look matrix is built with these: 65536 angle units per turn.
constexpr float kAngleToRadians = 6.28318530717958647692f / 65536.0f;

// The render driver's display, while a render context exists.
bool DriverScreenSize(float& width, float& height) {
  if (!opal3d::GetRenderContext()) return false;
  width = static_cast<float>(opal3d::GetScreenWidth());
  height = static_cast<float>(opal3d::GetScreenHeight());
  // An empty display counts as no display, so OnFrame sends neither lens nor view for it.
  return width > 0.0f && height > 0.0f;
}

}  // namespace

uint32_t BridgeMilliseconds() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is changed. The cast keeps the low 32
  // bits, so the value wraps after about 49.7 days.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// ---- Free look ----

void FreeLook::RegisterVariables(ScripterPort& scripter) {
  // The scripter is given the addresses of these fields, so this object must not move or die while
  // the variables are registered.
  scripter.RegisterVariable("right", "float", &right, sizeof right);
  scripter.RegisterVariable("forward", "float", &forward, sizeof forward);
  scripter.RegisterVariable("up", "float", &up, sizeof up);
  scripter.RegisterVariable("sensitivity", "float", &sensitivity, sizeof sensitivity);
  scripter.RegisterVariable("invertMouse", "int", &invert_mouse, sizeof invert_mouse);
}

void FreeLook::UpdateCamera() {
  pitch_ = std::clamp(pitch_, -1.0f, 1.0f);
  // Yaw about Y, then pitch about the turned X axis (a quarter turn at +-1).
  const float yaw = static_cast<float>(yaw_) * kAngleToRadians;
  // Pitch is rounded to whole angle units: 0.5 gives 8192 units, an eighth of a turn or 45
  // degrees.
  const float pitch = static_cast<float>(static_cast<int32_t>(std::lrint(pitch_ * 16384.0f))) * kAngleToRadians;
  const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  // Rows: right, up, forward.
  const std::array<float, 3> rowX{cy, 0.0f, -sy};
  const std::array<float, 3> rowY{sy * sp, cp, cy * sp};
  const std::array<float, 3> rowZ{sy * cp, -sp, cy * cp};
  // The offsets are added once per call with no time factor, so the speed follows the frame rate.
  // At yaw_ 16384, a quarter turn, and level pitch, forward is (1, 0, 0) and right is (0, 0, -1).
  for (int i = 0; i < 3; ++i) position_[i] += right * rowX[i] + forward * rowZ[i];
  // Up moves along the world's Y axis, not the tilted up row, so it stays vertical at any pitch.
  position_[1] += up;
  matrix_ = {rowX[0], rowX[1], rowX[2], rowY[0],      rowY[1],      rowY[2],
             rowZ[0], rowZ[1], rowZ[2], position_[0], position_[1], position_[2]};
}

void FreeLook::OnMouseMessage(platform::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  namespace msg = platform::msg;
  const int32_t x = platform::LowWord(lparam), y = platform::HighWord(lparam);
  // A press records the anchor that the first move is measured from.
  const auto press = [&](bool& held) {
    held = true;
    anchor_x_ = x;
    anchor_y_ = y;
    if (window) window->SetMouseCapture(true);
  };
  const auto release = [&](bool& held) {
    held = false;
    // The system pointer stays hidden: the game never shows it over its window.
    if (window) window->SetMouseCapture(false);
  };
  switch (message) {
    case msg::kLButtonDown:
      press(left_held_);
      break;
    case msg::kLButtonUp:
      release(left_held_);
      break;
    case msg::kRButtonDown:
      press(right_held_);
      break;
    case msg::kRButtonUp:
      release(right_held_);
      break;
    case msg::kMouseMove: {
      if (!(left_held_ || right_held_)) break;
      // The message's own button bits must agree as well: only the left button alone turns the
      // view. With the right button down the move is ignored.
      if ((wparam & msg::kMkLButton) == 0 || (wparam & msg::kMkRButton) != 0) break;
      const int32_t dx = anchor_x_ - x, dy = anchor_y_ - y;
      // The 16-bit cast makes yaw wrap at a full turn. With sensitivity 1, a move 10 pixels right
      // gives dx -10, so 65530 becomes 4.
      yaw_ = static_cast<uint16_t>(yaw_ - static_cast<int32_t>(std::lrint(static_cast<float>(dx) * sensitivity)));
      const float k = invert_mouse != 0 ? 0.0001f : -0.0001f;
      // With invert_mouse 0 and sensitivity 1, a move 10 pixels up gives dy 10 and raises pitch_
      // by 0.001; a nonzero invert_mouse lowers it by as much.
      pitch_ -= static_cast<float>(std::lrint(static_cast<float>(dy) * sensitivity)) * k;
      pitch_ = std::clamp(pitch_, -1.0f, 1.0f);
      // The anchor follows the pointer, so the next message turns the view only by the movement
      // since this one.
      anchor_x_ = x;
      anchor_y_ = y;
      break;
    }
    default:
      break;
  }
}

// ---- The bridge ----

RenderBridge::RenderBridge(render::ScoreboardSnapshot& scoreboard)
    : scoreboard_(scoreboard), camera_source_(&render::GetCameraPoseSnapshot()), screen_size_(&DriverScreenSize) {}

void RenderBridge::RegisterVariables(ScripterPort& scripter) {
  scripter.RegisterVariable("quakeCam", "int", &quake_cam_, sizeof quake_cam_);
  free_look_.RegisterVariables(scripter);
}

void RenderBridge::QueueTickTimestamp(uint32_t milliseconds) {
  PostSceneCommand<render::SetCameraClockCommand>(milliseconds);
}

void RenderBridge::OnFrame(uint32_t milliseconds) {
  // 1. The scene clock.
  PostSceneCommand<render::SetSceneClockCommand>(milliseconds);
  // 2a. While the match's camera exists and the renderer draws: its lens and view, or
  //     the free-look camera's view alone while that is on.
  render::CameraPose pose;
  float width = 0.0f, height = 0.0f;
  // Each atomic pointer is loaded once, so the null test and the call below use the same value
  // even if it is replaced meanwhile.
  const render::CameraPoseSnapshot* poses = camera_source_.load();
  const ScreenSize screen = screen_size_.load();
  if (poses && poses->Read(pose) && screen && screen(width, height)) {
    if (quake_cam()) {
      free_look_.UpdateCamera();
      PostSceneCommand<render::SetCameraMatrixCommand>(free_look_.matrix().data());
    } else {
      // A half turn has no lens (its cosine is 0): the camera keeps the last one.
      const render::CameraLens lens = render::LensFromFieldOfView(pose.field_of_view, width, height);
      if (std::isfinite(lens.horizontal) && std::isfinite(lens.vertical))
        PostSceneCommand<render::SetCameraLensCommand>(lens.horizontal, lens.vertical);
      const opal3d::Matrix view = render::BuildCameraViewMatrix(pose);
      // The view is sent even when the lens was skipped.
      PostSceneCommand<render::SetCameraMatrixCommand>(view.m);
    }
  }
  // 2b. While a match scene exists: the arrows' flag.
  if (const std::atomic<uint8_t>* arrows = arrow_source_.load()) {
    // Relaxed order is enough because the flag stands alone and guards no other data.
    const uint8_t flag = arrows->load(std::memory_order_relaxed);
    if (flag != arrow_sent_) {
      arrow_sent_ = flag;
      PostSceneCommand<render::SetOffscreenArrowsCommand>(static_cast<uint8_t>(flag != 0));
    }
  }
  // 3. The hanging scoreboard, only when its word changed.
  const uint32_t shown = scoreboard_.shown();
  if (shown != shown_sent_) {
    shown_sent_ = shown;
    PostSceneCommand<render::SetStadiumFlagCommand>(static_cast<uint8_t>(shown != 0));
  }
  // 4. The board's clock.
  if (clock_board_) clock_board_->UpdateClock();
  // 5. A wipe that covers the screen completes: the game thread posts 194 next tick.
  if (wipe_pending.load() != 0 && wipe_done.load() != 0) {
    // Clearing wipe_pending keeps the same wipe from completing again on the next frame. The
    // finished flag waits for PostPendingEvents, so the event is posted from the game thread and
    // not from here.
    wipe_finished_.store(true);
    wipe_pending.store(0);
    wipe_done.store(0);
  }
}

// Returns 1 for an event the bridge acts on, even if its state makes it a no-op, and 0 for the
// rest.
int RenderBridge::OnGameEvent(const core::GameEvent& event) {
  const auto startWipe = [&](int32_t kind, int32_t done) {
    wipe_active.store(1);
    wipe_done.store(done);
    // Stored after wipe_done: a frame that sees this wipe pending then also sees its own done
    // value, not one left from an earlier wipe.
    wipe_pending.store(static_cast<int32_t>(event.type));
    PostSceneCommand<render::SetWipeCommand>(kind);
  };
  switch (event.type) {
    case kPause:
    case kIntermissionStarts:
      PostSceneCommand<render::CutCameraCommand>();
      PostSceneCommand<render::SetPropsVisibleCommand>(uint8_t{0});
      PostSceneCommand<render::ClearPuckHighlightCommand>();
      PostSceneCommand<render::SetPlayersVisibleCommand>(uint8_t{0});
      return 1;
    // Brings back the props and players hidden by a pause or an intermission; the cleared puck
    // highlight is not restored here.
    case kResume:
      PostSceneCommand<render::CutCameraCommand>();
      PostSceneCommand<render::SetPropsVisibleCommand>(uint8_t{1});
      PostSceneCommand<render::SetPlayersVisibleCommand>(uint8_t{1});
      return 1;
    case kManualReplay:
      PostSceneCommand<render::SetPlayersVisibleCommand>(uint8_t{1});
      PostSceneCommand<render::SetPuckScaleCommand>(kPuckScaleNormal);
      return 1;
    case kPauseMenu:
      PostSceneCommand<render::SetPlayersVisibleCommand>(uint8_t{0});
      PostSceneCommand<render::SetPuckScaleCommand>(kPuckScaleReplay);
      return 1;
    case kReplayShown:
      PostSceneCommand<render::SetPuckScaleCommand>(kPuckScaleNormal);
      return 1;
    case kReplayEnded:
      PostSceneCommand<render::SetPuckScaleCommand>(kPuckScaleReplay);
      return 1;
    case kCameraCut:
      PostSceneCommand<render::CutCameraCommand>();
      return 1;
    case core::kEvtGoal:
      PostSceneCommand<render::LightGoalLampsCommand>();
      return 1;
    case kStartProp2:
    case kStartProp3:
      PostSceneCommand<render::StartPropCommand>(event.type == kStartProp2 ? 2 : 3);
      return 1;
    case kStopProp2:
    case kStopProp3:
      PostSceneCommand<render::StopPropCommand>(event.type == kStopProp2 ? 2 : 3);
      return 1;
    case kHouseLights:
      // The lights go down once per match and, once raised for good, stay up.
      if (stop_latch_) return 1;
      // After a reset, a first value such as 5 dims the lights and a second 5 does nothing. 0xFFFF
      // then raises them and sets the latch, which ignores further events until ResetMatchState.
      // If 0xFFFF comes first, the latch also blocks dimming for that match.
      if (event.value == kHouseLightsStop) {
        if (stop_arm_) {
          stop_arm_ = false;
          stop_latch_ = true;
          PostSceneCommand<render::RaiseHouseLightsCommand>();
        }
      } else if (start_arm_) {
        start_arm_ = false;
        PostSceneCommand<render::DimHouseLightsCommand>();
      }
      return 1;
    case kWipe1:
      startWipe(1, 0);
      return 1;
    case kWipe2:
      startWipe(2, 0);
      return 1;
    case kWipe3:
      // This wipe covers at once: it completes at the next frame.
      startWipe(3, 1);
      return 1;
    case kWipeFinished:
      // wipe_active stays 1 from the start of the wipe until this event, so it outlasts
      // wipe_pending, which the frame clears earlier.
      wipe_active.store(0);
      PostSceneCommand<render::CutCameraCommand>();
      return 1;
    default:
      return 0;
  }
}

int RenderBridge::OnGameEventCallback(void* bridge, core::GameEvent* event) {
  // The context must be the RenderBridge pointer given to Subscribe, since the cast cannot check
  // it. A null argument counts as not handled.
  return bridge && event ? static_cast<RenderBridge*>(bridge)->OnGameEvent(*event) : 0;
}

// Drops a wipe in progress or one finished but not yet reported, and re-arms the house lights. The
// last sent arrow and scoreboard values are kept, because they record what was already posted.
void RenderBridge::ResetMatchState() {
  wipe_pending.store(0);
  wipe_active.store(0);
  wipe_done.store(0);
  wipe_finished_.store(false);
  stop_arm_ = start_arm_ = true;
  stop_latch_ = false;
}

void RenderBridge::ForwardFreeLookMessage(platform::Window* window, uint32_t message, uintptr_t wparam,
                                          intptr_t lparam) {
  if (quake_cam()) free_look_.OnMouseMessage(window, message, wparam, lparam);
}

void RenderBridgeFrameHook(render::SceneCommandQueue* /*queue*/) {
  if (RenderBridge* bridge = g_RenderBridge) bridge->OnFrame(BridgeMilliseconds());
}

// ---- The port ----

RenderBridgeShellPort::RenderBridgeShellPort(App& app)
    : app_(app), bridge_(render::GetScoreboardSnapshot()), board_(bridge_, render::GetScoreboardSnapshot()) {
  // board_ is built from bridge_, so the link back can only be made here, once both exist.
  bridge_.SetClockBoard(&board_);
}

RenderBridgeShellPort::~RenderBridgeShellPort() {
  // Clears the global only if it still points at this bridge, so that another port's bridge stays
  // installed.
  if (g_RenderBridge == &bridge_) g_RenderBridge = nullptr;
}

void RenderBridgeShellPort::Init(render::SceneCommandQueue* /*queue*/) {
  bridge_.RegisterVariables(*app_.ports().scripter);
  g_RenderBridge = &bridge_;
}

void RenderBridgeShellPort::InstallFrameHook(render::SceneCommandQueue* queue) {
  if (queue) queue->SetPreExecuteHook(&RenderBridgeFrameHook);
}

void RenderBridgeShellPort::ForwardFreeLookMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  bridge_.ForwardFreeLookMessage(g_MainWindow, message, wparam, lparam);
}

void RenderBridgeShellPort::QueueTickTimestamp() { bridge_.QueueTickTimestamp(BridgeMilliseconds()); }

void RenderBridgeShellPort::SubscribeEvents() {
  if (core::g_EvtMan)
    core::g_EvtMan->Subscribe(&RenderBridge::OnGameEventCallback, &bridge_, RenderBridge::kListenerPriority,
                              core::kRenderBridgeMask);
}

void RenderBridgeShellPort::PostPendingEvents() {
  // The posted event comes back to OnGameEvent over the bus, which then ends the wipe.
  if (bridge_.TakeFinishedWipe()) app_.ports().core->PostGameEvent(core::kEvtWipeFinished);
}

void RenderBridgeShellPort::StartClockBoard() { board_.Start(*app_.ports().presentation); }

void RenderBridgeShellPort::StopClockBoard() { board_.Stop(*app_.ports().presentation); }

bool RenderBridgeShellPort::MovieSkipRequested() {
  input::ControllerManager* manager = input::g_ControllerManager;
  if (manager) {
    // 0x1B is the Escape key.
    if (manager->Keyboard().IsKeyDown(0x1B)) return true;
    // The pads are polled here so that the button test below reads current input, without relying
    // on a poll elsewhere.
    input::ControllerManager::PollTask(manager);
    for (uint32_t i = 0; i < manager->joystick_count(); ++i) {
      // Joystick controllers start at index 3: two joysticks are looked up as 3 and 4.
      const input::Controller* pad = input::GetController(static_cast<int32_t>(3 + i));
      if (pad && pad->active && pad->AnyButtonPressed()) return true;
    }
  }
  input::MouseQueue* mouse = input::g_MouseQueue;
  return mouse && (mouse->GetClickState(0) != 0 || mouse->GetClickState(1) != 0);
}

}  // namespace app
