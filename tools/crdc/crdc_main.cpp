// crdc: builds the crowd's cue file from its readable source, or prints one back.
#include <cstdio>
#include <string>
#include <vector>

#include "crdc/crowd_source.h"
#include "textsrc/text_source.h"

namespace {

constexpr const char* kUsage =
    "usage: crdc SOURCE -o FILE.crd\n"
    "       crdc --dump FILE.crd\n"
    "  SOURCE lines ('#' starts a comment):\n"
    "    ambience volume LEVEL VALUE          level 0-16, value 0-65535\n"
    "    slot NAME sound|ambience [levels LO HI] [loopslot NAME] variants ID...\n"
    "    cue N [exclusive]                    N the sound dispatcher's cue number, 50-176\n"
    "    at T start SLOT vol V [spread S] [fade F]\n"
    "    at T stop SLOT [fade F]\n"
    "    at T level SLOT|none vol V [fade F]\n"
    "    at T nothing\n"
    "    at T end\n"
    "  'at' lines belong to the cue above them, in time order; T and F count 16 ms ticks;\n"
    "  IDs are sound ids of the arena's banks.\n"
    "  The file is checked as the game loads it, then written through a temporary file;\n"
    "  on an error ('file:line: reason') nothing is written.\n"
    "  --dump prints a cue file as source (slots named s0, s1, ...) that builds it again.\n";

// Returns 2 for a bad command line, while main returns 1 when the files or their contents are the
// problem.
int Usage(const char* why) {
  std::fprintf(stderr, "crdc: %s\n%s", why, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> inputs;
  std::string output;
  bool dump = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      // Help ends the run as soon as it is met, before the input count is checked, so it works
      // without a SOURCE.
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--dump") {
      dump = true;
    } else if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      // Also catches an -o that is the last word, since the test above requires a value after it.
      return Usage(("unknown option " + arg).c_str());
    } else {
      inputs.push_back(arg);
    }
  }
  // Applies to both directions: a dump takes one file as well.
  if (inputs.size() != 1) return Usage("one input");
  std::string error, text;
  tympan::CueBank bank;
  if (dump) {
    // Here text holds the raw bytes of the binary cue file, viewed as unsigned bytes for the
    // parser. The result goes to stdout even when -o is given.
    if (!textsrc::ReadFile(inputs[0], &text, &error) ||
        !tympan::CueBank::Parse({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, &bank, &error)) {
      std::fprintf(stderr, "crdc: %s: %s\n", inputs[0].c_str(), error.c_str());
      return 1;
    }
    std::fputs(crdc::FormatCrowdSource(bank).c_str(), stdout);
    return 0;
  }
  if (output.empty()) return Usage("-o FILE.crd");
  // Each step runs only after the one before it succeeded. ParseCrowdSource includes the bank's
  // own validation, so a bank that fails it is never built or written, and error keeps the reason
  // of the step that stopped the run.
  if (!textsrc::ReadFile(inputs[0], &text, &error) || !crdc::ParseCrowdSource(text, inputs[0], &bank, &error) ||
      !textsrc::WriteFileAtomically(output, bank.Build(), &error)) {
    std::fprintf(stderr, "crdc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
