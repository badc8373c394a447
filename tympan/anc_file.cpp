/*
 * Converts between speech archive bytes and header and entry structs, in both directions. Reading
 * goes through a caller's read function: the fixed header is checked first, its count and offset
 * then bound the table, and each entry is checked against the file size before anything is handed
 * back. Lookup works on that decoded header and table together. Building runs the other way,
 * fixing all block offsets before any byte is written. Nothing here keeps state between calls.
 */
#include "tympan/anc_file.h"

#include <algorithm>
#include <cstring>

#include "core/byte_io.h"

namespace tympan::anc {

namespace {

constexpr char kSignature[] = "Announcer File";  // with its NUL: 15 of the 16 bytes
constexpr std::uint8_t kVersion = 1;
constexpr std::uint8_t kMark = 'M';

// Returns false so that a check can report and leave in one statement; error may be null when the
// caller wants no reason.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

std::array<std::uint8_t, kAncHeaderSize> EncodeHeader(const AncHeader& header) {
  std::array<std::uint8_t, kAncHeaderSize> bytes{};
  core::ByteWriter w{std::span<std::uint8_t>(bytes)};
  w.FixedString(std::string_view(kSignature, sizeof kSignature), 16);
  w.U8(kVersion);
  w.U8(kMark);
  w.U8(header.flags);
  w.U8(0);
  w.U32(header.first);
  w.U32(header.last);
  w.U32(header.count);
  w.U32(header.table_offset);
  return bytes;
}

void EncodeEntry(const AncEntry& entry, std::uint8_t* out) {
  core::ByteWriter w{std::span<std::uint8_t>(out, kAncEntrySize)};
  w.U32(entry.offset);
  w.U32(entry.size);
  w.I16(entry.gap);
  w.U16(entry.id);
}

AncEntry DecodeEntry(const std::uint8_t* in) {
  core::ByteReader r(in, kAncEntrySize);
  AncEntry entry;
  entry.offset = r.U32();
  entry.size = r.U32();
  entry.gap = r.I16();
  entry.id = r.U16();
  return entry;
}

bool ReadIndex(const ReadAtFn& read, std::uint64_t file_size, AncHeader* header, std::vector<AncEntry>* table,
               std::string* error) {
  std::uint8_t head[kAncHeaderSize];
  if (file_size < kAncHeaderSize || read(0, head, sizeof head) != sizeof head)
    return Fail(error, "shorter than its 36-byte header");
  // The compare covers the text and its NUL, 15 bytes, so the unused byte at 15 may hold anything.
  if (std::memcmp(head, kSignature, sizeof kSignature) != 0 || head[16] != kVersion || head[17] != kMark)
    return Fail(error, "not a speech archive (no \"Announcer File\" signature)");
  core::ByteReader r(head + 18, kAncHeaderSize - 18);
  AncHeader h;
  h.flags = r.U8();
  r.Skip(1);
  h.first = r.U32();
  h.last = r.U32();
  h.count = r.U32();
  h.table_offset = r.U32();
  // 64-bit arithmetic: count * 12 and the offsets cannot wrap.
  const std::uint64_t table_bytes = std::uint64_t{h.count} * kAncEntrySize;
  if (h.table_offset < kAncHeaderSize) return Fail(error, "its entry table starts inside the header");
  // The first test keeps the subtraction from going below zero. With a 100-byte file and the table
  // at 36, 64 bytes remain: 5 entries (60 bytes) pass, 6 (72) fail.
  if (h.table_offset > file_size || table_bytes > file_size - h.table_offset)
    return Fail(error, "its entry table (" + std::to_string(h.count) + " entries) runs past the end of the file");
  // Allocated only after the bounds check, so a false count cannot ask for more than the file
  // holds.
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(table_bytes));
  if (!raw.empty() && read(h.table_offset, raw.data(), raw.size()) != raw.size())
    return Fail(error, "its entry table does not read");
  // Entries collect in a local vector; the caller's header and table change only once every entry
  // has passed.
  std::vector<AncEntry> entries(h.count);
  for (std::uint32_t i = 0; i < h.count; ++i) {
    entries[i] = DecodeEntry(raw.data() + std::size_t{i} * kAncEntrySize);
    const AncEntry& e = entries[i];
    // Widened before adding: in 32 bits, offset 0xFFFFFFFF plus size 2 would wrap to 1 and pass.
    if (std::uint64_t{e.offset} + e.size > file_size)
      return Fail(error, "the data of entry " + std::to_string(i) + " (phrase " + std::to_string(e.id) +
                             ") lies outside the file");
  }
  *header = h;
  *table = std::move(entries);
  return true;
}

bool ReadIndex(std::span<const std::uint8_t> bytes, AncHeader* header, std::vector<AncEntry>* table,
               std::string* error) {
  const auto read = [bytes](std::uint64_t offset, void* out, std::size_t n) -> std::size_t {
    // Reads at or past the end give 0 bytes, which also keeps the subtraction below from wrapping.
    if (offset >= bytes.size()) return 0;
    const std::size_t got = std::min<std::uint64_t>(n, bytes.size() - offset);
    std::memcpy(out, bytes.data() + offset, got);
    return got;
  };
  return ReadIndex(read, bytes.size(), header, table, error);
}

const AncEntry* Find(const AncHeader& header, std::span<const AncEntry> table, std::uint32_t id) {
  if (id < header.first || id > header.last) return nullptr;
  if (header.dense()) {
    const std::uint64_t index = std::uint64_t{id} - header.first;
    if (index >= table.size()) return nullptr;
    // The id must match because a skipped id's slot holds id 0. A skipped id lies above first, so
    // it is never 0 itself and such a slot cannot match.
    return table[index].id == id ? &table[index] : nullptr;
  }
  for (const AncEntry& entry : table)
    if (entry.id == id) return &entry;
  return nullptr;
}

bool Build(bool dense, std::span<const AncPhrase> phrases, std::span<const std::vector<std::uint8_t>> blocks,
           std::vector<std::uint8_t>* out, std::string* error) {
  AncHeader header;
  header.flags = dense ? kAncDense : 0;
  // Starting values for the min and max below; any 16-bit id replaces them.
  header.first = 0xFFFF;
  header.last = 0;
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    const AncPhrase& p = phrases[i];
    if (p.block >= blocks.size()) return Fail(error, "phrase " + std::to_string(p.id) + " names no data block");
    // Strictly rising ids also rule out duplicates, which would land in the same table slot.
    if (dense && i > 0 && p.id <= phrases[i - 1].id)
      return Fail(error, "a dense archive needs its phrases in rising id order (" + std::to_string(p.id) + " after " +
                             std::to_string(phrases[i - 1].id) + ")");
    header.first = std::min<std::uint32_t>(header.first, p.id);
    header.last = std::max<std::uint32_t>(header.last, p.id);
  }
  std::vector<AncEntry> table;
  if (dense && !phrases.empty()) {
    table.resize(header.last - header.first + 1);  // the skipped ids: empty entries with id 0
  } else {
    table.resize(phrases.size());
  }
  header.count = static_cast<std::uint32_t>(table.size());
  std::uint64_t at = kAncHeaderSize + std::uint64_t{header.count} * kAncEntrySize;
  std::vector<std::uint32_t> block_offsets(blocks.size());
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    // A clamped offset never reaches the output: at only grows, so the size check after the loop
    // then fails.
    block_offsets[b] = static_cast<std::uint32_t>(std::min<std::uint64_t>(at, kAncMaxFileSize));
    at += blocks[b].size();
  }
  if (at > kAncMaxFileSize) return Fail(error, "the archive would pass 2 GiB");
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    const AncPhrase& p = phrases[i];
    // Dense ids 10 and 12 give first 10 and three entries; phrase 12 goes to index 2, and index 1
    // stays empty.
    AncEntry& e = table[dense ? p.id - header.first : i];
    e = {block_offsets[p.block], static_cast<std::uint32_t>(blocks[p.block].size()), p.gap, p.id};
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(at));
  const auto head = EncodeHeader(header);
  bytes.insert(bytes.end(), head.begin(), head.end());
  for (const AncEntry& e : table) {
    std::uint8_t raw[kAncEntrySize];
    EncodeEntry(e, raw);
    bytes.insert(bytes.end(), raw, raw + kAncEntrySize);
  }
  for (const auto& block : blocks) bytes.insert(bytes.end(), block.begin(), block.end());
  *out = std::move(bytes);
  return true;
}

bool HoldsWave(std::span<const std::uint8_t> head, std::uint32_t size) {
  if (head.size() < 12 || size < 12) return false;
  if (std::memcmp(head.data(), "RIFF", 4) != 0 || std::memcmp(head.data() + 8, "WAVE", 4) != 0) return false;
  core::ByteReader r(head.data() + 4, 4);
  // The RIFF size leaves out its own 8-byte chunk header: a field of 36 needs 44 bytes. Bytes
  // after the image are allowed.
  return std::uint64_t{r.U32()} + 8 <= size;
}

}  // namespace tympan::anc
