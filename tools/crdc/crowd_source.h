#pragma once
// The readable form of a crowd cue file. Lines ('#' starts a comment):
//   ambience volume LEVEL VALUE          level 0-16, value 0-65535
//   slot NAME sound|ambience [levels LO HI] [loopslot NAME] variants ID...
//   cue N [exclusive]                    N the dispatcher's cue number, 50-176
//   at T start SLOT vol V [spread S] [fade F]
//   at T stop SLOT [fade F]
//   at T level SLOT|none vol V [fade F]
//   at T nothing                         (an event that does nothing)
//   at T end
// "at" lines belong to the cue above them, in time order; T and F count 16 ms
// ticks. A slot's loop slot (the slot whose variants the ambience plays) is the
// slot itself unless named.
#include <string>
#include <string_view>

#include "tympan/crowd_cues.h"

namespace crdc {

// False with "NAME:LINE: reason" for the first bad line (or "NAME: reason" for
// a bank the loader would refuse).
bool ParseCrowdSource(std::string_view text, const std::string& name, tympan::CueBank* out, std::string* error);
// The canonical source of a bank: slots named s0, s1, ..., which builds the same
// file again.
std::string FormatCrowdSource(const tympan::CueBank& bank);

}  // namespace crdc
