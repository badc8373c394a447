// Playoffs, tournaments and head-to-head series in the front end, over the fixture
// league with a recording league beside it: the slot editor (seeds drawn, teams
// stepped past the ones already seeded, empty seeds filled, the team list and user mask
// the league is started with), the new-competition screen to the playoff hub, the hub's
// series lines on a bracket in the records, and the after-match menu of each kind of game
// with the way back to the competition.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

class GameSetupScope {
 public:
  explicit GameSetupScope(std::uint16_t flags) : saved_(core::g_GameSetup) {
    setup.game_kind = flags;
    core::g_GameSetup = &setup;
  }
  ~GameSetupScope() { core::g_GameSetup = saved_; }
  core::GameSetup setup;

 private:
  core::GameSetup* saved_;
};

TEST(Series, FlagsOfEachCompetition) {
  struct Row {
    std::uint16_t flags;
    int kind, length;
    std::uint16_t hub;
  };
  for (const Row& r : {Row{core::kGameKindExhibition, -1, 0, 0}, Row{core::kGameKindSeason | 0x04, 0, 0, 42},
                       Row{core::kGameKindPlayoffs | core::kSeriesBestOf7, 1, 7, 48},
                       Row{core::kGameKindPlayoffs | core::kSeriesBestOf1, 1, 1, 48},
                       Row{core::kGameKindTournament | core::kSeriesBestOf3, 2, 3, 53},
                       Row{core::kGameKindHeadToHead | 0x04, 3, 5, 56}, Row{core::kGameKindHeadToHead | 0x08, 3, 7, 56}}) {
    SCOPED_TRACE(r.flags);
    EXPECT_EQ(frontend::FeCompetitionKind(r.flags), r.kind);
    EXPECT_EQ(frontend::FeCompetitionLength(r.flags), r.length);
    EXPECT_EQ(frontend::FeCompetitionHub(r.flags), r.hub);
  }
}

