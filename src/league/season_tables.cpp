// Competition tables: slots and players of the competition, season lines, standings
// records, disabled teams, a team's second identity and the team history ranks.
#include "league/season_tables.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>

#include "core/sort.h"
#include "league/game_setup_tables.h"

namespace league {

// The teams taking part are the first entries of the list, as many as the game type calls for but
// no more than the list holds. The result is a view into the caller's list, which must outlive it;
// a type without teams gives an empty one.
std::span<const std::int32_t> CompetitionTeams(int gameType, std::span<const std::int32_t> teamList) {
  const int n = core::TeamCountForGameType(gameType);
  if (n <= 0) return {};
  return teamList.first(std::min<std::size_t>(static_cast<std::size_t>(n), teamList.size()));
}

namespace {

// A linear search is enough for a list this short. An empty list contains no team.
bool InCompetition(std::span<const std::int32_t> teams, int team) {
  return std::find(teams.begin(), teams.end(), team) != teams.end();
}

// Appends the slots of each competing team in the order of the list, without clearing the copy
// first. A team listed twice is copied twice, which SplitSameTeam relies on when a team plays
// itself.
template <class Table, class Record>
bool CopySlots(Table& slots, Table& copy, int gameType, std::span<const std::int32_t> teamList) {
  for (std::int32_t team : CompetitionTeams(gameType, teamList))
    for (const Record& r : slots) {
      if (r.Get(Record::teamId) != team) continue;
      Record* to = copy.Append();
      // When the copy is full the slots already written stay in it, so a false result leaves a
      // partial copy.
      if (!to) return false;
      std::memcpy(to->bytes, r.bytes, sizeof to->bytes);
    }
  return true;
}

// Removes the records whose id is 0 and returns how many went.
template <class Table, class Record>
int Compact(Table& t, typename Record::Field id) {
  int removed = 0;
  for (int i = 0; i < t.GetCount();) {
    Record* r = t.GetRecord(i);
    if (r->Get(id) == 0) {
      // The index stays where it is after a removal, so two empty records in a row are both
      // caught.
      t.Remove(r);
      ++removed;
    } else {
      ++i;
    }
  }
  return removed;
}

// The players holding a slot of one of `teams`, gathered in one walk of the slot table
// so that each player's question is a single look-up. Slot team and player ids are
// 6 and 12 bits wide; a competition team id outside that range holds no slot.
class PlayersWithSlot {
 public:
  // First the team list becomes a set, then one walk over the slots collects the players, so the
  // cost does not grow with players times slots.
  PlayersWithSlot(const RosterSlotTable& roster, std::span<const std::int32_t> teams) {
    std::bitset<64> competition;
    for (std::int32_t team : teams)
      if (team >= 0 && static_cast<std::size_t>(team) < competition.size())
        competition.set(static_cast<std::size_t>(team));
    for (const RosterSlot& s : roster)
      if (competition.test(static_cast<std::size_t>(s.Get(RosterSlot::teamId))))
        players_.set(static_cast<std::size_t>(s.Get(RosterSlot::playerId)));
  }
  // The range check comes first because bitset::test throws for a position outside the set; an id
  // out of range simply has no slot.
  bool Has(int player) const {
    return player >= 0 && static_cast<std::size_t>(player) < players_.size() &&
           players_.test(static_cast<std::size_t>(player));
  }

