/*
 * Mixes the listed voices into one 16-bit block at a time and feeds the blocks to a looping sound
 * buffer. StartVoice gives a voice a record (read offset, step, gains) and lists it. An Update
 * that finds the output short of data calls MixBlock, which takes each voice through Mix for its
 * fade, envelope, placing and gains, then through MixVoice, which resamples, scales and stores or
 * adds. The primary voice is no source: its record's read offset is the write offset in the output
 * loop. StartVoice, GetPlayPosition and Update hold the lock while they touch the list and the
 * records.
 */
#include "tympan/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/log.h"
#include "platform/sound/sound_output.h"
#include "tympan/audio_service.h"
#include "tympan/mixer_routines.h"
#include "tympan/sample.h"
#include "tympan/sound_device.h"
#include "tympan/voice_controller.h"
#include "tympan/voice_vectors.h"

namespace tympan {
namespace {

constexpr std::uint32_t kMinBlockFrames = 256;
// Scratch samples: one block of stereo at the highest output rate.
constexpr std::size_t kScratchSamples = std::size_t{(kMixerMaxRate / 11025) * 256} * 2;
// A frequency change smaller than this keeps the voice's step.
constexpr float kFrequencyTolerance = 10.0f;
// sin(pan x this) is the pan's angle; pan 127 is 60 degrees.
constexpr double kPanToAngle = 0.008245651;
constexpr double kSin60 = 0.8660254;

// The output loop: volume, pan and frequency control.
constexpr std::uint32_t kOutputBufferFlags =
    platform::kBufferCtrlVolume | platform::kBufferCtrlPan | platform::kBufferCtrlFrequency;

// The block_align test matters beyond format matching: it guarantees a frame of 1, 2 or 4 bytes,
// so the divisions by it in StartVoice and MixVoice cannot be by zero, and the Resample variant
// picked from bits and channels steps by the same frame size.
bool PlayableSource(const platform::WaveFormat* f) {
  return f && f->format_tag == platform::kWaveFormatPcm && (f->channels == 1 || f->channels == 2) &&
         (f->bits_per_sample == 8 || f->bits_per_sample == 16) &&
         f->block_align == f->channels * f->bits_per_sample / 8;
}

// The bytes the voice plays from: its own buffer's, its sample's, or the data it names.
std::span<const std::uint8_t> VoiceData(const SoundVoice& voice) {
  if (voice.sound_buffer) return voice.sound_buffer->Data();
  if (voice.sample && voice.sample->buffer) return voice.sample->buffer->Data();
  if (voice.data) return {voice.data, voice.data_size};
  return {};
}

// A byte count cut to even and to whole frames.
std::uint64_t WholeFrames(std::uint64_t bytes, std::uint32_t block_align) {
  // A 16-bit stereo count of 1003 becomes 1002, then 1000. An 8-bit mono count of 101 becomes 100,
  // although its frames are single bytes. A zero block_align gives 0 instead of a division by
  // zero.
  bytes -= bytes % 2;
  return block_align ? bytes - bytes % block_align : 0;
}

// The cast is unchecked, so a voice's mixer_record must hold a SoundMixerVoice. Null means the
// voice is not started here or was stopped.
SoundMixerVoice* RecordOf(const SoundVoice* voice) {
  return voice ? static_cast<SoundMixerVoice*>(voice->mixer_record.get()) : nullptr;
}

// Stores or adds a run of 16-bit source frames into the block.
void Scale(std::int16_t* out, const std::uint8_t* src, std::size_t frames, std::uint32_t out_channels,
           std::uint32_t src_channels, bool first, const SoundMixerVoice& r) {
  // MixerPanGains keeps both gains at or below 32767, so the casts to signed 16 bits do not turn
  // them negative.
  const auto left = static_cast<std::int16_t>(r.left_gain);
  const auto right = static_cast<std::int16_t>(r.right_gain);
  // A mono output takes the mean of the two gains, which makes it nearly independent of pan: at
  // full level the centre gives (16384 + 16384) / 2 = 16384 and hard right gives (0 + 32767) / 2 =
  // 16383.
  const auto mono = static_cast<std::int16_t>((r.left_gain + r.right_gain) / 2);
  if (out_channels == 2) {
    if (src_channels == 2) {
      first ? mix::StereoToStereo<false>(out, src, frames, left, right)
            : mix::StereoToStereo<true>(out, src, frames, left, right);
    } else {
      first ? mix::MonoToStereo<false>(out, src, frames, left, right)
            : mix::MonoToStereo<true>(out, src, frames, left, right);
    }
  } else if (src_channels == 2) {
    first ? mix::StereoToMono<false>(out, src, frames, mono) : mix::StereoToMono<true>(out, src, frames, mono);
  } else {
    first ? mix::MonoToMono<false>(out, src, frames, mono) : mix::MonoToMono<true>(out, src, frames, mono);
  }
}

// Point-samples up to `frames` frames from the voice's data into out, as 16-bit
// samples. The position is the read offset plus an f32 part that grows by the
// step each output frame; each frame takes the source frame at the integer of
// the position. The whole frames of the f32 part move into the read offset at
// the end of the run (so it stays small and keeps its precision), and at a
// wrap. A looping voice wraps to its data's start; one that does not loop stops
// at its end. Returns the frames produced.
template <int kBits, int kChannels>
std::size_t Resample(std::int16_t* out, const std::uint8_t* data, std::uint64_t end, bool looping, SoundMixerVoice& r,
                     std::size_t frames) {
  // end must be a nonzero multiple of the frame size and read must lie on a frame. The modulo at a
  // wrap then cannot divide by zero and lands on a frame again.
  constexpr std::uint64_t kAlign = kBits / 8 * kChannels;
  std::uint64_t read = r.read;
  float position = r.fraction;
  const float step = r.step;
  std::size_t i = 0;
  auto take = [&](std::size_t k, std::uint64_t at) {
    for (int c = 0; c < kChannels; ++c) {
      if constexpr (kBits == 8) {
        out[k * kChannels + c] = mix::Widen8(data[at + c]);
      } else {
        out[k * kChannels + c] = mix::Load16(data + at, c);
      }
    }
  };
  // The frames that stay two whole frames clear of the end need no check.
  const double room = static_cast<double>(read < end ? (end - read) / kAlign : 0) - 2.0 - position;
  if (room > 0 && step > 0) {
    // With 100 frames left, position 0 and step 0.5, room is 98 and up to 196 output frames run
    // without an end test. The two spare frames absorb the rounding that builds up in the float
    // position.
    const std::size_t clear = std::min(frames, static_cast<std::size_t>(room / step));
    for (; i < clear; ++i) {
      take(i, read + std::uint64_t{static_cast<std::uint32_t>(position)} * kAlign);
      position += step;
    }
  }
  for (; i < frames; ++i) {
    const auto whole = static_cast<std::uint32_t>(position);
    std::uint64_t at = read + std::uint64_t{whole} * kAlign;
    if (at >= end) {
      if (!looping) {
        // Leaving read at or past end is how the caller learns that the voice has run out; the
        // frames already taken still count.
        read = at;
        position -= static_cast<float>(whole);
        break;
      }
      // The modulo keeps the overshoot, so a step that jumps past the end continues the same
      // distance into the data.
      at %= end;
      read = at;
      position -= static_cast<float>(whole);
    }
    take(i, at);
    position += step;
  }
  const auto whole = static_cast<std::uint32_t>(position);
  read += std::uint64_t{whole} * kAlign;
  position -= static_cast<float>(whole);
  if (read >= end && looping) read %= end;
  r.read = read;
  r.fraction = position;
  return i;
}

}  // namespace

std::uint32_t MixerBlockFrames(std::uint32_t output_rate) {
  // The whole-number division moves in steps of 256 frames: 22050 gives 512, and 44100 and 48000
  // both give 1024. A rate below 11025 divides to 0, so the minimum applies.
  return std::max(output_rate / 11025 * 256, kMinBlockFrames);
}

MixerGains MixerPanGains(std::int32_t level, std::int32_t pan) {
  // A quarter of the level leaves headroom for panning, which can double one side: 65535 gives
  // 16384 each at the centre, and 32767.5, clamped to 32767, on one side at full pan.
  const double quarter = std::clamp(level, 0, 65535) / 4.0;
  auto gain = [](double g) { return static_cast<std::uint16_t>(std::clamp(RoundToNearest(g), 0, 32767)); };
  if (pan == 0) return {gain(quarter), gain(quarter)};
  // The cap keeps the ratio from going below zero at pan 127, where the sine comes out slightly
  // above sin 60. There the ratio is 0 and g is 2, so the left side gets nothing.
  const double s = std::min(std::sin(pan * kPanToAngle), kSin60);
  // At pan -127 the sine passes -sin 60: the right side gets nothing.
  double g = 0.0;
  if (kSin60 + s > 0) {
    const double ratio = (kSin60 - s) / (kSin60 + s);
    g = 2.0 / (1.0 + ratio * ratio);
  }
  // The two shares add up to twice the quarter level at any pan, before rounding and the clamp. At
  // a sine of 0 the ratio is 1 and g is 1, which agrees with the centre case above.
  return {gain(quarter * (2.0 - g)), gain(quarter * g)};
}

// ---------------------------------------------------------------- life

SoundMixer::SoundMixer(SoundDevice& device, const platform::WaveFormat& output_format, std::uint32_t flags)
    : device_(device) {
  direct_write = 0;
  update_period = 4;
  // Any channel count other than one is mixed as stereo, and the output is 16-bit whatever the
  // given format's sample size.
  output_channels_ = output_format.channels == 1 ? 1 : 2;
  output_format_ = platform::PcmFormat(output_format.samples_per_sec, static_cast<std::uint16_t>(output_channels_), 16);
  block_frames_ = MixerBlockFrames(output_format_.samples_per_sec);
  block_bytes_ = output_format_.block_align * block_frames_;
  block_.assign(std::size_t{block_frames_} * output_channels_, 0);
  scratch_.assign(kScratchSamples, 0);

  primary_voice = new SoundVoice();
  // The voice points at the mixer's own member, so it must not outlive the mixer.
  primary_voice->format = &output_format_;
  primary_voice->mode = 0;
  primary_voice->data_size = kMixerOutputBytes;
  primary_voice->base_frequency = output_format_.samples_per_sec;
  primary_voice->applied_frequency = output_format_.samples_per_sec;
  primary_voice->loop = 1;
  primary_voice->primary_marks[0] = 1;
  primary_voice->primary_marks[1] = 1;
  primary_voice->mixer_record = std::make_unique<SoundMixerVoice>();
  platform::SoundOutput* output = device_.output();
  // The scratch area is sized for kMixerMaxRate. On this return, as when the buffer cannot be
  // created, output_buffer_ stays unset and Update does nothing.
  if (!output || output_format_.samples_per_sec > kMixerMaxRate) return;
  std::uint32_t buffer_flags = kOutputBufferFlags;
  if (flags & kMode3D) buffer_flags |= platform::kBufferCtrl3D;
  if (flags & kModeHardware) buffer_flags |= platform::kBufferStatic;
  platform::SoundBuffer* buffer = nullptr;
  if (output->CreateSoundBuffer({buffer_flags, kMixerOutputBytes, output_format_}, &buffer) != platform::kSoundOk)
    return;
  output_buffer_ = buffer;
  primary_voice->sound_buffer = buffer;
  ComputeParameters(primary_voice, *RecordOf(primary_voice), true);
}

SoundMixer::~SoundMixer() {
  if (output_buffer_) output_buffer_->Release();
  delete primary_voice;
}

std::uint32_t SoundMixer::write_position() const { return static_cast<std::uint32_t>(RecordOf(primary_voice)->read); }

// ---------------------------------------------------------------- voices

std::int32_t SoundMixer::StartVoice(SoundVoice* voice) {
  if (!voice || !PlayableSource(voice->format)) return -2;
  std::lock_guard guard(lock);
  const std::uint32_t align = voice->format->block_align;
  if (SoundMixerVoice* record = RecordOf(voice); record && voices.Contains(voice)) {
    // Listed already: it starts again from its start on the next block.
    record->read = record->start;
    // The fraction goes back with the read offset; otherwise the restart would begin part of a
    // frame late.
    record->fraction = 0;
    voice->state = kVoiceStartRequested;
    active = 1;
    return 0;
  }
  auto record = std::make_unique<SoundMixerVoice>();
  // The smaller of the stated size and the bytes really there sets the end, so an overstated
  // data_size does not lead reads past the buffer.
  record->end = WholeFrames(std::min<std::uint64_t>(voice->data_size, VoiceData(*voice).size()), align);
  // Rounded down to a frame: offset 10 with 4-byte frames starts at 8. An offset inside a frame
  // would swap channels or split samples.
  record->start = voice->start_offset - voice->start_offset % std::uint64_t{align};
  record->read = record->start;
  record->current_frequency = record->target_frequency = static_cast<float>(voice->base_frequency);
  // The record must be in the voice before MakeTwin runs, because the twin's record is copied from
  // it.
  voice->mixer_record = std::move(record);
  voices.AppendVoice(voice);
  if (voice->stereo_spread != 0 && !voice->stereo_twin) MakeTwin(voice);
  ComputeParameters(voice, *RecordOf(voice), true);
  voice->state = kVoiceStartRequested;
  active = 1;
  return 0;
}

void SoundMixer::MakeTwin(SoundVoice* voice) {
  SoundVoice* twin = NewTwin(device_, *voice);
  // Without a twin the voice simply plays alone.
  if (!twin) return;
  // The twin reads the same data from a copy of the voice's record; the
  // spread's delay moved one of the two start offsets.
  auto record = std::make_unique<SoundMixerVoice>(*RecordOf(voice));
  const std::uint64_t align = voice->format->block_align;
  for (SoundVoice* v : {voice, twin}) {
    SoundMixerVoice& r = v == twin ? *record : *RecordOf(voice);
    r.start = v->start_offset - v->start_offset % align;
    r.read = r.start;
  }
  if (!twin->data && !twin->sample) {
    // A clip or stream twin reads its voice's buffer through the data it names.
    const std::span<const std::uint8_t> data = VoiceData(*voice);
    // The twin only borrows these bytes from its voice's buffer, so it must be gone before that
    // buffer is. StopVoice ends the two together.
    twin->data = data.data();
    twin->data_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(data.size(), voice->data_size));
  }
  twin->mixer_record = std::move(record);
  voices.AppendVoice(twin);
  ComputeParameters(twin, *RecordOf(twin), true);
  twin->state = kVoiceStartRequested;
  voice->stereo_twin = twin;
}

