#pragma once
// ProgramNetContext: the network game's view of this program, bound over the
// program's own objects (controller manager, options record, scheduler, event bus,
// league game tables, game controller, teams). Its replay port is the game's replay
// manager, which records the frames the network carries. The lobby's screen variables
// are the front end's, handed over with NetGame::SetFrontEnd while it runs (simrun,
// playing the lobby's part, hands over a table of its own).
#include <cstdint>

#include "net/net_context.h"

namespace app {

class ProgramNetContext : public net::NetContext {
 public:
  input::ControllerManager* Controllers() override;
  core::GameSetup* Setup() override;
  // During a match the score box shows a departure; otherwise the front end's way.
  void ShowNotice(net::NetNotice notice, const std::string& names) override;

  std::uint32_t CurrentMode() override;
  std::uint32_t RequestedMode() override;
  void SetMode(std::uint32_t mode) override;
  void PostEvent(const net::NetPostedEvent& event) override;

  std::uint32_t Goals(int which) override;
  void SetGoalsLow7(int which, std::uint8_t value) override;
  std::size_t PackGameTables(std::span<std::uint8_t> out) override;
  std::size_t UnpackGameTables(std::span<const std::uint8_t> blob) override;
  net::ReplayPort* Replay() override;

  bool HasMatch() override;
  std::uint8_t Phase() override;
  void SetPhase(std::uint8_t phase) override;
  std::uint8_t PauseController() override;
  void SetPauseController(std::uint8_t controller) override;
  std::int8_t Manpower() override;
  void SetManpower(std::int8_t manpower) override;
  std::int16_t PeriodNumber() override;
  void SetPeriodNumber(std::int16_t period) override;
  std::int32_t PowerPlayTimeLeft() override;
  void SetPowerPlayTimeLeft(std::int32_t left) override;
  std::int32_t PeriodClock() override;
  void SetPeriodClock(std::int32_t value) override;
  std::int32_t PeriodTime() override;
  bool GameEndsAtPeriodEnd() override;

  std::int32_t OnIceCount(int side) override;
  bool AttachController(int side, std::uint32_t controller, std::uint32_t slot, std::uint8_t tag) override;
  void PruneControllers(int side) override;
  bool ApplyLineCommand(std::uint32_t peer, const net::NetLineCommand& command) override;
  void LineChangeFatigueBlock(int side, std::array<std::uint16_t, 12>& out) override;

  // The server's resume closes the pause menu at once.
  bool ClosePauseMenuNow() override;
  // The server's presentation events clear the captions (and the saved box) first.
  void ClearOverlays() override;
};

}  // namespace app
