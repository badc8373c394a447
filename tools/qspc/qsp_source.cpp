/*
 * Converts qSP scripts between an indented text form and a packed little-endian byte form, with
 * QspScript as the tree both sides share. Going to bytes, Parser turns the text into sections of
 * nested nodes and Writer lays them out with relative 16-bit offsets. Coming back, Reader checks
 * the bytes and rebuilds the tree, and FormatNode prints it in the parser's syntax. Writer and
 * Reader have to agree on field order, padding and flag bits, so a change to one needs the same
 * change in the other. Failures travel as false returns, with a message naming the source line or
 * the byte offset.
 */
#include "qspc/qsp_source.h"

#include <map>

#include "core/byte_io.h"
#include "core/qsp.h"
#include "textsrc/text_source.h"

namespace qspc {
namespace {

// Bits of the flags byte in an option record, written by Writer::Option and tested by
// Reader::Option. kExtended and kKeyed also decide which blocks follow in the record, so the
// position of later fields depends on them.
constexpr std::uint8_t kLimited = 0x01;
constexpr std::uint8_t kOnce = 0x02;
constexpr std::uint8_t kKeyed = 0x04;
constexpr std::uint8_t kExtended = 0x08;

std::size_t Pad4(std::size_t n) { return (n + 3) & ~std::size_t(3); }

// ---------------------------------------------------------------------------
// Source parsing.

struct Token {
  std::string text;
  // Set for text in quotes, which keeps a quoted 12 from passing as a number and a quoted word
  // from passing as an option keyword.
  bool quoted = false;
};

struct Line {
  int number = 0;
  int indent = 0;
  std::vector<Token> tokens;
};

// Run first splits the whole source into token lines, then walks them with pos_, which moves
// forward only. Nesting is read from the indentation by ParseNode calling itself. The first
// failure stops the parse and leaves its message in error_.
class Parser {
 public:
  Parser(std::string_view file_name, const std::optional<std::set<int>>& handlers)
      : file_name_(file_name), handlers_(handlers) {}

  bool Run(std::string_view source, QspScript* script) {
    const std::vector<std::string_view> raw = textsrc::SplitLines(source);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      Line line;
      line.number = static_cast<int>(i + 1);
      if (!Tokenize(raw[i], &line)) return false;
      // Blank lines and comment lines have no tokens and are dropped here, so the later code can
      // read tokens[0] of a stored line without a test. No line is added after this loop, which
      // keeps the pointers that Next returns valid.
      if (!line.tokens.empty()) lines_.push_back(std::move(line));
    }
    while (pos_ < lines_.size()) {
      const Line& line = lines_[pos_];
      if (line.indent != 0 || line.tokens[0].text != "section") {
        return Fail(line.number, "expected 'section <id>' at the start of a line");
      }
      QspSection section;
      section.line = line.number;
      std::int64_t id = 0;
      // Signed and unsigned spellings are both accepted and folded to 32 bits, so 'section -1' and
      // 'section 4294967295' are the same id and the second one is refused as a duplicate.
      if (line.tokens.size() != 2 ||
          !textsrc::ParseSigned(line.tokens[1].text, INT32_MIN, 0xFFFFFFFFll, &id)) {
        return Fail(line.number, "expected 'section <id>'");
      }
      section.id = static_cast<std::uint32_t>(id);
      for (const QspSection& other : script->sections) {
        if (other.id == section.id) {
          return Fail(line.number, "section " + std::to_string(section.id) + " already defined on line " +
                                       std::to_string(other.line));
        }
      }
      ++pos_;
      section.root.line = line.number;
      // With a parent indent of 0 the node takes the indented lines that follow and stops at the
      // next line in column one, which the loop then requires to be a section.
      if (!ParseNode(&section.root, 0, 0)) return false;
      script->sections.push_back(std::move(section));
    }
    if (script->sections.empty()) return Fail(1, "no sections");
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool Fail(int line, const std::string& message) {
    error_ = std::string(file_name_) + ":" + std::to_string(line) + ": " + message;
    return false;
  }

