#pragma once
// The generated arena-like scene the render-driver frame benchmarks draw: a tiled
// ground, tiered stands, 24 box figures (a fifth of the stands and figures
// alpha-blended) and 100 glyph quads, all in view; and its textures and shaders.
#include <cstdint>
#include <vector>

#include "opal3d/oddi.h"

namespace bench_scene {

struct Mesh {
  std::vector<float> positions;
  std::vector<float> uvs;
  std::vector<uint32_t> indices;  // four per quad
  uint32_t quads = 0;

  void Quad(const float* a, const float* b, const float* c, const float* d, float u0, float v0, float u1, float v1) {
    const uint32_t base = uint32_t(positions.size() / 3);
    for (const float* p : {a, b, c, d}) positions.insert(positions.end(), p, p + 3);
    uvs.insert(uvs.end(), {u0, v0, u1, v0, u1, v1, u0, v1});
    indices.insert(indices.end(), {base, base + 1, base + 2, base + 3});
    ++quads;
  }
};

// Every triangle lies inside the view (half-angles 0.6 across, 0.45 up and down,
// eye at the origin looking along +z, y down): a ground below the eye whose rows
// widen with depth, tiered stands rising behind it, and 24 box figures standing on
// the ice. 17,056 triangles in total, with cull mode none so each reaches the walk.
inline void BuildScene(Mesh* opaque, Mesh* blended) {
  const float kSpread = 0.6f;  // |x| / z stays below tan(0.6) = 0.68
  const int grid = 60;
  for (int j = 0; j < grid; ++j) {
    const float z0 = 5.0f + float(j), z1 = z0 + 1.0f;
    for (int i = 0; i < grid; ++i) {
      const float s0 = float(i) / grid * 2.0f - 1.0f, s1 = float(i + 1) / grid * 2.0f - 1.0f;
      const float a[3] = {s0 * kSpread * z1, 2, z1}, b[3] = {s1 * kSpread * z1, 2, z1},
                  c[3] = {s1 * kSpread * z0, 2, z0}, d[3] = {s0 * kSpread * z0, 2, z0};
      opaque->Quad(a, b, c, d, float(i) * 0.25f, float(j) * 0.25f, float(i + 1) * 0.25f, float(j + 1) * 0.25f);
    }
  }
  const int segments = 160, rows = 20;
  for (int r = 0; r < rows; ++r) {
    const float z0 = 66.0f + float(r) * 1.5f, z1 = z0 + 1.5f;
    const float y0 = 2.0f - float(r) * 1.0f, y1 = y0 - 1.0f;  // |y| / z stays below tan(0.45)
    for (int s = 0; s < segments; ++s) {
      const float s0 = float(s) / segments * 2.0f - 1.0f, s1 = float(s + 1) / segments * 2.0f - 1.0f;
      const float a[3] = {s0 * kSpread * z0, y0, z0}, b[3] = {s1 * kSpread * z0, y0, z0},
                  c[3] = {s1 * kSpread * z1, y1, z1}, d[3] = {s0 * kSpread * z1, y1, z1};
      ((r % 5 == 0) ? blended : opaque)->Quad(a, b, c, d, 0, 0, 1, 1);
    }
  }
  for (int f = 0; f < 24; ++f) {
    const float cz = 15.0f + float(f / 6) * 6.0f, cx = (float(f % 6) - 2.5f) * 0.2f * cz;
    for (int part = 0; part < 12; ++part) {  // a figure of stacked boxes
      const float y0 = 2.0f - float(part) * 0.16f, y1 = y0 - 0.15f, w = 0.3f;
      const float p[8][3] = {{cx - w, y0, cz - w}, {cx + w, y0, cz - w}, {cx + w, y0, cz + w}, {cx - w, y0, cz + w},
                             {cx - w, y1, cz - w}, {cx + w, y1, cz - w}, {cx + w, y1, cz + w}, {cx - w, y1, cz + w}};
      const int faces[6][4] = {{4, 5, 1, 0}, {5, 6, 2, 1}, {6, 7, 3, 2}, {7, 4, 0, 3}, {7, 6, 5, 4}, {0, 1, 2, 3}};
      Mesh* m = (part % 5 == 4) ? blended : opaque;
      for (const auto& q : faces) m->Quad(p[q[0]], p[q[1]], p[q[2]], p[q[3]], 0, 0, 1, 1);
    }
  }
}

// The scene on a device's context: the mip-mapped checker texture, the solid and
// glass shaders, and the draw of one frame (clear, both meshes, the glyphs, present).
class FrameScene {
 public:
  FrameScene(OddiDevice* device, OddiRenderContext* rc, uint32_t filter) : rc_(rc) {
    rc->SetFieldOfView(1.2f, 0.9f);
    rc->SetNearPlane(0.5f);
    rc->SetFarPlane(500.0f);
    rc->SetCullMode(kOddiCullNone);
    rc->SetFilter(filter);
    rc->EnableState(kOddiStateZBuffer | kOddiStateClears, 1);
    texture_ = device->NewTexture();
    texture_->Create(64, 64, 16, 7, kOddiAlphaOpaque);
    for (uint32_t l = 0; l < texture_->GetMipLevels(); ++l) {
      auto* p = static_cast<uint16_t*>(texture_->Lock(l));
      const uint32_t side = 64u >> l;
      for (uint32_t i = 0; i < side * side; ++i) p[i] = ((i / side + i % side) & 4) ? 0xFFFF : 0x4208;
      texture_->Unlock(l);
    }
    solid_ = device->NewShader();
    solid_->SetTexture(texture_);
    glass_ = device->NewShader();
    glass_->SetTexture(texture_);
    glass_->SetColour(0x80FFFFFF);
    glass_->SetBlendFactors(kOddiBlendSrcAlpha, kOddiBlendInvSrcAlpha);
    rc->SetTextureBlend(kOddiTexBlendModulateAlpha);
    BuildScene(&opaque_, &blended_);
    for (int g = 0; g < 100; ++g) {
      const float x = float(8 + (g % 25) * 12), y = float(8 + (g / 25) * 12);
      glyphs_.insert(glyphs_.end(), {x, y, 1, x + 10, y, 1, x + 10, y + 10, 1, x, y + 10, 1});
    }
    glyphUv_.assign(100 * 8, 0.5f);
  }
  ~FrameScene() {
    solid_->Release();
    glass_->Release();
    texture_->Release();
  }
  FrameScene(const FrameScene&) = delete;
  FrameScene& operator=(const FrameScene&) = delete;

