// lanc: compiles a language source into a ".lan" translation table, or prints
// the canonical source of a table.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lanc/lan_source.h"
#include "textsrc/text_source.h"

namespace {

const char kHelp[] =
    "usage: lanc [--allow-duplicates] [--require IDS] -o OUT.lan SOURCE.txt\n"
    "       lanc --dump TABLE.lan [-o OUT.txt]\n"
    "\n"
    "Compiles a language source into a translation table (.lan).\n"
    "\n"
    "Source format (UTF-8):\n"
    "  # a comment line\n"
    "  <id> = <text>        id decimal or 0x hexadecimal; the text runs to the end\n"
    "                       of the line, blanks trimmed\n"
    "  <id> = \"<text>\"      quoted text with \\n \\t \\\" \\\\ escapes; a # comment may follow\n"
    "Texts are stored in Windows-1252; a character outside it is an error.\n"
    "\n"
    "Table layout (little-endian): \"XLAT\", 4 zero bytes, signed entry count n,\n"
    "n entries (u32 id, u32 offset of the text from the file start) in source\n"
    "order, then the NUL-terminated texts in source order.\n"
    "\n"
    "  --allow-duplicates  accept an id twice (the game uses the first entry)\n"
    "  --require IDS       fail unless every id of the comma-separated list exists\n"
    "  --dump              print the canonical source of a table\n"
    "  -o FILE             output file (written whole or not at all)\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "lanc: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool allow_duplicates = false;
  bool dump = false;
  std::string require_list;
  std::string output;
  std::string input;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (arg == "--allow-duplicates") {
      allow_duplicates = true;
    } else if (arg == "--dump") {
      dump = true;
    } else if ((arg == "--require" || arg == "-o") && i + 1 < argc) {
      (arg == "-o" ? output : require_list) = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Fail("unknown option " + arg + " (see --help)");
    } else if (input.empty()) {
      input = arg;
    } else {
      return Fail("more than one input file");
    }
  }
  if (input.empty()) return Fail("no input file (see --help)");

  std::string text;
  std::string error;
  if (!textsrc::ReadFile(input, &text, &error)) return Fail(error);

  if (dump) {
    std::vector<lanc::LanEntry> entries;
    std::string source;
    if (!lanc::ReadLanTable(std::vector<std::uint8_t>(text.begin(), text.end()), &entries, &error) ||
        !lanc::FormatLanSource(entries, &source, &error)) {
      return Fail(input + ": " + error);
    }
    if (output.empty()) {
      std::fwrite(source.data(), 1, source.size(), stdout);
      return 0;
    }
    return textsrc::WriteFileAtomically(output, source, &error) ? 0 : Fail(error);
  }

  if (output.empty()) return Fail("no output file (-o)");
  std::vector<std::uint32_t> required;
  for (std::string_view piece : textsrc::SplitList(require_list)) {
    std::uint64_t id = 0;
    if (!textsrc::ParseNumber(piece, 0xFFFFFFFFu, &id)) {
      return Fail("bad id '" + std::string(piece) + "' in --require");
    }
    required.push_back(static_cast<std::uint32_t>(id));
  }
  std::vector<lanc::LanEntry> entries;
  if (!lanc::ParseLanSource(text, input, allow_duplicates, &entries, &error)) return Fail(error);
  const std::vector<std::uint32_t> missing = lanc::MissingIds(entries, required);
  if (!missing.empty()) {
    std::string names;
    for (std::uint32_t id : missing) names += (names.empty() ? "" : ", ") + std::to_string(id);
    return Fail(input + ": missing required ids: " + names);
  }
  const std::vector<std::uint8_t> table = lanc::WriteLanTable(entries);
  if (!textsrc::WriteFileAtomically(
          output, std::string_view(reinterpret_cast<const char*>(table.data()), table.size()), &error)) {
    return Fail(error);
  }
  return 0;
}
