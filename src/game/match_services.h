#pragma once
// What the match needs of the subsystems above and beside it: the network's command
// channel, the league's tie rule, and the presentation (replay snapshot, info boxes,
// cameras, pause menu, the render bridge's input hold, the puck highlight). Their
// owners install implementations at start-up; with none installed the match runs
// headless and each call does nothing (or answers "no"). The network role is read
// from core/play_state.h.
#include <cstdint>

#include "core/evt_man.h"
#include "core/play_state.h"

namespace game {

class MatchNetwork {
 public:
  virtual ~MatchNetwork() = default;
  // NetGame::Command: the only way the match sends anything over the network.
  virtual void Command(std::int32_t code, std::int32_t argument) = 0;
  // NetGame::Command with a game event (the teams' line commands 19 and 20).
  virtual void SendEvent(std::int32_t /*code*/, const core::GameEvent& /*event*/) {}
};

class LeagueRules {
 public:
  virtual ~LeagueRules() = default;
  // True when the league lets a game end tied after overtime.
  virtual bool TiesAllowed() const = 0;
  // The penalties called so far in this match: the minor and major penalties of both
  // teams' game statistics.
  virtual std::int32_t PenaltiesCalled() const { return 0; }
  // The injuries of this match so far of the team on a league side (0 away, 1 home).
  virtual std::int32_t Injuries(std::int32_t league_side) const {
    (void)league_side;
    return 0;
  }
};

class MatchPresentation {
 public:
  virtual ~MatchPresentation() = default;
  // Replay manager: frame ring, listeners and tasks; one frame record per live frame.
  virtual void ReplayInit() {}
  // Its end with the match: the listeners and tasks go while the scheduler that runs them
  // still exists.
  virtual void ReplayShutdown() {}
  virtual void CaptureFrame() {}
  virtual core::ReplayState ReplayState() const { return core::ReplayState::kLive; }
  // Move the scene entities to the poses in the live snapshot.
  virtual void ApplyPlayers() {}
  virtual void ApplyOfficial() {}
  virtual void ApplyPuck() {}
  virtual void ApplyNets() {}
  virtual void ClearSavedInfoBox() {}
  virtual void UseSettingsCamera() {}
  // Asks for the camera of that name (hashed by the presentation) in a mode.
  virtual void RequestCamera(const char* name, std::int32_t mode) {
    (void)name;
    (void)mode;
  }
  // Asks for the fight view of the two fighters (roster indices); the hash of a
  // camera name as the camera requests of events carry it (0 without cameras).
  virtual void RequestFightCamera(std::int32_t a, std::int32_t b) {
    (void)a;
    (void)b;
  }
  virtual std::uint32_t CameraNameHash(const char* name) {
    (void)name;
    return 0;
  }
  // Throws away the replay clip being recorded (a faceoff starts fresh play).
  virtual void DeleteReplayClip() {}
  virtual bool PauseMenuIsOpen() const { return false; }
  // True while the render bridge holds input (a wipe or a movie is running).
  virtual bool InputHeld() const { return false; }
  virtual void SetPuckHighlight(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                std::uint32_t) {}
  virtual void ClearPuckHighlight() {}
  // The rink point (whole units) of the PUCK node of the puck carrier's posed figure.
  // False when no figure was projected; the carried puck then follows the stick point.
  virtual bool ProjectFigurePuckNode(std::int32_t& x, std::int32_t& y) {
    (void)x;
    (void)y;
    return false;
  }
  // Asks the application to return to the front end (a key ended a demonstration game).
  virtual void RequestFrontEnd() {}
};

class GameController;

// The two cues the broadcast director gives the rules: the opening skate-out starts,
// and each held faceoff is released on its first frame. Without them the skate-out
// and every held faceoff wait out their long fallback clocks. Posted once a frame by
// whoever stands in for the director.
class PresentationCues {
 public:
  void Post(const GameController& controller);

 private:
  bool skate_out_cued_ = false;
  bool release_cued_ = false;
};

// Installers return the previous implementation; null uninstalls.
MatchNetwork* SetMatchNetwork(MatchNetwork* network);
LeagueRules* SetLeagueRules(LeagueRules* rules);
MatchPresentation* SetMatchPresentation(MatchPresentation* presentation);

// Accessors with the headless answers when nothing is installed.
void NetCommand(std::int32_t code, std::int32_t argument);
void NetSendEvent(std::int32_t code, const core::GameEvent& event);
bool LeagueAllowsTies();
std::int32_t LeaguePenaltiesCalled();
std::int32_t LeagueInjuries(std::int32_t league_side);
MatchPresentation& Presentation();

}  // namespace game
