/*
 * Translates action names to codes and back, and animation clip names to indices, by linear search
 * of two constant tables. The action table stores each code beside its name, while a clip's index
 * is simply its position in the clip table. The puck-handling test works on those positions as
 * plain numbers, so it and the clip table must change together.
 */
#include "game/action_codes.h"

namespace game {

// The list expanded here also builds the ActionCode enum, so a name's spelling and its code cannot
// drift apart. More than 161 rows fail to compile, but fewer compile and leave trailing entries
// with an empty name and code 0.
const std::array<ActionNameEntry, kActionCodeCount> ActionNameTable = {{
#define GLACIER_ACTION(code, name) {#name, name},
#include "game/action_codes.inc"
#undef GLACIER_ACTION
}};

// Matching is exact and case-sensitive. AC_NONE is 161, one past the last valid code, so it has no
// row of its own and ActionCodeName gives an empty view for it.
ActionCode ActionCodeFromName(std::string_view name) {
  for (const ActionNameEntry& entry : ActionNameTable) {
    if (entry.name == name) return entry.code;
  }
  return AC_NONE;
}

std::string_view ActionCodeName(int code) {
  if (code < 0 || code >= kActionCodeCount) return {};
  // Searches by the stored code because rows follow the list's order, which need not be numeric;
  // indexing the table with the code could return another action's name.
  for (const ActionNameEntry& entry : ActionNameTable) {
    if (entry.code == code) return entry.name;
  }
  return {};
}

// Grouped by family; the fixed indices (the skating cycles that carry the puck and
// the two-hand skate among them) are the ones the puck-handling test depends on.
const std::array<std::string_view, kAnimClipCount> AnimClipNameTable = {{
    "AF_BLOK01", "AF_BLOK02", "AF_BLOK03", "AF_BLOK04", "AF_BLOK05",            // 0-4
    "AF_CELB01", "AF_CELB02", "AF_CELB03",                                      // 5-7
    "AF_CHEK01", "AF_CHEK02", "AF_CHEK03", "AF_CHEK04", "AF_CHEK05",            // 8-12
    "AF_CHEK06", "AF_CHEK07", "AF_CHEK08", "AF_CHEK09", "AF_CHEK10",            // 13-17
    "AF_CHKD01", "AF_CHKD02", "AF_CHKD03", "AF_CHKD04", "AF_CHKD05",            // 18-22
    "AF_CLMB01", "AF_CLMB02", "AF_CLMB03",                                      // 23-25
    "AF_FACE01", "AF_FACE02", "AF_FACE03", "AF_FACE04", "AF_FACE05",            // 26-30
    "AF_FGHT01", "AF_FGHT02", "AF_FGHT03", "AF_FGHT04", "AF_FGHT05",            // 31-35
    "AF_FGHT06", "AF_FGHT07", "AF_FGHT08", "AF_FGHT09", "AF_FGHT10",            // 36-40
    "AF_FGHT11",                                                                // 41
    "AF_S2hndskt",                                                              // 42
    "AF_GETU01", "AF_GETU02", "AF_GETU03",                                      // 43-45
    "AF_SKAT06", "AF_SKAT07", "AF_SKAT09",                                      // 46-48
    "AF_SKAT10", "AF_SKAT11", "AF_SKAT12", "AF_SKAT15", "AF_SKAT18",            // 49-53
    "AF_SKAT21", "AF_SKAT22", "AF_SKAT25", "AF_SKAT26",                         // 54-57
    "AF_SKAT30", "AF_SKAT31", "AF_SKAT32", "AF_SKAT33",                         // 58-61
    "AF_HITS01", "AF_HITS02", "AF_HITS03",                                      // 62-64
    "AF_LAYF01", "AF_LAYF02",                                                   // 65-66
    "AF_PASS01", "AF_PASS02", "AF_PASS03",                                      // 67-69
    "AF_POKE01", "AF_POKE02",                                                   // 70-71
    "AF_SHOT01", "AF_SHOT02", "AF_SHOT03", "AF_SHOT04", "AF_SHOT05",            // 72-76
    "AF_WIND01", "AF_WIND02",                                                   // 77-78
    "AF_STOP01", "AF_STOP02",                                                   // 79-80
    "AF_GSAV01", "AF_GSAV02", "AF_GSAV03", "AF_GSAV04", "AF_GSAV05",            // 81-85
    "AF_GSAV06", "AF_GSAV07", "AF_GSAV08",                                      // 86-88
    "AF_GMOV01", "AF_GMOV02", "AF_GMOV03",                                      // 89-91
    "AF_REFS01", "AF_REFS02", "AF_REFS03",                                      // 92-94
    "AF_Rstand",                                                                // 95
}};

// The result for an unknown name, 96, is one past the end of AnimClipNameTable, so check for it
// before indexing.
int AnimClipIndexFromName(std::string_view name) {
  for (int i = 0; i < kAnimClipCount; ++i) {
    if (AnimClipNameTable[static_cast<std::size_t>(i)] == name) return i;
  }
  return kAnimClipNone;
}

bool IsPuckHandlingClipIndex(int clip_index) {
  // Skating clips outside these ranges do not count: AF_SKAT09 at 48 passes, AF_SKAT10 at 49
  // fails. Negative indices and kAnimClipNone also give false.
  return clip_index == 42 || (clip_index >= 46 && clip_index <= 48) ||
         (clip_index >= 54 && clip_index <= 57);
}

}  // namespace game
