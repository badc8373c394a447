/*
 * Keeps one process-wide record of 2-D drawing settings, plus a matrix stack, and offers the
 * arithmetic that screen quads need before they are drawn. Setters only store values; clipping,
 * depth clamping and texel offsets read them at the time of the call. Depth and tile limits also
 * ask the render context, and fall back to the stored depth or the built-in side limit while there
 * is none.
 */
#include "opal3d/screen2d.h"

#include "opal3d/render_state.h"
#include "opal3d/texture.h"

namespace opal3d {
namespace {

struct ClipRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom one past the last pixel
  bool on = false;
};

struct State2D {
  int scaling = 1;
  ClipRect clip;
  float uOffset = 0.0f, vOffset = 0.0f;
  float depth = 1.0f;
};

// Plain data, set up before any code runs (no guard on each use).
State2D g_state;
State2D& State() { return g_state; }

constexpr int kScreenStackDepth = 20;
constexpr int kMaxTileSide = 16384;

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

tMatrixStack* GetScreenMatrixStack() {
  static tMatrixStack stack(kScreenStackDepth);
  return &stack;
}

void SetScreenScaling(int on) { State().scaling = on; }
int GetScreenScaling() { return State().scaling; }

// Turns inclusive edges into one-past-the-end ones: 0, 0, 639, 479 is stored as 0, 0, 640, 480. A
// negative right or bottom becomes 0, which leaves no pixel inside.
void SetClipRect2D(int left, int top, int right, int bottom) {
  ClipRect& c = State().clip;
  c.left = left < 0 ? 0 : left;
  c.top = top < 0 ? 0 : top;
  c.right = right < 0 ? 0 : right + 1;
  c.bottom = bottom < 0 ? 0 : bottom + 1;
  c.on = true;
}

void DisableClipRect2D() { State().clip.on = false; }

bool ClipScreenQuad(Vec3* p, Vec2* t, const uint32_t*) {
  const ClipRect& c = State().clip;
  if (!c.on) return true;
  const float left = static_cast<float>(c.left), right = static_cast<float>(c.right);
  const float top = static_cast<float>(c.top), bottom = static_cast<float>(c.bottom);
  if (right > p[1].x && left < p[0].x && bottom > p[2].y && top < p[0].y) return true;
  if (right < p[0].x || p[1].x < left || bottom < p[0].y || top > p[3].y) return false;
  // A quad of no width or height here has nothing to draw, and cutting it would
  // divide by zero.
  if (p[1].x - p[0].x == 0.0f || p[3].y - p[0].y == 0.0f) return false;
  // Each cut moves two corners and their texture coordinates by the same fraction. With x from 10
  // to 20, u from 0 to 1 and left at 15, f is 0.5 and u now starts at 0.5. The right cut then
  // measures from the moved corner: right at 18 gives 0.6 of the remainder, so u ends at 0.8.
  float f = (left - p[0].x) / (p[1].x - p[0].x);
  if (f > 0.0f) {
    p[0].x = p[3].x = left;
    t[0].x = t[3].x = t[0].x + (t[1].x - t[0].x) * f;
  }
  // A quad whose right edge lies exactly on the clip's left passes the outside test, and the cut
  // above shrinks it to no width. Without this check the next division would be by zero.
  if (p[1].x - p[0].x == 0.0f) return false;
  f = (right - p[0].x) / (p[1].x - p[0].x);
  if (f < 1.0f) {
    p[1].x = p[2].x = right;
    t[1].x = t[2].x = t[0].x + (t[1].x - t[0].x) * f;
  }
  f = (top - p[0].y) / (p[3].y - p[0].y);
  if (f > 0.0f) {
    p[0].y = p[1].y = top;
    t[0].y = t[1].y = t[0].y + (t[3].y - t[0].y) * f;
  }
  if (p[3].y - p[0].y == 0.0f) return false;
  f = (bottom - p[0].y) / (p[3].y - p[0].y);
  if (f < 1.0f) {
    p[2].y = p[3].y = bottom;
    t[2].y = t[3].y = t[0].y + (t[3].y - t[0].y) * f;
  }
  return true;
}

void SetScreenUvOffsets(float u, float v) {
  State().uOffset = u;
  State().vOffset = v;
}

void GetScreenUvOffsets(float* u, float* v) {
  *u = State().uOffset;
  *v = State().vOffset;
}

void SetScreenDepth(float depth) { State().depth = depth; }
float GetScreenDepth() { return State().depth; }

float ClampScreenDepth() {
  // A reference, so the clamped value replaces the stored depth and later reads see it too.
  float& depth = State().depth;
  if (OddiRenderContext* rc = GetRenderContext()) {
    const float farPlane = rc->GetFarPlane(), nearPlane = rc->GetNearPlane();
    if (depth > farPlane) depth = farPlane;
    if (depth < nearPlane) depth = nearPlane;
  }
  return depth;
}

int MaxScreenTileSize() {
  int limit = kMaxTileSide;
  if (OddiRenderContext* rc = GetRenderContext()) {
    const uint32_t reported = rc->GetMaxTextureSize();
    if (reported < static_cast<uint32_t>(limit)) limit = static_cast<int>(reported);
  }
  // Comparing with half the limit keeps the doubled side within it: a limit of 3000 gives 2048,
  // and a limit of 0 still gives 1.
  int side = 1;
  while (side <= limit / 2) side *= 2;
  return side;
}

// With a maximum of 256, a span of 300 first takes a full 256, 250 takes a 256 texture because
// only 6 texels are wasted, and 20 takes a 32 texture. A span of 200 would waste 56, so it takes
// 128 and leaves 72 for the next step.
tTileStep TileSize(int n, int maximum) {
  if (n >= maximum) return {maximum, maximum};
  if (n <= 0 || IsPowerOfTwo(n)) return {n, n};
  if (n < 32) return {32, n};
  int below = 1;
  while (below <= n / 2) below *= 2;
  if (below * 2 - n < 8) return {below * 2, n};
  return {below, below};
}

bool IsSoftwareDevice() {
  const OddiDeviceInfo* info = nullptr;
  GetDeviceInfo(&info);
  return info && (info->kind == kOddiKindSoftware || info->kind == kOddiKindSoftware2);
}

void TexelOffsets(int width, int height, float* du, float* dv) {
  const float w = static_cast<float>(width > 0 ? width : 1), h = static_cast<float>(height > 0 ? height : 1);
  if (IsSoftwareDevice()) {
    *du = 0.05f / w;
    *dv = 0.05f / h;
    return;
  }
  *du = State().uOffset / w;
  *dv = State().vOffset / h;
}

tImageConverter* DefaultScreenConverter() {
  static tImageConverter converter;
  return &converter;
}

void ResetScreenState2D() {
  State() = State2D{};
  tMatrixStack* stack = GetScreenMatrixStack();
  while (stack->Index() > 0) stack->Pop();
  stack->Identity();
}

}  // namespace opal3d
