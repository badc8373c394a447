/*
 * Compiles a line-based text language of overlay pages into a binary page file, turns such a file
 * back into text, and checks one against a language table. SourceBuilder reads the text and the
 * files it includes into pages of items, resolves page names once the pages are known, refuses
 * include loops and deep nesting, and then writes the bytes. The dump reads the same record layout
 * that Write produces, so a change to the format has to be made on both sides. CheckOverlay reuses
 * the dump to collect the string ids a file uses.
 */
#include "ovlc/overlay_source.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "core/byte_io.h"
#include "core/language_tables.h"
#include "present/overlay_layout.h"
#include "present/overlay_text_sources.h"
#include "textsrc/text_source.h"

namespace ovlc {

namespace {

// The display grid that positions in grid units ("320u") are measured on.
constexpr float kGridWidth = 640.0f;
constexpr float kGridHeight = 480.0f;
// Limits source files that include source files. Pages that include pages have their own limit,
// present::kMaxOverlayIncludeDepth.
constexpr int kMaxSourceIncludeDepth = 8;

// Entry i is font number i + 1 in the binary file. ReadTextFields and DumpText both rely on this
// order.
const char* const kFontNames[] = {"14SW_WP", "14SW_BP", "22FG_WP"};

struct Token {
  std::string text;
  // Keeps a quoted string apart from a bare word with the same letters; a file include and a text
  // literal need the quoted form.
  bool quoted = false;
};

struct Colour {
  std::uint32_t rgb = 0;
};

struct Text {
  bool dynamic = false;
  std::string literal;
  std::uint32_t id = 0;  // static: the string id; dynamic: the source id
  Colour colour;
  std::uint32_t font = 1;
};

// One struct serves the different item types, and Write picks the fields that belong to `type`.
// The file and line are kept because Resolve and Visit report errors after reading has moved on.
struct Item {
  std::uint32_t type = 0;
  int line = 0;
  std::string file;
  Text text;                   // 3, 4
  std::vector<Text> children;  // 5
  float x = 0, y = 0, width = 0, height = 0;
  bool centred = false, translucent = false;
  Colour colours[4];           // 6 uses the first
  std::uint32_t selector = 0;  // 8
  std::uint32_t page = 0;      // 2
  std::string page_name;       // 2, resolved once every page is known
};

struct Page {
  // False for a page that exists only because the table grew past it. Such a page is written with
  // no items and cannot be included.
  bool defined = false;
  std::string file;
  int line = 0;
  std::vector<Item> items;
};

// One object builds one source: its pages, names, open page and error gather over the run and are
// not reset, so a second build needs a new object.
class SourceBuilder {
 public:
  bool Build(const std::string& text, const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
    if (!ReadText(text, path, 0)) return *error = error_, false;
    // The order matters. Page names can be resolved only after the last file is read, since an
    // include may name a page that comes later, and CheckIncludes uses the page numbers as
    // indexes, which Resolve has checked by then. `bytes` is not touched on failure.
    if (!Resolve() || !CheckIncludes()) return *error = error_, false;
    Write(bytes);
    return true;
  }

 private:
  bool Fail(const std::string& file, int line, const std::string& message) {
    // Keeps the message for Build to hand out and returns false, so a caller can fail in one
    // statement.
    error_ = file + ":" + std::to_string(line) + ": " + message;
    return false;
  }

  static bool Tokenize(std::string_view line, std::vector<Token>* out, std::string* error) {
    std::size_t pos = 0;
    while (pos < line.size()) {
      const char c = line[pos];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++pos;
      } else if (c == '#' && (pos + 1 >= line.size() || !std::isxdigit(static_cast<unsigned char>(line[pos + 1])))) {
        // What follows the '#' decides: "# a note" is a comment, while "#a note" starts a word
        // because 'a' is a hex digit. Inside a bare word a '#' is an ordinary character.
        break;  // a comment; "#RRGGBB" is a colour
      } else if (c == '"') {
        Token t{"", true};
        std::string utf8;
        if (!textsrc::ParseQuoted(line, &pos, &utf8, error)) return false;
        // Converted here, so the literal's length that WriteText stores counts Windows-1252 bytes,
        // not UTF-8 ones.
        if (!textsrc::Utf8ToCp1252(utf8, &t.text, error)) return false;
        out->push_back(std::move(t));
      } else {
        std::size_t end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        out->push_back({std::string(line.substr(pos, end - pos)), false});
        pos = end;
      }
    }
    return true;
  }

