// Screenshots: the file's layout and pixels, the 5-6-5 widening, the names in the
// screenshot folder, and a drawn frame saved and converted by o3dtool.
#include "opal3d/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "opal3d/image_file.h"
#include "opal3d/render_state.h"
#include "platform/driver_library.h"
#include "recorder_fixture.h"
#include "support/scratch_dir.h"

using namespace opal3d;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, so callers check the size before they index
// the header.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Points the screenshot folder at an empty folder inside the test's own scratch folder
// and the counter at 0, and puts both back afterwards.
class ScreenshotFolder {
 public:
  // Members are initialised in declaration order: scratch must come before dir, which is built
  // from its path, and the old folder and counter are read before the body replaces them.
  ScreenshotFolder()
      : dir(scratch.path() / "shots"), oldDir_(GetScreenshotDirectory()), oldCounter_(GetScreenshotCounter()) {
    fs::create_directories(dir);
    SetScreenshotDirectory(dir.string());
    SetScreenshotCounter(0);
  }
  // Runs before the members are destroyed, so the screenshot folder setting no longer points into
  // the scratch folder when that goes.
  ~ScreenshotFolder() {
    SetScreenshotDirectory(oldDir_);
    SetScreenshotCounter(oldCounter_);
  }
  const support::ScratchDir scratch;
  const fs::path dir;

 private:
  std::string oldDir_;
  int oldCounter_;
};

std::unique_ptr<tImage> ReadTga(const fs::path& path) {
  auto bytes = ReadBytes(path);
  return std::unique_ptr<tImage>(tTgaImageHandler().Read(bytes.data(), bytes.size(), 32));
}

class ScreenshotTest : public RecorderTest {};

}  // namespace

// Pixels are written straight into the front surface of the 16-bit display, so no drawing is
// involved. A full 5-bit or 6-bit channel must come out as 255, not 248 or 252, and alpha is
// always set.
TEST_F(ScreenshotTest, FiveSixFivePixelsWidenThroughTheFormatRecord) {
  ScreenshotFolder folder;
  OddiSurface* front = GetRenderDisplay()->GetFrontSurface();
  auto* top = static_cast<uint16_t*>(front->Lock());
  top[0] = 0xFFFF;
  top[1] = 0xF800;
  top[2] = 0x07E0;
  front->Unlock();
  ASSERT_EQ(SaveScreenshot(), 1);
  auto bytes = ReadBytes(folder.dir / "img0000.tga");
  // An 18-byte TGA header and four bytes per pixel, 1228818 bytes in all, with nothing after them.
  ASSERT_EQ(bytes.size(), 18u + 640 * 480 * 4);
  // Type 2 is uncompressed true colour. Width and height are stored low byte first.
  EXPECT_EQ(bytes[2], 2);
  EXPECT_EQ(bytes[12] | bytes[13] << 8, 640);
  EXPECT_EQ(bytes[14] | bytes[15] << 8, 480);
  EXPECT_EQ(bytes[16], 32);
  auto image = ReadTga(folder.dir / "img0000.tga");
  ASSERT_NE(image, nullptr);
  // The screen's top line is the file's last row.
  EXPECT_EQ(image->GetPixel(0, 479), 0xFFFFFFFFu);
  EXPECT_EQ(image->GetPixel(1, 479), 0xFFFF0000u);
  EXPECT_EQ(image->GetPixel(2, 479), 0xFF00FF00u);
  EXPECT_EQ(image->GetPixel(3, 479), 0xFF000000u);
  EXPECT_EQ(image->GetPixel(0, 0), 0xFF000000u);
}

TEST_F(ScreenshotTest, ThirtyTwoBitFramesAreSavedToo) {
  ScreenshotFolder folder;
  // The fixture started a 16-bit display, so the driver is stopped and started again at 32 bits.
  // TearDown later stops this second one.
  ShutdownRenderDriver();
  OddiDevice* device = nullptr;
  ASSERT_EQ(oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device), kOddiCreateOk);
  params.setup = OddiDisplaySetup{640, 480, 32, 1, 2, 3, 0, 0};
  InitRenderDriverWith(device, params);
  OddiSurface* front = GetRenderDisplay()->GetFrontSurface();
  OddiSurfaceDesc desc{};
  front->GetDesc(&desc);
  ASSERT_EQ(desc.bitsPerPixel, 32u);
  auto* top = static_cast<uint32_t*>(front->Lock());
  // The top byte is zero in the surface, but the saved pixel must have alpha FF.
  top[0] = 0x00123456;
  top[1] = 0x00FF0000;
  front->Unlock();
  ASSERT_EQ(SaveScreenshot(), 1);
  auto image = ReadTga(folder.dir / "img0000.tga");
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->GetHeight(), 480);
  EXPECT_EQ(image->GetPixel(0, 479), 0xFF123456u);
  EXPECT_EQ(image->GetPixel(1, 479), 0xFFFF0000u);
  EXPECT_EQ(image->GetPixel(0, 0), 0xFF000000u);
}

