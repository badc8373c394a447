// The controller manager: the per-tick poll order, remote-controller binding with the
// game set-up's slots, and the direction pad turned to the camera's view.
#include "input/controller_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_setup.h"
#include "core/play_state.h"
#include "support/fake_joystick_service.h"
#include "input/mouse_queue.h"

namespace input {
namespace {

using testing::FakeJoystickService;

// Each test gets a new manager over three fake joystick devices, with the process-wide pointers
// aimed at the fixture's own objects. The manager's hook only counts its calls, so tests can see
// when team pruning is requested.
class ControllerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::g_GameSetup = &setup_;
    manager_ = std::make_unique<ControllerManager>(joysticks_);
    g_ControllerManager = manager_.get();
    manager_->SetRemotesFreedHook([this] { ++prunes_; });
  }
  // The net role source and the mouse queue set by a test refer to locals of its body, so both are
  // cleared here before the next test runs. The view is locked at angle 0 again because other
  // tests unlock it.
  void TearDown() override {
    g_ControllerManager = nullptr;
    core::g_GameSetup = nullptr;
    g_MouseQueue = nullptr;
    core::SetNetRoleSource(nullptr);
    LockControlViewAngle(0);
  }
  // Slots count from 1 here, so controller number n (9 to 18) belongs to Slot(n - 8) and Remote(n
  // - 9).
  const core::ControllerSlot& Slot(int k) const { return setup_.controller_slots[k - 1]; }

  // Declared before manager_, so it is destroyed after the manager built on it.
  FakeJoystickService joysticks_{3};
  core::GameSetup setup_;
  std::unique_ptr<ControllerManager> manager_;
  int prunes_ = 0;
};

