/*
 * Turns canvas calls into stored entries and paints them on demand. A draw call marks its area
 * dirty, builds or borrows an engine drawable and puts the entry in a free slot; later calls find
 * entries by key to change, move or delete them. Nothing reaches the screen until Present, which
 * sorts the entries by depth and repaints those that touch a dirty rectangle. Positions are held
 * twice, as display fractions for marking areas and as pixels for drawing.
 */
#include "render/screen_image_store.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>
#include <string>

#include "core/format.h"
#include "opal3d/bitmap_font.h"
#include "opal3d/image_file.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "opal3d/sprite.h"
#include "render/canvas_lookup.h"
#include "render/screen_quad.h"

namespace render {

namespace {

std::uint32_t DisplayWidth() { return opal3d::GetScreenWidth(); }
std::uint32_t DisplayHeight() { return opal3d::GetScreenHeight(); }

bool Empty(const DirtyRect& r) { return r.left > r.right || r.top > r.bottom; }

// Edges are inclusive, and rectangles that don't meet come out crossed, which Empty detects: 0 to
// 10 with 20 to 30 gives left 20 and right 10.
DirtyRect Intersect(const DirtyRect& a, const DirtyRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The engine's clip for quads and glyphs, and the driver's scissor for everything else
// (triangles): both inclusive here, the driver's edges one past.
void ClipTo(OddiRenderContext* rc, const DirtyRect& r) {
  opal3d::SetClipRect2D(r.left, r.top, r.right, r.bottom);
  rc->SetClipRect2D(r.left, r.top, r.right + 1, r.bottom + 1);
}

// Whether the name ends in a lower-case "png" (an upper-case ending is an art file).
bool IsPngName(const char* name) {
  const std::size_t n = std::strlen(name);
  return n >= 3 && std::strcmp(name + n - 3, "png") == 0;
}

// The base name of a picture file, lower-cased: after the last separator, up to the
// first dot.
std::string PictureName(const char* name) {
  const char* base = name;
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/') base = p + 1;
  std::string out;
  for (const char* p = base; *p && *p != '.'; ++p)
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
  return out;
}

}  // namespace

ScreenImageStore::ScreenImageStore(std::uint32_t capacity) : capacity_(capacity), slots_(capacity) {}

// The loaders are made at the first load: a sprite or font loader makes its inventory
// section, which a store made before the inventory must not do.
void ScreenImageStore::MakeLoaders() {
  if (sprite_loader_) return;
  loaders_.push_back(std::make_unique<opal3d::tTextureLoader>());
  auto sprites = std::make_unique<opal3d::tSpriteLoader>();
  sprite_loader_ = sprites.get();
  loaders_.push_back(std::move(sprites));
  loaders_.push_back(std::make_unique<opal3d::tFontLoader>());
  loaders_.push_back(std::make_unique<opal3d::tMaterialLoader>());
  loaders_.push_back(std::make_unique<opal3d::tImageLoader>());
  loaders_.push_back(std::make_unique<opal3d::tNullLoader>());
  for (auto& loader : loaders_) loader_list_.push_back(loader.get());
  loader_list_.push_back(nullptr);
}

ScreenImageStore::~ScreenImageStore() {
  for (std::uint32_t i = 0; i < capacity_; ++i) DeleteEntry(i);
}

std::unique_ptr<ScreenImageEntry> ScreenImageStore::NewEntry(std::uint32_t key, float x0, float y0, float x1,
                                                             float y1) const {
  auto e = std::make_unique<ScreenImageEntry>();
  e->key = key;
  e->x0 = x0;
  e->y0 = y0;
  e->x1 = x1;
  e->y1 = y1;
  e->x = FractionToPixel(x0, DisplayWidth());
  e->y = FractionToPixel(y0, DisplayHeight());
  return e;
}

// Takes the first free slot, so an entry can fill a hole left by Remove and then come before older
// entries of equal depth. used_ is one past the highest slot filled, the bound for the loops that
// look up keys.
void ScreenImageStore::AddEntry(std::unique_ptr<ScreenImageEntry> entry) {
  for (std::uint32_t i = 0; i < capacity_; ++i) {
    if (slots_[i]) continue;
    slots_[i] = std::move(entry);
    used_ = std::max(used_, i + 1);
    return;
  }
  // Every slot taken: the entry is dropped, and with it the drawable it made.
  ++dropped_;
  if (entry->owns_drawable) delete entry->drawable;
}

// Frees the drawable only when the entry owns it; a shared sprite stays with the inventory. used_
// isn't lowered, so loops over the slots must expect null ones.
void ScreenImageStore::DeleteEntry(std::uint32_t slot) {
  std::unique_ptr<ScreenImageEntry>& e = slots_[slot];
  if (!e) return;
  if (e->owns_drawable) delete e->drawable;
  e.reset();
}

// Sets the load tag and the sprite loader's colour key for the length of one load, then puts both
// back. LoadFile has several early returns, so the restoring is done here, around it. A tag of 0
// loads under whatever tag the inventory already has.
void ScreenImageStore::LoadImage(const char* name, std::uint32_t tag) {
  if (!name || !*name) return;
  MakeLoaders();
  opal3d::tInventory& inventory = opal3d::g_Inventory;
  const std::uint8_t saved_tag = inventory.loadTag;
  const int saved_key = sprite_loader_->colourKey;
  if (tag) inventory.loadTag = static_cast<std::uint8_t>(tag);
  sprite_loader_->colourKey = load_option_;
  LoadFile(name);
  sprite_loader_->colourKey = saved_key;
  inventory.loadTag = saved_tag;
}

void ScreenImageStore::LoadFile(const char* name) {
  // A variant drawn for the display's resolution comes first: 640 x 480, or 1280 x 960
  // for anything larger.
  const std::uint32_t w = DisplayWidth() > 640 ? 1280 : DisplayWidth();
  const std::uint32_t h = DisplayHeight() > 480 ? 960 : DisplayHeight();
  std::string stem(name);
  // For example, "hud.png" on an 800 x 600 display is first looked for as "hud_1280_960.o3d", on a
  // 640 x 480 one as "hud_640_480.o3d".
  if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
  char variant[512];
  core::FormatString(variant, "%s_%d_%d.o3d", stem.c_str(), static_cast<int>(w), static_cast<int>(h));

  opal3d::tMappedFile file;
  // Remembers which file was opened, as the type test and the picture's name go by it; a variant
  // ends in .o3d and is read as an art file.
  const char* opened = variant;
  if (!file.Open(variant)) {
    opened = name;
    if (!file.Open(name)) return;
  }
  if (!IsPngName(opened)) {
    opal3d::LoadArtFile(loader_list_.data(), file.GetView(), file.GetSize(), 0);
    return;
  }
  std::unique_ptr<opal3d::tTrueColourImage> picture(
      opal3d::ReadPngImage(std::span<const std::uint8_t>(file.GetView(), file.GetSize())));
  if (!picture) return;
  auto* sprite = new opal3d::tSprite(*picture, nullptr, 640, 480, nullptr);
  sprite->SetShaderFlag(4, 1);
  sprite->SetName(PictureName(opened).c_str());
  // The inventory takes the sprite over unless it returns kNoIndex; then it is still ours and must
  // be deleted here.
  if (opal3d::g_Inventory.Store(sprite_loader_->Section(), sprite, 1) == opal3d::kNoIndex) delete sprite;
}

void ScreenImageStore::ReleaseImages(std::uint32_t tag) {
  // Entries that use no tagged object, such as plain quads and triangles, carry source_tag 0, so
  // tag 0 must not be matched.
  if (tag == 0) return;
  const auto t = static_cast<std::uint8_t>(tag);
  // Entries drawing from an object of the tag go first, so none keeps a freed object.
  for (std::uint32_t i = 0; i < capacity_; ++i) {
    const ScreenImageEntry* e = slots_[i].get();
    if (!e || e->source_tag != t) continue;
    MarkDirty(e->x0, e->y0, e->x1, e->y1);
    DeleteEntry(i);
  }
  opal3d::g_Inventory.PurgeTag(t);
}

void ScreenImageStore::DrawText(float x, float y, const char* text, std::uint32_t font_id, std::uint32_t colour,
                                std::uint32_t key) {
  if (!text || !*text) return;
  float width = 0, height = 0;
  GetTextSize(text, font_id, &width, &height);
  MarkDirty(x, y, x + width, y + height);
  opal3d::tBitmapFont* font = FindCanvasFont(font_id);
  if (!font) return;
  const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(std::strlen(text), kMaxCanvasText));
  auto* drawable = new opal3d::tFontText(font, length);
  drawable->SetText(text);
  drawable->SetColour(colour);
  auto e = NewEntry(key, x, y, x + width, y + height);
  e->drawable = drawable;
  e->owns_drawable = 1;
  e->extent_w = drawable->GetWidth();
  e->extent_h = drawable->GetHeight();
  e->source_tag = font->GetLoadTag();
  AddEntry(std::move(e));
}

void ScreenImageStore::DrawQuad(float x, float y, float width, float height, const std::uint32_t* colours,
                                std::uint32_t key) {
  MarkDirty(x, y, x + width, y + height);
  auto e = NewEntry(key, x, y, x + width, y + height);
  // Edges round on their own, so quads that share an edge meet without gap or overlap.
  const std::int32_t w = FractionToPixel(x + width, DisplayWidth()) - e->x;
  // As an example, one quad ending at y = 0.5 and another starting there both convert 0.5 to the
  // same pixel row, which rounding the height by itself wouldn't ensure.
  const std::int32_t h = FractionToPixel(y + height, DisplayHeight()) - e->y;
  e->drawable = new ScreenQuad(w, h, colours, nullptr);
  e->owns_drawable = 1;
  e->extent_w = w;
  e->extent_h = h;
  AddEntry(std::move(e));
}

// Draws from what the id leads to: a texture becomes a textured quad with four corner colours, a
// sprite is borrowed, and a bare image gets a sprite of the entry's own. Both sprite cases use
// only the first colour. An id that leads to none of them adds no entry, though its area has been
// marked.
void ScreenImageStore::DrawImage(float x, float y, float width, float height, std::uint32_t image_id,
                                 const std::uint32_t* colours, std::uint32_t key) {
  MarkDirty(x, y, x + width, y + height);
  // The wanted size counts 640 x 480 units whatever the display.
  const std::int32_t wanted_w = FractionToPixel(width, 640);
  const std::int32_t wanted_h = FractionToPixel(height, 480);
  const CanvasImage found = FindCanvasImage(image_id);
  auto e = NewEntry(key, x, y, x + width, y + height);
  if (found.texture) {
    e->drawable = new ScreenQuad(wanted_w, wanted_h, colours, found.texture);
    e->owns_drawable = 1;
    e->extent_w = wanted_w;
    e->extent_h = wanted_h;
    e->source_tag = found.texture->GetLoadTag();
    AddEntry(std::move(e));
    return;
  }
  opal3d::tSprite* sprite = found.sprite;
  if (sprite) {
    e->source_tag = sprite->GetLoadTag();
  } else if (found.image) {
    sprite = new opal3d::tSprite(*found.image, nullptr, 640, 480, nullptr);
    e->owns_drawable = 1;
  } else {
    return;
  }
  e->drawable = sprite;
  e->sprite = sprite;
  e->colour = colours[0];
  sprite->SetColour(e->colour);
  // A shared sprite's own size is read unscaled; a sprite made here follows scaling.
  const int saved_scaling = opal3d::GetScreenScaling();
  if (!e->owns_drawable) opal3d::SetScreenScaling(0);
  const int own_w = sprite->GetWidth(), own_h = sprite->GetHeight();
  opal3d::SetScreenScaling(saved_scaling);
  // A wanted size of zero keeps scale 1, the sprite's own size, and the tests on the own size
  // avoid a division by zero. Otherwise a sprite 64 wide wanted at 320 gets scale_x 5.
  if (wanted_w != 0 && wanted_h != 0 && own_w > 0 && own_h > 0) {
    e->scale_x = static_cast<float>(wanted_w) / static_cast<float>(own_w);
    e->scale_y = static_cast<float>(wanted_h) / static_cast<float>(own_h);
  }
  // Read with the saved scaling back in force. The 1 added makes up for the truncation: 33 pixels
  // at scale 1.5 are 49.5, cut to 49, and the extent becomes 50.
  e->extent_w = static_cast<std::int32_t>(static_cast<float>(sprite->GetWidth()) * e->scale_x) + 1;
  e->extent_h = static_cast<std::int32_t>(static_cast<float>(sprite->GetHeight()) * e->scale_y) + 1;
  AddEntry(std::move(e));
}

// points holds three numbers a corner, of which the third is ignored. The vertices are absolute
// pixels, so the entry sits at the origin, and its area is the whole display, which makes a later
// Remove mark everything.
void ScreenImageStore::DrawTriangle(const float* points, const std::uint32_t* colours, std::uint32_t key) {
  ++changes_;
  dirty_.MarkAll();
  opal3d::Vec3 pixels[3];
  for (int i = 0; i < 3; ++i)
    pixels[i] = {static_cast<float>(FractionToPixel(points[i * 3], DisplayWidth())),
                 static_cast<float>(FractionToPixel(points[i * 3 + 1], DisplayHeight())), 0.0f};
  auto e = NewEntry(key, 0.0f, 0.0f, 1.0f, 1.0f);
  e->drawable = new ScreenTriangle(pixels, colours);
  e->owns_drawable = 1;
  // The extents stay 0, so without this flag Present would skip the triangle in rectangles away
  // from the top-left corner.
  e->covers_all = true;
  AddEntry(std::move(e));
}

void ScreenImageStore::Clear() {
  ++changes_;
  dirty_.MarkAll();
  for (std::uint32_t i = 0; i < capacity_; ++i) DeleteEntry(i);
  used_ = 0;
}

void ScreenImageStore::Remove(std::uint32_t key) {
  for (std::uint32_t i = 0; i < used_; ++i) {
    const ScreenImageEntry* e = slots_[i].get();
    if (!e || e->key != key) continue;
    MarkDirty(e->x0, e->y0, e->x1, e->y1);
    DeleteEntry(i);
  }
}

// Marks both the old and the new area, so the vacated pixels are repainted too. Clip edges are
// display pixels and don't move with the entry.
void ScreenImageStore::Move(std::uint32_t key, float x, float y) {
  for (std::uint32_t i = 0; i < used_; ++i) {
    ScreenImageEntry* e = slots_[i].get();
    if (!e || e->key != key) continue;
    if (e->x0 == x && e->y0 == y) continue;  // where it is: nothing to repaint
    MarkDirty(e->x0, e->y0, e->x1, e->y1);
    // The far edges are set first because they need the old x0 and y0: an entry from 0.2 to 0.5
    // moved to 0.4 ends at 0.7.
    e->x1 = x + (e->x1 - e->x0);
    e->y1 = y + (e->y1 - e->y0);
    e->x0 = x;
    e->y0 = y;
    e->x = FractionToPixel(x, DisplayWidth());
    e->y = FractionToPixel(y, DisplayHeight());
    MarkDirty(e->x0, e->y0, e->x1, e->y1);
  }
}

// Only stores the depth; the order changes when the next Present sorts.
void ScreenImageStore::SetDepth(std::uint32_t key, float depth) {
  ++changes_;
  for (std::uint32_t i = 0; i < used_; ++i)
    if (ScreenImageEntry* e = slots_[i].get(); e && e->key == key) e->depth = depth;
}

// The edges come in the order top, left, bottom, right and are kept as inclusive display pixels.
// An entry stays clipped until it is deleted.
void ScreenImageStore::SetClip(std::uint32_t key, float top, float left, float bottom, float right) {
  ++changes_;
  for (std::uint32_t i = 0; i < used_; ++i) {
    ScreenImageEntry* e = slots_[i].get();
    if (!e || e->key != key) continue;
    e->clipped = 1;
    e->clip_top = FractionToPixelTruncated(top, DisplayHeight());
    e->clip_left = FractionToPixelTruncated(left, DisplayWidth());
    e->clip_bottom = FractionToPixelTruncated(bottom, DisplayHeight());
    e->clip_right = FractionToPixelTruncated(right, DisplayWidth());
  }
}

void ScreenImageStore::GetTextSize(const char* text, std::uint32_t font_id, float* width, float* height) {
  MeasureCanvasText(text, font_id, width, height);
}

void ScreenImageStore::GetImageSize(std::uint32_t image_id, float* width, float* height) {
  MeasureCanvasImage(image_id, width, height);
}

// Widens the area by one pixel on each side, so rounding can't leave an edge unpainted: 0.25 to
// 0.5 of 640 pixels becomes 159 to 321.
void ScreenImageStore::MarkDirty(float x0, float y0, float x1, float y1) {
  ++changes_;
  const std::uint32_t w = DisplayWidth(), h = DisplayHeight();
  dirty_.AddRect(FractionToPixel(x0, w) - 1, FractionToPixel(y0, h) - 1, FractionToPixel(x1, w) + 1,
                 FractionToPixel(y1, h) + 1);
}

void ScreenImageStore::Present() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc) return;
  const auto width = static_cast<std::int32_t>(DisplayWidth());
  const auto height = static_cast<std::int32_t>(DisplayHeight());
  // Only a software frame keeps its pixels from one present to the next; any other
  // device's back buffer is undefined after a swap, so it is repainted whole.
  if (!opal3d::IsSoftwareDevice()) dirty_.MarkAll();

  const std::uint32_t saved_clip = rc->IsStateEnabled(kOddiState2DClip);
  const std::uint32_t saved_filter = rc->GetFilter();
  const float saved_alpha_ref = rc->GetAlphaRef();
  rc->SetFilter(width == 640 && height == 480 ? kOddiFilterNone : kOddiFilterBilinear);
  rc->SetAlphaRef(0.2f);

  // Depth order, largest first, equal depths in slot order; the entries move to the front.
  std::vector<std::unique_ptr<ScreenImageEntry>> sorted;
  sorted.reserve(used_);
  for (std::uint32_t i = 0; i < used_; ++i)
    if (slots_[i]) sorted.push_back(std::move(slots_[i]));
  // The sort must be stable: entries of equal depth that overlap would otherwise be free to swap
  // between frames.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->depth > b->depth; });
  for (std::uint32_t i = 0; i < used_; ++i) slots_[i].reset();
  // From here used_ is an exact count and the slots below it are filled, which lets the drawing
  // loop use them without a null test.
  used_ = static_cast<std::uint32_t>(sorted.size());
  for (std::uint32_t i = 0; i < used_; ++i) slots_[i] = std::move(sorted[i]);

  rc->EnableState(kOddiState2DClip, 1);
  // The 2D layer lies in front of the scene, whatever depth a scene's screen text left.
  const float saved_depth = opal3d::GetScreenDepth();
  opal3d::SetScreenDepth(rc->GetNearPlane());
  opal3d::tMatrixStack* stack = opal3d::GetScreenMatrixStack();
  DirtyRect r;
  while (dirty_.Next(width, height, &r)) {
    if (Empty(r)) continue;
    ClipTo(rc, r);
    // Each rectangle is painted with the entries that touch it, back to front, because whatever
    // lies under or over a change has to be drawn again as well.
    for (std::uint32_t i = 0; i < used_; ++i) {
      ScreenImageEntry& e = *slots_[i];
      // An entry wholly outside the rectangle has nothing to repaint there.
      if (!e.covers_all && (e.x > r.right || e.y > r.bottom || e.x + e.extent_w < r.left || e.y + e.extent_h < r.top))
        continue;
      if (e.clipped) {
        // The entry's clip may not reach outside the rectangle, as the pixels there aren't being
        // repainted. The rectangle's own clip is put back after the draw for the next entry.
        const DirtyRect own = Intersect(r, {e.clip_left, e.clip_top, e.clip_right, e.clip_bottom});
        if (Empty(own)) continue;
        ClipTo(rc, own);
      }
      if (e.sprite) e.sprite->SetColour(e.colour);
      stack->Push();
      stack->Translate(static_cast<float>(e.x), static_cast<float>(e.y), 0.0f);
      if (e.scale_x != 1.0f || e.scale_y != 1.0f) stack->Scale(e.scale_x, e.scale_y, 1.0f);
      e.drawable->Draw();
      stack->Pop();
      if (e.clipped) ClipTo(rc, r);
    }
  }
  opal3d::DisableClipRect2D();
  opal3d::SetScreenDepth(saved_depth);
  rc->EnableState(kOddiState2DClip, saved_clip);
  rc->SetFilter(saved_filter);
  rc->SetAlphaRef(saved_alpha_ref);
  dirty_.Swap();
  if (!use_dirty_rects_) dirty_.MarkAll();
}

}  // namespace render
