#pragma once
// The small vector arithmetic both renderers use to place a voice around the
// listener: three components in double precision, loaded from the f32 triples
// voices and the listener point at.
#include <cmath>

namespace tympan {

struct Vec3 {
  double x, y, z;
};
inline Vec3 LoadVector(const float* v) { return {v[0], v[1], v[2]}; }
inline Vec3 Subtract(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 Scale(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double VectorLength(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 VectorCross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 VectorNormalize(Vec3 a) {
  const double length = VectorLength(a);
  return length > 0 ? Scale(a, 1.0 / length) : Vec3{0, 0, 0};
}
// b scaled by the cosine between a and b; the zero vector when either is zero.
inline Vec3 VectorProject(Vec3 a, Vec3 b) {
  const double lengths = VectorLength(a) * VectorLength(b);
  if (lengths == 0) return {0, 0, 0};
  const double cosine = Dot(a, b) / lengths;
  return cosine == 0 ? Vec3{0, 0, 0} : Scale(b, cosine);
}

}  // namespace tympan
