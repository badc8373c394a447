// The mix keeps headroom: a whole match captured at the default volumes (effects, crowd,
// music and speech each at its default) never reaches full scale, in the mix or in any of
// its parts, and is still heard at the level a match plays at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The 16-bit samples of a PCM WAVE file's data chunk (empty when there is none).
std::vector<std::int16_t> Samples(const std::vector<std::uint8_t>& wav) {
  for (std::size_t at = 12; at + 8 <= wav.size(); at += 8 + ((U32(wav, at + 4) + 1) & ~1u)) {
    if (std::string(wav.begin() + static_cast<std::ptrdiff_t>(at), wav.begin() + static_cast<std::ptrdiff_t>(at) + 4) !=
        "data")
      continue;
    const std::size_t size = std::min<std::size_t>(U32(wav, at + 4), wav.size() - at - 8);
    std::vector<std::int16_t> out(size / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<std::int16_t>(wav[at + 8 + 2 * i] | (wav[at + 9 + 2 * i] << 8));
    return out;
  }
  return {};
}

struct Level {
  std::size_t clipped = 0;  // samples at full scale
  int peak = 0;
  double rms_db = -200;
};

Level Measure(const std::vector<std::int16_t>& s) {
  Level l;
  double sum = 0;
  for (const std::int16_t v : s) {
    if (v >= 32767 || v <= -32767) ++l.clipped;
    l.peak = std::max(l.peak, std::abs(static_cast<int>(v)));
    sum += static_cast<double>(v) * v;
  }
  if (!s.empty() && sum > 0) l.rms_db = 10 * std::log10(sum / static_cast<double>(s.size()) / (32768.0 * 32768.0));
  return l;
}

TEST(MixHeadroom, AWholeMatchNeverReachesFullScale) {
  support::ScratchDir scratch;
  // The full rules (penalties, fights, injuries: every kind of call the crowd and the
  // announcer answer) over short periods, so the whole match, its goals and its breaks,
  // is captured with every part beside the mix.
  const std::string command = "cd '" + scratch.str() + "' && XDG_CACHE_HOME='" + scratch.str() + "/cache' '" +
                              GLACIER_SIMRUN +
                              "' --rules full --period-minutes 2 --audio capture:m.wav --stems"
                              " >/dev/null 2>simrun.log";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Level mix = Measure(Samples(ReadBytes(scratch.path() / "m.wav")));
  ASSERT_GT(mix.peak, 0);
  EXPECT_EQ(mix.clipped, 0u) << "peak " << mix.peak;
  for (const char* stem : {"effects", "crowd", "music", "speech"}) {
    const Level part = Measure(Samples(ReadBytes(scratch.path() / (std::string("m.") + stem + ".wav"))));
    EXPECT_EQ(part.clipped, 0u) << stem << " peak " << part.peak;
  }
  // Headroom without a quiet match: about -21.5 dBFS RMS for this match (-20 to -21 when
  // it clipped).
  EXPECT_GT(mix.rms_db, -24.0);
}

}  // namespace
