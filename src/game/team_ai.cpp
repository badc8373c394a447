// The team's AI step: each computer skater whose turn it is runs the play script, and
// its result becomes his AI behaviour.
#include "game/game_controller.h"
#include "game/play_script.h"
#include "game/play_script_file.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"

namespace game {

namespace {

PlayScriptRunObserver g_RunObserver = nullptr;
void* g_RunObserverContext = nullptr;

// A scripted request is pending.
constexpr std::uint32_t kRequestScripted = 0x2;
// Marked to leave the ice: the bench trip serves him, never the script.
constexpr std::uint32_t kRequestLeave = 0x80;

}  // namespace

PlayScriptRunObserver SetPlayScriptRunObserver(PlayScriptRunObserver observer, void* context, void** previous_context) {
  const PlayScriptRunObserver previous = g_RunObserver;
  if (previous_context != nullptr) *previous_context = g_RunObserverContext;
  g_RunObserver = observer;
  g_RunObserverContext = context;
  return previous;
}

std::int32_t Team::RoleOfFlaggedPlayer() const {
  const Player* carrier = g_Puck != nullptr ? g_Puck->carrier : nullptr;
  for (const Player* p : on_ice) {
    if (p != nullptr && (p->requests & kRequestScripted) != 0 && p != carrier) return p->GetRole();
  }
  return kNoFlaggedRole;
}

// The script runs for each side on alternate frames of play: the side whose number is
// the frame counter's lowest bit. The stored behaviour bridges the other frame.
//
// This is the team's stand-in for the player's own action selection: that selection
// serves every request before the script (any request word of 4 or more keeps a player
// from it) and its actions clear what they served. Until those actions exist the
// skaters keep the climb-on request of their entry for the whole match, so only the
// mark to leave the ice keeps a skater from the script here.
void Team::AIStep() {
  GameController* controller = g_GameController;
  if (controller == nullptr || controller->play_script_file == nullptr) return;
  if ((controller->frame_counter & 1) != side) return;
  PlayScriptMachine& machine = controller->play_script_file->machine();
  for (std::int32_t slot = 0; slot < kOnIceSlots; ++slot) {
    Player* p = on_ice[slot];
    if (p == nullptr || p->IsGoalie() || p->IsHumanControlled()) continue;
    if ((p->requests & kRequestLeave) != 0) continue;
    if (g_Puck != nullptr && g_Puck->pass_target == p) continue;
    machine.SetPlayer(p);
    machine.SetTeam(this);
    machine.SetArgument(controller);
    machine.Run();
    p->ai_behaviour = machine.GetResult();
    if (g_RunObserver != nullptr) {
      PlayScriptRunReport report;
      report.side = side;
      report.slot = slot;
      report.role = p->GetRole();
      report.puck_zone =
          g_Puck != nullptr && g_RinkGeometry != nullptr ? g_RinkGeometry->Classify(g_Puck->x, g_Puck->y) : 0;
      report.behaviour = p->ai_behaviour;
      g_RunObserver(g_RunObserverContext, report);
    }
  }
}

}  // namespace game
