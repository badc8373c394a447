// The OpenGL driver as a whole: its records, the texture limit, surfaces read
// back from GL, the shader's dither against the software driver's, and the
// window: gamma on the presented pixels only, and switching drivers on one window.
#include <EGL/egl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame.h"
#include "opengl/driver.h"
#include "platform/driver_library.h"
#include "software/driver.h"

using oddi_test::Frame;
using oddi_test::Near;

namespace {

OddiDevice* GlDevice() {
  OddiDevice* device = nullptr;
  oddigl::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  return device;
}

OddiDevice* SoftwareDevice() {
  OddiDevice* device = nullptr;
  oddisw::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  return device;
}

bool RequireGl() {
  const char* v = std::getenv("GLACIER_REQUIRE_GL");
  return v && std::string(v) == "1";
}

#define SKIP_WITHOUT_CONTEXT(frame)                                          \
  do {                                                                       \
    if (!(frame).rc) {                                                       \
      if (RequireGl()) FAIL() << "no OpenGL context (GLACIER_REQUIRE_GL=1)"; \
      GTEST_SKIP() << "no OpenGL 3.3 context through EGL on this machine";   \
    }                                                                        \
  } while (0)

// Sets an environment variable for the scope and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace

TEST(GLDriver, CreationAndEnumerationOpenNoWindowAndNoContext) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  platform::DriverLibrary lib;
  ASSERT_TRUE(lib.Open("oddi\\oddiglr")) << lib.LastError();
  EXPECT_EQ(lib.Symbol("_ZN7oddigl6CreateEiiPP10OddiDevice"), nullptr);
  auto create = reinterpret_cast<OddiCreateFn>(lib.Symbol("oddiCreate"));
  ASSERT_NE(create, nullptr);
  OddiDevice* device = nullptr;
  EXPECT_EQ(create(ODDI_VERSION, ODDI_SUBVERSION + 1, &device), kOddiCreateBadVersion);
  ASSERT_EQ(create(ODDI_VERSION, ODDI_SUBVERSION, &device), kOddiCreateOk);
  const OddiDeviceInfo* info = nullptr;
  device->GetInfo(&info);
  EXPECT_EQ(info->kind, kOddiKindOpenGL);
  EXPECT_EQ(info->caps, kOddiCapMipMaps);
  const OddiDisplayDesc* d = nullptr;
  ASSERT_EQ(device->EnumDisplays(&d), 1);
  std::set<std::pair<uint32_t, uint32_t>> at16, at32;
  for (uint32_t i = 0; i < d->modeCount; ++i)
    (d->modes[i].bitsPerPixel == 16 ? at16 : at32).insert({d->modes[i].width, d->modes[i].height});
  EXPECT_EQ(at16, at32);
  for (auto size : {std::pair<uint32_t, uint32_t>{640, 480}, {800, 600}, {1024, 768}}) EXPECT_TRUE(at16.count(size));
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_EQ(device->NewRenderContext(nullptr), nullptr);
  device->Release();
}

TEST(GLDriver, TextureSidesArePowersOfTwoWithinThePowerOfTwoLimit) {
  // GL's own limit need not be a power of two; the driver answers the one below.
  const std::pair<int, uint32_t> limits[] = {{16384, 2048}, {2048, 2048}, {3000, 2048}, {1500, 1024}, {1, 1}, {0, 1}};
  for (auto [gl, side] : limits) EXPECT_EQ(oddigl::PowerOfTwoTextureLimit(gl), side) << gl;

  Frame f{GlDevice()};
  SKIP_WITHOUT_CONTEXT(f);
  const uint32_t max = f.rc->GetMaxTextureSize();
  EXPECT_EQ(max & (max - 1), 0u);
  EXPECT_LE(max, 2048u);
  struct Case {
    uint32_t w, h, error;
  };
  const Case cases[] = {
      {64, 32, kOddiTexOk}, {48, 32, kOddiTexNotPowerOfTwo}, {0, 32, kOddiTexTooLarge}, {max * 2, 4, kOddiTexTooLarge}};
  for (const Case& c : cases) {
    OddiTexture* t = f.device->NewTexture();
    EXPECT_EQ(t->Create(c.w, c.h, 32, 1, kOddiAlphaOpaque) != 0, c.error == kOddiTexOk) << c.w << "x" << c.h;
    EXPECT_EQ(t->GetLastError(), c.error) << c.w << "x" << c.h;
    t->Release();
  }
}

