/*
 * Answers the match's questions from the league's game tables, and those about zone and possession
 * clocks from the live teams in game::g_Teams. Nothing is cached: a table is fetched through its
 * league slot on each call, so answers follow the tables as the match changes them. A missing
 * table or record becomes a neutral answer such as -1, 0 or false. Sides are numbered in two ways
 * here: the match counts home as 0, while the league's statistics and clocks count away as 0.
 */
#include "app/matchlink/league_match_source.h"

#include <span>

#include "core/event_catalogue.h"
#include "game/team.h"
#include "league/record_layout.h"

namespace matchlink {

namespace {

// Maps a league side to the live team, so league side 0 (away) reads g_Teams[1]. The range is
// checked first because the converted side is used directly as an array index. Null means either a
// bad side or a team that does not exist.
const game::Team* TeamOfLeagueSide(int league_side) {
  if (league_side != 0 && league_side != 1) return nullptr;
  return game::g_Teams[core::LeagueSide(league_side)];
}

}  // namespace

// Side 0 is the home team here, the reverse of the league sides used by the statistics and clock
// methods below. The answer is -1 without a game header or for a side other than 0 and 1.
std::int32_t LeagueMatchSource::TeamIdForSide(std::int32_t side) const {
  const auto* headers = league_.Get<league::GameHeaderTable>(league::slot::kGameHeader);
  const league::GameHeader* h = headers != nullptr ? headers->GetRecord(0) : nullptr;
  if (h == nullptr || (side != 0 && side != 1)) return -1;
  return h->Get(side == 0 ? league::GameHeader::homeTeam : league::GameHeader::awayTeam);
}

// The name is written only on success; on false the caller's string keeps its old content.
bool LeagueMatchSource::FindGameTeam(std::int32_t team_id, std::string& name) const {
  auto* teams = league_.Get<league::GameTeamTable>(league::slot::kGameTeams);
  const league::GameTeam* t = teams != nullptr ? teams->FindByTeam(team_id) : nullptr;
  if (t == nullptr) return false;
  name = std::string(t->Text(league::GameTeam::cityName));
  return true;
}

// Hands out pointers to the record bytes inside the league's tables, not copies, so they are good
// only while those tables stay in place. An entry with neither a skater nor a goalie is skipped,
// so the list can be shorter than the league's count.
void LeagueMatchSource::ListGameLineupPlayers(std::int32_t team_id, std::vector<const std::uint8_t*>& out) const {
  out.clear();
  std::array<league::GameStar, 64> players{};
  const int n = league_.ListGameLineupPlayers(players, team_id);
  // The second bound guards against a count larger than the 64 entries the array holds.
  for (int i = 0; i < n && i < static_cast<int>(players.size()); ++i) {
    const league::GameStar& p = players[static_cast<std::size_t>(i)];
    if (p.skater != nullptr)
      out.push_back(p.skater->bytes);
    else if (p.goalie != nullptr)
      out.push_back(p.goalie->bytes);
  }
}

// An absent line slot gives -1, so callers must test for that before using the result as a player
// id.
std::int32_t LeagueMatchSource::FindLineSlotPlayer(std::int32_t team_id, std::int32_t line_slot) const {
  const league::LineSlot* s = league_.FindLineSlot(team_id, line_slot);
  return s != nullptr ? s->Get(league::LineSlot::playerId) : -1;
}

bool LeagueMatchSource::CoachRows(std::int32_t team_id, std::array<std::uint32_t, 3>& rows) const {
  using league::LeagueMode;
  const LeagueMode m = league_.mode;
  const bool season_copy = m == LeagueMode::kSeason || m == LeagueMode::kExhibitionSetUp ||
                           m == LeagueMode::kSeasonMatchSetUp || m == LeagueMode::kAfterSeasonMatch;
  auto* coaches = league_.Get<league::CoachTable>(season_copy ? league::slot::kSeasonCoaches : league::slot::kCoaches);
  const league::CoachRecord* c = coaches != nullptr ? coaches->FindByTeam(team_id) : nullptr;
  if (c == nullptr) return false;
  // The three rows are words 1 to 3 of the coach record, at byte offsets 4, 8 and 12; word 0 is
  // passed over.
  for (std::size_t w = 0; w < rows.size(); ++w) rows[w] = league::LoadWord(c->bytes + 4 * (w + 1));
  return true;
}

bool LeagueMatchSource::IsPlayerInjured(std::int32_t player_id) const { return league_.IsPlayerInjured(player_id); }

bool LeagueMatchSource::IsRivalry() const { return league_.IsRivalry(-1, -1); }

std::int32_t LeagueMatchSource::LeagueMode() const { return static_cast<std::int32_t>(league_.mode); }

bool LeagueMatchSource::GameStar(std::int32_t& player_id, bool& goalie) const {
  // The star comes back as a skater or a goalie record. The skater is tested first, and when
  // neither is set the method returns false with both output arguments untouched.
  const league::GameStar star = league_.ChooseGameStar(nullptr, nullptr, nullptr, false);
  if (star.skater != nullptr) {
    player_id = star.skater->Get(league::GameSkater::playerId);
    goalie = false;
    return true;
  }
  if (star.goalie != nullptr) {
    player_id = star.goalie->Get(league::GameGoalie::playerId);
    goalie = true;
    return true;
  }
  return false;
}

bool LeagueMatchSource::FeaturedPlayers(std::array<std::int32_t, 4>& ids) const {
  const auto* headers = league_.Get<league::GameHeaderTable>(league::slot::kGameHeader);
  const league::GameHeader* h = headers != nullptr ? headers->GetRecord(0) : nullptr;
  if (h == nullptr) return false;
  using H = league::GameHeader;
  // The order is part of the contract: home before away, and the featured pair before the two
  // goalies.
  ids = {h->Get(H::homeFeatured), h->Get(H::awayFeatured), h->Get(H::homeGoalie), h->Get(H::awayGoalie)};
  return true;
}

bool LeagueMatchSource::TiesAllowed() const {
  const league::SeasonHeader* h = league_.GetSeasonHeader();
  return h != nullptr && h->Get(league::SeasonHeader::gameType) == 0;
}

std::int32_t LeagueMatchSource::PenaltiesCalled() const {
  auto* stats = league_.Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats);
  if (stats == nullptr) return 0;
  std::int32_t n = 0;
  for (int side = 0; side < 2; ++side) {
    // A side without a record adds nothing. With 3 minors and 1 major on one side and 2 minors on
    // the other, the total is 6.
    if (const league::TeamGameStats* t = stats->GetSide(side)) {
      n += t->Get(league::TeamGameStats::minorPenalties) + t->Get(league::TeamGameStats::majorPenalties);
    }
  }
  return n;
}

std::int32_t LeagueMatchSource::Injuries(std::int32_t league_side) const {
  auto* stats = league_.Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats);
  const league::TeamGameStats* t = stats != nullptr ? stats->GetSide(league_side) : nullptr;
  return t != nullptr ? static_cast<std::int32_t>(t->Get(league::TeamGameStats::injuries)) : 0;
}

// The clock methods below return 0 for a missing team as well as for a clock at zero, so this is
// the call that tells the two apart.
bool LeagueMatchSource::HasTeams() const { return game::g_Teams[0] != nullptr && game::g_Teams[1] != nullptr; }

std::int32_t LeagueMatchSource::AttackZoneClock(int league_side) const {
  const game::Team* t = TeamOfLeagueSide(league_side);
  return t != nullptr ? t->GetClockAValue() : 0;
}

std::int32_t LeagueMatchSource::PossessionClock(int league_side) const {
  const game::Team* t = TeamOfLeagueSide(league_side);
  return t != nullptr ? t->GetClockBValue() : 0;
}

}  // namespace matchlink
