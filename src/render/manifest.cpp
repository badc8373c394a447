/*
 * Splits a manifest text into named sections and loads the art files a section lists into the
 * global inventory. Load reads the text and LoadText records where each section's body starts;
 * LoadSection then walks that body, expands each line with the variables and passes the mapped
 * file to the registered loaders. Variables and loaders must therefore be in place before
 * LoadSection runs. Loading and lookups report through status_, which each such call resets, and
 * failures in loading also go to the log.
 */
#include "render/manifest.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/data_files.h"
#include "opal3d/art_file.h"
#include "opal3d/inventory.h"
#include "platform/log.h"
#include "platform/mapped_file.h"

namespace render {

namespace {

// The string is built on the first call, so it is usable even from the initialisers of other
// static objects.
std::string& LogDirectory() {
  static std::string dir;
  return dir;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The end of the line starting at pos: its CR, LF or NUL, or the end of the text.
size_t LineEnd(const std::string& text, size_t pos) {
  while (pos < text.size() && !IsLineEnd(text[pos]) && text[pos] != '\0') ++pos;
  return pos;
}

// Steps over every CR and LF at pos, so empty lines vanish wherever they stand.
size_t SkipLineEnds(const std::string& text, size_t pos) {
  while (pos < text.size() && IsLineEnd(text[pos])) ++pos;
  return pos;
}

// Reads a whole file opened through the data-file locator; false when it is larger
// than limit or cannot be read whole.
bool ReadWhole(std::FILE* f, size_t limit, std::string* out) {
  if (core::FileSeek(f, 0, 2) != 0) return false;
  const int64_t size = core::FileTell(f);
  if (size < 0 || static_cast<uint64_t>(size) > limit || core::FileSeek(f, 0, 0) != 0) return false;
  out->assign(static_cast<size_t>(size), '\0');
  // An empty file counts as read, so an empty manifest loads without error and has no sections.
  return size == 0 || core::FileRead(out->data(), 1, out->size(), f) == out->size();
}

}  // namespace

// The directory is read only when a log file is opened, and the constructor opens one, so set it
// before creating a Manifest.
void SetManifestLogDirectory(const std::string& dir) { LogDirectory() = dir; }
const std::string& ManifestLogDirectory() { return LogDirectory(); }

// The table has one entry more than the capacity, and that entry stays null: LoadArtFile receives
// no count, so the null marks the end. loader_capacity_ must be declared before loaders_ in the
// class, since members are initialised in declaration order.
Manifest::Manifest(int32_t loaderCapacity)
    : loader_capacity_(loaderCapacity > 0 ? static_cast<size_t>(loaderCapacity) : 0),
      loaders_(loader_capacity_ + 1, nullptr) {
  variables_.reserve(kVariableCapacity);
  // SetLogMode opens the file only when the file bit changes from off to on, so the mode starts
  // without it. The debugger bit is already on so that a failed open is reported.
  log_mode_ = kLogDebugger;
  SetLogMode(kLogDebugger | kLogFile);
}

Manifest::~Manifest() {
  ClearLoaders();
  CloseLogFile();
}

// When the file cannot be read, the sections of an earlier manifest stay usable; only the status
// and the recorded load times are reset.
void Manifest::Load(const char* path) {
  status_ = kOk;
  section_loads_.clear();
  if (!path) path = "";
  std::string text;
  std::FILE* f = core::DataFileLocator::Open(path, "rb");
  const bool read = f && ReadWhole(f, kTextMax, &text);
  if (f) core::FileClose(f);
  if (!read) {
    Log(std::string("couldn't load manifest ") + path);
    status_ = kNotOpened;
    return;
  }
  LoadText(std::move(text));
}

// Sections hold offsets into text_, and each body ends at a NUL written over the next header's
// '['. In "[a]\nx\n[b]\ny" the body of a starts at 4 and ends at 6, and that of b starts at 10.
// Lines before the first header belong to no section.
void Manifest::LoadText(std::string text) {
  status_ = kOk;
  section_loads_.clear();
  text_ = std::move(text);
  sections_.clear();
  int32_t count = 0;
  size_t pos = 0;
  while (pos < text_.size()) {
    const size_t end = LineEnd(text_, pos);
    if (text_[pos] == '[') {
      const size_t close = text_.find(']', pos + 1);
      const std::string name = text_.substr(pos + 1, (close < end ? close : end) - pos - 1);
      // The header ends the previous section's body, also when it is malformed.
      text_[pos] = '\0';
      if (close >= end) {
        // The name stops at its line: a header cut short never swallows the paths below.
        Log("parse error at section " + name);
        // Sections read so far remain available; the last one ends at the NUL just written.
        status_ = kParseError;
        return;
      }
      Section section;
      section.name = name;
      section.number = ++count;
      // An overlong section still takes a number and still ends the one before it, so later tags
      // keep their positions and its paths are not added to its neighbour.
      if (name.size() > kNameMax) {
        Log("section name too long : " + name);
        section.usable = false;
      }
      // For an empty section this is the next header's '[', which becomes NUL when the scan
      // reaches it, so LoadSection finds nothing to load.
      section.body = SkipLineEnds(text_, end);
      sections_.push_back(std::move(section));
    }
    pos = SkipLineEnds(text_, end);
    if (pos == end) ++pos;  // a NUL byte inside the text: step over it
  }
}

// Of several sections with one name the first wins. The pointer leads into sections_ and is valid
// only until the next LoadText.
const Manifest::Section* Manifest::FindSection(const char* name) const {
  if (!name) return nullptr;
  for (const Section& s : sections_) {
    if (s.usable && s.name == name) return &s;
  }
  return nullptr;
}

// A failing file does not stop the section: the remaining lines are still tried, last_files_
// records each outcome, and the status becomes kFileFailed at the end.
void Manifest::LoadSection(const char* name) {
  status_ = kOk;
  last_files_.clear();
  const Section* section = FindSection(name);
  if (!section) {
    Log(std::string("couldn't load section ") + (name ? name : ""));
    status_ = kSectionNotFound;
    return;
  }
  if (section->number > kSectionNumberMax) {
    // Its tag would wrap onto another section's, or onto 0 and escape the purge.
    Log(std::string("section number too high : ") + name);
    status_ = kSectionNotFound;
    return;
  }
  const auto tag = static_cast<uint8_t>(section->number);
  if (std::find(loaded_tags_.begin(), loaded_tags_.end(), tag) == loaded_tags_.end()) loaded_tags_.push_back(tag);
  // The tag is global and goes back to 0 after the loop, so that objects stored later are not
  // marked as this section's. Do not return from inside the loop.
  opal3d::g_Inventory.loadTag = tag;
  const auto started = std::chrono::steady_clock::now();
  bool failed = false;
  size_t pos = section->body;
  while (pos < text_.size() && text_[pos] != '\0') {
    const size_t end = LineEnd(text_, pos);
    const std::string_view line(text_.data() + pos, end - pos);
    pos = SkipLineEnds(text_, end);
    // front() is valid because pos never rests on a line end or NUL here, so a line has at least
    // one character. A '#' marks a comment only in the first column.
    if (line.front() == '#') continue;
    std::string path;
    FileOutcome outcome = FileOutcome::kBadPath;
    if (ExpandPath(line, &path)) {
      outcome = LoadFile(path);
    } else {
      Log("path too long : " + std::string(line));
      // A failed expansion leaves an empty or partial path, so the line as written is recorded
      // instead.
      path = line;
    }
    if (outcome != FileOutcome::kLoaded) failed = true;
    last_files_.push_back({std::move(path), outcome});
  }
  if (failed) status_ = kFileFailed;
  opal3d::g_Inventory.loadTag = 0;
  section_loads_.push_back(
      {section->name, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()});
}

Manifest::FileOutcome Manifest::LoadFile(const std::string& path) {
  std::string resolved;
  if (core::DataFileLocator::ResolvePath(path.c_str(), resolved) != 1) {
    Log("Could not load file : " + path);
    return FileOutcome::kNotFound;
  }
  platform::MappedFile file;
  if (!file.Open(resolved)) {
    Log("Could not map file : " + path);
    return FileOutcome::kNotMapped;
  }
  if (opal3d::LoadArtFile(loaders_.data(), file.Data(), static_cast<uint32_t>(file.Size()), 0) != 0) {
    Log("Could not parse data in file : " + path);
    return FileOutcome::kNotParsed;
  }
  return FileOutcome::kLoaded;
}

// With home set to "abc", "art/$(home)_sp.tga" becomes "art/abc_sp.tga". Unknown names expand to
// nothing, values are not expanded again, and a reference without ')' takes the rest of the line
// as its name. The length limit holds for the line and for the result.
bool Manifest::ExpandPath(std::string_view line, std::string* out) const {
  out->clear();
  if (line.size() > kPathMax) return false;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '$' || i + 1 >= line.size() || line[i + 1] != '(') {
      // Only "$(" starts a reference; any other '$' is part of the path.
      out->push_back(line[i++]);
      continue;
    }
    const size_t close = line.find(')', i + 2);
    const size_t name_end = close == std::string_view::npos ? line.size() : close;
    const std::string_view name = line.substr(i + 2, name_end - i - 2);
    if (name.size() > kNameMax) return false;
    for (const Variable& v : variables_) {
      if (v.name == name) {
        out->append(v.value);
        break;
      }
    }
    if (close == std::string_view::npos) break;
    i = close + 1;
  }
  return out->size() <= kPathMax;
}

