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
#include "support/wave_samples.h"

namespace {

using support::ReadBytes;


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
#ifdef GLACIER_QUICK_SOUND_DATA
  GTEST_SKIP() << "built with the quick sound set, not the shipped one";
#endif
  support::ScratchDir scratch;
  // The full rules (penalties, fights, injuries: every kind of call the crowd and the
  // announcer answer) over short periods, so the whole match, its goals and its breaks,
  // is captured with every part beside the mix.
  const std::string command = "cd '" + scratch.str() + "' && XDG_CACHE_HOME='" + scratch.str() + "/cache' '" +
                              GLACIER_SIMRUN +
                              "' --rules full --period-minutes 2 --audio capture:m.wav --stems"
                              " >/dev/null 2>simrun.log";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Level mix = Measure(support::WaveSamples(ReadBytes(scratch.path() / "m.wav")));
  ASSERT_GT(mix.peak, 0);
  EXPECT_EQ(mix.clipped, 0u) << "peak " << mix.peak;
  for (const char* stem : {"effects", "crowd", "music", "speech"}) {
    const Level part = Measure(support::WaveSamples(ReadBytes(scratch.path() / (std::string("m.") + stem + ".wav"))));
    EXPECT_EQ(part.clipped, 0u) << stem << " peak " << part.peak;
  }
  // Headroom without a quiet match: about -21.5 dBFS RMS for this match (-20 to -21 when
  // it clipped).
  EXPECT_GT(mix.rms_db, -24.0);
}

}  // namespace
