// The arena over the built default art with the clubs of teams 7 (home) and 5 (away):
// every arena section loads without a stand-in object, all twelve meshes and the 23
// jumbotron slots exist, the movie runs and the show effects have their models.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "league/team_texts.h"
#include "opal3d/inventory.h"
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

class ArenaDefaultArt : public RecorderEngineTest {
 protected:
  void SetUp() override {
    Start(640, 480, kOddiKindOther);
    rec().script.maxTextureSize = 1024;
    saved_ = render::GetRendererState();
    render::GetRendererState().software_rendering = 0;
  }
  void TearDown() override {
    props_.Clear();
    render::GetRendererState() = saved_;
    RecorderEngineTest::TearDown();
  }
  render::RendererState saved_;
  render::PropSet props_;
};

TEST_F(ArenaDefaultArt, TeamsSevenAndFiveGetTheirWholeArena) {
  const std::string data = GLACIER_DATA_DIR;
  support::ScopedDataRoot root(data);
  std::vector<league::TeamText> teams;
  std::string error;
  ASSERT_TRUE(league::ReadTeamTexts(data + "/" + std::string(league::kTeamTextsFile), teams, error)) << error;
  std::string home, away;
  for (const league::TeamText& t : teams) {
    if (t.teamId == 7) home = league::TeamArtStem(t.fileAbbreviation);
    if (t.teamId == 5) away = league::TeamArtStem(t.fileAbbreviation);
  }
  ASSERT_FALSE(home.empty());
  ASSERT_FALSE(away.empty());

  render::Manifest manifest(32);
  opal3d::SceneLoaders loaders = opal3d::MakeSceneLoaders();
  for (auto& loader : loaders.list) manifest.AddLoader(std::move(loader));
  manifest.Load("art/manifest.txt");
  manifest.SetVariable("home", home.c_str());
  manifest.SetVariable("home_jersey", "home");
  manifest.SetVariable("away", away.c_str());
  manifest.SetVariable("away_jersey", "away");
  manifest.SetLogMode(render::Manifest::kLogDebugger);

  platform::LogCapture log;
  manifest.LoadSection("default");
  render::PlayerVisuals visuals;
  visuals.Load(&manifest);
  render::StadiumModel stadium;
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
  EXPECT_NE(static_cast<render::Searchlight*>(props_.GetProp(3))->GetModel(), nullptr);
  EXPECT_TRUE(static_cast<render::Firework*>(props_.GetProp(2))->HasModel());
  EXPECT_NE(dynamic_cast<render::HouseLights*>(props_.GetProp(1)), nullptr);
  // Texts paint into the default canvases.
  stadium.SetJumboText(3, "VEL");
  stadium.SetJumboText(0, "12");
  stadium.Release();
  visuals.Unload();
}

}  // namespace
}  // namespace render_test
