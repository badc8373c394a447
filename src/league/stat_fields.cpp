/*
 * Orders two statistics records by a numeric field id, for use as the comparison behind ranked
 * lists. A comparer reads the same figure from both records, through a switch or a method of the
 * record, and hands the pair to CompareInts, CompareFloats or CompareName. The larger figure ranks
 * first unless the operands are swapped or the result is negated. Then chains the tie-breaks, so a
 * later one counts only while the earlier ones are level. Nothing is stored between calls: a
 * result depends on the two records, the id and, for season lines, minGames.
 */
#include "league/stat_fields.h"

#include <string>

#include "core/sort.h"

namespace league {

namespace {

using core::CompareFloats;
using core::CompareInts;

// Applies the next tie-break only while the comparison so far is level.
int Then(int result, int next) { return result != 0 ? result : next; }

// Exactly one record qualified: the games decide, more games first.
int MinGamesSplit(int gamesA, int gamesB, int minGames, bool& decided) {
  // With minGames 20, records of 25 and 10 games are split and the first wins; 25 and 30 both
  // qualify, so decided is false and the caller goes on to the rate. A minGames of 0 lets both
  // qualify, which switches the rule off.
  const bool qa = gamesA >= minGames, qb = gamesB >= minGames;
  decided = qa != qb;
  // The qualified record necessarily has more games, so comparing the games puts it first. The 0
  // returned otherwise means nothing by itself: callers must test decided before using the result.
  return decided ? CompareInts(gamesA, gamesB) : 0;
}

// Covers the whole-number ids: 0 to 17 read a stored field, 18 to 26 call a method that derives
// the figure. The rate ids fall to the default and would all compare level here, so the caller has
// to send 27 and up to SkaterRate.
int SkaterValue(const SkaterSeasonLine& s, StatFieldId id) {
  using S = SkaterSeasonLine;
  switch (id) {
    case 0: return s.Get(S::gamesPlayed);
    case 1: return s.Get(S::evenGoals);
    case 2: return s.Get(S::evenAssists);
    case 3: return s.Get(S::plusMinus);
    case 4: return s.Get(S::shots);
    case 5: return s.Get(S::oneTimersMissed);
    case 6: return s.Get(S::oneTimerGoals);
    case 7: return s.Get(S::faceoffsWon);
    case 8: return s.Get(S::faceoffsLost);
    case 9: return s.Get(S::fightsWon);
    case 10: return s.Get(S::fightsLost);
    case 11: return s.Get(S::fightsDrawn);
    case 12: return s.Get(S::minorPenalties);
    case 13: return s.Get(S::powerPlayGoals);
    case 14: return s.Get(S::powerPlayAssists);
    case 15: return s.Get(S::shortHandedGoals);
    case 16: return s.Get(S::shortHandedAssists);
    case 17: return s.Get(S::gameWinningGoals);
    case 18: return s.SumFields5And6();
    case 19: return s.FaceoffsTaken();
    case 20: return s.PenaltyMinutes();
    case 21: return s.MajorPenalties();
    case 22: return s.Goals();
    case 23: return s.Assists();
    case 24: return s.Points();
    case 25: return s.SituationPointsA();
    case 26: return s.SituationPointsB();
    default: return 0;
  }
}

// Rates stay floats up to the comparison; cut to integers, 1.25 and 1.75 points per game would
// look level.
float SkaterRate(const SkaterSeasonLine& s, StatFieldId id) {
  switch (id) {
    case 27: return s.PointsPerGame();
    case 28: return s.ShotsPerGame();
    case 29: return s.ShootingPercent();
    case 30: return s.Field6Percent();
    case 31: return s.Field7Percent();
    case 32: return s.SituationPointsAPercent();
    case 33: return s.SituationPointsBPercent();
    default: return 0.0f;
  }
}

}  // namespace

int CompareSkaterField(const SkaterSeasonLine& a, const SkaterSeasonLine& b, StatFieldId id, int minGames) {
  if (id < kSkaterFieldFirst || id > kSkaterFieldLast) return 0;
  const int gamesA = a.Get(SkaterSeasonLine::gamesPlayed), gamesB = b.Get(SkaterSeasonLine::gamesPlayed);
  // The operands are swapped, so this is 1 when a has played fewer games: for 60 against 70 it
  // compares 70 with 60. As a tie-break it favours the player who reached the same figure sooner.
  const int fewerGames = CompareInts(gamesB, gamesA);
  if (id >= 27) {
    // The one skater rate with a games minimum and tie-breaks of its own; the other rates ignore
    // minGames and may end level.
    if (id == 29) {
      bool decided;
      const int split = MinGamesSplit(gamesA, gamesB, minGames, decided);
      if (decided) return split;
      // At equal percentages 20 goals rank before 10, and at equal goals the player with more
      // games goes first, the reverse of the fewerGames rule used for the counts below.
      return Then(Then(CompareFloats(a.ShootingPercent(), b.ShootingPercent()), CompareInts(a.Goals(), b.Goals())),
                  CompareInts(gamesA, gamesB));
    }
    return CompareFloats(SkaterRate(a, id), SkaterRate(b, id));
  }
  const int result = CompareInts(SkaterValue(a, id), SkaterValue(b, id));
  switch (id) {
    // Two players with 30 goals, one in 60 games and one in 70: the goals are level, so the one
    // with 60 ranks first.
    case 3: case 4: case 13: case 15: case 17: case 22: case 23:
      return Then(result, fewerGames);
    // Equal points go to the player with more goals before games are looked at: 80 points with 40
    // goals rank ahead of 80 with 35, however many games each took.
    case 24:
      return Then(Then(result, CompareInts(a.Goals(), b.Goals())), fewerGames);
    // A level result stays 0, and InsertRanked then keeps the two records in their input order.
    default:
      return result;
  }
}

int CompareGoalieField(const GoalieSeasonLine& a, const GoalieSeasonLine& b, StatFieldId id, int minGames) {
  using G = GoalieSeasonLine;
  if (id < kGoalieFieldFirst || id > kGoalieFieldLast) return 0;
  // These three tie-breaks are shared by several ids below. Each is 1 when a is better, so losses
  // and goals against have their operands swapped.
  const int moreWins = CompareInts(a.Get(G::wins), b.Get(G::wins));
  const int fewerLosses = CompareInts(b.Get(G::losses), a.Get(G::losses));
  const int fewerGoalsAgainst = CompareInts(b.Get(G::goalsAgainst), a.Get(G::goalsAgainst));
  switch (id) {
    case 34: return CompareInts(a.Get(G::gamesPlayed), b.Get(G::gamesPlayed));
    case 35: return Then(Then(CompareInts(a.Get(G::minutesPlayed), b.Get(G::minutesPlayed)), moreWins), fewerLosses);
    case 36: return CompareInts(a.RegulationMinutes(), b.RegulationMinutes());
    // Equal wins are separated by fewer losses, then by fewer minutes, then by fewer games, so the
    // goalie who needed less ice time ranks first.
    case 37:
      return Then(Then(Then(moreWins, fewerLosses), CompareInts(b.Get(G::minutesPlayed), a.Get(G::minutesPlayed))),
                  CompareInts(b.Get(G::gamesPlayed), a.Get(G::gamesPlayed)));
    // As fields of their own, losses and goals against rank the larger count first, the opposite
    // of their direction as tie-breaks.
    case 38: return CompareInts(a.Get(G::losses), b.Get(G::losses));
    case 39: return CompareInts(a.Get(G::ties), b.Get(G::ties));
    case 40: return CompareInts(a.Get(G::goalsForInNet), b.Get(G::goalsForInNet));
    case 41: return CompareInts(a.Get(G::goalsAgainst), b.Get(G::goalsAgainst));
    case 42: return CompareInts(a.Get(G::saves), b.Get(G::saves));
    case 43: return Then(Then(CompareInts(a.Get(G::shutouts), b.Get(G::shutouts)), moreWins), fewerLosses);
    case 44: return CompareInts(a.ShotsAgainst(), b.ShotsAgainst());
    case 45:
    case 46: {
      bool decided;
      const int split = MinGamesSplit(a.Get(G::gamesPlayed), b.Get(G::gamesPlayed), minGames, decided);
      if (decided) return split;
      // For averages of 2.10 and 2.50 the swapped operands compare 2.50 with 2.10 and give 1, so
      // the lower average leads. Save percentage keeps the normal order, larger first.
      const int rate = id == 45 ? CompareFloats(b.GoalsAgainstAverage(), a.GoalsAgainstAverage())  // smaller first
                                : CompareFloats(a.SavePercentage(), b.SavePercentage());
      return Then(Then(rate, fewerGoalsAgainst), moreWins);
    }
    case 47: return CompareFloats(a.Word0TopPerGame(), b.Word0TopPerGame());
    case 48: return CompareFloats(a.Word2MidAverage(), b.Word2MidAverage());
    default: return 0;
  }
}

namespace {
// Ids 162 to 164 are missing from this switch and would give 0; they are rates and belong to
// SkaterGameRate.
int SkaterGameValue(const SkaterGameLine& s, StatFieldId id) {
  using L = SkaterGameLine;
  switch (id) {
    case 130: return s.Get(L::evenGoals);
    case 131: return s.Get(L::evenAssists);
    case 132: return s.Get(L::plusMinus);
    case 133: return s.Get(L::minorPenalties);
    case 134: return s.Get(L::shots);
    case 135: return s.Get(L::powerPlayGoals);
    case 136: return s.Get(L::powerPlayAssists);
    case 137: return s.Get(L::shortHandedGoals);
    case 138: return s.Get(L::shortHandedAssists);
    case 139: return s.Get(L::hitsGiven);
    case 140: return s.Get(L::hitsTaken);
    case 141: return s.Get(L::oneTimerGoals);
    case 142: return s.Get(L::oneTimersMissed);
    case 143: return s.Get(L::faceoffsWon);
    case 144: return s.Get(L::faceoffsLost);
    case 145: return s.Get(L::breakawaysMissed);
    case 146: return s.Get(L::breakawayGoals);
    case 147: return s.Get(L::shotsOffFrame);
    case 148: return s.Get(L::penaltyShotsMissed);
    case 149: return s.Get(L::penaltyShotGoals);
    case 150: return s.Get(L::fightsWon);
    case 151: return s.Get(L::fightsLost);
    case 152: return s.Get(L::fightsDrawn);
    case 153: return s.Goals();
    case 154: return s.Assists();
    case 155: return s.Points();
    // StatsRecorder counts a one-timer as missed when it is shot and moves it to the goals if it
    // scores, so the two counters add up to the attempts: four shots with one goal are 3 + 1.
    // Breakaways and penalty shots below work the same way.
    case 156: return s.Get(L::oneTimerGoals) + s.Get(L::oneTimersMissed);
    case 157: return s.Get(L::faceoffsWon) + s.Get(L::faceoffsLost);
    case 158: return s.Get(L::breakawaysMissed) + s.Get(L::breakawayGoals);
    case 159: return s.Get(L::penaltyShotsMissed) + s.Get(L::penaltyShotGoals);
    case 160: return s.PenaltyMinutes();
    case 161: return s.Fights();
    case 165: return s.MinutesOnIce();
    default: return 0;
  }
}
float SkaterGameRate(const SkaterGameLine& s, StatFieldId id) {
  using L = SkaterGameLine;
  switch (id) {
    // The count is multiplied by 100 before the division, so these are percentages: 2 goals on 8
    // shots pass 200 and 8 to Rate.
    case 162: return Rate(static_cast<float>(s.Goals() * 100), static_cast<float>(s.Get(L::shots)));
    case 163: return Rate(static_cast<float>(s.Get(L::oneTimerGoals) * 100), static_cast<float>(SkaterGameValue(s, 156)));
    case 164: return Rate(static_cast<float>(s.Get(L::faceoffsWon) * 100), static_cast<float>(SkaterGameValue(s, 157)));
    default: return 0.0f;
  }
}
}  // namespace

int CompareSkaterGameField(const SkaterGameLine& a, const SkaterGameLine& b, StatFieldId id) {
  if (id < kSkaterGameFieldFirst || id > kSkaterGameFieldLast) return 0;
  // The rates sit in the middle of the id range: 165, minutes on ice, follows them and is compared
  // as an integer again, so a plain lower bound would not do here.
  if (id >= 162 && id <= 164) return CompareFloats(SkaterGameRate(a, id), SkaterGameRate(b, id));
  return CompareInts(SkaterGameValue(a, id), SkaterGameValue(b, id));
}

int CompareGoalieGameField(const GoalieGameLine& a, const GoalieGameLine& b, StatFieldId id) {
  using L = GoalieGameLine;
  switch (id) {
    case 168: return CompareInts(a.Get(L::goalsAgainst), b.Get(L::goalsAgainst));
    case 169: return CompareInts(a.Get(L::goalsForInNet), b.Get(L::goalsForInNet));
    case 170: return CompareInts(a.Get(L::shotsFaced), b.Get(L::shotsFaced));
    case 171: return CompareInts(a.Get(L::goals), b.Get(L::goals));
    case 172: return CompareInts(a.Get(L::assists), b.Get(L::assists));
    case 173: return CompareInts(a.Saves(), b.Saves());
    case 174: return CompareInts(a.Points(), b.Points());
    case 175: return CompareInts(a.MinutesPlayed(), b.MinutesPlayed());
    case 176: return CompareFloats(a.SavePercentage(), b.SavePercentage());
    case 177: return CompareFloats(a.GoalsAgainstAverage(), b.GoalsAgainstAverage());
    default: return 0;
  }
}

namespace {
// Byte-wise text order: 1 when a sorts after b.
template <class R>
int CompareName(const R& a, const R& b, typename R::Field field) {
  // The copies give CompareStrings terminated text and live until the comparison has returned.
  const std::string x(a.Text(field)), y(b.Text(field));
  return core::CompareStrings(x.c_str(), y.c_str());
}
}  // namespace

int CompareGameSkaterOrder(const GameSkater& a, const GameSkater& b, StatFieldId id) {
  using S = GameSkater;
  // The larger player id ranks first. Being the last tie-break, it gives namesakes a fixed order
  // that does not depend on the input order.
  const int idDescending = CompareInts(a.Get(S::playerId), b.Get(S::playerId));
  // CompareName gives -1 for Adams against Baker; negated it becomes 1, which InsertRanked reads
  // as Adams going first.
  if (id == kSkatersByName)  // ascending names: the earlier name ranks first
    return Then(Then(-CompareName(a, b, S::lastName), -CompareName(a, b, S::firstName)), idDescending);
  if (id == kSkatersByPosition)
    return Then(Then(Then(CompareInts(a.Get(S::position), b.Get(S::position)), CompareName(a, b, S::lastName)),
                     CompareName(a, b, S::firstName)),
                idDescending);
  return 0;
}

int CompareGameGoalieOrder(const GameGoalie& a, const GameGoalie& b, StatFieldId id) {
  using G = GameGoalie;
  // Both ids give the same order; any other leaves the records level.
  if (id != kGoaliesByName && id != kGoaliesByName2) return 0;
  return Then(Then(-CompareName(a, b, G::lastName), -CompareName(a, b, G::firstName)),
              CompareInts(a.Get(G::playerId), b.Get(G::playerId)));
}

}  // namespace league
