/*
 * Gives a read-only view of a whole regular file, backed by a heap copy for small files and by a
 * mapping for larger ones. Open fills data_ and size_ in both cases, and read_ is set only for the
 * copy, which is how Close knows whether to free or to unmap.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Reads exactly size bytes from the start of fd; false on an error or a file that shrank.
bool ReadAll(int fd, uint8_t* out, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::read(fd, out + done, size - done);
    // A signal can interrupt the read before any byte arrives; that is a retry, not a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

MappedFile::~MappedFile() { Close(); }

const uint8_t* MappedFile::Open(const std::string& path) {
  // The previous view ends here, even if the new file then fails to open.
  Close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<uint64_t>(st.st_size) > kMaxSize) {
    ::close(fd);
    return nullptr;
  }
  size_t size = static_cast<size_t>(st.st_size);
  // 65536 bytes are still read; 65537 are mapped.
  if (size <= kReadLimit) {
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    const bool read = ReadAll(fd, bytes.get(), size);
    ::close(fd);
    if (!read) return nullptr;
    read_ = std::move(bytes);
    data_ = read_.get();
    size_ = size;
    return data_;
  }
  void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);  // the mapping keeps the file
  if (view == MAP_FAILED) return nullptr;
  data_ = static_cast<const uint8_t*>(view);
  size_ = size;
  return data_;
}

void MappedFile::Close() {
  if (read_) {
    read_.reset();
  } else if (data_) {
    ::munmap(const_cast<uint8_t*>(data_), size_);
  }
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform
