/*
 * Checks how a figure's animation controller plays records over time. A start puts a record in
 * channel 0, or in channel 1 when it can cross-fade, and each Update steps the channels, moves the
 * blend on and passes event and end results to the figure's handler. SetAnimState drives this from
 * action codes through the global library, while SetActions sets clips, times and weight directly,
 * as a replay does. A controller made for a figure counts blend frames; a default one leaves the
 * weight to its caller. The fixture sets the rounding mode before its records are built and
 * empties the global library after each test.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/animated_figure.h"
#include "support/anim_fields.h"

namespace game {
namespace {

constexpr float kOneFrame = 1.0f / 30.0f;  // the rate that steps one frame per update

// Builds a record without going through the library. Channels keep a pointer to the record they
// are given, so it has to stay alive for as long as the controller plays it.
AnimRecord Record(const char* action, const char* clip, std::int16_t first, std::int16_t last,
                  std::int16_t divisor, std::int16_t event, std::int16_t end, std::int16_t blend = 0,
                  std::int16_t cycle_start = 0, std::int16_t cycle_end = 0) {
  return AnimRecord::FromFields(
      support::AnimFields(action, clip, first, last, divisor, event, end, blend, cycle_start, cycle_end));
}

// A figure that logs the events its clips fire.
class LoggingFigure : public AnimatedFigure {
 public:
  LoggingFigure() : AnimatedFigure(kKindPlayer, 0, 0) {
    // In this mode the controller hands over by itself once the blend frames run out.
    // Default-constructed controllers further down use the weight-driven mode instead.
    anim_controller = new AnimController(this, AnimController::kBlendCountsFrames);
  }
  // Keeps the order of the calls as well as their contents, so tests can tell an event followed by
  // an end from the reverse.
  void OnAnimEvent(AnimEventKind kind, int result) override { events.emplace_back(kind, result); }
  AnimController& anim() { return *anim_controller; }
  std::vector<std::pair<AnimEventKind, int>> events;
};

// The game thread's rounding (toward zero) for the lifetime of a test, set before
// any record is derived so frame steps and time steps round alike.
class GameThreadRounding {
 public:
  GameThreadRounding() : saved_(std::fegetround()) { std::fesetround(FE_TOWARDZERO); }
  // The rounding mode belongs to the thread, so it would carry over into later tests if it were
  // not put back.
  ~GameThreadRounding() { std::fesetround(saved_); }

 private:
  int saved_;
};

class AnimPlayback : public ::testing::Test {
 protected:
  // The library and its random source are global. Tests that use them start with AllocLists and
  // rely on this to leave no records or scripted draws behind for the next test.
  void TearDown() override {
    g_AnimLibrary.Free();
    g_AnimLibrary.SetRandomSource(nullptr);
  }

  // Has to stay the first member: members are initialised in declaration order, and the records
  // below derive their frame steps as they are built.
  GameThreadRounding rounding_;

  // Skating loop: 30 frames at 30 per second, a 10-frame cycle from frame 10.
  const AnimRecord skate_ = Record("AC_SKATE_FORWARD", "AF_SKAT06", 0, 30, 30, 5, 8, 1, 10, 20);
  // Gliding loop with a 20-frame cycle from frame 0.
  const AnimRecord glide_ = Record("AC_GLIDE_READY", "AF_SKAT07", 0, 40, 30, 0, 0, 1, 0, 20);
  // One-shot shot with its release at frame 2 and its end at frame 3.
  const AnimRecord shot_ = Record("AC_SHOT_WRIST", "AF_SKAT09", 0, 3, 0, 2, 3);
  LoggingFigure figure_;
};

// The phase runs from 0 to 1 over the record's cycle and is what lets two clips be matched when
// they blend. This test covers how a single step moves it.
TEST_F(AnimPlayback, ChannelCyclePhaseFollowsTheStep) {
  const AnimRecord oneshot = Record("AC_SHOT_WRIST", "AF_SKAT09", 0, 30, 0, 25, 30, 1, 10, 20);
  const AnimRecord backward = Record("AC_SKATE_BACKWARDS", "AF_SKAT06", 30, 0, 30, 5, 3, 1, 10, 20);
  struct Case {
    const char* what;
    const AnimRecord* record;
    float time, phase;
    float expected_time, expected_phase;
  };
  // The cycle is 10 frames long, so a step of one frame adds 0.1. Crossing the cycle start sets
  // the phase from the overshoot instead: 9.5 to 10.5 gives 0.5 / 10 = 0.05, whatever it was
  // before. A forward loop counts on outside its cycle, but one-shots and backward clips hold
  // until they reach the cycle start. Going past 1 restarts at exactly 0, so 0.95 + 0.1 does not
  // leave 0.05.
  const Case cases[] = {
      {"loop inside the cycle", &skate_, 12.0f, 0.2f, 13.0f, 0.3f},
      {"loop crossing the cycle start restarts the cycle", &skate_, 9.5f, 0.9f, 10.5f, 0.05f},
      {"loop wrapping before the cycle start", &skate_, 29.5f, 0.5f, 0.5f, 0.6f},
      {"loop beyond the cycle end counts on", &skate_, 25.0f, 0.0f, 26.0f, 0.1f},
      {"one-shot before the cycle start holds", &oneshot, 5.0f, 0.3f, 6.0f, 0.3f},
      {"one-shot inside the cycle", &oneshot, 12.0f, 0.2f, 13.0f, 0.3f},
      {"backward clip crossing the cycle start", &backward, 10.5f, 0.7f, 9.5f, 0.05f},
      {"backward clip before the cycle start holds", &backward, 12.0f, 0.4f, 11.0f, 0.4f},
      {"backward clip past the cycle start", &backward, 9.0f, 0.2f, 8.0f, 0.3f},
      {"a phase past 1 starts over", &skate_, 14.0f, 0.95f, 15.0f, 0.0f},
  };
  for (const Case& c : cases) {
    AnimChannel ch;
    // The fields are set by hand so that time and phase can disagree; SetTime would derive the
    // phase from the time.
    ch.record = c.record;
    ch.time = c.time;
    ch.phase = c.phase;
    ch.rate = kOneFrame;
    ch.Step();
    EXPECT_NEAR(ch.time, c.expected_time, 1e-4f) << c.what;
    EXPECT_NEAR(ch.phase, c.expected_phase, 1e-4f) << c.what;
  }
}

TEST_F(AnimPlayback, SetTimeDerivesThePhase) {
  const AnimRecord oneshot = Record("AC_SHOT_WRIST", "AF_SKAT09", 0, 30, 0, 25, 30, 1, 10, 20);
  struct Case {
    const AnimRecord* record;
    float t;
    bool relative;
    float time, phase;
  };
  // The phase is (time - cycle start) / length, so 15 gives 0.5. Before the cycle a loop gets 1
  // added, frame 5 giving -0.5 + 1 = 0.5, while a one-shot gets 0. Frame 25 would give 1.5 and is
  // reset to 0.
  const Case cases[] = {
      {&skate_, 15.0f, false, 15.0f, 0.5f},
      {&skate_, 5.0f, true, 5.0f, 0.5f},   // before the cycle start a loop is late in its cycle
      {&skate_, 25.0f, false, 25.0f, 0.0f},  // past 1
      {&oneshot, 5.0f, false, 5.0f, 0.0f},
      {&oneshot, 14.0f, false, 14.0f, 0.4f},
      {&shot_, 2.0f, true, 2.0f, 0.0f},  // no cycle
  };
  for (const Case& c : cases) {
    AnimChannel ch;
    ch.record = c.record;
    ch.SetTime(c.t, c.relative);
    EXPECT_FLOAT_EQ(ch.time, c.time) << c.t;
    EXPECT_NEAR(ch.phase, c.phase, 1e-5f) << c.t;
  }
}

TEST_F(AnimPlayback, StartPlainSetsChannelZeroAndTheCallback) {
  AnimController& c = figure_.anim();
  EXPECT_EQ(c.last_result, AnimController::kNoStepYet);
  // A blend is asked for, but nothing is playing and this record has no blend flag, so it goes
  // straight into channel 0. The speed argument multiplies the rate, and since the rate divides
  // the step, 2 plays at half speed.
  c.Start(&shot_, MakeAnimEventFunctor(&figure_, AC_SHOT_WRIST), 1, 2.0f);
  EXPECT_EQ(c.channel0.record, &shot_);
  EXPECT_EQ(c.channel0.time, 0.0f);
  EXPECT_FLOAT_EQ(c.channel0.rate, shot_.frame_step * 2.0f);
  EXPECT_EQ(c.channel0.clip_index, AnimClipIndexFromName("AF_SKAT09"));
  EXPECT_EQ(c.channel1.record, nullptr);
  EXPECT_FALSE(c.IsBlending());
  EXPECT_EQ(c.callback.kind, AnimEventKind::kShot);

  // A record without a blend flag never cross-fades.
  c.Start(&skate_, {}, 1, 1.0f);
  EXPECT_EQ(c.channel0.record, &skate_);
  EXPECT_FALSE(c.IsBlending());
  // Each start replaces the callback, even with an empty one, so the previous action's handler
  // cannot be called for the new clip.
  EXPECT_FALSE(c.callback);
}

TEST_F(AnimPlayback, BlendedStartSyncsTheCycleAndCountsFrames) {
  AnimController& c = figure_.anim();
  c.Start(&skate_, {}, 0, 1.0f);
  c.channel0.SetTime(15.0f, false);  // halfway through the skating cycle
  c.Start(&glide_, MakeAnimEventFunctor(&figure_, AC_GLIDE_READY), 1, 1.5f);
  EXPECT_EQ(c.channel0.record, &skate_);
  EXPECT_EQ(c.channel1.record, &glide_);
  // The incoming clip starts at the matching point of its own cycle: phase 0.5 of a 20-frame cycle
  // from 0 is frame 10.
  EXPECT_FLOAT_EQ(c.channel1.time, glide_.PhaseToFrame(0.5f));
  EXPECT_FLOAT_EQ(c.channel1.time, 10.0f);
  EXPECT_FLOAT_EQ(c.channel1.rate, glide_.frame_step * 1.5f);
  EXPECT_EQ(c.blend_frames_left, 10);  // the shorter cycle
  EXPECT_FLOAT_EQ(c.blend_step, 0.1f);
  EXPECT_EQ(c.blend_weight, 0.0f);
  EXPECT_TRUE(c.IsBlending());
  EXPECT_EQ(&c.ActiveChannel(), &c.channel1);

  // Blending with a one-shot starts it at its first frame.
  LoggingFigure other;
  const AnimRecord oneshot = Record("AC_SHOT_WRIST", "AF_SKAT09", 4, 30, 0, 25, 30, 1, 10, 20);
  other.anim().Start(&skate_, {}, 0, 1.0f);
  other.anim().channel0.SetTime(15.0f, false);
  other.anim().Start(&oneshot, {}, 1, 1.0f);
  // Matching the cycle would have started this clip at 10 + 0.5 * 10 = 15 and skipped its opening
  // frames.
  EXPECT_EQ(other.anim().channel1.time, 4.0f);
}

TEST_F(AnimPlayback, BlendLengthComesFromTheCycles) {
  struct Case {
    std::int16_t cycle_a, cycle_b;  // cycle lengths as cycle end - cycle start
    int frames;
  };
  // The shorter cycle normally wins. An outgoing cycle of 1 counts as 16, giving 16 against 20 but
  // 5 against 5. An empty cycle leaves the choice to the other one, and two empty ones give a
  // single frame, so that blend_step has no zero to divide by.
  const Case cases[] = {
      {10, 20, 10}, {20, 6, 6}, {1, 20, 16}, {1, 5, 5}, {0, 12, 12}, {0, 0, 1}, {0, 1, 1},
  };
  for (const Case& c : cases) {
    const AnimRecord a = Record("AC_SKATE_FORWARD", "AF_SKAT06", 0, 30, 30, 5, 8, 1, 0, c.cycle_a);
    const AnimRecord b = Record("AC_GLIDE_READY", "AF_SKAT07", 0, 30, 30, 5, 8, 1, 0, c.cycle_b);
    // A new figure for each case keeps a blend still running in one case from changing the length
    // in the next.
    LoggingFigure f;
    f.anim().Start(&a, {}, 0, 1.0f);
    f.anim().Start(&b, {}, 1, 1.0f);
    EXPECT_EQ(f.anim().blend_frames_left, c.frames) << c.cycle_a << "/" << c.cycle_b;
    EXPECT_FLOAT_EQ(f.anim().blend_step, 1.0f / static_cast<float>(c.frames));
    EXPECT_TRUE(std::isfinite(f.anim().blend_step));
  }
}

TEST_F(AnimPlayback, RunningBlendIsKeptEarlyAndFinishedLate) {
  const AnimRecord wide = Record("AC_SKATE_WIDE_STANCE", "AF_SKAT21", 0, 30, 30, 0, 0, 1, 0, 10);
  AnimController& c = figure_.anim();
  c.Start(&skate_, {}, 0, 1.0f);
  c.Start(&glide_, {}, 1, 1.0f);  // 10 blend frames
  // Speed 0 leaves the rates alone, so each call just steps one frame and adds 0.1 to the weight.
  c.Update(0.0f);
  c.Update(0.0f);
  ASSERT_FLOAT_EQ(c.blend_weight, 0.2f);

  // At a weight of at most 0.25 the blend goes on towards the newer record.
  c.Start(&wide, {}, 1, 1.0f);
  EXPECT_EQ(c.channel0.record, &skate_);
  EXPECT_EQ(c.channel1.record, &wide);
  EXPECT_FLOAT_EQ(c.blend_weight, 0.2f);
  // Ten frames less the two already spent: swapping the incoming record does not start the count
  // again, so the weight still arrives at 1 on time.
  EXPECT_EQ(c.blend_frames_left, 8);

  // Later the incoming record takes over channel 0 before the new blend starts.
  c.Update(0.0f);
  ASSERT_GT(c.blend_weight, 0.25f);
  // Taken before the next start, which moves channel 1's state into channel 0 and puts a different
  // record in channel 1.
  const float wide_time = c.channel1.time;
  c.Start(&glide_, {}, 1, 1.0f);
  EXPECT_EQ(c.channel0.record, &wide);
  EXPECT_FLOAT_EQ(c.channel0.time, wide_time);
  EXPECT_EQ(c.channel1.record, &glide_);
  EXPECT_EQ(c.blend_weight, 0.0f);
  EXPECT_EQ(c.blend_frames_left, 10);

  // A record that cannot blend ends the running blend and replaces channel 0.
  c.Start(&shot_, {}, 1, 1.0f);
  EXPECT_EQ(c.channel0.record, &shot_);
  EXPECT_EQ(c.channel1.record, nullptr);
  EXPECT_FALSE(c.IsBlending());
}

TEST_F(AnimPlayback, UpdateHandsOverWhenTheBlendFramesRunOut) {
  const AnimRecord a = Record("AC_SKATE_FORWARD", "AF_SKAT06", 0, 30, 30, 29, 29, 1, 0, 3);
  const AnimRecord b = Record("AC_GLIDE_READY", "AF_SKAT07", 0, 30, 30, 29, 29, 1, 0, 3);
  AnimController& c = figure_.anim();
  c.Start(&a, {}, 0, 1.0f);
  c.Start(&b, {}, 1, 1.0f);  // three blend frames
  c.Update(0.0f);
  EXPECT_FLOAT_EQ(c.blend_weight, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(c.channel1.time, 1.0f);
  c.Update(0.0f);
  EXPECT_FLOAT_EQ(c.blend_weight, 2.0f / 3.0f);
  c.Update(0.0f);  // the last frame: channel 0 takes channel 1's state, then steps
  EXPECT_EQ(c.channel0.record, &b);
  // Channel 1 had reached frame 2 when it was copied, and the step in the same Update makes it 3.
  // The clip therefore neither stalls nor skips at the handover.
  EXPECT_FLOAT_EQ(c.channel0.time, 3.0f);
  EXPECT_EQ(c.channel1.record, nullptr);
  EXPECT_EQ(c.blend_weight, 0.0f);
  EXPECT_FALSE(c.IsBlending());

  // In the weight-driven mode the weight is left as set and nothing hands over.
  AnimController replay;
  replay.channel0.SetRecord(&a);
  replay.channel1.SetRecord(&b);
  // Two records are not enough to count as blending here; the weight decides, and it is still 0.
  EXPECT_FALSE(replay.IsBlending());  // weight 0
  replay.blend_weight = 0.5f;
  for (int i = 0; i < 5; ++i) replay.Update(0.0f);
  EXPECT_TRUE(replay.IsBlending());
  EXPECT_EQ(replay.channel0.record, &a);
  EXPECT_FLOAT_EQ(replay.blend_weight, 0.5f);
  EXPECT_FLOAT_EQ(replay.channel1.time, 5.0f);
}

TEST_F(AnimPlayback, UpdateFiresTheCallbackOnEventAndEndOnly) {
  AnimController& c = figure_.anim();
  // From frame 0, three steps reach 1, 2 and 3, which are plain running, the event at 2 and the
  // end at 3. The figure hears of the last two only.
  c.Start(&shot_, MakeAnimEventFunctor(&figure_, AC_SHOT_WRIST), 0, 1.0f);
  std::vector<int> results;
  for (int i = 0; i < 3; ++i) {
    c.Update(0.0f);
    results.push_back(c.last_result);
  }
  EXPECT_EQ(results, (std::vector<int>{kAnimStepRunning, kAnimStepEvent, kAnimStepEnded}));
  const std::vector<std::pair<AnimEventKind, int>> expected = {{AnimEventKind::kShot, 2}, {AnimEventKind::kShot, 1}};
  EXPECT_EQ(figure_.events, expected);

  // A loop wrapping reports 3 and fires nothing.
  figure_.events.clear();
  // Event 9 lies past the last frame, 2, so it cannot be crossed and the second step has only the
  // wrap to report.
  const AnimRecord loop = Record("AC_SKATE_FORWARD", "AF_SKAT06", 0, 2, 30, 9, 9);
  c.Start(&loop, MakeAnimEventFunctor(&figure_, AC_SKATE_FORWARD), 0, 1.0f);
  c.Update(0.0f);
  c.Update(0.0f);
  EXPECT_EQ(c.last_result, kAnimStepLooped);
  EXPECT_TRUE(figure_.events.empty());
}

TEST_F(AnimPlayback, SpeedSetsRatesAndZeroKeepsThem) {
  AnimController& c = figure_.anim();
  c.Start(&skate_, {}, 0, 1.0f);
  c.Update(2.0f);  // half speed
  EXPECT_FLOAT_EQ(c.channel0.rate, skate_.frame_step * 2.0f);
  EXPECT_FLOAT_EQ(c.channel0.time, 0.5f);
  c.Update(0.0f);
  EXPECT_FLOAT_EQ(c.channel0.time, 1.0f);
  // The rate was twice the frame step, so taking one away brings back full speed and the next
  // update moves a whole frame, from 1 to 2.
  c.AddRate(-skate_.frame_step);
  c.Update(0.0f);
  EXPECT_FLOAT_EQ(c.channel0.time, 2.0f);
  c.ResetRates();
  EXPECT_FLOAT_EQ(c.channel0.rate, skate_.frame_step);
}

TEST_F(AnimPlayback, EventWindowTimeToEventAndPuckClips) {
  // Event at 5, end 8: the window is 5..8 inclusive.
  AnimController& c = figure_.anim();
  c.Start(&skate_, {}, 0, 1.0f);
  struct Case {
    float time;
    bool in_window;
    float to_event;
  };
  const Case cases[] = {{4.5f, false, 0.5f}, {5.0f, true, -1.0f}, {8.0f, true, -1.0f}, {8.5f, false, -1.0f}};
  for (const Case& k : cases) {
    c.channel0.time = k.time;
    // Cleared for each row because an event result from the last step opens the window by itself,
    // whatever the time is.
    c.last_result = kAnimStepRunning;
    EXPECT_EQ(c.InEventWindow(), k.in_window) << k.time;
    EXPECT_FLOAT_EQ(c.TimeToEvent(), k.to_event) << k.time;
  }
  // The time is still 8.5 from the last row, outside the window, so the answer here comes from the
  // step result alone. This covers a step that jumps over a short window.
  c.last_result = kAnimStepEvent;
  EXPECT_TRUE(c.InEventWindow());

  const AnimRecord backward = Record("AC_SKATE_BACKWARDS", "AF_SKAT06", 30, 0, 30, 10, 5);
  c.Start(&backward, {}, 0, 1.0f);
  // In a clip that runs backward the distance is measured downward, from 14 to the event at 10.
  c.channel0.time = 14.0f;
  EXPECT_FLOAT_EQ(c.TimeToEvent(), 4.0f);

  // The puck follows the blade on the channel that shows.
  const AnimRecord plain = Record("AC_SKATE_FORWARD", "AF_BLOK01", 0, 30, 30, 5, 8, 1, 0, 10);
  c.Start(&plain, {}, 0, 1.0f);
  EXPECT_FALSE(c.IsPuckHandlingClip());
  c.Start(&glide_, {}, 1, 1.0f);  // AF_SKAT07 blending in
  // The weight is still 0 at this point, yet the incoming clip is already the one that counts.
  EXPECT_TRUE(c.IsPuckHandlingClip());
}

TEST_F(AnimPlayback, SetAnimStatePicksStartsAndClearsTheWords) {
  g_AnimLibrary.AllocLists();
  g_AnimLibrary.Add(skate_);
  g_AnimLibrary.Add(Record("AC_SKATE_FORWARD", "AF_SKAT21", 0, 30, 30, 5, 8, 1, 10, 20));
  g_AnimLibrary.Add(shot_);
  // A constant draw of 1 makes the choice predictable: with two records under the code, it selects
  // the second.
  g_AnimLibrary.SetRandomSource([](std::uint32_t) -> std::uint32_t { return 1; });
  AnimController& c = figure_.anim();

  // Non-zero values make the clearing visible.
  figure_.anim_word_a = figure_.anim_word_b = 7;
  figure_.SetAnimState(AC_SKATE_FORWARD);
  EXPECT_EQ(figure_.current_action, AC_SKATE_FORWARD);
  ASSERT_NE(c.channel0.record, nullptr);
  EXPECT_EQ(c.channel0.record->clip_name, "AF_SKAT21");  // the second record, as drawn
  EXPECT_EQ(c.callback.kind, AnimEventKind::kNone);       // skating forward has no handler
  EXPECT_EQ(figure_.anim_word_a, 0);
  EXPECT_EQ(figure_.anim_word_b, 0);

  // The same code without restart keeps the clip running; the words are cleared.
  c.Update(0.0f);
  const float running = c.channel0.time;
  figure_.anim_word_a = 3;
  figure_.SetAnimState(AC_SKATE_FORWARD);
  // The constant draw would choose the same record again, so the unchanged time is what shows that
  // the clip was not restarted.
  EXPECT_EQ(c.channel0.time, running);
  EXPECT_EQ(figure_.anim_word_a, 0);

  // Restart starts it again.
  figure_.SetAnimState(AC_SKATE_FORWARD, 1, 0);
  EXPECT_EQ(c.channel0.time, c.channel0.record->first);

  figure_.SetAnimState(AC_SHOT_WRIST, 0, 1, 1.0f);
  // The library holds its own copies, so the pointer is compared with what Pick returns and not
  // with the fixture's record.
  EXPECT_EQ(c.channel0.record, g_AnimLibrary.Pick(AC_SHOT_WRIST, 0));
  EXPECT_EQ(c.callback.kind, AnimEventKind::kShot);
  EXPECT_EQ(c.callback.figure, &figure_);
}

TEST_F(AnimPlayback, ActionWithoutRecordEndsOnceWithoutDividing) {
  g_AnimLibrary.AllocLists();
  AnimController& c = figure_.anim();
  // The lists are allocated but empty, so this action has a handler and no clip. The end still has
  // to be reported, or whatever waits for the pass to finish would wait for good; it is reported
  // once, so that the handler does not run on every update.
  figure_.SetAnimState(AC_PASS_BACKHAND);
  EXPECT_EQ(c.channel0.record, nullptr);
  EXPECT_EQ(c.channel0.clip_index, kAnimClipNone);
  for (int i = 0; i < 4; ++i) c.Update(1.0f);
  const std::vector<std::pair<AnimEventKind, int>> expected = {{AnimEventKind::kPass, 1}};
  EXPECT_EQ(figure_.events, expected);
  EXPECT_EQ(c.last_result, kAnimStepRunning);
  EXPECT_EQ(c.channel0.time, 0.0f);
  EXPECT_FALSE(c.InEventWindow());
  EXPECT_EQ(c.TimeToEvent(), -1.0f);
}

TEST_F(AnimPlayback, SetActionsBoundsRecordedValues) {
  g_AnimLibrary.AllocLists();
  g_AnimLibrary.Add(skate_);  // AF_SKAT06, frames 0-30
  g_AnimLibrary.Add(glide_);  // AF_SKAT07, frames 0-40
  const int skat06 = AnimClipIndexFromName("AF_SKAT06");
  const int skat07 = AnimClipIndexFromName("AF_SKAT07");
  const int unused = AnimClipIndexFromName("AF_BLOK01");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();

  struct Case {
    const char* what;
    int clip0;
    float time0;
    int clip1;
    float time1;
    float weight;
    int expect_clip0;
    float expect_time0;
    int expect_clip1;
    float expect_weight;
  };
  // Every case starts from skating at 12 blending into gliding at 4 with weight 0.5.
  const Case cases[] = {
      {"plain frame", skat07, 7.0f, skat06, 3.0f, 0.75f, skat07, 7.0f, skat06, 0.75f},
      {"clip ids outside 0-96 mean none", -3, 7.0f, 500, 3.0f, 0.5f, kAnimClipNone, 0.0f, kAnimClipNone, 0.5f},
      {"times clamp to the frame range", skat06, 99.0f, skat07, -4.0f, 0.5f, skat06, 30.0f, skat07, 0.5f},
      {"weights clamp to 0-1", skat06, 1.0f, skat07, 1.0f, 7.0f, skat06, 1.0f, skat07, 1.0f},
      {"negative weight", skat06, 1.0f, skat07, 1.0f, -2.0f, skat06, 1.0f, skat07, 0.0f},
      {"non-finite values are refused", skat07, nan, skat06, inf, nan, skat06, 12.0f, skat07, 0.5f},
      {"a clip without record", unused, 5.0f, kAnimClipNone, 0.0f, 0.5f, unused, 0.0f, kAnimClipNone, 0.5f},
  };
  for (const Case& k : cases) {
    AnimController c;
    // A new controller with known values for each row, so that a refused value can be told apart
    // from one that was reset.
    c.SetActions(skat06, 12.0f, skat07, 4.0f, 0.5f);
    ASSERT_EQ(c.channel0.record, g_AnimLibrary.FindById(skat06));
    c.SetActions(k.clip0, k.time0, k.clip1, k.time1, k.weight);
    EXPECT_EQ(c.channel0.clip_index, k.expect_clip0) << k.what;
    EXPECT_FLOAT_EQ(c.channel0.time, k.expect_time0) << k.what;
    EXPECT_EQ(c.channel1.clip_index, k.expect_clip1) << k.what;
    EXPECT_FLOAT_EQ(c.blend_weight, k.expect_weight) << k.what;
    // The clip id and the record are checked separately, because a channel can show a clip id
    // while having no record for it.
    const AnimRecord* r0 = c.channel0.record;
    EXPECT_EQ(r0 == nullptr ? kAnimClipNone : r0->clip_index,
              k.expect_clip0 == unused ? kAnimClipNone : k.expect_clip0)
        << k.what;
  }

  // A recorded clip without a record reports its end once, like an action without one.
  AnimController c;
  c.SetActions(skat06, 3.0f, kAnimClipNone, 0.0f, 0.0f);
  c.SetActions(unused, 3.0f, kAnimClipNone, 0.0f, 0.0f);
  std::vector<int> results;
  for (int i = 0; i < 3; ++i) {
    // A replay sets the same clip again before every update. Repeating it must not arm the end
    // report anew, so only the first update returns ended.
    c.SetActions(unused, 3.0f, kAnimClipNone, 0.0f, 0.0f);
    c.Update(0.0f);
    results.push_back(c.last_result);
  }
  EXPECT_EQ(results, (std::vector<int>{kAnimStepEnded, kAnimStepRunning, kAnimStepRunning}));
}

TEST_F(AnimPlayback, FigureTypeByBlendMode) {
  // Only the low bits give the type, so 0x8241 yields 1 in spite of the higher bits.
  figure_.figure_code = 0x8241;  // goalie bit with line and roster bits above
  EXPECT_EQ(figure_.anim().FigureType(), 1);
  figure_.figure_code = 2;
  EXPECT_EQ(figure_.anim().FigureType(), 2);
  // Made without a figure to read a code from, this controller answers from its own figure_type
  // field.
  AnimController replay;
  replay.figure_type = 1;
  EXPECT_EQ(replay.FigureType(), 1);
}

}  // namespace
}  // namespace game
