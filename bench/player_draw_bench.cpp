// Players on the recording driver with its logging off, on rigs of 30 joints with a box
// skinned to each.
// PlayerFrame: UpdateModels and every player and referee pass for 12 players and a
// referee, shadow detail 3 (a blob and two projected copies each, and the ice
// reflections), a hardware device (kind 4), in time per frame. Goal: at most 1.5x
// DirectFrame, which makes the same skeleton drawings (joint-matrix products and driver
// calls) and the same quads straight from prepared matrices, without the passes'
// culling, detail choice, texture selection and state brackets.
// SetPlayerTextures: one SetPlayer (a face and a jersey back read or painted, then two
// texture uploads), as each of the 24 players costs at game start; reported, no goal.
#include <benchmark/benchmark.h>

#include <cfenv>
#include <memory>
#include <string>
#include <vector>

#include "o3d/mesh_build.h"
#include "o3d/o3d_writer.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/art_file.h"
#include "opal3d/image_font.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "platform/log.h"
#include "recorder/recorder.h"
#include "render/player_visuals.h"
#include "render/pose_copy.h"
#include "render/renderer_state.h"

namespace {

constexpr uint32_t kJoints = 30;
constexpr int kPlayers = 12;

// A rig of 30 joints, each a box on its parent (i - 1) / 2, one material per family.
std::vector<uint8_t> RigFile() {
  o3d::ChunkWriter w;
  w.BeginChunk(0x0001);
  for (const char* m : {"front", "shadow", "ref"}) o3d::WriteMaterialChunk(w, o3d::MaterialRecord(m));
  auto rig = [&](const std::string& name, const char* material) {
    o3d::MeshBuilder mesh;
    o3d::SkeletonRecord s;
    s.name = name;
    s.geometry = name + "_skin";
    for (uint32_t i = 0; i < kJoints; ++i) {
      mesh.AddBox({2, 2, 2}, {0, 0, 0}, material);
      o3d::JointRecord j;
      j.name = name + "_j" + std::to_string(i);
      j.flags = 0x08000000;
      j.drawFirst = static_cast<int16_t>(24 * i);
      j.drawSecond = 24;
      j.restAngles = std::array<uint16_t, 3>{0, 0, 0};
      j.restPosition = {0, i ? 2.0f : 30.0f, 0};
      j.parent = i ? (i - 1) / 2 : 0;
      s.joints.push_back(j);
    }
    o3d::MeshRecord record;
    std::string error;
    o3d::FinishMesh(s.geometry, mesh, &record, &error);
    o3d::WriteGeometryChunk(w, record);
    o3d::WriteSkeletonChunk(w, s, &error);
  };
  rig("PC_Skater_LOD_1", "front");
  rig("Skater_Shadow", "shadow");
  rig("PC_Referee_LOD_1", "ref");
  rig("referee_shadow", "shadow");
  w.EndChunk();
  return w.Take();
}

render::PoseCopy Standing() {
  render::PoseCopy p;
  p.count = kJoints;
  for (uint32_t i = 0; i < kJoints; ++i) {
    p.nodes[i].position[1] = i ? 2.0f : 30.0f;
    p.nodes[i].angles[1] = static_cast<uint16_t>(i * 700);
  }
  return p;
}

// The engine on a hardware-kind recorder, the rigs loaded, and the visuals dressed with
// them as Load would: 12 players in view with markers, a referee, two shadow lights.
struct Scene {
  std::vector<uint8_t> file = RigFile();
  std::unique_ptr<render::PlayerVisuals> visuals;
  opal3d::tSkeleton* skater = nullptr;

