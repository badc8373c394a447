// The overlay manager on a fake running clock: five slots, the delay counted before the
// display time, -1.0 kept until removed, a request of time 0 removed before it is ever
// drawn, the listener once per request that ran out, stale handles refused, and ClearAll
// with and without the saved box.
#include "present/overlay_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/support/recording_canvas.h"
#include "render/draw_list.h"

namespace {

using present::OverlayData;
using present::OverlayHandle;
using present::OverlayManager;

constexpr float kSecond = OverlayManager::kOneSecond;
// The running clock counts down from 30000 seconds, in 16.16.
std::int32_t g_clock = 30000 << 16;
std::int32_t FakeClock() { return g_clock; }

// Each page records one box whose x is the page number / 100, so draws name their page.
std::unique_ptr<render::DrawListNode> FakePage(int page, const OverlayData&) {
  render::DrawListBuilder builder;
  const std::uint32_t colours[4] = {};
  builder.AddBox(static_cast<float>(page) / 100.0f, 0, 0.1f, 0.1f, colours);
  return builder.Detach();
}

class OverlayManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { g_clock = 30000 << 16; }
  void TearDown() override { g_clock = 30000 << 16; }

  // One frame after the clock ran the given seconds; the pages drawn, as page numbers.
  std::vector<int> Frame(float seconds) {
    g_clock -= static_cast<std::int32_t>(seconds * kSecond);
    gui_test::RecordingCanvas canvas;
    manager.Run(&canvas);
    std::vector<int> pages;
    for (const std::string& call : canvas.calls) {
      float x = 0;
      if (std::sscanf(call.c_str(), "DrawQuad %f", &x) == 1) pages.push_back(static_cast<int>(x * 100.0f + 0.5f));
    }
    return pages;
  }

  static void OnEnd(void* self, std::uint16_t page) { static_cast<OverlayManagerTest*>(self)->ended.push_back(page); }
  static void OnClearSaved(void* self) { ++static_cast<OverlayManagerTest*>(self)->saved_clears; }

  OverlayManager manager{&FakeClock, &FakePage};
  std::vector<int> ended;
  int saved_clears = 0;
  OverlayData data;
};

TEST_F(OverlayManagerTest, DelayFirstThenDisplayThenEndOnce) {
  manager.SetEndListener(&OnEnd, this);
  // 1 s delay, 5 s display.
  const OverlayHandle h = manager.Request(57, 5 * kSecond, data, 1 * kSecond);
  EXPECT_TRUE(Frame(0).empty()) << "the first run counts no time";
  EXPECT_FALSE(manager.IsShowing(h));
  EXPECT_TRUE(Frame(0.5f).empty());
  EXPECT_EQ(Frame(0.5f), std::vector<int>{57}) << "shown once the delay has passed";
  EXPECT_TRUE(manager.IsShowing(h));
  EXPECT_EQ(Frame(4.5f), std::vector<int>{57});
  EXPECT_EQ(Frame(0.5f), std::vector<int>{57}) << "drawn in the run its time reaches 0";
  EXPECT_FALSE(manager.IsShowing(h));
  EXPECT_TRUE(ended.empty());
  EXPECT_TRUE(Frame(0).empty()) << "ended at the following run, clock standing or not";
  EXPECT_EQ(ended, std::vector<int>{57});
  EXPECT_TRUE(Frame(10).empty());
  EXPECT_EQ(ended.size(), 1u);
  EXPECT_EQ(manager.active_count(), 0);
}

TEST_F(OverlayManagerTest, UntilRemovedAndZeroTimeAndTwoEndingTogether) {
  manager.SetEndListener(&OnEnd, this);
  manager.SetSavedBoxHook(&OnClearSaved, this);
  const OverlayHandle kept = manager.Request(72, OverlayManager::kUntilRemoved, data);
  manager.Request(10, 0.0f, data);
  manager.Request(11, 1 * kSecond, data);
  manager.Request(12, 1 * kSecond, data);
  EXPECT_EQ(Frame(0), (std::vector<int>{72, 11, 12})) << "a request of time 0 is removed before it is drawn";
  EXPECT_EQ(ended, std::vector<int>{10});
  EXPECT_EQ(Frame(2), (std::vector<int>{72, 11, 12}));
  EXPECT_EQ(Frame(0), std::vector<int>{72});
  EXPECT_EQ(ended, (std::vector<int>{10, 11, 12})) << "both ended in one run, in list order";
  EXPECT_EQ(saved_clears, 3);
  EXPECT_EQ(Frame(1000), std::vector<int>{72}) << "-1.0 stays";
  EXPECT_TRUE(manager.IsShowing(kept));
  EXPECT_EQ(manager.Remove(kept), kept);
  EXPECT_TRUE(Frame(0).empty());
  EXPECT_EQ(ended.size(), 3u) << "no listener call for Remove";
}

TEST_F(OverlayManagerTest, SixthRequestRefusedAndStaleHandlesNeverReachTheSlotsNextRequest) {
  OverlayHandle handles[5];
  for (int i = 0; i < 5; ++i) handles[i] = manager.Request(static_cast<std::uint16_t>(20 + i), 5 * kSecond, data);
  EXPECT_FALSE(manager.Request(30, 5 * kSecond, data));
  ASSERT_EQ(manager.Remove(handles[2]), handles[2]);
  EXPECT_FALSE(manager.Remove(handles[2])) << "removed twice";
  const OverlayHandle reused = manager.Request(31, 5 * kSecond, data);
  ASSERT_TRUE(reused);
  EXPECT_EQ(reused.slot, handles[2].slot) << "the freed slot is reused";
  EXPECT_FALSE(manager.IsShowing(handles[2])) << "a stale handle does not see the new request";
  EXPECT_FALSE(manager.Remove(handles[2]));
  EXPECT_TRUE(manager.IsShowing(reused));
  EXPECT_EQ(Frame(0), (std::vector<int>{20, 21, 23, 24, 31}));
}

TEST_F(OverlayManagerTest, ClearAllWithAndWithoutTheSavedBox) {
  manager.SetEndListener(&OnEnd, this);
  manager.SetSavedBoxHook(&OnClearSaved, this);
  saved_clears = 0;
  const OverlayHandle a = manager.Request(40, 5 * kSecond, data);
  manager.Request(41, 5 * kSecond, data, 2 * kSecond);
  manager.ClearAll(true);
  EXPECT_EQ(saved_clears, 0);
  EXPECT_FALSE(manager.IsShowing(a));
  EXPECT_EQ(manager.active_count(), 0);
  manager.Request(42, 5 * kSecond, data);
  manager.ClearAll(false);
  EXPECT_EQ(saved_clears, 1);
  // The free slots run 0 to 4 again.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(manager.Request(50, kSecond, data).slot, i);
  EXPECT_TRUE(ended.empty()) << "no listener calls for ClearAll";
}

}  // namespace
