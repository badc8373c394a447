#pragma once
// IniFile: our profile-file module for gchice.ini. Sections and keys are found
// without regard to case and the first match wins; writing a key updates its line
// in place, keeps every other line (comments and unknown lines included) and adds
// a missing section or key. Changes are made to an in-memory copy and reach the
// disk in one commit, through a temporary file and a rename, so a failed write
// never leaves a half-written file. Reads "\n" and "\r\n" line ends; writes "\n".
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class IniFile {
 public:
  // last_error values.
  static constexpr std::uint32_t kOk = 0;
  static constexpr std::uint32_t kEmptyValue = 1;
  static constexpr std::uint32_t kNotFound = 2;  // no file, or the key gave no text
  static constexpr std::uint32_t kWriteFailed = 3;
  static constexpr std::uint32_t kNoPath = 4;

  IniFile() = default;
  virtual ~IniFile() = default;

  // A bare name is taken in the settings directory; a name with a directory is
  // used as given. The path is stored before the existence test, so a later
  // commit creates the file there. 1 when something exists at the path.
  // Without a settings directory a bare name gives 0 and changes nothing.
  int Locate(std::string_view name);
  void SetPath(std::string path);
  const std::string& path() const { return path_; }
  std::uint32_t last_error() const { return last_error_; }

  // Reads the file into the in-memory copy (a missing file reads as empty).
  // False, with the copy emptied, when the file exists but cannot be read.
  bool Load();
  // Takes `text` as the file's content, as Load would read it, without touching the disk.
  void LoadText(std::string_view text);
  // Empties the in-memory copy.
  void Clear();
  // Writes the in-memory copy to the path: a temporary file beside it, then a
  // rename. A read-only file is left alone. 1, or 0 with last_error 3 (logged).
  int Commit();

  // `value` holds the default and is replaced only when the key has text.
  // 1 when text was copied; 0 with last_error 2 (no key) or 1 (empty value).
  int GetString(std::string_view section, std::string_view key, std::string& value);
  // The decimal number of at most 11 characters of text; 0 with last_error 2
  // when the key gives no text, leaving `value` unchanged.
  int GetInt(std::string_view section, std::string_view key, std::int32_t& value);
  // Changes the in-memory copy; 1, or 0 with last_error 4 without a path.
  int WriteString(std::string_view section, std::string_view key, std::string_view text);
  int WriteInt(std::string_view section, std::string_view key, std::int32_t value);

  // A fixed run of key names that one section is written or read with at a time:
  // the names are hashed and checked once, when the run is made.
  class KeyRun {
   public:
    explicit KeyRun(std::vector<std::string_view> keys);
    std::size_t size() const { return keys_.size(); }

   private:
    friend class IniFile;
    std::vector<std::string_view> keys_;  // static texts
    std::vector<std::uint32_t> hashes_;
    // Every name plain (see WriteString) and no two the same without regard to case:
    // a run of writes then adds exactly its missing keys' lines, in order.
    bool simple_ = true;
  };
  // WriteInt of values[i] under each key of the run, in order, with one section lookup.
  int WriteInts(std::string_view section, const KeyRun& keys, const std::int32_t* values);
  // GetInt of each key of the run; found[i] holds what it returned.
  void GetInts(std::string_view section, const KeyRun& keys, std::int32_t* values, bool* found);

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  // Where every section starts and, once asked for, where its keys are. Built in one
  // pass over the lines when first needed and kept up to date by the writes, so a
  // lookup does not parse the file again.
  // Names are compared without regard to case. The index holds line numbers, hashes
  // and where a key's name sits in its line: a candidate's name is compared in place,
  // so no name is copied and no line is parsed again.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  class LineIndex {
   public:
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    // A section index, or a key's line counted from its section's first line (so
    // lines added to an earlier section leave it as it is) and its name's place.
    struct Slot {
      std::uint32_t hash = 0;
      std::uint32_t value = kFree;
      std::uint32_t name_start = 0;
      std::uint32_t name_size = 0;
    };
    // Empties the index; its room is kept for the next names.
    void Clear();
    // Makes room for this many names without growing (in an empty index).
    void Reserve(std::size_t names);
    std::size_t size() const { return count_; }
    // The entry whose hash is `hash` and for which `same(slot)` holds, or null.
    template <typename Same>
    Slot* Find(std::uint32_t hash, Same same);
    // Adds a name that is not in the index yet.
    void Add(const Slot& slot);

   private:
    void Place(const Slot& slot);
    // Makes the table `size` slots (a power of two), every one free.
    void Open(std::size_t size);

    std::vector<Slot> slots_;  // open addressing: the first size_ slots, a power of two
    std::size_t size_ = 0;
    std::size_t count_ = 0;
  };
  struct SectionIndex {
    std::size_t body = 0;  // the line after the header
    bool keys_built = false;
    LineIndex keys;  // key -> its first line
  };

  bool EnsureLoaded();
  void ForgetIndex() const;
  void AddSection(std::string_view name, std::size_t body) const;
  // The first section of that name in the index, or kNone.
  std::size_t FindSection(std::string_view section) const;
  // One past the last line of indexed section i.
  std::size_t SectionEnd(std::size_t i) const;
  // The index entry of the key (`hash` is its case-blind hash) within indexed section i, or null.
  LineIndex::Slot* FindKey(std::size_t i, std::string_view key, std::uint32_t hash) const;

  std::string path_;
  std::uint32_t last_error_ = kOk;
  std::vector<std::string> lines_;
  bool loaded_ = false;
  mutable std::vector<SectionIndex> sections_;  // the first section_count_ are the file's
  mutable std::size_t section_count_ = 0;
  mutable LineIndex first_section_;  // name -> index of its first section
  // The last section looked for, under the name it was asked by, and what was found
  // (kNone when there is none). A found section stays the first of its name until the
  // index is dropped; a section added forgets the answer.
  mutable std::string last_section_name_;
  mutable std::size_t last_section_ = kNone;
  mutable bool last_section_known_ = false;
  std::string entry_;                // the line a write builds, kept for its room
  mutable bool indexed_ = false;
};

// The directory a bare IniFile name is taken in (empty until set).
void SetSettingsDirectory(const std::filesystem::path& dir);
const std::filesystem::path& SettingsDirectory();

}  // namespace app
