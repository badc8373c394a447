// Render-context state and the draw calls: streams to view-space vertices,
// lighting, near-plane clipping and projection onto the screen.
#include "common/front_end.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace oddicommon {
namespace {

// 8-bit channel values over 255, looked up rather than divided per vertex.
struct ChannelTable {
  // Entry i holds i / 255, so 0 gives 0.0 and 255 gives exactly 1.0.
  float v[256];
  ChannelTable() {
    for (int i = 0; i < 256; ++i) v[i] = float(i) / 255.0f;
  }
};
const ChannelTable kChannel;

// Splits a packed colour into floats in the order red, green, blue, alpha, so alpha moves from the
// top byte to c[3]. For example 0x80FF0000 becomes 1, 0, 0 and about 0.502.
void Unpack(uint32_t argb, float* c) {
  c[0] = kChannel.v[(argb >> 16) & 0xFF];
  c[1] = kChannel.v[(argb >> 8) & 0xFF];
  c[2] = kChannel.v[argb & 0xFF];
  c[3] = kChannel.v[argb >> 24];
}

bool Finite(const float* p, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(p[i])) return false;
  return true;
}

// Zero marks a kind that cannot be drawn. The draw calls return on it before they divide a vertex
// count by the result.
int Corners(uint32_t kind) { return kind == kOddiPrimTriangles ? 3 : kind == kOddiPrimQuads ? 4 : 0; }

}  // namespace

FrontEnd::FrontEnd(uint32_t kind, std::shared_ptr<TextureSet> live) : kind_(kind), live_(std::move(live)) {}

void FrontEnd::EnableState(uint32_t flag, uint32_t on) {
  // Only the known flags are kept, so a console value with stray bits changes nothing else.
  flag &= 0x1FF;
  if (on)
    states_ |= flag;
  else
    states_ &= ~flag;
}

// Both values are taken or neither is, so one bad argument cannot leave a mixed range. Near may
// exceed far, which reverses the depths DepthOf produces.
void FrontEnd::SetDepthRange(float nearValue, float farValue) {
  if (!std::isfinite(nearValue) || !std::isfinite(farValue)) return;
  depthNear_ = nearValue;
  depthFar_ = farValue;
}

void FrontEnd::GetDepthRange(float* nearValue, float* farValue) {
  if (nearValue) *nearValue = depthNear_;
  if (farValue) *farValue = depthFar_;
}

// The vector is stored as given, not normalised, so its length scales the light's contribution in
// Light.
void FrontEnd::SetLightVector(uint32_t slot, const float* vector) {
  if (slot < kLightSlots && vector) std::memcpy(lights_[slot].vector, vector, sizeof(float) * 3);
}

void FrontEnd::GetLightVector(uint32_t slot, float* out) {
  if (slot < kLightSlots && out) std::memcpy(out, lights_[slot].vector, sizeof(float) * 3);
}

// A null colour keeps the previous one. MakeSetup turns fog off when start equals end, whatever
// the enable flag says.
void FrontEnd::SetFog(uint32_t enable, float start, float end, const uint32_t* argb) {
  fogOn_ = enable != 0;
  fogStart_ = start;
  fogEnd_ = end;
  if (argb) fogColour_ = *argb;
}

// Nine floats hold the 3x3 part and the last three the translation. Vertices already in the cache
// keep the matrix they were transformed with, which lets one mesh use a different matrix for each
// CacheRange call.
void FrontEnd::SetWorldMatrix(const float* matrix12) {
  if (matrix12) std::memcpy(world_, matrix12, sizeof world_);
}

void FrontEnd::SetViewport(float x, float y, float width, float height) {
  vpX_ = x, vpY_ = y, vpW_ = width, vpH_ = height;
}

// Each argument is the full extent of the view at distance 1: with horizontal 2, kx_ is 1 and a
// point with x / z = 1 lands on the viewport's right edge. Zero, negative and NaN values keep the
// former scale.
void FrontEnd::SetFieldOfView(float horizontal, float vertical) {
  if (horizontal > 0.0f) kx_ = 2.0f / horizontal;
  if (vertical > 0.0f) ky_ = 2.0f / vertical;
}

