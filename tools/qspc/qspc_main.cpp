// qspc: compiles a decision-script source into a qSP ".gam" script, or prints
// the canonical source of a script.
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "qspc/qsp_source.h"
#include "textsrc/command_line.h"
#include "textsrc/text_source.h"

namespace {

// The format and layout described here are also written out at the top of qsp_source.h, so a
// change to either has to be made in both places. Adjacent literals join into one string, which is
// why each line carries its own newline.
const char kHelp[] =
    "usage: qspc [--handlers IDS] -o OUT.gam SOURCE.txt\n"
    "       qspc --dump SCRIPT.gam [-o OUT.txt]\n"
    "\n"
    "Compiles a decision-script source into a qSP script (.gam).\n"
    "\n"
    "Source format: one construct per line, nesting by indentation (spaces);\n"
    "# starts a comment. Numbers are decimal or 0x hexadecimal.\n"
    "  section <id>\n"
    "    option [label] [once] [limited] [max=n] [key=k] [weight=w]\n"
    "           [requires=a,b] [excludes=c]\n"
    "      value <n>          u32 at payload offset 0\n"
    "      b4 <n>, b5 <n>     payload bytes 4 and 5\n"
    "      handler <n>        payload byte 6: the handler id\n"
    "      text \"<text>\"      NUL-terminated text at offset 8 (\\n \\t \\\" \\\\ escapes), or\n"
    "      data <n>           u32 at offset 8\n"
    "      bytes|u16|u32 <n>...  the handler's own fields, in order\n"
    "    decision <id>\n"
    "      yes:\n"
    "        <options and decisions walked when the host answers yes>\n"
    "      no:\n"
    "        <options and decisions walked when the host answers no>\n"
    "limited, max, weight, requires and excludes make an option extended\n"
    "(weight 1 and max 255 unless given; limited needs max). requires/excludes\n"
    "name options of the same node by label or index. A missing branch walks\n"
    "nothing.\n"
    "\n"
    "Layout: header \"QSP\\0\", version 0x00019000, section count; each section\n"
    "(u32 size, u32 id) holds its root node; a node is its header, its options,\n"
    "its decision records, then each decision's yes and no subtrees depth first,\n"
    "records padded to 4 bytes. 8 zero bytes per option of the largest section\n"
    "follow the last section.\n"
    "\n"
    "  --handlers IDS  comma-separated handler ids the script may use\n"
    "  --dump          print the canonical source of a script\n"
    "  -o FILE         output file (written whole or not at all)\n";

}  // namespace

int main(int argc, char** argv) {
  // Unset means that any handler id is accepted. A set that is present but empty would instead
  // make every handler id an error.
  std::optional<std::set<int>> handlers;
  textsrc::Compiler qspc{"qspc", kHelp, {}, {}, {}};
  qspc.options = {
      {"--handlers", true,
       [&](const std::string& value, std::string* error) {
         // Engages the optional before the first insert, and drops the ids of an earlier call, so
         // a repeated list replaces the previous one instead of adding to it. "3,5,3" ends as the
         // set {3, 5}.
         handlers.emplace();
         for (std::string_view piece : textsrc::SplitList(value)) {
           std::uint64_t id = 0;
           // The bound is 255 because the payload stores the handler id in a single byte.
           if (!textsrc::ParseNumber(piece, 255, &id)) {
             *error = "bad handler id '" + std::string(piece) + "'";
             return false;
           }
           handlers->insert(static_cast<int>(id));
         }
         return true;
       }},
  };
  // Captures by reference because the handler list is still unset at this point; a copy taken here
  // would never see the ids that the option callback stores later.
  qspc.compile = [&](const std::string& text, const std::string& input, std::vector<std::uint8_t>* bytes,
                     std::string* error) {
    qspc::QspScript script;
    // The writer runs only on a script that parsed in full, and the error text comes from
    // whichever step failed. Both take the input name for their file:line messages.
    return qspc::ParseQspSource(text, input, handlers, &script, error) &&
           qspc::WriteQspScript(script, input, bytes, error);
  };
  // Captures nothing, so a handler list does not restrict what can be dumped.
  qspc.dump = [](const std::vector<std::uint8_t>& bytes, std::string* source, std::string* error) {
    qspc::QspScript script;
    // Returning here leaves the output string untouched when the script cannot be read.
    if (!qspc::ReadQspScript(bytes, &script, error)) return false;
    *source = qspc::FormatQspSource(script);
    return true;
  };
  return textsrc::RunCompiler(argc, argv, qspc);
}
