#pragma once
// A skater or goalie on the ice: an animated figure made from a roster entry of its
// team. It derives its ratings from the league record, registers with the object
// registry, claims a player slot of the replay snapshot, owns its animation
// controller and carries the state the action functions read and write. Goalies are
// players of role 5 (no subclass): the goalie operations are Player members with the
// Goalie prefix, so every action and handler is one kind of member pointer.
#include <array>
#include <cstdint>

#include "game/animated_figure.h"
#include "game/game_player_record.h"
#include "game/net_outline.h"
#include "game/play_script.h"
#include "game/rink.h"

namespace core {
class GameEvent;
}
namespace input {
class Controller;
}

namespace game {

class Player;

// The headings (10-bit) from the human puck carrier to his distinct team-mates on the
// ice, rewritten every frame by the carrier; the scene draws them as pass arrows.
struct PassArrowTable {
  static constexpr std::uint32_t kCapacity = 7;
  std::array<std::uint16_t, kCapacity> headings{};
  std::uint32_t count = 0;
};
extern PassArrowTable g_PassArrowTable;
class Team;
struct TeamController;
struct TeamRosterEntry;

// An action function: run by the think pass, returns the action's result.
using PlayerAction = std::int32_t (Player::*)();

// The request word: requests raised by input, rules, contacts and the actions, served
// by the action selection in a fixed order. Where a goalie reads a bit otherwise, the
// second name says so.
enum PlayerRequest : std::uint32_t {
  kRequestCreated = 0x1,
  kRequestScripted = 0x2,  // the scripted code is pending
  kRequestPursue = 0x4,
  kRequestHoldBlueLine = 0x8,
  kRequestHoldPoint = 0x10,
  kRequestCover = 0x20,
  kRequestHumanControl = 0x40,
  kRequestLeaveIce = 0x80,  // goalie: also playing the puck he holds
  kRequestFight = 0x100,
  kRequestOneTimer = 0x200,
  kRequestPoke = 0x400,
  kRequestHookOrBlock = 0x800,
  kRequestAfterPass = 0x1000,
  kRequestCarryUpIce = 0x2000,
  kRequestCelebrate = 0x4000,
  kRequestGoalieReaction = 0x8000,
  kRequestStoppage = 0x10000,  // goalie: go after the puck
  kRequestWarmUp = 0x20000,
  kRequestGoalieCover = 0x40000,
  kRequestCheck = 0x80000,  // goalie: lateral move
  kRequestFaceoffDraw = 0x100000,
  kRequestShotWindup = 0x200000,  // goalie: push out of the crease
  kRequestGoalieSave = 0x400000,
  kRequestGoToFaceoff = 0x1000000,
  kRequestKnockedDown = 0x2000000,
  kRequestInjured = 0x4000000,
  kRequestClimbOn = 0x8000000,
  kRequestClimbOff = 0x10000000,
};
// A hit keeps every request but the moves it interrupts.
constexpr std::uint32_t kHitRequestMask = 0xFFC7E1C1;

// The kind of shot a shooter is making (his move parameter while a shot or a
// one-timer request is set).
enum ShotKind : std::int32_t {
  kShotSlapRandomHold = 3,
  kShotSlapOrCrossIce = 4,  // a slap shot, also the cross-ice dump-in
  kShotOneTimerSnap = 19,
  kShotOneTimerBackhand = 20,
  kShotDeflection = 21,
  kShotToPartner = 22,  // the shot turns into a pass to a one-timer partner
  kShotOneTimerReleased = 23,
  kShotQuickWrist = 24,
  kShotQuickBackhand = 25,
  kShotDumpInSide = 26,
  kShotClearBackhand = 27,
  kShotClearWrist = 28,
};

// Pass kinds: chosen by the lane, lifted, flat, lifted without a pass animation.
enum PassKind : std::int32_t { kPassByLane = 0, kPassLifted = 1, kPassFlat = 2, kPassLiftedQuiet = 3 };

// A person's stick or pad: the pad code (1 right, 2 up, 4 left, 8 down), the
// heading (-1 for none) and the magnitude (16.16, 0 for none).
struct DirectionInput {
  std::uint32_t code = 0;
  std::int32_t heading = -1;
  std::int32_t magnitude = 0;
};
// Reads a controller's direction, turned by the view octant unless absolute is
// non-zero. A stick at a quarter of its travel or less gives no direction.
void ReadControllerDirection(const input::Controller* controller, DirectionInput& out, std::int32_t absolute);

// The class of a pass from one rink zone to another (zones as a team attacking +y
// sees them); 17 for pairs the table does not list.
std::int32_t ClassifyPass(std::int32_t from_zone, std::int32_t to_zone);
// The shot speed the presentation shows for a 16.16 speed.
std::int32_t DisplayShotSpeed(std::int32_t speed);

// The goalie's starting move kind.
constexpr std::int32_t kGoalieStartMove = 56;

class Player : public AnimatedFigure {
 public:
  // Builds the player of a roster entry for a side and team, in on-ice slot
  // line_slot at line position `position` (a goalie record gives 5), coming from
  // the bench or the penalty box. IsPlaced() tells whether it got its registry slot
  // and snapshot entry.
  Player(TeamRosterEntry* entry, std::uint8_t side, Team* team, std::int32_t line_slot, std::int32_t position,
         bool from_box);
  // Releases the snapshot slot, the registry entry and the animation controller.
  ~Player() override;

