// The main class: the message box and its catalogue, the buffers it cuts texts into,
// and the quit question.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/fe_items.h"
#include "frontend_fixture.h"

namespace frontend_test {
namespace {

using Main = FrontEndTest;

TEST_F(Main, CodesWithoutAMessageAnswerNoWithoutABox) {
  ASSERT_TRUE(RunUntilShown(73));
  for (std::uint32_t code : {999u, 1011u, 1037u, 1039u, 0u}) {
    EXPECT_EQ(manager->main->ShowMessage(code), frontend::kAnswerNo) << code;
  }
  EXPECT_EQ(shell.pauses, 0) << "no box was shown";
}

TEST_F(Main, TheCatalogue) {
  struct Row {
    std::uint32_t code;
    bool line2, yes_no;
    std::uint8_t flag;
  };
  const Row rows[] = {{1000, true, false, 0}, {1012, true, false, 0}, {1016, false, false, 1},
                      {1017, false, true, 0}, {1020, true, true, 0},  {1029, true, false, 1},
                      {1030, false, true, 0}, {1031, true, true, 0},  {1038, true, false, 1}};
  for (const Row& row : rows) {
    const frontend::FeMessageRow* m = frontend::FindFeMessage(row.code);
    ASSERT_NE(m, nullptr) << row.code;
    EXPECT_EQ(m->line2 != 0, row.line2) << row.code;
    EXPECT_EQ(m->yes_no, row.yes_no) << row.code;
    EXPECT_EQ(m->flag, row.flag) << row.code;
  }
}

// A box shows on layer 1, runs until a button closes it and gives the answer; texts
// longer than the buffers are cut, never overrun.
TEST_F(Main, TheBoxCutsItsTextsAndGivesTheAnswer) {
  ASSERT_TRUE(RunUntilShown(73));
  const std::string long_text(200, 'x');
  int passes = 0;
  shell.on_pause = [&] {
    EXPECT_TRUE(manager->root_app->IsLoaded(1)) << "the box is on layer 1";
    if (++passes == 3) {
      CloseBox(frontend::kAnswerYes);
    }
  };
  const std::int32_t answer =
      manager->main->MessageBox(long_text.c_str(), long_text.c_str(), long_text.c_str(), long_text.c_str(), 0, 2);
  EXPECT_EQ(answer, frontend::kAnswerYes);
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(std::strlen(manager->main->message_line1()), 80u);
  EXPECT_EQ(std::strlen(manager->main->message_line2()), 80u);
  EXPECT_EQ(std::strlen(manager->main->message_button1()), 10u);
  EXPECT_EQ(std::strlen(manager->main->message_button2()), 18u);
  EXPECT_FALSE(manager->root_app->IsLoaded(1)) << "the box is gone";
  EXPECT_EQ(manager->busy, 0u);
}

TEST_F(Main, ABoxEndsWhenTheProgramCloses) {
  ASSERT_TRUE(RunUntilShown(73));
  shell.running = false;
  EXPECT_EQ(manager->main->ShowMessage(1030), 0);
}

// The quit question from the main menu's Quit row: yes ends the program.
TEST_F(Main, QuitAnsweredYesEndsTheProgram) {
  ASSERT_TRUE(RunUntilShown(73));
  Forward(2);
  ASSERT_TRUE(RunUntilShown(2));
  shell.on_pause = [] {
    CloseBox(frontend::kAnswerYes);
  };
  gui::ScreenEngine::SetInt(31180, 8);  // the menu's Quit row
  gui::ScreenEngine::SetInt(31181, 1);  // carried out
  for (int i = 0; i < 4 && shell.modes.empty(); ++i) manager->Tick();
  EXPECT_EQ(shell.modes, std::vector<std::int32_t>{0});
}

}  // namespace
}  // namespace frontend_test
