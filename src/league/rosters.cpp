// Line-ups, rosters and trades: who is dressed for a team, the lists of the roster
// screens, jersey numbers and the changes the roster screens make. Every change runs
// under a guard that copies the four slot tables first and puts them back when a step
// is refused, so a change is whole or absent.
#include "league/rosters.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <vector>

#include "core/random.h"
#include "league/game_queries.h"
#include "league/league.h"
#include "league/stat_fields.h"

namespace league {

namespace {

// Search order for a goalie's free number, front first. The loops write 101 entries, each number
// from 0 to 100 once, so kJerseyGoalieOrderLength must be at least 101. A longer array would end
// in extra zeros, and a number left out here could not be handed out by FirstFreeJersey.
constexpr std::array<std::uint8_t, kJerseyGoalieOrderLength> MakeGoalieOrder() {
  std::array<std::uint8_t, kJerseyGoalieOrderLength> o{};
  std::size_t i = 0;
  for (int n : {1, 30, 31, 33, 35, 32, 34, 29, 28, 27}) o[i++] = static_cast<std::uint8_t>(n);
  for (int n = 36; n <= 49; ++n) o[i++] = static_cast<std::uint8_t>(n);
  for (int n = 20; n <= 26; ++n) o[i++] = static_cast<std::uint8_t>(n);
  for (int n = 50; n <= 98; ++n) o[i++] = static_cast<std::uint8_t>(n);
  for (int n = 2; n <= 19; ++n) o[i++] = static_cast<std::uint8_t>(n);
  for (int n : {99, 100, 0}) o[i++] = static_cast<std::uint8_t>(n);
  return o;
}
// The skater order covers the same 0 to 100 in 20 + 8 + 69 + 4 = 101 entries. The numbers 1, 99,
// 100 and 0 stand last, so a skater is given one of them only when the rest are taken on his team.
constexpr std::array<std::uint8_t, kJerseySkaterOrderLength> MakeSkaterOrder() {
  std::array<std::uint8_t, kJerseySkaterOrderLength> o{};
  std::size_t i = 0;
  for (int n = 10; n <= 29; ++n) o[i++] = static_cast<std::uint8_t>(n);
  for (int n = 2; n <= 9; ++n) o[i++] = static_cast<std::uint8_t>(n);
  for (int n = 30; n <= 98; ++n) o[i++] = static_cast<std::uint8_t>(n);
  for (int n : {1, 99, 100, 0}) o[i++] = static_cast<std::uint8_t>(n);
  return o;
}

}  // namespace

const std::array<std::uint8_t, kJerseyGoalieOrderLength> kGoalieJerseyOrder = MakeGoalieOrder();
const std::array<std::uint8_t, kJerseySkaterOrderLength> kSkaterJerseyOrder = MakeSkaterOrder();

// Both ends of a group's range belong to it, and the first match wins. A slot outside the groups
// gives null, which callers must handle: SetLineSlot then skips the swap, and RemovePlayerFromTeam
// skips the unit check.
const LineGroup* FindLineGroup(int lineSlot) {
  for (const LineGroup& g : kLineGroups)
    if (lineSlot >= g.first && lineSlot <= g.last) return &g;
  return nullptr;
}

namespace {

// Skater and goalie master records keep their shared fields at the same places, so
// the skater descriptors read either kind.
std::int32_t Field(const std::uint8_t* bytes, SkaterRecord::Field f) {
  return GetField(bytes, SkaterRecord::Describe(f));
}
std::string_view TextField(const std::uint8_t* bytes, SkaterRecord::Field f) {
  return GetText(bytes, SkaterRecord::Describe(f));
}

// The result 1 means that a ranks before b, and the list and sort code here tests for exactly 1.
// The larger number therefore comes first: 30 against 9 gives 1, so number keys sort downwards.
int CompareNumbers(std::int32_t a, std::int32_t b) { return a > b ? 1 : a < b ? -1 : 0; }
// Uses the same convention as CompareNumbers. With ascending set, "Adams" against "Baker" compares
// below zero, gives 1 and ranks first; without it the sign is turned and "Baker" ranks first.
// Equal texts give 0 either way.
int CompareTexts(std::string_view a, std::string_view b, bool ascending) {
  const int c = a.compare(b);
  const int r = c < 0 ? 1 : c > 0 ? -1 : 0;
  return ascending ? r : -r;
}

// The position in this array is the sort key: entry 0 answers key 0 and entry 22 answers key 22.
// Inserting or moving an entry renumbers the keys behind it and breaks the range tests in
// ComparePlayerRecords.
constexpr SkaterRecord::Field kNumberKeys[] = {
    SkaterRecord::birthYear,  SkaterRecord::draftYear,      SkaterRecord::weight,      SkaterRecord::flag23,
    SkaterRecord::handedness, SkaterRecord::heightFeet,     SkaterRecord::heightInches, SkaterRecord::birthMonth,
    SkaterRecord::birthDay,   SkaterRecord::draftRound,     SkaterRecord::draftKind,   SkaterRecord::draftOverall,
    SkaterRecord::R1,         SkaterRecord::R7,             SkaterRecord::D1,          SkaterRecord::F3,
    SkaterRecord::value45,    SkaterRecord::seasonEligible, SkaterRecord::created,     SkaterRecord::value25,
    SkaterRecord::position,   SkaterRecord::flag46,         SkaterRecord::secondNumber,
};

// Text keys carry their own direction because they don't all run the same way, unlike the number
// keys, which put the larger value first.
struct TextKey {
  SkaterRecord::Field field;
  bool ascending;
};
// Entry i answers key 23 + i, so the eight entries cover keys 23 to 30. A new entry must come with
// a change to that range in ComparePlayerRecords, where 31 and 32 are already in use.
constexpr TextKey kTextKeys[] = {
    {SkaterRecord::cardLongText, true}, {SkaterRecord::firstName, true}, {SkaterRecord::lastName, true},
    {SkaterRecord::cardText, false},    {SkaterRecord::cardCode, false}, {SkaterRecord::cardNote, false},
    {SkaterRecord::draftTeam, false},   {SkaterRecord::shortFirstName, true},
};

// Feet and inches are joined so that one comparison is enough: 6 feet 1 gives 73 and ranks above 5
// feet 11, which gives 71.
int HeightInInches(const std::uint8_t* b) {
  return Field(b, SkaterRecord::heightFeet) * 12 + Field(b, SkaterRecord::heightInches);
}

}  // namespace

// An empty reference answers -1 instead of reading through null.
int PlayerRef::PlayerId() const {
  const std::uint8_t* b = Bytes();
  return b ? Field(b, SkaterRecord::playerId) : -1;
}

// Gives 1 when a ranks before b, -1 for the reverse and 0 for a tie. An empty reference or an
// unknown key also counts as a tie, so a list sorted by such a key keeps the order it had. Key 31
// puts goalies before skaters and key 32 puts the taller player first.
int ComparePlayerRecords(const PlayerRef& a, const PlayerRef& b, int key) {
  const std::uint8_t* x = a.Bytes();
  const std::uint8_t* y = b.Bytes();
  if (!x || !y) return 0;
  if (key >= 0 && key <= 22) return CompareNumbers(Field(x, kNumberKeys[key]), Field(y, kNumberKeys[key]));
  if (key >= 23 && key <= 30) {
    const TextKey& t = kTextKeys[key - 23];
    return CompareTexts(TextField(x, t.field), TextField(y, t.field), t.ascending);
  }
  if (key == 31) return CompareNumbers(a.IsGoalie() ? 1 : 0, b.IsGoalie() ? 1 : 0);
  if (key == 32) return CompareNumbers(HeightInInches(x), HeightInInches(y));
  return 0;
}

namespace {

// The slot tables of one kind of player, as the mode picks them.
LineSlotTable* LinesOf(const League& l, bool goalie) {
  // The result can be null when the mode offers no such table, so callers test it before use.
  const SlotTables t = TeamSlotTables(l);
  return goalie ? t.goalieLines : t.skaterLines;
}
RosterSlotTable* RosterOf(const League& l, bool goalie) {
  const SlotTables t = TeamSlotTables(l);
  return goalie ? t.goalieRoster : t.skaterRoster;
}

// At most one of the two pointers is set, according to the kind asked for. When the table is
// absent or doesn't hold the player, both stay null and the reference tests as false.
PlayerRef MasterOf(const League& l, int player, bool goalie) {
  PlayerRef r;
  if (goalie) {
    auto* t = l.Get<GoalieTable>(slot::kGoalies);
    r.goalie = t ? t->FindByGoalie(player) : nullptr;
  } else {
    auto* t = l.Get<SkaterTable>(slot::kSkaters);
    r.skater = t ? t->FindByPlayer(player) : nullptr;
  }
  return r;
}

// The distinct players of the team with a line slot below 100, in table order.
template <class Visit>
void ForEachDressed(const LineSlotTable* lines, int team, Visit visit) {
  if (!lines) return;
  // One bit for each player id from 0 to 4095. The test call throws for a larger id, so ids in the
  // line table must stay in that range; SetLineSlot refuses others.
  std::bitset<4096> seen;
  for (const LineSlot& s : *lines) {
    if (s.Get(LineSlot::teamId) != team || s.Get(LineSlot::lineSlot) >= kLineSlotNotDressed) continue;
    const int player = s.Get(LineSlot::playerId);
    // A player can hold several line slots at once, such as places in different units. He is
    // handed on at his first slot and passed over at later ones, so CountDressed counts players
    // and not slots.
    if (seen.test(static_cast<std::size_t>(player))) continue;
    seen.set(static_cast<std::size_t>(player));
    visit(player);
  }
}

int CountDressed(const LineSlotTable* lines, int team) {
  int n = 0;
  ForEachDressed(lines, team, [&n](int) { ++n; });
  return n;
}

// The stable insertion of the player lists: before the first placed record the new
// one ranks first against; a full span keeps the records that rank first.
template <class Compare>
void InsertPlayer(std::span<PlayerRef> out, std::size_t& count, PlayerRef r, Compare compare) {
  // Starts from the end, so a record that beats none of the placed ones goes last. Since only a
  // result of 1 stops the search, a tie lands behind the records already there, which keeps the
  // list stable.
  std::size_t at = count;
  for (std::size_t i = 0; i < count; ++i)
    if (compare(r, out[i]) == 1) {
      at = i;
      break;
    }
  // True when the span is full and the new record ranks behind all of it, and also for an empty
  // span. The record is dropped, though callers still count it in their totals.
  if (at >= out.size()) return;
  // In a full span the shift overwrites the last record. With room for three and A, C, D placed, B
  // goes to index 1, C moves to index 2 and D falls out, leaving A, B, C and a count of 3.
  const std::size_t last = count < out.size() ? count : out.size() - 1;
  for (std::size_t i = last; i > at; --i) out[i] = out[i - 1];
  out[at] = r;
  if (count < out.size()) ++count;
}

int ByLastName(const PlayerRef& a, const PlayerRef& b) { return ComparePlayerRecords(a, b, kPlayerKeyLastName); }

// The master records that pass a filter, by last name, skaters then goalies.
template <class Accept>
int ListMasters(const League& l, std::span<PlayerRef> out, Accept accept) {
  // Counts each accepted record, placed or not, so a result above the span's size tells the caller
  // that the list was cut short.
  int total = 0;
  std::size_t placed = 0;
  if (auto* skaters = l.Get<SkaterTable>(slot::kSkaters))
    for (SkaterRecord& s : *skaters) {
      PlayerRef r{&s, nullptr};
      if (!accept(r)) continue;
      ++total;
      InsertPlayer(out, placed, r, ByLastName);
    }
  // Goalies are sorted on their own in the space behind the skaters. If the skaters fill the span,
  // this part is empty and goalies are counted without being placed.
  std::span<PlayerRef> rest = out.subspan(placed);
  std::size_t placedGoalies = 0;
  if (auto* goalies = l.Get<GoalieTable>(slot::kGoalies))
    for (GoalieRecord& g : *goalies) {
      PlayerRef r{nullptr, &g};
      if (!accept(r)) continue;
      ++total;
      InsertPlayer(rest, placedGoalies, r, ByLastName);
    }
  return total;
}

// A copy of a table's records, put back unless the change is kept.
class TableCopy {
 public:
  // Saves the records in use, count times record size, and not the table's whole capacity. A null
  // table is allowed and makes the later restore do nothing.
  explicit TableCopy(RecordTable* t) : table_(t) {
    if (!t) return;
    count_ = t->GetCount();
    const std::size_t n = static_cast<std::size_t>(count_) * static_cast<std::size_t>(t->GetRecordSize());
    bytes_.assign(t->GetRecords(), t->GetRecords() + n);
  }
  // Puts back the bytes first and then the count. Records added since the copy fall outside the
  // restored count, and removed ones are inside it again. The copy skips an empty vector, whose
  // data pointer may be null.
  void Restore() {
    if (!table_) return;
    if (!bytes_.empty()) std::memcpy(table_->GetRecords(), bytes_.data(), bytes_.size());
    table_->SetCount(count_);
  }

