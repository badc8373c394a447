#pragma once
// Sector-wise file loading through a ring of 16 small resumable requests (read
// sectors, copy bytes, free a block, close a file), run in the order they were
// queued, a few 2048-byte sectors at a time. Reads are synchronous underneath,
// but every run of the ring takes the same steps: up to 8 sectors in the run
// that starts a read, 4 in each later run. LoadWholeFile waits for its data
// anyway, so its file reads the whole sectors straight into the destination in
// one step; the requests it queues are the same.
//
// Files go through a small back-end interface; the program uses C streams and
// resolves names with the data-file locator, tests use a recording back-end.
#include <cstddef>
#include <cstdint>

namespace core {

struct TimerNode;

inline constexpr std::size_t kSectorSize = 2048;
// Sectors a read request moves per step.
inline constexpr std::size_t kReadStepSectors = 4;
inline constexpr int kFileRequestRing = 16;
inline constexpr std::size_t kCoreFilePathMax = 256;

class FileBackend {
 public:
  virtual ~FileBackend() = default;
  // name is a data-file name with '/' separators; null when it cannot be opened.
  virtual void* Open(const char* name) = 0;
  virtual bool Size(void* handle, std::uint64_t& size) = 0;
  virtual bool Seek(void* handle, std::uint64_t offset) = 0;
  // Returns the bytes actually read.
  virtual std::size_t Read(void* handle, void* buffer, std::size_t bytes) = 0;
  virtual void Close(void* handle) = 0;
  // Reads at an absolute offset, for readers that share a handle and must not
  // rely on its position. Returns the bytes actually read.
  virtual std::size_t ReadAt(void* handle, std::uint64_t offset, void* buffer, std::size_t bytes) {
    return Seek(handle, offset) ? Read(handle, buffer, bytes) : 0;
  }
};

// The back-end over C streams and the data-file locator.
FileBackend& StdioFileBackend();

// One file in memory that every name opens: bytes the caller owns (and keeps alive
// while the back-end is in use), for checking a file by the reader that plays it.
class MemoryFileBackend final : public FileBackend {
 public:
  MemoryFileBackend() = default;
  MemoryFileBackend(const void* data, std::size_t size) { SetBytes(data, size); }
  void SetBytes(const void* data, std::size_t size) {
    data_ = static_cast<const std::uint8_t*>(data);
    size_ = size;
    position_ = 0;
  }
  void* Open(const char*) override { return this; }
  bool Size(void*, std::uint64_t& size) override {
    size = size_;
    return true;
  }
  bool Seek(void*, std::uint64_t offset) override {
    position_ = offset;
    return true;
  }
  std::size_t Read(void* handle, void* buffer, std::size_t bytes) override;
  std::size_t ReadAt(void* handle, std::uint64_t offset, void* buffer, std::size_t bytes) override;
  void Close(void*) override {}

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::uint64_t position_ = 0;
};

// Selects the back-end (the C-stream one when null); returns 1. Until it has
// run every open fails.
int InitFileSystem(FileBackend* backend = nullptr);
// Deselects the back-end (opens fail again).
void ShutdownFileSystem();
// The selected back-end, or null before InitFileSystem.
FileBackend* SelectedFileBackend();

using FileRequestFn = std::int32_t (*)(std::int32_t state, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c);

struct FileRequest {
  FileRequestFn function;
  std::int32_t state;
  std::uintptr_t a, b, c;
};

// Stores the request (servicing the ring first while it is full), runs the
// ring once, and schedules the poll when work is left.
void QueueFileRequest(FileRequestFn function, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c, std::int32_t state);
void QueueFileRequestNew(FileRequestFn function, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c);
// 1 when the ring is empty, 0 while a request is in progress.
int RunFileRequests();
int ServiceFileRequests();
void WaitFileRequests();
std::int32_t PollFileRequests(TimerNode* node);
extern TimerNode* g_PollFileRequestsNode;
// Pending requests, for tests.
int PendingFileRequests();
// Sees every request as it is queued (tests); null removes it.
using FileRequestObserver = void (*)(const FileRequest& request);
void SetFileRequestObserver(FileRequestObserver observer);

class CoreFile;
struct FileLoadResult;
std::int32_t FileReadRequest(std::int32_t state, std::uintptr_t file, std::uintptr_t buffer, std::uintptr_t count);
std::int32_t CopyBytesRequest(std::int32_t state, std::uintptr_t dst, std::uintptr_t src, std::uintptr_t count);
std::int32_t FreeBlockRequest(std::int32_t state, std::uintptr_t block, std::uintptr_t, std::uintptr_t);
std::int32_t FileCloseRequest(std::int32_t state, std::uintptr_t file, std::uintptr_t, std::uintptr_t);

class CoreFile {
 public:
  // Drains the ring, then opens. The caller's path is copied and the copy
  // normalised; names leave neither the start-up directory nor the data root.
  static CoreFile* Open(const char* path);
  std::uint64_t GetSize() const { return size_; }
  void QueueRead(void* buffer, std::size_t count);
  void QueueClose();
  // Sectors each step of this file's read requests moves (kReadStepSectors
  // unless set; at least 1).
  void SetReadStep(std::uint64_t sectors) { step_sectors_ = sectors ? sectors : 1; }

  const char* path() const { return path_; }
  // Set when a read came back short or failed.
  bool failed() const { return failed_; }
  // The close of this file reports the load's outcome here.
  void SetLoadResult(FileLoadResult* result, bool owned_buffer) {
    result_ = result;
    owned_buffer_ = owned_buffer;
  }

 private:
  friend std::int32_t FileReadRequest(std::int32_t, std::uintptr_t, std::uintptr_t, std::uintptr_t);
  friend std::int32_t FileCloseRequest(std::int32_t, std::uintptr_t, std::uintptr_t, std::uintptr_t);
  void* handle_ = nullptr;
  char path_[kCoreFilePathMax] = {};
  int kind_ = 1;
  std::uint64_t position_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t read_end_ = 0;
  std::uint64_t read_out_ = 0;
  std::uint64_t step_sectors_ = kReadStepSectors;
  bool failed_ = false;
  FileLoadResult* result_ = nullptr;
  bool owned_buffer_ = false;
};

// The outcome of a queued whole-file load, filled in when the ring reaches it:
// on a failed read the buffer is freed (when the loader allocated it) and null.
struct FileLoadResult {
  void* buffer = nullptr;
  bool done = false;
  bool failed = false;
};

// Opens, allocates a buffer of the file's size when buffer is null, and queues
// the reads and the close. Null when the file cannot be opened.
void* QueueLoadWholeFile(const char* path, void* buffer, std::uint64_t* size_out, FileLoadResult* result = nullptr);
// QueueLoadWholeFile, then waits. Null when the file is missing or a read fails
// (a buffer it allocated is freed then).
void* LoadWholeFile(const char* path, void* buffer, std::uint64_t* size_out);
// 0 when the file cannot be opened.
std::uint64_t QueryFileSize(const char* path);
void EmptyHook();

}  // namespace core
