// Perspective-correct texturing by spans: the software driver divides through
// 1/w exactly every 8, 16 or 32 pixels or only at a row's two ends
// (escape 0x1004 with 0..3), and not at all when texturing is affine (0x1002).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "software/driver.h"

namespace {

// A wall receding to the right over the whole 64x48 frame, u running 0..1 along
// it over eight texture bands. Corner x/z runs -1..1 on screen while z runs 1..3,
// so at pixel centre px the exact u is (q + 1) / (4 - 2q) with q = (px - 32) / 32.
class PerspectiveSpans : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(oddisw::Create(ODDI_VERSION, ODDI_SUBVERSION, &device_), 1);
    display_ = device_->OpenDisplay(0);
    display_->Open(nullptr);
    const OddiDisplaySetup setup{64, 48, 16, 1, 0, 0, 0, 0};
    display_->Setup(&setup);
    rc_ = device_->NewRenderContext(display_);
    rc_->SetFieldOfView(2.0f, 2.0f);
    rc_->SetNearPlane(0.5f);
    rc_->SetFarPlane(100.0f);
    rc_->SetViewport(0, 0, 1, 1);
    rc_->EnableState(kOddiStateZBuffer, 0);
    rc_->SetTextureBlend(kOddiTexBlendDecal);
    rc_->SetFilter(kOddiFilterNone);
    texture_ = device_->NewTexture();
    ASSERT_EQ(texture_->Create(8, 1, 32, 1, kOddiAlphaFull), 1);
    auto* texels = static_cast<uint32_t*>(texture_->Lock(0));
    for (uint32_t k = 0; k < 8; ++k) texels[k] = 0xFF000000u | (k * 32u) << 16;  // band k: red 32k
    texture_->Unlock(0);
    shader_ = device_->NewShader();
    shader_->SetTexture(texture_);
  }

  void TearDown() override {
    if (shader_) shader_->Release();
    if (texture_) texture_->Release();
    if (rc_) rc_->Release();
    if (device_) device_->Release();
    if (display_) display_->Release();
  }

  void DrawWall() {
    rc_->SetStream(kOddiStreamPosition, positions_.data(), 12, 4);
    rc_->SetStream(kOddiStreamUV, uvs_.data(), 8, 4);
    rc_->SetStream(kOddiStreamPositionIndex, indices_.data(), 16, 1);
    rc_->DrawPrimitives(shader_, kOddiPrimQuads, 1);
    display_->Present(1);
  }

  // The texture band drawn at a pixel, from its red channel.
  int Band(int x, int y) const {
    const auto* p = static_cast<const uint16_t*>(display_->GetFrontSurface()->Lock());
    const int red = (p[y * 64 + x] >> 11) * 255 / 31;
    return (red + 16) / 32;
  }

  OddiDevice* device_ = nullptr;
  OddiDisplay* display_ = nullptr;
  OddiRenderContext* rc_ = nullptr;
  OddiTexture* texture_ = nullptr;
  OddiShader* shader_ = nullptr;
  const std::vector<float> positions_ = {-1, -1, 1, 3, -1, 3, 3, 1, 3, -1, 1, 1};
  const std::vector<float> uvs_ = {0, 0, 1, 0, 1, 1, 0, 1};
  const std::vector<uint32_t> indices_ = {0, 1, 2, 3};
};

TEST_F(PerspectiveSpans, SpanSettingsAndAffineTexturing) {
  // Row 31 lies in the quad's second triangle from column 0 to 62. Exact u is
  // 0.307 (band 2) at column 36 and 0.470 (band 3) at column 46. Spans of 8 and
  // 16 stay within a hundredth of that; a 32-pixel span reaches 0.57 at column 46;
  // end points only or affine texturing give about 0.54 and 0.69, or 0.57 and 0.73.
  struct Case {
    uint32_t code;
    intptr_t value;
    int band36, band46;
  };
  const Case cases[] = {
      {kOddiEscPerspSeg, 0, 2, 3}, {kOddiEscPerspSeg, 1, 2, 3}, {kOddiEscPerspSeg, 2, 2, 4},
      {kOddiEscPerspSeg, 3, 4, 5}, {kOddiEscNoPersp, 1, 4, 5},
  };
  DrawWall();  // the default is the 8-pixel span
  EXPECT_EQ(Band(36, 31), 2);
  EXPECT_EQ(Band(46, 31), 3);
  for (const Case& c : cases) {
    rc_->Escape(kOddiEscNoPersp, 0);
    rc_->Escape(kOddiEscPerspSeg, 0);
    EXPECT_EQ(rc_->Escape(c.code, c.value), 1);
    DrawWall();
    EXPECT_EQ(Band(36, 31), c.band36) << std::hex << c.code << " " << c.value;
    EXPECT_EQ(Band(46, 31), c.band46) << std::hex << c.code << " " << c.value;
  }
  // A segment code out of range keeps the setting it had.
  rc_->Escape(kOddiEscNoPersp, 0);
  rc_->Escape(kOddiEscPerspSeg, 2);
  rc_->Escape(kOddiEscPerspSeg, 7);
  DrawWall();
  EXPECT_EQ(Band(46, 31), 4);
}

}  // namespace
