// The movie player over the fixture movies mkmovie writes at build time: result codes,
// pictures and sound coming back from the file, playing time on an injected clock, the
// end of the stream, and files that are not movies or not allowed.
#include "platform/movie/movie_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/wait_for.h"

namespace {

using platform::MoviePlayer;

const std::string kFixtures = GLACIER_MOVIE_FIXTURES;
const std::string kFixture = kFixtures + "/fixture.avi";
const std::string kRedBlue = kFixtures + "/redblue.avi";

// The colours mkmovie paints the ten fixture frames with.
constexpr uint32_t kColours[10] = {0xE02020, 0x20C040, 0x2040E0, 0xF0E030, 0x20D0D0,
                                   0xD030C0, 0xF08020, 0x808080, 0xF0F0F0, 0x102030};

// Stands still until a test stores a new time, in microseconds, so 40000 is 40 ms. The value is
// atomic because a test writes it while the player may be reading it on another thread.
class StepClock final : public platform::MovieClock {
 public:
  int64_t NowMicros() override { return now.load(); }
  std::atomic<int64_t> now{0};
};

// Every test runs on its own clock and leaves the player with no user.
class MoviePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MoviePlayer::SetClock(&clock_);
    MoviePlayer::Init();
  }
  // The reverse order of SetUp. The clock is a member of the fixture and dies with it, so playing
  // has to end before the player lets go of the clock.
  void TearDown() override {
    MoviePlayer::Shutdown();
    MoviePlayer::SetClock(nullptr);
  }
  // A failed open is recorded but does not end the test; the caller goes on with whatever Open
  // left in the slot, which is 99 if it wrote nothing.
  uint32_t OpenOrFail(const std::string& path) {
    uint32_t slot = 99;
    EXPECT_EQ(MoviePlayer::Open(path.c_str(), &slot), 0) << path;
    return slot;
  }
  // A call that fails counts as no new picture, so a wait on this runs into its time limit instead
  // of passing on an error.
  static bool NewFrame(uint32_t slot) {
    uint32_t flag = 0;
    return MoviePlayer::HasNewFrame(slot, &flag) == 0 && flag != 0;
  }
  static uint32_t State(uint32_t slot) {
    uint32_t state = 99;
    MoviePlayer::GetState(slot, &state);
    return state;
  }
  // The newest picture's pixel at (x, y from the top) as 0xRRGGBB.
  static uint32_t PixelFromTop(uint32_t slot, uint32_t x, uint32_t y) {
    const void* pixels = nullptr;
    platform::MovieFrameDesc desc;
    // As a colour this is (0, 222, 173). The nearest fixture colour, 0x20D0D0, is 35 away in blue,
    // beyond the tolerance of 24, so a failed lock cannot pass for a right picture.
    if (MoviePlayer::LockFrame(slot, &pixels, &desc) != 0) return 0xDEAD;
    // Rows are stored from the bottom up and the pitch is in bytes: in a picture 48 rows high, y =
    // 0 is stored row 47 and y = 47 is stored row 0.
    const auto* row = static_cast<const uint8_t*>(pixels) + static_cast<size_t>(desc.height - 1 - y) * desc.pitch;
    uint32_t rgb = 0;
    if (desc.format == platform::kMovieFormat8888) {
      uint32_t word;
      // Copying the bytes avoids reading through a cast pointer, which would need an aligned row.
      // The top byte is dropped, so it plays no part in the comparison.
      std::memcpy(&word, row + x * 4, 4);
      rgb = word & 0xFFFFFF;
    } else {
      uint16_t word;
      std::memcpy(&word, row + x * 2, 2);
      const bool is565 = desc.format == platform::kMovieFormat565;
      // Green starts at bit 5 in both 16-bit layouts, but it has 6 bits in 565 and 5 in 1555,
      // which moves red from bit 11 to bit 10. Green is widened to 0..255 here, red and blue
      // below: 31 becomes 255 and 16 becomes 131.
      const uint32_t r = is565 ? (word >> 11) & 31 : (word >> 10) & 31;
      const uint32_t g = is565 ? ((word >> 5) & 63) * 255 / 63 : ((word >> 5) & 31) * 255 / 31;
      const uint32_t b = word & 31;
      rgb = (r * 255 / 31) << 16 | g << 8 | (b * 255 / 31);
      if (!is565) {
        EXPECT_TRUE(word & 0x8000) << "the ARGB1555 alpha bit is set";
      }
    }
    MoviePlayer::UnlockFrame(slot);
    return rgb;
  }
  // The largest difference over the three channels, not their sum: 0xE02020 against 0xD83020
  // differs by 8, 16 and 0 and gives 16.
  static int ColourDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
      worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
    return worst;
  }

  StepClock clock_;
};

