// The application modes: the game subsystems, the mode switch, game start and game
// end. Everything here runs on the game thread except the creation and destruction of
// the game subsystems (window thread, during App::Init and App::Shutdown).
#include "app/app_modes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/app.h"
#include "app/clock_board.h"
#include "app/display_commands.h"
#include "app/display_setup.h"
#include "app/game_thread.h"
#include "app/input_port.h"
#include "app/matchlink/league_match_source.h"
#include "app/network_port.h"
#include "app/render_bridge.h"
#include "app/settings.h"
#include "app/settings_ports.h"
#include "core/data_files.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/qsp.h"
#include "core/startup_options.h"
#include "core/task_man.h"
#include "frontend/pause/pause_menu.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "game/match_league.h"
#include "game/puck.h"
#include "game/skeleton_pose.h"
#include "input/controller_manager.h"
#include "input/joystick_controller.h"
#include "league/evt_man_source.h"
#include "league/game_setup_tables.h"
#include "league/league.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/match_start.h"
#include "league/path_resolver.h"
#include "league/saves.h"
#include "league/team_texts.h"
#include "net/net_game.h"
#include "platform/error_box.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "present/camera_manager.h"
#include "present/match_cameras.h"
#include "render/broadcast_camera.h"
#include "render/camera_pose.h"
#include "render/renderer_commands.h"
#include "render/scene_command_queue.h"
#include "render/scene_commands.h"
#include "render/scene_snapshot.h"

namespace app {

namespace {

constexpr const char* kStars = "***********************";

void WriteModeLines(const char* what) {
  platform::Log(kStars);
  platform::LogF("%s: %s", what, ClockText().c_str());
  platform::Log(kStars);
}

// The league's files: the database under the data root, the saves beside the settings
// file (the folder the program may write to).
std::unique_ptr<league::PathResolver> MakeLeaguePaths() {
  std::string writable = g_SettingsFile.path();
  if (const auto slash = writable.find_last_of('/'); slash != std::string::npos)
    writable.resize(slash);
  else
    writable = platform::ExecutableDirectory();
  return std::make_unique<league::RootPathResolver>(core::DataFileLocator::DataRoot(), writable);
}

// A league game (season, playoffs, tournament) advances the competition to the user's
// next game first.
constexpr std::uint16_t kLeagueGameKinds = 0x1C00;
constexpr std::uint8_t kFrontEndEntryAfterMatch = 6;
constexpr std::size_t kUserGameBuffer = 32;

}  // namespace

std::string ClockText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[32];
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d", kDays[local.tm_wday % 7],
                kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                local.tm_year + 1900);
  return text;
}

void FatalLoadError(const std::string& text) {
  platform::LogF("Hockey Loading Error: %s", text.c_str());
  if (g_MainWindow) platform::ShowErrorBox("Hockey Loading Error", text);
  std::fflush(nullptr);
  std::_Exit(3);
}

void LoadPlayerArt(const std::string& name) {
  const std::string file = name + ".o3d";
  std::string path;
  if (core::DataFileLocator::ResolvePath(file.c_str(), path) != 1)
    path = core::DataFileLocator::DataRoot() + "/" + file;
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::span<const std::uint8_t>> tables;
  if (!in.good() && !in.eof()) FatalLoadError("Cannot open art file: '" + path + "'");
  if (image.empty() || game::FindAnimTableChunks(image, tables) == game::kAnimLoadError)
    FatalLoadError("Cannot open art file: '" + path + "'");
  // The animation tables go into the library; the poses and clips into the engine, on
  // the window thread, before the game poses anything with them.
  if (!tables.empty() && game::LoadAnimTable(image) == game::kAnimLoadError)
    FatalLoadError("Cannot open art file: '" + path + "'");
  if (render::PostSceneCommand<render::LoadPlayerArtCommand>(path.c_str()) && !render::SyncScene())
    platform::Log("Game start: the player art was not waited for");
}

GameModes::GameModes(App& app, ControllerInputPort& input, SettingsShellPort& settings)
    : app_(app), input_(input), settings_(settings) {}

GameModes::~GameModes() { RemoveMatchServices(); }

