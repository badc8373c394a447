// The geometry and skeleton writers (records through the engine's loader and back through the
// dump) and the PNG writer as a recipe's pixel source.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "o3d/o3d_writer.h"
#include "o3d/png_writer.h"
#include "o3d/recipe.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/geometry.h"
#include "opal3d/image_file.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/skeleton.h"
#include "platform/log.h"

namespace fs = std::filesystem;

namespace {

// Builds the crate the geometry tests share: five positions, three uvs, one quad and one triangle.
// The loader test compares against these numbers by count, so adding a position or uv here means
// changing the 15, 6 and 5 there.
o3d::MeshRecord Mesh() {
  o3d::MeshRecord m;
  m.name = "crate";
  m.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 2, 0}};
  m.uv = {{0, 0}, {1, 0}, {1, 1}};
  m.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 1, 0}};
  // Each corner pairs a position index with a uv index. The triangle's corners {3, 0}, {2, 1}, {4,
  // 2} load back as positions 3, 2, 4 and uvs 0, 1, 2.
  m.polygons = {{{{0, 0}, {1, 1}, {2, 2}, {3, 0}}}, {{{3, 0}, {2, 1}, {4, 2}}}};
  // Each material lists the polygons it covers, so the quad and the triangle end up in two
  // separate groups.
  m.materials = {{"wood", {0}}, {"roof", {1}}};
  m.palette = {0xFF112233, 0x80445566};
  // One palette index per position: position 1 has index 1 and therefore colour 0x80445566.
  m.colourIndices = {0, 1, 0, 1, 1};
  m.box = {{0, 0, 0, 1, 2, 0}};
  m.sphere = {{0.5f, 1, 0, 1.2f}};
  return m;
}

// Puts the mesh in a root chunk together with the two materials its groups refer to by name.
// Without them the loaded groups would have no "wood" and "roof" to be matched with.
std::vector<uint8_t> Wrapped(const o3d::MeshRecord& mesh) {
  o3d::ChunkWriter w;
  w.BeginChunk(0x0001);
  o3d::MaterialRecord wood("wood"), roof("roof");
  o3d::WriteMaterialChunk(w, wood);
  o3d::WriteMaterialChunk(w, roof);
  o3d::WriteGeometryChunk(w, mesh);
  w.EndChunk();
  EXPECT_EQ(w.Error(), "");
  return w.Take();
}

// Joins the rows into one run of floats, the layout the engine's getters return, so that whole
// arrays compare at once. Five rows of three give 15 values.
template <typename T, size_t N>
std::vector<float> Flat(const std::vector<std::array<T, N>>& rows) {
  std::vector<float> out;
  for (const auto& r : rows) out.insert(out.end(), r.begin(), r.end());
  return out;
}

}  // namespace

