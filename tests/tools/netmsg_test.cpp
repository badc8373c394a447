/*
 * Checks the printed description of network messages given as lines of a direction and hexadecimal
 * bytes. DescribeLines turns the whole text into one report, which the tests search for expected
 * pieces: first over the golden vectors, which must all be accepted, then over messages that must
 * be refused with a reason.
 */
#include "netmsg/netmsg.h"

#include <gtest/gtest.h>

#include <string>

#include "textsrc/text_source.h"

namespace {

TEST(NetMsg, PrintsEveryGoldenVectorFieldByField) {
  std::string text, report, error;
  ASSERT_TRUE(textsrc::ReadFile(GLACIER_TEST_SOURCE_DIR "/golden/net_messages.txt", &text, &error)) << error;
  ASSERT_TRUE(netmsg::DescribeLines(text, &report, &error)) << error;
  int lines = 0;
  // Counts the lines that carry a message. The emptiness test comes first because line[0] may not
  // be read on an empty line.
  for (std::string_view line : textsrc::SplitLines(text)) lines += !line.empty() && line[0] != '#';
  int accepted = 0;
  // The search is case-sensitive, so the name JoinAccept adds nothing to the count; one vector not
  // accepted leaves it short of lines.
  for (std::size_t at = report.find("accepted"); at != std::string::npos; at = report.find("accepted", at + 1)) {
    ++accepted;
  }
  EXPECT_EQ(accepted, lines) << report;
  EXPECT_NE(report.find("down 1 JoinAccept (10 bytes): accepted\n  capacity = 4\n"), std::string::npos) << report;
  EXPECT_NE(report.find("  entry[0].name = \"KP1\""), std::string::npos);
  EXPECT_NE(report.find("  text = \"hi\""), std::string::npos);
  EXPECT_NE(report.find("  next_period = 2"), std::string::npos);
  // Frame records through the replay codec: the puck-only record and the largest one.
  EXPECT_NE(report.find("  record.slot[13]: x = 800, y = -1600, z = 0, animation = 0x00000000, heading = 256"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("down 15 Frame (389 bytes): accepted"), std::string::npos);
  EXPECT_NE(report.find("  record.event[14]: type = 52, side = 1, parameter = 14"), std::string::npos);
  // The carrier's pass arrows and a pass target in the players' flag words, the headings last.
  EXPECT_NE(report.find("  record.slot[0]: x = 0, y = 0, z = 0, animation = 0x01000000, heading = 0, kind = 0xE020000"),
            std::string::npos);
  EXPECT_NE(report.find("kind = 0xD0000001"), std::string::npos);
  EXPECT_NE(report.find("  record.arrows: 0 100 300 512 700 900 1023\n"), std::string::npos);
}

TEST(NetMsg, NamesTheReasonOfARefusedMessage) {
  std::string report, error;
  // A refused message is still described, so the call succeeds; only a line that cannot be read as
  // a message, such as an unknown direction or a byte written 0x1, makes it fail.
  ASSERT_TRUE(netmsg::DescribeLines("up 03 08 00\ndown 19 06 03\nup 01\n", &report, &error)) << error;
  EXPECT_NE(report.find("up 3 ChooseSide (3 bytes): malformed: remote number out of range"), std::string::npos)
      << report;
  EXPECT_NE(report.find("malformed: phase out of range"), std::string::npos);
  EXPECT_NE(report.find("ignored"), std::string::npos);
  EXPECT_FALSE(netmsg::DescribeLines("sideways 01\n", &report, &error));
  EXPECT_FALSE(netmsg::DescribeLines("up 0x1\n", &report, &error));
}

}  // namespace
