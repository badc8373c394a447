#pragma once
// Sprites: a picture cut into power-of-two tiles, each its own texture, drawn as
// screen quads through the shared 2-D state (screen2d.h); and the art-file
// loader of sprite chunks (0x3041) into the inventory section "INVSPR".
#include <cstdint>
#include <memory>
#include <vector>

#include "opal3d/art_file.h"
#include "opal3d/image.h"
#include "opal3d/material.h"
#include "opal3d/screen2d.h"
#include "opal3d/texture.h"

namespace opal3d {

// What sprites and font texts offer their callers, so either can be drawn.
class tScreenDrawable : public tNamedEntity {
 public:
  virtual void Draw() = 0;
  virtual int GetDesignWidth() = 0;
  virtual int GetDesignHeight() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
};

class tSprite : public tScreenDrawable {
 public:
  // Cuts the picture (8- or 32-bit; not kept) into tiles. The material, when
  // given, is copied; the converter defaults to the shared one.
  tSprite(const tImage& image, const tMaterial* material, int designWidth, int designHeight,
          tImageConverter* converter);
  ~tSprite() override;
  tSprite(const tSprite&) = delete;
  tSprite& operator=(const tSprite&) = delete;

  void Draw() override;
  int GetDesignWidth() override { return designWidth_; }
  int GetDesignHeight() override { return designHeight_; }
  // The picture's size, times the scale factors while screen scaling is on.
  int GetWidth() override;
  int GetHeight() override;

  void SetColour(uint32_t colour);
  void SetShaderPair(uint32_t source, uint32_t dest);
  void SetShaderFlag(uint32_t bit, uint32_t on);

  int GetTileCount() const { return static_cast<int>(quads_.size()); }
  const tScreenQuad& GetQuad(int tile) const { return quads_[static_cast<size_t>(tile)]; }
  tTexture* GetTileTexture(int tile) const { return textures_[static_cast<size_t>(tile)]; }
  tMaterial* GetMaterial() const { return material_.get(); }

 private:
  std::vector<tScreenQuad> quads_;
  std::vector<tTexture*> textures_;  // owned; null where the driver refused one
  std::unique_ptr<tMaterial> material_;
  int imageHeight_ = 0;
  int imageWidth_ = 0;
  int designWidth_ = 0;
  int designHeight_ = 0;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
};

class tSpriteLoader : public tInventoryLoader {
 public:
  tSpriteLoader();
  ~tSpriteLoader() override = default;
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;
  // The section "INVSPR" (made when missing).
  uint32_t Section();

  int colourKey = 0;
  std::unique_ptr<tImageConverter> converter;

 private:
  uint32_t section_ = 0xFFFF;
};

// The id of the named dynamic section, made when missing; *cached is reused
// while it still names that section.
uint32_t EnsureSection(uint32_t* cached, const char* name);

}  // namespace opal3d
