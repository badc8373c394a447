#include "frontend/fe_sides.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_items.h"
#include "frontend/fe_league.h"
#include "frontend/fe_selection.h"
#include "gui/language_text.h"
#include "gui/screen_engine.h"
#include "input/controller.h"
#include "input/controller_manager.h"
#include "input/joystick_controller.h"
#include "input/keyboard_controller.h"
#include "league/league.h"
#include "league/record_table.h"

namespace frontend {

namespace {

constexpr int kShownSlots = 6;
constexpr std::uint16_t kSideItem = 25014, kUsedItem = 25023, kDeviceItem = 25029;
constexpr std::uint16_t kSlotName = 31163, kSlotSide = 31169, kSlotStep = 31182;
constexpr std::uint16_t kSidesAway = 26313, kSidesHome = 26314;
// Texts: "Keyboard" and "Gamepad" (numbered after them), and the three sides.
constexpr std::uint32_t kTextKeyboard = 100040, kTextGamepad = 100041;
constexpr std::uint32_t kTextSideAway = 100042, kTextSideNone = 100043, kTextSideHome = 100044;

const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

// The selector value that shows a side byte: 0 away, 2 home, 1 none.
std::uint32_t SelectorOf(std::uint8_t side) { return side == core::kSideAway ? 0 : side == core::kSideHome ? 2 : 1; }

bool JoystickPresent(std::uint32_t number) {
  const input::Controller* c = input::GetController(static_cast<std::int32_t>(number));
  return c && c->active;
}

// 25014-25019: 0 puts the slot on the away side, 2 on the home side, anything else on
// no side (1 is stored back).
void SlotSide(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  const int slot = row->id - kSideItem;
  core::GameSetup* setup = core::g_GameSetup;
  if (slot < 0 || slot >= kShownSlots || !setup) return;
  std::uint8_t& side = setup->controller_slots[static_cast<std::size_t>(slot)].team_side;
  if (value == 0) {
    side = core::kSideAway;
  } else if (value == 2) {
    side = core::kSideHome;
  } else {
    side = core::kSideNone;
    row->value = 1;
  }
  PublishSlotSide(slot);
}

void SlotSetup(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  SetUpControllerSlots(static_cast<std::uint16_t>(gui::ScreenEngine::GetInt(kItemScreen)));
}

// 31182-31187: the step a slot's own controller asks for, 1 towards home, 2 towards
// away.
void SlotStep(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  if (value == 1 || value == 2) StepSlotSide(row->id - kSlotStep, value == 1 ? 1 : -1);
}

// 26315: both teams' place names, and every slot off its side.
void SidesReset(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  PublishSideTeamNames();
  for (core::ControllerSlot& slot : setup->controller_slots) slot.team_side = core::kSideNone;
  for (int s = 0; s < kShownSlots; ++s) gui::ScreenEngine::SetInt(static_cast<std::uint16_t>(kSideItem + s), 1);
}


// The initials (screen 5). The edit buffer holds up to three letters A-Z; the known
// players are the league's user profiles, listed when the screen is prepared.
constexpr std::size_t kInitialsLength = 3;
constexpr int kLetters = 26;
constexpr std::uint16_t kUserInitialsItem = 26101, kInitialsSlotItem = 26107,
                        kInitialsOpenItem = 26108, kKnownUserItem = 26110, kInitialsDeviceItem = 26111,
                        kLetterItem = 26112, kLetterNameItem = 26113, kUserCountItem = 26114,
                        kKnownUserNameItem = 26115, kInitialsCharItem = 26104, kUserPickItem = 26103,
                        kInitialsStoreItem = 26106;
constexpr std::uint16_t kInitialsLengthItem = 25501, kInitialsCaptionItem = 25518;
// The three letters' items, as the screen shows them.
constexpr std::uint16_t kLetterItems[] = {25519, 25520, 26116};
// Texts: the caption ("Player %d's initials") and the known-player row without any.
constexpr std::uint32_t kTextInitialsCaption = 100601, kTextNoKnownUser = 100609;
constexpr char kBackspace = 8;

std::string g_initials;
std::vector<std::string> g_users;

// The slot the screen edits (INITIALS_SLOT - 1), or -1 when that names no slot.
int InitialsSlot() {
  const std::int32_t s = gui::ScreenEngine::GetInt(kInitialsSlotItem) - 1;
  return s >= 0 && s < static_cast<std::int32_t>(core::kControllerSlotCount) ? s : -1;
}

void PublishInitials() {
  for (std::size_t i = 0; i < kInitialsLength; ++i) {
    const char letter[2] = {i < g_initials.size() ? g_initials[i] : ' ', '\0'};
    gui::ScreenEngine::SetText(kLetterItems[i], letter);
  }
  gui::ScreenEngine::SetInt(kInitialsLengthItem, static_cast<std::uint32_t>(g_initials.size()));
}

// Initials as the buffer takes them: the letters A-Z of `text`, at most three.
std::string LettersOf(std::string_view text) {
  std::string letters;
  for (const char c : text)
    if (c >= 'A' && c <= 'Z' && letters.size() < kInitialsLength) letters += c;
  return letters;
}

void ShowLetter() {
  std::int32_t letter = gui::ScreenEngine::GetInt(kLetterItem);
  if (letter < 0 || letter >= kLetters) letter = 0;
  const char name[6] = {'<', ' ', static_cast<char>('A' + letter), ' ', '>', '\0'};
  gui::ScreenEngine::SetText(kLetterNameItem, name);
}

void ShowKnownUser() {
  const std::int32_t row = gui::ScreenEngine::GetInt(kKnownUserItem);
  const bool known = row >= 0 && static_cast<std::size_t>(row) < g_users.size();
  gui::ScreenEngine::SetText(kKnownUserNameItem, known ? g_users[static_cast<std::size_t>(row)].c_str()
                                                       : Text(kTextNoKnownUser));
}

// 26100: a known player's row asked; his initials, or "" past the list.
void UserInitials(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  gui::ScreenEngine::SetText(kUserInitialsItem, value < g_users.size() ? g_users[value].c_str() : "");
}

// 26103: a known player picked; his initials into the buffer.
void UserPick(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value >= g_users.size()) return;
  g_initials = LettersOf(g_users[value]);
  PublishInitials();
}

// 26104: a typed character; a letter is added while there is room, Backspace takes the
// last one back, anything else does nothing.
void InitialsChar(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value >= 'A' && value <= 'Z') {
    if (g_initials.size() >= kInitialsLength) return;
    g_initials += static_cast<char>(value);
  } else if (value == static_cast<std::uint32_t>(kBackspace)) {
    if (g_initials.empty()) return;
    g_initials.pop_back();
  } else {
    return;
  }
  PublishInitials();
}

