// A network client showing the server's frames: its own match claims the puck and the
// official but skates no players out, so the players the frames carry are claimed for
// them (with their recorded kind words: side, line and roster place), posed, kept while
// the frames carry them, and released when they no longer do, when the frames end and
// at the match's end. The players' pass marks reach the drawn figures as the server
// draws them; a replay shows the players without them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "game/player.h"
#include "game/snapshot_table.h"
#include "present/replay_manager.h"
#include "render/scene_entities.h"
#include "render/scene_snapshot.h"

namespace present {
namespace {

// A skater's kind word: line place 1, his roster place and side (1 away).
constexpr std::uint32_t Kind(std::uint32_t side, std::uint32_t roster) { return side << 15 | roster << 9 | 0x40u; }
constexpr std::uint32_t kHomeSkater = Kind(0, 0);
constexpr std::uint32_t kAwaySkater = Kind(1, 0);

struct Skater {
  int slot;
  std::uint32_t kind;
  std::int32_t x;
};

// The server's record of a frame: the skaters (x as given, y at 16 a slot), the puck and
// the official.
std::vector<std::uint8_t> Record(std::uint32_t frame, std::initializer_list<Skater> skaters) {
  ReplayFrame f;
  auto put = [&](int slot, std::int32_t x, std::int32_t y, std::uint32_t kind, std::uint32_t animation) {
    f.set_mask(f.mask() | 1u << slot);
    game::SnapshotEntry& e = *f.GetSlot(slot);
    e.x = x;
    e.y = y;
    e.heading = 64;
    e.animation = animation;
    e.flags = kind;
    e.presentation_word = 0xFF000000u;  // no second animation
  };
  for (const Skater& s : skaters) put(s.slot, s.x, 16 * s.slot, s.kind, 0x05080000u);
  put(game::kOfficialSnapshotSlot, 0, 0, kReplayKindOfficial, 0);
  put(game::kPuckSnapshotSlot, static_cast<std::int32_t>(8 * frame), 0, kReplayKindPuck, 0);
  f.Stamp(frame, static_cast<std::int32_t>(1000 - frame) << 16);
  std::vector<std::uint8_t> out(kMaxReplayRecordBytes);
  out.resize(f.Write(out));
  return out;
}

class ClientFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    // What the client's own match claims: the puck and the official, never a player.
    table_.ClaimPuckSlot(3);
    table_.ClaimOfficialSlot(2);
    table_.log = &log_;
    manager_.Init(nullptr);
  }
  void TearDown() override { manager_.Shutdown(); }
  void Show(std::initializer_list<Skater> skaters) { ASSERT_TRUE(manager_.Store(Record(++frame_, skaters))); }

  game::SnapshotTable table_;
  std::vector<std::string> log_;
  ReplayManager manager_;
  std::uint32_t frame_ = 0;
};

TEST_F(ClientFrames, RecordedPlayersAreClaimedPosedAndKeptFromFrameToFrame) {
  for (std::int32_t x = 0; x < 10 * 64; x += 64) {
    Show({{0, kHomeSkater, x}, {1, kAwaySkater, -x}});
    for (int slot : {0, 1}) {
      SCOPED_TRACE("slot " + std::to_string(slot));
      ASSERT_TRUE(table_.IsPresent(slot));
      const game::SnapshotEntry& e = *table_.GetSlot(slot);
      EXPECT_EQ(e.x, slot == 0 ? x : -x);
      EXPECT_EQ(e.y, 16 * slot);
      EXPECT_EQ(e.heading, 64u);
      EXPECT_EQ(e.animation >> 24, 5u);
      EXPECT_NE(table_.FigureAnimation(e.figure), nullptr) << "the figure follows the recorded clips";
    }
    EXPECT_EQ(table_.GetSlot(game::kPuckSnapshotSlot)->x, static_cast<std::int32_t>(8 * frame_));
  }
  EXPECT_EQ(table_.type_code(0), kHomeSkater) << "his side and line place: his colours and number";
  EXPECT_EQ(table_.type_code(1), kAwaySkater);
  // One claim each over ten frames, none for the client's own puck and official.
  EXPECT_EQ(log_, (std::vector<std::string>{"claim replay 0 64", "claim replay 1 32832"}));
}

TEST_F(ClientFrames, APlayerTheFramesNoLongerCarryIsReleasedAndAnotherInHisSlotIsClaimedAnew) {
  Show({{0, kHomeSkater, 0}, {1, kAwaySkater, 0}});
  Show({{0, kHomeSkater, 16}});
  EXPECT_FALSE(table_.IsPresent(1));
  Show({{0, kHomeSkater, 32}, {1, Kind(1, 3), 0}});
  Show({{0, kHomeSkater, 48}, {1, Kind(1, 3), 16}});
  EXPECT_EQ(table_.GetSlot(1)->x, 16);
  // Line changes between two frames the client got: another skater of the same side in
  // slot 0, then one of the other side (at the same roster place) in slot 1.
  Show({{0, Kind(0, 5), 64}, {1, Kind(1, 3), 32}});
  Show({{0, Kind(0, 5), 80}, {1, Kind(0, 3), 48}});
  EXPECT_EQ(table_.type_code(0), Kind(0, 5));
  EXPECT_EQ(table_.type_code(1), Kind(0, 3));
  EXPECT_EQ(table_.GetSlot(1)->x, 48);
  EXPECT_NE(table_.FigureAnimation(2), nullptr);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"claim replay 0 64", "claim replay 1 32832", "release 1", "claim replay 1 34368",
                                      "release 0", "claim replay 0 2624", "release 1", "claim replay 1 1600"}));
  EXPECT_TRUE(table_.IsPresent(game::kPuckSnapshotSlot));
  EXPECT_TRUE(table_.IsPresent(game::kOfficialSnapshotSlot));
}

