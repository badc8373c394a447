/*
 * Loads a driver library, makes a device of the requested kind and judges each picture the suite's
 * cases draw. The fixture builds its device first and its frame on top of that, then its set-up
 * skips or fails the test if there is no render context, so case bodies can use the context
 * freely. Each case ends in a check that either rewrites the stored picture or compares with it,
 * leaving the actual picture and any diff on disk when they disagree.
 */
#include "conformance/conformance.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <vector>

#include "support/ppm.h"

namespace oddi_test {

namespace {

bool UpdateReferences() {
  const char* v = std::getenv("ODDI_UPDATE_REFERENCES");
  return v && std::string(v) == "1";
}

// Cases whose pictures a driver may draw differently at more edge pixels than
// its instantiation allows, with the reason. Reviewed: keep each one explained.
struct EdgeAllowance {
  const char* driver;
  // The name as passed to Check, without directory or ".ppm".
  const char* reference;
  int edgePixels;
};
constexpr EdgeAllowance kEdgeAllowances[] = {
    // GL's trilinear filter mixes levels by its derivative-based level of detail
    // per pixel, the software driver by the footprint at each span's start: the
    // bands where the mix changes sit a few pixels apart.
    {"oddiglr", "filter_4", 160},
};

// An entry can only raise the limit: "filter_4" on oddiglr gets max(160, 61) = 160, while oddisftr
// matches no entry and keeps its 0.
int AllowedEdgePixels(const DriverCase& c, const std::string& reference) {
  for (const EdgeAllowance& a : kEdgeAllowances)
    if (reference == a.reference && std::string(c.driver) == a.driver) return std::max(a.edgePixels, c.edgePixels);
  return c.edgePixels;
}

// Also serves as the test's parameter name, so it must be unique within an instantiation; the kind
// tells apart the two cases that share oddisftr.
std::string CaseDir(const DriverCase& c) { return std::string(c.driver) + "_kind" + std::to_string(c.kind); }

}  // namespace

DriverDevice::DriverDevice(const DriverCase& c) {
  if (!library_.Open(c.driver)) throw std::runtime_error("cannot load driver " + std::string(c.driver) + ": " +
                                                         library_.LastError());
  auto create = reinterpret_cast<OddiCreateFn>(library_.Symbol("oddiCreate"));
  if (!create) throw std::runtime_error(std::string(c.driver) + " has no oddiCreate");
  // The create call has no kind parameter, so the request travels through the environment.
  // Unsetting it otherwise keeps a value inherited from the shell from changing the case.
  if (c.kind == kOddiKindOther) setenv("GLACIER_ODDI_KIND", "4", 1);
  else unsetenv("GLACIER_ODDI_KIND");
  const int result = create(ODDI_VERSION, ODDI_SUBVERSION, &device_);
  // Cleared before the result is examined, so that no throw below leaves it set for the next
  // device.
  unsetenv("GLACIER_ODDI_KIND");
  if (result != kOddiCreateOk || !device_) throw std::runtime_error(std::string(c.driver) + " refused to create");
  const OddiDeviceInfo* info = nullptr;
  device_->GetInfo(&info);
  if (info->kind != c.kind) {
    // The destructor does not run when a constructor throws, so the device is released here, while
    // library_ is still alive.
    device_->Release();
    throw std::runtime_error(std::string(c.driver) + " reports kind " + std::to_string(info->kind));
  }
}

// FAIL and GTEST_SKIP only return from this function; the test body is not run because SetUp is
// the caller.
void SkipWithoutContext(const Frame& f, const char* driver) {
  if (f.rc) return;
  const char* require = std::getenv("GLACIER_REQUIRE_GL");
  if (require && std::string(require) == "1") FAIL() << driver << " made no render context (GLACIER_REQUIRE_GL=1)";
  GTEST_SKIP() << driver << " made no render context on this machine (no OpenGL 3.3 through EGL)";
}

void PrintTo(const DriverCase& c, std::ostream* os) {
  *os << c.driver << " kind " << c.kind << " tolerance " << c.tolerance << " edge pixels " << c.edgePixels;
}

std::string DriverCaseName(const ::testing::TestParamInfo<DriverCase>& info) { return CaseDir(info.param); }

void Conformance::CheckPerKind(const std::string& name) {
  const bool software = f.kind == kOddiKindSoftware || f.kind == kOddiKindSoftware2;
  Check(name + (software ? "_kind1" : "_kind4"));
}

void Conformance::Check(const std::string& name) {
  const test_support::RgbImage actual = f.Capture();
  const std::string reference = std::string(GLACIER_TEST_SOURCE_DIR) + "/reference/" + name + ".ppm";
  if (UpdateReferences()) {
    // Every instantiation draws the same picture for a shared reference: one that
    // draws another is reported rather than silently overwriting the first.
    static std::map<std::string, std::vector<uint8_t>> written;
    // The map outlives each test, and emplace keeps the first picture, so later ones are compared
    // with it byte for byte, without tolerance.
    const auto [it, first] = written.emplace(name, actual.rgb);
    EXPECT_TRUE(first || it->second == actual.rgb) << name << " differs between instantiations";
    EXPECT_TRUE(test_support::WritePpm(reference, actual)) << "cannot write " << reference;
    return;
  }
  const std::string outDir = std::string(GLACIER_BINARY_DIR) + "/tests/oddi_conformance_failures/" + CaseDir(GetParam());
  auto writeFailure = [&](const test_support::RgbImage* diff) {
    std::filesystem::create_directories(outDir);
    test_support::WritePpm(outDir + "/" + name + ".actual.ppm", actual);
    if (diff) test_support::WritePpm(outDir + "/" + name + ".diff.ppm", *diff);
  };
  test_support::RgbImage expected;
  std::string error;
  if (!test_support::ReadPpm(reference, &expected, &error)) {
    writeFailure(nullptr);
    ADD_FAILURE() << error << " (ODDI_UPDATE_REFERENCES=1 writes the references)";
    return;
  }
  // Comparing pixel by pixel needs equal sizes, so this comes before CompareFrames.
  if (expected.width != actual.width || expected.height != actual.height) {
    writeFailure(nullptr);
    ADD_FAILURE() << name << ": frame " << actual.width << "x" << actual.height << ", reference "
                  << expected.width << "x" << expected.height;
    return;
  }
  const int tolerance = GetParam().tolerance;
  const FrameComparison c = CompareFrames(actual, expected, tolerance);
  const int allowed = AllowedEdgePixels(GetParam(), name);
  // One differing pixel in a flat area fails; only edge pixels have an allowance. With 61 allowed,
  // 61 pass and 62 fail.
  if (c.differing == 0 && c.differingEdge <= allowed) return;
  writeFailure(&c.diff);
  // Past the return above at least one pixel differs, so the first position is meaningful.
  const uint8_t* a = actual.At(c.firstX, c.firstY);
  const uint8_t* e = expected.At(c.firstX, c.firstY);
  ADD_FAILURE() << name << ": " << c.differing << " pixels and " << c.differingEdge << " edge pixels (of " << allowed
                << " allowed) differ by more than " << tolerance << " (worst " << c.worst << "); first at (" << c.firstX
                << ", " << c.firstY << "): (" << int(a[0]) << ", " << int(a[1]) << ", " << int(a[2]) << ") against ("
                << int(e[0]) << ", " << int(e[1]) << ", " << int(e[2]) << "); see " << outDir << "/" << name
                << ".{actual,diff}.ppm";
}

}  // namespace oddi_test
