/*
 * Loads data files through a ring of resumable requests, executed by whichever call drives the
 * ring. CoreFile::Open drains earlier work, QueueRead splits a read into whole sectors and a tail,
 * and QueueClose queues the close and the release of the CoreFile itself. Queuing a request
 * already runs the ring once; leftover work continues through the timer poll, WaitFileRequests or
 * the next queued request. A failed read sets failed_ on the CoreFile, which the close passes on
 * to the FileLoadResult. Opens need InitFileSystem first.
 */
#include "core/core_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "core/block_heap.h"
#include "core/data_files.h"
#include "core/data_path.h"
#include "core/timer_wheel.h"
#include "platform/log.h"
#include "platform/small_file.h"

namespace core {

TimerNode* g_PollFileRequestsNode = nullptr;

namespace {

FileBackend* g_backend = nullptr;
FileRequest g_ring[kFileRequestRing];
// g_head is the oldest request and g_tail the next free slot. Equal indices mean empty, so one
// slot stays unused and at most 15 requests wait.
int g_head = 0;
int g_tail = 0;
FileRequestObserver g_observer = nullptr;

class Stdio final : public FileBackend {
 public:
  void* Open(const char* name) override {
    std::string path;
    if (!DataFileLocator::ResolvePath(name, path)) return nullptr;
    return FileOpen(path.c_str(), "rb");
  }
  bool Size(void* handle, std::uint64_t& size) override {
    auto* f = static_cast<std::FILE*>(handle);
    const std::int64_t here = FileTell(f);
    if (here < 0 || FileSeek(f, 0, 2) != 0) return false;
    const std::int64_t end = FileTell(f);
    if (end < 0 || FileSeek(f, here, 0) != 0) return false;
    size = static_cast<std::uint64_t>(end);
    return true;
  }
  bool Seek(void* handle, std::uint64_t offset) override {
    return FileSeek(static_cast<std::FILE*>(handle), static_cast<std::int64_t>(offset), 0) == 0;
  }
  std::size_t Read(void* handle, void* buffer, std::size_t bytes) override {
    return FileRead(buffer, 1, bytes, static_cast<std::FILE*>(handle));
  }
  void Close(void* handle) override { FileClose(static_cast<std::FILE*>(handle)); }
  // A positioned read: the stream's place is not moved (as the memory backend's is not),
  // and readers on other threads never interleave. One system call for a streamed
  // sound's refill, where a seek and a buffered read took three.
  std::size_t ReadAt(void* handle, std::uint64_t offset, void* buffer, std::size_t bytes) override {
    return platform::ReadFileAt(static_cast<std::FILE*>(handle), offset, buffer, bytes);
  }
};

}  // namespace

FileBackend& StdioFileBackend() {
  static Stdio backend;
  return backend;
}

std::size_t MemoryFileBackend::Read(void* handle, void* buffer, std::size_t bytes) {
  const std::size_t n = ReadAt(handle, position_, buffer, bytes);
  position_ += n;
  return n;
}

std::size_t MemoryFileBackend::ReadAt(void*, std::uint64_t offset, void* buffer, std::size_t bytes) {
  // This test also keeps size_ - offset from wrapping. With 5000 bytes held, a read of 2048 at
  // 4096 returns the 904 that remain.
  if (offset >= size_) return 0;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, size_ - offset));
  std::memcpy(buffer, data_ + offset, n);
  return n;
}

int InitFileSystem(FileBackend* backend) {
  g_backend = backend ? backend : &StdioFileBackend();
  return 1;
}

void ShutdownFileSystem() { g_backend = nullptr; }

FileBackend* SelectedFileBackend() { return g_backend; }

void SetFileRequestObserver(FileRequestObserver observer) { g_observer = observer; }

// Adding the ring size keeps the difference positive after a wrap: head 14 and tail 2 give (2 - 14
// + 16) % 16 = 4.
int PendingFileRequests() { return (g_tail - g_head + kFileRequestRing) % kFileRequestRing; }

int RunFileRequests() {
  while (g_head != g_tail) {
    FileRequest& r = g_ring[g_head];
    // A request returns its next state: 0 finishes it, a changed state runs it again at once, and
    // the same state pauses the ring. A 20-sector read at 4 per step goes from state 1 to 2 and
    // pauses at 8 sectors, then at 12, 16 and 20; the fifth run finds nothing left and frees the
    // slot.
    while (r.state != 0) {
      const std::int32_t before = r.state;
      r.state = r.function(before, r.a, r.b, r.c);
      if (r.state == before) return 0;  // waits for the next run
    }
    g_head = (g_head + 1) % kFileRequestRing;
  }
  return 1;
}

