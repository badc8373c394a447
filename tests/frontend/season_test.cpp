// The season's control: the division grid the users mark their teams in, starting and
// ending a season through the league seam, the users' teams and their next games.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/game_setup.h"
#include "frontend/fe_season.h"
#include "platform/log.h"
#include "support/fe_fixture_league.h"
#include "support/scoped_game_setup.h"

namespace frontend_test {
namespace {

using frontend::FeDivisionGrid;

// The selected team is process-wide: each test leaves none.
class SeasonControl : public ::testing::Test {
 protected:
  void TearDown() override {
    frontend::FeSetSelectedTeam(-1);
    frontend::GetFeDivisionGrid() = FeDivisionGrid{};
  }
};

// League 0 with seven divisions of six teams (league 1 beside it): the grid keeps the
// first six divisions and the first five teams of each, says so once for each kind of
// overflow, and lists its teams division by division with the marks as the mask.
TEST_F(SeasonControl, GridKeepsSixDivisionsOfFive) {
  league_test::SyntheticLeague synthetic({league_test::LeagueShape{1, 7, 6}, league_test::LeagueShape{1, 1, 2}});
  FeDivisionGrid grid;
  platform::LogCapture log;
  grid.Fill(&synthetic.league());
  EXPECT_EQ(log.CountContaining("the season set-up shows its first 5"), 1);
  EXPECT_EQ(log.CountContaining("more than 6 divisions"), 1);
  for (int d = 0; d < frontend::kFeDivisions; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(grid.DivisionId(d), d);
    ASSERT_EQ(grid.Count(d), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(grid.Entry(d, i)->team, synthetic.TeamsOfDivision(d)[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(grid.Count(6), 0);
  EXPECT_EQ(grid.DivisionId(6), -1);
  EXPECT_EQ(grid.Entry(0, 5), nullptr);
  EXPECT_EQ(grid.Entry(-1, 0), nullptr);
  EXPECT_FALSE(grid.Toggle(0, 5));
  EXPECT_FALSE(grid.Toggle(6, 0));
  EXPECT_FALSE(grid.AnyMarked());

  ASSERT_TRUE(grid.Toggle(1, 2));
  ASSERT_TRUE(grid.Toggle(5, 4));
  ASSERT_TRUE(grid.Toggle(0, 0));
  ASSERT_TRUE(grid.Toggle(0, 0));  // marked and cleared again
  std::array<std::int32_t, 33> list{};
  EXPECT_EQ(grid.SeasonList(list), 30);
  EXPECT_EQ(list[7], synthetic.TeamsOfDivision(1)[2]);
  EXPECT_EQ(list[29], synthetic.TeamsOfDivision(5)[4]);
  EXPECT_EQ(list[30], 63);
  EXPECT_EQ(list[31], 63);
  EXPECT_EQ(static_cast<std::uint32_t>(list[32]), (1u << 7) | (1u << 29));
}

// A team the league's header already counts as a user's comes marked.
TEST_F(SeasonControl, GridKeepsTheLeaguesUserTeams) {
  FixtureLeague league;
  const int teams[] = {0, 1, 2, 3};
  league.synthetic().SetHeader(0, 14, teams, 0b0100);
  FeDivisionGrid grid;
  grid.Fill(league.Records());
  ASSERT_EQ(grid.Count(0), 2);
  ASSERT_EQ(grid.Count(1), 2);
  EXPECT_FALSE(grid.Entry(0, 0)->user);
  EXPECT_TRUE(grid.Entry(1, 0)->user);
  EXPECT_EQ(grid.Entry(1, 0)->team, 2);
}

// The season starts with the set-up's length among the grid's teams; nothing is asked of
// the league while no team is marked, and a refused start leaves the set-up as it was.
TEST_F(SeasonControl, StartSeasonThroughTheLeague) {
  FixtureLeague league;
  FeDivisionGrid& grid = frontend::GetFeDivisionGrid();
  grid.Fill(league.Records());
  struct Row {
    std::uint16_t kind;
    int games;
  };
  for (const Row& r : {Row{0x0401, 14}, Row{0x0402, 26}, Row{0x0404, 52}, Row{0x0408, 82}}) {
    SCOPED_TRACE(r.games);
    support::ScopedGameSetup setup;
    setup->game_kind = r.kind;
    grid.Fill(league.Records());
    league.starts.clear();
    frontend::FeSetSelectedTeam(3);
    EXPECT_FALSE(frontend::FeStartSeason()) << "no team marked";
    EXPECT_TRUE(league.starts.empty());
    ASSERT_TRUE(grid.Toggle(1, 1));  // team 3
    league.start_status = 4;
    setup->game_kind = r.kind;
    EXPECT_FALSE(frontend::FeStartSeason());
    EXPECT_EQ(setup->game_kind, r.kind);
    EXPECT_EQ(frontend::FeSelectedTeam(), 3);
    league.start_status = 1;
    ASSERT_TRUE(frontend::FeStartSeason());
    ASSERT_EQ(league.starts.size(), 2u);
    const FixtureLeague::Start& s = league.starts.back();
    EXPECT_EQ(s.game_type, 0);
    EXPECT_EQ(s.length, r.games);
    const std::vector<std::int32_t> head(s.list.begin(), s.list.begin() + 5);
    EXPECT_EQ(head, (std::vector<std::int32_t>{0, 1, 2, 3, 63}));
    EXPECT_EQ(s.list[32], 0b1000);
    EXPECT_EQ(setup->game_kind, r.kind) << "a season of that length";
    EXPECT_EQ(frontend::FeSelectedTeam(), -1);
  }
}

TEST_F(SeasonControl, EndLeagueGoesBackToExhibitions) {
  FixtureLeague league;
  support::ScopedGameSetup setup;
  setup->game_kind = 0x0401;
  frontend::FeSetSelectedTeam(2);
  frontend::FeEndLeague();
  EXPECT_EQ(league.competition_ends, 1);
  EXPECT_EQ(frontend::FeSelectedTeam(), -1);
  EXPECT_EQ(setup->game_kind, core::kGameKindExhibition);
}

// Users' teams 1 and 3: their order is cyclic over the clubs; their next game day is the
// earliest open game of either (the computer's games and played ones do not count); a
// team's next open game names its day and sides.
TEST_F(SeasonControl, UserTeamsAndTheirNextGames) {
  FixtureLeague league;
  const int teams[] = {0, 1, 2, 3};
  league.synthetic().SetHeader(0, 14, teams, 0b1010);
  league.synthetic().SetSchedule({{3, 1, 0, 2, 3},
                                  {5, 2, 0, 0, 0, false, 0, 0, false, false},
                                  {7, 3, 1, 0, 0, false, 0, 0, false, false},
                                  {9, 1, 2, 0, 0, false, 0, 0, false, false}});
  EXPECT_EQ(frontend::FeUserTeamCount(), 2);
  EXPECT_EQ(frontend::FeFirstUserTeam(), 1);
  EXPECT_EQ(frontend::FeNextUserTeam(1), 3);
  EXPECT_EQ(frontend::FeNextUserTeam(3), 1);
  EXPECT_EQ(frontend::FeNextUserTeam(2), 3);
  EXPECT_EQ(frontend::FeUsersNextGameDay(), 7);
  frontend::FeGameRef game;
  ASSERT_TRUE(frontend::FeNextOpenGame(1, &game));
  EXPECT_EQ(game.day, 7);
  EXPECT_EQ(game.away, 3);
  EXPECT_EQ(game.home, 1);
  ASSERT_TRUE(frontend::FeNextOpenGame(0, &game));
  EXPECT_EQ(game.day, 5);
  EXPECT_FALSE(frontend::FeNextOpenGame(5, &game));

  league.synthetic().SetHeader(0, 14, teams, 0);
  EXPECT_EQ(frontend::FeFirstUserTeam(), -1);
  EXPECT_EQ(frontend::FeNextUserTeam(1), -1);
  EXPECT_EQ(frontend::FeUsersNextGameDay(), -1);
}

}  // namespace
}  // namespace frontend_test
