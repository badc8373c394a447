// The team rosters (screen 16) over the fixture league: the team named and its players
// listed as the screen opens, each column's rows asked one by one, a heading sorting
// the list and the same heading again turning it round, the team stepped, and nothing
// answered once the screen is left.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/game_setup.h"
#include "support/scoped_game_setup.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_roster.h"
#include "frontend/fe_selection.h"
#include "opal3d/names.h"
#include "support/data_root.h"
#include "support/scratch_dir.h"
#include "frontend_fixture.h"
#include "support/fe_fixture_league.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kStart = 27001, kPlace = 27002, kNick = 27003, kSort = 27008, kName = 27009, kNumber = 27010,
                        kPosition = 27011, kRating = 27016, kStatus = 27017, kCell = 27018, kTeams = 27019,
                        kCount = 27023, kTeamId = 27024, kStep = 31162, kAwayTeam = 25047;

class Roster : public FrontEndTest {
 protected:
  // Row `row` of the column of item `column` as the screen asks it.
  static std::string Ask(std::uint16_t column, int row) {
    SetInt(column, static_cast<std::uint32_t>(row));
    return GetText(kCell);
  }

  FixtureLeague league;
};

TEST_F(Roster, ListsSortsAndStepsTheTeams) {
  ASSERT_TRUE(RunUntilShown(73));
  Forward(2);
  ASSERT_TRUE(RunUntilShown(2));
  SetInt(kAwayTeam, 1);  // the rosters start at the away team's chooser position
  Forward(frontend::kRosterScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kRosterScreen));
  EXPECT_EQ(GetInt(kTeams), 46);
  EXPECT_EQ(GetInt(kTeamId), 1);
  EXPECT_STREQ(GetText(kPlace), "TEAM 1");
  EXPECT_EQ(GetInt(kCount), 10);

  // By last name: the goalies G00 and G01, then the skaters P00 ...
  EXPECT_EQ(Ask(kName, 0), "G00");
  EXPECT_EQ(Ask(kNumber, 0), "30");
  EXPECT_EQ(Ask(kName, 2), "P00");
  EXPECT_EQ(Ask(kStatus, 2), "Healthy");
  EXPECT_EQ(Ask(kName, 9), "P07");
  EXPECT_EQ(Ask(kName, 10), "") << "past the last row the column ends";
  EXPECT_EQ(Ask(27015, 0), "") << "the unused column shows nothing";
  EXPECT_EQ(Ask(kRating, 2), "40");
  // A field the player lacks (the fixture's skaters have no position) shows as a blank,
  // not as the end of the column.
  EXPECT_EQ(Ask(kPosition, 2), " ");

  SetInt(kSort, 2);  // the name heading again: the other way round
  EXPECT_EQ(Ask(kName, 0), "P07");
  EXPECT_EQ(Ask(kName, 9), "G00");
  SetInt(kSort, 2);
  EXPECT_EQ(Ask(kName, 0), "G00");
  SetInt(kSort, 1);  // the numbers, lowest first
  EXPECT_EQ(Ask(kNumber, 0), "2");
  EXPECT_EQ(Ask(kNumber, 9), "31");
  SetInt(kSort, 8);  // no such column: nothing changes
  EXPECT_EQ(Ask(kNumber, 0), "2");

  SetInt(kStep, 1);  // Right: the next team, in the same order
  EXPECT_EQ(GetInt(kTeamId), 2);
  EXPECT_STREQ(GetText(kPlace), "TEAM 2");
  EXPECT_EQ(Ask(kNumber, 0), "2");
  SetInt(kStep, 2);
  SetInt(kStep, 2);  // Left twice: team 0, whose name lines change places
  EXPECT_EQ(GetInt(kTeamId), 0);
  EXPECT_STREQ(GetText(kNick), "Team 0");

  Back();
  ASSERT_TRUE(RunUntilShown(2));
  EXPECT_EQ(Ask(kName, 0), "") << "the handlers answer only on the roster";
  EXPECT_EQ(GetInt(kStart), 0) << "the next visit starts at the team shown last";
}

// The team shown is chosen on the first visit in a game mode (exhibition: the away
// team's chooser position; a season: the set-up's away team) and kept from then on,
// across visits and modes; a row on screen pointed at is the chosen row.
TEST_F(Roster, ChoosesItsTeamOnTheFirstVisitInEachMode) {
  support::ScopedGameSetup setup;
  auto open = [this] {
    Forward(frontend::kRosterScreen);
    ASSERT_TRUE(RunUntilShown(frontend::kRosterScreen));
  };
  auto back = [this] {
    Back();
    ASSERT_TRUE(RunUntilShown(2));
  };
  ASSERT_TRUE(RunUntilShown(73));
  Forward(2);
  ASSERT_TRUE(RunUntilShown(2));
  SetInt(kAwayTeam, 1);
  open();
  EXPECT_EQ(GetInt(kTeamId), 1);
  SetInt(27028, 4);  // the pointer over the fifth row
  EXPECT_EQ(GetInt(27006), 4);
  EXPECT_EQ(GetInt(27028), 4);
  SetInt(27028, 11);  // an empty row chooses nothing
  EXPECT_EQ(GetInt(27006), 4);
  SetInt(kStep, 1);
  EXPECT_EQ(GetInt(kTeamId), 2);
  EXPECT_EQ(GetInt(27006), 0) << "a new team starts at its first row";
  back();
  SetInt(kAwayTeam, 3);
  open();
  EXPECT_EQ(GetInt(kTeamId), 2) << "the team shown last, not the away team again";
  back();

  setup->game_kind = core::kGameKindSeason;
  setup->away_team = 5;
  open();
  EXPECT_EQ(GetInt(kTeamId), 5) << "the first visit in a season: its team";
  SetInt(kStep, 1);
  const int season_team = GetInt(kTeamId);
  back();
  setup->game_kind = core::kGameKindExhibition;
  open();
  EXPECT_EQ(GetInt(kTeamId), season_team) << "exhibition was visited: the team is kept";
  back();
}

