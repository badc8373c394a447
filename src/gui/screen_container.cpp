/*
 * Gives screen elements their shared drawing state: position within a group, depth, cached
 * property values and the keys of their canvas entries. The constructor looks up each property
 * once and keeps the pointers, so the property bytes must stay in place while the element lives.
 * Refresh rereads them through SyncProperties, which raises the changed and moved flags, and then
 * calls Draw, whose base version clears both.
 */
#include "gui/screen_container.h"

#include <algorithm>

#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "gui/screen_frame.h"
#include "render/canvas2d.h"

namespace gui {

namespace {

std::int16_t Word(const std::uint8_t* p, std::size_t index = 0) {
  return static_cast<std::int16_t>(LoadWord(p + 2 * index));
}

}  // namespace

ScreenContainer::ScreenContainer(std::uint16_t id, std::uint16_t screen, PropertyList properties)
    : ScreenElement(id, screen, properties) {
  std::uint16_t group_id = 0;
  if (const std::uint8_t* group = FindProperty(kPropGroup, 0)) {
    group_id = LoadWord(group);
    if (g_ScreenContext)
      if (ScreenFrameBase* frame = g_ScreenContext->frames.Find(group_id, screen)) {
        group_ = static_cast<ScreenFrame*>(frame);
        // A frame's refresh and hiding reach its members through its children.
        if (!frame->AddChild(this)) group_ = nullptr;
      }
  }
  // Without a group the element counts from the design origin, behind every group.
  if (!group_) group_id = 0;
  // Smaller depths lie in front. Screen 0 without a group gets 0.99 + 0.009999 = 0.999999; screen
  // 1 with group 5 gets 0.98 + 0.009994 = 0.989994. Group ids up to 9999 stay within one screen's
  // step of 0.01.
  depth_ = static_cast<float>(99 - static_cast<int>(screen)) * 0.01f +
           static_cast<float>(9999 - static_cast<int>(group_id)) * 0.000001f;
  anchor_value_ = FindProperty(kPropAnchor, 0);
  position_value_ = FindProperty(kPropPosition, 0);
  hidden_value_ = FindProperty(kPropHidden, 0);
  colour_value_ = FindProperty(kPropColour, 0);
  scale_value_ = FindProperty(kPropScale, 0);
  cache21_value_ = FindProperty(kPropCached21, 0);
  width_value_ = FindProperty(kPropWidth, 0);
  height_value_ = FindProperty(kPropHeight, 0);
  fade_value_ = FindProperty(kPropFade, 0);
  SyncProperties();
}

// Compares each value with its cached copy, so rewriting the same value raises no flag. A property
// the element lacks leaves its cache alone. Position sets moved_ rather than changed_.
void ScreenContainer::SyncProperties() {
  auto take = [this](const std::uint8_t* value, std::int16_t& cache) {
    if (!value || Word(value) == cache) return;
    cache = Word(value);
    changed_ = true;
  };
  if (anchor_value_) {
    // Only the low byte counts as the anchor; a change in the high byte goes unnoticed.
    const auto anchor = static_cast<std::int16_t>(LoadWord(anchor_value_) & 0xFF);
    if (anchor != anchor_) {
      anchor_ = anchor;
      changed_ = true;
    }
  }
  take(hidden_value_, hidden_);
  if (colour_value_) {
    // Compared after ShownColour, so a stored change that shows the same colour causes no redraw.
    const std::uint16_t r = ShownColour(Word(colour_value_, 0)), g = ShownColour(Word(colour_value_, 1)),
                        b = ShownColour(Word(colour_value_, 2));
    if (r != red_ || g != green_ || b != blue_) {
      red_ = r;
      green_ = g;
      blue_ = b;
      changed_ = true;
    }
  }
  take(scale_value_, scale_);
  take(cache21_value_, cache21_);
  take(width_value_, width_);
  take(height_value_, height_);
  take(fade_value_, fade_);
  if (position_value_) {
    const std::int16_t x = Word(position_value_, 0), y = Word(position_value_, 1);
    if (x != x_ || y != y_) {
      x_ = x;
      y_ = y;
      moved_ = true;
    }
  }
}

std::int32_t ScreenContainer::GetX() const { return (group_ ? group_->GetX() : 0) + x_; }
std::int32_t ScreenContainer::GetY() const { return (group_ ? group_->GetY() : 0) + y_; }

// The sync must come before Draw, which would otherwise work from old values and clear the flags.
void ScreenContainer::Refresh(std::uint32_t) {
  SyncProperties();
  clip_ = ScreenClipRect{};
  Draw(clip_);
}

int ScreenContainer::Draw(const ScreenClipRect&) {
  changed_ = false;
  moved_ = false;
  return 0;
}

// The keys are forgotten even without a canvas, and changed_ marks the element as needing to be
// drawn again.
void ScreenContainer::DropEntries() {
  if (g_ScreenCanvas)
    for (std::uint32_t key : keys_) g_ScreenCanvas->Remove(key);
  keys_.clear();
  changed_ = true;
}

// Forgets the key without touching the canvas entry; an unknown key is ignored.
void ScreenContainer::RemoveKey(std::uint32_t key) {
  auto it = std::find(keys_.begin(), keys_.end(), key);
  if (it != keys_.end()) keys_.erase(it);
}

}  // namespace gui