void GameModes::CreateGameSubsystems() {
  const AppPorts& p = app_.ports();
  // 1. The controllers and their maps.
  input_.CreateControllerManager();
  if (input::g_ControllerManager) settings_.OnControllerManagerCreated(*input::g_ControllerManager);
  // 2-4. The event bus, the controllers' task (made with the manager) and the
  //      scheduler's mode listener.
  core::g_EvtMan = new core::EvtMan();
  core::g_EvtMan->SubscribeNoContext(&core::TaskMan::OnGameEvent, 1, core::kListenScheduler);
  // 5. The render bridge's listener.
  p.render_bridge->SubscribeEvents();
  // 6. The league database root, its recorder on the bus.
  league_paths_ = MakeLeaguePaths();
  if (!league::EnsureSavesFolder(*league_paths_)) platform::Log("The saves folder could not be made");
  league_bus_ = std::make_unique<league::EvtManEventSource>(*core::g_EvtMan);
  league::g_LeagueDatabase = new league::LeagueDatabase(*league_paths_, league_bus_.get(), league::PerfCounterSeed());
  // 7. The script host, the only qSP_setup of the program.
  qSP_setup(p.sound->QspHost());
  // 8-11. The overlay manager, the game options, the story lines and the settings
  //       file run over the options.
  p.presentation->CreateOverlayManager();
  settings_.CreateGameSetup();
  p.presentation->CreateStoryLines();
  settings_.RunSettingsFile();
  core::GameSetup& setup = *core::g_GameSetup;
  // 12-13. The league built, the users' statistics read.
  league::g_LeagueDatabase->Create(setup, nullptr);
  if (league::LeagueManager* manager = league::g_LeagueDatabase->GetManager()) {
    manager->Step(0);
    manager->LoadUsers(std::string(league::kUsersStatsName) + "_GCH_User");
  }
  // 14. Colour commentary.
  p.sound->StartCommentary();
  // 15. The start mode.
  if (core::GetStartupOption(0, core::kOptFrontEnd) != 0) {
    app_.requested_mode = 2;
  } else {
    net::StartLocalRole();
    app_.requested_mode = 1;
    // The away team goes to the first joystick; without one plugged in, a bound side
    // would stand still under a dead pad, so the computer plays it.
    const input::JoystickController* pad = input::g_ControllerManager ? input::g_ControllerManager->Joystick(0) : nullptr;
    if (pad != nullptr && pad->active != 0) {
      core::ControllerSlot& slot = setup.controller_slots[0];
      slot.device = 3;
      slot.team_side = core::kSideAway;
    } else {
      platform::Log("Game start: no joystick is plugged in; the away team is played by the computer");
    }
  }
  // 16. The first scheduler mode.
  core::TaskMan::SetMode(core::CurrentNetRole() == core::NetRole::kClient ? 2 : 1);
  // 17. The animation library.
  game::g_AnimLibrary.Free();
  platform::Log("Game subsystems created");
}

void GameModes::ForceGoal(int side) {
  const char* name = side == 0 ? "home" : "away";
  if (game::g_GameController != nullptr && game::g_GameController->FlagGoalFor(side))
    platform::LogF("Console: a goal for the %s side", name);
  else
    platform::LogF("Console: no goal for the %s side: only in a match's live play", name);
}

void GameModes::DestroyGameSubsystems() {
  const AppPorts& p = app_.ports();
  if (core::g_EvtMan) core::g_EvtMan->Unsubscribe(&core::TaskMan::OnGameEvent);
  p.sound->DispatchSoundEvent(52, 0, 0, 0);
  p.presentation->DestroyDirectorTask();
  p.presentation->DestroyOverlayManagerTask();
  delete game::g_GameController;
  game::g_GameController = nullptr;
  p.presentation->DeleteCameraManager();
  RemoveMatchServices();
  if (net::NetGame* game = net::GetNetGame()) game->Stop();
  input_.DestroyControllerManager();
  p.presentation->DestroySceneEntities();
  p.presentation->DeleteDirector();
  if (league::g_LeagueDatabase) {
    league::g_LeagueDatabase->Destroy();
    delete league::g_LeagueDatabase;
    league::g_LeagueDatabase = nullptr;
  }
  league_bus_.reset();
  league_paths_.reset();
  if (p.presentation->HasOverlayLanguage()) p.presentation->DeleteOverlayLanguage();
  p.presentation->DeleteOverlayManager();
  settings_.DestroyGameSetup();
  p.presentation->DeleteStoryLines();
  // The replay manager listens on the event bus that goes now.
  p.presentation->ReplayShutdown();
  delete core::g_EvtMan;
  core::g_EvtMan = nullptr;
}

void GameModes::StopFrontEndDisplay() {
  const AppPorts& p = app_.ports();
  p.renderer->Canvas2DClearImages();
  p.renderer->QueueSceneReset();
}

