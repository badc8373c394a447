// Screen elements: the draw pass of a layer where nothing changed, running transitions
// advanced by the clock, and a property read from a long list.
//   Goals: DrawScreen of 4 frames and 300 containers with nothing changed at most 30 us
//   (1.5 % of the front end's 2 ms tick); 100 running transitions advanced by one
//   SetTime at most 20 us.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/block_heap.h"
#include "core/byte_io.h"
#include "gui/screen_container.h"
#include "gui/screen_engine.h"
#include "gui/screen_frame.h"
#include "screen_images.h"

namespace {

class Context {
 public:
  // The heap is created before the context, and each benchmark declares its Context ahead of its
  // other locals, so the engine is up before a frame or element is added to it.
  Context() {
    core::CreateCoreHeap();
    gui::ScreenEngine::CreateContext(nullptr);
  }
  ~Context() { gui::ScreenEngine::DestroyContext(); }
};

using Images = bench::ScreenImages;

void BM_DrawScreenUnchanged(benchmark::State& state) {
  Context context;
  Images images;
  for (std::uint16_t f = 1; f <= 4; ++f) {
    std::vector<std::uint8_t>& list = images.Make({{13, {0, 0}}});
    gui::g_ScreenContext->frames.Add(
        f, 0, new gui::ScreenFrame(f, 0, gui::PropertyList(list.data(), list.data() + list.size())));
  }
  for (std::uint16_t i = 0; i < 300; ++i) {
    // Cycles through 1 to 4, the ids of the frames added above, so each value gets 75 containers;
    // i = 5 gives 2.
    const auto group = static_cast<std::int16_t>(1 + i % 4);
    std::vector<std::uint8_t>& list = images.Make({{101, {group}},
                                                   {104, {5}},
                                                   {13, {static_cast<std::int16_t>(i), 0}},
                                                   {111, {100}},
                                                   {112, {40}},
                                                   {12, {0}},
                                                   {19, {100, 100, 100}}});
    gui::g_ScreenContext->elements.Create(static_cast<std::uint16_t>(10 + i), 0, 5, list);
  }
  // One untimed pass deals with the newly created screen, so the loop times only passes with no
  // change since the last draw.
  gui::ScreenEngine::DrawScreen(0);
  for (auto _ : state) gui::ScreenEngine::DrawScreen(0);
}
BENCHMARK(BM_DrawScreenUnchanged);

void BM_Transitions100(benchmark::State& state) {
  Context context;
  Images images;
  std::vector<gui::ScreenElement*> elements;
  for (std::uint16_t i = 0; i < 100; ++i) {
    std::vector<std::uint8_t>& list = images.Make({{20, {0}}});
    elements.push_back(static_cast<gui::ScreenElement*>(gui::g_ScreenContext->elements.Create(i, 0, 12, list)));
  }
  std::uint32_t now = 0;
  const std::uint16_t words[] = {4096, 60000, 0};
  for (gui::ScreenElement* e : elements) e->SetProperty(20, words, 1);
  for (auto _ : state) {
    gui::ScreenEngine::SetTime(++now);
    // The clock moves by 1 per pass and is wound back at 59000, short of the 60000 in the words,
    // so the transitions are still running in the timed passes.
    if (now >= 59000) {
      // Restarting 100 elements is far more work than one clock step, so it is kept out of the
      // measured time.
      state.PauseTiming();
      now = 0;
      gui::ScreenEngine::SetTime(0);
      for (gui::ScreenElement* e : elements) {
        e->SetProperty(20, words, 1);  // sends a running one to its end
        gui::ScreenEngine::SetTime(0);
        // The write before the clock call ended the old transition; this one starts the next from
        // time 0, as the write ahead of the loop did.
        e->SetProperty(20, words, 1);
      }
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_Transitions100);

void BM_GetPropertyOfTwenty(benchmark::State& state) {
  Context context;
  Images images;
  // Twenty entries with 13 placed last, so a search from the front passes 19 others before it
  // reaches the one being read.
  std::vector<std::uint8_t>& list =
      images.Make({{30, {1}}, {31, {1}}, {32, {1}}, {33, {1}}, {34, {1}}, {35, {1}},   {36, {1}},
                   {37, {1}}, {38, {1}}, {39, {1}}, {40, {1}}, {41, {1}}, {42, {1}},   {43, {1}},
                   {44, {1}}, {45, {1}}, {46, {1}}, {47, {1}}, {48, {1}}, {13, {7, 9}}});
  auto* e = static_cast<gui::ScreenElement*>(gui::g_ScreenContext->elements.Create(1, 0, 12, list));
  for (auto _ : state) benchmark::DoNotOptimize(e->GetProperty(13, 1));
}
BENCHMARK(BM_GetPropertyOfTwenty);

}  // namespace
