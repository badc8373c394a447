// The geometry, skeleton and animation statements: recipe -> chunk -> the engine's
// loader -> objects with the intended counts, groups, flags, angles and channels;
// their refusals with file:line:column; and dump --recipe rebuilding the bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "o3d/recipe.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/camera.h"
#include "opal3d/matrix.h"
#include "opal3d/inventory.h"
#include "platform/log.h"
#include "support/scratch_dir.h"

using namespace opal3d;

namespace {

// Names the recipe "r", so its own messages start "r:line:column". The same folder serves as the
// search directory and as the root, which is why a path such as "../x.obj" is refused for leaving
// the project.
bool Build(const std::string& text, std::vector<uint8_t>* bytes, std::string* error, const std::string& dir = ".") {
  o3d::RecipeOptions options;
  options.name = "r";
  options.directory = dir;
  options.root = dir;
  return o3d::BuildRecipe(text, options, bytes, error);
}

// Loads an art file with every loader on the recording driver.
class Loaded {
 public:
  // The engine has to be running before LoadArtFile puts objects into the global inventory. No
  // count is passed with the loader list, so the closing nullptr marks its end. A constructor can
  // return nothing, so the outcome goes into `result` for the test to check.
  explicit Loaded(const std::vector<uint8_t>& bytes) {
    platform::SetLogQuiet(true);
    o3dtool::StartEngineOnRecorder();
    tInventoryLoader* list[] = {&art_.texture, &art_.material, &art_.geometry, &art_.skeleton,
                                &art_.animation, &art_.null, nullptr};
    result = LoadArtFile(list, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
  }
  // Runs also when a failed ASSERT leaves the test early, so the next test can start the engine
  // again and the log is no longer quiet. The body runs before art_ is destroyed, so the loaders
  // outlive the engine's shutdown.
  ~Loaded() {
    ShutdownEngine();
    platform::SetLogQuiet(false);
  }
  // The cast is unchecked: T must be the type that the section holds, such as tGeometry for INVGEO
  // or tSkeleton for INVSTR. A null from the inventory stays null through the cast, so callers
  // test the pointer before using it.
  template <typename T>
  T* Find(uint32_t section, const char* name) {
    return static_cast<T*>(g_Inventory.Find(section, NameToUid(name)));
  }
  // LoadArtFile's return value, where 0 means the art loaded.
  uint32_t result = 0;

 private:
  o3dtool::ArtLoaders art_;
};

// Put in front of a recipe, because a material must be defined above the geometry that uses it.
const char kMaterials[] = "material red colour 0xFF0000\nmaterial blue colour 0x0000FF\n";

}  // namespace

// Each case goes through the whole path, recipe text to bytes to loaded mesh, and the counts are
// read back from the engine's object rather than from the builder.
TEST(Recipe, GeometryStatementsLoadAsTheIntendedMesh) {
  // A run of polygons with one material and one corner count: kind 0 is triangles, kind 2 is
  // quads, and first and count index the polygon array. Groups follow the materials in order of
  // first use, with triangles before quads inside a material. The first case therefore expects
  // red's triangle, written last, as polygon 0, red's quad as 1 and blue's triangle as 2.
  struct Group {
    uint32_t kind, first, count;
  };
  struct Case {
    const char* recipe;
    // Positions and UVs are counted apart because a face indexes them separately. A box has 6
    // faces of 4 corners, so 24 positions, yet all its faces share 4 UVs. A grid of 2 by 3 cells
    // has 3 * 4 = 12 positions. A cap of 8 triangles has 8 rim vertices and a centre, so two caps
    // add 18.
    uint32_t positions, polygons, uv;
    bool normals, colours;
    std::vector<Group> groups;
    std::vector<float> box;  // min xyz, max xyz
  };
  // Box sides are full lengths around the `at` point: 2 4 6 at 1 0 0 spans x 0 to 2, y -2 to 2 and
  // z -3 to 3. In the mixed mesh the box takes vertices 0 to 23, so the three inline ones are 24
  // to 26.
  const Case cases[] = {
      // Inline: a quad and a triangle on red, a triangle on blue in between.
      {"geometry m {\n"
       "  vertex 0 0 0 colour 0xFF0000\n  vertex 1 0 0 colour 0x00FF00\n  vertex 1 1 0 colour 0xFF0000\n"
       "  vertex 0 1 0 colour 0x80FFFFFF\n"
       "  uv 0 0\n  uv 1 0\n  uv 1 1\n"
       "  material red\n  face 0/0 1/1 2/2 3/0\n"
       "  material blue\n  face 0 2 3\n"
       "  material red\n  face 0/0 1/1 2/2\n"
       "}\n",
       4, 3, 3, false, true, {{0, 0, 1}, {2, 1, 1}, {0, 2, 1}}, {0, 0, 0, 1, 1, 0}},
      {"geometry m material red box 2 4 6 at 1 0 0\n", 24, 6, 4, true, false, {{2, 0, 6}}, {0, -2, -3, 2, 2, 3}},
      {"geometry m material blue grid 4 2 2 3\n", 12, 6, 12, true, false, {{2, 0, 6}}, {-2, 0, -1, 2, 0, 1}},
      // Eight side quads, and eight triangles in each cap.
      {"geometry m material red cylinder 1 2 8\n", 16 + 18, 24, 18 + 18, true, false, {{0, 0, 16}, {2, 16, 8}},
       {-1, -1, -1, 1, 1, 1}},
      // Primitives and inline faces in one mesh, on two materials.
      {"geometry m {\n  material red\n  box 1 1 1\n  material blue\n  vertex 0 0 0 normal 0 0 1\n"
       "  vertex 1 0 0 normal 0 0 1\n  vertex 0 1 0 normal 0 0 1\n  face 24 25 26\n}\n",
       27, 7, 4, true, false, {{2, 0, 6}, {0, 6, 1}}, {-0.5f, -0.5f, -0.5f, 1, 1, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipe);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Build(std::string(kMaterials) + c.recipe, &bytes, &error)) << error;
    // A fresh engine for each case: they all call their geometry "m", so one left in the inventory
    // from the case before could be found instead.
    Loaded art(bytes);
    ASSERT_EQ(art.result, 0u);
    auto* g = art.Find<tGeometry>(INVGEO, "m");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetPositionCount(), c.positions);
    EXPECT_EQ(g->GetPolygonCount(), c.polygons);
    EXPECT_EQ(g->GetTexCoordCount(), c.uv);
    // Normals and colours are all or nothing: one per position, or none at all.
    EXPECT_EQ(g->GetNormalCount(), c.normals ? c.positions : 0u);
    EXPECT_EQ(g->GetColourCount(), c.colours ? c.positions : 0u);
    // This must stop the test on a mismatch, since the loop below indexes the engine's groups by
    // the expected number.
    ASSERT_EQ(g->GetGroupCount(), c.groups.size());
    for (size_t i = 0; i < c.groups.size(); ++i) {
      EXPECT_EQ(g->GetGroups()[i].kind, c.groups[i].kind) << i;
      EXPECT_EQ(g->GetGroups()[i].first, c.groups[i].first) << i;
      EXPECT_EQ(g->GetGroups()[i].count, c.groups[i].count) << i;
    }
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(g->GetBoundingBox()[k], c.box[k], 1e-5f) << k;
    // The sphere holds every position.
    const float* s = g->GetBoundingSphere();
    for (uint32_t v = 0; v < g->GetPositionCount(); ++v) {
      const float* p = g->GetPositions() + 3 * v;
      const float d2 = (p[0] - s[0]) * (p[0] - s[0]) + (p[1] - s[1]) * (p[1] - s[1]) + (p[2] - s[2]) * (p[2] - s[2]);
      // s holds the centre in 0 to 2 and the radius in 3. Squared distances are compared, which
      // saves the root, and the factor leaves room for rounding on positions that lie right on the
      // sphere.
      EXPECT_LE(d2, s[3] * s[3] * 1.0001f);
    }
  }
}

