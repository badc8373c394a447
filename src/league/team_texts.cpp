/*
 * Loads the table of team names and jersey colours from a tab-separated file and does the colour
 * arithmetic for choosing legible lettering. ReadTeamTexts takes one capped line at a time, splits
 * it into views, checks the fields and copies them into a record. For colours, linear channel
 * values feed both the luminance behind ContrastRatio and the Lab values behind ColourDifference.
 * JerseyNameColour builds on the contrast ratio alone. No state survives a call.
 */
#include "league/team_texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <set>

namespace league {

namespace {

constexpr std::size_t kMaxLine = 4096;

// One line of at most kMaxLine bytes; the rest of a longer line is skipped.
bool ReadCappedLine(std::istream& in, std::string& line) {
  line.clear();
  char c;
  // Tells an empty line from the end of the input: a lone newline returns true with line empty. A
  // last line without a newline is still delivered.
  bool any = false;
  while (in.get(c)) {
    any = true;
    if (c == '\n') break;
    // Excess bytes are read but dropped, so the next call starts on the next real line.
    if (line.size() < kMaxLine) line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

// Empty fields are kept, so two tabs in a row give an empty string between them and an empty line
// gives one field. The views point into the caller's line and die when it changes.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

// One 8-bit sRGB channel as linear light, 0 to 1.
double LinearChannel(std::uint32_t v) {
  // The mask lets callers pass a shifted colour without isolating the channel, and anything above
  // the low 24 bits has no effect.
  const double c = static_cast<double>(v & 0xFF) / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(std::uint32_t rgb) {
  return 0.2126 * LinearChannel(rgb >> 16) + 0.7152 * LinearChannel(rgb >> 8) + 0.0722 * LinearChannel(rgb);
}

// CIE L*a*b* of an sRGB colour under the D65 white.
std::array<double, 3> Lab(std::uint32_t rgb) {
  const double r = LinearChannel(rgb >> 16), g = LinearChannel(rgb >> 8), b = LinearChannel(rgb);
  const double xyz[3] = {(0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047,
                         0.2126729 * r + 0.7151522 * g + 0.0721750 * b,
                         (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883};
  double f[3];
  // The two branches meet at the threshold: the cube root of 216/24389 is 6/29, and the line gives
  // (8 + 16) / 116, also 6/29.
  for (int i = 0; i < 3; ++i)
    f[i] = xyz[i] > 216.0 / 24389.0 ? std::cbrt(xyz[i]) : (24389.0 / 27.0 * xyz[i] + 16.0) / 116.0;
  return {116.0 * f[1] - 16.0, 500.0 * (f[0] - f[1]), 200.0 * (f[1] - f[2])};
}

}  // namespace

// Writes out only on success. Nine digits such as 1FF0000AA keep the last eight, FF0000AA.
bool ParseHex32(std::string_view text, std::uint32_t& out) {
  if (text.empty()) return false;
  std::uint32_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = (v << 4) | static_cast<std::uint32_t>(d);  // unsigned: the high digits fall off
  }
  out = v;
  return true;
}

bool ReadTeamTexts(const std::string& path, std::vector<TeamText>& out, std::string& error) {
  out.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string line;
  std::set<int> ids;
  for (int number = 1; ReadCappedLine(in, line); ++number) {
    if (line.empty() || (number == 1 && line.rfind("teamId", 0) == 0)) continue;
    auto refuse = [&](const std::string& why) {
      error = path + ":" + std::to_string(number) + ": " + why;
      out.clear();
      return false;
    };
    const std::vector<std::string_view> f = SplitTabs(line);
    if (f.size() < 7) return refuse("a row needs 7 fields, this one has " + std::to_string(f.size()));
    TeamText t;
    const auto [end, ec] = std::from_chars(f[0].data(), f[0].data() + f[0].size(), t.teamId);
    // Comparing end with the field's end rejects trailing text such as "12x", which from_chars
    // alone would accept as 12.
    if (ec != std::errc() || end != f[0].data() + f[0].size() || t.teamId < 0 || t.teamId > 255)
      return refuse("the team id \"" + std::string(f[0]) + "\" is not a number from 0 to 255");
    if (!ids.insert(t.teamId).second) return refuse("team " + std::to_string(t.teamId) + " is listed twice");
    // These assignments copy the text, which they must, because the views become stale at the next
    // read. Fields after the seventh are ignored.
    t.fileAbbreviation = f[1];
    t.fixedName = f[2];
    for (std::size_t k = 0; k < 4; ++k)
      if (!ParseHex32(f[3 + k], t.colours[k]))
        return refuse("the colour \"" + std::string(f[3 + k]) + "\" is not hexadecimal");
    out.push_back(std::move(t));
  }
  return true;
}

// Works on bytes, so a multi-byte character becomes several underscores and counts several times
// towards the 15. "Team No. 1" becomes "team_no__1".
std::string TeamArtStem(std::string_view name) {
  std::string stem;
  for (char c : name.substr(0, 15)) {
    const unsigned char u = static_cast<unsigned char>(c);
    const char lower = (u >= 'A' && u <= 'Z') ? static_cast<char>(u - 'A' + 'a') : c;
    const bool keep = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') || lower == '_' || lower == '-';
    stem.push_back(keep ? lower : '_');
  }
  return stem;
}

// The order of the colours does not matter. The added 0.05 keeps black from dividing by zero and
// sets the top of the range: 1.05 / 0.05 = 21.
double ContrastRatio(std::uint32_t a, std::uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double ColourDifference(std::uint32_t a, std::uint32_t b) {
  const std::array<double, 3> la = Lab(a), lb = Lab(b);
  return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

std::uint32_t JerseyNameColour(const std::array<std::uint32_t, 4>& colours, int jersey) {
  const std::size_t j = static_cast<std::size_t>(std::clamp(jersey, 0, 3));
  const std::uint32_t body = colours[j] & 0xFFFFFF;
  // Takes the first colour that passes in list order, not the strongest.
  for (std::size_t k = 0; k < 4; ++k)
    if (k != j && ContrastRatio(colours[k] & 0xFFFFFF, body) >= 4.5) return colours[k] & 0xFFFFFF;
  // Black's and white's ratios against one body multiply to 21, so the larger is at least about
  // 4.58 and the fallback also meets the 4.5 limit. A tie goes to black.
  return ContrastRatio(0x000000, body) >= ContrastRatio(0xFFFFFF, body) ? 0x000000 : 0xFFFFFF;
}

}  // namespace league
