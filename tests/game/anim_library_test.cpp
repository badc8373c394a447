/*
 * Checks how animation records are built, stored, looked up and stepped. Raw fields, made by hand
 * or read from chunk bytes, pass through AnimRecord::FromFields, which turns names into codes and
 * clip indices and derives durations and cycles. Records then go into an AnimLibrary, directly or
 * through the table loader and the art file walk, and come back out through Pick by action code or
 * FindById by clip id. Most cases sit in tables whose first column names the case in a failure
 * message. The scripted random source keeps its state in globals, so a test that uses it has to
 * reset them first.
 */
#include "game/anim_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/log.h"
#include "support/anim_fields.h"

namespace game {
namespace {

// The action and clip names are fixed here because the derivation and stepping tests depend on the
// numbers alone; a test that cares about names overwrites them afterwards. With the defaults there
// is no blend count and no cycle.
AnimRecordFields Fields(std::int16_t first, std::int16_t last, std::int16_t divisor,
                        std::int16_t event, std::int16_t end, std::int16_t blend = 0,
                        std::int16_t cycle_start = 0, std::int16_t cycle_end = 0,
                        std::int16_t wraps = 0) {
  return support::AnimFields("AC_SKATE_FORWARD", "AF_SKAT06", first, last, divisor, event, end, blend,
                             cycle_start, cycle_end, wraps);
}

// Covers what FromFields computes from the raw numbers, then how it treats a zero divisor and
// names it cannot resolve.
TEST(AnimLibrary, RecordDerivations) {
  struct Case {
    const char* what;
    AnimRecordFields fields;
    float duration;
    int cycle_length;
  };
  // Duration runs from event to end. When the end lies before the event it goes round the clip,
  // counting both edge frames: event 25, end 5 in 0-30 gives (30 - 25) + (5 - 0) + 1 = 11. A
  // reversed cycle follows the same rule, but only with the wrap flag: 20 to 5 gives 10 + 5 + 1 =
  // 16, and 0 without it. An empty cycle takes the blend count as its length, except that a count
  // of 1 leaves it at 0.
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
    // A record without a cycle must get rate 0, not the result of dividing by its zero length.
    EXPECT_FLOAT_EQ(r.cycle_rate, c.cycle_length ? 1.0f / c.cycle_length : 0.0f) << c.what;
  }
  // Divisor 0 marks a one-shot. It must not be divided by, so the frame step falls back to 1/30.
  const AnimRecord r = AnimRecord::FromFields(Fields(0, 30, 0, 10, 20));
  EXPECT_EQ(r.code, AC_SKATE_FORWARD);
  EXPECT_EQ(r.clip_index, 46);
  EXPECT_FALSE(r.Loops());
  EXPECT_FLOAT_EQ(r.frame_step, 1.0f / 30.0f);

  // Unresolvable names still produce a record, carrying the two "none" values; refusing it is left
  // to the library's Add.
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
  // The extreme 16-bit values show that numbers are written and read back signed. The unknown
  // action shows that reading keeps the text as it stands.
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
    // The temporary vector holds only pointers to the locals above, so the reference stays valid
    // after the vector is destroyed at the end of this statement.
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
  // The name is mapped to a code here, not while reading, which is why the raw text could be
  // compared above.
  EXPECT_EQ(AnimRecord::FromFields(read[2]).code, AC_NONE);
}

TEST(AnimLibrary, NamesWithoutTerminatorAreBoundedByTheirFields) {
  // Filling the whole record with a letter means that a name read up to a NUL would run through
  // its neighbour and off the end of the payload. The expected lengths, 16 and 32, are the widths
  // of the two name fields.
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
  // StepTime moves by frame_step / rate frames, so a larger rate is slower: a rate of 1/30 moves
  // these records one frame and 2/30 moves them half a frame.
  const float step = 1.0f / 30.0f;
  struct Case {
    const char* what;
    const AnimRecord* record;
    float time;
    float rate;
    float expected_time;
    int expected_result;
  };
  // The event fires when a step passes or lands on it, not when the step starts there: 9 to 10
  // fires, 10 to 11 does not. A loop carries the overshoot across the wrap, 30.5 becoming 0.5,
  // while a one-shot is clamped to its last frame. If event and end fall in the same step, the
  // event is the one reported. A clip with a single frame stays put and counts as looped.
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
  // The rate is a divisor, so zero would yield an infinite step and NaN would spoil the time for
  // good. Both the time and the running result have to survive such a rate.
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()}) {
    float t = 4.0f;
    EXPECT_EQ(loop.StepTime(t, bad), kAnimStepRunning);
    EXPECT_EQ(t, 4.0f) << "a bad rate holds the time";
  }
}

