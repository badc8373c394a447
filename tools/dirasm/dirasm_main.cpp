// dirasm: assembles the broadcast director's script source into its image, prints an
// image back as source, verifies images and traces one sequence.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dirasm/director_source.h"
#include "present/director_code.h"

namespace {

constexpr const char* kUsage =
    "usage: dirasm asm SOURCE -o FILE        assemble a director script into its image\n"
    "       dirasm disasm FILE               print the canonical source of an image\n"
    "       dirasm verify [--strict] FILE [--cameras DIR]\n"
    "                                        check an image as the game loads it (--strict also\n"
    "                                        reports error opcodes, loops without a wait, waits that\n"
    "                                        never end and timed entries outside the story set-ups;\n"
    "                                        --cameras checks requested camera modes against the\n"
    "                                        camera database in DIR); one line per problem, exit 1\n"
    "       dirasm trace FILE --seq NAME [--events \"TYPE@FRAME,...\"]\n"
    "                                        step one sequence against a recording bus, printing\n"
    "                                        each posted event and state change\n"
    "       dirasm --help\n"
    "The source language is described in data/scripts/README.md.\n";

// Exit code 2 marks a bad command line and prints the usage; Failed below returns 1 for a command
// that was understood but did not succeed.
int Usage(const std::string& message) {
  std::fprintf(stderr, "dirasm: %s\n%s", message.c_str(), kUsage);
  return 2;
}

int Failed(const std::string& message) {
  std::fprintf(stderr, "dirasm: %s\n", message.c_str());
  return 1;
}

// Binary mode matters because images are read through here too, and newline translation would
// change their bytes.
bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool ReadImage(const std::string& path, std::vector<std::uint8_t>* image) {
  std::string bytes;
  if (!ReadFile(path, &bytes)) return false;
  image->assign(bytes.begin(), bytes.end());
  return true;
}

// Turns "5@120,7@300" into type 5 at frame 120 and type 7 at frame 300; note that TracedEvent
// takes the frame first. Entries before a bad one stay in *out, so the list is to be used only on
// true.
bool ParseEvents(const std::string& text, std::vector<dirasm::TracedEvent>* out) {
  std::stringstream s(text);
  std::string item;
  while (std::getline(s, item, ',')) {
    const std::size_t at = item.find('@');
    if (at == std::string::npos) return false;
    char* end = nullptr;
    const long type = std::strtol(item.c_str(), &end, 10);
    // The number has to stop exactly at the '@', so "5x@3" is refused. The range is that of one
    // byte.
    if (end != item.c_str() + at || type < 0 || type > 255) return false;
    const long frame = std::strtol(item.c_str() + at + 1, &end, 10);
    if (*end != '\0' || frame < 0) return false;
    out->push_back({static_cast<int>(frame), static_cast<std::uint32_t>(type)});
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Help is looked for in every argument before the command is examined, so it works after any
  // command.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (argc < 2) return Usage("no command");
  const std::string command = argv[1];
  // Holds what follows the command, so args[0] is the command's own first argument. The argc check
  // above keeps argv + 2 within bounds; with a command alone the range is empty.
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "asm") {
    if (args.size() != 3 || args[1] != "-o") return Usage("asm takes SOURCE -o FILE");
    std::string text, error;
    if (!ReadFile(args[0], &text)) return Failed("cannot read " + args[0]);
    std::vector<std::uint8_t> image;
    // Assembly finishes in memory before the output is opened, so a source error leaves an
    // existing image as it was.
    if (!dirasm::Assemble(text, args[0], &image, &error)) return Failed(error);
    std::ofstream out(args[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // One test covers opening and writing: a failed open leaves the stream in a failed state, and
    // the write then does nothing.
    if (!out) return Failed("cannot write " + args[2]);
    return 0;
  }
  if (command == "disasm") {
    if (args.size() != 1) return Usage("disasm takes FILE");
    std::vector<std::uint8_t> image;
    if (!ReadImage(args[0], &image)) return Failed("cannot read " + args[0]);
    std::string source, error;
    if (!dirasm::Disassemble(image, &source, &error)) return Failed(args[0] + ": " + error);
    std::fputs(source.c_str(), stdout);
    return 0;
  }
  if (command == "verify") {
    bool strict = false;
    std::string file, cameras;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "--strict") {
        strict = true;
      } else if (args[i] == "--cameras" && i + 1 < args.size()) {
        cameras = args[++i];
      } else if (file.empty() && args[i].rfind("--", 0) != 0) {
        file = args[i];
      } else {
        return Usage("unknown option " + args[i]);
      }
    }
    if (file.empty()) return Usage("verify takes FILE");
    std::vector<std::uint8_t> image;
    if (!ReadImage(file, &image)) return Failed("cannot read " + file);
    std::vector<std::string> problems =
        present::VerifyDirectorScript(image, strict ? present::VerifyLevel::kStrict : present::VerifyLevel::kLoad);
    // Cameras are checked only when the script itself has no problems, so the list printed below
    // comes from one check or the other, never both.
    if (problems.empty() && !cameras.empty()) problems = dirasm::MissingCameraModes(image, cameras);
    for (const std::string& p : problems) std::printf("%s: %s\n", file.c_str(), p.c_str());
    if (!problems.empty()) return 1;
    // Sequences the script leaves out (a lone return) are listed, not refused.
    const std::size_t index = image[0] | (image[1] << 8);
    int empty = 0;
    for (std::size_t id = 0; id < present::kSequenceCount; ++id) {
      const std::size_t at = image[index + 2 * id] | (image[index + 2 * id + 1] << 8);
      // Looks only at the sequence's first byte, where 6 is the return opcode: a sequence that
      // starts with it does nothing.
      if (image[at] == 6) ++empty;
    }
    std::printf("%s: ok, %zu bytes, %d of %zu sequences empty\n", file.c_str(), image.size(), empty,
                present::kSequenceCount);
    return 0;
  }
  if (command == "trace") {
    std::string file, seq, events;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "--seq" && i + 1 < args.size()) {
        seq = args[++i];
      } else if (args[i] == "--events" && i + 1 < args.size()) {
        events = args[++i];
      } else if (file.empty() && args[i].rfind("--", 0) != 0) {
        file = args[i];
      } else {
        return Usage("unknown option " + args[i]);
      }
    }
    if (file.empty() || seq.empty()) return Usage("trace takes FILE --seq NAME");
    std::vector<dirasm::TracedEvent> list;
    // Without --events the list stays empty and the sequence is traced with no events. A malformed
    // list counts as a usage error and is found before the image is read.
    if (!events.empty() && !ParseEvents(events, &list)) return Usage("--events takes TYPE@FRAME,...");
    std::vector<std::uint8_t> image;
    if (!ReadImage(file, &image)) return Failed("cannot read " + file);
    std::string error;
    if (!dirasm::Trace(image, seq, list, std::cout, &error)) return Failed(error);
    return 0;
  }
  // Each command above returns on its own, so only an unmatched name gets here.
  return Usage("unknown command " + command);
}
