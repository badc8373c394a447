/*
 * Implements three timed arena effects that share one pattern: Start stamps a time, Update moves
 * the state on, and Draw shows it. Searchlights swing beams between two limits, and fireworks keep
 * a pool of bursts that relaunch until stopped. The house lights draw no model; their Draw
 * rewrites the colours of the inventory's materials. Times passed to Start and Update must come
 * from the same clock, since the effects work on differences. The fireworks also report bursts in
 * view to a shared sound sink.
 */
#include "render/arena_effects.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/fixed_math.h"
#include "core/random.h"
#include "opal3d/animation.h"
#include "opal3d/camera.h"
#include "opal3d/drawables.h"
#include "opal3d/geometry.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "render/arena_art.h"
#include "render/manifest.h"
#include "render/renderer_state.h"
#include "render/sound_event_sink.h"

namespace render {

namespace {

// Null until a sink is set; bursts launched without one are silent.
SoundEventSink* g_sink = nullptr;

template <typename T>
T* Find(uint32_t section, const char* name) {
  // The cast is unchecked, so T must match what the section holds.
  return static_cast<T*>(opal3d::g_Inventory.Find(section, opal3d::NameToUid(name)));
}

opal3d::tCamera* CurrentCamera() {
  opal3d::tViewport* viewport = opal3d::GetCurrentViewport();
  return viewport ? viewport->GetCamera() : nullptr;
}

void DepthWrite(uint32_t on) {
  if (OddiRenderContext* rc = opal3d::GetRenderContext()) rc->SetDepthWrite(on);
}

}  // namespace

void SetSoundEventSink(SoundEventSink* sink) { g_sink = sink; }
SoundEventSink* GetSoundEventSink() { return g_sink; }

void FaceCamera(const opal3d::Vec3& point) {
  const opal3d::Vec3 camera = CurrentCameraPosition();
  opal3d::Matrix m;
  opal3d::MatrixIdentity(&m);
  opal3d::MatrixSetTranslation(point.x, point.y, point.z, &m);
  opal3d::MatrixYawFromDirection({point.x - camera.x, point.y - camera.y, point.z - camera.z}, &m);
  // This leaves the top of the matrix stack changed, so callers push before it and pop after the
  // draw.
  opal3d::MultMatrix(m);
}

bool PointInView(const opal3d::Vec3& v) {
  opal3d::tCamera* camera = CurrentCamera();
  if (!camera) return false;
  float h = 0, k = 0;
  camera->GetProjection(&h, &k, nullptr, nullptr);
  // The side planes become |h * x| < z and |k * y| < z. With h = 1, a point at depth 100 passes
  // for x between -100 and 100, ends excluded; zero or negative depth cannot pass.
  return -v.z < h * v.x && h * v.x < v.z && -v.z < k * v.y && k * v.y < v.z && camera->GetNearPlane() < v.z &&
         v.z < camera->GetFarPlane();
}

// ---- Searchlight ----

Searchlight::Searchlight()
    : lights_{{{600, 120, -75}, 0, 1.0f}, {{600, 120, 75}, 0, -1.0f},   {{550, 120, -900}, 0, -1.0f},
              {{550, 120, 900}, 0, 1.0f}, {{-550, 120, -900}, 0, 1.0f}, {{-550, 120, 900}, 0, -1.0f}},
      model_(Find<opal3d::tGeometry>(opal3d::INVGEO, "searchlight")) {}

void Searchlight::Start(float time) {
  // Starting again while running keeps the sweep going instead of snapping the beams back to the
  // middle.
  if (running_) return;
  running_ = 1;
  start_ = last_update_ = time;
  for (Light& l : lights_) l.angle = 0;
}

void Searchlight::Update(float time) {
  // The doubling makes a speed of 1 worth 2 angle units per ms, so 16 ms adds 32 and a beam goes
  // from the middle to kSwing in about 3000 ms.
  const float dt = (time - last_update_) * 2.0f;
  last_update_ = time;
  for (Light& l : lights_) {
    l.angle += core::FastFloatToInt(l.speed * dt);
    if (l.angle > kSwing) {
      // The angle is pinned to the limit before the speed turns, so a long step cannot leave it
      // outside and flip the direction again on the next update.
      l.angle = kSwing;
      l.speed = -l.speed;
    } else if (l.angle < -kSwing) {
      l.angle = -kSwing;
      l.speed = -l.speed;
    }
  }
}

void Searchlight::Draw() {
  if (!running_ || !model_) return;
  // With depth writes off the beams do not hide what is drawn after them; they must be on again
  // for the rest of the scene.
  DepthWrite(0);
  for (const Light& l : lights_) {
    opal3d::PushMatrix();
    FaceCamera({l.position[0], l.position[1], l.position[2]});
    opal3d::RotateZ(static_cast<uint16_t>(l.angle));
    model_->Draw();
    opal3d::PopMatrix();
  }
  DepthWrite(1);
}

// ---- Firework ----

Firework::Firework() : random_(GetRendererState().scene_clock) {
  if (auto* burst = Find<opal3d::tAnimationBase>(opal3d::INVANI, "COMP_FIREWORK")) {
    // This is the index of the last frame: 30 frames give 29. Without the animation the controller
    // stays null and Draw does nothing.
    last_frame_ = static_cast<float>(burst->GetFrameCount() - 1);
    controller_.reset(burst->NewController());
  }
  model_ = Find<opal3d::tNodeTree>(opal3d::INVETR, "FIREWORK");
}

Firework::~Firework() = default;

float Firework::RandomAround(float base, float spread) {
  // The same value the core's signed float makes of a generator word: the low 23 bits
  // as the fraction, the top bit as the sign.
  const uint32_t bits = random_;
  // The word is read before the state advances, so the first value after Seed comes from the seed
  // itself.
  random_ = core::RandomAdvance(random_);
  // The exponent of 1.0 over 23 random bits gives a float from 1 up to 2, and subtracting 1 leaves
  // a fraction below 1. With the sign added, base 2500 and spread 750 give 1750 to 3250.
  const float unit = std::bit_cast<float>(0x3F800000u | (bits & 0x7FFFFFu)) - 1.0f;
  const float r = std::bit_cast<float>(std::bit_cast<uint32_t>(unit) | (bits & 0x80000000u));
  return base + spread * r;
}

void Firework::Launch(int32_t i) {
  Burst& b = bursts_[i];
  b.active = 1;
  b.launch = now_;
  b.frame = 0;
  // Positions within 200 of the centre on both x and z are drawn again, which keeps bursts from
  // opening over the middle. A rejected try uses up four generator steps, the duration's included.
  do {
    b.duration = RandomAround(2500, 750);
    b.position[0] = RandomAround(0, 500);
    b.position[1] = RandomAround(660, 60);
    b.position[2] = RandomAround(0, 700);
  } while (std::fabs(b.position[0]) < 200 && std::fabs(b.position[2]) < 200);
  opal3d::Vec3 view{};
  opal3d::TransformToView({b.position[0], b.position[1], b.position[2]}, &view);
  if (PointInView(view) && g_sink) {
    const opal3d::Vec3 camera = CurrentCameraPosition();
    const float dx = b.position[0] - camera.x, dy = b.position[1] - camera.y, dz = b.position[2] - camera.z;
    g_sink->Dispatch(kBurstSound, static_cast<int32_t>(std::sqrt(dx * dx + dy * dy + dz * dz)), 0, 0);
  }
}

void Firework::Start(float time) {
  if (running_) return;
  running_ = 1;
  relaunch_ = 1;
  now_ = time;
  for (int32_t i = 0; i < kBursts; ++i) Launch(i);
}

void Firework::Update(float time) {
  now_ = time;
  for (int32_t i = 0; i < kBursts; ++i) {
    Burst& b = bursts_[i];
    if (!b.active) continue;
    // A burst launched at 1000 with a duration of 2000 is halfway through its frames at 2000. Past
    // 3000 it launches again at a new place, or goes inactive once Stop has cleared relaunch_.
    const float f = (time - b.launch) / b.duration;
    if (f <= 1.0f)
      b.frame = last_frame_ * f;
    else if (relaunch_)
      Launch(i);
    else
      b.active = 0;
  }
}

void Firework::Draw() {
  if (!running_ || !model_ || !controller_) return;
  DepthWrite(0);
  bool any = false;
  auto* frames = dynamic_cast<opal3d::tFrameController*>(controller_.get());
  for (const Burst& b : bursts_) {
    if (!b.active) continue;
    any = true;
    // The bursts share one controller and one model, so the frame must be set and applied just
    // before each burst is drawn.
    if (frames) frames->SetTime(b.frame);
    controller_->Update();
    opal3d::PushMatrix();
    FaceCamera({b.position[0], b.position[1], b.position[2]});
    model_->Draw();
    opal3d::PopMatrix();
  }
  DepthWrite(1);
  // Stop lets the bursts in the air finish; the effect counts as running, and ignores Start, until
  // a Draw finds none left.
  if (!any && !relaunch_) running_ = 0;
}

// ---- HouseLights ----

HouseLights::HouseLights(Manifest* manifest) : jumbotron_tag_(manifest ? manifest->GetSectionTag("jumbotron") : 0) {}

void HouseLights::Capture() {
  materials_.clear();
  saved_.clear();
  opal3d::g_Inventory.Locked([&] {
    opal3d::tIndexList* list = opal3d::g_Inventory.GetSection(opal3d::INVMAT);
    for (int i = 0; list && i <= list->Last(); ++i) {
      auto* m = static_cast<opal3d::tMaterial*>(list->At(i));
      if (!m || !m->GetShader()) continue;
      uint32_t c = 0;
      m->GetShader()->GetColour(&c);
      materials_.push_back(m);
      // The ARGB word is split into red, green, blue, alpha: 0x80FF4020 is stored as 255, 64, 32,
      // 128.
      const float parts[4] = {static_cast<float>((c >> 16) & 0xFF), static_cast<float>((c >> 8) & 0xFF),
                              static_cast<float>(c & 0xFF), static_cast<float>(c >> 24)};
      saved_.insert(saved_.end(), parts, parts + 4);
    }
    return 0;
  });
  current_ = saved_;
}

void HouseLights::Start(float time) {
  // Dimming again while dark keeps the bright colours saved; dimming while raising
  // starts from them too. Only an idle arena has its colours captured.
  const bool dark = active_ != 0;
  active_ = 1;
  dimming_ = 1;
  at_floor_ = 0;
  start_ = now_ = time;
  if (!dark) Capture();
}

void HouseLights::Stop() {
  dimming_ = 0;
  // The raise is timed from the last Update, so it begins at zero elapsed time.
  start_ = now_;
}

void HouseLights::Draw() {
  if (!active_) return;
  // Dimming is immediate, while raising climbs from 0 over 1750 ms and so stays at the floor for
  // the first 700 ms. At 1400 ms f is 0.8 and a red of 200 shows as 160.
  float f = dimming_ ? 0.0f : (now_ - start_) / kRaiseMs;
  if (f < kFloor) {
    // The floor colours are already set, so the materials are not rewritten every frame.
    if (at_floor_) return;
    f = kFloor;
  }
  if (f < 1.0f) {
    at_floor_ = f == kFloor ? 1 : 0;
    for (size_t i = 0; i < materials_.size(); ++i) {
      opal3d::tMaterial* m = materials_[i];
      // The jumbotron's materials keep their brightness; a tag of 0 means there is none to leave
      // out.
      if (jumbotron_tag_ != 0 && m->GetLoadTag() == jumbotron_tag_) continue;
      float* c = &current_[i * 4];
      for (int k = 0; k < 3; ++k) c[k] = saved_[i * 4 + k] * f;
      const auto channel = [](float v) { return static_cast<uint32_t>(core::FastFloatToInt(v)) & 0xFF; };
      m->GetShader()->SetColour(channel(c[3]) << 24 | channel(c[0]) << 16 | channel(c[1]) << 8 | channel(c[2]));
    }
    return;
  }
  // Fully raised: the saved colours go back exactly, and the next Start captures afresh.
  active_ = 0;
  for (size_t i = 0; i < materials_.size(); ++i) {
    const float* s = &saved_[i * 4];
    const auto channel = [](float v) { return static_cast<uint32_t>(v) & 0xFF; };
    materials_[i]->GetShader()->SetColour(channel(s[3]) << 24 | channel(s[0]) << 16 | channel(s[1]) << 8 |
                                          channel(s[2]));
  }
}

}  // namespace render
