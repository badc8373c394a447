#pragma once
// The line groups of a team's line-up as the line-up editor and the pause menu's line
// page show them: fifteen groups of line-slot numbers, and the position each slot of a
// group stands for.
#include <array>
#include <cstdint>
#include <string>

namespace frontend {

struct FeLineGroup {
  std::uint8_t count;
  std::array<std::uint8_t, 5> slots;
};

// Groups 0-3 the forward lines, 4-6 the defence pairs, 7 and 8 the power-play units, 9
// and 10 the penalty-killing units, 11 the goalies, 12-14 the lines used without line
// changes (forwards, defence, goalie).
inline constexpr int kFeLineGroupCount = 15;
inline constexpr std::array<FeLineGroup, kFeLineGroupCount> kFeLineGroups = {{
    {3, {8, 7, 9}},
    {3, {11, 10, 12}},
    {3, {14, 13, 15}},
    {3, {17, 16, 18}},
    {2, {19, 20}},
    {2, {21, 22}},
    {2, {23, 24}},
    {5, {26, 25, 27, 28, 29}},
    {5, {31, 30, 32, 33, 34}},
    {4, {36, 35, 37, 38}},
    {4, {40, 39, 41, 42}},
    {2, {43, 44}},
    {3, {2, 1, 3}},
    {2, {4, 5}},
    {1, {6}},
}};

// Slots 6, 43 and 44 hold goalies.
bool FeIsGoalieLineSlot(int slot);
// The line slot at `index` of `group`; -1 outside the group or the groups.
int FeLineSlot(int group, int index);
// The position code (1-5 the skaters' positions, 6 the goalie) the slot at `index` of
// `group` stands for; 0 outside the group. Goalie slots stand for the goalie; the
// defence slots (4, 5, 19-24) for the two defence positions; the penalty-killing slots
// (35-42) for two forwards and two defencemen; every other for positions 1 to 5 in order.
int FeLineSlotPosition(int group, int index);
// That position's abbreviation (the list-cell formatter's column 184); "" outside.
std::string FeLineSlotLabel(int group, int index);

}  // namespace frontend
