/*
 * Carries out file and WAVE operations for the audio library, either at once or on one file thread
 * fed by a queue. A queued operation goes from QueueIoRequest through Dequeue and
 * DispatchIoRequest, which calls the same method again in synchronous mode, and IoThreadProc then
 * runs the request's callback. The queue, free nodes and wake count share list_lock_, file offsets
 * have positions_lock_, and callbacks run under the lock given to Start, if any. Flush and
 * Expedite wait by queueing a marker that lives on the caller's stack.
 */
#include "tympan/io_service.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "core/core_file.h"
#include "platform/log.h"
#include "tympan/acm_converter.h"
#include "tympan/wave_reader.h"

namespace tympan {

IoService::IoService() {
  // Chains the fixed pool into the free list, the last node ending it, so queueing a request
  // allocates no memory.
  for (int i = 0; i < kIoQueueNodes; ++i) nodes_[i] = Node{0, 0, nullptr, i + 1 < kIoQueueNodes ? &nodes_[i + 1] : nullptr};
  free_ = &nodes_[0];
}

IoService::~IoService() { Stop(); }

bool IoService::running() const {
  std::lock_guard lock(list_lock_);
  return running_;
}

// Lets a compressed WAVE be opened when no converter exists, as before Start or after Stop.
AcmConverter& IoService::EnsureConverter() {
  if (!converter_) converter_ = std::make_unique<AcmConverter>();
  return *converter_;
}

// Ends an earlier run first, so it can also serve as a restart. The callback lock and converter
// are set before the thread exists, because the thread may use them at once.
std::int32_t IoService::Start(core::SoundLock* callback_lock) {
  Stop();
  {
    std::lock_guard lock(list_lock_);
    quit_ = false;
    running_ = true;
    wake_count_ = 0;
  }
  asynchronous_ = true;
  converter_ = std::make_unique<AcmConverter>();
  callback_lock_ = callback_lock;
  thread_ = std::thread([this] { IoThreadProc(); });
  thread_id_ = thread_.get_id();
  return 0;
}

// Ends the thread first and empties the queue afterwards. The callbacks of requests dropped here
// are not run, so an owner must not count on hearing about them.
void IoService::Stop() {
  {
    std::lock_guard lock(list_lock_);
    // Set under the list lock so that the thread cannot miss it between testing its wait condition
    // and going to sleep.
    quit_ = true;
    running_ = false;
  }
  wake_.notify_all();
  if (thread_.joinable()) {
    if (std::this_thread::get_id() == thread_id_) {
      thread_.detach();  // Stop from a callback: the thread ends after it
    } else if (callback_lock_) {
      // A callback may be waiting for the lock this caller holds.
      core::SoundLockYield(*callback_lock_, [this] { thread_.join(); });
    } else {
      thread_.join();
    }
  }
  thread_id_ = {};
  {
    // Requests not yet taken are dropped; waiters on dropped markers are released.
    std::lock_guard lock(list_lock_);
    // The flag and the marker node live in the waiter's frame. Holding the lock through the loop
    // keeps that waiter from returning while its node is still in use.
    while (queue_) {
      Node* node = queue_;
      queue_ = node->next;
      if (node->operation == kIoExpediteMarker || node->operation == kIoFlushMarker)
        reinterpret_cast<WaitFlag*>(node->parameter)->done = true;
      FreeLocked(node);
    }
    wake_count_ = 0;
    flush_flag_ = 0;
  }
  marker_done_.notify_all();
  asynchronous_ = false;
  converter_.reset();
  callback_lock_ = nullptr;
}

// Walks to the end, so requests run in the order they were queued. The caller holds the list lock.
void IoService::AppendLocked(Node* node) {
  node->next = nullptr;
  Node** tail = &queue_;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
}

void IoService::FreeLocked(Node* node) {
  // Putting a marker into the pool would leave the free list pointing at a stack frame that is
  // about to end.
  if (!IsPoolNode(node)) return;  // a caller's marker
  node->next = free_;
  free_ = node;
}

// Fails with -1 when the service is stopped or the pool is used up; it does not wait for a free
// node. The request is not copied, so its owner must keep it alive until it has run or been
// dropped.
std::int32_t IoService::QueueIoRequest(std::uint32_t operation, std::uintptr_t parameter, IoRequest* request) {
  const bool wake = !request || !request->quiet;
  {
    std::lock_guard lock(list_lock_);
    if (!running_ || !free_) return -1;
    Node* node = free_;
    free_ = node->next;
    *node = Node{operation, parameter, request, nullptr};
    AppendLocked(node);
    // Raised for a quiet request too, so that the thread's next wake or poll finds it.
    ++wake_count_;
  }
  if (wake) wake_.notify_one();
  return 0;
}

std::int32_t IoService::Dequeue(std::uint32_t* operation, std::uintptr_t* parameter, IoRequest** request) {
  std::lock_guard lock(list_lock_);
  Node* node = queue_;
  if (!node) return -1;
  queue_ = node->next;
  *operation = node->operation;
  *parameter = node->parameter;
  *request = node->request;
  // The fields are copied out first, because once back in the pool the node may be reused for
  // another request.
  FreeLocked(node);
  return 0;
}

// Gives up the callback lock while waiting. Requests ahead of the marker may need that lock for
// their callbacks, and holding it here would leave both threads waiting for each other.
void IoService::WaitForMarker(Node& marker, WaitFlag& flag) {
  auto wait = [&] {
    std::unique_lock lock(list_lock_);
    marker_done_.wait(lock, [&] { return flag.done; });
  };
  if (callback_lock_) {
    core::SoundLockYield(*callback_lock_, wait);
  } else {
    wait();
  }
  (void)marker;
}

// The marker goes to the tail, so on return all requests queued before it have run, callbacks
// included; later ones may still be waiting. Not to be called on the file thread, which would wait
// for itself.
std::int32_t IoService::Flush() {
  WaitFlag flag;
  Node marker{kIoFlushMarker, reinterpret_cast<std::uintptr_t>(&flag), nullptr, nullptr};
  {
    std::lock_guard lock(list_lock_);
    if (!running_) return -1;
    flush_flag_ = 1;
    AppendLocked(&marker);
    ++wake_count_;
  }
  wake_.notify_one();
  WaitForMarker(marker, flag);
  // Background conversions are dropped with the sound lock held again.
  if (converter_) converter_->Clear();
  return 0;
}

// Moves the queued requests for the same file and WAVE to the front and waits until they have run.
// With A1, B1, A2 queued, expediting A gives A1, A2, marker, B1, so both groups keep their own
// order. Returns -1 for a stopped service or an empty queue, and 0 without waiting when nothing
// matches.
std::int32_t IoService::Expedite(IoRequest* request) {
  WaitFlag flag;
  Node marker{kIoExpediteMarker, reinterpret_cast<std::uintptr_t>(&flag), request, nullptr};
  {
    std::lock_guard lock(list_lock_);
    if (!running_ || !queue_) return -1;
    Node* taken = nullptr;
    Node** taken_tail = &taken;
    Node* rest = nullptr;
    Node** rest_tail = &rest;
    for (Node* node = queue_; node;) {
      Node* next = node->next;
      node->next = nullptr;
      const bool match = node->request && request && node->request->file == request->file &&
                         node->request->wave == request->wave;
      Node**& tail = match ? taken_tail : rest_tail;
      *tail = node;
      // The tail is a reference to one of the two tail pointers, so this moves the end of
      // whichever list took the node.
      tail = &node->next;
      node = next;
    }
    if (!taken) {
      // With no match the rest list holds each node in its old order, so the queue is simply put
      // back.
      queue_ = rest;
      return 0;
    }
    // The taken nodes, then the caller's marker, then the rest.
    marker.next = rest;
    *taken_tail = &marker;
    queue_ = taken;
    flush_flag_ = 1;
    // One more wake for the marker; the moved requests were counted when they were queued.
    ++wake_count_;
  }
  wake_.notify_one();
  WaitForMarker(marker, flag);
  return 0;
}

// Passes status 0 whatever the operation returned, since the dispatcher drops that result. After a
// failed plain read the callback can tell from the transferred bytes falling short of the count.
void IoService::Callback(IoRequest* request) {
  if (!request || !request->callback) return;
  std::unique_lock<core::SoundLock> lock;
  if (callback_lock_) lock = std::unique_lock(*callback_lock_);
  request->callback(0, request);
}

void IoService::IoThreadProc() {
  for (;;) {
    std::uint32_t operation = 0;
    std::uintptr_t parameter = 0;
    IoRequest* request = nullptr;
    {
      std::unique_lock lock(list_lock_);
      // The timeout is what picks up quiet requests, which raise the count without a notification.
      // Testing the count as well as waiting means a wake sent before the thread sleeps is not
      // lost.
      wake_.wait_for(lock, std::chrono::milliseconds(kIoPollMs), [this] { return quit_ || wake_count_ > 0; });
      if (quit_) return;
      if (wake_count_ == 0) continue;  // the poll found nothing
      // One count pays for one node, so the loop comes round without sleeping until the counted
      // nodes are used up.
      --wake_count_;
    }
    if (Dequeue(&operation, &parameter, &request) != 0) continue;
    DispatchIoRequest(operation, parameter, request);
    // An Expedite marker carries the caller's request only for matching, so running its callback
    // here would announce work that was not done. Nothing touches the request after its callback,
    // which may therefore reuse it.
    if (operation != kIoFlushMarker && operation != kIoExpediteMarker) Callback(request);
  }
}

void IoService::DispatchIoRequest(std::uint32_t operation, std::uintptr_t parameter, IoRequest* request) {
  auto run = [&](auto fn) {
    // In mode 0 the operation does not call back itself, so the callback runs once, from the
    // thread loop. Mode 1 is restored before that callback sees the request.
    request->mode = 0;
    (this->*fn)(request);
    request->mode = 1;
  };
  switch (operation) {
    case kIoOpen:
      run(&IoService::Open);
      break;
    case kIoSeekAbsolute:
    case kIoSeekRelative:
    case kIoSeekAbsolute | kIoSeekRelative:
      run(&IoService::Seek);
      break;
    case kIoRead:
      run(&IoService::Read);
      break;
    case kIoClose:
      run(&IoService::Close);
      break;
    case kIoReadWholeFile:
      run(&IoService::ReadWholeFile);
      break;
    case kIoWaveClose:
      run(&IoService::CloseWave);
      break;
    case kIoWaveRead:
    case kIoWaveReadAt: {
      // A WAVE read steps the conversion the sound ticks also step: under the callback lock when there is one.
      std::unique_lock<core::SoundLock> lock;
      if (callback_lock_) lock = std::unique_lock(*callback_lock_);
      run(&IoService::ReadWave);
      break;
    }
    case kIoFlushMarker:
    case kIoExpediteMarker: {
      {
        // Set under the lock so that the waiter cannot test the flag and fall asleep in between.
        // The flag may be gone as soon as the lock is released, so the notification uses the
        // service's own condition variable.
        std::lock_guard lock(list_lock_);
        if (operation == kIoFlushMarker) flush_flag_ = 0;
        reinterpret_cast<WaitFlag*>(parameter)->done = true;
      }
      marker_done_.notify_all();
      break;
    }
    case kIoWaveNone:
      if (request) request->mode = 1;
      break;
    // A queued notify lands here: there is nothing to run, and its callback comes from the thread
    // loop.
    default:
      break;
  }
}

// ---------------------------------------------------------------- File operations

std::uint64_t& IoService::PositionOf(void* file) {
  // A handle not seen before starts at offset 0. The caller holds positions_lock_ and must drop
  // the reference before letting go, since adding or erasing an entry can move the others.
  for (Position& p : positions_)
    if (p.file == file) return p.offset;
  positions_.push_back({file, 0});
  return positions_.back().offset;
}

std::int32_t IoService::Open(IoRequest* request) {
  if (Queued(request)) return QueueIoRequest(kIoOpen, 0, request);
  core::FileBackend* backend = core::SelectedFileBackend();
  void* file = backend ? backend->Open(request->name.c_str()) : nullptr;
  if (!file) return -1;
  request->file = file;
  {
    std::lock_guard lock(positions_lock_);
    // Rewinds explicitly, in case an entry is left from an earlier file that had the same handle
    // value.
    PositionOf(file) = 0;
  }
  if (request->mode == 1) request->callback ? request->callback(0, request) : void();
  return 0;
}

std::int32_t IoService::Seek(IoRequest* request) {
  // The queued code only selects this method; whether the seek is absolute or relative is read
  // from the request's own operation bits.
  if (Queued(request)) return QueueIoRequest(kIoSeekAbsolute, 0, request);
  if (request->file) {
    std::lock_guard lock(positions_lock_);
    std::uint64_t& at = PositionOf(request->file);
    if (request->operation & kIoSeekAbsolute) at = static_cast<std::uint64_t>(std::max(request->position, 0));
    if (request->operation & kIoSeekRelative) {
      // Signed arithmetic lets a move before the start stop at 0: from 500, a move of -600 gives
      // -100 and is stored as 0. Unsigned, it would wrap to a huge offset.
      const std::int64_t moved = static_cast<std::int64_t>(at) + request->position;
      at = static_cast<std::uint64_t>(std::max<std::int64_t>(moved, 0));
    }
  }
  if (request->mode == 1 && request->callback) request->callback(0, request);
  return 0;
}

std::int32_t IoService::Read(IoRequest* request) {
  if (Queued(request)) return QueueIoRequest(kIoRead, 0, request);
  core::FileBackend* backend = core::SelectedFileBackend();
  request->transferred = 0;
  if (!backend || !request->file || (!request->buffer && request->count)) return -1;
  std::uint64_t offset;
  {
    std::lock_guard lock(positions_lock_);
    std::uint64_t& at = PositionOf(request->file);
    // A read may carry a seek bit, which moves the position and reads in one request, so no other
    // operation can come between the two.
    if (request->operation & kIoSeekAbsolute) at = static_cast<std::uint64_t>(std::max(request->position, 0));
    if (request->operation & kIoSeekRelative) {
      const std::int64_t moved = static_cast<std::int64_t>(at) + request->position;
      at = static_cast<std::uint64_t>(std::max<std::int64_t>(moved, 0));
    }
    offset = at;
  }
  // The back-end takes an explicit offset, so the positions lock need not be held during the disk
  // access and other files' seeks are not held up.
  const std::size_t got = backend->ReadAt(request->file, offset, request->buffer, request->count);
  {
    std::lock_guard lock(positions_lock_);
    PositionOf(request->file) = offset + got;
  }
  request->transferred = static_cast<std::uint32_t>(got);
  // A short read counts as a failure, yet the bytes delivered stay in the buffer and the position
  // has moved past them.
  return got == request->count ? 0 : -1;
}

std::int32_t IoService::Close(IoRequest* request) {
  if (Queued(request)) return QueueIoRequest(kIoClose, 0, request);
  core::FileBackend* backend = core::SelectedFileBackend();
  if (request->file) {
    {
      std::lock_guard lock(positions_lock_);
      // Without this a later file given the same handle value would find the old entry, and the
      // list would grow with each file opened.
      positions_.erase(std::remove_if(positions_.begin(), positions_.end(),
                                      [&](const Position& p) { return p.file == request->file; }),
                       positions_.end());
    }
    if (backend) backend->Close(request->file);
  }
  request->file = nullptr;
  if (request->mode == 1 && request->callback) request->callback(0, request);
  return 0;
}

std::int32_t IoService::Notify(IoRequest* request) {
  if (Queued(request)) return QueueIoRequest(kIoNotify, 0, request);
  if (request->mode == 1 && request->callback) request->callback(0, request);
  return 0;
}

std::int32_t IoService::ReadWholeFile(IoRequest* request) {
  if (Queued(request)) return 0;  // callers run it synchronously, from a callback
  core::FileBackend* backend = core::SelectedFileBackend();
  request->whole_file.clear();
  request->buffer = nullptr;
  request->count = 0;
  void* file = backend ? backend->Open(request->name.c_str()) : nullptr;
  std::uint64_t size = 0;
  // The tests run left to right, so the size is asked only of an open file. Anything above
  // 0x7FFFFFFF bytes is refused.
  if (!file || !backend->Size(file, size) || size > 0x7FFFFFFFu) {
    if (file) backend->Close(file);
    return -1;
  }
  request->whole_file.resize(size);
  std::uint64_t done = 0;
  std::int32_t result = 0;
  // The back-end may deliver less than asked, so reading goes on until the known size is reached;
  // no bytes before that point is a failure. An empty file skips the loop and succeeds with count
  // 0.
  while (done < size) {
    const std::size_t got = backend->ReadAt(file, done, request->whole_file.data() + done, size - done);
    if (got == 0) {
      result = -1;
      break;
    }
    done += got;
  }
  backend->Close(file);
  if (result != 0) {
    request->whole_file.clear();
    return -1;
  }
  request->count = static_cast<std::uint32_t>(size);
  // Points into the vector, so resizing or clearing it makes this pointer invalid.
  request->buffer = request->whole_file.data();
  if (request->mode == 1 && request->callback) request->callback(0, request);
  return 0;
}

// ---------------------------------------------------------------- WAVE operations

std::int32_t IoService::OpenWave(IoRequest* request, platform::WaveFormat* format) {
  if (Queued(request)) return 0;  // callers run it synchronously, from a callback
  core::FileBackend* backend = request->backend ? request->backend : core::SelectedFileBackend();
  if (!backend || !format) return -1;
  const bool on_handle = request->file != nullptr;
  void* file = on_handle ? request->file : backend->Open(request->name.c_str());
  if (!file) return -1;
  const std::uint64_t base =
      (request->operation & kIoSeekAbsolute) ? static_cast<std::uint64_t>(std::max(request->position, 0)) : 0;
  std::string error;
  // The reader is told to own the file only when it was opened here; a handle supplied by the
  // caller stays the caller's.
  std::unique_ptr<WaveReader> reader = WaveReader::Open(*backend, file, !on_handle, base, &error);
  if (!reader) {  // a file it opened was closed with the reader
    platform::LogF("tympan: cannot open WAVE %s: %s", request->name.c_str(), error.c_str());
    return -1;
  }
  const platform::WaveFormat& source = reader->format();
  std::uint32_t count = reader->data_size();
  if (source.format_tag == platform::kWaveFormatPcm) {
    *format = source;
    format->extra.clear();
  } else {
    AcmConverter& converter = EnsureConverter();
    AcmEntry* entry = converter.FindEntry(source.format_tag);
    auto* conversion = entry ? new AcmConversion(&converter, entry, request, source) : nullptr;
    // The conversion is null when the converter has no entry for the format tag; deleting null
    // does nothing, so both failures share this exit.
    if (!conversion || conversion->Open() != 0) {
      delete conversion;
      platform::LogF("tympan: cannot convert WAVE %s (format tag %u)", request->name.c_str(), source.format_tag);
      return -1;  // the reader closes a file it opened
    }
    if (request->conversion && request->conversion != conversion) request->conversion->Release();
    request->conversion = conversion;
    *format = conversion->dest_format;
    // The count is turned from source bytes into decoded bytes, so callers see the length of the
    // sound they will get.
    count = conversion->DestSize(count);
  }
  request->wave_close_flags = on_handle ? kWaveKeepsHandle : 0;
  request->count = count;
  request->position = static_cast<std::int32_t>(std::min<std::uint64_t>(reader->data_offset(), 0x7FFFFFFF));
  // The request owns the reader from here until CloseWave deletes it.
  request->wave = reader.release();
  if (request->mode == 1 && request->callback) request->callback(0, request);
  return 0;
}

std::int32_t IoService::ReadWave(IoRequest* request) {
  if (Queued(request))
    return QueueIoRequest((request->operation & kIoSeekAbsolute) ? kIoWaveReadAt : kIoWaveRead, 0, request);
  request->transferred = 0;
  WaveReader* reader = request->wave;
  if (!reader || (!request->buffer && request->count)) {
    // A missing WAVE or buffer is reported as a short read with result 0, so callers must look at
    // this bit and not at the return value. ReadWave does not clear it.
    request->operation |= kIoShortRead;
    if (request->mode == 1 && request->callback) request->callback(0, request);
    return 0;
  }
  if (request->operation & kIoSeekAbsolute) reader->SeekAbsolute(static_cast<std::uint64_t>(std::max(request->position, 0)));
  bool announce = true;
  // A compressed read fills the buffer from two sources, sound carried over first and newly
  // decoded sound after it. With room for 4096 bytes and 1000 carried, source is fetched for 3096
  // only.
  if (AcmConversion* conversion = request->conversion) {
    // The carried sound belongs to the old position and would otherwise be heard after the seek.
    if (request->operation & kIoSeekAbsolute) conversion->DropCarry();
    // Sound decoded by the previous run but not delivered comes first; source is
    // read only for the room left after it.
    const std::uint32_t carried = std::min(conversion->carried_bytes(), request->count);
    // Never more source than the data chunk still holds: a format whose rates
    // claim a huge source for the room would otherwise size the buffer by them.
    const std::uint32_t source_bytes =
        std::min(conversion->SourceSize(request->count - carried), reader->data_size() - reader->position());
    std::uint32_t got = 0;
    if (source_bytes) {
      // The buffer only grows, so later reads of the same size or less reuse it.
      if (conversion->source_buffer.size() < source_bytes) conversion->source_buffer.resize(source_bytes);
      got = reader->Read(conversion->source_buffer.data(), source_bytes);
      if (got < source_bytes) request->operation |= kIoShortRead;
    }
    request->transferred = got;
    // Ends the sound only when nothing was carried either; at the end of the source, carried sound
    // still has to be delivered.
    if (got == 0 && carried == 0) {
      request->count = 0;
    } else {
      conversion->source_total = got;
      conversion->Reset(static_cast<std::uint8_t*>(request->buffer), request->count);
      std::uint32_t produced = 0;
      conversion->ConvertFirst(&produced);
      // This replaces the buffer size the caller passed in, so the count must be set again before
      // the request is reused for another read.
      request->count = produced;
      announce = produced != 0;
    }
  } else {
    // A PCM read leaves the count alone; the bytes delivered are in transferred.
    const std::uint32_t got = reader->Read(request->buffer, request->count);
    request->transferred = got;
    if (got < request->count) request->operation |= kIoShortRead;
  }
  if (request->mode == 1 && announce && request->callback) request->callback(0, request);
  return 0;
}

std::int32_t IoService::CloseWave(IoRequest* request) {
  if (Queued(request)) return QueueIoRequest(kIoWaveClose, 0, request);
  if (AcmConversion* conversion = request->conversion) {
    // Only a conversion that has used up its source is let go here; one with source left stays
    // attached to the request.
    if (conversion->converted >= conversion->source_total) {
      request->stream_flags = 0;
      if (conversion->converter) {
        conversion->converter->Remove(conversion);
      } else {
        conversion->Release();
      }
    }
  }
  delete request->wave;  // closes the file unless the WAVE was opened on the caller's handle
  request->wave = nullptr;
  request->wave_close_flags = 0;
  if (request->mode == 1 && request->callback) request->callback(0, request);
  return 0;
}

// Does nothing without a converter. Ticks step the same conversions as queued WAVE reads, which is
// why the dispatcher takes the callback lock for those reads.
void IoService::TickConversions() {
  if (converter_) converter_->Tick();
}

}  // namespace tympan
