/*
 * Reads and changes property values in place, at once or over time. SetProperty either writes the
 * value words or starts a timer for each value, with a ScreenTransition as its data; OnTimer then
 * steps the transition by elapsed time, writes the end value and stops the timer. The transition
 * bit in the property header ties the two together: while it is set, another SetProperty sets
 * nothing and hurries the running transition instead. Setting the hidden property also goes down
 * to the child elements.
 */
#include "gui/screen_element.h"

#include <new>

#include "gui/screen_data.h"
#include "gui/screen_engine.h"
#include "platform/log.h"

namespace gui {

void ScreenTransition::Init(std::uint16_t type, std::uint8_t* value, std::int32_t target, std::uint16_t curve_id,
                            std::uint16_t screen) {
  type_ = type;
  value_ = value;
  start_ = type == kArgS16 ? static_cast<std::int16_t>(LoadWord(value)) : LoadPair(value);
  // Unsigned subtraction wraps where a signed one could overflow. Step adds the difference back
  // and cuts to 32 bits, so the end value still comes out exact.
  delta_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(target) - static_cast<std::uint32_t>(start_));
  const ScreenBlock* block = FindBlock(curve_id, screen);
  // A curve needs 127 words, 254 bytes; checking the size once here lets CurveAt read without a
  // check.
  curve_ = block && block->bytes().size() >= 2u * kCurvePoints ? block->bytes().data() : nullptr;
}

// Gives the share of the way covered, with 4096 as the whole. On the straight line index 64 gives
// 2048, one half. Index 127 gives 4096 whatever the curve holds, so a transition ends on its
// target.
std::int32_t ScreenTransition::CurveAt(int index) const {
  if (index >= kCurvePoints) return 4096;
  if (index < 0) index = 0;
  return curve_ ? LoadWord(curve_ + 2 * index) : 32 * index;
}

void ScreenTransition::Step(int index) {
  if (!value_) return;
  const std::int64_t t = CurveAt(index);
  // The product needs 64 bits, as delta can fill 32. From 100 to 300 at t = 2048: 200 * 2048 >> 12
  // is 100, so the value is 200.
  const auto value = static_cast<std::int32_t>(start_ + ((static_cast<std::int64_t>(delta_) * t) >> 12));
  if (type_ == kArgS16)
    StoreWord(value_, static_cast<std::uint16_t>(value));
  else
    StorePair(value_, value);
}

ScreenElement::ScreenElement(std::uint16_t id, std::uint16_t screen, PropertyList properties)
    : ScreenNode(id, screen), properties_(properties) {
  // A transition bit still set in the image would make SetOwnProperty take the property for a
  // moving one and set nothing.
  properties_.ClearFlags();
}

std::int32_t ScreenElement::GetProperty(std::uint16_t id, std::size_t index) const {
  const std::uint8_t* word = FindProperty(id, index);
  if (!word) return 0;
  const PropertyDescriptor d = DescribeProperty(id);
  const std::uint16_t type = index < d.arg_count ? d.args[index] : kArgReadOnly;
  // A pair is read only if its second word exists too; otherwise the first word is returned alone,
  // sign-extended. An index past the signature also reads as a single word.
  if ((type == kArgLow32 || type == kArgReadLow) && FindProperty(id, index + 1)) return LoadPair(word);
  return static_cast<std::int16_t>(LoadWord(word));
}

std::int32_t ScreenElement::GetAnchor() const {
  const std::uint8_t* word = FindProperty(kPropAnchor, 0);
  // The default 5 is 1 + 4, which centres the element on its position in both directions.
  return word ? (LoadWord(word) & 0xFF) : 5;
}

// The low two bits say which point of the width x names. For x = 100 and width 50 the left edge is
// 75 with 1 (centre), 50 with 2 (right edge) and 100 otherwise.
std::int32_t ScreenElement::EdgeLeft(std::int32_t x, std::int32_t width, std::int32_t anchor) {
  switch (anchor & 3) {
    case 1:
      return x - (width >> 1);
    case 2:
      return x - width;
    default:
      return x;
  }
}

// Bits 2 and 3 do the same for the height, with y growing upward. For y = 0 and height 100 the top
// is 100 with 0 (y is the bottom edge), 50 with 4 (centre) and 0 otherwise.
std::int32_t ScreenElement::EdgeTop(std::int32_t y, std::int32_t height, std::int32_t anchor) {
  switch (anchor & 12) {
    case 0:
      return y + height;
    case 4:
      return y + (height >> 1);
    default:
      return y;
  }
}

std::int32_t ScreenElement::GetLeft() const { return EdgeLeft(GetX(), GetWidthUnits(), GetAnchor()); }
std::int32_t ScreenElement::GetTop() const { return EdgeTop(GetY(), GetHeightUnits(), GetAnchor()); }

void ScreenElement::Message(std::uint32_t m) {
  // Without the property nothing is passed on either, since the children are reached through
  // SetProperty.
  if (!HasProperty(kPropHidden)) return;
  if (m == kMsgActivate) {
    // The zeros after the value leave a duration at 0, so the change is not animated.
    const std::uint16_t shown[] = {0, 0, 0};
    SetProperty(kPropHidden, shown, 1);
  } else if (m == kMsgDeactivate) {
    const std::uint16_t hidden[] = {1, 0, 0};
    SetProperty(kPropHidden, hidden, 1);
  }
}

namespace {

// Hiding walks children, which links may have made cyclic: the walk is bounded like
// message delivery.
int g_hide_depth = 0;
// Keeps the log to one line for each outermost call; a cycle could otherwise reach the limit many
// times in one walk.
bool g_hide_warned = false;

}  // namespace

