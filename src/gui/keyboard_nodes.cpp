/*
 * Turns successive key-state snapshots into typed characters for text variables. KeyboardInput
 * hands a snapshot to the listed nodes of a layer, and each active node with a variable compares
 * it with the one before to find released keys. The text entry maps those keys to characters,
 * edits its own buffer and stores the whole text after each edit; the key-character node passes on
 * the bare key code instead. Both tell their children through Broadcast.
 */
#include "gui/keyboard_nodes.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gui/logic_nodes.h"
#include "gui/screen_engine.h"
#include "gui/screen_file_reader.h"
#include "gui/screen_format.h"
#include "platform/log.h"

namespace gui {

namespace {

constexpr int kShift = 16;
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kDelete = 46;

// Punctuation keys: virtual key, unshifted, shifted.
struct Punctuation {
  std::uint8_t key;
  char plain, shifted;
};
constexpr Punctuation kPunctuation[] = {
    {186, ';', ':'}, {187, '=', '+'}, {188, ',', '<'},  {189, '-', '_'}, {190, '.', '>'},  {191, '/', '?'},
    {192, '`', '~'}, {219, '[', '{'}, {220, '\\', '|'}, {221, ']', '}'}, {222, '\'', '"'},
};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

TextVariableNode* FindTextVariable(std::uint16_t id, std::uint16_t screen) {
  return FindNodeOf<TextVariableNode>(id, screen);
}

}  // namespace

// Letter keys arrive as their uppercase codes, so the unshifted letter is 32 higher: 65 becomes
// 97, 'a'. A shifted digit indexes its symbol by value, so '4' gives '$'. Keys with no character,
// Shift among them, give 0, which both Character handlers ignore.
std::uint8_t KeyCharacter(int k, bool shift) {
  if (k == kBackspace || k == kEnter || k == ' ') return static_cast<std::uint8_t>(k);
  if (k == kDelete) return kBackspace;  // Delete removes the last character, as Backspace does
  if (k >= '0' && k <= '9') return static_cast<std::uint8_t>(shift ? kShiftedDigits[k - '0'] : k);
  if (k >= 'A' && k <= 'Z') return static_cast<std::uint8_t>(shift ? k : k + 32);
  for (const Punctuation& p : kPunctuation)
    if (p.key == k) return static_cast<std::uint8_t>(shift ? p.shifted : p.plain);
  return 0;
}

KeyboardNode::KeyboardNode(std::uint16_t id, std::uint16_t screen) : ScreenNode(id, screen) {
  if (g_ScreenContext) g_ScreenContext->keyboard_nodes.Append(this);
}

KeyboardNode::~KeyboardNode() {
  if (g_ScreenContext) g_ScreenContext->keyboard_nodes.Remove(this);
}

std::uint32_t KeyboardNode::KeyState(KeySnapshot keys) {
  // Save the old state before overwriting it; Released needs both snapshots to see a key go up.
  previous_ = current_;
  std::copy(keys.begin(), keys.end(), current_.begin());
  return 256;
}

TextEntryNode::TextEntryNode(std::uint16_t id, std::uint16_t screen, std::uint16_t variable, std::uint16_t max_length)
    : KeyboardNode(id, screen), variable_(FindTextVariable(variable, screen)), max_length_(max_length) {
  if (!variable_) {
    platform::LogF("Screen engine: text entry %u of screen %u: object %u is no text variable node; it ignores keys", id,
                   screen, variable);
  } else {
    max_length_ = std::min<std::uint32_t>(max_length_, variable_->GetMaxLength());
  }
  // The extra byte holds the terminator when the text is at full length. The buffer is allocated
  // even without a variable, so text() still returns an empty string.
  buffer_.assign(max_length_ + 1, '\0');
}

std::uint32_t TextEntryNode::KeyState(KeySnapshot keys) {
  if (!active_ || !variable_) return 256;
  KeyboardNode::KeyState(keys);
  // Shift counts when it was held at any snapshot while the key was, or is held as the
  // key goes up: typists (and tools that type) often let go of Shift a moment before the
  // key, and the front end hands over every state in between.
  const bool shift = Down(kShift);
  // Example: 'A' goes down with Shift held, so its shifted_ flag is set; Shift goes up first and
  // the flag survives because 'A' was already down; releasing 'A' then types a capital. A fresh
  // press starts from the current Shift state, since WasDown is false and the old flag is dropped.
  for (int k = 0; k < 256; ++k) {
    if (Released(k))
      Character(KeyCharacter(k, shift || shifted_[k]));
    else if (Down(k))
      shifted_[k] = shift || (WasDown(k) && shifted_[k]);
  }
  return 256;
}

void TextEntryNode::Store() {
  buffer_[length_] = '\0';
  variable_->SetFromScreen(buffer_.data());
  Broadcast(kMsgRefresh);
}

// The active check is repeated here because Enter can end the editing halfway through KeyState's
// loop, and keys released in the same snapshot must then be ignored. Enter stores nothing, as each
// edit was already stored. Other input counts only from 32 to 126 and while there is room.
void TextEntryNode::Character(std::uint32_t c) {
  if (!active_ || !variable_) return;
  if (c == kBackspace || c == 127) {
    if (length_ == 0) return;
    --length_;
    Store();
  } else if (c == kEnter) {
    active_ = false;
    Broadcast(kMsgDeactivate);
  } else if (c >= 32 && c < 127 && length_ < max_length_) {
    buffer_[length_++] = static_cast<char>(c);
    Store();
  }
}

// Refresh is what loads the variable's text into the buffer, cut to max_length_. Activate does not
// load it, so typing continues from whatever the buffer holds; before a first Refresh that is an
// empty text.
void TextEntryNode::Message(std::uint32_t m) {
  if (m == kMsgRefresh) {
    if (variable_) {
      const char* text = variable_->GetText();
      length_ = static_cast<std::uint32_t>(std::min<std::size_t>(std::strlen(text), max_length_));
      std::memcpy(buffer_.data(), text, length_);
      buffer_[length_] = '\0';
    }
    Broadcast(kMsgRefresh);
  } else if (m == kMsgActivate) {
    if (active_) return;
    active_ = true;
    Broadcast(kMsgActivate);
  } else if (m == kMsgDeactivate) {
    active_ = false;
    Broadcast(kMsgDeactivate);
  }
}

KeyCharNode::KeyCharNode(std::uint16_t id, std::uint16_t screen, std::uint16_t variable)
    : KeyboardNode(id, screen), variable_(FindTextVariable(variable, screen)) {
  if (!variable_)
    platform::LogF("Screen engine: key node %u of screen %u: object %u is no text variable node; it ignores keys", id,
                   screen, variable);
}

std::uint32_t KeyCharNode::KeyState(KeySnapshot keys) {
  if (!active_ || !variable_) return 256;
  KeyboardNode::KeyState(keys);
  for (int k = 0; k < 256; ++k)
    if (Released(k)) Character(static_cast<std::uint32_t>(k));
  return 256;
}

// Code 65 writes "A" and broadcasts 65. Code 0 is dropped, since it would write an empty text.
void KeyCharNode::Character(std::uint32_t code) {
  if (!active_ || !variable_ || (code & 0xFF) == 0) return;
  chars_[0] = static_cast<char>(code & 0xFF);
  chars_[1] = '\0';
  variable_->SetFromScreen(chars_);
  Broadcast(code & 0xFF);
}

namespace {

// A failed allocation gives an empty result and registers nothing. The context must exist, as it
// is used unchecked.
ScreenRecordResult Added(const ScreenRecord& record, ScreenNode* node) {
  if (!node) return {};
  g_ScreenContext->nodes.Add(record.id, record.screen, node);
  return {node, true, false};
}

ScreenRecordResult MakeTextEntry(const ScreenRecord& r) {
  return Added(r, new (std::nothrow) TextEntryNode(r.id, r.screen, LoadU16(r.bytes, 4), LoadU16(r.bytes, 6)));
}

ScreenRecordResult MakeKeyChar(const ScreenRecord& r) {
  return Added(r, new (std::nothrow) KeyCharNode(r.id, r.screen, LoadU16(r.bytes, 4)));
}

}  // namespace

void RegisterKeyboardRecords(ScreenEngineContext& context) {
  context.record_constructors[128] = MakeTextEntry;
  context.record_constructors[129] = MakeKeyChar;
}

namespace ScreenEngine {

// Nodes are collected first because a handler may change the list during the walk. Before each
// call the context and the list are checked again; the pointer is only compared, not followed,
// until it is found, so a node deleted meanwhile is skipped. Layer -1 selects the nodes of every
// screen.
bool KeyboardInput(KeySnapshot keys, std::int32_t layer) {
  if (!g_ScreenContext) return true;
  std::vector<KeyboardNode*> nodes;
  ScreenPtrList::Cursor cursor;
  for (void* n = g_ScreenContext->keyboard_nodes.First(cursor); n; n = g_ScreenContext->keyboard_nodes.Next(cursor)) {
    auto* node = static_cast<KeyboardNode*>(n);
    if (layer == -1 || node->GetScreen() == static_cast<std::uint32_t>(layer)) nodes.push_back(node);
  }
  for (KeyboardNode* node : nodes) {
    if (!g_ScreenContext) break;
    // A handler may have unloaded a screen: only nodes still listed take the keys.
    bool listed = false;
    for (void* n = g_ScreenContext->keyboard_nodes.First(cursor); n && !listed;
         n = g_ScreenContext->keyboard_nodes.Next(cursor))
      listed = n == node;
    if (listed) node->KeyState(keys);
  }
  return true;
}

}  // namespace ScreenEngine
}  // namespace gui
