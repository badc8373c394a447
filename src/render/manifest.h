#pragma once
// The art manifest: a text file ("art/manifest.txt") that lists, in named sections,
// the art files making up each part of the scene. A section is loaded by mapping each
// of its files and offering its chunks to the manifest's loaders, which store the
// objects in the engine inventory stamped with the section's number. Paths may hold
// manifest variables ("$(home)") set before loading. Objects are looked up by name,
// with a section's first object standing in for a missing one; every failure is
// logged and kept in the status, none stops the game.
//
// The manifest and every art file are found through core::DataFileLocator. The log
// "manifest.log" is written in the folder set by SetManifestLogDirectory (the game
// puts it beside its settings file); with none set, no log file is written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace opal3d {
class tInventoryLoader;
class tNamedEntity;
}  // namespace opal3d

namespace render {

// The folder every manifest writes "manifest.log" in (empty: no log file).
void SetManifestLogDirectory(const std::string& dir);
const std::string& ManifestLogDirectory();

class Manifest {
 public:
  enum Status : int32_t {
    kOk = 0,
    kNotOpened = 1,
    kParseError = 2,
    kSectionNotFound = 3,
    kFileFailed = 4,
    kObjectNotFound = 5,
  };
  // Log mode bits: debugger output (the platform log) and the file "manifest.log".
  enum : int32_t { kLogDebugger = 1, kLogFile = 2 };

  static constexpr int kVariableCapacity = 32;
  static constexpr size_t kNameMax = 31;   // section and variable names, variable values
  static constexpr size_t kPathMax = 511;  // a path line, before and after expansion
  static constexpr size_t kLogLineMax = 1023;
  static constexpr size_t kTextMax = 1 << 20;  // a manifest larger than this is not read
  static constexpr int32_t kSectionNumberMax = 255;  // the load tag is 8 bits; 0 is untagged

  // How one file of a loaded section fared.
  enum class FileOutcome { kLoaded, kNotFound, kNotMapped, kNotParsed, kBadPath };
  struct FileResult {
    std::string path;  // as expanded (or the line as written, for a refused path)
    FileOutcome outcome;
  };

  explicit Manifest(int32_t loaderCapacity);
  ~Manifest();
  Manifest(const Manifest&) = delete;
  Manifest& operator=(const Manifest&) = delete;

  // Reads a manifest file (a data name) and finds its sections. Status 1 when it
  // cannot be read (the previous text and sections stay), 2 on a header without ']'
  // (the sections before it stay usable).
  void Load(const char* path);
  // The same for a manifest's whole text, as Load reads it from the file.
  void LoadText(std::string text);
  // Loads every file of the first section of that exact name. Status 3 when there
  // is none or its number is above 255 (its load tag would not fit), 4 when a file
  // failed.
  void LoadSection(const char* name);
  // The load tags LoadSection stamped since the last ClearLoadedTags, each once, in
  // the order first stamped: the tags to purge when the scene unloads.
  const std::vector<uint8_t>& LoadedSectionTags() const { return loaded_tags_; }
  void ClearLoadedTags() { loaded_tags_.clear(); }
  // Every section LoadSection found since the last Load, in the order loaded, with the
  // wall time its files took: where a scene's load time goes.
  struct SectionLoad {
    std::string name;
    double seconds = 0.0;
  };
  const std::vector<SectionLoad>& SectionLoads() const { return section_loads_; }
  // The object of that name in an inventory section, or null (status 5).
  opal3d::tNamedEntity* FindObject(uint32_t section, const char* name);
  // The same, with the section's slot 0 standing in for a missing name (status 5);
  // null when the section holds no object at slot 0.
  opal3d::tNamedEntity* FindObjectOrDefault(uint32_t section, const char* name);
  // Replaces a variable's value or takes the next free slot. Refused (false, logged)
  // when all 32 slots are used, or the name is empty or the name or value is over 31
  // characters.
  bool SetVariable(const char* name, const char* value);
  // The section's number (1 for the first in the file), 0 when there is none.
  int32_t GetSectionTag(const char* name) const;
  // Takes the loader, sets its owned flag and appends it to the loader list; the
  // chunk parser offers each chunk to the loaders in the order added. Refused (the
  // loader is deleted, false, logged) when the list is full.
  bool AddLoader(std::unique_ptr<opal3d::tInventoryLoader> loader);
  // Deletes every loader.
  void ClearLoaders();
  // Mode 0-3 (bit 0 debugger output, bit 1 the log file). Switching the file on
  // (re)creates it, its earlier contents lost; switching it off closes it.
  void SetLogMode(int32_t mode);
  int32_t GetLogMode() const { return log_mode_; }
  // Writes the log file at this path instead of the log folder's "manifest.log"
  // (empty: the default place). Takes effect when the file is next opened.
  void SetLogPath(const std::string& path);

  int32_t GetStatus() const { return status_; }
  int32_t GetLoaderCount() const { return static_cast<int32_t>(loader_count_); }

  // The sections found by the last Load, in file order.
  size_t GetSectionCount() const { return sections_.size(); }
  const std::string& GetSectionName(size_t index) const { return sections_[index].name; }
  // How each file of the last LoadSection fared, in order.
  const std::vector<FileResult>& GetLastFiles() const { return last_files_; }

  // Replaces every "$(name)" of a path line by the variable's value (nothing for an
  // unknown name; an unterminated reference takes the rest of the line as its name).
  // False when the line, a referenced name or the result is over its limit.
  bool ExpandPath(std::string_view line, std::string* out) const;

 private:
  struct Section {
    std::string name;
    bool usable = true;  // false when the header's name was too long: never matched
    size_t body = 0;     // offset of the first character after the header's line
    int32_t number = 0;  // position in the file, from 1
  };
  struct Variable {
    std::string name;
    std::string value;
  };

  const Section* FindSection(const char* name) const;
  FileOutcome LoadFile(const std::string& path);
  // Writes "manifest : " and the text (cut to kLogLineMax) to the log file and/or
  // the debugger output, as the log mode says.
  void Log(std::string_view text);
  void OpenLogFile();
  void CloseLogFile();

  std::string text_;  // the whole manifest; each header's '[' is overwritten by NUL
  std::vector<Section> sections_;
  std::vector<Variable> variables_;
  size_t loader_capacity_;
  size_t loader_count_ = 0;
  // loader_capacity_ + 1 entries, so the used part is always followed by a null.
  std::vector<opal3d::tInventoryLoader*> loaders_;
  int32_t status_ = kOk;
  std::FILE* log_file_ = nullptr;
  std::string log_path_;
  int32_t log_mode_ = kLogDebugger;
  std::vector<FileResult> last_files_;
  std::vector<uint8_t> loaded_tags_;
  std::vector<SectionLoad> section_loads_;
};

}  // namespace render
