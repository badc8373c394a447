#pragma once
// The software render context: the shared vertex front end drawing into the
// display's RGB565 frame through the rasteriser.
#include <memory>

#include "common/front_end.h"
#include "software/driver.h"

namespace oddisw {

using oddicommon::DrawSetup;
using oddicommon::kMaxLevels;
using oddicommon::LevelView;
using oddicommon::ScreenVertex;

class Context final : public oddicommon::FrontEnd {
 public:
  Context(Display* display, uint32_t kind, std::shared_ptr<TextureSet> live)
      : FrontEnd(kind, std::move(live)), display_(display) {}
  void Release() override { delete this; }
  void BeginScene() override;
  void DrawText(const char* text, int32_t x, int32_t y, uint32_t argb) override;

 protected:
  uint32_t FrameWidth() const override { return display_->GetWidth(); }
  uint32_t FrameHeight() const override { return display_->GetHeight(); }
  void SetGamma(const float* rgb) override { display_->SetGamma(rgb); }
  void DrawScreenPolygon(const DrawSetup& setup, const ScreenVertex* v, int n) override;

 private:
  ~Context() = default;
  Display* display_;
};

// Rasterises one screen triangle through the pixel pipeline into the display.
void RasterTriangle(Display& display, const DrawSetup& setup, const ScreenVertex& a, const ScreenVertex& b,
                    const ScreenVertex& c);
void RasterLine(Display& display, const DrawSetup& setup, const ScreenVertex& a, const ScreenVertex& b);
void RasterPoint(Display& display, const DrawSetup& setup, const ScreenVertex& a);

}  // namespace oddisw
