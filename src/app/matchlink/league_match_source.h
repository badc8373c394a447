#pragma once
// A match over the league's game tables. The team and the players read their
// records through it (game::MatchLeague), the rules ask it whether a game may end
// tied and how many penalties were called (game::LeagueRules), and the statistics
// recorder reads the match teams' zone and possession clocks through it
// (league::TeamClockSource). The league must be set up for the match (mode 3 or 4)
// and outlive it; its game tables never reallocate during a match, so the records
// handed out stay valid.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/match_league.h"
#include "game/match_services.h"
#include "league/event_ports.h"
#include "league/league.h"

namespace matchlink {

class LeagueMatchSource final : public game::MatchLeague, public game::LeagueRules, public league::TeamClockSource {
 public:
  explicit LeagueMatchSource(const league::League& league) : league_(league) {}

  // game::MatchLeague.
  std::int32_t TeamIdForSide(std::int32_t side) const override;
  bool FindGameTeam(std::int32_t team_id, std::string& name) const override;
  void ListGameLineupPlayers(std::int32_t team_id, std::vector<const std::uint8_t*>& out) const override;
  std::int32_t FindLineSlotPlayer(std::int32_t team_id, std::int32_t line_slot) const override;
  // From the season copy of the coaches in a season or a match (modes 2, 3, 4, 6),
  // else from the database's.
  bool CoachRows(std::int32_t team_id, std::array<std::uint32_t, 3>& rows) const override;
  bool IsPlayerInjured(std::int32_t player_id) const override;
  bool IsRivalry() const override;
  std::int32_t LeagueMode() const override;
  bool GameStar(std::int32_t& player_id, bool& goalie) const override;
  // From the current game's header (words 0 and 1).
  bool FeaturedPlayers(std::array<std::int32_t, 4>& ids) const override;

  // game::LeagueRules. Ties are allowed when the season header's game type is 0 (a
  // regular season); no header record allows none.
  bool TiesAllowed() const override;
  // The minor and major penalties of both teams' game statistics.
  std::int32_t PenaltiesCalled() const override;
  std::int32_t Injuries(std::int32_t league_side) const override;

  // league::TeamClockSource over game::g_Teams: league side 0 (away) is match side 1.
  bool HasTeams() const override;
  std::int32_t AttackZoneClock(int league_side) const override;
  std::int32_t PossessionClock(int league_side) const override;

 private:
  const league::League& league_;
};

}  // namespace matchlink
