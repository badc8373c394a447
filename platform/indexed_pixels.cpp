#include "platform/indexed_pixels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define GLACIER_PIXEL_KERNELS_X86 1
#else
#define GLACIER_PIXEL_KERNELS_X86 0
#endif

namespace platform {

namespace {

// The palette as the kernels use it: with an alpha plane the entries' top bytes are
// cleared, so a pixel is the entry or'ed with its alpha.
void PrepareTable(const uint32_t* palette, bool alpha, uint32_t* table) {
  const uint32_t keep = alpha ? 0x00FFFFFFu : 0xFFFFFFFFu;
  for (int i = 0; i < 256; ++i) table[i] = palette[i] & keep;
}

void ExpandPortable(uint32_t* out, const uint8_t* index, const uint8_t* alpha, const uint32_t* table, size_t from,
                    size_t count) {
  size_t i = from;
  if (alpha) {
    for (; i + 4 <= count; i += 4) {
      const uint32_t p0 = table[index[i]] | (uint32_t(alpha[i]) << 24);
      const uint32_t p1 = table[index[i + 1]] | (uint32_t(alpha[i + 1]) << 24);
      const uint32_t p2 = table[index[i + 2]] | (uint32_t(alpha[i + 2]) << 24);
      const uint32_t p3 = table[index[i + 3]] | (uint32_t(alpha[i + 3]) << 24);
      out[i] = p0, out[i + 1] = p1, out[i + 2] = p2, out[i + 3] = p3;
    }
    for (; i < count; ++i) out[i] = table[index[i]] | (uint32_t(alpha[i]) << 24);
  } else {
    for (; i + 4 <= count; i += 4) {
      const uint32_t p0 = table[index[i]], p1 = table[index[i + 1]];
      const uint32_t p2 = table[index[i + 2]], p3 = table[index[i + 3]];
      out[i] = p0, out[i + 1] = p1, out[i + 2] = p2, out[i + 3] = p3;
    }
    for (; i < count; ++i) out[i] = table[index[i]];
  }
}

#if GLACIER_PIXEL_KERNELS_X86

// Eight pixels a step: the indices widened to 32 bits pick the entries with a gather.
__attribute__((target("avx2"))) size_t ExpandAvx2(uint32_t* out, const uint8_t* index, const uint8_t* alpha,
                                                  const uint32_t* table, size_t count) {
  const int* entries = reinterpret_cast<const int*>(table);
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i picks = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(index + i)));
    __m256i pixels = _mm256_i32gather_epi32(entries, picks, 4);
    if (alpha) {
      const __m256i a = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + i)));
      pixels = _mm256_or_si256(pixels, _mm256_slli_epi32(a, 24));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixels);
  }
  return i;
}

// One byte plane looked up for 64 indices.
__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline __m512i LookUpPlane(const __m512i* quarter,
                                                                                                 __m512i picks,
                                                                                                 __mmask64 upper) {
  const __m512i low = _mm512_permutex2var_epi8(quarter[0], picks, quarter[1]);
  const __m512i high = _mm512_permutex2var_epi8(quarter[2], picks, quarter[3]);
  return _mm512_mask_blend_epi8(upper, low, high);
}

