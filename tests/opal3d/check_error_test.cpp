/*
 * Checks when CheckError shows a box, how it builds the text and what the answer leads to.
 * BoxScript stands in for the real box, so a failed condition can be answered and inspected
 * without a display.
 */
#include "opal3d/check_error.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error_box.h"

namespace {

// Answers every box with `answer` and remembers what it was asked.
struct BoxScript {
  // The handler captures this and writes into the members, so the object must stay in place until
  // its destructor puts the previous handler back.
  explicit BoxScript(platform::ErrorBoxAnswer answer) {
    previous = platform::SetErrorBoxHandler([this, answer](const std::string& caption, const std::string& text) {
      ++shown;
      last_caption = caption;
      last_text = text;
      return answer;
    });
  }
  ~BoxScript() { platform::SetErrorBoxHandler(previous); }
  platform::ErrorBoxHandler previous;
  int shown = 0;
  std::string last_caption, last_text;
};

}  // namespace

TEST(CheckError, TrueConditionShowsNothing) {
  BoxScript box(platform::ErrorBoxAnswer::kOk);
  CheckError(1, "never");
  EXPECT_EQ(box.shown, 0);
}

TEST(CheckError, JoinsNonNullStringsAndOkContinues) {
  BoxScript box(platform::ErrorBoxAnswer::kOk);
  CheckError(0, "Can't find ", nullptr, "DLL export", nullptr, " function");
  EXPECT_EQ(box.shown, 1);
  EXPECT_EQ(box.last_caption, "Error");
  EXPECT_EQ(box.last_text, "Can't find DLL export function");
}

TEST(CheckError, LongMessageIsCutAt255Characters) {
  BoxScript box(platform::ErrorBoxAnswer::kOk);
  const std::string part(100, 'x');
  // Three parts of 100 make 300 characters, of which the first 255 are kept.
  CheckError(0, part.c_str(), part.c_str(), part.c_str());
  EXPECT_EQ(box.last_text, std::string(255, 'x'));
}

TEST(CheckErrorDeathTest, HeadlessBoxAnswersCancelAndExitsMinusFive) {
  // No handler and no display: the text is logged and the process ends with -5 (251).
  EXPECT_EXIT(CheckError(0, "Cannot create game thread."), testing::ExitedWithCode(251),
              "Cannot create game thread.");
}
