// The scene statements of recipes (node trees, draw lists, texture flips, vertex,
// colour, texture-coordinate, visibility animations and groups): each recipe is built,
// loaded by the engine's own loaders and checked as the object it makes; then one
// table of malformed recipes, each refused with its file:line:column.
#include <gtest/gtest.h>

#include <fstream>
#include <cmath>
#include <functional>
#include <string>

#include "o3d/recipe.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/inventory.h"
#include "opal3d/names.h"
#include "platform/log.h"
#include "support/scratch_dir.h"

namespace {

// A textured quad with uv and one vertex colour per corner, two textures and a material.
const char kScene[] =
    "material mat colour 0xFF0000\n"
    "texture t0 solid 2 2 0xFF0000\n"
    "texture t1 solid 2 2 0x00FF00\n"
    "chunk 0x3000 { string \"quad\" u16 4 u16 1 u16 4\n"
    "  chunk 0x3001 { f32 0 f32 0 f32 0  f32 1 f32 0 f32 0  f32 1 f32 1 f32 0  f32 0 f32 1 f32 0 }\n"
    "  chunk 0x3005 { u16 4 u16 0 u16 0 u16 1 u16 1 u16 2 u16 2 u16 3 u16 3 }\n"
    "  chunk 0x3006 { f32 0 f32 0 f32 1 f32 0 f32 1 f32 1 f32 0 f32 1 }\n"
    "  chunk 0x3008 { string \"mat\" u16 1 u16 0 }\n"
    "  chunk 0x300D { u16 1 u32 0xFFFFFFFF }\n"
    "  chunk 0x300E { u16 0 u16 0 u16 0 u16 0 }\n"
    "}\n";

// Recipes are built under the name "r", so errors and warnings come out as "r:line:column: ...",
// the prefix the tests below match. Leave warnings null when the caller doesn't need them.
bool Build(const std::string& text, std::vector<uint8_t>* bytes, std::string* error,
           std::vector<std::string>* warnings = nullptr) {
  o3d::RecipeOptions options;
  options.name = "r";
  options.warnings = warnings;
  return o3d::BuildRecipe(text, options, bytes, error);
}

// The engine on the recording driver with every art loader, for one test.
class EngineScope {
 public:
  // The log goes quiet before the engine starts and is restored only after it has shut down, so
  // messages from both ends stay out of the test output.
  EngineScope() {
    platform::SetLogQuiet(true);
    o3dtool::StartEngineOnRecorder();
  }
  ~EngineScope() {
    opal3d::ShutdownEngine();
    platform::SetLogQuiet(false);
  }
  // True when LoadArtFile returns 0, its success value here.
  bool Load(const std::vector<uint8_t>& bytes) {
    // No count is passed along with the list, so the closing nullptr marks its end. A new kind of
    // loader must go in before it.
    opal3d::tInventoryLoader* list[] = {&art.texture,  &art.material,  &art.geometry,  &art.nodeTree,
                                        &art.drawList, &art.texCoords, &art.colours,   &art.vertex,
                                        &art.textureFlip, &art.visibility, &art.group, &art.null, nullptr};
    return opal3d::LoadArtFile(list, bytes.data(), static_cast<uint32_t>(bytes.size()), 0) == 0;
  }
  // The cast is unchecked: T must be the type the loader stored under that section and name.
  // INVANI alone holds texture flips, vertex, colour, texture-coordinate and visibility animations
  // and groups, so the section does not settle the type. A null result stays null through the
  // cast, which is why callers assert on it before use.
  template <typename T>
  T* Find(uint32_t section, const char* name) {
    return static_cast<T*>(opal3d::g_Inventory.Find(section, opal3d::NameToUid(name)));
  }
  // As a member, this is constructed before the constructor's body starts the engine and destroyed
  // after the destructor's body has shut it down, so the loaders outlive the engine that uses
  // them.
  o3dtool::ArtLoaders art;
};

}  // namespace

