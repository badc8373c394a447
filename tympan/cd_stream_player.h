#pragma once
// CdStreamPlayer: streams one long WAVE (music) through a looping ring buffer,
// read on the file thread a chunk at a time ahead of the play cursor. A cue
// file beside the music (CueFileNameFor) lists byte positions at which the
// player reports event codes to its owner while the music plays.
//
// Callback codes: 1 the file is open, 2 playing has started, 5 stopped (also
// after a failure), 6 closed; any other code is a cue's.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/wave_format.h"
#include "tympan/audio_service.h"
#include "tympan/cue_file.h"
#include "tympan/io_request.h"

namespace platform {
class SoundBuffer;
}

namespace tympan {

class IoService;
class SoundDevice;
class SoundVoice;

inline constexpr std::uint32_t kStreamOpened = 1;
inline constexpr std::uint32_t kStreamStarted = 2;
inline constexpr std::uint32_t kStreamStopped = 5;
inline constexpr std::uint32_t kStreamClosed = 6;

struct StreamFormat {
  std::uint32_t flags = 0xC8;
  std::uint32_t channels = 2;
  std::uint32_t rate = 22050;
  std::uint32_t bits = 16;
  std::uint32_t ring_bytes = 0x80000;
};

using StreamCallback = void (*)(std::uint32_t code, void* context);

class CdStreamPlayer : public AudioService {
 public:
  CdStreamPlayer(SoundDevice& device, IoService& io);
  ~CdStreamPlayer() override;

  // Makes the ring and its voice in the format; 0, or -1 when either cannot be had.
  std::int32_t Open(const StreamFormat& format);
  void Close();
  // Prepares the file on the file thread, then plays it. 0; -1 while a play is
  // prepared or a stop runs; 1 when the player is not ready.
  std::int32_t Play(const std::string& file, StreamCallback callback, void* context);
  // A stream plays a file: the service's play-by-id stays as the base class has it.
  using AudioService::Play;
  void Stop();
  // Fades to silence over the time and stops; at volume 0 it stops on the next tick.
  void FadeOut(std::uint32_t milliseconds);
  // Bit 0 prepared or playing, bit 1 the WAVE is open.
  std::uint32_t Status() const;
  // One 16 ms tick: start, cue reports, refills, the end and the fade.
  void Service() override;

  SoundVoice* voice() const { return voice_; }
  const platform::WaveFormat& ring_format() const { return ring_format_; }
  std::uint32_t ready = 0;  // set by the owner after a successful Open

 private:
  static void OnFileEvent(std::uint32_t status, IoRequest* request);
  void Prepare();
  void QueueRead(std::uint32_t bytes);
  void OnReadDone();
  void CommitWrite();
  void TrackPlay();
  void ReportCues();
  void Report(std::uint32_t code);
  void ReleaseWave();

  SoundDevice& device_;
  IoService& io_;
  SoundVoice* voice_ = nullptr;
  platform::SoundBuffer* ring_ = nullptr;
  platform::WaveFormat ring_format_;
  platform::WaveFormat file_format_;
  std::uint32_t ring_size_ = 0;
  IoRequest request_;
  std::string name_;
  StreamCallback callback_ = nullptr;
  void* context_ = nullptr;
  std::vector<Cue> cues_;
  std::size_t next_cue_ = 0;
  // Absolute PCM byte counts, across ring passes.
  std::uint64_t queued_ = 0;      // written into the ring
  std::uint64_t played_ = 0;      // played
  std::uint64_t stream_end_ = 0;  // the PCM size, lowered to queued_ when the source runs out
  std::uint32_t last_cursor_ = 0;
  std::uint32_t chunk_ = 0;
  std::uint32_t first_read_ = 0;
  std::uint32_t state_ = 0;
  bool started_ = false;
  bool busy_ = false;
  bool stopping_ = false;
  bool in_service_ = false;
  bool end_flag_ = false;
  bool end_armed_ = false;
  std::uint32_t refill_countdown_ = 15;
  enum class Pending { kNone, kQueued, kDone } pending_ = Pending::kNone;
  bool preparing_ = false;  // the queued request is the preparation, not a read
  bool short_read_ = false;
  std::vector<std::uint8_t> block_;  // what a read delivers, before it goes into the ring
  std::uint32_t read_asked_ = 0;
  std::uint32_t read_bytes_ = 0;  // what the last read delivered
  std::uint32_t fade_steps_ = 0;
  float fade_factor_ = 0.0f;
  float fade_volume_ = 0.0f;
};

}  // namespace tympan
