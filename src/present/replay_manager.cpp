#include "present/replay_manager.h"

#include "core/evt_man.h"
#include "game/snapshot.h"
#include "platform/log.h"

namespace present {

void ReplayManager::Init(core::EvtMan* bus) {
  // A bus other than this one may be gone already (a match ended without a shutdown):
  // only this bus's subscription is taken back.
  if (bus_ != bus) bus_ = nullptr;
  Shutdown();
  ring_ = std::make_unique<FrameRing>(kRingBytes);
  state_ = core::ReplayState::kLive;
  live_ = ReplayFrame();
  captured_ = 0;
  refused_logged_ = 0;
  bus_ = bus;
  if (bus_ != nullptr) bus_->Subscribe(&ReplayManager::OnEvent, this, 25, core::kListenReplayRecorder);
}

void ReplayManager::Shutdown() {
  if (bus_ != nullptr) bus_->Unsubscribe(&ReplayManager::OnEvent);
  bus_ = nullptr;
  ring_.reset();
  state_ = core::ReplayState::kLive;
}

int ReplayManager::OnEvent(void* self, core::GameEvent* event) {
  static_cast<ReplayManager*>(self)->OnGameEvent(*event);
  return 0;
}

void ReplayManager::OnGameEvent(const core::GameEvent& event) {
  if (state_ != core::ReplayState::kLive || core::IsNetClient()) return;
  live_.AddEvent(event);
}

void ReplayManager::CaptureFrame(game::SnapshotSlots* slots, std::uint32_t frame, std::int32_t game_time) {
  if (ring_ == nullptr || state_ != core::ReplayState::kLive) return;
  if (slots != nullptr) live_.CopySlots(*slots);
  live_.Stamp(frame, game_time);
  const std::size_t size = live_.Write(pack_);
  if (size != 0 && ring_->Write(std::span<const std::uint8_t>(pack_.data(), size))) ++captured_;
}

std::span<const std::uint8_t> ReplayManager::TakeNewestFrame() {
  if (ring_ == nullptr || state_ != core::ReplayState::kLive || !ring_->TakeNewest()) return {};
  return ring_->At(*ring_->Newest());
}

bool ReplayManager::IsStale(std::span<const std::uint8_t> record, std::int32_t shown_clock, std::int32_t period_time) {
  return ReplayFrame::IsStale(record, shown_clock, period_time);
}

bool ReplayManager::Store(std::span<const std::uint8_t> record) {
  const ReplayRecordError error = ValidateReplayRecord(record, roster_count_);
  if (error != ReplayRecordError::kOk) {
    const std::uint32_t bit = 1u << static_cast<int>(error);
    if ((refused_logged_ & bit) == 0) {
      refused_logged_ |= bit;
      platform::LogF("replay: a record from the server was refused (%s)", ReplayRecordErrorName(error));
    }
    return false;
  }
  if (ring_ != nullptr) ring_->Write(record);
  live_.Read(record);
  return true;
}

ReplayManager& GetReplayManager() {
  static ReplayManager manager;
  return manager;
}

}  // namespace present
