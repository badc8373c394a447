/*
 * Builds small language files in memory and checks how LanguageTables registers, searches and
 * drops them, and which file names come from region, language and settings. MakeTable produces the
 * bytes, AddTable takes a pointer and size, and LookupTranslation, a free function, searches the
 * shared instance that Create and Destroy manage by counting users. The tables keep pointing into
 * the caller's bytes, so a buffer has to outlive the lookups that use it. Most tests run in a
 * fixture that starts with one user and removes all of them at the end; the last test does its own
 * counting.
 */
#include "core/language_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/byte_io.h"
#include "platform/log.h"

namespace {

using core::LanguageTables;
using core::LookupTranslation;

// A language file with the texts laid out after the entry table.
std::vector<std::uint8_t> MakeTable(const std::vector<std::pair<std::uint32_t, std::string>>& entries) {
  // The header takes 12 bytes: four magic bytes, a zero word and the signed entry count. Eight
  // bytes follow per entry, an id and a text offset.
  core::ByteWriter w;
  w.Bytes("XLAT", 4);
  w.U32(0);
  w.I32(static_cast<std::int32_t>(entries.size()));
  // Offsets count from the start of the file. With two entries the texts begin at 12 + 2 * 8 = 28.
  std::uint32_t offset = 12 + 8 * static_cast<std::uint32_t>(entries.size());
  for (const auto& [id, text] : entries) {
    w.U32(id);
    w.U32(offset);
    // The extra byte is the text's NUL: after "A1" at 28 the next text starts at 31.
    offset += static_cast<std::uint32_t>(text.size() + 1);
  }
  // The texts must go out in the order used for the offsets above, or ids would point at the wrong
  // text.
  for (const auto& entry : entries) w.CString(entry.second);
  return w.Take();
}

class LanguageTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageTables::Create(1);
    tables = LanguageTables::Get();
    ASSERT_NE(tables, nullptr);
  }
  // One Destroy removes one user, and a test may have called Create again, so the loop runs until
  // Get returns null. Otherwise an instance would leak into the next test.
  void TearDown() override {
    while (LanguageTables::Get()) LanguageTables::Destroy();
  }
  LanguageTables* tables = nullptr;
};

// The first letter of the code follows the region (0 P, 1 W, 2 O) and the second the language (0
// E, 2 G, 4 D, 9 J), so region 1 with language 2 gives "WG".
TEST_F(LanguageTablesTest, FileNamesFromRegionLanguageAndSetting) {
  struct Case {
    std::uint32_t region, language;
    const char* code;
    const char* master;
  };
  const Case cases[] = {
      {1, 2, "WG.lan", "Langh\\masterWG.lan"},
      {0, 9, "PJ.lan", "Langh\\masterPJ.lan"},
      {2, 0, "OE.lan", "Langh\\masterOE.lan"},
      {1, 4, "WD.lan", "Langh\\masterWD.lan"},
  };
  // A Create on a living instance would keep the old region, so the instance has to be gone before
  // the next case sets its own.
  for (const Case& c : cases) {
    while (LanguageTables::Get()) LanguageTables::Destroy();
    LanguageTables::Create(c.region);
    // The fixture's pointer went stale with the Destroy loop above; from here the test goes
    // through Get.
    LanguageTables* t = LanguageTables::Get();
    t->SetLanguage(c.language);
    EXPECT_STREQ(t->BuildFileCode(), c.code);
    EXPECT_EQ(core::LanguageMasterFileName("Langh", c.region, c.language), c.master);
  }
  // An out-of-range language is refused and the letter stays a real one.
  LanguageTables::Get()->SetLanguage(10);
  // The last case left region 1 and language 4, so refusing 10 must leave "WD" standing.
  EXPECT_STREQ(LanguageTables::Get()->BuildFileCode(), "WD.lan");

  // Game options language setting -> overlay file and language code.
  const std::pair<int, const char*> overlay[] = {
      {0, "langh\\RudivozE.lan"}, {1, "langh\\RudivozF.lan"}, {2, "langh\\RudivozG.lan"},
      {3, "langh\\RudivozD.lan"}, {7, "langh\\RudivozE.lan"}, {-1, "langh\\RudivozE.lan"}};
  // Settings outside 0 to 3, here 7 and -1, fall back to the same E file as setting 0.
  for (const auto& [setting, name] : overlay) EXPECT_EQ(core::OverlayLanguageFileName(setting), name);
  EXPECT_EQ(core::LanguageCodeForSetting(0), 0u);
  EXPECT_EQ(core::LanguageCodeForSetting(1), 1u);
  EXPECT_EQ(core::LanguageCodeForSetting(2), 2u);
  // The setting is not the language code itself: setting 3 maps to language 4, the one whose
  // letter is D.
  EXPECT_EQ(core::LanguageCodeForSetting(3), 4u);
}

