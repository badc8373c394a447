// Writes the seed corpus of fuzz_image_file with the project's own writers: PNG
// files of every kind the readers meet and TGA files of 8 and 32 bits.
//   fuzz_image_file_seeds <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "o3d/png_writer.h"
#include "opal3d/image_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: fuzz_image_file_seeds <folder>\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<uint32_t> pixels;
  // Alpha climbs from 0x40 to 0xF8 over the 24 pixels. The colour product stays within 24 bits
  // (the last is 0xE6FE14, its blue carrying into green), so the OR never disturbs alpha.
  for (uint32_t i = 0; i < 6 * 4; ++i) pixels.push_back((0x40u + i * 8) << 24 | i * 0x0A0B0Cu);
  std::vector<uint32_t> palette = {0xFF000000, 0x80FF0000, 0xFF00FF00, 0xFF0000FF};
  std::vector<uint32_t> indexed(pixels.size());
  // Each pixel here is exactly one of the four palette colours, and four colours are what a depth
  // of 2 bits can index.
  for (size_t i = 0; i < indexed.size(); ++i) indexed[i] = palette[i % 4];
  struct Seed {
    const char* name;
    // Borrowed, not copied: the two pixel vectors are locals of main that outlive the seed list.
    const std::vector<uint32_t>* pixels;
    o3d::PngOptions options;
  };
  std::vector<Seed> seeds;
  auto add = [&](const char* name, const std::vector<uint32_t>* p, o3d::PngColour colour, int depth, bool interlaced) {
    o3d::PngOptions o;
    o.colour = colour;
    o.bitDepth = depth;
    o.interlaced = interlaced;
    if (colour == o3d::PngColour::kPalette) o.palette = palette;
    seeds.push_back({name, p, o});
  };
  add("palette2.png", &indexed, o3d::PngColour::kPalette, 2, false);
  add("palette8.png", &indexed, o3d::PngColour::kPalette, 8, false);
  add("rgb.png", &pixels, o3d::PngColour::kRgb, 8, false);
  add("rgba.png", &pixels, o3d::PngColour::kRgba, 8, false);
  add("rgba16.png", &pixels, o3d::PngColour::kRgba, 16, false);
  add("rgba_interlaced.png", &pixels, o3d::PngColour::kRgba, 8, true);
  add("grey.png", &pixels, o3d::PngColour::kGrey, 8, false);
  add("grey_alpha16_interlaced.png", &pixels, o3d::PngColour::kGreyAlpha, 16, true);
  int failed = 0;
  for (const Seed& s : seeds) {
    std::string error;
    // A failed file is reported and counted, and the loop goes on, so one bad kind doesn't stop
    // the rest; the count decides the exit status.
    if (!o3d::WritePngFile(dir + "/" + s.name, *s.pixels, 6, 4, s.options, &error)) {
      std::fprintf(stderr, "fuzz_image_file_seeds: %s\n", error.c_str());
      ++failed;
    }
  }
  opal3d::tTgaImageHandler tga;
  opal3d::tTrueColourImage colour;
  colour.Allocate(6, 4);
  std::copy(pixels.begin(), pixels.end(), colour.GetPixels32());
  opal3d::tPalettizedImage mapped;
  mapped.Allocate(6, 4);
  // SetPalette reads a whole 256-entry palette; this one has four colours.
  for (size_t i = 0; i < palette.size(); ++i) mapped.SetPaletteEntry(static_cast<int>(i), palette[i]);
  // The indices run 0, 1, 2, 3 and repeat, staying inside the four entries set above and giving
  // the same picture as the indexed PNG seeds.
  for (int i = 0; i < 24; ++i) mapped.GetPixels()[i] = static_cast<uint8_t>(i % 4);
  // Write's result is negated, so a failure adds one to the count.
  failed += !tga.Write(colour, (dir + "/colour32.tga").c_str());
  failed += !tga.Write(mapped, (dir + "/mapped8.tga").c_str());
  return failed ? 1 : 0;
}