// A box's `uv U0 V0 U1 V1` gives every face that part of the picture, corners in the
// order of the whole-picture box (1 0, 0 0, 0 1, 1 1).
TEST(Recipe, BoxUvShowsPartOfThePicture) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(Build(std::string(kMaterials) + "geometry m material red box 1 1 1 uv 0.25 0.5 0.75 1\n", &bytes, &error))
      << error;
  Loaded art(bytes);
  ASSERT_EQ(art.result, 0u);
  auto* g = art.Find<tGeometry>(INVGEO, "m");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->GetTexCoordCount(), 4u);
  // The whole-picture corners scaled into the part: U = 0.25 + 0.5 * u and V = 0.5 + 0.5 * v. So 1
  // 0 becomes 0.75 0.5, 0 0 becomes 0.25 0.5, 0 1 becomes 0.25 1 and 1 1 becomes 0.75 1.
  const float want[8] = {0.75f, 0.5f, 0.25f, 0.5f, 0.25f, 1, 0.75f, 1};
  for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(g->GetTexCoords()[k], want[k]) << k;
  // Three numbers after `uv` are refused instead of being filled up with a default.
  EXPECT_FALSE(Build(std::string(kMaterials) + "geometry m material red box 1 1 1 uv 0 0 1\n", &bytes, &error));
}

