/*
 * Sets up the globals a match reads and takes them down again in dependency order. SetUp installs
 * the scheduler, event bus, options, services and controllers but no match; Build adds that, Tick
 * runs the scheduler, and the press helpers set input beforehand. TearDown destroys the match
 * first, while everything it may use still exists.
 */
#include "support/match_fixture.h"

#include <cfenv>
#include <utility>

#include "core/evt_man.h"
#include "core/task_man.h"
#include "game/team.h"
#include "input/keyboard_controller.h"

namespace simtest {

std::uint32_t HandJoysticks::GetDevCaps(std::uint32_t id, platform::JoyCaps* caps) {
  // GetNumDevs reports 16 devices but the arrays hold 8, so the range test must come before the
  // lookup.
  if (id >= 8 || !present[id]) return platform::kJoyErrUnplugged;
  *caps = platform::JoyCaps{};
  caps->num_buttons = caps->max_buttons = 10;
  return platform::kJoyErrNoError;
}

std::uint32_t HandJoysticks::GetPosEx(std::uint32_t id, platform::JoyInfoEx* info) {
  if (id >= 8 || !present[id]) return platform::kJoyErrUnplugged;
  info->x = 32768;
  info->y = 32768;
  info->buttons = pressed[id];
  info->button_number = static_cast<std::uint32_t>(__builtin_popcount(pressed[id]));
  return platform::kJoyErrNoError;
}

void MatchFixture::SetUp() {
  saved_rounding_ = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  game::g_FrameTicks = 0;
  core::TaskMan::Init();
  core::TaskMan::SetHooks(core::TaskManHooks{});
  // The role is read at each call, so a test can change network.role mid-match. The lambda holds
  // this fixture, so TearDown must put the old source back.
  saved_role_source_ = core::SetNetRoleSource([this] { return network.role; });
  core::g_EvtMan = new core::EvtMan();
  core::g_EvtMan->SubscribeNoContext(&core::TaskMan::OnGameEvent, 1, 0x4000);
  setup = std::make_unique<core::GameSetup>();
  core::g_GameSetup = setup.get();
  slots = std::make_unique<game::SnapshotTable>();
  slots->log = &log;
  presentation = std::make_unique<RecordingPresentation>(log);
  game::SetMatchPresentation(presentation.get());
  game::SetMatchNetwork(&network);
  game::SetLeagueRules(&league);
  controllers = std::make_unique<input::ControllerManager>(joysticks);
  input::g_ControllerManager = controllers.get();
  events = std::make_unique<EventRecorder>();
}

void MatchFixture::TearDown() {
  Destroy();
  // The recorder unsubscribes in its destructor, so it goes before the bus is deleted.
  events.reset();
  input::g_ControllerManager = nullptr;
  controllers.reset();
  game::SetLeagueRules(nullptr);
  game::SetMatchNetwork(nullptr);
  game::SetMatchPresentation(nullptr);
  slots.reset();
  core::g_GameSetup = nullptr;
  setup.reset();
  delete core::g_EvtMan;
  core::g_EvtMan = nullptr;
  core::TaskMan::Exit();
  core::TaskMan::SetHooks(core::TaskManHooks{});
  core::SetNetRoleSource(std::move(saved_role_source_));
  game::g_FrameTicks = 0;
  std::fesetround(saved_rounding_);
}

game::GameController& MatchFixture::Build(std::int32_t period_minutes) {
  // The new controller is constructed before the assignment frees an old one; call Destroy first
  // if a match exists.
  match = std::make_unique<game::GameController>(period_minutes);
  return *match;
}

void MatchFixture::Destroy() { match.reset(); }

void MatchFixture::Tick() { core::TaskMan::Tick(); }

void MatchFixture::Press(input::Controller* controller, std::uint32_t button) {
  ASSERT_NE(controller, nullptr);
  const std::uint8_t* map = controller->map_enabled != 0 ? controller->GetButtonMap() : nullptr;
  // With mapping on, a map entry of 7 at index 3 turns a press of 3 into raw button 7; otherwise 3
  // stays 3.
  const std::uint32_t raw = map != nullptr ? map[button] : button;
  ASSERT_LT(raw, input::kButtonCount);
  controller->went_down[raw] = 1;
  controller->held[raw] = 1;
}

void MatchFixture::PressEscape() {
  // A key-down of Escape (virtual key 27, scan code 1) sets the keyboard's latch.
  controllers->Keyboard().OnKeyDown(27, 1u << 16);
}

void MatchFixture::AttachHuman(int side, std::uint32_t settings_slot, std::uint32_t controller) {
  // Settings slots count from 1, so slot 1 is element 0, while the team gets the unshifted number.
  core::ControllerSlot& slot = setup->controller_slots[settings_slot - 1];
  slot.team_side = static_cast<std::uint8_t>(side);
  slot.device = controller;
  game::g_Teams[side]->AttachController(controller, settings_slot, 128);
}

}  // namespace simtest
