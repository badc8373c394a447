// The render states, each as a table of cases with one reference per entry.
#include <cmath>
#include <string>
#include <vector>

#include "conformance/conformance.h"

namespace oddi_test {

TEST_P(Conformance, DepthTestAndDepthWrites) {
  // A near green quad, then a far red one over the whole screen: the green one
  // stays only while the z-buffer is on and the near quad wrote its depth.
  struct Case {
    const char* name;
    uint32_t zbuffer, depthWrite, shaderOption8;
    bool nearStays;
  };
  for (const Case& c : {Case{"depth_zbuffer_on", 1, 1, 0, true}, Case{"depth_write_off", 1, 0, 0, false},
                        Case{"depth_shader_option_8", 1, 1, 1, false}, Case{"depth_zbuffer_off", 0, 1, 0, false}}) {
    f.Clear();
    f.rc->EnableState(kOddiStateZBuffer, c.zbuffer);
    f.rc->SetDepthWrite(c.depthWrite);
    OddiShader* nearQuad = f.Shader(0xFF00FF00);
    nearQuad->SetShaderOption(8, c.shaderOption8);
    f.ViewQuad(nearQuad, -0.5f, -0.5f, 0.5f, 0.5f, 1.0f);
    f.ViewQuad(f.Shader(0xFFFF0000), -6.0f, -6.0f, 2.0f, 2.0f, 4.0f);
    f.Present();
    if (c.nearStays) EXPECT_TRUE(Near(f.At(32, 24), 0, 255, 0)) << c.name;
    else EXPECT_TRUE(Near(f.At(32, 24), 255, 0, 0)) << c.name;
    EXPECT_TRUE(Near(f.At(2, 2), 255, 0, 0)) << c.name;
    EXPECT_TRUE(Near(f.At(60, 44), 0, 0, 0)) << c.name;
    Check(c.name);
  }
}

TEST_P(Conformance, ShadowCopiesAtFixedDepthsTestWithoutWriting) {
  // The projected shadows: three copies at depth ranges 0.95, 0.90 and 0.85 with
  // depth setting 2, each halving what is below it (blend 0, source colour). A
  // blue quad at depth 0.921 (view z 6) hides the first copy only; a later opaque
  // green quad far behind every copy still covers them, as they wrote no depth.
  f.Clear(0xFFFFFFFF);
  f.rc->EnableState(kOddiStateZBuffer, 1);
  f.ScreenQuad(f.Shader(0xFF0000FF), 40, 0, 64, 48, 6.0f);
  OddiShader* shadow = f.Shader(0xFF808080);
  shadow->SetBlendFactors(kOddiBlendZero, kOddiBlendSrcColor);
  f.rc->SetDepthMode(2);
  const float depths[3] = {0.95f, 0.90f, 0.85f};
  const float rects[3][4] = {{8, 8, 48, 28}, {16, 16, 48, 32}, {24, 24, 56, 40}};
  for (int i = 0; i < 3; ++i) {
    f.rc->SetDepthRange(depths[i], depths[i]);
    f.ScreenQuad(shadow, rects[i][0], rects[i][1], rects[i][2], rects[i][3], 2.0f);
  }
  f.rc->SetDepthMode(0);
  f.rc->SetDepthRange(0, 1);
  f.ScreenQuad(f.Shader(0xFF00FF00), 0, 36, 64, 48, 50.0f);
  f.Present();
  EXPECT_TRUE(Near(f.At(10, 10), 128, 128, 128));  // one copy
  EXPECT_TRUE(Near(f.At(20, 20), 64, 64, 64));     // two
  EXPECT_TRUE(Near(f.At(30, 26), 32, 32, 32));     // three
  EXPECT_TRUE(Near(f.At(44, 12), 0, 0, 255));      // the first copy is behind the blue quad
  EXPECT_TRUE(Near(f.At(44, 20), 0, 0, 128));
  EXPECT_TRUE(Near(f.At(44, 26), 0, 0, 64));
  EXPECT_TRUE(Near(f.At(50, 30), 0, 0, 128));
  EXPECT_TRUE(Near(f.At(30, 38), 0, 255, 0));      // covered by the later quad
  EXPECT_TRUE(Near(f.At(50, 44), 0, 0, 255));      // which the blue quad hides
  float n = -1, fa = -1;
  f.rc->GetDepthRange(&n, &fa);
  EXPECT_EQ(n, 0.0f);
  EXPECT_EQ(fa, 1.0f);
  Check("depth_range_shadows");
}

TEST_P(Conformance, CullModesRemoveOneWinding) {
  struct Case {
    uint32_t cull;
    bool clockwiseShown, counterShown;
  };
  for (const Case& c : {Case{kOddiCullNone, true, true}, Case{kOddiCullNormal, true, false},
                        Case{kOddiCullInverted, false, true}}) {
    f.Clear();
    f.rc->SetCullMode(c.cull);
    f.ViewQuad(f.Shader(0xFFFFFF00), -1.0f, -1.0f, 0.0f, 1.0f, 1.0f);  // left half, clockwise on screen
    f.ViewQuad(f.Shader(0xFF00FFFF), 1.0f, -1.0f, 0.0f, 1.0f, 1.0f);   // right half, mirrored: counter-clockwise
    f.Present();
    EXPECT_EQ(f.At(10, 24).r > 128, c.clockwiseShown) << c.cull;
    EXPECT_EQ(f.At(54, 24).b > 128, c.counterShown) << c.cull;
    Check("cull_" + std::to_string(c.cull));
  }
}

TEST_P(Conformance, FillModesDrawOutlinesAndCorners) {
  struct Case {
    uint32_t mode;
    const char* name;
  };
  for (const Case& c : {Case{kOddiFillSolid, "fill_solid"}, Case{kOddiFillWire, "fill_wire"},
                        Case{kOddiFillPoint, "fill_point"}}) {
    f.Clear();
    f.rc->SetFillMode(c.mode);
    f.ViewQuad(f.Shader(), -0.5f, -0.5f, 0.5f, 0.5f, 1.0f);
    f.Present();
    EXPECT_EQ(f.At(16, 12).r > 128, true) << c.name;                      // a corner
    EXPECT_EQ(f.At(32, 12).r > 128, c.mode != kOddiFillPoint) << c.name;  // the top edge
    EXPECT_EQ(f.At(32, 24).r > 128, c.mode == kOddiFillSolid) << c.name;  // the inside
    Check(c.name);
  }
}

TEST_P(Conformance, TextureBlendModesCombineTexelAndColour) {
  // The left half takes texel (R 0.8, G 0.4, B 0.2, A 0.5), the right half an
  // opaque blue one; shader colour (R 0.5, G 1, B 0, A 1) on a white background.
  OddiTexture* t = f.Texture32(2, 1, {0x80CC6633, 0xFF0000FF});
  struct Case {
    uint32_t mode;
    int r, g, b;  // the left half
  };
  for (const Case& c : {Case{kOddiTexBlendDecal, 204, 102, 51}, Case{kOddiTexBlendDecalAlpha, 166, 179, 25},
                        Case{kOddiTexBlendModulate, 102, 102, 0}, Case{kOddiTexBlendModulateAlpha, 102, 102, 0},
                        Case{kOddiTexBlendAdd, 255, 255, 51}, Case{kOddiTexBlendModulateIntensity, 102, 102, 0}}) {
    f.Clear(0xFFFFFFFF);
    f.rc->SetTextureBlend(c.mode);
    OddiShader* s = f.Shader(0xFF80FF00);
    s->SetTexture(t);
    f.ViewQuad(s, -1, -1, 1, 1, 1);
    f.Present();
    EXPECT_TRUE(Near(f.At(16, 24), c.r, c.g, c.b)) << "mode " << c.mode;
    Check("texture_blend_" + std::to_string(c.mode));
  }
  // The alpha of modulatealpha (texel alpha times colour alpha) shows through (6,7) blending over white.
  f.Clear(0xFFFFFFFF);
  f.rc->SetTextureBlend(kOddiTexBlendModulateAlpha);  // A = 0.5 * 0.5
  OddiShader* s = f.Shader(0x80FF0000);
  s->SetTexture(f.Texture32(1, 1, {0x80FFFFFF}));
  s->SetBlendFactors(kOddiBlendSrcAlpha, kOddiBlendInvSrcAlpha);
  f.ViewQuad(s, -1, -1, 1, 1, 1);
  f.Present();
  EXPECT_TRUE(Near(f.At(32, 24), 255, 191, 191));
}

TEST_P(Conformance, AddressingModesRepeatClampOrMirror) {
  // Two texels across, red then green, and two rows, the top one darker; uv runs
  // -1..2 across and 0..1 down the screen.
  OddiTexture* t = f.Texture32(2, 2, {0xFF800000, 0xFF008000, 0xFFFF0000, 0xFF00FF00});
  const std::vector<float> pos = {-1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
  const std::vector<float> uv = {-1, 0, 2, 0, 2, 1, -1, 1};
  const std::vector<uint32_t> idx = {0, 1, 2, 3};
  struct Case {
    uint32_t mode;
    bool redAt48, redAt58, redAt2;  // u = 1.27, 1.74 and -0.88
  };
  f.rc->SetTextureBlend(kOddiTexBlendDecal);
  for (const Case& c : {Case{kOddiAddressTile, true, false, true}, Case{kOddiAddressClamp, false, false, true},
                        Case{kOddiAddressMirror, false, true, false}}) {
    f.rc->SetTextureAddress(c.mode);
    OddiShader* s = f.Shader();
    s->SetTexture(t);
    f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 4);
    f.rc->SetStream(kOddiStreamUV, uv.data(), 8, 4);
    f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 16, 1);
    f.rc->DrawPrimitives(s, kOddiPrimQuads, 1);
    f.Present();
    EXPECT_EQ(f.At(48, 36).r > 128, c.redAt48) << c.mode;
    EXPECT_EQ(f.At(58, 36).r > 128, c.redAt58) << c.mode;
    EXPECT_EQ(f.At(2, 36).r > 128, c.redAt2) << c.mode;
    Check("address_" + std::to_string(c.mode));
    // The shader's clamp option wins over tiling.
    if (c.mode == kOddiAddressTile) {
      s->SetShaderOption(2, 1);
      f.rc->DrawPrimitives(s, kOddiPrimQuads, 1);
      f.Present();
      EXPECT_FALSE(f.At(48, 36).r > 128);
      Check("address_shader_clamp");
    }
  }
  f.rc->SetStream(kOddiStreamUV, nullptr, 0, 0);
}

