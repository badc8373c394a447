/*
 * Runs scripted cues and a looping ambience from one parsed bank, both advanced by Service once
 * per tick. StartCue queues an instance, Service walks it through its events, and EndCue frees it
 * along with the voices it still holds. The ambience alternates between two voice halves, starting
 * a new copy in one while the other is faded out. A voice that is left to fade deletes itself, so
 * its pointer is dropped from the instance or half before anything could use it again.
 */
#include "tympan/wave_bank_player.h"

#include <algorithm>

#include "core/runtime_rand.h"
#include "tympan/sample.h"

namespace tympan {

namespace {

// Each event type's flag bits; 0x40 lets the event's fade apply.
constexpr std::uint32_t kEventFlags[] = {0, 0x7F, 0x41, 0x3F, 0x61, 0};
// Of the entries above, the one with 0x3F lacks this bit, so that event type ignores its fade even
// when one is given.
constexpr std::uint32_t kFadeApplies = 0x40;
// Event fades count ticks of 17 ms.
constexpr std::uint32_t kTickMs = 17;
constexpr std::uint16_t kAmbienceFadeMs = 340;
constexpr std::uint32_t kCrossFadeDelay = 15;

std::uint32_t Random() { return core::RuntimeRand::ThisThread().Next(); }

// Clamping comes before the narrowing, so a gain of 1.2 (78642) gives 65535 instead of wrapping to
// a low volume.
std::uint16_t Volume16(double v) { return static_cast<std::uint16_t>(std::clamp(RoundToNearest(v), 0, 65535)); }
// The product is formed in 64 bits and saturates: 500 ticks give 8500 ms, 3855 give exactly 65535,
// and longer fades stay there.
std::uint16_t FadeMs(std::uint32_t ticks) {
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(std::uint64_t{ticks} * kTickMs, 0xFFFF));
}

// Decides whether a voice can be faded out or has to be deleted by the caller. Null counts as
// silent.
bool Sounding(const SoundVoice* voice) {
  return voice && (voice->state == kVoiceStartRequested || voice->state == kVoicePlaying);
}

}  // namespace

// ---------------------------------------------------------------- CueVoice

CueVoice::CueVoice(std::uint32_t sound_id) : BankVoice(sound_id) {
  envelope_stage = kEnvelopeOff;
  stem = platform::SoundStem::kCrowd;
}

// Multiplying in 64 bits keeps long samples from overflowing: 88200 bytes at 44100 bytes per
// second give 2000 ms.
std::uint32_t CueVoice::DurationMs() const {
  if (!sample || sample->not_resident || !format || format->avg_bytes_per_sec == 0) return 0;
  return static_cast<std::uint32_t>(std::uint64_t{data_size} * 1000 / format->avg_bytes_per_sec);
}

// The random number picks a time within the window, which is then converted to bytes by its share
// of the duration. For 176400 bytes lasting 1000 ms, a window of 500 and a draw of 16384 give 250
// ms, so byte 44100. An unknown duration starts at byte 0.
std::int32_t CueVoice::PlayFrom(std::uint32_t window_ms) {
  const std::uint64_t r = Random();
  const std::uint32_t duration = DurationMs();
  std::uint64_t offset = 0;
  if (duration != 0) {
    offset = std::uint64_t{data_size} * (r * window_ms / 32767) / duration;
    // A start inside a frame would swap channels or bytes.
    const std::uint32_t align = format && format->block_align ? format->block_align : 1;
    offset -= offset % align;
    // The window may be longer than the sample: with a 300 ms sample and a 500 ms window, a draw
    // of 400 ms lies past the end and starts at the beginning instead.
    if (offset >= data_size) offset = 0;
  }
  start_offset = static_cast<std::uint32_t>(offset);
  return Play();
}

// ---------------------------------------------------------------- WaveBankPlayer

WaveBankPlayer::~WaveBankPlayer() { Unload(); }

// The old bank is unloaded before parsing, because running instances index its tables. A refused
// bank therefore leaves the player empty, not on its previous bank.
std::int32_t WaveBankPlayer::LoadBank(std::span<const std::uint8_t> bytes, std::string* error) {
  Unload();
  std::string why;
  if (!CueBank::Parse(bytes, &bank_, &why)) {
    bank_ = CueBank{};
    if (error) *error = why;
    return -1;
  }
  loaded_ = true;
  return 0;
}

