/*
 * Converts a cue file between its text list and tympan::CueFile. Parsing goes through the lines
 * once, fills the caller's object as it goes and stops at the first bad line; a time is turned
 * into a byte position before it is stored. Formatting writes positions as plain bytes, so reading
 * them back involves no rounding.
 */
#include "cdsc/cue_list.h"

#include <cstdint>
#include <vector>

#include "textsrc/text_source.h"

namespace cdsc {

namespace {

constexpr std::uint64_t kRingRate = 22050, kRingFrameBytes = 4;

// Bytes, or m:ss.fff (minutes, seconds below 60, up to three decimals) as whole ring frames.
bool ParsePosition(std::string_view token, std::uint32_t* out) {
  const std::size_t colon = token.find(':');
  std::uint64_t value = 0;
  if (colon == std::string_view::npos) {
    if (!textsrc::ParseNumber(token, 0xFFFFFFFFu, &value)) return false;
    *out = static_cast<std::uint32_t>(value);
    return true;
  }
  std::uint64_t minutes = 0, seconds = 0, millis = 0;
  std::string_view rest = token.substr(colon + 1);
  const std::size_t dot = rest.find('.');
  std::string_view fraction;
  if (dot != std::string_view::npos) {
    fraction = rest.substr(dot + 1);
    rest = rest.substr(0, dot);
    // A dot must be followed by one to three digits, so "1:02." is refused.
    if (fraction.empty() || fraction.size() > 3) return false;
  }
  // Seconds need exactly two characters: "1:05" passes and "1:5" does not.
  if (!textsrc::ParseNumber(token.substr(0, colon), 1000, &minutes) || rest.size() != 2 ||
      !textsrc::ParseNumber(rest, 59, &seconds))
    return false;
  if (!fraction.empty()) {
    if (!textsrc::ParseNumber(fraction, 999, &millis)) return false;
    // Scales a short fraction to milliseconds: ".5" is read as 5 and multiplied twice to give 500.
    for (std::size_t i = fraction.size(); i < 3; ++i) millis *= 10;
  }
  const std::uint64_t ms = (minutes * 60 + seconds) * 1000 + millis;
  // Dividing before multiplying by the frame size rounds down to a whole frame. For 0:00.001,
  // 22050 / 1000 gives 22 frames and so 88 bytes; the other order could land inside a frame.
  const std::uint64_t bytes = ms * kRingRate / 1000 * kRingFrameBytes;
  // The limit of 1000 minutes is not enough by itself: 1000:00 comes to 5292000000 bytes, more
  // than 32 bits hold.
  if (bytes > 0xFFFFFFFFu) return false;
  *out = static_cast<std::uint32_t>(bytes);
  return true;
}

}  // namespace

// Resets *out first and then fills it line by line, so after a false return it may hold the cues
// read before the bad line.
bool ParseCueList(std::string_view text, const std::string& name, tympan::CueFile* out, std::string* error) {
  *out = tympan::CueFile{};
  bool flag_seen = false;
  int number = 0;
  for (std::string_view line : textsrc::SplitLines(text)) {
    ++number;
    const auto fail = [&](const std::string& why) {
      *error = name + ":" + std::to_string(number) + ": " + why;
      return false;
    };
    line = textsrc::Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string_view> w = textsrc::SplitWords(line);
    if (w[0] == "flag") {
      if (flag_seen) return fail("a second flag line");
      if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return fail("expected 'flag on' or 'flag off'");
      flag_seen = true;
      out->enabled = w[1] == "on";
    } else if (w[0] == "cue") {
      if (!flag_seen || !out->enabled) return fail("a cue needs 'flag on' before it");
      std::uint64_t code = 0;
      tympan::Cue cue;
      if (w.size() != 3) return fail("expected 'cue CODE POSITION'");
      if (!textsrc::ParseNumber(w[1], 0xFFFFFFFFu, &code)) return fail("bad cue code '" + std::string(w[1]) + "'");
      if (!ParsePosition(w[2], &cue.position))
        return fail("bad position '" + std::string(w[2]) + "' (bytes, or m:ss.fff)");
      cue.code = static_cast<std::uint32_t>(code);
      out->cues.push_back(cue);
    } else {
      return fail("unknown line '" + std::string(w[0]) + "'");
    }
  }
  // Reached by an empty or comment-only list too; no single line is at fault, so the message has
  // no line number.
  if (!flag_seen) {
    *error = name + ": no 'flag on' or 'flag off' line";
    return false;
  }
  return true;
}

std::string FormatCueList(const tympan::CueFile& file) {
  std::string out = file.enabled ? "flag on\n" : "flag off\n";
  for (const tympan::Cue& cue : file.cues)
    out += "cue " + std::to_string(cue.code) + " " + std::to_string(cue.position) + "\n";
  return out;
}

}  // namespace cdsc
