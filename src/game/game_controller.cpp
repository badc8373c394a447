/*
 * Builds a hockey match, steps it through scheduler tasks and takes it down again. AIUpdateTick
 * counts update ticks; PlayGamePre turns the count into g_FrameTicks and moves the phase on,
 * UpdateClocks spends those ticks, PlayGamePost looks for the period's end, and AIEndFrame sets
 * the ticks back to zero. The moving, thinking, animating, clock and drawing passes return at once
 * unless the phase is kPlaying. They work on globals that the constructor fills before it creates
 * the tasks, and the destructor removes the tasks before it frees those objects.
 */
#include "game/game_controller.h"

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/play_state.h"
#include "core/startup_options.h"
#include "core/task_man.h"
#include "game/anim_controller.h"
#include "game/goal_net.h"
#include "game/match_league.h"
#include "game/match_services.h"
#include "game/object_registry.h"
#include "game/play_script_file.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/referee.h"
#include "game/rink.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"
#include "input/controller.h"
#include "input/controller_manager.h"

namespace game {

GameController* g_GameController = nullptr;
GameClock* g_PeriodClock = nullptr;
GameClock* g_MatchClock = nullptr;
GameClock* g_SkateOutClock = nullptr;
std::int16_t g_PeriodNumber = 0;
std::int16_t g_AITickCount = 0;
std::int16_t g_TimerStep = 0;
std::int32_t g_LineFatigueLimit = 0;
std::int32_t g_PlayerAnimTest = 0;
std::int32_t g_ClockMinutes = 0, g_ClockSeconds = 0, g_ClockTenths = 0;
std::uint16_t g_PeriodOver = 0;
std::uint16_t g_PeriodEndStage = 0;
std::uint16_t g_GameDecided = 0;
std::int16_t g_StartButtonDelay = 0;

namespace {

constexpr std::int32_t kPauseGraceFrames = 30;
constexpr std::uint16_t kAttractMode = 0x100;
constexpr std::uint16_t kShortOvertimeKind = 0x400;
constexpr std::uint8_t kFrontEndEntry = 6;

// A row's place in the table is its TaskIndex: the constructor passes that index to CreateTask and
// RunPass gets it back to pick the pass, so enum and table must keep the same order.
struct TaskSpec {
  const char* name;
  std::uint8_t list;  // 0 Update, 1 Render
  std::uint32_t mode_mask;
  std::int8_t priority;
};

// The twelve tasks, in the order they are created (rows indexed by TaskIndex).
const TaskSpec kTaskSpecs[GameController::kTaskCount] = {
    {"MovePass", 0, 0x01, 122},     {"AIUpdateTick", 0, 0x03, 121}, {"PlayGamePre", 1, 0x03, 120},
    {"ClientGame", 1, 0x02, 110},   {"RulePass", 0, 0x01, 118},     {"ThinkPass", 0, 0x01, 114},
    {"AnimPass", 0, 0x03, 116},     {"UpdateClocks", 1, 0x01, 112}, {"DrawPass", 1, 0x01, 110},
    {"PlayGamePost", 1, 0x01, 108}, {"AIEndFrame", 1, 0x03, -127},  {"Check-NOJOY", 0, 0x01, 124},
};

// Task callback: the argument is the task's row above.
void RunPass(void* context, std::uint32_t argument, std::uint32_t) {
  GameController& gc = *static_cast<GameController*>(context);
  switch (argument) {
    case GameController::kTaskMovePass: gc.MovePass(); break;
    case GameController::kTaskAIUpdateTick: gc.AIUpdateTick(); break;
    case GameController::kTaskPlayGamePre: gc.PlayGamePre(); break;
    case GameController::kTaskClientGame: ClientGamePass(gc); break;
    case GameController::kTaskRulePass: gc.RulePass(); break;
    case GameController::kTaskThinkPass: gc.ThinkPass(); break;
    case GameController::kTaskAnimPass: gc.AnimPass(); break;
    case GameController::kTaskUpdateClocks: gc.UpdateClocks(); break;
    case GameController::kTaskDrawPass: gc.DrawPass(); break;
    case GameController::kTaskPlayGamePost: gc.PlayGamePost(); break;
    case GameController::kTaskAIEndFrame: gc.AIEndFrame(); break;
    default: break;  // "Check-NOJOY" has nothing to do
  }
}

void RunIntermission(void* context, std::uint32_t, std::uint32_t) {
  static_cast<GameController*>(context)->GotoIntermission();
}

std::uint16_t ControllerFrameCounter() { return g_GameController != nullptr ? g_GameController->frame_counter : 0; }

void HandOutOfPlay(Actor&) {
  if (g_GameController != nullptr) g_GameController->PuckOutOfPlay();
}

template <typename T>
void DeleteAndClear(T*& p) {
  delete p;
  p = nullptr;
}

void PruneTeamControllers() {
  for (Team* team : g_Teams) {
    if (team != nullptr) team->PruneControllers();
  }
}

}  // namespace

// The tasks are created only after the objects and globals their passes use, so no pass meets a
// half-built match. The period length is in 16.16 seconds: 5 minutes become 300 s, stored as
// 19660800.
GameController::GameController(std::int32_t minutes)
    : period_length(ToFixed(minutes * 60)), period_minutes(minutes) {
  // 1. The match generator replays the same sequence in every match.
  RandomSeed();
  g_GameDecided = 0;
  // 2.
  g_ObjectRegistry = new ObjectRegistry();
  g_RinkGeometry = new RinkGeometry(4900, 10000, 8600, 6000, 2800, 600);
  // 3.
  g_Teams[0] = new Team(0);
  g_Teams[1] = new Team(1);
  g_Teams[0]->opponent = g_Teams[1];
  g_Teams[1]->opponent = g_Teams[0];
  // Freed remote controllers leave the teams while the teams exist.
  if (input::g_ControllerManager != nullptr) input::g_ControllerManager->SetRemotesFreedHook(&PruneTeamControllers);
  core::GameSetup* setup = core::g_GameSetup;
  if (setup != nullptr) {
    setup->home_goalie_pulled = 0;
    setup->away_goalie_pulled = 0;
  }
  // 4.
  play_script_file = new PlayScriptFile();
  // 5. The remaining fields start at their declared values; these are match state.
  g_PeriodNumber = 1;
  g_PeriodOver = 0;
  g_PeriodEndStage = 0;
  g_ClockMinutes = g_ClockSeconds = g_ClockTenths = 0;
  g_AITickCount = 0;
  g_TimerStep = 0;
  g_StartButtonDelay = 0;
  g_FrameTicks = 0;
  g_FightGoing = 0;
  g_SkipGuard = g_FaceoffCountdown = g_TakeCountdown = 0;
  g_ActionRange = 0;
  g_ReboundTimer = 0;
  g_PowerPlayTimeLeft = 0;
  g_PeriodStartPenalties[0] = g_PeriodStartPenalties[1] = 0;
  g_PenaltyCallEvent = nullptr;
  g_FightTimeStamp = 0;
  ResetSimEventState();
  ForgetMatchLeagueAnswers();
  if (setup != nullptr) setup->short_overtime = (setup->game_kind & kShortOvertimeKind) != 0 ? 1 : 0;
  // 6. Nets take registry slots 0 and 1, the puck slot 2.
  g_GoalNets = new GoalNetPair();
  g_Puck = new Puck();
  // 7.
  g_PeriodClock = new GameClock(period_length, 0, kGameTimeRate);
  g_MatchClock = new GameClock(ToFixed(30000), 0, kGameTimeRate);
  g_MatchClock->Start();
  // 8.
  Presentation().ReplayInit();
  fight_camera_hash = Presentation().CameraNameHash("FOLLOW_GAMECAM_MED");
  // 9.
  g_LineFatigueLimit = period_length <= ToFixed(300) ? 2730 : 4095;
  g_GameController = this;
  SetRegistryFrameCounter(&ControllerFrameCounter);
  SetOutOfPlayHandler(&HandOutOfPlay);
  // 10.
  core::g_EvtMan->Subscribe(&GameEventHandler, this, 64, 1);
  // 11.
  g_PlayerAnimTest = core::GetStartupOption(0, 16);
  // 12.
  for (int i = 0; i < kTaskCount; ++i) {
    const TaskSpec& t = kTaskSpecs[i];
    tasks_[i] = core::TaskMan::CreateTask(t.name, t.list, t.mode_mask, t.priority, 1, &RunPass, this,
                                          static_cast<std::uint32_t>(i));
  }
  // 13.
  pause_grace = kPauseGraceFrames;
}

// Tasks, event handler and the remotes hook go first, so none of them can call into the match
// while its objects are being deleted. The rink geometry and the registry are deleted after the
// nets, teams and puck, and g_GameController is cleared last.
GameController::~GameController() {
  Presentation().ReplayShutdown();
  for (core::Task*& t : tasks_) {
    if (t != nullptr) core::TaskMan::DestroyTask(t);
    t = nullptr;
  }
  if (intermission_task != nullptr) {
    core::TaskMan::DestroyTask(intermission_task);
    intermission_task = nullptr;
  }
  core::g_EvtMan->Unsubscribe(&GameEventHandler);
  if (input::g_ControllerManager != nullptr) input::g_ControllerManager->SetRemotesFreedHook(nullptr);
  DeleteAndClear(referee);
  DeleteAndClear(g_GoalNets);
  DeleteAndClear(play_script_file);
  DeleteAndClear(g_Teams[1]);
  // Team 1 is already deleted, so team 0 must drop its link before its own destructor runs.
  g_Teams[0]->opponent = nullptr;
  DeleteAndClear(g_Teams[0]);
  DeleteAndClear(g_Puck);
  DeleteAndClear(g_RinkGeometry);
  DeleteAndClear(g_ObjectRegistry);
  DeleteAndClear(g_PeriodClock);
  DeleteAndClear(g_MatchClock);
  DeleteAndClear(g_SkateOutClock);
  DeleteAndClear(stoppage_clock);
  DeleteAndClear(g_PenaltyShotClock);
  g_PenaltyCallEvent = nullptr;
  SetRegistryFrameCounter(nullptr);
  SetOutOfPlayHandler(nullptr);
  g_GameController = nullptr;
}

// Moves everything by one update tick. The ticks are set here because AIEndFrame leaves them at
// zero and PlayGamePre works out its own total in another pass.
void GameController::MovePass() {
  if (phase != kPlaying) return;
  g_FrameTicks = 2;
  g_Teams[0]->MovePlayers();
  g_Teams[1]->MovePlayers();
  if (referee != nullptr && referee->movement != nullptr) referee->movement(*referee);
  // Only a free puck moves here; a carried one waits for DrawPass, where the players' Think has
  // run first.
  if (g_Puck != nullptr && g_Puck->carrier == nullptr) {
    g_Puck->RunMotion();
    g_Puck->UpdateEffects();
    g_Puck->CheckBoards(80);
    g_Puck->CheckNet();
  }
}

// Counts in every phase, because PlayGamePre returns before its phase steps when no tick was
// counted, and a match could then never leave kCreated.
void GameController::AIUpdateTick() { ++g_AITickCount; }

void GameController::AnimPass() {
  if (phase != kPlaying) return;
  if (referee != nullptr && referee->anim_controller != nullptr) referee->anim_controller->Update(0.0f);
  for (Team* team : g_Teams) {
    for (Player* p : team->on_ice) {
      if (p != nullptr && p->anim_controller != nullptr) p->anim_controller->Update(p->AnimationSpeed());
    }
  }
  // On a client a pause found in a played game goes out as net command 17 instead of a local
  // event. The phase test above means this poll runs only during play.
  if (core::IsNetClient()) PollPauseInput();
}

void GameController::CheckBoardsAll() {
  for (Team* team : g_Teams) {
    for (Player* p : team->on_ice) {
      if (p == nullptr) continue;
      if (Team::BoardsExclude(*p)) {
        p->contact_count = 0;
        continue;
      }
      p->CheckBoards(400);
      p->ProcessContacts();
    }
  }
  g_GoalNets->nets[0]->CheckBoards(400);
  g_GoalNets->nets[1]->CheckBoards(400);
}

namespace {

// The player of the first active controller record of side 0, else side 1, while he is
// on the ice.
Player* SteeredSkater() {
  for (Team* team : g_Teams) {
    if (team == nullptr) continue;
    for (int i = 0; i < team->controller_count && i < kTeamControllers; ++i) {
      const TeamController* record = team->controllers[i];
      if (record == nullptr || record->active == 0 || record->player == nullptr) continue;
      // A record whose player is off the ice does not end the search; the next record is tried.
      // The record's pointer is only compared, and the player returned comes from the on-ice list.
      for (Player* p : team->on_ice) {
        if (p == record->player) return p;
      }
    }
  }
  return nullptr;
}

}  // namespace

// Each stage runs for both teams before the next begins, so TeamThink comes after both StartThink
// calls and the puck's Think. g_ActivePlayerCount has to be zeroed before StartThink, and
// focus_player is refreshed before the requests are handled.
void GameController::ThinkPass() {
  if (phase != kPlaying) return;
  g_ObjectRegistry->contacts_off = static_cast<std::uint16_t>(situation & kSituationFaceoffPreparation);
  g_ObjectRegistry->Update();
  CheckBoardsAll();
  g_ActivePlayerCount = 0;
  g_Teams[0]->StartThink();
  g_Teams[1]->StartThink();
  if (g_Puck != nullptr) g_Puck->Think();
  g_Teams[0]->TeamThink();
  g_Teams[1]->TeamThink();
  focus_player = SteeredSkater();
  g_Teams[0]->ThinkRequests();
  g_Teams[1]->ThinkRequests();
  g_GoalNets->ClearContacts();
  if (referee != nullptr) {
    // The referee stays while his activity returns non-zero and IsDone is false; with no activity
    // he is deleted at once. The activity is called first, so he still gets his step in the frame
    // that removes him.
    const bool stays = referee->activity != nullptr && referee->activity(*referee) != 0 && !referee->IsDone();
    if (!stays) DeleteAndClear(referee);
  }
}

// Two ticks are applied per counted update: three updates before one render frame give 6. The
// count is cleared as it is read, so no update is applied twice. A phase step that ends in
// kPlaying, as kResuming does, makes this same frame a played one.
void GameController::PlayGamePre() {
  g_FrameTicks = 2 * g_AITickCount;
  g_AITickCount = 0;
  if (g_FrameTicks == 0) return;
  core::GameSetup* setup = core::g_GameSetup;
  switch (phase) {
    case kGameOver:
    case kQuitting:
      if (setup != nullptr) setup->fe_entry_state = kFrontEndEntry;
      if (core::CurrentNetRole() == core::NetRole::kServer) NetCommand(25, 0);
      return;
    case kResuming:
      phase = kPlaying;
      RefreshTeamControllers();
      if (skate_out_pending == 0) ApplyGoalieStates();
      break;
    case kCreated:
      RefreshTeamControllers();
      StartGame();
      break;
    case kBetweenPeriods:
      if (core::CurrentNetRole() == core::NetRole::kServer) NetCommand(25, 0);
      RefreshTeamControllers();
      StartPeriod();
      break;
    default:
      break;
  }
  if (phase == kPlaying) {
    g_TimerStep = -68;
    ++frame_counter;
  }
}

// No state test is needed, as Advance leaves a stopped or expired clock alone. This must run
// between PlayGamePre, which sets the ticks, and AIEndFrame, which clears them, or the clocks
// would not move by the frame's total.
void GameController::UpdateClocks() {
  if (phase != kPlaying) return;
  g_MatchClock->Advance();
  g_PeriodClock->Advance();
  if (g_SkateOutClock != nullptr) g_SkateOutClock->Advance();
  if (stoppage_clock != nullptr) stoppage_clock->Advance();
  g_Teams[1]->UpdateClocks();
  g_Teams[0]->UpdateClocks();
  if (g_PenaltyShotClock != nullptr) g_PenaltyShotClock->Advance();
}

void GameController::DrawPass() {
  if (Presentation().ReplayState() == core::ReplayState::kReplayClip || phase != kPlaying) return;
  for (int slot = 0; slot < kOnIceSlots; ++slot) {
    if (Player* p = g_Teams[0]->on_ice[slot]) p->Think();
    if (Player* p = g_Teams[1]->on_ice[slot]) p->Think();
  }
  Presentation().ApplyPlayers();
  if (referee != nullptr) {
    referee->Think();
    Presentation().ApplyOfficial();
  }
  g_GoalNets->nets[0]->Think();
  g_GoalNets->nets[1]->Think();
  Presentation().ApplyNets();
  if (g_Puck != nullptr) {
    if (g_Puck->carrier != nullptr) {
      // The carried puck moves after its carrier has moved.
      g_Puck->RunMotion();
      g_Puck->UpdateEffects();
      g_Puck->CheckBoards(80);
      g_Puck->CheckNet();
    }
    g_Puck->SyncRenderNode();
    Presentation().ApplyPuck();
  }
}

void GameController::PlayGamePost() {
  if (phase != kPlaying) return;
  // A result of 0 ends the period. The phase then becomes kGameOver or kBetweenPeriods, and in the
  // second case the next PlayGamePre with a counted tick starts the new period.
  if (CheckPeriodClock() == 0) {
    play_ended_this_frame = 1;
    phase = PhaseAfterPeriodEnd();
    if (phase == kGameOver) {
      if (core::g_GameSetup != nullptr) core::g_GameSetup->fe_entry_state = kFrontEndEntry;
      if (core::CurrentNetRole() == core::NetRole::kServer) NetCommand(25, 0);
    }
  }
  Presentation().CaptureFrame();
}

void GameController::AIEndFrame() {
  if (phase == kPlaying || play_ended_this_frame != 0) {
    if (g_Puck != nullptr) g_Puck->StorePrevious();
    g_Teams[1]->EndFrame();
    g_Teams[0]->EndFrame();
  }
  play_ended_this_frame = 0;
  // Cleared in every phase, so a clock advanced outside a frame would move by rate * 0 and keep
  // its value.
  g_FrameTicks = 0;
}

// Runs as the body of its own task and then removes it, so it happens once per creation. Clearing
// the pointer lets CreateIntermissionTask make the task again for the next intermission.
void GameController::GotoIntermission() {
  core::GameEvent* event = PostGameEvent(core::kEvtIntermissionStarts, 0, nullptr, 0);
  if (event != nullptr) event->flags &= static_cast<std::uint8_t>(~1u);
  if (intermission_task != nullptr) core::TaskMan::DestroyTask(intermission_task);
  intermission_task = nullptr;
  Presentation().CaptureFrame();
}

void GameController::CreateIntermissionTask() {
  if (intermission_task != nullptr) return;
  intermission_task = core::TaskMan::CreateTask("GOTO_NTRMSN", 1, 0x11, 100, 1, &RunIntermission, this, 0);
}

// The grace count drops by one per call, so from 30 the first 30 calls are ignored and the 31st is
// the first to read input. A pause request in a played game returns 1; ending a demonstration
// returns 0, since it asks for the front end and not for the pause menu.
std::int32_t GameController::PollPauseInput() {
  if (pause_grace > 0) {
    --pause_grace;
    return 0;
  }
  input::ControllerManager* manager = input::g_ControllerManager;
  if (Presentation().InputHeld()) {
    if (manager != nullptr) manager->Keyboard().TakeEscapePress();
    return 0;
  }
  core::GameSetup* setup = core::g_GameSetup;
  // A demonstration game is watched: any key ends it. A quick match in which players
  // took a side is played, so their keys steer and the pause works as in any game.
  bool attract = setup != nullptr && (setup->game_kind & kAttractMode) != 0;
  if (attract)
    for (const core::ControllerSlot& slot : setup->controller_slots)
      if (slot.team_side != core::kSideNone) attract = false;
  if (!attract) {
    // While the pause menu is up its pages own Escape (back a page, or resume from its
    // main list): the press is left for the menu, which ticks after the game's tasks.
    const bool escape =
        !Presentation().PauseMenuIsOpen() && manager != nullptr && manager->Keyboard().TakeEscapePress() != 0;
    // Escape belongs to no controller, so kNoController is stored as the asker and the button
    // scan, with its shot events, is skipped. Without Escape the same value means that nobody
    // asked, which is why the next test needs both.
    const std::uint32_t asking = escape ? core::kNoController : FindStartButtonController(1);
    if (!escape && asking == core::kNoController) return 0;
    pause_controller = static_cast<std::uint8_t>(asking);
    if (core::IsNetClient()) {
      NetCommand(17, pause_controller);
      return 1;
    }
    if (Presentation().PauseMenuIsOpen()) return 1;
    core::GameEvent* event = PostGameEvent(core::kEvtPause, 0, nullptr, 0);
    if (event != nullptr) event->flags &= static_cast<std::uint8_t>(~1u);
    return 1;
  }
  // Attract mode: any button or key (but the function and Alt keys) ends the demonstration.
  bool pressed = false;
  for (std::int32_t n = 3; n <= 18 && !pressed; ++n) {
    input::Controller* c = input::GetController(n);
    pressed = c != nullptr && c->AnyButtonPressed();
  }
  if (!pressed && manager != nullptr) {
    for (std::uint32_t key = 1; key < 256 && !pressed; ++key) {
      const bool function_key = key >= 0x70 && key <= 0x7B;
      const bool alt_key = key == 0x12 || key == 0xA4 || key == 0xA5;
      if (!function_key && !alt_key) pressed = manager->Keyboard().KeyWentDown(key);
    }
  }
  if (pressed && setup != nullptr) {
    setup->game_kind |= core::kGameKindDemoBrokenOff;
    setup->fe_entry_state = kFrontEndEntry;
    Presentation().RequestFrontEnd();
  }
  return 0;
}

// In mode 0 a pass press sets the delay to 6144. At -68 a call, 90 calls leave 24, and the 91st
// falls below zero, clears the delay and scans again. One controller's press holds off all the
// others.
std::uint32_t FindStartButtonController(std::int32_t mode) {
  if (mode == 0) {
    g_StartButtonDelay = static_cast<std::int16_t>(g_StartButtonDelay + g_TimerStep);
    if (g_StartButtonDelay > 0) return core::kNoController;
    g_StartButtonDelay = 0;
  }
  const bool live = LivePlay();
  for (std::int32_t n = 0; n <= 8; ++n) {
    input::Controller* c = input::GetController(n);
    if (c == nullptr) continue;
    if (mode != 0) {
      // The lowest-numbered controller wins and ends the scan, so shot presses on later ones post
      // no event in this call.
      if (input::ButtonPressed(input::kButtonPause, c, 1) != 0) return static_cast<std::uint32_t>(n);
      if (!live) {
        if (input::ButtonPressed(input::kButtonWristShot, c, 1) != 0) PostGameEvent(core::kEvtWristShotButton, 0, nullptr, 0);
        if (input::ButtonPressed(input::kButtonSlapShot, c, 1) != 0) PostGameEvent(core::kEvtSlapShotButton, 0, nullptr, 0);
      }
    } else if (input::ButtonPressed(input::kButtonPass, c, 1) != 0) {
      g_StartButtonDelay = 6144;
      return static_cast<std::uint32_t>(n);
    }
  }
  return core::kNoController;
}

// Tests the situation and not the phase, so it can be true while the passes stand idle: a new
// match is in kCreated but already has the live-play situation.
bool LivePlay() { return g_GameController != nullptr && g_GameController->IsSituation(kSituationLivePlay); }

}  // namespace game
