#pragma once
// The command line the data compilers share:
//   <tool> [own options] -o OUT SOURCE     compile a source
//   <tool> --dump FILE [-o OUT]            print the canonical source of a file
//   <tool> --help
// Each tool names its own options; the shared parser handles the rest.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace textsrc {

struct CompilerOption {
  std::string name;  // as typed, e.g. "--require"
  bool takes_value = false;
  // Takes the option's value (empty for a flag); returns false with a message
  // in *error to stop the parse.
  std::function<bool(const std::string& value, std::string* error)> apply;
};

struct CompilerCommandLine {
  bool help = false;  // --help or -h was given: print the help and stop
  bool dump = false;
  std::string output;  // -o, empty when not given
  std::string input;
};

// Parses the arguments after the program name in order. Stops with help set at
// --help. Returns false with a message in *error on an unknown option (an
// option missing its value counts as unknown), a second input file, an option
// refusing its value, or no input file.
bool ParseCompilerCommandLine(int argc, char** argv, const std::vector<CompilerOption>& options,
                              CompilerCommandLine* line, std::string* error);

// Writes a dumped source to the output file (whole or not at all), or to
// standard output when no output file was named.
bool WriteDumpOutput(const std::string& output, std::string_view source, std::string* error);

// One data compiler: its name, help text (the usage lines first, then a blank
// line), own options and the two directions between source and file.
struct Compiler {
  const char* name = "";
  const char* help = "";
  std::vector<CompilerOption> options;
  // The source text read from `input` -> the file's bytes; false with a message.
  std::function<bool(const std::string& text, const std::string& input, std::vector<std::uint8_t>* bytes,
                     std::string* error)>
      compile;
  // A file's bytes -> its canonical source; false with a message.
  std::function<bool(const std::vector<std::uint8_t>& bytes, std::string* source, std::string* error)> dump;
};

// The main loop the data compilers share: parses the command line, then compiles
// the input into the output file (written whole or not at all) or dumps it.
// --help prints the help on stdout and returns 0; a bad command line prints the
// message and the usage lines on stderr and returns 2; any other failure prints
// "<name>: <message>" and returns 1.
int RunCompiler(int argc, char** argv, const Compiler& compiler);

}  // namespace textsrc
