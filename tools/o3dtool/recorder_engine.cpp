/*
 * Hands the engine a device made by the recorder, then readies the inventory.
 */
#include "o3dtool/recorder_engine.h"

#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "recorder/recorder.h"

namespace o3dtool {

// Logging and the texture limit are set before the device is created, so both already hold when
// the driver receives it.
void StartEngineOnRecorder(uint32_t maxTextureSize) {
  oddirec::Instance().SetLogging(false);
  oddirec::Instance().script.maxTextureSize = maxTextureSize;
  OddiDevice* device = nullptr;
  oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  opal3d::InitRenderDriverWith(device, opal3d::tDisplayParams{});
  opal3d::InitInventory();
}

}  // namespace o3dtool
