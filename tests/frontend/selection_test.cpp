// The selection state's calendar texts and bracket helpers: month names and ordinal
// suffixes, a team's next game by date, the series order, the games after which a
// series has a game due, and a series' state by its wins.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/game_setup.h"
#include "frontend/fe_selection.h"
#include "frontend_fixture.h"
#include "support/fe_fixture_league.h"

namespace frontend_test {
namespace {

// The texts come from the language the front end loads.
class Selection : public FrontEndTest {
 protected:
  FixtureLeague league;  // installed before the front end starts, gone after it stops
};

TEST_F(Selection, MonthsAndOrdinals) {
  EXPECT_EQ(frontend::FeMonthName(1), "January");
  EXPECT_EQ(frontend::FeMonthName(12), "December");
  EXPECT_EQ(frontend::FeMonthName(0), "");
  EXPECT_EQ(frontend::FeMonthName(13), "");
  struct Row {
    int n;
    const char* suffix;
  };
  for (const Row& r :
       {Row{1, "st"}, Row{2, "nd"}, Row{3, "rd"}, Row{4, "th"}, Row{0, "th"}, Row{11, "th"}, Row{12, "th"},
        Row{13, "th"}, Row{20, "th"}, Row{21, "st"}, Row{22, "nd"}, Row{101, "st"}, Row{111, "th"}, Row{113, "th"}}) {
    SCOPED_TRACE(r.n);
    EXPECT_EQ(frontend::FeOrdinalSuffix(r.n), r.suffix);
  }
}

// Games on both sides of the new year: the first of team 1 is played.
TEST_F(Selection, NextGameByDate) {
  league.synthetic().SetSchedule({{0, 1, 0, 2, 3},
                                  {80, 2, 3, 0, 0, false, 0, 0, false, false},
                                  {100, 0, 2, 0, 0, false, 0, 0, false, false},
                                  {160, 3, 1, 0, 0, false, 0, 0, false, false}});
  struct Row {
    int team;
    int opponent;
    bool away;
    const char* text;
  };
  for (const Row& r : {Row{0, 2, true, "January 9, 2000"}, Row{1, 3, false, "March 9, 2000"},
                       Row{2, 3, true, "December 20, 1999"}, Row{3, 2, false, "December 20, 1999"}}) {
    SCOPED_TRACE(r.team);
    int opponent = -1;
    bool away = false;
    std::string text;
    ASSERT_TRUE(frontend::FeNextGameText(r.team, &opponent, &away, &text));
    EXPECT_EQ(opponent, r.opponent);
    EXPECT_EQ(away, r.away);
    EXPECT_EQ(text, r.text);
  }
  std::string text = "kept";
  EXPECT_FALSE(frontend::FeNextGameText(7, nullptr, nullptr, &text)) << "a team without games";
  EXPECT_EQ(text, "kept");
}

// The set-up's game-mode flags for the time a test runs.
class ScopedMode {
 public:
  explicit ScopedMode(std::uint16_t flags) : saved_(core::g_GameSetup) {
    setup_.game_kind = flags;
    core::g_GameSetup = &setup_;
  }
  ~ScopedMode() { core::g_GameSetup = saved_; }
  ScopedMode(const ScopedMode&) = delete;
  ScopedMode& operator=(const ScopedMode&) = delete;
  core::GameSetup& setup() { return setup_; }

