// The game-table blob of a network match: what the server packs and what a client
// accepts from a peer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/byte_io.h"
#include "league/game_tables_net.h"

namespace league {
namespace {

constexpr int kAway = 5, kHome = 9;
constexpr int kGameSlots[] = {slot::kGameHeader,      slot::kGoalLog,         slot::kGameInjuries,
                              slot::kSkaterGameLines, slot::kGoalieGameLines, slot::kTeamGameStats,
                              slot::kUserGameLines};

// The seven game tables of a match between teams 5 and 9, plus slot 14's two teams.
class GameTablesNet : public testing::Test {
 protected:
  // Each test starts from a fresh league that holds the match. MakeMatch is static so that a test
  // can build a second league, the client, in the same way.
  void SetUp() override { MakeMatch(league_); }

  static void MakeMatch(League& l) {
    auto* teams = l.Get<GameTeamTable>(slot::kGameTeams);
    // Slot 14 is made only when the league has none, and its count goes back to 0 so that the two
    // appends land in records 0 and 1.
    if (!teams) teams = static_cast<GameTeamTable*>(l.CreateSlot(slot::kGameTeams, GameTeam::kTableId, 2));
    teams->SetCount(0);
    teams->AppendZeroed()->Set(GameTeam::teamId, kAway);
    teams->AppendZeroed()->Set(GameTeam::teamId, kHome);
    l.CreateSlot(slot::kGameHeader, GameHeader::kTableId, capacity::kGameHeader);
    l.CreateSlot(slot::kGoalLog, GoalLogEntry::kTableId, capacity::kGoalLog);
    l.CreateSlot(slot::kGameInjuries, GameInjury::kTableId, capacity::kGameInjuries);
    l.CreateSlot(slot::kSkaterGameLines, SkaterGameLine::kTableId, capacity::kSkaterGameLines);
    l.CreateSlot(slot::kGoalieGameLines, GoalieGameLine::kTableId, capacity::kGoalieGameLines);
    l.CreateSlot(slot::kTeamGameStats, TeamGameStats::kTableId, capacity::kTeamGameStats);
    auto* users = l.CreateSlot(slot::kUserGameLines, UserGameLine::kTableId, capacity::kUserGameLines);
    GameHeader* h = l.Get<GameHeaderTable>(slot::kGameHeader)->AppendZeroed();
    h->Set(GameHeader::awayTeam, kAway);
    h->Set(GameHeader::homeTeam, kHome);
    h->Set(GameHeader::period, 3);
    auto* stats = l.Get<TeamGameStatsTable>(slot::kTeamGameStats);
    stats->AppendZeroed()->Set(TeamGameStats::teamId, kAway);
    stats->AppendZeroed()->Set(TeamGameStats::teamId, kHome);
    stats->GetRecord(1)->Set(TeamGameStats::hits, 17);
    // Twelve user lines are counted even though only record 0 gets a name, so the packed user
    // block holds 12 * 20 bytes.
    for (int i = 0; i < 12; ++i) users->AppendZeroed();
    l.Get<UserGameLineTable>(slot::kUserGameLines)->GetRecord(0)->SetText(UserGameLine::userName, "ANN");
    for (int i = 0; i < 3; ++i) {
      SkaterGameLine* s = l.Get<SkaterGameLineTable>(slot::kSkaterGameLines)->AppendZeroed();
      s->Set(SkaterGameLine::playerId, 100 + i);
      s->Set(SkaterGameLine::shots, i + 1);
    }
  }

  // The bytes and counts of all seven tables.
  static std::vector<std::uint8_t> Snapshot(const League& l) {
    // The whole capacity of each table is copied, not just the counted records, so a change behind
    // the count also shows up in a comparison.
    std::vector<std::uint8_t> out;
    for (int s : kGameSlots) {
      const RecordTable* t = l.Slot(s);
      out.push_back(static_cast<std::uint8_t>(t->GetCount()));
      out.insert(out.end(), t->GetRecords(), t->GetRecords() + t->GetCapacity() * t->GetRecordSize());
    }
    return out;
  }

  std::vector<std::byte> Pack() {
    // The buffer starts at the largest possible size and is then cut to the length the packer
    // returns, so blob.size() is the true packed length.
    std::vector<std::byte> blob(kMaxGameTablesBlob);
    blob.resize(PackGameTables(league_, blob));
    return blob;
  }

