// The Graphics settings reach the renderer: a settings run queues one command per key
// on the render-command queue, and after the window thread runs it the arena renderer
// holds every value. The gamma waits for a started renderer.
#include "app/render_queue_settings_sink.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/game_setup.h"
#include "core/object_scripter.h"
#include "core/startup_options.h"
#include "render/player_visuals.h"
#include "render/puck_model.h"
#include "render/stadium.h"
#include "support/arena_queue.h"

namespace app {
namespace {

constexpr const char* kGraphics =
    "[Graphics]\n"
    "texture_detail=0\n"
    "shadow_detail=1\n"
    "stadium_detail=1\n"
    "ice_texture=0\n"
    "puck_glow=0\n"
    "puck_lumitrail=0\n"
    "player_labels=3\n"
    "player_detail=1\n"
    "gamma_level=8\n";

TEST(SettingsRenderSink, GraphicsKeysReachTheRenderer) {
  support::ArenaQueue arena;
  RenderQueueSettingsSink sink;
  const SettingsServices saved = GetSettingsServices();
  SetSettingsServices({&sink, nullptr, nullptr});
  core::tObjectScripter scripter;
  scripter.SetInt("console", 0);
  core::RegisterStartupOptions(scripter);
  core::GameSetup setup;

  // Before the renderer starts: every detail key is queued, the gamma is not.
  EXPECT_FALSE(sink.RendererReady());
  RegisterSettingsKeysFromText(setup, kGraphics);
  EXPECT_EQ(arena.queue().commands().count(), 8u);
  ASSERT_NO_FATAL_FAILURE(arena.Start());
  EXPECT_TRUE(sink.RendererReady());
  // The options menus change the gamma from the game thread once the renderer runs.
  std::thread game([&] { SetGammaLevel(setup.gamma_level, setup); });
  game.join();
  arena.queue().ExecuteQueued();

  render::ArenaRenderer& r = arena.arena();
  const render::PlayerVisuals& visuals = *r.GetPlayerVisuals();
  EXPECT_EQ(render::GetRendererState().texture_detail, 0);
  EXPECT_EQ(visuals.shadowDetail, 1u);
  EXPECT_EQ(r.stadium()->GetDetail(), 1);
  EXPECT_EQ(r.stadium()->GetIceTexture(), 0);
  EXPECT_FALSE(r.GetPuck()->IsGlowEnabled());
  EXPECT_FALSE(r.GetPuck()->IsTrailEnabled());
  EXPECT_EQ(visuals.labelMode, 3u);
  EXPECT_FLOAT_EQ(visuals.detailAreaHigh, 0.4f);
  EXPECT_EQ(support::ArenaQueue::rec().Count("Context.EscapeWithPointer 6 gamma"), 1);
  EXPECT_EQ(support::ArenaQueue::rec().Count("Context.EscapeWithPointer 6 gamma 1.30 1.30 1.30"), 1);

  arena.queue().ReleaseRenderer();
  EXPECT_FALSE(sink.RendererReady());

  core::SetStartupScripter(nullptr);
  SetSettingsServices(saved);
}

}  // namespace
}  // namespace app