  bool ReadText(const std::string& text, const std::string& path, int depth) {
    // The canonical path makes two spellings of one file count as the same. A file may come in
    // once per build, not just once per chain, so two files cannot both include a third.
    if (!files_.insert(std::filesystem::weakly_canonical(path).string()).second)
      return Fail(path, 1, "included twice (an include loop)");
    const std::vector<std::string_view> lines = textsrc::SplitLines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      line_ = static_cast<int>(n) + 1;
      // Set again for each line, because reading an included file leaves file_ pointing at that
      // one.
      file_ = path;
      std::vector<Token> t;
      std::string why;
      if (!Tokenize(lines[n], &t, &why)) return Fail(path, line_, why);
      if (t.empty()) continue;
      if (!Statement(t, path, depth)) return false;
    }
    // A page must end in the file that began it. This catches an open group as well, since a group
    // is open only inside a page.
    if (page_ >= 0) return Fail(path, static_cast<int>(lines.size()), "page " + std::to_string(page_) + " has no end");
    return true;
  }

  bool Statement(const std::vector<Token>& t, const std::string& path, int depth) {
    const std::string& word = t[0].text;
    // The meaning of a line depends on what is open. Outside a page `include` takes a quoted file,
    // inside one it takes a page name or number, and inside a group only texts and `end` are
    // accepted.
    if (page_ < 0) {
      if (word == "include" && t.size() == 2 && t[1].quoted) {
        // The first file has depth 0, so files down to depth 8 are read, but one at depth 8 cannot
        // include another.
        if (depth >= kMaxSourceIncludeDepth) return Fail(path, line_, "includes nest too deep");
        // Relative to the folder of the including file, so a set of sources can be moved together.
        const std::string included = (std::filesystem::path(path).parent_path() / t[1].text).string();
        std::string text, why;
        if (!textsrc::ReadFile(included, &text, &why)) return Fail(path, line_, why);
        // Reading the included file overwrites line_, so it is kept and put back.
        const int line = line_;
        if (!ReadText(text, included, depth + 1)) return false;
        line_ = line;
        return true;
      }
      if (word == "pages" && t.size() == 2) {
        std::uint64_t n = 0;
        if (!textsrc::ParseNumber(t[1].text, 65536, &n)) return Fail(path, line_, "bad page count");
        // Only ever grows the table: "pages 10" after a page 12 changes nothing. It is how a file
        // gets empty pages at its end.
        if (pages_.size() < n) pages_.resize(n);
        return true;
      }
      if (word == "page" && (t.size() == 2 || t.size() == 3)) {
        std::uint64_t n = 0;
        if (!textsrc::ParseNumber(t[1].text, 65535, &n)) return Fail(path, line_, "bad page number " + t[1].text);
        // Page 5 in an empty table makes entries 0 to 5, with 0 to 4 left undefined until their
        // own lines come.
        if (pages_.size() <= n) pages_.resize(n + 1);
        if (pages_[n].defined) return Fail(path, line_, "page " + t[1].text + " defined twice");
        pages_[n].defined = true;
        pages_[n].file = path;
        pages_[n].line = line_;
        if (t.size() == 3) {
          // Names are shared by the whole build, so two included files cannot use the same one.
          if (!names_.emplace(t[2].text, static_cast<std::uint32_t>(n)).second)
            return Fail(path, line_, "page name " + t[2].text + " used twice");
        }
        page_ = static_cast<int>(n);
        return true;
      }
      return Fail(path, line_, "expected page, pages or include, found " + word);
    }
    if (group_) {
      // The first `end` closes the group, and the next one closes the page.
      if (word == "end") return group_ = nullptr, true;
      Text text;
      if (!ReadTextFields(t, 0, &text, false, nullptr)) return false;
      group_->children.push_back(std::move(text));
      return true;
    }
    if (word == "end") return page_ = -1, true;
    Item item;
    item.line = line_;
    item.file = path;
    std::size_t at = 1;
    if (word == "text" || word == "source") {
      item.type = word == "text" ? present::kOverlayStaticText : present::kOverlayDynamicText;
      // Starts at word 0, not 1, because ReadTextFields itself tells `text` from `source`; the
      // texts in groups go through the same code.
      if (!ReadTextFields(t, 0, &item.text, true, &item)) return false;
    } else if (word == "group") {
      item.type = present::kOverlayGroup;
      if (!Place(t, &at, &item, false) || at != t.size()) return Fail(path, line_, "group takes: group at X Y");
    } else if (word == "box" || word == "gradient") {
      item.type = word == "box" ? present::kOverlayBox : present::kOverlayGradientBox;
      const int colours = word == "box" ? 1 : 4;
      // `at` moves on by one colour each time; the four of a gradient are kept and written in the
      // order given.
      for (int i = 0; i < colours; ++i)
        if (at >= t.size() || !ReadColour(t, &at, &item.colours[i])) return false;
      if (at < t.size() && t[at].text == "translucent") item.translucent = true, ++at;
      if (!Place(t, &at, &item, true) || at != t.size())
        return Fail(path, line_, word + " takes: colour(s) [translucent] at X Y size W H");
    } else if (word == "image") {
      item.type = present::kOverlayImage;
      if (at < t.size() && t[at].text == "named")
        return Fail(path, line_, "named images are never drawn: use an image source");
      if (at + 1 >= t.size() || t[at].text != "source" || !SourceId(t[at + 1].text, &item.selector))
        return Fail(path, line_, "image takes: image source NAME|ID at X Y size W H");
      at += 2;
      if (!Place(t, &at, &item, true) || at != t.size())
        return Fail(path, line_, "image takes: image source NAME|ID at X Y size W H");
    } else if (word == "include") {
      item.type = present::kOverlayInclude;
      if (t.size() != 2) return Fail(path, line_, "include takes a page name or number");
      // Kept as written and looked up in Resolve, since the page may not have been read yet.
      item.page_name = t[1].text;
    } else {
      return Fail(path, line_, "unknown item " + word);
    }
    Page& page = pages_[page_];
    page.items.push_back(std::move(item));
    // Points into the page's item list. It stays valid because, while a group is open, lines add
    // only to its children, and neither the items nor pages_ can grow before its `end`.
    if (page.items.back().type == present::kOverlayGroup) group_ = &page.items.back();
    return true;
  }