void GameModes::SwitchMode() {
  // 1. A match that is over or quitting returns to the front end.
  if (game::GameController* c = game::g_GameController;
      c && (c->phase == game::GameController::kGameOver || c->phase == game::GameController::kQuitting))
    app_.requested_mode = 2;
  const int32_t requested = app_.requested_mode.load();
  const int32_t current = app_.mode.load();
  // 2. The current mode again: nothing at all.
  if (current == requested) return;
  // 3. Leave the current mode.
  if (current == 2) {
    StopFrontEndDisplay();
    if (g_DisplaySetup.depth_switch) app_.RecreateDisplay(app_.disp_x, app_.disp_y, app_.disp_bpp);
  } else if (current == 1) {
    LeaveMatch(requested);
  }
  // 4. Enter the requested mode.
  if (requested == 0) {
    running = 0;
    if (g_GameThread) g_GameThread->EnableTicks(false);
  } else if (requested == 1) {
    EnterMatch();
  } else if (requested == 2) {
    EnterFrontEnd();
  }
  // 5.
  app_.mode = requested;
}

void GameModes::LeaveMatch(int32_t requested) {
  const AppPorts& p = app_.ports();
  if (requested != 0) {
    const uint32_t mask = p.core->SchedulerModeMask();
    if (mask == 0x20) p.presentation->StopManualReplay();
    if (mask == 0x40) p.presentation->StopReplayClip();
    if (game::g_GameController) {
      delete game::g_GameController;
      game::g_GameController = nullptr;
      p.presentation->DestroyDirectorTask();
    }
    p.presentation->DeleteCameraManager();
    GameEnd();
    if (g_DisplaySetup.depth_switch) app_.RecreateDisplay(app_.disp_x, app_.disp_y, 16);
  }
  KillGameTimer();
  WriteModeLines("Game Ended");
}

void GameModes::EnterMatch() {
  const AppPorts& p = app_.ports();
  StartGameTimer();
  p.renderer->Canvas2DSetFlagA(0);
  p.renderer->Canvas2DSetFlagB(0);
  if (g_DisplaySetup.resolution_switch) app_.ChangeDisplayMode(app_.disp_x, app_.disp_y, app_.disp_bpp);
  GameStart();
  WriteModeLines("Game Started");
  if (input::g_ControllerManager) input::g_ControllerManager->Keyboard().TakeEscapePress();
  if (!app_.windowed()) render::PostSceneCommand<CentreCursorCommand>(CentreCursorCommand::For::kMatch);
}

void GameModes::EnterFrontEnd() {
  const AppPorts& p = app_.ports();
  if (g_DisplaySetup.resolution_switch) app_.ChangeDisplayMode(640, 480, 16);
  p.renderer->Canvas2DSetFlagB(1);
  if (net::NetGame* game = net::GetNetGame(); game && game->role() != 0) {
    game->SetRole(3);
    game->Command(14, net::NetCommandArg::Value(2));
  }
  p.core->PostGameEvent(core::kEvtFrontEndEntered);
  p.sound->DispatchSoundEvent(51, 1, 0, 0);
  p.front_end->StartFrontEnd();
  p.renderer->Canvas2DSetFlagA(1);
  if (!app_.windowed()) render::PostSceneCommand<CentreCursorCommand>(CentreCursorCommand::For::kFrontEnd);
}

bool PresentationStandIn::PauseMenuIsOpen() const { return frontend::PauseMenu::IsOpen(); }

bool PresentationStandIn::InputHeld() const {
  if (present::CameraPresentation::InputHeld()) return true;
  const RenderBridge* bridge = g_RenderBridge;
  return bridge != nullptr && bridge->wipe_active.load() != 0;
}

void PresentationStandIn::CaptureFrame() {
  present::CameraPresentation::CaptureFrame();
  // The camera manager's pose once it is valid; before that the side camera follows the puck.
  if (const present::CameraManager* cameras = present::g_CameraManager; cameras && cameras->pose_valid)
    render::GetCameraPoseSnapshot().Publish(present::CameraPoseOf(*cameras));
  else if (const game::Puck* puck = game::g_Puck; puck && puck->snapshot)
    render::GetCameraPoseSnapshot().Publish(render::BroadcastCameraPose(puck->snapshot->x, puck->snapshot->y));
}

