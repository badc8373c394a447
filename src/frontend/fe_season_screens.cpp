/*
 * Drives the season set-up, the hub, the team card, the standings and the leaders by exchanging
 * numbered screen items with the menu. Entry and row functions mostly write an item; the handler
 * registered for it checks the value, updates the state and writes texts back, while the cell
 * handlers answer one cell at a time. The selected team, kept by the season module, ties the
 * screens together. The two table screens work only between their Prepare call, which must come
 * before Enter, and LeaveSeasonTable. Questions to the player are deferred to the next tick.
 */
#include "frontend/fe_season_screens.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_calendar.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_competition.h"
#include "frontend/fe_items.h"
#include "frontend/fe_league.h"
#include "frontend/fe_line_text.h"
#include "frontend/fe_rankings.h"
#include "frontend/fe_saves.h"
#include "frontend/fe_season.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_stat_values.h"
#include "frontend/fe_stats.h"
#include "frontend/fe_users.h"
#include "frontend/frontend_main.h"
#include "frontend/frontend_manager.h"
#include "gui/language_text.h"
#include "gui/screen_engine.h"
#include "league/league.h"
#include "league/record_table.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

// Shared items of the list screens.
constexpr std::uint16_t kListValue1 = 25500, kListValue2 = 25501, kSelectRow = 25502, kMenuColumns = 25503;
constexpr std::uint16_t kRowItem = 31160, kSelectEntry = 25505;
constexpr std::uint16_t kAwayTeamItem = 25047, kHomeTeamItem = 25061;

// The season set-up (47).
constexpr std::uint16_t kSetupMark = 29100, kSetupEntry = 29105, kSetupName = 29110, kSetupCount = 29115,
                        kSetupDivision = 29116, kSetupToggle = 29117, kSetupConfirm = 29118, kSetupGames = 25096;
constexpr std::uint16_t kMenuCell = 28931, kMenuRefresh = 28932;
// Rows 0 and 1 are the games and the division, 2 to 6 the teams, 7 the start. kSetupFirstTeamRow +
// kFeDivisionEntries has to stay equal to kSetupStartRow, or a division's last entries would lose
// their rows.
constexpr std::int32_t kSetupRows = 8, kSetupFirstTeamRow = 2, kSetupStartRow = 7;

// The hub (42).
constexpr std::uint16_t kHubConfPlace = 28700, kHubConfName = 28701, kHubDivPlace = 28702, kHubDivName = 28703,
                        kHubClub = 28704, kHubTeamName = 28705, kHubFirstValue = 28706, kHubNextGame = 28713,
                        kHubNextDate = 28714, kHubNextTime = 28715, kHubNextArena = 28716, kHubUserTeams = 28718,
                        kHubPlaysNext = 28719, kHubLeave = 28720;

// The team card (46).
constexpr std::uint16_t kCardConfPlace = 29050, kCardClub = 29054, kCardTeamName = 29055, kCardFirstValue = 29056,
                        kCardLeader = 29063, kCardTeam = 29067, kCardPlayoffs = 29068, kCardPlayoffLength = 29069;
constexpr std::uint32_t kTextFinished = 21435396, kTextBestOf = 104515, kTextNoPlayoffs1 = 105235,
                        kTextNoPlayoffs2 = 105236;
// The card's rows: the team, the standings, the leaders, the team's statistics, the
// playoffs, leaving.
enum CardRow : std::int32_t { kCardRowTeam, kCardRowStandings, kCardRowLeaders, kCardRowStats, kCardRowPlayoffs, kCardRowLeave };
constexpr int kPlayoffLengths[4] = {1, 3, 5, 7};
// The three leader lines: the sort key, the line's heading, the value's field and word.
struct LeaderLine {
  int key;
  std::uint32_t heading;
  int field;
  std::uint32_t word;
};
constexpr LeaderLine kLeaderLines[3] = {
    {24, 14170862, 3, 333139}, {22, 14815422, 1, 11334358}, {23, 1715182, 2, 12823558}};

// Standings (44).
constexpr std::uint16_t kStandingsFirstColumn = 28950, kStandingsCell = 28960, kStandingsScope = 28961,
                        kStandingsRow = 28962, kStandingsScopeName = 28963;
// The nine scopes are two conferences, six divisions and the whole league. The nine rows are the
// visible window, a separate number that can change without the scopes.
constexpr std::uint32_t kStandingsRows = 9, kStandingsScopes = 9;

// Leaders (45).
constexpr std::uint16_t kLeadersFirstColumn = 29000, kLeadersCell = 29008, kLeadersCategory = 29009,
                        kLeadersBuild = 29010, kLeadersHeading = 29011, kLeadersTitle = 29016, kLeadersChoice = 25505;
constexpr std::uint32_t kLeaderRows = 10;

// Texts.
constexpr std::uint32_t kTextGames = 105002, kTextDivision = 105003, kTextUser = 105004, kTextComputer = 105005,
                        kTextStart = 105006, kTextSeasonOver = 105030, kTextNoTeams = 105031;
constexpr std::uint32_t kTextPlaced = 14667524, kTextIn = 4750, kTextConference = 4013344, kTextDivisionWord = 1013552,
                        kTextAt = 3504835, kTextVersus = 3503492;
constexpr std::uint32_t kTextNoTeamLine1 = 16211892, kTextNoTeamLine2 = 4103188, kTextOk = 5131;
constexpr std::uint32_t kTextLeaveLine1 = 3812849, kTextLeaveLine2 = 3812850, kTextYes = 16923955, kTextNo = 18558323;
constexpr std::uint32_t kTextWholeLeague = 103241, kTextLeaderList = 105100, kTextLeaderHeading = 105120,
                        kTextCategory = 105150;

