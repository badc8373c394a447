/*
 * Reads and writes the league's line files. Opening for reading loads the content into content_ or
 * borrows the caller's bytes; ReadLine then copies one line at a time into line_, and
 * ComplementLine and BeginParse must follow before tokens are taken. Writing runs the other way:
 * BeginFormat, the Append calls, ComplementLine, WriteLine, with the bytes going to a temporary
 * file that CloseDbFile renames over the target if nothing failed. Both directions share line_,
 * lineLength_ and the token cursor, so only one line is in work at a time.
 */
#include "league/db_file.h"

#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/str.h"
#include "platform/log.h"
#include "platform/small_file.h"

namespace league {

namespace {

class FileSink : public DbSink {
 public:
  explicit FileSink(std::FILE* f) : file_(f) {}
  ~FileSink() override {
    if (file_) std::fclose(file_);
  }
  bool Write(const std::uint8_t* data, std::size_t size) override {
    if (file_ && std::fwrite(data, 1, size, file_) == size) return true;
    Note();
    return false;
  }
  // Flushing comes first, and its reason is noted before fclose can change errno. file_ is cleared
  // whatever the result, so the destructor does not close it again and a second Close returns
  // false.
  bool Close() override {
    if (!file_) return false;
    bool ok = platform::FlushToDisk(file_);
    if (!ok) Note();
    if (std::fclose(file_) != 0 && ok) {
      ok = false;
      Note();
    }
    file_ = nullptr;
    return ok;
  }
  std::string Failure() const override { return failure_; }

 private:
  void Note() {
    if (failure_.empty() && errno != 0) failure_ = std::strerror(errno);
  }
  std::FILE* file_;
  std::string failure_;
};

// A byte that cannot stand inside a text field: separators, line ends, and the bytes
// whose complements are CR, LF and zero.
bool IsUnwritableTextByte(unsigned char c) {
  return c == '\t' || c == '\r' || c == '\n' || c == 0xF2 || c == 0xF5 || c == 0xFF;
}

constexpr int kParserIds[] = {0, 1, 4, 5, 8, 10, 12, 13, 18, 19, 20, 21, 22, 23, 24, 25, 26, 39, 40, 41, 42, 43};
constexpr int kFormatterIds[] = {0, 1, 4, 5, 8, 13, 18, 19, 20, 21, 23, 39};

}  // namespace

std::unique_ptr<DbSink> OpenFileSink(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a link here is not taken for a regular file and
  // stays; the exclusive open below then fails on it.
  if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::regular)
    std::filesystem::remove(path, ec);
  std::FILE* f = std::fopen(path.c_str(), "wbx");
  if (!f) return nullptr;
  return std::make_unique<FileSink>(f);
}

DbFile::DbFile(const PathResolver& paths) : paths_(paths) {}

DbFile::~DbFile() { CloseIfOpen(); }

void DbFile::SetSinkFactory(DbSinkFactory factory) { sinkFactory_ = std::move(factory); }

void DbFile::SetSourceFactory(DbSourceFactory factory) { sourceFactory_ = std::move(factory); }

