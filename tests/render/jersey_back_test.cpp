// A fixture skater seen from behind on the software driver: the number on his back
// reads left to right as the number picture's upright glyphs, in the number's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "o3d/png_writer.h"
#include "opal3d/camera.h"
#include "opal3d/render_state.h"
#include "render/manifest.h"
#include "render/player_visuals.h"
#include "render/pose_copy.h"
#include "support/data_root.h"
#include "support/rig_fixture.h"
#include "support/rig_scene.h"
#include "support/scratch_dir.h"
#include "support/software_frame.h"

namespace render_test {
namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kDigitW = 66, kDigitH = 112, kBins = 16;
constexpr uint32_t kInk = 0xFFFFD000, kKey = 0xFFFF00FF;

// Digit d of the test's number picture, as ink (true) at (x, y) of its 66 x 112 cell:
// a bar down the left side and d + 1 rungs reaching right from it, so a glyph and its
// mirror image differ, and so do two digits.
bool GlyphInk(int d, int x, int y) {
  if (y < 8 || y >= 104) return false;
  if (x >= 6 && x < 20) return true;
  const int rung = (y - 8) / 12;
  return x >= 20 && x < 30 + 3 * d && rung <= d && (y - 8) % 12 < 6;
}

// The number picture: ten glyphs in two rows of five on the colour key.
void WriteNumberPicture(const std::filesystem::path& path) {
  constexpr int W = 5 * kDigitW, H = 2 * kDigitH;
  std::vector<uint32_t> argb(static_cast<size_t>(W) * H, kKey);
  for (int d = 0; d < 10; ++d)
    for (int y = 0; y < kDigitH; ++y)
      for (int x = 0; x < kDigitW; ++x)
        if (GlyphInk(d, x, y)) {
          // The engine keeps a picture's rows bottom first, and the font counts its
          // glyph rows from there.
          const int px = (d % 5) * kDigitW + x, py = (d / 5) * kDigitH + y;
          argb[static_cast<size_t>(H - 1 - py) * W + px] = kInk;
        }
  std::string error;
  ASSERT_TRUE(o3d::WritePngFile(path.string(), argb, W, H, o3d::PngOptions{}, &error)) << error;
}

// The share of ink in each of kBins columns across the ink's own width.
std::vector<double> Profile(const std::vector<std::vector<bool>>& ink) {
  const int h = static_cast<int>(ink.size()), w = h ? static_cast<int>(ink[0].size()) : 0;
  int x0 = w, x1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ink[y][x]) x0 = std::min(x0, x), x1 = std::max(x1, x);
  std::vector<double> bins(kBins, 0.0);
  if (x1 < x0) return bins;
  double total = 0;
  for (int y = 0; y < h; ++y)
    for (int x = x0; x <= x1; ++x)
      if (ink[y][x]) {
        bins[std::min(kBins - 1, (x - x0) * kBins / (x1 - x0 + 1))] += 1;
        total += 1;
      }
  for (double& b : bins) b /= total;
  return bins;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  double ma = 0, mb = 0;
  for (size_t i = 0; i < a.size(); ++i) ma += a[i] / a.size(), mb += b[i] / b.size();
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

class JerseyBack : public RigScene {
 protected:
  void SetUp() override {
    WriteRigFixture(dir_.path());
    WriteNumberPicture(dir_.path() / "art/players/jersey/t7homenum.png");
    OpenScene(kWidth, kHeight);
  }

  // The skater (facing -z) seen from behind: a camera at +z looking along -z at his
  // back, its right -x (rows right, up, forward, then the eye).
  std::vector<std::vector<bool>> BackInk(uint32_t number) {
    render::PlayerModel* p = visuals_->CreatePlayerModel(0);
    p->SetPlayer(42, 0, 0, "ABC", number, 0, false);
    const float position[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
    const uint16_t angles[3] = {0, 0, 0};
    p->PushTransform(position, angles, scale);
    p->visible = 1;
    render::PoseCopy pose;
    pose.count = 4;
    const float offsets[4][3] = {{0, 30, 0}, {0, 4, 0}, {0, 16, 0}, {8, 4, 0}};
    for (uint32_t i = 0; i < 4; ++i) std::copy(offsets[i], offsets[i] + 3, pose.nodes[i].position);
    p->SetPose(pose);
    camera_->SetMatrix(opal3d::Matrix{{-1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 42, 60}});
    viewport_.MarkDirty();
    opal3d::BeginFrame();
    viewport_.Render();
    rc_->BeginScene();
    visuals_->UpdateModels();
    visuals_->DrawPlayers();
    rc_->EndScene();
    opal3d::EndFrame(1);
    const test_support::RgbImage frame = CaptureFrontSurface(kWidth, kHeight);
    std::vector<std::vector<bool>> ink(kHeight, std::vector<bool>(kWidth, false));
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* c = frame.At(x, y);
        ink[y][x] = c[0] > 180 && c[1] > 140 && c[2] < 90;
      }
    return ink;
  }
};

TEST_F(JerseyBack, TheNumberReadsLeftToRightFromBehind) {
  for (const uint32_t number : {17u, 42u, 3u}) {
    SCOPED_TRACE(number);
    const std::string digits = std::to_string(number);
    // The number's upright glyphs side by side, and their mirror image.
    const int w = kDigitW * static_cast<int>(digits.size());
    std::vector<std::vector<bool>> upright(kDigitH, std::vector<bool>(w, false)), mirrored = upright;
    for (size_t i = 0; i < digits.size(); ++i)
      for (int y = 0; y < kDigitH; ++y)
        for (int x = 0; x < kDigitW; ++x) {
          const bool on = GlyphInk(digits[i] - '0', x, y);
          upright[y][static_cast<int>(i) * kDigitW + x] = on;
          mirrored[y][w - 1 - (static_cast<int>(i) * kDigitW + x)] = on;
        }
    const std::vector<std::vector<bool>> drawn = BackInk(number);
    int count = 0;
    for (const auto& row : drawn) count += static_cast<int>(std::count(row.begin(), row.end(), true));
    ASSERT_GT(count, 200) << "the number shows on the back";
    const std::vector<double> seen = Profile(drawn);
    const double right = Correlation(seen, Profile(upright)), wrong = Correlation(seen, Profile(mirrored));
    EXPECT_GT(right, 0.8) << "against the upright glyphs";
    EXPECT_LT(wrong, right - 0.3) << "closer to the mirror image than to the glyphs";
    visuals_->DeletePlayerModel(0);
  }
}

}  // namespace
}  // namespace render_test
