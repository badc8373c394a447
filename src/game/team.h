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
#include "game/penalty_queue.h"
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

// The line-up places and the league line slots that fill them, row for row (the team
// set-up fills each place from its slot; the pause menu's line page writes both).
struct PlaceSlot {
  std::uint8_t place;
  std::uint8_t line_slot;
};
inline constexpr PlaceSlot kLineupSlots[kLineupPlaces] = {
    // The one-line unit used when line changes are off.
    {0, 2},
    {1, 1},
    {2, 3},
    {3, 4},
    {4, 5},
    {5, 6},
    // Power-play units 1 and 2.
    {6, 26},
    {7, 25},
    {8, 27},
    {9, 28},
    {10, 29},
    {11, 31},
    {12, 30},
    {13, 32},
    {14, 33},
    {15, 34},
    // Penalty-kill units 1 and 2.
    {16, 36},
    {17, 35},
    {18, 37},
    {19, 38},
    {20, 40},
    {21, 39},
    {22, 41},
    {23, 42},
    // Forward lines 1 to 4: centre, left wing, right wing.
    {24, 8},
    {25, 7},
    {26, 9},
    {27, 11},
    {28, 10},
    {29, 12},
    {30, 14},
    {31, 13},
    {32, 15},
    {33, 17},
    {34, 16},
    {35, 18},
    // Defence pairs 1 to 3.
    {36, 19},
    {37, 20},
    {38, 21},
    {39, 22},
    {40, 23},
    {41, 24},
    // Starting, backup and third goalie.
    {42, 43},
    {43, 44},
    {44, 45},
};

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

// A human controller bound to a team: the device, the settings slot it came from, the
// player it steers, its button layout and the assists a layout with fewer buttons
// switches on, and the last choice of a player (match-clock time and which of the
// three nearest).
struct TeamController {
  TeamController() = default;
  // A record for the controller with that number: its layout by the device's buttons.
  explicit TeamController(std::int32_t device_number);
  // 0 the simple layout (two buttons, every assist on), else the full one.
  void SetLayoutOption(std::uint32_t option);
  void UseSimpleLayout();
  void UseFullLayout();
  void UseFullLayoutForRemote() { UseFullLayout(); }

  Player* player = nullptr;
  std::uint32_t settings_slot = 0;  // 1..10
  std::uint8_t list_index = 0;
  std::uint8_t tag = 0;
  std::uint16_t assist_a = 0, assist_b = 0, assist_c = 0;
  std::uint8_t button_layout = 8;  // 8, 4 or 2 buttons
  input::Controller* device = nullptr;
  std::uint8_t active = 0;
  std::uint32_t layout_option = 1;             // the settings slot's control style
  std::int32_t last_choice_time = 0x0fffffff;  // match clock at the last choice
  std::uint8_t cycle_index = 0;                // 0..2: which of the nearest was chosen last
};

// What a player's current action asks of his team.
enum TeamRequestCode : std::int32_t {
  kRequestReachedBench = 20,
  kRequestReachedBox = 21,
  kRequestSwitchPlayer = 22,
  kRequestControlToReceiver = 23,
  kRequestControlToGoalie = 24,
};

// 0.6 / 59 in 16.16: the players' per-tick rate constant.
constexpr std::int32_t kPlayerRateConstant = static_cast<std::int32_t>(0.6 / 59 * 65536);

// Reads function key F1 + index (index 0..7) as held. The default asks the keyboard's
// snapshot of key states; tests install their own.
using FunctionKeyReader = bool (*)(std::int32_t index);
// Installs the reader (null restores the default) and returns the previous one.
FunctionKeyReader SetFunctionKeyReader(FunctionKeyReader reader);

// The decoded form of the network's line-change commands 19 (a proposal with the
// fatigue values) and 20 (a menu step), as the bounded message reader gives it.
struct LineChangeMessage {
  std::uint8_t side = 0;
  bool has_fatigue = false;  // command 19
  std::array<std::uint16_t, 12> fatigue{};
  std::uint8_t menu_first = 0;   // command 19: 0, 2 or 4
  std::uint8_t menu_column = 0;  // command 20: 0 or 1
  std::uint8_t chosen_unit = 0;
  std::uint8_t chosen_pair = 99;
};

