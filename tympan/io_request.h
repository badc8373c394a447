#pragma once
// IoRequest: one file operation of the audio library, owned by its caller and
// run by the file service at once (mode 0) or on its file thread (mode 1).
#include <cstdint>
#include <string>
#include <vector>

namespace core {
class FileBackend;
}

namespace tympan {

class WaveReader;
class AcmConversion;
struct IoRequest;

// Operation bits.
inline constexpr std::uint32_t kIoOpen = 1;
inline constexpr std::uint32_t kIoSeekAbsolute = 2;
inline constexpr std::uint32_t kIoSeekRelative = 4;
inline constexpr std::uint32_t kIoRead = 8;
inline constexpr std::uint32_t kIoClose = 16;
inline constexpr std::uint32_t kIoNotify = 32;
inline constexpr std::uint32_t kIoReadWholeFile = 64;
inline constexpr std::uint32_t kIoFlushMarker = 128;
inline constexpr std::uint32_t kIoExpediteMarker = 129;
inline constexpr std::uint32_t kIoWave = 256;
inline constexpr std::uint32_t kIoWaveNone = 257;
inline constexpr std::uint32_t kIoWaveOpenAt = 259;
inline constexpr std::uint32_t kIoWaveRead = 260;
inline constexpr std::uint32_t kIoWaveReadAt = 262;
inline constexpr std::uint32_t kIoWaveClose = 264;
inline constexpr std::uint32_t kIoShortRead = 0x10000000;
// Multimedia close flag: the WAVE was opened on a handle it does not own.
inline constexpr std::uint32_t kWaveKeepsHandle = 0x10;
// Stream flag: a streaming player drives the conversion itself.
inline constexpr std::uint32_t kStreamDrivesConversion = 1;

using IoCallback = void (*)(std::uint32_t status, IoRequest* request);

struct IoRequest {
  std::uint32_t operation = 0;
  std::uint32_t mode = 0;  // 0 synchronous, 1 asynchronous
  std::string name;
  void* buffer = nullptr;  // a whole-file read points it into whole_file
  IoCallback callback = nullptr;
  void* user = nullptr;
  void* file = nullptr;  // the back-end's handle; null is none
  // The back-end the handle belongs to; null: the selected one.
  core::FileBackend* backend = nullptr;
  std::uint32_t count = 0;
  std::int32_t position = 0;
  IoRequest* parent = nullptr;
  // Bytes read from the file; for a compressed WAVE these are source bytes, and
  // count becomes the decoded bytes the read delivered.
  std::uint32_t transferred = 0;
  WaveReader* wave = nullptr;
  std::uint32_t wave_close_flags = 0;
  void* wave_buffer = nullptr;
  std::uint32_t wave_buffer_size = 0;
  AcmConversion* conversion = nullptr;
  std::uint32_t stream_flags = 0;
  // The bytes of a whole-file read, owned by the request until the caller clears it.
  std::vector<std::uint8_t> whole_file;
  // Queued without waking the file thread, which runs it on its next wake: another
  // request, a flush, or its poll every kIoPollMs. A sound tick queues its streaming
  // work so: waking the thread from inside the tick cost more than the tick's work.
  bool quiet = false;
};

}  // namespace tympan
