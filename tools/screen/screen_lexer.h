#pragma once
// Tokens of the screen source: names, numbers (decimal or 0x, with an optional suffix
// such as "u" or "ms"), quoted texts, braces, parentheses, commas and line ends.
// "SECOND(n)" is one name token, so every value of a statement is one token.
#include <cstdint>
#include <string>
#include <vector>

namespace screen {

enum class Tok : std::uint8_t { kName, kNumber, kString, kOpen, kClose, kLParen, kRParen, kComma, kNewline };

struct Token {
  Tok kind = Tok::kNewline;
  std::string text;         // the name, the text of a string (UTF-8), or the number as written
  std::int64_t number = 0;  // kNumber
  std::string suffix;       // kNumber: letters after the digits
  std::string where;        // file:line
};

// Tokenises a whole file; false with "file:line: message" in *error.
bool Tokenise(const std::string& text, const std::string& path, std::vector<Token>* out, std::string* error);

}  // namespace screen
