/*
 * Exercises the log through a capture fed by several threads, and through a file while the log is
 * quiet. The quiet setting and the log file outlive a test, so the tests put them back before they
 * end.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/read_text.h"
#include "support/scratch_dir.h"

TEST(Log, CaptureReceivesWholeLinesFromManyThreads) {
  platform::SetLogQuiet(true);
  platform::LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) platform::LogF("thread %d line %d", t, i);
    });
  for (auto& th : threads) th.join();
  platform::SetLogQuiet(false);
  // The threads are joined by now, so no line is still under way: 4 threads of 100 lines give 400.
  // The newline in the next count shows that a line arrives with its ending.
  EXPECT_EQ(capture.CountContaining("line"), 400);
  EXPECT_EQ(capture.CountContaining("thread 3 line 99\n"), 1);
}

// A quiet log skips formatting only when nobody receives the line: its file still gets
// every formatted line, with or without a sink.
TEST(Log, QuietLogStillFormatsLinesForItsFile) {
  support::ScratchDir scratch;
  const std::string path = (scratch / "log.txt").string();
  ASSERT_TRUE(platform::SetLogFile(path));
  platform::SetLogQuiet(true);
  platform::LogF("file only %d", 1);
  {
    platform::LogCapture capture;
    platform::LogF("with a sink %s", "too");
    EXPECT_EQ(capture.CountContaining("with a sink too"), 1);
  }
  platform::LogF("file only %d", 3);
  platform::SetLogFile("");
  platform::LogF("dropped %d", 4);
  platform::SetLogQuiet(false);
  EXPECT_EQ(support::ReadText(path), "file only 1\nwith a sink too\nfile only 3\n");
}