class Team {
 public:
  // Builds the side's team from the installed match league (the stand-in league
  // when none is installed): roster, line-up map, strategy rows, injuries, clocks.
  explicit Team(std::uint8_t side);
  ~Team();
  Team(const Team&) = delete;
  Team& operator=(const Team&) = delete;

  // Per-frame steps called by the game controller's passes (team_think.cpp): the
  // think pass (StartThink, TeamThink with the puck chaser, ThinkRequests running the
  // actions and the menus), the move pass, the clocks and the end of the frame.
  void MovePlayers();
  void StartThink();
  void TeamThink();
  void ThinkRequests();
  void EndFrame();
  void StartClocks();
  void StopClocks();
  void UpdateClocks();
  // The board pass leaves out players warming up or climbing over the boards.
  static bool BoardsExclude(const Player& p);

  // The on-ice player with the line position, or null.
  Player* PlayerAtPosition(std::int32_t position) const;
  // The role of the first on-ice player with a scripted request pending who does not
  // carry the puck, or 12 (team_ai.cpp).
  std::int32_t RoleOfFlaggedPlayer() const;
  // The player of roster index n on the ice in slot 0..5, or null.
  Player* OnIcePlayer(std::int32_t roster_index) const;
  TeamRosterEntry* RosterEntry(std::int32_t n) const;
  // The first roster entry whose record has the player id and goalie-ness, or -1.
  std::int32_t FindRosterIndex(std::int32_t player_id, bool goalie) const;
  // Human control (team_control.cpp). A person follows the computer team-mate who took
  // the puck in the on-ice slot.
  void NotePuckSlot(std::int32_t slot) { TakeControllerForSlot(slot); }
  // Drops controller records whose settings slot no longer names this side.
  void PruneControllers();
  // A controller for a settings slot (1..10): a record already held for the slot takes
  // the new device and layout; otherwise a new record steers a player. False, nothing
  // changed, for a ninth record, a controller that does not exist or a bad slot.
  bool AttachController(std::uint32_t controller, std::uint32_t settings_slot, std::uint8_t tag);
  void BindController(std::int32_t slot, TeamController* record);
  void TakeControllerForSlot(std::int32_t slot);
  void GiveControllerToSlot(std::int32_t slot);
  // The first free record (active, no player, no menu) steers the player; false when none.
  bool BindFreeController(Player& p);
  // An on-ice slot for the record to steer, or 255 for no change.
  std::int32_t ChoosePlayerForController(TeamController* record);
  std::int32_t NextPlayerForController(TeamController* record, std::int32_t count);
  // Requests 21-24 of a player's action: his person moves to another player.
  void MoveControllerOnRequest(Player& p, std::int32_t code);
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
  // The next empty slot of those the team's strength fills (a forward slot stays empty
  // for each minor served), filled.
  void PutNextOnIce();
  // A slot the team's strength fills is empty.
  bool IceShortOfStrength() const;

  // Steps of the periods, stoppages, faceoffs and penalties (team_think.cpp).
  void MarkAllWaiting();
  void SetSkaterMove();
  void PrepareSkateOut();
  void SetEntryDelays();
  bool AllStopped() const;
  bool AllInPlace() const;
  bool IsLineMenuOpen() const;
  void LineUpForFaceoff(std::int32_t x, std::int32_t y, std::int32_t kind);
  // The place (16.16) a player of the line position takes for the faceoff at (x, y)
  // of the kind (0 centre ice, 1-4 the other dots).
  void FaceoffPlace(std::int32_t role, std::int32_t x, std::int32_t y, std::int32_t kind, std::int32_t& px,
                    std::int32_t& py) const;
  // A player still skating to the faceoff (request 0x1000000, outside live play) whose
  // target was turned to his bench door takes his faceoff place again.
  void ReturnToFaceoffPlace(Player& p) const;
  void LineUpForPenaltyShot(std::int32_t kind);
  void ResetForFaceoff();
  Player* FaceoffTaker() const;
  void WinFaceoff(Player* winner);
  void NoteTouch(Player* player);
  void AgeTouches();
  void SetStoppageFlags();
  void StopSkatersForFight();
  void DefenceSkateBackwards();
  void GoalieCommandForIcing();
  void CreditIceTime();

