#pragma once
// Fixed-capacity tables of packed league records. A table owns one block of records,
// allocated once by Create and never reallocated; it never grows, so appending or
// inserting into a full table fails with null and the caller decides what that means.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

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

// Where a table draws its random records from: the low word of the performance
// counter in the game, a fixed number in tests.
class SeedSource {
 public:
  virtual ~SeedSource() = default;
  virtual std::uint32_t Seed() = 0;
};
// The game's seed source (the core's performance counter).
SeedSource& PerfCounterSeed();
// The same seed every time: for a tool or test that repeats one draw.
class FixedSeed : public SeedSource {
 public:
  explicit FixedSeed(std::uint32_t seed) : seed_(seed) {}
  std::uint32_t Seed() override { return seed_; }

 private:
  std::uint32_t seed_;
};
// A repeatable sequence of different seeds: the base first, then a 32-bit mix of the
// previous seed each time. For whatever reseeds once per game, so that every game
// draws differently and a run can still be repeated.
class SeedSequence : public SeedSource {
 public:
  explicit SeedSequence(std::uint32_t base) : base_(base), next_(base) {}
  std::uint32_t Seed() override;
  void Restart() { next_ = base_; }

 private:
  std::uint32_t base_, next_;
};

// A random record: the core generator is reseeded from the seed source, then record
// RandomRange(count) is taken. Null for an empty table.
std::uint8_t* PickRandomBytes(RecordTable& table, SeedSource& seeds);
template <class T>
typename T::Record* PickRandom(T& table, SeedSource& seeds) {
  return reinterpret_cast<typename T::Record*>(PickRandomBytes(table, seeds));
}

// The finders: linear scans from record 0 that never allocate. A list operation
// writes at most out.size() matches into out (an empty span only counts) and returns
// the number of matches.
template <class R>
class KeyedTable : public TableOf<R> {
 protected:
  R* FindKey(typename R::Field field, int key) {
    for (R& r : *this)
      if (r.Get(field) == key) return &r;
    return nullptr;
  }
  template <class Pred>
  int ListWhere(std::span<R*> out, Pred match) {
    int n = 0;
    for (R& r : *this) {
      if (!match(r)) continue;
      if (static_cast<std::size_t>(n) < out.size()) out[static_cast<std::size_t>(n)] = &r;
      ++n;
    }
    return n;
  }
};

// Roster and line-up slots share their key places (team byte 0, player in bytes 2-3,
// byte 1 the jersey number or the line slot), so one set of operations serves both.
template <class R>
class SlotTable : public KeyedTable<R> {
 public:
  R* Find(int team, int player) {
    for (R& r : *this)
      if (r.Get(R::teamId) == team && r.Get(R::playerId) == player) return &r;
    return nullptr;
  }
  R* FindByNumber(int team, int n) {
    for (R& r : *this)
      if (r.Get(R::teamId) == team && r.bytes[1] == n) return &r;
    return nullptr;
  }
  int ListTeam(std::span<R*> out, int team) {
    return this->ListWhere(out, [team](const R& r) { return r.Get(R::teamId) == team; });
  }
  int ListPlayer(std::span<R*> out, int player) {
    return this->ListWhere(out, [player](const R& r) { return r.Get(R::playerId) == player; });
  }
  int ListTeamPlayer(std::span<R*> out, int team, int player) {
    return this->ListWhere(
        out, [team, player](const R& r) { return r.Get(R::teamId) == team && r.Get(R::playerId) == player; });
  }
};

// League, conference and division tables share the 20-byte structure layout.
template <class R>
class StructureTable : public KeyedTable<R> {
 public:
  R* FindById(int id) { return this->FindKey(R::id, id); }
};
template <class R>
class StructureChildTable : public StructureTable<R> {
 public:
  int ListChildren(std::span<R*> out, int parent) {
    return this->ListWhere(out, [parent](const R& r) { return r.Get(R::parentId) == parent; });
  }
};

