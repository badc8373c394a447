/*
 * Walks a format string, copies plain characters and hands each recognised conversion, with the
 * next argument of the right kind, to the writer for its type. The writers put their output
 * through PutChar, which drops what does not fit, so they need no bounds checks for safety of
 * their own; the loops test the end only to stop early. FormatStringArgs sets the bounds and keeps
 * one byte back for the terminator that FormatEngine writes last.
 */
#include "core/format.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace core {
namespace {

void PutText(const char* text, std::size_t n, FormatOutput& out) {
  for (std::size_t i = 0; i < n; ++i) PutChar(text[i], out);
}

// A negative count, as from text wider than its field, writes nothing.
void PutRepeat(char c, int n, FormatOutput& out) {
  for (int i = 0; i < n && out.pos < out.end; ++i) PutChar(c, out);
}

// Real numbers: a leading '-', the integer digits from the leading place down,
// '.', then precision fraction digits, truncated. Flags and width have no effect.
void FormatReal(double v, int precision, FormatOutput& out) {
  if (precision < 0) precision = 6;
  // Tested before the sign, so a NaN prints without one; infinity is tested after it and can print
  // as "-inf".
  if (std::isnan(v)) {
    PutText("nan", 3, out);
    return;
  }
  if (v < 0) {
    PutChar('-', out);
    v = -v;
  }
  if (std::isinf(v)) {
    PutText("inf", 3, out);
    return;
  }
  double scale = 1.0;
  if (v >= 1.0) {
    // Stop before the scale would overflow to infinity near DBL_MAX.
    bool capped = false;
    // Climbs to the first power of ten above v, then steps back one. 123.5 reaches 1000, goes back
    // to 100 and prints 1, 2, 3.
    while (scale <= v) {
      if (scale > DBL_MAX / 10.0) {
        capped = true;
        break;
      }
      scale *= 10.0;
    }
    // When capped, the scale is still no larger than v and already stands at the leading digit.
    if (!capped) scale *= 0.1;
  }
  bool any_digit = false;
  while (scale >= 1.0) {
    double d = std::trunc(v / scale);
    if (d < 0) d = 0;
    // Rounding errors in scale and v could push a digit out of range; the limits keep the
    // character within '0' to '9'.
    if (d > 9) d = 9;
    PutChar(static_cast<char>('0' + static_cast<int>(d)), out);
    any_digit = true;
    v -= d * scale;
    scale *= 0.1;
  }
  if (!any_digit) PutChar('0', out);
  PutChar('.', out);
  // Digits are cut, not rounded: 1.75 with precision 1 prints "1.7".
  for (int i = 0; i < precision && out.pos < out.end; ++i) {
    v *= 10.0;
    double d = std::trunc(v);
    if (d < 0) d = 0;
    if (d > 9) d = 9;
    PutChar(static_cast<char>('0' + static_cast<int>(d)), out);
    v -= d;
  }
}

void FormatStr(const FormatArg& arg, const FormatSpec& spec, FormatOutput& out) {
  // Without a length the text must be zero-terminated even if the precision would cut it, since
  // strlen runs first. Null text counts as empty but is still padded.
  std::size_t count = arg.text ? (arg.length == std::string_view::npos ? std::strlen(arg.text) : arg.length) : 0;
  if (spec.precision >= 0 && count > static_cast<std::size_t>(spec.precision)) count = static_cast<std::size_t>(spec.precision);
  // The count is capped before the cast to int. The parser caps width at the same value, so longer
  // text gets no padding either way.
  const int pad = spec.width - static_cast<int>(count > static_cast<std::size_t>(kFormatMaxWidth) ? kFormatMaxWidth : count);
  if (!(spec.flags & kFmtLeft)) PutRepeat(' ', pad, out);
  PutText(arg.text, count, out);
  if (spec.flags & kFmtLeft) PutRepeat(' ', pad, out);
}

}  // namespace

void FormatInt(std::uint32_t value, unsigned base, unsigned flags, int width, FormatOutput& out) {
  char prefix[2];
  int prefix_len = 0;
  if ((flags & kFmtSigned) && static_cast<std::int32_t>(value) < 0) {
    prefix[prefix_len++] = '-';
    // Unsigned negation also covers the lowest value: 0x80000000 stays 2147483648.
    value = 0u - value;
    --width;
  } else if (flags & kFmtPlus) {
    prefix[prefix_len++] = '+';
    --width;
  } else if (flags & kFmtSpace) {
    prefix[prefix_len++] = ' ';
    --width;
  }
  if ((flags & kFmtHash) && base == 16) {
    prefix[0] = '0';
    prefix[1] = 'x';
    prefix_len = 2;
    width -= 2;
  }
  // Room for 32 binary digits, the longest case. Digits are produced from the lowest up and
  // written out backwards.
  char digits[32];
  int n = 0;
  // Tests at the end so that 0 still yields one digit.
  do {
    const unsigned d = value % base;
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    value /= base;
  } while (value != 0);
  const int pad = width - n > 0 ? width - n : 0;
  if (flags & kFmtLeft) {
    PutText(prefix, static_cast<std::size_t>(prefix_len), out);
    while (n) PutChar(digits[--n], out);
    PutRepeat(' ', pad, out);
  } else if (flags & kFmtZero) {
    // Zeros go between sign and digits, spaces before the sign: -42 in width 6 is "-00042" or "
    // -42". Left alignment is checked first and overrides zero fill.
    PutText(prefix, static_cast<std::size_t>(prefix_len), out);
    PutRepeat('0', pad, out);
    while (n) PutChar(digits[--n], out);
  } else {
    PutRepeat(' ', pad, out);
    PutText(prefix, static_cast<std::size_t>(prefix_len), out);
    while (n) PutChar(digits[--n], out);
  }
}

