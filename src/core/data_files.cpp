/*
 * Keeps two root directories for the whole process and opens data files by trying the start-up
 * directory before the data root. Open and ResolvePath build each candidate with ResolveDataPath
 * and open it with FileOpen; ReadDataFileRange and DataFileSize go through Open and close the
 * stream again. Recording belongs before the first lookup, since a lookup that finds nothing
 * recorded settles for the current directory alone.
 */
#include "core/data_files.h"

#include <filesystem>
#include <mutex>
#include <optional>

#include "core/data_path.h"
#include "platform/paths.h"

namespace core {
namespace {

struct LocatorRoots {
  std::string startup_dir;
  std::string data_root;
  bool recorded = false;
};

LocatorRoots& Roots() {
  static LocatorRoots roots;
  return roots;
}

void EnsureRecorded() {
  LocatorRoots& r = Roots();
  if (r.recorded) return;
  std::error_code ec;
  r.startup_dir = std::filesystem::current_path(ec).string();
  r.recorded = true;
}

}  // namespace

void DataFileLocator::RecordStartup(const std::string& startup_dir, const std::string& data_root) {
  LocatorRoots& r = Roots();
  r.startup_dir = startup_dir;
  r.data_root = data_root;
  r.recorded = true;
}

void DataFileLocator::RecordProgramStart() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exe_dir = platform::ExecutableDirectory();
  fs::path root = exe_dir / "data";
  // With neither directory present, root stays exe_dir/data even though it does not exist.
  if (!fs::is_directory(root, ec) && fs::is_directory(exe_dir.parent_path() / "data", ec)) {
    root = exe_dir.parent_path() / "data";
  }
  RecordStartup(fs::current_path(ec).string(), root.lexically_normal().string());
}

const std::string& DataFileLocator::StartupDir() {
  EnsureRecorded();
  return Roots().startup_dir;
}

const std::string& DataFileLocator::DataRoot() {
  EnsureRecorded();
  return Roots().data_root;
}

std::FILE* DataFileLocator::Open(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  // Modes starting with r need the file to exist. For wb, saves/a.dat lands in the data root when
  // only that root has a saves directory.
  const PathUse use = mode[0] == 'r' ? PathUse::kExisting : PathUse::kCreate;
  for (const std::string* root : {&StartupDir(), &DataRoot()}) {
    // ResolveDataPath would take an empty root as the current directory, so it is skipped here.
    if (root->empty()) continue;
    std::optional<std::string> path = ResolveDataPath(*root, name, use);
    if (!path) continue;
    if (std::FILE* f = FileOpen(path->c_str(), mode)) return f;
  }
  return nullptr;
}

int DataFileLocator::ResolvePath(const char* name, std::string& path) {
  // Emptied first, so name must not point into path.
  path.clear();
  if (!name) return 0;
  for (const std::string* root : {&StartupDir(), &DataRoot()}) {
    if (root->empty()) continue;
    std::optional<std::string> candidate = ResolveDataPath(*root, name);
    if (!candidate) continue;
    if (std::FILE* f = FileOpen(candidate->c_str(), "rb")) {
      FileClose(f);
      path = *candidate;
      return 1;
    }
  }
  return 0;
}

std::FILE* FileOpen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  std::error_code ec;
  // On some platforms fopen opens a directory for reading, and only the reads fail.
  if (std::filesystem::is_directory(path, ec)) return nullptr;
  return std::fopen(path, mode);
}

int FileClose(std::FILE* stream) { return stream ? std::fclose(stream) : -1; }

int FileSeek(std::FILE* stream, std::int64_t offset, int origin) {
  if (!stream) return -1;
  const int whence = origin == 2 ? SEEK_END : (origin == 1 ? SEEK_CUR : SEEK_SET);
  return std::fseek(stream, static_cast<long>(offset), whence);
}

std::size_t FileRead(void* buffer, std::size_t size, std::size_t count, std::FILE* stream) {
  if (!stream || !buffer) return 0;
  return std::fread(buffer, size, count, stream);
}

std::int64_t FileTell(std::FILE* stream) { return stream ? std::ftell(stream) : -1; }

// Returns 1 when the file cannot be opened, 2 for a negative offset or a failed seek, and 3 for a
// short read, which may leave buffer partly filled. A size of 0 succeeds without touching buffer.
int ReadDataFileRange(const char* name, void* buffer, std::int64_t offset, std::size_t size) {
  std::FILE* f = DataFileLocator::Open(name, "rb");
  if (!f) return 1;
  int result = 0;
  // Seeking past the end normally succeeds, so such an offset shows up as 3, not 2.
  if (offset < 0 || FileSeek(f, offset, 0) != 0) {
    result = 2;
  } else if (size && FileRead(buffer, size, 1, f) != 1) {
    result = 3;  // short read
  }
  FileClose(f);
  return result;
}

std::int64_t DataFileSize(const char* name) {
  std::FILE* f = DataFileLocator::Open(name, "rb");
  if (!f) return 0;
  std::int64_t size = 0;
  // An empty file gives 0 as well, so 0 does not prove that the file is missing.
  if (FileSeek(f, 0, 2) == 0) size = FileTell(f);
  FileClose(f);
  return size < 0 ? 0 : size;
}

}  // namespace core
