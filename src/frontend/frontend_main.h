#pragma once
// FrontEndMain: the front end's screen variable table over the item table, the state
// the handlers share, and the services every handler uses: the modal message box and
// its catalogue of numbered messages, the language switch, the common art, the movies
// and the back labels written on every screen load.
#include <cstdint>
#include <functional>

#include "gui/screen_variables.h"

namespace frontend {

class FrontEndManager;

// The answers of a message box.
inline constexpr std::int32_t kAnswerYes = 2000, kAnswerNo = 2001;

// Steps of later front-end modules, run when a screen is prepared, entered or left.
struct FeScreenHooks {
  std::function<void(std::uint16_t screen)> prepare, entered, left;
};

class FrontEndMain : public gui::ScreenVariableTable {
 public:
  explicit FrontEndMain(FrontEndManager& manager);
  ~FrontEndMain() override;

  // Before the screen file is read.
  void PrepareScreen(std::uint16_t screen);
  // After the screen file is read: the shared items, the back labels, the screen's own
  // steps.
  void OnScreenLoaded(std::uint16_t screen) override;
  void OnScreenUnloaded(std::uint16_t screen) override;
  // The shared items of every load: 25088 the back target, 30707 the screen, 25094 1.
  void BeginScreen(std::uint16_t screen);

  // Modal: shows the box on layer 1 until a button closes it (or the program closes)
  // and gives the answer. Texts are cut to their buffers. style 1: one button.
  std::int32_t MessageBox(const char* line1, const char* line2, const char* button1, const char* button2,
                          std::uint8_t flag, std::uint8_t style);
  // Catalogue message `code`: its box's answer, or 2001 without a box for a code that
  // has no message (logged), so a wrong code never confirms anything.
  std::int32_t ShowMessage(std::uint32_t code);
  // Asks the quit question at the start of the next tick, outside the input that
  // raised it; a yes ends the program.
  void AskToQuit() { quit_question_ = true; }
  // Runs `action` at the start of the next tick, for a handler whose action shows a
  // message box: the box's modal loop must not run inside the input that raised it.
  void Defer(void (*action)()) { deferred_ = action; }
  // Run by the manager at the top of its tick; true when something was run (a box may
  // have taken this tick's input).
  bool RunPendingQuestion();

  FeScreenHooks hooks;
  const char* message_line1() const { return line1_; }
  const char* message_line2() const { return line2_; }
  const char* message_button1() const { return button1_; }
  const char* message_button2() const { return button2_; }
  bool message_box_showing() const { return showing_; }

  // What back from the team and jersey screens puts back.
  std::uint32_t saved_away_team = 0, saved_home_team = 0;
  std::uint8_t saved_away_jersey = 1, saved_home_jersey = 0;

  // The rosters choose their team on the first visit in each game mode (exhibition,
  // season, head-to-head, playoffs, tournament) and keep it while it is ready.
  bool roster_team_ready = false;
  bool visited_exhibition = false, visited_season = false, visited_head_to_head = false, visited_playoffs = false,
       visited_tournament = false;

 private:
  FrontEndManager& manager_;
  char line1_[81] = {}, line2_[81] = {}, button1_[11] = {}, button2_[19] = {};
  bool showing_ = false;
  bool quit_question_ = false;
  void (*deferred_)() = nullptr;
};

FrontEndMain* CreateFrontEndMain(FrontEndManager& manager);
void DestroyFrontEndMain();
extern FrontEndMain* g_FrontEndMain;

// Loads "art/Fe/Common.o3d" as the screen engine's shared image.
void LoadFrontEndCommonArt();
// The text ids of the back labels 25004, 25005 and 25006 for a back target.
std::uint32_t BackLabelTextId(std::uint16_t back_screen);
std::uint32_t BackLabel2TextId(std::uint16_t back_screen);
std::uint32_t BackLabel3TextId(std::uint16_t back_screen);

// The progress of simulated games, while the league simulates them (installed while the
// front end runs): both teams' abbreviations and numbers into 28902-28905 where the
// shown screen has them, then one pass of input and drawing and the 5 ms pause, so the
// screen stays alive through a long simulation.
void FeDatabaseProgress(int team_a, int team_b, int number_a, int number_b);

// The catalogue: each code's title and second line (text ids; 0 none) and buttons.
struct FeMessageRow {
  std::uint32_t title, line2;
  bool yes_no;
  std::uint8_t flag;
};
// Null for a code without a message.
const FeMessageRow* FindFeMessage(std::uint32_t code);

// Text ids of the box's buttons.
inline constexpr std::uint32_t kTextOk = 100001, kTextYes = 100002, kTextNo = 100003;

}  // namespace frontend
