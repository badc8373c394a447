// The 2D panel routines and the score box on a recording canvas, with a fake running
// clock in 16.16 clock units: quads drawn by their flags, the placement queue (its order,
// its clips, its bound), the box's timed messages, its clock text, the power-play marker
// rows, and the rise / unroll / roll up / sink sequence with the clips it records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/game_controller.h"
#include "gui/support/recording_canvas.h"
#include "opal3d/names.h"
#include "present/panels_draw.h"
#include "present/score_box.h"

namespace {

using present::OverlayPanels;
using present::OverlayQuad;
using present::ScoreBox;
using present::ScoreBoxMessage;

constexpr std::int32_t kSecond = 65536;
std::int32_t g_clock = 30000 * kSecond;
std::int32_t FakeClock() { return g_clock; }
std::vector<std::uint32_t> g_posted;
void RecordPost(std::uint32_t type) { g_posted.push_back(type); }
std::int32_t g_pp_time = 0;
std::int32_t FakePowerPlayTime() { return g_pp_time; }

std::string Hex(std::uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", v);
  return b;
}

int CountStarting(const std::vector<std::string>& calls, const std::string& prefix) {
  int n = 0;
  for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

bool HasCall(const std::vector<std::string>& calls, const std::string& text) {
  for (const std::string& c : calls)
    if (c.find(text) != std::string::npos) return true;
  return false;
}

// Every test draws onto its own canvas, with the panels' queue and the game's clock
// display values as it found them.
class PanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_canvas_ = OverlayPanels::canvas();
    OverlayPanels::SetCanvas(&canvas);
    OverlayPanels::ResetQueue();
    canvas.calls.clear();
    g_clock = 30000 * kSecond;
    g_posted.clear();
    g_pp_time = 0;
    saved_clock_[0] = game::g_ClockMinutes;
    saved_clock_[1] = game::g_ClockSeconds;
    saved_clock_[2] = game::g_ClockTenths;
  }
  void TearDown() override {
    OverlayPanels::ResetQueue();
    OverlayPanels::SetCanvas(saved_canvas_);
    game::g_ClockMinutes = saved_clock_[0];
    game::g_ClockSeconds = saved_clock_[1];
    game::g_ClockTenths = saved_clock_[2];
    g_posted.clear();
  }

  gui_test::RecordingCanvas canvas;

 private:
  render::Canvas2D* saved_canvas_ = nullptr;
  std::int32_t saved_clock_[3] = {};
};

TEST_F(PanelsTest, EmitQuadDrawsByItsFlagsAndQueuesPlacedQuads) {
  struct Case {
    std::uint32_t flags;
    const char* drawn;  // the call's name, or "" for none
    int queued;
  };
  const Case cases[] = {
      {OverlayQuad::kFilled, "DrawQuad", 0},
      {OverlayQuad::kImage, "DrawImage", 0},
      {OverlayQuad::kQueued | OverlayQuad::kFilled, "DrawQuad", 1},
      {OverlayQuad::kQueued | OverlayQuad::kImage, "DrawImage", 1},
      {0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    OverlayPanels::ResetQueue();
    canvas.calls.clear();
    OverlayQuad quad;
    OverlayPanels::SetQuadImage("KV04", quad);
    quad.flags = c.flags;
    OverlayPanels::SetQuadRect(quad, 0.25f, 0.5f, 0.125f, 0.0625f);
    quad.extra_height = 0.03125f;
    OverlayPanels::EmitQuad(quad, 7);
    ASSERT_EQ(canvas.calls.size(), c.drawn[0] ? 1u : 0u);
    if (c.drawn[0]) {
      const std::string image = std::strcmp(c.drawn, "DrawImage") == 0 ? Hex(opal3d::NameHash("KV04")) + " " : "";
      EXPECT_EQ(canvas.calls[0], std::string(c.drawn) + " 0.2500 0.5000 0.1250 0.0625 " + image +
                                     "FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 00000007");
    }
    ASSERT_EQ(OverlayPanels::queued_count(), c.queued);
    if (c.queued) {
      const present::QueuedPlacement& p = OverlayPanels::queued(0);
      EXPECT_EQ(p.tag, 7u);
      EXPECT_FLOAT_EQ(p.top, 0.5f);
      EXPECT_FLOAT_EQ(p.left, 0.25f);
      EXPECT_FLOAT_EQ(p.right, 0.375f);
      EXPECT_FLOAT_EQ(p.lower, 0.53125f);
    }
  }
}

TEST_F(PanelsTest, QueueFlushesInOrderAsTopLeftLowerRightAndDropsTheEleventh) {
  OverlayQuad quad;
  for (int i = 0; i < 11; ++i) {
    OverlayPanels::SetQuadRect(quad, 0.01f * i, 0.5f, 0.25f, 0.1f);
    quad.extra_height = 0.125f;
    OverlayPanels::QueueQuad(quad, 100 + i);
  }
  EXPECT_EQ(OverlayPanels::queued_count(), OverlayPanels::kQueueCapacity);
  OverlayPanels::FlushQueue();
  ASSERT_EQ(canvas.calls.size(), 10u);
  EXPECT_EQ(canvas.calls[0], "SetClip 00000064 0.5000 0.0000 0.6250 0.2500");
  EXPECT_EQ(canvas.calls[9], "SetClip 0000006D 0.5000 0.0900 0.6250 0.3400");

  canvas.calls.clear();
  OverlayPanels::ResetQueue();
  EXPECT_EQ(OverlayPanels::queued_count(), 0);
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"Remove 00000000", "Remove 037497F1", "Remove 054252E9"}));
}