TEST(Recipe, SceneStatementsLoadAsTheObjectsTheyDescribe) {
  struct Case {
    const char* name;
    std::string text;
    // Runs on a fresh engine that has loaded kScene followed by text.
    std::function<void(EngineScope&)> check;
  };
  const Case cases[] = {
      {"nodetree",
       "nodetree tree {\n"
       "  node root push transform at 1 2 3 angles 90 0 -90\n"
       "  node body geometry quad draw\n"
       "  node ghost geometry missing draw pop\n"
       "}\n",
       [](EngineScope& e) {
         auto* tree = e.Find<opal3d::tNodeTree>(opal3d::INVETR, "tree");
         ASSERT_NE(tree, nullptr);
         ASSERT_EQ(tree->GetNodeCount(), 3u);
         const opal3d::tNode* root = tree->GetNode(0);
         EXPECT_EQ(root->uid, opal3d::NameToUid("root"));
         // The root has no draw option, so bit 0x40000, which the body node below carries, is
         // absent.
         EXPECT_EQ(root->flags, 0x310000u);
         EXPECT_EQ(root->position[2], 3.0f);
         // Angles are stored as 65536ths of a turn: 90 degrees is 65536 / 4 = 16384, and -90 wraps
         // round to 65536 - 16384 = 49152.
         EXPECT_EQ(root->rotation[0], 16384);
         EXPECT_EQ(root->rotation[2], 49152);
         EXPECT_NE(tree->GetNodes()[1].drawable, nullptr);
         EXPECT_EQ(tree->GetNode(1)->flags, 0x40000u);
         // Defined in no file: the engine draws nothing there (a warning, not an error).
         EXPECT_EQ(tree->GetNode(2)->flags, 0x20000u);
       }},
      {"drawlist",
       "drawlist list {\n"
       "  entry a geometry quad push multiply draw at 5 0 -5\n"
       "  entry b geometry quad draw pop matrix 0 0 1 0 1 0 -1 0 0 7 8 9\n"
       "}\n",
       [](EngineScope& e) {
         auto* list = e.Find<opal3d::tDrawList>(opal3d::INVMTR, "list");
         ASSERT_NE(list, nullptr);
         ASSERT_EQ(list->GetEntryCount(), 2u);
         // Push, multiply and draw together. The bit shared with the second entry, 0x08000000, is
         // draw; that entry adds 0x04000000 for pop.
         EXPECT_EQ(list->GetEntry(0)->flags, 0x0B000000u);
         // A matrix is nine rotation values followed by the position, so "at 5 0 -5" fills m[9] to
         // m[11] and leaves the rest as identity.
         EXPECT_EQ(list->GetEntry(0)->matrix.m[9], 5.0f);
         EXPECT_EQ(list->GetEntry(0)->matrix.m[0], 1.0f);
         EXPECT_EQ(list->GetEntry(1)->flags, 0x0C000000u);
         // The twelve values after "matrix" are taken in the order written: the third is m[2] and
         // the last, 9, is m[11].
         EXPECT_EQ(list->GetEntry(1)->matrix.m[2], 1.0f);
         EXPECT_EQ(list->GetEntry(1)->matrix.m[11], 9.0f);
       }},
      {"textureflip",
       "textureflip flip material mat { t0 t1\n t0 }\n",
       [](EngineScope& e) {
         auto* flip = e.Find<opal3d::tTextureFlipAnimation>(opal3d::INVANI, "flip");
         ASSERT_NE(flip, nullptr);
         EXPECT_EQ(flip->GetFrameCount(), 3);
         EXPECT_NE(flip->material, nullptr);
         // Naming a texture twice is allowed, and both frames share one texture object.
         EXPECT_EQ(flip->GetTexture(0), flip->GetTexture(2));
         EXPECT_NE(flip->GetTexture(1), nullptr);
         EXPECT_NE(flip->GetTexture(0), flip->GetTexture(1));
       }},
      {"vertexanim",
       "vertexanim wave geometry quad {\n"
       "  frame 0 0 0  1 0 0  1 1 0  0 1 0\n"
       "  frame 0 0 2  1 0 2\n"
       "        1 1 2  0 1 2\n"
       "}\n",
       [](EngineScope& e) {
         auto* wave = e.Find<opal3d::tVertexAnimation>(opal3d::INVANI, "wave");
         ASSERT_NE(wave, nullptr);
         EXPECT_EQ(wave->GetFrameCount(), 2);
         // Frames are flat x, y, z triples: index 11 is 3 * 3 + 2, the z of the fourth corner. The
         // second frame is split over two source lines, so a line break does not end a frame.
         EXPECT_EQ(wave->GetFrame(1)[11], 2.0f);
         // The sphere around both frames: centre (0.5, 0.5, 1), reaching every corner.
         EXPECT_FLOAT_EQ(wave->GetBounds()[2], 1.0f);
         // A corner is 0.5, 0.5 and 1 away from the centre along the axes, so the radius is the
         // root of 0.25 + 0.25 + 1.
         EXPECT_FLOAT_EQ(wave->GetBounds()[3], std::sqrt(1.5f));
       }},
      {"colouranim",
       "colouranim glow geometry quad first 2 { frame 0x112233 0x80445566\n frame 0 0xFFFFFF }\n",
       [](EngineScope& e) {
         auto* glow = e.Find<opal3d::tColourAnimation>(opal3d::INVANI, "glow");
         ASSERT_NE(glow, nullptr);
         EXPECT_EQ(glow->GetFrameCount(), 2);
         // Recipes count colours from 1 and the engine from 0, so "first 2" becomes 1.
         EXPECT_EQ(glow->GetFirst(), 1u);
         EXPECT_EQ(glow->GetPerFrame(), 2u);
         // A colour written without alpha becomes opaque: 0x112233 gains 0xFF and plain 0 turns
         // into 0xFF000000, while 0x80445566 keeps its own alpha. Values run frame after frame, so
         // with two per frame index 2 opens the second frame.
         EXPECT_EQ(glow->GetValues()[0], 0xFF112233u);
         EXPECT_EQ(glow->GetValues()[1], 0x80445566u);
         EXPECT_EQ(glow->GetValues()[2], 0xFF000000u);
       }},
      {"texcoordanim",
       "texcoordanim scroll geometry quad first 3 { frame 0.5 0.25 frame 1 0 }\n",
       [](EngineScope& e) {
         auto* scroll = e.Find<opal3d::tTexCoordAnimation>(opal3d::INVANI, "scroll");
         ASSERT_NE(scroll, nullptr);
         EXPECT_EQ(scroll->GetFrameCount(), 2);
         // Unlike colours, texture coordinates count from 0 in the recipe too, so "first 3" stays
         // 3 and means the fourth corner.
         EXPECT_EQ(scroll->GetFirst(), 3u);
         EXPECT_EQ(scroll->GetValues()[1], 0.25f);
         EXPECT_EQ(scroll->GetValues()[2], 1.0f);
       }},
      {"visibility",
       "nodetree tree { node a geometry quad draw\n node b geometry quad draw }\n"
       "visibility blink container tree frames 40 {\n  node b 0-3 8 33-34\n  node a\n}\n",
       [](EngineScope& e) {
         auto* blink = e.Find<opal3d::tVisibilityAnimation>(opal3d::INVANI, "blink");
         auto* tree = e.Find<opal3d::tNodeTree>(opal3d::INVETR, "tree");
         ASSERT_NE(blink, nullptr);
         ASSERT_EQ(blink->GetEntries().size(), 2u);
         // NewController hands over ownership; the unique_ptr frees the controller when the check
         // returns, while the engine is still running.
         std::unique_ptr<opal3d::tController> c(blink->NewController());
         auto* frames = static_cast<opal3d::tFrameController*>(c.get());
         const struct {
           int frame;
           // Ranges include both ends: "0-3" still shows b at 3 and hides it at 4, and "33-34"
           // hides it again at 35. Node a lists no frames and is hidden at each one tried,
           // although its tree was written with draw.
           bool a, b;
         } expected[] = {{0, false, true}, {3, false, true}, {4, false, false}, {8, false, true}, {34, false, true},
                         {35, false, false}};
         for (const auto& x : expected) {
           frames->SetFrame(x.frame);
           frames->Update();
           // The controller's effect is read from the tree's own nodes: showing or hiding a node
           // sets or clears its draw bit, 0x40000.
           EXPECT_EQ((tree->GetNode(0)->flags & 0x40000) != 0, x.a) << x.frame;
           EXPECT_EQ((tree->GetNode(1)->flags & 0x40000) != 0, x.b) << x.frame;
         }
       }},
      {"group",
       "textureflip flip material mat { t0 t1 t0 t1 t0 t1 t0 t1 t0 t1 }\n"
       "colouranim glow geometry quad first 1 { frame 0xFF0000 frame 0x00FF00 }\n"
       "group show frames 50 {\n  member flip shift 1\n  member glow hold\n  member elsewhere\n}\n",
       [](EngineScope& e) {
         auto* show = e.Find<opal3d::tAnimationGroup>(opal3d::INVANI, "show");
         ASSERT_NE(show, nullptr);
         EXPECT_EQ(show->GetFrameCount(), 50);
         ASSERT_EQ(show->GetMemberCount(), 3u);
         EXPECT_EQ(show->GetMember(0)->speedShift, 1);
         // Members loop unless the recipe says hold.
         EXPECT_EQ(show->GetMember(0)->loop, 1);
         EXPECT_EQ(show->GetMember(1)->loop, 0);
         // A member that names no loaded animation keeps its place in the count but has no
         // controller, and Apply below has to cope with that null.
         EXPECT_EQ(show->GetMember(2)->controller, nullptr);
         show->Apply(25);  // 25 >> 1 = 12, 12 mod 10 = 2; the colour member holds on its last frame
         EXPECT_EQ(show->GetMember(0)->controller->frame, 2);
         EXPECT_EQ(show->GetMember(1)->controller->frame, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Build(kScene + c.text, &bytes, &error)) << error;
    // The dumped recipe rebuilds the same bytes.
    std::vector<uint8_t> again;
    ASSERT_TRUE(Build(o3d::DumpRecipe(bytes), &again, &error)) << error;
    EXPECT_EQ(again, bytes);
    // A new engine for each case keeps names used by several cases, such as tree and flip, from
    // meeting in one inventory. It is declared after bytes, so it is shut down before that buffer
    // is freed.
    EngineScope engine;
    ASSERT_TRUE(engine.Load(bytes));
    // A failed ASSERT inside check returns from the lambda alone, so the loop still goes on to the
    // remaining cases.
    c.check(engine);
  }
}

// A name defined nowhere in the recipe may come from another file, so the build succeeds with a
// warning. A name defined later in the same recipe is an error, as the table of malformed recipes
// shows.
TEST(Recipe, NamesTheFileDoesNotDefineAreWarnings) {
  std::vector<uint8_t> bytes;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(Build("nodetree t { node a geometry rink draw }\ngroup g frames 4 { member elsewhere }\n", &bytes,
                    &error, &warnings))
      << error;
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].rfind("r:1:30: warning: geometry 'rink'", 0), 0u) << warnings[0];
  EXPECT_EQ(warnings[1].rfind("r:2:27: warning: animation 'elsewhere'", 0), 0u) << warnings[1];
}

