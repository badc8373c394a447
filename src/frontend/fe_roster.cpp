#include "frontend/fe_roster.h"

#include <string>
#include <utility>

#include "core/data_files.h"
#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_league.h"
#include "frontend/fe_items.h"
#include "frontend/fe_list_window.h"
#include "frontend/fe_selection.h"
#include "frontend/frontend_main.h"
#include "frontend/frontend_manager.h"
#include "gui/language_text.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "gui/screen_variables.h"
#include "league/league.h"
#include "league/record_table.h"
#include "opal3d/names.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

constexpr std::uint16_t kStartItem = 27001, kPlaceItem = 27002, kNickItem = 27003, kCellItem = 27018;
constexpr std::uint16_t kTeamsItem = 27019, kTeamItem = 27020, kIndexItem = 27022, kCountItem = 27023;
constexpr std::uint16_t kTeamIdItem = 27024, kFirstCellItem = 27009, kLastCellItem = 27017;
constexpr std::uint16_t kSetupItem = 27000, kLeftItem = 27027, kRowItem = 27006, kShownItem = 27028;
constexpr std::uint16_t kSortItem = 27008, kHeadingItem = 27030, kRowGoItem = 31161, kRowStepItem = 31162;

// The sort columns 0-7: position, number, name, height, weight, birth year, status,
// rating, by the league's player keys; the first two start highest first.
constexpr int kSortColumns = 8, kNameColumn = 2;
constexpr int kSortKeys[kSortColumns] = {20, 34, 25, 32, 2, 0, 33, 12};
constexpr bool kStartsReversed[kSortColumns] = {true, true, false, false, false, false, false, false};
// The sort column of each heading from the left: name, number, position, height, weight,
// birth year, rating, status.
constexpr int kHeadingSorts[kSortColumns] = {2, 1, 0, 3, 4, 5, 7, 6};
// The list-cell column of each cell item 27009-27017 (0: 27015 shows nothing).
constexpr int kCellColumns[9] = {181, 182, 184, 185, 188, 191, 0, 195, 194};

bool g_active = false, g_reversed = false;
int g_sort_column = kNameColumn;

constexpr std::uint16_t kAwayChooserItem = 25047;
// The national teams' chooser positions follow the 30 clubs and all-star teams.
constexpr int kFirstNationalPosition = 30;

// The roster list's row shown at screen row `row` (counted from the end when reversed);
// -1 past the list.
int ListRow(int row) {
  const int count = GetInt(kCountItem);
  if (row < 0 || row >= count) return -1;
  return g_reversed ? count - 1 - row : row;
}

// The twelve rows on screen: a window the program keeps over the chosen row, which is
// lit; coming back from the card keeps both.
FeListWindow g_window{12};
bool g_keep_row = false;
// The team and sort column the list was last built for: coming back from the card the
// same list keeps its chosen row (the screen's set-up and its entry both build it).
int g_built_team = -1, g_built_sort = -1;
bool g_quiet = false;
// The headings reached by the arrows and the pad above the first row.
FeHeadingFocus g_headings{kSortColumns};

void LightHeading() { SetInt(kHeadingItem, g_headings.LitValue()); }

// The heading (from the left) of a sort column.
int HeadingOf(int column) {
  for (int h = 0; h < kSortColumns; ++h)
    if (kHeadingSorts[h] == column) return h;
  return 0;
}

void Light() {
  g_quiet = true;
  SetInt(kShownItem, g_window.LitValue(GetInt(kRowItem), GetInt(kCountItem)));
  g_quiet = false;
}

// Every column asks its rows again (over the window), from the first row unless the
// chosen one is kept.
void RefreshColumns(std::int32_t count, bool keep) {
  if (!keep) {
    g_quiet = true;
    SetInt(kRowItem, 0);
    g_quiet = false;
    g_window.top = 0;
  }
  g_window.Follow(GetInt(kRowItem), count);
  SetInt(kCountItem, static_cast<std::uint32_t>(count));
  Light();
}

// 27006 (the chosen row) and 27028 (a row on screen chosen, or Up and Down one past the
// window's ends): the chosen row kept in the window and lit.
void RosterRow(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  if (g_quiet || !item) return;
  const std::int32_t count = GetInt(kCountItem);
  std::int32_t row = static_cast<std::int32_t>(value);
  if (item->id == kShownItem) {
    // A row chosen on the screen (the pointer over it, the wheel) gives the rows the
    // focus back.
    if (g_headings.heading >= 0) {
      g_headings.heading = -1;
      LightHeading();
    }
    row = g_window.Chosen(row, count);
    if (row < 0) {
      Light();
      return;
    }
    g_quiet = true;
    SetInt(kRowItem, static_cast<std::uint32_t>(row));
    g_quiet = false;
  }
  if (row < 0 || row >= count) return;
  if (g_window.Follow(row, count)) SetInt(kCountItem, static_cast<std::uint32_t>(count));
  Light();
}

