// Programs started from a folder that holds no data still find their data files under
// the data root beside the executable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/scratch_dir.h"

namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DataRoot, SimrunStartedElsewhereReadsTheAnimationTableUnderTheDataRoot) {
  support::ScratchDir scratch;
  const std::filesystem::path log = scratch / "simrun.log";
  const std::string command =
      "cd '" + scratch.str() + "' && '" + GLACIER_SIMRUN + "' --frames 1 >/dev/null 2>'" + log.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll(log);
  const std::string text = ReadAll(log);
  const std::string expected =
      "Animation table: " + (std::filesystem::path(GLACIER_DATA_DIR) / "art/players/anim_win.o3d").string();
  EXPECT_NE(text.find(expected), std::string::npos) << text;
}

}  // namespace
