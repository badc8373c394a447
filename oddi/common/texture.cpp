// Textures: levels kept as the caller writes them plus a decoded ARGB copy that
// the drivers sample, refreshed at every unlock and palette change. Shaders'
// checked setters.
#include <algorithm>
#include <cstring>
#include <memory>

#include "common/common.h"

namespace oddicommon {
namespace {

// Clearing the lowest set bit leaves nothing only when one bit was set: 64 & 63 is 0, while 96 &
// 95 is 64. Zero would pass that test too, so it is ruled out first.
bool PowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Each right shift is 8 minus the channel's width, and each left shift is the place of its lowest
// bit. Red in 5-6-5 has 3 and 11: an 8-bit value packs as value >> 3 << 11. Lock hands these
// shifts to the caller, and Texel16Table runs them backwards to decode.
struct FormatInfo {
  uint32_t format, bits;
  uint8_t right[4], left[4];
};

// Shifts per channel (red, green, blue, alpha); a right shift of 8 drops the channel.
constexpr FormatInfo kFormats[] = {
    {kOddiFormatRGB565, 16, {3, 2, 3, 8}, {11, 5, 0, 0}},    {kOddiFormatARGB1555, 16, {3, 3, 3, 7}, {10, 5, 0, 15}},
    {kOddiFormatARGB4444, 16, {4, 4, 4, 4}, {8, 4, 0, 12}},  {kOddiFormatRGB555, 16, {3, 3, 3, 8}, {10, 5, 0, 0}},
    {kOddiFormatARGB8888, 32, {0, 0, 0, 0}, {16, 8, 0, 24}}, {kOddiFormatPalette8, 8, {8, 8, 8, 8}, {0, 0, 0, 0}},
};

// The result points into kFormats itself, which Texel16 needs to work out an index.
const FormatInfo* Find(uint32_t format) {
  for (const FormatInfo& f : kFormats)
    if (f.format == format) return &f;
  // Format 0, which a failed Create leaves behind, ends here.
  return nullptr;
}

// Widens a channel of `width` bits to 8 by repeating its top bits.
uint32_t Widen(uint32_t value, int width) {
  // A channel the format lacks reads as full, so 5-6-5 and 5-5-5 texels come out opaque.
  if (width <= 0) return 255;
  uint32_t v = value << (8 - width);
  // Repeating the bits makes full scale reach 255, which a plain shift would not. Five bits, 22:
  // 176, then 176 | 5 = 181. One bit, 1: 128, 192, 240, 255, the filled part doubling each time.
  for (int filled = width; filled < 8; filled *= 2) v |= v >> filled;
  return v & 0xFF;
}

// Every value of a 16-bit texel decoded to ARGB, and the frame's undithered 5-6-5 of
// that: a texture written often (the box wipe's snapshot, every time it is taken) decodes
// by lookups. Made for the four 16-bit formats at the first 16-bit decode.
struct Texel16Table {
  // The raw texel is the index, so 65536 entries cover every input without a range check. Both
  // arrays together take 384 KB a format, kept on the heap.
  std::unique_ptr<uint32_t[]> argb = std::make_unique<uint32_t[]>(65536);
  std::unique_ptr<uint16_t[]> rgb565 = std::make_unique<uint16_t[]>(65536);
  explicit Texel16Table(const FormatInfo& f) {
    const int shiftOut[4] = {16, 8, 0, 24};
    for (uint32_t v = 0; v < 65536; ++v) {
      uint32_t out = 0;
      for (int ch = 0; ch < 4; ++ch) {
        const int width = 8 - f.right[ch];
        // A width of 0 gives an empty mask, and Widen then supplies the 255.
        const uint32_t bitsOf = (1u << std::max(width, 0)) - 1;
        out |= Widen((v >> f.left[ch]) & bitsOf, width) << shiftOut[ch];
      }
      argb[v] = out;
      rgb565[v] = NearestRgb565(out);
    }
  }
};

const Texel16Table& Texel16(const FormatInfo& f) {
  // Built once, on the first call, and kept for the rest of the run. The order must match the
  // first four rows of kFormats, since the row number picks the table.
  static const Texel16Table tables[4] = {Texel16Table(kFormats[0]), Texel16Table(kFormats[1]),
                                         Texel16Table(kFormats[2]), Texel16Table(kFormats[3])};
  // f has to be an element of kFormats, not a copy, and one of its 16-bit rows: the 32-bit row is
  // number 4, past the end of this array.
  return tables[&f - kFormats];
}

}  // namespace

// The texture leaves the live set first, because live_ is a member and cannot be reached once the
// object is deleted.
void Texture::Release() {
  live_->erase(this);
  delete this;
}

// Returns 1, or 0 with the reason in lastError_. The old levels go before any check, so a failed
// call leaves a texture without levels, for which Lock returns null. The palette is left as it
// was.
int Texture::Create(uint32_t width, uint32_t height, uint32_t bits, uint32_t mipLevels, uint32_t alphaMode) {
  levels_.clear();
  ++generation_;
  format_ = 0;
  if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
    lastError_ = kOddiTexTooLarge;
    return 0;
  }
  if (!PowerOfTwo(width) || !PowerOfTwo(height)) {
    lastError_ = kOddiTexNotPowerOfTwo;
    return 0;
  }
  switch (bits) {
    case 32:
      format_ = kOddiFormatARGB8888;
      break;
    case 8:
      format_ = kOddiFormatPalette8;
      break;
    case 15:
      format_ = kOddiFormatRGB555;
      break;
    case 16:
      // 16-bit texels trade colour for alpha: one bit of it for a colour key, four for full alpha,
      // none otherwise.
      format_ = alphaMode == kOddiAlphaKey    ? kOddiFormatARGB1555
                : alphaMode == kOddiAlphaFull ? kOddiFormatARGB4444
                                              : kOddiFormatRGB565;
      break;
    default:
      lastError_ = kOddiTexTooLarge;
      return 0;
  }
  // 5-5-5 texels still fill two bytes; with 15 here, bits_ / 8 would give a pitch of one byte a
  // texel.
  bits_ = bits == 15 ? 16 : bits;
  alphaMode_ = alphaMode;
  uint32_t chain = 1;
  // Counts the halvings of the longer side down to 1: 256 x 64 gives 9 levels. A request for 0
  // levels becomes 1, and one for 20 becomes 9.
  for (uint32_t s = std::max(width, height); s > 1; s >>= 1) ++chain;
  const uint32_t count = std::clamp<uint32_t>(mipLevels, 1, chain);
  for (uint32_t i = 0; i < count; ++i) {
    Level level;
    // The shorter side runs out first: in 256 x 64, level 7 is 2 wide and 64 >> 7 would be 0 high.
    level.width = std::max(1u, width >> i);
    level.height = std::max(1u, height >> i);
    level.pitch = level.width * (bits_ / 8);
    level.bytes.assign(size_t(level.pitch) * level.height, 0);
    levels_.push_back(std::move(level));
    // Decoding the zeroed bytes gives the level a sampled copy even if it is never locked.
    Decode(levels_.back());
  }
  lastError_ = kOddiTexOk;
  lockInfo_ = OddiLockInfo{};
  return 1;
}

