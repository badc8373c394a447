// The series screens item by item over the fixture league: a series' rows (games played,
// and where each game still to play is played), who leads, the start of a playoff refused
// with its message while a seed is empty or no team is a user's, the seed columns by
// screen position, abandoning a head-to-head series after its question, and the set-up
// items that go on after a match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_setup.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_competition.h"
#include "frontend/fe_selection.h"
#include "frontend/frontend_main.h"
#include "frontend_fixture.h"
#include "support/fe_fixture_league.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;

class SeriesParts : public FrontEndTest {
 protected:
  void SetUp() override {
    saved_setup_ = core::g_GameSetup;
    core::g_GameSetup = &setup;
    FrontEndTest::SetUp();
  }
  void TearDown() override {
    FrontEndTest::TearDown();
    core::g_GameSetup = saved_setup_;
  }
  // A bracket of the fixture's four clubs whose series 0 is team 1 (A) against team 0
  // (B, a user's), `length` games a series, with the games given between them.
  void Bracket(int length, std::initializer_list<league_test::ScriptedGame> games) {
    const int teams[] = {0, 2, 1, 3, 0, 0, 0, 0, 3, 1, 2, 0, 0, 0, 0, 0,
                         0, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    league.synthetic().SetHeader(1, length, teams, 1u);
    league.synthetic().SetSchedule(games);
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (std::uint16_t item = 29211; item <= 29217; ++item) rows.emplace_back(GetText(item));
    return rows;
  }

  FixtureLeague league;
  core::GameSetup setup;
  core::GameSetup* saved_setup_ = nullptr;
};

// Series 0 shown on the playoff hub: before it begins, its length and the place of each
// game; running, the games played then the rest's places; decided, the winner and only
// the games played.
TEST_F(SeriesParts, SeriesRowsAndStanding) {
  using G = league_test::ScriptedGame;
  G open;
  open.day = 9, open.away = 1, open.home = 0, open.played = false;
  struct Case {
    const char* name;
    int length;
    std::vector<G> games;
    const char *leader, *status;
    std::vector<std::string> rows;  // "*" a played game's line (checked by its start)
    int started;
  };
  const std::string a = "Team 1", b = "Team 0";
  const Case cases[] = {
      {"best of 3 not begun", 3, {open}, "Best of 3", "",
       {"Game 1 at " + b, "Game 2 at " + a, "Game 3 at " + b, "", "", "", ""}, 0},
      {"best of 5 not begun", 5, {open}, "Best of 5", "",
       {"Game 1 at " + b, "Game 2 at " + b, "Game 3 at " + a, "Game 4 at " + a, "Game 5 at " + b, "", ""}, 0},
      {"best of 1 not begun", 1, {open}, "Best of 1", "", {"Game 1 at " + b, "", "", "", "", "", ""}, 0},
      {"best of 7 tied after two", 7, {G{0, 1, 0, 2, 3}, G{2, 0, 1, 2, 3, true}, open}, "", "Best of 7 tied 1-1",
       {"*", "*", "Game 3 at " + a, "Game 4 at " + a, "Game 5 at " + b, "Game 6 at " + a, "Game 7 at " + b}, 1},
      {"best of 3, team 1 ahead", 3, {G{0, 1, 0, 4, 1}, open}, "Team 1", "leads the best of 3 1-0",
       {"*", "Game 2 at " + a, "Game 3 at " + b, "", "", "", ""}, 1},
      {"best of 5 won by team 1", 5, {G{0, 1, 0, 4, 1}, G{2, 0, 1, 1, 4}, G{4, 1, 0, 3, 0}}, "Team 1",
       "wins the best of 5 3-0", {"*", "*", "*", "", "", "", ""}, 1},
  };
  setup.game_kind = core::kGameKindPlayoffs | core::kSeriesBestOf3;
  ASSERT_TRUE(RunUntilShown(73));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bracket(c.length, {});
    league.synthetic().SetSchedule(std::span<const G>(c.games.data(), c.games.size()));
    Forward(frontend::kPlayoffHubScreen);
    ASSERT_TRUE(RunUntilShown(frontend::kPlayoffHubScreen));
    EXPECT_STREQ(GetText(29200), a.c_str());
    EXPECT_STREQ(GetText(29224), b.c_str());
    EXPECT_STREQ(GetText(29209), c.leader);
    EXPECT_STREQ(GetText(29210), c.status);
    EXPECT_EQ(GetInt(29203), c.started);
    EXPECT_EQ(GetInt(29201), 8) << "a first-round series";
    EXPECT_EQ(GetInt(29221), 0);
    EXPECT_EQ(GetInt(29206), 1) << "not the final: a series follows";
    EXPECT_EQ(GetInt(25503), 0) << "a valid series";
    const std::vector<std::string> rows = Rows();
    for (std::size_t g = 0; g < 7; ++g) {
      SCOPED_TRACE(g);
      if (c.rows[g] == "*")
        EXPECT_EQ(rows[g].rfind("Game " + std::to_string(g + 1) + " ", 0), 0u) << rows[g];
      else
        EXPECT_EQ(rows[g], c.rows[g]);
    }
  }
  // A played line: the winner's abbreviation and goals first, the overtime mark after.
  Bracket(7, {G{0, 1, 0, 2, 3}, G{2, 0, 1, 2, 3, true}, open});
  std::string abbr0, abbr1;
  frontend::FeCellText(frontend::kListTeam, 223, 0, &abbr0);
  frontend::FeCellText(frontend::kListTeam, 223, 1, &abbr1);
  EXPECT_EQ(frontend::FeSeriesGameLine(0, 0), "Game 1 " + abbr0 + " 3 - 2 ");
  EXPECT_EQ(frontend::FeSeriesGameLine(0, 1), "Game 2 " + abbr1 + " 3 - 2 OT");
  EXPECT_EQ(frontend::FeSeriesGameLine(0, 7), "");
  EXPECT_EQ(frontend::FeSeriesGameLine(-1, 0), "");
}

