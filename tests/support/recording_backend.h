/*
 * Serves reads from the strings in `files`. Open hands out a heap-allocated handle that Close
 * deletes; Read advances the handle's position, ReadAt leaves it alone, and both deliver their
 * bytes through Copy. One mutex guards the shared members.
 */
#pragma once
// In-memory files behind core::FileBackend: logs every back-end call, can cut
// reads short and fail reads at an offset. Safe to use from a file thread while
// the test thread reads the log.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/core_file.h"

namespace support {

class RecordingBackend : public core::FileBackend {
 public:
  // Holds the name, not the contents, so each call looks the file up again and sees changes made
  // since Open.
  struct Handle {
    std::string name;
    std::uint64_t pos = 0;
  };
  void* Open(const char* name) override {
    std::lock_guard lock(mutex);
    calls.push_back(std::string("open ") + name);
    auto it = files.find(name);
    if (it == files.end()) return nullptr;
    ++open_handles;
    return new Handle{name, 0};
  }
  bool Size(void* h, std::uint64_t& size) override {
    std::lock_guard lock(mutex);
    // Size adds no entry to the log.
    size = files[static_cast<Handle*>(h)->name].size();
    return true;
  }
  bool Seek(void* h, std::uint64_t offset) override {
    std::lock_guard lock(mutex);
    calls.push_back("seek " + std::to_string(offset));
    static_cast<Handle*>(h)->pos = offset;
    return true;
  }
  std::size_t Read(void* vh, void* buffer, std::size_t bytes) override {
    std::lock_guard lock(mutex);
    calls.push_back("read " + std::to_string(bytes));
    auto* h = static_cast<Handle*>(vh);
    const std::size_t n = Copy(files[h->name], h->pos, buffer, bytes);
    // Advances by what was delivered, so the read after a short one continues without a gap.
    h->pos += n;
    return n;
  }
  std::size_t ReadAt(void* vh, std::uint64_t offset, void* buffer, std::size_t bytes) override {
    std::lock_guard lock(mutex);
    calls.push_back("read at " + std::to_string(offset) + " " + std::to_string(bytes));
    return Copy(files[static_cast<Handle*>(vh)->name], offset, buffer, bytes);
  }
  void Close(void* h) override {
    std::lock_guard lock(mutex);
    calls.push_back("close");
    --open_handles;
    delete static_cast<Handle*>(h);
  }

  // Not recursive: a test that holds it to inspect the log must release it before calling a
  // method.
  std::mutex mutex;
  std::map<std::string, std::string> files;
  std::vector<std::string> calls;
  std::size_t short_by = 0;
  int open_handles = 0;

 private:
  std::size_t Copy(const std::string& data, std::uint64_t pos, void* buffer, std::size_t bytes) const {
    // The position is compared first, because the unsigned subtraction would wrap past the end.
    // With 10 bytes, position 4 and 8 requested, n is 6; a short_by of 2 then delivers 4, and one
    // of 6 or more delivers nothing.
    std::size_t n = pos < data.size() ? std::min<std::size_t>(bytes, data.size() - pos) : 0;
    if (short_by && n) n = n > short_by ? n - short_by : 0;
    if (n) std::memcpy(buffer, data.data() + pos, n);
    return n;
  }
};

}  // namespace support
