#pragma once
// The software mixer's sample routines, in portable C++ the compiler can
// vectorise. A routine scales 16-bit source samples by Q15 gain words (32767 is
// about 1.0) and either stores the products into the block (the block's first
// voice) or adds them with signed saturation (every later voice).
//
// Sources are little-endian 16-bit samples given as bytes (a voice's data or
// the scratch buffer), read with memcpy so no alignment or type is assumed.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tympan::mix {

static_assert(std::endian::native == std::endian::little, "16-bit samples are read in host order");

inline std::int16_t Load16(const std::uint8_t* bytes, std::size_t index) {
  std::int16_t v;
  std::memcpy(&v, bytes + index * 2, sizeof v);
  return v;
}

// An 8-bit sample as a 16-bit one: (byte - 128) x 256.
inline std::int16_t Widen8(std::uint8_t byte) { return static_cast<std::int16_t>((byte - 128) * 256); }

// The high half of the signed 16 x 16 product, shifted left by one: sample x
// gain / 32768, rounded toward minus infinity on the lowest bit.
inline std::int16_t Product(std::int32_t sample, std::int32_t gain) {
  return static_cast<std::int16_t>(((sample * gain) >> 16) * 2);
}

inline std::int16_t SaturatingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int16_t>(std::clamp(a + b, -32768, 32767));
}

template <bool kAdd>
inline void Put(std::int16_t* out, std::int16_t value) {
  if constexpr (kAdd) {
    *out = SaturatingAdd(*out, value);
  } else {
    *out = value;
  }
}

// Mono source into mono output.
template <bool kAdd>
void MonoToMono(std::int16_t* out, const std::uint8_t* src, std::size_t frames, std::int16_t gain) {
  for (std::size_t i = 0; i < frames; ++i) Put<kAdd>(out + i, Product(Load16(src, i), gain));
}

// Mono source into stereo output: each sample becomes a left/right pair.
template <bool kAdd>
void MonoToStereo(std::int16_t* out, const std::uint8_t* src, std::size_t frames, std::int16_t left,
                  std::int16_t right) {
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int16_t s = Load16(src, i);
    Put<kAdd>(out + 2 * i, Product(s, left));
    Put<kAdd>(out + 2 * i + 1, Product(s, right));
  }
}

// Stereo source into stereo output: the left sample by the left gain, the right by the right.
template <bool kAdd>
void StereoToStereo(std::int16_t* out, const std::uint8_t* src, std::size_t frames, std::int16_t left,
                    std::int16_t right) {
  for (std::size_t i = 0; i < frames; ++i) {
    Put<kAdd>(out + 2 * i, Product(Load16(src, 2 * i), left));
    Put<kAdd>(out + 2 * i + 1, Product(Load16(src, 2 * i + 1), right));
  }
}

// Stereo source into mono output: the two channels' mean, (left + right) / 2.
template <bool kAdd>
void StereoToMono(std::int16_t* out, const std::uint8_t* src, std::size_t frames, std::int16_t gain) {
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int32_t mean = (Load16(src, 2 * i) + Load16(src, 2 * i + 1)) / 2;
    Put<kAdd>(out + i, Product(mean, gain));
  }
}

// 8-bit samples widened into 16-bit ones.
inline void Widen(std::int16_t* out, const std::uint8_t* src, std::size_t samples) {
  for (std::size_t i = 0; i < samples; ++i) out[i] = Widen8(src[i]);
}

}  // namespace tympan::mix
