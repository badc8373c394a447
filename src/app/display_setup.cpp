/*
 * Builds the list of usable display devices from what the drivers report, chooses a device and
 * mode, and publishes the choice as scripter variables. Run drives this: it probes the drivers,
 * checks the stored "Video" choice against the devices found, falls back to an automatic choice if
 * that fails, and publishes the result. SelectDevice and SelectMode change the choice later. The
 * selection is held as a device index and a copy of the mode, and depth_list names the mode list
 * it belongs to.
 */
#include "app/display_setup.h"

#include <chrono>
#include <cstring>

#include "app/ini_file.h"
#include "app/settings.h"
#include "core/object_scripter.h"
#include "opal3d/check_error.h"
#include "opal3d/oddi.h"
#include "platform/driver_library.h"
#include "platform/log.h"
#include "platform/os_info.h"

namespace app {

DisplaySetup g_DisplaySetup;

namespace {

// Indexed by a probe's kind, 0 to 2; ProbeDriver uses an empty prefix for any other kind.
const char* const kKindNames[] = {"Software", "DIRECT 3D", "Default OpenGL"};
constexpr std::size_t kStoredTextMax = 80;
// The length includes the five characters of "oddi\", so six characters of the base name decide.
// The canonical names oddi\oddisftr and oddi\oddisftd therefore match, while oddi\oddiglr and
// oddi\oddigdid differ at the last one.
constexpr std::size_t kDriverCompareLength = 11;
constexpr uint32_t kVendorS3 = 0x5333;

std::string Cut(std::string text, std::size_t cap) {
  if (text.size() > cap) text.resize(cap);
  return text;
}

// "oddi\<base>" of an accepted driver name, empty for a refused one.
std::string CanonicalDriver(const std::string& name) {
  const std::string base = platform::DriverLibrary::ResolveName(name);
  return base.empty() ? std::string() : "oddi\\" + base;
}

}  // namespace

bool DriverNamesMatch(const std::string& stored, const std::string& library) {
  const std::string a = CanonicalDriver(stored), b = CanonicalDriver(library);
  // A refused name matches nothing; without this test two refused names would compare as equal.
  if (a.empty() || b.empty()) return false;
  return a.compare(0, kDriverCompareLength, b, 0, kDriverCompareLength) == 0;
}

std::vector<DriverProbe> DefaultDriverProbes() { return {{"oddi\\oddisftr", 0}, {"oddi\\oddiglr", 2}}; }

// A bad list or an empty one gives null, but a bad position falls back to the list's first mode.
// The pointer refers to the device's own vector, so it must not outlive the device record.
const DisplayMode* DisplayDevice::GetMode(int list, int position) const {
  if (list < 0 || list >= list_count) return nullptr;
  const std::vector<DisplayMode>& modes = mode_lists[static_cast<std::size_t>(list)];
  if (modes.empty()) return nullptr;
  if (position < 0 || position >= static_cast<int>(modes.size())) position = 0;
  return &modes[static_cast<std::size_t>(position)];
}

// Loads the driver, creates its device and copies the display records into plain values. The
// copies must be finished before Release, because the descriptions belong to the driver.
ProbeResult LibraryDriverProber::Probe(const std::string& library) {
  ProbeResult result;
  platform::DriverLibrary module;
  if (!module.Open(library)) return result;  // kNotFound
  auto create = reinterpret_cast<OddiCreateFn>(module.Symbol("oddiCreate"));
  if (!create) {
    result.outcome = ProbeResult::Outcome::kNoExport;
    return result;
  }
  OddiDevice* device = nullptr;
  const int created = create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  // Just this one code counts as a failed creation; after any other, the device pointer decides. A
  // device handed back despite the failure still has to be released.
  if (created == kOddiCreateFailed) {
    if (device) device->Release();
    result.outcome = ProbeResult::Outcome::kCreateFailed;
    return result;
  }
  if (!device) {
    result.outcome = ProbeResult::Outcome::kNoDevice;
    return result;
  }
  result.outcome = ProbeResult::Outcome::kRecords;
  const OddiDeviceInfo* info = nullptr;
  device->GetInfo(&info);
  // Type 0 has no device class in ProbeDriver, so a driver without info contributes no devices.
  result.driver_type = info ? info->kind : 0;
  const OddiDisplayDesc* displays = nullptr;
  const int count = device->EnumDisplays(&displays);
  // A null array or a negative count becomes zero displays, and the cap bounds the loop whatever
  // the driver reports.
  const std::size_t n =
      displays && count > 0 ? std::min<std::size_t>(static_cast<std::size_t>(count), kMaxProbedDisplays) : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const OddiDisplayDesc& d = displays[i];
    ProbedDisplay out;
    out.id = d.id;
    // The name may fill its array without a terminator, so the length is bounded by the array size
    // as well as by the cap.
    out.name.assign(d.name, strnlen(d.name, std::min(sizeof d.name, kDeviceNameMax)));
    out.primary = d.primary;
    out.hardware = d.hardware;
    const std::size_t modes = d.modes ? std::min<std::size_t>(d.modeCount, kMaxProbedModes) : 0;
    for (std::size_t m = 0; m < modes; ++m)
      out.modes.push_back({d.modes[m].width, d.modes[m].height, d.modes[m].bitsPerPixel});
    result.displays.push_back(std::move(out));
  }
  device->Release();
  return result;
}

