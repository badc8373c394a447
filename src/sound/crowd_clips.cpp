/*
 * Plays one crowd recording at a time through the shared clip player g_lpClipPlr. Play files an
 * asynchronous load, OnLoaded sets the first volume and starts the voice, and tasks on the main
 * timer wheel raise the volume, fade it out and release it. state_ links these steps: Play sets it
 * to the caller's flag, the fade-out to 0xFF, and 0 leaves the player free for another clip. The
 * tasks hold a bare pointer to the object, so its timers must be cancelled before it goes.
 */
#include "sound/crowd_clips.h"

#include <algorithm>
#include <mutex>

#include "core/timer_wheel.h"
#include "platform/log.h"
#include "sound/clip_groups.h"
#include "sound/sound_manager.h"
#include "tympan/clip_player.h"

namespace sound {

namespace {
constexpr std::uint32_t kFadeInEvery = 10;
constexpr std::uint16_t kFadeOutMs = 1000;
// The 1000 ms fade lasts 60 ticks of a sixtieth of a second, so a release after 70 comes 10 ticks
// past its end.
constexpr std::uint32_t kReleaseAfter = 70;
constexpr std::uint32_t kGroupFadeIn = 150;

std::uintptr_t Self(CrowdClips* clips) { return reinterpret_cast<std::uintptr_t>(clips); }
// Takes the handle by reference and clears it, so no timer is cancelled twice.
void CancelTimer(core::TimerNode*& node) {
  if (node) core::g_MainTimerWheel.Cancel(node);
  node = nullptr;
}
}  // namespace

CrowdClips::CrowdClips(std::filesystem::path directory) : directory_(std::move(directory)) {}

CrowdClips::~CrowdClips() {
  std::lock_guard lock(core::g_SoundLock);
  CancelTimers();
  state_ = 0;
  if (clip_ && g_lpClipPlr) {
    g_lpClipPlr->StopClip(clip_);
    g_lpClipPlr->ReleaseClip(&clip_);
  }
}

void CrowdClips::CancelTimers() {
  CancelTimer(stop_timer_);
  CancelTimer(fade_timer_);
  CancelTimer(release_timer_);
}

// A pick of 0 means no clip, and a missing group set counts the same. Duration 0 schedules no
// fade-out.
void CrowdClips::PlayFromGroup(std::uint32_t group, std::uint16_t volume) {
  const std::uint8_t clip = pCrowdGroups ? pCrowdGroups->Pick(group, true) : 0;
  if (clip != 0) Play(clip, volume, kGroupFadeIn, 0, 1);
}

void CrowdClips::Play(std::uint32_t clip, std::uint16_t volume, std::uint32_t fade, std::uint32_t duration,
                      std::uint8_t flag) {
  std::lock_guard lock(core::g_SoundLock);
  const std::string name = CrowdClipFileName(clip);
  // These checks come before Stop, so a refused request leaves the current clip playing.
  if (directory_.empty() || name.empty() || !g_lpClipPlr || flag == 0) return;
  // Stop takes g_SoundLock again on this thread, so that lock has to be recursive.
  Stop();
  // The request is a member because the load outlives this call and OnLoaded reads it.
  request_ = tympan::IoRequest{};
  request_.operation = tympan::kIoOpen;
  request_.mode = tympan::kClipLoadAsync;
  request_.name = (directory_ / name).generic_string();
  request_.callback = &OnLoaded;
  request_.user = this;
  // The duration counts from the request, not from the first sound.
  if (duration != 0) stop_timer_ = core::g_MainTimerWheel.ScheduleArg(&FadeOutTask, duration, Self(this));
  target_ = volume;
  step_ = fade != 0 ? static_cast<std::int32_t>(std::uint64_t{volume} * 1000 / (std::uint64_t{fade} * 6)) : 0;
  // Set before the load is asked for, since OnLoaded drops a clip that arrives in state 0.
  state_ = flag;
  if (g_lpClipPlr->CreateClip(&request_, &clip_, 0) != 0) {
    // Nothing to load (no clip could be made): the player is free again.
    state_ = 0;
    clip_ = nullptr;
    CancelTimers();
  }
}

void CrowdClips::OnLoaded(std::uint32_t status, tympan::IoRequest* request) {
  auto* self = static_cast<CrowdClips*>(request->user);
  if (status != 0) {
    // The clip did not load: the manager freed it; the next task run may play another.
    platform::LogF("sound: the crowd clip %s did not load", request->name.c_str());
    self->clip_ = nullptr;
    self->state_ = 0;
    self->CancelTimers();
    return;
  }
  auto* clip = static_cast<tympan::ClipVoice*>(request->buffer);
  if (!clip || self->state_ == 0) return;
  clip->SetStem(platform::SoundStem::kCrowd);
  self->clip_ = clip;
  if (self->step_ > 0) {
    self->fade_volume_ = 0;
    CancelTimer(self->fade_timer_);
    self->fade_timer_ = core::g_MainTimerWheel.ScheduleArg(&FadeInTask, 0, Self(self));
    // Silent before PlayClip, so nothing is heard at full level before the first fade step.
    clip->SetVolumePan(0, 0);
  } else {
    clip->SetVolumePan(self->target_, 0);
  }
  g_lpClipPlr->PlayClip(clip, 0);
}

// Returns the ticks until its next run, or -1 once the target is reached or the clip is gone.
std::int32_t CrowdClips::FadeInTask(core::TimerNode* node) {
  auto* self = reinterpret_cast<CrowdClips*>(node->arg1);
  if (self->clip_ && self->fade_volume_ < self->target_) {
    // Each step is kept to the target, so the fade ends exactly there.
    self->fade_volume_ =
        std::min<std::uint32_t>(self->fade_volume_ + static_cast<std::uint32_t>(self->step_), self->target_);
    self->clip_->SetVolumePan(static_cast<std::uint16_t>(self->fade_volume_), 0);
    if (self->fade_volume_ < self->target_) return kFadeInEvery;
  }
  self->fade_volume_ = 0;
  self->fade_timer_ = nullptr;
  return -1;
}

std::int32_t CrowdClips::FadeOutTask(core::TimerNode* node) {
  auto* self = reinterpret_cast<CrowdClips*>(node->arg1);
  // A clip already at 0xFF is not faded a second time.
  if (self->state_ >= 1 && self->state_ <= 127) {
    self->state_ = 0xFF;
    if (self->clip_) self->clip_->FadeTo(0, kFadeOutMs);
  }
  self->stop_timer_ = nullptr;
  if (self->clip_) {
    CancelTimer(self->release_timer_);
    self->release_timer_ = core::g_MainTimerWheel.ScheduleArg(&ReleaseTask, kReleaseAfter, Self(self));
  }
  return -1;
}

std::int32_t CrowdClips::ReleaseTask(core::TimerNode* node) {
  auto* self = reinterpret_cast<CrowdClips*>(node->arg1);
  self->state_ = 0;
  if (self->clip_ && g_lpClipPlr) g_lpClipPlr->ReleaseClip(&self->clip_);
  self->clip_ = nullptr;
  self->release_timer_ = nullptr;
  return -1;
}

void CrowdClips::Stop() {
  std::lock_guard lock(core::g_SoundLock);
  // Done before the idle check, so that even an idle player keeps no timer.
  CancelTimers();
  if (state_ == 0 && !clip_) return;
  state_ = 0;
  if (clip_ && g_lpClipPlr) {
    g_lpClipPlr->StopClip(clip_);
    g_lpClipPlr->ReleaseClip(&clip_);
  }
  clip_ = nullptr;
}

}  // namespace sound
