#pragma once
// Runs an input script (see gui/input_script.h) against a compiled screen loaded into a
// layer of the current engine context, over a 640 x 480 app, and logs every variable
// write as "id = value" in order. The screen is focused before the script runs; the
// writes of the focus are not logged. Restores the app global and the table's write
// hook when it goes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gui/input_script.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "gui/screen_file_reader.h"
#include "support/test_variables.h"

namespace gui_test {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ScriptedInput {
 public:
  ScriptedInput(TestVariableTable& table, const std::string& screen_bin, std::uint16_t layer = 0)
      : table_(table), layer_(layer), app_(0, 0, 640, 480, &table) {
    previous_app_ = gui::g_ScreenApp;
    gui::g_ScreenApp = &app_;
    const std::string image = ReadText(screen_bin);
    reader_ = std::make_unique<gui::ScreenFileReader>(reinterpret_cast<const std::uint8_t*>(image.data()), image.size(),
                                                      layer);
    gui::ScreenEngine::FocusScreen(layer);
    table_.on_write = [this](const gui::ScreenVariable& row) { writes.push_back(gui::FormatWrite(row)); };
  }
  ~ScriptedInput() {
    table_.on_write = nullptr;
    reader_.reset();
    gui::g_ScreenApp = previous_app_;
  }
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;

  // Parses and runs a script from engine time `start`; false (with a test failure) when
  // it does not parse.
  bool Run(const std::string& script, std::uint32_t start = 0, std::uint32_t tail = 0) {
    std::vector<gui::InputStep> steps;
    std::string error;
    if (!gui::ParseInputScript(script, &steps, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    runner_.Run(steps, layer_, start, 10, tail);
    return true;
  }

  gui::ScreenApp& app() { return app_; }
  std::vector<std::string> writes;

 private:
  TestVariableTable& table_;
  std::uint16_t layer_;
  gui::ScreenApp app_;
  gui::ScreenApp* previous_app_ = nullptr;
  std::unique_ptr<gui::ScreenFileReader> reader_;
  gui::InputScriptRunner runner_;
};

}  // namespace gui_test
