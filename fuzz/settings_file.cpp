// Bytes as gchice.ini through the profile reader and the settings run, with
// every settings key registered on recording neighbours, then saved back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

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
  namespace fs = std::filesystem;
  static bool quiet = (platform::SetLogQuiet(true), true);
  (void)quiet;
  static const fs::path dir = fs::temp_directory_path() / "fuzz_settings_file";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / app::kSettingsFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  NullRender render;
  NullDisplay display;
  app::InMemoryControllerMapStore controllers;
  controllers.joystick_count = 8;
  controllers.present.fill(true);
  app::SetSettingsServices({&render, &display, &controllers});

  auto scripter = std::make_unique<core::tObjectScripter>();
  scripter->SetInt("console", 0);
  core::RegisterStartupOptions(*scripter);
  app::SettingsEnvironment env;
  env.home = dir.string();
  env.is_writable = [](const fs::path&) { return true; };
  app::PrepareSettingsFile(dir, env);
  app::LoadControllerMaps();
  core::GameSetup setup;
  core::g_GameSetup = &setup;
  app::RegisterSettingsKeys(setup);
  app::LoadGammaLevel(setup);
  app::SaveSettings(setup);
  core::g_GameSetup = nullptr;
  app::SetSettingsServices({});
  return 0;
}