  bool IsPlaced() const { return placed_; }

  // The five virtual slots: destructor, SyncRenderNode, GetRole, OnCollision,
  // WriteRenderPosition.
  void SyncRenderNode() override;
  std::uint8_t GetRole() const override { return static_cast<std::uint8_t>(position); }
  std::int32_t OnCollision() override;
  virtual void WriteRenderPosition();

  ContactFacts GetContactFacts() const override;
  std::uint8_t EventControllerByte() const override;
  // Routes each animation event to the handler of its family.
  void OnAnimEvent(AnimEventKind kind, int result) override;

  void UpdateSpeedLimits();
  void SetLineSlot(std::int32_t line_slot);
  // The start of each think pass: no action chosen yet, and the lean eases off by half.
  void BeginThink() {
    action = nullptr;
    lean_value /= 2;
  }
  void SetController(TeamController* record) { controller = record; }
  void GetStickPoint(RinkVector& out) const;
  std::int32_t ProcessContacts();
  std::int32_t TryReceivePuck();
  void TakePuck();
  void PushApart(Player* other);
  void PostContactEvent(std::int32_t type, const Player* other, std::uint16_t value, std::uint32_t flags);
  void ApplyImpulse();
  bool HasCheckTarget() const { return check_target != nullptr; }
  void TickTimers();
  void AccumulateIceTime();
  std::int32_t FaceoffStrength();
  void StartPuckLockout();
  void SyncHandedness();
  // The outcome of a body check at its event frame (check_resolution.cpp); the trace
  // of its values is g_CheckTrace (contact_play.h).
  void ResolveCheck();

  // Action selection and the computer's decision (action_select.cpp). Human control
  // takes over (1) unless a request of 0x100 or more is pending or nobody steers him.
  std::int32_t StartHumanControl();
  void FaceNearestTeammate();
  void RequestScripted(std::int32_t code);
  // 0 while the scripted request stays, 1 after clearing it.
  std::int32_t UpdateScriptedRequest();
  // The blue line crossed into the attacking zone: the scripted request it raises and
  // the puck-action value it posts (0 for none).
  std::int32_t CheckBlueLineCrossing();