void SoundMixer::StopVoice(SoundVoice* voice) {
  if (!voice) return;
  SoundVoice* twin = UnlistWithTwin(voice);
  if (twin) {
    twin->mixer_record.reset();
    twin->state = kVoiceFinished;
    // Only the twin is deleted here. The voice stays with its owner, without a record, so
    // GetPlayPosition answers 0xFFFFFFFF for it until it is started again.
    delete twin;
  }
  voice->mixer_record.reset();
  voice->state = kVoiceFinished;
}

std::uint32_t SoundMixer::GetPlayPosition(SoundVoice* voice) {
  std::lock_guard guard(lock);
  const SoundMixerVoice* record = RecordOf(voice);
  // This is a byte offset into the source data and tells how far mixing has come. It runs ahead of
  // what is heard by the blocks still waiting in the output loop.
  return record ? static_cast<std::uint32_t>(record->read) : 0xFFFFFFFFu;
}

// ---------------------------------------------------------------- parameters

std::int32_t SoundMixer::Mix(SoundVoice* voice, bool forced) {
  SoundMixerVoice* record = RecordOf(voice);
  if (!record) return 0;
  // Fade and envelope advance once per mixed block, and they come first because ComputeParameters
  // multiplies their results into the level. The -1 tells MixBlock to end the voice without mixing
  // it again.
  if (voice->StepFade() == FadeStep::kStopAndDelete || StepEnvelope(*voice) == EnvelopeStep::kEnded) return -1;
  Place3D(voice);
  ComputeParameters(voice, *record, forced);
  return 0;
}

