// Merging a game into the season: season lines, goalie decisions, special teams,
// injuries, the schedule record and the users' profiles.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/game_setup.h"
#include "league/league_log.h"
#include "league/league_manager.h"
#include "recorder_fixture.h"
#include "test_support.h"

namespace league {
namespace {

// Away team 4 (side 0, starting goalie 2001), home team 9 (side 1, goalie 2101); the
// game rosters hold skaters 101, 102, 201 and goalies 2001, 2002, 2101; each has a
// season line. Team 4 and 9 have special-teams records; one open game on day 20.
class SeasonAccumulate : public testing::Test {
 protected:
  // Also called directly by the tests that loop over rows, to put fresh tables in place of those
  // the previous row has changed.
  void SetUp() override {
    league_test::CreateGameTables(l);
    GameHeader* h = l.Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0);
    h->Set(GameHeader::awayTeam, 4);
    h->Set(GameHeader::homeTeam, 9);
    h->Set(GameHeader::awayGoalie, 2001);
    h->Set(GameHeader::homeGoalie, 2101);
    auto* skaters = static_cast<GameSkaterTable*>(l.CreateSlot(slot::kGameSkaters, GameSkater::kTableId, 54));
    auto* goalies = static_cast<GameGoalieTable*>(l.CreateSlot(slot::kGameGoalies, GameGoalie::kTableId, 6));
    auto* lines1 = static_cast<SkaterSeasonLineTable*>(l.CreateSlot(slot::kSkaterSeasonLines, 0, 10));
    auto* lines6 = static_cast<GoalieSeasonLineTable*>(l.CreateSlot(slot::kGoalieSeasonLines, 4, 10));
    // Ids above 200 are the home skaters, so 101 and 102 play for team 4 and 201 for team 9.
    for (int id : {101, 102, 201}) {
      GameSkater* e = skaters->AppendZeroed();
      e->Set(GameSkater::playerId, id);
      e->Set(GameSkater::home, id > 200);
      lines1->AppendZeroed()->Set(SkaterSeasonLine::playerId, id);
    }
    // The same split for goalies: 2001 and 2002 are away, 2101 is home. 2002 is in the roster but
    // not named in the header, which makes him the replacement.
    for (int id : {2001, 2002, 2101}) {
      GameGoalie* e = goalies->AppendZeroed();
      e->Set(GameGoalie::playerId, id);
      e->Set(GameGoalie::home, id > 2100);
      lines6->AppendZeroed()->Set(GoalieSeasonLine::playerId, id);
    }
    auto* special = static_cast<TeamSpecialTeamsTable*>(l.CreateSlot(slot::kSpecialTeams, 8, 4));
    for (int t : {4, 9}) special->AppendZeroed()->Set(TeamSpecialTeams::teamId, t);
    auto* header = static_cast<SeasonHeaderTable*>(l.CreateSlot(slot::kSeasonHeader, 23, 1));
    header->AppendZeroed()->Set(SeasonHeader::gameType, 0);
    header->GetRecord(0)->Set(SeasonHeader::seriesLength, 82);
    auto* schedule = static_cast<ScheduleTable*>(l.CreateSlot(slot::kSchedule, 21, 10));
    // The final 1 leaves notNeeded clear and played is 0, so this is the open game that the result
    // and the injury update look for. Its day, 20, serves as today's date.
    schedule->AppendZeroed()->Fill(20, 4, 9, 0, 0, 0, 0, 0, 0, 0, 1);
    l.CreateSlot(slot::kSeasonInjuries, 18, capacity::kSeasonInjuries);
    l.CreateSlot(slot::kUserProfiles, 39, capacity::kUserProfiles);
    l.mode = LeagueMode::kAfterSeasonMatch;
  }
  // Appends one goal to the log. Side is 0 for away and 1 for home; period counts from 1, with 4
  // meaning overtime, and is stored one lower. Goalie ids of 0 mean that none was recorded. Calls
  // must follow the order of play, since the winning goal and the first scorer are read from the
  // sequence.
  void Goal(int side, int period, int scorer, int scoringGoalie = 0, int defendingGoalie = 0, int controller = 31) {
    GoalLogEntry* g = l.Get<GoalLogTable>(slot::kGoalLog)->AppendZeroed();
    g->Set(GoalLogEntry::side, side);
    g->Set(GoalLogEntry::periodBits, period - 1);
    g->Set(GoalLogEntry::scorerId, scorer);
    g->Set(GoalLogEntry::scoringGoalieId, scoringGoalie);
    g->Set(GoalLogEntry::defendingGoalieId, defendingGoalie);
    g->Set(GoalLogEntry::controller, controller);
  }
  // The player must already have a game line, because the search result is dereferenced directly.
  SkaterGameLine& SkaterLine(int id) { return *l.Get<SkaterGameLineTable>(slot::kSkaterGameLines)->FindByPlayer(id); }
  // Unlike the skater helper, this one appends a line when the goalie has none yet, so repeated
  // calls with one id return the same record.
  GoalieGameLine& GoalieLine(int id) {
    GoalieGameLineTable* t = l.Get<GoalieGameLineTable>(slot::kGoalieGameLines);
    if (GoalieGameLine* g = t->FindByGoalie(id)) return *g;
    GoalieGameLine* g = t->AppendZeroed();
    g->Set(GoalieGameLine::playerId, id);
    return *g;
  }
  const SkaterSeasonLine& Season(int id) { return *l.Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines)->FindByPlayer(id); }
  const GoalieSeasonLine& GoalieSeason(int id) {
    return *l.Get<GoalieSeasonLineTable>(slot::kGoalieSeasonLines)->FindByGoalie(id);
  }