  // Skating (skater_motion.cpp): the move routine, the steering step and its parts.
  // The body's turn toward target_facing runs in every skater's move, so it is defined
  // below, where the move folds it in.
  void TurnFacing(std::int32_t ticks);
  std::int32_t UpdateSkating();
  void SteerToTarget();
  void LimitTurn(std::int32_t delta);
  std::int32_t SteerAroundNet();
  // Run for every skater at the end of every frame: only one within reach of a net is
  // looked at further.
  void KeepOutOfNet() {
    if (WithinReachOfNet(QuarterUpToWholeUnits(x), QuarterUpToWholeUnits(y))) PutOutOfNet();
  }
  void SkirtGoalie();
  void BurstOn();
  void BurstOff();
  std::int32_t FaceUpIce();
  void TurnToBackwards();
  void MaybeSkateBackwards();
  std::int32_t StopAndFace();
  void ChooseDodge();
  std::int32_t DodgeStillUseful();
  void SettleLean();
  void PlaceAtBoards(std::int32_t offset);
  // The skating animation of the motion class (skating_anim.cpp), and the speed
  // argument of this frame's animation update: 0 leaves the channels' rates as the
  // current action set them.
  void UpdateSkatingAnimation();
  float AnimationSpeed() const;
  // Puck possession: the code of the scripted blue-line request he has pending (1-5,
  // 0 none), the
  // per-possession fields cleared when he gives the puck up, and the action that
  // receives a pass aimed at him.
  std::int32_t BlueLineCrossingCode() const;
  void ClearPossessionFields();
  void SetPassReception();
  // From his record: the league player id, and whether he is a goalie.
  std::uint16_t PlayerId() const;
  bool IsGoalie() const { return position == kGoalieRole; }
  bool IsHumanControlled() const { return controller != nullptr; }

  std::int32_t SkaterMove();

  // Faceoffs (faceoff_actions.cpp): the skate to the faceoff place (GoToBox for a
  // penalised player: 21 at the box), holding the place facing the puck, the taker's
  // draw and the others' stances.
  std::int32_t GoToFaceoffAction();
  std::int32_t GoToBox();
  void HoldFaceoffSpot();
  std::int32_t CentreFaceoffAction();
  std::int32_t WingFaceoffAction();
  // Bench trips (bench_trips.cpp): to the bench door (20 when he has left), a carrier's
  // play up ice first, the climbs over the boards in a stoppage and onto the ice.
  std::int32_t GoToBenchAction();
  void PullUpToTurnForTheDoor(const RinkVector& door);
  std::int32_t CarrierLineChangeAction();
  std::int32_t ClimbOffAction();
  std::int32_t ClimbOnAction();
  void OnClimbOnEnd();

  // The actions the selection chooses by request (tactics.cpp, stoppage_actions.cpp
  // and the files of each family).
  std::int32_t GoalieTurnAndMove();
  std::int32_t FallingAction();
  std::int32_t InjuredDownAction();
  std::int32_t WarmUpAction();
  std::int32_t AfterPassAction();
  std::int32_t HoldBlueLineAction();
  std::int32_t HoldPointPosition();
  std::int32_t CarryUpIceAction();
  std::int32_t ShotWindupAction();
  std::int32_t CoverOpponentAction();
  std::int32_t BodyCheckAction();
  std::int32_t StoppageAction();
  std::int32_t CelebrationAction();
  std::int32_t HookOrBlockAction();
  std::int32_t PokeAction();
  std::int32_t OneTimerAction();
  std::int32_t HumanSkaterThink();
  std::int32_t PickOpponentToCover();
  std::int32_t GoalieThink();
  std::int32_t GoalieHumanAction();
  std::int32_t GoalieSaveAction();
  std::int32_t GoaliePushOutAction();
  std::int32_t GoalieLateralAction();
  std::int32_t GoalieCoverAction();
  std::int32_t GoalieGoAfterPuckAction();
  std::int32_t GoalieReactionAction();
  std::int32_t GoaliePokeCheckAction();
  // Tactics the selection and the decision call: non-zero when they acted.
  std::int32_t CarrierShootDecision();
  std::int32_t CheckOffsideHold();
  std::int32_t PursueAction();
  void StoppagePositioning();
  void PursuePuck();
  void DefendZone();
  // Follows the opponent of the on-ice slot in action_word, checking him when he can:
  // 1 when a check started, else UpdateSkating's result.
  std::int32_t ShadowOpponent();
  // How closely he is checked, 0 to 100, worked out at most every other frame.
  std::int32_t PressureValue();

