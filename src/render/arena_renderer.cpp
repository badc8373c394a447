/*
 * Owns the arena's 3D renderer: the driver, camera, viewport, light, console, manifest and the
 * parts that draw a scene. Init brings these up in a fixed order, LoadScene fills the inventory
 * and lets each part find its objects, and UnloadScene takes both down again while the driver
 * stays. Release undoes everything and closes the driver last, because nearly all the parts hold
 * inventory or driver objects. Window messages reach the engine first and then the console, and
 * the setters near the end pass the game's commands on to the part concerned. Clocks and
 * capabilities live in the shared RendererState.
 */
#include "render/arena_renderer.h"

#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/console_buffer.h"
#include "core/data_files.h"
#include "core/key_bindings.h"
#include "core/object_scripter.h"
#include "opal3d/art_file.h"
#include "opal3d/camera.h"
#include "opal3d/geometry.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "opal3d/scene_loaders.h"
#include "opal3d/screen2d.h"
#include "opal3d/texture.h"
#include "platform/key_state.h"
#include "platform/log.h"
#include "platform/window.h"
#include "platform/window_message.h"
#include "render/dev/art_viewer.h"
#include "render/dev/console_overlay.h"
#include "render/movie_glue.h"
#include "render/dev/render_state_commands.h"
#include "render/engine_pose_backend.h"
#include "render/manifest.h"
#include "render/player_visuals.h"
#include "render/props.h"
#include "render/puck_model.h"
#include "render/renderer_state.h"
#include "render/screen_image_store.h"
#include "render/screen_wipes.h"
#include "render/settings_commands.h"
#include "render/stadium.h"

