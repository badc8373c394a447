// scrc: compiles a readable screen source into a compiled screen file (.bin).
#include <cstdio>

#include "screen/screen_source.h"
#include "textsrc/command_line.h"

namespace {

const char kHelp[] =
    "usage: scrc [-I DIR]... [--symbols FILE.sym]... -o OUT.bin SOURCE.scr\n"
    "       scrc --dump FILE.bin [-o OUT.scr]\n"
    "       scrc --help\n"
    "\n"
    "Compiles a screen source into a compiled screen file (format version 6).\n"
    "The source is line-oriented, one named object per statement:\n"
    "  frame main { pos 320 240 size 640 480 }\n"
    "  box start { group main pos 100 200 size 120 40 }\n"
    "  intvar start_value widget FE_START     # a widget id from a symbol file\n"
    "  link start start_value\n"
    "Statements: every record type has one (frame, box, text, image, intvar, table,\n"
    "sound, link, curve, ...), plus 'record <type> { u8|u16|u32|text|hex value ... }'\n"
    "for anything, 'include \"file.scr\"', 'use \"file.sym\"', 'macro name(a, b) { ... }',\n"
    "'version N|none', 'count N', 'flags N' and 'raw \"hex\"'. Positions and sizes are\n"
    "640 x 480 design pixels, or design units with a 'u' suffix. Messages by name:\n"
    "ACTIVATE, DEACTIVATE, NEXT, PREV, PAGE_FWD, PAGE_BACK, NONE, REFRESH, NOT_OVER,\n"
    "RELEASED_OUTSIDE, SECOND(n). Curves: linear, ease_in, ease_out are built in.\n"
    "data/screens/README.md describes the whole language.\n"
    "\n"
    "  -I DIR            also look for includes and symbol files in DIR\n"
    "  --symbols FILE    read a symbol file before the source\n"
    "  --dump FILE       print the canonical source of a compiled screen\n"
    "  -o OUT            the output file (written whole or not at all)\n";

}  // namespace

int main(int argc, char** argv) {
  screen::CompileOptions options;
  textsrc::Compiler compiler;
  compiler.name = "scrc";
  compiler.help = kHelp;
  // Each entry pairs an option with a handler that stores its value in options and returns true.
  // The handlers capture options by reference, so the compile callback below sees whatever they
  // have collected by the time it is called.
  compiler.options = {
      {"-I", true,
       [&](const std::string& v, std::string*) {
         options.include_dirs.push_back(v);
         return true;
       }},
      {"--symbols", true,
       [&](const std::string& v, std::string*) {
         options.symbol_files.push_back(v);
         return true;
       }},
  };
  // Bridges the shared command line to CompileScreen. Warnings are printed whether or not the
  // compile succeeds, and bytes is filled only on success, so a failed compile hands back no
  // partial screen.
  compiler.compile = [&](const std::string& text, const std::string& input, std::vector<std::uint8_t>* bytes,
                         std::string* error) {
    screen::CompileResult result = screen::CompileScreen(text, input, options);
    for (const std::string& w : result.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    if (!result.ok()) {
      // Prints all errors but the last, which goes back through error for the caller to report.
      // With errors a, b and c, this prints a and b and returns c. Writing i + 1 < size also
      // avoids wrapping below zero for an empty list.
      for (std::size_t i = 0; i + 1 < result.errors.size(); ++i) std::fprintf(stderr, "scrc: %s\n", result.errors[i].c_str());
      *error = result.errors.back();
      return false;
    }
    *bytes = std::move(result.bytes);
    return true;
  };
  // Problems found while dumping are warnings here, so the callback still returns true and a
  // damaged screen yields what source could be made. The default dump options are passed, without
  // a symbol table.
  compiler.dump = [&](const std::vector<std::uint8_t>& bytes, std::string* source, std::string*) {
    std::vector<std::string> problems;
    *source = screen::DumpScreen(bytes, {}, &problems);
    for (const std::string& p : problems) std::fprintf(stderr, "scrc: warning: %s\n", p.c_str());
    return true;
  };
  // The callbacks refer to locals of main, which stay alive until this call returns.
  return textsrc::RunCompiler(argc, argv, compiler);
}