void FrontEnd::SetClipRect2D(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int32_t w = int32_t(FrameWidth()), h = int32_t(FrameHeight());
  clip_[0] = std::clamp(left, 0, w);
  clip_[1] = std::clamp(top, 0, h);
  // The lower bound is the clamped left edge, so the rectangle can be empty but not inverted. In a
  // 640-pixel frame, left 700 and right 100 both become 640.
  clip_[2] = std::clamp(right, clip_[0], w);
  clip_[3] = std::clamp(bottom, clip_[1], h);
  clipSet_ = true;
}

// Returns 1 for a code it recognises and 0 otherwise. Settings made here last until the next
// escape with the same code.
intptr_t FrontEnd::Escape(uint32_t code, intptr_t value) {
  switch (code) {
    case kOddiEscIndexBase:
      indexBase_ = uint32_t(value);
      return 1;
    case kOddiEscQuadColour:
      quadColour_ = uint32_t(value);
      return 1;
    case kOddiEscNoPersp:
      perspective_ = value == 0;
      return 1;
    case kOddiEscPerspSeg:
      // The value indexes the span table in MakeSetup. One outside 0 to 3 leaves the setting
      // alone, yet the code still counts as recognised.
      if (value >= 0 && value <= 3) perspSpan_ = uint32_t(value);
      return 1;
    // These codes are acknowledged without changing any state.
    case kOddiEscFrame:
    case 0x100F:
    case kOddiEscMmx:
    case kOddiEscScreenStore:
    case 0x2012:
    case 0x2022:
      return 1;
    default:
      return 0;  // 0x2003 and every unknown code
  }
}

intptr_t FrontEnd::EscapeWithPointer(uint32_t code, const void* payload) {
  if (code == kOddiEscGamma) {
    if (!payload) return 0;
    SetGamma(static_cast<const float*>(payload));
    return 1;
  }
  if (code == kOddiEscPaletteTexture) {
    // Only a live texture of this device is accepted; anything else is ignored.
    return live_->count(static_cast<const Texture*>(payload)) ? 1 : 0;
  }
  return 0;
}

// Turns the viewport, held as fractions of the frame, into whole pixels. In a 640-pixel frame x
// 0.25 and width 0.5 give left 160 and right 480. The right edge is rounded from the sum, not from
// the width alone, so viewports that adjoin exactly share a pixel edge.
void FrontEnd::ViewportPixels(int* left, int* top, int* right, int* bottom) const {
  const float W = float(FrameWidth()), H = float(FrameHeight());
  auto px = [](float v, float size) {
    float f = std::floor(v * size + 0.5f);
    // Written as a negated test so NaN also becomes 0, which keeps the conversion to int defined.
    if (!(f >= 0.0f)) f = 0.0f;
    return int(std::min(f, size));
  };
  *left = px(vpX_, W);
  *top = px(vpY_, H);
  *right = std::max(*left, px(vpX_ + vpW_, W));
  *bottom = std::max(*top, px(vpY_ + vpH_, H));
}

