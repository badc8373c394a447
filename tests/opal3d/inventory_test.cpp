/*
 * Tests the inventory from its parts upwards: the index list that holds entity pointers in
 * numbered slots, the small cache from uid to slot, and then g_Inventory, where Store puts an
 * entity into a section and Find gets it back by uid. The parts are tested on local objects;
 * whatever touches the one global inventory uses the InventoryTest fixture, which initialises it
 * before each test. Tests that change loadTag or a section global put it back, since both outlive
 * the test.
 */
#include "opal3d/inventory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"

using namespace opal3d;

namespace {

// Counts destructions so ownership mistakes show.
struct Probe : tNamedEntity {
  explicit Probe(const char* name, int* deaths = nullptr) : deaths(deaths) { SetName(name); }
  ~Probe() override {
    if (deaths) ++*deaths;
  }
  // Must outlive the probe: tests that give the inventory an owned probe with a counter clear the
  // section before that local counter goes away.
  int* deaths;
};

// Silences the log for one scope, early returns from ASSERT included. It ends by setting quiet to
// false, not to the earlier value, so it doesn't nest. LogCapture still receives the text while
// quiet.
struct QuietLog {
  QuietLog() { platform::SetLogQuiet(true); }
  ~QuietLog() { platform::SetLogQuiet(false); }
};

class InventoryTest : public ::testing::Test {
 protected:
  void SetUp() override { InitInventory(); }
  void TearDown() override { g_Inventory.RemoveDynamicSections(); }
};

}  // namespace

TEST(IndexList, GrowsSilentlyFromEmptyThenWarnsWithItsName) {
  QuietLog quiet;
  platform::LogCapture capture;
  tIndexList list;
  list.SetName("INVGEO");
  std::vector<Probe> probes;
  probes.reserve(51);
  for (int i = 0; i < 51; ++i) probes.emplace_back("p");
  for (int i = 0; i < 50; ++i) list.Add(&probes[i]);
  EXPECT_EQ(list.Capacity(), 50);
  EXPECT_EQ(capture.Text(), "");
  // The first Add went from 0 to 50 without a word; this one finds all 50 slots taken, doubles
  // them and warns, and still returns the next index.
  EXPECT_EQ(list.Add(&probes[50]), 50);
  EXPECT_EQ(list.Capacity(), 100);
  EXPECT_EQ(capture.Text(), "tIndexList warning: 'INVGEO' resize.\n");
}

TEST(IndexList, HolesAreReusedAndTrailingHolesForgotten) {
  Probe a("a"), b("b"), c("c"), d("d");
  tIndexList list;
  list.Add(&a), list.Add(&b), list.Add(&c);
  EXPECT_EQ(list.Remove(1), &b);
  EXPECT_EQ(list.Holes(), 1);
  EXPECT_EQ(list.Add(&d), 1);  // takes the hole
  EXPECT_EQ(list.Holes(), 0);

  list.Remove(1);
  EXPECT_EQ(list.Remove(2), &c);  // the last: walks down past the hole at 1
  EXPECT_EQ(list.Last(), 0);
  EXPECT_EQ(list.Holes(), 0);
  // Count is Last + 1 - Holes: here 0 + 1 - 0. The hole at 1 now lies past the end, so it no
  // longer counts as one.
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Add(&b), 1);
}

TEST(IndexList, RemovingNothingChangesNothing) {
  tIndexList list;
  EXPECT_EQ(list.Remove(0), nullptr);
  Probe a("a"), b("b");
  list.Add(&a), list.Add(&b);
  list.Remove(0);
  // Slot 0 is already a hole and must not be counted twice. Entity b stays at index 1, because
  // removal never renumbers the others.
  EXPECT_EQ(list.Remove(0), nullptr);
  EXPECT_EQ(list.Remove(7), nullptr);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Holes(), 1);
  EXPECT_EQ(list.Last(), 1);
}