  // Fatigue and line changes (team_line_change.cpp). The rule pass's steps: skaters
  // on the ice tire during live play, the bench recovers, the units' averages are
  // refreshed, and a tired team proposes (and, coached by the computer, makes) a
  // change at a stoppage.
  void AccumulateFatigue();
  void ComputeUnitFatigue();
  void RecoverFatigue();
  void ConsiderLineChange();
  bool CanChangeLines() const;
  // Sum of the fatigues in on-ice slots first .. first + count - 1 over count.
  std::int32_t AverageSlotFatigue(std::int32_t first, std::int32_t count) const;
  std::int32_t FresherPowerPlayUnit() const;
  std::int32_t FresherKillUnit() const;
  std::int32_t FreshestForwardLine() const;
  std::int32_t FreshestDefencePair() const;
  void ProposeUnits();
  void ApplyProposedUnits();
  void PostLineChangeProposed();
  void PostLineChangeMade();
  // A line-change command from the server (a client's copy of events 200 and 201).
  // Returns false, changing nothing, when a field is out of range.
  bool ApplyLineMessage(const LineChangeMessage& message);
  // The 12 fatigue values a server forwards with a proposed change: the unit table
  // from unit menu_first to unit 10, then zeros.
  void LineChangeFatigueBlock(std::array<std::uint16_t, 12>& out) const;

  // Penalties (team_penalties.cpp). A team may take a penalty while none is pending
  // and it serves fewer than three (two with line changes off).
  bool CanTakePenalty() const;
  // An infraction of the entry becomes a pending penalty (event 51); 0 when the team
  // cannot take one or the player already has one.
  std::int32_t AssessPenalty(TeamRosterEntry* entry, std::int32_t infraction);
  // Penalties being served: the count the manpower sums.
  std::int32_t PenaltyCount() const { return penalties.servingMinors + penalties.servingMajors; }
  void ReleaseExpiredPenalties();
  // A player whose penalty ended comes back: on the ice through the box door unless
  // his team still serves two minors; the manpower and the box count follow.
  void ReturnFromBox(TeamRosterEntry* entry);
  // The n-th penalised player of the side mark (0 home, 128 away) in the match's
  // table heads for the target the rules gave him; n outside 0..5 is ignored.
  void MarkPenalizedPlayer(std::int32_t side_mark, std::int32_t n);

  // Coaching strategy (team_strategy.cpp). The parameters are the bytes of the row of
  // the current strategy level.
  std::uint8_t StrategyParam0() const { return CurrentStrategyRow().values[0]; }
  std::uint8_t StrategyParam1() const { return CurrentStrategyRow().values[1]; }
  std::uint8_t StrategyParam2() const { return CurrentStrategyRow().values[2]; }
  std::uint8_t StrategyParam3() const { return CurrentStrategyRow().values[3]; }
  std::uint8_t StrategyParam4() const { return CurrentStrategyRow().values[4]; }
  std::uint8_t StrategyParam5() const { return CurrentStrategyRow().values[5]; }
  std::uint8_t StrategyParam6() const { return CurrentStrategyRow().values[6]; }
  const StrategyRow& CurrentStrategyRow() const { return strategy_rows[strategy_level <= 2 ? strategy_level : 2]; }
  // The side's coaching-mode option: 1 the computer coaches even a human team.
  std::uint8_t CoachingMode() const;
  // The automatic coach: a level from the score, changed at once when a change may start.
  void ChooseStrategyByScore();
  void PostStrategyProposed(bool manual);
  void PostStrategySelection();
  void EndStrategyChange();
  // The human's strategy menu: opened by the third function key or controller button
  // 13, stepped and closed by keys or by the owner's buttons.
  void PollStrategyMenuOpen();
  void StrategyMenuInput();
  void StrategyMenuKeys();
  // The team's skater nearest the goal it attacks (and, by strategy parameter 3, the
  // next one) is sent ahead.
  void FlagLeadingSkaters();
  // Ends any strategy or line change, posting 205/202; the change window closes unless kept.
  void ResetStrategyChange(bool keep_window = false);
  // Runs a pending change down; applies proposed units while a line change runs.
  void RunPendingChange();

