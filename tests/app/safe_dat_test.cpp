// The display-start guard file: what counts as "left set", how it is written, and that a
// link at its place or an unwritable place never hurts.
#include "app/safe_dat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/log.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class SafeDat : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the running test's name, so tests of this fixture don't share files, and
    // it is emptied first so a file from an earlier run can't change the result.
    root = fs::path(GLACIER_SCRATCH_DIR) / (std::string("safe_dat_") + info->name());
    fs::remove_all(root);
    fs::create_directories(root);
    file = root / "safe.dat";
  }
  fs::path root, file;
};

TEST_F(SafeDat, OnlyTheByteOneAfterWhiteSpaceCounts) {
  struct Row {
    const char* what;
    bool exists;
    // Built with explicit lengths where needed: as a plain C string the byte 0 row would collapse
    // into the empty one.
    std::string content;
    bool left_set;
  };
  // In the last row kReadLimit spaces push the 1 to offset kReadLimit, the first byte past the
  // limit.
  const Row rows[] = {
      {"missing", false, "", false},
      {"empty", true, "", false},
      {"byte 1", true, std::string(1, '\x01'), true},
      {"byte 0", true, std::string(1, '\0'), false},
      {"the character 1", true, "1", false},
      {"white space first", true, std::string(" \t\r\n\x01", 5), true},
      {"byte 1 then more", true, std::string("\x01zz", 3), true},
      {"byte 1 beyond the read limit", true, std::string(SafeDatGuard::kReadLimit, ' ') + '\x01', false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(file);
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the guard looks.
    if (row.exists) std::ofstream(file, std::ios::binary) << row.content;
    EXPECT_EQ(SafeDatGuard(file.string()).WasLeftSet(), row.left_set);
  }
}

TEST_F(SafeDat, SetAndClearWriteExactlyOneByteReadableOnlyByTheUser) {
  // 21 bytes of old text: the one-byte comparisons below fail if a write leaves a tail behind.
  std::ofstream(file, std::ios::binary) << "left over from before";
  SafeDatGuard guard(file.string());
  guard.Set();
  EXPECT_EQ(Read(file), std::string(1, '\x01'));
  EXPECT_TRUE(guard.is_set());
  EXPECT_TRUE(SafeDatGuard(file.string()).WasLeftSet());
  guard.Clear();
  EXPECT_EQ(Read(file), std::string(1, '\0'));
  EXPECT_FALSE(guard.is_set());
  // With the file gone, Set has to create it, so the permissions checked are the guard's own and
  // not those of the test's stream.
  fs::remove(file);
  guard.Set();
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SafeDat, ALinkIsNeverFollowed) {
  const fs::path target = root / "target";
  // The target holds 1, so following the link would make WasLeftSet true, and Clear would turn the
  // byte to 0.
  std::ofstream(target, std::ios::binary) << '\x01';
  fs::create_symlink(target, file);
  platform::LogCapture log;
  SafeDatGuard guard(file.string());
  EXPECT_FALSE(guard.WasLeftSet());
  guard.Set();
  guard.Clear();
  EXPECT_EQ(Read(target), std::string(1, '\x01')) << "the link's target is untouched";
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(log.CountContaining("Cannot write the display-start guard"), 1);
}

TEST_F(SafeDat, AnUnwritablePlaceCostsOneLogLine) {
  // A regular file stands where a folder is needed, so opening the path fails even for a user whom
  // permission bits don't stop.
  std::ofstream(root / "not_a_folder") << "x";
  platform::LogCapture log;
  SafeDatGuard guard((root / "not_a_folder" / "safe.dat").string());
  guard.Set();
  guard.Clear();
  guard.Set();
  EXPECT_FALSE(guard.WasLeftSet());
  EXPECT_EQ(log.CountContaining("Cannot write the display-start guard"), 1);
}

}  // namespace
}  // namespace app
