// Record tables, record layouts and their line forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "league/db_file.h"
#include "league/league.h"
#include "league/records.h"

namespace league {
namespace {

// A table of RivalryRecords 0..n-1 whose teamA holds the record's number.
std::unique_ptr<RivalryTable> Numbered(int n, int capacity) {
  // n must not exceed capacity: Append gives null on a full table and its result is used here
  // unchecked.
  auto t = std::make_unique<RivalryTable>();
  t->Create(capacity);
  for (int i = 0; i < n; ++i) t->Append()->Set(RivalryRecord::teamA, 10 + i);
  return t;
}
std::string Contents(const RivalryTable& t) {
  // Walks only the counted records, so bytes left behind the count do not appear in the string.
  std::string s;
  for (const RivalryRecord& r : t) s += std::to_string(r.Get(RivalryRecord::teamA)) + " ";
  return s;
}

TEST(league_records, TableOperations) {
  struct Case {
    const char* name;
    int count, capacity;
    std::function<bool(RivalryTable&)> act;  // returns whether the call gave non-null
    bool expectResult;
    const char* expectContents;
  };
  const Case cases[] = {
      {"record -1 is null", 3, 5, [](RivalryTable& t) { return t.GetRecord(-1) != nullptr; }, false, "10 11 12 "},
      {"record count is null", 3, 5, [](RivalryTable& t) { return t.GetRecord(3) != nullptr; }, false, "10 11 12 "},
      {"record count-1 is the last", 3, 5, [](RivalryTable& t) { return t.GetRecord(2) == t.GetLast(); }, true,
       "10 11 12 "},
      {"append to a full table", 3, 3, [](RivalryTable& t) { return t.Append() != nullptr; }, false, "10 11 12 "},
      {"capacity 0 is always full", 0, 0, [](RivalryTable& t) { return t.Append() != nullptr; }, false, ""},
      {"insert just past the end appends", 2, 4,
       [](RivalryTable& t) {
         // With two records, begin() + 2 is the first free place. InsertAt accepts it and returns
         // that same address, so the block does not move.
         RivalryRecord* p = t.begin() + 2;
         RivalryRecord* r = t.InsertAt(p);
         if (r) r->Set(RivalryRecord::teamA, 99);
         return r == p;
       },
       true, "10 11 99 "},
      {"insert at 0 shifts up", 2, 4,
       [](RivalryTable& t) {
         // The new record takes index 0, while 10 and 11 move on to indexes 1 and 2.
         RivalryRecord* r = t.InsertAt(t.begin());
         r->Set(RivalryRecord::teamA, 99);
         return r == t.begin();
       },
       true, "99 10 11 "},
      {"insert into a full table", 2, 2, [](RivalryTable& t) { return t.InsertAt(t.begin()) != nullptr; }, false,
       "10 11 "},
      {"insert outside the block is refused", 2, 4, [](RivalryTable& t) { return t.InsertAt(t.begin() + 9) != nullptr; },
       false, "10 11 "},
      {"remove the last only lowers the count", 3, 5, [](RivalryTable& t) { return t.Remove(t.GetLast()) != nullptr; },
       true, "10 11 "},
      {"remove record 0 shifts down", 3, 5,
       [](RivalryTable& t) {
         // Remove returns the address it was given, which now holds the following record, here 11.
         RivalryRecord* p = t.begin();
         return t.Remove(p) == p;
       },
       true, "11 12 "},
      {"remove from an empty table", 0, 5, [](RivalryTable& t) { return t.Remove(t.begin()) != nullptr; }, false, ""},
      {"remove null", 2, 5, [](RivalryTable& t) { return t.Remove(nullptr) != nullptr; }, false, "10 11 "},
      {"remove outside the block is refused", 2, 5, [](RivalryTable& t) { return t.Remove(t.begin() + 7) != nullptr; },
       false, "10 11 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own table, so no case depends on what an earlier one did.
    auto t = Numbered(c.count, c.capacity);
    EXPECT_EQ(c.act(*t), c.expectResult);
    EXPECT_EQ(Contents(*t), c.expectContents);
  }
}

TEST(league_records, CreatedTablesAreZeroAndAppendZeroedClearsStaleBytes) {
  GameHeaderTable header;
  header.Create(1);
  // Raising the count makes record 0 reachable without an append, so the bytes checked are those
  // Create left there.
  header.SetCount(1);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(header.GetRecord(0)->bytes[i], 0);
  EXPECT_EQ(header.GetTableId(), 28);
  EXPECT_EQ(header.GetRecordSize(), 12);

  // The table holds 10 and 11. Removing the last one lowers the count but leaves the bytes of 11
  // in place, where the next Append finds them.
  auto t = Numbered(2, 4);
  t->Remove(t->GetLast());
  RivalryRecord* stale = t->Append();  // the plain append keeps what was there
  EXPECT_EQ(stale->Get(RivalryRecord::teamA), 11);
  t->Remove(stale);
  // Takes the same place as the stale record, but clears it before handing it out, so teamA reads
  // 0 and not 11.
  RivalryRecord* fresh = t->AppendZeroed();
  EXPECT_EQ(fresh->Get(RivalryRecord::teamA), 0);
}

TEST(league_records, LeagueFreesEverySlot) {
  League league;
  league.CreateSlot(slot::kSkaters, 1, 10);
  league.CreateSlot(slot::kUserGameLines, 17, 12);
  // Get checks the class of the table in the slot: the same slot gives the table as SkaterTable
  // and null as GoalieTable.
  EXPECT_NE(league.Get<SkaterTable>(slot::kSkaters), nullptr);
  EXPECT_EQ(league.Get<GoalieTable>(slot::kSkaters), nullptr);  // wrong class
  EXPECT_EQ(league.Slot(0), nullptr);
  EXPECT_EQ(league.Slot(49), nullptr);
  league.FreeTables();
  for (int n = 1; n <= slot::kCount; ++n) EXPECT_EQ(league.Slot(n), nullptr);
}

// Every field of every kind, set to its smallest and largest value, leaves every
// other field and text unchanged and reads back as set.
TEST(league_records, EachFieldOwnsItsBits) {
  for (const RecordLayout* layout : AllLayouts()) {
    SCOPED_TRACE(layout->kindName);
    // The base record gets a different pattern in its fields, so that a write which spills into a
    // neighbour is noticed.
    std::vector<std::uint8_t> base(layout->size, 0);
    int k = 0;
    for (const FieldDesc& f : layout->fields) {
      ++k;
      if (f.IsText()) {
        // The text is one character shorter than the field, which leaves room for its terminator.
        SetText(base.data(), f, std::string(f.width - 1u, static_cast<char>('a' + k % 26)));
      } else {
        // The offset from the minimum is held within half the mask, so it stays in range. For a
        // mask of 63 and k = 1 it is (21 + 1) & 31 = 22.
        SetField(base.data(), f, f.MinValue() + static_cast<std::int32_t>((f.Mask() / 3u + k) & (f.Mask() >> 1)));
      }
    }
    for (const FieldDesc& f : layout->fields) {
      SCOPED_TRACE(f.name);
      for (int extreme = 0; extreme < 2; ++extreme) {
        // Every extreme starts from a new copy of the base, so only one field differs from it at a
        // time.
        std::vector<std::uint8_t> rec = base;
        if (f.IsText()) {
          // The texts tried are the empty one and one of width + 5 letters, which must be cut to
          // width - 1.
          const std::string text = extreme ? std::string(f.width + 5u, 'Z') : std::string();
          SetText(rec.data(), f, text);
          EXPECT_EQ(GetText(rec.data(), f), text.substr(0, f.width - 1u));
        } else {
          const std::int32_t v = extreme ? f.MaxValue() : f.MinValue();
          SetField(rec.data(), f, v);
          EXPECT_EQ(GetField(rec.data(), f), v);
        }
        for (const FieldDesc& g : layout->fields) {
          if (&g == &f) continue;
          if (g.IsText())
            EXPECT_EQ(GetText(rec.data(), g), GetText(base.data(), g)) << g.name;
          else
            EXPECT_EQ(GetField(rec.data(), g), GetField(base.data(), g)) << g.name;
        }
      }
    }
  }
}

// Parses one line (as plain text) into a record of the id, and formats it back.
class LineForms : public ::testing::Test {
 protected:
  // The root need not exist, because these tests hand their lines to the DbFile directly and open
  // no file.
  LineForms() : resolver_("/nonexistent"), db_(resolver_) {}
  template <class R>
  R Parse(const std::string& line) {
    R r;
    // Cleared first, since a field the parser does not set would otherwise hold whatever was on
    // the stack.
    std::memset(r.bytes, 0, sizeof r.bytes);
    db_.SetLine(line);
    db_.BeginParse();
    db_.ParseRecordLine(r.bytes, R::kTableId);
    return r;
  }
  template <class R>
  std::string Format(const R& r) {
    db_.BeginFormat();
    db_.FormatFields(R::kLayout, r.bytes);
    std::string s(db_.Line());
    // Drops the last character of the formatted line, which the expected strings do not have. The
    // check matters because pop_back on an empty string is undefined.
    if (!s.empty()) s.pop_back();
    return s;
  }
  RootPathResolver resolver_;
  DbFile db_;
};

std::string SkaterLine(int rating, int feet, int inches) {
  // Fields 1 to 9 are written here. The loops below fill the rest up to field 49 with zeros,
  // except field 24, which carries the rating.
  std::string line = "7\t1\tAnn\tBo\t2\t0\t" + std::to_string(feet) + "\t" + std::to_string(inches) + "\t200";
  for (int i = 10; i <= 23; ++i) line += "\t0";
  line += "\t" + std::to_string(rating);  // line 24, R1
  for (int i = 25; i <= 49; ++i) line += "\t0";
  return line;
}

TEST_F(LineForms, SkaterRatingsWrapInTheirSixBits) {
  // The stored value is (given - 40) & 63, and 40 is added back on reading. 104 gives 64 & 63 = 0
  // and so comes back as 40, while 103 gives 63, the highest that survives.
  for (auto [given, stored, written] : {std::tuple{40, 0u, 40}, {104, 0u, 40}, {103, 63u, 103}, {75, 35u, 75}}) {
    SCOPED_TRACE(given);
    SkaterRecord s = Parse<SkaterRecord>(SkaterLine(given, 6, 1));
    EXPECT_EQ(s.GetRaw(SkaterRecord::R1), stored);
    EXPECT_EQ(s.Get(SkaterRecord::R1), written);
    EXPECT_EQ(s.Get(SkaterRecord::heightFeet), 6);
    EXPECT_EQ(s.Get(SkaterRecord::heightInches), 1);
    EXPECT_EQ(s.Get(SkaterRecord::weight), 200);
    // Weight is stored halved: 200 in the line is 100 in the bits.
    EXPECT_EQ(s.GetRaw(SkaterRecord::weight), 100u);
  }
}

TEST_F(LineForms, GoalieReaderForcesPositionAndFlags) {
  std::string line = "2001\t1\tCal\tDe\t\t\t0\t1\t1\t2\t190";
  // Fields 12 to 14 and field 18 are left empty, the others up to 30 are 0.
  for (int i = 12; i <= 30; ++i) line += (i >= 12 && i <= 14) || i == 18 ? "\t" : "\t0";
  line += "\t2\t0\t0\t0\t0\t0\t0";  // goalie flags, the first read as 2
  for (int i = 38; i <= 43; ++i) line += "\t0";
  GoalieRecord g = Parse<GoalieRecord>(line);
  // Neither 6 nor 99 occurs in the line, so both values come from the reader and not from the
  // input.
  EXPECT_EQ(g.Get(GoalieRecord::position), 6);
  EXPECT_EQ(g.Get(GoalieRecord::value25), 99);
  // A goalie flag is a single yes or no: the 2 in the line is taken as 1, and the line written
  // back has 1 as well.
  EXPECT_EQ(g.Get(GoalieRecord::goalieFlag0), 1);
  const std::string out = Format(g);
  EXPECT_NE(out.find("\t1\t0\t0\t0\t0\t0\t0\t"), std::string::npos) << out;
}

TEST_F(LineForms, ScheduleFirstGoalAndNeededFlag) {
  // Field 8 = -1: the away team scored first, so the bit stays clear.
  ScheduleRecord a = Parse<ScheduleRecord>("3\t4\t5\t2\t1\t0\t-1\t-1\t0\t1\t1");
  EXPECT_EQ(a.Get(ScheduleRecord::homeScoredFirst), 0);
  EXPECT_EQ(a.Get(ScheduleRecord::leadAfterPeriod2), -1);
  EXPECT_EQ(a.Get(ScheduleRecord::notNeeded), 0);
  EXPECT_EQ(Format(a), "3\t4\t5\t2\t1\t0\t-1\t-1\t0\t1\t1");
  // No goals: field 8 is written 0 even with the bit set.
  ScheduleRecord b = Parse<ScheduleRecord>("3\t4\t5\t0\t0\t0\t0\t1\t0\t0\t0");
  EXPECT_EQ(b.Get(ScheduleRecord::homeScoredFirst), 1);
  // The bit is the reverse of the line: a ends in 1 1 and leaves it clear, b ends in 0 0 and sets
  // it.
  EXPECT_EQ(b.Get(ScheduleRecord::notNeeded), 1);
  EXPECT_EQ(Format(b), "3\t4\t5\t0\t0\t0\t0\t0\t0\t0\t0");
}

TEST_F(LineForms, ScaledFields) {
  GoalieSeasonLine g = Parse<GoalieSeasonLine>("2001\t3\t180\t12\t1\t1\t0\t4\t5\t70\t0");
  // Kept in units of five with the remainder dropped: 12 becomes 2 units, which are written back
  // as 10.
  EXPECT_EQ(g.Get(GoalieSeasonLine::regulationUnits), 2);
  EXPECT_EQ(Format(g), "2001\t3\t180\t10\t1\t1\t0\t4\t5\t70\t0");
  LocationRecord l = Parse<LocationRecord>("3\tHall\tTown\tAB\tAB\t15000\t1\t1930");
  // Kept in tens, so 1930 is held as 193 and written as 1930 again.
  EXPECT_EQ(l.Get(LocationRecord::startTime), 193);
  EXPECT_EQ(Format(l), "3\tHall\tTown\tAB\tAB\t15000\t1\t1930");
}

TEST(league_records, GameSkaterWeight) {
  // The field is half the stored weight, with halves going to the even number: 91 gives 46 and 101
  // gives 50. It has seven bits, so 255 stops at 127. Bits 24 to 31 read as twice the field.
  for (auto [stored, field, bits24to31] : {std::tuple{90, 45, 90}, {0, 0, 0}, {255, 127, 254}, {91, 46, 92}, {101, 50, 100}}) {
    SCOPED_TRACE(stored);
    GameSkater s;
    // All other bits start as ones, so a write that strays outside the weight would clear some of
    // them.
    std::memset(s.bytes, 0xFF, sizeof s.bytes);
    s.SetRaw(GameSkater::weight, 0);
    s.bytes[3] &= 0xFE;  // bit 24 is clear in a built record
    s.SetWeightFromStored(stored);
    EXPECT_EQ(s.Get(GameSkater::weight), field);
    EXPECT_EQ(s.WeightBits24To31(), bits24to31);
    EXPECT_EQ(s.Get(GameSkater::secondNumber), 0xFFF);  // neighbours untouched
  }
}

}  // namespace
}  // namespace league
