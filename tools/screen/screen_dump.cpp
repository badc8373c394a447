// scrdump: a compiled screen back to canonical source. Every record is printed as the
// statement the compiler would turn into the same bytes; the dump is then compiled and
// any record that does not come back byte for byte is printed in the generic record
// form instead, so a dump always compiles to the file it came from.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "gui/screen_format.h"
#include "gui/screen_properties.h"
#include "screen/screen_names.h"
#include "screen/screen_source.h"
#include "textsrc/text_source.h"

namespace screen {

namespace {

using gui::RecordLayout;
using gui::RecordSchema;

// One record as the walker delivered it, with the outcome of its check. A type without a schema is
// not checked, so it also has an empty problem and default parts; test the schema as well before
// using parts.
struct Walked {
  gui::WalkedRecord record;
  std::string problem;  // CheckRecord's, empty when usable
  gui::RecordParts parts;
};

struct FileWalk {
  gui::WalkResult result;
  std::vector<Walked> records;
  std::vector<std::string> problems;
};

// Gathers the records in file order and keeps the refused ones too, so an index into records is
// the record's position in the file. Dumper's id map, its generic set and the comparison in
// DumpScreen share that index.
FileWalk Walk(std::span<const std::uint8_t> bytes) {
  FileWalk walk;
  walk.result = gui::WalkScreenFile(
      bytes,
      [&](const gui::WalkedRecord& r) {
        Walked w{r, {}, {}};
        // The check gets the record's own bytes, so the offsets it leaves in parts count from the
        // start of the record, not of the file.
        if (gui::FindRecordSchema(r.type)) w.problem = gui::CheckRecord(bytes.subspan(r.offset, r.length), &w.parts);
        if (!w.problem.empty())
          walk.problems.push_back("record of type " + std::to_string(r.type) + " at byte " +
                                  std::to_string(r.offset) + " is skipped: " + w.problem);
        if (r.type == gui::kRecVersion && w.problem.empty()) {
          const std::uint16_t v = gui::LoadU16(bytes, r.offset + 4);
          if (v != gui::kScreenFormatVersion) {
            char line[128];
            std::snprintf(line, sizeof line, gui::kVersionMismatchWarning, gui::kScreenFormatVersion, v);
            std::string text = line;
            // The shared warning may end in a line break; problems are kept as separate strings,
            // so it is dropped here.
            if (!text.empty() && text.back() == '\n') text.pop_back();
            walk.problems.push_back(text);
          }
        }
        walk.records.push_back(std::move(w));
      },
      [&](const std::string& problem) { walk.problems.push_back(problem + "; reading stops"); });
  if (!walk.result.version_seen) {
    std::string text = gui::kNoVersionWarning;
    // Drops the last character without looking at it, so kNoVersionWarning must not be empty.
    text.pop_back();
    walk.problems.push_back(text);
  }
  return walk;
}

// Two lowercase digits per byte, with a space after each full 32 bytes when more follow. 33 bytes
// give 64 digits, a space and 2 digits.
std::string HexOf(std::span<const std::uint8_t> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i && i % 32 == 0) s += ' ';
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

// Prints one walked file as source, as often as asked. DumpScreen changes the two public members
// between calls to Print, and each call starts again from empty output. The walk and options are
// held by reference and the bytes as a view, so they must outlive the dumper.
class Dumper {
 public:
  Dumper(std::span<const std::uint8_t> bytes, const FileWalk& walk, const DumpOptions& options)
      : bytes_(bytes), walk_(walk), options_(options) {
    for (std::size_t i = 0; i < walk.records.size(); ++i) {
      const Walked& w = walk.records[i];
      // Keyed by the first id a record takes, so records without ids are left out. If two records
      // share a first id, the later one replaces the earlier.
      if (w.record.ids > 0) by_id_[w.record.first_id] = i;
    }
  }

  std::set<std::size_t> generic;  // records printed in the generic form
  // Overrides the set above for the records Print goes through. A usable opening version record is
  // still printed as a version line, since that choice looks only at the set.
  bool all_generic = false;

