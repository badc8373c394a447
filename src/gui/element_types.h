#pragma once
// The element type table: factories registered in the element registry when the engine
// starts. This folder registers the group box (5), the frames (10, 11) and the plain
// elements (12 to 15); each element family registers its own types. Type 7 has none.
namespace gui {

class ScreenElementRegistry;

void RegisterElementTypes(ScreenElementRegistry& registry);

}  // namespace gui
