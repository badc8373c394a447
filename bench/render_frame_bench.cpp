// One frame of the whole match scene as the game draws it: the default data, the
// default match played 300 ticks through the scene entities and the render-command queue, then ArenaRenderer::DrawPass
// at 640 x 480 on one core.
// FullFrameKind1: the software driver (oddisftr) as a software device. Goal: at least
//   60 frames a second.
// RendererOnly: the same frames on the recording driver with its logging off, which
//   draws nothing: the renderer's own share of the frame. Goal: at most 25 % of
//   FullFrameKind1's time.
// FullFrameKind4: the software driver reporting a hardware kind (props, mirrors,
//   projected shadows), reported; the counter gives the driver calls of one frame,
//   counted once on the recorder.
// FullFrameOpenGL: the same frames through the OpenGL driver, reported beside it.
// LoadScene: the scene unloaded and loaded again, reported with each manifest
//   section's share (ms_<section>, milliseconds per load).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "core/data_files.h"
#include "matchshot/match_scene.h"
#include "opal3d/inventory.h"
#include "opal3d/oddi.h"
#include "platform/log.h"
#include "recorder/recorder.h"
#include "render/arena_renderer.h"
#include "render/manifest.h"

namespace {

constexpr int kWarmTicks = 300;

using CreateFn = int (*)(uint32_t, uint32_t, OddiDevice**);

// A driver's device, loaded from its module (the bench is not beside oddi/).
OddiDevice* ModuleDevice(void* module) {
  if (!module) return nullptr;
  auto create = reinterpret_cast<CreateFn>(dlsym(module, "oddiCreate"));
  OddiDevice* device = nullptr;
  if (!create || create(ODDI_VERSION, ODDI_SUBVERSION, &device) != kOddiCreateOk) return nullptr;
  return device;
}

OddiDevice* SoftwareDevice() {
  static void* module = dlopen(GLACIER_SOFTWARE_DRIVER, RTLD_NOW | RTLD_LOCAL);
  return ModuleDevice(module);
}

OddiDevice* OpenGLDevice() {
  static void* module = dlopen(GLACIER_OPENGL_DRIVER, RTLD_NOW | RTLD_LOCAL);
  return ModuleDevice(module);
}

OddiDevice* RecorderDevice() {
  oddirec::Instance().Reset();
  oddirec::Instance().script.screenWidth = 640;
  oddirec::Instance().script.screenHeight = 480;
  OddiDevice* device = nullptr;
  if (oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device) != kOddiCreateOk) return nullptr;
  return device;
}

// A match scene 300 ticks in, on a device of the given kind.
std::unique_ptr<matchshot::MatchScene> Scene(benchmark::State& state, OddiDevice* (*make)(), int kind) {
  platform::SetLogQuiet(true);
  std::fesetround(FE_TOWARDZERO);
  core::DataFileLocator::RecordStartup("", GLACIER_DATA_DIR);
  setenv("GLACIER_ODDI_KIND", std::to_string(kind).c_str(), 1);
  OddiDevice* device = make();
  oddirec::Instance().script.kind = kind == 1 ? kOddiKindSoftware : kOddiKindOther;
  opal3d::InitInventory();
  auto scene = std::make_unique<matchshot::MatchScene>();
  matchshot::SceneOptions options;
  options.device = device;
  options.frames = kWarmTicks + 1;
  std::string error;
  if (!device || !scene->Start(options, error)) {
    state.SkipWithError(device ? error.c_str() : "no device");
    return nullptr;
  }
  for (int tick = 1; tick <= kWarmTicks; ++tick) {
    scene->Tick(tick);
    scene->renderer().DrawPass();
  }
  return scene;
}

void Finish(std::unique_ptr<matchshot::MatchScene> scene) {
  scene.reset();
  opal3d::g_Inventory.ClearAllSections();
  opal3d::g_Inventory.RemoveDynamicSections();
}

void Frames(benchmark::State& state, std::unique_ptr<matchshot::MatchScene> scene) {
  if (!scene) return;
  for (auto _ : state) scene->renderer().DrawPass();
  state.SetItemsProcessed(state.iterations());
  Finish(std::move(scene));
}

void BM_FullFrameKind1(benchmark::State& state) { Frames(state, Scene(state, &SoftwareDevice, 1)); }
BENCHMARK(BM_FullFrameKind1)->Unit(benchmark::kMillisecond);

void BM_RendererOnly(benchmark::State& state) {
  auto scene = Scene(state, &RecorderDevice, 1);
  oddirec::Instance().SetLogging(false);
  Frames(state, std::move(scene));
}
BENCHMARK(BM_RendererOnly)->Unit(benchmark::kMillisecond);

void BM_FullFrameKind4(benchmark::State& state) {
  // The driver calls of one frame, counted on the logging recorder.
  {
    auto counted = Scene(state, &RecorderDevice, 4);
    if (!counted) return;
    oddirec::Instance().ClearLog();
    counted->renderer().DrawPass();
    state.counters["driver_calls"] = static_cast<double>(oddirec::Instance().Lines().size());
    Finish(std::move(counted));
  }
  Frames(state, Scene(state, &SoftwareDevice, 4));
}
BENCHMARK(BM_FullFrameKind4)->Unit(benchmark::kMillisecond);

// The same frames through the OpenGL driver (llvmpipe without a graphics card),
// reported beside the software figure of FullFrameKind4: both take the same paths.
void BM_FullFrameOpenGL(benchmark::State& state) { Frames(state, Scene(state, &OpenGLDevice, 4)); }
BENCHMARK(BM_FullFrameOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadScene(benchmark::State& state) {
  auto scene = Scene(state, &RecorderDevice, 1);
  if (!scene) return;
  oddirec::Instance().SetLogging(false);
  // Each section's share, in milliseconds per load.
  std::map<std::string, double> section_ms;
  for (auto _ : state) {
    scene->ReloadScene();
    if (const render::Manifest* manifest = scene->renderer().manifest())
      for (const render::Manifest::SectionLoad& s : manifest->SectionLoads()) section_ms[s.name] += s.seconds * 1e3;
  }
  for (const auto& [name, ms] : section_ms)
    state.counters["ms_" + name] = ms / static_cast<double>(state.iterations());
  Finish(std::move(scene));
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