void SoundMixer::Place3D(SoundVoice* voice) {
  if (primary_voice) {
    primary_voice->fourth_vector = device_.listener_vectors[0];
    primary_voice->cone_orientation = device_.listener_vectors[1];
    primary_voice->position = device_.listener_vectors[2];
    primary_voice->velocity = device_.listener_vectors[3];
  }
  const float* listener = device_.listener_vectors[2];
  // Model 0 switches placing off. Listener position and velocity must both be set; on an early
  // return the voice keeps the distance gain and pan it had.
  if (model_3d == 0 || !listener || !device_.listener_vectors[3] || !(voice->mode & kMode3D) || !voice->position ||
      voice->state == kVoiceFinished)
    return;
  const double distance = VectorLength(Subtract(LoadVector(voice->position), LoadVector(listener)));
  // The limit is the device's max_distance_3d, not the mixer's max_distance. While it is at its
  // initial 0, a placed voice gets gain 0 at any distance.
  if (distance >= device_.max_distance_3d) {
    voice->distance_gain = 0.0f;
  } else {
    const double r = voice->reference_distance;
    const double beyond = distance - r;
    // Full gain reaches out to twice the reference distance. With a reference of 10, distance 20
    // gives 10 / 10 = 1, 30 gives 10 / 20 = 0.5 and 60 gives 0.2.
    voice->distance_gain = beyond <= 0 ? 1.0f : static_cast<float>(std::min(1.0, r / beyond));
  }
  const float* front = device_.listener_vectors[1];
  const float* top = device_.listener_vectors[0];
  if (front && top) voice->pan = static_cast<std::int8_t>(ListenerPan(voice->position, listener, front, top));
}

