/*
 * Turns one macro list per record kind into both an enum of field names and a table of bit and
 * byte places, so a field's enumerator is also the index of its descriptor. PackedRecord joins
 * such a table to the raw bytes and sends its reads and writes through the functions of
 * record_layout.h. Many of the kinds derived from it add totals, rates and percentages, which are
 * worked out from the packed counters at each call and not cached. Editing a list changes the
 * packed layout, the text line and the enum together, so word places, line positions and record
 * size have to stay in step.
 */
#pragma once
// The league's record kinds: one packed byte block per record, with its field
// descriptors. Each kind's list below gives, per field: name, text-line position
// (0 = not in the line), word, lowest bit, width, signed, offset ("v - 40" is 40)
// and the line transform; texts give their byte place and capacity. Line fields
// come first, in line order.
#include <cstdint>
#include <string_view>

#include "league/record_layout.h"

namespace league {

// clang-format off
#define GLACIER_SKATER_RECORD(B, T) \
  B(playerId, 1, 0, 12, 12, 0, 0, None) \
  B(seasonEligible, 2, 3, 24, 1, 0, 0, None) \
  T(firstName, 3, 46, 20) \
  T(lastName, 4, 66, 20) \
  B(position, 5, 3, 14, 3, 0, 0, None) \
  B(handedness, 6, 3, 21, 1, 0, 0, None) \
  B(heightFeet, 7, 3, 22, 1, 0, 5, None) \
  B(heightInches, 8, 3, 6, 4, 0, 0, None) \
  B(weight, 9, 0, 24, 8, 0, 100, None) \
  T(cardText, 10, 86, 20) \
  T(cardCode, 11, 106, 3) \
  T(cardNote, 12, 109, 15) \
  B(birthMonth, 13, 3, 10, 4, 0, 0, None) \
  B(birthDay, 14, 2, 27, 5, 0, 0, None) \
  B(birthYear, 15, 1, 25, 7, 0, 1950, None) \
  T(draftTeam, 16, 124, 4) \
  B(draftRound, 17, 1, 0, 9, 0, 0, None) \
  B(draftOverall, 18, 1, 9, 9, 0, 0, None) \
  B(draftYear, 19, 2, 0, 7, 0, 1950, None) \
  B(draftKind, 20, 3, 17, 2, 0, 0, None) \
  T(cardLongText, 21, 16, 30) \
  T(shortFirstName, 22, 128, 8) \
  B(flag23, 23, 3, 27, 1, 0, 0, None) \
  B(R1, 24, 2, 21, 6, 0, 40, None) \
  B(value25, 25, 2, 14, 7, 0, 0, None) \
  B(R2, 26, 34, 0, 6, 0, 40, None) \
  B(R3, 27, 34, 6, 6, 0, 40, None) \
  B(R4, 28, 34, 12, 6, 0, 40, None) \
  B(R5, 29, 34, 18, 6, 0, 40, None) \
  B(R6, 30, 34, 24, 6, 0, 40, None) \
  B(R7, 31, 3, 0, 6, 0, 40, None) \
  B(R8, 32, 36, 0, 6, 0, 40, None) \
  B(R9, 33, 36, 6, 6, 0, 40, None) \
  B(R10, 34, 36, 12, 6, 0, 40, None) \
  B(D1, 35, 2, 7, 7, 0, 0, None) \
  B(D2, 36, 35, 0, 7, 0, 0, None) \
  B(D3, 37, 35, 7, 7, 0, 0, None) \
  B(D4, 38, 35, 14, 7, 0, 0, None) \
  B(D5, 39, 35, 21, 7, 0, 0, None) \
  B(C1, 40, 34, 30, 2, 0, 0, None) \
  B(F1, 41, 35, 28, 1, 0, 0, None) \
  B(F2, 42, 35, 29, 1, 0, 0, None) \
  B(F3, 43, 3, 23, 1, 0, 0, None) \
  B(F4, 44, 35, 30, 1, 0, 0, None) \
  B(value45, 45, 3, 19, 2, 0, 0, None) \
  B(flag46, 46, 3, 25, 1, 0, 0, None) \
  B(secondNumber, 47, 0, 0, 12, 0, 0, None) \
  B(created, 48, 3, 26, 1, 0, 0, None) \
  B(jerseyNumber, 49, 1, 18, 7, 0, 0, None)

// goalieStyle (line 38, 0-3): the goalie's style; the game's goalie plays 20 times it
// as the style group of his save moves.
#define GLACIER_GOALIE_RECORD(B, T) \
  B(playerId, 1, 0, 12, 12, 0, 0, None) \
  B(seasonEligible, 2, 3, 24, 1, 0, 0, None) \
  T(firstName, 3, 46, 20) \
  T(lastName, 4, 66, 20) \
  T(cardLongText, 5, 16, 30) \
  T(shortFirstName, 6, 128, 8) \
  B(flag23, 7, 3, 27, 1, 0, 0, None) \
  B(handedness, 8, 3, 21, 1, 0, 0, None) \
  B(heightFeet, 9, 3, 22, 1, 0, 5, None) \
  B(heightInches, 10, 3, 6, 4, 0, 0, None) \
  B(weight, 11, 0, 24, 8, 0, 100, None) \
  T(cardText, 12, 86, 20) \
  T(cardNote, 13, 109, 15) \
  T(cardCode, 14, 106, 3) \
  B(birthMonth, 15, 3, 10, 4, 0, 0, None) \
  B(birthDay, 16, 2, 27, 5, 0, 0, None) \
  B(birthYear, 17, 1, 25, 7, 0, 1950, None) \
  T(draftTeam, 18, 124, 4) \
  B(draftRound, 19, 1, 0, 9, 0, 0, None) \
  B(draftOverall, 20, 1, 9, 9, 0, 0, None) \
  B(draftYear, 21, 2, 0, 7, 0, 1950, None) \
  B(draftKind, 22, 3, 17, 2, 0, 0, None) \
  B(G1, 23, 2, 21, 6, 0, 40, None) \
  B(G2, 24, 34, 7, 6, 0, 40, None) \
  B(G3, 25, 34, 13, 6, 0, 40, None) \
  B(G4, 26, 34, 19, 6, 0, 40, None) \
  B(G5, 27, 34, 25, 6, 0, 40, None) \
  B(G6, 28, 3, 0, 6, 0, 40, None) \
  B(D1, 29, 2, 7, 7, 0, 0, None) \
  B(F3, 30, 3, 23, 1, 0, 0, None) \
  B(goalieFlag0, 31, 34, 0, 1, 0, 0, FlagBool) \
  B(goalieFlag1, 32, 34, 1, 1, 0, 0, FlagBool) \
  B(goalieFlag2, 33, 34, 2, 1, 0, 0, FlagBool) \
  B(goalieFlag3, 34, 34, 3, 1, 0, 0, FlagBool) \
  B(goalieFlag4, 35, 34, 4, 1, 0, 0, FlagBool) \
  B(goalieFlag5, 36, 34, 5, 1, 0, 0, FlagBool) \
  B(goalieFlag6, 37, 34, 6, 1, 0, 0, FlagBool) \
  B(goalieStyle, 38, 35, 0, 2, 0, 0, None) \
  B(value45, 39, 3, 19, 2, 0, 0, None) \
  B(flag46, 40, 3, 25, 1, 0, 0, None) \
  B(secondNumber, 41, 0, 0, 12, 0, 0, None) \
  B(created, 42, 3, 26, 1, 0, 0, None) \
  B(jerseyNumber, 43, 1, 18, 7, 0, 0, None) \
  B(position, 0, 3, 14, 3, 0, 0, None) \
  B(value25, 0, 2, 14, 7, 0, 0, None)

// tieBreakValue (line 7): a 5-bit team value the design gives no meaning of its own;
// the standings order reads it as its last tie-breaker.
#define GLACIER_TEAM_RECORD(B, T) \
  B(teamId, 1, 0, 0, 6, 0, 0, None) \
  B(locationId, 2, 0, 14, 8, 0, 0, None) \
  B(divisionId, 3, 0, 6, 8, 0, 0, None) \
  T(cityName, 4, 8, 20) \
  T(nickname, 5, 28, 17) \
  T(abbreviation, 6, 45, 4) \
  B(tieBreakValue, 7, 0, 22, 5, 0, 0, None) \
  T(shortText, 8, 49, 11) \
  B(teamValue1, 9, 1, 0, 7, 0, 0, None) \
  B(teamValue2, 10, 1, 7, 7, 0, 0, None) \
  B(teamValue3, 11, 1, 14, 7, 0, 0, None) \
  B(teamValue4, 12, 1, 21, 7, 0, 0, None)

// Packs seven settings into bits 0 to 11 of word w (2 + 1 + 1 + 2 + 2 + 2 + 2 = 12 bits) and gives
// them line positions l to l + 6. FIELD is whichever B macro the caller hands in, so one set
// expands into enumerators and into descriptors alike. The names are pasted before that macro
// turns them into strings, so set 2 yields "set2A" and so on.
#define GLACIER_COACH_SET(FIELD, n, w, l) \
  FIELD(set##n##A, l, w, 0, 2, 0, 0, None) \
  FIELD(set##n##B, l + 1, w, 2, 1, 0, 0, None) \
  FIELD(set##n##C, l + 2, w, 3, 1, 0, 0, None) \
  FIELD(set##n##D, l + 3, w, 4, 2, 0, 0, None) \
  FIELD(set##n##E, l + 4, w, 6, 2, 0, 0, None) \
  FIELD(set##n##F, l + 5, w, 8, 2, 0, 0, None) \
  FIELD(set##n##G, l + 6, w, 10, 2, 0, 0, None)
#define GLACIER_COACH_RECORD(B, T) \
  B(teamId, 1, 0, 0, 6, 0, 0, None) \
  GLACIER_COACH_SET(B, 1, 1, 2) \
  GLACIER_COACH_SET(B, 2, 2, 9) \
  GLACIER_COACH_SET(B, 3, 3, 16)

#define GLACIER_LEAGUE_DEF(B, T) \
  B(id, 1, 0, 0, 5, 0, 0, None) \
  T(name, 2, 4, 16)

// Conferences and divisions both use this list. The parent's id takes bits 5 to 9, right after the
// record's own id, and both are five bits wide, so ids stay within 0 to 31.
#define GLACIER_STRUCTURE_DEF(B, T) \
  B(id, 1, 0, 0, 5, 0, 0, None) \
  T(name, 2, 4, 16) \
  B(parentId, 3, 0, 5, 5, 0, 0, None)

// Word 0 is full: id in bits 0-5, flag in 6, number17 in 7-23 and startTime in 24-31, though the
// line lists them in another order. The texts fill bytes 4 to 59 (30 + 20 + 3 + 3), and bytes 60
// to 71 of the record belong to no field. DivideBy10 is a line transform, so the packed startTime
// and its text differ.
#define GLACIER_LOCATION_RECORD(B, T) \
  B(locationId, 1, 0, 0, 6, 0, 0, None) \
  T(arenaName, 2, 4, 30) \
  T(arenaCity, 3, 34, 20) \
  T(regionCode, 4, 54, 3) \
  T(regionLabel, 5, 57, 3) \
  B(number17, 6, 0, 7, 17, 0, 0, None) \
  B(flag, 7, 0, 6, 1, 0, 0, None) \
  B(startTime, 8, 0, 24, 8, 0, 0, DivideBy10)

// One word per slot: team in bits 0-5, jersey in 8-15, player in 16-27. Bits 6, 7 and 28-31 belong
// to no field.
#define GLACIER_ROSTER_SLOT(B, T) \
  B(teamId, 1, 0, 0, 6, 0, 0, None) \
  B(playerId, 2, 0, 16, 12, 0, 0, None) \
  B(jerseyNumber, 3, 0, 8, 8, 0, 0, None)

// Team and player sit in the same bits as in the roster slot; only the middle byte differs,
// holding the line slot here and the jersey number there. The line order differs too: the player
// comes last here and second there.
#define GLACIER_LINE_SLOT(B, T) \
  B(teamId, 1, 0, 0, 6, 0, 0, None) \
  B(lineSlot, 2, 0, 8, 8, 0, 0, None) \
  B(playerId, 3, 0, 16, 12, 0, 0, None)

// plusMinus is signed in seven bits, so it spans -64 to 63; the other counters are unsigned, for
// instance up to 511 shots and 63 goals.
#define GLACIER_SKATER_HISTORY_LINE(B, T) \
  B(playerId, 1, 0, 0, 12, 0, 0, None) \
  B(games, 2, 1, 8, 7, 0, 0, None) \
  B(goals, 3, 1, 22, 6, 0, 0, None) \
  B(assists, 4, 1, 0, 8, 0, 0, None) \
  B(number5, 5, 0, 21, 9, 0, 0, None) \
  B(number6, 6, 2, 0, 5, 0, 0, None) \
  B(number7, 7, 2, 5, 4, 0, 0, None) \
  B(number8, 8, 2, 9, 4, 0, 0, None) \
  B(shots, 9, 0, 12, 9, 0, 0, None) \
  B(plusMinus, 10, 1, 15, 7, 1, 0, None)

// The player's id starts at bit 13 here and not at bit 0 as in the skater line, because minutes
// take the low 13 bits of word 0 (up to 8191). Code that reads ids must go through the field of
// the right kind.
#define GLACIER_GOALIE_HISTORY_LINE(B, T) \
  B(playerId, 1, 0, 13, 12, 0, 0, None) \
  B(number2, 2, 0, 25, 7, 0, 0, None) \
  B(minutes, 3, 0, 0, 13, 0, 0, None) \
  B(number4, 4, 1, 24, 7, 0, 0, None) \
  B(number5, 5, 2, 0, 7, 0, 0, None) \
  B(number6, 6, 2, 7, 7, 0, 0, None) \
  B(number7, 7, 1, 20, 4, 0, 0, None) \
  B(shotsAgainst, 8, 1, 0, 12, 0, 0, None) \
  B(goalsAgainst, 9, 1, 12, 8, 0, 0, None)

// Each A and B pair holds two parts of one count, and TeamHistoryLine adds them. The two parts
// often lie in different words: winsA is in word 0 and winsB in word 10. The team's id is in word
// 3, so it can't be read from the start of the record.
#define GLACIER_TEAM_HISTORY_LINE(B, T) \
  B(teamId, 1, 3, 16, 6, 0, 0, None) \
  B(winsA, 2, 0, 20, 7, 0, 0, None) \
  B(lossesA, 3, 1, 20, 7, 0, 0, None) \
  B(tiesA, 4, 4, 0, 7, 0, 0, None) \
  B(winsB, 5, 10, 0, 7, 0, 0, None) \
  B(lossesB, 6, 10, 7, 7, 0, 0, None) \
  B(tiesB, 7, 10, 14, 7, 0, 0, None) \
  B(goalsFor, 8, 2, 0, 8, 0, 0, None) \
  B(goalsAgainst, 9, 2, 8, 8, 0, 0, None) \
  B(powerPlayOpportunitiesA, 10, 0, 0, 10, 0, 0, None) \
  B(powerPlayOpportunitiesB, 11, 0, 10, 10, 0, 0, None) \
  B(powerPlayGoalsA, 12, 2, 16, 8, 0, 0, None) \
  B(powerPlayGoalsB, 13, 2, 24, 8, 0, 0, None) \
  B(timesShortHandedA, 14, 1, 0, 10, 0, 0, None) \
  B(timesShortHandedB, 15, 1, 10, 10, 0, 0, None) \
  B(powerPlayGoalsAgainstA, 16, 3, 0, 8, 0, 0, None) \
  B(powerPlayGoalsAgainstB, 17, 3, 8, 8, 0, 0, None) \
  B(number18, 18, 5, 0, 7, 0, 0, None) \
  B(number19, 19, 6, 0, 7, 0, 0, None) \
  B(number20, 20, 7, 0, 7, 0, 0, None) \
  B(number21, 21, 8, 0, 7, 0, 0, None) \
  B(number22, 22, 9, 0, 7, 0, 0, None) \
  B(number23, 23, 11, 0, 7, 0, 0, None)

// Twelve counters of six bits each, so each holds 0 to 63. They are spread unevenly: three fill
// the rest of word 0 after the two team numbers, five are in word 1 and four in word 2. Their line
// order doesn't follow the bit order.
#define GLACIER_HEAD_TO_HEAD(B, T) \
  B(teamA, 1, 0, 0, 7, 0, 0, None) \
  B(teamB, 2, 0, 7, 7, 0, 0, None) \
  B(counter1, 3, 1, 0, 6, 0, 0, None) \
  B(counter2, 4, 1, 6, 6, 0, 0, None) \
  B(counter3, 5, 1, 12, 6, 0, 0, None) \
  B(counter4, 6, 0, 14, 6, 0, 0, None) \
  B(counter5, 7, 0, 20, 6, 0, 0, None) \
  B(counter6, 8, 0, 26, 6, 0, 0, None) \
  B(counter7, 9, 2, 6, 6, 0, 0, None) \
  B(counter8, 10, 2, 12, 6, 0, 0, None) \
  B(counter9, 11, 2, 18, 6, 0, 0, None) \
  B(counter10, 12, 1, 18, 6, 0, 0, None) \
  B(counter11, 13, 1, 24, 6, 0, 0, None) \
  B(counter12, 14, 2, 0, 6, 0, 0, None)

// The team pair lies in the same bits as in the head-to-head list, seven bits for each team.
#define GLACIER_RIVALRY(B, T) \
  B(teamA, 1, 0, 0, 7, 0, 0, None) \
  B(teamB, 2, 0, 7, 7, 0, 0, None)

// Total goals and assists have no field of their own: they are kept by situation (even strength,
// power play, short-handed) and summed on reading. plusMinus is signed in nine bits, from -256 to
// 255. The widths are limits too: gamesPlayed stops at 127 and each fight counter at 63.
#define GLACIER_SKATER_SEASON_LINE(B, T) \
  B(playerId, 1, 0, 0, 12, 0, 0, None) \
  B(gamesPlayed, 2, 4, 22, 7, 0, 0, None) \
  B(evenGoals, 3, 2, 0, 9, 0, 0, None) \
  B(evenAssists, 4, 2, 9, 9, 0, 0, None) \
  B(plusMinus, 5, 3, 10, 9, 1, 0, None) \
  B(shots, 6, 0, 12, 11, 0, 0, None) \
  B(oneTimersMissed, 7, 0, 23, 9, 0, 0, None) \
  B(oneTimerGoals, 8, 3, 19, 7, 0, 0, None) \
  B(faceoffsWon, 9, 1, 0, 10, 0, 0, None) \
  B(faceoffsLost, 10, 1, 10, 10, 0, 0, None) \
  B(fightsWon, 11, 1, 26, 6, 0, 0, None) \
  B(fightsLost, 12, 2, 26, 6, 0, 0, None) \
  B(fightsDrawn, 13, 3, 26, 6, 0, 0, None) \
  B(minorPenalties, 14, 3, 0, 10, 0, 0, None) \
  B(powerPlayGoals, 15, 4, 8, 7, 0, 0, None) \
  B(powerPlayAssists, 16, 4, 0, 8, 0, 0, None) \
  B(shortHandedGoals, 17, 4, 15, 7, 0, 0, None) \
  B(shortHandedAssists, 18, 2, 18, 8, 0, 0, None) \
  B(gameWinningGoals, 19, 1, 20, 6, 0, 0, None)

// regulationUnits counts blocks of five minutes, so 12 units stand for 60 minutes and ten bits
// reach 5115 minutes. Times5 applies to the text line only; code that wants minutes has to
// multiply for itself, as RegulationMinutes does. Saves are stored here, and shots against are
// derived from them.
#define GLACIER_GOALIE_SEASON_LINE(B, T) \
  B(playerId, 1, 0, 13, 12, 0, 0, None) \
  B(gamesPlayed, 2, 0, 25, 7, 0, 0, None) \
  B(minutesPlayed, 3, 2, 0, 13, 0, 0, None) \
  B(regulationUnits, 4, 1, 0, 10, 0, 0, Times5) \
  B(wins, 5, 1, 24, 7, 0, 0, None) \
  B(losses, 6, 1, 10, 7, 0, 0, None) \
  B(ties, 7, 1, 17, 7, 0, 0, None) \
  B(goalsForInNet, 8, 2, 13, 10, 0, 0, None) \
  B(goalsAgainst, 9, 3, 0, 10, 0, 0, None) \
  B(saves, 10, 0, 0, 13, 0, 0, None) \
  B(shutouts, 11, 2, 23, 7, 0, 0, None)

// Road and home are kept apart, eight bits each, so each count holds up to 255 and the totals are
// formed on reading. homePowerPlayGoals is the first field to fall in word 1, and
// homePowerPlayGoalsAgainst is alone in word 2.
#define GLACIER_TEAM_SPECIAL_TEAMS(B, T) \
  B(teamId, 1, 0, 0, 6, 0, 0, None) \
  B(roadPowerPlayOpportunities, 2, 0, 6, 8, 0, 0, None) \
  B(homePowerPlayOpportunities, 3, 0, 14, 8, 0, 0, None) \
  B(roadPowerPlayGoals, 4, 0, 22, 8, 0, 0, None) \
  B(homePowerPlayGoals, 5, 1, 0, 8, 0, 0, None) \
  B(roadTimesShortHanded, 6, 1, 8, 8, 0, 0, None) \
  B(homeTimesShortHanded, 7, 1, 16, 8, 0, 0, None) \
  B(roadPowerPlayGoalsAgainst, 8, 1, 24, 8, 0, 0, None) \
  B(homePowerPlayGoalsAgainst, 9, 2, 0, 8, 0, 0, None)

// Player, day and length fit word 0 (bits 0-27), and extra has word 1 to itself, which is why the
// record needs eight bytes.
#define GLACIER_SEASON_INJURY(B, T) \
  B(playerId, 1, 0, 0, 12, 0, 0, None) \
  B(day, 2, 0, 12, 8, 0, 0, None) \
  B(length, 3, 0, 20, 8, 0, 0, None) \
  B(extra, 4, 1, 0, 8, 0, 0, None)

// Word 0 is full with the day, the away team, both scores and the two lead codes; the home team
// and the flags are in word 1. The leads are signed two-bit values. The packed bit is notNeeded,
// the opposite of the "needed" argument that Fill takes, and InverseFlag marks that for the line.
#define GLACIER_SCHEDULE_RECORD(B, T) \
  B(day, 1, 0, 0, 8, 0, 0, None) \
  B(awayTeam, 2, 0, 22, 6, 0, 0, None) \
  B(homeTeam, 3, 1, 0, 6, 0, 0, None) \
  B(awayGoals, 4, 0, 8, 7, 0, 0, None) \
  B(homeGoals, 5, 0, 15, 7, 0, 0, None) \
  B(leadAfterPeriod1, 6, 0, 28, 2, 1, 0, None) \
  B(leadAfterPeriod2, 7, 0, 30, 2, 1, 0, None) \
  B(homeScoredFirst, 8, 1, 6, 1, 0, 0, FirstGoal) \
  B(overtime, 9, 1, 7, 1, 0, 0, None) \
  B(played, 10, 1, 8, 1, 0, 0, None) \
  B(notNeeded, 11, 1, 9, 1, 0, 0, InverseFlag)

// Entry n takes line position 10 + n and one byte. The places follow on from each other: entry n
// lies in word (26 + n) / 4 at bit 8 * ((26 + n) % 4), so entry 13 gives 39, which is word 9, bit
// 24. The entries must stay consecutive and in order in the enum, because TeamAt and SetTeamAt
// reach them by adding to teamList0.
#define GLACIER_TEAM_LIST_BYTE(B, n, w, b) B(teamList##n, 10 + n, w, b, 8, 0, 0, None)
// number1, number2, number6 (lines 1, 2, 6): numbers the design gives no meaning. A new
// season or playoff sets them to 0, nothing reads them, and a save carries them as
// they are.
#define GLACIER_SEASON_HEADER(B, T) \
  B(number1, 1, 2, 0, 16, 0, 0, None) \
  B(number2, 2, 2, 24, 5, 0, 0, None) \
  B(gameType, 3, 2, 29, 3, 0, 0, None) \
  B(seriesLength, 4, 3, 11, 7, 0, 0, None) \
  B(scheduleValue, 5, 0, 0, 32, 1, 0, None) \
  B(number6, 6, 2, 16, 8, 0, 0, None) \
  B(currentGame, 7, 3, 0, 11, 0, 0, None) \
  T(saveName, 8, 16, 10) \
  B(userTeamMask, 9, 1, 0, 32, 1, 0, None) \
  GLACIER_TEAM_LIST_BYTE(B, 0, 6, 16) GLACIER_TEAM_LIST_BYTE(B, 1, 6, 24) \
  GLACIER_TEAM_LIST_BYTE(B, 2, 7, 0) GLACIER_TEAM_LIST_BYTE(B, 3, 7, 8) \
  GLACIER_TEAM_LIST_BYTE(B, 4, 7, 16) GLACIER_TEAM_LIST_BYTE(B, 5, 7, 24) \
  GLACIER_TEAM_LIST_BYTE(B, 6, 8, 0) GLACIER_TEAM_LIST_BYTE(B, 7, 8, 8) \
  GLACIER_TEAM_LIST_BYTE(B, 8, 8, 16) GLACIER_TEAM_LIST_BYTE(B, 9, 8, 24) \
  GLACIER_TEAM_LIST_BYTE(B, 10, 9, 0) GLACIER_TEAM_LIST_BYTE(B, 11, 9, 8) \
  GLACIER_TEAM_LIST_BYTE(B, 12, 9, 16) GLACIER_TEAM_LIST_BYTE(B, 13, 9, 24) \
  GLACIER_TEAM_LIST_BYTE(B, 14, 10, 0) GLACIER_TEAM_LIST_BYTE(B, 15, 10, 8) \
  GLACIER_TEAM_LIST_BYTE(B, 16, 10, 16) GLACIER_TEAM_LIST_BYTE(B, 17, 10, 24) \
  GLACIER_TEAM_LIST_BYTE(B, 18, 11, 0) GLACIER_TEAM_LIST_BYTE(B, 19, 11, 8) \
  GLACIER_TEAM_LIST_BYTE(B, 20, 11, 16) GLACIER_TEAM_LIST_BYTE(B, 21, 11, 24) \
  GLACIER_TEAM_LIST_BYTE(B, 22, 12, 0) GLACIER_TEAM_LIST_BYTE(B, 23, 12, 8) \
  GLACIER_TEAM_LIST_BYTE(B, 24, 12, 16) GLACIER_TEAM_LIST_BYTE(B, 25, 12, 24) \
  GLACIER_TEAM_LIST_BYTE(B, 26, 13, 0) GLACIER_TEAM_LIST_BYTE(B, 27, 13, 8) \
  GLACIER_TEAM_LIST_BYTE(B, 28, 13, 16) GLACIER_TEAM_LIST_BYTE(B, 29, 13, 24) \
  GLACIER_TEAM_LIST_BYTE(B, 30, 14, 0) GLACIER_TEAM_LIST_BYTE(B, 31, 14, 8)

// The words are listed in line order and not by number: word14 to word19 come after word65. So
// word0 + n doesn't name word n once n passes 13: with n = 14 it lands on word20. The ten results
// share word 66 at two bits each, result i at bit 2 * i, and the user's number follows in word 67.
#define GLACIER_USER_PROFILE(B, T) \
  B(number, 1, 67, 0, 5, 0, 0, None) \
  T(userName, 2, 272, 4) \
  B(word0, 3, 0, 0, 32, 1, 0, None) \
  B(word1, 4, 1, 0, 32, 1, 0, None) \
  B(word2, 5, 2, 0, 32, 1, 0, None) \
  B(word3, 6, 3, 0, 32, 1, 0, None) \
  B(word4, 7, 4, 0, 32, 1, 0, None) \
  B(word5, 8, 5, 0, 32, 1, 0, None) \
  B(word6, 9, 6, 0, 32, 1, 0, None) \
  B(word7, 10, 7, 0, 32, 1, 0, None) \
  B(word8, 11, 8, 0, 32, 1, 0, None) \
  B(word9, 12, 9, 0, 32, 1, 0, None) \
  B(word10, 13, 10, 0, 32, 1, 0, None) \
  B(word11, 14, 11, 0, 32, 1, 0, None) \
  B(word12, 15, 12, 0, 32, 1, 0, None) \
  B(word13, 16, 13, 0, 32, 1, 0, None) \
  B(word20, 17, 20, 0, 32, 1, 0, None) \
  B(word21, 18, 21, 0, 32, 1, 0, None) \
  B(word22, 19, 22, 0, 32, 1, 0, None) \
  B(word23, 20, 23, 0, 32, 1, 0, None) \
  B(word24, 21, 24, 0, 32, 1, 0, None) \
  B(word25, 22, 25, 0, 32, 1, 0, None) \
  B(word26, 23, 26, 0, 32, 1, 0, None) \
  B(word27, 24, 27, 0, 32, 1, 0, None) \
  B(word28, 25, 28, 0, 32, 1, 0, None) \
  B(word29, 26, 29, 0, 32, 1, 0, None) \
  B(word30, 27, 30, 0, 32, 1, 0, None) \
  B(word31, 28, 31, 0, 32, 1, 0, None) \
  B(word32, 29, 32, 0, 32, 1, 0, None) \
  B(word33, 30, 33, 0, 32, 1, 0, None) \
  B(word34, 31, 34, 0, 32, 1, 0, None) \
  B(word35, 32, 35, 0, 32, 1, 0, None) \
  B(word36, 33, 36, 0, 32, 1, 0, None) \
  B(word37, 34, 37, 0, 32, 1, 0, None) \
  B(word38, 35, 38, 0, 32, 1, 0, None) \
  B(word39, 36, 39, 0, 32, 1, 0, None) \
  B(word40, 37, 40, 0, 32, 1, 0, None) \
  B(word41, 38, 41, 0, 32, 1, 0, None) \
  B(word42, 39, 42, 0, 32, 1, 0, None) \
  B(word43, 40, 43, 0, 32, 1, 0, None) \
  B(word44, 41, 44, 0, 32, 1, 0, None) \
  B(word45, 42, 45, 0, 32, 1, 0, None) \
  B(word46, 43, 46, 0, 32, 1, 0, None) \
  B(word47, 44, 47, 0, 32, 1, 0, None) \
  B(word48, 45, 48, 0, 32, 1, 0, None) \
  B(word49, 46, 49, 0, 32, 1, 0, None) \
  B(word50, 47, 50, 0, 32, 1, 0, None) \
  B(word51, 48, 51, 0, 32, 1, 0, None) \
  B(word52, 49, 52, 0, 32, 1, 0, None) \
  B(word53, 50, 53, 0, 32, 1, 0, None) \
  B(word54, 51, 54, 0, 32, 1, 0, None) \
  B(word55, 52, 55, 0, 32, 1, 0, None) \
  B(word56, 53, 56, 0, 32, 1, 0, None) \
  B(word57, 54, 57, 0, 32, 1, 0, None) \
  B(word58, 55, 58, 0, 32, 1, 0, None) \
  B(word59, 56, 59, 0, 32, 1, 0, None) \
  B(word60, 57, 60, 0, 32, 1, 0, None) \
  B(word61, 58, 61, 0, 32, 1, 0, None) \
  B(word62, 59, 62, 0, 32, 1, 0, None) \
  B(word63, 60, 63, 0, 32, 1, 0, None) \
  B(word64, 61, 64, 0, 32, 1, 0, None) \
  B(word65, 62, 65, 0, 32, 1, 0, None) \
  B(word14, 63, 14, 0, 32, 1, 0, None) \
  B(word15, 64, 15, 0, 32, 1, 0, None) \
  B(word16, 65, 16, 0, 32, 1, 0, None) \
  B(word17, 66, 17, 0, 32, 1, 0, None) \
  B(word18, 67, 18, 0, 32, 1, 0, None) \
  B(word19, 68, 19, 0, 32, 1, 0, None) \
  B(result0, 69, 66, 0, 2, 0, 0, None) \
  B(result1, 70, 66, 2, 2, 0, 0, None) \
  B(result2, 71, 66, 4, 2, 0, 0, None) \
  B(result3, 72, 66, 6, 2, 0, 0, None) \
  B(result4, 73, 66, 8, 2, 0, 0, None) \
  B(result5, 74, 66, 10, 2, 0, 0, None) \
  B(result6, 75, 66, 12, 2, 0, 0, None) \
  B(result7, 76, 66, 14, 2, 0, 0, None) \
  B(result8, 77, 66, 16, 2, 0, 0, None) \
  B(result9, 78, 66, 18, 2, 0, 0, None)

// In-game records: layouts and accessors only, never written as text.
#define GLACIER_GAME_HEADER(B, T) \
  B(awayFeatured, 0, 0, 0, 12, 0, 0, None) \
  B(homeFeatured, 0, 0, 12, 12, 0, 0, None) \
  B(awayTeam, 0, 0, 24, 6, 0, 0, None) \
  B(awayLeague, 0, 0, 30, 2, 0, 0, None) \
  B(awayGoalie, 0, 1, 0, 12, 0, 0, None) \
  B(homeGoalie, 0, 1, 12, 12, 0, 0, None) \
  B(homeTeam, 0, 1, 24, 6, 0, 0, None) \
  B(homeLeague, 0, 1, 30, 2, 0, 0, None) \
  B(period, 0, 2, 0, 6, 0, 0, None) \
  B(awayWins, 0, 2, 6, 4, 0, 0, None) \
  B(homeWins, 0, 2, 10, 4, 0, 0, None) \
  B(ties, 0, 2, 14, 4, 0, 0, None) \
  B(periodLengthCode, 0, 2, 18, 2, 0, 0, None) \
  B(matchKind, 0, 2, 20, 3, 0, 0, None) \
  B(awaySeries, 0, 2, 23, 4, 0, 0, None) \
  B(homeSeries, 0, 2, 27, 4, 0, 0, None)

// The four texts have the same capacities as in the team record and follow each other the same
// way, but each starts four bytes earlier (cityName at 4 and not 8), since there is only one word
// ahead of them.
#define GLACIER_GAME_TEAM(B, T) \
  B(teamId, 0, 0, 0, 6, 0, 0, None) \
  T(cityName, 0, 4, 20) \
  T(nickname, 0, 24, 17) \
  T(abbreviation, 0, 41, 4) \
  T(shortText, 0, 45, 11)

// Shared by game skaters and game goalies (words 0 to 14).
#define GLACIER_GAME_PLAYER_COMMON(B, T) \
  B(playerId, 0, 0, 0, 12, 0, 0, None) \
  B(secondNumber, 0, 0, 12, 12, 0, 0, None) \
  B(weight, 0, 0, 25, 7, 0, 0, None) \
  B(D1, 0, 1, 0, 7, 0, 0, None) \
  B(value25, 0, 1, 7, 7, 0, 0, None) \
  B(heightInches, 0, 1, 26, 4, 0, 0, None) \
  B(position, 0, 2, 0, 3, 0, 0, None) \
  B(value45, 0, 2, 3, 2, 0, 0, None) \
  B(heightFeet, 0, 2, 5, 1, 0, 0, None) \
  B(flag23, 0, 2, 6, 1, 0, 0, None) \
  B(handedness, 0, 2, 7, 1, 0, 0, None) \
  B(F3, 0, 2, 8, 1, 0, 0, None) \
  B(flag46, 0, 2, 9, 1, 0, 0, None) \
  B(home, 0, 2, 10, 1, 0, 0, None) \
  T(firstName, 0, 12, 20) \
  T(lastName, 0, 32, 20) \
  T(shortFirstName, 0, 52, 8)

// Fields are placed differently than in the skater master record, so a copy has to go field by
// field. heightFeet and weight carry offsets 5 and 100 in the master list but 0 here, so their
// descriptors don't treat the same bits alike. R1 and R7 fill gaps in word 1 of the shared part;
// D2 and D3 have no place here.
#define GLACIER_GAME_SKATER(B, T) \
  GLACIER_GAME_PLAYER_COMMON(B, T) \
  B(R1, 0, 1, 14, 6, 0, 40, None) \
  B(R7, 0, 1, 20, 6, 0, 40, None) \
  B(R2, 0, 15, 0, 6, 0, 40, None) \
  B(R3, 0, 15, 6, 6, 0, 40, None) \
  B(R4, 0, 15, 12, 6, 0, 40, None) \
  B(R5, 0, 15, 18, 6, 0, 40, None) \
  B(R6, 0, 15, 24, 6, 0, 40, None) \
  B(R8, 0, 16, 0, 6, 0, 40, None) \
  B(R9, 0, 16, 6, 6, 0, 40, None) \
  B(D4, 0, 16, 12, 7, 0, 0, None) \
  B(D5, 0, 16, 19, 7, 0, 0, None) \
  B(C1, 0, 16, 26, 2, 0, 0, None) \
  B(F1, 0, 16, 28, 1, 0, 0, None) \
  B(F2, 0, 16, 29, 1, 0, 0, None) \
  B(F4, 0, 16, 30, 1, 0, 0, None)

// The seven one-bit flags that the goalie master record names one by one form a single seven-bit
// field here. G1 and G6 take the bits that R1 and R7 have in a game skater.
#define GLACIER_GAME_GOALIE(B, T) \
  GLACIER_GAME_PLAYER_COMMON(B, T) \
  B(G1, 0, 1, 14, 6, 0, 40, None) \
  B(G6, 0, 1, 20, 6, 0, 40, None) \
  B(G2, 0, 15, 0, 6, 0, 40, None) \
  B(G3, 0, 15, 6, 6, 0, 40, None) \
  B(G4, 0, 15, 12, 6, 0, 40, None) \
  B(G5, 0, 15, 18, 6, 0, 40, None) \
  B(goalieStyle, 0, 15, 24, 2, 0, 0, None) \
  B(goalieFlags, 0, 16, 0, 7, 0, 0, None)

// A rank is twelve bits wide, as wide as a player id, so it can number as many players as there
// are ids. points, shootingPercent and pointsPerGame have a rank but no value field:
// GameSkaterHistory computes those values.
#define GLACIER_GAME_SKATER_HISTORY(B, T) \
  B(playerId, 0, 5, 12, 12, 0, 0, None) \
  B(games, 0, 3, 24, 7, 0, 0, None) \
  B(goals, 0, 2, 21, 6, 0, 0, None) \
  B(assists, 0, 0, 24, 8, 0, 0, None) \
  B(plusMinus, 0, 4, 24, 7, 1, 0, None) \
  B(number5, 0, 2, 12, 9, 0, 0, None) \
  B(number6, 0, 2, 27, 5, 0, 0, None) \
  B(number7, 0, 1, 24, 4, 0, 0, None) \
  B(number8, 0, 1, 28, 4, 0, 0, None) \
  B(shots, 0, 6, 0, 9, 0, 0, None) \
  B(gamesRank, 0, 0, 0, 12, 0, 0, None) \
  B(goalsRank, 0, 0, 12, 12, 0, 0, None) \
  B(assistsRank, 0, 1, 0, 12, 0, 0, None) \
  B(plusMinusRank, 0, 1, 12, 12, 0, 0, None) \
  B(number5Rank, 0, 2, 0, 12, 0, 0, None) \
  B(number6Rank, 0, 3, 0, 12, 0, 0, None) \
  B(number7Rank, 0, 3, 12, 12, 0, 0, None) \
  B(number8Rank, 0, 4, 0, 12, 0, 0, None) \
  B(shotsRank, 0, 4, 12, 12, 0, 0, None) \
  B(pointsRank, 0, 5, 0, 12, 0, 0, None) \
  B(shootingPercentRank, 0, 6, 9, 12, 0, 0, None) \
  B(pointsPerGameRank, 0, 7, 0, 12, 0, 0, None)

// The ranks of saves, goals-against average and save percentage belong to figures that
// GameGoalieHistory computes; the other ranks each have a stored value beside them.
#define GLACIER_GAME_GOALIE_HISTORY(B, T) \
  B(playerId, 0, 6, 12, 12, 0, 0, None) \
  B(number2, 0, 0, 25, 7, 0, 0, None) \
  B(minutes, 0, 0, 0, 13, 0, 0, None) \
  B(number4, 0, 4, 24, 7, 0, 0, None) \
  B(number5, 0, 2, 24, 7, 0, 0, None) \
  B(number6, 0, 3, 24, 7, 0, 0, None) \
  B(number7, 0, 5, 24, 4, 0, 0, None) \
  B(shotsAgainst, 0, 6, 0, 12, 0, 0, None) \
  B(goalsAgainst, 0, 1, 24, 8, 0, 0, None) \
  B(number2Rank, 0, 0, 13, 12, 0, 0, None) \
  B(minutesRank, 0, 1, 0, 12, 0, 0, None) \
  B(number4Rank, 0, 1, 12, 12, 0, 0, None) \
  B(number5Rank, 0, 2, 0, 12, 0, 0, None) \
  B(number6Rank, 0, 2, 12, 12, 0, 0, None) \
  B(number7Rank, 0, 3, 0, 12, 0, 0, None) \
  B(shotsAgainstRank, 0, 3, 12, 12, 0, 0, None) \
  B(goalsAgainstRank, 0, 4, 0, 12, 0, 0, None) \
  B(savesRank, 0, 4, 12, 12, 0, 0, None) \
  B(goalsAgainstAverageRank, 0, 5, 0, 12, 0, 0, None) \
  B(savePercentageRank, 0, 5, 12, 12, 0, 0, None)

// Widths differ a lot, and a counter that outgrows its field wraps under Add: shotsOffFrame and
// injuries have four bits (0 to 15), while hits and passes have twelve. Times are split into a
// minutes field and a seconds field, not always in the same word, so both parts have to be written
// together.
#define GLACIER_TEAM_GAME_STATS(B, T) \
  B(passesCompleted, 0, 0, 0, 12, 0, 0, None) \
  B(passesNotCompleted, 0, 0, 12, 12, 0, 0, None) \
  B(teamId, 0, 0, 24, 6, 0, 0, None) \
  B(lastShotPeriod, 0, 0, 30, 2, 0, 0, None) \
  B(passesIntercepted, 0, 1, 0, 12, 0, 0, None) \
  B(hits, 0, 1, 12, 12, 0, 0, None) \
  B(majorPenalties, 0, 1, 24, 6, 0, 0, None) \
  B(lastInterceptionPeriod, 0, 1, 30, 2, 0, 0, None) \
  B(overtimeShots, 0, 2, 0, 10, 0, 0, None) \
  B(faceoffsWon, 0, 2, 10, 9, 0, 0, None) \
  B(faceoffsLost, 0, 2, 19, 9, 0, 0, None) \
  B(shotsOffFrame, 0, 2, 28, 4, 0, 0, None) \
  B(goals, 0, 3, 0, 7, 0, 0, None) \
  B(period1Shots, 0, 3, 7, 7, 0, 0, None) \
  B(period2Shots, 0, 3, 14, 7, 0, 0, None) \
  B(period3Shots, 0, 3, 21, 7, 0, 0, None) \
  B(injuries, 0, 3, 28, 4, 0, 0, None) \
  B(shotsBlocked, 0, 4, 0, 7, 0, 0, None) \
  B(attackZoneMinutes, 0, 4, 7, 7, 0, 0, None) \
  B(possessionMinutes, 0, 4, 14, 7, 0, 0, None) \
  B(minorPenalties, 0, 4, 21, 6, 0, 0, None) \
  B(lastInterceptionMinute, 0, 4, 27, 5, 0, 0, None) \
  B(attackZoneSeconds, 0, 5, 0, 6, 0, 0, None) \
  B(possessionSeconds, 0, 5, 6, 6, 0, 0, None) \
  B(lastShotMinute, 0, 5, 12, 5, 0, 0, None) \
  B(powerPlayGoals, 0, 5, 17, 5, 0, 0, None) \
  B(powerPlayOpportunities, 0, 5, 22, 5, 0, 0, None) \
  B(shortHandedGoals, 0, 5, 27, 5, 0, 0, None) \
  B(lastShotSecond, 0, 6, 0, 6, 0, 0, None) \
  B(lastInterceptionSecond, 0, 6, 6, 6, 0, 0, None) \
  B(oneTimerGoals, 0, 6, 12, 5, 0, 0, None) \
  B(oneTimersMissed, 0, 6, 17, 5, 0, 0, None) \
  B(breakawaysMissed, 0, 6, 22, 5, 0, 0, None) \
  B(breakawayGoals, 0, 6, 27, 5, 0, 0, None) \
  B(penaltyShotsMissed, 0, 7, 0, 5, 0, 0, None) \
  B(penaltyShotGoals, 0, 7, 5, 5, 0, 0, None) \
  B(powerPlayShots, 0, 7, 10, 5, 0, 0, None) \
  B(currentPowerPlayShots, 0, 7, 15, 4, 0, 0, None) \
  B(powerPlayEnded, 0, 7, 19, 1, 0, 0, None)

// A shift's start is kept as period, minute and second, in words 0 and 1, next to the running ice
// time in seconds. Fourteen bits of seconds reach 16383, about 273 minutes. plusMinus has six
// signed bits, -32 to 31, which is narrower than in the season line.
#define GLACIER_SKATER_GAME_LINE(B, T) \
  B(iceSeconds, 0, 0, 0, 14, 0, 0, None) \
  B(shiftStartPeriod, 0, 0, 14, 5, 0, 0, None) \
  B(shiftStartMinute, 0, 0, 19, 5, 0, 0, None) \
  B(powerPlayGoals, 0, 0, 24, 4, 0, 0, None) \
  B(powerPlayAssists, 0, 0, 28, 4, 0, 0, None) \
  B(playerId, 0, 1, 0, 12, 0, 0, None) \
  B(shots, 0, 1, 12, 7, 0, 0, None) \
  B(hitsGiven, 0, 1, 19, 7, 0, 0, None) \
  B(shiftStartSecond, 0, 1, 26, 6, 0, 0, None) \
  B(hitsTaken, 0, 2, 0, 7, 0, 0, None) \
  B(minorPenalties, 0, 2, 7, 5, 0, 0, None) \
  B(fightsWon, 0, 2, 12, 4, 0, 0, None) \
  B(fightsLost, 0, 2, 16, 4, 0, 0, None) \
  B(fightsDrawn, 0, 2, 20, 4, 0, 0, None) \
  B(oneTimerGoals, 0, 2, 24, 4, 0, 0, None) \
  B(oneTimersMissed, 0, 2, 28, 4, 0, 0, None) \
  B(breakawayGoals, 0, 3, 0, 4, 0, 0, None) \
  B(breakawaysMissed, 0, 3, 4, 4, 0, 0, None) \
  B(penaltyShotGoals, 0, 3, 8, 4, 0, 0, None) \
  B(penaltyShotsMissed, 0, 3, 12, 4, 0, 0, None) \
  B(shortHandedGoals, 0, 3, 16, 4, 0, 0, None) \
  B(shortHandedAssists, 0, 3, 20, 4, 0, 0, None) \
  B(shotsOffFrame, 0, 3, 24, 4, 0, 0, None) \
  B(plusMinus, 0, 4, 0, 6, 1, 0, None) \
  B(evenAssists, 0, 4, 6, 5, 0, 0, None) \
  B(evenGoals, 0, 4, 11, 5, 0, 0, None) \
  B(faceoffsWon, 0, 4, 16, 5, 0, 0, None) \
  B(faceoffsLost, 0, 4, 21, 5, 0, 0, None)

// The three parts of the shift start lie in three different words (period in 1, minute in 2,
// second in 0). regulationUnits is in blocks of five minutes and four bits wide, so it reaches 75
// minutes at most.
#define GLACIER_GOALIE_GAME_LINE(B, T) \
  B(secondsPlayed, 0, 0, 0, 14, 0, 0, None) \
  B(playerId, 0, 0, 14, 12, 0, 0, None) \
  B(shiftStartSecond, 0, 0, 26, 6, 0, 0, None) \
  B(shotsFaced, 0, 1, 0, 9, 0, 0, None) \
  B(goalsAgainst, 0, 1, 9, 7, 0, 0, None) \
  B(goals, 0, 1, 16, 5, 0, 0, None) \
  B(assists, 0, 1, 21, 5, 0, 0, None) \
  B(shiftStartPeriod, 0, 1, 26, 5, 0, 0, None) \
  B(goalsForInNet, 0, 2, 0, 7, 0, 0, None) \
  B(shiftStartMinute, 0, 2, 7, 5, 0, 0, None) \
  B(regulationUnits, 0, 2, 12, 4, 0, 0, None)

// The line carries a four-character name and no player id, and the name fills word 0. Some
// counters are narrow: fightsDrawn and penaltyShotGoals have three bits and hold 0 to 7.
#define GLACIER_USER_GAME_LINE(B, T) \
  T(userName, 0, 0, 4) \
  B(shots, 0, 1, 0, 8, 0, 0, None) \
  B(hitsGiven, 0, 1, 8, 8, 0, 0, None) \
  B(hitsTaken, 0, 1, 16, 8, 0, 0, None) \
  B(powerPlayGoals, 0, 1, 24, 5, 0, 0, None) \
  B(fightsDrawn, 0, 1, 29, 3, 0, 0, None) \
  B(faceoffsWon, 0, 2, 0, 7, 0, 0, None) \
  B(faceoffsLost, 0, 2, 7, 7, 0, 0, None) \
  B(plusMinus, 0, 2, 14, 7, 1, 0, None) \
  B(minorPenalties, 0, 2, 21, 6, 0, 0, None) \
  B(powerPlayAssists, 0, 2, 27, 5, 0, 0, None) \
  B(oneTimersMissed, 0, 3, 0, 6, 0, 0, None) \
  B(evenGoals, 0, 3, 6, 6, 0, 0, None) \
  B(evenAssists, 0, 3, 12, 6, 0, 0, None) \
  B(shortHandedGoals, 0, 3, 18, 5, 0, 0, None) \
  B(shortHandedAssists, 0, 3, 23, 5, 0, 0, None) \
  B(fightsLost, 0, 3, 28, 4, 0, 0, None) \
  B(breakawaysMissed, 0, 4, 0, 5, 0, 0, None) \
  B(penaltyShotsMissed, 0, 4, 5, 5, 0, 0, None) \
  B(oneTimerGoals, 0, 4, 10, 5, 0, 0, None) \
  B(shotsOffFrame, 0, 4, 15, 5, 0, 0, None) \
  B(fightsWon, 0, 4, 20, 5, 0, 0, None) \
  B(breakawayGoals, 0, 4, 25, 4, 0, 0, None) \
  B(penaltyShotGoals, 0, 4, 29, 3, 0, 0, None)

// The scorer can be a goalie, so there are two scorer ids and a flag, scorerIsGoalie, beside the
// goalie scored on. The period has only two bits, so four different values can be told apart.
#define GLACIER_GOAL_LOG_ENTRY(B, T) \
  B(scorerId, 0, 0, 0, 12, 0, 0, None) \
  B(scoringGoalieId, 0, 0, 12, 12, 0, 0, None) \
  B(controller, 0, 0, 24, 5, 0, 0, None) \
  B(periodBits, 0, 0, 29, 2, 0, 0, None) \
  B(side, 0, 0, 31, 1, 0, 0, None) \
  B(defendingGoalieId, 0, 1, 0, 12, 0, 0, None) \
  B(second, 0, 1, 12, 6, 0, 0, None) \
  B(minute, 0, 1, 18, 5, 0, 0, None) \
  B(scorerIsGoalie, 0, 1, 23, 1, 0, 0, None)

// Everything fits in one word, with bit 31 left over. The player's id starts at bit 1, behind the
// one-bit side.
#define GLACIER_GAME_INJURY(B, T) \
  B(side, 0, 0, 0, 1, 0, 0, None) \
  B(playerId, 0, 0, 1, 12, 0, 0, None) \
  B(injuryCode, 0, 0, 13, 8, 0, 0, None) \
  B(length, 0, 0, 21, 8, 0, 0, None) \
  B(kind, 0, 0, 29, 2, 0, 0, None)

// Standings: every count recomputed from the schedule. Bits 28-31 of words 6 to 10
// and 30-31 of word 11 belong to no field.
#define GLACIER_TEAM_SEASON_STATS(B, T) \
  B(goalsFor, 0, 0, 0, 10, 0, 0, None) \
  B(goalsAgainst, 0, 0, 10, 10, 0, 0, None) \
  B(teamId, 0, 0, 20, 6, 0, 0, None) \
  B(homeWins, 0, 0, 26, 6, 0, 0, None) \
  B(streakLength, 0, 1, 0, 7, 0, 0, None) \
  B(overtimeWins, 0, 1, 7, 7, 0, 0, None) \
  B(overtimeLosses, 0, 1, 14, 7, 0, 0, None) \
  B(overtimeTies, 0, 1, 21, 7, 0, 0, None) \
  B(lastTenWins, 0, 1, 28, 4, 0, 0, None) \
  B(leadAfter1Wins, 0, 2, 0, 7, 0, 0, None) \
  B(leadAfter1Losses, 0, 2, 7, 7, 0, 0, None) \
  B(leadAfter1Ties, 0, 2, 14, 7, 0, 0, None) \
  B(leadAfter2Wins, 0, 2, 21, 7, 0, 0, None) \
  B(lastTenLosses, 0, 2, 28, 4, 0, 0, None) \
  B(leadAfter2Losses, 0, 3, 0, 7, 0, 0, None) \
  B(leadAfter2Ties, 0, 3, 7, 7, 0, 0, None) \
  B(trailAfter1Wins, 0, 3, 14, 7, 0, 0, None) \
  B(trailAfter1Losses, 0, 3, 21, 7, 0, 0, None) \
  B(lastTenTies, 0, 3, 28, 4, 0, 0, None) \
  B(trailAfter1Ties, 0, 4, 0, 7, 0, 0, None) \
  B(trailAfter2Wins, 0, 4, 7, 7, 0, 0, None) \
  B(homeLosses, 0, 4, 14, 6, 0, 0, None) \
  B(homeTies, 0, 4, 20, 6, 0, 0, None) \
  B(awayTies, 0, 4, 26, 6, 0, 0, None) \
  B(trailAfter2Losses, 0, 5, 0, 7, 0, 0, None) \
  B(trailAfter2Ties, 0, 5, 7, 7, 0, 0, None) \
  B(conferenceWins, 0, 5, 14, 6, 0, 0, None) \
  B(conferenceLosses, 0, 5, 20, 6, 0, 0, None) \
  B(conferenceTies, 0, 5, 26, 6, 0, 0, None) \
  B(levelAfter1Wins, 0, 6, 0, 7, 0, 0, None) \
  B(levelAfter1Losses, 0, 6, 7, 7, 0, 0, None) \
  B(levelAfter1Ties, 0, 6, 14, 7, 0, 0, None) \
  B(levelAfter2Wins, 0, 6, 21, 7, 0, 0, None) \
  B(levelAfter2Losses, 0, 7, 0, 7, 0, 0, None) \
  B(levelAfter2Ties, 0, 7, 7, 7, 0, 0, None) \
  B(scoredFirstWins, 0, 7, 14, 7, 0, 0, None) \
  B(scoredFirstLosses, 0, 7, 21, 7, 0, 0, None) \
  B(scoredFirstTies, 0, 8, 0, 7, 0, 0, None) \
  B(opponentFirstWins, 0, 8, 7, 7, 0, 0, None) \
  B(opponentFirstLosses, 0, 8, 14, 7, 0, 0, None) \
  B(opponentFirstTies, 0, 8, 21, 7, 0, 0, None) \
  B(winsVsWinning, 0, 9, 0, 7, 0, 0, None) \
  B(lossesVsWinning, 0, 9, 7, 7, 0, 0, None) \
  B(tiesVsWinning, 0, 9, 14, 7, 0, 0, None) \
  B(winsVsLosing, 0, 9, 21, 7, 0, 0, None) \
  B(lossesVsLosing, 0, 10, 0, 7, 0, 0, None) \
  B(tiesVsLosing, 0, 10, 7, 7, 0, 0, None) \
  B(longestWinStreak, 0, 10, 14, 7, 0, 0, None) \
  B(longestLossStreak, 0, 10, 21, 7, 0, 0, None) \
  B(longestUnbeatenStreak, 0, 11, 0, 7, 0, 0, None) \
  B(longestWinlessStreak, 0, 11, 7, 7, 0, 0, None) \
  B(awayWins, 0, 11, 14, 7, 0, 0, None) \
  B(awayLosses, 0, 11, 21, 7, 0, 0, None) \
  B(streakKind, 0, 11, 28, 2, 0, 0, None)
// clang-format on

#define GLACIER_FIELD_ENUM_B(name, ...) name,
// Both enum macros keep the name and drop the rest, so number fields and text fields share one
// numbering in list order.
#define GLACIER_FIELD_ENUM_T(name, ...) name,
// Changes the word number into a byte place (word 34 becomes byte 136); the parentheses keep a
// word given as an expression whole. The last argument is pasted onto k, so a list entry of Times5
// needs a FieldSpecial named kTimes5.
#define GLACIER_FIELD_DESC_B(name, line, word, bit, width, isSigned, offset, special)          \
  FieldDesc{#name, line, (word) * 4, bit, width, (isSigned) ? FieldKind::kSigned : FieldKind::kBits, \
            offset, FieldSpecial::k##special},
// A text puts its byte place where a number field has word * 4, and its capacity in the width
// slot. So width means bytes for a text and bits for the other kinds, and code that walks the
// descriptors has to look at the kind first.
#define GLACIER_FIELD_DESC_T(name, line, byte, capacity) \
  FieldDesc{#name, line, byte, 0, capacity, FieldKind::kText, 0, FieldSpecial::kNone},

constexpr std::uint8_t CountLineFields(std::span<const FieldDesc> fields) {
  // Eight bits are enough for 255 line fields; the longest list here, the user profile, has 78.
  std::uint8_t n = 0;
  for (const FieldDesc& f : fields) n += f.line != 0 ? 1 : 0;
  return n;
}

// The packed bytes of one record plus typed access through its descriptors.
template <class Desc>
struct PackedRecord : Desc {
  using Field = typename Desc::Field;
  // The only data an object has; the rest is static. A variable declared without an initializer
  // leaves these bytes unset, so use {} for a record that should start at zero.
  std::uint8_t bytes[Desc::kSize];

  // f must be a real field: kFieldCount is one past the end of the table.
  static const FieldDesc& Describe(Field f) { return Desc::kFields[f]; }
  // Line transforms are not part of this value: a Times5 field comes back in its stored units,
  // which is why the derived kinds multiply by five themselves.
  std::int32_t Get(Field f) const { return GetField(bytes, Desc::kFields[f]); }
  void Set(Field f, std::int32_t v) { SetField(bytes, Desc::kFields[f], v); }
  // Returns the field's bits as an unsigned number. For a signed field that differs from Get: a
  // two-bit lead of -1 comes back as 3, which is the form ScheduleRecord's lead constants use.
  std::uint32_t GetRaw(Field f) const { return GetRawBits(bytes, Desc::kFields[f]); }
  void SetRaw(Field f, std::uint32_t v) { SetRawBits(bytes, Desc::kFields[f], v); }
  // A string_view owns no characters, so don't keep it beyond the record's life or across a change
  // to its bytes.
  std::string_view Text(Field f) const { return GetText(bytes, Desc::kFields[f]); }
  // The namespace has to be spelled out: inside the class the member SetText hides the free
  // function of the same name, and the call would not compile without it.
  void SetText(Field f, std::string_view s) { league::SetText(bytes, Desc::kFields[f], s); }
  // Adds to a counter, wrapping inside its width (signed fields stay signed).
  void Add(Field f, std::int32_t delta) {
    // The sum is made in unsigned arithmetic, since signed overflow would be undefined for the
    // 32-bit fields. Set then keeps what fits the field: a four-bit counter at 15 plus 1 makes 16,
    // which is stored as 0.
    Set(f, static_cast<std::int32_t>(static_cast<std::uint32_t>(Get(f)) + static_cast<std::uint32_t>(delta)));
  }
  // One constant per record kind, built at compile time from the same table that Get and Set use,
  // so code that handles records by layout and code that uses typed fields can't disagree about
  // places.
  static constexpr RecordLayout kLayout{Desc::kTableId, Desc::kSize, Desc::kName, Desc::kFields,
                                        CountLineFields(Desc::kFields)};
};

// Expands LIST twice, once into enumerators and once into descriptors, which keeps the two in the
// same order. The enum is unscoped and the struct becomes a base class, so a derived record can
// write Get(shots) with no prefix. Size is in bytes and is given by hand; it must cover the last
// word used, as SkaterRecord's word 36 needs 37 * 4 = 148.
#define GLACIER_RECORD_DESC(Type, Size, Id, LIST)                                             \
  struct Type##Desc {                                                                         \
    enum Field : std::uint16_t { LIST(GLACIER_FIELD_ENUM_B, GLACIER_FIELD_ENUM_T) kFieldCount }; \
    static constexpr std::uint16_t kSize = Size;                                              \
    static constexpr std::uint16_t kTableId = Id;                                             \
    static constexpr const char* kName = #Type;                                               \
    static constexpr FieldDesc kFields[] = {LIST(GLACIER_FIELD_DESC_B, GLACIER_FIELD_DESC_T)}; \
  };

// The third argument is the table id. Ids run from 0 to 26 and then 28, 29, 37 and 39 to 43, so
// they can't be used as a dense index. Conference and division definitions use one list but have
// different ids, which makes them separate types.
GLACIER_RECORD_DESC(SkaterSeasonLine, 20, 0, GLACIER_SKATER_SEASON_LINE)
GLACIER_RECORD_DESC(SkaterRecord, 148, 1, GLACIER_SKATER_RECORD)
GLACIER_RECORD_DESC(GameSkater, 68, 2, GLACIER_GAME_SKATER)
GLACIER_RECORD_DESC(GameSkaterHistory, 32, 3, GLACIER_GAME_SKATER_HISTORY)
GLACIER_RECORD_DESC(GoalieSeasonLine, 16, 4, GLACIER_GOALIE_SEASON_LINE)
GLACIER_RECORD_DESC(GoalieRecord, 144, 5, GLACIER_GOALIE_RECORD)
GLACIER_RECORD_DESC(GameGoalie, 68, 6, GLACIER_GAME_GOALIE)
GLACIER_RECORD_DESC(GameGoalieHistory, 28, 7, GLACIER_GAME_GOALIE_HISTORY)
GLACIER_RECORD_DESC(TeamSpecialTeams, 12, 8, GLACIER_TEAM_SPECIAL_TEAMS)
GLACIER_RECORD_DESC(TeamSeasonStats, 48, 9, GLACIER_TEAM_SEASON_STATS)
GLACIER_RECORD_DESC(TeamRecord, 60, 10, GLACIER_TEAM_RECORD)
GLACIER_RECORD_DESC(GameTeam, 56, 11, GLACIER_GAME_TEAM)
GLACIER_RECORD_DESC(TeamHistoryLine, 48, 12, GLACIER_TEAM_HISTORY_LINE)
GLACIER_RECORD_DESC(CoachRecord, 16, 13, GLACIER_COACH_RECORD)
GLACIER_RECORD_DESC(SkaterGameLine, 20, 14, GLACIER_SKATER_GAME_LINE)
GLACIER_RECORD_DESC(GoalieGameLine, 12, 15, GLACIER_GOALIE_GAME_LINE)
GLACIER_RECORD_DESC(TeamGameStats, 32, 16, GLACIER_TEAM_GAME_STATS)
GLACIER_RECORD_DESC(UserGameLine, 20, 17, GLACIER_USER_GAME_LINE)
GLACIER_RECORD_DESC(SeasonInjury, 8, 18, GLACIER_SEASON_INJURY)
GLACIER_RECORD_DESC(LineSlot, 4, 19, GLACIER_LINE_SLOT)
GLACIER_RECORD_DESC(RosterSlot, 4, 20, GLACIER_ROSTER_SLOT)
GLACIER_RECORD_DESC(ScheduleRecord, 8, 21, GLACIER_SCHEDULE_RECORD)
GLACIER_RECORD_DESC(LocationRecord, 72, 22, GLACIER_LOCATION_RECORD)
GLACIER_RECORD_DESC(SeasonHeader, 60, 23, GLACIER_SEASON_HEADER)
GLACIER_RECORD_DESC(LeagueDef, 20, 24, GLACIER_LEAGUE_DEF)
GLACIER_RECORD_DESC(ConferenceDef, 20, 25, GLACIER_STRUCTURE_DEF)
GLACIER_RECORD_DESC(DivisionDef, 20, 26, GLACIER_STRUCTURE_DEF)
GLACIER_RECORD_DESC(GameHeader, 12, 28, GLACIER_GAME_HEADER)
GLACIER_RECORD_DESC(GoalLogEntry, 8, 29, GLACIER_GOAL_LOG_ENTRY)
GLACIER_RECORD_DESC(GameInjury, 4, 37, GLACIER_GAME_INJURY)
GLACIER_RECORD_DESC(UserProfile, 276, 39, GLACIER_USER_PROFILE)
GLACIER_RECORD_DESC(SkaterHistoryLine, 12, 40, GLACIER_SKATER_HISTORY_LINE)
GLACIER_RECORD_DESC(GoalieHistoryLine, 12, 41, GLACIER_GOALIE_HISTORY_LINE)
GLACIER_RECORD_DESC(HeadToHeadRecord, 12, 42, GLACIER_HEAD_TO_HEAD)
GLACIER_RECORD_DESC(RivalryRecord, 4, 43, GLACIER_RIVALRY)

// The record kinds. Computed statistics live on the kinds that have them.
// A rate: 0 when its divisor is 0.
inline float Rate(float numerator, float divisor) { return divisor == 0.0f ? 0.0f : numerator / divisor; }

// The per-situation counters are the source; each total below is built from them, so correcting
// one counter corrects each figure that depends on it.
struct SkaterSeasonLine : PackedRecord<SkaterSeasonLineDesc> {
  // A goal is counted in exactly one of three situations, so the sum counts nothing twice as long
  // as the writer adds to a single counter per goal. gameWinningGoals is an extra mark on a goal
  // and is left out.
  int Goals() const { return Get(evenGoals) + Get(powerPlayGoals) + Get(shortHandedGoals); }
  int Assists() const { return Get(evenAssists) + Get(powerPlayAssists) + Get(shortHandedAssists); }
  int Points() const { return Goals() + Assists(); }
  // One-timers taken, scored or missed; it is the divisor of Field6Percent.
  int SumFields5And6() const { return Get(oneTimersMissed) + Get(oneTimerGoals); }
  int FaceoffsTaken() const { return Get(faceoffsWon) + Get(faceoffsLost); }
  // Each fight counts as one major, whatever its outcome; there is no separate counter for majors
  // in this record.
  int MajorPenalties() const { return Get(fightsWon) + Get(fightsLost) + Get(fightsDrawn); }
  // Five minutes per major and two per minor: 3 fights and 10 minors give 15 + 20 = 35.
  int PenaltyMinutes() const { return 5 * MajorPenalties() + 2 * Get(minorPenalties); }
  // Power-play points; SituationPointsB is the short-handed counterpart.
  int SituationPointsA() const { return Get(powerPlayGoals) + Get(powerPlayAssists); }
  int SituationPointsB() const { return Get(shortHandedGoals) + Get(shortHandedAssists); }
  float PointsPerGame() const { return Rate(static_cast<float>(Points()), static_cast<float>(Get(gamesPlayed))); }
  float ShotsPerGame() const { return Rate(static_cast<float>(Get(shots)), static_cast<float>(Get(gamesPlayed))); }
  // Goals in all situations over shots: 25 goals on 200 shots give 12.5. With no shots the result
  // is 0, so it can't be told from a player who shot and never scored.
  float ShootingPercent() const { return Rate(static_cast<float>(Goals()), static_cast<float>(Get(shots))) * 100.0f; }
  // Share of one-timers that scored.
  float Field6Percent() const {
    return Rate(static_cast<float>(Get(oneTimerGoals)), static_cast<float>(SumFields5And6())) * 100.0f;
  }
  // Share of faceoffs won.
  float Field7Percent() const {
    return Rate(static_cast<float>(Get(faceoffsWon)), static_cast<float>(FaceoffsTaken())) * 100.0f;
  }
  // Share of the player's points that came on the power play, 0 for a player with no points.
  float SituationPointsAPercent() const {
    return Rate(static_cast<float>(SituationPointsA()), static_cast<float>(Points())) * 100.0f;
  }
  float SituationPointsBPercent() const {
    return Rate(static_cast<float>(SituationPointsB()), static_cast<float>(Points())) * 100.0f;
  }
};
struct SkaterRecord : PackedRecord<SkaterRecordDesc> {};
struct GameSkater : PackedRecord<GameSkaterDesc> {
  // Bits 25-31 of word 0 := (stored master weight - 100) / 2 + 50, toward zero; bit 24
  // stays clear. A reader of bits 24-31 therefore gets the master's stored weight less
  // its low bit (stored 90 gives field 45 and reads back 90; 255 gives 127, read 254);
  // below 100 the division rounds toward zero, so an odd value reads one more (91 -> 92).
  void SetWeightFromStored(std::int32_t storedWeight) { Set(weight, (storedWeight - 100) / 2 + 50); }
  // Reads the word directly because bit 24 belongs to no field. Since the weight field starts at
  // bit 25, the result is twice its value while bit 24 is clear: a field of 45 reads as 90.
  std::int32_t WeightBits24To31() const { return static_cast<std::int32_t>((LoadWord(bytes) >> 24) & 0xFF); }
};
// Holds one player's past totals with his ranks; the three computed values below are the ones
// whose ranks are stored without a value beside them, apart from points per game needing games as
// its divisor.
struct GameSkaterHistory : PackedRecord<GameSkaterHistoryDesc> {
  int Points() const { return Get(goals) + Get(assists); }
  float ShootingPercent() const { return Rate(static_cast<float>(Get(goals)), static_cast<float>(Get(shots))) * 100.0f; }
  float PointsPerGame() const { return Rate(static_cast<float>(Points()), static_cast<float>(Get(games))); }
};
// Shots against and the averages are derived; only goals, saves, minutes and games are counted.
struct GoalieSeasonLine : PackedRecord<GoalieSeasonLineDesc> {
  int RegulationMinutes() const { return 5 * Get(regulationUnits); }
  // Each shot on the goalie ends as a save or a goal, so the two counters together give the shots.
  int ShotsAgainst() const { return Get(goalsAgainst) + Get(saves); }
  // A fraction from 0 to 1, not multiplied by 100 like the skater percentages: 900 saves and 100
  // goals against give 0.9.
  float SavePercentage() const { return Rate(static_cast<float>(Get(saves)), static_cast<float>(ShotsAgainst())); }
  // Games played divided by shutouts, so a lower value is better: 60 games with 4 shutouts give
  // 15. A goalie without a shutout gets 0, which sorts ahead of the best unless it is handled
  // apart.
  float Word0TopPerGame() const { return Rate(static_cast<float>(Get(gamesPlayed)), static_cast<float>(Get(shutouts))); }
  // Averages per full regulation game: the goalie's share of his games' regulation
  // minutes scales the games played.
  float GoalsAgainstAverage() const { return PerFullGame(Get(goalsAgainst)); }
  // The same scaling applied to the goals his own team scored while he was in net.
  float Word2MidAverage() const { return PerFullGame(Get(goalsForInNet)); }

 private:
  // With 3000 minutes played out of 3600 regulation minutes in 60 games, the share is 0.833 and
  // the games shrink to 50, so 125 goals give 2.5.
  float PerFullGame(int goals) const {
    // The regulation check has to come before the plain division that follows, which would
    // otherwise divide by zero. A games count of 0 passes this line and is caught by Rate.
    if (RegulationMinutes() == 0 || Get(minutesPlayed) == 0) return 0.0f;
    const float share = static_cast<float>(Get(minutesPlayed)) / static_cast<float>(RegulationMinutes());
    return Rate(static_cast<float>(goals), share * static_cast<float>(Get(gamesPlayed)));
  }
};
struct GoalieRecord : PackedRecord<GoalieRecordDesc> {};
struct GameGoalie : PackedRecord<GameGoalieDesc> {};
// Stores shots and goals against, and derives saves, the other way round from GoalieSeasonLine.
struct GameGoalieHistory : PackedRecord<GameGoalieHistoryDesc> {
  int Saves() const { return Get(shotsAgainst) - Get(goalsAgainst); }
  // Goals against per sixty minutes; 1/60 is the nearest 32-bit float.
  float GoalsAgainstAverage() const {
    // Minutes are turned into full games first: 3600 minutes make 60 games, so 150 goals against
    // give 2.5. This needs only the minutes, while the season line scales by its regulation
    // minutes.
    return Rate(static_cast<float>(Get(goalsAgainst)), static_cast<float>(Get(minutes)) * (1.0f / 60.0f));
  }
  float SavePercentage() const { return Rate(static_cast<float>(Saves()), static_cast<float>(Get(shotsAgainst))); }
};
// Road and home halves are summed before dividing, so the overall percentages weigh each half by
// its chances and are not the mean of the A and B figures.
struct TeamSpecialTeams : PackedRecord<TeamSpecialTeamsDesc> {
  int PowerPlayChances() const { return Get(homePowerPlayOpportunities) + Get(roadPowerPlayOpportunities); }
  int PowerPlayGoals() const { return Get(homePowerPlayGoals) + Get(roadPowerPlayGoals); }
  int TimesShortHanded() const { return Get(homeTimesShortHanded) + Get(roadTimesShortHanded); }
  int PowerPlayGoalsAgainst() const { return Get(homePowerPlayGoalsAgainst) + Get(roadPowerPlayGoalsAgainst); }
  float PowerPlayPercent() const { return Percent(PowerPlayGoals(), PowerPlayChances()); }
  // A on the road, B at home.
  float PowerPlayPercentA() const { return Percent(Get(roadPowerPlayGoals), Get(roadPowerPlayOpportunities)); }
  float PowerPlayPercentB() const { return Percent(Get(homePowerPlayGoals), Get(homePowerPlayOpportunities)); }
  // The arguments go in as times short-handed, then goals allowed; both are plain ints, so a swap
  // would compile.
  float PenaltyKillPercent() const { return KillPercent(TimesShortHanded(), PowerPlayGoalsAgainst()); }
  float PenaltyKillPercentA() const {
    return KillPercent(Get(roadTimesShortHanded), Get(roadPowerPlayGoalsAgainst));
  }
  float PenaltyKillPercentB() const {
    return KillPercent(Get(homeTimesShortHanded), Get(homePowerPlayGoalsAgainst));
  }

 private:
  static float Percent(int n, int d) { return Rate(static_cast<float>(n), static_cast<float>(d)) * 100.0f; }
  // Share of short-handed situations that passed without a goal: 50 situations with 8 goals
  // against give 84. A team that was never short-handed gets 0 and not 100.
  static float KillPercent(int shortHanded, int against) { return Percent(shortHanded - against, shortHanded); }
};
// Season totals come from the home and away counters alone. The splits by overtime, lead, first
// goal or opponent count the same games again, so they must not be added in.
struct TeamSeasonStats : PackedRecord<TeamSeasonStatsDesc> {
  int Wins() const { return Get(homeWins) + Get(awayWins); }
  int Losses() const { return Get(homeLosses) + Get(awayLosses); }
  int Ties() const { return Get(homeTies) + Get(awayTies); }
  int GamesPlayed() const { return Wins() + Losses() + Ties(); }
  // Two points for a win and one for a tie; a loss gives none, in overtime too. 40 wins, 30 losses
  // and 12 ties give 92.
  int Points() const { return 2 * Wins() + Ties(); }
  // A fraction, not a percentage.
  float PointsPercent() const {
    // Points over the most the games could give: 92 points in 82 games are 92 / 164, about 0.561.
    return Rate(static_cast<float>(Points()), static_cast<float>(2 * GamesPlayed()));
  }
  float GoalsForPerGame() const {
    return Rate(static_cast<float>(Get(goalsFor)), static_cast<float>(GamesPlayed()));
  }
  float GoalsAgainstPerGame() const {
    return Rate(static_cast<float>(Get(goalsAgainst)), static_cast<float>(GamesPlayed()));
  }
};
struct TeamRecord : PackedRecord<TeamRecordDesc> {};
struct GameTeam : PackedRecord<GameTeamDesc> {};
// Each total adds an A and a B counter. Goals for and against are stored whole, with no such
// split.
struct TeamHistoryLine : PackedRecord<TeamHistoryLineDesc> {
  int Wins() const { return Get(winsA) + Get(winsB); }
  int Losses() const { return Get(lossesA) + Get(lossesB); }
  int Ties() const { return Get(tiesA) + Get(tiesB); }
  int GamesPlayed() const { return Wins() + Losses() + Ties(); }
  int Points() const { return 2 * Wins() + Ties(); }
  float PointsPercent() const {
    return Rate(static_cast<float>(Points()), static_cast<float>(2 * GamesPlayed()));
  }
  int PowerPlayGoals() const { return Get(powerPlayGoalsA) + Get(powerPlayGoalsB); }
  int PowerPlayChances() const { return Get(powerPlayOpportunitiesA) + Get(powerPlayOpportunitiesB); }
  float PowerPlayPercent() const {
    return Rate(static_cast<float>(PowerPlayGoals()), static_cast<float>(PowerPlayChances())) * 100.0f;
  }
  int TimesShortHanded() const { return Get(timesShortHandedA) + Get(timesShortHandedB); }
  int PowerPlayGoalsAgainst() const { return Get(powerPlayGoalsAgainstA) + Get(powerPlayGoalsAgainstB); }
  // The goals allowed are taken from the situations before dividing, as in TeamSpecialTeams, and a
  // count of 0 again gives 0.
  float PenaltyKillPercent() const {
    return Rate(static_cast<float>(TimesShortHanded() - PowerPlayGoalsAgainst()),
                static_cast<float>(TimesShortHanded())) *
           100.0f;
  }
  float GoalsForPerGame() const {
    return Rate(static_cast<float>(Get(goalsFor)), static_cast<float>(GamesPlayed()));
  }
  float GoalsAgainstPerGame() const {
    return Rate(static_cast<float>(Get(goalsAgainst)), static_cast<float>(GamesPlayed()));
  }
};
struct CoachRecord : PackedRecord<CoachRecordDesc> {};
// The single-game form of the skater's season counters, with ice time, hits and shift start added;
// its totals follow the same rules as SkaterSeasonLine.
struct SkaterGameLine : PackedRecord<SkaterGameLineDesc> {
  int Goals() const { return Get(powerPlayGoals) + Get(evenGoals) + Get(shortHandedGoals); }
  int Assists() const { return Get(powerPlayAssists) + Get(shortHandedAssists) + Get(evenAssists); }
  int Points() const { return Goals() + Assists(); }
  int Fights() const { return Get(fightsWon) + Get(fightsLost) + Get(fightsDrawn); }
  int PenaltyMinutes() const { return 5 * Fights() + 2 * Get(minorPenalties); }
  // Rounds up to whole minutes: 60 seconds give 1, 61 give 2, and 0 stays 0.
  int MinutesOnIce() const { return (Get(iceSeconds) + 59) / 60; }
};
struct GoalieGameLine : PackedRecord<GoalieGameLineDesc> {
  // Saves have no counter in the game line, so shotsFaced must include the shots that went in.
  int Saves() const { return Get(shotsFaced) - Get(goalsAgainst); }
  int Points() const { return Get(goals) + Get(assists); }
  // A started minute counts in full, so even one second played gives 1 and makes the average below
  // defined.
  int MinutesPlayed() const { return (Get(secondsPlayed) + 59) / 60; }
  float SavePercentage() const { return Rate(static_cast<float>(Saves()), static_cast<float>(Get(shotsFaced))); }
  // Scales the goals to a full regulation length: 3 goals in 40 minutes with 12 units (60 minutes)
  // give 3 / (40 / 60) = 4.5.
  float GoalsAgainstAverage() const {
    const int regulation = 5 * Get(regulationUnits);
    // The division below doesn't go through Rate, so both zero cases have to leave here first.
    if (MinutesPlayed() == 0 || regulation == 0) return 0.0f;
    return static_cast<float>(Get(goalsAgainst)) /
           (static_cast<float>(MinutesPlayed()) / static_cast<float>(regulation));
  }
};
// Some shots are counted by period and the total is formed on reading, so a shot must be added to
// exactly one period counter.
struct TeamGameStats : PackedRecord<TeamGameStatsDesc> {
  // Shots on goal, the goals included.
  int Shots() const { return Get(overtimeShots) + Get(period1Shots) + Get(period2Shots) + Get(period3Shots); }
  // Goals over shots on goal; shotsOffFrame and shotsBlocked don't enter the divisor.
  float ShootingPercent() const { return Rate(static_cast<float>(Get(goals)), static_cast<float>(Shots())) * 100.0f; }
  int FaceoffsTaken() const { return Get(faceoffsWon) + Get(faceoffsLost); }
  float FaceoffPercent() const {
    return Rate(static_cast<float>(Get(faceoffsWon)), static_cast<float>(FaceoffsTaken())) * 100.0f;
  }
  // Majors are a stored counter here, where the skater lines derive them from fights.
  int PenaltyMinutes() const { return 5 * Get(majorPenalties) + 2 * Get(minorPenalties); }
  // Passes attempted, and the completed share of them.
  int CountersTotal() const { return Get(passesCompleted) + Get(passesNotCompleted) + Get(passesIntercepted); }
  // Intercepted passes are a third group beside completed and not completed, and count as
  // attempts: 60 completed, 25 not completed and 15 intercepted give 60 percent.
  float FirstCounterPercent() const {
    return Rate(static_cast<float>(Get(passesCompleted)), static_cast<float>(CountersTotal())) * 100.0f;
  }
  // One-timers, breakaways and penalty shots taken.
  int PairTotalA() const { return Get(oneTimerGoals) + Get(oneTimersMissed); }
  int PairTotalB() const { return Get(breakawaysMissed) + Get(breakawayGoals); }
  int PairTotalC() const { return Get(penaltyShotsMissed) + Get(penaltyShotGoals); }
  // Attacking-zone and possession time in seconds.
  int TimeA() const { return Get(attackZoneMinutes) * 60 + Get(attackZoneSeconds); }
  // Minutes and seconds are separate fields, so 12 and 34 give 754 seconds.
  int TimeB() const { return Get(possessionMinutes) * 60 + Get(possessionSeconds); }
};
struct UserGameLine : PackedRecord<UserGameLineDesc> {};
struct SeasonInjury : PackedRecord<SeasonInjuryDesc> {};
struct LineSlot : PackedRecord<LineSlotDesc> {};
struct RosterSlot : PackedRecord<RosterSlotDesc> {};
// The lead constants are raw bit patterns and match GetRaw; Get on the signed lead fields gives -1
// for the away team, which would never equal kAwayAhead.
struct ScheduleRecord : PackedRecord<ScheduleRecordDesc> {
  // Lead codes as stored: 0 level, 1 the home team ahead, 3 (the 2-bit -1) the away
  // team ahead.
  static constexpr std::uint32_t kLevel = 0, kHomeAhead = 1, kAwayAhead = 3;
  // Writes every field at once. Word 0 is rebuilt; word 1 keeps bits 10-31. The lead
  // codes are -1, 0 or 1; homeScoredFirst sets its bit only when it is 1; overtime
  // and played give their bit 0; needed 0 sets the not-needed bit.
  void Fill(int day, int awayTeam, int homeTeam, int awayGoals, int homeGoals, int leadAfter1, int leadAfter2,
            int homeScoredFirst, int overtime, int played, int needed);
  // 1 sets the home-scored-first bit, anything else clears it.
  void SetHomeScoredFirst(int flag) { Set(ScheduleRecordDesc::homeScoredFirst, flag == 1 ? 1 : 0); }
};
struct LocationRecord : PackedRecord<LocationRecordDesc> {};
// The 32 team-list bytes serve several views at once: entries from 0 on name the competing teams
// and line up with the bits of the user-team mask, while the seed lookups read fixed ranges of the
// same list. Moving an entry therefore changes who counts as a user team and how teams are seeded.
struct SeasonHeader : PackedRecord<SeasonHeaderDesc> {
  // Team-list entry i (0 to 31).
  int TeamAt(int i) const { return Get(static_cast<Field>(teamList0 + i)); }
  // The index is not checked: i must be 0 to 31, since teamList0 + 32 is past the last field. It
  // relies on the entries being consecutive in the enum.
  void SetTeamAt(int i, int team) { Set(static_cast<Field>(teamList0 + i), team); }
  // The competition's teams: the first 28 (season), 16 (playoff, tournament) or 2
  // (head-to-head) entries; 0 for any other game type.
  int CompetitionTeamCount() const;
  // The team is at entry i of the competition's entries and bit i of the user-team
  // mask is set.
  bool IsUserTeam(int team) const;
  // 1 to 8 for entries 0-7 and 8-15 (the two conferences' seeds); 0 when not found.
  int ConferenceSeed(int team) const;
  // 1 to 16 for entries 16-31 (the overall order); 0 when not found.
  int OverallSeed(int team) const;
};
struct LeagueDef : PackedRecord<LeagueDefDesc> {};
// Built from the same field list as DivisionDef, but a separate type with its own table id, so one
// can't be passed for the other by mistake.
struct ConferenceDef : PackedRecord<ConferenceDefDesc> {};
struct DivisionDef : PackedRecord<DivisionDefDesc> {};
struct GameHeader : PackedRecord<GameHeaderDesc> {};
struct GoalLogEntry : PackedRecord<GoalLogEntryDesc> {};
struct GameInjury : PackedRecord<GameInjuryDesc> {};
// The counters are plain numbered words, and the methods below fix what some of them are used for.
// Words 20 to 22 and 23 to 25 are two separate sets of wins, losses and ties, which the totals
// add.
struct UserProfile : PackedRecord<UserProfileDesc> {
  // Counter word n (0 to 65); 0 for any other n.
  std::int32_t Word(int n) const;
  // Words 14 to 19 stand last among the word enumerators, so a number can't be turned into a field
  // by adding it to word0 alone.
  void SetWord(int n, std::int32_t v);

  int SumCounters0And1() const { return Word(0) + Word(1); }
  int Wins() const { return Word(20) + Word(23); }
  int Losses() const { return Word(21) + Word(24); }
  int Ties() const { return Word(22) + Word(25); }
  int GamesPlayed() const { return Wins() + Losses() + Ties(); }
  // Word 2 divided by all games of both result sets, 0 before the first game.
  float ShotsPerGame() const { return Rate(static_cast<float>(Word(2)), static_cast<float>(GamesPlayed())); }
  // The first number in the name is the part and the second the whole: word 0 as a percentage of
  // word 2. The next two methods follow the same pattern.
  float Ratio0To2Percent() const { return Percent(Word(0), Word(2)); }
  float Ratio5To4Percent() const { return Percent(Word(5), Word(4)); }
  float Ratio7To6Percent() const { return Percent(Word(7), Word(6)); }
  // A fraction, not a percentage.
  float PointsPercent() const {
    // Ties count half a win: 10 wins, 5 losses and 5 ties give 25 / 40 = 0.625.
    return Rate(static_cast<float>(2 * Wins() + Ties()), static_cast<float>(2 * GamesPlayed()));
  }
  float Ratio55To54Percent() const { return Percent(Word(55), Word(54)); }
  // What is left of word 57 after taking off word 56, as a percentage of word 57: 40 and 10 give
  // 75. With word 57 at 0 the result is 0.
  float Remainder57Percent() const { return Percent(Word(57) - Word(56), Word(57)); }
  // Words 58 and 55 count for the user, words 56 and 59 against: with 4, 20, 15 and 2 the result
  // is 4 - 15 - 2 + 20 = 7. It can be negative.
  int SpecialTeamsGoalDifferential() const { return Word(58) - Word(56) - Word(59) + Word(55); }
  // Counts the wins among the ten stored results; the next two methods count losses (1) and ties
  // (2). Empty slots hold 0, so before ten games the three counts add up to less than ten.
  int Last10CountOf3() const { return Last10Count(3); }
  int Last10CountOf1() const { return Last10Count(1); }
  int Last10CountOf2() const { return Last10Count(2); }
  // Result i (0 oldest to 9 newest): 3 win, 1 loss, 2 tie, 0 none.
  int GetRecentResult(int i) const;
  // A slot is two bits wide, so code has to be 0 to 3. This sets one slot only; RecordResult is
  // the call that also keeps the streaks.
  void SetRecentResult(int i, int code);
  // Adds one result (3 win, 1 loss, 2 tie) to the current and longest streaks and
  // the last ten.
  void RecordResult(int code);

 private:
  static float Percent(int n, int d) { return Rate(static_cast<float>(n), static_cast<float>(d)) * 100.0f; }
  int Last10Count(int code) const;
};
// Holds the same ten values as GameSkaterHistory at the same widths but in other words and bits,
// and without ranks, so move them field by field and not as bytes. GoalieHistoryLine and
// GameGoalieHistory are related in the same way.
struct SkaterHistoryLine : PackedRecord<SkaterHistoryLineDesc> {};
struct GoalieHistoryLine : PackedRecord<GoalieHistoryLineDesc> {};
struct HeadToHeadRecord : PackedRecord<HeadToHeadRecordDesc> {};
struct RivalryRecord : PackedRecord<RivalryRecordDesc> {};

// The 20-byte league, conference and division records share their first two fields.
using StructureRecord = ConferenceDef;

}  // namespace league
