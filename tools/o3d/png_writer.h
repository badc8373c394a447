#pragma once
// The project's one PNG writer: 32-bit pictures (bottom row first) as palette,
// RGB or RGBA files, and as grey, 16-bit or interlaced files for the readers'
// tests.
#include <cstdint>
#include <string>
#include <vector>

namespace o3d {

enum class PngColour { kPalette, kRgb, kRgba, kGrey, kGreyAlpha };

struct PngOptions {
  PngColour colour = PngColour::kRgba;
  // 8 or 16; 1, 2, 4 or 8 for palette files.
  int bitDepth = 8;
  bool interlaced = false;
  // Palette files: every pixel must be one of these entries (0xAARRGGBB); entries
  // whose alpha is below 255 go into a tRNS chunk.
  std::vector<uint32_t> palette;
  // RGB and RGBA files: a suggested palette (PLTE) written beside the pixels.
  std::vector<uint32_t> suggestedPalette;
};

// Encodes width x height pixels (0xAARRGGBB, bottom row first). False with a
// message for sides outside 1..8192, a pixel not in the palette or a bad depth.
bool EncodePng(const std::vector<uint32_t>& argb, int width, int height, const PngOptions& options,
               std::vector<uint8_t>* out, std::string* error);
// Encodes and writes the file whole, or leaves none.
bool WritePngFile(const std::string& path, const std::vector<uint32_t>& argb, int width, int height,
                  const PngOptions& options, std::string* error);

}  // namespace o3d