void SoundMixer::ComputeParameters(SoundVoice* voice, SoundMixerVoice& r, bool forced) {
  const double product =
      static_cast<double>(voice->volume) * voice->distance_gain * voice->pan_gain * voice->envelope_level;
  const std::int32_t level = std::clamp(RoundToNearest(product), 0, 65535);
  const std::int32_t pan = std::clamp<std::int32_t>(voice->pan, -127, 127);
  // The sine and the divisions are redone only when the rounded level or the pan has moved. A new
  // record needs forced, as its applied values do not yet describe any gains.
  if (forced || level != r.applied_level || pan != r.applied_pan) {
    const MixerGains gains = MixerPanGains(level, pan);
    r.left_gain = gains.left;
    r.right_gain = gains.right;
    r.gain_words[0] = r.gain_words[2] = static_cast<std::int16_t>(gains.right);
    r.gain_words[1] = r.gain_words[3] = static_cast<std::int16_t>(gains.left);
    r.applied_level = level;
    r.applied_pan = pan;
  }
  // The frequency the voice asks for, within what the output allows (0: the data's own rate).
  std::uint32_t base = voice->base_frequency;
  if (base == 0 && voice->format) base = voice->format->samples_per_sec;
  const auto frequency = static_cast<std::uint32_t>(std::clamp<std::int64_t>(
      RoundToNearest(static_cast<double>(base) * voice->frequency_scale), platform::kFrequencyMin, kMixerMaxFrequency));
  // The comparison is with the frequency last put into effect, so a slow glide is not lost. From
  // 22050, a request for 22055 is ignored, but 22061 is 11 away and takes effect.
  const bool changed = frequency != voice->applied_frequency &&
                       std::abs(static_cast<float>(frequency) - r.current_frequency) > kFrequencyTolerance;
  if (forced || changed) {
    // The step is source frames per output frame: 22050 into a 44100 output gives 0.5, so each
    // source frame is used twice. Equal rates give exactly 1, which MixVoice tests for.
    r.step = static_cast<float>(frequency) / static_cast<float>(output_format_.samples_per_sec);
    if (forced) {
      r.target_frequency = static_cast<float>(frequency);
      r.fraction = 0;
    }
    r.current_frequency = static_cast<float>(frequency);
    voice->applied_frequency = frequency;
  }
}