  // The order of these four members matters: root is built from paths, and m and l are references
  // into root. Members are initialised in the order they are declared.
  RootPathResolver paths{"."};
  league_test::TestRoot root{paths};
  LeagueManager& m = root.manager();
  League& l = m.league();
};

TEST_F(SeasonAccumulate, SkaterLinesCountOnlyPlayersOnTheIce) {
  SkaterGameLine& a = SkaterLine(101);
  // Any time above zero makes the player count as having played; the evenly matched line of 102
  // below has a goal but no ice time.
  a.Set(SkaterGameLine::iceSeconds, 61);
  a.Set(SkaterGameLine::evenGoals, 2);
  // A negative value, to show that the sign survives the transfer into the season line.
  a.Set(SkaterGameLine::plusMinus, -3);
  a.Set(SkaterGameLine::hitsGiven, 5);
  SkaterLine(102).Set(SkaterGameLine::evenGoals, 1);  // never on the ice
  Goal(0, 1, 101);
  Goal(0, 2, 101);
  // The game ends 2-1, so the winner's goal number 1 + 1 = 2 decides it. Player 101 scored both
  // away goals but is credited with only one game-winner.
  Goal(1, 3, 201);
  m.AccumulateSkaterLines();
  EXPECT_EQ(Season(101).Get(SkaterSeasonLine::gamesPlayed), 1);
  EXPECT_EQ(Season(101).Get(SkaterSeasonLine::evenGoals), 2);
  EXPECT_EQ(Season(101).Get(SkaterSeasonLine::plusMinus), -3);
  EXPECT_EQ(Season(101).Get(SkaterSeasonLine::gameWinningGoals), 1);  // the away side's second goal
  EXPECT_EQ(Season(102).Get(SkaterSeasonLine::gamesPlayed), 0);
  EXPECT_EQ(Season(102).Get(SkaterSeasonLine::evenGoals), 0);
}

