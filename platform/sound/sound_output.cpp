/*
 * Mixes PCM buffers into the stream that an audio sink pulls. A pull enters through RenderFrames
 * or RenderFramesAndStems and reaches Render, which resamples the playing buffers through
 * MixBuffer and MixInto into 32-bit sums; WriteFrames then clips these to the output format. One
 * mutex in SoundOutput guards the buffers' changing state, the buffer list, the format and the
 * meter, because a sink may pull on a thread of its own. Sink calls are made with that mutex
 * released. SoundOutput owns its buffers: Release or the output's destructor deletes them.
 */
#include "platform/sound/sound_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// DirectSound's largest buffer; bank files ask for sizes, so cap what they get.
constexpr std::uint32_t kMaxBufferBytes = 0x0FFFFFFF;

// Half away from zero, whatever the calling thread's rounding mode.
inline std::int32_t RoundHalfAway(float x) { return static_cast<std::int32_t>(x >= 0.0f ? x + 0.5f : x - 0.5f); }

// 10^(hundredths of a dB / 2000); -10000 and below is exact silence.
float Amplitude(int hundredths) {
  if (hundredths <= kVolumeMin) return 0.0f;
  // For example -2000 gives 10^-1, a gain of 0.1, and -600 gives about 0.5.
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// Clips instead of letting the cast wrap: 40000 becomes 32767, not -25536.
inline std::int16_t Saturate16(std::int32_t v) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}

template <int kBits>
inline float SampleAt(const std::uint8_t* pcm, std::size_t index) {
  // Unsigned 8-bit samples are brought to the 16-bit scale, so both depths mix at the same level:
  // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
  if constexpr (kBits == 8) {
    return static_cast<float>((static_cast<int>(pcm[index]) - 128) * 256);
  } else {
    // Put together from bytes, low one first, so neither the alignment of the data nor the host's
    // byte order matters.
    const std::uint8_t* p = pcm + index * 2;
    return static_cast<float>(static_cast<std::int16_t>(p[0] | (p[1] << 8)));
  }
}

// A working copy of one buffer's play state for the length of a render. `position` and `step`
// count source frames in 32.32 fixed point: the high 32 bits are the frame index, the low 32 the
// fraction, so 5.5 frames is (5 << 32) + (1 << 31). Between output frames the position stays below
// frames << 32.
struct MixState {
  const std::uint8_t* pcm;
  std::uint32_t frames;
  std::uint64_t position;
  std::uint64_t step;
  bool looping;
  bool playing;
  float gain_left;
  float gain_right;
};

// The interpolated samples of a run of output frames, gathered before they are scaled:
// a and b are the samples at and after each frame's position (left, right interleaved
// for a stereo source), fraction the position's low 32 bits.
constexpr std::size_t kRunFrames = 64;

// Two entries per frame, left then right, even for a mono source. The 16-byte alignment is
// required by the aligned loads in ScaleInto.
struct Gathered {
  alignas(16) std::int32_t a[kRunFrames * 2];
  alignas(16) std::int32_t b[kRunFrames * 2];
  alignas(16) std::uint32_t fraction[kRunFrames * 2];
};

template <int kBits>
inline std::int32_t RawSample(const std::uint8_t* pcm, std::size_t index) {
  // The same values as SampleAt, kept as integers so that ScaleInto can convert four at a time.
  if constexpr (kBits == 8) {
    return (static_cast<int>(pcm[index]) - 128) * 256;
  } else {
    const std::uint8_t* p = pcm + index * 2;
    return static_cast<std::int16_t>(p[0] | (p[1] << 8));
  }
}

