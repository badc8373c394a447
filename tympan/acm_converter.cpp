/*
 * Converts wave data to 16-bit PCM in steps, so that a long read need not be decoded at once. For
 * each run, Reset delivers sound carried over from the last one and readies a decoder, then
 * ConvertFirst decodes the opening part. If more remains and background is set, the conversion
 * joins the converter's list, where Tick calls ConvertNext until the source is used up. The active
 * pointer of an AcmEntry marks the conversion now holding that format. Release ends a conversion
 * by deleting it, so pointers to it must not be used afterwards.
 */
#include "tympan/acm_converter.h"

#include <algorithm>
#include <span>

#include "platform/sound/wave_decoder.h"
#include "tympan/io_request.h"

namespace tympan {
namespace {

constexpr std::uint32_t kFrameBytesPerChannel = 2;

bool IsAdpcm(std::uint16_t tag) { return tag == platform::kWaveFormatMsAdpcm || tag == platform::kWaveFormatImaAdpcm; }

// A size too large for 32 bits becomes 0xFFFFFFFF instead of wrapping to a small one.
std::uint32_t ClampU32(std::uint64_t v) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xFFFFFFFFu)); }

}  // namespace

// ------------------------------------------------------------- AcmConversion

AcmConversion::AcmConversion(AcmConverter* owner, AcmEntry* format_entry, IoRequest* owning_request,
                             const platform::WaveFormat& source)
    : entry(format_entry), source_format(source), request(owning_request), converter(owner) {
  // Rate and channels stay those of the source; only the sample coding changes.
  dest_format = platform::PcmFormat(source.samples_per_sec, source.channels, 16);
}

AcmConversion::~AcmConversion() = default;

// Carry and decoder go together, as both continue from the old position in the source.
void AcmConversion::DropCarry() {
  carry.clear();
  stream.reset();
}

std::uint32_t AcmConversion::SamplesPerBlock() const { return platform::AdpcmFramesPerBlock(source_format); }

// Room needed for the decoded form of source_bytes. With stereo blocks of 1024 bytes and 1012
// frames each, 2500 bytes count as 3 blocks and give 3 * 1012 * 4 = 12144 bytes.
std::uint32_t AcmConversion::DestSize(std::uint32_t source_bytes) const {
  const platform::WaveFormat& s = source_format;
  if (source_bytes == 0 || s.block_align == 0 || s.channels == 0) return 0;
  const std::uint64_t frame_bytes = std::uint64_t{s.channels} * kFrameBytesPerChannel;
  if (IsAdpcm(s.format_tag)) {
    // A short final block counts as one.
    const std::uint64_t blocks = (source_bytes + s.block_align - 1ull) / s.block_align;
    return ClampU32(blocks * SamplesPerBlock() * frame_bytes);
  }
  // Other formats are scaled by their byte rates: 2000 bytes at 16000 a second, going to 176400 a
  // second, give 22050.
  if (s.avg_bytes_per_sec == 0) return 0;
  return ClampU32(std::uint64_t{source_bytes} * dest_format.avg_bytes_per_sec / s.avg_bytes_per_sec);
}

// The way back from DestSize, rounded down: 10000 bytes of stereo are 2500 frames, which hold 2
// blocks of 1012 frames, so 2048 bytes at a block size of 1024.
std::uint32_t AcmConversion::SourceSize(std::uint32_t dest_bytes) const {
  const platform::WaveFormat& s = source_format;
  if (dest_bytes == 0 || s.block_align == 0 || s.channels == 0) return 0;
  std::uint64_t blocks;
  if (IsAdpcm(s.format_tag)) {
    const std::uint32_t per_block = SamplesPerBlock();
    if (per_block == 0) return 0;
    blocks = dest_bytes / (std::uint64_t{s.channels} * kFrameBytesPerChannel) / per_block;
  } else {
    if (dest_format.avg_bytes_per_sec == 0) return 0;
    blocks = std::uint64_t{dest_bytes} * s.avg_bytes_per_sec / dest_format.avg_bytes_per_sec / s.block_align;
  }
  // Whole source blocks only, so a run never decodes more than was asked; never below one block.
  return ClampU32(std::max<std::uint64_t>(blocks, 1) * s.block_align);
}

// Rounds down to whole blocks, so a request smaller than one block gives 0.
std::uint32_t AcmConversion::ReadLimit(std::uint32_t bytes) const {
  if (!entry || source_format.block_align == 0) return 0;
  const std::uint32_t limit = std::min(bytes, entry->stream_read_max);
  return limit - limit % source_format.block_align;
}

