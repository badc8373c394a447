/*
 * Holds the single engine context and the calls through which the program uses it. CreateContext
 * comes first; without a context the calls that need one do nothing or return a neutral value. A
 * value being set is offered to the nodes and reaches the variable table only if none takes it,
 * while reads go straight to the table. SetTime moves the timers and with them the transitions,
 * and DrawScreen draws the frames of one layer. In debug builds most calls assert that they run on
 * the thread that created the context.
 */
#include "gui/screen_engine.h"

#include <cassert>
#include <utility>

#include "core/block_heap.h"
#include "gui/element_types.h"
#include "gui/screen_element.h"
#include "gui/screen_file_reader.h"
#include "gui/screen_node.h"
#include "gui/screen_variables.h"
#include "gui/string_lists.h"
#include "gui/visual_elements.h"

namespace gui {

// Assigned only after the constructor returns, so code run during construction still sees null.
ScreenEngineContext* g_ScreenContext = nullptr;

namespace {

// Lives outside the context, so a hook can be set before one exists and stays when it is
// destroyed.
ScreenSoundHook& SoundHook() {
  static ScreenSoundHook hook;
  return hook;
}

// No screen of the game sends codes; the hook is kept so the program has one place to
// send them should it ever need to.
void IgnoreCode(std::uint32_t) {}

#ifndef NDEBUG
void CheckThread() {
  if (g_ScreenContext) assert(g_ScreenContext->owner == std::this_thread::get_id());
}
#else
void CheckThread() {}
#endif

}  // namespace

ScreenEngineContext::ScreenEngineContext(ScreenVariableTable* table)
    : variables(table),
      code_hook(IgnoreCode),
      owner(std::this_thread::get_id()),
      language(std::make_unique<LanguageText>()) {
  // The global borrows the object owned by this context; it must not be used after the context is
  // gone.
  g_LanguageText = language.get();
}

ScreenEngineContext::~ScreenEngineContext() {
  RemoveScreen(ScreenTimerList::kAllScreens);
  // RemoveScreen does not touch the button groups, so they are deleted here.
  button_groups.DeleteAll();
  input_nodes.Free();
  keyboard_nodes.Free();
  code_nodes.Free();
  pointer_elements.Free();
  // Cleared only if it still points at this context's object, so a pointer set by someone else
  // survives.
  if (g_LanguageText == language.get()) g_LanguageText = nullptr;
}

void ScreenEngineContext::RemoveScreen(std::uint32_t screen) {
  // Timers go first, so that none is left to call a node deleted below.
  timers.RemoveScreen(screen);
  // Tested on the full 32-bit value, before the cast below narrows it to a 16-bit screen number.
  if (screen == ScreenTimerList::kAllScreens) {
    frames.RemoveAll();
    nodes.RemoveAll();
    elements.RemoveAll();
    resources.RemoveAll();
    blocks.DeleteAll();
    data_tables.DeleteAll();
    data_blocks.DeleteAll();
    return;
  }
  const auto layer = static_cast<std::uint16_t>(screen);
  frames.RemoveScreen(layer);
  nodes.RemoveScreen(layer);
  elements.RemoveScreen(layer);
  resources.RemoveScreen(layer);
  blocks.DeleteScreen(layer);
  data_tables.DeleteScreen(layer);
  data_blocks.DeleteScreen(layer);
}

namespace ScreenEngine {

// A second call keeps the context with its objects and registered types and changes only the
// variable table. The table is borrowed, so it must stay valid while it is set.
ScreenEngineContext* CreateContext(ScreenVariableTable* table) {
  core::CreateCoreHeap();
  if (!g_ScreenContext) {
    g_ScreenContext = new ScreenEngineContext(table);
    RegisterElementTypes(g_ScreenContext->elements);
    RegisterVisualElements(g_ScreenContext->elements, g_ScreenContext->resources);
    RegisterStringLists(g_ScreenContext->elements);
    RegisterRecordTypes(*g_ScreenContext);
  } else {
    g_ScreenContext->variables = table;
  }
  return g_ScreenContext;
}

void DestroyContext() {
  if (!g_ScreenContext) return;
  CheckThread();
  // Nodes leave lists of the context as they are deleted, so it stays current until
  // everything in it is gone.
  g_ScreenContext->RemoveScreen(ScreenTimerList::kAllScreens);
  delete g_ScreenContext;
  g_ScreenContext = nullptr;
}

ScreenEngineContext* Context() { return g_ScreenContext; }

// Returns the previous hook so that the caller can put it back. An empty hook turns sound off.
ScreenSoundHook SetSoundHook(ScreenSoundHook hook) { return std::exchange(SoundHook(), std::move(hook)); }

void PlaySound(std::uint32_t event, std::uint32_t param) {
  if (SoundHook()) SoundHook()(event, param);
}

std::int32_t GetInt(std::uint16_t widget) {
  CheckThread();
  if (!g_ScreenContext || !g_ScreenContext->variables) return 0;
  return g_ScreenContext->variables->GetInt(widget);
}

const char* GetText(std::uint16_t widget) {
  CheckThread();
  if (!g_ScreenContext || !g_ScreenContext->variables) return "";
  return g_ScreenContext->variables->GetText(widget);
}

void SetInt(std::uint16_t widget, std::uint32_t value) {
  CheckThread();
  if (!g_ScreenContext) return;
  // A true result means a node took the value, and the table is then left unchanged.
  if (g_ScreenContext->nodes.OfferInt(widget, value)) return;
  if (g_ScreenContext->variables) g_ScreenContext->variables->SetInt(widget, value);
}

void SetText(std::uint16_t widget, const char* text) {
  CheckThread();
  if (!g_ScreenContext) return;
  if (g_ScreenContext->nodes.OfferText(widget, text)) return;
  if (g_ScreenContext->variables) g_ScreenContext->variables->SetText(widget, text);
}

void SetTrigger(std::uint16_t widget, std::uint32_t value) {
  CheckThread();
  if (!g_ScreenContext) return;
  if (g_ScreenContext->nodes.OfferTrigger(widget, value)) return;
  // The table has no separate trigger here, so an untaken one is stored as a plain integer.
  if (g_ScreenContext->variables) g_ScreenContext->variables->SetInt(widget, value);
}

bool SetTime(std::uint32_t milliseconds) {
  CheckThread();
  if (g_ScreenContext) g_ScreenContext->timers.Advance(milliseconds);
  return true;
}

// The counter is shared by all screens and moves on before each test, so a released id is not
// handed out again at once. It wraps from the last engine id to the first, and the loop ends after
// as many tries as there are ids.
std::uint16_t NextFreeId(std::uint16_t screen) {
  CheckThread();
  if (!g_ScreenContext) return kNoObjectId;
  std::uint16_t& counter = g_ScreenContext->next_id;
  constexpr int kRange = kLastEngineId - kFirstEngineId + 1;
  for (int tries = 0; tries < kRange; ++tries) {
    counter = counter >= kLastEngineId ? kFirstEngineId : static_cast<std::uint16_t>(counter + 1);
    // The id must be free in both places: FindObject asks the elements first, so a node with the
    // same id could not be found.
    if (!g_ScreenContext->elements.Find(counter, screen) && !g_ScreenContext->nodes.Find(counter, screen))
      return counter;
  }
  return kNoObjectId;
}

ScreenNode* FindObject(std::uint16_t id, std::uint16_t screen) {
  CheckThread();
  if (!g_ScreenContext) return nullptr;
  // An element entry that is not a ScreenNode gives null, without a look among the nodes.
  if (ScreenKeyedItem* element = g_ScreenContext->elements.Find(id, screen)) return dynamic_cast<ScreenNode*>(element);
  return g_ScreenContext->nodes.Find(id, screen);
}

// Both objects must already exist on the same screen, so link only after creating them. Child
// elements linked this way also follow their parent's hidden property.
bool LinkObjects(std::uint16_t parent, std::uint16_t child, std::uint16_t screen) {
  ScreenNode* p = FindObject(parent, screen);
  ScreenNode* c = FindObject(child, screen);
  if (!p || !c) return false;
  return p->AddChild(c);
}

void SendCode(std::uint32_t code) {
  CheckThread();
  if (!g_ScreenContext) return;
  ScreenPtrList::Cursor cursor;
  // The list holds untyped pointers, so only ScreenCodeNode pointers may be put in it.
  for (void* n = g_ScreenContext->code_nodes.First(cursor); n; n = g_ScreenContext->code_nodes.Next(cursor))
    static_cast<ScreenCodeNode*>(n)->Code(code);
}

bool DrawScreen(std::uint16_t layer) {
  CheckThread();
  if (g_ScreenContext) g_ScreenContext->frames.Draw(layer, 0);
  return true;
}

// Only marks the elements; the drawing happens at their next refresh. Elements that do not
// override MarkChanged are unaffected.
void RefreshAllElements() {
  CheckThread();
  if (!g_ScreenContext) return;
  ScreenElementRegistry& elements = g_ScreenContext->elements;
  for (ScreenKeyedItem* i = elements.First(); i; i = elements.Next(i))
    if (auto* element = dynamic_cast<ScreenElement*>(i)) element->MarkChanged();
}

}  // namespace ScreenEngine
}  // namespace gui
