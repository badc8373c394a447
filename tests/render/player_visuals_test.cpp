// Player visuals: loading the fixture's player art (detail models with their sticks,
// head pieces, shadows, markers, fonts and material sets), the model operations the
// render commands call, and the draw passes as the recording driver sees them.
#include "render/player_visuals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "opal3d/camera.h"
#include "opal3d/geometry.h"
#include "opal3d/image_font.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "opal3d/skeleton.h"
#include "opal3d/texture.h"
#include "platform/log.h"
#include "render/manifest.h"
#include "render/pose_copy.h"
#include "render/renderer_state.h"
#include "store_fixture.h"
#include "support/rig_fixture.h"

namespace render_test {
namespace {

using render::PlayerLOD;
using render::PlayerModel;
using render::PlayerVisuals;
using render::PoseCopy;

template <typename T>
T* Find(uint32_t section, const char* name) {
  return static_cast<T*>(opal3d::g_Inventory.Find(section, opal3d::NameToUid(name)));
}

opal3d::tJoint* JointOf(opal3d::tSkeleton* s, const char* name) {
  return static_cast<opal3d::tJoint*>(s->FindByUid(opal3d::NameHash(name)));
}

uint32_t Colour(const opal3d::tMaterial* m) {
  uint32_t c = 0;
  m->GetShader()->GetColour(&c);
  return c;
}

std::pair<uint32_t, uint32_t> Blend(const opal3d::tMaterial* m) {
  uint32_t s = 0, d = 0;
  m->GetShader()->GetBlendFactors(&s, &d);
  return {s, d};
}

// A standing pose of n nodes at the rigs' rest offsets.
PoseCopy Pose(uint32_t n) {
  PoseCopy p;
  p.count = n;
  const float offsets[4][3] = {{0, 30, 0}, {0, 4, 0}, {0, 16, 0}, {8, 4, 0}};
  for (uint32_t i = 0; i < n && i < 4; ++i) std::copy(offsets[i], offsets[i] + 3, p.nodes[i].position);
  return p;
}

// The engine on a recorder, the render state's software flag and texture detail set by
// the test and put back, and the fixture's player art loaded.
class PlayerArtTest : public RecorderEngineTest {
 protected:
  void SetUp() override {
    RecorderEngineTest::SetUp();
    rounding_ = std::fegetround();
    std::fesetround(FE_TOWARDZERO);  // the window thread's float-to-integer mode
    saved_ = render::GetRendererState();
    WriteRigFixture(dir_.path());
  }
  void TearDown() override {
    visuals_.reset();
    manifest_.reset();
    render::GetRendererState() = saved_;
    std::fesetround(rounding_);
    RecorderEngineTest::TearDown();
  }
  PlayerVisuals& Load(bool software = false) {
    render::GetRendererState().software_rendering = software ? 1 : 0;
    manifest_ = OpenRigManifest();
    visuals_ = std::make_unique<PlayerVisuals>();
    visuals_->Load(manifest_.get());
    return *visuals_;
  }
  // A visible model in slot `slot`, posed, placed at x on the ice and updated in view
  // of a camera 200 units back along -z.
  PlayerModel* Place(uint32_t slot, float x, uint32_t goalie = 0) {
    PlayerModel* p = visuals_->CreatePlayerModel(slot);
    p->SetPlayer(42, 0, goalie, "abc", 7, 0, false);
    p->SetPose(Pose(4));
    const float position[3] = {x, 0, 0}, scale[3] = {1, 1, 1};
    const uint16_t angles[3] = {0, 0, 0};
    p->PushTransform(position, angles, scale);
    p->visible = 1;
    LookFromBehind();
    p->Update();
    return p;
  }
  static void LookFromBehind() {
    opal3d::Matrix view;
    opal3d::MatrixIdentity(&view);
    view.m[4] = -1;  // view y down
    opal3d::MatrixSetTranslation(0, 30, 200, &view);
    opal3d::LoadMatrix(view);
  }
  support::ScratchDir dir_;
  support::ScopedDataRoot root_{dir_.str()};
  render::RendererState saved_;
  int rounding_ = 0;
  std::unique_ptr<render::Manifest> manifest_;
  std::unique_ptr<PlayerVisuals> visuals_;
};

class PlayerVisualsTest : public PlayerArtTest {};

TEST_F(PlayerVisualsTest, LoadFindsEveryPieceOfTheFixture) {
  platform::LogCapture log;
  manifest_ = OpenRigManifest();
  manifest_->SetLogMode(render::Manifest::kLogDebugger);
  render::GetRendererState().software_rendering = 0;
  PlayerVisuals v;
  v.Load(manifest_.get());
  EXPECT_EQ(manifest_->GetLogMode(), render::Manifest::kLogDebugger);  // put back after the lookups
  EXPECT_EQ(log.CountContaining("substituting"), 0);
  ASSERT_EQ(v.skaterLODs.size(), 2u);
  ASSERT_EQ(v.goalieLODs.size(), 1u);
  for (auto& lod : v.skaterLODs)
    EXPECT_EQ(JointOf(lod->skeleton, "STICK")->attachment,
              Find<opal3d::tGeometry>(opal3d::INVGEO, "skater_stick_lod_1"));
  EXPECT_EQ(JointOf(v.goalieLODs[0]->skeleton, "GSTICK")->attachment,
            Find<opal3d::tGeometry>(opal3d::INVGEO, "goalie_stick_lod_1"));
  // Player detail 2 asks for the second fighter, which the fixture lacks.
  ASSERT_NE(v.fighterLOD, nullptr);
  EXPECT_EQ(v.fighterLOD->skeleton->GetUid(), opal3d::NameHash("PC_Fighter_LOD_1"));
  ASSERT_NE(v.cage, nullptr);
  EXPECT_EQ(Blend(v.cage->GetGroupMaterial(0)), std::make_pair(6u, 7u));
  ASSERT_NE(v.fist, nullptr);
  EXPECT_EQ(v.fist->GetTexture(), Find<opal3d::tTexture>(opal3d::INVTEX, "fist"));
  EXPECT_EQ(Colour(v.fist), 0xFFFFFFFFu);
  EXPECT_EQ(Blend(Find<opal3d::tMaterial>(opal3d::INVMAT, "skates")), std::make_pair(6u, 7u));
  for (opal3d::tSkeleton* s : {v.skaterShadow, v.refereeShadow}) {
    ASSERT_NE(s, nullptr);
    const opal3d::tMaterial* m = s->GetGeometry()->GetGroupMaterial(0);
    EXPECT_EQ(m->GetTexture(), nullptr);
    EXPECT_EQ(m->GetShader()->GetShaderMode(), 0u);
    EXPECT_EQ(Blend(m), std::make_pair(6u, 7u));
    EXPECT_EQ(m->GetShader()->GetShaderOption(8), 1u);
    EXPECT_EQ(s->GetGeometry()->GetColours(), nullptr);
  }
  ASSERT_NE(v.arrow, nullptr);
  EXPECT_EQ(v.arrow->GetGroupMaterial(0)->GetShader()->GetShaderMode(), 2u);
  EXPECT_EQ(v.blob, Find<opal3d::tTexture>(opal3d::INVTEX, "blob"));
  EXPECT_EQ(v.markerTextures[2], Find<opal3d::tTexture>(opal3d::INVTEX, "icon_on"));
  EXPECT_EQ(v.markerTextures[4], Find<opal3d::tTexture>(opal3d::INVTEX, "icon_off"));
  EXPECT_NE(v.labelFont, nullptr);
  EXPECT_NE(v.nameFont, nullptr);
  EXPECT_NE(v.numberFonts[0], nullptr);
  EXPECT_NE(v.numberFonts[1], nullptr);
  // Material sets of the least detailed models (bias -1 never lifts them).
  ASSERT_NE(v.skaterSet, nullptr);
  EXPECT_EQ(v.skaterSet->GetCount(), v.skaterLODs[0]->skin->GetGroupCount());
  ASSERT_NE(v.goalieSet, nullptr);
  ASSERT_NE(v.refereeSet, nullptr);
  // Each side's jersey textures are on the skin's slots: "back" wears home_back.
  const PlayerLOD& lod = *v.skaterLODs[0];
  ASSERT_NE(lod.back, nullptr);
  ASSERT_NE(lod.face, nullptr);
  for (uint32_t i = 0; i < lod.skin->GetGroupCount(); ++i)
    if (lod.skin->GetGroupMaterial(i) == lod.back) {  // NOLINT
      EXPECT_EQ(lod.textures[0][i], Find<opal3d::tTexture>(opal3d::INVTEX, "home_back"));
      EXPECT_EQ(lod.textures[1][i], Find<opal3d::tTexture>(opal3d::INVTEX, "away_back"));
    }
  // The fighter's fist keeps its own texture.
  const PlayerLOD& f = *v.fighterLOD;
  for (uint32_t i = 0; i < f.skin->GetGroupCount(); ++i)
    if (f.skin->GetGroupMaterial(i) == v.fist) {
      EXPECT_EQ(f.textures[0][i], nullptr);
    }
}

TEST_F(PlayerVisualsTest, TheStickFollowsTheLevelNumberNotThePlaceInTheList) {
  // A manifest over no files, and skater skeletons 1, 3 and 8 made in code.
  manifest_ = std::make_unique<render::Manifest>(4);
  manifest_->LoadText("[players]\n[fonts]\n");
  auto geometry = [](const char* name) {
    auto* g = new opal3d::tGeometry;
    g->SetName(name);
    opal3d::g_Inventory.Store(opal3d::INVGEO, g, 1);
    return g;
  };
  opal3d::tGeometry* lod1 = geometry("skater_stick_lod_1");
  opal3d::tGeometry* lod2 = geometry("skater_stick_lod_2");
  for (int n : {8, 1, 3}) {
    auto* s = new opal3d::tSkeleton;
    s->SetName(("PC_Skater_LOD_" + std::to_string(n)).c_str());
    auto* joints = new opal3d::tJoint[2];
    joints[1].uid = opal3d::NameHash("STICK");
    s->SetJoints(joints, 2);
    s->SetIdentityRemap();
    opal3d::g_Inventory.Store(opal3d::INVSTR, s, 1);
  }
  PlayerVisuals v;
  v.Load(manifest_.get());
  ASSERT_EQ(v.skaterLODs.size(), 3u);
  const char* names[3] = {"PC_Skater_LOD_1", "PC_Skater_LOD_3", "PC_Skater_LOD_8"};
  opal3d::tGeometry* sticks[3] = {lod1, lod2, lod2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(v.skaterLODs[static_cast<size_t>(i)]->skeleton->GetName(), names[i]);
    EXPECT_EQ(JointOf(v.skaterLODs[static_cast<size_t>(i)]->skeleton, "STICK")->attachment, sticks[i]);
  }
}

TEST_F(PlayerVisualsTest, ModelOperationsKeepTheirBounds) {
  PlayerVisuals& v = Load();
  EXPECT_EQ(v.CreatePlayerModel(24), nullptr);
  EXPECT_EQ(v.CreateRefereeModel(3), nullptr);
  v.DeletePlayerModel(99);
  v.DeleteRefereeModel(3);
  PlayerModel* p = v.CreatePlayerModel(23);
  ASSERT_NE(p, nullptr);
  const uint16_t angles[7] = {1, 2, 3, 4, 5, 6, 7};
  p->SetArrows(7, angles);
  EXPECT_EQ(p->arrowCount, 5u);
  EXPECT_EQ(p->arrowAngles[4], 5);
  // Names keep 63 characters.
  const std::string longName(80, 'x');
  p->SetPlayer(1, 0, 0, longName.c_str(), 7, 0, false);
  EXPECT_EQ(std::string(p->name), std::string(63, 'x'));
  // A pose of fewer nodes than the model's skeleton makes a smaller instance.
  p->SetPose(Pose(2));
  ASSERT_NE(p->instance, nullptr);
  EXPECT_EQ(p->instance->GetNodeCount(), 2u);
  // Marker mode picks its texture; clearing drops the arrows.
  p->SetMarker(2, 0xFF00FF00);
  EXPECT_EQ(p->markerMaterial->GetTexture(), v.markerTextures[2]);
  EXPECT_EQ(Colour(p->arrowMaterial.get()), 0xFF00FF00u);
  p->ClearMarker();
  EXPECT_EQ(p->markerMode, 0u);
  EXPECT_EQ(p->arrowCount, 0u);
}

TEST_F(PlayerVisualsTest, HeadPiecesDetailLevelsAndShadowProjections) {
  struct Head {
    const char* name;
    bool software;
    uint32_t goalie;
    bool visor;
    const char* expect;  // null: none
  } heads[] = {
      {"goalie with the visor flag", false, 1, true, "CAGE"},
      {"skater with a visor", false, 0, true, "Visor"},
      {"skater without", false, 0, false, nullptr},
      {"no visor in software", true, 0, true, nullptr},
  };
  for (const Head& h : heads) {
    SCOPED_TRACE(h.name);
    PlayerVisuals& v = Load(h.software);
    PlayerModel* p = v.CreatePlayerModel(0);
    p->SetPlayer(5, 1, h.goalie, "abc", 7, 0, h.visor);
    EXPECT_EQ(p->headAttachment, h.expect ? Find<opal3d::tGeometry>(opal3d::INVGEO, h.expect) : nullptr);
  }
  PlayerVisuals& v = Load();
  v.SetPlayerDetail(7);
  EXPECT_EQ(v.lodBias, 1);
  EXPECT_FLOAT_EQ(v.detailAreaHigh, 0.1f);
  v.SetPlayerDetail(0);
  EXPECT_FLOAT_EQ(v.detailAreaHigh, 0.0f);
  v.SetShadowProjection(3, {1, -1, 0}, 0xFF000000);
  for (const auto& p : v.projections) EXPECT_EQ(p.enabled, 0);
  v.SetShadowProjection(1, {0.5f, -2, 0.25f}, 0x80000000);
  EXPECT_EQ(v.projections[1].enabled, 1);
  EXPECT_FLOAT_EQ(v.projections[1].matrix.m[3], 0.25f);   // -dx/dy
  EXPECT_FLOAT_EQ(v.projections[1].matrix.m[5], 0.125f);  // -dz/dy
  v.SetShadowProjection(1, {1, 1e-7f, 0}, 0x80000000);    // a light along the ice
  EXPECT_EQ(v.projections[1].enabled, 0);
}

// A kept model holds no driver object between an unload and the next load: the driver
// may go in between (a display re-creation, or the program ending in mid-match, when the
// renderer's release had unloaded the scene and the visuals' destructor then touched the
// marker and shadow materials of a driver already closed).
TEST_F(PlayerVisualsTest, AReloadKeepsModelsAndGivesThemNewTexturesAndMaterials) {
  PlayerVisuals& v = Load();
  PlayerModel* p = v.CreatePlayerModel(3);
  p->SetPlayer(42, 0, 0, "abc", 7, 0, false);
  ASSERT_NE(p->faceTexture, nullptr);
  ASSERT_NE(p->backTexture, nullptr);
  EXPECT_STREQ(p->backTexture->GetName(), "abc");
  v.Unload();
  EXPECT_EQ(v.GetPlayerModel(3), p);
  EXPECT_EQ(p->faceTexture, nullptr);
  EXPECT_EQ(p->backTexture, nullptr);
  EXPECT_EQ(p->blobMaterial, nullptr);
  EXPECT_EQ(p->markerMaterial, nullptr);
  EXPECT_EQ(p->arrowMaterial, nullptr);
  EXPECT_TRUE(v.skaterLODs.empty());
  // A marker set while unloaded is kept and shows after the load.
  p->SetMarker(2, 0xFF00FF00);
  v.Unload();  // twice, as the renderer's release and then the visuals' destructor do
  v.Load(manifest_.get());
  EXPECT_EQ(v.GetPlayerModel(3), p);
  EXPECT_NE(p->faceTexture, nullptr);
  EXPECT_NE(p->backTexture, nullptr);
  EXPECT_EQ(v.skaterLODs.size(), 2u);
  ASSERT_NE(p->blobMaterial, nullptr);
  EXPECT_EQ(p->blobMaterial->GetTexture(), v.blob);
  ASSERT_NE(p->markerMaterial, nullptr);
  EXPECT_EQ(p->markerMaterial->GetTexture(), v.markerTextures[2]);
  EXPECT_EQ(Colour(p->arrowMaterial.get()), 0xFF00FF00u);
}

TEST_F(PlayerVisualsTest, SetPlayerUploadsAHalvedBackAtLowTextureDetail) {
  render::GetRendererState().texture_detail = 1;
  PlayerVisuals& v = Load();
  rec().ClearLog();
  PlayerModel* p = v.CreatePlayerModel(0);
  p->SetPlayer(42, 0, 0, "abc", 7, 0, false);
  EXPECT_EQ(rec().Count("Texture.Create 16 16 "), 1);    // the face, halved
  EXPECT_EQ(rec().Count("Texture.Create 128 128 "), 1);  // the back, halved
  // A second player refills nothing: each model owns its textures.
  p->SetPlayer(43, 0, 0, "abc", 8, 0, false);
  EXPECT_EQ(rec().Count("Texture.Create "), 2);
}

// ---- drawing ----

class PlayerDraw : public PlayerArtTest {};

TEST_F(PlayerDraw, PickLODFollowsAreaAndBias) {
  PlayerVisuals v;
  for (int i = 0; i < 8; ++i) v.skaterLODs.push_back(std::make_unique<PlayerLOD>(nullptr, nullptr));
  for (int i = 0; i < 2; ++i) v.goalieLODs.push_back(std::make_unique<PlayerLOD>(nullptr, nullptr));
  v.fighterLOD = std::make_unique<PlayerLOD>(nullptr, nullptr);
  auto index = [&](const PlayerLOD* lod, const std::vector<std::unique_ptr<PlayerLOD>>& list) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].get() == lod) return static_cast<int>(i);
    return -1;
  };
  struct Case {
    const char* name;
    bool goalie, fighter;
    float t;
    int32_t bias;
    bool ignoreBias;
    int expect;
  } cases[] = {
      {"t 1, bias -1", false, false, 1.0f, -1, false, 6},   {"t 0, bias +1", false, false, 0.0f, 1, false, 1},
      {"t 0.5, bias 0", false, false, 0.5f, 0, false, 4},   {"t 1, bias +1", false, false, 1.0f, 1, false, 7},
      {"bias ignored", false, false, 1.0f, -1, true, 7},    {"t 0.2 rounds", false, false, 0.2f, 0, false, 1},
      {"goalie, no bias", true, false, 1.0f, -1, false, 1}, {"goalie low", true, false, 0.3f, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v.lodBias = c.bias;
    const PlayerLOD* lod = v.PickLOD(c.goalie, c.fighter, c.t, c.ignoreBias);
    EXPECT_EQ(index(lod, c.goalie ? v.goalieLODs : v.skaterLODs), c.expect);
  }
  EXPECT_EQ(v.PickLOD(false, true, 0.5f, false), v.fighterLOD.get());
  EXPECT_EQ(v.PickLOD(true, true, 0.5f, false), v.goalieLODs[1].get());
  v.skaterLODs.clear();
  v.goalieLODs.clear();
  EXPECT_EQ(v.PickLOD(false, false, 0.5f, false), nullptr);
  EXPECT_EQ(v.PickLOD(true, false, 0.5f, false), nullptr);
}