int ServiceFileRequests() { return RunFileRequests(); }

void WaitFileRequests() {
  while (RunFileRequests() == 0) {
  }
}

std::int32_t PollFileRequests(TimerNode*) {
  if (g_head != g_tail) {
    ServiceFileRequests();
    return 1;
  }
  // Clearing the pointer lets QueueFileRequest schedule a new poll the next time work is left
  // over.
  g_PollFileRequestsNode = nullptr;
  return -1;
}

void QueueFileRequest(FileRequestFn function, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c, std::int32_t state) {
  // A full ring is serviced until an entry is free; every run makes progress.
  while ((g_tail + 1) % kFileRequestRing == g_head) RunFileRequests();
  g_ring[g_tail] = FileRequest{function, state, a, b, c};
  if (g_observer) g_observer(g_ring[g_tail]);
  g_tail = (g_tail + 1) % kFileRequestRing;
  // One poll node serves the whole ring; while it is set, further requests join the work it
  // already drives.
  if (RunFileRequests() == 0 && !g_PollFileRequestsNode && g_TimerNodePool) {
    std::lock_guard lock(g_SoundLock);
    g_PollFileRequestsNode = g_MainTimerWheel.Schedule(&PollFileRequests, 0);
  }
}

void QueueFileRequestNew(FileRequestFn function, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
  QueueFileRequest(function, a, b, c, 1);
}

std::int32_t FileReadRequest(std::int32_t state, std::uintptr_t file, std::uintptr_t buffer, std::uintptr_t count) {
  auto* f = reinterpret_cast<CoreFile*>(file);
  if (state == 1) {
    // State 1 runs once per request. position_ carries over from the previous read of the file, so
    // consecutive requests continue where the last one ended.
    f->read_end_ = f->position_ + count;
    f->read_out_ = 0;
    if (!g_backend || !g_backend->Seek(f->handle_, f->position_)) {
      f->failed_ = true;
      return 0;
    }
  }
  // Counts whole sectors, so a count below 2048 would read nothing; QueueRead therefore asks for a
  // full sector even for a short tail.
  const std::uint64_t remaining = (f->read_end_ - f->position_) / kSectorSize;
  if (remaining == 0) return 0;
  const std::size_t bytes = static_cast<std::size_t>(std::min(remaining, f->step_sectors_) * kSectorSize);
  char* out = reinterpret_cast<char*>(buffer) + f->read_out_;
  const std::size_t got = g_backend ? g_backend->Read(f->handle_, out, bytes) : 0;
  // The last sector of a file is partial; anything less than the file holds is a failure.
  const std::uint64_t left = f->size_ > f->position_ ? f->size_ - f->position_ : 0;
  const std::uint64_t expected = left < bytes ? left : bytes;
  if (got < expected) {
    f->failed_ = true;
    platform::LogF("File read of \"%s\" came back short (%zu of %llu bytes)", f->path_, got,
                   static_cast<unsigned long long>(expected));
    // Returning 0 ends only this request; the copy, free and close queued behind it still run.
    return 0;
  }
  // Advances by the full request even for a partial last sector, so position_ may end past size_:
  // at 6144 for a file of 5000 bytes.
  f->position_ += bytes;
  f->read_out_ += bytes;
  return 2;
}

std::int32_t CopyBytesRequest(std::int32_t, std::uintptr_t dst, std::uintptr_t src, std::uintptr_t count) {
  if (count) std::memcpy(reinterpret_cast<void*>(dst), reinterpret_cast<const void*>(src), count);
  return 0;
}

std::int32_t FreeBlockRequest(std::int32_t, std::uintptr_t block, std::uintptr_t, std::uintptr_t) {
  if (g_CoreHeap) g_CoreHeap->Free(reinterpret_cast<void*>(block));
  return 0;
}

std::int32_t FileCloseRequest(std::int32_t, std::uintptr_t file, std::uintptr_t, std::uintptr_t) {
  auto* f = reinterpret_cast<CoreFile*>(file);
  if (g_backend && f->handle_) g_backend->Close(f->handle_);
  f->handle_ = nullptr;
  // The end of a whole-file load: report a failed read.
  if (FileLoadResult* r = f->result_) {
    r->done = true;
    if (f->failed_) {
      r->failed = true;
      if (f->owned_buffer_ && g_CoreHeap) g_CoreHeap->Free(r->buffer);
      r->buffer = nullptr;
    }
  }
  return 0;
}

