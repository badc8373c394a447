// lanc: compiles a language source into a ".lan" translation table, or prints
// the canonical source of a table.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lanc/lan_source.h"
#include "textsrc/command_line.h"
#include "textsrc/text_source.h"

namespace {

// The text main hands to textsrc::Compiler along with the tool's name; the option names in it have
// to be kept in step with the options list below by hand.
const char kHelp[] =
    "usage: lanc [--allow-duplicates] [--require IDS] [--symbols OUT.sym] -o OUT.lan SOURCE.txt\n"
    "       lanc --dump TABLE.lan [-o OUT.txt]\n"
    "\n"
    "Compiles a language source into a translation table (.lan).\n"
    "\n"
    "Source format (UTF-8):\n"
    "  # a comment line\n"
    "  <id> = <text>        id decimal or 0x hexadecimal; the text runs to the end\n"
    "                       of the line, blanks trimmed\n"
    "  <id> = \"<text>\"      quoted text with \\n \\t \\\" \\\\ escapes; a # comment may follow\n"
    "  <id> NAME = <text>   the same, naming the text NAME for the screens\n"
    "Texts are stored in Windows-1252; a character outside it is an error.\n"
    "\n"
    "Table layout (little-endian): \"XLAT\", 4 zero bytes, signed entry count n,\n"
    "n entries (u32 id, u32 offset of the text from the file start) in source\n"
    "order, then the NUL-terminated texts in source order.\n"
    "\n"
    "  --allow-duplicates  accept an id twice (the game uses the first entry)\n"
    "  --require IDS       fail unless every id of the comma-separated list exists\n"
    "  --symbols FILE      also write the named texts as a symbol file (NAME = id text)\n"
    "  --dump              print the canonical source of a table\n"
    "  -o FILE             output file (written whole or not at all)\n";

}  // namespace

// The options store their values in locals, and the compile callback reads them through reference
// captures. RunCompiler therefore has to run while these locals are alive, and has to handle the
// options before it compiles.
int main(int argc, char** argv) {
  bool allow_duplicates = false;
  std::string require_list, symbols_file;
  // The variable has the same name as the namespace. Inside the lambdas lanc:: still finds the
  // namespace, because lookup before :: ignores variables.
  textsrc::Compiler lanc{"lanc", kHelp, {}, {}, {}};
  lanc.options = {
      {"--allow-duplicates", false,
       [&](const std::string&, std::string*) {
         allow_duplicates = true;
         return true;
       }},
      {"--symbols", true,
       [&](const std::string& value, std::string*) {
         symbols_file = value;
         return true;
       }},
      {"--require", true,
       [&](const std::string& value, std::string*) {
         require_list = value;
         return true;
       }},
  };
  lanc.compile = [&](const std::string& text, const std::string& input, std::vector<std::uint8_t>* bytes,
                     std::string* error) {
    std::vector<std::uint32_t> required;
    // The required ids are parsed before the source, so a malformed list is reported ahead of any
    // mistake in the source.
    for (std::string_view piece : textsrc::SplitList(require_list)) {
      std::uint64_t id = 0;
      // The upper limit is the largest 32-bit value, so the cast below loses nothing.
      if (!textsrc::ParseNumber(piece, 0xFFFFFFFFu, &id)) {
        *error = "bad id '" + std::string(piece) + "' in --require";
        return false;
      }
      required.push_back(static_cast<std::uint32_t>(id));
    }
    std::vector<lanc::LanEntry> entries;
    if (!lanc::ParseLanSource(text, input, allow_duplicates, &entries, error)) return false;
    const std::vector<std::uint32_t> missing = lanc::MissingIds(entries, required);
    if (!missing.empty()) {
      std::string names;
      // Ids are printed in decimal however they were given: 0x10 and 9 missing come out as "16, 9"
      // if MissingIds lists them in that order.
      for (std::uint32_t id : missing) names += (names.empty() ? "" : ", ") + std::to_string(id);
      *error = input + ": missing required ids: " + names;
      return false;
    }
    // Reached only when the source has parsed and no required id is missing, so neither error
    // touches the symbol file.
    if (!symbols_file.empty()) {
      std::ofstream out(symbols_file, std::ios::binary | std::ios::trunc);
      out << lanc::WriteSymbols(entries);
      // One test after the output also covers a failed open, since writing to an unopened stream
      // leaves it in a failed state.
      if (!out) {
        *error = "cannot write " + symbols_file;
        return false;
      }
    }
    *bytes = lanc::WriteLanTable(entries);
    return true;
  };
  lanc.dump = [](const std::vector<std::uint8_t>& bytes, std::string* source, std::string* error) {
    std::vector<lanc::LanEntry> entries;
    // The && skips formatting when reading fails, so error keeps the message of the step that
    // failed.
    return lanc::ReadLanTable(bytes, &entries, error) && lanc::FormatLanSource(entries, source, error);
  };
  return textsrc::RunCompiler(argc, argv, lanc);
}