  void Draw(OddiDisplay* display) {
    rc_->BeginScene();
    for (Mesh* m : {&opaque_, &blended_}) {
      rc_->SetStream(kOddiStreamPosition, m->positions.data(), 12, uint32_t(m->positions.size() / 3));
      rc_->SetStream(kOddiStreamUV, m->uvs.data(), 8, uint32_t(m->uvs.size() / 2));
      rc_->SetStream(kOddiStreamPositionIndex, m->indices.data(), 16, m->quads);
      rc_->DrawPrimitives(m == &opaque_ ? solid_ : glass_, kOddiPrimQuads, m->quads);
    }
    rc_->SetStream(kOddiStreamPosition, glyphs_.data(), 12, 400);
    rc_->SetStream(kOddiStreamUV, glyphUv_.data(), 8, 400);
    rc_->DrawScreenQuads(glass_, kOddiPrimQuads, 100);
    display->Present(1);
  }
  // Triangles submitted per frame.
  double Submitted() const { return double(opaque_.quads + blended_.quads + 100) * 2.0; }

 private:
  OddiRenderContext* rc_;
  OddiTexture* texture_ = nullptr;
  OddiShader* solid_ = nullptr;
  OddiShader* glass_ = nullptr;
  Mesh opaque_, blended_;
  std::vector<float> glyphs_, glyphUv_;
};

}  // namespace bench_scene