TEST_F(SeasonAccumulate, GoalieDecisionsAndShutouts) {
  struct Row {
    const char* what;
    // The row's goals are passed to Goal() in this order, so the last entry is the latest goal of
    // the game.
    std::vector<std::array<int, 4>> goals;  // side, period, scoring goalie, defending goalie
    // Expected season totals after one game. The column shutout2001 also serves for 2002, since
    // both goalies of a side that concedes nothing get the shutout.
    int wins2001, wins2002, losses2101, ties2001, ties2101, shutout2001, shutout2101;
  };
  const Row rows[] = {
      {"entries without goalies: the starting goalies", {{0, 1, 0, 0}}, 1, 0, 1, 0, 0, 1, 0},
      {"a goalie change: the goalie on the winning goal", {{0, 1, 2002, 2101}, {0, 2, 2002, 2101}}, 0, 1, 1, 0, 0, 1, 0},
      {"a tie whose last goal records neither goalie", {{0, 1, 2001, 2101}, {1, 3, 0, 0}}, 0, 0, 0, 1, 1, 0, 0},
      {"0-0: a tie and a shutout for both", {}, 0, 0, 0, 1, 1, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Season lines add up over calls, so each row needs fresh tables or it would see the wins of
    // the row before.
    SetUp();
    // Half an hour for all three goalies, so that each counts as having played, even in the rows
    // where 2002 gets no decision.
    for (int id : {2001, 2002, 2101}) GoalieLine(id).Set(GoalieGameLine::secondsPlayed, 1800);
    // The scorer is 101 even for home goals, as goalie decisions depend on the side and the goalie
    // ids alone.
    for (const auto& g : r.goals) Goal(g[0], g[1], 101, g[2], g[3]);
    m.AccumulateGoalieLines();
    EXPECT_EQ(GoalieSeason(2001).Get(GoalieSeasonLine::wins), r.wins2001);
    EXPECT_EQ(GoalieSeason(2002).Get(GoalieSeasonLine::wins), r.wins2002);
    EXPECT_EQ(GoalieSeason(2101).Get(GoalieSeasonLine::losses), r.losses2101);
    EXPECT_EQ(GoalieSeason(2001).Get(GoalieSeasonLine::ties), r.ties2001);
    EXPECT_EQ(GoalieSeason(2101).Get(GoalieSeasonLine::ties), r.ties2101);
    EXPECT_EQ(GoalieSeason(2001).Get(GoalieSeasonLine::shutouts), r.shutout2001);
    // Compared with the column of 2001 on purpose: in the 1-0 row 2002 gets a shutout although the
    // win goes to 2001.
    EXPECT_EQ(GoalieSeason(2002).Get(GoalieSeasonLine::shutouts), r.shutout2001);
    EXPECT_EQ(GoalieSeason(2101).Get(GoalieSeasonLine::shutouts), r.shutout2101);
    // 1800 seconds are exactly 30 minutes, so no rounding is involved here.
    EXPECT_EQ(GoalieSeason(2001).Get(GoalieSeasonLine::minutesPlayed), 30);
  }
}

TEST_F(SeasonAccumulate, TimeOnIceRoundsUpToWholeMinutes) {
  struct Row {
    int seconds, gamesPlayed, goalieMinutes;
  };
  // Minutes follow (seconds + 59) / 60 in whole numbers: 60 gives 119 / 60 = 1, 61 gives 120 / 60
  // = 2 and 1801 gives 1860 / 60 = 31. Zero seconds add neither minutes nor a game.
  const Row rows[] = {{0, 0, 0}, {1, 1, 1}, {59, 1, 1}, {60, 1, 1}, {61, 1, 2}, {1801, 1, 31}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.seconds);
    SetUp();
    // Skater and goalie get the same time, so one row checks that both methods agree on what
    // counts as a game played.
    SkaterLine(101).Set(SkaterGameLine::iceSeconds, r.seconds);
    GoalieLine(2001).Set(GoalieGameLine::secondsPlayed, r.seconds);
    m.AccumulateSkaterLines();
    m.AccumulateGoalieLines();
    EXPECT_EQ(Season(101).Get(SkaterSeasonLine::gamesPlayed), r.gamesPlayed);
    EXPECT_EQ(GoalieSeason(2001).Get(GoalieSeasonLine::gamesPlayed), r.gamesPlayed);
    EXPECT_EQ(GoalieSeason(2001).Get(GoalieSeasonLine::minutesPlayed), r.goalieMinutes);
  }
}

TEST_F(SeasonAccumulate, SpecialTeamsByRoadAndHome) {
  auto* stats = l.Get<TeamGameStatsTable>(slot::kTeamGameStats);
  // Side 0 is the away team, so its figures must land in the road columns of team 4 and those of
  // side 1 in the home columns of team 9.
  stats->GetSide(0)->Set(TeamGameStats::powerPlayOpportunities, 4);
  stats->GetSide(0)->Set(TeamGameStats::powerPlayGoals, 1);
  stats->GetSide(1)->Set(TeamGameStats::powerPlayOpportunities, 6);
  stats->GetSide(1)->Set(TeamGameStats::powerPlayGoals, 2);
  m.AccumulateTeamSpecialTeams();
  auto* special = l.Get<TeamSpecialTeamsTable>(slot::kSpecialTeams);
  const TeamSpecialTeams& away = *special->FindByTeam(4);
  const TeamSpecialTeams& home = *special->FindByTeam(9);
  EXPECT_EQ(away.Get(TeamSpecialTeams::roadPowerPlayOpportunities), 4);
  // A team is short-handed as often as its opponent has a power play, so this takes the 6
  // opportunities of the home side, and the goals against take its 2 goals.
  EXPECT_EQ(away.Get(TeamSpecialTeams::roadTimesShortHanded), 6);
  EXPECT_EQ(away.Get(TeamSpecialTeams::roadPowerPlayGoalsAgainst), 2);
  // The columns for the other venue must stay untouched.
  EXPECT_EQ(away.Get(TeamSpecialTeams::homePowerPlayOpportunities), 0);
  EXPECT_EQ(home.Get(TeamSpecialTeams::homePowerPlayOpportunities), 6);
  EXPECT_EQ(home.Get(TeamSpecialTeams::homePowerPlayGoals), 2);
  EXPECT_EQ(home.Get(TeamSpecialTeams::homeTimesShortHanded), 4);
}

