// Schedule statistics, the standings record and the standings order.
#include "league/standings.h"

#include <array>
#include <vector>

#include "core/sort.h"

namespace league {
namespace {

// Turns schedule records into team figures, fills the standings table with them and ranks teams by
// it. ViewOf is the shared first step: it restates a record from one team's side, and the
// counters, streak walks and run trackers work on that view. The schedule methods rescan the table
// for each figure, while BuildStandings gathers a team's figures in one pass and writes them as a
// row. The league's ordering reads points, wins and goals from the standings slot, so those rows
// have to be current before SortByStandings is called. Streaks and the last ten games take table
// order as playing order.
constexpr int kUnset = -1;
constexpr int kNoLeadCode = 2;  // a lead code that is neither level nor one side ahead

// One played game seen from a team's side.
struct TeamGame {
  bool mine = false;
  bool home = false;
  bool overtime = false;
  int goalsFor = 0, goalsAgainst = 0;
  int result = 0;  // 1 win, 0 tie, -1 loss
  int lead1 = 0, lead2 = 0;  // 1 the team led, -1 trailed, 0 level, kNoLeadCode otherwise
  int first = 0;   // 1 the team scored first, -1 the opponent did, 0 no goal
  int opponent = -1;
};

// Swaps the home and away codes into the team's own view: away ahead gives 1 for the visitors and
// -1 for the hosts. An unrecognised code gives a value outside -1 to 1, so the game enters none of
// the led, trailed or level counts.
int LeadFor(std::uint32_t code, bool home) {
  if (code == ScheduleRecord::kLevel) return 0;
  if (code == ScheduleRecord::kHomeAhead) return home ? 1 : -1;
  if (code == ScheduleRecord::kAwayAhead) return home ? -1 : 1;
  return kNoLeadCode;
}

// A default TeamGame, with mine false, is the answer for an unplayed game or one between other
// teams. Callers must test mine first, because the other fields then hold only defaults, and a
// default result of 0 would pass for a tie.
TeamGame ViewOf(const ScheduleRecord& r, int team) {
  TeamGame g;
  if (!r.Get(ScheduleRecord::played)) return g;
  const int away = r.Get(ScheduleRecord::awayTeam), home = r.Get(ScheduleRecord::homeTeam);
  if (away != team && home != team) return g;
  g.mine = true;
  // The away side is tested first, so a record with the same id on both sides is read as an away
  // game.
  g.home = away != team;
  const int ag = r.Get(ScheduleRecord::awayGoals), hg = r.Get(ScheduleRecord::homeGoals);
  g.goalsFor = g.home ? hg : ag;
  g.goalsAgainst = g.home ? ag : hg;
  g.result = g.goalsFor > g.goalsAgainst ? 1 : g.goalsFor < g.goalsAgainst ? -1 : 0;
  g.overtime = r.Get(ScheduleRecord::overtime) != 0;
  g.lead1 = LeadFor(r.GetRaw(ScheduleRecord::leadAfterPeriod1), g.home);
  g.lead2 = LeadFor(r.GetRaw(ScheduleRecord::leadAfterPeriod2), g.home);
  // Comparing the flag with the team's own side covers both views: with the flag set, the home
  // team gets 1 (true == true) and the away team -1 (true == false). A 0-0 game has no first goal,
  // so its flag is not consulted.
  if (ag + hg > 0) g.first = (r.Get(ScheduleRecord::homeScoredFirst) != 0) == g.home ? 1 : -1;
  g.opponent = g.home ? away : home;
  return g;
}

// Scans the whole schedule and applies pred only to the team's own played games, so a predicate
// may rely on a filled view. The count is kept in a byte and wraps at 256, the same width as the
// per-team counters in Figures.
template <class Pred>
int CountGames(const ScheduleTable& t, int team, Pred pred) {
  std::uint8_t n = 0;
  for (const ScheduleRecord& r : t) {
    const TeamGame g = ViewOf(r, team);
    if (g.mine && pred(g)) ++n;
  }
  return n;
}

// The current streak, fed newest game first; Step returns false once the streak ends.
struct StreakWalk {
  // Staying unset while length grows means that only ties have been seen; the first win or loss
  // reached then settles the kind.
  int kind = kUnset;
  int length = 0;
  // Fed newest first, W T W L goes winning 1, unbeaten 2, unbeaten 3, and the loss ends it: an
  // unbeaten run of 3. T L gives a winless run of 2, since the tie left the kind unset. A tie
  // never ends a streak; it only weakens winning to unbeaten or losing to winless.
  bool Step(int result) {
    if (result > 0) {
      if (length == 0) kind = kStreakWinning;
      else if (kind == kUnset) kind = kStreakUnbeaten;
      else if (kind == kStreakWinless || kind == kStreakLosing) return false;
    } else if (result < 0) {
      if (length == 0) kind = kStreakLosing;
      else if (kind == kUnset) kind = kStreakWinless;
      else if (kind == kStreakWinning || kind == kStreakUnbeaten) return false;
    } else {
      if (kind == kStreakWinning) kind = kStreakUnbeaten;
      else if (kind == kStreakLosing) kind = kStreakWinless;
    }
    // Reached only by games that belong to the streak; the one that breaks it has already returned
    // false and is not counted.
    ++length;
    return true;
  }
  // Ties alone read as an unbeaten run; no game as (0, 0).
  void Finish(int& outKind, int& outLength) const {
    outLength = static_cast<std::uint8_t>(length);
    outKind = kind != kUnset ? kind : length > 0 ? kStreakUnbeaten : kStreakWinning;
  }
};

// The longest runs, fed oldest game first.
struct LongestRuns {
  std::uint8_t winRun = 0, winBest = 0, lossRun = 0, lossBest = 0;
  std::uint8_t unbeatenRun = 0, unbeatenBest = 0, winlessRun = 0, winlessBest = 0;
  // An unbeaten run needs at least one win and a winless run at least one loss to count. These
  // flags record whether the open run has met that condition.
  bool unbeatenHasWin = false, winlessHasLoss = false;

