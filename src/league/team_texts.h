#pragma once
// The teams' texts beside the database: the three-letter name a team's files carry,
// a fixed display name where one is needed and the body colours of its four jerseys
// (home, away, first and second alternate). One reader for every user.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace league {

struct TeamText {
  int teamId = 0;
  std::string fileAbbreviation;
  std::string fixedName;
  std::array<std::uint32_t, 4> colours{};  // 0xRRGGBB
};

// Where the game finds it, under the data root.
inline constexpr std::string_view kTeamTextsFile = "database/team_texts.tsv";

// Reads the tab-separated file (a header row starting "teamId" is skipped; lines
// beyond 4096 bytes are cut there). False, with "<path>:<line>: <why>" in error and
// out cleared, for a missing file, a row of fewer than seven fields, an id that is not
// a number 0-255, a duplicate id or a colour that is not hexadecimal.
bool ReadTeamTexts(const std::string& path, std::vector<TeamText>& out, std::string& error);

// A team name as a piece of an art path: lower case, every byte outside [a-z0-9_-]
// becomes '_', at most 15 characters.
std::string TeamArtStem(std::string_view name);

// The contrast ratio of two 0xRRGGBB colours by relative luminance, 1 to 21.
double ContrastRatio(std::uint32_t a, std::uint32_t b);

// The CIE 1976 colour difference (delta E*ab) of two 0xRRGGBB colours: the distance of
// their L*a*b* values (sRGB, D65 white). About 2 is the least an eye sees side by side.
double ColourDifference(std::uint32_t a, std::uint32_t b);

// The colour of the name on the back of jersey j (0-3; above 3 counts as 3): the first
// other jersey colour of the team that contrasts 4.5:1 or more with the jersey's body,
// else black or white, whichever contrasts more.
std::uint32_t JerseyNameColour(const std::array<std::uint32_t, 4>& colours, int jersey);

// Parses a hexadecimal number of any length, accumulated unsigned and cut to 32 bits
// (no prefix). False when the text is empty or holds another character.
bool ParseHex32(std::string_view text, std::uint32_t& out);

}  // namespace league