TEST_P(Conformance, FiltersPickTheMipLevelOfTheFootprint) {
  // A 64x64 checker of one-texel cells, each level in its own colour and black,
  // drawn 16 pixels wide (4 texels a pixel: level 2 fits), 32 wide (level 1) and
  // 26 wide (2.46 texels a pixel: level 1 is the nearest, trilinear mixes in 2).
  // The quads start 0.3 pixels in, so that no pixel centre samples a texel edge:
  // pixel i of the 16-wide quad samples level 0 at 4i + 0.8 and level 2 at i + 0.2.
  OddiTexture* t = f.device->NewTexture();
  ASSERT_TRUE(t->Create(64, 64, 32, 7, kOddiAlphaOpaque));
  const uint32_t colours[7] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFFFF};
  for (uint32_t l = 0; l < 7; ++l) {
    auto* p = static_cast<uint32_t*>(t->Lock(l));
    const uint32_t side = 64u >> l;
    for (uint32_t i = 0; i < side * side; ++i) p[i] = (i % side + i / side) % 2 ? 0xFF000000 : colours[l];
    t->Unlock(l);
  }
  f.rc->SetTextureBlend(kOddiTexBlendDecal);
  struct Case {
    uint32_t filter;
    Rgb small0, small1, large0, large1;  // pixels (8, 8), (9, 8), (32, 8), (33, 8)
    bool mixedRed, mixedGreen, mixedBlue;  // channels seen on the 26-pixel quad
  };
  // Nearest on level 0 lands on even cells: red. Bilinear weights 0.7/0.3 along
  // each axis give 0.49 + 0.09 of the colour (148); at 0.9/0.1, 0.82 (209); at
  // 0.3/0.7 on an odd texel, 0.21 + 0.21 (107).
  const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, black{0, 0, 0};
  const Rgb red58{148, 0, 0}, red82{209, 0, 0}, green58{0, 148, 0}, green42{0, 107, 0}, blue58{0, 0, 148},
      blue42{0, 0, 107};
  for (const Case& c : {Case{kOddiFilterNone, red, red, red, red, true, false, false},
                        Case{kOddiFilterBilinear, red58, red58, red82, red82, true, false, false},
                        Case{kOddiFilterMipMap, blue, black, green, black, false, true, false},
                        Case{kOddiFilterMipMapBilinear, blue58, blue42, green58, green42, false, true, false},
                        Case{kOddiFilterMipMapTrilinear, blue58, blue42, green58, green42, false, true, true}}) {
    f.Clear();
    f.rc->SetFilter(c.filter);
    OddiShader* s = f.Shader();
    s->SetTexture(t);
    f.ScreenQuad(s, 8.3f, 8.3f, 24.3f, 24.3f, 1.0f);
    f.ScreenQuad(s, 32.3f, 8.3f, 64.3f, 40.3f, 1.0f);
    f.ScreenQuad(s, 4.3f, 24.3f, 30.3f, 50.3f, 1.0f);
    f.Present();
    const std::pair<Rgb, Rgb> probes[] = {{f.At(8, 8), c.small0}, {f.At(9, 8), c.small1},
                                          {f.At(32, 8), c.large0}, {f.At(33, 8), c.large1}};
    for (const auto& [got, want] : probes) EXPECT_TRUE(Near(got, want.r, want.g, want.b)) << "filter " << c.filter;
    int seen[3] = {0, 0, 0};
    for (int y = 24; y < 48; ++y) {
      for (int x = 4; x < 30; ++x) {
        const Rgb p = f.At(x, y);
        seen[0] += p.r > 16, seen[1] += p.g > 16, seen[2] += p.b > 16;
      }
    }
    EXPECT_EQ(seen[0] > 0, c.mixedRed) << "filter " << c.filter;
    EXPECT_EQ(seen[1] > 0, c.mixedGreen) << "filter " << c.filter;
    EXPECT_EQ(seen[2] > 0, c.mixedBlue) << "filter " << c.filter;
    Check("filter_" + std::to_string(c.filter));
  }
  t->Release();
}

