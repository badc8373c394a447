/*
 * Builds 4x3 transforms, combines them and applies them to points, and keeps a stack of them for
 * nested transforms. The MatrixSet functions and MatrixFromForwardUp write just their own part of
 * a matrix, while the other builders fill all twelve floats, often by calling a MatrixSet function
 * and then clearing the translation. tMatrixStack sits on top of these free functions: its
 * rotations build a temporary matrix and pass it to Multiply, while translation and scaling edit
 * the top entry directly.
 */
#include "opal3d/matrix.h"

#include <cmath>
#include <cstring>

#include "opal3d/engine_debug.h"

namespace opal3d {
namespace {

inline float Sin(uint16_t a) { return core::FastSin(a); }
// The angle is widened before the quarter turn is added, so 65535 reaches FastSin as 81919 instead
// of wrapping at 16 bits.
inline float Cos(uint16_t a) { return core::FastSin(static_cast<int32_t>(a) + 16384); }

// Leaves floats 9 to 11 alone, so a caller building a whole matrix must write the translation
// itself. The values arrive as copies, which lets MatrixTranspose3x3 pass elements of the matrix
// being overwritten.
void SetRows(Matrix* m, float a0, float a1, float a2, float b0, float b1, float b2, float c0, float c1,
             float c2) {
  float* f = m->m;
  f[0] = a0, f[1] = a1, f[2] = a2;
  f[3] = b0, f[4] = b1, f[5] = b2;
  f[6] = c0, f[7] = c1, f[8] = c2;
}

void ZeroTranslation(Matrix* m) { m->m[9] = m->m[10] = m->m[11] = 0.0f; }

}  // namespace

void MatrixIdentity(Matrix* out) {
  SetRows(out, 1, 0, 0, 0, 1, 0, 0, 0, 1);
  ZeroTranslation(out);
}

// With a = 16384 (s = 1, c = 0) row 1 becomes (0, 0, 1) and row 2 (0, -1, 0): +y turns to +z and
// +z to -y.
void MatrixRotationX(uint16_t a, Matrix* out) {
  float s = Sin(a), c = Cos(a);
  SetRows(out, 1, 0, 0, 0, c, s, 0, -s, c);
  ZeroTranslation(out);
}

void MatrixRotationY(uint16_t a, Matrix* out) {
  ZeroTranslation(out);
  MatrixSetRotationY(a, out);
}

void MatrixRotationZ(uint16_t a, Matrix* out) {
  float s = Sin(a), c = Cos(a);
  SetRows(out, c, s, 0, -s, c, 0, 0, 0, 1);
  ZeroTranslation(out);
}

void MatrixSetRotationY(uint16_t a, Matrix* m) {
  float s = Sin(a), c = Cos(a);
  SetRows(m, c, 0, -s, 0, 1, 0, s, 0, c);
}

// The product is written out by hand. Row 0 has no ax term because the X turn comes first and
// leaves the x axis where it is.
void MatrixSetRotationXYZ(uint16_t ax, uint16_t ay, uint16_t az, Matrix* m) {
  float sx = Sin(ax), cx = Cos(ax), sy = Sin(ay), cy = Cos(ay), sz = Sin(az), cz = Cos(az);
  SetRows(m, cy * cz, cy * sz, -sy,                                  //
          sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy,   //
          cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy);
}

// Here the Y turn comes first, so row 1, the image of the y axis, has no ay term.
void MatrixSetRotationYZX(uint16_t ax, uint16_t ay, uint16_t az, Matrix* m) {
  float sx = Sin(ax), cx = Cos(ax), sy = Sin(ay), cy = Cos(ay), sz = Sin(az), cz = Cos(az);
  SetRows(m, cy * cz, cx * cy * sz + sx * sy, sx * cy * sz - cx * sy,  //
          -sz, cx * cz, sx * cz,                                       //
          sy * cz, cx * sy * sz - sx * cy, sx * sy * sz + cx * cy);
}

void MatrixRotationXYZ(uint16_t ax, uint16_t ay, uint16_t az, Matrix* out) {
  MatrixSetRotationXYZ(ax, ay, az, out);
  ZeroTranslation(out);
}

void MatrixRotationYZX(uint16_t ax, uint16_t ay, uint16_t az, Matrix* out) {
  MatrixSetRotationYZX(ax, ay, az, out);
  ZeroTranslation(out);
}

void MatrixTranslation(float x, float y, float z, Matrix* out) {
  SetRows(out, 1, 0, 0, 0, 1, 0, 0, 0, 1);
  MatrixSetTranslation(x, y, z, out);
}

void MatrixTranslationV(const Vec3& v, Matrix* out) { MatrixTranslation(v.x, v.y, v.z, out); }

void MatrixScaling(float x, float y, float z, Matrix* out) {
  SetRows(out, x, 0, 0, 0, y, 0, 0, 0, z);
  ZeroTranslation(out);
}

void MatrixSetTranslation(float x, float y, float z, Matrix* m) {
  m->m[9] = x;
  m->m[10] = y;
  m->m[11] = z;
}

void MatrixSetTranslationV(const Vec3& v, Matrix* m) { MatrixSetTranslation(v.x, v.y, v.z, m); }

void MatrixGetTranslation(const Matrix& m, Vec3* out) { *out = Vec3{m.m[9], m.m[10], m.m[11]}; }

void MatrixCopy(const Matrix& src, Matrix* dst) { std::memcpy(dst->m, src.m, sizeof src.m); }

void MatrixYawFromDirection(const Vec3& d, Matrix* m) {
  float len = std::sqrt(d.x * d.x + d.z * d.z);
  if (len == 0.0f) return;
  m->m[0] = d.z / len;
  m->m[2] = -d.x / len;
  m->m[6] = d.x / len;
  m->m[8] = d.z / len;
}

void MatrixFromForwardUp(const Vec3& forward, const Vec3& up, Matrix* out) {
  Vec3 f, side, upCross, s, u;
  core::Vec3Normalize(f, forward);
  core::Vec3Cross(side, up, forward);
  core::Vec3Normalize(s, side);
  // Row 1 is derived from forward and side instead of taken from up, so an up that is not
  // perpendicular to forward still gives perpendicular rows. An up parallel to forward defines no
  // side.
  core::Vec3Cross(upCross, forward, side);
  core::Vec3Normalize(u, upCross);
  SetRows(out, s.x, s.y, s.z, u.x, u.y, u.z, f.x, f.y, f.z);
}

void MatrixMultiply(const Matrix& A, const Matrix& B, Matrix* out) {
  const float* a = A.m;
  const float* b = B.m;
  float* o = out->m;
  // Row 3 is a's translation; it is turned by b's rows like the axes, and b's own translation is
  // added after the loop.
  for (int r = 0; r < 4; ++r) {
    const float x = a[r * 3], y = a[r * 3 + 1], z = a[r * 3 + 2];
    o[r * 3 + 0] = x * b[0] + y * b[3] + z * b[6];
    o[r * 3 + 1] = x * b[1] + y * b[4] + z * b[7];
    o[r * 3 + 2] = x * b[2] + y * b[5] + z * b[8];
  }
  o[9] += b[9];
  o[10] += b[10];
  o[11] += b[11];
}

// Transposing undoes the rotation only when the rows are perpendicular and of unit length. The new
// translation is minus the old one dotted with each row: a quarter turn about z with translation
// (5, 0, 0) gives (0, 5, 0). out must not be M, whose rows are read again after out's are written.
void MatrixInverse(const Matrix& M, Matrix* out) {
  const float* m = M.m;
  float* o = out->m;
  SetRows(out, m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]);
  const float tx = m[9], ty = m[10], tz = m[11];
  o[9] = -(tx * m[0] + ty * m[1] + tz * m[2]);
  o[10] = -(tx * m[3] + ty * m[4] + tz * m[5]);
  o[11] = -(tx * m[6] + ty * m[7] + tz * m[8]);
}

