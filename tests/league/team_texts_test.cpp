// The teams' texts: the default file, the rows it refuses, art-path names and the
// back-name colour of a jersey.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "league/team_texts.h"
#include "test_support.h"

namespace league {
namespace {

TEST(TeamTexts, TheDefaultFileReadsWhole) {
  std::vector<TeamText> teams;
  std::string error;
  ASSERT_TRUE(ReadTeamTexts(std::string(GLACIER_DATA_DIR) + "/" + std::string(kTeamTextsFile), teams, error)) << error;
  EXPECT_EQ(teams.size(), 46u);
  EXPECT_EQ(teams[0].teamId, 0);
  EXPECT_EQ(teams[0].fileAbbreviation, "MOR");
  EXPECT_EQ(teams[0].fixedName, "Korvaks");
  EXPECT_EQ(teams[0].colours[0], 0x35C200u);
  EXPECT_EQ(teams[0].colours[3], 0xAF4CC7u);
}

TEST(TeamTexts, RefusedRowsAreNamedByFileAndLine) {
  league_test::ScratchDir dir;
  const std::string path = (dir.path() / "team_texts.tsv").string();
  const std::string header = "teamId\tfileAbbreviation\tfixedName\tcolour1\tcolour2\tcolour3\tcolour4\n";
  const std::string good = "3\tOST\t\tF43C26\t993DAC\tF9C9CC\tFBE2DC\n";
  struct Row {
    const char* name;
    std::string bad;
    const char* why;
  };
  const Row rows[] = {
      {"a short row", "4\tABC\t\tFF\t00\n", "needs 7 fields"},
      {"a bad id", "x4\tABC\t\tFF\t00\t00\t00\n", "is not a number"},
      {"an id out of range", "99999999999\tABC\t\tFF\t00\t00\t00\n", "is not a number"},
      {"a duplicate id", "3\tABC\t\tFF\t00\t00\t00\n", "listed twice"},
      {"a colour that is not hexadecimal", "4\tABC\t\tFG\t00\t00\t00\n", "not hexadecimal"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    league_test::WriteFile(path, header + good + r.bad);
    std::vector<TeamText> teams;
    std::string error;
    EXPECT_FALSE(ReadTeamTexts(path, teams, error));
    EXPECT_NE(error.find(path + ":3: "), std::string::npos) << error;
    EXPECT_NE(error.find(r.why), std::string::npos) << error;
    EXPECT_TRUE(teams.empty());
  }
  std::vector<TeamText> teams;
  std::string error;
  EXPECT_FALSE(ReadTeamTexts((dir.path() / "missing.tsv").string(), teams, error));
  // A 5,000-byte line is cut at 4096: its fields before the cut still count.
  league_test::WriteFile(path, header + "5\tLNG\t" + std::string(5000, 'x') + "\t1\t2\t3\t4\n" + good);
  EXPECT_FALSE(ReadTeamTexts(path, teams, error)) << "the colours were cut off";
  league_test::WriteFile(path, header + "5\tLNG\t\t1\t2\t3\t4\t" + std::string(5000, 'x') + "\n" + good);
  ASSERT_TRUE(ReadTeamTexts(path, teams, error)) << error;
  EXPECT_EQ(teams.size(), 2u);
}

TEST(TeamTexts, ArtStemsAreSafeFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"Korvaks", "korvaks"},           {"St. Mary's", "st__mary_s"}, {"../../etc/passwd", "______etc_passw"},
      {"Ice-Wolves_2", "ice-wolves_2"}, {"\xC3\x89toile", "__toile"}, {"", ""},
  };
  for (const auto& [name, stem] : cases) EXPECT_EQ(TeamArtStem(name), stem) << name;
}

// Worked from the published L*a*b* values of the sRGB primaries.
TEST(TeamTexts, ColourDifferenceIsTheDistanceOfLabValues) {
  struct Case {
    std::uint32_t a, b;
    double difference;
  };
  const Case cases[] = {
      {0xFFFFFF, 0x000000, 100.0},  // L* alone: 100 to 0
      {0xFF0000, 0x00FF00, 170.57},
      {0x0000FF, 0xFF0000, 176.31},
      {0x3F92F5, 0x3F92F5, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ColourDifference(c.a, c.b), c.difference, 0.05) << std::hex << c.a << " " << c.b;
    EXPECT_NEAR(ColourDifference(c.b, c.a), c.difference, 0.05) << std::hex << c.b << " " << c.a;
  }
}

TEST(TeamTexts, ABackNameContrastsWithItsJersey) {
  EXPECT_NEAR(ContrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(0x777777, 0x777777), 1.0, 1e-9);
  struct Case {
    std::array<std::uint32_t, 4> colours;
    int jersey;
    std::uint32_t name;
  };
  const Case cases[] = {
      {{0xFFFFFF, 0x000080, 0xFFFF00, 0x808080}, 0, 0x000080},  // the first other colour that contrasts
      {{0xFFFFFF, 0xEEEEEE, 0x000080, 0x000000}, 0, 0x000080},  // the second is too close, the third will do
      {{0x777777, 0x787878, 0x767676, 0x797979}, 1, 0x000000},  // none does: black beats white on mid grey
      {{0x202020, 0x212121, 0x222222, 0x232323}, 2, 0xFFFFFF},  // white on a dark body
      {{0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF}, 9, 0x000000},  // a jersey above 3 is the fourth
  };
  for (const Case& c : cases) EXPECT_EQ(JerseyNameColour(c.colours, c.jersey), c.name) << c.jersey;
}

}  // namespace
}  // namespace league
