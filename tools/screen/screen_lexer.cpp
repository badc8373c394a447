/*
 * Turns the text of a screen source into a flat list of tokens in a single pass, choosing the
 * token kind by the first character. Blanks and comments from # to the line end give no token, but
 * line ends do, so a parser can tell where a statement stops. Each token carries the file and line
 * it was read at. The first error ends the pass.
 */
#include "screen/screen_lexer.h"

#include <cctype>

#include "textsrc/text_source.h"

namespace screen {

namespace {

// The cast matters: isalpha is undefined for negative values, which bytes above 127 have where
// char is signed.
bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
// A dot may follow the first character, so "o12.table" stays one name.
bool NamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.'; }

}  // namespace

// Tokens are appended to *out, and those read before an error stay in it.
bool Tokenise(const std::string& text, const std::string& path, std::vector<Token>* out, std::string* error) {
  int line = 1;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto where = [&] { return path + ":" + std::to_string(line); };
  auto fail = [&](const std::string& message) {
    *error = where() + ": " + message;
    return false;
  };
  auto push = [&](Tok kind, std::string s) {
    Token t;
    t.kind = kind;
    t.text = std::move(s);
    t.where = where();
    out->push_back(std::move(t));
  };
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      // Pushed before the line is counted, so the token belongs to the line it ends.
      push(Tok::kNewline, "");
      ++line;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '{' || c == '}' || c == '(' || c == ')' || c == ',') {
      push(c == '{'   ? Tok::kOpen
           : c == '}' ? Tok::kClose
           : c == '(' ? Tok::kLParen
           : c == ')' ? Tok::kRParen
                      : Tok::kComma,
           std::string(1, c));
      ++i;
    } else if (c == '"') {
      std::string value, message;
      if (!textsrc::ParseQuoted(text, &i, &value, &message)) return fail(message);
      push(Tok::kString, value);
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '-' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      const std::size_t start = i;
      if (c == '-') ++i;
      std::size_t digits_end = i;
      while (digits_end < n && std::isalnum(static_cast<unsigned char>(text[digits_end]))) ++digits_end;
      // Split off a letter suffix (not for 0x numbers, whose letters are digits).
      std::size_t number_end = i;
      // Needs a character after the x. A bare "0x" is therefore read as the number 0 with the
      // suffix "x".
      const bool hex = digits_end - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
      if (hex) {
        number_end = digits_end;
      } else {
        while (number_end < digits_end && std::isdigit(static_cast<unsigned char>(text[number_end]))) ++number_end;
      }
      std::int64_t value = 0;
      const std::string word = text.substr(start, number_end - start);
      // "12ms" is split into 12 and "ms", and "-5u" into -5 and "u". The limits are 2 to the 40th
      // either way, wide enough for signed and unsigned 32-bit values.
      if (!textsrc::ParseSigned(word, -(std::int64_t{1} << 40), std::int64_t{1} << 40, &value))
        return fail("bad number \"" + text.substr(start, digits_end - start) + "\"");
      Token t;
      t.kind = Tok::kNumber;
      t.text = text.substr(start, digits_end - start);
      t.number = value;
      t.suffix = text.substr(number_end, digits_end - number_end);
      t.where = where();
      out->push_back(std::move(t));
      i = digits_end;
    } else if (NameStart(c)) {
      const std::size_t start = i;
      while (i < n && NamePart(text[i])) ++i;
      std::string name = text.substr(start, i - start);
      // SECOND(n) is one token.
      if (name == "SECOND" && i < n && text[i] == '(') {
        const std::size_t close = text.find(')', i);
        // The bracket must close on the same line. If no line end follows, find returns npos,
        // which is never below close.
        if (close == std::string::npos || text.find('\n', i) < close) return fail("SECOND( without )");
        name = "SECOND(" + std::string(textsrc::Trim(text.substr(i + 1, close - i - 1))) + ")";
        i = close + 1;
      }
      push(Tok::kName, name);
    } else {
      return fail(std::string("unexpected character '") + c + "'");
    }
  }
  // Ends the last statement like the others, even when the file has no final line break.
  push(Tok::kNewline, "");
  return true;
}

}  // namespace screen
