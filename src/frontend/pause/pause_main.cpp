// The pause pages that are neither option nor team pages: the main list and the way out
// of the menu (resume, leave, quit), the options list, the score summary, the club
// statistics and the instant replay page.
#include <array>
#include <cstdio>
#include <string>

#include "core/evt_man.h"
#include "core/format.h"
#include "core/game_setup.h"
#include "core/startup_options.h"
#include "frontend/fe_league.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_stat_values.h"
#include "frontend/pause/pause_items.h"
#include "frontend/pause/pause_main.h"
#include "frontend/pause/pause_menu.h"
#include "game/game_controller.h"
#include "game/team.h"
#include "gui/language_text.h"
#include "input/controller_manager.h"
#include "league/league.h"

namespace frontend {

namespace {

using gui::ScreenVariable;
using gui::ScreenVariableTable;

// Item texts by item number (0 none).
constexpr std::array<std::uint32_t, 20> kItemTexts = {0,        12113957, 4428777,  6542915,  14364195,
                                                      14120179, 7143448,  10754273, 8479379,  2142691,
                                                      1461701,  17004109, 8115300,  5309461,  12607250,
                                                      10390500, 11688888, 2779747,  18021524, 14817193};

// The options list's own rows past the twenty items: the camera and the help pages.
constexpr std::array<std::uint32_t, 5> kExtraItemTexts = {200099, 200142, 200143, 200144, 200145};

// The item list of the list page shown (only one list shows at a time).
struct ItemList {
  // Entries from count on are 0, the item without a text, which is why Clear resets the array as
  // well as the count.
  std::array<std::uint32_t, 10> items{};
  std::uint32_t count = 0;
  void Add(std::uint32_t item) {
    // An item past the tenth is dropped silently. The full main list has exactly ten, so an
    // eleventh needs a larger array.
    if (count < items.size()) items[count++] = item;
  }
  void Clear() {
    items = {};
    count = 0;
  }
};
// Shared by the main and options pages. Each build replaces it, and cells and choices read it by
// row, so a page must be built before its rows are used.
ItemList g_list;

const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }


// Shows a page by setting layer 0 to 1 and layer 1 to the page number. With load set it also gives
// the command to load pages, after both layers hold their new values.
void ShowPage(std::uint32_t layer1, bool load) {
  PauseMenu::SetInt(kPauseLayer0, 1);
  PauseMenu::SetInt(kPauseLayer1, layer1);
  if (load) PauseMenu::SetInt(kPauseCommand, kPauseLoadPages);
}

// Roles other than 0 and 2 are neither client nor local. They get the rows barred to clients but
// not those kept for local games.
bool IsClient() { return PauseMenu::NetRole() == 2; }
bool IsLocal() { return PauseMenu::NetRole() == 0; }

void BackToMain(ScreenVariableTable*, ScreenVariable*, std::uint32_t) { ShowPage(2, true); }

void MainBuild(ScreenVariableTable*, ScreenVariable*, std::uint32_t) {
  // The order of the Add calls is the order of the rows. A client gets only items 7, 8, 1 and 10,
  // so its list has four rows.
  g_list.Clear();
  const bool local = IsLocal(), client = IsClient();
  const PauseMatchState state = ReadPauseMatchState();
  // A replay state of -2 takes the replay row away; any other value, including the 0 used without
  // a hook, keeps it.
  if (local && state.replay_state != -2) g_list.Add(2);
  if (!client) g_list.Add(3);
  if (local) g_list.Add(4);
  if (!client && !state.before_faceoff) g_list.Add(5);
  if (!client) g_list.Add(6);
  g_list.Add(7);
  g_list.Add(8);
  if (local) g_list.Add(9);
  g_list.Add(1);
  g_list.Add(10);
  // Arms Leave for a single use each time the main list is built.
  if (PauseMenu* m = PauseMenu::Get()) m->leave_armed = 1;
  PauseMenu::SetInt(kMainOption5, static_cast<std::uint32_t>(core::GetStartupOption(0, 5)));
  if (input::g_ControllerManager) input::g_ControllerManager->Keyboard().TakeEscapePress();
  // Set last, once the list is complete, so the widget holds the final number of rows.
  PauseMenu::SetInt(kMainCount, g_list.count);
}

void ListCell(std::uint32_t row, std::uint32_t last_row, std::uint16_t text_widget) {
  // Both bounds are needed: last_row is the page's own limit, and the array size protects the
  // index if a page passes a larger one.
  const std::uint32_t item = row <= last_row && row < g_list.items.size() ? g_list.items[row] : 0;
  // A row past the list answers "", which ends the page's list.
  PauseMenu::SetText(text_widget, PauseItemText(item));
}

void MainCell(ScreenVariableTable*, ScreenVariable*, std::uint32_t row) { ListCell(row, 9, kMainCellText); }

// A team for the line and strategy pages: the human side when only one has humans (by
// the controller slots' teams).
void TeamPage(std::uint16_t team_widget, std::uint32_t choose_page, std::uint32_t team_page) {
  const bool a = PauseHumanControllers(0) > 0;
  const bool b = PauseHumanControllers(1) > 0;
  // Equal flags mean both sides have humans or neither has, so no side can be picked and the page
  // for choosing a team opens.
  if (a == b) {
    ShowPage(choose_page, false);
    return;
  }
  const PauseMatchState state = ReadPauseMatchState();
  const int team = a ? state.team_a : state.team_b;
  // A team not known is negative; it becomes 0 before the cast, which would otherwise turn -1 into
  // a huge unsigned number.
  PauseMenu::SetInt(team_widget, static_cast<std::uint32_t>(team < 0 ? 0 : team));
  PauseMenu::SetInt(kHeaderFlag, 0);
  ShowPage(team_page, false);
}

void MainChoice(ScreenVariableTable*, ScreenVariable*, std::uint32_t row) {
  // Only rows of the list built: a row past it chooses nothing.
  if (row >= g_list.count) return;
  // The role is read again at the choice rather than taken from the time the list was built, and
  // the cases below repeat the build's role conditions.
  const bool local = IsLocal(), client = IsClient();
  switch (g_list.items[row]) {
    case 1:
      PauseMenu::SetInt(kPauseCommand, kPauseClose);
      // A client closes its own menu but posts no resume event.
      if (!client) PauseMenu::PostEvent(core::kEvtResume);
      break;
    case 2:
      if (!local) break;
      // Layers are set by hand because ShowPage would put layer 0 at 1, and this page needs 0.
      // Item 10 below does the same.
      PauseMenu::SetInt(kPauseLayer0, 0);
      PauseMenu::SetInt(kPauseLayer1, 3);
      PauseMenu::PostEvent(core::kEvtManualReplay);
      break;
    case 3:
      ShowPage(8, false);
      break;
    case 4:
      // Opens page 10 with the team already set, or page 9 when the side has to be chosen. Item 6
      // uses 13 and 12 the same way.
      if (local) TeamPage(kLineTeam, 9, 10);
      break;
    case 5:
      if (!client) ShowPage(11, false);
      break;
    case 6:
      if (!client) TeamPage(kStrategyTeam, 12, 13);
      break;
    case 7:
      ShowPage(14, false);
      break;
    case 8:
      ShowPage(15, false);
      break;
    case 9:
      if (!local) break;
      PauseMenu::SetInt(kHeaderFlag, 0);
      ShowPage(20, false);
      break;
    case 10:
      PauseMenu::SetInt(kPauseLayer0, 0);
      PauseMenu::SetInt(kPauseLayer1, 23);
      break;
    default:
      break;
  }
}

void Leave(ScreenVariableTable*, ScreenVariable*, std::uint32_t) {
  PauseMenu* m = PauseMenu::Get();
  // Disarming before the event is posted makes a repeated call do nothing until the main list is
  // built again, so one leave posts one resume.
  if (!m || !m->leave_armed) return;
  m->leave_armed = 0;
  PauseMenu::PostEvent(core::kEvtResume);
  PauseMenu::SetInt(kPauseCommand, kPauseClose);
}

// The options list: the rules (not on a client, which must not change them), the sound,
// the graphics, the camera and the help pages, each with the page it opens.
struct OptionRow {
  std::uint32_t item;
  std::uint32_t page;
};
// Pairs of item and page. The order here is the order of the rows, and the size also gives
// OptionsCell its last row, so both follow when a row is added, up to the ten that ItemList holds.
constexpr std::array<OptionRow, 8> kOptionRows = {{{17, 16},
                                                   {18, 17},
                                                   {19, 18},
                                                   {kItemCamera, 5},
                                                   {kItemKeys, 6},
                                                   {kItemPad, 7},
                                                   {kItemReplayHelp, 21},
                                                   {kItemLineHelp, 22}}};

void OptionsBuild(ScreenVariableTable*, ScreenVariable*, std::uint32_t) {
  // A client's list lacks item 17 and has seven rows instead of eight; the items after it move up
  // by one.
  g_list.Clear();
  for (const OptionRow& r : kOptionRows)
    if (r.item != 17 || !IsClient()) g_list.Add(r.item);
  PauseMenu::SetInt(kOptionsCount, g_list.count);
}

void OptionsCell(ScreenVariableTable*, ScreenVariable*, std::uint32_t row) {
  // The last row is 7. On a client that row holds item 0 and answers an empty text.
  ListCell(row, static_cast<std::uint32_t>(kOptionRows.size()) - 1, kOptionsCellText);
}

void OptionsChoice(ScreenVariableTable*, ScreenVariable*, std::uint32_t row) {
  if (row >= g_list.count) return;
  // Looks the page up by item, not by row, because a client's rows are shifted: its row 0 is item
  // 18 and opens page 17, while kOptionRows[0] would give 16.
  for (const OptionRow& r : kOptionRows)
    if (r.item == g_list.items[row]) ShowPage(r.page, true);
}

void QuitEnter(ScreenVariableTable*, ScreenVariable*, std::uint32_t) { PauseMenu::SetText(kQuitQuestion, Text(12436862)); }

void Quit(ScreenVariableTable*, ScreenVariable*, std::uint32_t) {
  // One snapshot of the match is taken before the phase changes, and the next entry state is
  // worked out from it.
  const PauseMatchState state = ReadPauseMatchState();
  if (core::g_GameSetup) core::g_GameSetup->fe_entry_state = QuitStartKind(state);
  if (game::g_GameController) game::g_GameController->phase = game::GameController::kQuitting;
  // Local games, with role 0, keep their role; for the others the hook may be absent and is tested
  // first.
  if (PauseMenu::NetRole() != 0 && PauseMenu::Hooks().set_net_role) PauseMenu::Hooks().set_net_role(3);
  PauseMenu::SetInt(kPauseCommand, kPauseClose);
}

}  // namespace

