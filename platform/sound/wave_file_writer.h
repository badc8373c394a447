#pragma once
// WriteWaveFile: writes sound data as a RIFF WAVE file (the capture path of the
// audio probe and the fixtures of the sound tests).
#include <cstdint>
#include <span>
#include <string>

#include "platform/sound/wave_format.h"

namespace platform {

// kMpegLayer3 writes an MPEG layer III stream in a WAVE of format tag 85; it
// needs libsndfile's MPEG codec and is refused without it.
enum class WaveEncoding { kPcm, kImaAdpcm, kMsAdpcm, kMpegLayer3 };

// pcm holds whole frames of format (PCM, 8 or 16 bits, 1 or 2 channels). With
// a compressed encoding the data must be 16-bit and is compressed on the way out.
// False, with a reason in error, when the format or the file is refused.
bool WriteWaveFile(const std::string& path, const WaveFormat& format, std::span<const std::uint8_t> pcm,
                   WaveEncoding encoding = WaveEncoding::kPcm, std::string* error = nullptr);

}  // namespace platform