void MatrixTranspose3x3(const Matrix& M, Matrix* out) {
  const float* m = M.m;
  SetRows(out, m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]);
  out->m[9] = m[9];
  out->m[10] = m[10];
  out->m[11] = m[11];
}

void TransformPoint(const Vec3& p, const Matrix& M, Vec3* out) {
  const float* m = M.m;
  // Copied first so that out may be the same vector as p.
  const float x = p.x, y = p.y, z = p.z;
  out->x = x * m[0] + y * m[3] + z * m[6] + m[9];
  out->y = x * m[1] + y * m[4] + z * m[7] + m[10];
  out->z = x * m[2] + y * m[5] + z * m[8] + m[11];
}

namespace {

// Separate input and output arrays, so the loop can be vectorised.
void TransformPointsApart(const Vec3* __restrict points, int count, const Matrix& M, Vec3* __restrict out) {
  // M is not marked restrict, so its floats go into locals; otherwise each write to out might
  // force them to be reloaded.
  const float m0 = M.m[0], m1 = M.m[1], m2 = M.m[2], m3 = M.m[3], m4 = M.m[4], m5 = M.m[5], m6 = M.m[6],
              m7 = M.m[7], m8 = M.m[8], tx = M.m[9], ty = M.m[10], tz = M.m[11];
  for (int i = 0; i < count; ++i) {
    const float x = points[i].x, y = points[i].y, z = points[i].z;
    out[i].x = x * m0 + y * m3 + z * m6 + tx;
    out[i].y = x * m1 + y * m4 + z * m7 + ty;
    out[i].z = x * m2 + y * m5 + z * m8 + tz;
  }
}

}  // namespace

