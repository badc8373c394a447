// The league data tool on the committed default sources and on broken fixtures, and
// the default database as the game reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "league/db_file.h"
#include "league/league.h"
#include "test_support.h"

namespace league {
namespace {

using league_test::ReadFile;
using league_test::ScratchDir;
using league_test::WriteFile;

// Returns the tool's exit code, or -1 if no shell could be started. Both output streams go to one
// file that is truncated on every call, so reading it afterwards shows this run alone. Paths
// inside args must already be quoted.
int RunTool(const std::string& args, const std::filesystem::path& output) {
  const std::string command = std::string(GLACIER_LEAGUEDB) + " " + args + " > '" + output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  return status == -1 ? -1 : WEXITSTATUS(status);
}

std::string SourcePath(const char* file) { return std::string(GLACIER_LEAGUE_SOURCES) + "/" + file; }

// Compiles every source of a folder into <dir>/db.
void CompileAll(const std::filesystem::path& sources, const std::filesystem::path& dir) {
  // Succeeds if the folder already exists, so a test may compile into the same place again.
  std::filesystem::create_directories(dir / "db");
  // The schedule is kept apart from the kDatabaseFiles list, so a copy is extended with it here.
  std::vector<DatabaseFile> files(kDatabaseFiles.begin(), kDatabaseFiles.end());
  files.push_back(kScheduleFile);
  for (const DatabaseFile& f : files) {
    const std::string name(f.name);
    // Drops the four characters of ".dat", so "teams.dat" is built from "teams.tsv".
    const std::string base = name.substr(0, name.size() - 4);
    // A failed ASSERT leaves only this helper: the calling test is marked as failed but carries on
    // with a db folder that is partly filled.
    ASSERT_EQ(RunTool("compile '" + (sources / (base + ".tsv")).string() + "' '" + (dir / "db" / name).string() + "'",
                  dir / "compile.txt"),
              0)
        << ReadFile(dir / "compile.txt");
  }
}

// Compiles the sources and dumps each result, expecting the same bytes back. Anything lost or
// reformatted on the way in either direction shows up as a difference.
TEST(leaguedb, DumpOfEveryCompiledFileGivesItsSourceBack) {
  ScratchDir dir;
  CompileAll(GLACIER_LEAGUE_SOURCES, dir.path());
  for (const DatabaseFile& f : kDatabaseFiles) {
    SCOPED_TRACE(f.name);
    const std::string name(f.name);
    const std::string tsv = name.substr(0, name.size() - 4) + ".tsv";
    ASSERT_EQ(RunTool("dump '" + (dir.path() / "db" / name).string() + "'", dir.path() / tsv), 0);
    EXPECT_EQ(ReadFile(dir.path() / tsv), ReadFile(SourcePath(tsv.c_str())));
  }
}

// A refused compile names the row and the field and leaves the earlier output byte for byte.
TEST(leaguedb, CompileRefusesValuesThatDoNotFitAndKeepsTheOldFile) {
  ScratchDir dir;
  const std::string src = (dir.path() / "riv.tsv").string();
  const std::string dat = (dir.path() / "riv.dat").string();
  // A valid file is compiled first, so that there is an earlier output for the refused compiles to
  // leave alone.
  WriteFile(src, "teamA\tteamB\n1\t2\n3\t4\n");
  ASSERT_EQ(RunTool("compile '" + src + "' '" + dat + "'", dir.path() / "out.txt"), 0)
      << ReadFile(dir.path() / "out.txt");
  const std::string good = ReadFile(dat);
  // If the baseline were empty, the comparisons below could pass without proving that anything was
  // kept.
  ASSERT_FALSE(good.empty());
  // A value beyond 32 bits, a smaller one that is still too large for a team field, and a header
  // with the wrong column names. The first two follow valid rows or headers, so compile must
  // notice the problem after reading has begun.
  for (const char* bad : {"teamA\tteamB\n1\t2\n3\t99999999999\n", "teamA\tteamB\n1\t200\n", "wrong\theader\n1\t2\n"}) {
    SCOPED_TRACE(bad);
    WriteFile(src, bad);
    EXPECT_EQ(RunTool("compile '" + src + "' '" + dat + "'", dir.path() / "out.txt"), 1);
    EXPECT_EQ(ReadFile(dat), good);
  }
  // The loop ended on the bad header, so the source is written again to get the message about the
  // oversized value. The 3 in "riv.tsv:3" is a line of the source with the header counted, unlike
  // the record numbers that validate prints for a .dat file.
  WriteFile(src, "teamA\tteamB\n1\t2\n3\t99999999999\n");
  RunTool("compile '" + src + "' '" + dat + "'", dir.path() / "out.txt");
  EXPECT_NE(ReadFile(dir.path() / "out.txt").find("riv.tsv:3: field teamB"), std::string::npos)
      << ReadFile(dir.path() / "out.txt");
  // Counts the entries of the scratch folder, so a partial output left behind by a refused compile
  // would make a sixth.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 5)
      << "no temporary file is left (riv.tsv, riv.dat, out.txt, saves, database)";
}

// Changes the first occurrence only. If the text is absent the test is marked as failed and the
// input comes back unchanged; an ASSERT is not possible here because the function returns a value.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Splits text into lines without their newlines. In the source files index 0 is the header, so
// index i is record i.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(leaguedb, ValidatePassesTheDefaultLeague) {
  ScratchDir dir;
  CompileAll(GLACIER_LEAGUE_SOURCES, dir.path());
  ASSERT_EQ(RunTool("validate '" + (dir.path() / "db").string() + "'", dir.path() / "v.txt"), 0)
      << ReadFile(dir.path() / "v.txt");
  const std::string out = ReadFile(dir.path() / "v.txt");
  // The first figure is the number of records; for the teams, team history and head-to-head files,
  // EveryFileReadsIntoItsSlot checks the same counts through the game's reader. The newline in
  // each pattern pins down the last digit of the second figure.
  for (const char* expect : {"teams.dat 46/46\n", "tls.dat 27/27\n", "hth.dat 378/379\n", "sched.dat 1148/1148\n"})
    EXPECT_NE(out.find(expect), std::string::npos) << expect;
}

// Plants six faults in one copy of the sources and validates once. Each fault is shaped to break a
// single rule, so that the total of six lines proves that none is missed, repeated or followed by
// a secondary complaint.
TEST(leaguedb, ValidateReportsEachBrokenRuleOnce) {
  ScratchDir dir;
  const std::filesystem::path src = dir.path() / "src";
  std::filesystem::create_directories(src);
  for (const auto& entry : std::filesystem::directory_iterator(GLACIER_LEAGUE_SOURCES))
    if (entry.path().extension() == ".tsv") std::filesystem::copy_file(entry.path(), src / entry.path().filename());

  // A missing player: a team-0 skater listed on no other roster leaves the skater file.
  std::map<std::string, int> rosterCount;
  std::vector<std::string> rsRows = Lines(ReadFile(src / "rs.tsv"));
  for (std::size_t i = 1; i < rsRows.size(); ++i) {
    const std::string& l = rsRows[i];
    // The player id lies between the first and the last tab: "0\t123\t9" gives "123". The count
    // tells how many roster rows name him.
    ++rosterCount[l.substr(l.find('\t') + 1, l.rfind('\t') - l.find('\t') - 1)];
  }
  std::string firstId;
  // This needs a second pass because the counts are complete only after the first. A player on two
  // rosters would be reported for both and spoil the total.
  for (std::size_t i = 1; i < rsRows.size() && firstId.empty(); ++i) {
    const std::string& l = rsRows[i];
    const std::string id = l.substr(l.find('\t') + 1, l.rfind('\t') - l.find('\t') - 1);
    if (l.rfind("0\t", 0) == 0 && rosterCount[id] == 1) firstId = id;
  }
  ASSERT_FALSE(firstId.empty());
  std::string skaters;
  // The header survives this filter, since its first field is a column name and not the id.
  for (const std::string& l : Lines(ReadFile(src / "skaters.tsv")))
    if (l.substr(0, l.find('\t')) != firstId) skaters += l + "\n";
  WriteFile(src / "skaters.tsv", skaters);
  // ...and his line slots and history lines go too, so only the roster names him.
  std::string ls;
  // The tab in the comparison keeps a longer id from matching: a slot holding 112 is not taken for
  // 12. The length test comes first because the subtraction is unsigned and would wrap on a short
  // line.
  for (const std::string& l : Lines(ReadFile(src / "ls.tsv")))
    if (l.size() < firstId.size() + 1 || l.substr(l.size() - firstId.size() - 1) != "\t" + firstId) ls += l + "\n";
  // A goalie in a skater slot: team 0's slot 2 names team 0's first goalie.
  const std::string goalie = Lines(ReadFile(src / "rg.tsv"))[1];
  // Row 1 is the first entry after the header, and its middle field is the id.
  const std::string goalieId = goalie.substr(goalie.find('\t') + 1, goalie.rfind('\t') - goalie.find('\t') - 1);
  // Looked up in the filtered text, because slot 2 may have belonged to the removed skater. The
  // check after the loop stops the test if it did.
  std::string slot2;
  for (const std::string& l : Lines(ls))
    if (l.rfind("0\t2\t", 0) == 0) slot2 = l;
  ASSERT_FALSE(slot2.empty());
  // The slot is refilled rather than removed, so the only thing wrong with it is who it holds. The
  // newline in the pattern makes the whole id match and not just its first digits.
  ls = Replace(ls, slot2 + "\n", "0\t2\t" + goalieId + "\n");
  WriteFile(src / "ls.tsv", ls);
  // A duplicate jersey: team 1's second skater takes the first one's number.
  std::string rs = ReadFile(src / "rs.tsv");
  std::vector<std::string> rsLines = Lines(rs);
  std::vector<std::string> team1;
  for (const std::string& l : rsLines)
    if (l.rfind("1\t", 0) == 0) team1.push_back(l);
  ASSERT_GE(team1.size(), 2u);
  const std::string a = team1[0], b = team1[1];
  // The jersey is the last field, so the second player's row keeps everything before its last tab
  // and takes the rest from the first. "1\t50\t9" and "1\t61\t14" turn the latter into "1\t61\t9".
  rs = Replace(rs, b + "\n", b.substr(0, b.rfind('\t')) + a.substr(a.rfind('\t')) + "\n");
  WriteFile(src / "rs.tsv", rs);
  // A team without a rating: Gilvale's value 0, which the team selection showed as "Rating 0".
  WriteFile(src / "teams.tsv", Replace(ReadFile(src / "teams.tsv"), "\tGIN\t1\t", "\tGIN\t0\t"));
  // A conference of four divisions: division 5 moves to conference 0.
  WriteFile(src / "div.tsv", Replace(ReadFile(src / "div.tsv"), "5\tTundra\t1", "5\tTundra\t0"));
  // Split history lines: the first player's last line moves to the end of the file.
  std::vector<std::string> shls;
  // The removed skater's lines are left out before the split is chosen; otherwise his history
  // could raise a complaint of its own, or he could be the player whose lines are split.
  for (const std::string& l : Lines(ReadFile(src / "shls.tsv")))
    if (l.substr(0, l.find('\t')) != firstId) shls.push_back(l);
  std::size_t second = 2;
  while (second < shls.size() && shls[second].substr(0, shls[second].find('\t')) ==
                                     shls[1].substr(0, shls[1].find('\t')))
    ++second;
  // Moving a player's only line would leave his history in one piece, and nothing would be
  // reported.
  ASSERT_GT(second, 2u) << "the first history player needs two lines";
  // Copied before the erase, which shifts the later lines down.
  std::string moved = shls[second - 1];
  shls.erase(shls.begin() + static_cast<long>(second - 1));
  shls.push_back(moved);
  std::string shlsText;
  for (const std::string& l : shls) shlsText += l + "\n";
  WriteFile(src / "shls.tsv", shlsText);

  // Compile must accept all six faults, since they are about how records relate and not about
  // whether values fit.
  CompileAll(src, dir.path());
  EXPECT_EQ(RunTool("validate '" + (dir.path() / "db").string() + "'", dir.path() / "v.txt"), 1);
  std::vector<std::string> problems;
  // Keeps only complaints: the per-file counts contain a slash, as in "46/46", and the line about
  // an absent schedule is not a fault planted here. A complaint with a slash in it would be
  // dropped too.
  for (const std::string& l : Lines(ReadFile(dir.path() / "v.txt")))
    if (l.find('/') == std::string::npos && l != "sched.dat absent") problems.push_back(l);
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  // Together with the searches below, the exact count shows that each fault gives one line.
  ASSERT_EQ(problems.size(), 6u) << all;
  EXPECT_NE(all.find("rs.dat: team 0 lists skater " + firstId + ", who does not exist"), std::string::npos) << all;
  EXPECT_NE(all.find("ls.dat: team 0 slot 2 holds goalie " + goalieId), std::string::npos) << all;
  EXPECT_NE(all.find("rs.dat: team 1 uses jersey"), std::string::npos) << all;
  EXPECT_NE(all.find("conference 0 has 4 divisions (at most 3)"), std::string::npos) << all;
  EXPECT_NE(all.find("teams.dat: team 27 has rating 0 (1 to 31)"), std::string::npos) << all;
  EXPECT_NE(all.find("shls.dat: the lines of player"), std::string::npos) << all;
}

// League 0 fits the season set-up's grid: a sixth team in a division and a seventh
// division are refused with their file and line.
TEST(leaguedb, ValidateKeepsLeague0WithinSixDivisionsOfFive) {
  ScratchDir dir;
  const std::filesystem::path src = dir.path() / "src";
  std::filesystem::create_directories(src);
  for (const auto& entry : std::filesystem::directory_iterator(GLACIER_LEAGUE_SOURCES))
    if (entry.path().extension() == ".tsv") std::filesystem::copy_file(entry.path(), src / entry.path().filename());
  // Club 15 (teams.tsv record 14, division 2) joins division 0, which had five; a seventh
  // division of conference 1 takes club 29 (record 28), the last of division 5.
  std::vector<std::string> teams = Lines(ReadFile(src / "teams.tsv"));
  // Replaces the third field, the division, and keeps the rest: the row is kept up to its second
  // tab, then comes the new number, then everything from the third tab on. "15\tX\t2\tY" moved to
  // 0 becomes "15\tX\t0\tY".
  auto move = [&](std::size_t record, int division) {
    std::string& row = teams[record];
    const std::size_t a = row.find('\t'), b = row.find('\t', a + 1), c = row.find('\t', b + 1);
    row = row.substr(0, b + 1) + std::to_string(division) + row.substr(c);
  };
  // Confirms that the record numbers still point at the clubs meant, as a reordered source would
  // move others and change the expected messages.
  ASSERT_EQ(teams[14].substr(0, 3), "15\t");
  ASSERT_EQ(teams[28].substr(0, 3), "29\t");
  move(14, 0);
  // Division 9 exists only through the row added to div.tsv below, so the two edits belong
  // together.
  move(28, 9);
  std::string text;
  for (const std::string& l : teams) text += l + "\n";
  WriteFile(src / "teams.tsv", text);
  WriteFile(src / "div.tsv", ReadFile(src / "div.tsv") + "9\tCornice\t1\n");

  CompileAll(src, dir.path());
  EXPECT_EQ(RunTool("validate '" + (dir.path() / "db").string() + "'", dir.path() / "v.txt"), 1);
  const std::string out = ReadFile(dir.path() / "v.txt");
  EXPECT_NE(out.find("teams.dat line 14: team 15 is team 6 of division 0 of league 0 (at most 5)"), std::string::npos)
      << out;
  // The tenth line is only the seventh division of league 0: the limit counts within the league,
  // not over the file.
  EXPECT_NE(out.find("div.dat line 10: division 9 is division 7 of league 0 (at most 6)"), std::string::npos) << out;
}

// Reads the committed files through the game's own classes instead of the tool. For each file a
// slot is created first, then the file is opened, read into that slot and closed before the next
// one is opened on the same DbFile.
TEST(league_default_data, EveryFileReadsIntoItsSlot) {
  RootPathResolver resolver(std::string(GLACIER_DATA_DIR));
  DbFile db(resolver);
  League league;
  for (const DatabaseFile& f : kDatabaseFiles) {
    SCOPED_TRACE(f.name);
    RecordTable* table = league.CreateSlot(f.slot, f.tableId, f.capacity);
    // The name is given with a backslash and must still be found under the data root.
    ASSERT_EQ(db.OpenDbFile(0, 0, DbFileKind::kDatabase, std::string("database\\") + f.name), kDbOk);
    int status;
    // The two history tables are read by calls of their own and need their concrete types; the
    // other tables go through ReadTable.
    if (f.slot == slot::kSkaterHistory)
      status = db.ReadHistoryLines(*league.Get<SkaterHistoryTable>(f.slot));
    else if (f.slot == slot::kGoalieHistory)
      status = db.ReadGoalieHistoryLines(*league.Get<GoalieHistoryTable>(f.slot));
    else
      status = db.ReadTable(*table);
    EXPECT_EQ(status, kDbOk);
    EXPECT_EQ(db.CloseDbFile(), kDbOk);
    // A reader that took in nothing could still report success, so the count is checked as well.
    EXPECT_GT(table->GetCount(), 0);
  }
  EXPECT_EQ(league.Slot(slot::kTeams)->GetCount(), 46);
  EXPECT_EQ(league.Slot(slot::kTeamHistory)->GetCount(), 27);
  EXPECT_EQ(league.Slot(slot::kHeadToHead)->GetCount(), 378);
}

}  // namespace
}  // namespace league