TEST(GLDriver, OnlyDebugBuildsLogTheContextsOwnMessages) {
  oddigl::Gpu gpu;
  if (!gpu.Open(nullptr, 64, 48)) {
    if (RequireGl()) FAIL() << "no OpenGL context (GLACIER_REQUIRE_GL=1)";
    GTEST_SKIP() << "no OpenGL 3.3 context through EGL on this machine";
  }
#ifdef NDEBUG
  EXPECT_FALSE(gpu.debugOutput());
  EXPECT_EQ(gpu.gl().DebugMessageCallback, nullptr);
#else
  ASSERT_TRUE(gpu.debugOutput());
  testing::internal::CaptureStderr();
  gpu.gl().DebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 7, GL_DEBUG_SEVERITY_HIGH, -1,
                              "marker seven");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("oddiglr: GL debug message 7"), std::string::npos) << log;
  EXPECT_NE(log.find("marker seven"), std::string::npos) << log;
#endif
}

TEST(GLDriver, SurfacesReadBackTopDownAndTheDrawSurfaceTakesWritesBack) {
  Frame f{GlDevice()};
  SKIP_WITHOUT_CONTEXT(f);
  f.ScreenQuad(f.Shader(0xFFFF0000), 0, 0, 64, 12, 1.0f);  // the top quarter red
  OddiSurface* draw = f.display->GetDrawSurface();
  OddiSurfaceDesc d{};
  draw->GetDesc(&d);
  EXPECT_EQ(d.format, uint32_t(kOddiFormatRGB565));
  EXPECT_EQ(d.pitch, 128u);
  // Read with the format record's widening: 0xFFFF is white, 0xF800 full red.
  EXPECT_EQ(d.mask[0], 0xF800u);
  EXPECT_EQ(d.leftShift[0], 3u);
  auto* rows = static_cast<uint16_t*>(draw->Lock());
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows[0], 0xF800);
  EXPECT_EQ(rows[size_t(47) * 64], 0);
  rows[size_t(47) * 64 + 63] = 0xFFFF;  // written into the frame being drawn
  draw->Unlock();
  f.Present();
  EXPECT_TRUE(Near(f.At(0, 0), 255, 0, 0, 0));
  EXPECT_TRUE(Near(f.At(63, 47), 255, 255, 255, 0));
  EXPECT_TRUE(Near(f.At(10, 30), 0, 0, 0, 0));

  // A memory surface copied scaled into the frame, and the frame into it.
  OddiSurface* s = f.display->CreateSurface(2, 2, 16, 0, 0);
  ASSERT_NE(s, nullptr);
  auto* p = static_cast<uint16_t*>(s->Lock());
  p[0] = 0x001F, p[1] = 0x07E0, p[2] = 0xF800, p[3] = 0xFFFF;
  s->Unlock();
  const OddiRect whole{0, 0, 2, 2}, target{32, 24, 64, 48};
  EXPECT_EQ(f.display->DrawSurface(s, &whole, &target, 0), 1);
  f.Present();
  EXPECT_TRUE(Near(f.At(32, 24), 0, 0, 255, 0));
  EXPECT_TRUE(Near(f.At(63, 24), 0, 255, 0, 0));
  EXPECT_TRUE(Near(f.At(32, 47), 255, 0, 0, 0));
  const OddiRect top{0, 0, 64, 24};  // rows 6 and 18 of the frame land in the copy
  EXPECT_EQ(s->CopyScaled(f.display->GetFrontSurface(), &top, nullptr), 1);
  p = static_cast<uint16_t*>(s->Lock());
  EXPECT_EQ(p[0], 0xF800);
  EXPECT_EQ(p[2], 0);
  s->Unlock();
  s->Release();
  EXPECT_EQ(f.display->CreateSurface(0, 4, 16, 0, 0), nullptr);
}