PauseMatchState ReadPauseMatchState() {
  PauseMatchState s;
  s.period = game::g_PeriodNumber;
  s.minutes = game::g_ClockMinutes;
  s.seconds = game::g_ClockSeconds;
  s.tenths = game::g_ClockTenths;
  s.situation = game::g_GameController ? game::g_GameController->situation : 0;
  s.overtime_flag = core::g_GameSetup ? core::g_GameSetup->short_overtime : 0;
  const int period_length = core::g_GameSetup ? core::g_GameSetup->period_length : 0;
  // True while the first period's clock still shows its full minutes: with a length of 20, 20:00
  // counts and 19:59 doesn't. Without a game setup the length is 0.
  s.before_faceoff = s.period == 1 && s.minutes == period_length;
  s.replay_state = PauseMenu::Hooks().replay_state ? PauseMenu::Hooks().replay_state() : 0;
  if (league::League* l = GetFeLeague().Records()) {
    auto* headers = l->Get<league::GameHeaderTable>(league::slot::kGameHeader);
    auto* stats = l->Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats);
    // An empty header table is skipped, since record 0 is read without a further check. The teams
    // then keep their initial values.
    if (headers && headers->GetCount() > 0) {
      const league::GameHeader& h = *headers->GetRecord(0);
      s.team_b = static_cast<int>(h.Get(league::GameHeader::awayTeam));
      const int home = static_cast<int>(h.Get(league::GameHeader::homeTeam));
      // Team a is the home side and team b the away side. A home team of 60 is replaced by the
      // away team, so both indexes then read the same statistics row.
      s.team_a = home == 60 ? s.team_b : home;
    }
    if (stats) {
      for (int t = 0; t < 2; ++t) {
        const league::TeamGameStats* g = stats->FindByTeam(t == 0 ? s.team_a : s.team_b);
        // A side without a row keeps its initial goals and shots, while the other side is still
        // read.
        if (!g) continue;
        using T = league::TeamGameStats;
        s.goals[t] = static_cast<int>(g->Get(T::goals));
        // Four counts in playing order: the three periods, then overtime.
        s.shots[t] = {static_cast<int>(g->Get(T::period1Shots)), static_cast<int>(g->Get(T::period2Shots)),
                      static_cast<int>(g->Get(T::period3Shots)), static_cast<int>(g->Get(T::overtimeShots))};
      }
    }
  }
  return s;
}

