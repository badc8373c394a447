// screencheck: compiled screens against the program's item tables, the language files
// and the art files, and against the mistakes the engine would let pass silently.
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "core/byte_io.h"
#include "core/language_tables.h"
#include "gui/screen_format.h"
#include "gui/screen_messages.h"
#include "gui/screen_properties.h"
#include "o3d/o3d_writer.h"
#include "opal3d/names.h"
#include "screen/screen_names.h"
#include "screen/screen_source.h"
#include "textsrc/text_source.h"

namespace screen {

namespace {

struct Rec {
  gui::WalkedRecord walked;
  gui::RecordParts parts;
  bool usable = false;
  std::string where;
};

// A font's line height over the screen height it was drawn for: the height of a row of
// its text as a fraction of the screen's.
struct FontLine {
  std::uint32_t line_height = 0;
  std::uint32_t design_height = 0;
};

// Names of every chunk whose first field is a name: images, textures, fonts; and each
// font's line.
void CollectArtNames(const std::vector<std::uint8_t>& file, std::size_t pos, std::size_t end, int depth,
                     std::set<std::uint32_t>* hashes, std::map<std::uint32_t, FontLine>* fonts) {
  if (depth > 16) return;
  while (end - pos >= 6) {
    core::ByteReader r(file.data() + pos, end - pos);
    const std::uint16_t id = r.U16();
    const std::uint32_t size = r.U32();
    if (size < 6 || size > end - pos) return;
    const o3d::ChunkSchema* schema = o3d::FindSchema(id);
    std::size_t child = pos + 6;
    bool fields_ok = true;
    std::uint32_t name_hash = 0;
    std::vector<std::uint32_t> numbers;  // the chunk's 32-bit fields in order
    if (schema) {
      for (std::size_t f = 0; f < schema->fields.size() && fields_ok; ++f) {
        switch (schema->fields[f].type) {
          case o3d::FieldType::kU8:
            r.U8();
            break;
          case o3d::FieldType::kU16:
            r.U16();
            break;
          case o3d::FieldType::kU32:
          case o3d::FieldType::kF32:
            numbers.push_back(r.U32());
            break;
          case o3d::FieldType::kString: {
            const std::uint8_t length = r.U8();
            std::string name(length, '\0');
            r.Bytes(name.data(), length);
            if (r.ok() && f == 0 && std::string(schema->fields[f].name) == "name") {
              name_hash = opal3d::NameHash(name.c_str());
              hashes->insert(name_hash);
            }
            break;
          }
          case o3d::FieldType::kBytes:
            fields_ok = false;
            break;
        }
      }
      child = pos + r.offset();
    }
    // A font: name, line height, design width, design height, ...
    if (id == 0x3060 && r.ok() && fields_ok && numbers.size() >= 3)
      (*fonts)[name_hash] = FontLine{numbers[0], numbers[2]};
    if (r.ok() && (id == 0x0001 || (schema && fields_ok && !schema->subChunks.empty())))
      CollectArtNames(file, child, pos + size, depth + 1, hashes, fonts);
    pos += size;
  }
}

class Checker {
 public:
  explicit Checker(const CheckInputs& in) : in_(in) {}

  std::vector<std::string> Run() {
    for (const std::string& path : in_.item_tables) {
      std::vector<std::string> errors;
      items_.Load(path, &errors);
      for (const std::string& e : errors) problems_.push_back(e);
    }
    core::LanguageTables::Create(1);
    for (const std::string& path : in_.languages) {
      std::string text, error;
      if (!textsrc::ReadFile(path, &text, &error)) {
        problems_.push_back(error);
        continue;
      }
      language_files_.emplace_back(text.begin(), text.end());
      if (!core::LanguageTables::Get()->AddTable(language_files_.back().data(), language_files_.back().size()))
        problems_.push_back(path + ": not a usable language file");
    }
    for (const std::string& path : in_.art) {
      std::string text, error;
      if (!textsrc::ReadFile(path, &text, &error)) {
        problems_.push_back(error);
        continue;
      }
      const std::vector<std::uint8_t> file(text.begin(), text.end());
      CollectArtNames(file, 0, file.size(), 0, &art_names_, &font_lines_);
    }
    for (const std::string& path : in_.screens) CheckScreen(path);
    for (const std::vector<std::uint8_t>& file : language_files_)
      core::LanguageTables::Get()->RemoveTable(file.data());
    core::LanguageTables::Destroy();
    return problems_;
  }

