// Statistic values by column: the match and season team providers over the small
// fixture league, the face-off shares that add up to 100, the goalie providers and the
// dispatcher's routes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "frontend/fe_stat_values.h"
#include "support/fe_fixture_league.h"

namespace frontend_test {
namespace {

using frontend::Column;
using frontend::kStatGoalie;
using frontend::kStatMatch;
using frontend::kStatSeason;
using frontend::kStatSkater;
using frontend::kStatTeam;

struct Value {
  bool served = false;
  std::uint32_t integer = 0;
  std::string text;
};

Value Ask(int period, int subject, int column, int key) {
  Value v;
  std::array<char, 32> text{};
  v.served = frontend::FeStatInt(period, subject, Column(column), static_cast<std::uint32_t>(key), &v.integer, text);
  v.text = text.data();
  return v;
}

TEST(StatValues, MatchTeamColumns) {
  FixtureLeague league;
  struct Row {
    int column, team;
    const char* text;
  };
  const Row rows[] = {
      {1, FixtureLeague::kHome, "4"},
      {1, FixtureLeague::kAway, "1"},
      {11, FixtureLeague::kHome, "3"},
      {12, FixtureLeague::kHome, "2"},
      {14, FixtureLeague::kHome, "3"},
      {16, FixtureLeague::kHome, "6"},
      {17, FixtureLeague::kHome, "9"},
      {18, FixtureLeague::kHome, "1"},
      {22, FixtureLeague::kHome, "2"},
      {24, FixtureLeague::kHome, "3"},
      {25, FixtureLeague::kHome, "1"},
      {26, FixtureLeague::kHome, "2"},
      {27, FixtureLeague::kHome, "1"},
      {36, FixtureLeague::kHome, "20.0"},
      {113, FixtureLeague::kHome, "20"},
      {113, FixtureLeague::kAway, "12"},
      {115, FixtureLeague::kHome, "450"},
      {116, FixtureLeague::kHome, "665"},
      {117, FixtureLeague::kHome, "0"},
      {118, FixtureLeague::kHome, "0"},
      {119, FixtureLeague::kHome, "2"},
      {120, FixtureLeague::kHome, "7"},
      {122, FixtureLeague::kHome, "40"},
      {123, FixtureLeague::kHome, "30"},
      {124, FixtureLeague::kHome, "75.0"},
      {137, FixtureLeague::kHome, "4"},
      {239, FixtureLeague::kHome, "9"},
      // Served without a value of their own.
      {21, FixtureLeague::kHome, "0"},
      {143, FixtureLeague::kHome, "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.column);
    const Value v = Ask(kStatMatch, kStatTeam, row.column, row.team);
    EXPECT_TRUE(v.served);
    EXPECT_EQ(v.text, row.text);
  }
  // A number and its text agree; a request wanting no output is still served.
  EXPECT_EQ(Ask(kStatMatch, kStatTeam, 122, FixtureLeague::kHome).integer, 40u);
  EXPECT_TRUE(frontend::FeStatInt(kStatMatch, kStatTeam, Column(1), 0, nullptr, {}));
}

// The home team keeps its face-off share rounded to a tenth, the away team the rest, so
// the two always make 100.0, also for a match without face-offs.
TEST(StatValues, FaceoffSharesAddUpToAHundred) {
  FixtureLeague league;
  for (const bool faceoffs : {true, false}) {
    SCOPED_TRACE(faceoffs);
    if (!faceoffs)
      for (int side = 0; side < 2; ++side) {
        league.MatchStats(side).Set(league::TeamGameStats::faceoffsWon, 0);
        league.MatchStats(side).Set(league::TeamGameStats::faceoffsLost, 0);
      }
    float home = 0, away = 0;
    std::array<char, 16> home_text{}, away_text{};
    ASSERT_TRUE(frontend::FeStatReal(kStatMatch, kStatTeam, Column(13), FixtureLeague::kHome, &home, home_text));
    ASSERT_TRUE(frontend::FeStatReal(kStatMatch, kStatTeam, Column(13), FixtureLeague::kAway, &away, away_text));
    EXPECT_STREQ(home_text.data(), faceoffs ? "66.7" : "0.0");
    EXPECT_STREQ(away_text.data(), faceoffs ? "33.3" : "100.0");
    EXPECT_NEAR(home + away, 100.0f, 1e-4f);
  }
  EXPECT_NEAR(frontend::FeHomeFaceoffShare(66.66f), 66.7f, 1e-4f);
  EXPECT_NEAR(frontend::FeHomeFaceoffShare(50.04f), 50.0f, 1e-4f);
}

TEST(StatValues, SeasonTeamColumns) {
  FixtureLeague league;
  struct Row {
    int column, team;
    const char* text;
  };
  const Row rows[] = {
      {3, 0, "6"},
      {32, 0, "4"},
      {55, 0, "7"},
      {59, 0, "3"},
      {60, 0, "1"},
      {61, 2, "1"},
      {125, 0, "12"},
      // The conference's seeding and the division's standing, counted from 1.
      {167, 0, "1"},
      {167, 1, "2"},
      {167, 2, "1"},
      {167, 3, "2"},
      {168, 1, "2"},
      {168, 3, "2"},
      // Served as 0: a column without a value of its own, and columns outside 3-168.
      {7, 0, "0"},
      {2, 0, "0"},
      {200, 0, "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.column) + " of team " + std::to_string(row.team));
    const Value v = Ask(kStatSeason, kStatTeam, row.column, row.team);
    EXPECT_TRUE(v.served);
    EXPECT_EQ(v.text, row.text);
  }
}

// Routes without a provider write nothing; both goalie providers write 0 and "0" (the
// match's too, so nobody formats a buffer that nothing wrote).
TEST(StatValues, RoutesAndGoalies) {
  FixtureLeague league;
  struct Route {
    int period, subject;
    bool served;
  };
  for (const Route& r :
       {Route{kStatMatch, kStatSkater, false}, Route{kStatSeason, kStatSkater, false}, Route{2, kStatTeam, false},
        Route{kStatMatch, 16, false}, Route{kStatMatch, kStatGoalie, true}, Route{kStatSeason, kStatGoalie, true}}) {
    SCOPED_TRACE(std::to_string(r.period) + ", " + std::to_string(r.subject));
    std::uint32_t integer = 77;
    std::array<char, 8> text{'z', 'z', 0};
    EXPECT_EQ(frontend::FeStatInt(r.period, r.subject, Column(1), 3001, &integer, text), r.served);
    EXPECT_EQ(integer, r.served ? 0u : 77u);
    EXPECT_STREQ(text.data(), r.served ? "0" : "zz");
  }
}

}  // namespace
}  // namespace frontend_test
