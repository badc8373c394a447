/*
 * Lets one object serve as each port of the shell at once. Most action calls do no more than add a
 * string through Record, while the queries return a public field and add nothing. A test sets
 * those fields, runs the shell with the ports from All, and compares calls() with the order it
 * expects. Bodies that format more or pass on to a base class are defined out of line.
 */
#pragma once
// RecordingPorts: a stand-in for every port that writes each call, in order, into one
// log ("Port.Method" or "Port.Method(args)"). Tests read the log to check the order in
// which the shell builds, runs and takes down its subsystems, and set the answers the
// queries give.
#include <mutex>
#include <string>
#include <vector>

#include "app/ports.h"

namespace app {

// Inherits each port interface directly, so a single log shows how calls to different ports
// interleave. Entries carry the port's name in front because a method name alone, such as Init,
// would not say which port was called.
class RecordingPorts : public EnginePort,
                       public RendererPort,
                       public PresentationPort,
                       public SoundPort,
                       public ScreenEnginePort,
                       public FrontEndPort,
                       public NetworkPort,
                       public InputPort,
                       public ScripterPort,
                       public SettingsPort,
                       public DisplayPort,
                       public CorePort,
                       public ModesPort,
                       public RenderBridgePort,
                       public AnimationPort {
 public:
  // Builds the set of ports for the shell, with each entry pointing back to this object.
  AppPorts All();
  // Gives a snapshot; calls recorded later do not appear in it.
  std::vector<std::string> calls() const;
  // Lets a test drop the start-up entries and compare only what a later step adds. The answer
  // fields keep their values.
  void ClearCalls();
  // Public so that the recording renderer, which is a separate class, can write to the same log. A
  // test can also add its own marks between steps.
  void Record(std::string call);

  // Answers of the queries.
  bool front_end_exists = false;
  // No recorded call changes an answer: after CreateMouseQueue this is still false until the test
  // sets it. The same holds for the other fields, so a test that needs a subsystem to exist must
  // say so. They are read without the mutex, so set them while no other thread is calling the
  // ports.
  bool mouse_queue_exists = false;
  bool game_setup_exists = false;
  bool pause_menu_open = false;
  bool core_heap_exists = false;
  bool has_overlay_language = false;
  bool movie_skip_requested = false;
  // Returned unchanged by SchedulerModeMask; 0 means no mode bit is set.
  uint32_t scheduler_mask = 0;
  // Starts as live play, so a test that needs a running replay must change it.
  core::ReplayState replay_state = core::ReplayState::kLive;

  // EnginePort
  void InitInventory() override { Record("Engine.InitInventory"); }
  void ClearAllSections() override { Record("Engine.ClearAllSections"); }
  void ShutdownEngine() override { Record("Engine.ShutdownEngine"); }
  // RendererPort: the renderer it creates records into the same log.
  std::unique_ptr<render::HockeyRenderer> CreateHockeyRenderer() override;
  // The queue pointer is ignored and no canvas is created; the entry shows only that the call came
  // and when.
  void CreateCanvas2D(render::SceneCommandQueue*) override { Record("Renderer.CreateCanvas2D"); }
  void Canvas2DClearImages() override { Record("Renderer.Canvas2DClearImages"); }
  // to_string prints the byte as a number, so 1 gives "Renderer.Canvas2DSetFlagA(1)" and not a
  // control character.
  void Canvas2DSetFlagA(uint8_t value) override { Record("Renderer.Canvas2DSetFlagA(" + std::to_string(value) + ")"); }
  void DeleteCanvas2D() override { Record("Renderer.DeleteCanvas2D"); }
  void QueueSceneReset() override { Record("Renderer.QueueSceneReset"); }
  // PresentationPort
  void CreateOverlayArt() override { Record("Presentation.CreateOverlayArt"); }
  void DeleteOverlayArt() override { Record("Presentation.DeleteOverlayArt"); }
  void FreeOverlayArt() override { Record("Presentation.FreeOverlayArt"); }
  void StopManualReplay() override { Record("Presentation.StopManualReplay"); }
  void StopReplayClip() override { Record("Presentation.StopReplayClip"); }
  // The argument is part of the entry, so ClearOverlays(0) and ClearOverlays(1) count as different
  // calls when logs are compared.
  void ClearOverlays(int keep) override { Record("Presentation.ClearOverlays(" + std::to_string(keep) + ")"); }
  void ReplayShutdown() override { Record("Presentation.ReplayShutdown"); }
  void UnsubscribeInfoBoxes() override { Record("Presentation.UnsubscribeInfoBoxes"); }
  void FreeOverlayLayout() override { Record("Presentation.FreeOverlayLayout"); }
  // Queries leave no entry, so the shell may ask as often as it likes without changing the
  // expected log.
  bool HasOverlayLanguage() override { return has_overlay_language; }
  void ShutdownInfoBoxes() override { Record("Presentation.ShutdownInfoBoxes"); }
  void DeleteOverlayLanguage() override { Record("Presentation.DeleteOverlayLanguage"); }
  // The method has the same name as its return type, which is why the type is written with its
  // namespace.
  core::ReplayState ReplayState() override { return replay_state; }
  void CreateOverlayManager() override { Record("Presentation.CreateOverlayManager"); }
  void DeleteOverlayManager() override { Record("Presentation.DeleteOverlayManager"); }
  void CreateStoryLines() override { Record("Presentation.CreateStoryLines"); }
  void StartStoryLines() override { Record("Presentation.StartStoryLines"); }
  void DeleteStoryLines() override { Record("Presentation.DeleteStoryLines"); }
  void CreateOverlayLanguage() override { Record("Presentation.CreateOverlayLanguage"); }
  void CreateSceneEntities() override { Record("Presentation.CreateSceneEntities"); }
  void DestroySceneEntities() override { Record("Presentation.DestroySceneEntities"); }
  void LoadOverlayArt() override { Record("Presentation.LoadOverlayArt"); }
  void DrawLoadingScreen() override { Record("Presentation.DrawLoadingScreen"); }
  void InitInfoBoxes() override { Record("Presentation.InitInfoBoxes"); }
  void SubscribeInfoBoxes() override { Record("Presentation.SubscribeInfoBoxes"); }
  // The path is joined to a std::string, so it must not be null. A call with path "a", first 2 and
  // count 3 is logged as "Presentation.LoadOverlayLayout(a,2,3)".
  void LoadOverlayLayout(const char* path, int first, int count) override {
    Record(std::string("Presentation.LoadOverlayLayout(") + path + "," + std::to_string(first) + "," +
           std::to_string(count) + ")");
  }
  void CreateCameraManager() override { Record("Presentation.CreateCameraManager"); }
  void DeleteCameraManager() override { Record("Presentation.DeleteCameraManager"); }
  void CreateDirector() override { Record("Presentation.CreateDirector"); }
  void DeleteDirector() override { Record("Presentation.DeleteDirector"); }
  void CreateDirectorTask() override { Record("Presentation.CreateDirectorTask"); }
  void DestroyDirectorTask() override { Record("Presentation.DestroyDirectorTask"); }
  void CreateOverlayManagerTask() override { Record("Presentation.CreateOverlayManagerTask"); }
  void DestroyOverlayManagerTask() override { Record("Presentation.DestroyOverlayManagerTask"); }
  void StartScoreboard() override { Record("Presentation.StartScoreboard"); }
  void StopScoreboard() override { Record("Presentation.StopScoreboard"); }
  // SoundPort
  void InitSoundManager(platform::Window* window) override;
  void ShutdownSoundManager() override { Record("Sound.ShutdownSoundManager"); }
  // Only the event and its first parameter are logged, so two calls that differ in the last two
  // parameters give the same entry. The result is 0 for every event.
  std::int32_t DispatchSoundEvent(int event, std::uint32_t p1, std::uint32_t, std::uint32_t) override {
    Record("Sound.DispatchSoundEvent(" + std::to_string(event) + "," + std::to_string(p1) + ")");
    return 0;
  }
  // Tells a league from null without reading the league, so a test may pass a pointer to one that
  // is not filled in.
  void SetMatchLeague(const league::League* league) override {
    Record(league ? "Sound.SetMatchLeague(league)" : "Sound.SetMatchLeague(none)");
  }
  void StartCommentary() override { Record("Sound.StartCommentary"); }
  void ResetSpeechState() override { Record("Sound.ResetSpeechState"); }
  // ScreenEnginePort
  void SetCursorClipCallback(CursorClipCallback) override { Record("ScreenEngine.SetCursorClipCallback"); }
  // FrontEndPort
  void StopFrontEnd() override { Record("FrontEnd.StopFrontEnd"); }
  // Stays as the test set it, even after StartFrontEnd or StopFrontEnd has been recorded.
  bool FrontEndExists() override { return front_end_exists; }
  void PollKeyboard() override { Record("FrontEnd.PollKeyboard"); }
  void Tick() override { Record("FrontEnd.Tick"); }
  // Decides nothing by itself: PauseMenuCreate and PauseMenuDestroy are only logged and do not
  // change this answer.
  bool PauseMenuIsOpen() override { return pause_menu_open; }
  void PauseMenuTick() override { Record("FrontEnd.PauseMenuTick"); }
  void PauseMenuDestroy() override { Record("FrontEnd.PauseMenuDestroy"); }
  void StartFrontEnd() override { Record("FrontEnd.StartFrontEnd"); }
  void PauseMenuCreate() override { Record("FrontEnd.PauseMenuCreate"); }
  void PauseMenuLoadArt() override { Record("FrontEnd.PauseMenuLoadArt"); }
  // NetworkPort
  void CreateNetGame() override { Record("Network.CreateNetGame"); }
  // Only the call is logged; no network game is made by CreateNetGame, so there is none to delete
  // here.
  void DeleteNetGame() override { Record("Network.DeleteNetGame"); }
  // InputPort
  void CreateMouseQueue() override { Record("Input.CreateMouseQueue"); }
  void DeleteMouseQueue() override { Record("Input.DeleteMouseQueue"); }
  void ReleaseAllKeys() override { Record("Input.ReleaseAllKeys"); }
  // Reads the test's field, so calls to CreateMouseQueue and DeleteMouseQueue do not affect it.
  bool MouseQueueExists() override { return mouse_queue_exists; }
  void MousePush(uint32_t message, uintptr_t wparam, int x, int y) override;
  void OnKeyDown(uintptr_t wparam, intptr_t lparam) override;
  void OnKeyUp(uintptr_t wparam, intptr_t lparam) override;
  // ScripterPort
  void CreateScripter() override { Record("Scripter.CreateScripter"); }
  void CreateConsole() override { Record("Scripter.CreateConsole"); }
  // Defined out of line; the unnamed third parameter is the variable's address, which the entry
  // leaves out.
  void RegisterVariable(const char* name, const char* type, void*, std::size_t capacity) override;
  void SetInt(const char* name, int32_t value) override;
  // The function pointer is not kept, so a registered command cannot be run through this object.
  void RegisterCommand(const char* name, void (*)()) override;
  void DeleteScripter() override { Record("Scripter.DeleteScripter"); }
  void DeleteConsole() override { Record("Scripter.DeleteConsole"); }
  // SettingsPort
  void RegisterStartupOptions() override { Record("Settings.RegisterStartupOptions"); }
  // Writes no file and reports success for every name, so the caller always takes its success
  // path.
  bool SaveSettings(const char* file) override {
    Record(std::string("Settings.SaveSettings(") + file + ")");
    return true;
  }
  void LoadGammaLevel() override { Record("Settings.LoadGammaLevel"); }
  bool GameSetupExists() override { return game_setup_exists; }
  void SetGammaLevel() override { Record("Settings.SetGammaLevel"); }
  // DisplayPort: records, then does what the do-nothing display does.
  void RunDisplaySetup(const char* ini) override { Record(std::string("Display.RunDisplaySetup(") + ini + ")"); }
  // This one and PresentWindow also run the base version after recording, so the shell still gets
  // the effect of the base display.
  void StartFirstDisplay(App& app) override;
  void PresentWindow(App& app) override;
  // Stops at the log, as RunDisplaySetup does; neither calls its base version.
  void ClearDisplaySetup() override { Record("Display.ClearDisplaySetup"); }
  // CorePort
  bool CoreHeapExists() override { return core_heap_exists; }
  void InitCoreLibrary(int version, const char* text) override;
  // The count is logged so that a test can check the pool size the shell asks for; no pool is
  // made.
  void InitTimerNodePool(int count) override { Record("Core.InitTimerNodePool(" + std::to_string(count) + ")"); }
  void InitTimerWheels() override { Record("Core.InitTimerWheels"); }
  void InitFileSystem() override { Record("Core.InitFileSystem"); }
  void TaskManInit() override { Record("Core.TaskManInit"); }
  void TaskManTick() override { Record("Core.TaskManTick"); }
  void TaskManExit() override { Record("Core.TaskManExit"); }
  // Frees nothing and leaves core_heap_exists alone, so a test sets that field itself to choose
  // what the shell sees.
  void DestroyCoreHeap() override { Record("Core.DestroyCoreHeap"); }
  // Hands back the whole mask, so a test can set several mode bits together.
  uint32_t SchedulerModeMask() override { return scheduler_mask; }
  // Logs the number of the event but posts nothing, so no listener runs because of it.
  void PostGameEvent(int type) override { Record("Core.PostGameEvent(" + std::to_string(type) + ")"); }
  // ModesPort
  void CreateGameSubsystems() override { Record("Modes.CreateGameSubsystems"); }
  void DestroyGameSubsystems() override { Record("Modes.DestroyGameSubsystems"); }
  void SwitchMode() override { Record("Modes.SwitchMode"); }
  void StopFrontEndDisplay() override { Record("Modes.StopFrontEndDisplay"); }
  // The side is logged as given, without a range check; side 1 gives "Modes.ForceGoal(1)".
  void ForceGoal(int side) override { Record("Modes.ForceGoal(" + std::to_string(side) + ")"); }
  // RenderBridgePort
  void Init(render::SceneCommandQueue*) override { Record("RenderBridge.Init"); }
  // Installs no hook, so nothing is called back on a frame because of this call.
  void InstallFrameHook(render::SceneCommandQueue*) override { Record("RenderBridge.InstallFrameHook"); }
  // Neither logged nor passed on, so window messages that arrive here do not disturb a comparison
  // of the log.
  void ForwardFreeLookMessage(uint32_t, uintptr_t, intptr_t) override {}
  void QueueTickTimestamp() override { Record("RenderBridge.QueueTickTimestamp"); }
  // Keeps answering true once the test has set the field, because nothing here resets it after a
  // skip.
  bool MovieSkipRequested() override { return movie_skip_requested; }
  void SubscribeEvents() override { Record("RenderBridge.SubscribeEvents"); }
  void StartClockBoard() override { Record("RenderBridge.StartClockBoard"); }
  void StopClockBoard() override { Record("RenderBridge.StopClockBoard"); }
  // AnimationPort
  void DestroyAnimLibrary() override { Record("Animation.DestroyAnimLibrary"); }

 private:
  // Mutable because calls() is const and still has to lock it. It guards calls_ only.
  mutable std::mutex mutex_;
  // Oldest call first; it grows until ClearCalls empties it.
  std::vector<std::string> calls_;
};

}  // namespace app