namespace render {

namespace {

// Driver escapes the renderer sends by number: a scene (un)load notice, and the
// rendering-mode switch the driver documents.
constexpr uint32_t kEscSceneChange = 0x2012;
constexpr uint32_t kEscLowDetailTextures = 0x2003;
constexpr int32_t kManifestLoaders = 64;
constexpr const char* kRenderConfig = "render.cfg";
constexpr int32_t kConsoleHeight = 100;
// The sections a scene fills, cleared in this order when it goes.
constexpr const char* kSceneSections[] = {"INVTEX", "INVMAT", "INVGEO",  "INVETR", "INVSTR",
                                          "INVSPR", "INVFNT", "INVIFNT", "INVIMG"};
// Virtual keys the renderer reads.
constexpr uint32_t kVkTab = 0x09, kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12;

opal3d::Vec3 Normalised(float x, float y, float z) {
  // The input must not be the zero vector, which would divide by zero. (-0.7, -1, 0) has length
  // 1.22 and becomes about (-0.57, -0.82, 0).
  const float n = std::sqrt(x * x + y * y + z * z);
  return opal3d::Vec3{x / n, y / n, z / n};
}

}  // namespace

// What is kept is the address of the scripter's pointer. Init reads through it, so the scripter
// may be made after the renderer, as long as it exists by then.
ArenaRenderer::ArenaRenderer(void* const* scripter)
    : scripter_source_(scripter),
      stadium_(std::make_unique<StadiumModel>()),
      visuals_(std::make_unique<PlayerVisuals>()),
      props_(std::make_unique<PropSet>()),
      puck_(std::make_unique<PuckModel>()),
      pointer_(std::make_unique<PointerCursor>()),
      wipes_(std::make_unique<ScreenWipes>()),
      movie_(std::make_unique<MovieGlue>()),
      store_(std::make_unique<ScreenImageStore>(ScreenImageStore::kRendererCapacity)) {
  // The sitters borrow the visuals; visuals_ remains the owner.
  stadium_->sitters().visuals = visuals_.get();
}

ArenaRenderer::~ArenaRenderer() {
  // The scene's parts hold inventory and driver objects: they go while both still exist.
  Release();
}

void ArenaRenderer::Init(const RendererInit& init) {
  RendererState& state = GetRendererState();
  // 1-3. The driver on the game's window (off-screen without one).
  window_ = init.window;
  scene_shown_ = true;
  RequestRepaint();
  opal3d::tDisplayParams params;
  // The handle arrives untyped and must be a platform::Window, as the cast is not checked.
  params.window = window_ ? static_cast<platform::Window*>(window_)->sdl_window() : nullptr;
  params.setup = OddiDisplaySetup{static_cast<uint32_t>(init.width),
                                  static_cast<uint32_t>(init.height),
                                  static_cast<uint32_t>(init.bits_per_pixel),
                                  static_cast<uint32_t>(init.windowed),
                                  2,
                                  3,
                                  0,
                                  0};
  params.displayChoice = static_cast<uint32_t>(init.display);
  params.driver = init.driver;
  // Only the value 1 counts as windowed here; any other value is recorded as full screen.
  state.windowed = init.windowed == 1 ? 1 : 0;
  RecordProcessorFeatures();
  // A device handed in beforehand is used for one Init only. Clearing the pointer makes a later
  // Init take the normal path rather than use a device the engine has released.
  if (device_) {
    opal3d::InitRenderDriverWith(device_, params);
    device_ = nullptr;  // the engine releases it at shutdown
  } else {
    opal3d::InitRenderDriver(params);
  }
  active_ = 1;
  // 4. Capabilities and the software flag.
  RecordRenderDevice();
  // 5-7. Camera and viewport.
  camera_ = std::make_unique<opal3d::tMatrixCamera>();
  camera_->SetFieldOfView(1.4f, 1.1f);
  camera_->SetFarPlane(kStartFarPlane);
  bounds_.fill(0.0f);
  viewport_ = std::make_unique<opal3d::tViewport>();
  viewport_->SetRect(0.0f, 0.0f, 1.0f, 1.0f);
  viewport_->SetCamera(camera_.get());
  viewport_->SetClearColour(0xFF000000);
  viewport_->SetAmbientColour(0xFF949494);
  // 8-10. The two light directions, the players' shadow projections along them, the light.
  const opal3d::Vec3 a = Normalised(-0.7f, -1.0f, 0.0f);
  const opal3d::Vec3 b = Normalised(0.7f, -1.0f, 0.0f);
  // This reads the flag that RecordRenderDevice has just recorded, so it must come after that
  // call. Software rendering gets pale shadow colours with 0x7F in the top byte, other drivers
  // black with 0x0A or 0x0F.
  const bool software = state.software_rendering != 0;
  visuals_->SetShadowProjection(0, a, software ? 0x7FC8C8CDu : 0x0A000000u);
  visuals_->SetShadowProjection(1, b, software ? 0x7FD2D2D7u : 0x0F000000u);
  light_ = std::make_unique<opal3d::tLight>(0);
  light_->SetColour(0xFFFFFFFF);
  light_->SetVector(a.x, a.y, a.z);
  viewport_->AddLight(light_.get());
  // 11.
  ApplyDefaultRenderState();
  // 12-16. The console: commands, then render.cfg (found under the data roots).
  interpreter_ = scripter_source_ ? static_cast<core::tObjectScripter*>(*scripter_source_) : nullptr;
  // The shared state receives the same pointer, null included; Release takes it out again.
  state.interpreter = interpreter_;
  if (interpreter_) {
    // The console on screen shows the buffer the app made (none in tools without one).
    overlay_ = std::make_unique<ConsoleOverlay>(static_cast<core::ConsoleBuffer*>(init.console));
    overlay_->set_height(kConsoleHeight);
    core::KeyBindings::Register(*interpreter_);
    RenderStateCommands::Register(*interpreter_);
    RegisterCommands();
    viewer_ = std::make_unique<ArtViewer>();
    viewer_->RegisterCommands(*interpreter_, overlay_.get());
    std::string path;
    // When the file is not found under the data roots, the bare name is tried, which resolves
    // against the current directory.
    if (core::DataFileLocator::ResolvePath(kRenderConfig, path) != 1) path = kRenderConfig;
    // The file runs after all the registrations above, so its lines can use those commands.
    interpreter_->ExecuteFile(path);
    // This is read after the file has run, so a value set there takes effect.
    if (interpreter_->GetInt("fix_riva_uv") != 0) opal3d::SetScreenUvOffsets(0.5f, 0.5f);
  }
  // 17. The manifest and its chain of loaders.
  manifest_ = std::make_unique<Manifest>(kManifestLoaders);
  opal3d::SceneLoaders loaders = opal3d::MakeSceneLoaders();
  // A borrowed pointer for ApplyTextureQuality to adjust; the loaders themselves move into the
  // manifest, and Release nulls this once they are cleared.
  texture_loader_ = loaders.texture;
  for (auto& loader : loaders.list) manifest_->AddLoader(std::move(loader));
  // 18.
  opal3d::g_Inventory.ResetSection(opal3d::INVGEO, 200);
  opal3d::g_Inventory.ResetSection(opal3d::INVMAT, 250);
  opal3d::g_Inventory.ResetSection(opal3d::INVTEX, 300);
  // 19.
  wipes_->window = window_;
  poses_ = std::make_unique<ScopedEnginePoses>();
  // Set last, because LoadScene, UnloadScene and Release do nothing until it is.
  initialised_ = 1;
}

// Init calls this once the driver is up, and SetDisplayMode calls it again so that drawing starts
// from the same state after a mode change.
void ArenaRenderer::ApplyDefaultRenderState() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc) return;
  rc->SetAlphaRef(0.7f);
  rc->SetTextureBlend(kOddiTexBlendModulateAlpha);
  rc->SetTextureAddress(0);
  rc->EnableState(kOddiStateSort, 0);
  rc->EnableState(kOddiStateDither, 1);
  rc->EnableState(kOddiStateLighting, 0);
  rc->EnableState(kOddiStateEnvMap, 0);
  rc->EnableState(kOddiStateStats, 0);
  rc->EnableState(kOddiStateClears, 1);
  rc->EnableState(kOddiStateZBuffer, 1);
  rc->Escape(kOddiEscNoPersp, 0);
  rc->Escape(kOddiEscPerspSeg, 2);
  rc->Escape(kOddiEscMmx, 0);
}

