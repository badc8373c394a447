// One case per draw call of the driver interface.
#include <cmath>
#include <limits>
#include <vector>

#include "conformance/conformance.h"

namespace oddi_test {

namespace {

// Every pixel of [x0, x1) x [y0, y1) holds one additive grey copy (128), every
// other pixel is black.
void ExpectCoveredOnce(const Frame& f, int x0, int y0, int x1, int y1) {
  const Rgb once = f.At(x0, y0);
  EXPECT_TRUE(Near(once, 128, 128, 128, 4));
  int wrong = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
      const Rgb p = f.At(x, y);
      if (!Near(p, in ? once.r : 0, in ? once.g : 0, in ? once.b : 0, 0))
        ADD_FAILURE() << "pixel " << x << "," << y << (++wrong > 20 ? " (and more)" : "");
      if (wrong > 20) return;
    }
  }
}

}  // namespace

TEST_P(Conformance, IndexedTrianglesShareAnEdgeWithoutGapsOrOverlap) {
  // Two triangles splitting a square of 24x24 pixels from (16.3, 12.3) along its
  // diagonal, added onto black: a pixel drawn twice would be twice as bright, one
  // missed would stay black. The diagonal runs exactly through 24 pixel centres,
  // each of which the fill rule gives to exactly one triangle.
  const float x0 = (16.3f - 32) / 32, x1 = (40.3f - 32) / 32, y0 = (12.3f - 24) / 24, y1 = (36.3f - 24) / 24;
  const std::vector<float> pos = {x0, y0, 1, x1, y0, 1, x1, y1, 1, x0, y1, 1};
  const std::vector<uint32_t> idx = {0, 1, 2, 0, 2, 3, 0, 0};
  OddiShader* s = f.Shader(0xFF808080);
  s->SetBlendFactors(kOddiBlendOne, kOddiBlendOne);
  f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 4);
  f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 16, 2);
  f.rc->DrawPrimitives(s, kOddiPrimTriangles, 2);
  f.Present();
  ExpectCoveredOnce(f, 16, 12, 40, 36);
  Check("indexed_triangles");
}

TEST_P(Conformance, StrideZeroIndexRecordRepeatsTheFirstPrimitive) {
  // The ice markings draw many copies through one record: three additive copies here.
  const std::vector<float> pos = {-1, -0.5f, 1, 1, -0.5f, 1, 1, 0.5f, 1, -1, 0.5f, 1};
  const std::vector<uint32_t> idx = {0, 1, 2, 3};
  OddiShader* s = f.Shader(0xFF202020);
  s->SetBlendFactors(kOddiBlendOne, kOddiBlendOne);
  f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 4);
  f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 0, 1);
  f.rc->DrawPrimitives(s, kOddiPrimQuads, 3);
  f.Present();
  EXPECT_TRUE(Near(f.At(32, 24), 0x60, 0x60, 0x60));
  EXPECT_TRUE(Near(f.At(32, 4), 0, 0, 0));
  Check("stride_zero_quads");
}

TEST_P(Conformance, SequentialDrawTakesFourVerticesPerQuad) {
  const std::vector<float> pos = {-1, -1, 1, 0, -1, 1, 0, 0, 1, -1, 0, 1,  // top-left quarter
                                  0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};      // bottom-right quarter
  f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 8);
  f.rc->DrawSequential(f.Shader(0xFFFFFF00), kOddiPrimQuads, 5);  // more than the stream holds: two drawn
  f.Present();
  EXPECT_TRUE(Near(f.At(8, 8), 255, 255, 0));
  EXPECT_TRUE(Near(f.At(56, 40), 255, 255, 0));
  EXPECT_TRUE(Near(f.At(56, 8), 0, 0, 0));
  Check("sequential_quads");
}

