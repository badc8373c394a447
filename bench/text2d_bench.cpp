// Screen text and sprites on the recording driver with its logging off.
// DrawString: a 64-byte string, as glyphs/s. Goal: at most 1.5x the time of
// ScreenQuadsDirect, which submits the same 64 quads prebuilt, as DrawString
// does, in one batch (four streams and one draw) straight to the render context:
// the difference is the font's own work of placing, clipping and batching glyphs.
// ImageFontPaint (a 12-letter name into a 512 x 256 picture) and SpriteBuild (a
// 640 x 480 picture cut into tiles and made into textures) have no goals.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "o3dtool/recorder_engine.h"
#include "opal3d/bitmap_font.h"
#include "opal3d/image_font.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "opal3d/sprite.h"
#include "platform/log.h"
#include "recorder/recorder.h"

namespace {

using namespace opal3d;

void StartEngine() {
  static const bool started = [] {
    platform::SetLogQuiet(true);
    o3dtool::StartEngineOnRecorder(256);
    return true;
  }();
  (void)started;
}

// 16 x 16 cells of 8 x 16 in a 128 x 256 picture; every glyph 7 wide.
void Grid(tGlyphCell* glyphs) {
  for (int c = 0; c < 256; ++c) glyphs[c] = {(c % 16) * 8, (c / 16) * 16, 7};
}

const char kText[] = "The quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHI";
static_assert(sizeof kText == 65);

void DrawString(benchmark::State& state) {
  StartEngine();
  tGlyphCell glyphs[256];
  Grid(glyphs);
  tTrueColourImage picture;
  picture.Allocate(128, 256);
  picture.Fill(0xFFFFFFFF);
  tBitmapFont font(&picture, glyphs, 16, nullptr, 640, 480, nullptr);
  GetScreenMatrixStack()->Translate(20, 30, 0);
  for (auto _ : state) font.DrawString(kText);
  ResetScreenState2D();
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(DrawString);

void ScreenQuadsDirect(benchmark::State& state) {
  StartEngine();
  tMaterial material;
  constexpr int kQuads = 64;
  std::vector<Vec3> positions;
  std::vector<Vec2> uv;
  std::vector<uint32_t> colours(4 * kQuads, 0xFFFFFFFF);
  for (int i = 0; i < kQuads; ++i) {
    const float x = 20.0f + 7.0f * static_cast<float>(i);
    positions.insert(positions.end(), {{x, 30, 1}, {x + 7, 30, 1}, {x + 7, 46, 1}, {x, 46, 1}});
    uv.insert(uv.end(), {{0, 0}, {0.05f, 0}, {0.05f, 0.06f}, {0, 0.06f}});
  }
  OddiRenderContext* rc = GetRenderContext();
  for (auto _ : state) {
    rc->SetStream(kOddiStreamPosition, positions.data(), 12, 4 * kQuads);
    rc->SetStream(kOddiStreamUV, uv.data(), 8, 4 * kQuads);
    rc->SetStream(kOddiStreamNormal, nullptr, 0, 0);
    rc->SetStream(kOddiStreamColour, colours.data(), 4, 4 * kQuads);
    rc->DrawScreenQuads(material.GetShader(), kOddiPrimQuads, kQuads);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(ScreenQuadsDirect);

void ImageFontPaint(benchmark::State& state) {
  tGlyphCell glyphs[256];
  Grid(glyphs);
  auto* picture = new tPalettizedImage;
  picture->Allocate(128, 256);
  picture->Fill(1);
  picture->keyEnabled = 1;
  tImageFont font(picture, glyphs, 16, nullptr, 640, 480);
  tPalettizedImage target;
  target.Allocate(512, 256);
  target.Fill(0);
  for (auto _ : state) {
    font.DrawStringCentred(&target, 256, 40, "MACKINTOSHES");
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 12);
}
BENCHMARK(ImageFontPaint);

void SpriteBuild(benchmark::State& state) {
  StartEngine();
  tTrueColourImage picture;
  picture.Allocate(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) picture.SetPixel(x, y, 0xFF000000u | uint32_t(x * 3 + y));
  for (auto _ : state) {
    tSprite sprite(picture, nullptr, 640, 480, nullptr);
    benchmark::DoNotOptimize(sprite.GetTileCount());
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(SpriteBuild);

}  // namespace
