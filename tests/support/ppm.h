#pragma once
// 8-bit RGB pictures in the binary PPM (P6) format, for tests that compare
// rendered frames with reference pictures kept in the source tree.
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // three bytes per pixel, top row first

  RgbImage() = default;
  RgbImage(int w, int h) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, 0) {}
  uint8_t* At(int x, int y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

// Reads a P6 file with a maximum value of 255. False, with a reason in *error,
// for a missing, truncated or malformed file.
bool ReadPpm(const std::string& path, RgbImage* out, std::string* error);
// Writes a P6 file; false when the file cannot be written.
bool WritePpm(const std::string& path, const RgbImage& image);

}  // namespace test_support
