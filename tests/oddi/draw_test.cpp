// Draw calls and states of the software driver, checked on probe pixels worked
// out by hand. Every case runs at kind 1 and kind 4: only the quad-colour escape
// may draw differently.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "frame.h"

using oddi_test::Frame;
using oddi_test::Near;

// Draws small scenes through the driver's render context and compares single pixels with colours
// worked out by hand. googletest builds a new fixture, and so a new Frame, for each test and kind,
// which keeps states such as culling or fog from reaching the next test. Within a test the path is
// to set states and streams on f.rc, draw, call Present and then read pixels with At. View-space
// probes follow one projection on the 64x48 screen: column 32 + 32 * x/z and row 24 + 24 * y/z,
// with y pointing down.
class Draw : public ::testing::TestWithParam<uint32_t> {
 protected:
  Frame f{GetParam()};
};

// The suffix is the numeric kind, so a failure names the kind it happened on. googletest needs
// these suffixes to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, Draw, ::testing::Values(kOddiKindSoftware, kOddiKindOther),
                         [](const auto& info) { return "Kind" + std::to_string(info.param); });

TEST_P(Draw, IndexedQuadLandsOnTheProjectedPixelsWithTopLeftFill) {
  // x/z = +-0.5 maps to columns 16 and 48, y/z = +-0.5 to rows 12 and 36.
  f.ViewQuad(f.Shader(0xFFFF0000), -0.5f, -0.5f, 0.5f, 0.5f, 2.0f * 0.5f);
  f.Present();
  // The first and last covered pixels are probed, then their outer neighbours. Columns 16 to 47
  // and rows 12 to 35 are filled; the right and bottom edges at 48 and 36 belong to whatever would
  // adjoin them.
  EXPECT_TRUE(Near(f.At(16, 12), 255, 0, 0));
  EXPECT_TRUE(Near(f.At(47, 35), 255, 0, 0));
  EXPECT_TRUE(Near(f.At(15, 12), 0, 0, 0));
  EXPECT_TRUE(Near(f.At(48, 20), 0, 0, 0));
  EXPECT_TRUE(Near(f.At(20, 36), 0, 0, 0));
}

TEST_P(Draw, DepthTestKeepsTheNearerQuadUnlessZBufferIsOff) {
  f.rc->EnableState(kOddiStateZBuffer, 1);
  f.ViewQuad(f.Shader(0xFF00FF00), -0.5f, -0.5f, 0.5f, 0.5f, 1.0f);
  // At z = 2 the corners project to x/z = +-2, so this quad covers the whole screen. Pixel (2, 2)
  // shows it was drawn, while the centre shows it lost to the green one.
  f.ViewQuad(f.Shader(0xFFFF0000), -4.0f, -4.0f, 4.0f, 4.0f, 2.0f);  // farther, drawn later
  f.Present();
  EXPECT_TRUE(Near(f.At(32, 24), 0, 255, 0));
  EXPECT_TRUE(Near(f.At(2, 2), 255, 0, 0));
  f.rc->EnableState(kOddiStateZBuffer, 0);
  // Again at z = 2, behind the green quad's z = 1, but with the test off the last draw wins.
  f.ViewQuad(f.Shader(0xFF0000FF), -1.0f, -1.0f, 1.0f, 1.0f, 2.0f);
  f.Present();
  EXPECT_TRUE(Near(f.At(32, 24), 0, 0, 255));
}

// Overlapping shadow layers must not hide what is drawn after them, so each half draws a near quad
// without depth writes and then a farther one that has to appear over it.
TEST_P(Draw, ShadowPassesTestWithoutWritingDepth) {
  f.rc->EnableState(kOddiStateZBuffer, 1);
  OddiShader* shadow = f.Shader(0xFF404040);
  f.rc->SetDepthMode(2);
  for (float z : {1.0f, 1.1f, 1.2f}) f.ViewQuad(shadow, -0.5f, -0.5f, 0.5f, 0.5f, z);
  // Mode 0 has to be back before the white quad, which is meant to draw as ordinary geometry.
  f.rc->SetDepthMode(0);
  // +-1 at z = 3 spans only columns 22 to 42 or so, which still includes the probe at 32. Had any
  // shadow layer stored its depth, this quad would fail the test there.
  f.ViewQuad(f.Shader(0xFFFFFFFF), -1.0f, -1.0f, 1.0f, 1.0f, 3.0f);  // behind, yet covers them
  f.Present();
  EXPECT_TRUE(Near(f.At(32, 24), 255, 255, 255));
  // Depth writes off by the shader's option 8 behave the same way.
  OddiShader* decal = f.Shader(0xFF00FF00);
  decal->SetShaderOption(8, 1);
  f.ViewQuad(decal, -0.5f, -0.5f, 0.5f, 0.5f, 1.0f);
  // z = 2 lies in front of the white quad's 3, so depth from the first half cannot reject this
  // one. Only a depth of 1 written by the decal could.
  f.ViewQuad(f.Shader(0xFFFF0000), -1.0f, -1.0f, 1.0f, 1.0f, 2.0f);
  f.Present();
  EXPECT_TRUE(Near(f.At(32, 24), 255, 0, 0));
}

