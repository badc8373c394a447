// animtab: builds the animation table of the players' art file from its readable
// source, prints the canonical source of a built file, and checks either.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "animtab/anim_table_source.h"
#include "platform/log.h"
#include "textsrc/text_source.h"

namespace {

// The first blank line ends the synopsis: Usage prints only what comes before it, while --help
// prints everything.
const char kHelp[] =
    "usage: animtab build TABLE.txt -o FILE.o3d\n"
    "       animtab dump FILE.o3d\n"
    "       animtab check TABLE.txt|FILE.o3d\n"
    "\n"
    "Source: one record per line, '#' starts a comment:\n"
    "  ACTION CLIP first last divisor event end blend cycle-start cycle-end wraps\n"
    "ACTION is an AC_ name, CLIP an AF_ clip name; the values are i16. Divisor 0 plays\n"
    "the clip once, d > 0 loops it at d frames per second.\n"
    "check lists action codes 1-160 without a record, unknown names and values\n"
    "outside their ranges, and fails when there is any.\n";

// For a command that was understood but could not be carried out: exit 1, where Usage gives 2.
int Fail(const std::string& message) {
  std::fprintf(stderr, "animtab: %s\n", message.c_str());
  return 1;
}

// A command line animtab does not know: the message and the usage on stderr, exit 2.
int Usage(const std::string& message) {
  // The precision is the position of the first "\n\n" plus one, so the synopsis keeps its final
  // newline and loses the blank line. Without a blank line in kHelp, npos + 1 would wrap to 0 and
  // no synopsis would be printed.
  std::fprintf(stderr, "animtab: %s\n%.*s", message.c_str(), static_cast<int>(std::string_view(kHelp).find("\n\n") + 1),
               kHelp);
  return 2;
}

// Also gives the exit status: 0 for an empty list, otherwise 1. The messages already carry their
// file and place, so no program name is put before them.
int Report(const std::vector<std::string>& errors) {
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  return errors.empty() ? 0 : 1;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test comes first, since the subtraction would wrap for a text shorter than the tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads a source or an art file into entries; false after reporting a problem.
bool Load(const std::string& path, std::vector<animtab::TableEntry>& entries, std::vector<std::string>& errors) {
  std::string bytes;
  std::string error;
  if (!textsrc::ReadFile(path, &bytes, &error)) {
    errors.push_back(error);
    return false;
  }
  // The comparison is case-sensitive, so a path ending in ".O3D" is read as source text.
  if (EndsWith(path, ".o3d")) {
    if (!animtab::ReadTableFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), path, entries, error)) {
      errors.push_back(error);
      return false;
    }
    return true;
  }
  entries = animtab::ParseTable(bytes, path, errors);
  // Looks at the whole list, so the caller has to pass errors in empty.
  return errors.empty();
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetLogQuiet(true);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command");
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  const std::string command = args[0];
  std::vector<animtab::TableEntry> entries;
  std::vector<std::string> errors;

  if (command == "build") {
    if (args.size() != 4 || args[2] != "-o") return Usage("bad arguments to build");
    std::string text;
    std::string error;
    if (!textsrc::ReadFile(args[1], &text, &error)) return Fail(error);
    entries = animtab::ParseTable(text, args[1], errors);
    // Runs even after parse errors, on the lines that did parse, so one run shows problems of form
    // and of meaning together. Nothing is written if there is any. Actions without a record do not
    // stop a build; only check looks for them.
    animtab::CheckEntries(entries, errors);
    if (!errors.empty()) return Report(errors);
    const std::vector<std::uint8_t> bytes = animtab::BuildTableFile(entries);
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(args[3]).parent_path();
    // A bare file name has no parent to create. The result in ec is not examined; a folder that
    // could not be made shows up as a failed write below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!textsrc::WriteFileAtomically(args[3], std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                      &error)) {
      return Fail(error);
    }
    return 0;
  }
  if (command == "dump") {
    if (args.size() != 2) return Usage("bad arguments to dump");
    std::string bytes;
    std::string error;
    if (!textsrc::ReadFile(args[1], &bytes, &error)) return Fail(error);
    // The records are printed without CheckEntries, so a table with unknown names or values out of
    // range can still be dumped.
    if (!animtab::ReadTableFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), args[1], entries, error)) {
      return Fail(error);
    }
    std::fputs(animtab::FormatTable(entries).c_str(), stdout);
    return 0;
  }
  if (command == "check") {
    if (args.size() != 2) return Usage("bad arguments to check");
    // Stops before the search for missing actions, because lines dropped by the parser would
    // otherwise be listed there too.
    if (!Load(args[1], entries, errors)) return Report(errors);
    animtab::CheckEntries(entries, errors);
    for (int code : animtab::MissingCodes(entries)) {
      errors.push_back(args[1] + ": no record for action " + std::to_string(code) + " " +
                       std::string(game::ActionCodeName(code)));
    }
    if (!errors.empty()) return Report(errors);
    // Reached only when MissingCodes returned nothing. The record count may exceed 160, since an
    // action can have several records.
    std::printf("%s: %zu records, every action 1-160 has one\n", args[1].c_str(), entries.size());
    return 0;
  }
  return Usage("unknown command '" + command + "'");
}
