// movie_probe: opens a movie through the game's movie player and prints what it holds
// and what decodes: container, codecs, size, duration, frames and sound frames.
// --frames DIR writes every decoded picture as a PNG, without a display; --play shows the
// movie in a window with its sound, as the game plays it (the movie glue on the software
// renderer).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "o3d/png_writer.h"
#include "opal3d/render_state.h"
#include "platform/log.h"
#include "platform/movie/movie_player.h"
#include "platform/sound/audio_sink.h"
#include "platform/sound/sound_output.h"
#include "platform/window.h"
#include "platform/window_message.h"
#include "render/movie_glue.h"

namespace {

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: movie_probe MOVIE [--frames FOLDER]\n"
               "       movie_probe MOVIE --play\n"
               "Prints the movie's container, codecs, picture size, duration, and the number of\n"
               "pictures and sound frames the game's movie player decodes from it. --frames writes\n"
               "each picture as FOLDER/frame_NNNN.png. Exit status 1 when the movie does not open\n"
               "(with the player's result code).\n"
               "--play shows the movie in a 640 x 480 window with its sound, through the game's own\n"
               "movie path on the software renderer, until it ends or a key or click skips it.\n");
}

// The probe moves the clock one picture at a time, so every picture is shown once.
class StepClock final : public platform::MovieClock {
 public:
  int64_t NowMicros() override { return now.load(); }
  // Atomic, so the main thread can advance it while another thread reads the time.
  std::atomic<int64_t> now{0};
};