// Turns one driver's report into DisplayDevice records and keeps those that have a known class, at
// least one accepted mode and, where required, a primary display. A driver that is not found or
// has no device is skipped silently; the other two failures go through CheckError.
void DisplaySetup::ProbeDriver(DriverProber& prober, const std::string& library, int kind) {
  const ProbeResult result = prober.Probe(library);
  switch (result.outcome) {
    case ProbeResult::Outcome::kNotFound:
    case ProbeResult::Outcome::kNoDevice:
      return;
    case ProbeResult::Outcome::kNoExport:
      CheckError(0, "Can't find DLL export function: oddiCreate()");
      return;
    case ProbeResult::Outcome::kCreateFailed:
      CheckError(0, "Cannot initialize ODDI library, unkown error");
      return;
    case ProbeResult::Outcome::kRecords:
      break;
  }
  const char* kind_name = kind >= 0 && kind < 3 ? kKindNames[kind] : "";
  for (std::size_t i = 0; i < result.displays.size() && i < kMaxProbedDisplays; ++i) {
    const ProbedDisplay& display = result.displays[i];
    DisplayDevice d;
    // The number is taken before the device is known to be usable and handed back on refusal, so
    // kept devices stay numbered without gaps: if the second of three displays is refused, the
    // others get 0 and 1.
    d.index = device_count++;
    d.name = Cut(std::string(kind_name) + " : " + Cut(display.name, kDeviceNameMax), kDeviceNameMax);
    d.library = Cut(library, kLibraryMax);
    d.driver_id = display.id;
    d.primary = d.windowed_ok = display.primary ? 1 : 0;
    d.has_3d = display.hardware ? 1 : 0;
    bool has_class = true;
    bool two_lists = false;
    switch (result.driver_type) {
      case 1:
      case 5:
        d.device_class = kClassSoftware;
        d.kind_text = "Software";
        break;
      case 2:
        d.device_class = d.windowed_ok ? kClassHardwarePrimary : kClassHardwareSecondary;
        d.kind_text = Cut(display.name, kKindTextMax);
        two_lists = true;
        break;
      case 3:
        d.device_class = kClassOpenGL;
        d.kind_text = Cut(display.name, kKindTextMax);
        d.glhack = 1;
        two_lists = true;
        break;
      case 4:
        // The open driver type is run as software: one 16-bit list, primary required.
        d.device_class = kClassSoftware;
        d.kind_text = Cut(display.name, kKindTextMax);
        break;
      default:
        has_class = false;
        break;
    }
    const uint32_t depths[2] = {16, 32};
    const int lists = two_lists ? 2 : 1;
    for (int l = 0; l < lists; ++l) {
      std::vector<DisplayMode>& list = d.mode_lists[static_cast<std::size_t>(d.list_count)];
      for (std::size_t m = 0; m < display.modes.size() && m < kMaxProbedModes; ++m) {
        const ProbedMode& pm = display.modes[m];
        if (pm.bpp != depths[l] || pm.width < kMinModeWidth || pm.height < kMinModeHeight) continue;
        // Counting accepted modes per depth makes position the mode's index in its own list;
        // skipped modes leave no gap.
        int32_t& taken = depths[l] == 16 ? d.mode_count_16 : d.mode_count_32;
        DisplayMode mode;
        mode.width = pm.width;
        mode.height = pm.height;
        mode.bpp = pm.bpp;
        mode.position = static_cast<uint32_t>(taken++);
        mode.text = std::to_string(pm.width) + " x " + std::to_string(pm.height);
        mode.depth_text = std::to_string(pm.bpp);
        list.push_back(std::move(mode));
        d.usable = 1;
      }
      // Only a list that received a mode counts, so the first non-empty list is list 0.
      if (!list.empty()) ++d.list_count;
    }
    bool usable = has_class && d.usable;
    // Software devices, and all devices of a kind 0 probe, are accepted on the primary display
    // alone.
    if ((kind == 0 || d.device_class == kClassSoftware) && !d.primary) usable = false;
    if (d.device_class == kClassOpenGL && !enable_opengl) usable = false;
    if (!usable) {
      --device_count;
      continue;
    }
    devices.push_back(std::move(d));
  }
}

