// Queries about the match being set up, played or just finished: which statistics
// exist, where it is played, who is dressed and injured, and a team's slots.
#include "league/game_queries.h"

namespace league {

// Picks all four tables by one test of the mode, so skater and goalie slots come from the same
// source. The initialiser is positional: it must follow the member order of SlotTables, and since
// the line tables share one type, as do the roster tables, swapping two of them would still
// compile. The callers below test each pointer for null before using it.
SlotTables TeamSlotTables(const League& league) {
  const bool database = league.mode == LeagueMode::kDatabaseLoaded;
  return SlotTables{
      league.Get<LineSlotTable>(database ? slot::kSkaterLineSlots : slot::kSeasonSkaterLineSlots),
      league.Get<LineSlotTable>(database ? slot::kGoalieLineSlots : slot::kSeasonGoalieLineSlots),
      league.Get<RosterSlotTable>(database ? slot::kSkaterRosterSlots : slot::kSeasonSkaterRosterSlots),
      league.Get<RosterSlotTable>(database ? slot::kGoalieRosterSlots : slot::kSeasonGoalieRosterSlots),
  };
}

// Both ranges include their ends: 43 and 45 are goalie slots, 42 and 46 are not. FindLineSlot
// picks its table by this answer, so a change here also changes which table is searched for a
// number.
bool IsGoalieLineSlot(int lineSlot) {
  return lineSlot == 6 || (lineSlot >= 43 && lineSlot <= 45) || (lineSlot >= 115 && lineSlot <= 117);
}

namespace {

// A range test, so it rests on the order in which LeagueMode declares its values. A mode inserted
// between the two ends would count as a match too.
bool InMatch(const League& league) {
  return league.mode >= LeagueMode::kExhibitionSetUp && league.mode <= LeagueMode::kAfterSeasonMatch;
}

// The game roster entries of the team's dressed players (line slots below 100 of the
// season's line slots), each once, in line-slot order.
template <class Entry, class Table>
int ListDressed(const League& league, Table* roster, LineSlotTable* slots, std::span<Entry*> out, int team) {
  // Outside a match, or with either table absent, the answer is 0 and the output is left
  // untouched.
  if (!InMatch(league) || !roster || !slots) return 0;
  int n = 0;
  for (const LineSlot& l : *slots) {
    if (l.Get(LineSlot::teamId) != team || l.Get(LineSlot::lineSlot) >= 100) continue;
    const int player = l.Get(LineSlot::playerId);
    bool earlier = false;
    // Looks back over the slots before this one for the same team and player. Someone dressed in
    // slots 3 and 20 is listed at the first and passed over at the second. The scan stops at the
    // current record, so a slot never counts as its own repeat.
    for (const LineSlot& e : *slots) {
      if (&e == &l) break;
      earlier = earlier || (e.Get(LineSlot::teamId) == team && e.Get(LineSlot::lineSlot) < 100 &&
                            e.Get(LineSlot::playerId) == player);
    }
    Entry* entry = roster->FindByPlayer(player);
    if (earlier || !entry) continue;
    // Entries beyond the end of the span are counted but not stored. With room for 10 and 12
    // dressed the result is 12, so a caller must not read more than the span's size.
    if (static_cast<std::size_t>(n) < out.size()) out[static_cast<std::size_t>(n)] = entry;
    ++n;
  }
  return n;
}

}  // namespace

// Answers true as soon as anything needed is absent: no season header, no game record or no
// standings. One of the two teams without a game played is enough, so false means that both have
// season figures to show.
bool League::NoSeasonStatsForGame() const {
  const SeasonHeader* h = GetSeasonHeader();
  if (!h || h->Get(SeasonHeader::gameType) == 4) return true;
  auto* headers = Get<GameHeaderTable>(slot::kGameHeader);
  const GameHeader* game = headers ? headers->GetRecord(0) : nullptr;
  if (!game) return true;
  auto* season = Get<TeamSeasonStatsTable>(slot::kStandings);
  for (int team : {game->Get(GameHeader::awayTeam), game->Get(GameHeader::homeTeam)}) {
    // A team without a standings record has played no season game.
    const TeamSeasonStats* s = season ? season->FindByTeam(team) : nullptr;
    if (!s || s->GamesPlayed() == 0) return true;
  }
  return false;
}

// During a match the team argument plays no part: the match's own location record is the answer
// for either side. Otherwise the team's record leads to its location id, and a gap anywhere on
// that path gives null.
LocationRecord* League::GetTeamLocation(int team) const {
  if (InMatch(*this)) {
    auto* match = Get<LocationTable>(slot::kGameLocation);
    return match ? match->GetRecord(0) : nullptr;
  }
  auto* teams = Get<TeamTable>(slot::kTeams);
  auto* locations = Get<LocationTable>(slot::kLocations);
  const TeamRecord* t = teams ? teams->FindByTeam(team) : nullptr;
  return t && locations ? locations->FindByLocation(t->Get(TeamRecord::locationId)) : nullptr;
}

// Names the season slot table directly instead of asking TeamSlotTables, because ListDressed works
// only in the match modes. The result may exceed the size of the span.
int League::ListGameLineupSkaters(std::span<GameSkater*> out, int team) const {
  return ListDressed(*this, Get<GameSkaterTable>(slot::kGameSkaters),
                     Get<LineSlotTable>(slot::kSeasonSkaterLineSlots), out, team);
}

int League::ListGameLineupGoalies(std::span<GameGoalie*> out, int team) const {
  return ListDressed(*this, Get<GameGoalieTable>(slot::kGameGoalies),
                     Get<LineSlotTable>(slot::kSeasonGoalieLineSlots), out, team);
}

// The slot number alone decides between the goalie and skater tables, and the mode decides between
// database and season. Null means an absent table or no such slot.
LineSlot* League::FindLineSlot(int team, int lineSlot) const {
  const SlotTables t = TeamSlotTables(*this);
  LineSlotTable* table = IsGoalieLineSlot(lineSlot) ? t.goalieLines : t.skaterLines;
  return table ? table->FindByNumber(team, lineSlot) : nullptr;
}

RosterSlot* League::FindSkaterRosterSlot(int team, int player) const {
  RosterSlotTable* t = TeamSlotTables(*this).skaterRoster;
  return t ? t->Find(team, player) : nullptr;
}

RosterSlot* League::FindGoalieRosterSlot(int team, int goalie) const {
  RosterSlotTable* t = TeamSlotTables(*this).goalieRoster;
  return t ? t->Find(team, goalie) : nullptr;
}

// Takes no team, so it asks the table for the player's slots whichever team they belong to. An
// absent table counts as no slots.
int League::ListSkaterRosterSlots(std::span<RosterSlot*> out, int player) const {
  RosterSlotTable* t = TeamSlotTables(*this).skaterRoster;
  return t ? t->ListPlayer(out, player) : 0;
}

int League::ListGoalieRosterSlots(std::span<RosterSlot*> out, int goalie) const {
  RosterSlotTable* t = TeamSlotTables(*this).goalieRoster;
  return t ? t->ListPlayer(out, goalie) : 0;
}

SeasonInjury* League::FindSeasonInjury(int player) const {
  auto* t = Get<SeasonInjuryTable>(slot::kSeasonInjuries);
  return t ? t->FindByPlayer(player) : nullptr;
}

GameInjury* League::FindGameInjury(int player) const {
  auto* t = Get<GameInjuryTable>(slot::kGameInjuries);
  return t ? t->FindByPlayer(player) : nullptr;
}

// The mode decides which injury lists count. An exhibition looks only at the game's injuries, so a
// season injury does not matter there, while in a season match either list is enough. Modes not
// named here report nobody injured.
bool League::IsPlayerInjured(int player) const {
  switch (mode) {
    case LeagueMode::kSeason: return FindSeasonInjury(player) != nullptr;
    case LeagueMode::kExhibitionSetUp:
    case LeagueMode::kAfterExhibition: return FindGameInjury(player) != nullptr;
    case LeagueMode::kSeasonMatchSetUp:
    case LeagueMode::kAfterSeasonMatch: return FindGameInjury(player) != nullptr || FindSeasonInjury(player) != nullptr;
    default: return false;
  }
}

}  // namespace league