TEST_F(ControllerManagerTest, PollTaskOrder) {
  joysticks_.Plug(1, 4);
  MouseQueue mouse;
  g_MouseQueue = &mouse;
  // Built anew so the joystick is already plugged in when this manager starts. The assignment
  // destroys the old manager, so the global pointer must be renewed at once.
  manager_ = std::make_unique<ControllerManager>(joysticks_);
  g_ControllerManager = manager_.get();
  const KeyboardPlayer& kp1 = manager_->Keyboard().Player(0);

  // Each step logs what it saw of the keyboard player, so the log shows the order.
  std::vector<std::string> log;
  auto seen = [&](const std::string& what) { log.push_back(what + (kp1.held[kButtonUp] ? "+kp" : "")); };
  mouse.SetPointerSink([&](uint8_t, uint8_t, int16_t, int16_t, int16_t, int16_t) { seen("mouse"); });
  joysticks_.on_read = [&](uint32_t id) { seen("joy" + std::to_string(id)); };
  core::SetNetRoleSource([&] {
    seen("remote");
    return core::NetRole::kNone;
  });
  manager_->AssignRemote(1, 15, 0, 0);
  manager_->AssignRemote(1, 10, 0, 0);
  mouse.Push(kMouseMove, 0, 1, 1);
  // Keypad 8 as a Windows key message gives it: virtual key 104, with scan code 72 from bit 16 of
  // the second value.
  manager_->Keyboard().OnKeyDown(104, 72u << 16);

  ControllerManager::PollTask(manager_.get());
  // The "+kp" suffix begins at joy0, so the keyboard is decoded after the mouse and before the
  // joysticks. All three devices are read though one is plugged in, and the net role is asked once
  // for each of the two bound remotes.
  const std::vector<std::string> expected = {"mouse", "mouse", "joy0+kp", "joy1+kp", "joy2+kp", "remote+kp",
                                             "remote+kp"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(manager_->joysticks_at_start(), 1u);
  EXPECT_EQ(manager_->joystick_count(), 3u);
}

// Controller numbers are fixed and do not close up when there are no devices: joysticks still
// start at 3 and remotes at 9.
TEST_F(ControllerManagerTest, NoJoystickDevicesPollsNoneButStillFindsThem) {
  FakeJoystickService none(0);
  none.Plug(0, 4);
  int reads = 0;
  none.on_read = [&](uint32_t) { ++reads; };
  ControllerManager manager(none);
  EXPECT_EQ(manager.joystick_count(), 0u);
  ControllerManager::PollTask(&manager);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(manager.Get(3), manager.Joystick(0));
  EXPECT_EQ(manager.Get(9), manager.Remote(0));
  EXPECT_EQ(manager.Get(18), manager.Remote(9));
  EXPECT_EQ(manager.Joystick(8), nullptr);
  EXPECT_EQ(manager.Remote(10), nullptr);
}

TEST_F(ControllerManagerTest, AllocRemoteBindsInOrderAndWritesSlots) {
  EXPECT_EQ(manager_->AllocRemote(7, 3, 0), 9u);
  EXPECT_EQ(Slot(1).control_style, 1);
  EXPECT_EQ(Slot(1).device, 9u);
  EXPECT_EQ(Slot(1).owner_id, 7u);
  uint32_t owner, number, device;
  EXPECT_TRUE(manager_->Remote(0)->GetBinding(&owner, &number, &device));
  EXPECT_EQ(owner, 7u);
  EXPECT_EQ(number, 9u);
  EXPECT_EQ(device, 3u);
  EXPECT_EQ(manager_->Remote(0)->active, 1u);

  // A stale owner shows that binding overwrites the field. For a local player the slot then takes
  // the device passed in, 1, and not the controller number 10.
  setup_.controller_slots[1].owner_id = 55;
  EXPECT_EQ(manager_->AllocRemote(0, 1, 1), 10u);  // a local player of the server
  EXPECT_EQ(Slot(2).device, 1u);
  EXPECT_EQ(Slot(2).owner_id, 0u);
  EXPECT_EQ(manager_->Remote(1)->local, 1);

  for (uint32_t n = 11; n <= 18; ++n) EXPECT_EQ(manager_->AllocRemote(8, 0, 0), n);
  EXPECT_EQ(manager_->bound_remote_count(), 10u);
  EXPECT_EQ(setup_.remote_count, 10);
  // All ten remotes are taken, so the result is 19, one past the last valid number, and neither
  // count moves.
  EXPECT_EQ(manager_->AllocRemote(9, 0, 0), 19u);
  EXPECT_EQ(manager_->bound_remote_count(), 10u);
  EXPECT_EQ(setup_.remote_count, 10);
}

TEST_F(ControllerManagerTest, AssignRemoteMirrorsTheServerAndRefusesOtherNumbers) {
  EXPECT_EQ(manager_->AssignRemote(3, 12, 19, 0), 0);
  EXPECT_TRUE(manager_->Remote(3)->IsBound());
  EXPECT_EQ(Slot(4).device, 12u);
  EXPECT_EQ(setup_.remote_count, 1);
  // A remote bound for another machine raises the set-up's count but not the manager's; the local
  // one assigned below raises both.
  EXPECT_EQ(manager_->bound_remote_count(), 0u);
  EXPECT_EQ(manager_->AssignRemote(3, 12, 19, 0), 0);  // again: counts unchanged
  EXPECT_EQ(setup_.remote_count, 1);
  EXPECT_EQ(manager_->AssignRemote(3, 13, 2, 1), 0);
  EXPECT_EQ(manager_->bound_remote_count(), 1u);
  EXPECT_EQ(manager_->Remote(4)->local, 1);

  // Valid numbers are 9 to 18. The list holds the neighbours 8 and 19 and the largest unsigned
  // value, and a refusal leaves the counts alone.
  for (uint32_t bad : {0u, 8u, 19u, 255u, 0xFFFFFFFFu}) {
    EXPECT_EQ(manager_->AssignRemote(3, bad, 0, 0), -1) << bad;
  }
  EXPECT_EQ(setup_.remote_count, 2);
}

TEST_F(ControllerManagerTest, FreeingRemotesResetsSlotsAndPrunesTeams) {
  manager_->AllocRemote(7, 3, 0);
  manager_->AllocRemote(8, 4, 0);
  manager_->AllocRemote(7, 5, 0);
  setup_.controller_slots[0].team_side = core::kSideHome;
  setup_.controller_slots[1].team_side = core::kSideAway;

  // An owner with nothing bound, while others are: 1, and only the pruning happens.
  EXPECT_EQ(manager_->FreeRemotesOfOwner(99), 1u);
  EXPECT_EQ(prunes_, 1);
  EXPECT_EQ(manager_->bound_remote_count(), 3u);
  EXPECT_EQ(Slot(1).device, 9u);

  // Owner 7 held two remotes, so the result 1 is a flag and not a count. Owner 8 stays in
  // Remote(1); the bindings are not moved down to fill the gap.
  EXPECT_EQ(manager_->FreeRemotesOfOwner(7), 1u);
  EXPECT_EQ(prunes_, 2);
  EXPECT_FALSE(manager_->Remote(0)->IsBound());
  EXPECT_FALSE(manager_->Remote(2)->IsBound());
  EXPECT_TRUE(manager_->Remote(1)->IsBound());
  EXPECT_EQ(Slot(1).device, core::kNoController);
  EXPECT_EQ(Slot(1).team_side, core::kSideNone);
  EXPECT_EQ(Slot(2).team_side, core::kSideAway);
  EXPECT_EQ(manager_->bound_remote_count(), 1u);
  EXPECT_EQ(setup_.remote_count, 1);
  EXPECT_EQ(manager_->Remote(0)->device, core::kNoController);
  EXPECT_EQ(manager_->Remote(0)->button_word, 0u);

  EXPECT_EQ(manager_->FreeAllRemotes(), 1u);
  EXPECT_EQ(prunes_, 3);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(Slot(k).device, core::kNoController) << k;
    EXPECT_EQ(Slot(k).owner_id, 0u) << k;
    EXPECT_EQ(Slot(k).team_side, core::kSideNone) << k;
  }
  EXPECT_EQ(manager_->bound_remote_count(), 0u);
  EXPECT_EQ(setup_.remote_count, 0);
  EXPECT_EQ(manager_->FreeRemotesOfOwner(8), 0u);  // nothing bound any more
}

