// The TV panels on a recording canvas: the selection pulse, the fatigue levels and bars,
// the panel's and strip's rows by selection, line and pair codes, and the fight's health
// bars, drawn only while page 73 shows on a fake overlay manager.
#include "present/tv_panels.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "gui/support/recording_canvas.h"
#include "render/draw_list.h"

namespace {

using present::OverlayPanels;

// The clock is 16.16 fixed point with whole seconds in the upper half, and it runs down: a test
// subtracts 5 << 16 to let five seconds pass. 30000 << 16 is 1,966,080,000, which still fits a
// signed 32-bit value.
std::int32_t g_clock = 30000 << 16;
std::int32_t FakeClock() { return g_clock; }
// Each page the manager asks for becomes an empty draw list, so the quads a test finds on the
// canvas come from the panels or bars alone.
std::unique_ptr<render::DrawListNode> EmptyPage(int, const present::OverlayData&) {
  render::DrawListBuilder builder;
  return builder.Detach();
}
// Shared by the tests through a plain function pointer, so a test sets both sides itself before it
// relies on them.
std::int32_t g_health[2] = {100, 50};
std::int32_t FakeHealth(int side, int) { return g_health[side]; }

// The recording canvas prints four decimals (rounded toward zero here).
constexpr float kPrinted = 2e-4f;

// The four corner colours are kept as one text of eight-digit groups, so substr(0, 8) is the first
// corner and substr(0, 2) its alpha.
struct Quad {
  float x, y, w, h;
  std::string colours;
};

// The filled quads a set of calls drew.
std::vector<Quad> Quads(const std::vector<std::string>& calls) {
  std::vector<Quad> out;
  for (const std::string& c : calls) {
    Quad q{};
    char colours[64] = {};
    unsigned a, b, d, e;
    // Eight conversions, four floats and four colours, mean a whole DrawQuad line. Text and other
    // calls fail at the literal word and are skipped, so indexes into the result count quads only,
    // in drawing order.
    if (std::sscanf(c.c_str(), "DrawQuad %f %f %f %f %X %X %X %X", &q.x, &q.y, &q.w, &q.h, &a, &b, &d, &e) == 8) {
      std::snprintf(colours, sizeof colours, "%08X %08X %08X %08X", a, b, d, e);
      q.colours = colours;
      out.push_back(q);
    }
  }
  return out;
}

// The game thread truncates float to int; so does every test here.
class TvPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_round_ = std::fegetround();
    // The rounding mode belongs to the thread and outlives the test, which is why it is saved
    // first and put back in TearDown.
    std::fesetround(FE_TOWARDZERO);
    saved_canvas_ = OverlayPanels::canvas();
    OverlayPanels::SetCanvas(&canvas);
    // The health bar test moves the clock, so each test starts it afresh.
    g_clock = 30000 << 16;
  }
  void TearDown() override {
    // The queue and the canvas pointer are static. The recording canvas dies with this fixture, so
    // the pointer must be put back before then.
    OverlayPanels::ResetQueue();
    OverlayPanels::SetCanvas(saved_canvas_);
    std::fesetround(saved_round_);
  }
  gui_test::RecordingCanvas canvas;

 private:
  int saved_round_ = 0;
  render::Canvas2D* saved_canvas_ = nullptr;
};

