// The arena over the built default art with the clubs of teams 7 (home) and 5 (away):
// every arena section loads without a stand-in object, all twelve meshes and the 23
// jumbotron slots exist, the movie runs and the show effects have their models; the
// arena's own animations play from the shipped files on the scene clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "league/team_texts.h"
#include "opal3d/drawables.h"
#include "opal3d/inventory.h"
#include "opal3d/value_animation.h"
#include "opal3d/scene_loaders.h"
#include "platform/log.h"
#include "render/manifest.h"
#include "render/player_visuals.h"
#include "render/props.h"
#include "render/puck_model.h"
#include "render/renderer_state.h"
#include "render/stadium.h"
#include "store_fixture.h"
#include "support/data_root.h"

namespace render_test {
namespace {

// Runs the arena on the recording driver with the hardware paths chosen. The renderer state is
// global, so a copy is kept and restored; the props are a member because they must be emptied
// while the engine still runs.
class ArenaDefaultArt : public RecorderEngineTest {
 protected:
  void SetUp() override {
    Start(640, 480, kOddiKindOther);
    rec().script.maxTextureSize = 1024;
    saved_ = render::GetRendererState();
    render::GetRendererState().software_rendering = 0;
  }
  void TearDown() override {
    // Members are destroyed only after TearDown, when the engine is already closed, so the props
    // let go of their models here first.
    props_.Clear();
    render::GetRendererState() = saved_;
    RecorderEngineTest::TearDown();
  }
  render::RendererState saved_;
  render::PropSet props_;
};

// The default manifest with the clubs of teams 7 (home) and 5 (away) and the
// renderer's loaders.
void OpenManifest(render::Manifest& manifest) {
  const std::string data = GLACIER_DATA_DIR;
  std::vector<league::TeamText> teams;
  std::string error;
  // A fatal assertion leaves only this helper, not the test that called it. Callers therefore wrap
  // the call in ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(league::ReadTeamTexts(data + "/" + std::string(league::kTeamTextsFile), teams, error)) << error;
  std::string home, away;
  for (const league::TeamText& t : teams) {
    if (t.teamId == 7) home = league::TeamArtStem(t.fileAbbreviation);
    if (t.teamId == 5) away = league::TeamArtStem(t.fileAbbreviation);
  }
  // A stem stays empty when its team id is not in the text file; stopping here keeps a wrong path
  // from showing up later as missing art.
  ASSERT_FALSE(home.empty());
  ASSERT_FALSE(away.empty());
  opal3d::SceneLoaders loaders = opal3d::MakeSceneLoaders();
  // Each loader is moved into the manifest, so the local list holds nothing usable after this
  // loop.
  for (auto& loader : loaders.list) manifest.AddLoader(std::move(loader));
  manifest.Load("art/manifest.txt");
  // The club variables are set before a test loads its first section, so the section loads can use
  // them.
  manifest.SetVariable("home", home.c_str());
  manifest.SetVariable("home_jersey", "home");
  manifest.SetVariable("away", away.c_str());
  manifest.SetVariable("away_jersey", "away");
  manifest.SetLogMode(render::Manifest::kLogDebugger);
}

TEST_F(ArenaDefaultArt, TeamsSevenAndFiveGetTheirWholeArena) {
  // Declared before the manifest is opened, because the path art/manifest.txt is relative to this
  // root.
  support::ScopedDataRoot root(GLACIER_DATA_DIR);
  render::Manifest manifest(32);
  ASSERT_NO_FATAL_FAILURE(OpenManifest(manifest));

  // Capturing starts after the manifest is opened and before the first section, so the log checks
  // below judge the loading of the art.
  platform::LogCapture log;
  manifest.LoadSection("default");
  render::PlayerVisuals visuals;
  visuals.Load(&manifest);
  render::StadiumModel stadium;
  // The sitters get the player visuals before the stadium loads, and keep the pointer until the
  // stadium is released.
  stadium.sitters().visuals = &visuals;
  stadium.Load(&manifest);
  manifest.LoadSection("props");
  EXPECT_EQ(manifest.GetStatus(), render::Manifest::kOk);
  render::PuckModel puck;
  puck.Load();
  props_.Load(&manifest);
  EXPECT_EQ(log.CountContaining("substituting default"), 0) << log.Text();
  EXPECT_EQ(log.CountContaining("GCHPRO"), 0) << log.Text();
  EXPECT_EQ(log.CountContaining("couldn't"), 0) << log.Text();

  for (int i = 0; i < render::StadiumModel::kMeshCount; ++i)
    EXPECT_NE(stadium.GetMesh(static_cast<render::StadiumModel::Mesh>(i)), nullptr) << i;
  for (int i = 0; i < render::StadiumModel::kJumboSlots; ++i) EXPECT_NE(stadium.GetJumboSlot(i), nullptr) << i;
  EXPECT_TRUE(stadium.IsMovieReady());
  for (int i = 0; i < 4; ++i) EXPECT_NE(stadium.GetMarkingMaterial(i), nullptr) << i;
  for (int i = 0; i < render::BenchSitters::kModelCount; ++i) EXPECT_NE(stadium.sitters().GetModel(i), nullptr);
  EXPECT_NE(stadium.sitters().GetFaceTexture(), nullptr);
  EXPECT_NE(puck.GetShadowMaterial()->GetTexture(), nullptr);
  // The static casts rely on the order in the prop set: 1 house lights, 2 fireworks, 3
  // searchlights. A changed order would make these casts undefined, not merely fail the test.
  EXPECT_NE(static_cast<render::Searchlight*>(props_.GetProp(3))->GetModel(), nullptr);
  EXPECT_TRUE(static_cast<render::Firework*>(props_.GetProp(2))->HasModel());
  EXPECT_NE(dynamic_cast<render::HouseLights*>(props_.GetProp(1)), nullptr);
  // Texts paint into the default canvases.
  stadium.SetJumboText(3, "VEL");
  stadium.SetJumboText(0, "12");
  // Released before the visuals are unloaded, since the sitters still point at them.
  stadium.Release();
  visuals.Unload();
}

template <typename T>
T* Find(uint32_t section, const char* name) {
  // The cast is unchecked: the section given must be the one that holds T. The tests check the
  // result for null before using it.
  return static_cast<T*>(opal3d::g_Inventory.Find(section, opal3d::NameToUid(name)));
}

// The node named `name` of a node tree.
const opal3d::tTreeNode* NodeOf(const opal3d::tNodeTree* tree, const char* name) {
  const uint32_t uid = opal3d::NameToUid(name);
  // A null tree skips the loop and gives null. The node returned lies inside the tree, so it is
  // valid only as long as the tree is.
  for (uint32_t i = 0; tree && i < tree->GetNodeCount(); ++i)
    if (tree->GetNodes()[i].uid == uid) return &tree->GetNodes()[i];
  return nullptr;
}

TEST_F(ArenaDefaultArt, TheArenasOwnAnimationsPlayOnTheSceneClock) {
  support::ScopedDataRoot root(GLACIER_DATA_DIR);
  render::Manifest manifest(32);
  ASSERT_NO_FATAL_FAILURE(OpenManifest(manifest));
  manifest.LoadSection("default");
  render::StadiumModel stadium;
  stadium.Load(&manifest);
  render::ArenaAnimations& show = stadium.animations();
  ASSERT_EQ(show.GetLoopCount(), 2u) << "the arena's and the jumbotron's loops";
  ASSERT_NE(show.GetGoalLight(), nullptr);
  ASSERT_NE(show.GetJumboExtras(), nullptr);
  ASSERT_NE(show.GetGoalLights(), nullptr);

  auto* ads = Find<opal3d::tMaterial>(opal3d::INVMAT, "jumboad");
  auto* banners = Find<opal3d::tGeometry>(opal3d::INVGEO, "flags_0");
  auto* band = Find<opal3d::tGeometry>(opal3d::INVGEO, "jumbo_ticker");
  auto* glow = Find<opal3d::tGeometry>(opal3d::INVGEO, "goal_glow");
  ASSERT_TRUE(ads && banners && band && glow);
  const opal3d::tTreeNode* lamp = NodeOf(show.GetGoalLights(), "glow_n");
  ASSERT_NE(lamp, nullptr);
  // The node's visible flag, not its colour, is what keeps a lamp dark, so the checks below watch
  // the same flag.
  EXPECT_EQ(lamp->flags & opal3d::kNodeVisible, 0u) << "the goal lamps wait dark";

  // A copy, three floats a position, because the animation changes the geometry's own array and a
  // kept pointer would compare it with itself.
  const std::vector<float> still(banners->GetPositions(), banners->GetPositions() + 3 * banners->GetPositionCount());
  const opal3d::tTexture* first_ad = ads->GetTexture();
  const float first_u = band->GetTexCoords()[0];

  uint32_t clock = 1000;
  // Advances in 10 ms steps with an update after each, so a frame falls due on every fifth update
  // and the catch-up limit is never reached.
  auto run = [&](uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) {
      clock += 10;
      render::GetRendererState().scene_clock = clock;
      stadium.UpdateAnimations();
    }
  };
  render::GetRendererState().scene_clock = clock;
  // The first update only notes the time. From 1000, the clock at 1040 has played no frame and at
  // 1050 exactly one.
  stadium.UpdateAnimations();  // starts the count
  run(40);
  EXPECT_EQ(show.GetLoop(0)->frame, 0) << "no frame before 50 ms have passed";
  run(10);
  EXPECT_EQ(show.GetLoop(0)->frame, 1);
  EXPECT_NE(band->GetTexCoords()[0], first_u) << "the message band runs";
  // 2000 ms at 50 ms a frame is 40 frames, enough for the sponsor ring to change its picture.
  run(50 * 40);
  EXPECT_NE(ads->GetTexture(), first_ad) << "the sponsor ring shows the next picture";
  const float* moved = banners->GetPositions();
  bool swung = false;
  for (size_t i = 0; i < still.size(); ++i) swung = swung || moved[i] != still[i];
  EXPECT_TRUE(swung) << "the banners stir";
  // A clock jump plays a few frames only.
  const int32_t before = show.GetLoop(1)->frame;
  run(0);
  clock += 10000;
  render::GetRendererState().scene_clock = clock;
  stadium.UpdateAnimations();
  // The jump of 10000 ms is worth 200 frames, but one update plays at most kMaxCatchUp. The sum
  // has no wrap, so the loop must not reach its end within these frames.
  EXPECT_EQ(show.GetLoop(1)->frame, before + static_cast<int32_t>(render::ArenaAnimations::kMaxCatchUp));