// Takes a snapshot of the state for one draw call. The shader must not be null. Texture levels are
// held as plain pointers into the texture's own storage, so the texture must stay unchanged until
// the draw has finished.
DrawSetup FrontEnd::MakeSetup(const Shader* shader) const {
  DrawSetup s;
  s.shader = shader;
  // A texture with no levels counts as no texture, so a non-null s.texture has at least one level.
  s.texture = shader->texture_ && !shader->texture_->levels().empty() ? shader->texture_ : nullptr;
  if (s.texture) {
    const auto& levels = s.texture->levels();
    s.levelCount = int(std::min<size_t>(levels.size(), kMaxLevels));
    for (int i = 0; i < s.levelCount; ++i) {
      const Texture::Level& l = levels[size_t(i)];
      LevelView& v = s.levels[size_t(i)];
      v.texels = l.argb.data();
      v.rgb565 = l.rgb565.data();
      v.width = int(l.width);
      v.height = int(l.height);
      // The count of trailing zero bits equals log2 only for a power of two: width 256 gives 8.
      v.shift = std::countr_zero(l.width);
      v.fwidth = float(l.width);
      v.fheight = float(l.height);
    }
  }
  s.texBlend = texBlend_;
  // The shader's clamp option overrides the context's address mode.
  s.address = (shader->options_ & kOptionClamp) ? kOddiAddressClamp : address_;
  s.filter = filter_;
  s.source = shader->source_;
  s.dest = shader->dest_;
  s.alphaTest = (shader->options_ & kOptionAlphaTest) != 0;
  s.alphaRef = alphaRef_;
  s.depthTest = (states_ & kOddiStateZBuffer) != 0;
  // Depth is written only if it is also tested, and the context flag, the depth mode or the shader
  // can each switch writing off.
  s.depthWrite = s.depthTest && depthWrite_ && depthMode_ != 2 && !(shader->options_ & kOptionNoDepthWrite);
  s.fog = (states_ & kOddiStateFog) && fogOn_ && fogEnd_ != fogStart_;
  s.fogStart = fogStart_;
  s.fogEnd = fogEnd_;
  float fc[4];
  Unpack(fogColour_, fc);
  std::copy(fc, fc + 3, s.fogColour);
  s.dither = (states_ & kOddiStateDither) != 0;
  s.perspective = perspective_;
  // Settings 0, 1 and 2 mean 8, 16 and 32 pixels, and 3 means the span's end points only. The mask
  // keeps the index inside the table.
  static constexpr int kSpans[4] = {8, 16, 32, 0};
  s.perspSpan = kSpans[perspSpan_ & 3];
  s.cull = cull_;
  s.fill = fill_;
  ViewportPixels(&s.clipLeft, &s.clipTop, &s.clipRight, &s.clipBottom);
  if ((states_ & kOddiState2DClip) && clipSet_) {
    // The result is the overlap of the two rectangles: a viewport from 0 to 320 and a clip from
    // 100 to 640 leave 100 to 320.
    s.clipLeft = std::max(s.clipLeft, clip_[0]);
    s.clipTop = std::max(s.clipTop, clip_[1]);
    s.clipRight = std::min(s.clipRight, clip_[2]);
    s.clipBottom = std::min(s.clipBottom, clip_[3]);
  }
  return s;
}

// Treats the point as a row vector, so out[0] is p[0] * world_[0] + p[1] * world_[3] + p[2] *
// world_[6] + world_[9].
void FrontEnd::ToView(const float* p, float* out) const {
  for (int k = 0; k < 3; ++k) out[k] = p[0] * world_[k] + p[1] * world_[3 + k] + p[2] * world_[6 + k] + world_[9 + k];
}

bool FrontEnd::Lit(const Shader* shader) const {
  return (states_ & kOddiStateLighting) && shader->mode_ >= 1 && shader->mode_ <= 3;
}

// Sums ambient and the enabled lights, caps each channel at 1 and multiplies the colour already in
// c, so lighting can only darken it. Ambient 0.25 plus a white light at 0.5 turns white into 0.75.
// Alpha is left alone.
void FrontEnd::Light(const float* n, bool viewNormal, float* c) const {
  float sum[3];
  float amb[4];
  Unpack(ambient_, amb);
  std::copy(amb, amb + 3, sum);
  for (const auto& light : lights_) {
    if (!light.on) continue;
    float L[3] = {light.vector[0], light.vector[1], light.vector[2]};
    if (viewNormal) {  // light arrives in model space: turn it into view space
      float r[3];
      for (int k = 0; k < 3; ++k) r[k] = L[0] * world_[k] + L[1] * world_[3 + k] + L[2] * world_[6 + k];
      std::copy(r, r + 3, L);
    }
    // The minus sign means the vector points the way the light travels, so a normal facing against
    // it is lit. Surfaces turned away get 0 rather than a negative amount.
    const float d = std::max(0.0f, -(n[0] * L[0] + n[1] * L[1] + n[2] * L[2]));
    float lc[4];
    Unpack(light.colour, lc);
    for (int k = 0; k < 3; ++k) sum[k] += d * lc[k];
  }
  for (int k = 0; k < 3; ++k) c[k] *= std::min(sum[k], 1.0f);
}

