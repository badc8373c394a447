#pragma once
// WaveFormat: the description of a run of sound data (the WAVEFORMATEX of the
// game's sound files and buffers), shared by the sound-buffer device, the voices
// and the WAVE reader.
#include <cstdint>
#include <vector>

namespace platform {

inline constexpr std::uint16_t kWaveFormatPcm = 1;

struct WaveFormat {
  std::uint16_t format_tag = kWaveFormatPcm;
  std::uint16_t channels = 0;
  std::uint32_t samples_per_sec = 0;
  std::uint32_t avg_bytes_per_sec = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits_per_sample = 0;
  // The bytes after the 18-byte header (their count is the format's extra size).
  std::vector<std::uint8_t> extra;

  bool operator==(const WaveFormat&) const = default;
};

// A PCM format with block align and bytes per second derived.
inline WaveFormat PcmFormat(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits) {
  WaveFormat format;
  format.format_tag = kWaveFormatPcm;
  format.channels = channels;
  format.samples_per_sec = rate;
  format.block_align = static_cast<std::uint16_t>(channels * bits / 8);
  format.avg_bytes_per_sec = rate * format.block_align;
  format.bits_per_sample = bits;
  return format;
}

// PCM with 1 or 2 channels of 8 or 16 bits and a block align that matches them:
// the only data the sound-buffer device plays.
inline bool IsPlayablePcm(const WaveFormat& format) {
  return format.format_tag == kWaveFormatPcm && (format.channels == 1 || format.channels == 2) &&
         (format.bits_per_sample == 8 || format.bits_per_sample == 16) &&
         format.block_align == format.channels * format.bits_per_sample / 8;
}

}  // namespace platform
