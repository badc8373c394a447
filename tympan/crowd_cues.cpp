/*
 * Turns a cue bank's bytes into vectors of records and back. Parse works in a fixed order: header
 * length, whole-record sizes, table bounds, decoding, Validate, then Link. Bounds come before
 * decoding so that the vectors are sized from bytes that exist, and Validate comes before Link so
 * that the running sums cannot pass the tables. Build writes the same layout from memory but
 * checks nothing itself, so a bank made in memory needs Validate first. The helpers report failure
 * through an error string that must not be null.
 */
#include "tympan/crowd_cues.h"

#include <cmath>

#include "core/byte_io.h"

namespace tympan {

namespace {

// Header words.
constexpr std::size_t kCueCountAt = 4, kCueTableAt = 8, kSequenceCountAt = 12, kSequenceTableAt = 16, kEventSizeAt = 20,
                      kEventDataAt = 24, kSlotCountAt = 28, kSlotTableAt = 32, kVariantSizeAt = 36, kVariantDataAt = 40,
                      kAmbienceVolumeAt = 74;

// Seeks without a length check of its own; Parse calls it only after the file is known to hold the
// whole header.
std::uint32_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
  core::ByteReader reader(bytes);
  reader.Seek(at);
  return reader.U32();
}

// The bytes of a table of `count` records of `size` bytes at `offset`, or empty
// with the reason when the table does not lie inside the file.
bool TableBytes(std::span<const std::uint8_t> file, const char* what, std::uint64_t offset, std::uint64_t count,
                std::uint64_t size, std::span<const std::uint8_t>* out, std::string* error) {
  // Both factors come from 32-bit words, so the product needs 64 bits: 0x20000000 cues of 8 bytes
  // would wrap to 0 in 32 bits and pass.
  const std::uint64_t bytes = count * size;
  // The offset is tested first so that the subtraction cannot wrap. In a 200-byte file a table at
  // 120 has 80 bytes left: 10 cues of 8 bytes just fit, 11 need 88 and fail. An empty table may
  // start exactly at the end.
  if (offset > file.size() || bytes > file.size() - offset) {
    *error = std::string(what) + " (offset " + std::to_string(offset) + ", " + std::to_string(bytes) +
             " bytes) lies outside the file of " + std::to_string(file.size()) + " bytes";
    return false;
  }
  *out = file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(bytes));
  return true;
}

bool WholeRecords(const char* what, std::uint64_t size, std::uint64_t record, std::string* error) {
  if (size % record == 0) return true;
  *error = std::string(what) + " of " + std::to_string(size) + " bytes is not a whole number of " +
           std::to_string(record) + "-byte records";
  return false;
}

bool Fail(std::string* error, std::string reason) {
  *error = std::move(reason);
  return false;
}

}  // namespace

