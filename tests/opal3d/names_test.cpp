/*
 * Runs the shared hash cases under the suite name NameHash, then checks how tNamedEntity stores a
 * name and its uid.
 */
#include "opal3d/names.h"

#include <gtest/gtest.h>

#include <cstring>

#define NAME_HASH_SUITE NameHash
#include "name_hash_cases.inc"

TEST(NamedEntity, FreshEntityIsEmpty) {
  opal3d::tNamedEntity e;
  EXPECT_EQ(e.GetUid(), 0u);
  EXPECT_EQ(e.GetLoadTag(), 0);
  EXPECT_EQ(e.GetFlags(), 0);
  EXPECT_STREQ(e.GetName(), "");
  EXPECT_EQ(e.GetTypeId(), 0u);
}

TEST(NamedEntity, LongNameKeepsFifteenCharactersAndTheWholeUid) {
  const char* name = "abcdefghijklmnopqrst";  // 20 characters
  opal3d::tNamedEntity e;
  e.SetName(name);
  EXPECT_STREQ(e.GetName(), "abcdefghijklmno");
  EXPECT_EQ(e.GetUid(), opal3d::NameHash(name));
  EXPECT_NE(e.GetUid(), opal3d::NameHash("abcdefghijklmno"));
  e.SetName("ab");  // a shorter name clears the rest
  EXPECT_STREQ(e.GetName(), "ab");
  // The buffer is 16 bytes, so 14 follow "ab"; the literal's 13 zeros plus its terminator match
  // them.
  EXPECT_EQ(std::memcmp(e.GetName() + 2, "\0\0\0\0\0\0\0\0\0\0\0\0\0", 14), 0);
}