std::int32_t SoundMixer::ListenerPan(const float* source, const float* listener, const float* front, const float* top) {
  const Vec3 right = VectorNormalize(VectorCross(LoadVector(front), LoadVector(top)));
  const Vec3 d = Subtract(LoadVector(source), LoadVector(listener));
  // Adding the parts along right and front drops the height, so a source above and to the side
  // pans like one level with the listener.
  const Vec3 sum = Add(VectorProject(d, right), VectorProject(d, LoadVector(front)));
  const double lengths = VectorLength(sum) * VectorLength(right);
  if (lengths == 0) return 0;  // straight above or below the listener
  const double c = std::clamp(-Dot(sum, right) / lengths, -1.0, 1.0);
  // Squaring the cosine with its sign kept narrows the pan near the front. A source 45 degrees
  // towards right has c = -0.707 and c x |c| = -0.5, which gives 30 degrees and a pan of about 64;
  // straight along right is cut from 90 to 60 degrees, pan 127. Only the share along right counts,
  // so front and behind pan alike.
  const double angle = std::clamp(std::acos(c * std::abs(c)) - 1.5707951, -1.0471976, 1.0471976);
  return std::clamp(RoundToNearest(angle * 0.9549297 * 127.0), -127, 127);
}

// ---------------------------------------------------------------- mixing

