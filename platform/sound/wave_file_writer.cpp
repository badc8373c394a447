// The WAVE writer on libsndfile.
#include "platform/sound/wave_file_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sound/riff_bytes.h"
#include "platform/sound/wave_decoder.h"

namespace platform {
namespace {

// Writes PCM bytes to a WAVE file as plain PCM, IMA or Microsoft ADPCM, or MPEG layer III.
// WriteWaveFile checks the input, widens it to shorts and picks the libsndfile format. For PCM and
// ADPCM, libsndfile opens the path and writes the container itself. For MPEG, where the build has
// it, the encoder writes through the Memory callbacks into a MemoryFile, and the finished bytes
// are wrapped in a hand-built header and saved with stdio. Failures return false through Fail.
bool Fail(std::string* error, std::string text) {
  // A caller that passes a null error learns only that the write failed.
  if (error) *error = std::move(text);
  return false;
}

// Samples as shorts, assembled from the little-endian bytes.
std::vector<short> Shorts(const WaveFormat& format, std::span<const std::uint8_t> pcm) {
  const bool eight_bit = format.bits_per_sample == 8;
  // The sample width must already be checked: a width under 8 bits would make this divisor zero.
  const std::size_t samples = pcm.size() / (format.bits_per_sample / 8);
  std::vector<short> shorts(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    // 8-bit samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512. For 16 bits the low byte comes first: bytes 0x00 0x80 give 0x8000, which is
    // -32768.
    shorts[i] =
        eight_bit ? static_cast<short>((pcm[i] - 128) * 256) : static_cast<short>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
  }
  return shorts;
}

#if GLACIER_SNDFILE_HAS_MPEG
// A growing in-memory file for libsndfile to write the MPEG stream into.
struct MemoryFile {
  std::vector<std::uint8_t> bytes;
  sf_count_t position = 0;
};

sf_count_t MemorySize(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t target = offset;
  if (whence == SEEK_CUR) target += m->position;
  if (whence == SEEK_END) target += static_cast<sf_count_t>(m->bytes.size());
  // A target past the end is accepted: a read there gives 0 bytes, and a write fills the gap with
  // zeros.
  if (target < 0) return -1;
  m->position = target;
  return target;
}
sf_count_t MemoryRead(void* out, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(m->bytes.size());
  // The lower bound covers a position past the end, where size - position is negative.
  const sf_count_t n = std::clamp<sf_count_t>(size - m->position, 0, count);
  if (n) std::memcpy(out, m->bytes.data() + m->position, static_cast<std::size_t>(n));
  m->position += n;
  return n;
}
sf_count_t MemoryWrite(const void* in, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  const auto end = static_cast<std::size_t>(m->position + count);
  // Grows only for what passes the end, so a write after a seek back replaces bytes in place. With
  // 10 bytes held, 4 written at position 8 make the size 12.
  if (m->bytes.size() < end) m->bytes.resize(end);
  std::memcpy(m->bytes.data() + m->position, in, static_cast<std::size_t>(count));
  m->position += count;
  return count;
}
sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

using riff::Put16;
using riff::Put32;
using riff::PutId;

// libsndfile writes MPEG layer III only as a bare stream: it is encoded in
// memory, then put in a WAVE whose "fmt " carries tag 85 and the layer III
// extra fields (id 1, no padding flags, the mean frame size, one frame a block).
bool WriteMpegWave(const std::string& path, const WaveFormat& format, const std::vector<short>& shorts,
                   std::string* error) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(format.samples_per_sec);
  info.channels = format.channels;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  MemoryFile stream;
  SF_VIRTUAL_IO io{MemorySize, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &stream);
  // There is no handle after a failed open, so the error text is asked for with null.
  if (!file) return Fail(error, std::string("libsndfile cannot encode MPEG layer III: ") + sf_strerror(nullptr));
  const sf_count_t frames = static_cast<sf_count_t>(shorts.size() / format.channels);
  const bool written = sf_writef_short(file, shorts.data(), frames) == frames;
  // The close comes first in the test: it releases the handle even after a short write and lets
  // the encoder flush its last bytes, so stream.bytes is complete only after it.
  if (sf_close(file) != 0 || !written || stream.bytes.empty()) return Fail(error, "cannot encode " + path);