TEST_P(Draw, CullModesRemoveOneWinding) {
  struct Case {
    uint32_t cull;
    bool clockwiseShown, counterShown;
  };
  for (const Case& c : {Case{kOddiCullNone, true, true}, Case{kOddiCullNormal, true, false},
                        Case{kOddiCullInverted, false, true}}) {
    // Without a clear, a half shown under one cull mode would still be lit when the next mode is
    // checked.
    f.Clear();
    f.rc->SetCullMode(c.cull);
    OddiShader* s = f.Shader(0xFFFFFFFF);
    f.ViewQuad(s, -1.0f, -1.0f, 0.0f, 1.0f, 1.0f);  // left half, clockwise on screen
    // Swapping the left and right x reverses the corner order on screen while the covered area
    // stays a plain rectangle.
    f.ViewQuad(s, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f);   // right half, mirrored: counter-clockwise
    f.Present();
    EXPECT_EQ(f.At(10, 24).r > 128, c.clockwiseShown) << c.cull;
    EXPECT_EQ(f.At(54, 24).r > 128, c.counterShown) << c.cull;
  }
}

TEST_P(Draw, FillModesDrawOutlinesAndCorners) {
  f.rc->SetFillMode(kOddiFillWire);
  f.ViewQuad(f.Shader(), -0.5f, -0.5f, 0.5f, 0.5f, 1.0f);
  f.Present();
  EXPECT_GT(f.At(32, 12).r, 128);  // top edge
  EXPECT_EQ(f.At(32, 24).r, 0);    // hollow
  // The wire outline runs through (32, 12), which the point case expects to be empty, so it has to
  // be wiped first.
  f.Clear();
  f.rc->SetFillMode(kOddiFillPoint);
  f.ViewQuad(f.Shader(), -0.5f, -0.5f, 0.5f, 0.5f, 1.0f);
  f.Present();
  // Corner (-0.5, -0.5) at z = 1 lands on pixel (16, 12); the edge midpoint at column 32 stays
  // black because only corners are drawn.
  EXPECT_GT(f.At(16, 12).r, 128);
  EXPECT_EQ(f.At(32, 12).r, 0);
}

TEST_P(Draw, TextureBlendModesCombineTexelAndColour) {
  // Texel (R 0.8, G 0.4, B 0.2, A 0.5); shader colour (R 0.5, G 1, B 0, A 1) on a white background.
  OddiTexture* t = f.Texture32(1, 1, {0x80CC6633});
  struct Case {
    uint32_t mode;
    int r, g, b;
  };
  // Decal takes the texel as it is. DecalAlpha mixes by texel alpha: red 0.5 * 0.8 + 0.5 * 0.5 =
  // 0.65, or 166. The modulate modes multiply: 0.8 * 0.5 = 0.4, or 102. Add saturates: 0.8 + 0.5
  // gives 255, while blue 0.2 + 0 stays 51.
  for (const Case& c : {Case{kOddiTexBlendDecal, 204, 102, 51}, Case{kOddiTexBlendDecalAlpha, 166, 179, 25},
                        Case{kOddiTexBlendModulate, 102, 102, 0}, Case{kOddiTexBlendModulateAlpha, 102, 102, 0},
                        Case{kOddiTexBlendAdd, 255, 255, 51}, Case{kOddiTexBlendModulateIntensity, 102, 102, 0}}) {
    // White shows up any unwanted blending: the texel's alpha is 0.5, but no blend factors are
    // set, so a blue of 0 has to stay 0.
    f.Clear(0xFFFFFFFF);
    f.rc->SetTextureBlend(c.mode);
    OddiShader* s = f.Shader(0xFF80FF00);
    s->SetTexture(t);
    f.ViewQuad(s, -1, -1, 1, 1, 1);
    f.Present();
    EXPECT_TRUE(Near(f.At(32, 24), c.r, c.g, c.b)) << "mode " << c.mode;
  }
  // The alpha of modulatealpha (texel alpha times colour alpha) shows through (6,7) blending over white.
  f.Clear(0xFFFFFFFF);
  f.rc->SetTextureBlend(kOddiTexBlendModulateAlpha);  // A = 0.5 * 0.5
  OddiShader* s = f.Shader(0x80FF0000);
  s->SetTexture(f.Texture32(1, 1, {0x80FFFFFF}));
  s->SetBlendFactors(kOddiBlendSrcAlpha, kOddiBlendInvSrcAlpha);
  f.ViewQuad(s, -1, -1, 1, 1, 1);
  f.Present();
  // The source is pure red with alpha 0.25, so green and blue keep 0.75 of the white, which is
  // 191. Using only one of the two alphas would leave about 128.
  EXPECT_TRUE(Near(f.At(32, 24), 255, 191, 191));
}

