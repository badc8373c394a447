// The PNG decoder over libpng, read from memory. libpng reports errors by
// longjmp, so the decoding function keeps only trivially destructible locals,
// holds the image by a raw pointer until the read has succeeded, and lets no C++
// exception cross into libpng.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "opal3d/image_file.h"

namespace opal3d {

namespace {

struct Source {
  const uint8_t* data;
  size_t size;
  size_t position;
};

void ReadBytes(png_structp png, png_bytep out, size_t n) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (n > source->size - source->position) png_error(png, "read past the end of the data");
  std::memcpy(out, source->data + source->position, n);
  source->position += n;
}

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// One row of 16-bit samples (RGB or RGBA, big-endian) as 0xAARRGGBB words, each
// sample scaled by value (its high byte).
void Convert16(const uint8_t* in, uint32_t* out, size_t width, int channels) {
  for (size_t x = 0; x < width; ++x, in += 2 * channels) {
    const uint32_t a = channels == 4 ? in[6] : 0xFF;
    out[x] = (a << 24) | (uint32_t{in[0]} << 16) | (uint32_t{in[2]} << 8) | in[4];
  }
}

tTrueColourImage* Decode(const uint8_t* data, size_t size, bool allKinds) {
  Source source{data, size, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  tTrueColourImage* volatile image = nullptr;
  uint8_t* volatile buffer = nullptr;  // 16-bit rows, or the whole interlaced picture
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete image;
    std::free(buffer);
    std::free(rows);
    return nullptr;
  }
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_read_fn(png, &source, ReadBytes);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int depth = png_get_bit_depth(png, info);
  const int colourType = png_get_color_type(png, info);
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  const bool grey = colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA;
  if (!allKinds && (grey || interlaced)) png_error(png, "grey or interlaced");
  if (!grey && colourType != PNG_COLOR_TYPE_PALETTE && colourType != PNG_COLOR_TYPE_RGB &&
      colourType != PNG_COLOR_TYPE_RGB_ALPHA)
    png_error(png, "colour type");

  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_palette_to_rgb(png);
    // Palette pictures load opaque in the engine.
    if (!allKinds) png_set_strip_alpha(png);
  } else if (allKinds && png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(png);
  }
  if (grey) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  const bool wide = depth == 16;
  if (!wide) {
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  if (channels != 3 && channels != 4) png_error(png, "channels");
  if (rowBytes != size_t{width} * static_cast<size_t>(channels) * (wide ? 2 : 1)) png_error(png, "row size");
  if (!wide && channels != 4) png_error(png, "row size");

  image = new (std::nothrow) tTrueColourImage;
  if (!image || !image->Allocate(static_cast<int>(width), static_cast<int>(height))) png_error(png, "memory");
  uint32_t* pixels = image->GetPixels32();
  // The file's first row is the top of the picture: image row height - 1.
  auto imageRow = [&](png_uint_32 y) { return pixels + size_t{height - 1 - y} * width; };
  if (!wide) {
    if (passes == 1) {
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, reinterpret_cast<png_bytep>(imageRow(y)), nullptr);
    } else {
      rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
      if (!rows) png_error(png, "memory");
      for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(imageRow(y));
      png_read_image(png, rows);
    }
  } else {
    const size_t bufferRows = passes == 1 ? 1 : height;
    buffer = static_cast<uint8_t*>(std::malloc(rowBytes * bufferRows));
    if (!buffer) png_error(png, "memory");
    if (passes == 1) {
      for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, buffer, nullptr);
        Convert16(buffer, imageRow(y), width, channels);
      }
    } else {
      rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
      if (!rows) png_error(png, "memory");
      for (png_uint_32 y = 0; y < height; ++y) rows[y] = buffer + rowBytes * y;
      png_read_image(png, rows);
      for (png_uint_32 y = 0; y < height; ++y) Convert16(rows[y], imageRow(y), width, channels);
    }
  }
  // The rest of the file must be there too: a file cut short is refused.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(buffer);
  std::free(rows);
  return image;
}

}  // namespace

tTrueColourImage* ReadPngImage(std::span<const uint8_t> bytes, PngKinds kinds) {
  if (bytes.empty()) return nullptr;
  return Decode(bytes.data(), bytes.size(), kinds == PngKinds::kAll);
}

}  // namespace opal3d
