/*
 * Walks zero-terminated strings byte by byte to compare, copy, search and read numbers. The
 * compare functions take bytes as signed, the copy functions return lengths so that concatenation
 * can chain them, and the number reader returns its end position so that a caller can continue
 * from there. Callers supply destinations large enough for the result.
 */
#include "core/str.h"

namespace core {

int CharToUpper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
int CharToLower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

int StrCompare(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int ca = static_cast<signed char>(*a), cb = static_cast<signed char>(*b);
    if (ca != cb || ca == 0) return ca - cb;
  }
}

// Both bytes are folded to lower case, so '_' (95) sorts before 'A' (97 once folded), unlike in
// the exact compare.
int StrCompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int ca = CharToLower(static_cast<signed char>(*a)), cb = CharToLower(static_cast<signed char>(*b));
    if (ca != cb || ca == 0) return ca - cb;
  }
}

std::size_t StrCopy(char* dst, const char* src) {
  std::size_t n = 0;
  while ((dst[n] = src[n]) != 0) ++n;
  return n;
}

std::size_t StrConcat(char* dst, const char* a, const char* b) {
  const std::size_t la = StrCopy(dst, a);
  // The second copy starts on the first one's terminator. dst may be a itself but not b, which the
  // first copy would overwrite.
  return la + StrCopy(dst + la, b);
}

std::size_t StrLength(const char* s) {
  if (!s) return 0;
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

std::size_t StrCopyN(char* dst, const char* src, std::size_t n) {
  std::size_t i = 0;
  for (; i < n && src[i]; ++i) dst[i] = src[i];
  const std::size_t len = i;
  for (; i < n; ++i) dst[i] = 0;
  return len;
}

std::size_t StrUpper(char* s) {
  std::size_t n = 0;
  for (; s[n]; ++n) s[n] = static_cast<char>(CharToUpper(static_cast<unsigned char>(s[n])));
  return n;
}

const char* StrFindChar(const char* s, int c) {
  for (; *s; ++s) {
    if (*s == static_cast<char>(c)) return s;
  }
  return nullptr;
}

char* StrFindChar(char* s, int c) {
  return const_cast<char*>(StrFindChar(static_cast<const char*>(s), c));
}

const char* ParseInt(std::int32_t* out, const char* text) {
  if (!out || !text) return nullptr;
  *out = 0;
  // One unsigned comparison per digit test: the league loader parses every field of a
  // save through here.
  const auto digit = [](char c) { return static_cast<std::uint32_t>(c - '0') < 10u; };
  while (!digit(*text) && *text != '-' && *text) ++text;
  if (!*text) return nullptr;
  const bool negative = *text == '-';
  if (negative) ++text;
  // Accumulate unsigned so an overlong number wraps instead of overflowing.
  std::uint32_t value = 0;
  // Characters below '0' wrap to large unsigned values, so the single comparison also ends the
  // loop on them and on the terminator.
  for (std::uint32_t d; (d = static_cast<std::uint32_t>(*text - '0')) < 10u; ++text) value = value * 10u + d;
  // For "-5" the value 5 becomes 0xFFFFFFFB, which reads as -5.
  if (negative) value = 0u - value;
  *out = static_cast<std::int32_t>(value);
  return text;
}

}  // namespace core
