#pragma once
// The shell's port to the sound manager: starts it in App::Init (its 16 ms
// timer drives g_CoreTicks from then on), stops it at shutdown step 11, and
// passes the window's activation on, which freezes the ticks and the output.
// The screens' sound nodes reach the dispatcher through its allow-list. The colour
// commentary is the program's qSP host.
#include "app/ports.h"

namespace app {

class ManagerSoundPort : public SoundPort {
 public:
  void InitSoundManager(platform::Window* window) override;
  void ShutdownSoundManager() override;
  void SetActive(bool active) override;
  platform::SoundOutput* MovieSoundOutput() override;
  std::int32_t DispatchSoundEvent(int event, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) override;
  void SetMatchLeague(const league::League* league) override;
  // The colour commentary's script host (made once, kept for the run), its script
  // and listener, the goal-topic stand-in, and its speech state at a match's end.
  qSP_Callbacks QspHost() override;
  void StartCommentary() override;
  void ResetSpeechState() override;
};

}  // namespace app