// Choosing a series by its position in the round: the second of the first round, and the
// final (a round of one), not yet known here, which offers no follow-up series.
TEST_F(SeriesParts, ChoosingASeriesOfTheRound) {
  league_test::ScriptedGame open, other;
  open.day = 9, open.away = 1, open.home = 0, open.played = false;
  other.day = 1, other.away = 2, other.home = 3, other.played = false;
  Bracket(3, {open, other});
  setup.game_kind = core::kGameKindPlayoffs | core::kSeriesBestOf3;
  ASSERT_TRUE(RunUntilShown(73));
  Forward(frontend::kPlayoffHubScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kPlayoffHubScreen));
  SetInt(29201, 8);
  SetInt(29202, 1);
  EXPECT_EQ(GetInt(29221), 1);
  EXPECT_STREQ(GetText(29200), "Team 2") << "the round's second series";
  EXPECT_STREQ(GetText(29224), "Team 3");
  SetInt(29201, 1);
  SetInt(29202, 0);
  EXPECT_EQ(GetInt(29206), 0) << "the final has no follow-up";
  EXPECT_EQ(GetInt(25503), 1) << "no final yet";
  SetInt(25500, 0);
  SetInt(29220, 1);
  EXPECT_EQ(GetInt(25500), 39);
}

// The start of a playoff from its seeds: an empty seed, then no user team, each refused
// with its box and nothing started; with a seed marked the playoff starts and its hub
// shows.
TEST_F(SeriesParts, StartRefusedUntilTheSeedsAreReady) {
  setup.game_kind = core::kGameKindPlayoffs | core::kSeriesBestOf3;
  ASSERT_TRUE(RunUntilShown(73));
  Forward(frontend::kPlayoffSetupScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kPlayoffSetupScreen));
  AnswerBoxesFromQueue();
  struct Step {
    const char* name;
    void (*prepare)();
    std::vector<std::string> boxes;
    bool starts;
  };
  const Step steps[] = {
      {"an empty seed", [] { frontend::FeSetSlot(1, 4, -1, false); frontend::FeToggleSlotUser(0, 0); },
       {"Every seed needs a team"}, false},
      {"no user team", [] { frontend::FeFillEmptySlots(); frontend::FeToggleSlotUser(0, 0); },
       {"Mark at least one team"}, false},
      {"a user team", [] { frontend::FeToggleSlotUser(1, 2); }, {}, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.prepare();
    Press(29704);
    EXPECT_EQ(boxes, step.boxes);
    EXPECT_EQ(league.starts.size(), step.starts ? 1u : 0u);
  }
  EXPECT_TRUE(RunUntilShown(frontend::kPlayoffHubScreen));
}

