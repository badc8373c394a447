/*
 * Plays the arena's looping animations and its goal light in fixed 50 ms steps of the scene clock.
 * Load first releases what is held, then looks up the controllers and the two drawn objects
 * through the manifest. Update turns elapsed clock time into whole steps, and each Step moves the
 * controllers on. LightGoalLamps only rewinds and raises a flag, so the light moves with the steps
 * that later Update calls run.
 */
#include "render/arena_animations.h"

#include "opal3d/animation.h"
#include "opal3d/drawables.h"
#include "opal3d/inventory.h"
#include "opal3d/value_animation.h"
#include "render/arena_art.h"
#include "render/manifest.h"

namespace render {

namespace {

// A frame controller of the named animation, or null.
std::unique_ptr<opal3d::tFrameController> ControllerOf(Manifest* manifest, const char* name) {
  auto* animation = FindIn<opal3d::tAnimationBase>(manifest, opal3d::INVANI, name);
  if (!animation) return nullptr;
  // The unique_ptr frees a controller that turns out not to be a frame controller; ownership is
  // released from it only after the cast has succeeded.
  std::unique_ptr<opal3d::tController> made(animation->NewController());
  auto* frames = dynamic_cast<opal3d::tFrameController*>(made.get());
  if (!frames) return nullptr;
  made.release();
  return std::unique_ptr<opal3d::tFrameController>(frames);
}

}  // namespace

ArenaAnimations::ArenaAnimations() = default;
ArenaAnimations::~ArenaAnimations() = default;

void ArenaAnimations::Load(Manifest* manifest) {
  Release();
  for (const char* name : {"arena_loops", "jumbo_loops"})
    if (auto loop = ControllerOf(manifest, name)) {
      loop->tick = &opal3d::AdvanceFrameLooping;
      loop->Rewind();
      loop->Update();
      loops_.push_back(std::move(loop));
    }
  goal_ = ControllerOf(manifest, "goal_light");
  if (goal_ && goal_->source) {
    // The lamps wait dark, as the animation leaves them.
    goal_->SetFrame(goal_->source->GetFrameCount() - 1);
    goal_->Update();
  }
  extras_ = FindIn<opal3d::tDrawList>(manifest, opal3d::INVMTR, "jumbo_extras");
  lamps_ = FindIn<opal3d::tNodeTree>(manifest, opal3d::INVETR, "goal_lights");
}

void ArenaAnimations::Release() {
  loops_.clear();
  goal_.reset();
  goal_playing_ = false;
  clock_started_ = false;
  extras_ = nullptr;
  lamps_ = nullptr;
}

void ArenaAnimations::Step() {
  for (auto& loop : loops_) loop->Tick();
  if (!goal_playing_ || !goal_ || !goal_->source) return;
  const int32_t last = goal_->source->GetFrameCount() - 1;
  if (goal_->frame < last) goal_->SetFrame(goal_->frame + 1);
  goal_->Update();
  // With 10 frames, last is 9: the step that reaches 9 also ends the playing, so the light rests
  // on its final frame.
  if (goal_->frame >= last) goal_playing_ = false;
}

void ArenaAnimations::Update(uint32_t clock) {
  // A clock that went backwards restarts the count, as the unsigned subtraction below would
  // otherwise wrap to a huge number.
  if (!clock_started_ || clock < last_frame_at_) {
    clock_started_ = true;
    last_frame_at_ = clock;
    return;
  }
  uint32_t frames = (clock - last_frame_at_) / kFrameMs;
  if (frames == 0) return;
  if (frames > kMaxCatchUp) {
    frames = kMaxCatchUp;
    last_frame_at_ = clock;
  } else {
    // Only whole steps are used up: 130 ms plays 2 frames and leaves 30 ms for the next call.
    last_frame_at_ += frames * kFrameMs;
  }
  for (uint32_t i = 0; i < frames; ++i) Step();
}

void ArenaAnimations::LightGoalLamps() {
  if (!goal_) return;
  goal_->Rewind();
  goal_playing_ = true;
}

void ArenaAnimations::DrawJumboExtras() {
  if (extras_) extras_->Draw();
}

void ArenaAnimations::DrawGoalLights() {
  if (lamps_) lamps_->Draw();
}

}  // namespace render
