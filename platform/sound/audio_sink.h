#pragma once
// Audio sinks: where the sound-buffer device's mixed output goes. The SDL sink
// plays it on the sound card, the null sink discards it, and the capture sink
// renders frames on demand for tests and tools.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/wave_format.h"

namespace platform {

// What a sound is part of, so a capture can be split by it: each buffer's
// creator tags it; an untagged buffer counts as an effect.
enum class SoundStem : std::uint8_t { kEffects, kCrowd, kMusic, kSpeech };
inline constexpr std::size_t kSoundStemCount = 4;
// "effects", "crowd", "music" or "speech".
const char* SoundStemName(SoundStem stem);

// Produces mixed frames in the format the sink was opened with.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual void RenderFrames(std::uint8_t* out, std::size_t frames) = 0;
  // The mix into out and each stem's share of it into stems[stem], every one
  // pre-filled with silence. A source that keeps no stems leaves them silent.
  virtual void RenderFramesAndStems(std::uint8_t* out, std::uint8_t* const* stems, std::size_t frames) {
    (void)stems;
    RenderFrames(out, frames);
  }
};

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Starts pulling frames of exactly this format from source (paused until
  // SetPaused(false)). False when the output cannot be opened with it.
  virtual bool Open(const WaveFormat& format, FrameSource* source) = 0;
  // Stops pulling; no RenderFrames call runs after it returns.
  virtual void Close() = 0;
  // A paused sink pulls nothing, so the play cursors stand still.
  virtual void SetPaused(bool paused) = 0;
  virtual const char* Name() const = 0;
};

// Plays through an SDL audio device opened with the output format and no
// allowed changes, so SDL converts to whatever the hardware wants. An empty
// driver name takes SDL's choice (SDL_AUDIODRIVER); a named one must exist.
class SdlAudioSink : public AudioSink {
 public:
  explicit SdlAudioSink(std::string driver = {});
  ~SdlAudioSink() override;
  bool Open(const WaveFormat& format, FrameSource* source) override;
  void Close() override;
  void SetPaused(bool paused) override;
  const char* Name() const override { return "sdl"; }
  // Why the last Open failed.
  const std::string& LastError() const { return error_; }

  struct State;

 private:
  std::unique_ptr<State> state_;
  std::string driver_;
  std::string error_;
};

// Accepts any format and pulls nothing.
class NullSink : public AudioSink {
 public:
  bool Open(const WaveFormat&, FrameSource*) override { return true; }
  void Close() override {}
  void SetPaused(bool) override {}
  const char* Name() const override { return "null"; }
};

// Renders on request: Render(n) pulls n frames from the source on the calling
// thread (silence, with no cursor moving, while paused or closed).
class CaptureSink : public AudioSink {
 public:
  bool Open(const WaveFormat& format, FrameSource* source) override;
  void Close() override;
  void SetPaused(bool paused) override { paused_ = paused; }
  const char* Name() const override { return "capture"; }

  std::vector<std::uint8_t> Render(std::size_t frames);
  // The same, with each stem's share of the mix rendered into stems.
  using StemBlocks = std::array<std::vector<std::uint8_t>, kSoundStemCount>;
  std::vector<std::uint8_t> Render(std::size_t frames, StemBlocks& stems);
  const WaveFormat& format() const { return format_; }

 private:
  WaveFormat format_;
  FrameSource* source_ = nullptr;
  std::atomic<bool> paused_{true};
};

}  // namespace platform
