#pragma once
// FrontEndShellPort: the shell's side of the front end. It starts and stops the front
// end's manager in mode 2, ticks it, hands it the window thread's keys, and is the
// front end's FeShell (mode requests, the 5 ms pause, movies, the display reset).
#include "app/ports.h"
#include "frontend/fe_shell.h"

namespace app {

class App;

class FrontEndShellPort : public FrontEndPort, public frontend::FeShell {
 public:
  explicit FrontEndShellPort(App& app) : app_(app) {}

  // FrontEndPort.
  void StartFrontEnd() override;
  void StopFrontEnd() override;
  bool FrontEndExists() override;
  bool MessageBoxShowing() override;
  void PollKeyboard() override;
  void Tick() override;
  // The pause menu over a match: made at game start with its art, opened by the pause
  // events, ticked while open, destroyed at game end.
  bool PauseMenuIsOpen() override;
  void PauseMenuTick() override;
  void PauseMenuDestroy() override;
  void PauseMenuCreate() override;
  void PauseMenuLoadArt() override;

  // FeShell.
  void RequestMode(std::int32_t mode) override;
  void PauseFiveMs() override;
  // Movies are not played yet: the request is logged and the front end goes on.
  void StartMovie(const char* name) override;
  void ResetDisplay() override;
  bool Running() override;
  void SoundEvent(int event, std::uint32_t p1) override;
  frontend::FeDisplays Displays() override;
  void SelectDisplayDevice(int device) override;
  void SelectDisplayMode(int position, int list) override;
  bool DisplayChanged() override;
  frontend::FeDetailChoice ChooseDetail(int device) override;
  void ApplyGraphic(frontend::FeGraphic which, int value) override;

 private:
  App& app_;
};

}  // namespace app
