#include "app/app.h"

#include <cstdlib>

#include <cfenv>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "app/display_commands.h"
#include "app/display_setup.h"
#include "app/game_thread.h"
#include "core/event_catalogue.h"
#include "core/play_state.h"
#include "platform/log.h"
#include "platform/window.h"
#include "core/data_files.h"
#include "core/startup_options.h"
#include "render/renderer_commands.h"
#include "render/scene_commands.h"
#include "render/scene_command_queue.h"
#include "render/screenshot_command.h"

namespace app {

App g_App;

platform::Window* g_MainWindow = nullptr;
GameThread* g_GameThread = nullptr;
std::atomic<int32_t> running{0};
std::atomic<int32_t> tick_enabled{0};
// A new window starts active, as the message translator takes it: focus events
// report only changes, so a window that had the focus from the start (or never
// gets a focus event, headless) would otherwise leave the sound timer and the
// core ticks stopped for the whole run.
std::atomic<uint8_t> app_active{1};
std::atomic<uint8_t> starting_game{0};
std::atomic<uint32_t> game_timer{0};

namespace {

// The cursor-clip request: the points are published before the flags.
std::atomic<int32_t> g_clip_left{0}, g_clip_top{0}, g_clip_right{0}, g_clip_bottom{0};
std::atomic<bool> g_clip_request{false};
std::atomic<bool> g_clip_release{false};

void CopyPath(char (&field)[App::kPathCapacity], const char* text) {
  std::size_t n = text ? std::strlen(text) : 0;
  if (n > App::kPathCapacity - 1) n = App::kPathCapacity - 1;
  if (n) std::memcpy(field, text, n);
  field[n] = '\0';
}

}  // namespace

void InitShellFlags() {
  running = 0;
  tick_enabled = 1;
}

void ClearShellFlags() {
  running = 0;
  tick_enabled = 0;
}

void RequestCursorClip(const ClipPoint* top_left, const ClipPoint* bottom_right) {
  if (top_left && bottom_right) {
    g_clip_left.store(top_left->x, std::memory_order_relaxed);
    g_clip_top.store(top_left->y, std::memory_order_relaxed);
    g_clip_right.store(bottom_right->x, std::memory_order_relaxed);
    g_clip_bottom.store(bottom_right->y, std::memory_order_relaxed);
    g_clip_release.store(false, std::memory_order_release);
  } else {
    g_clip_release.store(true, std::memory_order_release);
  }
  g_clip_request.store(true, std::memory_order_release);
}

void PauseFiveMs() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

void DisplayPort::StartFirstDisplay(App& app) {
  if (app.scene_queue)
    app.scene_queue->InitRenderer(app.console, g_MainWindow, app.disp_dll, app.disp_x, app.disp_y, 16, 1,
                                  app.disp_vidmem, app.disp_primary);
}

void DisplayPort::PresentWindow(App& /*app*/) {
  if (g_MainWindow) g_MainWindow->Show();
}

App::App() : ports_(AppPorts::DoNothing()) {
  CopyPath(manifest, "art/manifest.txt");
  CopyPath(disp_dll, "oddi/oddisftd");
}

void App::SetManifest(const char* text) { CopyPath(manifest, text); }
void App::SetDispDll(const char* text) { CopyPath(disp_dll, text); }

bool App::Init() {
  const AppPorts& p = ports_;
  // A test aid: a faster match timer, read once.
  if (const char* tick = std::getenv("GLACIER_TICK_MS")) {
    SetGameTimerPeriod(std::atoi(tick));
    platform::LogF("Match timer period: %d ms (GLACIER_TICK_MS)", GameTimerPeriod());
  }
  p.engine->InitInventory();
  p.presentation->CreateOverlayArt();
  p.network->CreateNetGame();
  scene_queue = new render::SceneCommandQueue(p.renderer->CreateHockeyRenderer());
  p.renderer->CreateCanvas2D(scene_queue);
  p.renderer->Canvas2DClearImages();
  p.input->CreateMouseQueue();
  p.scripter->CreateScripter();
  p.scripter->CreateConsole();
  p.scripter->RegisterVariable("manifest", "string", manifest, kPathCapacity);
  p.scripter->RegisterVariable("disp_dll", "string", disp_dll, kPathCapacity);
  p.scripter->RegisterVariable("disp_primary", "int", &disp_primary, sizeof disp_primary);
  p.scripter->RegisterVariable("disp_x", "int", &disp_x, sizeof disp_x);
  p.scripter->RegisterVariable("disp_y", "int", &disp_y, sizeof disp_y);
  p.scripter->RegisterVariable("disp_bpp", "int", &disp_bpp, sizeof disp_bpp);
  p.scripter->RegisterVariable("disp_fullscreen", "int", &disp_fullscreen, sizeof disp_fullscreen);
  p.scripter->RegisterVariable("disp_vidmem", "int", &disp_vidmem, sizeof disp_vidmem);
  p.scripter->SetInt("glhack", 0);
  p.scripter->SetInt("quiet", 1);
  p.scripter->SetInt("console", 0);
  p.scripter->SetInt("fix_riva_uv", 0);
  p.settings->RegisterStartupOptions();
  p.display->RunDisplaySetup("gchice.ini");
  p.render_bridge->Init(scene_queue);
  p.scripter->RegisterCommand("endscript", &App::RunEndScript);
  p.scripter->RegisterCommand("screenshot", &render::RequestScreenshot);
  p.scripter->RegisterCommand("goal_home", &App::RequestHomeGoal);
  p.scripter->RegisterCommand("goal_away", &App::RequestAwayGoal);
  if (!p.core->CoreHeapExists()) p.core->InitCoreLibrary(38, "Version 38 Alpha");
  p.core->InitTimerNodePool(40);
  p.core->InitTimerWheels();
  p.core->InitFileSystem();
  if (!CreateMainWindow()) return false;
  p.core->TaskManInit();
  p.sound->InitSoundManager(g_MainWindow);
  p.modes->CreateGameSubsystems();
  p.display->StartFirstDisplay(*this);
  p.settings->LoadGammaLevel();
  p.render_bridge->InstallFrameHook(scene_queue);
  p.display->PresentWindow(*this);
  p.screen_engine->SetCursorClipCallback(&RequestCursorClip);
  p.screen_engine->ConnectPointer();
  // Last: the first tick can only run once everything above exists.
  g_GameThread = new GameThread();
  g_GameThread->Resume();
  return true;
}

bool App::CreateMainWindow() {
  std::string error;
  std::unique_ptr<platform::Window> window = platform::Window::Create(kWindowTitle, disp_x, disp_y, &error);
  if (!window) {
    platform::LogF("Glacier Cup Hockey: %s", error.c_str());
    return false;
  }
  g_MainWindow = window.release();
  return true;
}

void App::Run() {
  running = 1;
  while (true) {
    PumpWindowMessages(g_MainWindow);
    if (raise_poll_ && raise_poll_()) {
      platform::Log("Raise request from a second start");
      if (g_MainWindow) g_MainWindow->RestoreAndRaise();
    }
    const int32_t current = mode.load();
    if ((current == 0 || current == 2) && g_GameThread) g_GameThread->PulseTick();
    if (scene_queue) scene_queue->DrawFrame();
    ApplyCursorClip();
    if (running == 0) break;
  }
  // Nobody will execute the queue in a loop any more: a waiting SyncScene gives up.
  if (scene_queue) scene_queue->EndSyncs();
}

void App::PumpWindowMessages(platform::Window* window) {
  const auto dispatch = [this](const platform::WindowMessage& m) {
    if (m.message == platform::msg::kQuit) {
      running = 0;
      requested_mode = 0;
    }
    WindowProc(m.message, m.wparam, m.lparam);
  };
  // Each message is handled before the next event is translated, so what reads the key
  // state for it (the menus' key snapshot, the console's Shift) sees the keys as that
  // event left them: a tap whose release came in the same batch is seen held.
  if (window) window->Pump(dispatch);
  if (quit_posted_.exchange(false)) dispatch({platform::msg::kQuit, 0, 0});
}

void App::OnWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  ports_.render_bridge->ForwardFreeLookMessage(message, wparam, lparam);
  if (scene_queue) scene_queue->HandleWindowMessage(g_MainWindow, message, wparam, lparam);
}

