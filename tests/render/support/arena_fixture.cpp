/*
 * Builds small arena pieces in code, so that tests can load and draw a stadium without its art.
 * Pieces are made from the bottom up: materials go into parts, and parts into trees. Each builder
 * stores its piece in the global inventory and also returns a plain pointer to it, so the
 * inventory must be ready before the first call, and nothing here deletes what was made. Problems
 * are reported through EXPECT, which lets the calling test run on. The camera view and the
 * manifest complete what a stadium needs to load and cull.
 */
#include "support/arena_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "opal3d/inventory.h"

namespace render_test {

opal3d::tMaterial* MakeMaterial(const char* name, uint32_t colour) {
  auto* m = new opal3d::tMaterial;
  m->SetName(name);
  m->GetShader()->SetColour(colour);
  EXPECT_NE(opal3d::g_Inventory.Store(opal3d::INVMAT, m, 1), opal3d::kNoIndex);
  return m;
}

opal3d::tTexture* MakeTexture(const char* name, int width, int height) {
  opal3d::tTrueColourImage image;
  EXPECT_TRUE(image.Allocate(width, height));
  image.Fill(0xFF808080);
  opal3d::tImageConverter converter;
  opal3d::tTexture* t = converter.CreateTexture(&image);
  EXPECT_NE(t, nullptr);
  // The failure is already recorded; returning here avoids using a null texture.
  if (!t) return nullptr;
  t->SetName(name);
  EXPECT_NE(opal3d::g_Inventory.Store(opal3d::INVTEX, t, 1), opal3d::kNoIndex);
  return t;
}

// Stores the image itself, where MakeTexture uses its image merely as the source for a conversion.
opal3d::tTrueColourImage* MakePicture(const char* name, int width, int height, uint32_t argb) {
  auto* image = new opal3d::tTrueColourImage;
  EXPECT_TRUE(image->Allocate(width, height));
  image->Fill(argb);
  image->SetName(name);
  EXPECT_NE(opal3d::g_Inventory.Store(opal3d::INVIMG, image, 1), opal3d::kNoIndex);
  return image;
}

// Makes a flat 10 x 10 square around (x, y, z) with one quad for each material, all on the same
// corners. The radius is taken as given and not worked out from the square, so a test can choose
// how culling sees the part.
opal3d::tGeometry* MakePart(const char* name, const std::vector<opal3d::tMaterial*>& groups, float x, float y, float z,
                            float radius, uint32_t vertices) {
  auto* g = new opal3d::tGeometry;
  if (name) g->SetName(name);
  auto* positions = new float[vertices * 3 + 3];
  auto* uv = new float[vertices * 2 + 2];
  for (uint32_t i = 0; i < vertices; ++i) {
    // Corners 0 to 3 are offset by (-5, 5), (5, 5), (5, -5) and (-5, -5) in x and z; from 4 on the
    // pattern repeats.
    const float dx = (i % 4 == 1 || i % 4 == 2) ? 5.0f : -5.0f, dz = (i % 4 >= 2) ? -5.0f : 5.0f;
    positions[i * 3] = x + dx;
    positions[i * 3 + 1] = y;
    positions[i * 3 + 2] = z + dz;
    uv[i * 2] = dx > 0 ? 1.0f : 0.0f;
    uv[i * 2 + 1] = dz > 0 ? 1.0f : 0.0f;
  }
  g->SetPositions(positions, vertices);
  g->SetTexCoords(uv, vertices);
  const auto n = static_cast<uint32_t>(groups.size());
  auto* polygons = new opal3d::tPolygonRecord[n ? n : 1];
  auto* records = new opal3d::tDrawGroup[n ? n : 1];
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t c = 0; c < 4; ++c) {
      // With fewer than four vertices the indices wrap round, so with three the last corner reuses
      // vertex 0. The test for zero avoids a modulo by zero.
      polygons[i].position[c] = vertices ? (c % vertices) : 0;
      polygons[i].texCoord[c] = vertices ? (c % vertices) : 0;
    }
    // Group i draws exactly one polygon, number i.
    records[i] = {groups[i], opal3d::kGroupQuads, i, 1};
  }
  g->SetPolygons(polygons, n);
  g->SetGroups(records, n);
  const float sphere[4] = {x, y, z, radius};
  g->SetBoundingSphere(sphere);
  EXPECT_NE(opal3d::g_Inventory.Store(opal3d::INVGEO, g, 1), opal3d::kNoIndex);
  return g;
}

opal3d::tNodeTree* MakeTree(const char* name, const std::vector<opal3d::tGeometry*>& parts) {
  auto* tree = new opal3d::tNodeTree;
  tree->SetName(name);
  // An empty list still allocates one node, but the count passed to SetNodes is 0.
  auto* nodes = new opal3d::tTreeNode[parts.empty() ? 1 : parts.size()];
  for (size_t i = 0; i < parts.size(); ++i) {
    nodes[i].flags = opal3d::kNodeDraw;
    nodes[i].drawable = parts[i];
  }
  tree->SetNodes(nodes, static_cast<uint32_t>(parts.size()));
  EXPECT_NE(opal3d::g_Inventory.Store(opal3d::INVETR, tree, 1), opal3d::kNoIndex);
  return tree;
}

void ArenaView::LookAt(const opal3d::Vec3& eye, const opal3d::Vec3& target) {
  // Divides by the length, so the eye and the target must not be the same point.
  auto unit = [](opal3d::Vec3 a) {
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return opal3d::Vec3{a.x / l, a.y / l, a.z / l};
  };
  auto cross = [](opal3d::Vec3 a, opal3d::Vec3 b) {
    return opal3d::Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  const opal3d::Vec3 f = unit({target.x - eye.x, target.y - eye.y, target.z - eye.z});
  // Crossing with the world's up axis leaves y at 0, so x and z alone tell whether the view is
  // vertical.
  opal3d::Vec3 r = cross({0, 1, 0}, f);
  // Looking straight down, the right hand is +x.
  r = (r.x * r.x + r.z * r.z) < 1e-12f ? opal3d::Vec3{1, 0, 0} : unit(r);
  // Both inputs are perpendicular and of length 1, so the result needs no scaling.
  const opal3d::Vec3 u = cross(f, r);
  opal3d::Matrix world;
  const float rows[12] = {r.x, r.y, r.z, u.x, u.y, u.z, f.x, f.y, f.z, eye.x, eye.y, eye.z};
  std::copy(rows, rows + 12, world.m);
  camera.SetMatrix(world);
  // Rendering comes after the new matrix is set, so a test that changes the field of view does so
  // before calling LookAt.
  viewport.Render();
}

std::unique_ptr<render::Manifest> ArenaManifest() {
  auto m = std::make_unique<render::Manifest>(8);
  m->SetLogMode(0);
  // The sections are present but empty, leaving "home" as the one value set.
  m->LoadText("[Stadium]\n[jumbotron]\n[props]\n[sfx]\n");
  m->SetVariable("home", "t7");
  return m;
}

}  // namespace render_test
