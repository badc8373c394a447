#pragma once
// Materials (a driver shader with colour, texture, blend factors and switches) and
// the art-file loaders for textures (0x3010), materials (0x3020) and images
// (0x3040 and 0x3010).
#include <cstdint>

#include "opal3d/art_file.h"
#include "opal3d/image.h"
#include "opal3d/oddi.h"
#include "opal3d/texture.h"

namespace opal3d {

class tMaterial : public tNamedEntity {
 public:
  tMaterial();
  // A copy of source's texture, colour, blend factors, mode, switch and options; unnamed.
  explicit tMaterial(const tMaterial& source);
  ~tMaterial() override;
  tMaterial& operator=(const tMaterial&) = delete;

  // Binds the texture (not owned) or none.
  void SetTexture(tTexture* texture);
  tTexture* GetTexture() const { return texture_; }
  // Replaces the colour's alpha byte with a * 255 converted in the current rounding mode.
  void SetAlpha(float a);
  OddiShader* GetShader() const { return shader_; }

 private:
  tTexture* texture_ = nullptr;
  OddiShader* shader_;
};

// The shader's blend code for a file's code (files count from 1).
uint32_t BlendFactorFromFile(uint32_t code);

// Reads the image chunk at the reader into a new 8- or 32-bit image; null for a
// malformed chunk (bad sides, palette bits above 8, short pixel, palette or alpha data).
tImage* ReadImageChunk(tChunkReader* chunk, int bits, int ignoreAlphaChunks);

class tTextureLoader : public tInventoryLoader {
 public:
  tTextureLoader();
  ~tTextureLoader() override;
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;

  int escape = 0;
  int paletteOption1 = 0;
  int paletteOption2 = 0;
  int reduction = 0;
  int reductionMinimumSide = 256;
  int maximumSize = 256;
  int maximumKnown = 0;
  int collisionCheck = 0;
  int paletteOption3 = 0;
  tImageConverter* converter;
};

class tMaterialLoader : public tInventoryLoader {
 public:
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;

  int unused1 = 0;
  int unused2 = -1;
  int honourBlendFactors = 0;
};

class tImageLoader : public tInventoryLoader {
 public:
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;

  int bits = 32;
  int ignoreAlphaChunks = 0;
};

}  // namespace opal3d
