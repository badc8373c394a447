/*
 * Turns the game situation into a score box message and shows it when the situation or period
 * changes. Poll reads the man advantage, power-play time, skater strengths and period,
 * ScoreBoxSituationKind reduces all but the period to a kind, and FillScoreBoxMessage makes the
 * texts and marker state from kind and period. The kind and period last shown are kept between
 * polls.
 */
#include "present/score_box_messages.h"

#include <cstring>

#include "core/format.h"
#include "game/game_controller.h"
#include "game/team.h"
#include "present/overlay_text_sources.h"
#include "present/overlay_text_subjects.h"

namespace present {

namespace {

// Overlay strings of the score box.
constexpr std::uint32_t kPeriodTexts[4] = {14169267, 8100227, 4456019, 5140};
constexpr std::uint32_t kOvertimeText = 5140;

template <std::size_t N>
void CopyText(char (&out)[N], const char* text) {
  core::FormatString(out, "%s", text ? text : "");
}

}  // namespace

std::int32_t GetPowerPlayTime() { return game::g_PowerPlayTimeLeft; }

void FillScoreBoxMessage(ScoreBoxMessage& m, int kind, int manpower, int period) {
  m = ScoreBoxMessage{};
  // The lower row's club is the game header's word 1 (side 0), the upper row's word 0.
  CopyText(m.away_abbreviation, TeamAbbreviation(HeaderTeamId(0)));
  CopyText(m.home_abbreviation, TeamAbbreviation(HeaderTeamId(1)));
  // The message carries the function, not a value, so the time can be read afresh as it runs down.
  m.power_play_time = &GetPowerPlayTime;
  m.power_play_state = 16;
  m.duration = 4;
  // Period 4 shows the overtime text alone; above that a count goes in front, so period 5 gives 2
  // and period 6 gives 3.
  if (period >= 1 && period <= 4)
    CopyText(m.period_text, LookupOverlayString(kPeriodTexts[period - 1]));
  else
    core::FormatString(m.period_text, "%d%s", period - 3, LookupOverlayString(kOvertimeText));
  // Side 1 has the extra skaters when the byte is 0 or below.
  const bool upper_row_up = manpower <= 0;
  std::uint32_t text = 0;
  switch (kind) {
    case 102:
      text = 3384163;
      m.power_play_state = upper_row_up ? 9 : 5;
      break;
    case 103:
      text = 15937715;
      m.power_play_state = upper_row_up ? 10 : 6;
      break;
    case 104:
      text = 4193026;
      m.power_play_state = 1;
      break;
    case 105:
      text = 10204661;
      m.power_play_state = 2;
      break;
    case 107: text = 12905337; break;
    case 108: text = 11562707; break;
    case 109: text = 10911891; break;
    case 110: text = 8314259; break;
    case 113: text = 5804243; break;
    case 114: text = 14376771; break;
    default: break;
  }
  // Kinds without a case, such as 101, get here with text 0 and keep the state 16.
  if (text != 0) CopyText(m.message, LookupOverlayString(text));
}

int ScoreBoxSituationKind(int manpower, std::int32_t power_play_time, int skaters0, int skaters1) {
  // 65536 is one second in 16.16, so in a power play's last second the advantage already counts as
  // 0 and the skater counts decide.
  const int a = power_play_time < 65536 ? 0 : manpower;
  if (a == 2 || a == -2) return 103;
  if (a == 1 || a == -1) return 102;
  if (skaters0 == 4 && skaters1 == 4) return 104;
  if (skaters0 == 3 && skaters1 == 3) return 105;
  return 101;
}

void ScoreBoxStandIn::Poll() {
  if (game::g_GameController == nullptr) return;
  // The box comes up with the first live play and stays.
  if (shown_kind_ == 0 && !game::LivePlay()) return;
  const int manpower = game::g_GameController->manpower;
  // A missing team counts as 5 skaters, which rules out kinds 104 and 105.
  const int s0 = game::g_Teams[0] ? game::g_Teams[0]->SkaterStrength() : 5;
  const int s1 = game::g_Teams[1] ? game::g_Teams[1]->SkaterStrength() : 5;
  const int kind = ScoreBoxSituationKind(manpower, game::g_PowerPlayTimeLeft, s0, s1);
  const int period = game::g_PeriodNumber;
  // No situation gives kind 0, so while shown_kind_ is still 0 this test can't hold the first
  // message back.
  if (kind == shown_kind_ && period == shown_period_) return;
  FillScoreBoxMessage(message_, kind, manpower, period);
  box_.ShowMessage(message_, kind, true);
  shown_kind_ = kind;
  shown_period_ = period;
}

}  // namespace present