// The player card of a chosen row: his photo when the game has one (registered under
// its lower-cased name), the silhouette when not, his texts, the label tables by kind of
// player, and the roster's order kept on the way back.
class Card : public Roster {
 protected:
  // The built silhouette copied as the photo of the player of `row` (the first data
  // folder the locator tries is the scratch folder).
  int GivePhoto(int row) {
    const int id = frontend::FeRosterCellText(frontend::kFeListRoster, 178, row, nullptr);
    char name[32];
    std::snprintf(name, sizeof name, "c_%04d.png", id);
    std::filesystem::create_directories(scratch.path() / "art/Fe/photos");
    std::filesystem::copy_file(std::filesystem::path(GLACIER_DATA_DIR) / "art/Fe/photos/c_9999.png",
                               scratch.path() / "art/Fe/photos" / name);
    return id;
  }
  void OpenCard(int row) {
    SetInt(kRow, static_cast<std::uint32_t>(row));
    Forward(frontend::kCardScreen);
    ASSERT_TRUE(RunUntilShown(frontend::kCardScreen));
  }
  bool Loaded(const std::string& call) const {
    for (const std::string& c : canvas.calls)
      if (c.rfind(call, 0) == 0) return true;
    return false;
  }
  static std::string Uid(int id) {
    char name[16];
    std::snprintf(name, sizeof name, "c_%04d", id);
    return std::to_string(opal3d::NameToUid(name));
  }

  static constexpr std::uint16_t kRow = 27006, kPhoto = 27124, kLabel1 = 27125, kLabel2 = 27126, kRating1 = 27127,
                                 kRating2 = 27128, kCardName = 27101, kCardTeam = 27130;
  support::ScratchDir scratch;
  support::ScopedDataRoot photos{scratch.path().string(), GLACIER_DATA_DIR};
};

TEST_F(Card, ShowsThePlayerWithHisPhotoOrTheSilhouette) {
  ASSERT_TRUE(RunUntilShown(73));
  Forward(2);
  ASSERT_TRUE(RunUntilShown(2));
  SetInt(kAwayTeam, 1);
  Forward(frontend::kRosterScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kRosterScreen));
  const int with_photo = GivePhoto(3);  // by name, not reversed: screen row 3 is list row 3
  OpenCard(3);
  EXPECT_EQ(std::to_string(static_cast<std::uint32_t>(GetInt(kPhoto))), Uid(with_photo));
  char file[64];
  std::snprintf(file, sizeof file, "LoadImage art/Fe/photos/c_%04d.png", with_photo);
  EXPECT_TRUE(Loaded(file)) << "the player's own photo is loaded";
  EXPECT_NE(std::string(GetText(kCardName)).find(' '), std::string::npos);
  std::string team;
  frontend::FeCellText(frontend::kListTeam, 223, 1, &team);
  EXPECT_EQ(GetText(kCardTeam), team);

  // A skater's scales: five labels and ratings, four labels and three ratings; the
  // fourth rating leaves the cell alone.
  EXPECT_EQ(Ask(kLabel1, 0), "Overall");
  EXPECT_EQ(Ask(kLabel1, 4), "Puck handling");
  EXPECT_EQ(Ask(kLabel1, 5), "");
  EXPECT_EQ(Ask(kLabel2, 3), "Temper");
  EXPECT_EQ(Ask(kRating1, 0), "40");
  EXPECT_EQ(Ask(kRating1, 5), "");
  gui::ScreenEngine::SetText(kCell, "kept");
  EXPECT_EQ(Ask(kRating2, 3), "kept");
  EXPECT_EQ(Ask(kRating2, 4), "");

  Back();
  ASSERT_TRUE(RunUntilShown(frontend::kRosterScreen));
  SetInt(kSort, 2);  // the names the other way round: the goalies G01, G00 last
  EXPECT_EQ(Ask(kName, 9), "G00");

  // A goalie has no photo: the silhouette. Back from his card the order is kept.
  OpenCard(9);
  EXPECT_EQ(std::to_string(static_cast<std::uint32_t>(GetInt(kPhoto))), Uid(9999));
  EXPECT_TRUE(Loaded("LoadImage art/Fe/photos/c_9999.png"));
  EXPECT_EQ(Ask(kLabel1, 2), "Stick");
  EXPECT_EQ(Ask(kLabel1, 3), "") << "a goalie's scales are three long";
  EXPECT_EQ(Ask(kLabel2, 0), "Reflexes");
  EXPECT_EQ(Ask(kRating2, 3), "");
  Back();
  ASSERT_TRUE(RunUntilShown(frontend::kRosterScreen));
  EXPECT_EQ(Ask(kName, 0), "P07") << "back from the card the roster keeps its order";
  EXPECT_EQ(GetInt(kRow), 9) << "and its chosen row";
}

}  // namespace
}  // namespace frontend_test