std::uint8_t QuitStartKind(const PauseMatchState& s) {
  // The answer is 6 only in situation 1024 from period 3 on, for a decided score or a tie past
  // period 3 with the overtime flag set. So 3-2 in period 3 gives 6, 2-2 in period 3 gives 8, and
  // 2-2 in period 4 gives 6 with the flag and 8 without it.
  if (s.situation != 1024 || s.period < 3) return 8;
  if (s.goals[0] != s.goals[1]) return 6;
  if (s.period <= 3) return 8;
  return s.overtime_flag != 0 ? 6 : 8;
}

std::string PeriodClockText(int minutes, int seconds, int tenths) {
  char text[16];
  // The form depends on the time left: 12 minutes 5 seconds is 12:05, 5 minutes 7 seconds is 5:07,
  // and under a minute tenths appear, as 42.3 or 7.4. Seconds are split into two digits, so they
  // must stay below 100 to print properly.
  if (minutes >= 10)
    core::FormatString(text, "%d%d:%d%d", minutes / 10, minutes % 10, seconds / 10, seconds % 10);
  else if (minutes >= 1)
    core::FormatString(text, "%d:%d%d", minutes, seconds / 10, seconds % 10);
  else if (seconds >= 10)
    core::FormatString(text, "%d%d.%d", seconds / 10, seconds % 10, tenths);
  else
    core::FormatString(text, "%d.%d", seconds, tenths);
  return text;
}

