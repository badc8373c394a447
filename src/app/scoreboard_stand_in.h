#pragma once
// The presentation port until the broadcast presentation exists: of all it will do, only
// the arena scoreboard is stood in for. While started, a task of the match publishes the
// period, the clock and both teams' goals into the scoreboard snapshot every tick (shown
// 1, names the teams' abbreviations) and tells the listener what changed.
#include <cstdint>
#include <memory>

#include "app/match_overlays.h"
#include "app/ports.h"
#include "present/director.h"
#include "present/match_cameras.h"
#include "present/replay_manager.h"
#include "present/story_lines.h"
#include "render/scoreboard_snapshot.h"

namespace core {
class Task;
}

namespace app {

class ScoreboardStandInPort final : public PresentationPort {
 public:
  explicit ScoreboardStandInPort(render::ScoreboardSnapshot& snapshot) : snapshot_(snapshot) {}
  ~ScoreboardStandInPort() override;

  void StartScoreboard() override;
  void SetScoreboardListener(ScoreboardListener* listener) override { listener_ = listener; }
  void StopScoreboard() override;
  // The broadcast cameras over the drawn scene (the snapshot entries when the match has no
  // scene entities); the director cues their shots.
  void CreateCameraManager() override;
  void DeleteCameraManager() override;
  // The broadcast director and its task "Director Exe".
  void CreateDirector() override;
  void DeleteDirector() override;
  void CreateDirectorTask() override;
  void DestroyDirectorTask() override;
  // The story lines: made with the game subsystems, started at each game start after the
  // director.
  void CreateStoryLines() override;
  void StartStoryLines() override;
  // With the game subsystems: their script lives on the core heap, which goes after them.
  void DeleteStoryLines() override;
  // The replay manager at game end, and its state for the mode switch.
  void ReplayShutdown() override { present::GetReplayManager().Shutdown(); }
  void StopReplayClip() override { present::GetReplayManager().StopClip(); }
  void StopManualReplay() override { present::GetReplayManager().StopManualReplay(); }
  core::ReplayState ReplayState() override { return present::GetReplayManager().state(); }

  // The broadcast captions: the overlay manager and its task, the layout, the overlay
  // texts, and the stand-in requests of the info boxes.
  void CreateOverlayManager() override { overlays_.CreateManager(); }
  void DeleteOverlayManager() override { overlays_.DeleteManager(); }
  void CreateOverlayManagerTask() override { overlays_.CreateTask(); }
  void DestroyOverlayManagerTask() override { overlays_.DestroyTask(); }
  void LoadOverlayLayout(const char* path, int, int) override { overlays_.LoadLayout(path); }
  void FreeOverlayLayout() override { overlays_.FreeLayout(); }
  void ClearOverlays(int keep_saved_box) override { overlays_.Clear(keep_saved_box != 0); }
  // The overlay art and the loading screen.
  void CreateOverlayArt() override { overlays_.CreateArt(); }
  void DeleteOverlayArt() override { overlays_.DeleteArt(); }
  void LoadOverlayArt() override { overlays_.LoadArt(); }
  void DrawLoadingScreen() override { overlays_.DrawLoadingScreen(); }
  void FreeOverlayArt() override { overlays_.FreeArt(); }
  // Of the info boxes, only the score box (with its stand-in messages) until they exist.
  void InitInfoBoxes() override { overlays_.CreateScoreBox(); }
  void ShutdownInfoBoxes() override { overlays_.DeleteScoreBox(); }
  void CreateOverlayLanguage() override { overlays_.CreateLanguage(); }
  bool HasOverlayLanguage() override { return overlays_.HasLanguage(); }
  void DeleteOverlayLanguage() override { overlays_.DeleteLanguage(); }
  void SubscribeInfoBoxes() override { overlays_.Subscribe(); }
  void UnsubscribeInfoBoxes() override { overlays_.Unsubscribe(); }

  // One publication from the game's state, calling the listener for what changed.
  void Publish();

 private:
  static void Step(void* port, uint32_t argument, uint32_t frame);

  render::ScoreboardSnapshot& snapshot_;
  ScoreboardListener* listener_ = nullptr;
  core::Task* task_ = nullptr;
  render::ScoreboardValues values_;
  present::MatchCameras cameras_;
  std::unique_ptr<present::Director> director_;
  std::unique_ptr<present::StoryLines> stories_;
  MatchOverlays overlays_;
};

}  // namespace app
