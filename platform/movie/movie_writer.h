#pragma once
// Writes a movie: AVI with MPEG-4 Part 2 video and 16-bit PCM sound. Encoding runs on
// one thread with bit-exact flags, so one FFmpeg build writes the same bytes for the
// same pictures and sound every time. The default movies and the test fixtures are
// made with it.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct MovieSettings {
  int width = 640;
  int height = 480;
  int frames_per_second = 25;
  int sound_rate = 22050;  // 0: no sound stream
  int sound_channels = 2;
  int quality = 3;  // the encoder's fixed quantiser, 1 (best) to 31
};

class MovieWriter {
 public:
  MovieWriter();
  ~MovieWriter();
  MovieWriter(const MovieWriter&) = delete;
  MovieWriter& operator=(const MovieWriter&) = delete;

  // False with a message in *error.
  bool Open(const std::string& path, const MovieSettings& settings, std::string* error);
  // One picture of width x height 0xAARRGGBB words, top row first.
  bool WriteFrame(const uint32_t* argb, std::string* error);
  // Interleaved 16-bit samples, `frames` of them per channel.
  bool WriteSound(const int16_t* samples, int frames, std::string* error);
  // Flushes the encoders and finishes the file.
  bool Close(std::string* error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
