/*
 * Loads a PNG through libpng's simplified API and hands it over as 32-bit pixels, bottom row
 * first.
 */
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "recipe.h"

namespace o3d {

bool ReadPng(const std::string& path, int* width, int* height, std::vector<uint32_t>* argb, std::string* error) {
  png_image image{};
  // libpng refuses the struct unless its version is set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *error = "cannot read PNG " + path + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  // Tested before the buffer is allocated, which caps it at 8192 x 8192 x 4 bytes, 256 MiB.
  // Leaving here abandons a started read, so libpng's state must be freed by hand.
  if (image.width < 1 || image.height < 1 || image.width > 8192 || image.height > 8192) {
    png_image_free(&image);
    *error = "PNG sides must be 1 to 8192: " + path;
    return false;
  }
  std::vector<uint32_t> topDown(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, topDown.data(), 0, nullptr)) {
    *error = "cannot decode PNG " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  argb->resize(topDown.size());
  // Image rows run bottom first.
  for (int y = 0; y < *height; ++y)
    std::copy_n(topDown.begin() + static_cast<size_t>(*height - 1 - y) * *width, *width,
                argb->begin() + static_cast<size_t>(y) * *width);
  return true;
}

}  // namespace o3d
