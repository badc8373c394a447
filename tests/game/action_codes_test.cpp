/*
 * Pins the numbers behind the action names and the animation clip names, so that a change to
 * either table which moves a number fails here. The action tests walk ActionNameTable and look
 * names up as codes and codes as names, then compare chosen entries and the table's order with
 * literal values. The clip tests do the same for AnimClipNameTable and check which clip indices
 * count as carrying the puck. The tests share no state, so they can run in any order.
 */
#include "game/action_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace game {
namespace {

TEST(ActionCodes, EveryCodeHasOneUniqueNameThatRoundTrips) {
  std::set<std::string_view> names;
  std::set<int> codes;
  for (const ActionNameEntry& entry : ActionNameTable) {
    EXPECT_TRUE(entry.name.starts_with("AC_")) << entry.name;
    names.insert(entry.name);
    codes.insert(entry.code);
    EXPECT_EQ(ActionCodeFromName(entry.name), entry.code) << entry.name;
    EXPECT_EQ(ActionCodeName(entry.code), entry.name);
  }
  // The sets drop repeats, so a name or code used twice in 161 entries would leave fewer than 161
  // members.
  EXPECT_EQ(names.size(), 161u);
  EXPECT_EQ(codes.size(), 161u);
  // With 161 different codes, a lowest of 0 and a highest of 160 leave no gap in between.
  EXPECT_EQ(*codes.begin(), 0);
  EXPECT_EQ(*codes.rbegin(), 160);
}

TEST(ActionCodes, FixedCodesKeepTheirNumbers) {
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {
      {"AC_MIN", 0},
      {"AC_BREAK_UP_FIGHT_REF", 6},
      {"AC_CHECK_POKE_GOALIE", 15},
      {"AC_CHECKED_BACK_GOALIE", 20},
      {"AC_CROUCH_GOALIE", 28},
      {"AC_DEFLECT_ON_ICE", 29},
      {"AC_DROP_PUCK_REF", 30},
      {"AC_LATERAL_LEFT_RIGHT_GOALIE", 77},
      {"AC_LATERAL_RIGHT_LEFT_GOALIE", 78},
      {"AC_PUSH_OUT_OF_CREASE_GOALIE", 90},
      {"AC_SAVE_BUTTERFLY", 91},
      {"AC_SAVE_LEFT_SKATE", 95},
      {"AC_SAVE_LEG_SPLITS_BLOCKER", 96},
      {"AC_SAVE_LEG_SPLITS_GLOVE", 97},
      {"AC_SAVE_RECOVER_FROM_BUTT", 98},
      {"AC_SAVE_RIGHT_SKATE", 99},
      {"AC_SAVE_STACK_PADS_LEFT", 100},
      {"AC_SAVE_STACK_PADS_RIGHT", 101},
      {"AC_SAVE_STANDING_BLOCKER", 102},
      {"AC_SAVE_STANDING_TRAP", 104},
      {"AC_SCRAPE_GOALIE", 105},
      {"AC_SIGNAL_ICING_GOALIE", 112},
      {"AC_SIGNAL_ICING_RECOVER_GOALIE", 113},
      {"AC_SKATE_CASUAL_GOALIE", 123},
      {"AC_SLAM_STICK_GOALIE", 130},
      {"AC_SMOTHER_GOALIE", 131},
      {"AC_SMOTHER_FROM_CROUCH_GOALIE", 132},
      {"AC_SMOTHER_RECOVER_GOALIE", 133},
      {"AC_SPIN_ON_KNEES", 134},
      {"AC_STAND_READY", 135},
      {"AC_STAND_REF", 136},
      {"AC_SKATE_PUSH_REF", 137},
      {"AC_SKATE_GLIDE_REF", 138},
      {"AC_SKATE_STOP_REF", 139},
      {"AC_STRETCH_GOALIE", 146},
      {"AC_STUMBLE", 148},
      {"AC_TRANS_DOWN_TO_STAND_GOALIE", 150},
      {"AC_TRANS_STAND_TO_DOWN_GOALIE", 152},
      {"AC_TRIPPED_FROM_BEHIND", 153},
      {"AC_SAVE_DESP_STACK_PADS_RIGHT", 159},
      {"AC_SAVE_DESP_STACK_PADS_LEFT", 160},
  };
  // The round trip alone can't catch two names trading numbers: with AC_STRETCH_GOALIE at 148 and
  // AC_STUMBLE at 146 both lookups would still agree, but these literals would not.
  for (const Case& c : cases) {
    EXPECT_EQ(ActionCodeFromName(c.name), c.code) << c.name;
  }
  // The enum is generated from the same list as the table.
  EXPECT_EQ(AC_SAVE_RIGHT_SKATE, 99);
  EXPECT_EQ(AC_SKATE_CASUAL_GOALIE, 123);
}

TEST(ActionCodes, UnknownOrMalformedNamesMapToNone) {
  // The lookup has to match the whole name, case included: a bare prefix, a trailing space or one
  // letter after AC_STUMBLE is no match, and AC_NONE is itself not an entry.
  for (const char* name : {"", "AC_", "AC_NONE", "ac_min", "AC_MIN ", "AC_STUMBLEX"}) {
    EXPECT_EQ(ActionCodeFromName(name), AC_NONE) << '"' << name << '"';
  }
  // One below and one above the valid range 0 to 160; both give an empty name.
  EXPECT_EQ(ActionCodeName(-1), "");
  EXPECT_EQ(ActionCodeName(161), "");
}

TEST(ActionCodes, EntryOrderIsCodeOrderExceptTheFourSwaps) {
  std::vector<int> order;
  for (const ActionNameEntry& entry : ActionNameTable) order.push_back(entry.code);
  std::vector<int> expected;
  // Builds the expected order from plain counting: 5 is followed by 7, 97 by 99, 98, 100, then 139
  // by 6, 140, and the list ends 158, 160, 159.
  for (int code = 0; code <= 160; ++code) {
    if (code == 6) continue;
    if (code == 98) {
      expected.push_back(99);
      expected.push_back(98);
      continue;
    }
    // Already added, ahead of 98.
    if (code == 99) continue;
    if (code == 159) {
      expected.push_back(160);
      expected.push_back(159);
      // Stops before the loop reaches 160, which would otherwise be added a second time.
      break;
    }
    expected.push_back(code);
    if (code == 139) expected.push_back(6);
  }
  EXPECT_EQ(order, expected);
}

TEST(ActionCodes, FightChainAndWrestlePairSitOnTheirHandlerRanges) {
  // Codes 48 and 49 have no event handler: they hold the two-hand wrestle pair,
  // whose states end nothing. Every fight state whose end chains to another state
  // must sit on a fight code that fires a handler (40-47, 50-54, 56-61).
  EXPECT_EQ(AC_FIGHT_TAKE_WRESTLE_TWO_HAND, 48);
  EXPECT_EQ(AC_FIGHT_WRESTLE_TWO_HAND, 49);
  for (ActionCode chained :
       {AC_FIGHT_TAUNT, AC_FIGHT_CELEBRATION_BELT, AC_FIGHT_CELEBRATION_FLEX,
        AC_FIGHT_CELEBRATION_PUMP, AC_FIGHT_CELEBRATION_PUNCH, AC_FIGHT_THROW,
        AC_FIGHT_RABBIT_PUNCH_LONG, AC_FIGHT_RABBIT_PUNCH_SHORT, AC_FIGHT_UPPER_CUT,
        AC_FIGHT_GRAB_ONE_HAND, AC_FIGHT_TAKE_RABBIT_PUNCH, AC_FIGHT_TAKE_UPPER_CUT,
        AC_FIGHT_DUCKB, AC_FIGHT_WRESTLE_ONE_HAND, AC_FIGHT_TAKE_WRESTLE_ONE_HAND,
        AC_FIGHT_GRAB_TWO_HAND, AC_FIGHT_FALL_AND_GET_UP}) {
    // Only the numbers are tested, not the chaining itself, so a newly chained fight state has to
    // be added to the list above by hand.
    EXPECT_TRUE(chained >= 40 && chained <= 61 && chained != 48 && chained != 49 &&
                chained != 55)
        << ActionCodeName(chained);
  }
}

TEST(ActionCodes, ClipNamesAreUniqueWithTheFixedOnesInPlace) {
  std::set<std::string_view> names(AnimClipNameTable.begin(), AnimClipNameTable.end());
  EXPECT_EQ(names.size(), 96u);
  for (std::string_view name : AnimClipNameTable) {
    EXPECT_TRUE(name.starts_with("AF_")) << name;
    EXPECT_LE(name.size(), 15u) << name;  // fits its NUL-padded 16-byte field
  }
  struct Case {
    const char* name;
    int index;
  };
  // The digits in a clip's name are not its index: AF_SKAT09 is 48 and AF_SKAT21 is 54.
  const Case fixed[] = {{"AF_BLOK01", 0},  {"AF_S2hndskt", 42}, {"AF_SKAT06", 46},
                        {"AF_SKAT07", 47}, {"AF_SKAT09", 48},   {"AF_SKAT21", 54},
                        {"AF_SKAT22", 55}, {"AF_SKAT25", 56},   {"AF_SKAT26", 57},
                        {"AF_Rstand", 95}};
  for (const Case& c : fixed) EXPECT_EQ(AnimClipIndexFromName(c.name), c.index) << c.name;
  EXPECT_EQ(AnimClipIndexFromName("AF_NOPE"), kAnimClipNone);
  EXPECT_EQ(AnimClipIndexFromName(""), kAnimClipNone);
}

TEST(ActionCodes, PuckHandlingClipsAreExactlyTheEightCarryingClips) {
  const std::set<std::string_view> carrying = {"AF_S2hndskt", "AF_SKAT06", "AF_SKAT07",
                                               "AF_SKAT09",   "AF_SKAT21", "AF_SKAT22",
                                               "AF_SKAT25",   "AF_SKAT26"};
  // Starts below the first index and runs up to the value a failed name lookup returns, so the
  // function is also asked about numbers that are no clip. The range check must stay ahead of the
  // table read: -1 cast to size_t would index far outside the table.
  for (int i = -1; i <= kAnimClipNone; ++i) {
    const bool expected =
        i >= 0 && i < kAnimClipCount &&
        carrying.contains(AnimClipNameTable[static_cast<std::size_t>(i)]);
    EXPECT_EQ(IsPuckHandlingClipIndex(i), expected) << i;
  }
}

}  // namespace
}  // namespace game
