#pragma once
// ScopedCoreServices: the core services simrun's sound and commentary layers run on (the
// file system, the core heap, the timer-node pool with both timer wheels). Each one is
// started only when nobody has started it yet, and on destruction only the ones started
// here are stopped, in reverse order, so layers may nest in either order.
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

}  // namespace simrun