class SkaterSeasonLineTable : public KeyedTable<SkaterSeasonLine> {
 public:
  SkaterSeasonLine* FindByPlayer(int id) { return FindKey(SkaterSeasonLine::playerId, id); }
};
class SkaterTable : public KeyedTable<SkaterRecord> {
 public:
  SkaterRecord* FindByPlayer(int id) { return FindKey(SkaterRecord::playerId, id); }
  // A user-made skater from the editor's template: the smallest free id of 3650 to
  // 3799, the derived values completed. Null (nothing changed) when no id is free or
  // the table is full.
  SkaterRecord* CreateCustomSkater(const SkaterRecord& source);
};
class GameSkaterTable : public KeyedTable<GameSkater> {
 public:
  GameSkater* FindByPlayer(int id) { return FindKey(GameSkater::playerId, id); }
};
class GameSkaterHistoryTable : public KeyedTable<GameSkaterHistory> {
 public:
  GameSkaterHistory* FindByPlayer(int id) { return FindKey(GameSkaterHistory::playerId, id); }
};
class GoalieSeasonLineTable : public KeyedTable<GoalieSeasonLine> {
 public:
  GoalieSeasonLine* FindByGoalie(int id) { return FindKey(GoalieSeasonLine::playerId, id); }
};
class GoalieTable : public KeyedTable<GoalieRecord> {
 public:
  GoalieRecord* FindByGoalie(int id) { return FindKey(GoalieRecord::playerId, id); }
  // A user-made goalie (ids 3900 to 3949); its style flag is drawn from the core
  // generator's current state.
  GoalieRecord* CreateCustomGoalie(const GoalieRecord& source);
};
class GameGoalieTable : public KeyedTable<GameGoalie> {
 public:
  GameGoalie* FindByPlayer(int id) { return FindKey(GameGoalie::playerId, id); }
};
class GameGoalieHistoryTable : public KeyedTable<GameGoalieHistory> {
 public:
  GameGoalieHistory* FindByGoalie(int id) { return FindKey(GameGoalieHistory::playerId, id); }
};
class TeamSpecialTeamsTable : public KeyedTable<TeamSpecialTeams> {
 public:
  TeamSpecialTeams* FindByTeam(int id) { return FindKey(TeamSpecialTeams::teamId, id); }
};
class TeamSeasonStatsTable : public KeyedTable<TeamSeasonStats> {
 public:
  TeamSeasonStats* FindByTeam(int id) { return FindKey(TeamSeasonStats::teamId, id); }
};
class TeamTable : public KeyedTable<TeamRecord> {
 public:
  TeamRecord* FindByTeam(int id) { return FindKey(TeamRecord::teamId, id); }
  int ListDivision(std::span<TeamRecord*> out, int division) {
    return ListWhere(out, [division](const TeamRecord& r) { return r.Get(TeamRecord::divisionId) == division; });
  }
};
class GameTeamTable : public KeyedTable<GameTeam> {
 public:
  GameTeam* FindByTeam(int id) { return FindKey(GameTeam::teamId, id); }
};
class TeamHistoryTable : public KeyedTable<TeamHistoryLine> {
 public:
  TeamHistoryLine* FindByTeam(int id) { return FindKey(TeamHistoryLine::teamId, id); }
};
class CoachTable : public KeyedTable<CoachRecord> {
 public:
  CoachRecord* FindByTeam(int id) { return FindKey(CoachRecord::teamId, id); }
};
class SkaterGameLineTable : public KeyedTable<SkaterGameLine> {
 public:
  SkaterGameLine* FindByPlayer(int id) { return FindKey(SkaterGameLine::playerId, id); }
};
class GoalieGameLineTable : public KeyedTable<GoalieGameLine> {
 public:
  GoalieGameLine* FindByGoalie(int id) { return FindKey(GoalieGameLine::playerId, id); }
};
class TeamGameStatsTable : public KeyedTable<TeamGameStats> {
 public:
  TeamGameStats* FindByTeam(int id) { return FindKey(TeamGameStats::teamId, id); }
  // Record 0 (the away team) or 1 (the home team); null for any other index.
  TeamGameStats* GetSide(int i) { return i == 0 || i == 1 ? GetRecord(i) : nullptr; }
};
class UserGameLineTable : public TableOf<UserGameLine> {};
class SeasonInjuryTable : public KeyedTable<SeasonInjury> {
 public:
  SeasonInjury* FindByPlayer(int id) { return FindKey(SeasonInjury::playerId, id); }
};
class LineSlotTable : public SlotTable<LineSlot> {};
class RosterSlotTable : public SlotTable<RosterSlot> {};
class ScheduleTable : public KeyedTable<ScheduleRecord> {
 public:
  // The records of that day; the scan stops at the first later day (the schedule is
  // ordered by day).
  int ListDay(std::span<ScheduleRecord*> out, int day);
  ScheduleRecord* FindUnplayedGame(int away, int home, bool neededOnly);
  // Played meetings of a and b at either venue, with the wins of each and the ties.
  int CountMeetings(int a, int b, int& winsA, int& winsB, int& ties) const;
  // Played games the team won or lost, counted in 8 bits.
  int CountWins(int team) const;
  int CountLosses(int team) const;

