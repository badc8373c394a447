// Processor identification against a stand-in processor: CPUID answers from a table, a
// monotonic counter that moves a fixed step per read, and a cycle counter running at a
// chosen rate beside it.
#include "core/cpu_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>

namespace {

// Checks processor classification and clock measurement on a simulated processor, and at the end
// on the real one. Simulated time moves only inside ReadCounter, which advances the tick count and
// the cycle total together, so their ratio is the rate chosen for the current try. Raising the
// priority begins a try and thereby selects that rate; restoring it brings the raise balance back
// down. Each simulated test sets the public fields first, runs the code under test on the object,
// then compares the results.
class FakeCpu : public core::CpuSource {
 public:
  bool cpuid = true;
  bool cycle_counter = true;
  std::map<uint32_t, platform::CpuidRegisters> leaves;
  uint64_t frequency = 1'000'000'000;
  uint64_t step = 100;  // counter ticks per read
  // The cycle counter's rate in MHz during a try (tries count from 1).
  std::function<double(int)> mhz = [](int) { return 3000.0; };
  int tries = 0;
  int raised = 0;

  bool HasCpuid() override { return cpuid; }
  bool Cpuid(uint32_t leaf, platform::CpuidRegisters* out) override {
    auto it = leaves.find(leaf);
    if (!cpuid || it == leaves.end()) return false;
    *out = it->second;
    return true;
  }
  bool HasCycleCounter() override { return cycle_counter; }
  uint64_t ReadCounter() override {
    ticks_ += step;
    // One read of 100 ticks at 1 GHz is 100 ns, which at 3000 MHz adds 300 cycles. The total is a
    // double so that fractions carry over: one tick at 1,193,182 Hz and 166 MHz is about 139.12
    // cycles, and cutting every step would pull the measured rate down.
    cycles_ += static_cast<double>(step) * mhz(tries) * 1e6 / static_cast<double>(frequency);
    return ticks_;
  }
  uint64_t ReadCycleCounter() override { return static_cast<uint64_t>(cycles_); }
  uint64_t CounterFrequency() override { return frequency; }
  void RaisePriority() override {
    ++tries;
    ++raised;
  }
  void RestorePriority() override { --raised; }

