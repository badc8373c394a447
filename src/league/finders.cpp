// The table operations that are more than a one-key scan: random picks, the player
// creators, the schedule counts and the goal-log queries.
#include <cstring>

#include "core/random.h"
#include "league/record_table.h"

namespace league {

namespace {
class PerfCounterSeedSource : public SeedSource {
 public:
  std::uint32_t Seed() override { return core::ReadPerfCounterLow(); }
};
}  // namespace

SeedSource& PerfCounterSeed() {
  static PerfCounterSeedSource source;
  return source;
}

// Returns the present seed and stores its mixed successor, so the same starting seed gives the
// same sequence again.
std::uint32_t SeedSequence::Seed() {
  const std::uint32_t seed = next_;
  // A bijective 32-bit mix: every seed leads to a different next one.
  std::uint32_t x = seed + 0x9E3779B9u;
  // Adding a constant, xoring with a right shift of itself and multiplying by an odd number can
  // each be undone in 32 bits, so no two seeds share a successor.
  x = (x ^ (x >> 16)) * 0x7FEB352Du;
  x = (x ^ (x >> 15)) * 0x846CA68Bu;
  next_ = x ^ (x >> 16);
  return seed;
}

// Reseeds before the draw, so the seed source and the record count decide the pick, not earlier
// draws.
std::uint8_t* PickRandomBytes(RecordTable& table, SeedSource& seeds) {
  if (table.GetCount() <= 0) return nullptr;  // no record to draw, and no division by zero
  core::SeedRandom(seeds.Seed());
  return table.GetRecordBytes(static_cast<int>(core::RandomRange(static_cast<std::uint32_t>(table.GetCount()))));
}

namespace {
// The smallest id of [first, last] that no record uses, or -1.
template <class Table, class Field>
int FreeId(Table& table, Field field, int first, int last) {
  // Walks the whole table for each candidate id. With 3650 and 3652 in use, a search from 3650
  // returns 3651.
  for (int id = first; id <= last; ++id) {
    bool used = false;
    for (const auto& r : table)
      if (r.Get(field) == id) {
        used = true;
        break;
      }
    if (!used) return id;
  }
  return -1;
}

// Every text slot of a copied template ends inside its capacity.
template <class R>
void TerminateTexts(R& r) {
  for (const FieldDesc& f : R::kLayout.fields)
    if (f.IsText()) r.bytes[f.at + f.width - 1] = 0;
}
}  // namespace

// Copies the template, then gives the copy its own id from 3650 to 3799, clears its draft and card
// data and derives several fields from others. Returns null when the ids or the table's places are
// used up.
SkaterRecord* SkaterTable::CreateCustomSkater(const SkaterRecord& source) {
  // Looked up before Append, so running out of ids leaves no unfinished record in the table.
  const int id = FreeId(*this, SkaterRecord::playerId, 3650, 3799);
  if (id < 0) return nullptr;
  SkaterRecord* s = Append();
  if (!s) return nullptr;
  std::memcpy(s->bytes, source.bytes, sizeof s->bytes);
  TerminateTexts(*s);
  s->Set(SkaterRecord::playerId, id);
  for (SkaterRecord::Field f : {SkaterRecord::secondNumber, SkaterRecord::draftRound, SkaterRecord::draftOverall,
                                SkaterRecord::draftKind, SkaterRecord::seasonEligible, SkaterRecord::F3,
                                SkaterRecord::flag46})
    s->Set(f, 0);
  s->Set(SkaterRecord::created, 1);
  s->Set(SkaterRecord::draftYear, 1999);
  s->Set(SkaterRecord::value25, 99);
  // Must come before d1 is read below, because D2 and D5 are computed from the new D1.
  s->Set(SkaterRecord::D1, s->Get(SkaterRecord::R4));
  s->SetText(SkaterRecord::cardCode, "");
  s->SetText(SkaterRecord::cardLongText, "");
  s->SetText(SkaterRecord::draftTeam, "");
  const int r2 = s->Get(SkaterRecord::R2), r5 = s->Get(SkaterRecord::R5), r6 = s->Get(SkaterRecord::R6);
  const int d1 = s->Get(SkaterRecord::D1), d4 = s->Get(SkaterRecord::D4);
  s->Set(SkaterRecord::R3, r2);
  s->Set(SkaterRecord::D2, d1);
  // Integer halves drop the remainder: 75 and 80 give 77.
  s->Set(SkaterRecord::D3, (r5 + r6) / 2);
  s->Set(SkaterRecord::D5, (d4 + d1) / 2);
  const int c = (r2 + r6) / 2;
  // Above 80 gives 1, 60 to 80 gives 0, below 60 gives 2. R2 of 90 and R6 of 73 make 81, so C1
  // becomes 1.
  s->Set(SkaterRecord::C1, c > 80 ? 1 : c >= 60 ? 0 : 2);
  s->Set(SkaterRecord::F1, r5 >= 81 ? 1 : 0);
  s->Set(SkaterRecord::F2, d4 >= 91 ? 1 : 0);
  s->Set(SkaterRecord::F4, 0);
  return s;
}

// Works like CreateCustomSkater with ids 3900 to 3949, but also draws a style flag. The generator
// is not seeded here, so the flag depends on its present state.
GoalieRecord* GoalieTable::CreateCustomGoalie(const GoalieRecord& source) {
  const int id = FreeId(*this, GoalieRecord::playerId, 3900, 3949);
  if (id < 0) return nullptr;
  GoalieRecord* g = Append();
  if (!g) return nullptr;
  std::memcpy(g->bytes, source.bytes, sizeof g->bytes);
  TerminateTexts(*g);
  g->Set(GoalieRecord::playerId, id);
  for (GoalieRecord::Field f : {GoalieRecord::secondNumber, GoalieRecord::draftRound, GoalieRecord::draftOverall,
                                GoalieRecord::draftKind, GoalieRecord::seasonEligible, GoalieRecord::F3,
                                GoalieRecord::flag46, GoalieRecord::D1, GoalieRecord::goalieStyle})
    g->Set(f, 0);
  g->Set(GoalieRecord::created, 1);
  g->Set(GoalieRecord::position, 6);
  g->Set(GoalieRecord::draftYear, 1999);
  g->Set(GoalieRecord::value25, 99);
  g->SetText(GoalieRecord::cardLongText, "");
  g->SetText(GoalieRecord::cardCode, "");
  g->SetText(GoalieRecord::draftTeam, "");
  // At most one style flag: each in turn is set by a non-zero draw of seven.
  bool set = false;
  // Runs through all seven flags even after one is set, to clear those copied from the template.
  // The drawing stops at the first success, and seven zero draws leave no flag set. The flags must
  // be consecutive fields from goalieFlag0 on.
  for (int flag = 0; flag < 7; ++flag) {
    const auto field = static_cast<GoalieRecord::Field>(GoalieRecord::goalieFlag0 + flag);
    g->Set(field, 0);
    if (!set && core::RandomRange(7) != 0) {
      g->Set(field, 1);
      set = true;
    }
  }
  return g;
}

// Returns how many games the day has, even when out is too small: five games with room for three
// fill three places and return 5, so callers must limit their reading to out.size().
int ScheduleTable::ListDay(std::span<ScheduleRecord*> out, int day) {
  int n = 0;
  for (ScheduleRecord& r : *this) {
    const int d = r.Get(ScheduleRecord::day);
    // Relies on the table being in day order; a game stored after a later day would be missed.
    if (d > day) break;
    if (d != day) continue;
    if (static_cast<std::size_t>(n) < out.size()) out[static_cast<std::size_t>(n)] = &r;
    ++n;
  }
  return n;
}

// Gives the first match in table order. The sides matter: a game with the two teams swapped does
// not match.
ScheduleRecord* ScheduleTable::FindUnplayedGame(int away, int home, bool neededOnly) {
  for (ScheduleRecord& r : *this) {
    if (r.Get(ScheduleRecord::awayTeam) != away || r.Get(ScheduleRecord::homeTeam) != home) continue;
    if (r.Get(ScheduleRecord::played)) continue;
    if (neededOnly && r.Get(ScheduleRecord::notNeeded)) continue;
    return &r;
  }
  return nullptr;
}

// Turns every score to the view of a and b, whoever was at home. With a 3 and b 5, team 5 losing 2
// to 4 away at team 3 gives goalsA 4 and goalsB 2, a win for a.
int ScheduleTable::CountMeetings(int a, int b, int& winsA, int& winsB, int& ties) const {
  winsA = winsB = ties = 0;
  int meetings = 0;
  for (const ScheduleRecord& r : *this) {
    if (!r.Get(ScheduleRecord::played)) continue;
    const int away = r.Get(ScheduleRecord::awayTeam), home = r.Get(ScheduleRecord::homeTeam);
    int goalsA, goalsB;
    if (away == a && home == b) {
      goalsA = r.Get(ScheduleRecord::awayGoals);
      goalsB = r.Get(ScheduleRecord::homeGoals);
    } else if (away == b && home == a) {
      goalsA = r.Get(ScheduleRecord::homeGoals);
      goalsB = r.Get(ScheduleRecord::awayGoals);
    } else {
      continue;
    }
    ++meetings;
    if (goalsA > goalsB) ++winsA;
    else if (goalsB > goalsA) ++winsB;
    else ++ties;
  }
  return meetings;
}

namespace {
// The comparisons are strict, so a tie counts neither as a win nor as a loss. The count is kept in
// a byte and wraps after 255.
int CountResults(const ScheduleTable& t, int team, bool wins) {
  std::uint8_t n = 0;
  for (const ScheduleRecord& r : t) {
    if (!r.Get(ScheduleRecord::played)) continue;
    const int away = r.Get(ScheduleRecord::awayTeam), home = r.Get(ScheduleRecord::homeTeam);
    const int ag = r.Get(ScheduleRecord::awayGoals), hg = r.Get(ScheduleRecord::homeGoals);
    if (away == team && (wins ? ag > hg : ag < hg)) ++n;
    if (home == team && (wins ? hg > ag : hg < ag)) ++n;
  }
  return n;
}
}  // namespace

int ScheduleTable::CountWins(int team) const { return CountResults(*this, team, true); }
int ScheduleTable::CountLosses(int team) const { return CountResults(*this, team, false); }

// A filter of 0 takes every period, a positive one just that period, -1 periods 1 to 3 and -2
// period 4 onward; other negative values match nothing.
bool MatchPeriodFilter(int period, int filter) {
  if (filter == 0) return true;
  if (filter > 0) return period == filter;
  if (filter == -1) return period >= 1 && period <= 3;
  if (filter == -2) return period >= 4;
  return false;
}

namespace {
// Periods are stored from 0, while the filters count from 1.
int PeriodOf(const GoalLogEntry& e) { return e.Get(GoalLogEntry::periodBits) + 1; }
}  // namespace

int GoalLogTable::CountGoals(int side, int periodFilter) const {
  int n = 0;
  for (const GoalLogEntry& e : *this)
    if (e.Get(GoalLogEntry::side) == side && MatchPeriodFilter(PeriodOf(e), periodFilter)) ++n;
  return n;
}

// Gives 0 for an empty log, 1 for side 1 and -1 otherwise, the same signs as Lead. The first
// record is taken as the first goal, so entries must be added in scoring order.
int GoalLogTable::FirstGoalSide() const {
  const GoalLogEntry* first = GetRecord(0);
  if (!first) return 0;
  return first->Get(GoalLogEntry::side) == 1 ? 1 : -1;
}

namespace {
int Lead(int side0, int side1) { return side0 == side1 ? 0 : side0 > side1 ? -1 : 1; }
}  // namespace

int GoalLogTable::LeadAfterPeriod1() const { return Lead(CountGoals(0, 1), CountGoals(1, 1)); }
int GoalLogTable::LeadAfterPeriod2() const {
  return Lead(CountGoals(0, 1) + CountGoals(0, 2), CountGoals(1, 1) + CountGoals(1, 2));
}

// The goal in question must already be logged, as the last entry, because the totals compared here
// include it.
bool GoalLogTable::IsTyingGoalBy(int player) const {
  const GoalLogEntry* last = GetRecord(GetCount() - 1);
  if (!last) return false;
  return CountGoals(0, 0) == CountGoals(1, 0) && last->Get(GoalLogEntry::scorerId) == player &&
         last->Get(GoalLogEntry::scorerIsGoalie) == 0;
}

// Finds the winner's goal that first passed the loser's final total: at 5 to 2 it is the winner's
// third. A level score has none.
const GoalLogEntry* GoalLogTable::GameWinningGoal() const {
  const int side0 = CountGoals(0, 0), side1 = CountGoals(1, 0);
  if (side0 == side1) return nullptr;
  const int winner = side0 > side1 ? 0 : 1;
  const int loserGoals = side0 > side1 ? side1 : side0;
  int seen = 0;
  for (const GoalLogEntry& e : *this)
    if (e.Get(GoalLogEntry::side) == winner && ++seen == loserGoals + 1) return &e;
  return nullptr;
}

// Counts the last goal and the same side's earlier ones in that period up to a minute before it; a
// log of fewer than two goals gives 1.
int GoalLogTable::CountQuickGoals() const {
  if (GetCount() < 2) return 1;
  const GoalLogEntry& last = *GetRecord(GetCount() - 1);
  const int minute = last.Get(GoalLogEntry::minute), second = last.Get(GoalLogEntry::second);
  int n = 1;
  for (int i = 0; i < GetCount() - 1; ++i) {
    const GoalLogEntry& e = *GetRecord(i);
    if (e.Get(GoalLogEntry::side) != last.Get(GoalLogEntry::side) ||
        e.Get(GoalLogEntry::periodBits) != last.Get(GoalLogEntry::periodBits))
      continue;
    const int m = e.Get(GoalLogEntry::minute);
    // With the last goal at 5:10, one at 4:20 counts (10 <= 20) and one at 4:05 does not; exactly
    // 60 seconds, 4:10, still counts.
    if (m == minute || (minute == m + 1 && second <= e.Get(GoalLogEntry::second))) ++n;
  }
  return n;
}

}  // namespace league