TEST_F(PanelsTest, TextsAreWhiteInTheOverlayFontOfTheFlags) {
  OverlayPanels::DrawText("BOS", 0.1f, 0.2f, 0x200, 9);
  OverlayPanels::DrawNumber(-12, 0.1f, 0.2f, 0x101, 9);
  OverlayPanels::DrawText("x", 0.1f, 0.2f, 0x700, 9);
  ASSERT_EQ(canvas.calls.size(), 3u);
  EXPECT_EQ(canvas.calls[0], "DrawText 0.1000 0.2000 \"BOS\" " + Hex(opal3d::NameHash("14SW_BP.FON")) +
                                 " FFFFFFFF 00000009");
  EXPECT_EQ(canvas.calls[1], "DrawText 0.1000 0.2000 \"-12\" " + Hex(opal3d::NameHash("14SW_WP.FON")) +
                                 " FFFFFFFF 00000009");
  // Font 7 does not exist: the first font stands in.
  EXPECT_NE(canvas.calls[2].find(Hex(opal3d::NameHash("14SW_WP.FON"))), std::string::npos);
}

class ScoreBoxTest : public PanelsTest {
 protected:
  ScoreBoxMessage Message(const char* text = "Power plays") {
    ScoreBoxMessage m;
    std::strcpy(m.away_abbreviation, "MTL");
    std::strcpy(m.home_abbreviation, "BOS");
    std::strcpy(m.period_text, "2ND");
    std::strcpy(m.message, text);
    std::strcpy(m.second_line, "PP goals 2");
    m.power_play_time = &FakePowerPlayTime;
    return m;
  }
  // One frame as the game runs it: the queue reset, the box, the queue flushed.
  void Frame(float seconds = 1.0f / 60.0f) {
    g_clock -= static_cast<std::int32_t>(seconds * kSecond);
    OverlayPanels::ResetQueue();
    canvas.calls.clear();
    box.Run();
    OverlayPanels::FlushQueue();
  }
  void RunUntilShown() {
    for (int i = 0; i < 100 && !(box.extending() && box.reveal() >= ScoreBox::kRevealShown &&
                                 box.panel_extension() >= ScoreBox::kPanelDrop);
         ++i)
      Frame();
  }

  ScoreBox box{&FakeClock, &RecordPost};
};