  bool Tokenize(std::string_view text, Line* line) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '\t') return Fail(line->number, "tab in indentation; use spaces");
    line->indent = static_cast<int>(i);
    while (i < text.size()) {
      const char c = text[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      // A '#' starts a comment where a token would begin; inside a word, as in a#b, it is an
      // ordinary character.
      if (c == '#') break;
      Token token;
      if (c == '"') {
        std::string message;
        if (!textsrc::ParseQuoted(text, &i, &token.text, &message)) return Fail(line->number, message);
        token.quoted = true;
      } else {
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') ++i;
        token.text = std::string(text.substr(start, i - start));
      }
      line->tokens.push_back(std::move(token));
    }
    return true;
  }

  const Line* Next() const { return pos_ < lines_.size() ? &lines_[pos_] : nullptr; }

  bool Number(const Line& line, const Token& token, std::int64_t min, std::int64_t max,
              std::int64_t* out) {
    if (token.quoted || !textsrc::ParseSigned(token.text, min, max, out)) {
      return Fail(line.number, "bad number '" + token.text + "' (range " + std::to_string(min) + " to " +
                                   std::to_string(max) + ")");
    }
    return true;
  }

  // Reads one node: the lines indented deeper than parent_indent, up to the first that is not. The
  // first line fixes the indent of the node's options and decisions. For example, under 'yes:' at
  // indent 4 a first line at 6 requires 6 for the others, and a line at 4 or less goes back to the
  // caller.
  bool ParseNode(QspNode* node, int parent_indent, int depth) {
    if (depth > qSP_kMaxDepth) {
      return Fail(node->line, "decisions nested deeper than " + std::to_string(qSP_kMaxDepth));
    }
    const Line* first = Next();
    // No deeper line means an empty node, which is valid: a bare 'yes:' yields a node with no
    // entries, not a missing branch.
    if (!first || first->indent <= parent_indent) return true;
    const int body = first->indent;
    // References stay as text until the node is complete, because an option may name one that
    // comes after it. Both lists run parallel to node->options, so the three are appended to
    // together.
    std::vector<std::vector<std::string>> requires_refs, excludes_refs;
    while (const Line* line = Next()) {
      if (line->indent <= parent_indent) break;
      if (line->indent != body) return Fail(line->number, "indentation does not match the lines above");
      const std::string& word = line->tokens[0].text;
      if (word == "option") {
        QspOption option;
        std::vector<std::string> req, exc;
        if (!ParseOptionLine(*line, &option, &req, &exc)) return false;
        ++pos_;
        while (Next() && Next()->indent > body) {
          if (!ParsePayloadLine(*Next(), &option)) return false;
          ++pos_;
        }
        if (handlers_ && !handlers_->count(option.payload.handler)) {
          return Fail(option.line, "handler id " + std::to_string(option.payload.handler) +
                                       " is not one of --handlers");
        }
        node->options.push_back(std::move(option));
        requires_refs.push_back(std::move(req));
        excludes_refs.push_back(std::move(exc));
      } else if (word == "decision") {
        QspDecision decision;
        decision.line = line->number;
        std::int64_t id = 0;
        if (line->tokens.size() != 2) return Fail(line->number, "expected 'decision <id>'");
        if (!Number(*line, line->tokens[1], 0, 0xFFFF, &id)) return false;
        decision.id = static_cast<std::uint16_t>(id);
        ++pos_;
        const Line* branch = Next();
        // The first line under the decision sets the indent of its branches. The value -1 stands
        // for no branches; the loop below then ends at once and the decision is kept with neither
        // branch.
        const int branch_indent = branch && branch->indent > body ? branch->indent : -1;
        while ((branch = Next()) && branch->indent > body) {
          if (branch->indent != branch_indent) {
            return Fail(branch->number, "indentation does not match the lines above");
          }
          const std::string& label = branch->tokens[0].text;
          std::unique_ptr<QspNode>* target = label == "yes:" ? &decision.yes : label == "no:" ? &decision.no : nullptr;
          if (!target || branch->tokens.size() != 1) {
            return Fail(branch->number, "expected 'yes:' or 'no:' under a decision");
          }
          if (*target) return Fail(branch->number, "branch '" + label + "' given twice");
          *target = std::make_unique<QspNode>();
          (*target)->line = branch->number;
          ++pos_;
          if (!ParseNode(target->get(), branch_indent, depth + 1)) return false;
        }
        node->decisions.push_back(std::move(decision));
      } else {
        return Fail(line->number, "expected 'option' or 'decision', found '" + word + "'");
      }
    }
    // The counts are single bytes in the node header, so a larger number would be cut when
    // written.
    if (node->options.size() > 255) return Fail(node->line, "more than 255 options in one node");
    if (node->decisions.size() > 255) return Fail(node->line, "more than 255 decisions in one node");
    // Labels name options of this node.
    std::map<std::string, std::uint16_t> labels;
    for (std::size_t i = 0; i < node->options.size(); ++i) {
      const QspOption& option = node->options[i];
      if (option.label.empty()) continue;
      if (!labels.emplace(option.label, static_cast<std::uint16_t>(i)).second) {
        return Fail(option.line, "label '" + option.label + "' used twice in one node");
      }
    }
    for (std::size_t i = 0; i < node->options.size(); ++i) {
      QspOption& option = node->options[i];
      for (int list = 0; list < 2; ++list) {
        const auto& refs = list == 0 ? requires_refs[i] : excludes_refs[i];
        auto& out = list == 0 ? option.requires_list : option.excludes_list;
        for (const std::string& ref : refs) {
          std::uint64_t index = 0;
          // A label is tried before a number. Labels begin with a letter or underscore, so a
          // decimal index cannot be mistaken for one. With three options, index 2 is the last
          // accepted and 3 is refused below.
          auto found = labels.find(ref);
          if (found != labels.end()) {
            index = found->second;
          } else if (!textsrc::ParseNumber(ref, 0xFFFF, &index)) {
            return Fail(option.line, "unknown label '" + ref + "'");
          }
          if (index >= node->options.size()) {
            return Fail(option.line, "option index " + ref + " is not an option of this node");
          }
          out.push_back(static_cast<std::uint16_t>(index));
        }
        if (out.size() > 255) return Fail(option.line, "more than 255 entries in one list");
      }
    }
    return true;
  }

