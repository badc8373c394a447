/*
 * Steps and draws the score caption, one frame for each Run while it is visible. ShowMessage
 * copies the texts and picks a phase; Run then counts the message timer, splits the clocks into
 * digits and calls Draw, which moves the phases on as well as drawing them. Showing goes from
 * slide_in_ to extend_, hiding from retract_ to slide_out_, and the end of the sinking clears
 * visible_. The animation moves by frames but the timer by the match clock, so a stopped clock
 * holds a message without stopping the movement.
 */
#include "present/score_box.h"

#include "core/evt_man.h"
#include "core/format.h"
#include "game/game_controller.h"
#include "present/overlay_text_sources.h"

namespace present {

namespace {

// With no match clock the reading stays 0, so no time passes for a message.
std::int32_t MatchClockReading() { return game::g_MatchClock ? game::g_MatchClock->GetValue() : 0; }

void PostEvent(std::uint32_t type) {
  // Without a manager or a free event the post is dropped. TickMessageTimer does not try again, as
  // its timer has already run out.
  if (core::g_EvtMan == nullptr) return;
  if (core::GameEvent* e = core::g_EvtMan->NewEvent(type)) core::g_EvtMan->Post(e);
}

// Text fields are cut at their end.
template <std::size_t N>
void CopyField(char (&out)[N], const char* text, std::size_t limit) {
  std::size_t n = 0;
  // The limit is tested before text[n] is read, so an unterminated field is not overrun. A full
  // 5-character abbreviation copies 5 characters and gets its terminator at out[5].
  for (; n + 1 < N && n < limit && text[n] != '\0'; ++n) out[n] = text[n];
  out[n] = '\0';
}

// The record's fields need not be terminated: each is read at most to its size.
template <std::size_t N, std::size_t M>
void CopyField(char (&out)[N], const char (&in)[M]) {
  CopyField(out, in, M);
}

// Places are given on a 640 by 480 layout and turned into screen fractions: X640(14) is 0.021875.
constexpr float X640(float units) { return units / 640.0f; }
constexpr float Y480(float units) { return units / 480.0f; }

constexpr std::uint32_t kFont1 = 0x100;
constexpr std::uint32_t kFont2 = 0x200;

// The field behind the period and clock: the bar's dark steel blue, nearly opaque, so
// the white clock reads over the white boards and the ice as well as over the crowd.
constexpr std::uint32_t kClockField = Argb(208, 12, 39, 72);

bool HasMessageLine(int kind) {
  return (kind >= 102 && kind <= 110) || kind == 113 || kind == 114;
}

// These kinds post the done event when their time is up. Kind 114 also runs the timer, but only to
// delay its message line.
bool IsTimedKind(int kind) { return kind == 106 || kind == 108 || kind == 109 || kind == 110; }

}  // namespace

ScoreBox::ScoreBox(ClockReader clock, EventPoster poster)
    : clock_(clock ? clock : &MatchClockReading), poster_(poster ? poster : &PostEvent) {
  OverlayPanels::SetQuadImage("KV00", box_);
  OverlayPanels::SetQuadImage("KV02", message_line_);
  OverlayPanels::SetQuadImage("KV04", marker_);
  box_.flags = OverlayQuad::kImage | OverlayQuad::kQueued;
  panel_.flags = OverlayQuad::kFilled;
  marker_.flags = OverlayQuad::kImage;
  message_line_.flags = OverlayQuad::kImage;
  RefreshClock();
}

void ScoreBox::RefreshClock() { previous_clock_ = clock_(); }

// State 13 is in both lists and marks both rows; 16, the default, is in neither.
bool ScoreBox::MarksHomeRow(std::uint32_t s) { return s == 9 || s == 10 || s == 12 || s == 13 || s == 15; }
bool ScoreBox::MarksAwayRow(std::uint32_t s) { return s == 5 || s == 6 || s == 11 || s == 13 || s == 14; }

void ScoreBox::ShowMessage(const ScoreBoxMessage& m, int kind, bool show) {
  if (!show) {
    // The kind and texts are kept on hiding, because Draw still shows the rows while the panel
    // rolls up.
    timer_ = 0;
    slide_in_ = slide_out_ = extend_ = 0;
    retract_ = 1;
    SetBoxPlacement(false, true);
    return;
  }
  kind_ = kind;
  CopyField(away_abbreviation_, m.away_abbreviation);
  CopyField(home_abbreviation_, m.home_abbreviation);
  CopyField(message_, m.message);
  CopyField(second_line_, m.second_line);
  CopyField(period_text_, m.period_text);
  power_play_state_ = static_cast<std::int32_t>(m.power_play_state);
  power_play_time_ = m.power_play_time;
  // Kept in whole seconds well inside the 16.16 timer.
  duration_ = static_cast<std::int32_t>(m.duration > 30000 ? 30000 : m.duration);
  second_line_shown_ = 0;
  // Timed kinds last duration_ seconds, 114 waits six, and the rest get -1, which TickMessageTimer
  // leaves alone.
  if (IsTimedKind(kind))
    timer_ = duration_ * 65536;
  else if (kind == 114)
    timer_ = 6 * 65536;
  else
    timer_ = -1;
  // A timer counts from now, not from the last reading (perhaps of an earlier match).
  if (timer_ > 0) RefreshClock();
  // If the box is already up, the next Draw finds it at full height and sets extend_ in the same
  // frame, so a new message replaces the old one without a gap.
  slide_in_ = 1;
  slide_out_ = retract_ = extend_ = 0;
  SetBoxPlacement(true, false);
  // The heights restart only from an invisible box; one caught while sinking or rolling up goes on
  // from where it is.
  if (!visible_) {
    visible_ = 1;
    box_.extra_height = 0.0f;
    panel_.extra_height = 0.0f;
    reveal_ = kRevealStart;
  }
}

void ScoreBox::Run() {
  if (!visible_) return;
  // The timer may swap the message and the digit steps feed the texts, so all three come before
  // Draw.
  TickMessageTimer();
  UpdateClockDigits();
  UpdatePowerPlayDigits();
  Draw();
}

void ScoreBox::RunTask(void* box, std::uint32_t, std::uint32_t) {
  if (box) static_cast<ScoreBox*>(box)->Run();
}

void ScoreBox::TickMessageTimer() {
  const std::int32_t now = clock_();
  // The clock counts down, so elapsed time is the earlier reading minus the new one. The reading
  // is stored even when no timer runs.
  const std::int32_t elapsed = previous_clock_ - now;
  previous_clock_ = now;
  if (timer_ <= 0) return;
  timer_ -= elapsed;
  if (timer_ > 0 || !IsTimedKind(kind_)) return;
  // Kind 106 shows two texts in turn, each for the full duration: with 4 seconds, the event comes
  // after about 8.
  if (kind_ == 106 && !second_line_shown_) {
    second_line_shown_ = 1;
    CopyField(message_, second_line_, sizeof second_line_);
    timer_ = duration_ * 65536;
    return;
  }
  if (kind_ == 106) second_line_shown_ = 0;
  poster_(kEvtScoreBoxMessageDone);
}

void ScoreBox::UpdateClockDigits() {
  const std::int32_t m = game::g_ClockMinutes, s = game::g_ClockSeconds;
  seconds_units_ = s % 10;
  seconds_tens_ = s / 10;
  minutes_units_ = m % 10;
  minutes_tens_ = m / 10;
  tenths_ = game::g_ClockTenths;
}

void ScoreBox::UpdatePowerPlayDigits() {
  const std::int32_t s = power_play_state_;
  if (s != 5 && s != 6 && s != 9 && s != 10) return;
  // Whole seconds are taken from the 16.16 value: 5472256 is 83.5 seconds, giving 83 and the
  // digits 1:23. Without a reader it is 0:00.
  const std::int32_t v = power_play_time_ ? (power_play_time_() >> 16) : 0;
  pp_minutes_ = v / 60;
  const std::int32_t r = v - 60 * pp_minutes_;
  pp_seconds_units_ = r % 10;
  pp_seconds_tens_ = r / 10;
}

void ScoreBox::Draw() {
  // 1. Goals: the lower row is side 0's club, the upper side 1's.
  away_goals_ = GameGoalsOfSide(0);
  home_goals_ = GameGoalsOfSide(1);
  // 2. The period clock; tenths under a minute.
  if (minutes_tens_ + minutes_units_ >= 1) {
    if (minutes_tens_ >= 1)
      core::FormatString(clock_text_, "%d%d:%d%d", minutes_tens_, minutes_units_, seconds_tens_, seconds_units_);
    else
      core::FormatString(clock_text_, "%d:%d%d", minutes_units_, seconds_tens_, seconds_units_);
  } else if (seconds_tens_ >= 1) {
    core::FormatString(clock_text_, "%d%d.%d", seconds_tens_, seconds_units_, tenths_);
  } else {
    core::FormatString(clock_text_, "%d.%d", seconds_units_, tenths_);
  }
  // 3. The box rises out of its line, or sinks back into it.
  float& offset = box_.extra_height;
  if (slide_in_) {
    if (offset < kBoxRise) offset += kStep;
    if (offset >= kBoxRise) {
      slide_in_ = slide_out_ = retract_ = 0;
      extend_ = 1;
      SetBoxPlacement(false, true);
    }
  } else if (slide_out_) {
    if (offset > 0.0f) offset -= kStep;
    if (offset <= 0.0f) {
      // The last sinking frame returns undrawn, and Run then does nothing until the next show.
      slide_in_ = slide_out_ = retract_ = extend_ = 0;
      SetBoxPlacement(false, false);
      visible_ = 0;
      return;
    }
  }
  // 4. The panel unrolls below the box, or rolls back up.
  float& e = panel_.extra_height;
  if (retract_) {
    // Lowering reveal_ below kRevealShown takes the message line away early in the roll-up, well
    // before the panel has closed.
    if (reveal_ > kRevealHidden) reveal_ -= kStep;
    if (e > 0.0f) e -= kStep;
    if (e <= 0.0f) {
      SetBoxPlacement(true, false);
      slide_in_ = 0;
      slide_out_ = 1;
      retract_ = extend_ = 0;
    }
  } else if (extend_) {
    if (reveal_ < kRevealShown) reveal_ += kStep;
    if (e < kPanelDrop) e += kStep;
    if (e >= kPanelDrop) panel_.SetQueued(false);
  }
  // 5. The box, clipped at its line while it rises.
  OverlayPanels::SetQuadRect(box_, X640(14), Y480(37) - offset, X640(175), Y480(22));
  // At full rise the top is at 37 - 22 = 15 and the bottom at 37, just over the panel's top edge
  // at 36.
  OverlayPanels::EmitQuad(box_, kScoreBoxKey);
  // 6. The panel, its texts and the marker, clipped to what has unrolled.
  if (extend_ || retract_) {
    panel_.SetColours(Argb(128, 0, 0, 0));
    // The flag is cleared while the strips are emitted and set again afterwards, so the next frame
    // still knows the panel is moving.
    const bool clip = panel_.queued();
    if (clip) {
      OverlayPanels::SetQuadRect(panel_, X640(14), Y480(36), X640(175), Y480(46));
      OverlayPanels::QueueQuad(panel_, kScorePanelKey);
      panel_.SetQueued(false);
    }
    OverlayPanels::SetQuadRect(panel_, X640(14), Y480(36), X640(175), Y480(3));
    OverlayPanels::EmitQuad(panel_, kScorePanelKey);
    // Below the 3-unit top strip, three columns meet edge to edge: 14 to 117, 117 to 136 and 136
    // to 189. The middle one blends the panel's black into the clock field.
    OverlayPanels::SetQuadRect(panel_, X640(14), Y480(39), X640(103), Y480(43));
    OverlayPanels::EmitQuad(panel_, kScorePanelKey);
    panel_.colours[0] = Argb(128, 0, 0, 0);
    panel_.colours[1] = kClockField;
    panel_.colours[2] = kClockField;
    panel_.colours[3] = Argb(128, 0, 0, 0);
    OverlayPanels::SetQuadRect(panel_, X640(117), Y480(39), X640(19), Y480(43));
    OverlayPanels::EmitQuad(panel_, kScorePanelKey);
    panel_.SetColours(kClockField);
    OverlayPanels::SetQuadRect(panel_, X640(136), Y480(39), X640(53), Y480(43));
    OverlayPanels::EmitQuad(panel_, kScorePanelKey);
    if (clip) panel_.SetQueued(true);

    // The rows travel with the panel: at the full drop of 46 they stand at 37 and 56, 19 units
    // apart.
    const float home_row = e - Y480(9);
    const float away_row = e + Y480(10);
    OverlayPanels::DrawText(clock_text_, X640(131), away_row, kFont2, kScorePanelKey);
    OverlayPanels::DrawText(period_text_, X640(133), home_row, kFont2, kScorePanelKey);
    OverlayPanels::DrawText(home_abbreviation_, X640(34), home_row, kFont1, kScorePanelKey);
    OverlayPanels::DrawText(away_abbreviation_, X640(34), away_row, kFont1, kScorePanelKey);
    OverlayPanels::DrawNumber(home_goals_, X640(82), home_row, kFont1, kScorePanelKey);
    OverlayPanels::DrawNumber(away_goals_, X640(82), away_row, kFont1, kScorePanelKey);
    const auto state = static_cast<std::uint32_t>(power_play_state_);
    if (MarksHomeRow(state)) {
      OverlayPanels::SetQuadRect(marker_, X640(14), e - Y480(7), X640(13), Y480(18));
      OverlayPanels::EmitQuad(marker_, kScorePanelKey);
    }
    if (MarksAwayRow(state)) {
      OverlayPanels::SetQuadRect(marker_, X640(14), e + Y480(12), 0.0244792f, Y480(18));
      OverlayPanels::EmitQuad(marker_, kScorePanelKey);
    }
  }
  // 7. The message line once the panel has nearly unrolled (kind 114 after its wait).
  if (!HasMessageLine(kind_) || reveal_ < kRevealShown) return;
  // The six seconds are match time, so the line stays away longer if the clock stops.
  if (kind_ == 114 && timer_ > 0) return;
  const bool power_play = kind_ == 102 || kind_ == 103;
  OverlayPanels::SetQuadImage(power_play ? "KV02" : "KV03", message_line_);
  OverlayPanels::SetQuadRect(message_line_, X640(14), Y480(82), X640(175), Y480(19));
  OverlayPanels::EmitQuad(message_line_, kScorePanelKey);
  float x = X640(21);
  if (power_play) {
    char time[16];
    core::FormatString(time, "%d:%d%d", pp_minutes_, pp_seconds_tens_, pp_seconds_units_);
    OverlayPanels::DrawText(time, X640(21), Y480(80), kFont2, kScorePanelKey);
    // The message starts further right here to leave room for the time drawn at 21.
    x = kind_ == 102 ? X640(69) : X640(72);
  }
  OverlayPanels::DrawText(message_, x, Y480(80), kFont1, kScorePanelKey);
}

}  // namespace present
