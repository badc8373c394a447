// The text database file layer: lines, complements, end markers, tables, history
// readers, safe writes, saves and the settings line.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>

#include <sys/stat.h>

#include "league/db_file.h"
#include "league/records.h"
#include "platform/log.h"
#include "test_support.h"

namespace league {
namespace {

using league_test::Complemented;
using league_test::ReadFile;
using league_test::ScratchDir;
using league_test::WriteFile;

// Each test gets a fresh scratch directory and one DbFile whose paths are resolved inside it, so a
// name such as "database\\riv.dat" ends up at the path that Database("riv.dat") gives. Tests can
// thus plant a file with WriteFile and open it through db_, or save through db_ and inspect the
// raw bytes with ReadFile.
class dbfile : public ::testing::Test {
 protected:
  dbfile() : resolver_(dir_.str() + "", dir_.str()), db_(resolver_) {}
  std::filesystem::path Database(const char* name) const { return dir_.path() / "database" / name; }
  // Writes complemented record lines (and raw marker lines given as "\xBB").
  void WriteLines(const char* name, const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string bytes;
    // Only an element that is exactly "\xBB" stays raw; any other text is complemented. The line
    // end is appended after that step, so it is never complemented.
    for (const std::string& l : lines) bytes += (l == "\xBB" ? l : Complemented(l)) + end;
    WriteFile(Database(name), bytes);
  }
  // Opens, reads one table and closes again, handing back the status of ReadTable alone; open and
  // close are checked here. The caller must have called Create on the table first, as its capacity
  // decides whether the read can end with kDbTableFull.
  int Read(const char* name, RecordTable& table, DbFileKind kind = DbFileKind::kDatabase) {
    EXPECT_EQ(db_.OpenDbFile(0, 0, kind, std::string("database\\") + name), kDbOk);
    const int status = db_.ReadTable(table);
    EXPECT_EQ(db_.CloseDbFile(), kDbOk);
    return status;
  }