void ArenaRenderer::RegisterCommands() {
  core::tObjectScripter& s = *interpreter_;
  // A second Init (after a display re-creation) finds them registered already.
  if (s.IsCommand("camera_interp")) return;
  // The interpreter keeps the raw pointer given here and hands it back as self on every call, so
  // the renderer must still exist whenever the command can run.
  s.RegisterCommand(
      "camera_interp",
      [](const core::ScriptArgs& args, void* self) {
        static_cast<ArenaRenderer*>(self)->SetCameraInterpolation(args[0].i != 0);
      },
      "i", this, nullptr);
  struct PropCommand {
    const char* name;
    int32_t prop;
    bool start;
  };
  static constexpr PropCommand kProps[] = {
      {"dim_house_lights", PropSet::kHouseLights, true},    {"raise_house_lights", PropSet::kHouseLights, false},
      {"start_fireworks", PropSet::kFireworks, true},       {"stop_fireworks", PropSet::kFireworks, false},
      {"start_searchlights", PropSet::kSearchlights, true}, {"stop_searchlights", PropSet::kSearchlights, false},
  };
  for (const PropCommand& c : kProps) {
    // The handlers outlive this loop, so each captures its own copy of the number.
    const int32_t prop = c.prop;
    if (c.start)
      s.RegisterCommand(
          c.name, [prop](const core::ScriptArgs&, void* self) { static_cast<ArenaRenderer*>(self)->StartProp(prop); },
          "", this, nullptr);
    else
      s.RegisterCommand(
          c.name, [prop](const core::ScriptArgs&, void* self) { static_cast<ArenaRenderer*>(self)->StopProp(prop); },
          "", this, nullptr);
  }
  // The scale is a user's value: finite, 0.1 to 10, or ignored.
  s.RegisterCommand(
      "puck_scale",
      [](const core::ScriptArgs& args, void* puck) {
        const float v = args[0].f;
        if (std::isfinite(v) && v >= 0.1f && v <= 10.0f) static_cast<PuckModel*>(puck)->SetScale(v);
      },
      "f", puck_.get(), nullptr);
  s.RegisterCommand(
      "gamma", [](const core::ScriptArgs& args, void*) { SetDriverGamma(args[0].f); }, "f", nullptr, nullptr);
}

