#pragma once
// Bitmap fonts: 256 glyphs, one line height tall, drawn as textured screen quads
// through the shared 2-D state (screen2d.h). A picture that cannot serve as one
// texture is repacked into power-of-two pages; identical glyph rectangles share
// one packed copy. A string is drawn page by page, each page's glyphs in one
// draw call. tFontText binds a text buffer and a colour to a font and draws
// like a sprite. tFontLoader builds fonts from font chunks (0x3060) into the
// inventory section "INVFNT".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "opal3d/art_file.h"
#include "opal3d/font_chunk.h"
#include "opal3d/image.h"
#include "opal3d/material.h"
#include "opal3d/sprite.h"
#include "opal3d/texture.h"

namespace opal3d {

struct tFontGlyph {
  int32_t x = 0;      // left column in its page
  int32_t y = 0;      // top row, counted from the top of the page
  int32_t width = 0;  // also the advance
  int32_t page = 0;
};

// At most this many texture pages per font.
constexpr int kMaxFontPages = 32;

// Where every glyph of a picture goes when it is repacked: the pages' sizes and
// each glyph's place. False, with the reason, when the glyphs cannot be packed
// into kMaxFontPages pages of side `largest`.
struct tFontPacking {
  struct Page {
    int width, height;
  };
  std::vector<Page> pages;
  tFontGlyph glyphs[256];
};
bool PackFontGlyphs(const tGlyphCell* glyphs, int lineHeight, int largest, tFontPacking* out, std::string* error);

// Whether a font of a picture of these sides builds where the largest texture
// side is `largest`: a picture of power-of-two sides within it is used as it is,
// any other is repacked. False with the reason the font loader logs.
bool CanBuildBitmapFont(int pictureWidth, int pictureHeight, const tGlyphCell* glyphs, int lineHeight, int largest,
                        std::string* error);

class tBitmapFont : public tNamedEntity {
 public:
  // Builds the pages from the picture (changed: flipped). The material, when
  // given, is copied for every page. A font that cannot be built has no pages
  // (IsBuilt false) and made no textures; BuildError says why.
  tBitmapFont(tImage* picture, const tGlyphCell* glyphs, int lineHeight, const tMaterial* material, int designWidth,
              int designHeight, tImageConverter* converter);
  ~tBitmapFont() override;
  tBitmapFont(const tBitmapFont&) = delete;
  tBitmapFont& operator=(const tBitmapFont&) = delete;

  bool IsBuilt() const { return !pages_.empty(); }
  const std::string& BuildError() const { return buildError_; }

  int GetHeight() const;
  int GetStringWidth(const char* text) const;
  void SetColour(uint32_t colour) { colour_ = colour; }
  uint32_t GetColour() const { return colour_; }
  void SetSlant(int slant) { slant_ = slant; }
  int GetSlant() const { return slant_; }
  int GetLineHeight() const { return lineHeight_; }
  int GetDesignWidth() const { return designWidth_; }
  int GetDesignHeight() const { return designHeight_; }
  // Draws at the origin of the screen matrix stack.
  void DrawString(const char* text);
  // Flags bit 0 centres horizontally, bit 1 vertically, on the current origin.
  void DrawStringAligned(const char* text, uint32_t flags);

  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  tMaterial* GetPage(int page) const { return pages_[static_cast<size_t>(page)].material; }
  tTexture* GetPageTexture(int page) const { return pages_[static_cast<size_t>(page)].texture; }
  const tFontGlyph& GetGlyph(int character) const { return glyphs_[character & 0xFF]; }

 private:
  struct Page {
    tMaterial* material = nullptr;  // owned
    tTexture* texture = nullptr;    // owned; null where the driver refused it
    int width = 0;
    int height = 0;
  };
  // What holds for every glyph of one page of one string.
  struct DrawSetup {
    Matrix matrix;
    float depth, scaleX, scaleY;
    float inverseWidth, inverseHeight, du, dv;
    OddiShader* shader;
  };
  void AddPage(tImage* image, const tMaterial* material, tImageConverter* converter);
  // Adds the glyph's quad, clipped, to the page's batch.
  void AddGlyph(const tFontGlyph& g, float pen, const DrawSetup& setup);
  // The quads of one page of one string, as the driver's streams read them.
  struct Batch {
    std::vector<Vec3> positions;
    std::vector<Vec2> uv;
    std::vector<uint32_t> colours;
    void clear() {
      positions.clear();
      uv.clear();
      colours.clear();
    }
    bool empty() const { return positions.empty(); }
    size_t size() const { return positions.size() / 4; }
  };
  Batch batch_;

  int designWidth_;
  int designHeight_;
  int lineHeight_;
  int slant_ = 0;
  tFontGlyph glyphs_[256];
  uint32_t colour_ = 0xFFFFFFFF;
  std::vector<Page> pages_;
  float scaleX_;
  float scaleY_;
  std::string buildError_;
};

class tFontText : public tScreenDrawable {
 public:
  tFontText(tBitmapFont* font, uint32_t capacity);
  ~tFontText() override = default;

  // capacity + 1 bytes, NUL-terminated; the caller writes up to capacity bytes.
  char* GetBuffer() { return buffer_.get(); }
  uint32_t GetCapacity() const { return capacity_; }
  // Copies at most the capacity of text, then the terminator.
  void SetText(const char* text);
  void SetColour(uint32_t colour) { colour_ = colour; }

  void Draw() override;
  int GetDesignWidth() override { return font_->GetDesignWidth(); }
  int GetDesignHeight() override { return font_->GetDesignHeight(); }
  int GetWidth() override { return font_->GetStringWidth(buffer_.get()); }
  int GetHeight() override { return font_->GetHeight(); }

 private:
  uint32_t capacity_;
  uint32_t colour_ = 0xFFFFFFFF;
  std::unique_ptr<char[]> buffer_;
  tBitmapFont* font_;
};

class tFontLoader : public tInventoryLoader {
 public:
  tFontLoader();
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;
  // Builds the font of the chunk; null (after one warning naming the font) when
  // the chunk has no picture or glyph table or its glyphs cannot be packed.
  tBitmapFont* LoadObject(tChunkReader* chunk);
  tImageConverter* GetImageConverter() { return converter_.get(); }
  // The section "INVFNT" (made when missing).
  uint32_t Section();

 private:
  std::unique_ptr<tImageConverter> converter_;
  uint32_t section_ = 0xFFFF;
};

}  // namespace opal3d