TEST_P(Draw, AddressingModesRepeatClampOrMirror) {
  // Two texels across: red then green. uv runs 0..2 across the screen.
  OddiTexture* t = f.Texture32(2, 1, {0xFFFF0000, 0xFF00FF00});
  std::vector<float> pos = {-1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
  std::vector<float> uv = {0, 0, 2, 0, 2, 1, 0, 1};
  std::vector<uint32_t> idx = {0, 1, 2, 3};
  struct Case {
    uint32_t mode;
    bool redAt40, redAt56;  // u = 1.25 and 1.75
  };
  f.rc->SetTextureBlend(kOddiTexBlendDecal);
  // Tile keeps the fraction, so 1.25 reads 0.25 (red) and 1.75 reads 0.75 (green). Clamp holds
  // both at the last texel, green. Mirror runs backwards from 1 to 2, so 1.25 reads 0.75 (green)
  // and 1.75 reads 0.25 (red).
  for (const Case& c : {Case{kOddiAddressTile, true, false}, Case{kOddiAddressClamp, false, false},
                        Case{kOddiAddressMirror, false, true}}) {
    f.rc->SetTextureAddress(c.mode);
    OddiShader* s = f.Shader();
    s->SetTexture(t);
    f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 4);
    f.rc->SetStream(kOddiStreamUV, uv.data(), 8, 4);
    // One record of four 32-bit indices, hence a stride of 16 bytes and a count of 1.
    f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 16, 1);
    f.rc->DrawPrimitives(s, kOddiPrimQuads, 1);
    f.Present();
    EXPECT_EQ(f.At(40, 24).r > 128, c.redAt40) << c.mode;
    EXPECT_EQ(f.At(56, 24).r > 128, c.redAt56) << c.mode;
    // The shader's clamp option wins over tiling.
    if (c.mode == kOddiAddressTile) {
      s->SetShaderOption(2, 1);
      f.rc->DrawPrimitives(s, kOddiPrimQuads, 1);
      f.Present();
      // Under tiling this pixel was red; clamped, u = 1.25 stops at the green texel.
      EXPECT_FALSE(f.At(40, 24).r > 128);
    }
  }
}

TEST_P(Draw, FiltersPickTheMipLevelOfTheFootprint) {
  // A 64x64 texture with a solid colour per level, drawn 16 pixels wide: level 2 fits.
  OddiTexture* t = f.device->NewTexture();
  // Seven levels take 64 down to 1 by halving: 64, 32, 16, 8, 4, 2, 1.
  ASSERT_TRUE(t->Create(64, 64, 32, 7, kOddiAlphaOpaque));
  const uint32_t colours[7] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFFFF};
  for (uint32_t l = 0; l < 7; ++l) {
    auto* p = static_cast<uint32_t*>(t->Lock(l));
    const uint32_t side = 64u >> l;
    for (uint32_t i = 0; i < side * side; ++i) p[i] = colours[l];
    t->Unlock(l);
  }
  f.rc->SetTextureBlend(kOddiTexBlendDecal);
  struct Case {
    uint32_t filter;
    int r, g, b;
  };
  // 64 texels over 16 pixels are 4 per pixel, and log2(4) = 2 selects level 2, blue. Filters
  // without mipmaps stay on level 0, red. Trilinear also gives pure blue, as the footprint falls
  // exactly on a level and nothing of its neighbours mixes in.
  for (const Case& c : {Case{kOddiFilterNone, 255, 0, 0}, Case{kOddiFilterBilinear, 255, 0, 0},
                        Case{kOddiFilterMipMap, 0, 0, 255}, Case{kOddiFilterMipMapBilinear, 0, 0, 255},
                        Case{kOddiFilterMipMapTrilinear, 0, 0, 255}}) {
    f.rc->SetFilter(c.filter);
    OddiShader* s = f.Shader();
    s->SetTexture(t);
    f.ScreenQuad(s, 8, 8, 24, 24, 1.0f);
    f.Present();
    EXPECT_TRUE(Near(f.At(16, 16), c.r, c.g, c.b)) << "filter " << c.filter;
  }
  // This texture came straight from the device through NewTexture, so the test gives up its own
  // reference.
  t->Release();
}

