/*
 * Checks that ByteWriter and ByteReader agree on a packed little-endian layout, and that a read
 * past the end returns zero and marks the reader as failed.
 */
#include "core/byte_io.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteIo, RoundTripsEveryFieldLittleEndian) {
  core::ByteWriter w;
  w.U8(0xAB);
  w.I16(-2);
  w.U32(0x11223344u);
  w.F32(1.5f);
  w.FixedString("abc", 5);
  w.CString("hi");
  // No padding between fields: the fixed string takes its full 5 bytes and "hi" takes 3 with its
  // terminator, 19 in all.
  ASSERT_EQ(w.size(), 1u + 2 + 4 + 4 + 5 + 3);
  EXPECT_EQ(w.bytes()[3], 0x44);  // low byte first

  core::ByteReader r(w.bytes().data(), w.size());
  EXPECT_EQ(r.U8(), 0xAB);
  EXPECT_EQ(r.I16(), -2);
  EXPECT_EQ(r.U32(), 0x11223344u);
  EXPECT_EQ(r.F32(), 1.5f);
  EXPECT_EQ(r.FixedString(5), "abc");
  EXPECT_EQ(r.CString(), "hi");
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteIo, OverrunsFailCleanlyAndStaySticky) {
  const std::uint8_t bytes[] = {1, 2, 3};
  core::ByteReader r(bytes, sizeof bytes);
  EXPECT_EQ(r.U16(), 0x0201);
  EXPECT_EQ(r.U32(), 0u);  // only one byte left
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.U8(), 0);  // stays failed even though a byte remains
  // The failed U32 consumed nothing, so the offset is still just after the U16.
  EXPECT_EQ(r.offset(), 2u);

  // None of the three bytes is zero, so the string never ends.
  core::ByteReader unterminated(bytes, sizeof bytes);
  EXPECT_EQ(unterminated.CString(), "");
  EXPECT_FALSE(unterminated.ok());
  EXPECT_FALSE(core::ByteReader(bytes, 3).Seek(4));
}

TEST(ByteIo, PatchFillsSizesAfterTheFact) {
  core::ByteWriter w;
  w.U32(0);
  w.Zeros(6);
  // Overwrites the placeholder at offset 0 without growing the buffer: 4 + 6 = 10 bytes.
  w.PatchU32(0, static_cast<std::uint32_t>(w.size()));
  core::ByteReader r(w.bytes().data(), w.size());
  EXPECT_EQ(r.U32(), 10u);
}

}  // namespace
