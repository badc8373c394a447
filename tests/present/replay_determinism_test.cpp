// Replays repeat: two runs of the same presented match with the same goal capture the
// same records and show the same poses while the goal's clip plays; and a network client
// fed those records shows each one as the replay shows it. The featured players a
// broadcast follows are the seed's as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <set>
#include <string>
#include <vector>

#include "core/data_files.h"
#include "core/play_state.h"
#include "game/player.h"
#include "game/snapshot.h"
#include "game/snapshot_table.h"
#include "game/team.h"
#include "present/director.h"
#include "present/replay_frame.h"
#include "present/replay_manager.h"
#include "present/replay_scene.h"
#include "simrun/match_runner.h"

namespace present {
namespace {

std::uint64_t Fnv(std::uint64_t h, const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

struct GoalRun {
  std::vector<std::vector<std::uint8_t>> records;  // every record captured, in order
  // The subject codes (kind & 0x81DF) the records' player slots name, the records whose
  // player kinds differ from the figure codes of the players on the ice, and the kinds of
  // the official and the puck.
  std::set<std::uint32_t> subject_codes;
  int wrong_player_kinds = 0;
  std::set<std::uint32_t> official_kinds;
  std::set<std::uint32_t> puck_kinds;
  std::uint64_t records_hash = 14695981039346656037ull;
  std::uint64_t clip_poses_hash = 14695981039346656037ull;
  int clip_frames = 0;
};

GoalRun PlayGoal() {
  simrun::RunnerOptions options;
  std::string error;
  const char* args[] = {"simrun", "--present", "--goal", "300:0", "--frames", "1500"};
  EXPECT_TRUE(simrun::ParseRunnerOptions(6, args, options, error)) << error;
  options.data_root = GLACIER_DATA_DIR;
  GoalRun run;
  simrun::MatchRunner runner(options);
  EXPECT_TRUE(runner.error().empty()) << runner.error();
  const ReplayManager& replay = GetReplayManager();
  std::uint32_t captured = 0;
  for (int frame = 0; frame < options.frames && !runner.Over(); ++frame) {
    runner.Advance();
    if (replay.captured() != captured && replay.ring() != nullptr) {
      captured = replay.captured();
      const std::span<const std::uint8_t> newest = replay.ring()->At(*replay.ring()->Newest());
      run.records.emplace_back(newest.begin(), newest.end());
      // Everything the record holds but the scheduler's frame number, which runs on from
      // one match to the next in one process.
      ReplayFrame frame;
      frame.Read(newest);
      const std::uint32_t head[3] = {frame.mask(), frame.game_time(), frame.event_count()};
      run.records_hash = Fnv(run.records_hash, head, sizeof head);
      for (int slot = 0; slot < game::kSnapshotSlotCount; ++slot) {
        if ((frame.mask() >> slot & 1u) == 0 || frame.GetSlot(slot) == nullptr) continue;
        run.records_hash = Fnv(run.records_hash, frame.GetSlot(slot), sizeof(game::SnapshotEntry));
      }
      for (std::uint32_t i = 0; i < frame.event_count(); ++i)
        run.records_hash = Fnv(run.records_hash, &frame.event(i), sizeof(ReplayEvent));
      for (const game::Team* team : game::g_Teams) {
        if (team == nullptr) continue;
        for (const game::Player* p : team->on_ice) {
          if (p == nullptr || p->snapshot == nullptr || (frame.mask() >> p->snapshot_slot & 1u) == 0) continue;
          const std::uint32_t kind = frame.GetSlot(p->snapshot_slot)->flags;
          run.subject_codes.insert(kind & 0x81DFu);
          if ((kind & 0x1FFFFu) != (p->figure_code & 0x1FFFFu)) ++run.wrong_player_kinds;
        }
      }
      if ((frame.mask() & kReplayMaskOfficial) != 0)
        run.official_kinds.insert(frame.GetSlot(game::kOfficialSnapshotSlot)->flags & 31u);
      if ((frame.mask() & kReplayMaskPuck) != 0)
        run.puck_kinds.insert(frame.GetSlot(game::kPuckSnapshotSlot)->flags & 31u);
    }
    if (replay.state() != core::ReplayState::kReplayClip) continue;
    ++run.clip_frames;
    game::SnapshotSlots* slots = game::GetSnapshotSlots();
    for (int slot = 0; slot < game::kSnapshotSlotCount; ++slot) {
      if (!slots->IsPresent(slot)) continue;
      const game::SnapshotEntry& e = *slots->GetSlot(slot);
      const std::int32_t pose[5] = {slot, e.x, e.y, e.z, static_cast<std::int32_t>(e.heading)};
      run.clip_poses_hash = Fnv(run.clip_poses_hash, pose, sizeof pose);
    }
  }
  return run;
}

TEST(ReplayDeterminism, TwoRunsOfAGoalCaptureAndReplayTheSameFrames) {
  const std::string saved_startup = core::DataFileLocator::StartupDir();
  const std::string saved_root = core::DataFileLocator::DataRoot();
  core::DataFileLocator::RecordStartup("", GLACIER_DATA_DIR);
  const GoalRun a = PlayGoal();
  const GoalRun b = PlayGoal();
  core::DataFileLocator::RecordStartup(saved_startup, saved_root);

  ASSERT_GT(a.records.size(), 300u);
  ASSERT_GT(a.clip_frames, 0) << "the goal's clip did not play";
  EXPECT_EQ(a.records.size(), b.records.size());
  EXPECT_EQ(a.records_hash, b.records_hash);
  EXPECT_EQ(a.clip_frames, b.clip_frames);
  EXPECT_EQ(a.clip_poses_hash, b.clip_poses_hash);

  // The records name their figures as the manual replay looks for them: each player slot
  // by his figure code (goalie, line place, side), the official and the puck by their kinds.
  EXPECT_EQ(a.wrong_player_kinds, 0);
  for (const std::uint32_t code : {1u, 64u, 128u, 192u, 256u, 320u, 32769u, 32832u, 32896u, 32960u, 33024u, 33088u})
    EXPECT_TRUE(a.subject_codes.contains(code)) << "no record names subject code " << code;
  EXPECT_EQ(a.official_kinds, std::set<std::uint32_t>{kReplayKindOfficial});
  EXPECT_EQ(a.puck_kinds, std::set<std::uint32_t>{kReplayKindPuck});

  // A client stores the server's records as they arrive; each shows the poses the
  // server's replay shows for that record (at its own frame, not between two).
  // The client's table is made last: it is the installed one, which Store shows on.
  game::SnapshotTable server_table;
  game::SnapshotTable client_table;
  ASSERT_EQ(game::GetSnapshotSlots(), &client_table);
  ReplayManager client;
  client.Init(nullptr);
  ReplayFrame server;
  SlotReplayScene server_scene;
  std::size_t compared = 0;
  for (std::size_t i = 0; i < a.records.size(); i += 7) {
    const std::vector<std::uint8_t>& record = a.records[i];
    // The server's table holds what the record holds; the client's match claims only
    // the official and the puck, as its actors do (it skates no players out): Store
    // claims the players.
    ReplayFrame probe;
    probe.Read(record);
    for (int slot = 0; slot < game::kSnapshotSlotCount; ++slot) {
      const bool in = (probe.mask() >> slot & 1u) != 0;
      for (game::SnapshotTable* t : {&client_table, &server_table}) {
        if (in && !t->IsPresent(slot) && probe.GetSlot(slot) != nullptr) {
          if (slot < game::kOfficialSnapshotSlot && t == &server_table)
            t->ClaimReplaySlot(slot, probe.GetSlot(slot)->flags);
          else if (slot == game::kOfficialSnapshotSlot) t->ClaimOfficialSlot(2);
          else if (slot == game::kPuckSnapshotSlot) t->ClaimPuckSlot(3);
        }
      }
    }
    ASSERT_TRUE(client.Store(record)) << "record " << i;
    server_scene.Begin(&server_table);
    server.Read(record, &server_scene);
    server.ApplyPlayers(nullptr, 0, server_scene);
    server.ApplyPuck(nullptr, 0, server_scene);
    server.ApplyOfficial(nullptr, 0, server_scene);
    server_scene.Abandon();
    for (int slot = 0; slot <= game::kPuckSnapshotSlot; ++slot) {
      if ((probe.mask() >> slot & 1u) == 0) continue;
      ASSERT_TRUE(client_table.IsPresent(slot)) << "record " << i << " slot " << slot;
      const game::SnapshotEntry& c = *client_table.GetSlot(slot);
      const game::SnapshotEntry& s = *server_table.GetSlot(slot);
      EXPECT_EQ(std::vector<std::int64_t>({c.x, c.y, c.z, c.heading, c.flags, c.animation}),
                std::vector<std::int64_t>({s.x, s.y, s.z, s.heading, s.flags, s.animation}))
          << "record " << i << " slot " << slot;
      ++compared;
    }
  }
  client.Shutdown();
  EXPECT_GT(compared, 100u);
}

// The featured skaters the broadcast follows (the story's players, whom the director's
// cameras and remarks may name) are the seed's: two runs of one seed feature the same
// players, as the league drew them from the clock before. Each run draws anew while the
// clock moves on, so a pick made by the clock shows in one seed or another.
TEST(ReplayDeterminism, TheSeedPicksTheFeaturedPlayers) {
  const std::string saved_startup = core::DataFileLocator::StartupDir();
  const std::string saved_root = core::DataFileLocator::DataRoot();
  core::DataFileLocator::RecordStartup("", GLACIER_DATA_DIR);
  const auto featured = [](const char* seed) {
    simrun::RunnerOptions options;
    std::string error;
    const char* args[] = {"simrun", "--seed", seed, "--present", "--frames", "30"};
    EXPECT_TRUE(simrun::ParseRunnerOptions(6, args, options, error)) << error;
    options.data_root = GLACIER_DATA_DIR;
    simrun::MatchRunner runner(options);
    EXPECT_TRUE(runner.error().empty()) << runner.error();
    for (int frame = 0; frame < options.frames && !runner.Over(); ++frame) runner.Advance();
    std::vector<int> players;
    for (int which = 0; which < 4; ++which)
      players.push_back(g_Director != nullptr ? g_Director->StoryPlayer(which) : -1);
    return players;
  };
  for (const char* seed : {"1", "2", "3", "4"}) {
    const std::vector<int> first = featured(seed);
    EXPECT_NE(first[0], 255) << "seed " << seed << ": no featured home skater";
    EXPECT_NE(first[2], 255) << "seed " << seed << ": no featured away skater";
    EXPECT_EQ(first, featured(seed)) << "seed " << seed;
  }
  core::DataFileLocator::RecordStartup(saved_startup, saved_root);
}

}  // namespace
}  // namespace present