// 64 pixels a step. The palette is split into its four byte planes of 256 bytes; each
// plane is four registers, and a two-register byte permute looks up 64 indices in one
// half of it (the indices' low seven bits), the indices' top bit choosing the half.
// The B, G, R and A bytes are then interleaved into pixels: byte pairs BG and RA, then
// word pairs BGRA, each in the order the pixels come.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t ExpandAvx512Vbmi(uint32_t* out, const uint8_t* index,
                                                                               const uint8_t* alpha,
                                                                               const uint32_t* table, size_t count) {
  alignas(64) uint8_t planes[4][256];
  for (int i = 0; i < 256; ++i) {
    planes[0][i] = static_cast<uint8_t>(table[i]);
    planes[1][i] = static_cast<uint8_t>(table[i] >> 8);
    planes[2][i] = static_cast<uint8_t>(table[i] >> 16);
    planes[3][i] = static_cast<uint8_t>(table[i] >> 24);
  }
  __m512i plane[4][4];
  for (int p = 0; p < 4; ++p)
    for (int q = 0; q < 4; ++q) plane[p][q] = _mm512_load_si512(planes[p] + 64 * q);

  // Byte pairs: entry j takes byte j/2 (+32 for the upper half) of the first register
  // when j is even, of the second (bit 6 set) when it is odd. Word pairs likewise, with
  // 16 pixels per output register.
  alignas(64) uint8_t byte_pairs[2][64];
  alignas(64) uint16_t word_pairs[2][32];
  for (int j = 0; j < 64; ++j)
    for (int half = 0; half < 2; ++half)
      byte_pairs[half][j] = static_cast<uint8_t>((j & 1 ? 64 : 0) + 32 * half + j / 2);
  for (int j = 0; j < 32; ++j)
    for (int half = 0; half < 2; ++half)
      word_pairs[half][j] = static_cast<uint16_t>((j & 1 ? 32 : 0) + 16 * half + j / 2);
  const __m512i bytes_low = _mm512_load_si512(byte_pairs[0]);
  const __m512i bytes_high = _mm512_load_si512(byte_pairs[1]);
  const __m512i words_low = _mm512_load_si512(word_pairs[0]);
  const __m512i words_high = _mm512_load_si512(word_pairs[1]);

  size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    const __m512i picks = _mm512_loadu_si512(index + i);
    const __mmask64 upper = _mm512_movepi8_mask(picks);
    const __m512i b = LookUpPlane(plane[0], picks, upper);
    const __m512i g = LookUpPlane(plane[1], picks, upper);
    const __m512i r = LookUpPlane(plane[2], picks, upper);
    const __m512i a = alpha ? _mm512_loadu_si512(alpha + i) : LookUpPlane(plane[3], picks, upper);
    const __m512i bg_low = _mm512_permutex2var_epi8(b, bytes_low, g);
    const __m512i bg_high = _mm512_permutex2var_epi8(b, bytes_high, g);
    const __m512i ra_low = _mm512_permutex2var_epi8(r, bytes_low, a);
    const __m512i ra_high = _mm512_permutex2var_epi8(r, bytes_high, a);
    _mm512_storeu_si512(out + i, _mm512_permutex2var_epi16(bg_low, words_low, ra_low));
    _mm512_storeu_si512(out + i + 16, _mm512_permutex2var_epi16(bg_low, words_high, ra_low));
    _mm512_storeu_si512(out + i + 32, _mm512_permutex2var_epi16(bg_high, words_low, ra_high));
    _mm512_storeu_si512(out + i + 48, _mm512_permutex2var_epi16(bg_high, words_high, ra_high));
  }
  return i;
}

#endif

}  // namespace

bool PixelKernelAvailable(PixelKernel kernel) {
#if GLACIER_PIXEL_KERNELS_X86
  __builtin_cpu_init();  // harmless when done; needed if asked before static constructors ran
#endif
  switch (kernel) {
    case PixelKernel::kPortable:
      return true;
#if GLACIER_PIXEL_KERNELS_X86
    // The compiler's feature test also asks the system whether it saves the registers.
    case PixelKernel::kAvx2:
      return __builtin_cpu_supports("avx2");
    case PixelKernel::kAvx512Vbmi:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vbmi");
#endif
    default:
      return false;
  }
}

PixelKernel BestPixelKernel() {
  static const PixelKernel best = [] {
    if (PixelKernelAvailable(PixelKernel::kAvx512Vbmi)) return PixelKernel::kAvx512Vbmi;
    if (PixelKernelAvailable(PixelKernel::kAvx2)) return PixelKernel::kAvx2;
    return PixelKernel::kPortable;
  }();
  return best;
}

void ExpandIndexedPixels(uint32_t* out, const uint8_t* index, const uint8_t* alpha, const uint32_t palette[256],
                         size_t count) {
  ExpandIndexedPixels(BestPixelKernel(), out, index, alpha, palette, count);
}

void ExpandIndexedPixels(PixelKernel kernel, uint32_t* out, const uint8_t* index, const uint8_t* alpha,
                         const uint32_t palette[256], size_t count) {
  uint32_t table[256];
  PrepareTable(palette, alpha != nullptr, table);
  size_t done = 0;
#if GLACIER_PIXEL_KERNELS_X86
  static const bool avx2 = PixelKernelAvailable(PixelKernel::kAvx2);
  static const bool vbmi = PixelKernelAvailable(PixelKernel::kAvx512Vbmi);
  if (kernel == PixelKernel::kAvx512Vbmi && vbmi) done = ExpandAvx512Vbmi(out, index, alpha, table, count);
  if (kernel == PixelKernel::kAvx2 && avx2) done = ExpandAvx2(out, index, alpha, table, count);
#else
  (void)kernel;
#endif
  ExpandPortable(out, index, alpha, table, done, count);
}

}  // namespace platform
