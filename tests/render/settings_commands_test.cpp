// The settings rows of the render commands: each is queued from a second thread, runs on
// the arena renderer over the recording driver, and leaves its value in the part that
// draws with it (texture detail clamped to 0..2, the gamma escape on the driver).
#include "render/settings_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "render/player_visuals.h"
#include "render/puck_model.h"
#include "render/renderer_state.h"
#include "render/scene_command_queue.h"
#include "render/scene_commands.h"
#include "render/stadium.h"
#include "support/arena_queue.h"

namespace render {
namespace {

// The rows share one arena and run in order, so a setting made by one row is still in force in the
// next.
TEST(SettingsCommands, RowsReachTheRenderer) {
  support::ArenaQueue arena;
  // A fatal failure inside Start would only leave Start itself; the wrapper ends the test too,
  // before the renderer is used.
  ASSERT_NO_FATAL_FAILURE(arena.Start());
  ArenaRenderer& r = arena.arena();
  PlayerVisuals& visuals = *r.GetPlayerVisuals();
  // A row is split in two because post runs on another thread, while check runs on the test's own
  // thread once the queue has been executed.
  struct Case {
    const char* what;
    std::function<void()> post;  // on the producer thread
    std::function<void()> check;
  };
  // Order matters in this table: "trail stays off" relies on the row before it having switched the
  // trail off. Both gamma rows fit 0.5 + 0.1 x level: level 7 gives 1.20, and 40 is held to 10,
  // which gives 1.50.
  const Case cases[] = {
      {"texture detail below the range", [] { PostSceneCommand<SetTextureDetailCommand>(-3); },
       [] { EXPECT_EQ(GetRendererState().texture_detail, 0); }},
      {"texture detail above the range", [] { PostSceneCommand<SetTextureDetailCommand>(7); },
       [] { EXPECT_EQ(GetRendererState().texture_detail, 2); }},
      {"texture detail in the range", [] { PostSceneCommand<SetTextureDetailCommand>(1); },
       [] { EXPECT_EQ(GetRendererState().texture_detail, 1); }},
      {"stadium detail", [] { PostSceneCommand<SetStadiumDetailCommand>(1); },
       [&] {
         EXPECT_EQ(r.stadium()->GetDetail(), 1);
         EXPECT_FALSE(r.stadium()->IsFullDetail());
       }},
      {"flat ice", [] { PostSceneCommand<SetIceTextureCommand>(0); },
       [&] { EXPECT_EQ(r.stadium()->GetIceTexture(), 0); }},
      {"shadow detail 3 is full shadows", [] { PostSceneCommand<SetShadowDetailCommand>(3); },
       [&] {
         EXPECT_EQ(visuals.shadowDetail, 3u);
         EXPECT_EQ(visuals.fullShadows, 1);
       }},
      {"shadow detail 1", [] { PostSceneCommand<SetShadowDetailCommand>(1); },
       [&] {
         // The row before left fullShadows at 1, so this also proves that a lower level clears the
         // flag.
         EXPECT_EQ(visuals.shadowDetail, 1u);
         EXPECT_EQ(visuals.fullShadows, 0);
       }},
      {"player detail 1", [] { PostSceneCommand<SetPlayerDetailCommand>(1); },
       [&] {
         EXPECT_FLOAT_EQ(visuals.detailAreaLow, 0.01f);
         EXPECT_FLOAT_EQ(visuals.detailAreaHigh, 0.4f);
         EXPECT_EQ(visuals.lodBias, -1);
       }},
      {"player detail out of the table draws as 3", [] { PostSceneCommand<SetPlayerDetailCommand>(9); },
       [&] {
         // Level 9 must give a high area of 0.1 and a bias of 1. The previous row left 0.4 and -1,
         // so a command that was merely ignored would fail here.
         EXPECT_FLOAT_EQ(visuals.detailAreaHigh, 0.1f);
         EXPECT_EQ(visuals.lodBias, 1);
       }},
      {"puck glow and trail off",
       [] {
         PostSceneCommand<SetPuckGlowCommand>(0);
         PostSceneCommand<SetLumitrailCommand>(0);
       },
       [&] {
         // Both commands were posted before a single ExecuteQueued, so one call has to run
         // everything that is waiting.
         EXPECT_FALSE(r.GetPuck()->IsGlowEnabled());
         EXPECT_FALSE(r.GetPuck()->IsTrailEnabled());
       }},
      {"puck glow on, trail stays off", [] { PostSceneCommand<SetPuckGlowCommand>(2); },
       [&] {
         // The posted value was 2, so the glow is not limited to a setting of exactly 1.
         EXPECT_TRUE(r.GetPuck()->IsGlowEnabled());
         EXPECT_FALSE(r.GetPuck()->IsTrailEnabled());
       }},
      {"player labels", [] { PostSceneCommand<SetPlayerLabelsCommand>(2); }, [&] { EXPECT_EQ(visuals.labelMode, 2u); }},
      {"gamma level 7", [] { PostSceneCommand<SetGammaCommand>(7); },
       [] { EXPECT_EQ(support::ArenaQueue::rec().Count("Context.EscapeWithPointer 6 gamma 1.20 1.20 1.20"), 1); }},
      {"gamma level past 10 is 10", [] { PostSceneCommand<SetGammaCommand>(40); },
       [] { EXPECT_EQ(support::ArenaQueue::rec().Count("Context.EscapeWithPointer 6 gamma 1.50 1.50 1.50"), 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::thread producer(c.post);
    // Joining first guarantees that the posts are complete before the queue runs, and that no
    // other thread is posting while the checks read the renderer.
    producer.join();
    arena.queue().ExecuteQueued();
    c.check();
  }
}

// The stand-in renderer has no stadium, players or puck: the settings pass it by.
TEST(SettingsCommands, WithoutASceneDoNothing) {
  SceneCommandQueue queue;
  // The renderer state is shared by the whole process, so a copy is kept and written back at the
  // end; otherwise a value changed here could leak into later tests.
  const RendererState saved = GetRendererState();
  PostSceneCommand<SetStadiumDetailCommand>(0);
  PostSceneCommand<SetIceTextureCommand>(0);
  PostSceneCommand<SetShadowDetailCommand>(0);
  PostSceneCommand<SetPlayerDetailCommand>(0);
  PostSceneCommand<SetPuckGlowCommand>(0);
  PostSceneCommand<SetLumitrailCommand>(0);
  PostSceneCommand<SetGammaCommand>(3);
  queue.ExecuteQueued();
  // A command that finds nothing to act on must still be taken off the queue, not left waiting for
  // a scene.
  EXPECT_EQ(queue.commands().count(), 0u);
  GetRendererState() = saved;
}

}  // namespace
}  // namespace render
