#include "frontend/frontend_main.h"

#include <string>
#include <utility>

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_after_match.h"
#include "frontend/fe_competition.h"
#include "frontend/fe_credits.h"
#include "frontend/fe_editors.h"
#include "frontend/fe_trades.h"
#include "frontend/fe_calendar.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_items.h"
#include "frontend/fe_jerseys.h"
#include "frontend/fe_keyboard.h"
#include "frontend/fe_league.h"
#include "frontend/fe_menus.h"
#include "frontend/fe_network.h"
#include "frontend/fe_options.h"
#include "frontend/fe_prepare.h"
#include "frontend/fe_roster.h"
#include "frontend/fe_saves.h"
#include "frontend/fe_season_screens.h"
#include "frontend/fe_setup_items.h"
#include "frontend/fe_shell.h"
#include "frontend/fe_sides.h"
#include "frontend/fe_rankings.h"
#include "frontend/fe_stats.h"
#include "frontend/fe_users.h"
#include "frontend/frontend_manager.h"
#include "gui/language_text.h"
#include "league/saves.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "input/mouse_queue.h"
#include "opal3d/inventory.h"
#include "opal3d/names.h"
#include "platform/log.h"
#include "render/canvas_lookup.h"

namespace frontend {

FrontEndMain* g_FrontEndMain = nullptr;

namespace {

constexpr std::uint32_t kCatalogueFirst = 1000, kCatalogueLast = 1038;

// Title ids 101000 + 2 (code - 1000), second lines one after.
constexpr std::uint32_t Title(std::uint32_t code) { return 101000 + 2 * (code - kCatalogueFirst); }

struct CatalogueEntry {
  std::uint32_t code;
  bool line2, yes_no;
  std::uint8_t flag;
};

// The structure of every message; codes 1011 and 1037 have none.
constexpr CatalogueEntry kCatalogue[] = {
    {1000, true, false, 0},  {1001, true, false, 0},  {1002, true, false, 0},  {1003, true, false, 0},
    {1004, true, false, 0},  {1005, true, false, 0},  {1006, true, false, 0},  {1007, true, false, 0},
    {1008, true, false, 0},  {1009, true, false, 0},  {1010, true, false, 0},  {1012, true, false, 0},
    {1013, true, false, 0},  {1014, true, false, 0},  {1015, true, false, 0},  {1016, false, false, 1},
    {1017, false, true, 0},  {1018, false, false, 1}, {1019, false, false, 1}, {1020, true, true, 0},
    {1021, false, false, 1}, {1022, false, false, 1}, {1023, false, false, 1}, {1024, false, false, 1},
    {1025, false, false, 1}, {1026, false, false, 1}, {1027, false, false, 1}, {1028, true, true, 0},
    {1029, true, false, 1},  {1030, false, true, 0},  {1031, true, true, 0},   {1032, false, false, 1},
    {1033, false, false, 1}, {1034, false, false, 1}, {1035, true, false, 1},  {1036, true, false, 1},
    {1038, true, false, 1},
};

FeMessageRow g_rows[kCatalogueLast - kCatalogueFirst + 1];
bool g_rows_built = false;

const char* Text(std::uint32_t id) {
  if (id == 0 || !gui::g_LanguageText) return "";
  return gui::g_LanguageText->GetText(id);
}

bool HasTextStorage(std::uint16_t item) {
  const gui::ScreenVariable* row = FindFeItem(item);
  return row && row->buffer;
}

FrontEndMain* Main(gui::ScreenVariableTable* table) { return static_cast<FrontEndMain*>(table); }

// 25013: Escape asks the quit question on the main menu, does nothing on screen 1, and
// comes back as 999 (each screen's back action) elsewhere; other keys are absorbed.
void KeyItem(gui::ScreenVariableTable* table, gui::ScreenVariable* row, std::uint32_t value) {
  if (value == 27) {
    const std::int32_t screen = gui::ScreenEngine::GetInt(kItemScreen);
    if (screen == 2) {
      Main(table)->AskToQuit();
      row->value = kNoValue;
    } else if (screen == 1) {
      row->value = kNoValue;
    } else {
      row->value = 999;
    }
    return;
  }
  row->value = kNoValue;
}

// 31181: the main menu's selected row (31180) carried out: an exhibition game goes to
// the team selection, a quick match to its screen (1), the team menu to its screen (25),
// the options to their hub (10), Load to the load screen (13), the credits to theirs
// (8), network play its screen (61), a new competition its screen (3), Quit asks the
// quit question.
void MainMenuGo(gui::ScreenVariableTable* table, gui::ScreenVariable*, std::uint32_t) {
  switch (const std::int32_t row = gui::ScreenEngine::GetInt(31180)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
      static constexpr std::uint16_t kScreens[6] = {4, 1, kTeamMenuScreen, kOptionsScreen, kLoadScreen, kCreditsScreen};
      gui::ScreenEngine::SetInt(kItemNextScreen, kScreens[row]);
      gui::ScreenEngine::SetInt(kItemForward, 1);
      break;
    }
    case 6:
      gui::ScreenEngine::SetInt(kItemNextScreen, 61);  // network play
      gui::ScreenEngine::SetInt(kItemForward, 1);
      break;
    case 7:
      gui::ScreenEngine::SetInt(kItemNextScreen, kNewCompetitionScreen);
      gui::ScreenEngine::SetInt(kItemForward, 1);
      break;
    case 8:
      Main(table)->AskToQuit();
      break;
    default:
      break;
  }
}

void CommonArt(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) { LoadFrontEndCommonArt(); }

// 31200: the language by its place in the language list: 0 German (setting 2, code 2),
// 1 English, 2 French, 3 Dutch (setting 3, code 4: the tables letter D).
void SetLanguage(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  static constexpr std::uint8_t kSetting[4] = {2, 0, 1, 3};
  static constexpr std::uint32_t kCode[4] = {2, 0, 1, 4};
  if (value < 4) {
    if (core::g_GameSetup) core::g_GameSetup->language = kSetting[value];
    if (gui::g_LanguageText) gui::g_LanguageText->SetLanguage("Langh", kCode[value]);
  }
  gui::ScreenEngine::ReloadTexts();
}

// Writes a back label's text where the shown screen has the item.
void SetBackLabel(std::uint16_t item, std::uint32_t text_id) {
  if (!HasTextStorage(item)) return;
  char label[64];
  core::FormatString(label, "%s", Text(text_id));
  gui::ScreenEngine::SetText(item, label);
}

void OpeningMovie(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (g_FrontEndManager) g_FrontEndManager->PlayMovie("hockeyopening.avi");
}

// The maker's movie starts with its sound (event 84).
void MakerMovie(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (!g_FrontEndManager) return;
  g_FrontEndManager->shell().SoundEvent(kSoundMakerMovie, 1);
  g_FrontEndManager->PlayMovie("quellion.avi");
}

}  // namespace

