// sfxgen: the same recipe gives the same bytes, each generator gives the length,
// channels and peak its recipe asks for, and bad recipe lines name file:line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sfxgen/generators.h"
#include "sfxgen/recipe.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so comparing two reads proves something
// only once one of them is known to hold data. Binary mode keeps the bytes exact.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// The temporary stream is closed at the end of the statement, so the text is on disk before sfxgen
// is started on it. The folder must already exist.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
// The arguments go to the shell as they stand, so callers quote their paths with Q and may add a
// redirection. Since 2>&1 comes last, a "> file" in args receives the error stream as well. The
// result is the raw status of std::system, so the tests only compare it with 0.
int RunSfxgen(const std::string& args) {
  return std::system((std::string("'") + GLACIER_SFXGEN + "' " + args + " 2>&1").c_str());
}
// Single quotes keep a path with spaces as one shell argument; the path itself must hold no single
// quote.
std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// Two sound lines make three files: count=2 from=8 turns {i} into 08 and 09, padded to two digits,
// and the a/ folder has to be created under the output folder.
constexpr const char* kRecipe =
    "# two sounds\n"
    "sound a/hit{i}.wav count=2 from=8 len=0.3 seed=5\n"
    "  hit hz=900 q=8 decay=0.04\n"
    "sound crowd.wav len=1.5 channels=2 seed=9 loop=1\n"
    "  crowd voices=40 vowel=cheer claps=10 whistles=1\n"
    "  noise colour=pink lowpass=800 gain=-12\n";

TEST(SfxGen, SameRecipeGivesSameBytes) {
  support::ScratchDir scratch;
  Write(scratch / "r.sfx", kRecipe);
  // Only this run asks for a stamp. Each run is a process of its own with its own output folder,
  // so the second can reuse nothing of the first.
  ASSERT_EQ(RunSfxgen(Q(scratch / "r.sfx") + " -o " + Q(scratch / "one") + " --stamp " + Q(scratch / "one.stamp")), 0);
  ASSERT_EQ(RunSfxgen(Q(scratch / "r.sfx") + " -o " + Q(scratch / "two")), 0);
  for (const char* name : {"a/hit08.wav", "a/hit09.wav", "crowd.wav"}) {
    SCOPED_TRACE(name);
    const std::string one = Read(scratch / "one" / name);
    // A plain WAV header takes 44 bytes, so this rejects a file with no samples, and also stops
    // two unreadable files from comparing as equal.
    ASSERT_GT(one.size(), 44u);
    EXPECT_EQ(one, Read(scratch / "two" / name));
  }
  // The copies differ: each has its own seed.
  EXPECT_NE(Read(scratch / "one/a/hit08.wav"), Read(scratch / "one/a/hit09.wav"));
  EXPECT_TRUE(fs::exists(scratch / "one.stamp"));
  // The .part name must be gone once a run has succeeded.
  EXPECT_FALSE(fs::exists(scratch / "one/crowd.wav.part"));
}