// Id 0 and a missing language table both give an empty text, so callers can format the result
// without a test of their own.
const char* Text(std::uint32_t id) { return id && gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

// The target is written before the forward request, so it is already in place when the request is
// acted on.
void GoTo(std::uint16_t screen) {
  SetInt(kItemNextScreen, screen);
  SetInt(kItemForward, 1);
}

bool OnScreen(std::uint16_t screen) { return GetInt(kItemScreen) == screen; }

std::string TeamText(int column, int team) {
  std::string text;
  FeCellText(kListTeam, column, team, &text);
  return text;
}

// The menu asks its rows again on a change of the refresh item, which also puts its
// selection back on the first row: the selected row is put back.
void Refresh() {
  // Read before the refresh item changes, because that change already moves the row item to the
  // first row.
  const std::int32_t row = GetInt(kRowItem);
  SetInt(kMenuRefresh, static_cast<std::uint32_t>(GetInt(kMenuRefresh) + 1));
  SetInt(kSelectEntry, static_cast<std::uint32_t>(row));
  SetInt(kRowItem, static_cast<std::uint32_t>(row));
}

// ---- The season set-up (47) ----

std::int32_t g_division = 0;

// Builds a row's text from the grid and the set-up at the moment it is asked, so a change shows
// once Refresh makes the menu ask again. Row 4, for example, is entry 2 of the chosen division. A
// team row without an entry gives " ", distinct from the "" of a row outside the menu.
std::string SetupRowText(std::int32_t row) {
  const FeDivisionGrid& grid = GetFeDivisionGrid();
  char line[96] = "";
  if (row == 0) {
    core::FormatString(line, "%s %d", Text(kTextGames), kFeSeasonLengths[FeSeasonLengthIndex()]);
  } else if (row == 1) {
    league::League* l = GetFeLeague().Records();
    auto* divisions = l ? l->Get<league::DivisionTable>(league::slot::kDivisions) : nullptr;
    const league::DivisionDef* d = nullptr;
    // The grid holds division ids only, so the name is looked up in the league's table; when no
    // record matches, the line ends after the heading.
    if (divisions)
      for (league::DivisionDef& r : *divisions)
        if (r.Get(league::DivisionDef::id) == grid.DivisionId(g_division)) d = &r;
    core::FormatString(line, "%s %s", Text(kTextDivision), d ? d->Text(league::DivisionDef::name).data() : "");
  } else if (row >= kSetupFirstTeamRow && row < kSetupStartRow) {
    const FeDivisionEntry* e = grid.Entry(g_division, row - kSetupFirstTeamRow);
    if (!e) return " ";
    core::FormatString(line, "%s  -  %s", FeTeamFullName(e->team).c_str(), Text(e->user ? kTextUser : kTextComputer));
  } else if (row == kSetupStartRow) {
    return Text(kTextStart);
  } else {
    return "";
  }
  return line;
}

// The chosen division's entries to their items, then the menu asks its rows again.
void RefreshSetup() {
  const FeDivisionGrid& grid = GetFeDivisionGrid();
  const int n = grid.Count(g_division);
  SetInt(kSetupCount, static_cast<std::uint32_t>(n));
  // All five slots are written, not just the `n` in use, so that going from a division of five
  // teams to one of four clears the fifth name and mark.
  for (int i = 0; i < kFeDivisionEntries; ++i) {
    const FeDivisionEntry* e = grid.Entry(g_division, i);
    const std::uint16_t at = static_cast<std::uint16_t>(i);
    SetText(static_cast<std::uint16_t>(kSetupName + at), e ? FeTeamFullName(e->team).c_str() : "");
    // kFeTeamCount stands for "no team" here: it is one past the last position, 0 to kFeTeamCount
    // - 1 being the real ones.
    SetInt(static_cast<std::uint16_t>(kSetupEntry + at), static_cast<std::uint32_t>(e ? FeIndexOfTeam(e->team) : kFeTeamCount));
    SetInt(static_cast<std::uint16_t>(kSetupMark + at), e && e->user ? 1 : 0);
  }
  Refresh();
}

void SetupDivision(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value >= static_cast<std::uint32_t>(kFeDivisions)) return;
  g_division = static_cast<std::int32_t>(value);
  RefreshSetup();
}

void SetupToggle(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  // Toggle refuses an entry outside the division's count, so choosing an empty team row changes
  // nothing and asks for no refresh.
  if (GetFeDivisionGrid().Toggle(g_division, static_cast<int>(value))) RefreshSetup();
}

void SetupGames(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  // The value is a length index, not a number of games: 2 stands for 52. The game kind is stored
  // before the refresh because row 0 reads its text back from it.
  if (value >= 4 || !core::g_GameSetup) return;
  core::g_GameSetup->game_kind = FeSeasonGameKind(static_cast<int>(value));
  Refresh();
}

void AskForATeam() {
  if (g_FrontEndMain)
    g_FrontEndMain->MessageBox(Text(kTextNoTeamLine1), Text(kTextNoTeamLine2), Text(kTextOk), "", 0, 1);
}

// 29118: without a marked team the player is told to mark one (asked at the next tick,
// outside the input); otherwise the season starts and the hub shows it.
void SetupConfirm(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  // The confirm item counts only while the set-up is on screen, so a write to it from elsewhere
  // cannot start a season.
  if (!OnScreen(kSeasonSetupScreen)) return;
  if (!GetFeDivisionGrid().AnyMarked()) {
    if (g_FrontEndMain) g_FrontEndMain->Defer(AskForATeam);
    return;
  }
  // When the league refuses, the player stays on the set-up with the marks intact; FeStartSeason
  // has logged the status.
  if (FeStartSeason()) GoTo(kSeasonHubScreen);
}

// The set-up's menu rows (47).
void MenuCell(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const std::int32_t row = static_cast<std::int32_t>(value);
  // The answer goes back through kMenuCell. On another screen, or past the last row, it is cleared
  // so that no earlier row's text is left in it.
  if (OnScreen(kSeasonSetupScreen) && row < kSetupRows) {
    SetText(kMenuCell, SetupRowText(row).c_str());
  } else {
    SetText(kMenuCell, "");
  }
}