TEST_P(Conformance, ScreenQuadsUsePixelsAndVertexColours) {
  const uint32_t colours[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
  f.ScreenQuad(f.Shader(0xFFFF0000), 8, 8, 24, 16, 1.0f, colours);
  f.ScreenQuad(f.Shader(0xFFFF0000), 30.5f, 20.5f, 50.5f, 40.5f, 1.0f);  // no colour stream: the shader's
  f.Present();
  EXPECT_TRUE(Near(f.At(8, 8), 0, 0, 255));
  EXPECT_TRUE(Near(f.At(23, 15), 0, 0, 255));
  EXPECT_TRUE(Near(f.At(7, 8), 0, 0, 0));
  EXPECT_TRUE(Near(f.At(24, 15), 0, 0, 0));
  EXPECT_TRUE(Near(f.At(8, 16), 0, 0, 0));
  // Edges through pixel centres: the top and left ones are drawn, the others not.
  EXPECT_TRUE(Near(f.At(30, 20), 255, 0, 0));
  EXPECT_TRUE(Near(f.At(49, 39), 255, 0, 0));
  EXPECT_TRUE(Near(f.At(50, 30), 0, 0, 0));
  EXPECT_TRUE(Near(f.At(40, 40), 0, 0, 0));
  Check("screen_quads");
  // The two triangles of a screen quad share its diagonal, which here runs
  // through pixel centres: each is drawn once.
  f.Clear();
  OddiShader* grey = f.Shader(0xFF808080);
  grey->SetBlendFactors(kOddiBlendOne, kOddiBlendOne);
  f.ScreenQuad(grey, 32.3f, 8.3f, 64.3f, 40.3f, 1.0f);
  f.Present();
  ExpectCoveredOnce(f, 32, 8, 64, 40);
}

TEST_P(Conformance, DrawQuadInterpolatesItsCornerColours) {
  // Red, green, blue and white corners over the whole screen; the quad is split
  // along the diagonal from corner 0 to corner 2, whose middle is half red, half blue.
  OddiQuad q{};
  const float corners[4][3] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
  const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 3; ++i) q.position[k][i] = corners[k][i];
    q.colour[k] = colours[k];
  }
  f.rc->DrawQuad(f.Shader(0xFF000000), &q);
  f.Present();
  EXPECT_TRUE(Near(f.At(0, 0), 255, 0, 0));
  EXPECT_TRUE(Near(f.At(63, 0), 0, 255, 0));
  EXPECT_TRUE(Near(f.At(63, 47), 0, 0, 255));
  EXPECT_TRUE(Near(f.At(0, 47), 255, 255, 255));
  EXPECT_TRUE(Near(f.At(32, 24), 128, 0, 128));
  Check("draw_quad");
}

TEST_P(Conformance, StripAndPreTransformedQuad) {
  const float pos[4 * 3] = {-1, -1, 1, 1, -1, 1, -1, 0, 1, 1, 0, 1};  // the top half
  OddiStripVertex v[4] = {{0xFF00FF00, 0, 0, 0}, {0xFF00FF00, 0, 0, 0}, {0xFF00FF00, 0, 0, 0}, {0xFF00FF00, 0, 0, 0}};
  f.rc->SetCullMode(kOddiCullNormal);  // both strip triangles keep one winding
  f.rc->DrawStrip(f.Shader(), pos, v, 4);
  // Pixels and a depth value, the specular colour ignored.
  const OddiTLVertex tl[4] = {{0, 24, 0.5f, 1, 0xFF0000FF, 0xFFFFFFFF, 0, 0},
                              {64, 24, 0.5f, 1, 0xFF0000FF, 0xFFFFFFFF, 0, 0},
                              {64, 48, 0.5f, 1, 0xFF0000FF, 0xFFFFFFFF, 0, 0},
                              {0, 48, 0.5f, 1, 0xFF0000FF, 0xFFFFFFFF, 0, 0}};
  f.rc->DrawTLPolygon(f.Shader(), tl, 4);
  f.Present();
  EXPECT_TRUE(Near(f.At(10, 5), 0, 255, 0));
  EXPECT_TRUE(Near(f.At(54, 20), 0, 255, 0));
  EXPECT_TRUE(Near(f.At(32, 40), 0, 0, 255));
  Check("strip_and_pretransformed");
}

TEST_P(Conformance, PrepareVerticesWithIndexBase) {
  // Vertices 4..7 are the quad; indices 0..3 reach them through the base.
  const std::vector<float> pos = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, -0.5f, -0.5f, 0, 0.5f, -0.5f, 0,
                                  0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
  const std::vector<uint32_t> idx = {0, 1, 2, 3};
  f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 8);
  const float moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1};  // pushed to z = 1
  f.rc->SetWorldMatrix(moved);
  f.rc->PrepareVertices(4, 100);  // clamped to the stream
  const float far[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -50};  // behind the camera if used
  f.rc->SetWorldMatrix(far);
  f.rc->Escape(kOddiEscIndexBase, 4);
  f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 16, 1);
  f.rc->DrawPrimitives(f.Shader(), kOddiPrimQuads, 1);
  f.rc->Escape(kOddiEscIndexBase, 0);
  f.Present();
  EXPECT_GT(f.At(32, 24).r, 128);
  EXPECT_EQ(f.At(10, 24).r, 0);
  Check("prepare_vertices_index_base");
}