TEST_P(Conformance, PerspectiveCorrectTexturingAndTheAffineEscape) {
  // A floor at y = 1 from z = 1 (row 48) to z = 3 (row 32), v running 0..1 with
  // it over a red row and a green row. Perspective puts v = 0.5 at z = 2, row 36;
  // affine texturing puts it half way down the screen, row 40.
  OddiTexture* t = f.Texture32(1, 2, {0xFFFF0000, 0xFF00FF00});
  const std::vector<float> pos = {-2, 1, 1, 2, 1, 1, 2, 1, 3, -2, 1, 3};
  const std::vector<float> uv = {0, 0, 1, 0, 1, 1, 0, 1};
  const std::vector<uint32_t> idx = {0, 1, 2, 3};
  f.rc->SetTextureBlend(kOddiTexBlendDecal);
  for (const bool affine : {false, true}) {
    f.Clear();
    f.rc->Escape(kOddiEscNoPersp, affine ? 1 : 0);
    OddiShader* s = f.Shader();
    s->SetTexture(t);
    f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 4);
    f.rc->SetStream(kOddiStreamUV, uv.data(), 8, 4);
    f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 16, 1);
    f.rc->DrawPrimitives(s, kOddiPrimQuads, 1);
    f.Present();
    EXPECT_TRUE(Near(f.At(32, 46), 255, 0, 0));
    EXPECT_TRUE(Near(f.At(32, 33), 0, 255, 0));
    EXPECT_TRUE(Near(f.At(32, 38), affine ? 0 : 255, affine ? 255 : 0, 0)) << affine;  // v 0.33 or 0.59
    Check(affine ? "texture_affine" : "texture_perspective");
  }
  f.rc->Escape(kOddiEscNoPersp, 0);
  f.rc->SetStream(kOddiStreamUV, nullptr, 0, 0);
  // The same floor given pre-transformed, pixels and rhw = 1/z, draws the same picture.
  f.Clear();
  const OddiTLVertex tl[4] = {{-32, 48, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                              {96, 48, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0},
                              {32 + 64 / 3.0f, 32, 0.5f, 1 / 3.0f, 0xFFFFFFFF, 0, 1, 1},
                              {32 - 64 / 3.0f, 32, 0.5f, 1 / 3.0f, 0xFFFFFFFF, 0, 0, 1}};
  OddiShader* s = f.Shader();
  s->SetTexture(t);
  f.rc->DrawTLPolygon(s, tl, 4);
  f.Present();
  EXPECT_TRUE(Near(f.At(32, 46), 255, 0, 0));
  EXPECT_TRUE(Near(f.At(32, 38), 255, 0, 0));
  EXPECT_TRUE(Near(f.At(32, 33), 0, 255, 0));
  Check("texture_perspective");
}

