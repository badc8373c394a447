#pragma once
// What the team and the players ask of the league during a match, through a port
// the league side installs (the game library does not link the league): the current
// game's team ids, each team's GameTeam name, dressed players, line slots and coach
// rows, injuries, the rivalry and the league mode. Records come back as read-only
// 68-byte blocks that stay valid for the whole match. With nothing installed a
// stand-in league answers: two clubs of 20 plain players.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

class MatchLeague {
 public:
  virtual ~MatchLeague() = default;
  // The current game's team id for a match side: side 0 the home team (GameHeader
  // word 1), side 1 the away team (word 0); -1 when there is no game header.
  virtual std::int32_t TeamIdForSide(std::int32_t side) const = 0;
  // The team's GameTeam name; false when the league has no GameTeam record for it.
  virtual bool FindGameTeam(std::int32_t team_id, std::string& name) const = 0;
  // The team's dressed players: skaters' records, then goalies'.
  virtual void ListGameLineupPlayers(std::int32_t team_id, std::vector<const std::uint8_t*>& out) const = 0;
  // The player id of the team's line slot, or -1 when the league has no such slot.
  virtual std::int32_t FindLineSlotPlayer(std::int32_t team_id, std::int32_t line_slot) const = 0;
  // The coach's rows (words 1-3 of the coach record of the league mode's table);
  // false when the team has no coach.
  virtual bool CoachRows(std::int32_t team_id, std::array<std::uint32_t, 3>& rows) const = 0;
  virtual bool IsPlayerInjured(std::int32_t player_id) const = 0;
  // True when the two teams of the current game are rivals.
  virtual bool IsRivalry() const = 0;
  virtual std::int32_t LeagueMode() const = 0;
  // The player of the game so far (the league's game star): his id and whether he is a
  // goalie; false when the league names none.
  virtual bool GameStar(std::int32_t& /*player_id*/, bool& /*goalie*/) const { return false; }
  // The current game's featured players by id: the home and away skaters, then the home
  // and away goalies; false when there is no game header.
  virtual bool FeaturedPlayers(std::array<std::int32_t, 4>& /*ids*/) const { return false; }
};

// Two clubs of 20 (4 centres, 4 left and 4 right wings, 6 defence, 2 goalies) from
// records given per side, with a full line-up of line slots, coaches with zero
// rows, no injuries and no rivalry. The records must outlive the match.
class StandInLeague : public MatchLeague {
 public:
  static constexpr int kDressed = 20;
  // Line position of dressed player i: 0-11 forwards (centre, left, right by line),
  // 12-17 defence, 18-19 goalies.
  static std::int32_t PositionOf(std::int32_t i);
  // The dressed player index a line slot names, or -1.
  static std::int32_t PlayerOfLineSlot(std::int32_t line_slot);

  StandInLeague(std::array<const std::uint8_t*, kDressed> home, std::array<const std::uint8_t*, kDressed> away,
                std::int32_t home_id, std::int32_t away_id, std::string home_name, std::string away_name);

  std::int32_t TeamIdForSide(std::int32_t side) const override { return side == 0 ? home_id_ : away_id_; }
  bool FindGameTeam(std::int32_t team_id, std::string& name) const override;
  void ListGameLineupPlayers(std::int32_t team_id, std::vector<const std::uint8_t*>& out) const override;
  std::int32_t FindLineSlotPlayer(std::int32_t team_id, std::int32_t line_slot) const override;
  bool CoachRows(std::int32_t, std::array<std::uint32_t, 3>& rows) const override {
    rows = {};
    return true;
  }
  bool IsPlayerInjured(std::int32_t) const override { return false; }
  bool IsRivalry() const override { return false; }
  std::int32_t LeagueMode() const override { return 3; }

 private:
  const std::array<const std::uint8_t*, kDressed>* RecordsOf(std::int32_t team_id) const;
  std::array<const std::uint8_t*, kDressed> home_, away_;
  std::int32_t home_id_, away_id_;
  std::string home_name_, away_name_;
};

// Installs a league (null uninstalls); returns the previous one. Clears the cached answers.
MatchLeague* SetMatchLeague(MatchLeague* league);
// The installed league, or the built-in stand-in.
const MatchLeague& CurrentMatchLeague();
// The rivalry of the current match: asked once, then cached until ForgetMatchLeagueAnswers.
bool MatchIsRivalry();
// Called when a match is built, so every match asks afresh.
void ForgetMatchLeagueAnswers();

}  // namespace game
