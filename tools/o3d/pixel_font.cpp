/*
 * Reads glyphs drawn as text and turns them into pictures. The parser fills a table of 256 glyphs,
 * where a width above zero marks a finished one. The painter enlarges a glyph's dots into blocks
 * of pixels in a top-first picture, relying on the parser's check that each row is as long as the
 * glyph is wide. The record builder lays out a cell per covered glyph, paints them into one
 * picture and stores it bottom row first, as palette indices or as alpha.
 */
#include "pixel_font.h"

#include <charconv>
#include <sstream>

#include "font_build.h"

namespace o3d {
namespace {

// The whole string must be the number, so 7x fails, as does an empty word or a value out of range.
bool ParseInt(const std::string& s, int min, int max, int* out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size() && *out >= min && *out <= max;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace

// Walks the lines with one index, n, that skipBlank and the row loop both advance. The result is
// cleared first and filled in place, so after a failure it may hold some glyphs.
bool ParsePixelFont(const std::string& text, const std::string& name, PixelFont* out, std::string* error) {
  *out = PixelFont{};
  std::vector<std::string> lines;
  {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  auto fail = [&](size_t line, size_t column, const std::string& message) {
    *error = name + ":" + std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message;
    return false;
  };
  size_t n = 0;
  auto skipBlank = [&] {
    while (n < lines.size() && (lines[n].find_first_not_of(" \t") == std::string::npos || lines[n][0] == ';')) ++n;
  };
  skipBlank();
  if (n >= lines.size()) return fail(n ? n - 1 : 0, 0, "no 'rows' line");
  const std::vector<std::string> head = Split(lines[n]);
  if (head.size() != 2 || head[0] != "rows" || !ParseInt(head[1], 1, 64, &out->rows))
    return fail(n, 0, "expected 'rows N' (1 to 64)");
  ++n;
  for (skipBlank(); n < lines.size(); skipBlank()) {
    const std::vector<std::string> words = Split(lines[n]);
    if (words.size() != 3 || words[0] != "glyph") return fail(n, 0, "expected 'glyph CHARACTER WIDTH'");
    int code = -1;
    const std::string& c = words[1];
    // Splitting drops blanks, so the blank needs a name. A single digit is the character itself,
    // and 0x41 is A; when the two hex digits do not both parse, code stays -1 and is refused
    // below.
    if (c == "space") code = ' ';
    else if (c.size() == 1) code = static_cast<unsigned char>(c[0]);
    else if (c.size() == 4 && c[0] == '0' && c[1] == 'x') {
      unsigned v = 0;
      const auto [end, ec] = std::from_chars(c.data() + 2, c.data() + 4, v, 16);
      if (ec == std::errc() && end == c.data() + 4) code = static_cast<int>(v);
    }
    const size_t charColumn = lines[n].find(c);
    if (code < 0x20) return fail(n, charColumn, "bad character '" + c + "' (one character, space or 0xNN from 0x20)");
    int width = 0;
    if (!ParseInt(words[2], 1, 64, &width))
      return fail(n, lines[n].rfind(words[2]), "bad width '" + words[2] + "' (1 to 64)");
    PixelGlyph& g = out->glyphs[static_cast<size_t>(code)];
    // The width is stored only after the glyph's rows are read, so a nonzero one here means an
    // earlier glyph had the same code, however it was spelled.
    if (g.width) return fail(n, charColumn, "glyph '" + c + "' twice");
    ++n;
    // Rows are taken as they stand, without skipping blanks or comments: an empty line here is a
    // row of the wrong width.
    for (int row = 0; row < out->rows; ++row, ++n) {
      if (n >= lines.size()) return fail(n - 1, 0, "glyph '" + c + "' needs " + std::to_string(out->rows) + " rows");
      const std::string& dots = lines[n];
      const size_t bad = dots.find_first_not_of("#.");
      if (bad != std::string::npos) return fail(n, bad, "a row holds only '#' and '.'");
      if (static_cast<int>(dots.size()) != width)
        return fail(n, 0, "row of " + std::to_string(dots.size()) + " dots, glyph '" + c + "' is " +
                              std::to_string(width) + " wide");
      g.rows.push_back(dots);
    }
    g.width = width;
  }
  return true;
}

void PaintPixelGlyph(const PixelFont& font, uint8_t c, const PixelScale& scale, uint32_t ink, int x, int y, int w,
                     int h, std::vector<uint32_t>* topFirst) {
  const PixelGlyph& g = font.glyphs[c];
  for (int row = 0; row < static_cast<int>(g.rows.size()); ++row)
    for (int col = 0; col < g.width; ++col) {
      if (g.rows[static_cast<size_t>(row)][static_cast<size_t>(col)] != '#') continue;
      for (int dy = 0; dy < scale.sy - scale.gap; ++dy)
        for (int dx = 0; dx < scale.sx - scale.gap; ++dx) {
          // With sx 4 and gap 1, column 2 of a glyph at x = 10 fills pixels 18 to 20 and leaves 21
          // dark. The test below clips whatever falls outside the picture.
          const int px = x + col * scale.sx + dx, py = y + row * scale.sy + dy;
          if (px >= 0 && px < w && py >= 0 && py < h) (*topFirst)[static_cast<size_t>(py) * w + px] = ink;
        }
    }
}

bool PixelFontRecord(const PixelFont& font, const std::string& name, const PixelScale& scale, bool bitmap,
                     const std::array<bool, 256>& cover, FontRecord* out, std::string* error) {
  // Zero width means no cell. A glyph 5 wide at sx 2 gets (5 + 1) * 2 = 12 pixels, the extra dot
  // keeping it apart from its neighbour.
  std::array<int, 256> widths{};
  for (int c = 0x20; c < 256; ++c)
    if (cover[static_cast<size_t>(c)] && font.Has(static_cast<uint8_t>(c)))
      widths[static_cast<size_t>(c)] = (font.glyphs[static_cast<size_t>(c)].width + 1) * scale.sx;
  const int lineHeight = (font.rows + 1) * scale.sy;
  int width = 0, height = 0;
  if (!LayoutGlyphCells(widths, lineHeight, 8192, &width, &height, &out->glyphs)) {
    *error = "the glyphs of " + name + " fit no picture of up to 8192 x 8192";
    return false;
  }
  std::vector<uint32_t> picture(static_cast<size_t>(width) * height, 0);
  for (int c = 0; c < 256; ++c) {
    const GlyphRecord& cell = out->glyphs[static_cast<size_t>(c)];
    if (cell.width == 0) continue;
    PaintPixelGlyph(font, static_cast<uint8_t>(c), scale, 1, static_cast<int>(cell.x), static_cast<int>(cell.y), width,
                    height, &picture);
  }
  ImageRecord& image = out->picture;
  image = ImageRecord{};
  image.name = name;
  image.width = static_cast<uint16_t>(width);
  image.height = static_cast<uint16_t>(height);
  image.paletteBits = 1;
  image.pixels.resize(picture.size());
  if (!bitmap) image.palette = {0x000000, 0xFFFFFF};
  else {
    // Both entries are white because the shape is in the alpha; the pixels all stay index 0.
    image.palette = {0xFFFFFF, 0xFFFFFF};
    image.alpha.resize(picture.size());
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Turns the rows over: with height 16, painted row 0 goes to row 15.
      const size_t to = static_cast<size_t>(height - 1 - y) * width + x;
      const uint32_t lit = picture[static_cast<size_t>(y) * width + x];
      if (bitmap) image.alpha[to] = lit ? 255 : 0;
      else image.pixels[to] = lit ? 1 : 0;
    }
  out->name = name;
  out->lineHeight = static_cast<uint32_t>(lineHeight);
  return true;
}

}  // namespace o3d