// LoadScene calls this before it reads any art, because the limits apply to textures as the loader
// makes them. The texture_detail setting picks the filter mode, the size limit and whether mip
// maps are made, with separate choices for software rendering.
void ArenaRenderer::ApplyTextureQuality() {
  // The converter keeps the filter's address after this method returns, so the filter has to be
  // static.
  static const opal3d::tBoxDownsampleFilter kFilter;
  OddiRenderContext* rc = opal3d::GetRenderContext();
  opal3d::tTextureLoader* loader = texture_loader_;
  if (!loader) return;
  const RendererState& state = GetRendererState();
  loader->collisionCheck = 1;
  opal3d::tImageConverter* converter = loader->converter;
  if (converter) {
    // Mip maps are switched off first and only the mips helper turns them on, so a choice made for
    // an earlier scene does not linger.
    converter->mipMaps = 0;
    converter->filter = &kFilter;
  }
  const auto set = [&](int reduction, int maximum) {
    loader->reduction = reduction;
    loader->maximumSize = maximum;
  };
  const auto filter = [&](uint32_t mode) {
    if (rc) rc->SetFilter(mode);
  };
  const auto mips = [&] {
    if (converter) converter->mipMaps = 1;
  };
  // Without a render context, 256 is taken as the largest texture side.
  const int driverMaximum = rc ? static_cast<int>(rc->GetMaxTextureSize()) : 256;
  if (state.software_rendering != 0) {
    filter(kOddiFilterMipMap);
    if (state.texture_detail == 0)
      set(0, 128);
    else if (state.texture_detail == 1)
      set(1, 256);
    else
      set(0, 256);
  } else {
    const bool mipCapable = (state.driver_capabilities & kOddiCapMipMaps) != 0;
    switch (state.texture_detail) {
      case 0:
        filter(kOddiFilterBilinear);
        set(0, 64);
        break;
      case 1:
        // A driver without mip mapping keeps its present filter mode; only the size limits below
        // change.
        if (mipCapable) {
          filter(kOddiFilterMipMapBilinear);
          mips();
        }
        // A nonzero answer means the driver accepts the escape and gets the 256 limit with a
        // reduction of 1; otherwise the limit is 128 with no reduction.
        if (rc && rc->Escape(kEscLowDetailTextures, 0) != 0)
          set(1, 256);
        else
          set(0, 128);
        break;
      case 2:
        if (mipCapable) {
          filter(kOddiFilterMipMapTrilinear);
          mips();
        }
        set(0, driverMaximum);
        break;
      default:
        filter(kOddiFilterBilinear);
        set(0, driverMaximum);
        break;
    }
  }
  loader->maximumKnown = 1;
}

void ArenaRenderer::LoadScene(const char* path) {
  platform::Log(SceneLine("LoadScene %s", path));
  if (!initialised_ || !manifest_) return;
  // Sent ahead of the loading here, but after the clearing in UnloadScene.
  if (OddiRenderContext* rc = opal3d::GetRenderContext()) rc->Escape(kEscSceneChange, 0);
  ApplyTextureQuality();
  manifest_->Load(path);
  manifest_->LoadSection("default");
  visuals_->Load(manifest_.get());
  props_->Load(manifest_.get());
  manifest_->LoadSection("props");
  stadium_->Load(manifest_.get());
  pointer_->Load(manifest_.get());
  wipes_->Load(manifest_.get());
  first_frame_ = 1;
  // The bounds are taken after all the parts have loaded, so that the geometry they brought in is
  // counted.
  ComputeSceneBounds();
  scene_loaded_ = 1;
}

