// The jumbotron over pictures written into the test's data root: its fonts and their
// size rule, the panels' canvases, the text slots and painting, and the movie.
#include <gtest/gtest.h>

#include <cfenv>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "opal3d/image_file.h"
#include "opal3d/image_font.h"
#include "opal3d/inventory.h"
#include "render/renderer_state.h"
#include "render/stadium.h"
#include "store_fixture.h"
#include "support/arena_fixture.h"

namespace render_test {
namespace {

// A column-coded picture: every column its own colour, so a painted cell shows which
// glyph columns it came from.
uint32_t ColumnColour(int x) { return 0xFF000000u | static_cast<uint32_t>(x + 1) * 0x010203u; }

class JumbotronTest : public RecorderEngineTest {
 protected:
  void SetUp() override {
    RecorderEngineTest::SetUp();
    saved_ = render::GetRendererState();
    render::GetRendererState().scene_clock = 0;
    std::filesystem::create_directories(root_.dir() / "art/stadium/jumbo");
    for (const char* slot : {"j8clock1", "colon", "j8hmshot", "j8homtm", "movie"}) MakeMaterial(slot);
    MakeTexture("j8clock1", 32, 32);
    MakeTexture("colon", 8, 32);
    MakeTexture("j8hmshot", 32, 32);
    Material("movie")->SetTexture(MakeTexture("movie_tex", 64, 64));
  }
  void TearDown() override {
    stadium_.reset();
    render::GetRendererState() = saved_;
    RecorderEngineTest::TearDown();
  }
  void WriteTga(const char* name, int w, int h, const std::function<uint32_t(int, int)>& colour) {
    opal3d::tTrueColourImage image;
    ASSERT_TRUE(image.Allocate(w, h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.SetPixel(x, y, colour(x, y));
    opal3d::tTgaImageHandler tga;
    ASSERT_EQ(tga.Write(image, (root_.dir() / "art/stadium/jumbo" / name).string().c_str()), 1);
  }
  void WriteFonts(int numberHeight = 32) {
    WriteTga("number.tga", 200, numberHeight, [](int x, int) { return ColumnColour(x); });
    WriteTga("numberY.tga", 200, 32, [](int x, int) { return ColumnColour(x); });
    WriteTga("alpha.tga", 192, 7, [](int x, int) { return ColumnColour(x); });
  }
  render::StadiumModel& Load() {
    manifest_ = ArenaManifest();
    stadium_ = std::make_unique<render::StadiumModel>();
    stadium_->Load(manifest_.get());
    return *stadium_;
  }
  static opal3d::tMaterial* Material(const char* name) {
    return static_cast<opal3d::tMaterial*>(opal3d::g_Inventory.Find(opal3d::INVMAT, opal3d::NameToUid(name)));
  }
  static opal3d::tImage* Image(const char* name) {
    return static_cast<opal3d::tImage*>(opal3d::g_Inventory.Find(opal3d::INVIMG, opal3d::NameToUid(name)));
  }
  ScopedDataRoot root_;
  render::RendererState saved_;
  std::unique_ptr<render::Manifest> manifest_;
  std::unique_ptr<render::StadiumModel> stadium_;
};

TEST_F(JumbotronTest, ANumberPictureNotOf200By32LeavesItsSlotsNull) {
  for (int height : {32, 31}) {
    SCOPED_TRACE(height);
    WriteFonts(height);
    render::StadiumModel& s = Load();
    EXPECT_EQ(s.GetNumberFont() != nullptr, height == 32);
    EXPECT_EQ(s.GetJumboSlot(0) != nullptr, height == 32);  // the clock's minutes
    EXPECT_EQ(s.GetJumboSlot(1) != nullptr, height == 32);
    EXPECT_NE(s.GetJumboSlot(7), nullptr);  // the yellow home shots still work
    EXPECT_EQ(s.GetJumboSlot(2), nullptr);  // no texture "j8clock2"
    EXPECT_EQ(s.GetJumboSlot(3), nullptr);  // "j8homtm" has no canvas file and no texture
    s.SetJumboText(2, "10");                // ignored, as are slots outside 0..22
    s.SetJumboText(-1, "10");
    s.SetJumboText(23, "10");
  }
}

TEST_F(JumbotronTest, TextsPaintGlyphCellsOverWhatWasThere) {
  WriteFonts();
  render::StadiumModel& s = Load();
  const render::JumboTextSlot* slot = s.GetJumboSlot(0);
  ASSERT_NE(slot, nullptr);
  // No picture of that name: a canvas at the driver texture's size.
  ASSERT_EQ(slot->canvas, Image("j8clock1"));
  EXPECT_EQ(slot->canvas->GetWidth(), 32);
  auto cellOf = [&](int column) { return slot->canvas->GetPixel(column, 5); };
  struct Step {
    const char* text;
    int firstGlyphX, secondGlyphX;  // the picture columns each half of the canvas shows
  } steps[] = {
      {"12", 16, 32},
      {"5", 80, 32},    // the 2 stays
      {" 5", 160, 80},  // a space cell paints over it
      {"x", 160, 80},   // no glyph: nothing painted
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text);
    s.SetJumboText(0, step.text);
    EXPECT_EQ(cellOf(0), ColumnColour(step.firstGlyphX));
    EXPECT_EQ(cellOf(15), ColumnColour(step.firstGlyphX + 15));
    EXPECT_EQ(cellOf(16), ColumnColour(step.secondGlyphX));
  }
  // A text longer than 63 bytes is cut, and cells past the canvas are clipped.
  s.SetJumboText(0, std::string(200, '9').c_str());
  EXPECT_EQ(cellOf(31), ColumnColour(144 + 15));
}

TEST_F(JumbotronTest, TheTeamPanelsTakeEachOthersFileAndLowerCasePaintsNothing) {
  WriteFonts();
  WriteTga("j8awteam.tga", 128, 8, [](int, int) { return 0xFF112233u; });
  WriteTga("j8homtm.tga", 128, 8, [](int, int) { return 0xFF445566u; });
  render::StadiumModel& s = Load();
  ASSERT_NE(Image("j8homtm"), nullptr);
  EXPECT_EQ(Image("j8homtm")->GetPixel(100, 1), 0xFF112233u);
  EXPECT_EQ(Image("j8awteam")->GetPixel(100, 1), 0xFF445566u);
  const render::JumboTextSlot* home = s.GetJumboSlot(3);
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->canvas, Image("j8homtm"));
  EXPECT_EQ(home->font, s.GetLetterFont());
  s.SetJumboText(3, "oilers");
  EXPECT_EQ(home->canvas->GetPixel(0, 1), 0xFF112233u);
  s.SetJumboText(3, "OIL");
  EXPECT_EQ(home->canvas->GetPixel(0, 1), ColumnColour(94));  // 'O'
  uint32_t colour = 0;
  Material("j8homtm")->GetShader()->GetColour(&colour);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
}

TEST_F(JumbotronTest, TheMovieStepsThroughItsSixteenCellsAtFullDetail) {
  // Cell k of the sheet in its own colour: frames 0-7 along the upper half.
  WriteTga("t7_sp.tga", 512, 128, [](int x, int y) {
    const int frame = (y >= 64 ? 0 : 8) + x / 64;
    return 0xFF000000u | static_cast<uint32_t>(frame + 1) * 0x0F0F0Fu;
  });
  render::StadiumModel& s = Load();
  ASSERT_TRUE(s.IsMovieReady());
  auto frameColour = [&] { return s.GetMovieFrameImage()->GetPixel(10, 10); };
  EXPECT_EQ(frameColour(), 0xFF0F0F0Fu);
  auto draw = [&](uint32_t clock) {
    render::GetRendererState().scene_clock = clock;
    s.DrawJumbotron();
    return s.GetMovieFrame();
  };
  s.SetDetail(1);
  EXPECT_EQ(draw(100), 0);  // simple detail: the picture holds
  s.SetDetail(2);
  EXPECT_EQ(draw(200), 1);
  EXPECT_EQ(draw(250), 1);  // 50 ms is not more than 50
  EXPECT_EQ(draw(251), 2);
  uint32_t clock = 251;
  for (int k = 3; k < 16; ++k) EXPECT_EQ(draw(clock += 51), k);
  EXPECT_EQ(frameColour(), 0xFF000000u | 16 * 0x0F0F0Fu);
  EXPECT_EQ(draw(clock += 51), 0);
  EXPECT_EQ(frameColour(), 0xFF0F0F0Fu);
}

TEST_F(JumbotronTest, ASheetOfTheWrongSizeBlacksTheScreen) {
  WriteTga("t7_sp.tga", 512, 64, [](int, int) { return 0xFFFFFFFFu; });
  render::StadiumModel& s = Load();
  EXPECT_FALSE(s.IsMovieReady());
  EXPECT_EQ(Material("movie")->GetTexture(), nullptr);
  uint32_t colour = 0;
  Material("movie")->GetShader()->GetColour(&colour);
  EXPECT_EQ(colour, 0xFF000000u);
  render::GetRendererState().scene_clock = 500;
  s.DrawJumbotron();
  EXPECT_EQ(s.GetMovieFrame(), 0);
}

}  // namespace
}  // namespace render_test
