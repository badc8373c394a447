#include "app/display_port.h"

#include "app/app.h"
#include "app/detail_auto.h"
#include "app/display_commands.h"
#include "app/settings_ports.h"
#include "core/game_setup.h"
#include "core/object_scripter.h"
#include "core/startup_options.h"
#include "platform/log.h"
#include "platform/window.h"
#include "render/scene_command_queue.h"

namespace app {

namespace {
// The safe start: the software driver at 640 x 480 on the primary display.
constexpr const char* kSafeDriver = "oddi\\oddisftd.dll";
}  // namespace

int DisplaySetupInfo::SelectedDevice() const {
  const DisplayDevice* d = setup_.selected_device();
  return d ? d->index : -1;
}

int DisplaySetupInfo::SelectedDeviceClass() const {
  const DisplayDevice* d = setup_.selected_device();
  return d ? d->device_class : 0;
}

VideoChoice DisplaySetupInfo::VideoValues() const {
  VideoChoice v;
  if (const DisplayDevice* d = setup_.selected_device()) {
    v.driver = d->library;
    v.device = d->kind_text;
    v.device_id = d->index;
  }
  if (const auto& mode = setup_.selected_mode()) {
    v.width = static_cast<int32_t>(mode->width);
    v.height = static_cast<int32_t>(mode->height);
    v.bpp = static_cast<int32_t>(mode->bpp);
  }
  return v;
}

void DisplaySetupInfo::AutoConfigureDetail(int device) {
  const DisplayDevice* d = setup_.GetDevice(device);
  if (!d || !core::g_GameSetup) return;
  // The device record is copied: a slow machine's mode choice goes back into setup_.
  const DisplayDevice copy = *d;
  app::AutoConfigureDetail(copy, *core::g_GameSetup, setup_);
}

DisplayShellPort::DisplayShellPort(ScripterShellPort& scripter, DriverProber* prober, std::vector<DriverProbe> probes)
    : scripter_(scripter),
      prober_(prober ? prober : &library_prober_),
      probes_(std::move(probes)),
      info_(g_DisplaySetup) {}

DisplayShellPort::~DisplayShellPort() {
  SettingsServices services = GetSettingsServices();
  if (services.display == &info_) {
    services.display = nullptr;
    SetSettingsServices(services);
  }
}

void DisplayShellPort::RunDisplaySetup(const char* /*ini: the settings file is g_SettingsFile*/) {
  // With video started the software driver lists the desktop's own modes.
  if (!video_started_) video_started_ = platform::StartVideo();
  g_DisplaySetup.Run(g_SettingsFile, scripter_.scripter(), *prober_, probes_);
  SettingsServices services = GetSettingsServices();
  services.display = &info_;
  SetSettingsServices(services);
}

void DisplayShellPort::StartFirstDisplay(App& app) {
  const bool safe = app.safe_dat.WasLeftSet();
  if (safe) {
    platform::Log("The last display start did not finish: starting the software driver at 640 x 480");
    if (core::tObjectScripter* s = scripter_.scripter()) s->SetInt("glhack", 0);
  }
  app.safe_dat.Set();
  int32_t width = 640, height = 480;
  if (!safe && core::GetStartupOption(0, core::kOptFrontEnd) == 0) {
    // A match starts at once: the first display has the match size.
    width = app.disp_x;
    height = app.disp_y;
  }
  if (app.windowed() && g_MainWindow) g_MainWindow->SetClientSize(width, height);
  const int32_t windowed = app.windowed() ? 1 : 0;
  if (app.scene_queue) {
    if (safe)
      app.scene_queue->InitRenderer(app.console, g_MainWindow, kSafeDriver, 640, 480, 16, windowed, app.disp_vidmem, 1);
    else
      app.scene_queue->InitRenderer(app.console, g_MainWindow, app.disp_dll, width, height, 16, windowed,
                                    app.disp_vidmem, app.disp_primary);
  }
  app.safe_dat.Clear();
}

void DisplayShellPort::PresentWindow(App& app) {
  if (!g_MainWindow) return;
  if (app.windowed()) {
    g_MainWindow->Show();
    // The menus draw their own pointer and the match takes no mouse: the system's
    // pointer over the window would be a second one.
    g_MainWindow->SetCursorVisible(false);
  } else {
    PresentFullScreen();
  }
}

void DisplayShellPort::ClearDisplaySetup() {
  g_DisplaySetup.Clear();
  if (video_started_) platform::StopVideo();
  video_started_ = false;
  SettingsServices services = GetSettingsServices();
  if (services.display == &info_) {
    services.display = nullptr;
    SetSettingsServices(services);
  }
}

}  // namespace app
