#pragma once
// One side of a quick-simulated game: the team's dressed players with their status,
// its line-up mapped onto lines and special units, the players on the ice this step,
// the penalty box and the ratings recomputed every step from the players on the ice.
#include <array>
#include <cstdint>
#include <span>

#include "league/records.h"

namespace league {

class GameSimulator;
class League;

// Status bits of a roster entry. A player goes on only when his status is exactly
// kSimAvailable.
inline constexpr std::uint8_t kSimAvailable = 1, kSimOnIce = 2, kSimInjured = 4, kSimMinor = 16, kSimMajor = 64;
inline constexpr std::uint8_t kNoPlace = 255;  // a line-up place without a roster player
inline constexpr int kNoPlayer = -1;

struct SimRosterEntry {
  SkaterRecord* skater = nullptr;  // exactly one of the two is set for a used entry
  GoalieRecord* goalie = nullptr;
  std::uint8_t status = 0;
  std::uint8_t position = kNoPlace;  // on-ice position, 255 none
  // Looked up once per game: the skater's line of this match and his season fights
  // (0 without a season line, as in an exhibition).
  SkaterGameLine* gameLine = nullptr;
  int seasonFights = 0;

  bool IsGoalie() const { return goalie != nullptr; }
  int PlayerId() const;
};

struct PenaltyTimer {
  int index = kNoPlayer;  // roster index
  int steps = 0;          // steps remaining
};

// On-ice role codes: 0-2 forwards, 3-4 defence, 5 goalie, 7-8 the two forwards of a
// team one short, 9 the one forward of a team two short, 12 a position not filled.
inline constexpr std::uint32_t kRoleUnfilled = 12;

class TeamSimulator {
 public:
  static constexpr int kRosterSize = 30, kPlaceCount = 45, kPositions = 6, kSkaterPositions = 5;
  static constexpr int kGoaliePosition = 5;
  static constexpr int kFightTimer = 2;

  TeamSimulator(GameSimulator& game, bool firstTeam);

  // Builds the team for one game: record is the team's master record, slotTeam the id
  // its line and roster slots carry (60 for a team's second identity).
  void Setup(const TeamRecord& record, int slotTeam);
  void ReleaseRoster();
  // The roster entry of that player whose goalie-ness equals the flag; -1 when none.
  int FindRosterIndex(int playerId, bool wantGoalie) const;
  void StartShift();
  void EndShift();
  void ComputeRatings();
  void ComputeStepCounts(int stepsPerPeriod);
  void ChooseUnits();
  void UpdateBox();
  void SendToBox(int index, bool major);
  void MaybeChangeGoalie(int step);

  // The events this side builds (quick_sim_events.cpp).
  void MakeShot();
  void MakeBreakaway();
  // checkedId 0: the checked player is drawn from the opponent's skaters on the ice.
  void MakeCheck(int checkedId);

  // Fields the simulator and its events read.
  bool firstTeam;
  int manpower = 0;
  std::array<int, kPositions> onIce{};
  std::array<std::uint32_t, kPositions> roles{};
  std::array<SimRosterEntry, kRosterSize> roster{};
  int rosterCount = 0;
  int injuredCount = 0;
  int boxCount = 0;
  std::array<PenaltyTimer, 3> timers{};
  int situation = 4;
  std::array<std::uint8_t, kPlaceCount> lines{};
  const TeamRecord* teamRecord = nullptr;
  int slotTeam = 0;
  int forwardLine = 0, defencePair = 0, penaltyKillUnit = 0, powerPlayUnit = 0;
  int disciplineRating = 0, attackRating = 0, fightRating = 0;
  int shotCount = 0, checkCount = 0, breakawayCount = 0;
  int goalieChanged = 0, goalieChangeStep = 0;
  TeamSimulator* opponent = nullptr;
  GameSimulator* game;
  int pressure = 0;
  float teamFactor = 1.0f;

  // The roster index held by a line-up place (1-45); 255 when empty.
  std::uint8_t AtPlace(int place) const;
  std::uint8_t& AtPlace(int place);
  // The roster entry at an on-ice position, or null when the position is empty.
  const SimRosterEntry* OnIce(int position) const;
  // The goalie on the ice (position 5 holding a goalie), or null.
  const SimRosterEntry* GoalieOnIce() const;
  // Goals of this side and of the other in the game tables.
  int Goals() const;
  // The side word of this team's events: 1 for the second (home) team, 0 for the first.
  std::int32_t SideWord() const;

 private:
  int LinePlaceForRole(std::uint32_t role) const;
  int SubstituteFor(std::uint32_t role) const;
  void PostShift(const SimRosterEntry& e, int kind) const;
  bool lineChange_ = false;
};

// Line-up places (line-slot numbers) in line-array order.
inline constexpr std::array<std::uint8_t, TeamSimulator::kPlaceCount> kSimPlaces = {
    2,  1,  3,  4,  5,  6,                           // one-line unit: forwards, defence, goalie
    26, 25, 27, 28, 29,                              // power-play unit 1 (3 forwards, 2 defence)
    31, 30, 32, 33, 34,                              // power-play unit 2
    36, 35, 37, 38,                                  // penalty-kill unit 1 (2 forwards, 2 defence)
    40, 39, 41, 42,                                  // penalty-kill unit 2
    8,  7,  9,  11, 10, 12, 14, 13, 15, 17, 16, 18,  // forward lines 1-4
    19, 20, 21, 22, 23, 24,                          // defence pairs 1-3
    43, 44, 45,                                      // goalies: current, backup, third
};


// A weight: (team, roster index) -> integer; never below 0 when the draw uses it.
using SimWeight = int (*)(const TeamSimulator& team, int index);
int ScorerWeight(const TeamSimulator& team, int index);
int ShotWeight(const TeamSimulator& team, int index);
int BreakawayWeight(const TeamSimulator& team, int index);
int CheckerWeight(const TeamSimulator& team, int index);
int UniformSkaterWeight(const TeamSimulator& team, int index);
int PenaltyWeight(const TeamSimulator& team, int index);
int FightWeight(const TeamSimulator& team, int index);
int InjuryWeight(const TeamSimulator& team, int index);

// A weighted draw among the team's skaters on the ice (positions 0-4): the roster
// index, or -1 when no filled position has a positive weight. Players in `exclude`
// count with weight 0. rounds, when given, receives the number of draws made.
int PickWeightedPlayer(const TeamSimulator& team, SimWeight weight, std::span<const int> exclude = {},
                       int* rounds = nullptr);

}  // namespace league
