// The play-script machine over the default script: runs per second and heap
// allocations per run over a fixed mix of 64 situations (every possession entry, the
// zone bands, the roles, the manpower), and the cost of the load verification.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/play_script.h"
#include "heap_count.h"

namespace {

// Times the play-script machine on a script image read from disk. The run benchmark turns each
// generated situation into its own context, then cycles through them, handing the machine one
// context per run and storing the result back in it. The verify benchmark needs only the image. A
// file that cannot be opened yields an empty image, which the run benchmark reports as an error
// before it builds a machine.
std::vector<std::uint8_t> DefaultImage() {
  std::ifstream in(std::string(GLACIER_DATA_DIR) + "/scripts/SCRIPTS.bin", std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// 64 situations: 8 possession cases x 8 zone bands, roles and manpower turning over.
std::vector<game::PlayScriptSituation> Situations() {
  std::vector<game::PlayScriptSituation> out;
  for (int entry = 0; entry < 8; ++entry) {
    for (int band = 0; band < 8; ++band) {
      game::PlayScriptSituation s;
      // Numbers the situations 0 to 63 and drives the fields that turn over. Entry 2, band 5 gives
      // n = 21: zone 15, role 1, manpower -1, four on the ice, end flag 1 and seed 22. Manpower
      // and on_ice share n % 3, so they move together.
      const int n = entry * 8 + band;
      s.zone = band * 3 + n % 3;
      s.role = n % 5;
      s.manpower = n % 3 - 1;
      s.on_ice = 4 + n % 3;
      s.end_flag = n % 2;
      s.position = {game::ToFixed(1000 - 300 * band), game::ToFixed(band * 2500 - 9000)};
      // A fresh situation is made for each band, so whatever a case leaves unset keeps its
      // default. Entries 4 to 7 also set scripted, to 50 through 53.
      switch (entry) {
        case 0:
          s.possession = game::PlayScriptPossession::kOpponents;
          break;
        case 1:
          s.possession = game::PlayScriptPossession::kNobody;
          break;
        case 2:
          s.possession = game::PlayScriptPossession::kOwnTeam;
          break;
        case 3:
          s.possession = game::PlayScriptPossession::kOwnTeam, s.carrier = true, s.puck_free = false;
          break;
        case 4:
          s.possession = game::PlayScriptPossession::kOwnTeam, s.scripted = 50;
          break;
        case 5:
          s.possession = game::PlayScriptPossession::kOwnTeam, s.carrier = true, s.scripted = 51;
          break;
        case 6:
          s.possession = game::PlayScriptPossession::kOwnTeam, s.scripted = 52;
          break;
        default:
          s.possession = game::PlayScriptPossession::kOpponents, s.scripted = 53;
          break;
      }
      s.seed = static_cast<std::uint32_t>(n + 1);
      out.push_back(s);
    }
  }
  return out;
}

void BM_PlayScriptRun(benchmark::State& state) {
  const std::vector<std::uint8_t> image = DefaultImage();
  if (image.empty()) {
    state.SkipWithError("scripts/SCRIPTS.bin is missing");
    return;
  }
  const std::vector<game::PlayScriptSituation> situations = Situations();
  std::vector<std::unique_ptr<game::FakePlayScriptContext>> contexts;
  for (const game::PlayScriptSituation& s : situations) {
    // Each context is allocated separately, so its address stays the same as the vector grows.
    // This happens before the heap count is taken and is not charged to the runs.
    contexts.push_back(std::make_unique<game::FakePlayScriptContext>(s));
  }
  game::PlayScriptMachine machine(image);
  std::size_t next = 0;
  const std::uint64_t before = bench::HeapAllocations();
  for (auto _ : state) {
    game::FakePlayScriptContext& context = *contexts[next];
    next = (next + 1) % contexts.size();
    machine.SetContext(&context);
    benchmark::DoNotOptimize(machine.Run());
    // The result feeds back into the situation, so when the same context returns 64 runs later it
    // starts from the behaviour chosen last time.
    context.s.behaviour = machine.GetResult();
  }
  const std::uint64_t allocations = bench::HeapAllocations() - before;
  state.counters["runs_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The divisor is at least 1, so zero iterations cannot divide by zero.
  state.counters["allocs_per_run"] = static_cast<double>(allocations) /
                                     static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_PlayScriptRun);

void BM_PlayScriptVerify(benchmark::State& state) {
  const std::vector<std::uint8_t> image = DefaultImage();
  for (auto _ : state) {
    benchmark::DoNotOptimize(game::VerifyPlayScript(image, game::PlayScriptVerifyLevel::kLoad));
  }
  state.counters["bytes"] = static_cast<double>(image.size());
}
BENCHMARK(BM_PlayScriptVerify);

}  // namespace
