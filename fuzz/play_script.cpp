// Bytes as a play-script image: verified at both levels, disassembled and assembled
// back, and run by the machine for several players in several situations, whether or
// not the verification accepted it. Every run must end within the step budget with a
// behaviour of 0 to 14.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/play_script.h"
#include "platform/log.h"
#include "play_script_input.h"
#include "pscc/play_script_source.h"

namespace {

std::uint64_t Mix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

game::PlayScriptSituation Situation(std::uint64_t& state) {
  game::PlayScriptSituation s;
  const auto pick = [&state](int n) { return static_cast<int>(Mix(state) % static_cast<std::uint64_t>(n)); };
  const auto point = [&]() {
    return game::RinkVector{game::ToFixed(pick(9801) - 4900), game::ToFixed(pick(20001) - 10000)};
  };
  s.zone = pick(24);
  s.puck_set = pick(2) == 0;
  s.puck = point();
  s.possession = static_cast<game::PlayScriptPossession>(pick(3));
  s.carrier = pick(2) == 0;
  s.carrier_role = pick(13) - 1;
  s.carrier_goalie = pick(4) == 0;
  s.puck_free = pick(2) == 0;
  s.role = pick(12);
  s.position = point();
  s.target = point();
  s.home = point();
  s.timer0 = static_cast<std::int16_t>(pick(3) == 0 ? pick(9000) : 0);
  s.resume = static_cast<std::uint16_t>(pick(3) == 0 ? pick(65536) : 0);
  s.sequence = static_cast<std::uint16_t>(pick(65536));
  s.behaviour = static_cast<std::uint8_t>(pick(15));
  s.scripted = pick(3) == 0 ? 49 + pick(6) : -1;
  s.roughness = pick(110);
  s.accuracy = pick(110);
  s.control = pick(110);
  s.fatigue = pick(8192);
  s.scoring = pick(101);
  s.end_flag = pick(2);
  s.manpower = pick(5) - 2;
  s.on_ice = 3 + pick(4);
  for (int& v : s.strategy) v = pick(4);
  s.flagged_role = pick(13);
  s.mates_away = static_cast<std::uint32_t>(pick(4096));
  s.behind = pick(2) == 0;
  s.own_pulled = pick(4) == 0;
  s.opponent_pulled = pick(4) == 0;
  s.absolute_manpower = pick(3);
  s.seed = static_cast<std::uint32_t>(Mix(state));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (platform::SetLogQuiet(true), true);
  (void)quiet;
  if (size > 0x10000 + fuzz::kPlayScriptSeedBytes) return 0;
  const std::size_t image_size = size > fuzz::kPlayScriptSeedBytes ? size - fuzz::kPlayScriptSeedBytes : size;
  std::uint64_t state = 0;
  for (std::size_t i = image_size; i < size; ++i) state = (state << 8) | data[i];
  // An exact copy, so a read past the end is caught.
  const std::vector<std::uint8_t> image(data, data + image_size);

  const game::PlayScriptVerifyResult load = game::VerifyPlayScript(image, game::PlayScriptVerifyLevel::kLoad);
  const game::PlayScriptVerifyResult strict = game::VerifyPlayScript(image, game::PlayScriptVerifyLevel::kStrict);
  // The strict level refuses everything the load level does.
  if (strict.ok() && !load.ok()) std::abort();
  if (strict.ok() && (strict.longest_path < 1 || strict.longest_path > static_cast<int>(image.size()))) std::abort();

  game::PlayScriptMachine machine(image);
  for (int player = 0; player < 6; ++player) {
    game::FakePlayScriptContext context(Situation(state));
    machine.SetContext(&context);
    for (int run = 0; run < 3; ++run) {
      machine.Run();
      if (machine.steps() > game::kPlayScriptStepBudget) std::abort();
      if (machine.GetResult() >= game::kPlayScriptBehaviours) std::abort();
      context.s.behaviour = machine.GetResult();
    }
  }

  // The canonical text assembles back to the same bytes.
  const std::string text = pscc::Disassemble(image);
  std::vector<std::string> errors;
  const std::vector<std::uint8_t> again = pscc::Assemble(text, "fuzz.pss", errors);
  if (!errors.empty() || again != image) std::abort();
  return 0;
}
