// The team colours game start hands to the renderer, the file that holds them, and the
// clock board's digits.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "app/clock_board.h"
#include "league/team_texts.h"
#include "support/scratch_dir.h"

namespace {

using Colours = std::array<std::uint32_t, 4>;

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(TeamColours, TheFileGivesEachOfTheTwoTeamsItsRecord) {
  support::ScratchDir dir;
  const std::string path = (dir.path() / "team_colours.txt").string();
  Colours home{}, away{};
  struct Row {
    const char* name;
    std::string text;
    Colours home, away;
  };
  const Colours white = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, none = {0, 0, 0, 0};
  const Row rows[] = {
      {"no file", "", white, none},
      {"home and away", "12 FF0000 FF00 FF 0\n7 1 2 3 4\n", {0xFF0000, 0xFF00, 0xFF, 0}, {1, 2, 3, 4}},
      {"the last record wins", "12 1 1 1 1\n12 2 2 2 2 and a comment\n", {2, 2, 2, 2}, none},
      {"a nine-digit value is cut to 32 bits", "7 123456789 0 0 0\n", white, {0x23456789, 0, 0, 0}},
      {"a 5,000-character line is cut, the next read",
       "12 1 1 1 1 " + std::string(5000, 'z') + "\n7 5 5 5 5\n",
       {1, 1, 1, 1},
       {5, 5, 5, 5}},
      {"malformed records are skipped", "12 1 1 1\nx 1 1 1 1\n7 1 2 3 G\n7 9 9 9 9\n", white, {9, 9, 9, 9}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove(path);
    if (!r.text.empty()) Write(path, r.text);
    app::ReadTeamColours(path, 12, 7, home, away);
    EXPECT_EQ(home, r.home);
    EXPECT_EQ(away, r.away);
  }
}

// The built file: every team of the texts, each jersey's name readable on its body.
TEST(TeamColours, TheBuiltFileContrastsWithEveryJersey) {
  std::vector<league::TeamText> teams;
  std::string error;
  ASSERT_TRUE(league::ReadTeamTexts(std::string(GLACIER_DATA_DIR) + "/database/team_texts.tsv", teams, error)) << error;
  const std::string path = std::string(GLACIER_DATA_DIR) + "/" + app::kTeamColoursFile;
  for (const league::TeamText& t : teams) {
    Colours names{}, unused{};
    app::ReadTeamColours(path, t.teamId, -1, names, unused);
    for (std::size_t j = 0; j < 4; ++j) {
      const double ratio = league::ContrastRatio(names[j], t.colours[j]);
      // A body no colour reaches 4.5:1 with gets the better of black and white.
      const double best =
          std::max(league::ContrastRatio(0, t.colours[j]), league::ContrastRatio(0xFFFFFF, t.colours[j]));
      EXPECT_TRUE(ratio >= 4.5 || ratio == best) << "team " << t.teamId << " jersey " << j;
    }
  }
}

TEST(ClockBoard, SplitClockTimeGivesTheBoardDigits) {
  struct Case {
    std::int32_t ms;
    bool tenths;
    std::array<std::int32_t, 5> digits;
  };
  const Case cases[] = {
      {59999, true, {5, 9, 9, 11, 1}},    // under a minute with tenths
      {95500, false, {11, 1, 3, 5, 0}},   // 1:35, the leading zero blank
      {9000, false, {11, 0, 0, 9, 0}},    // 0:09, only the first digit blank
      {1200000, false, {2, 0, 0, 0, 0}},  // 20:00
      {5300, true, {11, 5, 3, 11, 1}},    // 5.3 seconds
  };
  for (const Case& c : cases) {
    std::array<std::int32_t, 5> d{};
    app::SplitClockTime(c.ms, d, c.tenths);
    EXPECT_EQ(d, c.digits) << c.ms;
  }
}

}  // namespace
