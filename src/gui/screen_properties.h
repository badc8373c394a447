#pragma once
// Element properties: the descriptor table (how many value words each property id
// stores, and the argument words SetProperty takes for it) and a bounded view of a
// property list inside a screen file image. Shared by the engine, the screen compiler
// and the dumper. No dependencies beyond the standard library.
//
// A property list is a run of little-endian u16 words: a header (bits 0 to 11 the id,
// bits 12 to 15 flags), then the id's stored words, then the next header; a header of 0
// ends it. Every walk stays inside the record that holds the list: a list without its 0
// header ends at the record's end, and a property whose words would cross it is absent.
#include <array>
#include <cstddef>
#include <cstdint>

namespace gui {

// Argument word types of a property's signature.
inline constexpr std::uint16_t kArgS16 = 0x8001;       // a signed 16-bit value
inline constexpr std::uint16_t kArgLow32 = 0x8002;     // low word of a signed 32-bit value
inline constexpr std::uint16_t kArgHigh32 = 0x8003;    // its high word
inline constexpr std::uint16_t kArgReadOnly = 0x8004;  // not settable
inline constexpr std::uint16_t kArgReadLow = 0x8005;   // low word of a read-only 32-bit value
inline constexpr std::uint16_t kArgReadHigh = 0x8006;  // its high word
inline constexpr std::uint16_t kArgDuration = 0x8007;  // transition duration in milliseconds
inline constexpr std::uint16_t kArgCurve = 0x8008;     // object id of the block holding the curve

// Property ids with a meaning in the engine.
inline constexpr std::uint16_t kPropReference = 10;  // text id, image id or font number
inline constexpr std::uint16_t kPropHidden = 12;
inline constexpr std::uint16_t kPropPosition = 13;
inline constexpr std::uint16_t kPropColour = 19;
inline constexpr std::uint16_t kPropScale = 20;
inline constexpr std::uint16_t kPropCached21 = 21;
inline constexpr std::uint16_t kPropGroup = 101;
inline constexpr std::uint16_t kPropAnchor = 104;
inline constexpr std::uint16_t kPropFont = 105;  // the object id of a font record
inline constexpr std::uint16_t kPropWidth = 111;
inline constexpr std::uint16_t kPropHeight = 112;
inline constexpr std::uint16_t kPropTextNode = 116;  // the object id of a text variable node
inline constexpr std::uint16_t kPropFade = 121;
inline constexpr std::uint16_t kPropAlpha = 127;
inline constexpr std::uint16_t kPropCorners = 129;  // four object ids of a four-corner rectangle

inline constexpr std::uint16_t kPropIdMask = 0x0FFF;
inline constexpr std::uint16_t kPropTransitionBit = 0x1000;  // set while a transition runs

struct PropertyDescriptor {
  std::uint8_t stored;     // value words after the header
  std::uint8_t arg_count;  // words SetProperty takes
  std::array<std::uint16_t, 8> args;
};

constexpr PropertyDescriptor DescribeProperty(std::uint16_t id) {
  constexpr std::uint16_t S = kArgS16, L = kArgLow32, H = kArgHigh32, D = kArgDuration, C = kArgCurve, R = kArgReadOnly;
  switch (id & kPropIdMask) {
    case 10:
      return {2, 2, {kArgReadLow, kArgReadHigh}};
    case 11:
    case 12:
    case 18:
    case 20:
    case 21:
    case 121:
    case 127:
      return {1, 3, {S, D, C}};
    case 13:
      return {2, 4, {S, S, D, C}};
    case 14:
    case 15:
    case 16:
      return {6, 8, {L, H, L, H, L, H, D, C}};
    case 17:
    case 19:
      return {3, 5, {S, S, S, D, C}};
    case 22:
      return {2, 4, {L, H, D, C}};
    case 23:
      return {4, 6, {L, H, L, H, D, C}};
    case 129:
      return {4, 4, {R, R, R, R}};
    default:
      return {1, 1, {R}};
  }
}

// Little-endian word access at a byte address (no alignment assumed).
inline std::uint16_t LoadWord(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline void StoreWord(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// A property list inside a file image: its first word and the end of its record.
class PropertyList {
 public:
  PropertyList() = default;
  PropertyList(std::uint8_t* begin, std::uint8_t* end) : begin_(begin), end_(end < begin ? begin : end) {}

  bool empty() const { return !begin_ || begin_ == end_; }
  std::uint8_t* begin() const { return begin_; }
  std::uint8_t* end() const { return end_; }

  // The header of the property, or null when it is absent.
  std::uint8_t* FindHeader(std::uint16_t id) const {
    for (std::uint8_t* p = begin_; p && end_ - p >= 2;) {
      const std::uint16_t header = LoadWord(p);
      if (header == 0) return nullptr;
      const std::size_t words = DescribeProperty(header & kPropIdMask).stored;
      if (static_cast<std::size_t>(end_ - p) < 2 + 2 * words) return nullptr;  // crosses the record's end
      if ((header & kPropIdMask) == (id & kPropIdMask)) return p;
      p += 2 + 2 * words;
    }
    return nullptr;
  }
  // Value word index of the property, or null when absent or index is past its words.
  std::uint8_t* FindValue(std::uint16_t id, std::size_t index) const {
    std::uint8_t* header = FindHeader(id);
    if (!header || index >= DescribeProperty(id).stored) return nullptr;
    return header + 2 + 2 * index;
  }
  // Clears the flags of every header, as an element does when it is built.
  void ClearFlags() const {
    for (std::uint8_t* p = begin_; p && end_ - p >= 2;) {
      const std::uint16_t header = LoadWord(p);
      if (header == 0) return;
      const std::size_t words = DescribeProperty(header & kPropIdMask).stored;
      if (static_cast<std::size_t>(end_ - p) < 2 + 2 * words) return;
      StoreWord(p, header & kPropIdMask);
      p += 2 + 2 * words;
    }
  }

 private:
  std::uint8_t* begin_ = nullptr;
  std::uint8_t* end_ = nullptr;
};

}  // namespace gui
