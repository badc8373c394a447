// The movie glue on the software driver off-screen: a picture shows upright over the
// whole display, a movie ends by itself, losing activation pauses it once; and the
// frame copy clips a picture larger than its surface and drops one of another format.
#include "render/movie_glue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "opal3d/inventory.h"
#include "opal3d/oddi.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "opal3d/screenshot.h"
#include "platform/driver_library.h"
#include "platform/log.h"
#include "support/frame_compare.h"
#include "support/reference_frame.h"
#include "support/wait_for.h"

namespace {

const std::string kFixtures = GLACIER_MOVIE_FIXTURES;

class MovieGlueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(platform::DriverLibrary::PathFor("oddisftr")))
      GTEST_SKIP() << "the software render driver is not built";
    platform::SetLogQuiet(true);
    opal3d::tDisplayParams params;
    params.driver = "oddisftr";
    params.setup = OddiDisplaySetup{640, 480, 16, 1, 0, 0, 0, 0};
    opal3d::InitRenderDriver(params);
    ASSERT_TRUE(opal3d::IsRenderDriverReady());
    started_ = true;
  }
  void TearDown() override {
    if (!started_) return;
    glue_.Stop();
    opal3d::ShutdownRenderDriver();
    platform::SetLogQuiet(false);
  }
  // The front surface's pixel as 0xRRGGBB.
  static uint32_t Shown(int x, int y) {
    OddiSurface* front = opal3d::GetRenderDisplay()->GetFrontSurface();
    OddiSurfaceDesc desc{};
    front->GetDesc(&desc);
    const auto* base = static_cast<const uint8_t*>(front->Lock());
    uint32_t out = 0;
    opal3d::ConvertScreenLine(reinterpret_cast<const uint16_t*>(base + static_cast<size_t>(y) * desc.pitch) + x, &out,
                              1, desc);
    front->Unlock();
    return out & 0xFFFFFF;
  }
  static uint32_t State(uint32_t slot) {
    uint32_t state = 99;
    platform::MoviePlayer::GetState(slot, &state);
    return state;
  }

  bool started_ = false;
  render::MovieGlue glue_;
};

TEST_F(MovieGlueTest, ASmallPictureFillsTheDisplayUpright) {
  ASSERT_TRUE(glue_.Play((kFixtures + "/redblue.avi").c_str()));
  ASSERT_TRUE(glue_.IsPlaying());
  // The one picture shows at the first Update after it is decoded.
  ASSERT_TRUE(support::WaitFor([&] {
    glue_.Update();
    return Shown(320, 60) != 0;
  }));
  struct Probe {
    const char* where;
    int x, y;
    uint32_t rgb;
  } probes[] = {{"top left corner", 2, 2, 0xFF0000}, {"top right corner", 637, 2, 0xFF0000},
                {"upper middle", 320, 100, 0xFF0000}, {"lower middle", 320, 380, 0x0000FF},
                {"bottom left corner", 2, 477, 0x0000FF}, {"bottom right corner", 637, 477, 0x0000FF}};
  for (const Probe& p : probes) {
    const uint32_t rgb = Shown(p.x, p.y);
    for (int shift = 0; shift < 24; shift += 8)
      EXPECT_NEAR(static_cast<int>((rgb >> shift) & 255), static_cast<int>((p.rgb >> shift) & 255), 48)
          << p.where << std::hex << " shows " << rgb;
  }
}

TEST_F(MovieGlueTest, TheEndOfTheMovieLeavesItNotPlaying) {
  ASSERT_TRUE(glue_.Play((kFixtures + "/fixture.avi").c_str()));
  ASSERT_TRUE(support::WaitFor([&] {
    glue_.Update();
    return !glue_.IsPlaying();
  }));
  // Every slot is free again: a movie that did not open leaves nothing behind either.
  EXPECT_FALSE(glue_.Play((kFixtures + "/none.avi").c_str()));
  EXPECT_FALSE(glue_.IsPlaying());
  for (int i = 0; i < 4; ++i) {
    uint32_t slot = 99;
    platform::MoviePlayer::Init();
    EXPECT_EQ(platform::MoviePlayer::Open((kFixtures + "/fixture.avi").c_str(), &slot), 0);
  }
  for (uint32_t i = 0; i < 4; ++i) platform::MoviePlayer::Shutdown();
}

