#pragma once
// Fonts rendered at build time: a TrueType face rasterised with FreeType into a
// font chunk's picture and glyph table. Characters are bytes of Windows-1252,
// the game's text encoding. Each covered byte's cell is one line height tall and
// its glyph's advance wide; cells are laid in byte order, one pixel apart, into
// the smallest power-of-two picture that holds them. Bytes that the face has no
// glyph for, control bytes and uncovered bytes get width 0.
#include <array>
#include <cstdint>
#include <string>

#include "o3d_writer.h"

namespace o3d {

// The largest texture side the art checker's engine reports (`o3dtool check`):
// every font written must load there.
inline constexpr int kCheckedTextureSide = 256;

// Empty when the font loaders build the font where the largest texture side is
// kCheckedTextureSide, else the message they log for it ("Font 'NAME' cannot be
// built: reason").
std::string FontLoadFault(const FontRecord& font);

enum class FontKind {
  kBitmap,  // white with anti-aliased coverage as alpha: screen text
  kImage,   // 8-bit, index 0 black, glyphs in white index 1, monochrome: image fonts
};

struct FontSpec {
  std::string name;
  std::string face;  // a base name in the font folder
  int lineHeight = 0;
  FontKind kind = FontKind::kBitmap;
  std::array<bool, 256> cover{};
  uint32_t designWidth = 640;
  uint32_t designHeight = 480;
  uint32_t slant = 0;
  std::string material;
};

// The folder face files are looked up in (the configured one until set).
void SetFontDirectory(const std::string& directory);
const std::string& FontDirectory();

// The Unicode code point of a Windows-1252 byte; 0 for the five undefined bytes.
uint32_t Windows1252ToUnicode(uint8_t byte);

// Places cells of the given widths (0: none) into the smallest power-of-two
// picture whose sides are at most maxSide; false when none holds them.
bool LayoutGlyphCells(const std::array<int, 256>& widths, int lineHeight, int maxSide, int* width, int* height,
                      std::array<GlyphRecord, 256>* glyphs);

// Renders the font; false with a message for a missing or unreadable face, a bad
// line height, or cells that fit no picture.
bool RenderFont(const FontSpec& spec, FontRecord* out, std::string* error);

}  // namespace o3d
