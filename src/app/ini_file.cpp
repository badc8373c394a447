#include "app/ini_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "app/settings.h"
#include "core/object_scripter.h"
#include "platform/log.h"
#include "platform/small_file.h"

namespace app {

namespace fs = std::filesystem;

namespace {

fs::path g_settings_directory;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Pointer walks: these run over every line of the file, so they stay plain loops.
std::string_view Trim(std::string_view s) {
  const char* begin = s.data();
  const char* end = begin + s.size();
  while (begin != end && IsBlank(*begin)) ++begin;
  while (end != begin && IsBlank(end[-1])) --end;
  return {begin, static_cast<std::size_t>(end - begin)};
}

// The first character that is not a blank, or 0 for a blank line.
char FirstNonBlank(std::string_view s) {
  const char* p = s.data();
  const char* end = p + s.size();
  while (p != end && IsBlank(*p)) ++p;
  return p == end ? '\0' : *p;
}

// The decimal text of a value, written to end before `end`; its first character.
char* FormatInt(std::int32_t value, char* end) {
  char* p = end;
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  return p;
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

// Eight bytes at a time: 'A' to 'Z' get 0x20 added, every other byte stays.
std::uint64_t LowerEight(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const std::uint64_t low7 = x & ~kHigh;
  const std::uint64_t from_a = low7 + (0x80 - 'A') * kOnes;      // high bit: low 7 bits >= 'A'
  const std::uint64_t past_z = low7 + (0x80 - 'Z' - 1) * kOnes;  // high bit: low 7 bits > 'Z'
  const std::uint64_t upper = from_a & ~past_z & ~x & kHigh;     // and the byte itself below 0x80
  return x | (upper >> 2);
}

// A hash that ignores case, over eight bytes a step (the last step zero-padded).
std::uint32_t HashNoCase(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325u ^ s.size();
  const char* p = s.data();
  std::size_t n = s.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    h = (h ^ LowerEight(chunk)) * 0x100000001b3u;
    h ^= h >> 29;
  }
  if (n) {
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, p, n);
    h = (h ^ LowerEight(chunk)) * 0x100000001b3u;
    h ^= h >> 29;
  }
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// The section name of a "[name]" line, or false.
bool SectionName(std::string_view line, std::string_view& name) {
  const char* p = line.data();
  const char* end = p + line.size();
  while (p != end && IsBlank(*p)) ++p;
  if (p == end || *p != '[') return false;
  ++p;
  const void* close = std::memchr(p, ']', static_cast<std::size_t>(end - p));
  if (!close) return false;
  name = Trim(std::string_view(p, static_cast<std::size_t>(static_cast<const char*>(close) - p)));
  return true;
}

// The key of a "key=value" line, or false.
bool KeyOf(std::string_view line, std::string_view& key) {
  const void* eq = line.empty() ? nullptr : std::memchr(line.data(), '=', line.size());
  if (!eq) return false;
  key = Trim(std::string_view(line.data(), static_cast<std::size_t>(static_cast<const char*>(eq) - line.data())));
  return !key.empty();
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

bool SameBytes(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

void BlankLineBreaks(char* text, std::size_t size) {
  for (char* p = text; p != text + size; ++p)
    if (*p == '\n' || *p == '\r' || *p == '\0') *p = ' ';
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

// True when a written "key=text" line always reads back as `key` itself: the key has
// no blank at either end, no '=' and no line break, and does not start a comment or
// a section header. Its name then starts the line. Other keys make lines of another
// kind (or of another key), and the index is built again after writing one.
bool IsPlainKey(std::string_view key) {
  if (key.empty()) return false;
  const char first = key.data()[0];
  const char last = key.data()[key.size() - 1];
  if (IsBlank(first) || first == ';' || first == '#' || first == '[' || IsBlank(last)) return false;
  return !std::memchr(key.data(), '=', key.size()) && !HasLineBreak(key);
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
    // A line that cannot be read is not kept, so it is never written back (the
    // settings run names it in the log).
    if (IsReadableSettingsLine(line)) lines_.emplace_back(line);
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
  section_count_ = 0;  // the entries and their index room are kept for the next build
  first_section_.Clear();
  last_section_ = kNone;
  last_section_known_ = false;
  indexed_ = false;
}

void IniFile::LineIndex::Clear() {
  size_ = 0;
  count_ = 0;
}

void IniFile::LineIndex::Open(std::size_t size) {
  if (slots_.size() < size) slots_.resize(size);
  // Every byte 0xFF: each slot's value reads kFree; a placed slot sets every field.
  std::memset(static_cast<void*>(slots_.data()), 0xFF, size * sizeof(Slot));
  size_ = size;
}

void IniFile::LineIndex::Reserve(std::size_t names) {
  std::size_t size = 16;
  while (size < names * 2) size *= 2;
  if (size > size_ && count_ == 0) Open(size);
}

template <typename Same>
IniFile::LineIndex::Slot* IniFile::LineIndex::Find(std::uint32_t hash, Same same) {
  if (size_ == 0) return nullptr;
  const std::size_t mask = size_ - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.value == kFree) return nullptr;  // at most half the slots are taken
    if (slot.hash == hash && same(slot)) return &slot;
  }
}

void IniFile::LineIndex::Place(const Slot& slot) {
  const std::size_t mask = size_ - 1;
  std::size_t i = static_cast<std::size_t>(slot.hash) & mask;
  while (slots_[i].value != kFree) i = (i + 1) & mask;
  slots_[i] = slot;
}

void IniFile::LineIndex::Add(const Slot& slot) {
  if ((count_ + 1) * 2 > size_) {
    std::vector<Slot> old(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(size_));
    Open(std::max<std::size_t>(16, size_ * 2));
    for (const Slot& kept : old)
      if (kept.value != kFree) Place(kept);
  }
  Place(slot);
  ++count_;
}

void IniFile::AddSection(std::string_view name, std::size_t body) const {
  const std::uint32_t hash = HashNoCase(name);
  auto same = [&](const LineIndex::Slot& slot) {
    std::string_view other;
    return SectionName(lines_[sections_[slot.value].body - 1], other) && EqualNoCase(other, name);
  };
  if (!first_section_.Find(hash, same))  // the first one counts
    first_section_.Add({hash, static_cast<std::uint32_t>(section_count_), 0, 0});
  if (section_count_ == sections_.size()) sections_.emplace_back();
  SectionIndex& added = sections_[section_count_++];
  added.body = body;
  added.keys_built = false;
  last_section_known_ = false;  // it may be the one last looked for in vain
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
  if (last_section_known_ && SameBytes(section, last_section_name_)) return last_section_;
  const LineIndex::Slot* found = first_section_.Find(HashNoCase(section), [&](const LineIndex::Slot& slot) {
    std::string_view name;
    return SectionName(lines_[sections_[slot.value].body - 1], name) && EqualNoCase(name, section);
  });
  last_section_name_.assign(section);
  last_section_ = found ? found->value : kNone;
  last_section_known_ = true;
  return last_section_;
}

std::size_t IniFile::SectionEnd(std::size_t i) const {
  return i + 1 < section_count_ ? sections_[i + 1].body - 1 : lines_.size();
}

IniFile::LineIndex::Slot* IniFile::FindKey(std::size_t i, std::string_view key, std::uint32_t hash) const {
  SectionIndex& s = sections_[i];
  const std::size_t body = s.body;
  auto same_as = [this, body](std::string_view name) {
    return [this, body, name](const LineIndex::Slot& slot) {
      const std::string& line = lines_[body + slot.value];
      return EqualNoCase(std::string_view(line).substr(slot.name_start, slot.name_size), name);
    };
  };
  if (!s.keys_built) {
    s.keys.Clear();
    // Room for every line and a few written keys, so the index seldom grows.
    s.keys.Reserve(SectionEnd(i) - body + 8);
    for (std::size_t line = body, end = SectionEnd(i); line < end; ++line) {
      const std::string& text = lines_[line];
      const char first = FirstNonBlank(text);
      if (first == '\0' || first == ';' || first == '#') continue;
      std::string_view k;
      if (!KeyOf(text, k)) continue;
      const std::uint32_t hash = HashNoCase(k);
      if (!s.keys.Find(hash, same_as(k)))  // the first one counts
        s.keys.Add({hash, static_cast<std::uint32_t>(line - body), static_cast<std::uint32_t>(k.data() - text.data()),
                    static_cast<std::uint32_t>(k.size())});
    }
    s.keys_built = true;
  }
  return s.keys.Find(hash, same_as(key));
}

int IniFile::GetString(std::string_view section, std::string_view key, std::string& value) {
  if (!EnsureLoaded()) return 0;
  std::size_t i = FindSection(section);
  const LineIndex::Slot* slot = i == kNone ? nullptr : FindKey(i, key, HashNoCase(key));
  if (!slot) {
    last_error_ = kNotFound;
    return 0;
  }
  std::string_view k, v;
  KeyValue(lines_[sections_[i].body + slot->value], k, v);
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
  // A plain key's line reads back as this key, its name at the start; any other key
  // may make a line of another kind, and the index is then built again.
  const bool plain = IsPlainKey(key);
  // "key=text" in the kept buffer, line breaks made blanks.
  const std::size_t size = key.size() + 1 + text.size();
  if (entry_.size() < size) entry_.resize(size);
  char* out = entry_.data();
  if (!key.empty()) std::memcpy(out, key.data(), key.size());
  out[key.size()] = '=';
  if (!text.empty()) std::memcpy(out + key.size() + 1, text.data(), text.size());
  if (!plain) BlankLineBreaks(out, key.size());
  if (HasLineBreak(text)) BlankLineBreaks(out + key.size() + 1, text.size());
  const std::string_view entry(out, size);
  const std::uint32_t key_hash = HashNoCase(key);
  std::size_t i = FindSection(section);
  if (i == kNone) {
    if (!lines_.empty() && FirstNonBlank(lines_.back()) != '\0') lines_.emplace_back();
    lines_.push_back("[" + OneLine(section) + "]");
    lines_.emplace_back(entry);
    std::string_view name;
    if (SectionName(lines_[lines_.size() - 2], name)) {
      AddSection(name, lines_.size() - 1);
      if (SameBytes(name, section)) {
        // The next writes go to the section just added: it is the one this name finds.
        last_section_name_.assign(section);
        last_section_ = section_count_ - 1;
        last_section_known_ = true;
      }
    } else {
      ForgetIndex();
    }
  } else if (LineIndex::Slot* slot = FindKey(i, key, key_hash)) {
    // An unchanged line stays as it is, and so does the index.
    std::string& line = lines_[sections_[i].body + slot->value];
    if (!SameBytes(line, entry)) {
      line.assign(entry);
      if (plain) {
        slot->name_start = 0;
        slot->name_size = static_cast<std::uint32_t>(key.size());
      } else {
        ForgetIndex();
      }
    }
  } else {
    // After the section's last non-blank line.
    const std::size_t body = sections_[i].body;
    std::size_t end = SectionEnd(i);
    while (end > body && FirstNonBlank(lines_[end - 1]) == '\0') --end;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), std::string(entry));
    if (!plain) {
      ForgetIndex();
    } else {
      sections_[i].keys.Add(
          {key_hash, static_cast<std::uint32_t>(end - body), 0, static_cast<std::uint32_t>(key.size())});
      // The sections after this one move down a line; their keys keep their places
      // within them.
      for (std::size_t later = i + 1; later < section_count_; ++later) ++sections_[later].body;
    }
  }
  last_error_ = kOk;
  return 1;
}

int IniFile::WriteInt(std::string_view section, std::string_view key, std::int32_t value) {
  char digits[12];
  char* const end = digits + sizeof digits;
  const char* p = FormatInt(value, end);
  return WriteString(section, key, std::string_view(p, static_cast<std::size_t>(end - p)));
}

IniFile::KeyRun::KeyRun(std::vector<std::string_view> keys) : keys_(std::move(keys)) {
  hashes_.reserve(keys_.size());
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    hashes_.push_back(HashNoCase(keys_[i]));
    if (!IsPlainKey(keys_[i])) simple_ = false;
    for (std::size_t j = 0; j < i; ++j)
      if (EqualNoCase(keys_[i], keys_[j])) simple_ = false;
  }
}

