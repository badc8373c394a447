// Schedule statistics, the standings record and the standings order.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "league/schedule.h"
#include "league/standings.h"
#include "league/synthetic_league.h"

namespace league {
namespace {

using league_test::FixedSeed;
using league_test::ScriptedGame;
using league_test::SyntheticLeague;

// Checks the standings from three directions: against figures worked out by hand, against the
// schedule table's single statistics, and with pairs of teams that differ in one ordering rule.
// Scripted games go into a SyntheticLeague's schedule, SetHeader sets the season type and the
// teams, and BuildStandings turns both into one record a team, so schedule and header have to be
// in place before a build. The ordering tests skip the build and write the records by hand, which
// lets them change one figure while the others stay level.
constexpr int W = 1, T = 0, L = -1, OPEN = 2;  // team 0's results in a script

// Team 0 against team 1, one game a day in the given order (oldest first); OPEN
// leaves a game unplayed. Team 0 is at home on odd days.
std::vector<ScriptedGame> Results(const std::vector<int>& results) {
  std::vector<ScriptedGame> games;
  int day = 0;
  for (int r : results) {
    // Day 0 has team 0 away at team 1, day 1 has it at home, and so on in turn, so a streak has to
    // be followed across home and away games alike.
    ScriptedGame g{.day = day, .away = day % 2 ? 1 : 0, .home = day % 2 ? 0 : 1};
    const bool zeroHome = g.home == 0;
    // Team 1 gets 2 goals, so 3, 2 or 1 for team 0 make the win, the tie or the loss. An OPEN game
    // also falls through to 1 here and is cleared below.
    const int zeroGoals = r == W ? 3 : r == T ? 2 : 1, oneGoals = 2;
    g.homeGoals = zeroHome ? zeroGoals : oneGoals;
    g.awayGoals = zeroHome ? oneGoals : zeroGoals;
    g.played = r != OPEN;
    // Without this an open game would keep the 1-2 score from above, and code that looked at the
    // goals before the played flag would take it for a loss.
    if (r == OPEN) g.homeGoals = g.awayGoals = 0;
    games.push_back(g);
    ++day;
  }
  return games;
}

// Each script is checked twice, through CurrentStreak and through the streak fields that
// BuildStandings stores, so the two cannot drift apart unnoticed.
TEST(Standings, CurrentStreakCases) {
  struct Case {
    const char* name;
    std::vector<int> results;
    int kind, length;
  };
  // Read each script from its newest game back. In loss, tie, tie, win the run takes in the win
  // and both ties and stops at the loss: unbeaten, 3. In loss, tie, tie, tie the ties lead back to
  // a loss, which joins them: winless, 4. In loss, win, win no tie is involved, so the narrower
  // kind is expected, winning and not unbeaten.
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
    // A length of -5 matches no expected length. Starting from 0 would hide a call that leaves its
    // outputs unwritten in the cases that expect 0.
    int kind = -5, length = -5;
    s.Schedule().CurrentStreak(0, kind, length);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(length, c.length);
    const std::array<int, 2> teams = {0, 1};
    s.SetHeader(3, 7, teams);
    // The count follows the two teams in the header and not the games, so 2 is expected for the
    // empty script as well. The assert ends the test before a record is read from a table that was
    // not filled.
    ASSERT_EQ(BuildStandings(s.league(), s.Standings(), s.Schedule(),
                             *s.league().Get<SeasonHeaderTable>(slot::kSeasonHeader)),
              2);
    // Records follow the order of the header's team list, so record 0 belongs to team 0.
    const TeamSeasonStats& r = *s.Standings().GetRecord(0);
    EXPECT_EQ(r.Get(TeamSeasonStats::streakKind), c.kind);
    EXPECT_EQ(r.Get(TeamSeasonStats::streakLength), c.length);
  }
}

// The first half builds standings for 28 teams from two unplayed games. The second marks one of
// those games as played and asks the schedule table directly, so no new build is needed.
TEST(Standings, NothingPlayedGivesZerosAndAGoallessTieHasNoFirstGoal) {
  SyntheticLeague s;
  const std::vector<int> teams = s.Teams();
  s.SetHeader(0, 82, teams);
  ScheduleTable& t = s.SetSchedule({ScriptedGame{.day = 0, .away = 0, .home = 1, .played = false},
                                    ScriptedGame{.day = 1, .away = 2, .home = 3, .played = false}});
  auto& headers = *s.league().Get<SeasonHeaderTable>(slot::kSeasonHeader);
  ASSERT_EQ(BuildStandings(s.league(), s.Standings(), t, headers), 28);
  for (const TeamSeasonStats& r : s.Standings()) {
    // The expected record is all zeros apart from its team id. Comparing the whole byte array also
    // catches stray bits that belong to no named field. It holds only while kStreakWinning is 0,
    // since that is the kind a team without played games gets.
    TeamSeasonStats zero{};
    zero.Set(TeamSeasonStats::teamId, r.Get(TeamSeasonStats::teamId));
    EXPECT_EQ(std::memcmp(r.bytes, zero.bytes, sizeof r.bytes), 0) << r.Get(TeamSeasonStats::teamId);
  }
  // A played 0-0 tie is level everywhere but nobody scored first.
  t.GetRecord(0)->Set(ScheduleRecord::played, 1);
  // These are counts, so one sum of 0 shows that all four are 0. Neither team may be credited with
  // the first goal, nor charged with the opponent's.
  EXPECT_EQ(t.ScoredFirstTies(0) + t.OpponentFirstTies(0) + t.ScoredFirstTies(1) + t.OpponentFirstTies(1), 0);
  EXPECT_EQ(t.LevelAfter1Ties(0), 1);
  // Record 0 has team 0 away and team 1 at home, so the one tie counts as a home tie for team 1
  // and an away tie for team 0.
  EXPECT_EQ(t.HomeTies(1), 1);
  EXPECT_EQ(t.AwayTies(0), 1);
}

TEST(Standings, OtherGameTypesLeaveTheTableEmpty) {
  SyntheticLeague s;
  const std::vector<int> teams = s.Teams();
  // The schedule holds a played win and a played loss, so an empty table must come from the season
  // type and not from a lack of games.
  s.SetSchedule(Results({W, L}));
  for (int type : {4, 5, 7}) {
    s.SetHeader(type, 7, teams);
    // Five leftover records stand in for an earlier build. If BuildStandings returned 0 without
    // emptying the table, the count would still read 5.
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
  // Brings both teams back to level. It runs before each test and again before each case, so
  // whatever a case changes has to be undone here: a case added with a new kind of change needs
  // its own line, or it leaks into the cases after it.
  void Reset() {
    const std::vector<int> teams = s_.Teams();
    s_.SetHeader(0, 82, teams);
    // An empty schedule removes the games between the two teams that the case for rule 6 puts in.
    s_.SetSchedule({});
    s_.Team(1).Set(TeamRecord::tieBreakValue, 0);
    // The loop below appends two records, so without this each further Reset would leave older
    // records for the same teams in the table.
    s_.Standings().SetCount(0);
    for (int id : {0, 1}) {
      TeamSeasonStats* r = s_.Standings().AppendZeroed();
      // The id has to be stored before Set is called, because Set finds the record by its team id.
      r->Set(TeamSeasonStats::teamId, id);
      // The common base is 10 wins, 5 losses and 2 ties, or 22 points at two a win and one a tie,
      // with a goal difference of +5.
      Set(id, 10, 5, 2, 30, 25);
    }
  }
  // Overwrites the figures the ordering rules look at and leaves the rest of the record as it was.
  // The team must already have a record, since the result of FindByTeam is used without a check.
  void Set(int team, int wins, int losses, int ties, int goalsFor, int goalsAgainst) {
    TeamSeasonStats& r = *s_.Standings().FindByTeam(team);
    // Wins are split between home and away so that a rule that read just one of them would be
    // caught: 11 wins become 5 at home and 6 away. All losses go to home and all ties to away.
    r.Set(TeamSeasonStats::homeWins, wins / 2);
    r.Set(TeamSeasonStats::awayWins, wins - wins / 2);
    r.Set(TeamSeasonStats::homeLosses, losses);
    r.Set(TeamSeasonStats::awayTies, ties);
    r.Set(TeamSeasonStats::goalsFor, goalsFor);
    r.Set(TeamSeasonStats::goalsAgainst, goalsAgainst);
  }
  // Public because the cases are lambdas that reach the league through a StandingsOrder reference,
  // which protected access would not allow.
  SyntheticLeague s_;
};

TEST_F(StandingsOrder, EachRuleDecidesAPairBuiltToDifferOnlyThere) {
  struct Case {
    const char* rule;
    // The lambdas capture nothing, so they convert to plain function pointers and get the fixture
    // as an argument.
    void (*make)(StandingsOrder&);
  };
  // Each case moves team 1 ahead on one rule and keeps the earlier ones level. With 10-4-3 it has
  // 23 points to 22. With 11-6-0 the points are level at 22 but it has 11 wins to 10. With goals
  // of 30-24 the difference is 6 to 5. With 31-26 the difference is again 5 and only the goals
  // scored differ.
  const Case cases[] = {
      {"2 points", [](StandingsOrder& o) { o.Set(1, 10, 4, 3, 30, 25); }},
      {"3 wins", [](StandingsOrder& o) { o.Set(1, 11, 6, 0, 30, 25); }},
      {"4 user team", [](StandingsOrder& o) { o.s_.league().GetSeasonHeader()->Set(SeasonHeader::userTeamMask, 2); }},
      {"5 goal difference", [](StandingsOrder& o) { o.Set(1, 10, 5, 2, 30, 24); }},
      {"6 wins between the two",
       [](StandingsOrder& o) {
         // Team 1 wins the first game 2-1 and the second is a 2-2 tie. The standings records are
         // not rebuilt from these games, so points, wins and goals stay level and the games count
         // for this rule alone.
         o.s_.SetSchedule({ScriptedGame{.day = 0, .away = 0, .home = 1, .awayGoals = 1, .homeGoals = 2},
                           ScriptedGame{.day = 1, .away = 1, .home = 0, .awayGoals = 2, .homeGoals = 2}});
       }},
      {"7 goals for", [](StandingsOrder& o) { o.Set(1, 10, 5, 2, 31, 26); }},
      {"8 team value", [](StandingsOrder& o) { o.s_.Team(1).Set(TeamRecord::tieBreakValue, 9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Reset();
    EXPECT_EQ(s_.league().BetterInStandings(0, 1), 0);  // level on every rule: the first
    // Shows that a full tie goes to whichever team is passed first, so the order of the arguments
    // matters to callers.
    EXPECT_EQ(s_.league().BetterInStandings(1, 0), 1);
    c.make(*this);
    // Passing team 0 first is the telling order: the answer was 0 before the change and must now
    // be 1. The other order gave 1 already and guards against a rule that works backwards.
    EXPECT_EQ(s_.league().BetterInStandings(0, 1), 1);
    EXPECT_EQ(s_.league().BetterInStandings(1, 0), 1);
  }
  // Rules 2 and 3 come before the user team.
  Reset();
  s_.league().GetSeasonHeader()->Set(SeasonHeader::userTeamMask, 2);
  // Team 0 now has 24 points to 22. Team 1 has the user-team mask on its side and is also passed
  // first, and must still lose.
  Set(0, 11, 5, 2, 30, 25);
  EXPECT_EQ(s_.league().BetterInStandings(1, 0), 0);
}

TEST_F(StandingsOrder, SortPutsALaterFullyLevelTeamFirstAndReadsMissingRecordsAsZeros) {
  std::array<std::int32_t, 3> level = {0, 1, 2};  // team 2 has no record: zeros, last
  s_.league().SortByStandings(level);
  // Teams 0 and 1 are fully level and come out swapped, so this sort does not keep the input order
  // of level teams. Code that needs a fixed order cannot rely on the order it passes in.
  EXPECT_EQ(level, (std::array<std::int32_t, 3>{1, 0, 2}));
  std::array<std::int32_t, 4> mixed = {0, 1, 5, 6};
  // Team 1 goes up to 26 points against team 0's 22. Teams 5 and 6 have no records, so both
  // compare as zeros, land at the end and come out swapped like any level pair.
  Set(1, 12, 5, 2, 30, 25);
  s_.league().SortByStandings(mixed);
  EXPECT_EQ(mixed, (std::array<std::int32_t, 4>{1, 0, 6, 5}));
}

// Each standings figure and the schedule statistic that computes it alone.
using Member = int (ScheduleTable::*)(int) const;
// Pairs a stored field with the member function that computes the same number from the schedule.
// The current streak and the conference record come back through output parameters, so they do not
// fit Member and are checked separately.
struct Figure {
  TeamSeasonStats::Field field;
  Member member;
};
// Both full-table tests walk this list. A figure left out of it is still compared with its
// hand-worked value, but no longer with its single statistic.
const Figure kFigures[] = {
    {TeamSeasonStats::goalsFor, &ScheduleTable::GoalsFor},
    {TeamSeasonStats::goalsAgainst, &ScheduleTable::GoalsAgainst},
    {TeamSeasonStats::homeWins, &ScheduleTable::HomeWins},
    {TeamSeasonStats::homeLosses, &ScheduleTable::HomeLosses},
    {TeamSeasonStats::homeTies, &ScheduleTable::HomeTies},
    {TeamSeasonStats::awayWins, &ScheduleTable::AwayWins},
    {TeamSeasonStats::awayLosses, &ScheduleTable::AwayLosses},
    {TeamSeasonStats::awayTies, &ScheduleTable::AwayTies},
    {TeamSeasonStats::lastTenWins, &ScheduleTable::LastTenWins},
    {TeamSeasonStats::lastTenLosses, &ScheduleTable::LastTenLosses},
    {TeamSeasonStats::lastTenTies, &ScheduleTable::LastTenTies},
    {TeamSeasonStats::overtimeWins, &ScheduleTable::OvertimeWins},
    {TeamSeasonStats::overtimeLosses, &ScheduleTable::OvertimeLosses},
    {TeamSeasonStats::overtimeTies, &ScheduleTable::OvertimeTies},
    {TeamSeasonStats::leadAfter1Wins, &ScheduleTable::LeadAfter1Wins},
    {TeamSeasonStats::leadAfter1Losses, &ScheduleTable::LeadAfter1Losses},
    {TeamSeasonStats::leadAfter1Ties, &ScheduleTable::LeadAfter1Ties},
    {TeamSeasonStats::leadAfter2Wins, &ScheduleTable::LeadAfter2Wins},
    {TeamSeasonStats::leadAfter2Losses, &ScheduleTable::LeadAfter2Losses},
    {TeamSeasonStats::leadAfter2Ties, &ScheduleTable::LeadAfter2Ties},
    {TeamSeasonStats::trailAfter1Wins, &ScheduleTable::TrailAfter1Wins},
    {TeamSeasonStats::trailAfter1Losses, &ScheduleTable::TrailAfter1Losses},
    {TeamSeasonStats::trailAfter1Ties, &ScheduleTable::TrailAfter1Ties},
    {TeamSeasonStats::trailAfter2Wins, &ScheduleTable::TrailAfter2Wins},
    {TeamSeasonStats::trailAfter2Losses, &ScheduleTable::TrailAfter2Losses},
    {TeamSeasonStats::trailAfter2Ties, &ScheduleTable::TrailAfter2Ties},
    {TeamSeasonStats::levelAfter1Wins, &ScheduleTable::LevelAfter1Wins},
    {TeamSeasonStats::levelAfter1Losses, &ScheduleTable::LevelAfter1Losses},
    {TeamSeasonStats::levelAfter1Ties, &ScheduleTable::LevelAfter1Ties},
    {TeamSeasonStats::levelAfter2Wins, &ScheduleTable::LevelAfter2Wins},
    {TeamSeasonStats::levelAfter2Losses, &ScheduleTable::LevelAfter2Losses},
    {TeamSeasonStats::levelAfter2Ties, &ScheduleTable::LevelAfter2Ties},
    {TeamSeasonStats::scoredFirstWins, &ScheduleTable::ScoredFirstWins},
    {TeamSeasonStats::scoredFirstLosses, &ScheduleTable::ScoredFirstLosses},
    {TeamSeasonStats::scoredFirstTies, &ScheduleTable::ScoredFirstTies},
    {TeamSeasonStats::opponentFirstWins, &ScheduleTable::OpponentFirstWins},
    {TeamSeasonStats::opponentFirstLosses, &ScheduleTable::OpponentFirstLosses},
    {TeamSeasonStats::opponentFirstTies, &ScheduleTable::OpponentFirstTies},
    {TeamSeasonStats::winsVsWinning, &ScheduleTable::WinsVsWinning},
    {TeamSeasonStats::lossesVsWinning, &ScheduleTable::LossesVsWinning},
    {TeamSeasonStats::tiesVsWinning, &ScheduleTable::TiesVsWinning},
    {TeamSeasonStats::winsVsLosing, &ScheduleTable::WinsVsLosing},
    {TeamSeasonStats::lossesVsLosing, &ScheduleTable::LossesVsLosing},
    {TeamSeasonStats::tiesVsLosing, &ScheduleTable::TiesVsLosing},
    {TeamSeasonStats::longestWinStreak, &ScheduleTable::LongestWinStreak},
    {TeamSeasonStats::longestLossStreak, &ScheduleTable::LongestLossStreak},
    {TeamSeasonStats::longestUnbeatenStreak, &ScheduleTable::LongestUnbeatenStreak},
    {TeamSeasonStats::longestWinlessStreak, &ScheduleTable::LongestWinlessStreak},
};

// A deterministic season: the game's schedule for 28 teams with scripted results on
// the first 900 records (random leads, first goals and overtime), the rest open.
void PlaySeason(SyntheticLeague& s, std::uint32_t seed) {
  const std::vector<int> teams = s.Teams();
  // The array has 32 entries for 28 teams; the last four stay 0.
  std::array<std::int32_t, 32> ids{};
  std::copy(teams.begin(), teams.end(), ids.begin());
  // The table gets its full length first, because the generator below fills records that already
  // exist.
  ScheduleTable& t = s.SetSchedule({}, ScheduleLength(0, 82));
  FixedSeed seeds(seed);
  // The generator returns the seed it used. A failed assert here leaves only PlaySeason, not the
  // test that called it.
  ASSERT_EQ(GenerateSeasonSchedule(t, 82, ids, seeds), seed);
  std::mt19937 rng(seed);
  for (int i = 0; i < 900; ++i) {
    ScheduleRecord& r = *t.GetRecord(i);
    const int ag = static_cast<int>(rng() % 6), hg = static_cast<int>(rng() % 6);
    // The casts come before the subtraction because rng() is unsigned, and 0 - 1 would wrap to a
    // huge number. The ranges are -1 to 1 and -2 to 1. Leads are drawn without regard to the
    // score, which does no harm here, since the test only compares two ways of counting the same
    // records.
    const int lead1 = static_cast<int>(rng() % 3) - 1, lead2 = static_cast<int>(rng() % 4) - 2;
    // Day and teams are read back from the record, so the generated pairing survives while the
    // result is filled in.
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
  // The table already holds 28 records of ones, and the build is expected to write its figures
  // into them in place. A figure it forgot would read as the largest value of its field.
  ASSERT_EQ(BuildStandings(s.league(), s.Standings(), t, *s.league().Get<SeasonHeaderTable>(slot::kSeasonHeader)),
            28);
  using S = TeamSeasonStats;
  // Sums a few lead figures over all teams. Without the final check, a season in which these came
  // out as 0 everywhere would pass by comparing 0 with 0.
  int anyLead = 0;
  for (int i = 0; i < 28; ++i) {
    const S& r = *s.Standings().GetRecord(i);
    const int team = s.Teams()[static_cast<std::size_t>(i)];
    SCOPED_TRACE(team);
    ASSERT_EQ(r.Get(S::teamId), team);
    for (const Figure& f : kFigures) {
      // The member returns a full int but the record keeps only the field's bits, so the expected
      // value is cut the same way: in a 4-bit field 17 would be expected as 1.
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
    // A third way to the same number: home and away wins must add up to the count made without
    // regard to the place of play.
    EXPECT_EQ(r.Get(S::homeWins) + r.Get(S::awayWins), t.CountWins(team));
    // The top four bits of words 6 to 10, at byte offsets 24 to 40, belong to no figure. They were
    // set to ones before the build and must still read 0xF afterwards.
    for (int w = 6; w <= 10; ++w) EXPECT_EQ(LoadWord(r.bytes + 4 * w) >> 28, 0xFu) << "word " << w;
    anyLead += r.Get(S::leadAfter1Wins) + r.Get(S::trailAfter2Losses);
  }
  EXPECT_GT(anyLead, 0);
}

// Four clubs, six games, the standings worked out by hand. Clubs 0, 1 and 2 share a
// conference, club 14 is in the other. Clubs 1 and 2 end at exactly .500 (one win, one
// loss), so games against them count as against a winning team; club 14 runs tie, tie,
// loss, a winless run whose ties alone make no unbeaten run; the first goal falls to
// the away side in games 1, 4 and 5 and to the home side in 2 and 6; game 3 is 0-0
// with the home-first bit set, which names nobody.
TEST(Standings, AHandWorkedScheduleGivesEveryFigureRowByRow) {
  SyntheticLeague s;
  // Leads: -1 the away team ahead, 0 level, 1 the home team ahead.
  ScheduleTable& t = s.SetSchedule({
      ScriptedGame{.day = 0, .away = 0, .home = 1, .awayGoals = 2, .homeGoals = 2, .leadAfter1 = 0, .leadAfter2 = -1},
      ScriptedGame{.day = 1,
                   .away = 14,
                   .home = 0,
                   .awayGoals = 1,
                   .homeGoals = 1,
                   .leadAfter1 = 1,
                   .leadAfter2 = 0,
                   .homeScoredFirst = true},
      ScriptedGame{.day = 2, .away = 2, .home = 14, .homeScoredFirst = true},
      ScriptedGame{.day = 3, .away = 1, .home = 2, .awayGoals = 4, .homeGoals = 1, .leadAfter1 = -1, .leadAfter2 = -1},
      ScriptedGame{.day = 4,
                   .away = 14,
                   .home = 0,
                   .awayGoals = 2,
                   .homeGoals = 3,
                   .overtime = true,
                   .leadAfter1 = -1,
                   .leadAfter2 = 0},
      ScriptedGame{.day = 5,
                   .away = 2,
                   .home = 1,
                   .awayGoals = 3,
                   .homeGoals = 1,
                   .leadAfter1 = 1,
                   .leadAfter2 = -1,
                   .homeScoredFirst = true},
  });
  const std::vector<int> teams = s.Teams();
  s.SetHeader(0, 82, teams);
  // All 28 teams get a record although four of them play, so the rows below are looked up by team
  // id and not by position.
  ASSERT_EQ(BuildStandings(s.league(), s.Standings(), t, *s.league().Get<SeasonHeaderTable>(slot::kSeasonHeader)), 28);

  using S = TeamSeasonStats;
  struct Row {
    int team;
    std::vector<std::pair<S::Field, int>> figures;  // every other figure is 0
  };
  // Team 0 shows how a row is worked out. It ties 2-2 and 1-1, then wins 3-2, which gives 6 goals
  // for and 5 against. Only the first game is inside its conference, hence one conference tie. The
  // win with two ties behind it is an unbeaten run of 3, and as those ties have no loss next to
  // them, no winless run is listed.
  const Row rows[] = {
      {0,
       {{S::goalsFor, 6},
        {S::goalsAgainst, 5},
        {S::homeWins, 1},
        {S::homeTies, 1},
        {S::awayTies, 1},
        {S::lastTenWins, 1},
        {S::lastTenTies, 2},
        {S::overtimeWins, 1},
        {S::leadAfter1Ties, 1},
        {S::leadAfter2Ties, 1},
        {S::trailAfter1Wins, 1},
        {S::levelAfter1Ties, 1},
        {S::levelAfter2Wins, 1},
        {S::levelAfter2Ties, 1},
        {S::scoredFirstTies, 2},
        {S::opponentFirstWins, 1},
        {S::tiesVsWinning, 1},
        {S::winsVsLosing, 1},
        {S::tiesVsLosing, 1},
        {S::conferenceTies, 1},
        {S::longestWinStreak, 1},
        {S::longestUnbeatenStreak, 3},
        {S::streakKind, kStreakUnbeaten},
        {S::streakLength, 3}}},
      {1, {{S::goalsFor, 7},
           {S::goalsAgainst, 6},
           {S::homeLosses, 1},
           {S::homeTies, 1},
           {S::awayWins, 1},
           {S::lastTenWins, 1},
           {S::lastTenLosses, 1},
           {S::lastTenTies, 1},
           {S::leadAfter1Wins, 1},
           {S::leadAfter1Losses, 1},
           {S::leadAfter2Wins, 1},
           {S::trailAfter2Losses, 1},
           {S::trailAfter2Ties, 1},
           {S::levelAfter1Ties, 1},
           {S::scoredFirstWins, 1},
           {S::scoredFirstLosses, 1},
           {S::opponentFirstTies, 1},
           {S::winsVsWinning, 1},
           {S::lossesVsWinning, 1},
           {S::tiesVsWinning, 1},
           {S::conferenceWins, 1},
           {S::conferenceLosses, 1},
           {S::conferenceTies, 1},
           {S::longestWinStreak, 1},
           {S::longestLossStreak, 1},
           {S::longestUnbeatenStreak, 2},
           {S::longestWinlessStreak, 1},
           {S::streakKind, kStreakLosing},
           {S::streakLength, 1}}},
      {2,
       {{S::goalsFor, 4},
        {S::goalsAgainst, 5},
        {S::homeLosses, 1},
        {S::awayWins, 1},
        {S::awayTies, 1},
        {S::lastTenWins, 1},
        {S::lastTenLosses, 1},
        {S::lastTenTies, 1},
        {S::leadAfter2Wins, 1},
        {S::trailAfter1Wins, 1},
        {S::trailAfter1Losses, 1},
        {S::trailAfter2Losses, 1},
        {S::levelAfter1Ties, 1},
        {S::levelAfter2Ties, 1},
        {S::opponentFirstWins, 1},
        {S::opponentFirstLosses, 1},
        {S::winsVsWinning, 1},
        {S::lossesVsWinning, 1},
        {S::tiesVsLosing, 1},
        {S::conferenceWins, 1},
        {S::conferenceLosses, 1},
        {S::longestWinStreak, 1},
        {S::longestLossStreak, 1},
        {S::longestUnbeatenStreak, 1},
        {S::longestWinlessStreak, 2},
        {S::streakKind, kStreakWinning},
        {S::streakLength, 1}}},
      {14,
       {{S::goalsFor, 3},
        {S::goalsAgainst, 4},
        {S::homeTies, 1},
        {S::awayLosses, 1},
        {S::awayTies, 1},
        {S::lastTenLosses, 1},
        {S::lastTenTies, 2},
        {S::overtimeLosses, 1},
        {S::leadAfter1Losses, 1},
        {S::trailAfter1Ties, 1},
        {S::levelAfter1Ties, 1},
        {S::levelAfter2Losses, 1},
        {S::levelAfter2Ties, 2},
        {S::scoredFirstLosses, 1},
        {S::opponentFirstTies, 1},
        {S::lossesVsWinning, 1},
        {S::tiesVsWinning, 2},
        {S::longestLossStreak, 1},
        {S::longestWinlessStreak, 3},
        {S::streakKind, kStreakWinless},
        {S::streakLength, 3}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.team);
    const S* r = s.Standings().FindByTeam(row.team);
    ASSERT_NE(r, nullptr);
    // Starts every field at 0, so a field that a row leaves out is checked as well, and a figure
    // credited to the wrong team shows up.
    std::array<int, S::kFieldCount> expected{};
    expected[S::teamId] = row.team;
    for (const auto& [field, value] : row.figures) expected[field] = value;
    for (int f = 0; f < S::kFieldCount; ++f)
      EXPECT_EQ(r->Get(static_cast<S::Field>(f)), expected[static_cast<std::size_t>(f)])
          << S::Describe(static_cast<S::Field>(f)).name;
    // The single statistics agree with the hand-worked figures too.
    for (const Figure& f : kFigures) EXPECT_EQ((t.*f.member)(row.team), expected[f.field]) << S::Describe(f.field).name;
    int kind = -1, length = -1;
    t.CurrentStreak(row.team, kind, length);
    EXPECT_EQ(kind, expected[S::streakKind]);
    EXPECT_EQ(length, expected[S::streakLength]);
  }
}

TEST(Standings, ConferenceRecordCountsOnlyGamesInsideTheConference) {
  SyntheticLeague s;
  // Team 0 beats 1 and ties 8 inside its conference and loses to 20 outside it; the game with 9 is
  // not played. Only the first two may count, so the loss must be missing from the result.
  s.SetSchedule({ScriptedGame{.day = 0, .away = 0, .home = 1, .awayGoals = 3, .homeGoals = 1},
                 ScriptedGame{.day = 1, .away = 20, .home = 0, .awayGoals = 3, .homeGoals = 1},
                 ScriptedGame{.day = 2, .away = 0, .home = 8, .awayGoals = 2, .homeGoals = 2},
                 ScriptedGame{.day = 3, .away = 0, .home = 9, .played = false}});
  // Starting at -1 shows that the 0 expected for losses was really written.
  int w = -1, l = -1, t = -1;
  EXPECT_EQ(s.league().ConferenceRecord(0, &w, &l, &t), 3);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(t, 1);
  // Each output may be null when the caller wants just the return value, which must not change
  // because of it.
  EXPECT_EQ(s.league().ConferenceRecord(0, nullptr, nullptr, nullptr), 3);
}

}  // namespace
}  // namespace league
