#pragma once
// The sound-buffer device: our stand-in for DirectSound. SoundOutput is the
// device with its output (primary) format; SoundBuffer is a secondary buffer
// with its own cursor, format, volume, pan and frequency. Every playing buffer
// is resampled with linear interpolation into the output format and summed in
// 32 bits, saturated to 16, by the sink's pull (SDL's audio callback, or the
// capture sink on demand). The operation names are DirectSound's, so the sound
// library reads as the game's own code does.
//
// Data races are excluded by construction: Lock hands out a staging copy of the
// region and Unlock copies it back under the device mutex, which the mixer also
// holds for each pass, so a lock may be taken on one thread and released on
// another. The mixer never takes the game's sound lock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/sound/audio_sink.h"
#include "platform/sound/wave_format.h"

namespace platform {

inline constexpr int kSoundOk = 0;
inline constexpr int kSoundError = -1;

// Buffer description flags (DSBCAPS_*).
inline constexpr std::uint32_t kBufferPrimary = 0x01;
inline constexpr std::uint32_t kBufferStatic = 0x02;
inline constexpr std::uint32_t kBufferLocHardware = 0x04;
inline constexpr std::uint32_t kBufferLocSoftware = 0x08;
inline constexpr std::uint32_t kBufferCtrl3D = 0x10;
inline constexpr std::uint32_t kBufferCtrlFrequency = 0x20;
inline constexpr std::uint32_t kBufferCtrlPan = 0x40;
inline constexpr std::uint32_t kBufferCtrlVolume = 0x80;
// Play flag (DSBPLAY_LOOPING) and status bits (DSBSTATUS_*).
inline constexpr std::uint32_t kPlayLooping = 0x01;
inline constexpr std::uint32_t kStatusPlaying = 0x01;
inline constexpr std::uint32_t kStatusLooping = 0x04;
// Lock flags (DSBLOCK_*).
inline constexpr std::uint32_t kLockFromWriteCursor = 0x01;
inline constexpr std::uint32_t kLockEntireBuffer = 0x02;
// Speaker configuration (DSSPEAKER_STEREO).
inline constexpr std::uint32_t kSpeakerStereo = 4;
// Ranges of the buffer parameters.
inline constexpr int kVolumeMin = -10000;
inline constexpr int kVolumeMax = 0;
inline constexpr int kPanLeft = -10000;
inline constexpr int kPanRight = 10000;
inline constexpr std::uint32_t kFrequencyMin = 100;
inline constexpr std::uint32_t kFrequencyMax = 100000;
inline constexpr std::uint32_t kFrequencyOriginal = 0;

struct SoundCaps {
  std::uint32_t free_hw_mixing_all_buffers = 0;
  std::uint32_t free_hw_3d_all_buffers = 0;
};

struct SoundBufferDesc {
  std::uint32_t flags = 0;
  std::uint32_t buffer_bytes = 0;
  WaveFormat format;
};

struct SoundBufferCaps {
  std::uint32_t flags = 0;
  std::uint32_t buffer_bytes = 0;
};

// What the output has played since it was made: frames mixed, and the peak and
// the sum of squares of each channel (the probe prints peak and RMS).
struct OutputMeter {
  std::uint64_t frames = 0;
  int peak[2] = {0, 0};
  double sum_squares[2] = {0, 0};
};

class SoundOutput;
class Sound3DBuffer;

class SoundBuffer {
 public:
  // One or two regions of the buffer, as staging copies: the second is used
  // when the range wraps past the end. Fails, giving no region, for a range
  // outside the buffer.
  int Lock(std::uint32_t offset, std::uint32_t bytes, void** region1, std::uint32_t* bytes1, void** region2,
           std::uint32_t* bytes2, std::uint32_t flags);
  // Copies the staging regions of a Lock back into the buffer.
  int Unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2);
  int Play(std::uint32_t flags);
  int Stop();
  int SetCurrentPosition(std::uint32_t position);
  // The play cursor is the byte the mixer reads next; the write cursor equals it.
  int GetCurrentPosition(std::uint32_t* play, std::uint32_t* write);
  int GetStatus(std::uint32_t* status);
  int SetVolume(int volume);
  int GetVolume(int* volume);
  int SetPan(int pan);
  int GetPan(int* pan);
  int SetFrequency(std::uint32_t frequency);
  int GetFrequency(std::uint32_t* frequency);
  int GetCaps(SoundBufferCaps* caps);
  int GetFormat(WaveFormat* format);
  // No buffer here has a 3D interface.
  Sound3DBuffer* Get3DBuffer() { return nullptr; }
  // Ends this buffer (a duplicate keeps the shared data alive). Returns 0.
  std::uint32_t Release();

