#pragma once
// The two small drawables of the screen image store: a quad with four corner colours
// and an optional texture (filled boxes and textures drawn as images), and a triangle
// with three corner colours. Both draw at the top of the screen matrix stack through
// the driver's screen streams, in pixels from the top-left.
#include <atomic>
#include <cstdint>
#include <memory>

#include "opal3d/material.h"
#include "opal3d/matrix.h"
#include "opal3d/sprite.h"

namespace render {

class ScreenQuad : public opal3d::tScreenDrawable {
 public:
  // Corner colours top-left, top-right, bottom-right, bottom-left. The texture is not
  // owned; the quad shows it upright, its top row at the top.
  ScreenQuad(std::int32_t width, std::int32_t height, const std::uint32_t* colours, opal3d::tTexture* texture);
  ~ScreenQuad() override;
  ScreenQuad(const ScreenQuad&) = delete;
  ScreenQuad& operator=(const ScreenQuad&) = delete;

  void Draw() override;
  int GetDesignWidth() override { return 640; }
  int GetDesignHeight() override { return 480; }
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }

  opal3d::tMaterial* material() { return material_.get(); }
  // Quads and triangles alive in the process (leak checks).
  static int LiveCount() { return live_.load(); }

 private:
  std::unique_ptr<opal3d::tMaterial> material_;
  opal3d::Vec3 vertices_[4];
  std::uint32_t colours_[4];
  std::int32_t width_, height_;
  static inline std::atomic<int> live_{0};
  friend class ScreenTriangle;
};

class ScreenTriangle : public opal3d::tScreenDrawable {
 public:
  // Three points in pixels, three colours.
  ScreenTriangle(const opal3d::Vec3* points, const std::uint32_t* colours);
  ~ScreenTriangle() override;
  ScreenTriangle(const ScreenTriangle&) = delete;
  ScreenTriangle& operator=(const ScreenTriangle&) = delete;

  void Draw() override;
  int GetDesignWidth() override { return 640; }
  int GetDesignHeight() override { return 480; }
  int GetWidth() override { return 0; }
  int GetHeight() override { return 0; }

 private:
  std::unique_ptr<opal3d::tMaterial> material_;
  opal3d::Vec3 points_[3];
  std::uint32_t colours_[3];
};

}  // namespace render
