// screencheck: checks screens against item tables, language files and art files.
#include <cstdio>
#include <cstring>
#include <string>

#include "screen/screen_source.h"

namespace {

const char kHelp[] =
    "usage: screencheck [--items FILE.sym]... [--lang FILE.lan]... [--art FILE.o3d]...\n"
    "                   [-I DIR]... [--symbols FILE.sym]... SCREEN...\n"
    "       screencheck --help\n"
    "\n"
    "Checks screens (sources .scr, compiled with the -I and --symbols given, or\n"
    "compiled .bin files) and reports, as 'file:line: message':\n"
    "  widget ids that no item table names (with --items);\n"
    "  text ids missing from the language files (with --lang);\n"
    "  fonts and images that no art file names (with --art);\n"
    "  containers without a frame;\n"
    "  message cycles that no list selector breaks;\n"
    "  int nodes bound to action items that activation or refresh reaches;\n"
    "  grids over string lists whose rows are not as high as the list draws\n"
    "    them (with --art, which gives the fonts' line heights);\n"
    "  code nodes, which nothing drives.\n"
    "Item tables are symbol files whose lines may carry a type and 'action':\n"
    "  FE_START = 25001 int action\n"
    "Exits 1 when it finds anything, 0 when the screens are clean.\n";

// Prints the message and just the usage part of the help: strstr finds the blank line, and the + 1
// keeps the first of its two newlines. The help text must therefore keep a blank line after its
// usage lines. The result 2 sets bad arguments apart from the 1 that main returns for problems
// found.
int Usage(const char* message) {
  std::fprintf(stderr, "screencheck: %s\n%.*s", message,
               static_cast<int>(std::strstr(kHelp, "\n\n") - kHelp + 1), kHelp);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Options append to lists, so they may be repeated, and their place among the screens does not
  // matter because the checks run after the loop.
  screen::CheckInputs in;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // A value option in last place fails its own branch and falls through to the '-' test, which
    // reports it as unknown.
    const bool has_value = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--items" && has_value) {
      in.item_tables.push_back(argv[++i]);
    } else if (a == "--lang" && has_value) {
      in.languages.push_back(argv[++i]);
    } else if (a == "--art" && has_value) {
      in.art.push_back(argv[++i]);
    } else if (a == "-I" && has_value) {
      in.compile.include_dirs.push_back(argv[++i]);
    } else if (a == "--symbols" && has_value) {
      in.compile.symbol_files.push_back(argv[++i]);
    } else if (!a.empty() && a[0] == '-') {
      // The temporary string lives until the full expression ends, so the pointer stays valid
      // while Usage prints it.
      return Usage(("unknown option " + a).c_str());
    } else {
      in.screens.push_back(a);
    }
  }
  if (in.screens.empty()) return Usage("no screen given");
  const std::vector<std::string> problems = screen::CheckScreens(in);
  for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  if (!problems.empty()) {
    std::fprintf(stderr, "screencheck: %zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
    return 1;
  }
  std::printf("screencheck: %zu screen%s clean\n", in.screens.size(), in.screens.size() == 1 ? "" : "s");
  return 0;
}
