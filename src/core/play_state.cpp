/*
 * Holds the current role source in a function-local static, built on first use; each role query
 * calls it afresh.
 */
#include "core/play_state.h"

#include <utility>

namespace core {

namespace {
NetRoleSource& Source() {
  static NetRoleSource source;
  return source;
}
}  // namespace

NetRoleSource SetNetRoleSource(NetRoleSource source) { return std::exchange(Source(), std::move(source)); }

NetRole CurrentNetRole() {
  const NetRoleSource& source = Source();
  return source ? source() : NetRole::kNone;
}

}  // namespace core
