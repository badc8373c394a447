// The item table: every handler it names is registered, or listed as pending.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "frontend/fe_items.h"
#include "frontend_fixture.h"

namespace frontend_test {
namespace {

using ItemTable = FrontEndTest;

TEST_F(ItemTable, EveryHandlerIsBoundOrPending) {
  std::ifstream in(std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/frontend/pending_handlers.txt");
  // An unreadable file would leave the set empty, and the second loop below would then pass
  // without testing a single name.
  ASSERT_TRUE(in.good());
  std::set<std::string> pending;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') pending.insert(line);
  for (const std::string& name : frontend::UnboundFeHandlers())
    EXPECT_TRUE(pending.count(name)) << name << " has no handler and is not listed as pending";
  // The reverse check: a listed name must still be unbound, so registering a handler means taking
  // its line out of the file in the same change.
  for (const std::string& name : pending) {
    const auto unbound = frontend::UnboundFeHandlers();
    EXPECT_NE(std::find(unbound.begin(), unbound.end(), name), unbound.end())
        << name << " is listed as pending but has a handler";
  }
}

}  // namespace
}  // namespace frontend_test