 private:
  RecordTable* table_;
  std::vector<std::uint8_t> bytes_;
  int count_ = 0;
};

// Undoes the work of a scope unless Keep was called, so an early return with a refusal needs no
// clean-up of its own. Guards nest: one in AddPlayerToTeam may keep its step, and the outer one in
// TradePlayers can still undo the whole trade. It covers the four slot tables and not the master
// or season tables.
class SlotTablesGuard {
 public:
  explicit SlotTablesGuard(const League& l)
      : tables_(TeamSlotTables(l)),
        copies_{TableCopy(tables_.skaterLines), TableCopy(tables_.goalieLines), TableCopy(tables_.skaterRoster),
                TableCopy(tables_.goalieRoster)} {}
  ~SlotTablesGuard() {
    if (!kept_)
      for (TableCopy& c : copies_) c.Restore();
  }
  // Meant for the return statement: it runs before the guard's destructor, which then finds kept_
  // set and leaves the tables as changed.
  RosterStatus Keep(RosterStatus s = RosterStatus::kDone) {
    kept_ = true;
    return s;
  }

 private:
  // Must stay declared before copies_, because members are built in declaration order and the
  // copies are made from these pointers.
  SlotTables tables_;
  std::array<TableCopy, 4> copies_;
  bool kept_ = false;
};

// A new line slot after the team's last record with a lower number; before the
// team's first record when it has none lower; at the end for a team without slots.
LineSlot* InsertLineSlot(LineSlotTable& t, int team, int lineSlot, int player) {
  // Keeps a team's slots in rising order. If its records are for slots 1, 2 and 5, a new slot 3
  // goes straight behind slot 2. A new slot below the lowest goes to the place of the team's first
  // record.
  int after = -1, first = -1;
  for (int i = 0; i < t.GetCount(); ++i) {
    const LineSlot* s = t.GetRecord(i);
    if (s->Get(LineSlot::teamId) != team) continue;
    if (first < 0) first = i;
    if (s->Get(LineSlot::lineSlot) < lineSlot) after = i;
  }
  const int at = after >= 0 ? after + 1 : first >= 0 ? first : t.GetCount();
  // Inserting may move the records behind it, so pointers into the table that were taken earlier
  // must not be used afterwards. The new record is cleared before it is filled, which leaves its
  // other fields at zero.
  LineSlot* s = at == t.GetCount() ? t.Append() : t.InsertAt(t.GetRecord(at));
  if (!s) return nullptr;
  std::memset(s->bytes, 0, sizeof s->bytes);
  s->Set(LineSlot::teamId, team);
  s->Set(LineSlot::lineSlot, lineSlot);
  s->Set(LineSlot::playerId, player);
  return s;
}

// Both ends are tried, lowest first. The result is -1 when each number in the range is taken.
int FirstFreeSlot(LineSlotTable& t, int team, int from, int to) {
  for (int n = from; n <= to; ++n)
    if (!t.FindByNumber(team, n)) return n;
  return -1;
}

// Both ends of the range count, and 0 to 255 asks for a slot of any sort, dressed or not. The
// record passed as except is left out by its address, so a caller can ask about the other slots
// while it is filling that one.
bool HoldsSlotIn(LineSlotTable& t, int team, int player, int from, int to, const LineSlot* except) {
  for (const LineSlot& s : t)
    if (&s != except && s.Get(LineSlot::teamId) == team && s.Get(LineSlot::playerId) == player) {
      const int n = s.Get(LineSlot::lineSlot);
      if (n >= from && n <= to) return true;
    }
  return false;
}

// Removes every record of the team (or of every team with team -1) and player whose
// line slot lies in [from, to].
void RemoveSlots(LineSlotTable& t, int team, int player, int from, int to) {
  // The index stays put after a removal because the following record has moved into that place.
  // Stepping on would skip it, and a player's neighbouring slots could survive.
  for (int i = 0; i < t.GetCount();) {
    LineSlot* s = t.GetRecord(i);
    const int n = s->Get(LineSlot::lineSlot);
    if ((team < 0 || s->Get(LineSlot::teamId) == team) && s->Get(LineSlot::playerId) == player && n >= from &&
        n <= to)
      t.Remove(s);
    else
      ++i;
  }
}

// Takes out each matching record and not just the first, with the same rule of not stepping on
// after a removal.
void RemoveRosterSlots(RosterSlotTable& t, int team, int player) {
  for (int i = 0; i < t.GetCount();) {
    RosterSlot* r = t.GetRecord(i);
    if (r->Get(RosterSlot::teamId) == team && r->Get(RosterSlot::playerId) == player)
      t.Remove(r);
    else
      ++i;
  }
}

bool TeamExists(const League& l, int team) {
  auto* teams = l.Get<TeamTable>(slot::kTeams);
  return teams && teams->FindByTeam(team);
}

// A team without a league definition gives -1, which keeps it apart from league id 0, the one
// IsFreeAgent asks about.
int LeagueIdOf(const League& l, int team) {
  const LeagueDef* d = l.GetTeamLeague(team);
  return d ? d->Get(LeagueDef::id) : -1;
}

}  // namespace

int League::CountDressedSkaters(int team) const { return CountDressed(LinesOf(*this, false), team); }
int League::CountDressedGoalies(int team) const { return CountDressed(LinesOf(*this, true), team); }

// Goes from the distinct dressed players to their master records and ranks those by last name. A
// slot whose player has no master record is passed over and not counted. The result can exceed the
// span's size, so callers must limit it before they index the span.
int League::ListLineupSkaters(std::span<SkaterRecord*> out, int team) const {
  auto* masters = Get<SkaterTable>(slot::kSkaters);
  if (!masters) return 0;
  int total = 0;
  std::size_t placed = 0;
  ForEachDressed(LinesOf(*this, false), team, [&](int player) {
    SkaterRecord* s = masters->FindByPlayer(player);
    if (!s) return;
    ++total;
    InsertRanked(out, placed, s, [](const SkaterRecord& a, const SkaterRecord& b) {
      return CompareTexts(a.Text(SkaterRecord::lastName), b.Text(SkaterRecord::lastName), true);
    });
  });
  return total;
}

// Works as ListLineupSkaters does, with the goalie tables: the result counts the goalies found and
// not the pointers written.
int League::ListLineupGoalies(std::span<GoalieRecord*> out, int team) const {
  auto* masters = Get<GoalieTable>(slot::kGoalies);
  if (!masters) return 0;
  int total = 0;
  std::size_t placed = 0;
  ForEachDressed(LinesOf(*this, true), team, [&](int player) {
    GoalieRecord* g = masters->FindByGoalie(player);
    if (!g) return;
    ++total;
    InsertRanked(out, placed, g, [](const GoalieRecord& a, const GoalieRecord& b) {
      return CompareTexts(a.Text(GoalieRecord::lastName), b.Text(GoalieRecord::lastName), true);
    });
  });
  return total;
}

namespace {

// The team's line-up in line-slot table order, skaters then goalies, handed to visit.
template <class Visit>
void ForEachLineupPlayer(const League& l, int team, Visit visit) {
  // Skaters must be finished before the first goalie is visited. ListLineupPlayers and
  // ListCreatedLineupPlayers rely on it when they split their span in two.
  for (bool goalie : {false, true})
    ForEachDressed(LinesOf(l, goalie), team, [&](int player) {
      const PlayerRef r = MasterOf(l, player, goalie);
      if (r) visit(r);
    });
}

}  // namespace

int League::ListLineupPlayers(std::span<PlayerRef> out, int team) const {
  int total = 0;
  std::size_t placed = 0, placedGoalies = 0;
  std::span<PlayerRef> goalies;
  bool skatersDone = false;
  ForEachLineupPlayer(*this, team, [&](const PlayerRef& r) {
    ++total;
    if (!r.IsGoalie()) {
      InsertPlayer(out, placed, r, ByLastName);
      return;
    }
    // The first goalie shows that the skaters are complete, so placed is final and the rest of the
    // span can be cut off for goalies. With 20 skaters in a span of 25, goalies get the last 5
    // places.
    if (!skatersDone) {
      goalies = out.subspan(placed);
      skatersDone = true;
    }
    InsertPlayer(goalies, placedGoalies, r, ByLastName);
  });
  return total;
}

// Keeps the order of the slot table and stops writing at the end of the span, but goes on
// counting.
int League::ListLineupPlayersUnsorted(std::span<PlayerRef> out, int team) const {
  int total = 0;
  ForEachLineupPlayer(*this, team, [&](const PlayerRef& r) {
    if (static_cast<std::size_t>(total) < out.size()) out[static_cast<std::size_t>(total)] = r;
    ++total;
  });
  return total;
}

namespace {

// The player order of SortPlayerRecords: keys 33 and 34 look at the league, the
// others at the records.
struct PlayerOrder {
  const League& league;
  int team;
  int key;
  // A player without a roster slot on this team gets -1. As the larger number ranks first, he
  // comes behind those with a number.
  int Jersey(const PlayerRef& r) const {
    const RosterSlot* s = r.IsGoalie() ? league.FindGoalieRosterSlot(team, r.PlayerId())
                                       : league.FindSkaterRosterSlot(team, r.PlayerId());
    return s ? s->Get(RosterSlot::jerseyNumber) : -1;
  }
  // Injury counts as 1 and fitness as 0, so with that key the injured players come first.
  int KeyValue(const PlayerRef& r) const {
    return key == kPlayerKeyJersey ? Jersey(r) : league.IsPlayerInjured(r.PlayerId()) ? 1 : 0;
  }
  int operator()(const PlayerRef& a, const PlayerRef& b) const {
    if (key == kPlayerKeyJersey || key == kPlayerKeyInjured) return CompareNumbers(KeyValue(a), KeyValue(b));
    return ComparePlayerRecords(a, b, key);
  }
};

}  // namespace

// Skaters and goalies are mixed in one ranking here, unlike in ListLineupPlayers, where goalies
// follow the skaters. Players that tie keep line-up order.
int League::ListLineupPlayersSortedBy(std::span<PlayerRef> out, int team, int key) const {
  const PlayerOrder order{*this, team, key};
  int total = 0;
  std::size_t placed = 0;
  ForEachLineupPlayer(*this, team, [&](const PlayerRef& r) {
    ++total;
    InsertPlayer(out, placed, r, order);
  });
  return total;
}

void League::SortPlayerRecords(std::span<PlayerRef> records, int team, int key) const {
  const PlayerOrder order{*this, team, key};
  const bool byValue = key == kPlayerKeyJersey || key == kPlayerKeyInjured;
  // The league-side keys are looked up once per record when the list is short.
  constexpr std::size_t kCached = 128;
  // Values are looked up beforehand because each lookup asks the league and the sort compares
  // pairs again and again. A longer list skips this and takes the loop below, which gives the same
  // order at a higher cost.
  if (byValue && records.size() <= kCached) {
    std::array<int, kCached> values{};
    for (std::size_t i = 0; i < records.size(); ++i) values[i] = order.KeyValue(records[i]);
    for (std::size_t i = 1; i < records.size(); ++i) {
      const PlayerRef r = records[i];
      const int v = values[i];
      std::size_t at = i;
      // Finds the first earlier value that this one beats, so ties stay in their old order.
      // Jerseys 9, 30, 17 become 30, 9, 17 after the first pass and 30, 17, 9 after the second.
      for (std::size_t j = 0; j < i; ++j)
        if (v > values[j]) {
          at = j;
          break;
        }
      // Records and values must shift together, or the later passes would compare the values of
      // the wrong players.
      for (std::size_t j = i; j > at; --j) {
        records[j] = records[j - 1];
        values[j] = values[j - 1];
      }
      records[at] = r;
      values[at] = v;
    }
    return;
  }
  // The same stable insertion with the comparison made directly, for keys that read the records
  // and for lists above the cached size.
  for (std::size_t i = 1; i < records.size(); ++i) {
    const PlayerRef r = records[i];
    std::size_t at = i;
    for (std::size_t j = 0; j < i; ++j)
      if (order(r, records[j]) == 1) {
        at = j;
        break;
      }
    for (std::size_t j = i; j > at; --j) records[j] = records[j - 1];
    records[at] = r;
  }
}

// Two tests decide: the player's record must qualify, and no dressed slot that matters in the
// current mode may name him. Slots from kLineSlotNotDressed up don't count, so a player who is
// merely listed undressed can still be a free agent.
bool League::IsFreeAgent(int player, bool isGoalie, bool waive) const {
  const PlayerRef r = MasterOf(*this, player, isGoalie);
  if (!r) return false;
  const std::uint8_t* b = r.Bytes();
  const bool season = mode == LeagueMode::kSeason;
  // One of the two marks on the record is enough. The waive argument lifts this demand in season
  // mode alone; in other modes it has no effect.
  if (!Field(b, SkaterRecord::seasonEligible) && !Field(b, SkaterRecord::created) && !(season && waive)) return false;
  const LineSlotTable* lines = LinesOf(*this, isGoalie);
  if (!lines) return true;
  for (const LineSlot& s : *lines) {
    if (s.Get(LineSlot::playerId) != player || s.Get(LineSlot::lineSlot) >= kLineSlotNotDressed) continue;
    // In a season a dressed slot on any team rules him out. In other modes only a team of league
    // id 0 does, so a player dressed just for a team of league 3 still counts as free.
    if (season || LeagueIdOf(*this, s.Get(LineSlot::teamId)) == 0) return false;
  }
  return true;
}

int League::ListFreeAgents(std::span<PlayerRef> out, bool waive) const {
  return ListMasters(*this, out, [&](const PlayerRef& r) { return IsFreeAgent(r.PlayerId(), r.IsGoalie(), waive); });
}

int League::ListCreatedPlayers(std::span<PlayerRef> out) const {
  return ListMasters(*this, out, [](const PlayerRef& r) { return Field(r.Bytes(), SkaterRecord::created) != 0; });
}

int League::ListAvailableCreatedPlayers(std::span<PlayerRef> out) const {
  const SeasonHeader* h = GetSeasonHeader();
  const bool waive = mode != LeagueMode::kDatabaseLoaded && h && h->Get(SeasonHeader::gameType) == 2;
  return ListMasters(*this, out, [&](const PlayerRef& r) {
    // The mark on the record is read first, so the walk through the line slots is made for created
    // players only.
    return Field(r.Bytes(), SkaterRecord::created) != 0 && IsFreeAgent(r.PlayerId(), r.IsGoalie(), waive);
  });
}

int League::ListCreatedLineupPlayers(std::span<PlayerRef> out, int team) const {
  int total = 0;
  std::size_t placed = 0, placedGoalies = 0;
  std::span<PlayerRef> goalies;
  bool skatersDone = false;
  ForEachLineupPlayer(*this, team, [&](const PlayerRef& r) {
    // Filtered before counting, so the total and both parts of the list hold created players
    // alone.
    if (!Field(r.Bytes(), SkaterRecord::created)) return;
    ++total;
    if (!r.IsGoalie()) {
      InsertPlayer(out, placed, r, ByLastName);
      return;
    }
    if (!skatersDone) {
      goalies = out.subspan(placed);
      skatersDone = true;
    }
    InsertPlayer(goalies, placedGoalies, r, ByLastName);
  });
  return total;
}

// Closes the gaps in place and keeps the order. The write index never passes the record being
// read, so nothing is overwritten before it is looked at. Of five records with the second injured,
// four move up, the fifth place is emptied and the result is 4.
int League::DropInjuredPlayers(std::span<PlayerRef> records) const {
  std::size_t n = 0;
  for (const PlayerRef& r : records)
    if (r && !IsPlayerInjured(r.PlayerId())) records[n++] = r;
  std::fill(records.begin() + static_cast<std::ptrdiff_t>(n), records.end(), PlayerRef{});
  return static_cast<int>(n);
}

int League::DropInjuredEntries(std::span<GameStar> entries) const {
  std::size_t n = 0;
  for (const GameStar& e : entries) {
    // An entry holds a skater or a goalie. An empty one gives -1, but it is tested before the
    // injury lookup and so is dropped without asking about that id.
    const int player = e.skater ? e.skater->Get(GameSkater::playerId) : e.goalie ? e.goalie->Get(GameGoalie::playerId) : -1;
    if (e && !IsPlayerInjured(player)) entries[n++] = e;
  }
  std::fill(entries.begin() + static_cast<std::ptrdiff_t>(n), entries.end(), GameStar{});
  return static_cast<int>(n);
}

int League::ListGameLineupPlayers(std::span<GameStar> out, int team) const {
  std::array<GameSkater*, capacity::kGameSkaters> skaters{};
  std::array<GameGoalie*, capacity::kGameGoalies> goalies{};
  // Both calls can return more than their arrays hold, which is why the loops below are limited by
  // the capacities.
  const int ns = ListGameLineupSkaters(skaters, team);
  const int ng = ListGameLineupGoalies(goalies, team);
  std::size_t n = 0;
  for (int i = 0; i < std::min<int>(ns, capacity::kGameSkaters) && n < out.size(); ++i)
    out[n++] = GameStar{skaters[static_cast<std::size_t>(i)], nullptr};
  for (int i = 0; i < std::min<int>(ng, capacity::kGameGoalies) && n < out.size(); ++i)
    out[n++] = GameStar{nullptr, goalies[static_cast<std::size_t>(i)]};
  // The full count, which can be larger than the number of entries written when the span is short.
  return ns + ng;
}

// Gathers the dressed players whose F3 field is set and draws one at random; without such a player
// it falls back on a fixed slot. The result can be an empty GameStar, when the fallback slot has
// no player or no game record exists for him.
GameStar League::PickMarkedPlayer(int team, bool goalie, bool other, SeedSource& seeds) const {
  const SlotTables t = TeamSlotTables(*this);
  if (goalie) {
    std::array<GameGoalie*, capacity::kGameGoalies> dressed{};
    const int n = std::min<int>(ListGameLineupGoalies(dressed, team), capacity::kGameGoalies);
    std::array<GameGoalie*, capacity::kGameGoalies> marked{};
    std::uint32_t m = 0;
    for (int i = 0; i < n; ++i)
      if (dressed[static_cast<std::size_t>(i)]->Get(GameGoalie::F3)) marked[m++] = dressed[static_cast<std::size_t>(i)];
    if (m > 0) {
      // A seed is taken only when there is something to draw from, so the fallback uses none up.
      // Moving this call out of the test would change the sequence for later users of the same
      // source.
      core::SeedRandom(seeds.Seed());
      return GameStar{nullptr, marked[core::RandomRange(m)]};
    }
    return GameStar{nullptr, GetLineGoalie(team, other)};
  }
  std::array<GameSkater*, capacity::kGameSkaters> dressed{};
  const int n = std::min<int>(ListGameLineupSkaters(dressed, team), capacity::kGameSkaters);
  std::array<GameSkater*, capacity::kGameSkaters> marked{};
  std::uint32_t m = 0;
  for (int i = 0; i < n; ++i) {
    GameSkater* s = dressed[static_cast<std::size_t>(i)];
    if (!s->Get(GameSkater::F3)) continue;
    // Without other, a marked skater must also hold one of line slots 1 to 5. With other set, each
    // marked dressed skater is a candidate.
    if (!other && !(t.skaterLines && HoldsSlotIn(*t.skaterLines, team, s->Get(GameSkater::playerId), 1, 5, nullptr)))
      continue;
    marked[m++] = s;
  }
  if (m > 0) {
    core::SeedRandom(seeds.Seed());
    return GameStar{marked[core::RandomRange(m)], nullptr};
  }
  // The fallback is the holder of slot 8 with other set and of slot 2 without it.
  const LineSlot* s = t.skaterLines ? t.skaterLines->FindByNumber(team, other ? 8 : 2) : nullptr;
  auto* roster = Get<GameSkaterTable>(slot::kGameSkaters);
  return GameStar{s && roster ? roster->FindByPlayer(s->Get(LineSlot::playerId)) : nullptr, nullptr};
}

// The backup is looked for in the first backup slot alone. The result is null when that slot is
// empty, a table is absent or the goalie has no game record.
GameGoalie* League::GetLineGoalie(int team, bool backup) const {
  LineSlotTable* lines = LinesOf(*this, true);
  const LineSlot* s = lines ? lines->FindByNumber(team, backup ? kBackupGoalieSlots[0] : kStartingGoalieSlot) : nullptr;
  auto* roster = Get<GameGoalieTable>(slot::kGameGoalies);
  return s && roster ? roster->FindByPlayer(s->Get(LineSlot::playerId)) : nullptr;
}

// Answers 0 when nobody on the team wears the number, 1 when each wearer is merely listed
// undressed, and 2 when a wearer is dressed or has no line slot at all. Skaters and goalies share
// the numbers, so both kinds are searched.
int League::JerseyNumberState(int team, int number) const {
  int state = 0;
  for (bool goalie : {false, true}) {
    RosterSlotTable* roster = RosterOf(*this, goalie);
    LineSlotTable* lines = LinesOf(*this, goalie);
    if (!roster) continue;
    for (const RosterSlot& r : *roster) {
      if (r.Get(RosterSlot::teamId) != team || r.Get(RosterSlot::jerseyNumber) != number) continue;
      const int player = r.Get(RosterSlot::playerId);
      bool any = false, dressed = false;
      if (lines)
        for (const LineSlot& s : *lines)
          if (s.Get(LineSlot::teamId) == team && s.Get(LineSlot::playerId) == player) {
            any = true;
            dressed = dressed || s.Get(LineSlot::lineSlot) < kLineSlotNotDressed;
          }
      // The highest state among the wearers stands: one dressed wearer gives 2 even if another is
      // only listed.
      state = std::max(state, any && !dressed ? 1 : 2);
    }
  }
  return state;
}

namespace {

// A number counts as free only at state 0, so a listed player's number is not taken here. When the
// whole order is used up, the result is kNoJersey.
int FirstFreeJersey(const League& l, int team, bool goalie) {
  const std::span<const std::uint8_t> order =
      goalie ? std::span<const std::uint8_t>(kGoalieJerseyOrder) : std::span<const std::uint8_t>(kSkaterJerseyOrder);
  for (std::uint8_t n : order)
    if (l.JerseyNumberState(team, n) == 0) return n;
  return kNoJersey;
}

}  // namespace

// The player must already have a roster slot on the team, otherwise nothing changes and kNoJersey
// comes back. He gets the wanted number when it is free or worn only by undressed players;
// otherwise he gets the first free one for his kind.
int League::AssignJerseyNumber(int team, int player, bool isGoalie, int wanted) {
  RosterSlotTable* roster = RosterOf(*this, isGoalie);
  RosterSlot* own = roster ? roster->Find(team, player) : nullptr;
  if (!own) return kNoJersey;
  // The player's own slot does not count while his number is chosen.
  own->Set(RosterSlot::jerseyNumber, kNoJersey);
  // A wanted number out of range is treated like one worn by a dressed player, which leads to a
  // search for a free one.
  const int state = wanted >= 0 && wanted < kNoJersey ? JerseyNumberState(team, wanted) : 2;
  int given = wanted;
  if (state == 2) {
    given = FirstFreeJersey(*this, team, isGoalie);
  } else if (state == 1) {
    // The listed player who wears it takes the first free number of his kind.
    for (bool goalie : {false, true}) {
      RosterSlotTable* t = RosterOf(*this, goalie);
      if (!t) continue;
      // Each old wearer still holds the wanted number while his new one is searched for, so the
      // search can't hand it back to him. His new number is stored before the next wearer is
      // handled, so two of them don't get the same one.
      for (RosterSlot& r : *t)
        if (r.Get(RosterSlot::teamId) == team && r.Get(RosterSlot::jerseyNumber) == wanted && &r != own)
          r.Set(RosterSlot::jerseyNumber, FirstFreeJersey(*this, team, goalie));
    }
  }
  own->Set(RosterSlot::jerseyNumber, given);
  return given;
}

// Puts a player into one slot and finds a place for the one he replaces. Goalies are settled
// first, then a swap within the line group, then the extra slots. Only the line table of the
// slot's kind is touched; roster slots and jersey numbers stay as they are.
RosterStatus League::SetLineSlot(int team, int lineSlot, int player) {
  const bool goalie = IsGoalieLineSlot(lineSlot);
  LineSlotTable* lines = LinesOf(*this, goalie);
  // The upper bound on the player matches the 4096 bits that ForEachDressed uses to mark players.
  if (!lines || lineSlot < 1 || lineSlot > 255 || player < 0 || player > 4095) return RosterStatus::kNoRoom;
  SlotTablesGuard guard(*this);
  LineSlot* rec = lines->FindByNumber(team, lineSlot);
  if (rec && rec->Get(LineSlot::playerId) == player) return guard.Keep();
  if (!rec) {
    // An empty slot takes the player.
    return InsertLineSlot(*lines, team, lineSlot, player) ? guard.Keep() : RosterStatus::kNoRoom;
  }
  const int old = rec->Get(LineSlot::playerId);
  if (goalie) {
    // The starting slot is simply overwritten. The new starter keeps his backup or listed slot,
    // and the old one is not moved.
    if (lineSlot == kStartingGoalieSlot) {
      rec->Set(LineSlot::playerId, player);
      return guard.Keep();
    }
    // For a backup or listed slot the two goalies trade places. The starting slot is left out of
    // the search, so the starter's place is not disturbed. A goalie with no other slot on the team
    // leaves the table unchanged, and the result is still kDone.
    for (LineSlot& s : *lines)
      if (s.Get(LineSlot::teamId) == team && s.Get(LineSlot::playerId) == player &&
          s.Get(LineSlot::lineSlot) != kStartingGoalieSlot) {
        s.Set(LineSlot::playerId, old);
        rec->Set(LineSlot::playerId, player);
        break;
      }
    return guard.Keep();
  }
  // A player of the same group: the two swap.
  if (const LineGroup* g = FindLineGroup(lineSlot)) {
    // Only swaps inside the group's range, so neither player ends up twice in the same group. If
    // the player's other slots lie in other groups, this loop changes nothing.
    for (LineSlot& s : *lines) {
      const int n = s.Get(LineSlot::lineSlot);
      if (&s != rec && s.Get(LineSlot::teamId) == team && s.Get(LineSlot::playerId) == player && n >= g->first &&
          n <= g->last) {
        s.Set(LineSlot::playerId, old);
        rec->Set(LineSlot::playerId, player);
        return guard.Keep();
      }
    }
  }
  // The new player's only slot, when it is an extra one.
  LineSlot* onlyExtra = nullptr;
  // Each matching slot overwrites onlyExtra, so its value means something only when exactly one
  // slot was found. The check after the loop clears it otherwise.
  int held = 0;
  for (LineSlot& s : *lines)
    if (s.Get(LineSlot::teamId) == team && s.Get(LineSlot::playerId) == player) {
      ++held;
      const int n = s.Get(LineSlot::lineSlot);
      onlyExtra = n >= kFirstExtraSlot && n <= kLastExtraSlot ? &s : nullptr;
    }
  if (held != 1) onlyExtra = nullptr;
  // Written before the next test, so that HoldsSlotIn looks only at the slots the old player has
  // left.
  rec->Set(LineSlot::playerId, player);
  if (HoldsSlotIn(*lines, team, old, 0, 255, nullptr)) {
    // The old player still has another slot, so the new player's extra place is no longer needed
    // and goes.
    if (onlyExtra) lines->Remove(onlyExtra);
    return guard.Keep();
  }
  // The old player has no slot left and takes over the extra one. If 12 comes from an extra slot
  // into slot 2 held by 7, then 7 ends up in that extra slot.
  if (onlyExtra) {
    onlyExtra->Set(LineSlot::playerId, old);
    return guard.Keep();
  }
  // The new player frees no extra slot here, so the old one takes the lowest unused. When none is
  // unused, the change is kept without a new slot for him.
  const int extra = FirstFreeSlot(*lines, team, kFirstExtraSlot, kLastExtraSlot);
  if (extra >= 0 && !InsertLineSlot(*lines, team, extra, old)) return RosterStatus::kNoRoom;
  return guard.Keep();
}

// Takes the player off undressed lists in the same league, gives him a line slot and a roster
// slot, and then picks his number. The limits are tested against the dressed players before he
// joins. A refusal after the guard also brings back the list entries removed at the start.
RosterStatus League::AddPlayerToTeam(int team, int player, bool isGoalie, int* number) {
  LineSlotTable* lines = LinesOf(*this, isGoalie);
  RosterSlotTable* roster = RosterOf(*this, isGoalie);
  const PlayerRef master = MasterOf(*this, player, isGoalie);
  if (!lines || !roster || !master || !TeamExists(*this, team)) return RosterStatus::kNoRoom;
  if (isGoalie && CountDressedGoalies(team) >= kMaxDressedGoalies) return RosterStatus::kTooManyGoalies;
  if (!isGoalie && CountDressedSkaters(team) >= kMaxDressedSkaters) return RosterStatus::kTooManySkaters;
  SlotTablesGuard guard(*this);
  // He leaves the lists of every team of this league where he is listed undressed.
  const int leagueId = LeagueIdOf(*this, team);
  // The team itself is in its own league, so an undressed entry there is cleared too and he can
  // move up to a dressed place. The other team's id is read before the removal, since the record
  // behind s may then be a different one.
  for (int i = 0; i < lines->GetCount();) {
    LineSlot* s = lines->GetRecord(i);
    const int other = s->Get(LineSlot::teamId);
    if (s->Get(LineSlot::playerId) == player && s->Get(LineSlot::lineSlot) >= kLineSlotNotDressed &&
        LeagueIdOf(*this, other) == leagueId) {
      lines->Remove(s);
      RemoveRosterSlots(*roster, other, player);
    } else {
      ++i;
    }
  }
  // A player still on the team is not added twice.
  if (roster->Find(team, player) || HoldsSlotIn(*lines, team, player, 0, 255, nullptr)) return RosterStatus::kNoRoom;
  int lineSlot = -1;
  // A goalie first tries the third backup slot and then the listed slots. A skater takes the
  // lowest unused extra slot.
  if (isGoalie)
    lineSlot = !lines->FindByNumber(team, kBackupGoalieSlots[2])
                   ? kBackupGoalieSlots[2]
                   : FirstFreeSlot(*lines, team, kFirstListedGoalieSlot, kLastListedGoalieSlot);
  else
    lineSlot = FirstFreeSlot(*lines, team, kFirstExtraSlot, kLastExtraSlot);
  if (lineSlot < 0 || !InsertLineSlot(*lines, team, lineSlot, player)) return RosterStatus::kNoRoom;
  RosterSlot* r = roster->Append();
  if (!r) return RosterStatus::kNoRoom;
  std::memset(r->bytes, 0, sizeof r->bytes);
  r->Set(RosterSlot::teamId, team);
  r->Set(RosterSlot::playerId, player);
  // The record has to exist before AssignJerseyNumber can find it. Until then kNoJersey marks it
  // as having no number, since a cleared field would read as number 0.
  r->Set(RosterSlot::jerseyNumber, kNoJersey);
  const int given = AssignJerseyNumber(team, player, isGoalie, Field(master.Bytes(), SkaterRecord::jerseyNumber));
  if (number) *number = given;
  return guard.Keep();
}

// Refuses when the team is already at its minimum of dressed players for this kind, a status that
// TradePlayers answers by bringing in a player first. Otherwise it removes his slots and closes
// the gap: goalies move up, while a skater's places go to an extra or to others in the line-up.
RosterStatus League::RemovePlayerFromTeam(int team, int player, bool isGoalie) {
  LineSlotTable* lines = LinesOf(*this, isGoalie);
  RosterSlotTable* roster = RosterOf(*this, isGoalie);
  if (!lines || !roster) return RosterStatus::kNoRoom;
  if (!roster->Find(team, player) && !HoldsSlotIn(*lines, team, player, 0, 255, nullptr)) return RosterStatus::kNoRoom;
  if (isGoalie && CountDressedGoalies(team) <= kMinDressedGoalies) return RosterStatus::kTooFewGoalies;
  if (!isGoalie && CountDressedSkaters(team) <= kMinDressedSkaters) return RosterStatus::kTooFewSkaters;
  SlotTablesGuard guard(*this);
  RemoveRosterSlots(*roster, team, player);
  if (isGoalie) {
    // The dressed goalies move up one place each past the removed one; the last
    // place left over is removed.
    std::array<int, 4> places{};
    std::array<int, 4> holders{};
    std::size_t n = 0, kept = 0;
    bool held = false;
    // Empty places are passed over, so places holds just the filled ones. With A, B and C in the
    // first three and A removed, B moves to the starting slot, C to the first backup slot, and the
    // third record is removed.
    for (int s : {kStartingGoalieSlot, kBackupGoalieSlots[0], kBackupGoalieSlots[1], kBackupGoalieSlots[2]})
      if (const LineSlot* rec = lines->FindByNumber(team, s)) {
        places[n++] = s;
        const int p = rec->Get(LineSlot::playerId);
        if (p == player)
          held = true;
        else
          holders[kept++] = p;
      }
    if (held) {
      // The record is looked up afresh for each place, since a removal in the next loop can move
      // records and make kept pointers wrong.
      for (std::size_t i = 0; i < kept; ++i) lines->FindByNumber(team, places[i])->Set(LineSlot::playerId, holders[i]);
      for (std::size_t i = kept; i < n; ++i) lines->Remove(lines->FindByNumber(team, places[i]));
    }
    RemoveSlots(*lines, team, player, 0, 255);
    return guard.Keep();
  }
  // The line-up as it was, by last name.
  std::array<SkaterRecord*, 128> lineup{};
  // Read before any slot is removed, so it still includes the player who is leaving; the fill loop
  // below has to pass over him.
  const int listed = std::min<int>(ListLineupSkaters(lineup, team), static_cast<int>(lineup.size()));
  // Clears his extra and undressed slots first. That way he can't be found as his own replacement
  // below, and what remains are the line places that need a new holder.
  RemoveSlots(*lines, team, player, kFirstExtraSlot, 255);
  const int extra = [&] {
    for (int n = kFirstExtraSlot; n <= kLastExtraSlot; ++n)
      if (lines->FindByNumber(team, n)) return n;
    return -1;
  }();
  // The player in the lowest filled extra slot takes over each place left. If 12 is the extra and
  // 7 held slots 2 and 8, then 12 gets both and his extra slot goes. If 7 held no line place, 12
  // stays where he is.
  if (extra >= 0) {
    LineSlot* extraRec = lines->FindByNumber(team, extra);
    const int taker = extraRec->Get(LineSlot::playerId);
    bool any = false;
    for (LineSlot& s : *lines)
      if (s.Get(LineSlot::teamId) == team && s.Get(LineSlot::playerId) == player) {
        s.Set(LineSlot::playerId, taker);
        any = true;
      }
    if (any) lines->Remove(extraRec);
    return guard.Keep();
  }
  // Without an extra player, each place goes to the first one by last name who isn't already in
  // the same unit. The table is changed as the loop runs, so a player just put into a unit counts
  // for its next place.
  for (LineSlot& s : *lines) {
    if (s.Get(LineSlot::teamId) != team || s.Get(LineSlot::playerId) != player) continue;
    const LineGroup* g = FindLineGroup(s.Get(LineSlot::lineSlot));
    for (int i = 0; i < listed; ++i) {
      const int candidate = lineup[static_cast<std::size_t>(i)]->Get(SkaterRecord::playerId);
      if (candidate == player) continue;
      if (g && HoldsSlotIn(*lines, team, candidate, g->unitFirst, g->unitLast, &s)) continue;
      s.Set(LineSlot::playerId, candidate);
      break;
    }
  }
  return guard.Keep();
}

// Checks the lists and the resulting head counts first, then moves players by way of
// RemovePlayerFromTeam and AddPlayerToTeam. Those two apply the limits step by step, so the order
// of moves matters even when the final counts are fine.
RosterStatus League::TradePlayers(const TradeList& a, const TradeList& b) {
  // The lists come from the front end: check them before anything moves.
  if (a.team == b.team || !TeamExists(*this, a.team) || !TeamExists(*this, b.team)) return RosterStatus::kNoRoom;
  const TradeList* lists[2] = {&a, &b};
  int out[2][2] = {};  // [list][goalie]
  for (int side = 0; side < 2; ++side) {
    const TradeList& l = *lists[side];
    for (std::size_t i = 0; i < l.players.size(); ++i) {
      const TradePlayer& p = l.players[i];
      RosterSlotTable* roster = RosterOf(*this, p.isGoalie);
      if (!roster || !roster->Find(l.team, p.playerId)) return RosterStatus::kNoRoom;
      // Also bounds the list length: added, below, has 16 places per list and is indexed by
      // position, so twice kMaxTradedPerKind must not exceed 16.
      if (++out[side][p.isGoalie ? 1 : 0] > kMaxTradedPerKind) return RosterStatus::kNoRoom;
      for (const TradeList* other : lists)
        for (std::size_t j = 0; j < other->players.size(); ++j) {
          const TradePlayer& q = other->players[j];
          // A player may appear once across both lists. Id and kind are compared together, so a
          // skater and a goalie with the same id are two players.
          if ((other != &l || j != i) && q.playerId == p.playerId && q.isGoalie == p.isGoalie)
            return RosterStatus::kNoRoom;
        }
    }
  }
  // The counts after the trade, in the order of their codes.
  const int skatersA = CountDressedSkaters(a.team) - out[0][0] + out[1][0];
  // A team's count loses what it gives and gains what it gets: 20 dressed skaters, 3 given and 1
  // received make 18.
  const int skatersB = CountDressedSkaters(b.team) - out[1][0] + out[0][0];
  const int goaliesA = CountDressedGoalies(a.team) - out[0][1] + out[1][1];
  const int goaliesB = CountDressedGoalies(b.team) - out[1][1] + out[0][1];
  // The order of these tests decides which code is returned when several limits are broken:
  // skaters before goalies, and the first team before the second.
  if (skatersA < kMinDressedSkaters) return RosterStatus::kTooFewSkaters;
  if (skatersA > kMaxDressedSkaters) return RosterStatus::kTooManySkaters;
  if (skatersB < kMinDressedSkaters) return RosterStatus::kTooFewSkatersSecond;
  if (skatersB > kMaxDressedSkaters) return RosterStatus::kTooManySkatersSecond;
  if (goaliesA < kMinDressedGoalies) return RosterStatus::kTooFewGoalies;
  if (goaliesA > kMaxDressedGoalies) return RosterStatus::kTooManyGoalies;
  if (goaliesB < kMinDressedGoalies) return RosterStatus::kTooFewGoaliesSecond;
  if (goaliesB > kMaxDressedGoalies) return RosterStatus::kTooManyGoaliesSecond;

  SlotTablesGuard guard(*this);
  for (bool goalie : {false, true}) {
    std::array<std::array<bool, 16>, 2> added{};  // [list][index]: moved to the other team
    // Here side is the team that receives, so the player comes from the other list. He is marked
    // at once, which keeps the last loop from adding him again.
    auto addIncoming = [&](int side, std::size_t j) {
      const TradeList& from = *lists[1 - side];
      added[static_cast<std::size_t>(1 - side)][j] = true;
      return AddPlayerToTeam(lists[side]->team, from.players[j].playerId, goalie, nullptr) == RosterStatus::kDone;
    };
    for (int side = 0; side < 2; ++side) {
      const TradeList& l = *lists[side];
      const TradeList& from = *lists[1 - side];
      RosterSlotTable* roster = RosterOf(*this, goalie);
      for (const TradePlayer& p : l.players) {
        // Adding a player to his new team can already have taken him off an undressed list here,
        // and then there is nothing to remove. The kind is tested first, so a roster table that is
        // absent is not touched when no player of that kind is traded.
        if (p.isGoalie != goalie || !roster->Find(l.team, p.playerId)) continue;
        RosterStatus s = RemovePlayerFromTeam(l.team, p.playerId, goalie);
        // Each turn brings in one incoming player not yet added, so the loop ends at the latest
        // when they run out. With both teams at the minimum and one skater each way, the first
        // team gets its new skater, loses its old one, and then the second does the same.
        while (s == RosterStatus::kTooFewSkaters || s == RosterStatus::kTooFewGoalies) {
          // At the minimum: an incoming player comes first.
          std::size_t j = 0;
          while (j < from.players.size() &&
                 (from.players[j].isGoalie != goalie || added[static_cast<std::size_t>(1 - side)][j]))
            ++j;
          if (j == from.players.size() || !addIncoming(side, j)) return RosterStatus::kNoRoom;
          s = RemovePlayerFromTeam(l.team, p.playerId, goalie);
        }
        if (s != RosterStatus::kDone) return RosterStatus::kNoRoom;
      }
    }
    // Brings in those who weren't needed early. By now the outgoing players of this kind have left
    // both teams, so there is the most room under the upper limits.
    for (int side = 0; side < 2; ++side) {
      const TradeList& from = *lists[1 - side];
      for (std::size_t j = 0; j < from.players.size(); ++j)
        if (from.players[j].isGoalie == goalie && !added[static_cast<std::size_t>(1 - side)][j] &&
            !addIncoming(side, j))
          return RosterStatus::kNoRoom;
    }
  }
  return guard.Keep();
}

// Takes the player off each team that lists him, then clears leftover slots, and deletes his
// master record last. The guard doesn't cover the master and season tables, so these must change
// only after the last step that can be refused.
RosterStatus League::DeletePlayer(int player, bool isGoalie) {
  RosterSlotTable* roster = RosterOf(*this, isGoalie);
  LineSlotTable* lines = LinesOf(*this, isGoalie);
  const PlayerRef master = MasterOf(*this, player, isGoalie);
  if (!roster || !lines || !master) return RosterStatus::kNoRoom;
  std::array<int, 64> teams{};
  std::size_t nTeams = 0;
  for (const RosterSlot& r : *roster) {
    if (r.Get(RosterSlot::playerId) != player) continue;
    const int t = r.Get(RosterSlot::teamId);
    // A team is noted once, however many roster records name him there, because a second removal
    // from the same team would be refused.
    if (std::find(teams.begin(), teams.begin() + static_cast<std::ptrdiff_t>(nTeams), t) ==
            teams.begin() + static_cast<std::ptrdiff_t>(nTeams) &&
        nTeams < teams.size())
      teams[nTeams++] = t;
  }
  // Each team is checked before any is changed, so the caller gets the exact reason instead of the
  // general kNoRoom from the loop below.
  for (std::size_t i = 0; i < nTeams; ++i) {
    if (isGoalie && CountDressedGoalies(teams[i]) <= kMinDressedGoalies) return RosterStatus::kTooFewGoalies;
    if (!isGoalie && CountDressedSkaters(teams[i]) <= kMinDressedSkaters) return RosterStatus::kTooFewSkaters;
  }
  SlotTablesGuard guard(*this);
  for (std::size_t i = 0; i < nTeams; ++i)
    if (RemovePlayerFromTeam(teams[i], player, isGoalie) != RosterStatus::kDone) return RosterStatus::kNoRoom;
  // No slot may name a player who no longer exists.
  RemoveSlots(*lines, -1, player, 0, 255);
  if (isGoalie) {
    Get<GoalieTable>(slot::kGoalies)->Remove(master.goalie);
    auto* lines6 = Get<GoalieSeasonLineTable>(slot::kGoalieSeasonLines);
    // Season lines are kept in step with the master records in season mode alone, as AddSkater and
    // AddGoalie do when they create one.
    if (mode == LeagueMode::kSeason && lines6)
      if (GoalieSeasonLine* g = lines6->FindByGoalie(player)) lines6->Remove(g);
  } else {
    Get<SkaterTable>(slot::kSkaters)->Remove(master.skater);
    auto* lines1 = Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines);
    if (mode == LeagueMode::kSeason && lines1)
      if (SkaterSeasonLine* s = lines1->FindByPlayer(player)) lines1->Remove(s);
  }
  return guard.Keep();
}