// Seeds drawn into both columns; a seed's team stepped on skips every team another seed
// holds and reaches "empty" once round; filling takes the first teams nobody holds; the
// list the league starts with has both columns, then the seeds interleaved, and the mask
// of the marked seeds at both of a team's entries.
TEST(Series, SlotEditing) {
  FixtureLeague league;
  GameSetupScope scope(core::kGameKindPlayoffs | core::kSeriesBestOf5);
  frontend::FeSeedSlots(false);
  EXPECT_EQ(frontend::FeSlot(0, 0), 0);
  EXPECT_EQ(frontend::FeSlot(1, 7), frontend::FeTeamAt(15));
  EXPECT_EQ(frontend::FeSlot(2, 0), -1) << "no third column";
  EXPECT_EQ(frontend::FeSlot(0, 8), -1) << "no ninth seed";

  // Seed 1 of the first column holds team 0: the next team nobody holds is the first
  // club past the sixteen seeded (front-end position 16 onwards).
  frontend::FeCycleSlotTeam(0, 0, 1);
  const int first_free = frontend::FeSlot(0, 0);
  EXPECT_EQ(first_free, frontend::FeTeamAt(16));
  frontend::FeCycleSlotTeam(0, 0, -1);
  EXPECT_EQ(frontend::FeSlot(0, 0), 0) << "back: team 0 is free again";
  // Backwards from team 0 comes the empty seed, then the last free club.
  frontend::FeCycleSlotTeam(0, 0, -1);
  EXPECT_EQ(frontend::FeSlot(0, 0), -1);
  frontend::FeCycleSlotTeam(0, 0, -1);
  EXPECT_EQ(frontend::FeSlot(0, 0), frontend::FeTeamAt(frontend::kFeClubCount - 1));
  frontend::FeCycleSlotTeam(0, 0, 5);  // not a step: nothing changes
  EXPECT_EQ(frontend::FeSlot(0, 0), frontend::FeTeamAt(frontend::kFeClubCount - 1));

  // Marks: only a filled seed; two empties filled with the first free teams.
  frontend::FeToggleSlotUser(1, 2);
  EXPECT_TRUE(frontend::FeSlotIsUser(1, 2));
  ASSERT_TRUE(frontend::FeSetSlot(0, 3, -1, true));
  EXPECT_FALSE(frontend::FeSlotIsUser(0, 3)) << "an empty seed is nobody's";
  frontend::FeToggleSlotUser(0, 3);
  EXPECT_FALSE(frontend::FeSlotIsUser(0, 3));
  ASSERT_TRUE(frontend::FeSetSlot(1, 5, -1, false));
  EXPECT_FALSE(frontend::FeSetSlot(0, -1, 4, false));
  EXPECT_EQ(frontend::FeFillEmptySlots(), 2);
  EXPECT_EQ(frontend::FeSlot(0, 3), 0) << "team 0 went when seed 1 changed";
  EXPECT_EQ(frontend::FeSlot(1, 5), 3) << "then team 3, whose seed went to empty";

  // An empty seed refuses the start; filled, every team is there once.
  ASSERT_TRUE(frontend::FeSetSlot(1, 0, -1, false));
  EXPECT_TRUE(frontend::FeSlotHasEmpty(1));
  EXPECT_FALSE(frontend::FeSlotHasEmpty(0));
  EXPECT_EQ(frontend::FeStartSlots(false, 5), league::kDbBadArguments);
  EXPECT_TRUE(league.starts.empty()) << "nothing starts with an empty seed";
  EXPECT_EQ(frontend::FeFillEmptySlots(), 1);
  ASSERT_EQ(frontend::FeStartSlots(false, 5), league::kDbOk);
  ASSERT_EQ(league.starts.size(), 1u);
  const FixtureLeague::Start& s = league.starts[0];
  EXPECT_EQ(s.game_type, 1);
  EXPECT_EQ(s.length, 5);
  EXPECT_EQ(s.list[0], frontend::FeTeamAt(frontend::kFeClubCount - 1));
  EXPECT_EQ(s.list[8], frontend::FeTeamAt(8)) << "the empty seed got the first team nobody held";
  std::vector<int> seeded(s.list.begin(), s.list.begin() + 16);
  std::sort(seeded.begin(), seeded.end());
  EXPECT_EQ(std::adjacent_find(seeded.begin(), seeded.end()), seeded.end()) << "a team seeded twice";
  for (int seed = 0; seed < 8; ++seed) {
    EXPECT_EQ(s.list[static_cast<std::size_t>(16 + 2 * seed)], s.list[static_cast<std::size_t>(seed)]);
    EXPECT_EQ(s.list[static_cast<std::size_t>(17 + 2 * seed)], s.list[static_cast<std::size_t>(8 + seed)]);
  }
  // Seed 3 of the second column: entry 10, and entry 16 + 2 x 2 + 1 of the overall order.
  EXPECT_EQ(static_cast<std::uint32_t>(s.list[32]), (1u << 10) | (1u << 21));
}

// A tournament draws national teams and steps through them alone; a league that cannot
// draw leaves the seeds empty for the player (or the fill row) to choose.
TEST(Series, TournamentSlots) {
  FixtureLeague league;
  GameSetupScope scope(core::kGameKindTournament | core::kSeriesBestOf3);
  frontend::FeSeedSlots(true);
  EXPECT_EQ(frontend::FeSlot(0, 0), 32);
  ASSERT_TRUE(frontend::FeSetSlot(0, 0, -1, false));
  frontend::FeCycleSlotTeam(0, 0, 1);
  EXPECT_EQ(frontend::FeSlot(0, 0), 32) << "the one national team nobody holds";
  frontend::FeCycleSlotTeam(0, 0, 1);
  EXPECT_EQ(frontend::FeSlot(0, 0), -1) << "the others are all seeded";

  league.can_draw = false;
  frontend::FeSeedSlots(true);
  EXPECT_EQ(frontend::FeSlot(1, 3), -1);
  EXPECT_EQ(frontend::FeFillEmptySlots(), 16);
  EXPECT_EQ(frontend::FeSlot(0, 0), frontend::FeTeamAt(30));
  ASSERT_EQ(frontend::FeStartSlots(true, 3), league::kDbOk);
  EXPECT_EQ(league.starts.back().game_type, 2);
}

