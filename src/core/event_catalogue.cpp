/*
 * Answers three questions about an event type number: how many payload bytes it has, which
 * listeners receive it, and what a payload word is called in a log. The sizes come from a switch,
 * the listener masks from a table that the EventTypeMaskTable constructor fills out of compact
 * rows, and the word names from a constant list searched by EventWordName. The three are kept
 * separately, so a change to an event's layout or number has to be carried through each of them by
 * hand, along with the payload structs and RecorderEventPayloadSize in the header. Nothing here
 * changes after it has been built.
 */
#include "core/event_catalogue.h"

#include <initializer_list>

namespace core {

// Apart from the zone entry, the sizes are written as plain numbers, and the compiler does not
// compare them with the kSize constants. They must stay equal: EventPayloadView::From refuses a
// payload shorter than kSize, so a number that is too small here would turn a delivered event into
// an empty view. A size is four times the word count; a shot attempt has words 0 to 14, so 15 * 4
// = 60.
std::uint32_t EventPayloadSize(std::uint32_t type) {
  switch (type) {
    case kEvtSlapShot: case kEvtWristShot: case kEvtShotAttempt: case kEvtBackhandShot: case kEvtOneTimerShot:
      return 60;
    // Checks and saves are unrelated layouts that both happen to have 13 words. If one of them
    // grows, its label has to move to a case of its own.
    case kEvtCheck1: case kEvtCheck2: case kEvtCheck3: case kEvtSave: return 52;
    case kEvtInjury: return 20;
    // The dump-in, the zone entry and the pass have a size here but none in
    // RecorderEventPayloadSize, which returns 0 for them.
    case kEvtDumpIn: return 8;
    case kEvtPowerPlayEnded: case kEvtBreakaway: return 12;
    case kEvtZoneEntry: return ZoneEntryEvent::kSize;
    // 60 bytes of packed entries (two lists of three, 10 bytes each) are followed by words 15 to
    // 21, which makes 60 + 7 * 4 = 88.
    case kEvtPenalties: return 88;
    // The highest named word is 40, so 41 words * 4 = 164.
    case kEvtGoal: return 164;
    // The size covers eleven words although FightEndEvent names only words 0 to 8, so it cannot be
    // worked out from the last name.
    case kEvtFightEnd: return 44;
    // A pass names no word above 5, yet it has the same 14 words as the end of a pass, whose last
    // word is 13.
    case kEvtPass: case kEvtPassEnded: return 56;
    case kEvtFaceoff: return 32;
    case kEvtPenaltyShotAwarded: return 24;
    case kEvtShotEnded: return 64;
    case kEvtShiftChange: return 28;
    // Also the answer for numbers above 220, so 0 does not tell an unknown type from one without
    // payload.
    default: return 0;
  }
}

namespace {

// One type or an inclusive range of types.
struct Types {
  // Both ends are included, and first must not exceed last, or the fill loop stores nothing for
  // the entry.
  std::uint32_t first, last;
  // Left implicit so that a bare number in a row converts to a range of one. The braces therefore
  // matter: {{2, 5}} is the range 2 to 5, while {2, 5} would be the two single types 2 and 5 and
  // would lose 3 and 4.
  Types(std::uint32_t t) : first(t), last(t) {}  // NOLINT: a single type reads as in the table
  Types(std::uint32_t a, std::uint32_t b) : first(a), last(b) {}
};

// The list does not own its entries; they live in an array that lasts as long as the rows variable
// in the constructor. A Row must not be copied somewhere that outlives it.
struct Row {
  std::uint32_t mask;
  std::initializer_list<Types> types;
};

}  // namespace

EventTypeMaskTable::EventTypeMaskTable() {
  // 0x200 is kListenStatistics. The rows below name each type from 0 to 220, so this value
  // survives only for a type whose row entry is taken out.
  for (std::uint32_t& m : masks_) m = 0x200;
  // Index 221 lies above kEventTypeMax, and MaskOf returns 0 for it without reading this word.
  masks_[kWords - 1] = 0;  // never used
  // Types are grouped by identical mask, and each type appears in exactly one row, so the order of
  // the rows has no effect. To change who hears an event, move its number to the row with the
  // wanted mask, or add a row. As an example, a goal (52) has 0x03B94: 0x2000 replay recorder,
  // 0x1000 scoreboard, 0x800 replay clip, 0x200 statistics, 0x100 sound, 0x80 render bridge, 0x10
  // director and 0x4 commentary. Some rows also set bits that EventListenerBit does not name, such
  // as 0x400 and 0x40000.
  const Row rows[] = {
      {0x00001, {42, 50, 160, 167}},
      {0x00002, {126, {129, 131}}},
      {0x00004, {10, {59, 65}, {98, 99}, 106, 180, {217, 220}}},
      {0x00010, {124, 128, 172, 175, 179, 185}},
      {0x00040, {178, {186, 187}, {196, 198}, {200, 205}, {207, 210}}},
      {0x00050, {199}},
      {0x00080, {155, {191, 193}}},
      {0x000C1, {161}},
      {0x00100, {1, 19, {30, 32}, {56, 57}, {66, 74}, {77, 86}, {88, 89}, 112, {156, 159}}},
      {0x00104, {{75, 76}}},
      {0x001D0, {166}},
      {0x00200, {0, 14, 18, {20, 26}, 87, 102, 109, 118, 195, 211, 216}},
      {0x00240, {47}},
      {0x00244, {100}},
      {0x00350, {54}},
      {0x00400, {{2, 5}}},
      {0x00810, {194}},
      {0x02000, {{212, 213}}},
      {0x02002, {127}},
      {0x02004, {94, 113, 206}},
      {0x02010, {{173, 174}}},
      {0x02040, {51, 188}},
      {0x02080, {{136, 144}, {149, 154}}},
      {0x02100, {{15, 17}, 55, 101, 107, {181, 184}}},
      {0x02101, {164}},
      {0x02104, {97, {116, 117}}},
      {0x02114, {91, 115}},
      {0x02140, {38, 44, 119}},
      {0x02141, {163}},
      {0x02144, {92}},
      {0x02154, {{103, 104}}},
      {0x02180, {145}},
      {0x021C1, {162}},
      {0x02210, {176}},
      {0x02214, {48}},
      {0x02304, {93, 215}},
      {0x02310, {41, 177}},
      {0x02344, {121}},
      {0x02354, {120}},
      {0x02900, {43}},
      {0x02990, {{170, 171}}},
      {0x03000, {{189, 190}}},
      {0x03154, {105}},
      {0x03344, {{45, 46}}},
      {0x03354, {49}},
      {0x033D0, {111, 114}},
      {0x03990, {{168, 169}}},
      {0x03B94, {52}},
      {0x04003, {165}},
      {0x04146, {33}},
      {0x041C6, {35}},
      {0x06142, {34, {36, 37}}},
      {0x08000, {{146, 147}}},
      {0x08940, {123}},
      {0x0A080, {148}},
      {0x0E150, {125}},
      {0x10000, {{133, 135}}},
      {0x10002, {132}},
      {0x24000, {{39, 40}}},
      {0x40304, {{95, 96}}},
      {0x42100, {{27, 28}, 110}},
      {0x42184, {108}},
      {0x42304, {{11, 13}}},
      {0x43344, {{6, 9}}},
      {0x43B44, {90}},
      {0x80000, {58}},
      {0x82150, {53}},
      {0xFFFFF, {29, 122, 214}},
  };
  for (const Row& row : rows) {
    for (const Types& t : row.types) {
      // The mask is stored, not combined with the earlier value, so a type listed twice would keep
      // only the later row's mask. There is no bounds check here as there is in MaskOf: the
      // numbers in the rows must stay at or below 220.
      for (std::uint32_t type = t.first; type <= t.last; ++type) masks_[type] = row.mask;
    }
  }
}

const EventTypeMaskTable& EventMasks() {
  // Built on the first call and constant from then on. The language guarantees that simultaneous
  // first calls construct it once, and callers may keep the reference for the rest of the run.
  static const EventTypeMaskTable table;
  return table;
}

namespace {

// The names of the payload words of every type with a catalogue entry above, for
// logs that show payloads (one row per type and word).
struct EventWordNameRow {
  std::uint32_t type;
  // Index of a 32-bit word, not a byte offset: word 10 of a goal starts at byte 40.
  std::uint32_t word;
  const char* name;
};
// The word numbers are literals rather than the payload structs' enumerators, so renumbering a
// struct leaves the labels here unchanged until they are edited too. Gaps are normal: penalties
// start at word 15 because the bytes before it hold 16-bit fields, and goal words 29 to 37 have no
// row. A label also gives just one reading of a word that has several. Word 10 of a check is shown
// as clock_minutes, although CheckEvent also defines it as kQuickPeriod.
constexpr EventWordNameRow kEventWordNames[] = {
    {kEvtSlapShot, 1, "shooter_home_flag"},
    {kEvtWristShot, 1, "shooter_home_flag"},
    {kEvtShotAttempt, 1, "shooter_home_flag"},
    {kEvtBackhandShot, 1, "shooter_home_flag"},
    {kEvtOneTimerShot, 1, "shooter_home_flag"},
    {kEvtSlapShot, 2, "shooter_id"},
    {kEvtWristShot, 2, "shooter_id"},
    {kEvtShotAttempt, 2, "shooter_id"},
    {kEvtBackhandShot, 2, "shooter_id"},
    {kEvtOneTimerShot, 2, "shooter_id"},
    {kEvtSlapShot, 3, "shooter_is_goalie"},
    {kEvtWristShot, 3, "shooter_is_goalie"},
    {kEvtShotAttempt, 3, "shooter_is_goalie"},
    {kEvtBackhandShot, 3, "shooter_is_goalie"},
    {kEvtOneTimerShot, 3, "shooter_is_goalie"},
    {kEvtSlapShot, 4, "controller"},
    {kEvtWristShot, 4, "controller"},
    {kEvtShotAttempt, 4, "controller"},
    {kEvtBackhandShot, 4, "controller"},
    {kEvtOneTimerShot, 4, "controller"},
    {kEvtSlapShot, 8, "one_timer"},
    {kEvtSlapShot, 0, "flags"},
    {kEvtWristShot, 0, "flags"},
    {kEvtShotAttempt, 0, "flags"},
    {kEvtBackhandShot, 0, "flags"},
    {kEvtOneTimerShot, 0, "flags"},
    {kEvtSlapShot, 5, "opposing_goalie_id"},
    {kEvtWristShot, 5, "opposing_goalie_id"},
    {kEvtShotAttempt, 5, "opposing_goalie_id"},
    {kEvtBackhandShot, 5, "opposing_goalie_id"},
    {kEvtOneTimerShot, 5, "opposing_goalie_id"},
    {kEvtSlapShot, 6, "manpower"},
    {kEvtWristShot, 6, "manpower"},
    {kEvtShotAttempt, 6, "manpower"},
    {kEvtBackhandShot, 6, "manpower"},
    {kEvtOneTimerShot, 6, "manpower"},
    {kEvtSlapShot, 7, "display_speed"},
    {kEvtWristShot, 7, "display_speed"},
    {kEvtShotAttempt, 7, "display_speed"},
    {kEvtBackhandShot, 7, "display_speed"},
    {kEvtOneTimerShot, 7, "display_speed"},
    {kEvtSlapShot, 9, "on_net"},
    {kEvtWristShot, 9, "on_net"},
    {kEvtShotAttempt, 9, "on_net"},
    {kEvtBackhandShot, 9, "on_net"},
    {kEvtOneTimerShot, 9, "on_net"},
    {kEvtSlapShot, 10, "own_half"},
    {kEvtWristShot, 10, "own_half"},
    {kEvtShotAttempt, 10, "own_half"},
    {kEvtBackhandShot, 10, "own_half"},
    {kEvtOneTimerShot, 10, "own_half"},
    {kEvtSlapShot, 11, "sharp_angle"},
    {kEvtWristShot, 11, "sharp_angle"},
    {kEvtShotAttempt, 11, "sharp_angle"},
    {kEvtBackhandShot, 11, "sharp_angle"},
    {kEvtOneTimerShot, 11, "sharp_angle"},
    {kEvtSlapShot, 12, "period"},
    {kEvtWristShot, 12, "period"},
    {kEvtShotAttempt, 12, "period"},
    {kEvtBackhandShot, 12, "period"},
    {kEvtOneTimerShot, 12, "period"},
    {kEvtSlapShot, 13, "minute"},
    {kEvtWristShot, 13, "minute"},
    {kEvtShotAttempt, 13, "minute"},
    {kEvtBackhandShot, 13, "minute"},
    {kEvtOneTimerShot, 13, "minute"},
    {kEvtSlapShot, 14, "second"},
    {kEvtWristShot, 14, "second"},
    {kEvtShotAttempt, 14, "second"},
    {kEvtBackhandShot, 14, "second"},
    {kEvtOneTimerShot, 14, "second"},
    {kEvtDumpIn, 0, "side"},
    {kEvtDumpIn, 1, "value"},
    {kEvtPass, 0, "kind"},
    {kEvtPass, 1, "class"},
    {kEvtPass, 2, "direction"},
    {kEvtPass, 4, "passer_home_flag"},
    {kEvtPass, 5, "passer_id"},
    {kEvtWristShot, 8, "one_timer"},
    {kEvtShotAttempt, 8, "one_timer"},
    {kEvtBackhandShot, 8, "one_timer"},
    {kEvtOneTimerShot, 8, "one_timer"},
    {kEvtCheck1, 0, "flags"},
    {kEvtCheck2, 0, "flags"},
    {kEvtCheck3, 0, "flags"},
    {kEvtCheck1, 1, "checker_home_flag"},
    {kEvtCheck2, 1, "checker_home_flag"},
    {kEvtCheck3, 1, "checker_home_flag"},
    {kEvtCheck1, 2, "checker_id"},
    {kEvtCheck2, 2, "checker_id"},
    {kEvtCheck3, 2, "checker_id"},
    {kEvtCheck1, 3, "checker_controller"},
    {kEvtCheck2, 3, "checker_controller"},
    {kEvtCheck3, 3, "checker_controller"},
    {kEvtCheck1, 4, "checker_is_goalie"},
    {kEvtCheck2, 4, "checker_is_goalie"},
    {kEvtCheck3, 4, "checker_is_goalie"},
    {kEvtCheck1, 5, "checked_id"},
    {kEvtCheck2, 5, "checked_id"},
    {kEvtCheck3, 5, "checked_id"},
    {kEvtCheck1, 6, "checked_controller"},
    {kEvtCheck2, 6, "checked_controller"},
    {kEvtCheck3, 6, "checked_controller"},
    {kEvtCheck1, 7, "checked_is_goalie"},
    {kEvtCheck2, 7, "checked_is_goalie"},
    {kEvtCheck3, 7, "checked_is_goalie"},
    {kEvtCheck1, 8, "same_team"},
    {kEvtCheck2, 8, "same_team"},
    {kEvtCheck3, 8, "same_team"},
    {kEvtCheck1, 9, "period"},
    {kEvtCheck2, 9, "period"},
    {kEvtCheck3, 9, "period"},
    {kEvtCheck1, 10, "clock_minutes"},
    {kEvtCheck2, 10, "clock_minutes"},
    {kEvtCheck3, 10, "clock_minutes"},
    {kEvtCheck1, 11, "clock_seconds"},
    {kEvtCheck2, 11, "clock_seconds"},
    {kEvtCheck3, 11, "clock_seconds"},
    {kEvtCheck1, 12, "flag_bit3"},
    {kEvtCheck2, 12, "flag_bit3"},
    {kEvtCheck3, 12, "flag_bit3"},
    {kEvtInjury, 0, "home_flag"},
    {kEvtInjury, 1, "player_id"},
    {kEvtInjury, 2, "length_days"},
    {kEvtInjury, 3, "kind"},
    {kEvtInjury, 4, "injury_code"},
    {kEvtPowerPlayEnded, 0, "away_had_advantage"},
    {kEvtPenalties, 15, "away_count_word"},
    {kEvtPenalties, 16, "home_count_word"},
    {kEvtPenalties, 17, "manpower"},
    {kEvtPenalties, 18, "called_count"},
    {kEvtPenalties, 19, "period"},
    {kEvtPenalties, 20, "minutes"},
    {kEvtPenalties, 21, "seconds"},
    {kEvtGoal, 0, "flags"},
    {kEvtGoal, 1, "period"},
    {kEvtGoal, 2, "minute"},
    {kEvtGoal, 3, "second"},
    {kEvtGoal, 4, "away_box"},
    {kEvtGoal, 5, "home_box"},
    {kEvtGoal, 6, "strength"},
    {kEvtGoal, 7, "outside_zone"},
    {kEvtGoal, 8, "shot_speed"},
    {kEvtGoal, 9, "scorer_home_flag"},
    {kEvtGoal, 10, "scorer_id"},
    {kEvtGoal, 11, "scorer_controller"},
    {kEvtGoal, 12, "scorer_is_goalie"},
    {kEvtGoal, 13, "assist1_id"},
    {kEvtGoal, 14, "assist1_controller"},
    {kEvtGoal, 15, "assist1_is_goalie"},
    {kEvtGoal, 16, "assist1_credited"},
    {kEvtGoal, 17, "assist2_id"},
    {kEvtGoal, 18, "assist2_controller"},
    {kEvtGoal, 19, "assist2_is_goalie"},
    {kEvtGoal, 20, "assist2_credited"},
    {kEvtGoal, 21, "fourth_id"},
    {kEvtGoal, 22, "fourth_controller"},
    {kEvtGoal, 23, "fifth_id"},
    {kEvtGoal, 24, "fifth_controller"},
    {kEvtGoal, 25, "sixth_id"},
    {kEvtGoal, 26, "sixth_controller"},
    {kEvtGoal, 27, "sixth_is_goalie"},
    {kEvtGoal, 28, "defender_first_id"},
    {kEvtGoal, 38, "defending_sixth_id"},
    {kEvtGoal, 39, "defending_sixth_controller"},
    {kEvtGoal, 40, "defending_sixth_is_goalie"},
    {kEvtFightEnd, 3, "first_id"},
    {kEvtFightEnd, 4, "first_controller"},
    {kEvtFightEnd, 5, "second_id"},
    {kEvtFightEnd, 6, "second_controller"},
    {kEvtFightEnd, 7, "decided"},
    {kEvtFightEnd, 8, "second_won"},
    {kEvtSave, 0, "goal_flags"},
    {kEvtSave, 1, "goalie_home_flag"},
    {kEvtSave, 2, "goalie_id"},
    {kEvtSave, 3, "shooter_id"},
    {kEvtSave, 4, "shooter_is_goalie"},
    {kEvtSave, 5, "shooter_controller"},
    {kEvtSave, 6, "shot_speed"},
    {kEvtSave, 7, "save_kind"},
    {kEvtSave, 8, "event_flag"},
    {kEvtSave, 9, "strength"},
    {kEvtSave, 10, "period"},
    {kEvtSave, 11, "clock_minutes"},
    {kEvtSave, 12, "clock_seconds"},
    {kEvtBreakaway, 0, "home_flag"},
    {kEvtBreakaway, 1, "player_id"},
    {kEvtBreakaway, 2, "controller"},
    {kEvtFaceoff, 0, "away_centre_id"},
    {kEvtFaceoff, 1, "away_controller"},
    {kEvtFaceoff, 2, "home_centre_id"},
    {kEvtFaceoff, 3, "home_controller"},
    {kEvtFaceoff, 4, "home_won"},
    {kEvtFaceoff, 5, "period"},
    {kEvtFaceoff, 6, "minute"},
    {kEvtFaceoff, 7, "second"},
    {kEvtPenaltyShotAwarded, 0, "home_flag"},
    {kEvtPenaltyShotAwarded, 1, "player_id"},
    {kEvtPenaltyShotAwarded, 2, "controller"},
    {kEvtPenaltyShotAwarded, 3, "period"},
    {kEvtPenaltyShotAwarded, 4, "clock_minutes"},
    {kEvtPenaltyShotAwarded, 5, "clock_seconds"},
    {kEvtShotEnded, 0, "flags"},
    {kEvtShotEnded, 1, "shooter_home_flag"},
    {kEvtShotEnded, 2, "shooter_id"},
    {kEvtShotEnded, 3, "shooter_is_goalie"},
    {kEvtShotEnded, 4, "controller"},
    {kEvtShotEnded, 5, "opposing_goalie_id"},
    {kEvtShotEnded, 6, "manpower"},
    {kEvtShotEnded, 7, "speed"},
    {kEvtShotEnded, 8, "shot_flag"},
    {kEvtShotEnded, 9, "counted"},
    {kEvtShotEnded, 10, "reserved"},
    {kEvtShotEnded, 11, "hit_frame"},
    {kEvtShotEnded, 12, "other_side_gained"},
    {kEvtShotEnded, 13, "period"},
    {kEvtShotEnded, 14, "clock_minutes"},
    {kEvtShotEnded, 15, "clock_seconds"},
    {kEvtZoneEntry, 0, "carrier_side"},
    {kEvtZoneEntry, 1, "carrier_roster_index"},
    {kEvtZoneEntry, 2, "entry_code"},
    {kEvtPassEnded, 0, "carrier_home_flag"},
    {kEvtPassEnded, 1, "carrier_id"},
    {kEvtPassEnded, 2, "carrier_is_goalie"},
    {kEvtPassEnded, 3, "picked_off"},
    {kEvtPassEnded, 4, "passer_home_flag"},
    {kEvtPassEnded, 5, "last_toucher_id"},
    {kEvtPassEnded, 6, "last_toucher_is_goalie"},
    {kEvtPassEnded, 7, "carrier_is_last_toucher"},
    {kEvtPassEnded, 8, "turnover_weight"},
    {kEvtPassEnded, 9, "reached"},
    {kEvtPassEnded, 11, "period"},
    {kEvtPassEnded, 12, "clock_minutes"},
    {kEvtPassEnded, 13, "clock_seconds"},
    {kEvtShiftChange, 0, "player_id"},
    {kEvtShiftChange, 1, "is_goalie"},
    {kEvtShiftChange, 2, "kind"},
    {kEvtShiftChange, 3, "seconds_on_ice"},
    {kEvtShiftChange, 4, "period"},
    {kEvtShiftChange, 5, "minute"},
    {kEvtShiftChange, 6, "second"},
};

}  // namespace

// Searches the list from the top for a row that matches both numbers, so the cost grows with the
// table. Type 52 with word 10 gives "scorer_id", and type 52 with word 29 gives null. The result
// points to a string literal: it stays valid for the whole run and must not be freed.
const char* EventWordName(std::uint32_t type, std::uint32_t word) {
  for (const EventWordNameRow& row : kEventWordNames) {
    if (row.type == type && row.word == word) return row.name;
  }
  // Reached for an unknown type, an unnamed word and a word beyond the payload alike, so a caller
  // has to test for null before printing and cannot use the result to check a word's range.
  return nullptr;
}

}  // namespace core