  bool SourceId(const std::string& token, std::uint32_t* id) {
    std::uint64_t n = 0;
    // A number is tried before a name. One outside the range goes on to the name lookup and fails
    // there unless a source has that name.
    if (textsrc::ParseNumber(token, present::kOverlaySourceCount - 1, &n))
      return *id = static_cast<std::uint32_t>(n), true;
    const int found = present::FindOverlaySource(token);
    if (found < 0) return false;
    *id = static_cast<std::uint32_t>(found);
    return true;
  }

  bool ReadColour(const std::vector<Token>& t, std::size_t* at, Colour* colour) {
    const std::string& s = t[*at].text;
    if (s == "colour" && *at + 1 < t.size() && t[*at + 1].text == "source")
      return Fail(file_, line_, "colour sources do not exist yet: give the colour as #RRGGBB");
    std::uint64_t rgb = 0;
    // The length test asks for six digits, so "#FFF" is refused; "#1A2B3C" is parsed as
    // "0x1A2B3C".
    if (s.size() != 7 || s[0] != '#' || !textsrc::ParseNumber("0x" + s.substr(1), 0xFFFFFF, &rgb))
      return Fail(file_, line_, "bad colour " + s + " (expected #RRGGBB)");
    colour->rgb = static_cast<std::uint32_t>(rgb);
    // Moves past the colour only on success.
    ++*at;
    return true;
  }

  bool Number(const std::string& s, float grid, float* out) {
    std::string body = s;
    bool units = false;
    // A trailing u marks grid units, which are divided by the grid: "320u" across becomes 320 /
    // 640 = 0.5. Without it the number is used as the fraction itself.
    if (!body.empty() && body.back() == 'u') units = true, body.pop_back();
    char* end = nullptr;
    const float v = std::strtof(body.c_str(), &end);
    // The whole word must be a number: "12px" stops early, "u" alone leaves nothing, and strtof
    // would otherwise let "nan" or an infinite value through.
    if (body.empty() || *end != 0 || !std::isfinite(v)) return Fail(file_, line_, "bad position " + s);
    *out = units ? v / grid : v;
    return true;
  }

