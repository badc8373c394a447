// The team object: construction from the league's game tables (roster, line-up map,
// coach rows, injuries, clocks), the per-frame steps the passes call, the human
// controller records and the period start.
#include "game/team.h"

#include <utility>
#include <vector>

#include "core/game_setup.h"
#include "game/goal_net.h"
#include "game/match_league.h"
#include "game/player.h"
#include "game/puck.h"
#include "input/controller.h"
#include "platform/log.h"

namespace game {

// Builds one side's team from the match league, takes it down again, and answers questions about
// its roster, ice slots and nets. Construction depends on its order: the roster must be filled
// before the line-up map can turn league player ids into roster indices and before injuries can be
// marked. Roster entries and on-ice players refer to each other by slot and roster index, and the
// destructor unties the puck and the controllers before it deletes them. StartPeriod resets the
// wear and sets new lines for the same roster.
Team* g_Teams[2] = {nullptr, nullptr};

namespace {

// In kLineupSlots these four fill places 5 and 42 to 44, the goalie places; the answer decides
// whether the roster search wants a goalie or a skater.
bool IsGoalieLineSlot(std::int32_t line_slot) {
  return line_slot == 6 || line_slot == 43 || line_slot == 44 || line_slot == 45;
}

constexpr std::int32_t kClockLimit = 0x7FFFFFFF;

}  // namespace

// Bits above 11 are ignored. The word 0x5B decodes to 3, 0, 1, 1, 1, 0, 0.
StrategyRow StrategyRow::Decode(std::uint32_t word) {
  StrategyRow row;
  row.values[0] = static_cast<std::uint8_t>(word & 3);
  row.values[1] = static_cast<std::uint8_t>((word >> 2) & 1);
  row.values[2] = static_cast<std::uint8_t>((word >> 3) & 1);
  row.values[3] = static_cast<std::uint8_t>((word >> 4) & 3);
  row.values[4] = static_cast<std::uint8_t>((word >> 6) & 3);
  row.values[5] = static_cast<std::uint8_t>((word >> 8) & 3);
  row.values[6] = static_cast<std::uint8_t>((word >> 10) & 3);
  return row;
}

Team::Team(std::uint8_t side_in) : side(side_in) {
  const MatchLeague& league = CurrentMatchLeague();
  // 1.
  penalties.Init();
  // Both sides share this table, so only one of the two constructors clears it.
  if (side == 0) {
    // A new match: nobody penalised yet.
    for (std::int32_t& entry : g_PenalisedPlayerTable) entry = -1;
  }
  if (side <= 1) g_PenaltyBoxCount[side] = 0;
  // 2.
  team_id = league.TeamIdForSide(side);
  if (!league.FindGameTeam(team_id, name)) {
    name.clear();
    platform::LogF("Team %d (side %d): no GameTeam record; the team plays without a name", team_id, side);
  }
  if (name.size() > 15) name.resize(15);
  // 3. The declared values cover the clearing; the map starts empty.
  lineup.fill(kEmptyPlace);
  // 4. The dressed players, at most 30.
  std::vector<const std::uint8_t*> records;
  league.ListGameLineupPlayers(team_id, records);
  bool warned = false;
  for (const std::uint8_t* record : records) {
    if (record == nullptr) continue;
    if (roster_count >= kRosterSize) {
      if (!warned) {
        platform::LogF("Team %d: more than %d dressed players; the rest stay off the roster", team_id, kRosterSize);
        warned = true;
      }
      continue;
    }
    // The count rises only after an entry is stored, so skipped null records leave no gaps and an
    // entry's number equals its index. At most 29, it cannot be mistaken for kEmptyPlace.
    roster[roster_count] = new TeamRosterEntry(static_cast<std::uint8_t>(roster_count), this, GamePlayerRecord(record));
    ++roster_count;
  }
  // 5. The line-up map.
  for (const PlaceSlot& ps : kLineupSlots) {
    const std::int32_t id = league.FindLineSlotPlayer(team_id, ps.line_slot);
    // The goalie test must match as well as the id, so a skater named in a goalie slot, or a
    // goalie in a skater slot, leaves the place empty.
    const std::int32_t index = id < 0 ? -1 : FindRosterIndex(id, IsGoalieLineSlot(ps.line_slot));
    lineup[ps.place] = index < 0 ? kEmptyPlace : static_cast<std::uint8_t>(index);
  }
  // 6.
  if (!LineChangesOn()) UseSingleLineUp();
  // 7.
  std::array<std::uint32_t, 3> rows{};
  if (!league.CoachRows(team_id, rows)) {
    // Clears the rows again so that nothing a failed lookup may have written gets decoded.
    rows = {};
    platform::LogF("Team %d: no coach record; the strategy rows are zero", team_id);
  }
  for (int i = 0; i < 3; ++i) strategy_rows[i] = StrategyRow::Decode(rows[static_cast<std::size_t>(i)]);
  // 8.
  strategy_level = 0;
  strategy_choice = 0;
  // 9.
  RefreshInjuries();
  // 10.
  zone_clock = std::make_unique<GameClock>(0, kClockLimit, 2184);
  pressure_clock = std::make_unique<GameClock>(ToFixed(32400), 0, kGameTimeRate);
  possession_clock = std::make_unique<GameClock>(0, kClockLimit, 2184);
}

// Players go before the roster entries because each player's entry is still written to here. The
// puck and the controllers let go of a player before he is deleted, or they would keep a dangling
// pointer.
Team::~Team() {
  // The match is going away: the players leave without shift events.
  for (Player*& p : on_ice) {
    if (p == nullptr) continue;
    if (g_Puck != nullptr) {
      if (g_Puck->carrier == p) g_Puck->SetCarrier(nullptr, nullptr);
      if (g_Puck->pass_target == p) g_Puck->SetPassTarget(nullptr);
    }
    for (TeamController* c : controllers) {
      if (c != nullptr && c->player == p) c->player = nullptr;
    }
    // 255 lies outside the ice slots, so OnIcePlayer reads the entry as off the ice.
    p->entry->slot = 255;
    delete p;
    p = nullptr;
  }
  on_ice_count = 0;
  for (TeamRosterEntry*& entry : roster) {
    delete entry;
    entry = nullptr;
  }
  for (TeamController*& c : controllers) {
    delete c;
    c = nullptr;
  }
  controller_count = 0;
  penalties.Clear();
}

TeamRosterEntry* Team::RosterEntry(std::int32_t n) const {
  if (n < 0 || n >= kRosterSize) return nullptr;
  return roster[n];
}

std::int32_t Team::FindRosterIndex(std::int32_t player_id, bool goalie) const {
  for (std::int32_t n = 0; n < roster_count && n < kRosterSize; ++n) {
    const TeamRosterEntry* entry = roster[n];
    if (entry != nullptr && entry->PlayerId() == player_id && entry->IsGoalie() == goalie) return n;
  }
  return -1;
}

// Trades the one-line unit with the first forward line, the first defence pair and the starting
// goalie. Place 0 then holds what line slot 8 gave and place 24 what slot 2 gave. A second call
// would undo it.
void Team::UseSingleLineUp() {
  static constexpr std::uint8_t kPairs[][2] = {{0, 24}, {1, 25}, {2, 26}, {3, 36}, {4, 37}, {5, 42}};
  for (const auto& p : kPairs) std::swap(lineup[p[0]], lineup[p[1]]);
}

void Team::RefreshInjuries() {
  const MatchLeague& league = CurrentMatchLeague();
  for (std::int32_t n = 0; n < roster_count; ++n) {
    TeamRosterEntry* entry = roster[n];
    if (entry == nullptr) continue;
    if (league.IsPlayerInjured(entry->PlayerId()))
      entry->state |= TeamRosterEntry::kInjured;
    else
      entry->state &= static_cast<std::uint8_t>(~TeamRosterEntry::kInjured);
  }
}

// Two minors with the goalie in give 6 - 2 - 1 = 3, and a third still gives 3. With the goalie
// slot empty, or held by a skater, one minor leaves 5.
std::int32_t Team::SkaterStrength() const {
  std::int32_t n = 6 - penalties.servingMinors;
  if (on_ice[kGoalieSlot] != nullptr && on_ice[kGoalieSlot]->GetRole() == kGoalieRole) --n;
  return n < 3 ? 3 : n;
}

bool Team::GoaliePulled() const {
  const core::GameSetup* setup = core::g_GameSetup;
  if (setup == nullptr) return false;
  return (side == 0 ? setup->home_goalie_pulled : setup->away_goalie_pulled) == 3;
}

bool Team::LineChangesOn() const { return core::g_GameSetup == nullptr || core::g_GameSetup->line_change != 0; }

// Fight wear carries over at half, rounded down, while fatigue goes to zero. The ice is cleared
// and the injury flags refreshed before the new lines are set.
std::int32_t Team::StartPeriod(bool switch_ends) {
  if (switch_ends) end_flag ^= 1;
  for (std::int32_t n = 0; n < roster_count; ++n) {
    if (TeamRosterEntry* entry = roster[n]) {
      entry->fatigue = 0;
      entry->fight_wear = static_cast<std::uint16_t>(entry->fight_wear / 2);
    }
  }
  change_window = 1;
  ClearIce();
  RefreshInjuries();
  SetLinesForStrength();
  ChooseStrategyByScore();
  return 1;
}

Player* Team::PlayerAtPosition(std::int32_t position) const {
  for (Player* p : on_ice) {
    if (p != nullptr && p->position == position) return p;
  }
  return nullptr;
}

Player* Team::OnIcePlayer(std::int32_t roster_index) const {
  const TeamRosterEntry* entry = RosterEntry(roster_index);
  if (entry == nullptr || entry->slot >= kOnIceSlots) return nullptr;
  Player* p = on_ice[entry->slot];
  // The slot's player must name the same roster index, so an entry with an outdated slot yields
  // null and not another man.
  return p != nullptr && p->roster_index == roster_index ? p : nullptr;
}

// Must stay the opposite of GetOpponentNet. Both follow end_flag, so a switch of ends in
// StartPeriod swaps their answers together.
GoalNet* Team::GetOwnNet() const {
  if (g_GoalNets == nullptr) return nullptr;
  return g_GoalNets->nets[end_flag == 0 ? 0 : 1];
}

GoalNet* Team::GetOpponentNet() const {
  if (g_GoalNets == nullptr) return nullptr;
  return g_GoalNets->nets[end_flag == 0 ? 1 : 0];
}

void Team::LinkFiguresToAnimation() {
  SnapshotSlots* slots = GetSnapshotSlots();
  if (slots == nullptr) return;
  for (Player* p : on_ice) {
    // Players without a snapshot, or whose snapshot has figure 0, are passed over, as there is no
    // figure to link.
    if (p != nullptr && p->snapshot != nullptr && p->snapshot->figure != 0) {
      slots->SetFigureAnimation(p->snapshot->figure, p->anim_controller);
    }
  }
}

// The defencemen of the team without the puck turn to skate backwards as they retreat.
void Team::DefenceSkateBackwards() {
  // Goes by ice slot, not by line position, so whoever stands in slots 3 and 4 is asked.
  for (const std::int32_t slot : {3, 4}) {
    if (on_ice[slot] != nullptr) on_ice[slot]->MaybeSkateBackwards();
  }
}

}  // namespace game
