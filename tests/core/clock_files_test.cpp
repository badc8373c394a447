/*
 * Covers the millisecond clock, the lookup of data files and the byte reader and writer at their
 * limits. The clock test swaps in a time source it sets by hand. The file tests build a temporary
 * tree with a start-up directory and a data root, point the process-wide locator at it and restore
 * the earlier directories afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/byte_io.h"
#include "core/clock.h"
#include "core/data_files.h"
#include "core/data_path.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// The time FakeMs reports; it moves only when a test assigns it.
std::uint64_t g_fake_ms = 0;
std::uint64_t FakeMs() { return g_fake_ms; }

TEST(Clock, SinceIsSixtyFourBitAcrossTheThirtyTwoBitWrap) {
  core::MsClock::SetSource(&FakeMs);
  // Five ms before 2^32 to ten ms after it is 15 ms. The stamp and the start mark are taken at the
  // same reading, so both must give 15.
  g_fake_ms = (1ull << 32) - 5;
  const std::uint64_t stamp = core::MsClock::Now();
  core::MsClock::MarkStart();
  g_fake_ms = (1ull << 32) + 10;
  EXPECT_EQ(core::MsClock::Since(stamp), 15u);
  EXPECT_EQ(core::MsClock::ElapsedSinceStart(), 15u);
  // Takes the fake source out again, so later tests do not read a frozen clock.
  core::MsClock::SetSource(nullptr);
  const std::uint64_t a = core::MsClock::Now();
  EXPECT_GE(core::MsClock::Now(), a);
}

// A temporary tree with a start-up directory and a data root.
class FileTree : public ::testing::Test {
 protected:
  // SCRIPTS.bin exists in both directories with different contents, so a test can tell which one
  // was found; only_data.txt exists in the data root alone.
  void SetUp() override {
    saved_startup_ = core::DataFileLocator::StartupDir();
    saved_root_ = core::DataFileLocator::DataRoot();
    root_ = scratch_.path();
    fs::create_directories(root_ / "start" / "scripts");
    fs::create_directories(root_ / "data" / "scripts");
    Write(root_ / "start" / "scripts" / "SCRIPTS.bin", "startup");
    Write(root_ / "data" / "scripts" / "SCRIPTS.bin", "dataroot");
    Write(root_ / "data" / "only_data.txt", "0123456789");
    core::DataFileLocator::RecordStartup((root_ / "start").string(), (root_ / "data").string());
  }
  void TearDown() override { core::DataFileLocator::RecordStartup(saved_startup_, saved_root_); }
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // on return.
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  support::ScratchDir scratch_;
  fs::path root_;
  std::string saved_startup_, saved_root_;
};
using Locator = FileTree;
using Path = FileTree;

TEST_F(Locator, StartupDirectoryWinsOverTheDataRoot) {
  std::string path;
  // Backslashes work as separators. The result is 1 when found, and 0 with the path emptied when
  // not.
  ASSERT_EQ(core::DataFileLocator::ResolvePath("scripts\\SCRIPTS.bin", path), 1);
  EXPECT_EQ(fs::path(path), root_ / "start" / "scripts" / "SCRIPTS.bin");
  // Not in the start-up directory, so this succeeds only by falling back to the data root.
  std::FILE* f = core::DataFileLocator::Open("only_data.txt", "rb");
  ASSERT_NE(f, nullptr);
  core::FileClose(f);
  EXPECT_EQ(core::DataFileLocator::ResolvePath("missing.txt", path), 0);
  EXPECT_TRUE(path.empty());
}

TEST_F(Locator, SizeAndRangeReadsReportMissingAndShortFiles) {
  EXPECT_EQ(core::DataFileSize("only_data.txt"), 10);
  char buf[8] = {};
  // Offset 2, length 3: bytes 2 to 4 of "0123456789". Zero means success, and the zeroed buffer
  // ends the string.
  EXPECT_EQ(core::ReadDataFileRange("only_data.txt", buf, 2, 3), 0);
  EXPECT_EQ(std::string(buf), "234");
  // A missing file reports size 0, so the size alone does not tell it from an empty one.
  EXPECT_EQ(core::DataFileSize("missing.bin"), 0);
  EXPECT_NE(core::ReadDataFileRange("missing.bin", buf, 0, 4), 0);
  // Only 2 of the 4 bytes exist from offset 8, and a partial read counts as failure.
  EXPECT_NE(core::ReadDataFileRange("only_data.txt", buf, 8, 4), 0);  // short read
}

TEST_F(Path, CaseInsensitiveFallbackAndRefusals) {
  fs::remove(root_ / "start" / "scripts" / "SCRIPTS.bin");
  Write(root_ / "data" / "scripts" / "SCRIPTS.bin", "x");
  // Both parts differ in case from the names on disk; the path returned carries the spelling on
  // disk.
  std::optional<std::string> p = core::ResolveDataPath((root_ / "data").string(), "SCRIPTS\\Scripts.BIN");
  ASSERT_TRUE(p);
  EXPECT_EQ(fs::path(*p), root_ / "data" / "scripts" / "SCRIPTS.bin");
  // A file to create: directories matched, the last name kept as written.
  p = core::ResolveDataPath((root_ / "data").string(), "Scripts/New.SAV", core::PathUse::kCreate);
  ASSERT_TRUE(p);
  EXPECT_EQ(fs::path(*p), root_ / "data" / "scripts" / "New.SAV");
  // Refused are climbing above the root, even after first entering a directory, absolute paths,
  // drive letters and the empty name.
  for (const char* bad : {"../x", "/etc/passwd", "a\\..\\..\\b", "", "c:\\x", "scripts/../../x"}) {
    EXPECT_FALSE(core::ResolveDataPath((root_ / "data").string(), bad)) << bad;
    EXPECT_EQ(core::DataFileLocator::Open(bad, "rb"), nullptr) << bad;
  }
  // A directory that matches nothing makes the whole lookup fail.
  EXPECT_FALSE(core::ResolveDataPath((root_ / "data").string(), "nope/x.bin"));
}

TEST(Bytes, RoundTripAtEveryWidthAndBoundedReads) {
  core::ByteWriter w;
  w.U8(0xFE);
  w.I8(-3);
  w.U16(0xBEEF);
  w.I16(-30000);
  w.U32(0xDEADBEEF);
  w.I32(-2000000000);
  w.F32(-0.25f);
  w.CString("name");
  const std::vector<std::uint8_t> bytes = w.Take();
  core::ByteReader r(std::as_bytes(std::span(bytes)));
  EXPECT_EQ(r.U8(), 0xFE);
  EXPECT_EQ(r.I8(), -3);
  EXPECT_EQ(r.U16(), 0xBEEF);
  EXPECT_EQ(r.I16(), -30000);
  EXPECT_EQ(r.U32(), 0xDEADBEEFu);
  EXPECT_EQ(r.I32(), -2000000000);
  EXPECT_EQ(r.F32(), -0.25f);
  EXPECT_EQ(r.CString(), "name");
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.U32(), 0u);  // past the end: zero and failed
  EXPECT_FALSE(r.ok());

  core::ByteReader far(bytes.data(), bytes.size());
  EXPECT_FALSE(far.Seek(UINT64_MAX - 1));  // an offset near 2^64 does not wrap
  EXPECT_EQ(far.U8(), 0);
  EXPECT_FALSE(far.ok());
  core::ByteReader skip(bytes.data(), bytes.size());
  // From offset 1, adding SIZE_MAX would wrap round to 0 and look like a valid place, so Skip must
  // refuse it.
  skip.U8();
  EXPECT_FALSE(skip.Skip(SIZE_MAX));

  std::uint8_t fixed[6] = {};
  // Here the writer fills the caller's 6 bytes and cannot grow.
  core::ByteWriter fw{std::span<std::uint8_t>(fixed)};
  fw.U32(0x04030201);
  EXPECT_FALSE(fw.overflowed());
  fw.U32(7);  // does not fit: nothing stored
  EXPECT_TRUE(fw.overflowed());
  EXPECT_EQ(fw.size(), 4u);
  EXPECT_EQ(fixed[0], 1);
  // 4 + 4 exceeds 6, and the refused value leaves no partial bytes: its low byte 7 would have
  // landed here.
  EXPECT_EQ(fixed[4], 0);
}

}  // namespace
