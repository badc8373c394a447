#pragma once
// Pictures compared with references kept in tests/render/reference/: within a per-channel
// tolerance and an allowance of differing edge pixels. RENDER_UPDATE_REFERENCES=1 writes
// the references instead; a failing comparison writes the picture and its difference
// into the build's tests/render_failures/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/frame_compare.h"
#include "support/ppm.h"

namespace render_test {

inline void CheckReference(const std::string& name, const test_support::RgbImage& actual, int tolerance,
                           int edgePixels) {
  const std::string reference = std::string(GLACIER_TEST_SOURCE_DIR) + "/reference/" + name + ".ppm";
  const char* update = std::getenv("RENDER_UPDATE_REFERENCES");
  if (update && std::string(update) == "1") {
    EXPECT_TRUE(test_support::WritePpm(reference, actual));
    return;
  }
  test_support::RgbImage expected;
  std::string error;
  bool same = test_support::ReadPpm(reference, &expected, &error) && expected.width == actual.width &&
              expected.height == actual.height;
  test_support::FrameComparison c;
  if (same) {
    c = test_support::CompareFrames(actual, expected, tolerance);
    same = c.differing == 0 && c.differingEdge <= edgePixels;
  }
  if (same) return;
  const std::string out = std::string(GLACIER_BINARY_DIR) + "/tests/render_failures";
  std::filesystem::create_directories(out);
  test_support::WritePpm(out + "/" + name + ".actual.ppm", actual);
  if (!c.diff.rgb.empty()) test_support::WritePpm(out + "/" + name + ".diff.ppm", c.diff);
  ADD_FAILURE() << name << ": " << (error.empty() ? "" : error + "; ") << c.differing << " pixels and "
                << c.differingEdge << " edge pixels differ (first at " << c.firstX << ", " << c.firstY << "); see "
                << out << "/" << name << ".{actual,diff}.ppm";
}

}  // namespace render_test
