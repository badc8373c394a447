#pragma once
// Translated texts by numeric string id. Up to four language files (".lan", magic
// "XLAT") are registered with the process-wide LanguageTables; LookupTranslation
// searches them starting at the table of the last hit.
//
// File layout (little-endian): "XLAT", 4 unused bytes, signed entry count n, then
// n entries of (u32 id, u32 offset of the text from the start of the file), then
// the NUL-terminated texts. Within one file the first entry of an id wins.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

inline constexpr const char kTranslationMissing[] = "--TRANSLATION MISSING--";

class LanguageTables {
 public:
  static constexpr int kSlotCount = 4;
  static constexpr std::uint32_t kLanguageCount = 10;  // "EFGUDNISRJ"
  static constexpr std::uint32_t kRegionCount = 3;     // "PWO"

  // Adds one user of the singleton, creating it on the first call with this
  // region (language 0, empty slots). Later calls keep the first region.
  static void Create(std::uint32_t region);
  // The singleton, or null.
  static LanguageTables* Get();
  // Removes one user; the singleton is deleted when the last user goes. The
  // registered files are forgotten, never freed: they belong to their users.
  static void Destroy();

  // Language index 0..9; other values are refused and leave the language as it is.
  void SetLanguage(std::uint32_t index);
  std::uint32_t language() const { return language_; }
  std::uint32_t region() const { return region_; }

  // Writes the region letter and the language letter into the shared text
  // "xx.lan" and returns it (region 1, language 2 give "WG.lan").
  const char* BuildFileCode();

  // Registers a loaded file of `size` bytes in the first empty slot. A file that
  // fails validation (magic, entry table, text offsets) or that finds no empty
  // slot is not registered; a damaged file is logged. Null is ignored.
  // Returns true when the file was registered.
  bool AddTable(const void* file, std::size_t size);
  // Forgets the first slot holding this file. Null is ignored.
  void RemoveTable(const void* file);

  // The text of the id, or kTranslationMissing. A hit makes its table the first
  // one searched next time.
  const char* Lookup(std::uint32_t id);
  int current_slot() const { return current_; }

  // Checks a language file image; on failure returns false and sets *why.
  static bool Validate(const std::uint8_t* file, std::size_t size, std::string* why);

 private:
  struct IndexEntry {
    std::uint32_t id;
    std::uint32_t offset;
  };
  // The first entry of each id, found through an open-addressing hash of the
  // ids, so a lookup costs the same in a table of 50 or of 5 000 texts.
  struct Slot {
    const std::uint8_t* file = nullptr;
    std::vector<IndexEntry> entries;
    std::vector<std::int32_t> buckets;  // index into entries, -1 empty
    int shift = 32;                     // 32 - log2(bucket count)
    const IndexEntry* Find(std::uint32_t id) const;
  };

  explicit LanguageTables(std::uint32_t region) : region_(region) {}

  std::uint32_t language_ = 0;
  std::uint32_t region_ = 1;
  Slot slots_[kSlotCount];
  int current_ = 0;
  char file_code_[7] = {'x', 'x', '.', 'l', 'a', 'n', '\0'};
  int users_ = 0;
};

// The text of the id in the registered tables, or kTranslationMissing (also when
// no LanguageTables exists).
const char* LookupTranslation(std::uint32_t id);

// Language code (the LanguageTables language index) for the game options'
// language setting: 0 English, 1 French, 2 German, 3 Dutch (code 4).
std::uint32_t LanguageCodeForSetting(int setting);
// Master file of the menus: directory + "\master" + region and language letters
// + ".lan", e.g. ("Langh", 1, 2) -> "Langh\masterWG.lan".
std::string LanguageMasterFileName(std::string_view directory, std::uint32_t region,
                                   std::uint32_t language);
// Overlay string file for the game options' language setting:
// 1 -> "langh\RudivozF.lan", 2 -> G, 3 -> D, anything else E.
std::string OverlayLanguageFileName(int setting);

}  // namespace core
