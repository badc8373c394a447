// ObjectRegistry: slots, the staggered pair table, contacts and their exceptions,
// the length list with its blue-line markers, and the walks over it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/object_registry.h"
#include "support/sim_fixture.h"

namespace {

using game::ObjectRegistry;
using game::ToFixed;
using simtest::SimFixture;
using simtest::TestPlayer;
using simtest::TestPuck;

class ObjectRegistryTest : public SimFixture {
 protected:
  ObjectRegistry& reg() { return *game::g_ObjectRegistry; }

  TestPlayer* AddPlayer(int side, int role, int x, int y) {
    players.push_back(std::make_unique<TestPlayer>(side, static_cast<std::uint8_t>(role), ToFixed(x), ToFixed(y)));
    reg().Add(players.back().get());
    return players.back().get();
  }
  // Far-away stand-ins that only occupy slots.
  void FillTo(int slot) {
    int n = 0;
    while (reg().GetActor(slot - 1) == nullptr) {
      fillers.push_back(std::make_unique<game::Actor>(game::kKindGoalNet));
      fillers.back()->SetPosition(ToFixed(-4000 + 1000 * (n % 8)), ToFixed(9000 - 2000 * (n / 8)), 0);
      reg().Add(fillers.back().get());
      ++n;
    }
  }
  // The order of the length list, head to tail: 'U' and 'L' for the markers, else the y in units.
  std::vector<int> Order() const {
    std::vector<int> out;
    for (const ObjectRegistry::Node* n = game::g_ObjectRegistry->head(); n != nullptr; n = n->next) {
      if (n->kind == ObjectRegistry::kNodeUpperMarker) out.push_back('U');
      else if (n->kind == ObjectRegistry::kNodeLowerMarker) out.push_back('L');
      else out.push_back(n->key >> 16);
    }
    return out;
  }

