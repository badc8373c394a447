#pragma once
// The arena's show effects: the house lights that dim the whole arena but the
// jumbotron and raise it again, fireworks bursting high over the rink (with a sound
// for each burst the camera can see) and searchlights sweeping their beams. The prop
// set makes them from the "sfx" section, updates them with the scene clock (in ms, as
// floats) every frame and draws them. Window thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "opal3d/matrix.h"
#include "opal3d/names.h"

namespace opal3d {
class tController;
class tFrameController;
class tGeometry;
class tMaterial;
class tNodeTree;
}  // namespace opal3d

namespace render {

class Manifest;

// The shared interface; the base does nothing, so it also stands in for empty slots.
class ArenaEffect : public opal3d::tNamedEntity {
 public:
  uint32_t GetTypeId() const override { return 0; }
  virtual void Draw() {}
  virtual void Start(float /*time*/) {}
  virtual void Update(float /*time*/) {}
  virtual void Stop() {}
  virtual bool IsRunning() const { return false; }
};

// Multiplies onto the matrix stack a placement at `point` turned about y to face away
// from the camera in the ground plane (unturned when the camera is straight above).
void FaceCamera(const opal3d::Vec3& point);
// Whether a view-space point lies strictly inside the current camera's view.
bool PointInView(const opal3d::Vec3& view);

class Searchlight : public ArenaEffect {
 public:
  static constexpr int32_t kLights = 6;
  static constexpr int32_t kSwing = 6000;

  Searchlight();
  void Draw() override;
  void Start(float time) override;
  void Update(float time) override;
  void Stop() override { running_ = 0; }
  bool IsRunning() const override { return running_ != 0; }

  struct Light {
    float position[3];
    int32_t angle;
    float speed;
  };
  const Light& GetLight(int32_t i) const { return lights_[i]; }
  opal3d::tGeometry* GetModel() const { return model_; }

 private:
  float start_ = 0.0f;
  float last_update_ = 0.0f;
  uint32_t running_ = 0;
  Light lights_[kLights];
  opal3d::tGeometry* model_ = nullptr;
};

class Firework : public ArenaEffect {
 public:
  static constexpr int32_t kBursts = 6;
  static constexpr int32_t kBurstSound = 169;

  // Finds its animation in the animation section current now. The generator starts
  // from the scene clock.
  Firework();
  ~Firework() override;
  void Draw() override;
  void Start(float time) override;
  void Update(float time) override;
  void Stop() override { relaunch_ = 0; }
  bool IsRunning() const override { return running_ != 0; }

  // The burst generator: the core generator's step on a state of the effect's own, so
  // bursts never shift the match's random sequence.
  void Seed(uint32_t seed) { random_ = seed; }
  float RandomAround(float base, float spread);
  void Launch(int32_t burst);

  struct Burst {
    uint8_t active;
    float launch;
    float duration;
    float position[3];
    float frame;
  };
  const Burst& GetBurst(int32_t i) const { return bursts_[i]; }
  float GetLastFrame() const { return last_frame_; }
  bool HasModel() const { return model_ != nullptr && controller_ != nullptr; }

 private:
  float now_ = 0.0f;
  uint32_t running_ = 0;
  uint8_t relaunch_ = 0;
  Burst bursts_[kBursts] = {};
  float last_frame_ = 0.0f;
  std::unique_ptr<opal3d::tController> controller_;
  opal3d::tNodeTree* model_ = nullptr;
  uint32_t random_ = 0;
};

class HouseLights : public ArenaEffect {
 public:
  static constexpr float kFloor = 0.4f;
  static constexpr float kRaiseMs = 1750.0f;

  explicit HouseLights(Manifest* manifest);
  void Draw() override;
  // Dims: captures every arena material's colour the first time; while already dark
  // it only restarts, so the saved colours stay the bright ones.
  void Start(float time) override;
  // Raises (seen only while active).
  void Stop() override;
  void Update(float time) override { now_ = time; }
  bool IsRunning() const override { return false; }

  bool IsActive() const { return active_ != 0; }
  bool IsDimming() const { return dimming_ != 0; }
  size_t GetCapturedCount() const { return materials_.size(); }

 private:
  void Capture();

  int32_t jumbotron_tag_ = 0;
  std::vector<opal3d::tMaterial*> materials_;
  std::vector<float> saved_;    // 4 per material: red, green, blue, alpha
  std::vector<float> current_;  // the same form
  float start_ = 0.0f;
  float now_ = 0.0f;
  uint32_t active_ = 0;
  uint32_t dimming_ = 1;
  uint8_t at_floor_ = 0;
};

}  // namespace render