 private:
  core::GameSetup setup_;
  core::GameSetup* saved_;
};

// A head-to-head series of teams 2 and 1 (2 the block's first entry) after each number of
// games: not begun, level, led by either side, won, and games of other teams not counted.
TEST_F(Selection, SeriesStatusText) {
  const int block[] = {2, 1};
  league.synthetic().SetHeader(3, 7, block, 0b01);
  const std::string name_1 = league.TeamPlaceName(1), name_2 = league.TeamPlaceName(2);
  ASSERT_FALSE(name_1.empty());
  using G = league_test::ScriptedGame;
  const G open{9, 1, 2, 0, 0, false, 0, 0, false, false};
  const G other{1, 0, 3, 1, 5};
  struct Row {
    std::uint16_t flags;
    std::vector<G> games;
    std::string text, leader;
  };
  const Row rows[] = {
      {core::kGameKindHeadToHead | 0x08, {other, open}, "", "Best of 7"},
      {core::kGameKindHeadToHead | 0x02, {}, "", "Best of 3"},
      {core::kGameKindHeadToHead | 0x04, {{1, 1, 2, 3, 2}, {2, 2, 1, 4, 1}, open}, "Best of 5 tied 1-1", ""},
      {core::kGameKindHeadToHead | 0x04, {{1, 1, 2, 3, 3}}, "Best of 5 tied 0-0", ""},
      {core::kGameKindHeadToHead | 0x08, {{1, 1, 2, 3, 2}, other, open}, "leads the best of 7, 1-0", name_1},
      {core::kGameKindHeadToHead | 0x08,
       {{1, 1, 2, 0, 2}, {2, 2, 1, 3, 4}, {3, 2, 1, 5, 0}},
       "leads the best of 7, 2-1",
       name_2},
      {core::kGameKindHeadToHead | 0x02, {{1, 1, 2, 0, 2}, {2, 2, 1, 5, 0}, open}, "won the best of 3, 2-0", name_2},
      {core::kGameKindSeason | 0x01, {{1, 1, 2, 3, 2}}, "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text + "|" + r.leader);
    ScopedMode mode(r.flags);
    league.synthetic().SetSchedule(std::span<const G>(r.games));
    const frontend::FeSeriesStatusLine line = frontend::FeSeriesStatusText();
    EXPECT_EQ(line.text, r.text);
    EXPECT_EQ(line.leader, r.leader);
  }
}

// A season is over when no user team has an unplayed game; a playoff or tournament when
// its final is decided; an exhibition never.
TEST_F(Selection, SeasonOver) {
  const int block[] = {0, 1, 2, 3};
  league.synthetic().SetHeader(0, 0, block, 0b0010);
  league.synthetic().SetSchedule({{1, 0, 1, 2, 1}, {2, 2, 3, 0, 0, false, 0, 0, false, false}});
  {
    ScopedMode mode(core::kGameKindSeason | 0x01);
    EXPECT_TRUE(frontend::FeSeasonOver()) << "team 1 has played all its games";
    league.synthetic().SetHeader(0, 0, block, 0b0100);
    EXPECT_FALSE(frontend::FeSeasonOver()) << "team 2 still plays";
  }
  ScopedMode exhibition(core::kGameKindExhibition);
  EXPECT_FALSE(frontend::FeSeasonOver());
  ScopedMode playoffs(core::kGameKindPlayoffs | 0x10);
  EXPECT_FALSE(frontend::FeSeasonOver()) << "no bracket";
}

// The coaching settings of the chosen line, in the league's coach record and, while a
// competition runs, in its copy; values and settings out of range change nothing.
TEST_F(Selection, CoachSettingsRoundTrip) {
  league::League& l = league.synthetic().league();
  for (int s : {league::slot::kCoaches, league::slot::kSeasonCoaches}) {
    auto* coaches = static_cast<league::CoachTable*>(l.CreateSlot(s, league::CoachRecord::kTableId, 4));
    coaches->AppendZeroed()->Set(league::CoachRecord::teamId, 2);
  }
  const league::CoachRecord& own = *l.Get<league::CoachTable>(league::slot::kCoaches)->FindByTeam(2);
  frontend::FeSelection& selection = *frontend::GetFeSelection();
  ASSERT_EQ(selection.line_index(), 0);
  const int values[7] = {3, 1, 1, 2, 1, 3, 2};
  for (int line = 0; line < 3; ++line) {
    ASSERT_TRUE(frontend::FeSetCoachSetting(7, line, 2));
    EXPECT_EQ(frontend::FeCoachSetting(7, 2), line);
    for (int setting = 0; setting < 7; ++setting)
      EXPECT_TRUE(
          frontend::FeSetCoachSetting(setting, (values[setting] + line) % (setting == 1 || setting == 2 ? 2 : 4), 2));
  }
  for (int line = 0; line < 3; ++line) {
    frontend::FeSetCoachSetting(7, line, 2);
    for (int setting = 0; setting < 7; ++setting)
      EXPECT_EQ(frontend::FeCoachSetting(setting, 2), (values[setting] + line) % (setting == 1 || setting == 2 ? 2 : 4))
          << line << " " << setting;
  }
  // Each line has its own fields of the record: the third line's, as written last.
  EXPECT_EQ(own.Get(league::CoachRecord::set3A), 1);
  EXPECT_EQ(own.Get(league::CoachRecord::set3G), 0);

  struct Refused {
    int setting, value, team;
  };
  for (const Refused& r : {Refused{0, 4, 2}, Refused{1, 2, 2}, Refused{3, -1, 2}, Refused{8, 0, 2}, Refused{-1, 0, 2},
                           Refused{7, 3, 2}, Refused{0, 1, 3}}) {
    SCOPED_TRACE(r.setting);
    EXPECT_FALSE(frontend::FeSetCoachSetting(r.setting, r.value, r.team));
  }
  EXPECT_EQ(frontend::FeCoachSetting(0, 2), values[0] + 2 - 4) << "unchanged";
  EXPECT_EQ(frontend::FeCoachSetting(0, 3), -1) << "no record";
  EXPECT_EQ(frontend::FeCoachSetting(8, 2), -1);

  // A season reads and writes the competition's copy.
  l.mode = league::LeagueMode::kSeason;
  EXPECT_EQ(frontend::FeCoachSetting(0, 2), 0);
  EXPECT_TRUE(frontend::FeSetCoachSetting(0, 2, 2));
  l.mode = league::LeagueMode::kEmpty;
  EXPECT_EQ(frontend::FeCoachSetting(0, 2), 1);
}

TEST(SelectionBracket, SeriesOrderAndState) {
  for (const auto& [from, to] : {std::pair{0, 1}, std::pair{7, 0}, std::pair{8, 9}, std::pair{11, 8}, std::pair{12, 13},
                                 std::pair{13, 12}, std::pair{14, 14}, std::pair{15, 0}, std::pair{-1, 0}})
    EXPECT_EQ(frontend::FeNextSeries(from), to) << from;

  // The next-game flag after each number of games of a series of 1, 3, 5 and 7.
  struct Row {
    int length;
    const char* due;  // one character per number of games played: 1 due, 0 not
  };
  for (const Row& r : {Row{1, "10"}, Row{3, "1010"}, Row{5, "110010"}, Row{7, "11001010"}}) {
    SCOPED_TRACE(r.length);
    for (int played = 0; r.due[played] != '\0'; ++played)
      EXPECT_EQ(frontend::FeSeriesNextGame(r.length, played), r.due[played] == '1') << played << " played";
  }

  struct State {
    int length, wins_a, wins_b, state;
  };
  for (const State& s : {State{7, 0, 0, 0}, State{7, 3, 3, 1}, State{7, 4, 2, 2}, State{7, 1, 4, 2}, State{3, 1, 1, 1},
                         State{3, 2, 0, 2}, State{1, 0, 1, 2}, State{5, 2, 2, 1}}) {
    SCOPED_TRACE(std::to_string(s.length) + ": " + std::to_string(s.wins_a) + "-" + std::to_string(s.wins_b));
    EXPECT_EQ(frontend::FeSeriesStateOf(s.length, s.wins_a, s.wins_b).state, s.state);
  }
  EXPECT_EQ(frontend::FeSeriesWinsNeeded(7), 4);
  EXPECT_EQ(frontend::FeSeriesWinsNeeded(1), 1);
}

// Without a bracket (a season) there is no series to show.
TEST(SelectionBracket, NoBracketNoSeries) {
  FixtureLeague league;
  EXPECT_EQ(frontend::FeCurrentRoundFirstSeries(), 0);
  EXPECT_EQ(frontend::FeUserTeamsAlive(), 0);
  EXPECT_EQ(frontend::FeSeriesTeams(3).team_a, -1);
  EXPECT_EQ(frontend::FeSeriesState(3).state, 0);
}

}  // namespace
}  // namespace frontend_test

namespace frontend_test {
namespace {

// The teams each mode offers: the league's user-team block holds teams 5, 0, 7, 3 and
// national team 40 (a user's team at entries 0 and 2).
TEST(SelectionModes, TeamsOfEveryMode) {
  FixtureLeague league;
  const int block[] = {5, 0, 7, 3, 40};
  league.synthetic().SetHeader(1, 7, block, 0b101);
  core::GameSetup setup;
  core::GameSetup* saved = core::g_GameSetup;
  core::g_GameSetup = &setup;
  struct Mode {
    std::uint16_t flags;
    bool clubs_only;
    int count;
    std::vector<std::pair<int, int>> teams;  // position, team id (-1 none)
  };
  const Mode modes[] = {
      {core::kGameKindExhibition, false, 46, {{0, 0}, {8, 9}, {28, 30}, {45, 47}, {46, -1}, {-1, -1}}},
      {core::kGameKindExhibition, true, 28, {}},
      {0x8000, false, 46, {{29, 31}}},
      {core::kGameKindSeason | 0x01, false, 28, {{13, 15}, {27, 29}, {28, -1}}},
      {core::kGameKindPlayoffs | 0x01, false, 16, {{0, 0}, {1, 3}, {2, 5}, {3, 7}, {4, 7}, {15, 7}, {16, -1}}},
      {core::kGameKindHeadToHead | 0x08, false, 2, {{0, 5}, {1, 0}, {2, -1}}},
      {core::kGameKindTournament | 0x01, false, 16, {{0, 32}, {15, 47}, {16, -1}}},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.flags);
    setup.game_kind = m.flags;
    EXPECT_EQ(frontend::FeModeTeamCount(m.clubs_only), m.count);
    for (const auto& [position, team] : m.teams) EXPECT_EQ(frontend::FeModeTeam(position), team) << position;
  }
  // Positions of front-end indices: team 7 (index 7) is the playoffs' fourth; a club
  // the mode does not offer is at 0.
  setup.game_kind = core::kGameKindPlayoffs;
  EXPECT_EQ(frontend::FeModePosition(7), 3);
  EXPECT_EQ(frontend::FeModePosition(20), 0);
  setup.game_kind = core::kGameKindTournament;
  EXPECT_EQ(frontend::FeModePosition(31), 1);

  // Sides: 0 the home team, 1 the away team.
  setup.home_team = 7;
  setup.away_team = 3;
  EXPECT_EQ(frontend::FeUserTeamOfSide(0), 7);
  EXPECT_EQ(frontend::FeUserTeamOfSide(1), 3);
  EXPECT_EQ(frontend::FeUserTeamOfSide(2), -1);
  // User teams: entries 0 and 2 of the block; a national team is never one.
  EXPECT_TRUE(frontend::FeIsUserTeam(5));
  EXPECT_TRUE(frontend::FeIsUserTeam(7));
  EXPECT_FALSE(frontend::FeIsUserTeam(0));
  EXPECT_FALSE(frontend::FeIsUserTeam(40));
  core::g_GameSetup = saved;
}

}  // namespace
}  // namespace frontend_test
