// pscc: the AI play-script assembler, disassembler, verifier and tracer.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "game/play_script.h"
#include "pscc/play_script_source.h"
#include "textsrc/text_source.h"

namespace {

// Usage prints this text up to the first blank line and --help prints the whole of it, so the
// synopsis has to stay on top with a blank line right after it. The situation keys come from the
// game library and are printed after the closing heading.
const char kHelp[] =
    "usage: pscc asm SOURCE.pss -o FILE.bin\n"
    "       pscc disasm FILE.bin [-o SOURCE.pss]\n"
    "       pscc verify [--strict] FILE.bin\n"
    "       pscc run FILE.bin [--situation KEY=VALUE...]...\n"
    "\n"
    "asm      assembles a play-script source (data/scripts/README.md describes it);\n"
    "         problems are printed as file:line: message\n"
    "disasm   prints the canonical source of an image (generated labels)\n"
    "verify   walks every path of an image and prints one line per problem; --strict\n"
    "         also refuses unknown opcodes and tests and any cycle, and prints the\n"
    "         longest path in opcodes\n"
    "run      runs the image once for a situation, tracing each instruction, then\n"
    "         prints the result, the home point, the queue and the pass target\n"
    "\n"
    "Situation keys (defaults: a centre with the puck loose in zone 10):\n";

// Returns exit status 2 for a wrong command line, against 1 from Fail. The precision is the index
// of the blank line plus one, which keeps the newline that ends the last synopsis line and drops
// the rest of the help.
int Usage(const std::string& message) {
  std::fprintf(stderr, "pscc: %s\n%.*s", message.c_str(), static_cast<int>(std::string_view(kHelp).find("\n\n") + 1),
               kHelp);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "pscc: %s\n", message.c_str());
  return 1;
}

// The file is read as characters and copied into unsigned bytes. On failure image keeps its
// contents.
bool ReadImage(const std::string& path, std::vector<std::uint8_t>& image, std::string& error) {
  std::string bytes;
  if (!textsrc::ReadFile(path, &bytes, &error)) return false;
  image.assign(bytes.begin(), bytes.end());
  return true;
}

// Reads the arguments "INPUT [-o OUTPUT]" of asm and disasm; a message for the
// usage when they are wrong, otherwise empty. `noun` names the input in that message.
std::string ReadInputAndOutput(const std::vector<std::string>& args, const char* noun, std::string& input,
                               std::string& output) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    // An -o that is the last argument has no value to take, so it falls through to the next test
    // and is reported as an unknown option. When -o is repeated, the last file wins.
    if (args[i] == "-o" && i + 1 < args.size()) {
      output = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      return "unknown option " + args[i];
    } else if (input.empty()) {
      input = args[i];
    } else {
      return std::string("more than one ") + noun;
    }
  }
  return {};
}

int Assemble(const std::vector<std::string>& args) {
  std::string input, output;
  if (std::string bad = ReadInputAndOutput(args, "source", input, output); !bad.empty()) return Usage(bad);
  if (input.empty() || output.empty()) return Usage("asm needs a source and -o FILE");
  std::string text, error;
  if (!textsrc::ReadFile(input, &text, &error)) return Fail(error);
  std::vector<std::string> errors;
  const std::vector<std::uint8_t> image = pscc::Assemble(text, input, errors);
  // Testing for errors before the write leaves an existing output file untouched when the source
  // is bad. The messages already carry file and line, so they go out without the pscc prefix.
  if (!errors.empty()) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  if (!textsrc::WriteFileAtomically(output, image, &error)) return Fail(error);
  return 0;
}

