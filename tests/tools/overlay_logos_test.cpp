// The broadcast overlay's club logos as the build writes them: both sizes for every
// club, under the file and sprite names the game loads them by, and lettered so they
// read on the club's colour.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "league/team_texts.h"
#include "o3d/recipe.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/art_file.h"
#include "opal3d/inventory.h"
#include "opal3d/names.h"
#include "opal3d/screen2d.h"
#include "opal3d/sprite.h"
#include "platform/log.h"
#include "support/read_text.h"

namespace {

const std::string kData = std::string(GLACIER_DATA_DIR) + "/art/overlays/logos/";
const std::string kSource = std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/";

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(OverlayLogos, EveryClubHasBothSizesUnderTheNamesTheGameLoads) {
  std::vector<league::TeamText> teams;
  std::string error;
  ASSERT_TRUE(league::ReadTeamTexts(kSource + "league/team_texts.tsv", teams, error)) << error;
  ASSERT_EQ(teams.size(), 46u);
  platform::SetLogQuiet(true);
  o3dtool::StartEngineOnRecorder();
  for (const league::TeamText& team : teams) {
    const std::string& abbreviation = team.fileAbbreviation;
    char medium[32];
    std::snprintf(medium, sizeof medium, "%02d%s_med", team.teamId, abbreviation.c_str());
    struct Logo {
      std::string file, sprite;
      int width, height;
    };
    const Logo logos[] = {{Lower(abbreviation) + "_sml", Lower(abbreviation) + "_sml", 36, 11},
                          {medium, Upper(std::string(medium) + ".bmp"), 72, 22}};
    for (const Logo& logo : logos) {
      SCOPED_TRACE(logo.file);
      const std::string bytes = support::ReadText(kData + logo.file + ".o3d");
      ASSERT_FALSE(bytes.empty());
      o3dtool::ArtLoaders art;
      opal3d::tInventoryLoader* list[] = {&art.material, &art.sprite, &art.null, nullptr};
      ASSERT_EQ(opal3d::LoadArtFile(list, reinterpret_cast<const uint8_t*>(bytes.data()),
                                    static_cast<uint32_t>(bytes.size()), 0),
                0u);
      auto* sprite = static_cast<opal3d::tSprite*>(
          opal3d::g_Inventory.Find(art.sprite.Section(), opal3d::NameToUid(logo.sprite.c_str())));
      ASSERT_NE(sprite, nullptr);
      opal3d::SetScreenScaling(0);
      EXPECT_EQ(sprite->GetWidth(), logo.width);
      EXPECT_EQ(sprite->GetHeight(), logo.height);
      EXPECT_EQ(sprite->GetDesignWidth(), 640);
      opal3d::ResetScreenState2D();
      opal3d::g_Inventory.PurgeTag(0);
    }
  }
  opal3d::ShutdownEngine();
  platform::SetLogQuiet(false);
}

// `ink contrast` letters a logo in black on a light club colour and in white on a dark
// one, whichever reads better; the abbreviation's cells come from the build.
TEST(OverlayLogos, LettersAreBlackOrWhiteWhicheverReadsOnTheClubColour) {
  struct Case {
    const char* paper;
    std::uint32_t ink;
  };
  const Case cases[] = {{"0xE7CC10", 0xFF000000u}, {"0x35C200", 0xFF000000u}, {"0x0A1A38", 0xFFFFFFFFu},
                        {"0xC15A5B", 0xFF000000u}, {"0x993DAC", 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper);
    o3d::RecipeOptions options;
    o3d::LoosePicture picture;
    options.picture = &picture;
    options.directory = kSource + "art/overlays";
    options.root = kSource + "art";
    options.defines = {{"paper", c.paper}};
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The glyph source of the logo recipe, as a loose picture to read its pixels.
    ASSERT_TRUE(o3d::BuildRecipe("picture glyphs ../fonts/pixel7.txt 36 11 scale 1 1 ink contrast paper ${paper} {\n"
                                 "  M 6 8  O 14 8  R 22 8  space 0 8\n}\n",
                                 options, &bytes, &error))
        << error;
    std::set<std::uint32_t> colours(picture.argb.begin(), picture.argb.end());
    const std::uint32_t paper = 0xFF000000u | static_cast<std::uint32_t>(std::stoul(c.paper, nullptr, 16));
    EXPECT_EQ(colours, (std::set<std::uint32_t>{paper, c.ink}));
    EXPECT_GE(league::ContrastRatio(paper & 0xFFFFFF, c.ink & 0xFFFFFF), 4.5);
  }
}

}  // namespace
