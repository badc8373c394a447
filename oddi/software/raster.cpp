// The rasteriser and pixel pipeline. Pixel centres sit at +0.5 with a top-left
// fill rule; texel centres at (i + 0.5) / size. Colours, uv and fog distance are
// interpolated perspective-correctly through 1/w unless affine texturing is asked.
#include <algorithm>
#include <cmath>

#include "software/context.h"

namespace oddisw {
namespace {

constexpr uint8_t kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

inline int Wrap(int i, int size, uint32_t mode) {
  switch (mode) {
    case kOddiAddressClamp: return std::clamp(i, 0, size - 1);
    case kOddiAddressMirror: {
      int period = 2 * size;
      int m = ((i % period) + period) % period;
      return m < size ? m : period - 1 - m;
    }
    default: return ((i % size) + size) % size;
  }
}

inline void Texel(const Texture::Level& l, int x, int y, uint32_t mode, float* out) {
  const uint32_t t = l.argb[size_t(Wrap(y, int(l.height), mode)) * l.width + size_t(Wrap(x, int(l.width), mode))];
  out[0] = float((t >> 16) & 0xFF) * (1.0f / 255.0f);
  out[1] = float((t >> 8) & 0xFF) * (1.0f / 255.0f);
  out[2] = float(t & 0xFF) * (1.0f / 255.0f);
  out[3] = float(t >> 24) * (1.0f / 255.0f);
}

// Converts a float to int by floor, clamped to keep the conversion defined.
inline int FloorInt(float v) {
  v = std::floor(v);
  if (!(v > -1e8f)) return -100000000;
  if (v > 1e8f) return 100000000;
  return int(v);
}

void SampleLevel(const Texture::Level& l, float u, float v, bool bilinear, uint32_t mode, float* out) {
  const float x = u * float(l.width), y = v * float(l.height);
  if (!bilinear) {
    Texel(l, FloorInt(x), FloorInt(y), mode, out);
    return;
  }
  const float fx = x - 0.5f, fy = y - 0.5f;
  const int x0 = FloorInt(fx), y0 = FloorInt(fy);
  const float ax = fx - float(x0), ay = fy - float(y0);
  float t00[4], t10[4], t01[4], t11[4];
  Texel(l, x0, y0, mode, t00);
  Texel(l, x0 + 1, y0, mode, t10);
  Texel(l, x0, y0 + 1, mode, t01);
  Texel(l, x0 + 1, y0 + 1, mode, t11);
  for (int k = 0; k < 4; ++k) {
    const float top = t00[k] + (t10[k] - t00[k]) * ax;
    const float bottom = t01[k] + (t11[k] - t01[k]) * ax;
    out[k] = top + (bottom - top) * ay;
  }
}

void Sample(const DrawSetup& s, float u, float v, float footprint, float* out) {
  const auto& levels = s.texture->levels();
  const int last = int(levels.size()) - 1;
  if (s.filter <= kOddiFilterBilinear || last == 0) {
    SampleLevel(levels[0], u, v, s.filter != kOddiFilterNone && s.filter != kOddiFilterMipMap, s.address, out);
    return;
  }
  const float lod = footprint > 1.0f ? std::log2(footprint) : 0.0f;
  if (s.filter == kOddiFilterMipMapTrilinear) {
    const int l0 = std::min(FloorInt(lod), last), l1 = std::min(l0 + 1, last);
    const float f = std::clamp(lod - float(l0), 0.0f, 1.0f);
    float a[4], b[4];
    SampleLevel(levels[size_t(l0)], u, v, true, s.address, a);
    SampleLevel(levels[size_t(l1)], u, v, true, s.address, b);
    for (int k = 0; k < 4; ++k) out[k] = a[k] + (b[k] - a[k]) * f;
    return;
  }
  const int level = std::min(FloorInt(lod + 0.5f), last);
  SampleLevel(levels[size_t(level)], u, v, s.filter == kOddiFilterMipMapBilinear, s.address, out);
}

float Factor(uint32_t code, const float* src, const float* dst, int k) {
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


// Shades and writes one pixel. `a` holds attributes already divided through (plain values).
void ShadePixel(Display& d, const DrawSetup& s, int x, int y, float depth, float viewZ, const float* colour, float u,
                float v, float footprint) {
  const size_t at = size_t(y) * d.back().width() + size_t(x);
  float& z = d.depth()[at];
  if (s.depthTest && depth > z) return;
  float C[4] = {colour[0], colour[1], colour[2], colour[3]};
  if (s.texture) {
    float t[4];
    Sample(s, u, v, footprint, t);
    const float* f = colour;
    switch (s.texBlend) {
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
  if (s.alphaTest && C[3] < s.alphaRef) return;
  if (s.fog) {
    const float f = std::clamp((s.fogEnd - viewZ) / (s.fogEnd - s.fogStart), 0.0f, 1.0f);
    for (int k = 0; k < 3; ++k) C[k] = C[k] * f + s.fogColour[k] * (1.0f - f);
  }
  uint16_t& p = d.back().pixels()[at];
  if (!(s.source == kOddiBlendOne && s.dest == kOddiBlendZero)) {
    const float dst[4] = {float(p >> 11) * (1.0f / 31.0f), float((p >> 5) & 63) * (1.0f / 63.0f),
                          float(p & 31) * (1.0f / 31.0f), 1.0f};
    float out[4];
    for (int k = 0; k < 3; ++k)
      out[k] = C[k] * Factor(s.source, C, dst, k) + dst[k] * Factor(s.dest, C, dst, k);
    C[0] = out[0], C[1] = out[1], C[2] = out[2];
  }
  if (s.depthWrite) z = depth;
  float r = std::clamp(C[0], 0.0f, 1.0f) * 31.0f, g = std::clamp(C[1], 0.0f, 1.0f) * 63.0f,
        b = std::clamp(C[2], 0.0f, 1.0f) * 31.0f;
  const float bias = s.dither ? (float(kDither[y & 3][x & 3]) + 0.5f) / 16.0f : 0.5f;
  const uint32_t ri = std::min(31u, uint32_t(r + bias)), gi = std::min(63u, uint32_t(g + bias)),
                 bi = std::min(31u, uint32_t(b + bias));
  p = uint16_t(ri << 11 | gi << 5 | bi);
}

bool InClip(const DrawSetup& s, int x, int y) {
  return x >= s.clipLeft && x < s.clipRight && y >= s.clipTop && y < s.clipBottom;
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

  // Edge functions: e_ab is the weight of c, e_bc of a, e_ca of b.
  struct Edge {
    float dx, dy, ox, oy;
    bool topLeft;
    float At(float px, float py) const { return dx * (py - oy) - dy * (px - ox); }
  };
  auto edge = [](const ScreenVertex& p, const ScreenVertex& q) {
    Edge e{q.x - p.x, q.y - p.y, p.x, p.y, false};
    e.topLeft = (e.dy == 0.0f && e.dx > 0.0f) || e.dy < 0.0f;
    return e;
  };
  const Edge eab = edge(a, b), ebc = edge(b, c), eca = edge(c, a);
  const float inv = 1.0f / area;

  // Attributes, pre-multiplied by 1/w when perspective-correct.
  const ScreenVertex* v[3] = {&a, &b, &c};
  float wa[3];
  for (int i = 0; i < 3; ++i) wa[i] = s.perspective ? v[i]->rhw : 1.0f;
  float attr[3][7];
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 4; ++k) attr[i][k] = v[i]->c[k] * wa[i];
    attr[i][4] = v[i]->u * wa[i];
    attr[i][5] = v[i]->v * wa[i];
    attr[i][6] = wa[i];
  }
  // Screen derivatives of the barycentric weights, for the texel footprint.
  const float dl0dx = -ebc.dy * inv, dl1dx = -eca.dy * inv, dl2dx = -eab.dy * inv;
  const float dl0dy = ebc.dx * inv, dl1dy = eca.dx * inv, dl2dy = eab.dx * inv;
  auto grad = [&](int k, float l0, float l1, float l2) {
    (void)l0, (void)l1, (void)l2;
    return std::pair<float, float>{attr[0][k] * dl0dx + attr[1][k] * dl1dx + attr[2][k] * dl2dx,
                                   attr[0][k] * dl0dy + attr[1][k] * dl1dy + attr[2][k] * dl2dy};
  };
  const auto [Ux, Uy] = grad(4, 0, 0, 0);
  const auto [Vx, Vy] = grad(5, 0, 0, 0);
  const auto [Wx, Wy] = grad(6, 0, 0, 0);
  const float tw = s.texture ? float(s.texture->levels()[0].width) : 1.0f;
  const float th = s.texture ? float(s.texture->levels()[0].height) : 1.0f;
  const bool needFootprint = s.texture && s.filter >= kOddiFilterMipMap;

  for (int y = y0; y <= y1; ++y) {
    const float py = float(y) + 0.5f;
    for (int x = x0; x <= x1; ++x) {
      const float px = float(x) + 0.5f;
      const float w0 = ebc.At(px, py), w1 = eca.At(px, py), w2 = eab.At(px, py);
      if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
      if ((w0 == 0.0f && !ebc.topLeft) || (w1 == 0.0f && !eca.topLeft) || (w2 == 0.0f && !eab.topLeft)) continue;
      const float l0 = w0 * inv, l1 = w1 * inv, l2 = w2 * inv;
      const float depth = l0 * a.depth + l1 * b.depth + l2 * c.depth;
      const float rhw = l0 * a.rhw + l1 * b.rhw + l2 * c.rhw;
      const float W = l0 * attr[0][6] + l1 * attr[1][6] + l2 * attr[2][6];
      const float iw = W != 0.0f ? 1.0f / W : 0.0f;
      float col[4];
      for (int k = 0; k < 4; ++k) col[k] = (l0 * attr[0][k] + l1 * attr[1][k] + l2 * attr[2][k]) * iw;
      const float u = (l0 * attr[0][4] + l1 * attr[1][4] + l2 * attr[2][4]) * iw;
      const float vv = (l0 * attr[0][5] + l1 * attr[1][5] + l2 * attr[2][5]) * iw;
      float footprint = 1.0f;
      if (needFootprint) {
        const float dudx = (Ux - u * Wx) * iw, dvdx = (Vx - vv * Wx) * iw;
        const float dudy = (Uy - u * Wy) * iw, dvdy = (Vy - vv * Wy) * iw;
        footprint = std::max(std::sqrt(dudx * dudx * tw * tw + dvdx * dvdx * th * th),
                             std::sqrt(dudy * dudy * tw * tw + dvdy * dvdy * th * th));
      }
      ShadePixel(d, s, x, y, depth, rhw > 0.0f ? 1.0f / rhw : 0.0f, col, u, vv, footprint);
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
               a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t, 1.0f);
  }
}

void RasterPoint(Display& d, const DrawSetup& s, const ScreenVertex& a) {
  const int x = FloorInt(a.x), y = FloorInt(a.y);
  if (!InClip(s, x, y)) return;
  ShadePixel(d, s, x, y, a.depth, a.rhw > 0.0f ? 1.0f / a.rhw : 0.0f, a.c, a.u, a.v, 1.0f);
}

}  // namespace oddisw