TEST_F(ScoreBoxTest, TimedMessagesEndOnTheRunningClock) {
  // 108: one event 4 s later.
  box.ShowMessage(Message(), 108, true);
  for (int i = 0; i < 3; ++i) Frame(1.0f);
  EXPECT_TRUE(g_posted.empty());
  Frame(1.0f);
  EXPECT_EQ(g_posted, std::vector<std::uint32_t>{present::kEvtScoreBoxMessageDone});
  for (int i = 0; i < 10; ++i) Frame(1.0f);
  EXPECT_EQ(g_posted.size(), 1u);

  // 106: the second line replaces the message after 4 s, the event follows 4 s later.
  g_posted.clear();
  box.ShowMessage(Message(), 106, true);
  for (int i = 0; i < 4; ++i) Frame(1.0f);
  EXPECT_STREQ(box.message(), "PP goals 2");
  EXPECT_TRUE(g_posted.empty());
  for (int i = 0; i < 4; ++i) Frame(1.0f);
  EXPECT_EQ(g_posted.size(), 1u);

  // A hide stops the timer: nothing follows.
  g_posted.clear();
  box.ShowMessage(Message(), 109, true);
  Frame(1.0f);
  box.ShowMessage(Message(), 109, false);
  for (int i = 0; i < 10; ++i) Frame(1.0f);
  EXPECT_TRUE(g_posted.empty());
}

TEST_F(ScoreBoxTest, ATimedMessageCountsFromItsShowNotFromAnEarlierMatch) {
  // The box was made at the end of an earlier match's clock; the new match restarts at
  // 30000 s, so the first difference would be hundreds of seconds backwards.
  g_clock = 29000 * kSecond;
  ScoreBox fresh{&FakeClock, &RecordPost};
  g_clock = 30000 * kSecond;
  fresh.ShowMessage(Message(), 108, true);
  g_clock -= kSecond;
  fresh.Run();
  EXPECT_EQ(fresh.timer(), 3 * kSecond);
}

TEST_F(ScoreBoxTest, Kind114ShowsItsLineOnlyAfterSixSeconds) {
  box.ShowMessage(Message("Penalty shot"), 114, true);
  RunUntilShown();
  Frame();
  EXPECT_FALSE(HasCall(canvas.calls, "\"Penalty shot\""));
  for (int i = 0; i < 6; ++i) Frame(1.0f);
  EXPECT_TRUE(HasCall(canvas.calls, "\"Penalty shot\""));
  EXPECT_TRUE(HasCall(canvas.calls, Hex(opal3d::NameHash("KV03"))));
  EXPECT_TRUE(g_posted.empty());
}

// 114's line waits for six seconds of running clock, not five: hidden at 5.9 s, shown at
// 6 s. 113 is an untimed message on the "KV03" bar: shown at once, kept, no event.
TEST_F(ScoreBoxTest, MessageLinesByTheirKindsTimers) {
  box.ShowMessage(Message("Penalty shot"), 114, true);
  int frames = 0;
  for (; frames < 100 && box.reveal() < ScoreBox::kRevealShown; ++frames) Frame();
  Frame(5.9f - static_cast<float>(frames) / 60.0f);
  EXPECT_GT(box.timer(), 0);
  EXPECT_FALSE(HasCall(canvas.calls, "\"Penalty shot\""));
  Frame(0.11f);
  EXPECT_TRUE(HasCall(canvas.calls, "\"Penalty shot\""));

  box.ShowMessage(Message("Line change"), 113, true);
  EXPECT_EQ(box.timer(), -1);
  RunUntilShown();
  Frame();
  EXPECT_TRUE(HasCall(canvas.calls, "\"Line change\""));
  EXPECT_TRUE(HasCall(canvas.calls, Hex(opal3d::NameHash("KV03"))));
  EXPECT_FALSE(HasCall(canvas.calls, Hex(opal3d::NameHash("KV02"))));
  for (int i = 0; i < 20; ++i) Frame(1.0f);
  EXPECT_TRUE(HasCall(canvas.calls, "\"Line change\""));
  EXPECT_TRUE(g_posted.empty());
}

TEST_F(ScoreBoxTest, ClockTextByTheClockDisplayValues) {
  struct Case {
    int minutes, seconds, tenths;
    const char* text;
  };
  const Case cases[] = {{1, 5, 0, "1:05"}, {10, 0, 0, "10:00"}, {0, 42, 3, "42.3"}, {0, 7, 9, "7.9"}, {0, 0, 0, "0.0"}};
  box.ShowMessage(Message(), 101, true);
  for (const Case& c : cases) {
    game::g_ClockMinutes = c.minutes;
    game::g_ClockSeconds = c.seconds;
    game::g_ClockTenths = c.tenths;
    Frame();
    EXPECT_STREQ(box.clock_text(), c.text);
  }
}

