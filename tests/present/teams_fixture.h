#pragma once
// Two dressed teams installed as the match's teams for the life of the object (the teams
// before are put back): home (team 0) skaters 11 and 12 at roster indexes 0 and 2 and
// goalie 31 at 1; away (team 1) skater 21 at 0 and goalie 41 at 1.
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "game/team.h"
#include "game/team_roster.h"
#include "support/roster_record_builder.h"

namespace present::testing {

class FixtureTeams {
 public:
  FixtureTeams() {
    const std::vector<std::pair<std::int32_t, bool>> players[2] = {{{11, false}, {31, true}, {12, false}},
                                                                   {{21, false}, {41, true}}};
    for (int side = 0; side < 2; ++side) {
      saved_[side] = game::g_Teams[side];
      teams_[side] = std::make_unique<game::Team>(static_cast<std::uint8_t>(side));
      game::Team& team = *teams_[side];
      for (auto*& entry : team.roster) {
        delete entry;
        entry = nullptr;
      }
      team.roster_count = 0;
      for (const auto& [id, goalie] : players[side]) {
        simtest::RosterRecordBuilder record;
        record.PlayerId(id);
        if (goalie) record.Goalie();
        records_.push_back(std::make_unique<std::array<std::uint8_t, 68>>(record.bytes()));
        const int n = team.roster_count++;
        team.roster[n] = new game::TeamRosterEntry(n, &team, game::GamePlayerRecord(records_.back()->data()));
      }
      game::g_Teams[side] = &team;
    }
  }
  ~FixtureTeams() {
    for (int side = 0; side < 2; ++side) game::g_Teams[side] = saved_[side];
  }

 private:
  std::vector<std::unique_ptr<std::array<std::uint8_t, 68>>> records_;
  std::unique_ptr<game::Team> teams_[2];
  game::Team* saved_[2] = {};
};

}  // namespace present::testing
