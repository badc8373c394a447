/*
 * Draws texts, images, pointers and rectangles as canvas entries, at most one per element.
 * DrawnElement::Draw is the shared path: BeforeDraw lets a subclass notice that its source
 * changed, then the entry is removed, reissued through the subclass's Issue, or merely moved.
 * Message handlers mark a change and leave the canvas to the next draw. Fonts are resources a text
 * looks up once, at construction, so they have to exist before it. Pointer elements list
 * themselves in the screen context, through which all of them are placed together.
 */
#include "gui/visual_elements.h"

#include <cstring>
#include <new>
#include <span>

#include "gui/language_text.h"
#include "gui/logic_nodes.h"
#include "gui/screen_app.h"
#include "gui/screen_element_registry.h"
#include "gui/screen_engine.h"
#include "render/canvas2d.h"

namespace gui {

namespace {

constexpr std::uint16_t kPropBufferSize = 103;
constexpr std::uint16_t kPropBlock = 106;
constexpr std::uint16_t kPropTextTable = 107;
constexpr std::uint16_t kPropIdTable = 108;
constexpr std::uint16_t kPropBoundNode = 117;
constexpr std::uint16_t kPropMode = 128;

render::Canvas2D* Canvas() { return g_ScreenCanvas; }

TextDrawObserver g_text_draw_observer = nullptr;

std::uint16_t Word(const std::uint8_t* p) { return p ? LoadWord(p) : 0; }

// A text by id from the current language (never null).
const char* TextById(std::uint32_t id) { return g_LanguageText ? g_LanguageText->GetText(id) : ""; }

// The u32 entries of a table of 4-byte entries (image ids, text ids).
std::vector<std::uint32_t> TableWords(std::uint16_t id, std::uint16_t screen) {
  std::vector<std::uint32_t> out;
  const ScreenDataTable* table = FindDataTable(id, screen);
  if (!table || table->EntrySize() < 4) return out;
  for (std::uint16_t i = 0; i < table->Count(); ++i) {
    const std::uint8_t* e = table->Entry(i);
    out.push_back(static_cast<std::uint32_t>(LoadPair(e)));
  }
  return out;
}

template <typename T>
ScreenKeyedItem* Make(std::uint16_t id, std::uint16_t screen, std::span<std::uint8_t> payload) {
  return new (std::nothrow) T(id, screen, PropertyList(payload.data(), payload.data() + payload.size()));
}

}  // namespace

std::uint32_t FadeAlpha(std::int32_t fade) { return fade <= 0 ? 255 : fade == 1 ? 128 : 64; }

std::int32_t FractionToUnits(float fraction) {
  return static_cast<std::int32_t>(static_cast<double>(fraction) * 8192.0 + 0.5);
}

ScreenFont::ScreenFont(std::uint16_t id, std::uint16_t screen, PropertyList properties)
    : ScreenResource(id, screen, properties) {
  if (const std::uint8_t* value = properties.FindValue(kPropReference, 0))
    font_number_ = static_cast<std::uint32_t>(LoadPair(value));
}

DrawnElement::~DrawnElement() {
  if (render::Canvas2D* canvas = Canvas())
    for (std::uint32_t key : keys()) canvas->Remove(key);
}

int DrawnElement::Draw(const ScreenClipRect& clip) {
  // Has to come before the redraw test, since it may be what marks the element.
  BeforeDraw();
  if (!NeedsRedraw()) return 0;
  render::Canvas2D* canvas = Canvas();
  const std::uint32_t key = MakeKey(0);
  const bool has_entry = !keys().empty();
  if (canvas) {
    // A hidden element gives up its entry, so drawing it once shown again takes the issuing branch
    // even if nothing else changed.
    if (IsHidden()) {
      if (has_entry) {
        canvas->Remove(key);
        RemoveKey(key);
      }
    } else if (changed() || !has_entry) {
      if (has_entry) {
        canvas->Remove(key);
        RemoveKey(key);
      }
      // When nothing was issued no key is kept, and the next redraw tries again instead of moving
      // a missing entry.
      if (Issue(key, GetLeftF(), GetTopF())) {
        AddKey(key);
        canvas->SetDepth(key, depth());
      }
    } else {
      canvas->Move(key, GetLeftF(), GetTopF());
    }
  }
  return ScreenContainer::Draw(clip);
}

TextElement::TextElement(std::uint16_t id, std::uint16_t screen, PropertyList properties)
    : DrawnElement(id, screen, properties) {
  if (const std::uint8_t* p = FindProperty(kPropFont, 0)) {
    if (g_ScreenContext)
      if (auto* font = dynamic_cast<ScreenFont*>(g_ScreenContext->resources.Find(LoadWord(p), screen)))
        font_number_ = font->font_number();
  }
  // Read before the sources, because the bound text below is cut to this size.
  if (const std::uint8_t* p = FindProperty(kPropBufferSize, 0)) buffer_size_ = Word(p);
  // The first source present gives the strings.
  if (const std::uint8_t* p = FindProperty(kPropBlock, 0)) {
    const ScreenBlock* block = FindBlock(LoadWord(p), screen);
    std::string text;
    if (block) {
      const auto bytes = block->bytes();
      // The text ends at the first zero byte or, without one, at the end of the block: the bytes
      // A, B, 0, C give AB. A block that is not found still gives one empty string.
      const void* nul = std::memchr(bytes.data(), 0, bytes.size());
      text.assign(reinterpret_cast<const char*>(bytes.data()),
                  nul ? static_cast<const std::uint8_t*>(nul) - bytes.data() : bytes.size());
    }
    strings_.push_back(std::move(text));
  } else if (HasProperty(kPropReference)) {
    // Remembered so that ReloadTexts looks up again only texts that came from language ids.
    by_id_ = true;
    strings_.emplace_back(TextById(static_cast<std::uint32_t>(GetProperty(kPropReference, 0))));
  } else if (const std::uint8_t* p = FindProperty(kPropTextTable, 0)) {
    if (const ScreenDataTable* table = FindDataTable(LoadWord(p), screen))
      for (std::uint16_t i = 0; i < table->Count(); ++i) {
        const char* text = table->TextAt(i);
        strings_.emplace_back(text ? text : "");
      }
  } else if (const std::uint8_t* p = FindProperty(kPropIdTable, 0)) {
    by_id_ = true;
    for (std::uint32_t text_id : TableWords(LoadWord(p), screen)) strings_.emplace_back(TextById(text_id));
  } else {
    // The element's own buffer, filled from a bound text node when it has one.
    if (const std::uint8_t* p = FindProperty(kPropTextNode, 0))
      bound_ = FindNodeOf<TextVariableNode>(LoadWord(p), screen);
    std::string text = bound_ ? bound_->GetText() : "";
    if (text.size() > buffer_size_) text.resize(buffer_size_);
    strings_.push_back(std::move(text));
  }
  Changed();
}

const char* TextElement::Current() const { return current_ < strings_.size() ? strings_[current_].c_str() : ""; }

// The size is asked once and cached until measured_ is cleared. Without a canvas it is 0, and that
// is cached too.
void TextElement::Measure() const {
  if (measured_) return;
  width_f_ = height_f_ = 0.0f;
  if (render::Canvas2D* canvas = Canvas()) canvas->GetTextSize(Current(), font_number_, &width_f_, &height_f_);
  measured_ = true;
}

float TextElement::GetHeightF() const {
  Measure();
  return height_f_;
}
float TextElement::GetWidthF() const {
  Measure();
  return width_f_;
}
std::int32_t TextElement::GetHeight() const { return FractionToUnits(GetHeightF()); }
std::int32_t TextElement::GetWidth() const { return FractionToUnits(GetWidthF()); }

void TextElement::ElementMessage(std::uint32_t m) {
  if (m == kMsgRefresh) {
    Changed();
    return;
  }
  // Without strings there is nothing to choose from: data is ignored.
  if (!IsDataMessage(m) || strings_.empty()) return;
  // The remainder keeps the index in range: 7 with 3 strings picks string 1. Picking the current
  // string again costs no redraw.
  const auto index = static_cast<std::uint16_t>(m % strings_.size());
  if (index != current_) {
    current_ = index;
    Changed();
  }
}

// The bound node is polled on each draw, so a new text shows without a message.
void TextElement::BeforeDraw() {
  if (!bound_) return;
  std::string text = bound_->GetText();
  if (text.size() > buffer_size_) text.resize(buffer_size_);  // cut, never overrun
  // Compared after the cut: the full text of a long value would differ from the stored one each
  // time and force a reissue on every draw.
  if (!strings_.empty() && text != strings_[0]) {
    strings_[0] = std::move(text);
    Changed();
  }
}

void SetTextDrawObserver(TextDrawObserver observer) { g_text_draw_observer = observer; }
TextDrawObserver GetTextDrawObserver() { return g_text_draw_observer; }

bool TextElement::Issue(std::uint32_t key, float x, float y) {
  Canvas()->DrawText(x, y, Current(), font_number_, Colour(FadeAlpha(fade())), key);
  // The two sizes are read as fields here, so they have to be measured first. The box passed on is
  // the full width, 0 to 1.
  if (g_text_draw_observer) {
    Measure();
    g_text_draw_observer(x, y, width_f_, height_f_, 0.0f, 1.0f, Current());
  }
  return true;
}

// Replaces the strings in place and keeps the current index. The sources are tried in the
// constructor's order, and with 5 ids but 3 strings only the first 3 ids are used.
void TextElement::ReloadTexts() {
  if (!by_id_) return;
  if (HasProperty(kPropReference)) {
    if (!strings_.empty()) strings_[0] = TextById(static_cast<std::uint32_t>(GetProperty(kPropReference, 0)));
  } else if (const std::uint8_t* p = FindProperty(kPropIdTable, 0)) {
    const std::vector<std::uint32_t> ids = TableWords(LoadWord(p), GetScreen());
    for (std::size_t i = 0; i < ids.size() && i < strings_.size(); ++i) strings_[i] = TextById(ids[i]);
  }
  Changed();
}

ImageElement::ImageElement(std::uint16_t id, std::uint16_t screen, PropertyList properties)
    : DrawnElement(id, screen, properties) {
  // A bound node is looked up only when there is neither an image id nor a table, so a bound
  // element has no frames and ignores data messages.
  if (HasProperty(kPropReference))
    frames_.push_back(static_cast<std::uint32_t>(GetProperty(kPropReference, 0)));
  else if (const std::uint8_t* p = FindProperty(kPropIdTable, 0))
    frames_ = TableWords(LoadWord(p), screen);
  else if (const std::uint8_t* p = FindProperty(kPropBoundNode, 0))
    bound_ = ScreenEngine::FindObject(LoadWord(p), screen);
  if (dynamic_cast<ScreenElement*>(bound_)) bound_ = nullptr;  // a value comes from a node only
  MarkChanged();
}

std::uint32_t ImageElement::Image() const {
  if (bound_) return static_cast<std::uint32_t>(NodeValue(bound_));
  return current_ < frames_.size() ? frames_[current_] : 0;
}

// A scale of 4096 is full size: a width of 0.2 at scale 6144 gives 0.3. The size is asked each
// time, because a bound node can change the image.
float ImageElement::GetWidthF() const {
  float w = 0.0f, h = 0.0f;
  if (render::Canvas2D* canvas = Canvas()) canvas->GetImageSize(Image(), &w, &h);
  return w * static_cast<float>(scale()) / 4096.0f;
}

float ImageElement::GetHeightF() const {
  float w = 0.0f, h = 0.0f;
  if (render::Canvas2D* canvas = Canvas()) canvas->GetImageSize(Image(), &w, &h);
  return h * static_cast<float>(scale()) / 4096.0f;
}

void ImageElement::ElementMessage(std::uint32_t m) {
  if (m == kMsgRefresh) {
    MarkChanged();
    return;
  }
  if (!IsDataMessage(m) || frames_.empty()) return;
  const auto index = static_cast<std::uint16_t>(m % frames_.size());
  if (index != current_) {
    current_ = index;
    MarkChanged();
  }
}

void ImageElement::BeforeDraw() {
  if (bound_ && Image() != shown_) MarkChanged();
}

bool ImageElement::Issue(std::uint32_t key, float x, float y) {
  if (!bound_ && frames_.empty()) return false;  // nothing to show
  shown_ = Image();
  const std::uint32_t c = Colour(FadeAlpha(fade()));
  const std::uint32_t colours[4] = {c, c, c, c};
  Canvas()->DrawImage(x, y, GetWidthF(), GetHeightF(), shown_, colours, key);
  return true;
}

PointerElement::PointerElement(std::uint16_t id, std::uint16_t screen, PropertyList properties)
    : DrawnElement(id, screen, properties) {
  if (HasProperty(kPropReference)) image_ = static_cast<std::uint32_t>(GetProperty(kPropReference, 0));
  anchor_seen_ = Word(FindProperty(kPropAnchor, 0));
  // A copy of the property, which Refresh can override for one draw without touching the property
  // itself.
  hidden_value_ = static_cast<std::int16_t>(GetProperty(kPropHidden, 0));
  // The list holds a plain pointer, so the destructor has to take it out again.
  if (g_ScreenContext) g_ScreenContext->pointer_elements.Append(this);
  MarkChanged();
}

PointerElement::~PointerElement() {
  if (g_ScreenContext) g_ScreenContext->pointer_elements.Remove(this);
}

void PointerElement::SetPointer(std::int32_t x, std::int32_t y) {
  pointer_x_ = x;
  pointer_y_ = y;
  // Marked as moved, not changed, so the next draw can shift an existing entry instead of
  // reissuing it.
  MarkMoved();
}

float PointerElement::GetWidthF() const {
  float w = 0.0f, h = 0.0f;
  if (render::Canvas2D* canvas = Canvas()) canvas->GetImageSize(image_, &w, &h);
  return w * static_cast<float>(scale()) / 4096.0f;
}

float PointerElement::GetHeightF() const {
  float w = 0.0f, h = 0.0f;
  if (render::Canvas2D* canvas = Canvas()) canvas->GetImageSize(image_, &w, &h);
  return h * static_cast<float>(scale()) / 4096.0f;
}

void PointerElement::Refresh(std::uint32_t) {
  if (!g_ScreenContext) return;
  ScreenPtrList& list = g_ScreenContext->pointer_elements;
  bool listed = false;
  ScreenPtrList::Cursor cursor;
  for (void* p = list.First(cursor); p && !listed; p = list.Next(cursor)) listed = p == this;
  if (!listed) return;
  hidden_value_ = static_cast<std::int16_t>(GetProperty(kPropHidden, 0));
  // Only the refreshed pointer keeps its picture: the others draw hidden for the moment.
  const ScreenClipRect full;
  for (void* p = list.First(cursor); p; p = list.Next(cursor)) {
    auto* other = static_cast<PointerElement*>(p);
    // Only pointers whose value was 0 are hidden, so putting 0 back afterwards cannot reveal one
    // that was hidden before.
    const bool hide = other != this && other->hidden_value_ == 0;
    if (hide) {
      other->MarkChanged();
      other->hidden_value_ = 1;
    }
    // Draws at once. The mark before makes Draw take the entry away, and the one after makes the
    // next ordinary draw bring it back.
    other->Draw(full);
    if (hide) {
      other->hidden_value_ = 0;
      other->MarkChanged();
    }
  }
}

void PointerElement::BeforeDraw() {
  const std::uint16_t anchor = Word(FindProperty(kPropAnchor, 0));
  // The anchor is compared with the last one seen, so a rewritten property causes a redraw without
  // a message.
  if (anchor != anchor_seen_) {
    anchor_seen_ = anchor;
    MarkChanged();
  }
}

bool PointerElement::Issue(std::uint32_t key, float x, float y) {
  // White and opaque: a pointer ignores the element's colour and fade.
  const std::uint32_t colours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  Canvas()->DrawImage(x, y, GetWidthF(), GetHeightF(), image_, colours, key);
  return true;
}

RectElement::RectElement(std::uint16_t id, std::uint16_t screen, PropertyList properties)
    : DrawnElement(id, screen, properties) {
  if (HasProperty(kPropMode)) mode_ = static_cast<std::uint8_t>(GetProperty(kPropMode, 0));
  MarkChanged();
}

bool RectElement::Issue(std::uint32_t key, float x, float y) {
  if (HasProperty(kPropAlpha)) alpha_ = static_cast<std::uint8_t>(GetProperty(kPropAlpha, 0) & 0xFF);
  // The rectangle's own alpha property counts only while a fade is on; at fade 0 it starts out
  // opaque.
  if (fade() == 0) alpha_ = 255;
  std::uint32_t alpha = alpha_;
  std::uint32_t colours[4];
  for (int i = 0; i < 4; ++i) colours[i] = Colour(alpha);
  // In mode 1 all four corners share one colour; otherwise each corner can name a swatch, looked
  // up anew at each issue.
  if (mode_ != 1) {
    for (std::size_t i = 0; i < 4; ++i) {
      const ColourElement* swatch = nullptr;
      if (const std::uint8_t* p = FindProperty(kPropCorners, i); p && g_ScreenContext)
        swatch = dynamic_cast<const ColourElement*>(g_ScreenContext->elements.Find(LoadWord(p), GetScreen()));
      if (!swatch) {
        colours[i] = Colour(alpha);  // a corner naming no swatch takes the rectangle's colour
        continue;
      }
      // This alpha stays in force for the following corners: if corner 0 gives 64 and corner 1
      // gives none, corner 1 uses 64 as well.
      if (swatch->HasProperty(kPropAlpha))
        alpha = static_cast<std::uint32_t>(swatch->GetProperty(kPropAlpha, 0)) & 0xFF;
      // Corner colours are the swatch's values as stored, 0 to 255.
      const auto r = static_cast<std::uint32_t>(swatch->GetProperty(kPropColour, 0)) & 0xFF;
      const auto g = static_cast<std::uint32_t>(swatch->GetProperty(kPropColour, 1)) & 0xFF;
      const auto b = static_cast<std::uint32_t>(swatch->GetProperty(kPropColour, 2)) & 0xFF;
      // Alpha 128, red 255, green 64 and blue 0 pack to 0x80FF4000.
      colours[i] = alpha << 24 | r << 16 | g << 8 | b;
    }
  }
  Canvas()->DrawQuad(x, y, static_cast<float>(GetWidth()) / 8192.0f, static_cast<float>(GetHeight()) / 8192.0f, colours,
                     key);
  return true;
}

void RegisterVisualElements(ScreenElementRegistry& elements, ScreenElementRegistry& resources) {
  // Types 1 and 2 build the same class, as do 3 and 4. Resource numbers are a separate series, so
  // 1 there is a font.
  elements.RegisterFactory(1, Make<TextElement>);
  elements.RegisterFactory(2, Make<TextElement>);
  elements.RegisterFactory(3, Make<ImageElement>);
  elements.RegisterFactory(4, Make<ImageElement>);
  elements.RegisterFactory(9, Make<PointerElement>);
  elements.RegisterFactory(16, Make<RectElement>);
  elements.RegisterFactory(17, Make<ColourElement>);
  resources.RegisterFactory(1, Make<ScreenFont>);
}

// Puts every listed pointer at the same point; the pictures follow at the next draw.
void PlacePointerElements(std::int32_t x, std::int32_t y) {
  if (!g_ScreenContext) return;
  ScreenPtrList::Cursor cursor;
  for (void* p = g_ScreenContext->pointer_elements.First(cursor); p; p = g_ScreenContext->pointer_elements.Next(cursor))
    static_cast<PointerElement*>(p)->SetPointer(x, y);
}

}  // namespace gui
