// Team steps of the Parts still to come: human control, the per-frame think and
// faceoff line-up, strategy, penalties, fatigue and line changes, goal reactions.
// Each keeps the headless answer until its issue replaces it here.
#include "game/player.h"
#include "game/team.h"

namespace game {

void Team::MarkPenalizedPlayer(std::int32_t, std::int32_t roster_index) {
  TeamRosterEntry* entry = RosterEntry(roster_index);
  if (entry == nullptr) return;
  entry->state |= TeamRosterEntry::kMinor;
}

// Penalties being served: the dressed players marked as penalized.
std::int32_t Team::PenaltyCount() const {
  std::int32_t n = 0;
  for (const TeamRosterEntry* entry : roster) {
    n += entry != nullptr && (entry->state & TeamRosterEntry::kMinor) != 0 ? 1 : 0;
  }
  return n;
}

bool Team::AllStopped() const { return true; }
bool Team::AllInPlace() const { return true; }
bool Team::IsLineMenuOpen() const { return false; }
bool Team::CanTakePenalty(Player*) const { return false; }
Player* Team::FaceoffTaker() const { return on_ice[0]; }

void Team::AIStep() {}
void Team::EndOfPeriodStep() {}
void Team::StartCelebration() {}
void Team::ResetStrategyChange() {}
void Team::AfterFightStep() {}
void Team::PlaceGoalies() {}
void Team::LineUpForFaceoff(std::int32_t, std::int32_t, std::int32_t) {}
void Team::ResetForFaceoff() {}
void Team::WinFaceoff(Player*) {}
void Team::NoteTouch(Player*) {}
void Team::AgeTouches() {}
void Team::SetStoppageFlags() {}
void Team::StopSkatersForFight() {}
void Team::GiveControllerToSlot(std::int32_t) {}
void Team::DefenceSkateBackwards() {}
void Team::GoalieCommandForIcing() {}
void Team::AssessPenalty(Player*, std::int32_t) {}
void Team::AccumulateFatigue() {}
void Team::RecoverFatigue() {}
void Team::ComputeUnitFatigue() {}
void Team::ConsiderLineChange() {}
void Team::ChooseStrategyByScore() {}
void Team::SetFormationHeadings() {}

}  // namespace game