// Builds one view-space vertex from the bound streams. A false result makes the caller drop the
// whole primitive. Without a usable colour stream the shader's colour stands, and without a uv
// stream both coordinates are 0. A normal index out of range does not fail: the vertex just stays
// unlit.
bool FrontEnd::FetchVertex(uint32_t pos, uint32_t colourIndex, uint32_t normalIndex, uint32_t uvIndex,
                           const Shader* shader, bool colours, ViewVertex* out) const {
  const Stream& ps = streams_[kOddiStreamPosition];
  if (!ps.data || pos >= ps.count) return false;
  const bool isCached = pos < cached_.size() && cached_[pos];
  float p[3];
  // A cached position wins over the current world matrix, so it keeps the matrix that was set when
  // CacheRange ran.
  if (isCached) {
    std::memcpy(p, &cachePos_[size_t(pos) * 3], sizeof p);
  } else {
    float m[3];
    std::memcpy(m, ps.data + size_t(pos) * ps.stride, sizeof m);
    ToView(m, p);
  }
  if (!Finite(p, 3)) return false;
  out->x = p[0], out->y = p[1], out->z = p[2];
  Unpack(shader->colour_, out->c);
  const Stream& cs = streams_[kOddiStreamColour];
  if (colours && cs.data) {
    if (colourIndex >= cs.count) return false;
    uint32_t argb;
    std::memcpy(&argb, cs.data + size_t(colourIndex) * cs.stride, 4);
    Unpack(argb, out->c);
  }
  const Stream& us = streams_[kOddiStreamUV];
  out->u = out->v = 0.0f;
  if (us.data) {
    if (uvIndex >= us.count) return false;
    float uv[2];
    std::memcpy(uv, us.data + size_t(uvIndex) * us.stride, sizeof uv);
    if (!Finite(uv, 2)) return false;
    out->u = uv[0], out->v = uv[1];
  }
  // Lighting scales out->c in place, so it has to come after the colour has been chosen.
  if (Lit(shader)) {
    const Stream& ns = streams_[kOddiStreamNormal];
    // Cached normals are stored by position index, so normalIndex plays no part here. They are
    // already in view space, hence the true argument.
    if (isCached && !cacheNormal_.empty()) {
      Light(&cacheNormal_[size_t(pos) * 3], true, out->c);
    } else if (ns.data && normalIndex < ns.count) {
      float n[3];
      std::memcpy(n, ns.data + size_t(normalIndex) * ns.stride, sizeof n);
      Light(n, false, out->c);
    }
  }
  return true;
}

// Keeps the caller's pointer without copying, so the data must outlive the draws that use it. Null
// data or a zero count unbinds the stream and forces its count to 0.
void FrontEnd::SetStream(uint32_t stream, const void* data, uint32_t stride, uint32_t count) {
  if (stream >= streams_.size()) return;
  Stream& s = streams_[stream];
  s.data = data && count ? static_cast<const uint8_t*>(data) : nullptr;
  s.stride = stride;
  s.count = s.data ? count : 0;
  // The caches are indexed by position, so new positions make them stale. Bind positions before
  // calling Joint or PrepareVertices.
  if (stream == kOddiStreamPosition) {
    cached_.clear();
    cachePos_.clear();
    cacheNormal_.clear();
  }
}

void FrontEnd::CacheRange(uint32_t first, uint32_t count) {
  const Stream& ps = streams_[kOddiStreamPosition];
  if (!ps.data || first >= ps.count) return;
  // Limiting the count before adding avoids overflow: with 100 vertices, first 90 and a huge
  // count, end is 100.
  const uint32_t end = first + std::min(count, ps.count - first);
  // The arrays are sized for the whole stream at once, so later calls for other ranges only fill
  // in their own entries.
  if (cached_.size() < ps.count) {
    cached_.resize(ps.count, 0);
    cachePos_.resize(size_t(ps.count) * 3);
  }
  const Stream& ns = streams_[kOddiStreamNormal];
  if (ns.data && cacheNormal_.size() < size_t(ps.count) * 3) cacheNormal_.resize(size_t(ps.count) * 3, 0.0f);
  for (uint32_t i = first; i < end; ++i) {
    float m[3];
    std::memcpy(m, ps.data + size_t(i) * ps.stride, sizeof m);
    ToView(m, &cachePos_[size_t(i) * 3]);
    // Entries without a normal keep the zeros from the resize, which leaves them with ambient
    // light only.
    if (ns.data && i < ns.count) {
      float n[3];
      std::memcpy(n, ns.data + size_t(i) * ns.stride, sizeof n);
      for (int k = 0; k < 3; ++k)
        cacheNormal_[size_t(i) * 3 + k] = n[0] * world_[k] + n[1] * world_[3 + k] + n[2] * world_[6 + k];
    }
    cached_[i] = 1;
  }
}

