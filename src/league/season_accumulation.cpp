// Merging a counted game into the season: season lines, goalie decisions, special
// teams, injuries, the schedule record, the users' profiles, and the titles.
#include <algorithm>
#include <array>
#include <string>

#include "league/league_log.h"
#include "league/league_manager.h"
#include "league/schedule.h"
#include "league/season_tables.h"

namespace league {

namespace {

// True for the three modes in which a season's tables are in play; the title checks further down
// all answer false in any other mode.
bool InSeasonMode(const League& l) {
  return l.mode == LeagueMode::kSeason || l.mode == LeagueMode::kSeasonMatchSetUp ||
         l.mode == LeagueMode::kAfterSeasonMatch;
}

// The game header is record 0 of its table. The result is null when the table is missing, so
// callers test it before reading a field.
const GameHeader* Header(const League& l) {
  auto* t = l.Get<GameHeaderTable>(slot::kGameHeader);
  return t ? t->GetRecord(0) : nullptr;
}

// Side 0 is the away team and side 1 the home team, the same numbering the goal log uses. The
// credit methods fall back on this goalie when a goal names none.
int StartingGoalie(const GameHeader& h, int side) {
  return h.Get(side == 0 ? GameHeader::awayGoalie : GameHeader::homeGoalie);
}

// Minutes of a game line: seconds / 60 rounded up.
int Minutes(int seconds) { return (seconds + 59) / 60; }

// The field type comes from Line itself, so a field of another record type does not compile. A
// negative delta is allowed, as plus/minus needs it.
template <class Line>
void AddCut(Line& line, typename Line::Field f, int delta) {
  line.Set(f, line.Get(f) + delta);  // Set keeps the field's width
}

}  // namespace

// Finds the game-winning goal and credits the goalie of the side that scored it. The answer is 1
// or 0, so AccumulateGoalieLines can add it straight to the wins. Without a goal log, a header or
// a winning goal, nobody is credited.
int League::GoalieWinCredit(int goalie) const {
  auto* log = Get<GoalLogTable>(slot::kGoalLog);
  const GameHeader* h = Header(*this);
  const GoalLogEntry* g = log ? log->GameWinningGoal() : nullptr;
  if (!g || !h) return 0;
  const int scoring = g->Get(GoalLogEntry::scoringGoalieId);
  // A goalie id of 0 in the goal entry means none was noted, and the starter of the scoring side
  // stands in. With side 1 and id 0 the home starter gets the win.
  const int credited = scoring != 0 ? scoring : StartingGoalie(*h, g->Get(GoalLogEntry::side));
  return credited == goalie ? 1 : 0;
}

// The mirror of GoalieWinCredit: the same goal decides, but the goalie it was scored against takes
// the loss.
int League::GoalieLossCredit(int goalie) const {
  auto* log = Get<GoalLogTable>(slot::kGoalLog);
  const GameHeader* h = Header(*this);
  const GoalLogEntry* g = log ? log->GameWinningGoal() : nullptr;
  if (!g || !h) return 0;
  const int defending = g->Get(GoalLogEntry::defendingGoalieId);
  // The fallback is the starter of the other side: for a goal by side 1, 1 - 1 = 0 gives the away
  // starter.
  const int credited = defending != 0 ? defending : StartingGoalie(*h, 1 - g->Get(GoalLogEntry::side));
  return credited == goalie ? 1 : 0;
}

// Two goalies share a tie, one from each side. With goals in the game they are the pair named by
// the last entry of the goal log, otherwise the two starters.
int League::GoalieTieCredit(int goalie) const {
  auto* log = Get<GoalLogTable>(slot::kGoalLog);
  const GameHeader* h = Header(*this);
  if (!log || !h || log->CountGoals(0, 0) != log->CountGoals(1, 0)) return 0;
  // A 0-0 game has no last goal to read, and GetCount() - 1 would be -1 below, so this case must
  // be settled first.
  if (log->GetCount() == 0)
    return goalie == StartingGoalie(*h, 0) || goalie == StartingGoalie(*h, 1) ? 1 : 0;
  const GoalLogEntry& last = *log->GetRecord(log->GetCount() - 1);
  const int side = last.Get(GoalLogEntry::side);
  int scoring = last.Get(GoalLogEntry::scoringGoalieId);
  int defending = last.Get(GoalLogEntry::defendingGoalieId);
  // Each id is replaced on its own, so an entry that names only one goalie still yields a pair.
  if (scoring == 0) scoring = StartingGoalie(*h, side);
  if (defending == 0) defending = StartingGoalie(*h, 1 - side);
  return goalie == scoring || goalie == defending ? 1 : 0;
}

namespace {

// The final of a playoff or tournament: won by the team with (n + 1) / 2 wins.
bool WonBracket(const League& l, int team, int gameType) {
  // A title counts only in the competition being played: a tournament title asks for game type 2
  // in the header and a playoff title for 1.
  const SeasonHeader* h = l.GetSeasonHeader();
  if (!InSeasonMode(l) || !h || h->Get(SeasonHeader::gameType) != gameType) return false;
  std::array<SeriesEntry, kMaxSeries> series{};
  // Until every series of the bracket exists there is no final to look at, and the latest series
  // would be mistaken for it.
  if (l.BuildPlayoffSeries(series) != kMaxSeries) return false;
  const int needed = (h->Get(SeasonHeader::seriesLength) + 1) / 2;
  // The final is the series with the highest value in element 0, wherever it stands in the array.
  const SeriesEntry* final = &series[0];
  for (const SeriesEntry& s : series)
    if (s[0] > (*final)[0]) final = &s;
  // Elements 2 and 3 are one team and its wins, 6 and 7 the other team and its wins. In a best of
  // 7 the team needs (7 + 1) / 2 = 4.
  return ((*final)[2] == team && (*final)[3] >= needed) || ((*final)[6] == team && (*final)[7] >= needed);
}

// Only a season proper, game type 0, can be over here. An empty schedule counts as not over, which
// also keeps the index GetCount() - 1 valid.
bool SeasonOver(const League& l) {
  const SeasonHeader* h = l.GetSeasonHeader();
  auto* schedule = l.Get<ScheduleTable>(slot::kSchedule);
  if (!InSeasonMode(l) || !h || h->Get(SeasonHeader::gameType) != 0 || !schedule || schedule->GetCount() == 0)
    return false;
  // The last record stands for the whole schedule, which relies on the season generator writing
  // the games sorted by day.
  return schedule->GetRecord(schedule->GetCount() - 1)->Get(ScheduleRecord::played) != 0;
}

// One check for both outcomes: won selects whether the team's wins or its losses are held against
// the deciding number. A best of 5 is settled at (5 + 1) / 2 = 3.
bool HeadToHead(const League& l, int team, bool won) {
  const SeasonHeader* h = l.GetSeasonHeader();
  auto* schedule = l.Get<ScheduleTable>(slot::kSchedule);
  if (!InSeasonMode(l) || !h || h->Get(SeasonHeader::gameType) != 3 || !schedule) return false;
  const int needed = (h->Get(SeasonHeader::seriesLength) + 1) / 2;
  return (won ? schedule->CountWins(team) : schedule->CountLosses(team)) >= needed;
}

}  // namespace

bool League::WonPlayoffs(int team) const { return WonBracket(*this, team, 1); }
bool League::WonTournament(int team) const { return WonBracket(*this, team, 2); }
// A division title needs a finished season, and it goes to the first id of the division list, so
// this depends on ListDivisionTeamIds putting the leader first.
bool League::WonDivision(int team) const {
  const DivisionDef* d = GetTeamDivision(team);
  if (!SeasonOver(*this) || !d) return false;
  std::array<std::int32_t, capacity::kTeams> ids{};
  return ListDivisionTeamIds(ids, d->Get(DivisionDef::id)) > 0 && ids[0] == team;
}
bool League::WonConference(int team) const {
  const ConferenceDef* c = GetTeamConference(team);
  if (!SeasonOver(*this) || !c) return false;
  std::array<TeamRecord*, capacity::kTeams> teams{};
  // The count is capped at the array size, since the loop below indexes both arrays with it.
  const int n = std::min<int>(ListConferenceTeams(teams, c->Get(ConferenceDef::id)), capacity::kTeams);
  std::array<std::int32_t, capacity::kTeams> ids{};
  for (int i = 0; i < n; ++i) ids[static_cast<std::size_t>(i)] = teams[static_cast<std::size_t>(i)]->Get(TeamRecord::teamId);
  // Unlike the division check, this one sorts the ids itself before taking the first. The span
  // covers just the n filled entries, so the zeros behind them stay out of the sort.
  SortByStandings(std::span<std::int32_t>(ids.data(), static_cast<std::size_t>(n)));
  return n > 0 && ids[0] == team;
}
bool League::WonHeadToHead(int team) const { return HeadToHead(*this, team, true); }
bool League::LostHeadToHead(int team) const { return HeadToHead(*this, team, false); }

// Walks the game's roster and adds each skater's game line to his season line. A second call for
// the same game would count it twice, as nothing here marks a line as merged.
void LeagueManager::AccumulateSkaterLines() {
  auto* roster = league_.Get<GameSkaterTable>(slot::kGameSkaters);
  auto* game = league_.Get<SkaterGameLineTable>(slot::kSkaterGameLines);
  auto* season = league_.Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines);
  auto* log = league_.Get<GoalLogTable>(slot::kGoalLog);
  // The goal log is not required: without it only the game-winning goals go uncounted.
  if (!roster || !game || !season) return;
  using S = SkaterSeasonLine;
  using G = SkaterGameLine;
  // Season field on the left, game field on the right. A counter that is a plain sum needs only a
  // new pair here; games played and game-winning goals have rules of their own below.
  static constexpr std::pair<S::Field, G::Field> kSums[] = {
      {S::evenGoals, G::evenGoals},           {S::evenAssists, G::evenAssists},
      {S::plusMinus, G::plusMinus},           {S::shots, G::shots},
      {S::oneTimersMissed, G::oneTimersMissed}, {S::oneTimerGoals, G::oneTimerGoals},
      {S::faceoffsWon, G::faceoffsWon},       {S::faceoffsLost, G::faceoffsLost},
      {S::minorPenalties, G::minorPenalties}, {S::powerPlayGoals, G::powerPlayGoals},
      {S::powerPlayAssists, G::powerPlayAssists}, {S::shortHandedGoals, G::shortHandedGoals},
      {S::shortHandedAssists, G::shortHandedAssists}, {S::fightsWon, G::fightsWon},
      {S::fightsLost, G::fightsLost},         {S::fightsDrawn, G::fightsDrawn},
  };
  for (const GameSkater& e : *roster) {
    const int id = e.Get(GameSkater::playerId);
    SkaterSeasonLine* s = season->FindByPlayer(id);
    const SkaterGameLine* g = game->FindByPlayer(id);
    if (!s || !g) {
      LogLine("skater " + std::to_string(id) + " has no season or game line; his game is not counted");
      continue;
    }
    // Minutes rounds up, so a single second on the ice counts as a game played, while a skater who
    // was dressed but never played is passed over entirely.
    if (Minutes(g->Get(G::iceSeconds)) <= 0) continue;
    AddCut(*s, S::gamesPlayed, 1);
    for (const auto& [to, from] : kSums) AddCut(*s, to, g->Get(from));
    if (log && log->IsGameWinningScorer(id)) AddCut(*s, S::gameWinningGoals, 1);
  }
}

