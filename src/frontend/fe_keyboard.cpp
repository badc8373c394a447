#include "frontend/fe_keyboard.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/format.h"
#include "frontend/fe_items.h"
#include "frontend/frontend_manager.h"
#include "gui/screen_engine.h"
#include "platform/log.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

constexpr std::uint16_t kTypedChar = 31190, kTypedItem = 31191, kShown = 31192, kCaption = 31193, kLit = 31194,
                        kTyped = 31198;
constexpr std::uint32_t kBackspace = 8, kDelete = 127, kEnter = 13;

// The field being typed: its item, its longest text, its caption, and its text as it was
// when the keyboard opened. A text item lives while a screen binds it, so the keyboard
// types into a copy of its own (FE_KEYBOARD_TYPED) and hands the field its text when the
// screen that opened it is shown again: the typed text after Enter or Done, else the old.
struct KeyboardState {
  std::uint16_t item = 0;
  std::size_t length = kKeyboardMaxLength;
  std::string caption;
  std::string saved;
  bool done = false;
  // Set from the keyboard's entry to its leaving: the screen's own nodes write their
  // empty texts as it loads, which must not reach the copy.
  bool open = false;
  // The text the field gets back once its screen is shown again, and every text the
  // screen showed when it opened the keyboard (they go with the screen, and come back).
  bool pending = false;
  std::string result;
  std::vector<std::pair<std::uint16_t, std::string>> kept;
  int lit = 0;
  std::uint32_t blink = 0;
};
KeyboardState g_keyboard;

// The item 31191 names when it is a text item of the table, else 0.
std::uint16_t TypedItem() {
  const std::int32_t id = GetInt(kTypedItem);
  if (id <= 0 || id > 0xFFFF) return 0;
  const gui::ScreenVariable* row = FindFeItem(static_cast<std::uint16_t>(id));
  return row && row->type == gui::VarOwnedText ? static_cast<std::uint16_t>(id) : 0;
}

// The longest text of an item: what the screen that opened the keyboard said, else the
// longest any item takes.
std::size_t LengthOf(std::uint16_t item) { return item == g_keyboard.item ? g_keyboard.length : kKeyboardMaxLength; }

// What a character edits: the keyboard's copy while it is shown, else the item itself
// (a screen of its own that binds the item and names it in 31191).
std::uint16_t EditedItem() { return g_keyboard.open ? kTyped : TypedItem(); }

// The text with the cursor at its end every other blink while there is room for more.
void Show() {
  const std::uint16_t item = TypedItem();
  const char* text = g_keyboard.open ? GetText(kTyped) : "";
  char shown[kKeyboardMaxLength + 2];
  if (item && g_keyboard.blink % 2 == 0 && std::strlen(text) < LengthOf(item))
    core::FormatString(shown, "%.63s_", text);
  else
    core::FormatString(shown, "%.63s", text);
  SetText(kShown, shown);
}

// The edited text := `text`, cut to the field's length.
void Publish(std::uint16_t edited, std::string text) {
  const std::size_t length = LengthOf(TypedItem());
  if (text.size() > length) text.resize(length);
  if (text != GetText(edited)) SetText(edited, text.c_str());
  Show();
}

// 31190: a character for the item 31191 names: a printable one is added while the text
// is shorter than its length, Backspace (or Delete) takes the last one back, Enter keeps
// the text and goes back; nothing else is typed.
void TypedChar(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const std::uint16_t item = TypedItem(), edited = EditedItem();
  if (!item || !edited) return;
  std::string text = GetText(edited);
  if (value == kEnter) {
    if (!g_keyboard.open) return;
    g_keyboard.done = true;
    g_keyboard.result = text;
    SetInt(kItemBack, 1);
    return;
  }
  if (value == kBackspace || value == kDelete) {
    if (text.empty()) return;
    text.pop_back();
  } else if (value >= 32 && value < 127) {
    if (text.size() >= LengthOf(item)) return;
    text.push_back(static_cast<char>(value));
  } else {
    return;
  }
  Publish(edited, std::move(text));
}

// The keyboard's keys typing into the copy: cut to the field's length.
void KeyboardTyped(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (g_keyboard.open) Publish(kTyped, GetText(kTyped));
}

void TypeKey(int key) {
  if (key < 0 || key >= kKeyboardKeyCount) return;
  SetInt(kTypedChar, static_cast<std::uint8_t>(kKeyboardKeys[key]));
}

// 31194: the lit key; a number past the keys keeps the one lit.
void KeyboardLit(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  if (value >= static_cast<std::uint32_t>(kKeyboardKeyCount)) {
    row->value = static_cast<std::uint32_t>(g_keyboard.lit);
    return;
  }
  g_keyboard.lit = static_cast<int>(value);
}

