#pragma once
// The match: it builds every simulation object, registers the scheduler tasks whose
// passes run the simulation frame by frame, listens to game events, and tears it all
// down again in order.
#include <cstdint>
#include <memory>

#include "game/game_clock.h"
#include "game/situation.h"

namespace core {
class GameEvent;
class Task;
}  // namespace core

namespace game {
struct TeamRosterEntry;
}

namespace game {

class Actor;
class Player;
class PlayScriptFile;
class Referee;
class Team;

// What the offside rules know of a skater who crosses into his attacking zone: state
// 1 while a delayed offside is pending for that zone (else 0); delay sub-state 1 when
// he was beyond the zone line as the delay began; how many of his team-mates are still
// beyond the tag-up line (the tag is taken at 0).
struct BlueLineOffside {
  std::int32_t state = 0;
  std::int32_t delay_substate = 0;
  std::int32_t offside_count = 0;
};

// The icing bits of the pending calls: an icing against the team defending +y or -y,
// and an icing waiting for its touch.
inline constexpr std::uint16_t kPendingIcingByEnd1 = 0x01;
inline constexpr std::uint16_t kPendingIcingByEnd0 = 0x02;
inline constexpr std::uint16_t kPendingIcing = 0x40;

class GameController {
 public:
  enum Phase : std::uint8_t {
    kGameOver = 0,
    kResuming = 1,
    kCreated = 2,
    kPlaying = 3,
    kBetweenPeriods = 4,
    kQuitting = 5,
  };
  enum TaskIndex : int {
    kTaskMovePass,
    kTaskAIUpdateTick,
    kTaskPlayGamePre,
    kTaskClientGame,
    kTaskRulePass,
    kTaskThinkPass,
    kTaskAnimPass,
    kTaskUpdateClocks,
    kTaskDrawPass,
    kTaskPlayGamePost,
    kTaskAIEndFrame,
    kTaskCheckNoJoy,
    kTaskCount,
  };

  explicit GameController(std::int32_t period_minutes);
  ~GameController();
  GameController(const GameController&) = delete;
  GameController& operator=(const GameController&) = delete;

  // The passes, run by the tasks.
  void MovePass();
  void AIUpdateTick();
  void AnimPass();
  void ThinkPass();
  void PlayGamePre();
  void UpdateClocks();
  void DrawPass();
  void PlayGamePost();
  void AIEndFrame();
  void CheckBoardsAll();
  void GotoIntermission();
  // Creates the task "GOTO_NTRMSN" unless it exists.
  void CreateIntermissionTask();

  // 1 when the pause menu is to open this frame.
  std::int32_t PollPauseInput();

  // Periods and rules: the game start, each period start, the period clock, the rules
  // of a live frame, the controller bindings, the goalies and the skate-out.
  void StartGame();
  void StartPeriod();
  std::int32_t CheckPeriodClock();
  void RulePass();
  void RefreshTeamControllers();
  void ApplyGoalieStates();
  void SkateOutPlayers();
  void PuckOutOfPlay();
  bool GameEndsAtPeriodEnd() const;
  void SetStoppageClock(std::int32_t value);
  // The period end's two waits and the end of the game.
  void BeginEndOfPeriodWait();
  void EndGame();
  // Manpower, the power play and the penalty-call event 49.
  void UpdateManpower();
  void UpdatePowerPlayTime();
  void PostPenaltyCall();
  void CallDelayedPenalties();
  void CallPenaltiesAfterFight();
  // Computer teams pull their goalie late in a game they trail.
  void DecideGoaliePulls();

  // The penalty shot: the shot starts from the faceoff; the monitor answers true once
  // it is over.
  void StartPenaltyShot();
  bool PenaltyShotMonitor();

  // Stoppages, faceoffs and fights: the faceoff spots a stoppage chooses, the
  // draw that resumes play, a stoppage at an injured player, and the controller's
  // side of fights (records of up to five fights, their centre and penalties).
  void NeutralSpotOnPuckSide(std::int32_t px, std::int32_t py);
  void ZoneSpotOppositeSide(std::int32_t px, std::int32_t py);
  void ChooseStoppageSpot(std::int32_t py);
  void ResolveFaceoff();
  void FreezePuckAt(const Actor& actor);
  void ResetFights();
  void StartFight(Player* a, Player* b);
  void FightCentre(std::int32_t n);
  std::int32_t AssessFightPenalties(Player* a, Player* b);