TEST_F(MovieGlueTest, LosingActivationPausesOnceAndRegainingItResumes) {
  ASSERT_TRUE(glue_.Play((kFixtures + "/fixture.avi").c_str()));
  const uint32_t slot = glue_.slot();
  glue_.SetActive(false);
  EXPECT_EQ(State(slot), platform::kMoviePaused);
  glue_.SetActive(false);
  EXPECT_EQ(State(slot), platform::kMoviePaused);
  glue_.Update();
  EXPECT_TRUE(glue_.IsPlaying()) << "a paused movie stays open";
  glue_.SetActive(true);
  EXPECT_EQ(State(slot), platform::kMovieRunning);
  glue_.SetActive(true);
  EXPECT_EQ(State(slot), platform::kMovieRunning);
}

// The movie clock moved by the test, one picture at a time; the player's own clock again
// when the test ends.
class StepClock final : public platform::MovieClock {
 public:
  StepClock() { platform::MoviePlayer::SetClock(this); }
  ~StepClock() override { platform::MoviePlayer::SetClock(nullptr); }
  int64_t NowMicros() override { return now.load(); }
  std::atomic<int64_t> now{0};
};

// The default opening movie's hundredth picture (four seconds in: the rink with the title
// over it and the face-off caption below) as the display shows it, at a quarter of its
// size, against its reference.
TEST_F(MovieGlueTest, TheOpeningMoviesTitlePictureMatchesItsReference) {
  StepClock clock;
  ASSERT_TRUE(glue_.Play((std::string(GLACIER_DATA_DIR) + "/art/movies/hockeyopening.avi").c_str()));
  constexpr int kPicture = 100;
  constexpr int64_t kStep = 40000;  // 25 pictures a second
  for (int shown = 0; shown < kPicture;) {
    uint32_t fresh = 0;
    ASSERT_TRUE(support::WaitFor([&] {
      platform::MoviePlayer::HasNewFrame(glue_.slot(), &fresh);
      return fresh != 0;
    })) << "picture " << shown;
    glue_.Update();
    if (++shown < kPicture) clock.now += kStep;
  }
  test_support::RgbImage small(160, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) {
          const uint32_t rgb = Shown(4 * x + dx, 4 * y + dy);
          for (int k = 0; k < 3; ++k) sum[k] += (rgb >> (16 - 8 * k)) & 255;
        }
      for (int k = 0; k < 3; ++k) small.At(x, y)[k] = static_cast<uint8_t>(sum[k] / 16);
    }
  render_test::CheckReference("opening_movie_title", small, 16, 40);
}

// A picture of w x h 16-bit pixels, bottom row first, each pixel its (row from the top) * 16 + column.
std::vector<uint16_t> Picture(uint32_t w, uint32_t h) {
  std::vector<uint16_t> p(static_cast<size_t>(w) * h);
  for (uint32_t row = 0; row < h; ++row)
    for (uint32_t col = 0; col < w; ++col) p[static_cast<size_t>(h - 1 - row) * w + col] = static_cast<uint16_t>(row * 16 + col);
  return p;
}

TEST(MovieFrameCopy, ClipsToTheSurfaceKeepsEachPitchAndDropsAnotherFormat) {
  OddiSurfaceDesc surface{};
  surface.width = 4;
  surface.height = 3;
  surface.bitsPerPixel = 16;
  surface.pitch = 12;  // 6 pixels a row: two of padding
  surface.format = kOddiFormatRGB565;
  struct Case {
    const char* what;
    uint32_t w, h, format;
    bool copied;
  } cases[] = {
      {"larger picture: its top left part", 8, 6, platform::kMovieFormat565, true},
      {"smaller picture: all of it", 2, 2, platform::kMovieFormat565, true},
      {"another format", 4, 3, platform::kMovieFormat8888, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint16_t> picture = Picture(c.w, c.h);
    // The surface with a guard row behind it.
    std::vector<uint16_t> memory(6 * 4, 0xEEEE);
    const platform::MovieFrameDesc desc{c.format, c.w * 2, c.w, c.h};
    EXPECT_EQ(render::CopyMovieFrame(picture.data(), desc, c.format == platform::kMovieFormat8888 ? 0 : c.format,
                                     memory.data(), surface),
              c.copied);
    for (uint32_t row = 0; row < 4; ++row)
      for (uint32_t col = 0; col < 6; ++col) {
        const bool inside = c.copied && row < std::min(c.h, 3u) && col < std::min(c.w, 4u);
        EXPECT_EQ(memory[row * 6 + col], inside ? row * 16 + col : 0xEEEE) << row << "," << col;
      }
  }
}

}  // namespace