TEST_P(Draw, BlendPairs) {
  // Source colour (R 1, G 0.5, B 0, A 0.5) over a destination of (0.5, 0.5, 0.5).
  struct Case {
    uint32_t src, dst;
    int r, g, b;
  };
  // Results are source * src factor + destination * dst factor, clamped to 1. For (6, 7) red is 1
  // * 0.5 + 0.5 * 0.5 = 0.75, or 191. For (1, 1) red and green reach the limit. (4, 0) and (0, 2)
  // both come to source times destination, so green is 0.5 * 0.5 = 0.25, or 64.
  for (const Case& c : {Case{1, 0, 255, 128, 0}, Case{6, 7, 191, 128, 64}, Case{1, 1, 255, 255, 128},
                        Case{4, 0, 128, 64, 0}, Case{0, 2, 128, 64, 0}}) {
    f.Clear(0xFF808080);
    OddiShader* s = f.Shader(0x80FF8000);
    s->SetBlendFactors(c.src, c.dst);
    f.ViewQuad(s, -1, -1, 1, 1, 1);
    f.Present();
    EXPECT_TRUE(Near(f.At(32, 24), c.r, c.g, c.b)) << c.src << "," << c.dst;
  }
}

TEST_P(Draw, AlphaTestDropsColourAndDepthBelowTheReference) {
  struct Case {
    uint32_t alpha;  // texel alpha byte
    float ref;
    bool drawn;
  };
  // Byte 0x80 is about 0.5, so the same texel passes a reference of 0.2 and fails one of 0.7.
  for (const Case& c : {Case{0x00, 0.2f, false}, Case{0xFF, 0.2f, true}, Case{0x80, 0.2f, true},
                        Case{0x80, 0.7f, false}}) {
    // The third case leaves a white centre. If it stayed, the fourth case, where the quad is
    // dropped, would read as drawn.
    f.Clear();
    f.rc->EnableState(kOddiStateZBuffer, 1);
    f.rc->SetAlphaRef(c.ref);
    f.rc->SetTextureBlend(kOddiTexBlendModulate);
    OddiShader* s = f.Shader();
    s->SetTexture(f.Texture32(1, 1, {c.alpha << 24 | 0xFFFFFF}));
    s->SetShaderOption(4, 1);
    f.ViewQuad(s, -1, -1, 1, 1, 1);
    f.ViewQuad(f.Shader(0xFF0000FF), -1, -1, 1, 1, 2);  // farther: shows only where nothing was written
    f.Present();
    // Red separates the two quads: the textured one is white and the farther one has no red. A
    // drawn case therefore also shows that the near quad's depth held the blue one back.
    EXPECT_EQ(f.At(32, 24).r > 128, c.drawn) << c.alpha << " " << c.ref;
  }
}

TEST_P(Draw, VertexColoursFollowTheShaderSwitch) {
  std::vector<uint32_t> colours(4, 0xFF00FF00);
  // The colour stream is bound once, ahead of the positions, and stays in place through the later
  // SetStream calls: the first draw has to ignore it and the second has to use it.
  f.rc->SetStream(kOddiStreamColour, colours.data(), 4, 4);
  std::vector<float> pos = {-1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
  std::vector<uint32_t> idx = {0, 1, 2, 3};
  OddiShader* s = f.Shader(0xFFFF0000);
  f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 4);
  f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 16, 1);
  f.rc->DrawPrimitives(s, kOddiPrimQuads, 1);
  f.Present();
  EXPECT_TRUE(Near(f.At(32, 24), 255, 0, 0));
  // From here the colour comes from the vertices instead of the shader, so red turns to green with
  // the same geometry.
  s->SetShaderSwitch(1);
  f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 4);
  f.rc->DrawPrimitives(s, kOddiPrimQuads, 1);
  f.Present();
  EXPECT_TRUE(Near(f.At(32, 24), 0, 255, 0));
}

