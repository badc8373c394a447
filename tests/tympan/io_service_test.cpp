// The asynchronous file service against the in-memory recording back-end: its
// edge cases, queue order and callbacks, and the waits that must complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/core_file.h"
#include "core/sound_lock.h"
#include "support/recording_backend.h"
#include "support/wait_for.h"
#include "tympan/io_service.h"

namespace tympan {
namespace {

// Selects a back-end for the life of a test and restores the previous one.
class BackendScope {
 public:
  explicit BackendScope(core::FileBackend* backend) : previous_(core::SelectedFileBackend()) {
    core::InitFileSystem(backend);
  }
  ~BackendScope() {
    if (previous_) {
      core::InitFileSystem(previous_);
    } else {
      core::ShutdownFileSystem();
    }
  }

 private:
  core::FileBackend* previous_;
};

struct Log {
  std::mutex mutex;
  std::vector<std::string> entries;
  void Add(std::string s) {
    std::lock_guard lock(mutex);
    entries.push_back(std::move(s));
  }
  std::vector<std::string> Get() {
    std::lock_guard lock(mutex);
    return entries;
  }
};

// A request that names itself in the log when called back, and checks it is
// called on the file thread with the callback lock held.
struct Tagged : IoRequest {
  std::string tag;
  Log* log = nullptr;
  IoService* service = nullptr;
  core::SoundLock* lock = nullptr;
  bool on_file_thread = false;
  int lock_depth = 0;
};

void TaggedCallback(std::uint32_t, IoRequest* request) {
  auto* t = static_cast<Tagged*>(request);
  t->on_file_thread = std::this_thread::get_id() == t->service->thread_id();
  t->lock_depth = t->lock ? t->lock->HeldDepth() : 0;
  t->log->Add(t->tag);
}

class IoServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend.files["a.bin"] = std::string(100, 'a');
    backend.files["b.bin"] = std::string(100, 'b');
  }
  void TearDown() override {
    while (lock.HeldDepth() > 0) lock.unlock();
    service.Stop();
  }

  Tagged Make(const std::string& tag, std::uint32_t op = kIoNotify) {
    Tagged t;
    t.tag = tag;
    t.operation = op;
    t.mode = 1;
    t.callback = TaggedCallback;
    t.log = &log;
    t.service = &service;
    t.lock = &lock;
    return t;
  }

  // Starts the service and parks its thread: it has taken `first` off the queue
  // (an open of a.bin) and waits for the lock the test holds to call it back.
  void StartParked(Tagged& first) {
    const auto opens = [&] {
      std::lock_guard guard(backend.mutex);
      return std::count(backend.calls.begin(), backend.calls.end(), "open a.bin");
    };
    const auto before = opens();
    ASSERT_EQ(service.Start(&lock), 0);
    lock.lock();
    first = Make("first", kIoOpen);
    first.name = "a.bin";
    ASSERT_EQ(service.Open(&first), 0);
    ASSERT_TRUE(support::WaitFor([&] { return opens() == before + 1; }));
  }

  support::RecordingBackend backend;
  BackendScope scope{&backend};
  core::SoundLock lock;
  Log log;
  IoService service;
};

TEST_F(IoServiceTest, EdgeCases) {
  {
    SCOPED_TRACE("a read that reaches the end gives -1 with the bytes read");
    IoRequest r;
    r.name = "a.bin";
    ASSERT_EQ(service.Open(&r), 0);
    std::vector<std::uint8_t> buffer(150);
    r.buffer = buffer.data();
    r.count = 150;
    EXPECT_EQ(service.Read(&r), -1);
    EXPECT_EQ(r.transferred, 100u);
    service.Close(&r);
    EXPECT_EQ(r.file, nullptr);
  }
  {
    SCOPED_TRACE("a mode-1 request on a service never started runs and calls back at once");
    Tagged r = Make("now", kIoOpen);
    r.name = "b.bin";
    r.lock = nullptr;
    EXPECT_EQ(service.Open(&r), 0);
    EXPECT_NE(r.file, nullptr);
    EXPECT_EQ(log.Get(), std::vector<std::string>{"now"});
    r.mode = 0;
    service.Close(&r);
  }
  Tagged first;
  StartParked(first);
  std::vector<Tagged> queued;
  queued.reserve(21);
  {
    SCOPED_TRACE("the 21st request queued while the thread is busy gives -1");
    for (int i = 0; i < 21; ++i) queued.push_back(Make("q" + std::to_string(i)));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(service.Notify(&queued[i]), 0) << i;
    EXPECT_EQ(service.Notify(&queued[20]), -1);
  }
  {
    SCOPED_TRACE("Expedite with no matching request returns 0 without waiting");
    IoRequest other;
    other.file = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(service.Expedite(&other), 0);
    EXPECT_EQ(lock.HeldDepth(), 1);
    EXPECT_TRUE(log.Get().size() == 1) << "nothing ran while the lock was held";
  }
  // With all 20 nodes in use and the lock held twice, Flush still waits for everything.
  lock.lock();
  EXPECT_EQ(service.Flush(), 0);
  EXPECT_EQ(lock.HeldDepth(), 2);
  const auto entries = log.Get();
  ASSERT_EQ(entries.size(), 22u);
  EXPECT_EQ(entries[1], "first");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(entries[2 + i], "q" + std::to_string(i));
  IoRequest close;
  close.file = first.file;
  service.Close(&close);
}

