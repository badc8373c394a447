/*
 * Fetches the desktop's text from SDL as UTF-8 and turns it into single-byte Windows-1252. The
 * conversion decodes one sequence at a time and maps each code point through ToWindows1252; what
 * cannot be mapped is dropped without a substitute.
 */
#include "platform/clipboard.h"

#include <SDL.h>

#include <cstdint>

namespace platform {

namespace {

// Windows-1252 bytes 0x80-0x9F and the characters they stand for; 0 marks the five
// unassigned bytes.
constexpr char32_t kHighCodes[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Gives -1 for a character without a code, which includes U+0080 to U+009F themselves.
int ToWindows1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kHighCodes[i] != 0 && kHighCodes[i] == c) return 0x80 + i;
  return -1;
}

}  // namespace

std::string Utf8ToWindows1252(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    int length = lead < 0x80             ? 1
                 : (lead & 0xE0) == 0xC0 ? 2
                 : (lead & 0xF0) == 0xE0 ? 3
                 : (lead & 0xF8) == 0xF0 ? 4
                                         : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
      ++i;  // a stray or cut sequence byte
      continue;
    }
    // The shift keeps the lead byte's payload bits: E2 82 AC starts as 2 and grows to 0x20AC,
    // which maps to byte 0x80.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool ok = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(utf8[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (next & 0x3F);
    }
    if (!ok) {
      // Skips only the lead, so the byte that broke the sequence is decoded afresh: C3 41 still
      // yields 41.
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(length);
    const int code = ToWindows1252(c);
    if (code >= 0) out.push_back(static_cast<char>(code));
  }
  return out;
}

std::string Clipboard::GetText() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return {};
  char* text = SDL_GetClipboardText();
  if (!text) return {};
  std::string out = Utf8ToWindows1252(text);
  SDL_free(text);
  return out;
}

}  // namespace platform
