#include "gui/screen_frame.h"

#include <algorithm>
#include <vector>

#include "gui/screen_app.h"
#include "gui/screen_container.h"
#include "gui/screen_engine.h"

namespace gui {

ScreenFrameBase::ScreenFrameBase(std::uint16_t id, std::uint16_t screen, PropertyList properties)
    : ScreenElement(id, screen, properties) {
  if (const std::uint8_t* parent = FindProperty(kPropGroup, 0); parent && g_ScreenContext)
    parent_ = g_ScreenContext->frames.Find(LoadWord(parent), screen);
}

// Frames are drawn from the frame list, never through a parent: a frame that a link
// record made a child (of itself or of another frame) is passed over, so a damaged
// screen file cannot make the draw pass recurse without end.
//
// The members of a frame share one depth, and the draw target paints entries of equal
// depth in the order of its slots, where a new entry takes the first free slot. So an
// entry issued anew while other members keep theirs (a changed text after a message box
// freed slots lower down) can land before the entries of members listed before it, and
// be painted under them: a text under the filled rectangle behind it. When that can
// happen, every member gives up its entries and all are issued again in the frame's
// order, which puts their slots in that order.
void ScreenFrameBase::Refresh(std::uint32_t arg) {
  if (!children()) return;
  bool issued = false, kept = false;
  ScreenPtrList::Cursor cursor;
  for (void* child = children()->First(cursor); child; child = children()->Next(cursor)) {
    auto* element = dynamic_cast<ScreenElement*>(static_cast<ScreenNode*>(child));
    if (!element || dynamic_cast<ScreenFrameBase*>(element)) continue;
    auto* member = dynamic_cast<ScreenContainer*>(element);
    const std::uint32_t before = ScreenContainer::entries_issued();
    element->Refresh(arg);
    if (!member) continue;
    if (ScreenContainer::entries_issued() != before)
      issued = true;
    else if (!member->keys().empty())
      kept = true;
  }
  if (!issued || !kept) return;
  for (void* child = children()->First(cursor); child; child = children()->Next(cursor))
    if (auto* member = dynamic_cast<ScreenContainer*>(static_cast<ScreenNode*>(child)))
      member->DropEntries();
  for (void* child = children()->First(cursor); child; child = children()->Next(cursor)) {
    auto* element = dynamic_cast<ScreenElement*>(static_cast<ScreenNode*>(child));
    if (element && !dynamic_cast<ScreenFrameBase*>(element)) element->Refresh(arg);
  }
}

ScreenFrame::ScreenFrame(std::uint16_t id, std::uint16_t screen, PropertyList properties, std::uint16_t type)
    : ScreenFrameBase(id, screen, properties), type_(type) {
  x_ = static_cast<std::int16_t>(GetProperty(kPropPosition, 0));
  y_ = static_cast<std::int16_t>(GetProperty(kPropPosition, 1));
  if (HasProperty(kPropWidth)) width_ = static_cast<std::int16_t>(GetProperty(kPropWidth, 0));
  if (HasProperty(kPropHeight)) height_ = static_cast<std::int16_t>(GetProperty(kPropHeight, 0));
  viewport_ = {0, 0, static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_)};
}

std::int32_t ScreenFrame::GetX() const { return (g_ScreenContext ? g_ScreenContext->origin_x_units : 0) + x_; }
std::int32_t ScreenFrame::GetY() const { return y_ - (g_ScreenContext ? g_ScreenContext->origin_y_units : 0); }

void ScreenFrame::Refresh(std::uint32_t arg) {
  const auto x = static_cast<std::int16_t>(GetProperty(kPropPosition, 0));
  const auto y = static_cast<std::int16_t>(GetProperty(kPropPosition, 1));
  if ((x != x_ || y != y_) && children()) {
    ScreenPtrList::Cursor cursor;
    for (void* child = children()->First(cursor); child; child = children()->Next(cursor))
      if (auto* member = dynamic_cast<ScreenContainer*>(static_cast<ScreenNode*>(child))) member->MarkMoved();
  }
  x_ = x;
  y_ = y;
  ScreenFrameBase::Refresh(arg);
}

