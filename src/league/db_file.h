#pragma once
// The league's text database files and saves: one record per line, fields as decimal
// numbers or texts joined by TAB, every byte of the line complemented, and a line of
// the raw byte 0xBB closing a table. DbFile opens such a file, reads and writes its
// lines, and turns lines into records and back.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "league/path_resolver.h"
#include "league/record_table.h"

namespace league {

enum DbStatus : int {
  kDbOk = 1,
  kDbNotOpen = 3,
  kDbBadArguments = 4,
  kDbEndOfData = 8,
  kDbCannotOpen = 9,
  kDbTableFull = 11,
  kDbWrongMode = 12,
  kDbAbsent = 13,
  kDbCannotWrite = 14,
};

enum class DbFileKind : std::uint8_t {
  kSeasonSave = 0,
  kRosterSave = 1,
  kUserProfiles = 2,
  kSettingsSave = 3,
  kDatabase = 4,
};

inline constexpr std::size_t kDbLineCapacity = 2048;  // 2047 bytes and the zero
inline constexpr int kSettingsWords = 95;

// Where written bytes go. Writes land in "<path>.tmp", renamed over the target only
// when every write and the close succeeded.
class DbSink {
 public:
  virtual ~DbSink() = default;
  virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
  virtual bool Close() = 0;
  // Why the last Write or Close failed, in the system's words ("No space left on
  // device"); empty when nothing failed or the sink cannot tell.
  virtual std::string Failure() const { return {}; }
};
using DbSinkFactory = std::function<std::unique_ptr<DbSink>(const std::string& path)>;
// The plain file sink. The file is created exclusively, so a link planted at the
// path is never written through; a stale regular file there is removed first. Its
// Close syncs the file to the disk, so the rename that follows never publishes a file
// whose bytes are still only in memory.
std::unique_ptr<DbSink> OpenFileSink(const std::string& path);

// Where read files come from: the whole content of the file at `path` into `out`, or
// false with the reason in `why`. The fuzzer serves its inputs this way, from memory.
using DbSourceFactory = std::function<bool(const std::string& path, std::vector<char>& out, std::string* why)>;

class DbFile {
 public:
  explicit DbFile(const PathResolver& paths);
  ~DbFile();
  DbFile(const DbFile&) = delete;
  DbFile& operator=(const DbFile&) = delete;

  // Replaces how write files are opened (tests inject failing sinks); null restores
  // the plain file sink.
  void SetSinkFactory(DbSinkFactory factory);
  // Replaces how files are read; null restores reading regular files from disk.
  void SetSourceFactory(DbSourceFactory factory);

  // mode 0 read, 1 write (created or truncated), 2 read and append.
  int OpenDbFile(int reserved, int mode, DbFileKind kind, std::string_view name);
  // Opens `bytes` for reading as if they were the file's content (mode 0), without a
  // copy: the bytes must outlive the open file. The fuzzer reads this way, the file
  // layer being tested apart.
  int OpenDbBytes(DbFileKind kind, std::span<const std::uint8_t> bytes);
  int CloseDbFile();
  void CloseIfOpen();
  bool IsOpen() const { return open_; }
  DbFileKind Kind() const { return kind_; }

  // Line layer. ReadLine gives 8 both at an end-marker line and at the end of the
  // file; EndedAtMarker tells the two apart (true after the marker).
  int ReadLine();
  bool EndedAtMarker() const { return endedAtMarker_; }
  int WriteLine();
  void ComplementLine();
  void BeginParse();
  void BeginFormat();
  char* NextToken();
  std::int32_t NextIntToken();
  const char* NextStringToken();
  char* TokenEnd() { return line_ + lineLength_; }
  void AppendIntToken(std::int32_t v);
  void AppendStringToken(std::string_view s);
  // The current line (for the data tool): set it, or read it without the last TAB.
  void SetLine(std::string_view text);
  std::string_view Line() const { return std::string_view(line_, lineLength_); }

  // Records and lines. ParseRecordLine and FormatRecordLine serve the record kinds the
  // game reads and writes; the descriptor forms serve any layout.
  void ParseRecordLine(std::uint8_t* record, int tableId);
  void FormatRecordLine(const std::uint8_t* record, int tableId);
  void ParseFields(const RecordLayout& layout, std::uint8_t* record);
  void FormatFields(const RecordLayout& layout, const std::uint8_t* record);
  static bool HasParser(int tableId);
  static bool HasFormatter(int tableId);

  // Tables.
  int ReadTable(RecordTable& table);
  // One section of a save: the table's records and its end marker. 1; 8 when the file
  // ends before the marker; 11 when the records overflow the table. Nothing is logged:
  // the caller names the section when it refuses the file.
  int ReadSection(RecordTable& table);
  // True when nothing but line ends is left to read: a save holds no bytes after its
  // last section.
  bool AtEndOfData() const;
  int ReadHistoryLines(SkaterHistoryTable& table);
  int ReadGoalieHistoryLines(GoalieHistoryTable& table);
  int WriteTable(const RecordTable& table);
  // The created players (in a season save also the duplicates with flag46) and the
  // end marker.
  int WriteCreatedSkaters(const SkaterTable& table);
  int WriteCreatedGoalies(const GoalieTable& table);
  int WriteEndMarker();
  int WriteSettings(std::span<const std::int32_t, kSettingsWords> words);
  int ReadSettings(std::span<std::int32_t, kSettingsWords> words);

  // The full path of the file opened last (kept after it is closed); empty before.
  const std::string& LastPath() const { return path_; }

  // Removes "saves\<name>": 1 removed, 13 absent, 14 cannot remove, 4 refused name
  // (not a plain listed name of at most 35 bytes).
  int DeleteSave(std::string_view name);

 private:
  int ReadRecords(RecordTable& table, bool logFull);
  // The layout a table kind's lines are read with (null when the game reads none),
  // looked up once per table rather than once per line.
  static const RecordLayout* ParserLayout(int tableId);
  void ParseRecord(const RecordLayout& layout, std::uint8_t* record);
  template <class Line>
  int ReadHistory(RecordTable& table, const RecordLayout& layout);
  int WriteRecords(const RecordTable& table, bool createdOnly, int createdFieldIndex, int alsoFieldIndex = -1);
  bool WriteBytes(const void* data, std::size_t size);

  const PathResolver& paths_;
  DbSinkFactory sinkFactory_;
  DbSourceFactory sourceFactory_;
  bool open_ = false;
  std::uint8_t mode_ = 0;
  DbFileKind kind_ = DbFileKind::kDatabase;
  std::string path_;
  std::string tmpPath_;
  std::vector<char> content_;     // the whole file when reading it from disk
  std::span<const char> input_;   // what ReadLine reads: content_ or the caller's bytes
  std::size_t readPos_ = 0;
  std::unique_ptr<DbSink> sink_;
  bool writeFailed_ = false;
  bool endedAtMarker_ = false;

  char line_[kDbLineCapacity] = {};
  std::size_t lineLength_ = 0;
  // The token cursor: start of the current token and of the next (null when used up).
  char* token_ = line_;
  char* next_ = line_;
};

}  // namespace league
