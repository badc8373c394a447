// The window thread's frames: the default data, the default match played 300 ticks
// through the scene entities and the render-command queue, at 640 x 480 on one core.
// DrawPassKind1: ArenaRenderer::DrawPass alone on the software driver (oddisftr) as a
//   software device, presented off-screen: no commands, no window. Reported, with the
//   triangles of the figures' bodies as loaded (counters tri_<model>: the skaters'
//   farthest and nearest levels of detail, the goalie's nearest, the referee).
// WindowFrameKind1: the whole frame as the window thread makes it in a match: the
//   commands of one game tick run, the draw pass, and the present on a 640 x 480 window
//   (SDL's dummy video driver unless SDL_VIDEODRIVER names another). The game tick itself
//   belongs to the game thread and is not timed. Goal: at most 16.7 ms, 60 frames a
//   second (counter goal_ms).
// IdleMenuFrame: the window thread's frame of a menu at rest: no scene, the menu's 2D
//   layer drawn once, then frames in which nothing changes, on the same window. Goal: at
//   most 0.5 ms a frame, 3 % of a core at 60 frames a second (counter goal_ms).
// RendererOnly: the draw pass on the recording driver with its logging off, which
//   draws nothing: the renderer's own share of the frame. Goal: at most 25 % of
//   DrawPassKind1's time.
// DrawPassKind4: the software driver reporting a hardware kind (props, mirrors,
//   projected shadows), reported; the counter gives the driver calls of one frame,
//   counted once on the recorder.
// DrawPassOpenGL: the same draw pass through the OpenGL driver, reported beside it.
// LoadScene: the scene unloaded and loaded again, in milliseconds per load: the unload
//   (ms_unload), the manifest's load (ms_scene: each manifest section's share as
//   ms_section_<name>, and what the load spends outside the sections, texture filters
//   and the manifest's own work, as ms_scene_outside_sections) and the players' pose art
//   (ms_pose_art). The parts add up to the load's time.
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
#include "opal3d/geometry.h"
#include "opal3d/inventory.h"
#include "opal3d/names.h"
#include "opal3d/oddi.h"
#include "opal3d/skeleton.h"
#include "platform/log.h"
#include "platform/window.h"
#include "recorder/recorder.h"
#include "render/arena_renderer.h"
#include "render/manifest.h"
#include "render/screen_image_store.h"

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

// A 640 x 480 window for the frames to be presented on, made once (SDL's dummy video
// driver unless SDL_VIDEODRIVER names another).
platform::Window* BenchWindow() {
  static std::unique_ptr<platform::Window> window = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string error;
    return platform::Window::Create("bench", 640, 480, &error);
  }();
  return window.get();
}

