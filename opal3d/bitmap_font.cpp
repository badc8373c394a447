/*
 * Turns a picture and 256 glyph rectangles into texture pages, then draws strings from them as
 * batches of screen quads. A picture with suitable sides becomes the single page; any other goes
 * through the packer, whose result decides both where pixels are copied and what the glyph records
 * say. Drawing walks the string once per page, combining those records with the font's colour and
 * slant and the shared screen matrix. The loader looks up a chunk's material by name while
 * building, so a material has to be in the inventory before the font that names it.
 */
#include "opal3d/bitmap_font.h"

#include <algorithm>
#include <cstring>

#include "core/fixed_math.h"
#include "opal3d/chunk_ids.h"
#include "opal3d/engine_debug.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"

namespace opal3d {
namespace {

// Clearing the lowest set bit leaves nothing only for a power of two: 64 & 63 is 0, while 48 & 47
// is 32. Zero would pass that test too, hence n > 0.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// A picture of power-of-two sides within the largest texture is one page as it is.
bool UsedAsItIs(int width, int height, int largest) {
  return IsPowerOfTwo(width) && IsPowerOfTwo(height) && width <= largest && height <= largest;
}

// Screen pixels per design pixel: a 1280 wide screen and a 640 wide design give 2. A design size
// of zero or less means no scaling and avoids the division.
float Scale(uint32_t screen, int design) {
  return design > 0 ? static_cast<float>(screen) / static_cast<float>(design) : 1.0f;
}

// Glyph values and line heights beyond a million pixels are clamped: they lie far
// outside every picture and would otherwise overflow the sums.
constexpr int64_t kFontValueLimit = 1 << 20;
int32_t ClampFontValue(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -kFontValueLimit, kFontValueLimit));
}

struct Place {
  int x, y;
};

// Packs slots [first, end) into a W x H page from the first row at y 1, one pixel
// between cells; returns how many fit. With places, writes where each goes.
size_t PackPage(const std::vector<tGlyphCell>& slots, size_t first, int w, int h, int lineHeight, Place* places) {
  int64_t x = 0;
  int64_t top = 1;
  size_t count = 0;
  for (size_t i = first; i < slots.size(); ++i) {
    const int64_t width = slots[i].width;
    // Even an empty row could not take this cell with its gap column, so packing stops instead of
    // wrapping forever onto new rows.
    if (width + 1 > w) break;
    // x is the column just past the last cell. With w 16 and three cells 5 wide, x runs 6, 12, 18;
    // the third exceeds 16 and wraps, so the cells start at columns 1, 7 and, one row down, 1.
    x += width + 1;
    if (x > w) {
      x = width + 1;
      top += lineHeight + 1;
    }
    // Slots are taken strictly in order and the first that fails ends the page, so the count
    // describes one unbroken run and the caller can resume at first + count.
    if (top + lineHeight > h) break;
    // Indexed by the slot's number in the whole list, not within this page, so one places array
    // serves all pages.
    if (places) places[i] = Place{static_cast<int>(x - width), static_cast<int>(top)};
    ++count;
  }
  return count;
}

}  // namespace

