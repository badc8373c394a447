// The renderer's state: its values before any driver starts, the texture detail's
// clamp, and the stand-in renderer filling it from the driver it starts.
#include "render/renderer_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "opal3d/oddi.h"
#include "platform/driver_library.h"
#include "platform/log.h"
#include "render/hockey_renderer.h"

namespace {

using render::GetRendererState;
using render::RendererState;

// Puts the renderer state back as the test found it.
class SavedRendererState {
 public:
  SavedRendererState() : saved_(GetRendererState()) {}
  ~SavedRendererState() { GetRendererState() = saved_; }

 private:
  RendererState saved_;
};

TEST(RendererState, SoftwareAndFullDetailBeforeAnyStart) {
  // No test leaves the state changed, so the process's state is still the start's.
  EXPECT_EQ(GetRendererState().software_rendering, 1);
  EXPECT_EQ(GetRendererState().texture_detail, 2);
  const RendererState fresh;
  EXPECT_EQ(fresh.software_rendering, 1);
  EXPECT_EQ(fresh.texture_detail, 2);
}

TEST(RendererState, TextureDetailIsClampedToTwoLevels) {
  SavedRendererState saved;
  for (const auto& [sent, stored] : {std::pair{5, 2}, {2, 2}, {1, 1}, {0, 0}, {-3, 0}}) {
    GetRendererState().SetTextureDetail(sent);
    EXPECT_EQ(GetRendererState().texture_detail, stored) << sent;
  }
}

// Sets or clears an environment variable for the test's life, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(NullRenderer, InitFillsTheStateFromTheStartedDevice) {
  if (!std::filesystem::exists(platform::DriverLibrary::PathFor("oddisftr")))
    GTEST_SKIP() << "the software render driver is not built";
  SavedRendererState saved;
  platform::SetLogQuiet(true);
  struct Case {
    const char* kind_env;
    int32_t windowed;
    int32_t software;
    const char* line;
  };
  const Case cases[] = {
      {nullptr, 1, 1, "Renderer: Software rasteriser, kind 1, capabilities 0x2, software rendering 1"},
      {"4", 0, 0, "Renderer: Software rasteriser, kind 4, capabilities 0x2, software rendering 0"},
  };
  for (const Case& c : cases) {
    ScopedEnv kind("GLACIER_ODDI_KIND", c.kind_env);
    GetRendererState() = RendererState{};
    platform::LogCapture capture;
    render::NullHockeyRenderer renderer;
    render::RendererInit init;
    init.driver = "oddisftr";
    init.width = 320;
    init.height = 240;
    init.windowed = c.windowed;
    renderer.Init(init);
    const RendererState state = GetRendererState();
    renderer.Release();
    EXPECT_EQ(state.software_rendering, c.software) << c.line;
    EXPECT_EQ(state.driver_capabilities, static_cast<uint32_t>(kOddiCapMipMaps)) << c.line;
    EXPECT_EQ(state.windowed, c.windowed) << c.line;
    EXPECT_EQ(state.processor_features & ~(render::kCpuMmx | render::kCpu3DNow), 0u);
    EXPECT_EQ(capture.CountContaining(c.line), 1) << capture.Text();
  }
  platform::SetLogQuiet(false);
}

}  // namespace