// Adds each goalie's game to his season line. The decisions come from the credit methods, which
// read the goal log and game header again, so both tables must still hold this game.
void LeagueManager::AccumulateGoalieLines() {
  auto* roster = league_.Get<GameGoalieTable>(slot::kGameGoalies);
  auto* game = league_.Get<GoalieGameLineTable>(slot::kGoalieGameLines);
  auto* season = league_.Get<GoalieSeasonLineTable>(slot::kGoalieSeasonLines);
  auto* log = league_.Get<GoalLogTable>(slot::kGoalLog);
  const GameHeader* h = Header(league_);
  if (!roster || !game || !season || !h) return;
  using S = GoalieSeasonLine;
  using G = GoalieGameLine;
  for (const GameGoalie& e : *roster) {
    const int id = e.Get(GameGoalie::playerId);
    GoalieSeasonLine* s = season->FindByGoalie(id);
    const GoalieGameLine* g = game->FindByGoalie(id);
    if (!s || !g) {
      LogLine("goalie " + std::to_string(id) + " has no season or game line; his game is not counted");
      continue;
    }
    // Rounding is done per game, so season minutes are a sum of rounded values: 3601 seconds add
    // 61 minutes.
    const int minutes = Minutes(g->Get(G::secondsPlayed));
    if (minutes <= 0) continue;
    AddCut(*s, S::gamesPlayed, 1);
    AddCut(*s, S::minutesPlayed, minutes);
    // Three periods of (code + 1) units each: a period length code of 4 adds (4 + 1) * 3 = 15. The
    // units are summed per game because the period length may differ between games.
    AddCut(*s, S::regulationUnits, (h->Get(GameHeader::periodLengthCode) + 1) * 3);
    AddCut(*s, S::wins, league_.GoalieWinCredit(id));
    AddCut(*s, S::losses, league_.GoalieLossCredit(id));
    AddCut(*s, S::ties, league_.GoalieTieCredit(id));
    AddCut(*s, S::goalsForInNet, g->Get(G::goalsForInNet));
    AddCut(*s, S::goalsAgainst, g->Get(G::goalsAgainst));
    // Saves are derived, not logged: 30 shots faced with 3 goals against give 27.
    AddCut(*s, S::saves, g->Get(G::shotsFaced) - g->Get(G::goalsAgainst));
    const int otherSide = e.Get(GameGoalie::home) ? 0 : 1;
    // The test covers all goals of the opposing side in the game, not just those against this
    // goalie, so a goal let in by a team-mate also denies him the shutout.
    if (log && log->CountGoals(otherSide, 0) == 0) AddCut(*s, S::shutouts, 1);
  }
}

