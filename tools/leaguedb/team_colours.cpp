// team-colours: the colour of the name on the back of every team's four jerseys, from
// the teams' texts, as the file the game start reads (art/players/team_colours.txt).
#include <cstdio>
#include <string>
#include <vector>

#include "league/team_texts.h"
#include "league_files.h"

namespace leaguedb {

int TeamColours(const std::string& textsPath, const std::string& outPath) {
  std::vector<league::TeamText> teams;
  std::string error;
  if (!league::ReadTeamTexts(textsPath, teams, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::string text;
  for (const league::TeamText& t : teams) {
    char line[64];
    std::snprintf(line, sizeof line, "%d %06X %06X %06X %06X\n", t.teamId, league::JerseyNameColour(t.colours, 0),
                  league::JerseyNameColour(t.colours, 1), league::JerseyNameColour(t.colours, 2),
                  league::JerseyNameColour(t.colours, 3));
    text += line;
  }
  if (outPath.empty()) {
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  if (!WriteText(outPath, text)) {
    std::fprintf(stderr, "%s: cannot be written\n", outPath.c_str());
    return 1;
  }
  return 0;
}

}  // namespace leaguedb