  const std::uint32_t rate = format.samples_per_sec;
  // A layer III frame holds 1152 samples per channel at the MPEG-1 rates, 32000 Hz and up, and 576
  // at the lower ones.
  const std::uint32_t frame_samples = rate >= 32000 ? 1152 : 576;
  // At least 1, since empty input would otherwise divide by zero below.
  const std::uint64_t frame_count = std::max<std::uint64_t>(frames, 1);
  // Mean bytes per second, multiplied in 64 bits: 16000 stream bytes for 44100 frames at 44100 Hz
  // give 16000, and the frame size below is then 16000 * 1152 / 44100 = 417.
  const auto avg = static_cast<std::uint32_t>(stream.bytes.size() * std::uint64_t{rate} / frame_count);
  std::vector<std::uint8_t> fmt;
  Put16(fmt, kWaveFormatMpegLayer3);
  Put16(fmt, format.channels);
  Put32(fmt, rate);
  Put32(fmt, avg);
  Put16(fmt, 1);   // block align
  Put16(fmt, 0);   // bits per sample
  // Must match the fields that follow: 2 + 4 + 2 + 2 + 2 bytes.
  Put16(fmt, 12);  // extra bytes
  Put16(fmt, 1);
  Put32(fmt, 2);
  Put16(fmt, static_cast<std::uint32_t>(std::uint64_t{avg} * frame_samples / rate));
  Put16(fmt, 1);
  Put16(fmt, 0);
  const std::size_t data = stream.bytes.size();
  std::vector<std::uint8_t> out;
  PutId(out, "RIFF");
  // The RIFF size counts the pad byte but the data chunk's own size does not: with the 30-byte
  // fmt, 101 data bytes give 152 here and 101 there.
  Put32(out, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data + (data & 1)));
  PutId(out, "WAVE");
  PutId(out, "fmt ");
  Put32(out, static_cast<std::uint32_t>(fmt.size()));
  out.insert(out.end(), fmt.begin(), fmt.end());
  PutId(out, "data");
  Put32(out, static_cast<std::uint32_t>(data));
  out.insert(out.end(), stream.bytes.begin(), stream.bytes.end());
  if (data & 1) out.push_back(0);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return Fail(error, "cannot create " + path);
  const bool all = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Closing first frees the handle even when the write fell short, and catches an error that shows
  // only when buffered bytes are flushed.
  if (std::fclose(f) != 0 || !all) return Fail(error, "cannot write " + path);
  return true;
}
#endif

}  // namespace

bool WriteWaveFile(const std::string& path, const WaveFormat& format, std::span<const std::uint8_t> pcm,
                   WaveEncoding encoding, std::string* error) {
  // Comes before the arithmetic below, which divides by the sample width and the channel count.
  if (!IsPlayablePcm(format)) return Fail(error, "not 8- or 16-bit PCM with 1 or 2 channels");
  if (pcm.size() % format.block_align != 0) return Fail(error, "data is not a whole number of frames");
  const bool eight_bit = format.bits_per_sample == 8;
  if (encoding != WaveEncoding::kPcm && eight_bit) return Fail(error, "compressed sound is written from 16-bit data");
  const std::vector<short> shorts = Shorts(format, pcm);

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
    case WaveEncoding::kMpegLayer3:
#if GLACIER_SNDFILE_HAS_MPEG
      // Leaves before the sf_open below, as this path creates its file itself.
      return WriteMpegWave(path, format, shorts, error);
#else
      return Fail(error, "this build's libsndfile has no MPEG layer III codec");
#endif
  }
  // Checked before sf_open, so a refused format leaves a file already at the path untouched.
  if (!sf_format_check(&info)) return Fail(error, "libsndfile refuses this format");
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return Fail(error, sf_strerror(nullptr));
  const sf_count_t frames = static_cast<sf_count_t>(shorts.size() / format.channels);
  const bool written = sf_writef_short(file, shorts.data(), frames) == frames;
  // Closed whether or not all frames were written; the result counts too, because libsndfile
  // completes the file here.
  const int closed = sf_close(file);
  if (!written || closed != 0) return Fail(error, "cannot write " + path);
  return true;
}

}  // namespace platform
