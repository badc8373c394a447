// The arena, props and effects as the game loads them, and the statements that build
// them: the stadium's meshes stay within their triangle budgets in parts the arena can
// cull, the net opens toward +z, the sitters face -z, the arena's files hold every
// animated kind the engine plays, and the builders refuse bad measures naming the
// recipe's line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "o3d/procedural/procedural.h"
#include "o3d/recipe.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/drawables.h"
#include "opal3d/inventory.h"
#include "opal3d/scene_loaders.h"
#include "opal3d/value_animation.h"
#include "platform/log.h"
#include "support/read_text.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// Ends in a slash so that callers can append a relative name directly.
const std::string kArt = std::string(GLACIER_DATA_DIR) + "/art/";

// Looks a name up in one inventory section. The cast isn't checked, so T must be the type that the
// section holds, or a base such as tNamedEntity that the caller then narrows with dynamic_cast. A
// null result stays null.
template <typename T>
T* Find(uint16_t section, const char* name) {
  return static_cast<T*>(opal3d::g_Inventory.Find(section, opal3d::NameToUid(name)));
}

// A group's count is in its own primitives, and a quad counts as two triangles: 10 quads and 4
// triangles make 24.
uint32_t Triangles(const opal3d::tGeometry* g) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < g->GetGroupCount(); ++i)
    n += g->GetGroups()[i].count * (g->GetGroups()[i].kind == opal3d::kGroupQuads ? 2 : 1);
  return n;
}

// The engine on the recording driver with the arena's, the scoreboard's, the props' and
// the effects' files loaded as the renderer loads their sections.
class ArenaArt : public ::testing::Test {
 protected:
  // Silences the log for the whole suite; the matching call turns it on again for the suites that
  // follow in the same process.
  static void SetUpTestSuite() { platform::SetLogQuiet(true); }
  static void TearDownTestSuite() { platform::SetLogQuiet(false); }
  void SetUp() override {
    // The engine has to be running before any file is loaded into its inventory.
    o3dtool::StartEngineOnRecorder();
    // The renderer's loader chain, as the game loads the sections.
    for (auto& loader : loaders_.list) chain_.push_back(loader.get());
    // The chain is passed as a bare pointer, so the null entry marks its end. The other entries
    // are borrowed from loaders_, which must outlive them.
    chain_.push_back(nullptr);
    for (const char* file : {"stadium/stadium.o3d", "stadium/jumbotron.o3d", "props/props.o3d", "sfx/sfx.o3d"}) {
      // The bytes stay in the fixture for the length of the test; one test dumps them again. When
      // files_ grows, the inner vectors are moved and their data stays at the same address.
      files_.push_back(support::ReadBytes(kArt + file));
      ASSERT_FALSE(files_.back().empty()) << file;
      ASSERT_EQ(opal3d::LoadArtFile(chain_.data(), files_.back().data(), static_cast<uint32_t>(files_.back().size()), 0),
                0u)
          << file;
    }
  }
  // Runs before the members are destroyed, so the engine shuts down while the loaders and the file
  // bytes still exist.
  void TearDown() override { opal3d::ShutdownEngine(); }

  // The triangles of a stadium mesh; every part it draws has a sphere no larger than
  // `largest`, so the arena's culling can drop the parts out of view.
  static uint32_t MeshTriangles(const char* name, float largest) {
    // The function returns a count and so can't use ASSERT. A missing tree is recorded as a
    // failure and counts 0, which keeps the null pointer from being used.
    auto* tree = Find<opal3d::tNodeTree>(opal3d::INVETR, name);
    EXPECT_NE(tree, nullptr) << name;
    if (!tree) return 0;
    uint32_t n = 0;
    for (uint32_t i = 0; i < tree->GetNodeCount(); ++i) {
      // Nodes without a drawable, or with one that isn't a geometry, are passed over.
      auto* g = dynamic_cast<opal3d::tGeometry*>(tree->GetNodes()[i].drawable);
      if (!g) continue;
      // The fourth value is the radius. It must be above 0, since an empty sphere would pass the
      // upper limit without saying anything about the part.
      const float* sphere = g->GetBoundingSphere();
      EXPECT_GT(sphere[3], 0.0f) << name << " part " << i;
      EXPECT_LE(sphere[3], largest) << name << " part " << i;
      n += Triangles(g);
    }
    return n;
  }