// ---- The hub (42) ----

void Value(std::uint16_t item, int column, int team) {
  char text[32] = "";
  // A value that cannot be had empties the buffer, so the item shows nothing and not the number of
  // the team shown before.
  if (!FeSeasonTeamValue(Column(column), static_cast<std::uint32_t>(team), {nullptr, nullptr, text})) text[0] = '\0';
  SetText(item, text);
}

// The items of a team's card: the hub's (42) and the team card's (46).
struct CardItems {
  std::uint16_t conf_place, conf_name, div_place, div_name, club, name, first_value;
  std::uint32_t placed;  // "Placed" on the hub, "Finished" on the team card
};
constexpr CardItems kHubCard = {kHubConfPlace, kHubConfName, kHubDivPlace,   kHubDivName,
                                kHubClub,      kHubTeamName, kHubFirstValue, kTextPlaced};
// The four place and name items follow one another from 29050 to 29053, right before the club item
// 29054, so they are derived from the first.
constexpr CardItems kTeamCardItems = {kCardConfPlace, kCardConfPlace + 1, kCardConfPlace + 2, kCardConfPlace + 3,
                                      kCardClub,      kCardTeamName,      kCardFirstValue,    kTextFinished};

// "Placed 3rd in" of a place (field 167 or 168) and the conference's or division's name.
void PlaceLines(int team, int field, int name_column, std::uint32_t placed, std::uint32_t word,
                std::uint16_t place_item, std::uint16_t name_item) {
  // `place` stays 0 when the league has no value, and the place line is then empty while the name
  // line is still written. Both lines share `text`, so the place must go to its item before the
  // name is formatted.
  std::uint32_t place = 0;
  char text[80] = "";
  if (FeSeasonTeamValue(Column(field), static_cast<std::uint32_t>(team), {&place, nullptr, {}}) && place > 0)
    core::FormatString(text, "%s %d%s %s", Text(placed), static_cast<int>(place),
                       FeOrdinalSuffix(static_cast<int>(place)).c_str(), Text(kTextIn));
  SetText(place_item, text);
  core::FormatString(text, "%s %s", TeamText(name_column, team).c_str(), Text(word));
  SetText(name_item, text);
}

// The team's name, places and record.
void FillRecord(int team, const CardItems& items) {
  SetInt(items.club, static_cast<std::uint32_t>(FeIndexOfTeam(team)));
  SetText(items.name, FeTeamFullName(team).c_str());
  PlaceLines(team, 167, 233, items.placed, kTextConference, items.conf_place, items.conf_name);
  PlaceLines(team, 168, 232, items.placed, kTextDivisionWord, items.div_place, items.div_name);
  // The seven columns fill seven items in a row: 28706 to 28712 on the hub, 29056 to 29062 on the
  // card. An eighth would overwrite kHubNextGame (28713) or the first leader line (29063).
  static constexpr int kColumns[7] = {32, 59, 60, 61, 125, 55, 3};
  for (int i = 0; i < 7; ++i) Value(static_cast<std::uint16_t>(items.first_value + i), kColumns[i], team);
}

void FillCard(int team) {
  FillRecord(team, kHubCard);
  int opponent = -1;
  bool away = false;
  std::string date;
  FeGameRef game;
  // Both lookups must succeed: the first gives the opponent, the side and the date as text, the
  // second the two teams, needed for the arena and the side items.
  if (FeNextGameText(team, &opponent, &away, &date) && FeNextOpenGame(team, &game)) {
    char line[96];
    core::FormatString(line, "%s %s", Text(away ? kTextAt : kTextVersus), FeTeamFullName(opponent).c_str());
    SetText(kHubNextGame, line);
    SetText(kHubNextDate, date.c_str());
    // The game is played in the home team's arena.
    SetText(kHubNextTime, TeamText(231, game.home).c_str());
    SetText(kHubNextArena, TeamText(228, game.home).c_str());
    SetInt(kAwayTeamItem, static_cast<std::uint32_t>(FeIndexOfTeam(game.away)));
    SetInt(kHomeTeamItem, static_cast<std::uint32_t>(FeIndexOfTeam(game.home)));
  } else {
    SetText(kHubNextGame, Text(kTextSeasonOver));
    // The date, time and arena are cleared too, or those of the team shown before would stay under
    // the season-over line.
    SetText(kHubNextDate, "");
    SetText(kHubNextTime, "");
    SetText(kHubNextArena, "");
  }
}

// Whether a team plays on the users' next game day.
bool PlaysNext(int team) {
  FeGameRef game;
  const int day = FeUsersNextGameDay();
  // The test on `day` comes first because -1 means that no user team has an open game left. If the
  // users' next day is 12, a team whose next open game is on day 13 gets false.
  return day >= 0 && FeNextOpenGame(team, &game) && game.day == day;
}

void ShowHubTeam(int team) {
  // The selection is stored even for -1, so the other screens see that no team is chosen. In that
  // case the card is not filled and its items keep what they had.
  FeSetSelectedTeam(team);
  SetInt(kHubPlaysNext, team >= 0 && PlaysNext(team) ? 1 : 0);
  if (team >= 0) FillCard(team);
}

// The team the hub opens on: the selected one, else the first user team playing on the
// users' next game day, else the first user team.
int HubTeam() {
  if (FeSelectedTeam() >= 0 && FeIsUserTeam(FeSelectedTeam())) return FeSelectedTeam();
  const int first = FeFirstUserTeam();
  // Goes round the user teams once. FeNextUserTeam is cyclic, so reaching `first` again ends the
  // round, after a single step when there is one user team; `k` bounds the loop besides.
  for (int team = first, k = 0; team >= 0 && k < kFeClubCount; team = FeNextUserTeam(team), ++k) {
    if (PlaysNext(team)) return team;
    if (FeNextUserTeam(team) == first) break;
  }
  return first;
}

