#pragma once
// The on-screen keyboard (screen 70): the text of one text item typed with the keys, the
// pad or the mouse. A screen's handler opens it on an item with the item's longest text
// and a caption; characters (FE_TYPED_CHAR, the character code; Backspace 8 takes one
// back, Enter 13 keeps the text and goes back) are typed within that length, and Back
// leaves the item as it was. The screen that opened it is entered again afterwards: its
// enter step asks ReturningFromKeyboard to keep its state.
#include <cstddef>
#include <cstdint>

namespace frontend {

class FrontEndManager;

inline constexpr std::uint16_t kKeyboardScreen = 70;
// The keyboard's keys, row by row, ten to a row (the screen draws them in this order).
inline constexpr char kKeyboardKeys[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.-:_0123456789!?,'/+@ \b\r";
inline constexpr int kKeyboardKeyCount = 50, kKeyboardColumns = 10;
// The longest text any item takes (a text item's buffer past this is never filled).
inline constexpr std::size_t kKeyboardMaxLength = 63;

// Opens the keyboard on the text item `item`, at most `length` characters (capped at
// kKeyboardMaxLength), with `caption` above it (the field's name). Does nothing for an
// item that is no text item of the table.
void OpenKeyboard(std::uint16_t item, std::size_t length, const char* caption);
// Whether the screen being entered is shown again after the keyboard, and the item it
// typed into (0 when none).
bool ReturningFromKeyboard(const FrontEndManager& manager);
std::uint16_t KeyboardItem();
// Every screen's entry, first: a screen shown again after the keyboard gets back the
// texts it showed when it opened it (a text item lives only while a screen binds it),
// and its field the typed text after Enter or Done, else the one it had.
void ReturnKeyboardText(const FrontEndManager& manager);

void RegisterKeyboardHandlers();
void EnterKeyboard(FrontEndManager& manager);
void LeaveKeyboard(FrontEndManager& manager);

}  // namespace frontend
