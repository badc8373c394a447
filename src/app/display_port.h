#pragma once
// DisplayShellPort: the shell's display port over the display set-up (g_DisplaySetup),
// the display-start guard and the main window. It also lends the display set-up to the
// settings keys (DisplayInfo), for saving the "Video" choice and for choosing the
// detail settings by machine class.
#include <memory>
#include <vector>

#include "app/display_setup.h"
#include "app/ports.h"
#include "app/settings.h"

namespace app {

class ScripterShellPort;

// DisplayInfo over a DisplaySetup.
class DisplaySetupInfo : public DisplayInfo {
 public:
  explicit DisplaySetupInfo(DisplaySetup& setup) : setup_(setup) {}
  int SelectedDevice() const override;
  int SelectedDeviceClass() const override;
  VideoChoice VideoValues() const override;
  void AutoConfigureDetail(int device) override;

 private:
  DisplaySetup& setup_;
};

class DisplayShellPort : public DisplayPort {
 public:
  // Without a prober the drivers under <exe dir>/oddi/ are probed; `probes` names them.
  DisplayShellPort(ScripterShellPort& scripter, DriverProber* prober = nullptr,
                   std::vector<DriverProbe> probes = DefaultDriverProbes());
  ~DisplayShellPort() override;

  // Step 11 of App::Init: the whole display set-up.
  void RunDisplaySetup(const char* ini) override;
  // Steps 20 and 23: the first display start inside the guard, then the presentation.
  void StartFirstDisplay(App& app) override;
  void PresentWindow(App& app) override;
  // Shutdown step 12.
  void ClearDisplaySetup() override;

 private:
  ScripterShellPort& scripter_;
  LibraryDriverProber library_prober_;
  DriverProber* prober_;
  std::vector<DriverProbe> probes_;
  DisplaySetupInfo info_;
  bool video_started_ = false;
};

}  // namespace app
