// The penalty queue: a penalty's life from the infraction to the player's return,
// the limits on who may take one, the records of the referee's call, and what a goal
// does to pending and served penalties.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/sim_events.h"
#include "game/team.h"
#include "support/sim_fixture.h"
#include "support/team_match.h"

namespace {

using game::Team;
using game::TeamRosterEntry;
using game::ToFixed;

// The factor 2 has to match the g_FrameTicks value set in SetUp. At this rate 450 clock passes are
// about 30 s, so a 120 s minor takes about 1800 passes and a 300 s major about 4500.
constexpr std::int32_t kPerFrame = 2 * 2184;  // a live frame of game time

// Fixture with both teams built and the period started. Clocks do not advance by themselves: a
// test starts them with StartClocks and then calls UpdateClocks once per simulated frame.
class PenaltyQueueTest : public simtest::TeamMatch {
 protected:
  // Build has to come first because Home() and Away() are used right after it. Delivering and then
  // clearing the events drops whatever the period start posted, so a test's event counts begin at
  // zero.
  void SetUp() override {
    TeamMatch::SetUp();
    Build();
    game::g_FrameTicks = 2;
    Home().StartPeriod(false);
    Away().StartPeriod(false);
    events->Deliver();
    events->Clear();
  }
  // The on-ice player's entry of slot s, sent to the box: pending, then serving,
  // then off the ice.
  TeamRosterEntry* Serve(Team& t, int slot, std::uint16_t code = 3) {
    // The slot may have been emptied by an earlier Serve, and the next line dereferences it. The
    // test is marked failed and the caller gets null instead of a crash.
    if (t.on_ice[slot] == nullptr) {
      ADD_FAILURE() << "nobody in slot " << slot;
      return nullptr;
    }
    // Taken before RemoveFromIce, since the slot no longer leads to the entry once the player has
    // left the ice.
    TeamRosterEntry* e = t.on_ice[slot]->entry;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this method
    // has to return a pointer.
    EXPECT_TRUE(t.penalties.Add(e, code));
    // The penalty is now being served, but its clock stands still until the test calls
    // StartClocks.
    t.StartPendingPenalties();
    t.RemoveFromIce(slot);
    return e;
  }
  // Runs the team's clock pass until the frame count or the queue empties.
  int RunClocks(Team& t, int most) {
    // The bound keeps a stopped or stuck clock from hanging the test. If the result equals the
    // bound, the queue may still hold penalties, so callers check PenaltyCount as well.
    int frames = 0;
    while (frames < most && t.PenaltyCount() > 0) {
      t.UpdateClocks();
      ++frames;
    }
    return frames;
  }
};

using PenaltyQueue = PenaltyQueueTest;

// Takes one player through pending, serving and release, once for each kind of penalty. The second
// case uses the same player as the first, because the minor puts him back in slot 1.
TEST_F(PenaltyQueue, FromInfractionToReturnForAMinorAndAMajor) {
  struct Case {
    const char* what;
    std::uint16_t code;
    std::int32_t seconds;
    // Compared with the whole state, not masked: a pending penalty adds its own bit and leaves the
    // player marked as on the ice.
    std::uint8_t pending_state;
    bool back_on_ice;  // a major goes to the bench
  };
  const Case cases[] = {
      {"minor", 3, 120, TeamRosterEntry::kOnIce | TeamRosterEntry::kMinor, true},
      {"major", 10, 300, TeamRosterEntry::kOnIce | TeamRosterEntry::kMajor, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Team& t = Home();
    TeamRosterEntry* e = t.on_ice[1]->entry;
    const std::uint8_t index = e->roster_index;
    // The same entry is used in both cases, so the time credited by the minor must not count
    // towards the major's check.
    e->penalty_time = 0;
    ASSERT_TRUE(t.penalties.Add(e, c.code));
    EXPECT_EQ(e->state, c.pending_state);
    EXPECT_EQ(t.DelayedPenaltyCount(), 1);
    EXPECT_EQ(t.PenaltyCount(), 0);

    t.StartPendingPenalties();
    EXPECT_EQ(t.DelayedPenaltyCount(), 0);
    EXPECT_EQ(t.PenaltyCount(), 1);
    // Codes from 10 up are looked for in the major list, lower ones in the minor list.
    const game::PenaltyNode* node = c.code >= 10 ? t.penalties.majors() : t.penalties.minors();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->code, c.code);
    EXPECT_EQ(node->clock.GetValue(), ToFixed(c.seconds));
    EXPECT_EQ(node->clock.GetState(), game::GameClock::kStopped) << "clocks run only while the puck is in play";
    // One pass with the clock stopped must take nothing off it.
    t.UpdateClocks();
    EXPECT_EQ(node->clock.GetValue(), ToFixed(c.seconds));

    t.RemoveFromIce(1);  // he skated to the box
    t.StartClocks();
    const int frames = RunClocks(t, 10000);
    // The penalty length is not a whole multiple of kPerFrame, so the number of passes may differ
    // slightly from the quotient.
    EXPECT_NEAR(frames, ToFixed(c.seconds) / kPerFrame, 2);
    EXPECT_EQ(t.PenaltyCount(), 0);
    // The credit is exactly the penalty's length, with no overshoot from the last pass.
    EXPECT_EQ(e->penalty_time, ToFixed(c.seconds));
    EXPECT_EQ(game::g_PenaltyBoxCount[0], 0);
    events->Deliver();
    if (c.back_on_ice) {
      ASSERT_NE(t.on_ice[1], nullptr);
      EXPECT_EQ(t.on_ice[1]->roster_index, index) << "back through the box door into the free slot";
      const simtest::RecordedEvent* back = events->Last(core::kEvtBackFromBox);
      ASSERT_NE(back, nullptr);
      // The low byte of slots carries the roster index. Bit 0 of flags is the side, 0 for home
      // here and 1 for the away team in the next test.
      EXPECT_EQ(back->slots & 0xFF, index);
      EXPECT_EQ(back->flags & 1, 0);
    } else {
      EXPECT_EQ(e->state, TeamRosterEntry::kOnBench);
      EXPECT_EQ(events->Count(core::kEvtBackFromBox), 0);
      // A released major leaves slot 1 empty. Putting the player back keeps on_ice[1] valid for a
      // further case in the loop.
      t.PutOnIce(1, index);
    }
    events->Clear();
  }
}

// A refused call must leave no trace: it returns 0, adds nothing to either list, posts no event
// and does not raise penalty_pending. It is tried first while the penalty is pending and again
// while it is served.
TEST_F(PenaltyQueue, ASecondInfractionGivesNothing) {
  Team& t = Away();
  TeamRosterEntry* e = t.on_ice[2]->entry;
  EXPECT_EQ(t.AssessPenalty(e, 2), 1);
  EXPECT_EQ(gc().penalty_pending, 1);
  events->Deliver();
  const simtest::RecordedEvent* called = events->Last(core::kEvtPenaltyAssessed);
  ASSERT_NE(called, nullptr);
  EXPECT_EQ(called->flags & 1, 1) << "the offending side";
  events->Clear();
  // Cleared by hand, so that a refused call that set it again would show up in the later check.
  gc().penalty_pending = 0;

  EXPECT_EQ(t.AssessPenalty(e, 2), 0) << "a minor is pending";
  t.StartPendingPenalties();
  EXPECT_EQ(t.AssessPenalty(e, 2), 0) << "he already serves one";
  EXPECT_EQ(t.DelayedPenaltyCount(), 0);
  EXPECT_EQ(t.PenaltyCount(), 1);
  EXPECT_EQ(gc().penalty_pending, 0);
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtPenaltyAssessed), 0);

  TeamRosterEntry* injured = t.on_ice[3]->entry;
  injured->state |= TeamRosterEntry::kInjured;
  // An injured player is refused even with no penalty to his name.
  EXPECT_FALSE(t.penalties.Add(injured, 1));
}