  std::string Print() {
    out_.clear();
    const auto& records = walk_.records;
    std::uint32_t ids = 0;
    for (const Walked& w : records) ids += w.record.ids;
    Line("# compiled screen: " + std::to_string(records.size()) + " records, " + std::to_string(ids) +
         " object ids");
    // The header normally holds the number of ids plus one, so the line appears only when it
    // differs. With 10 ids, a stored 11 prints nothing and a stored 12 prints "count 12".
    if (walk_.result.count_plus_one != ids + 1) Line("count " + std::to_string(walk_.result.count_plus_one));
    if (walk_.result.flags != 0) Line("flags " + std::to_string(walk_.result.flags));
    std::size_t first = 0;
    // Only the first record can become the version line; first = 1 then keeps the loop below from
    // printing it twice. A version record further on goes to the generic form.
    if (!records.empty() && UsableVersion(records[0]) && !generic.count(0)) {
      Line("version " + std::to_string(gui::LoadU16(bytes_, records[0].record.offset + 4)));
      first = 1;
    } else {
      Line("version none");
    }
    // Links are printed as links only in the closing run of links.
    std::size_t links_from = records.size();
    // Steps back over the usable links at the end. For frame, link, frame, link, link it stops at
    // index 3, so the link at index 1 is printed as a generic record. A refused link ends the run.
    while (links_from > first && records[links_from - 1].record.type == gui::kRecLink &&
           records[links_from - 1].problem.empty())
      --links_from;
    for (std::size_t i = first; i < records.size(); ++i) {
      const Walked& w = records[i];
      const RecordSchema* schema = gui::FindRecordSchema(w.record.type);
      // Screen data has a statement form only as the first record after the version line, or as
      // the very first when there is none.
      const bool misplaced_data = w.record.type == gui::kRecScreenData && i != first;
      // The schema test has to stay in this condition, because the last branch dereferences the
      // schema.
      if (all_generic || generic.count(i) || !schema || !w.problem.empty() || w.record.type == gui::kRecVersion ||
          misplaced_data || (w.record.type == gui::kRecLink && i < links_from)) {
        Generic(w);
      } else if (w.record.type == gui::kRecLink) {
        Line("link " + Ref(w, 4, RefWant::kAny) + " " + Ref(w, 6, RefWant::kAny));
      } else {
        Statement(w, *schema);
      }
    }
    // Bytes after the point where the walk stopped belong to no record. They are carried along as
    // hex so that the compiled dump can match the file to its end.
    if (walk_.result.end < bytes_.size()) Line("raw \"" + HexOf(bytes_.subspan(walk_.result.end)) + "\"");
    return out_;
  }

 private:
  // The kind of object a place in the source refers to. NameOf gives a name only if the target's
  // record type fits, and otherwise the plain id.
  enum class RefWant : std::uint8_t { kAny, kFrame, kFont, kTextVariable, kIntVariable, kCurve };

  void Line(const std::string& s) { out_ += s + "\n"; }

  bool UsableVersion(const Walked& w) const {
    // Six bytes are the four before the version word and the word itself. Another length or an
    // inactive record cannot be expressed by a version line.
    return w.record.type == gui::kRecVersion && !w.record.inactive && w.record.length == 6;
  }

  std::span<const std::uint8_t> Bytes(const Walked& w) const { return bytes_.subspan(w.record.offset, w.record.length); }

  // The name of the object with the id, when the compiler would resolve it the same way.
  std::string NameOf(std::uint16_t id, std::uint16_t self_first, RefWant want) const {
    // Must come before the next test, which would otherwise print 65535 for an empty reference.
    if (id == 0xFFFF) return "none";
    if (id >= self_first) return std::to_string(id);  // not a load-time reference backwards
    // Finds the last record whose first id is not above id. With records starting at 1 (two ids)
    // and 3 (one id), id 2 finds 3, steps back to 1 and lies within its two ids. An id below the
    // smallest key has no record to step back to.
    auto it = by_id_.upper_bound(id);
    if (it == by_id_.begin()) return std::to_string(id);
    --it;
    const Walked& target = walk_.records[it->second];
    const std::uint16_t first = target.record.first_id;
    // The id lies in a gap behind the record found, so no object owns it and it stays a number.
    if (id >= first + target.record.ids) return std::to_string(id);
    const std::uint16_t type = target.record.type;
    const RecordSchema* schema = gui::FindRecordSchema(type);
    if (type == gui::kRecVersion || type == gui::kRecLink) return std::to_string(id);
    // The second id of a record stands for its table. It is named before the kind is looked at, so
    // want has no influence: id 13 of a record starting at 12 is "o12.table".
    if (id == first + 1) return "o" + std::to_string(first) + ".table";
    bool fits = true;
    switch (want) {
      case RefWant::kFrame:
        fits = type == gui::kRecFrame || type == gui::kRecFrame2;
        break;
      case RefWant::kFont:
        fits = type == gui::kRecFont;
        break;
      case RefWant::kTextVariable:
        fits = type == gui::kRecTextVariable;
        break;
      case RefWant::kIntVariable:
        fits = type == gui::kRecIntVariable;
        break;
      case RefWant::kCurve:
        fits = type == gui::kRecCurve;
        break;
      case RefWant::kAny:
        // Generic prints an object name for a record that takes ids, so targets without a schema
        // or in the generic set can be named too. This is why moving one record to the generic
        // form can change how others refer to it.
        fits = !schema || schema->creates_object || IsGeneric(it->second);
        break;
    }
    return fits ? "o" + std::to_string(first) : std::to_string(id);
  }
  bool IsGeneric(std::size_t index) const { return all_generic || generic.count(index) > 0; }

