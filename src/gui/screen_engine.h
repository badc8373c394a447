#pragma once
// The engine context and the flat ScreenEngine interface. All state of the one engine
// instance lives in a ScreenEngineContext reached through g_ScreenContext; the program
// talks to it through the ScreenEngine functions: widget values, the clock, object ids.
// The engine runs on one thread (the game thread); debug builds check that every flat
// function is called on the thread that created the context.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>

#include "gui/language_text.h"
#include "gui/screen_element_registry.h"
#include "gui/screen_format.h"
#include "gui/screen_frame.h"
#include "gui/screen_list.h"
#include "gui/screen_messages.h"
#include "gui/screen_node_registry.h"
#include "gui/screen_timer.h"

namespace gui {

class ScreenNode;
class ScreenVariableTable;
struct ScreenRecord;
struct ScreenRecordResult;

// Builds the object of a screen file record (see ScreenFileReader); each record class
// registers one for its types in the context.
using ScreenRecordConstructor = ScreenRecordResult (*)(const ScreenRecord& record);

// Plays a sound event with its parameter (the sound manager's dispatcher).
using ScreenSoundHook = std::function<void(std::uint32_t event, std::uint32_t param)>;
// Where the program's code requests go; as shipped nothing sends them (see SendCode).
using ScreenCodeHook = void (*)(std::uint32_t code);

// A cursor confinement in display pixels (release: no rectangle, the cursor is free).
struct ScreenCursorClip {
  bool release = true;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// Applies cursor confinements; the engine's thread owns no window, so the program's
// window thread does it.
using ScreenCursorHook = std::function<void(const ScreenCursorClip& clip)>;

// Message delivery bookkeeping of ScreenNode::Broadcast: the nesting depth, the
// deliveries made within the current outermost call, and whether it has warned.
struct ScreenDelivery {
  int depth = 0;
  std::uint32_t count = 0;
  bool warned = false;
};

struct ScreenEngineContext {
  explicit ScreenEngineContext(ScreenVariableTable* table);
  ScreenEngineContext(const ScreenEngineContext&) = delete;
  ScreenEngineContext& operator=(const ScreenEngineContext&) = delete;
  // Removes everything, in the order of RemoveScreen.
  ~ScreenEngineContext();

  // Removes every object of a screen (kAllScreens: of every screen): its timers, frames,
  // nodes, elements and resources, blocks, data tables and data block, in this order.
  void RemoveScreen(std::uint32_t screen);

  ScreenTimerList timers;  // with the engine clock
  ScreenList button_groups;   // one group of button bindings per input source
  ScreenPtrList input_nodes;  // pointer input nodes, newest first
  ScreenPtrList keyboard_nodes;
  ScreenPtrList code_nodes;
  ScreenPtrList pointer_elements;  // every pointer element alive, in creation order
  ScreenFrameList frames;
  ScreenNodeRegistry nodes;
  ScreenElementRegistry elements;
  ScreenElementRegistry resources;
  ScreenVariableTable* variables;
  ScreenList blocks;
  ScreenList data_tables;
  ScreenList data_blocks;  // the screen data of record 0, one holder per screen
  // Record constructors by record type; null: the class is not built, nothing is made.
  std::array<ScreenRecordConstructor, kHighestRecordType + 1> record_constructors{};
  // The app's origin in design units, which frames add to their position.
  std::int32_t origin_x_units = 0;
  std::int32_t origin_y_units = 0;
  std::uint16_t next_id = kFirstEngineId;
  std::uint16_t sounds_enabled = 0;
  ScreenCodeHook code_hook;

  ScreenDelivery delivery;

  std::thread::id owner;
  // The texts by id (g_LanguageText while the context lives).
  std::unique_ptr<LanguageText> language;
};

extern ScreenEngineContext* g_ScreenContext;

namespace ScreenEngine {

// Creates the context (making sure g_CoreHeap exists), registers the element types and
// makes it current; a context that already exists is kept and gets the table.
// DestroyContext deletes it.
ScreenEngineContext* CreateContext(ScreenVariableTable* table);
void DestroyContext();
ScreenEngineContext* Context();

// Installs the sound hook the sound nodes play through; returns the previous one.
ScreenSoundHook SetSoundHook(ScreenSoundHook hook);
void PlaySound(std::uint32_t event, std::uint32_t param);

// Widget values through the variable table and the nodes bound to them.
std::int32_t GetInt(std::uint16_t widget);
const char* GetText(std::uint16_t widget);
void SetInt(std::uint16_t widget, std::uint32_t value);
void SetText(std::uint16_t widget, const char* text);
void SetTrigger(std::uint16_t widget, std::uint32_t value);

// Advances the engine clock (the owner's running milliseconds) and runs the timers.
bool SetTime(std::uint32_t milliseconds);

// The next engine id free on the screen, searching the range 36864 to 65534 once;
// kNoObjectId when every id of the range is taken there.
std::uint16_t NextFreeId(std::uint16_t screen);
// The element with the key, else the node, else null.
ScreenNode* FindObject(std::uint16_t id, std::uint16_t screen);
// Makes the child a child of the parent; false (nothing linked) when either is missing.
bool LinkObjects(std::uint16_t parent, std::uint16_t child, std::uint16_t screen);
// Code (code) of every code node.
void SendCode(std::uint32_t code);

// Refreshes the frames of the layer, which draw their members.
bool DrawScreen(std::uint16_t layer);
// Marks every element changed, so all redraw.
void RefreshAllElements();

// Input. Pointer: button, state (0 idle, 1 pressed, 3 clicked, 4 double, 5 dragging, 6
// drag released), position and press point in display pixels; the input nodes of the
// layer (-1: every layer) get it in design units, newest first. Keyboard: the 256-byte
// key state, to the keyboard nodes of the layer. Button: edge 2 presses and 3 releases
// the button of the source for every binding listening to it.
bool PointerInput(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y, std::int32_t press_x,
                  std::int32_t press_y, std::int32_t layer);
// Wheel: whole notches (positive away from the user) at a pointer position in display
// pixels, to the input nodes of the layer (-1: every layer) in design units.
bool WheelInput(std::int32_t notches, std::int32_t x, std::int32_t y, std::int32_t layer);
bool KeyboardInput(std::span<const std::uint8_t, 256> keys, std::int32_t layer);
bool ButtonEvent(std::uint32_t source, std::uint32_t edge, std::uint32_t button, std::uint32_t unused);
// The same for the bindings of one layer's screen alone: a modal box on layer 1 takes the
// pads' buttons without the screen under it acting on them too.
bool ButtonEventOnLayer(std::uint32_t source, std::uint32_t edge, std::uint32_t button, std::int32_t layer);
// Confines the cursor to a rectangle in design units (converted to display pixels) and
// frees it, through the cursor hook.
bool ClipCursorTo(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
bool ReleaseCursorClip();
// Installs the cursor hook; returns the previous one.
ScreenCursorHook SetCursorHook(ScreenCursorHook hook);

// 0 when n is 0, else m modulo n.
constexpr std::uint32_t Modulo(std::uint32_t m, std::uint32_t n) { return n == 0 ? 0 : m % n; }

}  // namespace ScreenEngine
}  // namespace gui
