#pragma once
// The movie player: up to four movies open at once, each in a slot with its own decode
// thread. Results are small codes, never exceptions:
//   0 success; 1 any other failure; 2 all four slots in use; 3 no video stream, no
//   allowed decoder, or the frame renderer not obtained; 4 not found; 5 the decode
//   thread did not start; 6 invalid argument; 7 not implemented, or a request in the
//   wrong state; 9 (cannot happen here: nothing puts a standard renderer back).
//
// A slot is free -> Open -> stopped (0) -> Run -> running (1) <-> Pause -> paused (2);
// Stop or the end of the movie -> stopped (and rewound); Close -> free.
//
// Movie files are outside input: they open only as local files ("file" protocol),
// only through the AVI demuxer, with a short list of decoders, frame sides up to 4096
// and a cap on queued sound. Any error ends the movie (the slot stops) and the
// program goes on.
#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr int kMovieSlots = 4;
inline constexpr uint32_t kMovieStopped = 0;
inline constexpr uint32_t kMovieRunning = 1;
inline constexpr uint32_t kMoviePaused = 2;

// Frame pixel formats of the frame renderer: 0 RGB565, 1 ARGB1555, 2 32-bit ARGB.
inline constexpr uint32_t kMovieFormat565 = 0;
inline constexpr uint32_t kMovieFormat1555 = 1;
inline constexpr uint32_t kMovieFormat8888 = 2;

// What LockFrame describes: the format number, the bytes per row, the width and the
// height in pixels. Rows arrive bottom row first.
struct MovieFrameDesc {
  uint32_t format = 0;
  uint32_t pitch = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// What an open movie holds.
struct MovieInfo {
  char container[32] = {};
  char video_codec[32] = {};
  char sound_codec[32] = {};  // empty: no sound stream
  int32_t width = 0;
  int32_t height = 0;
  int64_t duration_micros = 0;
  int32_t frames_per_second_num = 0;  // the video's frame rate as a fraction
  int32_t frames_per_second_den = 1;
  int32_t sound_rate = 0;
  int32_t sound_channels = 0;
};

// The playing time of a movie follows this clock (microseconds, monotonic); paused
// time is left out. Tests inject their own.
class MovieClock {
 public:
  virtual ~MovieClock() = default;
  virtual int64_t NowMicros() = 0;
};

class MoviePlayer {
 public:
  // Adds a user; the first frees all four slots.
  static int Init();
  // Removes a user; the last closes every open slot, waiting for its thread.
  static int Shutdown();
  static int Open(const char* file, uint32_t* slot);
  // Stops the movie, ends and joins its thread, frees the slot.
  static int Close(uint32_t slot);
  static int Run(uint32_t slot);
  static int Pause(uint32_t slot);
  // Stops and rewinds to the start.
  static int Stop(uint32_t slot);
  static int GetState(uint32_t slot, uint32_t* state);
  // 7 once the frame renderer is attached: ask before attaching.
  static int GetVideoSize(uint32_t slot, int32_t* width, int32_t* height);
  // Only while stopped (7 otherwise). Enabled, every frame shown is converted into the
  // format and kept for LockFrame; disabled, frames are decoded and dropped while the
  // sound plays.
  static int AttachTextureRenderer(uint32_t slot, uint32_t enable, uint32_t format);
  // The newest frame, held until UnlockFrame (the decode thread waits to publish the
  // next). 7 when no frame renderer is attached or no frame has been shown yet.
  static int LockFrame(uint32_t slot, const void** pixels, MovieFrameDesc* desc);
  static int UnlockFrame(uint32_t slot);
  static int HasNewFrame(uint32_t slot, uint32_t* flag);
  // An FFmpeg error (negative) as a result code: not found 4, invalid argument 6, not
  // implemented 7, anything else 1.
  static int MapResult(int error);

  // Frames come out at most this size (0: the video's own), scaled down keeping the
  // aspect. Only while stopped.
  static int SetFrameLimit(uint32_t slot, uint32_t max_width, uint32_t max_height);
  // The sound comes out as signed 16-bit samples at this rate and channel count
  // (default 22050 Hz stereo). Only while stopped.
  static int SetSoundFormat(uint32_t slot, uint32_t rate, uint32_t channels);
  // Takes up to `frames` queued sound frames; returns how many were taken.
  static size_t ReadSound(uint32_t slot, int16_t* out, size_t frames);
  // Sound frames queued and not yet read.
  static size_t QueuedSound(uint32_t slot);

  static int GetInfo(uint32_t slot, MovieInfo* info);

  // The clock every slot's playing time follows; null restores the monotonic clock.
  static void SetClock(MovieClock* clock);
};

}  // namespace platform
