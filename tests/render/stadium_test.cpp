// The stadium over arena pieces made in code: the load steps, which meshes each pass
// draws by detail level and upper-arena flag, culling by "stadiumCullMode", the
// reflections' fade and the mesh batch on hardware kinds.
#include "render/stadium.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/object_scripter.h"
#include "o3d/png_writer.h"
#include "opal3d/inventory.h"
#include "render/renderer_state.h"
#include "store_fixture.h"
#include "support/arena_fixture.h"

namespace render_test {
namespace {

// The load test uses a mesh's number as an index here to name a failure, so the list needs at
// least kMeshCount entries, in the order of the Mesh enum for the message to be right.
constexpr const char* kMeshes[] = {"ice",     "ice_flat", "ice_lines", "boards", "glass",  "bowl",
                                   "bowl_sw", "roof",     "roof_sw",   "flags",  "jumbo8", "jumbo4"};

// Turns an address into text so that it can be compared with the addresses in the recorder's log.
// Both sides must print pointers in the same form, or no shader would be recognised.
std::string Ptr(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

// Collects what the scripter prints, so that a test can demand silence.
struct Lines : core::ScriptOutput {
  void AddLine(const char* text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

class StadiumTest : public RecorderEngineTest {
 protected:
  void SetUp() override {
    // The base class starts the engine and the inventory, which the materials and trees made below
    // are stored in.
    RecorderEngineTest::SetUp();
    saved_ = render::GetRendererState();
    saved_cull_ = render::StadiumCullMode();
    rounding_ = std::fegetround();
    // Rounding towards zero makes the reciprocal of 2100 come out slightly low. The fade test
    // depends on this when it expects 254 rather than 255 after 2100 ticks.
    std::fesetround(FE_TOWARDZERO);
    scripter_.SetOutput(&output_);
    // The global state now points at a member of this fixture; TearDown restores the saved copy
    // before that member is destroyed.
    render::GetRendererState().interpreter = &scripter_;
    render::GetRendererState().software_rendering = 1;
    render::GetRendererState().scene_clock = 0;
    // Each mesh one part in a material of its name, in view of the camera.
    for (const char* mesh : kMeshes) {
      // With a separate material for each mesh, the shader address in a draw line is enough to
      // tell which mesh was drawn.
      opal3d::tMaterial* m = MakeMaterial((std::string("m_") + mesh).c_str());
      shader_of_[Ptr(m->GetShader())] = mesh;
      MakeTree(mesh, {MakePart(nullptr, {m}, 0, 0, 0, 10)});
    }
    // These have to be in the inventory before Load, which changes their blending and options.
    for (const char* name : {"rail", "raftalph8", "jumbocab", "jumbogird", "lightbar", "net_mesh_PC", "logochi",
                             "smredline", "blulin_a", "redlin_a", "bluefacoff"})
      MakeMaterial(name);
    MakeTexture("light_refl");
    view_.LookAt({0, 100, -300}, {0, 0, 0});
  }
  void TearDown() override {
    // The stadium goes first, while the inventory and driver still exist; the base class, which
    // shuts them down, comes last.
    stadium_.reset();
    render::GetRendererState() = saved_;
    render::StadiumCullMode() = saved_cull_;
    std::fesetround(rounding_);
    RecorderEngineTest::TearDown();
  }
  // Builds a new stadium from a fresh manifest. A second call in the same test destroys the
  // previous stadium, so references from earlier calls become invalid.
  render::StadiumModel& Load() {
    manifest_ = ArenaManifest();
    stadium_ = std::make_unique<render::StadiumModel>();
    stadium_->Load(manifest_.get());
    return *stadium_;
  }
  // The meshes the frame's passes draw, in order.
  std::vector<std::string> Frame() {
    // Clearing here means the log afterwards holds exactly one frame, and tests go on to count
    // other calls in it after Frame returns.
    rec().ClearLog();
    render::StadiumModel& s = *stadium_;
    // The frustum is brought up to date before any pass, because the passes cull against it.
    s.UpdateFrustum();
    s.DrawIce();
    s.DrawReflections();
    s.BeginBatch();
    s.DrawBowl();
    s.DrawRoof();
    s.DrawFlags();
    s.DrawBoards();
    // Meshes held back by the batch are drawn here, which keeps them ahead of the jumbotron and
    // the glass.
    s.EndBatch();
    s.DrawJumbotron();
    s.DrawGlass();
    std::vector<std::string> drawn;
    for (const std::string& line : rec().LinesStarting("Context.DrawPrimitives ")) {
      // "Context.DrawPrimitives " is 23 characters long, so the shader's address starts at 23 and
      // runs to the next space. Without another space, substr simply takes the rest of the line.
      const std::string shader = line.substr(23, line.find(' ', 23) - 23);
      // Looking up with count first avoids adding empty entries to the map, and skips draws whose
      // shader belongs to no registered mesh.
      if (shader_of_.count(shader)) drawn.push_back(shader_of_[shader]);
    }
    return drawn;
  }
  static opal3d::tMaterial* Material(const char* name) {
    return static_cast<opal3d::tMaterial*>(opal3d::g_Inventory.Find(opal3d::INVMAT, opal3d::NameToUid(name)));
  }
  static std::pair<uint32_t, uint32_t> Blend(const char* name) {
    uint32_t s = 0, d = 0;
    Material(name)->GetShader()->GetBlendFactors(&s, &d);
    return {s, d};
  }

  ScopedDataRoot root_;
  render::RendererState saved_;
  int32_t saved_cull_ = 1;
  int rounding_ = 0;
  Lines output_;
  // Declared after output_, so it is destroyed before the output it points at.
  core::tObjectScripter scripter_;
  std::map<std::string, std::string> shader_of_;
  std::unique_ptr<render::Manifest> manifest_;
  std::unique_ptr<render::StadiumModel> stadium_;
  ArenaView view_;
};

TEST_F(StadiumTest, LoadFindsTheMeshesAndDressesTheArenaMaterials) {
  // The logo must be on disk before Load. The manifest's home value is "t7", which appears in the
  // file name logot7t.png.
  std::filesystem::create_directories(root_.dir() / "art/stadium/logos");
  std::string error;
  ASSERT_TRUE(o3d::WritePngFile((root_.dir() / "art/stadium/logos/logot7t.png").string(),
                                std::vector<uint32_t>(32 * 32, 0x80FF0000), 32, 32, o3d::PngOptions{}, &error))
      << error;
  render::StadiumModel& s = Load();
  for (int i = 0; i < render::StadiumModel::kMeshCount; ++i)
    EXPECT_NE(s.GetMesh(static_cast<render::StadiumModel::Mesh>(i)), nullptr) << kMeshes[i];
  for (const char* name :
       {"rail", "raftalph8", "jumbocab", "jumbogird", "lightbar", "net_mesh_PC", "logochi", "blulin_a", "redlin_a"})
    EXPECT_EQ(Blend(name), std::make_pair(6u, 7u)) << name;
  // Unlike the materials in the loop above, this one must stay at 1 and 0, the same pair the
  // unblended software reflections use.
  EXPECT_EQ(Blend("smredline"), std::make_pair(1u, 0u));
  EXPECT_EQ(Material("rail")->GetShader()->GetShaderOption(4), 1u);
  opal3d::tMaterial* logo = Material("logochi");
  ASSERT_NE(logo->GetTexture(), nullptr);
  EXPECT_EQ(logo->GetShader()->GetShaderOption(2), 1u);
  // The width of 32 matches the PNG written above, so the driver's texture really came from that
  // file.
  EXPECT_EQ(logo->GetTexture()->GetDriverTexture()->GetWidth(), 32u);
  for (int i = 0; i < 4; ++i) EXPECT_NE(s.GetMarkingMaterial(i), nullptr);
  // Software: the reflections are alpha-tested rather than blended.
  ASSERT_NE(s.GetReflectionMaterial(), nullptr);
  EXPECT_EQ(s.GetReflectionMaterial()->GetShader()->GetShaderOption(4), 1u);
  const float* c = s.GetReflectionCorners();
  EXPECT_FLOAT_EQ(c[0], -450);
  EXPECT_FLOAT_EQ(c[1], -700);
  EXPECT_FLOAT_EQ(c[2], 1100);
  // The console variable is bound once; a second stadium's load reuses it silently.
  ASSERT_NE(scripter_.FindVariable("stadiumCullMode"), nullptr);
  // Setting the variable through the scripter must change the renderer's own value, which shows
  // that the two share storage.
  scripter_.SetInt("stadiumCullMode", 0);
  EXPECT_EQ(render::StadiumCullMode(), 0);
  render::StadiumModel second;
  second.Load(manifest_.get());
  // The message is built only on failure, when there is at least one line for front() to return.
  EXPECT_TRUE(output_.lines.empty()) << output_.lines.front();
}

TEST_F(StadiumTest, ALogoThatIsNotATextureSizeLeavesTheLogoBare) {
  std::filesystem::create_directories(root_.dir() / "art/stadium/logos");
  std::string error;
  // A width of 30 is not a power of two, unlike the 32 in the test above. The load must carry on
  // without a texture and still set the logo's blending.
  ASSERT_TRUE(o3d::WritePngFile((root_.dir() / "art/stadium/logos/logot7t.png").string(),
                                std::vector<uint32_t>(30 * 32, 0xFFFF0000), 30, 32, o3d::PngOptions{}, &error));
  Load();
  EXPECT_EQ(Material("logochi")->GetTexture(), nullptr);
  EXPECT_EQ(Blend("logochi"), std::make_pair(6u, 7u));
}

TEST_F(StadiumTest, DetailAndTheUpperArenaChooseTheMeshes) {
  render::StadiumModel& s = Load();
  // Detail 0 leaves just the ice, boards and glass; 1 takes the "_sw" meshes and jumbo4; 2 and 3
  // take the full ones with jumbo8. Without the upper arena the roof, flags and jumbotron go but
  // the bowl stays. Ice texture 1 picks "ice", while 0 and 2 both pick "ice_flat".
  struct Case {
    int32_t detail;
    bool upper;
    int32_t ice;
    std::vector<std::string> drawn;
  } cases[] = {
      {0, true, 1, {"ice", "boards", "glass"}},
      {1, true, 1, {"ice", "bowl_sw", "roof_sw", "flags", "boards", "jumbo4", "glass"}},
      {2, true, 1, {"ice", "bowl", "roof", "flags", "boards", "jumbo8", "glass"}},
      {3, true, 0, {"ice_flat", "bowl", "roof", "flags", "boards", "jumbo8", "glass"}},
      {2, false, 2, {"ice_flat", "bowl", "boards", "glass"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("detail " + std::to_string(c.detail) + (c.upper ? " upper" : " no upper"));
    // All three settings are made for every case, because the same stadium serves the whole table
    // and would otherwise keep the last case's values.
    s.SetDetail(c.detail);
    s.SetUpperArena(c.upper);
    s.SetIceTexture(c.ice);
    EXPECT_EQ(Frame(), c.drawn);
    // Reflections go out through a different driver call, so Frame's list leaves them out and they
    // are counted in the log it left behind.
    EXPECT_EQ(rec().Count("Context.DrawSequential"), c.detail == 0 ? 0 : 1);  // the reflections
    EXPECT_EQ(rec().Count("Context.Escape 100D 0"), 1);
  }
  s.SetDetail(1);
  EXPECT_FALSE(s.IsFullDetail());
  s.SetDetail(3);
  EXPECT_TRUE(s.IsFullDetail());
}

TEST_F(StadiumTest, CullModeDrawsAllCullsOrKeepsTheLastVisibility) {
  render::StadiumModel& s = Load();
  opal3d::tMaterial* m = MakeMaterial("m_parts");
  shader_of_[Ptr(m->GetShader())] = "part";
  // The camera stands at z = -300 and looks towards +z, so the part at the origin is in view and
  // the one at z = -900 is behind it.
  opal3d::tNodeTree* tree =
      MakeTree("parts", {MakePart(nullptr, {m}, 0, 0, 0, 10), MakePart(nullptr, {m}, 0, 0, -900, 10)});
  auto drawn = [&] {
    rec().ClearLog();
    s.UpdateFrustum();
    s.DrawMesh(tree);
    return rec().Count("Context.DrawPrimitives");
  };
  render::StadiumCullMode() = 1;
  EXPECT_EQ(drawn(), 1);  // the part behind the camera is culled
  render::StadiumCullMode() = 0;
  EXPECT_EQ(drawn(), 2);
  render::StadiumCullMode() = 1;
  // Culling once more gives mode 2 a known result to hold on to: one part visible, one hidden.
  EXPECT_EQ(drawn(), 1);
  render::StadiumCullMode() = 2;  // frozen: turning round changes nothing
  view_.camera.SetFieldOfView(2.0f, 1.5f);
  // From z = 300 looking towards -z both parts are in view, as the count of 2 under mode 1
  // confirms below. A count of 1 here therefore proves that the old visibility was kept.
  view_.LookAt({0, 100, 300}, {0, 0, -900});
  EXPECT_EQ(drawn(), 1);
  EXPECT_EQ(rec().Count("Context.DrawPrimitives " + Ptr(m->GetShader())), 1);
  render::StadiumCullMode() = 1;
  EXPECT_EQ(drawn(), 2);
  // A null tree must be accepted; reaching the end of the test is the whole check.
  s.DrawMesh(nullptr);
}

TEST_F(StadiumTest, ReflectionsFadeInAfterARaiseAndGoAtOnceOnADim) {
  render::StadiumModel& s = Load();
  // Returns -1 when nothing was drawn, which keeps that apart from reflections drawn with an alpha
  // of 0, as happens at the moment of a raise.
  auto alpha = [&](uint32_t clock) -> int {
    render::GetRendererState().scene_clock = clock;
    rec().ClearLog();
    s.DrawReflections();
    if (rec().Count("Context.DrawSequential") == 0) return -1;
    uint32_t colour = 0;
    s.GetReflectionMaterial()->GetShader()->GetColour(&colour);
    return static_cast<int>(colour >> 24);
  };
  EXPECT_EQ(alpha(2200), 255);  // a fresh arena: raised at 0
  EXPECT_EQ(rec().Count("Context.DrawSequential " + Ptr(s.GetReflectionMaterial()->GetShader()) + " 2 6"), 1);
  EXPECT_EQ(rec().Count("Context.SetStream 0 "), 1);
  // The clock is set before the raise because the fade is measured from the time of the raise:
  // 5000 here, so it runs to 7100.
  render::GetRendererState().scene_clock = 5000;
  s.RaiseHouseLights();
  EXPECT_EQ(alpha(5000), 0);
  // Halfway through: 1050 of 2100 ticks gives 127.5, which is cut to 127.
  EXPECT_EQ(alpha(6050), 127);
  EXPECT_EQ(alpha(7100), 254);  // 2100 times its reciprocal falls just short of 1
  EXPECT_EQ(alpha(7200), 255);
  EXPECT_EQ(alpha(9000), 255);
  s.DimHouseLights();
  EXPECT_EQ(alpha(9100), -1);
}

TEST_F(StadiumTest, HardwareKindsBatchTheBigMeshesAndSoftwareDrawsThemDirectly) {
  for (uint32_t software : {0u, 1u}) {
    SCOPED_TRACE(software ? "software" : "hardware");
    render::GetRendererState().software_rendering = static_cast<int32_t>(software);
    // A new load for each kind, after the flag is set, because the reflection material is set up
    // differently for hardware and software.
    render::StadiumModel& s = Load();
    rec().ClearLog();
    s.BeginBatch();
    EXPECT_EQ(s.IsBatching(), software == 0);
    s.DrawBowl();
    s.DrawRoof();
    // Software draws the bowl and roof at once. Hardware holds both until EndBatch, where a single
    // PrepareVertices serves the two.
    EXPECT_EQ(rec().Count("Context.DrawPrimitives"), software ? 2 : 0);
    s.EndBatch();
    EXPECT_FALSE(s.IsBatching());
    EXPECT_EQ(rec().Count("Context.DrawPrimitives"), 2);
    EXPECT_EQ(rec().Count("Context.PrepareVertices"), software ? 0 : 1);
    // Hardware: blended reflections.
    uint32_t src = 0, dst = 0;
    s.GetReflectionMaterial()->GetShader()->GetBlendFactors(&src, &dst);
    EXPECT_EQ(std::make_pair(src, dst), software ? std::make_pair(1u, 0u) : std::make_pair(6u, 7u));
  }
}

TEST_F(StadiumTest, ReleaseForgetsTheMeshesAndALoadBringsThemBack) {
  render::StadiumModel& s = Load();
  // Turned off so that the final check, where the roof, flags and jumbotron are back, shows that
  // the flag does not survive a release and a new load.
  s.SetUpperArena(false);
  s.Release();
  EXPECT_EQ(s.GetMesh(render::StadiumModel::kBowl), nullptr);
  EXPECT_EQ(s.GetReflectionMaterial(), nullptr);
  // Every pass must cope with a stadium that has no meshes left.
  EXPECT_TRUE(Frame().empty());
  s.Load(manifest_.get());
  EXPECT_EQ(Frame(), (std::vector<std::string>{"ice", "bowl", "roof", "flags", "boards", "jumbo8", "glass"}));
}

}  // namespace
}  // namespace render_test
