// The game-table blob of network message 28 comes from a peer: any bytes either
// unpack whole or leave all seven tables byte-identical.
// Built with GLACIER_WRITE_SEEDS it is the program that writes the seed corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "league/game_tables_net.h"

namespace {

using namespace league;

// The tables Snapshot compares, in the order it appends them. The team table that MakeMatch also
// creates is not among them.
constexpr int kGameSlots[] = {slot::kGameHeader,      slot::kGoalLog,         slot::kGameInjuries,
                              slot::kSkaterGameLines, slot::kGoalieGameLines, slot::kTeamGameStats,
                              slot::kUserGameLines};

// A match of teams 5 (away) and 9 (home) with `goals` goals logged.
void MakeMatch(League& l, int goals) {
  // Room for exactly the two teams. The header and the team stats below repeat the ids 5 and 9, so
  // the tables agree with each other.
  auto* teams = static_cast<GameTeamTable*>(l.CreateSlot(slot::kGameTeams, GameTeam::kTableId, 2));
  teams->AppendZeroed()->Set(GameTeam::teamId, 5);
  teams->AppendZeroed()->Set(GameTeam::teamId, 9);
  l.CreateSlot(slot::kGameHeader, GameHeader::kTableId, capacity::kGameHeader);
  l.CreateSlot(slot::kGoalLog, GoalLogEntry::kTableId, capacity::kGoalLog);
  l.CreateSlot(slot::kGameInjuries, GameInjury::kTableId, capacity::kGameInjuries);
  l.CreateSlot(slot::kSkaterGameLines, SkaterGameLine::kTableId, capacity::kSkaterGameLines);
  l.CreateSlot(slot::kGoalieGameLines, GoalieGameLine::kTableId, capacity::kGoalieGameLines);
  l.CreateSlot(slot::kTeamGameStats, TeamGameStats::kTableId, capacity::kTeamGameStats);
  l.CreateSlot(slot::kUserGameLines, UserGameLine::kTableId, capacity::kUserGameLines);
  GameHeader* h = l.Get<GameHeaderTable>(slot::kGameHeader)->AppendZeroed();
  h->Set(GameHeader::awayTeam, 5);
  h->Set(GameHeader::homeTeam, 9);
  for (int i = 0; i < goals; ++i) {
    GoalLogEntry* g = l.Get<GoalLogTable>(slot::kGoalLog)->AppendZeroed();
    // Sides alternate from 0: five goals give 0, 1, 0, 1, 0 with scorers 100 to 104, who are among
    // the skaters 100 to 135 added below.
    g->Set(GoalLogEntry::side, i % 2);
    g->Set(GoalLogEntry::scorerId, 100 + i);
  }
  for (int i = 0; i < 36; ++i) l.Get<SkaterGameLineTable>(slot::kSkaterGameLines)->AppendZeroed()->Set(SkaterGameLine::playerId, 100 + i);
  for (int i = 0; i < 4; ++i) l.Get<GoalieGameLineTable>(slot::kGoalieGameLines)->AppendZeroed();
  auto* stats = l.Get<TeamGameStatsTable>(slot::kTeamGameStats);
  stats->AppendZeroed()->Set(TeamGameStats::teamId, 5);
  stats->AppendZeroed()->Set(TeamGameStats::teamId, 9);
  for (int i = 0; i < 12; ++i) l.Get<UserGameLineTable>(slot::kUserGameLines)->AppendZeroed();
  // Needs the appends above, as record 0 must exist. Three letters and the terminator fill the
  // four bytes of a name, the longest that passes the check on byte 3 in the fuzz target.
  l.Get<UserGameLineTable>(slot::kUserGameLines)->GetRecord(0)->SetText(UserGameLine::userName, "BOB");
}

// Needs the slots MakeMatch creates, since each table is used without a null check. The attribute
// is there because the seed writer's build never calls it.
[[maybe_unused]] std::vector<std::uint8_t> Snapshot(const League& l) {
  std::vector<std::uint8_t> out;
  for (int s : kGameSlots) {
    const RecordTable* t = l.Slot(s);
    out.push_back(static_cast<std::uint8_t>(t->GetCount()));
    // Copies the whole capacity, not just the records counted, so a stray write into the unused
    // tail of a table also shows up as a difference.
    out.insert(out.end(), t->GetRecords(), t->GetRecords() + t->GetCapacity() * t->GetRecordSize());
  }
  return out;
}

}  // namespace

#ifdef GLACIER_WRITE_SEEDS
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: league_game_tables_seeds <corpus-dir>\n");
    return 2;
  }
  // An empty, a partly filled and a completely full goal log, so the corpus starts with both ends
  // of that table's range.
  const struct {
    const char* name;
    int goals;
  } seeds[] = {{"no_goals.bin", 0}, {"five_goals.bin", 5}, {"full.bin", capacity::kGoalLog}};
  for (const auto& seed : seeds) {
    League l;
    MakeMatch(l, seed.goals);
    std::vector<std::byte> blob(kMaxGameTablesBlob);
    // The buffer starts at the largest blob size and is then cut to the length PackGameTables
    // returns, so the file carries no padding.
    blob.resize(PackGameTables(l, blob));
    const std::string path = std::string(argv[1]) + "/" + seed.name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // fclose is checked too, because buffered bytes may fail to reach the disk only then. The
    // first failure ends the program, and later seeds are not written.
    if (!f || std::fwrite(blob.data(), 1, blob.size(), f) != blob.size() || std::fclose(f) != 0) return 1;
  }
  return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once and kept for the whole run. An accepted input therefore changes the league the next
  // one meets, which is why the snapshot is taken afresh for each input.
  static League* league = [] {
    auto* l = new League;
    MakeMatch(*l, 3);
    return l;
  }();
  const std::vector<std::uint8_t> before = Snapshot(*league);
  // Zero means the blob was refused; otherwise the result is the number of bytes consumed.
  const std::size_t used = UnpackGameTables(*league, std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), size));
  if (used == 0) {
    if (Snapshot(*league) != before) std::abort();
  } else {
    // Trailing bytes count as a failure: a 100-byte input accepted after using 90 aborts.
    if (used != size) std::abort();
    // Every user name ends inside its four bytes.
    for (const UserGameLine& u : *league->Get<UserGameLineTable>(slot::kUserGameLines))
      if (u.bytes[3] != 0) std::abort();
  }
  return 0;
}
#endif
