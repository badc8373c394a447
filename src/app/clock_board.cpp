#include "app/clock_board.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

#include "league/team_texts.h"
#include "platform/log.h"

namespace app {

void ReadTeamColours(const std::string& path, int firstId, int secondId, std::array<std::uint32_t, 4>& first,
                     std::array<std::uint32_t, 4>& second) {
  first.fill(0xFFFFFFFFu);
  second.fill(0);
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string line;
  char c;
  int number = 0;
  bool more = true;
  while (more) {
    // One line, cut at 4096 bytes; the rest of it is skipped.
    line.clear();
    more = false;
    while (in.get(c)) {
      more = true;
      if (c == '\n') break;
      if (line.size() < 4096) line.push_back(c);
    }
    if (!more) break;
    ++number;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; w.size() < 5 && words >> word;) w.push_back(word);
    if (w.empty()) continue;
    int id = 0;
    std::array<std::uint32_t, 4> colours{};
    bool ok = w.size() == 5;
    if (ok) {
      const auto [end, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), id);
      ok = ec == std::errc() && end == w[0].data() + w[0].size();
    }
    for (std::size_t k = 0; ok && k < 4; ++k) ok = league::ParseHex32(w[1 + k], colours[k]);
    if (!ok) {
      platform::LogF("%s:%d: not a team id and four hexadecimal colours; skipped", path.c_str(), number);
      continue;
    }
    if (id == firstId)
      first = colours;
    else if (id == secondId)
      second = colours;
  }
}

void SplitClockTime(std::int32_t milliseconds, std::array<std::int32_t, 5>& digits, bool allowTenths) {
  const std::int32_t s = milliseconds / 1000;
  const std::int32_t minutes = s / 60;
  const std::int32_t seconds = s - 60 * minutes;
  if (allowTenths && minutes == 0) {
    digits = {seconds / 10, seconds % 10, (milliseconds % 1000) / 100, 11, 1};
  } else {
    digits = {minutes / 10, minutes % 10, seconds / 10, seconds % 10, 0};
  }
  if (digits[0] == 0) digits[0] = 11;
}

}  // namespace app
