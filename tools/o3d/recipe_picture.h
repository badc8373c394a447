#pragma once
// Recipe pieces made of pixel fonts: the `glyphs` pixel source, which lays glyphs
// into fixed cells of a picture from a table of (character, x, width), and the
// pixel-font file and scale of `font NAME pixel ...`.
#include <cstdint>
#include <vector>

#include "pixel_font.h"
#include "recipe_reader.h"

namespace o3d::recipe {

// glyphs FONT W H [scale SX SY [gap G]] [ink COLOUR] [paper COLOUR] { C X WIDTH ... }
// (after the word `glyphs`). C is one character, `space` or 0xNN. Each glyph is
// centred in its cell (x, width) and in the height; a glyph wider than its cell, a
// cell past the picture or a character the font lacks is refused. Pixels come out
// bottom row first.
bool ReadGlyphPicture(RecipeReader& r, int* width, int* height, std::vector<uint32_t>* argb);

// A pixel-font file named by the next token, relative to the recipe.
bool ReadPixelFont(RecipeReader& r, PixelFont* font);
// SX SY [gap G]: dots per axis, 1 to 64, and a gap below both.
bool ReadPixelScale(RecipeReader& r, PixelScale* scale);

}  // namespace o3d::recipe