// Source bytes for one step, rounded up to whole blocks: 20000 bytes a second in 10 chunks is
// 2000, which becomes 2048 with blocks of 1024. It is at least one block, so each step makes
// progress.
std::uint32_t AcmConversion::StepSize() const {
  if (!entry || source_format.block_align == 0) return 0;
  const std::uint32_t align = source_format.block_align;
  std::uint64_t step = source_format.avg_bytes_per_sec / std::max<std::uint32_t>(entry->chunks_per_second, 1);
  step = (step + align - 1) / align * align;
  return ClampU32(std::max<std::uint64_t>(step, align));
}

// Claims the format's entry for this conversion; returns 0, or -1 if it is held elsewhere or
// cannot be decoded.
std::int32_t AcmConversion::Open() {
  if (!entry || !converter) return -1;
  if (AcmConversion* holder = entry->active; holder && holder != this) {
    if (holder->request == request) {
      // The same request is opening again: the old conversion loses the entry but is not deleted
      // here.
      entry->active = nullptr;
    } else if (!holder->request || holder->request->conversion != holder) {
      // This holder's request is gone or has moved on to another conversion. Clearing the pointer
      // first keeps Release from stopping at the stream flag, and Release then frees the entry.
      holder->request = nullptr;
      holder->Release();
    }
  }
  if (entry->active && entry->active != this) return -1;
  if (!platform::WaveDecoder::CanDecode(source_format.format_tag)) return -1;
  entry->active = this;
  return 0;
}

// Expects source_buffer and source_total to describe the new run already. dest must have room for
// requested_bytes.
void AcmConversion::Reset(std::uint8_t* dest, std::uint32_t requested_bytes) {
  reserved = 0;
  converted = 0;
  source_chunk = source_total;
  dest_chunk = requested_bytes;
  destination = dest;
  requested = requested_bytes;
  produced = 0;
  first_delivered = 0;
  // Carried sound comes before the new run's. With 3000 bytes carried and 2000 requested, 2000 are
  // delivered and 1000 wait for the next read.
  const std::uint32_t carried = std::min(carried_bytes(), requested_bytes);
  if (carried) {
    std::copy_n(carry.begin(), carried, destination);
    carry.erase(carry.begin(), carry.begin() + carried);
    destination += carried;
    produced = carried;
  }
  // A run that follows the previous one goes on through the same decoder (opening
  // one costs more than decoding a block); after a seek, or a run that ended in
  // part of a block, a new decoder starts at this run's bytes.
  if (source_total == 0) return;  // served from the carry alone
  const std::span<const std::uint8_t> run{source_buffer.data(), source_total};
  if (!stream || !stream->Continue(run)) stream = platform::WaveDecoder::Create(source_format, run);
}

// Converts source_bytes more of the run; never writes past the room the read asked
// for. The last step keeps what the room could not take for the next read.
std::int32_t AcmConversion::Step(std::uint32_t source_bytes) {
  if (!destination) return -1;
  if (source_total == 0) return 0;  // a read served from the carry alone
  if (!stream) return -1;
  // Keeps converted from passing source_total, which the end tests rely on.
  source_bytes = std::min(source_bytes, source_total - converted);
  const std::uint32_t frame_bytes = dest_format.block_align;
  const std::uint32_t room_frames = (requested - produced) / frame_bytes;
  const bool last = converted + source_bytes >= source_total;
  // The last step asks for all the room left, since DestSize is just an estimate and the decoder
  // may still hold frames from earlier steps.
  const std::uint32_t frames = last ? room_frames : std::min(DestSize(source_bytes) / frame_bytes, room_frames);
  const std::size_t got = frames ? stream->Decode(destination, frames) : 0;
  const auto bytes = static_cast<std::uint32_t>(got * frame_bytes);
  destination += bytes;
  produced += bytes;
  converted += source_bytes;
  if (last) {
    // Drains the decoder to the end of the run. What it still yields goes to carry, and the next
    // Reset hands it out first.
    std::uint8_t rest[4096];
    const std::size_t rest_frames = sizeof rest / frame_bytes;
    while (const std::size_t more = stream->Decode(rest, rest_frames))
      carry.insert(carry.end(), rest, rest + more * frame_bytes);
  }
  return 0;
}

