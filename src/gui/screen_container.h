#pragma once
// ScreenContainer: the class of every element that draws. It caches the properties it
// shows (position, size, anchor, hidden, colour, scale, fade) and polls them on every
// refresh, so a refresh of an unchanged element is a few compares. It belongs to the
// frame named by its property 101, which positions it and drives its drawing.
// Also the two elements without drawing: the box (a hit-test rectangle) and the plain
// element (a holder of properties other objects animate or read).
#include <cstdint>
#include <vector>

#include "gui/screen_element.h"

namespace gui {

class ScreenFrame;

struct ScreenClipRect {
  std::int16_t left = -4096, top = 4096, right = 4096, bottom = -4096;
};

class ScreenContainer : public ScreenElement {
 public:
  ScreenContainer(std::uint16_t id, std::uint16_t screen, PropertyList properties);

  void Message(std::uint32_t m) override { ElementMessage(m); }
  std::uint16_t Kind() const override { return kKindContainer; }
  std::uint16_t TypeId() const override { return 0; }
  std::int32_t GetX() const override;
  std::int32_t GetY() const override;
  std::int32_t GetAnchor() const override { return anchor_; }
  std::int32_t GetWidthUnits() const override { return GetWidth(); }
  std::int32_t GetHeightUnits() const override { return GetHeight(); }
  // Syncs the properties, resets the clip rectangle and draws.
  void Refresh(std::uint32_t arg) override;
  void MarkChanged() override { changed_ = true; }
  bool NeedsRedraw() const override { return changed_ || moved_; }

  virtual std::int32_t GetHeight() const = 0;
  virtual std::int32_t GetWidth() const = 0;
  virtual float GetHeightF() const { return static_cast<float>(GetHeight()) / 8192.0f; }
  virtual float GetWidthF() const { return static_cast<float>(GetWidth()) / 8192.0f; }
  virtual void ElementMessage(std::uint32_t /*m*/) {}
  // Clears the changed and moved flags.
  virtual int Draw(const ScreenClipRect& clip);
  virtual void MarkMoved() { moved_ = true; }
  // Reads its texts again after a language change (the text elements do).
  virtual void ReloadTexts() {}

  // Compares every cached property with the list and takes the differences.
  void SyncProperties();

  std::int32_t GetLeftEdge() const { return EdgeLeft(GetX(), GetWidth(), anchor_); }
  std::int32_t GetRightEdge() const { return GetLeftEdge() + GetWidth(); }
  std::int32_t GetTopEdge() const { return EdgeTop(GetY(), GetHeight(), anchor_); }
  std::int32_t GetBottomEdge() const { return GetTopEdge() - GetHeight(); }
  float GetLeftF() const { return static_cast<float>(GetLeftEdge() + 4096) / 8192.0f; }
  float GetTopF() const { return static_cast<float>(4096 - GetTopEdge()) / 8192.0f; }
  std::uint32_t MakeKey(std::uint32_t index) const {
    return ((static_cast<std::uint32_t>(GetScreen()) * 65536u + GetId()) * 4096u) | index;
  }

  // The keys of the entries this element keeps in the draw target.
  const std::vector<std::uint32_t>& keys() const { return keys_; }
  void AddKey(std::uint32_t key) {
    keys_.push_back(key);
    ++entries_issued_;
  }
  // Entries issued by every element so far (each AddKey): a frame tells from it whether
  // a refresh issued new entries.
  static std::uint32_t entries_issued() { return entries_issued_; }
  // Removes every entry the element holds from the draw target and marks it changed, so
  // its next refresh issues them anew.
  void DropEntries();
  void RemoveKey(std::uint32_t key);
  void ClearKeys() { keys_.clear(); }

  ScreenFrame* group() const { return group_; }
  float depth() const { return depth_; }
  bool moved() const { return moved_; }
  bool changed() const { return changed_; }
  std::int16_t x() const { return x_; }
  std::int16_t y() const { return y_; }
  std::int16_t cached_width() const { return width_; }
  std::int16_t cached_height() const { return height_; }
  std::int16_t hidden() const { return hidden_; }
  std::uint16_t red() const { return red_; }
  std::uint16_t green() const { return green_; }
  std::uint16_t blue() const { return blue_; }
  std::int16_t scale() const { return scale_; }
  std::int16_t fade() const { return fade_; }
  const ScreenClipRect& clip() const { return clip_; }

 protected:
  void set_cached_size(std::int16_t width, std::int16_t height) {
    width_ = width;
    height_ = height;
  }

 private:
  static std::uint16_t ShownColour(std::int16_t v) {
    return v >= 0 && v < 128 ? static_cast<std::uint16_t>(v * 2) : 255;
  }

  std::int16_t x_ = 0, y_ = 0, height_ = 0, width_ = 0;
  bool moved_ = false, changed_ = true;
  std::int16_t hidden_ = 0, anchor_ = 5;
  std::uint16_t red_ = 255, green_ = 255, blue_ = 255;
  std::int16_t scale_ = 4096, cache21_ = 0;
  ScreenFrame* group_ = nullptr;
  std::int16_t fade_ = 0;
  ScreenClipRect clip_;
  // Value words of the polled properties, null when absent.
  const std::uint8_t* anchor_value_ = nullptr;
  const std::uint8_t* position_value_ = nullptr;
  const std::uint8_t* hidden_value_ = nullptr;
  const std::uint8_t* colour_value_ = nullptr;
  const std::uint8_t* scale_value_ = nullptr;
  const std::uint8_t* cache21_value_ = nullptr;
  const std::uint8_t* width_value_ = nullptr;
  const std::uint8_t* height_value_ = nullptr;
  const std::uint8_t* fade_value_ = nullptr;
  std::vector<std::uint32_t> keys_;
  static inline std::uint32_t entries_issued_ = 0;
  float depth_ = 0.0f;
};

// Type 5 (record 28): a sized rectangle that input nodes hit-test; draws nothing.
class BoxElement : public ScreenContainer {
 public:
  using ScreenContainer::ScreenContainer;
  std::uint16_t TypeId() const override { return 5; }
  std::int32_t GetHeight() const override { return cached_height(); }
  std::int32_t GetWidth() const override { return cached_width(); }
};

// Types 12 to 15 (records 144, 145, 143, 146): a bare holder of properties.
class PlainElement : public ScreenElement {
 public:
  PlainElement(std::uint16_t id, std::uint16_t screen, PropertyList properties, std::uint16_t type)
      : ScreenElement(id, screen, properties), type_(type) {}
  std::uint16_t TypeId() const override { return 0; }
  std::uint16_t element_type() const { return type_; }

 private:
  std::uint16_t type_;
};

}  // namespace gui