// Decodes into a fresh bank, copying values, so nothing in it refers to the input bytes
// afterwards. After a failure the bank may be partly filled and is not to be used.
bool CueBank::Parse(std::span<const std::uint8_t> bytes, CueBank* out, std::string* error) {
  *out = CueBank{};
  if (bytes.size() < kHeaderSize)
    return Fail(error, "the file of " + std::to_string(bytes.size()) + " bytes is shorter than the 108-byte header");
  // These two words are sizes in bytes, while the other three tables give record counts. They must
  // divide evenly here, because the bounds checks below turn them into counts by division.
  const std::uint64_t event_size = Word(bytes, kEventSizeAt), variant_size = Word(bytes, kVariantSizeAt);
  if (!WholeRecords("the event data", event_size, kEventSize, error) ||
      !WholeRecords("the variant data", variant_size, kVariantSize, error))
    return false;
  std::span<const std::uint8_t> cue_bytes, sequence_bytes, event_bytes, slot_bytes, variant_bytes;
  if (!TableBytes(bytes, "the cue table", Word(bytes, kCueTableAt), Word(bytes, kCueCountAt), kCueSize, &cue_bytes,
                  error) ||
      !TableBytes(bytes, "the sequence table", Word(bytes, kSequenceTableAt), Word(bytes, kSequenceCountAt),
                  kSequenceSize, &sequence_bytes, error) ||
      !TableBytes(bytes, "the event data", Word(bytes, kEventDataAt), event_size / kEventSize, kEventSize, &event_bytes,
                  error) ||
      !TableBytes(bytes, "the sound slot table", Word(bytes, kSlotTableAt), Word(bytes, kSlotCountAt), kSlotSize,
                  &slot_bytes, error) ||
      !TableBytes(bytes, "the variant data", Word(bytes, kVariantDataAt), variant_size / kVariantSize, kVariantSize,
                  &variant_bytes, error))
    return false;

  // Every table fits in the file, so none of these sizes exceeds it.
  core::ByteReader header(bytes);
  // The 17 volumes of two bytes take 34 bytes, from 74 to the header's end at 108, so the header
  // length check already covers them.
  header.Seek(kAmbienceVolumeAt);
  for (std::uint16_t& volume : out->ambience_volume) volume = header.U16();
  core::ByteReader r(cue_bytes);
  out->cues.resize(cue_bytes.size() / kCueSize);
  for (std::uint32_t& cue : out->cues) {
    // The first word of a cue record is not kept; it is read only to reach the sequence index
    // behind it.
    r.U32();
    cue = r.U32();
  }
  r = core::ByteReader(sequence_bytes);
  out->sequences.resize(sequence_bytes.size() / kSequenceSize);
  for (CueSequence& s : out->sequences) {
    r.U32();
    s.event_count = r.U32();
    s.flags = r.U32();
    r.U32();
  }
  r = core::ByteReader(event_bytes);
  out->events.resize(event_bytes.size() / kEventSize);
  for (CueEvent& e : out->events) {
    e.type = r.U32();
    e.parameter = r.U32();
    e.time = r.U32();
    e.fade = r.U32();
    e.volume = r.F32();
    e.spread = r.F32();
    // Six 4-byte fields make 24 bytes, and these 12 bring the reader to the next 36-byte record.
    r.Skip(12);
  }
  r = core::ByteReader(slot_bytes);
  out->slots.resize(slot_bytes.size() / kSlotSize);
  for (SoundSlot& s : out->slots) {
    s.ambience_slot = r.U32();
    s.kind = r.U32();
    s.variant_count = r.U32();
    s.lowest_level = r.I8();
    s.highest_level = r.I8();
    // Three words and two signed bytes make 14 bytes; the skip completes the 20-byte record.
    r.Skip(6);
  }
  r = core::ByteReader(variant_bytes);
  out->variants.resize(variant_bytes.size() / kVariantSize);
  for (std::uint32_t& id : out->variants) {
    r.U32();
    id = r.U32();
  }
  // Link must wait for this: it adds the counts in 32 bits, and only checked counts keep each
  // first index within its table.
  if (!out->Validate(error)) return false;
  out->Link();
  return true;
}

// Each first index is the sum of the counts before it. Event counts 3, 0 and 2 give first events
// 0, 3 and 3, so an empty sequence shares its index with the next one. Run it again after changing
// a count or the table order.
void CueBank::Link() {
  std::uint32_t first = 0;
  for (CueSequence& s : sequences) {
    s.first_event = first;
    first += s.event_count;
  }
  first = 0;
  for (SoundSlot& s : slots) {
    s.first_variant = first;
    first += s.variant_count;
  }
}