void WaveBankPlayer::Unload() {
  {
    // EndCue takes this lock again, which the recursive mutex permits, and erases the front
    // instance, so the loop ends. The tables are cleared only after the cues that refer to them
    // are gone.
    std::lock_guard guard(instance_lock_);
    while (!instances_.empty()) EndCue(instances_.front(), 0);
  }
  StopAmbience();
  bank_ = CueBank{};
  loaded_ = false;
}

void WaveBankPlayer::ClearAmbienceLevel() {
  ambience_level_ = 0;
  // Without a slot, the next refill searches the table from its first entry.
  ambience_slot_ = -1;
}

// Numbers from 50 up index the cue table, so 60 is cue 10. A number past the table is ignored with
// 0, while a cue without a sequence gives -1. The volume commands map 0-65535 to 0.0-1.0.
std::int32_t WaveBankPlayer::Command(std::uint32_t number, std::uint32_t value) {
  if (number >= kFirstCue) {
    const std::uint64_t cue = number - kFirstCue;
    if (cue >= bank_.cues.size()) return 0;
    const std::uint32_t sequence = bank_.cues[static_cast<std::size_t>(cue)];
    if (sequence == CueBank::kNoSequence) return -1;
    return StartCue(sequence);
  }
  switch (number) {
    case kSetAmbienceLevel:
      // The level indexes the 17 ambience volumes: whatever arrives is kept to 0-16.
      ambience_level_ =
          static_cast<std::int8_t>(std::clamp<std::int32_t>(static_cast<std::int32_t>(value), 0, kHighestLevel));
      break;
    case kAmbienceOn:
      ambience_running_ = true;
      ambience_half_ = 0;
      ambience_level_ = 0;
      break;
    case kAmbienceOff:
      StopAmbience();
      break;
    case kSetAmbienceVolume:
      ambience_volume_ = static_cast<float>(value) * (1.0f / 65535.0f);
      break;
    case kSetCueVolume:
      cue_volume_scale_ = static_cast<float>(value) * (1.0f / 65535.0f);
      break;
    default:
      break;
  }
  return 0;
}

// Works on references to the two halves, so clearing a pointer here empties the half for a later
// start. Each voice is detached before its deletion so that the service's list keeps no dead
// pointer.
void WaveBankPlayer::StopAmbience() {
  ambience_running_ = false;
  ambience_half_ = 0;
  cross_fading_ = false;
  for (CueVoice*& voice : ambience_voices_) {
    if (!voice) continue;
    if (Sounding(voice)) voice->Stop();
    Detach(voice);
    delete voice;
    voice = nullptr;
  }
}

std::int32_t WaveBankPlayer::StartCue(std::uint32_t sequence) {
  if (sequence >= bank_.sequences.size()) return -1;
  const CueSequence& entry = bank_.sequences[sequence];
  if (entry.event_count == 0) return -1;
  auto* instance = new Instance;
  instance->sequence = sequence;
  instance->current_event = entry.first_event;
  std::lock_guard guard(instance_lock_);
  // The running cues are ended before the new instance is listed, otherwise it would end itself.
  // Their sounding voices fade for 500 ticks, which is 8500 ms.
  if (entry.exclusive())
    while (!instances_.empty()) EndCue(instances_.front(), kExclusiveFadeTicks);
  instances_.push_back(instance);
  return 0;
}

CueVoice* WaveBankPlayer::MakeVoice(std::uint32_t slot) {
  if (slot >= bank_.slots.size()) return nullptr;
  const SoundSlot& s = bank_.slots[slot];
  if (s.variant_count == 0) return nullptr;
  std::uint32_t index = 0;
  // The cap handles the top of the range: with 3 variants the divisor is 10922, and a draw of
  // 32767 would give index 3. A single variant uses up no random number.
  if (s.variant_count >= 2) index = std::min(Random() / (32767 / s.variant_count), s.variant_count - 1);
  auto* voice = new CueVoice(bank_.variants[s.first_variant + index]);
  if (!voice->registered) {
    delete voice;
    return nullptr;
  }
  // Stop and level events find the voice by this slot number.
  voice->tag = slot;
  return voice;
}

