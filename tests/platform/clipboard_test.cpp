#include "platform/clipboard.h"

#include <gtest/gtest.h>

namespace {

// The console's paste takes Windows-1252 bytes: what has a code keeps it, the rest goes.
TEST(ClipboardText, Utf8BecomesWindows1252) {
  const struct {
    const char* utf8;
    const char* expected;
  } rows[] = {
      {"plain ascii", "plain ascii"},
      {"caf\xC3\xA9", "caf\xE9"},                  // Latin-1 range keeps its byte
      {"\xE2\x82\xAC 5", "\x80 5"},                // the euro sign has a code of its own
      {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},  // curly quotes
      {"a\xE6\x97\xA5z", "az"},                    // no code: dropped
      {"a\xF0\x9F\x98\x80z", "az"},                // four-byte sequence, no code
      {"a\xC3", "a"},                              // cut sequence
      {"a\x80z", "az"},                            // stray continuation byte
  };
  for (const auto& row : rows) EXPECT_EQ(platform::Utf8ToWindows1252(row.utf8), row.expected) << row.utf8;
}

}  // namespace
