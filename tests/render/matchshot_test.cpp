// matchshot, the built tool, over the default data: a match frame drawn by the game's
// renderer on the software driver shows the ice and both teams' jerseys, the same run gives the
// same file, a hardware-kind device draws a different frame, the broadcast cameras frame
// the play their own way, and bad command lines stop before anything starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace render_test {
namespace {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MatchShot : public ::testing::Test {
 protected:
  // Runs the tool writing into `folder` under the scratch folder.
  int Run(const std::string& folder, const std::string& options, std::string* out) {
    return support::RunProgram(std::string(GLACIER_MATCHSHOT) + " " + options + " --out " + (dir_ / folder).string(),
                               out);
  }
  support::ScratchDir dir_;
};

// The ice's and the players' pixels of a 640 x 480 shot (32-bit TGA). The default match
// is team 7 (home body 0x769700, olive green) against team 5 (away body 0x8837E5, purple):
// each jersey body, lit or shaded, keeps its hue; the crowd and the boards have neither.
struct ShotColours {
  size_t ice = 0, dark = 0, home = 0, away = 0;
};
ShotColours CountColours(const std::vector<uint8_t>& shot) {
  ShotColours c;
  const uint8_t* px = shot.data() + 18 + shot[0];
  for (size_t i = 0; i < size_t{640} * 480; ++i) {
    const int b = px[i * 4], g = px[i * 4 + 1], r = px[i * 4 + 2];
    const int lo = std::min({r, g, b}), hi = std::max({r, g, b});
    if (lo >= 180 && hi - lo <= 60) ++c.ice;
    if (hi >= 100 && r > 2 * g && r > 2 * b) ++c.dark;  // red kit and markings
    if (g >= 60 && g > r && 20 * r >= 9 * g && 2 * b < g) ++c.home;
    if (b >= 90 && 20 * r >= 9 * b && 8 * g < 5 * r && 2 * g < b) ++c.away;
  }
  return c;
}

TEST_F(MatchShot, DrawsTheMatchRepeatablyOnBothDeviceKinds) {
  std::string out;
  ASSERT_EQ(Run("first", "--frames 300 --shot 300", &out), 0) << out;
  const std::vector<uint8_t> first = ReadBytes(dir_ / "first" / "img0000.tga");
  ASSERT_GT(first.size(), 18u);
  const uint32_t w = first[12] | first[13] << 8, h = first[14] | first[15] << 8;
  ASSERT_EQ(w, 640u);
  ASSERT_EQ(h, 480u);
  ASSERT_EQ(first[16], 32);
  ASSERT_EQ(first.size(), 18u + first[0] + w * h * 4);
  // The ice fills much of the broadcast view; the players' dark kit shows on it.
  const ShotColours colours = CountColours(first);
  EXPECT_GE(colours.ice * 100, size_t(w) * h * 30) << colours.ice;
  EXPECT_GE(colours.dark, 50u);
  // Each team wears its own jersey.
  EXPECT_GE(colours.home, 50u);
  EXPECT_GE(colours.away, 50u);
  // What the manifest reported while loading the scene.
  std::ifstream log(dir_ / "first" / "manifest.log");
  for (std::string line; std::getline(log, line);) {
    EXPECT_EQ(line.find("couldn't"), std::string::npos) << line;
    EXPECT_EQ(line.find("Could not"), std::string::npos) << line;
    EXPECT_EQ(line.find("substituting default"), std::string::npos) << line;
  }
  ASSERT_EQ(Run("second", "--frames 300 --shot 300", &out), 0) << out;
  EXPECT_EQ(ReadBytes(dir_ / "second" / "img0000.tga"), first);
  ASSERT_EQ(Run("kind4", "--frames 300 --shot 300 --kind 4", &out), 0) << out;
  const std::vector<uint8_t> kind4 = ReadBytes(dir_ / "kind4" / "img0000.tga");
  EXPECT_EQ(kind4.size(), first.size());
  EXPECT_NE(kind4, first);
}

TEST_F(MatchShot, TheBroadcastCamerasFrameTheFaceoff) {
  // At tick 300 the faceoff shot looks down the rink from behind the centre circle: a
  // view of its own, mostly ice, with the players on it; and it repeats.
  std::string out;
  ASSERT_EQ(Run("side", "--frames 300 --shot 300", &out), 0) << out;
  ASSERT_EQ(Run("present", "--frames 300 --shot 300 --camera present", &out), 0) << out;
  const std::vector<uint8_t> side = ReadBytes(dir_ / "side" / "img0000.tga");
  const std::vector<uint8_t> present = ReadBytes(dir_ / "present" / "img0000.tga");
  ASSERT_EQ(present.size(), side.size());
  EXPECT_NE(present, side);
  const ShotColours colours = CountColours(present);
  EXPECT_GE(colours.ice * 100, size_t{640} * 480 * 40) << colours.ice;
  EXPECT_GE(colours.dark, 50u);
  ASSERT_EQ(Run("again", "--frames 300 --shot 300 --camera present", &out), 0) << out;
  EXPECT_EQ(ReadBytes(dir_ / "again" / "img0000.tga"), present);
}

// Two 640 x 480 shots agree where every channel of a pixel is within `tolerance`.
double ShareWithin(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance) {
  const uint8_t* pa = a.data() + 18 + a[0];
  const uint8_t* pb = b.data() + 18 + b[0];
  size_t close = 0;
  for (size_t i = 0; i < size_t{640} * 480; ++i) {
    bool near = true;
    for (int k = 0; k < 3; ++k) near = near && std::abs(int(pa[i * 4 + k]) - int(pb[i * 4 + k])) <= tolerance;
    close += near ? 1 : 0;
  }
  return double(close) / (640.0 * 480.0);
}

TEST_F(MatchShot, TheOpenGLDriverDrawsWhatTheSoftwareDriverDrawsAtKindFour) {
  // OpenGL takes the renderer's hardware paths, as the software driver does at
  // kind 4: the two frames agree but at primitive edges and filtering.
  std::string out;
  // Mesa's llvmpipe on every machine, as the driver's own tests compare.
  const char* old = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  const std::string kept = old ? old : "";
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  const int status = Run("gl", "--frames 300 --shot 300 --driver oddiglr", &out);
  if (old)
    setenv("LIBGL_ALWAYS_SOFTWARE", kept.c_str(), 1);
  else
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
  const char* require = std::getenv("GLACIER_REQUIRE_GL");
  if (status != 0 && out.find("did not start") != std::string::npos && !(require && std::string(require) == "1"))
    GTEST_SKIP() << "no OpenGL context on this machine: " << out;
  ASSERT_EQ(status, 0) << out;
  ASSERT_EQ(Run("kind4", "--frames 300 --shot 300 --kind 4", &out), 0) << out;
  const std::vector<uint8_t> gl = ReadBytes(dir_ / "gl" / "img0000.tga");
  const std::vector<uint8_t> kind4 = ReadBytes(dir_ / "kind4" / "img0000.tga");
  ASSERT_EQ(gl.size(), kind4.size());
  ASSERT_GE(gl.size(), 18u + gl[0] + size_t{640} * 480 * 4);
  const ShotColours colours = CountColours(gl);
  EXPECT_GE(colours.ice * 100, size_t{640} * 480 * 30) << colours.ice;
  EXPECT_GE(colours.dark, 50u);
  EXPECT_GE(ShareWithin(gl, kind4, 8), 0.95);
}

TEST_F(MatchShot, BadCommandLinesExitTwoBeforeStarting) {
  for (const char* options : {"--frames 0", "--frames x", "--shot 1,,2", "--camera sideways", "--camera close:12",
                              "--kind 2", "--size 640", "--driver oddinope", "--driver ../x", "--unknown"}) {
    std::string out;
    EXPECT_EQ(Run("bad", options, &out), 2) << options << "\n" << out;
    EXPECT_NE(out.find("matchshot: "), std::string::npos) << options << "\n" << out;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "bad")) << options;
  }
}

}  // namespace
}  // namespace render_test
