/*
 * Runs a data compiler from its arguments to its exit code. RunCompiler has the arguments parsed
 * into a CompilerCommandLine, reads the input file whole, then hands it to the tool's own compile
 * or dump callback and writes the result. Errors travel up as a false return with a message in
 * *error, and RunCompiler alone prints them and picks the exit code.
 */
#include "textsrc/command_line.h"

#include <cstdio>

#include "textsrc/text_source.h"

namespace textsrc {

bool ParseCompilerCommandLine(int argc, char** argv, const std::vector<CompilerOption>& options,
                              CompilerCommandLine* line, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      // Returns at once, so help needs no input file and later arguments go unread; options before
      // it have already been applied.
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
      // An option lacking its value is not matched, so it falls through to the unknown option
      // message.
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

int RunCompiler(int argc, char** argv, const Compiler& compiler) {
  const auto fail = [&](const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", compiler.name, message.c_str());
    return 1;
  };
  CompilerCommandLine line;
  std::string error;
  if (!ParseCompilerCommandLine(argc, argv, compiler.options, &line, &error)) {
    const std::string_view help = compiler.help;
    // The usage lines end at the first blank line; a help text without one is printed whole.
    const std::size_t usage_end = help.find("\n\n");
    std::fprintf(stderr, "%s: %s\n%.*s\n", compiler.name, error.c_str(),
                 static_cast<int>(usage_end == std::string_view::npos ? help.size() : usage_end), help.data());
    return 2;
  }
  if (line.help) {
    std::fputs(compiler.help, stdout);
    return 0;
  }

  std::string text;
  if (!ReadFile(line.input, &text, &error)) return fail(error);

  if (line.dump) {
    std::string source;
    // ReadFile opens in binary mode, so the text holds the file's exact bytes.
    if (!compiler.dump(std::vector<std::uint8_t>(text.begin(), text.end()), &source, &error)) {
      return fail(line.input + ": " + error);
    }
    return WriteDumpOutput(line.output, source, &error) ? 0 : fail(error);
  }

  // Tested only after the dump branch, because a dump without -o goes to standard output.
  if (line.output.empty()) return fail("no output file (-o)");
  std::vector<std::uint8_t> bytes;
  if (!compiler.compile(text, line.input, &bytes, &error)) return fail(error);
  return WriteFileAtomically(line.output, bytes, &error) ? 0 : fail(error);
}

bool WriteDumpOutput(const std::string& output, std::string_view source, std::string* error) {
  if (!output.empty()) return WriteFileAtomically(output, source, error);
  std::fwrite(source.data(), 1, source.size(), stdout);
  return true;
}

}  // namespace textsrc
