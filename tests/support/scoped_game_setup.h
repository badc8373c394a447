#pragma once
// Points the program's match set-up record at the test's own for one scope and puts the
// earlier record back afterwards.
#include "core/game_setup.h"

namespace support {

class ScopedGameSetup {
 public:
  ScopedGameSetup() : saved_(core::g_GameSetup) { core::g_GameSetup = &setup_; }
  ~ScopedGameSetup() { core::g_GameSetup = saved_; }
  ScopedGameSetup(const ScopedGameSetup&) = delete;
  ScopedGameSetup& operator=(const ScopedGameSetup&) = delete;

  core::GameSetup* operator->() { return &setup_; }
  core::GameSetup& operator*() { return setup_; }

 private:
  core::GameSetup setup_;
  core::GameSetup* saved_;
};

}  // namespace support
