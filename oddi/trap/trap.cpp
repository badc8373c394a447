// The trap driver: probing it works like any driver, opening its display ends the
// process at once (exit code 70), leaving the display-start guard set.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "opal3d/oddi.h"

namespace {

constexpr int kTrapExitCode = 70;

class TrapDevice final : public OddiDevice {
 public:
  // The display description points into modes_ in this same object, so the mode list lives as long
  // as the device, and modeCount has to match the array's two entries.
  TrapDevice() {
    info_.version = ODDI_VERSION;
    info_.subVersion = ODDI_SUBVERSION;
    std::snprintf(info_.name, sizeof info_.name, "%s", "odditrap");
    info_.kind = kOddiKindOpenGL;
    modes_[0] = OddiMode{0, 640, 480, 16};
    modes_[1] = OddiMode{0, 640, 480, 32};
    display_.id = 0;
    std::snprintf(display_.name, sizeof display_.name, "%s", "trap display");
    display_.primary = 1;
    display_.hardware = 1;
    display_.modeCount = 2;
    display_.modes = modes_;
  }
  // Pairs with the new in oddiCreate; the pointers handed out by GetInfo and EnumDisplays die with
  // the device.
  void Release() override { delete this; }
  void GetInfo(const OddiDeviceInfo** out) override { *out = &info_; }
  int EnumDisplays(const OddiDisplayDesc** out) override {
    *out = &display_;
    return 1;
  }
  OddiDisplay* OpenDisplay(int /*index*/) override {
    // _Exit runs no exit handlers or destructors, so buffered stdio output is pushed out by hand
    // first.
    std::fflush(nullptr);
    std::_Exit(kTrapExitCode);
  }
  OddiRenderContext* NewRenderContext(OddiDisplay* /*display*/) override { return nullptr; }
  OddiTexture* NewTexture() override { return nullptr; }
  OddiShader* NewShader() override { return nullptr; }

 private:
  OddiDeviceInfo info_{};
  OddiMode modes_[2]{};
  OddiDisplayDesc display_{};
};

}  // namespace

extern "C" ODDI_EXPORT int oddiCreate(int version, int sub, OddiDevice** out) {
  if (!out) return kOddiCreateFailed;
  *out = nullptr;
  if (version != ODDI_VERSION || sub != ODDI_SUBVERSION) return kOddiCreateBadVersion;
  *out = new (std::nothrow) TrapDevice();
  // The nothrow new turns a failed allocation into a null *out and an error code instead of an
  // exception crossing the C interface.
  return *out ? kOddiCreateOk : kOddiCreateFailed;
}
