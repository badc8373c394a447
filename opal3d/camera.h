#pragma once
// Cameras, viewports and lights. Rendering a viewport makes it current, updates
// its camera, sends its settings to the driver and applies its lights.
#include <cstdint>

#include "opal3d/matrix.h"
#include "opal3d/names.h"

namespace opal3d {

class tCamera : public tNamedEntity {
 public:
  tCamera();
  ~tCamera() override = default;

  virtual const Matrix* GetWorldMatrix() = 0;
  virtual void GetPosition(Vec3* out) = 0;
  // Brings the view matrix up to date.
  virtual void Update() = 0;

  void SetFieldOfView(float horizontal, float vertical);
  void GetFieldOfView(float* horizontal, float* vertical) const;
  void SetFarPlane(float far);
  float GetNearPlane() const { return near_; }
  float GetFarPlane() const { return far_; }
  float GetFocalScale() const { return scale_; }
  void GetProjection(float* kx, float* ky, float* invKx, float* invKy) const;
  const Matrix* GetViewMatrix() const { return &view_; }
  bool IsDirty() const { return dirty_ != 0; }
  void ClearDirty() { dirty_ = 0; }

 protected:
  Matrix view_;

 private:
  void ComputeProjection();

  float near_ = 1.0f;
  float far_ = 100000.0f;
  float kx_ = 0, ky_ = 0, invKx_ = 0, invKy_ = 0;
  float scale_ = 1.0f;
  uint32_t dirty_ = 1;
  float fovH_ = 0.4f;
  float fovV_ = 0.3f;
};

// A camera placed by a camera-to-world matrix; its view matrix is the inverse.
class tMatrixCamera : public tCamera {
 public:
  explicit tMatrixCamera(const Matrix* world = nullptr);
  const Matrix* GetWorldMatrix() override { return &world_; }
  void GetPosition(Vec3* out) override;
  void Update() override;
  void SetMatrix(const Matrix& world) { MatrixCopy(world, &world_); }

 private:
  Matrix world_;
};

// What the render state reads for fog: the colour and the two distance values.
struct tFogRecord {
  uint32_t reserved0;
  uint32_t reserved1;
  uint32_t colour;
  float start;
  float end;
};

struct tViewportSettings {
  float x, y, width, height;  // fractions of the screen
  tCamera* camera;            // not owned
  const tFogRecord* fog;      // null: no fog
  uint32_t ambient;
  uint32_t clear;
};

class tLightBase;

class tViewport : public tNamedEntity {
 public:
  tViewport();
  // A viewport that dies while current stops being the current one.
  ~tViewport() override;
  void SetRect(float x, float y, float width, float height);
  void SetCamera(tCamera* camera);
  void SetClearColour(uint32_t argb);
  void SetAmbientColour(uint32_t argb);
  // Appends a light (not owned); false, with a warning, once 32 are held.
  bool AddLight(tLightBase* light);
  tCamera* GetCamera() const { return settings_.camera; }
  tViewportSettings* GetSettings() { return &settings_; }
  int LightCount() const { return lightCount_; }
  // Makes this viewport current and prepares the driver for drawing through it.
  // Without a camera it does nothing.
  void Render();

  bool IsDirty() const { return dirty_ != 0; }
  void ClearDirty() { dirty_ = 0; }
  void MarkDirty() { dirty_ = 1; }

  static constexpr int kMaxLights = 32;

 private:
  uint32_t dirty_ = 1;
  tViewportSettings settings_;
  uint8_t lightCount_ = 0;
  tLightBase* lights_[kMaxLights] = {};
};

// A light bound to a driver light slot 0..4; slot 5 means unbound.
class tLightBase : public tNamedEntity {
 public:
  explicit tLightBase(uint32_t slot) : slot_(slot) {}
  virtual void Apply() = 0;
  uint32_t GetSlot() const { return slot_; }
  uint32_t GetColour() const { return colour_; }

  static constexpr uint32_t kUnbound = 5;

 protected:
  uint32_t colour_ = 0xFFFFFFFF;
  uint32_t enabled_ = 1;
  uint32_t slot_;
};

// A directional light; its vector is the direction in world space.
class tLight : public tLightBase {
 public:
  explicit tLight(uint32_t slot);
  void SetVector(float x, float y, float z);
  void SetColour(uint32_t argb);
  void Apply() override;
  const Vec3& GetVector() const { return vector_; }

 private:
  Vec3 vector_{0.0f, 0.0f, 1.0f};
};

}  // namespace opal3d