 private:
  void Problem(const Rec& r, const std::string& message) { problems_.push_back(r.where + ": " + message); }

  void CheckScreen(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::map<std::size_t, std::string> where;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".bin") == 0) {
      std::string text, error;
      if (!textsrc::ReadFile(path, &text, &error)) return problems_.push_back(error);
      bytes.assign(text.begin(), text.end());
    } else {
      CompileResult result = CompileScreenFile(path, in_.compile);
      for (const std::string& e : result.errors) problems_.push_back(e);
      if (!result.ok()) return;
      bytes = result.bytes;
      for (const CompiledRecord& r : result.records) where[r.offset] = r.where;
    }
    std::vector<Rec> records;
    gui::WalkScreenFile(
        bytes,
        [&](const gui::WalkedRecord& w) {
          Rec r{w, {}, false, {}};
          r.usable = gui::FindRecordSchema(w.type) &&
                     gui::CheckRecord(std::span(bytes).subspan(w.offset, w.length), &r.parts).empty();
          auto it = where.find(w.offset);
          r.where = it != where.end() ? it->second : path + ": record at byte " + std::to_string(w.offset);
          records.push_back(r);
        },
        [&](const std::string& p) { problems_.push_back(path + ": " + p); });
    std::map<std::uint16_t, const Rec*> by_id;
    for (const Rec& r : records)
      if (r.walked.ids) by_id[r.walked.first_id] = &r;
    auto record_at = [&](std::uint16_t id) -> const Rec* {
      auto it = by_id.find(id);
      return it == by_id.end() ? nullptr : it->second;
    };
    const std::span<const std::uint8_t> all(bytes);
    auto prop = [&](const Rec& r, std::uint16_t id, std::size_t word) -> std::optional<std::uint32_t> {
      std::vector<std::uint8_t> copy(all.begin() + static_cast<std::ptrdiff_t>(r.walked.offset + r.parts.props_begin),
                                     all.begin() + static_cast<std::ptrdiff_t>(r.walked.offset + r.parts.props_end + 2));
      gui::PropertyList list(copy.data(), copy.data() + copy.size());
      const std::uint8_t* v = list.FindValue(id, word);
      if (!v) return std::nullopt;
      std::uint32_t value = gui::LoadWord(v);
      if (id == gui::kPropReference) value |= static_cast<std::uint32_t>(gui::LoadWord(v + 2)) << 16;
      return value;
    };