// Waits up to a second of real time for the slot to show a new picture or stop.
bool WaitForFrameOrStop(uint32_t slot, bool* stopped) {
  // 2000 rounds of at least 500 microseconds make the second. Three outcomes are possible: true
  // for a picture, false with *stopped set at the end of the movie, and false with *stopped
  // untouched when time runs out. The caller must therefore set *stopped to false beforehand.
  for (int i = 0; i < 2000; ++i) {
    uint32_t flag = 0, state = 0;
    // The picture is asked for before the state, so one still waiting when the movie stops is
    // reported first.
    platform::MoviePlayer::HasNewFrame(slot, &flag);
    if (flag) return true;
    platform::MoviePlayer::GetState(slot, &state);
    if (state == platform::kMovieStopped) {
      *stopped = true;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

// The movie in a window with its sound, until it ends, a key or click skips it, or the
// window closes.
int Play(const std::string& path) {
  // Video, window and renderer start in this order because each needs the one before. An early
  // return undoes just what has been started.
  if (!platform::StartVideo()) {
    std::fprintf(stderr, "movie_probe: no display\n");
    return 1;
  }
  std::string error;
  std::unique_ptr<platform::Window> window = platform::Window::Create("movie_probe", 640, 480, &error);
  if (!window) {
    std::fprintf(stderr, "movie_probe: %s\n", error.c_str());
    platform::StopVideo();
    return 1;
  }
  window->Show();
  opal3d::tDisplayParams params;
  params.window = window->sdl_window();
  params.driver = "oddisftr";
  params.setup = OddiDisplaySetup{640, 480, 16, 1, 0, 0, 0, 0};
  opal3d::InitRenderDriver(params);
  int status = 0;
  if (!opal3d::IsRenderDriverReady()) {
    std::fprintf(stderr, "movie_probe: the software renderer does not start\n");
    // A renderer that fails to start does not return here: the status is kept and the shared
    // teardown below still runs.
    status = 1;
  } else {
    // No sound device: the movie plays silent.
    std::unique_ptr<platform::SoundOutput> sound = platform::SoundOutput::Create(std::make_unique<platform::SdlAudioSink>());
    // A null output is allowed from here on; sound.get() then passes null to the glue.
    if (sound) sound->SetActive(true);
    render::MovieGlue glue;
    // The glue gets a plain pointer and does not own the output. Since sound is declared before
    // glue, it is destroyed after it.
    glue.SetSoundOutput(sound.get());
    if (!glue.Play(path.c_str())) {
      std::fprintf(stderr, "movie_probe: %s does not play\n", path.c_str());
      status = 1;
    }
    std::vector<platform::WindowMessage> messages;
    while (glue.IsPlaying()) {
      messages.clear();
      window->Pump(messages);
      // Closing the window, any key and a left click all end the movie alike.
      for (const platform::WindowMessage& m : messages)
        if (m.message == platform::msg::kQuit || m.message == platform::msg::kClose ||
            m.message == platform::msg::kKeyDown || m.message == platform::msg::kLButtonDown)
          glue.Stop();
      glue.Update();
      // A short pause keeps the loop from spinning, at no more than about 200 updates a second.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    glue.Stop();
  }
  // By now the glue and the sound output have gone out of scope. The renderer goes before the
  // window because it was given that window's SDL handle.
  opal3d::ShutdownRenderDriver();
  window.reset();
  platform::StopVideo();
  return status;
}

}  // namespace

// Returns 0 on success, 1 when something does not open or start, and 2 for a wrong command line.
int main(int argc, char** argv) {
  std::string path, frames_dir;
  bool play = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    if (arg == "--play") {
      play = true;
    } else if (arg == "--frames" && i + 1 < argc) {
      // The test above makes sure a folder follows; a trailing --frames, like a second movie name,
      // falls through to the usage text.
      frames_dir = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && path.empty()) {
      path = arg;
    } else {
      Usage(stderr);
      return 2;
    }
  }
  if (path.empty()) {
    Usage(stderr);
    return 2;
  }
  if (play) {
    if (!frames_dir.empty()) {
      Usage(stderr);
      return 2;
    }
    // No step clock is set on this path, because the movie has to run in real time.
    platform::MoviePlayer::Init();
    const int status = Play(path);
    platform::MoviePlayer::Shutdown();
    return status;
  }
  if (!frames_dir.empty()) std::filesystem::create_directories(frames_dir);

  StepClock clock;
  // The player keeps a pointer to this local clock, so each way out below resets it to null after
  // Shutdown.
  platform::MoviePlayer::SetClock(&clock);
  platform::MoviePlayer::Init();
  uint32_t slot = 0;
  const int rc = platform::MoviePlayer::Open(path.c_str(), &slot);
  if (rc != 0) {
    std::fprintf(stderr, "movie_probe: %s does not open (code %d)\n", path.c_str(), rc);
    platform::MoviePlayer::Shutdown();
    platform::MoviePlayer::SetClock(nullptr);
    return 1;
  }
  platform::MovieInfo info;
  platform::MoviePlayer::GetInfo(slot, &info);
  std::printf("container: %s\nvideo: %s %dx%d at %d/%d frames/s\n", info.container, info.video_codec, info.width,
              info.height, info.frames_per_second_num, info.frames_per_second_den);
  if (info.sound_codec[0]) {
    std::printf("sound: %s %d Hz, %d channels\n", info.sound_codec, info.sound_rate, info.sound_channels);
  } else {
    std::printf("sound: none\n");
  }
  std::printf("duration: %.3f s\n", static_cast<double>(info.duration_micros) / 1e6);

  // Asks for 32-bit pixels, which the row copy below relies on when it reads them as uint32_t.
  platform::MoviePlayer::AttachTextureRenderer(slot, 1, platform::kMovieFormat8888);
  // Fixes the sound at two channels and 22050 Hz, to agree with the buffer size below and the rate
  // printed at the end.
  platform::MoviePlayer::SetSoundFormat(slot, 22050, 2);
  // Length of one picture in microseconds: 25/1 gives 40000, 30000/1001 gives 33366 after rounding
  // down. Without a known rate, 40000 is used. The LL constant keeps the product in 64 bits.
  const int64_t step = info.frames_per_second_num > 0
                           ? 1000000LL * info.frames_per_second_den / info.frames_per_second_num
                           : 40000;
  platform::MoviePlayer::Run(slot);
  int frames = 0;
  uint64_t sound_frames = 0;
  // Room for 4096 sound frames of two samples; ReadSound is given and returns frames, not samples.
  std::vector<int16_t> sound(4096 * 2);
  bool stopped = false;
  while (!stopped) {
    if (WaitForFrameOrStop(slot, &stopped)) {
      const void* pixels = nullptr;
      platform::MovieFrameDesc desc;
      // A picture that cannot be locked is neither counted nor unlocked, yet the clock still moves
      // on, so the loop does not wait on it for ever.
      if (platform::MoviePlayer::LockFrame(slot, &pixels, &desc) == 0) {
        if (!frames_dir.empty()) {
          std::vector<uint32_t> argb(static_cast<size_t>(desc.width) * desc.height);
          // Copied row by row because pitch is the distance between rows in bytes and may be
          // larger than width * 4.
          for (uint32_t row = 0; row < desc.height; ++row) {
            const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + row * desc.pitch);
            std::copy_n(src, desc.width, argb.begin() + static_cast<ptrdiff_t>(row) * desc.width);
          }
          char name[64];
          // Numbered by the pictures counted so far, so the first file is frame_0000.png; the
          // leading slash joins it to the folder.
          std::snprintf(name, sizeof name, "/frame_%04d.png", frames);
          std::string error;
          o3d::PngOptions options;
          options.colour = o3d::PngColour::kRgb;
          // A failed write is reported, but the picture still counts and the exit status does not
          // change.
          if (!o3d::WritePngFile(frames_dir + name, argb, static_cast<int>(desc.width), static_cast<int>(desc.height),
                                 options, &error))
            std::fprintf(stderr, "movie_probe: %s\n", error.c_str());
        }
        platform::MoviePlayer::UnlockFrame(slot);
        ++frames;
      }
      // Time moves only once the picture has been dealt with, so a slow PNG write cannot make the
      // player skip one.
      clock.now += step;
    } else if (!stopped) {
      // No picture came in time: let the clock run on.
      clock.now += step;
    }
    // Runs on every pass, including the one that finds the movie stopped, so the last stretch of
    // sound is counted too.
    size_t got = 0;
    while ((got = platform::MoviePlayer::ReadSound(slot, sound.data(), 4096)) > 0) sound_frames += got;
  }
  std::printf("pictures decoded: %d\nsound frames decoded: %" PRIu64 " (at 22050 Hz)\n", frames, sound_frames);
  platform::MoviePlayer::Close(slot);
  platform::MoviePlayer::Shutdown();
  platform::MoviePlayer::SetClock(nullptr);
  return 0;
}