// Relies on the primitives' quads being flat: the first three corners then give the direction of
// the whole face, and the fourth is not looked at.
TEST(Recipe, PrimitiveFacesWindCounterClockwiseAroundTheirOutwardNormal) {
  for (const char* primitive : {"box 1 2 3", "grid 2 2 2 2", "cylinder 1 1 7"}) {
    SCOPED_TRACE(primitive);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Build(std::string(kMaterials) + "geometry m material red " + primitive + "\n", &bytes, &error))
        << error;
    Loaded art(bytes);
    auto* g = art.Find<tGeometry>(INVGEO, "m");
    ASSERT_NE(g, nullptr);
    const float* pos = g->GetPositions();
    const float* nrm = g->GetNormals();
    for (uint32_t i = 0; i < g->GetPolygonCount(); ++i) {
      const tPolygonRecord& p = g->GetPolygons()[i];
      const float* a = pos + 3 * p.position[0];
      const float* b = pos + 3 * p.position[1];
      const float* c = pos + 3 * p.position[2];
      const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      // The cross product of the edges from corner 0 to corners 1 and 2. It points to the side
      // from which the three corners run counter-clockwise in the usual right-handed reading.
      const float cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      // Against the normals of its corners (outward on every primitive).
      float dot = 0;
      // Corners 0 and 2 lie opposite each other on a quad, so on the curved side of a cylinder
      // their normals add up to a direction out of the middle of the face. Only the sign of the
      // dot product counts, so nothing is normalised.
      for (int k = 0; k < 3; ++k) dot += cross[k] * (nrm[3 * p.position[0] + k] + nrm[3 * p.position[2] + k]);
      EXPECT_GT(dot, 0) << "polygon " << i;
    }
  }
}

