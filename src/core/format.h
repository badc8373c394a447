#pragma once
// FormatString: the program's formatted print into a caller's buffer, with its
// own conversions: % b c d i u x t f r s y z ('r' prints like 'f'; 'y' and 'z'
// print 20.12 and 16.16 fixed point; 'b' writes "TRUE " or "FALSE"). There are
// no length modifiers and no '*' width; any other conversion writes nothing and
// takes no argument.
//
// The output is bounded: it is cut at size - 1, always terminated, and the
// length written is returned. Arguments are a type-checked pack: a literal
// format is checked against its arguments at compile time; a format that comes
// from data is wrapped in RuntimeFormat, and a missing or wrong-kind argument
// then writes nothing for its conversion. Text from outside is only ever an
// argument of %s, never a format.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace core {

enum FormatFlags : unsigned {
  kFmtLeft = 1,      // '-'
  kFmtZero = 2,      // '0'
  kFmtPlus = 4,      // '+'
  kFmtSpace = 8,     // ' '
  kFmtHash = 16,     // '#'
  kFmtSigned = 32,   // set by d, i, y, z
  kFmtFixed12 = 64,  // y: 12 fraction bits instead of 16
};

enum class FormatArgKind : std::uint8_t { kNone, kInt, kReal, kString };

// One parsed conversion specification.
struct FormatSpec {
  unsigned flags = 0;
  int width = 0;
  int precision = -1;  // -1: not given
  char conversion = 0;  // lower case; 'r' already turned into 'f'
};

// Widths and precisions are capped here; the output is bounded anyway.
inline constexpr int kFormatMaxWidth = 4096;

// Parses the conversion that follows a '%'. Returns the position after the
// conversion character, or null when the format ends inside the conversion.
constexpr const char* ParseFormatSpec(const char* p, FormatSpec& spec) {
  spec = FormatSpec{};
  for (;; ++p) {
    const char c = *p;
    if (c == '-') spec.flags |= kFmtLeft;
    else if (c == '0') spec.flags |= kFmtZero;
    else if (c == '+') spec.flags |= kFmtPlus;
    else if (c == ' ') spec.flags |= kFmtSpace;
    else if (c == '#') spec.flags |= kFmtHash;
    else break;
  }
  while (*p >= '0' && *p <= '9') {
    if (spec.width < kFormatMaxWidth) spec.width = spec.width * 10 + (*p - '0');
    ++p;
  }
  if (spec.width > kFormatMaxWidth) spec.width = kFormatMaxWidth;
  if (*p == '.') {
    ++p;
    spec.precision = 0;
    while (*p >= '0' && *p <= '9') {
      if (spec.precision < kFormatMaxWidth) spec.precision = spec.precision * 10 + (*p - '0');
      ++p;
    }
    if (spec.precision > kFormatMaxWidth) spec.precision = kFormatMaxWidth;
  }
  char c = *p;
  if (c == 0) return nullptr;
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (c == 'r') c = 'f';
  spec.conversion = c;
  return p + 1;
}

// The kind of argument a conversion takes (kNone: it takes none).
constexpr FormatArgKind ConversionArgKind(char conversion) {
  switch (conversion) {
    case 'b': case 'c': case 'd': case 'i': case 'u': case 'x': case 't': case 'y': case 'z':
      return FormatArgKind::kInt;
    case 'f':
      return FormatArgKind::kReal;
    case 's':
      return FormatArgKind::kString;
    default:
      return FormatArgKind::kNone;
  }
}

template <typename T>
constexpr FormatArgKind ArgKindOf() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool> || std::is_enum_v<U>) {
    return FormatArgKind::kInt;
  } else if constexpr (std::is_integral_v<U>) {
    return sizeof(U) <= 4 ? FormatArgKind::kInt : FormatArgKind::kNone;
  } else if constexpr (std::is_floating_point_v<U>) {
    return FormatArgKind::kReal;
  } else if constexpr (std::is_convertible_v<U, const char*> || std::is_same_v<U, std::string> ||
                       std::is_same_v<U, std::string_view> || std::is_same_v<U, std::nullptr_t>) {
    return FormatArgKind::kString;
  } else {
    return FormatArgKind::kNone;
  }
}

