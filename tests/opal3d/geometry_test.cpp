// Geometry: the 0x3000 loader (groups, sorting, refusals), the streams and draw
// calls it hands the driver, ownership of replaced arrays, and a drawn mesh.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "art_fixture.h"
#include "opal3d/geometry.h"
#include "opal3d/render_state.h"
#include "platform/driver_library.h"

using namespace opal3d;

namespace {

// Corners are pairs of position index and uv index. Both helpers use uv 0, so the mesh needs at
// least one uv entry wherever uvs are counted.
o3d::MeshPolygon Tri(uint16_t a, uint16_t b, uint16_t c) { return {{{a, 0}, {b, 0}, {c, 0}}}; }
o3d::MeshPolygon Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) { return {{{a, 0}, {b, 0}, {c, 0}, {d, 0}}}; }

// A square of four corners with one uv, so every index is in range.
o3d::MeshRecord Square(const char* name) {
  o3d::MeshRecord m;
  m.name = name;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  m.uv = {{0, 0}};
  return m;
}

// Formats an address with %p so that it can be compared with the text of the recorder's log.
std::string Ptr(const void* p) {
  char b[32];
  std::snprintf(b, sizeof b, "%p", p);
  return b;
}

// The order of the two materials matters: a list naming an unknown material, and polygons in a
// mesh without lists, fall back to the first one, "red".
std::vector<uint8_t> MeshFile(const o3d::MeshRecord& mesh) {
  return ArtFile([&](o3d::ChunkWriter& w) {
    w.BeginChunk(0x3020);  // materials "red" (slot 0) and "blue"
    w.String("red");
    w.U32(0);
    w.EndChunk();
    w.BeginChunk(0x3020);
    w.String("blue");
    w.U32(0);
    w.EndChunk();
    o3d::WriteGeometryChunk(w, mesh);
  });
}

class GeometryTest : public ArtTest {
 protected:
  // Loads the mesh after its materials and returns it from the inventory, or null if it is not
  // there. The loader list ends with a null pointer. EXPECT is used because a fatal ASSERT cannot
  // be placed in a function that returns a value, so callers check the pointer.
  tGeometry* LoadMesh(const o3d::MeshRecord& mesh) {
    tInventoryLoader* list[] = {&materials, &geometry, nullptr};
    EXPECT_EQ(LoadExact(MeshFile(mesh), list), kLoadHandled);
    return Find<tGeometry>(INVGEO, mesh.name.c_str());
  }
  // For files that should be refused or were built by hand: it gives back the load result and
  // expects nothing of it.
  uint32_t LoadResult(const std::vector<uint8_t>& bytes) {
    tInventoryLoader* list[] = {&materials, &geometry, nullptr};
    return LoadExact(bytes, list);
  }
  tMaterialLoader materials;
  tGeometryLoader geometry;
};

struct GroupCase {
  const char* name;
  std::vector<o3d::MeshPolygon> polygons;
  std::vector<o3d::MeshMaterialList> lists;
  bool normalsAndColours;
  // (material name, kind, count) per group, in drawing order.
  std::vector<std::tuple<const char*, uint32_t, uint32_t>> groups;
};

}  // namespace

