// Per-frame costs of the frame engine against a 33 ms tick:
//   TaskMan::Tick with the 31 system tasks (goal <= 5 us), a pause flip through
//   ApplyMode (<= 10 us), one EvtMan frame with 13 listeners (<= 10 us), 100 posts
//   with forced flushes, the main wheel with 10^4 pending nodes, LoadWholeFile vs fread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/data_files.h"
#include "core/evt_man.h"
#include "core/task_man.h"
#include "core/timer_wheel.h"
#include "run_folder.h"

namespace {

// The tasks do no work, so a tick's time is the task manager's own.
void Empty(void*, std::uint32_t, std::uint32_t) {}
int EmptyListener(void*, core::GameEvent*) { return 0; }

struct SystemTask {
  const char* name;
  std::uint8_t list;
  std::uint32_t mask;
  std::int8_t priority;
};
// Each list is written in falling priority, with ties such as the three tasks at 120 in list 1.
// BM_TaskManTick31 carries the row count in its name, so keep the two in step.
const SystemTask kSystemTasks[] = {
    {"Check-NOJOY", 0, 0x001, 124},     {"MovePass", 0, 0x001, 122},       {"AIUpdateTick", 0, 0x003, 121},
    {"RulePass", 0, 0x001, 118},        {"AnimPass", 0, 0x003, 116},       {"ThinkPass", 0, 0x001, 114},
    {"CamSendEvts", 0, 0x07B, 101},     {"EvtMan Process", 0, 0x3FB, -50}, {"Cam Update", 0, 0x07B, -60},
    {"CamSpecUpd", 0, 0x07B, -61},      {"EvtMan Flush", 0, 0x3FB, -90},   {"Director Exe", 0, 0x043, -100},
    {"Controllers", 1, 0x2FF, 125},     {"PlayGamePre", 1, 0x003, 120},    {"ManReplUpdate", 1, 0x020, 120},
    {"Network", 1, 0x1FF, 120},         {"UpdateClocks", 1, 0x001, 112},   {"DrawPass", 1, 0x001, 110},
    {"ClientGame", 1, 0x002, 110},      {"PlayGamePost", 1, 0x001, 108},   {"AIRClip", 1, 0x003, 107},
    {"Overlay Manager", 1, 0x07B, 107}, {"kivbox", 1, 0x003, 106},         {"Health", 1, 0x001, 106},
    {"LineCoachControl", 1, 0x003, 105}, {"Cam Render", 1, 0x07F, 101},    {"GOTO_NTRMSN", 1, 0x011, 100},
    {"ManReplSticker", 1, 0x020, 60},   {"AIR", 1, 0x040, 60},             {"ManReplRender", 1, 0x020, 55},
    {"AIEndFrame", 1, 0x003, -127},
};

// Built before a benchmark's timed loop, so none of the setup is counted. The core library comes
// first and the task manager last; the destructor takes them down in reverse.
struct Engine {
  Engine() {
    core::InitCoreLibrary();
    core::InitTimerNodePool(40);
    core::g_MainTimerWheel.Init();
    core::TaskMan::Init();
    for (const SystemTask& t : kSystemTasks) {
      core::TaskMan::CreateTask(t.name, t.list, t.mask, t.priority, true, &Empty, nullptr, 0);
    }
    core::TaskMan::SetMode(0x001);
    // Whatever the first tick after the mode change costs is spent here, outside the timed loop.
    core::TaskMan::Tick();
  }
  ~Engine() {
    core::TaskMan::Exit();
    core::DestroyTimerNodePool();
    core::DestroyCoreHeap();
  }
};

// One item is one tick, so the 5 us goal reads as at least 200,000 items per second.
void BM_TaskManTick31(benchmark::State& state) {
  Engine engine;
  for (auto _ : state) core::TaskMan::Tick();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TaskManTick31);

// An iteration is two mode changes, there and back, and ends in 0x001 where it began, so every
// iteration does the same work. Bit 0x001 is in 26 of the 31 task masks and 0x008 in 9 of those
// 26, so the two modes differ in 17 rows.
void BM_PauseFlip(benchmark::State& state) {
  Engine engine;
  for (auto _ : state) {
    core::g_TaskModeCurrent = 0x008;
    core::TaskMan::ApplyMode();
    core::g_TaskModeCurrent = 0x001;
    core::TaskMan::ApplyMode();
  }
}
BENCHMARK(BM_PauseFlip);

// The 13 listeners are subscribed out of priority order. Mask 0x008C2 shares bits with 0x00002,
// 0x00040 and 0x00800, so those listeners overlap.
void SubscribeSystemListeners(core::EvtMan& bus) {
  const std::pair<std::uint8_t, std::uint32_t> listeners[] = {
      {64, 0x00001}, {0, 0x00002}, {60, 0x00004}, {0, 0x00010}, {50, 0x00040}, {65, 0x008C2}, {100, 0x00100},
      {110, 0x00200}, {75, 0x00800}, {1, 0x01000}, {25, 0x02000}, {1, 0x04000}, {72, 0x10000}};
  for (auto [priority, mask] : listeners) bus.Subscribe(&EmptyListener, nullptr, priority, mask);
}

void BM_EvtManFrame20(benchmark::State& state) {
  core::EvtMan bus;
  SubscribeSystemListeners(bus);
  const std::uint32_t types[] = {52, 122, 52, 33, 35, 42, 50, 100, 101, 126,
                                 160, 164, 165, 170, 176, 180, 188, 195, 199, 206};
  // Post, Process, Flush is the order of a frame: in kSystemTasks the Process task has priority
  // -50 and the Flush task -90.
  for (auto _ : state) {
    for (std::uint32_t t : types) bus.Post(bus.NewEvent(t));
    core::EvtMan::Process(&bus);
    core::EvtMan::Flush(&bus);
  }
}
BENCHMARK(BM_EvtManFrame20);

void BM_EvtMan100Posts(benchmark::State& state) {
  core::EvtMan bus;
  SubscribeSystemListeners(bus);
  for (auto _ : state) {
    // i stays below 100, so the remainder changes nothing and the types run from 40 to 139, each
    // posted once.
    for (std::uint32_t i = 0; i < 100; ++i) bus.Post(bus.NewEvent(40 + i % 100));
    core::EvtMan::Process(&bus);
    core::EvtMan::Flush(&bus);
  }
}
BENCHMARK(BM_EvtMan100Posts);

// A global because the callback receives only its node. BM_WheelFrame resets it on entry, since
// the library may run the function several times while it settles the iteration count.
std::uint64_t g_due_nodes = 0;
std::int32_t Again(core::TimerNode* node) {
  ++g_due_nodes;
  return static_cast<std::int32_t>(node->arg1);
}

// 10^4 pending nodes (100 of them far), advanced 2 ticks per frame; items are due nodes.
void BM_WheelFrame(benchmark::State& state) {
  core::InitCoreLibrary();
  core::InitTimerNodePool(40);
  core::TimerWheel wheel;
  // The remainder spreads the nodes evenly, 330 on each value from 0 to 29, so they do not all
  // fall on one tick.
  for (int i = 0; i < 9900; ++i) wheel.ScheduleArg(&Again, static_cast<std::uint32_t>(i % 30), 2000);
  for (int i = 0; i < 100; ++i) wheel.ScheduleArg(&Again, 40 + static_cast<std::uint32_t>(i), 2000);
  std::uint32_t target = 0;
  g_due_nodes = 0;
  for (auto _ : state) {
    // Advance is given a running total, not a step: 2, then 4, then 6.
    target += 2;
    wheel.Advance(target);
  }
  // Items are the nodes that came due: the time per item is the cost per due node.
  state.SetItemsProcessed(static_cast<std::int64_t>(g_due_nodes));
  core::DestroyTimerNodePool();
  core::DestroyCoreHeap();
}
BENCHMARK(BM_WheelFrame);

// No item count is set here, so read the time per iteration, not per due node as in BM_WheelFrame.
void BM_WheelFrameNothingDue(benchmark::State& state) {
  core::InitCoreLibrary();
  core::InitTimerNodePool(40);
  core::TimerWheel wheel;
  for (int i = 0; i < 10000; ++i) wheel.ScheduleArg(&Again, 1000000, 1000000);
  std::uint32_t target = 0;
  for (auto _ : state) {
    target += 2;
    wheel.Advance(target);
  }
  core::DestroyTimerNodePool();
  core::DestroyCoreHeap();
}
BENCHMARK(BM_WheelFrameNothingDue);

// One 20 MB file for all four file benchmarks, written once and read once
// before any of them is timed, so each reads the same cached file and none pays
// for writing it.
struct BigFile {
  BigFile() : folder("glacier_bench_frame"), dir(folder.path()) {
    std::FILE* f = std::fopen((dir / "big.bin").string().c_str(), "wb");
    std::vector<char> block(1 << 20, 'x');
    // Twenty blocks of 1 MiB make 20 << 20 bytes, the size the read buffers below repeat; change
    // them together.
    for (int i = 0; i < 20; ++i) std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
    f = std::fopen((dir / "big.bin").string().c_str(), "rb");
    std::vector<char> sink(20 << 20);
    benchmark::DoNotOptimize(std::fread(sink.data(), 1, sink.size(), f));
    std::fclose(f);
    // Makes the folder the data root, so the loader benchmarks can name big.bin without a path.
    // They reach this before they call InitFileSystem.
    core::DataFileLocator::RecordStartup(dir.string(), "");
  }
  bench::RunFolder folder;  // removed at exit with the static file
  // Must stay declared after folder: members are initialised in declaration order, and dir is
  // taken from folder.path().
  std::filesystem::path dir;
};

// The file is written on the first call, by whichever file benchmark runs first, and not at all
// when none of them is selected.
const BigFile& SharedBigFile() {
  static const BigFile file;
  return file;
}

void BM_LoadWholeFile20MB(benchmark::State& state) {
  SharedBigFile();
  core::InitCoreLibrary();
  core::InitFileSystem();
  for (auto _ : state) {
    std::uint64_t size = 0;
    // With no buffer given, the result is a core heap block the caller must free, so the
    // allocation and the free below are part of the time.
    void* p = core::LoadWholeFile("big.bin", nullptr, &size);
    benchmark::DoNotOptimize(p);
    core::g_CoreHeap->Free(p);
  }
  core::ShutdownFileSystem();
  core::DestroyCoreHeap();
}
// The same into a buffer the caller keeps: the ring's own cost without fresh pages.
void BM_LoadWholeFile20MBIntoBuffer(benchmark::State& state) {
  SharedBigFile();
  core::InitCoreLibrary();
  core::InitFileSystem();
  // The vector zeroes its bytes, so its pages are already touched before the timing starts.
  std::vector<char> buffer(20 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(core::LoadWholeFile("big.bin", buffer.data(), nullptr));
  core::ShutdownFileSystem();
  core::DestroyCoreHeap();
}
// One fread into a fresh buffer, as a loader would.
void BM_Fread20MB(benchmark::State& state) {
  const BigFile& file = SharedBigFile();
  for (auto _ : state) {
    // Allocated anew in each iteration to match BM_LoadWholeFile20MB, which also gets its memory
    // inside the timed loop.
    char* buffer = static_cast<char*>(std::malloc(20 << 20));
    std::FILE* f = std::fopen((file.dir / "big.bin").string().c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(buffer, 1, 20 << 20, f));
    std::fclose(f);
    std::free(buffer);
  }
}
void BM_Fread20MBIntoBuffer(benchmark::State& state) {
  const BigFile& file = SharedBigFile();
  std::vector<char> buffer(20 << 20);
  for (auto _ : state) {
    std::FILE* f = std::fopen((file.dir / "big.bin").string().c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
    std::fclose(f);
  }
}
// Compare in pairs: the first two take new memory in each iteration, the last two reuse one
// buffer.
BENCHMARK(BM_LoadWholeFile20MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fread20MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWholeFile20MBIntoBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fread20MBIntoBuffer)->Unit(benchmark::kMillisecond);

}  // namespace
