#pragma once
// Art for the 2D canvas tests, written in code: a 2 x 2 texture of four distinct texels
// ("quad4": red top-left, green top-right, blue bottom-left, white bottom-right), an
// 8 x 8 sprite ("blob"), a 4 x 4 image ("pic") and a font ("tiny": 'A' 3 pixels wide,
// space 2, lines 8 high). Loaded through the screen image store's own loaders.
#include <cstdint>
#include <string>
#include <vector>

#include "o3d/o3d_writer.h"
#include "opal3d/chunk_ids.h"
#include "opal3d/names.h"

namespace render_test {

inline o3d::ImageRecord Solid(const char* name, int w, int h, std::uint32_t rgb) {
  o3d::ImageRecord r;
  r.name = name;
  r.width = static_cast<std::uint16_t>(w);
  r.height = static_cast<std::uint16_t>(h);
  r.paletteBits = 1;
  r.palette = {rgb, rgb};
  r.pixels.assign(static_cast<std::size_t>(w) * h, 0);
  return r;
}

inline std::vector<std::uint8_t> CanvasArt() {
  o3d::ChunkWriter w;
  w.BeginChunk(0x0001);
  o3d::ImageRecord quad4;
  quad4.name = "quad4";
  quad4.width = quad4.height = 2;
  quad4.paletteBits = 2;
  quad4.palette = {0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00};
  quad4.pixels = {0, 1, 2, 3};  // bottom row first: blue, white; then red, green
  o3d::WriteImageChunk(w, opal3d::kChunkTexture, quad4);
  o3d::SpriteRecord blob;
  blob.name = "blob";
  blob.picture = Solid("blob", 8, 8, 0xFFFF00);
  o3d::WriteSpriteChunk(w, blob);
  o3d::WriteImageChunk(w, opal3d::kChunkImage, Solid("pic", 4, 4, 0x00FFFF));
  o3d::FontRecord tiny;
  tiny.name = "tiny";
  tiny.lineHeight = 8;
  tiny.picture = Solid("tiny", 8, 8, 0xFFFFFF);
  tiny.glyphs['A'] = {0, 0, 3};
  tiny.glyphs[' '] = {4, 0, 2};
  o3d::WriteFontChunk(w, tiny);
  w.EndChunk();
  return w.Take();
}

inline std::uint32_t Uid(const char* name) { return opal3d::NameToUid(name); }

}  // namespace render_test
