// Screen element property lists for the screen benchmarks, built word by word and kept at
// addresses that do not move (elements keep pointers into their property lists).
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/byte_io.h"

namespace bench {

class ScreenImages {
 public:
  // Each entry is a property id followed by its words; the list ends with id 0.
  std::vector<std::uint8_t>& Make(std::initializer_list<std::pair<std::uint16_t, std::vector<std::int16_t>>> props) {
    core::ByteWriter out;
    for (const auto& [id, words] : props) {
      out.U16(id);
      for (std::int16_t w : words) out.I16(w);
    }
    out.U16(0);
    images_.push_back(out.bytes());
    return images_.back();
  }

 private:
  std::deque<std::vector<std::uint8_t>> images_;
};

}  // namespace bench