  // "at X Y" and, for rectangles, "size W H".
  bool Place(const std::vector<Token>& t, std::size_t* at, Item* item, bool size) {
    // Needs the keyword and two more words. `at` moves on only after both have been read.
    if (*at + 2 >= t.size() + 0 || t[*at].text != "at") return false;
    // Across is measured on 640 and down on 480, so the same count of units gives a different
    // fraction in each direction.
    if (!Number(t[*at + 1].text, kGridWidth, &item->x) || !Number(t[*at + 2].text, kGridHeight, &item->y)) return false;
    *at += 3;
    if (!size) return true;
    if (*at + 2 >= t.size() + 0 || t[*at].text != "size") return false;
    if (!Number(t[*at + 1].text, kGridWidth, &item->width) || !Number(t[*at + 2].text, kGridHeight, &item->height))
      return false;
    *at += 3;
    return true;
  }

  // text "LITERAL" [id N] | text id N | source NAME|ID, then font F colour #RRGGBB and,
  // outside groups, at X Y [centred].
  bool ReadTextFields(const std::vector<Token>& t, std::size_t at, Text* text, bool placed, Item* item) {
    // `item` is used only when `placed` is true; group texts have no position of their own and
    // pass null.
    const std::string usage =
        placed ? "texts take: text \"LITERAL\"|id N | source NAME, font F colour #RRGGBB at X Y [centred]"
               : "group texts take: text \"LITERAL\"|id N | source NAME, font F colour #RRGGBB";
    if (t[at].text == "text") {
      ++at;
      // The literal comes first and the id after it. One of them may be missing, and its field
      // then keeps the empty string or 0.
      if (at < t.size() && t[at].quoted) text->literal = t[at++].text;
      if (at + 1 < t.size() && t[at].text == "id") {
        std::uint64_t id = 0;
        if (!textsrc::ParseNumber(t[at + 1].text, 0xFFFFFFFF, &id)) return Fail(file_, line_, "bad string id");
        text->id = static_cast<std::uint32_t>(id);
        at += 2;
      }
    } else if (t[at].text == "source" && at + 1 < t.size()) {
      text->dynamic = true;
      if (!SourceId(t[at + 1].text, &text->id)) return Fail(file_, line_, "unknown text source " + t[at + 1].text);
      at += 2;
    } else {
      return Fail(file_, line_, usage);
    }
    if (at + 1 >= t.size() || t[at].text != "font") return Fail(file_, line_, usage);
    const std::string& font = t[at + 1].text;
    bool found = false;
    // A known name gives 1 to 3. Any other word must be a number and is stored as it is, which
    // lets DumpText's output with an unnamed font be read back.
    for (std::uint32_t i = 0; i < 3; ++i)
      if (font == kFontNames[i]) text->font = i + 1, found = true;
    std::uint64_t index = 0;
    if (!found && textsrc::ParseNumber(font, 0xFFFFFFFF, &index))
      text->font = static_cast<std::uint32_t>(index), found = true;
    if (!found) return Fail(file_, line_, "unknown font " + font);
    at += 2;
    if (at >= t.size() || t[at].text != "colour") return Fail(file_, line_, usage);
    ++at;
    if (at >= t.size()) return Fail(file_, line_, usage);
    if (t[at].text == "source")
      return Fail(file_, line_, "colour sources do not exist yet: give the colour as #RRGGBB");
    if (!ReadColour(t, &at, &text->colour)) return false;
    // A group text must end after its colour, so a stray `at` there is an error.
    if (!placed) return at == t.size() ? true : Fail(file_, line_, usage);
    if (!Place(t, &at, item, false)) return Fail(file_, line_, usage);
    if (at < t.size() && t[at].text == "centred") item->centred = true, ++at;
    return at == t.size() ? true : Fail(file_, line_, usage);
  }

