#pragma once
// The program's presentation port: the broadcast cameras, the director and the story
// lines, the replays, the captions with the info boxes and the overlay art, and the arena
// scoreboard's data, which the clock board starts and stops and whose changes it hears.
#include <cstdint>
#include <memory>

#include "app/match_overlays.h"
#include "app/ports.h"
#include "present/director.h"
#include "present/match_cameras.h"
#include "present/replay_manager.h"
#include "present/scoreboard.h"
#include "present/story_lines.h"
#include "render/scoreboard_snapshot.h"

namespace core {
class Task;
}

namespace app {

class BroadcastPresentationPort final : public PresentationPort {
 public:
  explicit BroadcastPresentationPort(render::ScoreboardSnapshot& snapshot) : snapshot_(snapshot), scoreboard_(snapshot) {}
  ~BroadcastPresentationPort() override;

  void StartScoreboard() override;
  void SetScoreboardListener(ScoreboardListener* listener) override;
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
  // texts.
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
  // The info boxes, their overlay language table and their listener.
  void InitInfoBoxes() override { overlays_.InitInfoBoxes(); }
  void ShutdownInfoBoxes() override { overlays_.ShutdownInfoBoxes(); }
  void CreateOverlayLanguage() override { overlays_.CreateLanguage(); }
  bool HasOverlayLanguage() override { return overlays_.HasLanguage(); }
  void DeleteOverlayLanguage() override { overlays_.DeleteLanguage(); }
  void SubscribeInfoBoxes() override { overlays_.Subscribe(); }
  void UnsubscribeInfoBoxes() override { overlays_.Unsubscribe(); }

  present::Scoreboard& scoreboard() { return scoreboard_; }

 private:
  render::ScoreboardSnapshot& snapshot_;
  present::Scoreboard scoreboard_;
  present::MatchCameras cameras_;
  std::unique_ptr<present::Director> director_;
  std::unique_ptr<present::StoryLines> stories_;
  MatchOverlays overlays_;
};

}  // namespace app