  std::string Ref(const Walked& w, std::size_t at, RefWant want) const {
    return NameOf(gui::LoadU16(Bytes(w), at), w.record.first_id, want);
  }

  // Falls back to the decimal number when there is no symbol table or the table has no name for
  // the value.
  std::string Symbolic(std::int64_t value, const char* attribute = nullptr) const {
    if (options_.symbols) {
      std::string name = options_.symbols->NameOf(value, attribute);
      if (!name.empty()) return name;
    }
    return std::to_string(value);
  }

  std::string MessageText(std::uint32_t m) const {
    std::string name = MessageName(m);
    if (!name.empty()) return name;
    // Unnamed messages with the top bit set are written in hex: 2147483649 becomes 0x80000001,
    // while 300 stays decimal. Ten characters and the terminator fit the buffer.
    if (m >= 0x80000000u) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", m);
      return hex;
    }
    return std::to_string(m);
  }

  // Reads up to a zero byte or the end of the record. It only ever clears *ok, so one flag can
  // collect the result of several texts; the caller sets it to true first.
  static std::string Text(std::span<const std::uint8_t> record, std::size_t at, bool* ok) {
    std::string raw;
    while (at < record.size() && record[at]) raw += static_cast<char>(record[at++]);
    std::string utf8;
    if (!textsrc::Cp1252ToUtf8(raw, &utf8) || textsrc::HasControlBytes(raw)) *ok = false;
    return textsrc::Quote(utf8);
  }

  // Needs neither schema nor parts, so it also serves unknown and refused records. Type, ids and
  // the inactive mark are written as words and the header is left out of the hex. The record must
  // be at least kRecordHeaderSize long, or subspan is undefined.
  void Generic(const Walked& w) {
    std::string s = "record " + std::to_string(w.record.type);
    if (w.record.ids > 0) s += " o" + std::to_string(w.record.first_id);
    if (w.record.inactive) s += " inactive";
    const auto payload = Bytes(w).subspan(gui::kRecordHeaderSize);
    if (!payload.empty()) s += " { hex \"" + HexOf(payload) + "\" }";
    Line(s);
  }

