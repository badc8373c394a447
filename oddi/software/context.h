#pragma once
// The software render context: all drawing state and the draw calls.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "software/driver.h"

namespace oddisw {

// A vertex in view space with its attributes (colour 0..1, uv).
struct ViewVertex {
  float x, y, z;
  float c[4];
  float u, v;
};

// A vertex on the screen: pixel position, depth value, 1/w and attributes.
struct ScreenVertex {
  float x, y, depth, rhw;
  float c[4];
  float u, v;
};

// One mip level as the rasteriser reads it: decoded ARGB texels, power-of-two sides.
struct LevelView {
  const uint32_t* texels = nullptr;
  const uint16_t* rgb565 = nullptr;  // the same texels as undithered frame pixels
  int width = 1, height = 1, shift = 0;  // shift = log2(width), the row stride in texels
  float fwidth = 1.0f, fheight = 1.0f;
};

// The longest mip chain: a 2048-texel side has 12 levels.
constexpr int kMaxLevels = 12;

// What stays fixed across one draw call.
struct DrawSetup {
  const Shader* shader = nullptr;
  const Texture* texture = nullptr;
  std::array<LevelView, kMaxLevels> levels{};  // the texture's levels, when there is one
  int levelCount = 0;
  uint32_t texBlend = kOddiTexBlendModulate;
  uint32_t address = kOddiAddressTile;
  uint32_t filter = kOddiFilterNone;
  uint32_t source = kOddiBlendOne, dest = kOddiBlendZero;
  bool alphaTest = false;
  float alphaRef = 0.0f;
  bool depthTest = false, depthWrite = false;
  bool fog = false;
  float fogStart = 0.0f, fogEnd = 0.0f;
  float fogColour[3] = {0, 0, 0};
  bool dither = false;
  bool perspective = true;
  int perspSpan = 8;  // pixels between exact perspective divides; 0 for the span's end points only
  uint32_t cull = kOddiCullNone;
  uint32_t fill = kOddiFillSolid;
  int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;  // right/bottom exclusive
};

class Context final : public OddiRenderContext {
 public:
  Context(Display* display, uint32_t kind, std::shared_ptr<TextureSet> live);
  void Release() override { delete this; }
  void BeginFrame() override {}
  void EndFrame() override {}
  void BeginScene() override;
  void EndScene() override {}
  void EnableState(uint32_t flag, uint32_t on) override;
  uint32_t IsStateEnabled(uint32_t flag) override { return (states_ & flag) ? 1u : 0u; }
  void DrawText(const char* text, int32_t x, int32_t y, uint32_t argb) override;

  void SetStream(uint32_t stream, const void* data, uint32_t stride, uint32_t count) override;
  void DrawSequential(OddiShader* shader, uint32_t kind, uint32_t count) override;
  void DrawPrimitives(OddiShader* shader, uint32_t kind, uint32_t count) override;
  void DrawScreenQuads(OddiShader* shader, uint32_t kind, uint32_t count) override;
  void Joint(uint32_t first, uint32_t count) override { CacheRange(first, count); }
  void PrepareVertices(uint32_t first, uint32_t count) override { CacheRange(first, count); }
  void DrawQuad(OddiShader* shader, const OddiQuad* quad) override;
  void DrawStrip(OddiShader* shader, const float* positions, const OddiStripVertex* vertices,
                 uint32_t count) override;
  void DrawTLPolygon(OddiShader* shader, const OddiTLVertex* vertices, uint32_t count) override;

  void SetAlphaRef(float value) override { alphaRef_ = value; }
  float GetAlphaRef() override { return alphaRef_; }
  void SetFillMode(uint32_t mode) override { if (mode <= kOddiFillPoint) fill_ = mode; }
  uint32_t GetFillMode() override { return fill_; }
  void SetDepthWrite(uint32_t on) override { depthWrite_ = on != 0; }
  void SetDepthRange(float nearValue, float farValue) override;
  void GetDepthRange(float* nearValue, float* farValue) override;
  void SetDepthMode(uint32_t mode) override { depthMode_ = mode; }
  uint32_t GetDepthMode() override { return depthMode_; }

  uint32_t GetLightCount() override { return kLightSlots; }
  void SetAmbient(const uint32_t* argb) override { if (argb) ambient_ = *argb; }
  void EnableLight(uint32_t slot, uint32_t on) override { if (slot < kLightSlots) lights_[slot].on = on != 0; }
  uint32_t IsLightEnabled(uint32_t slot) override { return slot < kLightSlots && lights_[slot].on ? 1u : 0u; }
  void SetLightColour(uint32_t slot, uint32_t argb) override { if (slot < kLightSlots) lights_[slot].colour = argb; }
  void SetLightVector(uint32_t slot, const float* vector) override;
  void GetLightVector(uint32_t slot, float* out) override;