// Works in three steps: reduce the 256 glyphs to distinct rectangles, fill pages with those slots
// in order, then give each character its slot's place. On failure out->pages is empty and
// out->glyphs is not written.
bool PackFontGlyphs(const tGlyphCell* glyphs, int lineHeight, int largest, tFontPacking* out, std::string* error) {
  out->pages.clear();
  if (lineHeight < 0) {
    *error = "negative line height";
    return false;
  }
  // The first row starts at y 1, so a cell needs lineHeight + 1 rows: with a largest side of 256,
  // a height of 255 just fits and 256 does not.
  if (lineHeight >= largest) {
    *error =
        "line height " + std::to_string(lineHeight) + " at or above the largest page side " + std::to_string(largest);
    return false;
  }
  std::vector<tGlyphCell> slots;
  int slotOf[256];
  for (int c = 0; c < 256; ++c) {
    const tGlyphCell& g = glyphs[c];
    size_t s = 0;
    while (s < slots.size() && !(slots[s].x == g.x && slots[s].y == g.y && slots[s].width == g.width)) ++s;
    if (s == slots.size()) {
      // Checked only for a new slot, since a duplicate has the width that already passed. The
      // limit leaves room for the gap column, so width + 1 is at most largest.
      if (g.width < 0 || g.width >= largest) {
        *error = "glyph " + std::to_string(c) + " is " + std::to_string(g.width) +
                 " pixels wide, outside 0 to the largest page side " + std::to_string(largest);
        return false;
      }
      slots.push_back(g);
    }
    slotOf[c] = static_cast<int>(s);
  }

  std::vector<Place> places(slots.size());
  std::vector<int> pageOf(slots.size(), 0);
  size_t next = 0;
  while (next < slots.size()) {
    if (out->pages.size() == kMaxFontPages) {
      *error = "the glyphs need more than " + std::to_string(kMaxFontPages) + " pages";
      out->pages.clear();
      return false;
    }
    // The area the remaining cells take with their gaps. It ignores space lost at row ends, so it
    // only rules out pages that are too small; a trial pack decides the rest.
    uint64_t needed = 0;
    for (size_t i = next; i < slots.size(); ++i)
      needed += static_cast<uint64_t>(slots[i].width + 1) * static_cast<uint64_t>(lineHeight + 1);
    int w = std::min(8, largest), h = std::min(8, largest);
    bool widthNext = true;
    size_t fitted = 0;
    // Grows the page by doubling width and height in turn until the remaining slots fit. With 300
    // pixels needed and largest at 32 or more, 8x8, 16x8 and 16x16 (256) are passed over and 32x16
    // (512) is the first one tried.
    for (;;) {
      if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > needed) {
        fitted = PackPage(slots, next, w, h, lineHeight, nullptr);
        if (next + fitted == slots.size()) break;
      }
      // At full size the page takes as many slots as it can, and the outer loop starts another
      // page for those left over.
      if (w == largest && h == largest) {
        fitted = PackPage(slots, next, w, h, lineHeight, nullptr);
        break;
      }
      if (widthNext)
        w = std::min(w * 2, largest);
      else
        h = std::min(h * 2, largest);
      widthNext = !widthNext;
    }
    // A page that takes nothing would leave next unchanged and the outer loop would never end.
    if (fitted == 0) {
      *error = "a glyph does not fit on an empty page";
      out->pages.clear();
      return false;
    }
    // The trial packs passed no places; this run repeats the chosen size and records them. It
    // places the same fitted slots because its inputs are the same.
    PackPage(slots, next, w, h, lineHeight, places.data());
    for (size_t i = next; i < next + fitted; ++i) pageOf[i] = static_cast<int>(out->pages.size());
    out->pages.push_back(tFontPacking::Page{w, h});
    next += fitted;
  }
  // Characters that share a slot get identical records, which the tBitmapFont constructor relies
  // on to copy each rectangle once.
  for (int c = 0; c < 256; ++c) {
    const size_t s = static_cast<size_t>(slotOf[c]);
    out->glyphs[c] = tFontGlyph{places[s].x, places[s].y, slots[s].width, pageOf[s]};
  }
  return true;
}

// Makes the same choice and clamps the line height the same way as the tBitmapFont constructor, so
// both reach the same packing verdict. Glyphs are not examined when the picture can be used
// directly.
bool CanBuildBitmapFont(int pictureWidth, int pictureHeight, const tGlyphCell* glyphs, int lineHeight, int largest,
                        std::string* error) {
  if (UsedAsItIs(pictureWidth, pictureHeight, largest)) return true;
  tFontPacking packing;
  return PackFontGlyphs(glyphs, ClampFontValue(lineHeight), largest, &packing, error);
}

// ---- tBitmapFont ----