// Phase 0 to 1 maps onto the cycle as start + phase * length. The wrapped cycle starts at 20 and
// is 16 long, so 0.25 gives 24, and 0.75 gives 32, which comes back round the 30-frame clip as 2.
// Without a cycle the phase is ignored and the cycle start is returned.
TEST(AnimLibrary, PhaseToFrame) {
  const AnimRecord plain = AnimRecord::FromFields(Fields(0, 30, 30, 0, 0, 1, 0, 30));
  const AnimRecord wrapped = AnimRecord::FromFields(Fields(0, 30, 30, 0, 0, 1, 20, 5, 1));
  const AnimRecord none = AnimRecord::FromFields(Fields(0, 30, 30, 0, 0, 0, 7, 12));
  EXPECT_FLOAT_EQ(plain.PhaseToFrame(0.5f), 15.0f);
  EXPECT_FLOAT_EQ(wrapped.PhaseToFrame(0.25f), 24.0f);
  EXPECT_FLOAT_EQ(wrapped.PhaseToFrame(0.75f), 2.0f);  // 32 runs past the last frame
  EXPECT_FLOAT_EQ(none.PhaseToFrame(0.5f), 7.0f);
}

// The timing is the same for each record made here, so tests tell records apart by action, clip
// and, through the divisor, loop or one-shot.
AnimRecordFields Named(const char* action, const char* clip, std::int16_t divisor = 30) {
  AnimRecordFields f = Fields(0, 30, divisor, 10, 20);
  f.action_name = action;
  f.clip_name = clip;
  return f;
}

// An art file image: a root chunk (id 1) around the given top-level chunks.
std::vector<std::uint8_t> ArtImage(const std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>>& chunks) {
  core::ByteWriter inner;
  for (const auto& [id, payload] : chunks) {
    inner.U16(id);
    // A chunk's size counts its own header, 2 bytes of id and 4 of size, so a 3-byte payload is
    // stored with size 9. The root below follows the same rule.
    inner.U32(static_cast<std::uint32_t>(payload.size() + 6));
    inner.Bytes(payload.data(), payload.size());
  }
  core::ByteWriter out;
  out.U16(0x0001);
  out.U32(static_cast<std::uint32_t>(inner.bytes().size() + 6));
  out.Bytes(inner.bytes().data(), inner.bytes().size());
  return out.Take();
}

// The trailing zeros stand for a tail too short to be a record.
std::vector<std::uint8_t> TableChunk(const std::vector<AnimRecordFields>& records, std::size_t trailing = 0) {
  core::ByteWriter out;
  for (const AnimRecordFields& f : records) WriteAnimRecord(out, f);
  out.Zeros(trailing);
  return out.Take();
}

