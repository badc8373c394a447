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
#include <bit>
#include <cmath>

#include "software/context.h"

namespace oddisw {
namespace {

using oddicommon::FloorInt;
using oddicommon::kDither;
using oddicommon::Quantise;

// 8-bit channel values as 0..1 floats.
struct UnitTable {
  float v[256];
  UnitTable() {
    for (int i = 0; i < 256; ++i) v[i] = float(i) * (1.0f / 255.0f);
  }
};
const UnitTable kUnit;

// Texture sides are powers of two, so tiling and mirroring are masks.
[[gnu::always_inline]] inline int Wrap(int i, int size, uint32_t mode) {
  switch (mode) {
    case kOddiAddressClamp: return std::clamp(i, 0, size - 1);
    case kOddiAddressMirror: {
      const int m = i & (2 * size - 1);
      return m < size ? m : 2 * size - 1 - m;
    }
    default: return i & (size - 1);
  }
}

[[gnu::always_inline]] inline uint32_t TexelAt(const LevelView& l, int x, int y, uint32_t mode) {
  return l.texels[(size_t(Wrap(y, l.height, mode)) << l.shift) + size_t(Wrap(x, l.width, mode))];
}

[[gnu::always_inline]] inline void Unpack(uint32_t t, float* out) {
  out[0] = kUnit.v[(t >> 16) & 0xFF];
  out[1] = kUnit.v[(t >> 8) & 0xFF];
  out[2] = kUnit.v[t & 0xFF];
  out[3] = kUnit.v[t >> 24];
}

[[gnu::always_inline]] inline void Nearest(const LevelView& l, float u, float v, uint32_t mode, float* out) {
  Unpack(TexelAt(l, FloorInt(u * l.fwidth), FloorInt(v * l.fheight), mode), out);
}

[[gnu::always_inline]] inline void Bilinear(const LevelView& l, float u, float v, uint32_t mode, float* out) {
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

// The level nearest a footprint given squared: round(log2 footprint), that is
// k when 2^(2k - 1) <= footprint^2 < 2^(2k + 1), read off the float exponent of
// 2 footprint^2 (2k or 2k + 1). Capped at the last level.
inline int NearestLevel(float footprint2, int last) {
  if (!(footprint2 >= 2.0f)) return 0;  // NaN too
  if (!(footprint2 < 1e30f)) return last;
  const int exponent = int((std::bit_cast<uint32_t>(footprint2 * 2.0f) >> 23) & 0xFF) - 127;
  return std::min(exponent >> 1, last);
}

// Picks the level(s) for a texel footprint, given squared (texels per pixel
// along the longer screen axis, squared), so no square root is needed.
Sampler Choose(const DrawSetup& s, float footprint2) {
  Sampler out;
  if (!s.texture) return out;
  const int last = s.levelCount - 1;
  if (s.filter <= kOddiFilterBilinear || last == 0) {
    out.kind = s.filter != kOddiFilterNone && s.filter != kOddiFilterMipMap ? kBilinear : kNearest;
    out.a = &s.levels[0];
    return out;
  }
  if (s.filter == kOddiFilterMipMapTrilinear) {
    const float lod = footprint2 > 1.0f ? 0.5f * std::log2(footprint2) : 0.0f;
    const int l0 = std::min(FloorInt(lod), last), l1 = std::min(l0 + 1, last);
    out.kind = kTrilinear;
    out.a = &s.levels[size_t(l0)];
    out.b = &s.levels[size_t(l1)];
    out.frac = std::clamp(lod - float(l0), 0.0f, 1.0f);
    return out;
  }
  out.kind = s.filter == kOddiFilterMipMapBilinear ? kBilinear : kNearest;
  out.a = &s.levels[size_t(NearestLevel(footprint2, last))];
  return out;
}

template <SampleKind kKind>
[[gnu::always_inline]] inline void SampleWith(const Sampler& sm, uint32_t mode, float u, float v, float* out) {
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
[[gnu::always_inline]] inline void Combine(uint32_t mode, const float* t, const float* f, float* C) {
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

// The three colour factors of one blend code for source colour src (alpha in
// src[3]) over destination dst. The frame has no alpha: destination alpha reads 1.
[[gnu::always_inline]] inline void Factors(uint32_t code, const float* src, const float* dst, float* out) {
  const float sa = src[3], da = 1.0f;
  switch (code) {
    case kOddiBlendOne: out[0] = out[1] = out[2] = 1.0f; return;
    case kOddiBlendSrcColor: out[0] = src[0], out[1] = src[1], out[2] = src[2]; return;
    case kOddiBlendInvSrcColor: out[0] = 1.0f - src[0], out[1] = 1.0f - src[1], out[2] = 1.0f - src[2]; return;
    case kOddiBlendDestColor: out[0] = dst[0], out[1] = dst[1], out[2] = dst[2]; return;
    case kOddiBlendInvDestColor: out[0] = 1.0f - dst[0], out[1] = 1.0f - dst[1], out[2] = 1.0f - dst[2]; return;
    case kOddiBlendSrcAlpha: out[0] = out[1] = out[2] = sa; return;
    case kOddiBlendInvSrcAlpha: out[0] = out[1] = out[2] = 1.0f - sa; return;
    case kOddiBlendDestAlpha: out[0] = out[1] = out[2] = da; return;
    case kOddiBlendInvDestAlpha: out[0] = out[1] = out[2] = 1.0f - da; return;
    case kOddiBlendSrcAlphaSat: out[0] = out[1] = out[2] = std::min(sa, 1.0f - da); return;
    default: out[0] = out[1] = out[2] = 0.0f; return;  // zero, and any unknown code
  }
}

// The tail of the pipeline once the colour is known: alpha test, fog, blend,
// depth write and the 565 write with optional ordered dither.
template <bool kBlend>
[[gnu::always_inline]] inline void Finish(const DrawSetup& s, float* C, float viewZ, int x, int y, uint16_t& p, float& z, float depth) {
  if (s.alphaTest && C[3] < s.alphaRef) return;
  if (s.fog) {
    const float f = std::clamp((s.fogEnd - viewZ) / (s.fogEnd - s.fogStart), 0.0f, 1.0f);
    for (int k = 0; k < 3; ++k) C[k] = C[k] * f + s.fogColour[k] * (1.0f - f);
  }
  if constexpr (kBlend) {
    const float dst[4] = {float(p >> 11) * (1.0f / 31.0f), float((p >> 5) & 63) * (1.0f / 63.0f),
                          float(p & 31) * (1.0f / 31.0f), 1.0f};
    float fs[3], fd[3];
    Factors(s.source, C, dst, fs);
    Factors(s.dest, C, dst, fd);
    for (int k = 0; k < 3; ++k) C[k] = C[k] * fs[k] + dst[k] * fd[k];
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

// A quantity linear in screen space about corner a of its triangle:
// value = base + dx * (px - a.x) + dy * (py - a.y).
struct Plane {
  float base = 0.0f, dx = 0.0f, dy = 0.0f;
};

// A texel coordinate in 16.16 fixed point, by floor, clamped to stay far from overflow.
inline int64_t Fixed(float texels) {
  const float v = std::clamp(texels, -1e9f, 1e9f) * 65536.0f;
  if (!(v == v)) return 0;
  const int64_t i = int64_t(v);
  return float(i) > v ? i - 1 : i;
}

// An edge function from p to q; positive inside a clockwise (on screen) triangle.
// The corners are snapped to 1/256 pixel and the function is evaluated in double,
// where its products are exact for any corner within 2^18 pixels of the screen:
// two triangles sharing an edge see exactly opposite values on it, and the
// top-left rule gives each pixel centre on the edge to exactly one of them.
struct Edge {
  double dx, dy, ox, oy;
  bool topLeft;
  double slope;  // dx / dy: how far the crossing moves per row
  // rowTerm is dx * (py - oy) for the row; the edge function is rowTerm - dy * (px - ox).
  bool Inside(int x, double rowTerm) const {
    const double e = rowTerm - dy * (double(x) + 0.5 - ox);
    return e > 0.0 || (e == 0.0 && topLeft);
  }
};

// Floor of a double well inside the int64 range, by truncation and a correction.
inline int64_t FloorWide(double v) {
  const int64_t i = int64_t(v);
  return double(i) > v ? i - 1 : i;
}

inline double Snap(float v) {
  const double t = double(v) * 256.0 + 0.5;
  return (std::fabs(t) < 4e15 ? double(FloorWide(t)) : std::floor(t)) / 256.0;
}

Edge MakeEdge(const ScreenVertex& p, const ScreenVertex& q) {
  const double px = Snap(p.x), py = Snap(p.y);
  Edge e{Snap(q.x) - px, Snap(q.y) - py, px, py, false, 0.0};
  e.topLeft = (e.dy == 0.0 && e.dx > 0.0) || e.dy < 0.0;
  if (e.dy != 0.0) e.slope = e.dx / e.dy;
  return e;
}

// Narrows [*left, *right] on row py to the pixels inside edge e. Along a row
// the edge function is monotonic in x, so the boundary is found from a first
// guess and corrected by the exact test, giving the same pixels as testing each.
[[gnu::always_inline]] inline void Narrow(const Edge& e, float py, int* left, int* right) {
  if (*left > *right) return;
  const double t = e.dx * (double(py) - e.oy);
  if (e.dy == 0.0) {
    if (!e.Inside(*left, t)) *right = *left - 1;
    return;
  }
  // The edge function is zero at px = ox + dx * (py - oy) / dy, so pixel x is
  // inside when x > cross (an edge bounding the left end) or x < cross (the
  // right end). The guess differs from the exact crossing by far less than
  // `slack`: unless it lies that close to a whole pixel it decides alone, and
  // otherwise the exact test below does.
  const double along = e.slope * (double(py) - e.oy);
  const double guess = e.ox + along - 0.5;
  if (std::fabs(guess) < 1e9) {
    const double slack = 1e-7 + (std::fabs(e.ox) + std::fabs(along)) * 1e-14;
    const int64_t whole = FloorWide(guess);
    const double frac = guess - double(whole);
    if (frac > slack && frac < 1.0 - slack) {
      if (e.dy < 0.0) *left = int(std::max<int64_t>(*left, whole + 1));
      else *right = int(std::min<int64_t>(*right, whole));
      return;
    }
  }
  const float cross = float(guess);
  if (e.dy < 0.0) {  // inside to the right of the crossing: moves the left end
    int x = std::clamp(FloorInt(cross), *left, *right + 1);
    while (x > *left && e.Inside(x - 1, t)) --x;
    while (x <= *right && !e.Inside(x, t)) ++x;
    *left = x;
  } else {  // inside to the left: moves the right end
    int x = std::clamp(FloorInt(cross) + 1, *left - 1, *right);
    while (x < *right && e.Inside(x + 1, t)) ++x;
    while (x >= *left && !e.Inside(x, t)) --x;
    *right = x;
  }
}

// A triangle ready to walk: its edges, the planes of its attributes and its
// clipped bounding box.
struct Triangle {
  Edge edges[3];
  float ax = 0.0f, ay = 0.0f;
  Plane W, U, V, Z, R, Col[4];  // W is 1/w (1 when affine), U V Col pre-multiplied by it; R the true 1/w
  float colour[4] = {0, 0, 0, 0};  // the colour when every corner has the same one
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  Sampler sampler;  // the draw's sampler at a footprint of one texel per pixel
};

// Exact attribute values at one pixel of a row.
struct SpanEnd {
  float u = 0.0f, v = 0.0f, c[4] = {0, 0, 0, 0}, viewZ = 0.0f, footprint2 = 1.0f;
};

// Walks the triangle's rows and shades them span by span. One instance per
// sampling kind, blending on or off, and flat or interpolated colour, chosen
// once per triangle. kDirect is the common opaque case where the texel's colour
// reaches the frame unchanged (decal, or a white colour that modulates): the
// texel goes to 565 through a table, with no float work.
template <SampleKind kKind, bool kBlend, bool kFlat, bool kDirect = false, bool kTile = false>
void Walk(Display& d, const DrawSetup& s, const Triangle& t) {
  const bool needFootprint = kKind != kNoTexture && s.filter >= kOddiFilterMipMap && s.levelCount > 1;
  const float tw = kKind != kNoTexture ? s.levels[0].fwidth : 1.0f;
  const float th = kKind != kNoTexture ? s.levels[0].fheight : 1.0f;
  Sampler sm = t.sampler;
  const int lastLevel = s.levelCount - 1;
  Surface& surface = d.back();
  const size_t pitch = surface.width();
  const int spanLength = s.perspSpan > 0 ? s.perspSpan : 1 << 30;
  const Plane &W = t.W, &U = t.U, &V = t.V, &Z = t.Z, &R = t.R;
  uint64_t shaded = 0;

  for (int y = t.y0; y <= t.y1; ++y) {
    const float py = float(y) + 0.5f;
    int left = t.x0, right = t.x1;
    Narrow(t.edges[0], py, &left, &right);
    Narrow(t.edges[1], py, &left, &right);
    Narrow(t.edges[2], py, &left, &right);
    if (left > right) continue;

    // Row values of each plane; a pixel adds dx * (px - a.x).
    const float ry = py - t.ay;
    const float wRow = W.base + W.dy * ry, uRow = U.base + U.dy * ry, vRow = V.base + V.dy * ry;
    const float zRow = Z.base + Z.dy * ry, rRow = R.base + R.dy * ry;
    float cRow[4] = {0, 0, 0, 0};
    if constexpr (!kFlat)
      for (int k = 0; k < 4; ++k) cRow[k] = t.Col[k].base + t.Col[k].dy * ry;

    // The footprint is only needed where a span starts.
    auto exact = [&](int x, bool withFootprint) __attribute__((always_inline)) {
      const float rx = float(x) + 0.5f - t.ax;
      const float w = wRow + W.dx * rx;
      const float iw = w != 0.0f ? 1.0f / w : 0.0f;
      SpanEnd e;
      if constexpr (kKind != kNoTexture) {
        e.u = (uRow + U.dx * rx) * iw;
        e.v = (vRow + V.dx * rx) * iw;
      }
      if constexpr (!kFlat)
        for (int k = 0; k < 4; ++k) e.c[k] = (cRow[k] + t.Col[k].dx * rx) * iw;
      if (s.fog) {
        const float rhw = rRow + R.dx * rx;
        e.viewZ = rhw > 0.0f ? 1.0f / rhw : 0.0f;
      }
      if (needFootprint && withFootprint) {
        const float dudx = (U.dx - e.u * W.dx) * iw, dvdx = (V.dx - e.v * W.dx) * iw;
        const float dudy = (U.dy - e.u * W.dy) * iw, dvdy = (V.dy - e.v * W.dy) * iw;
        e.footprint2 = std::max(dudx * dudx * tw * tw + dvdx * dvdx * th * th,
                                dudy * dudy * tw * tw + dvdy * dvdy * th * th);
      }
      return e;
    };

    uint16_t* row = surface.pixels() + size_t(y) * pitch;
    float* zrow = d.depth().data() + size_t(y) * pitch;
    SpanEnd a = exact(left, true);
    for (int xs = left;;) {
      // Exact values at both ends of each span; the last span includes its end pixel.
      const int xe = int(std::min<int64_t>(int64_t(xs) + spanLength, right));
      const bool last = xe == right;
      const SpanEnd b = xe == xs ? a : exact(xe, !last);
      const int count = xe - xs + (last ? 1 : 0);
      const float n = xe > xs ? 1.0f / float(xe - xs) : 0.0f;
      const float du = (b.u - a.u) * n, dv = (b.v - a.v) * n, dz = (b.viewZ - a.viewZ) * n;
      float dc[4] = {0, 0, 0, 0};
      if constexpr (!kFlat)
        for (int k = 0; k < 4; ++k) dc[k] = (b.c[k] - a.c[k]) * n;
      if (needFootprint) {
        if constexpr (kKind == kTrilinear) sm = Choose(s, a.footprint2);
        else sm.a = &s.levels[size_t(NearestLevel(a.footprint2, lastLevel))];
      }
      // Nearest sampling steps the texel position in 16.16 fixed point.
      int64_t fu = 0, fv = 0, dfu = 0, dfv = 0;
      if constexpr (kKind == kNearest) {
        fu = Fixed(a.u * sm.a->fwidth);
        fv = Fixed(a.v * sm.a->fheight);
        dfu = Fixed(du * sm.a->fwidth);
        dfv = Fixed(dv * sm.a->fheight);
      }
      const float depth0 = zRow + Z.dx * (float(xs) + 0.5f - t.ax);

      for (int i = 0; i < count; ++i) {
        const int x = xs + i;
        const float fi = float(i);
        const float depth = depth0 + Z.dx * fi;
        float& z = zrow[x];
        if (s.depthTest && depth > z) continue;
        ++shaded;
        if constexpr (kDirect) {
          const int64_t at = int64_t(i);
          const int tu = int((fu + dfu * at) >> 16), tv = int((fv + dfv * at) >> 16);
          size_t index;
          if constexpr (kTile) {
            index = (size_t(tv & (sm.a->height - 1)) << sm.a->shift) + size_t(tu & (sm.a->width - 1));
          } else {
            index = (size_t(Wrap(tv, sm.a->height, s.address)) << sm.a->shift) + size_t(Wrap(tu, sm.a->width, s.address));
          }
          const uint32_t texel = sm.a->texels[index];
          if (s.alphaTest) {
            const float ta = kUnit.v[texel >> 24];
            const float alpha = s.texBlend == kOddiTexBlendModulateAlpha     ? ta * t.colour[3]
                                : s.texBlend == kOddiTexBlendModulateIntensity ? t.colour[3]
                                                                               : ta;
            if (alpha < s.alphaRef) continue;
          }
          if (s.depthWrite) z = depth;
          row[x] = s.dither ? Quantise(texel, kDither[y & 3][x & 3]) : sm.a->rgb565[index];
          continue;
        }
        float f[4];
        if constexpr (kFlat) {
          f[0] = t.colour[0], f[1] = t.colour[1], f[2] = t.colour[2], f[3] = t.colour[3];
        } else {
          for (int k = 0; k < 4; ++k) f[k] = a.c[k] + dc[k] * fi;
        }
        float C[4];
        if constexpr (kKind == kNoTexture) {
          C[0] = f[0], C[1] = f[1], C[2] = f[2], C[3] = f[3];
        } else {
          float tx[4];
          if constexpr (kKind == kNearest) {
            const int64_t at = int64_t(i);
            Unpack(TexelAt(*sm.a, int((fu + dfu * at) >> 16), int((fv + dfv * at) >> 16), s.address), tx);
          } else {
            SampleWith<kKind>(sm, s.address, a.u + du * fi, a.v + dv * fi, tx);
          }
          Combine(s.texBlend, tx, f, C);
        }
        Finish<kBlend>(s, C, a.viewZ + dz * fi, x, y, row[x], z, depth);
      }
      if (last) break;
      xs = xe;
      a = b;
    }
  }
  ++d.counts().triangles;
  d.counts().pixels += shaded;
}

using WalkFn = void (*)(Display&, const DrawSetup&, const Triangle&);

template <bool kBlend, bool kFlat>
WalkFn PickWalk(SampleKind kind) {
  switch (kind) {
    case kNoTexture: return Walk<kNoTexture, kBlend, kFlat>;
    case kNearest: return Walk<kNearest, kBlend, kFlat>;
    case kBilinear: return Walk<kBilinear, kBlend, kFlat>;
    default: return Walk<kTrilinear, kBlend, kFlat>;
  }
}

WalkFn PickWalk(SampleKind kind, bool blend, bool flat) {
  if (blend) return flat ? PickWalk<true, true>(kind) : PickWalk<true, false>(kind);
  return flat ? PickWalk<false, true>(kind) : PickWalk<false, false>(kind);
}

}  // namespace

void RasterTriangle(Display& d, const DrawSetup& s, const ScreenVertex& a0, const ScreenVertex& b0,
                    const ScreenVertex& c0) {
  float area = oddicommon::ScreenArea(a0, b0, c0);
  if (!(area != 0.0f) || !std::isfinite(area)) return;
  // Positive area is clockwise on the screen (y runs down).
  if (oddicommon::Culled(s.cull, area)) return;
  const ScreenVertex& a = a0;
  const ScreenVertex& b = area > 0.0f ? b0 : c0;
  const ScreenVertex& c = area > 0.0f ? c0 : b0;
  area = std::fabs(area);

  Triangle t;
  t.x0 = std::max(s.clipLeft, FloorInt(std::min({a.x, b.x, c.x})));
  t.x1 = std::min(s.clipRight - 1, FloorInt(std::max({a.x, b.x, c.x})));
  t.y0 = std::max(s.clipTop, FloorInt(std::min({a.y, b.y, c.y})));
  t.y1 = std::min(s.clipBottom - 1, FloorInt(std::max({a.y, b.y, c.y})));
  if (t.x0 > t.x1 || t.y0 > t.y1) return;
  t.edges[0] = MakeEdge(a, b);
  t.edges[1] = MakeEdge(b, c);
  t.edges[2] = MakeEdge(c, a);

  // Planes of the attributes through the three corners, taken about corner a.
  t.ax = a.x, t.ay = a.y;
  const float inv = 1.0f / area;
  if (!std::isfinite(inv)) return;  // a sliver too thin for its planes to be finite covers no pixel centre
  const float bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
  auto plane = [&](float fa, float fb, float fc) {
    const float db = fb - fa, dc = fc - fa;
    return Plane{fa, (db * cy - dc * by) * inv, (dc * bx - db * cx) * inv};
  };
  const bool persp = s.perspective;
  const float wa = persp ? a.rhw : 1.0f, wb = persp ? b.rhw : 1.0f, wc = persp ? c.rhw : 1.0f;
  t.W = plane(wa, wb, wc);
  t.U = plane(a.u * wa, b.u * wb, c.u * wc);
  t.V = plane(a.v * wa, b.v * wb, c.v * wc);
  t.Z = plane(a.depth, b.depth, c.depth);
  t.R = plane(a.rhw, b.rhw, c.rhw);
  bool flat = true;
  for (int k = 0; k < 4; ++k) flat = flat && a.c[k] == b.c[k] && a.c[k] == c.c[k];
  if (flat) std::copy(a.c, a.c + 4, t.colour);
  else
    for (int k = 0; k < 4; ++k) t.Col[k] = plane(a.c[k] * wa, b.c[k] * wb, c.c[k] * wc);

  t.sampler = Choose(s, 1.0f);
  const SampleKind kind = t.sampler.kind;
  const bool white = t.colour[0] == 1.0f && t.colour[1] == 1.0f && t.colour[2] == 1.0f;
  const bool direct = kind == kNearest && flat && Opaque(s) && !s.fog &&
                      (s.texBlend == kOddiTexBlendDecal ||
                       (white && (s.texBlend == kOddiTexBlendModulate || s.texBlend == kOddiTexBlendModulateAlpha ||
                                  s.texBlend == kOddiTexBlendModulateIntensity)));
  if (direct && s.address == kOddiAddressTile) Walk<kNearest, false, true, true, true>(d, s, t);
  else if (direct) Walk<kNearest, false, true, true>(d, s, t);
  else PickWalk(kind, !Opaque(s), flat)(d, s, t);
}

void RasterLine(Display& d, const DrawSetup& s, const ScreenVertex& a, const ScreenVertex& b) {
  oddicommon::WalkLine(s, a, b, [&](int x, int y, float t) {
    float c[4];
    for (int k = 0; k < 4; ++k) c[k] = a.c[k] + (b.c[k] - a.c[k]) * t;
    const float rhw = a.rhw + (b.rhw - a.rhw) * t;
    ShadePixel(d, s, x, y, a.depth + (b.depth - a.depth) * t, rhw > 0.0f ? 1.0f / rhw : 0.0f, c,
               a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t);
  });
}

void RasterPoint(Display& d, const DrawSetup& s, const ScreenVertex& a) {
  const int x = FloorInt(a.x), y = FloorInt(a.y);
  if (!InClip(s, x, y)) return;
  ShadePixel(d, s, x, y, a.depth, a.rhw > 0.0f ? 1.0f / a.rhw : 0.0f, a.c, a.u, a.v);
}

}  // namespace oddisw