// 26106: the buffer becomes the initials of the slot the screen edits.
void InitialsStore(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  core::GameSetup* setup = core::g_GameSetup;
  const int slot = InitialsSlot();
  if (!setup || slot < 0) return;
  core::FormatString(setup->controller_slots[static_cast<std::size_t>(slot)].name, "%s", g_initials.c_str());
}

// The button set-up (screen 6): working copies of the keyboard players' key maps and
// the joysticks' button maps, edited function by function and handed to the
// controllers only by Accept.
constexpr int kKeyboards = 2, kMaxPads = 6, kVisibleRows = 9;
constexpr int kKeyFunctions = 16, kPadFunctions = 11;
// Where each function of the list sits in a keyboard map: the four directions, the
// diagonals, then the buttons (wrist shot, body check, pass, slap shot, flip, drop, line
// change, coach).
constexpr std::uint8_t kKeyOrder[kKeyFunctions] = {0, 4, 2, 6, 1, 7, 3, 5, 9, 11, 10, 8, 12, 13, 14, 15};
// Where each function sits in a joystick map: wrist shot, body check, pass, slap shot,
// flip, drop, line change, coach, pause, start and the spare button.
constexpr std::uint8_t kPadOrder[kPadFunctions] = {7, 9, 8, 6, 10, 11, 12, 13, 5, 4, 16};
constexpr std::uint16_t kControlsDeviceLine = 26220, kControlsPrompt = 26238;
constexpr std::uint16_t kIsPadItem = 25501, kPadNumberItem = 25506, kListShownItem = 25503, kCursorRowItem = 25504,
                        kSelectEntryItem = 25505, kDeviceRowsItem = 26012, kPadsChangedItem = 26019,
                        kControlsTextItem = 26209;
constexpr std::uint16_t kDeviceChoiceItem = 26200, kFunctionItem = 26201, kPadButtonItem = 26202, kKeyItem = 26203,
                        kDefaultsItem = 26204, kAcceptItem = 26205, kRecountItem = 26210;
constexpr std::uint32_t kSelectEntry = 0x81000000u;
// Texts: the keys by internal code at 102800 + code (the keypad digits and F1-F12 share
// one formatted text each), "---" for a button the joystick lacks, "Button %d".
constexpr std::uint32_t kTextKeyBase = 102800, kTextKeypadDigit = 102896, kTextFunctionKey = 102912;
constexpr std::uint32_t kTextNoButton = 100750, kTextButton = 100751;

