#pragma once
// AncFile: the one reader and writer of speech archives (.anc). An archive is a
// 36-byte header, a table of 12-byte entries and the phrases' data, each a
// complete RIFF WAVE image known by a 16-bit phrase id. All little-endian:
//   0  16 "Announcer File", NUL, one unused byte
//   16  1 version 1        17  1 'M'
//   18  1 flags (bit 0: dense, entry i holds phrase first + i)   19  1 unused
//   20  4 first phrase id  24  4 last phrase id
//   28  4 entry count      32  4 file offset of the entry table
// Entry: u32 data offset, u32 data size, i16 gap (speech ticks added to the
// phrase's own length before the next phrase starts), u16 phrase id.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tympan {

inline constexpr std::size_t kAncHeaderSize = 36;
inline constexpr std::size_t kAncEntrySize = 12;
inline constexpr std::uint8_t kAncDense = 0x01;
// Offsets are kept where a signed 32-bit file position reaches them.
inline constexpr std::uint64_t kAncMaxFileSize = 0x7FFFFFFF;

struct AncHeader {
  std::uint8_t flags = 0;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint32_t count = 0;
  std::uint32_t table_offset = kAncHeaderSize;
  bool dense() const { return (flags & kAncDense) != 0; }
};

struct AncEntry {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::int16_t gap = 0;
  std::uint16_t id = 0;
  bool operator==(const AncEntry&) const = default;
};

// One phrase of an archive to write: its id, its gap and the index of its data
// block (two phrases may share one block).
struct AncPhrase {
  std::uint16_t id = 0;
  std::int16_t gap = 0;
  std::uint32_t block = 0;
};

namespace anc {

std::array<std::uint8_t, kAncHeaderSize> EncodeHeader(const AncHeader& header);
void EncodeEntry(const AncEntry& entry, std::uint8_t* out);
AncEntry DecodeEntry(const std::uint8_t* in);

// Reads bytes at an absolute offset of the archive; returns the bytes read.
using ReadAtFn = std::function<std::size_t(std::uint64_t offset, void* out, std::size_t bytes)>;

// Reads and checks an archive's header and table. Every read is bounded by
// file_size and nothing larger than the file is allocated. False, with the
// reason in error, for: a short file, a wrong signature, a table inside the
// header or running past the end, an entry whose data lies outside the file.
bool ReadIndex(const ReadAtFn& read, std::uint64_t file_size, AncHeader* header, std::vector<AncEntry>* table,
               std::string* error);
// The same over bytes in memory.
bool ReadIndex(std::span<const std::uint8_t> bytes, AncHeader* header, std::vector<AncEntry>* table,
               std::string* error);

// The entry of phrase id in one archive's table, or null. A dense table is
// indexed by id - first (only below the count, and only when that entry
// carries the id); a sparse one is searched.
const AncEntry* Find(const AncHeader& header, std::span<const AncEntry> table, std::uint32_t id);

// Builds a whole archive. Sparse: one entry per phrase in the given order.
// Dense: the phrases must come in rising id order; entry i is phrase first + i,
// and ids the list skips get empty entries that match nothing. Each block is
// written once, in block order, after the table. Empty list: first 65535,
// last 0, no entries. False, with the reason, when a dense list is not in
// rising order, a phrase names no block or the archive would pass 2 GiB.
bool Build(bool dense, std::span<const AncPhrase> phrases, std::span<const std::vector<std::uint8_t>> blocks,
           std::vector<std::uint8_t>* out, std::string* error);

// True when bytes [offset, offset + size) of the archive start with a RIFF WAVE
// image that fits inside them.
bool HoldsWave(std::span<const std::uint8_t> head, std::uint32_t size);

}  // namespace anc
}  // namespace tympan