TEST(Recipe, SkeletonAndAnimationLoadWithTheirJointsAnglesAndChannels) {
  // root -> spine -> head, and root -> leg: depth-first, so spine pushes (leg needs
  // the root's matrix after it), head and leg push nothing, head pops spine's push
  // and leg the root's.
  const std::string recipe =
      "skeleton body {\n"
      "  joint root position 0 1 2\n"
      "  joint spine parent root angles 90 0 -90 position 0 0.5 0\n"
      "  joint head parent spine position 0 0.3 0\n"
      "  joint leg parent root flags 0x05000000\n"
      "}\n"
      "animation nod target body frames 20 {\n"
      "  rotation head short\n"
      "    0: 0 0 0\n"
      "    10: 45 0 0\n"
      "  rotation spine component y\n"
      "    0: 0\n"
      "    20: 90\n"
      "  rotation leg packed\n"
      "    0: 0 90 0\n"
      "  rotation root constant 0 0 30\n"
      "  position root vector\n"
      "    0: 0 0 0\n"
      "    10: 1 2 3\n"
      "  position leg constant 0 -1 0\n"
      "}\n";
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(Build(recipe, &bytes, &error)) << error;
  Loaded art(bytes);
  ASSERT_EQ(art.result, 0u);
  auto* s = art.Find<tSkeleton>(INVSTR, "body");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->GetNodeCount(), 4u);
  // Angles are 16-bit with 65536 to the full turn, so 90 degrees is 16384 and -90 wraps to 49152.
  // The parent is a joint index, and a root holds 0 too, so 0 alone does not tell a root from a
  // child of joint 0.
  struct Expected {
    const char* name;
    uint32_t flags, parent;
    uint16_t angles[3];
    float position[3];
  };
  // In the flags 0x02000000 is the push and 0x04000000 the pop. The leg writes 0x05000000 itself
  // and comes back with 0x10000000 added, a bit that all four joints carry.
  const Expected joints[] = {
      {"root", 0x13000000, 0, {0, 0, 0}, {0, 1, 2}},
      {"spine", 0x13000000, 0, {16384, 0, 49152}, {0, 0.5f, 0}},
      {"head", 0x15000000, 1, {0, 0, 0}, {0, 0.3f, 0}},
      {"leg", 0x15000000, 0, {0, 0, 0}, {0, 0, 0}},
  };
  for (uint32_t i = 0; i < 4; ++i) {
    const tJoint* j = s->GetJoint(i);
    EXPECT_EQ(j->uid, NameToUid(joints[i].name)) << i;
    EXPECT_EQ(j->flags, joints[i].flags) << i;
    EXPECT_EQ(j->jointValue, joints[i].parent) << i;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(j->reference[k], joints[i].angles[k]) << i;
      // This is the rest position. It has to be checked before the clip plays, because playing
      // writes to the same field: the root's z is 2 here and 1.5 after the update. Angles are kept
      // apart, at rest in `reference` and played in `rotation`.
      EXPECT_FLOAT_EQ(j->position[k], joints[i].position[k]) << i;
    }
  }
  auto* clip = art.Find<tAnimation>(INVANI, "nod");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->GetFrameCount(), 20);
  EXPECT_EQ(clip->targetKind, 1);
  ASSERT_EQ(clip->GetRotationChannels().size(), 4u);
  ASSERT_EQ(clip->GetPositionChannels().size(), 2u);
  // Channels keep the order of the recipe, not that of the joints: head short, spine component,
  // leg packed, root constant. jointsOf gives the index of each one's joint in the skeleton.
  const uint32_t kinds[] = {7, 3, 5, 12};
  const int jointsOf[] = {2, 1, 3, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(clip->GetRotationChannels()[i]->GetType(), kinds[i]) << i;
    EXPECT_EQ(clip->GetRotationChannels()[i]->jointIndex, jointsOf[i]) << i;
  }
  // Played on the skeleton: halfway through each key span.
  std::unique_ptr<tController> controller(clip->NewController());
  auto* pose = static_cast<tPoseController*>(controller.get());
  // The controller must have found the loaded skeleton itself, or the joints read through `s`
  // below would not show the played pose.
  ASSERT_EQ(pose->GetTarget(), s);
  // Frame 5 is half of the 10-frame spans of the head and the root's position, and a quarter of
  // the spine's 20 frames. Both 45 / 2 and 90 / 4 are 22.5 degrees, 4096 units. The leg's single
  // key holds for the whole clip. The root's 30 degrees is 5461.33 units, cut to 5461.
  pose->SetFrame(5);
  pose->Update();
  EXPECT_EQ(s->GetJoint(2)->rotation[0], 4096);  // 22.5 degrees
  EXPECT_EQ(s->GetJoint(1)->rotation[1], 4096);  // a quarter of the way to 90
  EXPECT_EQ(s->GetJoint(3)->rotation[1], 16384);
  EXPECT_EQ(s->GetJoint(0)->rotation[2], 5461);  // 30 degrees
  EXPECT_FLOAT_EQ(s->GetJoint(0)->position[2], 1.5f);
  EXPECT_FLOAT_EQ(s->GetJoint(3)->position[1], -1.0f);
}