TEST_F(PlayerDraw, ASkinnedModelDrawsJointsInOrderThenItsAttachments) {
  PlayerVisuals& v = Load();
  opal3d::tSkeleton* s = v.skaterLODs[0]->skeleton;
  opal3d::tNodeArray instance(4);
  for (uint32_t i = 0; i < 4; ++i) opal3d::MatrixTranslation(1.0f + i, 0, 0, &instance.GetNodeAt(i)->matrix);
  rec().ClearLog();
  render::DrawSkinnedModel(s, &instance);
  std::vector<std::string> joints = rec().LinesStarting("Context.Joint ");
  ASSERT_EQ(joints.size(), 4u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(joints[i], "Context.Joint " + std::to_string(24 * i) + " 24");
  // World matrices chain through the parents: the stick's hand joint (parent 1) sits at
  // 1 + 2 + 4 along x.
  EXPECT_FLOAT_EQ(s->GetJoint(3)->matrix.m[9], 7.0f);
  EXPECT_FLOAT_EQ(s->GetJoint(2)->matrix.m[9], 6.0f);
  // The stick comes after the skin, drawn under its joint's matrix.
  const std::vector<std::string> lines = rec().Lines();
  const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                 [](const std::string& l) { return l.rfind("Context.SetWorldMatrix ", 0) == 0; });
  ASSERT_NE(last, lines.rend());
  char expected[64];
  std::snprintf(expected, sizeof expected, " %.4f %.4f %.4f", 7.0, 0.0, 0.0);
  EXPECT_NE(last->find(expected), std::string::npos) << *last;
  opal3d::tGeometry* stick = JointOf(s, "STICK")->attachment;
  ASSERT_NE(stick, nullptr);
  const int skin = static_cast<int>(s->GetGeometry()->GetGroupCount()), one = static_cast<int>(stick->GetGroupCount());
  EXPECT_EQ(rec().Count("Context.DrawPrimitives "), skin + one);

  // At most four attachments.
  for (uint32_t i = 0; i < 4; ++i) s->GetJoint(i)->attachment = stick;
  rec().ClearLog();
  render::DrawSkinnedModel(s, &instance);
  EXPECT_EQ(rec().Count("Context.DrawPrimitives "), skin + 4 * one);
  for (uint32_t i = 0; i < 3; ++i) s->GetJoint(i)->attachment = nullptr;
  s->GetJoint(3)->attachment = stick;

  // Too few nodes: the streams only.
  opal3d::tNodeArray small(3);
  rec().ClearLog();
  render::DrawSkinnedModel(s, &small);
  EXPECT_GT(rec().Count("Context.SetStream "), 0);
  EXPECT_EQ(rec().Count("Context.Joint "), 0);
  EXPECT_EQ(rec().Count("Context.DrawPrimitives "), 0);

  // A parent at or after its joint ends the drawing.
  const uint32_t parent = s->GetJoint(2)->jointValue;
  s->GetJoint(2)->jointValue = 3;
  rec().ClearLog();
  render::DrawSkinnedModel(s, &instance);
  EXPECT_EQ(rec().Count("Context.Joint "), 0);
  s->GetJoint(2)->jointValue = 200;
  render::DrawSkinnedModel(s, &instance);
  EXPECT_EQ(rec().Count("Context.Joint "), 0);
  s->GetJoint(2)->jointValue = parent;
}