class SeriesScreens : public FrontEndTest {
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
  void Row(std::int32_t row) {
    SetInt(31160, static_cast<std::uint32_t>(row));
    SetInt(31161, 1);
  }
  void Step(std::int32_t row, std::uint32_t direction) {
    SetInt(31160, static_cast<std::uint32_t>(row));
    SetInt(31162, direction);
  }
  // A best-of-3 playoff of the fixture's four clubs in the records: team 0 (a user's)
  // beat team 1 in game 1 and lost game 2 in overtime; game 3 is open on day 4; teams 2
  // and 3 have played nothing yet (day 1).
  void Bracket() {
    const int teams[] = {0, 2, 1, 3, 0, 0, 0, 0, 3, 1, 2, 0, 0, 0, 0, 0,
                         0, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    league.synthetic().SetHeader(1, 3, teams, 1u);
    league_test::ScriptedGame open;
    open.day = 4, open.away = 0, open.home = 1, open.played = false;
    league_test::ScriptedGame open_other;
    open_other.day = 1, open_other.away = 2, open_other.home = 3, open_other.played = false;
    league.synthetic().SetSchedule({league_test::ScriptedGame{0, 1, 0, 2, 3},
                                    league_test::ScriptedGame{2, 0, 1, 2, 3, true}, open, open_other});
  }

  FixtureLeague league;
  core::GameSetup setup;
  core::GameSetup* saved_setup_ = nullptr;
};

// The main menu's New competition row, the playoffs chosen at best of 7, the slots
// seeded from the draw, a seed marked, Start: the league starts with those seeds and the
// hub shows.
TEST_F(SeriesScreens, NewCompetitionStartsPlayoffs) {
  ASSERT_TRUE(RunUntilShown(73));
  Forward(2);
  ASSERT_TRUE(RunUntilShown(2));
  SetInt(31180, 7);
  SetInt(31181, 1);
  ASSERT_TRUE(RunUntilShown(frontend::kNewCompetitionScreen));
  SetInt(29290, 0);
  SetInt(25097, 2);
  Step(0, 1);  // the season -> playoffs
  EXPECT_STREQ(GetText(29291), "Playoffs");
  EXPECT_STREQ(GetText(29292), "Best of 5");
  Step(1, 1);  // best of 5 -> best of 7
  EXPECT_STREQ(GetText(29292), "Best of 7");
  Row(2);
  ASSERT_TRUE(RunUntilShown(frontend::kPlayoffSetupScreen));
  EXPECT_EQ(setup.game_kind, core::kGameKindPlayoffs | core::kSeriesBestOf7);
  // One conference at a time under its name, its seeds in the first round's pairings,
  // then the other conference's row, the fill row and the start row.
  EXPECT_STREQ(GetText(29305), "First conference");
  auto seed_line = [](int column, int seed, const char* mark) {
    std::string name;
    frontend::FeCellText(frontend::kListTeam, 222, frontend::FeSlot(column, seed - 1), &name);
    return std::to_string(seed) + ". " + name + " " + mark;
  };
  const int order[] = {1, 8, 3, 6, 4, 5, 2, 7};
  for (int row = 0; row < 8; ++row) EXPECT_EQ(Cell(29301, row, 29300), seed_line(0, order[row], "")) << row;
  const char* rows[] = {"< Second conference >", "Fill the empty seeds", "Start", ""};
  for (int row = 8; row < 12; ++row) EXPECT_EQ(Cell(29301, row, 29300), rows[row - 8]) << row;
  EXPECT_EQ(Cell(29301, 0, 29300), "1. Team 0 ");
  Row(6);  // the first conference's seed 2 is the player's team
  EXPECT_EQ(Cell(29301, 6, 29300), "2. Team 1 (yours)");
  Step(8, 1);  // the second conference
  EXPECT_STREQ(GetText(29305), "Second conference");
  EXPECT_EQ(Cell(29301, 0, 29300), seed_line(1, 1, ""));
  EXPECT_EQ(Cell(29301, 8, 29300), "< First conference >");
  Row(1);  // its seed 8 is the player's too
  Row(0);  // and its seed 1 marked, then not
  Row(0);
  Row(8);  // back to the first
  EXPECT_STREQ(GetText(29305), "First conference");
  EXPECT_EQ(Cell(29301, 6, 29300), "2. Team 1 (yours)");
  Row(10);
  ASSERT_TRUE(RunUntilShown(frontend::kPlayoffHubScreen));
  ASSERT_EQ(league.starts.size(), 1u);
  EXPECT_EQ(league.starts[0].game_type, 1);
  EXPECT_EQ(league.starts[0].length, 7);
  EXPECT_EQ(league.starts[0].list[1], 1);
  EXPECT_EQ(league.starts[0].list[15], frontend::FeTeamAt(15));
  // Seed 2 of the first column and seed 8 of the second, at their places in both halves
  // of the list.
  EXPECT_EQ(static_cast<std::uint32_t>(league.starts[0].list[32]),
            (1u << 1) | (1u << 15) | (1u << 18) | (1u << 31));
}

// A head-to-head series from the new-competition screen: its length is chosen beside
// Continue on the team selection, not on screen 3; back from the teams puts both teams
// back and starts nothing; Continue leaves for the hub, which starts the series of the
// chosen teams (away first) with the length's flags.
TEST_F(SeriesScreens, HeadToHeadLengthChosenWithTheTeams) {
  EXPECT_EQ(frontend::FeHeadToHeadFlags(3), 0x202 | core::kGameKindHeadToHead);
  EXPECT_EQ(frontend::FeHeadToHeadFlags(5), 0x204 | core::kGameKindHeadToHead);
  EXPECT_EQ(frontend::FeHeadToHeadFlags(4), 0x208 | core::kGameKindHeadToHead) << "any other value: best of 7";
  EXPECT_EQ(frontend::FeHeadToHeadFlags(7), 0x208 | core::kGameKindHeadToHead);

  ASSERT_TRUE(RunUntilShown(73));
  Forward(frontend::kNewCompetitionScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kNewCompetitionScreen));
  SetInt(29290, 2);
  Step(0, 1);  // the tournament -> a head-to-head series
  EXPECT_STREQ(GetText(29291), "Head-to-head series");
  EXPECT_STREQ(GetText(29292), "Chosen with the teams");
  Row(2);
  ASSERT_TRUE(RunUntilShown(4));
  EXPECT_EQ(setup.game_kind, core::kGameKindHeadToHead);
  EXPECT_EQ(GetInt(25098), 3);
  EXPECT_STREQ(GetText(25089), "< Best of 3 >");
  const std::int32_t away = GetInt(25047), home = GetInt(25061);
  Step(0, 1);
  Step(1, 2);
  Step(3, 2);  // best of 3 -> 7, round the other way
  EXPECT_STREQ(GetText(25089), "< Best of 7 >");
  Back();
  ASSERT_TRUE(RunUntilShown(frontend::kNewCompetitionScreen));
  EXPECT_EQ(GetInt(25047), away);
  EXPECT_EQ(GetInt(25061), home);
  EXPECT_TRUE(league.starts.empty()) << "back starts no series";