struct ControlsState {
  std::array<std::array<std::uint8_t, input::kKeyMapSize>, kKeyboards> keys{};
  std::array<std::array<std::uint8_t, input::kButtonCount>, kMaxPads> pads{};
  // The joysticks shown, by index (controller number - 3), and how many.
  std::array<int, kMaxPads> pad_index{};
  int pad_count = 0;
  int device_row = 0, first_row = 0, selected_row = 0;
};
ControlsState g_controls;

input::JoystickController* PadAt(int index) {
  return input::g_ControllerManager && index >= 0 ? input::g_ControllerManager->Joystick(static_cast<std::uint32_t>(index))
                                                  : nullptr;
}
bool DeviceIsPad() { return g_controls.device_row < g_controls.pad_count; }
int FunctionCount() { return DeviceIsPad() ? kPadFunctions : kKeyFunctions; }

// The screen's function rows: one list for both kinds of controller. A keyboard player's
// functions are its rows 0-15 (its pause and start keys are fixed); a joystick's eleven
// start at row 8 (its directions are the stick's): the eight buttons of play, then pause,
// start and the extra button.
constexpr int kFunctionRows = 19, kPadFirstRow = 8;
// The item showing what row r has (the prompt's id sits between rows 16 and 17).
std::uint16_t LineItem(int row) {
  return static_cast<std::uint16_t>(row < 17 ? kControlsDeviceLine + 1 + row : 26239 + (row - 17));
}
constexpr std::uint32_t kTextHelp = 100722, kTextPressKey = 100723, kTextPressButton = 100724, kTextStick = 100725,
                        kTextFixed = 100726;

// Waiting for the key or button of the function chosen; then until every key is up
// again, so the key that was taken does nothing else.
bool g_waiting = false, g_settling = false;
std::uint8_t g_key_states[256] = {};

int FunctionOfRow(int row) {
  if (DeviceIsPad()) return row >= kPadFirstRow && row < kFunctionRows ? row - kPadFirstRow : -1;
  return row >= 0 && row < kKeyFunctions ? row : -1;
}

std::string DeviceCaption(int row) {
  char text[48] = "";
  if (row >= 0 && row < g_controls.pad_count)
    core::FormatString(text, "%s %d", Text(kTextGamepad), row + 1);
  else if (row >= g_controls.pad_count && row < g_controls.pad_count + kKeyboards)
    core::FormatString(text, "%s %d", Text(kTextKeyboard), row - g_controls.pad_count + 1);
  return text;
}

// What the selected device has for function f: a key's name, or "Button n" ("---" for a
// button the joystick does not have).
std::string AssignedName(int f) {
  if (f < 0 || f >= FunctionCount()) return "";
  if (!DeviceIsPad()) {
    const int player = g_controls.device_row - g_controls.pad_count;
    return FeKeyName(g_controls.keys[static_cast<std::size_t>(player)][kKeyOrder[f]]);
  }
  const int button = g_controls.pads[static_cast<std::size_t>(g_controls.device_row)][kPadOrder[f]] -
                     static_cast<int>(input::kFirstPhysicalButton);
  const input::JoystickController* pad = PadAt(g_controls.pad_index[static_cast<std::size_t>(g_controls.device_row)]);
  if (button < 0 || !pad || button >= static_cast<int>(pad->button_count)) return Text(kTextNoButton);
  char text[32];
  core::FormatString(text, core::RuntimeFormat{Text(kTextButton)}, button + 1);
  return text;
}

// The screen's lines: the device, what each function row has, and the prompt.
void ShowControls() {
  gui::ScreenEngine::SetText(kControlsDeviceLine, DeviceCaption(g_controls.device_row).c_str());
  for (int row = 0; row < kFunctionRows; ++row) {
    const int f = FunctionOfRow(row);
    const std::string text = f >= 0 ? AssignedName(f) : Text(DeviceIsPad() && row < kPadFirstRow ? kTextStick : kTextFixed);
    gui::ScreenEngine::SetText(LineItem(row), text.c_str());
  }
  gui::ScreenEngine::SetText(kControlsPrompt,
                             Text(!g_waiting ? kTextHelp : DeviceIsPad() ? kTextPressButton : kTextPressKey));
}

