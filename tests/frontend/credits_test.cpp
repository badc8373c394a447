// The credits screen (8): the seven sections in a drawn order, each file read whole (at
// most 4096 bytes) and answered a line at a time in increasing order, long lines cut,
// a missing file showing nothing, and positions outside the order showing no title.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "frontend/fe_credits.h"
#include "frontend_fixture.h"
#include "support/data_root.h"
#include "support/scratch_dir.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kSectionCell = 26352, kSectionRow = 26353, kSection = 26354, kTitleGo = 26375,
                        kScroll = 26377, kLine = 26379, kLineRow = 26380, kTitle = 26381;

class Credits : public FrontEndTest {
 protected:
  // The scratch folder is the first the locator tries, before the built data.
  void Write(const std::string& file, const std::string& text) {
    std::filesystem::create_directories(scratch.path() / "credits");
    std::ofstream(scratch.path() / "credits" / file, std::ios::binary) << text;
  }
  void Open() {
    ASSERT_TRUE(RunUntilShown(73));
    Forward(2);
    ASSERT_TRUE(RunUntilShown(2));
    Forward(frontend::kCreditsScreen);
    ASSERT_TRUE(RunUntilShown(frontend::kCreditsScreen));
  }
  // Shows the section titled `title`; false when the order lacks it.
  static bool Show(const std::string& title) {
    for (int row = 0; row < 7; ++row) {
      SetInt(kSectionRow, static_cast<std::uint32_t>(row));
      if (GetText(kSectionCell) == title) {
        SetInt(kSection, static_cast<std::uint32_t>(row));
        return true;
      }
    }
    return false;
  }
  static std::string Line(int n) {
    SetInt(kLineRow, static_cast<std::uint32_t>(n));
    return GetText(kLine);
  }

  support::ScratchDir scratch;
  support::ScopedDataRoot files{scratch.path().string(), GLACIER_DATA_DIR};
};

TEST_F(Credits, SevenSectionsInADrawnOrder) {
  Open();
  std::set<std::string> titles;
  for (int row = 0; row < 7; ++row) {
    SetInt(kSectionRow, static_cast<std::uint32_t>(row));
    titles.insert(GetText(kSectionCell));
  }
  EXPECT_EQ(titles, (std::set<std::string>{"Programming", "Art", "Production", "Opal3D", "Sound", "Testing", "Tools"}));
  for (const std::uint32_t outside : {7u, 8u, 100u, 0xFFFFFFFFu}) {
    SetInt(kSectionRow, outside);
    EXPECT_STREQ(GetText(kSectionCell), "") << outside;
    SetInt(kSection, outside);
    SetInt(kTitleGo, 1);
    EXPECT_STREQ(GetText(kTitle), "") << "no title for position " << outside;
    EXPECT_EQ(Line(0), "") << "and no lines";
  }
  ASSERT_TRUE(Show("Opal3D"));
  SetInt(kTitleGo, 1);
  EXPECT_STREQ(GetText(kTitle), "Opal3D");
}

TEST_F(Credits, LinesAreReadInOrderAndCut) {
  const std::string long_line(200, 'x');
  Write("prog.txt", "first\n\nthird\n" + long_line + "\nlast without a newline");
  Open();
  ASSERT_TRUE(Show("Programming"));
  EXPECT_EQ(Line(0), "first");
  EXPECT_EQ(Line(1), " ") << "a blank line shows, so the list goes on";
  EXPECT_EQ(Line(2), "third");
  EXPECT_EQ(Line(3), std::string(79, 'x')) << "cut at 79 characters";
  EXPECT_EQ(Line(4), "last without a newline") << "the rest of the long line is skipped, not carried";
  EXPECT_EQ(Line(5), "");
  EXPECT_EQ(GetInt(kScroll), 0);
  // Line 0 reads the file again; a line asked after a later one is not rescanned.
  EXPECT_EQ(Line(0), "first");
  EXPECT_EQ(Line(2), "third");
  EXPECT_EQ(Line(1), "");

  // An empty file shows nothing.
  ASSERT_TRUE(Show("Testing"));
  Write("qa.txt", "");
  EXPECT_EQ(Line(0), "");
}

TEST_F(Credits, AFileIsReadToItsFirst4096Bytes) {
  // 60 lines of 99 characters: the 4096 bytes end inside line 40.
  std::string text;
  for (int i = 0; i < 60; ++i) text += std::string(98, static_cast<char>('a' + i % 26)) + "\n";
  Write("sound.txt", text);
  std::array<char, 4096> buffer{};
  frontend::LoadCreditsFile(4, buffer);
  EXPECT_EQ(std::string(buffer.data(), 99), text.substr(0, 99));
  EXPECT_EQ(buffer[4095], text[4095]);
  frontend::LoadCreditsFile(9, buffer);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == 0; })) << "no file: zeroed";
  frontend::LoadCreditsFile(77, buffer);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == 0; }));

  Open();
  ASSERT_TRUE(Show("Sound"));
  int lines = 0;
  while (!Line(lines).empty()) ++lines;
  EXPECT_EQ(lines, 42) << "41 whole lines and the part of the 42nd within 4096 bytes";
  EXPECT_EQ(GetInt(kScroll), 42 - 12);
}

}  // namespace
}  // namespace frontend_test
