/*
 * Packs a frame number and a game time into a record and unpacks them again. CaptureFrame fills a
 * single slot that TakeNewestFrame hands out once; on the receiving side Store and IsStale both
 * parse through ReadStampRecord, so a malformed record changes nothing.
 */
#include "net/stamp_replay.h"

#include "core/byte_io.h"

namespace net {
namespace {

// The stamp's two fields: the frame keeps bits 0-23, the game time bits 12-27; read
// back, each is sign-extended from its top bit.
constexpr std::uint32_t kFrameBits = 24;
constexpr std::uint32_t kTimeShift = 12;
constexpr std::uint32_t kTimeBits = 16;

// Bits above top_bit are cleared first. With top_bit 23, 0xFFFFFF becomes 0x7FFFFF after the xor,
// and subtracting 0x800000 gives -1.
std::int32_t SignExtend(std::uint32_t value, std::uint32_t top_bit) {
  const std::uint32_t sign = 1u << top_bit;
  value &= (sign << 1) - 1;
  return static_cast<std::int32_t>((value ^ sign) - sign);
}

}  // namespace

std::size_t WriteStampRecord(std::span<std::uint8_t> out, const ReplayStamp& stamp, std::size_t size) {
  if (size < kStampRecordSize || size > kReplayRecordMax || size % 4 != 0 || out.size() < size) return 0;
  const std::uint32_t frame = stamp.frame & ((1u << kFrameBits) - 1);
  // The low 12 bits are lost, so a time reads back rounded down to a multiple of 4096: 10000
  // returns as 8192.
  const std::uint32_t time = (static_cast<std::uint32_t>(stamp.game_time) >> kTimeShift) & ((1u << kTimeBits) - 1);
  core::ByteWriter w(out.first(size));
  w.U32(static_cast<std::uint32_t>(size));
  w.U32(0);
  // A time field of 0x1234 puts 0x34 above the frame here and 0x12 in the next word.
  w.U32(frame | (time << kFrameBits));
  w.U32(time >> (32 - kFrameBits));
  // Runs zero times for a 20-byte record and writes two words for one of 28.
  for (std::size_t i = 16; i + 4 < size; i += 4) w.U32(0);
  w.U32(static_cast<std::uint32_t>(size));
  return w.overflowed() ? 0 : size;
}

std::optional<ReplayStamp> ReadStampRecord(std::span<const std::uint8_t> record) {
  if (record.size() < kStampRecordSize || record.size() > kReplayRecordMax) return std::nullopt;
  core::ByteReader head(record);
  core::ByteReader tail(record.last(4));
  if (head.U32() != record.size() || tail.U32() != record.size() || head.U32() != 0) return std::nullopt;
  const std::uint32_t first = head.U32();
  const std::uint32_t second = head.U32();
  ReplayStamp stamp;
  stamp.frame = static_cast<std::uint32_t>(SignExtend(first, kFrameBits - 1));
  const std::uint32_t time = (first >> kFrameBits) | ((second & 0xFFu) << (32 - kFrameBits));
  stamp.game_time = SignExtend(time << kTimeShift, kTimeShift + kTimeBits - 1);
  return stamp;
}

void StampReplay::CaptureFrame(std::uint32_t frame, std::int32_t game_time, std::size_t record_size) {
  const std::size_t written = WriteStampRecord(newest_, ReplayStamp{frame, game_time}, record_size);
  // A refused size leaves the earlier frame waiting.
  if (written == 0) return;
  newest_size_ = written;
  taken_ = false;
}

std::span<const std::uint8_t> StampReplay::TakeNewestFrame() {
  if (taken_ || newest_size_ == 0) return {};
  taken_ = true;
  // The view points into newest_, so it must be used before the next CaptureFrame overwrites it.
  return {newest_, newest_size_};
}

bool StampReplay::IsStale(std::span<const std::uint8_t> record, std::int32_t shown_clock, std::int32_t period_time) {
  const std::optional<ReplayStamp> stamp = ReadStampRecord(record);
  if (!stamp) return false;
  return stamp->game_time != 0 && stamp->game_time < period_time && stamp->game_time > shown_clock;
}

bool StampReplay::Store(std::span<const std::uint8_t> record) {
  const std::optional<ReplayStamp> stamp = ReadStampRecord(record);
  if (!stamp) return false;
  stored_ = *stamp;
  ++stored_count_;
  return true;
}

}  // namespace net
