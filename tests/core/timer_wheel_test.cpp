#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "core/block_heap.h"
#include "core/fixed_pool.h"
#include "core/timer_wheel.h"

namespace {

using core::TimerNode;

class TimerWheelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::InitCoreLibrary();
    core::InitTimerNodePool(40);
    log_.clear();
  }
  void TearDown() override {
    core::DestroyTimerNodePool();
    core::DestroyCoreHeap();
  }
  static inline std::vector<std::pair<std::uintptr_t, std::uint32_t>> log_;  // id, tick run
  static inline core::TimerWheel* wheel_ = nullptr;
  static inline std::map<std::uintptr_t, std::int32_t> returns_;
  static std::int32_t Record(TimerNode* n) {
    log_.emplace_back(n->arg1, wheel_->current_tick() - 1);
    auto it = returns_.find(n->arg1);
    if (it == returns_.end()) return -1;
    const std::int32_t r = it->second;
    returns_.erase(it);
    return r;
  }
};
using TimerWheel = TimerWheelTest;

TEST_F(TimerWheel, DueTicksDelaysAndCancels) {
  core::TimerWheel w;
  wheel_ = &w;
  w.Advance(4);  // current tick 5
  ASSERT_EQ(w.current_tick(), 5u);

  // Delay 0 at tick 5 runs in the next Advance whose target is at least 5.
  w.ScheduleArg(&Record, 0, 1);
  w.Advance(4);  // target below the current tick: only the overdue list
  EXPECT_TRUE(log_.empty());
  w.Advance(5);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0], (std::pair<std::uintptr_t, std::uint32_t>{1, 5}));

  // Returning 0 runs again at the start of the next Advance; 3 runs three ticks later.
  log_.clear();
  returns_ = {{2, 0}};
  w.ScheduleArg(&Record, 1, 2);  // due 7
  w.ScheduleArg(&Record, 1, 3);
  returns_[3] = 3;
  w.Advance(7);
  EXPECT_EQ(log_.size(), 2u);
  returns_[2] = -1;
  w.Advance(7);  // current 8 > target: the overdue node runs, nothing else
  EXPECT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[2].first, 2u);
  w.Advance(9);
  EXPECT_EQ(log_.size(), 3u);
  w.Advance(10);
  ASSERT_EQ(log_.size(), 4u);
  EXPECT_EQ(log_[3], (std::pair<std::uintptr_t, std::uint32_t>{3, 10}));

  // A node 100 ticks ahead runs exactly at its due tick.
  log_.clear();
  const std::uint32_t due = w.current_tick() + 100;
  w.ScheduleArg(&Record, 100, 4);
  w.Advance(due - 1);
  EXPECT_TRUE(log_.empty());
  w.Advance(due + 5);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].second, due);

  // A cancelled node never runs; its node goes back to the pool when due.
  log_.clear();
  TimerNode* n = w.ScheduleArg(&Record, 2, 5);
  w.Cancel(n);
  w.Advance(w.current_tick() + 5);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(w.Schedule(&core::ReturnMinusOne, 1), n);  // last freed, first reused
}

TEST_F(TimerWheel, FarNodesKeepFilingOrderAcrossABlockOfTicks) {
  // A is filed far ahead first; B runs at tick 1023 and files itself for the
  // same tick 1100 just as the 1024-tick block turns. Far nodes are moved to
  // their slot each in front of the one before, so the later-filed B runs first.
  core::TimerWheel w;
  wheel_ = &w;
  w.ScheduleArg(&Record, 1100, 1);
  w.ScheduleArg(&Record, 1023, 2);
  returns_[2] = 1100 - 1023;
  w.Advance(1100);
  const std::vector<std::pair<std::uintptr_t, std::uint32_t>> expected = {{2, 1023}, {2, 1100}, {1, 1100}};
  EXPECT_EQ(log_, expected);
}

