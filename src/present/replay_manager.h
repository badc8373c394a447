#pragma once
// ReplayManager: keeps the last seconds of the match as replay records in a frame ring.
// Each live frame the match's post pass captures the slot table's poses and the frame's
// game events into the live snapshot and writes its record; the network server takes the
// newest record for its clients, and a client checks, stores and reads the records it
// receives. There is one manager, made at game start (Init) and emptied at game end
// (Shutdown).
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/play_state.h"
#include "net/net_context.h"
#include "present/frame_ring.h"
#include "present/replay_frame.h"

namespace core {
class EvtMan;
class GameEvent;
}  // namespace core

namespace game {
class SnapshotSlots;
}

namespace present {

class ReplayManager final : public net::ReplayPort {
 public:
  static constexpr std::size_t kRingBytes = 100000;

  // Makes the ring and subscribes the event listener on the bus (when one is given).
  void Init(core::EvtMan* bus);
  void Shutdown();
  bool initialised() const { return ring_ != nullptr; }

  // While live: stamps the live snapshot with the scheduler frame and the period clock,
  // fills it from the slot table (no slots without one) and writes its record into the ring.
  void CaptureFrame(game::SnapshotSlots* slots, std::uint32_t frame, std::int32_t game_time);
  // Events of the live frame go into the live snapshot (up to fifteen a frame).
  void OnGameEvent(const core::GameEvent& event);

  // The network roles' replay port.
  std::span<const std::uint8_t> TakeNewestFrame() override;
  bool IsStale(std::span<const std::uint8_t> record, std::int32_t shown_clock, std::int32_t period_time) override;
  // Checks a received record (ValidateReplayRecord), writes it into the ring and reads it
  // into the live snapshot. A refused record is dropped with one log line per reason.
  bool Store(std::span<const std::uint8_t> record) override;
  net::ReplayStamp GetStamp() const override { return live_.GetStamp(); }

  core::ReplayState state() const { return state_; }
  const ReplayFrame& live() const { return live_; }
  const FrameRing* ring() const { return ring_.get(); }
  // The roster bytes a received record may name (255 means none).
  void set_roster_count(std::uint32_t count) { roster_count_ = count; }
  std::uint32_t captured() const { return captured_; }

 private:
  static int OnEvent(void* self, core::GameEvent* event);

  core::EvtMan* bus_ = nullptr;
  std::unique_ptr<FrameRing> ring_;
  ReplayFrame live_;
  core::ReplayState state_ = core::ReplayState::kLive;
  std::array<std::uint8_t, kMaxReplayRecordBytes> pack_{};
  std::uint32_t roster_count_ = 255;
  std::uint32_t captured_ = 0;
  std::uint32_t refused_logged_ = 0;  // one bit per refusal reason already logged
};

// The game's replay manager.
ReplayManager& GetReplayManager();

}  // namespace present