void LeagueManager::AccumulateTeamSpecialTeams() {
  auto* stats = league_.Get<TeamGameStatsTable>(slot::kTeamGameStats);
  auto* special = league_.Get<TeamSpecialTeamsTable>(slot::kSpecialTeams);
  // Both sides must be present before anything is written, because each team's record also takes
  // figures from its opponent.
  if (!stats || !special || !stats->GetSide(0) || !stats->GetSide(1)) return;
  using T = TeamSpecialTeams;
  for (int side = 0; side < 2; ++side) {
    const TeamGameStats& own = *stats->GetSide(side);
    const TeamGameStats& other = *stats->GetSide(1 - side);
    TeamSpecialTeams* r = special->FindByTeam(own.Get(TeamGameStats::teamId));
    if (!r) {
      LogLine("team " + std::to_string(own.Get(TeamGameStats::teamId)) + " has no special-teams record");
      // Only this team is left out; the other side of the game is still entered.
      continue;
    }
    // Side 0 is the away team, so its figures go to the road fields and those of side 1 to the
    // home fields.
    const bool road = side == 0;
    AddCut(*r, road ? T::roadPowerPlayOpportunities : T::homePowerPlayOpportunities,
           own.Get(TeamGameStats::powerPlayOpportunities));
    // A team is short-handed as often as its opponent has the power play. If the road team had 4
    // chances and the home team 3, the road team adds 3 here and the home team 4.
    AddCut(*r, road ? T::roadTimesShortHanded : T::homeTimesShortHanded, other.Get(TeamGameStats::powerPlayOpportunities));
    AddCut(*r, road ? T::roadPowerPlayGoals : T::homePowerPlayGoals, own.Get(TeamGameStats::powerPlayGoals));
    AddCut(*r, road ? T::roadPowerPlayGoalsAgainst : T::homePowerPlayGoalsAgainst,
           other.Get(TeamGameStats::powerPlayGoals));
  }
}

