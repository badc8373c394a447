// Texts by id: the engine's master table chosen by directory and language, loaded,
// registered with the language tables and given back, and lookups that fall through to
// the tables of other users.
#include "gui/language_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/block_heap.h"
#include "core/byte_io.h"
#include "core/language_tables.h"
#include "platform/log.h"
#include "support/data_root.h"
#include "support/language_file.h"
#include "support/scratch_dir.h"

namespace gui_test {
namespace {

class LanguageTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetLogQuiet(true);
    ASSERT_NE(core::CreateCoreHeap(), nullptr);
    ASSERT_EQ(core::LanguageTables::Get(), nullptr);
    std::filesystem::create_directories(scratch / "Langh");
  }
  void TearDown() override { platform::SetLogQuiet(false); }
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) { WriteFile(scratch / name, bytes); }

  support::ScratchDir scratch;
  support::ScopedDataRoot root{scratch.str()};
};

TEST_F(LanguageTextTest, TheMasterOfTheLanguageAnswersAndAChangeReplacesIt) {
  Write("Langh/masterWE.lan", LanguageFile({{10, "Play"}, {11, "Quit"}}));
  Write("Langh/masterWF.lan", LanguageFile({{10, "Jouer"}}));
  {
    gui::LanguageText texts;
    texts.SetLanguage("Langh", 0);
    EXPECT_TRUE(texts.master_registered());
    EXPECT_STREQ(texts.GetText(10), "Play");
    EXPECT_STREQ(texts.GetText(0), ".");
    texts.SetLanguage("Langh", 1);
    EXPECT_STREQ(texts.GetText(10), "Jouer");
    EXPECT_STREQ(texts.GetText(11), core::kTranslationMissing) << "the first master is gone";
    EXPECT_STREQ(texts.GetText(0), ".");
  }
  EXPECT_EQ(core::LanguageTables::Get(), nullptr);
}

TEST_F(LanguageTextTest, AMissingOrForeignMasterFallsThroughToOtherTables) {
  Write("Langh/masterWE.lan", {'N', 'O', 'P', 'E', 0, 0, 0, 0, 0, 0, 0, 0});
  // Another user's table (the overlays'), registered before the engine comes and
  // still there after it goes.
  core::LanguageTables::Create(1);
  const std::vector<std::uint8_t> overlay = LanguageFile({{20, "Goal"}});
  ASSERT_TRUE(core::LanguageTables::Get()->AddTable(overlay.data(), overlay.size()));
  {
    gui::LanguageText texts;
    texts.SetLanguage("Langh", 0);
    EXPECT_NE(texts.master(), nullptr) << "the file is loaded";
    EXPECT_FALSE(texts.master_registered()) << "but it is no language table";
    EXPECT_STREQ(texts.GetText(20), "Goal");
    texts.SetLanguage("Langh", 1);  // no French master at all
    EXPECT_EQ(texts.master(), nullptr);
    EXPECT_STREQ(texts.GetText(20), "Goal");
    EXPECT_STREQ(texts.GetText(21), core::kTranslationMissing);
  }
  ASSERT_NE(core::LanguageTables::Get(), nullptr);
  EXPECT_STREQ(core::LanguageTables::Get()->Lookup(20), "Goal");
  core::LanguageTables::Get()->RemoveTable(overlay.data());
  core::LanguageTables::Destroy();
}

TEST_F(LanguageTextTest, WithoutTablesATextIsEmptyNeverNull) {
  gui::LanguageText texts;
  core::LanguageTables::Destroy();  // the tables go while the object lives
  EXPECT_STREQ(texts.GetText(5), "");
  EXPECT_STREQ(texts.GetText(0), ".");
  core::LanguageTables::Create(1);  // the user the destructor gives back
}

TEST(LanguageTextData, TheBuildsEnglishMasterResolves) {
  platform::SetLogQuiet(true);
  ASSERT_NE(core::CreateCoreHeap(), nullptr);
  support::ScopedDataRoot root{"", GLACIER_DATA_DIR};
  {
    gui::LanguageText texts;
    texts.SetLanguage("Langh", 0);  // "Langh\masterWE.lan" as the game names it
    EXPECT_TRUE(texts.master_registered());
  }
  platform::SetLogQuiet(false);
}

}  // namespace
}  // namespace gui_test
