#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/child_process.h"  // temporary directories

namespace {

class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = platform::MakeTemporaryDirectory("glacier-instance-");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { platform::RemoveDirectoryTree(dir_); }
  std::string dir_;
};

// The holder polls without blocking; give a just-sent byte a few passes to arrive.
bool PollRaiseFor(platform::SingleInstance& holder, int passes) {
  for (int i = 0; i < passes; ++i) {
    if (holder.PollRaise()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

using SingleInstance = SingleInstanceTest;

TEST_F(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds) {
  auto first = std::make_unique<platform::SingleInstance>(dir_);
  ASSERT_EQ(first->Acquire(nullptr), platform::SingleInstance::Result::kHolder);
  EXPECT_EQ(std::filesystem::status(first->socket_path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  platform::SingleInstance second(dir_);
  EXPECT_EQ(second.Acquire(nullptr), platform::SingleInstance::Result::kAlreadyRunning);
  first.reset();
  platform::SingleInstance third(dir_);
  EXPECT_EQ(third.Acquire(nullptr), platform::SingleInstance::Result::kHolder);
}

TEST_F(SingleInstance, RaiseIsDeliveredAndOtherBytesAreIgnored) {
  platform::SingleInstance holder(dir_);
  ASSERT_EQ(holder.Acquire(nullptr), platform::SingleInstance::Result::kHolder);
  EXPECT_FALSE(holder.PollRaise());  // nothing pending: returns at once

  platform::SingleInstance second(dir_);
  ASSERT_EQ(second.Acquire(nullptr), platform::SingleInstance::Result::kAlreadyRunning);
  ASSERT_TRUE(second.SendRaise());
  EXPECT_TRUE(PollRaiseFor(holder, 1000));

  // A peer that sends another byte is closed without a raise; the next raise still works.
  ASSERT_TRUE(second.SendByte('x'));
  EXPECT_FALSE(PollRaiseFor(holder, 20));
  ASSERT_TRUE(second.SendRaise());
  EXPECT_TRUE(PollRaiseFor(holder, 1000));
}

TEST_F(SingleInstance, StaleSocketIsRecovered) {
  // A holder that died without cleaning up leaves a file behind where the socket goes.
  std::ofstream(dir_ + "/glacier.sock") << "stale";
  platform::SingleInstance holder(dir_);
  ASSERT_EQ(holder.Acquire(nullptr), platform::SingleInstance::Result::kHolder);
  platform::SingleInstance second(dir_);
  ASSERT_TRUE(second.SendRaise());
  EXPECT_TRUE(PollRaiseFor(holder, 1000));
}

TEST_F(SingleInstance, RaiseWithoutAHolderReportsNoAnswer) {
  platform::SingleInstance lonely(dir_);
  EXPECT_FALSE(lonely.SendRaise());
}
