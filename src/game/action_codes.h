#pragma once
// Action codes name what a figure is doing (skating, shooting, saving, fighting)
// and select the animation records played for it. Clip names index the animation
// clips bound by the art side; both indices are stored in replay snapshots, so
// their values never change once data is built.
#include <array>
#include <cstddef>
#include <string_view>

namespace game {

enum ActionCode : int {
#define GLACIER_ACTION(code, name) name = code,
#include "game/action_codes.inc"
#undef GLACIER_ACTION
  AC_NONE = 161,  // no action: unknown names map here
};

inline constexpr int kActionCodeCount = 161;

struct ActionNameEntry {
  std::string_view name;
  ActionCode code;
};

// All 161 codes with their names, in the table's documented entry order.
extern const std::array<ActionNameEntry, kActionCodeCount> ActionNameTable;

// The code of a name (linear search), or AC_NONE for an unknown name.
ActionCode ActionCodeFromName(std::string_view name);

// The name of a code, or an empty view for a code outside 0-160.
std::string_view ActionCodeName(int code);

inline constexpr int kAnimClipCount = 96;
inline constexpr int kAnimClipNone = 96;  // clip index meaning "no clip"

// The animation clip names, index 0-95.
extern const std::array<std::string_view, kAnimClipCount> AnimClipNameTable;

// The index of a clip name, or kAnimClipNone for an unknown name.
int AnimClipIndexFromName(std::string_view name);

// True for the clips that carry the puck on the stick blade (two-hand skating and
// the puck-carrying skate cycles); the puck follows the stick while they play.
bool IsPuckHandlingClipIndex(int clip_index);

}  // namespace game