  // Banks a finished run if it beats the best so far, then restarts it. Calling it on an empty run
  // changes nothing.
  static void End(std::uint8_t& run, std::uint8_t& best) {
    if (run > best) best = run;
    run = 0;
  }
  // Each game extends some runs and closes others; a tie closes both the win and the loss run but
  // extends the unbeaten and the winless run together. T W T L leaves an unbeaten best of 3 and a
  // winless run of 2.
  void Add(int result) {
    if (result > 0) ++winRun; else End(winRun, winBest);
    if (result < 0) ++lossRun; else End(lossRun, lossBest);
    if (result >= 0) {
      ++unbeatenRun;
      unbeatenHasWin = unbeatenHasWin || result > 0;
    } else {
      // Ties alone are dropped before banking, so T T L leaves the unbeaten best at 0. The current
      // streak differs here: it reports ties alone as unbeaten.
      if (!unbeatenHasWin) unbeatenRun = 0;
      End(unbeatenRun, unbeatenBest);
      unbeatenHasWin = false;
    }
    if (result <= 0) {
      ++winlessRun;
      winlessHasLoss = winlessHasLoss || result < 0;
    } else {
      // The mirror case: a run of ties ended by a win was never winless, so it is cleared before
      // End sees it.
      if (!winlessHasLoss) winlessRun = 0;
      End(winlessRun, winlessBest);
      winlessHasLoss = false;
    }
  }
  // The run still open after the last game has not been through End, so each getter compares it
  // with the banked best.
  int Win() const { return winRun > winBest ? winRun : winBest; }
  int Loss() const { return lossRun > lossBest ? lossRun : lossBest; }
  // An open run that consists only of ties is ignored here as well, matching what Add does when a
  // run closes.
  int Unbeaten() const { return unbeatenHasWin && unbeatenRun > unbeatenBest ? unbeatenRun : unbeatenBest; }
  int Winless() const { return winlessHasLoss && winlessRun > winlessBest ? winlessRun : winlessBest; }
};

// Relies on the table being in playing order, oldest first. Unlike the current streak, it does not
// stop at the first open game, so later played games extend or break runs too.
LongestRuns Runs(const ScheduleTable& t, int team) {
  LongestRuns runs;
  for (const ScheduleRecord& r : t) {
    const TeamGame g = ViewOf(r, team);
    if (g.mine) runs.Add(g.result);
  }
  return runs;
}

// Index of the first record neither played nor not needed; the count when none.
int FirstOpenIndex(const ScheduleTable& t) {
  int i = 0;
  for (const ScheduleRecord& r : t) {
    if (!r.Get(ScheduleRecord::played) && !r.Get(ScheduleRecord::notNeeded)) return i;
    ++i;
  }
  return i;
}

// Walks back from the end of the table and stops after ten of the team's played games, whatever
// their result. The wins, losses and ties of the last ten therefore add up to ten, or to the
// number played if fewer.
int LastTen(const ScheduleTable& t, int team, int result) {
  std::uint8_t n = 0;
  int seen = 0;
  for (int i = t.GetCount() - 1; i >= 0 && seen < 10; --i) {
    const TeamGame g = ViewOf(*t.GetRecord(i), team);
    if (!g.mine) continue;
    ++seen;
    if (g.result == result) ++n;
  }
  return n;
}

// Compares wins with losses and leaves ties out, so 3-3-4 passes, as does a team with no games.
// The record is the opponent's over the whole schedule as it stands now, not at the time of the
// meeting.
bool AtOrAbove500(const ScheduleTable& t, int team) { return t.CountWins(team) >= t.CountLosses(team); }

}  // namespace

int ScheduleTable::GoalsFor(int team) const {
  int n = 0;
  for (const ScheduleRecord& r : *this) {
    const TeamGame g = ViewOf(r, team);
    if (g.mine) n += g.goalsFor;
  }
  return n;
}
int ScheduleTable::GoalsAgainst(int team) const {
  int n = 0;
  for (const ScheduleRecord& r : *this) {
    const TeamGame g = ViewOf(r, team);
    if (g.mine) n += g.goalsAgainst;
  }
  return n;
}

// Defines the wins, losses and ties methods for one situation. The condition is pasted into a
// lambda whose parameter is g, so it has to be an expression over that name.
#define GLACIER_RESULT_STATS(Name, condition)                                                                     \
  int ScheduleTable::Name##Wins(int team) const {                                                                 \
    return CountGames(*this, team, [&](const TeamGame& g) { return g.result == 1 && (condition); });              \
  }                                                                                                               \
  int ScheduleTable::Name##Losses(int team) const {                                                               \
    return CountGames(*this, team, [&](const TeamGame& g) { return g.result == -1 && (condition); });             \
  }                                                                                                               \
  int ScheduleTable::Name##Ties(int team) const {                                                                 \
    return CountGames(*this, team, [&](const TeamGame& g) { return g.result == 0 && (condition); });              \
  }
