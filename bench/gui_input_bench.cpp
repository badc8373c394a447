// Screen input: one pointer event dispatched over 100 input nodes (button, grid and
// item-hit nodes over boxes) of a 300-element screen, against DrawScreen of the same
// unchanged screen measured in the same run.
//   Goal: BM_PointerEventOver100Nodes at most 1x BM_DrawSameScreenUnchanged (input costs
//   no more than an idle redraw).
// Reported: one key snapshot through 4 keyboard nodes, and a held button-step node
// repeating for 10 s of engine time (1000 clock steps of 10 ms).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/block_heap.h"
#include "core/byte_io.h"
#include "gui/button_nodes.h"
#include "gui/keyboard_nodes.h"
#include "gui/logic_nodes.h"
#include "gui/pointer_nodes.h"
#include "gui/screen_container.h"
#include "gui/screen_engine.h"
#include "gui/screen_frame.h"
#include "gui/screen_variables.h"
#include "screen_images.h"

namespace {

class Variables : public gui::ScreenVariableTable {
 public:
  Variables() : gui::ScreenVariableTable(rows_, 2) {}
  void OnScreenLoaded(std::uint16_t) override {}
  void OnScreenUnloaded(std::uint16_t) override {}

 private:
  std::uint32_t value_ = 0;
  gui::ScreenVariable rows_[2] = {gui::ScreenVariable::U32(102, &value_), gui::ScreenVariable::OwnedText(104)};
};

class Context {
 public:
  Context() {
    core::CreateCoreHeap();
    gui::ScreenEngine::CreateContext(&variables_);
  }
  ~Context() { gui::ScreenEngine::DestroyContext(); }

 private:
  Variables variables_;
};

using Images = bench::ScreenImages;

// 4 frames, 300 boxes in a grid across the design; input nodes over the first 100 (a
// button, a grid and an item-hit node in turn), each feeding an int node.
void BuildScreen(Images& images) {
  for (std::uint16_t f = 1; f <= 4; ++f) {
    std::vector<std::uint8_t>& list = images.Make({{13, {0, 0}}});
    gui::g_ScreenContext->frames.Add(
        f, 0, new gui::ScreenFrame(f, 0, gui::PropertyList(list.data(), list.data() + list.size())));
  }
  for (std::uint16_t i = 0; i < 300; ++i) {
    const auto group = static_cast<std::int16_t>(1 + i % 4);
    const auto x = static_cast<std::int16_t>(-4000 + (i % 20) * 400);
    const auto y = static_cast<std::int16_t>(3800 - (i / 20) * 500);
    std::vector<std::uint8_t>& list = images.Make(
        {{101, {group}}, {104, {5}}, {13, {x, y}}, {111, {300}}, {112, {400}}, {12, {0}}, {19, {100, 100, 100}}});
    gui::g_ScreenContext->elements.Create(static_cast<std::uint16_t>(10 + i), 0, 5, list);
  }
  auto* sink = new gui::IntVariableNode(2000, 0, 102);
  gui::g_ScreenContext->nodes.Add(2000, 0, sink);
  for (std::uint16_t i = 0; i < 100; ++i) {
    const auto id = static_cast<std::uint16_t>(1000 + i);
    const auto element = static_cast<std::uint16_t>(10 + i);
    gui::ScreenNode* node = nullptr;
    if (i % 3 == 0)
      node = new gui::ButtonNode(id, 0, 0x000E, element, 0, 0);
    else if (i % 3 == 1)
      node = new gui::GridNode(id, 0, element, 4, 4);
    else
      node = new gui::ItemHitNode(id, 0, {element, static_cast<std::uint16_t>(element + 100)});
    gui::g_ScreenContext->nodes.Add(id, 0, node);
    node->AddChild(sink);
  }
}

void BM_PointerEventOver100Nodes(benchmark::State& state) {
  Context context;
  Images images;
  BuildScreen(images);
  gui::ScreenEngine::DrawScreen(0);
  std::int32_t x = 0;
  for (auto _ : state) {
    // A pointer moving across the screen: each event meets some nodes' elements.
    x = x >= 4000 ? -4000 : x + 37;
    gui::ScreenEngine::PointerInput(0, 0, x, 3000, x, 3000, 0);
  }
}
BENCHMARK(BM_PointerEventOver100Nodes);

void BM_DrawSameScreenUnchanged(benchmark::State& state) {
  Context context;
  Images images;
  BuildScreen(images);
  gui::ScreenEngine::DrawScreen(0);
  for (auto _ : state) gui::ScreenEngine::DrawScreen(0);
}
BENCHMARK(BM_DrawSameScreenUnchanged);

void BM_KeySnapshotFourKeyboardNodes(benchmark::State& state) {
  Context context;
  auto* text = new gui::TextVariableNode(1, 0, 104, 40);
  gui::g_ScreenContext->nodes.Add(1, 0, text);
  for (std::uint16_t i = 0; i < 4; ++i) {
    gui::ScreenNode* node = i % 2 == 0 ? static_cast<gui::ScreenNode*>(new gui::TextEntryNode(10 + i, 0, 1, 40))
                                       : new gui::KeyCharNode(10 + i, 0, 1);
    gui::g_ScreenContext->nodes.Add(static_cast<std::uint16_t>(10 + i), 0, node);
  }
  std::array<std::uint8_t, 256> keys{};
  int n = 0;
  for (auto _ : state) {
    // Alternately a letter down and every key up: half the snapshots type a letter;
    // Backspace keeps the text short.
    keys.fill(0);
    if (++n % 2) keys[(n / 2) % 4 == 3 ? 8 : 'A' + (n / 2) % 26] = 0x80;
    gui::ScreenEngine::KeyboardInput(keys, 0);
  }
}
BENCHMARK(BM_KeySnapshotFourKeyboardNodes);

void BM_HeldStepNodeTenSeconds(benchmark::State& state) {
  Context context;
  auto* step = new gui::ButtonStepNode(1, 0, 8, 1, 1000, 0, 400, 100, 1);
  gui::g_ScreenContext->nodes.Add(1, 0, step);
  auto* sink = new gui::IntVariableNode(2, 0, 102);
  gui::g_ScreenContext->nodes.Add(2, 0, sink);
  step->AddChild(sink);
  std::uint32_t now = 0;
  for (auto _ : state) {
    gui::ScreenEngine::ButtonEvent(8, 2, 1, 0);
    for (int i = 0; i < 1000; ++i) gui::ScreenEngine::SetTime(now += 10);
    gui::ScreenEngine::ButtonEvent(8, 3, 1, 0);
  }
}
BENCHMARK(BM_HeldStepNodeTenSeconds);

}  // namespace
