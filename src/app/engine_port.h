#pragma once
// EngineShellPort: the shell's port to the 3D engine. The inventory's base sections must
// exist before any art loads: the font, sprite and image loaders make their sections
// after them, and without them every loaded font and picture is dropped.
#include "app/ports.h"

namespace app {

class EngineShellPort : public EnginePort {
 public:
  // The base sections and the named sections (animations, images ...).
  void InitInventory() override;
  // Frees every object the inventory holds (at shutdown, after the renderer is gone).
  void ClearAllSections() override;
  // Removes the dynamic sections and lets go of the render driver.
  void ShutdownEngine() override;
};

}  // namespace app
