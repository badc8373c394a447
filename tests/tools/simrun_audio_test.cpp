// simrun --audio: a captured match holds the stoppage effect after every period
// end, and the same match gives the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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

// The frames of the period-end events (type 114) in an event log.
std::vector<int> PeriodEndFrames(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::vector<int> frames;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string frame_word, type_word;
    int frame = 0, type = 0;
    if (words >> frame_word >> frame >> type_word >> type && type == 114) frames.push_back(frame);
  }
  return frames;
}

TEST(SimrunAudio, PeriodEndsAreHeardAndTheSameMatchGivesTheSameFile) {
  support::ScratchDir scratch;
  const auto run = [&](const std::string& wav) {
    // The game's speech cache goes into the test's folder.
    const std::string command = "cd '" + scratch.str() + "' && XDG_CACHE_HOME='" + scratch.str() + "/cache' '" +
                                GLACIER_SIMRUN +
                                "' --period-minutes 1 --cues --ties-allowed --goal 300:0 --events ev.txt --audio "
                                "capture:" +
                                wav + " >/dev/null 2>simrun.log";
    return std::system(command.c_str());
  };
  ASSERT_EQ(run("a.wav"), 0);
  ASSERT_EQ(run("b.wav"), 0);
  const std::vector<std::uint8_t> a = ReadBytes(scratch / "a.wav");
  EXPECT_EQ(a, ReadBytes(scratch / "b.wav"));
  const std::vector<std::int16_t> samples = Samples(a);
  const std::vector<int> ends = PeriodEndFrames(scratch / "ev.txt");
  // Three periods, and an overtime when they end level.
  ASSERT_GE(ends.size(), 3u);
  // 22050 stereo frames a second, 33 ms a frame; -30 dBFS is 1036 of 32768.
  const auto sample_of_frame = [](int frame) { return static_cast<std::size_t>(frame) * 33 * 22050 / 1000 * 2; };
  for (int frame : ends) {
    const std::size_t begin = std::min(sample_of_frame(frame), samples.size());
    const std::size_t end = std::min(sample_of_frame(frame + 20), samples.size());
    int peak = 0;
    for (std::size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
    EXPECT_GT(peak, 1036) << "period end at frame " << frame;
  }
}

}  // namespace
