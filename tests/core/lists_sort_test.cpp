/*
 * Checks the core list types and sorting helpers, mainly for order, cursor behaviour and
 * ownership. Small item types derived from the list base classes count deletions or releases,
 * which shows who frees what: ItemList and ListHeader delete the items they still hold, NodeList
 * hands nodes back to the caller, and BoundedList calls Release. The sort tests cover keyed
 * entries, a generic heap sort run while the core heap exists, and the comparison helpers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/block_heap.h"
#include "core/lists.h"
#include "core/sort.h"

namespace {

// The id tells items of equal priority apart. The counter is optional, and it must outlive the
// item because the destructor writes to it.
struct Keyed : core::PriorityItem {
  Keyed(std::uint8_t key, int id, int* deleted = nullptr) : PriorityItem(key), id(id), deleted(deleted) {}
  ~Keyed() override {
    if (deleted) ++*deleted;
  }
  int id;
  int* deleted;
};

// The cast holds because these tests put nothing but Keyed items in the list. The walk uses the
// list's own cursor, so calling this inside another walk of the same list would disturb that walk.
std::vector<int> Ids(core::ItemList& list) {
  std::vector<int> ids;
  for (core::PriorityItem* i = list.First(); i; i = list.Next()) ids.push_back(static_cast<Keyed*>(i)->id);
  return ids;
}

TEST(Lists, ItemListOrdersByPriorityFirstInFirstOut) {
  int deleted = 0;
  {
    core::ItemList list;
    list.AddByPriority(new Keyed(5, 1, &deleted));
    list.AddByPriority(new Keyed(9, 2, &deleted));
    list.AddByPriority(new Keyed(5, 3, &deleted));
    list.AddByPriority(new Keyed(7, 4, &deleted));
    // Higher priorities come first, and equal ones keep their order of insertion: 5, 9, 5, 7
    // becomes 9, 7, 5, 5, with id 1 ahead of id 3.
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 4, 1, 3}));
    // NodeAt counts from 0, so index 3 is the last of four and index 4 gives null.
    EXPECT_EQ(list.nodes().NodeAt(3)->GetItem()->priority, 5);
    EXPECT_EQ(list.nodes().NodeAt(4), nullptr);
  }
  EXPECT_EQ(deleted, 4);  // the list owns its items
}

TEST(Lists, RemovingTheItemUnderTheCursorContinuesWithItsFollower) {
  // The three ids cover removal at the head, in the middle and at the tail.
  for (int remove_id : {1, 2, 3}) {
    core::ItemList list;
    Keyed* items[3] = {new Keyed(9, 1), new Keyed(8, 2), new Keyed(7, 3)};
    for (Keyed* k : items) list.AddByPriority(k);
    std::vector<int> seen;
    for (core::PriorityItem* i = list.First(); i; i = list.Next()) {
      seen.push_back(static_cast<Keyed*>(i)->id);
      if (static_cast<Keyed*>(i)->id == remove_id) {
        // RemoveItem detaches the item without deleting it. It is freed before Next runs, so the
        // list's cursor may no longer depend on it. After removing id 1, Next must return id 2,
        // neither skipping it nor ending the walk.
        list.RemoveItem(i);
        delete i;
      }
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3})) << "removing " << remove_id;
    EXPECT_EQ(Ids(list).size(), 2u);
  }
}

TEST(Lists, NodeListKeepsHeadAndTail) {
  core::NodeList list;
  auto* a = new core::QueueNode;
  auto* b = new core::QueueNode;
  auto* c = new core::QueueNode;
  list.PushBack(a);
  list.PushFront(b);
  // The new node goes behind the current tail, giving b, a, c, so the tail has to move to c.
  list.InsertAfter(a, c);
  EXPECT_EQ(list.head(), b);
  EXPECT_EQ(list.tail(), c);
  EXPECT_EQ(list.PopBack(), c);
  EXPECT_EQ(list.tail(), a);
  // Nodes that were popped or removed belong to the caller, which deletes them.
  delete c;
  // Removing the head must move the head on to a, now the sole node.
  EXPECT_EQ(list.Remove(b), b);
  delete b;
  EXPECT_EQ(list.head(), a);
  EXPECT_EQ(list.PopFront(), a);
  EXPECT_EQ(list.tail(), nullptr);
  delete a;
}

struct Counted : core::ListItem {
  explicit Counted(int* deleted) : deleted(deleted) {}
  ~Counted() override { ++*deleted; }
  int* deleted;
};

TEST(Lists, ListItemSentinelsLetAWalkerReadTheSuccessorLate) {
  int deleted = 0;
  core::ListHeader list;
  EXPECT_EQ(list.Count(), 0);
  // An empty list still returns a link, an end marker for which IsNode is false, so a walk can
  // start without a null test.
  EXPECT_FALSE(core::ListHeader::IsNode(list.FirstLink()));
  auto* a = new Counted(&deleted);
  list.AddTail(a);
  // A node filed behind the current one during the walk is still visited.
  int visited = 0;
  // The successor is read after the body has run. The node appended during the first pass is
  // therefore linked in by then and gets visited.
  for (core::ListLink* l = list.FirstLink(); core::ListHeader::IsNode(l); l = l->successor) {
    if (++visited == 1) list.AddTail(new Counted(&deleted));
  }
  EXPECT_EQ(visited, 2);
  EXPECT_EQ(list.Count(), 2);
  // The item is unlinked first, then deleted by the test. That is one deletion; DeleteAll adds the
  // second.
  a->Unlink();
  delete a;
  EXPECT_EQ(list.Count(), 1);
  list.DeleteAll();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(deleted, 2);
}

// The items live on the stack, so Release merely counts and frees nothing.
struct Overlay : core::BoundedItem {
  explicit Overlay(int id) : id(id) {}
  void Release() override { ++released; }
  int id;
  int released = 0;
};

TEST(Lists, BoundedListCapacityAndCursor) {
  Overlay a(1), b(2), c(3), d(4);
  core::BoundedList list;
  // A new list has capacity 0 and refuses items, returning null, until SetCapacity is called.
  EXPECT_EQ(list.PushBack(&a), nullptr);  // capacity 0
  list.SetCapacity(3);
  EXPECT_EQ(list.PushBack(&a), &a);
  list.PushBack(&b);
  list.PushBack(&c);
  EXPECT_EQ(list.PushBack(&d), nullptr);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.tail(), &c);

  // Removing the head leaves the cursor on the new head.
  EXPECT_EQ(list.First(), &a);
  // The item is released as well as unlinked. There is nothing before the head, so the cursor
  // moves forward to b.
  EXPECT_EQ(list.RemoveCurrent(), &a);
  EXPECT_EQ(a.released, 1);
  EXPECT_EQ(list.cursor(), &b);
  EXPECT_EQ(list.Next(), &c);
  // Removing another item leaves the cursor on the one before it.
  EXPECT_EQ(list.RemoveCurrent(), &c);
  EXPECT_EQ(list.cursor(), &b);
  EXPECT_EQ(list.tail(), &b);
  list.PushBack(&d);
  // Releases b and d once each; c already had its Release when it was removed. The capacity stays,
  // so the list can be filled again.
  list.ReleaseAll();
  EXPECT_EQ(b.released, 1);
  EXPECT_EQ(d.released, 1);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.capacity(), 3);
}

TEST(Sort, KeyedEntries) {
  // The fields begin with the tag, then the first and second key. Ascending order puts tag 11 with
  // key 1 first.
  core::KeyedEntry e[3] = {{10, 3, 0, 0}, {11, 1, 0, 0}, {12, 2, 0, 0}};
  core::KeyedSortTable t;
  t.count = 3;
  t.entries = e;
  core::SortKeyedEntries(t, true);
  EXPECT_EQ(e[0].tag, 11u);
  EXPECT_EQ(e[2].tag, 10u);
  core::SortKeyedEntries(t, false);
  EXPECT_EQ(e[0].key1, 3);
  EXPECT_EQ(e[2].key1, 1);

  // Second key breaks ties only when enabled; a real key cannot tell
  // 16777217 from 16777216.
  core::KeyedEntry f[2] = {{1, 16777216, 5, 0}, {2, 16777217, 1, 0}};
  core::KeyedSortTable r;
  r.count = 2;
  r.entries = f;
  r.key1_real = 1;
  r.use_key2 = 1;
  core::SortKeyedEntries(r, true);
  EXPECT_EQ(f[0].tag, 2u);  // equal as floats, so key2 decides
  // Compared as integers the first keys differ, so the second key no longer matters.
  r.key1_real = 0;
  core::SortKeyedEntries(r, true);
  EXPECT_EQ(f[0].tag, 1u);
}

TEST(Sort, HeapSortAndCompares) {
  core::CreateCoreHeap();
  std::vector<int> v = {5, -1, 9, 3, 3, 0, 12, -7};
  core::HeapSort(v.data(), v.size(), sizeof(int), [](const void* a, const void* b) {
    return core::CompareInts(*static_cast<const int*>(a), *static_cast<const int*>(b));
  });
  EXPECT_EQ(v, (std::vector<int>{-7, -1, 0, 3, 3, 5, 9, 12}));
  int one = 4;
  core::HeapSort(&one, 1, sizeof one, nullptr);  // nothing to do, compare never called
  EXPECT_EQ(core::g_CoreHeap->Check(), "");
  core::DestroyCoreHeap();

  EXPECT_EQ(core::CompareStrings("b", "a"), 1);
  // A string that is a prefix of the other sorts before it.
  EXPECT_EQ(core::CompareStrings("a", "ab"), -1);
  EXPECT_EQ(core::CompareFloats(1.5f, 1.5f), 0);
  // Types 0 to 3 have a team count; 4 and -1 lie just outside and give -1.
  for (auto [type, count] : {std::pair{0, 28}, {1, 16}, {2, 16}, {3, 2}, {4, -1}, {-1, -1}}) {
    EXPECT_EQ(core::TeamCountForGameType(type), count);
  }
}

}  // namespace