TEST_F(SeasonAccumulate, ScheduleRecordOfAnOvertimeWin) {
  Goal(0, 1, 101);
  Goal(1, 3, 201);
  // Period 4 is overtime, and this goal turns the 1-1 score into a 2-1 home win.
  Goal(1, 4, 201);
  m.RecordScheduleResult();
  const ScheduleRecord& r = *l.Get<ScheduleTable>(slot::kSchedule)->GetRecord(0);
  EXPECT_EQ(r.Get(ScheduleRecord::awayGoals), 1);
  EXPECT_EQ(r.Get(ScheduleRecord::homeGoals), 2);
  EXPECT_EQ(r.Get(ScheduleRecord::overtime), 1);
  EXPECT_EQ(r.Get(ScheduleRecord::played), 1);
  EXPECT_EQ(r.Get(ScheduleRecord::homeScoredFirst), 0);  // the away side scored first
  // Negative means the away side leads. The score is 1-0 after the first period and still after
  // the second, since the equaliser falls in the third.
  EXPECT_EQ(r.Get(ScheduleRecord::leadAfterPeriod1), -1);
  EXPECT_EQ(r.Get(ScheduleRecord::leadAfterPeriod2), -1);
  // A game outside the schedule is logged and skipped.
  std::vector<std::string> logged;
  // The sink refers to the local vector, so the old sink has to be put back before the vector goes
  // out of scope.
  LogSink old = SetLogSink([&](std::string_view line) { logged.emplace_back(line); });
  // The only game of these two teams is now marked as played, so the same call finds no open game
  // to fill.
  m.RecordScheduleResult();
  SetLogSink(std::move(old));
  EXPECT_EQ(logged.size(), 1u);
}

TEST_F(SeasonAccumulate, SeriesDecidedFourNilMarksTheRestNotNeeded) {
  l.GetSeasonHeader()->Set(SeasonHeader::gameType, 1);
  l.GetSeasonHeader()->Set(SeasonHeader::seriesLength, 7);
  auto* schedule = l.Get<ScheduleTable>(slot::kSchedule);
  // Drops the fixture's single game, so that the series occupies records 0 to 6.
  schedule->SetCount(0);
  // Team 4 is away in the even games and at home in the odd ones. The goals alternate with it, so
  // it wins the first three games 3-0 and leads the series 3-0. The remaining four are open.
  for (int k = 0; k < 7; ++k)
    schedule->AppendZeroed()->Fill(k, k % 2 ? 9 : 4, k % 2 ? 4 : 9, k < 3 ? (k % 2 ? 0 : 3) : 0,
                                   k < 3 ? (k % 2 ? 3 : 0) : 0, 0, 0, 0, 0, k < 3, 1);
  // Game 4 (away 9 at home 4): team 4 wins its fourth.
  GameHeader* h = l.Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0);
  // The header must match the open record with k = 3, which has 9 away and 4 at home, the reverse
  // of the fixture.
  h->Set(GameHeader::awayTeam, 9);
  h->Set(GameHeader::homeTeam, 4);
  // Side 1 is now team 4, so this single goal gives it a 1-0 win and the four wins that decide a
  // series of seven.
  Goal(1, 1, 101);
  m.RecordScheduleResult();
  EXPECT_EQ(schedule->GetRecord(3)->Get(ScheduleRecord::played), 1);
  for (int k = 4; k < 7; ++k) EXPECT_EQ(schedule->GetRecord(k)->Get(ScheduleRecord::notNeeded), 1) << k;
}