TEST_F(GeometryTest, GroupsStreamsAndDrawCallsFollowTheLoadedMesh) {
  const std::vector<GroupCase> cases = {
      {"mixed",
       {Quad(0, 1, 2, 3), Tri(0, 1, 2), Tri(0, 2, 3)},
       {{"blue", {0, 1, 2}}},
       false,
       {{"blue", kGroupTriangles, 2}, {"blue", kGroupQuads, 1}}},
      {"alternating",
       {Tri(0, 1, 2), Tri(0, 2, 3), Tri(0, 1, 3), Tri(1, 2, 3)},
       {{"red", {0, 2}}, {"blue", {1, 3}}},
       true,
       {{"red", kGroupTriangles, 2}, {"blue", kGroupTriangles, 2}}},
      {"unknown", {Tri(0, 1, 2)}, {{"nosuch", {0}}}, false, {{"red", kGroupTriangles, 1}}},
      {"unlisted", {Quad(0, 1, 2, 3), Tri(0, 1, 2)}, {}, false, {{"red", kGroupTriangles, 1}, {"red", kGroupQuads, 1}}},
  };
  // In "mixed" the quad comes first in the file, yet the two triangles are expected first: within
  // a material, triangles are drawn before quads. In "alternating" the materials change at every
  // polygon, and sorting turns four runs into two groups of two.
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    o3d::MeshRecord mesh = Square(c.name);
    mesh.polygons = c.polygons;
    mesh.materials = c.lists;
    if (c.normalsAndColours) {
      mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
      mesh.palette = {0xFF102030, 0xFF405060};
      // One palette index per vertex. Loading expands them, so the colour stream holds four
      // colours and not the two palette entries.
      mesh.colourIndices = {0, 1, 1, 0};
    }
    tGeometry* g = LoadMesh(mesh);
    ASSERT_NE(g, nullptr);
    rec().ClearLog();
    g->Draw();
    // The vertex streams are set once, ahead of the groups. Strides are in bytes: 12 for three
    // floats, 4 for a packed colour, 8 for a uv pair. A mesh without normals or colours still sets
    // streams 2 and 3, with a null pointer and a count of 0, so arrays of an earlier mesh do not
    // stay bound.
    std::vector<std::string> want = {
        "Context.SetStream 0 " + Ptr(g->GetPositions()) + " 12 4",
        "Context.SetStream 2 " + Ptr(g->GetNormals()) + " 12 " + (c.normalsAndColours ? "4" : "0"),
        "Context.SetStream 3 " + Ptr(g->GetColours()) + " 4 " + (c.normalsAndColours ? "4" : "0"),
        "Context.SetStream 6 " + Ptr(g->GetTexCoords()) + " 8 1",
    };
    ASSERT_EQ(g->GetGroupCount(), c.groups.size());
    for (size_t i = 0; i < c.groups.size(); ++i) {
      const auto& [material, kind, count] = c.groups[i];
      const tDrawGroup& group = g->GetGroups()[i];
      // A group is a range of the sorted polygon array: it starts at first and runs for count
      // records.
      const tPolygonRecord* p = g->GetPolygons() + group.first;
      const std::string n = std::to_string(count);
      // Streams 1 and 5 start at the group's first record and stream 7 lies 16 bytes into it. All
      // three step 32 bytes, the size of a record, to reach the next polygon.
      want.push_back("Context.SetStream 1 " + Ptr(p) + " 32 " + n);
      want.push_back("Context.SetStream 5 " + Ptr(p) + " 32 " + n);
      want.push_back("Context.SetStream 7 " + Ptr(reinterpret_cast<const uint8_t*>(p) + 16) + " 32 " + n);
      want.push_back("Context.DrawPrimitives " + Ptr(Find<tMaterial>(INVMAT, material)->GetShader()) + " " +
                     std::to_string(kind) + " " + n);
    }
    std::vector<std::string> got;
    // Other calls are left out, so the comparison covers just the streams and draws, but in their
    // exact order.
    for (const std::string& line : rec().Lines())
      if (line.starts_with("Context.SetStream") || line.starts_with("Context.DrawPrimitives")) got.push_back(line);
    EXPECT_EQ(got, want);
  }
}

