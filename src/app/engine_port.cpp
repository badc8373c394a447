/*
 * Forwards the shell's engine calls to opal3d, which owns the inventory these calls set up and
 * empty.
 */
#include "app/engine_port.h"

#include "opal3d/inventory.h"

namespace app {

void EngineShellPort::InitInventory() { opal3d::InitInventory(); }

void EngineShellPort::ClearAllSections() { opal3d::g_Inventory.ClearAllSections(); }

void EngineShellPort::ShutdownEngine() { opal3d::ShutdownEngine(); }

}  // namespace app
