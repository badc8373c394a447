#pragma once
// The shell's scripter and settings ports over the object scripter, the startup
// options and the settings file.
#include <cstddef>
#include <cstdint>

#include "app/ports.h"

class App;
namespace core {
class tObjectScripter;
}

namespace app {

class ScripterShellPort : public ScripterPort {
 public:
  explicit ScripterShellPort(App& app) : app_(app) {}
  ~ScripterShellPort() override;

  void CreateScripter() override;
  // Strings are bound only to fields that hold a whole scripter string (256 bytes).
  void RegisterVariable(const char* name, const char* type, void* address, std::size_t capacity) override;
  void SetInt(const char* name, int32_t value) override;
  void RegisterCommand(const char* name, void (*handler)()) override;
  void DeleteScripter() override;

  core::tObjectScripter* scripter() const { return scripter_; }

 private:
  App& app_;
  core::tObjectScripter* scripter_ = nullptr;
};

class SettingsShellPort : public SettingsPort {
 public:
  explicit SettingsShellPort(ScripterShellPort& scripter) : scripter_(scripter) {}

  // The startup options and value names, then the settings file beside the
  // executable (or in the config directory), written with defaults when missing.
  void RegisterStartupOptions() override;
  void SaveSettings(const char* file) override;
  void LoadGammaLevel() override;
  bool GameSetupExists() override;
  void SetGammaLevel() override;

 private:
  ScripterShellPort& scripter_;
};

}  // namespace app
