#pragma once
// Field descriptors of the packed league records. Every record is a byte block of a
// fixed size, addressed as little-endian 32-bit words whose bit fields hold the
// numbers, plus zero-terminated texts at fixed byte places. One descriptor table per
// record kind drives the typed accessors, the text-line parser and formatter, the
// league data tool and the tests.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace league {

enum class FieldKind : std::uint8_t { kBits, kSigned, kText };

// Transforms between the value in a text line and the stored bits, beyond the
// plain offset.
enum class FieldSpecial : std::uint8_t {
  kNone,
  kFlagBool,     // any non-zero line value stores 1; written as 0 or 1
  kDivideBy10,   // line holds hhmm, bits hold hhmm / 10
  kTimes5,       // line holds 5 x the field, reading divides by 5
  kFirstGoal,    // schedule: 1 home scored first, -1 away, 0 no goal
  kInverseFlag,  // line holds the inverse of the bit
};

struct FieldDesc {
  const char* name;
  std::uint8_t line;    // position in the text line, 1-based; 0 = not in the line
  std::uint16_t at;     // byte offset: of the word for numbers, of the text for texts
  std::uint8_t bit;     // lowest bit inside the word
  std::uint8_t width;   // bits for numbers, bytes of capacity for texts
  FieldKind kind;
  std::int16_t offset;  // shown value = stored bits + offset ("v - 40" is 40)
  FieldSpecial special;

  constexpr bool IsText() const { return kind == FieldKind::kText; }
  constexpr std::uint32_t Mask() const {
    return width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
  }
  constexpr std::int32_t MinValue() const {
    if (kind == FieldKind::kSigned)
      return width >= 32 ? INT32_MIN : -static_cast<std::int32_t>(1u << (width - 1)) + offset;
    return offset;
  }
  constexpr std::int32_t MaxValue() const {
    if (kind == FieldKind::kSigned)
      return width >= 32 ? INT32_MAX : static_cast<std::int32_t>((1u << (width - 1)) - 1) + offset;
    return width >= 31 ? INT32_MAX : static_cast<std::int32_t>(Mask()) + offset;
  }
};

struct RecordLayout {
  std::uint16_t tableId;
  std::uint16_t size;
  const char* kindName;
  std::span<const FieldDesc> fields;  // line fields first, in line order
  std::uint8_t lineCount;             // fields with a line position
};

// On a little-endian machine a word is one 4-byte copy; elsewhere it is put
// together byte by byte.
inline std::uint32_t LoadWord(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
  }
}
inline void StoreWord(std::uint8_t* p, std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof v);
  } else {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
  }
}

// The stored bits of a number field, unshifted and without offset.
inline std::uint32_t GetRawBits(const std::uint8_t* rec, const FieldDesc& f) {
  return (LoadWord(rec + f.at) >> f.bit) & f.Mask();
}
inline void SetRawBits(std::uint8_t* rec, const FieldDesc& f, std::uint32_t raw) {
  const std::uint32_t mask = f.Mask() << f.bit;
  const std::uint32_t word = LoadWord(rec + f.at);
  StoreWord(rec + f.at, (word & ~mask) | ((raw << f.bit) & mask));
}
// The field's value as shown and written in a text line (offset applied, signed
// fields sign-extended). Values wider than the field wrap when set.
inline std::int32_t GetField(const std::uint8_t* rec, const FieldDesc& f) {
  std::uint32_t raw = GetRawBits(rec, f);
  if (f.kind == FieldKind::kSigned && f.width < 32 && (raw >> (f.width - 1)) & 1u)
    raw |= ~f.Mask();
  return static_cast<std::int32_t>(raw + static_cast<std::uint32_t>(f.offset));
}
inline void SetField(std::uint8_t* rec, const FieldDesc& f, std::int32_t value) {
  SetRawBits(rec, f, static_cast<std::uint32_t>(value) - static_cast<std::uint32_t>(f.offset));
}
// A text field: its characters up to the terminating zero (or the capacity).
std::string_view GetText(const std::uint8_t* rec, const FieldDesc& f);
// Stores at most capacity - 1 characters and zero-fills the rest of the field.
void SetText(std::uint8_t* rec, const FieldDesc& f, std::string_view text);

// The layout of a record kind by its table id; null for ids that name no table.
const RecordLayout* LayoutForTableId(int tableId);
// Every layout, in table-id order.
std::span<const RecordLayout* const> AllLayouts();
// A field of a layout by its name; null when none.
const FieldDesc* FindField(const RecordLayout& layout, std::string_view name);

}  // namespace league
