// Compiled screen files from outside: the bytes go to ScreenFileReader over a fresh
// engine context with every record constructor registered so far; whatever was built
// gets a widget write, pointer, key and button input, clock steps and a draw, then the
// screen is unloaded and the context must be empty (input lists and button map too). Seeds: the screen fixtures,
// compiled by scrc at build time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/block_heap.h"
#include "gui/screen_engine.h"
#include "gui/screen_file_reader.h"
#include "gui/screen_variables.h"
#include "platform/log.h"

namespace {

class FuzzVariables : public gui::ScreenVariableTable {
 public:
  FuzzVariables() : ScreenVariableTable(rows_, 4) {}
  void OnScreenLoaded(std::uint16_t) override {}
  void OnScreenUnloaded(std::uint16_t) override {}

 private:
  std::uint8_t u8_ = 0;
  std::uint32_t u32_ = 0;
  gui::ScreenVariable rows_[4] = {gui::ScreenVariable::U8(100, &u8_), gui::ScreenVariable::U32(102, &u32_),
                                  gui::ScreenVariable::OwnedText(104), gui::ScreenVariable::Value(106, 5)};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (platform::SetLogQuiet(true), core::CreateCoreHeap(), true);
  (void)quiet;
  FuzzVariables variables;
  gui::ScreenEngine::CreateContext(&variables);
  gui::ScreenEngine::SetTime(0);
  {
    // An exact-size copy, so reads past the end are caught.
    const std::vector<std::uint8_t> image(data, data + size);
    gui::ScreenFileReader reader(image.data(), image.size(), 3);
    gui::ScreenEngine::SetInt(102, 1);
    // A click and a drag (design units: there is no app), a key typed, a pad press held
    // over a few clock steps.
    gui::ScreenEngine::PointerInput(0, 1, 0, 0, 0, 0, 3);
    gui::ScreenEngine::PointerInput(0, 5, 300, -200, 0, 0, 3);
    gui::ScreenEngine::PointerInput(0, 6, 300, -200, 0, 0, 3);
    gui::ScreenEngine::PointerInput(0, 3, -100, 100, -100, 100, -1);
    std::array<std::uint8_t, 256> keys{};
    keys['A'] = 0x80;
    gui::ScreenEngine::KeyboardInput(keys, 3);
    keys['A'] = 0;
    gui::ScreenEngine::KeyboardInput(keys, -1);
    gui::ScreenEngine::ButtonEvent(8, 2, 1, 0);
    gui::ScreenEngine::SetTime(200);
    gui::ScreenEngine::ButtonEvent(8, 3, 1, 0);
    gui::ScreenEngine::SetTime(400);
    gui::ScreenEngine::DrawScreen(3);
  }
  gui::ScreenEngineContext* context = gui::ScreenEngine::Context();
  if (!context->elements.empty() || !context->nodes.empty() || context->frames.Count() != 0 ||
      !context->blocks.empty() || !context->data_tables.empty() || !context->data_blocks.empty() ||
      context->timers.Count() != 0 || !context->button_groups.empty() || !context->input_nodes.empty() ||
      !context->keyboard_nodes.empty())
    std::abort();  // unloading must leave nothing behind
  gui::ScreenEngine::DestroyContext();
  return 0;
}
