// cdsc: builds a music file's cue file from a text cue list, or prints one back.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cdsc/cue_list.h"
#include "textsrc/text_source.h"

namespace {

constexpr const char* kUsage =
    "usage: cdsc LIST -o FILE.cds\n"
    "       cdsc LIST --for MUSIC.wav   (writes the cue file the stream player looks for beside it)\n"
    "       cdsc --dump FILE.cds...\n"
    "  LIST holds 'flag on' (or 'flag off'), then one 'cue CODE POSITION' line per cue;\n"
    "  POSITION is in PCM bytes, or m:ss.fff at 22050 Hz 16-bit stereo. '#' starts a comment.\n"
    "  The cue file is written through a temporary file; on an error nothing is written.\n"
    "  --dump prints each cue file as a list that builds the same file again.\n";

// Returns 2 for a bad command line, which a script can tell from the 1 that main returns when
// reading, parsing or writing fails.
int Usage(const char* why) {
  std::fprintf(stderr, "cdsc: %s\n%s", why, kUsage);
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
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--dump") {
      dump = true;
    } else if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--for" && i + 1 < argc) {
      // Both -o and --for fill the same variable, so when both are given the later one on the
      // command line decides the output.
      output = tympan::CueFileNameFor(argv[++i]);
    } else if (!arg.empty() && arg[0] == '-') {
      // An -o or --for that is the last word has no value to take, so it fails the tests above and
      // is reported here as an unknown option.
      return Usage(("unknown option " + arg).c_str());
    } else {
      inputs.push_back(arg);
    }
  }
  if (inputs.empty()) return Usage("no input");
  std::string error;
  if (dump) {
    // Stops at the first file that cannot be read or parsed; the lists of the files before it are
    // already on stdout by then.
    for (const std::string& path : inputs) {
      std::string bytes;
      tympan::CueFile file;
      if (!textsrc::ReadFile(path, &bytes, &error) ||
          !tympan::CueFile::Parse({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, &file, &error)) {
        std::fprintf(stderr, "cdsc: %s: %s\n", path.c_str(), error.c_str());
        return 1;
      }
      std::fputs(cdsc::FormatCueList(file).c_str(), stdout);
    }
    return 0;
  }
  if (inputs.size() != 1 || output.empty()) return Usage("one LIST and -o FILE.cds or --for MUSIC.wav");
  std::string text;
  tympan::CueFile file;
  // The order matters: each step runs only if the one before it succeeded, so a list with a bad
  // line never reaches the write, and error holds the reason of the step that failed.
  if (!textsrc::ReadFile(inputs[0], &text, &error) || !cdsc::ParseCueList(text, inputs[0], &file, &error) ||
      !textsrc::WriteFileAtomically(output, file.Build(), &error)) {
    std::fprintf(stderr, "cdsc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