TEST_F(ControllerManagerTest, WorksWithoutGameSetup) {
  core::g_GameSetup = nullptr;
  EXPECT_EQ(manager_->AllocRemote(1, 0, 0), 9u);
  EXPECT_EQ(manager_->AssignRemote(1, 10, 0, 0), 0);
  EXPECT_EQ(manager_->FreeRemotesOfOwner(1), 1u);
  EXPECT_EQ(manager_->FreeAllRemotes(), 1u);
}

// A step is an eighth of a turn clockwise, so 2 is a quarter turn and four of those restore every
// one of the 16 masks.
TEST(ControllerManagerPad, TurnsFormTheRing) {
  for (uint32_t c = 0; c < 16; ++c) {
    auto q1 = [](uint32_t v) { return TurnDirectionPad(v, 2); };
    EXPECT_EQ(q1(q1(q1(q1(c)))), c) << c;
    EXPECT_EQ(TurnDirectionPad(c, 4), q1(q1(c))) << c;
    EXPECT_EQ(TurnDirectionPad(c, 6), q1(q1(q1(c)))) << c;
    // An odd turn is the even turn followed by one eighth. The order matters, since an eighth turn
    // of opposite directions gives 0 and loses them.
    for (uint32_t k = 1; k < 8; k += 2) {
      EXPECT_EQ(TurnDirectionPad(c, k), TurnDirectionPad(TurnDirectionPad(c, k - 1), 1)) << c << " " << k;
    }
  }
  // Only single directions are checked: left and right together give 0 after one eighth turn, so
  // two of them could not equal the quarter turn, 10.
  for (uint32_t single : {kPadRight, kPadUp, kPadLeft, kPadDown}) {
    EXPECT_EQ(TurnDirectionPad(TurnDirectionPad(single, 1), 1), TurnDirectionPad(single, 2)) << single;
  }
}

