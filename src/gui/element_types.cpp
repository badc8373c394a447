/*
 * Ties element type numbers to functions that build the matching screen element. Each factory
 * wraps the payload bytes in a PropertyList and hands it to the element's constructor. Allocation
 * uses nothrow, so a factory returns null when memory runs out.
 */
#include "gui/element_types.h"

#include <new>

#include "gui/screen_container.h"
#include "gui/screen_element_registry.h"
#include "gui/screen_frame.h"

namespace gui {

namespace {

PropertyList ListOf(std::span<std::uint8_t> payload) {
  return PropertyList(payload.data(), payload.data() + payload.size());
}

ScreenKeyedItem* MakeBox(std::uint16_t id, std::uint16_t screen, std::span<std::uint8_t> payload) {
  return new (std::nothrow) BoxElement(id, screen, ListOf(payload));
}

// The factory signature carries no type number, so types that share a class get it as a template
// argument: MakeFrame<10> and MakeFrame<11> differ only in the kType they pass on.
template <std::uint16_t kType>
ScreenKeyedItem* MakeFrame(std::uint16_t id, std::uint16_t screen, std::span<std::uint8_t> payload) {
  return new (std::nothrow) ScreenFrame(id, screen, ListOf(payload), kType);
}

template <std::uint16_t kType>
ScreenKeyedItem* MakePlain(std::uint16_t id, std::uint16_t screen, std::span<std::uint8_t> payload) {
  return new (std::nothrow) PlainElement(id, screen, ListOf(payload), kType);
}

}  // namespace

void RegisterElementTypes(ScreenElementRegistry& registry) {
  registry.RegisterFactory(5, MakeBox);
  registry.RegisterFactory(10, MakeFrame<10>);
  registry.RegisterFactory(11, MakeFrame<11>);
  registry.RegisterFactory(12, MakePlain<12>);
  registry.RegisterFactory(13, MakePlain<13>);
  registry.RegisterFactory(14, MakePlain<14>);
  registry.RegisterFactory(15, MakePlain<15>);
}

}  // namespace gui