int Disassemble(const std::vector<std::string>& args) {
  std::string input, output;
  if (std::string bad = ReadInputAndOutput(args, "file", input, output); !bad.empty()) return Usage(bad);
  if (input.empty()) return Usage("disasm needs a file");
  std::vector<std::uint8_t> image;
  std::string error;
  if (!ReadImage(input, image, error)) return Fail(error);
  const std::string text = pscc::Disassemble(image);
  if (output.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (!textsrc::WriteFileAtomically(output, text, &error)) return Fail(error);
  return 0;
}

int Verify(const std::vector<std::string>& args) {
  bool strict = false;
  std::string input;
  for (const std::string& a : args) {
    if (a == "--strict") {
      strict = true;
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option " + a);
    } else if (input.empty()) {
      input = a;
    } else {
      return Usage("more than one file");
    }
  }
  if (input.empty()) return Usage("verify needs a file");
  std::vector<std::uint8_t> image;
  std::string error;
  if (!ReadImage(input, image, error)) return Fail(error);
  const game::PlayScriptVerifyResult result =
      game::VerifyPlayScript(image, strict ? game::PlayScriptVerifyLevel::kStrict : game::PlayScriptVerifyLevel::kLoad);
  // Problems are the result of this command and go to stdout, unlike the messages of Fail, which
  // go to stderr. An image with problems gives exit status 1, the same as a file that cannot be
  // read.
  for (const game::PlayScriptProblem& p : result.problems) {
    std::fprintf(stdout, "%s: 0x%04X: %s\n", input.c_str(), p.offset, p.message.c_str());
  }
  if (!result.ok()) return 1;
  // A longest path exists only where there is no cycle, and it is the strict level that refuses
  // cycles, so the count is printed at that level alone.
  if (strict) {
    std::fprintf(stdout, "%s: ok, %zu bytes, longest path %d opcodes\n", input.c_str(), image.size(),
                 result.longest_path);
  } else {
    std::fprintf(stdout, "%s: ok, %zu bytes\n", input.c_str(), image.size());
  }
  return 0;
}

// Prints the offset and text of an instruction when the machine reports it. It holds a view of the
// image, not a copy, so the image vector must outlive the tracer and must not be resized
// meanwhile.
class PrintTracer final : public game::PlayScriptTracer {
 public:
  explicit PrintTracer(std::span<const std::uint8_t> image) : image_(image) {}
  void OnInstruction(const game::PlayScriptInstruction& in) override {
    std::printf("0x%04X  %s\n", in.offset, pscc::FormatInstruction(image_, in).c_str());
  }

 private:
  std::span<const std::uint8_t> image_;
};

// Prints a fixed-point value in whole units; the division drops the fraction, so one and a half
// units shows as 1.
std::string Whole(std::int32_t v) { return std::to_string(v / game::kFixedOne); }

int Run(const std::vector<std::string>& args) {
  std::string input;
  game::PlayScriptSituation situation;
  bool in_situation = false;
  // --situation is a switch that stays on: after it a word with '=' sets a key, while a word
  // without one can still be the input file. Before the switch, a word such as a=b is taken as the
  // file name.
  for (const std::string& a : args) {
    if (a == "--situation") {
      in_situation = true;
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option " + a);
    } else if (in_situation && a.find('=') != std::string::npos) {
      std::string error;
      if (!game::SetPlayScriptSituation(situation, a, &error)) return Usage(error);
    } else if (input.empty()) {
      input = a;
    } else {
      return Usage("more than one file");
    }
  }
  if (input.empty()) return Usage("run needs a file");
  std::vector<std::uint8_t> image;
  std::string error;
  if (!ReadImage(input, image, error)) return Fail(error);
  game::FakePlayScriptContext context(situation);
  game::PlayScriptMachine machine(image);
  PrintTracer tracer(image);
  machine.SetContext(&context);
  machine.SetTracer(&tracer);
  const int returned = machine.Run();
  // Read from the context after the run, not from the local situation, which was the input.
  const game::PlayScriptSituation& s = context.s;
  const char* name = game::PlayScriptBehaviourName(machine.GetResult());
  std::printf("returned %d after %d opcodes%s\n", returned, machine.steps(),
              machine.budget_exhausted() ? " (step budget reached)" : "");
  std::printf("result %d %s\n", machine.GetResult(), name != nullptr ? name : "?");
  std::printf("home %s,%s target %s,%s timer0 %d resume 0x%04X sequence 0x%04X\n", Whole(s.home.x).c_str(),
              Whole(s.home.y).c_str(), Whole(s.target.x).c_str(), Whole(s.target.y).c_str(), s.timer0, s.resume,
              s.sequence);
  std::printf("queue");
  std::uint8_t codes[game::kPlayScriptBehaviours];
  const int count = context.queue.Codes(codes);
  if (count == 0) std::printf(" empty");
  for (int i = 0; i < count; ++i) {
    const game::PlayScriptAction& e = context.queue.entries[codes[i]];
    std::printf(" %s:%d/%d", game::PlayScriptBehaviourName(e.code), e.base_weight, e.weight);
  }
  std::printf("\npass target mode %d first %d second %d\n", context.pass_target.mode, context.pass_target.first,
              context.pass_target.second);
  std::printf("arguments");
  if (machine.argument_count() == 0) std::printf(" none");
  for (int i = 0; i < machine.argument_count(); ++i) std::printf(" %d", machine.argument(i));
  std::printf("\nrandom words drawn %d\n", context.words_drawn);
  // The status is 0 even if the step budget ran out, and whatever the script returned; both are
  // only printed.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help is looked for among all the arguments before the command is chosen, so 'pscc asm --help'
  // prints the help and exits 0 without touching a file.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      std::printf("%s\n", game::PlayScriptSituationKeys());
      return 0;
    }
  }
  if (args.empty()) return Usage("no command");
  const std::string command = args.front();
  // The command word is removed so that the handlers do not take it for the input file.
  args.erase(args.begin());
  if (command == "asm") return Assemble(args);
  if (command == "disasm") return Disassemble(args);
  if (command == "verify") return Verify(args);
  if (command == "run") return Run(args);
  return Usage("unknown command " + command);
}
