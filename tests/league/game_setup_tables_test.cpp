// Filling a match's game tables: rosters with substitutes, a team against itself,
// career ranks, user lines and the pair copies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "league/game_setup_tables.h"
#include "league/league_log.h"
#include "league/synthetic_league.h"

namespace league {
namespace {

using league_test::SyntheticLeague;
// Short form for the id of skater k, counted from 0, of a synthetic team.
int S(int team, int k) { return SyntheticLeague::SkaterId(team, k); }

template <class T>
T& Make(League& l, int n, int capacity) {
  // The record type behind T supplies the table id, so the created table matches the type it is
  // cast to.
  return *static_cast<T*>(l.CreateSlot(n, T::Record::kTableId, capacity));
}

TEST(GameSetupTables, PlayerDressedForBothTeamsGetsASubstitute) {
  SyntheticLeague s;
  // Twenty skaters and two goalies per team, which is where the 40 game skaters of the first build
  // come from.
  s.AddRosters({20, 2, 0});
  League& l = s.league();
  auto& lines = *l.Get<LineSlotTable>(slot::kSkaterLineSlots);
  auto& roster = *l.Get<RosterSlotTable>(slot::kSkaterRosterSlots);
  // Skater 0 of team 0 also plays slot 70 of team 1 (and is on its roster).
  for (LineSlot& x : lines)
    if (x.Get(LineSlot::teamId) == 1 && x.Get(LineSlot::lineSlot) == 70) x.Set(LineSlot::playerId, S(0, 0));
  // Takes over an existing roster entry instead of adding one, so team 1 still has twenty skaters
  // and the expected total does not change.
  roster.Find(1, S(1, 18))->Set(RosterSlot::playerId, S(0, 0));
  // A value to follow: it is set on the master record and must turn up in the game record.
  l.Get<SkaterTable>(slot::kSkaters)->FindByPlayer(S(0, 0))->Set(SkaterRecord::F3, 1);
  auto& game = Make<GameSkaterTable>(l, slot::kGameSkaters, capacity::kGameSkaters);
  EXPECT_EQ(BuildGameSkaters(*l.Get<SkaterTable>(slot::kSkaters), game, lines, roster, 0, 1), 40);
  EXPECT_EQ(game.GetRecord(0)->Get(GameSkater::home), 0);
  EXPECT_EQ(game.GetRecord(0)->Get(GameSkater::F3), 1);
  const GameSkater* sub = game.FindByPlayer(kFirstSubstituteSkater);
  ASSERT_TRUE(sub);
  // The substitute gets a fresh id and keeps the real player's id in secondNumber, so the two game
  // records never share a player id but the link is not lost.
  EXPECT_EQ(sub->Get(GameSkater::secondNumber), S(0, 0));
  EXPECT_EQ(sub->Get(GameSkater::home), 1);
  EXPECT_EQ(sub->Get(GameSkater::flag46), 1);
  EXPECT_EQ(sub->Text(GameSkater::lastName), "P00");
  // The build also writes to the line slots and roster it is given: the second team's entries now
  // name the substitute. A caller that needs the original ids afterwards has to keep its own copy.
  EXPECT_EQ(lines.FindByNumber(1, 70)->Get(LineSlot::playerId), kFirstSubstituteSkater);
  EXPECT_TRUE(roster.Find(1, kFirstSubstituteSkater));
  EXPECT_EQ(lines.FindByNumber(0, 1)->Get(LineSlot::playerId), S(0, 0));  // his own team keeps his id

  // More dressed players than the roster holds: cut there, logged.
  std::vector<std::string> logged;
  // The sink holds a reference to the local list, so the old sink must be put back before the test
  // ends.
  LogSink old = SetLogSink([&](std::string_view line) { logged.emplace_back(line); });
  auto& small = Make<GameSkaterTable>(l, slot::kGameSkaters, 30);
  // Team 2's twenty skaters fit, and team 3 gets only the ten places left of 30, so the single log
  // line names team 3.
  EXPECT_EQ(BuildGameSkaters(*l.Get<SkaterTable>(slot::kSkaters), small, lines, roster, 2, 3), 30);
  SetLogSink(std::move(old));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("team 3"), std::string::npos);
}

TEST(GameSetupTables, TeamAgainstItselfCarries60OnTheSecondSide) {
  SyntheticLeague s;
  s.AddRosters({20, 2, 0});
  League& l = s.league();
  auto& lines = *l.Get<LineSlotTable>(slot::kSkaterLineSlots);
  // These bits share a byte with the slot number. Setting them shows that the copy keeps the whole
  // byte while it changes the team number to 60.
  lines.FindByNumber(4, 1)->bytes[0] |= 0xC0;  // bits 6-7 of the slot byte
  auto& lineCopy = Make<LineSlotTable>(l, slot::kSeasonSkaterLineSlots, 200);
  CopyTeamLineSlots(lines, lineCopy, 4, 4);
  // Both sides copy the same slots, so the count is even and the second side begins exactly at the
  // middle.
  ASSERT_EQ(lineCopy.GetCount() % 2, 0);
  const LineSlot& second = *lineCopy.GetRecord(lineCopy.GetCount() / 2);
  EXPECT_EQ(second.Get(LineSlot::teamId), 60);
  EXPECT_EQ(second.bytes[0] & 0xC0, 0xC0);
  EXPECT_EQ(lineCopy.GetRecord(0)->Get(LineSlot::teamId), 4);
  auto& rosterCopy = Make<RosterSlotTable>(l, slot::kSeasonSkaterRosterSlots, 300);
  CopyTeamRosterSlots(*l.Get<RosterSlotTable>(slot::kSkaterRosterSlots), rosterCopy, 4, 4);
  EXPECT_EQ(rosterCopy.GetRecord(rosterCopy.GetCount() - 1)->Get(RosterSlot::teamId), 60);

  auto& gameTeams = Make<GameTeamTable>(l, slot::kGameTeams, 2);
  BuildGameTeams(*l.Get<TeamTable>(slot::kTeams), gameTeams, 4, 4);
  EXPECT_EQ(gameTeams.GetRecord(0)->Get(GameTeam::teamId), 4);
  EXPECT_EQ(gameTeams.GetRecord(1)->Get(GameTeam::teamId), 60);
  // Only the number changes to 60. The name still comes from team 4's record.
  EXPECT_EQ(gameTeams.GetRecord(1)->Text(GameTeam::cityName), "Team 4");
  auto& stats = Make<TeamGameStatsTable>(l, slot::kTeamGameStats, 2);
  InitTeamGameStats(stats, 4, 4);
  EXPECT_EQ(stats.GetSide(1)->Get(TeamGameStats::teamId), 60);
  auto& history = Make<TeamHistoryTable>(l, slot::kTeamHistory, 27);
  // There is a single history line for team 4, so the second copy must be looked up under 4 and
  // renumbered afterwards. A search for 60 would find nothing.
  history.AppendZeroed()->Set(TeamHistoryLine::teamId, 4);
  history.GetRecord(0)->Set(TeamHistoryLine::goalsFor, 77);
  auto& current = Make<TeamHistoryTable>(l, slot::kGameTeamHistory, 2);
  CopyTeamHistoryLines(history, current, 4, 4);
  EXPECT_EQ(current.GetRecord(1)->Get(TeamHistoryLine::teamId), 60);
  EXPECT_EQ(current.GetRecord(1)->Get(TeamHistoryLine::goalsFor), 77);
  auto& coaches = Make<CoachTable>(l, slot::kCoaches, 46);
  coaches.AppendZeroed()->Set(CoachRecord::teamId, 4);
  auto& coachCopy = Make<CoachTable>(l, slot::kSeasonCoaches, 2);
  CopyTeamCoaches(coaches, coachCopy, 4, 4);
  ASSERT_EQ(coachCopy.GetCount(), 2);
  EXPECT_EQ(coachCopy.GetRecord(1)->Get(CoachRecord::teamId), 60);

  auto& pairs = Make<HeadToHeadTable>(l, slot::kHeadToHead, 10);
  HeadToHeadRecord* p = pairs.AppendZeroed();
  p->Set(HeadToHeadRecord::teamA, 4);
  p->Set(HeadToHeadRecord::teamB, 4);
  auto& pair = Make<HeadToHeadTable>(l, slot::kGameHeadToHead, 1);
  // A record for the pair 4 and 4 does exist, yet a team against itself gets no head-to-head copy.
  CopyHeadToHead(pairs, pair, 4, 4);
  EXPECT_EQ(pair.GetCount(), 0);
  auto& rivalries = Make<RivalryTable>(l, slot::kRivalries, 4);
  auto& rivalry = Make<RivalryTable>(l, slot::kGameRivalry, 1);
  // Two different teams this time, but the source table is empty, so the copy stays empty as well.
  CopyRivalry(rivalries, rivalry, 4, 5);
  EXPECT_EQ(rivalry.GetCount(), 0);
}

TEST(GameSetupTables, CareerRanksShareLevelValuesAndZeroTheUnmatched) {
  League l;
  auto& histories = Make<SkaterHistoryTable>(l, slot::kSkaterHistory, 10);
  // Six careers: goals 30, 20, 20, 10, 5, 0; player 6 has two lines.
  const int goals[] = {30, 20, 20, 10, 5, 0};
  for (int i = 0; i < 6; ++i) {
    SkaterHistoryLine* h = histories.AppendZeroed();
    h->Set(SkaterHistoryLine::playerId, i + 1);
    h->Set(SkaterHistoryLine::goals, goals[i]);
    h->Set(SkaterHistoryLine::games, 10);
    // Player 6 has no shots, so a rate computed per shot meets a zero divisor in his line.
    h->Set(SkaterHistoryLine::shots, i == 5 ? 0 : 100);
  }
  // The second line makes player 6 ambiguous, which is why his game record is expected to be all
  // zeros rather than taken from either line.
  histories.AppendZeroed()->Set(SkaterHistoryLine::playerId, 6);
  auto& game = Make<GameSkaterTable>(l, slot::kGameSkaters, 10);
  for (int id : {1, 2, 3, 4, 6, 9}) game.AppendZeroed()->Set(GameSkater::playerId, id);
  // Six game skaters but five career records: the flagged player 9 gets none.
  game.GetRecord(5)->Set(GameSkater::flag46, 1);  // a copy: no career record
  auto& career = Make<GameSkaterHistoryTable>(l, slot::kGameSkaterHistory, 10);
  // Stale bytes where the records will go.
  for (int i = 0; i < 6; ++i) std::memset(career.AppendBytes(), 0xFF, GameSkaterHistory::kSize);
  // Resets only the count and leaves the 0xFF bytes in place. The builder therefore has to clear
  // or write every byte of each record it appends, or the comparison with zeros below fails.
  career.SetCount(0);
  BuildSkaterCareerRanks(histories, career, game);
  ASSERT_EQ(career.GetCount(), 5);
  EXPECT_EQ(career.GetRecord(0)->Get(GameSkaterHistory::goalsRank), 1);
  EXPECT_EQ(career.GetRecord(1)->Get(GameSkaterHistory::goalsRank), 2);
  EXPECT_EQ(career.GetRecord(2)->Get(GameSkaterHistory::goalsRank), 2);
  // Rank is one more than the number of better careers. Ten goals have 30, 20 and 20 above them,
  // which gives 4, and no player gets rank 3.
  EXPECT_EQ(career.GetRecord(3)->Get(GameSkaterHistory::goalsRank), 4);
  EXPECT_EQ(career.GetRecord(0)->Get(GameSkaterHistory::goals), 30);
  EXPECT_EQ(career.GetRecord(0)->Get(GameSkaterHistory::playerId), 1);
  EXPECT_EQ(career.GetRecord(1)->Get(GameSkaterHistory::gamesRank), 1);  // all level
  const std::vector<std::uint8_t> zero(GameSkaterHistory::kSize, 0);
  EXPECT_EQ(std::memcmp(career.GetRecord(4)->bytes, zero.data(), zero.size()), 0);  // two lines

  // Goalies: goals against ranks the smallest first; zero divisors give 0.
  auto& gh = Make<GoalieHistoryTable>(l, slot::kGoalieHistory, 10);
  const int against[] = {50, 20, 20, 80};
  for (int i = 0; i < 4; ++i) {
    GoalieHistoryLine* h = gh.AppendZeroed();
    h->Set(GoalieHistoryLine::playerId, 100 + i);
    h->Set(GoalieHistoryLine::goalsAgainst, against[i]);
    h->Set(GoalieHistoryLine::minutes, i == 3 ? 0 : 600);
    h->Set(GoalieHistoryLine::shotsAgainst, i == 3 ? 0 : 400);
  }
  auto& gg = Make<GameGoalieTable>(l, slot::kGameGoalies, 6);
  // Goalie 102 is not in the match but still counts in the ranking, because ranks are taken over
  // the whole history table.
  for (int id : {100, 101, 103}) gg.AppendZeroed()->Set(GameGoalie::playerId, id);
  auto& gcareer = Make<GameGoalieHistoryTable>(l, slot::kGameGoalieHistory, 6);
  BuildGoalieCareerRanks(gh, gcareer, gg);
  EXPECT_EQ(gcareer.GetRecord(1)->Get(GameGoalieHistory::goalsAgainstRank), 1);
  // With 50 goals against, goalie 100 stands behind the two careers at 20, one of them 102's, and
  // so ranks third.
  EXPECT_EQ(gcareer.GetRecord(0)->Get(GameGoalieHistory::goalsAgainstRank), 3);
  EXPECT_EQ(gcareer.GetRecord(2)->Get(GameGoalieHistory::goalsAgainstRank), 4);
  // Goalie 103 has no minutes: his average is 0, the lowest, so he ranks first.
  EXPECT_EQ(gcareer.GetRecord(2)->Get(GameGoalieHistory::goalsAgainstAverageRank), 1);
  // Goalie 101 allowed 20 goals in 600 minutes, level with 102, and only the zero average of 103
  // is lower, so both share rank 2.
  EXPECT_EQ(gcareer.GetRecord(1)->Get(GameGoalieHistory::goalsAgainstAverageRank), 2);
}

TEST(GameSetupTables, UserLinesKeepTheirNamesAndStatLinesFollowTheRoster) {
  League l;
  auto& users = Make<UserGameLineTable>(l, slot::kUserGameLines, 12);
  // Sets the count directly, so all twelve records exist without being appended one by one.
  users.SetCount(12);
  for (UserGameLine& u : users) {
    // Fills each byte before the name is written, so a field the clearing skipped would not read
    // as 0.
    std::memset(u.bytes, 0x5A, sizeof u.bytes);
    u.SetText(UserGameLine::userName, "Ann");
  }
  ClearUserGameLines(users);
  EXPECT_EQ(users.GetCount(), 12);
  for (const UserGameLine& u : users) {
    EXPECT_EQ(u.Text(UserGameLine::userName), "Ann");
    EXPECT_EQ(u.Get(UserGameLine::shots), 0);
  }
  auto& game = Make<GameGoalieTable>(l, slot::kGameGoalies, 6);
  for (int id : {7, 9}) game.AppendZeroed()->Set(GameGoalie::playerId, id);
  auto& lines = Make<GoalieGameLineTable>(l, slot::kGoalieGameLines, 6);
  InitGoalieGameLines(lines, game);
  ASSERT_EQ(lines.GetCount(), 2);
  // The stat lines follow the order of the game roster, so index 1 belongs to its second goalie.
  EXPECT_EQ(lines.GetRecord(1)->Get(GoalieGameLine::playerId), 9);
}

}  // namespace
}  // namespace league
