/*
 * Turns seven tables of a played game into one block of bytes and back, so that another machine
 * can take over the result. For each table the block holds a 32-bit record count, a 32-bit record
 * size and the raw records. UnpackGameTables first decodes and checks everything in temporary
 * copies and writes to the league only at the end, so a rejected block changes no table. Both
 * functions return the bytes handled, or 0 on failure.
 */
#include "league/game_tables_net.h"

#include <array>
#include <cstring>
#include <vector>

#include "core/byte_io.h"

namespace league {
namespace {

struct GameTableKind {
  int slot;
  std::size_t recordSize;
};
// The order is part of the format, and UnpackGameTables picks the headers, team stats and user
// lines by positions 0, 5 and 6. Moving an entry means changing those too.
constexpr std::array<GameTableKind, 7> kGameTables = {{
    {slot::kGameHeader, GameHeader::kSize},
    {slot::kGoalLog, GoalLogEntry::kSize},
    {slot::kGameInjuries, GameInjury::kSize},
    {slot::kSkaterGameLines, SkaterGameLine::kSize},
    {slot::kGoalieGameLines, GoalieGameLine::kSize},
    {slot::kTeamGameStats, TeamGameStats::kSize},
    {slot::kUserGameLines, UserGameLine::kSize},
}};

constexpr int kSameTeamId = 60;

// A team id a peer may name: one of the two game teams, or the second identity of a
// team that meets itself.
bool IsMatchTeam(const League& league, int team) {
  if (team == kSameTeamId) return true;
  auto* teams = league.Get<GameTeamTable>(slot::kGameTeams);
  return teams && teams->FindByTeam(team) != nullptr;
}

}  // namespace

std::size_t PackGameTables(const League& league, std::span<std::byte> out) {
  std::size_t total = 0;
  for (const GameTableKind& kind : kGameTables) {
    const RecordTable* table = league.Slot(kind.slot);
    // A missing or empty table still takes its 8 bytes, so the smallest block is 56 bytes.
    total += 8 + (table ? static_cast<std::size_t>(table->GetCount()) * kind.recordSize : 0);
  }
  // Tested before the writer exists, so a buffer that is too small is left unwritten.
  if (total > out.size()) return 0;
  core::ByteWriter writer(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()), total));
  for (const GameTableKind& kind : kGameTables) {
    const RecordTable* table = league.Slot(kind.slot);
    const int count = table ? table->GetCount() : 0;
    writer.U32(static_cast<std::uint32_t>(count));
    writer.U32(static_cast<std::uint32_t>(kind.recordSize));
    if (count > 0) writer.Bytes(table->GetRecords(), static_cast<std::size_t>(count) * kind.recordSize);
  }
  return writer.overflowed() ? 0 : writer.size();
}

// The game teams table must already be filled for this match, since the team ids in the block are
// looked up there.
std::size_t UnpackGameTables(League& league, std::span<const std::byte> blob) {
  struct Decoded {
    RecordTable* table;
    int count;
    std::vector<std::uint8_t> bytes;
  };
  std::array<Decoded, kGameTables.size()> decoded;
  core::ByteReader reader(blob);
  for (std::size_t i = 0; i < kGameTables.size(); ++i) {
    const GameTableKind& kind = kGameTables[i];
    RecordTable* table = league.Slot(kind.slot);
    if (!table || static_cast<std::size_t>(table->GetRecordSize()) != kind.recordSize) return 0;
    if (reader.remaining() < 8) return 0;
    const std::uint32_t count = reader.U32();
    const std::uint32_t size = reader.U32();
    // The capacity limit also keeps the later conversion of count to int in range.
    if (size != kind.recordSize || count > static_cast<std::uint32_t>(table->GetCapacity())) return 0;
    const std::size_t bytes = static_cast<std::size_t>(count) * size;
    // Compared before the vector is created, so a large count cannot allocate more than the block
    // holds.
    if (bytes > reader.remaining()) return 0;
    decoded[i] = Decoded{table, static_cast<int>(count), std::vector<std::uint8_t>(bytes)};
    if (!reader.Bytes(decoded[i].bytes.data(), bytes)) return 0;
  }
  // Leftover bytes mean the two ends disagree on the layout, so the whole block is refused.
  if (!reader.ok() || reader.remaining() != 0) return 0;

  // Both ends set up the same match: every team the blob names is one of ours.
  const Decoded& header = decoded[0];
  for (int r = 0; r < header.count; ++r) {
    GameHeader h;
    std::memcpy(h.bytes, header.bytes.data() + static_cast<std::size_t>(r) * GameHeader::kSize, GameHeader::kSize);
    if (!IsMatchTeam(league, h.Get(GameHeader::awayTeam)) || !IsMatchTeam(league, h.Get(GameHeader::homeTeam)))
      return 0;
  }
  const Decoded& teamStats = decoded[5];
  for (int r = 0; r < teamStats.count; ++r) {
    TeamGameStats t;
    std::memcpy(t.bytes, teamStats.bytes.data() + static_cast<std::size_t>(r) * TeamGameStats::kSize,
                TeamGameStats::kSize);
    if (!IsMatchTeam(league, t.Get(TeamGameStats::teamId))) return 0;
  }
  // User names become profile keys: each ends inside its four bytes.
  Decoded& users = decoded[6];
  const std::size_t nameEnd = UserGameLine::Describe(UserGameLine::userName).at + 3;
  // A name that fills all four bytes loses its last one to the terminator.
  for (int r = 0; r < users.count; ++r) users.bytes[static_cast<std::size_t>(r) * UserGameLine::kSize + nameEnd] = 0;

  for (Decoded& d : decoded) {
    // An empty vector may have a null data pointer, so the copy is skipped, but the count is still
    // set and empties the table.
    if (!d.bytes.empty()) std::memcpy(d.table->GetRecords(), d.bytes.data(), d.bytes.size());
    d.table->SetCount(d.count);
  }
  return reader.offset();
}

}  // namespace league