TEST(IndexList, RefusesEntryBeyondTheSixteenBitIndices) {
  QuietLog quiet;
  tIndexList list;
  list.SetName("BIG");
  Probe p("p");
  // The same pointer may be added repeatedly. Indices run from 0 to 65534, so an accepted entry
  // can't be confused with the 16-bit value 65535.
  for (int i = 0; i < tIndexList::kMaxEntries; ++i) ASSERT_EQ(list.Add(&p), i);
  EXPECT_EQ(list.Add(&p), kNoIndex);
  EXPECT_EQ(list.Count(), 65535);
  list.Remove(10);
  EXPECT_EQ(list.Add(&p), 10);  // a hole can still be filled
}

TEST(InventoryCache, ReplacesTheEntryWithFewestHitsLowestFirst) {
  tInventoryCache cache;
  // These inserts must take free entries first: a new entry has 0 hits as well, so replacing by
  // hits alone would throw out the ones just added.
  for (uint32_t i = 0; i < 32; ++i) cache.Insert(100 + i, static_cast<uint16_t>(i));
  for (uint32_t i = 0; i < 32; ++i)
    if (i != 5 && i != 9) cache.Lookup(100 + i);
  cache.Insert(999, 77);  // entries 5 and 9 have 0 hits: 5 goes
  EXPECT_EQ(cache.Lookup(105), kNoIndex);
  EXPECT_EQ(cache.Lookup(109), 9);
  EXPECT_EQ(cache.Lookup(999), 77);
  EXPECT_EQ(cache.inserts, 33u);
}

TEST_F(InventoryTest, StandardSectionsHaveFixedIds) {
  EXPECT_EQ(INVGEO, 0u);
  EXPECT_EQ(INVMAT, 1u);
  EXPECT_EQ(INVTEX, 2u);
  EXPECT_EQ(INVANI, 3u);
  EXPECT_EQ(INVIMG, 7u);
  EXPECT_EQ(g_Inventory.FindSection("INVSTR"), INVSTR);
  EXPECT_EQ(g_Inventory.FindSection("NOSUCH"), kNoSection);
  EXPECT_EQ(g_Inventory.Find(kNoSection, 1), nullptr);
}

TEST_F(InventoryTest, CachedFindHitsAfterFirstLookup) {
  auto* m = new Probe("mat");
  g_Inventory.Store(INVMAT, m, 1);
  tInventoryCache* cache = g_Inventory.GetSectionCache(INVMAT);
  ASSERT_NE(cache, nullptr);
  // Store leaves the cache alone; it is the first Find that enters the uid with its slot.
  EXPECT_EQ(cache->Lookup(m->GetUid()), kNoIndex);
  EXPECT_EQ(g_Inventory.Find(INVMAT, m->GetUid()), m);
  EXPECT_EQ(cache->Lookup(m->GetUid()), 0);
  EXPECT_EQ(g_Inventory.GetSectionCache(INVTEX), nullptr);
}

TEST_F(InventoryTest, StoreStampsTagAndOwnershipAndFirstOfANameWins) {
  int deaths = 0;
  g_Inventory.loadTag = 9;
  auto* first = new Probe("same", &deaths);
  auto* second = new Probe("same", &deaths);
  g_Inventory.Store(INVANI, first, 1);
  g_Inventory.Store(INVANI, second, 0);
  g_Inventory.loadTag = 0;
  EXPECT_EQ(first->GetLoadTag(), 9);
  EXPECT_TRUE(first->IsOwned());
  EXPECT_FALSE(second->IsOwned());
  EXPECT_EQ(g_Inventory.Find(INVANI, NameToUid("same")), first);
  g_Inventory.ClearSection(INVANI);
  EXPECT_EQ(deaths, 1);  // the non-owned one is only forgotten
  delete second;
}

TEST_F(InventoryTest, PurgeTagRemovesTaggedEntitiesAndResetsCaches) {
  int deaths = 0;
  g_Inventory.Store(INVMAT, new Probe("keep", &deaths), 1);
  g_Inventory.loadTag = 50;
  g_Inventory.Store(INVMAT, new Probe("drop", &deaths), 1);
  g_Inventory.loadTag = 0;
  g_Inventory.Find(INVMAT, NameToUid("keep"));
  tInventoryCache* cache = g_Inventory.GetSectionCache(INVMAT);
  // The cache is emptied even when no entity matches. A purge leaves holes that later stores
  // refill, so an old uid-to-slot pair could lead to a different entity.
  g_Inventory.PurgeTag(51);  // nobody carries it
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(cache->lookups, 0u);
  EXPECT_EQ(cache->Lookup(NameToUid("keep")), kNoIndex);
  g_Inventory.PurgeTag(50);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(g_Inventory.Find(INVMAT, NameToUid("drop")), nullptr);
  EXPECT_NE(g_Inventory.Find(INVMAT, NameToUid("keep")), nullptr);
  g_Inventory.ClearSection(INVMAT);
  EXPECT_EQ(deaths, 2);
}