// 28721: the n-th user team (counted from the first) is shown.
void HubUserTeam(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  int team = FeFirstUserTeam();
  // The steps wrap: with three user teams the values 0, 1, 2 show each in turn and 4 shows the
  // second again. Without a user team the loop stops at once and the hub is left alone.
  for (std::uint32_t k = 0; k < value && team >= 0; ++k) team = FeNextUserTeam(team);
  if (team >= 0) ShowHubTeam(team);
}

void AskToLeave() {
  if (!g_FrontEndMain ||
      g_FrontEndMain->MessageBox(Text(kTextLeaveLine1), Text(kTextLeaveLine2), Text(kTextYes), Text(kTextNo), 0, 2) !=
          kAnswerYes)
    return;
  // Reached on an explicit yes only. The competition ends before the main menu is requested, so
  // the set-up is back on exhibition games by the time the menu opens.
  FeEndLeague();
  GoTo(FrontEndManager::kMainMenu);
}

// 28720: leaving the season is asked first (at the next tick); a yes ends it.
void HubLeave(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value != 0 && g_FrontEndMain) g_FrontEndMain->Defer(AskToLeave);
}

// The position of the team among the users' teams.
int UserTeamPosition(int team) {
  // Counts the steps of FeNextUserTeam from the first user team, the reverse of HubUserTeam: the
  // third user team gives 2. A team that is not among them, or -1, gives 0.
  int n = 0;
  const int first = FeFirstUserTeam();
  for (int t = first; t >= 0 && n < kFeClubCount; t = FeNextUserTeam(t), ++n) {
    if (t == team) return n;
    if (FeNextUserTeam(t) == first) break;
  }
  return 0;
}

// ---- The team card (46) ----

// The team's leaders in points, goals and assists from its skaters' season lines; a team
// without lines gets empty lines.
void FillLeaders(int team) {
  // For each of the three keys the team's lines are sorted anew into the same array, and the first
  // one is taken as the leader. Without a league, n is 0 and the three items are emptied, so the
  // previous team's leaders do not stay on the card.
  league::League* l = GetFeLeague().Records();
  std::array<league::SkaterSeasonLine*, 64> lines{};
  for (int i = 0; i < 3; ++i) {
    const LeaderLine& leader = kLeaderLines[i];
    const int n = l ? l->SortTeamSkaterLines(lines, team, leader.key) : 0;
    std::string text;
    if (n > 0 && lines[0]) {
      std::string name;
      FeCellText(kListPlayer, 181, static_cast<int>(lines[0]->Get(league::SkaterSeasonLine::playerId)), &name);
      char value[16] = "";
      FeSeasonSkaterLineCell(*lines[0], Column(leader.field), {nullptr, nullptr, value});
      text = std::string(Text(leader.heading)) + "  " + name + "  " + value + " " + Text(leader.word);
    }
    SetText(static_cast<std::uint16_t>(kCardLeader + i), text.c_str());
  }
}

// 29067: the team shown, by chooser position.
void CardTeam(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  // The value is a position in the front end's order, not a team id; FeTeamAt turns it into one.
  // The team is also stored as the selected one, so the standings opened from the card highlight
  // it.
  if (value >= static_cast<std::uint32_t>(kFeTeamCount)) return;
  const int team = FeTeamAt(static_cast<int>(value));
  FeSetSelectedTeam(team);
  FillRecord(team, kTeamCardItems);
  FillLeaders(team);
}

// The playoffs' series length the card offers, by its index in kPlayoffLengths.
int g_playoff_length = 3;

void ShowPlayoffLength() {
  // The language text is itself the format and decides where the number stands; it has to take
  // exactly one integer.
  char line[48];
  core::FormatString(line, core::RuntimeFormat{Text(kTextBestOf)}, kPlayoffLengths[g_playoff_length]);
  SetText(kCardPlayoffLength, line);
}

void TellNoPlayoffs() {
  if (g_FrontEndMain)
    g_FrontEndMain->MessageBox(Text(kTextNoPlayoffs1), Text(kTextNoPlayoffs2), Text(kTextOk), "", 0, 1);
}

// 29068: the season's playoff of series of the value's length, then its hub; a refusal
// (no regular season, or a length the league does not play) is told at the next tick.
void CardPlayoffs(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value == 0) return;
  // The upper bound is tested on the unsigned value, before it is narrowed to int. Lengths such as
  // 2 or 4 pass here and are refused by FeStartPlayoffs, so they end in the same message.
  if (value > 7 || !FeStartPlayoffs(static_cast<int>(value))) {
    if (g_FrontEndMain) g_FrontEndMain->Defer(TellNoPlayoffs);
    return;
  }
  FeForgetHubSeries();
  GoTo(kPlayoffHubScreen);
}

// ---- Standings (44) ----

struct StandingsView {
  // `teams` holds the ids of the chosen scope in display order, with `count` of them valid;
  // `first_row` is the list index on the window's top row. The handlers do nothing useful until
  // `active` is set by PrepareStandings.
  std::uint32_t scope = kStandingsScopes - 1, first_row = 0;
  std::array<std::int32_t, kFeTeamCount> teams{};
  int count = 0;
  bool active = false;
};
StandingsView g_standings;

// League 0's conferences (0, 1) and divisions (2-7) in table order; 8 the whole league.
int ScopeList(std::uint32_t scope) {
  league::League* l = GetFeLeague().Records();
  if (!l) return 0;
  std::span<std::int32_t> out(g_standings.teams);
  int n = 0;
  // Fills g_standings.teams and returns the number listed. A conference is found by its position
  // among those with parent 0: `at++` runs only after the parent test has passed, so other
  // conferences do not shift the count.
  if (scope <= 1) {
    int at = 0;
    auto* conferences = l->Get<league::ConferenceTable>(league::slot::kConferences);
    if (conferences)
      for (league::ConferenceDef& c : *conferences)
        if (c.Get(league::ConferenceDef::parentId) == 0 && at++ == static_cast<int>(scope))
          n = l->ConferenceSeedOrder(out, c.Get(league::ConferenceDef::id));
  } else if (scope < 8) {
    // A grid of its own is filled here, because filling the shared one would wipe the marks made
    // on the set-up screen. Scope 5, for example, is division 3 of the grid.
    FeDivisionGrid grid;
    grid.Fill(l);
    const int division = grid.DivisionId(static_cast<int>(scope) - 2);
    n = division >= 0 ? l->ListDivisionTeamIds(out, division) : 0;
  } else {
    n = l->ListLeagueTeamIds(out, 0);
  }
  // The clamp keeps the count within the array, since PublishStandings and StandingsCell index
  // `teams` by it.
  return std::min(n, static_cast<int>(out.size()));
}

