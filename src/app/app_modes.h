#pragma once
// The application modes: the game subsystems built at start-up and taken down at
// shutdown, and the mode switch at the start of every tick that leaves the current
// mode (0 start or quit, 1 a match, 2 the front end) and enters the requested one,
// building a match at game start and tearing it down at game end. The orders matter:
// later steps use what earlier steps built.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/ports.h"
#include "game/match_services.h"
#include "present/camera_requests.h"
#include "render/scene_entities.h"
#include "render/scene_snapshot.h"

namespace league {
class EvtManEventSource;
class PathResolver;
}  // namespace league
namespace matchlink {
class LeagueMatchSource;
}
namespace game {
class AnimLibrary;
class ClipLookup;
}  // namespace game
namespace render {
class SceneSnapshot;
}  // namespace render

namespace app {

class App;
class ControllerInputPort;
class SettingsShellPort;

// The match's presentation until the rest of the broadcast subsystems exist: the camera
// requests reach the camera manager, the scene calls the match's scene entities and the
// replay manager records each live frame (the skate-out and faceoff cues come from the
// director's script).
class PresentationStandIn final : public present::CameraPresentation {
 public:
  void CaptureFrame() override;
  bool PauseMenuIsOpen() const override;
  // While a wipe covers the screen, and on the frame a start press skipped a replay
  // clip, the pause input is held: one press skips the clip and opens no pause.
  bool InputHeld() const override;
};

// The scene's answers with the league's jersey numbers (from the roster slots of the
// current game's teams).
class LeagueSceneSource final : public render::SceneMatchSource {
 public:
  bool Caption(uint32_t side, uint32_t roster_slot, render::RosterCaption& out) const override;
};

class GameModes : public ModesPort {
 public:
  // The jersey names by jersey value (above 3 counts as 3).
  static constexpr std::array<const char*, 4> kJerseyNames = {"home", "away", "alt1", "alt2"};
  static constexpr std::size_t kTeamNameCapacity = 16;

  GameModes(App& app, ControllerInputPort& input, SettingsShellPort& settings);
  ~GameModes() override;

  void CreateGameSubsystems() override;
  void DestroyGameSubsystems() override;
  // Flags the goal when a match is in live play; the log says which it was.
  void ForceGoal(int side) override;
  void SwitchMode() override;
  void StopFrontEndDisplay() override;

  void GameStart();
  void GameEnd();

  // The match's team names as the renderer's manifest reads them.
  const char* home_name() const { return home_name_.data(); }
  const char* away_name() const { return away_name_.data(); }

 private:
  void EnterMatch();
  void LeaveMatch(int32_t requested);
  void EnterFrontEnd();
  void InstallMatchServices();
  void RemoveMatchServices();

  App& app_;
  ControllerInputPort& input_;
  SettingsShellPort& settings_;
  std::unique_ptr<league::PathResolver> league_paths_;
  std::unique_ptr<league::EvtManEventSource> league_bus_;
  std::unique_ptr<matchlink::LeagueMatchSource> match_source_;
  std::unique_ptr<render::SceneSnapshot> slots_;
  PresentationStandIn presentation_;
  LeagueSceneSource scene_source_;
  game::MatchPresentation* saved_presentation_ = nullptr;
  game::LeagueRules* saved_rules_ = nullptr;
  bool services_installed_ = false;
  std::array<char, kTeamNameCapacity> home_name_{};
  std::array<char, kTeamNameCapacity> away_name_{};
  bool animations_bound_ = false;  // the once-per-run binding of the first match
};

// The art file name + ".o3d" found by the data-file locator, checked and its animation
// table loaded into the animation library; a file that cannot be read or is broken ends
// the program through FatalLoadError.
void LoadPlayerArt(const std::string& name);
// Logs the text, shows it in a box captioned "Hockey Loading Error" where a display
// exists, and ends the process with exit code 3.
[[noreturn]] void FatalLoadError(const std::string& text);

// Binds every animation record of actions 1-160 to its clip: through the engine's clips
// where they hold it, else by the clip name table (the record then times, loops and fires
// events without a skeleton clip).
struct BoundAnimations {
  int records = 0;
  int engine = 0;  // of them, bound to an engine clip
};
BoundAnimations BindAnimations(game::AnimLibrary& library, const game::ClipLookup* clips);

// The local time as the 24-character "Www Mmm dd hh:mm:ss yyyy" text (C locale).
std::string ClockText();

}  // namespace app
