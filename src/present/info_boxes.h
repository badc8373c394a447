#pragma once
// The info boxes: the layer between the match's presentation events and the captions.
// They listen to the event bus (priority 50, the score box's listener bit) and
//  - turn an info-box request (186 from the director, 196 from the colour commentary)
//    into the overlay page of its box id,
//  - keep the score box's message in line with the game situation (a man advantage, four
//    or three a side, a pulled goalie, a penalty shot, ...),
//  - relay the coaching messages (200-205) to the line-change strips and panels, and
//    start and stop the fight's health bars,
//  - keep the last box shown, so that it comes back after the pause menu.
//
// Sides: side 1 is the club of the game header's word 0 (the upper row of the score box),
// side 0 the club of word 1. Page times are 16.16 seconds held as floats.
#include <array>
#include <cstdint>
#include <memory>

#include "core/event_record.h"
#include "present/overlay_manager.h"
#include "present/score_box.h"
#include "present/tv_panels.h"

namespace core {
class EvtMan;
class Task;
class GameEvent;
}  // namespace core

namespace present {

// The director's requests to show and to hide an info box (the box id in param4), and a
// hide from the game's own handling.
inline constexpr std::uint32_t kEvtShowInfoBox = 186;
inline constexpr std::uint32_t kEvtHideInfoBox = 187;
inline constexpr std::uint32_t kEvtHideInfoBoxToo = 197;

// The power play's time left (16.16 seconds): the time source of every score-box message.
std::int32_t GetPowerPlayTime();

// The line-change strips and strategy panels of both sides, drawn by the task
// "LineCoachControl": strip 0, strip 1, panel 0, panel 1 (each while shown), then the
// queued clip placements of the frame.
class LineCoachControl {
 public:
  LineCoachControl() = default;
  void Run();
  static void RunTask(void* control, std::uint32_t argument, std::uint32_t frame);

  LineCoachStrip& strip(int side) { return strips_[side & 1]; }
  LineCoachPanel& panel(int side) { return panels_[side & 1]; }

 private:
  LineCoachStrip strips_[2] = {LineCoachStrip(0), LineCoachStrip(1)};
  LineCoachPanel panels_[2] = {LineCoachPanel(0), LineCoachPanel(1)};
};

// The game situation the score box's messages follow.
struct GameSituation {
  int skaters[2] = {5, 5};           // skater strengths of team 0 and team 1
  int manpower = 0;                  // the signed man-advantage byte (above 0: side 1 short)
  std::int32_t power_play_left = 0;  // 16.16 seconds
  bool penalty_pending = false;
  bool goalie_pulled[2] = {};
  int period = 1;
};

// The situation of the running match (the game controller's, the teams', the options').
GameSituation CurrentGameSituation();
// The line-change fatigue values of a side's team (twelve, the first unit of its menu
// first); zeros without the team.
void CurrentLineFatigue(int side, std::array<std::uint16_t, 12>& out);

// What the info boxes reach outside the presentation, bound by the program.
struct InfoBoxHooks {
  // The game situation (CurrentGameSituation when null) and a side's fatigue values
  // (CurrentLineFatigue when null).
  GameSituation (*situation)() = nullptr;
  void (*line_fatigue)(int side, std::array<std::uint16_t, 12>& out) = nullptr;
  // Events 33 and 166 open the pause menu (also with overlays off).
  void (*open_pause_menu)() = nullptr;
  // The box id the colour commentary keeps for its current remark (event 196).
  std::uint16_t (*commentary_box)() = nullptr;
  // A shuffled random number below n (box 301's pick).
  std::uint32_t (*random_range)(std::uint32_t n) = nullptr;
  // A fighter's health for the fight's bars (the on-ice fighter's when null).
  FightHealthBars::HealthReader fighter_health = nullptr;
  // Posts an event the info boxes make (a saved box again); the bus's when null.
  core::EvtMan* bus = nullptr;
};

class InfoBoxes {
 public:
  // The kept handles: box 201 (page 10 or 11), pages 12, 13, 14, 15 and 66.
  enum KeptHandle { kKeptBox201, kKeptPage12, kKeptPage13, kKeptPage14, kKeptPage15, kKeptPage66, kKeptCount };
  // The pulled-goalie rows: none, side 0, side 1, both.
  static constexpr std::uint8_t kNoPulledRows = 255;

  // The manager is the program's (g_OverlayManager) when null.
  explicit InfoBoxes(OverlayManager* manager = nullptr, const InfoBoxHooks& hooks = {});
  ~InfoBoxes();
  InfoBoxes(const InfoBoxes&) = delete;
  InfoBoxes& operator=(const InfoBoxes&) = delete;

  // Match start: the score box, the line-coach control, the health bars, their tasks, and
  // the overlay manager's hooks (end of a page, the saved box). The per-match flags start
  // afresh: the score box waits for box 101, no man advantage has been shown.
  void Init();
  // Match end: the tasks and everything Init made go; the manager's hooks are taken back.
  void Shutdown();
  void Subscribe(core::EvtMan& bus);
  void Unsubscribe();