TEST_P(Draw, QuadColourEscapeAppliesOnlyToSoftwareKinds) {
  OddiQuad q{};
  const float corners[4][3] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 3; ++i) q.position[k][i] = corners[k][i];
    q.colour[k] = 0xFF00FF00;
  }
  f.rc->Escape(kOddiEscQuadColour, 0xFFFF0000);
  f.rc->DrawQuad(f.Shader(), &q);
  f.Present();
  // The escape colour replaces the corner colours and does not multiply them, since red times
  // green would be black. The other kind keeps the quad's own green.
  if (f.kind == kOddiKindSoftware) EXPECT_TRUE(Near(f.At(32, 24), 255, 0, 0));
  else EXPECT_TRUE(Near(f.At(32, 24), 0, 255, 0));
  // 0xFFFFFFFF switches the override off. Taken as a colour it would turn the quad white, but
  // green is expected on both kinds.
  f.rc->Escape(kOddiEscQuadColour, 0xFFFFFFFF);
  f.rc->DrawQuad(f.Shader(), &q);
  f.Present();
  EXPECT_TRUE(Near(f.At(32, 24), 0, 255, 0));
}

TEST_P(Draw, StrideZeroIndexRecordRepeatsTheFirstPrimitive) {
  std::vector<float> pos = {-1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
  std::vector<uint32_t> idx = {0, 1, 2, 3};
  OddiShader* s = f.Shader(0xFF202020);
  s->SetBlendFactors(kOddiBlendOne, kOddiBlendOne);
  f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 4);
  // With a stride of 0 every primitive reads the same record, so a count of 1 does not cut the
  // draw short.
  f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 0, 1);
  f.rc->DrawPrimitives(s, kOddiPrimQuads, 3);  // three additive copies
  f.Present();
  // Each copy adds 0x20 to black, so three give 0x60. A single copy would leave 0x20.
  EXPECT_TRUE(Near(f.At(32, 24), 0x60, 0x60, 0x60));
}

TEST_P(Draw, SequentialDrawTakesFourVerticesPerQuad) {
  std::vector<float> pos = {-1, -1, 1, 0, -1, 1, 0, 0, 1, -1, 0, 1,  // top-left quarter
                            0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};      // bottom-right quarter
  f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 8);
  // Eight vertices at four per quad make two quads, and the remaining three requests have no
  // vertices to read.
  f.rc->DrawSequential(f.Shader(), kOddiPrimQuads, 5);  // more than the stream holds: two drawn
  f.Present();
  EXPECT_GT(f.At(8, 8).r, 128);
  EXPECT_GT(f.At(56, 40).r, 128);
  // The top-right quarter belongs to neither quad, so it would light up if vertices were grouped
  // across the quad boundary.
  EXPECT_EQ(f.At(56, 8).r, 0);
}

