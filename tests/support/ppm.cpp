/*
 * Reads and writes whole pictures through memory. ReadPpm moves one cursor through the loaded
 * bytes, with HeaderNumber advancing it past each header field, and replaces the caller's image
 * only after every check has passed.
 */
#include "support/ppm.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace test_support {

namespace {

// Reads the next header number, skipping white space and # comments.
bool HeaderNumber(const std::string& data, size_t* pos, int* out) {
  // Loops because comments and white space may alternate; a comment's closing newline is eaten as
  // white space on the next pass.
  while (*pos < data.size()) {
    const char c = data[*pos];
    if (c == '#') {
      while (*pos < data.size() && data[*pos] != '\n') ++*pos;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++*pos;
    } else {
      break;
    }
  }
  long value = 0;
  const size_t start = *pos;
  // Six digits at most keep the value within int; a seventh is left for the next call, so
  // "1234567" yields 123456, then 7.
  while (*pos < data.size() && std::isdigit(static_cast<unsigned char>(data[*pos])) && *pos - start < 6)
    value = value * 10 + (data[(*pos)++] - '0');
  if (*pos == start) return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace

bool ReadPpm(const std::string& path, RgbImage* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t pos = 2;
  int w = 0, h = 0, maxValue = 0;
  // The order matters: each call starts where the one before it stopped, and || ends the chain at
  // the first failure.
  if (data.compare(0, 2, "P6") != 0 || !HeaderNumber(data, &pos, &w) || !HeaderNumber(data, &pos, &h) ||
      !HeaderNumber(data, &pos, &maxValue) || pos >= data.size() ||
      !std::isspace(static_cast<unsigned char>(data[pos]))) {
    *error = path + " is not a binary PPM picture";
    return false;
  }
  // Just one byte is skipped, since a pixel byte may itself have the value of a white space
  // character.
  ++pos;  // the single white space before the pixels
  if (w <= 0 || h <= 0 || maxValue != 255) {
    *error = path + " has an unsupported size or depth";
    return false;
  }
  const size_t bytes = size_t(w) * size_t(h) * 3;
  // The cursor was inside the data before its last step, so this subtraction cannot wrap. Bytes
  // after the pixels are ignored.
  if (data.size() - pos < bytes) {
    *error = path + " is truncated";
    return false;
  }
  *out = RgbImage(w, h);
  out->rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                  data.begin() + static_cast<std::ptrdiff_t>(pos + bytes));
  return true;
}

bool WritePpm(const std::string& path, const RgbImage& image) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
  return static_cast<bool>(out);
}

}  // namespace test_support
