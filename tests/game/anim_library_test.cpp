#include "game/anim_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/log.h"

namespace game {
namespace {

AnimRecordFields Fields(std::int16_t first, std::int16_t last, std::int16_t divisor,
                        std::int16_t event, std::int16_t end, std::int16_t blend = 0,
                        std::int16_t cycle_start = 0, std::int16_t cycle_end = 0,
                        std::int16_t wraps = 0) {
  AnimRecordFields f;
  f.clip_name = "AF_SKAT06";
  f.action_name = "AC_SKATE_FORWARD";
  f.first = first;
  f.last = last;
  f.divisor = divisor;
  f.event = event;
  f.end = end;
  f.blend = blend;
  f.cycle_start = cycle_start;
  f.cycle_end = cycle_end;
  f.cycle_wraps = wraps;
  return f;
}

TEST(AnimLibrary, RecordDerivations) {
  struct Case {
    const char* what;
    AnimRecordFields fields;
    float duration;
    int cycle_length;
  };
  const Case cases[] = {
      {"event before end", Fields(0, 30, 30, 10, 20, 1, 0, 30), 10.0f, 30},
      {"event after end wraps", Fields(0, 30, 30, 25, 5, 1, 0, 30), 11.0f, 30},
      {"no blend flag, no cycle", Fields(0, 30, 30, 10, 20, 0, 0, 30), 10.0f, 0},
      {"reversed cycle with wrap", Fields(0, 30, 30, 0, 0, 1, 20, 5, 1), 0.0f, 16},
      {"reversed cycle without wrap", Fields(0, 30, 30, 0, 0, 1, 20, 5, 0), 0.0f, 0},
      {"empty cycle takes the count", Fields(0, 30, 30, 0, 0, 4, 10, 10), 0.0f, 4},
      {"empty cycle, count 1", Fields(0, 30, 30, 0, 0, 1, 10, 10), 0.0f, 0},
  };
  for (const Case& c : cases) {
    const AnimRecord r = AnimRecord::FromFields(c.fields);
    EXPECT_FLOAT_EQ(r.duration, c.duration) << c.what;
    EXPECT_EQ(r.cycle_length, c.cycle_length) << c.what;
    EXPECT_FLOAT_EQ(r.cycle_rate, c.cycle_length ? 1.0f / c.cycle_length : 0.0f) << c.what;
  }
  const AnimRecord r = AnimRecord::FromFields(Fields(0, 30, 0, 10, 20));
  EXPECT_EQ(r.code, AC_SKATE_FORWARD);
  EXPECT_EQ(r.clip_index, 46);
  EXPECT_FALSE(r.Loops());
  EXPECT_FLOAT_EQ(r.frame_step, 1.0f / 30.0f);

  AnimRecordFields unknown = Fields(0, 30, 30, 10, 20);
  unknown.action_name = "AC_NOT_A_THING";
  unknown.clip_name = "AF_NOPE";
  const AnimRecord u = AnimRecord::FromFields(unknown);
  EXPECT_EQ(u.code, AC_NONE);
  EXPECT_EQ(u.clip_index, kAnimClipNone);
}

TEST(AnimLibrary, ChunkRecordsRoundTripAndTrailingBytesAreIgnored) {
  AnimRecordFields loop = Fields(0, 30, 30, 10, 20, 1, 0, 30);
  AnimRecordFields shot = Fields(0, 24, 0, 12, 24);
  shot.clip_name = "AF_SHOT01";
  shot.action_name = "AC_SHOT_WRIST";
  AnimRecordFields unknown = Fields(-5, 32767, 30, -32768, 0);
  unknown.action_name = "AC_NOT_IN_THE_TABLE";
  core::ByteWriter out;
  for (const AnimRecordFields* f : {&loop, &shot, &unknown}) WriteAnimRecord(out, *f);
  ASSERT_EQ(out.bytes().size(), 3 * kAnimRecordSize);
  out.Zeros(50);  // a partial record: must not be read past the payload

  platform::LogCapture log;
  const std::vector<AnimRecordFields> read = ReadAnimRecords(out.bytes());
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(log.CountContaining("50 trailing bytes"), 1);
  for (std::size_t i = 0; i < 3; ++i) {
    const AnimRecordFields& want = *std::vector<const AnimRecordFields*>{&loop, &shot, &unknown}[i];
    EXPECT_EQ(read[i].clip_name, want.clip_name);
    EXPECT_EQ(read[i].action_name, want.action_name);
    EXPECT_EQ(read[i].first, want.first);
    EXPECT_EQ(read[i].last, want.last);
    EXPECT_EQ(read[i].divisor, want.divisor);
    EXPECT_EQ(read[i].event, want.event);
    EXPECT_EQ(read[i].blend, want.blend);
    EXPECT_EQ(read[i].cycle_end, want.cycle_end);
  }
  EXPECT_EQ(AnimRecord::FromFields(read[2]).code, AC_NONE);
}

TEST(AnimLibrary, NamesWithoutTerminatorAreBoundedByTheirFields) {
  std::vector<std::uint8_t> payload(kAnimRecordSize, 'A');  // no NUL anywhere
  const std::vector<AnimRecordFields> read = ReadAnimRecords(payload);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].clip_name, std::string(16, 'A'));
  EXPECT_EQ(read[0].action_name, std::string(32, 'A'));
  EXPECT_TRUE(ReadAnimRecords({}).empty());
}