TEST_F(PenaltyQueue, InfractionsBecomeCodes) {
  struct Case {
    std::int32_t infraction;
    std::uint32_t random;  // the word drawn, when the infraction draws one
    std::uint16_t code;
  };
  // Infractions 4 and 6 depend on the random word: 4 gives code 6 for word 1 and code 5 for word
  // 2. Values outside the known range, such as -1 and 10, give code 9 without drawing.
  const Case cases[] = {{0, 0, 4}, {1, 0, 3}, {2, 0, 1}, {3, 0, 2}, {4, 1, 6}, {4, 2, 5},  {5, 0, 9},
                        {6, 3, 1}, {6, 0, 9}, {7, 0, 0}, {8, 0, 5}, {9, 0, 9}, {-1, 0, 9}, {10, 0, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "infraction " << c.infraction << " word " << c.random);
    Team& t = Home();
    simtest::ScriptedRandom words{c.random};
    TeamRosterEntry* e = t.on_ice[0]->entry;
    ASSERT_EQ(t.AssessPenalty(e, c.infraction), 1);
    ASSERT_NE(t.penalties.pending(), nullptr);
    EXPECT_EQ(t.penalties.pending()->code, c.code);
    // Checking the number of draws guards the random sequence: a needless draw would shift every
    // later random result in a game.
    EXPECT_EQ(words.draws(), c.infraction == 4 || c.infraction == 6 ? 1 : 0);
    // The same entry is used in every case, and a penalty still pending would make the next
    // AssessPenalty return 0.
    t.penalties.DropFirstPending();
  }
}