// 27020: a chooser position picked: the team named and its line-up listed by the sort
// column's key.
void RosterTeam(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  FeSelection* selection = GetFeSelection();
  if (!g_active || !selection) return;
  const int team = FeModeTeam(static_cast<int>(value));
  if (team < 0) return;
  SetInt(kIndexItem, static_cast<std::uint32_t>(FeIndexOfTeam(team)));
  std::string place, nick;
  FeCellText(kListTeam, 222, team, &place);
  FeCellText(kListTeam, 226, team, &nick);
  if (team == 0) std::swap(place, nick);
  SetText(kPlaceItem, FeUpper(place).c_str());
  SetText(kNickItem, nick.c_str());
  selection->BuildRosterList(team, kFeListRosterSorted, kSortKeys[g_sort_column]);
  SetInt(kTeamIdItem, static_cast<std::uint32_t>(team));
  const bool same = team == g_built_team && g_sort_column == g_built_sort;
  g_built_team = team;
  g_built_sort = g_sort_column;
  RefreshColumns(selection->ListCount(kFeListRoster), same && g_keep_row);
}

// 27008: a sort column chosen: a new one sorts the list anew, the current one again
// shows it the other way round.
void RosterSort(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!g_active || value >= static_cast<std::uint32_t>(kSortColumns)) return;
  const int column = static_cast<int>(value);
  // While the headings have the focus the light follows a sort by a click or a digit.
  if (g_headings.heading >= 0) {
    g_headings.heading = HeadingOf(column);
    LightHeading();
  }
  if (column == g_sort_column) {
    g_reversed = !g_reversed;
    RefreshColumns(GetInt(kCountItem), false);
    return;
  }
  g_sort_column = column;
  g_reversed = kStartsReversed[column];
  SetInt(kTeamItem, static_cast<std::uint32_t>(GetInt(kTeamItem)));
}

// 27029: a move of the arrows or the pad: Up from the first row gives the headings the
// focus, where Left and Right choose one and the first button (Enter) sorts by it; on the
// rows Up and Down step the chosen row, Left and Right the team, the first button shows
// the card.
void RosterMove(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!g_active) return;
  const auto move = static_cast<std::int32_t>(value);
  const std::int32_t row = GetInt(kRowItem), count = GetInt(kCountItem);
  switch (g_headings.Apply(move, row, HeadingOf(g_sort_column))) {
    case FeHeadingFocus::Result::kSort:
      SetInt(kSortItem, static_cast<std::uint32_t>(kHeadingSorts[g_headings.heading]));
      LightHeading();
      return;
    case FeHeadingFocus::Result::kLit:
      LightHeading();
      return;
    case FeHeadingFocus::Result::kRows:
      break;
  }
  if (move == FeHeadingFocus::kUp && row > 0) SetInt(kRowItem, static_cast<std::uint32_t>(row - 1));
  if (move == FeHeadingFocus::kDown && row + 1 < count) SetInt(kRowItem, static_cast<std::uint32_t>(row + 1));
  if (move == FeHeadingFocus::kLeft || move == FeHeadingFocus::kRight)
    SetInt(kRowStepItem, move == FeHeadingFocus::kLeft ? 2 : 1);
  if (move == FeHeadingFocus::kAccept) SetInt(kRowGoItem, 1);
}

// 27009-27017: a column asks for screen row `value`; its text goes to 27018, "" past the
// last row (which ends the column). A row's empty field shows as a blank so the column
// goes on.
void RosterCell(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  const int row =
      g_active && item ? ListRow(g_window.RowAt(static_cast<std::int32_t>(value), GetInt(kCountItem))) : -1;
  const int column =
      item && item->id >= kFirstCellItem && item->id <= kLastCellItem ? kCellColumns[item->id - kFirstCellItem] : 0;
  if (row < 0 || column == 0) {
    SetText(kCellItem, "");
    return;
  }
  std::string text;
  FeRosterCellText(kFeListRoster, column, row, &text);
  SetText(kCellItem, text.empty() ? " " : text.c_str());
}

// The player card (screen 17) of the roster's chosen row.
constexpr std::uint16_t kPhotoItem = 27124, kCardTeam = 27130, kCardItem = 27129;
// The card's label tables: two for skaters (five and four labels), two for goalies
// (three each), from the language file once; "A" until then.
constexpr std::uint32_t kSkaterLabels1 = 100960, kSkaterLabels2 = 100965, kGoalieLabels1 = 100970,
                        kGoalieLabels2 = 100973, kCaptionShoots = 100976, kCaptionPounds = 100977;
