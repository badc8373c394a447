// Line-ups, rosters and trades on a synthetic league: the line-slot rules, jerseys,
// removals, trades, the player lists and keys, free agents and the marked player.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "league/game_queries.h"
#include "league/rosters.h"
#include "league/stat_fields.h"
#include "league/synthetic_league.h"

namespace league {
namespace {

using league_test::SyntheticLeague;
using Shape = SyntheticLeague::RosterShape;

int S(int team, int k) { return SyntheticLeague::SkaterId(team, k); }
int G(int team, int g) { return SyntheticLeague::GoalieId(team, g); }

// Every byte of the four slot tables the mode picks, with their counts.
std::vector<std::uint8_t> SlotBytes(League& l) {
  // The tables depend on the league's mode, so two snapshots can be compared only if the mode was
  // the same for both.
  const SlotTables t = TeamSlotTables(l);
  std::vector<std::uint8_t> bytes;
  for (RecordTable* table : {static_cast<RecordTable*>(t.skaterLines), static_cast<RecordTable*>(t.goalieLines),
                             static_cast<RecordTable*>(t.skaterRoster), static_cast<RecordTable*>(t.goalieRoster)}) {
    const int n = table->GetCount();
    // The count takes two bytes, low one first: 300 gives 44 and 1.
    bytes.push_back(static_cast<std::uint8_t>(n));
    bytes.push_back(static_cast<std::uint8_t>(n >> 8));
    bytes.insert(bytes.end(), table->GetRecords(), table->GetRecords() + n * table->GetRecordSize());
  }
  return bytes;
}

// The team's line slots in table order: (slot, player).
std::vector<std::pair<int, int>> Lines(League& l, int team, bool goalie = false) {
  // A player appears once for each slot he holds. Keeping table order lets the tests check where a
  // new record was inserted.
  std::vector<std::pair<int, int>> out;
  const SlotTables t = TeamSlotTables(l);
  for (const LineSlot& s : *(goalie ? t.goalieLines : t.skaterLines))
    if (s.Get(LineSlot::teamId) == team) out.emplace_back(s.Get(LineSlot::lineSlot), s.Get(LineSlot::playerId));
  return out;
}
int Holder(League& l, int team, int lineSlot) {
  const LineSlot* s = l.FindLineSlot(team, lineSlot);
  return s ? s->Get(LineSlot::playerId) : -1;
}
// Reads the roster slot, not the line slots. -1 means that the player has no roster slot on this
// team.
int Jersey(League& l, int team, int player, bool goalie = false) {
  const RosterSlot* r = goalie ? l.FindGoalieRosterSlot(team, player) : l.FindSkaterRosterSlot(team, player);
  return r ? r->Get(RosterSlot::jerseyNumber) : -1;
}
bool Ascending(const std::vector<std::pair<int, int>>& lines) {
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (lines[i].first < lines[i - 1].first) return false;
  return true;
}

// A skater in the masters on no team, eligible as a free agent.
constexpr int kFreeAgent = 1500;
// Number 40 is one that team 0 does not wear: its twenty skaters have 2 to 21 and its goalies 30
// and 31.
void AddFreeAgent(League& l, int id = kFreeAgent, int jersey = 40, bool eligible = true) {
  SkaterRecord* r = l.Get<SkaterTable>(slot::kSkaters)->AppendZeroed();
  r->Set(SkaterRecord::playerId, id);
  r->SetText(SkaterRecord::lastName, "Free");
  r->Set(SkaterRecord::jerseyNumber, jersey);
  r->Set(SkaterRecord::seasonEligible, eligible ? 1 : 0);
}

// A table refitted to the given capacity, keeping its records.
void Refit(League& l, int n, int capacity) {
  RecordTable* old = l.Slot(n);
  std::unique_ptr<RecordTable> t = NewTableForId(old->GetTableId());
  // The capacity must be at least the old count, as the copy loop does not check for a failed
  // append. A capacity equal to the count gives a full table, which the tests use to force
  // refusals.
  t->Create(capacity);
  for (int i = 0; i < old->GetCount(); ++i)
    std::memcpy(t->AppendBytes(), old->GetRecordBytes(i), static_cast<std::size_t>(old->GetRecordSize()));
  l.SetSlot(n, std::move(t));
}

struct Case {
  const char* name;
  Shape shape;                                      // of teams 0 and 1
  std::function<RosterStatus(League&)> change;
  RosterStatus code;
  std::function<void(League&)> check;               // after a change that was made
};

TEST(Rosters, LineSlotJerseyAndTradeRulesAsATable) {
  // Line-up behind the numbers, with k the index in S(team, k): skater 0 holds slots 1 and 25,
  // skater 1 slots 2 and 26, skater 3 slot 7, skater 4 slot 8, skater 8 slot 12 alone, and skaters
  // 18 and 19 the extra slots 70 and 71. Goalies 0 and 1 hold 6 and 43. Skater k wears number k +
  // 2.
  const Case cases[] = {
      {"unit mate swaps", {20, 2, 0}, [](League& l) { return l.SetLineSlot(0, 2, S(0, 0)); }, RosterStatus::kDone,
       [](League& l) {
         // Skater 1 held slot 2 and belongs to the same unit, so the two change places; skater 0
         // keeps his power-play slot 25.
         EXPECT_EQ(Holder(l, 0, 1), S(0, 1));
         EXPECT_EQ(Holder(l, 0, 2), S(0, 0));
         EXPECT_EQ(Holder(l, 0, 25), S(0, 0));
       }},
      {"extra skater and sole holder exchange", {20, 2, 0},
       [](League& l) { return l.SetLineSlot(0, 12, S(0, 18)); }, RosterStatus::kDone,
       [](League& l) {
         // Skater 8 held nothing but slot 12. He would drop out of the line-up, so he gets the
         // newcomer's extra slot 70.
         EXPECT_EQ(Holder(l, 0, 12), S(0, 18));
         EXPECT_EQ(Holder(l, 0, 70), S(0, 8));
       }},
      {"replaced power-play player keeps his slot, the extra slot goes", {20, 2, 0},
       [](League& l) { return l.SetLineSlot(0, 2, S(0, 18)); }, RosterStatus::kDone,
       [](League& l) {
         // Skater 1 still has slot 26 and stays dressed without slot 2. Skater 18 has left the
         // extras, so 70 disappears and 71 is not moved down.
         EXPECT_EQ(Holder(l, 0, 2), S(0, 18));
         EXPECT_EQ(Holder(l, 0, 26), S(0, 1));
         EXPECT_EQ(Holder(l, 0, 70), -1);
         EXPECT_EQ(Holder(l, 0, 71), S(0, 19));
       }},
      {"forward of another unit: the replaced one takes the first free extra slot", {20, 2, 0},
       [](League& l) { return l.SetLineSlot(0, 12, S(0, 0)); }, RosterStatus::kDone,
       [](League& l) {
         // Skater 0 now plays in slots 1 and 12 and frees none. Skater 8 needs a new slot: 70 and
         // 71 are held, so he gets 72, in a record that must be inserted in slot order.
         EXPECT_EQ(Holder(l, 0, 12), S(0, 0));
         EXPECT_EQ(Holder(l, 0, 72), S(0, 8));
         EXPECT_TRUE(Ascending(Lines(l, 0)));
       }},
      {"a 28th dressed skater", {27, 2, 0}, [](League& l) { return l.AddPlayerToTeam(0, kFreeAgent, false, nullptr); },
       RosterStatus::kTooManySkaters, nullptr},
      {"removing the 18th", {18, 2, 0}, [](League& l) { return l.RemovePlayerFromTeam(0, S(0, 0), false); },
       RosterStatus::kTooFewSkaters, nullptr},
      {"removing the second goalie", {20, 2, 0}, [](League& l) { return l.RemovePlayerFromTeam(0, G(0, 1), true); },
       RosterStatus::kTooFewGoalies, nullptr},
      {"a fourth goalie", {20, 3, 0},
       [](League& l) {
         // He is made eligible so that the goalie limit is the only reason to refuse him.
         GoalieRecord* g = l.Get<GoalieTable>(slot::kGoalies)->AppendZeroed();
         g->Set(GoalieRecord::playerId, 3999);
         g->Set(GoalieRecord::seasonEligible, 1);
         return l.AddPlayerToTeam(0, 3999, true, nullptr);
       },
       RosterStatus::kTooManyGoalies, nullptr},
      {"free number: wanted 40 given", {20, 2, 0},
       [](League& l) {
         int n = -1;
         const RosterStatus s = l.AddPlayerToTeam(0, kFreeAgent, false, &n);
         EXPECT_EQ(n, 40);
         return s;
       },
       RosterStatus::kDone,
       [](League& l) {
         EXPECT_EQ(Jersey(l, 0, kFreeAgent), 40);
         EXPECT_EQ(Holder(l, 0, 72), kFreeAgent);
       }},
      {"number of a dressed player: the first free of 10-29, 2-9, ...", {20, 2, 0},
       [](League& l) {
         // 30 belongs to goalie 0. The search begins at 10; 10 to 21 are worn by skaters, so 22 is
         // the first free one.
         l.Get<SkaterTable>(slot::kSkaters)->FindByPlayer(kFreeAgent)->Set(SkaterRecord::jerseyNumber, 30);
         return l.AddPlayerToTeam(0, kFreeAgent, false, nullptr);
       },
       RosterStatus::kDone, [](League& l) { EXPECT_EQ(Jersey(l, 0, kFreeAgent), 22); }},
      {"number of a listed player: he is renumbered", {20, 2, 1},
       [](League& l) {
         // 22 is worn by skater 20, who is listed but not dressed, so the newcomer gets it. Skater
         // 20 is given the next free number after 10 to 22, which is 23.
         l.Get<SkaterTable>(slot::kSkaters)->FindByPlayer(kFreeAgent)->Set(SkaterRecord::jerseyNumber, 22);
         return l.AddPlayerToTeam(0, kFreeAgent, false, nullptr);
       },
       RosterStatus::kDone,
       [](League& l) {
         EXPECT_EQ(Jersey(l, 0, kFreeAgent), 22);
         EXPECT_EQ(Jersey(l, 0, S(0, 20)), 23);
       }},
      {"one skater each way at the minimum", {18, 2, 0},
       [](League& l) {
         // Taking a skater off an 18-man team is refused above, yet an even exchange passes: the
         // limits apply to the sizes after the trade, not to the steps between.
         const TradePlayer a[] = {{S(0, 3), false}};
         const TradePlayer b[] = {{S(1, 5), false}};
         return l.TradePlayers({0, a}, {1, b});
       },
       RosterStatus::kDone,
       [](League& l) {
         EXPECT_EQ(l.CountDressedSkaters(0), 18);
         EXPECT_EQ(l.CountDressedSkaters(1), 18);
         EXPECT_EQ(Jersey(l, 0, S(0, 3)), -1);
         EXPECT_NE(Jersey(l, 1, S(0, 3)), -1);
         EXPECT_NE(Jersey(l, 0, S(1, 5)), -1);
         EXPECT_EQ(Holder(l, 0, 7), S(1, 5));  // he took the departing player's slots
         EXPECT_EQ(Holder(l, 1, 9), S(0, 3));
         EXPECT_TRUE(Ascending(Lines(l, 0)));
         EXPECT_TRUE(Ascending(Lines(l, 1)));
       }},
      {"a trade leaving the first team one goalie", {20, 2, 0},
       [](League& l) {
         // The other side's list is empty, so nothing comes back: two goalies less one leaves one.
         const TradePlayer a[] = {{G(0, 1), true}};
         return l.TradePlayers({0, a}, {1, {}});
       },
       RosterStatus::kTooFewGoalies, nullptr},
      {"a trade leaving the second team one goalie", {20, 2, 0},
       [](League& l) {
         // The same shortage on the second team has its own code, which tells the caller which
         // side fails.
         const TradePlayer b[] = {{G(1, 0), true}};
         return l.TradePlayers({0, {}}, {1, b});
       },
       RosterStatus::kTooFewGoaliesSecond, nullptr},
      {"a trade leaving the second team 17 skaters", {18, 2, 0},
       [](League& l) {
         const TradePlayer b[] = {{S(1, 0), false}};
         return l.TradePlayers({0, {}}, {1, b});
       },
       RosterStatus::kTooFewSkatersSecond, nullptr},
      {"a trade giving the first team 28 skaters", {27, 2, 0},
       [](League& l) {
         // 27 + 1 = 28 for the first team, while the second falls to 26, which is allowed.
         const TradePlayer b[] = {{S(1, 0), false}};
         return l.TradePlayers({0, {}}, {1, b});
       },
       RosterStatus::kTooManySkaters, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A league of its own for each case keeps one change from reaching the next.
    SyntheticLeague s;
    s.AddRosters(c.shape);
    League& l = s.league();
    l.mode = LeagueMode::kDatabaseLoaded;
    AddFreeAgent(l);
    const std::vector<std::uint8_t> before = SlotBytes(l);
    EXPECT_EQ(c.change(l), c.code);
    if (c.code != RosterStatus::kDone) {
      // A refusal must leave the four slot tables as they were, counts included.
      EXPECT_EQ(SlotBytes(l), before);
      continue;
    }
    if (c.check) c.check(l);
  }
}

TEST(Rosters, ChangesInAMatchModeUseTheSeasonCopies) {
  SyntheticLeague s;
  s.AddRosters();
  League& l = s.league();
  l.mode = LeagueMode::kSeason;
  // SlotBytes follows the mode, so the mode is switched for the snapshot of the database copy and
  // put back before the change.
  const std::vector<std::uint8_t> databaseBefore = [&] {
    l.mode = LeagueMode::kDatabaseLoaded;
    auto b = SlotBytes(l);
    l.mode = LeagueMode::kSeason;
    return b;
  }();
  ASSERT_EQ(l.SetLineSlot(0, 2, S(0, 0)), RosterStatus::kDone);
  EXPECT_EQ(Holder(l, 0, 2), S(0, 0));
  // Back in database mode the bytes are the old ones: the swap went to the season copies only.
  l.mode = LeagueMode::kDatabaseLoaded;
  EXPECT_EQ(SlotBytes(l), databaseBefore);
}

TEST(Rosters, RemovedGoalieSlotsMoveUp) {
  struct GoalieCase {
    std::vector<int> slots;  // slots of goalies 0, 1, 2
    int removed;             // goalie index
    std::vector<std::pair<int, int>> expected;  // (slot, goalie index)
  };
  // Goalies behind the removed one each take the slot of the one ahead. From 6, 43, 44 without
  // goalie 0, goalie 1 moves from 43 to 6 and goalie 2 from 44 to 43; goalies ahead stay. Gaps are
  // not closed: 6, 44, 45 without goalie 1 ends as 6 and 44.
  const GoalieCase cases[] = {
      {{6, 43, 44}, 0, {{6, 1}, {43, 2}}},
      {{6, 43, 44}, 1, {{6, 0}, {43, 2}}},
      {{6, 43, 44}, 2, {{6, 0}, {43, 1}}},
      {{6, 43, 45}, 2, {{6, 0}, {43, 1}}},
      {{6, 43, 45}, 1, {{6, 0}, {43, 2}}},
      {{6, 44, 45}, 1, {{6, 0}, {44, 2}}},
  };
  for (const GoalieCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slots[2] << " remove " << c.removed);
    SyntheticLeague s;
    // Three goalies are needed, since a team of two refuses to lose one.
    s.AddRosters({20, 3, 0});
    League& l = s.league();
    l.mode = LeagueMode::kDatabaseLoaded;
    // Only the slot numbers are rewritten; each record keeps its player and its place in the
    // table.
    for (LineSlot& r : *TeamSlotTables(l).goalieLines)
      if (r.Get(LineSlot::teamId) == 0)
        for (int g = 0; g < 3; ++g)
          if (r.Get(LineSlot::playerId) == G(0, g)) r.Set(LineSlot::lineSlot, c.slots[static_cast<std::size_t>(g)]);
    ASSERT_EQ(l.RemovePlayerFromTeam(0, G(0, c.removed), true), RosterStatus::kDone);
    std::vector<std::pair<int, int>> expected;
    for (const auto& [n, g] : c.expected) expected.emplace_back(n, G(0, g));
    EXPECT_EQ(Lines(l, 0, true), expected);
    // The roster slot must go with the line slots, or he would still wear a number on the team.
    EXPECT_EQ(Jersey(l, 0, G(0, c.removed), true), -1);
    EXPECT_EQ(l.CountDressedGoalies(0), 2);
  }
}

TEST(Rosters, RemovedSkaterSlotsGoToTheExtraSkaterOrByUnit) {
  {
    SyntheticLeague s;
    s.AddRosters({20, 2, 0});
    League& l = s.league();
    l.mode = LeagueMode::kDatabaseLoaded;
    // Skater 0 held 1 and 25. The first extra skater, 18, takes both and gives up 70, while 19
    // stays at 71.
    ASSERT_EQ(l.RemovePlayerFromTeam(0, S(0, 0), false), RosterStatus::kDone);
    EXPECT_EQ(Holder(l, 0, 1), S(0, 18));
    EXPECT_EQ(Holder(l, 0, 25), S(0, 18));
    EXPECT_EQ(Holder(l, 0, 70), -1);
    EXPECT_EQ(Holder(l, 0, 71), S(0, 19));
    EXPECT_EQ(l.CountDressedSkaters(0), 19);
  }
  {
    // No extra skater: skater 18 plays slot 16 instead. Skater 12 sorts first by name
    // and plays defence (4, 28, 37), so he takes slot 1 but not 25 (his power-play
    // unit is 25-29); 25 skips skaters 1 and 2 (26, 27) and goes to skater 3.
    SyntheticLeague s;
    s.AddRosters({19, 2, 0});
    League& l = s.league();
    l.mode = LeagueMode::kDatabaseLoaded;
    // Moving skater 18 out of slot 70 leaves the team without an extra skater, which forces the
    // choice by unit.
    l.FindLineSlot(0, 70)->Set(LineSlot::lineSlot, 16);
    l.Get<SkaterTable>(slot::kSkaters)->FindByPlayer(S(0, 12))->SetText(SkaterRecord::lastName, "A");
    ASSERT_EQ(l.RemovePlayerFromTeam(0, S(0, 0), false), RosterStatus::kDone);
    EXPECT_EQ(Holder(l, 0, 1), S(0, 12));
    EXPECT_EQ(Holder(l, 0, 25), S(0, 3));
    for (const auto& [n, p] : Lines(l, 0)) EXPECT_NE(p, S(0, 0)) << n;
  }
}

TEST(Rosters, FullTablesRefuseWithNothingChanged) {
  SyntheticLeague s;
  s.AddRosters({20, 2, 0});
  League& l = s.league();
  l.mode = LeagueMode::kDatabaseLoaded;
  AddFreeAgent(l);
  // Capacity equal to the count: no line slot can be added from here on.
  Refit(l, slot::kSkaterLineSlots, l.Slot(slot::kSkaterLineSlots)->GetCount());
  std::vector<std::uint8_t> before = SlotBytes(l);
  EXPECT_EQ(l.AddPlayerToTeam(0, kFreeAgent, false, nullptr), RosterStatus::kNoRoom);
  EXPECT_EQ(SlotBytes(l), before);
  EXPECT_EQ(l.SetLineSlot(0, 12, S(0, 0)), RosterStatus::kNoRoom);  // the replaced one needs slot 72
  EXPECT_EQ(SlotBytes(l), before);

  // A trade whose skaters move, then whose goalie finds the goalie roster full.
  SyntheticLeague t;
  t.AddRosters({18, 2, 0});
  League& m = t.league();
  m.mode = LeagueMode::kDatabaseLoaded;
  // Every size limit holds in this trade, one skater and one goalie each way, so only the full
  // table can refuse it.
  Refit(m, slot::kGoalieRosterSlots, m.Slot(slot::kGoalieRosterSlots)->GetCount());
  before = SlotBytes(m);
  const TradePlayer a[] = {{S(0, 1), false}, {G(0, 0), true}};
  const TradePlayer b[] = {{S(1, 2), false}, {G(1, 1), true}};
  EXPECT_EQ(m.TradePlayers({0, a}, {1, b}), RosterStatus::kNoRoom);
  // The skaters come first in the lists, so equal bytes show that their half of the trade was not
  // kept either.
  EXPECT_EQ(SlotBytes(m), before);
}

TEST(Rosters, MalformedTradeListsAreRefused) {
  SyntheticLeague s;
  // With 22 skaters and 3 goalies even four leaving would keep 18, so no size limit can be the
  // cause of a refusal.
  s.AddRosters({22, 3, 0});
  League& l = s.league();
  l.mode = LeagueMode::kDatabaseLoaded;
  const std::vector<std::uint8_t> before = SlotBytes(l);
  const TradePlayer four[] = {{S(0, 0), false}, {S(0, 1), false}, {S(0, 2), false}, {S(0, 3), false}};
  const TradePlayer fourB[] = {{S(1, 0), false}, {S(1, 1), false}, {S(1, 2), false}, {S(1, 3), false}};
  const TradePlayer twice[] = {{S(0, 0), false}, {S(0, 0), false}};
  const TradePlayer one[] = {{S(0, 0), false}};
  const TradePlayer oneB[] = {{S(1, 0), false}};
  const TradePlayer wrongTeam[] = {{S(1, 4), false}};
  const TradePlayer nobody[] = {{4000, false}};
  const std::pair<TradeList, TradeList> lists[] = {
      {{0, four}, {1, fourB}},     // more than three skaters
      {{0, twice}, {1, oneB}},     // a player listed twice
      {{0, one}, {0, one}},        // the same team on both sides
      {{0, one}, {99, {}}},        // a team that does not exist
      {{0, wrongTeam}, {1, oneB}}, // a player of the other team
      {{0, nobody}, {1, oneB}},    // a player without a roster slot
  };
  for (const auto& [a, b] : lists) {
    EXPECT_EQ(l.TradePlayers(a, b), RosterStatus::kNoRoom);
    EXPECT_EQ(SlotBytes(l), before);
  }
}

TEST(Rosters, NewLineSlotsKeepAscendingOrder) {
  // Team 0 has goalies in 6 and 43 only: the new one goes to 45, after 43 and
  // before team 1's records.
  SyntheticLeague s;
  s.AddRosters({20, 2, 0});
  League& l = s.league();
  l.mode = LeagueMode::kDatabaseLoaded;
  GoalieRecord* g = l.Get<GoalieTable>(slot::kGoalies)->AppendZeroed();
  g->Set(GoalieRecord::playerId, 3999);
  g->Set(GoalieRecord::jerseyNumber, 30);
  int number = -1;
  ASSERT_EQ(l.AddPlayerToTeam(0, 3999, true, &number), RosterStatus::kDone);
  EXPECT_EQ(Lines(l, 0, true), (std::vector<std::pair<int, int>>{{6, G(0, 0)}, {43, G(0, 1)}, {45, 3999}}));
  const LineSlotTable& lines = *TeamSlotTables(l).goalieLines;
  // Records 0 and 1 are team 0's old goalies. The new one is inserted at 2, which pushes team 1 to
  // 3; appended at the end he would break the order by team.
  EXPECT_EQ(lines.GetRecord(2)->Get(LineSlot::playerId), 3999);
  EXPECT_EQ(lines.GetRecord(3)->Get(LineSlot::teamId), 1);
  EXPECT_EQ(number, 1);  // 30 and 31 are worn: the goalie order starts at 1
  // A fourth goalie has no dressed place left: 115 and up.
  g = l.Get<GoalieTable>(slot::kGoalies)->AppendZeroed();
  g->Set(GoalieRecord::playerId, 3998);
  EXPECT_EQ(l.AddPlayerToTeam(0, 3998, true, nullptr), RosterStatus::kTooManyGoalies);
}

TEST(Rosters, ComparePlayerRecordsByEveryKey) {
  struct Row {
    int key;
    std::function<void(SkaterRecord&, SkaterRecord&)> make;  // a ranks first
  };
  // The makers are returned and run later, so they capture the field and the values by copy.
  auto num = [](SkaterRecord::Field f, int a, int b) {
    return [=](SkaterRecord& x, SkaterRecord& y) {
      x.Set(f, a);
      y.Set(f, b);
    };
  };
  auto text = [](SkaterRecord::Field f, const char* a, const char* b) {
    return [=](SkaterRecord& x, SkaterRecord& y) {
      x.SetText(f, a);
      y.SetText(f, b);
    };
  };
  // The numeric keys put the larger value first. Of the text keys, 23 to 25 and 30 put the
  // alphabetically earlier text first, and 26 to 29 the later one.
  const Row rows[] = {
      {0, num(SkaterRecord::birthYear, 1980, 1975)},   {1, num(SkaterRecord::draftYear, 1999, 1998)},
      {2, num(SkaterRecord::weight, 220, 190)},        {3, num(SkaterRecord::flag23, 1, 0)},
      {4, num(SkaterRecord::handedness, 1, 0)},        {5, num(SkaterRecord::heightFeet, 6, 5)},
      {6, num(SkaterRecord::heightInches, 11, 2)},     {7, num(SkaterRecord::birthMonth, 12, 1)},
      {8, num(SkaterRecord::birthDay, 30, 3)},         {9, num(SkaterRecord::draftRound, 9, 1)},
      {10, num(SkaterRecord::draftKind, 2, 1)},        {11, num(SkaterRecord::draftOverall, 300, 12)},
      {12, num(SkaterRecord::R1, 90, 70)},             {13, num(SkaterRecord::R7, 80, 60)},
      {14, num(SkaterRecord::D1, 99, 10)},             {15, num(SkaterRecord::F3, 1, 0)},
      {16, num(SkaterRecord::value45, 3, 1)},          {17, num(SkaterRecord::seasonEligible, 1, 0)},
      {18, num(SkaterRecord::created, 1, 0)},          {19, num(SkaterRecord::value25, 99, 5)},
      {20, num(SkaterRecord::position, 4, 1)},         {21, num(SkaterRecord::flag46, 1, 0)},
      {22, num(SkaterRecord::secondNumber, 2000, 7)},  {23, text(SkaterRecord::cardLongText, "Abc", "Abd")},
      {24, text(SkaterRecord::firstName, "Al", "Bo")}, {25, text(SkaterRecord::lastName, "Orr", "Ott")},
      {26, text(SkaterRecord::cardText, "Z", "A")},    {27, text(SkaterRecord::cardCode, "C", "B")},
      {28, text(SkaterRecord::cardNote, "b", "a")},    {29, text(SkaterRecord::draftTeam, "TOR", "BOS")},
      {30, text(SkaterRecord::shortFirstName, "A", "B")},
      // Height in inches: 6'0" is taller than 5'11".
      {32, [](SkaterRecord& x, SkaterRecord& y) {
         // 72 inches against 71. By heightInches alone, as under key 6, the shorter player would
         // win with 11 against 0.
         x.Set(SkaterRecord::heightFeet, 6);
         x.Set(SkaterRecord::heightInches, 0);
         y.Set(SkaterRecord::heightFeet, 5);
         y.Set(SkaterRecord::heightInches, 11);
       }},
  };
  for (const Row& r : rows) {
    // Both records start zeroed, so the fields set by the row are the only difference.
    SkaterRecord a{}, b{};
    r.make(a, b);
    EXPECT_EQ(ComparePlayerRecords({&a, nullptr}, {&b, nullptr}, r.key), 1) << r.key;
    // The swapped call must give the opposite sign and equal records 0, or a sort using it would
    // not be consistent.
    EXPECT_EQ(ComparePlayerRecords({&b, nullptr}, {&a, nullptr}, r.key), -1) << r.key;
    EXPECT_EQ(ComparePlayerRecords({&a, nullptr}, {&a, nullptr}, r.key), 0) << r.key;
  }
  // Key 31: goalies first, read from the other kind with the same field places.
  SkaterRecord sk{};
  GoalieRecord gk{};
  gk.SetText(GoalieRecord::lastName, "Aa");
  sk.SetText(SkaterRecord::lastName, "Bb");
  // Each reference fills one of its two pointers. The goalie wins by kind under key 31 and by last
  // name, Aa before Bb, under key 25.
  EXPECT_EQ(ComparePlayerRecords({nullptr, &gk}, {&sk, nullptr}, 31), 1);
  EXPECT_EQ(ComparePlayerRecords({nullptr, &gk}, {&sk, nullptr}, 25), 1);
  EXPECT_EQ(ComparePlayerRecords({&sk, nullptr}, {&sk, nullptr}, 35), 0);

  // Keys 33 and 34 through the sort: injured first; highest number first.
  SyntheticLeague s;
  s.AddRosters({20, 2, 0});
  League& l = s.league();
  l.mode = LeagueMode::kSeason;
  l.CreateSlot(slot::kSeasonInjuries, SeasonInjury::kTableId, capacity::kSeasonInjuries);
  l.Get<SeasonInjuryTable>(slot::kSeasonInjuries)->AppendZeroed()->Set(SeasonInjury::playerId, S(0, 5));
  std::array<PlayerRef, 40> list{};
  const int n = l.ListLineupPlayersUnsorted(list, 0);
  ASSERT_EQ(n, 22);
  // The array has 40 places but 22 players; the span keeps the empty references out of the sort.
  std::span<PlayerRef> players(list.data(), static_cast<std::size_t>(n));
  l.SortPlayerRecords(players, 0, kPlayerKeyInjured);
  EXPECT_EQ(players[0].PlayerId(), S(0, 5));
  EXPECT_EQ(players[1].PlayerId(), S(0, 0));  // the rest keep their order
  l.SortPlayerRecords(players, 0, kPlayerKeyJersey);
  EXPECT_EQ(players[0].PlayerId(), G(0, 1));  // 31
  EXPECT_EQ(players[1].PlayerId(), G(0, 0));  // 30
  EXPECT_EQ(players[2].PlayerId(), S(0, 19));  // 21
  EXPECT_EQ(players[21].PlayerId(), S(0, 0));  // 2
  std::array<PlayerRef, 3> top{};
  // The return value is the whole line-up, 22, though only the first three fit.
  EXPECT_EQ(l.ListLineupPlayersSortedBy(top, 0, kPlayerKeyJersey), 22);
  EXPECT_EQ(top[2].PlayerId(), S(0, 19));
}

TEST(Rosters, LineupListsAreSortedAndBounded) {
  SyntheticLeague s;
  s.AddRosters({20, 2, 2});
  League& l = s.league();
  l.mode = LeagueMode::kDatabaseLoaded;
  l.Get<SkaterTable>(slot::kSkaters)->FindByPlayer(S(0, 7))->SetText(SkaterRecord::lastName, "A");
  std::array<SkaterRecord*, 30> skaters{};
  EXPECT_EQ(l.ListLineupSkaters(skaters, 0), 20);  // the two listed are not dressed
  EXPECT_EQ(skaters[0]->Get(SkaterRecord::playerId), S(0, 7));
  EXPECT_EQ(skaters[1]->Get(SkaterRecord::playerId), S(0, 0));
  // A short span gets the first two of the full order, not the first two found: skater 7 is still
  // in front.
  std::array<SkaterRecord*, 2> two{};
  EXPECT_EQ(l.ListLineupSkaters(two, 0), 20);
  EXPECT_EQ(two[0]->Get(SkaterRecord::playerId), S(0, 7));
  EXPECT_EQ(two[1]->Get(SkaterRecord::playerId), S(0, 0));
  // With 21 places for 22 players the second goalie is cut off and the count still says 22.
  std::array<PlayerRef, 21> players{};
  EXPECT_EQ(l.ListLineupPlayers(players, 0), 22);
  EXPECT_EQ(players[20].PlayerId(), G(0, 0));  // goalies after the 20 skaters
  EXPECT_EQ(l.ListLineupPlayers({}, 0), 22);

  // The season lines of the dressed skaters by a statistic field.
  s.AddSeasonLines();
  auto* lines = l.Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines);
  lines->FindByPlayer(S(0, 4))->Set(SkaterSeasonLine::evenGoals, 9);
  lines->FindByPlayer(S(0, 11))->Set(SkaterSeasonLine::evenGoals, 4);
  std::array<SkaterSeasonLine*, 3> best{};
  // Looks the field up by its behaviour: the first id by which one even-strength goal ranks above
  // none. The test then needs no number for it, and -1 ends it at the ASSERT below.
  const StatFieldId goals = [&] {
    for (StatFieldId id = kSkaterFieldFirst; id <= kSkaterFieldLast; ++id) {
      SkaterSeasonLine x{}, y{};
      x.Set(SkaterSeasonLine::evenGoals, 1);
      if (CompareSkaterField(x, y, id) == 1 && x.Goals() == 1) return id;
    }
    return -1;
  }();
  ASSERT_GE(goals, 0);
  EXPECT_EQ(l.SortTeamSkaterLines(best, 0, goals), 20);
  EXPECT_EQ(best[0]->Get(SkaterSeasonLine::playerId), S(0, 4));
  EXPECT_EQ(best[1]->Get(SkaterSeasonLine::playerId), S(0, 11));
  std::array<GoalieSeasonLine*, 4> goalies{};
  EXPECT_EQ(l.SortTeamGoalieLines(goalies, 0, kGoalieFieldFirst), 2);
}

TEST(Rosters, FreeAgentsByModeAndLeague) {
  // League 1 (team 28, 29) is not league 0.
  SyntheticLeague s({league_test::LeagueShape{}, league_test::LeagueShape{1, 1, 2}});
  s.AddRosters({18, 2, 0});
  League& l = s.league();
  auto* masters = l.Get<SkaterTable>(slot::kSkaters);
  // One dressed skater in each league gets the flag, so that being dressed, and where, decides the
  // answers.
  for (int id : {S(0, 0), S(28, 0)}) masters->FindByPlayer(id)->Set(SkaterRecord::seasonEligible, 1);
  AddFreeAgent(l, kFreeAgent, 40, false);  // no flag: a free agent only when waived in a season
  l.mode = LeagueMode::kDatabaseLoaded;
  EXPECT_FALSE(l.IsFreeAgent(S(0, 0), false, false));  // dressed in league 0
  EXPECT_TRUE(l.IsFreeAgent(S(28, 0), false, false));  // dressed outside league 0
  EXPECT_FALSE(l.IsFreeAgent(S(28, 1), false, false)); // no flag
  EXPECT_FALSE(l.IsFreeAgent(kFreeAgent, false, true));
  l.mode = LeagueMode::kSeason;
  EXPECT_FALSE(l.IsFreeAgent(S(28, 0), false, false));  // dressed anywhere
  EXPECT_FALSE(l.IsFreeAgent(kFreeAgent, false, false));
  EXPECT_TRUE(l.IsFreeAgent(kFreeAgent, false, true));
  std::array<PlayerRef, 4> agents{};
  // The others are dressed, so the waived skater without the flag is the one entry.
  EXPECT_EQ(l.ListFreeAgents(agents, true), 1);
  EXPECT_EQ(agents[0].PlayerId(), kFreeAgent);
}

TEST(Rosters, MarkedPlayerDrawsOnlyMarkedOnesAndFallsBack) {
  SyntheticLeague s;
  s.AddRosters({20, 2, 0});
  League& l = s.league();
  auto* masters = l.Get<SkaterTable>(slot::kSkaters);
  // Skater 0 (slot 1), 12 (slot 4) and 4 (slot 8, not 1-5) are marked.
  for (int k : {0, 12, 4}) masters->FindByPlayer(S(0, k))->Set(SkaterRecord::F3, 1);
  // The marks are set on the master records before this call, which makes the game copies that the
  // draw returns.
  s.AddGameRosters(0, 1);
  l.mode = LeagueMode::kSeasonMatchSetUp;
  std::set<int> drawn, drawnOther;
  // The draw is random, so many seeds are collected into sets. Equality then says two things:
  // every marked player comes up, and no unmarked one does. The flag in the third place lets slot
  // 8 in, which adds skater 4.
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    league_test::FixedSeed seeds(seed * 7919u);
    drawn.insert(l.PickMarkedPlayer(0, false, false, seeds).skater->Get(GameSkater::playerId));
    drawnOther.insert(l.PickMarkedPlayer(0, false, true, seeds).skater->Get(GameSkater::playerId));
  }
  EXPECT_EQ(drawn, (std::set<int>{S(0, 0), S(0, 12)}));
  EXPECT_EQ(drawnOther, (std::set<int>{S(0, 0), S(0, 4), S(0, 12)}));
  league_test::FixedSeed seeds(5);
  // Nobody on team 1 is marked, so the answer is fixed by slot: 2 or 8 for a skater, 6 or 43 for a
  // goalie.
  EXPECT_EQ(l.PickMarkedPlayer(1, false, false, seeds).skater->Get(GameSkater::playerId), S(1, 1));  // slot 2
  EXPECT_EQ(l.PickMarkedPlayer(1, false, true, seeds).skater->Get(GameSkater::playerId), S(1, 4));   // slot 8
  EXPECT_EQ(l.PickMarkedPlayer(1, true, false, seeds).goalie->Get(GameGoalie::playerId), G(1, 0));   // slot 6
  EXPECT_EQ(l.PickMarkedPlayer(1, true, true, seeds).goalie->Get(GameGoalie::playerId), G(1, 1));    // slot 43
  EXPECT_EQ(l.GetLineGoalie(1, true)->Get(GameGoalie::playerId), G(1, 1));
  // The mark goes on the game copy this time; it beats the fallback to slot 6.
  l.Get<GameGoalieTable>(slot::kGameGoalies)->FindByPlayer(G(1, 1))->Set(GameGoalie::F3, 1);
  EXPECT_EQ(l.PickMarkedPlayer(1, true, false, seeds).goalie->Get(GameGoalie::playerId), G(1, 1));

