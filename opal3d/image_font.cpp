/*
 * Builds fonts from chunks and copies text cell by cell from a font's picture into other images.
 * SetGlyph turns each cell's y into a distance from the picture's bottom, and DrawString relies on
 * that form when it works out source and target rows. Tinting works on the font picture's own
 * palette, so one font carries one colour at a time. The loader hands the decoded picture to the
 * font and then stores the font in its section.
 */
#include "opal3d/image_font.h"

#include <algorithm>
#include <climits>

#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/sprite.h"

namespace opal3d {
namespace {

// Glyph values come from files. Anything beyond a million pixels lies far outside
// every picture (sides are at most 8192) and is clamped, so sums cannot overflow.
constexpr int64_t kGlyphLimit = 1 << 20;

int32_t ClampGlyphValue(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kGlyphLimit, kGlyphLimit)); }

}  // namespace

tImageFont::tImageFont(tImage* picture, const tGlyphCell* glyphs, int glyphHeight, const tMaterial*, uint32_t value2,
                       uint32_t value3)
    : picture_(picture), value2_(value2), value3_(value3), glyphHeight_(ClampGlyphValue(glyphHeight)) {
  // SetGlyph needs the picture height, so picture_ must be set before this loop. Without a table
  // each width is 0, while y still becomes the picture height.
  for (int c = 0; c < 256; ++c) {
    if (glyphs)
      SetGlyph(c, glyphs[c].x, glyphs[c].y, glyphs[c].width);
    else
      SetGlyph(c, 0, 0, 0);
  }
}

void tImageFont::SetGlyph(int character, int x, int y, int width) {
  const int64_t height = picture_ ? picture_->GetHeight() : 0;
  tGlyphCell& g = glyphs_[character & 0xFF];
  g.x = ClampGlyphValue(x);
  // In a picture 256 rows high, y 16 is kept as 240.
  g.y = ClampGlyphValue(height - ClampGlyphValue(y));
  g.width = ClampGlyphValue(width);
}

int tImageFont::GetStringWidth(const char* text) const {
  int64_t sum = 0;
  // The cast keeps characters above 127 from becoming negative indices where char is signed. Null
  // text measures 0.
  for (const char* p = text; p && *p; ++p) sum += glyphs_[static_cast<uint8_t>(*p)].width;
  return static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

void tImageFont::SetColour(uint32_t c) {
  if (c == colour_ || !picture_ || picture_->GetBitsPerPixel() != 8) return;
  colour_ = c;
  auto* picture = static_cast<tPalettizedImage*>(picture_.get());
  // The untinted palette is saved once, so each later tint starts from it instead of darkening the
  // previous one.
  if (!savedPalette_) {
    savedPalette_.reset(new uint32_t[256]);
    std::copy(picture->GetPalette(), picture->GetPalette() + 256, savedPalette_.get());
  }
  const uint32_t red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
  for (int i = 0; i < 256; ++i) {
    const uint32_t s = savedPalette_[i];
    // A channel of 200 tinted by 128 gives 25600 >> 8 = 100. A tint of 255 takes 255 to 254.
    const uint32_t r = (((s >> 16) & 0xFF) * red) >> 8;
    const uint32_t g = (((s >> 8) & 0xFF) * green) >> 8;
    const uint32_t b = ((s & 0xFF) * blue) >> 8;
    picture->SetPaletteEntry(i, 0xFF000000u | r << 16 | g << 8 | b);
  }
}

void tImageFont::DrawString(tImage* target, int x, int y, const char* text) const {
  if (!target || !picture_ || !text) return;
  const int64_t h = glyphHeight_;
  // Rows count from the bottom here: target height 256, y 10 and cell height 20 give row 226.
  const int64_t row = static_cast<int64_t>(target->GetHeight()) - y - h;
  if (row < INT_MIN || row > INT_MAX) return;
  int64_t pen = x;
  for (const char* p = text; *p; ++p) {
    const tGlyphCell& g = glyphs_[static_cast<uint8_t>(*p)];
    if (pen > INT_MAX || pen < INT_MIN) break;
    // g.y marks the cell's top edge, so subtracting the height gives its lowest row: 240 - 20 =
    // 220.
    target->Blit(*picture_, g.x, static_cast<int>(g.y - h), g.width, static_cast<int>(h), static_cast<int>(pen),
                 static_cast<int>(row));
    pen += g.width;
  }
}

void tImageFont::DrawStringCentred(tImage* target, int x, int y, const char* text) const {
  DrawString(target, x - GetStringWidth(text) / 2, y, text);
}

// ---- tImageFontLoader ----

tImageFontLoader::tImageFontLoader() { EnsureSection(&section_, "INVIFNT"); }

uint32_t tImageFontLoader::Section() { return EnsureSection(&section_, "INVIFNT"); }

uint32_t tImageFontLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkFont) return kLoadNotMine;
  tStreamReader* r = chunk->GetStream();
  const uint32_t payload = r->Tell();
  auto read = std::make_unique<tFontChunk>();
  if (!ReadFontChunk(chunk, imageBits, 0, read.get()) || !read->picture) return kLoadError;
  const auto* material = static_cast<const tMaterial*>(g_Inventory.Find(INVMAT, NameToUid(read->materialName)));
  // The comparison is made unsigned, before the cast, so a huge file value cannot turn negative.
  const int height = read->lineHeight > static_cast<uint32_t>(kGlyphLimit) ? static_cast<int>(kGlyphLimit)
                                                                           : static_cast<int>(read->lineHeight);
  // The font takes over the picture but copies the glyph table, so the chunk data may go when this
  // method returns.
  auto* font = new tImageFont(read->picture.release(), read->hasGlyphs ? read->glyphs : nullptr, height, material,
                              read->value2, read->value3);
  font->SetName(read->name);
  font->SetValue4(read->value4);
  StoreObject(Section(), font);
  // Rewinding and answering "not mine" lets another loader read the same chunk, although the font
  // is already stored.
  if (passThrough) {
    r->Seek(payload);
    return kLoadNotMine;
  }
  return kLoadHandled;
}

}  // namespace opal3d
