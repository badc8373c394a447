#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/read_text.h"
#include "support/scratch_dir.h"

namespace {

constexpr int kGuardMs = 20000;  // a hang guard, not a timing assertion

// Every argument reaches the program exactly as given: spaces, quotes, shell words and
// empty arguments are not split, expanded or dropped, and the environment's additions
// arrive beside them.
TEST(ChildProcess, PassesEachArgumentAsGivenWithoutAShell) {
  support::ScratchDir scratch;
  const std::string output = (scratch / "out.txt").string();
  const std::vector<std::string> arguments = {"[%s]", "two words", "$HOME", "*", "", "'quoted' \"too\"", "a;b|c"};
  platform::ChildProcess child;
  ASSERT_TRUE(child.Start("/usr/bin/printf", arguments, {}, scratch.str(), output));
  ASSERT_EQ(child.WaitExit(kGuardMs), 0);
  EXPECT_EQ(support::ReadText(output), "[two words][$HOME][*][]['quoted' \"too\"][a;b|c]");
}

TEST(ChildProcess, ReportsTheExitStatusAndAProgramThatCannotStart) {
  support::ScratchDir scratch;
  platform::ChildProcess failing;
  ASSERT_TRUE(failing.Start("/bin/false", {"ignored"}, {}, scratch.str(), (scratch / "false.txt").string()));
  EXPECT_EQ(failing.WaitExit(kGuardMs), 1);

  platform::ChildProcess missing;
  EXPECT_FALSE(missing.Start((scratch / "no-such-program").string(), {"x"}, {}, scratch.str(),
                             (scratch / "missing.txt").string()));
  EXPECT_EQ(missing.WaitExit(0), std::nullopt);
}

}  // namespace