void TransformPoints(const Vec3* points, int count, const Matrix& M, Vec3* out) {
  if (count <= 0) return;
  // Ranges that merely touch count as apart: with count 4, out = points + 4 takes the fast path
  // and points + 3 does not.
  if (out + count <= points || points + count <= out) {
    TransformPointsApart(points, count, M, out);
    return;
  }
  // Overlapping (or in place): point by point, each read whole before it is written.
  for (int i = 0; i < count; ++i) TransformPoint(points[i], M, &out[i]);
}

void MatrixScale3x3(float x, float y, float z, Matrix* m) {
  float* f = m->m;
  f[0] *= x, f[1] *= x, f[2] *= x;
  f[3] *= y, f[4] *= y, f[5] *= y;
  f[6] *= z, f[7] *= z, f[8] *= z;
}

// The rows are combined as by a turn of -a, but the translation turns by +a. That equals applying
// the X rotation after a transform whose 3x3 part is stored transposed, so it is not
// interchangeable with tMatrixStack::RotateX.
void MatrixRotateX(uint16_t a, Matrix* M) {
  float s = Sin(a), c = Cos(a);
  float* m = M->m;
  for (int k = 0; k < 3; ++k) {
    float r1 = m[3 + k], r2 = m[6 + k];
    m[3 + k] = c * r1 - s * r2;
    m[6 + k] = s * r1 + c * r2;
  }
  float ty = m[10], tz = m[11];
  m[10] = c * ty - s * tz;
  m[11] = s * ty + c * tz;
}

void MatrixRotateY(uint16_t a, Matrix* M) {
  float s = Sin(a), c = Cos(a);
  float* m = M->m;
  // Both old values are held in locals because each new row needs both old rows; the signs follow
  // the same transposed scheme as MatrixRotateX.
  for (int k = 0; k < 3; ++k) {
    float r0 = m[k], r2 = m[6 + k];
    m[k] = c * r0 + s * r2;
    m[6 + k] = c * r2 - s * r0;
  }
  float tx = m[9], tz = m[11];
  m[9] = c * tx + s * tz;
  m[11] = c * tz - s * tx;
}