// The list as the screen engine shows it: its first row and the selected one.
void PublishControls() {
  using gui::ScreenEngine::SetInt;
  SetInt(kListShownItem, 1);
  SetInt(kCursorRowItem, static_cast<std::uint32_t>(g_controls.selected_row - g_controls.first_row));
  SetInt(kSelectEntryItem, kSelectEntry + static_cast<std::uint32_t>(g_controls.first_row));
  SetInt(kSelectEntryItem, static_cast<std::uint32_t>(g_controls.selected_row));
  ShowControls();
}

// 26200: a device row: the connected joysticks, then the two keyboard players.
void ControlsDevice(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value >= static_cast<std::uint32_t>(g_controls.pad_count + kKeyboards)) return;
  g_controls.device_row = static_cast<int>(value);
  gui::ScreenEngine::SetInt(kIsPadItem, DeviceIsPad() ? 1 : 0);
  if (DeviceIsPad())
    gui::ScreenEngine::SetInt(kPadNumberItem, static_cast<std::uint32_t>(g_controls.pad_index[value]));
  g_controls.first_row = 0;
  if (g_controls.selected_row >= FunctionCount()) g_controls.selected_row = 0;
  PublishControls();
}

// 26201: a function row selected; the nine rows shown follow it.
void ControlsFunction(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value >= static_cast<std::uint32_t>(FunctionCount())) return;
  const int row = static_cast<int>(value);
  g_controls.selected_row = row;
  if (row < g_controls.first_row) {
    g_controls.first_row = row;
  } else if (row < g_controls.first_row + kVisibleRows) {
    gui::ScreenEngine::SetInt(kCursorRowItem, static_cast<std::uint32_t>(row - g_controls.first_row));
    gui::ScreenEngine::SetInt(kSelectEntryItem, static_cast<std::uint32_t>(row));
    ShowControls();
    return;
  } else {
    g_controls.first_row = row - (kVisibleRows - 1);
  }
  PublishControls();
}

// 26202: physical button b (0-25) for the selected function of the selected joystick;
// a function that had it takes the selected one's old button.
void ControlsPadButton(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!DeviceIsPad() || value >= input::kMappedPhysicalButtons) return;
  auto& map = g_controls.pads[static_cast<std::size_t>(g_controls.device_row)];
  const std::uint8_t code = static_cast<std::uint8_t>(value + input::kFirstPhysicalButton);
  const std::uint8_t at = kPadOrder[g_controls.selected_row];
  const std::uint8_t old = map[at];
  map[at] = code;
  for (int f = 0; f < kPadFunctions; ++f)
    if (f != g_controls.selected_row && map[kPadOrder[f]] == code) {
      map[kPadOrder[f]] = old;
      break;
    }
  PublishControls();
}

// Keyboard player p's function f := key k; unless k is "no key", the first other
// function of either player (player 1 first) holding k takes f's old key.
void AssignKey(int p, int f, std::uint8_t k) {
  auto& map = g_controls.keys[static_cast<std::size_t>(p)];
  const std::uint8_t old = map[kKeyOrder[f]];
  map[kKeyOrder[f]] = k;
  if (k == input::kNoKey) return;
  for (int q = 0; q < kKeyboards; ++q)
    for (int g = 0; g < kKeyFunctions; ++g) {
      if (q == p && g == f) continue;
      std::uint8_t& held = g_controls.keys[static_cast<std::size_t>(q)][kKeyOrder[g]];
      if (held == k) {
        held = old;
        return;
      }
    }
}

// 26203: key code k for the selected function of the selected keyboard player; a key
// without a name (Tab, Escape, the digits ...) is refused.
void ControlsKey(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (DeviceIsPad() || value > 255 || !FeKeyHasName(static_cast<int>(value))) return;
  const int player = g_controls.device_row - g_controls.pad_count;
  if (player < 0 || player >= kKeyboards) return;
  AssignKey(player, g_controls.selected_row, static_cast<std::uint8_t>(value));
  PublishControls();
}

// 26204: the selected device's defaults: a joystick's map for its button count; a
// keyboard player's default keys, function by function with the exchange rule.
void ControlsDefaults(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (DeviceIsPad()) {
    input::JoystickController* pad = PadAt(g_controls.pad_index[static_cast<std::size_t>(g_controls.device_row)]);
    if (!pad) return;
    input::JoystickController::BuildButtonMap(*pad, g_controls.pads[static_cast<std::size_t>(g_controls.device_row)].data());
  } else {
    const int player = g_controls.device_row - g_controls.pad_count;
    if (player < 0 || player >= kKeyboards) return;
    std::uint8_t defaults[input::kKeyMapSize];
    input::KeyboardPlayer::SetDefaultKeyMap(defaults, player);
    for (int f = 0; f < kKeyFunctions; ++f) AssignKey(player, f, defaults[kKeyOrder[f]]);
  }
  PublishControls();
}

