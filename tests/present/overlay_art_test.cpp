// The overlay art on a recording canvas: which abbreviations may name a logo file, the
// placeholder logos when none can, what is loaded and under which tag, the loading
// screen's drawing order, and Free taking the overlay off the canvas (twice is safe).
#include "present/overlay_art.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/game_setup.h"
#include "gui/support/recording_canvas.h"
#include "league/record_table.h"
#include "league/synthetic_league.h"
#include "opal3d/names.h"
#include "present/overlay_layout.h"
#include "present/overlay_text_sources.h"
#include "present/overlay_text_subjects.h"
#include "support/data_root.h"
#include "support/scratch_dir.h"

namespace {

using present::OverlayArt;
using present::OverlayPanels;

std::string Hex(std::uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", v);
  return b;
}

TEST(OverlayArt, OnlyShortPlainAbbreviationsNameLogoFiles) {
  struct Case {
    std::string abbreviation;
    bool names_file;
  };
  const Case cases[] = {{"XYZ", true},  {"bos", true},   {"A1", true},    {"MTLX", true},
                        {"../x", false}, {"A/B", false}, {"ABCDE", false}, {"", false},
                        {"A\\B", false}, {"A B", false}, {std::string("A\xC9"), false}};
  for (const Case& c : cases) EXPECT_EQ(present::IsLogoAbbreviation(c.abbreviation), c.names_file) << c.abbreviation;
}

// No league (the test program has no database) and no team options: the clubs have no abbreviation, so both take the
// placeholder logo, and the loading screen draws its quads and texts.
class OverlayArtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_canvas_ = OverlayPanels::canvas();
    OverlayPanels::SetCanvas(&canvas);
    saved_setup_ = core::g_GameSetup;
    core::g_GameSetup = nullptr;
    saved_names_ = present::g_OverlayImageNames;
  }
  void TearDown() override {
    OverlayPanels::ResetQueue();
    OverlayPanels::SetCanvas(saved_canvas_);
    core::g_GameSetup = saved_setup_;
    present::g_OverlayImageNames = saved_names_;
  }

  gui_test::RecordingCanvas canvas;
  OverlayArt art;

 private:
  render::Canvas2D* saved_canvas_ = nullptr;
  core::GameSetup* saved_setup_ = nullptr;
  std::array<std::string, present::kOverlayImageCount> saved_names_;
};

TEST_F(OverlayArtTest, LoadsUnderItsOwnTagAndNamesPlaceholderLogos) {
  EXPECT_EQ(present::g_OverlayImageNames[1], "1XXXXXXXX.XXX") << "before the first match";
  art.Load();
  const std::string tag = " " + std::to_string(present::kOverlayArtTag);
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"LoadImage art/overlays/ovart.o3d" + tag,
                                                    "LoadImage art/overlays/14sw_wp.o3d" + tag,
                                                    "LoadImage art/overlays/14sw_bp.o3d" + tag,
                                                    "LoadImage art/overlays/22fg_wp.o3d" + tag}));
  for (int entry = 1; entry <= 4; ++entry) EXPECT_EQ(present::g_OverlayImageNames[entry], present::kPlaceholderLogo);
  EXPECT_EQ(present::g_OverlayImageNames[0], "zhl");
  EXPECT_EQ(present::g_OverlayImageNames[12], "KV04");
  EXPECT_EQ(art.quad(10).image, opal3d::NameHash(present::kPlaceholderLogo));
  EXPECT_EQ(art.quad(11).flags, present::OverlayQuad::kImage);
}

