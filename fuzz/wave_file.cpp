// Bytes as a WAVE file: OpenWave, ReadWave in pieces (PCM, or compressed data
// decoded run by run as a streaming player reads it, and whole with the
// background ticks), then CloseWave; also the same bytes as a WAVE embedded in an
// open host file at an offset. ADPCM blocks decode independently, so the runs
// of 4,096 bytes put together must equal the whole read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/core_file.h"
#include "platform/log.h"
#include "platform/sound/wave_decoder.h"
#include "tympan/acm_converter.h"
#include "tympan/io_service.h"

namespace {


struct Decoded {
  bool opened = false;
  bool finished = false;  // the whole read's conversion ran to its end
  bool adpcm = false;
  std::vector<std::uint8_t> bytes;
};

Decoded ReadAll(tympan::IoService& service, tympan::IoRequest& r, bool runs) {
  Decoded d;
  platform::WaveFormat format;
  if (service.OpenWave(&r, &format) != 0) return d;
  d.opened = true;
  if (r.conversion) {
    const std::uint16_t tag = r.conversion->source_format.format_tag;
    d.adpcm = tag == platform::kWaveFormatMsAdpcm || tag == platform::kWaveFormatImaAdpcm;
  }
  const std::uint32_t total = std::min<std::uint32_t>(r.count, 1u << 22);
  if (runs) {
    std::uint8_t part[4096];
    r.stream_flags = tympan::kStreamDrivesConversion;
    for (int i = 0; i < 64; ++i) {
      r.operation = tympan::kIoWaveRead;
      r.buffer = part;
      r.count = sizeof part;
      service.ReadWave(&r);
      if (r.count == 0) break;
      d.bytes.insert(d.bytes.end(), part, part + r.count);
    }
    r.stream_flags = 0;
  } else {
    d.bytes.resize(std::max<std::uint32_t>(total, 1));
    r.operation = tympan::kIoWaveRead;
    r.buffer = d.bytes.data();
    r.count = total;
    service.ReadWave(&r);
    for (int tick = 0; r.conversion && tick < 200; ++tick) service.TickConversions();
    d.finished = r.conversion == nullptr;
  }
  service.CloseWave(&r);
  // A conversion that did not finish stays with its request, whose owner releases it.
  if (r.conversion) r.conversion->Release();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (platform::SetLogQuiet(true), true);
  (void)quiet;
  if (size > 1 << 20) return 0;
  std::vector<std::uint8_t> bytes(data, data + size);
  // One in-memory file, "f.wav", over the input's exact copy.
  static core::MemoryFileBackend backend;
  backend.SetBytes(bytes.data(), bytes.size());
  core::InitFileSystem(&backend);
  static tympan::IoService service;
  tympan::IoRequest whole_request;
  whole_request.name = "f.wav";
  const Decoded whole = ReadAll(service, whole_request, false);
  tympan::IoRequest runs_request;
  runs_request.name = "f.wav";
  const Decoded runs = ReadAll(service, runs_request, true);
  if (whole.opened != runs.opened) std::abort();
  // Both are the one decoded sound cut short: the runs after 64, the whole read at
  // the room its open announced.
  const std::size_t common = std::min(runs.bytes.size(), whole.bytes.size());
  if (whole.adpcm && whole.finished &&
      !std::equal(runs.bytes.begin(), runs.bytes.begin() + common, whole.bytes.begin()))
    std::abort();
  // Embedded at an offset given by the first byte, on the host's handle.
  tympan::IoRequest embedded;
  embedded.file = backend.Open("f.wav");
  embedded.operation = tympan::kIoWaveOpenAt;
  embedded.position = size ? data[0] : 0;
  ReadAll(service, embedded, false);
  return 0;
}