TEST_F(PenaltyQueue, HowManyPenaltiesATeamMayTake) {
  struct Case {
    std::uint8_t line_change;
    std::int32_t pending_minors, serving_minors, serving_majors;
    bool can;
  };
  // In these cases one pending minor is enough to refuse. Otherwise the minors and majors being
  // served are added up: with line_change 0 the sum must be below 2, with 1 it must be below 3. So
  // one minor plus one major passes with line_change 1 and fails with 0.
  const Case cases[] = {
      {1, 0, 0, 0, true}, {1, 0, 2, 0, true},  {1, 0, 1, 1, true},  {1, 0, 2, 1, false}, {1, 1, 0, 0, false},
      {0, 0, 1, 0, true}, {0, 0, 2, 0, false}, {0, 0, 1, 1, false}, {0, 1, 0, 0, false}, {2, 0, 2, 0, true},
  };
  Team& t = Home();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line_change " << int{c.line_change} << " pending " << c.pending_minors
                                    << " minors " << c.serving_minors << " majors " << c.serving_majors);
    setup->line_change = c.line_change;
    // The counters are set directly while the lists stay empty, so CanTakePenalty is tested on the
    // counts alone.
    t.penalties.pendingMinors = c.pending_minors;
    t.penalties.servingMinors = c.serving_minors;
    t.penalties.servingMajors = c.serving_majors;
    EXPECT_EQ(t.CanTakePenalty(), c.can);
  }
  // Brings the counters back in line with the empty lists.
  t.penalties.Init();
}

// --- The referee's call ---------------------------------------------------------

class PenaltyQueueCall : public PenaltyQueueTest {
 protected:
  // Event 49 as the whistle writes it: side 0 from table slot 0, side 1 after it.
  core::GameEvent* Call(int& home_written, int& away_written) {
    core::GameEvent* e = game::PostGameEvent(core::kEvtPenalties, 0, nullptr, 0);
    home_written = Home().WritePenaltyRecords(e, 0);
    // The home count is the away side's first table slot. With two home penalties and one away,
    // home fills slots 0 and 1 and away fills slot 2.
    away_written = Away().WritePenaltyRecords(e, home_written);
    return e;
  }
  // Reads the 16-bit word at the even offset and picks one half, low byte first. For i = 5 it
  // reads the word at 4 and shifts it right by 8.
  static std::uint8_t Byte(const core::GameEvent& e, std::size_t i) {
    return static_cast<std::uint8_t>(game::PayloadU16(e, i & ~std::size_t{1}) >> (8 * (i & 1)));
  }
};