void FormatFixed(std::int32_t value, unsigned flags, FormatOutput& out, int precision, int width) {
  const int bits = (flags & kFmtFixed12) ? 12 : 16;
  const std::uint32_t mask = (1u << bits) - 1;
  if (precision < 0) precision = 4;
  const bool negative = value < 0;
  // Splitting the magnitude keeps the fraction right for negatives: -98304 in 16.16 gives 1 and a
  // half, printed "-1.5000", where shifting the signed value would give -2.
  const std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const std::uint32_t integer = magnitude >> bits;
  if (negative && integer != 0) {
    FormatInt(0u - integer, 10, flags | kFmtSigned, width - (precision + 1), out);
  } else if (negative) {
    // An integer part of 0 cannot carry the minus, so it is written here and costs one more
    // column.
    PutChar('-', out);
    FormatInt(0, 10, flags | kFmtSigned, width - (precision + 2), out);
  } else {
    FormatInt(integer, 10, flags | kFmtSigned, width - (precision + 1), out);
  }
  PutChar('.', out);
  std::uint32_t f = magnitude;
  for (int i = 0; i < precision && out.pos < out.end; ++i) {
    // The mask drops the digit already written, and the product's bits above the fraction are the
    // next one. For 1.5 in 16.16, 0x8000 * 10 >> 16 is 5. The product stays far below 32 bits.
    f = (f & mask) * 10;
    PutChar(static_cast<char>('0' + (f >> bits)), out);
  }
}

void FormatEngine(const char* format, std::span<const FormatArg> args, FormatOutput& out) {
  std::size_t next = 0;
  const char* p = format ? format : "";
  while (*p) {
    const char c = *p++;
    if (c != '%') {
      PutChar(c, out);
      continue;
    }
    FormatSpec spec;
    p = ParseFormatSpec(p, spec);
    if (!p) break;  // a partial specification ends the text
    const FormatArgKind want = ConversionArgKind(spec.conversion);
    // Must come before the kNone test, because '%' takes no argument either and would be dropped
    // there.
    if (spec.conversion == '%') {
      PutChar('%', out);
      continue;
    }
    if (want == FormatArgKind::kNone) continue;  // unknown: nothing written, nothing taken
    if (next >= args.size()) continue;           // missing: nothing written
    // Taken before its kind is checked, so a mismatch uses up its argument and later conversions
    // keep their places.
    const FormatArg& arg = args[next++];
    if (arg.kind != want) continue;              // wrong kind: nothing written
    switch (spec.conversion) {
      case 'b':
        PutText(arg.word ? "TRUE " : "FALSE", 5, out);
        break;
      case 'c':
        PutChar(static_cast<char>(arg.word & 0xFF), out);
        break;
      case 'd':
      case 'i':
        FormatInt(arg.word, 10, spec.flags | kFmtSigned, spec.width, out);
        break;
      case 'u':
        FormatInt(arg.word, 10, spec.flags, spec.width, out);
        break;
      case 'x':
        FormatInt(arg.word, 16, spec.flags, spec.width, out);
        break;
      case 't':
        FormatInt(arg.word, 2, spec.flags, spec.width, out);
        break;
      case 'f':
        FormatReal(arg.real, spec.precision, out);
        break;
      case 's':
        FormatStr(arg, spec, out);
        break;
      case 'y':
        FormatFixed(static_cast<std::int32_t>(arg.word), spec.flags | kFmtSigned | kFmtFixed12, out, spec.precision, spec.width);
        break;
      case 'z':
        FormatFixed(static_cast<std::int32_t>(arg.word), spec.flags | kFmtSigned, out, spec.precision, spec.width);
        break;
      default:
        break;
    }
  }
  // Stays inside the buffer even when the text is full, as pos stops at the reserved last byte.
  if (out.pos) *out.pos = 0;
}

std::size_t FormatStringArgs(char* buf, std::size_t size, const char* format, std::span<const FormatArg> args) {
  // A size of 0 would make size - 1 wrap. A size of 1 leaves room for the terminator only and
  // returns 0.
  if (!buf || size == 0) return 0;
  FormatOutput out{buf, buf + size - 1};
  FormatEngine(format, args, out);
  return static_cast<std::size_t>(out.pos - buf);
}

}  // namespace core
