// Competition tables: who takes part, compaction, disabled teams, history ranks and
// the second identity of a team that meets itself, across a reload.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "league/game_setup_tables.h"
#include "league/season_tables.h"
#include "league/synthetic_league.h"

namespace league {
namespace {

using league_test::SyntheticLeague;
int S(int team, int k) { return SyntheticLeague::SkaterId(team, k); }

// Entries not given are 0, which is also a valid team id, so the list has no end mark. The
// functions under test have to know from the game type how many entries count.
std::array<std::int32_t, 32> List(std::initializer_list<int> teams) {
  std::array<std::int32_t, 32> l{};
  std::size_t i = 0;
  for (int t : teams) l[i++] = t;
  return l;
}

// Ids come in table order, so the comparisons below check the order as well as the members.
std::vector<int> Ids(const SkaterTable& t) {
  std::vector<int> ids;
  for (const SkaterRecord& s : t) ids.push_back(s.Get(SkaterRecord::playerId));
  return ids;
}

TEST(SeasonTables, WhoTakesPartByCompetition) {
  League l;
  auto& skaters = *static_cast<SkaterTable*>(l.CreateSlot(slot::kSkaters, SkaterRecord::kTableId, 10));
  auto& copy = *static_cast<RosterSlotTable*>(l.CreateSlot(slot::kSeasonSkaterRosterSlots, RosterSlot::kTableId, 10));
  // 1 eligible, 2 created, 3 created and eligible, 4 neither but on a roster, 5 neither.
  auto fill = [&] {
    // The prune calls shrink the table in place, so it is emptied and built anew before each case
    // that needs all five players.
    skaters.SetCount(0);
    for (int id = 1; id <= 5; ++id) {
      SkaterRecord* s = skaters.AppendZeroed();
      s->Set(SkaterRecord::playerId, id);
      s->Set(SkaterRecord::seasonEligible, id == 1 || id == 3);
      s->Set(SkaterRecord::created, id == 2 || id == 3);
    }
  };
  // The team id stays 0 from AppendZeroed, and team 0 is in the list below, so player 4 holds a
  // slot of a competing team.
  copy.AppendZeroed()->Set(RosterSlot::playerId, 4);
  const auto teams = List({0, 1});
  fill();
  // The return value is the number removed: 4 and 5 go, because a regular season keeps the
  // eligible and the created. A roster slot does not save player 4 here.
  EXPECT_EQ(PruneSkatersForSeason(skaters, copy, 0, teams), 2);
  EXPECT_EQ(Ids(skaters), (std::vector<int>{1, 2, 3}));
  fill();
  PruneSkatersForSeason(skaters, copy, 1, teams);  // a playoff keeps created players without slots
  EXPECT_EQ(Ids(skaters), (std::vector<int>{2, 3, 4}));
  fill();
  // A series goes by roster slots alone, so even the created players 2 and 3 are dropped.
  PruneSkatersForSeason(skaters, copy, 3, teams);
  EXPECT_EQ(Ids(skaters), (std::vector<int>{4}));
  fill();
  // Game type 4 is no competition, and nobody is removed.
  EXPECT_EQ(PruneSkatersForSeason(skaters, copy, 4, teams), 0);
  // On load a regular season keeps exactly the eligible ones: created 2 goes.
  fill();
  // The count gives those kept and the prune those removed, so together they make up the table: 2
  // + 3 = 5. Counting leaves the table as it is, so both can run on one fill.
  EXPECT_EQ(CountSkatersKeptOnLoad(skaters, copy, 0, teams), 2);
  EXPECT_EQ(PruneSkatersOnLoad(skaters, copy, 0, teams), 3);
  EXPECT_EQ(Ids(skaters), (std::vector<int>{1, 3}));
  // Compaction keeps order.
  fill();
  // Player id 0 marks a record for removal. Records 1 and 3 hold players 2 and 4, which leaves 1,
  // 3 and 5.
  skaters.GetRecord(1)->Set(SkaterRecord::playerId, 0);
  skaters.GetRecord(3)->Set(SkaterRecord::playerId, 0);
  EXPECT_EQ(CompactSkaters(skaters), 2);
  EXPECT_EQ(Ids(skaters), (std::vector<int>{1, 3, 5}));
  fill();
  // Player 3 is removed too: being created decides, whether eligible or not.
  EXPECT_EQ(RemoveCreatedSkaters(skaters), 2);
  EXPECT_EQ(Ids(skaters), (std::vector<int>{1, 4, 5}));
}

// A playoff or series load keeps the players holding a slot of a competing team, and
// only those: a slot of a team outside the competition keeps nobody, and a list entry
// no slot can name is harmless.
TEST(SeasonTables, OnLoadAPlayoffKeepsThePlayersOfCompetingTeams) {
  League l;
  auto& skaters = *static_cast<SkaterTable*>(l.CreateSlot(slot::kSkaters, SkaterRecord::kTableId, 10));
  auto& roster = *static_cast<RosterSlotTable*>(l.CreateSlot(slot::kSeasonSkaterRosterSlots, RosterSlot::kTableId, 10));
  // Player 4 holds slots of two teams, and player 5 holds none.
  const int slots[][2] = {{5, 1}, {6, 2}, {5, 4}, {7, 4}, {9, 3}};  // {team, player}
  for (const auto& [team, player] : slots) {
    RosterSlot* s = roster.AppendZeroed();
    s->Set(RosterSlot::teamId, team);
    s->Set(RosterSlot::playerId, player);
  }
  auto fill = [&] {
    skaters.SetCount(0);
    for (int id = 1; id <= 5; ++id) skaters.AppendZeroed()->Set(SkaterRecord::playerId, id);
  };
  const auto teams = List({5, 7, 4095});
  for (int gameType : {1, 2}) {
    fill();
    // Players 1 and 4 stay. Player 4 has a slot with both 5 and 7 but counts once.
    EXPECT_EQ(CountSkatersKeptOnLoad(skaters, roster, gameType, teams), 2) << gameType;
    EXPECT_EQ(PruneSkatersOnLoad(skaters, roster, gameType, teams), 3) << gameType;
    EXPECT_EQ(Ids(skaters), (std::vector<int>{1, 4})) << gameType;
  }
  // A series has two teams: 5, listed third, takes no part.
  fill();
  // Only entries 6 and 4095 are read, so player 2 stays through team 6 while 1 and 4, who depend
  // on team 5, go.
  EXPECT_EQ(CountSkatersKeptOnLoad(skaters, roster, 3, List({6, 4095, 5})), 1);
  EXPECT_EQ(PruneSkatersOnLoad(skaters, roster, 3, List({6, 4095, 5})), 4);
  EXPECT_EQ(Ids(skaters), (std::vector<int>{2}));
}

TEST(SeasonTables, OtherTeamsDisabledAndSeasonRecordsPerTeam) {
  SyntheticLeague s;
  League& l = s.league();
  auto& teams = *l.Get<TeamTable>(slot::kTeams);
  // Disabling overwrites the team id and removes no record, so the count must come out the same.
  const int before = teams.GetCount();
  const auto list = List({3, 5});
  DisableOtherTeams(teams, 3, list);
  EXPECT_EQ(teams.GetCount(), before);
  int kept = 0;
  for (const TeamRecord& t : teams) {
    const int id = t.Get(TeamRecord::teamId);
    EXPECT_TRUE(id == 3 || id == 5 || id == kDisabledTeamId) << id;
    kept += id != kDisabledTeamId;
  }
  EXPECT_EQ(kept, 2);
  TeamSeasonStatsTable& standings = s.Standings();
  InitTeamSeasonStats(standings, 3, list);
  ASSERT_EQ(standings.GetCount(), 2);
  // The records follow the order of the list: entry 1 is team 5, so record 1 is too.
  EXPECT_EQ(standings.GetRecord(1)->Get(TeamSeasonStats::teamId), 5);
}

TEST(SeasonTables, HistoryRanksShareLevelValues) {
  League l;
  auto& history = *static_cast<TeamHistoryTable*>(l.CreateSlot(slot::kTeamHistory, TeamHistoryLine::kTableId, 27));
  // Equal values share a rank and the next one skips ahead: 40, 30, 30, 20 rank 1, 2, 2, 4.
  const int wins[] = {40, 30, 30, 20};
  for (int i = 0; i < 4; ++i) {
    TeamHistoryLine* h = history.AppendZeroed();
    h->Set(TeamHistoryLine::teamId, i);
    h->Set(TeamHistoryLine::winsA, wins[i]);
    h->Set(TeamHistoryLine::lossesA, 10 + i);
  }
  RankTeamHistoryLines(history);
  EXPECT_EQ(TeamHistoryRank(*history.GetRecord(0), 0), 1);
  EXPECT_EQ(TeamHistoryRank(*history.GetRecord(1), 0), 2);
  EXPECT_EQ(TeamHistoryRank(*history.GetRecord(2), 0), 2);
  EXPECT_EQ(TeamHistoryRank(*history.GetRecord(3), 0), 4);
  EXPECT_EQ(TeamHistoryRank(*history.GetRecord(3), 1), 1);  // more losses rank higher too
  EXPECT_EQ(TeamHistoryRank(*history.GetRecord(0), 23), 1);  // derived wins
  // The ranks sit in bits the text line leaves free: the values are untouched.
  EXPECT_EQ(history.GetRecord(3)->Get(TeamHistoryLine::winsA), 20);
  EXPECT_EQ(history.GetRecord(3)->Get(TeamHistoryLine::lossesA), 13);
}

// The season tables of a head-to-head series of team 2 against itself.
void StartSameTeamSeries(SyntheticLeague& s) {
  League& l = s.league();
  const auto list = List({2, 2});
  s.SetHeader(3, 7, list);
  // Room for two, though only one coach is added: splitting the team appends a second one for team
  // 60.
  l.CreateSlot(slot::kSeasonCoaches, CoachRecord::kTableId, 2)->AppendZeroed();
  l.Get<CoachTable>(slot::kSeasonCoaches)->GetRecord(0)->Set(CoachRecord::teamId, 2);
  // Each pair is a master table and its season copy. Only the copies are altered by a competition.
  const int copies[4][2] = {{slot::kSkaterRosterSlots, slot::kSeasonSkaterRosterSlots},
                            {slot::kGoalieRosterSlots, slot::kSeasonGoalieRosterSlots},
                            {slot::kSkaterLineSlots, slot::kSeasonSkaterLineSlots},
                            {slot::kGoalieLineSlots, slot::kSeasonGoalieLineSlots}};
  for (const auto& c : copies) {
    RecordTable* from = l.Slot(c[0]);
    // The capacity of 500 leaves room for the slots that the split adds for the second side.
    RecordTable* to = l.CreateSlot(c[1], from->GetTableId(), 500);
    // Slot hands out the base type, so the table id decides which table type to cast to.
    if (from->GetTableId() == LineSlot::kTableId)
      CopyCompetitionSlots(*static_cast<LineSlotTable*>(from), *static_cast<LineSlotTable*>(to), 3, list);
    else
      CopyCompetitionSlots(*static_cast<RosterSlotTable*>(from), *static_cast<RosterSlotTable*>(to), 3, list);
  }
  // No LeagueManager takes part here, so the mode that StartSeason would leave is set by hand.
  l.mode = LeagueMode::kSeason;
}

TEST(SeasonTables, TeamAgainstItselfKeepsBothSidesAcrossAReload) {
  SyntheticLeague s;
  // 19 skaters and 2 goalies per team, the numbers both sides have to dress after the split.
  s.AddRosters({19, 2, 0});
  StartSameTeamSeries(s);
  League& l = s.league();
  ASSERT_TRUE(SplitSameTeam(l));
  EXPECT_EQ(l.GetSeasonHeader()->TeamAt(1), 60);
  const TeamRecord* t60 = l.Get<TeamTable>(slot::kTeams)->FindByTeam(60);
  ASSERT_TRUE(t60);
  EXPECT_EQ(t60->Text(TeamRecord::cityName), "Team 2");
  EXPECT_EQ(l.Get<CoachTable>(slot::kSeasonCoaches)->GetRecord(1)->Get(CoachRecord::teamId), 60);
  auto* skaters = l.Get<SkaterTable>(slot::kSkaters);
  // Duplicated skaters get ids from kFirstSubstituteSkater upwards. The first one is the copy of
  // the team's first skater, whose own id it keeps in secondNumber.
  const SkaterRecord* dup = skaters->FindByPlayer(kFirstSubstituteSkater);
  ASSERT_TRUE(dup);
  EXPECT_EQ(dup->Get(SkaterRecord::flag46), 1);
  EXPECT_EQ(dup->Get(SkaterRecord::secondNumber), S(2, 0));
  EXPECT_EQ(l.CountDressedSkaters(60), 19);
  EXPECT_EQ(l.CountDressedSkaters(2), 19);
  EXPECT_EQ(l.CountDressedGoalies(60), 2);

  // The created players and the duplicates are carried in slots 3 and 8 ...
  auto* created = static_cast<SkaterTable*>(
      l.CreateSlot(slot::kCreatedSkaters, SkaterRecord::kTableId, 250));
  auto* createdGoalies = static_cast<GoalieTable*>(l.CreateSlot(slot::kCreatedGoalies, GoalieRecord::kTableId, 100));
  // Exactly the 19 duplicates are copied, as this league has no other created skaters.
  EXPECT_EQ(CopyCreatedSkaters(*skaters, *created), 19);
  EXPECT_EQ(CopyCreatedGoalies(*l.Get<GoalieTable>(slot::kGoalies), *createdGoalies), 2);
  // ... the masters and teams are read again (the database players only) ...
  for (int i = skaters->GetCount() - 1; i >= 0; --i)
    if (skaters->GetRecord(i)->Get(SkaterRecord::flag46)) skaters->Remove(skaters->GetRecord(i));
  // Like the skater loop above, the goalie loop runs from the last record to the first, so a
  // removal cannot move a record that is still to be visited.
  auto* goalies = l.Get<GoalieTable>(slot::kGoalies);
  for (int i = goalies->GetCount() - 1; i >= 0; --i)
    if (goalies->GetRecord(i)->Get(GoalieRecord::flag46)) goalies->Remove(goalies->GetRecord(i));
  auto* teams = l.Get<TeamTable>(slot::kTeams);
  // The team file knows nothing of team 60, so a real reload would bring the table back without
  // it.
  teams->Remove(teams->FindByTeam(60));
  // ... and the copies appended, the team restored.
  for (const SkaterRecord& r : *created) *skaters->Append() = r;
  // Whole records are assigned, so the duplicates return with the same ids, flags and references
  // to their originals.
  for (const GoalieRecord& r : *createdGoalies) *goalies->Append() = r;
  EXPECT_TRUE(RestoreSameTeam(l));
  EXPECT_FALSE(RestoreSameTeam(l));  // once only
  // The season line slots were not touched by the simulated reload and still name the duplicate
  // ids. Each one resolves only if the appended copies kept theirs.
  for (const LineSlot& x : *l.Get<LineSlotTable>(slot::kSeasonSkaterLineSlots))
    if (x.Get(LineSlot::teamId) == 60) {
      EXPECT_TRUE(skaters->FindByPlayer(x.Get(LineSlot::playerId)));
    }
  for (const LineSlot& x : *l.Get<LineSlotTable>(slot::kSeasonGoalieLineSlots))
    if (x.Get(LineSlot::teamId) == 60) {
      EXPECT_TRUE(goalies->FindByGoalie(x.Get(LineSlot::playerId)));
    }
  EXPECT_EQ(l.CountDressedSkaters(60), l.CountDressedSkaters(2));
  EXPECT_TRUE(teams->FindByTeam(60));
}

TEST(SeasonTables, SplitRefusesAnythingButATeamAgainstItself) {
  SyntheticLeague s;
  s.AddRosters({18, 2, 0});
  StartSameTeamSeries(s);
  League& l = s.league();
  // The header now lists teams 2 and 3, while the slots are still those of the series set up
  // above. The header alone makes the split refuse.
  l.GetSeasonHeader()->SetTeamAt(1, 3);
  const int teams = l.Slot(slot::kTeams)->GetCount();
  EXPECT_FALSE(SplitSameTeam(l));
  // A refused split must not have appended team 60.
  EXPECT_EQ(l.Slot(slot::kTeams)->GetCount(), teams);
  EXPECT_FALSE(RestoreSameTeam(l));
}

}  // namespace
}  // namespace league
