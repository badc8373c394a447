// Writes the seed corpus of the WAVE fuzz target: PCM of 8 and 16 bits, mono and
// stereo, IMA and Microsoft ADPCM, and MPEG layer III where libsndfile encodes
// it, as the sound tests write their fixtures.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sound/wave_file_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_wave_file_seeds <folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  struct Seed {
    const char* name;
    std::uint16_t channels, bits;
    platform::WaveEncoding encoding;
  };
  const Seed seeds[] = {
    {"pcm16_mono.wav", 1, 16, platform::WaveEncoding::kPcm},
    {"pcm16_stereo.wav", 2, 16, platform::WaveEncoding::kPcm},
    {"pcm8_mono.wav", 1, 8, platform::WaveEncoding::kPcm},
    {"ima_mono.wav", 1, 16, platform::WaveEncoding::kImaAdpcm},
    {"ima_stereo.wav", 2, 16, platform::WaveEncoding::kImaAdpcm},
    {"ms_mono.wav", 1, 16, platform::WaveEncoding::kMsAdpcm},
    {"ms_stereo.wav", 2, 16, platform::WaveEncoding::kMsAdpcm},
#if GLACIER_SNDFILE_HAS_MPEG
    {"mp3_mono.wav", 1, 16, platform::WaveEncoding::kMpegLayer3},
#endif
  };
  for (const Seed& s : seeds) {
    const platform::WaveFormat format = platform::PcmFormat(11025, s.channels, s.bits);
    std::vector<std::uint8_t> pcm;
    for (int i = 0; i < 3000 * s.channels; ++i) {
      const int v = static_cast<int>(std::lround(8000.0 * std::sin(i * 0.07)));
      if (s.bits == 8) {
        pcm.push_back(static_cast<std::uint8_t>(v / 256 + 128));
      } else {
        pcm.push_back(static_cast<std::uint8_t>(v & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
      }
    }
    std::string error;
    if (!platform::WriteWaveFile(dir + "/" + s.name, format, pcm, s.encoding, &error)) {
      std::fprintf(stderr, "fuzz_wave_file_seeds: %s: %s\n", s.name, error.c_str());
      return 1;
    }
  }
  return 0;
}