 private:
  // One bit for each value of a 12-bit player id, 2 to the 12th = 4096.
  std::bitset<4096> players_;
};

// Decides who stays when a competition is created. The copy must already hold the competition's
// roster slots, since having a slot there is what keeps a player in game types 1 to 3.
template <class Record>
bool KeepForSeason(const Record& r, RosterSlotTable& copy, int gameType) {
  const int player = r.Get(Record::playerId);
  switch (gameType) {
    // A season goes by the eligibility flag and ignores the slots; created players stay whether or
    // not they are flagged.
    case 0: return r.Get(Record::seasonEligible) || r.Get(Record::created);
    case 1:
    case 2: return r.Get(Record::created) || copy.ListPlayer({}, player) > 0;
    // In a head-to-head series being created is no reason to stay: only a slot with one of the two
    // teams counts.
    case 3: return copy.ListPlayer({}, player) > 0;
    default: return true;
  }
}

// The test used on loading. Unlike KeepForSeason it gives created players no exemption, and it
// asks the prepared set instead of searching the slots for each player.
template <class Record>
bool KeepOnLoad(const Record& r, const PlayersWithSlot& slotted, int gameType) {
  switch (gameType) {
    case 0: return r.Get(Record::seasonEligible) != 0;
    case 1:
    case 2:
    case 3:
      return slotted.Has(r.Get(Record::playerId));
    default: return true;
  }
}

// Works in two passes: rejected records get id 0, then Compact removes them. Nothing is removed
// during the first walk, which would shift records under the iterator. Records that already had id
// 0 go as well and are part of the returned count.
template <class Table, class Record, class Keep>
int Prune(Table& t, Keep keep) {
  for (Record& r : t)
    if (!keep(r)) r.Set(Record::playerId, 0);
  return Compact<Table, Record>(t, Record::playerId);
}

}  // namespace

bool CopyCompetitionSlots(LineSlotTable& slots, LineSlotTable& copy, int gameType, std::span<const std::int32_t> teamList) {
  return CopySlots<LineSlotTable, LineSlot>(slots, copy, gameType, teamList);
}
bool CopyCompetitionSlots(RosterSlotTable& slots, RosterSlotTable& copy, int gameType,
                          std::span<const std::int32_t> teamList) {
  return CopySlots<RosterSlotTable, RosterSlot>(slots, copy, gameType, teamList);
}

// The team list is not used: the roster copy holds the competing teams' slots only, so
// CopyCompetitionSlots has to run first.
int PruneSkatersForSeason(SkaterTable& skaters, RosterSlotTable& rosterCopy, int gameType,
                          std::span<const std::int32_t>) {
  return Prune<SkaterTable, SkaterRecord>(
      skaters, [&](const SkaterRecord& r) { return KeepForSeason(r, rosterCopy, gameType); });
}
int PruneGoaliesForSeason(GoalieTable& goalies, RosterSlotTable& rosterCopy, int gameType,
                          std::span<const std::int32_t>) {
  return Prune<GoalieTable, GoalieRecord>(
      goalies, [&](const GoalieRecord& r) { return KeepForSeason(r, rosterCopy, gameType); });
}
// Takes the roster slots of any set of teams and filters them by the team list itself, so no copy
// needs to be prepared.
int PruneSkatersOnLoad(SkaterTable& skaters, RosterSlotTable& rosterSlots, int gameType,
                       std::span<const std::int32_t> teamList) {
  const PlayersWithSlot slotted(rosterSlots, CompetitionTeams(gameType, teamList));
  return Prune<SkaterTable, SkaterRecord>(skaters,
                                          [&](const SkaterRecord& r) { return KeepOnLoad(r, slotted, gameType); });
}
int PruneGoaliesOnLoad(GoalieTable& goalies, RosterSlotTable& rosterSlots, int gameType,
                       std::span<const std::int32_t> teamList) {
  const PlayersWithSlot slotted(rosterSlots, CompetitionTeams(gameType, teamList));
  return Prune<GoalieTable, GoalieRecord>(goalies,
                                          [&](const GoalieRecord& r) { return KeepOnLoad(r, slotted, gameType); });
}
// Applies the same test as PruneSkatersOnLoad but leaves the table as it is, so the number is
// known before anything is removed.
int CountSkatersKeptOnLoad(const SkaterTable& skaters, RosterSlotTable& rosterSlots, int gameType,
                           std::span<const std::int32_t> teamList) {
  const PlayersWithSlot slotted(rosterSlots, CompetitionTeams(gameType, teamList));
  return static_cast<int>(std::count_if(skaters.begin(), skaters.end(),
                                        [&](const SkaterRecord& r) { return KeepOnLoad(r, slotted, gameType); }));
}
int CountGoaliesKeptOnLoad(const GoalieTable& goalies, RosterSlotTable& rosterSlots, int gameType,
                           std::span<const std::int32_t> teamList) {
  const PlayersWithSlot slotted(rosterSlots, CompetitionTeams(gameType, teamList));
  return static_cast<int>(std::count_if(goalies.begin(), goalies.end(),
                                        [&](const GoalieRecord& r) { return KeepOnLoad(r, slotted, gameType); }));
}
// The predicate says whom to keep, hence the negation: records with the created flag are the ones
// removed.
int RemoveCreatedSkaters(SkaterTable& skaters) {
  return Prune<SkaterTable, SkaterRecord>(skaters, [](const SkaterRecord& r) { return !r.Get(SkaterRecord::created); });
}
int RemoveCreatedGoalies(GoalieTable& goalies) {
  return Prune<GoalieTable, GoalieRecord>(goalies, [](const GoalieRecord& r) { return !r.Get(GoalieRecord::created); });
}
// For records whose id has already been set to 0 elsewhere; no further test is applied.
int CompactSkaters(SkaterTable& skaters) { return Compact<SkaterTable, SkaterRecord>(skaters, SkaterRecord::playerId); }
int CompactGoalies(GoalieTable& goalies) { return Compact<GoalieTable, GoalieRecord>(goalies, GoalieRecord::playerId); }

// Teams outside the competition keep their records, so positions and count do not change, but
// their id is overwritten and not saved here. With an empty competition every team is disabled.
void DisableOtherTeams(TeamTable& teams, int gameType, std::span<const std::int32_t> teamList) {
  const auto competition = CompetitionTeams(gameType, teamList);
  for (TeamRecord& t : teams)
    if (!InCompetition(competition, t.Get(TeamRecord::teamId))) t.Set(TeamRecord::teamId, kDisabledTeamId);
}

// Starts over with one zeroed line per skater, in table order. Skaters should be pruned
// beforehand, or those outside the competition get a line too. When the table is full the
// remaining skaters get none, without any report.
void InitSkaterSeasonLines(SkaterSeasonLineTable& lines, const SkaterTable& skaters) {
  lines.SetCount(0);
  for (const SkaterRecord& s : skaters)
    if (SkaterSeasonLine* l = lines.AppendZeroed()) l->Set(SkaterSeasonLine::playerId, s.Get(SkaterRecord::playerId));
}
void InitGoalieSeasonLines(GoalieSeasonLineTable& lines, const GoalieTable& goalies) {
  lines.SetCount(0);
  for (const GoalieRecord& g : goalies)
    if (GoalieSeasonLine* l = lines.AppendZeroed()) l->Set(GoalieSeasonLine::playerId, g.Get(GoalieRecord::playerId));
}
// One zeroed record per competing team, in the order of the list; a team listed twice gets two
// records.
void InitTeamSpecialTeams(TeamSpecialTeamsTable& table, int gameType, std::span<const std::int32_t> teamList) {
  table.SetCount(0);
  for (std::int32_t team : CompetitionTeams(gameType, teamList))
    if (TeamSpecialTeams* r = table.AppendZeroed()) r->Set(TeamSpecialTeams::teamId, team);
}
// The standings records are set up in the same way, with all figures at zero until the standings
// are built.
void InitTeamSeasonStats(TeamSeasonStatsTable& table, int gameType, std::span<const std::int32_t> teamList) {
  table.SetCount(0);
  for (std::int32_t team : CompetitionTeams(gameType, teamList))
    if (TeamSeasonStats* r = table.AppendZeroed()) r->Set(TeamSeasonStats::teamId, team);
}
// Walks the coaches rather than the team list, so a team listed twice still has its coach copied
// once. SplitSameTeam therefore adds the second coach itself.
void CopyCompetitionCoaches(CoachTable& coaches, CoachTable& copy, int gameType, std::span<const std::int32_t> teamList) {
  const auto competition = CompetitionTeams(gameType, teamList);
  for (const CoachRecord& c : coaches) {
    if (!InCompetition(competition, c.Get(CoachRecord::teamId))) continue;
    CoachRecord* to = copy.Append();
    // A full copy ends the work early, and the caller is not told.
    if (!to) return;
    std::memcpy(to->bytes, c.bytes, sizeof to->bytes);
  }
}

namespace {

// The duplicates of the players on both sides of a team playing itself.
template <class Masters, class Record>
bool Duplicate(Masters& masters, RosterSlotTable& roster, LineSlotTable& lines, int firstId, int team,
               Record* (Masters::*find)(int)) {
  // New ids run upwards from firstId and are used up only by actual duplicates, so they have no
  // gaps: the first gets firstId, the second firstId + 1.
  int next = firstId;
  for (int i = 0; i < roster.GetCount(); ++i) {
    RosterSlot* r = roster.GetRecord(i);
    // Only the second side is changed; the first keeps the original player ids.
    if (r->Get(RosterSlot::teamId) != kSameTeamSecondId) continue;
    const int player = r->Get(RosterSlot::playerId);
    if (!roster.Find(team, player)) continue;  // on one side only
    const Record* own = (masters.*find)(player);
    if (!own) continue;
    // The record is copied out before Append, so nothing is read through the pointer once the
    // table has grown.
    const Record copy = *own;
    Record* d = masters.Append();
    if (!d) return false;
    *d = copy;
    d->Set(Record::playerId, next);
    // The duplicate remembers the original player's id here.
    d->Set(Record::secondNumber, player);
    d->Set(Record::flag46, 1);
    // Roster and line slots of the second side must change together, or its lines would name a
    // player who is not on its roster.
    r->Set(RosterSlot::playerId, next);
    for (LineSlot& l : lines)
      if (l.Get(LineSlot::teamId) == kSameTeamSecondId && l.Get(LineSlot::playerId) == player)
        l.Set(LineSlot::playerId, next);
    ++next;
  }
  return true;
}

}  // namespace

// Lets a team play itself in a head-to-head series by giving the second side the id
// kSameTeamSecondId, with its own team record, coach, slots and players. All conditions are
// checked first, so a false result means nothing was changed.
bool SplitSameTeam(League& league) {
  SeasonHeader* h = league.GetSeasonHeader();
  auto* teams = league.Get<TeamTable>(slot::kTeams);
  auto* coaches = league.Get<CoachTable>(slot::kSeasonCoaches);
  auto* skaters = league.Get<SkaterTable>(slot::kSkaters);
  auto* goalies = league.Get<GoalieTable>(slot::kGoalies);
  std::array<RecordTable*, 4> copies = {league.Slot(slot::kSeasonSkaterRosterSlots), league.Slot(slot::kSeasonGoalieRosterSlots),
                                        league.Slot(slot::kSeasonSkaterLineSlots), league.Slot(slot::kSeasonGoalieLineSlots)};
  if (!h || h->Get(SeasonHeader::gameType) != 3 || h->TeamAt(0) != h->TeamAt(1) || !teams || !skaters || !goalies)
    return false;
  // The roster and line slot copies are all needed, since renumbering some of them would leave the
  // two sides mixed up.
  for (RecordTable* t : copies)
    if (!t) return false;
  const int team = h->TeamAt(0);
  const TeamRecord* own = teams->FindByTeam(team);
  if (!own || teams->GetCount() >= teams->GetCapacity()) return false;
  auto* skaterRoster = static_cast<RosterSlotTable*>(copies[0]);
  auto* goalieRoster = static_cast<RosterSlotTable*>(copies[1]);
  // Room for every duplicate before anything changes.
  auto twice = [team](RosterSlotTable& r) {
    // The team's slots are in the copy twice, so half of them is one side's roster: 50 slots mean
    // at most 25 duplicates. Counting all of them as duplicates is the worst case.
    int n = 0;
    for (const RosterSlot& s : r) n += s.Get(RosterSlot::teamId) == team ? 1 : 0;
    return n / 2;
  };
  if (skaters->GetCount() + twice(*skaterRoster) > skaters->GetCapacity() ||
      goalies->GetCount() + twice(*goalieRoster) > goalies->GetCapacity())
    return false;

  // From here on the tables are changed. Entry 0 keeps the real id, which RestoreSameTeam later
  // uses to find the original.
  h->SetTeamAt(1, kSameTeamSecondId);
  const TeamRecord teamCopy = *own;
  TeamRecord* t60 = teams->Append();
  *t60 = teamCopy;
  t60->Set(TeamRecord::teamId, kSameTeamSecondId);
  // The second coach is optional: without a coach or without room the split goes ahead and the
  // second side has none.
  if (coaches && coaches->GetCount() > 0 && coaches->GetCount() < coaches->GetCapacity()) {
    const CoachRecord c = *coaches->GetRecord(0);
    CoachRecord* c60 = coaches->Append();
    *c60 = c;
    c60->Set(CoachRecord::teamId, kSameTeamSecondId);
  }
  // The first copy of the team's slots in each table belongs to 60.
  for (RecordTable* t : copies) {
    const int count = t->GetCount();
    // The first half, rounded up: of 50 records 25 are examined, of 51 records 26.
    const int first = count - count / 2;
    for (int i = 0; i < first; ++i) {
      // Works on the raw bytes so that one loop serves both roster and line slots: each keeps the
      // team id in the low 6 bits of byte 0. The mask 0xC0 preserves the two upper bits, which
      // belong to something else.
      std::uint8_t* b = t->GetRecordBytes(i);
      if ((b[0] & 0x3F) == team) b[0] = static_cast<std::uint8_t>((b[0] & 0xC0) | kSameTeamSecondId);
    }
  }
  // Must follow the renumbering, because Duplicate looks for slots that carry the second id. Its
  // result can be ignored here, as the room was checked above.
  Duplicate<SkaterTable, SkaterRecord>(*skaters, *skaterRoster, *static_cast<LineSlotTable*>(copies[2]),
                                       kFirstSubstituteSkater, team, &SkaterTable::FindByPlayer);
  // Goalies get their new ids from a range of their own, separate from the skaters.
  Duplicate<GoalieTable, GoalieRecord>(*goalies, *goalieRoster, *static_cast<LineSlotTable*>(copies[3]),
                                       kFirstSubstituteGoalie, team, &GoalieTable::FindByGoalie);
  return true;
}

// Rebuilds only the second team record, for a team table that lacks it while the season header
// already lists the second id. A repeated call finds the record and returns false, so it cannot be
// added twice.
bool RestoreSameTeam(League& league) {
  const SeasonHeader* h = league.GetSeasonHeader();
  auto* teams = league.Get<TeamTable>(slot::kTeams);
  if (!h || !teams || teams->FindByTeam(kSameTeamSecondId)) return false;
  const int n = h->CompetitionTeamCount();
  bool listed = false;
  // Without the second id in the header the competition was never split, and no record is added.
  for (int i = 0; i < n; ++i) listed = listed || h->TeamAt(i) == kSameTeamSecondId;
  // Entry 0 is the real team, because SplitSameTeam replaces entry 1 only.
  const TeamRecord* own = teams->FindByTeam(h->TeamAt(0));
  if (!listed || !own || teams->GetCount() >= teams->GetCapacity()) return false;
  const TeamRecord copy = *own;
  TeamRecord* t60 = teams->Append();
  *t60 = copy;
  t60->Set(TeamRecord::teamId, kSameTeamSecondId);
  return true;
}

namespace {

// Ties a figure of the history line to the place where its rank is stored. A plain function
// pointer is enough, as the lambdas below capture nothing.
struct HistoryRank {
  float (*value)(const TeamHistoryLine&);
  std::uint8_t word, bit;  // of the 5-bit rank field
};
#define GLACIER_H(f) [](const TeamHistoryLine& l) { return static_cast<float>(l.Get(TeamHistoryLine::f)); }
#define GLACIER_D(m) [](const TeamHistoryLine& l) { return static_cast<float>(l.m()); }
// The position in this table is the index TeamHistoryRank takes, so the order is part of the
// interface. The words and bits are where the ranks lie in the record and do not follow that
// order.
const HistoryRank kHistoryRanks[kTeamHistoryRankCount] = {
    {GLACIER_H(winsA), 0, 27},
    {GLACIER_H(lossesA), 1, 27},
    {GLACIER_H(tiesA), 3, 22},
    {GLACIER_H(winsB), 3, 27},
    {GLACIER_H(lossesB), 6, 12},
    {GLACIER_H(tiesB), 6, 17},
    {GLACIER_H(goalsFor), 6, 22},
    {GLACIER_H(goalsAgainst), 4, 7},
    {GLACIER_H(powerPlayOpportunitiesA), 4, 12},
    {GLACIER_H(powerPlayOpportunitiesB), 4, 17},
    {GLACIER_H(powerPlayGoalsA), 4, 22},
    {GLACIER_H(powerPlayGoalsB), 4, 27},
    {GLACIER_H(timesShortHandedA), 10, 26},
    {GLACIER_H(timesShortHandedB), 5, 7},
    {GLACIER_H(powerPlayGoalsAgainstA), 5, 12},
    {GLACIER_H(powerPlayGoalsAgainstB), 5, 17},
    {GLACIER_H(number18), 5, 22},
    {GLACIER_H(number19), 5, 27},
    {GLACIER_H(number20), 6, 7},
    {GLACIER_H(number21), 6, 27},
    {GLACIER_H(number22), 7, 7},
    {GLACIER_H(number23), 7, 12},
    {GLACIER_D(GamesPlayed), 7, 17},
    {GLACIER_D(Wins), 7, 22},
    {GLACIER_D(Losses), 7, 27},
    {GLACIER_D(Ties), 8, 7},
    {GLACIER_D(Points), 8, 12},
    {GLACIER_D(PowerPlayChances), 8, 17},
    {GLACIER_D(TimesShortHanded), 8, 22},
    {GLACIER_D(PowerPlayGoals), 8, 27},
    {GLACIER_D(PowerPlayGoalsAgainst), 9, 7},
    {GLACIER_D(PointsPercent), 9, 12},
    {GLACIER_D(PowerPlayPercent), 9, 17},
    {GLACIER_D(PenaltyKillPercent), 9, 22},
    {GLACIER_D(GoalsForPerGame), 9, 27},
    {GLACIER_D(GoalsAgainstPerGame), 10, 21},
};
#undef GLACIER_H
#undef GLACIER_D

// Builds the field description on the fly, turning the word number into a byte offset: word 3, bit
// 22 becomes byte 12, bit 22, 5 bits wide.
FieldDesc RankField(const HistoryRank& r) {
  return FieldDesc{"rank", 0, static_cast<std::uint16_t>(r.word * 4), r.bit, 5, FieldKind::kBits, 0, FieldSpecial::kNone};
}

}  // namespace

// Ranks every line in every figure by comparing it with all the others, so the work grows with the
// square of the number of lines. Ranks go stale when a figure changes and must then be worked out
// again.
void RankTeamHistoryLines(TeamHistoryTable& historyLines) {
  for (TeamHistoryLine& line : historyLines)
    for (const HistoryRank& r : kHistoryRanks) {
      const float mine = r.value(line);
      int above = 0;
      // Only strictly higher values count, so equal teams share a rank: 10, 8, 8 and 5 give 1, 2,
      // 2 and 4. The highest value ranks first even where less is better, as with losses or goals
      // against.
      for (const TeamHistoryLine& other : historyLines) above += (&other != &line && r.value(other) > mine) ? 1 : 0;
      // The rank is held to 31, the largest value 5 bits can store; without the limit a rank of 32
      // would not fit.
      SetField(line.bytes, RankField(r), std::min(1 + above, 31));
    }
}

// Reads back a stored rank without computing it. Ranks start at 1 once RankTeamHistoryLines has
// run, so the 0 for an index outside the table cannot be mistaken for one.
int TeamHistoryRank(const TeamHistoryLine& line, int i) {
  if (i < 0 || i >= kTeamHistoryRankCount) return 0;
  return GetField(line.bytes, RankField(kHistoryRanks[i]));
}

}  // namespace league