// Takes the slots through their limits and one slot through its states. The codes met here are 0
// for success, 2 when the four slots are taken, 6 for a slot that is not open and 7 for a call the
// slot's present state does not allow.
TEST_F(MoviePlayerTest, SlotAndStateRulesGiveTheirCodes) {
  uint32_t slots[4];
  for (uint32_t& slot : slots) slot = OpenOrFail(kFixture);
  uint32_t fifth = 99;
  EXPECT_EQ(MoviePlayer::Open(kFixture.c_str(), &fifth), 2) << "a fifth movie while four are open";
  EXPECT_EQ(fifth, 99u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(MoviePlayer::Close(slots[i]), 0);

  int32_t w = 0, h = 0;
  ASSERT_EQ(MoviePlayer::GetVideoSize(slots[0], &w, &h), 0);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  ASSERT_EQ(MoviePlayer::Run(slots[0]), 0);
  EXPECT_EQ(MoviePlayer::AttachTextureRenderer(slots[0], 1, 2), 7) << "attaching while running";
  ASSERT_EQ(MoviePlayer::Stop(slots[0]), 0);
  EXPECT_EQ(MoviePlayer::AttachTextureRenderer(slots[0], 1, 2), 0);
  // The second attach asks for another format and still reports success. The format and the pitch
  // of 64 * 4 bytes read further down show that the first one stayed in force.
  EXPECT_EQ(MoviePlayer::AttachTextureRenderer(slots[0], 1, 0), 0) << "attaching twice changes nothing";
  EXPECT_EQ(MoviePlayer::GetVideoSize(slots[0], &w, &h), 7) << "the size is asked before attaching";
  ASSERT_EQ(MoviePlayer::Run(slots[0]), 0);
  ASSERT_TRUE(support::WaitFor([&] { return NewFrame(slots[0]); }));
  const void* pixels = nullptr;
  platform::MovieFrameDesc desc;
  ASSERT_EQ(MoviePlayer::LockFrame(slots[0], &pixels, &desc), 0);
  EXPECT_EQ(desc.format, 2u) << "the second attach kept the first format";
  EXPECT_EQ(desc.pitch, 64u * 4);
  MoviePlayer::UnlockFrame(slots[0]);
  EXPECT_EQ(MoviePlayer::Close(slots[0]), 0);
  EXPECT_EQ(MoviePlayer::Run(slots[0]), 6) << "a closed slot";
}

TEST_F(MoviePlayerTest, PicturesComeBackInOrderInEveryFormatBottomRowFirst) {
  for (uint32_t format : {platform::kMovieFormat565, platform::kMovieFormat1555, platform::kMovieFormat8888}) {
    SCOPED_TRACE("format " + std::to_string(format));
    // The clock goes back to the start before the movie is opened, as the round before has left it
    // at 400 ms.
    clock_.now = 0;
    const uint32_t slot = OpenOrFail(kFixture);
    ASSERT_EQ(MoviePlayer::AttachTextureRenderer(slot, 1, format), 0);
    ASSERT_EQ(MoviePlayer::Run(slot), 0);
    for (int frame = 0; frame < 10; ++frame) {
      ASSERT_TRUE(support::WaitFor([&] { return NewFrame(slot); })) << "frame " << frame;
      EXPECT_LE(ColourDistance(PixelFromTop(slot, 32, 24), kColours[frame]), 24) << "frame " << frame;
      // Pictures are 40 ms apart. The clock moves on after the present picture has been read, so
      // none is passed over; after the tenth it stands at 400 ms, where the movie ends and the
      // slot stops.
      clock_.now += 40000;
    }
    ASSERT_TRUE(support::WaitFor([&] { return State(slot) == platform::kMovieStopped; }));
    MoviePlayer::Close(slot);

    clock_.now = 0;
    // A picture of one colour looks the same upside down. This one is red above and blue below, so
    // a wrong row order shows.
    const uint32_t split = OpenOrFail(kRedBlue);
    ASSERT_EQ(MoviePlayer::AttachTextureRenderer(split, 1, format), 0);
    ASSERT_EQ(MoviePlayer::Run(split), 0);
    ASSERT_TRUE(support::WaitFor([&] { return NewFrame(split); }));
    EXPECT_LE(ColourDistance(PixelFromTop(split, 32, 4), 0xFF0000), 40) << "red on top";
    EXPECT_LE(ColourDistance(PixelFromTop(split, 32, 44), 0x0000FF), 40) << "blue below";
    MoviePlayer::Close(split);
  }
}

TEST_F(MoviePlayerTest, TheToneDecodesWithItsPeakAtOneKilohertz) {
  const uint32_t slot = OpenOrFail(kFixture);
  ASSERT_EQ(MoviePlayer::SetSoundFormat(slot, 22050, 1), 0);
  ASSERT_EQ(MoviePlayer::Run(slot), 0);
  std::vector<int16_t> sound;
  std::vector<int16_t> chunk(4096);
  // Twelve steps of 40 ms reach 480 ms, past the ten pictures' 400 ms. The result of the wait is
  // ignored because it only gives the decoder real time to keep up; the assertion after the loop
  // decides.
  for (int step = 0; step < 12; ++step) {
    clock_.now += 40000;
    support::WaitFor([&] { return MoviePlayer::QueuedSound(slot) > 0 || State(slot) == platform::kMovieStopped; },
                     std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(support::WaitFor([&] { return State(slot) == platform::kMovieStopped; }));
  size_t got = 0;
  while ((got = MoviePlayer::ReadSound(slot, chunk.data(), chunk.size())) > 0)
    sound.insert(sound.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(got));
  // At 22050 samples a second, 400 ms are 8820 samples, so 8000 asks for nearly the whole tone.
  ASSERT_GT(sound.size(), 8000u) << "the end of the movie keeps the sound already decoded";
  // Correlates the sound with a cosine and a sine of the given frequency. Adding the squares makes
  // the result independent of the tone's phase, and no scaling is needed because the results are
  // compared over the same samples.
  const auto power = [&](double hz) {
    double re = 0, im = 0;
    for (size_t i = 0; i < sound.size(); ++i) {
      re += sound[i] * std::cos(2 * M_PI * hz * i / 22050);
      im += sound[i] * std::sin(2 * M_PI * hz * i / 22050);
    }
    return re * re + im * im;
  };
  const double peak = power(1000);
  // A factor of 50 in power is about 7 in amplitude.
  for (double other : {500.0, 900.0, 1100.0, 2000.0}) EXPECT_GT(peak, 50 * power(other)) << other << " Hz";
  MoviePlayer::Close(slot);
}

TEST_F(MoviePlayerTest, PicturesFollowTheClockPauseFreezesAndStopRewinds) {
  const uint32_t slot = OpenOrFail(kFixture);
  ASSERT_EQ(MoviePlayer::AttachTextureRenderer(slot, 1, platform::kMovieFormat8888), 0);
  ASSERT_EQ(MoviePlayer::Run(slot), 0);
  ASSERT_TRUE(support::WaitFor([&] { return NewFrame(slot); }));
  EXPECT_LE(ColourDistance(PixelFromTop(slot, 1, 1), kColours[0]), 24);
  // Picture 1 is due at 40 ms: at 39 ms it has not come.
  clock_.now = 39000;
  // Nothing signals that a picture did not come, so the test leaves 30 ms of real time in which a
  // wrong one could appear.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(NewFrame(slot));
  clock_.now = 40000;
  ASSERT_TRUE(support::WaitFor([&] { return NewFrame(slot); }));
  EXPECT_LE(ColourDistance(PixelFromTop(slot, 1, 1), kColours[1]), 24);

  // Paused, the clock's progress is not playing time.
  ASSERT_EQ(MoviePlayer::Pause(slot), 0);
  EXPECT_EQ(State(slot), platform::kMoviePaused);
  clock_.now = 400000;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(NewFrame(slot));
  ASSERT_EQ(MoviePlayer::Run(slot), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(NewFrame(slot)) << "playing time resumed at 40 ms";
  // The pause lasted from 40 to 400 ms on the clock, and those 360 ms do not count: 440 - 360 = 80
  // ms of playing time, when picture 2 is due.
  clock_.now = 440000;
  ASSERT_TRUE(support::WaitFor([&] { return NewFrame(slot); }));
  EXPECT_LE(ColourDistance(PixelFromTop(slot, 1, 1), kColours[2]), 24);

  // Stop rewinds: running again shows the first picture.
  ASSERT_EQ(MoviePlayer::Stop(slot), 0);
  EXPECT_EQ(State(slot), platform::kMovieStopped);
  ASSERT_EQ(MoviePlayer::Run(slot), 0);
  ASSERT_TRUE(support::WaitFor([&] { return NewFrame(slot); }));
  EXPECT_LE(ColourDistance(PixelFromTop(slot, 1, 1), kColours[0]), 24);
  EXPECT_EQ(MoviePlayer::Close(slot), 0);
}

TEST_F(MoviePlayerTest, TheEndOfTheMovieStopsTheSlotAndCloseJoinsItsThread) {
  const uint32_t slot = OpenOrFail(kFixture);
  ASSERT_EQ(MoviePlayer::Run(slot), 0);
  // Ten seconds is far past the movie's 400 ms, so the slot has to reach its end without being led
  // through the pictures.
  clock_.now = 10'000'000;
  ASSERT_TRUE(support::WaitFor([&] { return State(slot) == platform::kMovieStopped; }));
  EXPECT_EQ(MoviePlayer::Close(slot), 0);
  // The slot is free again at once.
  uint32_t again = 99;
  EXPECT_EQ(MoviePlayer::Open(kFixture.c_str(), &again), 0);
  EXPECT_EQ(again, slot);
  // Shutdown of the last user closes what is still open (TearDown's).
}

TEST_F(MoviePlayerTest, FilesThatAreNotAllowedMoviesGiveACodeAndNothingElse) {
  support::ScratchDir scratch;
  std::ifstream in(kFixture, std::ios::binary);
  const std::vector<char> avi((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(avi.size(), 2000u);
  const auto write = [&](const std::string& name, const std::vector<char>& bytes) {
    const std::string path = (scratch.path() / name).string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  };
  std::vector<char> huge = avi;
  // The video stream's format chunk: its picture is declared 100000 pixels wide.
  const std::string strf = "strf";
  // The first match belongs to the video stream. Behind the tag come the chunk's size and the
  // header's own size, 4 bytes each, so the width lies 12 bytes after the start of the tag.
  const auto at = std::search(huge.begin(), huge.end(), strf.begin(), strf.end());
  ASSERT_NE(at, huge.end());
  const uint32_t wide = 100000;
  std::memcpy(&*(at + 12), &wide, 4);
  // Holds zero bytes, so its length has to come from sizeof; the 1 taken off below is the
  // terminator the compiler adds to the literal.
  const char wave[] = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0data\0\0\0\0";
  struct Row {
    const char* what;
    std::string path;
    int code;
  } rows[] = {
      {"missing file", (scratch.path() / "none.avi").string(), 4},
      {"empty file", write("empty.avi", {}), 1},
      {"truncated AVI", write("short.avi", std::vector<char>(avi.begin(), avi.begin() + 200)), 1},
      {"a WAVE file", write("tone.wav", std::vector<char>(wave, wave + sizeof wave - 1)), 6},
      {"huge declared picture", write("huge.avi", huge), 6},
      {"a URL", "http://x", 6},
      {"a pipe", "pipe:0", 6},
  };
  // Open must leave the slot number alone when it fails, hence the check that 99 is still there.
  for (const Row& row : rows) {
    uint32_t slot = 99;
    const int code = MoviePlayer::Open(row.path.c_str(), &slot);
    EXPECT_EQ(code, row.code) << row.what;
    EXPECT_EQ(slot, 99u) << row.what;
  }
  // Nothing was left open: four movies still fit.
  for (int i = 0; i < 4; ++i) OpenOrFail(kFixture);
}

TEST(MoviePlayerCodes, FfmpegErrorsMapToTheirCodes) {
  // FFmpeg's errors are negated errno values, or negated four-letter tags ("INDA":
  // invalid data).
  EXPECT_EQ(MoviePlayer::MapResult(-ENOENT), 4);
  EXPECT_EQ(MoviePlayer::MapResult(-EINVAL), 6);
  EXPECT_EQ(MoviePlayer::MapResult(-ENOSYS), 7);
  // The tag is packed with its first letter in the lowest byte: 0x49 is I, 0x4E is N, 0x44 is D
  // and 0x41 is A.
  EXPECT_EQ(MoviePlayer::MapResult(-0x41444E49), 1);
  EXPECT_EQ(MoviePlayer::MapResult(-EIO), 1);
}

}  // namespace