namespace {

// Matches the game header to a schedule record by away and home team, among unplayed games only.
// Once the result is entered the same call finds a later meeting or nothing, so whatever needs
// this game's record must ask before that.
ScheduleRecord* GameRecord(League& l) {
  const GameHeader* h = Header(l);
  auto* schedule = l.Get<ScheduleTable>(slot::kSchedule);
  const SeasonHeader* season = l.GetSeasonHeader();
  if (!h || !schedule || !season) return nullptr;
  const int g = season->Get(SeasonHeader::gameType);
  ScheduleRecord* r =
      schedule->FindUnplayedGame(h->Get(GameHeader::awayTeam), h->Get(GameHeader::homeTeam), g == 1 || g == 2);
  if (!r)
    LogLine("no open schedule record of teams " + std::to_string(h->Get(GameHeader::awayTeam)) + " and " +
            std::to_string(h->Get(GameHeader::homeTeam)) + "; the game is not entered in the schedule");
  return r;
}

}  // namespace

// Drops healed injuries and then adds the new ones from this game. It takes the day from the
// game's open schedule record, so it has to run before RecordScheduleResult fills that record.
void LeagueManager::UpdateSeasonInjuries() {
  auto* injuries = league_.Get<SeasonInjuryTable>(slot::kSeasonInjuries);
  auto* game = league_.Get<GameInjuryTable>(slot::kGameInjuries);
  const ScheduleRecord* r = GameRecord(league_);
  if (!injuries || !r) return;
  const int day = r->Get(ScheduleRecord::day);
  // An injury of day 10 and length 5 is kept through day 15 and cleared from day 16 on. Clearing
  // the player id only marks the record; the next loop removes it.
  for (SeasonInjury& i : *injuries)
    if (i.Get(SeasonInjury::day) + i.Get(SeasonInjury::length) < day) i.Set(SeasonInjury::playerId, 0);
  // The index moves on only when a record stays, so the one that takes a removed record's place is
  // examined too.
  for (int i = 0; i < injuries->GetCount();) {
    SeasonInjury* x = injuries->GetRecord(i);
    if (x->Get(SeasonInjury::playerId) == 0)
      injuries->Remove(x);
    else
      ++i;
  }
  if (!game) return;
  for (const GameInjury& g : *game) {
    // Only injuries of kind 1 with a length of at least 2 are carried into the season.
    if (g.Get(GameInjury::kind) != 1 || g.Get(GameInjury::length) < 2) continue;
    SeasonInjury* s = injuries->AppendZeroed();
    // When the table is full the remaining injuries of the game are dropped.
    if (!s) break;
    s->Set(SeasonInjury::playerId, g.Get(GameInjury::playerId));
    s->Set(SeasonInjury::day, day);
    s->Set(SeasonInjury::length, g.Get(GameInjury::length));
    s->Set(SeasonInjury::extra, g.Get(GameInjury::injuryCode));
  }
}