  // Touches of the puck (the line rules): a player took it, a carrier gave it up,
  // the puck crossed a goal mouth, the puck entered a net at y.
  void OnPuckTouched(Player* player);
  void RecordPuckTouch(Player* player);
  void ClearIcing();
  void SetGoalFlag(std::int32_t y);
  // A goal for side 0 or 1 as if the puck had entered the net it attacks (the developer's
  // forced goal); live play only, true when it was flagged.
  bool FlagGoalFor(int side);
  // The infraction rules of a live frame (zones, goals, blue lines, icing, delayed
  // penalties), then the delayed offside and icing calls they left pending.
  void PuckZoneRules();
  void PendingCallsMonitor();
  void CallOffsideOnGoalieTouch(std::int32_t in_plus_zone);
  BlueLineOffside BlueLineOffsideFor(const Player& player) const;
  void NoteBeyondAtDelay(const Team& attacking);
  // Every on-ice skater of side 0, then of side 1, crossing into his attacking zone.
  void CheckBlueLineCrossings();
  void GoalieHoldsPuck();
  void AwardPenaltyShot(std::int32_t side, std::int32_t slot);
  // The y range (16.16) in which the team's skaters are onside for the puck's zone.
  void OnsideRange(std::int32_t& low, std::int32_t& high, const Team& team) const;
  // Whether an infraction is called: the cap of the game's penalties, then a roll.
  bool PenaltyRoll(const TeamRosterEntry* offender, std::int32_t move_kind, bool victim_carries_puck,
                   std::int32_t force);
  // The phase that follows a period end: 0 when the game is decided, else 4.
  Phase PhaseAfterPeriodEnd() const;

  bool IsSituation(std::uint16_t code) const { return situation == code; }
  core::Task* task(int index) const { return tasks_[index]; }

  std::int32_t period_length;
  std::int32_t period_minutes;
  std::uint8_t phase = kCreated;
  std::uint16_t situation = kSituationLivePlay;
  std::uint16_t pending_calls = 0;
  // Set when an attacker comes round the net close to the post; every goalie
  // positioning clears it and the save start reads it.
  std::uint8_t goalie_post_flag = 0;
  // Per side, a bit per on-ice slot: beyond the zone line when the delayed offside began.
  std::uint8_t offside_delay_beyond[2] = {};
  std::int32_t faceoff_x = 0, faceoff_y = 0;
  std::uint16_t faceoff_spot = 0;
  std::int8_t manpower = 0;
  std::int8_t manpower_at_goal = 0;
  std::uint8_t puck_zone = 0, previous_puck_zone = 0;
  std::uint8_t goal_scored = 0;
  std::uint16_t goalie_hold = 0;
  std::int32_t stoppage_x = 0, stoppage_y = 0;
  core::Task* intermission_task = nullptr;
  Referee* referee = nullptr;
  std::uint16_t frame_counter = 0;
  // Set by the frame whose play ended the period: its moves ran, so its end-of-frame
  // step (the net keep-out) still runs after the phase has left play.
  std::uint8_t play_ended_this_frame = 0;
  std::uint8_t penalty_pending = 0;
  std::uint8_t penalty_shot_side = 255;
  std::uint8_t penalty_shot_slot = 255;
  std::uint8_t stoppage_end_flag = 0;
  std::uint16_t penalty_shot_step = 0;
  std::int32_t penalty_shot_active = 0;
  std::uint8_t pause_controller = 255;
  std::int32_t fight_started = 0;
  std::uint8_t fights_allowed = 0;
  std::uint16_t fight_count = 0;
  // One fight: its centre and facing, the side-0 and the side-1 fighter, a state word.
  struct FightRecord {
    std::int32_t centre_x = 0, centre_y = 0;
    std::uint16_t facing = 0;
    Player* home = nullptr;
    Player* away = nullptr;
    std::uint16_t state = 0;
  };
  static constexpr int kFightRecords = 5;
  FightRecord fights[kFightRecords];
  std::uint16_t fight_counter = 0;
  // The skater a person steers: the player of the first active controller record of
  // side 0, else of side 1, while he is on the ice; null when nobody plays. Refreshed
  // each frame after team think; the cameras follow him (subject 5).
  Player* focus_player = nullptr;
  // The running fight (timer units, +68 a frame of play): the fight clock from its
  // start, the clock since the last blow thrown and the clock of a two-hand wrestle,
  // and the bits of the fight's events posted once (1, 2 hurt, 4, 8 badly hurt, 0x10
  // idle, 0x20 wrestle).
  std::int32_t fight_clock = 0;
  std::int32_t fight_idle_clock = 0;
  std::int32_t fight_wrestle_clock = 0;
  std::uint32_t fight_event_flags = 0;
  // The presentation's hash of the camera a fight's camera requests follow with.
  std::uint32_t fight_camera_hash = 0;
  std::uint8_t touch_zone = 0;
  std::int32_t last_touch_y = 0, last_touch_x = 0;
  // The side (0 or 1) of the team that last gave up the puck; -1 before anyone has.
  std::int32_t last_touch_team = -1;
  // Where and by whom the puck was last played, read when it leaves the rink.
  std::int32_t out_of_play_y = 0;
  std::int32_t out_of_play_team = -1;
  GameClock* stoppage_clock = nullptr;
  std::int32_t stoppage_step = 0;
  std::int32_t skate_out_pending = 0;
  std::int32_t skate_out_delay = 0;
  std::int32_t faceoff_release = -1;
  std::int32_t clock_now = 0, clock_before = 0;
  std::int32_t clock_at_faceoff = 0, clock_at_stoppage = 0;
  PlayScriptFile* play_script_file = nullptr;
  // The pass-target selection the play scripts write and the passing actions read:
  // first and second receiver role (255 none) and the mode (0 none, 1 one role, 2 two).
  std::uint8_t pass_first_role = 255;
  std::uint8_t pass_second_role = 255;
  std::uint8_t pass_mode = 0;
  // Where the last lead-point search had puck and receiver meet (16.16); (0, 0) after
  // a search that found no meeting. A one-timer faces it.
  std::int32_t pass_aim_x = 0, pass_aim_y = 0;
  std::uint16_t penalty_test_mark = 0;
  // Frames left in which a pause request is ignored.
  std::int32_t pause_grace = 0;
  // The four-frame job slots of "RulePass": the job run last (0..7).
  std::uint16_t job_counter = 0;
  // Set by each goal: 1 when the scorers lead by one, or the score is level from the
  // third period on. The goalie scored on reacts more sharply to a close game.
  std::uint8_t close_game = 0;

