#include "render/hockey_renderer.h"

#include <chrono>
#include <thread>

#include "opal3d/render_state.h"
#include "platform/window.h"
#include "render/engine_pose_backend.h"
#include "render/renderer_state.h"
#include "render/screen_image_store.h"

namespace render {

NullHockeyRenderer::NullHockeyRenderer()
    : store_(std::make_unique<ScreenImageStore>(ScreenImageStore::kRendererCapacity)) {}
NullHockeyRenderer::~NullHockeyRenderer() = default;

void NullHockeyRenderer::Init(const RendererInit& init) {
  window_ = init.window;
  opal3d::tDisplayParams params;
  // The driver draws on the window; tests without one draw off-screen.
  params.window = window_ ? static_cast<platform::Window*>(window_)->sdl_window() : nullptr;
  params.setup.width = static_cast<uint32_t>(init.width);
  params.setup.height = static_cast<uint32_t>(init.height);
  params.setup.bitsPerPixel = static_cast<uint32_t>(init.bits_per_pixel);
  params.setup.windowed = static_cast<uint32_t>(init.windowed);
  params.displayChoice = static_cast<uint32_t>(init.display);
  params.driver = init.driver;
  GetRendererState().windowed = init.windowed == 1 ? 1 : 0;
  RecordProcessorFeatures();
  opal3d::InitRenderDriver(params);
  RecordRenderDevice();
  poses_ = std::make_unique<ScopedEnginePoses>();
}

void NullHockeyRenderer::Release() {
  // The entries' drawables hold driver objects: they go before the driver does.
  store_->Clear();
  window_ = nullptr;
  poses_.reset();
  opal3d::ShutdownRenderDriver();
}

void NullHockeyRenderer::SetDisplayMode(int32_t width, int32_t height, int32_t bits_per_pixel) {
  if (opal3d::IsRenderDriverReady())
    opal3d::SetDisplayMode(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                           static_cast<uint32_t>(bits_per_pixel));
}

Canvas2D* NullHockeyRenderer::GetScreenImageStore() { return store_.get(); }

void NullHockeyRenderer::DrawStore() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc) return;
  opal3d::BeginFrame();
  if (clears_) {
    // A cleared frame keeps nothing: the whole store is repainted over it.
    store_->MarkDirty(0.0f, 0.0f, 1.0f, 1.0f);
    rc->SetClearColour(0xFF000000);
  }
  rc->EnableState(kOddiStateClears, clears_ ? 1 : 0);
  rc->BeginScene();
  store_->Present();
  rc->EndScene();
  opal3d::EndFrame(1);
}

void NullHockeyRenderer::Frame() {
  if (window_) DrawStore();
  using Clock = std::chrono::steady_clock;
  constexpr int64_t kFrameNs = 1'000'000'000 / 60;
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  // Absolute deadlines; after a long stall the next frame starts a new cadence.
  if (next_frame_ns_ == 0 || now - next_frame_ns_ > kFrameNs) next_frame_ns_ = now;
  next_frame_ns_ += kFrameNs;
  std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(next_frame_ns_)));
}

}  // namespace render