const char* PauseItemText(std::uint32_t item) {
  // The lower bound is tested first, because the unsigned subtraction would wrap for a smaller
  // item. The five extra texts must keep the order of the item numbers from kItemCamera on.
  if (item >= kItemCamera && item < kItemCamera + kExtraItemTexts.size())
    return Text(kExtraItemTexts[item - kItemCamera]);
  // Item 0 and numbers past the table give an empty text instead of asking for text id 0.
  return item < kItemTexts.size() && kItemTexts[item] ? Text(kItemTexts[item]) : "";
}

// A row past the list gives 0, the same value as an empty entry.
std::uint32_t PauseListItem(std::uint32_t row) { return row < g_list.count ? g_list.items[row] : 0; }
std::uint32_t PauseListCount() { return g_list.count; }

// Binds this module's ten callbacks and then calls the summary, replay, option and team modules,
// so this one call covers all five groups. A new handler here also needs its line in this
// function, or its widget runs nothing.
void RegisterPauseMainHandlers() {
  RegisterPauseHandler(PauseHandler::MainBuild, MainBuild);
  RegisterPauseHandler(PauseHandler::MainCell, MainCell);
  RegisterPauseHandler(PauseHandler::MainChoice, MainChoice);
  RegisterPauseHandler(PauseHandler::Leave, Leave);
  RegisterPauseHandler(PauseHandler::BackToMain, BackToMain);
  RegisterPauseHandler(PauseHandler::OptionsBuild, OptionsBuild);
  RegisterPauseHandler(PauseHandler::OptionsCell, OptionsCell);
  RegisterPauseHandler(PauseHandler::OptionsChoice, OptionsChoice);
  RegisterPauseHandler(PauseHandler::QuitEnter, QuitEnter);
  RegisterPauseHandler(PauseHandler::Quit, Quit);
  RegisterPauseSummaryHandlers();
  RegisterPauseReplayHandlers();
  RegisterPauseOptionHandlers();
  RegisterPauseTeamHandlers();
}

}  // namespace frontend
