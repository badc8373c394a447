#pragma once
// The settings file gchice.ini and its settings keys. Most keys are scripter
// commands, so running the file through the object scripter fills GameSetup and
// applies each value; the "Video", "Keyboard%d" and "Joystick%d" sections and
// "gamma_level" are read as an ordinary profile file. The whole file is written
// back from the live state at shutdown.
//
// The file lives beside the executable when that folder is writable, otherwise in
// $XDG_CONFIG_HOME/glacier/ (default ~/.config/glacier/). The path is resolved once
// into g_SettingsFile, and every read and write goes through it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "app/ini_file.h"

namespace core {
class GameSetup;
}

namespace app {

inline constexpr const char* kSettingsFileName = "gchice.ini";
// Larger files, and files holding NUL bytes, are moved aside and replaced by defaults.
inline constexpr std::uintmax_t kSettingsFileMaxBytes = 1024 * 1024;
// Messages one settings run may log (then one line counts the rest).
inline constexpr int kSettingsRunMessages = 20;
// "enableOpenGL" of the default "Video" section.
inline constexpr int kDefaultEnableOpenGL = 1;
inline constexpr int kMaxJoysticks = 8;
inline constexpr int kKeyMapSize = 20;
inline constexpr int kButtonMapSize = 32;

// Render commands the detail keys queue.
enum class DetailCommand {
  kStadiumDetail,
  kTextureDetail,
  kShadowDetail,
  kPlayerDetail,
  kIceTexture,
  kPuckGlow,
  kPuckTrail,
  kPlayerLabels,
};

// The render-command queue as the settings keys use it.
class SettingsRenderSink {
 public:
  virtual ~SettingsRenderSink() = default;
  virtual void QueueDetail(DetailCommand kind, int value) = 0;
  // Level 0 to 10; the renderer applies level * 0.1 + 0.5 to red, green and blue.
  virtual void QueueGamma(int level) = 0;
  virtual bool RendererReady() const = 0;
};

// The "Video" values the settings file holds for the display set-up.
struct VideoChoice {
  std::string driver;
  std::string device;
  std::int32_t device_id = -1;
  std::int32_t width = 640;
  std::int32_t height = 480;
  std::int32_t bpp = 16;
};

// The display set-up as the settings keys use it.
class DisplayInfo {
 public:
  virtual ~DisplayInfo() = default;
  virtual int SelectedDevice() const = 0;
  // 0 software, 1 to 3 hardware kinds.
  virtual int SelectedDeviceClass() const = 0;
  virtual VideoChoice VideoValues() const = 0;
  // Chooses the five detail settings for the device (by machine class).
  virtual void AutoConfigureDetail(int device) = 0;
};

using KeyMap = std::array<std::uint8_t, kKeyMapSize>;
using ButtonMap = std::array<std::uint8_t, kButtonMapSize>;

// The controllers' key and button maps, joysticks addressed by index 0 to 7.
class ControllerMapStore {
 public:
  virtual ~ControllerMapStore() = default;
  virtual int JoystickCount() const = 0;
  virtual bool JoystickPresent(int index) const = 0;
  virtual ButtonMap JoystickMap(int index) const = 0;
  virtual void SetJoystickMap(int index, const ButtonMap& map) = 0;
  // Keyboard players 0 and 1.
  virtual KeyMap KeyboardMap(int player) const = 0;
  virtual void SetKeyboardMap(int player, const KeyMap& map) = 0;
};

// Maps held in memory: what the settings use until the controllers supply theirs.
class InMemoryControllerMapStore : public ControllerMapStore {
 public:
  InMemoryControllerMapStore();
  int JoystickCount() const override { return joystick_count; }
  bool JoystickPresent(int index) const override;
  ButtonMap JoystickMap(int index) const override;
  void SetJoystickMap(int index, const ButtonMap& map) override;
  KeyMap KeyboardMap(int player) const override;
  void SetKeyboardMap(int player, const KeyMap& map) override;

