/*
 * Builds chains of positioned items and replays them onto a canvas. Items copy their text and
 * colours and keep fonts and images as name ids, so the caller's strings and arrays need not
 * outlive the call that adds them. A chain belongs to the builder until Detach hands it over, then
 * to whoever holds it.
 */
#include "render/draw_list.h"

#include <cstring>

#include "opal3d/inventory.h"
#include "opal3d/names.h"
#include "render/canvas2d.h"
#include "render/canvas_lookup.h"

namespace render {

TextDrawItem::TextDrawItem(std::uint32_t font_uid, const char* text, std::uint32_t colour)
    : DrawItem(0.0f, 0.0f, font_uid),
      text_(text ? text : "", text ? strnlen(text, kMaxCanvasText) : 0),
      colour_(colour) {}

void TextDrawItem::Draw(Canvas2D& canvas, float x, float y) const {
  canvas.DrawText(x, y, text_.c_str(), name_uid, colour_, 0);
}

BoxDrawItem::BoxDrawItem(float width, float height, std::uint32_t image_uid, const std::uint32_t* colours)
    : DrawItem(width, height, image_uid) {
  // Copies all four corner colours, so the array must hold at least four values and must not be
  // null.
  std::memcpy(colours_, colours, sizeof colours_);
}

void BoxDrawItem::Draw(Canvas2D& canvas, float x, float y) const {
  if (name_uid == 0)
    canvas.DrawQuad(x, y, width, height, colours_, 0);
  else
    canvas.DrawImage(x, y, width, height, name_uid, colours_, 0);
}

DrawListNode::DrawListNode(float x, float y, std::unique_ptr<DrawItem> item)
    : x_(x), y_(y), item_(item.release()), owned_(true) {}

DrawListNode::DrawListNode(float x, float y, const DrawItem* item) : x_(x), y_(y), item_(item), owned_(false) {}

DrawListNode::~DrawListNode() {
  if (owned_) delete item_;
  // The rest of the chain goes one node at a time, so a long list cannot run the stack
  // out through nested destructors.
  DrawListNode* next = next_;
  // For a chain A, B, C, deleting A unlinks and deletes B, then C. Each next_ is read before it is
  // cleared, and clearing it leaves the nested destructor nothing to walk.
  while (next) {
    DrawListNode* after = next->next_;
    next->next_ = nullptr;
    delete next;
    next = after;
  }
}

void DrawListNode::Draw(Canvas2D& canvas) const {
  // Calls the later items directly, so a long chain does not nest one call per node; nodes with a
  // null item are passed over.
  for (const DrawListNode* node = this; node; node = node->next_)
    if (node->item_) node->item_->Draw(canvas, node->x_, node->y_);
}

DrawListBuilder::~DrawListBuilder() { delete first_; }

void DrawListBuilder::Append(std::unique_ptr<DrawListNode> node) {
  DrawListNode* raw = node.release();
  // last_ is used only while first_ is set, so the two must be cleared together.
  if (!first_)
    first_ = raw;
  else
    last_->next_ = raw;
  last_ = raw;
}

void DrawListBuilder::AddText(float x, float y, const char* text, const char* font_name, std::uint32_t colour) {
  const std::uint32_t font_uid = opal3d::NameToUid(font_name ? font_name : "");
  const bool found = opal3d::g_Inventory.Locked([&] { return FindCanvasFont(font_uid) != nullptr; });
  // The font is checked once, as the text is added; a marker stays in the built page even if the
  // font is loaded later.
  if (!found) {
    const std::uint32_t marker[4] = {colour, colour, colour, colour};
    AddBox(x, y, kMarkerSize, kMarkerSize, marker);
    return;
  }
  Append(std::make_unique<DrawListNode>(x, y, std::make_unique<TextDrawItem>(font_uid, text, colour)));
}

void DrawListBuilder::AddBox(float x, float y, float width, float height, const std::uint32_t* colours) {
  Append(std::make_unique<DrawListNode>(x, y, std::make_unique<BoxDrawItem>(width, height, 0, colours)));
}

void DrawListBuilder::AddImage(float x, float y, float width, float height, const char* image_name,
                               const std::uint32_t* colours) {
  const std::uint32_t uid = opal3d::NameToUid(image_name ? image_name : "");
  // Id 0 is refused because BoxDrawItem would draw it as a plain colour box. The lookup leaves the
  // lock as a bool, so no object pointer is used outside it.
  const bool found = uid != 0 && opal3d::g_Inventory.Locked([&] {
    const std::uint32_t sprites = CanvasSpriteSection();
    return sprites != opal3d::kNoSection && opal3d::g_Inventory.Find(sprites, uid) != nullptr;
  });
  if (found) Append(std::make_unique<DrawListNode>(x, y, std::make_unique<BoxDrawItem>(width, height, uid, colours)));
}

std::unique_ptr<DrawListNode> DrawListBuilder::Detach() {
  DrawListNode* first = first_;
  // The builder must forget the chain here, or its destructor would free nodes the caller now
  // owns.
  first_ = last_ = nullptr;
  return std::unique_ptr<DrawListNode>(first);
}

void DrawListBuilder::GetTextSize(const char* text, const char* font_name, float* width, float* height) const {
  const std::uint32_t font_uid = opal3d::NameToUid(font_name ? font_name : "");
  opal3d::g_Inventory.Locked([&] { MeasureCanvasText(text, font_uid, width, height); });
}

DrawListBuilder& OverlayDrawListBuilder() {
  // Made on the first call and shared by all callers, so nodes left undetached end up in the next
  // page.
  static DrawListBuilder builder;
  return builder;
}

void DrawOverlayPage(const DrawListNode* list, Canvas2D& canvas) {
  if (list) list->Draw(canvas);
}

// A chain held by the unique_ptr from Detach must be released from it first, or it would be freed
// twice.
void DeleteOverlayPage(DrawListNode* list) { delete list; }

}  // namespace render
