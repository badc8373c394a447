#pragma once
// The front end over the built data's screens, drawing into a RecordingCanvas, with a
// recording shell: mode requests are logged, and each pause of a message box may
// answer it (as a button press would). TearDown stops the front end and puts every
// global back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/block_heap.h"
#include "frontend/fe_items.h"
#include "frontend/fe_shell.h"
#include "frontend/frontend_main.h"
#include "frontend/frontend_manager.h"
#include "gui/language_text.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "gui/support/recording_canvas.h"
#include "platform/log.h"
#include "support/data_root.h"

namespace frontend_test {

class RecordingShell : public frontend::FeShell {
 public:
  void RequestMode(std::int32_t mode) override { modes.push_back(mode); }
  void PauseFiveMs() override {
    ++pauses;
    if (on_pause) on_pause();
  }
  void StartMovie(const char* name) override { movies.emplace_back(name); }
  void ResetDisplay() override {
    ++resets;
    display_changed = false;
  }
  bool Running() override { return running; }
  void SoundEvent(int event, std::uint32_t p1) override { sounds.push_back({event, p1}); }
  frontend::FeDisplays Displays() override { return displays; }
  void SelectDisplayDevice(int device) override {
    calls.push_back("device " + std::to_string(device));
    displays.device = device;
    display_changed = true;
  }
  void SelectDisplayMode(int position, int list) override {
    calls.push_back("mode " + std::to_string(position) + " " + std::to_string(list));
    displays.mode = position;
    displays.list = list;
  }
  bool DisplayChanged() override { return display_changed; }
  frontend::FeDetailChoice ChooseDetail(int device) override {
    calls.push_back("choose " + std::to_string(device));
    return detail;
  }
  void ApplyGraphic(frontend::FeGraphic which, int value) override {
    graphics.push_back({which, value});
  }

  std::vector<std::int32_t> modes;
  std::vector<std::pair<int, std::uint32_t>> sounds;
  std::vector<std::string> movies;
  std::function<void()> on_pause;
  int pauses = 0, resets = 0;
  bool running = true;
  // The display set-up offered, what was asked of it, and the graphics sent.
  frontend::FeDisplays displays;
  frontend::FeDetailChoice detail;
  bool display_changed = false;
  std::vector<std::string> calls;
  std::vector<std::pair<frontend::FeGraphic, int>> graphics;
};

class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetLogQuiet(true);
    ASSERT_NE(core::CreateCoreHeap(), nullptr);
    ASSERT_EQ(frontend::g_FrontEndManager, nullptr);
    ASSERT_TRUE(frontend::StartFrontEnd(shell, &canvas));
    manager = frontend::g_FrontEndManager;
  }
  void TearDown() override {
    frontend::StopFrontEnd();
    platform::SetLogQuiet(false);
  }
  // Ticks until the shown screen is `screen` and running (at most 10 ticks).
  bool RunUntilShown(std::uint16_t screen) {
    for (int i = 0; i < 10; ++i) {
      manager->Tick();
      if (frontend::g_FrontEndPhase == 1 && gui::ScreenEngine::GetInt(frontend::kItemScreen) == screen &&
          manager->next_screen == screen)
        return true;
    }
    return false;
  }
  // What a screen's buttons do: the next screen, then forward (or back).
  static void Forward(std::uint16_t screen) {
    gui::ScreenEngine::SetInt(frontend::kItemNextScreen, screen);
    gui::ScreenEngine::SetInt(frontend::kItemForward, 1);
  }
  static void Back() { gui::ScreenEngine::SetInt(frontend::kItemBack, 1); }
  // Opens each screen of `path` in turn by its forward button, from the screen shown.
  ::testing::AssertionResult ShowScreens(std::initializer_list<std::uint16_t> path) {
    for (std::uint16_t screen : path) {
      Forward(screen);
      if (!RunUntilShown(screen)) return ::testing::AssertionFailure() << "screen " << screen << " did not show";
    }
    return ::testing::AssertionSuccess();
  }
  // Writes an action item, then lets the deferred action (and its boxes) run.
  void Press(std::uint16_t item, std::uint32_t value = 1) {
    boxes.clear();
    gui::ScreenEngine::SetInt(item, value);
    manager->Tick();
  }

  // The text cell `cell` shows for row `row` of the list whose row item is `row_item`.
  static std::string Cell(std::uint16_t row_item, int row, std::uint16_t cell = 25516) {
    gui::ScreenEngine::SetInt(row_item, static_cast<std::uint32_t>(row));
    return gui::ScreenEngine::GetText(cell);
  }
  // What a button of the shown message box does: its answer, then the box closes.
  static void CloseBox(std::int32_t answer) {
    gui::ScreenEngine::SetInt(frontend::kItemBoxResult, static_cast<std::uint32_t>(answer));
    gui::ScreenEngine::SetInt(frontend::kItemBoxClosed, 1);
  }
  // Each message box is answered at its first pause: its title is noted in `boxes`, then
  // it takes the next answer of `answers` (yes when none is left); an answer of 0 is the
  // program stopping while the box shows.
  void AnswerBoxesFromQueue() {
    shell.on_pause = [this] {
      boxes.push_back(manager->main->message_line1());
      std::int32_t answer = frontend::kAnswerYes;
      if (!answers.empty()) {
        answer = answers.front();
        answers.erase(answers.begin());
      }
      if (answer == 0) {
        shell.running = false;
        return;
      }
      CloseBox(answer);
    };
  }
  // The title text of catalogue message `code`.
  static std::string Message(std::uint32_t code) {
    const frontend::FeMessageRow* row = frontend::FindFeMessage(code);
    return row && gui::g_LanguageText ? gui::g_LanguageText->GetText(row->title) : "";
  }

  support::ScopedDataRoot root{"", GLACIER_DATA_DIR};
  RecordingShell shell;
  gui_test::RecordingCanvas canvas;
  frontend::FrontEndManager* manager = nullptr;
  std::vector<std::string> boxes;
  std::vector<std::int32_t> answers;
};

}  // namespace frontend_test
