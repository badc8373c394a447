// qSP scripts from outside: a script is checked whole at load, so every call
// of every section must then run inside the image, with any decisions and any
// Random results. Seeds: the compiled .gam fixtures and scripts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/qsp.h"

namespace {

std::vector<std::uint8_t> g_file;
std::uint32_t g_state = 1;

std::uint32_t Next() {
  g_state ^= g_state << 13;
  g_state ^= g_state >> 17;
  g_state ^= g_state << 5;
  return g_state;
}

void SetUp() {
  qSP_Callbacks host;
  host.MemAlloc = [](std::size_t n) { return std::malloc(n); };
  host.MemFree = [](void* p) { std::free(p); };
  host.FileSize = [](const char*) { return std::int64_t(g_file.size()); };
  host.FileLoadAt = [](const char*, void* dest, std::size_t capacity) {
    if (g_file.size() > capacity) return 0;
    std::memcpy(dest, g_file.data(), g_file.size());
    return 1;
  };
  host.Print = [](const char* text) {
    volatile std::size_t length = std::strlen(text);
    (void)length;
  };
  host.Random = [](int) { return static_cast<int>(Next()); };
  qSP_setup(host);
  // Handlers for the ids the game uses and a few more; other ids reach the
  // default handler, which prints.
  for (int id : {0, 1, 2, 3, 4}) {
    qSP_sethandler(id, [](int, std::span<const std::uint8_t> payload) {
      std::uint32_t sum = 0;
      for (std::uint8_t b : payload) sum += b;
      return int((sum ^ Next()) & 1);
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = (SetUp(), true);
  (void)ready;
  g_file.assign(data, data + size);
  g_state = 0x9E3779B9u ^ std::uint32_t(size);
  for (std::size_t i = 0; i < size && i < 64; ++i) g_state = g_state * 31u + data[i] + 1u;
  if (g_state == 0) g_state = 1;

  const int handle = qSP_addscript("fuzz.gam", [](int, std::int32_t, int, std::int32_t) { return int(Next() & 1); });
  if (handle == 0) return 0;
  const qSP_Script* script = qSP_findscript(handle);
  // The sections chain by their sizes; the load check has proven the chain.
  std::int32_t count = 0;
  std::memcpy(&count, script->image + 8, 4);
  std::size_t offset = 12;
  for (std::int32_t s = 0; s < count; ++s) {
    std::uint32_t section_size = 0;
    std::int32_t id = 0;
    std::memcpy(&section_size, script->image + offset, 4);
    std::memcpy(&id, script->image + offset + 4, 4);
    for (int repeat = 0; repeat < 3; ++repeat) qSP_call(handle, id, std::int32_t(Next() % 16));
    offset += section_size;
  }
  qSP_delscript(handle);
  return 0;
}