TEST_P(Draw, ScreenQuadsUsePixelsAndVertexColours) {
  const uint32_t colours[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
  f.ScreenQuad(f.Shader(0xFFFF0000), 8, 8, 24, 16, 1.0f, colours);
  f.Present();
  // Blue has to come from the vertex colours, as the shader is red. The rectangle's right and
  // bottom are exclusive: 8 to 24 fills columns 8 to 23, and 8 to 16 fills rows 8 to 15.
  EXPECT_TRUE(Near(f.At(8, 8), 0, 0, 255));
  EXPECT_TRUE(Near(f.At(23, 15), 0, 0, 255));
  EXPECT_TRUE(Near(f.At(7, 8), 0, 0, 0));
  EXPECT_TRUE(Near(f.At(24, 15), 0, 0, 0));
  EXPECT_TRUE(Near(f.At(8, 16), 0, 0, 0));
}

TEST_P(Draw, StripAndPreTransformedPolygon) {
  const float pos[4 * 3] = {-1, -1, 1, 1, -1, 1, -1, 0, 1, 1, 0, 1};  // the top half
  OddiStripVertex v[4] = {{0xFF00FF00, 0, 0, 0}, {0xFF00FF00, 0, 0, 0}, {0xFF00FF00, 0, 0, 0}, {0xFF00FF00, 0, 0, 0}};
  // Taken in plain order, the strip's second triangle winds opposite to its first. The driver has
  // to allow for that, or culling would remove half of the strip.
  f.rc->SetCullMode(kOddiCullNormal);  // both strip triangles keep one winding
  f.rc->DrawStrip(f.Shader(), pos, v, 4);
  // Positions here are already screen pixels, covering rows 24 to 47, so no projection applies.
  // The corners run clockwise, the winding that this cull mode keeps.
  const OddiTLVertex tl[4] = {{0, 24, 0.5f, 1, 0xFF0000FF, 0, 0, 0}, {64, 24, 0.5f, 1, 0xFF0000FF, 0, 0, 0},
                              {64, 48, 0.5f, 1, 0xFF0000FF, 0, 0, 0}, {0, 48, 0.5f, 1, 0xFF0000FF, 0, 0, 0}};
  f.rc->DrawTLPolygon(f.Shader(), tl, 4);
  f.Present();
  // The strip's diagonal runs from the top right to row 24 at the left, so (10, 5) lies in the
  // first triangle and (54, 20) in the second.
  EXPECT_TRUE(Near(f.At(10, 5), 0, 255, 0));
  EXPECT_TRUE(Near(f.At(54, 20), 0, 255, 0));
  EXPECT_TRUE(Near(f.At(32, 40), 0, 0, 255));
}

TEST_P(Draw, PrepareVerticesWithIndexBase) {
  // Vertices 4..7 are the quad; indices 0..3 reach them through the base.
  std::vector<float> pos = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, -0.5f, -0.5f, 0, 0.5f, -0.5f, 0,
                            0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
  std::vector<uint32_t> idx = {0, 1, 2, 3};
  f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 8);
  // Twelve floats hold three rows of the 3x3 part and then the translation, so the last one moves
  // the quad along z.
  const float moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1};  // pushed to z = 1
  f.rc->SetWorldMatrix(moved);
  // Transforms vertices from 4 on with the matrix set at this moment. The later draw has to reuse
  // those results, which is why the matrix can change in between.
  f.rc->PrepareVertices(4, 100);  // clamped to the stream
  const float far[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -50};  // behind the camera if used
  f.rc->SetWorldMatrix(far);
  // Index 0 now reads vertex 4. If the base were ignored, the record would name vertices 0 to 3,
  // which all share one point and cover nothing.
  f.rc->Escape(kOddiEscIndexBase, 4);
  f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 16, 1);
  f.rc->DrawPrimitives(f.Shader(), kOddiPrimQuads, 1);
  f.rc->Escape(kOddiEscIndexBase, 0);
  f.Present();
  EXPECT_GT(f.At(32, 24).r, 128);
}

TEST_P(Draw, JointRangesTakeTheirOwnMatrices) {
  // Two quads sharing a stream: vertices 0..3 the left box half, 4..7 the right.
  std::vector<float> pos = {-0.5f, -0.5f, 0, 0, -0.5f, 0, 0, 0.5f, 0, -0.5f, 0.5f, 0,
                            0, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0};
  std::vector<uint32_t> idx = {0, 1, 2, 3, 4, 5, 6, 7};
  f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 8);
  const float left[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -0.4f, 1};  // raised
  const float right[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0.4f, 1};  // lowered
  f.rc->SetWorldMatrix(left);
  // Joint applies the current world matrix to its vertex range, so each matrix has to be set just
  // before its own call. Both ranges are then drawn together.
  f.rc->Joint(0, 4);
  f.rc->SetWorldMatrix(right);
  f.rc->Joint(4, 4);
  f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 16, 2);
  f.rc->DrawPrimitives(f.Shader(), kOddiPrimQuads, 2);
  f.Present();
  // The left half spans y -0.9 to 0.1 at z = 1, or rows 2 to 26, and the right half -0.1 to 0.9,
  // or rows 22 to 45. With one shared matrix, one of the four probes would fail.
  EXPECT_GT(f.At(24, 4).r, 128);   // the left half reaches the top
  EXPECT_EQ(f.At(24, 40).r, 0);
  EXPECT_GT(f.At(40, 40).r, 128);  // the right half reaches the bottom
  EXPECT_EQ(f.At(40, 4).r, 0);
}