  bool Resolve() {
    for (Page& page : pages_)
      for (Item& item : page.items) {
        if (item.type != present::kOverlayInclude) continue;
        std::uint64_t n = 0;
        // A number wins over a name, so "include 12" means page 12 even if some page is named 12.
        if (textsrc::ParseNumber(item.page_name, 65535, &n)) {
          item.page = static_cast<std::uint32_t>(n);
        } else if (auto it = names_.find(item.page_name); it != names_.end()) {
          item.page = it->second;
        } else {
          return Fail(item.file, item.line, "unknown page " + item.page_name);
        }
        // Being inside the table is not enough: a page that only `pages` or a higher page number
        // created is refused.
        if (item.page >= pages_.size() || !pages_[item.page].defined)
          return Fail(item.file, item.line, "page " + item.page_name + " is not defined");
      }
    return true;
  }

  // An include loop or a chain deeper than the game draws is refused where it starts.
  bool CheckIncludes() {
    std::vector<int> state(pages_.size(), 0);  // 0 new, 1 on the path, 2 done
    std::vector<int> height(pages_.size(), 0);
    // Starts from each page in turn, because a loop can lie among pages that no other page
    // includes.
    for (std::size_t p = 0; p < pages_.size(); ++p)
      if (!Visit(static_cast<std::uint32_t>(p), &state, &height)) return false;
    return true;
  }

  bool Visit(std::uint32_t p, std::vector<int>* state, std::vector<int>* height) {
    // A finished page is not walked again, so a page shared by many others costs one walk, and its
    // height is reused.
    if ((*state)[p] == 2) return true;
    (*state)[p] = 1;
    int h = 0;
    for (const Item& item : pages_[p].items) {
      if (item.type != present::kOverlayInclude) continue;
      // Meeting a page still on the path means a loop. The mark is set before the items are read,
      // so a page that includes itself is caught too.
      if ((*state)[item.page] == 1) return Fail(item.file, item.line, "include loop through page " + item.page_name);
      if (!Visit(item.page, state, height)) return false;
      // The longest chain of includes below this page: if A includes B and B includes C, then C
      // has height 0, B has 1 and A has 2.
      h = std::max(h, (*height)[item.page] + 1);
      if (h > present::kMaxOverlayIncludeDepth)
        return Fail(item.file, item.line,
                    "includes nest deeper than " + std::to_string(present::kMaxOverlayIncludeDepth));
    }
    (*height)[p] = h;
    (*state)[p] = 2;
    return true;
  }

  static void WriteColour(core::ByteWriter& w, const Colour& c) {
    // A tag word before the three colour bytes, seven bytes in all. The dump compares it with
    // kOverlayIndexedColourTag to tell a colour of another kind.
    w.U32(0);
    w.U8(static_cast<std::uint8_t>(c.rgb >> 16));
    w.U8(static_cast<std::uint8_t>(c.rgb >> 8));
    w.U8(static_cast<std::uint8_t>(c.rgb));
  }

  static void WriteText(core::ByteWriter& w, const Text& t) {
    // Writes the type word itself, so a child of a group can be read without anything in front of
    // it.
    w.U32(t.dynamic ? present::kOverlayDynamicText : present::kOverlayStaticText);
    if (t.dynamic) {
      w.U32(t.id);
    } else {
      // The length goes first and no closing zero is written; the string id follows the bytes.
      w.U32(static_cast<std::uint32_t>(t.literal.size()));
      w.Bytes(t.literal.data(), t.literal.size());
      w.U32(t.id);
    }
    WriteColour(w, t.colour);
    w.U32(t.font);
  }

