// Screen engine core: widget reads in a front-end-sized table against a small one, a
// program write offered to 100 bound nodes, the timer advance of a busy screen and a
// message fanned out through a node tree.
//   Goals: GetInt on a 1213-row table within 2x of a 20-row table; Advance with 300
//   live timers at most 20 us per call (1 % of the front end's 2 ms tick).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/block_heap.h"
#include "gui/screen_engine.h"
#include "gui/screen_node.h"
#include "gui/screen_variables.h"

namespace {

class BenchTable : public gui::ScreenVariableTable {
 public:
  BenchTable(gui::ScreenVariable* rows, int count) : ScreenVariableTable(rows, count) {}
  void OnScreenLoaded(std::uint16_t) override {}
  void OnScreenUnloaded(std::uint16_t) override {}
};

// Rows 25000 upwards, each a u32 of its own.
struct Rows {
  explicit Rows(int count) : values(count), rows(count) {
    for (int i = 0; i < count; ++i)
      rows[i] = gui::ScreenVariable::U32(static_cast<std::uint16_t>(25000 + i), &values[i]);
  }
  std::vector<std::uint32_t> values;
  std::vector<gui::ScreenVariable> rows;
};

class Context {
 public:
  explicit Context(gui::ScreenVariableTable* table) {
    core::CreateCoreHeap();
    gui::ScreenEngine::CreateContext(table);
  }
  ~Context() { gui::ScreenEngine::DestroyContext(); }
};

void BM_GetIntLastId(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Rows rows(count);
  BenchTable table(rows.rows.data(), count);
  Context context(&table);
  const auto last = static_cast<std::uint16_t>(25000 + count - 1);
  for (auto _ : state) benchmark::DoNotOptimize(gui::ScreenEngine::GetInt(last));
}
BENCHMARK(BM_GetIntLastId)->Arg(20)->Arg(1213);

class Sink : public gui::ScreenNode {
 public:
  void Message(std::uint32_t m) override { sum += m; }
  std::uint64_t sum = 0;
};

void BM_SetIntWithBoundNodes(benchmark::State& state) {
  Rows rows(20);
  BenchTable table(rows.rows.data(), 20);
  Context context(&table);
  // 100 int nodes over two screens, half of them bound to the written widget.
  for (int i = 0; i < 100; ++i) {
    const auto screen = static_cast<std::uint16_t>(i % 2);
    const auto widget = static_cast<std::uint16_t>(i % 4 == 0 ? 25005 : 25000 + i % 20);
    auto* node = new gui::IntVariableNode(0, screen, widget);
    gui::g_ScreenContext->nodes.Add(static_cast<std::uint16_t>(i), screen, node);
    auto* sink = new Sink;
    gui::g_ScreenContext->nodes.Add(static_cast<std::uint16_t>(1000 + i), screen, sink);
    node->AddChild(sink);
  }
  std::uint32_t value = 0;
  for (auto _ : state) gui::ScreenEngine::SetInt(25005, ++value);
}
BENCHMARK(BM_SetIntWithBoundNodes);

class Ticker : public gui::ScreenNode {
 public:
  void OnTimer(std::uint32_t now, std::uint32_t, std::uint32_t, std::uint32_t, gui::ScreenTimerData*,
               gui::ScreenTimer*) override {
    last = now;
  }
  std::uint32_t last = 0;
};

void BM_TimerAdvance300(benchmark::State& state) {
  Context context(nullptr);
  std::vector<std::unique_ptr<Ticker>> targets;
  for (int i = 0; i < 300; ++i) {
    targets.push_back(std::make_unique<Ticker>());
    targets.back()->StartTimer(1000000, static_cast<std::uint32_t>(i));
  }
  std::uint32_t now = 0;
  for (auto _ : state) gui::ScreenEngine::SetTime(++now);
  gui::g_ScreenContext->timers.RemoveAll();
}
BENCHMARK(BM_TimerAdvance300);

void BM_FanOutThreeLevels(benchmark::State& state) {
  Context context(nullptr);
  // One root, 10 middle nodes, 10 leaves each: every message makes 110 deliveries.
  class Relay : public gui::ScreenNode {
   public:
    void Message(std::uint32_t m) override { Broadcast(m); }
  };
  auto* root = new Relay;
  gui::g_ScreenContext->nodes.Add(1, 0, root);
  std::uint16_t id = 2;
  for (int i = 0; i < 10; ++i) {
    auto* middle = new Relay;
    gui::g_ScreenContext->nodes.Add(id++, 0, middle);
    root->AddChild(middle);
    for (int j = 0; j < 10; ++j) {
      auto* leaf = new Sink;
      gui::g_ScreenContext->nodes.Add(id++, 0, leaf);
      middle->AddChild(leaf);
    }
  }
  for (auto _ : state)
    for (std::uint32_t m = 0; m < 1000; ++m) root->Message(m);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FanOutThreeLevels);

}  // namespace
