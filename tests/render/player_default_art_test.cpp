// The player visuals over the built default art: two clubs load without a stand-in
// object, every skin material of every detail model wears its side's own jersey
// texture, skaters carry sticks and goalies the cage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "opal3d/bitmap_font.h"
#include "opal3d/geometry.h"
#include "opal3d/image_font.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/skeleton.h"
#include "platform/log.h"
#include "render/manifest.h"
#include "render/player_visuals.h"
#include "render/renderer_state.h"
#include "store_fixture.h"
#include "support/data_root.h"

namespace render_test {
namespace {

// Runs the engine on the recording driver and puts the global renderer state back afterwards, so
// later tests in the same process don't inherit the changes.
class PlayerDefaultArt : public RecorderEngineTest {
 protected:
  // The base SetUp is not called; Start brings the engine up with this test's own display size and
  // driver kind. TearDown does use the base.
  void SetUp() override {
    Start(640, 480, kOddiKindOther);
    rec().script.maxTextureSize = 1024;
    // Must be copied before the next line changes it.
    saved_ = render::GetRendererState();
    render::GetRendererState().software_rendering = 0;
  }
  void TearDown() override {
    render::GetRendererState() = saved_;
    RecorderEngineTest::TearDown();
  }
  render::RendererState saved_;
};

TEST_F(PlayerDefaultArt, TwoClubsLoadWithEveryPieceInPlace) {
  const std::string data = GLACIER_DATA_DIR;
  support::ScopedDataRoot root(data);
  std::vector<std::string> stems;
  for (const auto& entry : std::filesystem::directory_iterator(data + "/art/players/jersey")) {
    const std::string file = entry.path().filename().string();
    // "homeplayer.png" has 14 characters. Requiring more than 14 rejects an empty stem and keeps
    // the unsigned subtraction from wrapping on short names.
    if (file.size() > 14 && file.compare(file.size() - 14, 14, "homeplayer.png") == 0)
      stems.push_back(file.substr(0, file.size() - 14));
  }
  // Directory iteration has no fixed order; sorting makes the choice of first and last club
  // repeatable.
  std::sort(stems.begin(), stems.end());
  // With one stem both sides would be the same club, and with none front() and back() would be
  // undefined.
  ASSERT_GE(stems.size(), 2u);
  render::Manifest manifest(16);
  manifest.AddLoader(std::make_unique<opal3d::tTextureLoader>());
  manifest.AddLoader(std::make_unique<opal3d::tMaterialLoader>());
  manifest.AddLoader(std::make_unique<opal3d::tGeometryLoader>());
  manifest.AddLoader(std::make_unique<opal3d::tSkeletonLoader>());
  manifest.AddLoader(std::make_unique<opal3d::tImageLoader>());
  auto imageFont = std::make_unique<opal3d::tImageFontLoader>();
  // Set while the pointer is still held here, since the manifest takes ownership on the next line.
  imageFont->passThrough = 1;
  manifest.AddLoader(std::move(imageFont));
  manifest.AddLoader(std::make_unique<opal3d::tFontLoader>());
  manifest.AddLoader(std::make_unique<opal3d::tNullLoader>());
  manifest.Load("art/manifest.txt");
  // The variables choose the clubs and jerseys, so they are set before the visuals load.
  manifest.SetVariable("home", stems.front().c_str());
  manifest.SetVariable("home_jersey", "home");
  manifest.SetVariable("away", stems.back().c_str());
  manifest.SetVariable("away_jersey", "away");
  manifest.SetLogMode(render::Manifest::kLogDebugger);

  // Capturing starts after the manifest is read, so the counts cover only what loading the visuals
  // logs.
  platform::LogCapture log;
  render::PlayerVisuals v;
  v.Load(&manifest);
  EXPECT_EQ(log.CountContaining("substituting default"), 0) << log.Text();
  EXPECT_EQ(log.CountContaining("GCHPRO"), 0) << log.Text();

  // Exact counts: adding or removing a detail model in the default art means changing these
  // numbers.
  ASSERT_EQ(v.skaterLODs.size(), 4u);
  ASSERT_EQ(v.goalieLODs.size(), 2u);
  ASSERT_NE(v.fighterLOD, nullptr);
  for (const auto& lod : v.skaterLODs) {
    SCOPED_TRACE(lod->skeleton->GetName());
    // The stick hangs on the skeleton as a joint's attachment, and the joint is found by the hash
    // of its name.
    auto* stick = static_cast<opal3d::tJoint*>(lod->skeleton->FindByUid(opal3d::NameHash("STICK")));
    ASSERT_NE(stick, nullptr);
    EXPECT_NE(stick->attachment, nullptr);
    EXPECT_NE(lod->head, nullptr);
  }
  for (const auto& lod : v.goalieLODs) {
    auto* stick = static_cast<opal3d::tJoint*>(lod->skeleton->FindByUid(opal3d::NameHash("GSTICK")));
    ASSERT_NE(stick, nullptr);
    EXPECT_NE(stick->attachment, nullptr);
  }
  // Without this check a missing cage could still equal a missing head attachment below.
  ASSERT_NE(v.cage, nullptr);
  ASSERT_NE(v.visor, nullptr);
  render::PlayerModel* goalie = v.CreatePlayerModel(0);
  // The third argument makes the player a goalie; the last, the visor flag, is off, so the cage
  // must come without it.
  goalie->SetPlayer(30, 0, 1, "Goalie", 30, 1, false);
  EXPECT_EQ(goalie->headAttachment, v.cage);
  EXPECT_NE(goalie->backTexture, nullptr);
  EXPECT_NE(goalie->faceTexture, nullptr);

  // Skaters and fighters carry the jersey back and the face, which the player's own
  // pictures cover.
  for (const auto& l : v.skaterLODs) {
    EXPECT_NE(l->back, nullptr);
    EXPECT_NE(l->face, nullptr);
  }
  EXPECT_NE(v.fighterLOD->back, nullptr);
  EXPECT_NE(v.fighterLOD->face, nullptr);

  // Every other skin material but the fist wears the side's texture of its own name.
  std::vector<const render::PlayerLOD*> lods;
  // These are borrowed pointers; the visuals own the models and must stay loaded while the list is
  // used.
  for (const auto& l : v.skaterLODs) lods.push_back(l.get());
  for (const auto& l : v.goalieLODs) lods.push_back(l.get());
  lods.push_back(v.fighterLOD.get());
  for (const render::PlayerLOD* lod : lods)
    for (uint32_t i = 0; i < lod->skin->GetGroupCount(); ++i) {
      const opal3d::tMaterial* m = lod->skin->GetGroupMaterial(i);
      // The face is skipped along with the fist, but the back is not: it still needs its side's
      // texture beneath the player's own picture.
      if (m == v.fist || m == lod->face) continue;
      const std::string name = m->GetName();
      ASSERT_NE(lod->textures[0][i], nullptr) << name;
      ASSERT_NE(lod->textures[1][i], nullptr) << name;
      // The first index is the side, 0 for home and 1 for away, and the second is the skin's
      // group. A material named "back" must therefore have "home_back" and "away_back" in its
      // slot.
      EXPECT_EQ(lod->textures[0][i]->GetUid(), opal3d::NameHash(("home_" + name).c_str())) << name;
      EXPECT_EQ(lod->textures[1][i]->GetUid(), opal3d::NameHash(("away_" + name).c_str())) << name;
    }
  // These pieces are checked for presence only, and with EXPECT, so one run reports every missing
  // one.
  EXPECT_NE(v.labelFont, nullptr);
  EXPECT_NE(v.nameFont, nullptr);
  EXPECT_NE(v.numberFonts[0], nullptr);
  EXPECT_NE(v.numberFonts[1], nullptr);
  EXPECT_NE(v.skaterShadow, nullptr);
  EXPECT_NE(v.refereeShadow, nullptr);
  EXPECT_NE(v.referee, nullptr);
}

}  // namespace
}  // namespace render_test
