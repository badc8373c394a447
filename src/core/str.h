#pragma once
// Small string routines on zero-terminated byte strings, used in place of the
// standard library's. None allocates. Case mapping touches only the 26 ASCII
// letters; bytes 128 and above are left as they are.
#include <cstddef>
#include <cstdint>

namespace core {

// Byte-wise compare with each byte taken as signed 8-bit: bytes 128..255 sort
// before ASCII. Returns a's byte minus b's byte where they first differ.
int StrCompare(const char* a, const char* b);
int StrCompareNoCase(const char* a, const char* b);
// Copies with the terminator; returns the characters copied.
std::size_t StrCopy(char* dst, const char* src);
// dst = a + b; returns the length of the result.
std::size_t StrConcat(char* dst, const char* a, const char* b);
// 0 for a null pointer.
std::size_t StrLength(const char* s);
// Copies at most n characters, zero-filling the rest of the n bytes when the
// source is shorter; writes no terminator when the source has n or more.
std::size_t StrCopyN(char* dst, const char* src, std::size_t n);
std::size_t StrUpper(char* s);
// First occurrence of c, or null; the terminator itself is never found.
const char* StrFindChar(const char* s, int c);
char* StrFindChar(char* s, int c);
int CharToUpper(int c);
int CharToLower(int c);
// Skips to the first digit or '-', reads an optionally signed decimal number
// into *out and returns the position after it; null (and *out = 0) when the text
// holds no number. Values past the 32-bit range wrap modulo 2^32.
const char* ParseInt(std::int32_t* out, const char* text);

}  // namespace core