TEST_F(TimerWheel, TicksWrapAroundAtTheEndOfTheirRange) {
  using Log = std::vector<std::pair<std::uintptr_t, std::uint32_t>>;
  core::TimerWheel w;
  wheel_ = &w;
  w.Init(0xFFFFFF00u);
  w.ScheduleArg(&Record, 0xF0, 1);  // far: due 0xFFFFFFF0
  w.Advance(0xFFFFFFE8u);
  // From here current + 32 passes the wrap; near nodes still go to their slots
  // and a node due past the wrap is ahead, not overdue.
  w.ScheduleArg(&Record, 4, 2);     // due 0xFFFFFFED
  w.ScheduleArg(&Record, 40, 3);    // due 0x11
  w.ScheduleArg(&Record, 0x16, 4);  // due 0xFFFFFFFF, then returns 0
  returns_[4] = 0;
  w.Advance(0xFFFFFFFEu);
  ASSERT_EQ(log_, (Log{{2, 0xFFFFFFEDu}, {1, 0xFFFFFFF0u}}));
  log_.clear();
  w.Advance(0x20);  // crosses the wrap
  ASSERT_EQ(log_, (Log{{4, 0xFFFFFFFFu}, {3, 0x11u}}));
  ASSERT_EQ(w.current_tick(), 0x21u);
  log_.clear();
  w.Advance(0x20);  // the node that returned 0 at the last tick is overdue now
  ASSERT_EQ(log_, (Log{{4, 0x20u}}));

  // A target of the very last tick ends with the current tick wrapped to 0.
  w.Init(0xFFFFFFF0u);
  w.Advance(0xFFFFFFFFu);
  EXPECT_EQ(w.current_tick(), 0u);
}

TEST_F(TimerWheel, RandomRunMatchesAReferenceModel) {
  core::TimerWheel w;
  wheel_ = &w;
  std::mt19937 rng(77);
  struct Live {
    std::uintptr_t id;
    std::uint32_t due;
    bool far;
    TimerNode* node;
  };
  std::vector<Live> live;
  std::vector<Live> expected;  // in the order their runs must appear
  std::uintptr_t next_id = 1;
  w.Advance(0);  // current tick 1, so a target one below it never wraps
  for (int step = 0; step < 3000; ++step) {
    const unsigned op = rng() % 10;
    if (op < 5) {
      // Mostly near, some far enough to wait out one or more 1024-tick blocks.
      const std::uint32_t delay = rng() % 4 == 0 ? rng() % 3000 : rng() % 100;
      const std::uint32_t due = w.current_tick() + delay;
      TimerNode* node = w.ScheduleArg(&Record, delay, next_id);
      live.push_back({next_id++, due, delay >= 32, node});
    } else if (op < 6 && !live.empty()) {
      const std::size_t i = rng() % live.size();
      w.Cancel(live[i].node);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      const std::uint32_t target = w.current_tick() - 1 + (rng() % 8 == 0 ? rng() % 200 : rng() % 4);
      // Model: due nodes run by tick; far-origin nodes first, latest filed
      // first, then the others in filing order.
      std::vector<Live> due_now, rest;
      for (const Live& l : live) (l.due <= target ? due_now : rest).push_back(l);
      std::stable_sort(due_now.begin(), due_now.end(), [](const Live& a, const Live& b) {
        if (a.due != b.due) return a.due < b.due;
        if (a.far != b.far) return a.far;
        return a.far && a.id > b.id;
      });
      expected.insert(expected.end(), due_now.begin(), due_now.end());
      live = rest;
      w.Advance(target);
    }
  }
  w.Advance(w.current_tick() + 4000);
  expected.insert(expected.end(), live.begin(), live.end());
  ASSERT_EQ(log_.size(), expected.size());
  // The final flush has no ordering model beyond the tick; compare the earlier runs exactly.
  const std::size_t exact = expected.size() - live.size();
  for (std::size_t i = 0; i < exact; ++i) {
    ASSERT_EQ(log_[i].first, expected[i].id) << "run " << i;
    ASSERT_EQ(log_[i].second, expected[i].due) << "run " << i;
  }
  for (std::size_t i = exact; i < log_.size(); ++i) {
    auto it = std::find_if(live.begin(), live.end(), [&](const Live& l) { return l.id == log_[i].first; });
    ASSERT_NE(it, live.end());
    EXPECT_EQ(log_[i].second, it->due);
  }
}

std::int32_t Quiet(TimerNode*) { return -1; }
std::int32_t EveryTick(TimerNode*) { return 1; }

TEST_F(TimerWheel, ThreadsScheduleAndCancelWhileAnotherAdvances) {
  core::TimerWheel w;
  std::atomic<bool> stop{false};
  auto worker = [&](unsigned seed) {
    std::mt19937 rng(seed);
    for (int i = 0; i < 5000; ++i) {
      // Nodes to cancel keep running until cancelled, so Cancel always meets a live node.
      if (rng() % 2) {
        w.Cancel(w.Schedule(&EveryTick, rng() % 64));
      } else {
        w.Schedule(&Quiet, rng() % 64);
      }
    }
  };
  std::thread advancer([&] {
    std::uint32_t t = 0;
    while (!stop) w.Advance(t++);
  });
  std::thread a(worker, 1), b(worker, 2);
  a.join();
  b.join();
  stop = true;
  advancer.join();
  w.Advance(w.current_tick() + 100);
  EXPECT_EQ(core::g_CoreHeap->Check(), "");
}

}  // namespace
