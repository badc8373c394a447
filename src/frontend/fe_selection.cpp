#include "frontend/fe_selection.h"

#include "core/clock.h"
#include "core/random.h"
#include "core/format.h"
#include "frontend/fe_league.h"
#include "gui/language_text.h"

namespace frontend {

namespace {

// Ids 8 and 14 are not used.
constexpr std::uint8_t kTeamIds[kFeTeamCount] = {0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 15, 16, 17,
                                                 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                                 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47};

// The star line's words: points, goals, assists, saves, the shutout.
constexpr std::uint32_t kTextPoints = 100063, kTextGoals = 100064, kTextAssists = 100065, kTextSaves = 100066,
                        kTextShutout = 100067;

const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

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

std::string FeStarLine(int side) {
  const FeStar star = GetFeLeague().MatchStar(side);
  if (!star.present) return {};
  char name[48], stats[48];
  if (star.first_name.empty())
    core::FormatString(name, "%s", star.last_name.c_str());
  else
    core::FormatString(name, "%s %s", star.first_name.c_str(), star.last_name.c_str());
  if (star.goalie) {
    if (star.goals_against == 0)
      core::FormatString(stats, "%d %s, %s", star.saves, Text(kTextSaves), Text(kTextShutout));
    else
      core::FormatString(stats, "%d %s", star.saves, Text(kTextSaves));
  } else if (star.goals == 0 && star.assists == 0) {
    core::FormatString(stats, "0 %s", Text(kTextPoints));
  } else if (star.assists == 0) {
    core::FormatString(stats, "%d%s", star.goals, Text(kTextGoals));
  } else if (star.goals == 0) {
    core::FormatString(stats, "%d%s", star.assists, Text(kTextAssists));
  } else {
    core::FormatString(stats, "%d%s %d%s", star.goals, Text(kTextGoals), star.assists, Text(kTextAssists));
  }
  char line[100];
  core::FormatString(line, "%s  %s", name, stats);
  return line;
}

std::string FeUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace frontend
