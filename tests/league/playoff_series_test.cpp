// Standings lists, the random playoff draw, the series table and the clinch code.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "league/schedule.h"
#include "league/standings.h"
#include "playoff_script.h"

namespace league {
namespace {

using league_test::FixedSeed;
using league_test::PlayOpenGames;
using league_test::PlayoffField;
using league_test::ScriptedGame;
using league_test::SetPlayoffHeader;
using league_test::SyntheticLeague;

// A recognisable fill for output that must stay untouched: any other value found afterwards means
// something was written there.
constexpr std::int32_t kSentinel = 0x5A5A5A5A;

TEST(PlayoffSeries, ADecidedSeriesMarksItsLaterGamesNotNeededAndAnUnplayedGameDoesNotStopTheWalk) {
  SyntheticLeague s;
  const std::array<int, 2> pair = {0, 1};
  s.SetHeader(3, 7, pair);
  ScheduleTable& t = s.SetSchedule({}, 8);
  const std::array<std::int32_t, 32> ids = {0, 1};
  GenerateHeadToHeadSchedule(t, 7, ids);
  ASSERT_EQ(t.GetCount(), 7);
  // Team 0 wins games 1, 3, 4, 5; game 2 stays unplayed (0-0) in the middle.
  for (int g : {0, 2, 3, 4}) {
    ScheduleRecord& r = *t.GetRecord(g);
    const bool zeroHome = r.Get(ScheduleRecord::homeTeam) == 0;
    // Team 0 may be home or away in a generated game, so its 4 goals go to whichever side it is
    // on; the opponent's stay 0.
    r.Set(zeroHome ? ScheduleRecord::homeGoals : ScheduleRecord::awayGoals, 4);
    r.Set(ScheduleRecord::played, 1);
  }
  std::array<SeriesEntry, 1> series;
  ASSERT_EQ(s.league().BuildPlayoffSeries(series), 1);
  const SeriesEntry& e = series[0];
  // Word 2 is team A's id, and words 3 and 7 are the wins of A and B. Which team becomes A is left
  // open, so the indexes below are chosen from word 2.
  const bool zeroIsA = e[2] == 0;
  EXPECT_EQ(e[zeroIsA ? 3 : 7], 4);
  EXPECT_EQ(e[zeroIsA ? 7 : 3], 0);
  // Scores are packed by played game, three words apart from word 11. The open game takes no
  // place: games 1, 3, 4 and 5 land at k = 0 to 3, so with team 0 as A its goals are in words 11,
  // 14, 17 and 20. Words 23 to 31 belong to k = 4 to 6 and stay 0.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(e[static_cast<std::size_t>(11 + 3 * k + (zeroIsA ? 0 : 1))], 4) << k;
  for (std::size_t w = 23; w < 32; ++w) EXPECT_EQ(e[w], 0) << w;
  EXPECT_EQ(t.GetRecord(1)->Get(ScheduleRecord::notNeeded), 0);  // the open one before the fourth win
  // The fourth win comes at index 4, which leaves indexes 5 and 6 without a purpose.
  for (int g = 5; g < 7; ++g) EXPECT_EQ(t.GetRecord(g)->Get(ScheduleRecord::notNeeded), 1) << g;
}

TEST(PlayoffSeries, LongSeriesAndManyPairsWriteNothingPastTheirEntries) {
  // Best of 9 needs five wins, best of 127 needs 64. The home team wins the even games, so after g
  // = 8 it leads 5-4 and the shorter series ends with nine games counted; in the longer one the 12
  // all count.
  for (int n : {9, 127}) {
    SCOPED_TRACE(n);
    SyntheticLeague s;
    const std::array<int, 2> pair = {0, 1};
    s.SetHeader(3, n, pair);
    std::vector<ScriptedGame> games;
    for (int g = 0; g < 12; ++g)  // alternate winners so the series stays open
      games.push_back({.day = 2 * g, .away = 1, .home = 0, .awayGoals = g % 2 ? 2 : 1, .homeGoals = g % 2 ? 1 : 2});
    s.SetSchedule(games);
    std::array<SeriesEntry, 2> out;
    out[1].fill(kSentinel);
    ASSERT_EQ(s.league().BuildPlayoffSeries(std::span<SeriesEntry>(out.data(), 1)), 1);
    EXPECT_EQ(out[0][3] + out[0][7], n == 9 ? 9 : 12);  // wins past game 7 still count
    EXPECT_EQ(out[0][29], 1);  // game 7 (k = 6), the last one stored: team A (1) lost 1-2
    EXPECT_EQ(out[0][30], 2);
    for (std::int32_t w : out[1]) ASSERT_EQ(w, kSentinel);
  }
  SyntheticLeague s;
  SetPlayoffHeader(s, 1, 1, PlayoffField());
  std::vector<ScriptedGame> games;
  // Sixteen pairs, from 0 and 32 up to 15 and 47, against room for 15 entries: the last pair is
  // dropped and the return value is the number written.
  for (int p = 0; p < 16; ++p) games.push_back({.day = p, .away = p, .home = 32 + p});
  s.SetSchedule(games);
  std::array<SeriesEntry, 16> out;
  out[15].fill(kSentinel);
  EXPECT_EQ(s.league().BuildPlayoffSeries(std::span<SeriesEntry>(out.data(), 15)), 15);
  for (std::int32_t w : out[15]) ASSERT_EQ(w, kSentinel);
}

TEST(PlayoffSeries, RandomDrawOrdersDivisionWinnersFairlyAndMergesBothSeedLists) {
  SyntheticLeague s;  // conferences 0 and 1, two divisions of seven each
  int firstDivisionFirst = 0;
  constexpr int kDraws = 2000;
  for (std::uint32_t seed = 1; seed <= kDraws; ++seed) {
    // The multiplier is odd, so the product modulo 2^32 differs for each loop value, and
    // neighbouring values give seeds far apart.
    FixedSeed seeds(seed * 2654435761u);
    std::array<std::int32_t, 32> out{};
    ASSERT_EQ(s.league().PickRandomTeams(true, out, seeds), 0);
    for (int c = 0; c < 2; ++c) {
      const std::vector<std::int32_t> seedList(out.begin() + 8 * c, out.begin() + 8 * c + 8);
      // Entries 0 and 1 (8 and 9): one team of each division, either order.
      const int d0 = s.league().GetTeamDivision(seedList[0])->Get(DivisionDef::id);
      const int d1 = s.league().GetTeamDivision(seedList[1])->Get(DivisionDef::id);
      // Two divisions to a conference: ids 0 and 1 halve to 0, ids 2 and 3 to 1.
      ASSERT_EQ(d0 / 2, c);
      ASSERT_NE(d0, d1);
      // Counted for conference 0 alone, which gives one sample per draw and 2000 in total, the n
      // of the tolerance below.
      if (c == 0 && d0 == 0) ++firstDivisionFirst;
      ASSERT_EQ(std::set<std::int32_t>(seedList.begin(), seedList.end()).size(), 8u);
      for (std::int32_t team : seedList) ASSERT_EQ(s.league().GetTeamConference(team)->Get(ConferenceDef::id), c);
      // Entries 16-31 hold this conference's eight in the same order.
      std::vector<std::int32_t> merged;
      // Filtering by conference tests the relative order and leaves open how the two conferences
      // are interleaved.
      for (int i = 16; i < 32; ++i)
        if (s.league().GetTeamConference(out[static_cast<std::size_t>(i)])->Get(ConferenceDef::id) == c)
          merged.push_back(out[static_cast<std::size_t>(i)]);
      ASSERT_EQ(merged, seedList);
    }
  }
  // Binomial(2000, 1/2): five standard deviations are about 112.
  EXPECT_NEAR(firstDivisionFirst, kDraws / 2, 5 * std::sqrt(kDraws * 0.25));
}

TEST(PlayoffSeries, ADrawThatCannotBeMadeIsRefusedAndLeavesItsOutputAlone) {
  // The first shape has 7 teams in a conference, too few for eight places. The second has 12,
  // which is enough, so there it is the four divisions that rule the draw out.
  for (auto shape : {league_test::LeagueShape{2, 1, 7}, league_test::LeagueShape{2, 4, 3}}) {
    SyntheticLeague s({shape});
    std::array<std::int32_t, 32> out;
    out.fill(kSentinel);
    FixedSeed seeds(3);
    EXPECT_EQ(s.league().PickRandomTeams(true, out, seeds), -1);
    for (std::int32_t w : out) ASSERT_EQ(w, kSentinel);
  }
  SyntheticLeague fine({{2, 3, 3}});  // three divisions of three: 9 teams, allowed
  std::array<std::int32_t, 32> out{};
  FixedSeed seeds(3);
  EXPECT_EQ(fine.league().PickRandomTeams(true, out, seeds), 0);
}

TEST(PlayoffSeries, ClinchCodeByRoundAndCompetition) {
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    SyntheticLeague s;
    const auto ids = PlayoffField();
    SetPlayoffHeader(s, type, 3, ids);
    ScheduleTable& t = s.SetSchedule({}, ScheduleLength(type, 3));
    for (int round = 1; round <= 4; ++round) {
      SCOPED_TRACE(round);
      ASSERT_GT(GeneratePlayoffRound(s.league(), t, 3, ids), 0);
      // The better team of the round's first series wins its first game.
      const int first = (round == 1 ? 0 : round == 2 ? 8 : round == 3 ? 12 : 14) * 3;
      // Rounds have 8, 4, 2 and 1 series of three rows, so they start at series 0, 8, 12 and 14;
      // round 3 begins at row 36.
      ScheduleRecord& r = *t.GetRecord(first);
      const int home = r.Get(ScheduleRecord::homeTeam), away = r.Get(ScheduleRecord::awayTeam);
      r.Fill(r.Get(ScheduleRecord::day), away, home, 0, 2, 0, 1, 1, 0, 1, 1);
      // One win in a best of three leaves the team one short of the series, and that is when the
      // code is not 0. In round 3 it is 3 for type 1 and 7 for type 2.
      EXPECT_EQ(s.league().PlayoffClinchCode(home), type == 1 ? round : round + 4);
      EXPECT_EQ(s.league().PlayoffClinchCode(away), 0);
      // Finishes the round with the lower id winning, since the next round is drawn from its
      // winners. The game filled above is already played and is skipped.
      PlayOpenGames(t, [](int a, int b) { return std::min(a, b); });
    }
  }
  SyntheticLeague s;
  const std::array<int, 2> pair = {4, 9};
  s.SetHeader(3, 5, pair);
  s.SetSchedule({ScriptedGame{.day = 0, .away = 9, .home = 4, .awayGoals = 1, .homeGoals = 2},
                 ScriptedGame{.day = 2, .away = 9, .home = 4, .awayGoals = 1, .homeGoals = 2}});
  // Best of five needs three wins, so two put team 4 one short. Type 3 has no rounds and gives 9,
  // after the 1 to 8 of the other types.
  EXPECT_EQ(s.league().PlayoffClinchCode(4), 9);
  EXPECT_EQ(s.league().PlayoffClinchCode(9), 0);
}

TEST(PlayoffSeries, UserSeriesIsDueWhenItsNextGameIsNotAfterTheUsersNextGame) {
  SyntheticLeague s;
  const auto ids = PlayoffField();
  SetPlayoffHeader(s, 1, 3, ids, 1u << 0);  // team 0 (seed 1) is the user's
  ScheduleTable& t = s.SetSchedule({}, ScheduleLength(1, 3));
  ASSERT_EQ(GeneratePlayoffRound(s.league(), t, 3, ids), 24);
  std::array<SeriesEntry, kMaxSeries> series;
  ASSERT_EQ(s.league().BuildPlayoffSeries(series), 8);
  // Word 10 is the flag for a user series that is due; team 0 plays in the first series, so the
  // other seven stay 0.
  EXPECT_EQ(series[0][10], 1);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(series[static_cast<std::size_t>(i)][10], 0) << i;
  // After a 2-0 sweep the series is decided.
  PlayOpenGames(t, [](int a, int b) { return std::min(a, b); });
  // The flag is worked out by BuildPlayoffSeries, so the entries have to be built again to show
  // the new results.
  ASSERT_EQ(s.league().BuildPlayoffSeries(series), 8);
  EXPECT_EQ(series[0][10], 0);
}

TEST(PlayoffSeries, StandingsListsPutDivisionLeadersFirst) {
  SyntheticLeague s;
  const std::vector<int> teams = s.Teams();
  s.SetHeader(0, 82, teams);
  // Team 9 leads division 1 with one win; team 3 leads division 0 with two; team 2
  // (division 0) has one win, more than every other team of division 1 but 9.
  s.SetSchedule({ScriptedGame{.day = 0, .away = 3, .home = 4, .awayGoals = 2},
                 ScriptedGame{.day = 1, .away = 3, .home = 5, .awayGoals = 2},
                 ScriptedGame{.day = 2, .away = 9, .home = 20, .awayGoals = 2},
                 ScriptedGame{.day = 3, .away = 2, .home = 21, .awayGoals = 2}});
  // The lists below are ordered from the standings, so these must be built first. The scripted
  // games leave homeGoals at 0, which makes each a 2-0 away win.
  BuildStandings(s.league(), s.Standings(), s.Schedule(), *s.league().Get<SeasonHeaderTable>(slot::kSeasonHeader));
  std::array<std::int32_t, 14> order{};
  ASSERT_EQ(s.league().ConferenceSeedOrder(order, 0), 14);
  EXPECT_EQ(order[0], 3);
  // Teams 9 and 2 have one win each, but 9 leads its division and so goes ahead.
  EXPECT_EQ(order[1], 9);
  EXPECT_EQ(order[2], 2);
  std::array<std::int32_t, 2> top{};
  // The return value is the size of the division, 7, even though the span has room for two; the
  // output is cut to the best two.
  EXPECT_EQ(s.league().ListDivisionTeamIds(top, 0), 7);
  EXPECT_EQ(top, (std::array<std::int32_t, 2>{3, 2}));
  std::array<std::int32_t, 3> best{};
  EXPECT_EQ(s.league().ListLeagueTeamIds(best, 0), 28);
  EXPECT_EQ(best[0], 3);
  EXPECT_EQ(s.league().ListLeagueTeamIds({}, 1), 0);
}

}  // namespace
}  // namespace league