// Bad arguments are refused before CloseIfOpen, so such a call leaves a file already open
// untouched. A failure after that point leaves nothing open.
int DbFile::OpenDbFile(int reserved, int mode, DbFileKind kind, std::string_view name) {
  if (reserved != 0 || mode < 0 || mode > 2) return kDbBadArguments;
  const std::string path = paths_.Resolve(name);
  if (path.empty()) {
    platform::LogF("League file name refused: %.*s", static_cast<int>(name.size()), name.data());
    return kDbBadArguments;
  }
  CloseIfOpen();
  content_.clear();
  readPos_ = 0;
  writeFailed_ = false;
  if (mode == 0) {
    // Only a regular file is read: a FIFO or device named like a save would block the
    // loader or feed it without end. A save is read from the saves folder itself, never
    // through a link.
    std::string why;
    const bool read = sourceFactory_ ? sourceFactory_(path, content_, &why)
                                     : platform::ReadRegularFile(path, kind == DbFileKind::kDatabase, &content_, &why);
    if (!read) {
      platform::LogF("Cannot open league file %s: %s", path.c_str(), why.c_str());
      content_.clear();
      return kDbCannotOpen;
    }
  } else {
    std::string why;
    if (mode == 2 && !platform::ReadRegularFile(path, true, &content_, &why)) content_.clear();  // created anew
    tmpPath_ = path + ".tmp";
    // Cleared so that the message below cannot show an error left over from an earlier call.
    errno = 0;
    sink_ = sinkFactory_ ? sinkFactory_(tmpPath_) : OpenFileSink(tmpPath_);
    if (!sink_) {
      platform::LogF("Cannot write league file %s: %s", tmpPath_.c_str(),
                     errno != 0 ? std::strerror(errno) : "it cannot be created");
      return kDbCannotOpen;
    }
    // Appending also goes through the temporary file, so the old content is copied in first and
    // new lines follow it.
    if (mode == 2 && !content_.empty()) WriteBytes(content_.data(), content_.size());
  }
  input_ = std::span<const char>(content_.data(), content_.size());
  path_ = path;
  open_ = true;
  mode_ = static_cast<std::uint8_t>(mode);
  kind_ = kind;
  return kDbOk;
}

int DbFile::OpenDbBytes(DbFileKind kind, std::span<const std::uint8_t> bytes) {
  CloseIfOpen();
  content_.clear();
  input_ = std::span<const char>(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  readPos_ = 0;
  writeFailed_ = false;
  path_ = "(memory)";
  open_ = true;
  // Mode 0 makes WriteLine refuse and lets CloseDbFile return before it touches the sink.
  mode_ = 0;
  kind_ = kind;
  return kDbOk;
}

int DbFile::CloseDbFile() {
  if (!open_) return kDbNotOpen;
  open_ = false;
  content_.clear();
  content_.shrink_to_fit();
  input_ = {};
  readPos_ = 0;
  if (mode_ == 0) return kDbOk;
  const bool closed = sink_->Close();
  // Taken before the reset, which destroys the sink together with its text.
  std::string why = sink_->Failure();
  sink_.reset();
  std::error_code ec;
  if (!writeFailed_ && closed) {
    std::filesystem::rename(tmpPath_, path_, ec);
    if (!ec) return kDbOk;
    why = ec.message();
  }
  // The old file stays as it was: only the temporary file is removed.
  platform::LogF("Cannot write league file %s: %s", path_.c_str(), why.empty() ? "the write failed" : why.c_str());
  std::filesystem::remove(tmpPath_, ec);
  return kDbCannotWrite;
}

// Finishes a file still open for writing, renaming it into place as CloseDbFile does, but drops
// the status. A caller that must know of a failure calls CloseDbFile itself.
void DbFile::CloseIfOpen() {
  if (open_) CloseDbFile();
}

// Failure is sticky: after one failed write nothing more reaches the sink. Callers may therefore
// ignore the result, and CloseDbFile reports it once at the end.
bool DbFile::WriteBytes(const void* data, std::size_t size) {
  if (writeFailed_ || !sink_) return false;
  if (!sink_->Write(static_cast<const std::uint8_t*>(data), size)) writeFailed_ = true;
  return !writeFailed_;
}

// Leaves the next non-empty line in line_, still complemented and without its line end. For the
// bytes "AB\r\nC" the first call finds len 3, cuts it to 2 and moves readPos_ to 4; the second
// finds no line feed and takes the one byte left.
int DbFile::ReadLine() {
  for (;;) {
    if (!open_ || readPos_ >= input_.size()) {
      line_[0] = '\0';
      lineLength_ = 0;
      endedAtMarker_ = false;
      return kDbEndOfData;
    }
    const char* start = input_.data() + readPos_;
    const std::size_t left = input_.size() - readPos_;
    const void* nl = std::memchr(start, '\n', left);
    std::size_t len = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : left;
    // Moved on before the length tests, so that an empty or overlong line is passed and the loop
    // comes to an end.
    readPos_ += nl ? len + 1 : len;
    if (len > 0 && start[len - 1] == '\r') --len;
    if (len == 0) continue;  // a record line always holds a field
    if (len >= kDbLineCapacity) {
      platform::LogF("League file %s: a line of %zu bytes is longer than %zu and was dropped", path_.c_str(), len,
                     kDbLineCapacity - 1);
      continue;
    }
    std::memcpy(line_, start, len);
    line_[len] = '\0';
    lineLength_ = len;
    // The marker is tested on the raw byte. 0xBB is the complement of 'D' (0x44), which a line
    // whose first field is a number does not start with.
    endedAtMarker_ = static_cast<unsigned char>(line_[0]) == 0xBB;
    return endedAtMarker_ ? kDbEndOfData : kDbOk;
  }
}

// Leaves out the last byte, the TAB that every Append call puts after its field: "7\t" has length
// 2 and writes one byte. kDbOk means only that the file is open for writing; a failed write shows
// up in CloseDbFile.
int DbFile::WriteLine() {
  if (!open_ || mode_ == 0) return kDbNotOpen;
  const std::size_t len = lineLength_ > 0 ? lineLength_ - 1 : 0;
  WriteBytes(line_, len);
  WriteBytes("\r\n", 2);
  return kDbOk;
}

// Its own inverse, so the same call serves reading and writing. The zero at line_[lineLength_] is
// not touched, and NextToken needs it there to stop.
void DbFile::ComplementLine() {
  // Eight bytes at a time, then the rest.
  std::size_t i = 0;
  for (; i + 8 <= lineLength_; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, line_ + i, sizeof word);
    word = ~word;
    std::memcpy(line_ + i, &word, sizeof word);
  }
  for (; i < lineLength_; ++i) line_[i] = static_cast<char>(~static_cast<unsigned char>(line_[i]));
}

