#pragma once
// WaveReader: an open RIFF WAVE inside a file, found by walking its chunks
// within the file's bounds from a base position. It keeps its own position in
// the data chunk and reads by absolute offset, so a WAVE embedded in another
// open file never moves that file's position.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound/wave_format.h"

namespace core {
class FileBackend;
}

namespace tympan {

class WaveReader {
 public:
  // Null, with the reason in error, when the bytes at base are not a usable
  // WAVE: not "RIFF"/"WAVE", a chunk header outside the file, "fmt " shorter
  // than 16 bytes or with extra bytes past its chunk, no "data".
  static std::unique_ptr<WaveReader> Open(core::FileBackend& backend, void* file, bool owns_file, std::uint64_t base,
                                          std::string* error);
  ~WaveReader();
  WaveReader(const WaveReader&) = delete;
  WaveReader& operator=(const WaveReader&) = delete;

  // Reads from the current position, never past the data chunk; returns the bytes read.
  std::uint32_t Read(void* out, std::uint32_t bytes);
  // Moves to an absolute file offset, clamped to the data chunk.
  void SeekAbsolute(std::uint64_t offset);

  const platform::WaveFormat& format() const { return format_; }
  std::uint64_t data_offset() const { return data_offset_; }
  std::uint32_t data_size() const { return data_size_; }
  std::uint32_t position() const { return position_; }
  bool owns_file() const { return owns_file_; }
  void* file() const { return file_; }

 private:
  WaveReader(core::FileBackend& backend, void* file, bool owns_file)
      : backend_(backend), file_(file), owns_file_(owns_file) {}

  core::FileBackend& backend_;
  void* file_;
  bool owns_file_;
  platform::WaveFormat format_;
  std::uint64_t data_offset_ = 0;
  std::uint32_t data_size_ = 0;
  std::uint32_t position_ = 0;  // within the data chunk
};

}  // namespace tympan