  // Walks the property list, where each entry is a header word followed by as many words as
  // DescribeProperty gives for its id. Unnamed entries are written as bare numbers, so nothing in
  // the list is lost.
  std::string Properties(const Walked& w, const RecordSchema& schema) {
    const auto record = Bytes(w);
    std::string s;
    std::size_t at = w.parts.props_begin;
    const std::size_t end = w.parts.props_end;
    while (at < end) {
      const std::uint16_t header = gui::LoadU16(record, at);
      const std::uint16_t id = header & gui::kPropIdMask;
      const gui::PropertyDescriptor d = gui::DescribeProperty(id);
      // Keeps the start of this entry for the two lambdas, because at moves on before they are
      // called. With at 12 and two stored words, they read bytes 14 and 16 while at is already 18.
      const std::size_t here = at;
      auto word = [&](int k) { return gui::LoadU16(record, here + 2 + 2 * k); };
      auto sword = [&](int k) { return static_cast<std::int16_t>(word(k)); };
      const bool last = at + 2 + 2 * d.stored == end;
      at += 2 + 2 * static_cast<std::size_t>(d.stored);
      // A closing property that points to the record's own table is left out, for instance the
      // value 13 in a record starting at id 12. At any other place, with another value or with
      // high header bits set, it is printed. at - 2 is the last stored word because at has already
      // moved.
      if (last && id == schema.implied_property && (header >> 12) == 0 &&
          gui::LoadU16(record, at - 2) == static_cast<std::uint16_t>(w.record.first_id + 1))
        break;  // the compiler adds it
      // A name cannot carry the top four header bits, so such a property is printed with its whole
      // header: 0x1005 becomes "prop 4101".
      const PropName* p = (header >> 12) == 0 ? PropNameOf(id) : nullptr;
      if (!p) {
        s += " prop " + std::to_string(header);
        for (int k = 0; k < d.stored; ++k) s += " " + std::to_string(word(k));
        continue;
      }
      s += std::string(" ") + p->name;
      const std::uint16_t self = w.record.first_id;
      switch (p->kind) {
        case PropKind::kWord:
          // The descriptor decides the sign: the word 0xFFFE prints as -2 for a signed argument
          // and as 65534 otherwise.
          s += " " + (d.args[0] == gui::kArgS16 ? std::to_string(sword(0)) : std::to_string(word(0)));
          break;
        case PropKind::kValue32:
          // The low word comes first, so the words 1 and 2 give 131073.
          s += " " + std::to_string(static_cast<std::uint32_t>(word(0) | word(1) << 16));
          break;
        case PropKind::kRef:
          s += " " + NameOf(word(0), self,
                            id == gui::kPropGroup      ? RefWant::kFrame
                            : id == gui::kPropFont     ? RefWant::kFont
                            : id == gui::kPropTextNode ? RefWant::kTextVariable
                                                       : RefWant::kAny);
          break;
        case PropKind::kPos:
          s += " " + std::to_string(sword(0)) + "u " + std::to_string(sword(1)) + "u";
          break;
        case PropKind::kWidth:
        case PropKind::kHeight:
          s += " " + std::to_string(sword(0)) + "u";
          break;
        case PropKind::kColour:
          s += " " + std::to_string(sword(0)) + " " + std::to_string(sword(1)) + " " + std::to_string(sword(2));
          break;
        case PropKind::kCorners:
          for (int k = 0; k < 4; ++k) s += " " + NameOf(word(k), self, RefWant::kAny);
          break;
      }
    }
    return s;
  }

  // Builds the statement in a fixed order: keyword, object name, inactive, fields, properties,
  // then the part that depends on the layout. The record must have passed its check, since the
  // offsets and counts in parts are used as they are.
  void Statement(const Walked& w, const RecordSchema& schema) {
    const auto record = Bytes(w);
    std::string s = schema.keyword;
    if (schema.ids > 0) s += " o" + std::to_string(w.record.first_id);
    if (w.record.inactive) s += " inactive";
    bool ok = true;
    // Property rows are left to Table, which reads the leading words itself; printing the fields
    // here would repeat them.
    if (schema.layout != RecordLayout::kPropertyRows) {
      for (const gui::RecordField& f : schema.fields) {
        std::uint32_t v = 0;
        // Fields are little-endian and at most four bytes wide: the bytes 34 12 become 0x1234.
        for (int b = 0; b < f.size; ++b) v |= static_cast<std::uint32_t>(record[f.offset + b]) << (8 * b);
        s += std::string(" ") + f.name + " ";
        switch (f.kind) {
          case gui::FieldKind::kObject:
            s += NameOf(static_cast<std::uint16_t>(v), w.record.first_id, RefWant::kAny);
            break;
          case gui::FieldKind::kTextVariableObject:
            s += NameOf(static_cast<std::uint16_t>(v), w.record.first_id, RefWant::kTextVariable);
            break;
          case gui::FieldKind::kIntVariableObject:
            s += NameOf(static_cast<std::uint16_t>(v), w.record.first_id, RefWant::kIntVariable);
            break;
          case gui::FieldKind::kWidget:
            s += Symbolic(v);
            break;
          case gui::FieldKind::kSound:
          case gui::FieldKind::kTextId:
            s += Symbolic(v);
            break;
          case gui::FieldKind::kMessage:
            s += MessageText(v);
            break;
          case gui::FieldKind::kNumber:
            s += std::to_string(v);
            break;
        }
      }
    }
    if (gui::HasProperties(schema.layout)) s += Properties(w, schema);
    const gui::RecordParts& p = w.parts;
    switch (schema.layout) {
      case RecordLayout::kImageTable:
        s += " images";
        for (std::uint32_t i = 0; i < p.count; ++i) s += " " + std::to_string(gui::LoadU32(record, p.table + 4 * i));
        break;
      case RecordLayout::kTextBlock:
        s += " text " + Text(record, p.table, &ok);
        break;
      case RecordLayout::kTextOffsets16:
      case RecordLayout::kTextOffsets32:
        s += " {\n  texts";
        // Four bytes precede the offset list, and the offsets count from the start of that list.
        // With the table at 20 and two texts, the offsets lie at 24 and 28, and an offset of 8
        // leads to byte 32, just behind the list.
        for (std::uint32_t i = 0; i < p.count; ++i)
          s += " " + Text(record, p.table + 4 + gui::LoadU32(record, p.table + 4 + 4 * i), &ok);
        s += "\n}";
        break;
      case RecordLayout::kTextIds16:
      case RecordLayout::kTextIds32:
        s += " textids";
        // The ids also start four bytes into the table and are 32 bits wide for both layouts.
        for (std::uint32_t i = 0; i < p.count; ++i)
          s += " " + Symbolic(gui::LoadU32(record, p.table + 4 + 4 * i));
        break;
      case RecordLayout::kItemList:
        s += " items";
        for (std::uint32_t i = 0; i < p.count; ++i)
          s += " " + NameOf(gui::LoadU16(record, p.table + 2 * i), w.record.first_id, RefWant::kAny);
        break;
      case RecordLayout::kMessagePairs:
        // A pair takes eight bytes, two 32-bit messages one after the other.
        for (std::uint32_t i = 0; i < p.count; ++i)
          s += " pair " + MessageText(gui::LoadU32(record, p.table + 8 * i)) + " " +
               MessageText(gui::LoadU32(record, p.table + 8 * i + 4));
        break;
      case RecordLayout::kCurve:
        s += " { words";
        // The number of words is fixed by the format, not read from the record; a new line starts
        // every 16 words.
        for (std::size_t i = 0; i < gui::kCurveWords; ++i) {
          if (i % 16 == 0) s += "\n ";
          s += " " + std::to_string(gui::LoadU16(record, p.table + 2 * i));
        }
        s += "\n}";
        break;
      case RecordLayout::kScreenData:
        s += " values";
        for (std::uint32_t i = 0; i < p.count; ++i) s += " " + std::to_string(gui::LoadU32(record, p.table + 4 * i));
        break;
      case RecordLayout::kPropertyRows:
        s += Table(w);
        break;
      default:
        break;
    }
    // Tested at the end because texts are read in several cases above. A text that cannot be
    // quoted faithfully discards the whole statement in favour of hex.
    if (!ok) return Generic(w);
    Line(s);
  }