TEST_F(TvPanelsTest, PulseFallsToAHundredThenRisesToOneSixtyTwo) {
  present::Pulse p;
  std::vector<int> alphas;
  std::vector<int> directions;
  for (int i = 0; i < 15; ++i) {
    p.Step();
    alphas.push_back(p.alpha);
    directions.push_back(p.direction);
  }
  // From 128 each step moves by 7, and the direction turns in the same step that reaches an end:
  // 107 - 7 = 100 turns it up. On the way up 156 + 7 = 163 overshoots 162 before it turns down.
  EXPECT_EQ(alphas, (std::vector<int>{121, 114, 107, 100, 107, 114, 121, 128, 135, 142, 149, 156, 163, 156, 149}));
  EXPECT_EQ(directions, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
}

TEST_F(TvPanelsTest, FatigueLevelsTruncateAndShowZeroPastTheTop) {
  // The expected levels match raw * 9 / 0x2000, truncated: 910 gives 0.9998 and so 0, 911 gives
  // 1.0009 and so 1. 0x2000 is exactly 9, and one more falls back to 0.
  const std::pair<int, int> cases[] = {{0, 0}, {910, 0}, {911, 1}, {0x1000, 4}, {0x1FFF, 8}, {0x2000, 9}, {0x2001, 0}, {0xFFFF, 0}};
  for (const auto& [raw, level] : cases) EXPECT_EQ(present::FatigueLevel(static_cast<std::uint16_t>(raw)), level) << raw;
}

TEST_F(TvPanelsTest, FatigueBarsRunRedToYellowThenYellowToGreen) {
  struct Case {
    int level;
    float first, second;  // widths; second 0 for no second half
    const char* first_right;
  };
  // A lower level means a longer bar. The first half is (10 - level) / 5 of 0.040625 wide, up to
  // full at level 5; below that the second half adds (5 - level) / 5. The right edge's green
  // follows the width: 0.2 * 255 = 51 = 0x33 at level 9, 0.8 * 255 = 204 = 0xCC at level 6.
  const Case cases[] = {
      {9, 0.2f * 0.040625f, 0.0f, "C8FF3300"},  {6, 0.8f * 0.040625f, 0.0f, "C8FFCC00"},
      {5, 0.040625f, 0.0f, "C8FFFF00"},         {4, 0.040625f, 0.2f * 0.040625f, "C8FFFF00"},
      {0, 0.040625f, 0.040625f, "C8FFFF00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    canvas.calls.clear();
    present::DrawFatigueBar(c.level, 0.5f, 0.25f);
    const std::vector<Quad> q = Quads(canvas.calls);
    ASSERT_EQ(q.size(), c.second > 0.0f ? 2u : 1u);
    EXPECT_NEAR(q[0].w, c.first, kPrinted);
    // The corners run left, right, right, left around the quad, so the two equal right-hand
    // colours stand in the middle.
    EXPECT_EQ(q[0].colours, std::string("C8FF0000 ") + c.first_right + " " + c.first_right + " C8FF0000");
    if (c.second > 0.0f) {
      EXPECT_NEAR(q[1].x, 0.5f + 0.040625f, kPrinted);
      EXPECT_NEAR(q[1].w, c.second, kPrinted);
    }
  }
}

TEST_F(TvPanelsTest, PanelRowsFollowTheSelection) {
  const char* options[3] = {"Lines", "Pairs", "Both"};
  // Rows lie 0.0395833 apart. Selections 1 and 2 mark the second and third rows; 5, which has no
  // option, falls back to the first at 0.0458333.
  const std::pair<int, float> cases[] = {{2, 0.125f}, {1, 0.0854167f}, {5, 0.0458333f}};
  for (const auto& [selection, row] : cases) {
    SCOPED_TRACE(selection);
    present::LineCoachPanel panel(1);
    EXPECT_TRUE(panel.hidden());
    panel.OnMessage({core::kEvtStrategyProposed, "Change", {options[0], options[1], options[2]}, static_cast<std::uint16_t>(selection)});
    EXPECT_FALSE(panel.hidden());
    canvas.calls.clear();
    panel.Draw();
    const std::vector<Quad> q = Quads(canvas.calls);
    ASSERT_EQ(q.size(), 4u);
    EXPECT_NEAR(q[2].y, 0.2354167f + row + 0.0083333f, kPrinted) << "backing";
    EXPECT_NEAR(q[3].y, 0.2354167f + row + 0.0020833f, kPrinted) << "pulse bar";
    // Drawing steps the pulse before using it: 128 - 7 = 121 = 0x79.
    EXPECT_EQ(q[3].colours.substr(0, 8), "80797979") << "alpha 128, the pulse's first step in each colour";
  }
  present::LineCoachPanel panel(0);
  panel.OnMessage({core::kEvtStrategyProposed, "T", {"a", "b", "c"}, 0});
  // This draw moves the pulse off 128; without it the check after the finish message would pass
  // even with no reset.
  panel.Draw();
  panel.OnMessage({core::kEvtStrategyFinished, nullptr, {}, 0});
  EXPECT_TRUE(panel.hidden());
  EXPECT_EQ(panel.pulse().alpha, 128) << "each message resets the pulse";
}

TEST_F(TvPanelsTest, StripLayoutsAndHighlights) {
  const std::uint16_t raw[7] = {0x2000, 0, 0x1000, 0x2001, 0, 0, 0};
  present::LineCoachStrip strip(1);
  strip.OnMessage({core::kEvtLineChangeProposed, "LINES", "F", "D", raw, 4, 7, 9, 0});
  EXPECT_EQ(strip.fatigue(0), 9);
  EXPECT_EQ(strip.fatigue(3), 0);
  canvas.calls.clear();
  strip.Draw();
  std::vector<Quad> q = Quads(canvas.calls);
  // Title, two bodies, forward backing and highlight, pair backing and highlight.
  ASSERT_GE(q.size(), 7u);
  EXPECT_NEAR(q[1].w, 0.15f, kPrinted);
  // Three row steps below the first: 0.0458333 + 3 * 0.0395833 = 0.1645833.
  EXPECT_NEAR(q[4].y, 0.2354167f + 0.1645833f, kPrinted) << "line code 7: the fourth row";
  EXPECT_EQ(q[4].colours.substr(0, 2), "80");
  EXPECT_NE(q[4].colours.substr(0, 8), "80AAAAAA") << "the forward highlight pulses while lines are chosen";
  EXPECT_NEAR(q[6].y, 0.2354167f + 0.0854167f, kPrinted) << "pair code 9: the second row";
  EXPECT_EQ(q[6].colours.substr(0, 8), "80AAAAAA");
  int labels = 0;
  // The opening quote is part of the search, so only texts that begin with a prefix count and the
  // title LINES does not.
  for (const std::string& c : canvas.calls) labels += c.find("\"F") != std::string::npos || c.find("\"D") != std::string::npos;
  EXPECT_EQ(labels, 7);

  // The pair is being chosen: the pair highlight pulses, the line's is steady grey.
  strip.OnMessage({core::kEvtLineChangeMade, nullptr, nullptr, nullptr, nullptr, 0, 3, 8, 1});
  canvas.calls.clear();
  strip.Draw();
  q = Quads(canvas.calls);
  // The second message brought no title, prefixes, fatigue or layout, yet the highlight is still
  // quad 4: the strip keeps the layout of the proposal.
  EXPECT_NEAR(q[4].y, 0.2354167f + 0.0854167f, kPrinted) << "line code 3: the second row";
  EXPECT_EQ(q[4].colours.substr(0, 8), "80AAAAAA");

  // Layout 2: one column 0.175 wide, two forward rows, no pair.
  present::LineCoachStrip narrow(0);
  narrow.OnMessage({core::kEvtLineChangeProposed, "LINES", "F", "D", raw, 2, 0, 8, 0});
  canvas.calls.clear();
  narrow.Draw();
  q = Quads(canvas.calls);
  EXPECT_NEAR(q[0].w, 0.175f, kPrinted);
  // Two rows of 0.0395833 and a margin of 0.0083333 make 0.0875.
  EXPECT_NEAR(q[1].h, 0.0875f, kPrinted);
  labels = 0;
  for (const std::string& c : canvas.calls) labels += c.find("\"F") != std::string::npos || c.find("\"D") != std::string::npos;
  EXPECT_EQ(labels, 2);
}

TEST_F(TvPanelsTest, HealthBarsShowOnlyWithTheFightPage) {
  EXPECT_FLOAT_EQ(present::HealthToBarWidth(100), 0.234375f);
  EXPECT_FLOAT_EQ(present::HealthToBarWidth(-5), 0.0f);
  present::OverlayManager manager(&FakeClock, &EmptyPage);
  present::FightHealthBars bars(&manager, &FakeHealth);
  g_health[0] = 100;
  g_health[1] = 50;
  // Start reads the health that counts as the full bar, so both sides must be set before it.
  bars.Start(core::GameEventRecord{});
  manager.Run(nullptr);
  canvas.calls.clear();
  bars.Run();
  EXPECT_EQ(bars.state(), 1u);
  EXPECT_TRUE(Quads(canvas.calls).empty()) << "page 73 waits 5 s";
  g_clock -= 5 << 16;
  // The manager has to run after the clock moves and before the bars do, since the bars go by the
  // page it shows.
  manager.Run(nullptr);
  // Changed after Start on purpose: side 1 keeps its full bar of 50 / 100 * 0.234375 = 0.1171875
  // while its current health falls below zero.
  g_health[1] = -20;
  canvas.calls.clear();
  bars.Run();
  const std::vector<Quad> q = Quads(canvas.calls);
  // Two quads a side, the full bar before the current health, side 0 first. An empty bar is still
  // recorded, with width 0, so the indexes hold.
  ASSERT_EQ(q.size(), 4u);
  EXPECT_NEAR(q[0].w, 0.234375f, kPrinted);
  EXPECT_NEAR(q[2].x, 0.684375f, kPrinted);
  EXPECT_NEAR(q[2].w, 0.1171875f, kPrinted) << "the full bar is the health at the start";
  EXPECT_EQ(q[3].w, 0.0f) << "a negative health draws nothing";
  bars.Stop();
  // Stop also takes the page off the manager, and a later Run makes no canvas call at all.
  EXPECT_EQ(manager.active_count(), 0);
  canvas.calls.clear();
  bars.Run();
  EXPECT_TRUE(canvas.calls.empty());
}

}  // namespace
