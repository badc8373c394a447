#pragma once
// The goalie's save moves and the helpers his positioning shares with them: the save
// table, the style remap, the move speeds, and the one place where a goalie's end of
// the rink turns the values written for the goal at -y into his own.
#include <array>
#include <cstdint>

#include "game/rink.h"

namespace game {

class Player;
class Team;

// One save move: the clip, how the rebound leaves relative to his facing, how well
// the move holds the puck (<= 0 a bad hold), the flag the save event carries, and
// the reach and height (whole units) the contact test reads.
struct GoalieSaveMove {
  std::int32_t animation;
  std::int16_t rebound_offset;
  std::int8_t hold_factor;
  std::uint8_t event_flag;
  std::int32_t reach;
  std::int32_t height;
  std::uint16_t save_kind;
};

// Rows 0-8 one side, 9-17 the other (row = reach class + 3 x height class within a
// side), 18 and 19 the desperation stacks.
inline constexpr int kSaveRows = 20;
extern const std::array<GoalieSaveMove, kSaveRows> kGoalieSaveTable;
// The style groups 0, 20, 40, 60 each give the row a goalie of that style plays.
extern const std::array<std::uint8_t, 4 * kSaveRows> kGoalieStyleRemap;
// Speed of a save move by reach class (whole units a tick).
extern const std::array<std::int32_t, 3> kSaveMoveSpeed;

// The save move of a row before the remap, as a goalie of the style plays it. The
// style is masked to its four groups and the row to the table, so record values
// from outside cannot index past either table.
const GoalieSaveMove& StyledSaveMove(std::int32_t style, std::int32_t row);

// The goalie's own end: a y or a heading written for end flag 0, turned for his.
std::int32_t GoalieY(const Player& goalie, std::int32_t y);
std::uint16_t GoalieHeading(const Player& goalie, std::int32_t heading);
// The same for an end already read (end1: his team defends the goal at +y).
constexpr std::int32_t EndY(bool end1, std::int32_t y) { return end1 ? -y : y; }
constexpr std::uint16_t EndHeading(bool end1, std::int32_t heading) { return MaskHeading(end1 ? -heading : heading); }
// 1 when his team defends the goal at +y.
std::int32_t GoalieEnd(const Player& goalie);

// The number of the team's on-ice players standing inside the rectangle (16.16
// bounds, inclusive).
std::int32_t CountPlayersInRect(std::int32_t x_min, std::int32_t y_max, std::int32_t x_max, std::int32_t y_min,
                                const Team* team);

// The goalie ratings as the formulas read them: the stored 6-bit value plus 40.
std::int32_t GoalieRatingG(const Player& goalie);
std::int32_t GoalieRatingS(const Player& goalie);
std::int32_t GoalieRatingU(const Player& goalie);
std::int32_t GoalieRatingL(const Player& goalie);
std::int32_t GoalieRatingQ(const Player& goalie);

}  // namespace game
