#pragma once
// StampReplay: the replay records the network game carries while the replay layer's
// record codec is not built. A record has the codec's frame layout with no slot
// present: u32 size, u32 present mask 0 (no events), the frame stamp as two stream
// words (frame number in bits 0-23 of the first; bits 12-27 of the game time in bits
// 24-31 of the first and 0-7 of the second), padding up to the size, and u32 size
// again. The server captures one per live frame and hands the newest to the network;
// a client stores what it receives and takes the stamp as its period clock.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "net/net_context.h"
#include "net/net_protocol.h"

namespace net {

inline constexpr std::size_t kStampRecordSize = 20;

// Writes a record of `size` bytes (kStampRecordSize to kReplayRecordMax) into out;
// the bytes written, or 0 when the size is out of range or out is too small.
std::size_t WriteStampRecord(std::span<std::uint8_t> out, const ReplayStamp& stamp,
                             std::size_t size = kStampRecordSize);
// The stamp of a record: both size words must equal its length and the mask must be
// 0, checked before anything else is read.
std::optional<ReplayStamp> ReadStampRecord(std::span<const std::uint8_t> record);

class StampReplay final : public ReplayPort {
 public:
  // One frame captured (the newest replaces one not yet taken); record_size lets a
  // benchmark send records of the largest size.
  void CaptureFrame(std::uint32_t frame, std::int32_t game_time, std::size_t record_size = kStampRecordSize);

  std::span<const std::uint8_t> TakeNewestFrame() override;
  bool IsStale(std::span<const std::uint8_t> record, std::int32_t shown_clock, std::int32_t period_time) override;
  bool Store(std::span<const std::uint8_t> record) override;
  ReplayStamp GetStamp() const override { return stored_; }

  std::uint32_t stored_count() const { return stored_count_; }

 private:
  std::uint8_t newest_[kReplayRecordMax] = {};
  std::size_t newest_size_ = 0;
  bool taken_ = true;
  ReplayStamp stored_;
  std::uint32_t stored_count_ = 0;
};

}  // namespace net