// One argument of the pack.
struct FormatArg {
  FormatArgKind kind = FormatArgKind::kNone;
  std::uint32_t word = 0;
  double real = 0.0;
  const char* text = nullptr;
  std::size_t length = std::string_view::npos;  // npos: zero-terminated

  template <typename T>
  static FormatArg From(const T& v) {
    using U = std::remove_cvref_t<T>;
    FormatArg a;
    a.kind = ArgKindOf<T>();
    if constexpr (std::is_same_v<U, bool>) {
      a.word = v ? 1u : 0u;
    } else if constexpr (std::is_enum_v<U>) {
      a.word = static_cast<std::uint32_t>(static_cast<std::underlying_type_t<U>>(v));
    } else if constexpr (std::is_integral_v<U>) {
      a.word = static_cast<std::uint32_t>(v);
    } else if constexpr (std::is_floating_point_v<U>) {
      a.real = static_cast<double>(v);
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
      a.text = v.data();
      a.length = v.size();
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
      a.text = nullptr;
    } else {
      a.text = static_cast<const char*>(v);
    }
    return a;
  }
};

// A format from data: checked at run time.
struct RuntimeFormat {
  const char* text;
};

void FormatCompileError_ArgumentMissingOrOfWrongKind();  // never defined: reaching it fails the build

// A format literal checked against the argument kinds at compile time.
template <typename... Args>
class FormatText {
 public:
  template <typename S>
    requires std::convertible_to<const S&, std::string_view>
  consteval FormatText(const S& s) : text_(s) {
    constexpr FormatArgKind kinds[] = {ArgKindOf<Args>()..., FormatArgKind::kNone};
    std::size_t next = 0;
    const char* p = text_;
    while (*p) {
      if (*p++ != '%') continue;
      FormatSpec spec;
      p = ParseFormatSpec(p, spec);
      if (!p) break;
      const FormatArgKind want = ConversionArgKind(spec.conversion);
      if (want == FormatArgKind::kNone) continue;
      if (next >= sizeof...(Args) || kinds[next] != want) FormatCompileError_ArgumentMissingOrOfWrongKind();
      ++next;
    }
    if (next != sizeof...(Args)) FormatCompileError_ArgumentMissingOrOfWrongKind();
  }
  FormatText(RuntimeFormat f) : text_(f.text) {}
  const char* get() const { return text_; }

 private:
  const char* text_;
};

// The output position: writes within [pos, end) and counts what it wrote.
struct FormatOutput {
  char* pos = nullptr;
  char* end = nullptr;  // one before the last byte, kept for the terminator
};

// Stores c and advances, or does nothing at a null or full position.
inline void PutChar(char c, FormatOutput& out) {
  if (out.pos && out.pos < out.end) *out.pos++ = c;
}

void FormatInt(std::uint32_t value, unsigned base, unsigned flags, int width, FormatOutput& out);
void FormatFixed(std::int32_t value, unsigned flags, FormatOutput& out, int precision, int width);
// Runs the format over the arguments; terminates the text when pos is not null.
void FormatEngine(const char* format, std::span<const FormatArg> args, FormatOutput& out);

// Formats into buf[0, size); returns the length written (terminator excluded).
std::size_t FormatStringArgs(char* buf, std::size_t size, const char* format, std::span<const FormatArg> args);

template <typename... Args>
std::size_t FormatString(char* buf, std::size_t size, FormatText<std::type_identity_t<Args>...> format,
                         const Args&... args) {
  const FormatArg packed[] = {FormatArg::From(args)..., FormatArg{}};
  return FormatStringArgs(buf, size, format.get(), std::span<const FormatArg>(packed, sizeof...(Args)));
}

template <std::size_t N, typename... Args>
std::size_t FormatString(char (&buf)[N], FormatText<std::type_identity_t<Args>...> format, const Args&... args) {
  const FormatArg packed[] = {FormatArg::From(args)..., FormatArg{}};
  return FormatStringArgs(buf, N, format.get(), std::span<const FormatArg>(packed, sizeof...(Args)));
}

}  // namespace core