  // The order of these three members matters: the resolver is built from the directory's path and
  // the DbFile from the resolver, so each must exist before the next one and outlive it.
  ScratchDir dir_;
  RootPathResolver resolver_;
  DbFile db_;
};

TEST_F(dbfile, SkaterSeasonLinesRoundTripWithNegativeFields) {
  SkaterSeasonLineTable out;
  out.Create(3);
  for (int i = 0; i < 3; ++i) {
    SkaterSeasonLine* s = out.Append();
    s->Set(SkaterSeasonLine::playerId, 100 + i);
    // Gives -37, 3 and 43, so the sign has to survive in one record and must not spread to the
    // others.
    s->Set(SkaterSeasonLine::plusMinus, -37 + i * 40);
    s->Set(SkaterSeasonLine::shots, 2047);
  }
  ASSERT_EQ(db_.OpenDbFile(0, 1, DbFileKind::kSeasonSave, "saves\\s1"), kDbOk);
  EXPECT_EQ(db_.WriteTable(out), kDbOk);
  EXPECT_EQ(db_.CloseDbFile(), kDbOk);
  SkaterSeasonLineTable in;
  // The receiving table needs room for all three records, or the read would stop with
  // kDbTableFull.
  in.Create(3);
  ASSERT_EQ(db_.OpenDbFile(0, 0, DbFileKind::kSeasonSave, "saves\\s1"), kDbOk);
  EXPECT_EQ(db_.ReadTable(in), kDbOk);
  ASSERT_EQ(in.GetCount(), 3);
  // Compares the packed records byte for byte, 20 bytes each, so the fields that were never set
  // must come back unchanged too.
  EXPECT_EQ(std::memcmp(in.GetRecords(), out.GetRecords(), 3 * 20), 0);
  EXPECT_EQ(in.GetRecord(0)->Get(SkaterSeasonLine::plusMinus), -37);
}

TEST_F(dbfile, SaveHoldsTablesClosedByUncomplementedMarkers) {
  SeasonInjuryTable i1, i2;
  i1.Create(2);
  i2.Create(2);
  i1.Append()->Set(SeasonInjury::playerId, 12);
  i2.Append()->Set(SeasonInjury::playerId, 13);
  i2.Append()->Set(SeasonInjury::playerId, 14);
  ASSERT_EQ(db_.OpenDbFile(0, 1, DbFileKind::kSeasonSave, "saves\\two"), kDbOk);
  db_.WriteTable(i1);
  db_.WriteTable(i2);
  ASSERT_EQ(db_.CloseDbFile(), kDbOk);
  const std::string bytes = ReadFile(dir_.path() / "saves" / "two");
  // The first table is one line and a marker, the second two lines and a marker. The marker is the
  // plain byte 0xBB on a line of its own, while the record lines around it are complemented.
  EXPECT_EQ(bytes, Complemented("12\t0\t0\t0") + "\r\n\xBB\r\n" + Complemented("13\t0\t0\t0") + "\r\n" +
                       Complemented("14\t0\t0\t0") + "\r\n\xBB\r\n");
  SeasonInjuryTable r1, r2;
  // Room for five records is more than either table holds, so it is the marker and not the
  // capacity that ends each read. The second ReadTable then has to go on just behind the first
  // marker.
  r1.Create(5);
  r2.Create(5);
  ASSERT_EQ(db_.OpenDbFile(0, 0, DbFileKind::kSeasonSave, "saves\\two"), kDbOk);
  EXPECT_EQ(db_.ReadTable(r1), kDbOk);
  EXPECT_EQ(db_.ReadTable(r2), kDbOk);
  EXPECT_EQ(r1.GetCount(), 1);
  EXPECT_EQ(r2.GetCount(), 2);
  EXPECT_EQ(r2.GetRecord(1)->Get(SeasonInjury::playerId), 14);
}

TEST_F(dbfile, BytesInMemoryReadLikeTheFile) {
  // Two tables and a truncated third: the in-memory open reads what the file open reads.
  const std::string bytes = Complemented("12\t0\t0\t0") + "\r\n\xBB\r\n" + Complemented("13\t1\t0\t0") + "\n" +
                            Complemented("14\t2\t0");
  WriteFile(Database("mem.dat"), bytes);
  // Returns one list for each of three reads: the status of ReadTable first, then the player ids
  // it found. The first list is {kDbOk, 12}. Keeping the status in the list means that both ways
  // of opening must agree on how a read ends, not only on the records.
  auto read_all = [&](bool from_memory) {
    std::vector<std::vector<int>> tables;
    if (from_memory) {
      const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
      EXPECT_EQ(db_.OpenDbBytes(DbFileKind::kSeasonSave, {data, bytes.size()}), kDbOk);
    } else {
      EXPECT_EQ(db_.OpenDbFile(0, 0, DbFileKind::kSeasonSave, "database\\mem.dat"), kDbOk);
    }
    // The data has a single marker, so the later passes also cover reading up to the end of the
    // data and asking for another table after it.
    for (int section = 0; section < 3; ++section) {
      SeasonInjuryTable t;
      t.Create(4);
      std::vector<int> ids = {db_.ReadTable(t)};
      for (int i = 0; i < t.GetCount(); ++i) ids.push_back(t.GetRecord(i)->Get(SeasonInjury::playerId));
      tables.push_back(ids);
    }
    EXPECT_EQ(db_.CloseDbFile(), kDbOk);
    return tables;
  };
  // Both runs share db_, which works because read_all closes it before returning.
  const auto from_file = read_all(false);
  EXPECT_EQ(read_all(true), from_file);
  EXPECT_EQ(from_file[0], (std::vector<int>{kDbOk, 12}));
}

TEST_F(dbfile, DatabaseKindWritesNoMarker) {
  LineSlotTable t;
  t.Create(1);
  t.Append()->Set(LineSlot::lineSlot, 3);
  ASSERT_EQ(db_.OpenDbFile(0, 1, DbFileKind::kDatabase, "database\\ls.dat"), kDbOk);
  db_.WriteTable(t);
  ASSERT_EQ(db_.CloseDbFile(), kDbOk);
  // A table in a database file has no 0xBB line behind it; the end of the file ends it. The two
  // fields that were not set are written as 0, which gives "0\t3\t0".
  EXPECT_EQ(ReadFile(Database("ls.dat")), Complemented("0\t3\t0") + "\r\n");
}

TEST_F(dbfile, LineEndsMarkersAndTruncatedFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    int expectCount;
  };
  const std::string l1 = Complemented("1\t2"), l2 = Complemented("3\t4");
  const Case cases[] = {
      {"CR LF", l1 + "\r\n" + l2 + "\r\n", 2},
      {"bare LF", l1 + "\n" + l2 + "\n", 2},
      {"no final line end", l1 + "\r\n" + l2, 2},
      {"marker first", "\xBB\r\n" + l1 + "\r\n", 0},
      {"marker stops the table", l1 + "\n\xBB\n" + l2 + "\n", 1},
      {"empty file", "", 0},
      // Empty lines hold no record: they are skipped, never read as zeroed records.
      {"empty lines between and after records", "\r\n" + l1 + "\r\n\r\n\n" + l2 + "\r\n\r\n", 2},
      {"only empty lines", "\n\r\n\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Database("riv.dat"), c.bytes);
    RivalryTable t;
    t.Create(5);
    EXPECT_EQ(Read("riv.dat", t), kDbOk);
    EXPECT_EQ(t.GetCount(), c.expectCount);
    // With two records expected, teamB of the second is the last number of l2. In the case without
    // a final line end this shows that a number cut off by the end of the file is still stored
    // whole.
    if (c.expectCount == 2) {
      EXPECT_EQ(t.GetRecord(1)->Get(RivalryRecord::teamB), 4);
    }
  }
}

TEST_F(dbfile, FullTableStopsWithElevenAndKeepsWhatWasRead) {
  WriteLines("riv.dat", {"1\t2", "3\t4", "5\t6"});
  RivalryTable t;
  t.Create(2);
  // The third line finds no free record, so the status is kDbTableFull, yet the two records
  // already read stay in the table.
  EXPECT_EQ(Read("riv.dat", t), kDbTableFull);
  EXPECT_EQ(t.GetCount(), 2);
}

TEST_F(dbfile, MissingFileGivesNineAnEmptyTableAndOneLogLine) {
  // Must exist before the open, so that the log line is caught.
  platform::LogCapture log;
  RivalryTable t;
  t.Create(2);
  EXPECT_EQ(db_.OpenDbFile(0, 0, DbFileKind::kDatabase, "database\\nothere.dat"), kDbCannotOpen);
  // After a failed open a read is harmless: it reports kDbOk and leaves the table empty. Only the
  // open and the close tell the caller that there was no file, and just one log line may name it
  // over all three calls.
  EXPECT_EQ(db_.ReadTable(t), kDbOk);
  EXPECT_EQ(db_.CloseDbFile(), kDbNotOpen);
  EXPECT_EQ(t.GetCount(), 0);
  EXPECT_EQ(log.CountContaining("nothere.dat"), 1);
}

// Anything but a regular file is refused at once with one log line: a FIFO with no
// writer would hold the loader for ever, a device would feed it without end.
TEST_F(dbfile, OnlyARegularFileIsRead) {
  const std::filesystem::path fifo = dir_.path() / "saves" / "Pipe_GCH_Season";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The link stands in the database folder but leads to the FIFO, so the file type has to be
  // judged by the link's target here.
  std::filesystem::create_symlink(fifo, Database("pipe.dat"));
  std::filesystem::create_symlink("/dev/zero", Database("zero.dat"));
  std::filesystem::create_directory(Database("folder.dat"));
  WriteFile(Database("real.dat"), "");
  // This target is a regular file, yet the open must fail, because for a season save the link
  // itself is the reason for refusal.
  std::filesystem::create_symlink(Database("real.dat"), dir_.path() / "saves" / "Link_GCH_Season");
  struct Row {
    const char* name;
    DbFileKind kind;
    const char* reason;
  };
  const Row rows[] = {
      {"saves\\Pipe_GCH_Season", DbFileKind::kSeasonSave, "not a regular file"},
      {"database\\pipe.dat", DbFileKind::kDatabase, "not a regular file"},
      {"database\\zero.dat", DbFileKind::kDatabase, "not a regular file"},
      {"database\\folder.dat", DbFileKind::kDatabase, "not a regular file"},
      {"saves\\Link_GCH_Season", DbFileKind::kSeasonSave, "a link"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new capture for each row keeps the count of 1 from including lines of earlier rows.
    platform::LogCapture log;
    EXPECT_EQ(db_.OpenDbFile(0, 0, row.kind, row.name), kDbCannotOpen);
    EXPECT_FALSE(db_.IsOpen());
    EXPECT_EQ(log.CountContaining(row.reason), 1) << log.Text();
  }
  // A database file may be reached through a link to a regular file.
  std::filesystem::create_symlink(Database("real.dat"), Database("linked.dat"));
  EXPECT_EQ(db_.OpenDbFile(0, 0, DbFileKind::kDatabase, "database\\linked.dat"), kDbOk);
}

TEST_F(dbfile, BadOpenArguments) {
  // The four calls each break one rule: a first argument other than 0, a second argument of 3
  // where the other tests use 0 to read and 1 to write, a path that climbs out with "..", and an
  // absolute path.
  EXPECT_EQ(db_.OpenDbFile(1, 0, DbFileKind::kDatabase, "database\\a"), kDbBadArguments);
  EXPECT_EQ(db_.OpenDbFile(0, 3, DbFileKind::kDatabase, "database\\a"), kDbBadArguments);
  EXPECT_EQ(db_.OpenDbFile(0, 0, DbFileKind::kDatabase, "..\\..\\etc\\passwd"), kDbBadArguments);
  EXPECT_EQ(db_.OpenDbFile(0, 1, DbFileKind::kSeasonSave, "/tmp/x"), kDbBadArguments);
}

TEST_F(dbfile, OverlongLineIsDroppedAndLogged) {
  platform::LogCapture log;
  WriteLines("riv.dat", {"1\t2", std::string(3000, '7'), "3\t4"});
  RivalryTable t;
  t.Create(5);
  EXPECT_EQ(Read("riv.dat", t), kDbOk);
  // The line of 3000 digits leaves no record and does not end the read: "3\t4" moves up to become
  // record 1. The log line gives the length of the dropped line.
  EXPECT_EQ(t.GetCount(), 2);
  EXPECT_EQ(t.GetRecord(1)->Get(RivalryRecord::teamA), 3);
  EXPECT_EQ(log.CountContaining("3000 bytes"), 1);
}

TEST_F(dbfile, UnwritableTextBytesBecomeQuestionMarks) {
  SkaterTable t;
  t.Create(1);
  SkaterRecord* s = t.Append();
  s->Set(SkaterRecord::playerId, 9);
  // The literal is split after \xF2 because C is a hex digit and would otherwise be taken into the
  // escape. A tab separates fields, and the bitwise complements of 0xF2, 0xF5 and 0xFF are CR, LF
  // and zero, so none of the four can stand inside a complemented line.
  s->SetText(SkaterRecord::firstName, "A\tB\xF2" "C\xF5\xFF");
  s->SetText(SkaterRecord::lastName, "Plain");
  ASSERT_EQ(db_.OpenDbFile(0, 1, DbFileKind::kRosterSave, "saves\\r"), kDbOk);
  db_.WriteTable(t);
  ASSERT_EQ(db_.CloseDbFile(), kDbOk);
  SkaterTable back;
  back.Create(1);
  ASSERT_EQ(db_.OpenDbFile(0, 0, DbFileKind::kRosterSave, "saves\\r"), kDbOk);
  db_.ReadTable(back);
  ASSERT_EQ(back.GetCount(), 1);
  // Each of the four bytes turns into one '?', so the text keeps its length of seven and the
  // fields behind it stay in place.
  EXPECT_EQ(back.GetRecord(0)->Text(SkaterRecord::firstName), "A?B?C??");
  EXPECT_EQ(back.GetRecord(0)->Text(SkaterRecord::lastName), "Plain");
  EXPECT_EQ(back.GetRecord(0)->Get(SkaterRecord::playerId), 9);
}

TEST_F(dbfile, TextsAreCutToTheirCapacity) {
  WriteLines("league.dat", {"3\tA name far longer than sixteen"});
  LeagueDefTable t;
  t.Create(1);
  Read("league.dat", t);
  // Of the 30 characters in the file the first 15 are kept; the rest of the token is dropped.
  EXPECT_EQ(t.GetRecord(0)->Text(LeagueDef::name), "A name far long");
}

TEST_F(dbfile, HistoryReadersAddConsecutiveLinesOfOnePlayer) {
  // Player 5: goals 40 + 30 wrap in 6 bits; plus/minus -20 + -10 stays signed.
  WriteLines("shls.dat", {"5\t10\t40\t1\t0\t0\t0\t0\t9\t-20", "5\t20\t30\t2\t0\t0\t0\t0\t9\t-10",
                          "6\t1\t1\t1\t0\t0\t0\t0\t1\t3", "5\t1\t1\t1\t0\t0\t0\t0\t1\t1"});
  SkaterHistoryTable t;
  t.Create(10);
  ASSERT_EQ(db_.OpenDbFile(0, 0, DbFileKind::kDatabase, "database\\shls.dat"), kDbOk);
  EXPECT_EQ(db_.ReadHistoryLines(t), kDbOk);
  // A line is added to the record before it only if both have the same player id. The last line of
  // player 5 follows player 6, so it starts record 2 instead of joining record 0.
  ASSERT_EQ(t.GetCount(), 3);  // split lines of player 5 give a second record
  const SkaterHistoryLine* p5 = t.GetRecord(0);
  EXPECT_EQ(p5->Get(SkaterHistoryLine::games), 30);
  // 40 + 30 is 70, and a 6-bit field keeps 70 - 64 = 6.
  EXPECT_EQ(p5->Get(SkaterHistoryLine::goals), (40 + 30) % 64);
  EXPECT_EQ(p5->Get(SkaterHistoryLine::plusMinus), -30);
  EXPECT_EQ(p5->Get(SkaterHistoryLine::shots), 18);
  EXPECT_EQ(t.GetRecord(2)->Get(SkaterHistoryLine::playerId), 5);

  WriteLines("ghls.dat", {"2001\t3\t100\t0\t0\t0\t0\t50\t5", "2001\t2\t60\t0\t0\t0\t0\t30\t4"});
  GoalieHistoryTable g;
  // Room for one record is enough, since both lines belong to goalie 2001 and are summed: 100 + 60
  // minutes and 5 + 4 goals against.
  g.Create(1);
  // No CloseDbFile call stands between the two opens, and this one must still give kDbOk.
  ASSERT_EQ(db_.OpenDbFile(0, 0, DbFileKind::kDatabase, "database\\ghls.dat"), kDbOk);
  EXPECT_EQ(db_.ReadGoalieHistoryLines(g), kDbOk);
  ASSERT_EQ(g.GetCount(), 1);
  EXPECT_EQ(g.GetRecord(0)->Get(GoalieHistoryLine::minutes), 160);
  EXPECT_EQ(g.GetRecord(0)->Get(GoalieHistoryLine::goalsAgainst), 9);
}

// A sink that fails on its n-th write.
class FailingSink : public DbSink {
 public:
  // Takes ownership of the real sink, so writes before the failure do reach the disk and there is
  // something to clean up.
  FailingSink(std::unique_ptr<DbSink> real, int failAt) : real_(std::move(real)), failAt_(failAt) {}
  // The count goes up before the comparison, so the first write is number 1. With failAt 3, writes
  // 1 and 2 are passed on, the third returns false without touching the real sink, and later ones
  // are passed on again.
  bool Write(const std::uint8_t* d, std::size_t n) override { return ++writes_ != failAt_ && real_->Write(d, n); }
  // Closing can succeed although a write failed, so the DbFile has to remember the failed write
  // itself.
  bool Close() override { return real_->Close(); }

 private:
  std::unique_ptr<DbSink> real_;
  int failAt_;
  int writes_ = 0;
};

TEST_F(dbfile, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  const std::filesystem::path target = dir_.path() / "saves" / "keep";
  WriteFile(target, "old bytes");
  SeasonInjuryTable t;
  t.Create(4);
  for (int i = 0; i < 4; ++i) t.Append()->Set(SeasonInjury::playerId, i + 1);
  // Covers a failure on the very first write, an early one and a late one. The four records must
  // cause at least nine writes, or the last case would never fail; keep this in mind before making
  // the table smaller.
  for (int failAt : {1, 3, 9}) {
    SCOPED_TRACE(failAt);
    // The failure number is captured by value because db_ keeps the factory beyond this loop pass.
    // Each open gets a new sink whose count starts at 0.
    db_.SetSinkFactory([failAt](const std::string& path) -> std::unique_ptr<DbSink> {
      return std::make_unique<FailingSink>(OpenFileSink(path), failAt);
    });
    ASSERT_EQ(db_.OpenDbFile(0, 1, DbFileKind::kSeasonSave, "saves\\keep"), kDbOk);
    db_.WriteTable(t);
    // The failed write is reported by the close, so a caller who ignores the result of WriteTable
    // still learns that nothing was saved.
    EXPECT_EQ(db_.CloseDbFile(), kDbCannotWrite);
    EXPECT_EQ(ReadFile(target), "old bytes");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "saves" / "keep.tmp"));
  }
  // A null factory brings back the normal file sink, and the same table then does replace the old
  // file. This shows that the earlier failures came from the sink and left db_ usable.
  db_.SetSinkFactory(nullptr);
  ASSERT_EQ(db_.OpenDbFile(0, 1, DbFileKind::kSeasonSave, "saves\\keep"), kDbOk);
  db_.WriteTable(t);
  EXPECT_EQ(db_.CloseDbFile(), kDbOk);
  EXPECT_NE(ReadFile(target), "old bytes");
}

TEST_F(dbfile, DeleteSaveRefusesNamesOutsideTheSavesFolder) {
  WriteFile(dir_.path() / "saves" / "mine", "x");
  WriteFile(dir_.path() / "victim", "x");
  std::filesystem::create_symlink(dir_.path() / "victim", dir_.path() / "saves" / "link");
  struct Case {
    const char* name;
    int expect;
  };
  // The order matters for the last two entries: the first "mine" deletes the file, the second
  // finds it gone and gets kDbAbsent. A separator of either kind, an empty name, ".." and a link
  // are refused before anything is deleted.
  for (const Case& c : {Case{"../victim", kDbBadArguments}, Case{"a/b", kDbBadArguments}, Case{"a\\b", kDbBadArguments},
                        Case{"", kDbBadArguments}, Case{"..", kDbBadArguments}, Case{"link", kDbBadArguments},
                        Case{"absent", kDbAbsent}, Case{"mine", kDbOk}, Case{"mine", kDbAbsent}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(db_.DeleteSave(c.name), c.expect);
  }
  // Neither the link nor the file it leads to may be touched by the refused calls.
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "victim"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.path() / "saves" / "link"));
}

