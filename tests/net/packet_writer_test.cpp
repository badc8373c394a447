/*
 * Checks the buffer that messages are written to and read from, and the ordered lists that hold
 * players and sessions. A writer is filled first, then BeginRead states how many bytes count as
 * the message and the reads start again from the front. Overflowing and failing are both sticky:
 * Reset clears the first and a new BeginRead the second. The list tests allocate their nodes with
 * new and leave it to DeleteAll to free them.
 */
#include "net/packet_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/net_lists.h"

namespace net {
namespace {

TEST(PacketWriter, WritesLittleEndianWithoutGapsAndReadsBack) {
  PacketWriter writer;
  writer.WriteU8(0xAB);
  writer.WriteU16(0x1234);
  writer.WriteU32(0xDEADBEEF);
  writer.WriteString("");
  writer.WriteString("ok");
  const std::uint8_t bytes[] = {9, 8, 7};
  writer.WriteBytes(bytes, 3);
  // The low byte comes first, so 0x1234 is stored as 0x34, 0x12. The empty string still takes one
  // byte, its NUL.
  const std::vector<std::uint8_t> expected = {0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0, 'o', 'k', 0, 9, 8, 7};
  ASSERT_EQ(writer.length(), expected.size());
  EXPECT_EQ(std::vector<std::uint8_t>(writer.base(), writer.base() + writer.length()), expected);

  writer.BeginRead(writer.length());
  EXPECT_EQ(writer.ReadU8(), 0xAB);
  EXPECT_EQ(writer.ReadU16(), 0x1234);
  EXPECT_EQ(writer.ReadU32(), 0xDEADBEEFu);
  EXPECT_EQ(writer.ReadString(15), "");
  EXPECT_EQ(writer.ReadString(15), "ok");
  std::uint8_t out[3] = {};
  EXPECT_TRUE(writer.ReadBytes(out, 3));
  EXPECT_EQ(out[2], 7);
  EXPECT_EQ(writer.Remaining(), 0u);
  EXPECT_FALSE(writer.Failed());
  // Reading leaves the length alone; a reset clears it.
  EXPECT_EQ(writer.length(), expected.size());
  writer.Reset();
  EXPECT_EQ(writer.length(), 0u);
}

TEST(PacketWriter, RoundTripsEveryWidthAtItsExtremes) {
  // The values sit on either side of the sign bits and at the top of each width. The casts keep
  // the low bits, so 0x80000000 is written as 0 in the two narrower fields.
  for (std::uint32_t value : {0u, 1u, 0x7Fu, 0x80u, 0xFFu, 0x7FFFu, 0xFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    PacketWriter writer;
    writer.WriteU8(static_cast<std::uint8_t>(value));
    writer.WriteU16(static_cast<std::uint16_t>(value));
    writer.WriteU32(value);
    writer.BeginRead(writer.length());
    EXPECT_EQ(writer.ReadU8(), static_cast<std::uint8_t>(value));
    EXPECT_EQ(writer.ReadU16(), static_cast<std::uint16_t>(value));
    EXPECT_EQ(writer.ReadU32(), value);
    EXPECT_FALSE(writer.Failed());
  }
}

TEST(PacketWriter, AWritePastTheCapacityStoresNothingAndStaysOverflowed) {
  PacketWriter writer;
  // One byte more than the writer's capacity of 3600.
  std::vector<std::uint8_t> big(3601, 0x55);
  writer.WriteBytes(big.data(), 3600);
  EXPECT_FALSE(writer.Overflowed());
  EXPECT_EQ(writer.length(), 3600u);
  writer.WriteU8(1);
  EXPECT_TRUE(writer.Overflowed());
  EXPECT_EQ(writer.length(), 3600u);

  writer.Reset();
  EXPECT_FALSE(writer.Overflowed());
  writer.WriteBytes(big.data(), 3601);
  EXPECT_TRUE(writer.Overflowed());
  // A write that does not fit is dropped whole: none of the 3601 bytes is stored, although 3600
  // would have fitted.
  EXPECT_EQ(writer.length(), 0u);
  writer.WriteU8(1);  // later writes that would fit still do not clear it
  EXPECT_TRUE(writer.Overflowed());
}

TEST(PacketWriter, ReadsStopAtTheReceivedLength) {
  PacketWriter writer;
  writer.WriteU32(0x01020304);
  writer.WriteU32(0x05060708);  // in the buffer, but not part of the message below
  writer.BeginRead(3);
  // The buffer begins 04 03 02 01, so the first two bytes give 0x0304 and the third is all that
  // remains of the message.
  EXPECT_EQ(writer.ReadU16(), 0x0304);
  EXPECT_EQ(writer.ReadU16(), 0);  // only one byte left
  EXPECT_TRUE(writer.Failed());
  EXPECT_EQ(writer.ReadU8(), 0);  // stays failed
  EXPECT_EQ(writer.ReadU32(), 0u);

  writer.BeginRead(100000);  // beyond the capacity: fails at once, reads nothing
  EXPECT_TRUE(writer.Failed());
  EXPECT_EQ(writer.ReadU8(), 0);
}

TEST(PacketWriter, ReadStringNeedsANulInsideTheMessageAndWithinItsCap) {
  PacketWriter writer;
  writer.WriteBytes("abc", 3);
  writer.WriteU8(0);
  writer.WriteBytes("tail", 4);
  writer.BeginRead(3);  // the NUL lies past the message
  EXPECT_EQ(writer.ReadString(15), "");
  EXPECT_TRUE(writer.Failed());

  writer.BeginRead(4);
  EXPECT_EQ(writer.ReadString(2), "");  // three characters, cap two
  EXPECT_TRUE(writer.Failed());

  writer.BeginRead(4);
  EXPECT_EQ(writer.ReadString(3), "abc");
  EXPECT_FALSE(writer.Failed());

  writer.BeginRead(8);
  // Takes "abc" and its NUL, leaving just the four letters of "tail".
  writer.ReadString(3);
  EXPECT_EQ(writer.ReadString(15), "");  // "tail" has no NUL
  EXPECT_TRUE(writer.Failed());
}

std::vector<std::uint32_t> Ids(core::ListHeader& list) {
  std::vector<std::uint32_t> ids;
  // Walks from the first link until IsNode says that the link is the list's end and not an item.
  for (core::ListLink* link = list.FirstLink(); core::ListHeader::IsNode(link); link = link->successor) {
    ids.push_back(static_cast<PlayerRecord*>(static_cast<core::ListItem*>(link))->id);
  }
  return ids;
}

TEST(InsertSorted, KeepsAscendingUnsignedIdsAndArrivalOrderAmongEquals) {
  core::ListHeader list;
  std::vector<PlayerRecord*> records;
  // 0x80000000 would be negative as a signed number and sort first; it has to come last. The
  // repeated 5 and 1 test the order among equals.
  for (std::uint32_t id : {5u, 0x80000000u, 1u, 5u, 3u, 1u}) {
    auto* record = new PlayerRecord;
    record->id = id;
    records.push_back(record);
    InsertSorted(list, ComparePlayerId, record);
  }
  EXPECT_EQ(Ids(list), (std::vector<std::uint32_t>{1, 1, 3, 5, 5, 0x80000000u}));
  // Equal ids in arrival order: the first 5 inserted comes first, likewise the 1s.
  EXPECT_EQ(list.First(), records[2]);
  EXPECT_EQ(list.First()->successor, records[5]);
  EXPECT_EQ(records[0]->successor, records[3]);
  list.DeleteAll();
}

TEST(InsertSorted, SessionCountCountsOrFindsAnEntry) {
  core::ListHeader list;
  EXPECT_EQ(SessionCount(list, nullptr), 0u);
  auto* a = new SessionEntry;
  auto* b = new SessionEntry;
  list.AddTail(a);
  list.AddTail(b);
  // Never added to the list, so it must not be found, and DeleteAll does not touch it.
  SessionEntry stranger;
  EXPECT_EQ(SessionCount(list, nullptr), 2u);
  EXPECT_EQ(SessionCount(list, b), 1u);
  EXPECT_EQ(SessionCount(list, &stranger), 0u);
  list.DeleteAll();
}

}  // namespace
}  // namespace net