// Enters the result in the game's schedule record and, in a playoff or tournament, flags the games
// a decided series no longer needs.
void LeagueManager::RecordScheduleResult() {
  auto* log = league_.Get<GoalLogTable>(slot::kGoalLog);
  auto* schedule = league_.Get<ScheduleTable>(slot::kSchedule);
  ScheduleRecord* r = GameRecord(league_);
  const SeasonHeader* season = league_.GetSeasonHeader();
  if (!log || !r || !schedule || !season) return;
  // Goals are counted here with period argument -1 for regulation and below with 0 for the final
  // score. Level regulation goals set the record's flag even if the final score differs.
  const int regulationAway = log->CountGoals(0, -1), regulationHome = log->CountGoals(1, -1);
  r->Fill(r->Get(ScheduleRecord::day), r->Get(ScheduleRecord::awayTeam), r->Get(ScheduleRecord::homeTeam),
          log->CountGoals(0, 0), log->CountGoals(1, 0), log->LeadAfterPeriod1(), log->LeadAfterPeriod2(),
          log->FirstGoalSide() == 1 ? 1 : 0, regulationAway == regulationHome ? 1 : 0, 1, 1);
  const int g = season->Get(SeasonHeader::gameType);
  if (g != 1 && g != 2) return;
  const int a = r->Get(ScheduleRecord::awayTeam), b = r->Get(ScheduleRecord::homeTeam);
  int winsA = 0, winsB = 0, ties = 0;
  // Counted after Fill, so the game just entered is already among the wins.
  const int decided = schedule->CountMeetings(a, b, winsA, winsB, ties);
  const int n = season->Get(SeasonHeader::seriesLength);
  const int needed = (n + 1) / 2;
  // Nothing to mark while neither team has the deciding win, or when all n games were needed.
  if (std::max(winsA, winsB) < needed || decided >= n) return;
  int marked = 0;
  // Starts after this game and stops once played and marked games make up the series: a best of 7
  // won 4-1 has 5 decided, so at most 2 are marked.
  for (int i = schedule->IndexOf(r) + 1; i < schedule->GetCount() && decided + marked < n; ++i) {
    ScheduleRecord* x = schedule->GetRecord(i);
    const int away = x->Get(ScheduleRecord::awayTeam), home = x->Get(ScheduleRecord::homeTeam);
    // Home ice changes within a series, so the pairing is accepted in either order.
    if (!((away == a && home == b) || (away == b && home == a))) continue;
    // The season simulator passes over bracket games with this flag, so they are never played out.
    x->Set(ScheduleRecord::notNeeded, 1);
    ++marked;
  }
}

