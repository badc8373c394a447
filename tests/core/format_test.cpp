#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <cmath>
#include <string>

#include "core/format.h"

namespace {

// type_identity_t keeps the format parameter out of deduction, so Args comes from the arguments
// alone and the literal then converts to the matching FormatText.
template <typename... Args>
std::string Fmt(core::FormatText<std::type_identity_t<Args>...> f, const Args&... args) {
  char buf[256];
  const std::size_t n = core::FormatString(buf, sizeof buf, f, args...);
  EXPECT_EQ(n, std::strlen(buf));
  return buf;
}

TEST(Format, ConversionsMatchTheirDefinitions) {
  // Reals are cut, not rounded: 99.99 with one decimal gives 99.9, and 7.9 with none gives 7 and
  // keeps the point. %z reads 16 fraction bits, so 0x18000 is 1.5; %y reads 12, so 0x3800 is 3.5.
  // %c uses the low byte, so 0x169 prints i. With %8.2z the minus sign comes before the padding.
  struct Case {
    std::string got, want;
  } cases[] = {
      {Fmt("%5d", 42), "   42"},
      {Fmt("%-5d|", 42), "42   |"},
      {Fmt("%05d", -42), "-0042"},
      {Fmt("%+d", 7), "+7"},
      {Fmt("%x", 255), "FF"},
      {Fmt("%#x", 255), "0xFF"},
      {Fmt("%t", 5), "101"},
      {Fmt("%02d", 7), "07"},
      {Fmt("%5.1r", 3.25), "3.2"},
      {Fmt("%.3r", 0.5), "0.500"},
      {Fmt("%1.2r", -12.345), "-12.34"},
      {Fmt("%.0r", 7.9), "7."},
      {Fmt("%r", 1.5), "1.500000"},
      {Fmt("%1.1r%%", 45.0), "45.0%"},
      {Fmt("%z", 0x18000), "1.5000"},
      {Fmt("%.2z", -0x8000), "-0.50"},
      {Fmt("%.1y", 0x3800), "3.5"},
      {Fmt("%b and", 1), "TRUE  and"},
      {Fmt("%b and", 0), "FALSE and"},
      {Fmt("%q%d", 9), "9"},  // %q takes nothing: the next conversion gets the argument
      {Fmt("%.2s", "abcdef"), "ab"},
      {Fmt("%-4s|", "ab"), "ab  |"},
      {Fmt("%4s", nullptr), "    "},
      {Fmt("%d", INT32_MIN), "-2147483648"},
      {Fmt("%u", -1), "4294967295"},
      {Fmt("%x", -1), "FFFFFFFF"},
      {Fmt("%t", 0), "0"},
      {Fmt("%+5d", 3), "   +3"},
      {Fmt("%+05d", 3), "+0003"},
      {Fmt("%r", 0.0), "0.000000"},
      {Fmt("%r", -0.5), "-0.500000"},
      {Fmt("%r", 100.0), "100.000000"},
      {Fmt("%5.1r", 99.99), "99.9"},
      {Fmt("%8.2z", -0x8000), "-   0.50"},
      {Fmt("ab%"), "ab"},
      {Fmt("%D|%X|%R", 3, 10, 2.5), "3|A|2.500000"},
      {Fmt("%c%c", 'h', 0x169), "hi"},
      {Fmt("%s", std::string("str")), "str"},
      {Fmt("%6.2z", 0x28000), "  2.50"},
      {Fmt("%r %r %r", INFINITY, -INFINITY, NAN), "inf -inf nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, CutsAtSizeMinusOneForEveryKind) {
  struct Case {
    const char* format;
    core::FormatArg arg;
  } cases[] = {
      {"%d", core::FormatArg::From(123456)},   {"%x", core::FormatArg::From(0xABCDEF)},
      {"%t", core::FormatArg::From(255)},      {"%s", core::FormatArg::From("abcdef")},
      {"%r", core::FormatArg::From(12.5)},     {"%z", core::FormatArg::From(0x123456)},
      {"%b", core::FormatArg::From(1)},        {"%10d", core::FormatArg::From(1)},
      {"%-10s", core::FormatArg::From("a")},   {"%05d", core::FormatArg::From(-1)},
  };
  for (const Case& c : cases) {
    char full[64];
    const std::size_t whole = core::FormatStringArgs(full, sizeof full, c.format, {&c.arg, 1});
    // The full text must be longer than three characters, or the small buffer would cut nothing.
    ASSERT_GE(whole, 4u) << c.format;
    char small[8];
    std::memset(small, '#', sizeof small);
    // A size of 4 leaves three characters plus the terminator at index 3, so index 4 must still
    // hold the fill byte.
    const std::size_t n = core::FormatStringArgs(small, 4, c.format, {&c.arg, 1});
    EXPECT_EQ(n, 3u) << c.format;
    EXPECT_EQ(std::string(small), std::string(full, 3)) << c.format;
    EXPECT_EQ(small[4], '#') << c.format;  // nothing past the bound
  }
  // A one-byte buffer has room for the terminator only.
  char one[1] = {'x'};
  EXPECT_EQ(core::FormatString(one, "%d", 5), 0u);
  EXPECT_EQ(one[0], 0);
}

TEST(Format, ExtremeRealsStayInsideTheBuffer) {
  for (double v : {DBL_MAX, -DBL_MAX, 1e300, double(INFINITY), double(NAN), 5e-324}) {
    char buf[400];
    std::memset(buf, '#', sizeof buf);
    // The stated size is 350 although the array has 400 bytes, so an overrun lands on fill bytes
    // that can be checked. DBL_MAX alone has 309 integer digits, and a hundred decimals push it
    // past the limit.
    const std::size_t n = core::FormatString(buf, 350, "%.100r", v);
    EXPECT_LT(n, 350u);
    EXPECT_EQ(buf[n], 0);
    EXPECT_EQ(buf[351], '#');
  }
  char buf[400];
  core::FormatString(buf, "%r", DBL_MAX);
  EXPECT_EQ(std::strlen(buf), 309u + 7u);  // 309 integer digits, point, six digits
  EXPECT_EQ(buf[0], '1');
}

TEST(Format, RuntimeFormatsNeverReadPastThePack) {
  char buf[64];
  // One argument serves three conversions; the two without an argument print nothing, and the
  // literal text around them stays.
  EXPECT_EQ(core::FormatString(buf, core::RuntimeFormat{"[%d|%s|%r]"}, 5), 5u);
  EXPECT_STREQ(buf, "[5||]");
  // An integer given to %s prints nothing but is still used up, so %d receives the 6.
  core::FormatString(buf, core::RuntimeFormat{"[%s|%d]"}, 5, 6);  // wrong kind: nothing, argument used
  EXPECT_STREQ(buf, "[|6]");
  core::FormatString(buf, core::RuntimeFormat{"%999999999999d"}, 5);  // width capped
  EXPECT_EQ(std::strlen(buf), sizeof buf - 1);
  const char* hostile = "%s%s%s%n%p";
  // Percent signs inside an argument are copied as they are and never treated as conversions.
  core::FormatString(buf, "%s", hostile);  // outside text only as an argument
  EXPECT_STREQ(buf, hostile);
}

}  // namespace
