#include "app/sound_port.h"

#include "app/app.h"
#include "sound/sound_manager.h"

namespace app {

void ManagerSoundPort::InitSoundManager(platform::Window* /*window*/) {
  sound::SetSoundActive(app_active.load() != 0);
  sound::InitSoundManager();
}

void ManagerSoundPort::ShutdownSoundManager() { sound::ShutdownSoundManager(); }

void ManagerSoundPort::SetActive(bool active) { sound::SetSoundActive(active); }

}  // namespace app
