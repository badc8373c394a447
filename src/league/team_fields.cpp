/*
 * Ranks two teams against each other on one numbered statistic. CompareTeamField checks the id and
 * passes it to the special-teams or the standings comparison. Each of those first handles the ids
 * that need percentages, tie-breaks or a reversed order, and sends the remaining ids through a
 * lookup that turns an id into a plain integer. Where less is better, the operands are swapped
 * rather than the result negated. Nothing is stored between calls.
 */
#include "league/team_fields.h"

#include "core/sort.h"

namespace league {
namespace {

using core::CompareFloats;
using core::CompareInts;

// Keeps the first comparison that is not level, so nested calls read as main key, then tie-breaks.
// Both arguments are evaluated before the call, even when the first already decides.
int Then(int result, int next) { return result != 0 ? result : next; }

// Ids 49 to 56 are stored per venue, while 57 to 60 go through the record's own methods. Another
// id yields 0 for both teams and so compares level.
int SpecialTeamsValue(const TeamSpecialTeams& t, StatFieldId id) {
  using T = TeamSpecialTeams;
  switch (id) {
    case 49: return t.Get(T::roadPowerPlayOpportunities);
    case 50: return t.Get(T::homePowerPlayOpportunities);
    case 51: return t.Get(T::roadPowerPlayGoals);
    case 52: return t.Get(T::homePowerPlayGoals);
    case 53: return t.Get(T::roadTimesShortHanded);
    case 54: return t.Get(T::homeTimesShortHanded);
    case 55: return t.Get(T::roadPowerPlayGoalsAgainst);
    case 56: return t.Get(T::homePowerPlayGoalsAgainst);
    case 57: return t.PowerPlayChances();
    case 58: return t.PowerPlayGoals();
    case 59: return t.TimesShortHanded();
    case 60: return t.PowerPlayGoalsAgainst();
    default: return 0;
  }
}

int CompareSpecialTeams(const TeamSpecialTeams& a, const TeamSpecialTeams& b, StatFieldId id) {
  switch (id) {
    // At equal percentages more goals rank first, then fewer chances: with goals level too, 3
    // chances rank before 5, which is why b comes first in the last comparison.
    case 61:
      return Then(Then(CompareFloats(a.PowerPlayPercent(), b.PowerPlayPercent()),
                       CompareInts(a.PowerPlayGoals(), b.PowerPlayGoals())),
                  CompareInts(b.PowerPlayChances(), a.PowerPlayChances()));
    case 62: return CompareFloats(a.PowerPlayPercentA(), b.PowerPlayPercentA());
    case 63: return CompareFloats(a.PowerPlayPercentB(), b.PowerPlayPercentB());
    // The tie-breaks run opposite to those of id 61: fewer goals against first, then more times
    // short-handed.
    case 64:
      return Then(Then(CompareFloats(a.PenaltyKillPercent(), b.PenaltyKillPercent()),
                       CompareInts(b.PowerPlayGoalsAgainst(), a.PowerPlayGoalsAgainst())),
                  CompareInts(a.TimesShortHanded(), b.TimesShortHanded()));
    case 65: return CompareFloats(a.PenaltyKillPercentA(), b.PenaltyKillPercentA());
    case 66: return CompareFloats(a.PenaltyKillPercentB(), b.PenaltyKillPercentB());
    default: return CompareInts(SpecialTeamsValue(a, id), SpecialTeamsValue(b, id));
  }
}

// The standings field behind ids 67-124 that are plain counts (79, 113-124 included).
int SeasonValue(const TeamSeasonStats& s, StatFieldId id) {
  using S = TeamSeasonStats;
  // The position in this table is the id minus 67, so the order must not change: id 78 reads entry
  // 11, streakKind, and id 79 reads entry 12, streakLength.
  static constexpr S::Field kCounts[] = {
      S::goalsFor,          S::goalsAgainst,       S::homeWins,           S::homeLosses,
      S::homeTies,          S::awayWins,           S::awayLosses,         S::awayTies,
      S::lastTenWins,       S::lastTenLosses,      S::lastTenTies,        S::streakKind,
      S::streakLength,      S::overtimeWins,       S::overtimeLosses,     S::overtimeTies,
      S::leadAfter1Wins,    S::leadAfter1Losses,   S::leadAfter1Ties,     S::leadAfter2Wins,
      S::leadAfter2Losses,  S::leadAfter2Ties,     S::trailAfter1Wins,    S::trailAfter1Losses,
      S::trailAfter1Ties,   S::trailAfter2Wins,    S::trailAfter2Losses,  S::trailAfter2Ties,
      S::levelAfter1Wins,   S::levelAfter1Losses,  S::levelAfter1Ties,    S::levelAfter2Wins,
      S::levelAfter2Losses, S::levelAfter2Ties,    S::scoredFirstWins,    S::scoredFirstLosses,
      S::scoredFirstTies,   S::opponentFirstWins,  S::opponentFirstLosses, S::opponentFirstTies,
      S::winsVsWinning,     S::lossesVsWinning,    S::tiesVsWinning,      S::winsVsLosing,
      S::lossesVsLosing,    S::tiesVsLosing,       S::longestWinStreak,   S::longestLossStreak,
      S::longestUnbeatenStreak, S::longestWinlessStreak, S::conferenceWins, S::conferenceLosses,
      S::conferenceTies,
  };
  // Catches an added or dropped entry, since 53 are needed for ids 67 to 119; two swapped entries
  // would still pass.
  static_assert(sizeof kCounts / sizeof kCounts[0] == 119 - 67 + 1);
  if (id >= 67 && id <= 119) return s.Get(kCounts[id - 67]);
  switch (id) {
    case 120: return s.GamesPlayed();
    case 121: return s.Wins();
    case 122: return s.Losses();
    case 123: return s.Ties();
    case 124: return s.Points();
    default: return 0;
  }
}

int CompareSeason(const TeamSeasonStats& a, const TeamSeasonStats& b, StatFieldId id) {
  using S = TeamSeasonStats;
  switch (id) {
    case 68: return CompareInts(b.Get(S::goalsAgainst), a.Get(S::goalsAgainst));  // fewer first
    // The lower streak kind ranks first whatever the lengths. Within kinds 0 and 1 the longer
    // streak leads, so kind 0 at length 5 beats length 3. Above 1 the shorter leads, so kind 2 at
    // length 2 beats length 4.
    case 78: {
      const int kindA = a.Get(S::streakKind), kindB = b.Get(S::streakKind);
      if (kindA != kindB) return CompareInts(kindB, kindA);  // winning (0) first
      const int lengthA = a.Get(S::streakLength), lengthB = b.Get(S::streakLength);
      return kindA <= 1 ? CompareInts(lengthA, lengthB) : CompareInts(lengthB, lengthA);
    }
    case 125: return CompareFloats(a.PointsPercent(), b.PointsPercent());
    // At equal averages the larger goal total ranks first, 30 before 15, and then the lower team
    // id. Teams with different ids therefore never come out level here.
    case 126:
      return Then(Then(CompareFloats(a.GoalsForPerGame(), b.GoalsForPerGame()),
                       CompareInts(a.Get(S::goalsFor), b.Get(S::goalsFor))),
                  CompareInts(b.Get(S::teamId), a.Get(S::teamId)));
    // Average and total are both reversed, so at equal averages 10 goals against rank before 20.
    // The team id still breaks ties in the same direction as for id 126.
    case 127:
      return Then(Then(CompareFloats(b.GoalsAgainstPerGame(), a.GoalsAgainstPerGame()),
                       CompareInts(b.Get(S::goalsAgainst), a.Get(S::goalsAgainst))),
                  CompareInts(b.Get(S::teamId), a.Get(S::teamId)));
    default: return CompareInts(SeasonValue(a, id), SeasonValue(b, id));
  }
}

}  // namespace

int CompareTeamField(const TeamSpecialTeams& aSpecial, const TeamSeasonStats& aSeason,
                     const TeamSpecialTeams& bSpecial, const TeamSeasonStats& bSeason, StatFieldId id) {
  // Both pairs of records must be supplied for every id, though only the pair that the id selects
  // is read.
  if (id < kTeamFieldFirst || id > kTeamFieldLast) return 0;
  if (id <= kSpecialTeamsFieldLast) return CompareSpecialTeams(aSpecial, bSpecial, id);
  return CompareSeason(aSeason, bSeason, id);
}

}  // namespace league
