/*
 * Exercises the queued file layer: opening, reading by sectors of 2048 bytes, whole-file loads,
 * short reads and a full request ring. FilesTest runs it on an in-memory backend that records its
 * calls, while an observer notes the requests by kind, so tests can check both the steps queued
 * and the reads they cause. Queued work advances through RunFileRequests or WaitFileRequests, and
 * buffers must stay alive until it is done. The last test uses the disk backend with a real file
 * and two threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/data_files.h"
#include "core/timer_wheel.h"
#include "support/recording_backend.h"
#include "support/scratch_dir.h"

namespace {

using support::RecordingBackend;

std::vector<std::string> g_requests;
// Names a request by comparing its function pointer; for reads and copies the third argument is
// the byte count.
void Observe(const core::FileRequest& r) {
  std::string name = r.function == &core::FileReadRequest    ? "read " + std::to_string(r.c)
                     : r.function == &core::CopyBytesRequest ? "copy " + std::to_string(r.c)
                     : r.function == &core::FreeBlockRequest ? "free"
                     : r.function == &core::FileCloseRequest ? "close"
                                                             : "other";
  g_requests.push_back(name);
}

// Letters that repeat every 26 bytes. 2048 is not a multiple of 26, so swapping two neighbouring
// sectors changes the data and the comparison fails.
std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
  return s;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::InitCoreLibrary();
    // The timer nodes are needed because the file layer schedules its poll on the timer wheel when
    // work is left over.
    core::InitTimerNodePool(40);
    core::InitFileSystem(&backend_);
    core::SetFileRequestObserver(&Observe);
    g_requests.clear();
  }
  void TearDown() override {
    // The order matters: requests finish while the backend is still there, the wheel turns before
    // its node pool goes, and the heap is checked just before it is destroyed.
    core::WaitFileRequests();
    core::SetFileRequestObserver(nullptr);
    core::ShutdownFileSystem();
    core::g_MainTimerWheel.Advance(core::g_MainTimerWheel.current_tick() + 2);  // lets the poll release itself
    core::DestroyTimerNodePool();
    EXPECT_EQ(core::g_CoreHeap->Check(), "");
    core::DestroyCoreHeap();
  }
  RecordingBackend backend_;
};
using Files = FilesTest;

// 5000 bytes are two whole sectors (4096) and 904 more. The tail is read as a full sector into a
// temporary block, its 904 bytes are copied over and the block is freed. A size of 4096 has no
// tail, and an empty file needs no read yet still gives a buffer.
TEST_F(Files, WholeFileLoadsQueueTheSectorSteps) {
  struct Case {
    std::size_t size;
    std::vector<std::string> requests;
  } cases[] = {
      {5000, {"read 4096", "read 2048", "copy 904", "free", "close", "free"}},
      {4096, {"read 4096", "close", "free"}},
      {0, {"close", "free"}},
  };
  for (const Case& c : cases) {
    g_requests.clear();
    backend_.files["art/f.bin"] = Pattern(c.size);
    // Starts at a wrong value so that the empty file shows the size really is written.
    std::uint64_t size = 99;
    void* buffer = core::LoadWholeFile("art\\f.bin", nullptr, &size);
    ASSERT_NE(buffer, nullptr) << c.size;
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(g_requests, c.requests) << c.size;
    EXPECT_EQ(std::memcmp(buffer, backend_.files["art/f.bin"].data(), c.size), 0);
    core::g_CoreHeap->Free(buffer);
  }
  EXPECT_EQ(core::PendingFileRequests(), 0);
}

TEST_F(Files, ReadsMoveEightSectorsThenFourPerRun) {
  backend_.files["big.bin"] = Pattern(20 * 2048);
  std::vector<char> buffer(20 * 2048);
  core::CoreFile* f = core::CoreFile::Open("big.bin");
  ASSERT_NE(f, nullptr);
  // Drops the open, so that only the calls of the read are counted.
  backend_.calls.clear();
  f->QueueRead(buffer.data(), buffer.size());
  // Queueing already performs two reads of 8192 bytes, which is sectors 0 to 7.
  EXPECT_EQ(backend_.calls, (std::vector<std::string>{"seek 0", "read 8192", "read 8192"}));
  EXPECT_NE(core::g_PollFileRequestsNode, nullptr);  // work left: the poll is scheduled
  EXPECT_EQ(core::RunFileRequests(), 0);  // sectors 8..11
  EXPECT_EQ(backend_.calls.size(), 4u);
  EXPECT_EQ(core::RunFileRequests(), 0);  // 12..15
  EXPECT_EQ(core::RunFileRequests(), 0);  // 16..19
  // The run that moves the last sectors still returns 0; only the next one, finding nothing to do,
  // returns 1.
  EXPECT_EQ(core::RunFileRequests(), 1);  // none left: done
  EXPECT_EQ(backend_.calls.size(), 6u);
  f->QueueClose();
  EXPECT_EQ(std::memcmp(buffer.data(), backend_.files["big.bin"].data(), buffer.size()), 0);
}

TEST_F(Files, WholeFileLoadsReadStraightIntoTheBuffer) {
  // LoadWholeFile waits for its data, so the whole sectors go in one read; the
  // queued form keeps the ring's small steps.
  backend_.files["big.bin"] = Pattern(20 * 2048 + 100);
  backend_.calls.clear();
  std::uint64_t size = 0;
  void* buffer = core::LoadWholeFile("big.bin", nullptr, &size);
  ASSERT_NE(buffer, nullptr);
  // The 20 whole sectors are 40960 bytes in one read. The last 100 bytes are fetched by a separate
  // sector read at offset 40960.
  EXPECT_EQ(backend_.calls, (std::vector<std::string>{"open big.bin", "seek 0", "read 40960", "seek 40960", "read 2048", "close"}));
  EXPECT_EQ(std::memcmp(buffer, backend_.files["big.bin"].data(), size), 0);
  core::g_CoreHeap->Free(buffer);

  backend_.calls.clear();
  core::FileLoadResult result;
  buffer = core::QueueLoadWholeFile("big.bin", nullptr, &size, &result);
  // The queued form hands back the buffer before its data is there, so the contents may be used
  // only after the wait.
  core::WaitFileRequests();
  ASSERT_TRUE(result.done);
  // 40960 / 8192 = 5 reads for the same whole sectors.
  EXPECT_EQ(std::count(backend_.calls.begin(), backend_.calls.end(), "read 8192"), 5);
  EXPECT_EQ(std::memcmp(buffer, backend_.files["big.bin"].data(), size), 0);
  core::g_CoreHeap->Free(buffer);
}

TEST_F(Files, CallersPathIsCopiedAndLeftUnchanged) {
  backend_.files["art/Fe/x.bin"] = "xyz";
  const char* literal = "art/Fe/x.bin";
  core::CoreFile* a = core::CoreFile::Open(literal);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(literal, "art/Fe/x.bin");
  char* heap_path = new char[32];
  std::strcpy(heap_path, "art\\Fe\\x.bin");
  core::CoreFile* b = core::CoreFile::Open(heap_path);
  // Freed before the file is used, so path() below must come from the file's own copy, with the
  // backslashes turned into slashes.
  delete[] heap_path;
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->path(), "art/Fe/x.bin");
  EXPECT_EQ(b->GetSize(), 3u);
  a->QueueClose();
  b->QueueClose();
  // A missing file gives size 0 here and a null pointer from the load below.
  EXPECT_EQ(core::QueryFileSize("missing.bin"), 0u);
  EXPECT_EQ(core::CoreFile::Open("../x.bin"), nullptr);
  EXPECT_EQ(core::LoadWholeFile("missing.bin", nullptr, nullptr), nullptr);
}

TEST_F(Files, ShortReadsFailTheLoad) {
  backend_.files["s.bin"] = Pattern(5000);
  backend_.short_by = 10;
  std::uint64_t size = 0;
  EXPECT_EQ(core::LoadWholeFile("s.bin", nullptr, &size), nullptr);
  // The failed load must leave the heap consistent.
  EXPECT_EQ(core::g_CoreHeap->Check(), "");
  // Into a caller's buffer: null back, the buffer is the caller's to keep.
  std::vector<char> mine(5000);
  EXPECT_EQ(core::LoadWholeFile("s.bin", mine.data(), &size), nullptr);
}

TEST_F(Files, FullRingIsServicedInsteadOfOverwritten) {
  backend_.files["long.bin"] = Pattern(200 * 2048);
  std::vector<char> buffer(200 * 2048);
  core::CoreFile* f = core::CoreFile::Open("long.bin");
  // At four sectors a run, this read stays pending while the copies below are queued behind it.
  f->QueueRead(buffer.data(), buffer.size());  // needs about fifty runs
  std::vector<char> out(20, 0);
  const char* source = "ABCDEFGHIJKLMNOPQRST";
  for (int i = 0; i < 20; ++i) {
    // Each copy moves one byte and carries its addresses as integers, so out and source must
    // outlive the wait.
    core::QueueFileRequestNew(&core::CopyBytesRequest, reinterpret_cast<std::uintptr_t>(&out[i]),
                              reinterpret_cast<std::uintptr_t>(source + i), 1);
    // Queueing into a full ring has to run older requests first, which keeps the count below the
    // ring's size.
    EXPECT_LT(core::PendingFileRequests(), core::kFileRequestRing);
  }
  core::WaitFileRequests();
  // Every letter in its place shows that no request was lost or overwritten.
  EXPECT_EQ(std::string(out.begin(), out.end()), source);
  EXPECT_EQ(std::memcmp(buffer.data(), backend_.files["long.bin"].data(), buffer.size()), 0);
  f->QueueClose();
}

TEST_F(Files, NothingOpensBeforeTheFileSystemIsSelected) {
  backend_.files["a.bin"] = "a";
  core::ShutdownFileSystem();
  // The file is in the backend, but with the file system shut down Open returns null.
  EXPECT_EQ(core::CoreFile::Open("a.bin"), nullptr);
  // Selected again, which also gives TearDown a file system to shut down.
  core::InitFileSystem(&backend_);
  core::CoreFile* f = core::CoreFile::Open("a.bin");
  ASSERT_NE(f, nullptr);
  f->QueueClose();
}

}  // namespace

namespace {

// The disk backend's positioned read: the bytes at the offset, short at the end, the
// stream's own place untouched, and two threads reading one handle each get their own
// bytes.
TEST(StdioFiles, ReadAtLeavesTheStreamWhereItWasAndNeverMixesReaders) {
  support::ScratchDir scratch;
  const std::string bytes = Pattern(70000);
  const std::string path = (scratch.path() / "pattern.bin").string();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);

  core::FileBackend& disk = core::StdioFileBackend();
  std::FILE* f = core::FileOpen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char head[10], at[16], next[5];
  ASSERT_EQ(disk.Read(f, head, sizeof head), sizeof head);
  ASSERT_EQ(disk.ReadAt(f, 40000, at, sizeof at), sizeof at);
  EXPECT_EQ(std::string(at, sizeof at), bytes.substr(40000, sizeof at));
  // The first read took bytes 0 to 9, so this one must return 10 to 14 although ReadAt went to
  // 40000 in between.
  ASSERT_EQ(disk.Read(f, next, sizeof next), sizeof next);
  EXPECT_EQ(std::string(next, sizeof next), bytes.substr(10, sizeof next)) << "the stream read on from its own place";
  // Six bytes before the end gives 6 of the 16 asked for; past the end gives 0.
  EXPECT_EQ(disk.ReadAt(f, bytes.size() - 6, at, sizeof at), 6u);
  EXPECT_EQ(disk.ReadAt(f, bytes.size() + 100, at, sizeof at), 0u);

  // Atomic, because both threads may count a mismatch.
  std::atomic<int> wrong{0};
  const auto reader = [&](std::size_t first) {
    std::vector<char> chunk(4096);
    for (int round = 0; round < 200; ++round) {
      // The remainder by 70000 - 4096 = 65904 keeps every offset low enough for a full chunk, so a
      // short read here is an error.
      const std::size_t offset = (first + static_cast<std::size_t>(round) * 4096) % (bytes.size() - chunk.size());
      if (disk.ReadAt(f, offset, chunk.data(), chunk.size()) != chunk.size() ||
          std::memcmp(chunk.data(), bytes.data() + offset, chunk.size()) != 0)
        ++wrong;
    }
  };
  // The different starts make the threads ask for different offsets in the same round, so bytes
  // delivered to the wrong reader show up.
  std::thread a(reader, 0), b(reader, 1234);
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
  core::FileClose(f);
}

}  // namespace
