/*
 * Converts, parses, splits, reads and writes the texts the data tools work on. The functions keep
 * no state between calls; those that can fail return false, and those given an error pointer leave
 * a message in it. Both conversion directions go through Unicode code points and share one table
 * for the bytes where Windows-1252 departs from Latin-1. Trim and the splitters return views into
 * the caller's text, which must outlive them.
 */
#include "textsrc/text_source.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace textsrc {
namespace {

// Unicode code points of the Windows-1252 bytes 0x80..0x9F (0 = unassigned).
constexpr std::uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ASCII and 0xA0 to 0xFF have the same value in both sets; anything else must be in the table,
// where the index gives the byte. U+20AC sits at index 0 and becomes 0x80. U+0080 to U+009F are
// refused, as none of them is in the table.
bool EncodeCodePoint(std::uint32_t cp, std::string* out) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    out->push_back(static_cast<char>(cp));
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == cp) {
      out->push_back(static_cast<char>(0x80 + i));
      return true;
    }
  }
  return false;
}

// Three bytes are enough here: the largest code point in the table is U+2122. U+20AC becomes E2 82
// AC.
void AppendUtf8(std::uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

bool Utf8ToCp1252(std::string_view utf8, std::string* out, std::string* error) {
  out->clear();
  std::size_t i = 0;
  while (i < utf8.size()) {
    // The lead byte's high bits tell how many continuation bytes follow, and each of those adds
    // six bits. E2 82 AC starts with 2, grows to 0x82 and ends as 0x20AC.
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    std::uint32_t cp = 0;
    int extra = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F;
      extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F;
      extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07;
      extra = 3;
    } else {
      *error = "invalid UTF-8";
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      // The text ends in the middle of a sequence.
      if (i + k >= utf8.size()) {
        *error = "invalid UTF-8";
        return false;
      }
      const auto next = static_cast<std::uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) {
        *error = "invalid UTF-8";
        return false;
      }
      cp = (cp << 6) | (next & 0x3F);
    }
    // Indexed by the number of continuation bytes: the smallest code point that needs that length.
    // C0 80 decodes to 0, below 0x80, and is refused as an overlong form. Surrogates and values
    // past U+10FFFF are refused too.
    const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      *error = "invalid UTF-8";
      return false;
    }
    if (!EncodeCodePoint(cp, out)) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "character U+%04X is not in Windows-1252", cp);
      *error = buffer;
      return false;
    }
    i += 1 + extra;
  }
  return true;
}

bool Cp1252ToUtf8(std::string_view text, std::string* out) {
  out->clear();
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    std::uint32_t cp = b;
    if (b >= 0x80 && b < 0xA0) {
      cp = kHighControls[b - 0x80];
      // Zero marks an unassigned byte such as 0x81. A real NUL byte never gets here, as only 0x80
      // to 0x9F are looked up.
      if (cp == 0) return false;
    }
    AppendUtf8(cp, out);
  }
  return true;
}

bool ParseQuoted(std::string_view text, std::size_t* pos, std::string* out, std::string* error) {
  out->clear();
  // Works on a copy of the position, so *pos still points at the opening quote after a failure,
  // while *out may hold part of the text. For "a\"b" at position 0, *out becomes a"b and *pos
  // becomes 6.
  std::size_t i = *pos;
  if (i >= text.size() || text[i] != '"') {
    *error = "expected a quoted text";
    return false;
  }
  ++i;
  while (i < text.size()) {
    const char c = text[i++];
    if (c == '"') {
      *pos = i;
      return true;
    }
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    // A backslash as the last character leaves the loop and is reported as a missing closing
    // quote.
    if (i >= text.size()) break;
    const char e = text[i++];
    switch (e) {
      case 'n': out->push_back('\n'); break;
      case 't': out->push_back('\t'); break;
      case '"': out->push_back('"'); break;
      case '\\': out->push_back('\\'); break;
      default:
        *error = std::string("unknown escape \\") + e;
        return false;
    }
  }
  *error = "quoted text has no closing quote";
  return false;
}

// ParseQuoted reads this form back to the same text. Other control bytes, a carriage return among
// them, pass through unescaped, and ParseQuoted accepts them raw.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

bool HasControlBytes(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    // Compared as unsigned, so bytes from 0x80 up are not mistaken for negative values below 0x20.
    // A carriage return counts as a control byte.
    if ((b < 0x20 && c != '\n' && c != '\t') || b == 0x7F) return true;
  }
  return false;
}

bool ParseNumber(std::string_view token, std::uint64_t max, std::uint64_t* out) {
  int base = 10;
  // A bare "0x" is too short for the prefix, stays decimal and fails at the x.
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    base = 16;
    token.remove_prefix(2);
  }
  if (token.empty()) return false;
  std::uint64_t value = 0;
  for (char c : token) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    if (value > (max - std::uint64_t(digit)) / std::uint64_t(base)) return false;
    value = value * std::uint64_t(base) + std::uint64_t(digit);
  }
  *out = value;
  return true;
}

bool ParseSigned(std::string_view token, std::int64_t min, std::int64_t max, std::int64_t* out) {
  std::uint64_t magnitude = 0;
  if (!token.empty() && token[0] == '-') {
    // The limit is the magnitude of min, built without negating min itself, which would overflow
    // for the smallest int64: -128 gives 127 + 1 = 128. The result is negated in the same
    // roundabout way for the same reason. "-0" gives 0, and a lone "-" is refused as an empty
    // number.
    if (!ParseNumber(token.substr(1), std::uint64_t(-(min + 1)) + 1, &magnitude)) return false;
    *out = magnitude == 0 ? 0 : -std::int64_t(magnitude - 1) - 1;
    return true;
  }
  if (!ParseNumber(token, std::uint64_t(max), &magnitude)) return false;
  *out = std::int64_t(magnitude);
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // A carriage return is dropped at the end only, where a CRLF line leaves one.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // Empty lines are kept, so an index plus one is the line number, but a final newline adds no
    // line: "a\n\nb\n" gives "a", "" and "b".
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string_view> SplitList(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // Runs one step past the last character, so the end of the text closes the last piece as a
  // separator would. "a, b;;c" gives a, b and c.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',' || text[i] == ';' || text[i] == ' ' || text[i] == '\t') {
      if (i > start) pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  // Steps past the end as SplitList does, but commas and semicolons stay in the word: "a,b c"
  // gives "a,b" and "c".
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ' || text[i] == '\t') {
      if (i > start) words.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return words;
}

bool ReadFile(const std::string& path, std::string* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot open";
    return false;
  }
  std::ostringstream buffer;
  // An empty file sets only buffer's fail bit, which is not tested, so it reads as an empty text
  // and succeeds.
  buffer << in.rdbuf();
  if (in.bad()) {
    *error = path + ": read error";
    return false;
  }
  *out = buffer.str();
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  // Beside the target, so the rename stays within one folder and does not have to cross file
  // systems.
  const std::string temp = path + ".tmp";
  std::error_code dir_error;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A failure here is not reported by itself; creating the temporary file then fails and gives the
  // message.
  if (!parent.empty()) std::filesystem::create_directories(parent, dir_error);
  {
    // The block closes the stream before the rename, as Windows does not normally rename a file
    // that is still open.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      *error = temp + ": cannot create";
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Pushes buffered bytes out now, so that a full disk shows in the test below rather than
    // unnoticed in the destructor.
    out.flush();
    if (!out) {
      *error = temp + ": write error";
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    *error = path + ": cannot replace: " + ec.message();
    // Reuses ec, so the message above has to be built first.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
  return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                             error);
}

}  // namespace textsrc