  Row(2);
  ASSERT_TRUE(RunUntilShown(4));
  EXPECT_EQ(GetInt(25098), 7) << "the length chosen last";
  Step(3, 1);  // 7 -> 3 -> 5
  Step(3, 1);
  EXPECT_STREQ(GetText(25089), "< Best of 5 >");
  Step(0, 1);
  Step(1, 1);
  Step(1, 1);
  const int away_team = setup.away_team, home_team = setup.home_team;
  ASSERT_NE(away_team, home_team);
  Row(3);
  ASSERT_TRUE(RunUntilShown(frontend::kHeadToHeadHubScreen));
  EXPECT_EQ(setup.game_kind, core::kGameKindHeadToHead | 0x204);
  ASSERT_EQ(league.starts.size(), 1u);
  EXPECT_EQ(league.starts[0].game_type, 3);
  EXPECT_EQ(league.starts[0].length, 5);
  EXPECT_EQ(league.starts[0].list[0], away_team);
  EXPECT_EQ(league.starts[0].list[1], home_team);

  // Outside a head-to-head series the teams screen shows no length and Continue goes on
  // to the sides.
  setup.game_kind = core::kGameKindExhibition;
  Forward(4);
  ASSERT_TRUE(RunUntilShown(4));
  EXPECT_STREQ(GetText(25089), "");
  Row(3);
  ASSERT_TRUE(RunUntilShown(7));
  EXPECT_EQ(league.starts.size(), 1u);
}

