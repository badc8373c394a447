// The opening movie's pictures: decoded alone, against decoded, converted to the display's
// 16-bit layout, copied into a surface and drawn over the display by the movie glue on the
// software driver (off-screen), in the same run. Goal: the whole path at most 1.25 times
// decoding alone. Each benchmark reports the pictures per second it reaches (the movie
// plays at 25).
//
// A stepping clock moves one picture at a time, so every picture is decoded and shown once
// and neither run waits for real time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "opal3d/render_state.h"
#include "platform/log.h"
#include "platform/movie/movie_player.h"
#include "render/movie_glue.h"

namespace {

const std::string kMovie = std::string(GLACIER_DATA_DIR) + "/art/movies/hockeyopening.avi";

class StepClock final : public platform::MovieClock {
 public:
  int64_t NowMicros() override { return now.load(); }
  std::atomic<int64_t> now{0};
};

uint32_t State(uint32_t slot) {
  uint32_t state = platform::kMovieStopped;
  platform::MoviePlayer::GetState(slot, &state);
  return state;
}

int64_t PictureStep(uint32_t slot) {
  platform::MovieInfo info;
  platform::MoviePlayer::GetInfo(slot, &info);
  return info.frames_per_second_num > 0 ? 1000000LL * info.frames_per_second_den / info.frames_per_second_num : 40000;
}

// Every picture decoded into the player's own 32-bit layout, locked and let go.
void BM_MovieDecode(benchmark::State& state) {
  StepClock clock;
  platform::MoviePlayer::SetClock(&clock);
  platform::MoviePlayer::Init();
  int64_t pictures = 0;
  for (auto _ : state) {
    clock.now = 0;
    uint32_t slot = 0;
    if (platform::MoviePlayer::Open(kMovie.c_str(), &slot) != 0) {
      state.SkipWithError("the opening movie does not open");
      break;
    }
    platform::MoviePlayer::AttachTextureRenderer(slot, 1, platform::kMovieFormat8888);
    const int64_t step = PictureStep(slot);
    platform::MoviePlayer::Run(slot);
    while (State(slot) != platform::kMovieStopped) {
      uint32_t fresh = 0;
      platform::MoviePlayer::HasNewFrame(slot, &fresh);
      if (!fresh) {
        std::this_thread::yield();
        continue;
      }
      const void* pixels = nullptr;
      platform::MovieFrameDesc desc;
      if (platform::MoviePlayer::LockFrame(slot, &pixels, &desc) == 0) {
        benchmark::DoNotOptimize(pixels);
        platform::MoviePlayer::UnlockFrame(slot);
        ++pictures;
      }
      clock.now += step;
    }
    platform::MoviePlayer::Close(slot);
  }
  platform::MoviePlayer::Shutdown();
  platform::MoviePlayer::SetClock(nullptr);
  state.counters["pictures_per_s"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovieDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game's path: the movie glue on a 640 x 480 16-bit software display, each new
// picture converted, copied and drawn, and the display presented.
void BM_MovieGlueOnSoftwareDisplay(benchmark::State& state) {
  platform::SetLogQuiet(true);
  opal3d::tDisplayParams params;
  params.driver = "oddisftr";
  params.setup = OddiDisplaySetup{640, 480, 16, 1, 0, 0, 0, 0};
  opal3d::InitRenderDriver(params);
  if (!opal3d::IsRenderDriverReady()) {
    state.SkipWithError("the software driver does not start");
    platform::SetLogQuiet(false);
    return;
  }
  StepClock clock;
  platform::MoviePlayer::SetClock(&clock);
  int64_t pictures = 0;
  for (auto _ : state) {
    clock.now = 0;
    render::MovieGlue glue;
    if (!glue.Play(kMovie.c_str())) {
      state.SkipWithError("the opening movie does not play");
      break;
    }
    const int64_t step = PictureStep(glue.slot());
    while (glue.IsPlaying()) {
      uint32_t fresh = 0;
      platform::MoviePlayer::HasNewFrame(glue.slot(), &fresh);
      if (!fresh && State(glue.slot()) != platform::kMovieStopped) {
        std::this_thread::yield();
        continue;
      }
      glue.Update();
      if (fresh) {
        ++pictures;
        clock.now += step;
      }
    }
  }
  platform::MoviePlayer::SetClock(nullptr);
  opal3d::ShutdownRenderDriver();
  platform::SetLogQuiet(false);
  state.counters["pictures_per_s"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovieGlueOnSoftwareDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
