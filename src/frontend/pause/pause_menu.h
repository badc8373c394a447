#pragma once
// PauseMenu: the menu over a running match. A small screen-engine instance of its own
// (its variable table is PauseMenuVariables) with two page layers: layer 0 the
// background page, layer 1 the page the player works on. Pages ask for changes only
// through widgets 0 (page wanted in layer 0), 1 (page wanted in layer 1) and 2 (3001
// load them, 3002 close the menu); the controller carries a change out on its next step.
//
// Page n is the file "art/pause/" + PausePageName(n) + ".bin": 1 "MenuBack", 2 to 23
// "Menu01" to "Menu22". One menu exists while a match runs (Create at game start,
// Destroy at its end); every call here is on the game thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/screen_variables.h"

namespace render {
class Canvas2D;
}
namespace gui {
class ScreenApp;
}

namespace frontend {

class FeShell;

inline constexpr int kPausePages = 23;

// The file base name of page n, "" outside 1 to 23.
const char* PausePageName(std::uint32_t page);

// What the pause pages keep about the teams (the line, goalie and strategy pages): the
// strategy set being edited, the dressed players of the club on the line page (player
// ids, skaters without the injured, then goalies), and the links of controller slots 1
// to 10 to the league's user game lines 0 to 9.
struct PauseTeamData {
  std::uint16_t strategy_set = 0;
  std::uint16_t skater_count = 0;
  std::uint16_t goalie_count = 0;
  std::array<std::uint16_t, 40> skaters{};
  std::array<std::uint16_t, 8> goalies{};
  std::array<std::uint8_t, 10> slot_game_lines{};
  // The club whose roster slots give the jersey numbers (column 182); none at first.
  std::int32_t team_id = -1;

  // Card text of the match's records by column (178 to 238): kind 0 a dressed player by
  // id (his skater entry, else his goalie entry), 3 a skater, 4 a goalie, 2 a club by
  // team id. Text columns write *out and give 0; value columns give the value (and its
  // text when out is given). Anything else writes "" and gives 0.
  std::uint16_t CellText(std::uint32_t kind, std::int32_t column, std::uint32_t key, std::string* out) const;
  // The same for row `row` of list 7 (the dressed skaters) or 8 (the goalies), with the
  // list's own forms (178 the id, 185 the height, 194 the status ...).
  std::uint16_t ListCellText(std::uint32_t list, std::int32_t column, std::uint32_t row, std::string* out) const;
};

// The table of the pause pages: the 206 rows of pause_items.tsv and the first-entry flag.
class PauseMenuVariables final : public gui::ScreenVariableTable {
 public:
  PauseMenuVariables();
  ~PauseMenuVariables() override = default;
  // Any page: the pointer is drawn by the page itself, and widget 3 says a page loaded.
  void OnScreenLoaded(std::uint16_t page) override;
  // Leaving the line page (10) makes its next visit a first entry again.
  void OnScreenUnloaded(std::uint16_t page) override;

  std::uint32_t first_entry = 1;
};

// What the menu does outside the screen engine; tests and the program bind them. Unset
// entries do nothing (and answer 0 or false).
struct PauseMenuHooks {
  // The info boxes put back the box the menu covered.
  std::function<void()> repost_saved;
  // A network command with its argument (17 pause, 29 resume).
  std::function<void(std::int32_t code, std::int32_t argument)> net_command;
  // The network role: 0 local, 1 server, 2 client; SetNetRole asks for another (3 stop).
  std::function<std::uint8_t()> net_role;
  std::function<void(std::uint8_t role)> set_net_role;
  // The replay manager's state: 0 live, -1 manual replay, -2 an automatic clip.
  std::function<std::int32_t()> replay_state;
  // The page clock's millisecond counter.
  std::function<std::uint32_t()> clock;
  // The shell's settings side (graphics commands, gamma, sound events), as the front end
  // uses it.
  FeShell* shell = nullptr;
};

class PauseMenu {
 public:
  // At game start: the menu, its table, the app over 640 x 480 drawing into `canvas`
  // and the team data. Nothing when a menu exists.
  static void Create(render::Canvas2D* canvas);
  // At game start after Create: the pause art (shared, kept across pages) and the two
  // playing clubs' large logos.
  static void LoadArt();
  // The pause events (33 and 166): shows the background and the main list on the next
  // step. Nothing while open.
  static void Open();
  static bool IsOpen();
  static bool IsReplayActive();
  // Every game tick while a match runs.
  static void Tick();
  static void Step();
  // Closes at once (the network server's resume, the game end): 1 when it was open.
  static std::uint32_t CloseNow();
  static void Draw();
  // At game end and shutdown.
  static void Destroy();
  static bool Exists();

  static void ShowPage(std::uint16_t layer, std::uint16_t page);
  static void UnloadPage(std::uint16_t layer, std::uint16_t page);
  // The controllers' buttons to the pages.
  static void PollControllers();
  // The manual replay: every frame while the replay page is up, its info refreshed; a
  // menu button ends the replay and the main list comes back.
  static void UpdateReplayInfo();
  static void ReturnFromReplay();

  // The hooks (kept across menus).
  static PauseMenuHooks& Hooks();
  static PauseMenu* Get();
  static PauseMenuVariables* Variables();
  static PauseTeamData* TeamData();

  // Widget values through the engine (a page's nodes see program writes).
  static std::int32_t GetInt(std::uint16_t widget);
  static void SetInt(std::uint16_t widget, std::uint32_t value);
  static void SetText(std::uint16_t widget, const char* text);
  // The network role (0 when unhooked) and a game event posted on the match's bus.
  static std::uint8_t NetRole();
  static void PostEvent(std::uint32_t type, bool clear_flag_bit0 = false);
  static void NetCommand(std::int32_t code, std::int32_t argument);

  std::uint8_t open = 0;
  std::uint8_t stepped = 0;
  std::uint8_t replay_active = 0;  // an instant replay started from the menu runs
  std::uint8_t replay_return = 0;  // the replay page may go back to the main list
  std::uint8_t leave_armed = 0;    // the main list's leave resumes once a visit
  std::unique_ptr<PauseMenuVariables> variables;
  gui::ScreenApp* app = nullptr;
  std::array<std::uint16_t, 2> page{};
  std::array<std::uint8_t, 2> loaded{};
  std::uint32_t clock_ms = 0;
  std::uint32_t last_clock = 0;
  std::unique_ptr<PauseTeamData> team_data;
  // Re-posts asked of the info boxes (one per close).
  std::uint32_t reposts = 0;

 private:
  std::uint32_t Now() const;
};

// A club's logo number: its place in the front end's 46-entry team table, 0 when absent.
std::uint32_t PauseLogoNumber(int team);
// The controller slots with a human on team A (team 0) or team B (team 1).
int PauseHumanControllers(int team);

// Registers the callbacks of the main list, the options list, the summaries, the
// replay page and the quit page.
void RegisterPauseMainHandlers();

// The logo names LoadArt forms: "art/pause/logos/" + "%02d%s_lrg.o3d" of the club's team
// number and abbreviation; an abbreviation that is not 1 to 4 letters or digits gives
// the placeholder "art/pause/logos/placeholder_lrg.o3d".
std::string PauseLogoPath(std::uint32_t team_number, const char* abbreviation);

}  // namespace frontend
