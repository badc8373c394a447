// The controller interface: per-tick edges, the button word, lookup by number and the
// network client's rule for remote controllers.
#include "input/controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/game_setup.h"
#include "core/play_state.h"
#include "support/fake_joystick_service.h"
#include "input/controller_manager.h"
#include "input/remote_controller.h"

namespace input {
namespace {

using testing::FakeJoystickService;

// Drives a ControllerManager over a fake joystick service and checks what callers see: the edge
// arrays, the button word, lookup by number and the pause query. The fixture plugs a ten-button
// joystick into slot 0 and publishes the manager through g_ControllerManager, which the free
// functions depend on. Held bytes and edges move on a tick, so a test changes device or key state,
// runs PollTask and then reads. The last two tests do without the fixture and cover a bare
// RemoteController and the lookup with no manager.
class ControllerTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Plugged before the manager is built, because a joystick controller reads its button count
    // and picks its default map when it is constructed.
    joysticks_.Plug(0, 10);
    manager_ = std::make_unique<ControllerManager>(joysticks_);
    g_ControllerManager = manager_.get();
  }
  void TearDown() override {
    g_ControllerManager = nullptr;
    // The role source is global, so a client role left set would reach later tests.
    core::SetNetRoleSource(nullptr);
  }
  // Presses or releases physical button k of joystick 0 and runs one tick.
  void Joy0Button(uint32_t k, bool down) {
    auto& d = joysticks_.device(0);
    // Changes bit k alone, so other buttons held by earlier calls stay held.
    d.pressed = down ? (d.pressed | (1u << k)) : (d.pressed & ~(1u << k));
    ControllerManager::PollTask(manager_.get());
  }
  Controller& Joy0() { return *GetController(3); }

  // Declared before the manager that is built on it, so it is destroyed after it.
  FakeJoystickService joysticks_{2};
  std::unique_ptr<ControllerManager> manager_;
};

