// Queries about the match being set up, played or just finished: which statistics
// exist, where it is played, who is dressed and injured, and a team's slots.
#include "league/game_queries.h"

namespace league {

SlotTables TeamSlotTables(const League& league) {
  const bool database = league.mode == LeagueMode::kDatabaseLoaded;
  return SlotTables{
      league.Get<LineSlotTable>(database ? slot::kSkaterLineSlots : slot::kSeasonSkaterLineSlots),
      league.Get<LineSlotTable>(database ? slot::kGoalieLineSlots : slot::kSeasonGoalieLineSlots),
      league.Get<RosterSlotTable>(database ? slot::kSkaterRosterSlots : slot::kSeasonSkaterRosterSlots),
      league.Get<RosterSlotTable>(database ? slot::kGoalieRosterSlots : slot::kSeasonGoalieRosterSlots),
  };
}

bool IsGoalieLineSlot(int lineSlot) {
  return lineSlot == 6 || (lineSlot >= 43 && lineSlot <= 45) || (lineSlot >= 115 && lineSlot <= 117);
}

namespace {

bool InMatch(const League& league) {
  return league.mode >= LeagueMode::kExhibitionSetUp && league.mode <= LeagueMode::kAfterSeasonMatch;
}

// The game roster entries of the team's dressed players (line slots below 100 of the
// season's line slots), each once, in line-slot order.
template <class Entry, class Table>
int ListDressed(const League& league, Table* roster, LineSlotTable* slots, std::span<Entry*> out, int team) {
  if (!InMatch(league) || !roster || !slots) return 0;
  int n = 0;
  for (const LineSlot& l : *slots) {
    if (l.Get(LineSlot::teamId) != team || l.Get(LineSlot::lineSlot) >= 100) continue;
    const int player = l.Get(LineSlot::playerId);
    bool earlier = false;
    for (const LineSlot& e : *slots) {
      if (&e == &l) break;
      earlier = earlier || (e.Get(LineSlot::teamId) == team && e.Get(LineSlot::lineSlot) < 100 &&
                            e.Get(LineSlot::playerId) == player);
    }
    Entry* entry = roster->FindByPlayer(player);
    if (earlier || !entry) continue;
    if (static_cast<std::size_t>(n) < out.size()) out[static_cast<std::size_t>(n)] = entry;
    ++n;
  }
  return n;
}

}  // namespace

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

int League::ListGameLineupSkaters(std::span<GameSkater*> out, int team) const {
  return ListDressed(*this, Get<GameSkaterTable>(slot::kGameSkaters),
                     Get<LineSlotTable>(slot::kSeasonSkaterLineSlots), out, team);
}

int League::ListGameLineupGoalies(std::span<GameGoalie*> out, int team) const {
  return ListDressed(*this, Get<GameGoalieTable>(slot::kGameGoalies),
                     Get<LineSlotTable>(slot::kSeasonGoalieLineSlots), out, team);
}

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
