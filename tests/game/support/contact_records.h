/*
 * Lets a test change three packed fields for one player without writing to the record he came
 * with: Set copies its bytes, or zeros if there are none, patches them through Put and points his
 * roster entry at the copy, so this object must outlive the use of those players.
 */
#pragma once
// Each player's own copy of his league record, with the fields contact tests set:
// weight, stored puck control and injury resistance.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "game/player.h"
#include "game/team_roster.h"

namespace simtest {

class ContactRecords {
 public:
  void Set(game::Player& p, std::uint32_t weight, std::uint32_t stored_control, std::uint32_t resistance) {
    std::array<std::uint8_t, game::GamePlayerRecord::kSize>& bytes = copies_.emplace_back();
    const std::uint8_t* from = p.entry->record.bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = from != nullptr ? from[i] : 0;
    Put(bytes, game::GamePlayerRecord::weight, weight);
    Put(bytes, game::GamePlayerRecord::R7, stored_control);
    Put(bytes, game::GamePlayerRecord::injuryResistance, resistance);
    p.entry->record = game::GamePlayerRecord(bytes.data());
  }

 private:
  // Handles the word as little-endian bytes on any host and cuts v to the field's width, which
  // must be below 32 for the shift.
  static void Put(std::array<std::uint8_t, 68>& b, const game::GamePlayerRecord::Field& f, std::uint32_t v) {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= std::uint32_t{b[4 * f.word + i]} << (8 * i);
    const std::uint32_t mask = ((1u << f.width) - 1u) << f.bit;
    w = (w & ~mask) | ((v << f.bit) & mask);
    for (int i = 0; i < 4; ++i) b[4 * f.word + i] = static_cast<std::uint8_t>(w >> (8 * i));
  }
  // A deque, because adding at the end leaves earlier copies in place and the records point into
  // them.
  std::deque<std::array<std::uint8_t, 68>> copies_;
};

}  // namespace simtest
