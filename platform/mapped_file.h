#pragma once
// A whole file mapped read-only into memory (mmap, PROT_READ, MAP_PRIVATE).
// Missing, empty and unreadable files give no mapping; so do files of 4 GiB or more,
// since the art formats count sizes in 32 bits.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the file at path (used as given); returns the view or null.
  const uint8_t* Open(const std::string& path);
  // Harmless when closed.
  void Close();
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

  static constexpr uint64_t kMaxSize = 0xFFFFFFFFull;

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace platform