TEST_P(Conformance, BlendPairs) {
  // Source colour (R 1, G 0.5, B 0, A 0.5) over a destination of (0.5, 0.5, 0.5),
  // on the middle of the screen only.
  struct Case {
    uint32_t src, dst;
    int r, g, b;
  };
  for (const Case& c : {Case{1, 0, 255, 128, 0}, Case{6, 7, 191, 128, 64}, Case{1, 1, 255, 255, 128},
                        Case{4, 0, 128, 64, 0}, Case{0, 2, 128, 64, 0}}) {
    f.Clear(0xFF808080);
    OddiShader* s = f.Shader(0x80FF8000);
    s->SetBlendFactors(c.src, c.dst);
    f.ViewQuad(s, -0.5f, -0.5f, 0.5f, 0.5f, 1);
    f.Present();
    EXPECT_TRUE(Near(f.At(32, 24), c.r, c.g, c.b)) << c.src << "," << c.dst;
    EXPECT_TRUE(Near(f.At(4, 4), 128, 128, 128)) << c.src << "," << c.dst;
    Check("blend_" + std::to_string(c.src) + "_" + std::to_string(c.dst));
  }
}

TEST_P(Conformance, AlphaTestDropsColourAndDepthBelowTheReference) {
  // Four texel columns in front of a far blue quad: where the alpha test drops a
  // pixel, neither its colour nor its depth is written and the blue shows.
  struct Case {
    const char* name;
    bool keyed;
    float ref;
    bool drawn[4];
  };
  // Full alpha: 0, 0.25, 0.5, 1. Keyed (one alpha bit): 0, 1, 0, 1.
  for (const Case& c : {Case{"alpha_test_full_0.2", false, 0.2f, {false, true, true, true}},
                        Case{"alpha_test_full_0.7", false, 0.7f, {false, false, false, true}},
                        Case{"alpha_test_keyed_0.2", true, 0.2f, {false, true, false, true}},
                        Case{"alpha_test_keyed_0.7", true, 0.7f, {false, true, false, true}}}) {
    f.Clear();
    f.rc->EnableState(kOddiStateZBuffer, 1);
    f.rc->SetAlphaRef(c.ref);
    f.rc->SetTextureBlend(kOddiTexBlendModulate);
    OddiShader* s = f.Shader();
    s->SetTexture(c.keyed ? f.Texture16(4, 1, kOddiAlphaKey, {0x7FFF, 0xFFFF, 0x7FFF, 0xFFFF})
                          : f.Texture32(4, 1, {0x00FFFFFF, 0x40FFFFFF, 0x80FFFFFF, 0xFFFFFFFF}));
    s->SetShaderOption(4, 1);
    f.ViewQuad(s, -1, -1, 1, 1, 1);
    f.ViewQuad(f.Shader(0xFF0000FF), -2, -2, 2, 2, 2);  // farther: shows only where nothing was written
    f.Present();
    for (int col = 0; col < 4; ++col) {
      const Rgb p = f.At(8 + 16 * col, 24);
      if (c.drawn[col]) EXPECT_TRUE(Near(p, 255, 255, 255)) << c.name << " column " << col;
      else EXPECT_TRUE(Near(p, 0, 0, 255)) << c.name << " column " << col;
    }
    Check(c.name);
  }
}

