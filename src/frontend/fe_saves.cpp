#include "frontend/fe_saves.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_competition.h"
#include "frontend/fe_items.h"
#include "frontend/fe_keyboard.h"
#include "frontend/fe_league.h"
#include "frontend/fe_list_window.h"
#include "frontend/fe_season.h"
#include "frontend/frontend_main.h"
#include "frontend/frontend_manager.h"
#include "gui/language_text.h"
#include "gui/screen_engine.h"
#include "gui/screen_variables.h"
#include "league/saves.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

constexpr std::uint16_t kSaveTitle = 26401, kSaveLine2 = 26402, kSaveName = 26405;
constexpr std::uint16_t kKindItem = 26408, kSaveRow = 26409, kEditing = 26410, kNameShown = 26412;
constexpr std::uint16_t kSaveCount = 26413, kSaveKindName = 26414, kSaveChosen = 26415;
constexpr std::uint16_t kLoadChosen = 26502, kLoadRow = 26505, kLoadCount = 26506;
constexpr std::uint16_t kLoadKindName = 26507;
// The chosen save's place on screen, lit in the list.
constexpr std::uint16_t kSaveShown = 26416, kLoadShown = 26508;
constexpr std::uint16_t kCellItem = 25516;

// Screen kinds: 0 season, 1 playoffs, 2 tournament, 3 head-to-head, 4 rosters, 5
// settings, 6 the users' records.
constexpr std::int32_t kRosterKind = 4, kSettingsKind = 5, kUsersKind = 6;
// What the load screen offers, in the order Left and Right step through: the four
// competitions, then the rosters.
constexpr std::array<std::int32_t, 5> kLoadKinds = {0, 1, 2, 3, kRosterKind};

// What the save screen offers: the competition in play first (a season, playoffs, a
// tournament or a head-to-head series, by the game-mode flags), then the rosters, the
// settings and the users' records.
std::vector<std::int32_t> SaveKinds() {
  std::vector<std::int32_t> kinds;
  const int competition = core::g_GameSetup ? FeCompetitionKind(core::g_GameSetup->game_kind) : -1;
  if (competition >= 0) kinds.push_back(competition);
  for (const std::int32_t kind : {kRosterKind, kSettingsKind, kUsersKind}) kinds.push_back(kind);
  return kinds;
}

// The league's listing kind of a screen kind.
int ListingKind(std::int32_t kind) {
  switch (kind) {
    case 0: return 3;
    case 1: return 2;
    case 2: return 1;
    case 3: return 0;
    case 4: return 4;
    case 5: return 6;
    case 6: return 5;
    case 8: return 8;
    default: return 7;
  }
}

// Texts: the kinds' names by listing kind (0 head-to-head ... 6 settings), the save
// screen's titles and second lines by kind 0-4.
constexpr std::uint32_t kListingKindText = 100900;  // + listing kind 0-6
constexpr std::uint32_t kSaveTitleText = 100910, kSaveLine2Text = 100915;  // + kind 0-4
constexpr std::uint32_t kSaveNameCaption = 100924;                          // "Name"
// The screen kind's name, by the listing kind it lists.
constexpr std::uint32_t kKindNameText = kListingKindText;

const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

// The listing both screens show (the league's process-wide table of save names).
constexpr std::size_t kMaxListed = 100;
std::array<league::SaveEntry, kMaxListed> g_listed{};
int g_listed_count = 0;
std::uint32_t g_caret_ticks = 0;
bool g_setting_row_value = false;
// The eight rows on screen: a window the program keeps over the chosen save, which is
// lit; a click on screen row n chooses the save shown there.
FeListWindow g_window{8};
bool g_quiet = false;

bool OnSaveScreen() { return GetInt(kItemScreen) == kSaveScreen; }
std::uint16_t ChosenItem() { return OnSaveScreen() ? kSaveRow : kLoadRow; }