// 26205: every working map into its controller.
void ControlsAccept(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  input::ControllerManager* manager = input::g_ControllerManager;
  if (!manager) return;
  for (int p = 0; p < kKeyboards; ++p)
    std::memcpy(manager->Keyboard().Player(p).KeyMap(), g_controls.keys[static_cast<std::size_t>(p)].data(),
                input::kKeyMapSize);
  for (int row = 0; row < g_controls.pad_count; ++row)
    if (input::JoystickController* pad = PadAt(g_controls.pad_index[static_cast<std::size_t>(row)]))
      for (std::uint32_t i = 0; i < input::kButtonCount; ++i)
        pad->SetButtonMapEntry(i, g_controls.pads[static_cast<std::size_t>(row)][i]);
}

// 26206: a device row's caption ("Gamepad n", "Keyboard n"); empty past the rows.
void ControlsCaption(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  gui::ScreenEngine::SetText(kControlsTextItem, DeviceCaption(static_cast<int>(value < 64 ? value : 64)).c_str());
}

// 26207 and 26208: what is assigned to the function on a visible row (0-8) of a keyboard
// or a joystick device; empty for the other kind and past the rows.
void ControlsKeyName(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const bool shown = !DeviceIsPad() && value < kVisibleRows;
  gui::ScreenEngine::SetText(kControlsTextItem,
                             shown ? AssignedName(g_controls.first_row + static_cast<int>(value)).c_str() : "");
}
void ControlsButtonName(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const bool shown = DeviceIsPad() && value < kVisibleRows;
  gui::ScreenEngine::SetText(kControlsTextItem,
                             shown ? AssignedName(g_controls.first_row + static_cast<int>(value)).c_str() : "");
}

// 26210: the joysticks counted again; a change shows the new device rows.
void ControlsRecount(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  int count = 0;
  for (int index = 0; index < kMaxPads; ++index)
    if (JoystickPresent(input::kFirstJoystickNumber + static_cast<std::uint32_t>(index)))
      g_controls.pad_index[static_cast<std::size_t>(count++)] = index;
  if (count == g_controls.pad_count) return;
  g_controls.pad_count = count;
  gui::ScreenEngine::SetInt(kPadsChangedItem, 1);
  gui::ScreenEngine::SetInt(kDeviceRowsItem, static_cast<std::uint32_t>(count + kKeyboards));
  PublishControls();
}
}  // namespace

void PublishSideTeamNames() {
  const core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  FeLeague& league = GetFeLeague();
  gui::ScreenEngine::SetText(kSidesAway, FeUpper(league.TeamPlaceName(setup->away_team)).c_str());
  gui::ScreenEngine::SetText(kSidesHome, FeUpper(league.TeamPlaceName(setup->home_team)).c_str());
}

void StepSlotSide(int slot, int delta) {
  if (slot < 0 || slot >= kShownSlots || gui::ScreenEngine::GetInt(static_cast<std::uint16_t>(kUsedItem + slot)) == 0)
    return;
  const auto item = static_cast<std::uint16_t>(kSideItem + slot);
  std::int32_t value = gui::ScreenEngine::GetInt(item) + delta;
  value = value < 0 ? 0 : value > 2 ? 2 : value;
  gui::ScreenEngine::SetInt(item, static_cast<std::uint32_t>(value));
}

void PublishSlotSide(int slot) {
  const core::GameSetup* setup = core::g_GameSetup;
  if (!setup || slot < 0 || slot >= kShownSlots) return;
  const core::ControllerSlot& s = setup->controller_slots[static_cast<std::size_t>(slot)];
  const char* text = "";
  if (s.device != core::kNoController) {
    const std::uint32_t selector = SelectorOf(s.team_side);
    text = Text(selector == 0 ? kTextSideAway : selector == 2 ? kTextSideHome : kTextSideNone);
  }
  gui::ScreenEngine::SetText(static_cast<std::uint16_t>(kSlotSide + slot), text);
}

void PrepareInitials() {
  g_users.clear();
  league::League* records = GetFeLeague().Records();
  if (const auto* profiles = records ? records->Get<league::UserProfileTable>(league::slot::kUserProfiles) : nullptr)
    for (const league::UserProfile& p : *profiles)
      if (std::string letters = LettersOf(p.Text(league::UserProfile::userName)); !letters.empty())
        g_users.push_back(std::move(letters));
  gui::ScreenEngine::SetInt(kInitialsOpenItem, 1);
  // A new visit starts both picking rows at their first entry (the items outlive the
  // front end, which starts again after every match).
  gui::ScreenEngine::SetInt(kLetterItem, 0);
  gui::ScreenEngine::SetInt(kKnownUserItem, 0);
  gui::ScreenEngine::SetInt(kUserCountItem, static_cast<std::uint32_t>(g_users.size()));
}