  // The schedule statistics of one team: each a fresh pass over the played games in
  // table order, counted in 8 bits (the goal sums in full).
  int GoalsFor(int team) const;
  int GoalsAgainst(int team) const;
  int HomeWins(int team) const;
  int HomeLosses(int team) const;
  int HomeTies(int team) const;
  int AwayWins(int team) const;
  int AwayLosses(int team) const;
  int AwayTies(int team) const;
  // Among the team's last 10 played games (walking back from the last record).
  int LastTenWins(int team) const;
  int LastTenLosses(int team) const;
  int LastTenTies(int team) const;
  // The current streak over the games before the first open one: kind 0 winning, 1
  // unbeaten, 2 winless, 3 losing. No game gives (0, 0); ties alone are unbeaten.
  void CurrentStreak(int team, int& kind, int& length) const;
  int OvertimeWins(int team) const;
  int OvertimeLosses(int team) const;
  int OvertimeTies(int team) const;
  int LeadAfter1Wins(int team) const;
  int LeadAfter1Losses(int team) const;
  int LeadAfter1Ties(int team) const;
  int LeadAfter2Wins(int team) const;
  int LeadAfter2Losses(int team) const;
  int LeadAfter2Ties(int team) const;
  int TrailAfter1Wins(int team) const;
  int TrailAfter1Losses(int team) const;
  int TrailAfter1Ties(int team) const;
  int TrailAfter2Wins(int team) const;
  int TrailAfter2Losses(int team) const;
  int TrailAfter2Ties(int team) const;
  int LevelAfter1Wins(int team) const;
  int LevelAfter1Losses(int team) const;
  int LevelAfter1Ties(int team) const;
  int LevelAfter2Wins(int team) const;
  int LevelAfter2Losses(int team) const;
  int LevelAfter2Ties(int team) const;
  // A tie counts only when it had goals.
  int ScoredFirstWins(int team) const;
  int ScoredFirstLosses(int team) const;
  int ScoredFirstTies(int team) const;
  int OpponentFirstWins(int team) const;
  int OpponentFirstLosses(int team) const;
  int OpponentFirstTies(int team) const;
  // Against an opponent at or above .500 (its wins at least its losses, ties ignored).
  int WinsVsWinning(int team) const;
  int LossesVsWinning(int team) const;
  int TiesVsWinning(int team) const;
  int WinsVsLosing(int team) const;
  int LossesVsLosing(int team) const;
  int TiesVsLosing(int team) const;
  int LongestWinStreak(int team) const;
  int LongestLossStreak(int team) const;
  // Runs of wins and ties that hold a win (losses and ties that hold a loss).
  int LongestUnbeatenStreak(int team) const;
  int LongestWinlessStreak(int team) const;
};
class LocationTable : public KeyedTable<LocationRecord> {
 public:
  LocationRecord* FindByLocation(int id) { return FindKey(LocationRecord::locationId, id); }
};
class SeasonHeaderTable : public TableOf<SeasonHeader> {};
class LeagueDefTable : public StructureTable<LeagueDef> {};
class ConferenceTable : public StructureChildTable<ConferenceDef> {};
class DivisionTable : public StructureChildTable<DivisionDef> {};
class GameHeaderTable : public TableOf<GameHeader> {};

// Whether a goal of the given period (1, 2, ...) passes a filter: 0 every period, a
// positive filter that period only, -1 periods 1 to 3, -2 the fourth and later.
bool MatchPeriodFilter(int period, int filter);

class GoalLogTable : public TableOf<GoalLogEntry> {
 public:
  int CountGoals(int side, int periodFilter) const;
  bool IsTiedAfterRegulation() const { return CountGoals(0, -1) == CountGoals(1, -1); }
  // 0 without goals, 1 when the home team scored first, -1 when the away team did.
  int FirstGoalSide() const;
  // 0 level, -1 side 0 ahead, 1 side 1 ahead after the first (two) period(s).
  int LeadAfterPeriod1() const;
  int LeadAfterPeriod2() const;
  bool IsTyingGoalBy(int player) const;
  const GoalLogEntry* GameWinningGoal() const;
  // The player scored the game-winning goal.
  bool IsGameWinningScorer(int player) const {
    const GoalLogEntry* g = GameWinningGoal();
    return g && g->Get(GoalLogEntry::scorerId) == player;
  }
  int CountQuickGoals() const;
};
class GameInjuryTable : public KeyedTable<GameInjury> {
 public:
  GameInjury* FindByPlayer(int id) { return FindKey(GameInjury::playerId, id); }
};
class UserProfileTable : public TableOf<UserProfile> {
 public:
  UserProfile* FindByName(std::string_view name) {
    for (UserProfile& u : *this)
      if (u.Text(UserProfile::userName) == name) return &u;
    return nullptr;
  }
};
class SkaterHistoryTable : public KeyedTable<SkaterHistoryLine> {
 public:
  int FindAll(std::span<SkaterHistoryLine*> out, int player) {
    return ListWhere(out, [player](const SkaterHistoryLine& r) { return r.Get(SkaterHistoryLine::playerId) == player; });
  }
};
class GoalieHistoryTable : public KeyedTable<GoalieHistoryLine> {
 public:
  int FindAll(std::span<GoalieHistoryLine*> out, int player) {
    return ListWhere(out, [player](const GoalieHistoryLine& r) { return r.Get(GoalieHistoryLine::playerId) == player; });
  }
};
// The pair of two 7-bit team ids, in either order; null when a equals b.
template <class R>
class PairTable : public KeyedTable<R> {
 public:
  R* FindPair(int a, int b) {
    if (a == b) return nullptr;
    for (R& r : *this) {
      const int x = r.Get(R::teamA), y = r.Get(R::teamB);
      if ((x == a && y == b) || (x == b && y == a)) return &r;
    }
    return nullptr;
  }
};
class HeadToHeadTable : public PairTable<HeadToHeadRecord> {};
class RivalryTable : public PairTable<RivalryRecord> {};

// A new, empty table of the class that holds records of this id (null for ids that
// name no table).
std::unique_ptr<RecordTable> NewTableForId(int tableId);
// The same, created with room for `capacity` records.
std::unique_ptr<RecordTable> NewTableForId(int tableId, int capacity);

}  // namespace league
