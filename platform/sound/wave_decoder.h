#pragma once
// WaveDecoder: decodes one run of compressed WAVE data (Microsoft ADPCM, IMA
// ADPCM, MPEG layer III where the installed libsndfile reads it) into 16-bit
// PCM frames. The decoder sees only the run's bytes, behind a RIFF header
// written here from the source format.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/sound/wave_format.h"

namespace platform {

inline constexpr std::uint16_t kWaveFormatMsAdpcm = 2;
inline constexpr std::uint16_t kWaveFormatImaAdpcm = 17;
inline constexpr std::uint16_t kWaveFormatMpegLayer3 = 85;

class WaveDecoder {
 public:
  // Whether this build can decode the format tag at all.
  static bool CanDecode(std::uint16_t format_tag);
  // Null when the format or the bytes are refused. The bytes must outlive the decoder.
  static std::unique_ptr<WaveDecoder> Create(const WaveFormat& source, std::span<const std::uint8_t> run);
  ~WaveDecoder();
  WaveDecoder(const WaveDecoder&) = delete;
  WaveDecoder& operator=(const WaveDecoder&) = delete;

  // Decodes up to frames frames of 16-bit little-endian PCM into out (frames ×
  // channels × 2 bytes of room); returns the frames written, 0 at the end.
  std::size_t Decode(std::uint8_t* out, std::size_t frames);
  std::uint16_t channels() const { return channels_; }

  struct Impl;

 private:
  WaveDecoder() = default;
  std::unique_ptr<Impl> impl_;
  std::uint16_t channels_ = 0;
};

}  // namespace platform