// acc += round(lerp(a, b, fraction) * gain) for `count` samples whose gains alternate
// left, right (count even). The arithmetic is the scalar one's, step for step: the
// fraction is the u32 made float and scaled by 2^-32, the lerp a + (b - a) * f, the
// rounding half away from zero; no fused multiply-add, so every lane rounds alike.
inline void ScaleInto(const std::int32_t* a, const std::int32_t* b, const std::uint32_t* fraction, float gain_left,
                      float gain_right, std::int32_t* acc, std::size_t count) {
  constexpr float kFraction = 1.0f / 4294967296.0f;
  std::size_t i = 0;
#if defined(__SSE2__)
  // The lanes repeat left, right, which matches the interleaved samples as long as each group
  // starts at an even index.
  const __m128 gain = _mm_setr_ps(gain_left, gain_right, gain_left, gain_right);
  const __m128 scale = _mm_set1_ps(kFraction);
  const __m128 shift16 = _mm_set1_ps(65536.0f);
  const __m128i low16 = _mm_set1_epi32(0xFFFF);
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 minus_half = _mm_set1_ps(-0.5f);
  const __m128 zero = _mm_setzero_ps();
  // Takes whole groups of four and leaves a remainder to the scalar loop: a count of 70 gives 17
  // groups and 2 samples.
  for (; i + 4 <= count; i += 4) {
    const __m128i bits = _mm_load_si128(reinterpret_cast<const __m128i*>(fraction + i));
    // u32 to float, rounded once: both halves are exact, so is their scaled sum's rounding.
    const __m128 hi = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(bits, 16)), shift16);
    // SSE2 converts signed words only, so a fraction of 0x80000000 or more would turn negative if
    // converted whole. Split in halves, 0x80000000 gives hi 2^31 and lo 0, and f becomes 0.5.
    const __m128 lo = _mm_cvtepi32_ps(_mm_and_si128(bits, low16));
    const __m128 f = _mm_mul_ps(_mm_add_ps(hi, lo), scale);
    const __m128 va = _mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(a + i)));
    const __m128 vb = _mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(b + i)));
    const __m128 v = _mm_mul_ps(_mm_add_ps(va, _mm_mul_ps(_mm_sub_ps(vb, va), f)), gain);
    const __m128 up = _mm_cmpge_ps(v, zero);
    // Picks +0.5 or -0.5 by the sign of each lane, without a branch. The conversion after it
    // truncates toward zero, so 2.5 goes to 3 and -2.5 to -3, as in RoundHalfAway.
    const __m128 rounding = _mm_or_ps(_mm_and_ps(up, half), _mm_andnot_ps(up, minus_half));
    const __m128i r = _mm_cvttps_epi32(_mm_add_ps(v, rounding));
    __m128i* out = reinterpret_cast<__m128i*>(acc + i);
    // The accumulator is loaded and stored unaligned, because a run may start at any output frame.
    _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), r));
  }
#endif
  // Does all the work without SSE2, and the remainder with it. The groups leave i a multiple of
  // four, so even indices are still left samples.
  for (; i < count; ++i) {
    const float f = static_cast<float>(fraction[i]) * kFraction;
    const float va = static_cast<float>(a[i]);
    const float v = (va + (static_cast<float>(b[i]) - va) * f) * (i % 2 == 0 ? gain_left : gain_right);
    acc[i] += RoundHalfAway(v);
  }
}

// Gathers `count` frames from s.position on, none of whose next sample wraps or ends
// (index + 1 < frames), advancing the position.
template <int kBits, int kChannels>
inline void Gather(MixState& s, Gathered& g, std::size_t count) {
  std::uint64_t position = s.position;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t index = static_cast<std::size_t>(position >> 32);
    const auto fraction = static_cast<std::uint32_t>(position);
    if constexpr (kChannels == 1) {
      // A mono sample is doubled into the left and right slots, so ScaleInto can apply the two
      // gains the same way for either kind of source.
      const std::int32_t a = RawSample<kBits>(s.pcm, index);
      const std::int32_t b = RawSample<kBits>(s.pcm, index + 1);
      g.a[2 * i] = g.a[2 * i + 1] = a;
      g.b[2 * i] = g.b[2 * i + 1] = b;
    } else {
      // Stereo samples are interleaved, so the following frame's left and right lie two entries
      // further on.
      g.a[2 * i] = RawSample<kBits>(s.pcm, index * 2);
      g.a[2 * i + 1] = RawSample<kBits>(s.pcm, index * 2 + 1);
      g.b[2 * i] = RawSample<kBits>(s.pcm, index * 2 + 2);
      g.b[2 * i + 1] = RawSample<kBits>(s.pcm, index * 2 + 3);
    }
    g.fraction[2 * i] = g.fraction[2 * i + 1] = fraction;
    position += s.step;
  }
  s.position = position;
}