TEST_P(Draw, LitShaderDarkensWhenTurnedFromTheLight) {
  std::vector<float> pos = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  std::vector<float> nrm = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};  // facing the camera
  std::vector<uint32_t> idx = {0, 1, 2, 3};
  f.rc->EnableState(kOddiStateLighting, 1);
  const uint32_t ambient = 0xFF202020;
  f.rc->SetAmbient(&ambient);
  f.rc->EnableLight(0, 1);
  f.rc->SetLightColour(0, 0xFFFFFFFF);
  const float toward[3] = {0, 0, 1};  // travelling away from the camera: full on the quad
  f.rc->SetLightVector(0, toward);
  OddiShader* s = f.Shader();
  s->SetShaderMode(2);
  // Redraws the same quad under matrix m and returns the red value at the centre, which lies on
  // the quad for both matrices used because they turn it about its own middle.
  auto draw = [&](const float* m) {
    f.Clear();
    f.rc->SetWorldMatrix(m);
    f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 4);
    f.rc->SetStream(kOddiStreamNormal, nrm.data(), 12, 4);
    f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 16, 1);
    f.rc->DrawPrimitives(s, kOddiPrimQuads, 1);
    f.Present();
    return f.At(32, 24).r;
  };
  const float facing[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 2};
  // The light travels straight against the normals, so the diffuse part is 1 and the sum with
  // ambient saturates.
  EXPECT_GT(draw(facing), 240);
  // Turned 60 degrees about y: the light arrives in the quad's local space.
  const float c = 0.5f, sn = std::sqrt(3.0f) / 2;
  const float turned[12] = {c, 0, -sn, 0, 1, 0, sn, 0, c, 0, 0, 2};
  const float local[3] = {toward[0] * c + toward[2] * sn, 0, -toward[0] * sn + toward[2] * c};
  f.rc->SetLightVector(0, local);
  const int dim = draw(turned);
  // The normals have only a z part, so the light's local z of 0.5 sets the diffuse share: 0.5 *
  // 255 is about 128, plus the ambient 0x20, or 32.
  EXPECT_NEAR(dim, 32 + 128, 12);  // ambient 0.125 + cos 60
  // Lighting is still enabled on the context, so the return to full white comes from the shader's
  // mode alone.
  s->SetShaderMode(0);  // unlit
  EXPECT_GT(draw(turned), 240);
}

TEST_P(Draw, FogFadesToItsColourWithViewDistance) {
  const uint32_t fog = 0xFF0000FF;
  f.rc->SetFog(1, 10.0f, 20.0f, &fog);
  f.rc->EnableState(kOddiStateFog, 1);
  f.ViewQuad(f.Shader(0xFFFF0000), -5, -5, 0, 5, 5);      // before the fog
  // At z = 15 the fog share is (15 - 10) / (20 - 10) = 0.5, which mixes red and blue evenly to 128
  // each. The quad fills the right half of the screen.
  f.ViewQuad(f.Shader(0xFFFF0000), 0, -15, 15, 15, 15);   // half way
  f.Present();
  EXPECT_TRUE(Near(f.At(16, 24), 255, 0, 0));
  EXPECT_TRUE(Near(f.At(48, 24), 128, 0, 128));
}

TEST_P(Draw, ClearsViewportAndClipLimitDrawing) {
  f.rc->SetViewport(0.25f, 0.25f, 0.5f, 0.5f);  // columns 16..47, rows 12..35
  // The clear is confined to the viewport as well, which is why column 15 stays black.
  f.Clear(0xFFFFFFFF);
  f.Present();
  EXPECT_TRUE(Near(f.At(16, 12), 255, 255, 255));
  EXPECT_TRUE(Near(f.At(15, 12), 0, 0, 0));
  f.ScreenQuad(f.Shader(0xFFFF0000), 0, 0, 64, 48, 1);
  f.Present();
  EXPECT_TRUE(Near(f.At(47, 35), 255, 0, 0));
  EXPECT_TRUE(Near(f.At(48, 35), 0, 0, 0));
  // The full viewport has to return before the next Clear, or the area outside the old one would
  // not be cleared.
  f.rc->SetViewport(0, 0, 1, 1);
  f.Clear();
  // The values are left, top, right and bottom, with right and bottom exclusive. After clamping,
  // columns 0 to 19 and rows 10 to 47 remain. The rectangle takes effect through the 2D clip state
  // enabled next.
  f.rc->SetClipRect2D(-100, 10, 20, 5000);  // clamped to the screen
  f.rc->EnableState(kOddiState2DClip, 1);
  f.ScreenQuad(f.Shader(0xFF00FF00), 0, 0, 64, 48, 1);
  f.Present();
  EXPECT_TRUE(Near(f.At(0, 47), 0, 255, 0));
  EXPECT_TRUE(Near(f.At(19, 10), 0, 255, 0));
  EXPECT_TRUE(Near(f.At(20, 10), 0, 0, 0));
  EXPECT_TRUE(Near(f.At(5, 9), 0, 0, 0));
}

