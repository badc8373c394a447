// Team steps not built yet: the goal celebration keeps the headless answer until
// goal credit and the players' reactions replace it here.
#include "game/team.h"

namespace game {

void Team::StartCelebration() {}

}  // namespace game
