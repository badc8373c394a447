// The arena renderer on the recording driver: its start-up (camera, viewport, light,
// shadows, the default render state, section capacities, console commands, render.cfg),
// texture quality, the scene load and unload (with the purge of what the manifest loaded
// into sections of its own), window messages, the frame's layers and the screen wipes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/object_scripter.h"
#include "opal3d/camera.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/names.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "opal3d/texture.h"
#include "platform/log.h"
#include "platform/window_message.h"
#include "recorder/recorder.h"
#include "render/arena_renderer.h"
#include "render/canvas2d.h"
#include "render/manifest.h"
#include "render/movie_glue.h"
#include "render/player_visuals.h"
#include "render/puck_model.h"
#include "render/renderer_state.h"
#include "render/screen_wipes.h"
#include "support/data_root.h"
#include "support/scratch_dir.h"
#include "support/wait_for.h"

namespace render_test {
namespace {

// An arena renderer started on a recorder of a chosen kind, with a scripter and a data
// root of the test's own (holding render.cfg and an empty manifest); everything it
// changes is put back.
class ArenaRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_state_ = render::GetRendererState();
    opal3d::GetScreenUvOffsets(&saved_u_, &saved_v_);
    platform::SetLogQuiet(true);
    WriteFile("art/manifest.txt", "[default]\n[props]\n");
  }
  void TearDown() override {
    renderer_.reset();
    opal3d::g_Inventory.RemoveDynamicSections();
    opal3d::ResetScreenState2D();
    opal3d::SetScreenUvOffsets(saved_u_, saved_v_);
    render::GetRendererState() = saved_state_;
    platform::SetLogQuiet(false);
  }
  void WriteFile(const std::string& name, const std::string& text) {
    const std::filesystem::path path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  void Start(uint32_t kind = kOddiKindSoftware, uint32_t caps = 0) {
    rec().Reset();
    rec().script.kind = kind;
    rec().script.caps = caps;
    OddiDevice* device = nullptr;
    ASSERT_EQ(oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device), kOddiCreateOk);
    opal3d::InitInventory();
    renderer_ = std::make_unique<render::ArenaRenderer>(&scripter_address_);
    renderer_->UseDevice(device);
    render::RendererInit init;
    renderer_->Init(init);
  }
  static oddirec::Recorder& rec() { return oddirec::Instance(); }
  // The recorded lines from the first that starts with `from`, those starting with one
  // of the prefixes.
  static std::vector<std::string> Calls(const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const std::string& line : rec().Lines())
      for (const std::string& p : prefixes)
        if (line.rfind(p, 0) == 0) out.push_back(line);
    return out;
  }

  support::ScratchDir dir_;
  support::ScopedDataRoot root_{dir_.str()};
  core::tObjectScripter scripter_;
  void* scripter_address_ = &scripter_;
  std::unique_ptr<render::ArenaRenderer> renderer_;
  render::RendererState saved_state_;
  float saved_u_ = 0, saved_v_ = 0;
};

TEST_F(ArenaRendererTest, InitSetsTheViewTheLightsAndTheDefaultState) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(renderer_->initialised());
  ASSERT_TRUE(renderer_->active());
  float fh = 0, fv = 0;
  renderer_->camera()->GetFieldOfView(&fh, &fv);
  EXPECT_FLOAT_EQ(fh, 1.4f);
  EXPECT_FLOAT_EQ(fv, 1.1f);
  EXPECT_FLOAT_EQ(renderer_->camera()->GetFarPlane(), 3500.0f);
  // The default state in its order, the escapes last.
  const std::vector<std::string> expected = {
      "Context.SetAlphaRef 0.7",  "Context.SetTextureBlend 3", "Context.SetTextureAddress 0",
      "Context.EnableState 2 0",  "Context.EnableState 8 1",   "Context.EnableState 4 0",
      "Context.EnableState 40 0", "Context.EnableState 100 0", "Context.EnableState 10 1",
      "Context.EnableState 1 1",  "Context.Escape 1002 0",     "Context.Escape 1004 2",
      "Context.Escape 1001 0"};
  EXPECT_EQ(Calls({"Context.SetAlphaRef", "Context.SetTextureBlend", "Context.SetTextureAddress", "Context.EnableState",
                   "Context.Escape 100"}),
            expected);
  EXPECT_EQ(opal3d::g_Inventory.GetSection(opal3d::INVGEO)->Capacity(), 200);
  EXPECT_EQ(opal3d::g_Inventory.GetSection(opal3d::INVMAT)->Capacity(), 250);
  EXPECT_EQ(opal3d::g_Inventory.GetSection(opal3d::INVTEX)->Capacity(), 300);
  // Software shadows are pale and see-through; a hardware device gets dark ones.
  EXPECT_EQ(renderer_->GetPlayerVisuals()->projections[0].colour, 0x7FC8C8CDu);
  EXPECT_EQ(renderer_->GetPlayerVisuals()->projections[1].colour, 0x7FD2D2D7u);
  renderer_.reset();
  ASSERT_NO_FATAL_FAILURE(Start(kOddiKindOther));
  EXPECT_EQ(renderer_->GetPlayerVisuals()->projections[0].colour, 0x0A000000u);
  EXPECT_EQ(renderer_->GetPlayerVisuals()->projections[1].colour, 0x0F000000u);
}

