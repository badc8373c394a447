// The software driver as a whole: loading by name, its records, textures,
// surfaces, escapes and presenting through gamma.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame.h"
#include "opal3d/camera.h"
#include "opal3d/render_state.h"
#include "platform/driver_library.h"
#include "platform/log.h"
#include "software/driver.h"

using oddi_test::Frame;
using oddi_test::Near;

namespace {

// A device of the driver linked into the tests, at kind 1.
OddiDevice* SoftwareDevice() {
  // A value left in the environment by the shell or by another test could change the kind the
  // device reports, so it is removed before Create runs.
  unsetenv("GLACIER_ODDI_KIND");
  OddiDevice* device = nullptr;
  oddisw::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  return device;
}

}  // namespace

// Goes through the shared library as a loader would, while most other tests here call the copy of
// the driver linked into the test program.
TEST(SoftwareDriver, LoadsByBothNamesAndExportsOnlyTheEntryPoint) {
  platform::DriverLibrary lib;
  ASSERT_TRUE(lib.Open("oddi/oddisftd")) << lib.LastError();
  EXPECT_NE(lib.Symbol("oddiCreate"), nullptr);
  // The mangled C++ name of oddisw::Create must stay hidden in the library, although the linked-in
  // tests call that function directly.
  EXPECT_EQ(lib.Symbol("_ZN6oddisw6CreateEiiPP10OddiDevice"), nullptr);
  auto create = reinterpret_cast<OddiCreateFn>(lib.Symbol("oddiCreate"));
  OddiDevice* device = nullptr;
  // A version one above the header's has to be refused with its own code and leave the out pointer
  // null, so a caller can test either.
  EXPECT_EQ(create(ODDI_VERSION + 1, ODDI_SUBVERSION, &device), kOddiCreateBadVersion);
  EXPECT_EQ(device, nullptr);
  ASSERT_EQ(create(ODDI_VERSION, ODDI_SUBVERSION, &device), kOddiCreateOk);
  const OddiDeviceInfo* info = nullptr;
  device->GetInfo(&info);
  EXPECT_EQ(info->kind, kOddiKindSoftware);
  EXPECT_EQ(info->caps, kOddiCapMipMaps);
  const OddiDisplayDesc* displays = nullptr;
  ASSERT_EQ(device->EnumDisplays(&displays), 1);
  EXPECT_STREQ(displays[0].name, "Software rasteriser");
  EXPECT_EQ(displays[0].primary, 1u);
  // With one display listed, index 1 is the first one out of range. It and a null display both
  // answer null instead of an object.
  EXPECT_EQ(device->OpenDisplay(1), nullptr);
  EXPECT_EQ(device->NewRenderContext(nullptr), nullptr);
  device->Release();
}

TEST(SoftwareDriver, KindFollowsTheEnvironmentOnlyForOneAndFour) {
  // Null stands for an unset variable. The value has to match as a whole: "44" begins with a 4 but
  // still gives kind 1, as do "2" and the empty string.
  const std::pair<const char*, uint32_t> cases[] = {{nullptr, 1}, {"1", 1}, {"4", 4}, {"2", 1}, {"44", 1}, {"", 1}};
  for (const auto& [value, kind] : cases) {
    if (value) setenv("GLACIER_ODDI_KIND", value, 1);
    else unsetenv("GLACIER_ODDI_KIND");
    OddiDevice* device = nullptr;
    ASSERT_EQ(oddisw::Create(ODDI_VERSION, ODDI_SUBVERSION, &device), kOddiCreateOk);
    const OddiDeviceInfo* info = nullptr;
    device->GetInfo(&info);
    EXPECT_EQ(info->kind, kind) << (value ? value : "(unset)");
    EXPECT_EQ(info->caps, kOddiCapMipMaps);
    device->Release();
  }
  // The last case leaves the variable set to an empty string, so it is removed again for whatever
  // runs next in this process.
  unsetenv("GLACIER_ODDI_KIND");
}