// One output frame the careful way: the next sample may wrap to the start (looping) or
// repeat the last (not looping), and the position may reach the end. False when a
// buffer that is not looping has ended (it stops and rewinds).
template <int kBits, int kChannels>
inline bool MixOne(MixState& s, std::int32_t* acc) {
  constexpr float kFraction = 1.0f / 4294967296.0f;
  const std::uint64_t end = static_cast<std::uint64_t>(s.frames) << 32;
  const std::uint32_t index = static_cast<std::uint32_t>(s.position >> 32);
  const float frac = static_cast<float>(s.position & 0xFFFFFFFFu) * kFraction;
  std::uint32_t next = index + 1;
  // At index 9 of 10 frames a looping buffer blends toward frame 0. One that isn't looping blends
  // the last sample with itself and so holds its level.
  if (next >= s.frames) next = s.looping ? 0 : index;
  float left, right;
  if constexpr (kChannels == 1) {
    const float a = SampleAt<kBits>(s.pcm, index);
    const float v = a + (SampleAt<kBits>(s.pcm, next) - a) * frac;
    left = v;
    right = v;
  } else {
    const float a0 = SampleAt<kBits>(s.pcm, std::size_t{index} * 2);
    const float a1 = SampleAt<kBits>(s.pcm, std::size_t{index} * 2 + 1);
    left = a0 + (SampleAt<kBits>(s.pcm, std::size_t{next} * 2) - a0) * frac;
    right = a1 + (SampleAt<kBits>(s.pcm, std::size_t{next} * 2 + 1) - a1) * frac;
  }
  // Each buffer's share is rounded before it is added, here as in ScaleInto, so the integer sum
  // doesn't depend on the order of the buffers.
  acc[0] += RoundHalfAway(left * s.gain_left);
  acc[1] += RoundHalfAway(right * s.gain_right);
  s.position += s.step;
  if (s.position >= end) {
    if (!s.looping) {
      s.playing = false;
      s.position = 0;
      return false;
    }
    // Keeps the overshoot, so the loop stays in time: with 10 frames, 9.5 plus a step of 1 gives
    // 10.5 and goes on at 0.5. The remainder also covers a step longer than the whole buffer.
    s.position %= end;
  }
  return true;
}

// Resamples one buffer with linear interpolation and adds it to the stereo
// accumulator; a buffer that is not looping stops at its end and rewinds. Frames whose
// next sample lies inside the buffer go in runs: gathered, then scaled four samples at a
// time; only the frames at the buffer's last sample take the careful path.
template <int kBits, int kChannels>
void MixInto(MixState& s, std::int32_t* acc, std::size_t n) {
  // Positions below `safe` have their next sample inside the buffer.
  const std::uint64_t safe = s.frames > 1 ? static_cast<std::uint64_t>(s.frames - 1) << 32 : 0;
  const std::uint64_t end = static_cast<std::uint64_t>(s.frames) << 32;
  Gathered g;
  std::size_t i = 0;
  while (i < n) {
    // A zero step would divide by zero below, so it goes the careful way. A buffer of one frame
    // has `safe` 0 and takes that way throughout.
    if (s.position < safe && s.step > 0) {
      // Frames k with position + k * step < safe.
      const std::uint64_t room = (safe - s.position + s.step - 1) / s.step;
      // Bounded by the source, the output left to fill and the size of Gathered. With 100 source
      // frames at a step of exactly one, the runs are 64 and 35 frames, and frame 99 goes to
      // MixOne.
      const std::size_t run = static_cast<std::size_t>(std::min<std::uint64_t>({room, n - i, kRunFrames}));
      Gather<kBits, kChannels>(s, g, run);
      ScaleInto(g.a, g.b, g.fraction, s.gain_left, s.gain_right, acc + 2 * i, 2 * run);
      i += run;
      // The run's last step may pass the end (a step above one frame).
      if (s.position >= end) {
        if (!s.looping) {
          s.playing = false;
          s.position = 0;
          return;
        }
        // With 10 frames and a step of two, a run reads 0, 2, 4, 6 and 8 and lands on 10, which
        // wraps to 0 here.
        s.position %= end;
      }
      continue;
    }
    // On false the buffer has ended, and the rest of the accumulator keeps what the other buffers
    // put there.
    if (!MixOne<kBits, kChannels>(s, acc + 2 * i)) return;
    ++i;
  }
}

}  // namespace

