#pragma once
// The data-file locator and thin wrappers over C streams. A data file is looked
// for first below the directory the program was started in, then under the
// data root beside the executable; every program records both once, before any
// file is opened, and every reader of data files goes through here. Names go
// through ResolveDataPath, so they never leave their root.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace core {

class DataFileLocator {
 public:
  // Records the start-up directory and the data root (either may be empty).
  static void RecordStartup(const std::string& startup_dir, const std::string& data_root);
  // Records the current directory and the data root beside the running executable:
  // <exe dir>/data, or <exe dir>/../data for a program in the run image's bin/.
  static void RecordProgramStart();
  static const std::string& StartupDir();
  static const std::string& DataRoot();
  // Opens the first candidate that opens; null when none does.
  static std::FILE* Open(const char* name, const char* mode);
  // 1 with the path of the first readable candidate, else 0 with an empty path.
  static int ResolvePath(const char* name, std::string& path);
};

std::FILE* FileOpen(const char* path, const char* mode);
int FileClose(std::FILE* stream);
// origin 0 from the start, 1 from the current position, 2 from the end.
int FileSeek(std::FILE* stream, std::int64_t offset, int origin);
std::size_t FileRead(void* buffer, std::size_t size, std::size_t count, std::FILE* stream);
std::int64_t FileTell(std::FILE* stream);

// Reads size bytes at offset of a data file. 0 on success; non-zero when the
// file is missing or shorter than asked.
int ReadDataFileRange(const char* name, void* buffer, std::int64_t offset, std::size_t size);
// The size of a data file, 0 when it is missing.
std::int64_t DataFileSize(const char* name);

}  // namespace core