intptr_t App::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  namespace msg = platform::msg;
  OnWindowMessage(message, wparam, lparam);
  const AppPorts& p = ports_;
  switch (message) {
    case msg::kClose:
      if (starting_game) return 0;
      running = 0;
      // The window stays alive until the renderer has been released at shutdown.
      if (g_MainWindow) g_MainWindow->Hide();
      return 0;
    case msg::kDestroy:
      if (starting_game) return 0;
      running = 0;
      quit_posted_ = true;
      return 0;
    case msg::kActivateApp:
      if (wparam == 0) {
        app_active = 0;
        p.sound->SetActive(false);
        p.input->ReleaseAllKeys();
        if (core::CurrentNetRole() == core::NetRole::kNone && g_GameThread) g_GameThread->EnableTicks(false);
      } else {
        if (p.settings->GameSetupExists()) p.settings->SetGammaLevel();
        app_active = 1;
        p.sound->SetActive(true);
        if (g_GameThread) g_GameThread->EnableTicks(true);
      }
      return 0;
    case msg::kSysKeyDown:
    case msg::kSysKeyUp:
      // Only Alt and F10 reach the game; the desktop keeps Alt+Tab, Alt+F4 and the rest.
      if (wparam != 0x12 && wparam != 0x79) return DefaultWindowProc(message, wparam, lparam);
      [[fallthrough]];
    case msg::kKeyDown:
    case msg::kKeyUp:
      // A key the open developer console took (typing, editing, its own toggle) does not
      // also move the menus or the players; releases always pass, so nothing stays held.
      if ((message == msg::kKeyDown || message == msg::kSysKeyDown) && scene_queue && scene_queue->renderer() &&
          scene_queue->renderer()->KeyTakenByConsole())
        return 0;
      if (message == msg::kKeyDown || message == msg::kSysKeyDown)
        p.input->OnKeyDown(wparam, lparam);
      else
        p.input->OnKeyUp(wparam, lparam);
      if (p.front_end->FrontEndExists()) p.front_end->PollKeyboard();
      return 0;
    case msg::kSysCommand: {
      const uintptr_t command = wparam & 0xFFF0;
      if (command == msg::kScScreenSave || command == msg::kScMonitorPower) return 1;
      return DefaultWindowProc(message, wparam, lparam);
    }
    default:
      if (message >= msg::kMouseFirst && message <= msg::kMouseLast) {
        if (p.input->MouseQueueExists())
          p.input->MousePush(message, wparam, platform::LowWord(lparam), platform::HighWord(lparam));
        return 0;
      }
      return DefaultWindowProc(message, wparam, lparam);
  }
}

