// simrun --audio: a captured match holds the stoppage effect after every period
// end, and the same match gives the same file; with --stems each part of the
// sound is written beside the mix, and a match with a home goal is heard in
// every part, the crowd roaring at the goal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/wave_samples.h"

namespace {

using support::ReadBytes;


// The frames of the events of one type in an event log.
std::vector<int> EventFrames(const std::filesystem::path& log, int wanted) {
  std::ifstream in(log);
  std::vector<int> frames;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string frame_word, type_word;
    int frame = 0, type = 0;
    if (words >> frame_word >> frame >> type_word >> type && type == wanted) frames.push_back(frame);
  }
  return frames;
}

// The frames of the period-end events (type 114).
std::vector<int> PeriodEndFrames(const std::filesystem::path& log) { return EventFrames(log, 114); }

// The first stereo sample of a runner frame: 22050 frames a second, 33 ms a frame.
std::size_t SampleOfFrame(int frame) { return static_cast<std::size_t>(frame) * 33 * 22050 / 1000 * 2; }

// The RMS level of samples [begin, end) in dBFS (-200 for silence).
double LevelDb(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end) {
  end = std::min(end, samples.size());
  double sum = 0;
  for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  if (end <= begin || sum == 0) return -200;
  return 20 * std::log10(std::sqrt(sum / static_cast<double>(end - begin)) / 32768);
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
  const std::vector<std::int16_t> samples = support::WaveSamples(a);
  const std::vector<int> ends = PeriodEndFrames(scratch / "ev.txt");
  // Three periods, and an overtime when they end level.
  ASSERT_GE(ends.size(), 3u);
  // 22050 stereo frames a second, 33 ms a frame; -30 dBFS is 1036 of 32768.
  for (int frame : ends) {
    const std::size_t begin = std::min(SampleOfFrame(frame), samples.size());
    const std::size_t end = std::min(SampleOfFrame(frame + 20), samples.size());
    int peak = 0;
    for (std::size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
    EXPECT_GT(peak, 1036) << "period end at frame " << frame;
  }
}

// The loudness of each 33 ms frame of a stereo capture.
std::vector<double> Envelope(const std::vector<std::int16_t>& samples) {
  const std::size_t per_frame = 22050 * 33 / 1000 * 2;
  std::vector<double> out;
  for (std::size_t at = 0; at + per_frame <= samples.size(); at += per_frame) {
    double sum = 0;
    for (std::size_t i = at; i < at + per_frame; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    out.push_back(std::sqrt(sum / per_frame));
  }
  return out;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b, std::size_t lag) {
  const std::size_t n = std::min(a.size(), b.size() - lag);
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ma += a[i];
    mb += b[i + lag];
  }
  ma /= n;
  mb /= n;
  double num = 0, da = 0, db = 0;
  for (std::size_t i = 0; i < n; ++i) {
    num += (a[i] - ma) * (b[i + lag] - mb);
    da += (a[i] - ma) * (a[i] - ma);
    db += (b[i + lag] - mb) * (b[i + lag] - mb);
  }
  return num / std::sqrt(da * db);
}

// The same match through the software mixer: its loudness follows the voice
// controller's capture a few frames later (the blocks the mixer keeps ready),
// over the whole match and around each period end's stoppage effect. The announcer
// and the commentator are off in both runs: their phrases do not start on the same
// frames under the two renderers, and with the effects mixed below the voices that
// difference, not the effects and the crowd this test follows, would set the figure.
TEST(SimrunAudio, SoftMixerHearsTheSameMatch) {
  support::ScratchDir scratch;
  const auto run = [&](const std::string& wav, const std::string& extra) {
    // The game's speech cache goes into the test's folder.
    const std::string command = "cd '" + scratch.str() + "' && XDG_CACHE_HOME='" + scratch.str() + "/cache' '" +
                                GLACIER_SIMRUN + "' " + extra +
                                " --set announcer=0 --set color_com=0"
                                " --period-minutes 1 --cues --ties-allowed --events ev.txt --audio capture:" + wav +
                                " >/dev/null 2>>simrun.log";
    return std::system(command.c_str());
  };
  ASSERT_EQ(run("c.wav", ""), 0);
  ASSERT_EQ(run("m.wav", "--soft-mixer"), 0);
  const std::vector<double> controller = Envelope(support::WaveSamples(ReadBytes(scratch / "c.wav")));
  const std::vector<double> mixer = Envelope(support::WaveSamples(ReadBytes(scratch / "m.wav")));
  ASSERT_GT(controller.size(), 1000u);
  ASSERT_EQ(controller.size(), mixer.size());
  std::size_t lag = 0;
  double best = -1;
  for (std::size_t l = 0; l <= 6; ++l) {
    const double c = Correlation(controller, mixer, l);
    if (c > best) {
      best = c;
      lag = l;
    }
  }
  EXPECT_GT(best, 0.9) << "at a lag of " << lag << " frames";
  EXPECT_LE(lag, 4u);
  const std::vector<int> ends = PeriodEndFrames(scratch / "ev.txt");
  ASSERT_FALSE(ends.empty());
  // Around each period end (a third of a second before it to 1.3 s after) the
  // two follow each other at the same lag: the stoppage effect and what comes
  // with it sound at the same places.
  for (int frame : ends) {
    if (frame < 10 || static_cast<std::size_t>(frame) + 40 + lag > mixer.size()) continue;
    const std::vector<double> near_controller(controller.begin() + frame - 10, controller.begin() + frame + 40);
    const std::vector<double> near_mixer(mixer.begin() + frame - 10, mixer.begin() + frame + 40 + 6);
    EXPECT_GT(Correlation(near_controller, near_mixer, lag), 0.85) << "period end at frame " << frame;
  }
}

// Two minutes with a home goal, split by stems: every stem is as long as the mix
// and the mix is their sum; effects, crowd and speech are heard; the crowd
// roars at the goal, well above its level over the match; music follows the
// goal; the mix hardly clips; nothing asked of the sound data is missing; and
// the same match gives the same five files.
TEST(MatchAudio, AHomeGoalIsHeardInEveryStem) {
  support::ScratchDir scratch;
  const char* kStems[] = {"effects", "crowd", "music", "speech"};
  const auto run = [&](const std::string& name) {
    const std::string command = "cd '" + scratch.str() + "' && XDG_CACHE_HOME='" + scratch.str() + "/cache' '" +
                                GLACIER_SIMRUN +
                                "' --frames 3600 --cues --goal 600:0 --events ev.txt --audio capture:" + name +
                                ".wav --stems >/dev/null 2>>simrun.log";
    return std::system(command.c_str());
  };
  const auto log = [&] {
    const std::vector<std::uint8_t> bytes = ReadBytes(scratch / "simrun.log");
    return std::string(bytes.begin(), bytes.end());
  };
  ASSERT_EQ(run("a"), 0) << log();
  ASSERT_EQ(run("b"), 0) << log();
  // Every sound the match asked for is in the data, in both runs.
  const std::string said = log();
  std::size_t complete = 0;
  for (std::size_t at = said.find("sound misses: "); at != std::string::npos; at = said.find("sound misses: ", at + 1))
    complete += said.compare(at, 16, "sound misses: 0 ") == 0 ? 1 : 0;
  EXPECT_EQ(complete, 2u) << said;
  const std::vector<std::uint8_t> mix_bytes = ReadBytes(scratch / "a.wav");
  EXPECT_EQ(mix_bytes, ReadBytes(scratch / "b.wav"));
  const std::vector<std::int16_t> mix = support::WaveSamples(mix_bytes);
  ASSERT_GT(mix.size(), SampleOfFrame(3500));
  std::vector<std::vector<std::int16_t>> stems;
  for (const char* stem : kStems) {
    const std::vector<std::uint8_t> bytes = ReadBytes(scratch / (std::string("a.") + stem + ".wav"));
    EXPECT_EQ(bytes, ReadBytes(scratch / (std::string("b.") + stem + ".wav"))) << stem;
    stems.push_back(support::WaveSamples(bytes));
    ASSERT_EQ(stems.back().size(), mix.size()) << stem;
  }
  std::size_t clipped = 0, unequal = 0;
  for (std::size_t i = 0; i < mix.size(); ++i) {
    int sum = 0;
    bool stem_clipped = false;
    for (const auto& stem : stems) {
      sum += stem[i];
      stem_clipped = stem_clipped || stem[i] >= 32767 || stem[i] <= -32768;
    }
    if (!stem_clipped && std::clamp(sum, -32768, 32767) != mix[i]) ++unequal;
    if (mix[i] >= 32767 || mix[i] <= -32768) ++clipped;
  }
  EXPECT_EQ(unequal, 0u);
  EXPECT_LT(static_cast<double>(clipped), mix.size() * 0.001);
  for (std::size_t s : {0, 1, 3}) EXPECT_GT(LevelDb(stems[s], 0, mix.size()), -45.0) << kStems[s];

  // The forced home goal (the 600th frame of live play) is the match's first; the play
  // may score more later.
  const std::vector<int> goals = EventFrames(scratch / "ev.txt", 52);
  ASSERT_FALSE(goals.empty());
  const std::size_t goal = SampleOfFrame(goals[0]);
  const std::size_t five_seconds = 5 * 22050 * 2;
  ASSERT_GT(goal, five_seconds);
  const double crowd = LevelDb(stems[1], 0, mix.size());
  const double roar = LevelDb(stems[1], goal, goal + five_seconds);
  EXPECT_GT(roar, crowd + 6.0) << "the crowd over the match " << crowd << " dBFS, after the goal " << roar;
  // The home goal's piece starts three seconds after the goal, while the goal
  // call waits for it to end.
  EXPECT_GT(LevelDb(stems[2], goal, goal + 4 * five_seconds), -45.0) << "music after the home goal";
}

}  // namespace