TEST_F(ScoreBoxTest, MarkerRowsByPowerPlayState) {
  for (std::uint32_t state = 1; state <= 16; ++state) {
    SCOPED_TRACE(state);
    const bool home = state == 9 || state == 10 || state == 12 || state == 13 || state == 15;
    const bool away = state == 5 || state == 6 || state == 11 || state == 13 || state == 14;
    EXPECT_EQ(ScoreBox::MarksHomeRow(state), home);
    EXPECT_EQ(ScoreBox::MarksAwayRow(state), away);
  }
  ScoreBoxMessage m = Message();
  m.power_play_state = 13;
  box.ShowMessage(m, 102, true);
  RunUntilShown();
  Frame();
  // The rows move with the panel's extension (which ends a step past 46/480 in single
  // precision): the upper marker 7/480 above it, the lower one 12/480 below.
  const float e = box.panel_extension();
  const std::string marker = " " + Hex(opal3d::NameHash("KV04"));
  char upper[96], lower[96];
  std::snprintf(upper, sizeof upper, "DrawImage 0.0219 %.4f 0.0203 0.0375", e - 7.0f / 480.0f);
  std::snprintf(lower, sizeof lower, "DrawImage 0.0219 %.4f 0.0245 0.0375", e + 12.0f / 480.0f);
  EXPECT_EQ(CountStarting(canvas.calls, upper + marker), 1) << upper;
  EXPECT_EQ(CountStarting(canvas.calls, lower + marker), 1) << lower;
  m.power_play_state = 16;
  box.ShowMessage(m, 102, true);
  Frame();
  EXPECT_FALSE(HasCall(canvas.calls, Hex(opal3d::NameHash("KV04"))));
}

