#include "matchshot/match_scene.h"

#include <array>
#include <vector>

#include "app/app_modes.h"
#include "app/clock_board.h"
#include "core/data_files.h"
#include "game/anim_library.h"
#include "game/skeleton_pose.h"
#include "league/team_texts.h"
#include "opal3d/render_state.h"
#include "render/arena_renderer.h"
#include "simrun/match_runner.h"

namespace matchshot {

namespace {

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
  for (const league::TeamText& t : teams) {
    if (t.teamId == kHomeTeam) home = league::TeamArtStem(t.fileAbbreviation);
    if (t.teamId == kAwayTeam) away = league::TeamArtStem(t.fileAbbreviation);
  }
  return !home.empty() && !away.empty();
}

void LoadArt(render::ArenaRenderer& renderer, const char* name) {
  std::string path;
  if (core::DataFileLocator::ResolvePath(name, path) == 1) renderer.LoadPlayerArt(path.c_str());
}

}  // namespace

MatchScene::MatchScene() = default;

MatchScene::~MatchScene() {
  // The match's figures pose through the renderer's engine: they go first.
  match_.reset();
  if (renderer_) renderer_->Release();
}

bool MatchScene::Start(const SceneOptions& o, std::string& error) {
  renderer_ = std::make_unique<render::ArenaRenderer>();
  if (o.device) renderer_->UseDevice(o.device);
  render::RendererInit init;
  init.driver = o.driver;
  init.width = o.width;
  init.height = o.height;
  renderer_->Init(init);
  if (!opal3d::GetRenderContext()) {
    error = "the render driver " + o.driver + " did not start";
    return false;
  }
  std::string home, away;
  if (!TeamStems(home, away)) {
    error = "the clubs' art names were not found";
    return false;
  }
  renderer_->SetManifestVariable("home", home.c_str());
  renderer_->SetManifestVariable("away", away.c_str());
  renderer_->SetManifestVariable("home_jersey", "home");
  renderer_->SetManifestVariable("away_jersey", "away");
  std::array<uint32_t, 4> homeColours{}, awayColours{};
  std::string colours;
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
  match_ = std::make_unique<simrun::MatchRunner>(runner);
  if (!match_->error().empty()) {
    error = match_->error();
    return false;
  }
  app::BindAnimations(game::g_AnimLibrary, dynamic_cast<const game::ClipLookup*>(game::GetPoseBackend()));
  return true;
}

bool MatchScene::Tick(int tick) {
  if (match_->Over()) return false;
  const uint32_t at = static_cast<uint32_t>(tick) * kTickMs;
  renderer_->SetCameraClock(at);
  match_->Advance();
  if (app::SceneFeed::Gather(frame_)) {
    feed_.Apply(frame_, *renderer_);
    renderer_->SetCameraTarget(frame_.camera);
  }
  renderer_->SetSceneClock(at + kFrameOffsetMs);
  return true;
}

void MatchScene::ReloadScene() {
  renderer_->UnloadScene();
  feed_.Reset();
  renderer_->LoadScene(kManifest);
  LoadArt(*renderer_, "art/players/player_pose.o3d");
}

}  // namespace matchshot
