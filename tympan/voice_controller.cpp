/*
 * Plays sound voices through output buffers from a periodic Update. StartVoice gives a voice a
 * buffer and lists it with a start request; the next Update plays it, and later ones step its fade
 * and envelope and push pan, volume and frequency to the buffer. A voice ends when its buffer
 * stops playing, its fade asks for it or its envelope runs out. A voice with a stereo spread gets
 * a twin, so that the two play the same sample on opposite sides. StartVoice and Update hold the
 * controller's lock, which keeps half-prepared voices out of the walk.
 */
#include "tympan/voice_controller.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/sound/sound_output.h"
#include "tympan/audio_service.h"
#include "tympan/sample.h"
#include "tympan/sound_device.h"
#include "tympan/sound_voice.h"
#include "tympan/voice_vectors.h"

namespace tympan {
namespace {

// Applied values that match no real one, so a fresh buffer gets every parameter.
constexpr std::int16_t kNothingApplied = INT16_MIN;

// The attack multiplies the level, so it has to start above zero or it would never grow. Release
// ends the voice at this same level.
constexpr float kEnvelopeFloor = 0.01f;
constexpr std::uint8_t kStageAttack = 1;
constexpr std::uint8_t kStageDecay = 2;
constexpr std::uint8_t kStageSustain = 3;
constexpr std::uint8_t kStageRelease = 4;

// Pan entries are hundredths of a decibel, indexed by pan + 128. Pan 64 gives 2000 * 64 / 127 =
// 1007, while the end positions jump to 10000 so that one side is silent. The gain makes up for
// the loss and is capped at 2.0, which it reaches from pan 39 on either side (614 hundredths).
ControllerTables BuildTables() {
  ControllerTables t{};
  for (int p = -128; p <= 127; ++p) {
    int hundredths;
    if (p <= -127) {
      hundredths = -10000;
    } else if (p >= 127) {
      hundredths = 10000;
    } else {
      hundredths = static_cast<int>(2000.0 * p / 127.0);  // toward zero
    }
    t.pan[p + 128] = static_cast<std::int16_t>(hundredths);
    float gain = static_cast<float>(std::min(2.0, std::pow(10.0, std::abs(hundredths) / 2000.0)));
    // The formula would give about 1.0556 here (47 hundredths); the table holds this value
    // instead.
    if (p == 3 || p == -3) gain = 1.0516f;
    t.pan_gain[p + 128] = gain;
  }
  // Entry 0 is set apart because the logarithm of zero has no finite value. Entry 512 becomes
  // -602, about half amplitude, and entry 1023 truncates to 0, full volume.
  t.volume[0] = -10000;
  for (int i = 1; i < 1024; ++i) t.volume[i] = static_cast<std::int16_t>(2000.0 * std::log10(i / 1024.0));
  return t;
}

}  // namespace

// Static, so all controllers count on the same counter.
std::uint32_t VoiceController::s_tick_counter = 0;

const ControllerTables& Tables() {
  static const ControllerTables tables = BuildTables();
  return tables;
}

// Advances the envelope by one tick; rates are therefore fractions per call, not per second. The
// starting tick only sets the level to the floor, and growth begins on the next call. kEnded tells
// Update to end the voice.
EnvelopeStep StepEnvelope(SoundVoice& voice) {
  switch (voice.envelope_stage) {
    case kEnvelopeOff:
      return EnvelopeStep::kContinue;
    case kEnvelopeStarting:
      voice.envelope_stage = kStageAttack;
      voice.envelope_level = kEnvelopeFloor;
      return EnvelopeStep::kContinue;
    default:
      break;
  }
  if (!voice.sample || voice.sample->envelope_mode != kEnvelopeAdsr) return EnvelopeStep::kContinue;
  switch (voice.envelope_stage) {
    case kStageAttack:
      // With a rate of 0.1 the level goes 0.01, 0.011, 0.0121 and so on, and passes 1.0 on the
      // 49th step, where it is clamped before the decay starts.
      voice.envelope_level *= voice.attack_rate + 1.0f;
      if (voice.envelope_level >= 1.0f) {
        voice.envelope_level = 1.0f;
        voice.envelope_stage = kStageDecay;
      }
      break;
    case kStageDecay:
      voice.envelope_level *= 1.0f - voice.decay_rate;
      if (voice.envelope_level <= voice.sustain_level) {
        voice.envelope_level = voice.sustain_level;
        voice.envelope_stage = kStageSustain;
      }
      break;
    // No stage here leads into release: sustain holds until the stage is set from outside. From
    // 0.5 with a rate of 0.5, the sixth step gives about 0.0078 and ends the voice.
    case kStageRelease:
      voice.envelope_level *= 1.0f - voice.release_rate;
      if (voice.envelope_level <= kEnvelopeFloor) return EnvelopeStep::kEnded;
      break;
    default:  // sustain holds
      break;
  }
  return EnvelopeStep::kContinue;
}

VoiceController::VoiceController(SoundDevice& device, const platform::WaveFormat& format, std::uint32_t mode)
    : device_(device), primary_format_(format) {
  direct_write = 1;
  update_period = 1;
  primary_voice = new SoundVoice();
  primary_voice->format = &primary_format_;
  primary_voice->mode = mode;
  primary_voice->base_frequency = format.samples_per_sec;
  primary_voice->applied_frequency = format.samples_per_sec;
  primary_voice->primary_marks[0] = 1;
  primary_voice->primary_marks[1] = 0;
}

VoiceController::~VoiceController() { delete primary_voice; }

// Returns 0 with a buffer ready, or -2. The first voice on a sample takes the sample's own buffer
// and marks it in use; voices that overlap it get duplicates, which must be released.
std::int32_t VoiceController::PrepareBuffer(SoundVoice* voice) {
  if (!voice->sample) {
    // Clips and streams bring their own buffer.
    if (!voice->sound_buffer) return -2;
    voice->buffer_3d = voice->sound_buffer->Get3DBuffer();
    voice->sound_buffer->SetStem(voice->stem);
    return 0;
  }
  Sample& sample = *voice->sample;
  if (!sample.buffer) return -2;
  // Read before in_use is set below, since the failure path needs it to know whether to free the
  // mark or release a duplicate.
  const bool own = !sample.in_use;
  if (own) {
    voice->sound_buffer = sample.buffer;
    sample.in_use = 1;
  } else {
    platform::SoundBuffer* duplicate = nullptr;
    platform::SoundOutput* output = device_.output();
    if (!output || output->DuplicateSoundBuffer(sample.buffer, &duplicate) != platform::kSoundOk) return -2;
    voice->sound_buffer = duplicate;
  }
  voice->sound_buffer->SetStem(voice->stem);
  if ((voice->mode & (kMode3D | kModeHardware)) == (kMode3D | kModeHardware)) {
    voice->buffer_3d = voice->sound_buffer->Get3DBuffer();
    if (!voice->buffer_3d) {
      // Bank buffers have no 3D control: such a voice cannot start.
      if (own) {
        sample.in_use = 0;
      } else {
        voice->sound_buffer->Release();
      }
      voice->sound_buffer = nullptr;
      return -2;
    }
  }
  // The buffer keeps what its last voice (or the original of a duplicate) set:
  // the first push writes every parameter.
  voice->applied_volume = kNothingApplied;
  voice->applied_pan = kNothingApplied;
  voice->applied_frequency = 0;
  return 0;
}

// Returns a registered copy of the voice set up for the opposite side, or null if the device
// refuses it. It has no buffer and is not listed yet; MakeTwin does both.
SoundVoice* NewTwin(VoiceDevice& device, SoundVoice& voice) {
  auto* twin = new SoundVoice();
  if (device.RegisterVoice(twin, voice.mode) != 0) {
    delete twin;
    return nullptr;
  }
  twin->mode = voice.mode;
  twin->stem = voice.stem;
  twin->position = voice.position;
  twin->velocity = voice.velocity;
  twin->cone_orientation = voice.cone_orientation;
  twin->fourth_vector = voice.fourth_vector;
  twin->cone_inside_angle = voice.cone_inside_angle;
  twin->cone_outside_angle = voice.cone_outside_angle;
  twin->cone_outside_volume = voice.cone_outside_volume;
  twin->volume = voice.volume;
  twin->pan_gain = voice.pan_gain;
  twin->envelope_level = voice.envelope_level;
  twin->fade_factor = voice.fade_factor;
  twin->fade_steps = voice.fade_steps;
  twin->fade_target = voice.fade_target;
  twin->distance_gain = voice.distance_gain;
  twin->frequency_scale = voice.frequency_scale;
  twin->attack_rate = voice.attack_rate;
  twin->decay_rate = voice.decay_rate;
  twin->sustain_level = voice.sustain_level;
  twin->release_rate = voice.release_rate;
  twin->reference_distance = voice.reference_distance;
  twin->sample = voice.sample;
  twin->data_size = voice.data_size;
  twin->data = voice.data;
  twin->data_file_offset = voice.data_file_offset;
  twin->format = voice.format;
  twin->sample_class = voice.sample_class;
  twin->flags = voice.flags;
  twin->envelope_stage = voice.envelope_stage;
  twin->loop = voice.loop;
  twin->primary_marks[0] = voice.primary_marks[0];
  twin->primary_marks[1] = voice.primary_marks[1];
  twin->base_frequency = voice.base_frequency;
  twin->start_offset = voice.start_offset;
  const std::int32_t spread = voice.stereo_spread;
  twin->stereo_spread = -spread;
  voice.pan = -127;
  twin->pan = 127;
  // The spread counts milliseconds: 10 at 176400 bytes per second gives 1764 bytes. Its sign picks
  // the side whose start offset moves, the original for a positive spread. The twin must already
  // have copied start_offset, or both sides would shift together.
  const double bytes_per_second = voice.format ? voice.format->avg_bytes_per_sec : 0.0;
  const auto delay = static_cast<std::uint32_t>(RoundToNearest(bytes_per_second * std::abs(spread) / 1000.0));
  (spread > 0 ? &voice : twin)->start_offset += delay;
  return twin;
}

void VoiceController::MakeTwin(SoundVoice* voice) {
  SoundVoice* twin = NewTwin(device_, *voice);
  if (!twin) return;
  // The original was prepared first and its sample is marked in use, so the twin gets a duplicate
  // and the two can play at once.
  if (PrepareBuffer(twin) != 0) {
    delete twin;  // unregisters it
    return;
  }
  voices.AppendVoice(twin);
  twin->state = kVoiceStartRequested;
  voice->stereo_twin = twin;
}

// Only requests the start; Update does the playing. Returns 0, or -2 for a null voice or one that
// gets no buffer, which is then not listed.
std::int32_t VoiceController::StartVoice(SoundVoice* voice) {
  if (!voice) return -2;
  std::lock_guard guard(lock);
  if (voice->sound_buffer && voices.Contains(voice)) {
    voice->state = kVoiceStartRequested;  // listed already: starts again on the next tick
    return 0;
  }
  if (PrepareBuffer(voice) != 0) return -2;
  voices.AppendVoice(voice);
  // The twin is listed behind its voice under the same lock, so one pass of Update starts both.
  if (voice->stereo_spread != 0 && !voice->stereo_twin) MakeTwin(voice);
  voice->state = kVoiceStartRequested;
  return 0;
}

void VoiceController::ReleaseBuffer(SoundVoice* voice) {
  voice->buffer_3d = nullptr;
  if (!voice->sound_buffer) return;
  voice->sound_buffer->Stop();
  if (!voice->sample) return;  // a clip's or stream's buffer stays its owner's
  // Comparing with the sample's buffer tells the two kinds of ownership apart: the sample's own
  // buffer is only marked free for the next voice, a duplicate is released.
  if (voice->sound_buffer == voice->sample->buffer) {
    voice->sample->in_use = 0;
  } else {
    voice->sound_buffer->Release();
  }
  voice->sound_buffer = nullptr;
}

// Takes the voice and its twin off the list before their buffers go. The twin is deleted here, but
// the voice itself stays allocated and is only marked finished.
void VoiceController::StopVoice(SoundVoice* voice) {
  if (!voice) return;
  SoundVoice* twin = UnlistWithTwin(voice);
  if (twin) {
    ReleaseBuffer(twin);
    twin->state = kVoiceFinished;
    delete twin;
  }
  ReleaseBuffer(voice);
  voice->state = kVoiceFinished;
}

std::uint32_t VoiceController::GetPlayPosition(SoundVoice* voice) {
  std::uint32_t play = 0;
  if (voice && voice->sound_buffer) voice->sound_buffer->GetCurrentPosition(&play, nullptr);
  return play;
}

void VoiceController::Update() {
  std::unique_lock guard(lock);
  // A period of 1 makes the counter run 0, 1, 0, so every second call is an update tick; a period
  // of N gives one in N + 1.
  const bool update_tick = s_tick_counter >= update_period;
  s_tick_counter = update_tick ? 0 : s_tick_counter + 1;
  if (update_tick && primary_voice) {
    primary_voice->fourth_vector = device_.listener_vectors[0];
    primary_voice->cone_orientation = device_.listener_vectors[1];
    primary_voice->position = device_.listener_vectors[2];
    primary_voice->velocity = device_.listener_vectors[3];
  }
  // Ending a voice changes the list, so the walk goes over a copy and checks each voice against
  // the list before touching it.
  walk_.clear();
  for (VoiceNode* node = voices.head(); node; node = node->next) walk_.push_back(node->voice);
  for (SoundVoice* voice : walk_) {
    if (!voices.Contains(voice)) continue;  // ended with an earlier voice (a twin)
    bool started = false;
    if (voice->state == kVoicePlaying) {
      std::uint32_t status = 0;
      if (voice->sound_buffer) voice->sound_buffer->GetStatus(&status);
      // Checked only in the playing state, so a voice still waiting for its start is not mistaken
      // for one that has run out.
      if (!(status & platform::kStatusPlaying)) {
        EndVoice(voice, guard);
        continue;
      }
      if (update_tick && model_3d != kModelNone && (voice->mode & kMode3D)) ApplyModel(voice);
    } else if (voice->state == kVoiceStartRequested) {
      if (voice->sound_buffer) {
        voice->sound_buffer->SetCurrentPosition(voice->start_offset);
        voice->sound_buffer->Play(voice->loop == 1 ? platform::kPlayLooping : 0);
      }
      // Done on a start even between update ticks, so the first push already carries the right
      // distance gain and pan.
      if (model_3d != kModelNone && (voice->mode & kMode3D)) ApplyModel(voice);
      voice->state = kVoicePlaying;
      started = true;
    } else if (update_tick && model_3d != kModelNone && (voice->mode & kMode3D)) {
      ApplyModel(voice);
    }
    // Fade and envelope step on every call, but their result reaches the buffer only on a start or
    // an update tick. A voice ended by its fade skips the envelope step.
    if (voice->StepFade() == FadeStep::kStopAndDelete || StepEnvelope(*voice) == EnvelopeStep::kEnded) {
      EndVoice(voice, guard);
      continue;
    }
    if (started || update_tick) PushParameters(voice);
  }
  walk_.clear();
}

void VoiceController::PushParameters(SoundVoice* voice) {
  platform::SoundBuffer* buffer = voice->sound_buffer;
  if (!buffer) return;
  const ControllerTables& tables = Tables();
  const int pan_index = voice->pan + 128;
  // Pan comes before volume because it refreshes pan_gain, which the volume below uses.
  if (tables.pan[pan_index] != voice->applied_pan) {
    buffer->SetPan(tables.pan[pan_index]);
    voice->applied_pan = tables.pan[pan_index];
    voice->pan_gain = tables.pan_gain[pan_index];
  }
  const double gain =
      static_cast<double>(voice->volume) * voice->distance_gain * voice->pan_gain * voice->envelope_level;
  // The clamp keeps the index within the 1024 volume entries: 65535 / 64 = 1023. A volume of 30000
  // with a pan gain of 2 and the other factors at 1 gives 60000, entry 937, -77 hundredths.
  const std::int32_t level = std::clamp(RoundToNearest(gain), 0, 65535);
  const std::int16_t hundredths = tables.volume[level / 64];
  if (hundredths != voice->applied_volume) {
    buffer->SetVolume(hundredths);
    voice->applied_volume = hundredths;
  }
  const double scaled = static_cast<double>(voice->base_frequency) * voice->frequency_scale;
  const auto frequency = static_cast<std::uint32_t>(std::max(RoundToNearest(scaled), 0));
  if (frequency != voice->applied_frequency) {
    voice->applied_frequency = frequency;
    buffer->SetFrequency(frequency);
  }
}

void VoiceController::ApplyModel(SoundVoice* voice) {
  // No buffer here has a 3D interface, so only the software model acts.
  if (model_3d != kModelSoftware) return;
  const float* listener = device_.listener_vectors[2];
  const float* listener_velocity = device_.listener_vectors[3];
  if (!listener || !listener_velocity || !voice->position) return;
  if ((voice->mode & kModeHardware) && voice->buffer_3d) return;
  const double distance = VectorLength(Subtract(LoadVector(voice->position), LoadVector(listener)));
  // Past the limit the voice is silenced, not stopped, so it can be heard again when it comes back
  // into range.
  if (distance > device_.max_distance_3d) {
    voice->distance_gain = 0.0f;
    return;
  }
  const double r = voice->reference_distance;
  // The falloff counts from the reference distance. With r = 10 the gain stays 1 up to a distance
  // of 20, then is 10 / 20 = 0.5 at 30 and 10 / 50 = 0.2 at 60.
  const double beyond = distance - r;
  voice->distance_gain = beyond > 0 ? static_cast<float>(std::min(1.0, r / beyond)) : 1.0f;
  const float* front = device_.listener_vectors[1];
  const float* top = device_.listener_vectors[0];
  if (front && top) voice->pan = static_cast<std::int8_t>(ListenerPan(voice->position, listener, front, top));
}

// Returns a pan of -127 to 127 from the source's direction in the plane of front and right; height
// is dropped. The result is negative toward front x top: with front (0,0,1) and top (0,1,0) that
// vector is (-1,0,0), so a source at +x pans to 127.
std::int32_t VoiceController::ListenerPan(const float* source, const float* listener, const float* front,
                                          const float* top) {
  const Vec3 right = VectorNormalize(VectorCross(LoadVector(front), LoadVector(top)));
  const Vec3 d = Subtract(LoadVector(source), LoadVector(listener));
  const Vec3 a = VectorProject(d, right);
  const Vec3 b = VectorProject(d, LoadVector(front));
  const Vec3 sum = Add(a, b);
  const double length = VectorLength(sum);
  if (length == 0) return 0;  // straight above or below the listener
  constexpr double kLimit = 0.8660254;
  const double p = std::clamp(Dot(sum, right) / length, -kLimit, kLimit);
  // p is the sine of the angle off the front axis, limited to 60 degrees. The factors scale the
  // limit to exactly 127, and the power keeps sources near the middle closer to the center: p =
  // 0.5 gives 56.
  const double magnitude = std::pow(std::abs(p), 1.5) / std::sqrt(kLimit) * 1.1547005 * 127.0;
  return std::clamp(RoundToNearest(p > 0 ? -magnitude : magnitude), -127, 127);
}

std::int32_t VoiceController::SetMode(std::uint32_t flags) {
  // Without kDevice3D the model stays as it is. When several model bits are set the highest wins,
  // so 0x60 selects the cones model.
  if (flags & kDevice3D) {
    if (flags & 0x80) {
      model_3d = kModelHardwarePositions;
    } else if (flags & 0x40) {
      model_3d = kModelHardwareCones;
    } else if (flags & 0x20) {
      model_3d = kModelSoftware;
    } else if (flags & 0x10) {
      model_3d = kModelNone;
    }
  }
  if (primary_voice) primary_voice->listener = nullptr;  // the output has no 3D listener
  return 0;
}

void VoiceController::SetDistanceFactor(float factor) { distance_factor = ListenerFactor(factor); }
void VoiceController::SetDopplerFactor(float factor) { doppler_factor = ListenerFactor(factor); }
void VoiceController::SetRolloffFactor(float factor) { rolloff_factor = ListenerFactor(factor); }

void VoiceController::SetListener(const float*, const float*, const float*, const float*) {
  // The output has no 3D listener to set.
}

}  // namespace tympan
