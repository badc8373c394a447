#pragma once
// The shell's port to the sound manager: starts it in App::Init (its 16 ms
// timer drives g_CoreTicks from then on), stops it at shutdown step 11, and
// passes the window's activation on, which freezes the ticks and the output.
#include "app/ports.h"

namespace app {

class ManagerSoundPort : public SoundPort {
 public:
  void InitSoundManager(platform::Window* window) override;
  void ShutdownSoundManager() override;
  void SetActive(bool active) override;
};

}  // namespace app