  void Write(std::vector<std::uint8_t>* bytes) {
    // The pages are built apart from the table, which stands first in the file but needs each
    // page's offset.
    core::ByteWriter body;
    std::vector<std::uint32_t> offsets;
    for (const Page& page : pages_) {
      // Counted from the end of the table, not from the start of the file. An empty page is two
      // words, so if page 0 is empty, page 1 has offset 8.
      offsets.push_back(static_cast<std::uint32_t>(body.bytes().size()));
      // DumpPage reads over this word; the item count comes second.
      body.U32(0);
      body.U32(static_cast<std::uint32_t>(page.items.size()));
      for (const Item& item : page.items) {
        if (item.type == present::kOverlayStaticText || item.type == present::kOverlayDynamicText) {
          // WriteText has already put the type word, so this branch must leave before the one
          // below writes it again.
          WriteText(body, item.text);
          body.F32(item.x);
          body.F32(item.y);
          body.U8(item.centred ? 1 : 0);
          continue;
        }
        body.U32(item.type);
        switch (item.type) {
          case present::kOverlayInclude:
            body.U32(item.page);
            break;
          case present::kOverlayGroup:
            // The child count comes before the position, and the children come after it; DumpPage
            // reads in the same order.
            body.U32(static_cast<std::uint32_t>(item.children.size()));
            body.F32(item.x);
            body.F32(item.y);
            for (const Text& child : item.children) WriteText(body, child);
            break;
          case present::kOverlayBox:
          case present::kOverlayGradientBox:
            for (int i = 0; i < (item.type == present::kOverlayBox ? 1 : 4); ++i) WriteColour(body, item.colours[i]);
            // A byte the dump reads over; the translucent flag is the second one.
            body.U8(0);
            body.U8(item.translucent ? 1 : 0);
            body.F32(item.x);
            body.F32(item.y);
            body.F32(item.width);
            body.F32(item.height);
            break;
          case present::kOverlayImage:
            body.U8(0);
            body.U8(0);
            body.F32(item.x);
            body.F32(item.y);
            body.F32(item.width);
            body.F32(item.height);
            // A tag word that the dump compares with kOverlayNamedImageTag; the source id follows
            // it.
            body.U32(0);
            body.U32(item.selector);
            break;
        }
      }
    }
    core::ByteWriter w;
    w.U32(static_cast<std::uint32_t>(pages_.size()));
    for (std::uint32_t offset : offsets) w.U32(offset);
    w.Bytes(body.bytes().data(), body.bytes().size());
    *bytes = w.bytes();
  }

  // The index is the page number.
  std::vector<Page> pages_;
  std::map<std::string, std::uint32_t> names_;
  std::set<std::string> files_;
  // The number of the open page, or -1 between pages.
  int page_ = -1;
  // The open group, or null; it belongs to the item list of the open page.
  Item* group_ = nullptr;
  std::string file_;
  int line_ = 0;
  std::string error_;
};

std::string Float(float v) {
  char buf[32];
  // Nine significant digits are enough to bring a float back to the same value: 0.5 gives "0.5",
  // and 1 gives "1", which gets its point below.
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  std::string s = buf;
  // A whole number would read back as grid units' cousin; keep a point so it stays a fraction.
  if (s.find_first_of(".en") == std::string::npos) s += ".0";
  return s;
}

std::string ColourText(std::uint32_t rgb) {
  char buf[8];
  // The mask holds the number to six digits, so the '#', the digits and the closing zero just fill
  // the eight bytes.
  std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFF);
  return buf;
}

// Dumps one text's own fields (static or dynamic), or fails on an indexed colour.
bool DumpText(core::ByteReader& r, std::uint32_t type, std::string* out, std::string* error,
              std::vector<std::uint32_t>* ids) {
  if (type == present::kOverlayStaticText) {
    const std::uint32_t length = r.U32();
    const auto bytes = r.View(length);
    const std::uint32_t id = r.U32();
    std::string utf8;
    if (!textsrc::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &utf8))
      return *error = "a static text is not Windows-1252", false;
    *out += "text";
    // The literal is left out only when it is empty and an id stands in for it. With neither, an
    // empty pair of quotes is written.
    if (length > 0 || id == 0) *out += " " + textsrc::Quote(utf8);
    if (id != 0) *out += " id " + std::to_string(id);
    // `ids` is null for a plain dump; CheckOverlay passes a list.
    if (id != 0 && ids) ids->push_back(id);
  } else if (type == present::kOverlayDynamicText) {
    const std::uint32_t id = r.U32();
    if (id >= static_cast<std::uint32_t>(present::kOverlaySourceCount))
      return *error = "text source " + std::to_string(id) + " does not exist", false;
    const char* name = present::OverlaySourceName(static_cast<int>(id));
    *out += "source " + (name ? std::string(name) : std::to_string(id));
  } else {
    return *error = "unknown text type " + std::to_string(type), false;
  }
  if (r.U32() == present::kOverlayIndexedColourTag) return *error = "colour sources are not supported", false;
  // Declarations in one statement are evaluated from left to right, unlike function arguments, so
  // the bytes are read in file order.
  const std::uint32_t red = r.U8(), green = r.U8(), blue = r.U8();
  const std::uint32_t font = r.U32();
  *out += " font " + (font >= 1 && font <= 3 ? std::string(kFontNames[font - 1]) : std::to_string(font));
  *out += " colour " + ColourText(red << 16 | green << 8 | blue);
  return true;
}

