#pragma once
// The match's seven game tables (slots 42 to 48) as one blob, sent by the server to
// every client when a network match ends. Per table, in slot order: u32 count, u32
// record size, then the records' own little-endian bytes in table order.
#include <cstddef>
#include <span>

#include "league/league.h"

namespace league {

// The largest blob: eight bytes of block head per table plus each table's records at
// its capacity.
inline constexpr std::size_t kMaxGameTablesBlob =
    7 * 8 + GameHeader::kSize * capacity::kGameHeader + GoalLogEntry::kSize * capacity::kGoalLog +
    GameInjury::kSize * capacity::kGameInjuries + SkaterGameLine::kSize * capacity::kSkaterGameLines +
    GoalieGameLine::kSize * capacity::kGoalieGameLines + TeamGameStats::kSize * capacity::kTeamGameStats +
    UserGameLine::kSize * capacity::kUserGameLines;
static_assert(kMaxGameTablesBlob == 3204, "the game-table blob of a full match is 3204 bytes");

// Writes the blob; returns the bytes written, 0 (nothing written) when the span is too
// short. An absent table travels as an empty block.
std::size_t PackGameTables(const League& league, std::span<std::byte> out);
// Replaces the seven tables with a peer's blob; returns the bytes consumed, or 0 when
// the blob is refused, which leaves every table as it was. A blob is refused whole
// when a block is cut short, has another record size or a count above the local
// capacity, when bytes are left over, or when it names a team that is not one of
// this match's game teams (slot 14) or 60.
std::size_t UnpackGameTables(League& league, std::span<const std::byte> blob);

}  // namespace league
