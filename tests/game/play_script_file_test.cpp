// The play-script image: read whole through the data-file locator, or the built-in
// image with one log line when the file cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/data_files.h"
#include "game/play_script_file.h"
#include "platform/log.h"
#include "support/scratch_dir.h"

namespace {

class PlayScriptFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_startup_ = core::DataFileLocator::StartupDir();
    saved_root_ = core::DataFileLocator::DataRoot();
    saved_built_in_ = game::PlayScriptFile::BuiltInImage();
    dir_ = scratch_.path();
    std::filesystem::create_directories(dir_ / "scripts");
    core::DataFileLocator::RecordStartup(dir_.string(), "");
  }
  void TearDown() override {
    core::DataFileLocator::RecordStartup(saved_startup_, saved_root_);
    game::PlayScriptFile::SetBuiltInImage(saved_built_in_);
  }
  support::ScratchDir scratch_;
  std::filesystem::path dir_;
  std::vector<std::uint8_t> saved_built_in_;
  std::string saved_startup_, saved_root_;
};

TEST_F(PlayScriptFileTest, MissingFileGivesTheBuiltInImageAndOneLogLine) {
  platform::LogCapture log;
  game::PlayScriptFile empty;
  EXPECT_TRUE(empty.image().empty());
  EXPECT_FALSE(empty.loaded_from_file());
  EXPECT_EQ(log.CountContaining("SCRIPTS.bin"), 1);

  game::PlayScriptFile::SetBuiltInImage({0x00});
  game::PlayScriptFile built_in;
  ASSERT_EQ(built_in.image().size(), 1u);
  EXPECT_EQ(built_in.image()[0], 0x00);
}

TEST_F(PlayScriptFileTest, ReadsTheWholeFile) {
  {
    std::ofstream out(dir_ / "scripts" / "SCRIPTS.bin", std::ios::binary);
    const char bytes[] = {20, 1, 2, 0, 5};  // nop 1, pick, then bytes no path reaches
    out.write(bytes, sizeof bytes);
  }
  platform::LogCapture log;
  game::PlayScriptFile file;
  EXPECT_TRUE(file.loaded_from_file());
  ASSERT_EQ(file.image().size(), 5u);
  EXPECT_EQ(file.image()[3], 0);
  EXPECT_EQ(file.image()[4], 5);
  EXPECT_EQ(log.CountContaining("SCRIPTS.bin"), 0);
}

TEST_F(PlayScriptFileTest, RefusedImageIsDroppedWithOneLogLine) {
  {
    std::ofstream out(dir_ / "scripts" / "SCRIPTS.bin", std::ios::binary);
    const char bytes[] = {20, 1, 1, 0x40, 0x00};  // nop 1, then a jump past the end
    out.write(bytes, sizeof bytes);
  }
  platform::LogCapture log;
  game::PlayScriptFile file;
  EXPECT_TRUE(file.loaded_from_file());
  EXPECT_TRUE(file.image().empty());
  EXPECT_EQ(log.CountContaining("target 0x0040 is outside the image"), 1);
  // Runs over the dropped image end at once and keep the behaviour.
  game::PlayScriptSituation s;
  s.behaviour = 3;
  game::FakePlayScriptContext context(s);
  file.machine().SetContext(&context);
  EXPECT_EQ(file.machine().Run(), 0);
  EXPECT_EQ(file.machine().GetResult(), 3);
}

}  // namespace