    // Children by link, for the reachability checks.
    std::map<std::uint16_t, std::vector<std::uint16_t>> children;
    for (const Rec& r : records) {
      if (!r.usable) continue;
      const auto b = all.subspan(r.walked.offset, r.walked.length);
      const std::uint16_t type = r.walked.type;
      if (type == gui::kRecLink) children[gui::LoadU16(b, 4)].push_back(gui::LoadU16(b, 6));
      const gui::RecordSchema* schema = gui::FindRecordSchema(type);
      const bool has_props = gui::HasProperties(schema->layout);

      // Widget ids.
      const bool bound = type == gui::kRecIntVariable || type == gui::kRecTextVariable || type == gui::kRecTrigger ||
                         (type == gui::kRecConstant && b[8] != 0);  // a constant whose "from_widget" is set
      if (bound && !in_.item_tables.empty()) {
        const std::uint16_t widget = gui::LoadU16(b, 4);
        if (widget != 0xFFFF && items_.NameOf(widget).empty())
          Problem(r, "widget id " + std::to_string(widget) + " is in no item table");
      }
      // Text ids.
      auto check_text = [&](std::uint32_t id) {
        if (in_.languages.empty()) return;
        if (std::string(core::LanguageTables::Get()->Lookup(id)) == core::kTranslationMissing)
          Problem(r, "text id " + std::to_string(id) + " is missing from the language files");
      };
      const bool text_element = type == gui::kRecText || type == gui::kRecTextField || type == gui::kRecTextFieldAlt ||
                                type == gui::kRecTextList || type == gui::kRecTextIdList;
      if (text_element && has_props)
        if (auto id = prop(r, gui::kPropReference, 0)) check_text(*id);
      if (type == gui::kRecTextIdList || type == gui::kRecStringIdList)
        for (std::uint32_t i = 0; i < r.parts.count; ++i) check_text(gui::LoadU32(b, r.parts.table + 4 + 4 * i));
      // Fonts and images.
      auto check_art = [&](std::uint32_t hash, const char* what) {
        if (in_.art.empty() || art_names_.count(hash)) return;
        Problem(r, std::string(what) + " " + std::to_string(hash) + " names nothing in the art files");
      };
      if (type == gui::kRecFont)
        if (auto id = prop(r, gui::kPropReference, 0)) check_art(*id, "font");
      if (type == gui::kRecImage || type == gui::kRecPointer)
        if (auto id = prop(r, gui::kPropReference, 0)) check_art(*id, "image");
      if (type == gui::kRecImageList)
        for (std::uint32_t i = 0; i < r.parts.count; ++i) check_art(gui::LoadU32(b, r.parts.table + 4 * i), "image");
      // Containers without a frame.
      if (has_props && IsContainerRecord(type)) {
        const auto group = prop(r, gui::kPropGroup, 0);
        const Rec* frame = group ? record_at(static_cast<std::uint16_t>(*group)) : nullptr;
        if (!frame || (frame->walked.type != gui::kRecFrame && frame->walked.type != gui::kRecFrame2))
          Problem(r, "container without a frame (its group names none)");
      }
      if (type == gui::kRecCode) Problem(r, "code node: nothing sends codes, so it never acts");
      if (type == gui::kRecGrid) CheckGridOverList(r, gui::LoadU16(b, 4), b[6], record_at, prop);
    }

    // Message cycles that no list selector breaks.
    auto selects = [](std::uint16_t type) {
      return type == gui::kRecListIndex || type == gui::kRecButtonState || type == gui::kRecButtonStep ||
             type == gui::kRecButtonPair;
    };
    auto is_selector = [&](std::uint16_t id) {
      const Rec* r = record_at(id);
      return r && selects(r->walked.type);
    };
    std::map<std::uint16_t, int> state;  // 0 new, 1 on the path, 2 done
    std::vector<std::uint16_t> path_ids;
    std::set<std::uint16_t> reported;
    std::function<void(std::uint16_t)> visit = [&](std::uint16_t id) {
      state[id] = 1;
      path_ids.push_back(id);
      for (std::uint16_t c : children[id]) {
        if (state[c] == 1) {
          auto start = std::find(path_ids.begin(), path_ids.end(), c);
          bool broken = false;
          std::string cycle;
          for (auto it = start; it != path_ids.end(); ++it) {
            broken = broken || is_selector(*it);
            cycle += "o" + std::to_string(*it) + " -> ";
          }
          if (!broken && !reported.count(c)) {
            reported.insert(c);
            const Rec* r = record_at(c);
            problems_.push_back((r ? r->where : path) + ": message cycle " + cycle + "o" + std::to_string(c) +
                                " that no list selector breaks");
          }
        } else if (state[c] == 0) {
          visit(c);
        }
      }
      path_ids.pop_back();
      state[id] = 2;
    };
    for (const auto& [id, list] : children)
      if (state[id] == 0) visit(id);

