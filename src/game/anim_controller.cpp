/*
 * Advances a figure's animation by one frame per Update and cross-fades from one record to the
 * next. Start decides between fading in on channel 1 and replacing channel 0; Update counts the
 * fade down, steps channel 0, fires the functor on its result and then steps channel 1. When a
 * fade runs out, channel 1's state moves into channel 0. SetActions bypasses this and writes
 * recorded clips and times straight into the channels.
 */
#include "game/anim_controller.h"

#include <algorithm>
#include <cmath>

#include "game/actor.h"

namespace game {

// Clears end_pending, so unlike SetRecord(nullptr) the emptied channel reports no end when
// stepped.
void AnimChannel::Reset() {
  record = nullptr;
  time = 0.0f;
  phase = 0.0f;
  rate = 1.0f;
  end_pending = 0;
}

void AnimChannel::SetRecord(const AnimRecord* r) {
  record = r;
  if (r == nullptr) {
    rate = 0.0f;
    time = 0.0f;
    phase = 0.0f;
    clip_index = kAnimClipNone;
    end_pending = 1;
    return;
  }
  end_pending = 0;
  rate = r->frame_step;
  SetTime(0.0f, true);
  clip_index = r->clip_index;
}

void AnimChannel::SetTime(float t, bool relative) {
  time = (relative && record != nullptr) ? record->first + t : t;
  phase = 0.0f;
  if (record == nullptr || record->blend == 0) return;
  const float cs = record->cycle_start;
  const float cycle_rate = record->cycle_rate;
  // With cycle start 10 and rate 0.05 (20 frames), frame 15 gives 0.25 and frame 5, still in the
  // cycle before, gives 0.75. One-shot records hold phase 0 until the cycle starts.
  if (record->Loops()) {
    phase = time >= cs ? (time - cs) * cycle_rate : 1.0f - (cs - time) * cycle_rate;
  } else {
    const float past = record->first <= record->last ? time - cs : cs - time;
    phase = past > 0.0f ? past * cycle_rate : 0.0f;
  }
  if (phase > 1.0f || phase < 0.0f) phase = 0.0f;
}

int AnimChannel::Step() {
  if (record == nullptr) {
    // A channel started without a record ends at once, exactly once.
    if (end_pending != 0) {
      end_pending = 0;
      return kAnimStepEnded;
    }
    return kAnimStepRunning;
  }
  const float before = time;
  const int result = record->StepTime(time, rate);
  if (record->blend == 0) return result;

  // Advance the cycle phase by the frames the step moved inside the cycle; crossing
  // the cycle start begins a new cycle.
  const float after = time;
  const float cs = record->cycle_start;
  const float first = record->first;
  const float last = record->last;
  float moved = 0.0f;
  if (first <= last) {
    // A wrap with first 0, last 30 and cycle start 10, from frame 29 to 1, counts 1 + 1 = 2
    // frames; landing past the cycle start counts only from there.
    if (record->Loops() && after < before && before <= last) {  // wrapped round
      if (after < cs) {
        moved = (last - before) + (after - first);
      } else {
        phase = 0.0f;
        moved = after - cs;
      }
    } else if (before <= cs && cs <= after) {
      phase = 0.0f;
      moved = after - cs;
    } else if (record->Loops()) {
      moved = after - before;
    } else {
      moved = after >= cs ? after - before : 0.0f;
    }
  } else if (before >= cs && cs >= after) {
    phase = 0.0f;
    moved = cs - after;
  } else {
    moved = after <= cs ? before - after : 0.0f;
  }
  phase += moved * record->cycle_rate;
  if (phase > 1.0f) phase = 0.0f;
  return result;
}

AnimController::AnimController(Actor* owner, int mode) : blend_mode(mode), owner_(owner), pose_(this) {
  channel0.Reset();
  channel1.Reset();
}

AnimController::AnimController() : AnimController(nullptr, kBlendFollowsWeight) {}

AnimController::~AnimController() {
  channel0.Reset();
  channel1.Reset();
}


void AnimController::FinishBlend() {
  channel0.CopyFrom(channel1);
  channel1.Reset();
  blend_weight = 0.0f;
  blend_step = 0.0f;
  blend_frames_left = 0;
}

void AnimController::Start(const AnimRecord* record, AnimEventFunctor functor, int blend_allowed, float speed) {
  pose_.MarkDirty();
  bool kept = false;
  if (IsBlending()) {
    // Early in a fade, up to weight 0.25, a new blendable record can take over channel 1 while the
    // weight and countdown run on. Later the incoming animation becomes channel 0 first, and a new
    // fade can start from it.
    kept = record != nullptr && record->blend != 0 && blend_weight <= 0.25f;
    if (!kept) FinishBlend();
  }
  const AnimRecord* playing = channel0.record;
  if (playing != nullptr && blend_allowed != 0 && record != nullptr && playing->blend != 0 && record->blend != 0) {
    channel1.SetRecord(record);
    if (playing->Loops() && record->Loops()) channel1.SetTime(record->PhaseToFrame(channel0.phase), false);
    channel1.rate = record->frame_step * speed;
    if (!kept) {
      const int a = playing->cycle_length;
      const int b = record->cycle_length;
      // The fade lasts as long as the shorter cycle: 20 and 12 give 12 frames. When one has no
      // cycle the longer counts, at most 16: 0 and 40 give 16.
      int frames = std::min(a, b);
      if (frames < 2) frames = std::min(std::max(a, b), 16);
      frames = std::max(1, frames);  // two records without cycles still blend over a frame
      blend_weight = 0.0f;
      blend_frames_left = static_cast<std::uint16_t>(frames);
      blend_step = 1.0f / static_cast<float>(frames);
    }
  } else {
    channel0.SetRecord(record);
    if (record != nullptr) channel0.rate = record->frame_step * speed;
    channel1.Reset();
    blend_weight = 0.0f;
    blend_step = 0.0f;
    blend_frames_left = 0;
  }
  SetEventCallback(functor);
}

void AnimController::Update(float speed) {
  pose_.MarkDirty();
  if (speed != 0.0f) {
    if (channel0.record != nullptr) channel0.rate = channel0.record->frame_step * speed;
    if (IsBlending()) channel1.rate = channel1.record->frame_step * speed;
  }
  // In the weight-driven mode the weight comes from outside and no frames are
  // counted; in the counting mode the blend runs out after its frames.
  if (IsBlending() && blend_frames_left > 0) {
    // A 12-frame fade shows weights 1/12 to 11/12 and hands over on the twelfth update, before the
    // step below, so the new animation is stepped once, as channel 0.
    --blend_frames_left;
    if (blend_frames_left == 0) {
      FinishBlend();
    } else {
      blend_weight += blend_step;
    }
  }
  last_result = channel0.Step();
  if (last_result == kAnimStepEnded || last_result == kAnimStepEvent) {
    // The handler may start the next animation, which replaces the functor.
    const AnimEventFunctor fire = callback;
    fire.Fire(last_result);
  }
  // Asked again because the handler may have started or ended a fade through Start.
  if (IsBlending()) channel1.Step();
}

namespace {

// Replay values are outside input: a clip id outside 0-96 means no clip.
int BoundClipId(int clip) { return clip < 0 || clip > kAnimClipNone ? kAnimClipNone : clip; }

void ApplyRecordedChannel(AnimChannel& ch, int clip, float t) {
  // A time that is not finite leaves the whole channel as it was, clip included.
  if (!std::isfinite(t)) return;
  if (ch.record == nullptr || ch.record->clip_index != clip) {
    const AnimRecord* found = clip == kAnimClipNone ? nullptr : g_AnimLibrary.FindById(clip);
    // A clip without a record plays like an action without one: it ends once.
    if (found != ch.record || (found == nullptr && ch.clip_index != clip)) ch.SetRecord(found);
  }
  // SetRecord(nullptr) set the clip to none; storing the id asked for keeps the next frame with
  // the same missing clip from arming the end again.
  ch.clip_index = clip;
  if (ch.record == nullptr) {
    ch.time = 0.0f;
    return;
  }
  const float lo = std::min(ch.record->first, ch.record->last);
  const float hi = std::max(ch.record->first, ch.record->last);
  ch.SetTime(std::clamp(t, lo, hi), false);
}

}  // namespace

void AnimController::SetActions(int clip0, float time0, int clip1, float time1, float weight) {
  pose_.MarkDirty();
  ApplyRecordedChannel(channel0, BoundClipId(clip0), time0);
  ApplyRecordedChannel(channel1, BoundClipId(clip1), time1);
  if (std::isfinite(weight)) blend_weight = std::clamp(weight, 0.0f, 1.0f);
}

// Lasts until the next Update with a non-zero speed, which works the rates out afresh.
void AnimController::AddRate(float delta) {
  channel0.rate += delta;
  if (IsBlending()) channel1.rate += delta;
}

void AnimController::ResetRates() {
  for (AnimChannel* ch : {&channel0, &channel1}) {
    ch->rate = ch->record != nullptr ? ch->record->frame_step : 0.0f;
  }
}

// The low five bits of the figure code hold the type; an owner that is null or no AnimatedFigure
// counts as 0.
int AnimController::FigureType() const {
  if (blend_mode != kBlendCountsFrames) return figure_type;
  const auto* figure = dynamic_cast<const AnimatedFigure*>(owner_);
  return figure != nullptr ? static_cast<int>(figure->figure_code & 0x1F) : 0;
}

bool AnimController::IsPuckHandlingClip() const { return IsPuckHandlingClipIndex(ActiveChannel().clip_index); }

bool AnimController::InEventWindow() const {
  if (last_result == kAnimStepEvent) return true;
  const AnimChannel& ch = ActiveChannel();
  if (ch.record == nullptr) return false;
  const float event = ch.record->event_frame;
  return event <= ch.time && ch.time <= event + ch.record->duration;
}

float AnimController::TimeToEvent() const {
  const AnimChannel& ch = ActiveChannel();
  if (ch.record == nullptr) return -1.0f;
  const bool backward = ch.record->first > ch.record->last;
  // At time 5 with the event at 12 the answer is 7 forward; running backward from 20 it is 8.
  // Standing exactly on the event already gives -1.
  const float ahead = backward ? ch.time - ch.record->event_frame : ch.record->event_frame - ch.time;
  return ahead > 0.0f ? ahead : -1.0f;
}

}  // namespace game
