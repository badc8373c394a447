#pragma once
// Image fonts: a font picture of 256 glyph cells whose cells are copied into
// other images (names and numbers painted into jersey and face pictures), with a
// tint for palettized pictures; and the loader of font chunks (0x3060) into the
// inventory section "INVIFNT", which can leave the chunk to the bitmap-font
// loader as well.
#include <cstdint>
#include <memory>

#include "opal3d/art_file.h"
#include "opal3d/font_chunk.h"
#include "opal3d/image.h"

namespace opal3d {

class tMaterial;

class tImageFont : public tNamedEntity {
 public:
  // Takes the picture. Glyph y values are given from the top of the picture and
  // kept from its bottom (picture height - y). No table: every glyph is empty.
  tImageFont(tImage* picture, const tGlyphCell* glyphs, int glyphHeight, const tMaterial* material, uint32_t value2,
             uint32_t value3);
  ~tImageFont() override = default;
  tImageFont(const tImageFont&) = delete;
  tImageFont& operator=(const tImageFont&) = delete;

  void SetGlyph(int character, int x, int y, int width);
  const tGlyphCell& GetGlyph(int character) const { return glyphs_[character & 0xFF]; }
  int GetStringWidth(const char* text) const;
  // Tints an 8-bit picture: each palette entry becomes the saved entry times the
  // colour (per channel, >> 8), opaque. Nothing for 32-bit pictures.
  void SetColour(uint32_t colour);
  // Writes the text with its first cell's left edge at column x and its top at
  // row y counted from the top of the target.
  void DrawString(tImage* target, int x, int y, const char* text) const;
  void DrawStringCentred(tImage* target, int x, int y, const char* text) const;

  tImage* GetPicture() const { return picture_.get(); }
  int GetGlyphHeight() const { return glyphHeight_; }
  uint32_t GetValue2() const { return value2_; }
  uint32_t GetValue3() const { return value3_; }
  uint32_t GetValue4() const { return value4_; }
  void SetValue4(uint32_t v) { value4_ = v; }

 private:
  std::unique_ptr<tImage> picture_;
  uint32_t value2_;
  uint32_t value3_;
  int glyphHeight_;
  uint32_t value4_ = 0;
  tGlyphCell glyphs_[256];
  uint32_t colour_ = 0xFFFFFFFF;
  std::unique_ptr<uint32_t[]> savedPalette_;
};

class tImageFontLoader : public tInventoryLoader {
 public:
  tImageFontLoader();
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;
  // The section "INVIFNT" (made when missing).
  uint32_t Section();

  int passThrough = 0;
  int imageBits = 8;

 private:
  uint32_t section_ = 0xFFFF;
};

}  // namespace opal3d
