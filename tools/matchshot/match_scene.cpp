/*
 * Plays one match between two fixed clubs and passes each tick to a renderer through a command
 * queue. Start builds the renderer, hands it to the queue, loads the art and creates the match
 * last. Advance then steps the match while commands gather, and RunQueue executes them after
 * FrameHook has added the clock, lens and view. The hook is static and finds its object through
 * g_HookScene, so one scene at a time can be served. Ticking needs a Start that returned true,
 * because the match does not exist before that.
 */
#include "matchshot/match_scene.h"

#include <array>
#include <chrono>
#include <vector>

#include "app/app_modes.h"
#include "app/clock_board.h"
#include "core/data_files.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/anim_library.h"
#include "game/puck.h"
#include "game/skeleton_pose.h"
#include "league/team_texts.h"
#include "opal3d/render_state.h"
#include "present/match_cameras.h"
#include "render/arena_renderer.h"
#include "render/broadcast_camera.h"
#include "render/camera_pose.h"
#include "render/scene_command_queue.h"
#include "render/scene_commands.h"
#include "simrun/match_runner.h"

namespace matchshot {

namespace {

// These ids pick the clubs' texts and colours as well as the runner's teams, so art and match
// agree.
constexpr int kHomeTeam = 7;
constexpr int kAwayTeam = 5;
constexpr const char* kManifest = "art/manifest.txt";

// The art stems of the two clubs, as the art of their jerseys is named.
bool TeamStems(std::string& home, std::string& away) {
  std::string path;
  if (core::DataFileLocator::ResolvePath(std::string(league::kTeamTextsFile).c_str(), path) != 1) return false;
  std::vector<league::TeamText> teams;
  std::string error;
  if (!league::ReadTeamTexts(path, teams, error)) return false;
  // A club that is not listed leaves its stem as the caller passed it, empty in Start, and the
  // check below then fails.
  for (const league::TeamText& t : teams) {
    if (t.teamId == kHomeTeam) home = league::TeamArtStem(t.fileAbbreviation);
    if (t.teamId == kAwayTeam) away = league::TeamArtStem(t.fileAbbreviation);
  }
  return !home.empty() && !away.empty();
}

// A goal lights the goal lamps, as the render bridge has it in glacier.
int OnGoal(void* /*context*/, core::GameEvent* event) {
  // Only posts the command; the lamps change when the queue next executes.
  if (event && event->type == core::kEvtGoal) render::PostSceneCommand<render::LightGoalLampsCommand>();
  return 0;
}

// A file that cannot be resolved is skipped without an error, so Start goes on without that art.
void LoadArt(render::ArenaRenderer& renderer, const char* name) {
  std::string path;
  if (core::DataFileLocator::ResolvePath(name, path) == 1) renderer.LoadPlayerArt(path.c_str());
}

}  // namespace

// The scene whose clocks and camera the queue's hook sends (one at a time).
MatchScene* g_HookScene = nullptr;

// Defined here, not in the header, because the unique_ptr members point to types the header only
// declares.
MatchScene::MatchScene() = default;

MatchScene::~MatchScene() {
  // The match's figures pose through the renderer's engine: they go first, and the
  // removal of their models runs before the renderer is released.
  match_.reset();
  // The snapshot belonged to the match and is gone with it, so the presentation must drop its
  // plain pointer.
  presentation_.SetScene(nullptr);
  if (queue_) {
    // The hook is removed first, so this last run carries out what is still queued without adding
    // a clock or camera. Release comes before the queue, which owns the renderer, is destroyed.
    queue_->SetPreExecuteHook(nullptr);
    queue_->ExecuteQueued();
    renderer_->Release();
  }
  if (g_HookScene == this) g_HookScene = nullptr;
}

// With neither a valid broadcast pose nor a puck snapshot, only the clock is posted and the lens
// and view stay as they were.
void MatchScene::FrameHook(render::SceneCommandQueue* /*queue*/) {
  MatchScene* scene = g_HookScene;
  if (!scene) return;
  render::PostSceneCommand<render::SetSceneClockCommand>(scene->frame_clock_);
  // The broadcast cameras' pose once valid, else the side camera following the puck,
  // through the same lens and view as glacier's.
  render::CameraPose pose;
  const game::Puck* puck = game::g_Puck;
  if (const present::CameraManager* cameras = present::g_CameraManager; cameras && cameras->pose_valid)
    pose = present::CameraPoseOf(*cameras);
  else if (puck && puck->snapshot)
    pose = render::BroadcastCameraPose(puck->snapshot->x, puck->snapshot->y);
  else
    return;
  // Worked out on each run from the current screen size, so the picture keeps its proportions at
  // any frame size.
  const render::CameraLens lens = render::LensFromFieldOfView(pose.field_of_view, static_cast<float>(opal3d::GetScreenWidth()),
                                                              static_cast<float>(opal3d::GetScreenHeight()));
  render::PostSceneCommand<render::SetCameraLensCommand>(lens.horizontal, lens.vertical);
  const opal3d::Matrix view = render::BuildCameraViewMatrix(pose);
  render::PostSceneCommand<render::SetCameraMatrixCommand>(view.m);
}

bool MatchScene::Start(const SceneOptions& o, std::string& error) {
  auto owned = std::make_unique<render::ArenaRenderer>();
  renderer_ = owned.get();
  // Ownership moves to the queue here; renderer_ stays a plain pointer that is valid as long as
  // the queue lives.
  queue_ = std::make_unique<render::SceneCommandQueue>(std::move(owned));
  g_HookScene = this;
  queue_->SetPreExecuteHook(&MatchScene::FrameHook);
  if (o.device) renderer_->UseDevice(o.device);
  render::RendererInit init;
  init.driver = o.driver;
  init.window = o.window;
  init.width = o.width;
  init.height = o.height;
  renderer_->Init(init);
  // The render context is the test of whether Init worked.
  if (!opal3d::GetRenderContext()) {
    error = "the render driver " + o.driver + " did not start";
    return false;
  }
  std::string home, away;
  if (!TeamStems(home, away)) {
    error = "the clubs' art names were not found";
    return false;
  }
  // The variables are set before LoadScene so that they are in place when the manifest is loaded.
  renderer_->SetManifestVariable("home", home.c_str());
  renderer_->SetManifestVariable("away", away.c_str());
  renderer_->SetManifestVariable("home_jersey", "home");
  renderer_->SetManifestVariable("away_jersey", "away");
  std::array<uint32_t, 4> homeColours{}, awayColours{};
  std::string colours;
  // A missing colours file does not stop the start; the reader is given an empty path.
  if (core::DataFileLocator::ResolvePath(app::kTeamColoursFile, colours) != 1) colours.clear();
  app::ReadTeamColours(colours, kHomeTeam, kAwayTeam, homeColours, awayColours);
  renderer_->SetNameColour(0, homeColours[0]);
  renderer_->SetNameColour(1, awayColours[1]);
  renderer_->LoadScene(kManifest);
  LoadArt(*renderer_, "art/players/player_pose.o3d");
  LoadArt(*renderer_, simrun::kAnimTablePath);

  simrun::RunnerOptions runner;
  runner.frames = o.frames;
  runner.home = kHomeTeam;
  runner.away = kAwayTeam;
  runner.cues = true;
  runner.line_change = 2;
  runner.present = o.cameras;
  // The runner takes ownership of the snapshot; the presentation gets its address first, which is
  // also what scene() returns.
  runner.make_slots = [this]() -> std::unique_ptr<game::SnapshotSlots> {
    auto scene = std::make_unique<render::SceneSnapshot>();
    presentation_.SetScene(scene.get());
    return scene;
  };
  // Lent to the match, so presentation_ must outlive match_; it is declared before it for the same
  // reason.
  runner.presentation = &presentation_;
  match_ = std::make_unique<simrun::MatchRunner>(runner);
  if (!match_->error().empty()) {
    error = match_->error();
    return false;
  }
  if (core::g_EvtMan) core::g_EvtMan->Subscribe(&OnGoal, nullptr, 65, core::kListenRenderBridge);
  app::BindAnimations(game::g_AnimLibrary, dynamic_cast<const game::ClipLookup*>(game::GetPoseBackend()));
  return true;
}

bool MatchScene::Tick(int tick) {
  if (!Advance(tick)) return false;
  RunQueue();
  return true;
}

// Tick 1 posts camera clock 33 and leaves 50 for the hook, tick 2 posts 66 and leaves 83. The
// camera clock is posted before the match advances, so it stands in the queue ahead of that tick's
// commands.
bool MatchScene::Advance(int tick) {
  if (match_->Over()) return false;
  const uint32_t at = static_cast<uint32_t>(tick) * kTickMs;
  render::PostSceneCommand<render::SetCameraClockCommand>(at);
  match_->Advance();
  frame_clock_ = at + kFrameOffsetMs;
  return true;
}

void MatchScene::RunQueue() { queue_->ExecuteQueued(); }

// Works on the renderer directly, not through the queue, and counts on the manifest variables from
// Start. The animation table is not loaded again.
MatchScene::ReloadSeconds MatchScene::ReloadScene() {
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  };
  ReloadSeconds out;
  const Clock::time_point start = Clock::now();
  renderer_->UnloadScene();
  const Clock::time_point unloaded = Clock::now();
  renderer_->LoadScene(kManifest);
  const Clock::time_point loaded = Clock::now();
  LoadArt(*renderer_, "art/players/player_pose.o3d");
  out.unload = seconds(start, unloaded);
  out.scene = seconds(unloaded, loaded);
  out.pose_art = seconds(loaded, Clock::now());
  return out;
}

}  // namespace matchshot