// Call it after ComplementLine; before that the separators are not yet TABs.
void DbFile::BeginParse() { token_ = next_ = line_; }

void DbFile::BeginFormat() {
  line_[0] = '\0';
  lineLength_ = 0;
  token_ = next_ = line_;
}

// Cuts the line in place by putting a zero over each TAB, so a line can be split only once.
// "5\t\tAB" gives "5", an empty token, "AB", then null.
char* DbFile::NextToken() {
  if (!next_) return nullptr;
  token_ = next_;
  char* tab = std::strchr(token_, '\t');
  if (tab) {
    *tab = '\0';
    next_ = tab + 1;
  } else {
    next_ = nullptr;
  }
  return token_;
}

// A missing token reads as 0, so a line shorter than its layout still parses. In ParseFields that
// 0 goes through the field's conversion, and for kInverseFlag it sets the bit.
std::int32_t DbFile::NextIntToken() {
  std::int32_t v = 0;
  if (const char* tok = NextToken()) core::ParseInt(&v, tok);
  return v;
}

const char* DbFile::NextStringToken() {
  const char* tok = NextToken();
  return tok ? tok : "";
}

void DbFile::AppendIntToken(std::int32_t v) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, v);
  const std::size_t n = static_cast<std::size_t>(result.ptr - digits);
  // A number that does not fit with its TAB and the zero is left out whole, never cut to fewer
  // digits.
  if (lineLength_ + n + 1 >= kDbLineCapacity) return;
  std::memcpy(line_ + lineLength_, digits, n);
  lineLength_ += n;
  line_[lineLength_++] = '\t';
  line_[lineLength_] = '\0';
}

// An empty text still adds its TAB, so the fields after it keep their places. A TAB inside the
// text becomes '?', or it would split the field in two.
void DbFile::AppendStringToken(std::string_view s) {
  std::size_t room = kDbLineCapacity - 2 - lineLength_;
  for (std::size_t i = 0; i < s.size() && room > 0 && s[i] != '\0'; ++i, --room)
    line_[lineLength_++] = IsUnwritableTextByte(static_cast<unsigned char>(s[i])) ? '?' : s[i];
  line_[lineLength_++] = '\t';
  line_[lineLength_] = '\0';
}