  // Prints the rows of a property table. The property id, mode and row size are the words at bytes
  // 4, 6 and 10, and the rows start at byte 14: with a size of 6, row 2 begins at byte 26.
  std::string Table(const Walked& w) const {
    const auto record = Bytes(w);
    const std::uint16_t id = gui::LoadU16(record, 4);
    const gui::PropertyDescriptor d = gui::DescribeProperty(id);
    std::string s = " property " + std::to_string(id) + " mode " + std::to_string(gui::LoadU16(record, 6)) + " {";
    const std::size_t size = gui::LoadU16(record, 10);
    for (std::uint32_t r = 0; r < w.parts.count; ++r) {
      const std::size_t row = 14 + r * size;
      s += "\n  row";
      // Stops at the first argument that does not fit the row, so a 4-byte row prints two
      // arguments even if the property describes three.
      for (int a = 0; a < d.arg_count && 2 * static_cast<std::size_t>(a) + 2 <= size; ++a) {
        const std::uint16_t arg = d.args[a];
        const std::uint16_t v = gui::LoadU16(record, row + 2 * a);
        // The high half was already printed together with the low half before it.
        if (arg == gui::kArgHigh32 || arg == gui::kArgReadHigh) continue;
        if (arg == gui::kArgLow32 || arg == gui::kArgReadLow) {
          // Joins the word with the one right behind it and reads the result as signed: two words
          // of 0xFFFF print as -1.
          s += " " + std::to_string(static_cast<std::int32_t>(v | gui::LoadU16(record, row + 2 * a + 2) << 16));
        } else if (arg == gui::kArgCurve) {
          s += " " + NameOf(v, w.record.first_id, RefWant::kCurve);
        } else if (arg == gui::kArgS16) {
          s += " " + std::to_string(static_cast<std::int16_t>(v)) + (id == gui::kPropPosition ? "u" : "");
        } else {
          s += " " + std::to_string(v);
        }
      }
    }
    if (w.parts.target_count) {
      s += "\n  targets";
      for (std::uint16_t t = 0; t < w.parts.target_count; ++t)
        s += " " + NameOf(gui::LoadU16(record, w.parts.targets + 2 * t), w.record.first_id, RefWant::kAny);
    }
    return s + "\n}";
  }