// The load's row value: 0, or 1 once the next screen is set.
void SetLoadRowValue(std::uint32_t value) {
  g_setting_row_value = true;
  SetInt(26503, value);
  g_setting_row_value = false;
}

void List(std::int32_t kind) {
  g_listed_count = std::clamp(GetFeLeague().ListSaves(g_listed, ListingKind(kind)), 0, static_cast<int>(kMaxListed));
}

const league::SaveEntry* Listed(std::int32_t row) {
  return row >= 0 && row < g_listed_count ? &g_listed[static_cast<std::size_t>(row)] : nullptr;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool EndsWith(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() && Upper(name.substr(name.size() - suffix.size())) == Upper(suffix);
}

constexpr std::string_view kKindSuffixes[4] = {league::kSeasonSuffix, league::kPlayoffSuffix,
                                               league::kTournamentSuffix, league::kHead2HeadSuffix};

// A listed name without its suffix (the part before the last "_GCH_").
std::string ShownName(const league::SaveEntry& entry) {
  const std::string_view name(entry.name.data());
  const std::size_t at = Upper(name).rfind("_GCH_");
  return std::string(at == std::string_view::npos ? name : name.substr(0, at));
}

// A listing kind's name (the empty text outside 0-6).
const char* KindName(std::uint32_t listing_kind) { return listing_kind <= 6 ? Text(kKindNameText + listing_kind) : ""; }

// The cells of both lists, screen row n showing the window's row: row 0 lists again;
// past the window or the list the empty text.
void Cell(std::uint32_t row, bool name) {
  if (row == 0) List(GetInt(kKindItem));
  const std::int32_t n = row < static_cast<std::uint32_t>(g_window.rows) ? static_cast<std::int32_t>(row) : -1;
  const league::SaveEntry* entry = Listed(g_window.RowAt(n, g_listed_count));
  if (!entry) {
    SetText(kCellItem, "");
    return;
  }
  SetText(kCellItem, name ? ShownName(*entry).c_str() : KindName(entry->kind));
}

FrontEndMain* Main() { return g_FrontEndMain; }

std::int32_t Ask(std::uint32_t code) { return Main() ? Main()->ShowMessage(code) : kAnswerNo; }

// The chosen save's row on screen lit (none when it is outside the window).
void Light() {
  g_quiet = true;
  SetInt(OnSaveScreen() ? kSaveShown : kLoadShown, g_window.LitValue(GetInt(ChosenItem()), g_listed_count));
  g_quiet = false;
}

// The lists show their window again (a new count refreshes the rows).
void ShowWindow() {
  SetInt(kSaveCount, static_cast<std::uint32_t>(g_listed_count));
  SetInt(kLoadCount, static_cast<std::uint32_t>(g_listed_count));
  Light();
}

// The lists show again.
void Relist() {
  List(GetInt(kKindItem));
  // The chosen rows stay where they are while the list reaches them, and are named again.
  g_quiet = true;
  for (const std::uint16_t row : {kSaveRow, kLoadRow}) {
    const std::int32_t at = GetInt(row);
    SetInt(row, static_cast<std::uint32_t>(at >= 0 && at < g_listed_count ? at : 0));
  }
  g_quiet = false;
  for (const std::uint16_t row : {kSaveRow, kLoadRow}) {
    const league::SaveEntry* entry = Listed(GetInt(row));
    SetText(row == kSaveRow ? kSaveChosen : kLoadChosen, entry ? ShownName(*entry).c_str() : "");
  }
  g_window.Follow(GetInt(ChosenItem()), g_listed_count);
  ShowWindow();
}

// The message of a save's result: 1 saved, 14 cannot write, anything else failed.
void SaveResult(int status) {
  if (status == league::kDbOk)
    Ask(1022);
  else if (status == league::kDbCannotWrite)
    Ask(1023);
  else
    Ask(1021);
}

// 26406, run outside the input: the name is checked first (1-20 letters, digits and
// "_"), then an existing save of the kind's suffix is replaced only after a yes.
void DoSave() {
  const std::string name = GetText(kSaveName);
  const std::int32_t kind = GetInt(kKindItem);
  const std::string suffix = SaveSuffixOfKind(kind);
  if (!league::SaveName::ForSave(name, suffix)) {
    Ask(1035);
    return;
  }
  List(kind);
  bool exists = false;
  for (int i = 0; i < g_listed_count; ++i)
    exists = exists || Upper(g_listed[static_cast<std::size_t>(i)].name.data()) == Upper(name + suffix);
  int status = exists ? league::kDbAbsent : GetFeLeague().Save(kind, name);
  if (status == league::kDbAbsent) {
    // 13: the save is there already.
    if (Ask(1020) == kAnswerYes) SaveResult(GetFeLeague().Save(kind, name));
  } else if (status == 15) {
    Ask(1035);
  } else {
    SaveResult(status);
  }
  Relist();
}

// Deletes the listed save of `row` after a yes: 1 deleted (1018), 13 or 14 say
// nothing, any other result 1019. A row outside the list is "nothing listed" (1016).
void DeleteRow(std::int32_t row) {
  const league::SaveEntry* entry = Listed(row);
  if (!entry) {
    Ask(1016);
    return;
  }
  const std::string file(entry->name.data());
  if (Ask(1017) != kAnswerYes) return;
  const int status = GetFeLeague().DeleteSave(file);
  if (status == league::kDbOk)
    Ask(1018);
  else if (status != league::kDbAbsent && status != league::kDbCannotWrite)
    Ask(1019);
  Relist();
}

void DoSaveDelete() {
  List(GetInt(kKindItem));
  DeleteRow(GetInt(kSaveRow));
}

void DoLoadDelete() {
  List(GetInt(kKindItem));
  DeleteRow(GetInt(kLoadRow));
}

// The game-mode flags of a loaded competition by its games per team or series length,
// and the hub it continues at.
struct Continuation {
  std::uint16_t flags;
  std::uint16_t screen;
};

Continuation ContinuationOf(std::int32_t kind, const FeCompetition& c) {
  auto pick = [&](std::initializer_list<std::pair<int, std::uint16_t>> table) -> std::uint16_t {
    for (const auto& [length, flags] : table)
      if (c.length == length) return flags;
    return 0;
  };
  switch (kind) {
    case 0: return {pick({{14, 0x401}, {26, 0x402}, {52, 0x404}, {82, 0x408}}), static_cast<std::uint16_t>(c.over ? 46 : 42)};
    case 1: return {pick({{1, 0x810}, {3, 0x820}, {5, 0x840}, {7, 0x880}}), 48};
    case 2: return {pick({{1, 0x1010}, {3, 0x1020}, {5, 0x1040}, {7, 0x1080}}), 53};
    case 3: return {pick({{3, 0x202}, {5, 0x204}, {7, 0x208}}), 56};
    default: return {0, 0};
  }
}

// 26503, run outside the input.
void DoLoad() {
  List(GetInt(kKindItem));
  const league::SaveEntry* entry = Listed(GetInt(kLoadRow));
  if (!entry) {
    Ask(1026);
    SetLoadRowValue(0);
    return;
  }
  const std::string file(entry->name.data());
  const std::int32_t kind = LoadKindOfName(file);
  const int status = GetFeLeague().LoadSave(kind, file);
  // The loaded competition's team and series are chosen again on its hub.
  if (kind == 0) FeSetSelectedTeam(-1);
  if (kind == 1 || kind == 2) FeForgetHubSeries();
  SetLoadRowValue(0);
  if (status != league::kDbOk) {
    Ask(1025);
    return;
  }
  Ask(1024);
  if (kind == kRosterKind) return;
  const Continuation next = ContinuationOf(kind, GetFeLeague().Competition());
  if (core::g_GameSetup) core::g_GameSetup->game_kind = next.flags;
  SetInt(kItemNextScreen, next.screen);
  SetLoadRowValue(1);
  SetInt(kItemForward, 1);
}

void Defer(void (*action)()) {
  if (Main()) Main()->Defer(action);
}

// 26400: the save screen's title and second line by kind, and the name to start from.
void SaveSetup(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  const std::int32_t kind = GetInt(kKindItem);
  const std::uint32_t k = kind >= 0 && kind <= 3 ? static_cast<std::uint32_t>(kind) : 4;
  std::string title = Text(kSaveTitleText + k);
  if (core::g_GameSetup && core::g_GameSetup->language == 0) title = Upper(title);
  SetText(kSaveTitle, title.c_str());
  SetText(kSaveLine2, Text(kSaveLine2Text + k));
  SetText(kSaveName, "GCHPRO");
  SetText(kSaveKindName, KindName(static_cast<std::uint32_t>(ListingKind(kind))));
  Relist();
}

// 26411: the typed name with a blinking caret while the name is edited; a non-zero
// write clears it.
void SaveCaret(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value != 0) {
    SetText(kNameShown, "");
    return;
  }
  ++g_caret_ticks;
  char shown[32];
  const bool caret = (g_caret_ticks & 2) == 0 && GetInt(kEditing) != 0;
  if (caret)
    core::FormatString(shown, "%s_", GetText(kSaveName));
  else
    core::FormatString(shown, "%s", GetText(kSaveName));
  SetText(kNameShown, shown);
}