// The hub over a running best of 3: the user's series with its two games (the second in
// overtime) and no third line; the next game of the user's team, put into the set-up by
// Play; simulating to it names its day; the round is not decided, so no next round.
TEST_F(SeriesScreens, HubShowsTheUsersSeries) {
  Bracket();
  setup.game_kind = core::kGameKindPlayoffs | core::kSeriesBestOf3;
  ASSERT_TRUE(RunUntilShown(73));
  Forward(frontend::kPlayoffHubScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kPlayoffHubScreen));
  EXPECT_STREQ(GetText(29200), "Team 1");
  EXPECT_STREQ(GetText(29224), "Team 0");
  EXPECT_STREQ(GetText(29209), "") << "nobody leads";
  EXPECT_STREQ(GetText(29210), "Best of 3 tied 1-1");
  const std::string game1 = frontend::FeSeriesGameLine(0, 0), game2 = frontend::FeSeriesGameLine(0, 1);
  EXPECT_EQ(game1.substr(0, 7), "Game 1 ");
  EXPECT_NE(game2.find("OT"), std::string::npos);
  EXPECT_EQ(game1.find("OT"), std::string::npos);
  EXPECT_STREQ(GetText(29211), game1.c_str());
  EXPECT_STREQ(GetText(29213), "Game 3 at Team 0") << "the third game is still to play";
  EXPECT_EQ(frontend::FeSeriesGameLine(0, 7), "");
  EXPECT_EQ(frontend::FeSeriesGameLine(15, 0), "");
  EXPECT_STREQ(GetText(29225), "Next game: Team 0 at Team 1");

  AnswerBoxesFromQueue();
  answers = {frontend::kAnswerNo, frontend::kAnswerYes};
  Row(1);  // simulate to the user's next game: asked first
  manager->Tick();
  EXPECT_TRUE(league.simulations.empty()) << "a no simulates nothing";
  Row(1);
  manager->Tick();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Simulate your next game?", "Simulate your next game?"}));
  ASSERT_EQ(league.simulations, std::vector<int>{4});
  EXPECT_EQ(GetInt(29222), 0) << "nothing pending once played";
  EXPECT_EQ(league.next_rounds, 0) << "the round is not decided";
  Row(0);
  ASSERT_TRUE(RunUntilShown(7));
  EXPECT_EQ(setup.away_team, 0);
  EXPECT_EQ(setup.home_team, 1);
}

// Play with no game of a user team to play stays on the hub and says why in a one-button
// box: the user's team is out of a playoff or a tournament, or a head-to-head series is
// decided.
TEST_F(SeriesScreens, PlayWithNoGameToPlaySaysWhy) {
  struct Case {
    const char* name;
    std::uint16_t flags, hub;
    bool head_to_head;
    int third_away_goals, third_home_goals;  // the user's series' third game
    const char* why;
  };
  const Case cases[] = {
      {"the user's team lost its series", core::kGameKindPlayoffs | core::kSeriesBestOf3,
       frontend::kPlayoffHubScreen, false, 1, 4, "Your teams are out"},
      {"the user's team lost its tournament series", core::kGameKindTournament | core::kSeriesBestOf3,
       frontend::kTournamentHubScreen, false, 1, 4, "Your teams are out"},
      {"a decided head-to-head series", core::kGameKindHeadToHead | 0x02, frontend::kHeadToHeadHubScreen, true, 4, 1,
       "Champions: Team 0"},
  };
  ASSERT_TRUE(RunUntilShown(73));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    league_test::ScriptedGame third{4, 0, 1, c.third_away_goals, c.third_home_goals};
    if (c.head_to_head) {
      const int teams[] = {0, 1};
      league.synthetic().SetHeader(3, 3, teams, 3u);
      league.synthetic().SetSchedule(
          {league_test::ScriptedGame{0, 1, 0, 2, 3}, league_test::ScriptedGame{2, 0, 1, 2, 3, true}, third});
    } else {
      const int teams[] = {0, 2, 1, 3, 0, 0, 0, 0, 3, 1, 2, 0, 0, 0, 0, 0,
                           0, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      league.synthetic().SetHeader(1, 3, teams, 1u);
      league_test::ScriptedGame open_other;
      open_other.day = 5, open_other.away = 2, open_other.home = 3, open_other.played = false;
      league.synthetic().SetSchedule({league_test::ScriptedGame{0, 1, 0, 2, 3},
                                      league_test::ScriptedGame{2, 0, 1, 2, 3, true}, third, open_other});
    }
    setup.game_kind = c.flags;
    Forward(c.hub);
    ASSERT_TRUE(RunUntilShown(c.hub));
    AnswerBoxesFromQueue();
    SetInt(31160, 0);
    Press(31161);  // Play next game
    EXPECT_EQ(boxes, std::vector<std::string>{c.why});
    manager->Tick();
    EXPECT_EQ(GetInt(frontend::kItemScreen), c.hub) << "the hub stays";
  }
}

