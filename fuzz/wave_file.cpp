// Bytes as a WAVE file: OpenWave, ReadWave in pieces (PCM, or compressed data
// decoded run by run as a streaming player reads it, and whole with the
// background ticks), then CloseWave; also the same bytes as a WAVE embedded in an
// open host file at an offset.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/core_file.h"
#include "tympan/acm_converter.h"
#include "tympan/io_service.h"

namespace {

// One in-memory file, "f.wav", over the input's exact copy.
class InputBackend : public core::FileBackend {
 public:
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  int handle = 0;
  void* Open(const char*) override { return &handle; }
  bool Size(void*, std::uint64_t& out) override {
    out = size;
    return true;
  }
  bool Seek(void*, std::uint64_t offset) override {
    position = offset;
    return true;
  }
  std::size_t Read(void* h, void* buffer, std::size_t bytes) override {
    const std::size_t n = ReadAt(h, position, buffer, bytes);
    position += n;
    return n;
  }
  std::size_t ReadAt(void*, std::uint64_t offset, void* buffer, std::size_t bytes) override {
    if (offset >= size) return 0;
    const std::size_t n = std::min<std::size_t>(bytes, size - offset);
    std::memcpy(buffer, data + offset, n);
    return n;
  }
  void Close(void*) override {}

 private:
  std::uint64_t position = 0;
};

void ReadAll(tympan::IoService& service, tympan::IoRequest& r, bool runs) {
  platform::WaveFormat format;
  if (service.OpenWave(&r, &format) != 0) return;
  const std::uint32_t total = std::min<std::uint32_t>(r.count, 1u << 22);
  std::vector<std::uint8_t> out(std::max<std::uint32_t>(total, 1));
  if (runs) {
    r.stream_flags = tympan::kStreamDrivesConversion;
    for (int i = 0; i < 64; ++i) {
      r.operation = tympan::kIoWaveRead;
      r.buffer = out.data();
      r.count = std::min<std::uint32_t>(total, 4096);
      service.ReadWave(&r);
      if (r.transferred == 0) break;
    }
    r.stream_flags = 0;
  } else {
    r.operation = tympan::kIoWaveRead;
    r.buffer = out.data();
    r.count = total;
    service.ReadWave(&r);
    for (int tick = 0; r.conversion && tick < 200; ++tick) service.TickConversions();
  }
  service.CloseWave(&r);
  // A conversion that did not finish stays with its request, whose owner releases it.
  if (r.conversion) r.conversion->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  std::vector<std::uint8_t> bytes(data, data + size);
  static InputBackend backend;
  backend.data = bytes.data();
  backend.size = bytes.size();
  core::InitFileSystem(&backend);
  static tympan::IoService service;
  for (bool runs : {false, true}) {
    tympan::IoRequest r;
    r.name = "f.wav";
    ReadAll(service, r, runs);
  }
  // Embedded at an offset given by the first byte, on the host's handle.
  tympan::IoRequest embedded;
  embedded.file = &backend.handle;
  embedded.operation = tympan::kIoWaveOpenAt;
  embedded.position = size ? data[0] : 0;
  ReadAll(service, embedded, false);
  return 0;
}