TEST_F(ArenaRendererTest, ConsoleCommandsTakeOnlySoundValues) {
  WriteFile("render.cfg", "fix_riva_uv 1\n");
  scripter_.SetInt("fix_riva_uv", 0);
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const char* name : {"camera_interp", "dim_house_lights", "raise_house_lights", "start_fireworks",
                           "stop_fireworks", "start_searchlights", "stop_searchlights", "puck_scale", "gamma"})
    EXPECT_TRUE(scripter_.IsCommand(name)) << name;
  // render.cfg ran: the 2D texture coordinates are shifted by half a texel.
  float u = 0, v = 0;
  opal3d::GetScreenUvOffsets(&u, &v);
  EXPECT_FLOAT_EQ(u, 0.5f);
  EXPECT_FLOAT_EQ(v, 0.5f);
  scripter_.ExecuteText("camera_interp 0");
  EXPECT_EQ(renderer_->interpolator().enabled, 0);
  struct Case {
    const char* line;
    float scale;
  } cases[] = {{"puck_scale 2", 2.0f},   {"puck_scale 0.05", 2.0f}, {"puck_scale 11", 2.0f},
               {"puck_scale nan", 2.0f}, {"puck_scale 0.1", 0.1f},  {"puck_scale 10", 10.0f}};
  for (const Case& c : cases) {
    scripter_.ExecuteText(c.line);
    EXPECT_FLOAT_EQ(renderer_->GetPuck()->GetScale(), c.scale) << c.line;
  }
  rec().ClearLog();
  scripter_.ExecuteText("gamma 1.2");
  EXPECT_EQ(rec().Count("Context.EscapeWithPointer 6"), 1);
}

TEST_F(ArenaRendererTest, TextureQualityFollowsDriverAndDetail) {
  struct Case {
    int software;
    uint32_t caps;
    int detail;
    intptr_t answer;  // to the low-detail escape
    uint32_t filter;  // 99: not set
    int mips, reduction, maximum;
  } cases[] = {
      {1, 0, 0, 0, kOddiFilterMipMap, 0, 0, 128},
      {1, 2, 1, 0, kOddiFilterMipMap, 0, 1, 256},
      {1, 0, 2, 0, kOddiFilterMipMap, 0, 0, 256},
      {1, 0, 3, 0, kOddiFilterMipMap, 0, 0, 256},
      {0, 2, 0, 0, kOddiFilterBilinear, 0, 0, 64},
      {0, 2, 1, 1, kOddiFilterMipMapBilinear, 1, 1, 256},
      {0, 2, 1, 0, kOddiFilterMipMapBilinear, 1, 0, 128},
      {0, 0, 1, 1, 99, 0, 1, 256},
      {0, 0, 1, 0, 99, 0, 0, 128},
      {0, 2, 2, 0, kOddiFilterMipMapTrilinear, 1, 0, 512},
      {0, 0, 2, 0, 99, 0, 0, 512},
      {0, 2, 3, 0, kOddiFilterBilinear, 0, 0, 512},
  };
  ASSERT_NO_FATAL_FAILURE(Start());
  rec().script.maxTextureSize = 512;
  render::RendererState& state = render::GetRendererState();
  opal3d::tTextureLoader* loader = renderer_->texture_loader();
  ASSERT_NE(loader, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "software " << c.software << " caps " << c.caps << " detail " << c.detail
                                    << " answer " << c.answer);
    state.software_rendering = c.software;
    state.driver_capabilities = c.caps;
    state.texture_detail = c.detail;
    rec().script.escapeAnswers[0x2003] = c.answer;
    loader->maximumKnown = 0;
    rec().ClearLog();
    renderer_->ApplyTextureQuality();
    const std::vector<std::string> filters = rec().LinesStarting("Context.SetFilter");
    if (c.filter == 99)
      EXPECT_TRUE(filters.empty());
    else
      EXPECT_EQ(filters, std::vector<std::string>{"Context.SetFilter " + std::to_string(c.filter)});
    EXPECT_EQ(loader->converter->mipMaps, c.mips);
    EXPECT_EQ(loader->reduction, c.reduction);
    EXPECT_EQ(loader->maximumSize, c.maximum);
    EXPECT_EQ(loader->maximumKnown, 1);
    EXPECT_EQ(loader->collisionCheck, 1);
  }
}

