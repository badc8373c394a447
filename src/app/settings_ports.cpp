/*
 * Connects the shell to the object scripter, the console buffer and the settings file. One port
 * owns the scripter and its console and publishes both through App; the other borrows that
 * scripter for the startup options and then works on the global game options record. Without a
 * scripter or a record, the calls that need one do nothing or report failure.
 */
#include "app/settings_ports.h"

#include <cstring>

#include "app/app.h"
#include "app/controller_maps.h"
#include "app/settings.h"
#include "core/console_buffer.h"
#include "core/game_setup.h"
#include "core/object_scripter.h"
#include "core/startup_options.h"
#include "opal3d/screenshot.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "render/manifest.h"

namespace app {

ScripterShellPort::~ScripterShellPort() {
  delete console_;  // before the scripter whose output it is
  delete scripter_;
}

void ScripterShellPort::CreateScripter() {
  if (!scripter_) scripter_ = new core::tObjectScripter();
  app_.scripter = scripter_;
}

// The type is matched by name, and only "string" is checked against the capacity: a 255-byte field
// is refused when a scripter string takes 256. Other types are bound with no size check.
void ScripterShellPort::RegisterVariable(const char* name, const char* type, void* address, std::size_t capacity) {
  if (!scripter_) return;
  if (std::strcmp(type, "string") == 0 && capacity < core::kScriptStringSize) {
    platform::LogF("Scripter: \"%s\" is too small for a string variable", name);
    return;
  }
  scripter_->RegisterVariable(type, name, address);
}

void ScripterShellPort::SetInt(const char* name, int32_t value) {
  if (scripter_) scripter_->SetInt(name, value);
}

// The lambda keeps just the function pointer and drops the script arguments and context, so a
// handler registered here cannot read parameters.
void ScripterShellPort::RegisterCommand(const char* name, void (*handler)()) {
  if (!scripter_ || !handler) return;
  scripter_->RegisterCommand(name, [handler](const core::ScriptArgs&, void*) { handler(); }, "");
}

void ScripterShellPort::CreateConsole() {
  if (!console_ && scripter_) console_ = new core::ConsoleBuffer(scripter_);
  app_.console = console_;
}

// App's pointer is cleared only while it still names this console. Nulling the member lets
// DeleteScripter or the destructor follow without deleting twice.
void ScripterShellPort::DeleteConsole() {
  if (app_.console == console_) app_.console = nullptr;
  delete console_;
  console_ = nullptr;
}

void ScripterShellPort::DeleteScripter() {
  DeleteConsole();
  delete scripter_;
  scripter_ = nullptr;
}

SettingsShellPort::SettingsShellPort(ScripterShellPort& scripter, std::filesystem::path exe_dir)
    : scripter_(scripter), exe_dir_(std::move(exe_dir)) {}

// The shared services hold a plain pointer to the map store owned here, so it is withdrawn before
// the store dies, unless another store has taken its place.
SettingsShellPort::~SettingsShellPort() {
  SettingsServices services = GetSettingsServices();
  if (services.controllers == controller_maps_.get()) {
    services.controllers = nullptr;
    SetSettingsServices(services);
  }
}

void SettingsShellPort::RegisterStartupOptions() {
  if (core::tObjectScripter* scripter = scripter_.scripter()) core::RegisterStartupOptions(*scripter);
  // PrepareSettingsFile resolves the settings path, so it runs before the folder is handed on
  // below.
  PrepareSettingsFile(exe_dir_.empty() ? std::filesystem::path(platform::ExecutableDirectory()) : exe_dir_);
  // Screenshots and the art manifest's log go beside the settings file, a folder the
  // player can write to.
  opal3d::SetScreenshotDirectory(SettingsDirectory().string());
  render::SetManifestLogDirectory(SettingsDirectory().string());
}

void SettingsShellPort::OnControllerManagerCreated(input::ControllerManager& manager) {
  controller_maps_ = std::make_unique<ControllerManagerMapStore>(manager);
  // Copying the current services first keeps the render and display entries when the controllers
  // are replaced.
  SettingsServices services = GetSettingsServices();
  services.controllers = controller_maps_.get();
  SetSettingsServices(services);
  LoadControllerMaps();
}

void SettingsShellPort::CreateGameSetup() {
  if (!core::g_GameSetup) core::g_GameSetup = new core::GameSetup();
}

void SettingsShellPort::RunSettingsFile() {
  if (core::g_GameSetup) RegisterSettingsKeys(*core::g_GameSetup);
}

// The settings commands keep this record as their context, so no settings text may run after this,
// and saving has to come earlier.
void SettingsShellPort::DestroyGameSetup() {
  delete core::g_GameSetup;
  core::g_GameSetup = nullptr;
}

bool SettingsShellPort::SaveSettings(const char* /*file*/) {
  // Without the game options record there is nothing to write back, and writing
  // defaults over the user's file would lose it.
  if (!core::g_GameSetup) {
    platform::Log("Settings not saved: the game options record does not exist");
    return false;
  }
  return app::SaveSettings(*core::g_GameSetup);
}

void SettingsShellPort::LoadGammaLevel() {
  if (core::g_GameSetup) app::LoadGammaLevel(*core::g_GameSetup);
}

bool SettingsShellPort::GameSetupExists() { return core::g_GameSetup != nullptr; }

void SettingsShellPort::SetGammaLevel() {
  if (core::g_GameSetup) app::SetGammaLevel(core::g_GameSetup->gamma_level, *core::g_GameSetup);
}

}  // namespace app
