// Language-table images from outside: registration must refuse what it cannot
// use, and every lookup in a registered table must stay inside the image.
// Seeds: the .lan files under build/<preset>/data/langh/.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/language_tables.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (platform::SetLogQuiet(true), true);
  (void)quiet;
  // An exact-size copy, so reads past the end are caught.
  std::vector<std::uint8_t> image(data, data + size);
  core::LanguageTables::Create(1);
  core::LanguageTables* tables = core::LanguageTables::Get();
  if (tables->AddTable(image.data(), image.size())) {
    // Look up every id the entry table names, plus a few that are likely absent.
    std::int32_t count = 0;
    std::memcpy(&count, image.data() + 8, 4);
    for (std::int32_t i = 0; i < count && i < 4096; ++i) {
      std::uint32_t id = 0;
      std::memcpy(&id, image.data() + 12 + 8 * std::size_t(i), 4);
      const char* text = core::LookupTranslation(id);
      volatile std::size_t length = std::strlen(text);
      (void)length;
    }
    for (std::uint32_t id : {0u, 1u, 0xFFFFFFFFu}) core::LookupTranslation(id);
    tables->RemoveTable(image.data());
  }
  core::LanguageTables::Destroy();
  return 0;
}