TEST_F(InventoryTest, ClearKeepsSmallArraysAndFreesLargeOnes) {
  QuietLog quiet;
  platform::LogCapture capture;
  g_Inventory.ResetSection(INVTEX, 10);
  g_Inventory.Store(INVTEX, new Probe("t"), 1);
  g_Inventory.ClearSection(INVTEX);
  EXPECT_EQ(g_Inventory.GetSection(INVTEX)->Capacity(), 10);
  // Capacity 10 was kept; 11 is the first size whose array is freed.
  g_Inventory.ResetSection(INVTEX, 11);
  g_Inventory.ClearSection(INVTEX);
  EXPECT_EQ(g_Inventory.GetSection(INVTEX)->Capacity(), 0);
  g_Inventory.Store(INVTEX, new Probe("t"), 1);  // grows again from 0, silently
  EXPECT_EQ(g_Inventory.GetSection(INVTEX)->Capacity(), 50);
  EXPECT_EQ(capture.CountContaining("resize"), 0);
}

TEST_F(InventoryTest, ForEachStopsWhenCallbackReturnsZero) {
  for (const char* n : {"a", "b", "c"}) g_Inventory.Store(INVSTR, new Probe(n), 1);
  // Static, because a lambda without captures can't reach an ordinary local. It is zeroed
  // separately so that a repeated run in the same process starts afresh.
  static int calls;
  calls = 0;
  EXPECT_EQ(g_Inventory.ForEach(INVSTR, [](tNamedEntity*) -> uint32_t { return ++calls == 2 ? 0u : 7u; }), 0u);
  EXPECT_EQ(calls, 2);
  // An empty section yields 1, since no callback ran to return 0.
  EXPECT_EQ(g_Inventory.ForEach(INVETR, [](tNamedEntity*) -> uint32_t { return 0; }), 1u);
}

TEST_F(InventoryTest, RetargetPointsSectionGlobalElsewhere) {
  uint32_t effects = g_Inventory.CreateSection("ANIMSFX");
  uint32_t saved = INVANI;
  g_Inventory.RetargetSection(&INVANI, effects);
  g_Inventory.Store(INVANI, new Probe("fx"), 1);
  // INVANI is a global that other tests use, so it must point at its own section again before the
  // checks and before the next test.
  g_Inventory.RetargetSection(&INVANI, saved);
  EXPECT_EQ(g_Inventory.Find(INVANI, NameToUid("fx")), nullptr);
  EXPECT_NE(g_Inventory.Find(effects, NameToUid("fx")), nullptr);
}

TEST_F(InventoryTest, StoresFromOneThreadWhileAnotherFindsAndClears) {
  // The game thread stores poses while the window thread looks up and clears.
  QuietLog quiet;
  std::atomic<bool> done{false};
  std::thread storer([&] {
    for (int i = 0; i < 2000; ++i) {
      std::string name = "pose" + std::to_string(i % 97);
      g_Inventory.Store(INVSTR, new Probe(name.c_str()), 1);
      g_Inventory.Store(INVMAT, new Probe(name.c_str()), 1);
    }
    done = true;
  });
  int rounds = 0;
  // At least 10 rounds run even if the storer finishes first. INVSTR is never cleared here, so
  // pose5, first stored at i = 5, must still be there after the join; INVMAT is emptied on every
  // 50th round, in the middle of stores.
  while (!done || rounds < 10) {
    g_Inventory.Find(INVSTR, NameToUid("pose5"));
    g_Inventory.Find(INVMAT, NameToUid("pose7"));
    if (++rounds % 50 == 0) g_Inventory.ClearSection(INVMAT);
  }
  storer.join();
  EXPECT_NE(g_Inventory.Find(INVSTR, NameToUid("pose5")), nullptr);
}