// Points behind the eye have a negative z and would project to the wrong side: y = 1 at z = -1
// gives row 0. Clipping has to cut the quad before the divide, and the empty row 30 shows that
// nothing is smeared above the far edge.
TEST_P(Draw, QuadCrossingTheNearPlaneIsClipped) {
  // A floor from z = -1 (behind) to z = 3, below the eye.
  std::vector<float> pos = {-2, 1, -1, 2, 1, -1, 2, 1, 3, -2, 1, 3};
  std::vector<uint32_t> idx = {0, 1, 2, 3};
  f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 4);
  f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 16, 1);
  f.rc->DrawPrimitives(f.Shader(), kOddiPrimQuads, 1);
  f.Present();
  EXPECT_GT(f.At(32, 47).r, 128);  // y/z = 2 at the near plane: below the screen, so the bottom row
  EXPECT_GT(f.At(32, 33).r, 128);  // y/z = 1/3 at the far edge: row 32
  EXPECT_EQ(f.At(32, 30).r, 0);
}

TEST_P(Draw, BadArtIsSkippedNotDrawn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Vertices 0 to 3 form a good quad, so a black centre means the whole primitive was dropped
  // because of one bad corner. Vertex 4 is not a number; vertex 5 is finite, but x/z = 1e60 is
  // beyond float range.
  std::vector<float> pos = {-1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1, nan, 0, 1, 1e30f, 1e30f, 1e-30f};
  f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 6);
  struct Case {
    uint32_t record[4];
    uint32_t base;
  };
  for (const Case& c : {Case{{0, 1, 2, 99}, 0},            // outside the stream
                        Case{{0, 1, 2, 4}, 0},             // a non-finite corner
                        Case{{0, 1, 2, 0xFFFFFFFF}, 0},
                        Case{{0, 1, 2, 3}, 0x7FFFFFFF}}) {  // the base pushes every index out
    f.rc->SetStream(kOddiStreamPositionIndex, c.record, 16, 1);
    f.rc->Escape(kOddiEscIndexBase, intptr_t(c.base));
    f.rc->DrawPrimitives(f.Shader(), kOddiPrimQuads, 1);
    f.Present();
    EXPECT_EQ(f.At(32, 24).r, 0) << c.record[3];
  }
  // Otherwise the last case's base would push the indices below out of the stream and they would
  // never reach vertex 5.
  f.rc->Escape(kOddiEscIndexBase, 0);
  // Enormous coordinates, more primitives than records and huge ranges stay bounded.
  const uint32_t huge[8] = {0, 1, 5, 5, 5, 4, 3, 5};
  f.rc->SetStream(kOddiStreamPositionIndex, huge, 16, 2);
  f.rc->DrawPrimitives(f.Shader(), kOddiPrimTriangles, 50);
  // 3 + 0xFFFFFFFF wraps to 2 in 32 bits, so the range has to be limited without trusting that
  // sum. The calls from here on have no pixel checks; the test passes if they return.
  f.rc->Joint(3, 0xFFFFFFFF);
  f.rc->DrawSequential(f.Shader(), kOddiPrimTriangles, 0xFFFFFFFF);
  // 3e38 is just below the largest float, about 3.4e38, so the product of two such coordinates
  // overflows to infinity.
  OddiTLVertex tl[3] = {{0, 0, 0.5f, 1, 0, 0, 0, 0}, {3e38f, 0, 0.5f, 1, 0, 0, 0, 0}, {0, -3e38f, 0.5f, 1, 0, 0, 0, 0}};
  f.rc->DrawTLPolygon(f.Shader(), tl, 3);
  // The same triangle as outlines, since an edge this long cannot be walked pixel by pixel to its
  // end.
  f.rc->SetFillMode(kOddiFillWire);
  f.rc->DrawTLPolygon(f.Shader(), tl, 3);
}

TEST_P(Draw, DebugTextStaysInItsCells) {
  f.rc->DrawText("H1", 4, 4, 0xFFFFFFFF);
  f.rc->DrawText("clipped off the edge", 60, 44, 0xFFFFFFFF);
  f.rc->DrawText("x", -4, -4, 0xFFFFFFFF);
  f.Present();
  int inside = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Two characters of 8x8 pixels from (4, 4) cover columns 4 to 19 and rows 4 to 11. The other
      // two strings may light only the 4x4 parts of their cells that remain on screen.
      const bool cell = x >= 4 && x < 20 && y >= 4 && y < 12;
      const bool edge = x >= 60 && y >= 44;
      const bool corner = x < 4 && y < 4;
      if (f.At(x, y).r > 128) {
        EXPECT_TRUE(cell || edge || corner) << x << "," << y;
        inside += cell;
      }
    }
  }
  // The loop alone would pass on an empty screen, so a minimum of lit pixels shows that the text
  // was really drawn.
  EXPECT_GT(inside, 10);
  EXPECT_GT(f.At(5, 5).r, 128);  // H's left stroke
}
