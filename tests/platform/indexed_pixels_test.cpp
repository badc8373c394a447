#include "platform/indexed_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using platform::PixelKernel;

// Every kernel against the plain definition: pixel counts around the kernels' step
// sizes, with and without an alpha plane, indices over the whole palette, planes at
// odd addresses, and nothing written after the last pixel.
TEST(IndexedPixels, EveryKernelGivesThePlainLookup) {
  std::mt19937 random(20);
  uint32_t palette[256];
  // Four different bytes in every entry, so a byte taken from the wrong plane or a pixel
  // from the wrong place shows.
  for (uint32_t& entry : palette) entry = random();
  constexpr size_t kMost = 16384 + 67;
  std::vector<uint8_t> index(kMost + 1), alpha(kMost + 1);
  for (size_t i = 0; i < index.size(); ++i) {
    index[i] = static_cast<uint8_t>(random());
    alpha[i] = static_cast<uint8_t>(random());
  }
  index[1] = 0, index[2] = 127, index[3] = 128, index[4] = 255;

  for (PixelKernel kernel : {PixelKernel::kPortable, PixelKernel::kAvx2, PixelKernel::kAvx512Vbmi}) {
    for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{63}, size_t{64}, size_t{65},
                         size_t{200}, kMost}) {
      for (bool with_alpha : {false, true}) {
        SCOPED_TRACE(testing::Message() << "kernel " << static_cast<int>(kernel) << " (available "
                                        << platform::PixelKernelAvailable(kernel) << "), count " << count << ", alpha "
                                        << with_alpha);
        std::vector<uint32_t> out(count + 1, 0xDEADBEEFu);
        const uint8_t* plane_index = index.data() + 1;
        const uint8_t* plane_alpha = with_alpha ? alpha.data() + 1 : nullptr;
        platform::ExpandIndexedPixels(kernel, out.data(), plane_index, plane_alpha, palette, count);
        size_t wrong = 0;
        for (size_t i = 0; i < count; ++i) {
          const uint32_t entry = palette[plane_index[i]];
          const uint32_t want = with_alpha ? (entry & 0x00FFFFFFu) | (uint32_t(plane_alpha[i]) << 24) : entry;
          if (out[i] != want && wrong++ < 3) ADD_FAILURE() << "pixel " << i << ": " << out[i] << " not " << want;
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(out[count], 0xDEADBEEFu);
      }
    }
  }
}

}  // namespace