  Scene() {
    platform::SetLogQuiet(true);
    std::fesetround(FE_TOWARDZERO);
    oddirec::Instance().script.kind = kOddiKindOther;
    o3dtool::StartEngineOnRecorder(256);
    render::GetRendererState().software_rendering = 0;
    o3dtool::ArtLoaders loaders;
    opal3d::tInventoryLoader* list[] = {&loaders.material, &loaders.geometry, &loaders.skeleton, &loaders.null,
                                        nullptr};
    opal3d::LoadArtFile(list, file.data(), static_cast<uint32_t>(file.size()), 0);
    auto find = [](const char* name) {
      return static_cast<opal3d::tSkeleton*>(opal3d::g_Inventory.Find(opal3d::INVSTR, opal3d::NameToUid(name)));
    };
    skater = find("PC_Skater_LOD_1");
    visuals = std::make_unique<render::PlayerVisuals>();
    render::PlayerVisuals& v = *visuals;
    v.skaterLODs.push_back(std::make_unique<render::PlayerLOD>(skater, nullptr));
    v.goalieLODs.push_back(std::make_unique<render::PlayerLOD>(skater, nullptr));
    v.skaterSet = std::make_unique<render::MaterialSet>(skater->GetGeometry());
    v.goalieSet = std::make_unique<render::MaterialSet>(skater->GetGeometry());
    v.skaterShadow = find("Skater_Shadow");
    v.referee = find("PC_Referee_LOD_1");
    v.refereeShadow = find("referee_shadow");
    v.refereeSet = std::make_unique<render::MaterialSet>(v.referee->GetGeometry());
    v.SetShadowDetail(3);
    v.SetShadowProjection(0, {0.3f, -1, 0.2f}, 0x40000000);
    v.SetShadowProjection(2, {-0.3f, -1, 0.1f}, 0x40000000);
    v.labelMode = 0;
    LoadView();
    const render::PoseCopy pose = Standing();
    for (int i = 0; i < kPlayers; ++i) {
      render::PlayerModel* p = v.CreatePlayerModel(static_cast<uint32_t>(i));
      p->SetPose(pose);
      const float position[3] = {static_cast<float>(i % 6) * 30 - 75, 0, static_cast<float>(i / 6) * 40};
      const float scale[3] = {1, 1, 1};
      const uint16_t angles[3] = {0, static_cast<uint16_t>(i * 5000), 0};
      p->PushTransform(position, angles, scale);
      p->visible = 1;
      p->SetMarker(i == 0 ? 2 : 1, 0xFFFF0000);
    }
    render::RefereeModel* r = v.CreateRefereeModel(0);
    r->SetPose(pose);
    opal3d::MatrixTranslation(0, 0, 60, &r->placement);
    r->visible = 1;
  }
  static void LoadView() {
    opal3d::Matrix view;
    opal3d::MatrixIdentity(&view);
    view.m[4] = -1;
    opal3d::MatrixSetTranslation(0, 30, 400, &view);
    opal3d::LoadMatrix(view);
  }
};

Scene& GetScene() {
  static Scene scene;
  return scene;
}

void PlayerFrame(benchmark::State& state) {
  render::PlayerVisuals& v = *GetScene().visuals;
  for (auto _ : state) {
    Scene::LoadView();
    v.UpdateModels();
    v.DrawPlayerShadows();
    v.DrawPlayerMirrors();
    v.DrawPlayers();
    v.DrawMarkers();
    v.DrawRefereeShadows();
    v.DrawRefereeMirrors();
    v.DrawReferees();
  }
}
BENCHMARK(PlayerFrame)->Unit(benchmark::kMicrosecond);

// The same skeleton drawings and quads from matrices prepared once.
void DirectFrame(benchmark::State& state) {
  Scene& scene = GetScene();
  render::PlayerVisuals& v = *scene.visuals;
  Scene::LoadView();
  v.UpdateModels();
  std::vector<opal3d::Matrix> placed;
  for (int i = 0; i < kPlayers; ++i) {
    opal3d::Matrix m;
    opal3d::MatrixMultiply(v.GetPlayerModel(static_cast<uint32_t>(i))->world, *opal3d::GetTopMatrix(), &m);
    placed.push_back(m);
  }
  const opal3d::tNodeArray* instance = v.GetPlayerModel(0)->instance.get();
  opal3d::tMaterial* quad = v.GetPlayerModel(0)->markerMaterial.get();
  for (auto _ : state) {
    for (const opal3d::Matrix& m : placed) {
      // Blob, two shadow copies, reflection, model and marker.
      opal3d::LoadMatrix(m);
      render::PlayerVisuals::DrawFlatQuad(40, 20, quad);
      for (int k = 0; k < 2; ++k) render::DrawSkinnedModel(v.skaterShadow, instance);
      render::DrawSkinnedModel(scene.skater, instance);
      opal3d::LoadMatrix(m);
      render::DrawSkinnedModel(scene.skater, instance);
      opal3d::LoadMatrix(m);
      render::PlayerVisuals::DrawFlatQuad(20, 20, quad);
    }
    for (int k = 0; k < 2; ++k) render::DrawSkinnedModel(v.refereeShadow, instance);
    render::DrawSkinnedModel(v.referee, instance);
    render::DrawSkinnedModel(v.referee, instance);
  }
}
BENCHMARK(DirectFrame)->Unit(benchmark::kMicrosecond);

void SetPlayerTextures(benchmark::State& state) {
  Scene& scene = GetScene();
  render::PlayerVisuals& v = *scene.visuals;
  // A 512 x 256 back and a number font of ten 66 x 112 digits, as the default art has.
  static opal3d::tTrueColourImage* back = [] {
    auto* image = new opal3d::tTrueColourImage;
    image->Allocate(512, 256);
    image->Fill(0xFF2040A0);
    return image;
  }();
  v.backImages[0] = back;
  if (!v.numberFonts[0]) {
    auto* digits = new opal3d::tTrueColourImage;
    digits->Allocate(330, 224);
    digits->Fill(0xFFFFFFFF);
    v.numberFonts[0] = std::make_unique<opal3d::tImageFont>(digits, nullptr, 112, nullptr, 640, 480);
    for (int d = 0; d < 10; ++d) v.numberFonts[0]->SetGlyph('0' + d, (d % 5) * 66, (d / 5) * 112, 66);
  }
  render::PlayerModel* p = v.GetPlayerModel(1);
  uint32_t number = 0;
  for (auto _ : state) p->SetPlayer(42, 0, 0, "Skater", ++number % 100, 0, false);
}
BENCHMARK(SetPlayerTextures)->Unit(benchmark::kMicrosecond);

}  // namespace