opal3d::tNamedEntity* Manifest::FindObject(uint32_t section, const char* name) {
  status_ = kOk;
  opal3d::tNamedEntity* object = name ? opal3d::g_Inventory.Find(section, opal3d::NameToUid(name)) : nullptr;
  if (!object) status_ = kObjectNotFound;
  return object;
}

// The substitute is the section's first entry. The status is kObjectNotFound even when one is
// returned, which is how a caller tells it from a real match.
opal3d::tNamedEntity* Manifest::FindObjectOrDefault(uint32_t section, const char* name) {
  status_ = kOk;
  opal3d::tNamedEntity* object = name ? opal3d::g_Inventory.Find(section, opal3d::NameToUid(name)) : nullptr;
  if (object) return object;
  const opal3d::tIndexList* list = opal3d::g_Inventory.GetSection(section);
  const std::string section_name = list ? list->GetName() : "";
  opal3d::tNamedEntity* first = list ? opal3d::g_Inventory.Locked([&] { return list->At(0); }) : nullptr;
  status_ = kObjectNotFound;
  if (!first) {
    Log("Default object not found in inventory " + section_name + " : aborting");
    return nullptr;
  }
  Log(std::string("Object ") + (name ? name : "") + " not found in inventory " + section_name +
      " : substituting default");
  return first;
}