TEST_F(SeasonAccumulate, InjuriesEnterExpireAndCompact) {
  auto* season = l.Get<SeasonInjuryTable>(slot::kSeasonInjuries);
  // With today at day 20, player 50 is done at 1 + 3 = 4 and must go. Player 51 is out until 15 +
  // 10 = 25. Player 52 reaches 19 + 1 = 20 exactly, and an injury that ends today is still kept.
  for (const auto& [player, day, length] : std::vector<std::array<int, 3>>{{50, 1, 3}, {51, 15, 10}, {52, 19, 1}}) {
    SeasonInjury* s = season->AppendZeroed();
    s->Set(SeasonInjury::playerId, player);
    s->Set(SeasonInjury::day, day);
    s->Set(SeasonInjury::length, length);
  }
  auto* game = l.Get<GameInjuryTable>(slot::kGameInjuries);
  // Only 102 enters the season list: 101 has the same kind but a length of just 1, and 201 has a
  // long injury of kind 2.
  for (const auto& [player, kind, length] : std::vector<std::array<int, 3>>{{101, 1, 1}, {102, 1, 5}, {201, 2, 9}}) {
    GameInjury* g = game->AppendZeroed();
    g->Set(GameInjury::playerId, player);
    g->Set(GameInjury::kind, kind);
    g->Set(GameInjury::length, length);
    g->Set(GameInjury::injuryCode, 7);
  }
  m.UpdateSeasonInjuries();
  std::vector<int> players;
  for (const SeasonInjury& s : *season) players.push_back(s.Get(SeasonInjury::playerId));
  // The order matters too: the kept injuries move up into the gap left by player 50, and the new
  // one follows them.
  EXPECT_EQ(players, (std::vector<int>{51, 52, 102}));
  const SeasonInjury& added = *season->FindByPlayer(102);
  // The start day comes from the day of the scheduled game, not from the injury record.
  EXPECT_EQ(added.Get(SeasonInjury::day), 20);
  EXPECT_EQ(added.Get(SeasonInjury::length), 5);
  EXPECT_EQ(added.Get(SeasonInjury::extra), 7);
}

TEST_F(SeasonAccumulate, UsersOnBothSidesAndTheExtraLines) {
  // A 2-1 home win: a power-play goal by the home user (line 0) in overtime, the
  // game-winner; the away user plays line 1. Lines 10 and 11 are named too.
  core::GameSetup setup;
  // Here 0 is the home side, the opposite of the goal log, where 0 is the away side.
  setup.controller_slots[0].team_side = 0;  // home
  setup.controller_slots[1].team_side = 1;  // away
  auto* users = l.Get<UserGameLineTable>(slot::kUserGameLines);
  for (int i : {0, 1, 10, 11}) users->GetRecord(i)->SetText(UserGameLine::userName, "U" + std::to_string(i));
  users->GetRecord(0)->Set(UserGameLine::powerPlayGoals, 1);
  users->GetRecord(10)->Set(UserGameLine::shots, 4);
  auto* stats = l.Get<TeamGameStatsTable>(slot::kTeamGameStats);
  stats->GetSide(1)->Set(TeamGameStats::powerPlayOpportunities, 3);
  stats->GetSide(1)->Set(TeamGameStats::powerPlayGoals, 1);
  stats->GetSide(0)->Set(TeamGameStats::powerPlayOpportunities, 2);
  Goal(0, 1, 101, 0, 0, 1);
  // Credited to controller 5, whose line has no name here, so neither of the two users gets this
  // goal.
  Goal(1, 2, 201, 0, 0, 5);
  Goal(1, 4, 201, 0, 0, 0);
  // A deleted profile left its bytes where the next one goes.
  auto* profiles = l.Get<UserProfileTable>(slot::kUserProfiles);
  UserProfile* gone = profiles->AppendZeroed();
  gone->SetText(UserProfile::userName, "Old");
  // Word 2 holds the shots. The 999 would reappear in the next profile added if that one were not
  // cleared first.
  gone->SetWord(2, 999);
  ASSERT_EQ(l.DeleteUserProfile("Old"), 1);
  m.AccumulateUserStats(setup);
  const UserProfile& home = *profiles->FindByName("U0");
  const UserProfile& away = *profiles->FindByName("U1");
  EXPECT_EQ(home.Word(0), 1);
  EXPECT_EQ(home.Word(10), 1);
  EXPECT_EQ(home.Word(12), 1);
  EXPECT_EQ(home.Word(13), 1);  // in overtime
  EXPECT_EQ(home.Word(20), 1);  // a home win
  EXPECT_EQ(away.Word(24), 1);  // an away loss
  // The code is 3 for a win and 1 for a loss, and a profile's first game is found at index 9.
  EXPECT_EQ(home.GetRecentResult(9), 3);
  EXPECT_EQ(away.GetRecentResult(9), 1);
  // Words 54 and 55 are the user's own power-play opportunities and goals, 56 and 57 the
  // opponent's goals and opportunities. The two profiles therefore mirror each other: 3 is word 54
  // for home and word 57 for away.
  EXPECT_EQ(home.Word(54), 3);
  EXPECT_EQ(home.Word(55), 1);
  EXPECT_EQ(home.Word(57), 2);
  EXPECT_EQ(away.Word(54), 2);
  EXPECT_EQ(away.Word(56), 1);
  EXPECT_EQ(away.Word(57), 3);
  // Situations by side: overtime (26-28), away ahead after 1 (32-34), level after 2
  // (44-46), away scored first (50-52); win column for home, loss for away.
  EXPECT_EQ(home.Word(26), 1);
  EXPECT_EQ(away.Word(27), 1);
  EXPECT_EQ(home.Word(32), 1);
  EXPECT_EQ(home.Word(44), 1);
  EXPECT_EQ(home.Word(50), 1);
  EXPECT_EQ(away.Word(51), 1);
  const UserProfile& extra = *profiles->FindByName("U10");
  // The stats of an extra line are added, but no game is counted for it.
  EXPECT_EQ(extra.Word(2), 4);
  EXPECT_EQ(extra.GamesPlayed(), 0);
  EXPECT_EQ(profiles->FindByName("U0")->Word(2), 0);  // the new profile started at zero
}

