#pragma once
// The arena's clock board and the team colours game start hands to the renderer.
#include <array>
#include <cstdint>
#include <string>

namespace app {

// Where the colours of the teams' back names are, under the data root.
inline constexpr const char* kTeamColoursFile = "art/players/team_colours.txt";

// Fills first with 0xFFFFFFFF and second with 0 (all four jerseys), then reads the
// file: a record of the first id replaces first, else one of the second id replaces
// second; the last record of a team wins. A record is a decimal team id and four
// hexadecimal colours (cut to 32 bits) separated by white space; the rest of its line
// (at most 4096 bytes) is skipped. A malformed record is skipped with one log line
// naming the file and the line; a missing file leaves the defaults.
void ReadTeamColours(const std::string& path, int firstId, int secondId, std::array<std::uint32_t, 4>& first,
                     std::array<std::uint32_t, 4>& second);

// Milliseconds as five board digits: minute tens, minute units, second tens, second
// units and the separator flag (0 ":", 1 "."). With allowTenths and under a minute:
// second tens, second units, tenths, 11 and 1. A first digit of 0 becomes 11 (a blank).
void SplitClockTime(std::int32_t milliseconds, std::array<std::int32_t, 5>& digits, bool allowTenths);

}  // namespace app