std::string ScopeName(std::uint32_t scope) {
  // Counts conferences and divisions by the same rules as ScopeList; a change to one needs the
  // same change in the other, or the heading would name a different scope from the rows.
  if (scope >= 8) return Text(kTextWholeLeague);
  league::League* l = GetFeLeague().Records();
  if (!l) return {};
  if (scope <= 1) {
    int at = 0;
    auto* conferences = l->Get<league::ConferenceTable>(league::slot::kConferences);
    if (conferences)
      for (league::ConferenceDef& c : *conferences)
        if (c.Get(league::ConferenceDef::parentId) == 0 && at++ == static_cast<int>(scope))
          return std::string(c.Text(league::ConferenceDef::name));
    return {};
  }
  FeDivisionGrid grid;
  grid.Fill(l);
  const int id = grid.DivisionId(static_cast<int>(scope) - 2);
  auto* divisions = l->Get<league::DivisionTable>(league::slot::kDivisions);
  if (divisions)
    for (league::DivisionDef& d : *divisions)
      if (d.Get(league::DivisionDef::id) == id) return std::string(d.Text(league::DivisionDef::name));
  return {};
}

// The highlight of the selected team: its row in the window counted from 1 (0 one row
// above it), 99 when it is further off.
void PublishStandings() {
  const int selected = FeSelectedTeam();
  std::uint32_t highlight = 99;
  // With first_row 4, a team at index 4 gives 1, at index 3 gives 0, at index 12 gives 9, and at
  // index 13 it stays 99.
  for (int i = 0; i < g_standings.count; ++i) {
    if (g_standings.teams[static_cast<std::size_t>(i)] != selected) continue;
    const int p = i - static_cast<int>(g_standings.first_row);
    if (p >= -1 && p <= 8) highlight = static_cast<std::uint32_t>(p + 1);
  }
  SetInt(kMenuColumns, highlight);
  SetInt(kListValue1, g_standings.first_row);
}

void StandingsScope(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!g_standings.active || value >= kStandingsScopes) return;
  // The list and its count must be ready before the row count is published. The window is already
  // at 0 when the row item is set to 0, so StandingsRow sees no scrolling and publishes nothing;
  // the call at the end does it.
  g_standings.scope = value;
  g_standings.count = ScopeList(value);
  g_standings.first_row = 0;
  SetText(kStandingsScopeName, ScopeName(value).c_str());
  SetInt(kSelectRow, static_cast<std::uint32_t>(g_standings.count));
  SetInt(kStandingsRow, 0);
  PublishStandings();
}

// The nine-row window follows the selected row.
void StandingsRow(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!g_standings.active) return;
  const std::uint32_t before = g_standings.first_row;
  // Scrolls just far enough to keep the row visible. From first_row 0, row 9 moves the window to 1
  // and lands on its last line, 8. The highlight and the first row are published again only if the
  // window moved.
  if (value < g_standings.first_row) g_standings.first_row = value;
  if (value >= g_standings.first_row + kStandingsRows) g_standings.first_row = value - (kStandingsRows - 1);
  SetInt(kListValue2, value - g_standings.first_row);
  if (g_standings.first_row != before) PublishStandings();
}

// A visible row's cell: 28950 the place, 28951 the team, then the season columns.
void StandingsCell(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  const std::uint32_t row = value + g_standings.first_row;
  if (!item || !g_standings.active || value >= kStandingsRows || row >= static_cast<std::uint32_t>(g_standings.count)) {
    SetText(kStandingsCell, "");
    return;
  }
  const int team = g_standings.teams[row];
  const int column = item->id - kStandingsFirstColumn;
  char text[40] = "";
  if (column == 0) {
    core::FormatString(text, "%d.", static_cast<int>(row + 1));
  } else if (column == 1) {
    core::FormatString(text, "%s", TeamText(224, team).c_str());
  } else {
    // Columns 2 to 9 are the items 28952 to 28959, so the index is column - 2. Item 28960 is the
    // answer itself, which leaves no room for another column without renumbering.
    static constexpr int kColumns[8] = {32, 59, 60, 61, 125, 55, 3, 133};
    league::League* l = GetFeLeague().Records();
    auto* specials = l ? l->Get<league::TeamSpecialTeamsTable>(league::slot::kSpecialTeams) : nullptr;
    auto* seasons = l ? l->Get<league::TeamSeasonStatsTable>(league::slot::kStandings) : nullptr;
    const league::TeamSpecialTeams* special = specials ? specials->FindByTeam(team) : nullptr;
    // A team without a special-teams record leaves `text` empty and its cell becomes " ", while a
    // line past the end of the list gets "".
    if (special)
      FeSeasonTeamLineCell(*special, seasons ? seasons->FindByTeam(team) : nullptr, Column(kColumns[column - 2]),
                           {nullptr, nullptr, text});
  }
  SetText(kStandingsCell, text[0] ? text : " ");
}

