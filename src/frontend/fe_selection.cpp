/*
 * Answers the front end's questions about teams, series, rosters and statistics by reading the
 * league's records, and turns the answers into ids, counts and display text. The free functions
 * work out team order, names and playoff state afresh on each call, while FeSelection keeps lists
 * between calls. A build or sort call fills an array and its count, and the row accessors and
 * cell-text functions then read that array by row, so the sort has to come first. The lists of
 * lines, teams and profiles hold pointers to records rather than copies, and need building again
 * once those records change. Two globals are shared: g_selection, null outside Create and Destroy,
 * and g_view_flags, whose reversed flags the row accessors apply while reading.
 */
#include "frontend/fe_selection.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <utility>

#include "core/clock.h"
#include "core/format.h"
#include "core/game_setup.h"
#include "core/random.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_league.h"
#include "frontend/fe_line_text.h"
#include "gui/language_text.h"
#include "league/league.h"
#include "league/record_table.h"
#include "league/stat_fields.h"

namespace frontend {

namespace {

// Ids 8 and 14 are not used.
constexpr std::uint8_t kTeamIds[kFeTeamCount] = {0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 15, 16, 17,
                                                 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                                 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47};

// The star line's words: points, goals, assists, saves, the shutout.
constexpr std::uint32_t kTextPoints = 100063, kTextGoals = 100064, kTextAssists = 100065, kTextSaves = 100066,
                        kTextShutout = 100067;

// Before the language texts exist each id reads as an empty string, so callers can format the
// result without a null test.
const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

}  // namespace

// Turns a front-end position into a league team id. The two part ways at the first unused id:
// position 7 is team 7, but position 8 is team 9. A position outside the table gives -1.
int FeTeamAt(int position) { return position >= 0 && position < kFeTeamCount ? kTeamIds[position] : -1; }

// The reverse of FeTeamAt, by a linear search of the table.
int FeIndexOfTeam(int team) {
  for (int i = 0; i < kFeTeamCount; ++i)
    if (kTeamIds[i] == team) return i;
  // Not found is reported as one past the last position, not as -1, so a caller's test for "index
  // below some count" also turns away unknown ids.
  return kFeTeamCount;
}

// Draws until the result differs from exclude; -1 matches no draw and so excludes nothing. The
// value is a number below the club count, not a team id from kTeamIds, and exclude has to be given
// in the same numbering.
int FeRandomClub(int exclude) {
  // The generator is seeded again on each call, so two calls that read the same clock value start
  // the same sequence. The loop below still keeps the second club of a pair different, because it
  // draws on past the excluded one.
  core::SeedRandom(static_cast<std::uint32_t>(core::MsClock::Now()));
  for (int i = 0; i < 20; ++i) core::Random();
  int club = 0;
  do {
    club = static_cast<int>(core::RandomRange(kFeClubCount));
  } while (club == exclude);
  return club;
}

// The first draw is handed to the second as its exclusion, so the two clubs always differ.
FeTeamPair FeRandomClubPair() {
  const int away = FeRandomClub(-1);
  return {away, FeRandomClub(away)};
}

// Splits a name into two parts whose order depends on the id. For ids 0 to 31, FeTeamFullName's
// text is the second part, a space and the first part; id 0 has its place name and nickname
// swapped in both functions. Other ids have a place name alone, and flag chooses which part
// carries it: 0 the second, anything else the first.
FeTeamName FeTeamNameParts(int team, std::uint8_t flag) {
  FeLeague& league = GetFeLeague();
  if (team == 0) return {league.TeamPlaceName(team), league.TeamNickname(team)};
  if (team >= 1 && team <= 31) return {league.TeamNickname(team), league.TeamPlaceName(team)};
  if (flag == 0) return {std::string(), league.TeamPlaceName(team)};
  return {league.TeamPlaceName(team), std::string()};
}

// Builds the name and the figures separately and joins them with two spaces. A side without a star
// gives an empty string.
std::string FeStarLine(int side) {
  const FeStar star = GetFeLeague().MatchStar(side);
  if (!star.present) return {};
  char name[48], stats[48];
  if (star.first_name.empty())
    core::FormatString(name, "%s", star.last_name.c_str());
  else
    core::FormatString(name, "%s %s", star.first_name.c_str(), star.last_name.c_str());
  // A goalie's line counts saves and adds the shutout word when nothing was let in: 31 saves and
  // no goals against give "31", the saves word, a comma and the shutout word.
  if (star.goalie) {
    if (star.goals_against == 0)
      core::FormatString(stats, "%d %s, %s", star.saves, Text(kTextSaves), Text(kTextShutout));
    else
      core::FormatString(stats, "%d %s", star.saves, Text(kTextSaves));
  } else if (star.goals == 0 && star.assists == 0) {
    // A skater with neither goals nor assists is shown with zero points; the branches below leave
    // out whichever of the two figures is zero.
    core::FormatString(stats, "0 %s", Text(kTextPoints));
  } else if (star.assists == 0) {
    core::FormatString(stats, "%d%s", star.goals, Text(kTextGoals));
  } else if (star.goals == 0) {
    core::FormatString(stats, "%d%s", star.assists, Text(kTextAssists));
  } else {
    // No space is put between a number and its word here, unlike in the saves and points lines.
    // Two goals and one assist give "2" and the goals word, a space, then "1" and the assists
    // word.
    core::FormatString(stats, "%d%s %d%s", star.goals, Text(kTextGoals), star.assists, Text(kTextAssists));
  }
  char line[100];
  core::FormatString(line, "%s  %s", name, stats);
  return line;
}

// Changes the letters a to z and nothing else, so accented characters and digits pass through as
// they are. The text is taken by value, which leaves the caller's string alone.
std::string FeUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace frontend

namespace frontend {

namespace {

// Texts: the months (January at 100401), and the ordinal suffixes (common, 1, 2, 3).
constexpr std::uint32_t kTextMonth = 100400, kTextSuffix = 100420;

// Null while the league has no records; the helpers below test for that before they use it.
league::League* Records() { return GetFeLeague().Records(); }

// The league's bracket; its number of series.
int Bracket(std::array<league::SeriesEntry, league::kMaxSeries>& series) {
  // Without a league the count is 0, which CurrentRound takes as no round in progress and
  // FeSeriesTeams as no such series.
  const league::League* l = Records();
  return l ? l->BuildPlayoffSeries(series) : 0;
}

// Gives 0 when there is no league or header; FeSeriesWinsNeeded turns that into one win.
int SeriesLength() {
  const league::League* l = Records();
  const league::SeasonHeader* header = l ? l->GetSeasonHeader() : nullptr;
  return header ? header->Get(league::SeasonHeader::seriesLength) : 0;
}

// The round in progress by the number of series built: its first and last series.
bool CurrentRound(int count, int* first, int* last) {
  // The rounds have 8, 4, 2 and 1 series, so the totals after each round is added are 8, 12, 14
  // and 15, and the round in progress is the one added last. Twelve series built, for example,
  // means series 8 to 11.
  switch (count) {
    case 8:
      *first = 0, *last = 7;
      return true;
    case 12:
      *first = 8, *last = 11;
      return true;
    case 14:
      *first = 12, *last = 13;
      return true;
    case 15:
      *first = 14, *last = 14;
      return true;
    default:
      // Any other total, 0 included, is no round; first and last then keep the values the caller
      // gave them.
      return false;
  }
}

}  // namespace

// Joins place and nickname for ids 0 to 31, with the nickname first for id 0. Ids outside that
// range give the place name alone, without a trailing space.
std::string FeTeamFullName(int team) {
  FeLeague& league = GetFeLeague();
  const std::string place = league.TeamPlaceName(team), nickname = league.TeamNickname(team);
  if (team < 0 || team > 31) return place;
  char text[96];
  if (team == 0)
    core::FormatString(text, "%s %s", nickname.c_str(), place.c_str());
  else
    core::FormatString(text, "%s %s", place.c_str(), nickname.c_str());
  return text;
}

// Months count from 1, so the base id is one below January's: month 1 reads text 100401. Anything
// outside 1 to 12 gives an empty string.
std::string FeMonthName(int month) {
  if (month < 1 || month > 12) return "";
  return Text(kTextMonth + static_cast<std::uint32_t>(month));
}

// Works on the magnitude, so -3 gets the same suffix as 3.
std::string FeOrdinalSuffix(int n) {
  const int last = (n < 0 ? -n : n) % 10, tens = (n < 0 ? -n : n) % 100;
  // The teens take the common suffix although they may end in 1, 2 or 3. This looks at the last
  // two digits, so 111 is caught too (111 % 100 is 11), while 21 goes on to the suffix for 1.
  if (tens >= 11 && tens <= 20) return Text(kTextSuffix);
  return Text(kTextSuffix + static_cast<std::uint32_t>(last >= 1 && last <= 3 ? last : 0));
}

// Finds the team's first unplayed game in schedule order; dates are not compared, so the result
// relies on the order of the table. Each output may be null when the caller does not want it, and
// none is written when the function returns false.
bool FeNextGameText(int team, int* opponent, bool* away, std::string* text) {
  league::League* l = Records();
  auto* schedule = l ? l->Get<league::ScheduleTable>(league::slot::kSchedule) : nullptr;
  if (!schedule) return false;
  using S = league::ScheduleRecord;
  for (int i = 0; i < schedule->GetCount(); ++i) {
    const S* game = schedule->GetRecord(i);
    const int a = game->Get(S::awayTeam), h = game->Get(S::homeTeam);
    // Skips games the team has no part in as well as those already played.
    if ((a != team && h != team) || game->Get(S::played) != 0) continue;
    if (opponent) *opponent = a == team ? h : a;
    if (away) *away = a == team;
    if (text) {
      int month = 0, day = 0;
      league::DayOfYearToDate(league::League::SeasonDayToDayOfYear(*game), month, day);
      char line[64];
      // The season runs over the turn of the year: months before September belong to 2000 and the
      // rest to 1999. An October game is dated 1999 and a January game 2000.
      core::FormatString(line, "%s %d, %s", FeMonthName(month).c_str(), day, month < 9 ? "2000" : "1999");
      *text = line;
    }
    return true;
  }
  return false;
}

// Steps to the next series inside the same round and wraps at its end: 7 goes back to 0, 11 to 8
// and 13 to 12, while the last series, 14, stays where it is. An index outside the bracket starts
// again at 0.
int FeNextSeries(int series) {
  switch (series) {
    case 7:
      return 0;
    case 11:
      return 8;
    case 13:
      return 12;
    case 14:
      return 14;
    default:
      return series >= 0 && series < 14 ? series + 1 : 0;
  }
}

// A majority of the length: 7 needs 4 wins, 5 needs 3 and 3 needs 2. A length of zero or less
// still asks for one win, so a series without results never counts as won.
int FeSeriesWinsNeeded(int length) { return length > 0 ? (length + 1) / 2 : 1; }

// The argument is the number of games already played, so the game asked about is played + 1. In a
// best of seven the answer is true ahead of games 1, 2, 5 and 7 and false ahead of 3, 4 and 6. A
// length other than 3, 5 or 7 is true ahead of the first game alone.
bool FeSeriesNextGame(int length, int played) {
  switch (length) {
    case 3:
      return played == 0 || played == 2;
    case 5:
      return played == 0 || played == 1 || played == 4;
    case 7:
      return played == 0 || played == 1 || played == 4 || played == 6;
    default:
      return played == 0;
  }
}

// State 0 is a series not begun, 1 one under way and 2 one that is won. With length 7 and wins of
// 4 and 2, four wins are needed, so the state is 2.
FeSeriesStatus FeSeriesStateOf(int length, int wins_a, int wins_b) {
  FeSeriesStatus status;
  const int needed = FeSeriesWinsNeeded(length);
  status.state = wins_a >= needed || wins_b >= needed ? 2 : wins_a + wins_b > 0 ? 1 : 0;
  // Worked out from the games played whatever the state is, so a series already won still gets a
  // value here. Callers need to look at the state first.
  status.next_game = FeSeriesNextGame(length, wins_a + wins_b);
  return status;
}

// Copies one series out of the bracket. An index the bracket has not reached yet gives a default
// FeSeries, so a later round can be asked for before it is built.
FeSeries FeSeriesTeams(int series) {
  FeSeries out;
  std::array<league::SeriesEntry, league::kMaxSeries> bracket{};
  if (series < 0 || series >= Bracket(bracket)) return out;
  const league::SeriesEntry& e = bracket[static_cast<std::size_t>(series)];
  // An entry holds its two sides four places apart: team and wins at 2 and 3 for the first side,
  // and at 6 and 7 for the second. The functions below read the same places directly.
  out.team_a = e[2];
  out.wins_a = e[3];
  out.team_b = e[6];
  out.wins_b = e[7];
  // Bracket gave a count above zero to get this far, so the league is known to exist and Records()
  // is not tested again.
  const league::SeasonHeader* header = Records()->GetSeasonHeader();
  out.user_a = header && header->IsUserTeam(out.team_a);
  out.user_b = header && header->IsUserTeam(out.team_b);
  return out;
}

// The length is a season-wide setting, so each series of the bracket is judged by the same number
// of wins.
FeSeriesStatus FeSeriesState(int series) {
  const FeSeries s = FeSeriesTeams(series);
  return FeSeriesStateOf(SeriesLength(), s.wins_a, s.wins_b);
}

// Where a bracket view can start: series 8 once twelve are built, for example. With no round in
// progress it gives 0.
int FeCurrentRoundFirstSeries() {
  std::array<league::SeriesEntry, league::kMaxSeries> bracket{};
  int first = 0, last = 0;
  return CurrentRound(Bracket(bracket), &first, &last) ? first : 0;
}

// Counts teams rather than series, so a series between two user teams can add two. Only the round
// in progress is looked at, which leaves out teams beaten in earlier rounds.
int FeUserTeamsAlive() {
  std::array<league::SeriesEntry, league::kMaxSeries> bracket{};
  int first = 0, last = 0;
  if (!CurrentRound(Bracket(bracket), &first, &last)) return 0;
  const league::SeasonHeader* header = Records()->GetSeasonHeader();
  // In a best of seven this is 4: at 3-3 both sides count as alive, and at 4-2 only the side with
  // four wins does.
  const int needed = FeSeriesWinsNeeded(SeriesLength());
  int alive = 0;
  for (int i = first; i <= last; ++i) {
    const league::SeriesEntry& e = bracket[static_cast<std::size_t>(i)];
    // A team still plays while neither side of its series has won it, and the winner
    // of a decided series plays on.
    const bool decided = e[3] >= needed || e[7] >= needed;
    for (const auto& [team, wins] : {std::pair{e[2], e[3]}, std::pair{e[6], e[7]}})
      if (header && header->IsUserTeam(team) && (!decided || wins >= needed)) ++alive;
  }
  return alive;
}

// Playoffs and tournaments end with their final series, while a season ends with the users' own
// games. The playoff and tournament flags are tested first, so they decide when a season flag is
// set as well.
bool FeSeasonOver() {
  const std::uint16_t flags = core::g_GameSetup ? core::g_GameSetup->game_kind : 0;
  league::League* l = Records();
  if (!l) return false;
  if (flags & (core::kGameKindPlayoffs | core::kGameKindTournament)) {
    std::array<league::SeriesEntry, league::kMaxSeries> bracket{};
    // The final is in the bracket only once all the series are built; before that, entry 14 is
    // still the zeroed one from the initialiser.
    if (Bracket(bracket) < kFeSeriesCount) return false;
    return FeSeriesStateOf(SeriesLength(), bracket[14][3], bracket[14][7]).state == 2;
  }
  // No competition means there is nothing to be over.
  if (!(flags & core::kGameKindSeason)) return false;
  auto* schedule = l->Get<league::ScheduleTable>(league::slot::kSchedule);
  const league::SeasonHeader* header = l->GetSeasonHeader();
  // With no schedule or header there is no user game left to wait for, so the season counts as
  // over, whereas a missing league above counts as not over.
  if (!schedule || !header) return true;
  using S = league::ScheduleRecord;
  // Games between two clubs without users do not hold the season open. One unplayed game with a
  // user team on either side is enough to return false.
  for (const S& game : *schedule)
    if (!game.Get(S::played) &&
        (header->IsUserTeam(game.Get(S::awayTeam)) || header->IsUserTeam(game.Get(S::homeTeam))))
      return false;
  return true;
}

// Gives an empty line outside head-to-head play. Inside it, which fields are filled tells the
// caller the case: the leader field alone before the first meeting, the text field alone when
// level, and both when one team is ahead.
FeSeriesStatusLine FeSeriesStatusText() {
  // Texts: "Best of %d", then the won, leading and tied lines (length, leader's wins,
  // the other's wins).
  constexpr std::uint32_t kTextBestOf = 100430, kTextWon = 100431, kTextLeads = 100432, kTextTied = 100433;
  FeSeriesStatusLine line;
  const std::uint16_t flags = core::g_GameSetup ? core::g_GameSetup->game_kind : 0;
  if (!(flags & core::kGameKindHeadToHead)) return line;
  // The highest of the three bits set decides the length. With none of them set the length is 0
  // and the line stays empty.
  const int length = (flags & 0x08) ? 7 : (flags & 0x04) ? 5 : (flags & 0x02) ? 3 : 0;
  league::League* l = Records();
  const league::SeasonHeader* header = l ? l->GetSeasonHeader() : nullptr;
  auto* schedule = l ? l->Get<league::ScheduleTable>(league::slot::kSchedule) : nullptr;
  if (length == 0 || !header || !schedule) return line;
  const int a = header->TeamAt(0), b = header->TeamAt(1);
  int wins_a = 0, wins_b = 0, ties = 0;
  char text[128];
  // Before the first meeting there is no leader to name, so that field carries the "best of" text
  // instead.
  if (schedule->CountMeetings(a, b, wins_a, wins_b, ties) == 0) {
    core::FormatString(text, core::RuntimeFormat{Text(kTextBestOf)}, length);
    line.leader = text;
    return line;
  }
  if (wins_a == wins_b) {
    // The format comes from the language texts, so each translation has to take three integers in
    // this order: the length, then the two win counts.
    core::FormatString(text, core::RuntimeFormat{Text(kTextTied)}, length, wins_a, wins_b);
    line.text = text;
    return line;
  }
  const bool a_leads = wins_a > wins_b;
  const int most = a_leads ? wins_a : wins_b, least = a_leads ? wins_b : wins_a;
  FeCellText(2, 222, a_leads ? a : b, &line.leader);
  // With length 7 and wins of 3 and 1 the leader is short of the four needed, so the leading line
  // is used with 7, 3 and 1. A fourth win switches to the won line.
  const std::uint32_t id = most >= FeSeriesWinsNeeded(length) ? kTextWon : kTextLeads;
  core::FormatString(text, core::RuntimeFormat{Text(id)}, length, most, least);
  line.text = text;
  return line;
}

namespace {

// The league's user-team block: its 32 team ids (the mask in entry 32).
std::array<std::int32_t, 33> UserTeamBlock() {
  std::array<std::int32_t, 33> block{};
  if (const league::League* l = Records()) l->GetUserTeams(block);
  return block;
}

// The clubs, in front-end order, among the block's first 16 entries.
int PlayoffClubs(std::array<int, kFeClubCount>& out) {
  // The outer loop walks the clubs and the inner one the block, so the result follows front-end
  // order and not the order in which the block lists its teams.
  const std::array<std::int32_t, 33> block = UserTeamBlock();
  int n = 0;
  for (int i = 0; i < kFeClubCount; ++i)
    for (int e = 0; e < 16; ++e)
      if (block[static_cast<std::size_t>(e)] == FeTeamAt(i)) {
        out[static_cast<std::size_t>(n++)] = FeTeamAt(i);
        // One match is enough. Without the break, an id repeated in the block would list its club
        // twice and could run past the end of out.
        break;
      }
  return n;
}

// Without a set-up no mode flag is set, and the functions below fall back to the full team list.
std::uint16_t ModeFlags() { return core::g_GameSetup ? core::g_GameSetup->game_kind : 0; }

}  // namespace

// The flags are tested in the same order as in FeModeTeam, and the two have to stay in step: this
// count is the range of positions FeModeTeam answers for. The argument matters only when no mode
// is set.
int FeModeTeamCount(bool clubs_only) {
  const std::uint16_t flags = ModeFlags();
  if (flags & core::kGameKindSeason) return kFeClubCount;
  if (flags & core::kGameKindPlayoffs) return 16;
  if (flags & core::kGameKindHeadToHead) return 2;
  if (flags & core::kGameKindTournament) return 16;
  return clubs_only ? kFeClubCount : kFeTeamCount;
}

// Turns a position in the current mode's own list into a team id. What the position indexes
// changes with the mode: the clubs, the playoff clubs, the two entries of a head-to-head series,
// the tournament's teams, or the whole table.
int FeModeTeam(int position) {
  const std::uint16_t flags = ModeFlags();
  if (flags & core::kGameKindSeason) return position >= 0 && position < kFeClubCount ? FeTeamAt(position) : -1;
  if (flags & core::kGameKindPlayoffs) {
    if (position < 0 || position >= 16) return -1;
    std::array<int, kFeClubCount> clubs{};
    const int n = PlayoffClubs(clubs);
    // When fewer than sixteen clubs were found, the positions past the last repeat it, so each
    // position from 0 to 15 still names a team. With nothing found the answer is -1.
    return n == 0 ? -1 : clubs[static_cast<std::size_t>(position < n ? position : n - 1)];
  }
  if (flags & core::kGameKindHeadToHead)
    return position == 0 || position == 1 ? UserTeamBlock()[static_cast<std::size_t>(position)] : -1;
  // The tournament's sixteen teams are at table positions 30 to 45, which are the ids 32 to 47.
  if (flags & core::kGameKindTournament) return position >= 0 && position < 16 ? FeTeamAt(30 + position) : -1;
  return FeTeamAt(position);
}

// The way back from a position in the whole table to one in the mode's list. A team that is not in
// the mode gives 0, the same answer as the first team. The search stops at the first match, so the
// repeated last playoff club gives its first position.
int FeModePosition(int index) {
  const int team = FeTeamAt(index);
  if (team < 0) return 0;
  const int count = FeModeTeamCount(false);
  for (int p = 0; p < count; ++p)
    if (FeModeTeam(p) == team) return p;
  return 0;
}

// Side 0 is the home team and side 1 the away team. Any other side, or no set-up, gives -1.
int FeUserTeamOfSide(int side) {
  const core::GameSetup* setup = core::g_GameSetup;
  if (!setup || (side != 0 && side != 1)) return -1;
  return side == 0 ? setup->home_team : setup->away_team;
}

bool FeIsUserTeam(int team) {
  const int index = FeIndexOfTeam(team);
  // FeIndexOfTeam answers kFeTeamCount for an unknown id, so this one test rejects both the teams
  // after the clubs and ids that are not in the table.
  if (index >= kFeClubCount) return false;
  const league::League* l = Records();
  const league::SeasonHeader* header = l ? l->GetSeasonHeader() : nullptr;
  return header && header->IsUserTeam(team);
}

namespace {

// Owned here: made by CreateFeSelection and deleted by DestroyFeSelection. It is null outside that
// span, so users have to test it.
FeSelection* g_selection = nullptr;

// Stores what a league builder found, at most the list's capacity; the count kept.
template <class Build>
int Fill(std::span<league::PlayerRef> list, Build build) {
  // A builder may report more players than the list can hold, or a negative number. Clamping to
  // the range from 0 to the capacity lets Entries use the count as a length without another check.
  const int found = build(list);
  return found < 0 ? 0 : std::min(found, static_cast<int>(list.size()));
}

}  // namespace

// Refills one stored list, chosen by kind. Without a league nothing is touched, so earlier lists
// and counts remain. The sort field in extra is read for the sorted roster alone.
void FeSelection::BuildRosterList(int team, int kind, int extra) {
  const league::League* l = Records();
  if (!l) return;
  switch (kind) {
    case kFeListRoster:
    case kFeListRosterSorted:
      // The plain and the sorted roster share this storage, so building one replaces the other.
      // The team is remembered with them; the second roster below leaves roster_team_ as it is.
      roster_team_ = team;
      roster_count_ = Fill(roster_, [&](std::span<league::PlayerRef> out) {
        return kind == kFeListRoster ? l->ListLineupPlayers(out, team) : l->ListLineupPlayersSortedBy(out, team, extra);
      });
      break;
    case kFeListSecondRoster:
      second_roster_count_ = Fill(second_roster_, [&](auto out) { return l->ListLineupPlayers(out, team); });
      break;
    case kFeListFreeAgents:
      free_agent_count_ = Fill(free_agents_, [&](auto out) { return l->ListFreeAgents(out, false); });
      break;
    // The three created-player kinds all fill created_, so just the one built last can be read,
    // and it answers to any of the three kinds.
    case kFeListCreated:
      created_count_ = Fill(created_, [&](auto out) { return l->ListCreatedPlayers(out); });
      break;
    case kFeListCreatedLineup:
      created_count_ = Fill(created_, [&](auto out) { return l->ListCreatedLineupPlayers(out, team); });
      break;
    case kFeListAvailableCreated:
      created_count_ = Fill(created_, [&](auto out) { return l->ListAvailableCreatedPlayers(out); });
      break;
    default:
      break;
  }
}

// The two screens keep lists of their own, so building one leaves the other's players and count as
// they were. Other screen numbers are ignored.
void FeSelection::BuildScreenLineup(int team, int screen) {
  const league::League* l = Records();
  if (!l || (screen != kFeListLineup5 && screen != kFeListLineup6)) return;
  auto& list = screen == kFeListLineup5 ? lineup5_ : lineup6_;
  (screen == kFeListLineup5 ? lineup5_count_ : lineup6_count_) =
      Fill(list, [&](auto out) { return l->ListLineupPlayers(out, team); });
  roster_team_ = team;
}

int FeSelection::ScreenLineupCount(int screen) const {
  return screen == kFeListLineup5 ? lineup5_count_ : screen == kFeListLineup6 ? lineup6_count_ : 0;
}

// Works on the list the caller passes in and returns the number of players to keep using. Without
// a league the list stays whole and its full size is returned.
int FeDropInjured(std::span<league::PlayerRef> list) {
  const league::League* l = Records();
  return l ? l->DropInjuredPlayers(list) : static_cast<int>(list.size());
}

// Gives a view as long as the count that was kept, not the array's capacity. The view points into
// this object, so building the same list again changes what it shows; kinds without a list give an
// empty view.
std::span<const league::PlayerRef> FeSelection::Entries(int kind) const {
  switch (kind) {
    case kFeListLineup5:
      return {lineup5_.data(), static_cast<std::size_t>(lineup5_count_)};
    case kFeListLineup6:
      return {lineup6_.data(), static_cast<std::size_t>(lineup6_count_)};
    case kFeListRoster:
    case kFeListRosterSorted:
      return {roster_.data(), static_cast<std::size_t>(roster_count_)};
    case kFeListSecondRoster:
      return {second_roster_.data(), static_cast<std::size_t>(second_roster_count_)};
    case kFeListFreeAgents:
      return {free_agents_.data(), static_cast<std::size_t>(free_agent_count_)};
    case kFeListCreated:
    case kFeListCreatedLineup:
    case kFeListAvailableCreated:
      return {created_.data(), static_cast<std::size_t>(created_count_)};
    default:
      return {};
  }
}

// Answers for four kinds and gives 0 for the rest. A sorted roster is counted under kFeListRoster,
// whose storage it shares, and the two lineup lists have ScreenLineupCount.
int FeSelection::ListCount(int kind) const {
  switch (kind) {
    case kFeListRoster:
    case kFeListSecondRoster:
    case kFeListCreated:
    case kFeListFreeAgents:
      return static_cast<int>(Entries(kind).size());
    default:
      return 0;
  }
}

// Accepts each kind that Entries knows, including those for which ListCount gives 0. A row outside
// the list gives an empty PlayerRef, so callers can ask for rows beyond the end.
league::PlayerRef FeSelection::ListEntry(int kind, int row) const {
  const std::span<const league::PlayerRef> list = Entries(kind);
  return row >= 0 && static_cast<std::size_t>(row) < list.size() ? list[static_cast<std::size_t>(row)]
                                                                 : league::PlayerRef{};
}

namespace {

// A league sort into a list: the count kept, at most the list's size.
template <class T, std::size_t N, class Sort>
int Sorted(std::array<T*, N>& list, Sort sort) {
  // Cleared before each sort so that a shorter result leaves no pointers of the previous one
  // behind it.
  list.fill(nullptr);
  const int found = sort(std::span<T*>(list));
  return found < 0 ? 0 : std::min(found, static_cast<int>(N));
}

// The row is checked against the count and not against the array's size, so slots the last sort
// did not fill are never handed out.
template <class T, std::size_t N>
T* At(const std::array<T*, N>& list, int count, int row) {
  return row >= 0 && row < count ? list[static_cast<std::size_t>(row)] : nullptr;
}

}  // namespace

// Fills the same array as TeamSkaters, so SeasonSkaterLine shows whichever of the two ran last.
// Here the order comes from a field of the season lines; there it comes from a key of the players.
int FeSelection::SortTeamSkaterLines(int team, int field) {
  const league::League* l = Records();
  season_skater_count_ =
      l ? Sorted(season_skaters_, [&](auto out) { return l->SortTeamSkaterLines(out, team, field); }) : 0;
  return season_skater_count_;
}

// Shares its array with TeamGoalies in the same way.
int FeSelection::SortTeamGoalieLines(int team, int field) {
  const league::League* l = Records();
  season_goalie_count_ =
      l ? Sorted(season_goalies_, [&](auto out) { return l->SortTeamGoalieLines(out, team, field); }) : 0;
  return season_goalie_count_;
}

namespace {

// The season lines of a team's dressed players of one kind, in the order of a player key.
template <class Line, std::size_t N, class Find>
int LinesInPlayerOrder(std::array<Line*, N>& list, const league::League& l, int team, int key, bool goalies,
                       Find find) {
  // The players are sorted first and each one's line is looked up after, so the lines take over
  // the players' order.
  list.fill(nullptr);
  std::array<league::PlayerRef, kFeRosterCapacity> players{};
  const int found = l.ListLineupPlayersSortedBy(players, team, key);
  const int listed = std::clamp(found, 0, static_cast<int>(players.size()));
  int count = 0;
  for (int i = 0; i < listed && count < static_cast<int>(N); ++i) {
    const league::PlayerRef& p = players[static_cast<std::size_t>(i)];
    // Empty entries and players of the other kind are passed over without using up a row, and so
    // are players with no season line below. The rows therefore have no gaps, and the count may be
    // lower than the number of dressed players.
    if (!p || p.IsGoalie() != goalies) continue;
    if (Line* line = find(p.PlayerId())) list[static_cast<std::size_t>(count++)] = line;
  }
  return count;
}

}  // namespace

// Without a league or its table of season lines the count becomes 0, and the row accessor then
// returns null for each row.
int FeSelection::TeamSkaters(int team, int key) {
  league::League* l = Records();
  auto* lines = l ? l->Get<league::SkaterSeasonLineTable>(league::slot::kSkaterSeasonLines) : nullptr;
  season_skater_count_ = lines ? LinesInPlayerOrder(season_skaters_, *l, team, key, false,
                                                    [&](int id) { return lines->FindByPlayer(id); })
                               : 0;
  return season_skater_count_;
}

int FeSelection::TeamGoalies(int team, int key) {
  league::League* l = Records();
  auto* lines = l ? l->Get<league::GoalieSeasonLineTable>(league::slot::kGoalieSeasonLines) : nullptr;
  season_goalie_count_ = lines ? LinesInPlayerOrder(season_goalies_, *l, team, key, true,
                                                    [&](int id) { return lines->FindByGoalie(id); })
                               : 0;
  return season_goalie_count_;
}

// Fields 20 and 25 do not reach the league as they are: they stand for the orders by position and
// by name. Other fields pass through unchanged.
int FeSelection::SortGameSkaterLines(int team, int field) {
  const league::League* l = Records();
  const int id = field == 20 ? league::kSkatersByPosition : field == 25 ? league::kSkatersByName : field;
  game_skater_count_ = l ? Sorted(game_skaters_, [&](auto out) { return l->SortGameSkaterLines(out, team, id); }) : 0;
  return game_skater_count_;
}

// The same two field values lead to the goalies' own order ids, so one column number can be used
// for both tables of a screen.
int FeSelection::SortGameGoalieLines(int team, int field) {
  const league::League* l = Records();
  const int id = field == 20 ? league::kGoaliesByName2 : field == 25 ? league::kGoaliesByName : field;
  game_goalie_count_ = l ? Sorted(game_goalies_, [&](auto out) { return l->SortGameGoalieLines(out, team, id); }) : 0;
  return game_goalie_count_;
}

// Takes an index into kFeLeaderField, not a field number. Bad arguments return 0 but leave the
// board from the last good call in place, so LeaderCount still describes that one.
int FeSelection::LeaderBoard(int kind, int field_index) {
  league::League* l = Records();
  if (!l || kind < kFeLeaderSkaters || kind > kFeLeaderTeams || field_index < 0 || field_index >= kFeLeaderFields)
    return 0;
  // Remembered so that LeaderCount can tell which of the three lists is the current one.
  leader_kind_ = kind;
  leader_field_ = field_index;
  const int field = kFeLeaderField[field_index];
  switch (kind) {
    case kFeLeaderSkaters:
      leader_skater_count_ = Sorted(leader_skaters_, [&](auto out) { return l->TopSkaters(out, field, 10); });
      break;
    case kFeLeaderGoalies:
      leader_goalie_count_ = Sorted(leader_goalies_, [&](auto out) { return l->TopGoalies(out, field, 10); });
      break;
    default:
      // Sorted clears just the list it is given, so the season records that run alongside the
      // teams are cleared here.
      leader_seasons_.fill(nullptr);
      leader_team_count_ = Sorted(leader_teams_, [&](auto out) {
        return l->SortSeasonTeams(out, std::span<league::TeamSeasonStats*>(leader_seasons_), field);
      });
      break;
  }
  return LeaderCount();
}

// The three boards keep separate lists and counts; the kind last passed to LeaderBoard picks which
// count is given.
int FeSelection::LeaderCount() const {
  switch (leader_kind_) {
    case kFeLeaderSkaters:
      return leader_skater_count_;
    case kFeLeaderGoalies:
      return leader_goalie_count_;
    default:
      return leader_team_count_;
  }
}

league::SkaterSeasonLine* FeSelection::SeasonSkaterLine(int row) const {
  return At(season_skaters_, season_skater_count_, row);
}
league::GoalieSeasonLine* FeSelection::SeasonGoalieLine(int row) const {
  return At(season_goalies_, season_goalie_count_, row);
}
league::SkaterGameLine* FeSelection::GameSkaterLine(int row) const {
  return At(game_skaters_, game_skater_count_, row);
}
league::GoalieGameLine* FeSelection::GameGoalieLine(int row) const {
  return At(game_goalies_, game_goalie_count_, row);
}
league::SkaterSeasonLine* FeSelection::LeaderSkater(int row) const {
  return At(leader_skaters_, leader_skater_count_, row);
}
league::GoalieSeasonLine* FeSelection::LeaderGoalie(int row) const {
  return At(leader_goalies_, leader_goalie_count_, row);
}
// The season record sits at the same row as the team in a second array. For a row outside the
// board both the result and the season are null, so an old pointer does not stay with the caller.
league::TeamSpecialTeams* FeSelection::LeaderTeam(int row, league::TeamSeasonStats** season) const {
  league::TeamSpecialTeams* special = At(leader_teams_, leader_team_count_, row);
  if (season) *season = special ? leader_seasons_[static_cast<std::size_t>(row)] : nullptr;
  return special;
}

// Puts a fresh object in place of all lists, counts and the chosen line. The reversed flags live
// in g_view_flags, outside the object, and keep their values.
void FeSelection::Clear() { *this = FeSelection(); }

// A second call returns the object that already exists, with its lists intact.
FeSelection* CreateFeSelection() {
  if (!g_selection) g_selection = new FeSelection();
  return g_selection;
}

// The pointer is reset so that later calls see no selection and a new one can be created. Pointers
// taken earlier from GetFeSelection, and views from Entries, are no longer valid after this.
void DestroyFeSelection() {
  delete g_selection;
  g_selection = nullptr;
}

FeSelection* GetFeSelection() { return g_selection; }

namespace {

// The seven settings of a line and their largest values (two-bit and one-bit fields).
constexpr int kCoachSettings = 7;
constexpr int kCoachSettingMax[kCoachSettings] = {3, 1, 1, 3, 3, 3, 3};

// A team's coach record: the competition's copy while one runs (the league's season,
// match set-up and after-match modes), else the league's own.
league::CoachRecord* CoachOf(int team) {
  league::League* l = Records();
  if (!l) return nullptr;
  using M = league::LeagueMode;
  const bool competition = l->mode == M::kSeason || l->mode == M::kExhibitionSetUp || l->mode == M::kSeasonMatchSetUp ||
                           l->mode == M::kAfterSeasonMatch;
  // While a competition runs, settings are read from and written to its own copy, so changes made
  // then leave the league's record as it was.
  auto* coaches = l->Get<league::CoachTable>(competition ? league::slot::kSeasonCoaches : league::slot::kCoaches);
  return coaches ? coaches->FindByTeam(team) : nullptr;
}

league::CoachRecord::Field CoachField(int line, int setting) {
  return static_cast<league::CoachRecord::Field>(league::CoachRecord::set1A + line * kCoachSettings + setting);
}

}  // namespace

// Settings 0 to 6 belong to the line now chosen in the selection. Number 7 is the choice of line
// itself, which is why the check lets setting equal kCoachSettings. It gives -1 when there is
// nothing to read.
int FeCoachSetting(int setting, int team) {
  if (!g_selection || setting < 0 || setting > kCoachSettings) return -1;
  if (setting == kCoachSettings) return g_selection->line_index();
  return FeCoachLineSetting(g_selection->line_index(), setting, team);
}

// Names the line directly and so needs no selection. Lines run from 0 to 2.
int FeCoachLineSetting(int line, int setting, int team) {
  if (line < 0 || line > 2 || setting < 0 || setting >= kCoachSettings) return -1;
  const league::CoachRecord* coach = CoachOf(team);
  return coach ? static_cast<int>(coach->Get(CoachField(line, setting))) : -1;
}

// Checks everything before it writes, so a false result means that neither the record nor word has
// changed.
bool FeSetCoachLineSetting(int line, int setting, int value, int team, std::uint32_t* word) {
  if (line < 0 || line > 2 || setting < 0 || setting >= kCoachSettings) return false;
  league::CoachRecord* coach = CoachOf(team);
  if (!coach || value < 0 || value > kCoachSettingMax[setting]) return false;
  coach->Set(CoachField(line, setting), value);
  if (word) *word = league::LoadWord(coach->bytes + 4 * (1 + line));
  return true;
}

// The writing side of FeCoachSetting with the same numbering. Setting 7 changes the chosen line
// and touches no coach record, so later calls for settings 0 to 6 apply to the new line.
bool FeSetCoachSetting(int setting, int value, int team) {
  if (!g_selection || setting < 0 || setting > kCoachSettings) return false;
  if (setting == kCoachSettings) {
    if (value < 0 || value > 2) return false;
    g_selection->line_index_ = value;
    return true;
  }
  return FeSetCoachLineSetting(g_selection->line_index(), setting, value, team);
}

}  // namespace frontend

namespace frontend {

namespace {

// The ranking's keys by column: three for a column of three values, the one key three
// times otherwise.
struct RankingKeys {
  std::int16_t keys[3];
};
// Indexed by column, like kRankingCells, but these are sort keys while that table holds field
// numbers. Column 1 sorts by keys 121, 122 and 123 and shows fields 59, 60 and 61.
constexpr RankingKeys kRankingKeys[] = {
    {{120, 120, 120}}, {{121, 122, 123}}, {{124, 124, 124}}, {{67, 67, 67}},    {{68, 68, 68}},
    {{125, 125, 125}}, {{69, 70, 71}},    {{72, 73, 74}},    {{117, 118, 119}}, {{61, 61, 61}},
    {{64, 64, 64}},    {{58, 58, 58}},    {{57, 57, 57}},    {{59, 59, 59}},    {{60, 60, 60}},
    {{75, 76, 77}},    {{78, 78, 78}},    {{63, 63, 63}},    {{62, 62, 62}},    {{66, 66, 66}},
    {{65, 65, 65}},    {{80, 81, 82}},    {{83, 84, 85}},    {{89, 90, 91}},    {{95, 96, 97}},
    {{86, 87, 88}},    {{92, 93, 94}},    {{98, 99, 100}},   {{101, 102, 103}}, {{104, 105, 106}},
    {{107, 108, 109}}, {{110, 111, 112}}, {{113, 113, 113}},
};
// Taken from the key table, which is one column shorter than the cell table, so the last shown
// column cannot be sorted by.
constexpr int kRankingSortColumns = static_cast<int>(std::size(kRankingKeys));

// Comparing two keys is enough, because a column with a single value repeats its key three times.
bool Triple(const RankingKeys& k) { return k.keys[0] != k.keys[1]; }

// The shown value(s) of each ranking column: one team field, or three as "%d-%d-%d".
struct RankingCell {
  std::int16_t a, b, c;
};
// A zero in b marks a column with one field; FeRankingCellText tests that and nothing else to
// choose between the two forms.
constexpr RankingCell kRankingCells[kFeRankingColumns] = {
    {32, 0, 0},   {59, 60, 61},  {3, 0, 0},     {125, 0, 0},   {55, 0, 0},    {133, 0, 0},    {68, 69, 70},
    {71, 72, 73}, {77, 78, 79},  {138, 0, 0},   {146, 0, 0},   {18, 0, 0},    {137, 0, 0},    {143, 0, 0},
    {145, 0, 0},  {74, 75, 76},  {136, 0, 0},   {139, 0, 0},   {140, 0, 0},   {147, 0, 0},    {148, 0, 0},
    {80, 81, 82}, {83, 84, 85},  {89, 90, 91},  {95, 96, 97},  {86, 87, 88},  {92, 93, 94},   {98, 99, 100},
    {101, 102, 103}, {104, 105, 106}, {107, 108, 109}, {110, 111, 112}, {163, 0, 0}, {164, 0, 0},
};
// The two record columns against the league's parts, which a head-to-head series has not.
constexpr int kSeriesFixedColumns[] = {8, 15};
constexpr std::uint32_t kTextNotInSeries = 5057;

// Kept outside FeSelection, and handed out by reference through GetFeViewFlags. Changing a
// reversed flag turns the shown order at once, without a new sort, because rows are mapped as they
// are read.
FeViewFlags g_view_flags;

// The league whose teams the ranking lists: the tournament's national league, else the
// clubs' league 0.
int RankingLeague(const league::League& l) {
  // Without a season header the answer is the clubs' league.
  const league::SeasonHeader* header = l.GetSeasonHeader();
  return header && header->Get(league::SeasonHeader::gameType) == 2 ? 1 : 0;
}

// The id of the place-th conference (kind 1 or 3) or division (kind 2) of a league in
// table order; -1 when it has none there.
int StructureIdAt(const league::League& l, int league_id, int kind, int place) {
  // For divisions the place runs on from one conference to the next instead of starting again: if
  // the first conference of the league has two divisions, place 2 is the first division of the
  // second.
  auto* conferences = l.Get<league::ConferenceTable>(league::slot::kConferences);
  auto* divisions = l.Get<league::DivisionTable>(league::slot::kDivisions);
  if (!conferences || place < 0) return -1;
  int at = 0;
  for (const league::ConferenceDef& c : *conferences) {
    if (c.Get(league::ConferenceDef::parentId) != league_id) continue;
    if (kind != 2) {
      if (at++ == place) return c.Get(league::ConferenceDef::id);
      continue;
    }
    if (!divisions) return -1;
    for (const league::DivisionDef& d : *divisions)
      if (d.Get(league::DivisionDef::parentId) == c.Get(league::ConferenceDef::id) && at++ == place)
        return d.Get(league::DivisionDef::id);
  }
  return -1;
}

}  // namespace

FeViewFlags& GetFeViewFlags() { return g_view_flags; }

// Sorts all teams by the current key and then keeps those of the wanted league and, with a filter
// set, of one conference or division. The sort's order survives because kept teams are appended as
// they come.
int FeSelection::RebuildRanking() {
  ranking_teams_.fill(nullptr);
  ranking_seasons_.fill(nullptr);
  ranking_count_ = 0;
  league::League* l = Records();
  if (!l) return 0;
  std::array<league::TeamSpecialTeams*, kFeTeamCount> all{};
  std::array<league::TeamSeasonStats*, kFeTeamCount> seasons{};
  const int found = std::clamp(l->SortSeasonTeams(all, seasons, ranking_key_), 0, kFeTeamCount);
  const int league_id = RankingLeague(*l);
  const int wanted = ranking_filter_ == 0 ? -1 : StructureIdAt(*l, league_id, ranking_filter_, ranking_place_);
  for (int i = 0; i < found; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const int team = all[at] ? all[at]->Get(league::TeamSpecialTeams::teamId) : -1;
    const league::LeagueDef* of = team >= 0 ? l->GetTeamLeague(team) : nullptr;
    if (!of || of->Get(league::LeagueDef::id) != league_id) continue;
    if (ranking_filter_ != 0) {
      const league::ConferenceDef* conference = l->GetTeamConference(team);
      const league::DivisionDef* division = l->GetTeamDivision(team);
      const int id = ranking_filter_ == 2 ? (division ? division->Get(league::DivisionDef::id) : -1)
                                          : (conference ? conference->Get(league::ConferenceDef::id) : -1);
      // A place that names no conference or division has to give an empty ranking. Without the
      // first test, a team that has none (id -1) would match the missing one, which is -1 too.
      if (wanted < 0 || id != wanted) continue;
    }
    // Both arrays are written at the same index, since RankingTeam pairs a team with its season
    // record by position.
    ranking_teams_[static_cast<std::size_t>(ranking_count_)] = all[at];
    ranking_seasons_[static_cast<std::size_t>(ranking_count_)] = seasons[at];
    ++ranking_count_;
  }
  return ranking_count_;
}

// Kind 0 shows the whole league, 1 and 3 one conference and 2 one division. The current column and
// direction are kept. An unknown kind changes nothing and returns the present count.
int FeSelection::SetRankingFilter(int kind, int place) {
  if (kind < 0 || kind > 3) return ranking_count_;
  ranking_filter_ = kind;
  ranking_place_ = place;
  return RebuildRanking();
}

// Only clears; the list stays empty until the next RankBy or SetRankingFilter. The key of 0 left
// here marks that no column has been ranked yet.
void FeSelection::ResetRanking() {
  ranking_teams_.fill(nullptr);
  ranking_seasons_.fill(nullptr);
  ranking_count_ = ranking_column_ = ranking_key_ = ranking_cycle_ = ranking_filter_ = ranking_place_ = 0;
  g_view_flags.ranking_reversed = false;
}

// Choosing a new column starts with its first key in forward order. Choosing the same one again
// moves on: a column of three values goes to its next key, another turns its direction round.
int FeSelection::RankBy(int column) {
  if (column < 0 || column >= kRankingSortColumns) return ranking_count_;
  const RankingKeys& keys = kRankingKeys[column];
  // A reset leaves the column at 0, so without the test of the key the first ranking by column 0
  // would be taken for a repeat and come out reversed.
  if (column == ranking_column_ && ranking_key_ != 0) {
    if (Triple(keys)) {
      // Column 1 goes through keys 121, 122 and 123 and then back to 121.
      ranking_cycle_ = (ranking_cycle_ + 1) % 3;
    } else {
      g_view_flags.ranking_reversed = !g_view_flags.ranking_reversed;
    }
  } else {
    ranking_column_ = column;
    ranking_cycle_ = 0;
    g_view_flags.ranking_reversed = false;
  }
  ranking_key_ = keys.keys[ranking_cycle_];
  return RebuildRanking();
}

league::TeamSpecialTeams* FeSelection::RankingTeam(int row, league::TeamSeasonStats** season) const {
  if (season) *season = nullptr;
  if (row < 0 || row >= ranking_count_) return nullptr;
  // The reversed order is read from the end of the same array: with 30 teams, row 0 is entry 29.
  const int at = g_view_flags.ranking_reversed ? ranking_count_ - row - 1 : row;
  if (season) *season = ranking_seasons_[static_cast<std::size_t>(at)];
  return ranking_teams_[static_cast<std::size_t>(at)];
}

// Writes an empty text when there is no selection, no such column or no team in that row, so a
// table can ask for more rows than the ranking has.
void FeRankingCellText(int row, int column, std::string* out) {
  std::string text;
  const FeSelection* selection = GetFeSelection();
  league::TeamSeasonStats* season = nullptr;
  const league::TeamSpecialTeams* special =
      selection && column >= 0 && column < kFeRankingColumns ? selection->RankingTeam(row, &season) : nullptr;
  if (special) {
    const RankingCell& cell = kRankingCells[column];
    const bool series = FeGameType() == 3;
    if (series && std::find(std::begin(kSeriesFixedColumns), std::end(kSeriesFixedColumns), column) !=
                      std::end(kSeriesFixedColumns)) {
      text = Text(kTextNotInSeries);
    } else {
      // One call yields the number and the formatted text together. A single field uses the text
      // as it comes, while a column of three takes the numbers and joins them itself, which is why
      // its text goes to a scratch buffer.
      auto value = [&](int field, char* buffer, std::size_t size) {
        std::int32_t number = 0;
        FeSeasonTeamLineCell(*special, season, Column(field), FeLineOut{&number, nullptr, std::span<char>(buffer, size)});
        return number;
      };
      char buffer[40] = "";
      if (cell.b == 0) {
        value(cell.a, buffer, sizeof buffer);
      } else {
        char unused[16];
        const int a = value(cell.a, unused, sizeof unused), b = value(cell.b, unused, sizeof unused),
                  c = value(cell.c, unused, sizeof unused);
        core::FormatString(buffer, "%d-%d-%d", a, b, c);
      }
      text = buffer;
    }
  }
  if (out) *out = text;
}

}  // namespace frontend

namespace frontend {

namespace {

// The users' records' sort keys by column (the profile fields of the league's order;
// a column of three values has three keys).
struct UserKeys {
  std::int16_t keys[3];
};
constexpr UserKeys kUserKeys[kFeUserColumns] = {
    {{78, 78, 78}}, {{0, 0, 0}},    {{1, 1, 1}},    {{2, 2, 2}},    {{4, 4, 4}},    {{9, 9, 9}},
    {{11, 11, 11}}, {{12, 12, 12}}, {{13, 13, 13}}, {{10, 10, 10}}, {{3, 3, 3}},    {{68, 68, 68}},
    {{5, 5, 5}},    {{6, 6, 6}},    {{69, 69, 69}}, {{7, 7, 7}},    {{8, 8, 8}},    {{70, 70, 70}},
    {{78, 78, 78}}, {{75, 76, 77}}, {{71, 71, 71}}, {{79, 80, 81}}, {{78, 78, 78}}, {{27, 28, 29}},
    {{21, 22, 23}}, {{24, 25, 26}}, {{59, 59, 59}}, {{60, 60, 60}}, {{56, 56, 56}}, {{55, 55, 55}},
    {{72, 72, 72}}, {{57, 57, 57}}, {{58, 58, 58}}, {{73, 73, 73}}, {{15, 15, 15}}, {{16, 16, 16}},
    {{17, 17, 17}}, {{18, 18, 18}}, {{19, 19, 19}}, {{20, 20, 20}},
};
// The cells: one profile field, or three as "%d-%d-%d".
constexpr std::int16_t kUserCells[kFeUserColumns][3] = {
    {32, 0, 0},  {1, 0, 0},   {2, 0, 0},   {3, 0, 0},   {7, 0, 0},   {17, 0, 0},  {18, 0, 0},  {22, 0, 0},
    {42, 0, 0},  {38, 0, 0},  {4, 0, 0},   {5, 0, 0},   {120, 0, 0}, {119, 0, 0}, {121, 0, 0}, {11, 0, 0},
    {12, 0, 0},  {13, 0, 0},  {32, 0, 0},  {59, 60, 61}, {133, 0, 0}, {74, 75, 76}, {136, 0, 0}, {80, 81, 82},
    {68, 69, 70}, {71, 72, 73}, {141, 0, 0}, {142, 0, 0}, {144, 0, 0}, {137, 0, 0}, {138, 0, 0}, {145, 0, 0},
    {143, 0, 0}, {146, 0, 0}, {170, 0, 0}, {171, 0, 0}, {172, 0, 0}, {173, 0, 0}, {176, 0, 0}, {177, 0, 0},
};
// The match users' columns: the shown field and the user field it ranks by.
constexpr std::int16_t kUserLineCells[kFeUserLineColumns] = {1,  2,   3,   7,   17,  4,  5,  18, 22, 31, 30, 29,
                                                            120, 119, 121, 11, 12, 13, 14, 15, 24, 25, 26, 27};
constexpr std::int16_t kUserLineKeys[kFeUserLineColumns] = {242, 243, 244, 221, 249, 223, 251, 224,
                                                           226, 239, 240, 241, 245, 230, 252, 246,
                                                           232, 253, 228, 229, 247, 235, 248, 238};

}  // namespace

// Works like RankBy, with repeats of a column stepping through its keys or reversing it. A column
// of -1 forgets that anything was sorted and returns without sorting, so the next choice starts
// forward even on the same column.
int FeSelection::SortUsers(int column) {
  if (column == -1) user_sorted_ = false;
  if (column < 0 || column >= kFeUserColumns) return user_count_;
  const UserKeys& keys = kUserKeys[column];
  // A flag records whether a sort has been made, because key 0 is a real key here (column 1) and
  // cannot mark "none yet" as it does in the ranking.
  if (column == user_column_ && user_sorted_) {
    if (keys.keys[0] != keys.keys[1])
      user_cycle_ = (user_cycle_ + 1) % 3;
    else
      g_view_flags.users_reversed = !g_view_flags.users_reversed;
  } else {
    user_column_ = column;
    user_cycle_ = 0;
    g_view_flags.users_reversed = false;
  }
  user_sorted_ = true;
  league::League* l = Records();
  users_.fill(nullptr);
  user_count_ = l ? Sorted(users_, [&](auto out) { return l->SortUserProfiles(out, keys.keys[user_cycle_]); }) : 0;
  return user_count_;
}

// Applies the reversed direction while reading, as RankingTeam does, so a shown row always has to
// go through here to find its profile.
league::UserProfile* FeSelection::UserAt(int row) const {
  if (row < 0 || row >= user_count_) return nullptr;
  return users_[static_cast<std::size_t>(g_view_flags.users_reversed ? user_count_ - row - 1 : row)];
}

// Takes the row as shown. When it returns true the list has been sorted again and the rows after
// the deleted one have moved up, so profile pointers fetched earlier should be fetched anew.
bool FeSelection::DeleteUserRow(int row) {
  league::League* l = Records();
  auto* profiles = l ? l->Get<league::UserProfileTable>(league::slot::kUserProfiles) : nullptr;
  league::UserProfile* user = UserAt(row);
  // By the record itself: two profiles may share a name (empty initials), and the name
  // would find the first of them.
  if (!profiles || !user || !profiles->Remove(user)) return false;
  // The same order again: the sort is stable, so the others keep their places.
  users_.fill(nullptr);
  // The column, cycle and direction are left alone; going through SortUsers instead would count as
  // a repeat of the column and change the order.
  const int key = kUserKeys[user_column_].keys[user_cycle_];
  user_count_ = Sorted(users_, [&](auto out) { return l->SortUserProfiles(out, key); });
  return true;
}

// Lists one side's controllers from the last match. As in SortUsers, -1 forgets the column so that
// the next choice starts in forward order.
int FeSelection::SortUserLines(int column) {
  if (column == -1) user_line_column_ = -1;
  if (column < 0 || column >= kFeUserLineColumns) return user_line_count_;
  // A repeat of the column flips the direction and a new column clears it. This has to run before
  // the column is stored in the next line, or each call would look like a repeat.
  g_view_flags.user_lines_reversed = column == user_line_column_ && !g_view_flags.user_lines_reversed;
  user_line_column_ = column;
  user_lines_.fill(nullptr);
  user_line_slots_.fill(0);
  user_line_count_ = 0;
  league::League* l = Records();
  auto* table = l ? l->Get<league::UserGameLineTable>(league::slot::kUserGameLines) : nullptr;
  const core::GameSetup* setup = core::g_GameSetup;
  if (!table || !setup) return 0;
  std::array<league::UserGameLine*, 12> sorted{};
  const int found = std::clamp(l->SortUserGameLines(sorted, kUserLineKeys[column]), 0, 12);
  // Side 0 lists the lines of the controllers that played away (slot side 1), side 1
  // those that played at home (slot side 0); lines past the ten slots have no side.
  const std::uint8_t wanted = g_view_flags.user_side != 0 ? 0 : 1;
  for (int i = 0; i < found; ++i) {
    league::UserGameLine* line = sorted[static_cast<std::size_t>(i)];
    // A line's place in its table is the number of its controller slot, and that is how the side
    // it played on is found in the set-up.
    const int index = line ? table->IndexOf(line) : -1;
    if (index < 0 || index >= static_cast<int>(core::kControllerSlotCount)) continue;
    if (setup->controller_slots[static_cast<std::size_t>(index)].team_side != wanted) continue;
    user_lines_[static_cast<std::size_t>(user_line_count_)] = line;
    // Stored counting from 1, which leaves 0 free for UserLineSlot to mean that there is no such
    // row.
    user_line_slots_[static_cast<std::size_t>(user_line_count_)] = index + 1;
    ++user_line_count_;
  }
  return user_line_count_;
}

league::UserGameLine* FeSelection::UserLineAt(int row) const {
  if (row < 0 || row >= user_line_count_) return nullptr;
  return user_lines_[static_cast<std::size_t>(g_view_flags.user_lines_reversed ? user_line_count_ - row - 1 : row)];
}

// Uses the same mapping of rows as UserLineAt, so the slot and the line of one shown row belong
// together.
int FeSelection::UserLineSlot(int row) const {
  if (row < 0 || row >= user_line_count_) return 0;
  return user_line_slots_[static_cast<std::size_t>(g_view_flags.user_lines_reversed ? user_line_count_ - row - 1
                                                                                     : row)];
}

namespace {

// Shared by the profile and match tables; the cell function passed in knows how to read its kind
// of record. A zero in the second field means one value, taken as formatted text; otherwise three
// numbers are read without their text and joined as in "12-5-3".
template <class Line, class Cell>
std::string LineCells(const Line& line, const std::int16_t (&fields)[3], Cell cell) {
  char buffer[40] = "";
  if (fields[1] == 0) {
    cell(line, Column(fields[0]), FeLineOut{nullptr, nullptr, std::span<char>(buffer)});
    return buffer;
  }
  std::int32_t v[3] = {};
  for (int k = 0; k < 3; ++k) cell(line, Column(fields[k]), FeLineOut{&v[k], nullptr, {}});
  core::FormatString(buffer, "%d-%d-%d", v[0], v[1], v[2]);
  return buffer;
}

// The stand-by name for a user without one: slot 3 gives "UR3".
std::string UrName(int slot) {
  char name[16];
  core::FormatString(name, "UR%d", slot);
  return name;
}

}  // namespace

// A row or column that does not exist gives an empty text, and out may be null.
void FeUserCellText(int row, int column, std::string* out) {
  std::string text;
  const FeSelection* selection = GetFeSelection();
  const league::UserProfile* user =
      selection && column >= 0 && column < kFeUserColumns ? selection->UserAt(row) : nullptr;
  if (user) text = LineCells(*user, kUserCells[column], FeUserProfileLineCell);
  if (out) *out = text;
}

void FeUserLineCellText(int row, int column, std::string* out) {
  std::string text;
  const FeSelection* selection = GetFeSelection();
  const league::UserGameLine* line =
      selection && column >= 0 && column < kFeUserLineColumns ? selection->UserLineAt(row) : nullptr;
  if (line) {
    // These columns have one field each, so the two zeros make LineCells take its single-value
    // path.
    const std::int16_t fields[3] = {kUserLineCells[column], 0, 0};
    text = LineCells(*line, fields, FeUserMatchLineCell);
  }
  if (out) *out = text;
}

// An unnamed profile is called by its place in the profile table, counting from 1, and not by its
// shown row, so the name stays the same when the list is sorted another way. An empty row gives an
// empty string.
std::string FeUserName(int row) {
  const FeSelection* selection = GetFeSelection();
  const league::UserProfile* user = selection ? selection->UserAt(row) : nullptr;
  if (!user) return {};
  const std::string_view name = user->Text(league::UserProfile::userName);
  if (!name.empty()) return std::string(name);
  league::League* l = Records();
  auto* profiles = l ? l->Get<league::UserProfileTable>(league::slot::kUserProfiles) : nullptr;
  return UrName(profiles ? profiles->IndexOf(user) + 1 : 0);
}

std::string FeUserLineName(int row) {
  const FeSelection* selection = GetFeSelection();
  const league::UserGameLine* line = selection ? selection->UserLineAt(row) : nullptr;
  if (!line) return {};
  const std::string_view name = line->Text(league::UserGameLine::userName);
  // An unnamed user of the match is numbered by controller slot, which likewise does not depend on
  // the order shown.
  return name.empty() ? UrName(selection->UserLineSlot(row)) : std::string(name);
}

// False when there is no selection, when the row is empty or when the table did not remove the
// profile.
bool FeDeleteUserRow(int row) {
  FeSelection* selection = GetFeSelection();
  return selection && selection->DeleteUserRow(row);
}

}  // namespace frontend