// Both tables are checked for room before anything is created, so a season never gets a new skater
// without his season line. That check is also what the unchecked use of AppendZeroed rests on.
SkaterRecord* League::AddSkater(const SkaterRecord& source) {
  auto* masters = Get<SkaterTable>(slot::kSkaters);
  auto* season = Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines);
  const bool withLine = mode == LeagueMode::kSeason;
  if (!masters || masters->GetCount() >= masters->GetCapacity()) return nullptr;
  if (withLine && (!season || season->GetCount() >= season->GetCapacity())) return nullptr;
  SkaterRecord* s = masters->CreateCustomSkater(source);
  // The id is read from the new record and not from source, so the season line matches the player
  // as he was stored.
  if (s && withLine) season->AppendZeroed()->Set(SkaterSeasonLine::playerId, s->Get(SkaterRecord::playerId));
  return s;
}

// The goalie form of AddSkater, with the same order: room in both tables first, then the record,
// then its season line. The result is null when nothing could be added.
GoalieRecord* League::AddGoalie(const GoalieRecord& source) {
  auto* masters = Get<GoalieTable>(slot::kGoalies);
  auto* season = Get<GoalieSeasonLineTable>(slot::kGoalieSeasonLines);
  const bool withLine = mode == LeagueMode::kSeason;
  if (!masters || masters->GetCount() >= masters->GetCapacity()) return nullptr;
  if (withLine && (!season || season->GetCount() >= season->GetCapacity())) return nullptr;
  GoalieRecord* g = masters->CreateCustomGoalie(source);
  if (g && withLine) season->AppendZeroed()->Set(GoalieSeasonLine::playerId, g->Get(GoalieRecord::playerId));
  return g;
}

