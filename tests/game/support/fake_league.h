#pragma once
// A match league for the game tests: teams built from named fields through the
// roster record builder, with line slots, coach rows, injuries, names, the rivalry
// and the league mode as a test sets them.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/match_league.h"
#include "support/roster_record_builder.h"

namespace simtest {

class FakeLeague final : public game::MatchLeague {
 public:
  struct FakeTeam {
    std::string name;
    bool has_game_team = true;
    std::vector<const std::uint8_t*> players;
    std::map<std::int32_t, std::int32_t> line_slots;  // line slot -> player id
    bool has_coach = true;
    std::array<std::uint32_t, 3> coach_rows{};
  };

  // Adds a dressed player to a team; returns his player id.
  std::int32_t AddPlayer(std::int32_t team, RosterRecordBuilder b, std::int32_t id) {
    b.PlayerId(id);
    records_.push_back(b.bytes());
    teams[team].players.push_back(records_.back().data());
    return id;
  }
  // The standard dressing of a team: ids base + 0..19 as 4 lines of centre, left and
  // right wing, 6 defence, 2 goalies, with a full line-up (no slot 45).
  void AddStandardTeam(std::int32_t team, std::int32_t base) {
    for (std::int32_t i = 0; i < game::StandInLeague::kDressed; ++i) {
      RosterRecordBuilder b;
      const std::int32_t position = game::StandInLeague::PositionOf(i);
      if (position == 5)
        b.Goalie();
      else
        b.Position(position);
      AddPlayer(team, b, base + i);
    }
    for (std::int32_t slot = 1; slot <= 45; ++slot) {
      const std::int32_t i = game::StandInLeague::PlayerOfLineSlot(slot);
      if (i >= 0) teams[team].line_slots[slot] = base + i;
    }
  }

  std::int32_t TeamIdForSide(std::int32_t side) const override { return side == 0 ? home_id : away_id; }
  bool FindGameTeam(std::int32_t team_id, std::string& name) const override {
    auto it = teams.find(team_id);
    if (it == teams.end() || !it->second.has_game_team) return false;
    name = it->second.name;
    return true;
  }
  void ListGameLineupPlayers(std::int32_t team_id, std::vector<const std::uint8_t*>& out) const override {
    out.clear();
    auto it = teams.find(team_id);
    if (it != teams.end()) out = it->second.players;
  }
  std::int32_t FindLineSlotPlayer(std::int32_t team_id, std::int32_t line_slot) const override {
    auto it = teams.find(team_id);
    if (it == teams.end()) return -1;
    auto s = it->second.line_slots.find(line_slot);
    return s == it->second.line_slots.end() ? -1 : s->second;
  }
  bool CoachRows(std::int32_t team_id, std::array<std::uint32_t, 3>& rows) const override {
    auto it = teams.find(team_id);
    if (it == teams.end() || !it->second.has_coach) return false;
    rows = it->second.coach_rows;
    return true;
  }
  bool IsPlayerInjured(std::int32_t id) const override { return injured.count(id) != 0; }
  bool IsRivalry() const override { return rivalry; }
  std::int32_t LeagueMode() const override { return mode; }

  std::int32_t home_id = 7;
  std::int32_t away_id = 5;
  std::map<std::int32_t, FakeTeam> teams;
  std::set<std::int32_t> injured;
  bool rivalry = false;
  std::int32_t mode = 3;

 private:
  std::deque<std::array<std::uint8_t, game::GamePlayerRecord::kSize>> records_;
};

}  // namespace simtest