// 1 up, 2 down, 3 and 4 the previous and next scope.
void StandingsMove(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!g_standings.active) return;
  const std::int32_t row = GetInt(kStandingsRow);
  // Rows stop at both ends of the list, while scopes go round: from scope 0 the value 3 gives (0 +
  // 8) % 9 = 8, the whole league.
  if (value == 1 && row > 0) SetInt(kStandingsRow, static_cast<std::uint32_t>(row - 1));
  if (value == 2 && row + 1 < g_standings.count) SetInt(kStandingsRow, static_cast<std::uint32_t>(row + 1));
  if (value == 3 || value == 4) {
    const std::uint32_t n = kStandingsScopes;
    SetInt(kStandingsScope, (g_standings.scope + (value == 3 ? n - 1 : 1)) % n);
  }
}

// ---- Leaders (45) ----

struct LeaderList {
  // `category` and `field_index` are what the selection's LeaderBoard is asked for. `headings`
  // index the heading texts and kHeadingField alike; the first list's 8, 3, 1, 19 lead to the
  // fields 32, 1, 2, 3.
  int category, field_index;
  int headings[5];
};
// The eighteen lists: skaters 0-8, goalies 9-13, teams 14-17, each by its leader-board
// field and with the heading numbers of its five value columns (0 none).
constexpr LeaderList kLeaderLists[kFeLeaderFields] = {
    {0, 0, {8, 3, 1, 19, 0}},  {0, 1, {8, 3, 0, 0, 0}},   {0, 2, {8, 1, 0, 0, 0}},    {0, 3, {8, 14, 0, 0, 0}},
    {0, 4, {8, 22, 0, 0, 0}},  {0, 5, {8, 9, 0, 0, 0}},   {0, 6, {8, 3, 20, 15, 0}},  {0, 7, {8, 20, 0, 0, 0}},
    {0, 8, {8, 12, 0, 0, 0}},  {1, 9, {8, 11, 27, 10, 25}}, {1, 10, {8, 11, 4, 5, 0}}, {1, 11, {8, 11, 4, 21, 24}},
    {1, 12, {8, 27, 10, 25, 23}}, {1, 13, {8, 27, 10, 25, 11}}, {2, 14, {8, 2, 18, 16, 0}}, {2, 15, {8, 26, 13, 17, 0}},
    {2, 16, {8, 6, 7, 0, 0}},  {2, 17, {8, 4, 5, 0, 0}},
};
// Each offset is the sum of the list counts before it, and the counts add up to the eighteen
// lists. Adding a list means changing both arrays together with kLeaderLists.
constexpr int kCategoryOffset[3] = {0, 9, 14}, kCategoryLists[3] = {9, 5, 4};
// Heading number -> the text field its column shows.
constexpr int kHeadingField[29] = {0,  2,  137, 1,  55, 162, 125, 161, 32, 42, 60, 10, 7,   145, 18,
                                   5,  138, 146, 18, 3,  4,   53,  22,  65, 54, 61, 143, 59, 32};

// `list` is an index into all of kLeaderLists, not one within the category; `active` gates the
// handlers as it does for the standings.
struct LeadersView {
  std::uint32_t category = 0;
  int list = 0;
  bool active = false;
};
LeadersView g_leaders;

void LeadersBuild(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  FeSelection* selection = GetFeSelection();
  if (!g_leaders.active || !selection || g_leaders.category > 2) return;
  // Each category has its own choice item, 25505 to 25507, so going to another category and back
  // finds the list left there. Choice 2 of category 1 is list 9 + 2 = 11.
  const std::int32_t choice = GetInt(static_cast<std::uint16_t>(kLeadersChoice + g_leaders.category));
  if (choice < 0 || choice >= kCategoryLists[g_leaders.category]) return;
  g_leaders.list = kCategoryOffset[g_leaders.category] + choice;
  const LeaderList& list = kLeaderLists[g_leaders.list];
  // The board is made before the headings and the list number are published, so that cells asked
  // for afterwards find the new rows in the selection.
  selection->LeaderBoard(list.category, list.field_index);
  SetText(kLeadersTitle, Text(kTextLeaderList + static_cast<std::uint32_t>(g_leaders.list)));
  for (int i = 0; i < 5; ++i)
    SetText(static_cast<std::uint16_t>(kLeadersHeading + i),
            list.headings[i] ? Text(kTextLeaderHeading + static_cast<std::uint32_t>(list.headings[i])) : "");
  SetInt(kListValue1, static_cast<std::uint32_t>(g_leaders.list));
}

void LeadersCategory(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!g_leaders.active || value > 2) return;
  // The category is stored before the build item is written, because LeadersBuild reads it to find
  // the choice item.
  g_leaders.category = value;
  SetText(29018, Text(kTextCategory + value));
  SetInt(kLeadersBuild, 1);
}

// A row's cell: 29000 its place, 29001 the abbreviation, 29002 the player's name (" " for
// teams), 29003-29007 the value columns (" " without a heading).
void LeadersCell(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  const FeSelection* selection = GetFeSelection();
  // Rows past the end of the board are answered with "", known rows with at least " ". The first
  // test also covers an inactive screen, so a late request for a cell gets an empty text.
  if (!item || !g_leaders.active || !selection || value >= kLeaderRows ||
      static_cast<int>(value) >= selection->LeaderCount()) {
    SetText(kLeadersCell, "");
    return;
  }
  const int row = static_cast<int>(value);
  const int column = item->id - kLeadersFirstColumn;
  const bool teams = selection->leader_kind() == kFeLeaderTeams;
  std::string text;
  if (column == 0) {
    text = std::to_string(row + 1);
  } else if (column == 1) {
    FeLeaderCellText(teams ? 224 : 223, row, &text);
  } else if (column == 2) {
    if (!teams) FeLeaderCellText(181, row, &text);
  } else {
    // Columns 3 to 7 are the five value columns of the current list. Heading 0 means an unused
    // column and is left blank, though kHeadingField has an entry at 0.
    const int heading = kLeaderLists[g_leaders.list].headings[column - 3];
    if (heading > 0 && heading < 29) FeLeaderCellText(kHeadingField[heading], row, &text);
  }
  SetText(kLeadersCell, text.empty() ? " " : text.c_str());
}