TEST_P(Conformance, VertexColoursFollowTheShaderSwitch) {
  // Indexed draws take the colour stream only with the shader switch at 1.
  const std::vector<uint32_t> colours = {0xFF00FF00, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF};
  const std::vector<float> pos = {-1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
  const std::vector<uint32_t> idx = {0, 1, 2, 3};
  OddiShader* s = f.Shader(0xFFFF0000);
  for (const uint32_t on : {0u, 1u}) {
    s->SetShaderSwitch(on);
    f.rc->SetStream(kOddiStreamColour, colours.data(), 4, 4);
    f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 4);
    f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 16, 1);
    f.rc->DrawPrimitives(s, kOddiPrimQuads, 1);
    f.Present();
    if (on) {
      EXPECT_TRUE(Near(f.At(32, 0), 0, 255, 0));
      EXPECT_TRUE(Near(f.At(32, 47), 0, 0, 255));
      EXPECT_TRUE(Near(f.At(32, 24), 0, 128, 128));
    } else {
      EXPECT_TRUE(Near(f.At(32, 24), 255, 0, 0));
    }
    Check(on ? "shader_switch_1" : "shader_switch_0");
  }
  f.rc->SetStream(kOddiStreamColour, nullptr, 0, 0);
}

TEST_P(Conformance, QuadColourEscapeAppliesOnlyToSoftwareKinds) {
  // The escape replaces the vertex colours of draw quad and screen quads while the
  // driver reports a software kind; the others draw the quads' own colours.
  OddiQuad q{};
  const float corners[4][3] = {{-0.5f, -0.5f, 1}, {0.5f, -0.5f, 1}, {0.5f, 0.5f, 1}, {-0.5f, 0.5f, 1}};
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 3; ++i) q.position[k][i] = corners[k][i];
    q.colour[k] = 0xFF00FF00;
  }
  const uint32_t colours[4] = {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};
  const bool software = f.kind == kOddiKindSoftware || f.kind == kOddiKindSoftware2;
  f.rc->Escape(kOddiEscQuadColour, 0xFFFF0000);
  f.rc->DrawQuad(f.Shader(), &q);
  f.ScreenQuad(f.Shader(), 0, 0, 8, 8, 1.0f, colours);
  f.rc->Escape(kOddiEscQuadColour, 0xFFFFFFFF);
  f.ScreenQuad(f.Shader(), 56, 0, 64, 8, 1.0f, colours);  // back to its own colours
  f.Present();
  if (software) {
    EXPECT_TRUE(Near(f.At(32, 24), 255, 0, 0));
    EXPECT_TRUE(Near(f.At(4, 4), 255, 0, 0));
  } else {
    EXPECT_TRUE(Near(f.At(32, 24), 0, 255, 0));
    EXPECT_TRUE(Near(f.At(4, 4), 0, 255, 0));
  }
  EXPECT_TRUE(Near(f.At(60, 4), 0, 255, 0));
  CheckPerKind("quad_colour_escape");
}

