#pragma once
// Writes 68-byte game roster records (a skater's or a goalie's) from named fields,
// for the match runner's fixture teams and the game tests. Ratings are given as the
// league shows them and stored minus their offset (40), as the league stores them.
#include <array>
#include <cstdint>

#include "game/game_player_record.h"

namespace simtest {

class RosterRecordBuilder {
 public:
  using Field = game::GamePlayerRecord::Field;
  using R = game::GamePlayerRecord;

  // A skater (position code 0) with every rating 60, weight 190, 6 feet even.
  RosterRecordBuilder() {
    Weight(190);
    for (const Field& f : {R::R1, R::R7, R::R2, R::R3, R::R4, R::R5, R::R6, R::R8, R::R9}) Set(f, 60);
    Height(6, 0);
  }

  // Stores a field as shown: the value less the field's offset, cut to its width.
  RosterRecordBuilder& Set(const Field& f, std::int32_t shown) {
    return SetRaw(f, static_cast<std::uint32_t>(shown - f.offset));
  }
  RosterRecordBuilder& SetRaw(const Field& f, std::uint32_t raw) {
    const std::uint32_t mask = ((1u << f.width) - 1u) << f.bit;
    const std::uint32_t word = (Word(f.word) & ~mask) | ((raw << f.bit) & mask);
    for (int b = 0; b < 4; ++b) bytes_[4 * f.word + b] = static_cast<std::uint8_t>(word >> (8 * b));
    return *this;
  }

  RosterRecordBuilder& PlayerId(std::int32_t id) { return SetRaw(R::playerId, static_cast<std::uint32_t>(id)); }
  RosterRecordBuilder& Weight(std::int32_t w) { return SetRaw(R::weight, static_cast<std::uint32_t>(w)); }
  RosterRecordBuilder& Position(std::int32_t code) { return SetRaw(R::position, static_cast<std::uint32_t>(code)); }
  RosterRecordBuilder& Goalie() { return Position(static_cast<std::int32_t>(R::kGoalieCode)); }
  RosterRecordBuilder& Discipline(std::int32_t d) { return SetRaw(R::D1, static_cast<std::uint32_t>(d)); }
  RosterRecordBuilder& PuckControl(std::int32_t shown) { return Set(R::R7, shown); }
  RosterRecordBuilder& Height(std::int32_t feet, std::int32_t inches) {
    SetRaw(R::heightFeet, feet >= 6 ? 1u : 0u);
    return SetRaw(R::heightInches, static_cast<std::uint32_t>(inches));
  }
  RosterRecordBuilder& FlagA(bool on) { return SetRaw(R::handedness, on ? 1u : 0u); }
  RosterRecordBuilder& FlagB(bool on) { return SetRaw(R::F2, on ? 1u : 0u); }
  // A goalie's style (word 15 bits 24-25).
  RosterRecordBuilder& GoalieStyle(std::int32_t style) {
    return SetRaw(R::goalieStyle, static_cast<std::uint32_t>(style));
  }

  const std::array<std::uint8_t, R::kSize>& bytes() const { return bytes_; }
  std::uint32_t Word(std::uint32_t n) const {
    return std::uint32_t{bytes_[4 * n]} | std::uint32_t{bytes_[4 * n + 1]} << 8 |
           std::uint32_t{bytes_[4 * n + 2]} << 16 | std::uint32_t{bytes_[4 * n + 3]} << 24;
  }

 private:
  std::array<std::uint8_t, R::kSize> bytes_ = {};
};

}  // namespace simtest