TEST_F(OverlayArtTest, LoadingScreenDrawsBackdropBandsLogosThenLinesThenTexts) {
  art.Load();
  canvas.calls.clear();
  art.DrawLoadingScreen();
  ASSERT_GE(canvas.calls.size(), 3u + 12u + 4u + 24u);
  EXPECT_EQ(canvas.calls[0], "Remove 00000000") << "the queue is reset first";
  std::vector<std::string> draws(canvas.calls.begin() + 3, canvas.calls.begin() + 15);
  const std::string loadscr = Hex(opal3d::NameHash("loadscr"));
  const std::string logo = Hex(opal3d::NameHash(present::kPlaceholderLogo));
  EXPECT_EQ(draws[0].rfind("DrawImage 0.0000 0.0000 1.0000 1.0000 " + loadscr, 0), 0u) << draws[0];
  EXPECT_EQ(draws[1].rfind("DrawQuad 0.0000 0.3583 1.0000 0.5542 80000000", 0), 0u) << draws[1];
  EXPECT_EQ(draws[2].rfind("DrawQuad 0.0000 0.2979 1.0000 0.056", 0), 0u) << draws[2];
  EXPECT_EQ(draws[3].rfind("DrawQuad 0.0000 0.918", 0), 0u) << draws[3];
  EXPECT_EQ(draws[4].rfind("DrawImage 0.2016 0.1583 0.1953 0.0896 " + logo, 0), 0u) << draws[4];
  EXPECT_EQ(draws[5].rfind("DrawImage 0.5219 0.1583 0.1953 0.0896 " + logo, 0), 0u) << draws[5];
  EXPECT_EQ(draws[6].rfind("DrawQuad 0.0000 0.0458 1.0000 0.006", 0), 0u) << draws[6];
  EXPECT_EQ(draws[11].rfind("DrawQuad 0.0000 0.9542 1.0000 0.0104 FF000000", 0), 0u) << draws[11];
  // Then the title in font 2, and the rows in font 1.
  const std::string font2 = Hex(opal3d::NameHash("14SW_BP.FON"));
  EXPECT_EQ(canvas.calls[15].rfind("DrawText 0.3250 0.056", 0), 0u) << canvas.calls[15];
  EXPECT_NE(canvas.calls[15].find(font2), std::string::npos);
  EXPECT_EQ(canvas.calls[19].rfind("DrawText 0.0156 0.4208", 0), 0u) << canvas.calls[19];
}

TEST_F(OverlayArtTest, FreeTakesTheOverlayOffAndReleasesItsTagTwiceSafely) {
  art.Load();
  canvas.calls.clear();
  art.Free();
  const std::vector<std::string> expected = {"Remove 00000000", "Remove 037497F1", "Remove 054252E9",
                                             "ReleaseImages " + std::to_string(present::kOverlayArtTag)};
  EXPECT_EQ(canvas.calls, expected);
  EXPECT_EQ(art.texts(), nullptr);
  canvas.calls.clear();
  art.Free();
  EXPECT_EQ(canvas.calls, expected);
  art.DrawLoadingScreen();  // no texts: quads only, no crash
}

// A match of club 5 (the game header's word 1: side 0, the right-hand column) at club 7
// (word 0: side 1, the left) in a league built in code, with logo files for both under a
// scratch data root.
class OverlayArtLeague : public OverlayArtTest {
 protected:
  void SetUp() override {
    OverlayArtTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories(scratch_.path() / "art/overlays/logos");
    for (const char* name : {"05XYZ_med.o3d", "xyz_sml.o3d", "07Ab1_med.o3d", "ab1_sml.o3d"})
      std::ofstream(scratch_.path() / "art/overlays/logos" / name) << "o3d";
    root_ = std::make_unique<support::ScopedDataRoot>(scratch_.path().string(), scratch_.path().string());
    using namespace league;
    league_.AddRosters();
    league_.AddGameRosters(5, 7);
    League& l = league_.league();
    auto* headers = static_cast<GameHeaderTable*>(l.CreateSlot(slot::kGameHeader, GameHeader::kTableId, 1));
    header_ = headers->AppendZeroed();
    header_->Set(GameHeader::homeTeam, 5);
    header_->Set(GameHeader::awayTeam, 7);
    auto* teams = static_cast<GameTeamTable*>(l.CreateSlot(slot::kGameTeams, GameTeam::kTableId, 2));
    const struct {
      int id;
      const char *city, *nickname, *abbreviation;
    } clubs[] = {{5, "Varn", "Otters", "XYZ"}, {7, "Holm", "Gulls", "Ab1"}};
    for (const auto& c : clubs) {
      GameTeam* t = teams->AppendZeroed();
      t->Set(GameTeam::teamId, c.id);
      t->SetText(GameTeam::cityName, c.city);
      t->SetText(GameTeam::nickname, c.nickname);
      t->SetText(GameTeam::abbreviation, c.abbreviation);
    }
    for (GameSkater& p : *l.Get<GameSkaterTable>(slot::kGameSkaters)) p.SetText(GameSkater::lastName, "Skater");
    for (GameGoalie& p : *l.Get<GameGoalieTable>(slot::kGameGoalies)) p.SetText(GameGoalie::lastName, "Goalie");
    // Side 1's centre (line slot 2, skater 1 of club 7): 6 feet 2 inches, 206 pounds.
    GameSkater* centre = l.Get<GameSkaterTable>(slot::kGameSkaters)->FindByPlayer(league_test::SyntheticLeague::SkaterId(7, 1));
    ASSERT_NE(centre, nullptr);
    centre->SetText(GameSkater::shortFirstName, "K.");
    centre->SetText(GameSkater::lastName, "Orrin");
    centre->Set(GameSkater::heightFeet, 1);
    centre->Set(GameSkater::heightInches, 2);
    centre->Set(GameSkater::weight, 53);
    present::SetOverlayLeague(&l);
    setup_.line_change = 0;
    core::g_GameSetup = &setup_;
  }
  void TearDown() override {
    present::SetOverlayLeague(nullptr);
    root_.reset();
    OverlayArtTest::TearDown();
  }

