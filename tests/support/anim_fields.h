#pragma once
// Builds the stored values of one animation-table record, for tests that derive
// records or play them.
#include <cstdint>

#include "game/anim_library.h"

namespace support {

inline game::AnimRecordFields AnimFields(const char* action, const char* clip, std::int16_t first,
                                         std::int16_t last, std::int16_t divisor, std::int16_t event,
                                         std::int16_t end, std::int16_t blend = 0,
                                         std::int16_t cycle_start = 0, std::int16_t cycle_end = 0,
                                         std::int16_t wraps = 0) {
  game::AnimRecordFields f;
  f.action_name = action;
  f.clip_name = clip;
  f.first = first;
  f.last = last;
  f.divisor = divisor;
  f.event = event;
  f.end = end;
  f.blend = blend;
  f.cycle_start = cycle_start;
  f.cycle_end = cycle_end;
  f.cycle_wraps = wraps;
  return f;
}

}  // namespace support