tBitmapFont::tBitmapFont(tImage* picture, const tGlyphCell* glyphs, int lineHeight, const tMaterial* material,
                         int designWidth, int designHeight, tImageConverter* converter)
    : designWidth_(designWidth),
      designHeight_(designHeight),
      lineHeight_(ClampFontValue(lineHeight)),
      scaleX_(Scale(GetScreenWidth(), designWidth)),
      scaleY_(Scale(GetScreenHeight(), designHeight)) {
  if (!converter) converter = DefaultScreenConverter();
  if (!picture || !picture->GetPixels() || !glyphs) {
    buildError_ = !picture || !picture->GetPixels() ? "no picture" : "no glyph table";
    return;
  }
  const int largest = MaxScreenTileSize();
  const int pw = picture->GetWidth(), ph = picture->GetHeight();
  if (UsedAsItIs(pw, ph, largest)) {
    // No packing here: glyph positions already refer to this picture, so they are only clamped and
    // assigned to page 0.
    for (int c = 0; c < 256; ++c)
      glyphs_[c] =
          tFontGlyph{ClampFontValue(glyphs[c].x), ClampFontValue(glyphs[c].y), ClampFontValue(glyphs[c].width), 0};
    // Rows are stored from the bottom while glyph y counts from the top; flipping makes row 0 the
    // top one, as the v coordinates in AddGlyph expect.
    picture->FlipVertical();
    AddPage(picture, material, converter);
    return;
  }

  auto packing = std::make_unique<tFontPacking>();
  if (!PackFontGlyphs(glyphs, lineHeight_, largest, packing.get(), &buildError_)) return;
  // Every page image is allocated and filled before the first AddPage, so an early return leaves
  // pages_ empty, IsBuilt false and no texture created.
  std::vector<std::unique_ptr<tImage>> images;
  for (const tFontPacking::Page& p : packing->pages) {
    std::unique_ptr<tImage> image;
    if (picture->GetBitsPerPixel() == 8) {
      auto* paletted = new tPalettizedImage;
      // The cast relies on an 8-bit picture being a tPalettizedImage. Pixels are copied as palette
      // indices, so the page needs the same palette to show the same colours.
      paletted->SetPalette(static_cast<const tPalettizedImage*>(picture)->GetPalette());
      image.reset(paletted);
    } else {
      image = std::make_unique<tTrueColourImage>();
    }
    image->alphaDepth = picture->alphaDepth;
    image->colourKey = picture->colourKey;
    image->SetName(picture->GetName());
    if (!image->Allocate(p.width, p.height)) {
      buildError_ = "a page of " + std::to_string(p.width) + " x " + std::to_string(p.height) + " cannot be made";
      return;
    }
    // The glyphs do not cover the gaps or the unused end of the page, so these need a defined
    // value.
    image->Fill(0);
    image->alphaUsed = picture->alphaUsed;
    images.push_back(std::move(image));
  }
  // Each distinct rectangle is copied once; pictures keep rows from the bottom
  // while glyph records count from the top.
  bool copied[256] = {};
  for (int c = 0; c < 256; ++c) {
    const tFontGlyph& to = packing->glyphs[c];
    bool done = false;
    // Looks for an earlier character whose pixels went to the same place. Distinct slots never
    // share a page, x and y, so a match means the same source rectangle.
    for (int d = 0; d < c && !done; ++d)
      done = copied[d] && packing->glyphs[d].page == to.page && packing->glyphs[d].x == to.x &&
             packing->glyphs[d].y == to.y;
    if (done) continue;
    copied[c] = true;
    tImage* page = images[static_cast<size_t>(to.page)].get();
    // Converts a top-based y to the bottom-based row where the cell begins: height 100, y 10 and
    // line height 16 give 74. The sum is 64-bit because glyph y comes unclamped from the table,
    // and it is clamped before narrowing to int.
    const int64_t sy = static_cast<int64_t>(ph) - glyphs[c].y - lineHeight_;
    page->Blit(*picture, glyphs[c].x, static_cast<int>(std::clamp<int64_t>(sy, -kFontValueLimit, kFontValueLimit)),
               to.width, lineHeight_, to.x, page->GetHeight() - to.y - lineHeight_);
  }
  std::copy(std::begin(packing->glyphs), std::end(packing->glyphs), glyphs_);
  for (auto& image : images) {
    image->keyEnabled = picture->keyEnabled;
    // The flip has to follow the copies, which use bottom-based rows on both sides, and precede
    // AddPage, which makes the texture from the image.
    image->FlipVertical();
    AddPage(image.get(), material, converter);
  }
}

void tBitmapFont::AddPage(tImage* image, const tMaterial* material, tImageConverter* converter) {
  Page page;
  // Each page needs its own material because SetTexture binds that page's texture to it; sharing
  // one would leave every page showing the last texture.
  page.material = material ? new tMaterial(*material) : new tMaterial;
  page.texture = converter->CreateTexture(image);
  page.material->SetTexture(page.texture);
  page.width = image->GetWidth();
  page.height = image->GetHeight();
  pages_.push_back(page);
}

tBitmapFont::~tBitmapFont() {
  for (Page& p : pages_) {
    delete p.texture;
    delete p.material;
  }
}

int tBitmapFont::GetHeight() const {
  return GetScreenScaling() ? core::FastFloatToInt(static_cast<float>(lineHeight_) * scaleY_) : lineHeight_;
}

int tBitmapFont::GetStringWidth(const char* text) const {
  int64_t sum = 0;
  // The cast keeps characters above 127 at indices 128 to 255; a signed char would index before
  // the table. Null text measures 0.
  for (const char* p = text; p && *p; ++p) sum += glyphs_[static_cast<uint8_t>(*p)].width;
  const float width = static_cast<float>(sum) * (GetScreenScaling() ? scaleX_ : 1.0f);
  // Clamped while still a float, because a sum of very wide glyphs could exceed what an int holds.
  return core::FastFloatToInt(std::clamp(width, -2.0e9f, 2.0e9f));
}