TEST(O3dGeometry, WrittenMeshLoadsAsTheSameGeometry) {
  platform::SetLogQuiet(true);
  o3dtool::StartEngineOnRecorder();
  const o3d::MeshRecord mesh = Mesh();
  auto bytes = Wrapped(mesh);
  o3dtool::ArtLoaders art;
  // The list carries no count: the null pointer at its end closes it.
  opal3d::tInventoryLoader* list[] = {&art.texture, &art.material, &art.geometry, &art.null, nullptr};
  ASSERT_EQ(opal3d::LoadArtFile(list, bytes.data(), static_cast<uint32_t>(bytes.size()), 0), 0u);
  auto* g = static_cast<opal3d::tGeometry*>(opal3d::g_Inventory.Find(opal3d::INVGEO, opal3d::NameToUid("crate")));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(std::vector<float>(g->GetPositions(), g->GetPositions() + 15), Flat(mesh.positions));
  EXPECT_EQ(std::vector<float>(g->GetNormals(), g->GetNormals() + 15), Flat(mesh.normals));
  EXPECT_EQ(std::vector<float>(g->GetTexCoords(), g->GetTexCoords() + 6), Flat(mesh.uv));
  // The engine hands out resolved colours, not indices: 0, 1, 0, 1, 1 through the two-entry
  // palette gives these five values.
  EXPECT_EQ(std::vector<uint32_t>(g->GetColours(), g->GetColours() + 5),
            (std::vector<uint32_t>{0xFF112233, 0x80445566, 0xFF112233, 0x80445566, 0x80445566}));
  EXPECT_EQ(std::vector<float>(g->GetBoundingBox(), g->GetBoundingBox() + 6),
            std::vector<float>(mesh.box->begin(), mesh.box->end()));
  EXPECT_EQ(std::vector<float>(g->GetBoundingSphere(), g->GetBoundingSphere() + 4),
            std::vector<float>(mesh.sphere->begin(), mesh.sphere->end()));
  ASSERT_EQ(g->GetGroupCount(), 2u);
  EXPECT_STREQ(g->GetGroupMaterial(0)->GetName(), "wood");
  EXPECT_EQ(g->GetGroups()[0].kind, opal3d::kGroupQuads);
  EXPECT_STREQ(g->GetGroupMaterial(1)->GetName(), "roof");
  const opal3d::tPolygonRecord& tri = g->GetPolygons()[1];
  // A loaded polygon has four corner slots; for a triangle the fourth is expected to be 0.
  EXPECT_EQ((std::vector<uint32_t>(tri.position, tri.position + 4)), (std::vector<uint32_t>{3, 2, 4, 0}));
  EXPECT_EQ((std::vector<uint32_t>(tri.texCoord, tri.texCoord + 4)), (std::vector<uint32_t>{0, 1, 2, 0}));
  // The geometry was found in the engine's inventory, so the last use of its pointer comes before
  // the shutdown.
  opal3d::ShutdownEngine();
  platform::SetLogQuiet(false);
}

TEST(O3dGeometry, DumpDecodesTheChunkAndItsRecipeRebuildsTheBytes) {
  auto bytes = Wrapped(Mesh());
  const std::string tree = o3d::DumpTree(bytes);
  // The tree is searched just for names; the values themselves are covered by the byte comparison
  // after the rebuild.
  for (const char* part : {"geometry", "positions", "polygons", "texcoords", "normals", "geometry_material",
                           "colour_palette", "vertex_colours", "bounding_box", "bounding_sphere", "\"crate\""})
    EXPECT_NE(tree.find(part), std::string::npos) << part;
  std::vector<uint8_t> rebuilt;
  std::string error;
  ASSERT_TRUE(o3d::BuildRecipe(o3d::DumpRecipe(bytes), ".", &rebuilt, &error)) << error;
  EXPECT_EQ(rebuilt, bytes);
}

TEST(PngWriter, RecipePictureSourcesBuildTheImageOfTheSamePixels) {
  const fs::path dir = fs::path(GLACIER_SCRATCH_DIR) / "PngWriter.RecipeSources";
  // Clearing the directory keeps pictures of an earlier run from standing in for the ones written
  // below.
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<uint32_t> pixels;
  // Pixels 0, 3, 6 and 9 are fully transparent and the rest opaque greys: 1 gives 0xFF101010, 11
  // gives 0xFFB0B0B0. That exercises alpha while staying within few colours.
  for (uint32_t i = 0; i < 12; ++i) pixels.push_back(i % 3 == 0 ? 0x00000000 : 0xFF000000u | i * 0x101010u);
  std::string error;
  ASSERT_TRUE(o3d::WritePngFile((dir / "pic.png").string(), pixels, 4, 3, o3d::PngOptions{}, &error)) << error;
  opal3d::tTrueColourImage tga;
  ASSERT_TRUE(tga.Allocate(4, 3));
  std::copy(pixels.begin(), pixels.end(), tga.GetPixels32());
  ASSERT_EQ(opal3d::tTgaImageHandler().Write(tga, (dir / "pic.tga").string().c_str()), 1);

  o3d::ChunkWriter w;
  w.BeginChunk(0x0001);
  // The expected bytes come straight from the pixels without any picture file, so a reader that
  // swaps channels, flips rows or drops alpha shows up as a difference.
  o3d::WriteImageChunk(w, 0x3040, o3d::Quantise("pic", 0, 4, 3, pixels));
  w.EndChunk();
  const std::vector<uint8_t> expected = w.Take();
  for (const char* source : {"png pic.png", "tga pic.tga"}) {
    SCOPED_TRACE(source);
    std::vector<uint8_t> built;
    ASSERT_TRUE(o3d::BuildRecipe(std::string("image pic ") + source + "\n", dir.string(), &built, &error)) << error;
    EXPECT_EQ(built, expected);
  }
  std::vector<uint8_t> none;
  EXPECT_FALSE(o3d::BuildRecipe("image pic png missing.png\n", dir.string(), &none, &error));
}

