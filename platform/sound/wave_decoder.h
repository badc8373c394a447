#pragma once
// WaveDecoder: decodes one run of compressed WAVE data (Microsoft ADPCM, IMA
// ADPCM, MPEG layer III where the installed libsndfile reads it) into 16-bit
// PCM frames. The decoder sees only the run's bytes, behind a RIFF header
// written here from the source format. An ADPCM decoder goes on with the next
// run of the same data (Continue), so a stream read a piece at a time opens
// libsndfile once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/sound/wave_format.h"

namespace platform {

inline constexpr std::uint16_t kWaveFormatMsAdpcm = 2;
inline constexpr std::uint16_t kWaveFormatImaAdpcm = 17;
inline constexpr std::uint16_t kWaveFormatMpegLayer3 = 85;

// Frames in one block of Microsoft or IMA ADPCM data: the count the format's
// extra bytes store, else the one its block align gives; 0 when it gives none.
std::uint32_t AdpcmFramesPerBlock(const WaveFormat& format);

class WaveDecoder {
 public:
  // Whether this build can decode the format tag at all.
  static bool CanDecode(std::uint16_t format_tag);
  // Null when the format or the bytes are refused. The bytes must outlive the decoder.
  static std::unique_ptr<WaveDecoder> Create(const WaveFormat& source, std::span<const std::uint8_t> run);
  // Feeds the run that follows the current one in the data chunk. False, with
  // nothing changed, unless the decoder is ADPCM, its runs so far were whole
  // blocks and it has decoded all of them: the caller then creates a new one.
  bool Continue(std::span<const std::uint8_t> run);
  ~WaveDecoder();
  WaveDecoder(const WaveDecoder&) = delete;
  WaveDecoder& operator=(const WaveDecoder&) = delete;

  // Decodes up to frames frames of 16-bit little-endian PCM into out (frames ×
  // channels × 2 bytes of room); returns the frames written, 0 at the end of the
  // run (an ADPCM run ending in part of a block gives that block padded with zeros).
  std::size_t Decode(std::uint8_t* out, std::size_t frames);
  std::uint16_t channels() const { return channels_; }

  struct Impl;

 private:
  WaveDecoder() = default;
  std::unique_ptr<Impl> impl_;
  std::uint16_t channels_ = 0;
  std::uint16_t block_align_ = 0;
};

}  // namespace platform
