#pragma once
// NetContext: everything outside the network layer that the network game and its two
// roles read or change. The network layer sits below the match and the league, so it
// never reaches their globals: the program binds one context over its own objects
// (app::ProgramNetContext), and tests bind one per machine over a fake match, so a
// server and its clients can live in one process.
//
// Every operation has a harmless default (nothing there, nothing done), so a binding
// overrides only what its machine has.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/game_setup.h"
#include "core/startup_options.h"

namespace input {
class ControllerManager;
}

namespace net {

// What the player of this machine is told about the session.
enum class NetNotice {
  kJoinWrongVersion,      // the host runs another version of the game
  kJoinWrongApplication,  // the host is not this game
  kJoinFull,              // the session has no room for this machine's players
  kJoinFailed,            // the host did not answer
  kPeerLeft,              // another machine left the session (its players named)
};

// What the network game asks of the front end's screen engine.
class NetFrontEnd {
 public:
  static constexpr std::uint32_t kScreenRequest = 25084;  // set to 2: show screen 2
  static constexpr std::uint32_t kScreenRequestFlag = 25085;
  static constexpr std::uint32_t kSessionName = 30401;
  static constexpr std::uint32_t kAddress = 30623;  // the address a client joins
  virtual ~NetFrontEnd() = default;
  virtual void SetVariable(std::uint32_t id, std::int32_t value) = 0;
  virtual std::string TextVariable(std::uint32_t id) = 0;
  virtual std::int32_t IntVariable(std::uint32_t) { return 0; }
  // Tells the player; names: the players concerned, blank-separated (may be empty).
  virtual void ShowNotice(NetNotice, const std::string&) {}
};

// A game event the roles post: the type (its mask and priority come from the type),
// bit 0 of the flags, the team; for a forwarded record also the 68-byte record and
// exactly its type's payload.
struct NetPostedEvent {
  std::uint32_t type = 0;
  std::uint8_t flags = 0;
  std::uint16_t team = 0;
  std::span<const std::uint8_t> record;   // empty: a plain event
  std::span<const std::uint8_t> payload;  // the catalogue's size for the type
};

// A line command as the server forwards it (messages 19 and 20).
struct NetLineCommand {
  std::uint8_t side = 0;
  bool has_fatigue = false;  // 19
  std::array<std::uint16_t, 12> fatigue{};
  std::uint8_t menu_first = 0;   // 19
  std::uint8_t menu_column = 0;  // 20
  std::uint8_t chosen_unit = 0;
  std::uint8_t chosen_pair = 0;
};

// The frame stamp a replay record carries.
struct ReplayStamp {
  std::uint32_t frame = 0;
  std::int32_t game_time = 0;  // the period clock, 16.16 seconds
};

// The replay layer as the roles use it. The server takes the newest record captured
// and not yet sent; the client checks a received record, stores it (decoding it into
// the live frame and posting the events it carries) and reads its stamp.
class ReplayPort {
 public:
  virtual ~ReplayPort() = default;
  // The newest record not yet taken (its first u32 its length); empty when none.
  virtual std::span<const std::uint8_t> TakeNewestFrame() = 0;
  // True when the record is older than the frame shown: its stamp is non-zero, below
  // the full period time and above the period clock shown.
  virtual bool IsStale(std::span<const std::uint8_t> record, std::int32_t shown_clock, std::int32_t period_time) = 0;
  // Stores a received record; false, changing nothing, when it is malformed.
  virtual bool Store(std::span<const std::uint8_t> record) = 0;
  // The stamp of the record last stored.
  virtual ReplayStamp GetStamp() const = 0;
  // The client shows no more of the server's frames (it left, or lost the server): what
  // it claimed to show them is given back.
  virtual void EndLiveFrames() = 0;
};

class NetContext : public NetFrontEnd {
 public:
  // Front-end screen variables the lobby uses.
  static constexpr std::uint32_t kJoinAccepted = 30307;
  static constexpr std::uint32_t kLocalSlotEnabled = 30310;  // to 30314
  static constexpr std::uint32_t kLocalSlotDevice = 25029;   // to 25033
  static constexpr std::uint32_t kLocalSlotName = 30341;     // to 30345
  static constexpr std::uint32_t kLocalSlots = 5;

