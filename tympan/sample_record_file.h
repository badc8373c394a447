#pragma once
// The bytes of a sound set on disk: the 8-byte header every sound file starts
// with, the output-format record of "qsgio.wap", and a bank file's sample
// chunk with its 56-byte sample records. The device reads them and tymbank
// writes them, each field by field at its documented offset.
#include <cstdint>

#include "core/byte_io.h"
#include "platform/sound/wave_format.h"

namespace tympan {

struct Sample;

// File types in the first word of a sound file.
inline constexpr std::uint32_t kSoundFileOutputFormat = 1;
inline constexpr std::uint32_t kSoundFileBank = 2;
inline constexpr std::uint32_t kSoundFileHeaderBytes = 8;

// The output-format record after the header: 72 bytes, of which four fields are read.
inline constexpr std::uint32_t kOutputFormatRecordBytes = 72;
inline constexpr std::uint32_t kOutputFormatFileBytes = kSoundFileHeaderBytes + kOutputFormatRecordBytes;
struct OutputFormatRecord {
  std::uint32_t flags = 0;  // 0x02 hardware voices wanted, 0x10 output in 3D
  std::uint16_t channels = 2;
  std::uint32_t rate = 22050;
  std::uint16_t bits = 16;

  // Reads the 72 bytes after the header; false when they are not all there.
  bool Read(core::ByteReader& in);
  // Writes the whole file: header and record, every unread byte 0.
  void WriteFile(core::ByteWriter& out) const;
};

// A bank file: the header, a 36-byte bank header, then chunks of {u32 type,
// u32 end}, the next chunk starting at end + 44.
inline constexpr std::uint32_t kBankHeaderBytes = 36;
inline constexpr std::uint32_t kFirstChunkOffset = kSoundFileHeaderBytes + kBankHeaderBytes;
inline constexpr std::uint32_t kChunkHeaderBytes = 8;
inline constexpr std::uint32_t kChunkEndBias = 44;
inline constexpr std::uint32_t kChunkTypes = 16;
inline constexpr std::uint32_t kChunkSamples = 3;
// A sample chunk starts with 16-byte descriptors; the device reads descriptor 1.
inline constexpr std::uint32_t kSampleDescriptorBytes = 16;
inline constexpr std::uint32_t kSampleDescriptors = 2;
inline constexpr int kBankLevels = 4;

struct SampleDescriptor {
  std::uint32_t unused = 0;
  std::uint32_t level = 0;
  std::uint32_t table_offset = 0;  // absolute, in the file
  std::uint32_t table_bytes = 0;
  void Read(core::ByteReader& in);
  void Write(core::ByteWriter& out) const;
};

// One 56-byte sample record as it lies in a bank file.
inline constexpr std::uint32_t kSampleRecordBytes = 56;
struct SampleRecordFile {
  platform::WaveFormat format;  // 18 bytes; the extra size is stored, extra bytes are not
  std::uint16_t extra_size = 0;
  std::uint16_t not_resident = 0;
  std::uint32_t level = 0;        // bits 24 and 25
  std::uint32_t data_offset = 0;  // absolute, in the file
  std::uint32_t data_size = 0;
  std::uint32_t buffer = 0;  // in memory elsewhere; 0 in the file
  std::uint32_t flags = 0;   // 0x10 3D, 0x02 hardware
  float reference_distance = 1.0f;
  std::uint8_t sample_class = 0;
  std::uint8_t in_use = 0;
  std::uint8_t loop = 0;
  std::uint8_t envelope_mode = 0;
  std::uint8_t attack_steps = 0;
  std::uint8_t decay_steps = 0;
  std::uint16_t release_steps = 0;
  std::uint16_t sustain_level = 0;
  std::uint16_t unused = 0;

  void Read(core::ByteReader& in);
  void Write(core::ByteWriter& out) const;
  // The runtime sample of the record, with no buffer and no data yet.
  void ToSample(Sample& sample) const;
};

// The bank level a sound id or a level word names.
inline constexpr std::uint32_t LevelOf(std::uint32_t id_or_word) { return (id_or_word >> 24) & 3; }
inline constexpr std::uint32_t LevelWord(std::uint32_t level) { return (level & 3) << 24; }

}  // namespace tympan