  std::vector<std::unique_ptr<TestPlayer>> players;
  std::vector<std::unique_ptr<game::Actor>> fillers;
};

TEST_F(ObjectRegistryTest, FreshTableAndBoundedReads) {
  for (int i = 0; i < game::kRegistrySlots; ++i) {
    for (int j = 0; j < game::kRegistrySlots; ++j) {
      ASSERT_EQ(reg().GetPair(i, j)->distance, ToFixed(32000));
      ASSERT_EQ(reg().GetPair(i, j)->heading, 0);
    }
  }
  for (int bad : {-1, 15, 1000}) {
    EXPECT_EQ(reg().GetActor(bad), nullptr);
    EXPECT_EQ(reg().GetPair(bad, 0), nullptr);
    EXPECT_EQ(reg().GetPair(0, bad), nullptr);
    reg().Remove(bad);  // ignored
  }
  // Every registered pair is measured on the first update, in both directions.
  TestPuck puck;
  puck.SetPosition(0, 0, 0);
  reg().Add(&puck);
  TestPlayer* p = AddPlayer(0, 1, 0, 3000);
  TestPlayer* q = AddPlayer(1, 2, -7000, 0);
  reg().Update();
  EXPECT_EQ(reg().GetPair(0, 1)->distance, ToFixed(3000));
  EXPECT_EQ(reg().GetPair(0, 1)->heading, 256);
  EXPECT_EQ(reg().GetPair(1, 0)->heading, 768);
  EXPECT_EQ(reg().GetPair(0, 2)->heading, 512);
  EXPECT_EQ(reg().GetPair(2, 0)->heading, 0);
  EXPECT_EQ(reg().GetPair(1, 2)->distance, ToFixed(7000 + 3000 / 4));
  EXPECT_EQ(reg().GetActor(p->registry_slot), p);
  EXPECT_EQ(reg().GetActor(q->registry_slot), q);
  // The puck's zone is kept current.
  EXPECT_EQ(puck.zone, 13);
}

TEST_F(ObjectRegistryTest, CountdownsStaggerByDistance) {
  struct Case {
    std::int32_t d;
    int countdown;
  };
  const Case cases[] = {{ToFixed(2500) - 1, 0}, {ToFixed(2500), 1}, {ToFixed(4000) - 1, 1},
                        {ToFixed(4000), 2},     {ToFixed(6000) - 1, 2}, {ToFixed(6000), 4}};
  for (const Case& c : cases) {
    ObjectRegistry local;
    game::Actor a(game::kKindGoalNet), b(game::kKindGoalNet);
    b.SetPosition(c.d, 0, 0);
    local.Add(&a);
    local.Add(&b);
    local.Update();
    EXPECT_EQ(local.GetPair(0, 1)->distance, c.d);
    EXPECT_EQ(local.GetCountdown(0, 1), c.countdown) << c.d;
    EXPECT_EQ(local.GetCountdown(1, 0), c.countdown) << c.d;
    // The pair is not measured again until its countdown falls below 0.
    b.x += ToFixed(10);
    for (int frame = 0; frame < c.countdown; ++frame) {
      local.Update();
      EXPECT_EQ(local.GetPair(0, 1)->distance, c.d) << c.d << " frame " << frame;
    }
    local.Update();
    EXPECT_EQ(local.GetPair(0, 1)->distance, c.d + ToFixed(10)) << c.d;
  }
}

// A heading is worked out only when a reader asks, yet it must be the one of the
// positions the pair was last measured at, however late it is read and from which
// end; the distance alone never needs the heading.
TEST_F(ObjectRegistryTest, AHeadingReadLateIsTheMeasuredOne) {
  ObjectRegistry local;
  game::Actor a(game::kKindGoalNet), b(game::kKindGoalNet);
  local.Add(&a);
  local.Add(&b);
  b.SetPosition(ToFixed(6000), 0, 0);  // far: measured every fifth frame
  local.Update();
  b.SetPosition(0, ToFixed(6000), 0);
  for (int frame = 0; frame < 4; ++frame) local.Update();  // not measured again yet
  EXPECT_EQ(local.GetPairDistance(1, 0), ToFixed(6000));
  EXPECT_EQ(local.GetPair(1, 0)->heading, 512);  // read from the far end first
  EXPECT_EQ(local.GetPair(0, 1)->heading, 0);
  local.Update();  // measured at (0, 6000), left unread
  b.SetPosition(-ToFixed(6000), 0, 0);
  local.Update();
  EXPECT_EQ(local.GetPair(0, 1)->heading, 256);
  EXPECT_EQ(local.GetPair(1, 0)->heading, 768);
  for (int bad : {-1, 15}) EXPECT_EQ(local.GetPairDistance(bad, 0), ToFixed(32000));
}

TEST_F(ObjectRegistryTest, ContactExceptionsOfThePuck) {
  struct Case {
    const char* name;
    int b_slot;
    int b_side, b_role;
    std::int32_t d;
    std::int32_t puck_speed, puck_z;
    int controlling_side;
    std::int16_t pass_cd, shot_cd;
    bool contact;
  };
  const std::int32_t kShotReach = 0xA6AAAA;  // 166.67
  const Case cases[] = {
      {"plain contact", 3, 0, 1, ToFixed(400), 0, 0, -1, 0, 0, true},
      {"at 500.0", 3, 0, 1, ToFixed(500), 0, 0, -1, 0, 0, true},
      {"beyond 500.0", 3, 0, 1, ToFixed(500) + 1, 0, 0, -1, 0, 0, false},
      {"slot 8, moving, beyond 425", 8, 0, 1, ToFixed(425) + 1, 100, 0, -1, 0, 0, false},
      {"slot 8, moving, at 425", 8, 0, 1, ToFixed(425), 100, 0, -1, 0, 0, true},
      {"slot 8, still", 8, 0, 1, ToFixed(450), 0, 0, -1, 0, 0, true},
      {"slot 14, moving, beyond 425", 14, 1, 3, ToFixed(450), 100, 0, -1, 0, 0, false},
      {"slot 5, moving, beyond 425", 5, 0, 1, ToFixed(450), 100, 0, -1, 0, 0, true},
      {"puck above 500", 3, 0, 1, ToFixed(100), 0, ToFixed(500) + 1, -1, 0, 0, false},
      {"puck at 500", 3, 0, 1, ToFixed(100), 0, ToFixed(500), -1, 0, 0, true},
      {"opponent of the controlling team, beyond 200", 3, 1, 1, ToFixed(200) + 1, 0, 0, 0, 0, 0, false},
      {"opponent of the controlling team, at 200", 3, 1, 1, ToFixed(200), 0, 0, 0, 0, 0, true},
      {"opponent, fresh pass", 3, 1, 1, ToFixed(100), 0, 0, 0, 3831, 0, false},
      {"opponent, older pass", 3, 1, 1, ToFixed(100), 0, 0, 0, 3830, 0, true},
      {"opponent goalie", 3, 1, 5, ToFixed(300), 0, 0, 0, 3831, 0, true},
      {"team-mate of the controlling team", 3, 0, 1, ToFixed(300), 0, 0, 0, 3831, 0, true},
      {"fresh shot beyond 166.67", 3, 0, 1, kShotReach + 1, 0, 0, -1, 0, 2766, false},
      {"fresh shot at 166.67", 3, 0, 1, kShotReach, 0, 0, -1, 0, 2766, true},
      {"older shot", 3, 0, 1, ToFixed(300), 0, 0, -1, 0, 2765, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    players.clear();
    fillers.clear();
    FillTo(2);
    TestPuck puck;
    puck.SetPosition(0, 0, c.puck_z);
    puck.speed = c.puck_speed;
    puck.facts.controlling_side = c.controlling_side;
    puck.facts.pass_countdown = c.pass_cd;
    puck.facts.shot_countdown = c.shot_cd;
    ASSERT_EQ(reg().Add(&puck), 2);
    FillTo(c.b_slot);
    TestPlayer* b = AddPlayer(c.b_side, c.b_role, 0, 0);
    b->x = c.d;
    ASSERT_EQ(b->registry_slot, c.b_slot);
    reg().Update();
    EXPECT_EQ(puck.contact_count, c.contact ? 1 : 0);
    EXPECT_EQ(b->contact_count, c.contact ? 1 : 0);
    if (c.contact) {
      EXPECT_EQ(puck.contacts[0], b);
      EXPECT_EQ(b->contacts[0], &puck);
    }
  }
}

TEST_F(ObjectRegistryTest, ContactsOffAndInactiveStillMeasure) {
  TestPlayer* a = AddPlayer(0, 1, 0, 0);
  TestPlayer* b = AddPlayer(1, 1, 100, 0);
  reg().contacts_off = 2;
  reg().Update();
  EXPECT_EQ(a->contact_count, 0);
  EXPECT_EQ(reg().GetPair(0, 1)->distance, ToFixed(100));
  reg().contacts_off = 0;
  b->inactive = 1;
  b->x = ToFixed(50);
  reg().Update();
  EXPECT_EQ(a->contact_count, 0);
  EXPECT_EQ(reg().GetPair(0, 1)->distance, ToFixed(50));
  b->inactive = 0;
  reg().Update();
  EXPECT_EQ(a->contact_count, 1);
}

TEST_F(ObjectRegistryTest, FullRegistryRefusesTheSixteenth) {
  for (int i = 0; i < game::kRegistrySlots; ++i) AddPlayer(i % 2, 1, 0, 100 * i);
  const int nodes = reg().node_count();
  const std::vector<int> order = Order();
  TestPlayer extra(0, 1, 0, 0);
  extra.registry_slot = 3;
  EXPECT_EQ(reg().Add(&extra), game::kNoRegistrySlot);
  EXPECT_EQ(extra.registry_slot, game::kNoRegistrySlot);
  EXPECT_EQ(reg().node_count(), nodes);
  EXPECT_EQ(Order(), order);
  for (int i = 0; i < game::kRegistrySlots; ++i) EXPECT_EQ(reg().GetActor(i), players[i].get());
  // A freed slot is taken again, lowest first.
  reg().Remove(4);
  EXPECT_EQ(players[4]->registry_slot, game::kNoRegistrySlot);
  EXPECT_EQ(reg().Add(&extra), 4);
}

TEST_F(ObjectRegistryTest, ScrumFillsContactListsToThirteen) {
  // Fifteen actors within 500 of each other: each touches 14 but keeps 13.
  for (int i = 0; i < game::kRegistrySlots; ++i) AddPlayer(i % 2, 1, 10 * i, 0);
  reg().Update();
  for (const auto& p : players) {
    EXPECT_EQ(p->contact_count, game::kMaxContacts);
    for (int k = 0; k < game::kMaxContacts; ++k) EXPECT_NE(p->contacts[k], nullptr);
  }
  // The last slot's list took the first 13 partners, in slot order.
  EXPECT_EQ(players[14]->contacts[12], players[12].get());
}

TEST_F(ObjectRegistryTest, LengthListInsertRemoveAndSort) {
  EXPECT_EQ(Order(), (std::vector<int>{'U', 'L'}));
  EXPECT_EQ(reg().node_count(), 2);
  EXPECT_EQ(reg().LeadingSkater(), nullptr);
  EXPECT_EQ(reg().TrailingSkater(), nullptr);

  TestPlayer* p1 = AddPlayer(0, 1, 0, 5000);
  AddPlayer(1, 2, 0, 0);
  TestPlayer* p3 = AddPlayer(0, 3, 0, -5000);
  AddPlayer(1, 4, 0, 3000);
  TestPlayer* goalie = AddPlayer(1, 5, 0, 8000);
  game::Actor net(game::kKindGoalNet);
  reg().Add(&net);
  // Goalies and nets stay out; a skater below -2800 sits above the marker until sorted.
  EXPECT_EQ(Order(), (std::vector<int>{5000, 3000, 'U', 0, -5000, 'L'}));
  EXPECT_EQ(reg().node_count(), 6);

  reg().SortPass();
  EXPECT_EQ(Order(), (std::vector<int>{5000, 3000, 'U', 0, 'L', -5000}));
  EXPECT_EQ(reg().LeadingSkater(), p1);
  EXPECT_EQ(reg().TrailingSkater(), p3);

  // The trailing skater overtakes everyone: one place per pass, on odd frames only.
  p3->y = ToFixed(9000);
  frame_counter = 2;
  reg().Update();
  EXPECT_EQ(Order(), (std::vector<int>{5000, 3000, 'U', 0, 'L', -5000}));
  frame_counter = 3;
  reg().Update();
  EXPECT_EQ(Order(), (std::vector<int>{5000, 3000, 'U', 0, 9000, 'L'}));
  for (int pass = 0; pass < 3; ++pass) reg().Update();
  EXPECT_EQ(Order(), (std::vector<int>{5000, 9000, 3000, 'U', 0, 'L'}));
  reg().Update();
  EXPECT_EQ(Order(), (std::vector<int>{9000, 5000, 3000, 'U', 0, 'L'}));
  EXPECT_EQ(reg().LeadingSkater(), p3);

  // Removing the head, a non-member, then the tail skater.
  reg().Remove(p3->registry_slot);
  EXPECT_EQ(Order(), (std::vector<int>{5000, 3000, 'U', 0, 'L'}));
  reg().Remove(goalie->registry_slot);
  EXPECT_EQ(Order(), (std::vector<int>{5000, 3000, 'U', 0, 'L'}));
  EXPECT_EQ(reg().node_count(), 5);
  TestPlayer* low = AddPlayer(0, 1, 0, -9000);
  reg().SortPass();
  EXPECT_EQ(Order(), (std::vector<int>{5000, 3000, 'U', 0, 'L', -9000}));
  reg().Remove(low->registry_slot);
  EXPECT_EQ(Order(), (std::vector<int>{5000, 3000, 'U', 0, 'L'}));
  EXPECT_EQ(reg().node_count(), 5);
  // Walking the list backwards from the tail gives the same nodes.
  std::vector<int> backwards;
  for (const ObjectRegistry::Node* n = reg().tail(); n != nullptr; n = n->prev) backwards.push_back(n->kind);
  EXPECT_EQ(backwards.size(), 5u);
  EXPECT_EQ(reg().head()->actor, p1);
}

TEST_F(ObjectRegistryTest, NeighbourCountsAndWalks) {
  TestPlayer* t1 = AddPlayer(0, 1, 0, 3000);
  TestPlayer* o1 = AddPlayer(1, 1, 0, 1000);
  TestPlayer* a = AddPlayer(0, 2, 0, 0);
  TestPlayer* t2 = AddPlayer(0, 3, 0, -500);
  TestPlayer* o2 = AddPlayer(1, 2, 0, -1500);
  TestPlayer* t3 = AddPlayer(0, 4, 0, -2000);
  reg().SortPass();
  ASSERT_EQ(Order(), (std::vector<int>{3000, 'U', 1000, 0, -500, -1500, -2000, 'L'}));
  const int slot = a->registry_slot;

  // Toward low y: everything below is ahead; every team-mate above counts as behind.
  reg().CountNeighbours(slot, 1);
  EXPECT_EQ(game::g_NeighbourCounts.teammates_ahead, 2);
  EXPECT_EQ(game::g_NeighbourCounts.opponents_ahead, 1);
  EXPECT_EQ(game::g_NeighbourCounts.teammates_behind, 1);
  // Toward high y: behind stops at the first node more than 1000.0 below.
  reg().CountNeighbours(slot, 0);
  EXPECT_EQ(game::g_NeighbourCounts.teammates_ahead, 1);
  EXPECT_EQ(game::g_NeighbourCounts.opponents_ahead, 1);
  EXPECT_EQ(game::g_NeighbourCounts.teammates_behind, 1);
  // A slot not in the list counts nothing.
  reg().CountNeighbours(14, 1);
  EXPECT_EQ(game::g_NeighbourCounts.teammates_ahead, 0);

  EXPECT_EQ(reg().NearestTeammateInList(slot, 1), t2);
  EXPECT_EQ(reg().NearestTeammateInList(slot, 0), t1);
  EXPECT_EQ(reg().NearestTeammateInListReversed(slot, 1), t1);
  EXPECT_EQ(reg().NearestTeammateInListReversed(slot, 0), t2);
  EXPECT_EQ(reg().NearestOpponentInList(slot, 1), o2);
  EXPECT_EQ(reg().NearestOpponentInList(slot, 0), o1);
  EXPECT_EQ(reg().NearestTeammateInList(t3->registry_slot, 1), nullptr);
  EXPECT_EQ(reg().NearestOpponentInList(o2->registry_slot, 1), t3);

  // The shared cursor, from the head and from the tail.
  std::vector<game::Actor*> home;
  for (game::Actor* s = reg().NextTeamSkater(1, 0, 0); s != nullptr; s = reg().NextTeamSkater(0, 0, 0)) home.push_back(s);
  EXPECT_EQ(home, (std::vector<game::Actor*>{t1, a, t2, t3}));
  std::vector<game::Actor*> away;
  for (game::Actor* s = reg().NextTeamSkater(1, 1, 1); s != nullptr; s = reg().NextTeamSkater(0, 1, 1)) away.push_back(s);
  EXPECT_EQ(away, (std::vector<game::Actor*>{o2, o1}));
  EXPECT_EQ(reg().NextTeamSkater(0, 1, 1), nullptr);
}

}  // namespace