// A value may be empty but a name may not. Known names are looked up before the capacity test, so
// an existing variable can be changed even when the table is full.
bool Manifest::SetVariable(const char* name, const char* value) {
  if (!name || !value || !*name || std::strlen(name) > kNameMax || std::strlen(value) > kNameMax) {
    Log(std::string("variable refused (empty, or name or value over 31 characters) : ") + (name ? name : ""));
    return false;
  }
  for (Variable& v : variables_) {
    if (v.name == name) {
      v.value = value;
      return true;
    }
  }
  if (variables_.size() >= kVariableCapacity) {
    Log(std::string("too many variables : ") + name);
    return false;
  }
  variables_.push_back({name, value});
  return true;
}

// Numbering starts at 1, so 0 can only mean that no usable section has this name.
int32_t Manifest::GetSectionTag(const char* name) const {
  const Section* section = FindSection(name);
  return section ? section->number : 0;
}

// The loader is taken over in every case: a refused one is destroyed when the parameter goes out
// of scope.
bool Manifest::AddLoader(std::unique_ptr<opal3d::tInventoryLoader> loader) {
  if (!loader) return false;
  if (loader_count_ >= loader_capacity_) {
    Log("too many loaders : loader refused");
    return false;
  }
  loader->owned = 1;
  loaders_[loader_count_++] = loader.release();
  return true;
}

void Manifest::ClearLoaders() {
  for (size_t i = 0; i < loader_count_; ++i) {
    delete loaders_[i];
    // Clearing the entry keeps the table ending at its first null once loaders are added again.
    loaders_[i] = nullptr;
  }
  loader_count_ = 0;
}

void Manifest::SetLogMode(int32_t mode) {
  mode &= kLogDebugger | kLogFile;
  const bool want_file = (mode & kLogFile) != 0;
  const bool had_file = (log_mode_ & kLogFile) != 0;
  if (want_file && !had_file) {
    OpenLogFile();
  } else if (!want_file && had_file) {
    CloseLogFile();
  }
  log_mode_ = mode;
}

// A log file already open stays in use; the new path counts from the next open, for example after
// turning kLogFile off and on through SetLogMode.
void Manifest::SetLogPath(const std::string& path) { log_path_ = path; }

// An explicit path wins over the shared directory. With neither set no file is opened, and Log
// then writes only to the debugger output. Opening with "w" discards the earlier log.
void Manifest::OpenLogFile() {
  CloseLogFile();
  std::string path = log_path_;
  if (path.empty() && !ManifestLogDirectory().empty()) {
    path = (std::filesystem::path(ManifestLogDirectory()) / "manifest.log").string();
  }
  if (path.empty()) return;
  log_file_ = core::FileOpen(path.c_str(), "w");
  if (!log_file_ && (log_mode_ & kLogDebugger)) platform::Log("manifest : couldn't create log file " + path);
}

void Manifest::CloseLogFile() {
  if (log_file_) core::FileClose(log_file_);
  log_file_ = nullptr;
}

void Manifest::Log(std::string_view text) {
  std::string line = "manifest : ";
  line.append(text);
  if (line.size() > kLogLineMax - 1) line.resize(kLogLineMax - 1);  // with its newline, 1023 at most
  if (log_file_) {
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), log_file_);
    // Flushing each line keeps the log complete up to the last message if the program crashes. The
    // newline is for the file only and is removed again before platform::Log.
    std::fflush(log_file_);
    line.pop_back();
  }
  if (log_mode_ & kLogDebugger) platform::Log(line);
}

}  // namespace render