bool CueBank::Validate(std::string* error) const {
  // Each sequence's events, and each slot's variants, lie inside their data.
  std::uint64_t next = 0;
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    // The sum is 64-bit so that a huge count cannot wrap round to a small total. Events left over
    // after the last sequence are accepted.
    next += sequences[i].event_count;
    if (next > events.size())
      return Fail(error, "the sequence table: sequence " + std::to_string(i) + "'s events run past the " +
                             std::to_string(events.size()) + " events of the event data");
  }
  next = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const SoundSlot& s = slots[i];
    if (s.variant_count > kMaxVariants)
      return Fail(error, "the sound slot table: slot " + std::to_string(i) + " has " + std::to_string(s.variant_count) +
                             " variants (at most 32767)");
    next += s.variant_count;
    if (next > variants.size())
      return Fail(error, "the sound slot table: slot " + std::to_string(i) + "'s variants run past the " +
                             std::to_string(variants.size()) + " variants of the variant data");
    // Checked for each slot, whatever its kind, so the index can be followed without looking at
    // the kind first.
    if (s.ambience_slot >= slots.size())
      return Fail(error, "the sound slot table: slot " + std::to_string(i) + " names ambience slot " +
                             std::to_string(s.ambience_slot) + " of " + std::to_string(slots.size()));
  }
  for (std::size_t i = 0; i < cues.size(); ++i)
    if (cues[i] != kNoSequence && cues[i] >= sequences.size())
      return Fail(error, "the cue table: cue " + std::to_string(i) + " names sequence " + std::to_string(cues[i]) +
                             " of " + std::to_string(sequences.size()));
  for (std::size_t i = 0; i < events.size(); ++i) {
    const CueEvent& e = events[i];
    const std::string where = "the event data: event " + std::to_string(i);
    if (e.type < CueEvent::kStart || e.type > CueEvent::kEnd)
      return Fail(error, where + " has the unknown type " + std::to_string(e.type));
    // A level event carrying kNoTag names no slot, so its parameter must escape the range check.
    // The parameters of kNothing and kEnd events are not checked either.
    const bool names_slot = e.type == CueEvent::kStart || e.type == CueEvent::kStop ||
                            (e.type == CueEvent::kLevel && e.parameter != CueEvent::kNoTag);
    if (names_slot && e.parameter >= slots.size())
      return Fail(error, where + " names slot " + std::to_string(e.parameter) + " of " + std::to_string(slots.size()));
    if (!std::isfinite(e.volume) || !std::isfinite(e.spread))
      return Fail(error, where + " has a volume or spread that is not a number");
  }
  return true;
}

std::vector<std::uint8_t> CueBank::Build() const {
  // Each table starts where the one before it ends. With 2 cues, 1 sequence, 3 events and 1 slot
  // the offsets are 108, 124, 140, 248 and 268.
  const std::size_t cue_at = kHeaderSize;
  const std::size_t sequence_at = cue_at + cues.size() * kCueSize;
  const std::size_t event_at = sequence_at + sequences.size() * kSequenceSize;
  const std::size_t slot_at = event_at + events.size() * kEventSize;
  const std::size_t variant_at = slot_at + slots.size() * kSlotSize;
  core::ByteWriter w;
  w.U32(0);
  w.U32(static_cast<std::uint32_t>(cues.size()));
  w.U32(static_cast<std::uint32_t>(cue_at));
  w.U32(static_cast<std::uint32_t>(sequences.size()));
  w.U32(static_cast<std::uint32_t>(sequence_at));
  w.U32(static_cast<std::uint32_t>(events.size() * kEventSize));
  w.U32(static_cast<std::uint32_t>(event_at));
  w.U32(static_cast<std::uint32_t>(slots.size()));
  w.U32(static_cast<std::uint32_t>(slot_at));
  w.U32(static_cast<std::uint32_t>(variants.size() * kVariantSize));
  w.U32(static_cast<std::uint32_t>(variant_at));
  // The 11 words above fill 44 bytes, so 30 zeros reach the volumes at byte 74.
  w.Zeros(kAmbienceVolumeAt - 44);
  for (const std::uint16_t volume : ambience_volume) w.U16(volume);
  for (const std::uint32_t cue : cues) {
    w.U32(0);
    w.U32(cue);
  }
  for (const CueSequence& s : sequences) {
    w.U32(0);
    // The first event is not stored, nor is a slot's first variant below; Link derives both again
    // from the counts on load.
    w.U32(s.event_count);
    w.U32(s.flags);
    w.U32(0);
  }
  for (const CueEvent& e : events) {
    w.U32(e.type);
    w.U32(e.parameter);
    w.U32(e.time);
    w.U32(e.fade);
    w.F32(e.volume);
    w.F32(e.spread);
    w.Zeros(12);
  }
  for (const SoundSlot& s : slots) {
    w.U32(s.ambience_slot);
    w.U32(s.kind);
    w.U32(s.variant_count);
    w.I8(s.lowest_level);
    w.I8(s.highest_level);
    w.Zeros(6);
  }
  for (const std::uint32_t id : variants) {
    w.U32(0);
    w.U32(id);
  }
  return w.bytes();
}

}  // namespace tympan
