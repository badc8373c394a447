// Writes the play-script fuzz target's seed corpus: the default script and the small
// programs of the machine's tests, assembled by the project's assembler, each with the
// four bytes that seed its situations.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "play_script_input.h"
#include "pscc/play_script_source.h"
#include "textsrc/text_source.h"

namespace {

// Each entry is a whole source, assembled alone, and its place sets both its file name and its
// seed, so a new one belongs at the end. The fourth jumps to itself, so only the machine's step
// budget can end its run.
const char* const kPrograms[] = {
    "by_possession\n opp a\n default b\nend\na: queue shoot\n pick\nb: queue pursue, skate\n pick\n",
    "by_manpower\n short a\n even a\n power a\nend\na: by_count\n four b\n five b\n other b\nend\n"
    "b: by_role\n defence c\n wing c\n centre c\n goalie c\n other c\nend\nc: by_zone\n default d\nend\n"
    "d: home 10, -10\n wait_home\n go_home\n",
    "if puck_y_beyond\n if strategy1 1\n  go_home_cover\n end\nend\nif mate_away RW\n pass_to 11\nend\n"
    "zones att_high_r, att_low_r, att_end_r, own_end_r\nqueue_weighted forward_pass:40, windup:200\n"
    "pass_to LD, RW\npick\n",
    "top: jump top\n",
    "byte 3, 99, 0x40\nbyte 4, 0x0F, 0x81\nbyte 21, 0x7F, 9, 0x82, 10\npick\n",
};

// The image is taken by value because the seed is appended to it, while main reuses its own copy
// for several seeds.
bool Write(const std::string& path, std::vector<std::uint8_t> image, std::uint32_t seed) {
  for (std::size_t i = 0; i < fuzz::kPlayScriptSeedBytes; ++i) {
    // High byte first, as the fuzz target folds them back: seed 7 is stored as 0, 0, 0, 7 and read
    // as 7.
    image.push_back(static_cast<std::uint8_t>(seed >> (8 * (fuzz::kPlayScriptSeedBytes - 1 - i))));
  }
  // Opening a stream creates no folder, so the output folder must already exist.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(out);
}

}  // namespace

// Usage: fuzz_play_script_seeds DEFAULT_SOURCE.pss OUTPUT_DIR
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_play_script_seeds SOURCE.pss DIR\n");
    return 2;
  }
  std::string text, error;
  if (!textsrc::ReadFile(argv[1], &text, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<std::string> errors;
  std::vector<std::uint8_t> image = pscc::Assemble(text, argv[1], errors);
  if (!errors.empty()) {
    std::fprintf(stderr, "%s\n", errors.front().c_str());
    return 1;
  }
  const std::string dir = argv[2];
  bool ok = true;
  // The &= still calls Write after a failure, so one bad file doesn't stop the rest.
  for (std::uint32_t seed : {1u, 2u, 3u}) ok &= Write(dir + "/default_" + std::to_string(seed), image, seed);
  int n = 0;
  for (const char* program : kPrograms) {
    image = pscc::Assemble(program, "seed.pss", errors);
    if (!errors.empty()) {
      std::fprintf(stderr, "%s\n", errors.front().c_str());
      return 1;
    }
    ++n;
    // Seeds run 7, 14, 21, 28, 35 for program_1 to program_5.
    ok &= Write(dir + "/program_" + std::to_string(n), image, 7u * static_cast<std::uint32_t>(n));
  }
  return ok ? 0 : 1;
}
