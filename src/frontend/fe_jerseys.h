#pragma once
// The jersey choice before a match: which of its four jerseys each team wears, and its
// picture on the jersey screen.
#include <string>

namespace frontend {

// Registers the handlers of 30702 (home) and 30703 (away).
void RegisterJerseyHandlers();

// The picture name of team `team`'s jersey of kind 0-3 (home, away, 3rd, 4th): the team
// id in two digits and the kind, "09home"; the file is art/Fe/jersey/<name>.png. Empty
// for a kind past 3 or a negative team.
std::string JerseyImageName(int team, int kind);

}  // namespace frontend
