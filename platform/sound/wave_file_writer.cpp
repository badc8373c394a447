// The WAVE writer on libsndfile.
#include "platform/sound/wave_file_writer.h"

#include <sndfile.h>

#include <vector>

namespace platform {
namespace {

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

bool WriteWaveFile(const std::string& path, const WaveFormat& format, std::span<const std::uint8_t> pcm,
                   WaveEncoding encoding, std::string* error) {
  if (!IsPlayablePcm(format)) return Fail(error, "not 8- or 16-bit PCM with 1 or 2 channels");
  if (pcm.size() % format.block_align != 0) return Fail(error, "data is not a whole number of frames");
  const bool eight_bit = format.bits_per_sample == 8;
  if (encoding != WaveEncoding::kPcm && eight_bit) return Fail(error, "ADPCM is written from 16-bit data");
  SF_INFO info{};
  info.samplerate = static_cast<int>(format.samples_per_sec);
  info.channels = format.channels;
  switch (encoding) {
    case WaveEncoding::kPcm:
      info.format = SF_FORMAT_WAV | (eight_bit ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
      break;
    case WaveEncoding::kImaAdpcm:
      info.format = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
      break;
    case WaveEncoding::kMsAdpcm:
      info.format = SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM;
      break;
  }
  if (!sf_format_check(&info)) return Fail(error, "libsndfile refuses this format");
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return Fail(error, sf_strerror(nullptr));
  // Samples as shorts, assembled from the little-endian bytes.
  const std::size_t samples = pcm.size() / (format.bits_per_sample / 8);
  std::vector<short> shorts(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    shorts[i] =
        eight_bit ? static_cast<short>((pcm[i] - 128) * 256) : static_cast<short>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
  }
  const sf_count_t frames = static_cast<sf_count_t>(samples / format.channels);
  const bool written = sf_writef_short(file, shorts.data(), frames) == frames;
  const int closed = sf_close(file);
  if (!written || closed != 0) return Fail(error, "cannot write " + path);
  return true;
}

}  // namespace platform
