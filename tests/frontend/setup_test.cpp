// The game set-up's items: the playoff bracket's three views, each series in its pairs of
// items (names, wins, logos, flags), a series without teams shown empty, a tournament's
// logos, and a view out of range; the roster reload questions answered yes and no.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_setup.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_selection.h"
#include "frontend_fixture.h"
#include "support/fe_fixture_league.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kView = 29400, kViewList = 25500;

// The fixture's clubs with abbreviations, so a team shows apart from an empty slot.
class BracketLeague : public FixtureLeague {
 public:
  frontend::FeTeamCard TeamCard(int team) override {
    frontend::FeTeamCard card = FixtureLeague::TeamCard(team);
    if (card.present) card.abbreviation = "T" + std::to_string(team);
    return card;
  }
  bool ReloadRosters() override {
    ++reloads;
    return true;
  }
  int reloads = 0;
};

class GameSetUp : public FrontEndTest {
 protected:
  void SetUp() override {
    saved_ = core::g_GameSetup;
    core::g_GameSetup = &setup;
    FrontEndTest::SetUp();
  }
  void TearDown() override {
    FreeBracketTexts();
    FrontEndTest::TearDown();
    core::g_GameSetup = saved_;
  }
  // The bracket's text items hold a buffer while a screen shows them; with no bracket
  // screen the test gives them their buffers, and takes them back before the front end
  // (and the heap they come from) goes.
  static bool BracketText(std::uint16_t item) {
    return (item >= 29401 && item < 29417) || (item >= 29433 && item < 29441) || (item >= 29449 && item < 29453);
  }
  void AllocBracketTexts() {
    for (std::uint16_t item = 29401; item <= 29456; ++item)
      if (BracketText(item)) {
        ASSERT_TRUE(manager->main->AllocText(item, 20));
      }
    texts_allocated_ = true;
  }
  void FreeBracketTexts() {
    if (!texts_allocated_) return;
    for (std::uint16_t item = 29401; item <= 29456; ++item)
      if (BracketText(item)) manager->main->FreeText(manager->main->Find(item));
    texts_allocated_ = false;
  }
  // The pair of items of one kind at `first`: "a|b".
  static std::string Texts(std::uint16_t first) {
    return std::string(GetText(first)) + "|" + GetText(static_cast<std::uint16_t>(first + 1));
  }
  static std::string Ints(std::uint16_t first) {
    return std::to_string(GetInt(first)) + "|" + std::to_string(GetInt(static_cast<std::uint16_t>(first + 1)));
  }

  BracketLeague league;
  core::GameSetup setup;

 private:
  core::GameSetup* saved_ = nullptr;
  bool texts_allocated_ = false;
};

// A playoff of one-game series where only the first two series are drawn: team 1 beat
// team 0, team 3 (a user's team) has not played team 2 yet. Every series of each view
// lands in its own items; the rest show " ", no wins, logo 28 and flags 0.
TEST_F(GameSetUp, BracketViewsPlaceEverySeries) {
  setup.game_kind = core::kGameKindPlayoffs;
  const int block[] = {0, 1, 2, 3};
  league.synthetic().SetHeader(1, 1, block, 0b1000);
  league.synthetic().SetSchedule({{0, 0, 1, 1, 3}, {0, 2, 3, 0, 0, false, 0, 0, false, false}});
  const std::string logo0 = std::to_string(frontend::FeIndexOfTeam(0)),
                    logo1 = std::to_string(frontend::FeIndexOfTeam(1));
  const std::string logo2 = std::to_string(frontend::FeIndexOfTeam(2)),
                    logo3 = std::to_string(frontend::FeIndexOfTeam(3));
  AllocBracketTexts();

  struct Pair {
    std::uint16_t names, wins, logos, flags;
    std::string shown_names, shown_wins, shown_logos, shown_flags;
  };
  const std::string none = " | ", no_logo = "28|28", no_flags = "0|0";
  struct View {
    std::uint32_t view;
    std::vector<Pair> pairs;
  };
  const View views[] = {
      {2,
       {{29401, 29409, 29417, 29425, "T0|T1", "0|1", logo0 + "|" + logo1, "0|0"},  // series 0
        {29403, 29411, 29419, 29427, "T2|T3", "0|0", logo2 + "|" + logo3, "0|1"},  // series 1, a user's team second
        {29407, 29415, 29423, 29431, none, none, no_logo, no_flags},               // series 3
        {29435, 29439, 29443, 29447, none, none, no_logo, no_flags},               // series 9
        {29449, 29451, 29453, 29455, none, none, no_logo, no_flags}}},             // series 12
      {0,
       {{29401, 29409, 29417, 29425, none, none, no_logo, no_flags},       // series 4 where series 0 was
        {29433, 29437, 29441, 29445, none, none, no_logo, no_flags}}},     // series 10
      {1, {{29449, 29451, 29453, 29455, none, none, no_logo, no_flags}}},  // the final
  };
  for (const View& v : views) {
    // Fill every item first, so an item the view should write and does not shows.
    for (std::uint16_t item = 29401; item <= 29456; ++item) {
      if (BracketText(item))
        gui::ScreenEngine::SetText(item, "x");
      else
        SetInt(item, 99);
    }
    SetInt(kView, v.view);
    EXPECT_EQ(GetInt(kViewList), static_cast<std::int32_t>(v.view));
    for (const Pair& p : v.pairs) {
      SCOPED_TRACE(std::to_string(v.view) + " at " + std::to_string(p.names));
      EXPECT_EQ(Texts(p.names), p.shown_names);
      EXPECT_EQ(Texts(p.wins), p.shown_wins);
      EXPECT_EQ(Ints(p.logos), p.shown_logos);
      EXPECT_EQ(Ints(p.flags), p.shown_flags);
    }
  }
  // A view that does not exist changes nothing.
  SetInt(kViewList, 1);
  gui::ScreenEngine::SetText(29449, "kept");
  SetInt(kView, 3);
  EXPECT_EQ(GetInt(kViewList), 1);
  EXPECT_STREQ(GetText(29449), "kept");
}

