#pragma once
// The decision-script host for a test while it lives: memory from malloc, files by name
// through the data-file locator (or as given when the locator knows none), an optional
// random source, then every script and handler unloaded and the host forgotten.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/data_files.h"
#include "core/qsp.h"

namespace support {

class ScopedQspHost {
 public:
  explicit ScopedQspHost(std::function<int(int handler_id)> random = nullptr) {
    qSP_Callbacks host;
    host.MemAlloc = [](std::size_t n) { return std::malloc(n); };
    host.MemFree = [](void* p) { std::free(p); };
    host.FileSize = [](const char* name) -> std::int64_t {
      std::ifstream in(PathOf(name), std::ios::binary | std::ios::ate);
      return in ? std::int64_t(in.tellg()) : 0;
    };
    host.FileLoadAt = [](const char* name, void* to, std::size_t capacity) {
      std::ifstream in(PathOf(name), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      if (!in.good() && !in.eof()) return 0;
      if (bytes.size() > capacity) return 0;
      std::memcpy(to, bytes.data(), bytes.size());
      return 1;
    };
    host.Random = std::move(random);
    qSP_setup(host);
  }
  ~ScopedQspHost() { qSP_shutdown(); }
  ScopedQspHost(const ScopedQspHost&) = delete;
  ScopedQspHost& operator=(const ScopedQspHost&) = delete;

 private:
  static std::string PathOf(const char* name) {
    std::string path;
    return core::DataFileLocator::ResolvePath(name, path) ? path : std::string(name);
  }
};

}  // namespace support