// The pointer refers into devices, so it is good until that vector next changes.
const DisplayDevice* DisplaySetup::GetDevice(int index) const {
  if (index < 0 || index >= device_count) return nullptr;
  for (const DisplayDevice& d : devices)
    if (d.index == index) return &d;
  return nullptr;
}

void DisplaySetup::Run(IniFile& settings, core::tObjectScripterBase* scripter, DriverProber& prober,
                       const std::vector<DriverProbe>& probes) {
  scripter_ = scripter;
  os_family = kOsFamilyLinux;
  platform::Log("/******************************************/");
  platform::Log("Linux " + platform::KernelRelease());

  show_all_devices = 0;
  enable_opengl = kDefaultEnableOpenGL;
  settings.GetInt("Video", "ShowAllDevices", show_all_devices);
  // This has to be read before the probe, as ProbeDriver refuses OpenGL devices when it is 0.
  settings.GetInt("Video", "enableOpenGL", enable_opengl);

  const auto start = std::chrono::steady_clock::now();
  for (const DriverProbe& probe : probes) ProbeDriver(prober, probe.library, probe.kind);
  const auto probed = std::chrono::steady_clock::now();
  platform::LogF("Display probe: %d device(s) in %lld ms", static_cast<int>(device_count),
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(probed - start).count()));
  for (const DisplayDevice& d : devices)
    platform::LogF("Display device %d: %s (class %d, %d list(s), %d 16-bit and %d 32-bit modes)",
                   static_cast<int>(d.index), d.name.c_str(), static_cast<int>(d.device_class),
                   static_cast<int>(d.list_count), static_cast<int>(d.mode_count_16),
                   static_cast<int>(d.mode_count_32));

  std::string stored_device, stored_driver;
  int32_t device_id = 0, width = 0, height = 0, bpp = 0;
  fullscreen = 1;
  settings.GetString("Video", "Device", stored_device);
  settings.GetString("Video", "Driver", stored_driver);
  stored_device = Cut(stored_device, kStoredTextMax);
  stored_driver = Cut(stored_driver, kStoredTextMax);
  settings.GetInt("Video", "DeviceID", device_id);
  settings.GetInt("Video", "Width", width);
  settings.GetInt("Video", "Height", height);
  settings.GetInt("Video", "Fullscreen", fullscreen);
  settings.GetInt("Video", "BPP", bpp);

  // The stored choice.
  depth_list = 0;
  // Cleared first, so that the early return below for a machine without devices leaves nothing
  // selected.
  selected_device_ = -1;
  selected_mode_.reset();
  bool good = false;
  bool automatic_detail = true;
  // The stored choice holds only if its index still exists, the driver name matches, the window
  // mode is possible and a mode of the exact size is found.
  if (const DisplayDevice* d = GetDevice(device_id)) {
    bool driver_ok = DriverNamesMatch(stored_driver, d->library) ||
                     (d->device_class == kClassSoftware && DriverNamesMatch(stored_driver, "oddi\\oddigdid"));
    bool window_ok = fullscreen != 0 || d->windowed_ok;
    // A stored windowed choice on a device that cannot run in a window still leads to the fallback
    // below, but the detail settings are then left alone.
    if (!window_ok) automatic_detail = false;
    if (d->device_class == kClassSoftware)
      depth_list = bpp == 16 ? 1 : 0;
    else
      depth_list = bpp == 32 ? 1 : 0;
    // Software devices have one list, so a stored depth of 16 first gives list 1 and comes back to
    // 0 here. The same happens on a hardware device with 32-bit modes only, whose single list is
    // list 0.
    if (depth_list >= d->list_count) depth_list = 0;
    const DisplayMode* found = nullptr;
    // Any other stored depth, such as 24, leaves found null and so leads to the automatic choice.
    if (bpp == 8 || bpp == 16 || bpp == 32) {
      for (const DisplayMode& m : d->mode_lists[static_cast<std::size_t>(depth_list)])
        if (static_cast<int32_t>(m.width) == width && static_cast<int32_t>(m.height) == height) {
          found = &m;
          break;
        }
    }
    if (driver_ok && window_ok && found) {
      good = true;
      selected_device_ = d->index;
      selected_mode_ = *found;
    }
  }

  if (!good) {
    if (automatic_detail) SetAutomaticDetail(true);
    // The first device with 3D wins over device 0, unless it is an OpenGL device or comes from the
    // vendor tested below. With a software device 0 and an OpenGL device 1, the software device is
    // chosen.
    const DisplayDevice* chosen = GetDevice(0);
    for (const DisplayDevice& d : devices)
      if (d.has_3d) {
        chosen = &d;
        break;
      }
    if (chosen && (chosen->device_class == kClassOpenGL || chosen->pci_vendor_id == kVendorS3)) chosen = GetDevice(0);
    if (!chosen && !devices.empty()) chosen = &devices.front();
    if (!chosen) {
      platform::Log("No usable display device found");
      return;
    }
    selected_device_ = chosen->index;
    // depth_list may still hold the value worked out for the stored device, so it is checked again
    // against the chosen one.
    if (depth_list >= chosen->list_count) depth_list = 0;
    const DisplayMode* mode = nullptr;
    for (const DisplayMode& m : chosen->mode_lists[static_cast<std::size_t>(depth_list)])
      if (m.width == 640 && m.height == 480) {
        mode = &m;
        break;
      }
    // Without a 640 x 480 mode the list's first mode is taken.
    if (!mode) mode = chosen->GetMode(depth_list, 0);
    if (mode) selected_mode_ = *mode;
  }
  Publish();
}