std::int32_t SoundMixer::MixVoice(SoundVoice& voice, SoundMixerVoice& r, std::span<const std::uint8_t> data,
                                  bool first) {
  const platform::WaveFormat& f = *voice.format;
  const std::uint32_t channels = f.channels;
  const std::uint32_t align = f.block_align;
  const bool looping = voice.loop == 1;
  // Never past the data in hand, whatever the record was made from.
  const std::uint64_t end = std::min(r.end, WholeFrames(data.size(), align));
  const std::uint8_t* bytes = data.data();
  std::int16_t* out = block_.data();
  std::size_t left = block_frames_;
  const std::size_t scratch_frames = scratch_.size() / channels;
  auto* scratch_bytes = reinterpret_cast<const std::uint8_t*>(scratch_.data());
  if (end < align) {
    // Not one whole frame to play: silence, and a voice that does not loop ends.
    if (first) std::fill(block_.begin(), block_.end(), std::int16_t{0});
    return looping ? 0 : -1;
  }
  bool ended = false;
  // A start offset at or past the end arrives here. Wrapping it, or ending the voice, keeps end -
  // r.read below from running under zero.
  if (r.read >= end) {
    if (looping) {
      r.read %= end;
    } else {
      ended = true;
    }
  }
  while (left > 0 && !ended) {
    const std::uint8_t* src = nullptr;
    std::size_t n = 0;
    if (r.step == 1.0f) {
      // Read and end both lie on frames and read is below end, so n is at least 1 and the loop
      // moves on. A 100-frame loop fills a 256-frame block in runs of 100, 100 and 56.
      n = static_cast<std::size_t>(std::min<std::uint64_t>(left, (end - r.read) / align));
      if (f.bits_per_sample == 16) {
        // 16-bit data at the output's own rate goes to Scale straight from the source, with no
        // copy; 8-bit data has to be widened through the scratch area first.
        src = bytes + r.read;
      } else {
        n = std::min(n, scratch_frames);
        mix::Widen(scratch_.data(), bytes + r.read, n * channels);
        src = scratch_bytes;
      }
      r.read += n * align;
    } else {
      // Scratch holds samples, not frames, so a stereo source gets half as many frames per run as
      // a mono one. The outer loop repeats until the block is full.
      const std::size_t want = std::min(left, scratch_frames);
      std::int16_t* s = scratch_.data();
      if (f.bits_per_sample == 16) {
        n = channels == 2 ? Resample<16, 2>(s, bytes, end, looping, r, want)
                          : Resample<16, 1>(s, bytes, end, looping, r, want);
      } else {
        n = channels == 2 ? Resample<8, 2>(s, bytes, end, looping, r, want)
                          : Resample<8, 1>(s, bytes, end, looping, r, want);
      }
      src = scratch_bytes;
    }
    Scale(out, src, n, output_channels_, channels, first, r);
    out += n * output_channels_;
    left -= n;
    if (r.read >= end) {
      if (looping) {
        r.read %= end;
      } else {
        ended = true;
      }
    }
  }
  // The first voice's share past its data's end is silence.
  if (first && left > 0) std::fill(out, out + left * output_channels_, std::int16_t{0});
  // The voice's last frames are already in the block when -1 is returned, so ending it now does
  // not cut them off.
  return ended ? -1 : 0;
}