// ---------------------------------------------------------------- SoundBuffer

SoundBuffer::SoundBuffer(SoundOutput* output, const SoundBufferDesc& desc,
                         std::shared_ptr<std::uint8_t[]> data, std::size_t size)
    : output_(output),
      flags_((desc.flags & ~kBufferLocHardware) | kBufferLocSoftware),
      format_(desc.format),
      data_(std::move(data)),
      size_(size),
      frames_(static_cast<std::uint32_t>(size / desc.format.block_align)),
      frequency_(desc.format.samples_per_sec) {}

// Pan lowers the far side and never raises the near one. Volume -2000 with pan 600 gives a right
// gain of 0.1 and a left one of about 0.05. Callers hold the output's mutex, and must call this
// after changing volume_ or pan_, since the mixer reads just the two gains.
void SoundBuffer::UpdateGains() {
  const float volume = Amplitude(volume_);
  gain_left_ = volume * (pan_ > 0 ? Amplitude(-pan_) : 1.0f);
  gain_right_ = volume * (pan_ < 0 ? Amplitude(pan_) : 1.0f);
}

// Hands out a copy of the region, so the caller can fill it at leisure without holding the mutex
// while the mixer goes on reading the old bytes. Nothing reaches the buffer until Unlock copies it
// back. On an error the pointers and counts are already cleared, provided region1 and bytes1 were
// given.
int SoundBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, void** region1, std::uint32_t* bytes1, void** region2,
                      std::uint32_t* bytes2, std::uint32_t flags) {
  if (!region1 || !bytes1) return kSoundError;
  *region1 = nullptr;
  *bytes1 = 0;
  if (region2) *region2 = nullptr;
  if (bytes2) *bytes2 = 0;
  const std::size_t size = size_;
  std::lock_guard lock(output_->mutex_);
  // The cursor is kept in frames, while offsets are in bytes. It is read under the mutex because a
  // render moves it.
  if (flags & kLockFromWriteCursor) offset = static_cast<std::uint32_t>(position_ >> 32) * format_.block_align;
  if (flags & kLockEntireBuffer) bytes = static_cast<std::uint32_t>(size);
  if (bytes == 0 || offset >= size || bytes > size) return kSoundError;
  // The region wraps at the end of the buffer: 200 bytes at offset 900 of 1000 become 100 at the
  // end and 100 from the start.
  const std::size_t first = std::min<std::size_t>(bytes, size - offset);
  const std::size_t second = bytes - first;
  // A wrapped region needs both second-region pointers; otherwise the caller would never learn of
  // the remainder.
  if (second && (!region2 || !bytes2)) return kSoundError;
  Staging staging;
  // Not zeroed: the region is copied in at once.
  staging.bytes.reset(new std::uint8_t[bytes]);
  staging.offset = offset;
  staging.bytes1 = static_cast<std::uint32_t>(first);
  staging.bytes2 = static_cast<std::uint32_t>(second);
  std::memcpy(staging.bytes.get(), data_.get() + offset, first);
  if (second) std::memcpy(staging.bytes.get() + first, data_.get(), second);
  *region1 = staging.bytes.get();
  *bytes1 = staging.bytes1;
  if (second) {
    *region2 = staging.bytes.get() + first;
    *bytes2 = staging.bytes2;
  }
  // Moving the staging hands on its heap block without moving the bytes, so the region pointers
  // given out above stay valid until Unlock.
  stagings_.push_back(std::move(staging));
  return kSoundOk;
}

