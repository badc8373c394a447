/*
 * Finds translated texts by id in up to four registered language files and builds the names of
 * such files. AddTable validates a file, then builds a hash index over its entries; Lookup probes
 * the slots in a ring, beginning with the one that answered last. The texts are not copied:
 * results point into the caller's file memory, which must stay loaded until RemoveTable. A user
 * count keeps the single shared instance alive, so each Create that succeeds needs a matching
 * Destroy.
 */
#include "core/language_tables.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/byte_io.h"
#include "platform/log.h"

namespace core {
namespace {

constexpr char kLanguageLetters[] = "EFGUDNISRJ";
constexpr char kRegionLetters[] = "PWO";
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kEntrySize = 8;

LanguageTables* g_tables = nullptr;

// An index out of range falls back to E, as a region out of range falls back to W, so a file name
// always gets a valid letter.
char LanguageLetter(std::uint32_t language) {
  return language < LanguageTables::kLanguageCount ? kLanguageLetters[language] : 'E';
}
char RegionLetter(std::uint32_t region) {
  return region < LanguageTables::kRegionCount ? kRegionLetters[region] : 'W';
}

// Fibonacci hashing: the top bits of id * 2^32 / golden ratio.
std::size_t BucketOf(std::uint32_t id, int shift) {
  // Shifting a 32-bit value by 32 is undefined, hence the separate case. The product wraps modulo
  // 2^32: with four buckets (shift 30), id 1 gives 0x9E3779B1 >> 30 = 2.
  return shift >= 32 ? 0 : std::size_t((id * 0x9E3779B1u) >> shift);
}

}  // namespace

const LanguageTables::IndexEntry* LanguageTables::Slot::Find(std::uint32_t id) const {
  if (buckets.empty()) return nullptr;
  const std::size_t mask = buckets.size() - 1;
  // The probe ends because AddTable makes at least twice as many buckets as entries, so an empty
  // one is always reached. The mask wraps correctly only while the bucket count is a power of two.
  for (std::size_t b = BucketOf(id, shift);; b = (b + 1) & mask) {
    const std::int32_t index = buckets[b];
    if (index < 0) return nullptr;
    if (entries[std::size_t(index)].id == id) return &entries[std::size_t(index)];
  }
}

void LanguageTables::Create(std::uint32_t region) {
  if (!g_tables) {
    if (region >= kRegionCount) {
      platform::LogF("LanguageTables: region %u out of range, using 1", region);
      region = 1;
    }
    g_tables = new (std::nothrow) LanguageTables(region);
    // When allocation fails no user is counted, and Get keeps returning null.
    if (!g_tables) return;
  }
  ++g_tables->users_;
}

LanguageTables* LanguageTables::Get() { return g_tables; }

void LanguageTables::Destroy() {
  if (!g_tables) return;
  if (--g_tables->users_ > 0) return;
  delete g_tables;
  g_tables = nullptr;
}

void LanguageTables::SetLanguage(std::uint32_t index) {
  if (index >= kLanguageCount) {
    platform::LogF("LanguageTables: language %u out of range, kept %u", index, language_);
    return;
  }
  // Only the stored index changes; registered tables stay in place and lookups go on using them.
  language_ = index;
}

// The result is the object's own buffer: the next call rewrites it, and it goes away with the
// singleton.
const char* LanguageTables::BuildFileCode() {
  file_code_[0] = RegionLetter(region_);
  file_code_[1] = LanguageLetter(language_);
  return file_code_;
}

bool LanguageTables::Validate(const std::uint8_t* file, std::size_t size, std::string* why) {
  if (size < kHeaderSize) {
    *why = "file of " + std::to_string(size) + " bytes is shorter than the header";
    return false;
  }
  if (std::memcmp(file, "XLAT", 4) != 0) {
    *why = "no XLAT magic";
    return false;
  }
  ByteReader reader(file, size);
  reader.Seek(8);
  const std::int32_t count = reader.I32();
  // A count of zero or less is accepted as an empty table, for which AddTable builds no index.
  if (count <= 0) return true;
  // Computed in 64 bits so that a huge count cannot wrap where size_t has 32. Three entries need
  // 12 + 8 * 3 = 36 bytes.
  if (kHeaderSize + kEntrySize * std::uint64_t(count) > size) {
    *why = std::to_string(count) + " entries do not fit in " + std::to_string(size) + " bytes";
    return false;
  }
  // A text is sound when it starts inside the file and a NUL follows it: that is,
  // when it starts at or before the last NUL of the file.
  std::size_t last_nul = size;
  for (std::size_t i = size; i-- > 0;) {
    if (file[i] == 0) {
      last_nul = i;
      break;
    }
  }
  for (std::int32_t i = 0; i < count; ++i) {
    reader.U32();  // id
    const std::uint32_t offset = reader.U32();
    // last_nul still equal to size means the file holds no NUL. With 40 bytes and the last NUL at
    // 39, offset 39 passes as an empty text and 40 fails.
    if (offset >= size || last_nul == size || offset > last_nul) {
      *why = "entry " + std::to_string(i) + " has text offset " + std::to_string(offset) +
             " without a terminated text inside " + std::to_string(size) + " bytes";
      return false;
    }
  }
  return true;
}

// The index is built in a local slot and moved in at the end, so a rejected file leaves the slots
// unchanged. The same file added twice takes two slots, and RemoveTable clears one per call.
bool LanguageTables::AddTable(const void* file, std::size_t size) {
  if (!file) return false;
  Slot* free_slot = nullptr;
  for (Slot& slot : slots_) {
    if (!slot.file) {
      free_slot = &slot;
      break;
    }
  }
  if (!free_slot) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(file);
  std::string why;
  if (!Validate(bytes, size, &why)) {
    platform::LogF("LanguageTables: language file not registered: %s", why.c_str());
    return false;
  }
  // The id index keeps the first entry of each id, so a lookup answers what a walk
  // of the entries in file order would.
  ByteReader reader(bytes, size);
  reader.Seek(8);
  const std::int32_t count = reader.I32();
  Slot slot;
  slot.file = bytes;
  if (count > 0) {
    std::size_t bucket_count = 2;
    int bits = 1;
    // For 3 entries the count grows 2, 4, 8 and stops, since 8 >= 6; bits is then 3 and shift 29.
    while (bucket_count < 2 * std::size_t(count)) {
      bucket_count *= 2;
      ++bits;
    }
    slot.shift = 32 - bits;
    slot.buckets.assign(bucket_count, -1);
    slot.entries.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
      IndexEntry entry;
      entry.id = reader.U32();
      entry.offset = reader.U32();
      std::size_t b = BucketOf(entry.id, slot.shift);
      while (slot.buckets[b] >= 0 && slot.entries[std::size_t(slot.buckets[b])].id != entry.id) {
        b = (b + 1) & (bucket_count - 1);
      }
      if (slot.buckets[b] >= 0) continue;  // a later entry of an id already indexed
      // size() before the push_back is the index the new entry is about to get.
      slot.buckets[b] = static_cast<std::int32_t>(slot.entries.size());
      slot.entries.push_back(entry);
    }
  }
  *free_slot = std::move(slot);
  return true;
}
void LanguageTables::RemoveTable(const void* file) {
  if (!file) return;
  for (Slot& slot : slots_) {
    if (slot.file == file) {
      slot = Slot();
      return;
    }
  }
}

