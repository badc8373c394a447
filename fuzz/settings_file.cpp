// Bytes as gchice.ini through the settings run, the controller maps and the gamma
// level, with every settings key registered on recording neighbours, then written
// back into the in-memory copy. Everything happens in memory: the file layer
// (finding, moving aside, committing) has its own tests. Seeds: fuzz/settings_file_seeds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "core/game_setup.h"
#include "core/object_scripter.h"
#include "core/startup_options.h"
#include "platform/log.h"

namespace {

struct NullRender : app::SettingsRenderSink {
  void QueueDetail(app::DetailCommand, int) override {}
  void QueueGamma(int) override {}
  bool RendererReady() const override { return true; }
};

struct NullDisplay : app::DisplayInfo {
  int SelectedDevice() const override { return 0; }
  int SelectedDeviceClass() const override { return 1; }
  app::VideoChoice VideoValues() const override { return {}; }
  void AutoConfigureDetail(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (platform::SetLogQuiet(true), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  if (!app::IsUsableSettingsText(text, why)) return 0;  // the game moves such a file aside unread

  NullRender render;
  NullDisplay display;
  app::InMemoryControllerMapStore controllers;
  controllers.joystick_count = 8;
  controllers.present.fill(true);
  app::SetSettingsServices({&render, &display, &controllers});

  auto scripter = std::make_unique<core::tObjectScripter>();
  scripter->SetInt("console", 0);
  core::RegisterStartupOptions(*scripter);
  // A path is needed for the copy to take writes; nothing is ever committed to it.
  app::g_SettingsFile.SetPath("fuzz-input/gchice.ini");
  app::g_SettingsFile.LoadText(text);
  app::LoadControllerMaps();
  core::GameSetup setup;
  core::g_GameSetup = &setup;
  app::RegisterSettingsKeysFromText(setup, text);
  app::LoadGammaLevel(setup);
  app::UpdateSettingsCopy(setup);
  core::g_GameSetup = nullptr;
  app::g_SettingsFile.Clear();
  app::g_SettingsFile.SetPath("");
  app::SetSettingsServices({});
  return 0;
}
