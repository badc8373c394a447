// Every team's art as the build writes it: the jerseys, numbers, logo and movie sheet
// of each team at their sizes, dressed in the team's colours; the region files fit the
// templates; and the region checks refuse what the renderer would quietly skip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "league/team_texts.h"
#include "o3d/recipe.h"
#include "o3dtool/team_art.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Built art is read from kArt, while the region file and the team texts come from the source tree,
// so the first test compares what the build wrote with what it was given.
const std::string kArt = std::string(GLACIER_DATA_DIR) + "/art/";
const std::string kSource = std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/";
const std::string kTexts = kSource + "league/team_texts.tsv";

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // bottom row first
  // Turns a row counted from the top into the stored row: with height 224, y 0 reads row 223.
  // There is no range check, so x and y must lie inside the picture.
  uint32_t At(int x, int yFromTop) const {
    return argb[static_cast<size_t>(height - 1 - yFromTop) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// gtest's ASSERT macros cannot be used in a function that returns a value, so a failed read is
// only recorded and the test goes on. Callers that index pixels from fixed places need their own
// size checks first.
Picture Read(const std::string& path) {
  Picture p;
  std::string error;
  EXPECT_TRUE(o3d::ReadPictureFile(path, &p.width, &p.height, &p.argb, &error)) << path << ": " << error;
  return p;
}

TEST(TeamArt, EveryTeamsJerseysNumbersLogoAndSheetLoadAtTheirSizesInTheTeamsColours) {
  std::vector<league::TeamText> teams;
  std::string error;
  ASSERT_TRUE(league::ReadTeamTexts(kTexts, teams, error)) << error;
  ASSERT_EQ(teams.size(), 46u);
  std::vector<o3dtool::TemplateRegion> regions;
  // The template size given here is the size asserted for the player pictures below, so a region's
  // x and y index those pictures without scaling.
  ASSERT_TRUE(o3dtool::ReadTemplateRegions(kSource + "art/players/skater_region.txt", 1024, 512, &regions, &error))
      << error;
  // Every pairing tells apart: the home club's home body and the visitor's away body.
  for (const league::TeamText& home : teams)
    for (const league::TeamText& away : teams)
      if (home.teamId != away.teamId) {
        // Both orders of each pair are visited because the check is not symmetrical: A's home
        // against B's away is a different pair of colours from B's home against A's away.
        EXPECT_GE(league::ColourDifference(home.colours[0], away.colours[1]), 25.0)
            << "home " << home.teamId << " against away " << away.teamId;
      }
  std::set<std::string> stems;
  for (const league::TeamText& team : teams) {
    const std::string stem = league::TeamArtStem(team.fileAbbreviation);
    // The stem begins every art file name of a team, so two equal stems would make two teams share
    // the same files. insert() reports false in second when the stem is already there.
    EXPECT_TRUE(stems.insert(stem).second) << "two teams share the art name " << stem;
    // j picks both the file suffix and the entry in team.colours, so the suffix list must stay in
    // the order of the colours: 0 home, 1 away, then the two alternates.
    for (int j = 0; j < 4; ++j) {
      const std::string base =
          kArt + "players/jersey/" + stem + std::vector<std::string>{"home", "away", "alt1", "alt2"}[j];
      const Picture player = Read(base + "player.png"), num = Read(base + "num.png");
      // The sizes are asserted, not just expected, because the pixel reads further down would run
      // outside a smaller picture.
      ASSERT_EQ(player.width, 1024);
      ASSERT_EQ(player.height, 512);
      int gw = 0, gh = 0;
      std::vector<uint32_t> unused;
      std::string why;
      EXPECT_TRUE(o3d::ReadPictureFile(base + "goalie.png", &gw, &gh, &unused, &why)) << why;
      // Packs both sizes into one number, 10240512, so one check covers width and height. Two
      // different sizes cannot give the same number while the height is below 10000.
      EXPECT_EQ(gw * 10000 + gh, 1024 * 10000 + 512) << base << "goalie.png";
      ASSERT_EQ(num.width, 330);
      ASSERT_EQ(num.height, 224);
      // The body of the jersey is the team's colour for it, in the front region's middle.
      const uint32_t body = 0xFF000000u | team.colours[static_cast<size_t>(j)];
      for (const o3dtool::TemplateRegion& r : regions)
        if (r.name == "front") {
          // The middle of the region is sampled, and r.y counts from the top as At expects.
          EXPECT_EQ(player.At(r.x + r.width / 2, r.y + r.height / 2), body) << base;
        }
      // The digits are drawn in the name colour, which reads on the body.
      const uint32_t ink = 0xFF000000u | league::JerseyNameColour(team.colours, j);
      // The mask drops the alpha byte that was added for comparing pixels, leaving plain RGB for
      // the contrast.
      EXPECT_GE(league::ContrastRatio(ink & 0xFFFFFF, body & 0xFFFFFF), 4.5) << base;
      // One pixel of exactly the ink colour is enough; blended edge pixels do not count as ink.
      bool inked = false;
      for (uint32_t p : num.argb) inked |= p == ink;
      EXPECT_TRUE(inked) << base << "num.png has no digit pixels";
      EXPECT_EQ(num.At(0, 0), 0xFFFF00FFu) << "the number picture's key colour";
    }
    const Picture logo = Read(kArt + "stadium/logos/logo" + stem + "t.png");
    EXPECT_EQ(logo.width, 128);
    // Alpha is the top byte of a pixel: 0 is fully transparent and 0xFF fully opaque.
    EXPECT_EQ(logo.At(0, 0) >> 24, 0u) << stem << ": the logo is transparent outside its disc";
    EXPECT_EQ(logo.At(64, 64) >> 24, 0xFFu);
    const Picture sheet = Read(kArt + "stadium/jumbo/" + stem + "_sp.tga");
    EXPECT_EQ(sheet.width, 512);
    EXPECT_EQ(sheet.height, 128);
  }
}

TEST(TeamArt, TheGenericFacesAndTheFistAreThereAtTheirSizes) {
  for (int k = 0; k < 4; ++k) {
    const Picture face = Read(kArt + "players/faces/generic" + std::to_string(k) + "n.tga");
    EXPECT_EQ(face.width, 64);
    EXPECT_EQ(face.height, 64);
  }
  const Picture fist = Read(kArt + "players/faces/fist0.tga");
  EXPECT_EQ(fist.width, 32);
  EXPECT_EQ(fist.height, 32);
}

TEST(TeamArt, RegionFilesThatTheRendererWouldSkipAreRefused) {
  support::ScratchDir scratch;
  // The first row is the one that must load: it lists 'back' under kind 0 and kind 1 on the same
  // rectangle, so neither a repeated name nor an overlap counts across kinds. The other rows break
  // one rule each; for example x 100 plus width 64 ends at 164, past the 128 of the template, and
  // 'pants' from 32 to 96 crosses 'front' from 0 to 64.
  struct Case {
    const char* text;
    const char* error;  // empty: read
  } cases[] = {
      {"0 back 0 0 64 32\n1 back 0 0 64 32\n1 front 64 0 64 64\n", ""},
      {"1 front 100 0 64 64\n", "leaves the 128 x 64 template"},
      {"1 front -1 0 64 64\n", "leaves the 128 x 64 template"},
      {"1 front 0 0 0 64\n", "is empty"},
      {"1 front 0 0 48 64\n", "not a power of two"},
      {"1 front 0 0 64 64\n1 pants 32 0 64 64\n", "2: region 'pants' overlaps 'front'"},
      {"1 front 0 0 64 64\n1 front 0 0 64 64\n", "2: region 'front' is listed twice"},
      {"1 front 0 0 64 x\n", "1: a region is: kind name x y width height"},
      {"2 front 0 0 64 64\n", "kind 0 (an image) or 1 (a texture)"},
  };
  for (const Case& c : cases) {
    const std::string path = (scratch / "regions.txt").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read back. Each case overwrites the same file.
    std::ofstream(path, std::ios::binary) << c.text;
    std::vector<o3dtool::TemplateRegion> regions;
    std::string error;
    const bool read = o3dtool::ReadTemplateRegions(path, 128, 64, &regions, &error);
    // An empty expected error has the terminating zero as its first character, which selects the
    // branch for a file that loads.
    if (*c.error) {
      EXPECT_FALSE(read) << c.text;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    } else {
      EXPECT_TRUE(read) << error;
      EXPECT_EQ(regions.size(), 3u);
    }
  }
}

TEST(TeamArt, TwoTeamsWithOneArtNameAreRefused) {
  support::ScratchDir scratch;
  const std::string texts = (scratch / "texts.tsv").string();
  // The two abbreviations differ only in case and in their last sign, and both come out as 'ab_',
  // so neither team could own its files.
  std::ofstream(texts, std::ios::binary) << "teamId\tfileAbbreviation\tfixedName\tc1\tc2\tc3\tc4\n"
                                         << "1\tAB!\t\t102030\t405060\t708090\tA0B0C0\n"
                                         << "2\tab?\t\t102030\t405060\t708090\tA0B0C0\n";
  std::vector<std::string> sources;
  std::string error;
  EXPECT_EQ(o3dtool::WriteTeamArt(kSource + "art/players/team_art.txt", texts, 2, (scratch / "out").string(), &sources,
                                  &error),
            2);
  EXPECT_NE(error.find("teams 2 and 1 share the art name 'ab_'"), std::string::npos) << error;
  // The clash must be found before the first picture is written, or half a set would be left
  // behind.
  EXPECT_FALSE(fs::exists(scratch / "out/art"));
}

// Two clubs whose home and away bodies are alike cannot meet: the art of either is
// refused, naming every pairing that breaks the rule, and nothing is written.
TEST(TeamArt, ClubsWhoseJerseysLookAlikeAreRefusedByPairing) {
  support::ScratchDir scratch;
  const std::string texts = (scratch / "texts.tsv").string();
  // Only one pairing is too close: club 1's home 101080 and club 2's away 121482 differ by 2, 4
  // and 2 in their channels. The reverse pairing, 800000 against F0F0F0, is far apart, and so is
  // club 3 from both.
  std::ofstream(texts, std::ios::binary) << "teamId\tfileAbbreviation\tfixedName\tc1\tc2\tc3\tc4\n"
                                         << "1\tONE\t\t101080\tF0F0F0\t708090\tA0B0C0\n"
                                         << "2\tTWO\t\t800000\t121482\t708090\tA0B0C0\n"
                                         << "3\tTRI\t\t008000\tFFFF40\t708090\tA0B0C0\n";
  // The refusal must not depend on which club of the pair is asked for, so both are tried and must
  // give the same message.
  for (const int team : {1, 2}) {
    std::vector<std::string> sources;
    std::string error;
    EXPECT_EQ(o3dtool::WriteTeamArt(kSource + "art/players/team_art.txt", texts, team, (scratch / "out").string(),
                                    &sources, &error),
              2);
    // The searched text stops after "1.", which leaves the decimals of the colour difference free.
    EXPECT_NE(error.find("home 1 ONE (101080) against away 2 TWO (121482): 1."), std::string::npos) << error;
    EXPECT_EQ(error.find("TRI"), std::string::npos) << error;
    EXPECT_EQ(error.find("home 2"), std::string::npos) << error;
  }
  EXPECT_FALSE(fs::exists(scratch / "out/art"));
}

}  // namespace