void SoundMixer::MixBlock(std::unique_lock<std::recursive_mutex>& guard) {
  walk_.clear();
  // The walk goes over a copy, because ending a voice changes the list while its nodes would be in
  // use.
  for (VoiceNode* node = voices.head(); node; node = node->next) walk_.push_back(node->voice);
  bool stored = false;
  for (std::size_t i = 0; i < walk_.size(); ++i) {
    SoundVoice* voice = walk_[i];
    if (!voices.Contains(voice)) continue;  // a twin that ended with its voice
    SoundMixerVoice* record = RecordOf(voice);
    if (!record) continue;
    if (voice->state == kVoiceStartRequested) voice->state = kVoicePlaying;
    if (Mix(voice, false) != 0) {
      EndVoice(voice, guard);
      continue;
    }
    // The first voice that gets this far overwrites the block and the later ones add to it. A
    // voice that ended in Mix does not count as the first, or old samples would stay in the block.
    const std::int32_t result = MixVoice(*voice, *record, VoiceData(*voice), !stored);
    stored = true;
    if (result != 0) EndVoice(voice, guard);
  }
  walk_.clear();
  // With no voice stored, the block is cleared so that the previous one is not sent out again.
  if (!stored) std::fill(block_.begin(), block_.end(), std::int16_t{0});
}

void SoundMixer::Update() {
  std::unique_lock guard(lock);
  if (!active || !output_buffer_) return;
  std::uint32_t status = 0;
  output_buffer_->GetStatus(&status);
  SoundMixerVoice& output = *RecordOf(primary_voice);
  std::uint32_t play = 0;
  if (status & platform::kStatusPlaying) {
    output_buffer_->GetCurrentPosition(&play, nullptr);
  } else {
    // A stopped buffer starts over from its beginning, so the write offset goes back to 0 to match
    // play, which is also 0.
    output.read = 0;
  }
  // Adding the loop size first keeps the unsigned difference from wrapping below zero. With the
  // write offset at 500 and play 1000 bytes before the loop's end, ahead is 1500.
  const std::uint64_t ahead = (output.read + kMixerOutputBytes - play) % kMixerOutputBytes;
  // At most one block is written per call, and none while more than blocks_ahead + 3 blocks wait.
  // At 44100 a block lasts about 23 ms, longer than the 16 ms tick, so the lead can build up.
  if (ahead > std::uint64_t{blocks_ahead + 3} * block_bytes_) return;
  MixBlock(guard);
  void* region[2] = {nullptr, nullptr};
  std::uint32_t size[2] = {0, 0};
  const auto at = static_cast<std::uint32_t>(output.read);
  if (output_buffer_->Lock(at, block_bytes_, &region[0], &size[0], &region[1], &size[1], 0) != platform::kSoundOk)
    return;
  // A block that does not divide the loop wraps to its start.
  std::memcpy(region[0], block_.data(), size[0]);
  if (region[1]) std::memcpy(region[1], reinterpret_cast<const std::uint8_t*>(block_.data()) + size[0], size[1]);
  output_buffer_->Unlock(region[0], size[0], region[1], size[1]);
  if (!(status & platform::kStatusPlaying)) {
    // Playback starts only after the first block is in place, so the play position does not begin
    // on bytes that were not written.
    output_buffer_->Play(platform::kPlayLooping);
    output_started = 1;
  }
  output.read = (output.read + block_bytes_) % kMixerOutputBytes;
}

// ---------------------------------------------------------------- modes

std::int32_t SoundMixer::SetMode(std::uint32_t flags) {
  if (flags & kDevice3D) {
    for (std::uint32_t model = 0; model < 4; ++model) {
      // The lowest of the bits 0x10 to 0x80 wins: flags 0x41 select model 2. With none of them
      // set, the current model stays.
      if (flags & (0x10u << model)) {
        model_3d = model;
        break;
      }
    }
    return 0;
  }
  // Without the 3D flag the listener factors return to their defaults, while model_3d is left as
  // it was.
  max_distance = 1000.0f;
  rolloff_factor = 0.0f;
  distance_factor = 1.0f;
  doppler_factor = 1.0f;
  return 0;
}

void SoundMixer::SetDistanceFactor(float factor) { distance_factor = ListenerFactor(factor); }
void SoundMixer::SetDopplerFactor(float factor) { doppler_factor = ListenerFactor(factor); }
void SoundMixer::SetRolloffFactor(float factor) { rolloff_factor = ListenerFactor(factor); }

}  // namespace tympan