// An id present in several files is answered by the first match from current_ onward, so the
// result can depend on the previous hit. After a hit in slot 2 the order is 2, 3, 0, 1; a miss
// goes full circle and leaves current_ where it was.
const char* LanguageTables::Lookup(std::uint32_t id) {
  const int start = current_;
  for (;;) {
    const Slot& slot = slots_[current_];
    if (slot.file) {
      if (const IndexEntry* entry = slot.Find(id)) {
        return reinterpret_cast<const char*>(slot.file + entry->offset);
      }
    }
    current_ = (current_ + 1) % kSlotCount;
    if (current_ == start) return kTranslationMissing;
  }
}

const char* LookupTranslation(std::uint32_t id) {
  LanguageTables* tables = LanguageTables::Get();
  return tables ? tables->Lookup(id) : kTranslationMissing;
}

std::uint32_t LanguageCodeForSetting(int setting) {
  switch (setting) {
    case 1: return 1;
    case 2: return 2;
    // Setting and language index part here: index 3 is the letter U, and D is index 4.
    case 3: return 4;
    default: return 0;
  }
}

std::string LanguageMasterFileName(std::string_view directory, std::uint32_t region,
                                   std::uint32_t language) {
  std::string name(directory);
  name += "\\master";
  name += RegionLetter(region);
  name += LanguageLetter(language);
  name += ".lan";
  return name;
}

// Takes the options setting, not the code from LanguageCodeForSetting: setting 3 gives D, while
// code 4 would fall through to E.
std::string OverlayLanguageFileName(int setting) {
  char letter = 'E';
  switch (setting) {
    case 1: letter = 'F'; break;
    case 2: letter = 'G'; break;
    case 3: letter = 'D'; break;
    default: break;
  }
  std::string name = "langh\\Rudivoz";
  name += letter;
  name += ".lan";
  return name;
}

}  // namespace core
