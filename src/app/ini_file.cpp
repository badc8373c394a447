#include "app/ini_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <random>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/object_scripter.h"
#include "platform/log.h"

namespace app {

namespace fs = std::filesystem;

namespace {

fs::path g_settings_directory;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Case folding of the C locale, by table: the names are compared byte by byte.
constexpr std::array<unsigned char, 256> kLower = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return table;
}();

unsigned char Lower(char c) { return kLower[static_cast<unsigned char>(c)]; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0) return true;
  return std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::uint32_t HashNoCase(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ Lower(c)) * 16777619u;
  return h;
}

// The section name of a "[name]" line, or false.
bool SectionName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  std::size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

// Key and value of a "key=value" line, or false.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return !key.empty();
}

bool HasLineBreak(std::string_view text) {
  return !text.empty() && (std::memchr(text.data(), '\n', text.size()) || std::memchr(text.data(), '\r', text.size()) ||
                           std::memchr(text.data(), '\0', text.size()));
}

// Line breaks would split one entry into two lines.
void AppendOneLine(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.append(text);
  if (HasLineBreak(text))
    std::replace_if(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                    [](char c) { return c == '\n' || c == '\r' || c == '\0'; }, ' ');
}

std::string OneLine(std::string_view text) {
  std::string out;
  AppendOneLine(out, text);
  return out;
}

// True when `entry` is a key line that a lookup of `key` finds.
bool ReadsAsKey(std::string_view entry, std::string_view key) {
  std::string_view name, k, v;
  if (SectionName(entry, name)) return false;
  std::string_view trimmed = Trim(entry);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return false;
  return KeyValue(entry, k, v) && EqualNoCase(k, key);
}

}  // namespace

void SetSettingsDirectory(const fs::path& dir) { g_settings_directory = dir; }
const fs::path& SettingsDirectory() { return g_settings_directory; }

int IniFile::Locate(std::string_view name) {
  fs::path given{std::string(name)};
  fs::path full;
  if (given.has_parent_path()) {
    full = given;
  } else {
    if (g_settings_directory.empty()) return 0;
    full = g_settings_directory / given;
  }
  SetPath(full.string());
  std::error_code ec;
  if (!fs::exists(full, ec)) {
    last_error_ = kNotFound;
    return 0;
  }
  last_error_ = kOk;
  return 1;
}

void IniFile::SetPath(std::string path) {
  path_ = std::move(path);
  lines_.clear();
  ForgetIndex();
  loaded_ = false;
}

void IniFile::Clear() {
  lines_.clear();
  ForgetIndex();
  loaded_ = true;
}

bool IniFile::Load() {
  lines_.clear();
  ForgetIndex();
  loaded_ = true;
  std::error_code ec;
  if (path_.empty()) return false;
  if (!fs::exists(path_, ec)) return true;
  if (fs::is_directory(path_, ec)) return false;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  LoadText(text);
  return true;
}

void IniFile::LoadText(std::string_view text) {
  lines_.clear();
  ForgetIndex();
  loaded_ = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    pos = end + 1;
  }
}

bool IniFile::EnsureLoaded() {
  if (path_.empty()) {
    last_error_ = kNoPath;
    return false;
  }
  if (!loaded_) Load();
  return true;
}

void IniFile::ForgetIndex() const {
  sections_.clear();
  first_section_.Clear();
  last_section_ = kNone;
  indexed_ = false;
}

void IniFile::LineIndex::Clear() {
  slots_.clear();
  count_ = 0;
}

template <typename Same>
std::size_t IniFile::LineIndex::Find(std::uint32_t hash, Same same) const {
  if (slots_.empty()) return kNone;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.value == kFree) return kNone;  // at most half the slots are taken
    if (slot.hash == hash && same(slot.value)) return slot.value;
  }
}

void IniFile::LineIndex::Place(const Slot& slot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = static_cast<std::size_t>(slot.hash) & mask;
  while (slots_[i].value != kFree) i = (i + 1) & mask;
  slots_[i] = slot;
}

void IniFile::LineIndex::Add(std::uint32_t hash, std::size_t value) {
  if ((count_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(16, old.size() * 2), Slot{});
    for (const Slot& slot : old)
      if (slot.value != kFree) Place(slot);
  }
  Place(Slot{hash, static_cast<std::uint32_t>(value)});
  ++count_;
}

void IniFile::AddSection(std::string_view name, std::size_t body) const {
  const std::uint32_t hash = HashNoCase(name);
  auto same = [&](std::size_t i) {
    std::string_view other;
    return SectionName(lines_[sections_[i].body - 1], other) && EqualNoCase(other, name);
  };
  if (first_section_.Find(hash, same) == kNone) first_section_.Add(hash, sections_.size());  // the first one counts
  sections_.push_back(SectionIndex{body, false, {}});
}

std::size_t IniFile::FindSection(std::string_view section) const {
  if (!indexed_) {
    ForgetIndex();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      std::string_view name;
      if (SectionName(lines_[i], name)) AddSection(name, i + 1);
    }
    indexed_ = true;
  }
  // The writes and reads come section by section: the last name found is kept.
  if (last_section_ != kNone && section == last_section_name_) return last_section_;
  const std::size_t found = first_section_.Find(HashNoCase(section), [&](std::size_t i) {
    std::string_view name;
    return SectionName(lines_[sections_[i].body - 1], name) && EqualNoCase(name, section);
  });
  if (found != kNone) {
    last_section_name_.assign(section);
    last_section_ = found;
  }
  return found;
}

