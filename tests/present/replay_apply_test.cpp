// Showing recorded frames: the poses between two frames, the angle step, the puck's
// hidden bit, the entities made anew when a slot's kind changes, the animation actions,
// and the events a replay posts again.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "present/replay_frame.h"
#include "teams_fixture.h"

namespace present {
namespace {

// A scene that remembers what it was told.
class RecordingScene final : public ReplayScene {
 public:
  std::uint32_t CreateEntity(int slot, std::uint32_t kind) override {
    log.push_back("create " + std::to_string(slot));
    states[next] = kind;
    return next++;
  }
  void ReleaseEntity(int slot, std::uint32_t entity) override {
    log.push_back("release " + std::to_string(slot));
    states.erase(entity);
  }
  std::uint32_t EntityState(std::uint32_t entity) const override {
    auto it = states.find(entity);
    return it == states.end() ? 0 : it->second;
  }
  void ApplyPose(int slot, std::uint32_t entity, const game::SnapshotEntry& pose) override {
    poses[slot] = pose;
    if (entity != 0) states[entity] = pose.flags;
  }
  void SetActions(int slot, std::uint32_t, const ReplayActions& a) override { actions[slot] = a; }
  void SetPuckShown(bool shown) override { puck_shown = shown; }

  std::uint32_t next = 100;
  std::map<std::uint32_t, std::uint32_t> states;
  std::map<int, game::SnapshotEntry> poses;
  std::map<int, ReplayActions> actions;
  std::vector<std::string> log;
  bool puck_shown = true;
};

void Put(ReplayFrame& f, int slot, std::int32_t x, std::int32_t y, std::uint32_t heading, std::uint32_t animation,
         std::uint32_t kind) {
  f.set_mask(f.mask() | 1u << slot);
  game::SnapshotEntry& e = *f.GetSlot(slot);
  e.x = x;
  e.y = y;
  e.heading = heading;
  e.animation = animation;
  e.flags = kind;
  e.presentation_word = 0xFF000000u;
}

constexpr std::uint32_t kHalf = 32768;

TEST(ReplayApply, PosesHalfwayAndKeepsFrameAForATurnOrAnotherClip) {
  struct Case {
    const char* what;
    std::uint32_t heading_b;
    std::uint32_t animation_b;
    std::int32_t x;
    std::uint32_t heading;
    std::uint32_t clip0, time0, clip1;
  };
  const Case cases[] = {
      {"small turn, same clip", 110, 0x050C0000u, 50, 105, 5, 0x0A0000u, 255},
      {"turn of 129 shows frame A", 229, 0x05100000u, 0, 100, 5, 0x080000u, 255},
      {"another clip keeps A's", 110, 0x06100000u, 50, 105, 5, 0x080000u, 255},
      {"frames 8 apart blend A into B", 110, 0x05100000u, 50, 105, 5, 0x080000u, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReplayFrame a, b;
    Put(a, 0, 0, 0, 100, 0x05080000u, 0x10000u);
    Put(b, 0, 100, 40, c.heading_b, c.animation_b, 0x10000u);
    RecordingScene scene;
    a.ApplyPlayers(&b, kHalf, scene);
    EXPECT_EQ(scene.poses[0].x, c.x);
    EXPECT_EQ(scene.poses[0].heading, c.heading);
    EXPECT_EQ(scene.actions[0].clip0, c.clip0);
    EXPECT_EQ(scene.actions[0].time0, c.time0);
    EXPECT_EQ(scene.actions[0].clip1, c.clip1);
    EXPECT_FALSE(scene.actions[0].mirror) << "kind bit 16 set: not mirrored";
  }
}

TEST(ReplayApply, AngleStepSnapsLargeDifferencesAtTheHalfAndWrapsSmallOnes) {
  struct Case {
    std::int32_t a, b;
    std::uint32_t t;
    std::int32_t expect;
  };
  const Case cases[] = {
      {1020, 4, 32766, 1020}, {1020, 4, 32767, 4},                         // |d| >= 200: A, then B from t = 32767
      {4, 1020, 32766, 4},    {4, 1020, 40000, 1020}, {100, 299, 0, 100},  // |d| 199: interpolated
      {100, 299, kHalf, 199}, {-4, 150, kHalf, 73},   {10, 20, 65536, 20},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplayAngleStep(c.a, c.b, c.t), c.expect) << c.a << " -> " << c.b << " @" << c.t;
}

TEST(ReplayApply, HiddenPuckIsNotMovedAndAShownOneIs) {
  ReplayFrame a, b;
  Put(a, game::kPuckSnapshotSlot, 0, 0, 0, 0, 3 | 64);
  Put(b, game::kPuckSnapshotSlot, 80, 0, 0, 0, 3);
  RecordingScene scene;
  a.ApplyPuck(&b, kHalf, scene);
  EXPECT_FALSE(scene.puck_shown);
  EXPECT_EQ(scene.poses.count(game::kPuckSnapshotSlot), 0u);
  b.ApplyPuck(nullptr, kHalf, scene);
  EXPECT_TRUE(scene.puck_shown);
  EXPECT_EQ(scene.poses[game::kPuckSnapshotSlot].x, 80);
}

TEST(ReplayApply, ReadingARecordAlignsEntitiesWithItsMaskAndKinds) {
  // Live: a skater in slot 0 (kind 0), a goalie in slot 1 (kind 1), the puck.
  ReplayFrame live;
  RecordingScene scene;
  Put(live, 0, 0, 0, 0, 0, 0x0040);
  Put(live, 1, 0, 0, 0, 0, 0x0001);
  Put(live, game::kPuckSnapshotSlot, 0, 0, 0, 0, 3);
  ReplayFrame empty;
  empty.set_mask(0);
  std::uint8_t buf[kMaxReplayRecordBytes];
  // Bring the scene up to the live frame from nothing.
  ReplayFrame shown;
  std::size_t n = live.Write(buf);
  shown.Read({buf, n}, &scene);
  EXPECT_EQ(scene.log, (std::vector<std::string>{"create 0", "create 1", "create 13"}));
  scene.log.clear();

  // Slot 0's kind changes in bit 9 (mask 15903 matters for kind 0): made anew. Slot 1
  // changes in bit 6 only (mask 31 for a goalie): kept. The puck leaves: released.
  ReplayFrame changed;
  Put(changed, 0, 0, 0, 0, 0, 0x0240);
  Put(changed, 1, 0, 0, 0, 0, 0x0041);
  n = changed.Write(buf);
  shown.Read({buf, n}, &scene);
  EXPECT_EQ(scene.log, (std::vector<std::string>{"release 0", "create 0", "release 13"}));
  EXPECT_EQ(shown.mask(), 0x3u);
  // The read with apply hands the recorded animations to the controllers.
  ASSERT_EQ(scene.actions.count(1), 1u);
  EXPECT_EQ(scene.actions[1].figure_type, 1u);
  EXPECT_TRUE(scene.actions[1].mirror);
}

// A fast replay step reads only the kind words and events of the records it goes past.
// Over seeded records whose slots come and go and change kind, passing over all but the
// last must tell the scene exactly what reading each record whole tells it, give the same
// events, and never count as holding a record whose poses it did not read.
TEST(ReplayApply, PassingOverRecordsMakesTheSameEntitiesAndEventsAsReadingThem) {
  std::mt19937 rng(107);
  auto in = [&](std::uint32_t lo, std::uint32_t hi) {
    return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
  };
  std::vector<std::vector<std::uint8_t>> records;
  for (int i = 0; i < 60; ++i) {
    ReplayFrame f;
    f.Stamp(static_cast<std::uint32_t>(1000 + i), 0);
    for (int slot = 0; slot <= game::kPuckSnapshotSlot; ++slot) {
      if (in(0, 3) == 0) continue;
      const std::uint32_t type = slot < 12 ? in(0, 1) : (slot == 12 ? kReplayKindOfficial : kReplayKindPuck);
      // Kinds change in bits that matter (1-13) and bits that do not (14-24).
      Put(f, slot, static_cast<std::int32_t>(in(0, 4000)), static_cast<std::int32_t>(in(0, 4000)), in(0, 1023),
          in(0, 0xFFFFFFFFu), (in(0, 3) << 6) | (in(0, 1) << 9) | (in(0, 1) << 20) | type);
    }
    for (std::uint32_t e = in(0, 4); e > 0; --e) {
      ReplayEvent event;
      event.type = in(0, 220);
      event.value = in(0, 15);
      event.players[2] = in(0, 255);
      f.AddEvent(event);
    }
    std::vector<std::uint8_t> record(kMaxReplayRecordBytes);
    record.resize(f.Write(record));
    records.push_back(std::move(record));
  }
  RecordingScene read_scene, passed_scene;
  ReplayFrame read, passed;
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    read.ReadEntities(records[i], read_scene);
    const bool last = i + 1 == records.size();
    if (last) {
      passed.ReadEntities(records[i], passed_scene);
    } else {
      ASSERT_EQ(passed.PassOver(records[i], passed_scene), records[i].size());
      EXPECT_FALSE(passed.whole());
      EXPECT_FALSE(passed.Holds(records[i])) << "its poses were not read";
    }
    ASSERT_EQ(passed_scene.log, read_scene.log);
    EXPECT_EQ(passed_scene.states, read_scene.states);
    EXPECT_EQ(passed.mask(), read.mask());
    EXPECT_EQ(passed.frame_number(), read.frame_number());
    ASSERT_EQ(passed.event_count(), read.event_count());
    for (std::uint32_t e = 0; e < read.event_count(); ++e) EXPECT_EQ(passed.event(e), read.event(e));
  }
  EXPECT_TRUE(passed.Holds(records.back()));
  for (int slot = 0; slot <= game::kPuckSnapshotSlot; ++slot) {
    if ((read.mask() >> slot & 1u) == 0) continue;
    EXPECT_EQ(passed.GetSlot(slot)->x, read.GetSlot(slot)->x) << slot;
    EXPECT_EQ(passed.GetSlot(slot)->animation, read.GetSlot(slot)->animation) << slot;
  }
  EXPECT_GT(read_scene.log.size(), 100u) << "the records should make and release many entities";
}

TEST(ReplayApply, TheOfficialPlaysHisOwnSecondAnimation) {
  ReplayFrame a;
  Put(a, game::kOfficialSnapshotSlot, 10, 10, 0, 0x21030000u, 0x10002u);
  RecordingScene scene;
  a.ApplyOfficial(nullptr, 0, scene);
  const ReplayActions expect{0x21, 0x030000u, 96, 0, 0, 2, false};
  EXPECT_EQ(scene.actions[game::kOfficialSnapshotSlot], expect);
}

TEST(ReplayApply, PlayerBlendsIntoHisRecordedSecondAnimation) {
  ReplayFrame a;
  Put(a, 2, 0, 0, 0, 0x07000000u, 0x0000u);
  a.GetSlot(2)->presentation_word = 0x09018000u;
  a.set_blend_weight(2, 0x8000);
  RecordingScene scene;
  a.ApplyPlayers(nullptr, 0, scene);
  const ReplayActions expect{7, 0, 9, 0x018000u, 0x8000, 0, true};
  EXPECT_EQ(scene.actions[2], expect);
}

// Replayed events reach only the replay's listeners (live flag 0), and the payloads their
// listeners read are rebuilt from the recorded bytes and the rosters: the goal's side, its
// scorer's and assistant's ids and goalie flags, each penalised player in his side's list
// with his code, and the penalty-shot words.
TEST(ReplayApply, RepostedEventsReachOnlyReplayListenersWithRebuiltPayloads) {
  testing::FixtureTeams teams;
  core::EvtMan bus;
  struct Heard {
    std::uint32_t type = 0, mask = 0;
    std::vector<std::uint8_t> payload;
    std::int32_t Word(std::size_t n) const {
      std::int32_t w = 0;
      std::memcpy(&w, payload.data() + 4 * n, 4);
      return w;
    }
    std::uint32_t U16(std::size_t at) const { return payload[at] | payload[at + 1] << 8; }
  };
  static std::vector<Heard> heard;
  heard.clear();
  bus.SubscribeNoContext(
      [](void*, core::GameEvent* e) {
        const auto* bytes = static_cast<const std::uint8_t*>(e->payload);
        heard.push_back({e->type, e->listener_mask,
                         std::vector<std::uint8_t>(bytes, bytes + core::EventPayloadSize(e->type))});
        return 0;
      },
      10, 0xFFFFFFFFu);
  ReplayFrame f;
  ReplayEvent goal;
  goal.type = core::kEvtGoal;
  goal.side = 1;            // the away side scored
  goal.players[0] = 0;      // skater 21
  goal.players[1] = 9;      // past the roster: nobody
  goal.players[2] = 1;      // goalie 41 assisted
  ReplayEvent penalties;
  penalties.type = core::kEvtPenalties;
  penalties.players[0] = 0x80;  // away skater 21
  penalties.players[1] = 1;     // home goalie 31
  penalties.players[2] = 0x81;  // away goalie 41
  penalties.pairs[0] = 5;
  penalties.pairs[1] = 9;
  ReplayEvent shot;
  shot.type = core::kEvtPenaltyShotAwarded;
  shot.pairs[0] = 7;
  shot.players[1] = 0xFE;
  shot.players[2] = 0xFF;  // -2 as a signed 16-bit value
  f.AddEvent(goal);
  f.AddEvent(penalties);
  f.AddEvent(shot);

  auto by_type = [](std::uint32_t type) {
    for (const Heard& h : heard)
      if (h.type == type) return h;
    return Heard{};
  };
  f.RepostEvents(bus, false);
  core::EvtMan::Process(&bus);
  core::EvtMan::Flush(&bus);
  ASSERT_EQ(heard.size(), 3u);
  using G = core::GoalEvent;
  const Heard g = by_type(core::kEvtGoal);
  EXPECT_EQ(g.mask, core::EventMasks().MaskOf(core::kEvtGoal) & kReplayRepostMask);
  EXPECT_EQ(g.Word(G::kScorerHomeFlag), 0) << "the away side's home flag";
  EXPECT_EQ(g.Word(G::kScorerId), 21);
  EXPECT_EQ(g.Word(G::kScorerIsGoalie), 0);
  EXPECT_EQ(g.Word(G::kAssist1Id), 41);
  EXPECT_EQ(g.Word(G::kAssist1IsGoalie), 1);
  EXPECT_EQ(g.Word(G::kAssist2Id), 0);

  using P = core::PenaltiesEvent;
  const Heard pen = by_type(core::kEvtPenalties);
  const std::size_t away = P::kListBytes[0], home = P::kListBytes[1];
  EXPECT_EQ(pen.U16(away + P::kPlayerId), 21u);
  EXPECT_EQ(pen.U16(away + P::kIsGoalie), 0u);
  EXPECT_EQ(pen.U16(away + P::kCode), 5u);
  EXPECT_EQ(pen.U16(away + P::kEntryBytes + P::kPlayerId), 41u);
  EXPECT_EQ(pen.U16(away + P::kEntryBytes + P::kIsGoalie), 1u);
  EXPECT_EQ(pen.U16(away + P::kEntryBytes + P::kCode), 9u);
  EXPECT_EQ(pen.U16(home + P::kPlayerId), 31u);
  EXPECT_EQ(pen.U16(home + P::kIsGoalie), 1u);
  EXPECT_EQ(pen.U16(home + P::kCode), 5u);
  EXPECT_EQ(pen.Word(P::kAwayCountWord), 2);
  EXPECT_EQ(pen.Word(P::kHomeCountWord), 1);

  const Heard p = by_type(core::kEvtPenaltyShotAwarded);
  EXPECT_EQ(p.Word(0), 7);
  EXPECT_EQ(p.Word(1), -2);

  heard.clear();
  f.RepostEvents(bus, true);
  core::EvtMan::Process(&bus);
  core::EvtMan::Flush(&bus);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(by_type(core::kEvtGoal).mask, core::EventMasks().MaskOf(core::kEvtGoal));
}

}  // namespace
}  // namespace present