GLACIER_RESULT_STATS(Home, g.home)
GLACIER_RESULT_STATS(Away, !g.home)
GLACIER_RESULT_STATS(Overtime, g.overtime)
GLACIER_RESULT_STATS(LeadAfter1, g.lead1 == 1)
GLACIER_RESULT_STATS(LeadAfter2, g.lead2 == 1)
GLACIER_RESULT_STATS(TrailAfter1, g.lead1 == -1)
GLACIER_RESULT_STATS(TrailAfter2, g.lead2 == -1)
GLACIER_RESULT_STATS(LevelAfter1, g.lead1 == 0)
GLACIER_RESULT_STATS(LevelAfter2, g.lead2 == 0)
GLACIER_RESULT_STATS(ScoredFirst, g.first == 1)
GLACIER_RESULT_STATS(OpponentFirst, g.first == -1)
#undef GLACIER_RESULT_STATS

int ScheduleTable::WinsVsWinning(int team) const {
  // The result is tested first, so the opponent's record, which needs further counting over the
  // schedule, is looked up only for games that could count.
  return CountGames(*this, team, [&](const TeamGame& g) { return g.result == 1 && AtOrAbove500(*this, g.opponent); });
}
int ScheduleTable::LossesVsWinning(int team) const {
  return CountGames(*this, team, [&](const TeamGame& g) { return g.result == -1 && AtOrAbove500(*this, g.opponent); });
}
int ScheduleTable::TiesVsWinning(int team) const {
  return CountGames(*this, team, [&](const TeamGame& g) { return g.result == 0 && AtOrAbove500(*this, g.opponent); });
}
int ScheduleTable::WinsVsLosing(int team) const {
  return CountGames(*this, team, [&](const TeamGame& g) { return g.result == 1 && !AtOrAbove500(*this, g.opponent); });
}
int ScheduleTable::LossesVsLosing(int team) const {
  return CountGames(*this, team,
                    [&](const TeamGame& g) { return g.result == -1 && !AtOrAbove500(*this, g.opponent); });
}
int ScheduleTable::TiesVsLosing(int team) const {
  return CountGames(*this, team, [&](const TeamGame& g) { return g.result == 0 && !AtOrAbove500(*this, g.opponent); });
}