TEST_F(ArenaRendererTest, UnloadPurgesWhatTheManifestLoadedAndKeepsTheGamesClips) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // The game's own clip, untagged, outlives every scene.
  auto* clip = new opal3d::tMaterial();
  clip->SetName("game_clip");
  ASSERT_NE(opal3d::g_Inventory.Store(opal3d::INVANI, clip, 1), opal3d::kNoIndex);
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE(cycle);
    renderer_->LoadScene("art/manifest.txt");
    ASSERT_TRUE(renderer_->scene_loaded());
    // What a manifest section loaded carries its tag: a colour animation, say.
    const std::vector<uint8_t>& tags = renderer_->manifest()->LoadedSectionTags();
    ASSERT_FALSE(tags.empty());
    auto* animation = new opal3d::tMaterial();
    animation->SetName("colour_anim");
    animation->SetLoadTag(tags.front());
    ASSERT_NE(opal3d::g_Inventory.Store(opal3d::INVANI, animation, 1), opal3d::kNoIndex);
    // The scene's bounds come from its geometry: none here, an empty box.
    EXPECT_GT(renderer_->scene_bounds()[0], renderer_->scene_bounds()[3]);
    renderer_->CreatePlacedObject(3, "net");
    renderer_->UnloadScene();
    EXPECT_FALSE(renderer_->scene_loaded());
    EXPECT_EQ(opal3d::g_Inventory.Find(opal3d::INVANI, opal3d::NameToUid("colour_anim")), nullptr);
    EXPECT_EQ(opal3d::g_Inventory.Find(opal3d::INVANI, opal3d::NameToUid("game_clip")), clip);
    EXPECT_TRUE(renderer_->manifest()->LoadedSectionTags().empty());
    // The placed objects drew the scene's models: they went with it.
    EXPECT_EQ(renderer_->placed(3), nullptr);
  }
  EXPECT_EQ(rec().Count("Context.Escape 2012 0"), 4);
  // Release once: the second call finds nothing to do.
  renderer_->Release();
  EXPECT_FALSE(renderer_->initialised());
  rec().ClearLog();
  renderer_->Release();
  EXPECT_TRUE(rec().Lines().empty());
}

TEST_F(ArenaRendererTest, SceneSectionsLoadInOrderWithTheirTimesAndEffectsOnlyOnHardware) {
  WriteFile("art/manifest.txt", "[default]\n[players]\n[fonts]\n[props]\n[sfx]\n[Stadium]\n[jumbotron]\n");
  const auto loaded = [this] {
    std::string names;
    for (const render::Manifest::SectionLoad& s : renderer_->manifest()->SectionLoads()) {
      names += s.name + " ";
      EXPECT_GE(s.seconds, 0.0) << s.name;
    }
    return names;
  };
  ASSERT_NO_FATAL_FAILURE(Start(kOddiKindSoftware));
  renderer_->LoadScene("art/manifest.txt");
  EXPECT_EQ(loaded(), "default players fonts props Stadium jumbotron ");
  renderer_->UnloadScene();
  // A second load lists its own sections only.
  renderer_->LoadScene("art/manifest.txt");
  EXPECT_EQ(loaded(), "default players fonts props Stadium jumbotron ");
  renderer_->Release();
  ASSERT_NO_FATAL_FAILURE(Start(kOddiKindOther));
  renderer_->LoadScene("art/manifest.txt");
  EXPECT_EQ(loaded(), "default players fonts sfx props Stadium jumbotron ");
}

