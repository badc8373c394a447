#include "frontend/fe_selection.h"

#include "core/clock.h"
#include "core/random.h"
#include "frontend/fe_league.h"

namespace frontend {

namespace {

// Ids 8 and 14 are not used.
constexpr std::uint8_t kTeamIds[kFeTeamCount] = {0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 15, 16, 17,
                                                 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                                 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47};

}  // namespace

int FeTeamAt(int position) { return position >= 0 && position < kFeTeamCount ? kTeamIds[position] : -1; }

int FeIndexOfTeam(int team) {
  for (int i = 0; i < kFeTeamCount; ++i)
    if (kTeamIds[i] == team) return i;
  return kFeTeamCount;
}

int FeRandomClub(int exclude) {
  core::SeedRandom(static_cast<std::uint32_t>(core::MsClock::Now()));
  for (int i = 0; i < 20; ++i) core::Random();
  int club = 0;
  do {
    club = static_cast<int>(core::RandomRange(kFeClubCount));
  } while (club == exclude);
  return club;
}

FeTeamPair FeRandomClubPair() {
  const int away = FeRandomClub(-1);
  return {away, FeRandomClub(away)};
}

FeTeamName FeTeamNameParts(int team, std::uint8_t flag) {
  FeLeague& league = GetFeLeague();
  if (team == 0) return {league.TeamPlaceName(team), league.TeamNickname(team)};
  if (team >= 1 && team <= 31) return {league.TeamNickname(team), league.TeamPlaceName(team)};
  if (flag == 0) return {std::string(), league.TeamPlaceName(team)};
  return {league.TeamPlaceName(team), std::string()};
}

std::string FeUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace frontend
