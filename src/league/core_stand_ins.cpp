/*
 * Reads a decimal out of text and returns where it stopped, so one call can continue from the
 * last.
 */
#include "league/core_stand_ins.h"

namespace league {

const char* ParseInt(std::int32_t* out, const char* text) {
  if (!text) return nullptr;
  *out = 0;
  while (*text && *text != '-' && (*text < '0' || *text > '9')) ++text;
  bool negative = false;
  if (*text == '-') {
    negative = true;
    ++text;
  }
  // Unsigned, so overflow wraps instead of being undefined.
  std::uint32_t value = 0;
  while (*text >= '0' && *text <= '9') {
    value = value * 10u + static_cast<std::uint32_t>(*text - '0');
    ++text;
  }
  *out = static_cast<std::int32_t>(negative ? 0u - value : value);
  return text;
}

}  // namespace league
