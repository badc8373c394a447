#include "render/hockey_renderer.h"

#include <chrono>
#include <thread>

#include "platform/window.h"

namespace render {

void NullHockeyRenderer::Frame() {
  if (window_) static_cast<platform::Window*>(window_)->PresentBlank();
  using Clock = std::chrono::steady_clock;
  constexpr int64_t kFrameNs = 1'000'000'000 / 60;
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  // Absolute deadlines; after a long stall the next frame starts a new cadence.
  if (next_frame_ns_ == 0 || now - next_frame_ns_ > kFrameNs) next_frame_ns_ = now;
  next_frame_ns_ += kFrameNs;
  std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(next_frame_ns_)));
}

}  // namespace render
