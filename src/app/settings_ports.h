#pragma once
// The shell's scripter and settings ports over the object scripter, the startup
// options and the settings file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/ports.h"

class App;
namespace core {
class ConsoleBuffer;
class tObjectScripter;
}
namespace input {
class ControllerManager;
}

namespace app {

class ScripterShellPort : public ScripterPort {
 public:
  explicit ScripterShellPort(App& app) : app_(app) {}
  ~ScripterShellPort() override;

  void CreateScripter() override;
  // The developer console's buffer in App::console; it shows the scripter's messages.
  void CreateConsole() override;
  // Strings are bound only to fields that hold a whole scripter string (256 bytes).
  void RegisterVariable(const char* name, const char* type, void* address, std::size_t capacity) override;
  void SetInt(const char* name, int32_t value) override;
  void RegisterCommand(const char* name, void (*handler)()) override;
  // Deletes the console first: it is the scripter's output.
  void DeleteScripter() override;
  void DeleteConsole() override;

  core::tObjectScripter* scripter() const { return scripter_; }

 private:
  App& app_;
  core::tObjectScripter* scripter_ = nullptr;
  core::ConsoleBuffer* console_ = nullptr;
};

class ControllerMapStore;

class SettingsShellPort : public SettingsPort {
 public:
  // The settings file goes beside the executable (or into the config directory when
  // that folder is read-only); `exe_dir` stands in for the executable's folder.
  explicit SettingsShellPort(ScripterShellPort& scripter, std::filesystem::path exe_dir = {});
  ~SettingsShellPort() override;

  // The startup options and value names, then the settings file beside the
  // executable (or in the config directory), written with defaults when missing.
  void RegisterStartupOptions() override;
  bool SaveSettings(const char* file) override;
  void LoadGammaLevel() override;
  bool GameSetupExists() override;
  void SetGammaLevel() override;

  // The settings steps of creating the game subsystems, in this order: the
  // controllers' maps once the controller manager exists, then the game options
  // record, then the settings run over it. DestroyGameSetup undoes the record.
  void OnControllerManagerCreated(input::ControllerManager& manager);
  void CreateGameSetup();
  void RunSettingsFile();
  void DestroyGameSetup();

 private:
  ScripterShellPort& scripter_;
  std::filesystem::path exe_dir_;
  std::unique_ptr<ControllerMapStore> controller_maps_;
};

}  // namespace app
