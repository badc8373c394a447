#pragma once
// o3dtool sheet: review sheets of the default figures drawn off-screen by the software
// render driver with the engine's own skeleton drawing, written as PNG files.
#include <string>

namespace o3dtool {

// Writes figures.png (each pose, model and shadow from the front, the side and the back) and clips.png
// (eight frames of each family of clips, seen from the side) into `out`, from the built
// art under `data` (the folder holding art/). 0 on success; 2 with a message on stderr.
int WriteSheets(const std::string& data, const std::string& out);

}  // namespace o3dtool