 private:
  uint64_t ticks_ = 0;
  double cycles_ = 0;
};

constexpr uint32_t kCmov = 1u << 15;
constexpr uint32_t kMmx = 1u << 23;

TEST(CpuInfo, ClassAndFeaturesFollowCpuid) {
  struct Row {
    const char* what;
    bool cpuid;
    std::map<uint32_t, platform::CpuidRegisters> leaves;
    int32_t cls;
    int mmx, cmov, three_d_now;
  };
  // CPUID without the CMOV bit gives class 5, with it class 6. The last two rows differ only in
  // the highest extended leaf that 0x80000000 reports: the 3DNow! bit is present in both, but it
  // may count only when that maximum reaches 0x80000001.
  const Row rows[] = {
      {"no CPUID", false, {}, core::kProcessorClassOther, 0, 0, 0},
      {"586 without CMOV", true, {{1, {0, 0, 0, kMmx}}}, 5, 1, 0, 0},
      {"586 with CMOV", true, {{1, {0, 0, 0, kCmov | kMmx}}}, 6, 1, 1, 0},
      {"highest extended leaf is 0x80000000 itself",
       true,
       {{1, {0, 0, 0, kCmov}}, {0x80000000u, {0x80000000u, 0, 0, 0}}, {0x80000001u, {0, 0, 0, 1u << 31}}},
       6,
       0,
       1,
       0},
      {"extended leaves with 3DNow!",
       true,
       {{1, {0, 0, 0, kCmov}}, {0x80000000u, {0x80000001u, 0, 0, 0}}, {0x80000001u, {0, 0, 0, 1u << 31}}},
       6,
       0,
       1,
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeCpu cpu;
    cpu.cpuid = row.cpuid;
    cpu.leaves = row.leaves;
    EXPECT_EQ(core::ProcessorClass(cpu), row.cls);
    EXPECT_EQ(core::CpuFeatures::HasCpuid(cpu), row.cpuid ? 1 : 0);
    EXPECT_EQ(core::CpuFeatures::HasMmx(cpu), row.mmx);
    EXPECT_EQ(core::CpuFeatures::HasCmov(cpu), row.cmov);
    EXPECT_EQ(core::CpuFeatures::Has3DNow(cpu), row.three_d_now);
  }
}

TEST(CpuInfo, MeasuresTheCycleCounterAgainstCountersOfAnyRate) {
  struct Row {
    uint64_t frequency;
    double mhz;
  };
  // A 1 GHz counter overflowed the old 32-bit arithmetic; the others are the classic
  // ACPI and PIT rates, which do not divide a microsecond evenly.
  const Row rows[] = {{1'000'000'000, 3000}, {3'579'545, 450}, {1'193'182, 166}, {10'000'000, 4999}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.frequency);
    FakeCpu cpu;
    cpu.frequency = row.frequency;
    // Aims at about 100 ns per read: 100 ticks at 1 GHz, 1 tick at 10 MHz. The two slower rates
    // divide to 0 and fall back to 1 tick, because a step of 0 would stop the clock.
    cpu.step = row.frequency / 10'000'000 ? row.frequency / 10'000'000 : 1;
    cpu.mhz = [&](int) { return row.mhz; };
    const core::ClockMeasurement m = core::MeasureClockByTsc(cpu);
    EXPECT_EQ(m.mhz, static_cast<uint32_t>(row.mhz));
    EXPECT_EQ(cpu.tries, 3) << "steady results stop at the third try";
    EXPECT_EQ(cpu.raised, 0) << "every raise is restored";
    // Three 10 ms windows.
    EXPECT_NEAR(static_cast<double>(m.us), 30000.0, 30.0);
  }
}

TEST(CpuInfo, JitteryResultsStopAtTheTwentiethTry) {
  FakeCpu cpu;
  // Neighbouring tries differ by 100 MHz and so never settle. Twenty tries hold ten at 2000 and
  // ten at 2100, which averages to 2050.
  cpu.mhz = [](int t) { return t % 2 ? 2000.0 : 2100.0; };
  const core::ClockMeasurement m = core::MeasureClockByTsc(cpu);
  EXPECT_EQ(cpu.tries, core::kClockMaxTries);
  EXPECT_EQ(m.mhz, 2050u) << "the totals average the tries";
}

TEST(CpuInfo, NoCounterOrNoTimeGivesZeroMhzAndStillTheClass) {
  {
    SCOPED_TRACE("no performance counter");
    FakeCpu cpu;
    cpu.leaves[1] = {0, 0, 0, kCmov};
    cpu.frequency = 0;
    // Starts at a nonzero value, so the zero expected below proves that the call wrote it.
    uint32_t mhz = 99;
    int32_t cls = 0;
    EXPECT_EQ(core::CpuInfo(&mhz, &cls, cpu), 6);
    EXPECT_EQ(mhz, 0u);
    EXPECT_EQ(cls, 6);
  }
  {
    SCOPED_TRACE("no cycle counter and no CPUID");
    FakeCpu cpu;
    cpu.cpuid = false;
    cpu.cycle_counter = false;
    uint32_t mhz = 99;
    int32_t cls = 0;
    EXPECT_EQ(core::CpuInfo(&mhz, &cls, cpu), core::kProcessorClassOther);
    EXPECT_EQ(mhz, 0u);
  }
  {
    SCOPED_TRACE("a counter that never moves");
    FakeCpu cpu;
    // Both simulated counters stay at 0, so the measurement has to give up by itself instead of
    // waiting for a window to end, and must still restore the priority.
    cpu.step = 0;
    const core::ClockMeasurement m = core::MeasureClockByTsc(cpu);
    EXPECT_EQ(m.us, 0u);
    EXPECT_EQ(m.mhz, 0u);
    EXPECT_EQ(cpu.raised, 0);
  }
}

#if defined(__x86_64__)
// CMOV belongs to the x86-64 baseline, so class 6 holds on any machine that can run this build.
TEST(CpuInfo, TheRealProcessorIsClassSixWithAClock) {
  uint32_t mhz = 0;
  int32_t cls = 0;
  EXPECT_EQ(core::CpuInfo(&mhz, &cls), 6);
  EXPECT_GT(mhz, 0u);
  EXPECT_EQ(core::CpuFeatures::HasCmov(), 1);
}
#endif

}  // namespace