  // Human control of the menus (team_menus.cpp). The function keys of the side: 1
  // with the menu column set by the first or second key, 2 the third key, 3 the
  // fourth, 0 none. StepMenuByKey steps `value` through the menu that starts at
  // `first` when the side's key (0..3) goes down.
  std::int32_t PollFunctionKeys();
  bool FunctionKeyHeld(std::int32_t key) const;
  void StepMenuByKey(std::int32_t key, std::int32_t first, std::uint8_t& value);
  void ReleaseKeyLatch();
  // The record steers a player again (the one it left when it opened a menu, when free).
  void ReturnController(TeamController* record);
  // The menus step of the think pass: the open menu's input, or the polls that open one.
  void CoachMenus();
  void PollLineMenuOpen();
  void LineMenuInput();
  void LineMenuKeys();
  // Event 98 in live play: how many of the players on the ice are marked to change.
  void PostChangingPlayers();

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
  // A refused ninth controller is logged once.
  bool controllers_full_logged = false;

  // The rules' side of the team (team_rules.cpp). The offside line tests: the first
  // on-ice slot other than `slot` whose player is beyond the 3088 line of the end the
  // team attacks (7 for none); and, when any player is beyond the 2944 line, the mask
  // bits given to every skater's requests (1, else 0).
  std::int32_t FirstPlayerBeyond3088(std::int32_t slot) const;
  std::int32_t FlagIfAnyBeyond2944(std::uint32_t mask);
  // The penalty queue as the rules see it: delayed penalties not yet whistled, the
  // called penalties written into an event 49 from table slot `first` on (returns how
  // many this team wrote, at most three), starting the announced penalties, and the
  // first penalty's time left (16.16).
  std::int32_t DelayedPenaltyCount() const { return penalties.pendingMinors + penalties.pendingMajors; }
  std::int32_t WritePenaltyRecords(core::GameEvent* event, std::int32_t first);
  void StartPendingPenalties();
  std::int32_t FirstPenaltyTimeLeft() const { return penalties.FirstTimeLeft(); }
  // The end of the shooting team's penalty-shot set-up.
  void EndPenaltyShotSetUp();
  // Goals (goal_credit.cpp): a goal for this team (the credit posts event 52), the
  // other team's reaction, the winners' gathering when the game ends, and the goal
  // flags of the team's situation (penalty shot, strength, puck, faceoff, rebound)
  // that the goal and save events carry.
  void CreditGoal();
  void ConcedeGoal();
  void CelebrateWin();
  std::uint32_t GoalFlags() const;
};

// The goalie's reaction to a puck carried over his blue line: the line rules call it
// through the team, and it forwards to the goalie's own play.
void ConsiderPuckBehindNet(Player& goalie);
// The roster entry's values the penalty roll reads: flag B and the record's
// discipline rating D1 (game record word 1, bits 0-6).
std::int32_t RosterFlagB(const TeamRosterEntry& entry);
std::int32_t RosterRecordRating(const TeamRosterEntry& entry);

// A line-change command from a network peer, handed to the team of its side, which
// then posts the event itself. A message with a field out of range is dropped (one
// log line per peer and kind) and false returned.
bool ApplyLineCommand(std::int32_t peer, const LineChangeMessage& message);

// The penalised players of the last penalty call: roster index + 128 for side 1, or -1.
constexpr int kPenalisedTableSize = 6;
extern std::int32_t g_PenalisedPlayerTable[kPenalisedTableSize];
// Players in the penalty box, per side.
extern std::int32_t g_PenaltyBoxCount[2];

// The match's two teams (null outside a match).
extern Team* g_Teams[2];

}  // namespace game
