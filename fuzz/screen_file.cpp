// Compiled screen files from outside: the bytes go to ScreenFileReader over a fresh
// engine context with every record constructor registered so far; whatever was built
// gets a widget write, a clock step and a draw, then the screen is unloaded and the
// context must be empty. Seeds: the screen fixtures, compiled by scrc at build time.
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
    gui::ScreenEngine::SetTime(400);
    gui::ScreenEngine::DrawScreen(3);
  }
  gui::ScreenEngineContext* context = gui::ScreenEngine::Context();
  if (!context->elements.empty() || !context->nodes.empty() || context->frames.Count() != 0 ||
      !context->blocks.empty() || !context->data_tables.empty() || !context->data_blocks.empty())
    std::abort();  // unloading must leave nothing behind
  gui::ScreenEngine::DestroyContext();
  return 0;
}
