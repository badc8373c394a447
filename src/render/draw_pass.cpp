#include "render/draw_pass.h"
#include "render/scene_entities.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "opal3d/camera.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "opal3d/texture.h"
#include "render/movie_glue.h"
#include "platform/cpu.h"
#include "core/object_scripter.h"
#include "render/arena_renderer.h"
#include "render/dev/art_viewer.h"
#include "render/dev/console_overlay.h"
#include "render/player_visuals.h"
#include "render/props.h"
#include "render/puck_model.h"
#include "render/renderer_state.h"
#include "render/screen_image_store.h"
#include "render/screen_wipes.h"
#include "render/stadium.h"

namespace render {

CameraInterpolator::CameraInterpolator() {
  opal3d::MatrixIdentity(&previous_.matrix);
  opal3d::MatrixIdentity(&target_.matrix);
  opal3d::MatrixIdentity(&output_.matrix);
}

void CameraInterpolator::SetTarget(const opal3d::Matrix& m, uint32_t time) {
  bool cut = cut_ != 0;
  for (int row = 0; row < 3; ++row) {
    const float* a = &output_.matrix.m[row * 3];
    const float* b = &m.m[row * 3];
    const float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    if (1.0f - std::fabs(d) > kJumpTurn) cut = true;
  }
  const float dx = output_.matrix.m[9] - m.m[9], dy = output_.matrix.m[10] - m.m[10],
              dz = output_.matrix.m[11] - m.m[11];
  if (std::sqrt(dx * dx + dy * dy + dz * dz) > kJumpDistance) cut = true;
  if (cut) {
    cut_ = 0;
    previous_ = target_ = output_ = Sample{time, m};
  } else {
    previous_ = output_;
    target_ = Sample{time, m};
  }
}

void CameraInterpolator::Evaluate(opal3d::Matrix* out, uint32_t clock) {
  output_.time = clock - kDelayMs;
  // Times as signed wrap-around differences. A target not later than the previous
  // sample (the ticks stopped while frames went on) is shown as it is: blending toward
  // it would run the camera away from it frame by frame.
  const int32_t span = static_cast<int32_t>(target_.time - previous_.time);
  if (!enabled || span <= 0) {
    output_.matrix = target_.matrix;
  } else {
    const double f = static_cast<double>(static_cast<int32_t>(output_.time - previous_.time)) / span;
    for (int i = 0; i < 12; ++i) {
      const bool position = i >= 9;
      const bool blend = position ? (mode & kPosition) != 0 : (mode & kRotation) != 0;
      const float p = previous_.matrix.m[i], t = target_.matrix.m[i];
      output_.matrix.m[i] = blend ? static_cast<float>(p + (t - p) * f) : t;
    }
  }
  if (out) *out = output_.matrix;
}

float UpdateFarPlane(const float bounds[6]) {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  opal3d::tViewport* viewport = opal3d::GetCurrentViewport();
  opal3d::tCamera* camera = viewport ? viewport->GetCamera() : nullptr;
  const float kept = camera ? camera->GetFarPlane() : (rc ? rc->GetFarPlane() : 0.0f);
  if (!rc) return kept;
  // An empty scene's bounds run from the largest float down to the lowest: its corners
  // would make the far plane infinite or NaN and the depth test would drop every pixel.
  for (int axis = 0; axis < 3; ++axis)
    if (!(bounds[axis] <= bounds[axis + 3])) return kept;
  float d = FLT_MIN;
  bool any = false;
  for (int corner = 0; corner < 8; ++corner) {
    const opal3d::Vec3 p{bounds[(corner & 1) ? 3 : 0], bounds[(corner & 2) ? 4 : 1], bounds[(corner & 4) ? 5 : 2]};
    opal3d::Vec3 v{};
    opal3d::TransformToView(p, &v);
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) continue;
    any = true;
    d = std::max(d, v.z);
  }
  if (!any) return kept;
  const float nearPlane = rc->GetNearPlane();
  if (!(d > nearPlane)) d = nearPlane;
  const float far = d + 1.0f;
  if (!std::isfinite(far)) return kept;
  rc->SetFarPlane(far);
  if (camera) camera->SetFarPlane(far);
  return far;
}

