#pragma once
// A read-only view of one 68-byte roster record of the current game's players (a
// skater's or a goalie's game record), as the simulation reads it: 17 little-endian
// 32-bit words of bit fields. The fields carry the league's names. Ratings are
// 6-bit fields stored minus 40; the accessors named after a field give the stored
// bits, and Value() adds the league's offset, so the view agrees with the league's
// own accessors without linking the league. Reads never leave the 68 bytes.
#include <cstddef>
#include <cstdint>

namespace game {

class GamePlayerRecord {
 public:
  static constexpr std::size_t kSize = 68;
  static constexpr std::uint32_t kWords = 17;
  static constexpr std::uint32_t kGoalieCode = 6;

  // One bit field: its word, lowest bit, width and the league's offset (40 for the
  // ratings stored minus 40).
  struct Field {
    std::uint8_t word;
    std::uint8_t bit;
    std::uint8_t width;
    std::uint8_t offset;
  };

  // Word 0.
  static constexpr Field playerId{0, 0, 12, 0};
  static constexpr Field weight{0, 24, 8, 0};  // bits 24-31 as the simulation reads them
  // Word 1: discipline, injury resistance, the goalie's G1 / skater's R1, puck control
  // (R7; G6 for a goalie), inches of height beyond the whole feet.
  static constexpr Field D1{1, 0, 7, 0};
  static constexpr Field injuryResistance{1, 7, 7, 0};
  static constexpr Field R1{1, 14, 6, 40};
  static constexpr Field R7{1, 20, 6, 40};
  static constexpr Field heightInches{1, 26, 4, 0};
  // Word 2: position code (6 goalie), six feet or taller, handedness (flagA).
  static constexpr Field position{2, 0, 3, 0};
  static constexpr Field heightFeet{2, 5, 1, 0};
  static constexpr Field handedness{2, 7, 1, 0};
  // Word 15: skater ratings R2 (speed), R3 (dodge), R4 (checking), R5 (shot power),
  // R6 (composure); a goalie's G2-G5 and his style in bits 24-25.
  static constexpr Field R2{15, 0, 6, 40};
  static constexpr Field R3{15, 6, 6, 40};
  static constexpr Field R4{15, 12, 6, 40};
  static constexpr Field R5{15, 18, 6, 40};
  static constexpr Field R6{15, 24, 6, 40};
  static constexpr Field goalieStyle{15, 24, 2, 0};
  // Word 16: R8 (passing), R9 (endurance), fighting, fight rating, shot style, heavy
  // shot, flagB (bit 29), bit 30.
  static constexpr Field R8{16, 0, 6, 40};
  static constexpr Field R9{16, 6, 6, 40};
  static constexpr Field D4{16, 12, 7, 0};
  static constexpr Field D5{16, 19, 7, 0};
  static constexpr Field C1{16, 26, 2, 0};
  static constexpr Field F1{16, 28, 1, 0};
  static constexpr Field F2{16, 29, 1, 0};
  static constexpr Field F4{16, 30, 1, 0};

  GamePlayerRecord() = default;
  // A view of 68 bytes that stay valid while the view is used; null gives an empty view.
  explicit GamePlayerRecord(const std::uint8_t* bytes) : bytes_(bytes) {}

  bool empty() const { return bytes_ == nullptr; }
  const std::uint8_t* bytes() const { return bytes_; }

  // Word n (0-16), 0 for an empty view or a word outside the record.
  std::uint32_t Word(std::uint32_t n) const {
    if (bytes_ == nullptr || n >= kWords) return 0;
    const std::uint8_t* p = bytes_ + 4 * n;
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
  }
  // The stored bits of a field, masked to its width.
  std::uint32_t Raw(const Field& f) const { return (Word(f.word) >> f.bit) & ((1u << f.width) - 1u); }
  // The field as the league shows it: stored bits plus the offset.
  std::int32_t Value(const Field& f) const { return static_cast<std::int32_t>(Raw(f)) + f.offset; }

  std::int32_t PlayerId() const { return static_cast<std::int32_t>(Raw(playerId)); }
  bool IsGoalie() const { return Raw(position) == kGoalieCode; }
  std::uint8_t FlagA() const { return static_cast<std::uint8_t>(Raw(handedness)); }
  // bit 29 of word 16 for a skater, 0 for a goalie.
  std::uint8_t FlagB() const { return IsGoalie() ? 0 : static_cast<std::uint8_t>(Raw(F2)); }

 private:
  const std::uint8_t* bytes_ = nullptr;
};

}  // namespace game
