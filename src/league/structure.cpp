// The league's structure tree, the season header's team-list queries and the
// rivalries.
#include <array>
#include <numeric>
#include <vector>

#include "core/random.h"
#include "core/sort.h"
#include "league/league.h"

namespace league {

// A count of zero or less comes back as 0, so a game type without teams gives callers such as
// IsUserTeam an empty list to search.
int SeasonHeader::CompetitionTeamCount() const {
  const int n = core::TeamCountForGameType(Get(gameType));
  return n > 0 ? n : 0;
}

// Bit i of the mask belongs to position i of the team list, not to a team id: mask 5 (binary 101)
// marks the teams at positions 0 and 2. The first position holding the team decides, and a team
// outside the competition's list is never a user team. Positions must stay below 32 for the shift
// to be defined.
bool SeasonHeader::IsUserTeam(int team) const {
  const int n = CompetitionTeamCount();
  const std::uint32_t mask = static_cast<std::uint32_t>(Get(userTeamMask));
  for (int i = 0; i < n; ++i)
    if (TeamAt(i) == team) return ((mask >> i) & 1u) != 0;
  return false;
}

// The first 16 list positions are two blocks of eight in seed order. Position 3 gives seed 4,
// position 8 starts the second block at seed 1 and position 15 gives 8. The result 0 means the
// team is in neither block.
int SeasonHeader::ConferenceSeed(int team) const {
  for (int i = 0; i < 16; ++i)
    if (TeamAt(i) == team) return i < 8 ? i + 1 : i - 7;
  return 0;
}

// Positions 16 to 31 hold a second ranking across all 16 places: position 16 gives 1, position 31
// gives 16, and 0 means not found.
int SeasonHeader::OverallSeed(int team) const {
  for (int i = 16; i < 32; ++i)
    if (TeamAt(i) == team) return i - 15;
  return 0;
}

// First link of the climb from team to division, conference and league. A missing table or record
// at one link gives null, which the longer lookups below pass on.
DivisionDef* League::GetTeamDivision(int team) const {
  auto* teams = Get<TeamTable>(slot::kTeams);
  auto* divisions = Get<DivisionTable>(slot::kDivisions);
  if (!teams || !divisions) return nullptr;
  const TeamRecord* t = teams->FindByTeam(team);
  return t ? divisions->FindById(t->Get(TeamRecord::divisionId)) : nullptr;
}

ConferenceDef* League::GetDivisionConference(int division) const {
  auto* divisions = Get<DivisionTable>(slot::kDivisions);
  auto* conferences = Get<ConferenceTable>(slot::kConferences);
  if (!divisions || !conferences) return nullptr;
  const DivisionDef* d = divisions->FindById(division);
  return d ? conferences->FindById(d->Get(DivisionDef::parentId)) : nullptr;
}

ConferenceDef* League::GetTeamConference(int team) const {
  const DivisionDef* d = GetTeamDivision(team);
  return d ? GetDivisionConference(d->Get(DivisionDef::id)) : nullptr;
}

LeagueDef* League::GetConferenceLeague(int conference) const {
  auto* conferences = Get<ConferenceTable>(slot::kConferences);
  auto* leagues = Get<LeagueDefTable>(slot::kLeagues);
  if (!conferences || !leagues) return nullptr;
  const ConferenceDef* c = conferences->FindById(conference);
  return c ? leagues->FindById(c->Get(ConferenceDef::parentId)) : nullptr;
}

LeagueDef* League::GetTeamLeague(int team) const {
  const ConferenceDef* c = GetTeamConference(team);
  return c ? GetConferenceLeague(c->Get(ConferenceDef::id)) : nullptr;
}

int League::ListConferenceTeams(std::span<TeamRecord*> out, int conference) const {
  auto* teams = Get<TeamTable>(slot::kTeams);
  auto* divisions = Get<DivisionTable>(slot::kDivisions);
  if (!teams || !divisions) return 0;
  int n = 0;
  for (const DivisionDef& d : *divisions) {
    if (d.Get(DivisionDef::parentId) != conference) continue;
    // The running count can pass the size of out, and subspan with an offset beyond the end is
    // undefined. The clamp then hands ListDivision an empty span: with room for 4 and n at 5, done
    // is 4.
    const std::size_t done = static_cast<std::size_t>(n) < out.size() ? static_cast<std::size_t>(n) : out.size();
    n += teams->ListDivision(out.subspan(done), d.Get(DivisionDef::id));
  }
  return n;
}

SeasonHeader* League::GetSeasonHeader() const {
  auto* headers = Get<SeasonHeaderTable>(slot::kSeasonHeader);
  return headers ? headers->GetRecord(0) : nullptr;
}

// Entries 0 to 31 are the team list and entry 32 is the user mask whose bits index it. Without a
// season header all 33 are 0.
void League::GetUserTeams(std::span<std::int32_t, 33> out) const {
  const SeasonHeader* h = GetSeasonHeader();
  for (int i = 0; i < 32; ++i) out[static_cast<std::size_t>(i)] = h ? h->TeamAt(i) : 0;
  out[32] = h ? h->Get(SeasonHeader::userTeamMask) : 0;
}

bool League::UserHasOpenGame() const {
  const SeasonHeader* h = GetSeasonHeader();
  const auto* schedule = Get<ScheduleTable>(slot::kSchedule);
  if (!h || !schedule) return false;
  const int type = h->Get(SeasonHeader::gameType);
  const bool series = type == 1 || type == 2;
  for (const ScheduleRecord& r : *schedule) {
    if (r.Get(ScheduleRecord::played)) continue;
    // Only game types 1 and 2 look at notNeeded; for other types an unplayed game counts whatever
    // that field holds.
    if (series && r.Get(ScheduleRecord::notNeeded)) continue;
    if (h->IsUserTeam(r.Get(ScheduleRecord::awayTeam)) || h->IsUserTeam(r.Get(ScheduleRecord::homeTeam))) return true;
  }
  return false;
}

// An id of -1 on either side asks about the match slot instead of a pair, and the answer is yes
// only when that table holds exactly one record.
bool League::IsRivalry(int a, int b) const {
  if (a == -1 || b == -1) {
    const RecordTable* match = Slot(slot::kGameRivalry);
    return match && match->GetCount() == 1;
  }
  auto* rivalries = Get<RivalryTable>(slot::kRivalries);
  return rivalries && rivalries->FindPair(a, b) != nullptr;
}

RivalryRecord* League::PickRandomRivalry(SeedSource& seeds) const {
  auto* rivalries = Get<RivalryTable>(slot::kRivalries);
  if (!rivalries || rivalries->GetCount() <= 0) return nullptr;
  const int n = rivalries->GetCount();
  std::vector<std::uint16_t> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), std::uint16_t{0});
  // Seeding comes before the first draw, so the order of tries follows from this one seed. An
  // empty table has already returned, leaving seeds unasked.
  core::SeedRandom(seeds.Seed());
  auto inLeague0 = [this](int team) {
    const LeagueDef* l = GetTeamLeague(team);
    return l && l->Get(LeagueDef::id) == 0;
  };
  // A shuffle drawn as it is tried: position i takes one of the records not yet tried.
  for (int i = 0; i < n; ++i) {
    // Relies on RandomRange(k) staying below k. With three records, i = 0 picks from places 0 to 2
    // and i = 1 from places 1 to 2, so no record is tried twice and the loop ends after n tries,
    // with null if none qualifies.
    const int j = i + static_cast<int>(core::RandomRange(static_cast<std::uint32_t>(n - i)));
    std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
    RivalryRecord* r = rivalries->GetRecord(order[static_cast<std::size_t>(i)]);
    if (inLeague0(r->Get(RivalryRecord::teamA)) && inLeague0(r->Get(RivalryRecord::teamB))) return r;
  }
  return nullptr;
}

}  // namespace league
