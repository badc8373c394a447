// Schedule statistics, the standings record and the standings order.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "league/schedule.h"
#include "league/standings.h"
#include "league/synthetic_league.h"

namespace league {
namespace {

using league_test::FixedSeed;
using league_test::ScriptedGame;
using league_test::SyntheticLeague;

constexpr int W = 1, T = 0, L = -1, OPEN = 2;  // team 0's results in a script

// Team 0 against team 1, one game a day in the given order (oldest first); OPEN
// leaves a game unplayed. Team 0 is at home on odd days.
std::vector<ScriptedGame> Results(const std::vector<int>& results) {
  std::vector<ScriptedGame> games;
  int day = 0;
  for (int r : results) {
    ScriptedGame g{.day = day, .away = day % 2 ? 1 : 0, .home = day % 2 ? 0 : 1};
    const bool zeroHome = g.home == 0;
    const int zeroGoals = r == W ? 3 : r == T ? 2 : 1, oneGoals = 2;
    g.homeGoals = zeroHome ? zeroGoals : oneGoals;
    g.awayGoals = zeroHome ? oneGoals : zeroGoals;
    g.played = r != OPEN;
    if (r == OPEN) g.homeGoals = g.awayGoals = 0;
    games.push_back(g);
    ++day;
  }
  return games;
}

TEST(Standings, CurrentStreakCases) {
  struct Case {
    const char* name;
    std::vector<int> results;
    int kind, length;
  };
  const Case cases[] = {
      {"no games played", {OPEN, OPEN}, kStreakWinning, 0},
      {"no games at all", {}, kStreakWinning, 0},
      {"loss tie tie win", {L, T, T, W}, kStreakUnbeaten, 3},
      {"loss tie tie tie", {L, T, T, T}, kStreakWinless, 4},
      {"win win", {L, W, W}, kStreakWinning, 2},
      {"loss loss", {W, L, L}, kStreakLosing, 2},
      {"win tie", {L, W, T}, kStreakUnbeaten, 2},
      // Mended: ties alone read as an unbeaten run, not as a losing one.
      {"ties only", {T, T, T}, kStreakUnbeaten, 3},
      // Played games after the first open one do not count.
      {"after the open game", {W, W, OPEN, L, L, L}, kStreakWinning, 2},
      {"first record open", {OPEN, W, W}, kStreakWinning, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyntheticLeague s;
    const std::vector<ScriptedGame> games = Results(c.results);
    s.SetSchedule(games);
    int kind = -5, length = -5;
    s.Schedule().CurrentStreak(0, kind, length);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(length, c.length);
    const std::array<int, 2> teams = {0, 1};
    s.SetHeader(3, 7, teams);
    ASSERT_EQ(BuildStandings(s.league(), s.Standings(), s.Schedule(),
                             *s.league().Get<SeasonHeaderTable>(slot::kSeasonHeader)),
              2);
    const TeamSeasonStats& r = *s.Standings().GetRecord(0);
    EXPECT_EQ(r.Get(TeamSeasonStats::streakKind), c.kind);
    EXPECT_EQ(r.Get(TeamSeasonStats::streakLength), c.length);
  }
}

TEST(Standings, NothingPlayedGivesZerosAndAGoallessTieHasNoFirstGoal) {
  SyntheticLeague s;
  const std::vector<int> teams = s.Teams();
  s.SetHeader(0, 82, teams);
  ScheduleTable& t = s.SetSchedule({ScriptedGame{.day = 0, .away = 0, .home = 1, .played = false},
                                    ScriptedGame{.day = 1, .away = 2, .home = 3, .played = false}});
  auto& headers = *s.league().Get<SeasonHeaderTable>(slot::kSeasonHeader);
  ASSERT_EQ(BuildStandings(s.league(), s.Standings(), t, headers), 28);
  for (const TeamSeasonStats& r : s.Standings()) {
    TeamSeasonStats zero{};
    zero.Set(TeamSeasonStats::teamId, r.Get(TeamSeasonStats::teamId));
    EXPECT_EQ(std::memcmp(r.bytes, zero.bytes, sizeof r.bytes), 0) << r.Get(TeamSeasonStats::teamId);
  }
  // A played 0-0 tie is level everywhere but nobody scored first.
  t.GetRecord(0)->Set(ScheduleRecord::played, 1);
  EXPECT_EQ(t.ScoredFirstTies(0) + t.OpponentFirstTies(0) + t.ScoredFirstTies(1) + t.OpponentFirstTies(1), 0);
  EXPECT_EQ(t.LevelAfter1Ties(0), 1);
  EXPECT_EQ(t.HomeTies(1), 1);
  EXPECT_EQ(t.AwayTies(0), 1);
}

TEST(Standings, OtherGameTypesLeaveTheTableEmpty) {
  SyntheticLeague s;
  const std::vector<int> teams = s.Teams();
  s.SetSchedule(Results({W, L}));
  for (int type : {4, 5, 7}) {
    s.SetHeader(type, 7, teams);
    s.Standings().SetCount(5);
    EXPECT_EQ(BuildStandings(s.league(), s.Standings(), s.Schedule(),
                             *s.league().Get<SeasonHeaderTable>(slot::kSeasonHeader)),
              0);
    EXPECT_EQ(s.Standings().GetCount(), 0) << type;
  }
}

// Two teams that differ only in what a rule looks at.
class StandingsOrder : public testing::Test {
 public:
  void SetUp() override { Reset(); }
  void Reset() {
    const std::vector<int> teams = s_.Teams();
    s_.SetHeader(0, 82, teams);
    s_.SetSchedule({});
    s_.Team(1).Set(TeamRecord::value7, 0);
    s_.Standings().SetCount(0);
    for (int id : {0, 1}) {
      TeamSeasonStats* r = s_.Standings().AppendZeroed();
      r->Set(TeamSeasonStats::teamId, id);
      Set(id, 10, 5, 2, 30, 25);
    }
  }
  void Set(int team, int wins, int losses, int ties, int goalsFor, int goalsAgainst) {
    TeamSeasonStats& r = *s_.Standings().FindByTeam(team);
    r.Set(TeamSeasonStats::homeWins, wins / 2);
    r.Set(TeamSeasonStats::awayWins, wins - wins / 2);
    r.Set(TeamSeasonStats::homeLosses, losses);
    r.Set(TeamSeasonStats::awayTies, ties);
    r.Set(TeamSeasonStats::goalsFor, goalsFor);
    r.Set(TeamSeasonStats::goalsAgainst, goalsAgainst);
  }
  SyntheticLeague s_;
};

TEST_F(StandingsOrder, EachRuleDecidesAPairBuiltToDifferOnlyThere) {
  struct Case {
    const char* rule;
    void (*make)(StandingsOrder&);
  };
  const Case cases[] = {
      {"2 points", [](StandingsOrder& o) { o.Set(1, 10, 4, 3, 30, 25); }},
      {"3 wins", [](StandingsOrder& o) { o.Set(1, 11, 6, 0, 30, 25); }},
      {"4 user team", [](StandingsOrder& o) { o.s_.league().GetSeasonHeader()->Set(SeasonHeader::userTeamMask, 2); }},
      {"5 goal difference", [](StandingsOrder& o) { o.Set(1, 10, 5, 2, 30, 24); }},
      {"6 wins between the two",
       [](StandingsOrder& o) {
         o.s_.SetSchedule({ScriptedGame{.day = 0, .away = 0, .home = 1, .awayGoals = 1, .homeGoals = 2},
                           ScriptedGame{.day = 1, .away = 1, .home = 0, .awayGoals = 2, .homeGoals = 2}});
       }},
      {"7 goals for", [](StandingsOrder& o) { o.Set(1, 10, 5, 2, 31, 26); }},
      {"8 team value", [](StandingsOrder& o) { o.s_.Team(1).Set(TeamRecord::value7, 9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Reset();
    EXPECT_EQ(s_.league().BetterInStandings(0, 1), 0);  // level on every rule: the first
    EXPECT_EQ(s_.league().BetterInStandings(1, 0), 1);
    c.make(*this);
    EXPECT_EQ(s_.league().BetterInStandings(0, 1), 1);
    EXPECT_EQ(s_.league().BetterInStandings(1, 0), 1);
  }
  // Rules 2 and 3 come before the user team.
  Reset();
  s_.league().GetSeasonHeader()->Set(SeasonHeader::userTeamMask, 2);
  Set(0, 11, 5, 2, 30, 25);
  EXPECT_EQ(s_.league().BetterInStandings(1, 0), 0);
}

TEST_F(StandingsOrder, SortPutsALaterFullyLevelTeamFirstAndReadsMissingRecordsAsZeros) {
  std::array<std::int32_t, 3> level = {0, 1, 2};  // team 2 has no record: zeros, last
  s_.league().SortByStandings(level);
  EXPECT_EQ(level, (std::array<std::int32_t, 3>{1, 0, 2}));
  std::array<std::int32_t, 4> mixed = {0, 1, 5, 6};
  Set(1, 12, 5, 2, 30, 25);
  s_.league().SortByStandings(mixed);
  EXPECT_EQ(mixed, (std::array<std::int32_t, 4>{1, 0, 6, 5}));
}

// A deterministic season: the game's schedule for 28 teams with scripted results on
// the first 900 records (random leads, first goals and overtime), the rest open.
void PlaySeason(SyntheticLeague& s, std::uint32_t seed) {
  const std::vector<int> teams = s.Teams();
  std::array<std::int32_t, 32> ids{};
  std::copy(teams.begin(), teams.end(), ids.begin());
  ScheduleTable& t = s.SetSchedule({}, ScheduleLength(0, 82));
  FixedSeed seeds(seed);
  ASSERT_EQ(GenerateSeasonSchedule(t, 82, ids, seeds), seed);
  std::mt19937 rng(seed);
  for (int i = 0; i < 900; ++i) {
    ScheduleRecord& r = *t.GetRecord(i);
    const int ag = static_cast<int>(rng() % 6), hg = static_cast<int>(rng() % 6);
    const int lead1 = static_cast<int>(rng() % 3) - 1, lead2 = static_cast<int>(rng() % 4) - 2;
    r.Fill(r.Get(ScheduleRecord::day), r.Get(ScheduleRecord::awayTeam), r.Get(ScheduleRecord::homeTeam), ag, hg,
           lead1, lead2, static_cast<int>(rng() % 2), static_cast<int>(rng() % 2), 1, 1);
  }
  s.SetHeader(0, 82, teams);
}

TEST(Standings, EveryBuiltFieldEqualsItsSingleStatisticAndForeignBitsStay) {
  SyntheticLeague s;
  PlaySeason(s, 4242);
  ScheduleTable& t = s.Schedule();
  // Records full of ones before the build: only the figures' bits may change.
  for (int i = 0; i < 28; ++i) std::memset(s.Standings().AppendZeroed()->bytes, 0xFF, TeamSeasonStats::kSize);
  ASSERT_EQ(BuildStandings(s.league(), s.Standings(), t, *s.league().Get<SeasonHeaderTable>(slot::kSeasonHeader)),
            28);
  using S = TeamSeasonStats;
  using Member = int (ScheduleTable::*)(int) const;
  struct Figure {
    S::Field field;
    Member member;
  };
  const Figure figures[] = {
      {S::goalsFor, &ScheduleTable::GoalsFor},
      {S::goalsAgainst, &ScheduleTable::GoalsAgainst},
      {S::homeWins, &ScheduleTable::HomeWins},
      {S::homeLosses, &ScheduleTable::HomeLosses},
      {S::homeTies, &ScheduleTable::HomeTies},
      {S::awayWins, &ScheduleTable::AwayWins},
      {S::awayLosses, &ScheduleTable::AwayLosses},
      {S::awayTies, &ScheduleTable::AwayTies},
      {S::lastTenWins, &ScheduleTable::LastTenWins},
      {S::lastTenLosses, &ScheduleTable::LastTenLosses},
      {S::lastTenTies, &ScheduleTable::LastTenTies},
      {S::overtimeWins, &ScheduleTable::OvertimeWins},
      {S::overtimeLosses, &ScheduleTable::OvertimeLosses},
      {S::overtimeTies, &ScheduleTable::OvertimeTies},
      {S::leadAfter1Wins, &ScheduleTable::LeadAfter1Wins},
      {S::leadAfter1Losses, &ScheduleTable::LeadAfter1Losses},
      {S::leadAfter1Ties, &ScheduleTable::LeadAfter1Ties},
      {S::leadAfter2Wins, &ScheduleTable::LeadAfter2Wins},
      {S::leadAfter2Losses, &ScheduleTable::LeadAfter2Losses},
      {S::leadAfter2Ties, &ScheduleTable::LeadAfter2Ties},
      {S::trailAfter1Wins, &ScheduleTable::TrailAfter1Wins},
      {S::trailAfter1Losses, &ScheduleTable::TrailAfter1Losses},
      {S::trailAfter1Ties, &ScheduleTable::TrailAfter1Ties},
      {S::trailAfter2Wins, &ScheduleTable::TrailAfter2Wins},
      {S::trailAfter2Losses, &ScheduleTable::TrailAfter2Losses},
      {S::trailAfter2Ties, &ScheduleTable::TrailAfter2Ties},
      {S::levelAfter1Wins, &ScheduleTable::LevelAfter1Wins},
      {S::levelAfter1Losses, &ScheduleTable::LevelAfter1Losses},
      {S::levelAfter1Ties, &ScheduleTable::LevelAfter1Ties},
      {S::levelAfter2Wins, &ScheduleTable::LevelAfter2Wins},
      {S::levelAfter2Losses, &ScheduleTable::LevelAfter2Losses},
      {S::levelAfter2Ties, &ScheduleTable::LevelAfter2Ties},
      {S::scoredFirstWins, &ScheduleTable::ScoredFirstWins},
      {S::scoredFirstLosses, &ScheduleTable::ScoredFirstLosses},
      {S::scoredFirstTies, &ScheduleTable::ScoredFirstTies},
      {S::opponentFirstWins, &ScheduleTable::OpponentFirstWins},
      {S::opponentFirstLosses, &ScheduleTable::OpponentFirstLosses},
      {S::opponentFirstTies, &ScheduleTable::OpponentFirstTies},
      {S::winsVsWinning, &ScheduleTable::WinsVsWinning},
      {S::lossesVsWinning, &ScheduleTable::LossesVsWinning},
      {S::tiesVsWinning, &ScheduleTable::TiesVsWinning},
      {S::winsVsLosing, &ScheduleTable::WinsVsLosing},
      {S::lossesVsLosing, &ScheduleTable::LossesVsLosing},
      {S::tiesVsLosing, &ScheduleTable::TiesVsLosing},
      {S::longestWinStreak, &ScheduleTable::LongestWinStreak},
      {S::longestLossStreak, &ScheduleTable::LongestLossStreak},
      {S::longestUnbeatenStreak, &ScheduleTable::LongestUnbeatenStreak},
      {S::longestWinlessStreak, &ScheduleTable::LongestWinlessStreak},
  };
  int anyLead = 0;
  for (int i = 0; i < 28; ++i) {
    const S& r = *s.Standings().GetRecord(i);
    const int team = s.Teams()[static_cast<std::size_t>(i)];
    SCOPED_TRACE(team);
    ASSERT_EQ(r.Get(S::teamId), team);
    for (const Figure& f : figures) {
      const std::uint32_t expected = static_cast<std::uint32_t>((t.*f.member)(team)) & S::Describe(f.field).Mask();
      EXPECT_EQ(r.GetRaw(f.field), expected) << S::Describe(f.field).name;
    }
    int kind = 0, length = 0;
    t.CurrentStreak(team, kind, length);
    EXPECT_EQ(r.Get(S::streakKind), kind);
    EXPECT_EQ(r.Get(S::streakLength), length);
    int cw = 0, cl = 0, ct = 0;
    s.league().ConferenceRecord(team, &cw, &cl, &ct);
    EXPECT_EQ(r.Get(S::conferenceWins), cw);
    EXPECT_EQ(r.Get(S::conferenceLosses), cl);
    EXPECT_EQ(r.Get(S::conferenceTies), ct);
    EXPECT_EQ(r.Get(S::homeWins) + r.Get(S::awayWins), t.CountWins(team));
    for (int w = 6; w <= 10; ++w) EXPECT_EQ(LoadWord(r.bytes + 4 * w) >> 28, 0xFu) << "word " << w;
    anyLead += r.Get(S::leadAfter1Wins) + r.Get(S::trailAfter2Losses);
  }
  EXPECT_GT(anyLead, 0);
}

TEST(Standings, ConferenceRecordCountsOnlyGamesInsideTheConference) {
  SyntheticLeague s;
  s.SetSchedule({ScriptedGame{.day = 0, .away = 0, .home = 1, .awayGoals = 3, .homeGoals = 1},
                 ScriptedGame{.day = 1, .away = 20, .home = 0, .awayGoals = 3, .homeGoals = 1},
                 ScriptedGame{.day = 2, .away = 0, .home = 8, .awayGoals = 2, .homeGoals = 2},
                 ScriptedGame{.day = 3, .away = 0, .home = 9, .played = false}});
  int w = -1, l = -1, t = -1;
  EXPECT_EQ(s.league().ConferenceRecord(0, &w, &l, &t), 3);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(s.league().ConferenceRecord(0, nullptr, nullptr, nullptr), 3);
}

}  // namespace
}  // namespace league