// 1 and 2 the previous and next list of the category, 3 and 4 the previous and next
// category.
void LeadersMove(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!g_leaders.active) return;
  const std::uint16_t choice_item = static_cast<std::uint16_t>(kLeadersChoice + g_leaders.category);
  const std::int32_t lists = kCategoryLists[g_leaders.category];
  if (value == 1 || value == 2) {
    // Goes round within the category: with the five goalie lists, choice 0 and value 1 give (0 +
    // 4) % 5 = 4. Writing the choice item does not itself rebuild the board, so the build is
    // requested after it.
    SetInt(choice_item, static_cast<std::uint32_t>((GetInt(choice_item) + (value == 1 ? lists - 1 : 1)) % lists));
    SetInt(kLeadersBuild, 1);
  }
  if (value == 3 || value == 4) SetInt(kLeadersCategory, (g_leaders.category + (value == 3 ? 2 : 1)) % 3);
}

}  // namespace

// ---- Entry points ----

void EnterSeasonSetup(FrontEndManager&) {
  core::GameSetup* setup = core::g_GameSetup;
  // A set-up already on season games keeps its length; any other game kind is replaced by the
  // 14-game season.
  if (setup && !(setup->game_kind & core::kGameKindSeason)) setup->game_kind = FeSeasonGameKind(0);
  // The grid has to be filled before the division item is written, since the handler of that item
  // shows its entries. Earlier marks are lost, except for teams the league already counts as a
  // user's.
  GetFeDivisionGrid().Fill(GetFeLeague().Records());
  g_division = 0;
  SetInt(kSetupGames, static_cast<std::uint32_t>(FeSeasonLengthIndex()));
  SetInt(kSetupDivision, 0);
}

void SeasonSetupRowGo(std::int32_t row) {
  // Choosing the games or the division row steps it forward, as Right would. A team row becomes an
  // entry number, so row 4 toggles entry 2.
  if (row == 0 || row == 1) SeasonSetupRowStep(row, 1);
  if (row >= kSetupFirstTeamRow && row < kSetupStartRow) SetInt(kSetupToggle, static_cast<std::uint32_t>(row - kSetupFirstTeamRow));
  if (row == kSetupStartRow) SetInt(kSetupConfirm, 1);
}

void SeasonSetupRowStep(std::int32_t row, std::int32_t delta) {
  // Adding the number of choices before the remainder keeps a step back from 0 positive: (0 - 1 +
  // 4) % 4 = 3, the 82 games.
  if (row == 0) SetInt(kSetupGames, static_cast<std::uint32_t>((FeSeasonLengthIndex() + delta + 4) % 4));
  if (row == 1) SetInt(kSetupDivision, static_cast<std::uint32_t>((g_division + delta + kFeDivisions) % kFeDivisions));
}

void EnterSeasonHub(FrontEndManager& manager) {
  // The season is left by its own row; back goes no further than here.
  manager.depth = 0;
  SetInt(kHubUserTeams, static_cast<std::uint32_t>(FeUserTeamCount()));
  const int team = HubTeam();
  ShowHubTeam(team);
  SetInt(kListValue2, static_cast<std::uint32_t>(UserTeamPosition(team)));
  // Comes after ShowHubTeam, which leaves the next-game line alone when there is no team.
  if (team < 0) SetText(kHubNextGame, Text(kTextNoTeams));
}

void SeasonHubRowGo(std::int32_t row) {
  const int team = FeSelectedTeam();
  switch (row) {
    case 0: {  // play the team's next game: the sides, then the match
      FeGameRef game;
      // With no team selected or no open game left, the row does nothing. Otherwise both side
      // items are written before the screen changes.
      if (team < 0 || !FeNextOpenGame(team, &game)) return;
      SetInt(kAwayTeamItem, static_cast<std::uint32_t>(FeIndexOfTeam(game.away)));
      SetInt(kHomeTeamItem, static_cast<std::uint32_t>(FeIndexOfTeam(game.home)));
      GoTo(7);
      return;
    }
    case 1: {  // simulate every game up to and including the users' next game day
      const int day = FeUsersNextGameDay();
      if (day < 0) return;
      // The progress display is turned on for the simulation alone and must be turned off again
      // after it. The day is inclusive, so the users' own games of that day are simulated as well.
      GetFeLeague().ShowSimulationProgress(true);
      FeSimulateToDay(day);
      GetFeLeague().ShowSimulationProgress(false);
      // Shows the hub's team again, since its record, places and next game may all have changed
      // with the simulated games.
      ShowHubTeam(HubTeam());
      return;
    }
    case 2:
      GoTo(kStandingsScreen);
      return;
    case 3:
      GoTo(kLeadersScreen);
      return;
    case 4:
      GoTo(kTeamStatsScreen);
      return;
    case 5:
      GoTo(kRankingScreen);
      return;
    case 6:
      GoTo(kTeamMenuScreen);
      return;
    case 7:
      GoTo(kCalendarScreen);
      return;
    case 8:  // the games of the league's day
      GoTo(kTodayScreen);
      return;
    case 9:  // the season saved under a name of the player's
      GoTo(kSaveScreen);
      return;
    case 10:  // the next user team
      // FeNextUserTeam is cyclic, so the last user team leads back to the first. The position item
      // is updated along with the card to keep the two in step.
      if (const int next = FeNextUserTeam(team); next >= 0) {
        ShowHubTeam(next);
        SetInt(kListValue2, static_cast<std::uint32_t>(UserTeamPosition(next)));
      }
      return;
    case 11:
      SetInt(kHubLeave, 1);
      return;
    default:
      return;
  }
}

void EnterTeamCard(FrontEndManager&) {
  // The selected team, else the first user team.
  int team = FeSelectedTeam();
  // Falls back in turn to the first user team and to the club at position 0, so the card has a
  // team to show even when nobody has one.
  if (team < 0) team = FeFirstUserTeam();
  if (team < 0) team = FeTeamAt(0);
  SetInt(kListValue2, static_cast<std::uint32_t>(FeIndexOfTeam(FeFirstUserTeam())));
  // Writing the position hands over to CardTeam, which stores the selection and fills the record
  // and the leaders.
  SetInt(kCardTeam, static_cast<std::uint32_t>(FeIndexOfTeam(team)));
  ShowPlayoffLength();
}