  std::array<GameStar, 30> players{};
  EXPECT_EQ(l.ListGameLineupPlayers(players, 1), 22);
  EXPECT_EQ(players[19].skater->Get(GameSkater::playerId), S(1, 19));
  EXPECT_EQ(players[20].goalie->Get(GameGoalie::playerId), G(1, 0));
  EXPECT_TRUE(players[20].goalie->Get(GameGoalie::home));

  // Dropping the injured keeps order and clears the freed tail only.
  l.CreateSlot(slot::kGameInjuries, GameInjury::kTableId, capacity::kGameInjuries);
  l.Get<GameInjuryTable>(slot::kGameInjuries)->AppendZeroed()->Set(GameInjury::playerId, S(1, 1));
  std::span<GameStar> first(players.data(), 22);
  // Skater 1 leaves entry 1, the rest move up one, and entry 21 becomes empty. Run again on the
  // same 22 entries it still returns 21, as empty ones do not count.
  EXPECT_EQ(l.DropInjuredEntries(first), 21);
  EXPECT_EQ(players[1].skater->Get(GameSkater::playerId), S(1, 2));
  EXPECT_FALSE(players[21]);
  EXPECT_EQ(l.DropInjuredEntries(first), 21);
}

TEST(Rosters, DeletedPlayerLeavesEveryTeamAndHisSeasonLine) {
  SyntheticLeague s;
  s.AddRosters({20, 2, 0});
  s.AddSeasonLines();
  League& l = s.league();
  l.mode = LeagueMode::kSeason;
  // 20 skaters less one is above the minimum of 18, so the deletion goes through and has to clear
  // the master record, season line, line slots and roster slot.
  EXPECT_EQ(l.DeletePlayer(S(0, 3), false), RosterStatus::kDone);
  EXPECT_FALSE(l.Get<SkaterTable>(slot::kSkaters)->FindByPlayer(S(0, 3)));
  EXPECT_FALSE(l.Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines)->FindByPlayer(S(0, 3)));
  for (const auto& [n, p] : Lines(l, 0)) EXPECT_NE(p, S(0, 3)) << n;
  EXPECT_EQ(Jersey(l, 0, S(0, 3)), -1);
  const std::vector<std::uint8_t> before = SlotBytes(l);
  EXPECT_EQ(l.DeletePlayer(G(0, 0), true), RosterStatus::kTooFewGoalies);
  EXPECT_EQ(SlotBytes(l), before);
  // The refusal has to come before the master record is deleted, or the line-up would name a
  // goalie who no longer exists.
  EXPECT_TRUE(l.Get<GoalieTable>(slot::kGoalies)->FindByGoalie(G(0, 0)));
}

