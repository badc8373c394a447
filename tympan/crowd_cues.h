#pragma once
// CueBank: the wave-bank player's cue file (the crowd's "hockey.crd"), read and
// written. Little-endian: a 108-byte header (counts, sizes and absolute offsets
// of the cue, sequence, event, sound-slot and variant tables, and the ambience
// volume of each ambience level 0 to 16 at byte 74), then the tables. A cue
// names a sequence; a sequence's events lie back to back in the event data in
// table order, and a slot's variants likewise in the variant data.
//
// The file is outside input: Parse checks every table against the file in
// 64-bit arithmetic and every index against its table before anything is used,
// so a file that loads can be played without further checks. The loader and
// the cue compiler share it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tympan {

struct CueEvent {
  static constexpr std::uint32_t kStart = 1, kStop = 2, kLevel = 3, kNothing = 4, kEnd = 5;
  static constexpr std::uint32_t kNoTag = 0xFFFFFFFF;
  std::uint32_t type = kNothing;
  std::uint32_t parameter = 0;  // start: sound slot; stop and level: slot tag
  std::uint32_t time = 0;       // ticks from the cue's start
  std::uint32_t fade = 0;       // ticks
  float volume = 0.0f;
  float spread = 0.0f;
  bool operator==(const CueEvent&) const = default;
};

struct CueSequence {
  static constexpr std::uint32_t kExclusive = 0x2;
  std::uint32_t event_count = 0;
  std::uint32_t flags = 0;
  std::uint32_t first_event = 0;  // index in the event table, made at load
  bool exclusive() const { return (flags & kExclusive) != 0; }
  bool operator==(const CueSequence&) const = default;
};

struct SoundSlot {
  static constexpr std::uint32_t kAmbienceLoop = 1;
  std::uint32_t ambience_slot = 0;  // whose variants the ambience plays for this slot
  std::uint32_t kind = 0;           // bits 0-2: 1 an ambience loop
  std::uint32_t variant_count = 0;
  std::int8_t lowest_level = 0, highest_level = 0;
  std::uint32_t first_variant = 0;  // index in the variant table, made at load
  bool is_ambience() const { return (kind & 7) == kAmbienceLoop; }
  bool operator==(const SoundSlot&) const = default;
};

struct CueBank {
  static constexpr std::size_t kHeaderSize = 108;
  static constexpr std::size_t kCueSize = 8, kSequenceSize = 16, kEventSize = 36, kSlotSize = 20, kVariantSize = 8;
  static constexpr std::uint32_t kNoSequence = 0xFFFFFFFF;
  static constexpr std::size_t kLevels = 17;
  // More variants than this cannot be picked evenly from a 15-bit random number.
  static constexpr std::uint32_t kMaxVariants = 32767;

  std::vector<std::uint32_t> cues;  // sequence index per cue, or kNoSequence
  std::vector<CueSequence> sequences;
  std::vector<CueEvent> events;
  std::vector<SoundSlot> slots;
  std::vector<std::uint32_t> variants;  // sound ids
  std::array<std::uint16_t, kLevels> ambience_volume{};

  // False with the reason (naming the table that failed) for a file too short,
  // a table outside the file, data that is not whole records, counts beyond the
  // data, an index outside its table, more than 32767 variants in a slot, an
  // unknown event type or a volume or spread that is not a finite number.
  static bool Parse(std::span<const std::uint8_t> bytes, CueBank* out, std::string* error);
  // Sets each sequence's first event and each slot's first variant (a valid bank).
  void Link();
  // Checks a bank made in memory the same way (the compiler's last step).
  bool Validate(std::string* error) const;
  // The header, then the cue, sequence, event, slot and variant tables; every
  // unread field 0.
  std::vector<std::uint8_t> Build() const;
};

}  // namespace tympan