    // Int nodes bound to action items that a message other than the user's own act
    // reaches: an int node writes its row on every message it gets, so the action would
    // run again. What each node may send unasked is followed through the links:
    // - as the screen is shown, constants send their value and list selectors their
    //   index (a button's state selector starts released: 0);
    // - text variables and triggers send activation whenever the program sets them, and
    //   selectors activation and deactivation to their children;
    // - pointer nodes send every move: a button its idle, hover, pressed and dragging
    //   codes (never the click, which is the user's act), a grid or item hit the cell
    //   under the pointer, none and released-outside; drags, scroll bars and virtual
    //   buttons anything.
    // Message maps pass only what their pairs and a default other than NONE turn it
    // into; an int node passes activation and refresh on as its value; anything else
    // that gets a message may send anything. Timers send by time, which is their point.
    struct Sends {
      bool any = false, data = false;  // anything; any data message (a cell)
      std::set<std::uint32_t> values;
      bool empty() const { return !any && !data && values.empty(); }
      bool Add(const Sends& o) {
        const std::size_t before = values.size();
        const bool grew = (o.any && !any) || (o.data && !data);
        any = any || o.any;
        data = data || o.data;
        values.insert(o.values.begin(), o.values.end());
        return grew || values.size() != before;
      }
    };
    auto seed = [&](const Rec& r) {
      Sends out;
      const auto b = all.subspan(r.walked.offset, r.walked.length);
      switch (r.walked.type) {
        case gui::kRecConstant:
          out.values.insert(gui::LoadU32(b, 4));
          break;
        case gui::kRecButtonState:
          out.values.insert(0);
          break;
        case gui::kRecListIndex:
        case gui::kRecButtonStep:
        case gui::kRecButtonPair:
        case gui::kRecVirtualButton:
        case gui::kRecDrag:
        case gui::kRecScrollBar:
          out.any = true;
          break;
        case gui::kRecTextVariable:
        case gui::kRecTrigger:
          out.values.insert(gui::kMsgActivate);
          break;
        case gui::kRecButton:
          for (std::uint32_t button = 0; button < 2; ++button)
            for (std::uint32_t state : {0u, 1u, 2u, 5u}) out.values.insert(button * 8 + state);
          break;
        case gui::kRecGrid:
        case gui::kRecItemHit:
          out.data = true;
          out.values.insert({gui::kMsgNotOver, gui::kMsgReleasedOutside});
          break;
        default:
          break;
      }
      return out;
    };
    auto pass = [&](const Rec& r, const Sends& in) {
      Sends out;
      if (in.empty()) return out;
      const auto b = all.subspan(r.walked.offset, r.walked.length);
      switch (r.walked.type) {
        case gui::kRecMessageMap: {
          const std::uint32_t fallback = gui::LoadU32(b, 8);
          auto map = [&](std::uint32_t m) {
            for (std::uint32_t i = 0; i < r.parts.count; ++i)
              if (gui::LoadU32(b, r.parts.table + 8 * i) == m) return gui::LoadU32(b, r.parts.table + 8 * i + 4);
            return fallback;
          };
          for (std::uint32_t i = 0; i < r.parts.count; ++i) {
            const std::uint32_t from = gui::LoadU32(b, r.parts.table + 8 * i);
            if (in.any || (in.data && gui::IsDataMessage(from)))
              out.values.insert(gui::LoadU32(b, r.parts.table + 8 * i + 4));
          }
          if (in.any || in.data) out.values.insert(fallback);
          for (std::uint32_t m : in.values) out.values.insert(map(m));
          out.values.erase(gui::kMsgNone);
          break;
        }
        case gui::kRecIntVariable:
          for (std::uint32_t m : in.values) {
            if (gui::IsDataMessage(m) || m == gui::kMsgNext || m == gui::kMsgPrev || m == gui::kMsgActivate ||
                m == gui::kMsgRefresh)
              out.any = true;
            else
              out.values.insert(m);
          }
          out.any = out.any || in.any || in.data;
          break;
        case 12:  // a selector: its children are activated and deactivated
          out.values.insert({gui::kMsgActivate, gui::kMsgDeactivate});
          break;
        default:
          out.any = true;
          break;
      }
      return out;
    };
    std::map<std::uint16_t, Sends> gets;
    std::vector<std::pair<std::uint16_t, Sends>> todo;
    for (const Rec& r : records)
      if (r.usable) todo.emplace_back(r.walked.first_id, seed(r));
    while (!todo.empty()) {
      auto [id, sends] = std::move(todo.back());
      todo.pop_back();
      if (sends.empty()) continue;
      for (std::uint16_t c : children[id]) {
        if (!gets[c].Add(sends)) continue;
        if (const Rec* child = record_at(c); child && child->usable) todo.emplace_back(c, pass(*child, gets[c]));
      }
    }
    for (const Rec& r : records) {
      if (!r.usable || r.walked.type != gui::kRecIntVariable) continue;
      auto it = gets.find(r.walked.first_id);
      if (it == gets.end() || it->second.empty()) continue;
      const std::uint16_t widget = gui::LoadU16(all, r.walked.offset + 4);
      const std::string name = items_.NameOf(widget, "action");
      if (!name.empty())
        Problem(r, "int node on action item " + name +
                       " is reached by activation or refresh (or a pointer's move): the action would run again");
    }
  }

