// The wire fill's line walk, shared so every driver draws the same pixels.
#include <algorithm>
#include <cmath>

namespace oddicommon {

template <typename Fn>
void WalkLine(const DrawSetup& s, const ScreenVertex& a, const ScreenVertex& b, Fn&& pixel) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::max(std::fabs(dx), std::fabs(dy));
  if (!std::isfinite(len)) return;
  const int steps = FloorInt(len) + 1;
  double t0 = 0.0, t1 = 1.0;
  auto keep = [&](double p, double q) {  // keeps the part of [t0, t1] where p * t <= q
    if (p == 0.0) return q >= 0.0;
    if (p < 0.0) t0 = std::max(t0, q / p);
    else t1 = std::min(t1, q / p);
    return t0 <= t1;
  };
  if (!keep(-double(dx), double(a.x) - (s.clipLeft - 1)) || !keep(double(dx), (s.clipRight + 1) - double(a.x)) ||
      !keep(-double(dy), double(a.y) - (s.clipTop - 1)) || !keep(double(dy), (s.clipBottom + 1) - double(a.y)))
    return;
  const int first = int(std::max<double>(0.0, std::floor(t0 * steps) - 1));
  const int end = int(std::min<double>(steps, std::floor(t1 * steps) + 2));
  for (int i = first; i <= end; ++i) {
    const float t = steps ? float(i) / float(steps) : 0.0f;
    const int x = FloorInt(a.x + dx * t), y = FloorInt(a.y + dy * t);
    if (x < s.clipLeft || x >= s.clipRight || y < s.clipTop || y >= s.clipBottom) continue;
    pixel(x, y, t);
  }
}

}  // namespace oddicommon
