#include "app/match_overlays.h"

#include "app/app.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/task_man.h"
#include "present/overlay_layout.h"
#include "render/recording_renderer_2d.h"

namespace app {

namespace {

render::Canvas2D* AppCanvas() { return g_App.canvas2d; }

}  // namespace

MatchOverlays::~MatchOverlays() {
  DestroyTask();
  requests_.reset();
  if (present::g_OverlayManager == manager_.get()) present::g_OverlayManager = nullptr;
}

void MatchOverlays::CreateManager() {
  if (!manager_) manager_ = std::make_unique<present::OverlayManager>();
  present::g_OverlayManager = manager_.get();
  present::OverlayManager::task_canvas = &AppCanvas;
}

void MatchOverlays::DeleteManager() {
  DestroyTask();
  requests_.reset();
  if (present::g_OverlayManager == manager_.get()) present::g_OverlayManager = nullptr;
  manager_.reset();
}

void MatchOverlays::CreateTask() {
  DestroyTask();
  if (!manager_ || !core::TaskMan::initialised()) return;
  manager_->RestartClock();
  task_ = core::TaskMan::CreateTask("Overlay Manager", core::kTaskRender, 0x7B, 107, true,
                                    &present::OverlayManager::RunTask, manager_.get(), 0);
}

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

void MatchOverlays::LoadFonts() {
  if (g_App.canvas2d == nullptr) return;
  for (const char* font : {"art/overlays/14sw_wp.o3d", "art/overlays/14sw_bp.o3d", "art/overlays/22fg_wp.o3d"})
    g_App.canvas2d->LoadImage(font, 0);
}

void MatchOverlays::CreateLanguage() { language_.Load(core::g_GameSetup ? core::g_GameSetup->language : 0); }

void MatchOverlays::DeleteLanguage() { language_.Unload(); }

void MatchOverlays::Subscribe() {
  if (!manager_ || core::g_EvtMan == nullptr) return;
  if (!requests_) requests_ = std::make_unique<present::CaptionRequests>(*manager_);
  requests_->Subscribe(*core::g_EvtMan);
}

void MatchOverlays::Unsubscribe() {
  if (requests_) requests_->Unsubscribe();
}

}  // namespace app