TEST_F(ArenaRendererTest, PlacedObjectSlotsOutsideTheRangeDoNothing) {
  ASSERT_NO_FATAL_FAILURE(Start());
  for (int slot : {-1, 32, 1000}) {
    renderer_->CreatePlacedObject(slot, "net");
    renderer_->ShowPlacedObject(slot);
    const float m[12] = {};
    renderer_->SetPlacedObjectMatrix(slot, m);
    renderer_->DeletePlacedObject(slot);
    EXPECT_EQ(renderer_->placed(slot), nullptr);
  }
  renderer_->CreatePlacedObject(31, "no such model");
  ASSERT_NE(renderer_->placed(31), nullptr);
  EXPECT_EQ(renderer_->placed(31)->model, nullptr);
  renderer_->ShowPlacedObject(31);
  renderer_->placed(31)->Draw();  // draws nothing without a model
  renderer_->DeletePlacedObject(31);
  EXPECT_EQ(renderer_->placed(31), nullptr);
}

TEST_F(ArenaRendererTest, AltTabStopsFramesUntilTheAppIsActiveAgain) {
  ASSERT_NO_FATAL_FAILURE(Start());
  namespace msg = platform::msg;
  renderer_->HandleWindowMessage(nullptr, msg::kKeyUp, 0x09, 0);  // a plain Tab changes nothing
  EXPECT_TRUE(renderer_->active());
  renderer_->HandleWindowMessage(nullptr, msg::kSysKeyUp, 0x09, 0);
  EXPECT_FALSE(renderer_->active());
  rec().ClearLog();
  renderer_->DrawPass();
  EXPECT_EQ(rec().Count("Display.Present"), 0);
  renderer_->HandleWindowMessage(nullptr, msg::kActivateApp, 1, 0);
  EXPECT_TRUE(renderer_->active());
  renderer_->DrawPass();
  EXPECT_EQ(rec().Count("Display.Present"), 1);
}

// The frame's layers as the driver sees them, one table for a software and a hardware
// device: the arena bracket, the ice layer without the z-buffer, the software bowl
// escape, the figures without culling, the effects outside the bracket, the 2D layers.
TEST_F(ArenaRendererTest, DrawPassLayersBySoftwareFlag) {
  struct Case {
    uint32_t kind;
    std::vector<std::string> layers;
  } cases[] = {
      // The bowl's own escape, then the software pass's after it.
      {kOddiKindSoftware,
       {"Context.BeginScene", "Context.Escape 2022 1", "Context.EnableState 1 0", "Context.SetDepthWrite 0",
        "Context.EnableState 1 1", "Context.SetDepthWrite 1", "Context.Escape 100D 0", "Context.Escape 100D 0",
        "Context.Escape 2022 0", "Context.Escape 2022 1", "Context.Escape 100D 0", "Context.EndScene",
        "Display.Present 1"}},
      {kOddiKindOther,
       {"Context.BeginScene", "Context.Escape 2022 1", "Context.EnableState 1 0", "Context.SetDepthWrite 0",
        "Context.EnableState 1 1", "Context.SetDepthWrite 1", "Context.Escape 100D 0", "Context.Escape 2022 0",
        "Context.Escape 2022 1", "Context.Escape 100D 0", "Context.EndScene", "Display.Present 1"}},
  };
  const std::vector<std::string> markers = {"Context.BeginScene",    "Context.Escape 2022", "Context.EnableState 1 ",
                                            "Context.SetDepthWrite", "Context.Escape 100D", "Context.EndScene",
                                            "Display.Present"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    renderer_.reset();
    ASSERT_NO_FATAL_FAILURE(Start(c.kind));
    renderer_->LoadScene("art/manifest.txt");
    renderer_->DrawPass();  // the first frame warms the textures up
    rec().ClearLog();
    renderer_->DrawPass();
    EXPECT_EQ(Calls(markers), c.layers);
    // The z-buffer off at the start: the ice layer leaves it alone.
    opal3d::GetRenderContext()->EnableState(kOddiStateZBuffer, 0);
    rec().ClearLog();
    renderer_->DrawPass();
    EXPECT_EQ(rec().Count("Context.SetDepthWrite"), 0);
    EXPECT_EQ(rec().Count("Context.EnableState 1 "), 0);
  }
}