void SaveCell(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  Cell(value, item && (item->id == 26403 || item->id == 26500));
}

void SaveGo(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) { Defer(DoSave); }
void SaveDelete(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) { Defer(DoSaveDelete); }
void LoadGo(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  // The load's own writes of the row value (0, or 1 to go on) carry nothing out.
  if (!g_setting_row_value) Defer(DoLoad);
}
void LoadDelete(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) { Defer(DoLoadDelete); }

// 26505 and 26409: the chosen row's name (empty with none listed), kept in the window
// and lit.
void LoadRow(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  if (g_quiet) return;
  const league::SaveEntry* entry = Listed(static_cast<std::int32_t>(value));
  SetText(item && item->id == kSaveRow ? kSaveChosen : kLoadChosen, entry ? ShownName(*entry).c_str() : "");
  if (!entry || !item || item->id != ChosenItem()) return;
  if (g_window.Follow(static_cast<std::int32_t>(value), g_listed_count))
    ShowWindow();
  else
    Light();
}

// 26416 and 26508: a row on screen chosen (a click), or the wheel one past the window's
// ends: the save shown there becomes the chosen one.
void SaveShown(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (g_quiet) return;
  const std::int32_t row = g_window.Chosen(static_cast<std::int32_t>(value), g_listed_count);
  if (row < 0) {
    Light();
    return;
  }
  SetInt(ChosenItem(), static_cast<std::uint32_t>(row));
}

