#pragma once
// Stand-ins for core-library services the league uses until the core library
// provides them; each is replaced by the core's own function when it lands.
#include <cstdint>

namespace league {

// Skips to the first digit or minus sign, reads an optional minus and the digits as
// a signed decimal (wrapping on overflow) into out; a text without digits gives 0.
// Returns the position after the number, or null (out unchanged) for a null text.
const char* ParseInt(std::int32_t* out, const char* text);

}  // namespace league
