/*
 * Runs the engine's linked lists through the cases where head and tail links are easiest to lose:
 * an empty list, a single item, removal at either end and removal of a whole screen. ScreenList
 * links the items themselves, while ScreenPtrList keeps cells that point at values the caller
 * owns. After a removal the tests often append again, since a stale tail shows up only then. A
 * shared counter tells deleting an item from merely unlinking it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/block_heap.h"
#include "gui/screen_engine.h"
#include "gui/screen_list.h"

namespace {

using gui::ScreenKeyedItem;
using gui::ScreenList;
using gui::ScreenListItem;
using gui::ScreenPtrList;

struct Item : ScreenKeyedItem {
  Item(std::uint16_t id, std::uint16_t screen, int* deleted = nullptr)
      : ScreenKeyedItem(id, screen), deleted(deleted) {}
  // The list deletes through a base pointer, so the count rises only if the whole item is
  // destroyed. The counter must outlive the items.
  ~Item() override {
    if (deleted) ++*deleted;
  }
  int* deleted;
};

// The cast is valid only because the lists given to it hold nothing but Item.
std::vector<int> Ids(const ScreenList& list) {
  std::vector<int> ids;
  for (ScreenListItem* i = list.head(); i; i = i->GetNext()) ids.push_back(static_cast<Item*>(i)->GetId());
  return ids;
}

// The cursor carries the position between calls. Null ends the walk, so a stored null pointer
// would cut it short.
std::vector<int> Data(const ScreenPtrList& list) {
  std::vector<int> values;
  ScreenPtrList::Cursor cursor;
  for (void* d = list.First(cursor); d; d = list.Next(cursor)) values.push_back(*static_cast<int*>(d));
  return values;
}

TEST(Lists, EdgeCases) {
  ASSERT_NE(core::CreateCoreHeap(), nullptr);
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"push front then append on an empty list",
       [] {
         ScreenList list;
         Item a(1, 0), b(2, 0);
         list.PushFront(&a);
         list.Append(&b);
         EXPECT_EQ(list.head(), &a);
         EXPECT_EQ(list.tail(), &b);
       }},
      {"popping the only item empties the list; an append then becomes the head",
       [] {
         ScreenList list;
         Item a(1, 0), b(2, 0);
         list.Append(&a);
         EXPECT_EQ(list.PopFront(), &a);
         EXPECT_EQ(list.head(), nullptr);
         EXPECT_EQ(list.tail(), nullptr);
         EXPECT_EQ(list.PopFront(), nullptr);
         list.Append(&b);
         EXPECT_EQ(list.head(), &b);
         EXPECT_EQ(list.tail(), &b);
       }},
      {"removing the tail makes the previous item the tail",
       [] {
         ScreenList list;
         Item a(1, 0), b(2, 0), c(3, 0);
         list.Append(&a);
         list.Append(&b);
         list.Append(&c);
         // With 3 gone the tail must step back to 2; otherwise the next append would hang on the
         // removed item and the order 1, 2, 3 would not come back.
         EXPECT_TRUE(list.Remove(&c));
         EXPECT_EQ(list.tail(), &b);
         list.Append(&c);
         EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3}));
         Item stranger(9, 0);
         EXPECT_FALSE(list.Remove(&stranger));
         EXPECT_EQ(list.tail(), &c);
       }},
      {"insert after the tail moves the tail",
       [] {
         ScreenList list;
         Item a(1, 0), b(2, 0), c(3, 0);
         // A null position inserts at the head. Inserting 3 after 1 then moves the tail, while
         // inserting 2 after 1 leaves it on 3.
         list.InsertAfter(nullptr, &a);
         list.InsertAfter(&a, &c);
         list.InsertAfter(&a, &b);
         EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3}));
         EXPECT_EQ(list.tail(), &c);
       }},
      {"a pointer held by two cells: Remove takes only the first",
       [] {
         ScreenPtrList list;
         int x = 1, y = 2;
         list.Append(&x);
         list.Append(&y);
         list.Append(&x);
         // 1, 2, 1 becomes 2, 1: the front cell goes and the later cell with the same pointer
         // stays.
         EXPECT_TRUE(list.Remove(&x));
         EXPECT_EQ(Data(list), (std::vector<int>{2, 1}));
         list.PushFront(&x);
         EXPECT_EQ(Data(list), (std::vector<int>{1, 2, 1}));
         list.Clear();
         EXPECT_TRUE(list.empty());
         EXPECT_FALSE(list.Remove(&x));
         list.Append(&y);
         EXPECT_EQ(Data(list), (std::vector<int>{2}));
       }},
      {"releasing a buffer made with capacity 0 frees nothing",
       [] {
         gui::SizedBuffer empty(0);
         empty.Release();
         EXPECT_EQ(empty.capacity(), 0u);
         EXPECT_EQ(empty.data(), nullptr);
         gui::SizedBuffer sized(16);
         ASSERT_NE(sized.data(), nullptr);
         EXPECT_EQ(sized.data()[15], 0);
         // The size is held to the capacity, so 40 becomes 16. Release later zeroes the size but
         // still reports that capacity.
         sized.set_size(40);
         EXPECT_EQ(sized.size(), 16u);
         sized.Release();
         sized.Release();  // a second release is harmless
         EXPECT_EQ(sized.size(), 0u);
         EXPECT_EQ(sized.capacity(), 16u);
       }},
      {"modulo by zero is zero",
       [] {
         EXPECT_EQ(gui::ScreenEngine::Modulo(7, 0), 0u);
         // The operands are unsigned: 2147483653 % 3 is 1, whereas the same bits read as a signed
         // number would leave 0.
         EXPECT_EQ(gui::ScreenEngine::Modulo(0x80000005u, 3), 0x80000005u % 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
  }
  EXPECT_EQ(core::g_CoreHeap->Check(), "");
}

TEST(Lists, DeleteScreenDeletesTheCurrentItemSafely) {
  int deleted = 0;
  ScreenList list;
  // Screen 1 items at the head, in the middle and at the tail.
  const int screens[] = {1, 2, 1, 1, 2, 1};
  // Ids 0, 2, 3 and 5 land on screen 1, so ids 1 and 4 survive. The walk has to fetch the next
  // link before it deletes an item.
  for (int i = 0; i < 6; ++i) list.Append(new Item(static_cast<std::uint16_t>(i), screens[i], &deleted));
  list.DeleteScreen(1);
  EXPECT_EQ(deleted, 4);
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 4}));
  ASSERT_NE(list.tail(), nullptr);
  EXPECT_EQ(static_cast<Item*>(list.tail())->GetId(), 4);
  list.Append(new Item(7, 2, &deleted));
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 4, 7}));
  list.DeleteAll();
  EXPECT_EQ(deleted, 7);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.tail(), nullptr);
}

TEST(Lists, KeyedOperationsMatchIdAndScreen) {
  int deleted = 0;
  ScreenList list;
  list.Append(new Item(5, 0, &deleted));
  list.Append(new Item(5, 1, &deleted));
  list.Append(new Item(6, 1, &deleted));
  ASSERT_NE(list.FindKeyed(5, 1), nullptr);
  EXPECT_EQ(list.FindKeyed(5, 1)->GetScreen(), 1);
  EXPECT_EQ(list.FindKeyed(6, 0), nullptr);
  // Detaching unlinks without deleting, so the caller now owns the item and must delete it. That
  // delete is the first of the two counted below; DeleteKeyed(5, 0) is the second.
  ScreenKeyedItem* detached = list.DetachKeyed(6, 1);
  ASSERT_NE(detached, nullptr);
  EXPECT_EQ(list.tail(), list.FindKeyed(5, 1));
  delete detached;
  list.DeleteKeyed(5, 0);
  list.DeleteKeyed(9, 9);  // absent: nothing happens
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(Ids(list), (std::vector<int>{5}));
  list.DeleteAll();
  EXPECT_EQ(deleted, 3);
}

}  // namespace
