#pragma once
// A team's line-up and roster rules: the line-slot numbering and its units, the
// status codes of the roster changes, the mixed player lists of the roster screens
// and the player order keys.
#include <array>
#include <cstdint>
#include <span>

#include "league/records.h"

namespace league {

// Status of a roster change. The "second team" codes belong to the second list of a
// trade.
enum class RosterStatus : int {
  kDone = 0,
  kTooFewSkaters = 3,
  kTooFewSkatersSecond = 4,
  kTooManySkaters = 5,
  kTooManySkatersSecond = 6,
  kTooFewGoalies = 7,
  kTooFewGoaliesSecond = 8,
  kTooManyGoalies = 9,
  kTooManyGoaliesSecond = 10,
  kNoRoom = 11,  // no free line slot, a full table or a refused request
};

// Dressed limits of a team.
inline constexpr int kMinDressedSkaters = 18, kMaxDressedSkaters = 27;
inline constexpr int kMinDressedGoalies = 2, kMaxDressedGoalies = 3;
// Line slots from this number on list a player without dressing him.
inline constexpr int kLineSlotNotDressed = 100;
inline constexpr int kFirstExtraSlot = 70, kLastExtraSlot = 99;
inline constexpr int kStartingGoalieSlot = 6;
inline constexpr std::array<int, 3> kBackupGoalieSlots = {43, 44, 45};
inline constexpr int kFirstListedGoalieSlot = 115, kLastListedGoalieSlot = 117;

// The skater line slots 1-42 in their groups: a group is the forwards of a unit of
// three, a defence pair or one part of a special-teams unit. Putting a player into a
// slot of a group he already plays in swaps the two players' slots. The unit is what
// a removed player's slot may not go to a holder of: the whole power-play unit of
// five or penalty-kill unit of four, otherwise the group itself.
struct LineGroup {
  std::uint8_t first, last;          // the group
  std::uint8_t unitFirst, unitLast;  // the unit that holds it
};
inline constexpr std::array<LineGroup, 17> kLineGroups = {{
    {1, 3, 1, 3},      {4, 5, 4, 5},      {7, 9, 7, 9},      {10, 12, 10, 12},  {13, 15, 13, 15},
    {16, 18, 16, 18},  {19, 20, 19, 20},  {21, 22, 21, 22},  {23, 24, 23, 24},  {25, 27, 25, 29},
    {28, 29, 25, 29},  {30, 32, 30, 34},  {33, 34, 30, 34},  {35, 36, 35, 38},  {37, 38, 35, 38},
    {39, 40, 39, 42},  {41, 42, 39, 42},
}};
// The group of a skater line slot, or null (slot 6, extra and undressed slots).
const LineGroup* FindLineGroup(int lineSlot);

// The order in which a jersey number is looked for when the wanted one is taken.
inline constexpr int kJerseyGoalieOrderLength = 101, kJerseySkaterOrderLength = 101;
extern const std::array<std::uint8_t, kJerseyGoalieOrderLength> kGoalieJerseyOrder;
extern const std::array<std::uint8_t, kJerseySkaterOrderLength> kSkaterJerseyOrder;
// No free number.
inline constexpr int kNoJersey = 255;

// A master record of either kind, as the mixed lists of the roster screens hold it.
// The two kinds keep their shared fields at the same places.
struct PlayerRef {
  SkaterRecord* skater = nullptr;
  GoalieRecord* goalie = nullptr;
  bool IsGoalie() const { return goalie != nullptr; }
  explicit operator bool() const { return skater || goalie; }
  const std::uint8_t* Bytes() const { return skater ? skater->bytes : goalie ? goalie->bytes : nullptr; }
  int PlayerId() const;
  bool operator==(const PlayerRef&) const = default;
};

// Keys of the player order: 0-32 compare master-record fields (ComparePlayerRecords),
// 33 puts injured players first and 34 orders by the jersey number on the team,
// highest first.
inline constexpr int kPlayerKeyLastName = 25;
inline constexpr int kPlayerKeyInjured = 33;
inline constexpr int kPlayerKeyJersey = 34;
// 1 when a ranks first, -1 when b does, 0 when level or the key is outside 0-32.
int ComparePlayerRecords(const PlayerRef& a, const PlayerRef& b, int key);

// One side of a trade: the team and its outgoing players.
struct TradePlayer {
  int playerId = 0;
  bool isGoalie = false;
};
struct TradeList {
  int team = 0;
  std::span<const TradePlayer> players;
};
inline constexpr int kMaxTradedPerKind = 3;

}  // namespace league