// One sound of each generator: the frames, channels and peak asked for, no clipping,
// and sound in every quarter of the sounds that last.
TEST(SfxGen, EachGeneratorMakesTheSoundAskedFor) {
  struct Row {
    const char* layer;
    double seconds;
    int channels;
    // The peak in dB relative to 32767, the largest positive sample.
    double peak_db;
    // False for sounds that may die away before their end, such as a hit, a pluck or a boom; they
    // skip the check by quarters.
    bool lasts;
  };
  const Row rows[] = {
      {"tone wave=saw hz=220 to=440 vib=0.5 lowpass=2000 partials=3 detune=8", 0.5, 1, -3, true},
      {"tone wave=sine hz=880 fm=2 index=3 attack=0.01 decay=0.1 sustain=0", 0.2, 1, -6, false},
      {"noise colour=brown lowpass=400 flutter=2", 1.0, 2, -12, true},
      {"noise colour=pink band=3000 to=800 q=2", 0.6, 1, -3, true},
      {"hit hz=150 q=3 decay=0.2 rattle=0.8", 0.7, 1, -1, false},
      {"whistle hz=2900 trill=30", 0.8, 1, -3, true},
      {"horn hz=110", 2.0, 2, -3, true},
      {"pluck hz=330", 1.0, 1, -3, false},
      {"boom hz=60 decay=0.8 crackle=0.6", 2.0, 1, -3, false},
      {"crowd voices=60 vowel=murmur claps=5", 2.0, 2, -8, true},
      {"crowd voices=60 vowel=hey chant=120 claps=20", 3.0, 1, -3, false},
      {"music bpm=120 key=60 style=organ drums=stomp prog=1-4-5-1", 4.0, 2, -3, true},
      {"music bpm=140 key=52 scale=minor style=rock", 3.0, 2, -3, true},
      {"music bpm=90 key=55 style=orch drums=march", 3.0, 2, -3, true},
      {"music bpm=100 key=57 style=pluck drums=none", 3.0, 2, -3, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.layer);
    // std::to_string writes six decimals, so the first row becomes len=0.500000 channels=1
    // peak=-3.000000.
    const std::string text = "sound x.wav len=" + std::to_string(row.seconds) +
                             " channels=" + std::to_string(row.channels) + " peak=" + std::to_string(row.peak_db) +
                             "\n  " + row.layer + "\n";
    std::vector<sfxgen::SoundRecipe> sounds;
    std::string error;
    ASSERT_TRUE(sfxgen::ParseRecipes(text, "t.sfx", &sounds, &error)) << error;
    ASSERT_EQ(sounds.size(), 1u);
    // A limit of 0 renders the whole length; LoopEndsWhereItStarts passes 0.5 to see a cut.
    const std::vector<std::int16_t> pcm = sfxgen::RenderSound(sounds[0], 0);
    // Rounding keeps a product that lands just under a whole number from losing a frame: 0.6 s is
    // 13230 frames.
    const std::size_t frames = static_cast<std::size_t>(std::lround(row.seconds * 22050));
    ASSERT_EQ(pcm.size(), frames * static_cast<std::size_t>(row.channels));
    int peak = 0;
    // Widening to int first gives -32768 a magnitude of 32768, which 16 bits cannot hold.
    for (const std::int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // A peak of -3 dB is a sample of about 23197, and the tolerance of 0.05 dB is roughly 0.6
    // percent of it. Pure silence gives minus infinity and fails.
    EXPECT_NEAR(20 * std::log10(peak / 32767.0), row.peak_db, 0.05);
    if (!row.lasts) continue;
    for (int q = 0; q < 4; ++q) {
      double sum = 0;
      // Multiplying before dividing makes the quarters meet without gaps: 11025 samples split at
      // 2756, 5512 and 8268.
      const std::size_t from = pcm.size() * q / 4, to = pcm.size() * (q + 1) / 4;
      for (std::size_t i = from; i < to; ++i) sum += double(pcm[i]) * pcm[i];
      // The RMS level over all channels together; -40 dB is about 328 of 32767.
      EXPECT_GT(20 * std::log10(std::sqrt(sum / (to - from)) / 32767.0), -40) << "quarter " << q;
    }
  }
}

// A piece with an ending sounds to its last half second, with no gap where the body
// gives way to the held final chord, and rings out to silence on its last frame, whatever
// part of a bar its length leaves.
TEST(SfxGen, MusicWithAnEndingRingsOutToSilence) {
  // None of these lengths is a whole number of beats: 13.3 s at 132 bpm is 29.26 beats, and 5 s at
  // 152 bpm is 12.67.
  const char* rows[] = {
      "sound m.wav len=13.3 channels=2 seed=3\n  music bpm=132 style=organ drums=stomp ending=1\n",
      "sound m.wav len=9 channels=2 seed=4\n  music bpm=126 scale=minor style=rock ending=1\n",
      "sound m.wav len=15.7 channels=2 seed=5\n  music bpm=104 style=pluck drums=rock ending=1\n",
      "sound m.wav len=11 channels=2 seed=6\n  music bpm=116 style=orch drums=march ending=1\n",
      "sound m.wav len=5 channels=2 seed=7\n  music bpm=152 style=organ drums=none ending=1\n",
  };
  for (const char* text : rows) {
    SCOPED_TRACE(text);
    std::vector<sfxgen::SoundRecipe> sounds;
    std::string error;
    ASSERT_TRUE(sfxgen::ParseRecipes(text, "t.sfx", &sounds, &error)) << error;
    const std::vector<std::int16_t> pcm = sfxgen::RenderSound(sounds[0], 0);
    const std::size_t window = 2 * 22050 / 2;  // half a second of stereo samples
    // More than two seconds of sound, so the subtractions from pcm.size() below cannot wrap
    // around.
    ASSERT_GT(pcm.size(), 4 * window);
    // The RMS level of samples [from, to), which must not be empty. The added 1e-9 makes full
    // silence -180 dB instead of minus infinity.
    const auto level = [&](std::size_t from, std::size_t to) {
      double sum = 0;
      for (std::size_t i = from; i < to; ++i) sum += double(pcm[i]) * pcm[i];
      return 20 * std::log10(std::sqrt(sum / static_cast<double>(to - from)) / 32767.0 + 1e-9);
    };
    // Every half second up to the ring-out's last half second is heard.
    for (std::size_t from = 0; from + 2 * window <= pcm.size(); from += window)
      EXPECT_GT(level(from, from + window), -36) << "at " << from / 44100.0 << " s";
    // The last 20 ms are silence, and the sound fades into it rather than stopping.
    const std::size_t tail = 2 * 441;
    int last = 0;
    for (std::size_t i = pcm.size() - tail; i < pcm.size(); ++i) last = std::max(last, std::abs(int{pcm[i]}));
    // 40 of 32767 is about -58 dB.
    EXPECT_LT(last, 40);
    // The final half second must be 12 dB, about four times in amplitude, below the half second
    // that starts 1.5 s before the end. A sound cut off abruptly would keep its level and fail.
    EXPECT_LT(level(pcm.size() - window, pcm.size()), level(pcm.size() - 3 * window, pcm.size() - 2 * window) - 12);
  }
  // Without an ending the music plays to its last frame.
  std::vector<sfxgen::SoundRecipe> sounds;
  std::string error;
  ASSERT_TRUE(sfxgen::ParseRecipes("sound m.wav len=9 channels=2 seed=4\n  music bpm=126 style=rock\n", "t.sfx",
                                   &sounds, &error));
  const std::vector<std::int16_t> plain = sfxgen::RenderSound(sounds[0], 0);
  int last = 0;
  for (std::size_t i = plain.size() - 2 * 441; i < plain.size(); ++i) last = std::max(last, std::abs(int{plain[i]}));
  // Ten times the limit set for a piece with an ending, so the two outcomes cannot be confused.
  EXPECT_GT(last, 400);
}

// A loop's last sample runs into its first without a jump.
TEST(SfxGen, LoopEndsWhereItStarts) {
  std::vector<sfxgen::SoundRecipe> sounds;
  std::string error;
  ASSERT_TRUE(sfxgen::ParseRecipes("sound l.wav len=1 loop=1\n  tone wave=sine hz=97\n", "t", &sounds, &error));
  const std::vector<std::int16_t> pcm = sfxgen::RenderSound(sounds[0], 0);
  // With no channels key the sound is mono, so front and back belong to one channel. A full-scale
  // 97 Hz sine moves at most about 906 between neighbouring samples, so 2000 allows roughly twice
  // its steepest step.
  EXPECT_LT(std::abs(pcm.front() - pcm.back()), 2000);
  // --max-seconds cuts the sound.
  EXPECT_EQ(sfxgen::RenderSound(sounds[0], 0.5).size(), 11025u);
}

TEST(SfxGen, BadRecipeLinesNameTheirLine) {
  struct Row {
    const char* text;
    // Only the start of the expected message, so a row may leave off its end.
    const char* error;
  };
  const Row rows[] = {
      {"  tone hz=1\n", "r.sfx:1: a layer before the first sound line"},
      {"sound a.wav\n  tone hz=440\n\n  bell hz=3\n", "r.sfx:4: unknown generator 'bell'"},
      {"sound a.wav\n  tone hz=440 colour=pink\n", "r.sfx:2: tone has no key 'colour'"},
      {"sound a.wav len=601\n  tone\n", "r.sfx:1: len=601 is outside 0.001..600"},
      {"sound a.wav\n  crowd voices=1001\n", "r.sfx:2: voices=1001 is outside 1..1000"},
      {"sound a.wav\n  tone hz=abc\n", "r.sfx:2: hz=abc is not a number"},
      {"sound a.wav\n  tone hz=nan\n", "r.sfx:2: hz=nan is not a number"},
      {"sound a.wav\n  music prog=1-9\n", "r.sfx:2: prog=1-9 is not degrees"},
      {"sound a.wav\n  noise colour=green\n", "r.sfx:2: colour=green is not one of its words"},
      {"sound a.wav\n  tone hz\n", "r.sfx:2: expected key=value"},
      {"sound ../a.wav\n  tone\n", "r.sfx:1: file name '../a.wav' must be a relative path"},
      {"sound /tmp/a.wav\n  tone\n", "r.sfx:1: file name '/tmp/a.wav' must be"},
      {"sound a.wav\n\nsound b.wav\n  tone\n", "r.sfx:1: sound a.wav has no layer"},
      {"sound a{i}.wav count=2 from=1\n  tone\nsound a02.wav\n  tone\n", "r.sfx:3: file a02.wav is made twice"},
      {"sound a.wav count=2\n  tone\n", "r.sfx:1: count needs {i}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::vector<sfxgen::SoundRecipe> sounds;
    std::string error;
    EXPECT_FALSE(sfxgen::ParseRecipes(row.text, "r.sfx", &sounds, &error));
    // rfind from position 0 matches only at the start of the message.
    EXPECT_EQ(error.rfind(row.error, 0), 0u) << error;
  }
  // The program says so and writes nothing.
  support::ScratchDir scratch;
  Write(scratch / "bad.sfx", "sound a.wav\n  tone hz=100\nsound b.wav\n  tone hz=-5\n");
  EXPECT_NE(RunSfxgen(Q(scratch / "bad.sfx") + " -o " + Q(scratch / "out") + " > " + Q(scratch / "err.txt")), 0);
  // A search rather than a prefix match, because the recipe is passed by its full path and other
  // text may come before the file name.
  EXPECT_NE(Read(scratch / "err.txt").find("bad.sfx:4: hz=-5 is outside"), std::string::npos);
  EXPECT_FALSE(fs::exists(scratch / "out" / "a.wav"));
}

}  // namespace
