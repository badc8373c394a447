/*
 * Parses the binary overlay layout and turns its pages into items that can draw themselves or
 * describe themselves as lines of text. OverlayLayout keeps the raw bytes: Index reads through the
 * pages once at load time and marks those that may be built, and BuildOverlayPage parses a page
 * again whenever one is wanted. Items hold sources and ids instead of final values, so texts,
 * colours and image names are looked up with the request's OverlayData when the item is drawn. The
 * layout must outlive its built pages, because include items refer back to it.
 */
#include "present/overlay_layout.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "core/byte_io.h"
#include "core/data_files.h"
#include "opal3d/names.h"
#include "platform/log.h"
#include "present/overlay_text_sources.h"
#include "render/draw_list.h"

namespace present {

OverlayLayout g_OverlayLayout;
// Entries 1-4 are the clubs' logos, named by the overlay art at each game start.
std::array<std::string, kOverlayImageCount> g_OverlayImageNames = {
    "zhl",  "1XXXXXXXX.XXX", "2XXXXXXXX.XXX", "3XXXXXXXX.XXX", "4XXXXXXXX.XXX", "kivlogo1", "kivlogo2",
    "KV00", "KV00",          "KV01",          "KV02",          "KV03",          "KV04"};

const core::GameEventRecord& OverlayData::Event() const {
  // Static, so the returned reference stays good after the call; value initialisation makes the
  // fields zero.
  static const core::GameEventRecord kNone{};
  return event ? *event : kNone;
}

// Gives 64 pages: 21 from 10 to 30, 42 from 32 to 73, and 75. Pages 31 and 74 are left out.
std::vector<int> RequestedOverlayPages() {
  std::vector<int> pages;
  for (int p = 10; p <= 30; ++p) pages.push_back(p);
  for (int p = 32; p <= 73; ++p) pages.push_back(p);
  pages.push_back(75);
  return pages;
}

namespace {
constexpr const char* kOverlayFonts[kOverlayFontCount] = {"14SW_WP.FON", "14SW_BP.FON", "22FG_WP.FON"};
}  // namespace

// Font numbers count from 1, so number 2 is the second name; 0 and numbers above 3 fall back to
// the first font.
const char* GetOverlayFontFile(std::uint32_t index) {
  return index >= 1 && index <= 3 ? kOverlayFonts[index - 1] : kOverlayFonts[0];
}

// The hashes are worked out once, on the first call, and follow the same numbering and fallback as
// GetOverlayFontFile.
std::uint32_t GetOverlayFontHash(std::uint32_t index) {
  static const std::array<std::uint32_t, kOverlayFontCount> hashes = [] {
    std::array<std::uint32_t, kOverlayFontCount> h{};
    for (int i = 0; i < kOverlayFontCount; ++i) h[static_cast<std::size_t>(i)] = opal3d::NameHash(kOverlayFonts[i]);
    return h;
  }();
  return index >= 1 && index <= 3 ? hashes[index - 1] : hashes[0];
}

// An index outside the name table gives an empty string, which the image item takes as nothing to
// draw. Otherwise the pointer leads into the table's own string, so it must not be kept past a
// change of that entry.
const char* ResolveDynamicImageName(std::uint32_t selector, const OverlayData& data) {
  const int index = CallOverlaySource(selector, data).image;
  return index >= 0 && index < kOverlayImageCount ? g_OverlayImageNames[index].c_str() : "";
}

namespace {

std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...) {
  // Longer output is cut at 255 characters; this text is for descriptions only.
  char buf[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

// A colour: three bytes, or a colour source chosen per request (opaque white when the
// source is unknown).
struct OverlayColour {
  bool indexed = false;
  std::uint16_t source = 0;
  std::uint32_t rgb = 0;

  std::uint32_t Resolve(const OverlayData& data) const {
    return indexed ? ResolveOverlayColourSource(source, data) : rgb;
  }
};

// A text of a line: static (a string id, or its own bytes) or from a text source.
class OverlayText : public render::OverlayPenText {
 public:
  std::uint16_t font = 1;
  OverlayColour colour;
  virtual const char* GetText(const OverlayData& data) const = 0;
  // The renderer carries the request data as an untyped pointer, so callers must pass the address
  // of an OverlayData and nothing else. An empty text returns before the pen is used and so leaves
  // it where the text before put it.
  void PenDraw(render::DrawListBuilder& builder, render::OverlayPen& pen, bool centre, const void* data) override {
    const OverlayData& d = *static_cast<const OverlayData*>(data);
    const render::OverlayTextRecord record{GetOverlayFontFile(font), colour.Resolve(d), GetText(d)};
    if (record.text[0] == 0) return;
    render::DrawOverlayPenText(builder, pen, centre, record);
  }
  std::string Describe(const OverlayData& d) const {
    return Line("\"%s\" %s #%06X", GetText(d), GetOverlayFontFile(font), colour.Resolve(d));
  }
};

class OverlayStaticText final : public OverlayText {
 public:
  std::uint32_t id = 0;
  std::string literal;
  // A non-zero id wins over the literal; the literal counts only for id 0.
  const char* GetText(const OverlayData&) const override { return id != 0 ? LookupOverlayString(id) : literal.c_str(); }
};

class OverlayDynamicText final : public OverlayText {
 public:
  std::uint16_t source = 0;
  const char* GetText(const OverlayData& data) const override { return CallOverlaySource(source, data).text; }
};

class OverlayTextItem final : public OverlayItem {
 public:
  std::unique_ptr<OverlayText> text;
  float x = 0, y = 0;
  bool centred = false;
  void Emit(render::DrawListBuilder& builder, const OverlayData& data) override {
    render::DrawOverlayTextRun(builder, x, y, centred, *text, &data);
  }
  void Describe(std::vector<std::string>& lines, const OverlayData& data, int depth) const override {
    lines.push_back(std::string(2 * depth, ' ') + Line("text %.4f %.4f%s ", x, y, centred ? " centred" : "") +
                    text->Describe(data));
  }
};

class OverlayGroup final : public OverlayItem {
 public:
  std::vector<std::unique_ptr<OverlayText>> children;
  // The same objects as children, in the same order, as the plain pointers the renderer takes.
  // children owns them, so the two lists must change together.
  std::vector<render::OverlayPenText*> views;
  float x = 0, y = 0;
  void Emit(render::DrawListBuilder& builder, const OverlayData& data) override {
    render::DrawOverlayTextLine(builder, x, y, views, &data);
  }
  void Describe(std::vector<std::string>& lines, const OverlayData& data, int depth) const override {
    std::string line = std::string(2 * depth, ' ') + Line("line %.4f %.4f", x, y);
    for (const auto& child : children) line += " " + child->Describe(data);
    lines.push_back(line);
  }
};

class OverlayBoxItem final : public OverlayItem {
 public:
  render::OverlayRectRecord rect;
  OverlayColour colour;
  void Emit(render::DrawListBuilder& builder, const OverlayData& data) override {
    render::DrawOverlayBox(builder, rect, colour.Resolve(data));
  }
  void Describe(std::vector<std::string>& lines, const OverlayData& data, int depth) const override {
    lines.push_back(std::string(2 * depth, ' ') + Line("box %.4f %.4f %.4f %.4f #%06X%s", rect.x, rect.y, rect.width,
                                                       rect.height, colour.Resolve(data),
                                                       rect.translucent ? " translucent" : ""));
  }
};

class OverlayGradientBoxItem final : public OverlayItem {
 public:
  render::OverlayRectRecord rect;
  OverlayColour corners[4];
  void Emit(render::DrawListBuilder& builder, const OverlayData& data) override {
    std::uint32_t rgb[4];
    for (int i = 0; i < 4; ++i) rgb[i] = corners[i].Resolve(data);
    render::DrawOverlayGradientBox(builder, rect, rgb);
  }
  void Describe(std::vector<std::string>& lines, const OverlayData& data, int depth) const override {
    lines.push_back(std::string(2 * depth, ' ') +
                    Line("gradient %.4f %.4f %.4f %.4f #%06X #%06X #%06X #%06X%s", rect.x, rect.y, rect.width,
                         rect.height, corners[0].Resolve(data), corners[1].Resolve(data), corners[2].Resolve(data),
                         corners[3].Resolve(data), rect.translucent ? " translucent" : ""));
  }
};

class OverlayImageItem final : public OverlayItem {
 public:
  render::OverlayRectRecord rect;
  std::uint16_t selector = 0;
  std::string name;  // a named image is kept but never drawn
  bool named = false;
  void Emit(render::DrawListBuilder& builder, const OverlayData& data) override {
    if (named) return;
    const char* image = ResolveDynamicImageName(selector, data);
    if (image[0] != 0) render::DrawOverlayImage(builder, rect, image);
  }
  void Describe(std::vector<std::string>& lines, const OverlayData& data, int depth) const override {
    lines.push_back(std::string(2 * depth, ' ') + Line("image %.4f %.4f %.4f %.4f \"%s\"", rect.x, rect.y, rect.width,
                                                       rect.height,
                                                       named ? "" : ResolveDynamicImageName(selector, data)));
  }
};

class OverlayIncludeItem final : public OverlayItem {
 public:
  explicit OverlayIncludeItem(const OverlayLayout& layout) : layout_(layout) {}
  std::uint16_t page = 0;
  void Emit(render::DrawListBuilder& builder, const OverlayData& data) override {
    // Hands over the page number, not built items. The cast is there because the renderer's call
    // takes a layout that is not const, while this item keeps a const reference.
    render::DrawOverlayPageLink(builder, const_cast<OverlayLayout&>(layout_), page, &data);
  }
  void Describe(std::vector<std::string>& lines, const OverlayData& data, int depth) const override {
    // A description starts at depth 1 and each include adds one, so in a chain of N includes the
    // last include item is met at depth N. Usable pages nest no deeper than the bound, so nothing
    // of theirs is cut.
    if (depth > kMaxOverlayIncludeDepth) return;
    if (std::unique_ptr<OverlayPage> included = layout_.BuildOverlayPage(page))
      included->Describe(lines, data, depth + 1);
  }

 private:
  const OverlayLayout& layout_;
};

// Reads one page's items through a bounded reader. Any failure (a read past the end, an
// unknown item or group-child type) rejects the page; includes are listed for the checks.
class PageReader {
 public:
  PageReader(const OverlayLayout& layout, core::ByteReader reader) : layout_(layout), r_(reader) {}

  // Serves both passes: Index calls it with no page and collects the includes, BuildOverlayPage
  // calls it with a page and no include list. The first word is read past. On failure a given page
  // may already hold some items, so the caller has to discard it.
  bool Read(OverlayPage* page, std::vector<std::uint16_t>* includes) {
    r_.U32();
    const std::uint32_t count = r_.U32();
    // Every item takes at least its four type bytes: a count beyond that is past the end.
    if (!r_.ok() || count > r_.remaining() / 4) return false;
    for (std::uint32_t i = 0; i < count && r_.ok(); ++i) {
      std::unique_ptr<OverlayItem> item = ReadItem(includes);
      if (!item) return false;
      if (page) page->items.push_back(std::move(item));
    }
    // A read that fails inside the last item still yields an item, so this final check is what
    // rejects the page.
    return r_.ok();
  }

 private:
  // The first word is consumed either way: an indexed colour takes eight bytes, a direct one
  // seven. Bytes 255, 128, 0 become 0xFF8000.
  OverlayColour ReadColour() {
    OverlayColour c;
    if (r_.U32() == kOverlayIndexedColourTag) {
      c.indexed = true;
      c.source = static_cast<std::uint16_t>(r_.U32());
    } else {
      // Initialisers in one declaration run left to right, which keeps the byte order. As operands
      // of a single expression the three reads could happen in any order.
      const std::uint32_t red = r_.U8(), green = r_.U8(), blue = r_.U8();
      c.rgb = red << 16 | green << 8 | blue;
    }
    return c;
  }

  // The text object's own fields (no place and no centring).
  std::unique_ptr<OverlayText> ReadText(std::uint32_t type) {
    std::unique_ptr<OverlayText> text;
    if (type == kOverlayStaticText) {
      auto t = std::make_unique<OverlayStaticText>();
      const std::uint32_t length = r_.U32();
      // The full length is consumed even when the text ends at an earlier zero byte, so the id
      // behind it is read from the right place.
      const auto bytes = r_.View(length);
      t->literal.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      // A text stops at an embedded terminator, as a drawn text would.
      t->literal.resize(t->literal.find('\0') == std::string::npos ? t->literal.size() : t->literal.find('\0'));
      t->id = r_.U32();
      text = std::move(t);
    } else if (type == kOverlayDynamicText) {
      auto t = std::make_unique<OverlayDynamicText>();
      t->source = static_cast<std::uint16_t>(r_.U32());
      text = std::move(t);
    } else {
      return nullptr;
    }
    // Colour and font follow the fields of either text type, so they are read after the branch.
    text->colour = ReadColour();
    text->font = static_cast<std::uint16_t>(r_.U32());
    return text;
  }

  // The flag stands before the rectangle in the file, not inside it, so the caller reads it first
  // and passes it in. The four reads are separate statements to keep their order.
  render::OverlayRectRecord ReadRect(bool translucent) {
    render::OverlayRectRecord rect;
    rect.translucent = translucent;
    rect.x = r_.F32();
    rect.y = r_.F32();
    rect.width = r_.F32();
    rect.height = r_.F32();
    return rect;
  }

  // Null means an unknown type. A read past the end is not reported here: the item comes back half
  // filled and Read rejects the page through the reader's state. The reads in each case must
  // follow the file's field order exactly, unused bytes included, or everything after them is
  // misread.
  std::unique_ptr<OverlayItem> ReadItem(std::vector<std::uint16_t>* includes) {
    const std::uint32_t type = r_.U32();
    switch (type) {
      case kOverlayInclude: {
        auto item = std::make_unique<OverlayIncludeItem>(layout_);
        item->page = static_cast<std::uint16_t>(r_.U32());
        if (includes) includes->push_back(item->page);
        return item;
      }
      case kOverlayStaticText:
      case kOverlayDynamicText: {
        auto item = std::make_unique<OverlayTextItem>();
        // Cannot be null here, since both types of this case are ones ReadText knows.
        item->text = ReadText(type);
        item->x = r_.F32();
        item->y = r_.F32();
        item->centred = r_.U8() != 0;
        return item;
      }
      case kOverlayGroup: {
        auto item = std::make_unique<OverlayGroup>();
        const std::uint32_t count = r_.U32();
        item->x = r_.F32();
        item->y = r_.F32();
        // Each child starts with a four-byte type, so with 40 bytes left a group can hold at most
        // 10. The check stops a damaged count before the loop starts.
        if (count > r_.remaining() / 4) return nullptr;
        for (std::uint32_t i = 0; i < count && r_.ok(); ++i) {
          std::unique_ptr<OverlayText> child = ReadText(r_.U32());
          if (!child) return nullptr;
          // The plain pointer has to be taken before the move, which leaves child null.
          item->views.push_back(child.get());
          item->children.push_back(std::move(child));
        }
        return item;
      }
      case kOverlayBox: {
        auto item = std::make_unique<OverlayBoxItem>();
        item->colour = ReadColour();
        r_.U8();
        const bool translucent = r_.U8() != 0;
        item->rect = ReadRect(translucent);
        return item;
      }
      case kOverlayGradientBox: {
        auto item = std::make_unique<OverlayGradientBoxItem>();
        for (OverlayColour& c : item->corners) c = ReadColour();
        r_.U8();
        const bool translucent = r_.U8() != 0;
        item->rect = ReadRect(translucent);
        return item;
      }
      case kOverlayImage: {
        auto item = std::make_unique<OverlayImageItem>();
        r_.U8();
        r_.U8();
        item->rect = ReadRect(false);
        if (r_.U32() == kOverlayNamedImageTag) {
          item->named = true;
          const auto bytes = r_.View(r_.U32());
          item->name.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        } else {
          item->selector = static_cast<std::uint16_t>(r_.U32());
        }
        return item;
      }
      default:
        // Items carry no size of their own, so an unknown one cannot be skipped and the page has
        // to be given up.
        return nullptr;
    }
  }

  const OverlayLayout& layout_;
  core::ByteReader r_;
};

}  // namespace

// Items are emitted in file order.
void OverlayPage::Emit(render::DrawListBuilder& builder, const OverlayData& data) {
  for (auto& item : items) item->Emit(builder, data);
}

void OverlayPage::Describe(std::vector<std::string>& lines, const OverlayData& data, int depth) const {
  for (const auto& item : items) item->Describe(lines, data, depth);
}

std::vector<std::string> DescribeOverlayPage(const OverlayLayout& layout, int page, const OverlayData& data) {
  std::vector<std::string> lines;
  if (std::unique_ptr<OverlayPage> built = layout.BuildOverlayPage(page)) built->Describe(lines, data, 1);
  return lines;
}

// Accepts backslashes in the path. When the file cannot be opened the caller's bytes stay
// untouched; an empty file gives true and no bytes, so callers that need content must check for
// it.
bool ReadOverlayDataFile(const char* path, std::vector<std::uint8_t>* bytes) {
  std::string slashed = path;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  std::FILE* file = core::DataFileLocator::Open(slashed.c_str(), "rb");
  if (file == nullptr) return false;
  bytes->clear();
  std::uint8_t chunk[16384];
  std::size_t n = 0;
  while ((n = core::FileRead(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
  core::FileClose(file);
  return true;
}

// The old layout is dropped before the file is looked for, so a missing file leaves no pages. True
// says only that the file was opened: a damaged one may still give no usable pages.
bool OverlayLayout::Load(const char* path) {
  Free();
  std::vector<std::uint8_t> bytes;
  if (!ReadOverlayDataFile(path, &bytes)) {
    platform::LogF("Overlay layout %s is missing: no overlay pages", path);
    return false;
  }
  LoadBytes(std::move(bytes));
  return true;
}

void OverlayLayout::LoadBytes(std::vector<std::uint8_t> bytes) {
  Free();
  bytes_ = std::move(bytes);
  Index();
}

// The page offsets mean nothing without the bytes, so both go together.
void OverlayLayout::Free() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  pages_.clear();
  base_ = 0;
}

// The file holds a page count, one offset for each page, then the page data, and offsets count
// from the end of that table. With 3 pages base_ is 4 + 3 * 4 = 16, so an offset of 20 means byte
// 36.
void OverlayLayout::Index() {
  core::ByteReader r(bytes_.data(), bytes_.size());
  const std::uint32_t count = r.U32();
  // The reader's state is tested first: with fewer than four bytes the subtraction would wrap
  // around to a huge number and let a wrong count through.
  if (!r.ok() || count > (bytes_.size() - 4) / 4) {
    if (!bytes_.empty()) platform::LogF("Overlay layout: %u pages do not fit the file: no overlay pages", count);
    return;
  }
  pages_.resize(count);
  for (PageInfo& page : pages_) page.offset = r.U32();
  base_ = static_cast<std::uint32_t>(r.offset());
  // Each page's own items, then its includes: a page is usable when it reads cleanly and
  // every page it includes is usable one level down, up to the nesting bound, so a loop
  // or a chain that is too deep never becomes usable.
  std::vector<bool> reads(count);
  std::vector<std::vector<std::uint16_t>> includes(count);
  for (std::uint32_t p = 0; p < count; ++p) {
    // Added in 64 bits, so a large offset cannot wrap round to a place inside the file. A page
    // starting exactly at the end passes the check below but fails at its first read.
    const std::uint64_t at = std::uint64_t{base_} + pages_[p].offset;
    if (at > bytes_.size()) continue;
    PageReader reader(*this, core::ByteReader(bytes_.data() + at, bytes_.size() - at));
    reads[p] = reader.Read(nullptr, &includes[p]);
  }
  std::vector<bool> usable(count, false);
  for (int level = 0; level <= kMaxOverlayIncludeDepth; ++level) {
    // Each level judges by the level before it, hence the second list; updating in place would
    // make the result depend on page order. If page 0 includes 1 and 1 includes 2, level 0 accepts
    // page 2, level 1 adds page 1 and level 2 adds page 0. A page that includes itself waits for
    // itself and is never accepted.
    std::vector<bool> next(count, false);
    for (std::uint32_t p = 0; p < count; ++p) {
      if (!reads[p]) continue;
      bool ok = true;
      for (std::uint16_t child : includes[p])
        // A page outside the file draws nothing and harms nobody.
        if (child < count && !usable[child]) ok = false;
      next[p] = ok;
    }
    usable.swap(next);
  }
  for (std::uint32_t p = 0; p < count; ++p) {
    pages_[p].usable = usable[p];
    if (!usable[p])
      platform::LogF("Overlay layout: page %u is %s and is not shown", p,
                     reads[p] ? "in an include loop or nested too deep" : "damaged");
  }
}

// Parses afresh on each call and gives the page to the caller; null when the page is not usable.
// PageUsable has to come first, because the offset lookup below it has no range check of its own.
std::unique_ptr<OverlayPage> OverlayLayout::BuildOverlayPage(int page) const {
  if (!PageUsable(page)) return nullptr;
  const std::uint64_t at = std::uint64_t{base_} + pages_[page].offset;
  auto built = std::make_unique<OverlayPage>();
  PageReader reader(*this, core::ByteReader(bytes_.data() + at, bytes_.size() - at));
  if (!reader.Read(built.get(), nullptr)) return nullptr;
  return built;
}

std::unique_ptr<render::DrawListNode> CreateOverlayPage(OverlayLayout& layout, render::DrawListBuilder& builder,
                                                        int page, const OverlayData& data) {
  return render::RecordOverlayPage(builder, layout, page, &data);
}

// The same for the program's own layout and the shared overlay builder; g_OverlayLayout holds
// pages only between its Load and its Free.
std::unique_ptr<render::DrawListNode> CreateOverlayPage(int page, const OverlayData& data) {
  return CreateOverlayPage(g_OverlayLayout, render::OverlayDrawListBuilder(), page, data);
}

}  // namespace present