// Id 2 is in both files on purpose, so the text that comes back tells which table was searched
// first.
TEST_F(LanguageTablesTest, LookupStartsAtTheTableOfTheLastHit) {
  EXPECT_STREQ(LookupTranslation(1), core::kTranslationMissing);

  auto a = MakeTable({{1, "A1"}, {2, "A2"}});
  auto b = MakeTable({{2, "B2"}, {3, "B3"}});
  ASSERT_TRUE(tables->AddTable(a.data(), a.size()));
  ASSERT_TRUE(tables->AddTable(b.data(), b.size()));

  EXPECT_STREQ(LookupTranslation(3), "B3");
  EXPECT_EQ(tables->current_slot(), 1);
  // The hit on id 3 left slot 1 current, so "B2" is found before "A2".
  EXPECT_STREQ(LookupTranslation(2), "B2");
  EXPECT_STREQ(LookupTranslation(1), "A1");
  EXPECT_EQ(tables->current_slot(), 0);
  EXPECT_STREQ(LookupTranslation(99), core::kTranslationMissing);
  // A miss leaves the current slot where the last hit put it.
  EXPECT_EQ(tables->current_slot(), 0);

  // Returned texts point into the caller's file.
  const char* text = LookupTranslation(1);
  EXPECT_GE(reinterpret_cast<const std::uint8_t*>(text), a.data());
  EXPECT_LT(reinterpret_cast<const std::uint8_t*>(text), a.data() + a.size());
}

TEST_F(LanguageTablesTest, FirstEntryOfAnIdWinsWithinAFile) {
  // The ids are unsorted and 5 appears twice, so the lookup may not rely on ascending or unique
  // ids. The largest 32-bit value is an ordinary id too.
  auto t = MakeTable({{5, "first"}, {4, "other"}, {5, "second"}, {0xFFFFFFFFu, "max"}});
  ASSERT_TRUE(tables->AddTable(t.data(), t.size()));
  EXPECT_STREQ(LookupTranslation(5), "first");
  EXPECT_STREQ(LookupTranslation(4), "other");
  EXPECT_STREQ(LookupTranslation(0xFFFFFFFFu), "max");
}

TEST_F(LanguageTablesTest, FourSlotsThenTheFreedSlotIsReused) {
  std::vector<std::vector<std::uint8_t>> files;
  for (std::uint32_t i = 0; i < 5; ++i) files.push_back(MakeTable({{i, "t" + std::to_string(i)}}));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(tables->AddTable(files[i].data(), files[i].size()));
  EXPECT_FALSE(tables->AddTable(files[4].data(), files[4].size()));
  EXPECT_STREQ(LookupTranslation(4), core::kTranslationMissing);

  // Removing null must not free a slot or disturb the four registered tables.
  tables->RemoveTable(nullptr);
  // A table is identified by the address of its data, the same pointer that was given to AddTable.
  tables->RemoveTable(files[1].data());
  EXPECT_STREQ(LookupTranslation(1), core::kTranslationMissing);
  EXPECT_TRUE(tables->AddTable(files[4].data(), files[4].size()));
  EXPECT_STREQ(LookupTranslation(4), "t4");
  // The hit on "t4" makes its slot current, which shows that the new table went into slot 1, the
  // one just freed.
  EXPECT_EQ(tables->current_slot(), 1);
  EXPECT_FALSE(tables->AddTable(nullptr, 12));
}