namespace {

// "key=value" into `out`, built on the stack and copied in once.
void SetEntry(std::string& out, std::string_view key, std::int32_t value) {
  char digits[12];
  char* const end = digits + sizeof digits;
  const char* p = FormatInt(value, end);
  const std::size_t value_size = static_cast<std::size_t>(end - p);
  std::array<char, 96> small;
  std::string big;
  char* buffer = small.data();
  const std::size_t size = key.size() + 1 + value_size;
  if (size > small.size()) {
    big.resize(size);
    buffer = big.data();
  }
  std::memcpy(buffer, key.data(), key.size());
  buffer[key.size()] = '=';
  std::memcpy(buffer + key.size() + 1, p, value_size);
  out.assign(buffer, size);
}

}  // namespace

int IniFile::WriteInts(std::string_view section, const KeyRun& keys, const std::int32_t* values) {
  const std::size_t n = keys.keys_.size();
  if (!keys.simple_ || n == 0) {
    // Keys whose lines may read back as other keys take the one-at-a-time way.
    int result = 1;
    for (std::size_t k = 0; k < n; ++k) result = WriteInt(section, keys.keys_[k], values[k]);
    return result;
  }
  if (!EnsureLoaded()) return 0;
  std::size_t i = FindSection(section);
  if (i == kNone) {
    // A new section at the end: its header must read back as this very name, or the
    // one-at-a-time way decides where each line goes.
    if (HasLineBreak(section) || std::memchr(section.data(), ']', section.size()) || Trim(section) != section ||
        section.empty()) {
      for (std::size_t k = 0; k < n; ++k) WriteInt(section, keys.keys_[k], values[k]);
      return 1;
    }
    if (!lines_.empty() && FirstNonBlank(lines_.back()) != '\0') lines_.emplace_back();
    std::string header;
    header.reserve(section.size() + 2);
    header.push_back('[');
    header.append(section);
    header.push_back(']');
    lines_.push_back(std::move(header));
    const std::size_t body = lines_.size();
    lines_.resize(body + n);
    for (std::size_t k = 0; k < n; ++k) SetEntry(lines_[body + k], keys.keys_[k], values[k]);
    AddSection(section, body);  // its keys are indexed when first looked for
    last_section_name_.assign(section);
    last_section_ = section_count_ - 1;
    last_section_known_ = true;
    last_error_ = kOk;
    return 1;
  }
  // Keys present are changed in place; the missing ones go, in order, after the
  // section's last non-blank line.
  std::array<std::size_t, 64> missing_small;
  std::vector<std::size_t> missing_big;
  std::size_t* missing = missing_small.data();
  if (n > missing_small.size()) {
    missing_big.resize(n);
    missing = missing_big.data();
  }
  std::size_t missing_count = 0;
  const std::size_t body = sections_[i].body;
  for (std::size_t k = 0; k < n; ++k) {
    const std::string_view key = keys.keys_[k];
    LineIndex::Slot* slot = FindKey(i, key, keys.hashes_[k]);
    if (!slot) {
      missing[missing_count++] = k;
      continue;
    }
    SetEntry(entry_, key, values[k]);
    std::string& line = lines_[body + slot->value];
    if (!SameBytes(line, entry_)) {
      line.assign(entry_);
      slot->name_start = 0;
      slot->name_size = static_cast<std::uint32_t>(key.size());
    }
  }
  if (missing_count != 0) {
    std::size_t end = SectionEnd(i);
    while (end > body && FirstNonBlank(lines_[end - 1]) == '\0') --end;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), missing_count, std::string());
    for (std::size_t m = 0; m < missing_count; ++m) {
      const std::size_t k = missing[m];
      SetEntry(lines_[end + m], keys.keys_[k], values[k]);
      sections_[i].keys.Add({keys.hashes_[k], static_cast<std::uint32_t>(end + m - body), 0,
                             static_cast<std::uint32_t>(keys.keys_[k].size())});
    }
    for (std::size_t later = i + 1; later < section_count_; ++later) sections_[later].body += missing_count;
  }
  last_error_ = kOk;
  return 1;
}

void IniFile::GetInts(std::string_view section, const KeyRun& keys, std::int32_t* values, bool* found) {
  const std::size_t n = keys.keys_.size();
  if (!EnsureLoaded()) {
    for (std::size_t k = 0; k < n; ++k) found[k] = false;
    return;
  }
  const std::size_t i = FindSection(section);
  last_error_ = kOk;
  for (std::size_t k = 0; k < n; ++k) {
    const LineIndex::Slot* slot = i == kNone ? nullptr : FindKey(i, keys.keys_[k], keys.hashes_[k]);
    std::string_view key, value;
    if (slot) KeyValue(lines_[sections_[i].body + slot->value], key, value);
    found[k] = !value.empty();
    if (!found[k]) {
      last_error_ = kNotFound;
      continue;
    }
    values[k] = core::ScriptParseInt(value.substr(0, 11));
    last_error_ = kOk;
  }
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
  // A new file beside the old one, synced to the disk and renamed over it: a crash or a
  // full disk leaves the old file whole.
  std::string text;
  for (const std::string& line : lines_) text.append(line).push_back('\n');
  std::string why;
  if (!platform::ReplaceFile(path_, text, &why)) return fail(why);
  last_error_ = kOk;
  return 1;
}

}  // namespace app
