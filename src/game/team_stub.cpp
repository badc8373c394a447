// Team steps not built yet: human control, the per-frame think and
// faceoff line-up, strategy, penalties, fatigue and line changes, goal reactions.
// Each keeps the headless answer until its issue replaces it here.
#include "game/player.h"
#include "game/team.h"

namespace game {

bool Team::AllStopped() const { return true; }
bool Team::AllInPlace() const { return true; }
Player* Team::FaceoffTaker() const { return on_ice[0]; }

void Team::EndOfPeriodStep() {}
void Team::StartCelebration() {}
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
void Team::GoalieCommandForIcing() {}
void Team::SetFormationHeadings() {}

}  // namespace game
