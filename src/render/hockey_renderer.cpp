/*
 * Runs the render driver for a window, presents a store of 2D images each frame and turns scene
 * commands into log text. Init fills the driver's parameters and starts it; DrawStore returns
 * early while there is no render context. Frame draws and then sleeps in WaitForNextFrame, which
 * carries its deadline from one call to the next. The scene setters format a line with SceneLine
 * and hand it to Note, the one point a subclass overrides to see or redirect them.
 */
#include "render/hockey_renderer.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "opal3d/render_state.h"
#include "platform/log.h"
#include "platform/window.h"
#include "render/engine_pose_backend.h"
#include "render/renderer_state.h"
#include "render/screen_image_store.h"

namespace render {

// The store exists from construction, so GetScreenImageStore returns a usable pointer before Init
// and after Release; Release only empties it.
NullHockeyRenderer::NullHockeyRenderer()
    : store_(std::make_unique<ScreenImageStore>(ScreenImageStore::kRendererCapacity)) {}
// Defined here because the header only forward-declares the types its unique_ptr members delete.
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
  // Only the value 1 counts as windowed in the shared state, while the driver parameters above
  // receive the number as given.
  GetRendererState().windowed = init.windowed == 1 ? 1 : 0;
  RecordProcessorFeatures();
  opal3d::InitRenderDriver(params);
  RecordRenderDevice();
  // The pose scope opens after the driver has started, and Release closes it before the driver
  // shuts down.
  poses_ = std::make_unique<ScopedEnginePoses>();
}

void NullHockeyRenderer::Release() {
  // The entries' drawables hold driver objects: they go before the driver does.
  store_->Clear();
  // With the window forgotten, a later Frame no longer draws but still keeps its pace.
  window_ = nullptr;
  poses_.reset();
  opal3d::ShutdownRenderDriver();
}

void NullHockeyRenderer::SetDisplayMode(int32_t width, int32_t height, int32_t bits_per_pixel) {
  // A request made before the driver is ready is dropped, not remembered for later.
  if (opal3d::IsRenderDriverReady())
    opal3d::SetDisplayMode(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                           static_cast<uint32_t>(bits_per_pixel));
}

Canvas2D* NullHockeyRenderer::GetScreenImageStore() { return store_.get(); }

void NullHockeyRenderer::DrawStore() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  // Leaving before BeginFrame keeps the begin and end calls paired.
  if (!rc) return;
  opal3d::BeginFrame();
  if (clears_) {
    // A cleared frame keeps nothing: the whole store is repainted over it.
    store_->MarkDirty(0.0f, 0.0f, 1.0f, 1.0f);
    rc->SetClearColour(0xFF000000);
  }
  // Set on each frame, so a SetClears call takes effect at the next one.
  rc->EnableState(kOddiStateClears, clears_ ? 1 : 0);
  rc->BeginScene();
  store_->Present();
  rc->EndScene();
  opal3d::EndFrame(1);
}

void WaitForNextFrame(int64_t& next_frame_ns) {
  using Clock = std::chrono::steady_clock;
  // Integer division gives 16,666,666 ns.
  constexpr int64_t kFrameNs = 1'000'000'000 / 60;
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  // Absolute deadlines; after a long stall the next frame starts a new cadence.
  if (next_frame_ns == 0 || now - next_frame_ns > kFrameNs) next_frame_ns = now;
  // Adding to the old deadline, not to the present time, stops small delays from piling up. With a
  // deadline of 100 ms and a call at 105 ms, the next is about 116.7 ms; a call at 120 ms is over
  // one frame late, so the next is about 136.7 ms. A start value of 0 also counts from now.
  next_frame_ns += kFrameNs;
  std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(next_frame_ns)));
}

void NullHockeyRenderer::Frame() {
  if (window_) DrawStore();
  WaitForNextFrame(next_frame_ns_);
}

std::string SceneLine(const char* format, ...) {
  // Longer text is cut by vsnprintf to 319 characters and a terminator; the prefix is added
  // afterwards and does not count.
  char text[320];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return std::string("Scene: ") + text;
}