void Normalize2D(Vec2* out, const Vec2& in) {
  float len = std::sqrt(in.x * in.x + in.y * in.y);
  // A zero vector has no direction, so the x axis is returned and the division by zero avoided.
  if (len == 0.0f) {
    *out = Vec2{1.0f, 0.0f};
    return;
  }
  *out = Vec2{in.x / len, in.y / len};
}

void Scale2D(Vec2* out, const Vec2& in, float s) { *out = Vec2{in.x * s, in.y * s}; }

// ---- tMatrixStack ----

tMatrixStack::tMatrixStack(uint32_t depth) : depth_(depth ? depth : 1), matrices_(new Matrix[depth_]) {
  // Only entry 0 needs a value here, since Push fills each higher entry before it becomes the top.
  // A depth of 0 is raised to 1 so that this entry exists.
  MatrixIdentity(&matrices_[0]);
}

tMatrixStack::~tMatrixStack() { delete[] matrices_; }

void tMatrixStack::Load(const Matrix& m) { MatrixCopy(m, &matrices_[index_]); }

void tMatrixStack::Identity() { MatrixIdentity(&matrices_[index_]); }

void tMatrixStack::Push() {
  // The index stops at depth_ - 1, so a stack of depth 4 takes three pushes.
  if (index_ + 1 >= depth_) {
    EngineDebugPrint("Opal3D warning: tMatrixStack push beyond its depth ignored.\n");
    return;
  }
  MatrixCopy(matrices_[index_], &matrices_[index_ + 1]);
  ++index_;
}

void tMatrixStack::Pop() {
  if (index_ == 0) {
    EngineDebugPrint("Opal3D warning: tMatrixStack pop below its first entry ignored.\n");
    return;
  }
  --index_;
}

void tMatrixStack::Multiply(const Matrix& m) {
  // MatrixMultiply must not write into its own input, so the product is formed here and then
  // copied over the top.
  Matrix result;
  MatrixMultiply(m, matrices_[index_], &result);
  matrices_[index_] = result;
}

void tMatrixStack::RotateX(uint16_t a) {
  Matrix r;
  MatrixRotationX(a, &r);
  Multiply(r);
}

void tMatrixStack::RotateY(uint16_t a) {
  Matrix r;
  MatrixRotationY(a, &r);
  Multiply(r);
}

void tMatrixStack::RotateZ(uint16_t a) {
  Matrix r;
  MatrixRotationZ(a, &r);
  Multiply(r);
}

void tMatrixStack::RotateXYZ(uint16_t ax, uint16_t ay, uint16_t az) {
  Matrix r;
  MatrixRotationXYZ(ax, ay, az, &r);
  Multiply(r);
}

// Gives the same result as multiplying by a translation matrix, which would leave rows 0-2
// unchanged. If the top scales by 2 and translates by (10, 0, 0), v = (1, 0, 0) moves its
// translation to (12, 0, 0).
void tMatrixStack::TranslateV(const Vec3& v) {
  Matrix& top = matrices_[index_];
  Vec3 t;
  // The qualifier is needed because the member TransformPoint hides the free function.
  opal3d::TransformPoint(v, top, &t);
  MatrixSetTranslationV(t, &top);
}

void tMatrixStack::Translate(float x, float y, float z) { TranslateV(Vec3{x, y, z}); }

void tMatrixStack::Scale(float x, float y, float z) { MatrixScale3x3(x, y, z, &matrices_[index_]); }

void tMatrixStack::ScaleV(const Vec3& v) { Scale(v.x, v.y, v.z); }

void tMatrixStack::ScaleUniform(float s) { Scale(s, s, s); }

// The pointer stays on this entry: after a Push it addresses the saved matrix below the new top.
Matrix* tMatrixStack::Top() { return &matrices_[index_]; }

void tMatrixStack::TransformPoint(const Vec3& p, Vec3* out) { opal3d::TransformPoint(p, matrices_[index_], out); }

}  // namespace opal3d