// Gives 0 at the near plane and 1 at the far plane before mapping to the depth range. It is linear
// in 1 / z, so it can be interpolated evenly across the screen. With planes at 1 and 1000, z = 2
// already gives about 0.5.
float FrontEnd::DepthOf(float z) const {
  const float d = far_ * (z - near_) / (z * (far_ - near_));
  return depthNear_ + (depthFar_ - depthNear_) * d;
}

void FrontEnd::DrawViewPolygon(const DrawSetup& setup, const ViewVertex* v, int n) {
  // Clip at the near plane.
  ViewVertex clipped[8];
  int m = 0;
  // Walks the edges, keeping each corner in front and adding a point wherever an edge crosses the
  // plane. A quad whose corners alternate in and out yields 2 kept corners and 4 crossings, 6 in
  // all, which fits the 8 slots.
  for (int i = 0; i < n; ++i) {
    const ViewVertex& a = v[i];
    const ViewVertex& b = v[(i + 1) % n];
    const bool ain = a.z >= near_, bin = b.z >= near_;
    if (ain) clipped[m++] = a;
    if (ain != bin) {
      // One end is in front and the other behind, so the divisor cannot be 0. From z = 3 to z = 0
      // with the plane at 1, t is 2/3.
      const float t = (near_ - a.z) / (b.z - a.z);
      ViewVertex& c = clipped[m++];
      c.x = a.x + (b.x - a.x) * t;
      c.y = a.y + (b.y - a.y) * t;
      // Set directly rather than interpolated, so rounding cannot leave the new corner behind the
      // plane.
      c.z = near_;
      for (int k = 0; k < 4; ++k) c.c[k] = a.c[k] + (b.c[k] - a.c[k]) * t;
      c.u = a.u + (b.u - a.u) * t;
      c.v = a.v + (b.v - a.v) * t;
    }
  }
  if (m < 3) return;
  const float W = float(FrameWidth()), H = float(FrameHeight());
  ScreenVertex s[8];
  for (int i = 0; i < m; ++i) {
    const ViewVertex& a = clipped[i];
    ScreenVertex& o = s[i];
    // Maps the range -1 to 1 onto the viewport. In a full 640-pixel viewport with kx_ 1, x / z =
    // 0.5 gives 160 + 320 = 480.
    o.x = a.x / a.z * kx_ * W * vpW_ * 0.5f + W * (vpX_ + vpW_ * 0.5f);
    o.y = a.y / a.z * ky_ * H * vpH_ * 0.5f + H * (vpY_ + vpH_ * 0.5f);
    o.depth = DepthOf(a.z);
    o.rhw = 1.0f / a.z;
    std::copy(a.c, a.c + 4, o.c);
    o.u = a.u, o.v = a.v;
  }
  DrawFinitePolygon(setup, s, m);
}

// Upholds the finite positions DrawScreenPolygon requires. A near plane of 0, for instance, lets z
// be 0 and the projection divide by it. Texture coordinates are not tested here, so callers must
// do that.
void FrontEnd::DrawFinitePolygon(const DrawSetup& setup, const ScreenVertex* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y) || !std::isfinite(v[i].depth) || !std::isfinite(v[i].rhw))
      return;
  DrawScreenPolygon(setup, v, n);
}

