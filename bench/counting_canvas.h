#pragma once
// A 2D canvas for benchmarks of what the overlay draws: it counts every call and answers
// the size queries with nothing, so a measure times the drawing code alone.
#include <cstdint>

#include "render/canvas2d.h"

namespace bench {

class CountingCanvas final : public render::Canvas2D {
 public:
  std::uint64_t calls = 0;
  void LoadImage(const char*, std::uint32_t) override { ++calls; }
  void ReleaseImages(std::uint32_t) override { ++calls; }
  void DrawText(float, float, const char*, std::uint32_t, std::uint32_t, std::uint32_t) override { ++calls; }
  void DrawQuad(float, float, float, float, const std::uint32_t*, std::uint32_t) override { ++calls; }
  void DrawImage(float, float, float, float, std::uint32_t, const std::uint32_t*, std::uint32_t) override { ++calls; }
  void DrawTriangle(const float*, const std::uint32_t*, std::uint32_t) override { ++calls; }
  void Clear() override { ++calls; }
  void Remove(std::uint32_t) override { ++calls; }
  void Move(std::uint32_t, float, float) override { ++calls; }
  void SetDepth(std::uint32_t, float) override { ++calls; }
  void SetClip(std::uint32_t, float, float, float, float) override { ++calls; }
  void GetTextSize(const char*, std::uint32_t, float* w, float* h) override { *w = *h = 0.0f; }
  void GetImageSize(std::uint32_t, float* w, float* h) override { *w = *h = 0.0f; }
  void SetUseDirtyRects(std::uint8_t) override { ++calls; }
  void MarkDirty(float, float, float, float) override { ++calls; }
  void SetLoadOption(std::uint8_t) override { ++calls; }
};

}  // namespace bench