void DbFile::SetLine(std::string_view text) {
  lineLength_ = text.size() < kDbLineCapacity ? text.size() : kDbLineCapacity - 1;
  std::memcpy(line_, text.data(), lineLength_);
  line_[lineLength_] = '\0';
  token_ = next_ = line_;
}

bool DbFile::HasParser(int tableId) {
  for (int id : kParserIds)
    if (id == tableId) return true;
  return false;
}

bool DbFile::HasFormatter(int tableId) {
  for (int id : kFormatterIds)
    if (id == tableId) return true;
  return false;
}

void DbFile::ParseFields(const RecordLayout& layout, std::uint8_t* record) {
  for (const FieldDesc& f : layout.fields) {
    if (f.line == 0) break;
    if (f.IsText()) {
      SetText(record, f, NextStringToken());
      continue;
    }
    const std::int32_t v = NextIntToken();
    switch (f.special) {
      case FieldSpecial::kNone: SetField(record, f, v); break;
      case FieldSpecial::kFlagBool: SetRawBits(record, f, v != 0 ? 1u : 0u); break;
      // The division drops the remainder: 57 is stored as 5 and written back as 50.
      case FieldSpecial::kDivideBy10: SetField(record, f, v / 10); break;
      case FieldSpecial::kTimes5: SetField(record, f, v / 5); break;
      case FieldSpecial::kFirstGoal: SetRawBits(record, f, v == 1 ? 1u : 0u); break;
      // Only the lowest bit of the number counts, so 0 and 2 both set the flag and 1 clears it.
      case FieldSpecial::kInverseFlag: SetRawBits(record, f, (v & 1) ? 0u : 1u); break;
    }
  }
}

void DbFile::FormatFields(const RecordLayout& layout, const std::uint8_t* record) {
  for (const FieldDesc& f : layout.fields) {
    if (f.line == 0) break;
    if (f.IsText()) {
      AppendStringToken(GetText(record, f));
      continue;
    }
    std::int32_t v = GetField(record, f);
    switch (f.special) {
      case FieldSpecial::kNone: break;
      case FieldSpecial::kFlagBool: v = static_cast<std::int32_t>(GetRawBits(record, f)); break;
      case FieldSpecial::kDivideBy10: v *= 10; break;
      case FieldSpecial::kTimes5: v *= 5; break;
      // A 0 to 0 score writes 0; otherwise the bit gives 1 or -1. ParseFields clears the bit for
      // both 0 and -1, and the goals tell them apart. The cast means only a ScheduleRecord may
      // carry this special.
      case FieldSpecial::kFirstGoal: {
        const auto* s = reinterpret_cast<const ScheduleRecord*>(record);
        if (s->Get(ScheduleRecord::awayGoals) == 0 && s->Get(ScheduleRecord::homeGoals) == 0)
          v = 0;
        else
          v = GetRawBits(record, f) ? 1 : -1;
        break;
      }
      case FieldSpecial::kInverseFlag: v = GetRawBits(record, f) ? 0 : 1; break;
    }
    AppendIntToken(v);
  }
}

const RecordLayout* DbFile::ParserLayout(int tableId) {
  return HasParser(tableId) ? LayoutForTableId(tableId) : nullptr;
}

// The goalie values are set after ParseFields, which would otherwise overwrite them.
void DbFile::ParseRecord(const RecordLayout& layout, std::uint8_t* record) {
  ParseFields(layout, record);
  if (layout.tableId == GoalieRecord::kTableId) {
    // A goalie is a goalie whatever the line says, and his line-25 value is fixed.
    auto* g = reinterpret_cast<GoalieRecord*>(record);
    g->Set(GoalieRecord::position, 6);
    g->Set(GoalieRecord::value25, 99);
  }
}