// The children get the same words and mode whatever happened to this element, even if it lacks the
// property. The result speaks for this element alone.
std::uint16_t ScreenElement::SetProperty(std::uint16_t id, std::span<const std::uint16_t> words, int mode) {
  const std::uint16_t result = SetOwnProperty(id, words, mode);
  if ((id & kPropIdMask) != kPropHidden || !children()) return result;
  if (g_hide_depth == 0) g_hide_warned = false;
  if (g_hide_depth >= kMaxDeliveryDepth) {
    if (!g_hide_warned) {
      g_hide_warned = true;
      platform::LogF("Screen engine: hiding from object %u of screen %u stopped: its links form a cycle", GetId(),
                     GetScreen());
    }
    return result;
  }
  ++g_hide_depth;
  ScreenPtrList::Cursor cursor;
  for (void* child = children()->First(cursor); child; child = children()->Next(cursor)) {
    // Children that are not elements are skipped, along with whatever hangs below them.
    if (auto* element = dynamic_cast<ScreenElement*>(static_cast<ScreenNode*>(child)))
      element->SetProperty(id, words, mode);
  }
  --g_hide_depth;
  return result;
}

std::uint16_t ScreenElement::SetOwnProperty(std::uint16_t id, std::span<const std::uint16_t> words, int mode) {
  std::uint8_t* header = properties_.FindHeader(id);
  if (!header) return 0;
  const std::uint16_t header_word = LoadWord(header);
  if (header_word & kPropTransitionBit) {
    // Send the running transition (every word of it) to its end at the next clock
    // advance; set nothing.
    if (g_ScreenContext) g_ScreenContext->timers.RestartFor(this, id & kPropIdMask, 0);
    StoreWord(header, header_word & ~kPropTransitionBit);
    return kTransitionRunning;
  }
  const PropertyDescriptor d = DescribeProperty(id);
  // Missing words count as 0, so a caller may leave out the duration and curve to set a value at
  // once.
  auto word = [&](std::size_t i) -> std::uint16_t { return i < words.size() ? words[i] : 0; };
  std::size_t applied = d.arg_count;
  std::uint32_t duration = 0;
  std::uint16_t curve = 0;
  // The words before the duration are values and the word after it is the curve id. With two
  // values in the signature, the words 10, 20, 500, 3 move them to 10 and 20 over 500 along curve
  // 3.
  for (std::size_t k = 0; k < d.arg_count; ++k) {
    if (d.args[k] != kArgDuration) continue;
    applied = k;
    duration = word(k);
    curve = word(k + 1);
    break;
  }
  for (std::size_t i = 0; i < applied && i < d.stored; ++i) {
    const std::uint16_t type = d.args[i];
    // Other kinds of word are passed over but still counted, so index i matches both the caller's
    // words and the stored ones.
    if (type != kArgS16 && type != kArgLow32) continue;
    if (type == kArgLow32 && i + 1 >= d.stored) continue;
    // The values follow the two-byte header: i = 1 lies at byte 4.
    std::uint8_t* value = header + 2 + 2 * i;
    std::int32_t target = type == kArgS16
                              ? static_cast<std::int16_t>(word(i))
                              : static_cast<std::int32_t>(word(i) | static_cast<std::uint32_t>(word(i + 1)) << 16);
    // Mode 2 makes the target relative: -30 on a current 100 gives 70.
    if (mode == 2) {
      const std::int32_t current = type == kArgS16 ? static_cast<std::int16_t>(LoadWord(value)) : LoadPair(value);
      target = static_cast<std::int32_t>(static_cast<std::uint32_t>(target) + static_cast<std::uint32_t>(current));
    }
    if (duration == 0) {
      if (type == kArgS16)
        StoreWord(value, static_cast<std::uint16_t>(target));
      else
        StorePair(value, target);
      continue;
    }
    auto* transition = new (std::nothrow) ScreenTransition;
    if (!transition) continue;  // the value keeps its current state
    transition->Init(type, value, target, curve, GetScreen());
    if (!StartTimer(duration, id & kPropIdMask, transition, true)) continue;
    transition_ = transition;
    transition_property_ = id & kPropIdMask;
    // Set only once a timer runs, because the end of that timer clears it. Without one, the next
    // SetProperty would be refused for nothing.
    StoreWord(header, LoadWord(header) | kPropTransitionBit);
  }
  return static_cast<std::uint16_t>(duration);
}

void ScreenElement::OnTimer(std::uint32_t now, std::uint32_t start, std::uint32_t end, std::uint32_t param,
                            ScreenTimerData* data, ScreenTimer* timer) {
  // Timers that carry other data are ignored here.
  auto* transition = dynamic_cast<ScreenTransition*>(data);
  if (!transition) return;
  if (now < end) {
    // Scales the elapsed time to 128 steps: 250 of 500 gives index 64. At 499 it gives 127, so the
    // target is reached within the last step, shortly before the end.
    transition->Step(static_cast<int>((static_cast<std::uint64_t>(now - start) * 128) / (end - start)));
    return;
  }
  // The timer's param is the property id that SetOwnProperty passed to StartTimer.
  if (std::uint8_t* header = properties_.FindHeader(static_cast<std::uint16_t>(param)))
    StoreWord(header, LoadWord(header) & ~kPropTransitionBit);
  transition->Step(ScreenTransition::kCurvePoints);
  if (transition_ == transition) transition_ = nullptr;
  // Comes last because the timer owns the transition, which must not be used after this.
  StopTimer(timer);
}

}  // namespace gui
