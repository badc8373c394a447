#include "platform/cpu.h"

#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define GLACIER_HAS_X86 1
#else
#define GLACIER_HAS_X86 0
#endif

namespace platform {

bool Cpu::HasCpuid() {
#if GLACIER_HAS_X86
  // __get_cpuid_max tests the ID flag of the flags register on 32-bit x86 and knows
  // that every x86-64 processor has the instruction.
  return __get_cpuid_max(0, nullptr) != 0;
#else
  return false;
#endif
}

bool Cpu::Cpuid(uint32_t leaf, CpuidRegisters* out) {
#if GLACIER_HAS_X86
  unsigned a = 0, b = 0, c = 0, d = 0;
  // __get_cpuid checks the leaf against the highest one of its range first.
  if (!__get_cpuid(leaf, &a, &b, &c, &d)) return false;
  *out = CpuidRegisters{a, b, c, d};
  return true;
#else
  (void)leaf;
  (void)out;
  return false;
#endif
}

bool Cpu::HasCycleCounter() {
#if GLACIER_HAS_X86
  CpuidRegisters r;
  return Cpuid(1, &r) && (r.edx & (1u << 4)) != 0;
#else
  return false;
#endif
}

uint64_t Cpu::ReadCycleCounter() {
#if GLACIER_HAS_X86
  return __rdtsc();
#else
  return 0;
#endif
}

uint64_t Cpu::ReadCounter() {
  timespec ts{};
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return 0;
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t Cpu::CounterFrequency() {
  timespec ts{};
  return clock_gettime(CLOCK_MONOTONIC, &ts) == 0 ? 1'000'000'000u : 0;
}

}  // namespace platform