void ArenaRenderer::ComputeSceneBounds() {
  // The box starts inside out, so the first geometry replaces every side. Boxes spanning -5 to 10
  // and 0 to 30 on x give -5 to 30. With no geometry the box stays inverted, its minimum above its
  // maximum.
  float box[6] = {FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
  if (opal3d::tIndexList* list = opal3d::g_Inventory.GetSection(opal3d::INVGEO)) {
    for (int i = 0; i <= list->Last(); ++i) {
      // Empty slots and entries of another type give null here and are passed over.
      const auto* geometry = dynamic_cast<const opal3d::tGeometry*>(list->At(i));
      const float* b = geometry ? geometry->GetBoundingBox() : nullptr;
      if (!b) continue;
      for (int k = 0; k < 3; ++k) {
        box[k] = std::min(box[k], b[k]);
        box[k + 3] = std::max(box[k + 3], b[k + 3]);
      }
    }
  }
  for (int k = 0; k < 6; ++k) bounds_[static_cast<size_t>(k)] = box[k];
}

// Both callers run this before ClearSections, so the parts let go of inventory objects while those
// still exist.
void ArenaRenderer::UnloadParts() {
  visuals_->Unload();
  stadium_->Release();
  props_->Clear();
  puck_->Release();
  pointer_->Release();
  wipes_->Unload();
  // The placed objects draw the scene's models, which go with it.
  for (auto& slot : placed_) slot.reset();
  // What the manifest loaded into sections of their own (texture flips, the vertex,
  // colour and group animations, the draw lists) points into the objects cleared next:
  // it goes first. The game's own clips (tag 0) stay.
  if (manifest_) {
    for (uint8_t tag : manifest_->LoadedSectionTags())
      if (tag != 0) opal3d::g_Inventory.PurgeTag(tag);
    // Forgetting the tags keeps a later call, such as Release after UnloadScene, from purging them
    // a second time.
    manifest_->ClearLoadedTags();
  }
}

void ArenaRenderer::ClearSections() {
  for (const char* name : kSceneSections) {
    // Sections are looked up by name at each clearing, and a name the inventory does not know is
    // skipped.
    const uint32_t section = opal3d::g_Inventory.FindSection(name);
    if (section != opal3d::kNoSection) opal3d::g_Inventory.ClearSection(section);
  }
}

void ArenaRenderer::UnloadScene() {
  platform::Log(SceneLine("UnloadScene"));
  if (!initialised_) return;
  UnloadParts();
  ClearSections();
  scene_loaded_ = 0;
  // The still image on screen belongs to the scene that has gone, so a fresh frame is asked for.
  RequestRepaint();
  if (OddiRenderContext* rc = opal3d::GetRenderContext()) rc->Escape(kEscSceneChange, 0);
}

void ArenaRenderer::Release() {
  // A second call returns here, so the destructor can follow an explicit Release.
  if (!initialised_) return;
  platform::LogF("Renderer: %llu frames drawn, %llu left undrawn (nothing had changed)",
                 static_cast<unsigned long long>(drawn_frames_), static_cast<unsigned long long>(still_frames_));
  initialised_ = 0;
  if (manifest_) manifest_->ClearLoaders();
  texture_loader_ = nullptr;
  // The movie's surface is the driver's.
  movie_->Stop();
  // Whoever watches this flag sees the movie as ended, even when the renderer closes in the middle
  // of it.
  if (movie_flag_) movie_flag_->store(0);
  movie_flag_ = nullptr;
  UnloadParts();
  scene_loaded_ = 0;
  // The engine keeps a global pointer to the current viewport, which would dangle once this one is
  // destroyed. Another viewport is left in place.
  if (viewport_ && opal3d::GetCurrentViewport() == viewport_.get()) opal3d::SetCurrentViewport(nullptr);
  light_.reset();
  viewport_.reset();
  camera_.reset();
  manifest_.reset();
  ClearSections();
  // The entries' drawables hold driver objects: they go before the driver does.
  store_->Clear();
  poses_.reset();
  viewer_.reset();
  overlay_.reset();  // its panel material is the driver's
  // The shared pointer is cleared only if it is still the one this renderer put there.
  if (GetRendererState().interpreter == interpreter_) GetRendererState().interpreter = nullptr;
  window_ = nullptr;
  // The driver goes last, after everything above that holds its objects.
  opal3d::ShutdownRenderDriver();
}

intptr_t ArenaRenderer::HandleWindowMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  namespace msg = platform::msg;
  // The engine sees every message first and its result is what is returned; the handling below
  // never changes it.
  const intptr_t result = opal3d::ForwardWindowMessage(window, message, wparam, lparam);
  if (message == msg::kKeyDown || message == msg::kKeyUp) {
    // Shift is 1, Ctrl 2 and Alt 4, so Ctrl and Shift together make 3, the pair HandleKey tests
    // for.
    uint32_t modifiers = 0;
    if (platform::g_KeyState.IsDown(kVkShift)) modifiers |= 1;
    if (platform::g_KeyState.IsDown(kVkMenu)) modifiers |= 4;
    if (platform::g_KeyState.IsDown(kVkControl)) modifiers |= 2;
    HandleKey(static_cast<uint32_t>(wparam), message != msg::kKeyUp, modifiers);
  } else if (message == msg::kSysKeyUp && wparam == kVkTab) {
    // Alt+Tab: no frames until the application is active again.
    active_ = 0;
  } else if (message == msg::kPaint) {
    RequestRepaint();
  } else if (message == msg::kActivateApp) {
    active_ = wparam != 0 ? 1 : 0;
    // The rectangle is in fractions of the screen, so this marks all of it for redrawing, on
    // losing as well as on gaining the focus.
    store_->MarkDirty(0.0f, 0.0f, 1.0f, 1.0f);
    movie_->SetActive(wparam != 0);
  }
  return result;
}

