#pragma once
// ScreenImageStore: the Canvas2D that draws. It keeps its entries in a fixed table of
// slots, each with the engine object that draws it (a font text, a sprite, a screen
// quad or triangle), and repaints at each Present only the dirty rectangles, entries
// in depth order (largest first), each within the rectangle being repainted.
//
// The game renderer owns one of 512 slots, filled by the recorder's commands on the
// window thread; a screen engine without a draw target makes its own of 400 slots.
// One thread uses a store: the one that draws.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/canvas2d.h"
#include "render/dirty_rect_list.h"

namespace opal3d {
class tInventoryLoader;
class tScreenDrawable;
class tSprite;
class tSpriteLoader;
}  // namespace opal3d

namespace render {

struct ScreenImageEntry {
  std::uint32_t key = 0;
  float depth = 0.0f;  // larger is drawn first
  std::uint8_t clipped = 0;
  std::int32_t clip_top = 0, clip_left = 0, clip_bottom = 0, clip_right = 0;  // pixels
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;                                       // the area covered, display fractions
  float scale_x = 1.0f, scale_y = 1.0f;
  opal3d::tScreenDrawable* drawable = nullptr;
  std::int32_t x = 0, y = 0;  // pixel position
  std::uint32_t owns_drawable = 0;

  // A sprite drawn by the entry (its own or shared) takes this colour just before it
  // draws, so two entries of one sprite keep their colours.
  opal3d::tSprite* sprite = nullptr;
  std::uint32_t colour = 0xFFFFFFFF;
  // The pixels the drawable covers from the position (what Present tests against the
  // rectangle it repaints); covers_all for a triangle.
  std::int32_t extent_w = 0, extent_h = 0;
  bool covers_all = false;
  // The load tag of the inventory object the entry draws from (a font, texture or
  // sprite): releasing that tag removes the entry before the object goes.
  std::uint8_t source_tag = 0;
};

class ScreenImageStore : public Canvas2D {
 public:
  static constexpr std::uint32_t kEngineCapacity = 400;
  static constexpr std::uint32_t kRendererCapacity = 512;

  explicit ScreenImageStore(std::uint32_t capacity);
  ~ScreenImageStore() override;
  ScreenImageStore(const ScreenImageStore&) = delete;
  ScreenImageStore& operator=(const ScreenImageStore&) = delete;

  void LoadImage(const char* name, std::uint32_t tag) override;
  void ReleaseImages(std::uint32_t tag) override;
  void DrawText(float x, float y, const char* text, std::uint32_t font_id, std::uint32_t colour,
                std::uint32_t key) override;
  void DrawQuad(float x, float y, float width, float height, const std::uint32_t* colours, std::uint32_t key) override;
  void DrawImage(float x, float y, float width, float height, std::uint32_t image_id, const std::uint32_t* colours,
                 std::uint32_t key) override;
  void DrawTriangle(const float* points, const std::uint32_t* colours, std::uint32_t key) override;
  void Clear() override;
  void Remove(std::uint32_t key) override;
  void Move(std::uint32_t key, float x, float y) override;
  void SetDepth(std::uint32_t key, float depth) override;
  void SetClip(std::uint32_t key, float top, float left, float bottom, float right) override;
  void GetTextSize(const char* text, std::uint32_t font_id, float* width, float* height) override;
  void GetImageSize(std::uint32_t image_id, float* width, float* height) override;
  void SetUseDirtyRects(std::uint8_t on) override {
    if (on != use_dirty_rects_) ++changes_;
    use_dirty_rects_ = on;
  }
  void MarkDirty(float x0, float y0, float x1, float y1) override;
  void SetLoadOption(std::uint8_t on) override { load_option_ = on; }

  // Repaints the dirty rectangles of the display (window thread, inside a frame).
  void Present();

  std::uint32_t capacity() const { return capacity_; }
  std::uint32_t used() const { return used_; }
  const ScreenImageEntry* slot(std::uint32_t i) const { return i < capacity_ ? slots_[i].get() : nullptr; }
  // Entries refused because every slot was taken.
  std::uint32_t dropped() const { return dropped_; }
  std::uint8_t use_dirty_rects() const { return use_dirty_rects_; }
  std::uint8_t load_option() const { return load_option_; }
  DirtyRectList& dirty() { return dirty_; }
  // Counts the calls that change what the store shows (an entry drawn, moved, removed,
  // re-ordered or clipped, the store cleared): equal counts, the same picture.
  std::uint64_t changes() const { return changes_; }

 private:
  void AddEntry(std::unique_ptr<ScreenImageEntry> entry);
  void DeleteEntry(std::uint32_t slot);
  std::unique_ptr<ScreenImageEntry> NewEntry(std::uint32_t key, float x0, float y0, float x1, float y1) const;
  void LoadFile(const char* name);
  void MakeLoaders();

  std::uint32_t capacity_;
  std::uint32_t used_ = 0;
  std::vector<std::unique_ptr<ScreenImageEntry>> slots_;
  DirtyRectList dirty_;
  std::uint8_t use_dirty_rects_ = 1;
  std::uint8_t load_option_ = 0;
  std::uint32_t dropped_ = 0;
  std::uint64_t changes_ = 0;

  // The art loaders of screen images: textures, sprites, fonts, materials, images.
  std::vector<std::unique_ptr<opal3d::tInventoryLoader>> loaders_;
  std::vector<opal3d::tInventoryLoader*> loader_list_;
  opal3d::tSpriteLoader* sprite_loader_ = nullptr;
};

}  // namespace render