TEST_F(SeasonAccumulate, AGameWinnerCountsAsAnOvertimeWinnerOnlyAfterRegulation) {
  // The only goal makes the score 1-0, so it is the game-winner in each row. Just the period
  // decides about the overtime counter: 3 is still regulation, 4 is not.
  for (const auto& [period, overtimeWinners] : std::vector<std::array<int, 2>>{{1, 0}, {3, 0}, {4, 1}}) {
    SCOPED_TRACE(period);
    SetUp();
    core::GameSetup setup;
    setup.controller_slots[0].team_side = 0;  // home
    l.Get<UserGameLineTable>(slot::kUserGameLines)->GetRecord(0)->SetText(UserGameLine::userName, "U0");
    Goal(1, period, 201, 0, 0, 0);
    m.AccumulateUserStats(setup);
    // The profile table is empty after SetUp, so this profile was created by the call above.
    const UserProfile& user = *l.Get<UserProfileTable>(slot::kUserProfiles)->FindByName("U0");
    EXPECT_EQ(user.Word(12), 1);
    EXPECT_EQ(user.Word(13), overtimeWinners);
  }
}

TEST_F(SeasonAccumulate, APlayerWithoutASeasonLineIsSkipped) {
  // Player 3500 is in the game roster and gets a game line, but the season table has no line for
  // him.
  l.Get<GameSkaterTable>(slot::kGameSkaters)->AppendZeroed()->Set(GameSkater::playerId, 3500);
  l.Get<SkaterGameLineTable>(slot::kSkaterGameLines)->AppendZeroed()->Set(SkaterGameLine::playerId, 3500);
  // He needs ice time, or he might be passed over as not having played, before his season line is
  // even looked up.
  l.Get<SkaterGameLineTable>(slot::kSkaterGameLines)->FindByPlayer(3500)->Set(SkaterGameLine::iceSeconds, 600);
  SkaterLine(101).Set(SkaterGameLine::iceSeconds, 600);
  std::vector<std::string> logged;
  LogSink old = SetLogSink([&](std::string_view line) { logged.emplace_back(line); });
  m.AccumulateSkaterLines();
  SetLogSink(std::move(old));
  // Exactly one message, for 3500. The line of 101 is merged as usual, so one unknown player does
  // not stop the rest.
  EXPECT_EQ(logged.size(), 1u);
  EXPECT_EQ(Season(101).Get(SkaterSeasonLine::gamesPlayed), 1);
}

}  // namespace
}  // namespace league
