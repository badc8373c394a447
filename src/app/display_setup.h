#pragma once
// The display set-up: which display devices the machine offers, through which render
// driver each is driven and which modes each supports; the choice stored in the
// settings file's "Video" section, or one made here; and the scripter variables the
// renderer start reads ("disp_dll", "disp_primary", "disp_x", "disp_y", "disp_bpp",
// "disp_fullscreen", "disp_vidmem", "glhack").
//
// Drivers are probed through a DriverProber, which hands back plain records; the real
// one opens the driver library by base name (see platform::DriverLibrary).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace core {
class tObjectScripterBase;
}

namespace app {

class IniFile;

// Caps of the text fields, terminator excluded.
inline constexpr std::size_t kDeviceNameMax = 127;
inline constexpr std::size_t kKindTextMax = 40;
inline constexpr std::size_t kLibraryMax = 31;
// What the probe takes of one driver's answer at most.
inline constexpr std::size_t kMaxProbedDisplays = 16;
inline constexpr std::size_t kMaxProbedModes = 1024;
// Modes smaller than this on either side are not offered.
inline constexpr uint32_t kMinModeWidth = 512;
inline constexpr uint32_t kMinModeHeight = 384;

enum DeviceClass : int32_t {
  kClassSoftware = 0,
  kClassHardwarePrimary = 1,
  kClassHardwareSecondary = 2,
  kClassOpenGL = 3,
};

struct DisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bpp = 0;
  uint32_t position = 0;   // place in its own list, from 0
  std::string text;        // "640 x 480"
  std::string depth_text;  // "16" or "32"
};

struct DisplayDevice {
  int32_t index = 0;
  uint32_t driver_id = 0;
  int32_t primary = 0;
  int32_t device_class = kClassSoftware;
  std::string name;       // kind name, " : ", display name
  std::string kind_text;  // shown by the front end, saved as "Device"
  std::string library;    // saved as "Driver", published as "disp_dll"
  uint32_t pci_device_id = 0;
  uint32_t pci_vendor_id = 0;
  int32_t has_3d = 0;
  int32_t windowed_ok = 0;
  int32_t usable = 0;
  int32_t agp_textures = 0;
  int32_t glhack = 0;
  uint32_t free_video_memory = 0;
  uint32_t free_texture_memory = 0;
  uint32_t video_memory = 0;
  uint32_t texture_memory = 0;
  int32_t list_count = 0;
  int32_t mode_count_16 = 0;
  int32_t mode_count_32 = 0;
  std::array<std::vector<DisplayMode>, 2> mode_lists;

  int32_t list_length(int list) const {
    return list >= 0 && list < list_count ? static_cast<int32_t>(mode_lists[static_cast<std::size_t>(list)].size()) : 0;
  }
  // The mode at `position` of `list`; any other position gives the list's first mode.
  // Null when the list does not exist.
  const DisplayMode* GetMode(int list, int position) const;
};

// One display as a driver describes it.
struct ProbedMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bpp = 0;
};
struct ProbedDisplay {
  uint32_t id = 0;
  std::string name;  // at most 127 characters
  uint32_t primary = 0;
  uint32_t hardware = 0;
  std::vector<ProbedMode> modes;
};

struct ProbeResult {
  enum class Outcome { kNotFound, kNoExport, kCreateFailed, kNoDevice, kRecords };
  Outcome outcome = Outcome::kNotFound;
  uint32_t driver_type = 0;  // the information block's kind
  std::vector<ProbedDisplay> displays;
};

// Opens a driver library, asks it for its device and displays and closes it again.
class DriverProber {
 public:
  virtual ~DriverProber() = default;
  virtual ProbeResult Probe(const std::string& library) = 0;
};

// The real prober: the library comes from <exe dir>/oddi/ by base name only, and
// its answers are bounded (16 displays, 1024 modes each, names cut at their caps).
class LibraryDriverProber : public DriverProber {
 public:
  ProbeResult Probe(const std::string& library) override;
};

// One driver to probe: its library name and probe kind (0 software, 2 OpenGL).
struct DriverProbe {
  std::string library;
  int kind = 0;
};
// Linux probes the software driver, then the OpenGL driver.
std::vector<DriverProbe> DefaultDriverProbes();

class DisplaySetup {
 public:
  // Linux.
  static constexpr int32_t kOsFamilyLinux = 4;

  // The whole set-up: probe, validate the stored choice or choose, publish.
  void Run(IniFile& settings, core::tObjectScripterBase* scripter, DriverProber& prober,
           const std::vector<DriverProbe>& probes = DefaultDriverProbes());
  // Selects a device and publishes its driver; an index with no device changes nothing.
  void SelectDevice(int index);
  // Selects a mode of the selected device; a list it lacks changes nothing.
  void SelectMode(int position, int list);
  const DisplayDevice* GetDevice(int index) const;
  const DisplayDevice* selected_device() const { return GetDevice(selected_device_); }
  const std::optional<DisplayMode>& selected_mode() const { return selected_mode_; }
  // The selected mode's size; 640 x 480 without one.
  uint32_t GetModeWidth() const { return selected_mode_ ? selected_mode_->width : 640; }
  uint32_t GetModeHeight() const { return selected_mode_ ? selected_mode_->height : 480; }
  // Forgets every device.
  void Clear();

  // Probes one driver (used by Run; public for the front end's rescans and tests).
  void ProbeDriver(DriverProber& prober, const std::string& library, int kind);

  int32_t os_family = -1;
  int32_t device_count = 0;
  int32_t depth_list = 0;
  int32_t resolution_switch = 0;
  int32_t display_changed = 0;
  int32_t depth_switch = 0;
  int32_t show_all_devices = 0;
  int32_t enable_opengl = 0;
  // Fullscreen of the stored choice (published as "disp_fullscreen").
  int32_t fullscreen = 1;
  std::vector<DisplayDevice> devices;

 private:
  void Publish();
  void ComputeSwitches();
  void PublishInt(const char* name, int32_t value);

  core::tObjectScripterBase* scripter_ = nullptr;
  int32_t selected_device_ = -1;
  std::optional<DisplayMode> selected_mode_;
};

extern DisplaySetup g_DisplaySetup;

// The stored "Driver" and a device's library name the same driver: both resolve to a
// base name, and "oddi\<base>" agrees in its first 11 characters. A refused name never
// matches.
bool DriverNamesMatch(const std::string& stored, const std::string& library);

}  // namespace app