  // A grid over a string list divides the list's height into its rows; the list draws
  // its rows a spacing plus its font's line (both scaled) apart. When the two differ the
  // pointer finds the row above or below the one drawn under it, the more the lower it
  // is in the list, so they must agree within a pixel over the grid's whole height.
  template <typename RecordAt, typename Prop>
  void CheckGridOverList(const Rec& grid, std::uint16_t element, std::uint32_t rows, const RecordAt& record_at,
                         const Prop& prop) {
    const Rec* list = record_at(element);
    if (!list || !list->usable || rows == 0) return;
    const std::uint16_t type = list->walked.type;
    if (type != gui::kRecStringList && type != gui::kRecNodeList && type != gui::kRecStringIdList) return;
    const auto font_record = prop(*list, gui::kPropFont, 0);
    const Rec* font = font_record ? record_at(static_cast<std::uint16_t>(*font_record)) : nullptr;
    const auto font_name = font ? prop(*font, gui::kPropReference, 0) : std::nullopt;
    const auto line = font_name ? font_lines_.find(*font_name) : font_lines_.end();
    if (line == font_lines_.end() || line->second.design_height == 0) return;  // no art to measure it by
    const double scale = static_cast<double>(static_cast<std::int16_t>(prop(*list, gui::kPropScale, 0).value_or(4096)));
    const double spacing = prop(*list, kPropSpacing, 0).value_or(0);
    const double height = static_cast<double>(static_cast<std::int16_t>(prop(*list, gui::kPropHeight, 0).value_or(0)));
    // In units, 8192 to the screen's height.
    const double pitch = spacing + 8192.0 * line->second.line_height / line->second.design_height * scale / 4096.0;
    const double grid_height = height * scale / 4096.0;
    const double pixel = 8192.0 / 480.0;
    if (std::abs(grid_height - rows * pitch) < pixel) return;
    auto px = [&](double units) {
      char text[32];
      std::snprintf(text, sizeof text, "%.4g", units / pixel);
      return std::string(text);
    };
    Problem(grid, "grid divides its list into rows " + px(grid_height / rows) + " pixels high, but the list draws them " +
                      px(pitch) + " apart: the pointer picks another row than the one under it (the list's height " +
                      "should be " + std::to_string(rows) + " x " + px(pitch) + " = " + px(rows * pitch) + " pixels)");
  }

  static constexpr std::uint16_t kPropSpacing = 114;

  const CheckInputs& in_;
  SymbolTable items_;
  std::vector<std::vector<std::uint8_t>> language_files_;
  std::set<std::uint32_t> art_names_;
  std::map<std::uint32_t, FontLine> font_lines_;
  std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> CheckScreens(const CheckInputs& inputs) { return Checker(inputs).Run(); }

}  // namespace screen