// 31195: up, down, left or right (1-4) from the lit key, round the edges.
void KeyboardMove(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  constexpr int kRows = kKeyboardKeyCount / kKeyboardColumns;
  int r = g_keyboard.lit / kKeyboardColumns, c = g_keyboard.lit % kKeyboardColumns;
  switch (value) {
    case 1: r = (r + kRows - 1) % kRows; break;
    case 2: r = (r + 1) % kRows; break;
    case 3: c = (c + kKeyboardColumns - 1) % kKeyboardColumns; break;
    case 4: c = (c + 1) % kKeyboardColumns; break;
    default: return;
  }
  SetInt(kLit, static_cast<std::uint32_t>(r * kKeyboardColumns + c));
}

// 31196: the lit key typed.
void KeyboardPress(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) { TypeKey(g_keyboard.lit); }

// 31197: a click on a key lights it and types it.
void KeyboardClick(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value >= static_cast<std::uint32_t>(kKeyboardKeyCount)) return;
  SetInt(kLit, value);
  TypeKey(static_cast<int>(value));
}

void KeyboardBlink(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  ++g_keyboard.blink;
  Show();
}

}  // namespace

void OpenKeyboard(std::uint16_t item, std::size_t length, const char* caption) {
  const gui::ScreenVariable* row = FindFeItem(item);
  if (!row || row->type != gui::VarOwnedText) {
    platform::LogF("Front end: item %u is no text to type into", static_cast<unsigned>(item));
    return;
  }
  g_keyboard.item = item;
  g_keyboard.length = std::min(length, kKeyboardMaxLength);
  g_keyboard.caption = caption ? caption : "";
  g_keyboard.saved = GetText(item);
  if (g_keyboard.saved.size() > g_keyboard.length) g_keyboard.saved.resize(g_keyboard.length);
  g_keyboard.kept.clear();
  for (const gui::ScreenVariable& r : FeItemRows())
    if (r.type == gui::VarOwnedText && r.buffer && r.id != item) g_keyboard.kept.emplace_back(r.id, r.buffer);
  SetInt(kTypedItem, item);
  SetInt(kItemNextScreen, kKeyboardScreen);
  SetInt(kItemForward, 1);
}

bool ReturningFromKeyboard(const FrontEndManager& manager) {
  return manager.last_unloaded_screen == kKeyboardScreen;
}

std::uint16_t KeyboardItem() { return g_keyboard.item; }

void ReturnKeyboardText(const FrontEndManager& manager) {
  if (!g_keyboard.pending) return;
  g_keyboard.pending = false;
  if (!ReturningFromKeyboard(manager) || !g_keyboard.item) return;
  for (const auto& [id, text] : g_keyboard.kept)
    if (const gui::ScreenVariable* row = FindFeItem(id); row && row->buffer) SetText(id, text.c_str());
  g_keyboard.kept.clear();
  SetText(g_keyboard.item, g_keyboard.result.c_str());
}

void RegisterKeyboardHandlers() {
  g_keyboard = KeyboardState();
  RegisterFeHandler(FeHandler::TypedChar, TypedChar);
  RegisterFeHandler(FeHandler::KeyboardTyped, KeyboardTyped);
  RegisterFeHandler(FeHandler::KeyboardLit, KeyboardLit);
  RegisterFeHandler(FeHandler::KeyboardMove, KeyboardMove);
  RegisterFeHandler(FeHandler::KeyboardPress, KeyboardPress);
  RegisterFeHandler(FeHandler::KeyboardClick, KeyboardClick);
  RegisterFeHandler(FeHandler::KeyboardBlink, KeyboardBlink);
}

// The field's text in the keyboard's copy, its caption shown, the first key lit.
void EnterKeyboard(FrontEndManager&) {
  const std::uint16_t item = TypedItem();
  // Named by a screen of its own (no OpenKeyboard): the longest text, no caption.
  if (item != g_keyboard.item) {
    g_keyboard = KeyboardState();
    g_keyboard.item = item;
  }
  g_keyboard.done = false;
  g_keyboard.pending = false;
  g_keyboard.blink = 0;
  g_keyboard.lit = 0;
  SetInt(kLit, 0);
  char caption[64];
  core::FormatString(caption, "%s", g_keyboard.caption.c_str());
  SetText(kCaption, caption);
  g_keyboard.open = item != 0;
  if (item) Publish(kTyped, g_keyboard.saved);
}

// Leaving (the screen is down and its copy gone): the field gets the text kept at Enter
// or Done, else its old one.
void LeaveKeyboard(FrontEndManager&) {
  if (!g_keyboard.open) return;
  g_keyboard.open = false;
  if (!g_keyboard.done) g_keyboard.result = g_keyboard.saved;
  g_keyboard.pending = true;
}

}  // namespace frontend