TEST(ControllerManagerPad, Cases) {
  // The bits are right 1, up 2, left 4 and down 8. A quarter turn takes up to right and left to
  // up, so 6 becomes 3.
  EXPECT_EQ(TurnDirectionPad(kPadUp | kPadLeft, 2), 3u);
  EXPECT_EQ(TurnDirectionPad(kPadUp, 1), 3u);
  EXPECT_EQ(TurnDirectionPad(kPadUp, 7), 6u);
  for (uint32_t k = 0; k < 8; ++k) {
    const uint32_t turned = TurnDirectionPad(kPadLeft | kPadRight, k);
    EXPECT_EQ(turned, k % 2 ? 0u : (k % 4 ? 10u : 5u)) << k;
  }
}

TEST_F(ControllerManagerTest, ViewAngleRoundsAndLocks) {
  struct Row {
    int32_t angle;
    uint32_t octant;
  };
  LockControlViewAngle(-1);
  // A full turn is 65536 and an octant 8192, rounded to the nearest: 4095 + 4096 is still below
  // 8192, while 4096 + 4096 reaches octant 1. Negative angles wrap, so -4097 gives 7.
  for (Row r : {Row{4095, 0}, Row{4096, 1}, Row{-4096, 0}, Row{-4097, 7}, Row{65535, 0}, Row{32768, 4}}) {
    SetControlViewAngle(r.angle);
    EXPECT_EQ(ControlViewOctant(), r.octant) << r.angle;
  }
  // A locked angle is cut down, not rounded: 8191 would round to octant 1 but gives 0. While the
  // lock holds, new view angles have no effect.
  LockControlViewAngle(8191);
  EXPECT_EQ(ControlViewOctant(), 0u);
  SetControlViewAngle(16384);
  EXPECT_EQ(ControlViewOctant(), 0u);
  LockControlViewAngle(-1);
  SetControlViewAngle(16384);
  EXPECT_EQ(ControlViewOctant(), 2u);
}

TEST_F(ControllerManagerTest, DirectionPadOfAKeyboardPlayerFollowsTheView) {
  KeyboardController& keys = manager_->Keyboard();
  keys.OnKeyDown(103, 71u << 16);  // keypad 7: up-left
  ControllerManager::PollTask(manager_.get());
  const Controller* kp1 = GetController(0);
  EXPECT_EQ(ReadDirectionPad(kp1, 0), 6u);  // octant 0, locked at start-up
  LockControlViewAngle(-1);
  // A quarter turn of the view, octant 2, turns up-left (6) into up-right (3). A nonzero second
  // argument reads the pad unturned.
  SetControlViewAngle(16384);
  EXPECT_EQ(ReadDirectionPad(kp1, 0), 3u);
  EXPECT_EQ(ReadDirectionPad(kp1, 1), 6u);
}

// The first output is an angle with 65536 to the full turn, the second a magnitude with 0x10000 as
// 1.0. Without a stick the call returns 0 and leaves the output as it was.
TEST_F(ControllerManagerTest, StickVectorOnlyWithAStick) {
  uint32_t out[2] = {7, 7};
  Controller* kp1 = GetController(0);
  EXPECT_EQ(ReadStickVector(kp1, out, 0), 0);
  EXPECT_EQ(out[0], 7u);
  kp1->stick_present = 1;
  // Stick bytes rest at 128, and 0 is full deflection. Full on x alone gives half a turn, 32768;
  // full on y alone gives a quarter, 16384.
  kp1->stick_x = 0;  // a = 1.0
  kp1->stick_y = 128;  // b = 0
  ASSERT_EQ(ReadStickVector(kp1, out, 1), 1);
  EXPECT_EQ(out[0], 32768u);
  EXPECT_EQ(out[1], 0x10000u);
  kp1->stick_x = 128;
  kp1->stick_y = 0;
  ASSERT_EQ(ReadStickVector(kp1, out, 0), 1);
  EXPECT_EQ(out[0], 16384u);
  kp1->stick_x = 0;  // both full: the magnitude is limited to 1.0
  ReadStickVector(kp1, out, 0);
  EXPECT_EQ(out[1], 0x10000u);
}

}  // namespace
}  // namespace input