  static bool IsLabel(const std::string& word) {
    if (word.empty() || word == "once" || word == "limited") return false;
    if (!(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_')) return false;
    for (char c : word) {
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    }
    return true;
  }

  // Reads the words after 'option' in whatever order, except that a label must be the first. Words
  // that fill the extended block (weight, max and both lists), and 'limited', also set extended;
  // 'key' has its own field in the record and does not.
  bool ParseOptionLine(const Line& line, QspOption* option, std::vector<std::string>* req,
                       std::vector<std::string>* exc) {
    option->line = line.number;
    bool max_given = false;
    for (std::size_t t = 1; t < line.tokens.size(); ++t) {
      const Token& token = line.tokens[t];
      const std::string& word = token.text;
      const std::size_t equals = word.find('=');
      // Without '=' find gives npos and substr then returns the whole word, so the tests below
      // also check equals to tell 'max' from 'max=3'. A bare 'max' in first place is therefore a
      // label.
      const std::string name = word.substr(0, equals);
      const Token value{equals == std::string::npos ? std::string() : word.substr(equals + 1), false};
      std::int64_t number = 0;
      if (token.quoted) {
        return Fail(line.number, "unexpected text on an option line");
      } else if (word == "once") {
        option->once = true;
      } else if (word == "limited") {
        option->limited = option->extended = true;
      } else if (name == "max" && equals != std::string::npos) {
        if (!Number(line, value, 0, 255, &number)) return false;
        option->max_uses = static_cast<std::uint8_t>(number);
        option->extended = max_given = true;
      } else if (name == "weight" && equals != std::string::npos) {
        if (!Number(line, value, 0, 255, &number)) return false;
        option->weight = static_cast<std::uint8_t>(number);
        option->extended = true;
      } else if (name == "key" && equals != std::string::npos) {
        if (!Number(line, value, INT32_MIN, 0xFFFFFFFFll, &number)) return false;
        option->key = static_cast<std::uint32_t>(number);
        option->keyed = true;
      } else if ((name == "requires" || name == "excludes") && equals != std::string::npos) {
        auto* refs = name == "requires" ? req : exc;
        for (std::string_view piece : textsrc::SplitList(value.text)) refs->emplace_back(piece);
        option->extended = true;
      } else if (t == 1 && equals == std::string::npos && IsLabel(word)) {
        option->label = word;
      } else {
        return Fail(line.number, "bad option word '" + word + "'");
      }
    }
    // Tested after the loop so that max may come before or after 'limited'; max=0 counts as given.
    if (option->limited && !max_given) return Fail(line.number, "'limited' needs 'max=<n>'");
    return true;
  }

  bool ParsePayloadLine(const Line& line, QspOption* option) {
    QspPayload& p = option->payload;
    const std::string& word = line.tokens[0].text;
    const std::size_t args = line.tokens.size() - 1;
    std::int64_t number = 0;
    auto one = [&](std::int64_t min, std::int64_t max) {
      if (args != 1) return Fail(line.number, "'" + word + "' takes one value");
      return Number(line, line.tokens[1], min, max, &number);
    };
    if (word == "value") {
      if (!one(INT32_MIN, 0xFFFFFFFFll)) return false;
      p.value = static_cast<std::uint32_t>(number);
    } else if (word == "b4" || word == "b5" || word == "handler") {
      if (!one(0, 255)) return false;
      (word == "b4" ? p.b4 : word == "b5" ? p.b5 : p.handler) = static_cast<std::uint8_t>(number);
    } else if (word == "data") {
      // Text and data share one slot in the record, chosen by has_text, so the record has no room
      // for both.
      if (p.has_text) return Fail(line.number, "an option has either 'text' or 'data'");
      if (!one(INT32_MIN, 0xFFFFFFFFll)) return false;
      p.data = static_cast<std::uint32_t>(number);
    } else if (word == "text") {
      if (p.data != 0) return Fail(line.number, "an option has either 'text' or 'data'");
      if (args != 1 || !line.tokens[1].quoted) return Fail(line.number, "expected text \"...\"");
      std::string message;
      // Text is converted to Windows-1252 here, so p.text holds the bytes as they are stored;
      // FormatNode converts them back.
      if (!textsrc::Utf8ToCp1252(line.tokens[1].text, &p.text, &message)) return Fail(line.number, message);
      // A zero byte would end the stored string early, and the reader would take the rest for
      // extra bytes.
      if (p.text.find('\0') != std::string::npos || textsrc::HasControlBytes(p.text)) {
        return Fail(line.number, "control character in text");
      }
      p.has_text = true;
    } else if (word == "bytes" || word == "u16" || word == "u32") {
      if (args == 0) return Fail(line.number, "'" + word + "' needs values");
      const int width = word == "bytes" ? 1 : word == "u16" ? 2 : 4;
      const std::int64_t max = width == 1 ? 0xFF : width == 2 ? 0xFFFF : 0xFFFFFFFFll;
      const std::int64_t min = width == 1 ? -128 : width == 2 ? -32768 : INT32_MIN;
      for (std::size_t t = 1; t < line.tokens.size(); ++t) {
        if (!Number(line, line.tokens[t], min, max, &number)) return false;
        // Low byte first: u16 258 becomes 2, 1, and u16 -2 becomes 254, 255. Casting to unsigned
        // keeps the wrapped bits of a negative number for the shift.
        for (int b = 0; b < width; ++b) p.extra.push_back(static_cast<std::uint8_t>(std::uint64_t(number) >> (8 * b)));
      }
    } else {
      return Fail(line.number, "expected a payload line (value, b4, b5, handler, text, data, bytes, u16, u32)");
    }
    return true;
  }

  std::string_view file_name_;
  const std::optional<std::set<int>>& handlers_;
  std::vector<Line> lines_;
  std::size_t pos_ = 0;
  std::string error_;
};

// ---------------------------------------------------------------------------
// Layout.

class Writer {
 public:
  explicit Writer(std::string_view file_name) : file_name_(file_name) {}

  // Appends a node as a four-byte header, its option records, its decision records and then the
  // child nodes. options adds up the options of the node and of everything below it. The one-byte
  // counts in the header assume at most 255 entries of a kind, as ParseNode ensures.
  bool Node(const QspNode& node, std::vector<std::uint8_t>* out, std::size_t* options) {
    // An index and not a pointer, because appending may move the vector's storage.
    const std::size_t start = out->size();
    core::ByteWriter header;
    header.U8(static_cast<std::uint8_t>(node.options.size()));
    header.U8(static_cast<std::uint8_t>(node.decisions.size()));
    header.U16(0);
    Append(out, header.bytes());
    for (const QspOption& option : node.options) {
      if (!Option(option, out)) return false;
    }
    *options += node.options.size();
    // Measured from the node's start and patched into the zero written above. A node without
    // options gives 4, and one with a single 16-byte option gives 20.
    const std::size_t decisions_offset = out->size() - start;
    if (decisions_offset > 0xFFFF) return Fail(node.line, "options of this node exceed 65535 bytes");
    (*out)[start + 2] = static_cast<std::uint8_t>(decisions_offset);
    (*out)[start + 3] = static_cast<std::uint8_t>(decisions_offset >> 8);
    const std::size_t records = out->size();
    // The decision records are reserved together before a branch is written, since the reader
    // steps from one record to the next. The zero fill doubles as the mark for a missing branch.
    out->resize(out->size() + 8 * node.decisions.size(), 0);
    for (std::size_t i = 0; i < node.decisions.size(); ++i) {
      const QspDecision& decision = node.decisions[i];
      const std::size_t record = records + 8 * i;
      Put16(out, record, 8);
      Put16(out, record + 2, decision.id);
      const std::unique_ptr<QspNode>* branches[2] = {&decision.yes, &decision.no};
      for (int b = 0; b < 2; ++b) {
        if (!*branches[b]) continue;
        // Counted from the decision record and not from the node. With one decision, the yes node
        // sits at offset 8 and, if it is empty and so takes four bytes, the no node at 12. The
        // offset is at least 8, which leaves 0 free to mean no branch.
        const std::size_t offset = out->size() - record;
        if (offset > 0xFFFF) return Fail(decision.line, "branch lies more than 65535 bytes past its decision");
        Put16(out, record + 4 + 2 * b, static_cast<std::uint16_t>(offset));
        if (!Node(**branches[b], out, options)) return false;
      }
    }
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool Fail(int line, const std::string& message) {
    error_ = std::string(file_name_) + ":" + std::to_string(line) + ": " + message;
    return false;
  }
  static void Append(std::vector<std::uint8_t>* out, const std::vector<std::uint8_t>& bytes) {
    out->insert(out->end(), bytes.begin(), bytes.end());
  }
  static void Put16(std::vector<std::uint8_t>* out, std::size_t at, std::uint16_t v) {
    (*out)[at] = static_cast<std::uint8_t>(v);
    (*out)[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }

  // Builds the record apart from the output because its size comes first but is known last. The
  // order is header, extended block, key, index lists, payload and extra bytes.
  bool Option(const QspOption& option, std::vector<std::uint8_t>* out) {
    core::ByteWriter w;
    std::uint8_t flags = 0;
    if (option.limited) flags |= kLimited;
    if (option.once) flags |= kOnce;
    if (option.keyed) flags |= kKeyed;
    if (option.extended) flags |= kExtended;
    w.U16(0);
    w.U8(flags);
    w.U8(0);
    if (option.extended) {
      w.U8(option.weight);
      w.U8(option.max_uses);
      w.U8(static_cast<std::uint8_t>(option.requires_list.size()));
      w.U8(static_cast<std::uint8_t>(option.excludes_list.size()));
    }
    if (option.keyed) w.U32(option.key);
    if (option.extended) {
      for (const auto* list : {&option.requires_list, &option.excludes_list}) {
        for (std::uint16_t index : *list) w.U16(index);
        // Each list is filled to a multiple of four by itself: three indexes take six bytes and
        // two zeros.
        w.Zeros(Pad4(2 * list->size()) - 2 * list->size());
      }
    }
    const QspPayload& p = option.payload;
    w.U32(p.value);
    w.U8(p.b4);
    w.U8(p.b5);
    w.U8(p.handler);
    w.U8(p.has_text ? 1 : 0);
    if (p.has_text) {
      w.CString(p.text);
    } else {
      w.U32(p.data);
    }
    w.Bytes(p.extra.data(), p.extra.size());
    // With no extended block or key, the text 'hello' ends at 4 + 8 + 6 = 18 bytes and the record
    // is filled to 20. Padded sizes are multiples of four, so 65532 is the largest that fits.
    w.Zeros(Pad4(w.size()) - w.size());
    if (w.size() > 0xFFFF) return Fail(option.line, "option record exceeds 65535 bytes");
    std::vector<std::uint8_t> bytes = w.Take();
    bytes[0] = static_cast<std::uint8_t>(bytes.size());
    bytes[1] = static_cast<std::uint8_t>(bytes.size() >> 8);
    Append(out, bytes);
    return true;
  }

  std::string_view file_name_;
  std::string error_;
};

// ---------------------------------------------------------------------------
// Reading a script back for --dump.

class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  // Walks the sections by their size fields. What lies after the last one, such as the scratch
  // room WriteQspScript adds, is not looked at.
  bool Run(QspScript* script, std::string* error) {
    core::ByteReader r(bytes_.data(), bytes_.size());
    std::uint8_t magic[4];
    r.Bytes(magic, 4);
    const std::uint32_t version = r.U32();
    const std::int32_t count = r.I32();
    if (!r.ok() || std::memcmp(magic, "QSP\0", 4) != 0) return Fail(0, "not a qSP script", error);
    if (version != qSP_kVersion) return Fail(4, "wrong version", error);
    if (count <= 0) return Fail(8, "no sections", error);
    std::size_t offset = 12;
    for (std::int32_t s = 0; s < count; ++s) {
      core::ByteReader h(bytes_.data(), bytes_.size());
      h.Seek(offset);
      const std::uint32_t size = h.U32();
      const std::uint32_t id = h.U32();
      // Twelve bytes are the section's size and id plus one empty node header. offset does not
      // pass the end of the data, since earlier sizes were checked the same way, so the
      // subtraction cannot wrap.
      if (!h.ok() || size < 12 || size > bytes_.size() - offset) return Fail(offset, "bad section", error);
      QspSection section;
      section.id = id;
      end_ = offset + size;
      // A node takes at least four bytes, so separate nodes number at most size / 4. Branch
      // offsets may lead to the same bytes again, and this cap ends such a walk; a 12-byte section
      // allows 4 visits.
      budget_ = size / 4 + 1;
      if (!Node(offset + 8, 0, &section.root)) return Fail(failed_, "bad record", error);
      script->sections.push_back(std::move(section));
      offset = end_;
    }
    return true;
  }

 private:
  bool Fail(std::size_t offset, const std::string& message, std::string* error) {
    *error = message + " at offset " + std::to_string(offset);
    return false;
  }
  bool Bad(std::size_t offset) {
    failed_ = offset;
    return false;
  }
  // Gives a reader confined to length bytes inside the current section, or one already failed, so
  // callers test ok() after reading. The comparison avoids offset + length, which could wrap.
  core::ByteReader At(std::size_t offset, std::size_t length) const {
    if (offset > end_ || length > end_ - offset) {
      core::ByteReader failed;
      failed.Fail();
      return failed;
    }
    return core::ByteReader(bytes_.data() + offset, length);
  }

  bool Node(std::size_t at, int depth, QspNode* node) {
    if (depth > qSP_kMaxDepth || budget_-- == 0) return Bad(at);
    core::ByteReader h = At(at, 4);
    const int options = h.U8();
    const int decisions = h.U8();
    const std::size_t decision_offset = h.U16();
    if (!h.ok()) return Bad(at);
    std::size_t option = at + 4;
    for (int i = 0; i < options; ++i) {
      core::ByteReader sizer = At(option, 2);
      const std::size_t size = sizer.U16();
      if (!sizer.ok() || size < 4) return Bad(option);
      QspOption parsed;
      if (!Option(At(option, size), options, &parsed)) return Bad(option);
      node->options.push_back(std::move(parsed));
      option += size;
    }
    std::size_t record = at + decision_offset;
    for (int i = 0; i < decisions; ++i) {
      core::ByteReader r = At(record, 8);
      const std::uint16_t size = r.U16();
      QspDecision decision;
      decision.id = r.U16();
      const std::uint16_t branches[2] = {r.U16(), r.U16()};
      if (!r.ok() || size < 8) return Bad(record);
      for (int b = 0; b < 2; ++b) {
        if (branches[b] == 0) continue;
        auto& child = b == 0 ? decision.yes : decision.no;
        child = std::make_unique<QspNode>();
        // There is no call to Bad here, as failed_ already holds the offset where the child
        // failed.
        if (!Node(record + branches[b], depth + 1, child.get())) return false;
      }
      node->decisions.push_back(std::move(decision));
      record += size;
    }
    return true;
  }

  static bool Option(core::ByteReader r, int option_count, QspOption* option) {
    const std::size_t size = r.U16();
    const std::uint8_t flags = r.U8();
    r.U8();  // use count
    // Unknown bits are refused, and so is kLimited without kExtended, because the use limit is
    // stored in the extended block.
    if ((flags & ~(kLimited | kOnce | kKeyed | kExtended)) || ((flags & kLimited) && !(flags & kExtended))) {
      return false;
    }
    option->once = flags & kOnce;
    option->limited = flags & kLimited;
    option->extended = flags & kExtended;
    option->keyed = flags & kKeyed;
    std::size_t requires_count = 0, excludes_count = 0;
    if (option->extended) {
      option->weight = r.U8();
      option->max_uses = r.U8();
      requires_count = r.U8();
      excludes_count = r.U8();
    }
    if (option->keyed) option->key = r.U32();
    if (option->extended) {
      for (auto [list, n] : {std::pair{&option->requires_list, requires_count},
                             std::pair{&option->excludes_list, excludes_count}}) {
        for (std::size_t i = 0; i < n; ++i) {
          list->push_back(r.U16());
          if (list->back() >= option_count) return false;
        }
        r.Skip(Pad4(2 * n) - 2 * n);
      }
    }
    const std::size_t payload_start = r.offset();
    QspPayload& p = option->payload;
    p.value = r.U32();
    p.b4 = r.U8();
    p.b5 = r.U8();
    p.handler = r.U8();
    p.has_text = r.U8() != 0;
    if (p.has_text) {
      p.text = r.CString();
    } else {
      p.data = r.U32();
    }
    if (!r.ok()) return false;
    const std::size_t prefix = r.offset();
    std::span<const std::uint8_t> rest = r.View(r.remaining());
    p.extra.assign(rest.begin(), rest.end());
    // Trailing zeros that the record's padding would restore are not fields.
    while (!p.extra.empty() && p.extra.back() == 0 && Pad4(prefix + p.extra.size() - 1) == size) {
      // The record does not say how many of its last zeros were fields, so those the writer would
      // add again are removed. With a prefix of 16 and a size of 20, extra bytes 5 0 0 0 shrink to
      // 5, while 0 0 0 0 shrink to a single 0, without which the record would come out at 16.
      p.extra.pop_back();
    }
    (void)payload_start;
    return r.ok();
  }

  const std::vector<std::uint8_t>& bytes_;
  std::size_t end_ = 0;
  std::size_t budget_ = 0;
  std::size_t failed_ = 0;
};

// ---------------------------------------------------------------------------
// Canonical source.

void FormatNode(const QspNode& node, int indent, std::string* out) {
  const std::string pad(std::size_t(indent), ' ');
  // Options are printed before decisions, whatever their mix in the source was. Labels are not
  // printed, and references appear as indexes.
  for (const QspOption& o : node.options) {
    std::string line = pad + "option";
    if (o.once) line += " once";
    if (o.limited) line += " limited";
    if (o.keyed) line += " key=" + std::to_string(o.key);
    // Both are printed even at their defaults, as either one makes the parser set extended again
    // and 'limited' needs max.
    if (o.extended) line += " weight=" + std::to_string(o.weight) + " max=" + std::to_string(o.max_uses);
    for (auto [name, list] : {std::pair{" requires=", &o.requires_list}, std::pair{" excludes=", &o.excludes_list}}) {
      if (list->empty()) continue;
      line += name;
      for (std::size_t i = 0; i < list->size(); ++i) line += (i ? "," : "") + std::to_string((*list)[i]);
    }
    *out += line + "\n";
    const std::string inner = pad + "  ";
    const QspPayload& p = o.payload;
    if (p.value) *out += inner + "value " + std::to_string(p.value) + "\n";
    if (p.b4) *out += inner + "b4 " + std::to_string(p.b4) + "\n";
    if (p.b5) *out += inner + "b5 " + std::to_string(p.b5) + "\n";
    *out += inner + "handler " + std::to_string(p.handler) + "\n";
    if (p.has_text) {
      std::string utf8;
      if (!textsrc::Cp1252ToUtf8(p.text, &utf8)) utf8 = p.text;
      *out += inner + "text " + textsrc::Quote(utf8) + "\n";
    } else if (p.data) {
      *out += inner + "data " + std::to_string(p.data) + "\n";
    }
    if (!p.extra.empty()) {
      *out += inner + "bytes";
      // Fields written as u16 or u32 come back as single bytes: u16 258 prints as 2 1.
      for (std::uint8_t b : p.extra) *out += " " + std::to_string(b);
      *out += "\n";
    }
  }
  for (const QspDecision& d : node.decisions) {
    *out += pad + "decision " + std::to_string(d.id) + "\n";
    if (d.yes) {
      *out += pad + "  yes:\n";
      // The label stands two columns in and the child four, since ParseNode takes only lines
      // deeper than the label.
      FormatNode(*d.yes, indent + 4, out);
    }
    if (d.no) {
      *out += pad + "  no:\n";
      FormatNode(*d.no, indent + 4, out);
    }
  }
}

}  // namespace

// Clears script first. After a failure it may hold the sections finished before the bad line, so
// its contents count only when true is returned.
bool ParseQspSource(std::string_view source, std::string_view file_name,
                    const std::optional<std::set<int>>& handlers, QspScript* script,
                    std::string* error) {
  script->sections.clear();
  Parser parser(file_name, handlers);
  if (!parser.Run(source, script)) {
    *error = parser.error();
    return false;
  }
  return true;
}

bool WriteQspScript(const QspScript& script, std::string_view file_name,
                    std::vector<std::uint8_t>* bytes, std::string* error) {
  bytes->clear();
  core::ByteWriter header;
  header.Bytes("QSP\0", 4);
  header.U32(qSP_kVersion);
  header.I32(static_cast<std::int32_t>(script.sections.size()));
  *bytes = header.Take();
  Writer writer(file_name);
  std::size_t largest = 0;
  for (const QspSection& section : script.sections) {
    const std::size_t start = bytes->size();
    bytes->resize(start + 8, 0);
    std::size_t options = 0;
    if (!writer.Node(section.root, bytes, &options)) {
      *error = writer.error();
      return false;
    }
    // The size covers these eight bytes too, as Reader::Run expects: a section with an empty root
    // node has size 12.
    const std::uint32_t size = static_cast<std::uint32_t>(bytes->size() - start);
    for (int i = 0; i < 4; ++i) {
      (*bytes)[start + i] = static_cast<std::uint8_t>(size >> (8 * i));
      (*bytes)[start + 4 + i] = static_cast<std::uint8_t>(section.id >> (8 * i));
    }
    // Options are counted per section, so the room added below fits the largest one: 5 options
    // give 40 zero bytes.
    largest = std::max(largest, options);
  }
  // Scratch room for the candidates of one call, kept for readers that use it.
  bytes->resize(bytes->size() + 8 * largest, 0);
  return true;
}

bool ReadQspScript(const std::vector<std::uint8_t>& bytes, QspScript* script, std::string* error) {
  script->sections.clear();
  Reader reader(bytes);
  return reader.Run(script, error);
}

// The root's entries get indent 2, as a line in column one would end the section.
std::string FormatQspSource(const QspScript& script) {
  std::string out;
  for (const QspSection& section : script.sections) {
    out += "section " + std::to_string(section.id) + "\n";
    FormatNode(section.root, 2, &out);
  }
  return out;
}

}  // namespace qspc
