#include "opal3d/names.h"

#include <cstring>

namespace opal3d {

uint32_t NameHash(const char* name) {
  uint32_t h = 0;
  for (const char* p = name; *p; ++p) {
    // Bytes are taken as signed whatever the platform's char is: stored ids were
    // computed that way, so 0x80..0xFF add c - 256.
    int32_t c = static_cast<int8_t>(static_cast<uint8_t>(*p));
    h = (h << 4) + static_cast<uint32_t>(c);
    uint32_t g = h & 0xF0000000u;
    if (g) {
      h ^= g >> 24;
      h ^= g;
    }
  }
  return h;
}

uint32_t NameToUid(const char* name) { return NameHash(name); }

void tNamedEntity::SetName(const char* name) {
  uid_ = NameHash(name);
  std::memset(name_, 0, sizeof name_);
  std::strncpy(name_, name, sizeof name_ - 1);
}

}  // namespace opal3d