TEST(SoftwareDriver, EveryModeIsOfferedAtSixteenAndThirtyTwoBits) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();  // the desktop's modes join in
  OddiDevice* device = nullptr;
  oddisw::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  const OddiDisplayDesc* d = nullptr;
  device->EnumDisplays(&d);
  // Sizes are gathered in one set per depth, so the order of the mode list and repeated entries do
  // not affect the comparison.
  std::set<std::pair<uint32_t, uint32_t>> at16, at32;
  for (uint32_t i = 0; i < d->modeCount; ++i) {
    const OddiMode& m = d->modes[i];
    ASSERT_TRUE(m.bitsPerPixel == 16 || m.bitsPerPixel == 32);
    (m.bitsPerPixel == 16 ? at16 : at32).insert({m.width, m.height});
  }
  // Equal sets mean that no size is offered at one depth and missing at the other.
  EXPECT_EQ(at16, at32);
  for (auto size : {std::pair<uint32_t, uint32_t>{640, 480}, {800, 600}, {1024, 768}}) EXPECT_TRUE(at16.count(size));
  SDL_DisplayMode desktop;
  // When SDL cannot report a desktop mode there is nothing to compare with, and the check is
  // skipped instead of failing.
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    EXPECT_TRUE(at16.count({uint32_t(desktop.w), uint32_t(desktop.h)}));
  }
  device->Release();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(SoftwareDriver, TextureCreationChecksSides) {
  Frame f{SoftwareDevice()};
  EXPECT_EQ(f.rc->GetMaxTextureSize(), 2048u);
  struct Case {
    uint32_t w, h, bits;
    uint32_t error;
  };
  // The size check wins over the power-of-two check for a zero side: 0x64 reports too large. 4096
  // and 0x80000000 are powers of two, so they can fail only for exceeding the 2048 limit, and the
  // last one does so even with a height of 1 and 8 bits.
  for (const Case& c : {Case{64, 32, 16, kOddiTexOk}, Case{100, 64, 16, kOddiTexNotPowerOfTwo},
                        Case{64, 3, 32, kOddiTexNotPowerOfTwo}, Case{4096, 64, 32, kOddiTexTooLarge},
                        Case{0, 64, 32, kOddiTexTooLarge}, Case{0x80000000u, 1, 8, kOddiTexTooLarge}}) {
    OddiTexture* t = f.device->NewTexture();
    EXPECT_EQ(t->Create(c.w, c.h, c.bits, 1, 0) != 0, c.error == kOddiTexOk) << c.w << "x" << c.h;
    EXPECT_EQ(t->GetLastError(), c.error) << c.w << "x" << c.h;
    // A texture whose Create failed still exists and must be released, but it has no level 0 to
    // lock.
    EXPECT_EQ(t->Lock(0) != nullptr, c.error == kOddiTexOk);
    t->Release();
  }
}

