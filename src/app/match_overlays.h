#pragma once
// The broadcast captions of a match for the presentation port: the overlay manager (made
// once with the game subsystems), its task "Overlay Manager" from game start to game end,
// the overlay layout file, the overlay language table, and the info boxes (made with the
// manager; initialised, subscribed, unsubscribed and shut down by game start and end).
#include <chrono>
#include <cstdint>
#include <memory>

#include "present/info_boxes.h"
#include "present/overlay_art.h"
#include "present/overlay_language.h"
#include "present/overlay_manager.h"

namespace core {
class Task;
}  // namespace core

namespace app {

// What the program's info boxes reach: the pause events open the pause menu, and event 196
// shows the box the colour commentary's latest remark names.
present::InfoBoxHooks ProgramInfoBoxHooks();
// The pause menu's close: the box it covered comes back.
void RepostSavedInfoBox();

class MatchOverlays {
 public:
  ~MatchOverlays();

  void CreateManager();
  void DeleteManager();
  void CreateTask();
  void DestroyTask();
  void LoadLayout(const char* path);
  void FreeLayout();
  void Clear(bool keep_saved_box);
  // The overlay art: made at start-up and deleted at shutdown; each game start loads the
  // match's logos, pictures and fonts into the 2D canvas and draws the loading screen,
  // and game end takes the overlay's entries off the canvas and releases the art.
  void CreateArt();
  void DeleteArt();
  void LoadArt();
  void DrawLoadingScreen();
  void FreeArt();
  // The loading screen stays up at least this long from its drawing (the scene loads in
  // a fraction of a second, too short to read the line-ups): the overlay manager's task,
  // whose first frame takes it off, is made only once the time has passed.
  static constexpr std::chrono::milliseconds kLoadingScreenHold{2500};
  // The info boxes: the score box, the line-coach views and the fight's bars with their
  // tasks, from game start to game end.
  void InitInfoBoxes();
  void ShutdownInfoBoxes();
  present::InfoBoxes* info_boxes() { return info_boxes_.get(); }
  present::ScoreBox* score_box() { return info_boxes_ ? info_boxes_->score_box() : nullptr; }
  void CreateLanguage();
  bool HasLanguage() const { return language_.loaded(); }
  void DeleteLanguage();
  void Subscribe();
  void Unsubscribe();

  present::OverlayManager* manager() { return manager_.get(); }

 private:
  std::unique_ptr<present::OverlayManager> manager_;
  std::unique_ptr<present::InfoBoxes> info_boxes_;
  core::Task* task_ = nullptr;
  std::chrono::steady_clock::time_point loading_shown_at_{};
  bool loading_shown_ = false;
  present::OverlayLanguage language_;
  std::unique_ptr<present::OverlayArt> art_;
};

}  // namespace app