const FeMessageRow* FindFeMessage(std::uint32_t code) {
  if (!g_rows_built) {
    for (const CatalogueEntry& e : kCatalogue)
      g_rows[e.code - kCatalogueFirst] = {Title(e.code), e.line2 ? Title(e.code) + 1 : 0, e.yes_no, e.flag};
    g_rows_built = true;
  }
  if (code < kCatalogueFirst || code > kCatalogueLast) return nullptr;
  const FeMessageRow& row = g_rows[code - kCatalogueFirst];
  return row.title ? &row : nullptr;
}

std::uint32_t BackLabelTextId(std::uint16_t back_screen) {
  // The screens built so far have their own labels; the rest share one.
  switch (back_screen) {
    case 1:
    case 2:
    case 4:
    case 7:
    case 8:
    case 10:
    case 11:
    case 13:
    case 17:
    case 21:
    case 25:
    case 58:
    case 67:
    case 73:
      return 100100 + back_screen;
    default:
      return 100100;
  }
}

// The second and third labels: their own for the main menu and the screen after a match
// (of the screens built so far), one shared otherwise.
std::uint32_t BackLabel2TextId(std::uint16_t back_screen) {
  return back_screen == 2 || back_screen == 58 ? 100200 + back_screen : 100200;
}

std::uint32_t BackLabel3TextId(std::uint16_t back_screen) {
  return back_screen == 2 || back_screen == 58 ? 100300 + back_screen : 100300;
}

void FeDatabaseProgress(int team_a, int team_b, int number_a, int number_b) {
  FrontEndManager* manager = g_FrontEndManager;
  if (!manager || !g_FrontEndMain) return;
  for (const auto& [item, team] : {std::pair{kItemProgressTeamA, team_a}, std::pair{kItemProgressTeamB, team_b}}) {
    if (!HasTextStorage(item)) continue;
    std::string name;
    FeCellText(kListTeam, 223, team, &name);
    gui::ScreenEngine::SetText(item, name.c_str());
  }
  for (const auto& [item, number] :
       {std::pair{kItemProgressNumberA, number_a}, std::pair{kItemProgressNumberB, number_b}}) {
    if (!HasTextStorage(item)) continue;
    char text[16];
    core::FormatString(text, "%d", number);
    gui::ScreenEngine::SetText(item, text);
  }
  // The heading shows only once there is a game under it.
  constexpr std::uint32_t kTextPlayingOut = 105217;
  if (HasTextStorage(kItemProgressLabel) && gui::g_LanguageText)
    gui::ScreenEngine::SetText(kItemProgressLabel, gui::g_LanguageText->GetText(kTextPlayingOut));
  if (input::g_MouseQueue) input::g_MouseQueue->Drain();
  manager->RunInput();
  manager->DrawScreen();
  manager->shell().PauseFiveMs();
}