// Carries out one event that is due. Setting current_event to -1 tells Service to end the whole
// cue, which happens when a start gets no voice or a stop finds no match.
void WaveBankPlayer::RunEvent(Instance& instance, const CueEvent& event) {
  const std::uint32_t flags = kEventFlags[event.type];
  const bool fades = (flags & kFadeApplies) != 0 && event.fade != 0;
  switch (event.type) {
    case CueEvent::kStart: {
      CueVoice* voice = MakeVoice(event.parameter);
      if (!voice) {
        instance.current_event = -1;
        return;
      }
      instance.voices.push_back(voice);
      const double r = Random();
      // The spread only lowers the volume: 0.8 with a spread of 0.25 and a scale of 1 lands
      // between 0.6 and 0.8.
      const float v = event.volume * cue_volume_scale_ * static_cast<float>(1.0 - r / 32767.0 * event.spread);
      voice->cue_volume = v;
      const std::uint16_t volume = Volume16(65535.0 * v);
      if (fades) {
        // The volume is set to the fade's floor first, so that FadeTo rises from there.
        voice->SetVolumePan(kFadeOutVolume, 0);
        voice->FadeTo(volume, FadeMs(event.fade));
      } else {
        voice->SetVolumePan(volume, 0);
      }
      Attach(voice);
      // The same spread widens the random start, 0.25 giving 125 ms, but to no more than half the
      // sample.
      const double spread_ms = std::clamp(static_cast<double>(event.spread) * 500.0, 0.0, 4.0e9);
      const auto window = static_cast<std::uint32_t>(std::min<double>(spread_ms, voice->DurationMs() / 2));
      // A voice that fails to start leaves the service's list but stays in instance.voices,
      // through which a stop event or EndCue frees it.
      if (voice->PlayFrom(window) != 0) Detach(voice);
      return;
    }
    case CueEvent::kStop: {
      const auto it = std::find_if(instance.voices.begin(), instance.voices.end(),
                                   [&](const CueVoice* v) { return v->tag == event.parameter; });
      if (it == instance.voices.end()) {
        instance.current_event = -1;
        return;
      }
      CueVoice* voice = *it;
      instance.voices.erase(it);
      Detach(voice);
      if (fades && Sounding(voice)) {
        // Remembers when the longest stop fade finishes. A stop at tick 100 with a fade of 60 sets
        // 160; if the cue ends at tick 120, its remaining voices fade over the 40 ticks left.
        instance.end_tick = std::max(instance.end_tick, instance.tick + event.fade);
        voice->FadeOut(FadeMs(event.fade));  // deletes itself at the end
      } else {
        voice->Stop();
        delete voice;
      }
      return;
    }
    case CueEvent::kLevel: {
      if (event.parameter == CueEvent::kNoTag) return;
      // Searches the service's voice list, not the instance's, and re-levels only the first voice
      // with the tag.
      for (VoiceNode* node = voices.head(); node; node = node->next) {
        auto* voice = static_cast<CueVoice*>(node->voice);
        if (voice->tag != event.parameter) continue;
        voice->cue_volume = event.volume * cue_volume_scale_;
        voice->FadeTo(Volume16(65535.0 * voice->cue_volume), fades ? FadeMs(event.fade) : 0);
        return;
      }
      return;
    }
    default:
      return;
  }
}

// The tick starts at 0xFFFFFFFF and wraps to 0 here, so events timed 0 run on a cue's first
// service. Events run in table order, several in one tick if due, until a kEnd event or the
// sequence's last one.
void WaveBankPlayer::Service() {
  Advance();
  std::lock_guard guard(instance_lock_);
  for (std::size_t i = 0; i < instances_.size();) {
    Instance* instance = instances_[i];
    ++instance->tick;
    const CueSequence& sequence = bank_.sequences[instance->sequence];
    const std::int64_t last = std::int64_t{sequence.first_event} + sequence.event_count - 1;
    while (instance->current_event >= 0) {
      const CueEvent& event = bank_.events[static_cast<std::size_t>(instance->current_event)];
      if (event.time > instance->tick) break;
      RunEvent(*instance, event);
      if (instance->current_event < 0) break;
      if (event.type == CueEvent::kEnd || instance->current_event >= last)
        instance->current_event = -1;
      else
        ++instance->current_event;
    }
    if (instance->current_event >= 0) {
      ++i;
      continue;
    }
    // EndCue erases this entry, so i already points at the next instance and must not be advanced.
    EndCue(instance, instance->end_tick > instance->tick ? instance->end_tick - instance->tick : 0);
  }
}