TEST_F(IoServiceTest, RequestsRunInOrderOnTheFileThreadInsideTheLock) {
  ASSERT_EQ(service.Start(&lock), 0);
  std::vector<std::uint8_t> buffers[8];
  std::vector<Tagged> reads;
  reads.reserve(8);
  IoRequest open;
  open.name = "a.bin";
  ASSERT_EQ(service.Open(&open), 0);  // mode 0 runs at once even on a running service
  for (int i = 0; i < 8; ++i) {
    reads.push_back(Make("r" + std::to_string(i), kIoRead | kIoSeekAbsolute));
    buffers[i].resize(10);
    reads[i].file = open.file;
    reads[i].buffer = buffers[i].data();
    reads[i].count = 10;
    reads[i].position = i * 10;
    ASSERT_EQ(service.Read(&reads[i]), 0);
  }
  std::lock_guard guard(lock);
  ASSERT_EQ(service.Flush(), 0);
  const auto entries = log.Get();
  ASSERT_EQ(entries.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(entries[i], "r" + std::to_string(i));
    EXPECT_TRUE(reads[i].on_file_thread);
    EXPECT_GE(reads[i].lock_depth, 1);
    EXPECT_EQ(reads[i].transferred, 10u);
  }
  service.Close(&open);
}

TEST_F(IoServiceTest, ExpediteRunsTheMatchingRequestsFirstAndWaitsForThem) {
  Tagged first;
  StartParked(first);
  // The a-requests take a handle of their own on a.bin: `first` belongs to the file thread
  // until its callback runs, so reading its handle here would race with the open writing it.
  IoRequest same;
  same.name = "a.bin";
  ASSERT_EQ(service.Open(&same), 0);
  IoRequest other;
  other.name = "b.bin";
  ASSERT_EQ(service.Open(&other), 0);
  std::vector<Tagged> requests;
  requests.reserve(4);
  for (const char* tag : {"a1", "b1", "a2", "b2"}) {
    requests.push_back(Make(tag));
    requests.back().file = tag[0] == 'a' ? same.file : other.file;
  }
  for (Tagged& r : requests) ASSERT_EQ(service.Notify(&r), 0);
  lock.lock();  // depth 2, as inside a timed task under the dispatcher
  ASSERT_EQ(service.Expedite(&requests[0]), 0);
  EXPECT_EQ(lock.HeldDepth(), 2);
  auto entries = log.Get();
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.begin() + 3),
            (std::vector<std::string>{"first", "a1", "a2"}));
  ASSERT_EQ(service.Flush(), 0);
  EXPECT_EQ(log.Get(), (std::vector<std::string>{"first", "a1", "a2", "b1", "b2"}));
  lock.unlock();
  lock.unlock();
  service.Close(&same);
  service.Close(&other);
  IoRequest close;
  close.file = first.file;
  service.Close(&close);
}

TEST_F(IoServiceTest, StopJoinsWhileACallbackWaitsForTheLock) {
  Tagged first;
  StartParked(first);
  std::vector<Tagged> dropped;
  dropped.reserve(3);
  for (int i = 0; i < 3; ++i) {
    dropped.push_back(Make("dropped"));
    ASSERT_EQ(service.Notify(&dropped.back()), 0);
  }
  service.Stop();  // with the lock held: the parked callback must still finish
  EXPECT_EQ(lock.HeldDepth(), 1);
  const auto entries = log.Get();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "first"), 1);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "dropped"), 0);
  EXPECT_FALSE(service.running());
  EXPECT_EQ(service.Notify(&dropped[0]), 0) << "stopped: runs synchronously again";
  IoRequest close;
  close.file = first.file;
  service.Close(&close);
}

TEST_F(IoServiceTest, ReadWholeFileOwnsTheBytes) {
  IoRequest r;
  r.name = "b.bin";
  ASSERT_EQ(service.ReadWholeFile(&r), 0);
  EXPECT_EQ(r.count, 100u);
  ASSERT_NE(r.buffer, nullptr);
  EXPECT_EQ(static_cast<const char*>(r.buffer)[99], 'b');
  IoRequest copy = r;  // a copy owns its own bytes and name
  r.whole_file.clear();
  EXPECT_EQ(copy.whole_file.size(), 100u);
  IoRequest missing;
  missing.name = "none.bin";
  EXPECT_EQ(service.ReadWholeFile(&missing), -1);
  EXPECT_EQ(backend.open_handles, 0);
}

}  // namespace
}  // namespace tympan
