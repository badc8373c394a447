#include "app/front_end_port.h"

#include "app/app.h"
#include "frontend/frontend_main.h"
#include "frontend/frontend_manager.h"
#include "platform/log.h"
#include "render/recording_renderer_2d.h"

namespace app {

void FrontEndShellPort::StartFrontEnd() {
  if (!frontend::StartFrontEnd(*this, app_.canvas2d)) platform::LogF("Front end: could not start");
}

void FrontEndShellPort::StopFrontEnd() { frontend::StopFrontEnd(); }

bool FrontEndShellPort::FrontEndExists() { return frontend::g_FrontEndManager != nullptr; }

bool FrontEndShellPort::MessageBoxShowing() {
  return frontend::g_FrontEndMain && frontend::g_FrontEndMain->message_box_showing();
}

void FrontEndShellPort::PollKeyboard() {
  if (frontend::FrontEndManager* manager = frontend::g_FrontEndManager) manager->PollKeyboard();
}

void FrontEndShellPort::Tick() {
  if (frontend::FrontEndManager* manager = frontend::g_FrontEndManager) manager->Tick();
}

void FrontEndShellPort::RequestMode(std::int32_t mode) { app_.requested_mode = mode; }

void FrontEndShellPort::PauseFiveMs() { app::PauseFiveMs(); }

void FrontEndShellPort::StartMovie(const char* name) { platform::LogF("Front end: movie %s skipped", name); }

void FrontEndShellPort::ResetDisplay() { app_.ResetDisplay(); }

bool FrontEndShellPort::Running() { return running.load() != 0; }

void FrontEndShellPort::SoundEvent(int event, std::uint32_t p1) {
  if (SoundPort* sound = app_.ports().sound) sound->DispatchSoundEvent(event, p1);
}

}  // namespace app
