#include "platform/log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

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
  EXPECT_EQ(capture.CountContaining("line"), 400);
  EXPECT_EQ(capture.CountContaining("thread 3 line 99\n"), 1);
}