// After a match: the exhibition's menu, then each competition's (Continue first, the
// kind named; a season, a playoff and a tournament also offer today's games and the main
// menu, a head-to-head series nothing more); Continue takes the league's after-game step
// and goes to the hub; Today's games shows screen 40; the main menu leaves the
// competition as it stands.
TEST_F(SeriesScreens, AfterMatchMenuOfEveryKind) {
  struct Kind {
    std::uint16_t flags;
    std::vector<std::string> rows;
    const char* caption;
    std::uint16_t hub;
  };
  const std::vector<std::string> stats = {"Match statistics", "Team comparison", "Users' lines"};
  const Kind kinds[] = {
      {core::kGameKindExhibition, {"Play again", "Main menu"}, "Exhibition game", 0},
      {core::kGameKindSeason | 0x01, {"Continue", "Today's games", "Main menu"}, "Season game", 0},
      {core::kGameKindPlayoffs | core::kSeriesBestOf3, {"Continue", "Today's games", "Main menu"}, "Playoff game", 48},
      {core::kGameKindTournament | core::kSeriesBestOf3, {"Continue", "Today's games", "Main menu"}, "Tournament game",
       53},
      {core::kGameKindHeadToHead | 0x02, {"Continue"}, "Head-to-head series", 56}};
  ASSERT_TRUE(RunUntilShown(73));
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.caption);
    setup.game_kind = k.flags;
    Forward(58);
    ASSERT_TRUE(RunUntilShown(58));
    std::vector<std::string> rows;
    for (std::uint32_t r = 0;; ++r) {
      SetInt(30100, r);
      if (!*GetText(25517)) break;
      rows.emplace_back(GetText(25517));
    }
    std::vector<std::string> expected = k.rows;
    expected.insert(expected.end(), stats.begin(), stats.end());
    EXPECT_EQ(rows, expected);
    EXPECT_STREQ(GetText(25518), k.caption);
    if (k.rows.size() > 2) {
      Row(1);
      ASSERT_TRUE(RunUntilShown(40)) << "today's games";
      Forward(58);
      ASSERT_TRUE(RunUntilShown(58));
    }
    if (!k.hub) continue;
    const int steps = league.after_game_steps;
    Row(0);
    ASSERT_TRUE(RunUntilShown(k.hub));
    EXPECT_EQ(league.after_game_steps, steps + 1);
  }
  // The main menu after a playoff's game keeps the competition.
  setup.game_kind = core::kGameKindPlayoffs | core::kSeriesBestOf3;
  Forward(58);
  ASSERT_TRUE(RunUntilShown(58));
  Row(2);
  ASSERT_TRUE(RunUntilShown(2));
  EXPECT_EQ(league.competition_ends, 0);
}

