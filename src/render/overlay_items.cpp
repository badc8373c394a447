/*
 * Turns overlay text, boxes, images and whole pages into entries of a draw list builder. The data
 * pointer is handed through to the items without being read here. Text items on one line share a
 * pen that each may move, so their order sets their places. A page can link to others, with the
 * builder's link_depth limiting the nesting.
 */
#include "render/overlay_items.h"

#include "render/draw_list.h"

namespace render {

namespace {

// The top byte of rgb is dropped: alpha 0xFF with 0x12345678 gives 0xFF345678.
uint32_t WithAlpha(uint32_t alpha, uint32_t rgb) { return alpha << 24 | (rgb & 0xFFFFFF); }

}  // namespace

void DrawOverlayItems(DrawListBuilder& builder, std::span<OverlayDrawable* const> items, const void* data) {
  for (OverlayDrawable* item : items)
    if (item) item->Draw(builder, data);
}

void DrawOverlayTextLine(DrawListBuilder& builder, float x, float y, std::span<OverlayPenText* const> texts,
                         const void* data) {
  OverlayPen pen{x, y};
  for (OverlayPenText* text : texts)
    if (text) text->PenDraw(builder, pen, false, data);
}

void DrawOverlayTextRun(DrawListBuilder& builder, float x, float y, bool centre, OverlayPenText& text,
                        const void* data) {
  OverlayPen pen{x, y};
  text.PenDraw(builder, pen, centre, data);
}

// The text is measured first, since centring needs its width. With the pen at 100 and a width of
// 40, centred text starts at 80 and leaves the pen at 120; otherwise it starts at 100 and leaves
// it at 140.
void DrawOverlayPenText(DrawListBuilder& builder, OverlayPen& pen, bool centre, const OverlayTextRecord& text) {
  float width = 0.0f, height = 0.0f;
  builder.GetTextSize(text.text, text.font_file, &width, &height);
  const float x = centre ? pen.x - width * 0.5f : pen.x;
  builder.AddText(x, pen.y, text.text, text.font_file, WithAlpha(0xFF, text.rgb));
  pen.x = x + width;
}

void DrawOverlayBox(DrawListBuilder& builder, const OverlayRectRecord& rect, uint32_t rgb) {
  const uint32_t colour = WithAlpha(rect.translucent ? kOverlayBoxAlpha : 0xFF, rgb);
  const uint32_t corners[4] = {colour, colour, colour, colour};
  builder.AddBox(rect.x, rect.y, rect.width, rect.height, corners);
}

// corner_rgb must hold four colours; the corners differ in colour but share one alpha.
void DrawOverlayGradientBox(DrawListBuilder& builder, const OverlayRectRecord& rect, const uint32_t* corner_rgb) {
  const uint32_t alpha = rect.translucent ? kOverlayGradientAlpha : 0xFF;
  uint32_t corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = WithAlpha(alpha, corner_rgb[i]);
  builder.AddBox(rect.x, rect.y, rect.width, rect.height, corners);
}

void DrawOverlayImage(DrawListBuilder& builder, const OverlayRectRecord& rect, const char* image_name) {
  const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  builder.AddImage(rect.x, rect.y, rect.width, rect.height, image_name, white);
}

void DrawOverlayPageLink(DrawListBuilder& builder, OverlayPageSource& pages, int32_t page, const void* data) {
  // Counts the links being drawn inside each other, not their total, so a page that links to
  // itself ends at the limit while links side by side are unaffected.
  if (builder.link_depth >= kMaxOverlayLinkDepth) return;
  std::unique_ptr<OverlayDrawable> linked = pages.BuildPage(page);
  if (!linked) return;
  ++builder.link_depth;
  linked->Draw(builder, data);
  --builder.link_depth;
}

// A page that cannot be built adds nothing, but the builder is still detached and its result
// returned.
std::unique_ptr<DrawListNode> RecordOverlayPage(DrawListBuilder& builder, OverlayPageSource& pages, int32_t page,
                                                const void* data) {
  if (std::unique_ptr<OverlayDrawable> built = pages.BuildPage(page)) built->Draw(builder, data);
  return builder.Detach();
}

}  // namespace render
