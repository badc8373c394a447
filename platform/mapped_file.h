#pragma once
// A whole file's bytes, read-only, for as long as it stays open. Files up to kReadLimit
// bytes are read into memory: mapping a small file (a face picture, a region list) costs
// more in the mapping, its first-touch fault and its unmapping than the read itself.
// Larger files are mapped (mmap, PROT_READ, MAP_PRIVATE). Missing, empty and unreadable
// files give no view; so do files of 4 GiB or more, since the art formats count sizes
// in 32 bits.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Opens the file at path (used as given); returns the view or null.
  const uint8_t* Open(const std::string& path);
  // Harmless when closed.
  void Close();
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

  static constexpr uint64_t kMaxSize = 0xFFFFFFFFull;
  // The largest file read rather than mapped.
  static constexpr size_t kReadLimit = 64 * 1024;

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::unique_ptr<uint8_t[]> read_;  // the bytes of a file read, not mapped
};

}  // namespace platform