TEST(Recipe, MalformedSceneStatementsAreRefusedWithTheirPlace) {
  std::string deep = "nodetree deep {\n";
  for (int i = 0; i < 9; ++i) deep += " node n" + std::to_string(i) + " push\n";
  deep += "}\n";
  // Places point at the token at fault, or at the spot where the fault shows: an unclosed push is
  // reported at the closing brace, a missing brace at the end of the text. The block cases follow
  // the two ways of counting: two colours from 4 would need colour 5 of 4, and two texture
  // coordinates from 3 would need index 4 where the last is 3. Frames count from 0, so 8 is
  // already past a visibility of 8 frames.
  struct Case {
    std::string text;
    std::string error;  // "line:column: message"; the scene takes lines 1 to 11
  } cases[] = {
      {"nodetree t { node a push\n node b }\n", "13:9: 1 push(es) without a pop"},
      {"nodetree t { node a pop }\n", "12:21: pop without a push"},
      {deep, "21:10: pushes nest deeper than 8 levels"},
      {"drawlist d { entry a push pop\n entry b pop }\n", "13:10: pop without a push"},
      {"drawlist d { entry a draw }\n", "12:22: entry 'a' draws no geometry"},
      {"nodetree t { node a\n node a }\n", "13:7: node 'a' twice in t"},
      {"nodetree t { node a spin }\n", "12:21: unknown node option 'spin'"},
      {"nodetree t { node a at 1 2 }\n", "12:28: bad position '}'"},
      {"nodetree t {\n node a\n", "14:1: missing '}'"},
      {"nodetree quad { node a geometry later draw }\nchunk 0x3000 { string \"later\" u16 0 u16 0 u16 0 }\n",
       "12:33: geometry 'later' is defined after its use (at r:13:1)"},
      {"material mat\n", "12:1: material 'mat' is defined twice (first at r:1:1)"},
      {"textureflip f material mat { }\n", "12:30: texture flip f needs at least one texture"},
      {"vertexanim v geometry quad { frame 0 0 0 }\n", "12:30: frame holds 1 positions, the geometry 4"},
      {"vertexanim v geometry quad { }\n", "12:23: vertex animation v needs at least one frame"},
      {"colouranim c geometry quad first 0 { frame 0 }\n", "12:34: colours are counted from 1"},
      {"colouranim c geometry quad first 4 { frame 0 0 }\n",
       "12:34: the block of 2 from 4 does not fit the 4 vertex colours of quad"},
      {"texcoordanim c geometry quad first 3 { frame 0 0 1 1 }\n",
       "12:36: the block of 2 from 3 does not fit the 4 texture coordinates of quad"},
      {"colouranim c geometry quad first 1 { frame 0 0\n frame 0 }\n", "13:2: every frame needs the same number"},
      {"nodetree t { node a }\nvisibility v container t frames 8 { node a 2-8 }\n",
       "13:44: frame 8 is past the 8 frames"},
      {"nodetree t { node a }\nvisibility v container t frames 8 { node b 1 }\n", "13:42: node tree t has no node 'b'"},
      {"nodetree t { node a }\nvisibility v container t frames 8 { node a 3-1 }\n", "13:44: bad frame or range '3-1'"},
      {"colouranim c geometry quad first 1 { frame 0 }\nchunk 0x4040 { string \"empty\" string \"quad\" u32 0 u32 1 }\n"
       "group g frames 4 { member empty }\n",
       "14:27: animation 'empty' has no frames"},
      {"group g frames 4 { member later }\ntextureflip later material mat { t0 }\n",
       "12:27: animation 'later' is defined after its use (at r:13:1)"},
      {"group g frames 4 { member x shift 16 }\n", "12:35: bad speed shift '16'"},
      {"spin\n", "12:1: unknown statement 'spin'"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(Build(kScene + c.text, &bytes, &error)) << c.text;
    EXPECT_EQ(error.rfind("r:" + c.error, 0), 0u) << c.text << "\n" << error;
  }
}

TEST(Recipe, VertexAnimationFramesFromObjFiles) {
  support::ScratchDir scratch;
  const std::string quad = "usemtl m\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";
  // The temporary stream closes at the end of its statement, so the file is fully written before
  // the recipe reads it.
  std::ofstream(scratch / "a.obj") << quad;
  std::ofstream(scratch / "b.obj") << "usemtl m\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\nf 1 2 3 4\n";
  std::ofstream(scratch / "tri.obj") << "usemtl m\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n";
  o3d::RecipeOptions options;
  options.name = "r";
  // The recipes name their obj files without a path, so both directories point at the scratch
  // folder holding them.
  options.directory = scratch.str();
  options.root = scratch.str();
  const std::string head = "material m\ngeometry g obj \"a.obj\"\n";
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(o3d::BuildRecipe(head + "vertexanim w geometry g { frame obj \"a.obj\"\n frame obj \"b.obj\" }\n",
                               options, &bytes, &error))
      << error;
  {
    // The block shuts this engine down before the refused recipe is built, which needs no engine.
    EngineScope engine;
    ASSERT_TRUE(engine.Load(bytes));
    auto* wave = engine.Find<opal3d::tVertexAnimation>(opal3d::INVANI, "w");
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->GetFrameCount(), 2);
    EXPECT_EQ(wave->GetFrame(0)[3], 1.0f);   // the second vertex's x
    EXPECT_EQ(wave->GetFrame(1)[11], 1.0f);  // the fourth vertex's z, one unit on
    // Index 5 is 1 * 3 + 2, the second vertex's z, which b.obj raises from 0 to 1.
    EXPECT_EQ(wave->GetFrame(1)[5], 1.0f);
  }
  // The triangle is a valid obj file but has three vertices against four in g, so the frame is
  // refused at its own keyword, column 27.
  EXPECT_FALSE(o3d::BuildRecipe(head + "vertexanim w geometry g { frame obj \"tri.obj\" }\n", options, &bytes, &error));
  EXPECT_EQ(error.rfind("r:3:27: frame holds 3 positions, the geometry 4", 0), 0u) << error;
}
