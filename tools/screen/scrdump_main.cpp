// scrdump: prints the canonical source of a compiled screen file, or its record walk.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "screen/screen_source.h"
#include "textsrc/command_line.h"
#include "textsrc/text_source.h"

namespace {

const char kHelp[] =
    "usage: scrdump [--raw] [--symbols FILE.sym]... [-o OUT.scr] FILE.bin\n"
    "       scrdump --help\n"
    "\n"
    "Prints the canonical source of a compiled screen: objects are named o<id>,\n"
    "widget ids, sounds and text ids by the symbol files given. Compiling the output\n"
    "with scrc gives the same file byte for byte; records the compiler would not write\n"
    "that way are printed as 'record <type> { hex \"...\" }'. Every problem the\n"
    "engine's reader would report goes to stderr as a warning.\n"
    "\n"
    "  --raw             print the record walk: offsets, types, lengths, ids\n"
    "  --symbols FILE    name values by this symbol file\n"
    "  -o OUT            write the source here instead of to stdout\n";

// Prints the message and then just the synopsis part of kHelp. strstr finds the first blank line,
// and the + 1 keeps the newline that ends the last usage line. The result 2 marks a command line
// mistake, apart from the 1 that main returns for files that fail.
int Usage(const char* message) {
  std::fprintf(stderr, "scrdump: %s\n%.*s", message, static_cast<int>(std::strstr(kHelp, "\n\n") - kHelp + 1), kHelp);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool raw = false;
  std::vector<std::string> symbol_files;
  std::string output, input;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--raw") {
      raw = true;
    } else if ((a == "--symbols" || a == "-o") && i + 1 < argc) {
      (a == "-o" ? output : symbol_files.emplace_back()) = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return Usage(("unknown option " + a).c_str());
    } else if (input.empty()) {
      input = a;
    } else {
      return Usage("more than one input file");
    }
  }
  if (input.empty()) return Usage("no input file");
  std::string text, error;
  if (!textsrc::ReadFile(input, &text, &error)) {
    std::fprintf(stderr, "scrdump: %s\n", error.c_str());
    return 1;
  }
  screen::SymbolTable symbols;
  std::vector<std::string> errors;
  // Loads all symbol files before looking at errors, so one run reports the mistakes of each of
  // them. Any such error ends the run, while problems in the screen itself are printed as warnings
  // and still give a dump.
  for (const std::string& f : symbol_files) symbols.Load(f, &errors);
  for (const std::string& e : errors) std::fprintf(stderr, "scrdump: %s\n", e.c_str());
  if (!errors.empty()) return 1;
  // ReadFile delivers a std::string, while the dump functions take unsigned bytes, so the contents
  // are copied over one for one.
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  std::vector<std::string> problems;
  screen::DumpOptions options;
  options.symbols = &symbols;
  // The raw walk takes no options, so symbol names affect the canonical source alone. Both calls
  // append what they find to problems.
  const std::string source = raw ? screen::DumpRaw(bytes, &problems) : screen::DumpScreen(bytes, options, &problems);
  for (const std::string& p : problems) std::fprintf(stderr, "scrdump: %s: warning: %s\n", input.c_str(), p.c_str());
  // Without -o, output is still empty here, which stands for stdout.
  if (!textsrc::WriteDumpOutput(output, source, &error)) {
    std::fprintf(stderr, "scrdump: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