TEST_P(Conformance, OneLightOnAModeTwoShaderUnderARotatedWorldMatrix) {
  const std::vector<float> pos = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const std::vector<float> nrm = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};  // facing the camera
  const std::vector<uint32_t> idx = {0, 1, 2, 3};
  f.rc->EnableState(kOddiStateLighting, 1);
  const uint32_t ambient = 0xFF202020;
  f.rc->SetAmbient(&ambient);
  f.rc->EnableLight(0, 1);
  f.rc->SetLightColour(0, 0xFFFFFFFF);
  OddiShader* s = f.Shader(0xFFFFFF80);
  s->SetShaderMode(2);
  auto draw = [&](const float* m, const float* light) {
    f.Clear();
    f.rc->SetLightVector(0, light);
    f.rc->SetWorldMatrix(m);
    f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 4);
    f.rc->SetStream(kOddiStreamNormal, nrm.data(), 12, 4);
    f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 16, 1);
    f.rc->DrawPrimitives(s, kOddiPrimQuads, 1);
    f.Present();
    return f.At(32, 24);
  };
  const float toward[3] = {0, 0, 1};  // travelling away from the camera: full on the quad
  const float facing[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 2};
  EXPECT_TRUE(Near(draw(facing, toward), 255, 255, 128));
  Check("light_facing");
  // Turned 60 degrees about y: the light arrives in the quad's local space.
  const float c = 0.5f, sn = std::sqrt(3.0f) / 2;
  const float turned[12] = {c, 0, -sn, 0, 1, 0, sn, 0, c, 0, 0, 2};
  const float local[3] = {toward[0] * c + toward[2] * sn, 0, -toward[0] * sn + toward[2] * c};
  EXPECT_TRUE(Near(draw(turned, local), 160, 160, 80, 12));  // ambient 0.125 + cos 60
  Check("light_turned");
  // Modes 1 and 3 light the same way; mode 0, or the lighting state off, does not.
  for (const uint32_t mode : {1u, 3u}) {
    s->SetShaderMode(mode);
    EXPECT_TRUE(Near(draw(turned, local), 160, 160, 80, 12)) << "mode " << mode;
  }
  f.rc->EnableState(kOddiStateLighting, 0);
  EXPECT_TRUE(Near(draw(turned, local), 255, 255, 128));
  f.rc->EnableState(kOddiStateLighting, 1);
  s->SetShaderMode(0);
  EXPECT_TRUE(Near(draw(turned, local), 255, 255, 128));
  f.rc->SetStream(kOddiStreamNormal, nullptr, 0, 0);
}