TEST(Rosters, AddedPlayersGetASeasonLineOrNothing) {
  SyntheticLeague s;
  s.AddRosters({18, 2, 0});
  s.AddSeasonLines();
  League& l = s.league();
  l.mode = LeagueMode::kSeason;
  SkaterRecord source{};
  source.SetText(SkaterRecord::lastName, "New");
  SkaterRecord* added = l.AddSkater(source);
  ASSERT_TRUE(added);
  // The new id comes from the league, not from the source, whose id is 0.
  EXPECT_EQ(added->Get(SkaterRecord::playerId), 3650);
  const SkaterSeasonLine* line = l.Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines)->FindByPlayer(3650);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->Goals() + line->Assists() + line->Get(SkaterSeasonLine::gamesPlayed), 0);
  GoalieRecord goalieSource{};
  EXPECT_EQ(l.AddGoalie(goalieSource)->Get(GoalieRecord::playerId), 3900);

  // With the season lines full, a season-mode player could get a master record but no line.
  // AddSkater must then add neither.
  Refit(l, slot::kSkaterSeasonLines, l.Slot(slot::kSkaterSeasonLines)->GetCount());
  const int masters = l.Slot(slot::kSkaters)->GetCount();
  EXPECT_EQ(l.AddSkater(source), nullptr);
  EXPECT_EQ(l.Slot(slot::kSkaters)->GetCount(), masters);
  l.mode = LeagueMode::kDatabaseLoaded;  // no season line needed
  EXPECT_NE(l.AddSkater(source), nullptr);
}

}  // namespace
}  // namespace league