void LoadFrontEndCommonArt() {
  gui::ScreenEngine::LoadSharedImage("art/Fe/Common.o3d");
  // A load returns once the art is in the inventory. Art that did not arrive (a missing
  // file, or an inventory without its sections) leaves every text and the pointer blank:
  // said by name.
  if (!gui::g_ScreenCanvas) return;
  std::string missing;
  opal3d::g_Inventory.Locked([&] {
    for (const char* font : {"FE_SMALL", "FE_MEDIUM", "FE_TITLE"})
      if (!render::FindCanvasFont(opal3d::NameToUid(font))) missing += std::string(" ") + font;
    const render::CanvasImage pointer = render::FindCanvasImage(opal3d::NameToUid("fe_pointer"));
    if (!pointer.sprite && !pointer.texture && !pointer.image) missing += " fe_pointer";
  });
  if (missing.empty()) return;
  platform::LogF("Front end: the common art lacks%s; texts and the pointer will not show", missing.c_str());
}

FrontEndMain::FrontEndMain(FrontEndManager& manager)
    : gui::ScreenVariableTable(FeItemRows().data(), static_cast<int>(FeItemRows().size())), manager_(manager) {
  RegisterFeHandler(FeHandler::KeyItem, KeyItem);
  RegisterFeHandler(FeHandler::LoadCommonArt, CommonArt);
  RegisterFeHandler(FeHandler::SetLanguage, SetLanguage);
  RegisterFeHandler(FeHandler::PlayOpeningMovie, OpeningMovie);
  RegisterFeHandler(FeHandler::PlayMakerMovie, MakerMovie);
  RegisterFeHandler(FeHandler::MainMenuGo, MainMenuGo);
  RegisterSetupHandlers();
  RegisterSideHandlers();
  RegisterJerseyHandlers();
  RegisterMenuHandlers();
  RegisterSeasonHandlers();
  RegisterCalendarHandlers();
  RegisterAfterMatchHandlers();
  RegisterRosterHandlers();
  RegisterEditorHandlers();
  RegisterTradeHandlers();
  RegisterSaveHandlers();
  RegisterCreditsHandlers();
  RegisterOptionHandlers();
  RegisterStatsHandlers();
  RegisterRankingHandlers();
  RegisterUserHandlers();
  RegisterNetworkHandlers();
  RegisterKeyboardHandlers();
  RegisterCompetitionHandlers();
  GetFeLeague().ShowSimulationProgress(true);
}

FrontEndMain::~FrontEndMain() { GetFeLeague().ShowSimulationProgress(false); }

FrontEndMain* CreateFrontEndMain(FrontEndManager& manager) {
  if (!g_FrontEndMain) g_FrontEndMain = new FrontEndMain(manager);
  return g_FrontEndMain;
}

void DestroyFrontEndMain() {
  delete g_FrontEndMain;
  g_FrontEndMain = nullptr;
}

void FrontEndMain::PrepareScreen(std::uint16_t screen) {
  // The menus' music, on the screens a player comes back to.
  switch (screen) {
    case 1:
    case 2:
    case 8:
    case 42:
    case 48:
    case 53:
    case 56:
    case 58:
      manager_.shell().SoundEvent(kSoundMenuMusic, 1);
      break;
    default:
      break;
  }
  PrepareScreenSteps(manager_, screen);
  if (hooks.prepare) hooks.prepare(screen);
}

void FrontEndMain::BeginScreen(std::uint16_t screen) {
  gui::ScreenEngine::SetInt(kItemBackScreen, manager_.StackTop());
  gui::ScreenEngine::SetInt(kItemScreen, screen);
  gui::ScreenEngine::SetInt(kItemLoaded, 1);
}