std::size_t IniFile::SectionEnd(std::size_t i) const {
  return i + 1 < sections_.size() ? sections_[i + 1].body - 1 : lines_.size();
}

std::size_t IniFile::FindKey(std::size_t i, std::string_view key) const {
  SectionIndex& s = sections_[i];
  auto same_as = [this](std::string_view name) {
    return [this, name](std::size_t line) {
      std::string_view k, v;
      return KeyValue(lines_[line], k, v) && EqualNoCase(k, name);
    };
  };
  if (!s.keys_built) {
    s.keys.Clear();
    for (std::size_t line = s.body, end = SectionEnd(i); line < end; ++line) {
      std::string_view trimmed = Trim(lines_[line]);
      if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') continue;
      std::string_view k, v;
      if (!KeyValue(lines_[line], k, v)) continue;
      const std::uint32_t hash = HashNoCase(k);
      if (s.keys.Find(hash, same_as(k)) == kNone) s.keys.Add(hash, line);  // the first one counts
    }
    s.keys_built = true;
  }
  return s.keys.Find(HashNoCase(key), same_as(key));
}

int IniFile::GetString(std::string_view section, std::string_view key, std::string& value) {
  if (!EnsureLoaded()) return 0;
  std::size_t i = FindSection(section);
  std::size_t line = i == kNone ? kNone : FindKey(i, key);
  if (line == kNone) {
    last_error_ = kNotFound;
    return 0;
  }
  std::string_view k, v;
  KeyValue(lines_[line], k, v);
  if (v.empty()) {
    value.clear();
    last_error_ = kEmptyValue;
    return 0;
  }
  value.assign(v);
  last_error_ = kOk;
  return 1;
}

int IniFile::GetInt(std::string_view section, std::string_view key, std::int32_t& value) {
  std::string text;
  if (!GetString(section, key, text)) {
    last_error_ = kNotFound;
    return 0;
  }
  value = core::ScriptParseInt(std::string_view(text).substr(0, 11));
  return 1;
}

int IniFile::WriteString(std::string_view section, std::string_view key, std::string_view text) {
  if (!EnsureLoaded()) return 0;
  std::string& entry = entry_;
  entry.clear();
  AppendOneLine(entry, key);
  entry += '=';
  AppendOneLine(entry, text);
  // Whether a changed line reads back as this key: a key with '=', a leading ';' or a
  // bracket would make it another kind of line, and the index is then rebuilt.
  auto reads_as_key = [&] { return ReadsAsKey(entry, key); };
  std::size_t i = FindSection(section);
  if (i == kNone) {
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + OneLine(section) + "]");
    lines_.push_back(entry);
    std::string_view name;
    if (SectionName(lines_[lines_.size() - 2], name))
      AddSection(name, lines_.size() - 1);
    else
      ForgetIndex();
  } else if (std::size_t line = FindKey(i, key); line != kNone) {
    // An unchanged line stays as it is, and so does the index.
    if (lines_[line] != entry) {
      lines_[line] = entry;
      if (!reads_as_key()) ForgetIndex();
    }
  } else {
    // After the section's last non-blank line.
    const std::size_t body = sections_[i].body;
    std::size_t end = SectionEnd(i);
    while (end > body && Trim(lines_[end - 1]).empty()) --end;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), entry);
    if (!reads_as_key()) {
      ForgetIndex();
    } else {
      sections_[i].keys.Add(HashNoCase(key), end);
      // The sections after this one move down a line; their keys are found again.
      for (std::size_t later = i + 1; later < sections_.size(); ++later) {
        ++sections_[later].body;
        sections_[later].keys_built = false;
      }
    }
  }
  last_error_ = kOk;
  return 1;
}

int IniFile::WriteInt(std::string_view section, std::string_view key, std::int32_t value) {
  char digits[12];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  return WriteString(section, key, std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
}

int IniFile::Commit() {
  if (path_.empty()) {
    last_error_ = kNoPath;
    return 0;
  }
  auto fail = [this](const std::string& why) {
    platform::Log("Cannot save settings to " + path_ + ": " + why);
    last_error_ = kWriteFailed;
    return 0;
  };
  std::error_code ec;
  const fs::path target(path_);
  if (fs::is_directory(target, ec)) return fail("it is a directory");
  if (fs::exists(target, ec)) {
    auto perms = fs::status(target, ec).permissions();
    if ((perms & fs::perms::owner_write) == fs::perms::none) return fail("the file is read-only");
  }
  // A name of this process's own: two games sharing a folder never write one temp file.
  static std::atomic<unsigned> commits{0};
  fs::path temp = target;
  temp += ".tmp" + std::to_string(std::random_device{}()) + "-" + std::to_string(commits++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot create " + temp.string());
    for (const std::string& line : lines_) out << line << '\n';
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temp, ec);
      return fail("write error");
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return fail("cannot replace the file");
  }
  last_error_ = kOk;
  return 1;
}

}  // namespace app
