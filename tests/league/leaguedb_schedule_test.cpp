// The league data tool's schedule side: gen-schedule against the committed default
// season, and validate's schedule rules on broken fixtures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "league/league.h"
#include "test_support.h"

namespace league {
namespace {

using league_test::ReadFile;
using league_test::ScratchDir;
using league_test::WriteFile;

// The seed data/league/README.md gives for sched.tsv.
constexpr const char* kReadmeSeed = "1998";

// Runs the tool through the shell and returns its exit code, or -1 if the shell could not be
// started. Standard output and standard error both land in the output file, which each call
// overwrites. The args text goes to the shell as it stands, so callers must quote the paths in it.
int RunTool(const std::string& args, const std::filesystem::path& output) {
  const std::string command = std::string(GLACIER_LEAGUEDB) + " " + args + " > '" + output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  // std::system gives a wait status rather than the exit code, so it has to be unpacked before a
  // test can compare it with 1 or 2.
  return status == -1 ? -1 : WEXITSTATUS(status);
}

// Keeps a path with spaces as one shell word. The path itself must not contain a single quote.
std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Splits on newlines and drops them. A final newline adds no empty entry, so "a\nb\n" gives two
// lines and Joined turns them back into the same text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

const std::filesystem::path kSources = GLACIER_LEAGUE_SOURCES;
const std::filesystem::path kDatabase = std::filesystem::path(GLACIER_DATA_DIR) / "database";

TEST(LeagueDbSchedule, GenScheduleReproducesTheCommittedSeasonAndRefusesWhatItCannotMake) {
  ScratchDir dir;
  const std::filesystem::path out = dir.path() / "sched.tsv";
  ASSERT_EQ(RunTool(std::string("gen-schedule --games 82 --seed ") + kReadmeSeed + " " + Quoted(kDatabase), out), 0)
      << ReadFile(out);
  // The captured file holds standard error too, so a stray message would break this equality as
  // surely as a wrong game.
  EXPECT_EQ(ReadFile(out), ReadFile(kSources / "sched.tsv"));
  // The built sched.dat dumps back to its source.
  ASSERT_EQ(RunTool("dump " + Quoted(kDatabase / "sched.dat"), out), 0);
  EXPECT_EQ(ReadFile(out), ReadFile(kSources / "sched.tsv"));

  // Well-formed requests for a season that cannot be made exit with 1 and must say something,
  // while the missing seed further down is a usage error and exits with 2.
  for (const char* args : {"--games 81 --seed 1", "--games 0 --seed 1", "--games 102 --seed 1",
                           "--games 82 --seed 1 --league 1"}) {
    EXPECT_EQ(RunTool(std::string("gen-schedule ") + args + " " + Quoted(kDatabase), out), 1) << args;
    EXPECT_FALSE(ReadFile(out).empty()) << args;
  }
  EXPECT_EQ(RunTool("gen-schedule --games 82 " + Quoted(kDatabase), out), 2);  // no seed
}

TEST(LeagueDbSchedule, ValidateReportsEachBrokenScheduleRule) {
  ScratchDir dir;
  const std::filesystem::path db = dir.path() / "db";
  std::filesystem::create_directories(db);
  for (const DatabaseFile& f : kDatabaseFiles) std::filesystem::copy_file(kDatabase / f.name, db / f.name);
  const std::vector<std::string> rows = Lines(ReadFile(kSources / "sched.tsv"));
  // The header plus 1148 games: 28 teams with 82 games each, two teams to a game, is 28 * 82 / 2.
  // With the header at index 0, rows[i] is game i.
  ASSERT_EQ(rows.size(), 1149u);

  // Returns the tab-separated field at zero-based index i, which must exist in the row, as there
  // is no range check.
  auto field = [](const std::string& row, int i) {
    std::vector<std::string> f;
    std::istringstream in(row);
    for (std::string s; std::getline(in, s, '\t');) f.push_back(s);
    return f[static_cast<std::size_t>(i)];
  };
  auto withField = [](const std::string& row, int i, const std::string& value) {
    std::vector<std::string> f;
    std::istringstream in(row);
    for (std::string s; std::getline(in, s, '\t');) f.push_back(s);
    f[static_cast<std::size_t>(i)] = value;
    std::string out;
    for (std::size_t k = 0; k < f.size(); ++k) out += (k ? "\t" : "") + f[k];
    return out;
  };
  // One broken season: the full source rows, and a piece of text that validate must print for
  // them.
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::string expect;
  };
  std::vector<Case> cases;
  {
    std::vector<std::string> r = rows;
    r[2] = withField(r[2], 1, field(r[1], 1));  // the first game's away team again that day
    // The clash needs the first two games to fall on the same day, so that assumption about the
    // committed season is checked here.
    ASSERT_EQ(field(r[1], 0), field(r[2], 0));
    cases.push_back({"team twice a day", r, "plays twice on day " + field(rows[1], 0)});
  }
  {
    std::vector<std::string> r = rows;
    // Swapping the first and last games breaks only the order; each team still plays the same
    // games.
    std::swap(r[1], r[1148]);
    cases.push_back({"unsorted", r, "must be sorted by day"});
  }
  {
    std::vector<std::string> r = rows;
    r[5] = withField(r[5], 1, "30");  // an all-star team
    cases.push_back({"unknown team", r, "team 30 is not a team of league 0"});
  }
  {
    std::vector<std::string> r = rows;
    // Read before the erase, because afterwards index 7 is the next game.
    const std::string away = field(r[7], 1);
    r.erase(r.begin() + 7);
    cases.push_back({"81 games", r, "team " + away + " plays 81 games (82)"});
  }
  {
    std::vector<std::string> r = rows;
    // The expected line number equals the row index, since validate counts from the first game and
    // not from the source's header.
    r[9] = withField(r[9], 9, "1");  // played
    cases.push_back({"result filled in", r, "line 9: a result is filled in"});
  }
  {
    std::vector<std::string> r = rows;
    r[11] = withField(r[11], 10, "0");
    cases.push_back({"not needed", r, "line 11: the game is marked not needed"});
  }
  const std::filesystem::path out = dir.path() / "out.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.path() / "sched.tsv", Joined(c.rows));
    // Compile has to accept every broken season, so that the refusal that follows comes from
    // validate.
    ASSERT_EQ(RunTool("compile " + Quoted(dir.path() / "sched.tsv") + " " + Quoted(db / "sched.dat"), out), 0)
        << ReadFile(out);
    EXPECT_EQ(RunTool("validate " + Quoted(db), out), 1);
    // Only a substring is sought because one change can break several rules: replacing an away
    // team also alters the game counts of two teams.
    EXPECT_NE(ReadFile(out).find(c.expect), std::string::npos) << ReadFile(out);
  }
  std::filesystem::remove(db / "sched.dat");
  EXPECT_EQ(RunTool("validate " + Quoted(db), out), 1);
  EXPECT_NE(ReadFile(out).find("sched.dat: missing"), std::string::npos) << ReadFile(out);
  // The committed season passes.
  std::filesystem::copy_file(kDatabase / "sched.dat", db / "sched.dat");
  EXPECT_EQ(RunTool("validate " + Quoted(db), out), 0) << ReadFile(out);
  EXPECT_NE(ReadFile(out).find("sched.dat 1148/1148\n"), std::string::npos);
}

}  // namespace
}  // namespace league
