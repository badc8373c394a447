/*
 * Owns the match's overlay manager, info boxes and artwork, and publishes them through globals of
 * the present namespace. CreateManager has to come before CreateTask, Subscribe and InitInfoBoxes,
 * which do nothing until their object exists. The scheduler task then runs the manager, whose hook
 * resets the panels. The panels' canvas is shared state, so it is set again before artwork or info
 * boxes are set up.
 */
#include "app/match_overlays.h"

#include <thread>

#include "app/app.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/task_man.h"
#include "frontend/pause/pause_menu.h"
#include "present/overlay_layout.h"
#include "render/recording_renderer_2d.h"
#include "sound/colour_commentary.h"

namespace app {

namespace {

render::Canvas2D* AppCanvas() { return g_App.canvas2d; }

// Each frame starts the panels afresh on the app's canvas (the overlay manager's task).
void ResetPanels(void*) {
  // The canvas is read again at each reset, so a replaced or missing one is noticed without
  // rebuilding the manager.
  present::OverlayPanels::SetCanvas(AppCanvas());
  present::OverlayPanels::ResetQueue();
}

std::uint16_t CommentaryTopic() {
  return sound::g_ColourCommentary ? sound::g_ColourCommentary->last_topic() : 0;
}

}  // namespace

present::InfoBoxHooks ProgramInfoBoxHooks() {
  present::InfoBoxHooks hooks;
  hooks.open_pause_menu = &frontend::PauseMenu::Open;
  hooks.commentary_box = &CommentaryTopic;
  return hooks;
}

void RepostSavedInfoBox() {
  if (present::g_InfoBoxes) present::g_InfoBoxes->RepostSaved();
}

// The info boxes and the task both hold the raw manager pointer, so they go before the members are
// destroyed. A global is cleared only if it still points at this object's instance, which leaves
// one published by another owner alone.
MatchOverlays::~MatchOverlays() {
  info_boxes_.reset();
  if (present::GetOverlayArt() == art_.get()) present::SetOverlayArt(nullptr);
  DestroyTask();
  if (present::g_OverlayManager == manager_.get()) present::g_OverlayManager = nullptr;
}

// Existing objects are kept and only published again, so a repeated call loses no overlay state.
void MatchOverlays::CreateManager() {
  if (!manager_) manager_ = std::make_unique<present::OverlayManager>();
  present::g_OverlayManager = manager_.get();
  present::OverlayManager::task_canvas = &AppCanvas;
  manager_->SetPanelQueueHook(&ResetPanels, nullptr);
  if (!info_boxes_) info_boxes_ = std::make_unique<present::InfoBoxes>(manager_.get(), ProgramInfoBoxHooks());
  present::g_InfoBoxes = info_boxes_.get();
}

void MatchOverlays::DeleteManager() {
  DestroyTask();
  info_boxes_.reset();
  if (present::g_OverlayManager == manager_.get()) present::g_OverlayManager = nullptr;
  manager_.reset();
}

// Any earlier task is dropped first, so two never run the same manager. The wait blocks the
// calling thread until the loading screen has had its hold time, and returns at once if that has
// passed. Clearing the flag makes one drawing cost one wait at most; an early return above leaves
// it set for a later call. The clock restarts after the wait, not before it.
void MatchOverlays::CreateTask() {
  DestroyTask();
  if (!manager_ || !core::TaskMan::initialised()) return;
  if (loading_shown_) {
    loading_shown_ = false;
    std::this_thread::sleep_until(loading_shown_at_ + kLoadingScreenHold);
  }
  manager_->RestartClock();
  task_ = core::TaskMan::CreateTask("Overlay Manager", core::kTaskRender, 0x7B, 107, true,
                                    &present::OverlayManager::RunTask, manager_.get(), 0);
}

// Harmless to repeat: with no task the canvas is left untouched. If the scheduler is already gone,
// the handle is just forgotten.
void MatchOverlays::DestroyTask() {
  if (task_ && core::TaskMan::initialised()) core::TaskMan::DestroyTask(task_);
  // The pages drawn last stay on the canvas until taken off.
  if (task_ && g_App.canvas2d) g_App.canvas2d->Remove(0);
  task_ = nullptr;
}

void MatchOverlays::LoadLayout(const char* path) { present::g_OverlayLayout.Load(path); }

void MatchOverlays::FreeLayout() { present::g_OverlayLayout.Free(); }

void MatchOverlays::Clear(bool keep_saved_box) {
  if (manager_) manager_->ClearAll(keep_saved_box);
}

void MatchOverlays::CreateArt() {
  if (!art_) art_ = std::make_unique<present::OverlayArt>();
  present::SetOverlayArt(art_.get());
}

// FreeArt needs art_ to be alive, so it runs before the reset.
void MatchOverlays::DeleteArt() {
  FreeArt();
  if (present::GetOverlayArt() == art_.get()) present::SetOverlayArt(nullptr);
  art_.reset();
}

void MatchOverlays::LoadArt() {
  if (!art_) CreateArt();
  present::OverlayPanels::SetCanvas(AppCanvas());
  art_->Load();
}

// The hold is timed from the end of drawing. Without a canvas nothing was visible, so the flag
// stays false and CreateTask does not wait.
void MatchOverlays::DrawLoadingScreen() {
  if (!art_) return;
  present::OverlayPanels::SetCanvas(AppCanvas());
  art_->DrawLoadingScreen();
  loading_shown_at_ = std::chrono::steady_clock::now();
  loading_shown_ = AppCanvas() != nullptr;
}

void MatchOverlays::FreeArt() {
  if (!art_) return;
  present::OverlayPanels::SetCanvas(AppCanvas());
  art_->Free();
}

void MatchOverlays::InitInfoBoxes() {
  if (!info_boxes_) return;
  present::OverlayPanels::SetCanvas(AppCanvas());
  info_boxes_->Init();
}

void MatchOverlays::ShutdownInfoBoxes() {
  if (info_boxes_) info_boxes_->Shutdown();
}

void MatchOverlays::CreateLanguage() { language_.Load(core::g_GameSetup ? core::g_GameSetup->language : 0); }

void MatchOverlays::DeleteLanguage() { language_.Unload(); }

void MatchOverlays::Subscribe() {
  if (info_boxes_ && core::g_EvtMan != nullptr) info_boxes_->Subscribe(*core::g_EvtMan);
}

void MatchOverlays::Unsubscribe() {
  if (info_boxes_) info_boxes_->Unsubscribe();
}

}  // namespace app
