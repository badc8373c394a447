#pragma once
// Fixed-capacity tables of packed league records. A table owns one block of records,
// allocated once by Create and never reallocated; it never grows, so appending or
// inserting into a full table fails with null and the caller decides what that means.
#include <cstdint>
#include <memory>

#include "league/records.h"

namespace league {

class RecordTable {
 public:
  RecordTable() = default;
  virtual ~RecordTable() { Destroy(); }
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;

  // Allocates n zeroed records; count 0, capacity n. Expects a table without a block.
  void Create(int n);
  // Releases the block; count and capacity 0.
  void Destroy();

  std::uint8_t* GetRecords() { return records_.get(); }
  const std::uint8_t* GetRecords() const { return records_.get(); }
  int GetCount() const { return count_; }
  int GetCapacity() const { return capacity_; }
  int GetRecordSize() const { return recordSize_; }
  int GetTableId() const { return tableId_; }
  // Unchecked stores, used to preset fixed tables and by the network unpacking.
  void SetCount(int n) { count_ = static_cast<std::uint16_t>(n); }
  void SetCapacity(int n) { capacity_ = static_cast<std::uint16_t>(n); }

  // Record i, or null when i is below 0 or not below the count.
  std::uint8_t* GetRecordBytes(int i);
  const std::uint8_t* GetRecordBytes(int i) const;
  std::uint8_t* NextRecordBytes(std::uint8_t* p) const { return p + recordSize_; }
  std::uint8_t* GetLastBytes() { return GetRecordBytes(count_ - 1); }
  // The new last record, or null when full. Its bytes are whatever an earlier record
  // left there (zero after Create).
  std::uint8_t* AppendBytes();
  // As AppendBytes, but the new record is cleared to zero bytes.
  std::uint8_t* AppendZeroed();
  // Opens a gap at p (records from p move up by one); null when full.
  std::uint8_t* InsertAtBytes(std::uint8_t* p);
  // Closes the record at p (records after it move down); returns p, or null when the
  // table is empty, has no capacity, or p is null.
  std::uint8_t* RemoveBytes(std::uint8_t* p);
  // Index of a record pointer inside the block.
  int IndexOfBytes(const std::uint8_t* p) const {
    return static_cast<int>((p - records_.get()) / recordSize_);
  }

 protected:
  // Sets the record block, size and table id for n records (count and capacity not).
  virtual void Alloc(int n) = 0;
  virtual void Free() { records_.reset(); }
  void AllocBlock(int n, int recordSize, int tableId);

 private:
  std::unique_ptr<std::uint8_t[]> records_;
  std::uint16_t tableId_ = 0;
  std::uint16_t recordSize_ = 0;
  std::uint16_t count_ = 0;
  std::uint16_t capacity_ = 0;
};

// A table of one record kind with typed access.
template <class R>
class TableOf : public RecordTable {
 public:
  using Record = R;
  R* GetRecord(int i) { return reinterpret_cast<R*>(GetRecordBytes(i)); }
  const R* GetRecord(int i) const { return reinterpret_cast<const R*>(GetRecordBytes(i)); }
  R* GetLast() { return reinterpret_cast<R*>(GetLastBytes()); }
  R* NextRecord(R* p) { return p + 1; }
  R* Append() { return reinterpret_cast<R*>(AppendBytes()); }
  R* AppendZeroed() { return reinterpret_cast<R*>(RecordTable::AppendZeroed()); }
  R* InsertAt(R* p) { return reinterpret_cast<R*>(InsertAtBytes(reinterpret_cast<std::uint8_t*>(p))); }
  R* Remove(R* p) { return reinterpret_cast<R*>(RemoveBytes(reinterpret_cast<std::uint8_t*>(p))); }
  int IndexOf(const R* p) const { return IndexOfBytes(reinterpret_cast<const std::uint8_t*>(p)); }
  R* begin() { return reinterpret_cast<R*>(GetRecords()); }
  R* end() { return begin() + GetCount(); }
  const R* begin() const { return reinterpret_cast<const R*>(GetRecords()); }
  const R* end() const { return begin() + GetCount(); }

 protected:
  void Alloc(int n) override { AllocBlock(n, R::kSize, R::kTableId); }
};

class SkaterSeasonLineTable : public TableOf<SkaterSeasonLine> {};
class SkaterTable : public TableOf<SkaterRecord> {};
class GameSkaterTable : public TableOf<GameSkater> {};
class GameSkaterHistoryTable : public TableOf<GameSkaterHistory> {};
class GoalieSeasonLineTable : public TableOf<GoalieSeasonLine> {};
class GoalieTable : public TableOf<GoalieRecord> {};
class GameGoalieTable : public TableOf<GameGoalie> {};
class GameGoalieHistoryTable : public TableOf<GameGoalieHistory> {};
class TeamSpecialTeamsTable : public TableOf<TeamSpecialTeams> {};
class TeamSeasonStatsTable : public TableOf<TeamSeasonStats> {};
class TeamTable : public TableOf<TeamRecord> {};
class GameTeamTable : public TableOf<GameTeam> {};
class TeamHistoryTable : public TableOf<TeamHistoryLine> {};
class CoachTable : public TableOf<CoachRecord> {};
class SkaterGameLineTable : public TableOf<SkaterGameLine> {};
class GoalieGameLineTable : public TableOf<GoalieGameLine> {};
class TeamGameStatsTable : public TableOf<TeamGameStats> {};
class UserGameLineTable : public TableOf<UserGameLine> {};
class SeasonInjuryTable : public TableOf<SeasonInjury> {};
class LineSlotTable : public TableOf<LineSlot> {};
class RosterSlotTable : public TableOf<RosterSlot> {};
class ScheduleTable : public TableOf<ScheduleRecord> {};
class LocationTable : public TableOf<LocationRecord> {};
class SeasonHeaderTable : public TableOf<SeasonHeader> {};
class LeagueDefTable : public TableOf<LeagueDef> {};
class ConferenceTable : public TableOf<ConferenceDef> {};
class DivisionTable : public TableOf<DivisionDef> {};
class GameHeaderTable : public TableOf<GameHeader> {};
class GoalLogTable : public TableOf<GoalLogEntry> {};
class GameInjuryTable : public TableOf<GameInjury> {};
class UserProfileTable : public TableOf<UserProfile> {};
class SkaterHistoryTable : public TableOf<SkaterHistoryLine> {};
class GoalieHistoryTable : public TableOf<GoalieHistoryLine> {};
class HeadToHeadTable : public TableOf<HeadToHeadRecord> {};
class RivalryTable : public TableOf<RivalryRecord> {};

// A new, empty table of the class that holds records of this id (null for ids that
// name no table).
std::unique_ptr<RecordTable> NewTableForId(int tableId);

}  // namespace league
