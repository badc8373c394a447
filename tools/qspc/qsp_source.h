#pragma once
// The decision-script source format and its compilation into qSP ".gam" files.
//
// One construct per line; indentation (spaces) gives the tree:
//   section <id>
//     option [label] [once] [limited] [max=n] [key=k] [weight=w]
//            [requires=a,b] [excludes=c]
//       value <n>          u32 at payload offset 0
//       b4 <n> / b5 <n>    payload bytes 4 and 5
//       handler <n>        payload byte 6: the handler id
//       text "<text>"      NUL-terminated text at offset 8 (text flag set), or
//       data <n>           u32 at offset 8 (text flag clear)
//       bytes <n>... / u16 <n>... / u32 <n>...   the handler's own fields
//     decision <id>
//       yes:
//         <options and decisions of the yes node>
//       no:
//         <options and decisions of the no node>
// limited, max, weight, requires and excludes make an option extended (weight
// 1 and max 255 unless given); requires/excludes name options of the same node
// by label or index. A missing branch is offset 0; an empty one is a node
// without options.
//
// Layout: a node header, its options, its decision records, then each
// decision's yes and no subtrees depth first; records padded to 4 bytes. After
// the last section, 8 zero bytes per option of the largest section.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qspc {

struct QspPayload {
  std::uint32_t value = 0;
  std::uint8_t b4 = 0;
  std::uint8_t b5 = 0;
  std::uint8_t handler = 0;
  bool has_text = false;
  std::string text;  // Windows-1252
  std::uint32_t data = 0;
  std::vector<std::uint8_t> extra;
};

struct QspOption {
  int line = 0;
  std::string label;
  bool once = false;
  bool limited = false;
  bool extended = false;
  bool keyed = false;
  std::uint8_t weight = 1;
  std::uint8_t max_uses = 255;
  std::uint32_t key = 0;
  std::vector<std::uint16_t> requires_list;
  std::vector<std::uint16_t> excludes_list;
  QspPayload payload;
};

struct QspNode;
struct QspDecision {
  int line = 0;
  std::uint16_t id = 0;
  std::unique_ptr<QspNode> yes;
  std::unique_ptr<QspNode> no;
};

struct QspNode {
  int line = 0;
  std::vector<QspOption> options;
  std::vector<QspDecision> decisions;
};

struct QspSection {
  int line = 0;
  std::uint32_t id = 0;
  QspNode root;
};

struct QspScript {
  std::vector<QspSection> sections;
};

// Parses a source; handler ids outside `handlers` (when given) are errors.
// Errors read "<file>:<line>: <message>".
bool ParseQspSource(std::string_view source, std::string_view file_name,
                    const std::optional<std::set<int>>& handlers, QspScript* script,
                    std::string* error);
// Lays the script out; sizes or offsets past their fields are file:line errors.
bool WriteQspScript(const QspScript& script, std::string_view file_name,
                    std::vector<std::uint8_t>* bytes, std::string* error);
bool ReadQspScript(const std::vector<std::uint8_t>& bytes, QspScript* script, std::string* error);
// The canonical source (indices in place of labels).
std::string FormatQspSource(const QspScript& script);

}  // namespace qspc