void App::ApplyCursorClip() {
  if (!g_clip_request.load(std::memory_order_acquire)) return;
  g_clip_request.store(false, std::memory_order_relaxed);
  if (g_clip_release.exchange(false, std::memory_order_acquire)) {
    FreeCursorClip();
    return;
  }
  int32_t left = g_clip_left.load(std::memory_order_relaxed), top = g_clip_top.load(std::memory_order_relaxed);
  int32_t right = g_clip_right.load(std::memory_order_relaxed);
  int32_t bottom = g_clip_bottom.load(std::memory_order_relaxed);
  if (!g_MainWindow) return;
  // The corners are the renderer's logical pixels; a letterboxed renderer draws them
  // scaled and centred in the window, so the window rectangle is the mapped one.
  g_MainWindow->LogicalToWindow(&left, &top);
  g_MainWindow->LogicalToWindow(&right, &bottom);
  // At least one pixel wide and high.
  if (right <= left) right = left + 1;
  if (bottom <= top) bottom = top + 1;
  const platform::Rect rect{left, top, right - left, bottom - top};
  g_MainWindow->SetMouseRect(&rect);
  g_MainWindow->SetMouseCapture(true);
}

void App::FreeCursorClip() {
  if (!g_MainWindow) return;
  g_MainWindow->SetMouseRect(nullptr);
  g_MainWindow->SetMouseCapture(false);
}