TEST(AnimLibrary, StepTime) {
  const AnimRecord loop = AnimRecord::FromFields(Fields(0, 30, 30, 10, 20));
  const AnimRecord once = AnimRecord::FromFields(Fields(0, 30, 0, 10, 20));
  const AnimRecord once_event_at_end = AnimRecord::FromFields(Fields(0, 30, 0, 30, 30));
  const AnimRecord backward = AnimRecord::FromFields(Fields(30, 0, 30, 10, 5));
  const AnimRecord still = AnimRecord::FromFields(Fields(5, 5, 30, 0, 5));
  const float step = 1.0f / 30.0f;
  struct Case {
    const char* what;
    const AnimRecord* record;
    float time;
    float rate;
    float expected_time;
    int expected_result;
  };
  const Case cases[] = {
      {"forward", &loop, 2.0f, step, 3.0f, kAnimStepRunning},
      {"half speed", &loop, 2.0f, 2.0f * step, 2.5f, kAnimStepRunning},
      {"crossing the event", &loop, 9.5f, step, 10.5f, kAnimStepEvent},
      {"landing on the event", &loop, 9.0f, step, 10.0f, kAnimStepEvent},
      {"already past the event", &loop, 10.0f, step, 11.0f, kAnimStepRunning},
      {"loop wraps", &loop, 29.5f, step, 0.5f, kAnimStepLooped},
      {"one-shot ends at last", &once, 29.5f, step, 30.0f, kAnimStepEnded},
      {"event beats the end", &once_event_at_end, 29.5f, step, 30.0f, kAnimStepEvent},
      {"backward", &backward, 20.0f, step, 19.0f, kAnimStepRunning},
      {"backward crossing the event", &backward, 10.5f, step, 9.5f, kAnimStepEvent},
      {"backward loop wraps", &backward, 0.5f, step, 29.5f, kAnimStepLooped},
      {"first equals last", &still, 5.0f, step, 5.0f, kAnimStepLooped},
  };
  for (const Case& c : cases) {
    float t = c.time;
    EXPECT_EQ(c.record->StepTime(t, c.rate), c.expected_result) << c.what;
    EXPECT_NEAR(t, c.expected_time, 1e-4) << c.what;
  }
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()}) {
    float t = 4.0f;
    EXPECT_EQ(loop.StepTime(t, bad), kAnimStepRunning);
    EXPECT_EQ(t, 4.0f) << "a bad rate holds the time";
  }
}

TEST(AnimLibrary, PhaseToFrame) {
  const AnimRecord plain = AnimRecord::FromFields(Fields(0, 30, 30, 0, 0, 1, 0, 30));
  const AnimRecord wrapped = AnimRecord::FromFields(Fields(0, 30, 30, 0, 0, 1, 20, 5, 1));
  const AnimRecord none = AnimRecord::FromFields(Fields(0, 30, 30, 0, 0, 0, 7, 12));
  EXPECT_FLOAT_EQ(plain.PhaseToFrame(0.5f), 15.0f);
  EXPECT_FLOAT_EQ(wrapped.PhaseToFrame(0.25f), 24.0f);
  EXPECT_FLOAT_EQ(wrapped.PhaseToFrame(0.75f), 2.0f);  // 32 runs past the last frame
  EXPECT_FLOAT_EQ(none.PhaseToFrame(0.5f), 7.0f);
}

}  // namespace
}  // namespace game