void EnterList(std::int32_t kind, std::uint16_t kind_name) {
  SetInt(kKindItem, static_cast<std::uint32_t>(kind));
  SetText(kind_name, KindName(static_cast<std::uint32_t>(ListingKind(kind))));
  Relist();
}

void StepKind(std::span<const std::int32_t> kinds, std::int32_t delta, std::uint16_t kind_name) {
  const std::int32_t kind = GetInt(kKindItem);
  const auto at = std::find(kinds.begin(), kinds.end(), kind);
  const std::int32_t from = at == kinds.end() ? 0 : static_cast<std::int32_t>(at - kinds.begin());
  const std::int32_t n = static_cast<std::int32_t>(kinds.size());
  const std::int32_t next = kinds[static_cast<std::size_t>(((from + delta) % n + n) % n)];
  SetInt(kSaveRow, 0);
  SetInt(kLoadRow, 0);
  EnterList(next, kind_name);
}

}  // namespace

std::string SaveSuffixOfKind(std::int32_t kind) {
  if (kind >= 0 && kind <= 3) {
    const std::string_view by_type = league::SaveSuffixForGameType(GetFeLeague().Competition().game_type);
    return std::string(by_type.empty() ? kKindSuffixes[kind] : by_type);
  }
  if (kind == kRosterKind) return std::string(league::kRosterSuffix);
  if (kind == kSettingsKind) return std::string(league::kSettingsSuffix);
  return std::string(league::kUserSuffix);
}

