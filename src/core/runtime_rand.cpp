/*
 * Holds one generator per thread, so drawing needs no lock.
 */
#include "core/runtime_rand.h"

namespace core {

RuntimeRand& RuntimeRand::ThisThread() {
  thread_local RuntimeRand instance;
  return instance;
}

}  // namespace core
