#pragma once
// Plays one movie at a time for the renderer, on the window thread: each new picture
// of the movie player is copied into a display surface of the video's size and drawn
// over the whole display; the movie's sound streams into one secondary buffer of the
// sound output, refilled at each Update.
#include <cstdint>
#include <vector>

#include "platform/movie/movie_player.h"

class OddiSurface;
struct OddiSurfaceDesc;

namespace platform {
class SoundOutput;
class SoundBuffer;
}  // namespace platform

namespace render {

// Copies a movie picture (rows bottom first) into a locked top-down surface, upright:
// the picture's top row lands on the surface's top row. Each side keeps its own pitch;
// min(width) x min(height) pixels are copied, the picture's top kept when it is taller.
// A picture whose format is not `attached_format` is dropped (false).
bool CopyMovieFrame(const void* frame, const platform::MovieFrameDesc& frame_desc, uint32_t attached_format,
                    void* surface, const OddiSurfaceDesc& surface_desc);

// The frame renderer's format for a surface: 2 for 32 bits, 1 for the ARGB1555 layout,
// 0 otherwise.
uint32_t MovieFormatFor(const OddiSurfaceDesc& desc);

class MovieGlue {
 public:
  MovieGlue() = default;
  ~MovieGlue();
  MovieGlue(const MovieGlue&) = delete;
  MovieGlue& operator=(const MovieGlue&) = delete;

  // Where the movie's sound goes; null: the movie plays silent.
  void SetSoundOutput(platform::SoundOutput* output) { sound_output_ = output; }

  // Opens and runs the movie; any failure leaves it not playing with everything
  // released (false).
  bool Play(const char* file);
  bool IsPlaying() const { return playing_ != 0; }
  void Stop();
  // Once per drawn frame: a new picture is copied and drawn, and the display presented;
  // the sound is topped up; a movie that has stopped is closed.
  void Update();
  // Losing activation pauses the movie once; regaining it resumes it.
  void SetActive(bool active);

  // For tests: the slot of the playing movie.
  uint32_t slot() const { return slot_; }

 private:
  void Release();
  void RefillSound();

  uint32_t slot_ = 0;
  bool slot_open_ = false;
  uint8_t playing_ = 0;
  uint8_t paused_by_deactivation_ = 0;
  OddiSurface* texture_ = nullptr;
  uint32_t texture_width_ = 0;
  uint32_t texture_height_ = 0;
  uint32_t format_ = 0;
  int32_t source_[4] = {0, 0, 0, 0};
  int32_t dest_[4] = {0, 0, 0, 0};

  platform::SoundOutput* sound_output_ = nullptr;
  platform::SoundBuffer* sound_ = nullptr;
  uint32_t sound_bytes_ = 0;
  uint32_t sound_block_ = 4;
  uint32_t sound_write_ = 0;
  // The decoded samples of one refill; sized when the sound starts, so a frame allocates nothing.
  std::vector<int16_t> sound_samples_;
};

}  // namespace render
