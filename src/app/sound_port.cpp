#include "app/sound_port.h"

#include "app/app.h"
#include "gui/screen_engine.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "sound/sound_screen.h"

namespace app {

void ManagerSoundPort::InitSoundManager(platform::Window* /*window*/) {
  sound::SetSoundActive(app_active.load() != 0);
  sound::InitSoundManager();
  gui::ScreenEngine::SetSoundHook(&sound::PlayScreenSound);
}

void ManagerSoundPort::ShutdownSoundManager() {
  gui::ScreenEngine::SetSoundHook({});
  sound::ShutdownSoundManager();
}

void ManagerSoundPort::SetActive(bool active) { sound::SetSoundActive(active); }

std::int32_t ManagerSoundPort::DispatchSoundEvent(int event, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
  return sound::DispatchSoundEvent(event, p1, p2, p3);
}

}  // namespace app