  // Screen variables: the front end's while one is handed over (NetGame::SetFrontEnd),
  // else none (writes vanish, reads give 0 and the empty text).
  void SetFrontEnd(NetFrontEnd* front_end) { front_end_ = front_end; }
  NetFrontEnd* front_end() const { return front_end_; }
  void SetVariable(std::uint32_t id, std::int32_t value) override {
    if (front_end_) front_end_->SetVariable(id, value);
  }
  std::string TextVariable(std::uint32_t id) override { return front_end_ ? front_end_->TextVariable(id) : std::string(); }
  std::int32_t IntVariable(std::uint32_t id) override { return front_end_ ? front_end_->IntVariable(id) : 0; }
  // The front end's while one is handed over; a running match shows it its own way.
  void ShowNotice(NetNotice notice, const std::string& names) override {
    if (front_end_) front_end_->ShowNotice(notice, names);
  }

  // Startup options (the program's own by default).
  virtual std::int32_t StartupOption(std::uint16_t row) { return core::GetStartupOption(0, row); }

  virtual input::ControllerManager* Controllers() { return nullptr; }
  virtual core::GameSetup* Setup() { return nullptr; }

  // The scheduler.
  virtual std::uint32_t CurrentMode() { return 0; }
  virtual std::uint32_t RequestedMode() { return 0; }
  virtual void SetMode(std::uint32_t) {}
  virtual void PostEvent(const NetPostedEvent&) {}

  // The league's game tables: goals of the home (0) or away (1) team, and the packed
  // tables; Unpack answers the bytes read, 0 when the blob is refused.
  virtual std::uint32_t Goals(int) { return 0; }
  // Writes the low 7 bits of the counter, keeping the rest.
  virtual void SetGoalsLow7(int, std::uint8_t) {}
  virtual std::size_t PackGameTables(std::span<std::uint8_t>) { return 0; }
  virtual std::size_t UnpackGameTables(std::span<const std::uint8_t>) { return 0; }
  virtual ReplayPort* Replay() { return nullptr; }

  // The game controller and the period (false, and nothing changes, without one).
  virtual bool HasMatch() { return false; }
  virtual std::uint8_t Phase() { return 0; }
  virtual void SetPhase(std::uint8_t) {}
  virtual std::uint8_t PauseController() { return 255; }
  virtual void SetPauseController(std::uint8_t) {}
  virtual std::int8_t Manpower() { return 0; }
  virtual void SetManpower(std::int8_t) {}
  virtual std::int16_t PeriodNumber() { return 0; }
  virtual void SetPeriodNumber(std::int16_t) {}
  virtual std::int32_t PowerPlayTimeLeft() { return 0; }
  virtual void SetPowerPlayTimeLeft(std::int32_t) {}
  virtual std::int32_t PeriodClock() { return 0; }
  virtual void SetPeriodClock(std::int32_t) {}
  // The full time of a period (16.16 seconds).
  virtual std::int32_t PeriodTime() { return 0; }
  virtual bool GameEndsAtPeriodEnd() { return false; }

  // The teams, by side (0, 1).
  virtual std::int32_t OnIceCount(int) { return 0; }
  virtual bool AttachController(int, std::uint32_t, std::uint32_t, std::uint8_t) { return false; }
  virtual void PruneControllers(int) {}
  virtual bool ApplyLineCommand(std::uint32_t, const NetLineCommand&) { return false; }
  virtual void LineChangeFatigueBlock(int, std::array<std::uint16_t, 12>& out) { out.fill(0); }

  // The presentation.
  virtual bool ClosePauseMenuNow() { return false; }
  virtual void ClearOverlays() {}

 private:
  NetFrontEnd* front_end_ = nullptr;
};

}  // namespace net