int SoundBuffer::Unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2) {
  std::lock_guard lock(output_->mutex_);
  // region1 is the key that finds the staging, so it must be the pointer Lock returned; any other
  // value is an error and changes nothing.
  auto it = std::find_if(stagings_.begin(), stagings_.end(),
                         [&](const Staging& s) { return region1 && s.bytes.get() == region1; });
  if (it == stagings_.end()) return kSoundError;
  // The caller may commit less than it locked, and the minimum keeps a larger count from running
  // past the staging.
  std::memcpy(data_.get() + it->offset, it->bytes.get(), std::min(bytes1, it->bytes1));
  // The second part of a wrapped region belongs at the start of the buffer.
  if (region2 && it->bytes2) std::memcpy(data_.get(), it->bytes.get() + it->bytes1, std::min(bytes2, it->bytes2));
  stagings_.erase(it);
  return kSoundOk;
}

int SoundBuffer::Play(std::uint32_t flags) {
  std::lock_guard lock(output_->mutex_);
  // The position isn't touched: Play resumes where Stop left off, and a buffer that ran to its end
  // has been rewound by the mixer.
  playing_ = true;
  looping_ = (flags & kPlayLooping) != 0;
  return kSoundOk;
}

int SoundBuffer::Stop() {
  std::lock_guard lock(output_->mutex_);
  playing_ = false;
  return kSoundOk;
}

int SoundBuffer::SetCurrentPosition(std::uint32_t position) {
  std::lock_guard lock(output_->mutex_);
  if (position >= size_) return kSoundError;
  // Rounds down to a whole frame and clears the fraction: byte 10 with 4-byte frames becomes frame
  // 2, read back as byte 8.
  position_ = static_cast<std::uint64_t>(position / format_.block_align) << 32;
  return kSoundOk;
}

int SoundBuffer::GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) {
  std::lock_guard lock(output_->mutex_);
  // Play and write cursors are reported as the same place, since writers work on a staged copy and
  // need no gap ahead of the mixer.
  const std::uint32_t cursor = static_cast<std::uint32_t>(position_ >> 32) * format_.block_align;
  if (play) *play = cursor;
  if (write) *write = cursor;
  return kSoundOk;
}

int SoundBuffer::GetStatus(std::uint32_t* status) {
  if (!status) return kSoundError;
  std::lock_guard lock(output_->mutex_);
  *status = playing_ ? (kStatusPlaying | (looping_ ? kStatusLooping : 0)) : 0;
  return kSoundOk;
}

int SoundBuffer::SetVolume(int volume) {
  if (volume < kVolumeMin || volume > kVolumeMax) return kSoundError;
  std::lock_guard lock(output_->mutex_);
  volume_ = volume;
  UpdateGains();
  return kSoundOk;
}

int SoundBuffer::GetVolume(int* volume) {
  if (!volume) return kSoundError;
  std::lock_guard lock(output_->mutex_);
  *volume = volume_;
  return kSoundOk;
}

int SoundBuffer::SetPan(int pan) {
  if (pan < kPanLeft || pan > kPanRight) return kSoundError;
  std::lock_guard lock(output_->mutex_);
  pan_ = pan;
  UpdateGains();
  return kSoundOk;
}

int SoundBuffer::GetPan(int* pan) {
  if (!pan) return kSoundError;
  std::lock_guard lock(output_->mutex_);
  *pan = pan_;
  return kSoundOk;
}

int SoundBuffer::SetFrequency(std::uint32_t frequency) {
  std::lock_guard lock(output_->mutex_);
  // A rate out of range is clamped, whereas SetVolume and SetPan refuse one. MixBuffer works out
  // its step from this value, so a change is heard from the next render on.
  frequency_ =
      frequency == kFrequencyOriginal ? format_.samples_per_sec : std::clamp(frequency, kFrequencyMin, kFrequencyMax);
  return kSoundOk;
}

