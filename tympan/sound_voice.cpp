/*
 * Keeps a voice's volume, pan, fade and 3D values, and passes starting and stopping on to its
 * renderer. The volume and 3D setters change fields only; the renderer's update calls StepFade,
 * which moves the volume one step and tells whether the voice has to go. BankVoice fills such a
 * voice from a bank sample, but only after the device has accepted it, so a refused voice keeps
 * its default fields. Code here tests g_VoiceDevice before using it, because a voice can exist
 * without a device.
 */
#include "tympan/sound_voice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/log.h"
#include "platform/sound/sound_output.h"
#include "tympan/audio_service.h"
#include "tympan/sample.h"
#include "tympan/sound_misses.h"
#include "tympan/voice_device.h"
#include "tympan/voice_renderer.h"

namespace tympan {

VoiceDevice* g_VoiceDevice = nullptr;

std::int32_t RoundToNearest(double value) {
  // Volumes and gains computed from a cue file's floats can be far outside an
  // int: saturate rather than convert out of range (which gave INT_MIN, so a
  // loud sound played silent). Not a number gives 0.
  if (!(value == value)) return 0;
  // Both branches round halves away from zero, so 2.5 gives 3 and -2.5 gives -3. The limits are
  // tested on the double before the cast, which is undefined for a value the integer cannot hold.
  const double rounded = value >= 0.0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
  if (rounded >= 2147483647.0) return INT32_MAX;
  if (rounded <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(rounded);
}

SoundVoice::~SoundVoice() {
  // BankVoice sets registered as its last step, so a voice the device refused is not unregistered
  // here.
  if (registered && g_VoiceDevice) g_VoiceDevice->UnregisterVoice(this);
  // A voice that never registered may still sit in a service's list.
  if (owner) owner->Detach(this);
}

void SoundVoice::SetStem(platform::SoundStem new_stem) {
  stem = new_stem;
  if (sound_buffer) sound_buffer->SetStem(new_stem);
}

std::int32_t SoundVoice::Play() {
  if (!renderer) return -1;
  if (sample && sample->not_resident) return 0;
  return renderer->StartVoice(this);
}

void SoundVoice::Stop() {
  if (renderer) renderer->StopVoice(this);
}

// A running fade is not cancelled by this: StepFade goes on from the new volume and still ends on
// the fade's own target.
std::uint16_t SoundVoice::SetVolumePan(std::uint16_t new_volume, std::int8_t new_pan) {
  volume = new_volume;
  pan = new_pan;
  return volume;
}

void SoundVoice::GetVolumePan(std::uint16_t* out_volume, std::int8_t* out_pan) {
  if (out_volume) *out_volume = volume;
  if (out_pan) *out_pan = pan;
}

void SoundVoice::FadeTo(std::uint16_t target, std::uint16_t milliseconds) {
  if (milliseconds == 0) {
    volume = target;
    fade_steps = 0;
    fade_factor = 1.0f;
    return;
  }
  // The division rounds down: 100 ms at a 17 ms tick make 5 steps. When it gives 0, a fade that is
  // already running also goes on unchanged.
  const std::uint32_t tick = g_VoiceDevice ? g_VoiceDevice->TickLength() : kDefaultTickLength;
  const std::uint32_t steps = tick ? milliseconds / tick : 0;
  if (steps == 0) return;  // shorter than one tick: nothing changes
  // Zero counts as 1 so that the ratio is neither infinite nor zero; the last StepFade writes the
  // real target.
  const double from = volume ? volume : 1;
  const double to = target ? target : 1;
  // Steps have equal ratios, not equal amounts: from 65535 to 655 in 20 steps the factor is about
  // 0.794, so the first step gives about 52000.
  fade_factor = static_cast<float>(std::pow(to / from, 1.0 / steps));
  fade_steps = steps;
  fade_target = target;
}

void SoundVoice::FadeOut(std::uint16_t milliseconds) {
  // With the kept bit gone, the last StepFade returns kStopAndDelete instead of kDone.
  flags &= static_cast<std::uint8_t>(~kVoiceKept);
  // A fade-out always ends the voice: one shorter than a tick takes one tick.
  const std::uint32_t tick = g_VoiceDevice ? g_VoiceDevice->TickLength() : kDefaultTickLength;
  FadeTo(kFadeOutVolume, static_cast<std::uint16_t>(std::max<std::uint32_t>(milliseconds, tick)));
}

// A fade of n steps multiplies n - 1 times and then jumps to the target, so rounding errors
// gathered on the way do not stay in the final volume. A fade of one step goes straight to the
// target.
FadeStep SoundVoice::StepFade() {
  if (fade_steps == 0) return FadeStep::kIdle;
  if (--fade_steps > 0) {
    volume =
        static_cast<std::uint16_t>(std::clamp(RoundToNearest(static_cast<double>(volume) * fade_factor), 0, 65535));
    return FadeStep::kRunning;
  }
  volume = fade_target;
  fade_factor = 1.0f;
  return (flags & kVoiceKept) ? FadeStep::kDone : FadeStep::kStopAndDelete;
}

// Stores the pointers and copies no floats: the arrays must stay alive while the voice refers to
// them, and later changes to them are seen without another call.
void SoundVoice::SetVectors(const float* new_position, const float* new_velocity, const float* new_cone,
                            const float* new_fourth) {
  position = new_position;
  velocity = new_velocity;
  cone_orientation = new_cone;
  fourth_vector = new_fourth;
}

void SoundVoice::SetReferenceDistance(float distance) { reference_distance = distance; }

void SoundVoice::SetPositionVelocity(const float* new_position, const float* new_velocity) {
  position = new_position;
  velocity = new_velocity;
}

void SoundVoice::GetVectors(const float** out_position, const float** out_velocity, const float** out_cone,
                            const float** out_fourth) {
  if (out_position) *out_position = position;
  if (out_velocity) *out_velocity = velocity;
  if (out_cone) *out_cone = cone_orientation;
  if (out_fourth) *out_fourth = fourth_vector;
}

float SoundVoice::GetReferenceDistance() { return reference_distance; }

void SoundVoice::GetPositionVelocity(const float** out_position, const float** out_velocity) {
  if (out_position) *out_position = position;
  if (out_velocity) *out_velocity = velocity;
}

// ------------------------------------------------------------------ BankVoice

BankVoice::BankVoice(std::uint32_t sound_id) {
  if (!g_VoiceDevice) return;
  Sample* found = g_VoiceDevice->FindSample(sound_id);
  if (!found) {
    CountSoundMiss(SoundMiss::kBankId, sound_id);
    return;
  }
  const std::uint32_t sample_mode =
      ((found->flags & kSample3D) ? kMode3D : 0u) | ((found->flags & kSampleHardware) ? kModeHardware : 0u);
  if (g_VoiceDevice->RegisterVoice(this, sample_mode) != 0) return;
  mode = sample_mode;
  base_frequency = found->format.samples_per_sec;
  applied_frequency = found->format.samples_per_sec;
  sample = found;
  // This points into the sample itself, so the sample must outlive the voice.
  format = &found->format;
  sample_class = found->sample_class;
  state = kVoiceIdle;
  // The value includes the kept bit, so a finished FadeTo leaves a bank voice in place; FadeOut
  // clears that bit.
  flags = kBankVoiceFlags;
  SetUpEnvelope(*found);
  loop = found->loop;
  data_size = found->data_size;
  data = found->data;
  data_file_offset = found->data_offset;
  reference_distance = found->reference_distance;
  registered = 1;
}

BankVoice::~BankVoice() = default;

// Attack-decay-sustain-release rates from the sample's steps. Values that would
// divide by zero (a step count of 0) or take a root of a negative number (a
// sustain below 656) come from a damaged bank: the voice plays without envelope.
void BankVoice::SetUpEnvelope(Sample& s) {
  envelope_stage = kEnvelopeOff;
  if (s.envelope_mode == kEnvelopeNone) return;
  const bool usable = s.envelope_mode == kEnvelopeAdsr && s.attack_steps >= 1 && s.decay_steps >= 1 &&
                      s.release_steps >= 1 && s.sustain_level >= 656;
  if (!usable) {
    // Each new voice of the sample comes through here, so the flag on the sample limits the log to
    // one line.
    if (!s.envelope_reported) {
      s.envelope_reported = true;
      platform::LogF(
          "tympan: sample envelope unusable (mode %u, attack %u, decay %u, release %u, sustain %u); "
          "playing without envelope",
          s.envelope_mode, s.attack_steps, s.decay_steps, s.release_steps, s.sustain_level);
    }
    return;
  }
  envelope_stage = kEnvelopeStarting;
  // Each rate is the n-th root of a range, so multiplying by it n times spans that range: 4 attack
  // steps give about 15.96, whose fourth power is about 64880.
  attack_rate = static_cast<float>(std::pow(64880.0, 1.0 / s.attack_steps));
  decay_rate = static_cast<float>(std::pow(65535.0 - s.sustain_level, 1.0 / s.decay_steps));
  release_rate = static_cast<float>(std::pow(s.sustain_level - 655.0, 1.0 / s.release_steps));
  sustain_level = static_cast<float>(s.sustain_level * (1.0 / 65535.0));
}

}  // namespace tympan
