// The front-end manager: navigation by the four items, the stack and its guard, the
// ticks a request takes, the way out, and keys handed over from another thread.
#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "core/game_setup.h"
#include "frontend/fe_items.h"
#include "frontend_fixture.h"

namespace frontend_test {
namespace {

using frontend::FrontEndManager;

using Manager = FrontEndTest;

TEST_F(Manager, StartsOnTheStartUpScreenAndARequestTakesThreeTicks) {
  EXPECT_EQ(manager->next_screen, FrontEndManager::kStartUp);
  manager->Tick();  // loads 73
  EXPECT_EQ(frontend::g_FrontEndPhase, 1);
  EXPECT_EQ(gui::ScreenEngine::GetInt(frontend::kItemScreen), 73);
  EXPECT_TRUE(manager->root_app->IsLoaded(0)) << "the start-up screen file is built";
  Forward(2);
  manager->Tick();  // runs, sees the request
  EXPECT_EQ(frontend::g_FrontEndPhase, 2);
  manager->Tick();  // unloads 73
  EXPECT_EQ(manager->last_unloaded_screen, 73);
  EXPECT_EQ(gui::ScreenEngine::GetInt(frontend::kItemForward), 0) << "the request is cleared";
  manager->Tick();  // loads 2
  EXPECT_EQ(gui::ScreenEngine::GetInt(frontend::kItemScreen), 2);
  EXPECT_EQ(gui::ScreenEngine::GetInt(frontend::kItemBackScreen), 73);
}

// Each row: a stack and the shown screen, the requests of one running tick, and what
// follows. Forward pushes the shown screen; back pops into the next screen.
TEST_F(Manager, NavigationTable) {
  struct Row {
    const char* name;
    std::vector<std::uint16_t> stack;  // bottom first
    std::uint16_t shown;
    bool forward, back;
    std::uint16_t target;  // 25084 for a forward
    std::uint16_t next;
    std::vector<std::uint16_t> stack_after;
  };
  const Row rows[] = {
      {"forward pushes the shown screen", {73}, 2, true, false, 4, 4, {73, 2}},
      {"back pops the top into the next screen", {73, 2}, 4, false, true, 0, 2, {73}},
      {"forward and back together leave the shown screen", {73}, 2, true, true, 4, 2, {73}},
      {"back from an empty stack goes to the main menu", {}, 4, false, true, 0, 2, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(RunUntilShown(manager->next_screen));
    manager->depth = 0;
    for (std::uint16_t s : row.stack) manager->PushScreen(s);
    manager->next_screen = row.shown;
    if (row.forward) Forward(row.target);
    if (row.back) Back();
    manager->Tick();
    EXPECT_EQ(manager->next_screen, row.next);
    EXPECT_EQ(manager->shown_screen, row.shown) << "the screen the unload phase unloads";
    EXPECT_EQ(std::vector<std::uint16_t>(manager->stack.begin(), manager->stack.begin() + manager->depth),
              row.stack_after);
    manager->Tick();  // unload
    manager->Tick();  // load the next
  }
}

// 150 forward steps between two screens (neither empties the stack as it loads) fill
// the 100-entry stack; the oldest entries go (logged once) and back retraces the newest
// 99.
TEST_F(Manager, AFullStackDropsItsOldestEntries) {
  ASSERT_TRUE(RunUntilShown(73));
  platform::LogCapture log;
  for (int i = 0; i < 150; ++i) {
    Forward(i % 2 == 0 ? 4 : 73);
    manager->Tick();
    manager->Tick();
    manager->Tick();
  }
  EXPECT_EQ(manager->depth, FrontEndManager::kStackCapacity);
  EXPECT_EQ(log.CountContaining("screen stack is full"), 1);
  for (int i = 0; i < 99; ++i) {
    Back();
    manager->Tick();
    manager->Tick();
    manager->Tick();
    ASSERT_EQ(manager->next_screen, i % 2 == 0 ? 4 : 73) << "back step " << i;
  }
}

TEST_F(Manager, ScreenZeroEndsTheProgramAndSeventyFourStartsTheMatch) {
  for (const auto& [screen, mode] : {std::pair<std::uint16_t, int>{0, 0}, {74, 1}}) {
    frontend::StopFrontEnd();
    shell.modes.clear();
    ASSERT_TRUE(frontend::StartFrontEnd(shell, &canvas));
    manager = frontend::g_FrontEndManager;
    ASSERT_TRUE(RunUntilShown(73));
    Forward(screen);
    manager->Tick();
    manager->Tick();
    EXPECT_EQ(shell.modes, std::vector<std::int32_t>{mode});
    EXPECT_EQ(manager->leaving, 1);
    manager->Tick();
    EXPECT_EQ(frontend::g_FrontEndPhase, 0) << "nothing more loads while leaving";
  }
}

// Keys reach the engine through the snapshot the window thread hands over: Escape on
// a screen other than the main menu comes back from the key item as 999, the back
// action, and back is requested.
TEST_F(Manager, KeysHandedOverFromTheWindowThreadReachTheScreen) {
  ASSERT_TRUE(RunUntilShown(73));
  Forward(2);
  ASSERT_TRUE(RunUntilShown(2));
  std::array<std::uint8_t, 256> down{}, up{};
  down[27] = 0x80;
  std::thread window([&] { manager->HandOverKeys(down.data()); });
  window.join();
  manager->Tick();
  std::thread window2([&] { manager->HandOverKeys(up.data()); });
  window2.join();
  manager->Tick();  // Escape released on the main menu: the quit question is asked next
  bool asked = false;
  shell.on_pause = [&] {
    asked = true;
    CloseBox(frontend::kAnswerNo);
  };
  manager->Tick();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(shell.modes.empty()) << "no is no";
}

// Escape pressed and released between two ticks (both states handed over before the
// game thread runs, as on a busy machine) still asks to quit on the main menu; the same
// tap handed over while the start-up screen was making way for the menu stays with the
// screen that went and asks nothing.
TEST_F(Manager, ATapBetweenTwoTicksReachesTheScreenItWasPressedOn) {
  std::array<std::uint8_t, 256> down{}, up{};
  down[27] = 0x80;
  bool asked = false;
  shell.on_pause = [&] {
    if (manager->busy == 0) return;  // no box shows
    asked = true;
    CloseBox(frontend::kAnswerNo);
  };
  ASSERT_TRUE(RunUntilShown(73));
  Forward(2);
  manager->Tick();  // sees the request
  manager->HandOverKeys(down.data());
  manager->HandOverKeys(up.data());
  ASSERT_TRUE(RunUntilShown(2));
  for (int i = 0; i < 4; ++i) manager->Tick();
  EXPECT_FALSE(asked) << "a tap for the start-up screen was replayed on the main menu";

  std::thread window([&] {
    manager->HandOverKeys(down.data());
    manager->HandOverKeys(up.data());
  });
  window.join();
  for (int i = 0; i < 4 && !asked; ++i) manager->Tick();
  EXPECT_TRUE(asked) << "the tap between two ticks was lost";
  EXPECT_TRUE(shell.modes.empty()) << "no is no";
}

// The start-up screen asks for its movies as it enters, and the front end is not ticked
// while they play: a tap meanwhile skipped them and does not also pass the screen; a tap
// once it shows does.
TEST_F(Manager, AKeyPressedDuringTheMoviesIsTheMoviesAlone) {
  ASSERT_TRUE(RunUntilShown(73));
  ASSERT_FALSE(shell.movies.empty()) << "the start-up screen asks for no movie";
  std::array<std::uint8_t, 256> down{}, up{};
  down[' '] = 0x80;
  manager->HandOverKeys(down.data());
  manager->HandOverKeys(up.data());
  for (int i = 0; i < 4; ++i) manager->Tick();
  EXPECT_EQ(manager->next_screen, 73) << "the movies' key passed the start-up screen";
  manager->HandOverKeys(down.data());
  manager->HandOverKeys(up.data());
  EXPECT_TRUE(RunUntilShown(2));
}

}  // namespace
}  // namespace frontend_test
