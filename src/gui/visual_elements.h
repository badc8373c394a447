#pragma once
// The visible elements most menus are made of: texts, still or multi-frame images, the
// mouse pointer picture, plain or four-corner rectangles and the colour swatches those
// corners read; and the font texts name. Each keeps at most one entry in the draw target
// (under MakeKey (0)) and changes it only when the element changed or moved: hidden
// removes it, changed draws it anew, moved only moves it.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/screen_container.h"
#include "gui/screen_data.h"

namespace gui {

class ScreenElementRegistry;
class TextVariableNode;

// Record 9 (resource type 1): a font of the 3D engine's font section by number.
class ScreenFont : public ScreenResource {
 public:
  ScreenFont(std::uint16_t id, std::uint16_t screen, PropertyList properties);
  std::uint16_t TypeId() const override { return 1; }
  std::uint32_t font_number() const { return font_number_; }

 private:
  std::uint32_t font_number_ = 0;
};

// Told of every text a text element or a string list's row draws: its left edge and top,
// its measured width and height, the left and right of the box it is drawn in (the
// screen for a text element, the list for a row of a list with a width), all fractions
// of the screen, and the text. Layout checks set it; null (the default) tells nobody.
using TextDrawObserver = void (*)(float x, float y, float width, float height, float box_left, float box_right,
                                  const char* text);
void SetTextDrawObserver(TextDrawObserver observer);
TextDrawObserver GetTextDrawObserver();

// Alpha of a fade level: 0 opaque, 1 half, 2 or more a quarter.
std::uint32_t FadeAlpha(std::int32_t fade);
// Design units of a screen fraction, to nearest: trunc (fraction × 8192 + 0.5).
std::int32_t FractionToUnits(float fraction);

// The draw protocol shared by the drawing elements.
class DrawnElement : public ScreenContainer {
 public:
  using ScreenContainer::ScreenContainer;
  // Removes every entry the element still holds from the draw target.
  ~DrawnElement() override;
  int Draw(const ScreenClipRect& clip) override;

 protected:
  // Issues the type's draw operation under the key at the position; false draws nothing.
  virtual bool Issue(std::uint32_t key, float x, float y) = 0;
  // Called before the protocol: an element may mark itself changed.
  virtual void BeforeDraw() {}
  virtual bool IsHidden() const { return hidden() != 0; }
  std::uint32_t Colour(std::uint32_t alpha) const {
    return alpha << 24 | std::uint32_t{red()} << 16 | std::uint32_t{green()} << 8 | blue();
  }
};

// Types 1 and 2 (records 4 to 8): one of its strings, in its font.
class TextElement : public DrawnElement {
 public:
  TextElement(std::uint16_t id, std::uint16_t screen, PropertyList properties);
  std::uint16_t TypeId() const override { return 1; }
  std::int32_t GetHeight() const override;
  std::int32_t GetWidth() const override;
  float GetHeightF() const override;
  float GetWidthF() const override;
  void ElementMessage(std::uint32_t m) override;
  void ReloadTexts() override;

  const std::vector<std::string>& strings() const { return strings_; }
  std::uint16_t current() const { return current_; }
  std::uint32_t font_number() const { return font_number_; }
  std::uint16_t buffer_size() const { return buffer_size_; }

 protected:
  bool Issue(std::uint32_t key, float x, float y) override;
  void BeforeDraw() override;

 private:
  const char* Current() const;
  void Measure() const;
  void Changed() {
    MarkChanged();
    measured_ = false;
  }

  std::uint32_t font_number_ = 0;
  std::vector<std::string> strings_;
  std::uint16_t current_ = 0;
  std::uint16_t buffer_size_ = 60;
  TextVariableNode* bound_ = nullptr;
  bool by_id_ = false;  // strings fetched by text id (reloaded after a language change)
  mutable bool measured_ = false;
  mutable float width_f_ = 0.0f, height_f_ = 0.0f;
};

// Types 3 and 4 (records 2 and 3): an image, one of its frames, or a bound node's value.
class ImageElement : public DrawnElement {
 public:
  ImageElement(std::uint16_t id, std::uint16_t screen, PropertyList properties);
  std::int32_t GetHeight() const override { return FractionToUnits(GetHeightF()); }
  std::int32_t GetWidth() const override { return FractionToUnits(GetWidthF()); }
  float GetHeightF() const override;
  float GetWidthF() const override;
  void ElementMessage(std::uint32_t m) override;
  const std::vector<std::uint32_t>& frames() const { return frames_; }

 protected:
  bool Issue(std::uint32_t key, float x, float y) override;
  void BeforeDraw() override;

 private:
  std::uint32_t Image() const;
  std::vector<std::uint32_t> frames_;
  std::uint16_t current_ = 0;
  ScreenNode* bound_ = nullptr;
  std::uint32_t shown_ = 0;
};

// Type 9 (record 37): the pointer picture, placed by ScreenEngine::PointerInput.
class PointerElement : public DrawnElement {
 public:
  PointerElement(std::uint16_t id, std::uint16_t screen, PropertyList properties);
  ~PointerElement() override;
  void Refresh(std::uint32_t arg) override;
  void Message(std::uint32_t) override {}
  std::int32_t GetX() const override { return pointer_x_; }
  std::int32_t GetY() const override { return pointer_y_; }
  std::int32_t GetHeight() const override { return FractionToUnits(GetHeightF()); }
  std::int32_t GetWidth() const override { return FractionToUnits(GetWidthF()); }
  float GetHeightF() const override;
  float GetWidthF() const override;
  // The pointer's position in design units; marks the element moved.
  void SetPointer(std::int32_t x, std::int32_t y);
  bool pointer_hidden() const { return hidden_value_ != 0; }

 protected:
  bool Issue(std::uint32_t key, float x, float y) override;
  void BeforeDraw() override;
  bool IsHidden() const override { return hidden_value_ != 0; }

 private:
  std::uint32_t image_ = 0;
  std::int32_t pointer_x_ = 0, pointer_y_ = 0;
  std::int16_t hidden_value_ = 0;
  std::uint16_t anchor_seen_ = 0;
};

// Type 16 (record 171): a solid or four-corner rectangle.
class RectElement : public DrawnElement {
 public:
  RectElement(std::uint16_t id, std::uint16_t screen, PropertyList properties);
  std::uint16_t TypeId() const override { return 16; }
  std::int32_t GetHeight() const override { return scale() * cached_height() / 4096; }
  std::int32_t GetWidth() const override { return scale() * cached_width() / 4096; }

 protected:
  bool Issue(std::uint32_t key, float x, float y) override;

 private:
  std::uint8_t alpha_ = 255;
  std::uint8_t mode_ = 1;
};

// Type 17 (record 173): never drawn; rectangles read its colour (19) and alpha (127).
class ColourElement : public ScreenContainer {
 public:
  using ScreenContainer::ScreenContainer;
  std::uint16_t TypeId() const override { return 17; }
  std::int32_t GetHeight() const override { return 0; }
  std::int32_t GetWidth() const override { return 0; }
};

// Registers the element types above and the font resource.
void RegisterVisualElements(ScreenElementRegistry& elements, ScreenElementRegistry& resources);

// Writes the pointer position into every pointer element of the context.
void PlacePointerElements(std::int32_t x, std::int32_t y);

}  // namespace gui
