#pragma once
// The 16-bit samples of a captured WAVE file, for the tests that listen to a match.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/read_text.h"

namespace support {

inline std::uint32_t WaveU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The 16-bit samples of a PCM WAVE file's data chunk (empty when there is none).
inline std::vector<std::int16_t> WaveSamples(const std::vector<std::uint8_t>& wav) {
  for (std::size_t at = 12; at + 8 <= wav.size(); at += 8 + ((WaveU32(wav, at + 4) + 1) & ~1u)) {
    if (std::string(wav.begin() + static_cast<std::ptrdiff_t>(at), wav.begin() + static_cast<std::ptrdiff_t>(at) + 4) !=
        "data")
      continue;
    const std::size_t size = std::min<std::size_t>(WaveU32(wav, at + 4), wav.size() - at - 8);
    std::vector<std::int16_t> out(size / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<std::int16_t>(wav[at + 8 + 2 * i] | (wav[at + 9 + 2 * i] << 8));
    return out;
  }
  return {};
}

}  // namespace support