bool LeagueSceneSource::Caption(uint32_t side, uint32_t roster_slot, render::RosterCaption& out) const {
  if (!SceneMatchSource::Caption(side, roster_slot, out)) return false;
  const league::League* league = league::g_LeagueDatabase ? league::g_LeagueDatabase->GetLeague() : nullptr;
  const int32_t team = game::CurrentMatchLeague().TeamIdForSide(static_cast<int32_t>(side));
  if (!league || team < 0) return true;
  const auto id = static_cast<int>(out.player_id);
  const league::RosterSlot* slot =
      out.goalie ? league->FindGoalieRosterSlot(team, id) : league->FindSkaterRosterSlot(team, id);
  const int32_t number = slot ? slot->Get(league::RosterSlot::jerseyNumber) : 0;
  // No slot, or a slot without a number (255), shows no number.
  out.number = number > 0 && number < 100 ? static_cast<uint32_t>(number) : 0;
  return true;
}

void GameModes::InstallMatchServices() {
  if (services_installed_) return;
  league::League* league = league::g_LeagueDatabase ? league::g_LeagueDatabase->GetLeague() : nullptr;
  if (!league) return;
  match_source_ = std::make_unique<matchlink::LeagueMatchSource>(*league);
  if (league::StatsRecorder* recorder = league::g_LeagueDatabase->GetRecorder())
    recorder->SetClocks(match_source_.get());
  game::SetMatchLeague(match_source_.get());
  saved_rules_ = game::SetLeagueRules(match_source_.get());
  saved_presentation_ = game::SetMatchPresentation(&presentation_);
  app_.ports().sound->SetMatchLeague(league);
  services_installed_ = true;
}

void GameModes::RemoveMatchServices() {
  presentation_.SetScene(nullptr);
  if (g_RenderBridge) g_RenderBridge->SetArrowFlagSource(nullptr);
  slots_.reset();
  if (!services_installed_) return;
  app_.ports().sound->SetMatchLeague(nullptr);
  if (league::g_LeagueDatabase)
    if (league::StatsRecorder* recorder = league::g_LeagueDatabase->GetRecorder()) recorder->SetClocks(nullptr);
  game::SetMatchLeague(nullptr);
  game::SetLeagueRules(saved_rules_);
  game::SetMatchPresentation(saved_presentation_);
  render::GetCameraPoseSnapshot().Withdraw();
  match_source_.reset();
  services_installed_ = false;
}

BoundAnimations BindAnimations(game::AnimLibrary& library, const game::ClipLookup* clips) {
  BoundAnimations bound;
  for (int action = 1; action < game::kActionCodeCount; ++action) {
    for (int n = 0; game::AnimNode* node = library.NodeAt(action, n); ++n) {
      // The engine's clip where it has one, else the clip name table's index.
      if (clips && node->record.Bind(clips))
        ++bound.engine;
      else
        node->record.Bind(nullptr);
      ++bound.records;
    }
  }
  return bound;
}

