// String lists and the cost of one changed text, each beside a baseline of the same run:
//   NodeListFill800: an 800-row list fed by the program row by row through its index and
//     text variables. Goal: at most 3x SetIntGetText800, the same 800 round trips of
//     ScreenEngine::SetInt and GetText on the same table with the same answers.
//   PageStep: a page step of that list, 10 rows shown, drawn into a RecordingCanvas;
//     reported.
//   DrawScreenOneTextChanges: DrawScreen of 300 text elements of which one changes its
//     text each frame. Goal: at most 1.2x DrawScreenUnchanged, the same screen with no
//     change.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/block_heap.h"
#include "gui/logic_nodes.h"
#include "gui/screen_app.h"
#include "gui/screen_data.h"
#include "gui/screen_engine.h"
#include "gui/screen_frame.h"
#include "gui/screen_messages.h"
#include "gui/screen_variables.h"
#include "gui/string_lists.h"
#include "gui/visual_elements.h"
#include "screen_images.h"
#include "support/recording_canvas.h"

namespace {

constexpr std::uint16_t kIndexWidget = 1, kTextWidget = 2;
constexpr int kRows = 800;

// The program's side of a node-fed list: writing row n to the index answers "row n"
// (and "" past the last row) in the text variable. The rows are built before the table
// base indexes them.
struct ListRows {
  static void Answer(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t) {
    const int n = gui::ScreenVariableTable::GetInt(row);
    char text[16] = "";
    if (n < kRows) std::snprintf(text, sizeof text, "row %d", n);
    gui::ScreenEngine::SetText(kTextWidget, text);
  }
  std::uint16_t index = 0;
  gui::ScreenVariable rows[2] = {gui::ScreenVariable::U16(kIndexWidget, &index, Answer),
                                 gui::ScreenVariable::OwnedText(kTextWidget)};
};
struct ListTable : ListRows, gui::ScreenVariableTable {
  ListTable() : gui::ScreenVariableTable(ListRows::rows, 2) {}
  void OnScreenLoaded(std::uint16_t) override {}
  void OnScreenUnloaded(std::uint16_t) override {}
};

// A context over the table, its index and text nodes, a font and the recording canvas.
class Context {
 public:
  Context() {
    core::CreateCoreHeap();
    gui::ScreenEngine::CreateContext(&table);
    gui::g_ScreenCanvas = &canvas;
    auto* index = new gui::IntVariableNode(1, 0, kIndexWidget);
    gui::g_ScreenContext->nodes.Add(1, 0, index);
    auto* text = new gui::TextVariableNode(2, 0, kTextWidget, 20);
    gui::g_ScreenContext->nodes.Add(2, 0, text);
    gui::g_ScreenContext->resources.Create(90, 0, 1, images.Make({{10, {3, 0}}}));
    canvas.text_sizes[{"row 0", 3}] = {0.05f, 0.02f};
  }
  ~Context() {
    gui::ScreenEngine::DestroyContext();
    gui::g_ScreenCanvas = nullptr;
  }
  gui::NodeListElement* List() {
    return static_cast<gui::NodeListElement*>(gui::g_ScreenContext->elements.Create(
        10, 0, 8, images.Make({{118, {1}}, {116, {2}}, {105, {90}}, {109, {10}}, {110, {1}}})));
  }

  ListTable table;
  gui_test::RecordingCanvas canvas;
  bench::ScreenImages images;
};

void BM_SetIntGetText800(benchmark::State& state) {
  Context context;
  std::size_t length = 0;
  for (auto _ : state) {
    for (int n = 0; n <= kRows; ++n) {
      gui::ScreenEngine::SetInt(kIndexWidget, static_cast<std::uint32_t>(n));
      length += std::string(gui::ScreenEngine::GetText(kTextWidget)).size();  // the copy a list keeps
    }
  }
  benchmark::DoNotOptimize(length);
}
BENCHMARK(BM_SetIntGetText800);

void BM_NodeListFill800(benchmark::State& state) {
  Context context;
  gui::NodeListElement* list = context.List();
  if (list->GetCount() != kRows) state.SkipWithError(("the list filled " + std::to_string(list->GetCount())).c_str());
  for (auto _ : state) list->Message(gui::kMsgRefresh);  // fills again
}
BENCHMARK(BM_NodeListFill800);

void BM_PageStep(benchmark::State& state) {
  Context context;
  gui::NodeListElement* list = context.List();
  list->Refresh(0);
  for (auto _ : state) {
    if (list->GetSelection() >= kRows - 10) {
      state.PauseTiming();
      list->Message(0);
      list->Refresh(0);
      state.ResumeTiming();
    }
    list->Message(gui::kMsgPageFwd);
    list->Refresh(0);
    state.PauseTiming();
    context.canvas.calls.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PageStep);

// 300 text elements in 4 frames, each choosing one of two texts of a table.
class TextScreen {
 public:
  TextScreen() {
    texts_ = {'H', 'I', 0, 'O', 'K', 0, 0};
    offsets_ = {0, 0, 0, 0, 3, 0, 0, 0};
    gui::AddTextTable(500, 0, offsets_.data(), 2, texts_.data(), texts_.data() + texts_.size());
    for (std::uint16_t f = 1; f <= 4; ++f)
      gui::g_ScreenContext->frames.Add(f, 0, new gui::ScreenFrame(f, 0, Properties({{13, {0, 0}}})));
    for (std::uint16_t i = 0; i < 300; ++i) {
      const auto group = static_cast<std::int16_t>(1 + i % 4);
      gui::ScreenKeyedItem* text = gui::g_ScreenContext->elements.Create(
          static_cast<std::uint16_t>(100 + i), 0, 1,
          context_.images.Make({{101, {group}}, {107, {500}}, {105, {90}}, {13, {static_cast<std::int16_t>(i), 0}}}));
      elements_.push_back(static_cast<gui::ScreenNode*>(static_cast<gui::TextElement*>(text)));
    }
    gui::ScreenEngine::DrawScreen(0);
  }
  gui::ScreenNode* element(int i) { return elements_[static_cast<std::size_t>(i)]; }
  gui_test::RecordingCanvas& canvas() { return context_.canvas; }

 private:
  gui::PropertyList Properties(std::initializer_list<std::pair<std::uint16_t, std::vector<std::int16_t>>> props) {
    std::vector<std::uint8_t>& list = context_.images.Make(props);
    return gui::PropertyList(list.data(), list.data() + list.size());
  }
  Context context_;
  std::vector<std::uint8_t> texts_, offsets_;
  std::vector<gui::ScreenNode*> elements_;
};

void BM_DrawScreenUnchanged(benchmark::State& state) {
  TextScreen screen;
  for (auto _ : state) {
    gui::ScreenEngine::DrawScreen(0);
    screen.canvas().calls.clear();
  }
}
BENCHMARK(BM_DrawScreenUnchanged);

void BM_DrawScreenOneTextChanges(benchmark::State& state) {
  TextScreen screen;
  screen.canvas().calls.clear();
  screen.element(0)->Message(1);
  gui::ScreenEngine::DrawScreen(0);
  if (screen.canvas().calls.empty()) state.SkipWithError("a changed text drew nothing");
  std::uint32_t frame = 0;
  for (auto _ : state) {
    ++frame;
    screen.element(static_cast<int>(frame % 300))->Message(frame / 300 % 2);
    gui::ScreenEngine::DrawScreen(0);
    screen.canvas().calls.clear();
  }
}
BENCHMARK(BM_DrawScreenOneTextChanges);

}  // namespace