// In a tournament the logos are the national teams' own indexes and an empty one is 16.
TEST_F(GameSetUp, BracketViewOfATournament) {
  setup.game_kind = core::kGameKindTournament;
  const int block[] = {32, 33};
  league.synthetic().SetHeader(2, 1, block);
  league.synthetic().SetSchedule({{0, 32, 33, 2, 1}});
  AllocBracketTexts();
  SetInt(kView, 2);
  EXPECT_EQ(Ints(29417),
            std::to_string(frontend::FeIndexOfTeam(32) - 30) + "|" + std::to_string(frontend::FeIndexOfTeam(33) - 30));
  EXPECT_EQ(Texts(29409), "1|0");
  EXPECT_EQ(Ints(29419), "16|16") << "series 1 has no teams";
}

// 25008 asks 1028 and, on a yes, reloads and says so (1029); 25100 asks 1031 and on a no
// cancels its write. Each box comes at the next tick, outside the input that asked; the
// options hub's third row asks the first.
TEST_F(GameSetUp, RosterReloadQuestions) {
  ASSERT_TRUE(RunUntilShown(73));
  Forward(2);
  ASSERT_TRUE(RunUntilShown(2));
  Forward(10);
  ASSERT_TRUE(RunUntilShown(10));
  struct Case {
    std::uint16_t item;
    std::int32_t answer;
    std::vector<std::string> asked;  // the boxes' titles in order
    int reloads;
  };
  const Case cases[] = {
      {25008, frontend::kAnswerYes, {"Reload the rosters?", "The rosters are reloaded."}, 1},
      {25008, frontend::kAnswerNo, {"Reload the rosters?"}, 0},
      {25100, frontend::kAnswerYes, {"Reload the rosters first?"}, 1},
      {25100, frontend::kAnswerNo, {"Reload the rosters first?"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + " answered " + std::to_string(c.answer));
    league.reloads = 0;
    std::vector<std::string> asked;
    shell.on_pause = [&] {
      asked.emplace_back(manager->main->message_line1());
      CloseBox(c.answer);
    };
    if (c.item == 25008) {
      SetInt(31160, 2);  // the hub's third row
      SetInt(31161, 1);
    } else {
      SetInt(c.item, 1);
    }
    EXPECT_TRUE(asked.empty()) << "not inside the input";
    manager->Tick();
    shell.on_pause = nullptr;
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(league.reloads, c.reloads);
    if (c.item == 25100) {
      EXPECT_EQ(static_cast<std::uint32_t>(GetInt(25100)), c.answer == frontend::kAnswerNo ? frontend::kNoValue : 1u);
    }
  }
}

// 26002 refuses the same team for both sides of a head-to-head series only, with 1015
// at the next tick; 31000's quit question resets the first list value on a yes only.
TEST_F(GameSetUp, SameTeamAndQuitQuestions) {
  ASSERT_TRUE(RunUntilShown(73));
  struct Case {
    std::uint16_t kind;
    int home, away;
    bool refused;
  };
  const Case cases[] = {{core::kGameKindHeadToHead, 7, 7, true},
                        {core::kGameKindHeadToHead, 7, 5, false},
                        {core::kGameKindExhibition, 7, 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.home) + "-" + std::to_string(c.away));
    setup.game_kind = c.kind;
    setup.home_team = static_cast<std::uint8_t>(c.home);
    setup.away_team = static_cast<std::uint8_t>(c.away);
    std::vector<std::string> asked;
    shell.on_pause = [&] {
      asked.emplace_back(manager->main->message_line1());
      SetInt(frontend::kItemBoxClosed, 1);
    };
    SetInt(26002, 1);
    EXPECT_EQ(static_cast<std::uint32_t>(GetInt(26002)), c.refused ? frontend::kNoValue : 1u);
    manager->Tick();
    shell.on_pause = nullptr;
    EXPECT_EQ(asked, c.refused ? std::vector<std::string>{"Both players chose the same team."}
                               : std::vector<std::string>{});
  }
  for (const std::int32_t answer : {frontend::kAnswerNo, frontend::kAnswerYes}) {
    SetInt(25500, 2);
    shell.on_pause = [&] {
      CloseBox(answer);
    };
    SetInt(31000, 1);
    manager->Tick();
    shell.on_pause = nullptr;
    EXPECT_EQ(GetInt(25500), answer == frontend::kAnswerYes ? 0 : 2);
  }
}

}  // namespace
}  // namespace frontend_test
