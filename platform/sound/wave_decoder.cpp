// Microsoft and IMA ADPCM are decoded here, a frame group at a time, so a stream
// read in small pieces costs in proportion to what it reads; MPEG layer III goes
// to libsndfile (its only caller) through a virtual file made of a RIFF header we
// write and the bytes of one run of the data chunk.
#include "platform/sound/wave_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/sound/riff_bytes.h"

namespace platform {

namespace {

constexpr int kImaStep[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,    31,
    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,   130,   143,
    157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,   544,   598,   658,
    724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,
    3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487, 12635, 13899,
    15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kImaIndexStep[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
// Per step index and nibble: the difference a nibble's magnitude bits make, and the
// step index that follows.
struct ImaTables {
  int diff[89][8];
  std::uint8_t next[89][16];
};
constexpr ImaTables MakeImaTables() {
  ImaTables t{};
  for (int i = 0; i < 89; ++i) {
    const int size = kImaStep[i];
    for (int n = 0; n < 8; ++n)
      t.diff[i][n] = (size >> 3) + ((n & 4) ? size : 0) + ((n & 2) ? size >> 1 : 0) + ((n & 1) ? size >> 2 : 0);
    for (int n = 0; n < 16; ++n) {
      const int next = i + kImaIndexStep[n];
      t.next[i][n] = static_cast<std::uint8_t>(next < 0 ? 0 : next > 88 ? 88 : next);
    }
  }
  return t;
}
constexpr ImaTables kIma = MakeImaTables();
constexpr int kMsAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
constexpr int kMsCoef[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};

// Far above any step a real encoder writes; it only keeps a bad file's arithmetic in range.
constexpr std::int64_t kMaxMsDelta = 1 << 24;

int Clamp16(int v) { return std::clamp(v, -32768, 32767); }
int Read16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// One of the two: an ADPCM decoder of our own, or libsndfile's over a virtual file.
struct WaveDecoder::Impl {
  // ---- ADPCM
  bool adpcm = false;
  bool ima = false;
  std::uint32_t block_align = 0;
  std::uint32_t frames_per_block = 0;
  std::vector<int> coef1, coef2;  // Microsoft ADPCM's predictor pairs
  // Source bytes whose blocks have not started, from `next` on; a run ending in
  // part of a block is decoded as if zeros filled it, and ends the stream.
  std::vector<std::uint8_t> source;
  std::size_t next = 0;
  bool whole_blocks = true;
  // The block being decoded: its bytes, its samples decoded so far, and the
  // decoder's state for each channel.
  std::vector<std::uint8_t> block;
  std::vector<std::int16_t> pcm;
  bool in_block = false;
  std::uint32_t delivered = 0;  // frames of the block handed out
  std::uint32_t decoded = 0;    // frames of the block in pcm
  std::size_t cursor = 0;       // the block's next undecoded byte
  int predictor[2] = {}, index[2] = {}, delta[2] = {}, sample1[2] = {}, sample2[2] = {}, pair[2] = {};
  std::uint16_t channels = 0;

  std::size_t PendingFrames() const {
    const std::size_t rest = source.size() - next;
    const std::size_t blocks = (rest + block_align - 1) / block_align;
    return (in_block ? frames_per_block - delivered : 0) + blocks * frames_per_block;
  }
  bool StartBlock();
  void DecodeTo(std::uint32_t frame);

  // ---- libsndfile
  std::vector<std::uint8_t> header;
  std::span<const std::uint8_t> run;
  sf_count_t position = 0;
  SNDFILE* file = nullptr;
  std::vector<short> samples;

  sf_count_t Size() const { return static_cast<sf_count_t>(header.size() + run.size()); }
};

bool WaveDecoder::Impl::StartBlock() {
  if (next >= source.size()) return false;
  const std::size_t take = std::min<std::size_t>(block_align, source.size() - next);
  std::fill(block.begin(), block.end(), 0);
  std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(next), take, block.begin());
  next += take;
  if (next == source.size()) {
    source.clear();
    next = 0;
  }
  const std::uint8_t* b = block.data();
  if (ima) {
    // Per channel: the first sample, the step index and a spare byte.
    for (int c = 0; c < channels; ++c) {
      predictor[c] = Read16(b + 4 * c);
      index[c] = std::min<int>(b[4 * c + 2], 88);
      pcm[c] = static_cast<std::int16_t>(predictor[c]);
    }
    cursor = 4u * channels;
    decoded = 1;
  } else {
    // Per channel: the predictor pair, the step, then the second and first samples.
    const std::uint8_t* p = b;
    for (int c = 0; c < channels; ++c, ++p) pair[c] = *p < coef1.size() ? *p : 0;
    for (int c = 0; c < channels; ++c, p += 2) delta[c] = Read16(p);
    for (int c = 0; c < channels; ++c, p += 2) sample1[c] = Read16(p);
    for (int c = 0; c < channels; ++c, p += 2) sample2[c] = Read16(p);
    for (int c = 0; c < channels; ++c) {
      pcm[c] = static_cast<std::int16_t>(sample2[c]);
      pcm[channels + c] = static_cast<std::int16_t>(sample1[c]);
    }
    cursor = static_cast<std::size_t>(p - b);
    decoded = 2;
  }
  delivered = 0;
  in_block = true;
  return true;
}

// Decodes the block's samples up to frame (exclusive; never past the block). The
// state is kept in locals while a channel's samples are decoded.
void WaveDecoder::Impl::DecodeTo(std::uint32_t frame) {
  frame = std::min(frame, frames_per_block);
  if (decoded >= frame) return;
  const std::uint32_t ch = channels;
  std::int16_t* const samples = pcm.data();
  if (ima) {
    // After the first sample, groups of 8 samples per channel: 4 bytes of channel
    // 0, then 4 of channel 1, low nibble first.
    const std::uint32_t groups = (frame - decoded + 7) / 8;
    for (std::uint32_t c = 0; c < ch; ++c) {
      int value = predictor[c], at = index[c];
      const std::uint8_t* in = block.data() + cursor + 4 * c;
      std::int16_t* out = samples + static_cast<std::size_t>(decoded) * ch + c;
      const auto step = [&](int nibble) {
        const int diff = kIma.diff[at][nibble & 7];
        value = Clamp16((nibble & 8) ? value - diff : value + diff);
        at = kIma.next[at][nibble];
        return static_cast<std::int16_t>(value);
      };
      for (std::uint32_t g = 0; g < groups; ++g, in += 4 * ch, out += 8 * ch) {
        for (std::uint32_t j = 0; j < 4; ++j) {
          out[(2 * j) * ch] = step(in[j] & 0x0F);
          out[(2 * j + 1) * ch] = step(in[j] >> 4);
        }
      }
      predictor[c] = value;
      index[c] = at;
    }
    cursor += static_cast<std::size_t>(groups) * 4 * ch;
    decoded += groups * 8;
    return;
  }
  // One nibble per sample, high nibble first, channels interleaved.
  const std::uint8_t* in = block.data() + cursor;
  std::size_t at = static_cast<std::size_t>(decoded - 2) * ch;
  std::int16_t* out = samples + static_cast<std::size_t>(decoded) * ch;
  for (; decoded < frame; ++decoded) {
    for (std::uint32_t c = 0; c < ch; ++c, ++at) {
      const std::uint8_t byte = in[at / 2];
      const int nibble = (at & 1) ? byte & 0x0F : byte >> 4;
      // In 64 bits: the prediction of two full-scale samples, and a step that a
      // file can drive up without end, overflow 32.
      const std::int64_t predicted =
          (std::int64_t{sample1[c]} * coef1[pair[c]] + std::int64_t{sample2[c]} * coef2[pair[c]]) >> 8;
      const auto value = static_cast<int>(
          std::clamp<std::int64_t>(predicted + std::int64_t{nibble >= 8 ? nibble - 16 : nibble} * delta[c], -32768, 32767));
      sample2[c] = sample1[c];
      sample1[c] = value;
      delta[c] = static_cast<int>(std::clamp<std::int64_t>((std::int64_t{kMsAdapt[nibble]} * delta[c]) >> 8, 16, kMaxMsDelta));
      *out++ = static_cast<std::int16_t>(value);
    }
  }
}

namespace {

using riff::Put16;
using riff::Put32;
using riff::PutId;

using Impl = WaveDecoder::Impl;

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
  while (done < count && d->position < d->Size()) {
    const auto header_size = static_cast<sf_count_t>(d->header.size());
    const bool in_header = d->position < header_size;
    const std::uint8_t* src = in_header ? d->header.data() + d->position : d->run.data() + (d->position - header_size);
    const sf_count_t available = (in_header ? header_size : d->Size()) - d->position;
    const sf_count_t n = std::min(available, count - done);
    std::memcpy(dst + done, src, static_cast<std::size_t>(n));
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
  Impl& d = *decoder->impl_;
  d.channels = source.channels;
  if (source.format_tag != kWaveFormatMpegLayer3) {
    d.adpcm = true;
    d.ima = source.format_tag == kWaveFormatImaAdpcm;
    d.block_align = source.block_align;
    d.frames_per_block = AdpcmFramesPerBlock(source);
    const std::uint32_t ch = source.channels;
    // The block must hold every sample its frame count claims.
    if (d.ima) {
      if (d.frames_per_block < 1 || (d.frames_per_block - 1) % 8 != 0 ||
          4 * ch + (d.frames_per_block - 1) / 8 * 4 * ch > d.block_align)
        return nullptr;
    } else {
      if (d.frames_per_block < 2 || 7 * ch + ((d.frames_per_block - 2) * ch + 1) / 2 > d.block_align) return nullptr;
      // The predictor pairs the format lists (at least the seven standard ones), else those seven.
      const std::size_t listed = source.extra.size() >= 4 ? (source.extra[2] | (source.extra[3] << 8)) : 0;
      if (listed >= 7 && source.extra.size() >= 4 + 4 * listed) {
        for (std::size_t i = 0; i < listed; ++i) {
          d.coef1.push_back(Read16(&source.extra[4 + 4 * i]));
          d.coef2.push_back(Read16(&source.extra[6 + 4 * i]));
        }
      } else {
        for (const auto& c : kMsCoef) {
          d.coef1.push_back(c[0]);
          d.coef2.push_back(c[1]);
        }
      }
    }
    d.block.resize(d.block_align);
    d.pcm.resize(static_cast<std::size_t>(d.frames_per_block) * ch);
    d.source.assign(run.begin(), run.end());
    d.whole_blocks = run.size() % d.block_align == 0;
    return decoder;
  }
  d.run = run;
  // RIFF header: "fmt " with the source format and its extra bytes, then "data".
  const auto fmt_size = static_cast<std::uint32_t>(18 + source.extra.size());
  const std::uint32_t fmt_padded = fmt_size + (fmt_size & 1);
  std::vector<std::uint8_t>& h = d.header;
  PutId(h, "RIFF");
  Put32(h, static_cast<std::uint32_t>(4 + 8 + fmt_padded + 8 + run.size()));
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
  Put32(h, static_cast<std::uint32_t>(run.size()));

  SF_VIRTUAL_IO io{VirtualSize, VirtualSeek, VirtualRead, VirtualWrite, VirtualTell};
  SF_INFO info{};
  d.file = sf_open_virtual(&io, SFM_READ, &info, &d);
  if (!d.file || info.channels != source.channels) return nullptr;
  return decoder;
}

WaveDecoder::~WaveDecoder() {
  if (impl_ && impl_->file) sf_close(impl_->file);
}

bool WaveDecoder::Continue(std::span<const std::uint8_t> run) {
  Impl& d = *impl_;
  if (!d.adpcm || !d.whole_blocks || run.empty() || run.size() > 0x7FFFFFF0u - (d.source.size() - d.next)) return false;
  d.source.erase(d.source.begin(), d.source.begin() + static_cast<std::ptrdiff_t>(d.next));
  d.next = 0;
  d.source.insert(d.source.end(), run.begin(), run.end());
  d.whole_blocks = run.size() % d.block_align == 0;
  return true;
}

bool WaveDecoder::KeepsRest() const { return impl_->adpcm; }

std::size_t WaveDecoder::PendingFrames() const { return impl_->adpcm ? impl_->PendingFrames() : 0; }

std::size_t WaveDecoder::Decode(std::uint8_t* out, std::size_t frames) {
  Impl& d = *impl_;
  if (d.adpcm) {
    std::size_t done = 0;
    while (done < frames) {
      if ((!d.in_block || d.delivered == d.frames_per_block) && !d.StartBlock()) {
        d.in_block = false;
        break;
      }
      const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(frames - done, d.frames_per_block - d.delivered));
      d.DecodeTo(d.delivered + n);
      const std::int16_t* from = d.pcm.data() + static_cast<std::size_t>(d.delivered) * channels_;
      const std::size_t count = static_cast<std::size_t>(n) * channels_;
      std::uint8_t* to = out + done * channels_ * 2;
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, from, count * 2);
      } else {
        for (std::size_t i = 0; i < count; ++i) {
          const auto v = static_cast<std::uint16_t>(from[i]);
          to[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
          to[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
      }
      d.delivered += n;
      done += n;
    }
    return done;
  }
  if (!d.file || frames == 0) return 0;
  d.samples.resize(frames * channels_);
  const sf_count_t got = sf_readf_short(d.file, d.samples.data(), static_cast<sf_count_t>(frames));
  if (got <= 0) return 0;
  const std::size_t samples = static_cast<std::size_t>(got) * channels_;
  for (std::size_t i = 0; i < samples; ++i) {
    const auto v = static_cast<std::uint16_t>(d.samples[i]);
    out[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
    out[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  return static_cast<std::size_t>(got);
}

}  // namespace platform
