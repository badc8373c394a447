#pragma once
// Arena pieces made in code straight into the inventory: named materials, textures
// and pictures, flat quad parts with their bounding spheres, and node trees of parts;
// plus a manifest whose arena sections hold no files, so lookups find what a test
// made. The engine must be running (the recorder or the software driver).
#include <cstdint>
#include <memory>
#include <vector>

#include "opal3d/camera.h"
#include "opal3d/drawables.h"
#include "opal3d/geometry.h"
#include "opal3d/image.h"
#include "opal3d/material.h"
#include "opal3d/texture.h"
#include "render/manifest.h"

namespace render_test {

// A material in INVMAT, owned by the inventory.
opal3d::tMaterial* MakeMaterial(const char* name, uint32_t colour = 0xFFFFFFFF);
// An empty driver texture of that size in INVTEX.
opal3d::tTexture* MakeTexture(const char* name, int width = 8, int height = 8);
// A 32-bit picture filled with one colour in INVIMG.
opal3d::tTrueColourImage* MakePicture(const char* name, int width, int height, uint32_t argb);
// A part of `vertices` vertices around (x, y, z) on the plane y, one quad group per
// material (null: a group without one), with a bounding sphere of `radius`; in INVGEO.
opal3d::tGeometry* MakePart(const char* name, const std::vector<opal3d::tMaterial*>& groups, float x, float y, float z,
                            float radius, uint32_t vertices = 4);
// A node tree in INVETR drawing each part.
opal3d::tNodeTree* MakeTree(const char* name, const std::vector<opal3d::tGeometry*>& parts);
// A camera and its viewport; LookAt places the camera and makes the viewport current,
// with the camera's view on the matrix stack.
struct ArenaView {
  opal3d::tMatrixCamera camera;
  opal3d::tViewport viewport;
  ArenaView() { viewport.SetCamera(&camera); }
  void LookAt(const opal3d::Vec3& eye, const opal3d::Vec3& target);
};

// A manifest with the sections "Stadium", "jumbotron", "props", "sfx" (no files) and the
// variable home=t7.
std::unique_ptr<render::Manifest> ArenaManifest();

}  // namespace render_test