  // A goal: the lamps light at once, pulse, flash and end dark.
  stadium.LightGoalLamps();
  // No update has run since the call, so the lamps are lit by the call itself.
  EXPECT_NE(lamp->flags & opal3d::kNodeVisible, 0u);
  const uint32_t lit = glow->GetColours()[4];
  run(50);
  EXPECT_TRUE(show.IsGoalLightPlaying());
  run(50);
  EXPECT_NE(glow->GetColours()[4], lit) << "the glow pulses";
  bool flashed_off = false;
  // At most 120 * 50 ms = 6 s, so a goal light that never ends fails the check below instead of
  // hanging the test.
  for (int i = 0; i < 120 && show.IsGoalLightPlaying(); ++i) {
    run(50);
    // Darkness counts only while the light still plays; otherwise the dark state at its end would
    // pass for a flash.
    flashed_off = flashed_off || (show.IsGoalLightPlaying() && !(lamp->flags & opal3d::kNodeVisible));
  }
  EXPECT_TRUE(flashed_off);
  EXPECT_FALSE(show.IsGoalLightPlaying());
  EXPECT_EQ(lamp->flags & opal3d::kNodeVisible, 0u);

  // Both shows draw through the engine's own walks.
  const size_t draws = rec().Lines().size();
  // The first show has ended, so the lamps are lit again to give DrawShow something to draw.
  stadium.LightGoalLamps();
  stadium.DrawShow();
  EXPECT_GT(rec().Lines().size(), draws);
  stadium.Release();
  // The reference stays valid because the animations belong to the stadium object, which outlives
  // its Release; only their contents are gone.
  EXPECT_EQ(show.GetLoopCount(), 0u);
  EXPECT_EQ(show.GetGoalLights(), nullptr);
}

}  // namespace
}  // namespace render_test
