#pragma once
// IoService: the audio library's file work. A request runs at once on the
// caller's thread (mode 0) or is queued, 20 nodes at most, for the service's
// file thread, which runs it and then calls the request's callback inside the
// callback lock (the sound lock); a quiet request waits for the thread's next
// wake. Flush and Expedite wait for the file thread with every level of that
// lock left, each with a marker node of its own.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/sound_lock.h"
#include "platform/sound/wave_format.h"
#include "tympan/io_request.h"

namespace core {
class FileBackend;
}

namespace tympan {

class AcmConverter;

inline constexpr int kIoQueueNodes = 20;
// The file thread looks at its queue at least this often (for quietly queued requests).
inline constexpr int kIoPollMs = 16;

class IoService {
 public:
  IoService();
  ~IoService();
  IoService(const IoService&) = delete;
  IoService& operator=(const IoService&) = delete;

  std::int32_t Start(core::SoundLock* callback_lock);
  // Tells the file thread to end and joins it with the callback lock left, drops
  // the requests not yet taken, then destroys the converter.
  void Stop();
  std::int32_t QueueIoRequest(std::uint32_t operation, std::uintptr_t parameter, IoRequest* request);
  std::int32_t Dequeue(std::uint32_t* operation, std::uintptr_t* parameter, IoRequest** request);
  // Waits until everything queued before it has run; then clears the background conversions.
  std::int32_t Flush();
  // Runs the queued requests on the same file and WAVE as request first and waits for them.
  std::int32_t Expedite(IoRequest* request);

  std::int32_t Open(IoRequest* request);
  std::int32_t Seek(IoRequest* request);
  std::int32_t Read(IoRequest* request);
  std::int32_t Close(IoRequest* request);
  std::int32_t Notify(IoRequest* request);
  std::int32_t ReadWholeFile(IoRequest* request);
  std::int32_t ReadWave(IoRequest* request);
  std::int32_t CloseWave(IoRequest* request);
  // Opens the request's WAVE; format receives what reads deliver.
  std::int32_t OpenWave(IoRequest* request, platform::WaveFormat* format);

  void DispatchIoRequest(std::uint32_t operation, std::uintptr_t parameter, IoRequest* request);
  // The 16 ms tick of the background conversions.
  void TickConversions();

  AcmConverter* converter() { return converter_.get(); }
  bool running() const;
  bool asynchronous() const { return asynchronous_; }
  std::thread::id thread_id() const { return thread_id_; }

 private:
  struct Node {
    std::uint32_t operation;
    std::uintptr_t parameter;
    IoRequest* request;
    Node* next;
  };
  // What a marker node's waiter watches.
  struct WaitFlag {
    bool done = false;
  };

  void IoThreadProc();
  bool Queued(IoRequest* request) const { return request->mode != 0 && asynchronous_; }
  void Callback(IoRequest* request);
  void AppendLocked(Node* node);
  void FreeLocked(Node* node);
  bool IsPoolNode(const Node* node) const { return node >= nodes_ && node < nodes_ + kIoQueueNodes; }
  // Queues a marker of the caller's own and waits, with the callback lock left, until it ran.
  void WaitForMarker(Node& marker, WaitFlag& flag);
  AcmConverter& EnsureConverter();
  std::uint64_t& PositionOf(void* file);

  Node nodes_[kIoQueueNodes];
  Node* queue_ = nullptr;
  Node* free_ = nullptr;
  mutable std::mutex list_lock_;
  std::condition_variable wake_;
  std::condition_variable marker_done_;
  int wake_count_ = 0;
  bool quit_ = false;
  bool running_ = false;
  std::uint32_t flush_flag_ = 0;
  core::SoundLock* callback_lock_ = nullptr;
  std::thread thread_;
  std::thread::id thread_id_;
  bool asynchronous_ = false;
  std::unique_ptr<AcmConverter> converter_;
  // The file position of each open handle (Seek and Read move it).
  std::mutex positions_lock_;
  struct Position {
    void* file;
    std::uint64_t offset;
  };
  std::vector<Position> positions_;
};

}  // namespace tympan
