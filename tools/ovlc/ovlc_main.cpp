// ovlc: builds the overlay layout file from its readable source, dumps a file back to
// canonical source, and checks a file against the overlay language table.
#include <cstdio>
#include <string>
#include <vector>

#include "ovlc/overlay_source.h"
#include "textsrc/text_source.h"

namespace {

// Reads the command line into one input file and the optional -o and --lang values, then runs one
// of three commands: build turns source into an overlay file, dump turns a file back into source,
// and check tests a file against a language table. The ovlc functions do the work and hand faults
// back as text, which main prints to stderr. The exit status is 0 for success, 1 for a failed
// operation or a check that finds problems, and 2 for a usage mistake.
constexpr const char kHelp[] =
    "usage: ovlc build SOURCE -o OUT\n"
    "       ovlc dump FILE [-o OUT]\n"
    "       ovlc check FILE --lang LANGUAGE.lan\n"
    "\n"
    "Builds the overlay layout file (art/overlays/overlay.bin) from its readable source\n"
    "(pages of texts, boxes, images and includes; see data/overlays/README.md), prints a\n"
    "file as canonical source that builds the same bytes, or checks a file: every page\n"
    "reads cleanly, every page the game requests exists and every static string id has a\n"
    "text in the language table.\n";

bool ReadBytes(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
  std::string text;
  if (!textsrc::ReadFile(path, &text, error)) return false;
  bytes->assign(text.begin(), text.end());
  return true;
}

int Usage(const char* message) {
  std::fprintf(stderr, "ovlc: %s\n%s", message, kHelp);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // A help flag anywhere on the line wins before the other arguments are looked at, even where an
  // option's value is expected.
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return std::fputs(kHelp, stdout), 0;
  if (args.empty()) return Usage("no command");
  const std::string command = args[0];
  std::string input, output, language;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // An option needs a word after it. A trailing -o falls through to the usage error, since a
    // word that starts with a dash is not taken as the input.
    if ((args[i] == "-o" || args[i] == "--lang") && i + 1 < args.size()) {
      (args[i] == "-o" ? output : language) = args[i + 1];
      ++i;
    } else if (input.empty() && args[i][0] != '-') {
      input = args[i];
    } else {
      return Usage(("unexpected argument " + args[i]).c_str());
    }
  }
  if (input.empty()) return Usage("no input file");
  std::string error;
  if (command == "build") {
    if (output.empty()) return Usage("build needs -o OUT");
    std::vector<std::uint8_t> bytes;
    // The || stops at the first failure, so no output is written when the source has a fault.
    if (!ovlc::BuildOverlaySource(input, &bytes, &error) || !textsrc::WriteFileAtomically(output, bytes, &error))
      return std::fprintf(stderr, "ovlc: %s\n", error.c_str()), 1;
    return 0;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadBytes(input, &bytes, &error)) return std::fprintf(stderr, "ovlc: %s\n", error.c_str()), 1;
  if (command == "dump") {
    std::string source;
    if (!ovlc::DumpOverlay(bytes, &source, &error))
      return std::fprintf(stderr, "ovlc: %s: %s\n", input.c_str(), error.c_str()), 1;
    if (output.empty()) return std::fputs(source.c_str(), stdout), 0;
    if (!textsrc::WriteFileAtomically(output, source, &error))
      return std::fprintf(stderr, "ovlc: %s\n", error.c_str()), 1;
    return 0;
  }
  if (command == "check") {
    if (language.empty()) return Usage("check needs --lang LANGUAGE.lan");
    std::vector<std::uint8_t> table;
    if (!ReadBytes(language, &table, &error)) return std::fprintf(stderr, "ovlc: %s\n", error.c_str()), 1;
    std::vector<std::string> problems;
    if (ovlc::CheckOverlay(bytes, table, &problems)) return 0;
    for (const std::string& p : problems) std::fprintf(stderr, "ovlc: %s: %s\n", input.c_str(), p.c_str());
    return 1;
  }
  return Usage(("unknown command " + command).c_str());
}
