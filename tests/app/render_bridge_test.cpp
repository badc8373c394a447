// The render bridge: game events into render commands, the frame hook's flags, finished
// wipes handed to the game thread, and the free-look camera.
#include "app/render_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "core/evt_man.h"
#include "platform/window_message.h"
#include "recording_ports.h"
#include "render/camera_pose.h"
#include "render/scoreboard_snapshot.h"
#include "scene_journal.h"

namespace app {
namespace {

using Lines = std::vector<std::string>;

core::GameEvent Event(uint32_t type, uint16_t value = 0) {
  core::GameEvent event;
  event.type = type;
  event.value = value;
  return event;
}

// The frame hook's own lines, without its scene clock.
Lines WithoutClock(Lines lines) {
  std::erase_if(lines, [](const std::string& l) { return l.starts_with("SetSceneClock"); });
  return lines;
}

struct BridgeFixture : ::testing::Test {
  BridgeFixture() { bridge.SetCameraPoseSource(&poses); }
  SceneJournal journal;
  render::ScoreboardSnapshot scoreboard;
  render::CameraPoseSnapshot poses;  // no camera unless a test publishes one
  RenderBridge bridge{scoreboard};
};

using RenderBridgeEvents = BridgeFixture;

TEST_F(RenderBridgeEvents, EachEventQueuesItsCommandsInOrderAndSetsTheWipeState) {
  struct Row {
    uint32_t type;
    Lines commands;
    int32_t pending, done;
    uint8_t active;
  };
  const Row rows[] = {
      {33, {"CutCamera", "SetPropsVisible 0", "ClearPuckHighlight", "SetPlayersVisible 0"}, 0, 0, 0},
      {166, {"CutCamera", "SetPropsVisible 0", "ClearPuckHighlight", "SetPlayersVisible 0"}, 0, 0, 0},
      {35, {"CutCamera", "SetPropsVisible 1", "SetPlayersVisible 1"}, 0, 0, 0},
      {36, {"SetPlayersVisible 1", "SetPuckScale 1.00"}, 0, 0, 0},
      {37, {"SetPlayersVisible 0", "SetPuckScale 1.25"}, 0, 0, 0},
      {52, {"LightGoalLamps"}, 0, 0, 0},
      {123, {"SetPuckScale 1.00"}, 0, 0, 0},
      {125, {"SetPuckScale 1.25"}, 0, 0, 0},
      {126, {"CutCamera"}, 0, 0, 0},
      {142, {"StartProp 2"}, 0, 0, 0},
      {143, {"StopProp 2"}, 0, 0, 0},
      {144, {"StartProp 3"}, 0, 0, 0},
      {145, {"StopProp 3"}, 0, 0, 0},
      {191, {"SetWipe 1"}, 191, 0, 1},
      {192, {"SetWipe 2"}, 192, 0, 1},
      {193, {"SetWipe 3"}, 193, 1, 1},
      {194, {"CutCamera"}, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    bridge.ResetMatchState();
    EXPECT_EQ(bridge.OnGameEvent(Event(row.type)), 1);
    EXPECT_EQ(journal.Run(), row.commands);
    EXPECT_EQ(bridge.wipe_pending.load(), row.pending);
    EXPECT_EQ(bridge.wipe_done.load(), row.done);
    EXPECT_EQ(bridge.wipe_active.load(), row.active);
  }
  for (uint32_t other : {2u, 51u, 122u, 195u}) {
    EXPECT_EQ(bridge.OnGameEvent(Event(other)), 0) << other;
    EXPECT_TRUE(journal.Run().empty()) << other;
  }
}

TEST_F(RenderBridgeEvents, HouseLightsGoDownOnceAndOnceRaisedForGoodStayUp) {
  const struct {
    uint16_t value;
    Lines commands;
  } steps[] = {
      {0, {"DimHouseLights"}},
      {7, {}},  // the start arm is spent
      {0xFFFF, {"RaiseHouseLights"}},
      {0xFFFF, {}},  // the stop latch holds
  };
  for (const auto& step : steps) {
    EXPECT_EQ(bridge.OnGameEvent(Event(155, step.value)), 1);
    EXPECT_EQ(journal.Run(), step.commands) << step.value;
  }
  // A new match re-arms both; a stop first blocks a later start.
  bridge.ResetMatchState();
  bridge.OnGameEvent(Event(155, 0xFFFF));
  bridge.OnGameEvent(Event(155, 0));
  EXPECT_EQ(journal.Run(), Lines({"RaiseHouseLights"}));
}

TEST_F(RenderBridgeEvents, EveryActedOnTypeReachesTheBridgeThroughTheBus) {
  core::EvtMan bus;
  bus.Subscribe(&RenderBridge::OnGameEventCallback, &bridge, RenderBridge::kListenerPriority, core::kRenderBridgeMask);
  for (uint32_t type :
       {33u, 35u, 36u, 37u, 123u, 125u, 126u, 142u, 143u, 144u, 145u, 155u, 166u, 191u, 192u, 193u, 194u}) {
    bus.Post(bus.NewEvent(type));
    core::EvtMan::Process(&bus);
    core::EvtMan::Flush(&bus);
    EXPECT_FALSE(journal.Run().empty()) << "event " << type << " does not reach the bridge";
  }
}

using RenderBridgeFrame = BridgeFixture;

TEST_F(RenderBridgeFrame, ArrowAndScoreboardFlagsAreQueuedOnlyWhenTheyChange) {
  std::atomic<uint8_t> arrows{1};
  bridge.OnFrame(40);
  EXPECT_EQ(journal.Run(), Lines({"SetSceneClock 40"}));
  bridge.SetArrowFlagSource(&arrows);
  scoreboard.SetShown(0);
  arrows = 0;
  bridge.OnFrame(41);
  EXPECT_EQ(journal.Run(), Lines({"SetSceneClock 41", "SetOffscreenArrows 0", "SetStadiumFlag 0"}));
  bridge.OnFrame(42);
  EXPECT_EQ(WithoutClock(journal.Run()), Lines{});
  arrows = 5;
  scoreboard.SetShown(1);
  bridge.OnFrame(43);
  EXPECT_EQ(WithoutClock(journal.Run()), Lines({"SetOffscreenArrows 1", "SetStadiumFlag 1"}));
  // Without a scene the arrows are not looked at.
  bridge.SetArrowFlagSource(nullptr);
  arrows = 0;
  bridge.OnFrame(44);
  EXPECT_EQ(WithoutClock(journal.Run()), Lines{});
}

TEST_F(RenderBridgeFrame, AWipeCompletesAtTheFrameAfterItCoversTheScreen) {
  // 193 covers at once: the next frame finds it finished, once.
  bridge.OnGameEvent(Event(193));
  EXPECT_FALSE(bridge.TakeFinishedWipe());
  bridge.OnFrame(1);
  EXPECT_TRUE(bridge.TakeFinishedWipe());
  EXPECT_FALSE(bridge.TakeFinishedWipe());
  EXPECT_EQ(bridge.wipe_pending.load(), 0);
  EXPECT_EQ(bridge.wipe_active.load(), 1);  // until 194 arrives
  // 191 waits for the renderer's wipe to set the flag it was handed.
  bridge.OnGameEvent(Event(191));
  bridge.OnFrame(2);
  EXPECT_FALSE(bridge.TakeFinishedWipe());
  bridge.wipe_done = 1;
  bridge.OnFrame(3);
  EXPECT_TRUE(bridge.TakeFinishedWipe());
  journal.Run();
  bridge.OnGameEvent(Event(194));
  EXPECT_EQ(bridge.wipe_active.load(), 0);
  EXPECT_EQ(journal.Run(), Lines({"CutCamera"}));
}

TEST(RenderBridgePort, AFinishedWipeIsPostedOnTheGameThreadAtTheNextTick) {
  SceneJournal journal;
  RecordingPorts log;
  App app;
  RenderBridgeShellPort port(app);
  AppPorts ports = log.All();
  ports.render_bridge = &port;
  app.SetPorts(ports);
  port.Init(&journal.queue());
  port.InstallFrameHook(&journal.queue());
  const int32_t savedTicks = tick_enabled.exchange(1);
  const int savedRounding = std::fegetround();  // a tick truncates on its thread

  port.bridge().OnGameEvent(Event(193));
  journal.Run();  // the frame hook finds the wipe finished
  log.ClearCalls();
  app.Tick();
  app.Tick();
  const std::vector<std::string> calls = log.calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "Core.PostGameEvent(194)");
  EXPECT_EQ(calls[1], "Modes.SwitchMode");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Core.PostGameEvent(194)"), 1);

  tick_enabled = savedTicks;
  std::fesetround(savedRounding);
  journal.queue().SetPreExecuteHook(nullptr);
}

// The camera step: the lens and view the frame hook queues from the published pose.
struct RenderBridgeCamera : BridgeFixture {
  struct Seen {
    int lenses = 0, matrices = 0;
    float lens[2] = {};
    float eye[3] = {}, forward[3] = {};
  };
  static bool Screen800x600(float& w, float& h) {
    w = 800.0f;
    h = 600.0f;
    return true;
  }
  static bool NoScreen(float&, float&) { return false; }
  RenderBridgeCamera() { bridge.SetScreenSizeSource(&Screen800x600); }
  Seen Frame() {
    bridge.OnFrame(1);
    Seen seen;
    for (const std::string& line : journal.Run()) {
      if (std::sscanf(line.c_str(), "SetCameraLens %f %f", &seen.lens[0], &seen.lens[1]) == 2) ++seen.lenses;
      if (std::sscanf(line.c_str(), "SetCameraMatrix eye %f %f %f forward %f %f %f", &seen.eye[0], &seen.eye[1],
                      &seen.eye[2], &seen.forward[0], &seen.forward[1], &seen.forward[2]) == 6)
        ++seen.matrices;
    }
    return seen;
  }
  static render::CameraPose Pose(uint16_t fov) {
    render::CameraPose pose;
    pose.valid = true;
    pose.eye = {-8500 << 16, 1000 << 16, 3000 << 16};  // rink x, along, height
    pose.target = {-8500 << 16, 2000 << 16, 3000 << 16};
    pose.field_of_view = fov;
    return pose;
  }
};

TEST_F(RenderBridgeCamera, TheLensFollowsTheFieldOfViewAndTheViewLooksFromTheEye) {
  struct Row {
    uint16_t fov;
    float horizontal;  // 2 tan(fov / 2)
  };
  const Row rows[] = {{16384, 2.0f}, {12743, 1.4f}, {5461, 0.5359f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fov);
    poses.Publish(Pose(row.fov));
    const Seen seen = Frame();
    ASSERT_EQ(seen.lenses, 1);
    ASSERT_EQ(seen.matrices, 1);
    EXPECT_NEAR(seen.lens[0], row.horizontal, 2e-3f);
    EXPECT_NEAR(seen.lens[1], row.horizontal * 0.75f, 2e-3f);
    // Render units: x across, y up, z along; the camera looks along the rink.
    EXPECT_NEAR(seen.eye[0], -850.0f, 0.05f);
    EXPECT_NEAR(seen.eye[1], 300.0f, 0.05f);
    EXPECT_NEAR(seen.eye[2], 100.0f, 0.05f);
    EXPECT_NEAR(seen.forward[2], 1.0f, 1e-3f);
  }
}

TEST_F(RenderBridgeCamera, AnInvalidPoseLooksAlongTheRinkFromFarAndNoCameraOrScreenSendsNothing) {
  render::CameraPose invalid = Pose(12743);
  invalid.valid = false;
  poses.Publish(invalid);
  Seen seen = Frame();
  ASSERT_EQ(seen.matrices, 1);
  EXPECT_EQ(seen.eye[0], 0.0f);
  EXPECT_EQ(seen.eye[1], 0.0f);
  EXPECT_EQ(seen.eye[2], 10000.0f);
  EXPECT_NEAR(seen.forward[2], 1.0f, 1e-6f);
  // A half-turn lens has no finite spread: the view still goes, the lens stays.
  poses.Publish(Pose(32768));
  seen = Frame();
  EXPECT_EQ(seen.lenses, 0);
  EXPECT_EQ(seen.matrices, 1);
  bridge.SetScreenSizeSource(&NoScreen);
  EXPECT_EQ(Frame().matrices, 0);
  bridge.SetScreenSizeSource(&Screen800x600);
  poses.Withdraw();
  EXPECT_EQ(Frame().matrices, 0);
}

TEST_F(RenderBridgeCamera, APoseIsReadWholeWhileTheGameThreadPublishes) {
  // Every published pose looks the same way from a different eye: a torn read (the eye
  // of one pose with the target of another) turns the view.
  std::atomic<bool> stop{false};
  std::thread game([&] {
    for (int32_t k = 0; !stop.load(); k = (k + 1) % 4000) {
      render::CameraPose pose = Pose(12743);
      pose.eye = {k << 16, (k * 2) << 16, 3000 << 16};
      pose.target = {(k + 100) << 16, (k * 2 + 100) << 16, 3000 << 16};
      poses.Publish(pose);
    }
  });
  const float diagonal = 1.0f / std::sqrt(2.0f);
  for (int frame = 0; frame < 2000; ++frame) {
    const Seen seen = Frame();
    if (seen.matrices == 0) continue;  // the first pose is not published yet
    ASSERT_NEAR(seen.forward[0], diagonal, 1e-3f) << "frame " << frame;
    ASSERT_NEAR(seen.forward[2], diagonal, 1e-3f) << "frame " << frame;
  }
  stop = true;
  game.join();
}

TEST(RenderBridgeFreeLook, LeftDragsTurnTheViewAndPitchStopsAtAQuarterTurn) {
  namespace msg = platform::msg;
  const auto at = [](int x, int y) { return static_cast<intptr_t>((y << 16) | (x & 0xFFFF)); };
  struct Row {
    const char* name;
    uintptr_t buttons;
    int32_t invert;
    int dx, dy;
    bool turns;
    int pitch_sign;  // of the pitch after moving the mouse by dx, dy
  };
  const Row rows[] = {
      {"left drag right", msg::kMkLButton, 0, 10, 0, true, 0},
      {"left drag down", msg::kMkLButton, 0, 0, 10, false, -1},
      {"left drag down, inverted", msg::kMkLButton, 1, 0, 10, false, 1},
      {"both buttons", msg::kMkLButton | msg::kMkRButton, 0, 10, 10, false, 0},
      {"right button alone", msg::kMkRButton, 0, 10, 10, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FreeLook look;
    look.invert_mouse = row.invert;
    look.OnMouseMessage(nullptr, (row.buttons & msg::kMkLButton) ? msg::kLButtonDown : msg::kRButtonDown, row.buttons,
                        at(100, 100));
    look.OnMouseMessage(nullptr, msg::kMouseMove, row.buttons, at(100 + row.dx, 100 + row.dy));
    EXPECT_EQ(look.yaw() != 0, row.turns);
    EXPECT_EQ((look.pitch() > 0) - (look.pitch() < 0), row.pitch_sign);
  }
  // A long drag up stops at +1; moves after the release do nothing.
  FreeLook look;
  look.OnMouseMessage(nullptr, msg::kLButtonDown, msg::kMkLButton, at(0, 1000));
  look.OnMouseMessage(nullptr, msg::kMouseMove, msg::kMkLButton, at(0, 0));
  EXPECT_FLOAT_EQ(look.pitch(), 1.0f);
  look.OnMouseMessage(nullptr, msg::kLButtonUp, 0, at(0, 0));
  look.OnMouseMessage(nullptr, msg::kMouseMove, msg::kMkLButton, at(500, 500));
  EXPECT_EQ(look.yaw(), 0);
  // Looking a quarter turn up, the forward row points straight up or down.
  look.UpdateCamera();
  EXPECT_NEAR(std::abs(look.matrix()[7]), 1.0f, 1e-5f);
  look.forward = 2.0f;
  look.UpdateCamera();
  EXPECT_NEAR(std::abs(look.matrix()[10]), 2.0f, 1e-4f);
}

}  // namespace
}  // namespace app
