#pragma once
// The score box: the small caption in the upper left corner during live play. A bar
// rises out of a fixed line, a panel unrolls below it with both clubs' abbreviations and
// goals, the period and the period clock, and under that a message line about the game
// situation (a power play with its time left, four or three skaters a side, ...). The
// box knows nothing of the game situation: whoever owns it hands it a message and a
// kind, or tells it to go away, and its task draws it every frame.
//
// Rows: the upper row is the club of the game header's word 0 (side 1), the lower row
// the club of word 1 (side 0). Animation steps are single-precision additions of 1/480
// of the screen per frame.
#include <cstdint>

#include "present/panels_draw.h"

namespace present {

// The message a score box is shown with. The texts are copied, cut to the fields.
struct ScoreBoxMessage {
  char away_abbreviation[5] = {};
  char home_abbreviation[5] = {};
  char period_text[6] = {};
  // Which rows carry the power-play marker (16: none).
  std::uint32_t power_play_state = 16;
  char message[15] = {};
  char second_line[17] = {};
  // Whole seconds of the timed kinds.
  std::uint32_t duration = 4;
  // The power play's time left (16.16 seconds).
  std::int32_t (*power_play_time)() = nullptr;
};

// The game event the box posts when a timed message has run its course.
inline constexpr std::uint32_t kEvtScoreBoxMessageDone = 188;

class ScoreBox {
 public:
  // Reads the match's running clock (16.16 seconds, counting down).
  using ClockReader = std::int32_t (*)();
  // Posts a game event (the message-done event).
  using EventPoster = void (*)(std::uint32_t type);

  static constexpr float kStep = 1.0f / 480.0f;
  static constexpr float kBoxRise = 22.0f / 480.0f;
  static constexpr float kPanelDrop = 46.0f / 480.0f;
  static constexpr float kRevealStart = 17.0f / 480.0f;
  static constexpr float kRevealShown = 59.0f / 480.0f;
  static constexpr float kRevealHidden = 15.0f / 480.0f;

  // The clock reading starts fresh here, so a timed message of this match never counts
  // time from an earlier match.
  explicit ScoreBox(ClockReader clock = nullptr, EventPoster poster = nullptr);

  // show: store the message and kind, then rise (or rise again from where the box is);
  // hide: stop the timer and roll the panel up, then sink.
  void ShowMessage(const ScoreBoxMessage& message, int kind, bool show);
  // One frame, while visible: the timer, the clock and power-play digits, the drawing.
  void Run();
  void TickMessageTimer();
  void UpdateClockDigits();
  void UpdatePowerPlayDigits();
  void Draw();

  static void RunTask(void* box, std::uint32_t argument, std::uint32_t frame);

  // Marker rows by power-play state: the upper (side 1) row, the lower (side 0) row.
  static bool MarksHomeRow(std::uint32_t state);
  static bool MarksAwayRow(std::uint32_t state);

  bool visible() const { return visible_ != 0; }
  int kind() const { return kind_; }
  std::int32_t timer() const { return timer_; }
  float box_offset() const { return box_.extra_height; }
  float panel_extension() const { return panel_.extra_height; }
  float reveal() const { return reveal_; }
  bool sliding_in() const { return slide_in_ != 0; }
  bool sliding_out() const { return slide_out_ != 0; }
  bool retracting() const { return retract_ != 0; }
  bool extending() const { return extend_ != 0; }
  const char* message() const { return message_; }
  const char* clock_text() const { return clock_text_; }
  int away_goals() const { return away_goals_; }
  int home_goals() const { return home_goals_; }

 private:
  void SetBoxPlacement(bool box_on, bool panel_on) {
    box_.SetQueued(box_on);
    panel_.SetQueued(panel_on);
  }
  void RefreshClock();

  ClockReader clock_;
  EventPoster poster_;
  std::int32_t previous_clock_ = 0;

  std::uint8_t slide_in_ = 0, slide_out_ = 0, retract_ = 0, extend_ = 0;
  std::int32_t timer_ = 0;
  float reveal_ = 0.0f;
  OverlayQuad marker_;
  // Extra height: the box offset (how far it has risen).
  OverlayQuad box_;
  // Extra height: the panel extension (how far it has unrolled).
  OverlayQuad panel_;
  OverlayQuad message_line_;
  char away_abbreviation_[20] = {};
  char home_abbreviation_[20] = {};
  char message_[30] = {};
  char second_line_[30] = {};
  char period_text_[7] = {};
  std::int32_t duration_ = 0;
  std::int32_t kind_ = 0;
  std::int32_t away_goals_ = 0, home_goals_ = 0;
  std::int32_t (*power_play_time_)() = nullptr;
  std::int32_t power_play_state_ = 16;
  std::int32_t tenths_ = 0, seconds_units_ = 0, seconds_tens_ = 0, minutes_units_ = 0, minutes_tens_ = 0;
  std::int32_t pp_minutes_ = 0, pp_seconds_tens_ = 0, pp_seconds_units_ = 0;
  char clock_text_[16] = {};
  std::uint8_t second_line_shown_ = 0;
  std::uint8_t visible_ = 0;
};

}  // namespace present
