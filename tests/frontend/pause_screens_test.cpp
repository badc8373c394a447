// The pause menu as a player plays it, run by fe_play --pause over a computer match of
// the built data: with the keyboard alone, a pad alone and the mouse alone every page is
// opened from its list, the scripts' expect lines hold (a line change, a goalie, a
// strategy, a rule, a volume, resume, the quit question and the start kind it leaves
// with), and each page's shot matches its reference picture in
// tests/frontend/reference/pause/ (shrunk as the front end's; GUI_UPDATE_REFERENCES=1
// rewrites them). MenuBack, the background, shows behind every page but the replay's and
// the quit question.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "screens_fixture.h"
#include "support/golden_shots.h"
#include "support/ppm.h"

namespace frontend_test {
namespace {

// The panel's edge and the highlight of the lit row (the pages' colours 0-127 doubled).
constexpr std::uint32_t kPanel = 0x0C1844, kHighlight = 0xFEDC28;

bool Close(const test_support::RgbImage& image, int x, int y, std::uint32_t rgb) {
  const std::uint8_t* p = image.At(x, y);
  return std::abs(p[0] - int(rgb >> 16 & 0xFF)) <= kShotTolerance &&
         std::abs(p[1] - int(rgb >> 8 & 0xFF)) <= kShotTolerance && std::abs(p[2] - int(rgb & 0xFF)) <= kShotTolerance;
}

int CountIn(const test_support::RgbImage& image, int x0, int y0, int x1, int y1, std::uint32_t rgb) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (Close(image, x, y, rgb)) ++n;
  return n;
}

TEST_F(Screens, Pause) {
  for (const char* script : {"pause_keys.txt", "pause_pad.txt", "pause_mouse.txt"}) {
    SCOPED_TRACE(script);
    PlayPause(script);
  }
  for (const char* page : {"Menu01", "Menu02", "Menu03", "Menu04", "Menu05", "Menu06", "Menu07", "Menu08",
                           "Menu09", "Menu10", "Menu11", "Menu12", "Menu13", "Menu14", "Menu15", "Menu16",
                           "Menu17", "Menu18", "Menu19", "Menu20", "Menu21", "Menu22", "Menu07_pad", "Menu19_pad"}) {
    SCOPED_TRACE(page);
    CheckShot(scratch.path(), std::string("pause/") + page);
  }
  // The main list: the panel over the fill, its first row lit and the rows below it.
  test_support::RgbImage main;
  std::string error;
  ASSERT_TRUE(test_support::ReadPpm((scratch / "pause" / "Menu01.ppm").string(), &main, &error)) << error;
  ASSERT_EQ(main.width, 640);
  EXPECT_TRUE(Close(main, 140, 200, kPanel)) << "the panel";
  EXPECT_GT(CountIn(main, 200, 100, 440, 121, kHighlight), 40) << "the first row lit";
  EXPECT_EQ(CountIn(main, 200, 122, 440, 316, kHighlight), 0) << "no other row lit";
}

}  // namespace
}  // namespace frontend_test