// Builds the expected payload by hand and compares it byte by byte, then checks the shared player
// table and the event bytes that repeat it.
TEST_F(PenaltyQueueCall, RecordsForOneTwoAndThreePenaltiesPerSide) {
  using E = core::PenaltiesEvent;
  struct Case {
    int home, away;
  };
  for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 3}, Case{0, 2}, Case{1, 2}}) {
    SCOPED_TRACE(testing::Message() << c.home << " home, " << c.away << " away");
    // Pending penalties with codes 1, 2, 3 (home) and 4, 5, 6 (away) in slots 0, 1, 2.
    for (int s = 0; s < c.home; ++s) ASSERT_TRUE(Home().penalties.Add(Home().on_ice[s]->entry, std::uint16_t(1 + s)));
    for (int s = 0; s < c.away; ++s) ASSERT_TRUE(Away().penalties.Add(Away().on_ice[s]->entry, std::uint16_t(4 + s)));
    // This bit should appear as 128 in the first home record and be gone from the player's state
    // after writing.
    if (c.home > 0) Home().on_ice[0]->entry->state |= TeamRosterEntry::kBeyondBlueLine;
    int a = 0, b = 0;
    core::GameEvent* e = Call(a, b);
    EXPECT_EQ(a, c.home);
    EXPECT_EQ(b, c.away);

    // Starts as zeros, so a byte that no record or count sets is also checked to be zero.
    std::array<std::uint8_t, E::kSize> want{};
    const auto put16 = [&want](std::size_t at, std::uint16_t v) {
      want[at] = static_cast<std::uint8_t>(v);
      want[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    std::array<std::int32_t, 6> table{-1, -1, -1, -1, -1, -1};
    std::uint8_t codes[6] = {};
    // Event bytes 34 and 35 take the codes by their place in the side's own list.
    int pair_codes[2] = {-1, -1};
    // Runs on across both sides, unlike j, which restarts for each side. It therefore indexes the
    // shared table, while j gives the place in a side's list.
    int k = 0;
    for (int side = 0; side < 2; ++side) {
      Team& t = *game::g_Teams[side];
      const int n = side == 0 ? c.home : c.away;
      // Each side has room for three records of 10 bytes: away at 0 to 29, home at 30 to 59. The
      // counts follow, away at 60 and home at 64.
      const std::size_t list = side == 0 ? 30 : 0;
      for (int j = 0; j < n; ++j, ++k) {
        const TeamRosterEntry& entry = *t.on_ice[j]->entry;
        const std::size_t at = list + 10 * static_cast<std::size_t>(j);
        put16(at, static_cast<std::uint16_t>(entry.PlayerId()));
        put16(at + 4, entry.IsGoalie() ? 1 : 0);
        put16(at + 6, static_cast<std::uint16_t>((side == 0 ? 1 : 4) + j));
        put16(at + 8, side == 0 && j == 0 ? 128 : 0);
        // Adding 128 marks an away player, so roster index 5 is stored as 5 for home and 133 for
        // away.
        table[static_cast<std::size_t>(k)] = entry.roster_index + (side == 1 ? 128 : 0);
        codes[k] = static_cast<std::uint8_t>((side == 0 ? 1 : 4) + j);
        // Later penalties overwrite earlier ones with the same parity, and away comes after home.
        // With three on each side, place 0 goes through 1, 3, 4 and ends at 6, and place 1 goes
        // from 2 to 5.
        pair_codes[j % 2] = codes[k];
      }
      want[side == 0 ? 64 : 60] = static_cast<std::uint8_t>(n);
    }
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(Byte(*e, i), want[i]) << "payload byte " << i;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(game::g_PenalisedPlayerTable[i], table[static_cast<std::size_t>(i)]) << i;
    for (int i = 0; i < k; ++i) {
      // These offsets count from the start of the event record, whereas Byte counts from the start
      // of the payload.
      EXPECT_EQ(game::EventRecordByte(*e, 24 + i), table[static_cast<std::size_t>(i)]) << "event byte " << 24 + i;
      EXPECT_EQ(game::EventRecordByte(*e, 60 + i), codes[i]) << "event byte " << 60 + i;
    }
    // With six penalties the table is full and there is no end mark to check.
    if (k < 6) {
      EXPECT_EQ(game::EventRecordByte(*e, 24 + k), 255) << "after the last record";
    }
    for (int i = 0; i < 2; ++i) {
      // A value of -1 means no penalty fell on this place, as for place 1 with a single home
      // penalty, so nothing is expected of the byte.
      if (pair_codes[i] >= 0) {
        EXPECT_EQ(game::EventRecordByte(*e, 34 + i), pair_codes[i]) << "event byte " << 34 + i;
      }
    }
    EXPECT_EQ(Home().on_ice[0]->entry->state & TeamRosterEntry::kBeyondBlueLine, 0) << "written: the bit goes";

    core::EvtMan::Process(core::g_EvtMan);
    core::EvtMan::Flush(core::g_EvtMan);
    events->Clear();
    // The next case penalises the same players again, and Add must not find a penalty still
    // pending.
    for (Team* t : game::g_Teams) {
      while (t->penalties.DropFirstPending()) {
      }
    }
  }
}

TEST_F(PenaltyQueueCall, AFourthPendingPenaltyOfASideIsStartedButNotListed) {
  using E = core::PenaltiesEvent;
  for (int s = 0; s < 4; ++s) ASSERT_TRUE(Home().penalties.Add(Home().on_ice[s]->entry, 2));
  // A neighbouring event's payload sits right after this one in the arena.
  int a = 0, b = 0;
  core::GameEvent* e = Call(a, b);
  core::GameEvent* next = game::PostGameEvent(core::kEvtGoal, 0, nullptr, 0);
  game::SetPayloadWord(*next, 0, 0xA5A5A5A5u);
  EXPECT_EQ(a, E::kMaxEntries);
  EXPECT_EQ(b, 0);
  // The count offsets are in payload order, away first, so index 1 belongs to side 0.
  EXPECT_EQ(game::PayloadU32(*e, E::kCountBytes[1]), 3u) << "the home count";
  EXPECT_EQ(game::PayloadU32(*e, E::kCountBytes[0]), 0u) << "the away count is intact";
  for (std::size_t i = 68; i < E::kSize; ++i) EXPECT_EQ(Byte(*e, i), 0) << "the controller's words are left to it";
  for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(Byte(*e, i), 0) << "the away list is untouched";
  EXPECT_EQ(game::PayloadWord(*next, 0), 0xA5A5A5A5u);
  EXPECT_EQ(game::g_PenalisedPlayerTable[3], -1);

  Home().StartPendingPenalties();
  EXPECT_EQ(Home().PenaltyCount(), 4) << "the fourth is served all the same";
  EXPECT_EQ(Home().DelayedPenaltyCount(), 0);
}

// The table now holds the home player from slot 1, then the away players from slots 3 and 4.
// MarkPenalizedPlayer takes n as a place among the entries of the marked side, so mark 128 with n
// = 0 finds slot 3, although that is table entry 1.
TEST_F(PenaltyQueueCall, TheCalledPlayersHeadForTheBoxByTableOrder) {
  ASSERT_TRUE(Home().penalties.Add(Home().on_ice[1]->entry, 2));
  ASSERT_TRUE(Away().penalties.Add(Away().on_ice[3]->entry, 2));
  ASSERT_TRUE(Away().penalties.Add(Away().on_ice[4]->entry, 2));
  int a = 0, b = 0;
  Call(a, b);
  struct Case {
    int side;
    std::int32_t mark, n;
    int slot;  // -1: nobody
  };
  const Case cases[] = {{0, 0, 0, 1},    {0, 0, 1, -1},   {1, 128, 0, 3},   {1, 128, 1, 4},
                        {1, 128, 2, -1}, {1, 128, 6, -1}, {1, 128, -1, -1}, {0, 0, 6, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " mark " << c.mark << " n " << c.n);
    // Cleared before each case, so a request bit seen afterwards comes from this call.
    for (Team* t : game::g_Teams) {
      for (game::Player* p : t->on_ice) {
        if (p != nullptr) p->requests = 0;
      }
    }
    game::g_Teams[c.side]->MarkPenalizedPlayer(c.mark, c.n);
    for (int s = 0; s < game::kOnIceSlots; ++s) {
      const bool moving = (game::g_Teams[c.side]->on_ice[s]->requests & 0x1000000u) != 0;
      EXPECT_EQ(moving, s == c.slot) << "slot " << s;
    }
  }
}

// --- Goals and the box ------------------------------------------------------------

using PenaltyQueueGoal = PenaltyQueueTest;

TEST_F(PenaltyQueueGoal, TheFirstReleasedComesBackOnlyWhileFewerThanTwoMinorsRemain) {
  // With two served, one minor remains after the first release and the player returns to the ice.
  // With three, two remain and he goes to the bench.
  for (int served : {2, 3}) {
    SCOPED_TRACE(testing::Message() << served << " minors served");
    Team& t = Home();
    std::vector<TeamRosterEntry*> box;
    for (int s = 0; s < served; ++s) {
      box.push_back(Serve(t, s));
      // Each starts 10 s after the one before.
      t.StartClocks();
      // The clocks of players already in the box run during this time too, so the first one served
      // is also the first released.
      for (int f = 0; f < 150; ++f) t.UpdateClocks();
      t.StopClocks();
    }
    t.StartClocks();
    while (t.PenaltyCount() == served) t.UpdateClocks();
    ASSERT_EQ(t.PenaltyCount(), served - 1);
    TeamRosterEntry* first = box[0];
    EXPECT_EQ(first->state, served == 2 ? TeamRosterEntry::kOnIce : TeamRosterEntry::kOnBench);
    EXPECT_EQ(game::g_PenaltyBoxCount[0], served - 1);
    if (served == 2) {
      EXPECT_EQ(t.on_ice[0] != nullptr ? t.on_ice[0]->entry : nullptr, first) << "through the box door";
    } else {
      EXPECT_EQ(first->slot, 255) << "two minors still served: to the bench";
    }
    while (t.PenaltyCount() > 0) t.UpdateClocks();
    // Refills the slots left empty, since Serve in the next pass needs a player in each.
    for (int s = 0; s < served; ++s) {
      if (t.on_ice[s] == nullptr) t.FillOnIceSlot(s);
    }
  }
}

TEST_F(PenaltyQueueGoal, AReturningPlayerTakesAFreeControllerButNotAMenuOwners) {
  AttachHuman(0, 1, 0);
  AttachHuman(0, 2, 1);
  Team& t = Home();
  game::TeamController* owner = t.controllers[0];
  game::TeamController* free_record = t.controllers[1];
  ASSERT_NE(free_record, nullptr);
  // Both controllers are detached from their players. The menu owner comes first in the list, so a
  // plain search for the first one without a player would pick him.
  for (game::TeamController* c : {owner, free_record}) {
    if (c->player != nullptr) c->player->SetController(nullptr);
    c->player = nullptr;
  }
  t.strategy_menu_owner = owner;
  TeamRosterEntry* e = Serve(t, 2);
  t.StartClocks();
  while (t.PenaltyCount() > 0) t.UpdateClocks();
  ASSERT_NE(t.on_ice[2], nullptr);
  EXPECT_EQ(t.on_ice[2]->entry, e);
  EXPECT_EQ(t.on_ice[2]->controller, free_record);
  EXPECT_EQ(free_record->player, t.on_ice[2]);
  EXPECT_EQ(owner->player, nullptr) << "the menu owner steers nobody";
  EXPECT_EQ(t.on_ice[2]->position, game::kRightWing) << "positions assigned for the strength";
  t.strategy_menu_owner = nullptr;
}

TEST_F(PenaltyQueueGoal, AGoalCancelsADelayedPenaltyAndLeavesTheServedMinor) {
  Team& t = Home();
  TeamRosterEntry* served = Serve(t, 0);
  TeamRosterEntry* delayed = t.on_ice[1]->entry;
  ASSERT_TRUE(t.penalties.Add(delayed, 4));
  // Set by hand to make the team short-handed. Even so, the goal uses up the delayed penalty and
  // not the one being served.
  t.manpower = -1;
  t.ConcedeGoal();
  EXPECT_EQ(t.DelayedPenaltyCount(), 0);
  EXPECT_EQ(t.penalties.pendingMinors, 0);
  EXPECT_EQ(delayed->state & TeamRosterEntry::kMinor, 0);
  EXPECT_EQ(t.PenaltyCount(), 1) << "the served minor keeps running";
  EXPECT_NE(served->state & TeamRosterEntry::kMinor, 0);
}

TEST_F(PenaltyQueueGoal, APowerPlayGoalEndsTheFirstMinorAndCreditsTheTimeServed) {
  Team& t = Home();
  TeamRosterEntry* first = Serve(t, 0);
  TeamRosterEntry* second = Serve(t, 1);
  t.StartClocks();
  for (int f = 0; f < 450; ++f) t.UpdateClocks();  // about 30 s
  std::int32_t left = 0, b = 0, c = 0;
  t.penalties.GetServingTimes(left, b, c);
  // Both minors started together, so their remaining times are equal. The third time is 0 because
  // nobody else is in the box.
  EXPECT_EQ(left, ToFixed(120) - 450 * kPerFrame);
  EXPECT_EQ(b, left);
  EXPECT_EQ(c, 0);
  // Sets the team's manpower from the players now in the box. It has to be negative before
  // ConcedeGoal for the goal to count as a power-play goal.
  gc().UpdateManpower();
  ASSERT_LT(t.manpower, 0);
  events->Deliver();
  events->Clear();

  t.ConcedeGoal();
  // The credit is the full length less what was left, here 450 * 4368 = 1965600, and not the whole
  // 120 s.
  EXPECT_EQ(first->penalty_time, ToFixed(120) - left) << "30 s of penalty time";
  EXPECT_EQ(t.PenaltyCount(), 1) << "only the first minor ends";
  EXPECT_NE(second->state & TeamRosterEntry::kMinor, 0);
  ASSERT_NE(t.on_ice[0], nullptr);
  EXPECT_EQ(t.on_ice[0]->entry, first);
  EXPECT_EQ(game::g_PenaltyBoxCount[0], 1);
  EXPECT_EQ(gc().manpower, -1) << "recomputed on the return";
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtBackFromBox), 1);
}