TEST_F(GeometryTest, PolygonsKeepFileOrderWithinAMaterialAndRecordsAreExact) {
  o3d::MeshRecord mesh = Square("order");
  mesh.uv = {{0, 0}, {1, 0}, {1, 1}};
  // The corners carry different uv indices, so a swap of position and uv, or of two corners, would
  // show in the records.
  mesh.polygons = {{{{0, 1}, {1, 2}, {2, 0}}}, Quad(0, 1, 2, 3), {{{3, 2}, {2, 1}, {1, 0}}}};
  mesh.materials = {{"blue", {1}}, {"red", {0, 2}}};
  tGeometry* g = LoadMesh(mesh);
  ASSERT_NE(g, nullptr);
  // The quad is on blue (material index 0), the triangles around it on red
  // (index 1): three runs for two materials, so they are sorted.
  const tPolygonRecord* p = g->GetPolygons();
  ASSERT_EQ(g->GetPolygonCount(), 3u);
  EXPECT_EQ(p[0].position[0], 0u);  // the blue quad first
  EXPECT_EQ(p[0].position[3], 3u);
  EXPECT_EQ(p[1].position[0], 0u);  // then the red triangles in file order
  // Corner 1 of the first triangle was written as position 1 with uv 2.
  EXPECT_EQ(p[1].texCoord[1], 2u);
  EXPECT_EQ(p[1].position[3], 0u);  // the unused corner is 0
  EXPECT_EQ(p[2].position[0], 3u);
  EXPECT_EQ(p[2].texCoord[0], 2u);
}

TEST_F(GeometryTest, SubChunkOrderDoesNotMatter) {
  o3d::MeshRecord mesh = Square("ordered");
  mesh.polygons = {Tri(0, 1, 2), Tri(0, 2, 3)};
  // Only polygon 1 is listed; polygon 0 is left out on purpose to see which material it receives.
  mesh.materials = {{"blue", {1}}};
  mesh.palette = {0xFF00FF00, 0xFFFF0000};
  mesh.colourIndices = {1, 0, 1, 0};
  tGeometry* ordered = LoadMesh(mesh);
  ASSERT_NE(ordered, nullptr);

  // The same mesh with 0x3008 before 0x3005 and 0x300E before 0x300D.
  auto reordered = ArtFile([&](o3d::ChunkWriter& w) {
    // The header holds the name, then the counts of positions, polygons and uvs: 4, 2 and 1.
    w.BeginChunk(0x3000);
    w.String("reordered");
    w.U16(4);
    w.U16(2);
    w.U16(1);
    // This list names polygon 1 before the polygon table has been read, so the loader cannot apply
    // it on the spot.
    w.BeginChunk(0x3008);
    w.String("blue");
    w.U16(1);
    w.U16(1);
    w.EndChunk();
    // The indices arrive before the palette they point into, so the colours can be worked out only
    // once both chunks have been seen.
    w.BeginChunk(0x300E);
    for (uint16_t c : mesh.colourIndices) w.U16(c);
    w.EndChunk();
    w.BeginChunk(0x3001);
    for (const auto& v : mesh.positions)
      for (float f : v) w.F32(f);
    w.EndChunk();
    w.BeginChunk(0x3005);
    // A polygon is its corner count followed by a position and uv index per corner.
    for (const auto& p : mesh.polygons) {
      w.U16(3);
      for (auto [pos, uv] : p.corners) w.U16(pos), w.U16(uv);
    }
    w.EndChunk();
    w.BeginChunk(0x300D);
    w.U16(2);
    for (uint32_t c : mesh.palette) w.U32(c);
    w.EndChunk();
    w.EndChunk();
  });
  ASSERT_EQ(LoadResult(reordered), kLoadHandled);
  tGeometry* g = Find<tGeometry>(INVGEO, "reordered");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->GetGroupCount(), ordered->GetGroupCount());
  for (uint32_t i = 0; i < g->GetGroupCount(); ++i) {
    EXPECT_EQ(g->GetGroups()[i].material, ordered->GetGroups()[i].material);
    EXPECT_EQ(g->GetGroups()[i].count, ordered->GetGroups()[i].count);
  }
  // Unlisted polygons keep index 0, the first list's material.
  ASSERT_EQ(g->GetGroupCount(), 1u);
  EXPECT_EQ(g->GetGroupMaterial(0), Find<tMaterial>(INVMAT, "blue"));
  ASSERT_EQ(g->GetColourCount(), 4u);
  EXPECT_EQ(std::vector<uint32_t>(g->GetColours(), g->GetColours() + 4),
            std::vector<uint32_t>(ordered->GetColours(), ordered->GetColours() + 4));
  // The first vertex has index 1, which is the second palette entry.
  EXPECT_EQ(g->GetColours()[0], 0xFFFF0000u);
}

