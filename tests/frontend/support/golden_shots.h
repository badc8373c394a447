#pragma once
// The front end's golden pictures: a 640 x 480 shot that fe_play wrote (PPM) against its
// reference in tests/frontend/reference/. The references are the shots shrunk to 160 x 120
// (each pixel the mean of a 4 x 4 block), small enough to keep and still moved by any
// changed text or highlight. GUI_UPDATE_REFERENCES=1 rewrites the references instead of
// comparing; a failing comparison leaves <name>.actual.ppm and <name>.diff.ppm in the
// shots' folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/frame_compare.h"
#include "support/ppm.h"

namespace frontend_test {

inline constexpr int kShotTolerance = 12;

// The picture at a quarter of its width and height, each pixel a 4 x 4 block's mean.
inline test_support::RgbImage Shrunk(const test_support::RgbImage& image) {
  test_support::RgbImage small(image.width / 4, image.height / 4);
  for (int y = 0; y < small.height; ++y)
    for (int x = 0; x < small.width; ++x)
      for (int k = 0; k < 3; ++k) {
        int sum = 0;
        for (int dy = 0; dy < 4; ++dy)
          for (int dx = 0; dx < 4; ++dx) sum += image.At(4 * x + dx, 4 * y + dy)[k];
        small.At(x, y)[k] = static_cast<std::uint8_t>(sum / 16);
      }
  return small;
}

// The shot `name` in `shots` (returned whole) against its reference (or the reference
// rewritten).
inline test_support::RgbImage CheckShot(const std::filesystem::path& shots, const std::string& name) {
  test_support::RgbImage shot;
  std::string error;
  EXPECT_TRUE(test_support::ReadPpm((shots / (name + ".ppm")).string(), &shot, &error)) << error;
  if (shot.width != 640 || shot.height != 480) {
    ADD_FAILURE() << name << ": " << shot.width << " x " << shot.height << ", not 640 x 480";
    return shot;
  }
  const test_support::RgbImage actual = Shrunk(shot);
  const std::string reference = std::string(GLACIER_TEST_SOURCE_DIR) + "/reference/" + name + ".ppm";
  if (const char* update = std::getenv("GUI_UPDATE_REFERENCES"); update && std::strcmp(update, "1") == 0) {
    EXPECT_TRUE(test_support::WritePpm(reference, actual)) << "cannot write " << reference;
    return shot;
  }
  test_support::RgbImage expected;
  if (!test_support::ReadPpm(reference, &expected, &error)) {
    ADD_FAILURE() << error << " (GUI_UPDATE_REFERENCES=1 writes the references)";
    return shot;
  }
  if (expected.width != actual.width || expected.height != actual.height) {
    ADD_FAILURE() << name << ": the reference is " << expected.width << " x " << expected.height;
    return shot;
  }
  const test_support::FrameComparison c = test_support::CompareFrames(actual, expected, kShotTolerance);
  if (c.differing != 0) {
    test_support::WritePpm((shots / (name + ".actual.ppm")).string(), actual);
    test_support::WritePpm((shots / (name + ".diff.ppm")).string(), c.diff);
    ADD_FAILURE() << name << ": " << c.differing << " pixels differ (worst " << c.worst << "), first at (" << c.firstX
                  << ", " << c.firstY << ") of the shrunk shot";
  }
  return shot;
}

}  // namespace frontend_test
