#pragma once
// How each kind of overlay page item draws into a DrawListBuilder: a page (or any item
// list), a text line, a text run, a text at a pen, a box, a gradient box, an image and a
// link to another page. The presentation's item classes read the overlay layout, resolve
// their colours, texts, font files and image names for the page's data record, and call
// these with small records of the resolved values, so the renderer never depends on the
// presentation.
#include <cstdint>
#include <memory>
#include <span>

namespace render {

class DrawListBuilder;
class DrawListNode;

// An item of an overlay page: draws itself into the builder for a data record.
class OverlayDrawable {
 public:
  virtual ~OverlayDrawable() = default;
  virtual void Draw(DrawListBuilder& builder, const void* data) = 0;
};

// Where the next text of a line starts.
struct OverlayPen {
  float x = 0.0f;
  float y = 0.0f;
};

// A text of a line or run: draws itself at the pen and moves the pen past itself.
class OverlayPenText {
 public:
  virtual ~OverlayPenText() = default;
  virtual void PenDraw(DrawListBuilder& builder, OverlayPen& pen, bool centre, const void* data) = 0;
};

// Builds the overlay pages that page links name (null for a page that does not exist).
class OverlayPageSource {
 public:
  virtual ~OverlayPageSource() = default;
  virtual std::unique_ptr<OverlayDrawable> BuildPage(int32_t page) = 0;
};

// A text resolved for the data record: the overlay font file it is set in, its red,
// green and blue (0xRRGGBB; drawn opaque) and the text itself.
struct OverlayTextRecord {
  const char* font_file = nullptr;
  uint32_t rgb = 0;
  const char* text = nullptr;
};

// A box, gradient box or image: its place and size as display fractions, and whether it
// is drawn see-through.
struct OverlayRectRecord {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  bool translucent = false;
};

// Alpha of a translucent box and of a translucent gradient box.
inline constexpr uint32_t kOverlayBoxAlpha = 100;
inline constexpr uint32_t kOverlayGradientAlpha = 128;
// How deep page links may nest; a deeper link (a page that links back to itself) draws
// nothing.
inline constexpr int kMaxOverlayLinkDepth = 8;

// A page or item list: every item in order with the same data.
void DrawOverlayItems(DrawListBuilder& builder, std::span<OverlayDrawable* const> items, const void* data);
// A text line: a pen at (x, y) through each text in order, not centred, so they follow
// one another.
void DrawOverlayTextLine(DrawListBuilder& builder, float x, float y, std::span<OverlayPenText* const> texts,
                         const void* data);
// A text run: its one text with a pen at (x, y) and its own centring.
void DrawOverlayTextRun(DrawListBuilder& builder, float x, float y, bool centre, OverlayPenText& text,
                        const void* data);
// A text at the pen: measured in its font, placed at pen x (less half its width when
// centred), added opaque, and the pen moved to its right end.
void DrawOverlayPenText(DrawListBuilder& builder, OverlayPen& pen, bool centre, const OverlayTextRecord& text);
// A box of one colour (0xRRGGBB) in all four corners, alpha 100 when translucent.
void DrawOverlayBox(DrawListBuilder& builder, const OverlayRectRecord& rect, uint32_t rgb);
// A box with its own colour (0xRRGGBB) in each corner, alpha 128 when translucent.
void DrawOverlayGradientBox(DrawListBuilder& builder, const OverlayRectRecord& rect, const uint32_t* corner_rgb);
// The named image over the rectangle, in opaque white corners.
void DrawOverlayImage(DrawListBuilder& builder, const OverlayRectRecord& rect, const char* image_name);
// A page link: the linked page drawn into the same builder with the same data, then
// deleted.
void DrawOverlayPageLink(DrawListBuilder& builder, OverlayPageSource& pages, int32_t page, const void* data);
// A whole page as a draw list: the page drawn into the builder, the builder's chain
// detached (null for a page that does not exist or draws nothing).
std::unique_ptr<DrawListNode> RecordOverlayPage(DrawListBuilder& builder, OverlayPageSource& pages, int32_t page,
                                                const void* data);

}  // namespace render
