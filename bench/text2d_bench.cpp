// Screen text and sprites on the recording driver with its logging off.
// DrawString: a 64-byte string, as glyphs/s. Goal: at most 1.5x the time of
// ScreenQuadsDirect, which submits 64 prebuilt screen quads (streams and draw)
// straight to the render context.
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
  std::vector<tScreenQuad> quads(64);
  for (size_t i = 0; i < quads.size(); ++i) {
    const float x = 20.0f + 7.0f * static_cast<float>(i);
    tScreenQuad& q = quads[i];
    q.position[0] = {x, 30, 1};
    q.position[1] = {x + 7, 30, 1};
    q.position[2] = {x + 7, 46, 1};
    q.position[3] = {x, 46, 1};
    q.uv[0] = {0, 0};
    q.uv[1] = {0.05f, 0};
    q.uv[2] = {0.05f, 0.06f};
    q.uv[3] = {0, 0.06f};
  }
  OddiRenderContext* rc = GetRenderContext();
  for (auto _ : state) {
    for (tScreenQuad& q : quads) {
      rc->SetStream(kOddiStreamPosition, q.position, 12, 4);
      rc->SetStream(kOddiStreamUV, q.uv, 8, 4);
      rc->SetStream(kOddiStreamNormal, nullptr, 0, 0);
      rc->SetStream(kOddiStreamColour, q.colour, 4, 4);
      rc->DrawScreenQuads(material.GetShader(), kOddiPrimQuads, 1);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 64);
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