  support::ScratchDir scratch_;
  std::unique_ptr<support::ScopedDataRoot> root_;
  league_test::SyntheticLeague league_;
  league::GameHeader* header_ = nullptr;
  core::GameSetup setup_;
};

TEST_F(OverlayArtLeague, NamesLogosByClubAndListsTheStartingSix) {
  art.Load();
  EXPECT_EQ(present::g_OverlayImageNames[1], "05XYZ_MED.BMP");
  EXPECT_EQ(present::g_OverlayImageNames[2], "07AB1_MED.BMP");
  EXPECT_EQ(present::g_OverlayImageNames[3], "ab1_sml");
  EXPECT_EQ(present::g_OverlayImageNames[4], "xyz_sml");
  const std::string tag = " " + std::to_string(present::kOverlayArtTag);
  EXPECT_EQ(canvas.calls[0], "LoadImage art/overlays/logos/xyz_sml.o3d" + tag);
  EXPECT_EQ(canvas.calls[1], "LoadImage art/overlays/logos/05XYZ_med.o3d" + tag) << "the file keeps the case";
  EXPECT_EQ(art.quad(11).image, opal3d::NameHash("05XYZ_MED.BMP"));
  EXPECT_EQ(art.quad(10).image, opal3d::NameHash("07AB1_MED.BMP"));
  ASSERT_NE(art.texts(), nullptr);
  EXPECT_STREQ(art.texts()->titles[0], "Varn Otters");
  EXPECT_STREQ(art.texts()->titles[1], "Holm Gulls");
  // Line slots 1-6: slot 2 is the centre, slot 6 the goalie (jersey 30).
  EXPECT_STREQ(art.texts()->lines[1][1], "C  3  K. Orrin");
  // The weight unit follows, cut to the 16-byte measure (no language table is loaded).
  EXPECT_EQ(std::string(art.texts()->measures[1][1]).rfind("6'2\" 206 ", 0), 0u) << art.texts()->measures[1][1];
  EXPECT_EQ(std::strlen(art.texts()->measures[1][1]), 15u);
  EXPECT_EQ(std::string(art.texts()->lines[0][5]).rfind("G  30  ", 0), 0u) << art.texts()->lines[0][5];
}

TEST_F(OverlayArtLeague, LineChangesListTheirOwnSlotsAndClubSixtyIsTheOtherClub) {
  setup_.line_change = 1;
  header_->Set(league::GameHeader::homeTeam, 60);
  art.Load();
  // Side 0's medium logo and title take side 1's club; its small logo keeps its own
  // abbreviation (none: club 60 has no record here), so it is the placeholder.
  EXPECT_EQ(present::g_OverlayImageNames[1], std::string(present::kPlaceholderLogo));
  EXPECT_STREQ(art.texts()->titles[0], "Holm Gulls");
  // With line changes the goalie row is line slot 43 (club 7's second goalie, 31).
  EXPECT_EQ(std::string(art.texts()->lines[1][5]).rfind("G  31  ", 0), 0u) << art.texts()->lines[1][5];
  EXPECT_EQ(std::string(art.texts()->lines[1][0]).rfind("LW ", 0), 0u) << art.texts()->lines[1][0];
}

}  // namespace
