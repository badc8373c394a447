#pragma once
// o3dtool sheet: review sheets of the default art drawn off-screen by the software
// render driver with the engine's own skeleton drawing, written as PNG files.
#include <string>

namespace o3dtool {

// Writes figures.png (each pose, model and shadow from the front, the side and the back),
// clips.png (eight frames of each family of clips, seen from the side), arena.png (six
// views of the arena with its sitters, nets and puck) and props.png (the net, the puck,
// the show effects and the bench sitters) and jerseys.png (every club's home and away
// back with a number) into `out`, from the built
// art under `data` (the folder holding art/). 0 on success; 2 with a message on stderr.
int WriteSheets(const std::string& data, const std::string& out);

}  // namespace o3dtool