TEST(AnimLibrary, TableChunkLoadsKnownActionsIntoTheirLists) {
  AnimLibrary library;
  AnimTableLoader loader(library);
  const std::vector<std::uint8_t> payload =
      TableChunk({Named("AC_SKATE_FORWARD", "AF_SKAT06"), Named("AC_SHOT_WRIST", "AF_SHOT01", 0),
                  Named("AC_NO_SUCH_ACTION", "AF_SHOT02")},
                 50);
  // A chunk with another id has to be turned down before its payload is read, even though this
  // payload is a valid table.
  EXPECT_EQ(loader.Load(0x4200, payload), kAnimLoadNotMine);
  EXPECT_EQ(library.Count(AC_SKATE_FORWARD), 0);

  platform::LogCapture log;
  EXPECT_EQ(loader.Load(kAnimTableChunkId, payload), kAnimLoadHandled);
  EXPECT_EQ(log.CountContaining("AC_NO_SUCH_ACTION"), 1);
  EXPECT_EQ(log.CountContaining("50 trailing bytes"), 1);
  int total = 0;
  // Summing over the whole code range shows that the unknown action was dropped and not filed
  // under some other code.
  for (int code = 0; code < kActionCodeCount; ++code) total += library.Count(code);
  EXPECT_EQ(total, 2);
  ASSERT_NE(library.Pick(AC_SKATE_FORWARD), nullptr);
  EXPECT_TRUE(library.Pick(AC_SKATE_FORWARD)->Loops());
  const AnimRecord* shot = library.Pick(AC_SHOT_WRIST);
  ASSERT_NE(shot, nullptr);
  EXPECT_FALSE(shot->Loops());
  EXPECT_FLOAT_EQ(shot->event_frame, 10.0f);
  EXPECT_EQ(shot->clip_index, 72);
  EXPECT_EQ(library.Pick(AC_NONE), nullptr);
}

