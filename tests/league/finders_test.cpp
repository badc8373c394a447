// Record finders, lists, schedule counts, goal-log queries and the player creators.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

#include "core/random.h"
#include "league/record_table.h"

namespace league {
namespace {

// A table created with its capacity.
template <class T>
struct Made : T {
  // Create belongs to a base class that depends on T, so it is found only through this->.
  explicit Made(int capacity) { this->Create(capacity); }
};

// Appends one game, with the away team before the home team in both pairs of arguments. It does
// not sort, so a test decides the day order by the order of its calls. The returned pointer leads
// into the table and allows further fields to be set.
ScheduleRecord* Game(ScheduleTable& t, int day, int away, int home, int ag, int hg, bool played) {
  ScheduleRecord* r = t.Append();
  r->Set(ScheduleRecord::day, day);
  r->Set(ScheduleRecord::awayTeam, away);
  r->Set(ScheduleRecord::homeTeam, home);
  r->Set(ScheduleRecord::awayGoals, ag);
  r->Set(ScheduleRecord::homeGoals, hg);
  r->Set(ScheduleRecord::played, played ? 1 : 0);
  return r;
}

GoalLogEntry* Goal(GoalLogTable& t, int side, int period, int minute, int second, int scorer = 7) {
  GoalLogEntry* e = t.AppendZeroed();
  e->Set(GoalLogEntry::side, side);
  // Periods 1 to 3 are stored as 0 to 2, and period 4 and all later ones share the value 3. Period
  // 5 therefore cannot be told from period 4 once stored.
  e->Set(GoalLogEntry::periodBits, std::min(period, 4) - 1);
  e->Set(GoalLogEntry::minute, minute);
  e->Set(GoalLogEntry::second, second);
  e->Set(GoalLogEntry::scorerId, scorer);
  return e;
}

// Each case builds its own tables inside a function and returns one combined condition, so no case
// can affect another and a failure is reported under the case's name.
TEST(league_finders, EdgeCases) {
  struct Case {
    const char* name;
    std::function<bool()> holds;
  };
  const Case cases[] = {
      {"every finder is null on an empty table",
       [] {
         // These tables have capacity but no records. Searching for 0 and for an empty name would
         // be the likeliest way to match an unused record if a finder looked beyond the count.
         Made<SkaterTable> s(3);
         Made<GoalieTable> g(3);
         Made<TeamTable> team(3);
         Made<ConferenceTable> conf(3);
         Made<GameInjuryTable> log(3);
         Made<UserProfileTable> users(3);
         Made<TeamGameStatsTable> stats(2);
         return !s.FindByPlayer(0) && !g.FindByGoalie(0) && !team.FindByTeam(0) && !conf.FindById(0) &&
                !log.FindByPlayer(0) && !users.FindByName("") && !stats.FindByTeam(0);
       }},
      {"GetSide takes only 0 and 1",
       [] {
         Made<TeamGameStatsTable> t(2);
         // Makes both records count as present without appending them.
         t.SetCount(2);
         return t.GetSide(0) == t.GetRecord(0) && t.GetSide(1) == t.GetRecord(1) && !t.GetSide(2) && !t.GetSide(-1);
       }},
      {"FindPair (5, 5) is null even with a 5-5 record",
       [] {
         Made<HeadToHeadTable> t(3);
         HeadToHeadRecord* r = t.Append();
         r->Set(HeadToHeadRecord::teamA, 5);
         r->Set(HeadToHeadRecord::teamB, 5);
         RivalryRecord* x = nullptr;
         // The second table shows that the order of the pair does not matter: a record holding 3
         // and 9 is found by (9, 3). The pair (3, 8) shares only one team with it and is not
         // found.
         Made<RivalryTable> riv(2);
         x = riv.Append();
         x->Set(RivalryRecord::teamA, 3);
         x->Set(RivalryRecord::teamB, 9);
         return !t.FindPair(5, 5) && riv.FindPair(9, 3) == x && !riv.FindPair(3, 8);
       }},
      {"ListDay stops at the first later day",
       [] {
         // The days run 3, 4, 3. The search for day 3 gives up at day 4 and never sees the last
         // game, so it returns 1 and not 2: a schedule must be kept in day order. The empty span
         // asks for the count alone.
         Made<ScheduleTable> t(5);
         Game(t, 3, 1, 2, 0, 0, false);
         Game(t, 4, 1, 2, 0, 0, false);
         Game(t, 3, 2, 1, 0, 0, false);
         return t.ListDay({}, 3) == 1 && t.ListDay({}, 4) == 1;
       }},
      {"CountMeetings counts a 2-2 game as a tie and skips unplayed records",
       [] {
         // Of the meetings between teams 1 and 2, the first is a 2-2 tie, the second a 3-1 win for
         // team 2 as the visitor, and the third is unplayed. Game four has another opponent: it
         // counts as the one win of team 1 but not as a meeting.
         Made<ScheduleTable> t(5);
         Game(t, 1, 1, 2, 2, 2, true);
         Game(t, 2, 2, 1, 3, 1, true);
         Game(t, 3, 1, 2, 5, 0, false);
         Game(t, 4, 1, 3, 5, 0, true);
         // Started at -1 so that the 0 expected in wa shows that the function really wrote it.
         int wa = -1, wb = -1, ties = -1;
         const int n = t.CountMeetings(1, 2, wa, wb, ties);
         return n == 2 && wa == 0 && wb == 1 && ties == 1 && t.CountWins(1) == 1 && t.CountLosses(1) == 1 &&
                t.CountWins(2) == 1;
       }},
      {"GameWinningGoal of a 4-2 win is the winner's third goal",
       [] {
         // Side 1 wins 4-2, and the winning goal is the one after the loser's total, 2 + 1, so the
         // third of side 1. The score is 2-1 after the first period and 3-2 after the second.
         Made<GoalLogTable> t(10);
         Goal(t, 1, 1, 1, 0);
         Goal(t, 0, 1, 2, 0);
         Goal(t, 1, 1, 3, 0);
         Goal(t, 0, 2, 4, 0);
         const GoalLogEntry* third = Goal(t, 1, 2, 5, 0);
         Goal(t, 1, 3, 6, 0);
         return t.GameWinningGoal() == third && t.FirstGoalSide() == 1 && t.LeadAfterPeriod1() == 1 &&
                t.LeadAfterPeriod2() == 1 && !t.IsTiedAfterRegulation();
       }},
      {"CountQuickGoals at 5:10, 5:40 and 6:05 is 3",
       [] {
         // From 5:10 to 6:05 is 55 seconds, so all three goals of side 0 fall within one minute.
         Made<GoalLogTable> t(10);
         Goal(t, 0, 2, 5, 10);
         Goal(t, 0, 2, 5, 40);
         Goal(t, 0, 2, 6, 5);
         return t.CountQuickGoals() == 3;
       }},
      {"CountQuickGoals does not count 4:50 before 6:05",
       [] {
         // The two goals of side 0 are 75 seconds apart, and the one at 5:55 is by the other side,
         // so no goals combine. The result is then 1, because a single goal counts as a run of
         // one.
         Made<GoalLogTable> t(10);
         Goal(t, 0, 2, 4, 50);
         Goal(t, 1, 2, 5, 55);
         Goal(t, 0, 2, 6, 5);
         return t.CountQuickGoals() == 1;
       }},
      {"period filters and the tying goal",
       [] {
         // Filter 0 takes all periods and finds both goals of side 0, while -2 finds the overtime
         // goals, one for each side. The goal of period 5 also answers to period 4, since both are
         // stored as 3. Scorer 33 makes it 2-1, which ties nothing.
         Made<GoalLogTable> t(10);
         Goal(t, 0, 1, 1, 0);
         Goal(t, 0, 4, 1, 0);
         Goal(t, 1, 5, 2, 0, 33);
         return t.CountGoals(0, 0) == 2 && t.CountGoals(0, -1) == 1 && t.CountGoals(0, -2) == 1 &&
                t.CountGoals(1, -2) == 1 && t.CountGoals(1, 4) == 1 && !t.IsTyingGoalBy(33) &&
                t.GetRecord(2)->Get(GoalLogEntry::periodBits) == 3;
       }},
      {"an empty log has no first goal, no winner and no tying goal",
       [] {
         // With no goals, FirstGoalSide still gives 0 and CountQuickGoals still gives 1, so
         // neither result proves that a goal was scored.
         Made<GoalLogTable> t(1);
         return t.FirstGoalSide() == 0 && !t.GameWinningGoal() && !t.IsTyingGoalBy(0) && t.CountQuickGoals() == 1;
       }},
      {"FindUnplayedGame skips played and, when asked, not-needed games",
       [] {
         // Game one is played and game two is marked as not needed. With false the search stops at
         // game two, with true it goes on to game three. The away and home teams must match in
         // that order, which is why (2, 1) finds nothing.
         Made<ScheduleTable> t(5);
         Game(t, 1, 1, 2, 0, 0, true);
         ScheduleRecord* notNeeded = Game(t, 2, 1, 2, 0, 0, false);
         notNeeded->Set(ScheduleRecord::notNeeded, 1);
         ScheduleRecord* needed = Game(t, 3, 1, 2, 0, 0, false);
         return t.FindUnplayedGame(1, 2, false) == notNeeded && t.FindUnplayedGame(1, 2, true) == needed &&
                !t.FindUnplayedGame(2, 1, false) && t.IndexOf(needed) == 2;
       }},
      {"slot lists and number lookups serve both slot kinds",
       [] {
         // Player 10 and jersey number 9 each occur in both teams, so a lookup that ignored the
         // team would return record 0 where record 2 is wanted.
         Made<RosterSlotTable> rs(5);
         for (auto [team, player, n] : {std::tuple{1, 10, 9}, {1, 11, 12}, {2, 10, 9}}) {
           RosterSlot* s = rs.Append();
           s->Set(RosterSlot::teamId, team);
           s->Set(RosterSlot::playerId, player);
           s->Set(RosterSlot::jerseyNumber, n);
         }
         Made<LineSlotTable> ls(5);
         LineSlot* l = ls.Append();
         l->Set(LineSlot::teamId, 2);
         // FindByNumber compares the line slot here, but the jersey number in a roster slot table.
         l->Set(LineSlot::lineSlot, 43);
         l->Set(LineSlot::playerId, 2001);
         return rs.ListTeam({}, 1) == 2 && rs.ListPlayer({}, 10) == 2 && rs.Find(2, 10) == rs.GetRecord(2) &&
                rs.FindByNumber(1, 12) == rs.GetRecord(1) && ls.FindByNumber(2, 43) == l && ls.Find(2, 2001) == l &&
                ls.ListTeamPlayer({}, 2, 2001) == 1;
       }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.holds()) << c.name;
}

TEST(league_finders, ListsWriteAtMostTheSpanAndReturnTheFullCount) {
  Made<ScheduleTable> t(8);
  for (int i = 0; i < 5; ++i) Game(t, 7, i, i + 10, 0, 0, false);
  std::array<ScheduleRecord*, 3> out{nullptr, nullptr, nullptr};
  // Five games match but the span has room for two. The return value may therefore exceed what was
  // written, and a caller must not walk the span by it; the untouched third pointer shows that
  // nothing is stored beyond the span.
  EXPECT_EQ(t.ListDay(std::span(out).first(2), 7), 5);
  EXPECT_EQ(out[0], t.GetRecord(0));
  EXPECT_EQ(out[1], t.GetRecord(1));
  EXPECT_EQ(out[2], nullptr);
}

TEST(league_finders, TeamStatsOfATeamAgainstItselfFindOnlyTheAwayRecord) {
  Made<TeamGameStatsTable> t(2);
  t.SetCount(2);
  t.GetRecord(0)->Set(TeamGameStats::teamId, 12);
  t.GetRecord(1)->Set(TeamGameStats::teamId, 60);
  EXPECT_EQ(t.FindByTeam(12), t.GetRecord(0));
  EXPECT_EQ(t.FindByTeam(60), t.GetRecord(1));
}

TEST(league_finders, PickRandomIsNullOnAnEmptyTableAndRepeatableWithAFixedSeed) {
  FixedSeed seed(12345);
  Made<RivalryTable> empty(4);
  // An empty table has nothing to pick from and must give null.
  EXPECT_EQ(PickRandom(empty, seed), nullptr);
  Made<RivalryTable> t(4);
  for (int i = 0; i < 4; ++i) t.Append()->Set(RivalryRecord::teamA, i);
  RivalryRecord* first = PickRandom(t, seed);
  ASSERT_NE(first, nullptr);
  // The same seed is passed again and has to lead to the same record.
  EXPECT_EQ(PickRandom(t, seed), first);
}

// Fills the record with a busy pattern and then sets just the values that the tests calculate
// with. Whatever the creator forgets to reset keeps the pattern and shows up in the checks.
SkaterRecord SkaterTemplate(int r2, int r6) {
  SkaterRecord s;
  std::memset(s.bytes, 0xAB, sizeof s.bytes);  // a template with every bit busy
  s.Set(SkaterRecord::R2, r2);
  s.Set(SkaterRecord::R4, 77);
  s.Set(SkaterRecord::R5, 81);
  s.Set(SkaterRecord::R6, r6);
  s.Set(SkaterRecord::D4, 91);
  return s;
}

TEST(league_finders, CreateCustomSkater) {
  Made<SkaterTable> t(200);
  // Leaves a gap at 3651, so the creator must take the first free id and not simply the highest id
  // plus one.
  for (int id : {3650, 3652}) t.Append()->Set(SkaterRecord::playerId, id);
  SkaterRecord* s = t.CreateCustomSkater(SkaterTemplate(70, 80));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Get(SkaterRecord::playerId), 3651);
  EXPECT_EQ(s->Get(SkaterRecord::created), 1);
  EXPECT_EQ(s->Get(SkaterRecord::seasonEligible), 0);
  EXPECT_EQ(s->Get(SkaterRecord::draftYear), 1999);
  EXPECT_EQ(s->Get(SkaterRecord::value25), 99);
  EXPECT_EQ(s->Get(SkaterRecord::D1), 77);
  EXPECT_EQ(s->Get(SkaterRecord::R3), 70);
  // 91 and 77 both come from SkaterTemplate; their mean is 84.
  EXPECT_EQ(s->Get(SkaterRecord::D5), (91 + 77) / 2);
  EXPECT_EQ(s->Get(SkaterRecord::F1), 1);
  EXPECT_EQ(s->Get(SkaterRecord::F2), 1);
  // The template's text was filled with the pattern, so the creator must have emptied this one.
  EXPECT_EQ(s->Text(SkaterRecord::draftTeam), "");
  // Texts copied from a template without terminators end inside their fields.
  EXPECT_EQ(s->Text(SkaterRecord::firstName).size(), 19u);
  // The three pairs lead to the three expected values 0, 1 and 2. Each pass adds another skater to
  // the same table, which has ample room.
  for (auto [r2, r6, c1] : {std::tuple{70, 80, 0}, {90, 90, 1}, {40, 60, 2}}) {
    SkaterRecord* c = t.CreateCustomSkater(SkaterTemplate(r2, r6));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Get(SkaterRecord::C1), c1) << r2 << " " << r6;
  }
}

TEST(league_finders, CreatorsFailWithoutChangingTheTable) {
  Made<SkaterTable> full(200);
  // Takes all 150 ids from 3650 to 3799 while 50 records are still free, so the failure comes from
  // the ids and not from the space.
  for (int id = 3650; id <= 3799; ++id) full.Append()->Set(SkaterRecord::playerId, id);
  EXPECT_EQ(full.CreateCustomSkater(SkaterTemplate(50, 50)), nullptr);
  EXPECT_EQ(full.GetCount(), 150);
  // The opposite case: ids are free, but the only record is in use.
  Made<GoalieTable> noRoom(1);
  noRoom.Append()->Set(GoalieRecord::playerId, 1);
  GoalieRecord g{};
  EXPECT_EQ(noRoom.CreateCustomGoalie(g), nullptr);
  EXPECT_EQ(noRoom.GetCount(), 1);
}

TEST(league_finders, CreatedGoalieHasAtMostOneStyleFlag) {
  Made<GoalieTable> t(60);
  GoalieRecord g;
  // Every bit is set, so the template arrives with all seven style flags on and the creator has to
  // clear them.
  std::memset(g.bytes, 0xFF, sizeof g.bytes);
  // A fixed seed keeps the run repeatable where the creator draws random numbers.
  core::SeedRandom(99);
  for (int i = 0; i < 50; ++i) {
    GoalieRecord* c = t.CreateCustomGoalie(g);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Get(GoalieRecord::playerId), 3900 + i);
    EXPECT_EQ(c->Get(GoalieRecord::position), 6);
    int flags = 0;
    // Steps through the flags by adding to the first one, so the seven must stay next to each
    // other in the Field enum.
    for (int f = 0; f < 7; ++f) flags += c->Get(static_cast<GoalieRecord::Field>(GoalieRecord::goalieFlag0 + f));
    EXPECT_LE(flags, 1);
  }
  // The table still has room for ten more, so null here can only come from the used-up ids.
  EXPECT_EQ(t.CreateCustomGoalie(g), nullptr);  // ids 3900 to 3949 are all taken
}

}  // namespace
}  // namespace league
