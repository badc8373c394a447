#pragma once
// An arena renderer with a scripter and a console buffer, started on the recording
// driver or on the software driver, with a data root of the test's own (an empty
// render.cfg and manifest). Every global it changes is put back.
#include <gtest/gtest.h>

#include <cfenv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/console_buffer.h"
#include "core/key_bindings.h"
#include "core/object_scripter.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "platform/key_state.h"
#include "platform/log.h"
#include "platform/window_message.h"
#include "recorder/recorder.h"
#include "render/arena_renderer.h"
#include "render/dev/console_overlay.h"
#include "render/renderer_state.h"
#include "support/data_root.h"
#include "support/scratch_dir.h"

namespace render_test {

class DevConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_state_ = render::GetRendererState();
    rounding_ = std::fegetround();
    platform::SetLogQuiet(true);
    std::filesystem::create_directories(dir_ / "art");
    std::ofstream(dir_ / "art/manifest.txt") << "[default]\n[props]\n";
    std::ofstream(dir_ / "render.cfg") << "# nothing\n";
    scripter_.SetInt("fix_riva_uv", 0);
    scripter_.RegisterCommand(
        "note", [this](const core::ScriptArgs& a, void*) { notes_.push_back(a[0].s ? a[0].s : ""); }, "s");
  }
  void TearDown() override {
    renderer_.reset();
    core::KeyBindings::Clear();
    opal3d::g_Inventory.RemoveDynamicSections();
    opal3d::ResetScreenState2D();
    render::GetRendererState() = saved_state_;
    std::fesetround(rounding_);
    for (uint32_t key : {0x10u, 0x11u}) platform::g_KeyState.SetKey(key, false);
    platform::SetLogQuiet(false);
  }
  // driver: empty for the recorder.
  void Start(const std::string& driver = "", int width = 640, int height = 480) {
    opal3d::InitInventory();
    renderer_ = std::make_unique<render::ArenaRenderer>(&scripter_address_);
    render::RendererInit init;
    init.console = &console_;
    init.width = width;
    init.height = height;
    if (driver.empty()) {
      rec().Reset();
      rec().script.screenWidth = static_cast<uint32_t>(width);
      rec().script.screenHeight = static_cast<uint32_t>(height);
      OddiDevice* device = nullptr;
      ASSERT_EQ(oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device), kOddiCreateOk);
      renderer_->UseDevice(device);
    } else {
      init.driver = driver;
    }
    renderer_->Init(init);
    if (!driver.empty()) {
      // The renderer's frame timer is made on the first frame: under the program's own
      // rounding, as in every other test, before the window thread's toward-zero.
      renderer_->DrawPass();
      std::fesetround(FE_TOWARDZERO);
    }
    ASSERT_TRUE(renderer_->initialised());
    ASSERT_NE(overlay(), nullptr);
  }
  render::ConsoleOverlay* overlay() { return renderer_->console_overlay(); }
  static oddirec::Recorder& rec() { return oddirec::Instance(); }
  // The console texts the last draw wrote, as "y text".
  static std::vector<std::string> DrawnLines() {
    std::vector<std::string> out;
    for (const std::string& line : rec().LinesStarting("Context.DrawText ")) {
      // "Context.DrawText x y colour text"
      const std::size_t x_end = line.find(' ', 17), y_end = line.find(' ', x_end + 1);
      const std::size_t colour_end = line.find(' ', y_end + 1);
      out.push_back(line.substr(x_end + 1, y_end - x_end - 1) + " " + line.substr(colour_end + 1));
    }
    return out;
  }
  void Key(uint32_t key, bool down) {
    renderer_->HandleWindowMessage(nullptr, down ? platform::msg::kKeyDown : platform::msg::kKeyUp, key, 0);
  }

  support::ScratchDir dir_;
  support::ScopedDataRoot root_{dir_.str()};
  core::tObjectScripter scripter_;
  void* scripter_address_ = &scripter_;
  core::ConsoleBuffer console_{&scripter_};
  std::unique_ptr<render::ArenaRenderer> renderer_;
  std::vector<std::string> notes_;
  render::RendererState saved_state_;
  int rounding_ = 0;
};

}  // namespace render_test