TEST_P(Conformance, FogFadesToItsColourWithViewDistance) {
  const uint32_t fog = 0xFF0000FF;
  f.rc->SetFog(1, 10.0f, 20.0f, &fog);
  f.rc->EnableState(kOddiStateFog, 1);
  f.ViewQuad(f.Shader(0xFFFF0000), -5, -5, 0, 5, 5);     // before the fog
  f.ViewQuad(f.Shader(0xFFFF0000), 0, -14, 14, 14, 14);  // four tenths of the way in
  f.Present();
  EXPECT_TRUE(Near(f.At(16, 24), 255, 0, 0));
  EXPECT_TRUE(Near(f.At(48, 24), 153, 0, 102));
  Check("fog");
}

TEST_P(Conformance, DitherSpreadsTheRoundingOverFourByFourPixels) {
  // Red 128 is 15.56 steps of five bits: plain rounding gives 16 everywhere; the
  // ordered dither gives 16 on 9 pixels of every 4x4 block and 15 on the others.
  for (const bool dither : {false, true}) {
    f.Clear();
    f.rc->EnableState(kOddiStateDither, dither);
    f.ScreenQuad(f.Shader(0xFF800000), 0, 0, 64, 24, 1.0f);
    const uint32_t ramp[4] = {0xFF000000, 0xFF00FFFF, 0xFF00FFFF, 0xFF000000};
    f.ScreenQuad(f.Shader(), 0, 24, 64, 48, 1.0f, ramp);
    f.Present();
    for (int by = 0; by < 24; by += 4) {
      for (int bx = 0; bx < 64; bx += 4) {
        int high = 0;
        for (int y = by; y < by + 4; ++y)
          for (int x = bx; x < bx + 4; ++x) high += (f.Raw(x, y) >> 11) == 16;
        ASSERT_EQ(high, dither ? 9 : 16) << bx << "," << by;
      }
    }
    EXPECT_EQ(f.rc->IsStateEnabled(kOddiStateDither), dither ? 1u : 0u);
    Check(dither ? "dither_on" : "dither_off");
  }
}