// The pointer goes straight to the stored bytes, so writes reach the decoded copy only at Unlock,
// and the next successful Create ends its life. lockInfo_ is shared by all levels and describes
// the latest Lock. Find cannot fail here: levels exist only after Create has set a known format.
void* Texture::Lock(uint32_t level) {
  if (level >= levels_.size()) return nullptr;
  const FormatInfo* f = Find(format_);
  Level& l = levels_[level];
  lockInfo_.level = level;
  lockInfo_.format = format_;
  lockInfo_.bitsPerTexel = bits_;
  lockInfo_.width = l.width;
  lockInfo_.height = l.height;
  lockInfo_.pitch = l.pitch;
  std::memcpy(lockInfo_.rightShift, f->right, 4);
  std::memcpy(lockInfo_.leftShift, f->left, 4);
  return l.bytes.data();
}

void Texture::Unlock(uint32_t level) {
  if (level < levels_.size()) Decode(levels_[level]);
}

// Entries from count upwards keep their earlier colours. Palette texels are resolved to ARGB while
// decoding, so each level has to be decoded again.
void Texture::SetPalette(uint32_t count, const uint32_t* argb) {
  if (!argb) return;
  count = std::min<uint32_t>(count, 256);
  std::copy(argb, argb + count, palette_.begin());
  if (format_ == kOddiFormatPalette8)
    for (Level& l : levels_) Decode(l);
}

// Rebuilds both decoded copies from the raw bytes, whole level at a time.
void Texture::Decode(Level& level) {
  const FormatInfo* f = Find(format_);
  const size_t texels = size_t(level.width) * level.height;
  level.argb.resize(texels);
  if (!f) return;
  level.rgb565.resize(texels);
  const uint8_t* in = level.bytes.data();
  if (f->bits == 16) {
    const Texel16Table& table = Texel16(*f);
    for (uint32_t y = 0; y < level.height; ++y) {
      const uint8_t* row = in + size_t(y) * level.pitch;
      uint32_t* argb = level.argb.data() + size_t(y) * level.width;
      uint16_t* rgb565 = level.rgb565.data() + size_t(y) * level.width;
      for (uint32_t x = 0; x < level.width; ++x) {
        // Put together bytewise, low byte first, so the result depends on neither the host's byte
        // order nor alignment.
        const uint32_t v = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
        argb[x] = table.argb[v];
        rgb565[x] = table.rgb565[v];
      }
    }
  } else {
    for (uint32_t y = 0; y < level.height; ++y) {
      const uint8_t* row = in + size_t(y) * level.pitch;
      uint32_t* out = level.argb.data() + size_t(y) * level.width;
      for (uint32_t x = 0; x < level.width; ++x) {
        const uint8_t* t = row + size_t(x) * (bits_ / 8);
        out[x] = format_ == kOddiFormatPalette8
                     ? palette_[t[0]]
                     : uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24;
      }
    }
    for (size_t i = 0; i < texels; ++i) level.rgb565[i] = NearestRgb565(level.argb[i]);
  }
  // The count moves on with each decode, so a holder of an older copy can tell that it is out of
  // date.
  ++level.version;
}

void Shader::SetBlendFactors(uint32_t source, uint32_t dest) {
  // One factor out of range rejects the pair, so both old values stay.
  if (source > kOddiBlendSrcAlphaSat || dest > kOddiBlendSrcAlphaSat) return;
  source_ = source;
  dest_ = dest;
}

void Shader::GetBlendFactors(uint32_t* source, uint32_t* dest) {
  if (source) *source = source_;
  if (dest) *dest = dest_;
}

// bit is a mask, not a bit number; several options can change in one call.
void Shader::SetShaderOption(uint32_t bit, uint32_t value) {
  if (value)
    options_ |= bit;
  else
    options_ &= ~bit;
}

}  // namespace oddicommon