bool DumpPage(core::ByteReader& r, int page, std::string* out, std::string* error, std::vector<std::uint32_t>* ids) {
  r.U32();
  const std::uint32_t count = r.U32();
  // An item takes at least the four bytes of its type, so a count above a quarter of what is left
  // cannot be right. This stops a damaged count before the loop starts.
  if (!r.ok() || count > r.remaining() / 4) return *error = "page " + std::to_string(page) + " is damaged", false;
  // Empty pages get no text of their own; the `pages` line at the top of the dump keeps their
  // places.
  if (count == 0) return true;
  *out += "\npage " + std::to_string(page) + "\n";
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t type = r.U32();
    std::string line = "  ";
    switch (type) {
      case present::kOverlayInclude:
        line += "include " + std::to_string(r.U32() & 0xFFFF);
        break;
      case present::kOverlayStaticText:
      case present::kOverlayDynamicText: {
        if (!DumpText(r, type, &line, error, ids)) return false;
        const float x = r.F32(), y = r.F32();
        line += " at " + Float(x) + " " + Float(y);
        if (r.U8() != 0) line += " centred";
        break;
      }
      case present::kOverlayGroup: {
        const std::uint32_t children = r.U32();
        const float x = r.F32(), y = r.F32();
        if (children > r.remaining() / 4)
          return *error = "a group of page " + std::to_string(page) + " is damaged", false;
        line += "group at " + Float(x) + " " + Float(y) + "\n";
        for (std::uint32_t c = 0; c < children; ++c) {
          line += "    ";
          // Each child starts with its own type word, which is read here and handed on.
          if (!DumpText(r, r.U32(), &line, error, ids)) return false;
          line += "\n";
        }
        line += "  end";
        break;
      }
      case present::kOverlayBox:
      case present::kOverlayGradientBox: {
        line += type == present::kOverlayBox ? "box" : "gradient";
        for (int c = 0; c < (type == present::kOverlayBox ? 1 : 4); ++c) {
          if (r.U32() == present::kOverlayIndexedColourTag) return *error = "colour sources are not supported", false;
          const std::uint32_t red = r.U8(), green = r.U8(), blue = r.U8();
          line += " " + ColourText(red << 16 | green << 8 | blue);
        }
        r.U8();
        if (r.U8() != 0) line += " translucent";
        const float x = r.F32(), y = r.F32(), w = r.F32(), h = r.F32();
        line += " at " + Float(x) + " " + Float(y) + " size " + Float(w) + " " + Float(h);
        break;
      }
      case present::kOverlayImage: {
        r.U8();
        r.U8();
        const float x = r.F32(), y = r.F32(), w = r.F32(), h = r.F32();
        if (r.U32() == present::kOverlayNamedImageTag) return *error = "named images are not supported", false;
        const std::uint32_t id = r.U32() & 0xFFFF;
        if (id >= static_cast<std::uint32_t>(present::kOverlaySourceCount))
          return *error = "image source " + std::to_string(id) + " does not exist", false;
        const char* name = present::OverlaySourceName(static_cast<int>(id));
        line += "image source " + (name ? std::string(name) : std::to_string(id)) + " at " + Float(x) + " " + Float(y) +
                " size " + Float(w) + " " + Float(h);
        break;
      }
      default:
        // The dump must stop here: the length of an unknown item is not known, so the next one
        // cannot be found.
        return *error = "page " + std::to_string(page) + " holds an item of unknown type " + std::to_string(type),
               false;
    }
    // Checked once per item, after its fields, and before its line is added, so values read past
    // the end do not reach the output.
    if (!r.ok()) return *error = "page " + std::to_string(page) + " runs past the end of the file", false;
    *out += line + "\n";
  }
  *out += "end\n";
  return true;
}

}  // namespace