TEST_P(Conformance, PaletteTexturesDrawTheirEntriesWhateverThePaletteOptions) {
  OddiTexture* t = f.device->NewTexture();
  ASSERT_TRUE(t->Create(2, 2, 8, 1, kOddiAlphaOpaque));
  auto* p = static_cast<uint8_t*>(t->Lock(0));
  const OddiLockInfo* info = nullptr;
  t->GetLockInfo(&info);
  p[0] = 0, p[1] = 1, p[info->pitch] = 2, p[info->pitch + 1] = 3;
  t->Unlock(0);
  const uint32_t entries[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  t->SetPalette(4, entries);
  t->SetPaletteOption(1);
  t->SetPaletteOptions(2, 3);
  EXPECT_EQ(f.rc->EscapeWithPointer(kOddiEscPaletteTexture, t), 1);
  f.rc->SetTextureBlend(kOddiTexBlendDecal);
  OddiShader* s = f.Shader();
  s->SetTexture(t);
  f.ScreenQuad(s, 0, 0, 64, 48, 1.0f);
  f.Present();
  // Row 0 of the texture is v = 0, the top of a screen quad.
  EXPECT_TRUE(Near(f.At(16, 12), 255, 0, 0));
  EXPECT_TRUE(Near(f.At(48, 12), 0, 255, 0));
  EXPECT_TRUE(Near(f.At(16, 36), 0, 0, 255));
  EXPECT_TRUE(Near(f.At(48, 36), 255, 255, 255));
  Check("palette_texture");
  t->Release();
}

TEST_P(Conformance, ClearsFillTheViewportOnly) {
  f.rc->SetViewport(0.25f, 0.25f, 0.5f, 0.5f);  // columns 16..47, rows 12..35
  f.Clear(0xFFFFFFFF);
  f.Present();
  EXPECT_TRUE(Near(f.At(16, 12), 255, 255, 255));
  EXPECT_TRUE(Near(f.At(15, 12), 0, 0, 0));
  Check("clears_viewport");
  // Drawing is clipped to the viewport, and projection centres on it.
  f.ScreenQuad(f.Shader(0xFFFF0000), 0, 0, 64, 48, 5);
  f.ViewQuad(f.Shader(0xFF0000FF), -0.5f, -0.5f, 0.5f, 0.5f, 1.0f);  // half the viewport: 24..39, 18..29
  f.Present();
  EXPECT_TRUE(Near(f.At(47, 35), 255, 0, 0));
  EXPECT_TRUE(Near(f.At(48, 35), 0, 0, 0));
  EXPECT_TRUE(Near(f.At(24, 18), 0, 0, 255));
  EXPECT_TRUE(Near(f.At(39, 29), 0, 0, 255));
  EXPECT_TRUE(Near(f.At(40, 29), 255, 0, 0));
  Check("viewport_smaller_than_screen");
}

TEST_P(Conformance, TwoDClipScissorsEveryDraw) {
  f.rc->SetClipRect2D(-100, 10, 20, 5000);  // clamped to the screen
  f.rc->EnableState(kOddiState2DClip, 1);
  f.ScreenQuad(f.Shader(0xFF00FF00), 0, 0, 64, 48, 5);
  f.ViewQuad(f.Shader(0xFFFF0000), -1, -0.5f, 0, 0.5f, 1);
  f.rc->DrawText("AB", 12, 20, 0xFFFFFFFF);  // debug text is not clipped
  f.Present();
  EXPECT_TRUE(Near(f.At(0, 47), 0, 255, 0));
  EXPECT_TRUE(Near(f.At(19, 10), 0, 255, 0));
  EXPECT_TRUE(Near(f.At(5, 30), 255, 0, 0));
  EXPECT_TRUE(Near(f.At(20, 10), 0, 0, 0));
  EXPECT_TRUE(Near(f.At(25, 30), 0, 0, 0));
  EXPECT_TRUE(Near(f.At(5, 9), 0, 0, 0));
  Check("clip_2d");
}

TEST_P(Conformance, QuadCrossingTheNearPlaneIsClipped) {
  // A floor from z = -1 (behind the eye) to z = 3, below it.
  const std::vector<float> pos = {-2, 1, -1, 2, 1, -1, 2, 1, 3, -2, 1, 3};
  const std::vector<uint32_t> idx = {0, 1, 2, 3};
  f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 4);
  f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 16, 1);
  f.rc->DrawPrimitives(f.Shader(), kOddiPrimQuads, 1);
  f.Present();
  EXPECT_GT(f.At(32, 47).r, 128);  // y/z = 2 at the near plane: below the screen, so the bottom row
  EXPECT_GT(f.At(32, 32).r, 128);  // y/z = 1/3 at the far edge: row 32
  EXPECT_EQ(f.At(32, 31).r, 0);
  EXPECT_GT(f.At(1, 47).r, 128);   // x/z = -1 at z = 2: the floor is wider than the screen there
  Check("near_plane_crossing");
}

}  // namespace oddi_test
