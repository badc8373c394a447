// scrc's compiler: screen source -> compiled screen file. Three passes: the parser
// expands includes, macros and symbol files into statements; a first encoding pass
// checks every value and collects the load-time references between objects; the
// statements are put in a stable topological order of those references, get their ids,
// and are encoded for real.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <set>

#include "core/byte_io.h"
#include "gui/screen_format.h"
#include "gui/screen_properties.h"
#include "opal3d/names.h"
#include "screen/screen_lexer.h"
#include "screen/screen_names.h"
#include "screen/screen_source.h"
#include "textsrc/text_source.h"

namespace screen {

namespace {

using gui::RecordLayout;
using gui::RecordSchema;

// One limit for includes and macro calls together, since both pass depth + 1 to ParseTokens. It is
// also what stops a macro that calls itself, because CallMacro has no check of its own for that.
constexpr int kMaxDepth = 16;
// The id that "none" stands for, and the default of a two-byte object or widget field left out of
// the source.
constexpr std::uint16_t kNone = 0xFFFF;

// One key of a statement with the tokens that follow it. Tokens are kept unevaluated because
// object ids are known only after Build has ordered the statements.
struct Item {
  Token key;
  std::vector<Token> values;
};

// Selects the encoder: kRecord goes through the schema in EncodeRecord, kGeneric through the typed
// values of EncodeGeneric, kLink writes two object ids, and kRaw copies its bytes without adding a
// header.
enum class StatementKind : std::uint8_t { kRecord, kGeneric, kLink, kRaw };

// A parsed statement, encoded two or three times by Build. Its position in statements_ is its
// identity in the dependency sets, so entries are appended and not moved around; the output order
// is a separate list of indices.
struct Statement {
  StatementKind kind = StatementKind::kRecord;
  const RecordSchema* schema = nullptr;  // record statements; generic ones of a listed type
  std::uint16_t type = 0;
  std::string name;
  // False for the "#n" names that Add makes up and for built-in curves, which keeps the first loop
  // of Build from entering them in names_.
  bool named = false;
  bool inactive = false;
  std::vector<Item> items;
  std::string where;
  // How many consecutive object ids the record takes. With 2, the second one is first_id + 1 and
  // can be written as "name.table" in the source.
  int ids = 0;
  // A negative value means the measured length is written; otherwise this number goes into the
  // header whatever the record's real size.
  std::int64_t length_override = -1;
  // Source position as a sort key. Statements get odd numbers, which leaves an even one free
  // before each for a built-in curve.
  std::int64_t order = 0;
  std::vector<std::uint16_t> curve_words;  // a built-in curve made by the compiler
  // Set when ordered.
  std::uint16_t first_id = 0;
};

// The body is kept as tokens without its braces, and is parsed again at each call once the
// arguments are filled in.
struct Macro {
  std::vector<std::string> params;
  std::vector<Token> body;
  std::string where;
};

// Divides rounding to nearest, halves away from zero, for a positive d. Integer division
// truncates, so the negative case is worked on the positive value: 5 / 2 gives (10 + 2) / 4 = 3,
// and -5 / 2 gives -3.
std::int64_t RoundDiv(std::int64_t n, std::int64_t d) {
  return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
}

// Appends the bytes to out, ignoring white space, so "4a 4B" gives 0x4A 0x4B. Whitespace may even
// split a pair, since digits are gathered first. An odd digit count fails before anything is
// written; a bad digit fails with the earlier bytes already in out. Empty text succeeds with no
// bytes.
bool ParseHex(const std::string& text, std::vector<std::uint8_t>* out) {
  std::string digits;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
  if (digits.size() % 2) return false;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    auto nibble = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int hi = nibble(digits[i]), lo = nibble(digits[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return true;
}

// Holds the state of one compilation. Parsing fills statements_ and reports mistakes into the
// result without stopping at the first; Build then runs only if there were none. Encode serves
// both to discover references and to write the bytes, so a value is checked by the same code that
// stores it.
class Compiler {
 public:
  // Keeps references to both arguments, so they must outlive the object; CompileScreen meets this
  // by using a temporary.
  Compiler(const CompileOptions& options, CompileResult* result) : options_(options), result_(*result) {}

  void Run(const std::string& text, const std::string& path) {
    // The caller's table goes in first, then the files from the options, and "use" statements add
    // theirs during parsing, so a symbol file is loaded before the statements after it are
    // encoded.
    if (options_.symbols) result_.symbols.Merge(*options_.symbols);
    for (const std::string& file : options_.symbol_files) LoadSymbols(file, "");
    std::vector<Token> tokens;
    std::string error;
    if (!Tokenise(text, path, &tokens, &error)) return Error(error);
    // The main file goes on the stack of open files too, so an include that leads back to it is
    // caught.
    files_.push_back(std::filesystem::absolute(path).lexically_normal().string());
    ParseTokens(tokens, path, 0);
    if (!result_.ok()) return;
    Build();
  }

 private:
  // ---- Parsing --------------------------------------------------------------------

  void Error(const std::string& message) { result_.errors.push_back(message); }
  void ErrorAt(const Token& t, const std::string& message) { Error(t.where + ": " + message); }
  void WarnAt(const std::string& where, const std::string& message) {
    result_.warnings.push_back(where + ": warning: " + message);
  }

  // Tries the including file's directory, then the include directories in order, then the name as
  // given, which is relative to the working directory. An absolute name replaces the directory it
  // is joined to. Returns an empty string when no candidate is a regular file.
  std::string Resolve(const std::string& name, const std::string& from) {
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates;
    if (!from.empty()) candidates.push_back(fs::path(from).parent_path() / name);
    for (const std::string& dir : options_.include_dirs) candidates.push_back(fs::path(dir) / name);
    candidates.push_back(name);
    for (const fs::path& p : candidates) {
      // The error_code overload makes a path that cannot be examined count as not found instead of
      // throwing.
      std::error_code ec;
      if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
  }

  // Files named in the options come with an empty from and no token, so their errors carry no
  // source position; a "use" statement passes both.
  void LoadSymbols(const std::string& name, const std::string& from, const Token* at = nullptr) {
    const std::string path = Resolve(name, from);
    if (path.empty()) {
      const std::string message = "symbol file \"" + name + "\" not found";
      return at ? ErrorAt(*at, message) : Error(message);
    }
    result_.symbols.Load(path, &result_.errors);
  }

  // The tokens of one statement: up to the line end outside braces.
  static std::size_t StatementEnd(const std::vector<Token>& t, std::size_t i) {
    int depth = 0;
    for (; i < t.size(); ++i) {
      if (t[i].kind == Tok::kOpen) ++depth;
      if (t[i].kind == Tok::kClose) --depth;
      // Testing for <= 0 rather than == 0 lets a line with a stray closing brace still end at its
      // newline, instead of swallowing the statements below it.
      if (t[i].kind == Tok::kNewline && depth <= 0) return i;
    }
    return t.size();
  }

  // Cuts the tokens into statements and runs them one at a time, so a macro or symbol file takes
  // effect for what follows it. Newlines are skipped first, which guarantees that ParseStatement
  // gets at least one token and may read s[0].
  void ParseTokens(const std::vector<Token>& t, const std::string& path, int depth) {
    std::size_t i = 0;
    while (i < t.size()) {
      if (t[i].kind == Tok::kNewline) {
        ++i;
        continue;
      }
      const std::size_t end = StatementEnd(t, i);
      std::vector<Token> s(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
      ParseStatement(s, path, depth);
    }
  }

  // The count n includes the keyword itself, so 2 means one value and 3 means two.
  bool Expect(const std::vector<Token>& s, std::size_t n, const char* what) {
    if (s.size() == n) return true;
    ErrorAt(s[0], std::string("\"") + s[0].text + "\" takes " + what);
    return false;
  }

  // Dispatches on the first word. The reserved words are tested first, so a macro with one of
  // those names cannot be called. Macros come before the record keywords but need a following "(",
  // so a macro may share a keyword's name and the plain statement still works.
  void ParseStatement(const std::vector<Token>& s, const std::string& path, int depth) {
    const Token& head = s[0];
    if (head.kind != Tok::kName) return ErrorAt(head, "a statement starts with a name");
    const std::string& word = head.text;
    if (word == "use" || word == "include") {
      if (s.size() != 2 || s[1].kind != Tok::kString) return ErrorAt(head, word + " takes one quoted file name");
      if (word == "use") return LoadSymbols(s[1].text, path, &head);
      return Include(s[1], path, depth);
    }
    if (word == "macro") return DefineMacro(s);
    if (word == "version") {
      if (!Expect(s, 2, "a number or none")) return;
      if (s[1].kind == Tok::kName && s[1].text == "none") {
        version_.reset();
      } else if (s[1].kind == Tok::kNumber && s[1].number >= 0 && s[1].number <= 0xFFFF) {
        version_ = static_cast<std::uint16_t>(s[1].number);
      } else {
        return ErrorAt(s[1], "a version is a number from 0 to 65535, or none");
      }
      // Kept for the version record, which Build writes itself and which has no Statement to hold
      // a position.
      version_where_ = head.where;
      return;
    }
    // These replace the two header words of the file. A later statement overrides an earlier one,
    // and without them Build uses its computed count and zero flags.
    if (word == "count" || word == "flags") {
      if (!Expect(s, 2, "a number")) return;
      if (s[1].kind != Tok::kNumber || s[1].number < 0 || s[1].number > 0xFFFF)
        return ErrorAt(s[1], word + " is a number from 0 to 65535");
      (word == "count" ? count_ : flags_) = static_cast<std::uint16_t>(s[1].number);
      return;
    }
    if (word == "raw") {
      if (s.size() != 2 || s[1].kind != Tok::kString) return ErrorAt(head, "raw takes one quoted hex text");
      Statement st;
      st.kind = StatementKind::kRaw;
      st.where = head.where;
      // The hex token is stored as the item's key, since raw has no key word; Encode reads it from
      // there and checks the digits.
      st.items.push_back({s[1], {}});
      return Add(std::move(st));
    }
    if (word == "link") {
      if (!Expect(s, 3, "a parent and a child")) return;
      Statement st;
      st.kind = StatementKind::kLink;
      st.schema = gui::FindRecordSchema(gui::kRecLink);
      st.type = gui::kRecLink;
      st.ids = 1;
      st.where = head.where;
      // Each end is stored as key and value alike, so that Encode can read values[0] as it does
      // for other statements.
      st.items.push_back({s[1], {s[1]}});
      st.items.push_back({s[2], {s[2]}});
      return Add(std::move(st));
    }
    if (s.size() >= 2 && s[1].kind == Tok::kLParen && macros_.count(word)) return CallMacro(s, path, depth);
    if (word == "record") return ParseGeneric(s);
    const RecordSchema* schema = gui::FindRecordSchema(word.c_str());
    // Version and link have their own forms above, so their schemas are refused here.
    if (!schema || schema->type == gui::kRecVersion || schema->type == gui::kRecLink)
      return ErrorAt(head, "unknown statement \"" + word + "\"");
    Statement st;
    st.schema = schema;
    st.type = schema->type;
    st.ids = schema->ids;
    st.where = head.where;
    ParseBody(s, 1, &st);
    Add(std::move(st));
  }

  // Gives the statement its sort key and, if it has none, a made-up name. The third statement,
  // added when two exist, gets order 5 and the name "#2".
  void Add(Statement st) {
    st.order = static_cast<std::int64_t>(statements_.size()) * 2 + 1;
    if (st.name.empty()) st.name = "#" + std::to_string(statements_.size());
    statements_.push_back(std::move(st));
  }

  // files_ is a stack of the files now open, pushed before parsing and popped after it. A file may
  // therefore be included twice in a row, but not from within itself.
  void Include(const Token& file, const std::string& from, int depth) {
    if (depth >= kMaxDepth) return ErrorAt(file, "includes nest too deep");
    const std::string path = Resolve(file.text, from);
    if (path.empty()) return ErrorAt(file, "include \"" + file.text + "\" not found");
    // Compares absolute, normalised paths so that different spellings, such as "a.scr" and
    // "sub/../a.scr", count as the same file. Symbolic links are not resolved.
    const std::string key = std::filesystem::absolute(path).lexically_normal().string();
    if (std::find(files_.begin(), files_.end(), key) != files_.end())
      return ErrorAt(file, "\"" + file.text + "\" includes itself");
    std::string text, error;
    if (!textsrc::ReadFile(path, &text, &error)) return ErrorAt(file, error);
    std::vector<Token> tokens;
    if (!Tokenise(text, path, &tokens, &error)) return Error(error);
    files_.push_back(key);
    ParseTokens(tokens, path, depth + 1);
    files_.pop_back();
  }

  void DefineMacro(const std::vector<Token>& s) {
    // macro NAME ( p, ... ) { body }
    std::size_t i = 1;
    if (i >= s.size() || s[i].kind != Tok::kName) return ErrorAt(s[0], "macro needs a name");
    const std::string name = s[i++].text;
    Macro m;
    m.where = s[0].where;
    if (i >= s.size() || s[i].kind != Tok::kLParen) return ErrorAt(s[0], "macro " + name + " needs ( parameters )");
    for (++i; i < s.size() && s[i].kind != Tok::kRParen; ++i) {
      // Commas are merely skipped, so they are optional between parameters, and likewise between
      // arguments in CallMacro.
      if (s[i].kind == Tok::kComma) continue;
      if (s[i].kind != Tok::kName) return ErrorAt(s[i], "a macro parameter is a name");
      m.params.push_back(s[i].text);
    }
    ++i;
    // The closing brace must be the last token of the statement, because the body is taken as
    // everything between the two braces.
    if (i >= s.size() || s[i].kind != Tok::kOpen || s.back().kind != Tok::kClose)
      return ErrorAt(s[0], "macro " + name + " needs a { body }");
    m.body.assign(s.begin() + static_cast<std::ptrdiff_t>(i + 1), s.end() - 1);
    m.body.push_back(Token{Tok::kNewline, "", 0, "", s.back().where});
    // A second definition replaces the first for the calls after it. A call placed before any
    // definition finds no macro and is treated as an ordinary statement.
    macros_[name] = std::move(m);
  }

  // Expands a copy of the body and parses it as if it stood at the call. Errors in the expansion
  // carry both the line in the body and the place of the call.
  void CallMacro(const std::vector<Token>& s, const std::string& path, int depth) {
    if (depth >= kMaxDepth) return ErrorAt(s[0], "macros nest too deep");
    const Macro& m = macros_.at(s[0].text);
    std::vector<Token> args;
    std::size_t i = 2;
    for (; i < s.size() && s[i].kind != Tok::kRParen; ++i)
      if (s[i].kind != Tok::kComma) args.push_back(s[i]);
    // The ")" has to be the last token. When it is missing, i stops at the end of the tokens and
    // the same test reports it.
    if (i + 1 != s.size()) return ErrorAt(s[0], "text after the macro call");
    if (args.size() != m.params.size())
      return ErrorAt(s[0], s[0].text + " takes " + std::to_string(m.params.size()) + " arguments, not " +
                               std::to_string(args.size()));
    std::vector<Token> body = m.body;
    for (Token& t : body) {
      t.where += " (in " + s[0].text + " at " + s[0].where + ")";
      if (t.kind != Tok::kName && t.kind != Tok::kString) continue;
      for (std::size_t p = 0; p < m.params.size(); ++p) {
        const std::string key = "$" + m.params[p];
        // A token that is exactly the parameter becomes the argument token, with its kind and
        // number, so that 120 passed for $w is usable as a number. The body's position is kept for
        // error messages.
        if (t.kind == Tok::kName && t.text == key) {
          const std::string where = t.where;
          t = args[p];
          t.where = where;
          break;
        }
        // Inside a longer name or a quoted text the argument's text is pasted in: with n = 3,
        // "item_$n" becomes "item_3". The search resumes after the inserted text, so an argument
        // containing the same "$n" cannot loop forever.
        for (std::size_t at = t.text.find(key); at != std::string::npos; at = t.text.find(key, at)) {
          t.text.replace(at, key.size(), args[p].text);
          at += args[p].text.size();
        }
      }
    }
    // Passes the path of the calling file, so an include or use inside a macro body is looked up
    // beside the caller.
    ParseTokens(body, path, depth + 1);
  }

  // Value count of a key of the statement; -1 for a list (to the line end or next key).
  int Arity(const Statement& st, const std::string& key, const std::vector<Token>& s, std::size_t next) {
    if (st.kind == StatementKind::kGeneric) {
      if (key == "u8" || key == "u16" || key == "u32" || key == "text" || key == "hex" || key == "ids" ||
          key == "length")
        return 1;
      return -2;
    }
    const RecordSchema& schema = *st.schema;
    for (const gui::RecordField& f : schema.fields)
      if (key == f.name) return 1;
    // The layout decides which key, if any, starts a list of values.
    if (const char* list = ListKey(schema.layout); list && key == list) return -1;
    if (schema.layout == RecordLayout::kTextBlock && key == "text") return 1;
    if (schema.layout == RecordLayout::kMessagePairs && key == "pair") return 2;
    if (schema.layout == RecordLayout::kPropertyRows) {
      if (key == "targets") return -1;
      if (key == "row") {
        // A row's length depends on the property, which is looked up among the items read so far,
        // so "property" has to come before the rows. The high half of a 32-bit argument is not
        // counted, because the source gives such a value as one token and EncodeTable writes both
        // words.
        const std::uint16_t property = TableProperty(st);
        const gui::PropertyDescriptor d = gui::DescribeProperty(property);
        int n = 0;
        for (int a = 0; a < d.arg_count; ++a)
          if (d.args[a] != gui::kArgHigh32 && d.args[a] != gui::kArgReadHigh) ++n;
        return n;
      }
    }
    if (gui::HasProperties(schema.layout)) {
      if (key == "size") return 2;
      if (key == "prop") {
        // Looks ahead at the property number to learn how many stored words follow it. With 2
        // stored words the key takes 3 values, the number included. An id given by name has no
        // number yet, so it takes no further values.
        if (next < s.size() && s[next].kind == Tok::kNumber)
          return 1 + gui::DescribeProperty(static_cast<std::uint16_t>(s[next].number)).stored;
        return 1;
      }
      if (const PropName* p = FindPropName(key)) {
        switch (p->kind) {
          case PropKind::kPos:
            return 2;
          case PropKind::kColour:
            return 3;
          case PropKind::kCorners:
            return 4;
          default:
            return 1;
        }
      }
    }
    return -2;  // not a key
  }

  // The property a table statement names so far (0 when not yet).
  std::uint16_t TableProperty(const Statement& st) {
    // Skips property items that resolve to nothing and returns the first that does. Numbers are
    // masked to the id bits, names go through the property table.
    for (const Item& item : st.items) {
      if (item.key.text != "property" || item.values.empty()) continue;
      const Token& v = item.values[0];
      if (v.kind == Tok::kNumber) return static_cast<std::uint16_t>(v.number & gui::kPropIdMask);
      if (const PropName* p = FindPropName(v.text)) return p->id;
    }
    return 0;
  }

  void ParseBody(const std::vector<Token>& s, std::size_t i, Statement* st) {
    // Optional name, then "inactive".
    if (i < s.size() && s[i].kind == Tok::kName && s[i].text != "inactive" &&
        Arity(*st, s[i].text, s, i + 1) == -2) {
      // The first word is the object's name unless it is a key of this statement, so a word that
      // is a key cannot be used as a name here.
      st->name = s[i].text;
      st->named = true;
      ++i;
    }
    while (i < s.size()) {
      const Token& t = s[i];
      // Braces and newlines only separate keys, so a body can be written on one line or over
      // several with the same result.
      if (t.kind == Tok::kOpen || t.kind == Tok::kClose || t.kind == Tok::kNewline) {
        ++i;
        continue;
      }
      if (t.kind != Tok::kName) return ErrorAt(t, "expected a key, found \"" + t.text + "\"");
      if (t.text == "inactive") {
        st->inactive = true;
        ++i;
        continue;
      }
      const int arity = Arity(*st, t.text, s, i + 1);
      if (arity == -2) return ErrorAt(t, "\"" + t.text + "\" is not a key of " + KeywordOf(*st));
      Item item{t, {}};
      ++i;
      if (arity >= 0) {
        for (int k = 0; k < arity; ++k, ++i) {
          // A key with a fixed number of values must have them all on its own line; a line end or
          // brace before the last is an error.
          if (i >= s.size() || s[i].kind == Tok::kNewline || s[i].kind == Tok::kOpen || s[i].kind == Tok::kClose)
            return ErrorAt(t, "\"" + t.text + "\" takes " + std::to_string(arity) + " values");
          item.values.push_back(s[i]);
        }
      } else {
        // A list runs to the closing brace or the next key, across lines.
        while (i < s.size() && s[i].kind != Tok::kClose && s[i].kind != Tok::kOpen &&
               !(s[i].kind == Tok::kName && (s[i].text == "inactive" || Arity(*st, s[i].text, s, i + 1) != -2))) {
          // Commas and newlines between list values are dropped. The loop condition ends the list
          // at any word that is a key, so an object whose name equals a key of this record cannot
          // be listed by name.
          if (s[i].kind != Tok::kComma && s[i].kind != Tok::kNewline) item.values.push_back(s[i]);
          ++i;
        }
      }
      // The keys ids and length describe the record's framing and are not data, so they set the
      // statement's fields and are kept out of the items that EncodeGeneric writes.
      if (item.key.text == "ids" && st->kind == StatementKind::kGeneric) {
        if (item.values[0].kind != Tok::kNumber || item.values[0].number < 0 || item.values[0].number > 2)
          return ErrorAt(t, "ids is 0, 1 or 2");
        st->ids = static_cast<int>(item.values[0].number);
        continue;
      }
      if (item.key.text == "length" && st->kind == StatementKind::kGeneric) {
        if (item.values[0].kind != Tok::kNumber || item.values[0].number < 0 || item.values[0].number > 0xFFFF)
          return ErrorAt(t, "length is a number from 0 to 65535");
        st->length_override = item.values[0].number;
        continue;
      }
      // Repeated keys are all kept, in source order, which rows and pairs depend on.
      st->items.push_back(std::move(item));
    }
  }

  static std::string KeywordOf(const Statement& st) {
    if (st.kind == StatementKind::kGeneric) return "record";
    return st.schema ? st.schema->keyword : "the statement";
  }

  void ParseGeneric(const std::vector<Token>& s) {
    // Types stop at 32767 because the top bit of the type word is left to the inactive flag that
    // Encode adds.
    if (s.size() < 2 || s[1].kind != Tok::kNumber || s[1].number < 0 || s[1].number > 0x7FFF)
      return ErrorAt(s[0], "record takes a type from 0 to 32767");
    Statement st;
    st.kind = StatementKind::kGeneric;
    st.type = static_cast<std::uint16_t>(s[1].number);
    // Null for a type without a schema. That is allowed here, so code that handles generic
    // statements must test the pointer.
    st.schema = gui::FindRecordSchema(st.type);
    // The default id count for the type, which an "ids" key in the body may replace.
    st.ids = gui::RecordIds(st.type);
    st.where = s[0].where;
    ParseBody(s, 2, &st);
    Add(std::move(st));
  }

  // ---- Values ---------------------------------------------------------------------

  // What a reference must name.
  enum class Want : std::uint8_t { kAnyObject, kFrame, kFont, kTextVariable, kIntVariable, kCurve };

  // Context of one Encode call. collecting is cleared for the final pass alone, so that warnings
  // come out once although each statement is encoded several times.
  struct Pass {
    bool collecting = true;
    std::set<std::size_t> deps;  // statements referenced by name
    std::size_t self = 0;
  };

  // Looks up the full name first, then "name.table", which means the second id of a two-id record
  // and sets second. The pointer refers into statements_ and is invalid once that vector grows.
  const Statement* Named(const std::string& name, bool* second) {
    *second = false;
    auto it = names_.find(name);
    if (it != names_.end()) return &statements_[it->second];
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".table") == 0) {
      it = names_.find(name.substr(0, name.size() - 6));
      if (it != names_.end() && statements_[it->second].ids == 2) {
        *second = true;
        return &statements_[it->second];
      }
    }
    return nullptr;
  }

  // Judges by record type, so a generic record of a matching type is accepted like a keyword
  // statement. For kAnyObject, other records must have a schema that creates an object.
  bool Fits(const Statement& target, Want want) {
    const std::uint16_t type = target.type;
    switch (want) {
      case Want::kFrame:
        return type == gui::kRecFrame || type == gui::kRecFrame2;
      case Want::kFont:
        return type == gui::kRecFont;
      case Want::kTextVariable:
        return type == gui::kRecTextVariable;
      case Want::kIntVariable:
        return type == gui::kRecIntVariable;
      case Want::kCurve:
        return type == gui::kRecCurve;
      case Want::kAnyObject:
        return target.kind == StatementKind::kGeneric || (target.schema && target.schema->creates_object);
    }
    return false;
  }

  static const char* WantName(Want want) {
    switch (want) {
      case Want::kFrame:
        return "a frame";
      case Want::kFont:
        return "a font";
      case Want::kTextVariable:
        return "a text variable node";
      case Want::kIntVariable:
        return "an int variable node";
      case Want::kCurve:
        return "a curve";
      default:
        return "an object";
    }
  }

  // Resolves an object reference and notes it in pass.deps. A number is taken as an id without
  // checking that such an object exists, and adds no dependency. Errors are reported here and give
  // nullopt, so callers need not report again.
  std::optional<std::int64_t> Object(const Token& t, Want want, Pass& pass) {
    if (t.kind == Tok::kNumber) {
      if (t.number < 0 || t.number > 0xFFFF) {
        ErrorAt(t, "object id " + t.text + " is outside 0 to 65535");
        return std::nullopt;
      }
      return t.number;
    }
    if (t.kind == Tok::kName && t.text == "none") return kNone;
    if (t.kind != Tok::kName) {
      ErrorAt(t, "expected an object name");
      return std::nullopt;
    }
    // A curve defined in the source under a built-in name wins, since the built-in is considered
    // only when names_ has no such entry.
    if (want == Want::kCurve && !names_.count(t.text)) {
      std::vector<std::uint16_t> words;
      if (BuiltInCurve(t.text, &words)) return BuiltIn(t.text, pass);
    }
    bool second = false;
    const Statement* target = Named(t.text, &second);
    if (!target) {
      ErrorAt(t, "unknown name \"" + t.text + "\"");
      return std::nullopt;
    }
    // The table id is accepted for any want, as the type test describes the object itself and not
    // its table.
    if (!second && !Fits(*target, want)) {
      ErrorAt(t, "\"" + t.text + "\" is not " + WantName(want));
      return std::nullopt;
    }
    const std::size_t index = static_cast<std::size_t>(target - statements_.data());
    // A reference to itself is left out, because in the ordering a statement that waits for itself
    // could not be placed.
    if (index != pass.self) pass.deps.insert(index);
    // first_id is 0 until Build assigns ids, so earlier passes yield placeholders; their bytes are
    // thrown away and only the dependencies are used.
    return static_cast<std::int64_t>(target->first_id) + (second ? 1 : 0);
  }

  // A built-in curve, made as a curve statement before its first user.
  std::int64_t BuiltIn(const std::string& name, Pass& pass) {
    auto it = builtins_.find(name);
    if (it == builtins_.end()) {
      Statement st;
      st.schema = gui::FindRecordSchema(gui::kRecCurve);
      st.type = gui::kRecCurve;
      st.ids = 1;
      st.name = name;
      // Errors and records of the made curve point at the statement that first used it.
      st.where = statements_[pass.self].where;
      BuiltInCurve(name, &st.curve_words);
      // One below the first user's odd key, so it sorts directly before it: a user with order 5
      // gives the curve 4, after the previous statement's 3.
      st.order = statements_[pass.self].order - 1;
      // Goes to a side list because Encode holds a reference into statements_, which growing the
      // vector would leave dangling.
      pending_builtins_.push_back(std::move(st));
      // Records the index the curve will have once Build appends the side list in the same order.
      // With 10 statements, the first curve gets 10 and the second 11.
      it = builtins_.emplace(name, statements_.size() + pending_builtins_.size() - 1).first;
    }
    if (it->second < statements_.size()) {
      pass.deps.insert(it->second);
      return statements_[it->second].first_id;
    }
    // A placeholder while the curve is still on the side list. Build encodes all statements again
    // after appending it, and the curve is then found by name.
    return 0;
  }

  // A number, a symbol, or an object's id (a load-time reference).
  std::optional<std::int64_t> Number(const Token& t, Pass& pass, bool objects = true) {
    if (t.kind == Tok::kNumber) {
      if (!t.suffix.empty() && t.suffix != "ms") {
        ErrorAt(t, "unexpected suffix \"" + t.suffix + "\"");
        return std::nullopt;
      }
      return t.number;
    }
    if (t.kind != Tok::kName) {
      ErrorAt(t, "expected a number or a name");
      return std::nullopt;
    }
    // Symbols are looked up before objects, so a symbol hides an object of the same name wherever
    // a number is expected. With objects false, an object name is an error.
    if (const Symbol* sym = result_.symbols.Find(t.text)) return sym->value;
    if (objects && names_.count(t.text)) return Object(t, Want::kAnyObject, pass);
    ErrorAt(t, "unknown name \"" + t.text + "\"");
    return std::nullopt;
  }

  // Message names come first, so a symbol spelled like one is not reached; numbers and symbols are
  // accepted otherwise, object names are not.
  std::optional<std::int64_t> Message(const Token& t, Pass& pass) {
    if (t.kind == Tok::kName)
      if (auto m = ParseMessageName(t.text)) return *m;
    return Number(t, pass, false);
  }

  // A plain number is in pixels and gets converted; the suffix u means it is already in units. A
  // symbol's value is used unconverted, so it must be in units. Any other suffix is left for
  // Number to judge.
  std::optional<std::int64_t> Coordinate(const Token& t, bool y, Pass& pass) {
    if (t.kind == Tok::kNumber && t.suffix == "u") return t.number;
    if (t.kind == Tok::kNumber && t.suffix.empty()) return y ? PixelYToUnits(t.number) : PixelXToUnits(t.number);
    return Number(t, pass, false);
  }
  // Like Coordinate but without the shift of origin: a width of 640 becomes 8192, where an x of
  // 640 becomes 4096.
  std::optional<std::int64_t> Extent(const Token& t, bool height, Pass& pass) {
    if (t.kind == Tok::kNumber && t.suffix == "u") return t.number;
    if (t.kind == Tok::kNumber && t.suffix.empty())
      return height ? PixelHeightToUnits(t.number) : PixelWidthToUnits(t.number);
    return Number(t, pass, false);
  }

  bool PutWord(std::vector<std::uint16_t>& out, std::optional<std::int64_t> v, const Token& t) {
    if (!v) return false;
    // Accepts the signed and the unsigned range of 16 bits, as both kinds are stored in the same
    // word: -1 and 65535 both give 0xFFFF. A missing value adds nothing, which is harmless because
    // its error already prevents output.
    if (*v < -32768 || *v > 0xFFFF) {
      ErrorAt(t, "value " + std::to_string(*v) + " is outside its word");
      return false;
    }
    out.push_back(static_cast<std::uint16_t>(*v));
    return true;
  }
  bool PutPair(std::vector<std::uint16_t>& out, std::optional<std::int64_t> v, const Token& t) {
    if (!v) return false;
    if (*v < -(std::int64_t{1} << 31) || *v > 0xFFFFFFFFll) {
      ErrorAt(t, "value " + std::to_string(*v) + " is outside 32 bits");
      return false;
    }
    const auto u = static_cast<std::uint32_t>(*v);
    // The low word goes first: 0x00012345 is stored as 0x2345, 0x0001.
    out.push_back(static_cast<std::uint16_t>(u));
    out.push_back(static_cast<std::uint16_t>(u >> 16));
    return true;
  }

  // A 32-bit reference: number, symbol, or a quoted name hashed as art names are.
  std::optional<std::int64_t> Reference32(const Token& t, Pass& pass) {
    // Hashes with the same function that the art files' names go through, so a quoted name and its
    // numeric hash are interchangeable.
    if (t.kind == Tok::kString) return opal3d::NameHash(t.text.c_str());
    return Number(t, pass, false);
  }

  // One property item into words (header and stored words).
  // record_type: colour swatches (173) take colours of 0 to 255 as they are (rectangles
  // read their corners raw); other elements show values above 127 as 255.
  void PutProperty(const Item& item, std::vector<std::uint16_t>& out, Pass& pass, std::set<std::uint16_t>& seen,
                   std::uint16_t record_type) {
    const std::string& key = item.key.text;
    const std::vector<Token>& v = item.values;
    // Notes the id in seen as well, from which EncodeRecord learns whether the group and the
    // implied table reference were given.
    auto header = [&](std::uint16_t id) {
      seen.insert(id);
      out.push_back(id);
    };
    // Not a property of its own: it writes the width and then the height property.
    if (key == "size") {
      header(gui::kPropWidth);
      PutWord(out, Extent(v[0], false, pass), v[0]);
      header(gui::kPropHeight);
      PutWord(out, Extent(v[1], true, pass), v[1]);
      return;
    }
    if (key == "prop") {
      const auto id = Number(v[0], pass, false);
      if (!id) return;
      // Id 0 is excluded because a zero word ends the property list.
      if (*id < 1 || *id > gui::kPropIdMask) return ErrorAt(v[0], "property ids run from 1 to 4095");
      header(static_cast<std::uint16_t>(*id));
      // Values here may name objects, unlike those of plain word properties, and such a name also
      // creates an ordering dependency.
      for (std::size_t k = 1; k < v.size(); ++k) PutWord(out, Number(v[k], pass), v[k]);
      return;
    }
    // Not null, since EncodeRecord passes on just size, prop and keys that FindPropName knows.
    const PropName* p = FindPropName(key);
    header(p->id);
    switch (p->kind) {
      case PropKind::kWord:
        PutWord(out, Number(v[0], pass, false), v[0]);
        break;
      case PropKind::kValue32:
        PutPair(out, Reference32(v[0], pass), v[0]);
        break;
      case PropKind::kRef:
        // Group, font and text node properties must name an object of the fitting type; other
        // references accept any object.
        PutWord(out,
                Object(v[0],
                       p->id == gui::kPropGroup      ? Want::kFrame
                       : p->id == gui::kPropFont     ? Want::kFont
                       : p->id == gui::kPropTextNode ? Want::kTextVariable
                                                     : Want::kAnyObject,
                       pass),
                v[0]);
        break;
      case PropKind::kPos:
        PutWord(out, Coordinate(v[0], false, pass), v[0]);
        PutWord(out, Coordinate(v[1], true, pass), v[1]);
        break;
      case PropKind::kWidth:
        PutWord(out, Extent(v[0], false, pass), v[0]);
        break;
      case PropKind::kHeight:
        PutWord(out, Extent(v[0], true, pass), v[0]);
        break;
      case PropKind::kColour:
        for (const Token& t : v) {
          const auto c = Number(t, pass, false);
          if (c && *c > 127 && record_type != gui::kRecSwatch && !pass.collecting)
            WarnAt(t.where, "colour component " + std::to_string(*c) + " is above 127 and shows as 255");
          PutWord(out, c, t);
        }
        break;
      case PropKind::kCorners:
        for (const Token& t : v) PutWord(out, Object(t, Want::kAnyObject, pass), t);
        break;
    }
  }

  // ---- Encoding -------------------------------------------------------------------

  std::vector<std::uint8_t> Encode(std::size_t index, Pass& pass) {
    Statement& st = statements_[index];
    pass.self = index;
    core::ByteWriter w;
    // Raw bytes are returned as they stand, so the source must supply the type and length words
    // itself if it wants any.
    if (st.kind == StatementKind::kRaw) {
      std::vector<std::uint8_t> bytes;
      if (!ParseHex(st.items[0].key.text, &bytes)) ErrorAt(st.items[0].key, "raw takes pairs of hex digits");
      return bytes;
    }
    w.U16(static_cast<std::uint16_t>(st.type | (st.inactive ? gui::kRecordInactiveBit : 0)));
    w.U16(0);  // the length, patched below
    if (st.kind == StatementKind::kGeneric) {
      EncodeGeneric(st, w, pass);
    } else if (st.kind == StatementKind::kLink) {
      for (const Item& item : st.items) {
        const auto id = Object(item.values[0], Want::kAnyObject, pass);
        w.U16(static_cast<std::uint16_t>(id.value_or(0)));
      }
    } else {
      EncodeRecord(st, w, pass);
    }
    std::vector<std::uint8_t> bytes = w.bytes();
    const std::size_t length = bytes.size();
    // The length has to fit the 16-bit header field; checking before the patch avoids storing a
    // truncated number.
    if (length > 0xFFFF) {
      ErrorAt(Token{Tok::kName, "", 0, "", st.where},
              "the record is " + std::to_string(length) + " bytes long; a record holds at most 65535");
      return bytes;
    }
    const auto framed = static_cast<std::uint16_t>(st.length_override >= 0 ? st.length_override : length);
    // Patches the zero written above, low byte first: 300 is 0x012C and becomes 2C 01.
    bytes[2] = static_cast<std::uint8_t>(framed);
    bytes[3] = static_cast<std::uint8_t>(framed >> 8);
    if (!pass.collecting && st.inactive && st.schema && !st.schema->inactive_counts &&
        st.kind == StatementKind::kRecord)
      WarnAt(st.where, std::string("the inactive bit has no effect on ") + st.schema->keyword);
    return bytes;
  }

  // Writes the values in source order with no padding or implied parts. Names may stand for object
  // ids, but Build does not make a generic record wait for the objects it names.
  void EncodeGeneric(const Statement& st, core::ByteWriter& w, Pass& pass) {
    for (const Item& item : st.items) {
      const std::string& key = item.key.text;
      const Token& v = item.values[0];
      if (key == "text") {
        std::string text, error;
        if (!textsrc::Utf8ToCp1252(v.text, &text, &error)) ErrorAt(v, error);
        w.Bytes(text.data(), text.size());
        w.U8(0);
      } else if (key == "hex") {
        std::vector<std::uint8_t> bytes;
        if (v.kind != Tok::kString || !ParseHex(v.text, &bytes)) ErrorAt(v, "hex takes a quoted text of hex digits");
        w.Bytes(bytes.data(), bytes.size());
      } else {
        const auto n = Number(v, pass);
        const std::int64_t value = n.value_or(0);
        const int size = key == "u8" ? 1 : key == "u16" ? 2 : 4;
        // Allows the signed and unsigned range of each size, so a u8 takes -128 to 255 and a u16
        // -32768 to 65535.
        const std::int64_t low = size == 4 ? -(std::int64_t{1} << 31) : -(std::int64_t{1} << (8 * size - 1));
        if (n && (value < low || value >= (std::int64_t{1} << (8 * size))))
          ErrorAt(v, "value " + std::to_string(value) + " does not fit " + key);
        if (size == 1) w.U8(static_cast<std::uint8_t>(value));
        if (size == 2) w.U16(static_cast<std::uint16_t>(value));
        if (size == 4) w.U32(static_cast<std::uint32_t>(value));
      }
    }
  }

  // Returns the first item with the key, so a repeated single-value field keeps its first value.
  // Rows and pairs are walked directly instead.
  const Item* FindItem(const Statement& st, const char* key) {
    for (const Item& item : st.items)
      if (item.key.text == key) return &item;
    return nullptr;
  }

  std::string TextOf(const Token& t) {
    if (t.kind != Tok::kString) {
      ErrorAt(t, "expected a quoted text");
      return {};
    }
    std::string text, error;
    if (!textsrc::Utf8ToCp1252(t.text, &text, &error)) ErrorAt(t, error);
    // Stored texts end at their first zero byte, so one inside the text would cut it short.
    if (text.find('\0') != std::string::npos) ErrorAt(t, "a text cannot hold a NUL");
    return text;
  }

  // Writes the record after its header: fixed fields or an offset word, then the property list,
  // then the table or list the layout calls for. The property list is built before anything is
  // written, because the offset depends on its length.
  void EncodeRecord(Statement& st, core::ByteWriter& w, Pass& pass) {
    const RecordSchema& schema = *st.schema;
    // Fixed fields.
    std::vector<std::uint8_t> fixed(schema.fixed_size - gui::kRecordHeaderSize, 0);
    const bool has_offset = schema.layout != RecordLayout::kProperties && gui::HasProperties(schema.layout);
    for (const gui::RecordField& f : schema.fields) {
      if (schema.layout == RecordLayout::kPropertyRows) break;  // written by EncodeTable
      const Item* item = FindItem(st, f.name);
      std::optional<std::int64_t> v;
      if (!item) {
        // A field left out becomes "none" if it is a two-byte object or widget reference, and 0
        // otherwise.
        v = (gui::IsObjectField(f.kind) || f.kind == gui::FieldKind::kWidget) && f.size == 2 ? kNone : 0;
      } else {
        const Token& t = item->values[0];
        switch (f.kind) {
          case gui::FieldKind::kObject:
            v = Object(t, Want::kAnyObject, pass);
            break;
          case gui::FieldKind::kTextVariableObject:
            v = Object(t, Want::kTextVariable, pass);
            break;
          case gui::FieldKind::kIntVariableObject:
            v = Object(t, Want::kIntVariable, pass);
            break;
          case gui::FieldKind::kMessage:
            v = Message(t, pass);
            break;
          case gui::FieldKind::kNumber:
            v = Number(t, pass);
            break;
          default:
            v = Number(t, pass, false);
            break;
        }
        if (v) {
          // The range covers signed and unsigned readings of the field's size, so a 2-byte field
          // takes -32768 to 65535.
          const std::int64_t low = f.size == 4 ? -(std::int64_t{1} << 31) : -(std::int64_t{1} << (8 * f.size - 1));
          if (*v < low || *v >= (std::int64_t{1} << (8 * f.size))) {
            ErrorAt(t, std::string(f.name) + " " + std::to_string(*v) + " does not fit its " +
                           std::to_string(f.size) + " bytes");
            v.reset();
          }
        }
      }
      const auto u = static_cast<std::uint32_t>(v.value_or(0));
      // Stores the value low byte first. Field offsets count from the start of the record, while
      // fixed begins after the header, hence the subtraction.
      for (int b = 0; b < f.size; ++b)
        fixed[f.offset - gui::kRecordHeaderSize + b] = static_cast<std::uint8_t>(u >> (8 * b));
    }

    // Property list, with the implied reference to the record's own table.
    std::vector<std::uint16_t> props;
    if (gui::HasProperties(schema.layout)) {
      std::set<std::uint16_t> seen;
      for (const Item& item : st.items)
        if (item.key.text == "size" || item.key.text == "prop" || FindPropName(item.key.text))
          PutProperty(item, props, pass, seen, schema.type);
      // Points the record at its own table, which has the id after its own, unless the source set
      // that property itself.
      if (schema.implied_property && !seen.count(schema.implied_property)) {
        props.push_back(schema.implied_property);
        props.push_back(static_cast<std::uint16_t>(st.first_id + 1));
      }
      if (IsContainerRecord(schema.type) && !seen.count(gui::kPropGroup))
        ErrorAt(Token{Tok::kName, "", 0, "", st.where},
                std::string(schema.keyword) + " " + (st.named ? st.name : std::string("(unnamed)")) +
                    " is a container without a group (its frame)");
      // The zero word that ends the list, present even when there are no properties.
      props.push_back(0);
    }

    if (has_offset) {
      // Offset from the record's start to what follows the list: 4 header bytes, 2 for this word,
      // then the list. Five words including the final zero give 6 + 10 = 16.
      const std::size_t o = 6 + 2 * props.size();
      if (o > 0xFFFF) ErrorAt(Token{Tok::kName, "", 0, "", st.where}, "the property list is too long");
      w.U16(static_cast<std::uint16_t>(o));
    } else if (schema.layout == RecordLayout::kFields || schema.layout == RecordLayout::kMessagePairs ||
               schema.layout == RecordLayout::kScreenData) {
      if (schema.layout == RecordLayout::kMessagePairs) {
        std::size_t pairs = 0;
        // The pair count is taken from the pairs present and overwrites the first two fixed bytes,
        // so the count and the pairs cannot disagree.
        for (const Item& item : st.items) pairs += item.key.text == "pair";
        fixed[0] = static_cast<std::uint8_t>(pairs);
        fixed[1] = static_cast<std::uint8_t>(pairs >> 8);
      }
      w.Bytes(fixed.data(), fixed.size());
    }
    for (std::uint16_t word : props) w.U16(word);

    const char* list_key = ListKey(schema.layout);
    const Item* list = list_key ? FindItem(st, list_key) : nullptr;
    const std::vector<Token> none;
    // A missing list is treated as an empty one, so a count of 0 is written where the layout has a
    // count.
    const std::vector<Token>& entries = list ? list->values : none;

    switch (schema.layout) {
      case RecordLayout::kImageTable:
        for (const Token& t : entries) w.U32(static_cast<std::uint32_t>(Reference32(t, pass).value_or(0)));
        break;
      case RecordLayout::kTextBlock: {
        const Item* text = FindItem(st, "text");
        const std::string s = text ? TextOf(text->values[0]) : std::string();
        w.Bytes(s.data(), s.size());
        w.U8(0);
        break;
      }
      case RecordLayout::kTextOffsets16:
      case RecordLayout::kTextOffsets32: {
        std::vector<std::string> texts;
        for (const Token& t : entries) texts.push_back(TextOf(t));
        // The two layouts differ in the width of the count, but both use 4 bytes before the
        // offsets.
        if (schema.layout == RecordLayout::kTextOffsets16) {
          w.U16(static_cast<std::uint16_t>(texts.size()));
          w.U16(0);
        } else {
          w.U32(static_cast<std::uint32_t>(texts.size()));
        }
        // Offsets count from the start of the offset table, so the first text lies right behind
        // it. For "ab" and "c" they are 8 and 11: two 4-byte offsets, then 3 bytes for "ab" with
        // its NUL.
        std::uint32_t offset = static_cast<std::uint32_t>(4 * texts.size());
        for (const std::string& s : texts) {
          w.U32(offset);
          offset += static_cast<std::uint32_t>(s.size() + 1);
        }
        for (const std::string& s : texts) {
          w.Bytes(s.data(), s.size());
          w.U8(0);
        }
        break;
      }
      case RecordLayout::kTextIds16:
      case RecordLayout::kTextIds32:
        if (schema.layout == RecordLayout::kTextIds16) {
          w.U16(static_cast<std::uint16_t>(entries.size()));
          w.U16(0);
        } else {
          w.U32(static_cast<std::uint32_t>(entries.size()));
        }
        for (const Token& t : entries) w.U32(static_cast<std::uint32_t>(Number(t, pass, false).value_or(0)));
        break;
      case RecordLayout::kItemList:
        w.U16(static_cast<std::uint16_t>(entries.size()));
        for (const Token& t : entries) w.U16(static_cast<std::uint16_t>(Object(t, Want::kAnyObject, pass).value_or(0)));
        break;
      case RecordLayout::kMessagePairs:
        for (const Item& item : st.items) {
          if (item.key.text != "pair") continue;
          w.U32(static_cast<std::uint32_t>(Message(item.values[0], pass).value_or(0)));
          w.U32(static_cast<std::uint32_t>(Message(item.values[1], pass).value_or(0)));
        }
        break;
      case RecordLayout::kCurve: {
        // A built-in curve brings its words along; for a curve from the source the vector is empty
        // and the words come from the values list, which must have the exact count.
        std::vector<std::uint16_t> words = st.curve_words;
        if (words.empty()) {
          for (const Token& t : entries) {
            const auto v = Number(t, pass, false);
            PutWord(words, v, t);
          }
          if (words.size() != gui::kCurveWords)
            ErrorAt(Token{Tok::kName, "", 0, "", st.where},
                    "a curve has 127 words, not " + std::to_string(words.size()));
        }
        // Two zero words stand before the curve's values.
        w.U16(0);
        w.U16(0);
        for (std::uint16_t word : words) w.U16(word);
        break;
      }
      case RecordLayout::kPropertyRows:
        EncodeTable(st, w, pass);
        break;
      case RecordLayout::kScreenData:
        // After u16 0 and u16 n = 0 (the tool's pairs are never written): u16 m, m values.
        w.U16(static_cast<std::uint16_t>(entries.size()));
        for (const Token& t : entries) w.U32(static_cast<std::uint32_t>(Number(t, pass, false).value_or(0)));
        break;
      default:
        break;
    }
  }

  // Writes the property id, mode, row count, row size in bytes and target count, then all rows,
  // then the targets. Rows and targets are gathered first because their counts come before them.
  void EncodeTable(Statement& st, core::ByteWriter& w, Pass& pass) {
    const Item* property = FindItem(st, "property");
    if (!property) return ErrorAt(Token{Tok::kName, "", 0, "", st.where}, "a table names its property");
    const std::uint16_t id = TableProperty(st);
    if (id == 0) ErrorAt(property->values[0], "unknown property \"" + property->values[0].text + "\"");
    const Item* mode = FindItem(st, "mode");
    const gui::PropertyDescriptor d = gui::DescribeProperty(id);
    std::vector<std::uint16_t> rows;
    std::uint16_t row_count = 0;
    for (const Item& item : st.items) {
      if (item.key.text != "row") continue;
      ++row_count;
      std::size_t v = 0;
      for (int a = 0; a < d.arg_count; ++a) {
        const std::uint16_t arg = d.args[a];
        if (arg == gui::kArgHigh32 || arg == gui::kArgReadHigh) continue;
        // v counts source tokens and a counts stored words. They part at 32-bit arguments, where
        // one token fills two words and the high-half argument is skipped.
        const Token& t = item.values[v++];
        if (arg == gui::kArgLow32 || arg == gui::kArgReadLow) {
          PutPair(rows, Number(t, pass, false), t);
        } else if (arg == gui::kArgCurve) {
          PutWord(rows, Object(t, Want::kCurve, pass), t);
        } else if (id == gui::kPropPosition && arg == gui::kArgS16) {
          // In a position row the second argument is y, which is converted with its axis turned
          // over.
          PutWord(rows, Coordinate(t, a == 1, pass), t);
        } else {
          PutWord(rows, Number(t, pass, false), t);
        }
      }
    }
    std::vector<std::uint16_t> targets;
    if (const Item* t = FindItem(st, "targets"))
      for (const Token& v : t->values) PutWord(targets, Object(v, Want::kAnyObject, pass), v);
    w.U16(id);
    w.U16(static_cast<std::uint16_t>(mode ? Number(mode->values[0], pass, false).value_or(0) : 0));
    w.U16(row_count);
    // Each argument is one word, so 3 arguments make rows of 6 bytes; the skipped high halves
    // count, because PutPair wrote them.
    w.U16(static_cast<std::uint16_t>(2 * d.arg_count));
    w.U16(static_cast<std::uint16_t>(targets.size()));
    for (std::uint16_t word : rows) w.U16(word);
    for (std::uint16_t word : targets) w.U16(word);
  }

  // ---- Ordering and output --------------------------------------------------------

  void Build() {
    // Names.
    for (std::size_t i = 0; i < statements_.size(); ++i) {
      const Statement& st = statements_[i];
      if (!st.named) continue;
      // All names are entered before any encoding, which lets a statement refer to one that comes
      // later in the source.
      if (!names_.emplace(st.name, i).second) ErrorAt(Token{Tok::kName, "", 0, "", st.where}, "\"" + st.name + "\" is defined twice");
    }
    if (!result_.ok()) return;

    // First pass: values checked, references collected, built-in curves made.
    std::vector<std::set<std::size_t>> deps(statements_.size());
    for (std::size_t i = 0; i < statements_.size(); ++i) {
      Pass pass;
      Encode(i, pass);
      deps[i] = std::move(pass.deps);
    }
    if (!result_.ok()) return;
    for (Statement& st : pending_builtins_) {
      // Entering the name makes later lookups find the curve like one from the source. deps grows
      // along with statements_, as both share the same index.
      names_.emplace(st.name, statements_.size());
      statements_.push_back(std::move(st));
      deps.emplace_back();
    }
    // Second collection for the statements that used a built-in curve.
    if (!pending_builtins_.empty()) {
      pending_builtins_.clear();
      for (std::size_t i = 0; i < statements_.size(); ++i) {
        Pass pass;
        Encode(i, pass);
        deps[i] = std::move(pass.deps);
      }
    }

    // Stable topological order: links last; generic records and raw bytes have no references.
    const std::size_t n = statements_.size();
    std::vector<std::vector<std::size_t>> users(n);
    std::vector<int> waiting(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      // Generic, raw and link statements wait for nothing, whatever names they contain.
      if (statements_[i].kind != StatementKind::kRecord) continue;
      for (std::size_t d : deps[i]) {
        // Links are placed after all other records, so waiting for one could not be satisfied and
        // would look like a cycle.
        if (statements_[d].kind == StatementKind::kLink) continue;
        users[d].push_back(i);
        ++waiting[i];
      }
    }
    using Entry = std::pair<std::int64_t, std::size_t>;
    // Hands out the smallest source position among the statements whose references are done, so
    // the source order changes just where a reference demands it. If a text with order 1 uses a
    // font with order 3, the font comes out first and the text next.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> ready;
    for (std::size_t i = 0; i < n; ++i)
      if (statements_[i].kind != StatementKind::kLink && waiting[i] == 0) ready.push({statements_[i].order, i});
    std::vector<std::size_t> order;
    // Record 0 first (after the version), when the source has one.
    for (std::size_t i = 0; i < n; ++i)
      if (statements_[i].kind == StatementKind::kRecord && statements_[i].type == gui::kRecScreenData) order.push_back(i);
    while (!ready.empty()) {
      const std::size_t i = ready.top().second;
      ready.pop();
      // The screen data record is already in the list. It still passes through the queue so that
      // statements waiting for it are released.
      if (!(statements_[i].kind == StatementKind::kRecord && statements_[i].type == gui::kRecScreenData))
        order.push_back(i);
      for (std::size_t u : users[i])
        if (--waiting[u] == 0) ready.push({statements_[u].order, u});
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (statements_[i].kind == StatementKind::kLink) continue;
      // A count above zero means the statement was not released, which happens when references
      // form a circle. The first such statement is reported and no ids are given out.
      if (waiting[i] > 0) {
        ErrorAt(Token{Tok::kName, "", 0, "", statements_[i].where},
                "\"" + (statements_[i].named ? statements_[i].name : std::string("the statement")) +
                    "\" is part of a cycle of load-time references");
        return;
      }
    }
    for (std::size_t i = 0; i < n; ++i)
      if (statements_[i].kind == StatementKind::kLink) order.push_back(i);

    // Ids.
    std::uint32_t next = version_ ? 1 : 0;
    // Ids follow the output order, which gives a referenced object a lower id than the record that
    // waited for it. A statement with 0 ids, such as raw, does not advance the counter.
    for (std::size_t i : order) {
      statements_[i].first_id = static_cast<std::uint16_t>(next);
      next += static_cast<std::uint32_t>(statements_[i].ids);
    }
    if (next > 65534) return Error(statements_.empty() ? "screen" : statements_[0].where + ": the screen uses " + std::to_string(next) + " object ids; at most 65534");

    // Output.
    core::ByteWriter out;
    // The header count is one more than the ids used. The limit checked above keeps that sum at
    // 65535 or less, so it fits its word.
    out.U16(count_ ? *count_ : static_cast<std::uint16_t>(next + 1));
    out.U16(flags_.value_or(0));
    auto place = [&](const std::vector<std::uint8_t>& bytes, std::uint16_t type, std::uint16_t id, const std::string& name,
                     const std::string& where) {
      // The offset is taken before the bytes are added. The first record starts at 4, after the
      // two header words.
      result_.records.push_back({out.bytes().size(), bytes.size(), type, id, name, where});
      out.Bytes(bytes.data(), bytes.size());
    };
    if (version_) {
      core::ByteWriter v;
      v.U16(gui::kRecVersion);
      // The version record is 6 bytes long: type, length and version, one word each.
      v.U16(6);
      v.U16(*version_);
      place(v.bytes(), gui::kRecVersion, 0, "", version_where_);
    }
    for (std::size_t i : order) {
      Pass pass;
      // Ids are final now, so this pass yields the real bytes and may give warnings.
      pass.collecting = false;
      const std::vector<std::uint8_t> bytes = Encode(i, pass);
      const Statement& st = statements_[i];
      // Curves are listed even when unnamed, which is how a built-in one appears under its own
      // name.
      if (st.named || st.type == gui::kRecCurve) result_.names[st.name] = {st.type, st.first_id};
      // Raw bytes have no type known to the compiler, so 0xFFFF is recorded for them.
      place(bytes, st.kind == StatementKind::kRaw ? 0xFFFF : st.type, st.first_id, st.named ? st.name : "", st.where);
    }
    // The last pass can still add errors, so the bytes are handed over after this test.
    if (!result_.ok()) return;
    result_.bytes = out.bytes();
  }

  const CompileOptions& options_;
  CompileResult& result_;
  // Normalised paths of the files being parsed, outermost first; a path found here means an
  // include circle.
  std::vector<std::string> files_;
  std::map<std::string, Macro> macros_;
  // In source order, with built-in curves appended at the end. deps, names_ and builtins_ all
  // refer to statements by index into this vector.
  std::vector<Statement> statements_;
  std::vector<Statement> pending_builtins_;
  std::map<std::string, std::size_t> builtins_;
  std::map<std::string, std::size_t> names_;
  // Empty after "version none", in which case no version record is written and ids start at 0.
  std::optional<std::uint16_t> version_ = gui::kScreenFormatVersion;
  std::string version_where_ = "";
  std::optional<std::uint16_t> count_;
  std::optional<std::uint16_t> flags_;
};

}  // namespace

// Converts from a left edge of 0 to a centred origin: 0, 320 and 640 pixels give -4096, 0 and
// 4096.
std::int32_t PixelXToUnits(std::int64_t px) { return static_cast<std::int32_t>(RoundDiv(px * 8192, 640) - 4096); }
// Turns the axis over, as pixels count down and units count up. 0 gives 4096 and 480 gives -4096;
// 200 gives 4096 - 3413 = 683.
std::int32_t PixelYToUnits(std::int64_t py) { return static_cast<std::int32_t>(4096 - RoundDiv(py * 8192, 480)); }
std::int32_t PixelWidthToUnits(std::int64_t px) { return static_cast<std::int32_t>(RoundDiv(px * 8192, 640)); }
// The 8192 units span 480 pixels here and 640 in the width, so a pixel is taller in units than it
// is wide: 40 pixels high is 683 units, 40 wide is 512.
std::int32_t PixelHeightToUnits(std::int64_t py) { return static_cast<std::int32_t>(RoundDiv(py * 8192, 480)); }

// Also serves as the test for a built-in name: an unknown one returns false in the first round,
// with words empty.
bool BuiltInCurve(const std::string& name, std::vector<std::uint16_t>* words) {
  words->clear();
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(gui::kCurveWords); ++i) {
    std::int64_t v;
    if (name == "linear") {
      // Curves are sampled at i / 128 on a scale where 4096 is the full value, so 32 * i reaches
      // 2048 at i = 64. The end points are not both stored: the last index, 126, gives 4032.
      v = 32 * i;
    } else if (name == "ease_in") {
      // The square of i / 128: i = 64 gives 1024, a quarter of the full value.
      v = RoundDiv(4096 * i * i, 128 * 128);
    } else if (name == "ease_out") {
      // ease_in mirrored in both directions, so i = 64 gives 4096 - 1024 = 3072.
      v = 4096 - RoundDiv(4096 * (128 - i) * (128 - i), 128 * 128);
    } else {
      return false;
    }
    words->push_back(static_cast<std::uint16_t>(v));
  }
  return true;
}

CompileResult CompileScreen(const std::string& text, const std::string& path, const CompileOptions& options) {
  CompileResult result;
  Compiler(options, &result).Run(text, path);
  // Leaves no bytes in a failed result, while its errors, warnings and symbols stay available.
  if (!result.ok()) result.bytes.clear();
  return result;
}

// A file that cannot be read gives a result with that single error, so callers handle it like a
// compile error.
CompileResult CompileScreenFile(const std::string& path, const CompileOptions& options) {
  std::string text, error;
  if (!textsrc::ReadFile(path, &text, &error)) {
    CompileResult result;
    result.errors.push_back(error);
    return result;
  }
  return CompileScreen(text, path, options);
}

}  // namespace screen