TEST_F(ControllerTest, BehavesAsSpecifiedByCase) {
  struct Case {
    const char* name;
    std::function<void(ControllerTest&)> run;
  };
  const Case cases[] = {
      {"held button shows went down once, release shows went up once",
       [](ControllerTest& t) {
         Controller& j = t.Joy0();
         t.Joy0Button(0, true);
         // The edge arrays are indexed by raw position, which is the physical button plus 6:
         // button 0 shows at 6.
         EXPECT_EQ(j.went_down[6], 1);
         for (int tick = 0; tick < 3; ++tick) {
           t.Joy0Button(0, true);
           EXPECT_EQ(j.held[6], 1);
           EXPECT_EQ(j.went_down[6], 0);
         }
         t.Joy0Button(0, false);
         EXPECT_EQ(j.went_up[6], 1);
         t.Joy0Button(0, false);
         EXPECT_EQ(j.went_up[6], 0);
       }},
      {"numbers outside 0-18 find nothing; 7 and 8 are the unplugged fifth and sixth joysticks",
       [](ControllerTest&) {
         for (int32_t n : {19, -1, 40, 2'000'000'000}) EXPECT_EQ(GetController(n), nullptr) << n;
         for (int32_t n : {7, 8}) {
           Controller* c = GetController(n);
           ASSERT_NE(c, nullptr) << n;
           EXPECT_EQ(c->number, static_cast<uint32_t>(n));
           EXPECT_EQ(c->active, 0u);
         }
         EXPECT_STREQ(GetController(8)->name, "JP5");
       }},
      {"the button word is in logical order through the map",
       [](ControllerTest& t) {
         // The two entries are swapped: physical button 0 sets raw 6, logical 7 now reads raw 6,
         // so bit 7 of the word is set and bit 6 is clear.
         auto* j = t.manager_->Joystick(0);
         ASSERT_TRUE(j->SetButtonMapEntry(7, 6));
         ASSERT_TRUE(j->SetButtonMapEntry(6, 7));
         t.Joy0Button(0, true);
         EXPECT_EQ(j->PackButtons() & 0xC0u, 1u << 7);
         // The last argument picks the index space. With 1 the number goes through the map and
         // finds raw 6; with 0 it is taken as raw position 7, which is not held.
         EXPECT_EQ(ButtonHeld(kButtonWristShot, j, 1), 1);
         EXPECT_EQ(ButtonHeld(kButtonWristShot, j, 0), 0);
       }},
      {"a network client leaves the held bytes of remote controller 12 alone",
       [](ControllerTest& t) {
         ASSERT_EQ(t.manager_->AssignRemote(5, 12, 0, 0), 0);
         // Remote controllers start at number 9, so index 3 is number 12.
         auto* r = t.manager_->Remote(3);
         r->button_word = 0x5;
         core::SetNetRoleSource([] { return core::NetRole::kClient; });
         r->Update();
         EXPECT_EQ(r->held[0], 0);
         core::SetNetRoleSource(nullptr);
         r->Update();
         EXPECT_EQ(r->held[0], 1);
         EXPECT_EQ(r->held[2], 1);
       }},
      {"an inactive controller keeps the edges it had when it went inactive",
       [](ControllerTest& t) {
         KeyboardController& k = t.manager_->Keyboard();
         Controller& kp3 = k.Player(2);
         // Bit 24 marks the key as extended. Without it the same scan code would be numpad 8, code
         // 104, which belongs to KP1.
         k.OnKeyDown(38, (72u | 256u) << 16);  // Up: KP3's up
         ControllerManager::PollTask(t.manager_.get());
         ASSERT_EQ(kp3.went_down[kButtonUp], 1);
         // Turns KP3 off while its up edge is still set; the release and two ticks that follow
         // must not touch its arrays.
         k.ResetPlayers();
         k.OnKeyUp(38, (72u | 256u) << 16);
         ControllerManager::PollTask(t.manager_.get());
         ControllerManager::PollTask(t.manager_.get());
         EXPECT_EQ(kp3.active, 0u);
         EXPECT_EQ(kp3.went_down[kButtonUp], 1);
         EXPECT_EQ(kp3.went_up[kButtonUp], 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new manager, so a changed map or a bound remote does not carry over to the
    // next one.
    TearDown();
    SetUp();
    c.run(*this);
  }
}

TEST_F(ControllerTest, ReleaseThenPressOnNextTickRaisesEachEdgeOnce) {
  Controller& j = Joy0();
  Joy0Button(2, true);
  Joy0Button(2, false);
  Joy0Button(2, true);
  // Edges compare with the previous tick only, so the release edge of the second tick is gone by
  // the third.
  EXPECT_EQ(j.went_down[8], 1);
  EXPECT_EQ(j.went_up[8], 0);
}

TEST_F(ControllerTest, ButtonsOutsideTheArrayAnswerZero) {
  Joy0Button(0, true);
  for (auto read : {ButtonHeld, ButtonPressed, ButtonReleased}) {
    EXPECT_EQ(read(32, &Joy0(), 0), 0);
    // With the map in use, 255 must be refused before it indexes the map, not only before it
    // indexes the held bytes.
    EXPECT_EQ(read(255, &Joy0(), 1), 0);
    EXPECT_EQ(read(0, nullptr, 0), 0);
  }
}

TEST_F(ControllerTest, AnyPauseButtonTakesEscapeOnceAndSeesMappedPause) {
  EXPECT_FALSE(AnyPauseButtonPressed());
  manager_->Keyboard().OnKeyDown(27, 1u << 16);
  // No tick has run since the key arrived: Escape is taken straight from the keyboard, and the
  // first call uses it up.
  EXPECT_TRUE(AnyPauseButtonPressed());
  EXPECT_FALSE(AnyPauseButtonPressed());
  // Joystick 0 has 10 buttons: pause is raw position 14, physical button 8.
  auto* j = manager_->Joystick(0);
  ASSERT_EQ(j->GetButtonMap()[kButtonPause], 14);
  Joy0Button(8, true);
  EXPECT_TRUE(AnyPauseButtonPressed());
  // Remote controllers are not asked.
  Joy0Button(8, true);
  manager_->AllocRemote(1, 0, 0);
  auto* r = manager_->Remote(0);
  r->button_word = 1u << kButtonPause;
  ControllerManager::PollTask(manager_.get());
  ASSERT_EQ(r->went_down[kButtonPause], 1);
  // Button 8 was held through further ticks, so the joystick's edge has gone and only the remote
  // has a fresh pause edge.
  EXPECT_FALSE(AnyPauseButtonPressed());
}

TEST(ControllerRemote, UnpacksBitsBelow31UnlessLocalOrUnbound) {
  RemoteController remote(14);
  EXPECT_STREQ(remote.name, "N5");
  EXPECT_EQ(remote.active, 0u);
  remote.button_word = 0xFFFFFFFFu;
  remote.Poll();  // unbound: nothing
  EXPECT_EQ(remote.PackButtons(), 0u);
  remote.Bind(4, 2);
  EXPECT_EQ(remote.button_word, 0xFFFFFFFFu);  // binding keeps the word
  remote.Update();
  // Bits 0 to 30 are unpacked and bit 31 is dropped, hence 0x7FFFFFFF.
  EXPECT_EQ(remote.PackButtons(), 0x7FFFFFFFu);
  EXPECT_EQ(ButtonHeld(31, &remote, 1), 0);

  remote.local = 1;
  remote.button_word = 0;
  remote.Update();
  // The word is now 0, but a local controller does not unpack it, so the earlier held bytes
  // remain.
  EXPECT_EQ(remote.PackButtons(), 0x7FFFFFFFu);

  remote.Unbind();
  EXPECT_FALSE(remote.IsBound());
  EXPECT_EQ(remote.active, 0u);
  // Unbinding stores values that match no controller: 19 is one past the highest number.
  EXPECT_EQ(remote.device, 19u);
  EXPECT_EQ(remote.owner_id, 0xFFFFFFFFu);
}

TEST(ControllerLookup, NoManagerFindsNothing) {
  g_ControllerManager = nullptr;
  EXPECT_EQ(GetController(0), nullptr);
  EXPECT_FALSE(AnyPauseButtonPressed());
}

}  // namespace
}  // namespace input