// A match scene 300 ticks in, on a device of the given kind (presented on `window`
// when one is given).
std::unique_ptr<matchshot::MatchScene> Scene(benchmark::State& state, OddiDevice* (*make)(), int kind,
                                             platform::Window* window = nullptr) {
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
  options.window = window;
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

// The triangles of a loaded figure's body (a quad counts two).
double FigureTriangles(const char* name) {
  auto* s = static_cast<opal3d::tSkeleton*>(opal3d::g_Inventory.Find(opal3d::INVSTR, opal3d::NameToUid(name)));
  const opal3d::tGeometry* g = s ? s->GetGeometry() : nullptr;
  if (!g) return 0;
  double n = 0;
  for (uint32_t i = 0; i < g->GetGroupCount(); ++i)
    n += g->GetGroups()[i].count * (g->GetGroups()[i].kind == opal3d::kGroupQuads ? 2 : 1);
  return n;
}

void BM_DrawPassKind1(benchmark::State& state) {
  auto scene = Scene(state, &SoftwareDevice, 1);
  if (scene)
    for (const char* name : {"PC_Skater_LOD_1", "PC_Skater_LOD_8", "PC_Goalie_LOD_2", "PC_Referee_LOD_1"})
      state.counters[std::string("tri_") + name] = FigureTriangles(name);
  Frames(state, std::move(scene));
}
BENCHMARK(BM_DrawPassKind1)->Unit(benchmark::kMillisecond);

// The match scene on the software driver presenting to a window, or null (the benchmark
// skipped) when no window or scene opens.
std::unique_ptr<matchshot::MatchScene> WindowScene(benchmark::State& state) {
  platform::Window* window = BenchWindow();
  if (!window) {
    state.SkipWithError("no window");
    return nullptr;
  }
  return Scene(state, &SoftwareDevice, 1, window);
}

void BM_WindowFrameKind1(benchmark::State& state) {
  auto scene = WindowScene(state);
  if (!scene) return;
  int tick = kWarmTicks;
  for (auto _ : state) {
    state.PauseTiming();
    scene->Advance(++tick);  // the game thread's tick
    state.ResumeTiming();
    scene->RunQueue();
    scene->renderer().DrawPass();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["goal_ms"] = 1000.0 / 60.0;
  Finish(std::move(scene));
}
BENCHMARK(BM_WindowFrameKind1)->Unit(benchmark::kMillisecond);

// A menu's 2D layer: a full-screen backdrop, a title bar and twelve rows of two colours.
void DrawMenu(render::Canvas2D& canvas) {
  const uint32_t backdrop[4] = {0xFF102040, 0xFF102040, 0xFF304880, 0xFF304880};
  canvas.DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, backdrop, 1);
  const uint32_t title[4] = {0xFFE0E8F0, 0xFFE0E8F0, 0xFFA0B0C0, 0xFFA0B0C0};
  canvas.DrawQuad(0.1f, 0.05f, 0.8f, 0.1f, title, 2);
  for (int row = 0; row < 12; ++row) {
    const uint32_t c = row == 0 ? 0xFFF0C020 : 0xFF5070A0;
    const uint32_t colours[4] = {c, c, c, c};
    canvas.DrawQuad(0.2f, 0.2f + 0.06f * static_cast<float>(row), 0.6f, 0.05f, colours, 10u + static_cast<uint32_t>(row));
  }
}

void BM_IdleMenuFrame(benchmark::State& state) {
  auto scene = WindowScene(state);
  if (!scene) return;
  render::ArenaRenderer& renderer = scene->renderer();
  // The front end's display: no scene, no clears, dirty rectangles.
  renderer.UnloadScene();
  renderer.SetClears(false);
  render::Canvas2D& canvas = *renderer.GetScreenImageStore();
  canvas.Clear();
  canvas.SetUseDirtyRects(1);
  DrawMenu(canvas);
  const uint64_t still_before = renderer.still_frames();
  for (auto _ : state) {
    scene->RunQueue();
    renderer.DrawPass();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["goal_ms"] = 0.5;
  state.counters["still_frames"] = static_cast<double>(renderer.still_frames() - still_before);
  Finish(std::move(scene));
}
BENCHMARK(BM_IdleMenuFrame)->Unit(benchmark::kMillisecond);

void BM_RendererOnly(benchmark::State& state) {
  auto scene = Scene(state, &RecorderDevice, 1);
  oddirec::Instance().SetLogging(false);
  Frames(state, std::move(scene));
}
BENCHMARK(BM_RendererOnly)->Unit(benchmark::kMillisecond);

void BM_DrawPassKind4(benchmark::State& state) {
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
BENCHMARK(BM_DrawPassKind4)->Unit(benchmark::kMillisecond);

// The same draw pass through the OpenGL driver (llvmpipe without a graphics card),
// reported beside the software figure of DrawPassKind4: both take the same paths.
void BM_DrawPassOpenGL(benchmark::State& state) { Frames(state, Scene(state, &OpenGLDevice, 4)); }
BENCHMARK(BM_DrawPassOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadScene(benchmark::State& state) {
  auto scene = Scene(state, &RecorderDevice, 1);
  if (!scene) return;
  oddirec::Instance().SetLogging(false);
  // Milliseconds per load: each step, and each manifest section within the scene's load.
  double unload = 0, load = 0, pose_art = 0, sections = 0;
  std::map<std::string, double> section_ms;
  for (auto _ : state) {
    const matchshot::MatchScene::ReloadSeconds s = scene->ReloadScene();
    unload += s.unload * 1e3;
    load += s.scene * 1e3;
    pose_art += s.pose_art * 1e3;
    if (const render::Manifest* manifest = scene->renderer().manifest())
      for (const render::Manifest::SectionLoad& section : manifest->SectionLoads()) {
        section_ms[section.name] += section.seconds * 1e3;
        sections += section.seconds * 1e3;
      }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_unload"] = unload / n;
  state.counters["ms_scene"] = load / n;
  state.counters["ms_pose_art"] = pose_art / n;
  for (const auto& [name, ms] : section_ms) state.counters["ms_section_" + name] = ms / n;
  state.counters["ms_scene_outside_sections"] = (load - sections) / n;
  Finish(std::move(scene));
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