// Deletes the instance, so callers must not use it afterwards. The lock is taken again because
// Service and StartCue call this while holding it.
void WaveBankPlayer::EndCue(Instance* instance, std::uint32_t fade_ticks) {
  std::lock_guard guard(instance_lock_);
  const auto it = std::find(instances_.begin(), instances_.end(), instance);
  if (it != instances_.end()) instances_.erase(it);
  for (CueVoice* voice : instance->voices) {
    Detach(voice);
    if (fade_ticks != 0 && Sounding(voice)) {
      voice->FadeOut(FadeMs(fade_ticks));  // deletes itself at the end
    } else {
      voice->Stop();
      delete voice;
    }
  }
  delete instance;
}

void WaveBankPlayer::Advance() {
  if (!ambience_running_) {
    countdown_ = 0;
    return;
  }
  if (countdown_ == 0) {
    const auto holds = [this](std::int32_t slot) {
      const SoundSlot& s = bank_.slots[static_cast<std::size_t>(slot)];
      return s.lowest_level <= ambience_level_ && ambience_level_ <= s.highest_level;
    };
    // The current slot is kept while its level range still fits; otherwise the first fitting
    // ambience slot in table order replaces it.
    if (ambience_slot_ < 0 || !holds(ambience_slot_)) {
      for (std::size_t i = 0; i < bank_.slots.size(); ++i)
        if (bank_.slots[i].is_ambience() && holds(static_cast<std::int32_t>(i))) {
          ambience_slot_ = static_cast<std::int32_t>(i);
          break;
        }
    }
    if (ambience_slot_ < 0) {
      // No slot holds the level: nothing to play; look again later.
      countdown_ = kNoAmbienceRetryTicks;
    } else {
      CueVoice*& slot_voice = ambience_voices_[ambience_half_];
      if (!slot_voice) {
        CueVoice* voice = MakeVoice(bank_.slots[static_cast<std::size_t>(ambience_slot_)].ambience_slot);
        if (!voice) {
          // This flip cancels the one below, so the same half is tried again two ticks later.
          ambience_half_ ^= 1;
          ambience_interval_ = 2;
        } else {
          voice->cue_volume = ambience_volume_;
          voice->SetVolumePan(kFadeOutVolume, 0);
          voice->FadeTo(Volume16(bank_.ambience_volume[static_cast<std::size_t>(ambience_level_)] * 65535.0 / 65536.0 *
                                 ambience_volume_),
                        kAmbienceFadeMs);
          Attach(voice);
          // A copy starts 250 ms and 40 ticks before the last one ends; a loop too
          // short for that starts the next copy on the next tick.
          const std::int64_t interval = (std::int64_t{voice->DurationMs()} - 250) / 17 - 40;
          // A 30000 ms loop gives 29750 / 17 = 1750, less 40, so 1710 ticks. A 900 ms loop gives
          // 38 - 40 = -2, which is raised to 1.
          ambience_interval_ = static_cast<std::uint32_t>(std::clamp<std::int64_t>(interval, 1, 0xFFFFFFFF));
          if (voice->PlayFrom(500) != 0) {
            Detach(voice);
            delete voice;
          } else {
            slot_voice = voice;
          }
        }
      }
      ambience_half_ ^= 1;
      cross_fading_ = true;
      cross_fade_delay_ = kCrossFadeDelay;
      countdown_ = ambience_interval_;
    }
  }
  // After the flip ambience_half_ names the older copy, which is also the next half to fill, and
  // the other half is the newer one.
  CueVoice* newer = ambience_voices_[ambience_half_ ^ 1];
  if (cross_fading_ && Sounding(newer)) {
    // The delay runs down only while the newer copy sounds, so the older one is not faded out when
    // its replacement failed to start.
    if (cross_fade_delay_ > 0) --cross_fade_delay_;
    if (cross_fade_delay_ == 0) {
      CueVoice*& older = ambience_voices_[ambience_half_];
      if (older) {
        Detach(older);
        if (Sounding(older)) {
          older->FadeOut(kAmbienceFadeMs);  // deletes itself at the end
        } else {
          delete older;
        }
        // Emptying the half lets the next refill use it while the old copy is still fading.
        older = nullptr;
      }
      cross_fading_ = false;
    }
  }
  if (countdown_ > 0) --countdown_;
}

}  // namespace tympan
