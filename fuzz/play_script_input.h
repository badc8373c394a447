#pragma once
// How a fuzz input of the play-script target splits: the image is every byte but the
// last four, which seed the situations the machine runs in (inputs of four bytes or
// fewer are all image).
#include <cstddef>
#include <cstdint>

namespace fuzz {

inline constexpr std::size_t kPlayScriptSeedBytes = 4;

}  // namespace fuzz
