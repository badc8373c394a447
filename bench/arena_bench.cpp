// The arena on the recording driver with its logging off, over the default art.
// StadiumBatched / StadiumDirect: the default bowl, roof, flags and boards at kind 4 from
// the broadcast side, with the mesh batch and drawn part by part (as the software flag
// draws them), in time per frame; the counters give the shader and texture changes a
// frame makes, counted once from a logged frame. Goal: at least 5x fewer changes with
// the batch, at no more than 1.2x the direct path's time.
// IceMarkings: the painted lines of one frame. HouseLightsDraw: one frame of the house
// lights raising over 250 materials. Both reported.
#include <benchmark/benchmark.h>

#include <cfenv>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/data_files.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/camera.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "opal3d/scene_loaders.h"
#include "platform/log.h"
#include "recorder/recorder.h"
#include "render/arena_effects.h"
#include "render/manifest.h"
#include "render/renderer_state.h"
#include "render/stadium.h"

namespace {

struct Arena {
  std::unique_ptr<render::Manifest> manifest;
  std::unique_ptr<render::StadiumModel> stadium;
  opal3d::tMatrixCamera camera;
  opal3d::tViewport viewport;
  Arena() {
    platform::SetLogQuiet(true);
    std::fesetround(FE_TOWARDZERO);
    oddirec::Instance().script.kind = kOddiKindOther;
    o3dtool::StartEngineOnRecorder(1024);
    oddirec::Instance().SetLogging(false);
    core::DataFileLocator::RecordStartup("", GLACIER_DATA_DIR);
    render::GetRendererState().software_rendering = 0;
    manifest = std::make_unique<render::Manifest>(32);
    opal3d::SceneLoaders loaders = opal3d::MakeSceneLoaders();
    for (auto& loader : loaders.list) manifest->AddLoader(std::move(loader));
    manifest->Load("art/manifest.txt");
    manifest->SetLogMode(0);
    manifest->SetVariable("home", "vel");
    manifest->LoadSection("default");
    stadium = std::make_unique<render::StadiumModel>();
    stadium->Load(manifest.get());
    // The broadcast side: 300 over the ice, 850 out, looking at centre ice.
    camera.SetFieldOfView(0.9f, 0.675f);
    const opal3d::Matrix world = {{0, 0, -1, -0.333f, 0.943f, 0, 0.943f, 0.333f, 0, -850, 300, 0}};
    camera.SetMatrix(world);
    viewport.SetCamera(&camera);
    viewport.Render();
  }
  void Frame(bool batched) {
    render::GetRendererState().software_rendering = batched ? 0 : 1;
    stadium->UpdateFrustum();
    stadium->BeginBatch();
    stadium->DrawBowl();
    stadium->DrawRoof();
    stadium->DrawFlags();
    stadium->DrawBoards();
    stadium->EndBatch();
  }
  // Shader and texture changes between the draws of one logged frame.
  std::pair<int, int> Changes(bool batched) {
    std::map<std::string, const void*> textureOf;
    opal3d::tIndexList* list = opal3d::g_Inventory.GetSection(opal3d::INVMAT);
    for (int i = 0; list && i <= list->Last(); ++i)
      if (auto* m = static_cast<opal3d::tMaterial*>(list->At(i)); m && m->GetShader()) {
        char key[32];
        std::snprintf(key, sizeof key, "%p", static_cast<void*>(m->GetShader()));
        textureOf[key] = m->GetTexture();
      }
    oddirec::Recorder& rec = oddirec::Instance();
    rec.ClearLog();
    rec.SetLogging(true);
    Frame(batched);
    rec.SetLogging(false);
    int shaders = 0, textures = 0;
    std::string lastShader;
    const void* lastTexture = nullptr;
    for (const std::string& line : rec.LinesStarting("Context.DrawPrimitives ")) {
      const size_t at = line.find(' ') + 1;
      const std::string shader = line.substr(at, line.find(' ', at) - at);
      if (shader != lastShader) ++shaders;
      const void* texture = textureOf.count(shader) ? textureOf[shader] : nullptr;
      if (texture != lastTexture) ++textures;
      lastShader = shader;
      lastTexture = texture;
    }
    rec.ClearLog();
    return {shaders, textures};
  }
};

Arena& TheArena() {
  static Arena arena;
  return arena;
}

void StadiumFrame(benchmark::State& state, bool batched) {
  Arena& arena = TheArena();
  const auto [shaders, textures] = arena.Changes(batched);
  for (auto _ : state) arena.Frame(batched);
  state.counters["shader_changes"] = shaders;
  state.counters["texture_changes"] = textures;
}

void StadiumBatched(benchmark::State& state) { StadiumFrame(state, true); }
void StadiumDirect(benchmark::State& state) { StadiumFrame(state, false); }
BENCHMARK(StadiumBatched)->Unit(benchmark::kMicrosecond);
BENCHMARK(StadiumDirect)->Unit(benchmark::kMicrosecond);

void IceMarkings(benchmark::State& state) {
  Arena& arena = TheArena();
  render::GetRendererState().software_rendering = 0;
  for (auto _ : state) arena.stadium->DrawMarkings();
}
BENCHMARK(IceMarkings)->Unit(benchmark::kMicrosecond);

void HouseLightsDraw(benchmark::State& state) {
  TheArena();
  static bool made = false;
  for (int i = 0; !made && i < 250; ++i) {
    auto* m = new opal3d::tMaterial;
    m->SetName(("bench_m" + std::to_string(i)).c_str());
    m->GetShader()->SetColour(0xFF808080);
    opal3d::g_Inventory.Store(opal3d::INVMAT, m, 1);
  }
  made = true;
  render::HouseLights lights(nullptr);
  lights.Start(0);
  lights.Update(100);
  lights.Stop();
  float t = 100;
  for (auto _ : state) {
    t = t > 1500 ? 800 : t + 1;  // rising between 40 % and full
    lights.Update(t);
    lights.Draw();
  }
  lights.Update(5000);
  lights.Draw();  // the saved colours back
}
BENCHMARK(HouseLightsDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