void App::Tick() {
  // Every float-to-integer conversion of the game thread truncates.
  std::fesetround(FE_TOWARDZERO);
  if (tick_enabled == 0) return;
  // What the tick draws reaches the window thread at once: a frame drawn mid-tick showed
  // the overlay's panels after the tick took their texts off and before it drew them again.
  render::SceneCommandBatch batch;
  const AppPorts& p = ports_;
  p.render_bridge->PostPendingEvents();
  p.modes->SwitchMode();
  if (const int32_t side = requested_goal.exchange(-1); side >= 0) p.modes->ForceGoal(side);
  p.core->TaskManTick();
  if (p.front_end->PauseMenuIsOpen()) p.front_end->PauseMenuTick();
  if (mode == 2) FrontEndTick();
}

void App::FrontEndTick() {
  if (movie_playing) {
    if (ports_.render_bridge->MovieSkipRequested()) movie_playing = 0;
    return;
  }
  if (!queued_movie.empty()) {
    const std::string next = std::move(queued_movie);
    queued_movie.clear();
    StartMovie(next.c_str());
    if (movie_playing) return;
  }
  if (ports_.front_end->FrontEndExists()) ports_.front_end->Tick();
}

void App::StartMovie(const char* name) {
  if (core::GetStartupOption(0, core::kOptIntroMovie) == 0) return;
  if (movie_playing) {
    // Its turn comes when the one playing ends (FrontEndTick); checked then.
    queued_movie = name ? name : "";
    return;
  }
  // A plain file name: no folder, no way up out of art/movies/.
  if (!name || !*name || std::strchr(name, '/') || std::strchr(name, '\\') || std::strstr(name, "..")) {
    platform::LogF("Movie: refused the name %s", name ? name : "(none)");
    movie_playing = 0;
    return;
  }
  std::string path;
  core::DataFileLocator::ResolvePath((std::string("art/movies/") + name).c_str(), path);
  if (path.empty()) {
    // A missing movie is skipped; the log says which, so a broken install is not silent.
    platform::LogF("Movie: art/movies/%s is not in the data; skipped", name);
    movie_playing = 0;
    return;
  }
  if (path.size() >= render::LoadSceneCommand::kPathCapacity ||
      (g_DisplaySetup.selected_device() && g_DisplaySetup.selected_device()->device_class == kClassOpenGL)) {
    movie_playing = 0;
    return;
  }
  movie_playing = 1;
  render::PostSceneCommand<render::PlayMovieCommand>(path.c_str(), &movie_playing, ports_.sound->MovieSoundOutput());
}

void App::RequestHomeGoal() { g_App.requested_goal = 0; }
void App::RequestAwayGoal() { g_App.requested_goal = 1; }

void App::RunEndScript() {
  const AppPorts& p = g_App.ports();
  p.core->PostGameEvent(core::kEvtEndScript);
  if (p.presentation->ReplayState() == core::ReplayState::kReplayClip) {
    p.presentation->StopReplayClip();
    p.core->PostGameEvent(core::kEvtReplayClipEndScript);
  }
}

bool App::RecreateDisplay(int32_t width, int32_t height, int32_t depth) {
  if (!render::SyncScene()) return false;
  render::PostSceneCommand<render::ReleaseRendererCommand>();
  if (!render::SyncScene()) return false;
  safe_dat.Set();
  if (windowed()) render::PostSceneCommand<ResizeWindowCommand>(width, height);
  render::PostSceneCommand<render::InitRendererCommand>(console, g_MainWindow, disp_dll, width, height, depth,
                                                        windowed() ? 1 : 0, disp_primary);
  g_DisplaySetup.display_changed = 0;
  // Stopped here, the guard stays set; shutdown clears it once the renderer is released.
  if (!render::SyncScene()) return false;
  safe_dat.Clear();
  // A new device starts at its own gamma: the player's level goes back on.
  ports_.settings->SetGammaLevel();
  return true;
}

void App::ChangeDisplayMode(int32_t width, int32_t height, int32_t depth) {
  if (!render::SyncScene()) return;
  if (windowed()) render::PostSceneCommand<ResizeWindowCommand>(width, height);
  render::PostSceneCommand<render::SetDisplayModeCommand>(width, height, depth);
  if (!render::SyncScene()) return;
  // A new mode resets the gamma.
  ports_.settings->SetGammaLevel();
}

void App::ResetDisplay() {
  if (!g_DisplaySetup.display_changed) return;
  if (!render::SyncScene()) return;
  ports_.renderer->Canvas2DClearImages();
  if (!render::SyncScene()) return;
  if (!RecreateDisplay(640, 480, 16)) return;
  if (!windowed()) render::PostSceneCommand<PresentFullScreenCommand>();
  render::PostSceneCommand<render::SetClearsCommand>(false);
  ports_.renderer->Canvas2DSetFlagA(1);
}

