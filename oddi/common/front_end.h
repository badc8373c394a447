#pragma once
// The vertex front end every driver's render context is built on: all drawing
// state, the streams with their index records, the world matrix, the joint and
// prepare-vertex caches, model-space lighting, near-plane clipping and the
// projection onto the screen. A driver adds what touches its frame: clearing,
// debug text, gamma and the rasterisation of screen polygons.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/common.h"

namespace oddicommon {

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
  const uint16_t* rgb565 = nullptr;      // the same texels as undithered frame pixels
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

class FrontEnd : public OddiRenderContext {
 public:
  FrontEnd(uint32_t kind, std::shared_ptr<TextureSet> live);
  void BeginFrame() override {}
  void EndFrame() override {}
  void EndScene() override {}
  void EnableState(uint32_t flag, uint32_t on) override;
  uint32_t IsStateEnabled(uint32_t flag) override { return (states_ & flag) ? 1u : 0u; }

  void SetStream(uint32_t stream, const void* data, uint32_t stride, uint32_t count) override;
  void DrawSequential(OddiShader* shader, uint32_t kind, uint32_t count) override;
  void DrawPrimitives(OddiShader* shader, uint32_t kind, uint32_t count) override;
  void DrawScreenQuads(OddiShader* shader, uint32_t kind, uint32_t count) override;
  void Joint(uint32_t first, uint32_t count) override { CacheRange(first, count); }
  void PrepareVertices(uint32_t first, uint32_t count) override { CacheRange(first, count); }
  void DrawQuad(OddiShader* shader, const OddiQuad* quad) override;
  void DrawStrip(OddiShader* shader, const float* positions, const OddiStripVertex* vertices, uint32_t count) override;
  void DrawTLPolygon(OddiShader* shader, const OddiTLVertex* vertices, uint32_t count) override;

  void SetAlphaRef(float value) override { alphaRef_ = value; }
  float GetAlphaRef() override { return alphaRef_; }
  void SetFillMode(uint32_t mode) override {
    if (mode <= kOddiFillPoint) fill_ = mode;
  }
  uint32_t GetFillMode() override { return fill_; }
  void SetDepthWrite(uint32_t on) override { depthWrite_ = on != 0; }
  void SetDepthRange(float nearValue, float farValue) override;
  void GetDepthRange(float* nearValue, float* farValue) override;
  void SetDepthMode(uint32_t mode) override { depthMode_ = mode; }
  uint32_t GetDepthMode() override { return depthMode_; }

  uint32_t GetLightCount() override { return kLightSlots; }
  void SetAmbient(const uint32_t* argb) override {
    if (argb) ambient_ = *argb;
  }
  void EnableLight(uint32_t slot, uint32_t on) override {
    if (slot < kLightSlots) lights_[slot].on = on != 0;
  }
  uint32_t IsLightEnabled(uint32_t slot) override { return slot < kLightSlots && lights_[slot].on ? 1u : 0u; }
  void SetLightColour(uint32_t slot, uint32_t argb) override {
    if (slot < kLightSlots) lights_[slot].colour = argb;
  }
  void SetLightVector(uint32_t slot, const float* vector) override;
  void GetLightVector(uint32_t slot, float* out) override;

  void SetTextureBlend(uint32_t mode) override {
    if (mode <= kOddiTexBlendModulateIntensity) texBlend_ = mode;
  }
  uint32_t GetTextureBlend() override { return texBlend_; }
  void SetTextureAddress(uint32_t mode) override {
    if (mode <= kOddiAddressMirror) address_ = mode;
  }
  uint32_t GetTextureAddress() override { return address_; }
  void SetFilter(uint32_t mode) override {
    if (mode <= kOddiFilterMipMapTrilinear) filter_ = mode;
  }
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
  void SetCullMode(uint32_t mode) override {
    if (mode <= kOddiCullInverted) cull_ = mode;
  }
  uint32_t GetCullMode() override { return cull_; }
  void SetClipRect2D(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  uint32_t GetMaxTextureSize() override { return kMaxTextureSide; }
  intptr_t Escape(uint32_t code, intptr_t value) override;
  intptr_t EscapeWithPointer(uint32_t code, const void* payload) override;

 protected:
  ~FrontEnd() = default;

  // The frame's size in pixels.
  virtual uint32_t FrameWidth() const = 0;
  virtual uint32_t FrameHeight() const = 0;
  // Presenting gamma (red, green, blue), not yet clamped.
  virtual void SetGamma(const float* rgb) = 0;
  // Draws one screen polygon (3 to 8 corners, every position finite) with the
  // draw's setup: a fan of triangles, its outline or its corners by the fill mode.
  virtual void DrawScreenPolygon(const DrawSetup& setup, const ScreenVertex* v, int n) = 0;
  // Called once a draw call has handed over all its polygons.
  virtual void EndDraw(const DrawSetup&) {}

  // The viewport rectangle in pixels, right and bottom exclusive.
  void ViewportPixels(int* left, int* top, int* right, int* bottom) const;
  uint32_t clearColour() const { return clearColour_; }
  uint32_t states() const { return states_; }
  // Whether the quad-colour escape replaces quad colours (software kinds only).
  bool QuadColourActive() const {
    return kind_ != kOddiKindOther && kind_ != kOddiKindOpenGL && quadColour_ != 0xFFFFFFFF;
  }

 private:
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
  // Model point to view space through the world matrix.
  void ToView(const float* p, float* out) const;
  bool Lit(const Shader* shader) const;
  // Gouraud lighting of colour c by model normal n (or a view normal when view is set).
  void Light(const float* n, bool viewNormal, float* c) const;
  // Reads vertex i of the bound streams into a view vertex; false when out of range.
  bool FetchVertex(uint32_t pos, uint32_t colourIndex, uint32_t normalIndex, uint32_t uvIndex, const Shader* shader,
                   bool colours, ViewVertex* out) const;
  void CacheRange(uint32_t first, uint32_t count);
  // Clips a view-space polygon at the near plane and draws it.
  void DrawViewPolygon(const DrawSetup& setup, const ViewVertex* v, int n);
  // Drops a polygon with a corner off the finite range, then draws it.
  void DrawFinitePolygon(const DrawSetup& setup, const ScreenVertex* v, int n);
  float DepthOf(float z) const;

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

// Twice the signed screen area of a triangle: positive when clockwise on the
// screen (y runs down).
inline float ScreenArea(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Whether the cull mode removes a triangle of the given screen area.
inline bool Culled(uint32_t cull, float area) {
  return (cull == kOddiCullNormal && area < 0.0f) || (cull == kOddiCullInverted && area > 0.0f);
}

// Floor of a float as an int, clamped to keep the conversion defined; the
// rounding mode plays no part.
inline int FloorInt(float v) {
  if (!(v > -1e8f)) return -100000000;
  if (v > 1e8f) return 100000000;
  const int i = int(v);
  return float(i) > v ? i - 1 : i;
}

// The pixels a line from a to b covers, in order, each with its place t along
// the line (0..1), as the wire fill draws it: one step per pixel of the longer
// axis, walking only the stretch inside the clip box widened by a pixel, so the
// work is bounded by the screen however far off it the ends lie.
template <typename Fn>
void WalkLine(const DrawSetup& s, const ScreenVertex& a, const ScreenVertex& b, Fn&& pixel);

}  // namespace oddicommon

#include "common/line_walk.inl"
