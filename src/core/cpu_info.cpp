#include "core/cpu_info.h"

#include "platform/thread_priority.h"

namespace core {

bool CpuSource::HasCpuid() { return platform::Cpu::HasCpuid(); }
bool CpuSource::Cpuid(uint32_t leaf, platform::CpuidRegisters* out) { return platform::Cpu::Cpuid(leaf, out); }
bool CpuSource::HasCycleCounter() { return platform::Cpu::HasCycleCounter(); }
uint64_t CpuSource::ReadCycleCounter() { return platform::Cpu::ReadCycleCounter(); }
uint64_t CpuSource::ReadCounter() { return platform::Cpu::ReadCounter(); }
uint64_t CpuSource::CounterFrequency() { return platform::Cpu::CounterFrequency(); }

void CpuSource::RaisePriority() {
  // The old priority is put back only when it could be read.
  saved_ = platform::GetCurrentThreadPriority(&saved_priority_);
  platform::RaiseCurrentThreadToTimeCritical();
}

void CpuSource::RestorePriority() {
  if (saved_) platform::RestoreCurrentThreadPriority(saved_priority_);
  saved_ = false;
}

CpuSource& DefaultCpuSource() {
  static CpuSource source;
  return source;
}

namespace {

constexpr uint32_t kEdxMmx = 1u << 23;
constexpr uint32_t kEdxCmov = 1u << 15;
constexpr uint32_t kEdx3DNow = 1u << 31;
// A counter that has not moved after this many reads is taken as stopped.
constexpr uint64_t kMaxReadsPerWindow = 1u << 24;

uint32_t Leaf1Edx(CpuSource& source) {
  platform::CpuidRegisters r;
  return source.Cpuid(1, &r) ? r.edx : 0;
}

// Reads the counter, and the cycle counter right after it, until `ticks` have passed
// since `start`. False when the counter stopped moving.
bool WaitTicks(CpuSource& source, uint64_t start, uint64_t ticks, uint64_t* reached, uint64_t* cycles) {
  for (uint64_t reads = 0; reads < kMaxReadsPerWindow; ++reads) {
    const uint64_t now = source.ReadCounter();
    *cycles = source.ReadCycleCounter();
    if (now - start >= ticks) {
      *reached = now;
      return true;
    }
  }
  return false;
}

uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

int32_t ProcessorClass(CpuSource& source) {
  if (!source.HasCpuid()) return kProcessorClassOther;
  return ProcessorHasCmov(source) ? 6 : 5;
}

int ProcessorHasCmov(CpuSource& source) { return (Leaf1Edx(source) & kEdxCmov) ? 1 : 0; }

ClockMeasurement MeasureClockByTsc(CpuSource& source) {
  const uint64_t f = source.CounterFrequency();
  if (f == 0 || !source.HasCycleCounter()) return {};
  const uint64_t settle = f / 20000 ? f / 20000 : 1;  // 50 microseconds
  const uint64_t window = f / 100 ? f / 100 : 1;      // 10 milliseconds
  uint64_t total_cycles = 0, total_us = 0;
  uint64_t r0 = 0, r1 = 0, r2 = 0;
  for (int tries = 1; tries <= kClockMaxTries; ++tries) {
    uint64_t t0 = source.ReadCounter();
    source.RaisePriority();
    uint64_t s0 = 0, s1 = 0, t1 = 0;
    const bool moved = WaitTicks(source, t0, settle, &t0, &s0) && WaitTicks(source, t0, window, &t1, &s1);
    source.RestorePriority();
    if (!moved) return {total_cycles, total_us, 0};
    const uint64_t cycles = s1 - s0;
    // Rounded to the nearest microsecond; 64 bits hold a 10 ms window of any counter.
    const uint64_t us = ((t1 - t0) * 1'000'000 + f / 2) / f;
    total_cycles += cycles;
    total_us += us;
    uint64_t mhz = 0;
    if (us != 0) mhz = cycles / us + (cycles % us > us / 2 ? 1 : 0);
    r2 = r1;
    r1 = r0;
    r0 = mhz;
    const uint64_t s = r0 + r1 + r2;
    if (tries >= 3 && Distance(3 * r0, s) <= 3 && Distance(3 * r1, s) <= 3 && Distance(3 * r2, s) <= 3) break;
  }
  if (total_us == 0) return {total_cycles, 0, 0};
  uint64_t tenths = total_cycles * 10 / total_us;
  if (total_cycles * 100 / total_us - tenths * 10 >= 6) ++tenths;
  uint64_t mhz = total_cycles / total_us;
  if (tenths - mhz * 10 >= 6) ++mhz;
  return {total_cycles, total_us, static_cast<uint32_t>(mhz)};
}

ClockMeasurement MeasureClock(CpuSource& source) {
  // The timed loop of processors without a cycle counter is not built: none of them
  // runs this game, and they report MHz 0.
  if (!source.HasCycleCounter()) return {};
  return MeasureClockByTsc(source);
}

int32_t CpuInfo(uint32_t* mhz, int32_t* processor_class, CpuSource& source) {
  const ClockMeasurement m = MeasureClock(source);
  const int32_t cls = ProcessorClass(source);
  if (mhz) *mhz = m.mhz;
  if (processor_class) *processor_class = cls;
  return cls;
}

int CpuFeatures::HasCpuid(CpuSource& source) { return source.HasCpuid() ? 1 : 0; }

int CpuFeatures::HasMmx(CpuSource& source) { return source.HasCpuid() && (Leaf1Edx(source) & kEdxMmx) ? 1 : 0; }

int CpuFeatures::HasCmov(CpuSource& source) { return source.HasCpuid() && (Leaf1Edx(source) & kEdxCmov) ? 1 : 0; }

int CpuFeatures::Has3DNow(CpuSource& source) {
  if (!source.HasCpuid()) return 0;
  platform::CpuidRegisters r;
  if (!source.Cpuid(0x80000000u, &r) || r.eax <= 0x80000000u) return 0;
  if (!source.Cpuid(0x80000001u, &r)) return 0;
  return (r.edx & kEdx3DNow) ? 1 : 0;
}

}  // namespace core