// The star of the game.
namespace league {
namespace {

// The match tables gathered once for a single query. Each pointer may be null, and the helpers and
// queries below test the ones they use.
struct Match {
  GameSkaterTable* skaters;
  GameGoalieTable* goalies;
  SkaterGameLineTable* skaterLines;
  GoalieGameLineTable* goalieLines;
  GoalLogTable* goals;
  TeamGameStatsTable* teams;
  GameHeader* header;
};

// The initialiser follows the member order of Match. The header is record 0 of its table, or null
// when the table is absent.
Match MatchOf(const League& l) {
  auto* headers = l.Get<GameHeaderTable>(slot::kGameHeader);
  return Match{l.Get<GameSkaterTable>(slot::kGameSkaters),  l.Get<GameGoalieTable>(slot::kGameGoalies),
               l.Get<SkaterGameLineTable>(slot::kSkaterGameLines), l.Get<GoalieGameLineTable>(slot::kGoalieGameLines),
               l.Get<GoalLogTable>(slot::kGoalLog),  l.Get<TeamGameStatsTable>(slot::kTeamGameStats),
               headers ? headers->GetRecord(0) : nullptr};
}

// Side 0 is the away team and side 1 the home team. Without a goal log both sides count 0, the
// same as a goalless game.
int SideGoals(const Match& m, int side) { return m.goals ? m.goals->CountGoals(side, 0) : 0; }

// A skater line with its roster entry; lines without one are passed over.
template <class Visit>
void ForEachSkater(const Match& m, Visit visit) {
  if (!m.skaterLines || !m.skaters) return;
  // Lines are visited in table order. The searches below keep the first of several equal
  // candidates, so this order settles ties that they do not break themselves.
  for (SkaterGameLine& line : *m.skaterLines)
    if (GameSkater* s = m.skaters->FindByPlayer(line.Get(SkaterGameLine::playerId))) visit(line, *s);
}

bool IsHome(const GameSkater& s) { return s.Get(GameSkater::home) != 0; }
bool IsHome(const GameGoalie& g) { return g.Get(GameGoalie::home) != 0; }

}  // namespace

// Kind 1 accepts a winning goal scored after the third period, kind 0 one scored in the third.
// Another kind, an earlier goal or no winning goal gives an empty star.
GameStar League::GameWinningScorer(int kind) const {
  const Match m = MatchOf(*this);
  const GoalLogEntry* goal = m.goals ? m.goals->GameWinningGoal() : nullptr;
  if (!goal || (kind != 0 && kind != 1)) return {};
  // The log counts periods from zero: a stored 2 is period 3 and satisfies kind 0, a stored 3 is
  // period 4 and satisfies kind 1.
  const int period = goal->Get(GoalLogEntry::periodBits) + 1;
  if (kind == 1 ? period < 4 : period != 3) return {};
  const int scorer = goal->Get(GoalLogEntry::scorerId);
  // The scorer's id is looked up in the roster that the flag names. If that roster lacks the id,
  // the star comes back empty.
  if (goal->Get(GoalLogEntry::scorerIsGoalie)) return {nullptr, m.goalies ? m.goalies->FindByPlayer(scorer) : nullptr};
  return {m.skaters ? m.skaters->FindByPlayer(scorer) : nullptr, nullptr};
}

// The goal count must match exactly, so asking for 3 does not find a skater with 4. Among matches
// from the same side the first line stays.
GameStar League::FindSkaterWithGoals(int goals) const {
  const Match m = MatchOf(*this);
  const GoalLogEntry* winner = m.goals ? m.goals->GameWinningGoal() : nullptr;
  GameSkater* kept = nullptr;
  ForEachSkater(m, [&](SkaterGameLine& line, GameSkater& s) {
    if (line.Goals() != goals) return;
    if (!kept) {
      kept = &s;
      return;
    }
    const bool preferred = IsHome(s) || (winner && winner->Get(GoalLogEntry::side) == (IsHome(s) ? 1 : 0));
    if (IsHome(s) != IsHome(*kept) && preferred) kept = &s;
  });
  return {kept, nullptr};
}

GameStar League::TopGoalScorerWithPoints(int points) const {
  GameSkater* kept = nullptr;
  // Starting below zero lets a skater without goals qualify on assists alone. Asked for 4 points,
  // lines of 0+4, 2+2 and 2+3 leave the second: its 2 goals beat 0, and the third only equals
  // them.
  int keptGoals = -1;
  ForEachSkater(MatchOf(*this), [&](SkaterGameLine& line, GameSkater& s) {
    if (line.Points() >= points && line.Goals() > keptGoals) {
      kept = &s;
      keptGoals = line.Goals();
    }
  });
  return {kept, nullptr};
}

GameStar League::BestSkater() const {
  GameSkater* kept = nullptr;
  int points = 0, goals = 0;
  ForEachSkater(MatchOf(*this), [&](SkaterGameLine& line, GameSkater& s) {
    // The test for a first candidate must stay in front, because the last part reads the kept
    // skater. It also lets a skater with 0 points be chosen, so the result is empty only if no
    // line has a roster entry.
    const bool better = !kept || line.Points() > points ||
                        (line.Points() == points && (line.Goals() > goals || (IsHome(s) && !IsHome(*kept))));
    if (better) {
      kept = &s;
      points = line.Points();
      goals = line.Goals();
    }
  });
  return {kept, nullptr};
}

// Looks for a goalie whose own line shows no goals against and whose opponents did not score at
// all, so a clean spell in a game with a goal against the team does not count. The most shots
// faced wins.
GameStar League::BestShutoutGoalie() const {
  const Match m = MatchOf(*this);
  if (!m.goalieLines || !m.goalies) return {};
  GameGoalie* kept = nullptr;
  int shots = 0;
  for (GoalieGameLine& line : *m.goalieLines) {
    GameGoalie* g = m.goalies->FindByPlayer(line.Get(GoalieGameLine::playerId));
    if (!g || line.Get(GoalieGameLine::goalsAgainst) != 0) continue;
    if (SideGoals(m, IsHome(*g) ? 0 : 1) != 0) continue;  // the other side scored
    const int faced = line.Get(GoalieGameLine::shotsFaced);
    // A goalie who faced no shot is passed over, which leaves out one who was dressed but never
    // tested.
    if (faced < 1) continue;
    // In a 0-0 game both goalies can qualify: 31 shots beat 28, and at 28 each the home goalie is
    // taken.
    if (!kept || faced > shots || (faced == shots && IsHome(*g) && !IsHome(*kept))) {
      kept = g;
      shots = faced;
    }
  }
  return {nullptr, kept};
}

GameStar League::WinningGoalieStar() const {
  const Match m = MatchOf(*this);
  const GoalLogEntry* goal = m.goals ? m.goals->GameWinningGoal() : nullptr;
  if (!goal || !m.goalies || !m.goalieLines) return {};
  // If the winning goal was scored by a goalie, he is the one examined. Otherwise the goalie
  // recorded with the goal is, and an id of 0 means there is none.
  const int id = goal->Get(GoalLogEntry::scorerIsGoalie) ? goal->Get(GoalLogEntry::scorerId)
                                                          : goal->Get(GoalLogEntry::scoringGoalieId);
  if (id == 0) return {};
  GameGoalie* g = m.goalies->FindByPlayer(id);
  const GoalieGameLine* line = m.goalieLines->FindByGoalie(id);
  if (!g || !line) return {};
  const int allowed = line->Get(GoalieGameLine::goalsAgainst);
  const TeamGameStats* own = m.teams ? m.teams->GetSide(IsHome(*g) ? 1 : 0) : nullptr;
  const int teamShots = own ? own->Shots() : 0;
  // He must have let in one or two goals and faced more shots than his own team took: 30 faced
  // against 25 taken qualifies, 25 against 25 does not. Without team statistics the team's shots
  // count as 0.
  if ((allowed == 1 || allowed == 2) && line->Get(GoalieGameLine::shotsFaced) > teamShots) return {nullptr, g};
  return {};
}

// Tries its rules in a fixed order and stops at the first that yields a player: a winner scored
// after the third period, then rules that depend on the goal difference, then goalies unless only
// skaters are wanted, and last the best skater. Reordering the steps changes who is chosen.
GameStar League::ChooseGameStar(bool* hatTrick, bool* gameWinner, bool* shutout, bool skatersOnly) const {
  bool hat = false, winner = false, zero = false;
  // Each return goes through here, so the flags are written even when there is no star. Null is
  // accepted for a flag the caller does not need.
  auto finish = [&](GameStar s) {
    if (hatTrick) *hatTrick = hat;
    if (gameWinner) *gameWinner = winner;
    if (shutout) *shutout = zero;
    return s;
  };
  const Match m = MatchOf(*this);
  if (!m.skaterLines || !m.skaters || m.skaterLines->GetCount() == 0) return finish({});

  GameStar s = GameWinningScorer(1);
  if (s && (s.skater || !skatersOnly)) {
    winner = true;
  } else if (!s) {
    // A margin of three or more, such as 5-2, asks for a skater with at least 4 points. At 4-2 or
    // closer the order is exactly three goals, then at least 3 points, then the scorer of a
    // third-period winner.
    const int difference = SideGoals(m, 0) - SideGoals(m, 1);
    if (difference > 2 || difference < -2) {
      s = TopGoalScorerWithPoints(4);
    } else {
      s = FindSkaterWithGoals(3);
      if (s) hat = true;
      if (!s) s = TopGoalScorerWithPoints(3);
      if (!s) s = GameWinningScorer(0);
    }
    if (!skatersOnly && !s) {
      s = BestShutoutGoalie();
      if (s) zero = true;
      else s = WinningGoalieStar();
    }
    if (!s) s = BestSkater();
  }

  // The final flags of the chosen player.
  const GoalLogEntry* goal = m.goals ? m.goals->GameWinningGoal() : nullptr;
  // The rule that found a skater does not tell everything about him, so his line and the winning
  // goal are checked again. One chosen for 4 points who scored three times still gets the
  // hat-trick flag. This step only turns flags on.
  if (s.skater) {
    const SkaterGameLine* line = m.skaterLines->FindByPlayer(s.skater->Get(GameSkater::playerId));
    if (line && line->Goals() == 3) hat = true;
    if (goal && !goal->Get(GoalLogEntry::scorerIsGoalie) &&
        goal->Get(GoalLogEntry::scorerId) == s.skater->Get(GameSkater::playerId))
      winner = true;
  } else if (s.goalie) {
    const GoalieGameLine* line = m.goalieLines ? m.goalieLines->FindByGoalie(s.goalie->Get(GameGoalie::playerId)) : nullptr;
    // The same two shutout conditions as in BestShutoutGoalie, so a goalie chosen for scoring the
    // winner can carry this flag as well.
    if (line && line->Get(GoalieGameLine::goalsAgainst) == 0 && SideGoals(m, IsHome(*s.goalie) ? 0 : 1) == 0)
      zero = true;
  }
  return finish(s);
}

// Gives each side its goalie if he let in nothing and played long enough, and otherwise the skater
// named in the header. Both stars are emptied first, so without a header they come back empty.
void League::FeaturedPlayers(GameStar& away, GameStar& home) const {
  away = home = {};
  const Match m = MatchOf(*this);
  if (!m.header) return;
  // Whole-number arithmetic: code 3 gives 4 * 15 / 2 = 30 and code 0 gives 15 / 2 = 7. The minutes
  // played must exceed this, not just reach it.
  const int half = (m.header->Get(GameHeader::periodLengthCode) + 1) * 15 / 2;
  for (int side = 0; side < 2; ++side) {
    GameStar& out = side == 0 ? away : home;
    const int goalie = m.header->Get(side == 0 ? GameHeader::awayGoalie : GameHeader::homeGoalie);
    const GoalieGameLine* line = m.goalieLines ? m.goalieLines->FindByGoalie(goalie) : nullptr;
    if (line && line->Get(GoalieGameLine::goalsAgainst) == 0 && line->MinutesPlayed() > half && m.goalies)
      out.goalie = m.goalies->FindByPlayer(goalie);
    // Filled only when no goalie was set, so a star never names both a skater and a goalie.
    if (!out.goalie && m.skaters)
      out.skater = m.skaters->FindByPlayer(m.header->Get(side == 0 ? GameHeader::awayFeatured : GameHeader::homeFeatured));
  }
}

void League::SideStars(GameStar& away, GameStar& home) const {
  // Must run before the star is placed, because it resets both results. The star of the game then
  // replaces his own side's entry as a whole, and the other side keeps its featured player.
  FeaturedPlayers(away, home);
  const GameStar star = ChooseGameStar(nullptr, nullptr, nullptr, false);
  if (star.skater) (IsHome(*star.skater) ? home : away) = star;
  else if (star.goalie) (IsHome(*star.goalie) ? home : away) = star;
}

}  // namespace league