void EnterInitials() {
  // The controllers in their slots, as the sides show them, to name the slot's.
  SetUpControllerSlots(kInitialsScreen);
  const core::GameSetup* setup = core::g_GameSetup;
  const int slot = InitialsSlot();
  g_initials.clear();
  char caption[64] = "";
  char device[32] = "";
  if (setup && slot >= 0) {
    const core::ControllerSlot& s = setup->controller_slots[static_cast<std::size_t>(slot)];
    g_initials = LettersOf(std::string_view(s.name, strnlen(s.name, sizeof s.name)));
    core::FormatString(caption, core::RuntimeFormat{Text(kTextInitialsCaption)}, slot + 1);
    if (s.device < input::kFirstJoystickNumber)
      core::FormatString(device, "%s %d", Text(kTextKeyboard), static_cast<int>(s.device) + 1);
    else if (s.device < input::kFirstRemoteNumber)
      core::FormatString(device, "%s %d", Text(kTextGamepad), static_cast<int>(s.device - input::kFirstJoystickNumber) + 1);
  }
  gui::ScreenEngine::SetText(kInitialsCaptionItem, caption);
  gui::ScreenEngine::SetText(kInitialsDeviceItem, device);
  PublishInitials();
  ShowLetter();
  ShowKnownUser();
  gui::ScreenEngine::SetInt(kUserCountItem, static_cast<std::uint32_t>(g_users.size()));
}

void InitialsRowGo(int row) {
  switch (row) {
    case kInitialsPlayerRow:
      InitialsRowStep(row, 1);
      return;
    case kInitialsLetterRow: {
      const std::int32_t letter = gui::ScreenEngine::GetInt(kLetterItem);
      if (letter >= 0 && letter < kLetters) gui::ScreenEngine::SetInt(kInitialsCharItem, static_cast<std::uint32_t>('A' + letter));
      return;
    }
    case kInitialsDeleteRow:
      gui::ScreenEngine::SetInt(kInitialsCharItem, static_cast<std::uint32_t>(kBackspace));
      return;
    case kInitialsKnownRow:
      gui::ScreenEngine::SetInt(kUserPickItem, static_cast<std::uint32_t>(gui::ScreenEngine::GetInt(kKnownUserItem)));
      return;
    case kInitialsStoreRow:
      gui::ScreenEngine::SetInt(kInitialsStoreItem, 1);
      gui::ScreenEngine::SetInt(kItemBack, 1);
      return;
    default:
      return;
  }
}

void InitialsRowStep(int row, int delta) {
  const auto wrap = [delta](std::int32_t value, std::int32_t count) {
    return count > 0 ? static_cast<std::uint32_t>(((value + delta) % count + count) % count) : 0u;
  };
  if (row == kInitialsPlayerRow) {
    // The next slot with a controller (of the six the sides show); the edits of the
    // one left are not kept.
    const core::GameSetup* setup = core::g_GameSetup;
    if (!setup) return;
    std::int32_t slot = InitialsSlot() < 0 ? 0 : InitialsSlot();
    for (int tries = 0; tries < kShownSlots; ++tries) {
      slot = static_cast<std::int32_t>(wrap(slot, kShownSlots));
      if (setup->controller_slots[static_cast<std::size_t>(slot)].device != core::kNoController) break;
    }
    gui::ScreenEngine::SetInt(kInitialsSlotItem, static_cast<std::uint32_t>(slot + 1));
    EnterInitials();
  } else if (row == kInitialsLetterRow) {
    gui::ScreenEngine::SetInt(kLetterItem, wrap(gui::ScreenEngine::GetInt(kLetterItem), kLetters));
    ShowLetter();
  } else if (row == kInitialsKnownRow) {
    gui::ScreenEngine::SetInt(kKnownUserItem,
                              wrap(gui::ScreenEngine::GetInt(kKnownUserItem), static_cast<std::int32_t>(g_users.size())));
    ShowKnownUser();
  }
}

