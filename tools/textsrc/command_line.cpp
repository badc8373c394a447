#include "textsrc/command_line.h"

#include <cstdio>

#include "textsrc/text_source.h"

namespace textsrc {

bool ParseCompilerCommandLine(int argc, char** argv, const std::vector<CompilerOption>& options,
                              CompilerCommandLine* line, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      line->help = true;
      return true;
    }
    if (arg == "--dump") {
      line->dump = true;
      continue;
    }
    if (arg == "-o" && i + 1 < argc) {
      line->output = argv[++i];
      continue;
    }
    const CompilerOption* own = nullptr;
    for (const CompilerOption& option : options) {
      if (option.name == arg && (!option.takes_value || i + 1 < argc)) own = &option;
    }
    if (own != nullptr) {
      if (!own->apply(own->takes_value ? std::string(argv[++i]) : std::string(), error)) return false;
    } else if (!arg.empty() && arg[0] == '-') {
      *error = "unknown option " + arg + " (see --help)";
      return false;
    } else if (line->input.empty()) {
      line->input = arg;
    } else {
      *error = "more than one input file";
      return false;
    }
  }
  if (line->input.empty()) {
    *error = "no input file (see --help)";
    return false;
  }
  return true;
}

bool WriteDumpOutput(const std::string& output, std::string_view source, std::string* error) {
  if (!output.empty()) return WriteFileAtomically(output, source, error);
  std::fwrite(source.data(), 1, source.size(), stdout);
  return true;
}

}  // namespace textsrc
