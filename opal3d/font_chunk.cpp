/*
 * Fills a caller's record from one font chunk: the fixed fields first, then the picture and glyph
 * table from whichever sub-chunks follow, in either order. On failure the record may be partly
 * filled.
 */
#include "opal3d/font_chunk.h"

#include "opal3d/chunk_ids.h"
#include "opal3d/material.h"

namespace opal3d {

bool ReadFontChunk(tChunkReader* chunk, int bits, int ignoreAlphaChunks, tFontChunk* out) {
  if (chunk->GetId() != kChunkFont) return false;
  tStreamReader* r = chunk->GetStream();
  chunk->ReadString(out->name);
  out->lineHeight = r->ReadU32();
  out->value2 = r->ReadU32();
  out->value3 = r->ReadU32();
  out->value4 = r->ReadU32();
  chunk->ReadString(out->materialName);
  if (chunk->Overran()) return false;

  tChunkReader sub(r, chunk->GetEnd());
  while (sub.HasNext()) {
    if (!sub.NextChunk()) return false;
    // Only the first picture is read; later ones fall through and are skipped, as are unknown ids.
    if (sub.GetId() == kChunkTexture && !out->picture) {
      out->picture.reset(ReadImageChunk(&sub, bits, ignoreAlphaChunks));
      if (!out->picture) return false;
    } else if (sub.GetId() == kChunkFontGlyphs && !out->hasGlyphs) {
      // 256 records of three u32 values take 3072 bytes.
      if (sub.GetDataSize() < 256 * 12) return false;
      for (tGlyphCell& g : out->glyphs) {
        g.x = static_cast<int32_t>(r->ReadU32());
        g.y = static_cast<int32_t>(r->ReadU32());
        g.width = static_cast<int32_t>(r->ReadU32());
      }
      out->hasGlyphs = true;
    }
    if (sub.Overran()) return false;
  }
  return !r->Failed();
}

}  // namespace opal3d
