#pragma once
// What the front end's benchmarks share: a shell that does nothing, the software driver
// off-screen at 640x480 over the built data, a frame around the work that presents, and
// the walk to a screen.
#include <cstdint>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/data_files.h"
#include "frontend/fe_items.h"
#include "frontend/fe_shell.h"
#include "frontend/frontend_manager.h"
#include "gui/screen_engine.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "platform/log.h"

namespace bench {

class QuietShell : public frontend::FeShell {
 public:
  void RequestMode(std::int32_t) override {}
  void PauseFiveMs() override {}
  void StartMovie(const char*) override {}
  void ResetDisplay() override {}
  bool Running() override { return true; }
  void SoundEvent(int, std::uint32_t) override {}
};

// The data root, the core heap and file system, the software driver and the inventory;
// false when the driver did not start.
inline bool StartFrontEndDriver() {
  platform::SetLogQuiet(true);
  core::DataFileLocator::RecordStartup(GLACIER_DATA_DIR, GLACIER_DATA_DIR);
  core::CreateCoreHeap();
  core::InitFileSystem();
  opal3d::tDisplayParams params;
  params.driver = "oddisftr";
  params.setup = OddiDisplaySetup{640, 480, 16, 1, 0, 0, 0, 0};
  opal3d::InitRenderDriver(params);
  if (!opal3d::IsRenderDriverReady()) return false;
  opal3d::InitInventory();
  return true;
}

// Everything the front end presents lies inside a frame.
template <class Work>
void InFrame(Work work) {
  opal3d::BeginFrame();
  OddiRenderContext* rc = opal3d::GetRenderContext();
  rc->BeginScene();
  work();
  rc->EndScene();
  opal3d::EndFrame(1);
}

// The running front end's ticks until it settles, then its forward button to `screen`;
// true when that screen shows.
inline bool ShowFrontEndScreen(std::uint16_t screen) {
  for (int i = 0; i < 10; ++i) InFrame([] { frontend::g_FrontEndManager->Tick(); });
  gui::ScreenEngine::SetInt(frontend::kItemNextScreen, screen);
  gui::ScreenEngine::SetInt(frontend::kItemForward, 1);
  for (int i = 0; i < 10; ++i) InFrame([] { frontend::g_FrontEndManager->Tick(); });
  return gui::ScreenEngine::GetInt(frontend::kItemScreen) == screen;
}

}  // namespace bench