void DbFile::ParseRecordLine(std::uint8_t* record, int tableId) {
  if (const RecordLayout* layout = ParserLayout(tableId)) ParseRecord(*layout, record);
}

void DbFile::FormatRecordLine(const std::uint8_t* record, int tableId) {
  if (!HasFormatter(tableId)) return;
  if (const RecordLayout* layout = LayoutForTableId(tableId)) FormatFields(*layout, record);
}

int DbFile::ReadTable(RecordTable& table) { return ReadRecords(table, true); }

// ReadRecords returns kDbOk at a marker and at the end of the data alike, so the flag left by its
// last ReadLine decides.
int DbFile::ReadSection(RecordTable& table) {
  const int status = ReadRecords(table, false);
  if (status != kDbOk) return status;
  return endedAtMarker_ ? kDbOk : kDbEndOfData;
}

bool DbFile::AtEndOfData() const {
  for (std::size_t i = readPos_; i < input_.size(); ++i)
    if (input_[i] != '\r' && input_[i] != '\n') return false;
  return true;
}

// Each record starts zeroed, so fields its line does not carry hold 0. A table kind without a
// parser still gets one zeroed record per line.
int DbFile::ReadRecords(RecordTable& table, bool logFull) {
  const RecordLayout* layout = ParserLayout(table.GetTableId());
  while (ReadLine() == kDbOk) {
    std::uint8_t* record = table.AppendZeroed();
    if (!record) {
      if (logFull) platform::LogF("League file %s: table full at %d records", path_.c_str(), table.GetCapacity());
      return kDbTableFull;
    }
    ComplementLine();
    BeginParse();
    if (layout) ParseRecord(*layout, record);
  }
  return kDbOk;
}

// Merges neighbouring lines with the same id into one record. Ids 7, 7, 9 give two records, but 7,
// 9, 7 give three, since only the previous id is compared. Line must match the table's record
// size, because that many bytes are copied.
template <class Line>
int DbFile::ReadHistory(RecordTable& table, const RecordLayout& layout) {
  Line scratch;
  std::int32_t previousId = -1;
  while (ReadLine() == kDbOk) {
    std::memset(scratch.bytes, 0, sizeof scratch.bytes);
    ComplementLine();
    BeginParse();
    ParseFields(layout, scratch.bytes);
    const std::int32_t id = GetField(scratch.bytes, layout.fields[0]);
    std::uint8_t* last = table.GetLastBytes();
    // The test of last covers an empty table whose first id is -1, the starting value of
    // previousId.
    if (id != previousId || !last) {
      std::uint8_t* record = table.AppendZeroed();
      if (!record) {
        platform::LogF("League file %s: table full at %d records", path_.c_str(), table.GetCapacity());
        return kDbTableFull;
      }
      std::memcpy(record, scratch.bytes, sizeof scratch.bytes);
      previousId = id;
      continue;
    }
    // Further lines of the same player add into his record, each sum cut to its field.
    for (std::size_t i = 1; i < layout.lineCount; ++i) {
      // Counting from 1 leaves out fields[0], the id. The sum is unsigned so that it wraps rather
      // than overflows.
      const FieldDesc& f = layout.fields[i];
      SetField(last, f,
               static_cast<std::int32_t>(static_cast<std::uint32_t>(GetField(last, f)) +
                                         static_cast<std::uint32_t>(GetField(scratch.bytes, f))));
    }
  }
  return kDbOk;
}

int DbFile::ReadHistoryLines(SkaterHistoryTable& table) {
  return ReadHistory<SkaterHistoryLine>(table, SkaterHistoryLine::kLayout);
}

int DbFile::ReadGoalieHistoryLines(GoalieHistoryTable& table) {
  return ReadHistory<GoalieHistoryLine>(table, GoalieHistoryLine::kLayout);
}