void CopyInitialsToUsers() {
  gui::ScreenEngine::SetInt(kInitialsOpenItem, 0);
  const core::GameSetup* setup = core::g_GameSetup;
  league::League* records = GetFeLeague().Records();
  auto* lines = records ? records->Get<league::UserGameLineTable>(league::slot::kUserGameLines) : nullptr;
  if (!setup || !lines) return;
  for (std::size_t s = 0; s < core::kControllerSlotCount && static_cast<int>(s) < lines->GetCount(); ++s) {
    const core::ControllerSlot& slot = setup->controller_slots[s];
    lines->GetRecord(static_cast<int>(s))
        ->SetText(league::UserGameLine::userName, LettersOf(std::string_view(slot.name, strnlen(slot.name, sizeof slot.name))));
  }
}

std::size_t AssignControllerSlots(core::GameSetup& setup) {
  std::size_t n = 0;
  for (std::uint32_t number = input::kFirstJoystickNumber; number < input::kFirstRemoteNumber; ++number)
    if (JoystickPresent(number)) setup.controller_slots[n++].device = number;
  for (std::uint32_t player = 0; player < 2 && n < kShownSlots; ++player) setup.controller_slots[n++].device = player;
  return n;
}

void SetUpControllerSlots(std::uint16_t screen) {
  core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  const std::size_t n = AssignControllerSlots(*setup);
  if (screen == 7 || screen == 15) {
    for (std::size_t s = n; s < core::kControllerSlotCount; ++s) {
      setup->controller_slots[s].device = core::kNoController;
      setup->controller_slots[s].team_side = core::kSideNone;
    }
  }
  for (int s = 0; s < kShownSlots; ++s) {
    const core::ControllerSlot& slot = setup->controller_slots[static_cast<std::size_t>(s)];
    const bool used = slot.device != core::kNoController;
    gui::ScreenEngine::SetInt(static_cast<std::uint16_t>(kUsedItem + s), used ? 1 : 0);
    char name[32] = "";
    if (used) {
      gui::ScreenEngine::SetInt(static_cast<std::uint16_t>(kDeviceItem + s), slot.device);
      if (slot.device < input::kFirstJoystickNumber)
        core::FormatString(name, "%s %d", Text(kTextKeyboard), static_cast<int>(slot.device) + 1);
      else
        core::FormatString(name, "%s %d", Text(kTextGamepad),
                           static_cast<int>(slot.device - input::kFirstJoystickNumber) + 1);
    }
    gui::ScreenEngine::SetText(static_cast<std::uint16_t>(kSlotName + s), name);
    gui::ScreenEngine::SetInt(static_cast<std::uint16_t>(kSideItem + s), used ? SelectorOf(slot.team_side) : 1);
  }
}

bool FeKeyHasName(int code) {
  if (code >= 'A' && code <= 'Z') return true;
  if ((code >= 96 && code <= 105) || (code >= 112 && code <= 123)) return true;
  static constexpr int kNamed[] = {3,   8,   13,  19,  20,  32,  33,  34,  35,  36,  37,  38,  39,  40,  44,  45,  46,
                                   144, 145, 160, 161, 162, 163, 164, 165, 176, 177, 178, 179, 180, 181, 182, 183, 185,
                                   186, 190, 193};
  for (const int named : kNamed)
    if (named == code) return true;
  return false;
}

std::string FeKeyName(int code) {
  if (!FeKeyHasName(code)) return "";
  char text[48];
  if (code >= 'A' && code <= 'Z')
    core::FormatString(text, "%c", static_cast<char>(code));
  else if (code >= 96 && code <= 105)
    core::FormatString(text, core::RuntimeFormat{Text(kTextKeypadDigit)}, code - 96);
  else if (code >= 112 && code <= 123)
    core::FormatString(text, core::RuntimeFormat{Text(kTextFunctionKey)}, code - 111);
  else
    core::FormatString(text, "%s", Text(kTextKeyBase + static_cast<std::uint32_t>(code)));
  return text;
}

void FeControllerConfigPrepare() {
  g_controls = {};
  g_waiting = g_settling = false;
  if (input::ControllerManager* manager = input::g_ControllerManager) {
    for (int p = 0; p < kKeyboards; ++p)
      std::memcpy(g_controls.keys[static_cast<std::size_t>(p)].data(), manager->Keyboard().Player(p).KeyMap(),
                  input::kKeyMapSize);
  }
  gui::ScreenEngine::SetInt(kDeviceRowsItem, kKeyboards);
}

void EnterControls() {
  // The joysticks shown and their maps as the controllers hold them.
  gui::ScreenEngine::SetInt(kRecountItem, 1);
  for (int row = 0; row < g_controls.pad_count; ++row)
    if (const input::JoystickController* pad = PadAt(g_controls.pad_index[static_cast<std::size_t>(row)]))
      std::memcpy(g_controls.pads[static_cast<std::size_t>(row)].data(), pad->GetButtonMap(), input::kButtonCount);
  gui::ScreenEngine::SetInt(kDeviceChoiceItem, 0);
  ShowControls();
}