TEST(AnimLibrary, ArtFileWalkGivesOnlyTableChunksAndRefusesBrokenContainers) {
  const std::vector<std::uint8_t> table = TableChunk({Named("AC_SKATE_FORWARD", "AF_SKAT06")});
  // A table chunk-sized blob under another id must be skipped.
  const std::vector<std::uint8_t> good = ArtImage({{0x4200, table}, {0x8201, table}, {0x3010, {1, 2, 3}}});
  {
    AnimLibrary library;
    EXPECT_EQ(LoadAnimTable(good, library), kAnimLoadHandled);
    EXPECT_EQ(library.Count(AC_SKATE_FORWARD), 1);
    // The library is not cleared between loads, so a second load of the same table adds to the
    // list and the count goes from 1 to 2.
    std::vector<std::uint8_t> trailing = good;
    trailing.insert(trailing.end(), 5, 0xEE);  // bytes after the root are not looked at
    EXPECT_EQ(LoadAnimTable(trailing, library), kAnimLoadHandled);
    EXPECT_EQ(library.Count(AC_SKATE_FORWARD), 2);
  }
  // Patches one little-endian 32-bit value in a copy of the good image, leaving the rest intact so
  // that each case breaks one thing. Offset 2 is the root's size, just after its id.
  auto with_u32 = [&](std::size_t offset, std::uint32_t value) {
    std::vector<std::uint8_t> bytes = good;
    for (std::size_t i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
  };
  // The first 6 is the root header; the other 6 and the table size cover the first child, which
  // holds the same blob under another id.
  const std::size_t second = 6 + 6 + table.size();  // header of the table chunk
  struct Case {
    const char* what;
    std::vector<std::uint8_t> image;
  };
  // The huge child size would wrap round if it were added to a 32-bit offset, so it must be
  // compared with the room left. In the last case the root ends 3 bytes into the 6-byte header of
  // the second child.
  const Case broken[] = {
      {"empty", {}},
      {"root header cut short", {1, 0, 6, 0}},
      {"root larger than the file", with_u32(2, static_cast<std::uint32_t>(good.size() + 1))},
      {"root size below a header", with_u32(2, 5)},
      {"child size below a header", with_u32(second + 2, 3)},
      {"child past its root", with_u32(second + 2, 0xFFFFFFF0u)},
      {"child header cut by the root", with_u32(2, static_cast<std::uint32_t>(second + 3))},
  };
  for (const Case& c : broken) {
    AnimLibrary library;
    platform::LogCapture log;
    EXPECT_EQ(LoadAnimTable(c.image, library), kAnimLoadError) << c.what;
    EXPECT_EQ(library.Count(AC_SKATE_FORWARD), 0) << c.what << ": a broken file loads nothing";
  }
  AnimLibrary library;
  platform::LogCapture log;
  EXPECT_EQ(LoadAnimTableFile("/nonexistent/anim_win.o3d", library), kAnimLoadError);
}

std::vector<std::uint32_t> g_scripted;
std::vector<std::uint32_t> g_asked;
// Records the range it was asked for and returns the next scripted value, or 0 once the script is
// empty. The value is not reduced to the range, so a script must stay below n itself.
std::uint32_t ScriptedRange(std::uint32_t n) {
  g_asked.push_back(n);
  const std::uint32_t v = g_scripted.empty() ? 0 : g_scripted.front();
  if (!g_scripted.empty()) g_scripted.erase(g_scripted.begin());
  return v;
}

// Follows one library through picking, lookup by id and clearing, then checks Bind on records
// outside it.
TEST(AnimLibrary, PickFindAndBind) {
  AnimLibrary library;
  library.SetRandomSource(&ScriptedRange);
  for (const char* clip : {"AF_SHOT01", "AF_SHOT02", "AF_SHOT03"}) {
    ASSERT_TRUE(library.Add(AnimRecord::FromFields(Named("AC_SHOT_WRIST", clip))));
  }
  ASSERT_TRUE(library.Add(AnimRecord::FromFields(Named("AC_STAND_REF", "AF_Rstand"))));
  EXPECT_FALSE(library.Add(AnimRecord::FromFields(Named("AC_NOPE", "AF_Rstand"))));

  g_scripted = {2, 0};
  g_asked.clear();
  EXPECT_EQ(library.Pick(AC_SHOT_WRIST)->clip_name, "AF_SHOT03");
  EXPECT_EQ(library.Pick(AC_SHOT_WRIST)->clip_name, "AF_SHOT01");
  EXPECT_EQ(g_asked, (std::vector<std::uint32_t>{3, 3}));
  struct Case {
    ActionCode code;
    int index;
    const char* clip;  // null: none
  };
  // Index -1 asks for a random choice, other negative indices find nothing in a list of several,
  // and an index equal to the count is out of range. A list with one record answers any of the
  // negative indices tried with that record.
  const Case cases[] = {
      {AC_SHOT_WRIST, 1, "AF_SHOT02"}, {AC_SHOT_WRIST, 3, nullptr}, {AC_SHOT_WRIST, -2, nullptr},
      {AC_STAND_REF, -1, "AF_Rstand"}, {AC_STAND_REF, 0, "AF_Rstand"}, {AC_STAND_REF, -5, "AF_Rstand"},
      {AC_STAND_REF, 1, nullptr},      {AC_SKATE_FORWARD, -1, nullptr}, {AC_NONE, 0, nullptr},
  };
  for (const Case& c : cases) {
    const AnimRecord* r = library.Pick(c.code, c.index);
    EXPECT_EQ(r ? r->clip_name : std::string("none"), c.clip ? std::string(c.clip) : std::string("none"))
        << c.code << " index " << c.index;
  }
  EXPECT_EQ(g_asked.size(), 2u) << "only index -1 with several records draws";

  // FindById searches every list and caches the hit; the cache never outlives the records.
  const AnimRecord* ref = library.FindById(95);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->code, AC_STAND_REF);
  EXPECT_EQ(library.cached(), ref);
  EXPECT_EQ(library.FindById(95), ref);
  EXPECT_EQ(library.FindById(73)->clip_name, "AF_SHOT02");
  EXPECT_EQ(library.FindById(kAnimClipNone), nullptr);
  EXPECT_EQ(library.FindById(-1), nullptr);
  EXPECT_EQ(library.FindById(10), nullptr);
  library.Clear();
  EXPECT_EQ(library.cached(), nullptr);
  EXPECT_EQ(library.FindById(95), nullptr);
  EXPECT_EQ(library.Pick(AC_STAND_REF), nullptr);

  // Bind: without a lookup the index comes from the name table and there is no clip.
  class FakeClips final : public ClipLookup {
   public:
    bool Find(std::string_view name, ClipBinding& binding) const override {
      // Gives three outcomes for Bind: a clip with an index, a clip without one, and no clip. Only
      // the first makes Bind succeed.
      if (name == "AF_SHOT01") binding = {72, &clip};
      else if (name == "AF_BLOK01") binding = {kAnimClipNone, &clip};  // a clip with no file index
      else return false;
      return true;
    }
    // Only the address matters; the test compares it with the pointer Bind stores.
    int clip = 0;
  } clips;
  AnimRecord shot = AnimRecord::FromFields(Named("AC_SHOT_WRIST", "AF_SHOT01"));
  EXPECT_TRUE(shot.Bind(nullptr));
  EXPECT_EQ(shot.clip_index, 72);
  EXPECT_EQ(shot.clip, nullptr);
  EXPECT_TRUE(shot.Bind(&clips));
  EXPECT_EQ(shot.clip, &clips.clip);
  AnimRecord unknown_clip = AnimRecord::FromFields(Named("AC_SHOT_WRIST", "AF_UNKNOWN"));
  EXPECT_FALSE(unknown_clip.Bind(nullptr));
  EXPECT_FALSE(unknown_clip.Bind(&clips));
  EXPECT_EQ(unknown_clip.clip, nullptr);
  AnimRecord no_file = AnimRecord::FromFields(Named("AC_BLOCK_SHOT_KNEELING", "AF_BLOK01"));
  EXPECT_FALSE(no_file.Bind(&clips));
  AnimRecord missing = AnimRecord::FromFields(Named("AC_SHOT_WRIST", "AF_SHOT02"));
  EXPECT_FALSE(missing.Bind(&clips));
  EXPECT_EQ(missing.clip, nullptr);
  EXPECT_EQ(missing.clip_index, 73) << "an unfound clip keeps the table index for timing";
}