TEST_F(ScoreBoxTest, RisesUnrollsShowsThenRollsUpAndSinks) {
  g_pp_time = 95 * kSecond;
  ScoreBoxMessage power_play = Message();
  power_play.power_play_state = 9;
  box.ShowMessage(power_play, 102, true);
  EXPECT_TRUE(box.visible());
  // Rising: the box is clipped at its line, 37/480, and no panel is drawn.
  int rise = 0;
  while (box.sliding_in() && rise < 100) {
    Frame();
    ++rise;
    if (box.sliding_in()) {
      EXPECT_EQ(CountStarting(canvas.calls, "SetClip 037497F1"), 1);
      EXPECT_EQ(CountStarting(canvas.calls, "DrawQuad"), 0);
      char clip[80];
      std::snprintf(clip, sizeof clip, "SetClip 037497F1 %.4f 0.0219 0.0771 0.2953",
                    37.0f / 480.0f - box.box_offset());
      EXPECT_TRUE(HasCall(canvas.calls, clip)) << clip;
    }
  }
  // 22 steps of 1/480 in single precision.
  float offset = 0.0f;
  int expected = 0;
  while (offset < 22.0f / 480.0f) {
    offset += 1.0f / 480.0f;
    ++expected;
  }
  EXPECT_EQ(rise, expected);
  // Unrolling: the panel and its texts clipped to 36/480 + the extension.
  int unroll = 0;
  while (box.panel_extension() < ScoreBox::kPanelDrop && unroll < 100) {
    Frame();
    ++unroll;
    if (box.panel_extension() < ScoreBox::kPanelDrop) {
      char clip[80];
      std::snprintf(clip, sizeof clip, "SetClip 054252E9 0.0750 0.0219 %.4f 0.2953",
                    36.0f / 480.0f + box.panel_extension());
      EXPECT_TRUE(HasCall(canvas.calls, clip)) << clip;
    }
  }
  EXPECT_GE(unroll, 45);
  EXPECT_LE(unroll, 47);
  // Shown: nothing clipped; the panel, the rows and the power-play line.
  Frame();
  EXPECT_EQ(CountStarting(canvas.calls, "SetClip"), 0);
  EXPECT_EQ(CountStarting(canvas.calls, "DrawQuad"), 4);
  EXPECT_TRUE(HasCall(canvas.calls, "\"BOS\""));
  EXPECT_TRUE(HasCall(canvas.calls, "\"MTL\""));
  EXPECT_TRUE(HasCall(canvas.calls, "\"2ND\""));
  EXPECT_TRUE(HasCall(canvas.calls, "DrawText 0.0328 0.1667 \"1:35\""));
  EXPECT_TRUE(HasCall(canvas.calls, "DrawText 0.1078 0.1667 \"Power plays\""));
  EXPECT_TRUE(HasCall(canvas.calls, Hex(opal3d::NameHash("KV02"))));

  // Hidden: the message line goes at once, the panel rolls up, then the box sinks.
  box.ShowMessage(Message(), 102, false);
  Frame();
  EXPECT_TRUE(box.retracting());
  EXPECT_FALSE(HasCall(canvas.calls, "\"Power plays\""));
  int frames = 0;
  while (box.visible() && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_FALSE(box.visible());
  EXPECT_GT(frames, 60);
  EXPECT_TRUE(canvas.calls.empty());
  // A hidden box draws nothing.
  Frame();
  EXPECT_TRUE(canvas.calls.empty());
}

// The white clock must read over the white boards and ice: the quads drawn under it,
// laid over white, leave a field the white text stands out from by 4.5:1 at least.
TEST_F(ScoreBoxTest, TheWhiteClockReadsOverAWhiteBackground) {
  game::g_ClockMinutes = 10;
  game::g_ClockSeconds = 0;
  game::g_ClockTenths = 0;
  box.ShowMessage(Message(), 101, true);
  RunUntilShown();
  Frame();
  // A point inside "10:00", right of where it starts.
  const float px = 151.0f / 640.0f, py = box.panel_extension() + 16.0f / 480.0f;
  ASSERT_TRUE(HasCall(canvas.calls, "\"10:00\""));
  double rgb[3] = {255, 255, 255};
  int under = 0;
  for (const std::string& call : canvas.calls) {
    float x, y, w, h;
    unsigned c[4];
    if (std::sscanf(call.c_str(), "DrawQuad %f %f %f %f %x %x %x %x", &x, &y, &w, &h, &c[0], &c[1], &c[2], &c[3]) != 8)
      continue;
    if (px < x || px > x + w || py < y || py > y + h) continue;
    ++under;
    // Corners 0 and 3 are the left edge, 1 and 2 the right one.
    const double t = (px - x) / w;
    for (int k = 0; k < 3; ++k) {
      const int s = 16 - 8 * k;
      auto channel = [&](unsigned v, int shift) { return static_cast<double>((v >> shift) & 0xFF); };
      const double a = (1 - t) * channel(c[0], 24) + t * channel(c[1], 24);
      const double v = (1 - t) * channel(c[0], s) + t * channel(c[1], s);
      rgb[k] = (a * v + (255 - a) * rgb[k]) / 255;
    }
  }
  ASSERT_GT(under, 0);
  auto linear = [](double v) {
    v /= 255;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double field = 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
  EXPECT_GE(1.05 / (field + 0.05), 4.5) << rgb[0] << " " << rgb[1] << " " << rgb[2];
}

TEST_F(ScoreBoxTest, AShowWhileSinkingRisesFromWhereTheBoxIs) {
  box.ShowMessage(Message(), 101, true);
  RunUntilShown();
  box.ShowMessage(Message(), 101, false);
  while (!box.sliding_out()) Frame();
  for (int i = 0; i < 5; ++i) Frame();
  const float at = box.box_offset();
  ASSERT_GT(at, 0.0f);
  box.ShowMessage(Message(), 101, true);
  Frame();
  EXPECT_TRUE(box.sliding_in());
  EXPECT_FLOAT_EQ(box.box_offset(), at + ScoreBox::kStep);
}

TEST_F(ScoreBoxTest, UnterminatedFieldsAreCutToTheBox) {
  ScoreBoxMessage m;
  std::memset(&m.away_abbreviation, 'A', sizeof m.away_abbreviation);
  std::memset(&m.home_abbreviation, 'H', sizeof m.home_abbreviation);
  std::memset(&m.period_text, 'P', sizeof m.period_text);
  std::memset(&m.message, 'M', sizeof m.message);
  std::memset(&m.second_line, 'S', sizeof m.second_line);
  box.ShowMessage(m, 104, true);
  EXPECT_EQ(std::string(box.message()), std::string(15, 'M'));
  RunUntilShown();
  Frame();
  EXPECT_TRUE(HasCall(canvas.calls, "\"AAAAA\""));
  EXPECT_TRUE(HasCall(canvas.calls, "\"PPPPPP\""));
}

}  // namespace