void ScreenFrame::SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  // Pixels of the app's area to units; without an app, a 640 x 480 area.
  const ScreenApp fallback(0, 0, 640, 480, nullptr);
  const ScreenApp& app = g_ScreenApp ? *g_ScreenApp : fallback;
  const std::int32_t centre_x = app.PixelToUnitX(x + width / 2);
  const std::int32_t centre_y = app.PixelToUnitY(y + height / 2);
  const std::uint16_t words[] = {static_cast<std::uint16_t>(centre_x), static_cast<std::uint16_t>(centre_y), 0, 0};
  SetProperty(kPropPosition, words, 1);
  width_ = static_cast<std::int16_t>(app.PixelsToUnitsAcross(width));
  height_ = static_cast<std::int16_t>(app.PixelsToUnitsUp(height));
}

ScreenViewRect ScreenFrame::GetViewRect() const {
  std::int32_t bound_left = -4096, bound_right = 4096, bound_top = 4096, bound_bottom = -4096;
  if (const ScreenFrameBase* p = parent()) {
    bound_left = p->GetLeft();
    bound_right = p->GetRight();
    bound_top = p->GetTop();
    bound_bottom = p->GetBottom();
  }
  const ScreenFrameList* list = g_ScreenContext ? &g_ScreenContext->frames : nullptr;
  ScreenViewRect r{};
  r.left = list ? list->GetOriginX() : 0;
  r.top = list ? list->GetOriginY() : 0;
  r.right = r.left + width_;
  r.bottom = r.top - height_;
  r.left = std::max(r.left, bound_left);
  r.right = std::min(r.right, bound_right);
  r.top = std::min(r.top, bound_top);
  r.bottom = std::max(r.bottom, bound_bottom);
  r.centre_x = r.left + (width_ >> 1);
  r.centre_y = r.top - (height_ >> 1);
  return r;
}

void ScreenFrame::SetViewport(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height) {
  viewport_ = {x, y, width, height};
}

bool ScreenFrameList::Add(std::uint16_t id, std::uint16_t screen, ScreenFrameBase* frame) {
  frame->SetId(id);
  frame->SetScreen(screen);
  if (!frames_.Append(frame)) return false;
  if (g_ScreenContext) g_ScreenContext->elements.Insert(frame, id, screen);
  return true;
}

ScreenFrameBase* ScreenFrameList::Find(std::uint16_t id, std::uint16_t screen) const {
  ScreenPtrList::Cursor cursor;
  for (void* f = frames_.First(cursor); f; f = frames_.Next(cursor)) {
    auto* frame = static_cast<ScreenFrameBase*>(f);
    if (frame->GetId() == id && frame->GetScreen() == screen) return frame;
  }
  return nullptr;
}

void ScreenFrameList::Remove(bool all, std::uint16_t screen) {
  std::vector<ScreenFrameBase*> doomed;
  ScreenPtrList::Cursor cursor;
  for (void* f = frames_.First(cursor); f; f = frames_.Next(cursor)) {
    auto* frame = static_cast<ScreenFrameBase*>(f);
    if (all || frame->GetScreen() == screen) doomed.push_back(frame);
  }
  for (ScreenFrameBase* frame : doomed) {
    if (g_ScreenContext) g_ScreenContext->elements.Detach(frame->GetId(), frame->GetScreen());
    frames_.Remove(frame);
    if (current_ == frame) current_ = nullptr;
    delete frame;
  }
}

void ScreenFrameList::RemoveScreen(std::uint16_t screen) { Remove(false, screen); }
void ScreenFrameList::RemoveAll() { Remove(true, 0); }

void ScreenFrameList::Draw(std::uint16_t layer, std::uint32_t arg) {
  ScreenPtrList::Cursor cursor;
  for (void* f = frames_.First(cursor); f; f = frames_.Next(cursor)) {
    auto* frame = static_cast<ScreenFrameBase*>(f);
    if (frame->GetScreen() != layer) continue;
    current_ = frame;
    origin_x_ = 0;
    origin_y_ = 0;
    int depth = 0;
    for (const ScreenFrameBase* up = frame; up && depth < 64; up = up->parent(), ++depth) {
      origin_x_ += up->GetX();
      origin_y_ += up->GetY();
    }
    frame->Refresh(arg);
  }
  current_ = nullptr;
}

}  // namespace gui
