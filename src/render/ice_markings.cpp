/*
 * Builds circles, arcs and straight lines as strips of textured quads and draws them on the rink.
 * Each builder writes vertices in pairs, one for each edge of the paint, then index records that
 * join neighbouring pairs. The returned strip points into a scratch buffer shared by all strips of
 * that shape, so it must be drawn before the next build of the same shape overwrites it.
 * DrawMarkings relies on this: it builds and draws one marking at a time, in a fixed order around
 * the ice-line mesh.
 */
#include "render/ice_markings.h"

#include <algorithm>
#include <cstdint>

#include "core/fixed_math.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "render/arena_art.h"
#include "render/renderer_state.h"
#include "render/stadium.h"

namespace render {

namespace {

// Every quad takes these four texture coordinates, through one index record repeated
// (stride 0) for every quad.
constexpr float kQuadUV[8] = {1, 1, 0, 1, 0, 0, 1, 0};
// In SetQuad's corner order, a pair's even vertex gets u = 1 and its odd vertex u = 0, so the
// texture spans the paint's width. v runs from 1 to 0 along each quad, so the picture repeats once
// per segment.
constexpr uint32_t kQuadUVIndex[4] = {0, 1, 2, 3};

// A ring needs no closing pair, as its last quad returns to the first one.
struct RingScratch {
  float positions[kIceRingSegments * 2 * 3];
  uint32_t quads[kIceRingSegments * 4];
} g_ring;
struct ArcScratch {
  float positions[kIceArcPairs * 2 * 3];
  uint32_t quads[kIceArcPairs * 4];
} g_arc;
// An open line of n segments has n + 1 vertex pairs, hence the extra pair: 24 segments use 50
// vertices.
struct LineScratch {
  float positions[(kIceLineSegments + 1) * 2 * 3];
  uint32_t quads[kIceLineSegments * 4];
} g_line;

void SetVertex(float* positions, uint32_t i, float x, float y, float z) {
  positions[i * 3] = x;
  positions[i * 3 + 1] = y;
  positions[i * 3 + 2] = z;
}

void SetQuad(uint32_t* quads, uint32_t q, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  quads[q * 4] = a;
  quads[q * 4 + 1] = b;
  quads[q * 4 + 2] = c;
  quads[q * 4 + 3] = d;
}

// Angles count 0x10000 to the turn, so 0x4000 is the quarter turn that makes a sine a cosine. The
// sum is not wrapped here: FastSin also receives values above 0xFFFF and below 0.
float Cos(int32_t a) { return core::FastSin(a + 0x4000); }

IceCamera CameraNow() {
  const opal3d::Vec3 c = CurrentCameraPosition();
  return {c.x, c.y, c.z};
}

void Draw(opal3d::tMaterial* material, const IceStrip& strip) {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  // Empty strips come from builders given too few segments; they end here with no stream touched.
  if (!rc || !material || strip.quad_count == 0) return;
  rc->SetStream(kOddiStreamColour, nullptr, 0, 0);
  rc->SetStream(kOddiStreamNormal, nullptr, 0, 0);
  rc->SetStream(kOddiStreamNormalIndex, nullptr, 0, 0);
  // Strides are in bytes: 12 for three floats, 16 for four indices, 8 for a pair of texture
  // coordinates.
  rc->SetStream(kOddiStreamPosition, strip.positions, 12, strip.vertex_count);
  rc->SetStream(kOddiStreamPositionIndex, strip.quads, 16, strip.quad_count);
  rc->SetStream(kOddiStreamUV, kQuadUV, 8, 4);
  rc->SetStream(kOddiStreamUVIndex, kQuadUVIndex, 0, strip.quad_count);
  rc->DrawPrimitives(material->GetShader(), kOddiPrimQuads, strip.quad_count);
}

}  // namespace

IceStrip BuildIceRing(const IceCamera& camera, float cx, float cz, float radius, float width, int32_t segments) {
  const int32_t n = std::clamp(segments, 0, kIceRingSegments);
  if (n < 1) return {g_ring.positions, g_ring.quads, 0, 0};
  const core::Vec3f toCamera{camera.x - cx, 0.0f, camera.z - cz};
  const float d = core::Length2Df(toCamera.x, toCamera.z);
  // The lift is 0 while the camera is within the radius on the ice plane and full from 1.5 radii
  // outward. For radius 170 and distance 212.5, k is 0.5 and the lift 2.
  const float k = std::clamp((d - radius) / (1.5f * radius - radius), 0.0f, 1.0f);
  const float lift = 4.0f * k;
  core::Vec3f dir{};
  core::Vec3Normalize(dir, toCamera);
  int32_t beta = core::AcosToAngle(dir.z);
  if (dir.z < 0) beta = 0xFFFF - beta;
  // The step is a 16.16 fixed-point angle, so rounding does not build up around the ring. With 48
  // segments it is 1365.3125 units, and vertex pair 47 lands on 64169.
  const auto step =
      static_cast<uint32_t>(core::FastFloatToInt(static_cast<float>(0xFFFF0000u) / static_cast<float>(n)));
  for (int32_t k2 = 0; k2 < n; ++k2) {
    const auto a = static_cast<int32_t>((static_cast<uint32_t>(k2) * step) >> 16);
    const float ca = Cos(a), sa = core::FastSin(a);
    SetVertex(g_ring.positions, 2 * k2, cx + radius * ca, 0.0f, cz + radius * sa);
    // The inner edge's height swings between plus and minus the lift around the ring, while the
    // outer edge stays at 0.
    SetVertex(g_ring.positions, 2 * k2 + 1, cx + (radius - width) * ca, lift * Cos(a - beta),
              cz + (radius - width) * sa);
  }
  const auto un = static_cast<uint32_t>(n);
  for (uint32_t q = 1; q < un; ++q) SetQuad(g_ring.quads, q - 1, 2 * q - 2, 2 * q - 1, 2 * q + 1, 2 * q);
  // Closes the ring by joining the last pair to the first; for 48 segments the record is 94, 95,
  // 1, 0.
  SetQuad(g_ring.quads, un - 1, 2 * un - 2, 2 * un - 1, 1, 0);
  return {g_ring.positions, g_ring.quads, 2 * un, un};
}

// The pairs include both ends, so n pairs make n - 1 steps and n - 1 quads, and fewer than two
// give an empty strip. A fraction of 0.5 with 24 pairs runs from angle 0 to 0x7FFF in 23 quads.
// Both edges stay at height 0.
IceStrip BuildIceArc(float cx, float cz, float radius, float fraction, float width, int32_t pairs) {
  const int32_t n = std::clamp(pairs, 0, kIceArcPairs);
  if (n < 2) return {g_arc.positions, g_arc.quads, 0, 0};
  const auto step = static_cast<uint32_t>(
      core::FastFloatToInt(fraction * static_cast<float>(0xFFFF0000u) / static_cast<float>(n - 1)));
  for (int32_t k = 0; k < n; ++k) {
    const auto a = static_cast<int32_t>((static_cast<uint32_t>(k) * step) >> 16);
    const float ca = Cos(a), sa = core::FastSin(a);
    SetVertex(g_arc.positions, 2 * k, cx + radius * ca, 0.0f, cz + radius * sa);
    SetVertex(g_arc.positions, 2 * k + 1, cx + (radius - width) * ca, 0.0f, cz + (radius - width) * sa);
  }
  const auto un = static_cast<uint32_t>(n);
  for (uint32_t q = 1; q < un; ++q) SetQuad(g_arc.quads, q - 1, 2 * q - 2, 2 * q - 1, 2 * q + 1, 2 * q);
  return {g_arc.positions, g_arc.quads, 2 * un, un - 1};
}

// The line runs along x from its position, with the width spread evenly across z. Zero length is
// refused before it is used as a divisor.
IceStrip BuildIceLine(const IceCamera& camera, const float position[3], float length, float width, int32_t segments) {
  const int32_t n = std::clamp(segments, 0, kIceLineSegments);
  if (n < 1 || length == 0.0f) return {g_line.positions, g_line.quads, 0, 0};
  const core::Vec3f eye{camera.x, camera.y, camera.z};
  const core::Vec3f middle{position[0] + length / 2, position[1], position[2]};
  float t = core::Vec3Distance(eye, middle) / length;
  // The sign makes the strip tilt toward the camera from either side. For length 984 and a camera
  // 492 from the middle, the lower-z edge rises by 1 when the camera has the greater z and sinks
  // by 1 when it has the smaller.
  if (camera.z < position[2]) t = -t;
  t = std::clamp(t, -1.0f, 1.0f);
  float x = position[0];
  const float dx = length / static_cast<float>(n);
  for (int32_t k = 0; k <= n; ++k) {
    SetVertex(g_line.positions, 2 * k, x, position[1] + 2 * t, position[2] - width / 2);
    SetVertex(g_line.positions, 2 * k + 1, x, position[1], position[2] + width / 2);
    x += dx;
  }
  const auto un = static_cast<uint32_t>(n);
  for (uint32_t q = 1; q <= un; ++q) SetQuad(g_line.quads, q - 1, 2 * q - 2, 2 * q - 1, 2 * q + 1, 2 * q);
  return {g_line.positions, g_line.quads, 2 * un + 2, un};
}

// The material is tested before the build, so a missing one costs no vertex work.
void DrawIceRing(opal3d::tMaterial* material, float cx, float cz, float radius, float width, int32_t segments) {
  if (material) Draw(material, BuildIceRing(CameraNow(), cx, cz, radius, width, segments));
}

void DrawIceArc(opal3d::tMaterial* material, float cx, float cz, float radius, float fraction, float width,
                int32_t pairs) {
  if (material) Draw(material, BuildIceArc(cx, cz, radius, fraction, width, pairs));
}

void DrawIceLine(opal3d::tMaterial* material, const float position[3], float length, float width, int32_t segments) {
  if (material) Draw(material, BuildIceLine(CameraNow(), position, length, width, segments));
}

void StadiumModel::DrawMarkings() {
  opal3d::tMaterial* red = markings_[0];
  opal3d::tMaterial* blue = markings_[1];
  opal3d::tMaterial* centre = markings_[2];
  opal3d::tMaterial* spot = markings_[3];
  if (red) {
    const int32_t n = GetRendererState().software_rendering ? 35 : 48;
    const float circles[4][2] = {{-231.5f, -603}, {231.5f, -603}, {-231.5f, 603}, {231.5f, 603}};
    for (const auto& c : circles) DrawIceRing(red, c[0], c[1], 170, 4, n);
    // The arc is built around the origin and placed by the matrix; the pop keeps this placement
    // from shifting the markings that follow.
    opal3d::PushMatrix();
    opal3d::Translate(492, 0, 2.159f);
    opal3d::RotateY(0xC000);
    DrawIceArc(red, 0, 0, 135, 0.5f, 5, 24);
    opal3d::PopMatrix();
  }
  if (blue) {
    const float near[3] = {-492, 0, -282}, far[3] = {-492, 0, 282};
    DrawIceLine(blue, near, 984, 17, 8);
    DrawIceLine(blue, far, 984, 17, 8);
  }
  // Drawn whichever materials are present, after the blue lines and before the red ones.
  DrawMesh(meshes_[kIceLines]);
  if (red) {
    const float near[3] = {-464.282f, 0, -862.9f}, far[3] = {-464.282f, 0, 862.9f};
    DrawIceLine(red, near, 928.56f, 6, 8);
    DrawIceLine(red, far, 928.56f, 6, 8);
  }
  if (centre) {
    const float line[3] = {-492, 0, 2.159f};
    DrawIceLine(centre, line, 984, 19, 24);
  }
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (spot && rc) {
    // A 20 by 20 square centred on z 2.159, the same z as the centre line. The arrays are static,
    // so the stream pointers stay valid after the return.
    static const float kCorners[12] = {-10, 0, 12.159f, 10, 0, 12.159f, 10, 0, -7.841f, -10, 0, -7.841f};
    static const float kUV[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    rc->SetStream(kOddiStreamColour, nullptr, 0, 0);
    rc->SetStream(kOddiStreamPosition, kCorners, 12, 4);
    rc->SetStream(kOddiStreamUV, kUV, 8, 4);
    rc->DrawSequential(spot->GetShader(), kOddiPrimQuads, 1);
  }
}

}  // namespace render