std::string g_skater1[5], g_skater2[4], g_goalie1[3], g_goalie2[3];
bool g_labels_filled = false;

void FillLabels() {
  auto fill = [](std::string* table, int n, std::uint32_t first) {
    for (int i = 0; i < n; ++i)
      table[i] = gui::g_LanguageText ? gui::g_LanguageText->GetText(first + static_cast<std::uint32_t>(i)) : "";
  };
  fill(g_skater1, 5, kSkaterLabels1);
  fill(g_skater2, 4, kSkaterLabels2);
  fill(g_goalie1, 3, kGoalieLabels1);
  fill(g_goalie2, 3, kGoalieLabels2);
  g_labels_filled = true;
}

const char* Label(const std::string* table, int n, std::uint32_t v) {
  if (v >= static_cast<std::uint32_t>(n)) return "";
  return g_labels_filled ? table[v].c_str() : "A";
}

std::string Column(int column, int row) {
  std::string text;
  FeRosterCellText(kFeListRoster, column, row, &text);
  return text;
}

// The player of the chosen row (from the end when the list is reversed); -1 past it.
int ChosenRow() { return ListRow(GetInt(kRowItem)); }

bool IsSkater(int id) {
  league::League* l = GetFeLeague().Records();
  auto* skaters = l ? l->Get<league::SkaterTable>(league::slot::kSkaters) : nullptr;
  return skaters && skaters->FindByPlayer(id);
}

// 27125-27128: a label (or a rating) of the card at scale position `value`.
void CardLabel(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  const int row = ChosenRow();
  if (!item || row < 0) {
    SetText(kCellItem, "");
    return;
  }
  const bool skater = IsSkater(FeRosterCellText(kFeListRoster, 178, row, nullptr));
  static constexpr int kSkaterRatings1[5] = {195, 203, 205, 206, 207}, kSkaterRatings2[3] = {208, 209, 210};
  static constexpr int kGoalieRatings1[3] = {195, 213, 214}, kGoalieRatings2[3] = {215, 216, 217};
  switch (item->id) {
    case 27125:
      SetText(kCellItem, skater ? Label(g_skater1, 5, value) : Label(g_goalie1, 3, value));
      return;
    case 27126:
      SetText(kCellItem, skater ? Label(g_skater2, 4, value) : Label(g_goalie2, 3, value));
      return;
    case 27127:
      if (skater)
        SetText(kCellItem, value < 5 ? Column(kSkaterRatings1[value], row).c_str() : "");
      else
        SetText(kCellItem, value < 3 ? Column(kGoalieRatings1[value], row).c_str() : "");
      return;
    case 27128:
      // A skater's fourth label has no rating beside it: the cell is left as it is.
      if (skater && value == 3) return;
      if (skater)
        SetText(kCellItem, value < 3 ? Column(kSkaterRatings2[value], row).c_str() : "");
      else
        SetText(kCellItem, value < 3 ? Column(kGoalieRatings2[value], row).c_str() : "");
      return;
    default:
      SetText(kCellItem, "");
  }
}

std::uint16_t GameKind() { return core::g_GameSetup ? core::g_GameSetup->game_kind : core::kGameKindExhibition; }

// 27000: the rosters set up as the screen opens: active, the sort column the name's
// (kept when coming back from the card), and the team to show (chosen afresh on the
// first visit in the game mode, else the one shown last).
void RosterSetup(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  g_active = true;
  g_headings.heading = -1;
  LightHeading();
  g_keep_row = g_FrontEndManager && g_FrontEndManager->last_unloaded_screen == kCardScreen;
  if (!g_keep_row) {
    g_sort_column = kNameColumn;
    g_reversed = kStartsReversed[kNameColumn];
  }
  FrontEndMain* main = g_FrontEndMain;
  if (!main) return;
  // The team is chosen afresh on the first visit in the game mode (the modes tested in
  // this order) and kept from then on.
  const std::uint16_t kind = GameKind();
  const std::pair<std::uint16_t, bool*> modes[] = {{core::kGameKindExhibition, &main->visited_exhibition},
                                                   {core::kGameKindSeason, &main->visited_season},
                                                   {core::kGameKindHeadToHead, &main->visited_head_to_head},
                                                   {core::kGameKindPlayoffs, &main->visited_playoffs},
                                                   {core::kGameKindTournament, &main->visited_tournament}};
  for (const auto& [flag, visited] : modes)
    if (kind & flag) {
      if (!*visited) {
        *visited = true;
        main->roster_team_ready = false;
      }
      break;
    }
  const int teams = FeModeTeamCount(false);
  SetInt(kTeamsItem, static_cast<std::uint32_t>(teams));
  int position = GetInt(kTeamItem);
  if (!main->roster_team_ready) {
    const int away = FeUserTeamOfSide(1);
    if (kind & core::kGameKindExhibition) {
      position = GetInt(kAwayChooserItem);
    } else if (kind & (core::kGameKindPlayoffs | core::kGameKindHeadToHead)) {
      position = 0;
      for (int p = 0; p < teams; ++p)
        if (FeModeTeam(p) == away) position = p;
    } else if (kind & core::kGameKindTournament) {
      position = GetInt(kAwayChooserItem) - kFirstNationalPosition;
    } else {
      // The season's chosen team: the away team of the set-up.
      position = FeModePosition(FeIndexOfTeam(away));
    }
  }
  if (position < 0 || position >= teams) position = 0;
  main->roster_team_ready = true;
  SetInt(kStartItem, static_cast<std::uint32_t>(position));
  SetInt(kTeamItem, static_cast<std::uint32_t>(position));
}

