/*
 * Draws a four-cornered rectangle or a triangle for the screen image store. The constructors copy
 * the colours, set up blending on a material of their own and store the corners at the current
 * screen depth. Draw takes the corners through the top of the screen matrix stack at each call, so
 * the caller places and scales the shape, and then hands the arrays to the driver.
 */
#include "render/screen_quad.h"

#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"

namespace render {

namespace {

// Texture coordinates of the corners top-left, top-right, bottom-right, bottom-left.
// Texel row 0 (v = 0) is the bottom of the picture, so the top corners take v = 1.
constexpr opal3d::Vec2 kCornerUv[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};

// Alpha is the top byte: 0x80FFFFFF gives 128 and is translucent, 0xFF000000 gives 255 and isn't.
bool Translucent(std::uint32_t colour) { return (colour >> 24) < 255; }

}  // namespace

ScreenQuad::ScreenQuad(std::int32_t width, std::int32_t height, const std::uint32_t* colours, opal3d::tTexture* texture)
    : material_(std::make_unique<opal3d::tMaterial>()), width_(width), height_(height) {
  ++live_;
  // A texture turns blending on by itself, since its own alpha can't be judged from the corner
  // colours.
  bool translucent = texture != nullptr;
  bool all_equal = true;
  for (int i = 0; i < 4; ++i) {
    colours_[i] = colours[i];
    translucent = translucent || Translucent(colours[i]);
    all_equal = all_equal && colours[i] == colours[0];
  }
  if (OddiShader* shader = material_->GetShader()) {
    if (translucent) shader->SetBlendFactors(kOddiBlendSrcAlpha, kOddiBlendInvSrcAlpha);
    if (!all_equal) shader->SetShaderSwitch(1);
  }
  material_->SetTexture(texture);
  const float z = opal3d::ClampScreenDepth();
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  vertices_[0] = {0.0f, 0.0f, z};
  vertices_[1] = {w, 0.0f, z};
  vertices_[2] = {w, h, z};
  vertices_[3] = {0.0f, h, z};
}

ScreenQuad::~ScreenQuad() { --live_; }

void ScreenQuad::Draw() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  OddiShader* shader = material_->GetShader();
  if (!rc || !shader) return;
  opal3d::tMatrixStack* stack = opal3d::GetScreenMatrixStack();
  opal3d::Vec3 positions[4];
  opal3d::Vec2 uv[4];
  std::uint32_t colours[4];
  for (int i = 0; i < 4; ++i) {
    stack->TransformPoint(vertices_[i], &positions[i]);
    uv[i] = kCornerUv[i];
    colours[i] = colours_[i];
  }
  // Clipping works on the local copies, so the stored corners stay whole for the next rectangle or
  // frame. A false result ends the draw.
  if (!opal3d::ClipScreenQuad(positions, uv, colours)) return;
  // Strides are in bytes: 12 for three floats, 8 for two, 4 for one packed colour.
  rc->SetStream(kOddiStreamPosition, positions, 12, 4);
  rc->SetStream(kOddiStreamUV, uv, 8, 4);
  rc->SetStream(kOddiStreamNormal, nullptr, 0, 0);
  rc->SetStream(kOddiStreamColour, colours, 4, 4);
  rc->DrawScreenQuads(shader, kOddiPrimQuads, 1);
}

ScreenTriangle::ScreenTriangle(const opal3d::Vec3* points, const std::uint32_t* colours)
    : material_(std::make_unique<opal3d::tMaterial>()) {
  ++ScreenQuad::live_;
  bool translucent = false;
  const float z = opal3d::ClampScreenDepth();
  for (int i = 0; i < 3; ++i) {
    points_[i] = {points[i].x, points[i].y, z};
    colours_[i] = colours[i];
    translucent = translucent || Translucent(colours[i]);
  }
  if (OddiShader* shader = material_->GetShader(); shader && translucent)
    shader->SetBlendFactors(kOddiBlendSrcAlpha, kOddiBlendInvSrcAlpha);
}

ScreenTriangle::~ScreenTriangle() { --ScreenQuad::live_; }

// Unlike the quad, the triangle isn't passed through ClipScreenQuad; its clipping is left to the
// driver's scissor.
void ScreenTriangle::Draw() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  OddiShader* shader = material_->GetShader();
  if (!rc || !shader) return;
  opal3d::tMatrixStack* stack = opal3d::GetScreenMatrixStack();
  opal3d::Vec3 positions[3];
  opal3d::Vec2 uv[3];
  for (int i = 0; i < 3; ++i) {
    stack->TransformPoint(points_[i], &positions[i]);
    uv[i] = kCornerUv[i];
  }
  rc->SetStream(kOddiStreamPosition, positions, 12, 3);
  rc->SetStream(kOddiStreamUV, uv, 8, 3);
  rc->SetStream(kOddiStreamNormal, nullptr, 0, 0);
  rc->SetStream(kOddiStreamColour, colours_, 4, 3);
  rc->DrawScreenQuads(shader, kOddiPrimTriangles, 1);
}

}  // namespace render