// The seed columns by screen position: position p of a column is seed 1, 8, 3, 6, 4, 5,
// 2, 7; a toggle, a step to the next team and back act on that seed.
TEST_F(SeriesParts, SeedColumnsByPosition) {
  setup.game_kind = core::kGameKindPlayoffs | core::kSeriesBestOf3;
  ASSERT_TRUE(RunUntilShown(73));
  Forward(frontend::kPlayoffSetupScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kPlayoffSetupScreen));
  SetInt(29700, 1);
  const int seed8 = frontend::FeSlot(1, 7);
  std::string city;
  frontend::FeCellText(frontend::kListTeam, 222, seed8, &city);
  EXPECT_STREQ(GetText(25517), city.c_str()) << "position 1 shows seed 8";
  EXPECT_EQ(GetInt(25508), frontend::FeIndexOfTeam(frontend::FeSlot(1, 0))) << "position 0 shows seed 1";
  SetInt(29701, 1);
  EXPECT_TRUE(frontend::FeSlotIsUser(1, 7));
  EXPECT_EQ(GetInt(25501), 0) << "marked";
  SetInt(29702, 6);  // position 6: seed 2
  const int stepped = frontend::FeSlot(1, 1);
  SetInt(29703, 6);
  EXPECT_NE(stepped, frontend::FeSlot(1, 1));
  SetInt(29700, 0);
  EXPECT_EQ(GetInt(25501), 1) << "the first column's seed 8 is nobody's";
}

// A head-to-head series is abandoned only after a yes to its question; the main menu
// then shows.
TEST_F(SeriesParts, AbandoningTheSeries) {
  const int teams[] = {0, 1};
  league.synthetic().SetHeader(3, 3, teams, 3u);
  setup.game_kind = core::kGameKindHeadToHead | 0x02;
  ASSERT_TRUE(RunUntilShown(73));
  Forward(frontend::kHeadToHeadHubScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kHeadToHeadHubScreen));
  AnswerBoxesFromQueue();
  answers = {frontend::kAnswerNo};
  SetInt(31160, 5);  // Abandon the series
  Press(31161);
  EXPECT_EQ(boxes, std::vector<std::string>{"Leave the competition?"});
  EXPECT_EQ(league.competition_ends, 0);
  Press(29208);
  EXPECT_EQ(league.competition_ends, 1);
  EXPECT_EQ(setup.game_kind, core::kGameKindExhibition);
  EXPECT_TRUE(RunUntilShown(2));
}

// The set-up items: the first kind-of-game flag set, the next screen after a match by
// each flag set (the last write wins), and the main menu as the next screen.
TEST_F(SeriesParts, SetUpItems) {
  ASSERT_TRUE(RunUntilShown(73));
  struct Case {
    std::uint16_t flags;
    std::int32_t first_flag, after_match;
  };
  for (const Case& c : {Case{0x4400, 0x400, 7}, Case{0x4000, 0x4000, 2}, Case{0x1000 | 0x10, 0x1000, 7},
                        Case{0x200 | 0x02, 0x200, 56}, Case{0x8000, 0x8000, -1}}) {
    SCOPED_TRACE(c.flags);
    setup.game_kind = c.flags;
    SetInt(25091, 0);
    EXPECT_EQ(GetInt(25091), c.first_flag);
    SetInt(25084, static_cast<std::uint32_t>(-1));
    SetInt(25085, 0);
    SetInt(26001, 1);
    EXPECT_EQ(GetInt(25084), c.after_match);
    EXPECT_EQ(GetInt(25085), c.after_match >= 0 ? 1 : 0);
  }
  SetInt(25085, 0);
  setup.game_kind = 0;
  SetInt(25091, 77);
  EXPECT_EQ(GetInt(25091), 77) << "no flag: unchanged";
  SetInt(26316, 1);
  EXPECT_EQ(GetInt(25084), 2);
  SetInt(25083, 1);
  EXPECT_EQ(GetInt(25083), 0) << "the fixture league has no rivals";
}

}  // namespace
}  // namespace frontend_test