void tBitmapFont::DrawString(const char* text) {
  OddiRenderContext* rc = GetRenderContext();
  if (!rc || !text) return;
  const bool software = IsSoftwareDevice();
  // Set on the device rather than per vertex, so it outlasts this call; white is put back after
  // the last page.
  if (software) rc->Escape(kOddiEscQuadColour, static_cast<intptr_t>(colour_));
  // Everything that holds for the whole string is worked out once.
  DrawSetup setup;
  setup.depth = ClampScreenDepth();
  setup.matrix = *GetScreenMatrixStack()->Top();
  const bool scaling = GetScreenScaling() != 0;
  setup.scaleX = scaling ? scaleX_ : 1.0f;
  setup.scaleY = scaling ? scaleY_ : 1.0f;
  float uOffset = 0.0f, vOffset = 0.0f;
  GetScreenUvOffsets(&uOffset, &vOffset);
  for (size_t p = 0; p < pages_.size(); ++p) {
    const Page& page = pages_[p];
    setup.shader = page.material->GetShader();
    if (!setup.shader) continue;
    const float tw = static_cast<float>(page.width > 0 ? page.width : 1);
    const float th = static_cast<float>(page.height > 0 ? page.height : 1);
    // Offsets are in texels, so dividing by the page size turns them into texture coordinates: 0.5
    // on a 256 wide page is about 0.00195.
    setup.du = (software ? 0.05f : uOffset) / tw;
    setup.dv = (software ? 0.05f : vOffset) / th;
    setup.inverseWidth = 1.0f / tw;
    setup.inverseHeight = 1.0f / th;
    float pen = 0.0f;
    batch_.clear();
    for (const char* c = text; *c; ++c) {
      const tFontGlyph& g = glyphs_[static_cast<uint8_t>(*c)];
      // A glyph of no width draws nothing (and would make a quad of no width).
      if (g.page == static_cast<int>(p) && g.width > 0) AddGlyph(g, pen, setup);
      // The pen moves for glyphs of other pages and empty ones too, so each pass leaves the right
      // gaps and the passes line up into one string.
      pen += static_cast<float>(g.width);
    }
    // The page's glyphs go to the driver in one draw.
    if (batch_.empty()) continue;
    const uint32_t count = static_cast<uint32_t>(batch_.size());
    // Strides match the batch's element types: 12 bytes for three floats, 8 for two and 4 for a
    // packed colour, with four vertices per quad.
    rc->SetStream(kOddiStreamPosition, batch_.positions.data(), 12, count * 4);
    rc->SetStream(kOddiStreamUV, batch_.uv.data(), 8, count * 4);
    rc->SetStream(kOddiStreamNormal, nullptr, 0, 0);
    rc->SetStream(kOddiStreamColour, batch_.colours.data(), 4, count * 4);
    rc->DrawScreenQuads(setup.shader, kOddiPrimQuads, count);
  }
  if (software) rc->Escape(kOddiEscQuadColour, static_cast<intptr_t>(0xFFFFFFFFu));
}

void tBitmapFont::AddGlyph(const tFontGlyph& g, float pen, const DrawSetup& setup) {
  const float w = static_cast<float>(g.width), l = static_cast<float>(lineHeight_), s = static_cast<float>(slant_);
  // Corners run top left, top right, bottom right, bottom left. The slant moves only the top edge:
  // pen 10, slant 3 and width 8 give 13, 21, 18 and 10.
  const float xs[4] = {pen + s, pen + s + w, pen + w, pen};
  const float ys[4] = {0.0f, 0.0f, l, l};
  const Matrix& m = setup.matrix;
  tScreenQuad q;
  for (int i = 0; i < 4; ++i) {
    const float x = xs[i] * setup.scaleX, y = ys[i] * setup.scaleY;
    // Scaling comes before the matrix, so the translation in m[9] and m[10] is in screen pixels
    // and is not scaled again.
    q.position[i] = {x * m[0] + y * m[3] + m[9], x * m[1] + y * m[4] + m[10], setup.depth};
    q.colour[i] = colour_;
  }
  const float u0 = static_cast<float>(g.x) * setup.inverseWidth + setup.du;
  const float u1 = static_cast<float>(g.x + g.width) * setup.inverseWidth + setup.du;
  const float v0 = static_cast<float>(g.y) * setup.inverseHeight + setup.dv;
  const float v1 = static_cast<float>(g.y + lineHeight_) * setup.inverseHeight + setup.dv;
  q.uv[0] = {u0, v0};
  q.uv[1] = {u1, v0};
  q.uv[2] = {u1, v1};
  q.uv[3] = {u0, v1};
  // A rejected quad adds nothing to any of the three arrays, which must stay equal in length and
  // in groups of four.
  if (!ClipScreenQuad(q.position, q.uv, q.colour)) return;
  batch_.positions.insert(batch_.positions.end(), q.position, q.position + 4);
  batch_.uv.insert(batch_.uv.end(), q.uv, q.uv + 4);
  batch_.colours.insert(batch_.colours.end(), q.colour, q.colour + 4);
}