void ArenaRenderer::HandleKey(uint32_t key, bool down, uint32_t modifiers) {
  // Only a press decides who owns the key. The release leaves the flag alone, so it still tells
  // who took the press.
  if (down) key_taken_ = false;
  // The console and the key bindings are the developer's: they answer only while the
  // settings' "console" is on.
  if (!overlay_ || !interpreter_ || interpreter_->GetInt("console") == 0) return;
  constexpr uint32_t kShiftAndCtrl = 1 | 2;
  // The toggle key with both Ctrl and Shift held is not passed to the console, and the press
  // counts as not taken.
  if (down && key == ConsoleWindowBase::kToggleKey && (modifiers & kShiftAndCtrl) == kShiftAndCtrl) return;
  // A press made while the console is open, or the one that opens it, is the console's.
  const bool was_open = overlay_->visible() != 0;
  overlay_->HandleKey(key, down ? 1 : 0);
  // Opening: was_open is false but the console is visible afterwards. Closing: it is no longer
  // visible but was_open is true. Both presses count as taken.
  if (down) key_taken_ = was_open || overlay_->visible() != 0;
}

void ArenaRenderer::SetDisplayMode(int32_t width, int32_t height, int32_t bits_per_pixel) {
  if (!opal3d::IsRenderDriverReady()) return;
  opal3d::SetDisplayMode(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                         static_cast<uint32_t>(bits_per_pixel));
  ApplyDefaultRenderState();
  RequestRepaint();
}

void ArenaRenderer::SetClears(bool on) {
  clears_ = on;
  RequestRepaint();
  if (OddiRenderContext* rc = opal3d::GetRenderContext()) rc->EnableState(kOddiStateClears, on ? 1 : 0);
}

Canvas2D* ArenaRenderer::GetScreenImageStore() { return store_.get(); }

// Draws first and then sleeps until the time held in next_frame_ns_, so the wait makes up for the
// time the drawing took.
void ArenaRenderer::Frame() {
  DrawPass();
  WaitForNextFrame(next_frame_ns_);
}

// ---- What the commands set ----

void ArenaRenderer::SetManifestVariable(const char* name, const char* value) {
  platform::Log(SceneLine("SetManifestVariable %s=%s", name, value));
  if (manifest_) manifest_->SetVariable(name, value);
}
void ArenaRenderer::SetNameColour(int32_t side, uint32_t argb) {
  platform::Log(SceneLine("SetNameColour %d %08X", side, argb));
  // The mask keeps the index at 0 or 1 whatever is passed: 3 selects entry 1.
  visuals_->nameColours[side & 1] = argb;
}
void ArenaRenderer::SetPlayerLabels(int32_t mode) {
  platform::Log(SceneLine("SetPlayerLabels %d", mode));
  visuals_->labelMode = static_cast<uint32_t>(mode);
}
void ArenaRenderer::SetSceneClock(uint32_t milliseconds) { GetRendererState().scene_clock = milliseconds; }
void ArenaRenderer::SetCameraClock(uint32_t milliseconds) { GetRendererState().camera_clock = milliseconds; }
// The flag is borrowed, so it must stay alive for as long as the wipes may write to it.
void ArenaRenderer::SetWipeDoneFlag(std::atomic<int32_t>* flag) { wipes_->covered = flag; }
void ArenaRenderer::SetPuckScale(float scale) { puck_->SetScale(scale); }
void ArenaRenderer::ClearPuckHighlight() { puck_->ClearTrailColour(); }
void ArenaRenderer::StartProp(int32_t index) {
  // The effect is stamped with the current scene clock, so that clock should be set for the frame
  // before a prop is started.
  props_->GetProp(index)->Start(static_cast<float>(GetRendererState().scene_clock));
}
void ArenaRenderer::StopProp(int32_t index) { props_->GetProp(index)->Stop(); }
void ArenaRenderer::DimHouseLights() { StartProp(PropSet::kHouseLights); }
void ArenaRenderer::RaiseHouseLights() { StopProp(PropSet::kHouseLights); }
void ArenaRenderer::SetPropsVisible(uint8_t on) { props_->SetVisible(on != 0); }
void ArenaRenderer::SetPlayersVisible(uint8_t on) { visuals_->playersDrawn = on != 0 ? 1 : 0; }
void ArenaRenderer::SetOffscreenArrows(uint8_t on) { visuals_->offScreenArrows = on != 0 ? 1 : 0; }
void ArenaRenderer::SetStadiumFlag(uint8_t on) { stadium_->SetUpperArena(on != 0); }
void ArenaRenderer::LightGoalLamps() { stadium_->LightGoalLamps(); }
void ArenaRenderer::SetJumbotronText(int32_t slot, const char* text) {
  // Slots up to kLastClockJumboSlot are set without a log line, which keeps frequent clock texts
  // from filling the log.
  if (slot > kLastClockJumboSlot) platform::Log(SceneLine("SetJumbotronText %d \"%s\"", slot, text));
  stadium_->SetJumboText(slot, text);
}
void ArenaRenderer::SetPenaltyBoxCounts(int32_t home, int32_t away) {
  platform::Log(SceneLine("SetPenaltyBoxCounts %d %d", home, away));
  stadium_->sitters().SetPenaltyCounts(home, away);
}