TEST_F(dbfile, SettingsLineHoldsNinetyFiveWordsAndNoMarker) {
  std::array<std::int32_t, kSettingsWords> words;
  // Fills the words with -3 up to 91, so each has its own value and a shifted or swapped word
  // would be noticed.
  std::iota(words.begin(), words.end(), -3);
  ASSERT_EQ(db_.OpenDbFile(0, 1, DbFileKind::kSettingsSave, "saves\\settings"), kDbOk);
  db_.WriteSettings(words);
  ASSERT_EQ(db_.CloseDbFile(), kDbOk);
  const std::string bytes = ReadFile(dir_.path() / "saves" / "settings");
  // Guards the substr calls below, where size() - 2 would wrap round to a huge number on a shorter
  // file.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(bytes.find('\xBB'), std::string::npos);
  // Complementing twice gives the original text back, so the same helper decodes the line once its
  // CR LF is cut off.
  const std::string line = Complemented(bytes.substr(0, bytes.size() - 2));
  // 94 tabs separate 95 words; there is none behind the last word.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 94);
  EXPECT_EQ(line.substr(0, 6), "-3\t-2\t");
  std::array<std::int32_t, kSettingsWords> back{};
  ASSERT_EQ(db_.OpenDbFile(0, 0, DbFileKind::kSettingsSave, "saves\\settings"), kDbOk);
  EXPECT_EQ(db_.ReadSettings(back), kDbOk);
  EXPECT_EQ(back, words);
}

TEST_F(dbfile, HugeNumbersWrapWithoutOverflow) {
  // 400 nines fit no integer type. For this line the test asks only that it still fills a record,
  // and leaves the wrapped value open. In the second line the bad token must not disturb the field
  // after it, which reads 12.
  WriteLines("riv.dat", {std::string(400, '9') + "\t-" + std::string(300, '8'), "x\t12"});
  RivalryTable t;
  t.Create(2);
  Read("riv.dat", t);
  ASSERT_EQ(t.GetCount(), 2);
  EXPECT_EQ(t.GetRecord(1)->Get(RivalryRecord::teamA), 0);  // a token without digits reads 0
  EXPECT_EQ(t.GetRecord(1)->Get(RivalryRecord::teamB), 12);
}

TEST_F(dbfile, NoDebugDumpFileIsCreated) {
  // The relative name is looked up in the working directory, the second one in the scratch
  // directory.
  EXPECT_FALSE(std::filesystem::exists("dumpfile.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "dumpfile.txt"));
}

}  // namespace
}  // namespace league