 private:
  // The stoppage machine of "RulePass": the whistle and its wait, the faceoff
  // preparation, and one job slot.
  void WhistleSequence();
  // The whistle's steps: the wait running out in a faceoff preparation; the clocks
  // stopped and the delayed penalties called; the faceoff spot of the situation and
  // the wait before it; the stoppage clock started; the puck gone dead.
  void EndStoppageWait();
  void StopPlay();
  std::int32_t SpotAndWaitForSituation();
  void StartStoppageWait(std::int32_t wait);
  void KillPuck();
  void FaceoffPreparation();
  void SkipButton();
  void RunJob(std::uint16_t job);
  // Step 0 tires the skaters on the ice, 1 averages the units, 2 rests the bench.
  void FatigueStep(std::uint16_t step);

  core::Task* tasks_[kTaskCount] = {};
};

// Match globals: they live and die with the game controller.
extern GameController* g_GameController;
// Whether a match is running and in live play.
bool LivePlay();
extern GameClock* g_PeriodClock;
extern GameClock* g_MatchClock;
extern GameClock* g_SkateOutClock;
extern std::int16_t g_PeriodNumber;
extern std::int16_t g_AITickCount;
extern std::int16_t g_TimerStep;
extern std::int32_t g_LineFatigueLimit;
extern std::int32_t g_PlayerAnimTest;
extern std::int32_t g_ClockMinutes, g_ClockSeconds, g_ClockTenths;
extern std::uint16_t g_PeriodOver;
extern std::uint16_t g_PeriodEndStage;
extern std::uint16_t g_GameDecided;
extern std::int16_t g_StartButtonDelay;
// The stoppages' short countdowns (moved by the job slots) and the distance the
// player timers read: 6000.0 from a whistle, 3000.0 from a faceoff.
extern std::int16_t g_SkipGuard;
extern std::int16_t g_FaceoffCountdown;
extern std::int16_t g_TakeCountdown;
extern std::int32_t g_ActionRange;
// Power play: the advantage's time left (16.16), the penalties each side had at the
// period start, and the event 49 the whistle posted (held only for that whistle step).
extern std::int32_t g_PowerPlayTimeLeft;
extern std::int32_t g_PeriodStartPenalties[2];
extern core::GameEvent* g_PenaltyCallEvent;
// The penalty shot's clock (null when none) and the fight's time stamp.
extern GameClock* g_PenaltyShotClock;
extern std::int32_t g_FightTimeStamp;

// Scans controllers 0 to 8. Mode non-zero: the pause button; mode 0: the pass button
// behind a shared delay. Returns the controller number, or 19.
std::uint32_t FindStartButtonController(std::int32_t mode);
// Refreshes the clock minutes, seconds and tenths from the period clock.
void SplitPeriodClock();
// A side's goalie state in the game options: in net or pulled for an extra attacker.
constexpr std::uint8_t kGoalieInNet = 0;
constexpr std::uint8_t kGoaliePulled = 3;
std::uint8_t GoalieState(std::int32_t side);
void SetGoalieState(std::int32_t side, std::uint8_t state);

}  // namespace game