// ---- The frame timer ----

uint64_t HiResTimer::Now() {
  const uint64_t counter = platform::Cpu::ReadCounter();
  const uint64_t frequency = platform::Cpu::CounterFrequency();
  if (frequency == 0) return 0;
  // Whole seconds and the rest apart, so the product never overflows.
  return counter / frequency * kTicksPerSecond + counter % frequency * kTicksPerSecond / frequency;
}

void HiResTimer::Init() {
  ms_per_tick_ = 1000.0 / static_cast<double>(kTicksPerSecond);
  start_ = Now();
}

namespace {

// Escapes the pass sends in its order: the arena's depth-layer bracket.
constexpr uint32_t kEscArenaLayer = 0x2022;

// The frame timer, started with the program.
HiResTimer& FrameTimer() {
  static HiResTimer timer = [] {
    HiResTimer t;
    t.Init();
    return t;
  }();
  return timer;
}

}  // namespace

void ArenaRenderer::WarmUpTextures() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  opal3d::tIndexList* list = opal3d::g_Inventory.GetSection(opal3d::INVTEX);
  if (!rc || !list) return;
  opal3d::tMaterial material;
  OddiQuad quad{};
  const float corners[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    quad.position[i][0] = corners[i][0];
    quad.position[i][1] = corners[i][1];
    quad.position[i][2] = 0.0f;
    quad.colour[i] = 0xFFFFFFFF;
    quad.uv[i][0] = uvs[i][0];
    quad.uv[i][1] = uvs[i][1];
  }
  for (int i = 0; i <= list->Last(); ++i) {
    auto* texture = dynamic_cast<opal3d::tTexture*>(list->At(i));
    if (!texture) continue;
    material.SetTexture(texture);
    rc->DrawQuad(material.GetShader(), &quad);
  }
  material.SetTexture(nullptr);
}

