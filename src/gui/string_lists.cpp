/*
 * Holds a list of texts with a selection and a window of rows onto it, and shows the window as
 * canvas text entries, one key per row. The base class moves selection and window on messages and
 * draws them; the two derived classes differ in where the texts come from, and both end a fill by
 * resetting selection and window. A message leaves the canvas alone and at most marks the element
 * changed; the next draw reissues the entries, or just moves them. Draw indexes the texts by the
 * top row, so texts, count and top have to agree.
 */
#include "gui/string_lists.h"

#include <algorithm>
#include <new>
#include <span>

#include "gui/language_text.h"
#include "gui/logic_nodes.h"
#include "gui/screen_app.h"
#include "gui/screen_data.h"
#include "gui/screen_element_registry.h"
#include "gui/screen_engine.h"
#include "gui/visual_elements.h"
#include "gui/visual_elements.h"
#include "platform/log.h"
#include "render/canvas2d.h"

namespace gui {

namespace {

constexpr std::uint16_t kPropTextTable = 107;
constexpr std::uint16_t kPropIdTable = 108;
constexpr std::uint16_t kPropRows = 109;
constexpr std::uint16_t kPropCursorMode = 110;
constexpr std::uint16_t kPropAlignment = 113;
constexpr std::uint16_t kPropSpacing = 114;
constexpr std::uint16_t kPropIndexNode = 118;
constexpr std::uint16_t kPropHighlightTable = 119;
constexpr std::uint16_t kPropHighlightScaleTable = 120;

// Table colours reach full strength at 128: 64 becomes 128 and 127 becomes 254, while doubling 128
// would wrap the byte to 0, hence the fixed 255.
std::uint8_t MappedColour(std::uint16_t v) { return v < 128 ? static_cast<std::uint8_t>(v * 2) : 255; }

template <typename T>
ScreenKeyedItem* Make(std::uint16_t id, std::uint16_t screen, std::span<std::uint8_t> payload) {
  return new (std::nothrow) T(id, screen, PropertyList(payload.data(), payload.data() + payload.size()));
}

}  // namespace

// The highlight starts as the element's own colour, so without a highlight table the selected row
// looks like the others.
StringListElement::StringListElement(std::uint16_t id, std::uint16_t screen, PropertyList properties)
    : ScreenContainer(id, screen, properties),
      hl_red_(static_cast<std::uint8_t>(red())),
      hl_green_(static_cast<std::uint8_t>(green())),
      hl_blue_(static_cast<std::uint8_t>(blue())),
      highlight_scale_(static_cast<std::uint32_t>(scale())) {
  if (const std::uint8_t* p = FindProperty(kPropFont, 0); p && g_ScreenContext)
    if (auto* font = dynamic_cast<ScreenFont*>(g_ScreenContext->resources.Find(LoadWord(p), screen))) {
      font_number_ = font->font_number();
      has_font_ = true;
    }
  if (const std::uint8_t* p = FindProperty(kPropHighlightTable, 0))
    if (const ScreenDataTable* table = FindDataTable(LoadWord(p), screen))
      if (const std::uint8_t* e = table->Entry(1); e && table->EntrySize() >= 6) {
        hl_red_ = MappedColour(LoadWord(e));
        hl_green_ = MappedColour(LoadWord(e + 2));
        hl_blue_ = MappedColour(LoadWord(e + 4));
      }
  if (const std::uint8_t* p = FindProperty(kPropHighlightScaleTable, 0))
    if (const ScreenDataTable* table = FindDataTable(LoadWord(p), screen))
      if (const std::uint8_t* e = table->Entry(1); e && table->EntrySize() >= 2) highlight_scale_ = LoadWord(e);
  spacing_ = static_cast<std::uint16_t>(GetProperty(kPropSpacing, 0));
  cursor_mode_ = static_cast<std::uint8_t>(GetProperty(kPropCursorMode, 0));
  // Without the property alignment_ stays 5, whose low two bits are 1: the rows are centred.
  if (HasProperty(kPropAlignment)) alignment_ = static_cast<std::uint16_t>(GetProperty(kPropAlignment, 0));
  rows_ = static_cast<std::uint32_t>(GetProperty(kPropRows, 0));
}

StringListElement::~StringListElement() { RemoveEntries(); }

// The keys go even when there is no canvas, so the next draw finds none and issues each visible
// row anew.
void StringListElement::RemoveEntries() {
  if (g_ScreenCanvas)
    for (std::uint32_t key : keys()) g_ScreenCanvas->Remove(key);
  ClearKeys();
}

void StringListElement::AddString(const char* text) {
  texts_.emplace_back(text ? text : "");
  count_ = static_cast<std::int32_t>(texts_.size());
}

void StringListElement::AddTextId(std::uint32_t id) { AddString(g_LanguageText ? g_LanguageText->GetText(id) : ""); }

void StringListElement::ClearTexts() {
  texts_.clear();
  count_ = 0;
}

// A refill can leave fewer texts than before, so an old top row could point past the end. The
// reset is not broadcast.
void StringListElement::Filled() {
  selection_ = 0;
  top_ = 0;
  MarkChanged();
}

void StringListElement::ElementMessage(std::uint32_t m) {
  if (count_ == 0) return;
  // r counts the rows that hold a text, so 10 rows over 4 texts page by 4. The inner limit keeps a
  // huge rows_ from turning negative in the cast.
  const std::int32_t r =
      std::min<std::int32_t>(static_cast<std::int32_t>(std::min<std::uint32_t>(rows_, 0x7FFFFFFF)), count_);
  // 2 means the highlight was off when the message came. Unless the message itself turns it off,
  // it ends as 1 below, with a redraw.
  if (highlight_ == 0) highlight_ = 2;
  const std::int32_t old_selection = selection_, old_top = top_;
  const bool follow = cursor_mode_ == 0;  // without the cursor the selection is the top row
  if (m == kMsgNext) {
    ++selection_;
    if (follow) ++top_;
  } else if (m == kMsgPrev) {
    --selection_;
    if (follow) --top_;
  } else if (m == kMsgPageFwd) {
    selection_ += r;
    if (follow) top_ += r;
  } else if (m == kMsgPageBack) {
    selection_ -= r;
    if (follow) top_ -= r;
  } else if (m == kMsgRefresh) {
    MarkChanged();
  } else if (m == kMsgNotOver || m == kMsgReleasedOutside) {
    highlight_ = 0;
    MarkChanged();
  } else if (IsDataMessage(m)) {
    selection_ = static_cast<std::int32_t>(std::min<std::uint32_t>(m, 0x7FFFFFFF));
    if (follow) top_ = selection_;
  } else if (m >= kMsgSecondChannel) {
    // The low 16 bits name the new top row. With a cursor the selection is pulled into the window:
    // top 5 and 4 rows turn selection 2 into 5 and 12 into 8.
    top_ = static_cast<std::int32_t>(m & 0xFFFF);
    if (follow)
      selection_ = top_;
    else
      selection_ = std::clamp(selection_, top_, top_ + std::max(r, 1) - 1);
  }
  // The selection on the list, the window over the selection, the window on the list.
  selection_ = std::clamp(selection_, 0, count_ - 1);
  // With 10 texts and 4 rows from top 0, a step from row 3 selects 4, and the top becomes 4 - 4 +
  // 1 = 1. A list of zero rows counts as one row here, so top_ still ends on an existing text.
  if (selection_ < top_) top_ = selection_;
  if (selection_ > top_ + std::max(r, 1) - 1) top_ = selection_ - std::max(r, 1) + 1;
  top_ = std::clamp(top_, 0, std::max(0, count_ - r));
  if (top_ != old_top || selection_ != old_selection) MarkChanged();
  if (highlight_ == 2) {
    highlight_ = 1;
    MarkChanged();
  }
  if (selection_ != old_selection) Broadcast(static_cast<std::uint32_t>(selection_));
}

int StringListElement::Draw(const ScreenClipRect& clip) {
  if (!NeedsRedraw()) return 0;
  render::Canvas2D* canvas = g_ScreenCanvas;
  if (hidden() != 0 || count_ == 0 || !canvas) {
    RemoveEntries();  // the flags stay set: it draws again once shown or filled
    return 0;
  }
  if (!has_font_) {
    // Nothing to measure or draw the rows with.
    RemoveEntries();
    return ScreenContainer::Draw(clip);
  }
  const float x0 = GetLeftF();
  float y = GetTopF();
  float top_width = 0.0f, top_height = 0.0f;
  canvas->GetTextSize(texts_[static_cast<std::size_t>(top_)].c_str(), font_number_, &top_width, &top_height);
  // 8192 is the full screen and 4096 a scale of one: spacing 512, text height 0.04 and scale 2048
  // give 0.0625 + 0.02 = 0.0825. The top row's height serves for every row.
  const float line = static_cast<float>(spacing_) / 8192.0f + top_height * static_cast<float>(scale()) / 4096.0f;
  // Moving reuses the keys by row number, so whatever alters the rows has to mark the element
  // changed.
  const bool only_moved = !changed() && !keys().empty();
  if (!only_moved) RemoveEntries();
  const std::uint32_t alpha = FadeAlpha(fade());
  const std::uint32_t plain = alpha << 24 | std::uint32_t{red()} << 16 | std::uint32_t{green()} << 8 | blue();
  const std::uint32_t lit = alpha << 24 | highlight_colour();
  const std::uint32_t visible = std::min<std::uint32_t>(rows_, 4096);  // keys MakeKey can make
  for (std::uint32_t i = 0; i < visible && top_ + static_cast<std::int64_t>(i) < count_; ++i) {
    if (i > 0) y += line;
    const std::string& text = texts_[static_cast<std::size_t>(top_) + i];
    float width = 0.0f, height = 0.0f;
    canvas->GetTextSize(text.c_str(), font_number_, &width, &height);
    float x = x0;
    // From left edge 0.2 with list width 0.5, a text 0.3 wide starts at 0.3 centred and at 0.4
    // right-aligned; other values keep the left edge.
    if ((alignment_ & 3) == 1) x = x0 + (GetWidthF() - width) / 2.0f;
    if ((alignment_ & 3) == 2) x = x0 + GetWidthF() - width;
    const std::uint32_t key = MakeKey(i);
    if (only_moved) {
      canvas->Move(key, x, y);
      continue;
    }
    const bool selected = top_ + static_cast<std::int32_t>(i) == selection_ && cursor_mode_ != 0 && highlight_ != 0;
    AddKey(key);
    canvas->DrawText(x, y, text.c_str(), font_number_, selected ? lit : plain, key);
    canvas->SetDepth(key, depth());
    if (const TextDrawObserver observer = GetTextDrawObserver()) {
      const bool boxed = GetWidthF() > 0.0f;
      observer(x, y, width, height, boxed ? x0 : 0.0f, boxed ? x0 + GetWidthF() : 1.0f, text.c_str());
    }
  }
  return ScreenContainer::Draw(clip);
}

TextListElement::TextListElement(std::uint16_t id, std::uint16_t screen, PropertyList properties)
    : StringListElement(id, screen, properties) {
  Fill();
}

// A text table property rules out the id table even when its table is not found; the list is then
// empty.
void TextListElement::Fill() {
  ClearTexts();
  if (const std::uint8_t* p = FindProperty(kPropTextTable, 0)) {
    if (const ScreenDataTable* table = FindDataTable(LoadWord(p), GetScreen()))
      for (std::uint16_t i = 0; i < table->Count(); ++i) AddString(table->TextAt(i));
  } else if (const std::uint8_t* p = FindProperty(kPropIdTable, 0)) {
    if (const ScreenDataTable* table = FindDataTable(LoadWord(p), GetScreen()); table && table->EntrySize() >= 4)
      for (std::uint16_t i = 0; i < table->Count(); ++i)
        AddTextId(static_cast<std::uint32_t>(LoadPair(table->Entry(i))));
  }
  Filled();
}

void TextListElement::ReloadTexts() { Fill(); }

NodeListElement::NodeListElement(std::uint16_t id, std::uint16_t screen, PropertyList properties)
    : StringListElement(id, screen, properties) {
  if (const std::uint8_t* p = FindProperty(kPropIndexNode, 0)) {
    // Both nodes are looked up only here, so one that does not exist yet leaves the list without
    // texts.
    index_node_ = ScreenEngine::FindObject(LoadWord(p), screen);
    if (dynamic_cast<ScreenElement*>(index_node_)) index_node_ = nullptr;  // a node, not an element
  }
  if (const std::uint8_t* p = FindProperty(kPropTextNode, 0))
    text_node_ = FindNodeOf<TextVariableNode>(LoadWord(p), screen);
  Fill();
}

void NodeListElement::Fill() {
  ClearTexts();
  if (index_node_ && text_node_) {
    // The program answers row n through its variables; an empty (or absent) text ends
    // the list. A program that never does is stopped at the most rows a list can key.
    for (std::int32_t n = 0;; ++n) {
      if (n == kMaxRows) {
        platform::LogF("Screen engine: node list %u of screen %u stopped filling at %d rows", GetId(), GetScreen(),
                       kMaxRows);
        break;
      }
      // The node has to pass n on before the text is read. Each text is copied, as the next turn
      // may overwrite it.
      index_node_->Message(static_cast<std::uint32_t>(n));
      const char* text = text_node_->GetText();
      if (!text || !*text) break;
      AddString(text);
    }
  }
  Filled();
}

// The flag is set before the test, so the activating message reaches the base class while the
// deactivating one stops here. A refresh asks for all texts again.
void NodeListElement::ElementMessage(std::uint32_t m) {
  if (m == kMsgActivate) active_ = true;
  if (m == kMsgDeactivate) active_ = false;
  if (!active_ && m != kMsgActivate) return;
  if (m == kMsgRefresh) {
    Fill();
    return;
  }
  StringListElement::ElementMessage(m);
}

void RegisterStringLists(ScreenElementRegistry& elements) {
  elements.RegisterFactory(6, Make<TextListElement>);
  elements.RegisterFactory(8, Make<NodeListElement>);
}

}  // namespace gui
