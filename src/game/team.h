#pragma once
// One club during a match: goals, the dressed roster, the six on-ice slots, the
// human controllers bound to it, and its three team clocks.
#include <cstdint>
#include <memory>

#include "game/game_clock.h"
#include "game/team_roster.h"

namespace input {
class Controller;
}

namespace game {

class GoalNet;
class Player;
class Team;

constexpr int kRosterSize = 30;
constexpr int kOnIceSlots = 6;
constexpr int kGoalieSlot = 5;
constexpr int kTeamControllers = 8;

// A human controller bound to a team.
struct TeamController {
  Player* player = nullptr;
  std::uint32_t settings_slot = 0;  // 1..10
  std::uint8_t list_index = 0;
  std::uint8_t tag = 0;
  input::Controller* device = nullptr;
  std::uint8_t active = 0;
};

class Team {
 public:
  explicit Team(std::uint8_t side);
  ~Team();
  Team(const Team&) = delete;
  Team& operator=(const Team&) = delete;

  // Per-frame steps called by the game controller's passes.
  void MovePlayers();
  void StartThink();
  void TeamThink();
  void AIStep();
  void EndFrame();
  void StartClocks();
  void StopClocks();
  void AdvanceClocks();

  Player* PlayerAtPosition(std::int32_t position) const;
  // The player of roster index n on the ice in slot 0..5, or null.
  Player* OnIcePlayer(std::int32_t roster_index) const;
  TeamRosterEntry* RosterEntry(std::int32_t n) const;
  // The first roster entry whose record has the player id and goalie-ness, or -1.
  std::int32_t FindRosterIndex(std::int32_t player_id, bool goalie) const;
  // A computer-steered player of this team took the puck in the on-ice slot.
  void NotePuckSlot(std::int32_t slot);
  // Accepts only roster indices 0..29; anything else is ignored.
  void MarkPenalizedPlayer(std::int32_t flag, std::int32_t roster_index);
  // Drops controller records whose settings slot no longer names this side.
  void PruneControllers();
  void AttachController(std::uint32_t controller, std::uint32_t settings_slot, std::uint8_t tag);
  bool HasHumanController() const { return controller_count > 0; }
  GoalNet* GetOwnNet() const;
  GoalNet* GetOpponentNet() const;
  void LinkFiguresToAnimation();
  // Puts roster entry `roster_index` on the ice in the slot, at the bench door or
  // coming out of the penalty box; null (nothing changed) when the entry is not
  // available on the bench or the player could not be placed. TakeOffIce empties a slot.
  Player* PutOnIce(std::int32_t slot, std::int32_t roster_index, bool from_box = false);
  void TakeOffIce(std::int32_t slot);
  void ClearIce();

  // Steps of the periods, stoppages, faceoffs and penalties.
  void PeriodStart(bool change_ends);
  void EndOfPeriodStep();
  void StartCelebration();
  void ResetStrategyChange();
  void AfterFightStep();
  void LineUpStep();
  void PlaceGoalies();
  void PutNextOnIce();
  void PullGoalie();
  void RecallGoalie();
  bool AllStopped() const;
  bool AllInPlace() const;
  bool IsLineMenuOpen() const;
  void LineUpForFaceoff(std::int32_t x, std::int32_t y, std::int32_t spot);
  void ResetForFaceoff();
  Player* FaceoffTaker() const;
  void WinFaceoff(Player* winner);
  void NoteTouch(Player* player);
  void AgeTouches();
  Player* FirstPlayerBeyond(std::int32_t y) const;
  void FlagIfAnyBeyond(std::int32_t y);
  void SetStoppageFlags();
  void StopSkatersForFight();
  void GiveControllerToSlot(std::int32_t slot);
  void DefenceSkateBackwards();
  void GoalieCommandForIcing();
  bool CanTakePenalty(Player* player) const;
  void AssessPenalty(Player* player, std::int32_t kind);
  void CreditIceTime();
  void AccumulateFatigue();
  void RecoverFatigue();
  void ComputeUnitFatigue();
  void ConsiderLineChange();
  std::int32_t PenaltyCount() const;

  std::uint16_t goals = 0;
  std::uint32_t end_flag = 0;
  std::uint8_t side;
  std::int32_t roster_count = 0;
  TeamRosterEntry* roster[kRosterSize] = {};
  Player* on_ice[kOnIceSlots] = {};
  std::unique_ptr<GameClock> zone_clock;
  std::unique_ptr<GameClock> pressure_clock;
  std::unique_ptr<GameClock> possession_clock;
  TeamController* controllers[kTeamControllers] = {};
  std::uint8_t on_ice_count = 0;
  std::int16_t controller_count = 0;
  Team* opponent = nullptr;
  std::int32_t manpower = 0;
  std::uint16_t change_window = 0;
  std::uint8_t goalie_state = 0;
  // Read by the stoppages: the goalie pull of a delayed penalty and the penalty-shot
  // shooter's slot.
  std::uint8_t delayed_pull = 0;
  std::uint8_t shooter_slot = 255;
};

// The match's two teams (null outside a match).
extern Team* g_Teams[2];

// Fills a team's roster; installed by whoever knows the league (the match runner's
// fixture, later the league database). Without one a team dresses no players.
using RosterSource = void (*)(Team& team);
RosterSource SetRosterSource(RosterSource source);

}  // namespace game
