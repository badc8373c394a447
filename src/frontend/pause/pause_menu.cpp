/*
 * Runs the menu over a match as a loop of requests and steps. A request is a pair of wanted pages
 * in the layer widgets plus a command in kPauseCommand; Open and Tick write such requests, and
 * Step, which Tick calls last, takes the command and loads, closes or draws. The static methods
 * share the one menu behind g_PauseMenu, whose page and loaded arrays record what each layer holds
 * now, as against what the widgets ask for. Create has to come before LoadArt and Open, which do
 * nothing without a menu.
 */
#include "frontend/pause/pause_menu.h"

#include <cctype>
#include <cstring>

#include "core/clock.h"
#include "core/evt_man.h"
#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_league.h"
#include "frontend/pause/pause_items.h"
#include "frontend/pause/pause_main.h"
#include "game/game_controller.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "input/controller.h"
#include "input/controller_manager.h"
#include "league/league.h"
#include "platform/log.h"
#include "present/replay_manager.h"
#include "render/canvas2d.h"

namespace frontend {

namespace {

// Owns the menu: Create allocates it and Destroy deletes it. Null means that no menu exists, and
// the static methods test for that before they touch any member.
PauseMenu* g_PauseMenu = nullptr;

// The empty entry 0 lets a page number index the table directly: page 2 gives "Menu01" and page 10
// gives "Menu09", one less than the page number.
constexpr const char* kPageNames[kPausePages + 1] = {
    "",       "MenuBack", "Menu01", "Menu02", "Menu03", "Menu04", "Menu05", "Menu06",
    "Menu07", "Menu08",   "Menu09", "Menu10", "Menu11", "Menu12", "Menu13", "Menu14",
    "Menu15", "Menu16",   "Menu17", "Menu18", "Menu19", "Menu20", "Menu21", "Menu22"};

// PollControllers numbers its sources from 0 and handles at most six joysticks and two keyboard
// players, so real sources end at 7 and 8 stays free for this.
constexpr std::uint32_t kAnySource = 8;
constexpr std::uint32_t kPress = 2, kRelease = 3;
// The pages' back: a controller's second action button.
constexpr std::uint32_t kBackButton = 6;

}  // namespace

const char* PausePageName(std::uint32_t page) { return page >= 1 && page <= kPausePages ? kPageNames[page] : ""; }

// The abbreviation becomes part of a file name, so only letters and digits pass. Team 7 with "ABC"
// gives "art/pause/logos/07ABC_lrg.o3d"; a null, empty or five-letter abbreviation gives the
// placeholder.
std::string PauseLogoPath(std::uint32_t team_number, const char* abbreviation) {
  bool usable = abbreviation != nullptr && abbreviation[0] != '\0';
  std::size_t length = 0;
  // The length test fails at index 4, so a fifth character ends the loop. The cast to unsigned
  // char is needed because isalnum is undefined for negative char values.
  for (; usable && abbreviation[length] != '\0'; ++length)
    usable = length < 4 && std::isalnum(static_cast<unsigned char>(abbreviation[length])) != 0;
  // Above 99 the "%02d" would print more than two digits. A negative id cast to unsigned by the
  // caller is a huge number and ends here too.
  if (!usable || team_number > 99) return "art/pause/logos/placeholder_lrg.o3d";
  char name[32];
  core::FormatString(name, "%02d%s_lrg.o3d", static_cast<int>(team_number), abbreviation);
  return std::string("art/pause/logos/") + name;
}

PauseMenuVariables::PauseMenuVariables()
    : gui::ScreenVariableTable(PauseItemRows().data(), static_cast<int>(PauseItemRows().size())) {}

void PauseMenuVariables::OnScreenLoaded(std::uint16_t) { SetInt(kPauseLoaded, 1); }

void PauseMenuVariables::OnScreenUnloaded(std::uint16_t page) {
  if (page == 10) first_entry = 1;
}

PauseMenuHooks& PauseMenu::Hooks() {
  // Held outside the menu object, so the bindings survive Destroy and can be set before the first
  // Create.
  static PauseMenuHooks hooks;
  return hooks;
}

PauseMenu* PauseMenu::Get() { return g_PauseMenu; }
bool PauseMenu::Exists() { return g_PauseMenu != nullptr; }
PauseMenuVariables* PauseMenu::Variables() { return g_PauseMenu ? g_PauseMenu->variables.get() : nullptr; }
PauseTeamData* PauseMenu::TeamData() { return g_PauseMenu ? g_PauseMenu->team_data.get() : nullptr; }

std::int32_t PauseMenu::GetInt(std::uint16_t widget) { return g_PauseMenu ? gui::ScreenEngine::GetInt(widget) : 0; }
void PauseMenu::SetInt(std::uint16_t widget, std::uint32_t value) {
  if (g_PauseMenu) gui::ScreenEngine::SetInt(widget, value);
}
void PauseMenu::SetText(std::uint16_t widget, const char* text) {
  if (g_PauseMenu) gui::ScreenEngine::SetText(widget, text);
}

std::uint8_t PauseMenu::NetRole() { return Hooks().net_role ? Hooks().net_role() : 0; }

void PauseMenu::NetCommand(std::int32_t code, std::int32_t argument) {
  if (Hooks().net_command) Hooks().net_command(code, argument);
}

void PauseMenu::PostEvent(std::uint32_t type, bool clear_flag_bit0) {
  core::EvtMan* bus = core::g_EvtMan;
  if (bus == nullptr) return;
  core::GameEvent* event = bus->NewEvent(type);
  // The flag has to be cleared before Post, which hands the event over to the bus.
  if (clear_flag_bit0) event->flags &= static_cast<std::uint8_t>(~1u);
  bus->Post(event);
}

// Only differences of this value are used, so where the counter starts doesn't matter.
std::uint32_t PauseMenu::Now() const {
  if (Hooks().clock) return Hooks().clock();
  return static_cast<std::uint32_t>(core::MsClock::Now());
}

void PauseMenu::Create(render::Canvas2D* canvas) {
  if (g_PauseMenu) return;
  RegisterPauseMainHandlers();
  auto* menu = new PauseMenu;
  // Set before the rest is built because SetInt, used below, does nothing while g_PauseMenu is
  // null.
  g_PauseMenu = menu;
  menu->variables = std::make_unique<PauseMenuVariables>();
  menu->app = gui::ScreenEngine::CreateApp(0, 0, 640, 480, menu->variables.get(), canvas);
  if (menu->app) menu->app->SetDisplaySize(640, 480);
  menu->team_data = std::make_unique<PauseTeamData>();
  ResetPauseOptionPages();
  // Controller slots 1 to 10 belong to the user game lines 0 to 9.
  for (std::size_t slot = 0; slot < menu->team_data->slot_game_lines.size(); ++slot)
    menu->team_data->slot_game_lines[slot] = static_cast<std::uint8_t>(slot);
  menu->SetInt(kPauseCommand, kPauseIdle);
  present::GetReplayManager().SetControls(PauseReplayPage());
}

void PauseMenu::LoadArt() {
  if (!g_PauseMenu) return;
  gui::ScreenEngine::LoadSharedImage("art/pause/PauseArt.o3d");
  league::League* league = GetFeLeague().Records();
  if (!league || !gui::g_ScreenCanvas) return;
  auto* header = league->Get<league::GameHeaderTable>(league::slot::kGameHeader);
  auto* teams = league->Get<league::GameTeamTable>(league::slot::kGameTeams);
  if (!header || !teams || header->GetCount() == 0) return;
  const league::GameHeader& h = *header->GetRecord(0);
  // The home club's logo first, then the away club's.
  for (const int id : {static_cast<int>(h.Get(league::GameHeader::homeTeam)),
                       static_cast<int>(h.Get(league::GameHeader::awayTeam))}) {
    const league::GameTeam* team = teams->FindByTeam(id);
    if (!team) continue;
    // The copy supplies the terminating null that PauseLogoPath relies on to find the end of the
    // text.
    const std::string abbreviation(team->Text(league::GameTeam::abbreviation));
    gui::g_ScreenCanvas->LoadImage(PauseLogoPath(static_cast<std::uint32_t>(id), abbreviation.c_str()).c_str(), 0);
  }
}

// Loads nothing itself: it asks for pages 1 and 2, and the next Step brings them up. With the
// network role 1 it also sends the pause command, 17.
void PauseMenu::Open() {
  PauseMenu* m = g_PauseMenu;
  if (!m || m->open) return;
  m->SetInt(kPauseLayer0, 1);
  m->SetInt(kPauseLayer1, 2);
  m->SetInt(kPauseCommand, kPauseLoadPages);
  m->open = 1;
  m->replay_active = 0;
  if (NetRole() == 1) NetCommand(17, 0);
}

bool PauseMenu::IsOpen() { return g_PauseMenu && g_PauseMenu->open; }
bool PauseMenu::IsReplayActive() { return g_PauseMenu && g_PauseMenu->replay_active; }

void PauseMenu::Tick() {
  PauseMenu* m = g_PauseMenu;
  if (!m) return;
  // This tests the page asked for in the widget, not the one held in m->page, so a change
  // requested earlier already counts here.
  if (m->open && GetInt(kPauseLayer1) == 2) {
    input::ControllerManager* manager = input::g_ControllerManager;
    bool asked = manager != nullptr && manager->Keyboard().TakeEscapePress() != 0;
    // The start button is looked up only when no Escape press was taken.
    if (!asked) asked = game::FindStartButtonController(1) != core::kNoController;
    if (asked) {
      m->SetInt(kPauseCommand, kPauseClose);
      // A client (role 2) posts no resume event here; its Step sends command 29 and leaves the
      // menu open until CloseNow is called.
      if (NetRole() != 2) PostEvent(core::kEvtResume);
    }
  } else if (m->open && m->loaded[1]) {
    // On any other page Escape goes back a page, as a controller's second button does
    // there (every page has its back on it): the menu closes only from the main list.
    input::ControllerManager* manager = input::g_ControllerManager;
    if (manager != nullptr && manager->Keyboard().TakeEscapePress() != 0) {
      // Press and release go out together, so the page doesn't see the button as still held after
      // a single Escape.
      gui::ScreenEngine::ButtonEvent(kAnySource, kPress, kBackButton, 0);
      gui::ScreenEngine::ButtonEvent(kAnySource, kRelease, kBackButton, 0);
    }
  }
  Step();
}

void PauseMenu::Step() {
  PauseMenu* m = g_PauseMenu;
  if (!m) return;
  m->stepped = 0;
  if (!m->open) return;
  // Polled before the command is read, so a page change or close that a button asks for is carried
  // out in this same step.
  PollControllers();
  if (m->loaded[1]) {
    const std::uint32_t now = m->Now();
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 it adds 32.
    m->clock_ms += now - m->last_clock;
    m->last_clock = now;
    gui::ScreenEngine::SetTime(m->clock_ms);
  }
  const std::uint32_t command = static_cast<std::uint32_t>(GetInt(kPauseCommand));
  // Reset before the command is acted on, so that a command written while pages load, such as the
  // fallback below, survives for the next step.
  m->variables->SetInt(kPauseCommand, kPauseIdle);
  if (command == kPauseClose) {
    NetCommand(29, 0);
    if (NetRole() != 2) CloseNow();
    return;
  }
  if (command == kPauseLoadPages) {
    m->clock_ms = 0;
    m->last_clock = m->Now();
    bool unusable = false;
    for (std::uint16_t layer = 0; layer < 2; ++layer) {
      // The layer index doubles as the widget number: widgets 0 and 1 hold the pages wanted in
      // layers 0 and 1.
      const std::int32_t wanted = GetInt(layer);
      if (layer == 1 && wanted != 0 && (wanted < 1 || wanted > kPausePages)) unusable = true;
      // Page numbers outside the table load nothing.
      const std::uint16_t page = wanted >= 1 && wanted <= kPausePages ? static_cast<std::uint16_t>(wanted) : 0;
      // A layer that already holds the wanted page is left alone, so going from page 2 to page 15
      // over background 1 reloads only layer 1.
      if (page == m->page[layer]) continue;
      // Has to run before m->page is overwritten, because OnScreenUnloaded needs the number of the
      // page being left.
      if (m->loaded[layer]) UnloadPage(layer, m->page[layer]);
      m->loaded[layer] = 0;
      m->page[layer] = page;
      if (page != 0) ShowPage(layer, page);
    }
    // A page whose file is missing would leave the player without a page (and Escape
    // closes only from the main list): the main list comes back on the next step.
    if (unusable || (m->page[1] != 0 && m->page[1] != 2 && !m->loaded[1])) {
      platform::LogF("Pause menu: page %u could not be loaded", static_cast<unsigned>(m->page[1]));
      m->SetInt(kPauseLayer0, 1);
      m->SetInt(kPauseLayer1, 2);
      m->SetInt(kPauseCommand, kPauseLoadPages);
    }
  }
  // A close has returned by now, so stepped stays 0 for it, and any unknown command neither draws
  // nor sets stepped.
  if (command == kPauseIdle || command == kPauseLoadPages) {
    m->stepped = 1;
    Draw();
  }
}

// Doesn't record the page number; Step stores it in m->page before calling.
void PauseMenu::ShowPage(std::uint16_t layer, std::uint16_t page) {
  PauseMenu* m = g_PauseMenu;
  if (!m || !m->open || layer > 1) return;
  char path[64];
  core::FormatString(path, "art/pause/%s.bin", PausePageName(page));
  const bool ok = m->app && m->app->LoadScreen(layer, path, nullptr);
  m->loaded[layer] = ok ? 1 : 0;
  m->variables->OnScreenLoaded(page);
  gui::ScreenEngine::FocusScreen(layer);
}

void PauseMenu::UnloadPage(std::uint16_t layer, std::uint16_t page) {
  PauseMenu* m = g_PauseMenu;
  if (!m || layer > 1) return;
  if (m->app) m->app->UnloadScreen(layer);
  m->loaded[layer] = 0;
  m->variables->OnScreenUnloaded(page);
}

// Closes without waiting for a Step and whatever the network role, which is how a client's menu
// can be closed. A second call returns 0 and doesn't repost the covered box again.
std::uint32_t PauseMenu::CloseNow() {
  PauseMenu* m = g_PauseMenu;
  if (!m || !m->open) return 0;
  for (int layer = 1; layer >= 0; --layer)
    if (m->loaded[layer]) UnloadPage(static_cast<std::uint16_t>(layer), m->page[layer]);
  // Zeroed so that the next Open finds pages 1 and 2 different from what the layers hold;
  // otherwise Step would skip loading them.
  m->page = {};
  m->loaded = {};
  m->variables->SetInt(kPauseLayer0, 0);
  m->variables->SetInt(kPauseLayer1, 0);
  m->open = 0;
  m->replay_active = 0;
  // The result is dropped on purpose: taking a waiting Escape press here keeps it from being acted
  // on after the menu has closed.
  if (input::g_ControllerManager) input::g_ControllerManager->Keyboard().TakeEscapePress();
  ++m->reposts;
  if (Hooks().repost_saved) Hooks().repost_saved();
  return 1;
}

void PauseMenu::Draw() {
  PauseMenu* m = g_PauseMenu;
  if (!m || !m->open) return;
  bool drawn = false;
  // Layer 0 is drawn first so that the page lies over the background. DrawScreen stands left of
  // the || so that it runs for layer 1 even when layer 0 has already drawn.
  for (std::uint16_t layer = 0; layer < 2; ++layer)
    if (m->loaded[layer]) drawn = gui::ScreenEngine::DrawScreen(layer) || drawn;
  if (drawn) gui::ScreenEngine::Present();
}

// Unlike CloseNow, this reposts no box and runs no page-unloaded callback. The app was given a
// plain pointer to the variable table, so it is destroyed before the delete that frees the table.
void PauseMenu::Destroy() {
  PauseMenu* m = g_PauseMenu;
  if (!m) return;
  for (int layer = 1; layer >= 0; --layer)
    if (m->loaded[layer] && m->app) m->app->UnloadScreen(static_cast<std::uint16_t>(layer));
  gui::ScreenEngine::DestroyApp();
  // The replay manager holds the replay page only while a menu exists, so the link is cut before
  // the menu goes.
  present::GetReplayManager().SetControls(nullptr);
  g_PauseMenu = nullptr;
  delete m;
}

void PauseMenu::PollControllers() {
  // Candidates: the present joysticks (at most six), then keyboard players 0 and 1. The
  // k-th one handled is source k, and everything goes to source 8 (any controller) too.
  std::uint32_t source = 0;
  const auto report = [&source](const input::Controller* pad) {
    const auto send = [source](std::uint32_t edge, std::uint32_t button) {
      gui::ScreenEngine::ButtonEvent(source, edge, button, 0);
      gui::ScreenEngine::ButtonEvent(kAnySource, edge, button, 0);
    };
    const auto down = [pad](std::uint32_t b) { return input::ButtonPressed(b, pad, 1) != 0; };
    const auto up = [pad](std::uint32_t b) { return input::ButtonReleased(b, pad, 1) != 0; };
    // A direction counts only while neither direction of the crossing axis moved the
    // same way this tick: a diagonal sends nothing.
    for (std::uint32_t b = 0; b < 4; ++b) {
      // Buttons 0 and 1 form one axis, 2 and 3 the other: for button 1 the crossing pair is 2 and
      // 3, for button 3 it is 0 and 1.
      const std::uint32_t cross = b < 2 ? 2 : 0;
      if (down(b) && !down(cross) && !down(cross + 1))
        send(kPress, b + 1);
      else if (up(b) && !up(cross) && !up(cross + 1))
        send(kRelease, b + 1);
    }
    // Pages number buttons differently from the input side: directions 0 to 3 go out as 1 to 4,
    // and 6 to 17 as 5 to 16. The back button, 6 to a page, is therefore input button 7.
    for (std::uint32_t b = 6; b <= 17; ++b) {
      if (down(b))
        send(kPress, b - 1);
      else if (up(b))
        send(kRelease, b - 1);
    }
    // Advances only for controllers actually reported, so with joystick slots 0 and 2 active they
    // become sources 0 and 1, and the first keyboard player present becomes 2.
    ++source;
  };
  const auto present = [](std::int32_t number) -> const input::Controller* {
    const input::Controller* c = input::GetController(number);
    return c && c->active ? c : nullptr;
  };
  // Without a manager no joystick is polled, but the keyboard players below are still looked up.
  const std::uint32_t joysticks = input::g_ControllerManager ? input::g_ControllerManager->joystick_count() : 0;
  for (std::uint32_t slot = 0; slot < joysticks && slot < 6; ++slot)
    if (const input::Controller* pad = present(static_cast<std::int32_t>(input::kFirstJoystickNumber + slot)))
      report(pad);
  for (std::int32_t player = 0; player < 2; ++player)
    if (const input::Controller* keys = present(player)) report(keys);
}

}  // namespace frontend