TEST(O3dSkeleton, WrittenSkeletonLoadsAndItsDumpedRecipeRebuildsTheBytes) {
  o3d::SkeletonRecord s;
  s.name = "skater_pose";
  for (uint32_t i = 0; i < 3; ++i) {
    o3d::JointRecord j;
    j.name = "bone" + std::to_string(i);
    j.flags = 0x18000000;
    j.drawFirst = static_cast<int16_t>(i * 4);
    j.drawSecond = 4;
    j.restAngles = {{static_cast<uint16_t>(i * 1000), 2, 3}};
    j.restPosition = {1.5f, float(i), -2};
    // The joints form a chain with parents 0, 0 and 1. The first joint names itself, and no parent
    // index is above its child's.
    j.parent = i ? i - 1 : 0;
    s.joints.push_back(j);
  }
  // Deliberately not 0, 1, 2, so a loader that returned the plain index would fail the remap
  // comparison.
  s.remap = {0, 2, 1};
  s.records = {{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}};
  o3d::ChunkWriter w;
  w.BeginChunk(0x0001);
  std::string error;
  ASSERT_TRUE(o3d::WriteSkeletonChunk(w, s, &error)) << error;
  w.EndChunk();
  const auto bytes = w.Take();
  EXPECT_NE(o3d::DumpTree(bytes).find("rest_pose"), std::string::npos);
  std::vector<uint8_t> rebuilt;
  ASSERT_TRUE(o3d::BuildRecipe(o3d::DumpRecipe(bytes), ".", &rebuilt, &error)) << error;
  EXPECT_EQ(rebuilt, bytes);

  // The engine starts here because the dump and rebuild above work on the bytes alone.
  platform::SetLogQuiet(true);
  o3dtool::StartEngineOnRecorder();
  o3dtool::ArtLoaders art;
  opal3d::tInventoryLoader* list[] = {&art.skeleton, &art.null, nullptr};
  ASSERT_EQ(opal3d::LoadArtFile(list, bytes.data(), static_cast<uint32_t>(bytes.size()), 0), 0u);
  auto* sk =
      static_cast<opal3d::tSkeleton*>(opal3d::g_Inventory.Find(opal3d::INVSTR, opal3d::NameToUid("skater_pose")));
  ASSERT_NE(sk, nullptr);
  ASSERT_EQ(sk->GetNodeCount(), 3u);
  EXPECT_EQ(sk->GetRecordCount(), 1);
  for (uint32_t i = 0; i < 3; ++i) {
    const opal3d::tJoint* j = sk->GetJoint(i);
    EXPECT_EQ(j->uid, opal3d::NameToUid(s.joints[i].name.c_str()));
    EXPECT_EQ(j->flags, 0x18000000u);
    EXPECT_EQ(j->drawFirst, s.joints[i].drawFirst);
    EXPECT_EQ(j->reference[0], s.joints[i].restAngles->at(0));
    EXPECT_EQ(j->position[1], float(i));
    // The loaded joint holds its parent's index in jointValue.
    EXPECT_EQ(j->jointValue, *s.joints[i].parent);
    EXPECT_EQ(sk->GetRemap()[i], s.remap[i]);
  }
  opal3d::ShutdownEngine();
  platform::SetLogQuiet(false);

  // A parent after its child is refused by the writer.
  s.joints[1].parent = 2;
  // The record is altered last, since the loop above uses it as the expected values.
  o3d::ChunkWriter bad;
  EXPECT_FALSE(o3d::WriteSkeletonChunk(bad, s, &error));
}
