/*
 * Routes the match's outside calls through three replaceable global pointers, each checked for
 * null on every call so that a match can run with none installed. Network and league calls test
 * the pointer themselves, while presentation calls go to a default object whose methods do
 * nothing. The cue poster is separate: it watches the controller's phase and situation frame by
 * frame and turns state changes into single events.
 */
#include "game/match_services.h"

#include "game/game_controller.h"
#include "game/sim_events.h"
#include "game/situation.h"

namespace game {

namespace {
MatchNetwork* g_Network = nullptr;
LeagueRules* g_LeagueRules = nullptr;
MatchPresentation* g_Presentation = nullptr;
// A plain base-class object, so Presentation() can return a reference in every case and callers
// need no null test.
MatchPresentation g_Headless;
}  // namespace

MatchNetwork* SetMatchNetwork(MatchNetwork* network) {
  MatchNetwork* previous = g_Network;
  g_Network = network;
  return previous;
}

LeagueRules* SetLeagueRules(LeagueRules* rules) {
  LeagueRules* previous = g_LeagueRules;
  g_LeagueRules = rules;
  return previous;
}

MatchPresentation* SetMatchPresentation(MatchPresentation* presentation) {
  MatchPresentation* previous = g_Presentation;
  g_Presentation = presentation;
  return previous;
}

void NetCommand(std::int32_t code, std::int32_t argument) {
  if (g_Network != nullptr) g_Network->Command(code, argument);
}

void NetSendEvent(std::int32_t code, const core::GameEvent& event) {
  if (g_Network != nullptr) g_Network->SendEvent(code, event);
}

bool LeagueAllowsTies() { return g_LeagueRules != nullptr && g_LeagueRules->TiesAllowed(); }

std::int32_t LeaguePenaltiesCalled() { return g_LeagueRules != nullptr ? g_LeagueRules->PenaltiesCalled() : 0; }
std::int32_t LeagueInjuries(std::int32_t league_side) {
  return g_LeagueRules != nullptr ? g_LeagueRules->Injuries(league_side) : 0;
}

MatchPresentation& Presentation() { return g_Presentation != nullptr ? *g_Presentation : g_Headless; }

void PresentationCues::Post(const GameController& controller) {
  // Outside play both flags keep their values, so a hold already cued is not cued again when play
  // resumes.
  if (controller.phase != GameController::kPlaying) return;
  // The flag is never cleared, so one object posts this cue at most once; a new match needs a new
  // object.
  if (!skate_out_cued_ && controller.situation == kSituationSkateOut) {
    skate_out_cued_ = true;
    PostGameEvent(core::kEvtPlayersSkateOut, 0, nullptr, 0);
  }
  const bool held = controller.faceoff_release == 0 && (controller.situation & kSituationFaceoffHeld) != 0;
  if (held && !release_cued_) PostGameEvent(core::kEvtReleaseFaceoff, 0, nullptr, 0);
  // Copying held re-arms the cue when the hold ends: held on frames 1, 2 and 4 but not 3 posts on
  // frames 1 and 4.
  release_cued_ = held;
}

}  // namespace game