void ArenaRenderer::SetCameraLens(float horizontal, float vertical) {
  if (camera_) camera_->SetFieldOfView(horizontal, vertical);
}

void ArenaRenderer::SetCameraTarget(const float* matrix12) {
  if (!matrix12) return;
  opal3d::Matrix m;
  for (int i = 0; i < 12; ++i) m.m[i] = matrix12[i];
  // The target is stamped with the camera clock as it stands now, so SetCameraClock has to come
  // before this call to count for it.
  interpolator_.SetTarget(m, GetRendererState().camera_clock);
}

PlacedObject* ArenaRenderer::placed(int32_t slot) const {
  // An index out of range and an empty slot both give null, so callers need a single test.
  return slot >= 0 && slot < kPlacedSlots ? placed_[static_cast<size_t>(slot)].get() : nullptr;
}

void ArenaRenderer::CreatePlacedObject(int32_t slot, const char* name) {
  if (slot < 0 || slot >= kPlacedSlots) return;
  // An object already in the slot is destroyed and replaced. The new one lasts until it is
  // deleted, replaced or the scene is unloaded.
  placed_[static_cast<size_t>(slot)] = std::make_unique<PlacedObject>(name);
}

void ArenaRenderer::DeletePlacedObject(int32_t slot) {
  if (slot >= 0 && slot < kPlacedSlots) placed_[static_cast<size_t>(slot)].reset();
}

void ArenaRenderer::ShowPlacedObject(int32_t slot) {
  if (PlacedObject* p = placed(slot)) p->visible = 1;
}

void ArenaRenderer::SetPlacedObjectMatrix(int32_t slot, const float* matrix12) {
  PlacedObject* p = placed(slot);
  if (!p || !matrix12) return;
  // The caller's array must hold at least 12 floats, as only the pointer itself can be checked.
  for (int i = 0; i < 12; ++i) p->matrix.m[i] = matrix12[i];
}

void ArenaRenderer::ShowPointer(uint8_t on) { pointer_->shown = on != 0 ? 1 : 0; }

void ArenaRenderer::SetPointerMatrix(const float* matrix12) {
  if (!matrix12) return;
  for (int i = 0; i < 12; ++i) pointer_->matrix.m[i] = matrix12[i];
}

void ArenaRenderer::LoadPlayerArt(const char* path) {
  if (!initialised_ || !path) return;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as zero bytes, so a missing file and an empty one both end
  // here without a change.
  if (bytes.empty()) return;
  opal3d::LoadArtFile(opal3d::DefaultLoaderList(), bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
}

void ArenaRenderer::PlayMovie(const char* path, std::atomic<uint8_t>* playing) {
  // The flag is borrowed and kept so that Release can set it to 0; it must outlive the movie or
  // the renderer's release.
  movie_flag_ = playing;
  movie_->Play(path);
}

void ArenaRenderer::SetMovieSoundOutput(platform::SoundOutput* output) { movie_->SetSoundOutput(output); }

}  // namespace render