TEST(SoftwareDriver, LockInformationPerFormat) {
  Frame f{SoftwareDevice()};
  struct Case {
    uint32_t bits, alphaMode, format, bytes;
    uint8_t right[4], left[4];
  };
  // The shifts pack an 8-bit channel into a texel as (c >> right) << left, in the order R, G, B,
  // A. For ARGB1555 an alpha of 255 becomes 255 >> 7 = 1, then 1 << 15 = 0x8000. A right shift of
  // 8 drops the channel altogether, as for the alpha of RGB565 and all four channels of the
  // palette format.
  const Case cases[] = {
      {16, kOddiAlphaOpaque, kOddiFormatRGB565, 2, {3, 2, 3, 8}, {11, 5, 0, 0}},
      {16, kOddiAlphaKey, kOddiFormatARGB1555, 2, {3, 3, 3, 7}, {10, 5, 0, 15}},
      {16, kOddiAlphaFull, kOddiFormatARGB4444, 2, {4, 4, 4, 4}, {8, 4, 0, 12}},
      {32, kOddiAlphaFull, kOddiFormatARGB8888, 4, {0, 0, 0, 0}, {16, 8, 0, 24}},
      {8, kOddiAlphaKey, kOddiFormatPalette8, 1, {8, 8, 8, 8}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    OddiTexture* t = f.device->NewTexture();
    ASSERT_TRUE(t->Create(16, 8, c.bits, 1, c.alphaMode));
    EXPECT_EQ(t->GetPixelFormat(), c.format);
    EXPECT_EQ(t->GetAlphaMode(), c.alphaMode);
    ASSERT_NE(t->Lock(0), nullptr);
    const OddiLockInfo* info = nullptr;
    t->GetLockInfo(&info);
    EXPECT_EQ(info->format, c.format);
    // Rows of this 16-texel texture are packed without padding: 32 bytes at two bytes per texel,
    // 64 at four.
    EXPECT_EQ(info->pitch, 16 * c.bytes);
    EXPECT_EQ(info->bitsPerTexel, c.bytes * 8);
    EXPECT_EQ(0, std::memcmp(info->rightShift, c.right, 4)) << c.format;
    EXPECT_EQ(0, std::memcmp(info->leftShift, c.left, 4)) << c.format;
    t->Unlock(0);
    t->Release();
  }
}

TEST(SoftwareDriver, MipChainIsCappedAndLevelsHalve) {
  Frame f{SoftwareDevice()};
  OddiTexture* t = f.device->NewTexture();
  // Ten levels are asked for, but the longer side of 16 allows five: 16, 8, 4, 2, 1. The shorter
  // side reaches 1 at level 2 and stays there while the width goes on halving.
  ASSERT_TRUE(t->Create(16, 4, 32, 10, 0));
  ASSERT_EQ(t->GetMipLevels(), 5u);
  const uint32_t sizes[5][2] = {{16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
  for (uint32_t l = 0; l < 5; ++l) {
    ASSERT_NE(t->Lock(l), nullptr);
    const OddiLockInfo* info = nullptr;
    t->GetLockInfo(&info);
    EXPECT_EQ(info->level, l);
    EXPECT_EQ(info->width, sizes[l][0]);
    EXPECT_EQ(info->height, sizes[l][1]);
    t->Unlock(l);
  }
  // Levels count from 0, so 5 is the first index past the chain.
  EXPECT_EQ(t->Lock(5), nullptr);
  t->Release();
}

TEST(SoftwareDriver, PaletteAndSixteenBitTexelsDecode) {
  Frame f{SoftwareDevice()};
  f.rc->SetTextureBlend(kOddiTexBlendDecal);
  OddiTexture* pal = f.device->NewTexture();
  ASSERT_TRUE(pal->Create(1, 1, 8, 1, 0));
  static_cast<uint8_t*>(pal->Lock(0))[0] = 255;
  pal->Unlock(0);
  // Each entry but number 255 is blue, and the one texel holds index 255. A green pixel therefore
  // proves that the last usable entry was taken and that the 44 surplus ones did not disturb it.
  std::vector<uint32_t> entries(300, 0xFF0000FF);
  entries[255] = 0xFF00FF00;
  pal->SetPalette(300, entries.data());  // only the first 256 are taken
  OddiShader* s = f.Shader();
  s->SetTexture(pal);
  f.ScreenQuad(s, 0, 0, 32, 48, 1);
  OddiTexture* argb4 = f.device->NewTexture();
  ASSERT_TRUE(argb4->Create(1, 1, 16, 1, kOddiAlphaFull));
  const uint16_t texel = 0xF0F0;  // A 15, R 0, G 15, B 0
  std::memcpy(argb4->Lock(0), &texel, 2);
  argb4->Unlock(0);
  OddiShader* s2 = f.Shader();
  s2->SetTexture(argb4);
  // The two quads split the frame at x = 32, so the pixels read at x = 10 and x = 50 each belong
  // to one texture.
  f.ScreenQuad(s2, 32, 0, 64, 48, 1);
  f.Present();
  EXPECT_TRUE(Near(f.At(10, 10), 0, 255, 0));
  EXPECT_TRUE(Near(f.At(50, 10), 0, 255, 0));
  // Both textures were made through the device and not through the frame's helpers, so the frame's
  // destructor will not release them.
  pal->Release();
  argb4->Release();
}

TEST(SoftwareDriver, SurfacesAreRgb565AndPresentCopiesBackToFront) {
  Frame f{SoftwareDevice()};
  OddiSurfaceDesc d{};
  f.display->GetFrontSurface()->GetDesc(&d);
  EXPECT_EQ(d.width, Frame::kWidth);
  EXPECT_EQ(d.pitch, Frame::kWidth * 2);
  EXPECT_EQ(d.bitsPerPixel, 16u);
  EXPECT_EQ(d.format, uint32_t(kOddiFormatRGB565));
  f.ScreenQuad(f.Shader(0xFFFFFFFF), 0, 0, 8, 8, 1);
  f.ScreenQuad(f.Shader(0xFFFF0000), 8, 0, 16, 8, 1);
  // Raw reads the front surface, which still holds its old content because the quads went to the
  // back one.
  EXPECT_EQ(f.Raw(0, 0), 0);  // not presented yet
  f.Present();
  // The format record as the screenshot writer reads it, and its widening rule.
  EXPECT_EQ(d.mask[0], 0xF800u);
  EXPECT_EQ(d.mask[1], 0x07E0u);
  EXPECT_EQ(d.mask[2], 0x001Fu);
  EXPECT_EQ((std::vector<uint32_t>{d.rightShift[0], d.rightShift[1], d.rightShift[2]}),
            (std::vector<uint32_t>{11, 5, 0}));
  EXPECT_EQ((std::vector<uint32_t>{d.leftShift[0], d.leftShift[1], d.leftShift[2]}),
            (std::vector<uint32_t>{3, 2, 3}));
  // Follows the format record to turn a 565 pixel into ARGB. For 0x8410 red is 16: 16 << 3 = 0x80,
  // and the masked bits 0x8000 >> 13 = 4 fill the low end, giving 0x84. Green is 32: 32 << 2 =
  // 0x80 with 0x0400 >> 9 = 2 gives 0x82.
  auto widen = [&d](uint16_t p) {
    uint32_t out = 0xFF000000u;
    for (int k = 0; k < 3; ++k) {
      const uint32_t bits = p & d.mask[k];
      const uint32_t c = (bits >> d.rightShift[k]) << d.leftShift[k] | bits >> (d.rightShift[k] + 8 - 2 * d.leftShift[k]);
      out |= c << (16 - 8 * k);
    }
    return out;
  };
  EXPECT_EQ(f.Raw(0, 0), 0xFFFF);
  EXPECT_EQ(widen(f.Raw(0, 0)), 0xFFFFFFFFu);
  EXPECT_EQ(f.Raw(8, 0), 0xF800);
  EXPECT_EQ(widen(f.Raw(8, 0)), 0xFFFF0000u);
  EXPECT_EQ(widen(0x8410), 0xFF848284u);  // 16, 32, 16: the top bits repeated below
  // An unsupported depth of 24, a zero width and a width of 1 << 20 must each give null instead of
  // a surface.
  EXPECT_EQ(f.display->CreateSurface(16, 16, 24, 0, 0), nullptr);
  EXPECT_EQ(f.display->CreateSurface(0, 16, 16, 0, 0), nullptr);
  EXPECT_EQ(f.display->CreateSurface(1u << 20, 16, 32, 0, 0), nullptr);
  // Asked for at 32 bits, yet read below as 16-bit pixels: the surface keeps the RGB565 layout
  // whatever depth is requested here.
  OddiSurface* copy = f.display->CreateSurface(32, 24, 32, 0, 0);
  ASSERT_NE(copy, nullptr);
  // A scaled copy with both rectangles reaching outside their surfaces.
  const OddiRect src{-16, 0, 32, 16}, dst{-8, 0, 16, 8};
  // The source is 48 wide and the target 24, so one target column steps two source columns: source
  // x = -16 + 2 * (x + 8). Columns 0, 4 and 12 read source columns 0, 8 and 24, which are white,
  // red and black. Clipping must not shift this mapping, or the red quad would land elsewhere.
  EXPECT_TRUE(copy->CopyScaled(f.display->GetFrontSurface(), &src, &dst));
  const auto* px = static_cast<const uint16_t*>(copy->Lock());
  EXPECT_EQ(px[0], 0xFFFF);  // source column 0 lands on column 0
  EXPECT_EQ(px[4], 0xF800);  // source column 8
  EXPECT_EQ(px[12], 0);
  copy->Unlock();
  // The far rectangle lies wholly outside the 64x48 frame, so nothing is left to draw and the call
  // reports failure.
  const OddiRect whole{0, 0, 32, 24}, far{1000, 1000, 2000, 2000};
  EXPECT_FALSE(f.display->DrawSurface(copy, &whole, &far, 0));
  copy->Release();
}

TEST(SoftwareDriver, ConsoleValuesOutOfRangeChangeNothing) {
  Frame f{SoftwareDevice()};
  f.rc->SetFillMode(3);
  f.rc->SetCullMode(7);
  f.rc->SetTextureBlend(6);
  f.rc->SetTextureAddress(3);
  f.rc->SetFilter(5);
  // The expected values are the ones a new frame starts with, so each rejected setter must have
  // left its state alone instead of clamping the number.
  EXPECT_EQ(f.rc->GetFillMode(), 0u);
  EXPECT_EQ(f.rc->GetCullMode(), 0u);
  EXPECT_EQ(f.rc->GetTextureBlend(), uint32_t(kOddiTexBlendModulate));
  EXPECT_EQ(f.rc->GetTextureAddress(), 0u);
  EXPECT_EQ(f.rc->GetFilter(), 0u);
  OddiShader* s = f.Shader();
  s->SetBlendFactors(6, 7);
  // The pair is taken or refused as a whole: a source factor of 11 is out of range, so the target
  // factor of 1 is dropped with it and 6 and 7 remain.
  s->SetBlendFactors(11, 1);
  uint32_t src = 0, dst = 0;
  s->GetBlendFactors(&src, &dst);
  EXPECT_EQ(src, 6u);
  EXPECT_EQ(dst, 7u);
  s->SetShaderOption(16, 1);
  EXPECT_EQ(s->GetShaderOption(16), 1u);  // stored and reported back
  f.rc->EnableState(kOddiStateSort | kOddiStateStats, 1);
  EXPECT_EQ(f.rc->IsStateEnabled(kOddiStateSort), 1u);
  EXPECT_EQ(f.rc->GetLightCount(), 5u);
  // With five lights the valid indices are 0 to 4. Enabling light 9 is ignored, and asking about
  // it answers 0.
  f.rc->EnableLight(9, 1);
  EXPECT_EQ(f.rc->IsLightEnabled(9), 0u);
}

TEST(SoftwareDriver, EscapesAnswerTheirCodes) {
  Frame f{SoftwareDevice()};
  // Each pair is a code and the answer expected for a zero argument. The gamma and palette codes
  // answer 0 here because they need the pointer form used below, and an unknown code answers 0 as
  // well.
  const std::pair<uint32_t, intptr_t> cases[] = {
      {kOddiEscIndexBase, 1}, {kOddiEscFrame, 1}, {0x100F, 1}, {kOddiEscMmx, 1}, {kOddiEscScreenStore, 1},
      {0x2012, 1},           {0x2022, 1},        {0x2003, 0}, {kOddiEscSkin, 0}, {kOddiEscGamma, 0},
      {kOddiEscPaletteTexture, 0}, {0x7777, 0}};
  for (const auto& [code, answer] : cases) EXPECT_EQ(f.rc->Escape(code, 0), answer) << std::hex << code;
  OddiTexture* t = f.device->NewTexture();
  int unknown = 0;
  EXPECT_EQ(f.rc->EscapeWithPointer(kOddiEscPaletteTexture, t), 1);
  // The address of a plain int is not a texture of this driver, so the answer must be 0. The
  // pointer has to be recognised by its value, since what it points at cannot be relied on; the
  // same holds for the released texture below.
  EXPECT_EQ(f.rc->EscapeWithPointer(kOddiEscPaletteTexture, &unknown), 0);
  t->Release();
  EXPECT_EQ(f.rc->EscapeWithPointer(kOddiEscPaletteTexture, t), 0);  // no longer live
  EXPECT_EQ(f.rc->EscapeWithPointer(kOddiEscGamma, nullptr), 0);
}

TEST(SoftwareDriver, GammaChangesTheWindowButNeverTheSurfaces) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("gamma", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    Frame f{SoftwareDevice()};
    // The frame's constructor opened the display without a window. It is opened again on the
    // hidden one, and the setup is repeated for it before anything is drawn.
    f.display->Open(window);
    OddiDisplaySetup setup{Frame::kWidth, Frame::kHeight, 16, 1, 0, 0, 0, 0};
    f.display->Setup(&setup);
    f.Clear(0xFF808080);
    auto* display = static_cast<oddisw::Display*>(f.display);
    std::vector<uint32_t> plain, bright;
    f.Present();
    ASSERT_TRUE(display->ReadWindowPixels(&plain)) << SDL_GetError();
    // The stored 565 pixel is kept to show that gamma is applied on the way to the window, not
    // written into the surface.
    const uint16_t before = f.Raw(32, 24);
    const float gamma[3] = {2.0f, 2.0f, 9.0f};  // blue clamped to 3
    EXPECT_EQ(f.rc->EscapeWithPointer(kOddiEscGamma, gamma), 1);
    f.Present();
    ASSERT_TRUE(display->ReadWindowPixels(&bright));
    EXPECT_EQ(f.Raw(32, 24), before);
    ASSERT_EQ(plain.size(), bright.size());
    // For a 64x48 window there are 3072 pixels. Half of that is 1536, the start of row 24, and 32
    // more reaches column 32, the same pixel Raw reads.
    const size_t centre = plain.size() / 2 + 32;
    const uint32_t p = plain[centre], b = bright[centre];
    // The clear colour 0x80 has 16 in its five red bits, which widens to 0x84, or 132, not back to
    // 128.
    EXPECT_NEAR(int((p >> 16) & 0xFF), 0x84, 3);
    EXPECT_NEAR(int((b >> 16) & 0xFF), 182, 3);   // 255 * (132/255)^(1/2)
    EXPECT_NEAR(int(b & 0xFF), 205, 3);           // 255 * (132/255)^(1/3)
  }
  // The inner scope has ended, so the frame and the display opened on this window are gone before
  // the window is destroyed.
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(SoftwareDriver, EngineDrawsThroughTheLoaderAndTheRenderStateStack) {
  using namespace opal3d;
  platform::SetLogQuiet(true);
  tDisplayParams params;
  params.driver = "oddi/oddisftd";
  params.setup = OddiDisplaySetup{640, 480, 16, 1, 0, 0, 0, 0};
  InitRenderDriver(params);
  ASSERT_TRUE(IsRenderDriverReady());
  EXPECT_EQ(GetScreenWidth(), 640u);
  tMatrixCamera camera;
  // The angles are used as full extents at depth 1: half of 0.8 times z = 10 puts the right edge
  // at x = 4, and half of 0.6 puts the top at y = 3.
  camera.SetFieldOfView(0.8f, 0.6f);
  camera.Update();
  tViewport viewport;
  viewport.SetRect(0, 0, 1, 1);
  viewport.SetCamera(&camera);
  viewport.SetClearColour(0xFF000000);
  OddiRenderContext* rc = GetRenderContext();
  OddiShader* shader = GetRenderDevice()->NewShader();
  rc->EnableState(kOddiStateClears, 1);
  BeginFrame();
  viewport.Render();
  LoadCameraMatrix(*camera.GetViewMatrix());
  // From x/z = 0 to x/z = fovH/2 at z = 10: the right half of the screen.
  const float pos[12] = {0, 1, 10, 4, 1, 10, 4, -1, 10, 0, -1, 10};
  const uint32_t idx[4] = {0, 1, 2, 3};
  // Positions are four records of 12 bytes, three floats each. The index stream is one record of
  // 16 bytes, the four corner numbers of a single quad.
  rc->SetStream(kOddiStreamPosition, pos, 12, 4);
  rc->SetStream(kOddiStreamPositionIndex, idx, 16, 1);
  rc->SetCullMode(kOddiCullNone);
  rc->DrawPrimitives(shader, kOddiPrimQuads, 1);
  EndScene();
  EndFrame(1);
  OddiSurface* front = GetRenderDisplay()->GetFrontSurface();
  const auto* px = static_cast<const uint16_t*>(front->Lock());
  // Row 240 crosses the middle of the quad. Column 320 is the first one to the right of the centre
  // and must be filled, while 319 must stay black, which pins the edge to the exact pixel.
  EXPECT_EQ(px[240 * 640 + 639], 0xFFFF);
  EXPECT_EQ(px[240 * 640 + 320], 0xFFFF);
  EXPECT_EQ(px[240 * 640 + 319], 0);
  front->Unlock();

  // Light 0 travels along +z in the world onto a mode-2 quad facing the camera at
  // z = 10; the quad's world matrix then turns it 60 degrees about y, and the
  // stack hands the driver the light in the quad's own space: cos 60 of the light.
  const uint32_t noAmbient = 0xFF000000;
  // Black ambient leaves light 0 as the one source of brightness, so the red value read back
  // measures the angle alone.
  rc->SetAmbient(&noAmbient);
  rc->EnableState(kOddiStateLighting, 1);
  rc->EnableLight(0, 1);
  rc->SetLightColour(0, 0xFFFFFFFF);
  SetLightVector(0, Vec3{0, 0, 1});
  shader->SetShaderMode(2);
  const float square[12] = {-2, 2, 0, 2, 2, 0, 2, -2, 0, -2, -2, 0};
  const float normals[12] = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
  // Draws one whole frame with the square turned by the given angle and returns the red of the
  // centre pixel. A full turn is 0x10000, so 0x10000 / 6 = 10922 is 60 degrees.
  auto litCentre = [&](uint16_t turn) {
    BeginFrame();
    viewport.Render();
    LoadCameraMatrix(*camera.GetViewMatrix());
    ApplyLights();
    PushMatrix();
    // The square is built around its own origin, so moving first and turning second spins it in
    // place at z = 10. In the other order it would swing away from the centre pixel.
    Translate(0, 0, 10);
    RotateY(turn);
    rc->SetStream(kOddiStreamPosition, square, 12, 4);
    rc->SetStream(kOddiStreamNormal, normals, 12, 4);
    rc->SetStream(kOddiStreamPositionIndex, idx, 16, 1);
    rc->DrawPrimitives(shader, kOddiPrimQuads, 1);
    PopMatrix();
    EndScene();
    EndFrame(1);
    const auto* p = static_cast<const uint16_t*>(front->Lock());
    // Five bits of red are scaled to 0..255: 31 gives 255 and 30 gives 246, so a result above 245
    // accepts the top two steps. Around 128 the steps 15 and 16 give 123 and 131, both within 10.
    const int red = (p[240 * 640 + 320] >> 11) * 255 / 31;
    front->Unlock();
    return red;
  };
  EXPECT_GT(litCentre(0), 245);
  EXPECT_NEAR(litCentre(0x10000 / 6), 128, 10);
  // Turning 60 degrees the other way must give the same half brightness, since the cosine does not
  // depend on the sign.
  EXPECT_NEAR(litCentre(0x10000 - 0x10000 / 6), 128, 10);
  // The normals live in a local array, so the stream is detached while that array still exists,
  // and the shader is released before the driver it came from shuts down.
  rc->SetStream(kOddiStreamNormal, nullptr, 0, 0);
  shader->Release();
  ShutdownRenderDriver();
  platform::SetLogQuiet(false);
}