int SoundBuffer::GetFrequency(std::uint32_t* frequency) {
  if (!frequency) return kSoundError;
  std::lock_guard lock(output_->mutex_);
  *frequency = frequency_;
  return kSoundOk;
}

int SoundBuffer::GetCaps(SoundBufferCaps* caps) {
  if (!caps) return kSoundError;
  caps->flags = flags_;
  caps->buffer_bytes = static_cast<std::uint32_t>(size_);
  return kSoundOk;
}

int SoundBuffer::GetFormat(WaveFormat* format) {
  if (!format) return kSoundError;
  *format = format_;
  return kSoundOk;
}

std::uint32_t SoundBuffer::Release() {
  // Deletes this object, so the caller's pointer is dead afterwards.
  output_->RemoveBuffer(this);
  return 0;
}

// A view of the live bytes, taken without the mutex; duplicates share them, and an Unlock on any
// of those shows through.
std::span<const std::uint8_t> SoundBuffer::Data() const { return {data_.get(), size_}; }

void SoundBuffer::SetStem(SoundStem stem) {
  std::lock_guard lock(output_->mutex_);
  stem_ = stem;
}

SoundStem SoundBuffer::stem() {
  std::lock_guard lock(output_->mutex_);
  return stem_;
}

// ---------------------------------------------------------------- SoundOutput

SoundOutput::SoundOutput(std::unique_ptr<AudioSink> sink) : sink_(std::move(sink)), format_(PcmFormat(22050, 2, 16)) {}

std::unique_ptr<SoundOutput> SoundOutput::Create(std::unique_ptr<AudioSink> sink) {
  if (!sink) return nullptr;
  std::unique_ptr<SoundOutput> output(new SoundOutput(std::move(sink)));
  // The sink keeps a bare pointer to the output, which must therefore stay at this address until
  // the sink is closed. If Open fails, the destructor still calls Close on the sink.
  if (!output->sink_->Open(output->format_, output.get())) return nullptr;
  output->sink_->SetPaused(false);
  return output;
}

SoundOutput::~SoundOutput() {
  // Closing first ends the pulls, so no render can be walking the buffers while they are deleted.
  sink_->Close();
  for (SoundBuffer* buffer : buffers_) delete buffer;
}

int SoundOutput::GetCaps(SoundCaps* caps) {
  if (!caps) return kSoundError;
  *caps = SoundCaps{};
  return kSoundOk;
}

int SoundOutput::GetSpeakerConfig(std::uint32_t* config) {
  if (!config) return kSoundError;
  *config = kSpeakerStereo;
  return kSoundOk;
}

int SoundOutput::GetFormat(WaveFormat* format) {
  if (!format) return kSoundError;
  std::lock_guard lock(mutex_);
  *format = format_;
  return kSoundOk;
}

int SoundOutput::SetFormat(const WaveFormat& requested) {
  WaveFormat format = PcmFormat(requested.samples_per_sec, requested.channels, requested.bits_per_sample);
  if (!IsPlayablePcm(requested) || format.samples_per_sec < 4000 || format.samples_per_sec > 192000) return kSoundError;
  WaveFormat previous;
  bool active;
  {
    std::lock_guard lock(mutex_);
    // Asking for the current format returns early and so doesn't interrupt the sound.
    if (format == format_) return kSoundOk;
    previous = format_;
    active = active_;
  }
  // The sink is closed and reopened without the device mutex: its pull takes it.
  sink_->Close();
  {
    std::lock_guard lock(mutex_);
    // Changed before the sink reopens, because a pull converts its frames by format_ and must
    // match what the sink was opened with.
    format_ = format;
  }
  int result = kSoundOk;
  if (!sink_->Open(format, this)) {
    result = kSoundError;
    std::lock_guard lock(mutex_);
    format_ = previous;
  }
  // The old format is opened again after a refusal, so sound goes on while the caller still gets
  // the error. If that fails too, the sink stays closed.
  if (result != kSoundOk && !sink_->Open(previous, this)) return kSoundError;
  // Open leaves a sink paused, so the earlier active state has to be applied again.
  sink_->SetPaused(!active);
  return result;
}