// FindById answers from an index by clip id: it must follow records added after a lookup and
// records rebound through NodeAt (as the game start binds them to the engine's clips), and
// keep the first record in list order when several play one clip.
TEST(AnimLibrary, FindByIdFollowsAddedAndReboundRecords) {
  AnimLibrary library;
  ASSERT_TRUE(library.Add(AnimRecord::FromFields(Named("AC_STAND_REF", "AF_Rstand"))));
  const AnimRecord* stand = library.FindById(95);
  ASSERT_NE(stand, nullptr);
  // This miss is deliberate: the lookup has now answered "none" for 72, and the Add below must not
  // be hidden by that answer.
  EXPECT_EQ(library.FindById(72), nullptr);

  // Added after a lookup: found. Added to a list before the one holding a clip: found first.
  const bool shot_first = AC_SHOT_WRIST < AC_SKATE_FORWARD;
  const ActionCode early = shot_first ? AC_SHOT_WRIST : AC_SKATE_FORWARD;
  const ActionCode late = shot_first ? AC_SKATE_FORWARD : AC_SHOT_WRIST;
  const char* early_name = shot_first ? "AC_SHOT_WRIST" : "AC_SKATE_FORWARD";
  const char* late_name = shot_first ? "AC_SKATE_FORWARD" : "AC_SHOT_WRIST";
  ASSERT_TRUE(library.Add(AnimRecord::FromFields(Named(late_name, "AF_SHOT01"))));
  const AnimRecord* shot_late = library.FindById(72);
  ASSERT_NE(shot_late, nullptr);
  EXPECT_EQ(shot_late->code, late);
  ASSERT_TRUE(library.Add(AnimRecord::FromFields(Named(early_name, "AF_SHOT01"))));
  ASSERT_NE(library.FindById(72), nullptr);
  EXPECT_EQ(library.FindById(72)->code, early) << "the first record in list order";
  EXPECT_EQ(library.cached(), library.FindById(72));

  // Rebinding through NodeAt moves a record to its new clip id.
  library.NodeAt(early, 0)->record.clip_index = 40;
  EXPECT_EQ(library.FindById(72), shot_late);
  ASSERT_NE(library.FindById(40), nullptr);
  EXPECT_EQ(library.FindById(40)->code, early);
  library.NodeAt(AC_STAND_REF, 0)->record.clip_index = kAnimClipNone;
  EXPECT_EQ(library.FindById(95), nullptr) << "a record bound to no clip is not found by its old id";

  library.AllocLists();
  EXPECT_EQ(library.FindById(72), nullptr);
  EXPECT_EQ(library.FindById(40), nullptr);
}

}  // namespace
}  // namespace game
