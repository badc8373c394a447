#pragma once
// The reader of font chunks (0x3060), shared by the image-font and bitmap-font
// loaders. Payload: name, four u32 header values (line height, design width,
// design height, slant), material name; sub-chunks 0x3010 (the picture, an image
// chunk) and 0x3061 (256 glyph records of u32 x, y from the top, width).
#include <cstdint>
#include <memory>

#include "opal3d/art_file.h"
#include "opal3d/image.h"

namespace opal3d {

struct tGlyphCell {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
};

struct tFontChunk {
  char name[256] = {};
  char materialName[256] = {};
  uint32_t lineHeight = 0;
  uint32_t value2 = 0;              // design width
  uint32_t value3 = 0;              // design height
  uint32_t value4 = 0;              // slant
  std::unique_ptr<tImage> picture;  // null without a 0x3010 sub-chunk
  bool hasGlyphs = false;
  tGlyphCell glyphs[256];
};

// Reads the chunk at the reader (its header read) with the picture as an image
// of the given bits. False for a malformed chunk: a field or sub-chunk reaching
// past the chunk, a bad picture, or a glyph table shorter than 256 records.
bool ReadFontChunk(tChunkReader* chunk, int bits, int ignoreAlphaChunks, tFontChunk* out);

}  // namespace opal3d
