#pragma once
// Processor identification: the processor class, its clock in MHz measured against the
// monotonic counter, and the feature bits (MMX, CMOV, 3DNow!) the renderer and the mixer
// consult. Every reading goes through a CpuSource, so tests can stand in for the
// processor and its counters.
#include <cstdint>

#include "platform/cpu.h"

namespace core {

// 3 and 4: 386 and 486; 5: 586 without CMOV; 6: 586 with CMOV; kProcessorClassOther: a
// processor without CPUID.
inline constexpr int32_t kProcessorClassOther = 0x7FFFFFFF;

struct ClockMeasurement {
  uint64_t cycles = 0;
  uint64_t us = 0;
  uint32_t mhz = 0;
};

// Where the readings come from. The base class reads the real processor.
class CpuSource {
 public:
  virtual ~CpuSource() = default;
  virtual bool HasCpuid();
  virtual bool Cpuid(uint32_t leaf, platform::CpuidRegisters* out);
  virtual bool HasCycleCounter();
  virtual uint64_t ReadCycleCounter();
  virtual uint64_t ReadCounter();
  // Ticks per second of ReadCounter; 0 when there is no counter.
  virtual uint64_t CounterFrequency();
  // Around each timed window: the thread runs at time-critical priority.
  virtual void RaisePriority();
  virtual void RestorePriority();

 private:
  int saved_priority_ = 0;
  bool saved_ = false;
};

// The real processor.
CpuSource& DefaultCpuSource();

// Measuring stops after this many tries, or from the third on once three results agree.
inline constexpr int kClockMaxTries = 20;

// Class 6 or 5 with CPUID (every such processor counts as a 586), kProcessorClassOther
// without.
int32_t ProcessorClass(CpuSource& source = DefaultCpuSource());
// 1 when CPUID leaf 1 reports conditional moves (EDX bit 15).
int ProcessorHasCmov(CpuSource& source = DefaultCpuSource());
// The cycle counter against the monotonic counter: settles for 50 microseconds, then
// counts cycles over 10 milliseconds, repeated until three results agree. All zeros
// without a counter or a cycle counter; MHz 0 when no time passed.
ClockMeasurement MeasureClockByTsc(CpuSource& source = DefaultCpuSource());
// By time-stamp counter whenever there is one (classes 5 and 6 always have it).
ClockMeasurement MeasureClock(CpuSource& source = DefaultCpuSource());
// Stores the measured MHz and the class; returns the class.
int32_t CpuInfo(uint32_t* mhz, int32_t* processor_class, CpuSource& source = DefaultCpuSource());

struct CpuFeatures {
  static int HasCpuid(CpuSource& source = DefaultCpuSource());
  static int HasMmx(CpuSource& source = DefaultCpuSource());
  static int HasCmov(CpuSource& source = DefaultCpuSource());
  static int Has3DNow(CpuSource& source = DefaultCpuSource());
};

}  // namespace core
