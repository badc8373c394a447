#pragma once
// The engine's transform maths: a 4x3 float matrix (rows 0-2 the images of the x,
// y and z axes, then the translation; points are row vectors, and in a product
// a*b the transform a is applied first), builders on 16-bit angles (65536 per
// turn, cos a = FastSin(a + 16384)), and the general matrix stack.
#include <cstdint>

#include "core/fixed_math.h"

namespace opal3d {

using Vec3 = core::Vec3f;

struct Vec2 {
  float x, y;
};

struct Matrix {
  float m[12];
  float& operator[](int i) { return m[i]; }
  float operator[](int i) const { return m[i]; }
};

void MatrixIdentity(Matrix* out);
void MatrixRotationX(uint16_t a, Matrix* out);
void MatrixRotationY(uint16_t a, Matrix* out);
void MatrixRotationZ(uint16_t a, Matrix* out);
// Rx*Ry*Rz (X first).
void MatrixRotationXYZ(uint16_t ax, uint16_t ay, uint16_t az, Matrix* out);
// Ry*Rz*Rx (Y first).
void MatrixRotationYZX(uint16_t ax, uint16_t ay, uint16_t az, Matrix* out);
void MatrixTranslation(float x, float y, float z, Matrix* out);
void MatrixTranslationV(const Vec3& v, Matrix* out);
void MatrixScaling(float x, float y, float z, Matrix* out);
// Rows 0-2 only; the translation stays.
void MatrixSetRotationY(uint16_t a, Matrix* m);
void MatrixSetRotationXYZ(uint16_t ax, uint16_t ay, uint16_t az, Matrix* m);
void MatrixSetRotationYZX(uint16_t ax, uint16_t ay, uint16_t az, Matrix* m);
void MatrixSetTranslation(float x, float y, float z, Matrix* m);
void MatrixSetTranslationV(const Vec3& v, Matrix* m);
void MatrixGetTranslation(const Matrix& m, Vec3* out);
void MatrixCopy(const Matrix& src, Matrix* dst);
// Points row 2 along the direction in the x-z plane; a vertical direction changes nothing.
void MatrixYawFromDirection(const Vec3& direction, Matrix* m);
// Rows from forward and up; the translation is not written.
void MatrixFromForwardUp(const Vec3& forward, const Vec3& up, Matrix* out);

// out = a*b (a applied first). out must be neither a nor b.
void MatrixMultiply(const Matrix& a, const Matrix& b, Matrix* out);
// Inverse of a rigid matrix.
void MatrixInverse(const Matrix& m, Matrix* out);
void MatrixTranspose3x3(const Matrix& m, Matrix* out);
void TransformPoint(const Vec3& p, const Matrix& m, Vec3* out);
void TransformPoints(const Vec3* points, int count, const Matrix& m, Vec3* out);
// Scales rows 0-2 by x, y, z (the scale acts before the matrix).
void MatrixScale3x3(float x, float y, float z, Matrix* m);
void MatrixRotateX(uint16_t a, Matrix* m);
void MatrixRotateY(uint16_t a, Matrix* m);

void Normalize2D(Vec2* out, const Vec2& in);
void Scale2D(Vec2* out, const Vec2& in, float s);

// A stack of matrices; every operation acts on the top. A push at the last entry
// or a pop at entry 0 is ignored with an "Opal3D warning: " line, so unbalanced
// data cannot write outside the stack.
class tMatrixStack {
 public:
  explicit tMatrixStack(uint32_t depth);
  virtual ~tMatrixStack();
  tMatrixStack(const tMatrixStack&) = delete;
  tMatrixStack& operator=(const tMatrixStack&) = delete;

  virtual void Load(const Matrix& m);
  virtual void Identity();
  virtual void Push();
  virtual void Pop();
  // top := m*top: m acts in the top's local space.
  virtual void Multiply(const Matrix& m);
  virtual void RotateX(uint16_t a);
  virtual void RotateY(uint16_t a);
  virtual void RotateZ(uint16_t a);
  virtual void RotateXYZ(uint16_t ax, uint16_t ay, uint16_t az);
  virtual void Translate(float x, float y, float z);
  virtual void TranslateV(const Vec3& v);
  virtual void ScaleUniform(float s);
  virtual void ScaleV(const Vec3& v);
  virtual void Scale(float x, float y, float z);
  virtual Matrix* Top();
  virtual void TransformPoint(const Vec3& p, Vec3* out);

  uint32_t Depth() const { return depth_; }
  uint32_t Index() const { return index_; }

 private:
  uint32_t depth_;
  uint32_t index_ = 0;
  Matrix* matrices_;
};

}  // namespace opal3d