// Adds the game to the profile of each named user: personal figures first, then the team's results
// and titles. The titles read the schedule, so this game's result must be entered beforehand.
void LeagueManager::AccumulateUserStats(const core::GameSetup& setup) {
  auto* lines = league_.Get<UserGameLineTable>(slot::kUserGameLines);
  auto* profiles = league_.Get<UserProfileTable>(slot::kUserProfiles);
  auto* log = league_.Get<GoalLogTable>(slot::kGoalLog);
  auto* stats = league_.Get<TeamGameStatsTable>(slot::kTeamGameStats);
  if (!lines || !profiles) return;
  const GoalLogEntry* winner = log ? log->GameWinningGoal() : nullptr;
  for (int i = 0; i < lines->GetCount(); ++i) {
    const UserGameLine& u = *lines->GetRecord(i);
    const std::string_view name = u.Text(UserGameLine::userName);
    // A line without a name belongs to no profile.
    if (name.empty()) continue;
    UserProfile* p = profiles->FindByName(name);
    if (!p) {
      // A fresh profile starts at zero, whatever a deleted one left in its place.
      p = profiles->AppendZeroed();
      // With the table full this user is skipped, but the loop goes on because later users may
      // already have a profile.
      if (!p) continue;
      p->SetText(UserProfile::userName, name);
    }
    // Profile counters are addressed by word number, so the numbers below are the layout of the
    // profile and cannot be shifted freely.
    auto add = [p](int word, int delta) { p->SetWord(word, p->Word(word) + delta); };
    using U = UserGameLine;
    add(0, u.Get(U::powerPlayGoals) + u.Get(U::evenGoals) + u.Get(U::shortHandedGoals));
    add(1, u.Get(U::powerPlayAssists) + u.Get(U::evenAssists) + u.Get(U::shortHandedAssists));
    add(2, u.Get(U::shots));
    add(3, u.Get(U::plusMinus));
    // Attempts are goals plus misses: 2 goals and 3 misses add 5 here and 2 to the next word.
    add(4, u.Get(U::oneTimerGoals) + u.Get(U::oneTimersMissed));
    add(5, u.Get(U::oneTimerGoals));
    add(6, u.Get(U::faceoffsWon) + u.Get(U::faceoffsLost));
    add(7, u.Get(U::faceoffsWon));
    const int fights = u.Get(U::fightsWon) + u.Get(U::fightsLost) + u.Get(U::fightsDrawn);
    // Penalty minutes: 5 for a fight and 2 for a minor, so one fight and two minors add 9.
    add(8, 5 * fights + 2 * u.Get(U::minorPenalties));
    add(9, fights);
    add(10, u.Get(U::powerPlayGoals));
    add(11, u.Get(U::shortHandedGoals));
    // The line index doubles as the controller number noted in the goal, so the order of the game
    // lines matters.
    if (winner && winner->Get(GoalLogEntry::controller) == i) {
      add(12, 1);
      if (winner->Get(GoalLogEntry::periodBits) >= 3) add(13, 1);
    }
    // Lines 10 and 11 have no controller slot of the set-up: their own counters only.
    if (i >= static_cast<int>(core::kControllerSlotCount) || !stats || !log) continue;
    const std::uint8_t teamByte = setup.controller_slots[static_cast<std::size_t>(i)].team_side;
    // Any other team byte means the controller played for neither side, and no team result is
    // credited.
    if (teamByte != 0 && teamByte != 1) continue;
    const int side = teamByte == 0 ? 1 : 0;  // team byte 0: the home team, goal side 1
    const TeamGameStats* own = stats->GetSide(side);
    const TeamGameStats* other = stats->GetSide(1 - side);
    if (!own || !other) continue;
    // Chances and goals of the other team are this team's times short-handed and goals against.
    // Users sharing a side each receive the full team figures.
    add(54, own->Get(TeamGameStats::powerPlayOpportunities));
    add(55, own->Get(TeamGameStats::powerPlayGoals));
    add(56, other->Get(TeamGameStats::powerPlayGoals));
    add(57, other->Get(TeamGameStats::powerPlayOpportunities));
    add(58, own->Get(TeamGameStats::shortHandedGoals));
    add(59, other->Get(TeamGameStats::shortHandedGoals));
    const int mine = log->CountGoals(side, 0), theirs = log->CountGoals(1 - side, 0);
    const int result = mine > theirs ? 0 : mine < theirs ? 1 : 2;  // win, loss, tie column
    p->RecordResult(result == 0 ? 3 : result == 1 ? 1 : 2);
    // Results are stored in blocks of three, win, loss and tie. A home loss goes to 20 + 1 = 21, a
    // road tie to 23 + 2 = 25.
    add((side == 1 ? 20 : 23) + result, 1);
    if (log->CountGoals(0, -1) == log->CountGoals(1, -1)) add(26 + result, 1);
    const int lead1 = log->LeadAfterPeriod1(), lead2 = log->LeadAfterPeriod2();
    // A lead value of 1 selects the block at 29, -1 the one at 32 and anything else the one at 35;
    // the second period uses 38, 41 and 44 alike.
    add((lead1 == 1 ? 29 : lead1 == -1 ? 32 : 35) + result, 1);
    add((lead2 == 1 ? 38 : lead2 == -1 ? 41 : 44) + result, 1);
    const int first = log->FirstGoalSide();
    // A game without goals has no first scorer and enters neither block.
    if (first != 0) add((first == 1 ? 47 : 50) + result, 1);
    const int team = own->Get(TeamGameStats::teamId);
    // Each check tests the game type itself, so one game can add titles of a single kind of
    // competition only, though a season may bring both division and conference.
    if (league_.WonPlayoffs(team)) add(14, 1);
    if (league_.WonDivision(team)) add(15, 1);
    if (league_.WonConference(team)) add(16, 1);
    if (league_.WonTournament(team)) add(17, 1);
    if (league_.WonHeadToHead(team)) add(18, 1);
    if (league_.LostHeadToHead(team)) add(19, 1);
  }
}

}  // namespace league