void ArenaRenderer::DrawPass() {
  // 1.
  if (!active_ || !initialised_) return;
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc) return;
  RendererState& state = GetRendererState();
  // 2. Frame time from the low 32 bits of the timer: an unsigned difference stays right
  //    across their wrap.
  const uint32_t count = static_cast<uint32_t>(HiResTimer::Now());
  frame_ms_ = FrameTimer().ElapsedMs(count - previous_count_);
  previous_count_ = count;
  // 3. The rounding mode is set by the queue's DrawFrame.
  // 4. A movie shows alone while its flag stays set; its end or its owner stops it.
  if (movie_flag_) {
    if (movie_flag_->load() != 0) {
      movie_flag_->store(movie_->IsPlaying() ? 1 : 0);
      if (movie_flag_->load() != 0) {
        movie_->Update();
        return;
      }
    } else {
      movie_->Stop();
    }
    movie_flag_ = nullptr;
    RequestRepaint();  // the movie's last picture is on the window
  }
  if (FrameIsStill()) {
    ++still_frames_;
    return;
  }
  // 5. The camera, blended behind the scene clock.
  opal3d::Matrix view;
  interpolator_.Evaluate(&view, state.scene_clock);
  camera_->SetMatrix(view);
  // 6-7. The wipes.
  if (pending_wipe_ != 0) {
    wipes_->start = 1;
    wipes_->requested = static_cast<uint32_t>(pending_wipe_);
    pending_wipe_ = 0;
  }
  wipes_->frame_seconds = static_cast<float>(frame_ms_ * 0.001);
  wipes_->Update();
  // 8.
  // The viewport's render begins the scene (clearing it while clears are on).
  opal3d::BeginFrame();
  viewport_->Render();
  // The game thread's camera projects onto this frame's view.
  PublishCurrentView();
  if (clears_) store_->MarkDirty(0.0f, 0.0f, 1.0f, 1.0f);
  // 9-10.
  if (first_frame_) {
    first_frame_ = 0;
    WarmUpTextures();
  }
  UpdateFarPlane(bounds_.data());
  // 11. The arena in its layers (not while the loading screen covers it).
  if (scene_loaded_ && scene_shown_) {
    const bool software = state.software_rendering != 0;
    rc->Escape(kEscArenaLayer, 1);
    visuals_->UpdateModels();
    stadium_->UpdateFrustum();
    props_->Update(static_cast<float>(state.scene_clock));
    stadium_->UpdateAnimations();
    // The ice layer lies on one plane: drawn without depth testing or writing, in order.
    const bool z = rc->IsStateEnabled(kOddiStateZBuffer) != 0;
    if (z) {
      rc->EnableState(kOddiStateZBuffer, 0);
      rc->SetDepthWrite(0);
    }
    stadium_->DrawIce();
    stadium_->DrawReflections();
    if (software) {
      visuals_->DrawPlayerShadows();
      visuals_->DrawRefereeShadows();
      puck_->DrawGround();
    }
    stadium_->DrawMarkings();
    if (!software) puck_->DrawGround();
    visuals_->DrawMarkers();
    if (z) {
      rc->EnableState(kOddiStateZBuffer, 1);
      rc->SetDepthWrite(1);
    }
    // The stands, batched by material on hardware drivers, then the jumbotron.
    stadium_->BeginBatch();
    stadium_->DrawBowl();
    if (software) {
      stadium_->EndBatch();
      opal3d::SendDriverEscape();
      stadium_->BeginBatch();
    }
    stadium_->DrawRoof();
    stadium_->DrawFlags();
    stadium_->DrawBoards();
    stadium_->EndBatch();
    stadium_->DrawJumbotron();
    stadium_->DrawShow();
    // Projected shadows and mirror images on hardware drivers.
    if (!software) {
      visuals_->DrawPlayerShadows();
      visuals_->DrawRefereeShadows();
      visuals_->DrawPlayerMirrors();
      visuals_->DrawRefereeMirrors();
    }
    // The moving figures; the placed models without back-face culling.
    rc->SetCullMode(kOddiCullNone);
    for (const auto& slot : placed_)
      if (slot) slot->Draw();
    rc->SetCullMode(kOddiCullNormal);
    pointer_->Draw();
    visuals_->DrawPlayers();
    visuals_->DrawReferees();
    puck_->Draw();
    // The show effects, then the glass.
    rc->Escape(kEscArenaLayer, 0);
    props_->Draw();
    rc->Escape(kEscArenaLayer, 1);
    stadium_->DrawGlass();
  }
  // 12-16. The 2D layers over the scene, then the wipes.
  opal3d::SendDriverEscape();
  store_->Present();
  // The art viewer's selection over the scene, then the console over everything.
  if (viewer_) viewer_->Update();
  if (overlay_) overlay_->Draw();
  wipes_->Draw();
  // 17-19.
  opal3d::EndRender();
  opal3d::EndFrame(0);
  wipes_->TrackPointer();
  opal3d::PresentFrame();
  // The frame's own marks (a cleared frame repaints the whole 2D layer) are no change.
  shown_changes_ = store_->changes();
  ++drawn_frames_;
}

bool ArenaRenderer::FrameIsStill() {
  bool showing_extra = overlay_ && overlay_->visible() != 0;
  if (viewer_ && (ArtViewer::drawable() || ArtViewer::material() || ArtViewer::texture() ||
                  (interpreter_ && interpreter_->GetInt("dir") != 0)))
    showing_extra = true;
  const uint64_t changes = store_->changes();
  if (changes != shown_changes_ || showing_extra != shown_overlay_) RequestRepaint();
  shown_changes_ = changes;
  shown_overlay_ = showing_extra;
  const bool moving = (scene_loaded_ && scene_shown_) || showing_extra || pending_wipe_ != 0 || wipes_->start != 0 ||
                      wipes_->state != ScreenWipes::kIdle;
  if (moving) {
    RequestRepaint();  // what moved last is replaced by the still picture, twice
    return false;
  }
  if (repaint_frames_ > 0) {
    --repaint_frames_;
    return false;
  }
  return true;
}

}  // namespace render