// The callers have already formatted the line, so an override receives the full text of per-frame
// changes too.
void NullHockeyRenderer::Note(std::string_view line, bool every_frame) {
  if (!every_frame) platform::Log(line);
}

void NullHockeyRenderer::LoadScene(const char* manifest) { Note(SceneLine("LoadScene %s", manifest), false); }
void NullHockeyRenderer::UnloadScene() { Note(SceneLine("UnloadScene"), false); }
void NullHockeyRenderer::SetManifestVariable(const char* name, const char* value) {
  Note(SceneLine("SetManifestVariable %s=%s", name, value), false);
}
void NullHockeyRenderer::SetNameColour(int32_t side, uint32_t argb) {
  Note(SceneLine("SetNameColour %d %08X", side, argb), false);
}
void NullHockeyRenderer::SetPlayerLabels(int32_t mode) { Note(SceneLine("SetPlayerLabels %d", mode), false); }
void NullHockeyRenderer::SetSceneClock(uint32_t milliseconds) {
  Note(SceneLine("SetSceneClock %u", milliseconds), true);
}
void NullHockeyRenderer::SetCameraClock(uint32_t milliseconds) {
  Note(SceneLine("SetCameraClock %u", milliseconds), true);
}
void NullHockeyRenderer::CutCamera() { Note(SceneLine("CutCamera"), false); }
void NullHockeyRenderer::SetCameraLens(float horizontal, float vertical) {
  Note(SceneLine("SetCameraLens %.4f %.4f", horizontal, vertical), true);
}
// Elements 6 to 8 are the third rotation row, logged as the forward direction, and 9 to 11 the
// position. A null matrix logs nothing.
void NullHockeyRenderer::SetCameraTarget(const float* m) {
  if (m)
    Note(SceneLine("SetCameraMatrix eye %.1f %.1f %.1f forward %.3f %.3f %.3f", m[9], m[10], m[11], m[6], m[7], m[8]),
         true);
}
void NullHockeyRenderer::SetWipe(int32_t kind) { Note(SceneLine("SetWipe %d", kind), false); }
void NullHockeyRenderer::SetWipeDoneFlag(std::atomic<int32_t>* flag) {
  Note(SceneLine("SetWipeDoneFlag %s", flag ? "set" : "none"), false);
}
void NullHockeyRenderer::SetPuckScale(float scale) { Note(SceneLine("SetPuckScale %.2f", scale), false); }
void NullHockeyRenderer::ClearPuckHighlight() { Note(SceneLine("ClearPuckHighlight"), false); }
void NullHockeyRenderer::StartProp(int32_t index) { Note(SceneLine("StartProp %d", index), false); }
void NullHockeyRenderer::StopProp(int32_t index) { Note(SceneLine("StopProp %d", index), false); }
void NullHockeyRenderer::DimHouseLights() { Note(SceneLine("DimHouseLights"), false); }
void NullHockeyRenderer::RaiseHouseLights() { Note(SceneLine("RaiseHouseLights"), false); }
void NullHockeyRenderer::SetPropsVisible(uint8_t on) { Note(SceneLine("SetPropsVisible %u", on), false); }
void NullHockeyRenderer::SetPlayersVisible(uint8_t on) { Note(SceneLine("SetPlayersVisible %u", on), false); }
void NullHockeyRenderer::SetOffscreenArrows(uint8_t on) { Note(SceneLine("SetOffscreenArrows %u", on), false); }
void NullHockeyRenderer::SetStadiumFlag(uint8_t on) { Note(SceneLine("SetStadiumFlag %u", on), false); }
void NullHockeyRenderer::LightGoalLamps() { Note(SceneLine("LightGoalLamps"), false); }
// Slots up to 2 are marked as per-frame changes: slot 2 stays out of the log here, slot 3 is
// written.
void NullHockeyRenderer::SetJumbotronText(int32_t slot, const char* text) {
  Note(SceneLine("SetJumbotronText %d \"%s\"", slot, text), slot <= kLastClockJumboSlot);
}
void NullHockeyRenderer::SetPenaltyBoxCounts(int32_t home, int32_t away) {
  Note(SceneLine("SetPenaltyBoxCounts %d %d", home, away), false);
}

}  // namespace render