std::int32_t LoadKindOfName(const std::string& file_name) {
  std::int32_t kind = 0;
  if (EndsWith(file_name, league::kPlayoffSuffix)) kind = 1;
  if (EndsWith(file_name, league::kTournamentSuffix)) kind = 2;
  if (EndsWith(file_name, league::kHead2HeadSuffix)) kind = 3;
  if (EndsWith(file_name, league::kRosterSuffix)) kind = 4;
  return kind;
}

void RegisterSaveHandlers() {
  RegisterFeHandler(FeHandler::SaveSetup, SaveSetup);
  RegisterFeHandler(FeHandler::SaveCaret, SaveCaret);
  RegisterFeHandler(FeHandler::SaveCell, SaveCell);
  RegisterFeHandler(FeHandler::SaveGo, SaveGo);
  RegisterFeHandler(FeHandler::SaveDelete, SaveDelete);
  RegisterFeHandler(FeHandler::LoadGo, LoadGo);
  RegisterFeHandler(FeHandler::LoadDelete, LoadDelete);
  RegisterFeHandler(FeHandler::LoadRow, LoadRow);
  RegisterFeHandler(FeHandler::SaveRow, LoadRow);
  RegisterFeHandler(FeHandler::SaveShown, SaveShown);
}

void EnterSave(FrontEndManager& manager) {
  g_caret_ticks = 0;
  SetInt(kEditing, 1);
  if (ReturningFromKeyboard(manager)) {
    // The kind, its texts, the chosen save and the list's window stay; the name is the
    // one typed there.
    Relist();
  } else {
    g_window.top = 0;
    SetInt(kSaveRow, 0);
    EnterList(SaveKinds().front(), kSaveKindName);
    SetInt(26400, 1);
  }
  SaveCaret(nullptr, nullptr, 0);  // the name shows at once, not at the caret's first blink
}

void EnterLoad(FrontEndManager&) {
  g_window.top = 0;
  SetInt(kLoadRow, 0);
  EnterList(kLoadKinds[0], kLoadKindName);
  SetInt(kLoadRow, 0);
}

void StepSaveKind(std::int32_t delta) {
  const std::vector<std::int32_t> kinds = SaveKinds();
  StepKind(kinds, delta, kSaveKindName);
  SetInt(26400, 1);
}

void OpenSaveNameKeyboard() { OpenKeyboard(kSaveName, league::kMaxSaveNameLength, Text(kSaveNameCaption)); }

void StepLoadKind(std::int32_t delta) { StepKind(kLoadKinds, delta, kLoadKindName); }

void StepChosenSave(std::int32_t delta) {
  if (g_listed_count <= 0) return;
  const std::uint16_t item = GetInt(kItemScreen) == kSaveScreen ? kSaveRow : kLoadRow;
  const std::int32_t at = GetInt(item);
  const std::int32_t from = at >= 0 && at < g_listed_count ? at : 0;
  SetInt(item, static_cast<std::uint32_t>((from + delta + g_listed_count) % g_listed_count));
}

void PageChosenSave(std::int32_t direction) {
  const std::int32_t row = g_window.Paged(GetInt(ChosenItem()), g_listed_count, direction);
  if (row >= 0) SetInt(ChosenItem(), static_cast<std::uint32_t>(row));
}

}  // namespace frontend