CoreFile* CoreFile::Open(const char* path) {
  WaitFileRequests();
  if (!g_backend || !path) return nullptr;
  const std::optional<std::string> name = NormaliseDataName(path);
  if (!name || name->size() >= kCoreFilePathMax) return nullptr;
  BlockHeap* heap = CreateCoreHeap();
  void* memory = heap ? heap->Alloc(sizeof(CoreFile), BlockHeap::kHigh) : nullptr;
  if (!memory) return nullptr;
  auto* file = new (memory) CoreFile();
  std::memcpy(file->path_, name->c_str(), name->size() + 1);
  file->handle_ = g_backend->Open(file->path_);
  if (!file->handle_ || !g_backend->Size(file->handle_, file->size_)) {
    if (file->handle_) g_backend->Close(file->handle_);
    heap->Free(file);
    return nullptr;
  }
  return file;
}

void CoreFile::QueueRead(void* buffer, std::size_t count) {
  // kSectorSize is a power of two, so masking splits the count: 5000 gives whole 4096 and rest
  // 904. The tail goes through a temporary block because reading a full sector could overrun the
  // caller's buffer.
  const std::size_t whole = count & ~(kSectorSize - 1);
  const std::size_t rest = count & (kSectorSize - 1);
  const auto self = reinterpret_cast<std::uintptr_t>(this);
  if (whole) QueueFileRequestNew(&FileReadRequest, self, reinterpret_cast<std::uintptr_t>(buffer), whole);
  if (rest) {
    void* block = g_CoreHeap ? g_CoreHeap->Alloc(kSectorSize, BlockHeap::kHigh) : nullptr;
    if (!block) {
      failed_ = true;
      return;
    }
    const auto b = reinterpret_cast<std::uintptr_t>(block);
    // Order matters: the sector must be read before its bytes are copied, and copied before the
    // block is freed.
    QueueFileRequestNew(&FileReadRequest, self, b, kSectorSize);
    QueueFileRequestNew(&CopyBytesRequest, reinterpret_cast<std::uintptr_t>(buffer) + whole, b, rest);
    QueueFileRequestNew(&FreeBlockRequest, b, 0, 0);
  }
}

// The CoreFile may already be freed when this returns, since queuing runs the ring, so callers
// must not use it afterwards. The close comes first because it needs the handle and result pointer
// held in the block being freed.
void CoreFile::QueueClose() {
  QueueFileRequestNew(&FileCloseRequest, reinterpret_cast<std::uintptr_t>(this), 0, 0);
  QueueFileRequestNew(&FreeBlockRequest, reinterpret_cast<std::uintptr_t>(this), 0, 0);
}

namespace {

// Opens, allocates a buffer of the file's size when buffer is null, and queues
// the reads, step_sectors at a time, and the close.
void* QueueLoad(const char* path, void* buffer, std::uint64_t* size_out, FileLoadResult* result, std::uint64_t step_sectors) {
  CoreFile* file = CoreFile::Open(path);
  if (!file) return nullptr;
  file->SetReadStep(step_sectors);
  const std::uint64_t size = file->GetSize();
  bool owned = false;
  if (!buffer) {
    buffer = size < (std::uint64_t{1} << 40) ? g_CoreHeap->Alloc(static_cast<std::size_t>(size)) : nullptr;
    owned = true;
    if (!buffer) {
      file->QueueClose();
      return nullptr;
    }
  }
  if (size_out) *size_out = size;
  // The close request writes to result later, so it must stay alive until the ring has passed that
  // request.
  if (result) {
    *result = FileLoadResult{buffer, false, false};
    file->SetLoadResult(result, owned);
  }
  file->QueueRead(buffer, static_cast<std::size_t>(size));
  file->QueueClose();
  return buffer;
}

}  // namespace

void* QueueLoadWholeFile(const char* path, void* buffer, std::uint64_t* size_out, FileLoadResult* result) {
  return QueueLoad(path, buffer, size_out, result, kReadStepSectors);
}

void* LoadWholeFile(const char* path, void* buffer, std::uint64_t* size_out) {
  // The caller waits for the data, so every whole sector is read in one step.
  FileLoadResult result;
  // Dividing by kSectorSize keeps the product in FileReadRequest within 64 bits.
  if (!QueueLoad(path, buffer, size_out, &result, std::numeric_limits<std::uint64_t>::max() / kSectorSize)) return nullptr;
  WaitFileRequests();
  if (result.failed && size_out) *size_out = 0;
  // result.buffer is returned instead of QueueLoad's pointer because a failed read sets it to
  // null.
  return result.buffer;
}

std::uint64_t QueryFileSize(const char* path) {
  CoreFile* file = CoreFile::Open(path);
  if (!file) return 0;
  // The size is taken before QueueClose, which may free the file.
  const std::uint64_t size = file->GetSize();
  file->QueueClose();
  return size;
}

void EmptyHook() {}

}  // namespace core
