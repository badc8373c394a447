#pragma once
// The driver conformance suite: every case draws into a 64x48 off-screen frame,
// presents, asserts a few probe pixels worked out by hand and compares the whole
// front surface with tests/oddi/reference/<case>.ppm within the driver's
// per-channel tolerance. A driver joins the suite with one instantiation of
// `Conformance` (see software_driver.cpp).
//
// ODDI_UPDATE_REFERENCES=1 rewrites the references in the source tree instead of
// comparing. A failing comparison writes <case>.actual.ppm and <case>.diff.ppm
// under <build>/tests/oddi_conformance_failures/<driver>_kind<k>/.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "frame.h"
#include "platform/driver_library.h"
#include "support/frame_compare.h"
#include "support/ppm.h"

namespace oddi_test {

struct DriverCase {
  const char* driver;  // base name under oddi/, as the engine's loader takes it
  uint32_t kind;       // the device kind asked for through GLACIER_ODDI_KIND
  int tolerance;       // per 8-bit channel
  int edgePixels;      // pixels beyond the tolerance allowed where the reference has an edge
};

using test_support::CompareFrames;
using test_support::FrameComparison;

// A driver library opened by name and one device made by its entry point, asking
// for the case's kind. The library stays open until the device is gone.
class DriverDevice {
 public:
  explicit DriverDevice(const DriverCase& c);
  OddiDevice* device() const { return device_; }

 private:
  platform::DriverLibrary library_;
  OddiDevice* device_ = nullptr;
};

// Skips the test when the frame has no render context (an OpenGL driver on a
// machine without one), printing why; GLACIER_REQUIRE_GL=1 makes that a failure.
void SkipWithoutContext(const Frame& f, const char* driver);

class Conformance : public ::testing::TestWithParam<DriverCase> {
 protected:
  void SetUp() override { SkipWithoutContext(f, GetParam().driver); }
  // Compares the presented frame with the reference <name>.ppm.
  void Check(const std::string& name);
  // The same for a case whose picture depends on whether the driver reports a
  // software kind: <name>_kind1 for software kinds, <name>_kind4 for the others.
  void CheckPerKind(const std::string& name);

  DriverDevice driver_{GetParam()};
  Frame f{driver_.device()};
};

void PrintTo(const DriverCase& c, std::ostream* os);
std::string DriverCaseName(const ::testing::TestParamInfo<DriverCase>& info);

}  // namespace oddi_test