TEST_F(LanguageTablesTest, DamagedFilesAreRefusedWithOneLogLine) {
  auto good = MakeTable({{1, "one"}, {2, "two"}});
  // Each case edits its own copy, so good stays intact for the final check that four slots are
  // still free.
  auto with = [&](auto edit) {
    auto bytes = good;
    edit(bytes);
    return bytes;
  };
  // Writes a value low byte first at a given byte position, which lets a case overwrite a single
  // field.
  auto set_u32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  // The good file is 36 bytes: count at 8, second entry's offset at 24, texts from 28. Count 3
  // would stretch the entry table to 12 + 24 = 36 and leave no room for texts. For 2^31-1 the
  // table size, if wrapped to 32 bits, would come out as 4 and seem to fit.
  const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
      {"size 11", std::vector<std::uint8_t>(good.begin(), good.begin() + 11)},
      {"n past the end", with([&](auto& b) { set_u32(b, 8, 3); })},
      {"n = 2^31-1", with([&](auto& b) { set_u32(b, 8, 0x7FFFFFFFu); })},
      {"offset equal to the size", with([&](auto& b) { set_u32(b, 24, std::uint32_t(b.size())); })},
      {"last text without NUL", with([](auto& b) { b.back() = 'x'; })},
      {"XLAX", with([](auto& b) { b[3] = 'X'; })},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    platform::LogCapture log;
    EXPECT_FALSE(tables->AddTable(bytes.data(), bytes.size()));
    EXPECT_EQ(log.CountContaining("not registered"), 1);
    EXPECT_STREQ(LookupTranslation(1), core::kTranslationMissing);
  }
  // Nothing was registered: all four slots are still free.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(tables->AddTable(good.data(), good.size()));
}

TEST_F(LanguageTablesTest, CountOfZeroOrLessIsAnEmptyTable) {
  // The count is signed, so 0x80000000 is the most negative value rather than a huge table. The
  // file is just the 12-byte header.
  for (std::int32_t count : {0, -1, std::int32_t(0x80000000u)}) {
    core::ByteWriter w;
    w.Bytes("XLAT", 4);
    w.U32(0);
    w.I32(count);
    auto bytes = w.Take();
    EXPECT_TRUE(tables->AddTable(bytes.data(), bytes.size()));
    EXPECT_STREQ(LookupTranslation(0), core::kTranslationMissing);
    // The buffer dies at the end of this pass, so its table has to be removed first.
    tables->RemoveTable(bytes.data());
  }
}

TEST(LanguageTablesUsers, TheTablesLiveUntilTheLastUserGoes) {
  // A Destroy without users must leave the count at zero; the two Create calls below then need
  // exactly two Destroy calls.
  LanguageTables::Destroy();  // nothing to destroy
  LanguageTables::Create(1);
  LanguageTables::Create(2);
  ASSERT_NE(LanguageTables::Get(), nullptr);
  EXPECT_EQ(LanguageTables::Get()->region(), 1u);  // the first creator sets the region

  auto t = MakeTable({{7, "seven"}});
  ASSERT_TRUE(LanguageTables::Get()->AddTable(t.data(), t.size()));
  // One user remains, so the instance and its registered table both survive.
  LanguageTables::Destroy();
  ASSERT_NE(LanguageTables::Get(), nullptr);
  EXPECT_STREQ(LookupTranslation(7), "seven");
  LanguageTables::Destroy();
  EXPECT_EQ(LanguageTables::Get(), nullptr);
  EXPECT_STREQ(LookupTranslation(7), core::kTranslationMissing);
}

}  // namespace
