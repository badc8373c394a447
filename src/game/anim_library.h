#pragma once
// Animation records: one entry of the animation table, naming the clip an action
// plays, its frame range, its event frame and its blend cycle. The playback
// arithmetic (stepping a time through the clip, syncing a blend to a cycle phase)
// lives here so the controller and the tools share it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "game/action_codes.h"

namespace game {

// The raw values of one table record, as stored in the art file.
struct AnimRecordFields {
  std::string clip_name;
  std::string action_name;
  std::int16_t first = 0;
  std::int16_t last = 0;
  std::int16_t divisor = 0;  // 0: one-shot clip; d > 0: loops at d frames per second
  std::int16_t event = 0;
  std::int16_t end = 0;
  std::int16_t blend = 0;  // blend flag / cycle count
  std::int16_t cycle_start = 0;
  std::int16_t cycle_end = 0;
  std::int16_t cycle_wraps = 0;
};

// The table chunk stores records of 98 bytes: 32 unused bytes, the clip name
// NUL-padded to 16, the action name NUL-padded to 32, then nine little-endian i16
// in AnimRecordFields order.
inline constexpr std::size_t kAnimRecordSize = 98;
inline constexpr std::size_t kAnimClipNameField = 16;
inline constexpr std::size_t kAnimActionNameField = 32;

// Reads every whole record of a table chunk payload. Names are bounded by their
// fields. Trailing bytes too short for a record are ignored with a warning.
std::vector<AnimRecordFields> ReadAnimRecords(std::span<const std::uint8_t> payload);

// Appends one record in the chunk's layout. Names longer than their field (one
// byte is kept for the NUL) are the caller's error and are truncated here.
void WriteAnimRecord(core::ByteWriter& out, const AnimRecordFields& fields);

// Step results.
enum AnimStepResult : int {
  kAnimStepRunning = 0,
  kAnimStepEnded = 1,
  kAnimStepEvent = 2,
  kAnimStepLooped = 3,
};

struct AnimRecord {
  ActionCode code = AC_NONE;
  float event_frame = 0.0f;
  float duration = 0.0f;  // frames from the event frame to the end frame
  float frame_step = 0.0f;
  float first = 0.0f;
  float last = 0.0f;
  int divisor = 0;
  float wrap_target = 0.0f;  // the first frame again: where a loop restarts
  int blend = 0;
  float cycle_start = 0.0f;
  float cycle_rate = 0.0f;  // 1 / cycle length, 0 without a cycle
  std::uint16_t cycle_length = 0;  // also the blend length in frames
  int clip_index = kAnimClipNone;
  std::string clip_name;

  // Derives a record from its stored values; the action code is AC_NONE when the
  // action name is unknown.
  static AnimRecord FromFields(const AnimRecordFields& fields);

  bool Loops() const { return divisor != 0; }

  // Advances time by one frame's worth at the rate (a larger rate plays slower)
  // and returns an AnimStepResult. A rate that is not positive and finite holds.
  int StepTime(float& time, float rate) const;

  // The frame at which a cycle phase (0-1) of this record falls.
  float PhaseToFrame(float phase) const;
};

}  // namespace game