TEST_F(ArenaRendererTest, FramesWithoutASceneOrAfterAMovie) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // No scene: no arena, but the 2D layers and the present. Before any scene the bounds
  // are zero: the far plane goes one unit behind the near plane (the origin lies at 0).
  rec().ClearLog();
  renderer_->DrawPass();
  EXPECT_EQ(rec().Count("Context.Escape 2022"), 0);
  EXPECT_EQ(rec().Count("Context.Escape 100D 0"), 1);
  EXPECT_EQ(rec().Count("Display.Present"), 1);
  EXPECT_FLOAT_EQ(renderer_->camera()->GetFarPlane(), 2.0f);
  // A scene without geometry is an empty box: the camera keeps its far plane.
  renderer_->camera()->SetFarPlane(3500.0f);
  renderer_->LoadScene("art/manifest.txt");
  renderer_->UnloadScene();
  renderer_->DrawPass();
  EXPECT_FLOAT_EQ(renderer_->camera()->GetFarPlane(), 3500.0f);
}

// A frame that would show what the window shows already (no scene, no wipe, the 2D
// layer as drawn) is neither drawn nor presented; a change, a window that lost its
// pixels, a wipe or a scene each bring the frames back.
TEST_F(ArenaRendererTest, AStillFrameIsNeitherDrawnNorPresented) {
  ASSERT_NO_FATAL_FAILURE(Start());
  render::Canvas2D& canvas = *renderer_->GetScreenImageStore();
  const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  // The presents of `frames` passes.
  const auto presents = [&](int frames) {
    rec().ClearLog();
    for (int i = 0; i < frames; ++i) renderer_->DrawPass();
    return rec().Count("Display.Present");
  };
  EXPECT_EQ(presents(4), 2) << "a new display: two frames, then none";
  struct Case {
    const char* what;
    std::function<void()> change;
    int presented;  // of the next four frames
  } cases[] = {
      {"nothing", [] {}, 0},
      {"a quad drawn", [&] { canvas.DrawQuad(0.1f, 0.1f, 0.2f, 0.2f, white, 7); }, 2},
      {"moved where it is", [&] { canvas.Move(7, 0.1f, 0.1f); }, 0},
      {"moved", [&] { canvas.Move(7, 0.3f, 0.1f); }, 2},
      {"removed", [&] { canvas.Remove(7); }, 2},
      {"the window uncovered", [&] { renderer_->HandleWindowMessage(nullptr, platform::msg::kPaint, 0, 0); }, 2},
      {"the gamma changed", [&] { renderer_->RequestRepaint(); }, 2},
      {"a wipe (skipped at once by a software device), then the still picture", [&] { renderer_->SetWipe(1); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(presents(4), c.presented);
  }
  // A scene is drawn every frame, and its last frame is replaced once it is gone.
  renderer_->LoadScene("art/manifest.txt");
  EXPECT_EQ(presents(4), 4);
  // Under the loading screen the loaded scene is not drawn, and the frames rest.
  renderer_->SetSceneShown(false);
  EXPECT_EQ(presents(4), 2);
  EXPECT_EQ(rec().Count("Context.Escape 2022"), 0) << "the arena was drawn under the loading screen";
  renderer_->SetSceneShown(true);
  EXPECT_EQ(presents(4), 4);
  renderer_->UnloadScene();
  EXPECT_EQ(presents(4), 2);
  EXPECT_GT(renderer_->still_frames(), 0u);
}

// Step 4 of the pass: a movie draws alone while its flag stays 1; the movie ending by
// itself, or its owner clearing the flag, gives a normal frame in the same pass.
TEST_F(ArenaRendererTest, AMovieDrawsAloneUntilItEndsOrItsOwnerStopsIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  std::atomic<uint8_t> playing{1};
  // A movie that does not open has ended: the flag drops and the pass draws a frame.
  renderer_->PlayMovie("no such movie.avi", &playing);
  rec().ClearLog();
  renderer_->DrawPass();
  EXPECT_EQ(playing.load(), 0);
  EXPECT_EQ(rec().Count("Context.Escape 100D 0"), 1) << "the 2D layers were drawn";

  const std::string movie = std::string(GLACIER_MOVIE_FIXTURES) + "/fixture.avi";
  playing = 1;
  renderer_->PlayMovie(movie.c_str(), &playing);
  ASSERT_TRUE(renderer_->movie()->IsPlaying());
  rec().ClearLog();
  renderer_->DrawPass();
  EXPECT_EQ(playing.load(), 1);
  EXPECT_EQ(rec().Count("Context.Escape 100D 0"), 0) << "nothing but the movie is drawn";
  // The owner clears the flag: the movie stops and this pass draws the frame.
  playing = 0;
  rec().ClearLog();
  renderer_->DrawPass();
  EXPECT_FALSE(renderer_->movie()->IsPlaying());
  EXPECT_EQ(rec().Count("Context.Escape 100D 0"), 1);
  EXPECT_EQ(rec().Count("Display.Present"), 1);

  // Played to its end, the pass finds the movie over and draws the frame itself.
  playing = 1;
  renderer_->PlayMovie(movie.c_str(), &playing);
  ASSERT_TRUE(support::WaitFor([&] {
    rec().ClearLog();
    renderer_->DrawPass();
    return playing.load() == 0;
  }));
  EXPECT_EQ(rec().Count("Context.Escape 100D 0"), 1);
}

TEST_F(ArenaRendererTest, TheFirstFrameAfterALoadWarmsEveryTextureUp) {
  ASSERT_NO_FATAL_FAILURE(Start());
  renderer_->LoadScene("art/manifest.txt");
  for (const char* name : {"ice", "boards", "crowd"}) {
    auto* t = new opal3d::tTexture();
    t->SetName(name);
    ASSERT_NE(opal3d::g_Inventory.Store(opal3d::INVTEX, t, 1), opal3d::kNoIndex);
  }
  ASSERT_TRUE(renderer_->first_frame());
  rec().ClearLog();
  renderer_->DrawPass();
  EXPECT_FALSE(renderer_->first_frame());
  EXPECT_EQ(rec().Count("Context.DrawQuad"), 3);
  rec().ClearLog();
  renderer_->DrawPass();
  EXPECT_EQ(rec().Count("Context.DrawQuad"), 0);
}

TEST_F(ArenaRendererTest, TheFrameTimerWrapsAndStopsWhileInactive) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const uint32_t now = static_cast<uint32_t>(render::HiResTimer::Now());
  // A reading taken 5 ms earlier, across the wrap of the low 32 bits.
  renderer_->set_previous_count(now - 5000u);
  renderer_->DrawPass();
  EXPECT_GE(renderer_->last_frame_ms(), 5.0);
  EXPECT_LT(renderer_->last_frame_ms(), 5000.0);
  renderer_->HandleWindowMessage(nullptr, platform::msg::kActivateApp, 0, 0);
  renderer_->set_previous_count(7);
  renderer_->DrawPass();
  EXPECT_EQ(renderer_->previous_count(), 7u);
}

// The fades: the screen counts as covered in the middle band (and at once on a
// software device, which skips them); a long frame ends a wipe early.
TEST_F(ArenaRendererTest, ScreenWipesFadeAndReportTheScreenCovered) {
  ASSERT_NO_FATAL_FAILURE(Start(kOddiKindOther));
  render::ScreenWipes wipes;
  ASSERT_TRUE(wipes.Load(nullptr));
  std::atomic<int32_t> covered{0};
  wipes.covered = &covered;
  const auto run = [&](uint32_t kind, float seconds) {
    wipes.start = 1;
    wipes.requested = kind;
    wipes.frame_seconds = seconds;
    wipes.Update();
  };
  render::RendererState& state = render::GetRendererState();
  struct Case {
    const char* what;
    uint32_t kind;
    float first;   // seconds of the first frame
    float second;  // seconds of the next
    uint32_t state;
    bool covered;
  } cases[] = {
      {"white, still rising", 1, 0.1f, 0.4f, render::ScreenWipes::kWhiteFade, false},
      {"black, in the covered band", 2, 0.1f, 0.6f, render::ScreenWipes::kBlackFade, true},
      {"kind 3 is the box wipe, which never sets the flag", 3, 0.1f, 0.6f, render::ScreenWipes::kBox, false},
      {"kind 4 or more plays the white fade", 4, 0.1f, 0.6f, render::ScreenWipes::kWhiteFade, true},
      {"a frame over 1.4 s ends it", 1, 0.15f, 1.4f, render::ScreenWipes::kIdle, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    covered = 0;
    wipes.state = render::ScreenWipes::kIdle;
    wipes.progress = 0;
    run(c.kind, c.first);
    wipes.frame_seconds = c.second;
    wipes.Update();
    wipes.Draw();
    EXPECT_EQ(wipes.state, c.state);
    EXPECT_EQ(covered.load() != 0, c.covered);
  }
  // A software device skips the fades and reports the screen covered at once.
  state.software_rendering = 1;
  covered = 0;
  wipes.state = render::ScreenWipes::kIdle;
  run(1, 0.01f);
  EXPECT_EQ(wipes.state, render::ScreenWipes::kIdle);
  EXPECT_EQ(covered.load(), 1);
  wipes.Unload();
  wipes.Unload();
  EXPECT_FALSE(wipes.loaded());
}

}  // namespace
}  // namespace render_test
