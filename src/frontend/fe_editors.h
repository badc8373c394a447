#pragma once
// The team editors: the line-up editor (screen 18) puts a team's players into the slots
// of its lines; the player chooser (20) picks a team's player or a free agent for the
// player editor (19), which creates a player or edits the chosen one; the coaching
// screen (24) sets the coaching of each line of a team. Every change goes through the
// league's own operations.
#include <cstdint>

#include "league/records.h"

namespace frontend {

class FrontEndManager;

inline constexpr std::uint16_t kLineupScreen = 18, kEditorScreen = 19, kChooserScreen = 20, kCoachingScreen = 24;

// Registers the handlers of 27200-27216, 27300-27366, 27400-27414 and 27500-27519.
void RegisterEditorHandlers();

// The screens' steps: entering sets each screen up; the chooser and the editor answer
// only while they are shown.
void EnterLineup(FrontEndManager& manager);
void EnterChooser(FrontEndManager& manager);
void LeaveChooser(FrontEndManager& manager);
void EnterEditor(FrontEndManager& manager);
void LeaveEditor(FrontEndManager& manager);
void EnterCoaching(FrontEndManager& manager);

// The player editor opens next on a new player's form.
void StartNewPlayer();

// The rows of the screens' menus: Enter (RowGo) and Left/Right (RowStep, delta +1/-1).
void LineupRowGo(std::int32_t row);
void LineupRowStep(std::int32_t row, std::int32_t delta);
void ChooserRowGo(std::int32_t row);
void ChooserRowStep(std::int32_t row, std::int32_t delta);
void EditorRowGo(std::int32_t row);
void EditorRowStep(std::int32_t row, std::int32_t delta);
void CoachingRowGo(std::int32_t row);
void CoachingRowStep(std::int32_t row, std::int32_t delta);
// Page Down (direction > 0) and Page Up (< 0) in the line-up's available players and
// in the chooser's players.
void LineupPage(std::int32_t direction);
void ChooserPage(std::int32_t direction);

// The player editor's form, as its items hold it: ratings as rating - 40, the position
// 0-5 (5 the goalie), height as inches above five feet, weight as (pounds - 150) / 5,
// the small value of 27343 in the form's order.
struct FeEditorForm {
  const char* first_name = "";
  const char* last_name = "";
  const char* card_text = "";
  const char* card_note = "";
  int day = 1, month = 1, year = 1970;
  int position = 0, number = 21, shoots = 1, height = 12, weight = 7, style = 0, value221 = 0;
  // 27315, 27319, 27321, 27323, 27325, 27327, 27329, 27317 in that order.
  int skater[8] = {30, 30, 30, 30, 30, 30, 30, 30};
  // 27345, 27347, 27349, 27351, 27353.
  int goalie[5] = {30, 30, 30, 30, 30};
};

// The overall rating of a form's player (goalies an even fifth of each rating, forwards
// and defencemen by their positions' weights), truncated.
int FeOverallRating(const FeEditorForm& form);
// Writes the form into a record; `fresh` for a new player (every other field zero, the
// card's long text empty), else an edit of a created player, whose id and derived fields
// stay.
void FeBuildSkater(const FeEditorForm& form, league::SkaterRecord* record, bool fresh);
void FeBuildGoalie(const FeEditorForm& form, league::GoalieRecord* record, bool fresh);

// The birth-date steppers (delta +1 or -1), each keeping the date valid.
struct FeBirthDate {
  int day = 1, month = 1, year = 1970;
};
void FeStepBirthDay(FeBirthDate& date, int delta);
void FeStepBirthMonth(FeBirthDate& date, int delta);
void FeStepBirthYear(FeBirthDate& date, int delta);

}  // namespace frontend
