#pragma once
// CanvasTrace: a Canvas2D that draws nothing and writes each call as one line into the
// list it is given ("canvas DrawText 0.0156 0.0208 \"FEN\" 2 FFFFFFFF key 0"), positions
// as display fractions with four decimals, colours and keys in hex; the size queries
// answer 0 x 0. simrun's --canvas-trace hands it to the overlay's panels.
#include <cstdint>
#include <string>
#include <vector>

#include "render/canvas2d.h"

namespace simrun {

class CanvasTrace final : public render::Canvas2D {
 public:
  explicit CanvasTrace(std::vector<std::string>* lines) : lines_(lines) {}

  void LoadImage(const char* name, std::uint32_t tag) override;
  void ReleaseImages(std::uint32_t tag) override;
  void DrawText(float x, float y, const char* text, std::uint32_t font_id, std::uint32_t colour,
                std::uint32_t key) override;
  void DrawQuad(float x, float y, float width, float height, const std::uint32_t* colours, std::uint32_t key) override;
  void DrawImage(float x, float y, float width, float height, std::uint32_t image_id, const std::uint32_t* colours,
                 std::uint32_t key) override;
  void DrawTriangle(const float* points, const std::uint32_t* colours, std::uint32_t key) override;
  void Clear() override;
  void Remove(std::uint32_t key) override;
  void Move(std::uint32_t key, float x, float y) override;
  void SetDepth(std::uint32_t key, float depth) override;
  void SetClip(std::uint32_t key, float top, float left, float bottom, float right) override;
  void GetTextSize(const char* text, std::uint32_t font_id, float* width, float* height) override;
  void GetImageSize(std::uint32_t image_id, float* width, float* height) override;
  void SetUseDirtyRects(std::uint8_t on) override;
  void MarkDirty(float x0, float y0, float x1, float y1) override;
  void SetLoadOption(std::uint8_t on) override;

 private:
  void Line(const char* format, ...);
  std::vector<std::string>* lines_;
};

}  // namespace simrun