  opal3d::SceneLoaders loaders_ = opal3d::MakeSceneLoaders();
  std::vector<opal3d::tInventoryLoader*> chain_;
  std::vector<std::vector<uint8_t>> files_;
};

TEST_F(ArenaArt, FullAndSimpleArenasKeepTheirTriangleBudgetsInCullableParts) {
  // The bowl, glass and boards run all round the rink; each part must be a piece of it.
  const uint32_t shared = MeshTriangles("ice", 1200) + MeshTriangles("ice_lines", 1200) + MeshTriangles("boards", 700) +
                          MeshTriangles("glass", 700) + MeshTriangles("flags", 600);
  uint32_t sitters = 0;
  for (const char* s : {"SitterPC1", "SitterPC2", "SitterPC3", "SitterPC4"}) {
    auto* g = Find<opal3d::tGeometry>(opal3d::INVGEO, s);
    ASSERT_NE(g, nullptr) << s;
    // Seven on each bench and three in each box, all in the four models.
    sitters = std::max(sitters, Triangles(g) * 20);
  }
  const uint32_t full =
      shared + MeshTriangles("bowl", 700) + MeshTriangles("roof", 700) + MeshTriangles("jumbo8", 300) + sitters;
  // The sitters are left out of the simple arena's sum.
  const uint32_t simple =
      shared + MeshTriangles("bowl_sw", 900) + MeshTriangles("roof_sw", 1900) + MeshTriangles("jumbo4", 300);
  EXPECT_LE(full, 12000u);
  EXPECT_LE(simple, 4000u);
  EXPECT_LT(simple, full);
  // The triangle sum alone would allow a bowl in one piece; this asks for at least 8 nodes.
  EXPECT_GE(Find<opal3d::tNodeTree>(opal3d::INVETR, "bowl")->GetNodeCount(), 8u);
}

TEST_F(ArenaArt, TheNetOpensTowardPlusZAndTheSittersFaceMinusZ) {
  auto* net = Find<opal3d::tGeometry>(opal3d::INVGEO, "net");
  ASSERT_NE(net, nullptr);
  // The mouth (posts and crossbar) stands on z = 0, the mesh behind it.
  const float* box = net->GetBoundingBox();
  // A bounding box holds the lowest x, y, z and then the highest, so index 2 is the lowest z and
  // index 5 the highest. The net must reach more than 30 behind the mouth and less than 2 in front
  // of it.
  EXPECT_LT(box[2], -30.0f);
  EXPECT_LT(box[5], 2.0f);
  for (const char* s : {"SitterPC1", "SitterPC2", "SitterPC3", "SitterPC4"}) {
    const float* b = Find<opal3d::tGeometry>(opal3d::INVGEO, s)->GetBoundingBox();
    // Knees and skates reach forward (-z); the back stays close behind the seat.
    EXPECT_LT(b[2], -15.0f) << s;
    EXPECT_LT(b[5], 8.0f) << s;
    EXPECT_NEAR(b[1], 0.0f, 0.5f) << s << ": the skates rest on the bench floor";
  }
  auto* puck = Find<opal3d::tGeometry>(opal3d::INVGEO, "PUCK");
  ASSERT_NE(puck, nullptr);
  // Index 1 is the lowest y. With it at 0, placing the puck at the height of the ice rests it on
  // the surface.
  EXPECT_NEAR(puck->GetBoundingBox()[1], 0.0f, 0.01f) << "the puck's origin is its bottom face";
}

TEST_F(ArenaArt, TheFireworkAnimationFliesEverySparkOfItsTree) {
  auto* tree = Find<opal3d::tNodeTree>(opal3d::INVETR, "FIREWORK");
  auto* clip = Find<opal3d::tAnimation>(opal3d::INVANI, "COMP_FIREWORK");
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(clip, nullptr);
  // The pointer c owns the controller; pose is the same object seen as its real type and must not
  // be deleted.
  std::unique_ptr<opal3d::tController> c(clip->NewController());
  auto* pose = dynamic_cast<opal3d::tAnimationController*>(c.get());
  ASSERT_NE(pose, nullptr);
  // The controller needs its tree and clip before a frame is set, and Update then writes the pose
  // into the tree's own nodes, which the loop reads.
  pose->Bind(tree, clip);
  pose->SetFrame(static_cast<int32_t>(clip->GetFrameCount()));
  pose->Update();
  for (uint32_t i = 0; i < tree->GetNodeCount(); ++i) {
    const float* p = tree->GetNodes()[i].position;
    // Compares squared distances, so each spark must be more than 50 from the origin, which is a
    // squared length above 2500.
    EXPECT_GT(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 50.0f * 50.0f) << "spark " << i << " did not fly out";
  }
}

