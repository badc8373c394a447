// Bytes as an art file through LoadArtFile with the texture, material, geometry, skeleton,
// node-tree, draw-list, animation (all kinds), image, sprite, image-font and bitmap-font loaders and the
// null loader, against the in-process recording driver. The inventory is cleared after each input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "o3dtool/recorder_engine.h"
#include "opal3d/art_file.h"
#include "opal3d/inventory.h"
#include "platform/error_box.h"
#include "platform/log.h"

namespace {

struct Engine {
  Engine() {
    platform::SetLogQuiet(true);
    // Texture errors show a box; answer OK so the load goes on.
    platform::SetErrorBoxHandler([](const std::string&, const std::string&) { return platform::ErrorBoxAnswer::kOk; });
    // A small maximum texture side, so sprites tile and fonts repack.
    o3dtool::StartEngineOnRecorder(64);
  }
  o3dtool::ArtLoaders art;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine* engine = new Engine;
  if (size > 1 << 20) return 0;
  // An exact copy, so a read past the end is caught.
  std::unique_ptr<uint8_t[]> image(new uint8_t[size ? size : 1]);
  if (size) std::copy(data, data + size, image.get());
  opal3d::tInventoryLoader* loaders[] = {&engine->art.texture,
                                         &engine->art.material,
                                         &engine->art.geometry,
                                         &engine->art.skeleton,
                                         &engine->art.nodeTree,
                                         &engine->art.drawList,
                                         &engine->art.animation,
                                         &engine->art.texCoords,
                                         &engine->art.colours,
                                         &engine->art.vertex,
                                         &engine->art.textureFlip,
                                         &engine->art.visibility,
                                         &engine->art.group,
                                         &engine->art.image,
                                         &engine->art.sprite,
                                         &engine->art.imageFont,
                                         &engine->art.font,
                                         &engine->art.null,
                                         nullptr};
  opal3d::LoadArtFile(loaders, image.get(), static_cast<uint32_t>(size), 0);
  opal3d::g_Inventory.ClearAllSections();
  return 0;
}
