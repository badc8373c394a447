#pragma once
// ClipPlayerManager: plays WAVE files that are not in the banks (crowd clips,
// music pieces, speech). A clip is loaded into a sound buffer of its own, at
// once or on the file thread, then played, stopped and released by its owner.
// A compressed clip longer than the converter's streaming limit plays through a
// ring of that size, filled piece by piece just ahead of the play cursor: the
// 16 ms tick asks the file thread to decode the next piece and copies it into
// the ring on a later tick, once it is decoded.
//
// A clip loading on the file thread is held by its queued load, not reached
// through the owner's pointer: releasing it only marks it cancelled, and the
// load then frees it without telling anyone. A load that fails tells the owner
// (status 1, no clip).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/wave_format.h"
#include "tympan/audio_service.h"
#include "tympan/io_request.h"
#include "tympan/sound_voice.h"

namespace platform {
class SoundBuffer;
}

namespace tympan {

class IoService;

// Writes bytes (zeros for null data) into a looping buffer of ring_size bytes
// at the absolute place at (taken modulo the ring), through the buffer's lock:
// one or two regions across the wrap.
void WriteRing(platform::SoundBuffer* buffer, std::uint32_t ring_size, std::uint64_t at, const std::uint8_t* data,
               std::uint32_t bytes);
class SoundDevice;
class ClipPlayerManager;

// Load states.
inline constexpr std::uint32_t kClipReady = 0;
inline constexpr std::uint32_t kClipLoading = 1;
inline constexpr std::uint32_t kClipReleased = 2;
// The status a failed load reports to the owner's callback.
inline constexpr std::uint32_t kClipLoadFailed = 1;
// Create modes: the request's mode 1 loads on the file thread and calls back.
inline constexpr std::uint32_t kClipLoadAsync = 1;

// A streamed clip's next piece of sound, decoded on the file thread into bytes
// the piece owns; the tick copies them into the ring once the piece is done.
// The clip's end or release marks a queued piece cancelled, and the file thread
// then drops it undecoded; a released clip is kept until that has happened.
struct StreamPiece {
  IoRequest request;  // the file thread's notification; user: the clip
  IoService* io = nullptr;
  std::vector<std::uint8_t> pcm;
  std::uint32_t asked = 0;
  std::uint32_t got = 0;
  bool ended = false;   // the source ran out
  bool queued = false;  // waiting for the file thread, or being decoded there
  bool done = false;    // decoded, not yet in the ring
  bool cancelled = false;
};

class ClipVoice : public SoundVoice {
 public:
  ClipVoice();
  // Releases the clip's buffer after the voice has left its renderer.
  ~ClipVoice() override;

  std::uint32_t bytes_per_second = 0;
  void* file = nullptr;  // the file the WAVE was embedded in; null for a WAVE opened by name
  std::uint32_t streaming = 0;
  std::uint64_t total = 0;          // PCM bytes of the whole clip
  std::uint64_t play_position = 0;  // absolute bytes played, across ring passes
  bool play_stopped = false;        // the buffer stopped: the play position means nothing more
  std::uint64_t filled = 0;         // absolute bytes written into the ring
  std::uint32_t buffer_size = 0;
  std::uint32_t last_cursor = 0;  // the ring cursor at the last look
  std::uint32_t load_state = kClipLoading;
  bool cancelled = false;                     // released while its load was queued
  std::unique_ptr<IoRequest> stream_request;  // a streamed clip's open WAVE
  StreamPiece piece;                          // a streamed clip's piece on the file thread
  platform::WaveFormat wave_format;
};

class ClipPlayerManager : public AudioService {
 public:
  ClipPlayerManager(SoundDevice& device, IoService& io);
  // Releases every clip still held.
  ~ClipPlayerManager() override;

  // Streaming work of the attached clips (under the sound lock).
  void Service() override;
  // Keeps the window; 0.
  std::int32_t SetOwnerWindow(std::uint32_t, std::uint32_t, void* window);
  // Releases every clip, those still loading included, and waits for the file
  // thread to drop the pieces of released clips.
  void ReleaseAll();
  // The request names the WAVE (or, with operation bit 2 and a file, a WAVE
  // inside an open file at position); its mode 1 loads on the file thread and
  // calls its callback with (0, request) and the clip in its buffer field, or
  // (kClipLoadFailed, request) and none. mode is the voice mode (bit 0 3D).
  // *out receives the clip (loading) or none; 0, or -1 when no clip can be made
  // or, loading at once, the load failed.
  std::int32_t CreateClip(IoRequest* request, ClipVoice** out, std::uint32_t mode);
  // Flags bit 0 loops; a streamed clip always loops its ring. Looping and
  // streamed clips are attached to the manager while they play.
  std::int32_t PlayClip(ClipVoice* clip, std::uint32_t flags);
  void StopClip(ClipVoice* clip);
  // 0 for none, a clip without buffer, or a finished clip opened by name; else 1.
  std::int32_t IsClipPlaying(const ClipVoice* clip) const;
  // Releases the clip (a loading one is cancelled) and sets *clip to none. Never waits.
  void ReleaseClip(ClipVoice** clip);

  void* owner_window() const { return window_; }
  // Clips held, loading ones included.
  std::size_t held() const { return clips_.size(); }
  // Released clips kept until the file thread has dropped their queued piece.
  std::size_t retired() const { return retired_.size(); }

 private:
  struct Load;
  static void Trampoline(std::uint32_t status, IoRequest* request);
  // The load step: opens the WAVE, makes the buffer and reads the clip into it.
  bool LoadClip(ClipVoice& clip, IoRequest& request);
  void Forget(ClipVoice* clip);
  // The tick's streaming step: copies a decoded piece into the ring, writes
  // silence after the end, and queues the next piece when the ring has room.
  void ServiceStream(ClipVoice& clip);
  // The bytes the next piece decodes now (0: none yet).
  std::uint32_t NextPiece(const ClipVoice& clip) const;
  // Writes decoded bytes at the clip's fill mark; at the source's end the WAVE closes.
  static void Commit(ClipVoice& clip, const std::uint8_t* data, std::uint32_t bytes, bool ended);
  static void DecodePiece(std::uint32_t status, IoRequest* request);
  void TrackPlay(ClipVoice& clip);
  void EndStream(ClipVoice& clip);

  SoundDevice& device_;
  IoService& io_;
  void* window_ = nullptr;
  std::vector<std::shared_ptr<ClipVoice>> clips_;
  std::vector<std::shared_ptr<ClipVoice>> retired_;
  std::vector<std::uint8_t> first_fill_;
  platform::WaveFormat default_format_ = platform::PcmFormat(22050, 1, 8);
};

}  // namespace tympan
