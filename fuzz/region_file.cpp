// Bytes as a jersey region file, then composed over a small template: the reader must
// stay inside the text and within its record and name limits, and every region it
// keeps must be cut from inside the template or skipped. Texture regions find no
// driver here, so they stop at their size checks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "opal3d/image.h"
#include "opal3d/inventory.h"
#include "platform/log.h"
#include "render/jersey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static opal3d::tTrueColourImage* tpl = [] {
    platform::SetLogQuiet(true);
    opal3d::InitInventory();
    auto* image = new opal3d::tTrueColourImage;
    image->Allocate(64, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) image->SetPixel(x, y, (x & 1) ? 0xFFFF00FF : 0xFF000000u | (y << 8 | x));
    return image;
  }();
  render::TextureRegionList list;
  list.SetPrefix("home_");
  list.halveImages = static_cast<uint8_t>(size & 1);
  list.halvingThreshold = 32;
  list.LoadText(std::string(reinterpret_cast<const char*>(data), size));
  if (list.regions().size() > render::TextureRegionList::kMaxRegions) std::abort();
  render::ColourKeyToAlpha key;
  for (const render::TextureRegion& r : list.regions()) {
    if (std::strlen(r.name) > render::TextureRegion::kNameMax) std::abort();
    list.SetHandler(r.name, &key);
  }
  list.Compose(*tpl);
  opal3d::g_Inventory.ClearSection(opal3d::INVIMG);
  opal3d::g_Inventory.ClearSection(opal3d::INVTEX);
  return 0;
}