void GameModes::GameStart() {
  const AppPorts& p = app_.ports();
  core::GameSetup& setup = *core::g_GameSetup;
  league::LeagueDatabase* root = league::g_LeagueDatabase;
  // 1-2.
  starting_game = 1;
  p.front_end->StopFrontEnd();
  // 3.
  p.presentation->CreateOverlayLanguage();
  p.presentation->CreateSceneEntities();
  // 4-5. Nothing queued survives; the scheduler goes to its loading mode.
  if (core::g_EvtMan) core::EvtMan::Flush(core::g_EvtMan);
  p.core->PostGameEvent(core::kEvtMatchLoading);
  // 6-7.
  setup.fe_entry_state = 3;
  if (core::GetStartupOption(0, core::kOptFrontEnd) == 0) {
    setup.away_team = 5;
    setup.home_team = 7;
  }
  const bool lineChanges = setup.line_change != 0;
  league::LeagueManager* manager = root ? root->GetManager() : nullptr;
  // 8. A league game: the competition moves on to the user's next game.
  if (manager && (setup.game_kind & kLeagueGameKinds) != 0) {
    std::array<league::ScheduleRecord*, kUserGameBuffer> found{};
    const int n = manager->AdvanceToNextUserGame(found, setup.period_length, lineChanges);
    if (n > static_cast<int>(found.size()))
      platform::LogF("Game start: %d user games on the day, %zu kept", n, found.size());
  }
  // 9. The match set up in the league; the manager goes for the match.
  if (manager && !manager->SetupGame(setup.away_team, setup.home_team, setup.period_length, lineChanges))
    platform::LogF("Game start: the league could not set up team %d at team %d", setup.away_team, setup.home_team);
  // A club that cannot dress a line of skaters and a goalie comes from broken roster
  // files: the game names the club and the file and stops, as it does for missing art.
  if (league::League* l = manager ? root->GetLeague() : nullptr) {
    const std::string short_bench = league::ShortBenchMessage(*l, root->paths(), setup.away_team, setup.home_team);
    if (!short_bench.empty()) FatalLoadError(short_bench);
  }
  if (root) root->ReleaseManager();
  // 10. The overlay art and the loading screen.
  p.presentation->LoadOverlayArt();
  p.presentation->DrawLoadingScreen();
  // The arena loads under the loading screen: it is drawn once the match shows.
  render::PostSceneCommand<render::SetSceneShownCommand>(false);
  // 11-12. The team names as art-path pieces for the renderer's manifest. The art tool
  // names a club's jerseys by the file name the teams' texts give it, so game start uses
  // that name; a club the texts do not list falls back to its nickname.
  home_name_.fill(0);
  away_name_.fill(0);
  std::vector<league::TeamText> texts;
  {
    std::string path, error;
    if (core::DataFileLocator::ResolvePath(std::string(league::kTeamTextsFile).c_str(), path) == 1 &&
        !league::ReadTeamTexts(path, texts, error))
      platform::Log("Game start: " + error);
  }
  if (league::League* l = root ? root->GetLeague() : nullptr) {
    auto* teams = l->Get<league::GameTeamTable>(league::slot::kGameTeams);
    auto copyName = [&](int id, std::array<char, kTeamNameCapacity>& out) {
      std::string stem;
      for (const league::TeamText& text : texts)
        if (text.teamId == id && !text.fileAbbreviation.empty()) stem = league::TeamArtStem(text.fileAbbreviation);
      const league::GameTeam* t = teams ? teams->FindByTeam(id) : nullptr;
      if (stem.empty() && t) stem = league::TeamArtStem(t->Text(league::GameTeam::nickname));
      std::copy_n(stem.begin(), std::min(stem.size(), out.size() - 1), out.begin());
    };
    copyName(setup.home_team, home_name_);
    copyName(setup.away_team == setup.home_team ? league::kSameTeamSecondId : setup.away_team, away_name_);
  }
  const std::size_t homeJersey = std::min<std::size_t>(setup.home_jersey, 3);
  const std::size_t awayJersey = std::min<std::size_t>(setup.away_jersey, 3);
  render::PostSceneCommand<render::SetManifestVariableCommand>("home", home_name_.data());
  render::PostSceneCommand<render::SetManifestVariableCommand>("away", away_name_.data());
  render::PostSceneCommand<render::SetManifestVariableCommand>("home_jersey", kJerseyNames[homeJersey]);
  render::PostSceneCommand<render::SetManifestVariableCommand>("away_jersey", kJerseyNames[awayJersey]);
  // 13. The team colours.
  std::array<std::uint32_t, 4> homeColours{}, awayColours{};
  std::string coloursPath;
  if (core::DataFileLocator::ResolvePath(kTeamColoursFile, coloursPath) != 1) coloursPath.clear();
  ReadTeamColours(coloursPath, setup.home_team, setup.away_team, homeColours, awayColours);
  platform::LogF("Game start: %s (%s jersey, name colour %06X) against %s (%s jersey, name colour %06X)",
                 away_name_.data(), kJerseyNames[awayJersey], awayColours[awayJersey] & 0xFFFFFFu, home_name_.data(),
                 kJerseyNames[homeJersey], homeColours[homeJersey] & 0xFFFFFFu);
  render::PostSceneCommand<render::SetNameColourCommand>(0, homeColours[homeJersey]);
  render::PostSceneCommand<render::SetNameColourCommand>(1, awayColours[awayJersey]);
  // 14. The player labels.
  render::PostSceneCommand<render::SetPlayerLabelsCommand>(static_cast<int32_t>(setup.player_labels));
  // 15-17. The info boxes and their listener, the overlay pages, the pause menu.
  p.presentation->InitInfoBoxes();
  p.presentation->SubscribeInfoBoxes();
  p.presentation->LoadOverlayLayout("art\\overlays\\overlay.bin", 40, 120);
  p.front_end->PauseMenuCreate();
  p.front_end->PauseMenuLoadArt();
  // 18-19. The scene loaded; the window thread has run everything queued so far. A
  //        stop requested meanwhile gives the wait up, and shutdown takes the match down.
  render::PostSceneCommand<render::LoadSceneCommand>(app_.manifest);
  if (!render::SyncScene()) platform::Log("Game start: the scene load was not waited for");
  // 20-21.
  delete game::g_GameController;
  game::g_GameController = nullptr;
  LoadPlayerArt("art/players/player_pose");
  // The league answers the match's questions; the slot table places the players.
  InstallMatchServices();
  // The scene entities mirror the match for the renderer from its first claim on.
  presentation_.SetScene(nullptr);
  slots_.reset();
  slots_ = std::make_unique<render::SceneSnapshot>(&scene_source_);
  presentation_.SetScene(slots_.get());
  if (g_RenderBridge) g_RenderBridge->SetArrowFlagSource(&slots_->entities().offscreen_arrows);
  // 22-23.
  new game::GameController(setup.period_length);
  if (input::g_ControllerManager) input::g_ControllerManager->Keyboard().ResetPlayers();
  // 24-27. The cameras, the director and the two tasks of the presentation.
  p.presentation->CreateCameraManager();
  p.presentation->CreateDirector();
  p.presentation->CreateDirectorTask();
  p.presentation->CreateOverlayManagerTask();
  render::PostSceneCommand<render::SetSceneShownCommand>(true);
  // 28-29.
  p.sound->DispatchSoundEvent(51, 2, 0, 0);
  p.presentation->StartStoryLines();
  // 30. Once per run: the animations, bound to their clips.
  if (!animations_bound_) {
    LoadPlayerArt("art/players/anim_win");
    const game::ClipLookup* clips = dynamic_cast<const game::ClipLookup*>(game::GetPoseBackend());
    const BoundAnimations bound = BindAnimations(game::g_AnimLibrary, clips);
    platform::LogF("Game start: %d animation records bound, %d to the engine's clips", bound.records, bound.engine);
    animations_bound_ = true;
  }
  // 31. A local match starts; the network layer posts it in a network game.
  if (net::NetGame* game = net::GetNetGame(); !game || game->role() == 0)
    p.core->PostGameEvent(core::kEvtLocalMatchStarts);
  // 32-33.
  p.render_bridge->StartClockBoard();
  if (net::NetGame* game = net::GetNetGame()) game->Command(9, net::NetCommandArg{});
  // 34.
  starting_game = 0;
}

