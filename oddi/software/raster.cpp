// The rasteriser and pixel pipeline. Pixel centres sit at +0.5 with a top-left
// fill rule; texel centres at (i + 0.5) / size.
//
// Triangles are walked row by row: each row's covered run is found from the
// three edge functions (evaluated only near the run's ends), then shaded in
// spans. Texture coordinates, colours and the fog distance are divided through
// 1/w exactly at every span end (every 8, 16 or 32 pixels, or only at the
// run's two ends) and stepped linearly in between; affine texturing skips the
// divide. The mip level follows the texel footprint at the start of each span.
// Depth is linear in screen space and evaluated per pixel, and tested before
// the texture is read.
#include <algorithm>
#include <cmath>

#include "software/context.h"

namespace oddisw {
namespace {

constexpr uint8_t kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// 8-bit channel values as 0..1 floats.
struct UnitTable {
  float v[256];
  UnitTable() {
    for (int i = 0; i < 256; ++i) v[i] = float(i) * (1.0f / 255.0f);
  }
};
const UnitTable kUnit;

// Converts a float to int by floor, clamped to keep the conversion defined.
// Truncation then a correction, so the caller's rounding mode plays no part.
inline int FloorInt(float v) {
  if (!(v > -1e8f)) return -100000000;
  if (v > 1e8f) return 100000000;
  const int i = int(v);
  return float(i) > v ? i - 1 : i;
}

// Texture sides are powers of two, so tiling and mirroring are masks.
inline int Wrap(int i, int size, uint32_t mode) {
  switch (mode) {
    case kOddiAddressClamp: return std::clamp(i, 0, size - 1);
    case kOddiAddressMirror: {
      const int m = i & (2 * size - 1);
      return m < size ? m : 2 * size - 1 - m;
    }
    default: return i & (size - 1);
  }
}

inline uint32_t TexelAt(const LevelView& l, int x, int y, uint32_t mode) {
  return l.texels[(size_t(Wrap(y, l.height, mode)) << l.shift) + size_t(Wrap(x, l.width, mode))];
}

inline void Unpack(uint32_t t, float* out) {
  out[0] = kUnit.v[(t >> 16) & 0xFF];
  out[1] = kUnit.v[(t >> 8) & 0xFF];
  out[2] = kUnit.v[t & 0xFF];
  out[3] = kUnit.v[t >> 24];
}

inline void Nearest(const LevelView& l, float u, float v, uint32_t mode, float* out) {
  Unpack(TexelAt(l, FloorInt(u * l.fwidth), FloorInt(v * l.fheight), mode), out);
}

void Bilinear(const LevelView& l, float u, float v, uint32_t mode, float* out) {
  const float fx = u * l.fwidth - 0.5f, fy = v * l.fheight - 0.5f;
  const int x0 = FloorInt(fx), y0 = FloorInt(fy);
  const float ax = fx - float(x0), ay = fy - float(y0);
  float t00[4], t10[4], t01[4], t11[4];
  Unpack(TexelAt(l, x0, y0, mode), t00);
  Unpack(TexelAt(l, x0 + 1, y0, mode), t10);
  Unpack(TexelAt(l, x0, y0 + 1, mode), t01);
  Unpack(TexelAt(l, x0 + 1, y0 + 1, mode), t11);
  for (int k = 0; k < 4; ++k) {
    const float top = t00[k] + (t10[k] - t00[k]) * ax;
    const float bottom = t01[k] + (t11[k] - t01[k]) * ax;
    out[k] = top + (bottom - top) * ay;
  }
}

// How a span reads the texture: which level(s) and which filter.
enum SampleKind { kNoTexture, kNearest, kBilinear, kTrilinear };
struct Sampler {
  SampleKind kind = kNoTexture;
  const LevelView* a = nullptr;
  const LevelView* b = nullptr;  // the second level of trilinear
  float frac = 0.0f;
};

// Picks the level(s) for a texel footprint (texels per pixel along the longer axis).
Sampler Choose(const DrawSetup& s, float footprint) {
  Sampler out;
  if (!s.texture) return out;
  const int last = s.levelCount - 1;
  if (s.filter <= kOddiFilterBilinear || last == 0) {
    out.kind = s.filter != kOddiFilterNone && s.filter != kOddiFilterMipMap ? kBilinear : kNearest;
    out.a = &s.levels[0];
    return out;
  }
  const float lod = footprint > 1.0f ? std::log2(footprint) : 0.0f;
  if (s.filter == kOddiFilterMipMapTrilinear) {
    const int l0 = std::min(FloorInt(lod), last), l1 = std::min(l0 + 1, last);
    out.kind = kTrilinear;
    out.a = &s.levels[size_t(l0)];
    out.b = &s.levels[size_t(l1)];
    out.frac = std::clamp(lod - float(l0), 0.0f, 1.0f);
    return out;
  }
  out.kind = s.filter == kOddiFilterMipMapBilinear ? kBilinear : kNearest;
  out.a = &s.levels[size_t(std::min(FloorInt(lod + 0.5f), last))];
  return out;
}

template <SampleKind kKind>
inline void SampleWith(const Sampler& sm, uint32_t mode, float u, float v, float* out) {
  if constexpr (kKind == kNearest) {
    Nearest(*sm.a, u, v, mode, out);
  } else if constexpr (kKind == kBilinear) {
    Bilinear(*sm.a, u, v, mode, out);
  } else if constexpr (kKind == kTrilinear) {
    float a[4], b[4];
    Bilinear(*sm.a, u, v, mode, a);
    Bilinear(*sm.b, u, v, mode, b);
    for (int k = 0; k < 4; ++k) out[k] = a[k] + (b[k] - a[k]) * sm.frac;
  }
}

// Texture blend of texel t with fragment colour f into C.
inline void Combine(uint32_t mode, const float* t, const float* f, float* C) {
  switch (mode) {
    case kOddiTexBlendDecal: C[0] = t[0], C[1] = t[1], C[2] = t[2], C[3] = t[3]; break;
    case kOddiTexBlendDecalAlpha:
      for (int k = 0; k < 3; ++k) C[k] = f[k] * (1.0f - t[3]) + t[k] * t[3];
      C[3] = f[3];
      break;
    case kOddiTexBlendModulate:
      for (int k = 0; k < 3; ++k) C[k] = t[k] * f[k];
      C[3] = t[3];
      break;
    case kOddiTexBlendModulateAlpha:
      for (int k = 0; k < 4; ++k) C[k] = t[k] * f[k];
      break;
    case kOddiTexBlendAdd:
      for (int k = 0; k < 3; ++k) C[k] = std::min(t[k] + f[k], 1.0f);
      C[3] = f[3];
      break;
    default:  // modulate intensity
      for (int k = 0; k < 3; ++k) C[k] = t[k] * f[k];
      C[3] = f[3];
      break;
  }
}

inline float Factor(uint32_t code, const float* src, const float* dst, int k) {
  const float sa = src[3], da = 1.0f;  // the frame has no alpha: destination alpha reads 1
  switch (code) {
    case kOddiBlendZero: return 0.0f;
    case kOddiBlendOne: return 1.0f;
    case kOddiBlendSrcColor: return k == 3 ? sa : src[k];
    case kOddiBlendInvSrcColor: return 1.0f - (k == 3 ? sa : src[k]);
    case kOddiBlendDestColor: return k == 3 ? da : dst[k];
    case kOddiBlendInvDestColor: return 1.0f - (k == 3 ? da : dst[k]);
    case kOddiBlendSrcAlpha: return sa;
    case kOddiBlendInvSrcAlpha: return 1.0f - sa;
    case kOddiBlendDestAlpha: return da;
    case kOddiBlendInvDestAlpha: return 1.0f - da;
    case kOddiBlendSrcAlphaSat: return std::min(sa, 1.0f - da);
    default: return 0.0f;
  }
}

// The tail of the pipeline once the colour is known: alpha test, fog, blend,
// depth write and the 565 write with optional ordered dither.
template <bool kBlend>
inline void Finish(const DrawSetup& s, float* C, float viewZ, int x, int y, uint16_t& p, float& z, float depth) {
  if (s.alphaTest && C[3] < s.alphaRef) return;
  if (s.fog) {
    const float f = std::clamp((s.fogEnd - viewZ) / (s.fogEnd - s.fogStart), 0.0f, 1.0f);
    for (int k = 0; k < 3; ++k) C[k] = C[k] * f + s.fogColour[k] * (1.0f - f);
  }
  if constexpr (kBlend) {
    const float dst[4] = {float(p >> 11) * (1.0f / 31.0f), float((p >> 5) & 63) * (1.0f / 63.0f),
                          float(p & 31) * (1.0f / 31.0f), 1.0f};
    float out[3];
    for (int k = 0; k < 3; ++k) out[k] = C[k] * Factor(s.source, C, dst, k) + dst[k] * Factor(s.dest, C, dst, k);
    C[0] = out[0], C[1] = out[1], C[2] = out[2];
  }
  if (s.depthWrite) z = depth;
  const float r = std::clamp(C[0], 0.0f, 1.0f) * 31.0f, g = std::clamp(C[1], 0.0f, 1.0f) * 63.0f,
              b = std::clamp(C[2], 0.0f, 1.0f) * 31.0f;
  const float bias = s.dither ? (float(kDither[y & 3][x & 3]) + 0.5f) / 16.0f : 0.5f;
  const uint32_t ri = std::min(31u, uint32_t(r + bias)), gi = std::min(63u, uint32_t(g + bias)),
                 bi = std::min(31u, uint32_t(b + bias));
  p = uint16_t(ri << 11 | gi << 5 | bi);
}

bool Opaque(const DrawSetup& s) { return s.source == kOddiBlendOne && s.dest == kOddiBlendZero; }

// Shades one pixel with its attributes already divided through (lines and points).
void ShadePixel(Display& d, const DrawSetup& s, int x, int y, float depth, float viewZ, const float* colour, float u,
                float v) {
  const size_t at = size_t(y) * d.back().width() + size_t(x);
  float& z = d.depth()[at];
  if (s.depthTest && depth > z) return;
  float C[4] = {colour[0], colour[1], colour[2], colour[3]};
  const Sampler sm = Choose(s, 1.0f);
  if (sm.kind != kNoTexture) {
    float t[4];
    switch (sm.kind) {
      case kNearest: SampleWith<kNearest>(sm, s.address, u, v, t); break;
      case kBilinear: SampleWith<kBilinear>(sm, s.address, u, v, t); break;
      default: SampleWith<kTrilinear>(sm, s.address, u, v, t); break;
    }
    Combine(s.texBlend, t, colour, C);
  }
  uint16_t& p = d.back().pixels()[at];
  if (Opaque(s)) Finish<false>(s, C, viewZ, x, y, p, z, depth);
  else Finish<true>(s, C, viewZ, x, y, p, z, depth);
}

bool InClip(const DrawSetup& s, int x, int y) {
  return x >= s.clipLeft && x < s.clipRight && y >= s.clipTop && y < s.clipBottom;
}

// A quantity linear in screen space: value = base + dx * (px - ox) + dy * (py - oy).
struct Plane {
  float base = 0.0f, dx = 0.0f, dy = 0.0f;
};

// Exact attribute values at one pixel of a row.
struct SpanEnd {
  float u = 0.0f, v = 0.0f, c[4] = {0, 0, 0, 0}, viewZ = 0.0f, footprint = 1.0f;
};

// One span of pixels xs .. xs + count - 1 on a row, with attributes stepped
// linearly from `a` (at xs) by `step` per pixel.
struct Span {
  int xs = 0, count = 0, y = 0;
  float depth0 = 0.0f, depthStep = 0.0f;  // depth at xs and per pixel
  SpanEnd a, step;
};

template <SampleKind kKind, bool kBlend, bool kFlatColour>
void ShadeSpan(const DrawSetup& s, const Sampler& sm, const Span& sp, uint16_t* row, float* zrow) {
  for (int i = 0; i < sp.count; ++i) {
    const int x = sp.xs + i;
    const float fi = float(i);
    const float depth = sp.depth0 + sp.depthStep * fi;
    float& z = zrow[x];
    if (s.depthTest && depth > z) continue;
    float f[4];
    if constexpr (kFlatColour) {
      f[0] = sp.a.c[0], f[1] = sp.a.c[1], f[2] = sp.a.c[2], f[3] = sp.a.c[3];
    } else {
      for (int k = 0; k < 4; ++k) f[k] = sp.a.c[k] + sp.step.c[k] * fi;
    }
    float C[4];
    if constexpr (kKind == kNoTexture) {
      C[0] = f[0], C[1] = f[1], C[2] = f[2], C[3] = f[3];
    } else {
      float t[4];
      SampleWith<kKind>(sm, s.address, sp.a.u + sp.step.u * fi, sp.a.v + sp.step.v * fi, t);
      Combine(s.texBlend, t, f, C);
    }
    Finish<kBlend>(s, C, sp.a.viewZ + sp.step.viewZ * fi, x, sp.y, row[x], z, depth);
  }
}

template <bool kBlend, bool kFlatColour>
void ShadeSpanWith(const DrawSetup& s, const Sampler& sm, const Span& sp, uint16_t* row, float* zrow) {
  switch (sm.kind) {
    case kNoTexture: ShadeSpan<kNoTexture, kBlend, kFlatColour>(s, sm, sp, row, zrow); break;
    case kNearest: ShadeSpan<kNearest, kBlend, kFlatColour>(s, sm, sp, row, zrow); break;
    case kBilinear: ShadeSpan<kBilinear, kBlend, kFlatColour>(s, sm, sp, row, zrow); break;
    case kTrilinear: ShadeSpan<kTrilinear, kBlend, kFlatColour>(s, sm, sp, row, zrow); break;
  }
}

using SpanFn = void (*)(const DrawSetup&, const Sampler&, const Span&, uint16_t*, float*);

SpanFn PickSpanFn(bool blend, bool flatColour) {
  if (blend) return flatColour ? ShadeSpanWith<true, true> : ShadeSpanWith<true, false>;
  return flatColour ? ShadeSpanWith<false, true> : ShadeSpanWith<false, false>;
}

// An edge function from p to q; positive inside a clockwise (on screen) triangle.
struct Edge {
  float dx, dy, ox, oy;
  bool topLeft;
  float At(float px, float py) const { return dx * (py - oy) - dy * (px - ox); }
  bool Inside(int x, float py) const {
    const float e = At(float(x) + 0.5f, py);
    return e > 0.0f || (e == 0.0f && topLeft);
  }
};

Edge MakeEdge(const ScreenVertex& p, const ScreenVertex& q) {
  Edge e{q.x - p.x, q.y - p.y, p.x, p.y, false};
  e.topLeft = (e.dy == 0.0f && e.dx > 0.0f) || e.dy < 0.0f;
  return e;
}

// Narrows [*left, *right] on row py to the pixels inside edge e. Along a row
// the edge function is monotonic in x, so the boundary is found from a first
// guess and corrected by the exact test, giving the same pixels as testing each.
void Narrow(const Edge& e, float py, int* left, int* right) {
  if (*left > *right) return;
  if (e.dy == 0.0f) {
    if (!e.Inside(*left, py)) *right = *left - 1;
    return;
  }
  // e.At is zero at px = ox + dx * (py - oy) / dy.
  const float cross = e.ox + e.dx * (py - e.oy) / e.dy - 0.5f;
  if (e.dy < 0.0f) {  // inside to the right of the crossing: moves the left end
    int x = std::clamp(FloorInt(cross), *left, *right + 1);
    while (x > *left && e.Inside(x - 1, py)) --x;
    while (x <= *right && !e.Inside(x, py)) ++x;
    *left = x;
  } else {  // inside to the left: moves the right end
    int x = std::clamp(FloorInt(cross) + 1, *left - 1, *right);
    while (x < *right && e.Inside(x + 1, py)) ++x;
    while (x >= *left && !e.Inside(x, py)) --x;
    *right = x;
  }
}

}  // namespace

void RasterTriangle(Display& d, const DrawSetup& s, const ScreenVertex& a0, const ScreenVertex& b0,
                    const ScreenVertex& c0) {
  float area = (b0.x - a0.x) * (c0.y - a0.y) - (b0.y - a0.y) * (c0.x - a0.x);
  if (!(area != 0.0f) || !std::isfinite(area)) return;
  // Positive area is clockwise on the screen (y runs down).
  if (s.cull == kOddiCullNormal && area < 0.0f) return;
  if (s.cull == kOddiCullInverted && area > 0.0f) return;
  const ScreenVertex& a = a0;
  const ScreenVertex& b = area > 0.0f ? b0 : c0;
  const ScreenVertex& c = area > 0.0f ? c0 : b0;
  area = std::fabs(area);

  const int x0 = std::max(s.clipLeft, FloorInt(std::min({a.x, b.x, c.x})));
  const int x1 = std::min(s.clipRight - 1, FloorInt(std::max({a.x, b.x, c.x})));
  const int y0 = std::max(s.clipTop, FloorInt(std::min({a.y, b.y, c.y})));
  const int y1 = std::min(s.clipBottom - 1, FloorInt(std::max({a.y, b.y, c.y})));
  if (x0 > x1 || y0 > y1) return;

  const Edge eab = MakeEdge(a, b), ebc = MakeEdge(b, c), eca = MakeEdge(c, a);

  // Planes of the attributes through the three corners, taken about corner a.
  const float inv = 1.0f / area;
  const float bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
  auto plane = [&](float fa, float fb, float fc) {
    const float db = fb - fa, dc = fc - fa;
    return Plane{fa, (db * cy - dc * by) * inv, (dc * bx - db * cx) * inv};
  };
  const bool persp = s.perspective;
  const float wa = persp ? a.rhw : 1.0f, wb = persp ? b.rhw : 1.0f, wc = persp ? c.rhw : 1.0f;
  const Plane W = plane(wa, wb, wc);
  const Plane U = plane(a.u * wa, b.u * wb, c.u * wc);
  const Plane V = plane(a.v * wa, b.v * wb, c.v * wc);
  const Plane Z = plane(a.depth, b.depth, c.depth);
  const Plane R = plane(a.rhw, b.rhw, c.rhw);  // true 1/w for the fog distance
  bool flat = true;
  for (int k = 0; k < 4; ++k) flat = flat && a.c[k] == b.c[k] && a.c[k] == c.c[k];
  Plane Col[4];
  if (!flat)
    for (int k = 0; k < 4; ++k) Col[k] = plane(a.c[k] * wa, b.c[k] * wb, c.c[k] * wc);

  const bool textured = s.texture != nullptr;
  const bool needFootprint = textured && s.filter >= kOddiFilterMipMap && s.levelCount > 1;
  const float tw = textured ? s.levels[0].fwidth : 1.0f, th = textured ? s.levels[0].fheight : 1.0f;
  const SpanFn shade = PickSpanFn(!Opaque(s), flat);
  const Sampler whole = Choose(s, 1.0f);  // the sampler when the level never changes

  Surface& surface = d.back();
  const size_t pitch = surface.width();
  const int spanLength = s.perspSpan > 0 ? s.perspSpan : 1 << 30;

  for (int y = y0; y <= y1; ++y) {
    const float py = float(y) + 0.5f;
    int left = x0, right = x1;
    Narrow(eab, py, &left, &right);
    Narrow(ebc, py, &left, &right);
    Narrow(eca, py, &left, &right);
    if (left > right) continue;

    // Row values of each plane; a pixel adds dx * (px - a.x).
    const float ry = py - a.y;
    auto rowOf = [&](const Plane& p) { return p.base + p.dy * ry; };
    const float wRow = rowOf(W), uRow = rowOf(U), vRow = rowOf(V), zRow = rowOf(Z), rRow = rowOf(R);
    float cRow[4] = {0, 0, 0, 0};
    if (!flat)
      for (int k = 0; k < 4; ++k) cRow[k] = rowOf(Col[k]);

    auto exact = [&](int x) {
      const float rx = float(x) + 0.5f - a.x;
      const float w = wRow + W.dx * rx;
      const float iw = w != 0.0f ? 1.0f / w : 0.0f;
      SpanEnd e;
      e.u = (uRow + U.dx * rx) * iw;
      e.v = (vRow + V.dx * rx) * iw;
      if (flat) std::copy(a.c, a.c + 4, e.c);
      else
        for (int k = 0; k < 4; ++k) e.c[k] = (cRow[k] + Col[k].dx * rx) * iw;
      if (s.fog) {
        const float rhw = rRow + R.dx * rx;
        e.viewZ = rhw > 0.0f ? 1.0f / rhw : 0.0f;
      }
      if (needFootprint) {
        const float dudx = (U.dx - e.u * W.dx) * iw, dvdx = (V.dx - e.v * W.dx) * iw;
        const float dudy = (U.dy - e.u * W.dy) * iw, dvdy = (V.dy - e.v * W.dy) * iw;
        e.footprint = std::max(std::sqrt(dudx * dudx * tw * tw + dvdx * dvdx * th * th),
                               std::sqrt(dudy * dudy * tw * tw + dvdy * dvdy * th * th));
      }
      return e;
    };

    uint16_t* row = surface.pixels() + size_t(y) * pitch;
    float* zrow = d.depth().data() + size_t(y) * pitch;
    Span sp;
    sp.y = y;
    sp.depthStep = Z.dx;
    SpanEnd start = exact(left);
    for (int xs = left;;) {
      // Exact values at both ends of each span; the last span includes its end pixel.
      const int xe = int(std::min<int64_t>(int64_t(xs) + spanLength, right));
      const SpanEnd end = xe == xs ? start : exact(xe);
      const bool last = xe == right;
      sp.xs = xs;
      sp.count = xe - xs + (last ? 1 : 0);
      sp.depth0 = zRow + Z.dx * (float(xs) + 0.5f - a.x);
      sp.a = start;
      const float n = xe > xs ? 1.0f / float(xe - xs) : 0.0f;
      sp.step.u = (end.u - start.u) * n;
      sp.step.v = (end.v - start.v) * n;
      for (int k = 0; k < 4; ++k) sp.step.c[k] = (end.c[k] - start.c[k]) * n;
      sp.step.viewZ = (end.viewZ - start.viewZ) * n;
      shade(s, needFootprint ? Choose(s, start.footprint) : whole, sp, row, zrow);
      if (last) break;
      xs = xe;
      start = end;
    }
  }
}

void RasterLine(Display& d, const DrawSetup& s, const ScreenVertex& a, const ScreenVertex& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::max(std::fabs(dx), std::fabs(dy));
  if (!std::isfinite(len)) return;
  // Bounded by the screen: no more steps than the longest side of the clip box.
  const int steps = std::min(FloorInt(len) + 1, std::max(s.clipRight, s.clipBottom) * 2 + 2);
  for (int i = 0; i <= steps; ++i) {
    const float t = steps ? float(i) / float(steps) : 0.0f;
    const int x = FloorInt(a.x + dx * t), y = FloorInt(a.y + dy * t);
    if (!InClip(s, x, y)) continue;
    float c[4];
    for (int k = 0; k < 4; ++k) c[k] = a.c[k] + (b.c[k] - a.c[k]) * t;
    const float rhw = a.rhw + (b.rhw - a.rhw) * t;
    ShadePixel(d, s, x, y, a.depth + (b.depth - a.depth) * t, rhw > 0.0f ? 1.0f / rhw : 0.0f, c,
               a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t);
  }
}

void RasterPoint(Display& d, const DrawSetup& s, const ScreenVertex& a) {
  const int x = FloorInt(a.x), y = FloorInt(a.y);
  if (!InClip(s, x, y)) return;
  ShadePixel(d, s, x, y, a.depth, a.rhw > 0.0f ? 1.0f / a.rhw : 0.0f, a.c, a.u, a.v);
}

}  // namespace oddisw