  // A read-only view of the data, for data that is no longer written.
  std::span<const std::uint8_t> Data() const;
  // Which stem of a capture this buffer plays into (a duplicate starts with
  // its original's).
  void SetStem(SoundStem stem);
  SoundStem stem();

 private:
  friend class SoundOutput;
  struct Staging {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint32_t offset = 0;
    std::uint32_t bytes1 = 0;
    std::uint32_t bytes2 = 0;
  };
  SoundBuffer(SoundOutput* output, const SoundBufferDesc& desc, std::shared_ptr<std::uint8_t[]> data,
              std::size_t size);
  void UpdateGains();  // under the device mutex

  SoundOutput* output_;
  std::uint32_t flags_;
  WaveFormat format_;
  std::shared_ptr<std::uint8_t[]> data_;  // shared with duplicates
  std::size_t size_;
  std::uint32_t frames_;
  // Under the device mutex:
  bool playing_ = false;
  bool looping_ = false;
  std::uint64_t position_ = 0;  // frame index in 32.32 fixed point
  int volume_ = 0;
  int pan_ = 0;
  std::uint32_t frequency_;
  float gain_left_ = 1.0f;
  float gain_right_ = 1.0f;
  SoundStem stem_ = SoundStem::kEffects;
  std::vector<Staging> stagings_;
};

class SoundOutput final : public FrameSource {
 public:
  // Opens the sink with the default output format (22050 Hz, 2 channels, 16
  // bits). Null when it does not open.
  static std::unique_ptr<SoundOutput> Create(std::unique_ptr<AudioSink> sink);
  ~SoundOutput() override;
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  int GetCaps(SoundCaps* caps);
  int GetSpeakerConfig(std::uint32_t* config);
  // The primary buffer's format: the output format.
  int GetFormat(WaveFormat* format);
  // PCM, 1 or 2 channels, 8 or 16 bits, 4000 to 192000 Hz; reopens the sink.
  int SetFormat(const WaveFormat& format);
  // Refuses a size of 0 or not a whole number of frames, and any format other
  // than playable PCM.
  int CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer);
  // The same on bytes the caller has already written, at least desc.buffer_bytes of
  // them, which the buffer shares instead of copying (no silence written first, no
  // staging copy of a Lock): a bank's samples are read into one block at once and
  // their buffers play from it. The block lives while any of its buffers does.
  int CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer, std::shared_ptr<std::uint8_t[]> bytes);
  // A new buffer on the original's data, with its own cursor and parameters.
  int DuplicateSoundBuffer(SoundBuffer* original, SoundBuffer** duplicate);
  // The application-active flag: an inactive output pauses the sink, so the
  // play cursors freeze.
  void SetActive(bool active);
  bool active() const;

  AudioSink* sink() { return sink_.get(); }
  OutputMeter Meter();

  void RenderFrames(std::uint8_t* out, std::size_t frames) override;
  // Each playing buffer is summed into its stem; the mix is the stems' sum, so
  // it is the same as without stems.
  void RenderFramesAndStems(std::uint8_t* out, std::uint8_t* const* stems, std::size_t frames) override;

 private:
  friend class SoundBuffer;
  explicit SoundOutput(std::unique_ptr<AudioSink> sink);
  void Render(std::uint8_t* out, std::uint8_t* const* stems, std::size_t frames);
  // Saturates the accumulated frames into out in the output format, metering
  // them when meter is given.
  void WriteFrames(const std::vector<std::int32_t>& accumulator, std::uint8_t* out, std::size_t frames,
                   OutputMeter* meter) const;
  void MixBuffer(SoundBuffer& buffer, std::size_t frames, std::int32_t* acc);
  void RemoveBuffer(SoundBuffer* buffer);

  std::mutex mutex_;  // the device mutex
  std::unique_ptr<AudioSink> sink_;
  WaveFormat format_;
  std::vector<SoundBuffer*> buffers_;  // owned; the playing ones are mixed
  std::vector<std::int32_t> accumulator_;
  std::vector<std::int32_t> stem_accumulators_[kSoundStemCount];
  OutputMeter meter_;
  bool active_ = true;
};

}  // namespace platform