std::int32_t AcmConversion::ConvertFirst(std::uint32_t* produced_now) {
  *produced_now = 0;
  if (!entry) return -1;
  // Another conversion holds the format, so nothing is decoded yet and the entry is left alone.
  if (entry->active && entry->active != this) {
    *produced_now = produced;  // the carried sound Reset delivered
    return 0;
  }
  entry->active = this;
  const std::uint32_t align = std::max<std::uint32_t>(source_format.block_align, 1);
  // As many whole blocks as first_part_max allows, then raised to at least one step and cut to the
  // run: a maximum of 200000 with blocks of 1024 gives 199680.
  std::uint32_t first = std::min(source_total, entry->first_part_max - entry->first_part_max % align);
  first = std::min(source_total, std::max(first, StepSize()));
  if (Step(first) != 0) return -1;
  *produced_now = produced;
  // A first part that produced sound has been announced by its read.
  if (produced) first_delivered = 1;
  if (converted < source_total) {
    source_chunk = StepSize();
    countdown = entry->period;
    if (background && converter) converter->Add(this);
  } else {
    // May delete this object, so no member is touched after it.
    Release();
  }
  return 0;
}

// Returns the ticks to wait before the next step, or -1 when the run is finished or has failed,
// upon which Tick removes the conversion.
std::int32_t AcmConversion::ConvertNext() {
  if (!request || request->conversion != this || !entry) return -1;
  // Waits its turn behind another holder, but only until its first sound is delivered; after that
  // it takes the entry back at each step.
  if (!first_delivered && entry->active && entry->active != this) return static_cast<std::int32_t>(entry->period);
  entry->active = this;
  if (Step(StepSize()) != 0) return -1;
  if (!first_delivered) {
    first_delivered = 1;
    if (request->callback) request->callback(0, request);
  }
  return converted >= source_total ? -1 : static_cast<std::int32_t>(entry->period);
}

// Does nothing while the request's stream drives the conversion. Otherwise it clears the entry,
// the list and the request before the delete, so none of them keeps a dead pointer.
void AcmConversion::Release() {
  if (request && (request->stream_flags & kStreamDrivesConversion)) return;
  if (entry && entry->active == this) entry->active = nullptr;
  if (converter) converter->Unlink(this);
  if (request && request->conversion == this) request->conversion = nullptr;
  delete this;
}

// -------------------------------------------------------------- AcmConverter

AcmConverter::AcmConverter()
    : entries{{2, 1, 2, 1048576, 1048576, nullptr},
              {4, 1, 10, 262144, 524288, nullptr},
              {17, 1, 10, 262144, 524288, nullptr},
              {85, 1, 30, 16384, 200000, nullptr}} {}

AcmConverter::~AcmConverter() {
  Clear();
  // Conversions still held by their requests outlive the converter without it.
  for (AcmEntry& e : entries) {
    if (e.active) {
      e.active->entry = nullptr;
      e.active->converter = nullptr;
      e.active = nullptr;
    }
  }
}

AcmEntry* AcmConverter::FindEntry(std::uint32_t format_tag) {
  for (AcmEntry& e : entries)
    if (e.format_tag == format_tag) return &e;
  return nullptr;
}

// Adding twice has no effect, so a conversion takes one step at most in a tick.
void AcmConverter::Add(AcmConversion* conversion) {
  if (!Listed(conversion)) background.insert(background.begin(), conversion);
}

bool AcmConverter::Listed(const AcmConversion* conversion) const {
  return std::find(background.begin(), background.end(), conversion) != background.end();
}

void AcmConverter::Unlink(AcmConversion* conversion) {
  background.erase(std::remove(background.begin(), background.end(), conversion), background.end());
}

// Unlinks first because Release may return early for a stream-driven request; the loop in Clear
// would then not end.
void AcmConverter::Remove(AcmConversion* conversion) {
  Unlink(conversion);
  conversion->Release();
}

void AcmConverter::Clear() {
  while (!background.empty()) Remove(background.front());
}

void AcmConverter::Tick() {
  ++ticks;
  // Works on a copy, as steps and their callbacks can change the list during the loop.
  const std::vector<AcmConversion*> listed = background;
  for (AcmConversion* conversion : listed) {
    if (!Listed(conversion)) continue;  // removed by an earlier step's callback
    // With a period of 2, one tick counts down to 1 and the next one runs the step.
    if (conversion->countdown > 1) {
      --conversion->countdown;
      continue;
    }
    // Set before the step, since the conversion may be deleted once the step reports its end.
    conversion->countdown = conversion->entry ? conversion->entry->period : 1;
    if (conversion->ConvertNext() < 0) Remove(conversion);
  }
}

}  // namespace tympan