  // Shooting (shooting.cpp).
  void StartShot();
  void StartSlapShot();
  void StartWindup();
  void AimAtNet();
  void StartDumpIn();
  void StartQuickShot();
  std::int32_t ClearingHeading(std::uint16_t& out) const;
  void WindupGlide();
  std::int32_t FindOneTimerPartner(std::uint32_t code);
  core::GameEvent* PostShotEvent(std::int32_t type, std::int32_t value);
  void ReleaseShot();
  void PrepareOneTimer(std::int32_t force_deflect);
  std::int32_t AimAndShoot(std::int32_t bonus, core::GameEvent* event);
  std::int32_t HumanAimAndShoot(std::uint32_t code, std::int32_t bonus, core::GameEvent* event);
  void ShotOnNetInfo(core::GameEvent* event);

  // Passing (passing.cpp). A score rule gets the lead heading and distance and the
  // onside range [low, high]; 0 means unusable.
  using PassScore = std::int32_t (Player::*)(std::int32_t heading, std::int32_t distance, std::int32_t low,
                                             std::int32_t high);
  std::int32_t SearchPass(PassScore score);
  std::int32_t AttackPassScore(std::int32_t heading, std::int32_t distance, std::int32_t low, std::int32_t high);
  std::int32_t ForwardPassScore(std::int32_t heading, std::int32_t distance, std::int32_t low, std::int32_t high);
  std::int32_t ScriptedPass();
  std::int32_t HumanPass(std::int32_t kind);
  std::int32_t PassTo(Player& receiver, std::int32_t kind);
  std::int32_t HumanPassScore(const Player& mate, std::int32_t heading) const;
  // The team-mate a person's pass along heading goes to: the best HumanPassScore above 0.
  Player* BestHumanPassReceiver(std::int32_t heading) const;
  // Called on the receiver: heading and distance from the puck to where they meet,
  // {0, 0} when they do not.
  void LeadPoint(RinkPolar& out, std::int32_t pass_speed, std::int32_t kind);
  std::int32_t PassSpeedFor(std::int32_t distance) const;
  std::int32_t PassLaneClear(std::int32_t heading, std::int32_t distance, std::int32_t low, std::int32_t high,
                             std::int32_t width) const;
  void StartPassAnimation(std::int32_t heading);
  std::uint16_t ReceptionHeading() const;
  void PostPassEvent(std::int32_t type, const RinkPolar& lead, std::int32_t kind);
  std::int32_t ReceivePassAction();
  std::int32_t TryPickUpLoosePuck();

  // The person's skater (human_skater.cpp).
  std::int32_t HumanCarrierControl();
  void DropPass();
  std::int32_t PollSwitchButtons();
  std::int32_t PollFaceoffButtons();
  std::int32_t HumanFreeSkate();

  // Stick play (stick_play.cpp): the stick check, the poke's touch of the puck (1 for
  // a goalie's poke), the hook and its drag (1 while it holds), the blocks.
  std::int32_t TryHook();
  std::int32_t HookDrag();
  std::int32_t TrySlideBlock();
  void KneelBlock();
  void StickCheck();
  void PokeContact(std::int32_t goalie);
  // Body checks (body_checks.cpp): true when a check on an opponent in front started.
  bool LookForBodyCheck();
  void StartBodyCheck(Player& victim);
  // Fights (fights.cpp): the start test after a light hit (1 when the fight started),
  // the start on each fighter (spot: the controller's fight record), the opening once
  // the tests passed (both fighters, the controller's record, the time stamp), the
  // fighters' and bystanders' phases, the loser's end of the fight and his default
  // action after his fall.
  std::int32_t TryStartFight(Player& other);
  void StartFight(Player& opponent, std::int32_t spot);
  void OpenFight(Player& other);
  std::int32_t FightThink();
  void EndFight();
  std::int32_t AfterFightMove();

