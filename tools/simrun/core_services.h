#pragma once
// ScopedCoreServices: the core services simrun's sound and commentary layers run on (the
// file system, the core heap, the timer-node pool with both timer wheels). Each one is
// started only when nobody has started it yet, and on destruction only the ones started
// here are stopped, in reverse order, so layers may nest in either order. A pool made
// here leaves with both wheels emptied.
// ScopedScriptHost adds the decision-script host on top.
namespace simrun {

class ScopedCoreServices {
 public:
  ScopedCoreServices();
  ~ScopedCoreServices();
  ScopedCoreServices(const ScopedCoreServices&) = delete;
  ScopedCoreServices& operator=(const ScopedCoreServices&) = delete;

 private:
  bool made_files_ = false;
  bool made_heap_ = false;
  bool made_pool_ = false;
};

// The decision-script host (qSP on the core heap and files) for the layers that run
// scripts (the director, the story lines, the colour commentary): the first scope alive
// sets it up and the last one to end unloads every script and shuts it down.
class ScopedScriptHost {
 public:
  ScopedScriptHost();
  ~ScopedScriptHost();
  ScopedScriptHost(const ScopedScriptHost&) = delete;
  ScopedScriptHost& operator=(const ScopedScriptHost&) = delete;

 private:
  ScopedCoreServices services_;  // first in, last out: the scripts live on its heap
};

}  // namespace simrun