TEST_F(PenaltyQueueGoal, AGoalAgainstAPendingMajorLeavesNoTrace) {
  Team& t = Away();
  TeamRosterEntry* e = t.on_ice[2]->entry;
  ASSERT_TRUE(t.penalties.Add(e, 10));
  t.ConcedeGoal();
  EXPECT_EQ(t.penalties.pendingMajors, 0);
  EXPECT_EQ(t.penalties.pendingMinors, 0);
  EXPECT_EQ(e->state, TeamRosterEntry::kOnIce) << "not marked for the box";
  t.StartPendingPenalties();
  EXPECT_EQ(t.PenaltyCount(), 0) << "nothing to serve at the next faceoff";
  // Would return 0 if the cancelled major were still held against him.
  EXPECT_EQ(t.AssessPenalty(e, 0), 1) << "he can be penalised again";
}

TEST_F(PenaltyQueueGoal, APenaltyShotGoalLeavesThePenaltiesAlone) {
  Team& t = Home();
  Serve(t, 0);
  t.manpower = -1;
  // Marks the goal as coming from a penalty shot. The team is short-handed with a minor being
  // served, so without this the goal would end that minor.
  gc().faceoff_spot = 6;
  t.ConcedeGoal();
  EXPECT_EQ(t.PenaltyCount(), 1);
  gc().faceoff_spot = 0;
}

}  // namespace
