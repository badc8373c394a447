// The only caller of libsndfile's decoder: a virtual file made of a RIFF header
// we write and the bytes of one run of the data chunk.
#include "platform/sound/wave_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sound/riff_bytes.h"

namespace platform {

struct WaveDecoder::Impl {
  std::vector<std::uint8_t> header;
  // The run being decoded and where it starts in the data chunk.
  std::span<const std::uint8_t> run;
  std::uint64_t run_offset = 0;
  // The data chunk's size as the header gives it. An ADPCM header claims far more
  // than any run, so later runs can follow the first; reads past the run give
  // zeros, which is how a run ending in part of a block decodes the same in any
  // run, never from what the decoder's buffer held before.
  std::uint64_t data_size = 0;
  sf_count_t position = 0;
  SNDFILE* file = nullptr;
  std::vector<short> samples;
  // ADPCM only: the frames the run's blocks still hold (libsndfile reads a block
  // only when asked for its first frame, so it never reads past them), and
  // whether the run ended on a block's end.
  bool adpcm = false;
  std::uint32_t frames_per_block = 0;
  std::size_t frames_left = 0;
  bool whole_blocks = false;

  sf_count_t Size() const { return static_cast<sf_count_t>(header.size() + data_size); }
  void Feed(std::span<const std::uint8_t> next, std::uint64_t block_align) {
    run = next;
    const std::uint64_t blocks = (next.size() + block_align - 1) / block_align;
    frames_left = static_cast<std::size_t>(blocks * frames_per_block);
    whole_blocks = next.size() % block_align == 0;
  }
};

namespace {

using riff::Put16;
using riff::Put32;
using riff::PutId;

using Impl = WaveDecoder::Impl;

// The data size an ADPCM decoder's header claims: room for any clip's runs, with
// the RIFF sizes still inside 32 bits.
constexpr std::uint64_t kContinuedDataBytes = 0x7FFF0000u;

sf_count_t VirtualSize(void* user) { return static_cast<Impl*>(user)->Size(); }

sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user) {
  auto* d = static_cast<Impl*>(user);
  sf_count_t target = offset;
  if (whence == SEEK_CUR) target += d->position;
  if (whence == SEEK_END) target += d->Size();
  if (target < 0 || target > d->Size()) return -1;
  d->position = target;
  return target;
}

sf_count_t VirtualRead(void* out, sf_count_t count, void* user) {
  auto* d = static_cast<Impl*>(user);
  auto* dst = static_cast<std::uint8_t*>(out);
  sf_count_t done = 0;
  const auto header_size = static_cast<sf_count_t>(d->header.size());
  const auto run_start = header_size + static_cast<sf_count_t>(d->run_offset);
  const auto run_end = run_start + static_cast<sf_count_t>(d->run.size());
  while (done < count && d->position < d->Size()) {
    const std::uint8_t* src;
    sf_count_t available;
    if (d->position < header_size) {
      src = d->header.data() + d->position;
      available = header_size - d->position;
    } else if (d->position >= run_start && d->position < run_end) {
      src = d->run.data() + (d->position - run_start);
      available = run_end - d->position;
    } else {
      src = nullptr;  // outside the run: zeros
      available = (d->position < run_start ? run_start : d->Size()) - d->position;
    }
    const sf_count_t n = std::min(available, count - done);
    if (src) {
      std::memcpy(dst + done, src, static_cast<std::size_t>(n));
    } else {
      std::memset(dst + done, 0, static_cast<std::size_t>(n));
    }
    done += n;
    d->position += n;
  }
  return done;
}

sf_count_t VirtualWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VirtualTell(void* user) { return static_cast<Impl*>(user)->position; }

}  // namespace

std::uint32_t AdpcmFramesPerBlock(const WaveFormat& format) {
  if (format.extra.size() >= 2) {
    const std::uint32_t stored = format.extra[0] | (format.extra[1] << 8);
    if (stored) return stored;
  }
  if (format.channels == 0 || format.block_align == 0) return 0;
  const bool ms = format.format_tag == kWaveFormatMsAdpcm;
  const std::uint32_t header = (ms ? 7u : 4u) * format.channels;
  if (format.block_align <= header) return 0;
  return (format.block_align - header) * 2 / format.channels + (ms ? 2 : 1);
}