void GameModes::GameEnd() {
  const AppPorts& p = app_.ports();
  core::GameSetup& setup = *core::g_GameSetup;
  league::LeagueDatabase* root = league::g_LeagueDatabase;
  // 1-3.
  p.sound->ResetSpeechState();
  p.presentation->ClearOverlays(0);
  p.presentation->FreeOverlayArt();
  p.presentation->ReplayShutdown();
  p.presentation->UnsubscribeInfoBoxes();
  // The match's league services go before the league is rebuilt.
  RemoveMatchServices();
  // 4-6. The league rebuilt; a counted match is merged and the users saved.
  const bool counted = setup.fe_entry_state == kFrontEndEntryAfterMatch && (setup.game_kind & core::kGameKindDemo) == 0;
  if (root) {
    root->Create(setup, nullptr);
    if (league::LeagueManager* manager = root->GetManager()) {
      manager->AfterGame(counted ? 0 : 1);
      league::League& l = *root->GetLeague();
      auto* stats = l.Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats);
      const auto goals = [&](int side) {
        const league::TeamGameStats* t = stats ? stats->GetSide(side) : nullptr;
        return t ? t->Get(league::TeamGameStats::goals) : 0;
      };
      platform::LogF("Match result: away %d %d, home %d %d, counted %d, league mode %d", setup.away_team, goals(0),
                     setup.home_team, goals(1), counted ? 1 : 0, static_cast<int>(l.mode));
      if (counted) manager->SaveUsers(league::kUsersStatsName);
    }
  }
  // 7-9.
  p.presentation->ShutdownInfoBoxes();
  p.presentation->DeleteDirector();
  p.presentation->DestroyOverlayManagerTask();
  if (p.presentation->HasOverlayLanguage()) p.presentation->DeleteOverlayLanguage();
  p.presentation->FreeOverlayLayout();
  p.front_end->PauseMenuDestroy();
  p.presentation->DestroySceneEntities();
  p.renderer->Canvas2DClearImages();
  p.renderer->QueueSceneReset();
  p.render_bridge->StopClockBoard();
}

}  // namespace app