int ScheduleTable::LastTenWins(int team) const { return LastTen(*this, team, 1); }
int ScheduleTable::LastTenLosses(int team) const { return LastTen(*this, team, -1); }
int ScheduleTable::LastTenTies(int team) const { return LastTen(*this, team, 0); }

void ScheduleTable::CurrentStreak(int team, int& kind, int& length) const {
  StreakWalk walk;
  // Starts just before the first open game, so a game played out of order beyond a gap in the
  // schedule does not affect the streak.
  for (int i = FirstOpenIndex(*this) - 1; i >= 0; --i) {
    const TeamGame g = ViewOf(*GetRecord(i), team);
    if (g.mine && !walk.Step(g.result)) break;
  }
  walk.Finish(kind, length);
}

int ScheduleTable::LongestWinStreak(int team) const { return Runs(*this, team).Win(); }
int ScheduleTable::LongestLossStreak(int team) const { return Runs(*this, team).Loss(); }
int ScheduleTable::LongestUnbeatenStreak(int team) const { return Runs(*this, team).Unbeaten(); }
int ScheduleTable::LongestWinlessStreak(int team) const { return Runs(*this, team).Winless(); }

// The return value counts all the team's played games, while the three outputs cover only those
// against its own conference. Each output pointer may be null. Without a schedule everything is 0;
// without a conference only the outputs are.
int League::ConferenceRecord(int team, int* wins, int* losses, int* ties) const {
  int w = 0, l = 0, t = 0, played = 0;
  const auto* schedule = Get<ScheduleTable>(slot::kSchedule);
  const ConferenceDef* own = GetTeamConference(team);
  if (schedule) {
    for (const ScheduleRecord& r : *schedule) {
      const TeamGame g = ViewOf(r, team);
      if (!g.mine) continue;
      ++played;
      // Conferences are compared by the address of their definition. The check on own keeps two
      // teams without a conference from matching as null to null.
      if (!own || GetTeamConference(g.opponent) != own) continue;
      if (g.result > 0) ++w;
      else if (g.result < 0) ++l;
      else ++t;
    }
  }
  if (wins) *wins = w;
  if (losses) *losses = l;
  if (ties) *ties = t;
  return played;
}

namespace {

// Every figure of one team, counted in one pass.
struct Figures {
  int goalsFor = 0, goalsAgainst = 0;
  // [result + 1]: loss, tie, win.
  std::array<std::uint8_t, 3> home{}, away{}, overtime{}, lead1{}, lead2{}, trail1{}, trail2{}, level1{}, level2{},
      scoredFirst{}, opponentFirst{}, vsWinning{}, vsLosing{}, conference{}, lastTen{};
  int streakKind = 0, streakLength = 0;
  LongestRuns runs;
};

// Maps the [result + 1] layout to the fields: index 2 holds wins, 0 losses and 1 ties, while the
// parameters run win, loss, tie.
void Store(TeamSeasonStats& s, TeamSeasonStats::Field win, TeamSeasonStats::Field loss, TeamSeasonStats::Field tie,
           const std::array<std::uint8_t, 3>& counts) {
  s.SetRaw(win, counts[2]);
  s.SetRaw(loss, counts[0]);
  s.SetRaw(tie, counts[1]);
}

}  // namespace