namespace {

// The users' statistics found damaged at start: the player hears of it on the main
// menu, once, with the name the file was kept under.
std::string g_damaged_save;

void ShowDamagedSave() {
  if (!g_FrontEndMain || g_damaged_save.empty()) return;
  const std::string kept = "The damaged file was kept as " + std::exchange(g_damaged_save, std::string()) + ".";
  g_FrontEndMain->MessageBox("The users' statistics could not be read.", kept.c_str(), Text(kTextOk), "", 0, 1);
}

}  // namespace

void FrontEndMain::OnScreenLoaded(std::uint16_t screen) {
  BeginScreen(screen);
  // The back label names the screen back returns to: the stack top.
  const std::uint16_t back = manager_.StackTop();
  SetBackLabel(kItemBackLabel, BackLabelTextId(back));
  SetBackLabel(kItemBackLabel3, BackLabel3TextId(back));
  SetBackLabel(kItemBackLabel2, BackLabel2TextId(back));
  EnterScreenSteps(manager_, screen);
  if (hooks.entered) hooks.entered(screen);
  if (screen == FrontEndManager::kMainMenu) {
    std::string kept = league::TakeDamagedSaveNotice();
    if (!kept.empty()) {
      g_damaged_save = std::move(kept);
      Defer(ShowDamagedSave);
    }
  }
}

void FrontEndMain::OnScreenUnloaded(std::uint16_t screen) {
  LeaveScreenSteps(manager_, screen);
  if (hooks.left) hooks.left(screen);
}

std::int32_t FrontEndMain::MessageBox(const char* line1, const char* line2, const char* button1, const char* button2,
                                      std::uint8_t flag, std::uint8_t style) {
  // Cut to the buffers: texts from language files and saves are arguments, never formats.
  core::FormatString(line1_, "%s", line1 ? line1 : "");
  core::FormatString(line2_, "%s", line2 ? line2 : "");
  core::FormatString(button1_, "%s", button1 ? button1 : "");
  core::FormatString(button2_, "%s", style == 1 ? "" : (button2 ? button2 : ""));
  gui::ScreenEngine::SetText(kItemBoxLine1, line1_);
  gui::ScreenEngine::SetText(kItemBoxLine2, line2_);
  gui::ScreenEngine::SetText(kItemBoxButton1, button1_);
  gui::ScreenEngine::SetText(kItemBoxButton2, button2_);
  // The values the box screen reads as it loads.
  gui::ScreenEngine::SetInt(kItemBoxClosed, 0);
  gui::ScreenEngine::SetInt(kItemBoxAbort, 0);
  gui::ScreenEngine::SetInt(kItemBoxTwoButtons, style != 1 ? 1 : 0);
  gui::ScreenEngine::SetInt(kItemBoxFlag, flag);
  gui::ScreenEngine::SetInt(kItemBoxResult, 0);
  platform::LogF("Front end: message box: %s %s", line1_, line2_);
  manager_.LoadOverlayScreen(FrontEndManager::kMessageBox);
  manager_.busy = 1;
  showing_ = true;
  gui::ScreenEngine::RefreshAllElements();
  while (gui::ScreenEngine::GetInt(kItemBoxAbort) == 0 && manager_.shell().Running()) {
    manager_.shell().PauseFiveMs();
    if (input::g_MouseQueue) input::g_MouseQueue->Drain();
    manager_.RunInput();
    manager_.DrawOverlayScreen();
    if (gui::ScreenEngine::GetInt(kItemBoxClosed) != 0) break;
  }
  manager_.UnloadOverlayScreen(FrontEndManager::kMessageBox);
  manager_.busy = 0;
  showing_ = false;
  gui::ScreenEngine::RefreshAllElements();
  return gui::ScreenEngine::GetInt(kItemBoxResult);
}

std::int32_t FrontEndMain::ShowMessage(std::uint32_t code) {
  const FeMessageRow* row = FindFeMessage(code);
  if (!row) {
    platform::LogF("Front end: no message %u; answered no", code);
    return kAnswerNo;
  }
  return MessageBox(Text(row->title), Text(row->line2), Text(row->yes_no ? kTextYes : kTextOk),
                    row->yes_no ? Text(kTextNo) : "", row->flag, row->yes_no ? 2 : 1);
}

bool FrontEndMain::RunPendingQuestion() {
  const bool ran = deferred_ || quit_question_;
  if (void (*action)() = deferred_) {
    deferred_ = nullptr;
    action();
  }
  if (quit_question_) {
    quit_question_ = false;
    if (ShowMessage(1030) == kAnswerYes) {
      gui::ScreenEngine::SetInt(kItemNextScreen, FrontEndManager::kQuit);
      gui::ScreenEngine::SetInt(kItemForward, 1);
    }
  }
  return ran;
}

}  // namespace frontend