TEST_F(ArenaArt, TheArenaFilesHoldEveryAnimatedKindAndTheEngineMakesEachOfIt) {
  std::string dump;
  // The dumps are joined because the kinds are spread over the four files; it is enough for a kind
  // to appear in one of them.
  for (const auto& file : files_) dump += o3d::DumpTree(file);
  for (const char* kind : {"texture_flip", "vertex_animation", "draw_list", "node_tree", "colour_animation",
                           "texcoord_animation", "visibility_animation", "animation_group"})
    EXPECT_NE(dump.find(std::string(" ") + kind + " "), std::string::npos) << kind;

  // Looks up by the common base type and leaves the narrowing to dynamic_cast at each use. An
  // animation of the wrong kind then gives null and fails the test.
  auto animation = [](const char* name) { return Find<opal3d::tNamedEntity>(opal3d::INVANI, name); };
  auto* ads = dynamic_cast<opal3d::tTextureFlipAnimation*>(animation("jumbo_ads"));
  ASSERT_NE(ads, nullptr);
  // Comparing pointers shows that the animation drives the very material in the inventory and not
  // another with equal contents. The geometry checks further down do the same.
  EXPECT_EQ(ads->material, Find<opal3d::tMaterial>(opal3d::INVMAT, "jumboad"));
  for (uint32_t i = 0; i < static_cast<uint32_t>(ads->GetFrameCount()); ++i) EXPECT_NE(ads->GetTexture(i), nullptr) << i;
  for (const char* name : {"flags_sway_0", "flags_sway_1"}) {
    auto* sway = dynamic_cast<opal3d::tVertexAnimation*>(animation(name));
    ASSERT_NE(sway, nullptr) << name;
    EXPECT_NE(sway->geometry, nullptr) << name;
    EXPECT_GT(sway->GetBounds()[3], 0.0f) << name;
  }
  auto* pulse = dynamic_cast<opal3d::tColourAnimation*>(animation("goal_glow_pulse"));
  ASSERT_NE(pulse, nullptr);
  EXPECT_EQ(pulse->geometry, Find<opal3d::tGeometry>(opal3d::INVGEO, "goal_glow"));
  auto* band = dynamic_cast<opal3d::tTexCoordAnimation*>(animation("jumbo_ticker_scroll"));
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->geometry, Find<opal3d::tGeometry>(opal3d::INVGEO, "jumbo_ticker"));
  auto* flash = dynamic_cast<opal3d::tVisibilityAnimation*>(animation("goal_flash"));
  ASSERT_NE(flash, nullptr);
  ASSERT_EQ(flash->GetEntries().size(), 2u);
  for (const auto& e : flash->GetEntries()) EXPECT_NE(e.node, nullptr) << "a glow node of goal_lights";
  for (const char* name : {"arena_loops", "jumbo_loops", "goal_light"}) {
    auto* group = dynamic_cast<opal3d::tAnimationGroup*>(animation(name));
    ASSERT_NE(group, nullptr) << name;
    // A member that names an animation the load didn't supply would have no controller to run, so
    // each one is looked at and not just the group.
    for (uint32_t i = 0; i < group->GetMemberCount(); ++i)
      EXPECT_NE(group->GetMember(i)->controller, nullptr) << name << " member " << i;
  }
  auto* extras = Find<opal3d::tDrawList>(opal3d::INVMTR, "jumbo_extras");
  ASSERT_NE(extras, nullptr);
  for (uint32_t i = 0; i < extras->GetEntryCount(); ++i) {
    // A name that didn't resolve would leave the entry without a drawable; the flag on the next
    // line is what marks it for drawing.
    EXPECT_NE(extras->GetEntry(i)->drawable, nullptr) << i;
    EXPECT_NE(extras->GetEntry(i)->flags & opal3d::kEntryDraw, 0u) << i;
  }
  EXPECT_NE(Find<opal3d::tNodeTree>(opal3d::INVETR, "goal_lights"), nullptr);
}

