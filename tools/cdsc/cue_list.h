#pragma once
// The text form of a cue file: "flag on" (or "off"), then one "cue CODE
// POSITION" line per cue, POSITION in PCM bytes or as m:ss.fff of the stream
// ring's format (22050 Hz, 16-bit stereo: 4 bytes a frame). Blank lines and
// lines starting with '#' are skipped.
#include <string>
#include <string_view>

#include "tympan/cue_file.h"

namespace cdsc {

// False with "NAME:LINE: reason" for the first bad line.
bool ParseCueList(std::string_view text, const std::string& name, tympan::CueFile* out, std::string* error);
// The list as text; positions in bytes, so it builds the same file again.
std::string FormatCueList(const tympan::CueFile& file);

}  // namespace cdsc