void FrontEnd::DrawPrimitives(OddiShader* shader, uint32_t kind, uint32_t count) {
  const int corners = Corners(kind);
  const Stream& is = streams_[kOddiStreamPositionIndex];
  if (!shader || !corners || !is.data) return;
  const Shader* sh = static_cast<Shader*>(shader);
  const DrawSetup setup = MakeSetup(sh);
  const bool colours = streams_[kOddiStreamColour].data && sh->switch_ == 1;
  const Stream& ns = streams_[kOddiStreamNormalIndex];
  const Stream& us = streams_[kOddiStreamUVIndex];
  // A record is always 16 bytes, even for triangles, which ignore the fourth index. Stride 0
  // reuses the first record for every primitive, so the count is not checked then.
  auto record = [](const Stream& s, uint32_t i, uint32_t* out) {
    if (!s.data) return false;
    if (s.stride != 0 && i >= s.count) return false;
    std::memcpy(out, s.data + size_t(s.stride) * i, 16);
    return true;
  };
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t pr[4], nr[4], ur[4];
    // Running out of position records ends the draw, while missing normal or uv records fall back
    // to the position indices.
    if (!record(is, i, pr)) break;
    const bool hasN = record(ns, i, nr), hasU = record(us, i, ur);
    ViewVertex vv[4];
    bool ok = true;
    for (int k = 0; k < corners && ok; ++k) {
      const uint32_t p = pr[k] + indexBase_;
      // The comparison catches wrap-around: index 0xFFFFFFFF plus base 2 gives 1, which is smaller
      // than the index, and the primitive is skipped. The base shifts the position and colour
      // indices.
      ok = p >= pr[k] && FetchVertex(p, p, hasN ? nr[k] : pr[k], hasU ? ur[k] : pr[k], sh, colours, &vv[k]);
    }
    if (ok) DrawViewPolygon(setup, vv, corners);  // a primitive reaching outside its streams is skipped
  }
  EndDraw(setup);
}

void FrontEnd::DrawSequential(OddiShader* shader, uint32_t kind, uint32_t count) {
  const int corners = Corners(kind);
  if (!shader || !corners) return;
  const Shader* sh = static_cast<Shader*>(shader);
  const DrawSetup setup = MakeSetup(sh);
  const bool colours = streams_[kOddiStreamColour].data && sh->switch_ == 1;
  // Leftover vertices are ignored: 10 vertices make 3 triangles. An unbound stream has count 0, so
  // nothing is drawn.
  const uint32_t available = streams_[kOddiStreamPosition].count / uint32_t(corners);
  count = std::min(count, available);
  for (uint32_t i = 0; i < count; ++i) {
    ViewVertex vv[4];
    bool ok = true;
    for (int k = 0; k < corners && ok; ++k) {
      const uint32_t j = i * uint32_t(corners) + uint32_t(k);
      ok = FetchVertex(j, j, j, j, sh, colours, &vv[k]);
    }
    if (ok) DrawViewPolygon(setup, vv, corners);
  }
  EndDraw(setup);
}

// Takes x and y as pixels and z as view depth, so there is no world transform, near-plane clipping
// or lighting.
void FrontEnd::DrawScreenQuads(OddiShader* shader, uint32_t kind, uint32_t count) {
  const int corners = Corners(kind);
  const Stream& ps = streams_[kOddiStreamPosition];
  if (!shader || !corners || !ps.data) return;
  const Shader* sh = static_cast<Shader*>(shader);
  const DrawSetup setup = MakeSetup(sh);
  const Stream& cs = streams_[kOddiStreamColour];
  const Stream& us = streams_[kOddiStreamUV];
  count = std::min(count, ps.count / uint32_t(corners));
  for (uint32_t i = 0; i < count; ++i) {
    ScreenVertex sv[4];
    bool ok = true;
    for (int k = 0; k < corners && ok; ++k) {
      const uint32_t j = i * uint32_t(corners) + uint32_t(k);
      float p[3];
      std::memcpy(p, ps.data + size_t(j) * ps.stride, sizeof p);
      ScreenVertex& o = sv[k];
      o.x = p[0], o.y = p[1];
      o.depth = DepthOf(p[2]);
      o.rhw = p[2] > 0.0f ? 1.0f / p[2] : 1.0f;
      Unpack(sh->colour_, o.c);
      if (cs.data) {
        if (j >= cs.count) {
          ok = false;
          break;
        }
        uint32_t argb;
        std::memcpy(&argb, cs.data + size_t(j) * cs.stride, 4);
        // The override replaces stream colours only; without a colour stream the shader's colour
        // stays.
        Unpack(QuadColourActive() ? quadColour_ : argb, o.c);
      }
      o.u = o.v = 0.0f;
      if (us.data) {
        if (j >= us.count) {
          ok = false;
          break;
        }
        float uv[2];
        std::memcpy(uv, us.data + size_t(j) * us.stride, sizeof uv);
        o.u = uv[0], o.v = uv[1];
      }
      ok = Finite(p, 3) && std::isfinite(o.u) && std::isfinite(o.v);
    }
    if (ok) DrawFinitePolygon(setup, sv, corners);
  }
  EndDraw(setup);
}