// Writes one row per competition team in the header's team order and returns the number of rows. A
// missing header or a game type without teams empties the table and returns 0.
int BuildStandings(const League& league, TeamSeasonStatsTable& stats, const ScheduleTable& schedule,
                   const SeasonHeaderTable& headers) {
  const SeasonHeader* header = headers.GetRecord(0);
  const int teams = header ? core::TeamCountForGameType(header->Get(SeasonHeader::gameType)) : -1;
  if (teams <= 0) {
    stats.SetCount(0);
    return 0;
  }
  // Teams beyond the table's capacity get no row, which keeps the direct writes below inside the
  // storage.
  const int n = teams < stats.GetCapacity() ? teams : stats.GetCapacity();

  // Each team id's conference and .500 standing, once for the whole call.
  std::array<int, 64> conferenceOf;
  // These totals must be complete before the first row is built, because every game is classed by
  // the opponent's full record. Tied games add to neither, so the test below agrees with
  // AtOrAbove500.
  std::array<std::uint8_t, 64> wins{}, losses{};
  for (int id = 0; id < 64; ++id) {
    const ConferenceDef* c = league.GetTeamConference(id);
    conferenceOf[static_cast<std::size_t>(id)] = c ? c->Get(ConferenceDef::id) : -1;
  }
  for (const ScheduleRecord& r : schedule) {
    if (!r.Get(ScheduleRecord::played)) continue;
    const int ag = r.Get(ScheduleRecord::awayGoals), hg = r.Get(ScheduleRecord::homeGoals);
    const auto away = static_cast<std::size_t>(r.Get(ScheduleRecord::awayTeam));
    const auto home = static_cast<std::size_t>(r.Get(ScheduleRecord::homeTeam));
    if (ag > hg) ++wins[away], ++losses[home];
    if (hg > ag) ++wins[home], ++losses[away];
  }
  const int firstOpen = FirstOpenIndex(schedule);

  // Both lists are declared outside the loop and only cleared for each team, so the reserved
  // memory is reused.
  std::vector<std::int8_t> results;  // the team's played games, oldest first
  std::vector<std::int8_t> beforeOpen;
  results.reserve(static_cast<std::size_t>(schedule.GetCount()));
  beforeOpen.reserve(static_cast<std::size_t>(schedule.GetCount()));
  // Rows go straight into the record storage, and the count is set only after the loop, once they
  // are all filled.
  auto* block = reinterpret_cast<TeamSeasonStats*>(stats.GetRecords());
  for (int i = 0; i < n; ++i) {
    const int team = header->TeamAt(i);
    Figures f;
    results.clear();
    beforeOpen.clear();
    int index = 0;
    for (const ScheduleRecord& r : schedule) {
      const TeamGame g = ViewOf(r, team);
      // Counts every record, including other teams' games, so that it can be compared with
      // firstOpen, which is an index into the whole schedule.
      const int at = index++;
      if (!g.mine) continue;
      const auto k = static_cast<std::size_t>(g.result + 1);
      f.goalsFor += g.goalsFor;
      f.goalsAgainst += g.goalsAgainst;
      ++(g.home ? f.home : f.away)[k];
      if (g.overtime) ++f.overtime[k];
      if (g.lead1 == 1) ++f.lead1[k];
      if (g.lead1 == -1) ++f.trail1[k];
      if (g.lead1 == 0) ++f.level1[k];
      if (g.lead2 == 1) ++f.lead2[k];
      if (g.lead2 == -1) ++f.trail2[k];
      if (g.lead2 == 0) ++f.level2[k];
      if (g.first == 1) ++f.scoredFirst[k];
      if (g.first == -1) ++f.opponentFirst[k];
      const auto opp = static_cast<std::size_t>(g.opponent);
      ++(wins[opp] >= losses[opp] ? f.vsWinning : f.vsLosing)[k];
      // The mask keeps the index within the 64 entries whatever id the header holds.
      const int ownConference = conferenceOf[static_cast<std::size_t>(team & 63)];
      // An id of -1 stands for no conference, and two such teams must not count as sharing one.
      if (ownConference >= 0 && ownConference == conferenceOf[opp]) ++f.conference[k];
      f.runs.Add(g.result);
      results.push_back(static_cast<std::int8_t>(g.result));
      // Only games before the first open one feed the streak, as in CurrentStreak; the last ten
      // and the longest runs use all played games.
      if (at < firstOpen) beforeOpen.push_back(static_cast<std::int8_t>(g.result));
    }
    // Reads the list from its newest end. j stays one above the element used, so the unsigned
    // index never drops below zero.
    for (std::size_t j = results.size(), seen = 0; j > 0 && seen < 10; --j, ++seen)
      ++f.lastTen[static_cast<std::size_t>(results[j - 1] + 1)];
    StreakWalk walk;
    for (std::size_t j = beforeOpen.size(); j > 0; --j)
      if (!walk.Step(beforeOpen[j - 1])) break;
    walk.Finish(f.streakKind, f.streakLength);

    using S = TeamSeasonStats;
    S& s = block[i];
    s.SetRaw(S::goalsFor, static_cast<std::uint32_t>(f.goalsFor));
    s.SetRaw(S::goalsAgainst, static_cast<std::uint32_t>(f.goalsAgainst));
    s.Set(S::teamId, team);
    s.SetRaw(S::homeWins, f.home[2]);
    s.SetRaw(S::homeLosses, f.home[0]);
    s.SetRaw(S::homeTies, f.home[1]);
    s.SetRaw(S::awayWins, f.away[2]);
    s.SetRaw(S::awayLosses, f.away[0]);
    s.SetRaw(S::awayTies, f.away[1]);
    s.SetRaw(S::streakLength, static_cast<std::uint32_t>(f.streakLength));
    s.SetRaw(S::streakKind, static_cast<std::uint32_t>(f.streakKind));
    Store(s, S::overtimeWins, S::overtimeLosses, S::overtimeTies, f.overtime);
    Store(s, S::lastTenWins, S::lastTenLosses, S::lastTenTies, f.lastTen);
    Store(s, S::leadAfter1Wins, S::leadAfter1Losses, S::leadAfter1Ties, f.lead1);
    Store(s, S::leadAfter2Wins, S::leadAfter2Losses, S::leadAfter2Ties, f.lead2);
    Store(s, S::trailAfter1Wins, S::trailAfter1Losses, S::trailAfter1Ties, f.trail1);
    Store(s, S::trailAfter2Wins, S::trailAfter2Losses, S::trailAfter2Ties, f.trail2);
    Store(s, S::levelAfter1Wins, S::levelAfter1Losses, S::levelAfter1Ties, f.level1);
    Store(s, S::levelAfter2Wins, S::levelAfter2Losses, S::levelAfter2Ties, f.level2);
    Store(s, S::scoredFirstWins, S::scoredFirstLosses, S::scoredFirstTies, f.scoredFirst);
    Store(s, S::opponentFirstWins, S::opponentFirstLosses, S::opponentFirstTies, f.opponentFirst);
    Store(s, S::winsVsWinning, S::lossesVsWinning, S::tiesVsWinning, f.vsWinning);
    Store(s, S::winsVsLosing, S::lossesVsLosing, S::tiesVsLosing, f.vsLosing);
    Store(s, S::conferenceWins, S::conferenceLosses, S::conferenceTies, f.conference);
    s.SetRaw(S::longestWinStreak, static_cast<std::uint32_t>(f.runs.Win()));
    s.SetRaw(S::longestLossStreak, static_cast<std::uint32_t>(f.runs.Loss()));
    s.SetRaw(S::longestUnbeatenStreak, static_cast<std::uint32_t>(f.runs.Unbeaten()));
    s.SetRaw(S::longestWinlessStreak, static_cast<std::uint32_t>(f.runs.Winless()));
  }
  stats.SetCount(n);
  return n;
}

