#pragma once
// Retained 2D draw lists: an overlay page (a caption, a score panel) is built once into a
// chain of draw items — texts, boxes and images at display fractions — and then drawn
// again every frame onto a Canvas2D (on the game thread, the recorder that carries each
// item to the window thread). DrawListBuilder collects the chain while a page draws into
// it and hands it over with Detach; DrawOverlayPage draws a chain and DeleteOverlayPage
// frees it. Game thread only.
#include <cstdint>
#include <memory>
#include <string>

namespace render {

class Canvas2D;

// One thing a draw list draws at the position its node gives. The name id is the font's
// for a text and the image's for an image (0 for none).
class DrawItem {
 public:
  DrawItem(float width, float height, std::uint32_t name_uid) : width(width), height(height), name_uid(name_uid) {}
  virtual ~DrawItem() = default;
  // Adds the item to the canvas at (x, y) under item id 0. The base draws nothing.
  virtual void Draw(Canvas2D& /*canvas*/, float /*x*/, float /*y*/) const {}

  float width;
  float height;
  std::uint32_t name_uid;
};

// A text in one font and colour; the text is the item's own copy (at most 1023 bytes).
class TextDrawItem : public DrawItem {
 public:
  TextDrawItem(std::uint32_t font_uid, const char* text, std::uint32_t colour);
  void Draw(Canvas2D& canvas, float x, float y) const override;
  const std::string& text() const { return text_; }
  std::uint32_t colour() const { return colour_; }

 private:
  std::string text_;
  std::uint32_t colour_;
};

// A filled box with four corner colours (top-left, top-right, bottom-right,
// bottom-left), or, with a name id, the image of that id stretched over the box.
class BoxDrawItem : public DrawItem {
 public:
  BoxDrawItem(float width, float height, std::uint32_t image_uid, const std::uint32_t* colours);
  void Draw(Canvas2D& canvas, float x, float y) const override;
  const std::uint32_t* colours() const { return colours_; }

 private:
  std::uint32_t colours_[4];
};

// One link of a draw list: an item at (x, y) and the rest of the chain. Deleting a node
// deletes the rest of the chain and every item the chain owns.
class DrawListNode {
 public:
  // A node that owns its item.
  DrawListNode(float x, float y, std::unique_ptr<DrawItem> item);
  // A node that only shows an item someone else keeps.
  DrawListNode(float x, float y, const DrawItem* item);
  virtual ~DrawListNode();
  DrawListNode(const DrawListNode&) = delete;
  DrawListNode& operator=(const DrawListNode&) = delete;

  // Draws this node's item, then every later node's, in chain order.
  virtual void Draw(Canvas2D& canvas) const;

  float x() const { return x_; }
  float y() const { return y_; }
  const DrawItem* item() const { return item_; }
  const DrawListNode* next() const { return next_; }
  bool owned() const { return owned_; }

 private:
  friend class DrawListBuilder;
  float x_, y_;
  const DrawItem* item_;
  DrawListNode* next_ = nullptr;
  bool owned_;
};

// Collects the nodes of one overlay page as its items draw into it.
class DrawListBuilder {
 public:
  // The colour a missing-font marker box starts with (opaque red).
  static constexpr std::uint32_t kMarkerColour = 0xFFFF0000;
  // A text whose font is not loaded shows as a marker box of this size, in its colour.
  static constexpr float kMarkerSize = 0.1f;

  DrawListBuilder() = default;
  ~DrawListBuilder();
  DrawListBuilder(const DrawListBuilder&) = delete;
  DrawListBuilder& operator=(const DrawListBuilder&) = delete;

  // A text in the named font (an "INVFNT" object); without that font a marker box of
  // kMarkerSize in the text's colour takes its place.
  void AddText(float x, float y, const char* text, const char* font_name, std::uint32_t colour);
  void AddBox(float x, float y, float width, float height, const std::uint32_t* colours);
  // The named image (an "INVSPR" object) stretched over the box; nothing when the
  // image is not loaded.
  void AddImage(float x, float y, float width, float height, const char* image_name, const std::uint32_t* colours);
  // The chain collected so far (null when empty); the builder starts empty again.
  std::unique_ptr<DrawListNode> Detach();
  // The text's width and the font's height as display fractions; 0, 0 without the font.
  void GetTextSize(const char* text, const char* font_name, float* width, float* height) const;

  const DrawListNode* first() const { return first_; }

  // How deep page links are nested while a page draws (bounded by the links' drawer).
  int link_depth = 0;

 private:
  void Append(std::unique_ptr<DrawListNode> node);

  DrawListNode* first_ = nullptr;
  DrawListNode* last_ = nullptr;
};

// The game thread's builder that overlay pages draw into.
DrawListBuilder& OverlayDrawListBuilder();

// Draws a detached list onto the canvas (null draws nothing).
void DrawOverlayPage(const DrawListNode* list, Canvas2D& canvas);
// Frees a detached list and the items it owns; null is ignored.
void DeleteOverlayPage(DrawListNode* list);

}  // namespace render