TEST(ArtSheets, SheetDrawsEveryReviewSheetOfTheBuiltArt) {
  support::ScratchDir scratch;
  std::string out;
  ASSERT_EQ(support::RunProgram(
                std::string(GLACIER_O3DTOOL) + " sheet --out " + scratch.str() + " --data " + GLACIER_DATA_DIR, &out),
            0)
      << out;
  // A sheet that exists but is blank would still decode. So the pixels equal to the first one are
  // counted, and a count equal to the total means that the picture has a single colour.
  for (const char* sheet : {"figures.png", "clips.png", "arena.png", "props.png", "jerseys.png"}) {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    std::string error;
    ASSERT_TRUE(o3d::ReadPictureFile(scratch.str() + "/" + sheet, &w, &h, &argb, &error)) << sheet << ": " << error;
    // Something was drawn: not every pixel is the paper's.
    EXPECT_NE(std::count(argb.begin(), argb.end(), argb[0]), static_cast<std::ptrdiff_t>(argb.size())) << sheet;
  }
}

// Builds a recipe with the procedural statements; the error when it fails.
std::string Build(const std::string& text, std::vector<uint8_t>* out = nullptr) {
  // The statements must be registered before the recipe is built, or words such as rink and boards
  // would be unknown. An empty result means success; pass out to keep the bytes.
  o3d::procedural::RegisterStatements();
  o3d::RecipeOptions options;
  // The name leads each error message, which is why the expected texts are compared after "r:".
  options.name = "r";
  std::vector<uint8_t> bytes;
  std::string error;
  if (o3d::BuildRecipe(text, options, out ? out : &bytes, &error)) return "";
  return error;
}

TEST(ArenaStatements, BadMeasuresAreRefusedWithTheirLine) {
  const std::string materials = "material m colour 0xFFFFFF\n";
  struct Case {
    std::string text;
    std::string error;  // the start of the message after "r:"
  } cases[] = {
      {"rink ice material m halfwidth 100 halflength 200 corner 150 segments 4\n",
       "2:70: the corner radius must be above 0"},
      {"rink ice material m halfwidth 100 halflength 200 segments 4\n", "2:60: rink needs 'corner'"},
      {"rink ice material m halfwidth 100 halflength 200 corner 20 segments 4 spin 3\n",
       "2:71: unknown rink option 'spin'"},
      {"boards b halfwidth 100 halflength 200 corner 20 segments 2 sides 1 parts 0 material m cap m height 5 "
       "thickness 1\n",
       "2:112: parts, segments and sides are at least 1"},
      {"jumbotron j y 10 width 10 height 10 cabinet m {\n slot m 0 0 0 4\n}\n",
       "3:15: a slot's width and height are above 0"},
      {"marks l lift 1 {\n circle m at 0 0 radius 4\n}\n", "3:2: unknown marking 'circle'"},
      {"firework f animation a sparks 4 radius 10 size 1 frames 1 drop 0 material m\n",
       "2:75: a firework has at least one spark and two frames"},
      {"fill t plaid 4 4\n", "2:8: unknown fill 'plaid'"},
      {"flags f y 1 width 1 height 1 z 1 spread 1 sway 1 materials m\n", "2:60: sway is 0 (still) or 2 to 256"},
      {"ticker t y 0 half 10 height 2 material m scroll 1\n", "2:49: scroll is 2 to 256 frames"},
      {"fill t stripes 4 4 colours\n", "2:27: 'colours' needs at least one colour"},
  };
  for (const Case& c : cases) {
    // Only the start of the message is compared, so a case may leave out its end.
    const std::string error = Build(materials + c.text);
    EXPECT_EQ(error.rfind("r:" + c.error, 0), 0u) << c.text << "\n -> " << error;
  }
}

