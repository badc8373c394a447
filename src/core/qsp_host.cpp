#include "core/qsp_host.h"

#include <cstring>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/random.h"

namespace core {

qSP_Callbacks CoreQspHost() {
  qSP_Callbacks host;
  host.MemAlloc = [](std::size_t bytes) -> void* { return g_CoreHeap ? g_CoreHeap->Alloc(bytes) : nullptr; };
  host.MemFree = [](void* block) {
    if (g_CoreHeap) g_CoreHeap->Free(block);
  };
  host.FileSize = [](const char* name) -> std::int64_t {
    const std::uint64_t size = QueryFileSize(name);
    return size > 0x7FFFFFFF ? 0 : std::int64_t(size);
  };
  // The file is loaded into a buffer of its own size as it is now and copied
  // only when it still fits: a file that grew since FileSize fails instead of
  // overrunning the script's block.
  host.FileLoadAt = [](const char* name, void* destination, std::size_t capacity) -> int {
    std::uint64_t size = 0;
    void* buffer = LoadWholeFile(name, nullptr, &size);
    if (!buffer) return 0;
    const bool fits = size <= capacity;
    if (fits) std::memcpy(destination, buffer, std::size_t(size));
    g_CoreHeap->Free(buffer);
    return fits ? 1 : 0;
  };
  host.Random = [](int) { return static_cast<int>(Random() & 0x7FFF); };
  return host;
}

}  // namespace core
