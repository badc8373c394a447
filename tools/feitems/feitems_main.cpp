// feitems: checks the front end's item table source and writes the C++ rows and the
// symbol file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "feitems/fe_item_source.h"

namespace {

// Arguments pick one source, one table and up to two outputs. The source is read whole into memory
// and parsed into rows, and both writers then work from those same rows. Parsing comes before any
// output is opened, so a faulty table leaves existing generated files untouched.
constexpr const char* kHelp =
    "usage: feitems SOURCE [--pause] [--cpp OUT.inc] [--sym OUT.sym]\n"
    "Checks the front end's item table (data/frontend/fe_items.tsv), or with --pause the\n"
    "pause menu's widget table (data/pause/pause_items.tsv), and writes the generated\n"
    "C++ rows (--cpp) and the symbol file for scrc and screencheck (--sym).\n"
    "Exit 0 when the table is sound, 1 with file:line and the reason otherwise.\n";

// Binary mode keeps line ends as the text has them on every platform. A path that cannot be opened
// gives false.
bool WriteWhole(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, cpp, sym;
  feitems::ItemTable table = feitems::ItemTable::kFrontEnd;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--pause") {
      table = feitems::ItemTable::kPause;
    } else if ((a == "--cpp" || a == "--sym") && i + 1 < argc) {
      (a == "--cpp" ? cpp : sym) = argv[++i];
    } else if (!a.empty() && a[0] != '-' && source.empty()) {
      source = a;
    } else {
      // Also reached by a second source name, or by --cpp or --sym as the last argument with no
      // path after it.
      std::fprintf(stderr, "feitems: unexpected '%s'\n%s", a.c_str(), kHelp);
      return 1;
    }
  }
  if (source.empty()) {
    std::fputs(kHelp, stderr);
    return 1;
  }
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "feitems: cannot read %s\n", source.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<feitems::ItemRow> rows;
  std::string error;
  // The source path is passed along only to name the file in the error text.
  if (!feitems::ParseItemSource(text.str(), source, &rows, &error, table)) {
    std::fprintf(stderr, "feitems: %s\n", error.c_str());
    return 1;
  }
  if (!cpp.empty() && !WriteWhole(cpp, feitems::WriteCpp(rows, table))) {
    std::fprintf(stderr, "feitems: cannot write %s\n", cpp.c_str());
    return 1;
  }
  // The C++ rows are already written by now, so a failure here leaves them in place.
  if (!sym.empty() && !WriteWhole(sym, feitems::WriteSymbols(rows, table))) {
    std::fprintf(stderr, "feitems: cannot write %s\n", sym.c_str());
    return 1;
  }
  return 0;
}
