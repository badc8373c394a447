#pragma once
// Pixel fonts: glyphs drawn as text, '#' for a lit dot and '.' for a dark one, a
// fixed number of rows each. They make screen fonts (the recipe's `font ... pixel`)
// and pictures whose glyphs sit in fixed cells (the `picture ... glyphs`
// statement: the jumbotron's number and letter pictures).
//
//   ; a comment: a whole line starting with ';'
//   rows 7
//   glyph A 5
//   .###.
//   #...#
//   ...
// First `rows N`, the rows of every glyph; then each glyph's header (a character,
// `space` or 0xNN, and its width in dots) over `rows` lines of exactly that many dots.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "o3d_writer.h"

namespace o3d {

struct PixelGlyph {
  int width = 0;
  std::vector<std::string> rows;  // top row first, '#' lit
};

struct PixelFont {
  int rows = 0;
  std::array<PixelGlyph, 256> glyphs{};  // width 0: no glyph
  bool Has(uint8_t c) const { return glyphs[c].width > 0; }
};

// Reads a pixel font; false with "name:line:column: message".
bool ParsePixelFont(const std::string& text, const std::string& name, PixelFont* out, std::string* error);

// How glyph dots become pixels: each dot an sx x sy block whose last `gap` columns
// and rows stay dark (an LED look).
struct PixelScale {
  int sx = 1;
  int sy = 1;
  int gap = 0;
};

// Paints glyph c with its top-left dot at (x, y), y counted down from the top of
// a top-row-first picture of width w; lit pixels take ink, nothing else changes.
void PaintPixelGlyph(const PixelFont& font, uint8_t c, const PixelScale& scale, uint32_t ink, int x, int y, int w,
                     int h, std::vector<uint32_t>* topFirst);

// A font chunk of the pixel font: each glyph's cell is its width plus one dot,
// scaled, and the font's rows plus one, scaled, high. bitmap: white with alpha;
// image: 8-bit black with white glyphs.
bool PixelFontRecord(const PixelFont& font, const std::string& name, const PixelScale& scale, bool bitmap,
                     const std::array<bool, 256>& cover, FontRecord* out, std::string* error);

}  // namespace o3d