  int joystick_count = 0;
  std::array<bool, kMaxJoysticks> present{};
  std::array<ButtonMap, kMaxJoysticks> joysticks{};
  std::array<KeyMap, 2> keyboards{};
};

// The neighbours the settings reach; any may be null (then that part is skipped).
struct SettingsServices {
  SettingsRenderSink* render = nullptr;
  DisplayInfo* display = nullptr;
  ControllerMapStore* controllers = nullptr;
};
void SetSettingsServices(const SettingsServices& services);
const SettingsServices& GetSettingsServices();

// The settings file; its path is set by PrepareSettingsFile.
extern IniFile g_SettingsFile;

// The automatic-detail flag: set when the detail keys should be chosen by machine
// class after the settings run (a new default file, or an unusable display choice).
void SetAutomaticDetail(bool on);
bool AutomaticDetail();

// Where the settings file lives: `exe_dir` when it is writable, otherwise the
// config directory (created with mode 0700). When the config directory has no
// settings file but `exe_dir` holds one, that one is copied there first.
struct SettingsEnvironment {
  std::string xdg_config_home;  // $XDG_CONFIG_HOME (empty when unset)
  std::string home;             // $HOME
  // Whether a directory may be written to (probed by creating a file).
  std::function<bool(const std::filesystem::path&)> is_writable;
  // The process's own environment.
  static SettingsEnvironment FromProcess();
};
std::filesystem::path ResolveSettingsDirectory(const std::filesystem::path& exe_dir, const SettingsEnvironment& env);

// Start-up, right after the startup options are registered: clears the
// automatic-detail flag, resolves and logs the path, moves a broken file aside
// and writes the defaults when there is no usable file.
void PrepareSettingsFile(const std::filesystem::path& exe_dir,
                         const SettingsEnvironment& env = SettingsEnvironment::FromProcess());

// Registers every settings key as a scripter command (with `setup` as context),
// runs the settings file, bounds the network options and, when the
// automatic-detail flag is set, clears it and lets the display choose the details.
void RegisterSettingsKeys(core::GameSetup& setup);
// The same run over the settings given as text rather than the file.
void RegisterSettingsKeysFromText(core::GameSetup& setup, std::string_view text);
// Its two halves: registering the settings keys as commands of the startup scripter,
// and running settings text through that scripter (then bounding the network options
// and applying the automatic-detail flag). A scripter that keeps its commands can run
// many texts; each key then writes into the `setup` it was registered with.
void AddSettingsCommands(core::GameSetup& setup);
// Whether a settings line may name the key (a settings key or a startup option), once
// the settings commands have been added.
bool IsSettingsKey(std::string_view key);
void RunSettingsText(std::string_view text);
// Every settings key checks its value against the values the key allows before it is
// stored: a value that is not a number (or a value name such as "YES"), is empty, does
// not fit a number or lies outside the key's range takes the key's default (the sound
// levels, "language" and "gamma_level" take the nearest end of their range instead),
// and the run logs one line naming the file, the line, the key, the bad value and the
// value used.
// Whether a line of the settings file can be read: blank, a comment ('#' or ';'), a
// "[section]" or a "key=value" line. Lines that cannot are never written back.
bool IsReadableSettingsLine(std::string_view line);

// Whether bytes may be taken as a settings file: at most 1 MiB and no NUL byte.
// A file that is not is moved aside unread. `why` says what is wrong.
bool IsUsableSettingsText(std::string_view bytes, std::string& why);

// Writes every section from the live state, in one commit. Failures are logged.
bool SaveSettings(core::GameSetup& setup);
// Writes every section from the live state into the in-memory copy only.
void UpdateSettingsCopy(core::GameSetup& setup);
// Sets the automatic-detail flag and writes a default file, in one commit.
void WriteDefaultSettings();
// Reads the "Keyboard%d" and "Joystick%d" sections into the controllers.
void LoadControllerMaps();
// Applies "gamma_level" of "Graphics" (default 5) once the renderer exists.
void LoadGammaLevel(core::GameSetup& setup);

// Key handlers that other parts also call directly.
void SetGammaLevel(int value, core::GameSetup& setup);
void SetPlayerDetail(int value, core::GameSetup& setup);
void SetStadiumDetail(int value, core::GameSetup& setup);
void SetTextureDetail(int value, core::GameSetup& setup);
void SetShadowDetail(int value, core::GameSetup& setup);
void SetIceTexture(int value, core::GameSetup& setup);

}  // namespace app