bool BuildOverlayText(const std::string& text, const std::string& path, std::vector<std::uint8_t>* bytes,
                      std::string* error) {
  // `path` serves the messages, the folder for includes and the check for repeated files; the text
  // itself is not read from it.
  return SourceBuilder().Build(text, path, bytes, error);
}

bool BuildOverlaySource(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
  std::string text;
  if (!textsrc::ReadFile(path, &text, error)) return false;
  return BuildOverlayText(text, path, bytes, error);
}

namespace {

bool DumpWithIds(const std::vector<std::uint8_t>& bytes, std::string* source, std::string* error,
                 std::vector<std::uint32_t>* ids) {
  core::ByteReader r(bytes.data(), bytes.size());
  const std::uint32_t count = r.U32();
  // The read is tested first, so size - 4 cannot wrap below zero. Dividing the size rather than
  // multiplying the count avoids an overflow: a file of 20 bytes has room for at most 4 offsets.
  if (!r.ok() || count > (bytes.size() - 4) / 4) return *error = "the page table does not fit the file", false;
  std::vector<std::uint32_t> offsets(count);
  for (std::uint32_t& offset : offsets) offset = r.U32();
  // Page offsets count from here, just behind the table.
  const std::size_t base = r.offset();
  *source = "# Overlay layout (ovlc dump)\npages " + std::to_string(count) + "\n";
  for (std::uint32_t p = 0; p < count; ++p) {
    // Must come before the reader is made, whose length would wrap if the offset lay past the end.
    if (offsets[p] > bytes.size() - base) return *error = "page " + std::to_string(p) + " lies past the end", false;
    // The file stores no page lengths, so each reader runs to the end of the file and the item
    // counts decide where a page stops.
    core::ByteReader page(bytes.data() + base + offsets[p], bytes.size() - base - offsets[p]);
    if (!DumpPage(page, static_cast<int>(p), source, error, ids)) return false;
  }
  return true;
}

}  // namespace

bool DumpOverlay(const std::vector<std::uint8_t>& bytes, std::string* source, std::string* error) {
  return DumpWithIds(bytes, source, error, nullptr);
}

bool CheckOverlay(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& language,
                  std::vector<std::string>* problems) {
  // The list may already hold entries from the caller; the result depends only on those added
  // here.
  const std::size_t before = problems->size();
  std::string why;
  if (!core::LanguageTables::Validate(language.data(), language.size(), &why)) {
    problems->push_back("the language table is damaged: " + why);
    // Stops at once, since the ids could not be read from a damaged table and the later messages
    // would mean nothing.
    return false;
  }
  // The table's ids, read the way the game registers them.
  std::set<std::uint32_t> ids;
  {
    core::ByteReader r(language.data(), language.size());
    // After 8 bytes comes the entry count, then two words per entry, the id first; the second word
    // is read only to get past it.
    r.Skip(8);
    const std::int32_t n = r.I32();
    for (std::int32_t i = 0; i < n && r.ok(); ++i) {
      ids.insert(r.U32());
      r.U32();
    }
  }
  present::OverlayLayout layout;
  layout.LoadBytes(bytes);
  for (int p = 0; p < layout.page_count(); ++p)
    if (!layout.PageUsable(p)) problems->push_back("page " + std::to_string(p) + " is damaged or loops");
  for (int p : present::RequestedOverlayPages())
    if (p >= layout.page_count()) problems->push_back("page " + std::to_string(p) + " is requested but missing");
  // Every static string id of the file.
  std::string source;
  std::vector<std::uint32_t> used;
  // If the dump fails partway, the ids gathered up to that point are still checked below.
  if (!DumpWithIds(bytes, &source, &why, &used)) problems->push_back(why);
  // `used` keeps repeats, so an id without a text is reported once for each place that uses it.
  for (std::uint32_t id : used)
    if (!ids.count(id)) problems->push_back("string id " + std::to_string(id) + " has no text");
  return problems->size() == before;
}

}  // namespace ovlc