TEST_F(GeometryTest, MalformedTablesAndIndicesAreRefused) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*spoil)(o3d::MeshRecord&);
  };
  // The sound mesh has Nv = 4, Np = 2, Nt = 1 and a palette of two. The spoiled indices are the
  // first values out of range: position 4, uv 1, polygon 2 and palette entry 2. A loader that
  // compared with <= would let them through.
  const Case cases[] = {
      {"corner count 5",
       [](o3d::MeshRecord& m) {
         // Two more corners on a triangle make five, where only three or four are valid.
         m.polygons[0].corners.push_back({0, 0});
         m.polygons[0].corners.push_back({1, 0});
       }},
      {"position index = Nv", [](o3d::MeshRecord& m) { m.polygons[0].corners[1].first = 4; }},
      {"uv index = Nt", [](o3d::MeshRecord& m) { m.polygons[0].corners[2].second = 1; }},
      {"list names polygon Np", [](o3d::MeshRecord& m) { m.materials[0].polygons.push_back(2); }},
      {"Np + 1 material lists",
       [](o3d::MeshRecord& m) {
         // One list is already there, so these two make three lists for two polygons.
         m.materials.push_back({"red", {0}});
         m.materials.push_back({"red", {1}});
       }},
      {"palette index past the palette", [](o3d::MeshRecord& m) { m.colourIndices[3] = 2; }},
      {"vertex colours without a palette", [](o3d::MeshRecord& m) { m.palette.clear(); }},
      {"short positions",
       [](o3d::MeshRecord& m) {
         m.positions.pop_back();
         m.polygons = {Tri(0, 1, 2), Tri(0, 1, 2)};
         m.colourIndices.pop_back();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    o3d::MeshRecord mesh = Square("bad");
    mesh.polygons = {Tri(0, 1, 2), Tri(0, 2, 3)};
    mesh.materials = {{"blue", {1}}};
    mesh.palette = {0xFF00FF00, 0xFFFF0000};
    mesh.colourIndices = {1, 0, 1, 0};
    EXPECT_EQ(LoadResult(MeshFile(mesh)), kLoadHandled);  // the sound twin loads
    // Removes the sound mesh, which has the same name; otherwise the search for "bad" after the
    // refusal would find it.
    g_Inventory.ClearSection(INVGEO);
    c.spoil(mesh);
    auto bytes = MeshFile(mesh);
    if (std::string(c.name) == "short positions") {
      // The header still promises four positions: rewrite Nv by hand.
      o3d::ChunkWriter w;
      // This stands in for the file written from the mesh record. The header says four positions,
      // which need 12 floats, and the chunk holds 9. Polygon and uv counts are 0, so the short
      // table is the only thing to refuse.
      w.BeginChunk(0x0001);
      w.BeginChunk(0x3000);
      w.String("bad");
      w.U16(4);
      w.U16(0);
      w.U16(0);
      w.BeginChunk(0x3001);
      for (int i = 0; i < 9; ++i) w.F32(0);
      w.EndChunk();
      w.EndChunk();
      w.EndChunk();
      bytes = w.Take();
    }
    EXPECT_EQ(LoadResult(bytes), kLoadError);
    EXPECT_EQ(Find<tGeometry>(INVGEO, "bad"), nullptr);
  }
}

TEST_F(GeometryTest, MissingPositionsAreZeroAndNoMaterialsMeansNoDraw) {
  // The header counts three positions but no 0x3001 chunk follows. An absent table is filled with
  // zeros, unlike one that is too short, which is refused.
  auto bytes = ArtFile([](o3d::ChunkWriter& w) {
    w.BeginChunk(0x3000);
    w.String("bare");
    w.U16(3);
    w.U16(1);
    w.U16(0);
    w.BeginChunk(0x3005);
    w.U16(3);
    for (uint16_t i = 0; i < 3; ++i) w.U16(i), w.U16(7);  // uv ignored: Nt is 0
    w.EndChunk();
    w.EndChunk();
  });
  // The material loader is left out, so INVMAT has nothing that could serve as a fallback.
  tInventoryLoader* list[] = {&geometry, nullptr};
  ASSERT_EQ(LoadExact(bytes, list), kLoadHandled);
  tGeometry* g = Find<tGeometry>(INVGEO, "bare");
  ASSERT_NE(g, nullptr);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(g->GetPositions()[i], 0.0f);
  EXPECT_EQ(g->GetPolygons()[0].texCoord[0], 0u);
  EXPECT_EQ(g->GetTexCoords(), nullptr);
  // INVMAT is empty: the one group has no material and is not drawn.
  ASSERT_EQ(g->GetGroupCount(), 1u);
  EXPECT_EQ(g->GetGroupMaterial(0), nullptr);
  rec().ClearLog();
  g->Draw();
  EXPECT_EQ(rec().Count("Context.DrawPrimitives"), 0);
}

TEST_F(GeometryTest, ReplacedArraysAreFreedOnceAndClonesOwnTheirCopies) {
  o3d::MeshRecord mesh = Square("owner");
  mesh.polygons = {Quad(0, 1, 2, 3)};
  tGeometry* loaded = LoadMesh(mesh);
  ASSERT_NE(loaded, nullptr);
  // The caller owns the clone. Its arrays are separate copies, while the materials of its groups
  // are the same objects.
  std::unique_ptr<tGeometry> clone(loaded->Clone());
  EXPECT_EQ(clone->GetNormals(), nullptr);
  EXPECT_EQ(clone->GetNormalCount(), 0u);
  EXPECT_NE(clone->GetPositions(), loaded->GetPositions());
  EXPECT_EQ(clone->GetUid(), loaded->GetUid());
  EXPECT_EQ(clone->GetGroupMaterial(0), loaded->GetGroupMaterial(0));

  // The loaded array is freed here (ASan reports a double free or a leak).
  std::vector<float> frame(12, 5.0f);
  clone->SetPositionArray(frame.data());
  EXPECT_FALSE(clone->OwnsPositions());
  EXPECT_EQ(clone->GetPositionCount(), 4u);
  std::vector<float> next(12, 6.0f);
  // The second swap must not free the first frame, which still belongs to its vector. That is what
  // the cleared ownership mark prevents.
  clone->SetPositionArray(next.data());
  clone.reset();  // neither frame is freed by the geometry
  EXPECT_EQ(frame[0], 5.0f);
  // Element 3 is the x of the second corner, still 1, so the swaps on the clone did not touch the
  // loaded mesh.
  EXPECT_EQ(loaded->GetPositions()[3], 1.0f);
}

TEST(GeometryDraw, QuadAndTriangleOnTwoMaterialsShowBothColours) {
  // The module is optional in a build, so the test is skipped when its file is absent.
  if (!std::filesystem::exists(platform::DriverLibrary::PathFor("oddisftr")))
    GTEST_SKIP() << "the software render driver is not built";
  platform::SetLogQuiet(true);
  tDisplayParams params;
  params.driver = "oddisftr";
  // A display of 64 by 48 pixels at 16 bits, which the sample points and the two-byte pixel reads
  // below depend on.
  params.setup = OddiDisplaySetup{64, 48, 16, 1, 2, 3, 0, 0};
  InitRenderDriver(params);
  ASSERT_TRUE(IsRenderDriverReady());
  InitInventory();
  o3d::MeshRecord mesh;
  mesh.name = "pair";
  // View space at z = 2 (x right, y down): a quad on the left, a triangle on the right.
  mesh.positions = {{-1.6f, -1, 2}, {-0.2f, -1, 2}, {-0.2f, 1, 2}, {-1.6f, 1, 2},
                    {0.2f, -1, 2},  {1.6f, 1, 2},   {0.2f, 1, 2}};
  mesh.polygons = {Quad(0, 1, 2, 3), Tri(4, 5, 6)};
  mesh.materials = {{"red", {0}}, {"blue", {1}}};
  auto bytes = ArtFile([&](o3d::ChunkWriter& w) {
    o3d::MaterialRecord red("red"), blue("blue");
    red.colour = 0xFF0000;
    blue.colour = 0x0000FF;
    o3d::WriteMaterialChunk(w, red);
    o3d::WriteMaterialChunk(w, blue);
    o3d::WriteGeometryChunk(w, mesh);
  });
  tMaterialLoader materials;
  tGeometryLoader geometry;
  tInventoryLoader* list[] = {&materials, &geometry, nullptr};
  ASSERT_EQ(LoadExact(bytes, list), kLoadHandled);
  auto* g = static_cast<tGeometry*>(g_Inventory.Find(INVGEO, NameToUid("pair")));
  ASSERT_NE(g, nullptr);

  OddiRenderContext* rc = GetRenderContext();
  // A field of 2 gives a scale of 2 / 2 = 1, so a point lands at x / z of the half width. At z = 2
  // the quad spans -0.8 to -0.1, or pixels 6.4 to 28.8 of 64, and the triangle starts at 0.1, or
  // pixel 35.2.
  rc->SetFieldOfView(2.0f, 2.0f);
  rc->SetNearPlane(0.5f);
  rc->SetFarPlane(100.0f);
  rc->SetViewport(0, 0, 1, 1);
  // With culling off, the corner order of the two polygons does not decide whether they appear.
  rc->SetCullMode(kOddiCullNone);
  Matrix identity;
  MatrixIdentity(&identity);
  // The positions are already in view space, so the matrix must leave them unchanged.
  LoadMatrix(identity);
  BeginFrame();
  GetRenderContext()->BeginScene();
  g->Draw();
  GetRenderContext()->EndScene();
  EndFrame(1);

  // The front surface is read after EndFrame, once the finished frame has been presented.
  OddiSurface* surface = GetRenderDisplay()->GetFrontSurface();
  ASSERT_NE(surface, nullptr);
  OddiSurfaceDesc desc{};
  surface->GetDesc(&desc);
  auto* pixels = static_cast<const uint8_t*>(surface->Lock());
  ASSERT_NE(pixels, nullptr);
  auto at = [&](int x, int y) {
    uint16_t p;
    // The pitch is in bytes and may exceed the 128 bytes of a row, so it is used to step between
    // rows. memcpy reads the two bytes without relying on alignment.
    std::memcpy(&p, pixels + y * desc.pitch + x * 2, 2);
    return p;
  };
  // The samples are taken while the surface is locked, because the pixel pointer is good only
  // until Unlock. Column 12 lies in the quad, (50, 30) lies below the triangle's slanted edge,
  // which passes y = 27.9 there, and column 32 falls between the two shapes.
  const uint16_t left = at(12, 24), right = at(50, 30), gap = at(32, 24);
  surface->Unlock();
  // Red is the top five bits of a pixel and blue the low five, so both run from 0 to 31. The
  // limits 28 and 3 leave a little room for rounding.
  auto red = [](uint16_t p) { return p >> 11; };
  auto blue = [](uint16_t p) { return p & 0x1F; };
  EXPECT_TRUE(red(left) >= 28 && blue(left) <= 3) << std::hex << left;     // red quad
  EXPECT_TRUE(blue(right) >= 28 && red(right) <= 3) << std::hex << right;  // blue triangle
  EXPECT_TRUE(red(gap) <= 3 && blue(gap) <= 3) << std::hex << gap;
  // The inventory is emptied while the driver is still up, since its materials hold shaders that
  // came from the driver.
  g_Inventory.RemoveDynamicSections();
  ShutdownRenderDriver();
  platform::SetLogQuiet(false);
}
