/*
 * Manages the single memory block behind a record table and builds the right table class for an
 * id. Create calls the virtual Alloc, through which the typed table passes its record size and id
 * to AllocBlock; the other operations then work on raw bytes in steps of that size. Records 0 to
 * count - 1 are live and stay contiguous, so inserting and removing shift the records behind the
 * place, and pointers to those then address different records.
 */
#include "league/record_table.h"

#include <cstring>

namespace league {

void RecordTable::AllocBlock(int n, int recordSize, int tableId) {
  // The extra byte keeps the block from being zero bytes long when n is 0. The contents are
  // uninitialised here; Create clears them.
  records_.reset(new std::uint8_t[static_cast<std::size_t>(n > 0 ? n : 0) * recordSize + 1]);
  recordSize_ = static_cast<std::uint16_t>(recordSize);
  tableId_ = static_cast<std::uint16_t>(tableId);
}

void RecordTable::Create(int n) {
  if (n < 0) n = 0;
  // Must come before the memset, since Alloc sets both the block and recordSize_.
  Alloc(n);
  count_ = 0;
  capacity_ = static_cast<std::uint16_t>(n);
  std::memset(records_.get(), 0, static_cast<std::size_t>(n) * recordSize_);
}

void RecordTable::Destroy() {
  // When the destructor gets here, the derived part is already gone, so the base version of Free
  // runs, not an override.
  if (records_) Free();
  records_.reset();
  count_ = 0;
  capacity_ = 0;
}

std::uint8_t* RecordTable::GetRecordBytes(int i) {
  if (i < 0 || i >= count_) return nullptr;
  return records_.get() + static_cast<std::size_t>(i) * recordSize_;
}

const std::uint8_t* RecordTable::GetRecordBytes(int i) const {
  if (i < 0 || i >= count_) return nullptr;
  return records_.get() + static_cast<std::size_t>(i) * recordSize_;
}

std::uint8_t* RecordTable::AppendBytes() {
  if (count_ >= capacity_ || !records_) return nullptr;
  // Raised first because GetRecordBytes refuses an index that is not below the count.
  ++count_;
  return GetRecordBytes(count_ - 1);
}

std::uint8_t* RecordTable::AppendZeroed() {
  std::uint8_t* p = AppendBytes();
  if (p) std::memset(p, 0, recordSize_);
  return p;
}

std::uint8_t* RecordTable::InsertAtBytes(std::uint8_t* p) {
  if (count_ >= capacity_ || !records_ || !p) return nullptr;
  // A pointer outside the block is refused rather than written through.
  if (p < records_.get()) return nullptr;
  const int index = IndexOfBytes(p);
  if (index >= capacity_) return nullptr;
  // With 5 records and index 2, records 2 to 4 move to 3 to 5; the capacity test above guarantees
  // that room. Slot 2 keeps its old bytes, so the caller must fill it. At index == count nothing
  // moves and the call acts as an append.
  if (index < count_) {
    std::uint8_t* base = records_.get();
    std::memmove(base + static_cast<std::size_t>(index + 1) * recordSize_,
                 base + static_cast<std::size_t>(index) * recordSize_,
                 static_cast<std::size_t>(count_ - index) * recordSize_);
  }
  ++count_;
  return p;
}

std::uint8_t* RecordTable::RemoveBytes(std::uint8_t* p) {
  if (count_ == 0 || capacity_ == 0 || !p || p < records_.get()) return nullptr;
  const int index = IndexOfBytes(p);
  if (index >= capacity_) return nullptr;
  // With 5 records and index 1, the 3 records 2 to 4 move down to 1 to 3. The returned pointer
  // then addresses the following record, so a loop that removes while scanning must look at p
  // again before advancing.
  if (index < count_ - 1) {
    std::uint8_t* base = records_.get();
    std::memmove(base + static_cast<std::size_t>(index) * recordSize_,
                 base + static_cast<std::size_t>(index + 1) * recordSize_,
                 static_cast<std::size_t>(count_ - 1 - index) * recordSize_);
  }
  --count_;
  return p;
}

// The table comes back without a block and with capacity 0, so appending gives null until Create
// has run. Each case must pair the id with the class whose records carry it, as Alloc later stores
// the record type's own id.
std::unique_ptr<RecordTable> NewTableForId(int tableId) {
  switch (tableId) {
    case 0: return std::make_unique<SkaterSeasonLineTable>();
    case 1: return std::make_unique<SkaterTable>();
    case 2: return std::make_unique<GameSkaterTable>();
    case 3: return std::make_unique<GameSkaterHistoryTable>();
    case 4: return std::make_unique<GoalieSeasonLineTable>();
    case 5: return std::make_unique<GoalieTable>();
    case 6: return std::make_unique<GameGoalieTable>();
    case 7: return std::make_unique<GameGoalieHistoryTable>();
    case 8: return std::make_unique<TeamSpecialTeamsTable>();
    case 9: return std::make_unique<TeamSeasonStatsTable>();
    case 10: return std::make_unique<TeamTable>();
    case 11: return std::make_unique<GameTeamTable>();
    case 12: return std::make_unique<TeamHistoryTable>();
    case 13: return std::make_unique<CoachTable>();
    case 14: return std::make_unique<SkaterGameLineTable>();
    case 15: return std::make_unique<GoalieGameLineTable>();
    case 16: return std::make_unique<TeamGameStatsTable>();
    case 17: return std::make_unique<UserGameLineTable>();
    case 18: return std::make_unique<SeasonInjuryTable>();
    case 19: return std::make_unique<LineSlotTable>();
    case 20: return std::make_unique<RosterSlotTable>();
    case 21: return std::make_unique<ScheduleTable>();
    case 22: return std::make_unique<LocationTable>();
    case 23: return std::make_unique<SeasonHeaderTable>();
    case 24: return std::make_unique<LeagueDefTable>();
    case 25: return std::make_unique<ConferenceTable>();
    case 26: return std::make_unique<DivisionTable>();
    case 28: return std::make_unique<GameHeaderTable>();
    case 29: return std::make_unique<GoalLogTable>();
    case 37: return std::make_unique<GameInjuryTable>();
    case 39: return std::make_unique<UserProfileTable>();
    case 40: return std::make_unique<SkaterHistoryTable>();
    case 41: return std::make_unique<GoalieHistoryTable>();
    case 42: return std::make_unique<HeadToHeadTable>();
    case 43: return std::make_unique<RivalryTable>();
    default: return nullptr;
  }
}

std::unique_ptr<RecordTable> NewTableForId(int tableId, int capacity) {
  std::unique_ptr<RecordTable> table = NewTableForId(tableId);
  if (table) table->Create(capacity);
  return table;
}

}  // namespace league
