/*
 * Renders a scalable face through FreeType into a font record: 256 glyph cells, one per
 * Windows-1252 byte, and one picture that holds them all. RenderFont first renders each covered
 * character into its own coverage buffer, since the picture's size depends on all the widths.
 * LayoutGlyphCells then picks the size and the cells, and the buffers are clipped into them and
 * turned into palette indexes or alpha. The face folder is shared state, so it must be set before
 * RenderFont is called. FontLoadFault separately asks opal3d whether a finished record can be
 * built.
 */
#include "font_build.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <vector>

#include "opal3d/bitmap_font.h"

namespace o3d {
namespace {

#ifndef GLACIER_FONT_DIR
// The build can define another folder, and SetFontDirectory replaces either one at run time.
#define GLACIER_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

std::string& Directory() {
  static std::string directory = GLACIER_FONT_DIR;
  return directory;
}

// The code points of bytes 0x80 to 0x9F; 0 where Windows-1252 defines none.
constexpr uint16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Releases whatever was opened on each return path of RenderFont. The face goes first, because
// closing the library also frees its faces and the handle would then dangle.
struct Library {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Library() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// A face file is named by its base name alone: no folders, no climbing out.
bool IsBaseName(const std::string& name) {
  // An embedded zero byte is refused because c_str() would cut the path there, and another file
  // would be opened than the one named.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

// Returns an empty string when the font can be built. The line height is capped at 1048576 before
// the cast, so that a huge unsigned value cannot turn into a negative int.
std::string FontLoadFault(const FontRecord& font) {
  opal3d::tGlyphCell cells[256];
  for (size_t c = 0; c < 256; ++c)
    cells[c] = {static_cast<int32_t>(font.glyphs[c].x), static_cast<int32_t>(font.glyphs[c].y),
                static_cast<int32_t>(font.glyphs[c].width)};
  std::string why;
  if (opal3d::CanBuildBitmapFont(font.picture.width, font.picture.height, cells,
                                 static_cast<int>(std::min<uint32_t>(font.lineHeight, 1u << 20)), kCheckedTextureSide,
                                 &why))
    return {};
  return "Font '" + font.name + "' cannot be built: " + why;
}

void SetFontDirectory(const std::string& directory) { Directory() = directory; }
const std::string& FontDirectory() { return Directory(); }

// Outside 0x80 to 0x9F the byte equals its code point. So 0x80 gives 0x20AC, 0xE9 stays 0xE9, and
// 0x81 gives 0, which RenderFont skips.
uint32_t Windows1252ToUnicode(uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

// Tries power-of-two pictures from the smallest area up and takes the first that holds all cells.
// On false the outputs are left untouched.
bool LayoutGlyphCells(const std::array<int, 256>& widths, int lineHeight, int maxSide, int* width, int* height,
                      std::array<GlyphRecord, 256>* glyphs) {
  // Candidate pictures by area; at equal area the squarer first (so that the
  // picture stays within small texture limits), then the wider.
  struct Size {
    int w, h;
  };
  std::vector<Size> sizes;
  for (int w = 1; w <= maxSide; w *= 2)
    for (int h = 1; h <= maxSide; h *= 2) sizes.push_back({w, h});
  std::stable_sort(sizes.begin(), sizes.end(), [](const Size& a, const Size& b) {
    const int64_t aa = int64_t{a.w} * a.h, ab = int64_t{b.w} * b.h;
    // For an area of 4096 the order is 64x64, then 128x32, then 32x128.
    if (aa != ab) return aa < ab;
    const int la = std::max(a.w, a.h), lb = std::max(b.w, b.h);
    return la != lb ? la < lb : a.w > b.w;
  });
  for (const Size& s : sizes) {
    std::array<GlyphRecord, 256> placed{};
    int64_t x = 0, y = 0;
    bool fits = s.h >= lineHeight;
    for (int c = 0; c < 256 && fits; ++c) {
      const int w = widths[static_cast<size_t>(c)];
      // A character without a width takes no space and keeps an all-zero record, which RenderFont
      // later reads as no cell.
      if (w <= 0) continue;
      if (w > s.w) {
        fits = false;
        break;
      }
      // Cells fill rows from left to right with one empty pixel between neighbours and between
      // rows. In a picture 16 wide with line height 12, widths 7, 7, 7 land at x 0 and 8, and the
      // third wraps to x 0, y 13. The gap is not needed at the right edge.
      if (x + w > s.w) {
        x = 0;
        y += lineHeight + 1;
      }
      if (y + lineHeight > s.h) {
        fits = false;
        break;
      }
      placed[static_cast<size_t>(c)] =
          GlyphRecord{static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(w)};
      x += w + 1;
    }
    if (!fits) continue;
    *width = s.w;
    *height = s.h;
    *glyphs = placed;
    return true;
  }
  return false;
}

bool RenderFont(const FontSpec& spec, FontRecord* out, std::string* error) {
  if (!IsBaseName(spec.face)) {
    *error = "face '" + spec.face + "' must be a file name in the font folder, without a path";
    return false;
  }
  if (spec.lineHeight < 2 || spec.lineHeight > 1024) {
    *error = "line height " + std::to_string(spec.lineHeight) + " outside 2 to 1024";
    return false;
  }
  const std::string path = FontDirectory() + "/" + spec.face;
  Library ft;
  if (FT_Init_FreeType(&ft.library) != 0) {
    *error = "FreeType does not start";
    return false;
  }
  if (FT_New_Face(ft.library, path.c_str(), 0, &ft.face) != 0) {
    *error = "cannot read the face " + path;
    return false;
  }
  FT_Face face = ft.face;
  // FreeType gives the descender as negative below the baseline, so it is negated to make the sum
  // the full height in font units.
  const int64_t ascent = face->ascender, descent = -static_cast<int64_t>(face->descender);
  if (!FT_IS_SCALABLE(face) || ascent + descent <= 0 || face->units_per_EM == 0) {
    *error = "the face " + path + " is not a scalable face with an ascent and descent";
    return false;
  }
  // Scale so that ascent plus descent fits the line height.
  const int64_t size26 = int64_t{spec.lineHeight} * 64 * face->units_per_EM / (ascent + descent);
  // At 72 dpi a point is one pixel, so size26 is pixels per em in 64ths. With 1000 units per em,
  // ascent 1500, descent 500 and line height 20 it is 640, or 10 pixels per em.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size26), 72, 72) != 0) {
    *error = "the face " + path + " cannot be scaled to " + std::to_string(spec.lineHeight) + " pixels";
    return false;
  }
  // Scales the ascent to pixels, with half a pixel added to round to nearest. The same numbers
  // give 15 rows from the cell's top to the baseline.
  const int baseline = static_cast<int>((ascent * size26 + face->units_per_EM * 32) / (face->units_per_EM * 64));
  const bool mono = spec.kind == FontKind::kImage;
  const FT_Int32 loadFlags = mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT;
  const FT_Render_Mode renderMode = mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_LIGHT;

  struct Glyph {
    int left = 0, top = 0, rows = 0, columns = 0;
    std::vector<uint8_t> coverage;  // rows x columns, top row first, 0..255
  };
  std::array<int, 256> widths{};
  std::vector<Glyph> rendered(256);
  for (int c = 0; c < 256; ++c) {
    if (!spec.cover[static_cast<size_t>(c)] || c < 0x20 || c == 0x7F) continue;
    const uint32_t code = Windows1252ToUnicode(static_cast<uint8_t>(c));
    if (code == 0) continue;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // Index 0 is the face's missing-glyph shape. Skipping it leaves the character without a cell
    // instead of drawing a placeholder.
    if (index == 0) continue;
    if (FT_Load_Glyph(face, index, loadFlags) != 0 || FT_Render_Glyph(face->glyph, renderMode) != 0) {
      *error = "the face " + path + " cannot render character " + std::to_string(c);
      return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    // The advance is in 64ths of a pixel and is rounded to nearest: 600 gives 9 and 608 gives 10.
    // It sets the cell width, whatever the width of the ink.
    widths[static_cast<size_t>(c)] = static_cast<int>((slot->advance.x + 32) >> 6);
    Glyph& g = rendered[static_cast<size_t>(c)];
    const FT_Bitmap& b = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.rows = static_cast<int>(b.rows);
    g.columns = static_cast<int>(b.width);
    // The pixels are copied because the face has a single glyph slot, which the next load
    // overwrites.
    g.coverage.assign(static_cast<size_t>(g.rows) * g.columns, 0);
    for (int y = 0; y < g.rows; ++y) {
      // pitch is the step in bytes between rows and can differ from the width because of padding
      // or packed bits.
      const uint8_t* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
      for (int x = 0; x < g.columns; ++x) {
        // Mono rows hold eight pixels a byte, highest bit first: x = 10 is byte 1 shifted right by
        // 5. Other pixel modes than these two leave the coverage at 0.
        uint8_t v = 0;
        if (b.pixel_mode == FT_PIXEL_MODE_MONO)
          v = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
        else if (b.pixel_mode == FT_PIXEL_MODE_GRAY)
          v = row[x];
        g.coverage[static_cast<size_t>(y) * g.columns + x] = v;
      }
    }
  }

  int width = 0, height = 0;
  if (!LayoutGlyphCells(widths, spec.lineHeight, 8192, &width, &height, &out->glyphs)) {
    *error = "the glyphs of " + spec.name + " fit no picture of up to 8192 x 8192";
    return false;
  }
  // The picture, top row first, then turned for the file (bottom row first).
  std::vector<uint8_t> picture(static_cast<size_t>(width) * height, 0);
  for (int c = 0; c < 256; ++c) {
    const GlyphRecord& cell = out->glyphs[static_cast<size_t>(c)];
    const Glyph& g = rendered[static_cast<size_t>(c)];
    // A glyph whose advance rounds to 0 or less has no cell, so its ink is dropped.
    if (cell.width == 0) continue;
    const int cx = static_cast<int>(cell.x), cy = static_cast<int>(cell.y), cw = static_cast<int>(cell.width);
    for (int y = 0; y < g.rows; ++y) {
      // top is the height of the bitmap's first row above the baseline: with baseline 15 and top
      // 11, drawing starts in row 4. Rows outside the line height are skipped so that they cannot
      // spill into other cells.
      const int py = baseline - g.top + y;  // within the cell
      if (py < 0 || py >= spec.lineHeight) continue;
      for (int x = 0; x < g.columns; ++x) {
        const int px = g.left + x;
        if (px < 0 || px >= cw) continue;  // overhangs and negative bearings are clipped
        uint8_t& p = picture[static_cast<size_t>(cy + py) * width + cx + px];
        p = std::max(p, g.coverage[static_cast<size_t>(y) * g.columns + x]);
      }
    }
  }
  ImageRecord& image = out->picture;
  // Clears what a reused record held, since the mono branch does not touch alpha.
  image = ImageRecord{};
  image.name = spec.name;
  image.width = static_cast<uint16_t>(width);
  image.height = static_cast<uint16_t>(height);
  image.paletteBits = 1;
  image.pixels.resize(picture.size());
  // A mono font stores its shape as palette indexes, black 0 and white 1. The other kind leaves
  // all indexes at 0 with both entries white and carries the shape in alpha, so soft edges keep
  // their coverage. Both flip the rows: in a picture 64 high, row 0 goes to row 63.
  if (mono) {
    image.palette = {0x000000, 0xFFFFFF};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image.pixels[static_cast<size_t>(height - 1 - y) * width + x] =
            picture[static_cast<size_t>(y) * width + x] ? 1 : 0;
  } else {
    image.palette = {0xFFFFFF, 0xFFFFFF};
    image.alpha.resize(picture.size());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image.alpha[static_cast<size_t>(height - 1 - y) * width + x] = picture[static_cast<size_t>(y) * width + x];
  }
  out->name = spec.name;
  out->lineHeight = static_cast<uint32_t>(spec.lineHeight);
  out->designWidth = spec.designWidth;
  out->designHeight = spec.designHeight;
  out->slant = spec.slant;
  out->material = spec.material;
  return true;
}

}  // namespace o3d