void TeamCardRowGo(std::int32_t row) {
  switch (row) {
    case kCardRowTeam:
      TeamCardRowStep(row, 1);
      return;
    case kCardRowStandings:
      GoTo(kStandingsScreen);
      return;
    case kCardRowLeaders:
      GoTo(kLeadersScreen);
      return;
    case kCardRowStats:
      GoTo(kTeamStatsScreen);
      return;
    case kCardRowPlayoffs:
      // Sends the length itself, not its index: index 3 sends 7. CardPlayoffs ignores 0, so an
      // index could not be told from no request.
      SetInt(kCardPlayoffs, static_cast<std::uint32_t>(kPlayoffLengths[g_playoff_length]));
      return;
    case kCardRowLeave:
      // Uses the hub's own leave item, so the same question is asked and a yes ends the
      // competition from here too.
      SetInt(kHubLeave, 1);
      return;
    default:
      return;
  }
}

void TeamCardRowStep(std::int32_t row, std::int32_t delta) {
  if (delta != 1 && delta != -1) return;
  if (row == kCardRowPlayoffs) {
    // The lengths go round, so a step forward from 7 comes to 1. The choice starts nothing until
    // the row is carried out.
    g_playoff_length = (g_playoff_length + delta + 4) % 4;
    ShowPlayoffLength();
    return;
  }
  if (row != kCardRowTeam) return;
  // The clubs round.
  const int at = std::min(FeIndexOfTeam(FeSelectedTeam()), kFeClubCount - 1);
  // The index was held to the last club, so a selected team outside the clubs steps as if from
  // there. With 28 clubs, a step forward from 27 gives (27 + 1 + 28) % 28 = 0.
  SetInt(kCardTeam, static_cast<std::uint32_t>((at + delta + kFeClubCount) % kFeClubCount));
}

void PrepareStandings(FrontEndManager&) {
  g_standings = StandingsView{};
  // Must be set before EnterStandings writes the scope, because StandingsScope ignores the item
  // while the view is inactive and the list would stay empty.
  g_standings.active = true;
  GetFeViewFlags().ranking_reversed = false;
}

void EnterStandings(FrontEndManager&) {
  // The selected team's conference first.
  std::uint32_t scope = 8;
  if (league::League* l = GetFeLeague().Records(); l && FeSelectedTeam() >= 0) {
    // The conference's position among those with parent 0 is its scope number, counted as in
    // ScopeList. A team whose conference has another parent matches none, and the scope stays 8,
    // the whole league.
    const league::ConferenceDef* mine = l->GetTeamConference(FeSelectedTeam());
    int at = 0;
    auto* conferences = l->Get<league::ConferenceTable>(league::slot::kConferences);
    if (mine && conferences)
      for (league::ConferenceDef& c : *conferences) {
        if (c.Get(league::ConferenceDef::parentId) != 0) continue;
        if (&c == mine) scope = static_cast<std::uint32_t>(at);
        ++at;
      }
  }
  SetInt(kStandingsScope, scope);
}

void PrepareLeaders(FrontEndManager&) {
  g_leaders = LeadersView{};
  g_leaders.active = true;
  // Item 25505 is also kSelectEntry, where the set-up's Refresh leaves a row number, so the
  // choices are put back to 0 before the first build.
  for (std::uint16_t i = 0; i < 3; ++i) SetInt(static_cast<std::uint16_t>(kLeadersChoice + i), 0);
}

void EnterLeaders(FrontEndManager&) { SetInt(kLeadersCategory, 0); }

void LeaveSeasonTable(FrontEndManager&) {
  // Both views are switched off, whichever table was left; from then on their moves are ignored
  // and their cells come back empty.
  g_standings.active = false;
  g_leaders.active = false;
}

// Tests the season bit alone, so any of the four lengths counts; without a set-up the answer is
// false.
bool FeSeasonGame() { return core::g_GameSetup && (core::g_GameSetup->game_kind & core::kGameKindSeason) != 0; }

void RegisterSeasonHandlers() {
  RegisterFeHandler(FeHandler::SeasonDivision, SetupDivision);
  RegisterFeHandler(FeHandler::SeasonToggle, SetupToggle);
  RegisterFeHandler(FeHandler::SeasonConfirm, SetupConfirm);
  RegisterFeHandler(FeHandler::SeasonGames, SetupGames);
  RegisterFeHandler(FeHandler::SeasonMenuCell, MenuCell);
  RegisterFeHandler(FeHandler::SeasonLeave, HubLeave);
  RegisterFeHandler(FeHandler::SeasonUserTeam, HubUserTeam);
  RegisterFeHandler(FeHandler::TeamCardTeam, CardTeam);
  RegisterFeHandler(FeHandler::TeamCardPlayoffs, CardPlayoffs);
  RegisterFeHandler(FeHandler::StandingsScope, StandingsScope);
  RegisterFeHandler(FeHandler::StandingsRow, StandingsRow);
  RegisterFeHandler(FeHandler::StandingsCell, StandingsCell);
  RegisterFeHandler(FeHandler::StandingsMove, StandingsMove);
  RegisterFeHandler(FeHandler::LeadersCategory, LeadersCategory);
  RegisterFeHandler(FeHandler::LeadersBuild, LeadersBuild);
  RegisterFeHandler(FeHandler::LeadersCell, LeadersCell);
  RegisterFeHandler(FeHandler::LeadersMove, LeadersMove);
  // Registering also resets the state of these screens: the first division, best of 7, and both
  // tables inactive until their Prepare functions run.
  g_division = 0;
  g_playoff_length = 3;
  g_standings = StandingsView{};
  g_leaders = LeadersView{};
}

}  // namespace frontend
