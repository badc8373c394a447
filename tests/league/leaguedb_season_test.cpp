// leaguedb sim-season: a whole season and its playoffs through the database root.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using league_test::ReadFile;
using league_test::ScratchDir;

// Runs the tool with stdout and stderr into files of their own; returns the exit code.
int RunSplit(const std::string& args, const std::filesystem::path& out, const std::filesystem::path& err) {
  // Separate files let the repeat test compare standard output alone and let the refusal test
  // insist that the message went to standard error.
  const std::string command =
      std::string(GLACIER_LEAGUEDB) + " " + args + " > '" + out.string() + "' 2> '" + err.string() + "'";
  const int status = std::system(command.c_str());
  return status == -1 ? -1 : WEXITSTATUS(status);
}

// Returned without quotes; callers put single quotes around it in the command.
std::string Database() { return std::string(GLACIER_DATA_DIR) + "/database"; }

// Collects, in order, the words of a line that are whole decimal numbers. Club names and mixed
// words such as "4th" are skipped, so the result can be indexed by column.
std::vector<int> Numbers(const std::string& line) {
  std::vector<int> n;
  std::istringstream words(line);
  std::string w;
  while (words >> w) {
    char* end = nullptr;
    const long v = std::strtol(w.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so an end pointer on the terminator means
    // the whole word was a number.
    if (*end == '\0' && !w.empty()) n.push_back(static_cast<int>(v));
  }
  return n;
}

// "  <club>  GP W L T PTS GF GA" rows, "  <club> wins  <club> wins" series rows.
TEST(leaguedb, SimSeasonPlaysAFullSeasonAndBestOfSevenPlayoffsRepeatably) {
  ScratchDir dir;
  const std::string args = "sim-season --games 82 --series 7 --seed 1 '" + Database() + "'";
  ASSERT_EQ(RunSplit(args, dir.path() / "a.txt", dir.path() / "a.err"), 0) << ReadFile(dir.path() / "a.err");
  ASSERT_EQ(RunSplit(args, dir.path() / "b.txt", dir.path() / "b.err"), 0);
  const std::string out = ReadFile(dir.path() / "a.txt");
  EXPECT_EQ(out, ReadFile(dir.path() / "b.txt"));

  std::istringstream in(out);
  std::string line;
  int rows = 0, wins = 0, losses = 0, goalsFor = 0, goalsAgainst = 0, round = 0;
  std::vector<int> seriesPerRound;
  std::string lastWinner;
  bool champion = false;
  // The round counter tells the two halves of the report apart: while it is 0 a row belongs to the
  // standings, and after the first "Round " heading an indented row is a series.
  while (std::getline(in, line)) {
    if (line.rfind("Round ", 0) == 0) {
      ++round;
      seriesPerRound.push_back(0);
      continue;
    }
    if (line.rfind("Champion: ", 0) == 0) {
      // lastWinner holds the winner of the latest series row, so the champion line must come after
      // the final. The 10 skips "Champion: ".
      EXPECT_EQ(line.substr(10), lastWinner);
      champion = true;
      continue;
    }
    const std::vector<int> n = Numbers(line);
    // Seven numbers are the columns from GP to GA. Division headings are excluded by name.
    if (round == 0 && n.size() == 7 && line.find("Division") == std::string::npos) {
      ++rows;
      EXPECT_EQ(n[0], 82) << line;
      EXPECT_EQ(n[1] + n[2] + n[3], 82) << line;
      // A win is worth two points and a tie one: 40 wins, 30 losses and 12 ties make 92.
      EXPECT_EQ(n[4], 2 * n[1] + n[3]) << line;
      wins += n[1], losses += n[2], goalsFor += n[5], goalsAgainst += n[6];
    } else if (round > 0 && line.rfind("  ", 0) == 0) {
      // Two clubs, each followed by its wins: one of them has 4.
      ++seriesPerRound.back();
      // Finds where the second club starts: the first digit is the first club's win count, a
      // single digit, and the next non-space follows it. In "  Aaa 4  Bbb 2" the digit is at 6 and
      // split is 9.
      const std::size_t split = line.find_first_not_of(' ', line.find_first_of("0123456789") + 1);
      const std::string first = line.substr(2, line.find_first_of("0123456789") - 2);
      const std::vector<int> w = Numbers(line);
      ASSERT_GE(w.size(), 2u) << line;
      // The win counts are taken from the end of the list.
      const int a = w[w.size() - 2], b = w.back();
      EXPECT_EQ(std::max(a, b), 4) << line;
      std::string second = line.substr(split);
      // Cuts the win count off the end, leaving the second club's name.
      second = second.substr(0, second.find_last_of(' '));
      auto trim = [](std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
      lastWinner = trim(a > b ? first : second);
    }
  }
  EXPECT_EQ(rows, 28);
  // Each decided game adds one win and one loss and a tie adds neither, so the league totals must
  // agree; goals for and against balance likewise.
  EXPECT_EQ(wins, losses);
  EXPECT_EQ(goalsFor, goalsAgainst);
  // Sixteen clubs halve each round, which makes 15 series.
  EXPECT_EQ(seriesPerRound, (std::vector<int>{8, 4, 2, 1}));
  // Without this, a report with no champion line would pass, as the name check inside the loop
  // would never run.
  EXPECT_TRUE(champion);
}

TEST(leaguedb, SimSeasonRunsAGeneratedScheduleAndRefusesWhatItCannotRun) {
  ScratchDir dir;
  const auto out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  ASSERT_EQ(RunSplit("sim-season --games 14 --series 0 --seed 2 '" + Database() + "'", out, err), 0) << ReadFile(err);
  // 28 clubs with 14 games each make 28 * 14 / 2 = 196.
  EXPECT_NE(ReadFile(out).find("Games simulated: 196"), std::string::npos) << ReadFile(out);
  // DB and MISSING in args are placeholders that the loop replaces with quoted paths; code is the
  // expected exit code.
  struct Row {
    const char* args;
    int code;
  };
  // Lies inside the fresh scratch folder and is never created, so it cannot exist by chance.
  const std::string missing = (dir.path() / "no-such-folder").string();
  const Row rows[] = {
      {"sim-season --games 14 --series 4 DB", 2},
      {"sim-season --games 15 --series 0 DB", 2},
      {"sim-season --series 0 DB", 2},
      {"sim-season --games 14 --series 0 --away 3 DB", 2},
      {"sim-season --games 14 --series 0 MISSING", 1},
  };
  for (const Row& r : rows) {
    std::string args = r.args;
    if (auto at = args.find("DB"); at != std::string::npos) args.replace(at, 2, "'" + Database() + "'");
    if (auto at = args.find("MISSING"); at != std::string::npos) args.replace(at, 7, "'" + missing + "'");
    // Arguments that cannot be run give 2, and a database folder that is not there gives 1.
    EXPECT_EQ(RunSplit(args, out, err), r.code) << r.args;
    EXPECT_FALSE(ReadFile(err).empty()) << r.args;
  }
}

TEST(leaguedb, SimSeasonProgressIsThrottled) {
  ScratchDir dir;
  const auto out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  ASSERT_EQ(RunSplit("sim-season --games 14 --series 0 --seed 3 --progress '" + Database() + "'", out, err), 0);
  const std::string text = ReadFile(err);
  int lines = 0;
  for (char c : text) lines += c == '\n';
  // The last line is the run time in seconds.
  const double seconds = std::stod(text.substr(text.rfind('\n', text.size() - 2) + 1));
  // At least one progress line besides the run time.
  EXPECT_GE(lines, 2);
  // The limit grows with the run time: half a second allows 2 + 15 = 17 progress lines, and a run
  // too short to measure still gets two.
  EXPECT_LE(lines - 1, 2 + static_cast<int>(seconds * 31.0)) << text;
}

}  // namespace
