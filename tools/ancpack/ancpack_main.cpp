// ancpack: builds a speech archive from its phrase manifest, or prints one back.
#include <cstdio>
#include <string>
#include <vector>

#include "ancpack/phrase_manifest.h"
#include "textsrc/text_source.h"

namespace {

constexpr const char* kUsage =
    "usage: ancpack MANIFEST -o FILE.anc [--league DIR] [--recordings DIR]\n"
    "       ancpack --dump FILE.anc\n"
    "       ancpack --list FILE.anc\n"
    "  MANIFEST lines ('#' starts a comment):\n"
    "    dense | sparse                 the table form (sparse by default)\n"
    "    ID GAP \"text\" [wav \"file\"] [style \"name\"]\n"
    "                                   a phrase: id 0-65535, gap in speech ticks (17 ms), what it says,\n"
    "                                   the voice speechgen records it in (neutral by default)\n"
    "    share ID ID [GAP]              the second id speaks the first one's data\n"
    "    @teams BASE \"style\"            one phrase per league team: BASE + team id, the team's name\n"
    "    @players OFFSET \"style\"        one phrase per league player: speech id (below 2436) + OFFSET;\n"
    "                                   a second @players line shares the first one's data unless\n"
    "                                   it has recordings of its own\n"
    "  --league DIR       the folder holding the league's database/ (for @teams and @players)\n"
    "  --recordings DIR   recordings: the wav file, else ID.wav (STYLE/ID.wav for @ lines);\n"
    "                     a phrase without one gets a placeholder, a voiced sound per syllable of its text\n"
    "  The archive is written through a temporary file; on an error ('file:line: reason')\n"
    "  nothing is written.\n"
    "  --dump prints the manifest that builds the archive again (texts from the placeholders);\n"
    "  --list prints each phrase's id, gap, size and text.\n";

// Returns 2, so a script can tell a bad command line from the 1 that main returns when reading,
// building or writing fails.
int Usage(const std::string& why) {
  std::fprintf(stderr, "ancpack: %s\n%s", why.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> inputs;
  std::string output, league_dir, mode;
  ancpack::BuildOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // False for the last argument, so a trailing "-o" without a value drops to the '-' branch
    // below and is reported as an unknown option.
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--dump" || arg == "--list") {
      mode = arg;
    } else if (arg == "-o" && has_value) {
      // The increment consumes the value, so the loop never examines it as an option; a file name
      // that begins with '-' is accepted here.
      output = argv[++i];
    } else if (arg == "--league" && has_value) {
      league_dir = argv[++i];
    } else if (arg == "--recordings" && has_value) {
      options.recordings = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else {
      inputs.push_back(arg);
    }
  }
  if (inputs.size() != 1) return Usage("one input");
  std::string text, error;
  // One read serves both directions: the string carries manifest text when building and raw
  // archive bytes when printing.
  if (!textsrc::ReadFile(inputs[0], &text, &error)) {
    std::fprintf(stderr, "ancpack: %s\n", error.c_str());
    return 1;
  }
  // A print mode returns before the -o and --league handling, so those options have no effect with
  // it. If both --dump and --list are given, the later one wins.
  if (!mode.empty()) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    std::string printed;
    const bool ok = mode == "--dump" ? ancpack::DumpArchive(bytes, &printed, &error)
                                     : ancpack::ListArchive(bytes, &printed, &error);
    if (!ok) {
      std::fprintf(stderr, "ancpack: %s: %s\n", inputs[0].c_str(), error.c_str());
      return 1;
    }
    std::fputs(printed.c_str(), stdout);
    return 0;
  }
  // Checked only after the input was read, so an unreadable manifest is reported, with status 1,
  // before a missing -o.
  if (output.empty()) return Usage("-o FILE.anc");
  if (!league_dir.empty()) {
    ancpack::LeagueNames names;
    if (!ancpack::ReadLeagueNames(league_dir, &names, &error)) {
      std::fprintf(stderr, "ancpack: %s\n", error.c_str());
      return 1;
    }
    // Without --league the optional stays empty, and BuildArchive then refuses any @teams or
    // @players line.
    options.league = std::move(names);
  }
  std::vector<std::uint8_t> bytes;
  // The || runs the write only once the whole archive exists in memory, so a refused manifest
  // leaves an earlier output file as it was.
  if (!ancpack::BuildArchive(text, inputs[0], options, &bytes, &error) ||
      !textsrc::WriteFileAtomically(output, bytes, &error)) {
    std::fprintf(stderr, "ancpack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