TEST_F(ClientFrames, EndingTheFramesOrTheMatchReleasesThePlayersAndLeavesTheClientsOwnClaims) {
  Show({{0, kHomeSkater, 0}, {1, kAwaySkater, 0}});
  manager_.EndLiveFrames();  // the client left, or lost the server
  EXPECT_FALSE(table_.IsPresent(0));
  EXPECT_FALSE(table_.IsPresent(1));
  EXPECT_TRUE(table_.IsPresent(game::kPuckSnapshotSlot));
  EXPECT_TRUE(table_.IsPresent(game::kOfficialSnapshotSlot));
  // Frames again: every player they carry is claimed anew.
  Show({{0, kHomeSkater, 16}, {1, kAwaySkater, 16}});
  EXPECT_TRUE(table_.IsPresent(0));
  EXPECT_EQ(table_.GetSlot(1)->x, 16);
  manager_.Shutdown();  // the match's end, its table still standing
  EXPECT_FALSE(table_.IsPresent(0));
  EXPECT_FALSE(table_.IsPresent(1));
  EXPECT_EQ(log_, (std::vector<std::string>{"claim replay 0 64", "claim replay 1 32832", "release 0", "release 1",
                                            "claim replay 0 64", "claim replay 1 32832", "release 0", "release 1"}));
}

// The drawn scene of a client: its figures bind the home side's first three players,
// with both pass settings on; the arrow headings are read from the simulation's table, as
// the game reads them.
class DrawnMatch : public render::SceneMatchSource {
 public:
  bool Caption(std::uint32_t side, std::uint32_t roster_slot, render::RosterCaption& out) const override {
    if (side != 0 || roster_slot > 2) return false;
    out.player_id = 100 + roster_slot;
    out.last_name = "Skater";
    return true;
  }
  bool PassingArrows() const override { return true; }
  bool PassingTarget() const override { return true; }
};

// The server's frame: home player 0 carries the puck (marker colour 1) with two arrows,
// player 1 is the team-mate his pass would go to (colour 1), player 2 neither.
constexpr std::uint32_t kCarrierMarks = 0x20000u | 1u << 18 | 2u << 25;
constexpr std::uint32_t kTargetMarks = 1u << 28;
constexpr std::uint16_t kHeadings[] = {100, 900};

std::vector<std::uint8_t> MarkedRecord(std::uint32_t frame) {
  std::vector<std::uint8_t> out =
      Record(frame, {{0, Kind(0, 0) | kCarrierMarks, 0}, {1, Kind(0, 1) | kTargetMarks, 64}, {2, Kind(0, 2), 128}});
  ReplayFrame f;
  f.Read(out);
  f.set_arrows(kHeadings);
  out.assign(kMaxReplayRecordBytes, 0);
  out.resize(f.Write(out));
  return out;
}

class ClientMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_arrows_ = game::g_PassArrowTable;
    game::g_PassArrowTable = {};
    scene_.ClaimPuckSlot(3);
    scene_.ClaimOfficialSlot(2);
    manager_.Init(nullptr);
  }
  void TearDown() override {
    manager_.Shutdown();
    game::g_PassArrowTable = saved_arrows_;
  }
  const render::PlayerFigure* Figure(int slot) const {
    return dynamic_cast<const render::PlayerFigure*>(scene_.entity(slot));
  }
  std::vector<std::uint16_t> Headings() const {
    std::uint16_t out[8] = {};
    return {out, out + source_.PassArrowHeadings(out, 7)};
  }

  game::PassArrowTable saved_arrows_;
  DrawnMatch source_;
  render::SceneSnapshot scene_{&source_};  // the client's slot table while it stands
  ReplayManager manager_;
};

TEST_F(ClientMarks, AReceivedFrameShowsTheServersPassTargetAndArrows) {
  ASSERT_TRUE(manager_.Store(MarkedRecord(1)));
  scene_.ApplyPlayers();  // the client's match tick hands the table to the figures
  ASSERT_NE(Figure(0), nullptr);
  ASSERT_NE(Figure(1), nullptr);
  ASSERT_NE(Figure(2), nullptr);
  EXPECT_EQ(Figure(1)->marker_mode, 4u) << "the pass target's mark";
  EXPECT_EQ(Figure(0)->marker_mode, 2u) << "the person's puck carrier";
  EXPECT_EQ(Figure(2)->marker_mode, 0u);
  EXPECT_EQ(Figure(0)->state >> 25 & 7u, 2u) << "two arrows over the carrier";
  EXPECT_EQ(Headings(), (std::vector<std::uint16_t>{100, 900}));
}

TEST_F(ClientMarks, AReplayShowsThePlayersWithoutTheirPassMarks) {
  const std::vector<std::uint8_t> record = MarkedRecord(1);
  ReplayFrame frame;
  ASSERT_EQ(frame.Read(record), record.size());
  SlotReplayScene replay;
  replay.Begin(&scene_, true);
  ASSERT_EQ(frame.Read(record, &replay), record.size());
  frame.ApplyPlayers(nullptr, 0, replay);
  scene_.ApplyPlayers();
  ASSERT_NE(Figure(0), nullptr);
  ASSERT_NE(Figure(1), nullptr);
  EXPECT_EQ(Figure(1)->marker_mode, 0u);
  EXPECT_EQ(Figure(0)->marker_mode, 2u) << "the carrier keeps his controller's marker";
  EXPECT_EQ(Figure(0)->state >> 25, 0u);
  EXPECT_TRUE(Headings().empty()) << "the simulation's table is the live match's";
  replay.End();
}

}  // namespace
}  // namespace present