  void SetTextureBlend(uint32_t mode) override { if (mode <= kOddiTexBlendModulateIntensity) texBlend_ = mode; }
  uint32_t GetTextureBlend() override { return texBlend_; }
  void SetTextureAddress(uint32_t mode) override { if (mode <= kOddiAddressMirror) address_ = mode; }
  uint32_t GetTextureAddress() override { return address_; }
  void SetFilter(uint32_t mode) override { if (mode <= kOddiFilterMipMapTrilinear) filter_ = mode; }
  uint32_t GetFilter() override { return filter_; }

  void SetFog(uint32_t enable, float start, float end, const uint32_t* argb) override;
  void SetClearColour(uint32_t argb) override { clearColour_ = argb; }
  void SetWorldMatrix(const float* matrix12) override;
  void SetViewport(float x, float y, float width, float height) override;
  void SetFieldOfView(float horizontal, float vertical) override;
  void SetNearPlane(float value) override { near_ = value; }
  float GetNearPlane() override { return near_; }
  void SetFarPlane(float value) override { far_ = value; }
  float GetFarPlane() override { return far_; }
  void SetCullMode(uint32_t mode) override { if (mode <= kOddiCullInverted) cull_ = mode; }
  uint32_t GetCullMode() override { return cull_; }
  void SetClipRect2D(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  uint32_t GetMaxTextureSize() override { return kMaxTextureSide; }
  intptr_t Escape(uint32_t code, intptr_t value) override;
  intptr_t EscapeWithPointer(uint32_t code, const void* payload) override;

 private:
  ~Context() = default;

  struct Stream {
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
    uint32_t count = 0;
  };
  struct LightSlot {
    bool on = false;
    uint32_t colour = 0xFFFFFFFF;
    float vector[3] = {0, 0, 1};
  };

  DrawSetup MakeSetup(const Shader* shader) const;
  void ViewportPixels(int* left, int* top, int* right, int* bottom) const;
  // Model point to view space through the world matrix.
  void ToView(const float* p, float* out) const;
  bool Lit(const Shader* shader) const;
  // Gouraud lighting of colour c by model normal n (or a view normal when view is set).
  void Light(const float* n, bool viewNormal, float* c) const;
  // Reads vertex i of the bound streams into a view vertex; false when out of range.
  bool FetchVertex(uint32_t pos, uint32_t colourIndex, uint32_t normalIndex, uint32_t uvIndex,
                   const Shader* shader, bool colours, ViewVertex* out) const;
  void CacheRange(uint32_t first, uint32_t count);
  // Clips a view-space polygon at the near plane and draws it.
  void DrawViewPolygon(const DrawSetup& setup, const ViewVertex* v, int n);
  void DrawScreenPolygon(const DrawSetup& setup, const ScreenVertex* v, int n);
  float DepthOf(float z) const;
  bool QuadColourActive() const { return kind_ != kOddiKindOther && quadColour_ != 0xFFFFFFFF; }

  Display* display_;
  uint32_t kind_;
  std::shared_ptr<TextureSet> live_;
  uint32_t states_ = kOddiStateZBuffer;
  uint32_t fill_ = kOddiFillSolid, cull_ = kOddiCullNone;
  uint32_t texBlend_ = kOddiTexBlendModulate, address_ = kOddiAddressTile, filter_ = kOddiFilterNone;
  float alphaRef_ = 0.0f;
  bool depthWrite_ = true;
  float depthNear_ = 0.0f, depthFar_ = 1.0f;
  uint32_t depthMode_ = 0;
  uint32_t ambient_ = 0;
  std::array<LightSlot, kLightSlots> lights_{};
  bool fogOn_ = false;
  float fogStart_ = 0.0f, fogEnd_ = 1.0f;
  uint32_t fogColour_ = 0;
  uint32_t clearColour_ = 0;
  float world_[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  float vpX_ = 0.0f, vpY_ = 0.0f, vpW_ = 1.0f, vpH_ = 1.0f;
  float kx_ = 1.0f, ky_ = 1.0f;
  float near_ = 1.0f, far_ = 1000.0f;
  int32_t clip_[4] = {0, 0, 0, 0};
  bool clipSet_ = false;
  std::array<Stream, 8> streams_{};
  uint32_t indexBase_ = 0;
  uint32_t quadColour_ = 0xFFFFFFFF;
  bool perspective_ = true;
  uint32_t perspSpan_ = 0;
  // Vertices transformed by Joint or PrepareVertices, in view space.
  std::vector<float> cachePos_, cacheNormal_;
  std::vector<uint8_t> cached_;
};

// Rasterises one screen triangle through the pixel pipeline into the display.
void RasterTriangle(Display& display, const DrawSetup& setup, const ScreenVertex& a, const ScreenVertex& b,
                    const ScreenVertex& c);
void RasterLine(Display& display, const DrawSetup& setup, const ScreenVertex& a, const ScreenVertex& b);
void RasterPoint(Display& display, const DrawSetup& setup, const ScreenVertex& a);

}  // namespace oddisw
