#pragma once
// AcmConverter and AcmConversion: progressive decompression of compressed WAVE
// data to 16-bit PCM. A first part is converted when a read starts, the rest one
// second of source at a time on the 16 ms sound ticks, by the converter
// (background) or by the streaming player that owns the data. One conversion
// per format tag is active at a time.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/wave_format.h"

namespace platform {
class WaveDecoder;
}

namespace tympan {

struct IoRequest;
class AcmConversion;
class AcmConverter;

struct AcmEntry {
  std::uint32_t format_tag;
  std::uint32_t chunks_per_second;
  std::uint32_t period;  // ticks between background steps
  std::uint32_t first_part_max;
  std::uint32_t stream_read_max;
  AcmConversion* active;
};

class AcmConversion {
 public:
  AcmConversion(AcmConverter* converter, AcmEntry* entry, IoRequest* request, const platform::WaveFormat& source);
  ~AcmConversion();
  AcmConversion(const AcmConversion&) = delete;
  AcmConversion& operator=(const AcmConversion&) = delete;

  // Bytes of one direction for bytes of the other; 0 for 0 or when unknown.
  std::uint32_t SourceSize(std::uint32_t dest_bytes) const;
  std::uint32_t DestSize(std::uint32_t source_bytes) const;
  std::uint32_t ReadLimit(std::uint32_t bytes) const;
  // Takes the tag's active place (-1 when another conversion holds it, or the tag cannot be decoded).
  std::int32_t Open();
  // Starts a read run over source_buffer[0, source_total) into dest: the first part.
  std::int32_t ConvertFirst(std::uint32_t* produced_now);
  // One later step; the ticks to wait, or -1 when finished or without request.
  std::int32_t ConvertNext();
  // Frees the conversion unless a streaming player still drives it.
  void Release();
  // Sets up a read run of source bytes into dest with room for requested bytes;
  // the sound carried over from the previous run goes first.
  void Reset(std::uint8_t* dest, std::uint32_t requested_bytes);
  // Decoded bytes of the previous run that did not fit its read; dropped by a
  // seek, with the decoder, which the next run then starts afresh.
  std::uint32_t carried_bytes() const { return static_cast<std::uint32_t>(carry.size()); }
  void DropCarry();

  std::uint32_t reserved = 0;
  std::uint32_t source_total = 0;
  std::uint32_t requested = 0;
  std::uint32_t converted = 0;
  std::uint32_t source_chunk = 0;
  std::uint32_t dest_chunk = 0;
  std::vector<std::uint8_t> source_buffer;
  // A run decodes whole source blocks; what its read had no room for waits here.
  std::vector<std::uint8_t> carry;
  std::uint8_t* destination = nullptr;
  std::uint32_t first_delivered = 0;
  std::uint32_t produced = 0;
  std::uint32_t countdown = 0;
  std::uint32_t background = 1;
  AcmEntry* entry;
  std::unique_ptr<platform::WaveDecoder> stream;
  platform::WaveFormat source_format;
  platform::WaveFormat dest_format;
  IoRequest* request;
  AcmConverter* converter;

 private:
  std::uint32_t StepSize() const;
  std::uint32_t SamplesPerBlock() const;
  std::int32_t Step(std::uint32_t source_bytes);
};

class AcmConverter {
 public:
  AcmConverter();
  ~AcmConverter();
  AcmConverter(const AcmConverter&) = delete;
  AcmConverter& operator=(const AcmConverter&) = delete;

  AcmEntry* FindEntry(std::uint32_t format_tag);
  // Puts the conversion in front of the background list.
  void Add(AcmConversion* conversion);
  // Unlinks the conversion and releases it.
  void Remove(AcmConversion* conversion);
  // Releases every listed conversion.
  void Clear();
  // One tick: every listed conversion counts down and steps at 0.
  void Tick();
  bool Listed(const AcmConversion* conversion) const;
  void Unlink(AcmConversion* conversion);

  AcmEntry entries[4];
  std::vector<AcmConversion*> background;  // front first
  std::uint32_t ticks = 0;
};

}  // namespace tympan