TEST_F(PlayerDraw, ProjectedShadowsStepTheDepthRangeOnlyAfterADrawnCopy) {
  struct Case {
    const char* name;
    uint32_t detail;
    bool software;
    std::vector<uint32_t> enabled;
    int blobs;
    std::vector<float> ranges;  // the near value of each depth range set, in order (far is equal but at the end)
    int copies;                 // projected copies drawn
  } cases[] = {
      {"three projections", 3, false, {0, 1, 2}, 1, {0.99f, 0.95f, 0.90f, 0.85f, 0}, 3},
      {"projections 0 and 2", 2, false, {0, 2}, 1, {0.99f, 0.95f, 0.90f, 0.90f, 0}, 2},
      {"software: no blob", 3, true, {0}, 0, {0.95f, 0.90f, 0.90f, 0}, 1},
      {"detail 1: the blob alone", 1, true, {0, 1, 2}, 1, {}, 0},
      {"detail 0: nothing", 0, false, {0, 1, 2}, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerVisuals& v = Load(c.software);
    v.SetShadowDetail(c.detail);
    for (uint32_t slot : c.enabled) v.SetShadowProjection(slot, {0.5f, -1, 0}, 0x40000000 + slot);
    Place(0, 0);
    rec().ClearLog();
    v.DrawPlayerShadows();
    EXPECT_EQ(rec().Count("Context.DrawQuad "), c.blobs);
    const std::vector<std::string> lines = rec().LinesStarting("Context.SetDepthRange ");
    ASSERT_EQ(lines.size(), c.ranges.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      float n = -1, f = -1;
      ASSERT_EQ(std::sscanf(lines[i].c_str(), "Context.SetDepthRange %f %f", &n, &f), 2);
      EXPECT_NEAR(n, c.ranges[i], 1e-5f) << i;
      EXPECT_NEAR(f, i + 1 == lines.size() ? 1.0f : c.ranges[i], 1e-5f) << i;
    }
    EXPECT_EQ(rec().Count("Context.Joint "), 4 * c.copies);
    // The pass brackets itself: no culling and depth mode 2, then back.
    const std::vector<std::string> culls = rec().LinesStarting("Context.SetCullMode ");
    ASSERT_FALSE(culls.empty());
    EXPECT_EQ(culls.front(), "Context.SetCullMode 0");
    EXPECT_EQ(culls.back(), "Context.SetCullMode 1");
    EXPECT_EQ(rec().LinesStarting("Context.SetDepthMode ").front(), "Context.SetDepthMode 2");
  }
  // Without the shadow skeleton, detail 2 draws no shadow at all.
  PlayerVisuals& v = Load();
  v.SetShadowDetail(2);
  v.skaterShadow = nullptr;
  Place(0, 0);
  rec().ClearLog();
  v.DrawPlayerShadows();
  EXPECT_EQ(rec().Count("Context.DrawQuad "), 0);
  EXPECT_EQ(rec().Count("Context.Joint "), 0);
}

TEST_F(PlayerDraw, EscapesBracketModelsAndMarkersOnlyInSoftware) {
  for (bool software : {false, true}) {
    SCOPED_TRACE(software ? "software" : "hardware");
    PlayerVisuals& v = Load(software);
    v.labelMode = 0;  // labels bracket their own quads
    PlayerModel* p = Place(0, 0);
    p->SetMarker(2, 0xFF00FF00);
    rec().ClearLog();
    v.DrawPlayers();
    const std::vector<std::string> esc = rec().LinesStarting("Context.Escape 100F ");
    if (software) {
      ASSERT_EQ(esc.size(), 2u);
      EXPECT_EQ(esc.back(), "Context.Escape 100F 0");
    } else {
      EXPECT_TRUE(esc.empty());
    }
    // Addressing clamps for the pass and comes back.
    const std::vector<std::string> address = rec().LinesStarting("Context.SetTextureAddress ");
    ASSERT_EQ(address.size(), 2u);
    EXPECT_EQ(address[0], "Context.SetTextureAddress 1");
    EXPECT_EQ(address[1], "Context.SetTextureAddress 0");
    EXPECT_EQ(rec().Count("Context.Joint "), 4);
    rec().ClearLog();
    v.DrawMarkers();
    const std::vector<std::string> quad = rec().LinesStarting("Context.Escape 1009 ");
    if (software) {
      ASSERT_EQ(quad.size(), 2u);
      EXPECT_EQ(quad[0], "Context.Escape 1009 " + std::to_string(0xFF00FF00u));
      EXPECT_EQ(quad[1], "Context.Escape 1009 " + std::to_string(0xFFFFFFFFu));
    } else {
      EXPECT_TRUE(quad.empty());
    }
    EXPECT_EQ(rec().Count("Context.DrawQuad "), 1);
  }
}

TEST_F(PlayerDraw, MirrorsTintTheLeastDetailedModelsAndPutMaterialsBack) {
  PlayerVisuals& v = Load();
  Place(0, 0);
  opal3d::tMaterial* front = Find<opal3d::tMaterial>(opal3d::INVMAT, "front");
  const uint32_t colour = Colour(front);
  const auto blend = Blend(front);
  rec().ClearLog();
  v.DrawPlayerMirrors();
  const std::vector<std::string> culls = rec().LinesStarting("Context.SetCullMode ");
  ASSERT_EQ(culls.size(), 2u);
  EXPECT_EQ(culls[0], "Context.SetCullMode 2");
  EXPECT_EQ(culls[1], "Context.SetCullMode 1");
  EXPECT_EQ(rec().Count("Shader.SetColour FF141414"),
            static_cast<int>(v.skaterSet->GetCount() + v.goalieSet->GetCount()) + 2);
  EXPECT_EQ(rec().Count("Context.Joint "), 4);
  EXPECT_EQ(Colour(front), colour);
  EXPECT_EQ(Blend(front), blend);
  EXPECT_EQ(Colour(v.stick), 0xFFFFFFFFu);
  EXPECT_EQ(Blend(v.stick), std::make_pair(1u, 0u));
  // In software, or at any shadow level but full shadows (3), no mirrors.
  for (uint32_t level : {0u, 1u, 2u, 4u}) {
    v.SetShadowDetail(level);
    rec().ClearLog();
    v.DrawPlayerMirrors();
    EXPECT_EQ(rec().Count("Context."), 0) << "level " << level;
  }
  PlayerVisuals& soft = Load(true);
  Place(0, 0);
  rec().ClearLog();
  soft.DrawPlayerMirrors();
  soft.DrawRefereeMirrors();
  EXPECT_EQ(rec().Count("Context."), 0);
}

TEST_F(PlayerDraw, ModelsWithoutAPoseOrVisibilityDrawInNoPass) {
  PlayerVisuals& v = Load();
  PlayerModel* unposed = v.CreatePlayerModel(0);
  unposed->visible = 1;
  unposed->SetMarker(2, 0xFFFF0000);
  PlayerModel* hidden = Place(1, 0);
  hidden->visible = 0;
  v.SetShadowDetail(1);
  rec().ClearLog();
  v.UpdateModels();
  v.DrawPlayers();
  v.DrawPlayerShadows();
  v.DrawPlayerMirrors();
  EXPECT_EQ(rec().Count("Context.Joint "), 0);
  EXPECT_EQ(rec().Count("Context.DrawQuad "), 0);
  // With players switched off nothing is drawn at all.
  Place(2, 0)->SetMarker(2, 0xFFFF0000);
  v.playersDrawn = 0;
  rec().ClearLog();
  v.DrawPlayers();
  v.DrawPlayerShadows();
  v.DrawMarkers();
  EXPECT_EQ(rec().Count("Context."), 0);
}

TEST_F(PlayerDraw, MarkersDrawPassArrowsAndLabelsByMode) {
  PlayerVisuals& v = Load();
  PlayerModel* p = Place(0, 0);
  p->SetPlayer(42, 0, 0, "ABC", 7, 0, false);
  p->SetMarker(1, 0xFFFF0000);
  const uint16_t angles[2] = {0, 16384};
  p->SetArrows(2, angles);
  auto corners = [&](uint32_t mode) {
    v.labelMode = mode;
    opal3d::ResetScreenState2D();
    LookFromBehind();
    rec().ClearLog();
    v.DrawMarkers();
    return Corners().size();
  };
  const size_t none = corners(0), number = corners(2), both = corners(3);
  EXPECT_EQ(none, 0u);
  EXPECT_GT(number, 0u);
  EXPECT_GT(both, number);  // "7 ABC" has more glyphs than "7"
  EXPECT_EQ(rec().Count("Context.DrawStrip "), 2);
  // A label stands at its player's depth and leaves the 2D depth as it found it: the
  // layers drawn after the scene (the score box's texts) were hidden behind the crowd.
  const auto label = Corners();
  ASSERT_FALSE(label.empty());
  EXPECT_NE(label.front().z, 1.0f);
  EXPECT_EQ(opal3d::GetScreenDepth(), 1.0f);
  opal3d::ResetScreenState2D();
}

TEST_F(PlayerDraw, TheOffScreenArrowOnlyForHumanMarkersOutOfView) {
  PlayerVisuals& v = Load();
  struct Case {
    const char* name;
    uint32_t mode;
    float x;  // far to the side: out of view
    bool arrow;
  } cases[] = {
      {"human, out of view", 2, 5000, true},
      {"mode 4, out of view", 4, -5000, true},
      {"computer carrier", 1, 5000, false},
      {"human in view", 3, 0, false},
  };
  opal3d::tMatrixCamera camera;
  opal3d::tViewport viewport;
  viewport.SetCamera(&camera);
  opal3d::SetCurrentViewport(&viewport);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerModel* p = Place(5, c.x);
    p->SetMarker(c.mode, 0xFF00FF00);
    rec().ClearLog();
    v.DrawPlayers();
    EXPECT_EQ(rec().Count("Context.SetLightColour 0 FFFFFF00"), c.arrow ? 1 : 0);
    EXPECT_EQ(rec().Count("Context.Joint "), c.x == 0 ? 4 : 0);
  }
  opal3d::SetCurrentViewport(nullptr);
}

}  // namespace
}  // namespace render_test