namespace league {
namespace {

// Databases that read without an error yet would leave the league without what it needs,
// or that the reader would pass over quietly, fail validation with the file and line.
TEST(leaguedb, ValidateRefusesGarbageLikeDatabases) {
  // One good database is built and then damaged one file at a time, with each file put back before
  // the next row.
  ScratchDir dir;
  CompileAll(GLACIER_LEAGUE_SOURCES, dir.path());
  const std::filesystem::path db = dir.path() / "db";
  // One kind of damage: change receives the file's original bytes and returns the broken ones, and
  // problem is text that validate must print.
  struct Row {
    const char* what;
    const char* file;
    std::function<std::string(const std::string&)> change;
    const char* problem;
  };
  const auto empty = [](const std::string&) { return std::string(); };
  // Each row aims at one check. The 3000 digits are complemented like real records, so that the
  // length is what gets refused, while the plain "1\t2" has a proper length and line end but the
  // wrong encoding. Putting the marker line first turns the whole original file into records after
  // the end. Taking off two bytes removes the final "\r\n".
  const Row rows[] = {
      {"no coaches", "coach.dat", empty, "coach.dat: team 0 has 0 coaches (one)"},
      {"no team history", "tls.dat", empty, "tls.dat: holds no records"},
      {"no rivalries", "riv.dat", empty, "riv.dat: holds no records"},
      {"a line too long", "riv.dat",
       [](const std::string& s) { return s + league_test::Complemented(std::string(3000, '1')) + "\r\n"; },
       "longer than the 2047 a line may hold"},
      {"not complemented", "riv.dat", [](const std::string&) { return std::string("1\t2\r\n"); },
       "riv.dat line 1: not database text"},
      {"records after the end marker", "riv.dat", [](const std::string& s) { return "\xBB\r\n" + s; },
       "riv.dat line 2: a record after the end marker of line 1"},
      {"cut short", "riv.dat", [](const std::string& s) { return s.substr(0, s.size() - 2); }, "no line end"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string original = ReadFile(db / row.file);
    WriteFile(db / row.file, row.change(original));
    EXPECT_EQ(RunTool("validate '" + db.string() + "'", dir.path() / "v.txt"), 1);
    EXPECT_NE(ReadFile(dir.path() / "v.txt").find(row.problem), std::string::npos) << ReadFile(dir.path() / "v.txt");
    // The checks above do not stop the test when they fail, so the file is restored either way and
    // one failing row cannot disturb the next.
    WriteFile(db / row.file, original);
  }
}

// A database player flagged as created (or as a duplicate) would be carried across a
// match and into saves beside his own record.
TEST(leaguedb, ValidateRefusesDatabasePlayersMarkedAsCreated) {
  ScratchDir dir;
  const std::filesystem::path src = dir.path() / "src";
  std::filesystem::create_directories(src);
  for (const auto& entry : std::filesystem::directory_iterator(GLACIER_LEAGUE_SOURCES))
    if (entry.path().extension() == ".tsv") std::filesystem::copy_file(entry.path(), src / entry.path().filename());
  std::vector<std::string> rows = Lines(ReadFile(src / "skaters.tsv"));
  ASSERT_GE(rows.size(), 2u);
  std::vector<std::string> fields;
  std::size_t p = 0;
  // Keeps empty fields, and the part after the last tab is added below, so an index here is the
  // real column number and joining gives back the same row.
  for (std::size_t q; (q = rows[1].find('\t', p)) != std::string::npos; p = q + 1) fields.push_back(rows[1].substr(p, q - p));
  fields.push_back(rows[1].substr(p));
  // Index 47 is written next, so at least 48 fields are needed.
  ASSERT_GE(fields.size(), 48u);
  fields[47] = "1";  // created
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) row += (i ? "\t" : "") + fields[i];
  rows[1] = row;
  std::string text;
  for (const std::string& l : rows) text += l + "\n";
  WriteFile(src / "skaters.tsv", text);
  // The changed flag still fits its field, so compile takes it and the refusal is left to
  // validate.
  CompileAll(src, dir.path());
  EXPECT_EQ(RunTool("validate '" + (dir.path() / "db").string() + "'", dir.path() / "v.txt"), 1);
  EXPECT_NE(ReadFile(dir.path() / "v.txt").find("is marked as created"), std::string::npos)
      << ReadFile(dir.path() / "v.txt");
}

// Files that are not database text are refused, and a FIFO is refused instead of read.
TEST(leaguedb, DumpAndValidateRefuseWhatIsNotDatabaseText) {
  ScratchDir dir;
  // Carries a database file's name, so only the content can be the reason for the refusal.
  const std::filesystem::path png = dir.path() / "teams.dat";
  static const char kPngStart[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10";
  // The length is passed because the bytes include zeros, at which a plain C string would end; the
  // minus one leaves out the terminator added by the compiler.
  WriteFile(png, std::string(kPngStart, sizeof kPngStart - 1));
  EXPECT_EQ(RunTool("dump '" + png.string() + "'", dir.path() / "out.txt"), 1);
  EXPECT_NE(ReadFile(dir.path() / "out.txt").find("not database text"), std::string::npos)
      << ReadFile(dir.path() / "out.txt");

  CompileAll(GLACIER_LEAGUE_SOURCES, dir.path());
  const std::filesystem::path fifo = dir.path() / "db" / "coach.dat";
  // mkfifo fails if the name is taken, so the compiled file has to go first.
  std::filesystem::remove(fifo);
  ASSERT_EQ(std::system(("mkfifo '" + fifo.string() + "'").c_str()), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, and here none does. A tool
  // that opened it before checking its type would hang the test instead of failing it.
  EXPECT_EQ(RunTool("validate '" + (dir.path() / "db").string() + "'", dir.path() / "v.txt"), 1);
  EXPECT_NE(ReadFile(dir.path() / "v.txt").find("coach.dat: not a regular file"), std::string::npos)
      << ReadFile(dir.path() / "v.txt");
  EXPECT_EQ(RunTool("dump '" + fifo.string() + "'", dir.path() / "out.txt"), 1);
}

// sim-game's box score: the goals by period add up to the final score and match the
// scoring lines, the same seed prints the same bytes, and an unknown club is named.
TEST(leaguedb, SimGamePrintsARepeatableBoxScore) {
  ScratchDir dir;
  const std::string db = std::string(GLACIER_DATA_DIR) + "/database";
  const std::string args = "sim-game --away 5 --home 7 --seed 1 '" + db + "'";
  ASSERT_EQ(RunTool(args, dir.path() / "a.txt"), 0) << ReadFile(dir.path() / "a.txt");
  ASSERT_EQ(RunTool(args, dir.path() / "b.txt"), 0);
  const std::string out = ReadFile(dir.path() / "a.txt");
  EXPECT_EQ(out, ReadFile(dir.path() / "b.txt"));

  // "<AWAY> <p1> <p2> <p3> [OT] <T>" rows under "Goals", the final on line 2.
  std::istringstream in(out);
  std::string line, away, home;
  // The first line is skipped; the second holds the final score.
  std::getline(in, line);
  std::getline(in, line);
  int finalAway = -1, finalHome = -1;
  {
    // "<away club> A, <home club> H", perhaps followed by " (overtime)".
    if (const auto ot = line.find(" (overtime)"); ot != std::string::npos) line.erase(ot);
    const auto comma = line.find(", ");
    ASSERT_NE(comma, std::string::npos) << line;
    // The away goals stand between the last space before the comma and the comma, where stoi
    // stops. "Alpha 3, Beta 4" gives 3 here and 4 from the last space of the line.
    finalAway = std::stoi(line.substr(line.rfind(' ', comma) + 1));
    finalHome = std::stoi(line.substr(line.rfind(' ') + 1));
  }
  // Keyed by the short club name of the tables. A club that never scored has no entry in scored,
  // and looking it up yields 0, which is what a shutout needs.
  std::map<std::string, int> periodSum, total, scored;
  bool inGoals = false, inScoring = false;
  // Headings switch the section and the rows between them are read by the current one. A blank
  // line ends the goals table but not the scoring list, which runs until "Goalies".
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "Goals") {
      inGoals = true;
    } else if (first == "Shots" || line.empty()) {
      inGoals = false;
    } else if (first == "Scoring") {
      inScoring = true;
    } else if (first == "Goalies") {
      inScoring = false;
    } else if (inGoals) {
      std::vector<int> n;
      int v = 0;
      while (words >> v) n.push_back(v);
      // Three periods and the total; overtime adds a fifth number.
      ASSERT_GE(n.size(), 4u) << line;
      // Adds every column but the last, so an overtime goal counts toward the sum without special
      // handling.
      for (std::size_t i = 0; i + 1 < n.size(); ++i) periodSum[first] += n[i];
      total[first] = n.back();
      (away.empty() ? away : home) = first;
    } else if (inScoring && first != "none") {
      // The first word is already consumed, so the time and the club come next. The word "none"
      // marks a game without goals and is not counted.
      std::string time, team;
      words >> time >> team;
      ++scored[team];
    }
  }
  // Had no goals table been recognised, both names would be empty and the comparisons below would
  // not test the box score.
  ASSERT_FALSE(away.empty());
  ASSERT_FALSE(home.empty());
  EXPECT_EQ(total[away], finalAway);
  EXPECT_EQ(total[home], finalHome);
  for (const std::string& team : {away, home}) {
    EXPECT_EQ(periodSum[team], total[team]) << team;
    EXPECT_EQ(scored[team], total[team]) << team;
  }

  // An unknown club is found only by looking in the database and gives 1, while an unsupported
  // period length or a club that is not a number is a usage error and gives 2.
  EXPECT_EQ(RunTool("sim-game --away 5 --home 99 --seed 1 '" + db + "'", dir.path() / "c.txt"), 1);
  EXPECT_NE(ReadFile(dir.path() / "c.txt").find("no team 99"), std::string::npos) << ReadFile(dir.path() / "c.txt");
  EXPECT_EQ(RunTool("sim-game --away 5 --home 7 --period-minutes 7 '" + db + "'", dir.path() / "c.txt"), 2);
  EXPECT_EQ(RunTool("sim-game --away 5 --home x '" + db + "'", dir.path() / "c.txt"), 2);
}

}  // namespace
}  // namespace league