TEST(ArenaStatements, AnOutlineIsSplitIntoThePartsAskedForAndKeepsItsExtras) {
  std::vector<uint8_t> bytes;
  ASSERT_EQ(Build("material m colour 0xFFFFFF\ngeometry bench material m box 1 1 1\n"
                  "boards b halfwidth 100 halflength 200 corner 20 segments 3 sides 2 parts 5 material m cap m "
                  "height 5 thickness 1 with bench\n",
                  &bytes),
            "");
  // Parts are numbered from 0, so five of them are b_0 to b_4 and b_5 must be absent. The bench
  // appears because the statement's "with" carries it along.
  const std::string tree = o3d::DumpTree(bytes);
  // Five parts, each a geometry of its own, and the bench.
  for (const char* name : {"b_0", "b_4", "bench"}) EXPECT_NE(tree.find(name), std::string::npos) << name;
  EXPECT_EQ(tree.find("b_5"), std::string::npos);
}

// The banners swing at their lower edges only, and the message band runs one picture
// along its loop.
TEST(ArenaStatements, SwayMovesTheBannersLowerEdgesAndTheBandScrollsOnePicture) {
  std::vector<uint8_t> bytes;
  ASSERT_EQ(Build("material m colour 0xFFFFFF\n"
                  "flags f y 100 width 10 height 20 z 50 spread 30 sway 4 swing 3 materials m m\n"
                  "ticker t y 0 half 10 height 2 material m repeat 2 scroll 4\n",
                  &bytes),
            "");
  // This is a plain test without the fixture, so it starts the engine itself and shuts it down at
  // its end.
  o3dtool::StartEngineOnRecorder();
  ASSERT_EQ(opal3d::LoadArtFile(opal3d::DefaultLoaderList(), bytes.data(), static_cast<uint32_t>(bytes.size()), 0), 0u);
  auto* sway = dynamic_cast<opal3d::tVertexAnimation*>(Find<opal3d::tNamedEntity>(opal3d::INVANI, "f_sway_0"));
  ASSERT_NE(sway, nullptr);
  ASSERT_EQ(sway->GetFrameCount(), 4);
  const opal3d::tGeometry* g = sway->geometry;
  ASSERT_NE(g, nullptr);
  bool bottom_moved = false;
  for (int f = 0; f < 4; ++f)
    for (uint32_t v = 0; v < g->GetPositionCount(); ++v) {
      // Positions are packed as x, y, z, so vertex v starts at 3 * v in the frame as well as in
      // the resting mesh.
      const float* at = sway->GetFrame(static_cast<uint32_t>(f)) + 3 * v;
      const float* rest = g->GetPositions() + 3 * v;
      // The swing is sideways: height and depth must equal the resting values exactly, in all four
      // frames.
      EXPECT_EQ(at[1], rest[1]);
      EXPECT_EQ(at[2], rest[2]);
      // The recipe puts the top edge at y 100, a value that a float holds exactly, so the equality
      // test picks out those vertices.
      if (rest[1] == 100.0f) EXPECT_EQ(at[0], rest[0]) << "the top edge hangs still";
      else {
        // The recipe's "swing 3" is the furthest a lower vertex may move to either side. The flag
        // shows that at least one did move, as a still banner would keep within the limit too.
        EXPECT_LE(std::abs(at[0] - rest[0]), 3.0f);
        bottom_moved = bottom_moved || at[0] != rest[0];
      }
    }
  EXPECT_TRUE(bottom_moved);
  auto* scroll = dynamic_cast<opal3d::tTexCoordAnimation*>(Find<opal3d::tNamedEntity>(opal3d::INVANI, "t_scroll"));
  ASSERT_NE(scroll, nullptr);
  ASSERT_EQ(scroll->GetFrameCount(), 4);
  // The number of co-ordinate pairs in a frame. Frame f begins at pair f * n, so pair i of frame 2
  // is at float 2 * (2 * n + i).
  const uint32_t n = scroll->GetPerFrame();
  EXPECT_EQ(n, scroll->geometry->GetTexCoordCount());
  for (uint32_t i = 0; i < n; ++i) {
    // The loop of 4 frames runs through one picture, which is 1.0 in u. Frame 2 is halfway, so u
    // has grown by 0.5 while v, on the next line, is unchanged.
    EXPECT_FLOAT_EQ(scroll->GetValues()[2 * (2 * n + i)], scroll->GetValues()[2 * i] + 0.5f) << i;
    EXPECT_FLOAT_EQ(scroll->GetValues()[2 * (2 * n + i) + 1], scroll->GetValues()[2 * i + 1]) << i;
  }
  opal3d::ShutdownEngine();
}

}  // namespace