// Corners carry their own colours, so neither the shader's colour nor lighting applies. One
// non-finite corner abandons the quad before anything is drawn.
void FrontEnd::DrawQuad(OddiShader* shader, const OddiQuad* quad) {
  if (!shader || !quad) return;
  const Shader* sh = static_cast<Shader*>(shader);
  const DrawSetup setup = MakeSetup(sh);
  ViewVertex vv[4];
  for (int k = 0; k < 4; ++k) {
    if (!Finite(quad->position[k], 3) || !Finite(quad->uv[k], 2)) return;
    float p[3];
    ToView(quad->position[k], p);
    vv[k].x = p[0], vv[k].y = p[1], vv[k].z = p[2];
    Unpack(QuadColourActive() ? quadColour_ : quad->colour[k], vv[k].c);
    vv[k].u = quad->uv[k][0], vv[k].v = quad->uv[k][1];
  }
  DrawViewPolygon(setup, vv, 4);
  EndDraw(setup);
}

void FrontEnd::DrawStrip(OddiShader* shader, const float* positions, const OddiStripVertex* vertices, uint32_t count) {
  if (!shader || !positions || !vertices || count < 3) return;
  const Shader* sh = static_cast<Shader*>(shader);
  const DrawSetup setup = MakeSetup(sh);
  auto make = [&](uint32_t i, ViewVertex* o) {
    if (!Finite(positions + size_t(i) * 3, 3)) return false;
    float p[3];
    ToView(positions + size_t(i) * 3, p);
    o->x = p[0], o->y = p[1], o->z = p[2];
    Unpack(vertices[i].colour, o->c);
    o->u = vertices[i].u, o->v = vertices[i].v;
    return std::isfinite(o->u) && std::isfinite(o->v);
  };
  // A strip of n vertices makes n - 2 triangles: the first uses 0, 1, 2 and the second 1, 3, 2. A
  // non-finite vertex loses only the triangles that touch it.
  for (uint32_t i = 0; i + 2 < count; ++i) {
    ViewVertex t[3];
    // Every second triangle swaps two corners so the whole strip keeps one winding.
    const uint32_t a = i, b = (i & 1) ? i + 2 : i + 1, c = (i & 1) ? i + 1 : i + 2;
    if (make(a, &t[0]) && make(b, &t[1]) && make(c, &t[2])) DrawViewPolygon(setup, t, 3);
  }
  EndDraw(setup);
}

void FrontEnd::DrawTLPolygon(OddiShader* shader, const OddiTLVertex* vertices, uint32_t count) {
  // The upper limit matches the size of sv and the most corners DrawScreenPolygon accepts.
  if (!shader || !vertices || count < 3 || count > 8) return;
  const Shader* sh = static_cast<Shader*>(shader);
  const DrawSetup setup = MakeSetup(sh);
  ScreenVertex sv[8];
  for (uint32_t k = 0; k < count; ++k) {
    const OddiTLVertex& in = vertices[k];
    ScreenVertex& o = sv[k];
    // Positions arrive already projected, and z is used as the depth value directly, without
    // DepthOf or the depth range.
    o.x = in.x, o.y = in.y, o.depth = in.z;
    o.rhw = in.rhw > 0.0f ? in.rhw : 1.0f;
    Unpack(in.diffuse, o.c);
    o.u = in.u, o.v = in.v;
    if (!std::isfinite(o.u) || !std::isfinite(o.v)) return;
  }
  DrawFinitePolygon(setup, sv, int(count));
  EndDraw(setup);
}

}  // namespace oddicommon