// A head-to-head best of 5 after three games (team 0 won the first and third, team 1
// the second in overtime): the results table's titles, winners and scores, the series'
// status, the first game to play's teams in the choosers (once a pass), and the decided
// mark once team 0 wins a third.
TEST_F(SeriesScreens, HeadToHeadResultsAfterThreeGames) {
  const int teams[] = {0, 1};
  league.synthetic().SetHeader(3, 5, teams, 3u);
  league_test::ScriptedGame fourth, fifth;
  fourth.day = 6, fourth.away = 1, fourth.home = 0, fourth.played = false;
  fifth.day = 8, fifth.away = 0, fifth.home = 1, fifth.played = false;
  league.synthetic().SetSchedule({league_test::ScriptedGame{0, 0, 1, 3, 2},
                                  league_test::ScriptedGame{2, 1, 0, 2, 1, true},
                                  league_test::ScriptedGame{4, 0, 1, 5, 0}, fourth, fifth});
  ASSERT_TRUE(RunUntilShown(73));
  setup.game_kind = core::kGameKindHeadToHead | 0x04;
  Forward(frontend::kHeadToHeadHubScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kHeadToHeadHubScreen));
  auto* team_records = league.synthetic().league().Get<league::TeamTable>(league::slot::kTeams);
  team_records->FindByTeam(0)->SetText(league::TeamRecord::abbreviation, "AAA");
  team_records->FindByTeam(1)->SetText(league::TeamRecord::abbreviation, "BBB");
  std::string abbr0, abbr1;
  frontend::FeCellText(frontend::kListTeam, 223, 0, &abbr0);
  frontend::FeCellText(frontend::kListTeam, 223, 1, &abbr1);
  ASSERT_FALSE(abbr0.empty());

  struct Row {
    const char *game, *score;
    std::string winner;
  };
  const Row rows[] = {{"Game 1", "3 - 2", abbr0}, {"Game 2", "2 - 1 OT", abbr1}, {"Game 3", "5 - 0", abbr0},
                      {"Game 4", "-", "-"},      {"Game 5", "-", "-"},         {"", "", ""}};
  SetInt(25047, 40);
  SetInt(25061, 40);
  for (int g = 0; g < 6; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(Cell(30000, g, 30003), rows[g].game);
    EXPECT_EQ(Cell(30001, g, 30003), rows[g].winner);
    EXPECT_EQ(Cell(30002, g, 30003), rows[g].score);
    if (g == 3) {
      EXPECT_EQ(GetInt(25047), frontend::FeIndexOfTeam(1)) << "the first game to play";
      EXPECT_EQ(GetInt(25061), frontend::FeIndexOfTeam(0));
      SetInt(25047, 40);
    }
    if (g == 4) {
      EXPECT_EQ(GetInt(25047), 40) << "only the first game to play of the pass";
    }
  }
  const frontend::FeSeriesStatusLine status = frontend::FeSeriesStatusText();
  EXPECT_FALSE(status.text.empty());
  EXPECT_EQ(GetText(25518), status.text);
  EXPECT_EQ(GetText(25517), status.leader);
  EXPECT_EQ(GetInt(30706), 0);

  league::ScheduleRecord* game4 = league.synthetic().Schedule().GetRecord(3);
  game4->Set(league::ScheduleRecord::played, 1);
  game4->Set(league::ScheduleRecord::homeGoals, 4);
  EXPECT_EQ(Cell(30001, 3, 30003), abbr0);
  EXPECT_EQ(GetInt(30706), 1) << "three wins decide a best of 5";
  setup.game_kind = core::kGameKindHeadToHead;  // no length: no games
  EXPECT_EQ(Cell(30000, 0, 30003), "");
  EXPECT_EQ(Cell(30002, 0, 30003), "");
}

}  // namespace
}  // namespace frontend_test

namespace frontend_test {
namespace {

// The hub's Main menu asks before the competition is abandoned: a no keeps it, a yes
// ends it and the main menu shows.
TEST_F(SeriesScreens, MainMenuAbandonsAfterAQuestion) {
  Bracket();
  setup.game_kind = core::kGameKindPlayoffs | core::kSeriesBestOf3;
  ASSERT_TRUE(RunUntilShown(73));
  Forward(frontend::kPlayoffHubScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kPlayoffHubScreen));
  AnswerBoxesFromQueue();
  answers = {frontend::kAnswerNo};
  SetInt(31160, 6);
  Press(31161);
  EXPECT_EQ(boxes, std::vector<std::string>{"Abandon the competition?"});
  EXPECT_EQ(league.competition_ends, 0);
  Press(31004);
  EXPECT_EQ(league.competition_ends, 1);
  EXPECT_EQ(setup.game_kind, core::kGameKindExhibition);
  EXPECT_TRUE(RunUntilShown(2));
}

// Each round's title by its half of the bracket, a playoff's (flag 0x800) and a
// tournament's; nothing outside the fifteen series.
TEST(RoundTitles, ByHalfOfTheBracketAndCompetition) {
  struct Case {
    int series;
    std::uint32_t tournament, playoffs;
  };
  for (const Case& c : {Case{0, 7620396, 9497708}, Case{3, 7620396, 9497708}, Case{4, 16581420, 14935372},
                        Case{7, 16581420, 14935372}, Case{8, 1661932, 8489580}, Case{9, 1661932, 8489580},
                        Case{10, 2222828, 11525036}, Case{11, 2222828, 11525036}, Case{12, 10346732, 11139580},
                        Case{13, 10888028, 19779436}, Case{14, 4263916, 11319116}, Case{-1, 0, 0}, Case{15, 0, 0}}) {
    EXPECT_EQ(frontend::FeRoundTitleText(c.series, core::kGameKindTournament | 0x10), c.tournament) << c.series;
    EXPECT_EQ(frontend::FeRoundTitleText(c.series, core::kGameKindPlayoffs | 0x10), c.playoffs) << c.series;
  }
}

}  // namespace
}  // namespace frontend_test
