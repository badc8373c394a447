/*
 * Builds an in-memory league whose tables a test fills by hand, then answers one commentary
 * condition at a time as true or false. The constructor creates the table slots and points the
 * context at the league and the setup. The helpers write or append records in those tables or raw
 * bytes in the event payload, and Ask hands the same context to sound::Decide. Set up the values
 * first, then ask.
 */
#pragma once
// A small match league for the colour commentary's tests: the game tables a match
// fills (team statistics, game header, goal log, game lines, match rosters, the
// match's arena), a season header and standings, and a context whose game values
// and rosters the test sets. Sides are match sides (0 home, 1 away).
#include <cstdint>

#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "league/league.h"
#include "league/record_layout.h"
#include "league/record_table.h"
#include "sound/colour_commentary.h"

namespace sound_test {

class CommentaryLeague {
 public:
  CommentaryLeague() {
    using namespace league;
    league_.mode = LeagueMode::kExhibitionSetUp;
    // Stats and Header fetch records by side or index without growing a table, so the fixed tables
    // get their record count here. The log and line tables below get none, since Add raises it
    // record by record.
    league_.CreateSlot(slot::kTeamGameStats, TeamGameStats::kTableId, 2)->SetCount(2);
    league_.CreateSlot(slot::kGameHeader, GameHeader::kTableId, 1)->SetCount(1);
    league_.CreateSlot(slot::kSeasonHeader, SeasonHeader::kTableId, 1)->SetCount(1);
    league_.CreateSlot(slot::kGameLocation, LocationRecord::kTableId, 1)->SetCount(1);
    league_.CreateSlot(slot::kGoalLog, GoalLogEntry::kTableId, 16);
    league_.CreateSlot(slot::kSkaterGameLines, SkaterGameLine::kTableId, 16);
    league_.CreateSlot(slot::kGoalieGameLines, GoalieGameLine::kTableId, 4);
    league_.CreateSlot(slot::kGameSkaters, GameSkater::kTableId, 16);
    league_.CreateSlot(slot::kStandings, TeamSeasonStats::kTableId, 4);
    league_.CreateSlot(slot::kSkaterSeasonLines, SkaterSeasonLine::kTableId, 16);
    league_.CreateSlot(slot::kGoalieSeasonLines, GoalieSeasonLine::kTableId, 4);
    league_.CreateSlot(slot::kGameSkaterHistory, GameSkaterHistory::kTableId, 16);
    league_.CreateSlot(slot::kGameGoalieHistory, GameGoalieHistory::kTableId, 4);
    // Game type 4 (no season): the rank questions read the game histories.
    league_.GetSeasonHeader()->Set(SeasonHeader::gameType, 4);
    // These pointers lead into this same object, so a copied fixture would still have its context
    // reading the original's league and setup.
    context.league = &league_;
    context.setup = &setup;
    context.game.controller = true;
    context.game.live = true;
    context.game.period = 1;
    context.game.period_minutes = 20;
    context.game.setup_minutes = 20;
    context.game.clock_minutes = 20;
  }

  league::League& league() { return league_; }
  league::TeamGameStats& Stats(int side) {
    return *league_.Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats)->GetSide(core::LeagueSide(side));
  }
  void Score(int home, int away) {
    Stats(0).Set(league::TeamGameStats::goals, home);
    Stats(1).Set(league::TeamGameStats::goals, away);
  }
  league::GameHeader& Header() {
    return *league_.Get<league::GameHeaderTable>(league::slot::kGameHeader)->GetRecord(0);
  }
  // Here n counts 32-bit words from the start of the record: 3 writes bytes 12 to 15. It is not
  // checked against the record's size.
  void SetHeaderWord(int n, std::uint32_t v) {
    league::StoreWord(reinterpret_cast<std::uint8_t*>(&Header()) + 4 * n, v);
  }
  // The count goes up first, then the last record is returned: with two records it becomes 3 and
  // index 2 comes back. Table must be the type that belongs to the slot, and nothing here compares
  // the new count with the size given to CreateSlot.
  template <class Table>
  auto& Add(int slot) {
    auto* t = league_.Get<Table>(slot);
    t->SetCount(t->GetCount() + 1);
    return *t->GetRecord(t->GetCount() - 1);
  }
  league::SkaterGameLine& Skater(int id) {
    auto& line = Add<league::SkaterGameLineTable>(league::slot::kSkaterGameLines);
    line.Set(league::SkaterGameLine::playerId, id);
    return line;
  }
  league::GoalieGameLine& Goalie(int id) {
    auto& line = Add<league::GoalieGameLineTable>(league::slot::kGoalieGameLines);
    line.Set(league::GoalieGameLine::playerId, id);
    return line;
  }
  // Periods are passed counting from 1 but stored from 0, so period 3 is stored as 2.
  league::GoalLogEntry& Goal(int scorer, int period, int minute, int second) {
    auto& g = Add<league::GoalLogTable>(league::slot::kGoalLog);
    g.Set(league::GoalLogEntry::scorerId, scorer);
    g.Set(league::GoalLogEntry::periodBits, period - 1);
    g.Set(league::GoalLogEntry::minute, minute);
    g.Set(league::GoalLogEntry::second, second);
    return g;
  }
  // Puts the player in a roster slot of a match side.
  void Dress(int side, int slot, int id) { context.roster_ids[side][slot] = id; }
  // Takes a word index and stores the low byte first: word 2 set to 0x11223344 fills bytes 8 to 11
  // with 44 33 22 11.
  void SetWord(std::size_t k, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) context.payload[k * 4 + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  // Unlike SetWord this takes a byte offset, so 6 reaches the upper half of word 1.
  void SetU16(std::size_t byte, std::uint16_t v) {
    context.payload[byte] = static_cast<std::uint8_t>(v);
    context.payload[byte + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  bool Ask(int section, int condition) const { return sound::Decide(context, section, condition) != 0; }

  core::GameSetup setup;
  sound::CommentaryContext context;

 private:
  league::League league_;
};

}  // namespace sound_test
