/*
 * Checks the fixed-size pool and the string helpers against exact results. Pool tests run on a
 * core heap that is created before each test, then checked and destroyed after it, so a pool has
 * to be destroyed inside its own test. The string tests need no heap and work on plain buffers and
 * literals.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/block_heap.h"
#include "core/fixed_pool.h"
#include "core/str.h"

namespace {

class PoolFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(core::CreateCoreHeap(), nullptr); }
  void TearDown() override {
    EXPECT_EQ(core::g_CoreHeap->Check(), "");
    core::DestroyCoreHeap();
  }
};
using Pool = PoolFixture;

TEST_F(Pool, OneItemPoolThenNull) {
  core::FixedPool* pool = core::FixedPool::Create(12, 1);
  ASSERT_NE(pool, nullptr);
  void* item = pool->Alloc();
  EXPECT_NE(item, nullptr);
  EXPECT_EQ(pool->Alloc(), nullptr);
  pool->Free(item);
  EXPECT_EQ(pool->Alloc(), item);
  pool->Destroy();
}

TEST_F(Pool, AllocGrowAddsTheGrowCountAfterExhaustion) {
  // The timer-node pool's shape: 40 items, growing by 20.
  core::FixedPool* pool = core::FixedPool::Create(40, 40);
  pool->SetGrowCount(20);
  std::vector<void*> items;
  for (int i = 0; i < 40; ++i) items.push_back(pool->AllocGrow());
  EXPECT_EQ(pool->Alloc(), nullptr);
  void* grown = pool->AllocGrow();
  ASSERT_NE(grown, nullptr);
  for (void* p : items) EXPECT_NE(p, grown);
  int more = 0;
  while (pool->Alloc()) ++more;
  // Growing added 20 items and the AllocGrow above took one of them, which leaves 20 - 1 = 19.
  EXPECT_EQ(more, 19);
  pool->Destroy();
  EXPECT_EQ(core::g_CoreHeap->ChunkCount(), 1);
}

TEST_F(Pool, LastFreedIsFirstReusedAtPointerStride) {
  core::FixedPool* pool = core::FixedPool::Create(4, 8);
  auto* a = static_cast<char*>(pool->Alloc());
  auto* b = static_cast<char*>(pool->Alloc());
  // Items of 4 bytes are still spaced a whole pointer apart, 8 bytes on a 64-bit build.
  EXPECT_EQ(b - a, static_cast<std::ptrdiff_t>(sizeof(void*)));
  pool->Free(a);
  pool->Free(b);
  EXPECT_EQ(pool->Alloc(), b);
  EXPECT_EQ(pool->Alloc(), a);
  pool->Destroy();
}

TEST(String, Routines) {
  EXPECT_LT(core::StrCompare("abc", "abd"), 0);
  EXPECT_EQ(core::StrCompare("ab", "abc"), -'c');
  // As a signed char 200 is -56, which sorts below 'A' (65); an unsigned comparison would give the
  // opposite sign.
  const char high[] = {static_cast<char>(200), 0};
  EXPECT_LT(core::StrCompare(high, "A"), 0);
  EXPECT_EQ(core::StrCompare("same", "same"), 0);
  EXPECT_EQ(core::StrCompareNoCase("HeLLo", "hello"), 0);
  EXPECT_EQ(core::StrLength(nullptr), 0u);

  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(core::StrCopyN(buf, "abcde", 3), 3u);
  EXPECT_EQ(std::string(buf, 4), "abcx");  // no terminator written
  // The source ends after two characters, so the rest of the five is zero-filled and buf[5] keeps
  // its 'x'.
  EXPECT_EQ(core::StrCopyN(buf, "ab", 5), 2u);
  EXPECT_EQ(std::string(buf, 6), std::string("ab\0\0\0x", 6));

  EXPECT_EQ(core::StrConcat(buf, "ab", "cde"), 5u);
  EXPECT_STREQ(buf, "abcde");
  EXPECT_EQ(core::StrUpper(buf), 5u);
  EXPECT_STREQ(buf, "ABCDE");
  // The terminator does not count as a match, unlike with strchr.
  EXPECT_EQ(core::StrFindChar("abc", 0), nullptr);
  EXPECT_EQ(core::StrFindChar("", 'a'), nullptr);
  const char* s = "abcb";
  EXPECT_EQ(core::StrFindChar(s, 'b'), s + 1);
  EXPECT_EQ(core::CharToUpper(0xE9), 0xE9);
}

TEST(String, ParseInt) {
  // Characters before the number are skipped and parsing stops at the first non-digit after it:
  // "x=-12;" ends at offset 5, on the semicolon.
  struct Case {
    const char* text;
    std::int32_t value;
    int end;  // offset of the returned position, -1 for null
  } cases[] = {
      {"x=-12;", -12, 5},
      {"abc", 0, -1},
      {"7-3", 7, 1},
      {"-", 0, 1},
      {"  42", 42, 4},
      {"4294967297", 1, 10},  // past 2^32: wraps
      {"2147483648", INT32_MIN, 10},
      {"-2147483648", INT32_MIN, 11},
      {"\xB0/9:1", 9, 3},  // a high byte and the neighbours of '0' and '9' are no digits
  };
  for (const Case& c : cases) {
    // The 99 shows that 0 is stored even when no digit is found, as for "abc".
    std::int32_t out = 99;
    const char* end = core::ParseInt(&out, c.text);
    EXPECT_EQ(out, c.value) << c.text;
    if (c.end < 0) {
      EXPECT_EQ(end, nullptr) << c.text;
    } else {
      EXPECT_EQ(end, c.text + c.end) << c.text;
    }
  }
  std::int32_t out;
  EXPECT_EQ(core::ParseInt(&out, nullptr), nullptr);
  EXPECT_EQ(core::ParseInt(nullptr, "1"), nullptr);
}

}  // namespace
