#pragma once
// Helpers shared by the data compilers (lanc, qspc): reading source files,
// quoted texts with \n \t \" \\ escapes, decimal or 0x numbers, conversion
// between UTF-8 sources and the Windows-1252 texts of the data files, and
// writing an output file through a temporary file and a rename.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textsrc {

// Converts UTF-8 to Windows-1252. On a byte sequence that is not UTF-8 or a
// character Windows-1252 lacks, returns false with a message in *error.
bool Utf8ToCp1252(std::string_view utf8, std::string* out, std::string* error);
// Converts Windows-1252 to UTF-8. Returns false on the five unassigned bytes.
bool Cp1252ToUtf8(std::string_view text, std::string* out);

// Parses a quoted text starting at text[*pos] == '"'; on success *pos is just
// past the closing quote. Escapes: \n \t \" \\.
bool ParseQuoted(std::string_view text, std::size_t* pos, std::string* out, std::string* error);
// The quoted form of a text, escaping newline, tab, quote and backslash.
std::string Quote(std::string_view text);
// True when the text holds a control byte other than newline and tab.
bool HasControlBytes(std::string_view text);

// Decimal, 0x hexadecimal, or (allow_negative) a leading minus; at most max
// in magnitude. The whole token must be a number.
bool ParseNumber(std::string_view token, std::uint64_t max, std::uint64_t* out);
bool ParseSigned(std::string_view token, std::int64_t min, std::int64_t max, std::int64_t* out);

std::string_view Trim(std::string_view text);
// Splits into lines (LF or CRLF); the last line may lack its newline.
std::vector<std::string_view> SplitLines(std::string_view text);
// Splits on commas, semicolons and blanks, dropping empty pieces.
std::vector<std::string_view> SplitList(std::string_view text);
// Splits on blanks (spaces and tabs) only, dropping empty pieces.
std::vector<std::string_view> SplitWords(std::string_view text);

bool ReadFile(const std::string& path, std::string* out, std::string* error);
// Writes the bytes to a temporary file beside the target and renames it over the
// target, so a failure never leaves a truncated output.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error);
bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error);

}  // namespace textsrc
