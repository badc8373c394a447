/*
 * Keeps hall noise under the match by handing over from one bank clip to another on the main timer
 * wheel. Start plays the first pick and schedules NextClipTask, which moves the playing voice to
 * old_, starts a new one in current_ and leaves DropOldTask to delete the old one after the
 * overlap. The object owns both voices and both timers, and Stop gives them all up. LoadRink
 * manages the shared pRink.
 */
#include "sound/rink_ambience.h"

#include <algorithm>
#include <mutex>

#include "core/timer_wheel.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "tympan/sample.h"
#include "tympan/sound_device.h"
#include "tympan/sound_voice.h"

namespace sound {

namespace {

constexpr std::uint32_t kOverlapTicks = 20;
constexpr std::uint32_t kRepickTicks = 60;
constexpr std::uint16_t kStartVolume = 10;

void StopAndDelete(tympan::BankVoice*& voice) {
  if (!voice) return;
  voice->Stop();
  delete voice;
  voice = nullptr;
}

}  // namespace

// For example 176400 bytes at 4 bytes a frame are 44100 frames, which at 44100 a second give 60
// ticks. The product is taken in 64 bits so that long samples do not overflow.
std::uint32_t ClipTicks(std::uint32_t sound_id) {
  const tympan::Sample* sample = g_SoundDevice ? g_SoundDevice->FindSample(sound_id) : nullptr;
  if (!sample || sample->format.block_align == 0 || sample->format.samples_per_sec == 0) return 0;
  const std::uint64_t frames = sample->data_size / sample->format.block_align;
  return static_cast<std::uint32_t>(frames * 60 / sample->format.samples_per_sec);
}

BankRinkAmbience::BankRinkAmbience(const std::array<std::uint32_t, 3>& clips) : clips_(clips) {}

BankRinkAmbience::~BankRinkAmbience() { Stop(); }

// With clips 16, 17 and 18, mode 0 gives 16, mode 1 gives 16 or 17, and other modes give 17 or 18.
std::uint32_t BankRinkAmbience::PickClip() const {
  if (mode_ == 0) return clips_[0];
  if (mode_ == 1) return clips_[SoundRandomRange(2)];
  return clips_[1 + SoundRandomRange(2)];
}

// The caller owns the returned voice and frees it through StopAndDelete.
tympan::BankVoice* BankRinkAmbience::PlayClip(std::uint32_t clip, std::uint16_t volume) {
  auto* voice = new tympan::BankVoice(clip);
  voice->flags |= tympan::kVoiceKept;  // the rink deletes its voices itself
  voice->SetVolumePan(volume, 0);
  voice->Play();  // a clip missing from the banks does not play; the rink goes on
  return voice;
}

void BankRinkAmbience::Start(std::uint32_t fade_in_ms) {
  if (running_) return;
  const std::uint32_t clip = PickClip();
  StopAndDelete(current_);
  current_ = PlayClip(clip, kStartVolume);
  last_clip_ = clip;
  std::uint32_t delay;
  if (fade_in_ms) {
    // The fade time is 16 bits wide; without the limit 70000 ms would wrap to 4464.
    current_->FadeTo(volume_, static_cast<std::uint16_t>(std::min<std::uint32_t>(fade_in_ms, 0xFFFF)));
    delay = fade_in_ms * 60 / 1000;
  } else {
    current_->SetVolumePan(volume_, 0);
    delay = ClipTicks(clip);
  }
  // A fade of 2000 ms is 120 ticks, so the first change is tried after 480. The minimum of 1
  // covers a missing clip, whose length is 0.
  next_task_ = core::g_MainTimerWheel.ScheduleArg(&NextClipTask, std::max<std::uint32_t>(4 * delay, 1),
                                                  reinterpret_cast<std::uintptr_t>(this));
  running_ = true;
}

std::int32_t BankRinkAmbience::NextClipTask(core::TimerNode* node) {
  auto* rink = reinterpret_cast<BankRinkAmbience*>(node->arg1);
  const std::uint32_t clip = rink->PickClip();
  // The same pick lets the playing clip go on and tries again in 60 ticks. In mode 0 this repeats
  // for as long as the first clip is the one playing.
  if (clip == rink->last_clip_) return kRepickTicks;
  // The playing clip overlaps the new one for 20 ticks, then goes.
  StopAndDelete(rink->old_);
  // A drop still pending from the last change would cut short the voice about to become old_.
  if (rink->drop_task_) core::g_MainTimerWheel.Cancel(rink->drop_task_);
  rink->old_ = rink->current_;
  rink->drop_task_ =
      core::g_MainTimerWheel.ScheduleArg(&DropOldTask, kOverlapTicks, reinterpret_cast<std::uintptr_t>(rink));
  rink->current_ = rink->PlayClip(clip, rink->volume_);
  rink->last_clip_ = clip;
  // A clip of 600 ticks returns 580, so the next pick comes 20 ticks before its end.
  const std::uint32_t ticks = ClipTicks(clip);
  // A clip shorter than the overlap (or missing) is looked at again a second later.
  return static_cast<std::int32_t>(ticks > kOverlapTicks ? ticks - kOverlapTicks : kRepickTicks);
}

std::int32_t BankRinkAmbience::DropOldTask(core::TimerNode* node) {
  auto* rink = reinterpret_cast<BankRinkAmbience*>(node->arg1);
  StopAndDelete(rink->old_);
  rink->drop_task_ = nullptr;
  return -1;
}

void BankRinkAmbience::Stop() {
  // The timers go first, since their tasks use the voices deleted below.
  if (next_task_) core::g_MainTimerWheel.Cancel(next_task_);
  if (drop_task_) core::g_MainTimerWheel.Cancel(drop_task_);
  next_task_ = drop_task_ = nullptr;
  StopAndDelete(old_);
  StopAndDelete(current_);
  running_ = false;
}

// Both voices fade, so an overlap in progress keeps one level, and volume_ carries the new level
// to later clips.
void BankRinkAmbience::FadeVolume(std::uint16_t volume, std::uint32_t ms) {
  const auto fade = static_cast<std::uint16_t>(std::min<std::uint32_t>(ms, 0xFFFF));
  if (old_) old_->FadeTo(volume, fade);
  if (current_) current_->FadeTo(volume, fade);
  volume_ = volume;
}

namespace {
// The rink LoadRink made; a rink installed from elsewhere is left to its installer.
BankRinkAmbience* g_made_rink = nullptr;
}  // namespace

bool LoadRink(bool load) {
  std::lock_guard lock(core::g_SoundLock);
  if (load) {
    if (!pRink) pRink = g_made_rink = new BankRinkAmbience({16, 17, 18});
    return true;
  }
  if (pRink && pRink == g_made_rink) {
    delete g_made_rink;  // stops it
    pRink = nullptr;
  }
  g_made_rink = nullptr;
  return true;
}

}  // namespace sound