// Ranks the season lines of the dressed skaters by the field that id names. Skaters without a
// season line are passed over, and the result counts the lines found, which can be more than the
// span holds.
int League::SortTeamSkaterLines(std::span<SkaterSeasonLine*> out, int team, int id) const {
  auto* season = Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines);
  if (!season) return 0;
  std::array<SkaterRecord*, 128> lineup{};
  const int n = std::min<int>(ListLineupSkaters(lineup, team), static_cast<int>(lineup.size()));
  int total = 0;
  std::size_t placed = 0;
  for (int i = 0; i < n; ++i) {
    SkaterSeasonLine* line = season->FindByPlayer(lineup[static_cast<std::size_t>(i)]->Get(SkaterRecord::playerId));
    if (!line) continue;
    ++total;
    InsertRanked(out, placed, line,
                 [id](const SkaterSeasonLine& x, const SkaterSeasonLine& y) { return CompareSkaterField(x, y, id); });
  }
  return total;
}

// The goalie form of the listing above. At most 16 dressed goalies are considered, and the count
// from ListLineupGoalies is cut to that before the array is read.
int League::SortTeamGoalieLines(std::span<GoalieSeasonLine*> out, int team, int id) const {
  auto* season = Get<GoalieSeasonLineTable>(slot::kGoalieSeasonLines);
  if (!season) return 0;
  std::array<GoalieRecord*, 16> lineup{};
  const int n = std::min<int>(ListLineupGoalies(lineup, team), static_cast<int>(lineup.size()));
  int total = 0;
  std::size_t placed = 0;
  for (int i = 0; i < n; ++i) {
    GoalieSeasonLine* line = season->FindByGoalie(lineup[static_cast<std::size_t>(i)]->Get(GoalieRecord::playerId));
    if (!line) continue;
    ++total;
    InsertRanked(out, placed, line,
                 [id](const GoalieSeasonLine& x, const GoalieSeasonLine& y) { return CompareGoalieField(x, y, id); });
  }
  return total;
}

}  // namespace league
