#pragma once
// One club during a match: goals, the dressed roster taken from the league's game
// tables, the line-up map from line-up places to roster entries, the coach's three
// strategy rows, the six on-ice slots, the human controllers bound to it, its
// penalty queue and its three team clocks; and the line-up positions that decide who
// plays in each on-ice slot.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/game_clock.h"
#include "game/team_roster.h"

namespace core {
class GameEvent;
}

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
constexpr int kLineupPlaces = 45;
constexpr int kUnitCount = 11;
constexpr std::uint8_t kEmptyPlace = 255;

// Line positions of on-ice players.
enum LinePosition : std::int32_t {
  kCentre = 0,
  kLeftWing = 1,
  kRightWing = 2,
  kLeftDefence = 3,
  kRightDefence = 4,
  kGoaliePosition = 5,
  kExtraAttacker = 6,
  kShortForward1 = 7,
  kShortForward2 = 8,
  kLoneForward = 9,
};

// Unit choices: power-play units, penalty-kill units, forward lines, defence pairs.
enum UnitChoice : std::int32_t {
  kPowerPlay1 = 0,
  kPowerPlay2 = 1,
  kPenaltyKill1 = 2,
  kPenaltyKill2 = 3,
  kForwardLine1 = 4,
  kForwardLine4 = 7,
  kDefencePair1 = 8,
  kDefencePair3 = 10,
};

// One coaching row, decoded from a coach record word: bits 0-1, 2, 3, 4-5, 6-7,
// 8-9 and 10-11.
struct StrategyRow {
  std::uint8_t values[7] = {};
  static StrategyRow Decode(std::uint32_t word);
};