void LeaveControls() { g_waiting = g_settling = false; }

void ControlsRowGo(int row) {
  if (row >= 0 && row < kFunctionRows) {
    const int f = FunctionOfRow(row);
    if (f < 0) return;
    gui::ScreenEngine::SetInt(kFunctionItem, static_cast<std::uint32_t>(f));
    if (input::g_ControllerManager) input::g_ControllerManager->Keyboard().GetKeyStates(g_key_states);
    g_waiting = true;
    ShowControls();
  } else if (row == kControlsDefaultsRow) {
    gui::ScreenEngine::SetInt(kDefaultsItem, 1);
  } else if (row == kControlsAcceptRow) {
    gui::ScreenEngine::SetInt(kAcceptItem, 1);
    gui::ScreenEngine::SetInt(kItemBack, 1);
  }
}

void ControlsRowStep(int, int delta) {
  const int count = g_controls.pad_count + kKeyboards;
  gui::ScreenEngine::SetInt(kDeviceChoiceItem,
                            static_cast<std::uint32_t>(((g_controls.device_row + delta) % count + count) % count));
}

bool ControlsCaptureInput() {
  if (!g_waiting && !g_settling) return false;
  input::ControllerManager* manager = input::g_ControllerManager;
  if (!manager) {
    g_waiting = g_settling = false;
    return false;
  }
  std::uint8_t now[256];
  manager->Keyboard().GetKeyStates(now);
  if (g_settling) {
    bool any = false;
    for (const std::uint8_t k : now) any = any || k != 0;
    g_settling = any;
    return true;
  }
  const auto finish = [] {
    g_waiting = false;
    g_settling = true;
    ShowControls();
  };
  for (int code = 0; code < 256 && g_waiting; ++code) {
    if (!now[code] || g_key_states[code]) continue;
    if (code == input::kKeyEscape) {
      finish();
    } else if (!DeviceIsPad() && FeKeyHasName(code)) {
      gui::ScreenEngine::SetInt(kKeyItem, static_cast<std::uint32_t>(code));
      finish();
    }
  }
  std::memcpy(g_key_states, now, sizeof now);
  if (g_waiting && DeviceIsPad())
    if (const input::JoystickController* pad =
            PadAt(g_controls.pad_index[static_cast<std::size_t>(g_controls.device_row)]))
      for (std::uint32_t b = 0; b < input::kMappedPhysicalButtons; ++b)
        if (input::ButtonPressed(input::kFirstPhysicalButton + b, pad, 0)) {
          gui::ScreenEngine::SetInt(kPadButtonItem, b);
          finish();
          break;
        }
  return true;
}

void RegisterSideHandlers() {
  g_controls = {};
  g_waiting = g_settling = false;
  RegisterFeHandler(FeHandler::ControlsDevice, ControlsDevice);
  RegisterFeHandler(FeHandler::ControlsFunction, ControlsFunction);
  RegisterFeHandler(FeHandler::ControlsPadButton, ControlsPadButton);
  RegisterFeHandler(FeHandler::ControlsKey, ControlsKey);
  RegisterFeHandler(FeHandler::ControlsDefaults, ControlsDefaults);
  RegisterFeHandler(FeHandler::ControlsAccept, ControlsAccept);
  RegisterFeHandler(FeHandler::ControlsCaption, ControlsCaption);
  RegisterFeHandler(FeHandler::ControlsKeyName, ControlsKeyName);
  RegisterFeHandler(FeHandler::ControlsButtonName, ControlsButtonName);
  RegisterFeHandler(FeHandler::ControlsRecount, ControlsRecount);
  RegisterFeHandler(FeHandler::SlotSide, SlotSide);
  RegisterFeHandler(FeHandler::SlotSetup, SlotSetup);
  RegisterFeHandler(FeHandler::SidesReset, SidesReset);
  RegisterFeHandler(FeHandler::SlotStep, SlotStep);
  g_initials.clear();
  g_users.clear();
  RegisterFeHandler(FeHandler::UserInitials, UserInitials);
  RegisterFeHandler(FeHandler::UserPick, UserPick);
  RegisterFeHandler(FeHandler::InitialsChar, InitialsChar);
  RegisterFeHandler(FeHandler::InitialsStore, InitialsStore);
}

}  // namespace frontend
