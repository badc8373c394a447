// Filling a match's game tables for its two teams.
#include "league/game_setup_tables.h"

#include <array>
#include <cstring>
#include <string>

#include "league/league_log.h"

namespace league {

// Builds a match entry from a master record. The whole entry is zeroed first, so a field not
// copied below reads as 0 and nothing remains from an earlier match in the same record.
void FillGameSkater(GameSkater& e, const SkaterRecord& m, bool home) {
  std::memset(e.bytes, 0, sizeof e.bytes);
  e.Set(GameSkater::playerId, m.Get(SkaterRecord::playerId));
  e.Set(GameSkater::secondNumber, m.Get(SkaterRecord::secondNumber));
  // The entry stores half the weight: 200 becomes (200 - 100) / 2 + 50 = 100. The division drops
  // the remainder, so 201 gives 100 as well.
  e.Set(GameSkater::weight, (m.Get(SkaterRecord::weight) - 100) / 2 + 50);
  e.Set(GameSkater::D1, m.Get(SkaterRecord::D1));
  e.Set(GameSkater::value25, m.Get(SkaterRecord::value25));
  e.Set(GameSkater::heightInches, m.Get(SkaterRecord::heightInches));
  e.Set(GameSkater::position, m.Get(SkaterRecord::position));
  e.Set(GameSkater::value45, m.Get(SkaterRecord::value45));
  e.SetRaw(GameSkater::heightFeet, m.GetRaw(SkaterRecord::heightFeet));
  e.Set(GameSkater::flag23, m.Get(SkaterRecord::flag23));
  e.Set(GameSkater::handedness, m.Get(SkaterRecord::handedness));
  e.Set(GameSkater::F3, m.Get(SkaterRecord::F3));
  e.Set(GameSkater::flag46, m.Get(SkaterRecord::flag46));
  e.Set(GameSkater::home, home ? 1 : 0);
  e.SetText(GameSkater::firstName, m.Text(SkaterRecord::firstName));
  e.SetText(GameSkater::lastName, m.Text(SkaterRecord::lastName));
  e.SetText(GameSkater::shortFirstName, m.Text(SkaterRecord::shortFirstName));
  // Ratings and values as stored in the master.
  const std::pair<GameSkater::Field, SkaterRecord::Field> raw[] = {
      {GameSkater::R1, SkaterRecord::R1}, {GameSkater::R7, SkaterRecord::R7}, {GameSkater::R2, SkaterRecord::R2},
      {GameSkater::R3, SkaterRecord::R3}, {GameSkater::R4, SkaterRecord::R4}, {GameSkater::R5, SkaterRecord::R5},
      {GameSkater::R6, SkaterRecord::R6}, {GameSkater::R8, SkaterRecord::R8}, {GameSkater::R9, SkaterRecord::R9},
      {GameSkater::D4, SkaterRecord::D4}, {GameSkater::D5, SkaterRecord::D5}, {GameSkater::C1, SkaterRecord::C1},
      {GameSkater::F1, SkaterRecord::F1}, {GameSkater::F2, SkaterRecord::F2}, {GameSkater::F4, SkaterRecord::F4},
  };
  // Raw copies skip the conversions of Get and Set, so the two fields of a pair must store their
  // value in the same form. A new pair belongs in this list only if that holds.
  for (const auto& [to, from] : raw) e.SetRaw(to, m.GetRaw(from));
}

// The goalie counterpart of FillGameSkater, with the same zeroing and the same halved weight. It
// differs in the ratings it copies and in packing the goalie flags into one field.
void FillGameGoalie(GameGoalie& e, const GoalieRecord& m, bool home) {
  std::memset(e.bytes, 0, sizeof e.bytes);
  e.Set(GameGoalie::playerId, m.Get(GoalieRecord::playerId));
  e.Set(GameGoalie::secondNumber, m.Get(GoalieRecord::secondNumber));
  e.Set(GameGoalie::weight, (m.Get(GoalieRecord::weight) - 100) / 2 + 50);
  e.Set(GameGoalie::D1, m.Get(GoalieRecord::D1));
  e.Set(GameGoalie::value25, m.Get(GoalieRecord::value25));
  e.Set(GameGoalie::heightInches, m.Get(GoalieRecord::heightInches));
  e.Set(GameGoalie::position, m.Get(GoalieRecord::position));
  e.Set(GameGoalie::value45, m.Get(GoalieRecord::value45));
  e.SetRaw(GameGoalie::heightFeet, m.GetRaw(GoalieRecord::heightFeet));
  e.Set(GameGoalie::flag23, m.Get(GoalieRecord::flag23));
  e.Set(GameGoalie::handedness, m.Get(GoalieRecord::handedness));
  e.Set(GameGoalie::F3, m.Get(GoalieRecord::F3));
  e.Set(GameGoalie::flag46, m.Get(GoalieRecord::flag46));
  e.Set(GameGoalie::home, home ? 1 : 0);
  e.SetText(GameGoalie::firstName, m.Text(GoalieRecord::firstName));
  e.SetText(GameGoalie::lastName, m.Text(GoalieRecord::lastName));
  e.SetText(GameGoalie::shortFirstName, m.Text(GoalieRecord::shortFirstName));
  const std::pair<GameGoalie::Field, GoalieRecord::Field> raw[] = {
      {GameGoalie::G1, GoalieRecord::G1},
      {GameGoalie::G6, GoalieRecord::G6},
      {GameGoalie::G2, GoalieRecord::G2},
      {GameGoalie::G3, GoalieRecord::G3},
      {GameGoalie::G4, GoalieRecord::G4},
      {GameGoalie::G5, GoalieRecord::G5},
      {GameGoalie::goalieStyle, GoalieRecord::goalieStyle},
  };
  for (const auto& [to, from] : raw) e.SetRaw(to, m.GetRaw(from));
  std::uint32_t flags = 0;
  const GoalieRecord::Field bits[] = {GoalieRecord::goalieFlag0, GoalieRecord::goalieFlag1, GoalieRecord::goalieFlag2,
                                      GoalieRecord::goalieFlag3, GoalieRecord::goalieFlag4, GoalieRecord::goalieFlag5,
                                      GoalieRecord::goalieFlag6};
  // Flag i of the list lands in bit i, so flags 0 and 3 alone give 1 + 8 = 9. Each raw flag has to
  // be 0 or 1, otherwise it would spill into its neighbour's bit, and the order of the list fixes
  // the meaning of the packed field.
  for (std::uint32_t i = 0; i < 7; ++i) flags |= m.GetRaw(bits[i]) << i;
  e.SetRaw(GameGoalie::goalieFlags, flags);
}

namespace {

// Tells BuildGameRoster why a player is already in the match roster: he may fill a second slot of
// the same team, or he may be dressed for the first team too. Only the second case needs a new
// entry.
bool HasLineSlot(LineSlotTable& lines, int team, int player) {
  for (const LineSlot& s : lines)
    if (s.Get(LineSlot::teamId) == team && s.Get(LineSlot::playerId) == player) return true;
  return false;
}

// Fills the match roster with the first team's dressed players, then the second's, and returns the
// number of entries. The slot tables must already carry the second team under the id that
// SecondTeamId gives, because slots are matched by it. Both may be changed: a player dressed for
// both teams gets a substitute id in the second team's slots.
template <class Entry, class MasterTable, class Find, class Fill>
int BuildGameRoster(MasterTable& masters, KeyedTable<Entry>& game, LineSlotTable& lines, RosterSlotTable& roster,
                    int t1, int t2, int firstSubstitute, Find find, Fill fill, const char* kind) {
  game.SetCount(0);
  const int second = SecondTeamId(t1, t2);
  int substitute = firstSubstitute;
  auto inRoster = [&game](int id) {
    for (const Entry& e : game)
      if (e.Get(Entry::playerId) == id) return true;
    return false;
  };
  auto append = [&](int team) -> Entry* {
    Entry* e = game.Append();
    // A full table is logged here, and the callers then end the whole build with the entries made
    // so far.
    if (!e) LogLine(std::string("team ") + std::to_string(team) + " dresses more " + kind + " than a match holds");
    return e;
  };
  for (int side = 0; side < 2; ++side) {
    const int team = side == 0 ? t1 : second;
    for (int i = 0; i < lines.GetCount(); ++i) {
      LineSlot* s = lines.GetRecord(i);
      // Slots numbered 100 and above do not dress a player, the same limit that CopyTeamLineSlots
      // applies.
      if (s->Get(LineSlot::teamId) != team || s->Get(LineSlot::lineSlot) >= 100) continue;
      const int player = s->Get(LineSlot::playerId);
      // The first slot of a player creates his entry. A player without a master record gets none
      // and is passed over without a log line.
      if (!inRoster(player)) {
        const auto* m = find(masters, player);
        if (!m) continue;
        Entry* e = append(team);
        if (!e) return game.GetCount();
        fill(*e, *m, side == 1);
        continue;
      }
      // On the first side a repeat is just another slot of the same player. On the second side it
      // needs work only if the first team has him too, which holds for the whole team when a team
      // plays itself.
      if (side == 0 || !HasLineSlot(lines, t1, player)) continue;
      // Dressed for both teams: the second team's side gets its own entry.
      const auto* m = find(masters, player);
      if (!m) continue;
      Entry* e = append(team);
      if (!e) return game.GetCount();
      // The fill must come before the three settings below, since it clears the entry and writes
      // the master's id, number and flag into it.
      fill(*e, *m, true);
      e->Set(Entry::playerId, substitute);
      // The real id is kept in this field, because the entry now goes by the substitute id. The
      // flag set next marks such entries, and BuildCareerRanks passes over them.
      e->Set(Entry::secondNumber, player);
      e->Set(Entry::flag46, 1);
      // All of the team's slots for this player change at once. When the loop reaches his next
      // slot it finds the substitute id, which is in the roster but not among the first team's
      // slots, so no second substitute is made.
      for (LineSlot& l : lines)
        if (l.Get(LineSlot::teamId) == team && l.Get(LineSlot::playerId) == player)
          l.Set(LineSlot::playerId, substitute);
      if (RosterSlot* r = roster.Find(team, player)) r->Set(RosterSlot::playerId, substitute);
      // Substitute ids run upward from the first one in the order the players are met: with a
      // first id of S, the third such player gets S + 2.
      ++substitute;
    }
  }
  return game.GetCount();
}

}  // namespace

// Hands the shared builder the skater lookup, fill and first substitute id. It works on the slot
// tables passed in and may rewrite player ids there, so pass the match's copies if the originals
// must stay as they are.
int BuildGameSkaters(SkaterTable& skaters, GameSkaterTable& game, LineSlotTable& lineSlots, RosterSlotTable& rosterSlots,
                     int t1, int t2) {
  return BuildGameRoster<GameSkater>(
      skaters, game, lineSlots, rosterSlots, t1, t2, kFirstSubstituteSkater,
      [](SkaterTable& t, int id) { return t.FindByPlayer(id); }, FillGameSkater, "skaters");
}

// The lookup is passed as a function because goalies are found by FindByGoalie and not
// FindByPlayer. Goalies also have their own first substitute id.
int BuildGameGoalies(GoalieTable& goalies, GameGoalieTable& game, LineSlotTable& lineSlots,
                     RosterSlotTable& rosterSlots, int t1, int t2) {
  return BuildGameRoster<GameGoalie>(
      goalies, game, lineSlots, rosterSlots, t1, t2, kFirstSubstituteGoalie,
      [](GoalieTable& t, int id) { return t.FindByGoalie(id); }, FillGameGoalie, "goalies");
}

// Writes the first team as record 0 and the second as record 1.
void BuildGameTeams(TeamTable& teams, GameTeamTable& gameTeams, int t1, int t2) {
  gameTeams.SetCount(0);
  for (int side = 0; side < 2; ++side) {
    GameTeam* g = gameTeams.AppendZeroed();
    if (!g) return;
    // Names are looked up under the real id, while the record gets the id from SecondTeamId. A
    // team playing itself therefore shows the same names twice under two ids.
    const TeamRecord* t = teams.FindByTeam(side == 0 ? t1 : t2);
    g->Set(GameTeam::teamId, side == 0 ? t1 : SecondTeamId(t1, t2));
    // An unknown team keeps its zeroed record with only the id set, so the other team stays in its
    // own position.
    if (!t) continue;
    g->SetText(GameTeam::cityName, t->Text(TeamRecord::cityName));
    g->SetText(GameTeam::nickname, t->Text(TeamRecord::nickname));
    g->SetText(GameTeam::abbreviation, t->Text(TeamRecord::abbreviation));
    g->SetText(GameTeam::shortText, t->Text(TeamRecord::shortText));
  }
}

// Starts both sides at zero, the first team in record 0 and the second in record 1. The second
// uses SecondTeamId so that it matches the ids in the team and slot tables.
void InitTeamGameStats(TeamGameStatsTable& table, int t1, int t2) {
  table.SetCount(0);
  if (TeamGameStats* a = table.AppendZeroed()) a->Set(TeamGameStats::teamId, t1);
  if (TeamGameStats* b = table.AppendZeroed()) b->Set(TeamGameStats::teamId, SecondTeamId(t1, t2));
}

// Needs the finished match roster: the lines take their ids from it, substitute ids included, and
// follow its order. An entry added to the roster later would have no line.
void InitSkaterGameLines(SkaterGameLineTable& lines, const GameSkaterTable& gameSkaters) {
  lines.SetCount(0);
  for (const GameSkater& e : gameSkaters)
    if (SkaterGameLine* l = lines.AppendZeroed()) l->Set(SkaterGameLine::playerId, e.Get(GameSkater::playerId));
}

// Run it after BuildGameGoalies, for the same reason as with the skater lines.
void InitGoalieGameLines(GoalieGameLineTable& lines, const GameGoalieTable& gameGoalies) {
  lines.SetCount(0);
  for (const GameGoalie& e : gameGoalies)
    if (GoalieGameLine* l = lines.AppendZeroed()) l->Set(GoalieGameLine::playerId, e.Get(GameGoalie::playerId));
}

void ClearUserGameLines(UserGameLineTable& userLines) {
  const FieldDesc& name = UserGameLine::Describe(UserGameLine::userName);
  // Everything up to the end of the user name survives and the rest of the record is zeroed. A
  // name at byte 4 with a width of 16 would keep bytes 0 to 19, so a field placed before the name
  // is kept as well.
  const std::size_t keep = static_cast<std::size_t>(name.at) + name.width;
  // Runs over the capacity and not the count, so records not in use at the moment are cleared too.
  for (int i = 0; i < userLines.GetCapacity(); ++i) {
    std::uint8_t* r = userLines.GetRecords() + static_cast<std::size_t>(i) * UserGameLine::kSize;
    std::memset(r + keep, 0, UserGameLine::kSize - keep);
  }
}

// Copies each team's history line into the match, first team first. A team without history keeps a
// zeroed line, so both positions are filled.
void CopyTeamHistoryLines(TeamHistoryTable& historyLines, TeamHistoryTable& current, int t1, int t2) {
  current.SetCount(0);
  for (int side = 0; side < 2; ++side) {
    TeamHistoryLine* to = current.AppendZeroed();
    const TeamHistoryLine* from = historyLines.FindByTeam(side == 0 ? t1 : t2);
    if (!to) return;
    if (from) std::memcpy(to->bytes, from->bytes, sizeof to->bytes);
    // Must follow the copy, which overwrites the whole record including the team id. Without it a
    // team playing itself would have two lines with the same id.
    to->Set(TeamHistoryLine::teamId, side == 0 ? t1 : SecondTeamId(t1, t2));
  }
}

// The match takes the location of the second team, which is the home side. If the team or its
// location is unknown the table stays empty, and a reader of record 0 has to allow for that.
void CopyGameLocation(TeamTable& teams, LocationTable& locations, LocationTable& current, int t2) {
  current.SetCount(0);
  const TeamRecord* t = teams.FindByTeam(t2);
  const LocationRecord* l = t ? locations.FindByLocation(t->Get(TeamRecord::locationId)) : nullptr;
  if (!l) return;
  if (LocationRecord* to = current.Append()) std::memcpy(to->bytes, l->bytes, sizeof to->bytes);
}

// Leaves one record for the pair, or none if the two teams have no record together. Emptying the
// table first keeps an earlier match's pair from being taken for this one.
void CopyHeadToHead(HeadToHeadTable& pairs, HeadToHeadTable& current, int t1, int t2) {
  current.SetCount(0);
  const HeadToHeadRecord* p = pairs.FindPair(t1, t2);
  if (!p) return;
  if (HeadToHeadRecord* to = current.Append()) std::memcpy(to->bytes, p->bytes, sizeof to->bytes);
}

void CopyRivalry(RivalryTable& rivalries, RivalryTable& current, int t1, int t2) {
  current.SetCount(0);
  const RivalryRecord* p = rivalries.FindPair(t1, t2);
  if (!p) return;
  if (RivalryRecord* to = current.Append()) std::memcpy(to->bytes, p->bytes, sizeof to->bytes);
}

namespace {

// Copies the records that have at least one of the two flags set, in their original order. When
// the copy is full the rest are left out, and the returned count is the number actually copied.
template <class Table, class Record>
int CopyCreated(Table& from, Table& copy, typename Record::Field created, typename Record::Field duplicate) {
  copy.SetCount(0);
  for (const Record& r : from) {
    if (!r.Get(created) && !r.Get(duplicate)) continue;
    Record* to = copy.Append();
    if (!to) break;
    std::memcpy(to->bytes, r.bytes, sizeof to->bytes);
  }
  return copy.GetCount();
}

// Copies the accepted slots of the first team, then those of the second. When both are the same
// team the source is read twice with the same matches, so each slot is copied once per side.
template <class Table, class Record, class Accept>
void CopyTeamSlots(Table& from, Table& copy, int t1, int t2, Accept accept) {
  copy.SetCount(0);
  for (int side = 0; side < 2; ++side) {
    const int team = side == 0 ? t1 : t2;
    for (const Record& r : from) {
      if (r.Get(Record::teamId) != team || !accept(r)) continue;
      Record* to = copy.Append();
      if (!to) return;
      std::memcpy(to->bytes, r.bytes, sizeof to->bytes);
      // Only the copy is changed, never the source slot. The new team id is what keeps the two
      // sides apart when a team plays itself; BuildGameRoster and roster lookups go by it.
      if (side == 1 && t1 == t2) SetSlotTeam(*to, kSameTeamSecondId);
    }
  }
}

}  // namespace

int CopyCreatedSkaters(SkaterTable& skaters, SkaterTable& copy) {
  return CopyCreated<SkaterTable, SkaterRecord>(skaters, copy, SkaterRecord::created, SkaterRecord::flag46);
}
int CopyCreatedGoalies(GoalieTable& goalies, GoalieTable& copy) {
  return CopyCreated<GoalieTable, GoalieRecord>(goalies, copy, GoalieRecord::created, GoalieRecord::flag46);
}

void CopyTeamRosterSlots(RosterSlotTable& rosterSlots, RosterSlotTable& copy, int t1, int t2) {
  CopyTeamSlots<RosterSlotTable, RosterSlot>(rosterSlots, copy, t1, t2, [](const RosterSlot&) { return true; });
}
// Leaves out slots 100 and above, which hold no dressed players for a match.
void CopyTeamLineSlots(LineSlotTable& lineSlots, LineSlotTable& copy, int t1, int t2) {
  CopyTeamSlots<LineSlotTable, LineSlot>(lineSlots, copy, t1, t2,
                                         [](const LineSlot& s) { return s.Get(LineSlot::lineSlot) < 100; });
}
void CopyTeamCoaches(CoachTable& coaches, CoachTable& copy, int t1, int t2) {
  copy.SetCount(0);
  for (int side = 0; side < 2; ++side) {
    const CoachRecord* c = coaches.FindByTeam(side == 0 ? t1 : t2);
    // A team without a coach gets no record, so the second team's coach can be record 0. Look
    // coaches up by team id and not by position.
    if (!c) continue;
    CoachRecord* to = copy.Append();
    if (!to) return;
    std::memcpy(to->bytes, c->bytes, sizeof to->bytes);
    if (side == 1) to->Set(CoachRecord::teamId, SecondTeamId(t1, t2));
  }
}

namespace {

// One ranked statistic of a career line: its value (derived ones computed in float),
// the field it is copied into (none for derived ones), its rank field and whether
// the smaller value is the better one.
template <class Line, class Career>
struct CareerRow {
  // A plain function pointer, which is why the lambdas in the tables below capture nothing.
  float (*value)(const Line&);
  int copyField;  // -1: derived, not copied
  // Read only when the row has a copy field. Derived rows put the player id here just to fill the
  // place.
  typename Line::Field from;
  typename Career::Field rank;
  // Turns the comparison round for figures such as goals against, where 80 should rank ahead of
  // 95.
  bool smallerBetter;
};

// A zero divisor gives 0, so a career without shots or games gets a real number. A division of
// zero by zero would give NaN, which compares false with everything and would spoil the ranks.
float Div(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

using SkaterRow = CareerRow<SkaterHistoryLine, GameSkaterHistory>;
#define GLACIER_SKATER_NUMBER(f) [](const SkaterHistoryLine& l) { return static_cast<float>(l.Get(SkaterHistoryLine::f)); }
// Each row stands alone, so rows may be added or moved freely. A plain row must name the same
// statistic in its value, copy, source and rank fields, since nothing checks that they agree.
const SkaterRow kSkaterCareerRows[] = {
    {GLACIER_SKATER_NUMBER(games), GameSkaterHistory::games, SkaterHistoryLine::games, GameSkaterHistory::gamesRank, false},
    {GLACIER_SKATER_NUMBER(goals), GameSkaterHistory::goals, SkaterHistoryLine::goals, GameSkaterHistory::goalsRank, false},
    {GLACIER_SKATER_NUMBER(assists), GameSkaterHistory::assists, SkaterHistoryLine::assists,
     GameSkaterHistory::assistsRank, false},
    {GLACIER_SKATER_NUMBER(plusMinus), GameSkaterHistory::plusMinus, SkaterHistoryLine::plusMinus,
     GameSkaterHistory::plusMinusRank, false},
    {GLACIER_SKATER_NUMBER(number5), GameSkaterHistory::number5, SkaterHistoryLine::number5,
     GameSkaterHistory::number5Rank, false},
    {GLACIER_SKATER_NUMBER(number6), GameSkaterHistory::number6, SkaterHistoryLine::number6,
     GameSkaterHistory::number6Rank, false},
    {GLACIER_SKATER_NUMBER(number7), GameSkaterHistory::number7, SkaterHistoryLine::number7,
     GameSkaterHistory::number7Rank, false},
    {GLACIER_SKATER_NUMBER(number8), GameSkaterHistory::number8, SkaterHistoryLine::number8,
     GameSkaterHistory::number8Rank, false},
    {GLACIER_SKATER_NUMBER(shots), GameSkaterHistory::shots, SkaterHistoryLine::shots, GameSkaterHistory::shotsRank, false},
    {[](const SkaterHistoryLine& l) {
       return static_cast<float>(l.Get(SkaterHistoryLine::goals) + l.Get(SkaterHistoryLine::assists));
     },
     -1, SkaterHistoryLine::playerId, GameSkaterHistory::pointsRank, false},
    {[](const SkaterHistoryLine& l) {
       // Goals per hundred shots: 10 goals on 50 shots give 20, and a skater without shots gets 0.
       return Div(static_cast<float>(l.Get(SkaterHistoryLine::goals)), static_cast<float>(l.Get(SkaterHistoryLine::shots))) *
              100.0f;
     },
     -1, SkaterHistoryLine::playerId, GameSkaterHistory::shootingPercentRank, false},
    {[](const SkaterHistoryLine& l) {
       // 30 goals and 50 assists in 80 games give 1.0.
       return Div(static_cast<float>(l.Get(SkaterHistoryLine::goals) + l.Get(SkaterHistoryLine::assists)),
                  static_cast<float>(l.Get(SkaterHistoryLine::games)));
     },
     -1, SkaterHistoryLine::playerId, GameSkaterHistory::pointsPerGameRank, false},
};
#undef GLACIER_SKATER_NUMBER

using GoalieRow = CareerRow<GoalieHistoryLine, GameGoalieHistory>;
#define GLACIER_GOALIE_NUMBER(f) [](const GoalieHistoryLine& l) { return static_cast<float>(l.Get(GoalieHistoryLine::f)); }
// Shots against less goals against: 1000 shots and 90 goals make 910 saves. Two rows below use it,
// the saves themselves and the save share.
float Saves(const GoalieHistoryLine& l) {
  return static_cast<float>(l.Get(GoalieHistoryLine::shotsAgainst) - l.Get(GoalieHistoryLine::goalsAgainst));
}
const GoalieRow kGoalieCareerRows[] = {
    {GLACIER_GOALIE_NUMBER(number2), GameGoalieHistory::number2, GoalieHistoryLine::number2,
     GameGoalieHistory::number2Rank, false},
    {GLACIER_GOALIE_NUMBER(minutes), GameGoalieHistory::minutes, GoalieHistoryLine::minutes,
     GameGoalieHistory::minutesRank, false},
    {GLACIER_GOALIE_NUMBER(number4), GameGoalieHistory::number4, GoalieHistoryLine::number4,
     GameGoalieHistory::number4Rank, false},
    {GLACIER_GOALIE_NUMBER(number5), GameGoalieHistory::number5, GoalieHistoryLine::number5,
     GameGoalieHistory::number5Rank, true},
    {GLACIER_GOALIE_NUMBER(number6), GameGoalieHistory::number6, GoalieHistoryLine::number6,
     GameGoalieHistory::number6Rank, false},
    {GLACIER_GOALIE_NUMBER(number7), GameGoalieHistory::number7, GoalieHistoryLine::number7,
     GameGoalieHistory::number7Rank, false},
    {GLACIER_GOALIE_NUMBER(shotsAgainst), GameGoalieHistory::shotsAgainst, GoalieHistoryLine::shotsAgainst,
     GameGoalieHistory::shotsAgainstRank, false},
    {GLACIER_GOALIE_NUMBER(goalsAgainst), GameGoalieHistory::goalsAgainst, GoalieHistoryLine::goalsAgainst,
     GameGoalieHistory::goalsAgainstRank, true},
    {Saves, -1, GoalieHistoryLine::playerId, GameGoalieHistory::savesRank, false},
    {[](const GoalieHistoryLine& l) {
       // Turns minutes into hours, so the result is goals against per 60 minutes: 150 goals in
       // 3600 minutes are 150 / 60 = 2.5.
       const float perMinute = static_cast<float>(1.0 / 60.0);
       return Div(static_cast<float>(l.Get(GoalieHistoryLine::goalsAgainst)),
                  static_cast<float>(l.Get(GoalieHistoryLine::minutes)) * perMinute);
     },
     -1, GoalieHistoryLine::playerId, GameGoalieHistory::goalsAgainstAverageRank, true},
    {[](const GoalieHistoryLine& l) {
       // Stays a fraction, 910 / 1000 = 0.91. Only the order matters here, because derived values
       // are ranked but not stored.
       return Div(Saves(l), static_cast<float>(l.Get(GoalieHistoryLine::shotsAgainst)));
     },
     -1, GoalieHistoryLine::playerId, GameGoalieHistory::savePercentageRank, false},
};
#undef GLACIER_GOALIE_NUMBER

// For each player of the match, copies his career figures and ranks every row against all the
// career lines given, not just those of players in the match. The work grows with players times
// rows times histories.
template <class Line, class Career, class Entry, class HistoryTable, std::size_t N>
void BuildCareerRanks(HistoryTable& histories, TableOf<Career>& careerLines, const TableOf<Entry>& game,
                      const CareerRow<Line, Career> (&rows)[N], typename Career::Field careerId) {
  careerLines.SetCount(0);
  for (const Entry& e : game) {
    // Substitute entries get no career record at all, so positions here need not match those in
    // the match roster. Find a record by its player id.
    if (e.Get(Entry::flag46)) continue;
    // A fresh record: a player without exactly one career line shows zeros.
    Career* c = careerLines.AppendZeroed();
    if (!c) return;
    const int player = e.Get(Entry::playerId);
    // Room for two results is enough to tell a single career line from several.
    std::array<Line*, 2> found{};
    // The appended record stays zeroed, its player id included, so a search by that player's id
    // will not find it.
    if (histories.FindAll(found, player) != 1) continue;
    const Line& own = *found[0];
    c->Set(careerId, player);
    for (const auto& row : rows) {
      if (row.copyField >= 0)
        c->Set(static_cast<typename Career::Field>(row.copyField), own.Get(row.from));
      const float mine = row.value(own);
      int better = 0;
      for (const Line& other : histories) {
        if (other.Get(Line::playerId) == player) continue;
        const float theirs = row.value(other);
        // Only strictly better careers count, so equal ones share a rank. Goals of 50, 40, 40 and
        // 30 rank 1, 2, 2 and 4.
        better += row.smallerBetter ? (theirs < mine) : (theirs > mine);
      }
      c->Set(row.rank, 1 + better);
    }
  }
}

}  // namespace

// Needs the match roster from BuildGameSkaters, whose ids and substitute marks decide who gets a
// career record.
void BuildSkaterCareerRanks(SkaterHistoryTable& histories, GameSkaterHistoryTable& careerLines,
                            const GameSkaterTable& gameSkaters) {
  BuildCareerRanks<SkaterHistoryLine, GameSkaterHistory, GameSkater>(histories, careerLines, gameSkaters,
                                                                     kSkaterCareerRows, GameSkaterHistory::playerId);
}

// The same ranking with the goalie rows, two plain ones and the goals-against average among them
// counting the smaller value as better. Run it after BuildGameGoalies.
void BuildGoalieCareerRanks(GoalieHistoryTable& histories, GameGoalieHistoryTable& careerLines,
                            const GameGoalieTable& gameGoalies) {
  BuildCareerRanks<GoalieHistoryLine, GameGoalieHistory, GameGoalie>(histories, careerLines, gameGoalies,
                                                                     kGoalieCareerRows, GameGoalieHistory::playerId);
}

}  // namespace league