TEST_F(ScreenshotTest, NamesStepPastFilesAndLinksAndNeverWriteOutside) {
  ScreenshotFolder folder;
  ASSERT_EQ(SaveScreenshot(), 1);
  ASSERT_EQ(SaveScreenshot(), 1);
  EXPECT_TRUE(fs::exists(folder.dir / "img0000.tga"));
  EXPECT_TRUE(fs::exists(folder.dir / "img0001.tga"));

  // img0002 exists as a file, img0003 as a link to a file outside the folder.
  std::ofstream(folder.dir / "img0002.tga") << "keep";
  const fs::path outside = folder.scratch.path() / "outside";
  std::ofstream(outside) << "outside";
  // Writing to this name would follow the link and change the file outside, so a link counts as a
  // taken name just as a plain file does.
  fs::create_symlink(outside, folder.dir / "img0003.tga");
  ASSERT_EQ(SaveScreenshot(), 1);
  EXPECT_TRUE(fs::exists(folder.dir / "img0004.tga"));
  EXPECT_EQ(fs::file_size(folder.dir / "img0002.tga"), 4u);
  EXPECT_EQ(fs::file_size(outside), 7u);
  // The counter ends one past the name used: 2 and 3 were taken, 4 was written.
  EXPECT_EQ(GetScreenshotCounter(), 5);

  // A given name is a plain file in the folder, never a path out of it or over a file.
  EXPECT_EQ(SaveScreenshot("../escape.tga"), 0);
  EXPECT_FALSE(fs::exists(folder.dir.parent_path() / "escape.tga"));
  // A given name that exists is refused, with no step to another name, and the file's 4 bytes
  // stay.
  EXPECT_EQ(SaveScreenshot("img0002.tga"), 0);
  EXPECT_EQ(fs::file_size(folder.dir / "img0002.tga"), 4u);
  EXPECT_EQ(SaveScreenshot("named.tga"), 1);

  // After img9999 there is no name left.
  SetScreenshotCounter(9999);
  // 9999 is the last number that fits the four digits; the call after it must fail rather than
  // wrap round to an earlier name.
  ASSERT_EQ(SaveScreenshot(), 1);
  EXPECT_EQ(SaveScreenshot(), 0);
}

// Runs without the fixture so that no driver is started. A failed save must neither leave an empty
// file nor use up a number.
TEST(Screenshot, WithoutADisplayNoFileIsMade) {
  ScreenshotFolder folder;
  EXPECT_EQ(SaveScreenshot(), 0);
  EXPECT_TRUE(fs::is_empty(folder.dir));
  EXPECT_EQ(GetScreenshotCounter(), 0);
}

TEST(Screenshot, DrawnFrameIsSavedAndConvertedToPng) {
  if (!fs::exists(platform::DriverLibrary::PathFor("oddisftr")))
    GTEST_SKIP() << "the software render driver is not built";
  ScreenshotFolder folder;
  platform::SetLogQuiet(true);
  tDisplayParams params;
  params.driver = "oddisftr";
  params.setup = OddiDisplaySetup{64, 48, 16, 1, 2, 3, 0, 0};
  InitRenderDriver(params);
  ASSERT_TRUE(IsRenderDriverReady());
  OddiShader* shader = GetRenderDevice()->NewShader();
  const uint32_t red = 0xFFFF0000;
  // The top-left quarter of the screen.
  const OddiTLVertex quad[4] = {{0, 0, 0.5f, 1, red, 0, 0, 0},
                                {32, 0, 0.5f, 1, red, 0, 0, 0},
                                {32, 24, 0.5f, 1, red, 0, 0, 0},
                                {0, 24, 0.5f, 1, red, 0, 0, 0}};
  OddiRenderContext* rc = GetRenderContext();
  // With culling off, the winding of the quad's corners does not matter.
  rc->SetCullMode(kOddiCullNone);
  BeginFrame();
  rc->BeginScene();
  rc->DrawTLPolygon(shader, quad, 4);
  rc->EndScene();
  EndFrame(1);
  // Saved while the display still exists, but checked only after the shutdown, so that a failed
  // save does not leave the driver running for later tests.
  const int saved = SaveScreenshot();
  shader->Release();
  ShutdownRenderDriver();
  platform::SetLogQuiet(false);
  ASSERT_EQ(saved, 1);

  const fs::path shot = folder.dir / "img0000.tga";
  auto bytes = ReadBytes(shot);
  ASSERT_GE(bytes.size(), 18u);
  EXPECT_EQ(bytes[16], 32);
  EXPECT_EQ(bytes[12] | bytes[13] << 8, 64);
  EXPECT_EQ(bytes[14] | bytes[15] << 8, 48);
  auto image = ReadTga(shot);
  ASSERT_NE(image, nullptr);
  // Image rows count from the bottom, so screen row 4 of 48 is image row 43. It lies inside the 32
  // x 24 red quad, while screen pixel (60, 40) lies outside it.
  EXPECT_EQ(image->GetPixel(4, 47 - 4), 0xFFFF0000u);    // top left
  EXPECT_EQ(image->GetPixel(60, 47 - 40), 0xFF000000u);  // bottom right

  const fs::path png = folder.dir / "shot.png";
  const std::string command = std::string(GLACIER_O3DTOOL) + " convert " + shot.string() + " " + png.string();
  // The tool runs as a separate process, and a nonzero exit status fails the test before the PNG
  // is read.
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto pngBytes = ReadBytes(png);
  std::unique_ptr<tImage> converted(ReadPngImage(pngBytes));
  ASSERT_NE(converted, nullptr);
  // The same positions as in the TGA check must match, so the conversion must keep both the
  // colours and the row order.
  EXPECT_EQ(converted->GetPixel(4, 47 - 4), 0xFFFF0000u);
  EXPECT_EQ(converted->GetPixel(60, 47 - 40), 0xFF000000u);
}