  // The listener's body: the event becomes the current event, then acts by its type
  // (while the start-up option "OVERLAYS" is 0 only the pause events act: they open the
  // pause menu).
  void OnEvent(core::GameEvent& event);
  void ShowBox(int id);
  // True for the ids ShowBox shows a box for.
  static bool IsBox(int id);
  void HideBox(int id);
  void OnPageEnded(std::uint16_t page);
  void ShowSituation(int flag);
  void CheckPulledGoalie();
  void ShowScoreBoxMessage(int kind, int flag);
  // A short notice on the score box's message line for a few seconds (a network player
  // who left), whatever the box was waiting for; then the box follows the match again.
  void ShowNotice(const char* text);
  // A message kind (101-114) the score box keeps whatever the match calls for, to look at
  // each message at leisure (simrun --score-box): the box shows it at once, every later
  // message takes this kind with its own moment's texts, and hiding box 101 leaves the
  // box up. 0 gives the box back to the match.
  void ForceScoreBoxMessage(int kind);
  int forced_score_box_kind() const { return forced_kind_; }
  void OnStripMessage(std::uint32_t type);
  void OnPanelMessage(std::uint32_t type);
  void ClearSaved() { saved_id_ = -1; }
  // When the pause menu closes: a saved box with an id of 200 or more is posted again.
  void RepostSaved();
  void RemoveBlockingPages();

  // The overlay manager's hooks.
  static void PageEnded(void* boxes, std::uint16_t page);
  static void ClearSavedHook(void* boxes);

  ScoreBox* score_box() { return score_box_.get(); }
  LineCoachControl* line_coach() { return line_coach_.get(); }
  FightHealthBars* health_bars() { return health_bars_.get(); }
  const ScoreBoxMessage& message() const { return message_; }
  const core::GameEventRecord& current_event() const { return current_; }
  const core::GameEventRecord& saved_event() const { return saved_event_; }
  int saved_id() const { return saved_id_; }
  OverlayHandle kept(KeptHandle which) const { return kept_[which]; }
  bool score_box_suppressed() const { return suppressed_ != 0; }
  bool man_advantage_shown() const { return advantage_shown_ != 0; }
  std::uint8_t pulled_goalie_rows() const { return pulled_rows_; }
  bool page71_allowed() const { return page71_allowed_ != 0; }
  bool line_coach_view_shows() const;
  bool strip_shown(int side) const { return strip_shown_[side & 1] != 0; }
  bool panel_shown(int side) const { return panel_shown_[side & 1] != 0; }

  // The first period's stage pick happens once a program run (box 301).
  static bool first_period_pick_done;

 private:
  static int Listener(void* boxes, core::GameEvent* event);
  OverlayManager* Manager() const { return manager_ ? manager_ : g_OverlayManager; }
  OverlayHandle Request(std::uint16_t page, float time, const OverlayData& data, float delay = 0.0f);
  // A page with the current event as data, for the display time.
  OverlayHandle RequestWithEvent(std::uint16_t page, float time, float delay = 0.0f);
  void ClearAll(bool keep_saved);
  void Post(const core::GameEventRecord& record);
  void StartHealthTask();
  void StopHealthTask();

  OverlayManager* manager_;
  OverlayManager* hooked_ = nullptr;  // the manager whose hooks Init set
  InfoBoxHooks hooks_;
  core::EvtMan* bus_ = nullptr;

  core::GameEventRecord current_;
  core::GameEvent* live_ = nullptr;  // the event being delivered, during OnEvent only
  std::unique_ptr<ScoreBox> score_box_;
  std::unique_ptr<LineCoachControl> line_coach_;
  std::unique_ptr<FightHealthBars> health_bars_;
  ScoreBoxMessage message_;
  LineCoachStripMessage strip_message_;
  LineCoachPanelMessage panel_message_;
  std::uint16_t fatigue_[7] = {};
  std::uint8_t strip_shown_[2] = {};
  std::uint8_t panel_shown_[2] = {};
  OverlayHandle kept_[kKeptCount];
  int saved_id_ = -1;
  core::GameEventRecord saved_event_;
  core::GameEventRecord follow_up_;
  core::GameEventRecord empty_;  // page 72's data: a zeroed record
  std::uint8_t suppressed_ = 1;
  int forced_kind_ = 0;
  std::uint8_t advantage_shown_ = 0;
  std::uint8_t pulled_rows_ = kNoPulledRows;
  std::uint8_t page71_allowed_ = 1;
  core::Task* box_task_ = nullptr;
  core::Task* coach_task_ = nullptr;
  core::Task* health_task_ = nullptr;
};

// The program's info boxes while a match runs (null otherwise).
extern InfoBoxes* g_InfoBoxes;

}  // namespace present