int SoundOutput::CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer,
                                   std::shared_ptr<std::uint8_t[]> bytes) {
  if (!buffer) return kSoundError;
  *buffer = nullptr;
  const WaveFormat& format = desc.format;
  if (desc.flags & kBufferPrimary) return kSoundError;
  // Keeping the rate within the limits of SetFrequency means a buffer's starting rate is one that
  // SetFrequency could also set.
  if (!IsPlayablePcm(format) || format.samples_per_sec < kFrequencyMin || format.samples_per_sec > kFrequencyMax)
    return kSoundError;
  const std::size_t size = desc.buffer_bytes;
  // Whole frames only, so the frame count in SoundBuffer drops no bytes.
  if (size == 0 || size > kMaxBufferBytes || size % format.block_align != 0) return kSoundError;
  // Bytes passed in are shared as they are, not copied, and must hold at least buffer_bytes.
  if (!bytes) {
    bytes = std::make_shared_for_overwrite<std::uint8_t[]>(size);
    std::memset(bytes.get(), format.bits_per_sample == 8 ? 0x80 : 0, size);  // silence
  }
  auto* created = new SoundBuffer(this, desc, std::move(bytes), size);
  std::lock_guard lock(mutex_);
  buffers_.push_back(created);
  *buffer = created;
  return kSoundOk;
}

int SoundOutput::CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer) {
  return CreateSoundBuffer(desc, buffer, nullptr);
}

int SoundOutput::DuplicateSoundBuffer(SoundBuffer* original, SoundBuffer** duplicate) {
  if (!duplicate) return kSoundError;
  *duplicate = nullptr;
  if (!original || original->output_ != this) return kSoundError;
  SoundBufferDesc desc{original->flags_, static_cast<std::uint32_t>(original->size_), original->format_};
  // The duplicate shares the sample bytes but has its own position and play state, so one sound
  // can overlap itself without a second copy in memory.
  auto* created = new SoundBuffer(this, desc, original->data_, original->size_);
  std::lock_guard lock(mutex_);
  created->volume_ = original->volume_;
  created->pan_ = original->pan_;
  created->frequency_ = original->frequency_;
  created->stem_ = original->stem_;
  // The gains are derived values and don't follow from copying volume and pan alone.
  created->UpdateGains();
  buffers_.push_back(created);
  *duplicate = created;
  return kSoundOk;
}

void SoundOutput::RemoveBuffer(SoundBuffer* buffer) {
  // Held through the delete, so a render on another thread has either finished with the buffer or
  // no longer finds it.
  std::lock_guard lock(mutex_);
  auto it = std::find(buffers_.begin(), buffers_.end(), buffer);
  if (it == buffers_.end()) return;
  buffers_.erase(it);
  delete buffer;
}

void SoundOutput::SetActive(bool active) {
  {
    std::lock_guard lock(mutex_);
    active_ = active;
  }
  // Called after the mutex is released: pausing an SDL device waits for a running callback, and
  // that callback may itself be waiting for the mutex.
  sink_->SetPaused(!active);
}

bool SoundOutput::active() const {
  std::lock_guard lock(const_cast<std::mutex&>(mutex_));
  return active_;
}

OutputMeter SoundOutput::Meter() {
  // A copy taken under the mutex, so peaks, sums and frame count belong to the same renders.
  std::lock_guard lock(mutex_);
  return meter_;
}