  // The goalie's saves (goalie_saves.cpp): a save start by side hint (0 or 2 any
  // side, 1 or -1 one side only), the contact test, the hold or rebound and where it
  // goes, taking the puck, a loose puck (1 when a free puck was taken), the save event.
  std::int32_t GoalieTryStartSave(std::int32_t hint);
  std::int32_t GoalieTestSaveContact();
  std::int32_t GoalieSaveOutcome();
  void GoalieResolveSave();
  std::uint16_t GoalieReboundHeading();
  std::int32_t GoalieReboundSpeed();
  void GoalieGainPuck();
  std::int32_t GoalieHandleLoosePuck();
  void GoaliePostSaveEvent(std::int32_t row);
  // His positioning and puck handling (goalie.cpp).
  std::int32_t GoalieChoosePosition();
  void GoalieSetLateralTarget(std::int32_t bound, std::int32_t predicted_x, std::int32_t depth);
  std::int32_t GoalieTryPokeCheck(std::int32_t distance, std::int32_t px, std::int32_t py);
  void GoalieStartLateral(std::int32_t side_heading);
  void GoalieFindPushOutTarget();
  void GoalieStartPushOut(std::int32_t opponent_slot, Player* opponent);
  void GoalieMoveToTarget(std::int32_t face, std::int32_t fast);
  std::int32_t GoaliePlayPuck();
  void GoalieDecideCover();
  void GoalieCoverPuck();
  void GoalieSetGoAfterPuck();
  void GoalieClearGoAfterPuck();
  void GoalieConsiderPuckBehindNet();
  void GoalieStoppageBehaviour();
  // Run on the checker when the player he checked is a goalie: hits from behind or the
  // right (direction index 3 and up) knock the goalie down and may draw a penalty.
  void GoalieKnockDown(std::int32_t hit, std::int32_t direction_index, Player& goalie, std::int32_t hit_heading);
  // A skater's temper rises with the hits he takes and gives: his fight wear grows
  // by his fighting rating times the amount, and more in a lopsided game.
  void AddTemper(std::int32_t amount);

  // Animation handlers, one per family.
  void OnFightAnim(int result);
  void OnPokeRecoverAnim(int result);
  void OnBlockRecoverAnim(int result);
  void OnBlockSlideAnim(int result);
  void OnCelebrateAnim(int result);
  void OnWarmUpAnim(int result);
  void OnHitAnim(int result);
  void OnLayFlatAnim(int result);
  void OnGetUpAnim(int result);
  void OnCheckAnim(int result);
  void OnClimbAnim(int result);
  void OnShotAnim(int result);
  void OnPassAnim(int result);
  void OnFaceoffAnim(int result);
  void OnTurnAnim(int result);
  void GoalieOnSmotherRecoverAnim(int result);
  void GoalieOnSaveAnim(int result);
  void GoalieOnSignalAnim(int result);
  void GoalieOnMoveAnim(int result);
  void GoalieUpdateStanceAnimation(int result);