// With createdOnly a record is written when either flag field is non-zero; an alsoFieldIndex of -1
// drops the second test. Without a layout no record passes.
int DbFile::WriteRecords(const RecordTable& table, bool createdOnly, int createdFieldIndex, int alsoFieldIndex) {
  if (!open_ || mode_ == 0) return kDbNotOpen;
  const RecordLayout* layout = LayoutForTableId(table.GetTableId());
  for (int i = 0; i < table.GetCount(); ++i) {
    const std::uint8_t* record = table.GetRecordBytes(i);
    if (createdOnly && (!layout || (GetRawBits(record, layout->fields[createdFieldIndex]) == 0 &&
                                    (alsoFieldIndex < 0 || GetRawBits(record, layout->fields[alsoFieldIndex]) == 0))))
      continue;
    BeginFormat();
    FormatRecordLine(record, table.GetTableId());
    ComplementLine();
    WriteLine();
  }
  return kDbOk;
}

int DbFile::WriteTable(const RecordTable& table) {
  const int status = WriteRecords(table, false, 0);
  if (status != kDbOk) return status;
  // A database table gets no marker: the end of the file closes it, which ReadTable accepts just
  // as well.
  if (kind_ != DbFileKind::kDatabase) WriteEndMarker();
  return kDbOk;
}

int DbFile::WriteCreatedSkaters(const SkaterTable& table) {
  // A season save also carries the duplicates of a team playing itself (flag46).
  const int status = WriteRecords(table, true, SkaterRecord::created,
                                  kind_ == DbFileKind::kSeasonSave ? SkaterRecord::flag46 : -1);
  if (status != kDbOk) return status;
  return WriteEndMarker();
}

int DbFile::WriteCreatedGoalies(const GoalieTable& table) {
  const int status = WriteRecords(table, true, GoalieRecord::created,
                                  kind_ == DbFileKind::kSeasonSave ? GoalieRecord::flag46 : -1);
  if (status != kDbOk) return status;
  return WriteEndMarker();
}

// Two bytes are set because WriteLine leaves out the last, so one 0xBB reaches the file.
// ComplementLine is not called, as ReadLine looks for the raw byte.
int DbFile::WriteEndMarker() {
  line_[0] = static_cast<char>(0xBB);
  line_[1] = static_cast<char>(0xBB);
  line_[2] = '\0';
  lineLength_ = 2;
  return WriteLine();
}

int DbFile::WriteSettings(std::span<const std::int32_t, kSettingsWords> words) {
  if (!open_ || mode_ == 0) return kDbNotOpen;
  BeginFormat();
  // At most 95 times 12 bytes, 1140 in all, so AppendIntToken has room for each word.
  for (std::int32_t w : words) AppendIntToken(w);
  ComplementLine();
  return WriteLine();
}

// At a marker or the end of the data the words stay as they were; a short line fills the rest with
// 0.
int DbFile::ReadSettings(std::span<std::int32_t, kSettingsWords> words) {
  const int status = ReadLine();
  if (status != kDbOk) return status;
  ComplementLine();
  BeginParse();
  for (std::int32_t& w : words) w = NextIntToken();
  return kDbOk;
}

int DbFile::DeleteSave(std::string_view name) {
  // A save name is one plain file name inside the saves folder.
  if (name.empty() || name.size() > 35 || name == "." || name == ".." ||
      name.find_first_of("/\\") != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return kDbBadArguments;
  const std::string path = paths_.Resolve("saves\\" + std::string(name));
  if (path.empty()) return kDbBadArguments;
  std::error_code ec;
  // A link is seen as a link here, so it is refused below instead of removed.
  const auto status = std::filesystem::symlink_status(path, ec);
  // Tested before ec, which may be set for a missing file too.
  if (status.type() == std::filesystem::file_type::not_found) return kDbAbsent;
  if (ec) return kDbCannotWrite;
  if (status.type() != std::filesystem::file_type::regular) return kDbBadArguments;
  if (!std::filesystem::remove(path, ec) || ec) return kDbCannotWrite;
  return kDbOk;
}

}  // namespace league
