#pragma once
// CheckError: the engine's fatal check. When the condition is zero the non-null strings
// are joined (at most 255 characters) into a box captioned "Error" with OK and Cancel;
// Cancel ends the process with exit code -5, OK returns and the caller goes on.
#include <cstddef>

// Longest message the box shows; longer texts are cut.
constexpr std::size_t kCheckErrorMaxText = 255;

void CheckError(int condition, const char* s1 = nullptr, const char* s2 = nullptr, const char* s3 = nullptr,
                const char* s4 = nullptr, const char* s5 = nullptr);