TEST(GLDriver, DitherMatchesTheSoftwareDriverOnAFlatGradient) {
  // A left-to-right grey ramp, dithered: each driver's frame holds the same 565
  // values but where the interpolated colour lies within rounding of a step.
  auto draw = [](Frame& f) {
    f.rc->EnableState(kOddiStateDither, 1);
    const uint32_t colours[4] = {0xFF000000, 0xFF404040, 0xFF404040, 0xFF000000};
    f.ScreenQuad(f.Shader(), 0, 0, 64, 48, 1.0f, colours);
    f.Present();
    std::vector<uint16_t> raw;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) raw.push_back(f.Raw(x, y));
    return raw;
  };
  Frame gl{GlDevice()};
  SKIP_WITHOUT_CONTEXT(gl);
  Frame sw{SoftwareDevice()};
  const std::vector<uint16_t> a = draw(gl), b = draw(sw);
  int differing = 0, levels = 0;
  std::set<uint16_t> seen;
  for (size_t i = 0; i < a.size(); ++i) {
    seen.insert(b[i]);
    if (a[i] == b[i]) continue;
    ++differing;
    const int dr = std::abs(int(a[i] >> 11) - int(b[i] >> 11)),
              dg = std::abs(int((a[i] >> 5) & 63) - int((b[i] >> 5) & 63));
    EXPECT_LE(std::max(dr, dg), 1) << "pixel " << i;
  }
  levels = int(seen.size());
  EXPECT_GT(levels, 8);  // the ramp really is dithered over several steps
  EXPECT_LE(differing, int(a.size() / 50)) << differing << " of " << a.size() << " pixels differ";
}

// The window tests open a real (hidden) SDL window on SDL's offscreen video
// driver, which makes GL contexts through EGL without any display server.
class GLDriverWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    video_ = true;
    window_ = SDL_CreateWindow("gl", 0, 0, 64, 48, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!window_) {
      if (RequireGl()) FAIL() << "no OpenGL window: " << SDL_GetError();
      GTEST_SKIP() << "no OpenGL window: " << SDL_GetError();
    }
  }
  void TearDown() override {
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Opens a device's display on the window at 64x48 with a context; null rc when none.
  static void OpenOn(Frame& f, SDL_Window* window) {
    if (f.rc) f.rc->Release();
    f.rc = nullptr;
    if (!f.display->Open(window)) return;
    OddiDisplaySetup setup{Frame::kWidth, Frame::kHeight, 16, 1, 0, 0, 0, 0};
    f.display->Setup(&setup);
    f.rc = f.device->NewRenderContext(f.display);
  }

  ScopedEnv video_driver_{"SDL_VIDEODRIVER", "offscreen"};
  bool video_ = false;
  SDL_Window* window_ = nullptr;
};

TEST_F(GLDriverWindow, GammaChangesTheWindowButNeverTheSurfaces) {
  Frame f{GlDevice()};
  OpenOn(f, window_);
  SKIP_WITHOUT_CONTEXT(f);
  auto* gpu = static_cast<oddigl::Display*>(f.display)->gpu().get();
  std::vector<uint32_t> plain, bright;
  int w = 0, h = 0;
  gpu->ReadWindow(&plain, &w, &h);  // starts keeping the shown pixels
  f.Clear(0xFF808080);
  f.Present();
  ASSERT_TRUE(gpu->ReadWindow(&plain, &w, &h));
  const uint16_t before = f.Raw(32, 24);
  const float gamma[3] = {2.0f, 2.0f, 9.0f};  // blue clamped to 3
  EXPECT_EQ(f.rc->EscapeWithPointer(kOddiEscGamma, gamma), 1);
  f.Present();
  ASSERT_TRUE(gpu->ReadWindow(&bright, &w, &h));
  EXPECT_EQ(f.Raw(32, 24), before);
  ASSERT_EQ(plain.size(), bright.size());
  const size_t centre = size_t(h / 2) * size_t(w) + size_t(w / 2);
  const uint32_t p = plain[centre], b = bright[centre];
  EXPECT_NEAR(int((p >> 16) & 0xFF), 0x84, 3);
  EXPECT_NEAR(int((b >> 16) & 0xFF), 182, 3);  // 255 * (132/255)^(1/2)
  EXPECT_NEAR(int(b & 0xFF), 205, 3);          // 255 * (132/255)^(1/3)
}

TEST_F(GLDriverWindow, SoftwareThenOpenGLThenSoftwareOnOneWindow) {
  // The display re-creation switches drivers on the game's one window: each
  // driver lets go of what it made on it, so the next can make its own.
  for (int round = 0; round < 3; ++round) {
    const bool gl = round == 1;
    Frame f{gl ? GlDevice() : SoftwareDevice()};
    OpenOn(f, window_);
    if (gl) SKIP_WITHOUT_CONTEXT(f);
    ASSERT_NE(f.rc, nullptr) << "round " << round;
    f.Clear(gl ? 0xFF00FF00 : 0xFF0000FF);
    f.Present();
    EXPECT_TRUE(Near(f.At(10, 10), 0, gl ? 255 : 0, gl ? 0 : 255, 0)) << "round " << round;
  }
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);  // the GL driver's context went with its display
}