  League league_;
};

TEST_F(GameTablesNet, RoundTripKeepsEveryTableAndAGoallessLogIsEightBytes) {
  const std::vector<std::byte> blob = Pack();
  // Header block 8 + 12, then the goal log's head alone: count 0, record size 8.
  core::ByteReader r(std::span<const std::byte>(blob).subspan(20));
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_EQ(r.U32(), 8u);
  // Seven 8-byte heads (56), one header record (12), three skater lines (60), two team lines (64)
  // and twelve user lines (240) make 432 bytes. The three tables without records add only their
  // heads.
  EXPECT_EQ(blob.size(), 7u * 8 + 12 + 3 * 20 + 2 * 32 + 12 * 20);  // users travel with all 12 lines

  League client;
  MakeMatch(client);
  // With its counts at 0 the client differs from the server, so the equality below has to come
  // from the unpacking.
  for (int s : kGameSlots) client.Slot(s)->SetCount(0);
  ASSERT_EQ(UnpackGameTables(client, blob), blob.size());
  EXPECT_EQ(Snapshot(client), Snapshot(league_));
  EXPECT_EQ(client.Slot(slot::kUserGameLines)->GetCount(), 12);
  // Unpacking replaces the tables whole, so a second blob of the same match is harmless.
  ASSERT_EQ(UnpackGameTables(client, blob), blob.size());
  EXPECT_EQ(Snapshot(client), Snapshot(league_));
}

TEST_F(GameTablesNet, FullTablesPackToTheLargestBlobAndAShortSpanGetsNothing) {
  for (int s : kGameSlots) league_.Slot(s)->SetCount(league_.Slot(s)->GetCapacity());
  auto* stats = league_.Get<TeamGameStatsTable>(slot::kTeamGameStats);
  stats->GetRecord(0)->Set(TeamGameStats::teamId, kAway);
  // The four extra bytes act as a guard: the first of them must still be 0xEE after a blob of the
  // largest size is written.
  std::vector<std::byte> blob(kMaxGameTablesBlob + 4, std::byte{0xEE});
  EXPECT_EQ(PackGameTables(league_, blob), kMaxGameTablesBlob);
  EXPECT_EQ(blob[kMaxGameTablesBlob], std::byte{0xEE});
  // One byte too few must give 0 and leave the span untouched, so the packer has to know the size
  // before it writes its first byte.
  std::vector<std::byte> shorter(kMaxGameTablesBlob - 1, std::byte{0xEE});
  EXPECT_EQ(PackGameTables(league_, shorter), 0u);
  for (std::byte b : shorter) ASSERT_EQ(b, std::byte{0xEE});
}

TEST_F(GameTablesNet, RefusedBlobsLeaveAllSevenTablesAsTheyWere) {
  const std::vector<std::byte> good = Pack();
  // Writes v with its low byte first, the order the blob uses: 201 becomes C9 00 00 00. The blob
  // is taken by value, so good itself stays intact for the next case.
  auto patchU32 = [](std::vector<std::byte> blob, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) blob[at + static_cast<std::size_t>(i)] = static_cast<std::byte>(v >> (8 * i));
    return blob;
  };
  struct Case {
    const char* name;
    std::vector<std::byte> blob;
  };
  std::vector<Case> cases;
  // Offset 20 is the goal log's count, just behind the header block of 8 + 12 bytes.
  cases.push_back({"goal log count above its capacity", patchU32(good, 20, 201)});
  // Offset 4 is the record size in the first block's head, which is 12 in a valid blob.
  cases.push_back({"header record size 13", patchU32(good, 4, 13)});
  std::vector<std::byte> trailing = good;
  trailing.push_back(std::byte{0});
  cases.push_back({"one trailing byte", trailing});
  // The header's away team word: byte 3 of the first record holds bits 24-31.
  std::vector<std::byte> foreign = good;
  // The mask 0xC0 keeps the byte's upper two bits, which are not part of the team id, and the
  // lower six become 12. The match knows only 5 and 9.
  foreign[8 + 3] = static_cast<std::byte>((static_cast<unsigned>(foreign[8 + 3]) & 0xC0u) | 12u);
  cases.push_back({"a header team that is not in this match", foreign});
  // The second TeamGameStats record's team id (word 0 bits 24-29).
  const std::size_t stats = 8 + 12 + 8 + 8 + 8 + 3 * 20 + 8;
  std::vector<std::byte> foreignStats = good;
  // From the start of the statistics block, 8 skips its head, 32 the first record, and 3 reaches
  // the top byte of the second record's first word.
  foreignStats[stats + 32 + 8 + 3] = std::byte{33};
  cases.push_back({"a team statistics line of another team", foreignStats});
  // Covers every proper prefix of the blob, from the empty one to the one that lacks its last
  // byte.
  for (std::size_t cut = 0; cut < good.size(); ++cut)
    cases.push_back({"cut", std::vector<std::byte>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))});

  // The client already holds a different state of the match.
  league_.Get<TeamGameStatsTable>(slot::kTeamGameStats)->GetRecord(1)->Set(TeamGameStats::hits, 3);
  // Two goals and 3 hits stand against no goals and 17 hits in the blob, so even a partly applied
  // blob would change the snapshot.
  league_.Slot(slot::kGoalLog)->SetCount(2);
  const std::vector<std::uint8_t> before = Snapshot(league_);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.blob.size()));
    EXPECT_EQ(UnpackGameTables(league_, c.blob), 0u);
    // Stops at the first difference, because later cases would be compared with tables that had
    // already changed.
    ASSERT_EQ(Snapshot(league_), before);
  }
  // Team 60, the second identity of a team meeting itself, is one of the match's teams.
  std::vector<std::byte> self = good;
  self[8 + 3] = static_cast<std::byte>((static_cast<unsigned>(self[8 + 3]) & 0xC0u) | 60u);
  EXPECT_EQ(UnpackGameTables(league_, self), self.size());
}

TEST_F(GameTablesNet, AUserNameWithoutItsNulIsStoredTerminated) {
  std::vector<std::byte> blob = Pack();
  // The user lines are the last block, so their first record begins 12 * 20 bytes before the end.
  const std::size_t users = blob.size() - 12 * 20;
  // W, X, Y and Z fill the first four bytes of the record. After unpacking, the fourth holds the
  // terminator and only WXY is left.
  for (int i = 0; i < 4; ++i) blob[users + static_cast<std::size_t>(i)] = static_cast<std::byte>('W' + i);
  ASSERT_EQ(UnpackGameTables(league_, blob), blob.size());
  const UserGameLine* line = league_.Get<UserGameLineTable>(slot::kUserGameLines)->GetRecord(0);
  EXPECT_EQ(line->bytes[3], 0);
  EXPECT_EQ(line->Text(UserGameLine::userName), "WXY");
}

}  // namespace
}  // namespace league
