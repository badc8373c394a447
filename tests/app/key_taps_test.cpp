// Short key taps and typed capitals, from the window's events through the window loop to
// what reads the keys: in the menus the front end's queue of key states, taken one a
// tick by a text entry; in play the controllers, read once a tick. Taps whose press and
// release reach the window in one batch still count, and Shift holds the way an input
// tool gives it (Shift down, key down, Shift up, key up) however the events are batched
// and ticked. Dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/front_end_port.h"
#include "app/input_port.h"
#include "core/block_heap.h"
#include "frontend/frontend_manager.h"
#include "gui/keyboard_nodes.h"
#include "gui/logic_nodes.h"
#include "gui/screen_engine.h"
#include "gui/screen_messages.h"
#include "input/controller_manager.h"
#include "platform/key_state.h"
#include "platform/log.h"
#include "platform/window.h"

namespace app {
namespace {

struct KeyEvent {
  SDL_Scancode key;
  bool down;
};
// The events of one pass of the window loop.
using Batch = std::vector<KeyEvent>;

constexpr KeyEvent ShiftDown{SDL_SCANCODE_LSHIFT, true}, ShiftUp{SDL_SCANCODE_LSHIFT, false};
constexpr KeyEvent Down(SDL_Scancode key) { return {key, true}; }
constexpr KeyEvent Up(SDL_Scancode key) { return {key, false}; }

class KeyTaps : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetLogQuiet(true);
    std::string error;
    window_ = platform::Window::Create("key taps", 640, 480, &error);
    ASSERT_NE(window_, nullptr) << error;
    AppPorts ports = AppPorts::DoNothing();
    ports.input = &input_;
    ports.front_end = &front_end_;
    g_App.SetPorts(ports);
    input_.CreateControllerManager();
    ASSERT_NE(core::CreateCoreHeap(), nullptr);
    ASSERT_EQ(frontend::g_FrontEndManager, nullptr);
    ASSERT_TRUE(frontend::StartFrontEnd(front_end_, nullptr));
    Pump();  // the window's own first events
    // A name field on the front end's screen: a text variable and its entry.
    auto* variable = new gui::TextVariableNode(1, 0, gui::kNoObjectId, 20);
    gui::g_ScreenContext->nodes.Add(1, 0, variable);
    entry_ = new gui::TextEntryNode(2, 0, 1, 20);
    gui::g_ScreenContext->nodes.Add(2, 0, entry_);
  }
  void TearDown() override {
    frontend::StopFrontEnd();
    input_.DestroyControllerManager();
    g_App.SetPorts(AppPorts::DoNothing());
    window_.reset();
    SDL_Quit();
    platform::g_KeyState.ReleaseAll();
    platform::SetLogQuiet(false);
  }
  static void Push(const KeyEvent& key) {
    SDL_Event e{};
    e.type = key.down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = key.down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = key.key;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // The window loop's own pass over the pending events.
  void Pump() { g_App.PumpWindowMessages(window_.get()); }
  void Send(const Batch& batch) {
    for (const KeyEvent& key : batch) Push(key);
    Pump();
  }
  // One game tick of the menus: the front end takes its next key state.
  static void MenuTick() { frontend::g_FrontEndManager->RunInput(); }
  // Enough menu ticks to take every queued key state.
  static void MenuTicks() {
    for (int i = 0; i < 40; ++i) MenuTick();
  }
  // One game tick of play: the controllers read the keyboard.
  static void PlayTick() { input::ControllerManager::PollTask(input::g_ControllerManager); }
  std::string Typed() const { return entry_->text(); }

  std::unique_ptr<platform::Window> window_;
  ControllerInputPort input_;
  FrontEndShellPort front_end_{g_App};
  gui::TextEntryNode* entry_ = nullptr;
};

// Each row: batches of key events, each one pass of the window loop; after a batch the
// front end ticks `ticks_after` times (0: the game thread was late), then it runs until
// its queue is empty.
TEST_F(KeyTaps, MenusTypeEveryTapAndHoldShift) {
  struct Row {
    const char* name;
    std::vector<Batch> batches;
    int ticks_after;
    const char* typed;
  };
  constexpr SDL_Scancode E = SDL_SCANCODE_E, A = SDL_SCANCODE_A, B = SDL_SCANCODE_B,
                         Semicolon = SDL_SCANCODE_SEMICOLON;
  const Row rows[] = {
      {"a tap in one batch", {{Down(A), Up(A)}}, 0, "a"},
      {"two taps in one batch", {{Down(A), Up(A), Down(B), Up(B)}}, 0, "ab"},
      {"the same key tapped twice in one batch", {{Down(A), Up(A), Down(A), Up(A)}}, 0, "aa"},
      {"a capital whose Shift goes up before it, in one batch", {{ShiftDown, Down(E), ShiftUp, Up(E)}}, 0, "E"},
      {"a colon whose Shift goes up before it, in one batch",
       {{ShiftDown, Down(Semicolon), ShiftUp, Up(Semicolon)}}, 0, ":"},
      {"a capital held, its Shift and its release in one later batch",
       {{ShiftDown, Down(E)}, {ShiftUp, Up(E)}}, 1, "E"},
      {"a capital, one event a batch and a tick after each",
       {{ShiftDown}, {Down(E)}, {ShiftUp}, {Up(E)}}, 1, "E"},
      {"a colon, one event a batch and a tick after each",
       {{ShiftDown}, {Down(Semicolon)}, {ShiftUp}, {Up(Semicolon)}}, 1, ":"},
      {"a capital, one event a batch with no tick between",
       {{ShiftDown}, {Down(E)}, {ShiftUp}, {Up(E)}}, 0, "E"},
      {"a capital whose Shift goes up after it, one event a batch",
       {{ShiftDown}, {Down(E)}, {Up(E)}, {ShiftUp}}, 1, "E"},
      {"a capital whose Shift goes up after it, in one batch", {{ShiftDown, Down(E), Up(E), ShiftUp}}, 0, "E"},
      {"a small letter right after a capital, in one batch",
       {{ShiftDown, Down(E), ShiftUp, Up(E), Down(E), Up(E)}}, 0, "Ee"},
      {"a small letter after a capital, a tick after each event",
       {{ShiftDown}, {Down(E)}, {ShiftUp}, {Up(E)}, {Down(E)}, {Up(E)}}, 1, "Ee"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const Batch& batch : row.batches) {
      ASSERT_NO_FATAL_FAILURE(Send(batch));
      for (int i = 0; i < row.ticks_after; ++i) MenuTick();
    }
    MenuTicks();
    EXPECT_EQ(Typed(), row.typed);
    entry_->Message(gui::kMsgRefresh);  // the field empty again (its variable is bound to nothing)
  }
}

// In play a pass (player 2's J) or a shot (player 1's Delete) tapped between two ticks is
// held for one tick and goes up at the next; a key held across ticks is one press.
TEST_F(KeyTaps, PlayTakesATapBetweenTwoTicksAndAHeldKeyOnce) {
  struct Row {
    SDL_Scancode key;
    std::int32_t controller;
    std::uint32_t button;
  };
  for (const Row& row : {Row{SDL_SCANCODE_J, 1, input::kButtonPass}, Row{SDL_SCANCODE_DELETE, 0, input::kButtonSlapShot}}) {
    SCOPED_TRACE(row.controller);
    const input::Controller& player = *input::GetController(row.controller);
    ASSERT_NO_FATAL_FAILURE(Send({Down(row.key), Up(row.key)}));
    PlayTick();
    EXPECT_EQ(player.went_down[row.button], 1) << "the tap is lost";
    PlayTick();
    EXPECT_EQ(player.held[row.button], 0);
    EXPECT_EQ(player.went_up[row.button], 1);

    ASSERT_NO_FATAL_FAILURE(Send({Down(row.key)}));
    PlayTick();
    EXPECT_EQ(player.went_down[row.button], 1);
    PlayTick();
    EXPECT_EQ(player.held[row.button], 1);
    EXPECT_EQ(player.went_down[row.button], 0) << "a held key pressed again";
    ASSERT_NO_FATAL_FAILURE(Send({Up(row.key)}));
    PlayTick();
    EXPECT_EQ(player.went_up[row.button], 1);
    PlayTick();
    EXPECT_EQ(player.went_up[row.button], 0);
  }
}

}  // namespace
}  // namespace app