void tBitmapFont::DrawStringAligned(const char* text, uint32_t flags) {
  const int halfWidth = GetStringWidth(text) / 2;
  const int halfHeight = lineHeight_ / 2;
  tMatrixStack* stack = GetScreenMatrixStack();
  // The offset lives only between Push and Pop, so the caller's origin is unchanged afterwards,
  // also when text is null and nothing is drawn.
  stack->Push();
  stack->Translate((flags & 1) ? static_cast<float>(-halfWidth) : 0.0f,
                   (flags & 2) ? static_cast<float>(-halfHeight) : 0.0f, 0.0f);
  DrawString(text);
  stack->Pop();
}

// ---- tFontText ----

tFontText::tFontText(tBitmapFont* font, uint32_t capacity)
    : capacity_(capacity), buffer_(new char[static_cast<size_t>(capacity) + 1]()), font_(font) {}

// Null text empties the buffer. The capacity is tested before text[n] is read, so a source of
// exactly capacity characters needs no terminator.
void tFontText::SetText(const char* text) {
  size_t n = 0;
  while (text && n < capacity_ && text[n]) ++n;
  if (n) std::memcpy(buffer_.get(), text, n);
  buffer_[n] = '\0';
}

// The font may serve several texts, so its colour is borrowed for one draw and then restored. The
// font is not owned and must outlive this object.
void tFontText::Draw() {
  const uint32_t previous = font_->GetColour();
  if (colour_ != previous) font_->SetColour(colour_);
  font_->DrawString(buffer_.get());
  font_->SetColour(previous);
}

// ---- tFontLoader ----

tFontLoader::tFontLoader() : converter_(new tImageConverter) { EnsureSection(&section_, "INVFNT"); }

uint32_t tFontLoader::Section() { return EnsureSection(&section_, "INVFNT"); }

tBitmapFont* tFontLoader::LoadObject(tChunkReader* chunk) {
  auto read = std::make_unique<tFontChunk>();
  const bool sound = ReadFontChunk(chunk, 32, 0, read.get());
  const char* why = !sound             ? "a malformed chunk"
                    : !read->picture   ? "no picture"
                    : !read->hasGlyphs ? "no glyph table"
                                       : nullptr;
  // Tested before the font is made, because the picture and glyphs are used below and a malformed
  // chunk may have filled them only partly.
  if (why) {
    EngineDebugPrint("Opal3D warning: Font '", read->name, "' cannot be built: ", why, "\n");
    return nullptr;
  }
  // A null result is allowed: the pages then get default materials.
  const auto* material = static_cast<const tMaterial*>(g_Inventory.Find(INVMAT, NameToUid(read->materialName)));
  // Compares as unsigned before converting, so 0xFFFFFFFF becomes 1048576 rather than -1.
  auto clamp = [](uint32_t v) {
    return v > static_cast<uint32_t>(kFontValueLimit) ? static_cast<int>(kFontValueLimit) : static_cast<int>(v);
  };
  auto font = std::make_unique<tBitmapFont>(read->picture.get(), read->glyphs, clamp(read->lineHeight), material,
                                            clamp(read->value2), clamp(read->value3), converter_.get());
  if (!font->IsBuilt()) {
    EngineDebugPrint("Opal3D warning: Font '", read->name, "' cannot be built: ", font->BuildError().c_str(), "\n");
    return nullptr;
  }
  font->SetName(read->name);
  // The slant is signed, so the stored bits are reinterpreted: 0xFFFFFFFE means -2, leaning the
  // other way.
  font->SetSlant(static_cast<int32_t>(read->value4));
  return font.release();
}

// Another chunk id is declined so that the next loader in the list can be offered it. StoreObject
// takes over the font, and one its filter rejects still counts as handled.
uint32_t tFontLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkFont) return kLoadNotMine;
  tBitmapFont* font = LoadObject(chunk);
  if (!font) return kLoadError;
  StoreObject(Section(), font);
  return kLoadHandled;
}

}  // namespace opal3d