TEST(Recipe, MalformedMeshSkeletonAndAnimationSourcesAreRefusedWhereTheyGoWrong) {
  support::ScratchDir scratch;
  struct Case {
    std::string recipe;
    // Looked for anywhere in the message, so a case may leave out the position or the end of the
    // text.
    std::string error;
  };
  const std::string m = "material red\n";
  const std::string skel = m +
                           "geometry g {\n material red\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n face 0 1 2\n}\n"
                           "skeleton s geometry g {\n joint a\n joint b parent a\n";
  // Columns count from 1, and a missing word is reported just past the end of its line: "geometry"
  // has 8 letters, so column 9. Limits are tested just beyond their edge: a 255 by 255 grid has
  // 256 * 256 = 65536 vertices, one too many, and joint i is the ninth push in a row. A 200 by 200
  // grid has 201 * 201 = 40401, which fits a geometry but not a skin.
  const Case cases[] = {
      {"geometry\n", "r:1:9: missing geometry name"},
      {"geometry g frobnicate\n", "r:1:12: unknown geometry statement 'frobnicate'"},
      {"geometry g {\n  vertex 0 0\n}\n", "r:2:13: bad coordinate ''"},
      {m + "geometry g {\n material red\n vertex 0 0 0\n vertex 1 0 0\n face 0 1\n}\n",
       "r:6:9: a face has 3 or 4 corners, not 2"},
      {m + "geometry g {\n material red\n vertex 0 0 0\n vertex 1 0 0\n face 0 1 7\n}\n",
       "r:6:11: vertex 7 out of range (2 so far)"},
      {"geometry g {\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n face 0 1 2\n}\n",
       "r:5:11: name a material first"},
      {m + "geometry g material red box 1 0 1\n", "r:2:33: box sides must be above 0"},
      {m + "geometry g material red cylinder 1 1 2\n", "cylinder needs a radius and height above 0 and at least 3 sides"},
      {m + "geometry g {\n material red\n vertex 0 0 0 normal 0 0 1\n vertex 1 0 0\n vertex 0 1 0\n face 0 1 2\n}\n",
       "r:8:1: geometry 'g': only some vertices have a normal"},
      {m + "geometry g material red obj \"missing.obj\"\n", "r:2:29: cannot read 'missing.obj'"},
      {m + "geometry g material red obj \"../x.obj\"\n", "r:2:29: path '../x.obj' leaves the project's folder"},
      {m + "geometry g material red obj \"bad.obj\"\n", "bad.obj:4:7: position index 4 out of range (3 read)"},
      // A name defined further down, and two names of one uid.
      {"geometry g material red box 1 1 1\nmaterial red\n", "r:1:21: material 'red' is defined after its use (at r:2:1)"},
      {m + "material red\n", "r:2:1: material 'red' is defined twice (first at r:1:1)"},
      {m + "geometry g material red box 1 1 1\ngeometry g material red box 1 1 1\n", "r:3:1: geometry 'g' is defined twice (first at r:2:1)"},
      {skel + "}\nskeleton s {\n joint a\n}\n", "r:13:1: skeleton 's' is defined twice (first at r:9:1)"},
      // Skeletons.
      {"skeleton s {\n joint a\n joint b parent c\n}\n", "r:3:17: parent 'c' is not a joint above 'b'"},
      {"skeleton s {\n joint a\n joint b\n}\n", "r:3:8: joint 'b' needs a parent"},
      {"skeleton s {\n joint a parent a\n}\n", "r:2:17: parent 'a' is not a joint above 'a'"},
      {"skeleton s {\n joint a\n joint b parent a\n joint c parent b\n joint d parent a\n joint e parent b\n}\n",
       "r:6:17: joint 'e' must follow the joints below 'b' directly"},
      {"skeleton s {\n joint a\n joint b parent a\n remap 0 2\n}\n", "r:4:10: remap entry 2 is not a joint"},
      {"skeleton s {\n joint a flags 0x02000000\n}\n", "r:2:8: the joints' pushes and pops do not balance"},
      {"skeleton s {\n joint a flags 0x04000000\n}\n", "r:2:8: joint 'a' pops a matrix no joint pushed"},
      {"skeleton s {\n joint a flags 0x02000000\n joint b parent a flags 0x02000000\n joint c parent b flags "
       "0x02000000\n joint d parent c flags 0x02000000\n joint e parent d flags 0x02000000\n joint f parent e "
       "flags 0x02000000\n joint g parent f flags 0x02000000\n joint h parent g flags 0x02000000\n joint i parent h "
       "flags 0x02000000\n}\n",
       "r:10:8: joint 'i' pushes deeper than 8 levels"},
      {"skeleton s {\n joint a\n skin groups\n}\n", "r:3:2: a skin needs 'geometry NAME' on the skeleton"},
      {"skeleton s geometry elsewhere {\n joint a\n skin groups\n}\n",
       "r:3:7: geometry 'elsewhere' is not built above in this recipe"},
      {skel + " skin groups\n}\n", "r:12:7: polygon 0 of 'g' has no OBJ group"},
      {skel + " skin a 0-1\n}\n", "r:12:7: vertex 2 of 'g' rides on no joint"},
      {skel + " skin a 0-1\n skin b 1-2\n}\n", "r:13:7: vertex 1 is listed for two joints"},
      {skel + " skin a 0-5\n}\n", "r:12:7: vertex 3 is not in 'g' (3 vertices)"},
      {skel + " skin a 0-2\n}\nskeleton t geometry g {\n joint a\n skin a 0-2\n}\n",
       "r:16:7: geometry 'g' is already skinned by 's'"},
      // Counts: a geometry holds at most 65535 vertices, a skin at most 32767.
      {m + "geometry g material red grid 1 1 255 255\n", "r:2:38: geometry 'g': 65536 vertices (at most 65535"},
      {m + "geometry g material red grid 1 1 200 200\nskeleton s geometry g {\n joint a\n skin a 0-40400\n}\n",
       "r:5:7: the skin has 40401 vertices (at most 32767 in one skin)"},
      // Animations.
      {"animation c target nobody frames 10 {\n}\n", "r:1:20: target 'nobody' is not a skeleton or node tree"},
      {skel + "}\nanimation c target s {\n}\n", "r:13:22: expected 'frames N' before '{'"},
      {skel + "}\nanimation c target s frames 10 {\n rotation z short\n  0: 0 0 0\n}\n",
       "r:14:11: 'z' is not a joint of 's'"},
      {skel + "}\nanimation c target s frames 10 {\n rotation b wobbly\n}\n", "r:14:13: unknown channel kind 'wobbly'"},
      {skel + "}\nanimation c target s frames 10 {\n rotation b short\n  5: 0 0 0\n  5: 1 1 1\n}\n",
       "r:16:3: key frame 5 does not follow 5"},
      {skel + "}\nanimation c target s frames 70000 {\n}\n", "r:13:29: bad frame count '70000'"},
      {skel + "}\nanimation c target s frames 10 {\n rotation b short\n  0: 0 0 0\n  11: 1 1 1\n}\n",
       "r:16:3: key frame 11 past the clip's 10 frames"},
      {skel + "}\nanimation c target s frames 10 {\n rotation b short\n}\n", "channel 'b' has no keys"},
      {skel + "}\nanimation c target s frames 10 {\n rotation b component w\n}\n", "r:14:23: bad component 'w'"},
      {skel + "}\nanimation c target s frames 10 {\n position b packed\n}\n", "packed channels hold angles"},
      {skel + "}\nanimation c target s kind 3 frames 10 {\n}\n", "r:13:27: bad target kind"},
      {skel + "}\nanimation c target s frames 10 {\n position b short\n  0: 70000 0 0\n}\n",
       "r:15:6: bad value (0 to 65535) '70000'"},
  };
  std::ofstream(scratch / "bad.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n";
  for (const Case& c : cases) {
    // New for each case, so a message left from the one before cannot satisfy the check.
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(Build(c.recipe, &bytes, &error, scratch.str())) << c.recipe;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.recipe << "\n  gave: " << error << "\n  want: " << c.error;
  }
}

TEST(Recipe, DumpedRecipeOfSkinnedArtRebuildsTheSameBytes) {
  // The skin ranges include both ends and must cover each vertex exactly once. The box has
  // vertices 0 to 23; the five-sided cylinder adds 10 for its side and 6 for each cap, 22 in all,
  // so 24 to 45. The last key sits on frame 4, equal to the clip's frame count, which is allowed.
  const std::string recipe =
      std::string(kMaterials) +
      "geometry g {\n material red\n box 1 1 1\n material blue\n cylinder 0.5 1 5 at 0 1 0\n}\n"
      "skeleton s geometry g {\n joint a\n joint b parent a position 0 1 0\n skin a 0-23\n skin b 24-45\n}\n"
      "animation c target s frames 4 {\n rotation b short\n  0: 0 0 0\n  4: 0 90 0\n}\n";
  std::vector<uint8_t> bytes, rebuilt;
  std::string error;
  ASSERT_TRUE(Build(recipe, &bytes, &error)) << error;
  ASSERT_TRUE(Build(o3d::DumpRecipe(bytes), &rebuilt, &error)) << error;
  // Bytes are compared, not recipe text, so the dump is free in its wording as long as it builds
  // the same art.
  EXPECT_EQ(rebuilt, bytes);
}

// Every face of the primitives seen from outside through the engine's camera (its
// right is up x forward: a left-handed space) shows its picture unmirrored: U grows
// to the right where V grows upwards. A box face seen upright (a side with y up, the
// top with -z up, the bottom with +z up) has U to the right and V up.
TEST(BoxHandedness, PicturesReadLeftToRightSeenFromOutside) {
  struct Case {
    const char* primitive;
    bool upright;  // also U right and V up with the face's own up
  } cases[] = {{"box 2 3 4 at 1 2 3", true}, {"box 1 1 1 uv 0.1 0.2 0.4 0.9", true},
               {"grid 4 2 3 2", false}, {"cylinder 1 2 8", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.primitive);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Build(std::string(kMaterials) + "geometry m material red " + c.primitive + "\n", &bytes, &error))
        << error;
    Loaded art(bytes);
    auto* g = art.Find<tGeometry>(INVGEO, "m");
    ASSERT_NE(g, nullptr);
    const float* pos = g->GetPositions();
    const float* nrm = g->GetNormals();
    const float* uv = g->GetTexCoords();
    for (uint32_t i = 0; i < g->GetPolygonCount(); ++i) {
      SCOPED_TRACE("polygon " + std::to_string(i));
      const tPolygonRecord& p = g->GetPolygons()[i];
      // The camera three units out along the face's normal, looking back at it.
      Vec3 centre{0, 0, 0}, n{0, 0, 0};
      // Averages the first three corners. On a quad that point is not the middle but still lies in
      // the face, which is enough to aim the camera at.
      for (int k = 0; k < 3; ++k) {
        const float* a = pos + 3 * p.position[k];
        const float* an = nrm + 3 * p.position[k];
        centre = Vec3{centre.x + a[0] / 3, centre.y + a[1] / 3, centre.z + a[2] / 3};
        n = Vec3{n.x + an[0], n.y + an[1], n.z + an[2]};
      }
      // The sum of three unit normals is up to 3 long. It is brought back to length 1 so that the
      // camera really stands three units out.
      const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      n = Vec3{n.x / len, n.y / len, n.z / len};
      // The up vector must not run along the viewing direction. A side face can take y, but the
      // top and bottom are seen along y, so they take -z and +z.
      const Vec3 up = std::fabs(n.y) < 0.5f ? Vec3{0, 1, 0} : Vec3{0, 0, n.y > 0 ? -1.0f : 1.0f};
      Matrix world;
      MatrixIdentity(&world);
      MatrixFromForwardUp(Vec3{-n.x, -n.y, -n.z}, up, &world);
      MatrixSetTranslation(centre.x + 3 * n.x, centre.y + 3 * n.y, centre.z + 3 * n.z, &world);
      tMatrixCamera camera(&world);
      camera.Update();
      // Screen x right and y up of three corners, and the picture's gradients there.
      float x[3], y[3], u[3], v[3];
      for (int k = 0; k < 3; ++k) {
        const float* a = pos + 3 * p.position[k];
        Vec3 e;
        TransformPoint(Vec3{a[0], a[1], a[2]}, *camera.GetViewMatrix(), &e);
        // A corner must be in front of the camera, since the next lines divide by its depth.
        ASSERT_GT(e.z, 0.0f);
        x[k] = e.x / e.z;
        y[k] = e.y / e.z;
        // The UV index is separate from the position index, with two floats to a UV.
        u[k] = uv[2 * p.texCoord[k]];
        v[k] = uv[2 * p.texCoord[k] + 1];
      }
      const float dx1 = x[1] - x[0], dy1 = y[1] - y[0], dx2 = x[2] - x[0], dy2 = y[2] - y[0];
      // Twice the signed area of the triangle on the screen. Zero would mean a face seen edge-on,
      // and the gradients divide by it. Its sign cancels out there, so the order of the corners
      // does not affect the result.
      const float d = dx1 * dy2 - dy1 * dx2;
      ASSERT_NE(d, 0.0f);
      // Solves f1 = gx * dx1 + gy * dy1 and f2 = gx * dx2 + gy * dy2 for the change of f per step
      // right and per step up. With screen corners (0,0), (1,0), (0,1) and values 0, 2, 3 it gives
      // 2 and 3.
      auto gradient = [&](const float* f) {
        const float f1 = f[1] - f[0], f2 = f[2] - f[0];
        return std::pair<float, float>{(f1 * dy2 - dy1 * f2) / d, (dx1 * f2 - f1 * dx2) / d};
      };
      const auto [ux, uy] = gradient(u);
      const auto [vx, vy] = gradient(v);
      // The determinant stays positive however the picture is turned and becomes negative when it
      // is mirrored. A quarter turn with uy = 1 and vx = -1 gives 1; U running left with V up, ux
      // = -1 and vy = 1, gives -1.
      EXPECT_GT(ux * vy - uy * vx, 0.0f) << "the picture is mirrored";
      // The determinant also accepts an upside-down picture, where ux and vy are both negative, so
      // the box faces have the two directions checked one by one.
      if (c.upright) {
        EXPECT_GT(ux, 0.0f) << "U grows to the right";
        EXPECT_GT(vy, 0.0f) << "V grows upwards";
      }
    }
  }
}
