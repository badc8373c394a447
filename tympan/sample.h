#pragma once
// Sample: the runtime record of one sample of a loaded bank, which bank voices
// read. The device fills it field by field from the bank file's sample record.
#include <cstdint>

#include "platform/sound/wave_format.h"

namespace platform {
class SoundBuffer;
}

namespace tympan {

// Sample flags.
inline constexpr std::uint32_t kSample3D = 0x10;
inline constexpr std::uint32_t kSampleHardware = 0x02;
// Envelope modes.
inline constexpr std::uint8_t kEnvelopeNone = 0;
inline constexpr std::uint8_t kEnvelopeAdsr = 2;

struct Sample {
  platform::WaveFormat format;
  std::uint16_t not_resident = 0;      // non-zero: no buffer, its voices do not play
  std::uint32_t level = 0;             // bits 24 and 25: the bank level
  const std::uint8_t* data = nullptr;  // the data in its software buffer, or none
  std::uint32_t data_offset = 0;       // absolute file offset of the data before load
  std::uint32_t data_size = 0;
  platform::SoundBuffer* buffer = nullptr;
  std::uint32_t flags = 0;
  float reference_distance = 1.0f;
  std::uint8_t sample_class = 0;
  std::uint8_t in_use = 0;  // a voice plays the sample's own buffer
  std::uint8_t loop = 0;
  std::uint8_t envelope_mode = kEnvelopeNone;
  std::uint8_t attack_steps = 0;
  std::uint8_t decay_steps = 0;
  std::uint16_t release_steps = 0;
  std::uint16_t sustain_level = 0;
  // Set once the sample's unusable envelope has been logged.
  bool envelope_reported = false;
};

}  // namespace tympan