// The team's penalties: the four counters and the lists (completed by the penalty
// issue; this record holds what the slots read).
struct PenaltyQueue {
  void Init() { Clear(); }
  void Clear() { pendingMinors = pendingMajors = servingMajors = servingMinors = 0; }
  std::int32_t pendingMinors = 0;
  std::int32_t pendingMajors = 0;
  std::int32_t servingMajors = 0;
  std::int32_t servingMinors = 0;
};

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
  // Builds the side's team from the installed match league (the stand-in league
  // when none is installed): roster, line-up map, strategy rows, injuries, clocks.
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

  // The on-ice player with the line position, or null.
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

  // Rosters (team_roster.cpp, team.cpp).
  void UseSingleLineUp();
  void RefreshInjuries();
  std::int32_t SkaterStrength() const;
  std::int32_t GetClockAValue() const { return zone_clock->GetValue(); }
  std::int32_t GetClockBValue() const { return possession_clock->GetValue(); }
  bool GoaliePulled() const;
  bool LineChangesOn() const;

  // Line-up positions and on-ice slots (team_lineup.cpp).
  std::int32_t PositionForSlot(std::int32_t slot) const;
  std::int32_t LineupPlayer(std::int32_t position);
  std::int32_t FindSubstitute(std::int32_t position) const;
  std::int32_t PickExtraAttacker() const;
  bool IsOutsideCurrentUnits(std::int32_t roster_index) const;
  // Puts roster entry `roster_index` on the ice in the slot, at the bench door or
  // coming out of the penalty box. Null (nothing changed) for an index outside the
  // roster, an entry not exactly on the bench, or a player that could not be placed.
  Player* PutOnIce(std::int32_t slot, std::int32_t roster_index, bool from_box = false);
  std::int32_t RemoveFromIce(std::int32_t slot);
  Player* ReplaceOnIce(std::int32_t slot_to_empty, std::int32_t slot_to_fill, std::int32_t roster_index);
  std::int32_t FillOnIceSlot(std::int32_t slot);
  void ClearIce();
  void SetLinesForStrength();
  void SwapSlots(std::int32_t a, std::int32_t b);
  // Returns the number of slot visits made (at most 25).
  std::int32_t SortSlotsByPosition(std::int32_t count, std::int32_t first);
  void MarkPlayerForChange(std::int32_t slot);
  void ApplyUnitChoice(std::int32_t choice);
  void FixDefenceSlots();
  void AssignPositionsForStrength(std::int32_t minors);
  void PrepareUnitsForFaceoff();
  void SendGoalieOff();
  void RecallGoalie();
  void PutSkaterInGoalieSlot();
  void KeepOneForward();
  // The period start: ends, fatigue, fight wear, the change window, fresh line-ups.
  std::int32_t StartPeriod(bool switch_ends);
  // The skate-out's line-up step: every empty slot filled in the period-start order.
  void LineUpStep();
  // The next empty slot filled.
  void PutNextOnIce();

  // Steps of the periods, stoppages, faceoffs and penalties (team_stub.cpp).
  void EndOfPeriodStep();
  void StartCelebration();
  void ResetStrategyChange();
  void AfterFightStep();
  void PlaceGoalies();
  bool AllStopped() const;
  bool AllInPlace() const;
  bool IsLineMenuOpen() const;
  void LineUpForFaceoff(std::int32_t x, std::int32_t y, std::int32_t spot);
  void ResetForFaceoff();
  Player* FaceoffTaker() const;
  void WinFaceoff(Player* winner);
  void NoteTouch(Player* player);
  void AgeTouches();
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
  void ChooseStrategyByScore();
  void SetFormationHeadings();
  std::int32_t PenaltyCount() const;

  // --- The record, in order. ---
  std::uint16_t goals = 0;
  std::string name;  // from the GameTeam record, at most 15 characters
  std::int32_t team_id = -1;
  StrategyRow strategy_rows[3];
  std::uint32_t end_flag = 0;
  std::uint8_t side;
  std::uint8_t goalie_swapped = 0;
  // The goalie pull of a delayed penalty (read by the stoppages).
  std::uint8_t delayed_pull = 0;
  std::int32_t roster_count = 0;
  TeamRosterEntry* roster[kRosterSize] = {};  // owned
  Player* on_ice[kOnIceSlots] = {};           // owned
  std::uint8_t strategy_level = 0;
  std::uint8_t forward_line = 0;
  std::uint8_t defence_pair = 0;
  std::uint8_t kill_unit = 0;
  std::uint8_t power_play_unit = 0;
  std::uint8_t unit_kind = 4;
  std::uint8_t menu_first = 0, menu_last = 0;
  std::uint8_t menu_unit = 0, menu_pair = 0;
  std::uint8_t strategy_choice = 0;
  std::uint8_t menu_column = 0;
  std::uint8_t chosen_unit = 0, chosen_pair = 99;
  std::uint8_t change_pending = 0;
  std::int16_t change_timer = 0;
  std::array<std::uint8_t, kLineupPlaces> lineup{};
  std::uint16_t unit_fatigue[kUnitCount] = {};
  PenaltyQueue penalties;
  std::unique_ptr<GameClock> zone_clock;
  std::unique_ptr<GameClock> pressure_clock;
  std::unique_ptr<GameClock> possession_clock;
  TeamController* controllers[kTeamControllers] = {};
  TeamController* line_menu_owner = nullptr;
  TeamController* strategy_menu_owner = nullptr;
  std::uint8_t menu_slot = 0;
  std::uint8_t on_ice_count = 0;
  std::int16_t controller_count = 0;
  std::int32_t celebrate_x = 0, celebrate_y = 0;
  // The penalty-shot shooter's slot (read by the stoppages).
  std::uint8_t shooter_slot = 255;
  std::uint8_t celebrating = 0;
  std::uint8_t last_touch = 255, prev_touch = 255, third_touch = 255;
  std::uint16_t touch_timer = 0;
  Team* opponent = nullptr;
  std::uint16_t faceoff_user = 65535;
  std::uint16_t change_window = 65535;
  std::int32_t manpower = 0;
  std::uint16_t line_menu_state = 0;
  std::uint16_t strategy_menu_state = 0;
  std::uint16_t key_latch = 0;

  // The rules' side of the team (team_rules.cpp). The offside line tests: the first
  // on-ice slot other than `slot` whose player is beyond the 3088 line of the end the
  // team attacks (7 for none); and, when any player is beyond the 2944 line, the mask
  // bits given to every skater's requests (1, else 0).
  std::int32_t FirstPlayerBeyond3088(std::int32_t slot) const;
  std::int32_t FlagIfAnyBeyond2944(std::uint32_t mask);
  // The penalty queue as the rules see it: delayed penalties not yet whistled, the
  // called penalties written into an event 49 (returns how many this team wrote),
  // starting the announced penalties, and the first penalty's time left (16.16).
  std::int32_t DelayedPenaltyCount() const { return delayed_penalties; }
  std::int32_t WritePenaltyRecords(core::GameEvent* event, std::int32_t first);
  void StartPendingPenalties();
  std::int32_t FirstPenaltyTimeLeft() const { return first_penalty_left; }
  // The end of the shooting team's penalty-shot set-up.
  void EndPenaltyShotSetUp();
  // A goal for this team (the credit posts event 52), and the other team's reaction.
  void CreditGoal();
  void ConcedeGoal();
  // Stand-in answers until the penalty queue is built; tests set them.
  std::int32_t delayed_penalties = 0;
  std::int32_t penalty_records = 0;
  std::int32_t first_penalty_left = 0;
};

// The goalie's reaction to a puck carried over his blue line (a stand-in until the
// goalie's play is built).
void ConsiderPuckBehindNet(Player& goalie);
// The roster entry's values the penalty roll reads: flag B and the record's
// discipline rating D1 (game record word 1, bits 0-6).
std::int32_t RosterFlagB(const TeamRosterEntry& entry);
std::int32_t RosterRecordRating(const TeamRosterEntry& entry);

// The match's two teams (null outside a match).
extern Team* g_Teams[2];

}  // namespace game