namespace {
struct StandingsView {
  int wins = 0, losses = 0, ties = 0, goalsFor = 0, goalsAgainst = 0;
  // Two points for a win and one for a tie: 10 wins and 3 ties give 23.
  int Points() const { return 2 * wins + ties; }
};
// A missing table or row gives all zeros, so such a team ranks as one that has not played.
StandingsView ViewStandings(const League& league, int team) {
  StandingsView v;
  auto* stats = league.Get<TeamSeasonStatsTable>(slot::kStandings);
  const TeamSeasonStats* s = stats ? stats->FindByTeam(team) : nullptr;
  if (!s) return v;
  v.wins = s->Get(TeamSeasonStats::homeWins) + s->Get(TeamSeasonStats::awayWins);
  v.losses = s->Get(TeamSeasonStats::homeLosses) + s->Get(TeamSeasonStats::awayLosses);
  v.ties = s->Get(TeamSeasonStats::homeTies) + s->Get(TeamSeasonStats::awayTies);
  v.goalsFor = s->Get(TeamSeasonStats::goalsFor);
  v.goalsAgainst = s->Get(TeamSeasonStats::goalsAgainst);
  return v;
}
}  // namespace

// Returns the id of the team that ranks higher, going on to the next criterion only while the two
// are level. With 10 wins and 3 ties against 11 wins and 1 tie, both have 23 points and the second
// team wins on victories. If nothing separates them the first argument is returned, so argument
// order matters to callers.
int League::BetterInStandings(int a, int b) const {
  if (a == b) return a;
  const StandingsView sa = ViewStandings(*this, a), sb = ViewStandings(*this, b);
  if (sa.Points() != sb.Points()) return sa.Points() > sb.Points() ? a : b;
  if (sa.wins != sb.wins) return sa.wins > sb.wins ? a : b;
  const SeasonHeader* h = GetSeasonHeader();
  const bool userA = h && h->IsUserTeam(a), userB = h && h->IsUserTeam(b);
  // Decides only when exactly one of the two is a user team. It comes before goal difference, so a
  // user team outranks a rival level on points and wins even with the worse difference.
  if (userA != userB) return userA ? a : b;
  const int diffA = sa.goalsFor - sa.goalsAgainst, diffB = sb.goalsFor - sb.goalsAgainst;
  if (diffA != diffB) return diffA > diffB ? a : b;
  if (const auto* schedule = Get<ScheduleTable>(slot::kSchedule)) {
    int winsA = 0, winsB = 0, ties = 0;
    schedule->CountMeetings(a, b, winsA, winsB, ties);
    // Only the wins in direct meetings count; tied meetings are ignored. Three teams can beat each
    // other in a circle here, so this step need not give one consistent order among them.
    if (winsA != winsB) return winsA > winsB ? a : b;
  }
  if (sa.goalsFor != sb.goalsFor) return sa.goalsFor > sb.goalsFor ? a : b;
  if (auto* teams = Get<TeamTable>(slot::kTeams)) {
    const TeamRecord* ta = teams->FindByTeam(a);
    const TeamRecord* tb = teams->FindByTeam(b);
    // A team without a record is compared with the value 0.
    const int va = ta ? ta->Get(TeamRecord::tieBreakValue) : 0, vb = tb ? tb->Get(TeamRecord::tieBreakValue) : 0;
    if (va != vb) return va > vb ? a : b;
  }
  return a;
}

void League::SortByStandings(std::span<std::int32_t> teamIds) const {
  // Insertion into the placed prefix: each team goes before the first placed team it
  // beats or equals, so among fully level teams the later one comes first.
  for (std::size_t i = 1; i < teamIds.size(); ++i) {
    const std::int32_t team = teamIds[i];
    // The team being placed is passed as the first argument, which BetterInStandings returns on a
    // full tie; swapping the arguments would reverse the order of level teams. With 5 and 9 fully
    // level, the input 5, 9 becomes 9, 5.
    std::size_t at = 0;
    while (at < i && BetterInStandings(team, teamIds[at]) != team) ++at;
    // Shifts from the top down so that no id is overwritten before it has moved; the slot at i is
    // free because its id is held in team.
    for (std::size_t j = i; j > at; --j) teamIds[j] = teamIds[j - 1];
    teamIds[at] = team;
  }
}

}  // namespace league
