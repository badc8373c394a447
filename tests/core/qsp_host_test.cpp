/*
 * Runs scripts through the core library's own host callbacks, with files served from memory
 * instead of disk. The fixture brings up the library, the timer nodes and the file system before
 * qSP_setup, and shuts qSP down first afterwards, so its scripts are gone before the heap is
 * checked. One test plays a script, the other makes loading fail.
 */
#include "core/qsp_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/timer_wheel.h"

namespace {

// In-memory files whose size can change between opens.
class MemoryBackend : public core::FileBackend {
 public:
  struct Handle {
    std::string name;
    std::uint64_t pos = 0;
  };
  void* Open(const char* name) override {
    if (!files.count(name)) return nullptr;
    const std::string& data = files[name];
    // The default of -1 never matches, because opens counts up from 1; a match adds 64 bytes
    // before the handle is returned.
    if (++opens == grow_after_opens) files[name] = data + std::string(64, 'x');
    return new Handle{name, 0};
  }
  bool Size(void* h, std::uint64_t& size) override {
    size = files[static_cast<Handle*>(h)->name].size();
    return true;
  }
  bool Seek(void* h, std::uint64_t offset) override {
    static_cast<Handle*>(h)->pos = offset;
    return true;
  }
  std::size_t Read(void* vh, void* buffer, std::size_t bytes) override {
    auto* h = static_cast<Handle*>(vh);
    const std::string& data = files[h->name];
    // Without the position check the unsigned subtraction would wrap for a position past the end.
    const std::size_t n = h->pos < data.size() ? std::min<std::size_t>(bytes, data.size() - h->pos) : 0;
    std::memcpy(buffer, data.data() + h->pos, n);
    h->pos += n;
    return n;
  }
  void Close(void* h) override { delete static_cast<Handle*>(h); }

  std::map<std::string, std::string> files;
  int opens = 0;
  int grow_after_opens = -1;
};

class QspHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::InitCoreLibrary();
    core::InitTimerNodePool(40);
    core::InitFileSystem(&backend);
    std::ifstream in(std::string(GLACIER_BINARY_DIR) + "/tests/core_fixtures/qsp_cases.gam", std::ios::binary);
    backend.files["scripts/cases.gam"] = std::string(std::istreambuf_iterator<char>(in), {});
    qSP_setup(core::CoreQspHost());
  }
  void TearDown() override {
    qSP_shutdown();
    // File requests have to finish while the file system and the backend behind it still exist.
    core::WaitFileRequests();
    core::ShutdownFileSystem();
    core::g_MainTimerWheel.Advance(core::g_MainTimerWheel.current_tick() + 2);
    core::DestroyTimerNodePool();
    EXPECT_EQ(core::g_CoreHeap->Check(), "");
    core::DestroyCoreHeap();
  }
  MemoryBackend backend;
};

TEST_F(QspHostTest, LoadsAndRunsScriptsOnTheCoreHeap) {
  int chosen = -1;
  qSP_sethandler(1, [&](int, std::span<const std::uint8_t> payload) {
    chosen = payload[0];
    return 1;
  });
  const int script = qSP_addscript("scripts/cases.gam", nullptr);
  ASSERT_GT(script, 0);
  qSP_call(script, 2, 0);
  // The host's own random source makes the pick, so both candidates of section 2 are accepted.
  EXPECT_TRUE(chosen == 21 || chosen == 22) << chosen;
  qSP_delscript(script);
  // The handler refers to the local chosen, so it is removed before that goes out of scope.
  qSP_sethandler(1, nullptr);

  const qSP_Callbacks host = core::CoreQspHost();
  for (int i = 0; i < 200; ++i) {
    const int r = host.Random(0);
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

TEST_F(QspHostTest, AFileThatGrewAfterItsSizeWasTakenIsRefused) {
  backend.grow_after_opens = 2;  // the size query opens once, the load a second time
  EXPECT_EQ(qSP_addscript("scripts/cases.gam", nullptr), 0);
  EXPECT_EQ(qSP_addscript("scripts/missing.gam", nullptr), 0);
}

}  // namespace
