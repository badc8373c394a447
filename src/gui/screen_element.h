#pragma once
// Visual elements: screen nodes that carry a property list read in place from the
// screen's file image (the engine's own copy, which it writes into: flags, values,
// the transition bit). Any settable property can move to a new value over a time along
// a curve: a ScreenTransition, owned by the timer that drives it.
#include <cstdint>
#include <span>

#include "gui/screen_node.h"
#include "gui/screen_properties.h"

namespace gui {

// One animated value word (or word pair) of a property.
class ScreenTransition : public ScreenTimerData {
 public:
  static constexpr int kCurvePoints = 127;

  // type: kArgS16 for a 16-bit value, otherwise 32-bit. The curve comes from the block
  // (curve id, screen); a missing or short block gives the straight line 32 * i.
  void Init(std::uint16_t type, std::uint8_t* value, std::int32_t target, std::uint16_t curve_id, std::uint16_t screen);
  // index 0 to 126 along the curve; 127 (or more) the end.
  void Step(int index);

  std::int32_t start() const { return start_; }
  std::int32_t delta() const { return delta_; }
  std::int32_t CurveAt(int index) const;

 private:
  std::int32_t delta_ = 0;
  std::int32_t start_ = 0;
  std::uint8_t* value_ = nullptr;
  const std::uint8_t* curve_ = nullptr;  // 127 words, or null for the straight line
  std::uint16_t type_ = kArgS16;
};

class ScreenElement : public ScreenNode {
 public:
  // Clears the flags of every header of the list.
  ScreenElement(std::uint16_t id, std::uint16_t screen, PropertyList properties);

  void OnTimer(std::uint32_t now, std::uint32_t start, std::uint32_t end, std::uint32_t param, ScreenTimerData* data,
               ScreenTimer* timer) override;
  // Activate shows (property 12 := 0), deactivate hides (12 := 1), when the element has 12.
  void Message(std::uint32_t m) override;
  std::uint16_t Kind() const override { return kKindPlain; }
  virtual std::uint16_t TypeId() const = 0;

  virtual std::int32_t GetX() const { return GetProperty(kPropPosition, 0); }
  virtual std::int32_t GetY() const { return GetProperty(kPropPosition, 1); }
  virtual std::int32_t GetAnchor() const;
  virtual std::int32_t GetWidthUnits() const { return 0; }
  virtual std::int32_t GetHeightUnits() const { return 0; }
  // Edges in design units (y grows upward), from the anchor, position and size.
  virtual std::int32_t GetTop() const;
  virtual std::int32_t GetBottom() const { return GetTop() - GetHeightUnits(); }
  virtual std::int32_t GetRight() const { return GetLeft() + GetWidthUnits(); }
  virtual std::int32_t GetLeft() const;
  // Returns the duration used, 0 when set at once, 0xFFFF when a running transition of
  // the property was sent to its end instead. Mode 2 adds to the current value.
  virtual std::uint16_t SetProperty(std::uint16_t id, std::span<const std::uint16_t> words, int mode);
  virtual void Refresh(std::uint32_t /*arg*/) {}
  virtual void MarkChanged() {}
  virtual bool NeedsRedraw() const { return true; }

  // Value word index of the property, or null.
  std::uint8_t* FindProperty(std::uint16_t id, std::size_t index) const { return properties_.FindValue(id, index); }
  // A 32-bit value where the signature has a 32-bit word at index, else the signed word;
  // 0 when absent.
  std::int32_t GetProperty(std::uint16_t id, std::size_t index) const;
  bool HasProperty(std::uint16_t id) const { return properties_.FindHeader(id) != nullptr; }
  const PropertyList& properties() const { return properties_; }

  static constexpr std::uint16_t kTransitionRunning = 0xFFFF;

 protected:
  static std::int32_t EdgeLeft(std::int32_t x, std::int32_t width, std::int32_t anchor);
  static std::int32_t EdgeTop(std::int32_t y, std::int32_t height, std::int32_t anchor);

 private:
  std::uint16_t SetOwnProperty(std::uint16_t id, std::span<const std::uint16_t> words, int mode);

  PropertyList properties_;
  ScreenTransition* transition_ = nullptr;  // the last one started
  std::uint16_t transition_property_ = 0;
};

// Reads a 32-bit value stored as two words, low first.
inline std::int32_t LoadPair(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(LoadWord(p)) | static_cast<std::uint32_t>(LoadWord(p + 2))
                                                                                 << 16);
}
inline void StorePair(std::uint8_t* p, std::int32_t v) {
  StoreWord(p, static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)));
  StoreWord(p + 2, static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) >> 16));
}

}  // namespace gui
