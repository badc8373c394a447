#pragma once
// Expansion of 8-bit palette indices into 32-bit pixels, the inner loop of loading a
// palettised picture as a true-colour image. It runs on the widest vector unit the
// processor offers: a byte-table lookup with AVX-512 VBMI, a gather with AVX2, or a
// portable loop. Every kernel gives the same pixels.
#include <cstddef>
#include <cstdint>

namespace platform {

enum class PixelKernel { kPortable, kAvx2, kAvx512Vbmi };

// Whether this processor (and the system, for the wider registers) runs the kernel.
bool PixelKernelAvailable(PixelKernel kernel);
// The fastest available kernel.
PixelKernel BestPixelKernel();

// out[i] = palette[index[i]] for i < count. With an alpha plane, the top byte of each
// pixel is alpha[i] instead of the palette entry's. The arrays must not overlap.
void ExpandIndexedPixels(uint32_t* out, const uint8_t* index, const uint8_t* alpha, const uint32_t palette[256],
                         size_t count);
// The same with a chosen kernel; one that is not available runs the portable loop.
void ExpandIndexedPixels(PixelKernel kernel, uint32_t* out, const uint8_t* index, const uint8_t* alpha,
                         const uint32_t palette[256], size_t count);

}  // namespace platform