  // --- Fields, in the record's order. ---
  std::int16_t timer0 = 0;  // the countdown at the target point
  // work1 to work5 have no fixed meaning: zeroed at creation, each action function
  // uses them as it needs.
  std::uint16_t work1 = 0;
  std::uint32_t start_flag = 0;  // 1 for goalies and skaters placed at positive x
  std::uint32_t work2 = 0;
  std::uint16_t work3 = 0;
  std::uint16_t work4 = 0;  // also cleared when he takes the puck
  std::uint16_t script_target = 0;  // the play script's resume point: a file position, 0 none
  std::int32_t work5 = 0;
  std::uint8_t ai_behaviour = 0;  // the play script's result, 0 none
  std::uint16_t impulse_heading = 0;
  std::int32_t impulse_size = 0;  // 16.16; 0 none
  PlayScriptQueue script_queue;   // the play script's candidate behaviours
  std::int32_t ice_time_stamp = 0;
  std::uint32_t ice_time_remainder = 0;
  std::uint32_t ai_active = 0;
  std::int32_t goalie_bonus = 0;  // goalie style: 20 x (goalie word 15 bits 24-25)
  std::uint32_t spare = 0;
  TeamRosterEntry* entry = nullptr;
  const std::uint8_t* skater_record = nullptr;
  const std::uint8_t* goalie_record = nullptr;
  Team* team = nullptr;
  std::uint8_t side = 0;
  std::uint8_t net_block = 0;
  TeamController* controller = nullptr;  // null: the computer steers him
  std::int32_t position = 0;             // 0..4 skaters, 5 goalie
  std::uint8_t slot = 0;                 // the line slot: on-ice slot 0..5
  std::uint8_t roster_index = 0;
  std::uint32_t requests = 0;
  std::int32_t move_kind = 0;   // the move in progress (several meanings, one field)
  std::int32_t move_param = 0;  // the move's parameter (the shot kind of the shooting actions)
  std::int32_t faceoff_role = 0;
  std::int32_t fight_phase = 0;
  std::int32_t scripted_code = 0;
  std::int16_t aim_offset = 0;
  // The action functions' shared word; what it holds depends on the action running:
  // the hit grade of an injury, the draws taken at a faceoff, a one-timer partner's
  // slot, a pass receiver's closing distance, the opponent slot to shadow, the
  // warm-up waypoint counter. Cleared by StartPuckLockout.
  std::uint16_t action_word = 0;
  std::int16_t facing_turn_rate = 0;
  std::int32_t spin_angle = 0;
  std::int32_t spin_rate = 0;
  std::uint8_t pressure_value = 0;
  std::uint16_t pressure_stamp = 0;
  // Countdowns, moved towards 0 by TickTimers (the windup timer and slap hold are not).
  std::int16_t boards_hit_timer = 0;
  std::int16_t windup_timer = 0;
  std::int16_t slap_hold = 0;
  std::int16_t puck_lockout_timer = 0;  // no puck contact while above 0
  std::int16_t possession_timer = 0;    // set when he takes the puck
  std::int16_t decision_timer = 0;      // the AI decision's countdown
  std::uint16_t last_hooked_frame = 0;
  std::int16_t recent_hit_timer = 0;  // runs past a knock-down: the next hit is harder
  std::int16_t knock_down_timer = 0;
  std::int16_t penalty_chance = 0;  // stick checks and checks from behind add to it
  std::int16_t burst_frames = 0;
  std::int16_t blue_line_request_lock = 0;  // no blue-line request while above 0
  std::int32_t burst_speed = 0;
  std::int32_t burst_max = 0;
  std::int32_t burst_max_puck = 0;
  std::int32_t speed_limit = 0;
  std::int32_t speed_limit_puck = 0;
  std::int32_t rating_base = 0;
  std::int32_t base_top_speed = 0;
  std::int32_t shot_speed = 0;
  std::int32_t mass = 0;
  std::int32_t acceleration = 0;
  std::int32_t shot_accuracy = 0;
  std::int32_t base_top_speed_puck = 0;
  std::int32_t pass_speed = 0;
  std::int32_t unset_rating = 0;
  std::int32_t puck_control = 0;
  std::int32_t roughness = 0;
  std::int32_t base_burst_max = 0;
  std::int32_t base_burst_max_puck = 0;
  std::int32_t checking_strength = 0;
  Actor* check_target = nullptr;  // a player to check, or the puck to skate at
  std::uint16_t check_target_slot = 0;
  std::uint8_t skating_backwards = 0;
  // The skating locomotion class, 0..17, that picks the skating animation.
  std::int32_t motion_class = 0;
  std::int32_t lean_value = 0;
  std::int32_t lean_rate = 0;
  std::int32_t replay_event_bits = 0;
  PlayerAction default_action = nullptr;
  PlayerAction action = nullptr;  // the current action; null when none is chosen

