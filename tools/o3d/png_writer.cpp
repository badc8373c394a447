/*
 * Packs 32-bit pixels into PNG rows and has libpng compress them into memory. EncodePng checks the
 * sizes and the depth, PackRows puts the top row first and reduces each pixel to the chosen colour
 * type, and Encode runs libpng on pointers to those rows. WritePngFile saves the finished bytes.
 * The split matters because a libpng error jumps back into Encode: the row vectors live in its
 * caller, out of the jump's way.
 */
#include "png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>

namespace o3d {

namespace {

void WriteBytes(png_structp png, png_bytep data, size_t n) {
  // The io pointer is the output vector that Encode hands to png_set_write_fn.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// An empty function rather than null, since with null libpng would flush the io pointer as a FILE.
void Flush(png_structp) {}
// libpng requires that an error handler does not return; this one lands in Encode's setjmp branch,
// which frees the structs.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// The rows as the file stores them (top row first), already packed.
bool PackRows(const std::vector<uint32_t>& argb, int width, int height, const PngOptions& o,
              std::vector<std::vector<uint8_t>>* rows, std::string* error) {
  const bool wide = o.bitDepth == 16;
  rows->assign(static_cast<size_t>(height), {});
  for (int y = 0; y < height; ++y) {
    const uint32_t* in = argb.data() + static_cast<size_t>(height - 1 - y) * width;
    std::vector<uint8_t>& row = (*rows)[static_cast<size_t>(y)];
    auto sample = [&](uint32_t v) {
      row.push_back(static_cast<uint8_t>(v));
      if (wide) row.push_back(static_cast<uint8_t>(v));  // v * 257: the high byte is v
    };
    if (o.colour == PngColour::kPalette) {
      // Rounds up to whole bytes, 10 pixels of 1 bit taking 2, and zeroes them so that the OR
      // below can set the bits.
      row.assign((static_cast<size_t>(width) * o.bitDepth + 7) / 8, 0);
      for (int x = 0; x < width; ++x) {
        size_t index = 0;
        while (index < o.palette.size() && o.palette[index] != in[x]) ++index;
        // The first equal entry wins. Its index must also fit the depth: at 4 bits, entries from
        // 16 on are refused.
        if (index == o.palette.size() || index >= (size_t{1} << o.bitDepth)) {
          *error = "a pixel is not in the palette";
          return false;
        }
        const size_t bit = static_cast<size_t>(x) * o.bitDepth;
        // The leftmost pixel takes the highest bits: at depth 2, pixel 1 starts at bit 2, so index
        // 3 is shifted by 4 to 0x30.
        row[bit / 8] |= static_cast<uint8_t>(index << (8 - o.bitDepth - bit % 8));
      }
      continue;
    }
    for (int x = 0; x < width; ++x) {
      const uint32_t p = in[x];
      switch (o.colour) {
        case PngColour::kGrey:
        case PngColour::kGreyAlpha:
          // Grey comes from the green channel alone; red and blue are not looked at.
          sample((p >> 8) & 0xFF);
          if (o.colour == PngColour::kGreyAlpha) sample(p >> 24);
          break;
        default:
          sample((p >> 16) & 0xFF);
          sample((p >> 8) & 0xFF);
          sample(p & 0xFF);
          if (o.colour == PngColour::kRgba) sample(p >> 24);
          break;
      }
    }
  }
  return true;
}

// libpng reports errors by longjmp: only trivially destructible locals here.
bool Encode(png_bytepp rows, int width, int height, const PngOptions& o, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  png_color plte[256];
  png_byte alpha[256];
  // Errors in the libpng calls below come back here, so the jump point must be set before them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, WriteBytes, Flush);
  int type = PNG_COLOR_TYPE_RGB_ALPHA;
  if (o.colour == PngColour::kPalette) type = PNG_COLOR_TYPE_PALETTE;
  if (o.colour == PngColour::kRgb) type = PNG_COLOR_TYPE_RGB;
  if (o.colour == PngColour::kGrey) type = PNG_COLOR_TYPE_GRAY;
  if (o.colour == PngColour::kGreyAlpha) type = PNG_COLOR_TYPE_GRAY_ALPHA;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), o.bitDepth, type,
               o.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const std::vector<uint32_t>& palette = o.colour == PngColour::kPalette ? o.palette : o.suggestedPalette;
  if (!palette.empty()) {
    int alphas = 0;
    for (size_t i = 0; i < palette.size() && i < 256; ++i) {
      plte[i] = png_color{static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
                          static_cast<png_byte>(palette[i])};
      alpha[i] = static_cast<png_byte>(palette[i] >> 24);
      // Counts up to the last entry that is not opaque, as tRNS may be shorter than the palette:
      // alphas 0, 255, 128, 255 give 3, and an opaque palette gives 0 and no chunk.
      if (alpha[i] != 0xFF) alphas = static_cast<int>(i) + 1;
    }
    png_set_PLTE(png, info, plte, static_cast<int>(palette.size() < 256 ? palette.size() : 256));
    if (o.colour == PngColour::kPalette && alphas) png_set_tRNS(png, info, alpha, alphas, nullptr);
  }
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool EncodePng(const std::vector<uint32_t>& argb, int width, int height, const PngOptions& options,
               std::vector<uint8_t>* out, std::string* error) {
  if (width < 1 || height < 1 || width > 8192 || height > 8192 || argb.size() != static_cast<size_t>(width) * height) {
    *error = "PNG sides must be 1 to 8192 and match the pixels";
    return false;
  }
  const bool paletteDepth =
      options.bitDepth == 1 || options.bitDepth == 2 || options.bitDepth == 4 || options.bitDepth == 8;
  if (options.colour == PngColour::kPalette ? !paletteDepth || options.palette.empty()
                                            : options.bitDepth != 8 && options.bitDepth != 16) {
    *error = "unsupported PNG bit depth or empty palette";
    return false;
  }
  std::vector<std::vector<uint8_t>> rows;
  if (!PackRows(argb, width, height, options, &rows, error)) return false;
  // These point into rows, which must not change until Encode returns.
  std::vector<png_bytep> pointers(rows.size());
  for (size_t y = 0; y < rows.size(); ++y) pointers[y] = rows[y].data();
  out->clear();
  if (!Encode(pointers.data(), width, height, options, out)) {
    *error = "libpng could not encode the picture";
    return false;
  }
  return true;
}

bool WritePngFile(const std::string& path, const std::vector<uint32_t>& argb, int width, int height,
                  const PngOptions& options, std::string* error) {
  std::vector<uint8_t> bytes;
  // Encoding comes before opening, so a picture that cannot be encoded leaves an existing file as
  // it was.
  if (!EncodePng(argb, width, height, options, &bytes, error)) return false;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails late still shows in the test below.
  f.close();
  if (!f) {
    std::remove(path.c_str());
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace o3d
