#include "game/anim_library.h"

#include <cmath>

#include "platform/log.h"

namespace game {

std::vector<AnimRecordFields> ReadAnimRecords(std::span<const std::uint8_t> payload) {
  const std::size_t count = payload.size() / kAnimRecordSize;
  if (payload.size() % kAnimRecordSize != 0) {
    platform::LogF("animation table: ignoring %zu trailing bytes after %zu records",
                   payload.size() % kAnimRecordSize, count);
  }
  std::vector<AnimRecordFields> records;
  records.reserve(count);
  core::ByteReader in(payload.first(count * kAnimRecordSize));
  for (std::size_t i = 0; i < count; ++i) {
    AnimRecordFields f;
    in.Skip(32);
    f.clip_name = in.FixedString(kAnimClipNameField);
    f.action_name = in.FixedString(kAnimActionNameField);
    f.first = in.I16();
    f.last = in.I16();
    f.divisor = in.I16();
    f.event = in.I16();
    f.end = in.I16();
    f.blend = in.I16();
    f.cycle_start = in.I16();
    f.cycle_end = in.I16();
    f.cycle_wraps = in.I16();
    records.push_back(std::move(f));
  }
  return records;
}

void WriteAnimRecord(core::ByteWriter& out, const AnimRecordFields& f) {
  out.Zeros(32);
  out.FixedString(std::string_view(f.clip_name).substr(0, kAnimClipNameField - 1),
                  kAnimClipNameField);
  out.FixedString(std::string_view(f.action_name).substr(0, kAnimActionNameField - 1),
                  kAnimActionNameField);
  for (std::int16_t v : {f.first, f.last, f.divisor, f.event, f.end, f.blend, f.cycle_start,
                         f.cycle_end, f.cycle_wraps}) {
    out.I16(v);
  }
}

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