  // Fields of the actions still to come, declared now and zeroed at creation. Skating: the
  // free-turn flag, a burst wanted, the dodge, the previous heading and the
  // vertical speed of a jump (the Actor's vertical_speed serves the falls).
  std::uint8_t free_turn = 0;
  std::uint8_t burst_wanted = 0;
  std::int16_t dodge_timer = 0;
  std::uint16_t dodge_heading = 0;
  std::uint16_t previous_heading = 0;
  std::int32_t jump_vertical_speed = 0;
  // Passing: the aim heading and the pass-target marker.
  std::uint16_t pass_aim_heading = 0;
  std::uint8_t pass_target_marker = 0;
  // Checking pursuit.
  std::int32_t chase_state = 0;
  std::int32_t check_counter = 0;
  std::int32_t check_state = 0;
  // Faceoff place, effort (non-zero while bursting), the goalie's push-out and save.
  std::int32_t faceoff_place = 0;
  std::int32_t effort = 0;
  std::int32_t push_out_slot = 0;
  Player* push_out_player = nullptr;
  std::int32_t save_row = 0;
  std::uint8_t beaten_mark = 0;
  // Fights.
  Player* fight_opponent = nullptr;
  std::int32_t fight_spot = 0;
  std::int32_t fight_strength = 0;
  std::uint8_t gloves_off = 0;
  std::int32_t jab_count = 0;
  // Play script: the file position of the sequence he is in (the resume point is
  // script_target, the home point MovingFigure's second target point).
  std::uint16_t sequence_start = 0;

 private:
  void HandlePuckContact();
  // The net keep-out's work for a skater KeepOutOfNet found within reach of a net.
  void PutOutOfNet();
  bool placed_ = false;
};

// Players made AI-active in this frame (TickTimers); the think pass resets it.
extern std::int32_t g_ActivePlayerCount;
// Frames after a goalie's rebound is taken; set to 4096 by the taker.
extern std::int16_t g_ReboundTimer;

// The name of an action ("UpdateSkating"; "none" for null), for traces.
const char* PlayerActionName(PlayerAction action);

// The body turns toward target_facing at a rate that builds up with the angle left to
// turn, by at most 3 a tick a frame and to at most 24 a frame.
inline void Player::TurnFacing(std::int32_t ticks) {
  if (facing == target_facing) return;
  const std::int32_t delta = AngleDelta(facing, target_facing);
  const std::int32_t a = Abs(delta);
  std::int32_t r = ((a * ticks * 200) >> 10) - facing_turn_rate;
  if (r > 3 * ticks) r = 3 * ticks;
  std::int32_t rate = facing_turn_rate + r;
  if (rate > 24) rate = 24;
  facing_turn_rate = static_cast<std::int16_t>(rate);
  facing = MaskHeading(facing + (delta < 0 ? -rate : rate));
}

// One step of the lean spring: value and rate move toward the target and its rate by
// the 16.16 fraction t of the way along a cubic Hermite curve.
void HermiteStep(std::int32_t& value, std::int32_t& rate, std::int32_t target, std::int32_t target_rate,
                 std::int32_t t);

// The match's difficulty as the simulation reads it: 0, 1 or 2 (larger values act
// as 2, 1 without game options).
std::int32_t SimDifficulty();

// The per-frame choice of a player's action from his request word: 0 when an action
// was chosen or kept, 1 when the computer's decision should run.
std::int32_t SelectPlayerAction(Player& p);
// The computer's decision: 1 when the team should count him for its chase and pass
// bookkeeping, 0 otherwise.
std::int32_t DecidePlayerAI(Player& p);

// The replay figure code of a player: bit 0 goalie in slot 5, bits 6-8 the line
// code of the slot, bits 9-14 the roster index, bit 15 side 1, bit 16 handedness.
std::uint32_t PlayerFigureCode(std::uint8_t side, std::int32_t roster_index, std::int32_t line_slot,
                               std::int32_t position, std::uint8_t handedness);

// The bench door of a side's on-ice slot (16.16): both benches are on the -x side.
RinkVector BenchDoor(std::int32_t side, std::int32_t slot);
// The height (16.16) a player climbing the boards is lifted to at the climb's event
// frame; false for players of 6 feet 4 inches or more, who keep theirs.
bool ClimbHeight(const GamePlayerRecord& record, std::int32_t& height);

}  // namespace game
