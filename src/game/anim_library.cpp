#include "game/anim_library.h"

#include <cmath>

namespace game {

AnimRecord AnimRecord::FromFields(const AnimRecordFields& f) {
  AnimRecord r;
  r.code = ActionCodeFromName(f.action_name);
  r.first = f.first;
  r.last = f.last;
  r.wrap_target = f.first;
  r.divisor = f.divisor;
  // A one-shot clip plays at 30 frames per second like the default loops.
  r.frame_step = 1.0f / static_cast<float>(f.divisor > 0 ? f.divisor : 30);
  r.event_frame = f.event;
  // An event after the end frame wraps through the last and first frames.
  r.duration = f.event <= f.end
                   ? static_cast<float>(f.end - f.event)
                   : static_cast<float>((f.last - f.event) + (f.end - f.first + 1));
  r.blend = f.blend;
  r.cycle_start = f.cycle_start;
  int length = 0;
  if (f.blend != 0) {
    length = f.cycle_end - f.cycle_start;
    if (f.cycle_start > f.cycle_end && f.cycle_wraps != 0) {
      length = (f.last - f.cycle_start) + (f.cycle_end - f.first + 1);
    }
    if (length == 0 && f.blend > 1) length = f.blend;
  }
  if (length < 0) length = 0;  // a reversed cycle without the wrap flag has none
  r.cycle_length = static_cast<std::uint16_t>(length);
  r.cycle_rate = length > 0 ? 1.0f / static_cast<float>(length) : 0.0f;
  r.clip_index = AnimClipIndexFromName(f.clip_name);
  r.clip_name = f.clip_name;
  return r;
}

int AnimRecord::StepTime(float& time, float rate) const {
  if (!(rate > 0.0f) || !std::isfinite(rate)) return kAnimStepRunning;
  const bool backward = first > last;
  const float dt = ((1.0f / 30.0f) / rate) * (backward ? -1.0f : 1.0f);
  const float t = time + dt;
  const bool crossed_event = backward ? (time > event_frame && t <= event_frame)
                                      : (time < event_frame && t >= event_frame);
  const bool past_last = backward ? t <= last : t >= last;
  if (!past_last) {
    time = t;
    return crossed_event ? kAnimStepEvent : kAnimStepRunning;
  }
  if (divisor == 0) {
    time = last;
    return crossed_event ? kAnimStepEvent : kAnimStepEnded;
  }
  const float span = std::fabs(last - first);
  if (span == 0.0f) {
    time = first;
  } else {
    const float over = (std::fabs(dt) - std::fabs(last - time)) / span;
    const float part = (over - std::floor(over)) * span;
    time = backward ? first - part : first + part;
  }
  return crossed_event ? kAnimStepEvent : kAnimStepLooped;
}

float AnimRecord::PhaseToFrame(float phase) const {
  float f = cycle_rate != 0.0f ? cycle_start + phase / cycle_rate : cycle_start;
  if (f > last) f = f - last + first;
  return f;
}

}  // namespace game