void DisplaySetup::PublishInt(const char* name, int32_t value) {
  if (scripter_) scripter_->SetInt(name, value);
}

// Writes the whole selection to the scripter and refreshes the switch flags; without a selected
// device it changes nothing.
void DisplaySetup::Publish() {
  const DisplayDevice* d = selected_device();
  if (!d) return;
  if (scripter_) scripter_->SetString("disp_dll", d->library);
  PublishInt("disp_primary", d->primary);
  if (selected_mode_) {
    PublishInt("disp_x", static_cast<int32_t>(selected_mode_->width));
    PublishInt("disp_y", static_cast<int32_t>(selected_mode_->height));
    PublishInt("disp_bpp", static_cast<int32_t>(selected_mode_->bpp));
  }
  PublishInt("disp_vidmem", 1);
  // A display that is not primary is published as full screen, whatever the settings say.
  PublishInt("disp_fullscreen", d->primary ? fullscreen : 1);
  PublishInt("glhack", d->glhack);
  ComputeSwitches();
}

// At most one flag is set, and depth is tested first: 1024 x 768 at 32 bits sets depth_switch
// alone, 800 x 600 at 16 bits sets resolution_switch, and 640 x 480 at 16 bits sets neither.
void DisplaySetup::ComputeSwitches() {
  resolution_switch = 0;
  depth_switch = 0;
  if (!selected_mode_) return;
  if (selected_mode_->bpp != 16) {
    depth_switch = 1;
  } else if (selected_mode_->width != 640 || selected_mode_->height != 480) {
    // Any 16-bit mode other than the front end's 640 x 480 needs the switch.
    resolution_switch = 1;
  }
}

// Changes the device alone. selected_mode_ and depth_list keep their values until SelectMode is
// called, which then looks in the new device's lists. An unknown index leaves everything as it
// was.
void DisplaySetup::SelectDevice(int index) {
  const DisplayDevice* d = GetDevice(index);
  if (!d) return;
  selected_device_ = index;
  if (scripter_) scripter_->SetString("disp_dll", d->library);
  PublishInt("disp_primary", d->primary);
  PublishInt("disp_vidmem", 1);
  PublishInt("glhack", d->glhack);
  if (!d->primary) PublishInt("disp_fullscreen", 1);
  display_changed = 1;
}

// Takes the position first and the list second, the reverse of GetMode. A position out of range
// selects the list's first mode, while a bad list changes nothing.
void DisplaySetup::SelectMode(int position, int list) {
  const DisplayDevice* d = selected_device();
  if (!d) return;
  const DisplayMode* mode = d->GetMode(list, position);
  if (!mode) return;
  // depth_list names the list the selection uses, and the front end shows that
  // list: a mode taken from the other list (the slow-clock fallback picks list 0)
  // moves it too, or the screen would show one depth and select another.
  depth_list = list;
  selected_mode_ = *mode;
  ComputeSwitches();
  PublishInt("disp_x", static_cast<int32_t>(mode->width));
  PublishInt("disp_y", static_cast<int32_t>(mode->height));
  PublishInt("disp_bpp", static_cast<int32_t>(mode->bpp));
}

// Run adds to devices without emptying it, so this must come before a second Run. Values already
// published to the scripter stay there.
void DisplaySetup::Clear() {
  devices.clear();
  device_count = 0;
  selected_device_ = -1;
  selected_mode_.reset();
  depth_list = 0;
}

}  // namespace app