void SoundOutput::MixBuffer(SoundBuffer& buffer, std::size_t frames, std::int32_t* acc) {
  // The step is source frames per output frame: an 11025 Hz buffer into 22050 Hz output gives 1 <<
  // 31, half a frame, so every other output frame is interpolated midway. `playing` starts true
  // because Render has skipped the stopped buffers. Called with the mutex held.
  MixState state{buffer.data_.get(), buffer.frames_,
                 buffer.position_,     (static_cast<std::uint64_t>(buffer.frequency_) << 32) / format_.samples_per_sec,
                 buffer.looping_,      true,
                 buffer.gain_left_,    buffer.gain_right_};
  const bool stereo = buffer.format_.channels == 2;
  if (buffer.format_.bits_per_sample == 8) {
    stereo ? MixInto<8, 2>(state, acc, frames) : MixInto<8, 1>(state, acc, frames);
  } else {
    stereo ? MixInto<16, 2>(state, acc, frames) : MixInto<16, 1>(state, acc, frames);
  }
  // Written back so that the next render continues at the same fraction and a buffer that ended is
  // seen as stopped.
  buffer.position_ = state.position;
  buffer.playing_ = state.playing;
}

void SoundOutput::RenderFrames(std::uint8_t* out, std::size_t frames) { Render(out, nullptr, frames); }

void SoundOutput::RenderFramesAndStems(std::uint8_t* out, std::uint8_t* const* stems, std::size_t frames) {
  Render(out, stems, frames);
}

void SoundOutput::Render(std::uint8_t* out, std::uint8_t* const* stems, std::size_t frames) {
  std::lock_guard lock(mutex_);
  // Two sums per frame even for mono output, which WriteFrames folds down. Being 32 bits wide they
  // can pass the 16-bit range, so clipping waits until all buffers are in.
  accumulator_.assign(frames * 2, 0);
  if (stems) {
    for (auto& acc : stem_accumulators_) acc.assign(frames * 2, 0);
  }
  for (SoundBuffer* buffer : buffers_) {
    if (!buffer->playing_) continue;
    // With stems asked for, a buffer goes to its stem's sums alone, and the loop below adds those
    // up. As the shares are integers, the mix comes out the same as without stems.
    MixBuffer(*buffer, frames,
              stems ? stem_accumulators_[static_cast<std::size_t>(buffer->stem_)].data() : accumulator_.data());
  }
  if (stems) {
    for (std::size_t s = 0; s < kSoundStemCount; ++s) {
      const std::vector<std::int32_t>& acc = stem_accumulators_[s];
      for (std::size_t i = 0; i < acc.size(); ++i) accumulator_[i] += acc[i];
      // Stems are clipped one by one and the mix after summing, so two stems at 20000 stay whole
      // while the mix stops at 32767. They pass no meter, which would otherwise count the frames
      // more than once.
      WriteFrames(acc, stems[s], frames, nullptr);
    }
  }
  WriteFrames(accumulator_, out, frames, &meter_);
}

void SoundOutput::WriteFrames(const std::vector<std::int32_t>& accumulator, std::uint8_t* out, std::size_t frames,
                              OutputMeter* meter) const {
  const int channels = format_.channels;
  const bool eight_bit = format_.bits_per_sample == 8;
  for (std::size_t i = 0; i < frames; ++i) {
    std::int16_t v[2];
    if (channels == 2) {
      v[0] = Saturate16(accumulator[2 * i]);
      v[1] = Saturate16(accumulator[2 * i + 1]);
    } else {
      // Averaged before clipping: 40000 and 20000 give 30000, where clipping first would give
      // 26383.
      v[0] = Saturate16((accumulator[2 * i] + accumulator[2 * i + 1]) / 2);
    }
    for (int c = 0; c < channels; ++c) {
      if (meter) {
        // Measured after clipping, so the meter shows what is sent out. Widening to int lets the
        // peak of -32768 be held as 32768.
        meter->peak[c] = std::max(meter->peak[c], std::abs(static_cast<int>(v[c])));
        meter->sum_squares[c] += static_cast<double>(v[c]) * v[c];
      }
      if (eight_bit) {
        *out++ = static_cast<std::uint8_t>((v[c] >> 8) + 128);
      } else {
        *out++ = static_cast<std::uint8_t>(v[c] & 0xFF);
        *out++ = static_cast<std::uint8_t>((v[c] >> 8) & 0xFF);
      }
    }
  }
  if (meter) meter->frames += frames;
}

}  // namespace platform