// 27027: the rosters left; their handlers answer no more.
void RosterLeft(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) { g_active = false; }

// 27129: the card of the chosen row: the photo, then the texts.
void PlayerCard(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  FillLabels();
  const int row = ChosenRow();
  if (row < 0) return;
  const int id = FeRosterCellText(kFeListRoster, 178, row, nullptr);
  // The photo by the player's id, "c_0007.png"; the silhouette when his is missing.
  char image[16], path[64];
  core::FormatString(image, "c_%04d", id);
  core::FormatString(path, "art/Fe/photos/%s.png", image);
  std::string resolved;
  if (core::DataFileLocator::ResolvePath(path, resolved) != 1 || core::DataFileSize(path) < 1) {
    core::FormatString(image, "%s", "c_9999");
    core::FormatString(path, "%s", "art/Fe/photos/c_9999.png");
  }
  // The image store names a picture by its lower-cased base name.
  if (gui::ScreenApp* app = gui::ScreenEngine::GetApp()) app->LoadScreenImage(path);
  SetInt(kPhotoItem, opal3d::NameToUid(image));

  std::string team;
  const FeSelection* selection = GetFeSelection();
  FeCellText(kListTeam, 223, selection ? selection->roster_team() : -1, &team);
  SetText(kCardTeam, team.c_str());
  auto caption = [](std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; };
  char text[160];
  core::FormatString(text, "%s %s", Column(179, row).c_str(), Column(180, row).c_str());
  SetText(27101, text);
  SetText(27102, Column(182, row).c_str());
  SetText(27103, Column(200, row).c_str());
  SetText(27104, Column(183, row).c_str());
  core::FormatString(text, "%s %s", Column(196, row).c_str(), caption(kCaptionShoots));
  SetText(27105, text);
  SetText(27106, Column(185, row).c_str());
  core::FormatString(text, "%s %s", Column(188, row).c_str(), caption(kCaptionPounds));
  SetText(27107, text);
  std::string place = Column(197, row);
  if (!place.empty()) place += ",";
  core::FormatString(text, "%s %s %s", place.c_str(), Column(198, row).c_str(), Column(199, row).c_str());
  SetText(27108, text);
  SetText(27109, Column(192, row).c_str());
  SetText(27110, Column(202, row).c_str());
}

}  // namespace

void RegisterRosterHandlers() {
  RegisterFeHandler(FeHandler::RosterTeam, RosterTeam);
  RegisterFeHandler(FeHandler::RosterSort, RosterSort);
  RegisterFeHandler(FeHandler::RosterCell, RosterCell);
  RegisterFeHandler(FeHandler::PlayerCard, PlayerCard);
  RegisterFeHandler(FeHandler::CardLabel, CardLabel);
  RegisterFeHandler(FeHandler::RosterSetup, RosterSetup);
  RegisterFeHandler(FeHandler::RosterLeft, RosterLeft);
  RegisterFeHandler(FeHandler::RosterRow, RosterRow);
  RegisterFeHandler(FeHandler::RosterMove, RosterMove);
}

void PrepareRoster(FrontEndManager&) { SetInt(kSetupItem, 1); }

void EnterRoster(FrontEndManager&) {
  // The name lines' texts have their storage once the screen is loaded.
  SetInt(kTeamItem, static_cast<std::uint32_t>(GetInt(kTeamItem)));
}

void EnterCard(FrontEndManager&) { SetInt(kCardItem, 1); }

void RosterPage(std::int32_t direction) {
  if (!g_active) return;
  const std::int32_t row = g_window.Paged(GetInt(kRowItem), GetInt(kCountItem), direction);
  if (row >= 0) SetInt(kRowItem, static_cast<std::uint32_t>(row));
}

void LeaveRoster(FrontEndManager&) {
  SetInt(kLeftItem, 1);
  // The next visit starts at the team shown last.
  SetInt(kStartItem, static_cast<std::uint32_t>(GetInt(kTeamItem)));
}

}  // namespace frontend