void App::LeaveCurrentMode() {
  const AppPorts& p = ports_;
  switch (mode.load()) {
    case 2:
      p.modes->StopFrontEndDisplay();
      break;
    case 1: {
      KillGameTimer();
      const uint32_t mask = p.core->SchedulerModeMask();
      if (mask == 0x20) p.presentation->StopManualReplay();
      if (mask == 0x40) p.presentation->StopReplayClip();
      p.presentation->ClearOverlays(0);
      p.presentation->FreeOverlayArt();
      p.presentation->ReplayShutdown();
      p.presentation->UnsubscribeInfoBoxes();
      p.presentation->FreeOverlayLayout();
      if (p.presentation->HasOverlayLanguage()) {
        p.presentation->ShutdownInfoBoxes();
        p.presentation->DeleteOverlayLanguage();
      }
      p.front_end->PauseMenuDestroy();
      p.renderer->Canvas2DClearImages();
      p.renderer->QueueSceneReset();
      break;
    }
    default:
      break;
  }
}

void App::Shutdown() {
  const AppPorts& p = ports_;
  // 1. Stop the game thread. While it finishes its tick the queue keeps being executed,
  //    so a tick waiting for the window thread cannot hang both threads.
  if (g_GameThread) {
    g_GameThread->EnableTicks(false);
    if (scene_queue) scene_queue->EndSyncs();
    g_GameThread->RequestStop([this] {
      if (scene_queue) scene_queue->ExecuteQueued();
    });
    delete g_GameThread;
    g_GameThread = nullptr;
  }
  platform::Log("Shutdown step 1: game thread stopped");
  p.front_end->StopFrontEnd();
  platform::Log("Shutdown step 2: front end stopped");
  LeaveCurrentMode();
  platform::LogF("Shutdown step 3: mode %d left", static_cast<int>(mode.load()));
  FreeCursorClip();
  g_clip_request = false;
  g_clip_release = false;
  platform::Log("Shutdown step 4: cursor clip freed");
  p.animation->DestroyAnimLibrary();
  platform::Log("Shutdown step 5: animation library deleted");
  if (scene_queue) {
    scene_queue->SetPreExecuteHook(nullptr);
    scene_queue->ExecuteQueued();
    scene_queue->ReleaseRenderer();
  }
  // The renderer is released: a re-creation this run left unfinished did not crash.
  if (safe_dat.is_set()) safe_dat.Clear();
  platform::Log("Shutdown step 6: renderer released");
  const bool settings_saved = p.settings->SaveSettings("gchice.ini");
  platform::Log(settings_saved ? "Shutdown step 7: settings saved" : "Shutdown step 7: settings not saved");
  p.modes->DestroyGameSubsystems();
  platform::Log("Shutdown step 8: game subsystems destroyed");
  delete scene_queue;
  scene_queue = nullptr;
  p.renderer->DeleteCanvas2D();
  canvas2d = nullptr;
  p.input->DeleteMouseQueue();
  p.scripter->DeleteScripter();
  scripter = nullptr;
  p.scripter->DeleteConsole();
  console = nullptr;
  platform::Log("Shutdown step 9: shell objects deleted");
  p.engine->ClearAllSections();
  p.engine->ShutdownEngine();
  platform::Log("Shutdown step 10: engine shut down");
  p.sound->ShutdownSoundManager();
  platform::Log("Shutdown step 11: sound manager shut down");
  p.display->ClearDisplaySetup();
  platform::Log("Shutdown step 12: display set-up cleared");
  p.presentation->DeleteOverlayArt();
  overlay_art = nullptr;
  p.network->DeleteNetGame();
  net_game = nullptr;
  platform::Log("Shutdown step 13: overlay art and network game deleted");
  p.core->TaskManExit();
  p.core->DestroyCoreHeap();
  platform::Log("Shutdown step 14: task manager and core heap gone");
  // The window goes last: the renderer drew into it until step 6.
  delete g_MainWindow;
  g_MainWindow = nullptr;
}

}  // namespace app
