// The screen image store's Present on the software driver at 640 x 480, over 512
// entries (20-character texts, quads and sprites spread over the display).
// FullRepaint repaints the whole display every present: the front end's budget per
// frame. OneDirtyRect repaints one 16 x 16 rectangle. Goal: OneDirtyRect takes at
// most 10 % of FullRepaint (entries whose rectangle misses it are passed over).
#include <benchmark/benchmark.h>

#include <memory>

#include "opal3d/bitmap_font.h"
#include "opal3d/inventory.h"
#include "opal3d/names.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "opal3d/sprite.h"
#include "platform/log.h"
#include "render/screen_image_store.h"
#include "software/driver.h"

namespace {

using namespace opal3d;

render::ScreenImageStore& Store() {
  static render::ScreenImageStore* store = [] {
    platform::SetLogQuiet(true);
    OddiDevice* device = nullptr;
    oddisw::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
    tDisplayParams params;
    params.setup = OddiDisplaySetup{640, 480, 16, 1, 0, 0, 0, 0};
    InitRenderDriverWith(device, params);
    InitInventory();

    // A font of 16 x 16 cells of 8 x 16, every glyph 7 wide, and a 32 x 32 sprite.
    tGlyphCell glyphs[256];
    for (int c = 0; c < 256; ++c) glyphs[c] = {(c % 16) * 8, (c / 16) * 16, 7};
    tTrueColourImage picture;
    picture.Allocate(128, 256);
    picture.Fill(0xFFFFFFFF);
    auto* font = new tBitmapFont(&picture, glyphs, 16, nullptr, 640, 480, nullptr);
    font->SetName("benchfont");
    g_Inventory.Store(g_Inventory.CreateSection("INVFNT"), font, 1);
    tTrueColourImage sprite_picture;
    sprite_picture.Allocate(32, 32);
    sprite_picture.Fill(0xFF336699);
    auto* sprite = new tSprite(sprite_picture, nullptr, 640, 480, nullptr);
    sprite->SetName("benchsprite");
    g_Inventory.Store(g_Inventory.CreateSection("INVSPR"), sprite, 1);

    auto* s = new render::ScreenImageStore(render::ScreenImageStore::kRendererCapacity);
    const std::uint32_t colours[4] = {0xFF204060, 0xFF406080, 0xFF6080A0, 0xFF80A0C0};
    for (std::uint32_t i = 0; i < 512; ++i) {
      const float x = static_cast<float>(i % 16) / 16.0f, y = static_cast<float>(i / 16) / 32.0f;
      switch (i % 3) {
        case 0:
          s->DrawText(x, y, "Glacier Cup Hockey 1", NameToUid("benchfont"), 0xFFFFFFFF, i);
          break;
        case 1:
          s->DrawQuad(x, y, 1.0f / 16, 1.0f / 32, colours, i);
          break;
        default:
          s->DrawImage(x, y, 0.0f, 0.0f, NameToUid("benchsprite"), colours, i);
          break;
      }
    }
    return s;
  }();
  return *store;
}

void Present(render::ScreenImageStore& store) {
  BeginFrame();
  GetRenderContext()->BeginScene();
  store.Present();
  GetRenderContext()->EndScene();
  EndFrame(0);
}

void FullRepaint(benchmark::State& state) {
  render::ScreenImageStore& store = Store();
  for (auto _ : state) {
    store.dirty().MarkAll();
    Present(store);
  }
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond);

void OneDirtyRect(benchmark::State& state) {
  render::ScreenImageStore& store = Store();
  Present(store);
  Present(store);
  for (auto _ : state) {
    store.MarkDirty(300.0f / 640, 200.0f / 480, 316.0f / 640, 216.0f / 480);
    Present(store);
  }
}
BENCHMARK(OneDirtyRect)->Unit(benchmark::kMillisecond);

}  // namespace