  std::span<const std::uint8_t> bytes_;
  const FileWalk& walk_;
  const DumpOptions& options_;
  // Must stay an ordered map: NameOf uses upper_bound to find the record whose id range may hold
  // an id.
  std::map<std::uint16_t, std::size_t> by_id_;
  std::string out_;
};

}  // namespace

// Prints, compiles the text and compares the bytes, moving records to the generic form until the
// result matches or nothing more can be gained. problems may be null; otherwise its old contents
// are replaced.
std::string DumpScreen(std::span<const std::uint8_t> bytes, const DumpOptions& options,
                       std::vector<std::string>* problems) {
  const FileWalk walk = Walk(bytes);
  if (problems) *problems = walk.problems;
  Dumper dumper(bytes, walk, options);
  // Records that do not compile back to their bytes go to the generic form.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::string text = dumper.Print();
    CompileOptions compile;
    compile.symbols = options.symbols;
    CompileResult result = CompileScreen(text, "dump", compile);
    if (std::getenv("SCRDUMP_DEBUG")) {
      std::fprintf(stderr, "%s", text.c_str());
      for (const std::string& e : result.errors) std::fprintf(stderr, "E %s\n", e.c_str());
    }
    // The sizes are compared first because std::equal takes its length from the first range alone
    // and could read past the end of bytes.
    if (result.ok() && result.bytes.size() == bytes.size() &&
        std::equal(result.bytes.begin(), result.bytes.end(), bytes.begin()))
      return text;
    if (!result.ok()) {
      // The errors are plain messages without a record index, so no single record can be picked
      // out and all go generic.
      dumper.all_generic = true;
      break;
    }
    // Compare record by record: the dump keeps the file's order (and "version none"
    // keeps the compiler from adding a version record of its own).
    bool any = false;
    for (std::size_t i = 0; i < walk.records.size(); ++i) {
      // The compiler returned fewer records than the file has, so this one has no counterpart to
      // compare with.
      if (i >= result.records.size()) {
        dumper.all_generic = true;
        break;
      }
      const gui::WalkedRecord& r = walk.records[i].record;
      const CompiledRecord& cr = result.records[i];
      // The length and range tests must come before std::equal, which relies on them to stay
      // inside both buffers.
      const bool same = cr.length == r.length && cr.offset + cr.length <= result.bytes.size() &&
                        std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(r.offset),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(r.offset + r.length),
                                   result.bytes.begin() + static_cast<std::ptrdiff_t>(cr.offset));
      // Counts only records that are new to the set. Without this, a record that still differs in
      // its generic form would look like progress.
      if (!same && !dumper.generic.count(i)) {
        dumper.generic.insert(i);
        any = true;
      }
    }
    // The bytes differ but no further record can be blamed, for example when the difference lies
    // outside the records. Another round would print the same text.
    if (dumper.all_generic || !any) {
      dumper.all_generic = true;
      break;
    }
  }
  return dumper.Print();
}

// Lists the records for reading, one line each, without compiling anything. Refused and unknown
// records are shown as well.
std::string DumpRaw(std::span<const std::uint8_t> bytes, std::vector<std::string>* problems) {
  const FileWalk walk = Walk(bytes);
  if (problems) *problems = walk.problems;
  std::string out = "N " + std::to_string(walk.result.count_plus_one) + ", flags " +
                    std::to_string(walk.result.flags) + ", " + std::to_string(bytes.size()) + " bytes\n";
  for (const Walked& w : walk.records) {
    const RecordSchema* schema = gui::FindRecordSchema(w.record.type);
    char line[160];
    // snprintf cuts at the buffer size, so only the short columns go through it; the problem text,
    // whose length is open, is appended to the string afterwards.
    std::snprintf(line, sizeof line, "@%-6zu type %3u %-13s length %5u", w.record.offset, w.record.type,
                  schema ? schema->keyword : "(skipped)", w.record.length);
    out += line;
    if (w.record.ids == 1) out += "  id " + std::to_string(w.record.first_id);
    if (w.record.ids == 2)
      out += "  ids " + std::to_string(w.record.first_id) + "-" + std::to_string(w.record.first_id + 1);
    if (w.record.inactive) out += "  inactive";
    if (!w.problem.empty()) out += "  REFUSED: " + w.problem;
    out += "\n";
  }
  if (walk.result.end < bytes.size())
    out += "@" + std::to_string(walk.result.end) + " " + std::to_string(bytes.size() - walk.result.end) +
           " bytes not read\n";
  return out;
}

}  // namespace screen
