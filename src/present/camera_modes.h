#pragma once
// The camera modes the game asks for by name: the in-game cameras of the settings, the
// shots of play, faceoffs, fights, the pause menu and the replays.
#include <array>
#include <cstddef>
#include <cstdint>

namespace present {

inline constexpr const char* kGamePlayMode = "GAME_PLAY";  // stands for the settings' in-game camera

// The in-game cameras by the settings' camera index 0 to 5.
inline constexpr std::array<const char*, 6> kInGameCameras = {"IGC_CHASE",  "IGC_DEFAULT",   "IGC_OVERHEAD",
                                                              "IGC_RAFTER", "IGC_BROADCAST", "IGC_PRESS_BOX"};

// Every mode the game's code names, as the default database must offer them ("GAME_PLAY"
// is never loaded: it runs the settings' camera).
inline constexpr std::array<const char*, 12> kNamedModes = {
    "IGC_CHASE", "IGC_DEFAULT", "IGC_OVERHEAD", "IGC_RAFTER",    "IGC_BROADCAST",      "IGC_PRESS_BOX",
    "FACEOFF",   "FIGHT",       "ROVING",       "INSTANTREPLAY", "INSTANTREPLAYJUMBO", "FOLLOW_GAMECAM_MED"};

}  // namespace present
