/*
 * Pins down the conventions of the matrix code by sending vectors and matrices through it. A
 * matrix is 12 floats, three rows of three and then the translation at 9 to 11, and points are row
 * vectors, so in a product the first operand acts first. Angles are 16-bit, with 65536 for a full
 * turn. The stack tests show that tMatrixStack changes its top entry by the same rules, with new
 * operations acting in local space.
 */
#include "opal3d/matrix.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/log.h"

using namespace opal3d;

namespace {

constexpr float kTol = 1e-4f;  // the sine table moves the last bits

void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, kTol);
  EXPECT_NEAR(a.y, b.y, kTol);
  EXPECT_NEAR(a.z, b.z, kTol);
}

void ExpectNear(const Matrix& a, const Matrix& b) {
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(a[i], b[i], kTol) << "float " << i;
}

// Starts from the identity: the Rotate builders turn the matrix they are given.
Matrix Build(void (*f)(uint16_t, Matrix*), uint16_t a) {
  Matrix m;
  MatrixIdentity(&m);
  f(a, &m);
  return m;
}

}  // namespace

TEST(Matrix, QuarterTurnsMapAxes) {
  struct Case {
    const char* what;
    void (*builder)(uint16_t, Matrix*);
    Vec3 in, out;
  } cases[] = {
      {"Y maps +z to +x", MatrixRotationY, {0, 0, 1}, {1, 0, 0}},
      {"Z maps +x to +y", MatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
      {"X maps +y to +z", MatrixRotationX, {0, 1, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vec3 out;
    // 16384 is a quarter of 65536, so 90 degrees; the three cases fix the direction of turning for
    // each axis.
    TransformPoint(c.in, Build(c.builder, 16384), &out);
    ExpectNear(out, c.out);
  }
}

TEST(Matrix, CombinedRotationsReduceToSingleAxes) {
  for (uint16_t a : {uint16_t(0), uint16_t(5000), uint16_t(40000)}) {
    Matrix xyz, yzx;
    MatrixRotationXYZ(a, 0, 0, &xyz);
    ExpectNear(xyz, Build(MatrixRotationX, a));
    // Both builders take their angles in the order x, y, z; the letters in the name give the order
    // in which the turns are applied. Below, (777, 1234, a) thus equals Y by 1234, then Z by a,
    // then X by 777.
    MatrixRotationYZX(0, a, 0, &yzx);
    ExpectNear(yzx, Build(MatrixRotationY, a));
    // The product formula agrees with multiplying the three rotations, X first.
    Matrix rx = Build(MatrixRotationX, a), ry = Build(MatrixRotationY, 1234), rz = Build(MatrixRotationZ, 777);
    Matrix t, product, built;
    MatrixMultiply(rx, ry, &t);
    MatrixMultiply(t, rz, &product);
    MatrixRotationXYZ(a, 1234, 777, &built);
    ExpectNear(built, product);
    // And the Y-first one agrees with Y, then Z, then X, its z terms included.
    Matrix z;
    MatrixRotationYZX(0, 0, a, &z);
    ExpectNear(z, Build(MatrixRotationZ, a));
    Matrix yz, yzxProduct, yzxBuilt;
    MatrixMultiply(Build(MatrixRotationY, 1234), Build(MatrixRotationZ, a), &yz);
    MatrixMultiply(yz, Build(MatrixRotationX, 777), &yzxProduct);
    MatrixRotationYZX(777, 1234, a, &yzxBuilt);
    ExpectNear(yzxBuilt, yzxProduct);
  }
}

// Covers rotation plus translation only; nothing here promises an inverse for a scaled matrix.
TEST(Matrix, InverseOfRigidMatrixUndoesIt) {
  Matrix a, inv, product, identity;
  MatrixRotationXYZ(1000, 20000, 50000, &a);
  MatrixSetTranslation(3, -4, 5, &a);
  MatrixInverse(a, &inv);
  MatrixMultiply(a, inv, &product);
  MatrixIdentity(&identity);
  ExpectNear(product, identity);
}

TEST(Matrix, MultiplyAppliesFirstOperandFirst) {
  Matrix t, r, tr;
  MatrixTranslation(1, 0, 0, &t);
  MatrixRotationY(16384, &r);  // +x goes to -z
  MatrixMultiply(t, r, &tr);
  Vec3 out;
  // The origin moves to (1, 0, 0) and is then turned to (0, 0, -1). In the other order the turn
  // would leave it in place and the result would be (1, 0, 0).
  TransformPoint(Vec3{0, 0, 0}, tr, &out);
  ExpectNear(out, Vec3{0, 0, -1});
}

TEST(Matrix, YawFromVerticalDirectionChangesNothing) {
  Matrix m, before;
  MatrixRotationXYZ(100, 200, 300, &m);
  MatrixSetTranslation(1, 2, 3, &m);
  before = m;
  // A vertical direction has no horizontal part to take a heading from, and normalising that part
  // would divide by zero, so the matrix must stay as it is.
  MatrixYawFromDirection(Vec3{0, 5, 0}, &m);
  ExpectNear(m, before);
  MatrixYawFromDirection(Vec3{3, 0, 4}, &m);
  // (3, 4) has length 5, so the z row becomes (0.6, 0, 0.8) and the x row its perpendicular (0.8,
  // 0, -0.6).
  EXPECT_NEAR(m[6], 0.6f, kTol);
  EXPECT_NEAR(m[8], 0.8f, kTol);
  EXPECT_NEAR(m[0], 0.8f, kTol);
  EXPECT_NEAR(m[2], -0.6f, kTol);
}

TEST(Matrix, FromForwardUpBuildsOrthonormalRows) {
  Matrix m;
  MatrixFromForwardUp(Vec3{0, 0, 2}, Vec3{0, 1, 0}, &m);
  Matrix identity;
  MatrixIdentity(&identity);
  // The forward vector has length 2, so this also proves it is normalised. Only the nine rotation
  // floats are compared.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], identity[i], kTol);
}

// Separate arrays take the vectorised path, the same array the point-by-point one:
// both give what TransformPoint gives for each point.
TEST(Matrix, TransformPointsApartAndInPlaceMatchOnePointAtATime) {
  Matrix m = Build(MatrixRotateY, 5000);
  MatrixScale3x3(1.5f, 0.5f, 2.0f, &m);
  m[9] = 3, m[10] = -4, m[11] = 0.25f;
  std::vector<Vec3> points;
  // 37 is no multiple of 4 or 8, so a path working in groups of either size has points left over
  // to handle.
  for (int i = 0; i < 37; ++i) points.push_back(Vec3{i * 0.5f, 2.0f - i, i * i * 0.125f});
  std::vector<Vec3> expected(points.size());
  for (size_t i = 0; i < points.size(); ++i) TransformPoint(points[i], m, &expected[i]);

  std::vector<Vec3> apart(points.size());
  TransformPoints(points.data(), static_cast<int>(points.size()), m, apart.data());
  std::vector<Vec3> in_place = points;
  TransformPoints(in_place.data(), static_cast<int>(in_place.size()), m, in_place.data());
  for (size_t i = 0; i < points.size(); ++i) {
    for (const Vec3* got : {&apart[i], &in_place[i]}) {
      // Exact equality, not kTol: both paths must round just as TransformPoint does, so a fused
      // multiply-add in only one of them could fail here.
      EXPECT_EQ(got->x, expected[i].x) << i;
      EXPECT_EQ(got->y, expected[i].y) << i;
      EXPECT_EQ(got->z, expected[i].z) << i;
    }
  }
}

TEST(Matrix, TwoDimensionalVectors) {
  Vec2 out;
  // A zero vector has no direction; it yields the unit vector (1, 0) and no division by zero.
  Normalize2D(&out, Vec2{0, 0});
  EXPECT_FLOAT_EQ(out.x, 1.0f);
  EXPECT_FLOAT_EQ(out.y, 0.0f);
  Normalize2D(&out, Vec2{3, 4});
  EXPECT_FLOAT_EQ(out.x, 0.6f);
  EXPECT_FLOAT_EQ(out.y, 0.8f);
  Scale2D(&out, Vec2{3, 4}, 0.5f);
  EXPECT_FLOAT_EQ(out.y, 2.0f);
}

TEST(MatrixStack, PushTranslatePopRestoresTop) {
  tMatrixStack stack(20);
  stack.Identity();
  stack.RotateY(1000);
  Matrix before = *stack.Top();
  // Push copies the top entry, so the translation touches only the copy that Pop discards.
  stack.Push();
  stack.Translate(1, 0, 0);
  stack.Pop();
  ExpectNear(*stack.Top(), before);
}

TEST(MatrixStack, TranslateActsInScaledLocalSpace) {
  tMatrixStack stack(4);
  stack.Identity();
  stack.Scale(2, 2, 2);
  // The new translation goes through the scale already on the stack: 1 * 2 = 2. Applied after the
  // scale it would stay 1.
  stack.Translate(1, 0, 0);
  Vec3 t;
  MatrixGetTranslation(*stack.Top(), &t);
  ExpectNear(t, Vec3{2, 0, 0});
}

TEST(MatrixStack, PushAtLastEntryAndPopAtFirstAreIgnored) {
  platform::SetLogQuiet(true);
  platform::LogCapture capture;
  tMatrixStack stack(2);
  stack.Identity();
  stack.Pop();  // at entry 0
  EXPECT_EQ(stack.Index(), 0u);
  stack.Push();
  stack.Translate(5, 0, 0);
  // The ignored Push leaves the index and the translation of 5 alone, so a single Pop returns to
  // entry 0. With the Pop above, that makes the two warnings counted below.
  stack.Push();  // would write past the last entry
  EXPECT_EQ(stack.Index(), 1u);
  EXPECT_FLOAT_EQ((*stack.Top())[9], 5.0f);
  stack.Pop();
  EXPECT_FLOAT_EQ((*stack.Top())[9], 0.0f);
  platform::SetLogQuiet(false);
  EXPECT_EQ(capture.CountContaining("Opal3D warning: "), 2);
}
