#pragma once
// The processor as the program sees it: the CPUID instruction, the time-stamp counter
// and a monotonic counter with its frequency. On processors without CPUID or without a
// cycle counter the queries say so instead of faulting.
#include <cstdint>

namespace platform {

struct CpuidRegisters {
  uint32_t eax = 0;
  uint32_t ebx = 0;
  uint32_t ecx = 0;
  uint32_t edx = 0;
};

class Cpu {
 public:
  // True when the processor has the CPUID instruction (always on x86-64).
  static bool HasCpuid();
  // Runs CPUID for `leaf` (sub-leaf 0); false without CPUID or when the leaf lies above
  // the highest one of its range.
  static bool Cpuid(uint32_t leaf, CpuidRegisters* out);
  // True when ReadCycleCounter counts processor cycles (the time-stamp counter).
  static bool HasCycleCounter();
  // The time-stamp counter, or 0 without one.
  static uint64_t ReadCycleCounter();
  // A monotonic counter and its ticks per second (0 when there is none).
  static uint64_t ReadCounter();
  static uint64_t CounterFrequency();
};

}  // namespace platform