TEST_P(Conformance, JointRangesSkinTwoHalvesOfABox) {
  // A box seen from the front: vertices 0..3 are the left half, 4..7 the right,
  // each range transformed by its own joint matrix.
  const std::vector<float> pos = {-0.5f, -0.5f, 0, 0, -0.5f, 0, 0, 0.5f, 0, -0.5f, 0.5f, 0,
                                  0, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0};
  const std::vector<uint32_t> idx = {0, 1, 2, 3, 4, 5, 6, 7};
  f.rc->SetStream(kOddiStreamPosition, pos.data(), 12, 8);
  const float left[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -0.4f, 1};  // raised
  const float right[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0.4f, 1};  // lowered
  f.rc->SetWorldMatrix(left);
  f.rc->Joint(0, 4);
  f.rc->SetWorldMatrix(right);
  f.rc->Joint(4, 4);
  f.rc->SetStream(kOddiStreamPositionIndex, idx.data(), 16, 2);
  f.rc->DrawPrimitives(f.Shader(), kOddiPrimQuads, 2);
  f.Present();
  EXPECT_GT(f.At(24, 4).r, 128);  // the left half reaches the top
  EXPECT_EQ(f.At(24, 40).r, 0);
  EXPECT_GT(f.At(40, 40).r, 128);  // the right half reaches the bottom
  EXPECT_EQ(f.At(40, 4).r, 0);
  Check("joint_skinning");
}

TEST_P(Conformance, DebugTextStaysInItsCells) {
  f.rc->DrawText("H1", 4, 4, 0xFFFFFFFF);
  f.rc->DrawText("clipped off the edge", 60, 44, 0xFFFFFF00);
  f.rc->DrawText("x", -4, -4, 0xFFFFFFFF);
  f.rc->DrawText("Ok", 24, 20, 0xFF00FF00);
  f.Present();
  int inside = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool cell = x >= 4 && x < 20 && y >= 4 && y < 12;
      const bool edge = x >= 60 && y >= 44;
      const bool corner = x < 4 && y < 4;
      const bool ok = x >= 24 && x < 40 && y >= 20 && y < 28;
      const Rgb p = f.At(x, y);
      if (p.r > 128 || p.g > 128) {
        EXPECT_TRUE(cell || edge || corner || ok) << x << "," << y;
        inside += cell;
      }
    }
  }
  EXPECT_GT(inside, 10);
  EXPECT_GT(f.At(5, 5).r, 128);  // H's left stroke
  Check("debug_text");
}

TEST_P(Conformance, BadArtIsSkippedNotDrawn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> pos = {-1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1, nan, 0, 1, 1e30f, 1e30f, 1e-30f};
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
  f.rc->Escape(kOddiEscIndexBase, 0);
  Check("bad_art");
  // Enormous coordinates, more primitives than records and huge ranges stay bounded.
  const uint32_t huge[8] = {0, 1, 5, 5, 5, 4, 3, 5};
  f.rc->SetStream(kOddiStreamPositionIndex, huge, 16, 2);
  f.rc->DrawPrimitives(f.Shader(), kOddiPrimTriangles, 50);
  f.rc->Joint(3, 0xFFFFFFFF);
  f.rc->DrawSequential(f.Shader(), kOddiPrimTriangles, 0xFFFFFFFF);
  OddiTLVertex tl[3] = {{0, 0, 0.5f, 1, 0, 0, 0, 0}, {3e38f, 0, 0.5f, 1, 0, 0, 0, 0}, {0, -3e38f, 0.5f, 1, 0, 0, 0, 0}};
  f.rc->DrawTLPolygon(f.Shader(), tl, 3);
  f.rc->SetFillMode(kOddiFillWire);
  f.rc->DrawTLPolygon(f.Shader(), tl, 3);
}

}  // namespace oddi_test