bool WaveDecoder::CanDecode(std::uint16_t format_tag) {
  switch (format_tag) {
    case kWaveFormatMsAdpcm:
    case kWaveFormatImaAdpcm:
      return true;
#if GLACIER_SNDFILE_HAS_MPEG
    case kWaveFormatMpegLayer3:
      return true;
#endif
    default:
      return false;
  }
}

std::unique_ptr<WaveDecoder> WaveDecoder::Create(const WaveFormat& source, std::span<const std::uint8_t> run) {
  if (!CanDecode(source.format_tag) || source.channels < 1 || source.channels > 2 || source.block_align == 0 ||
      source.samples_per_sec == 0 || run.empty() || run.size() > 0x7FFFFFF0u || source.extra.size() > 0xFFFF)
    return nullptr;
  std::unique_ptr<WaveDecoder> decoder(new WaveDecoder);
  decoder->impl_ = std::make_unique<Impl>();
  decoder->channels_ = source.channels;
  decoder->block_align_ = source.block_align;
  Impl& d = *decoder->impl_;
  d.adpcm = source.format_tag == kWaveFormatMsAdpcm || source.format_tag == kWaveFormatImaAdpcm;
  if (d.adpcm) {
    d.frames_per_block = AdpcmFramesPerBlock(source);
    if (d.frames_per_block == 0) return nullptr;
    d.data_size = kContinuedDataBytes - kContinuedDataBytes % source.block_align;
    d.Feed(run, source.block_align);
  } else {
    d.run = run;
    d.data_size = run.size();
  }
  const std::uint64_t data_size = d.data_size;
  // RIFF header: "fmt " with the source format and its extra bytes, then "data".
  const auto fmt_size = static_cast<std::uint32_t>(18 + source.extra.size());
  const std::uint32_t fmt_padded = fmt_size + (fmt_size & 1);
  std::vector<std::uint8_t>& h = d.header;
  PutId(h, "RIFF");
  Put32(h, static_cast<std::uint32_t>(4 + 8 + fmt_padded + 8 + data_size));
  PutId(h, "WAVE");
  PutId(h, "fmt ");
  Put32(h, fmt_size);
  Put16(h, source.format_tag);
  Put16(h, source.channels);
  Put32(h, source.samples_per_sec);
  Put32(h, source.avg_bytes_per_sec);
  Put16(h, source.block_align);
  Put16(h, source.bits_per_sample);
  Put16(h, static_cast<std::uint32_t>(source.extra.size()));
  h.insert(h.end(), source.extra.begin(), source.extra.end());
  if (fmt_size & 1) h.push_back(0);
  PutId(h, "data");
  Put32(h, static_cast<std::uint32_t>(data_size));

  SF_VIRTUAL_IO io{VirtualSize, VirtualSeek, VirtualRead, VirtualWrite, VirtualTell};
  SF_INFO info{};
  d.file = sf_open_virtual(&io, SFM_READ, &info, &d);
  if (!d.file || info.channels != source.channels) return nullptr;
  return decoder;
}

bool WaveDecoder::Continue(std::span<const std::uint8_t> run) {
  Impl& d = *impl_;
  if (!d.file || !d.adpcm || !d.whole_blocks || d.frames_left != 0 || run.empty() ||
      d.run_offset + d.run.size() + run.size() > d.data_size)
    return false;
  d.run_offset += d.run.size();
  d.Feed(run, block_align_);
  return true;
}

WaveDecoder::~WaveDecoder() {
  if (impl_ && impl_->file) sf_close(impl_->file);
}

std::size_t WaveDecoder::Decode(std::uint8_t* out, std::size_t frames) {
  if (!impl_->file) return 0;
  if (impl_->adpcm) frames = std::min(frames, impl_->frames_left);
  if (frames == 0) return 0;
  impl_->samples.resize(frames * channels_);
  const sf_count_t got = sf_readf_short(impl_->file, impl_->samples.data(), static_cast<sf_count_t>(frames));
  if (got <= 0) return 0;
  if (impl_->adpcm) impl_->frames_left -= static_cast<std::size_t>(got);
  const std::size_t samples = static_cast<std::size_t>(got) * channels_;
  for (std::size_t i = 0; i < samples; ++i) {
    const auto v = static_cast<std::uint16_t>(impl_->samples[i]);
    out[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
    out[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  return static_cast<std::size_t>(got);
}

}  // namespace platform
