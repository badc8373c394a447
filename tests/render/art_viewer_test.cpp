// The art viewer over fixture art built by the art tool: selecting, clearing and drawing
// objects, materials and textures, playing an animation, the listing, its failures, the
// working directory, selections whose objects leave the inventory, and its help.
#include "render/dev/art_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "o3d/recipe.h"
#include "opal3d/animation.h"
#include "opal3d/material.h"
#include "opal3d/screenshot.h"
#include "opal3d/texture.h"
#include "platform/paths.h"
#include "platform/virtual_keys.h"
#include "support/dev_console_fixture.h"

namespace render_test {
namespace {

// A geometry on a one-joint skeleton, a five-frame animation of it, materials with
// and without a texture, two textures.
const char kFixtureArt[] =
    "texture checker checker 8 8 2 0xFF0000 0x00FF00\n"
    "texture plain solid 4 4 0x0000FF\n"
    "material red colour 0xFF0000\n"
    "material skin texture checker\n"
    "material gone colour 0x00FF00\n"
    "material blue colour 0x0000FF\n"
    "geometry block {\n material red\n box 10 10 10\n}\n"
    "skeleton bones geometry block {\n joint root\n}\n"
    "animation spin target bones frames 5 {\n rotation root short\n 0: 0 0 0\n 4: 0 0 90\n}\n";

class ArtViewerTest : public DevConsoleTest {
 protected:
  void SetUp() override {
    DevConsoleTest::SetUp();
    saved_cwd_ = platform::CurrentDirectory();
  }
  void TearDown() override {
    platform::ChangeDirectory(saved_cwd_);
    DevConsoleTest::TearDown();
  }
  // Starts the renderer and loads the fixture art through "load".
  void StartWithArt(int width = 640, int height = 480) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(o3d::BuildRecipe(kFixtureArt, dir_.str(), &bytes, &error)) << error;
    std::ofstream(dir_ / "fixture.o3d", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_NO_FATAL_FAILURE(Start("", width, height));
    ASSERT_EQ(Say("load fixture.o3d"), std::vector<std::string>{});
  }
  // Runs a line and gives back what it printed on the console.
  std::vector<std::string> Say(const std::string& line) {
    const int before = console_.LineCount() - 1;
    scripter_.ExecuteText(line);
    std::vector<std::string> out;
    for (int i = before; i < console_.LineCount() - 1; ++i) out.emplace_back(console_.GetLine(i));
    return out;
  }
  // One drawn frame's viewer output on the recorder.
  std::vector<std::string> Frame() {
    rec().ClearLog();
    renderer_->art_viewer()->Update();
    return DrawnLines();
  }
  int Slot(uint32_t section, const char* name) {
    return opal3d::g_Inventory.FindIndex(section, opal3d::NameToUid(name));
  }

  std::string saved_cwd_;
};

using Lines = std::vector<std::string>;

TEST_F(ArtViewerTest, SelectionsTable) {
  ASSERT_NO_FATAL_FAILURE(StartWithArt());
  const int block = Slot(opal3d::INVGEO, "block");
  const int red = Slot(opal3d::INVMAT, "red"), checker = Slot(opal3d::INVTEX, "checker");
  ASSERT_GE(block, 0);
  ASSERT_GE(red, 0);
  ASSERT_GE(checker, 0);
  const std::string draw_block = "draw " + std::to_string(block);
  const std::string view_red = "viewmat " + std::to_string(red), view_checker = "viewtex " + std::to_string(checker);

  // The line "draw 0" in the animation section does nothing at all.
  EXPECT_EQ(Say("inv ani; draw 0"), Lines{});
  EXPECT_EQ(render::ArtViewer::drawable(), nullptr);
  EXPECT_EQ(Say("inv geo; " + draw_block), Lines{});
  EXPECT_NE(render::ArtViewer::drawable(), nullptr);
  EXPECT_EQ(Say("draw 999"), Lines{"Object not found."});
  EXPECT_NE(render::ArtViewer::drawable(), nullptr);
  EXPECT_EQ(Say("draw -1"), Lines{});
  EXPECT_EQ(render::ArtViewer::drawable(), nullptr);
  EXPECT_EQ(Say("drawname block"), Lines{});
  EXPECT_NE(render::ArtViewer::drawable(), nullptr);
  EXPECT_EQ(Say("drawname nosuch"), Lines{"Object not found."});

  EXPECT_EQ(Say(view_red), Lines{});
  EXPECT_NE(render::ArtViewer::material(), nullptr);
  EXPECT_EQ(Say(view_checker), Lines{});  // the texture square replaces the material's
  EXPECT_EQ(render::ArtViewer::material(), nullptr);
  EXPECT_NE(render::ArtViewer::texture(), nullptr);
  EXPECT_EQ(Say("viewmat 999"), Lines{"Material not found."});
  EXPECT_EQ(Say("viewtex 999"), Lines{"Texture not found."});
  EXPECT_EQ(Say("viewtex -1"), Lines{});
  EXPECT_EQ(render::ArtViewer::texture(), nullptr);
  EXPECT_EQ(Say(view_red + "; viewmat -1"), Lines{});
  EXPECT_EQ(render::ArtViewer::material(), nullptr);

  // An empty slot within the section clears the material, says nothing, keeps the texture.
  const int gone = Slot(opal3d::INVMAT, "gone");
  ASSERT_LT(gone, opal3d::g_Inventory.GetSection(opal3d::INVMAT)->Last());
  delete opal3d::g_Inventory.GetSection(opal3d::INVMAT)->Remove(gone);
  Say(view_red + "; " + view_checker);
  Say(view_red);
  EXPECT_EQ(Say("viewmat " + std::to_string(gone)), Lines{});
  EXPECT_EQ(render::ArtViewer::material(), nullptr);
  Say(view_checker + "; viewmat " + std::to_string(gone));
  EXPECT_NE(render::ArtViewer::texture(), nullptr);

  EXPECT_EQ(Say("clear"), Lines{});
  EXPECT_EQ(render::ArtViewer::drawable(), nullptr);
  EXPECT_EQ(render::ArtViewer::texture(), nullptr);

  // Sections by name or number.
  Say("inv tex");
  EXPECT_EQ(render::ArtViewer::current_section(), opal3d::INVTEX);
  Say("inv 7");
  EXPECT_EQ(render::ArtViewer::current_section(), 7u);
}

TEST_F(ArtViewerTest, AnimationAdvancesOneFramePerDrawnFrameAndWraps) {
  ASSERT_NO_FATAL_FAILURE(StartWithArt());
  const int last = opal3d::g_Inventory.GetSection(opal3d::INVANI)->Last();
  EXPECT_EQ(Say("inv geo; drawname block; animname spin"), Lines{});
  opal3d::tFrameController* controller = render::ArtViewer::animation_controller();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->frame, 0);
  EXPECT_EQ(Say("anim " + std::to_string(last + 1)), Lines{"Animation not found."});
  EXPECT_EQ(Say("animname nosuch"), Lines{"Animation not found."});
  EXPECT_EQ(render::ArtViewer::animation_controller(), controller);  // the running one stays

  Frame();
  EXPECT_EQ(controller->frame, 0);  // "play" is 0
  Say("play 1; speed 0");
  std::vector<int> frames;
  for (int i = 0; i < 6; ++i) {
    Frame();
    frames.push_back(controller->frame);
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 0, 1}));
  Say("clear");
  EXPECT_EQ(render::ArtViewer::animation_controller(), nullptr);
}

// The drawable gets its label; a material or texture square sits in the middle of the
// screen, its name below it.
TEST_F(ArtViewerTest, SquareAndLabelPlaces) {
  const struct {
    int width, height;
    std::string label_at;  // "x y" of the square's name: (x, y + size + 8)
  } screens[] = {{640, 480, "192 376"}, {800, 600, "144 564"}, {1024, 768, "256 648"}, {1024, 300, "384 286"}};
  for (const auto& screen : screens) {
    ASSERT_NO_FATAL_FAILURE(StartWithArt(screen.width, screen.height));
    Say("viewmat " + std::to_string(Slot(opal3d::INVMAT, "blue")));
    EXPECT_EQ(Frame(), Lines{screen.label_at.substr(screen.label_at.find(' ') + 1) + " blue"}) << screen.width;
    const std::string x = screen.label_at.substr(0, screen.label_at.find(' '));
    EXPECT_EQ(rec().LinesStarting("Context.DrawText " + x + " ").size(), 1u) << screen.width;
    EXPECT_EQ(rec().Count("Context.DrawTLPolygon"), 1);
    Say("viewtex " + std::to_string(Slot(opal3d::INVTEX, "plain")));
    const Lines texture = Frame();
    ASSERT_EQ(texture.size(), 1u);
    EXPECT_NE(texture[0].find("'plain' (4x4x"), std::string::npos) << texture[0];
    Say("clear; inv geo; drawname block");
    const Lines label = Frame();
    ASSERT_EQ(label.size(), 1u);
    EXPECT_NE(label[0].find("block ("), std::string::npos) << label[0];
    Say("labels 0");
    EXPECT_EQ(Frame(), Lines{});
    Say("labels 1; clear");
    renderer_.reset();
    opal3d::g_Inventory.RemoveDynamicSections();
  }
}

// Each column holds the rows that fit plus one; empty slots take no line.
TEST_F(ArtViewerTest, InventoryListing) {
  std::string recipe;
  for (int i = 0; i < 50; ++i) recipe += "material m" + std::to_string(i) + " colour 0x102030\n";
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(o3d::BuildRecipe(recipe, dir_.str(), &bytes, &error)) << error;
  std::ofstream(dir_ / "many.o3d", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_NO_FATAL_FAILURE(Start());
  const int first = opal3d::g_Inventory.GetSection(opal3d::INVMAT)->Last() + 1;
  Say("load many.o3d; inv mat; dir 1");
  const Lines list = Frame();
  ASSERT_EQ(list.size(), 50u + static_cast<std::size_t>(first));
  const std::vector<std::string> all = rec().LinesStarting("Context.DrawText ");
  EXPECT_EQ(all[0].substr(0, 25), "Context.DrawText 10 30 FF");
  EXPECT_EQ(all[44].substr(0, 26), "Context.DrawText 180 30 FF");
  EXPECT_NE(list[first].find(std::to_string(first) + ".'m0'"), std::string::npos) << list[first];
  // The console's panel takes its height off the list; the stats line pushes it down.
  Say("context stats on");
  overlay()->SetVisible(1);
  rec().ClearLog();
  renderer_->art_viewer()->DrawInventoryList();
  const std::vector<std::string> shorter = rec().LinesStarting("Context.DrawText ");
  ASSERT_GT(shorter.size(), 27u);
  EXPECT_EQ(shorter[0].substr(0, 26), "Context.DrawText 10 100 FF");
  EXPECT_EQ(shorter[27].substr(0, 27), "Context.DrawText 180 100 FF");  // (380 - 100) / 10 - 2 + 1 a column
  Say("dir 0");
  EXPECT_EQ(Frame(), Lines{});
}

TEST_F(ArtViewerTest, FailuresAndTheWorkingDirectory) {
  ASSERT_NO_FATAL_FAILURE(StartWithArt());
  EXPECT_EQ(Say("load nosuch.o3d"), Lines{"File not found."});
  EXPECT_EQ(Say("load ../fixture.o3d"), Lines{"File not found."});
  std::ofstream(dir_ / "empty.o3d").close();
  EXPECT_EQ(Say("load empty.o3d"), Lines{"Could not map file."});
  {
    std::ifstream in(dir_ / "fixture.o3d", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir_ / "cut.o3d", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  EXPECT_EQ(Say("load cut.o3d"), Lines{"Could not parse data."});
  EXPECT_EQ(Say("loadtarga nosuch.tga t1"), Lines{"Could not load texture."});
  std::ofstream(dir_ / "bad.tga") << "not a picture";
  EXPECT_EQ(Say("loadtarga bad.tga t2"), Lines{"Could not load texture."});

  // A picture the driver takes becomes a texture; one whose sides are not powers of two
  // is refused with the message, and the program goes on.
  const auto tga = [&](const char* name, int width, int height) {
    std::string bytes(18, '\0');
    bytes[2] = 2;  // uncompressed true colour
    bytes[12] = static_cast<char>(width);
    bytes[14] = static_cast<char>(height);
    bytes[16] = 32;
    bytes += std::string(static_cast<std::size_t>(width * height * 4), '\x7F');
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  };
  tga("square.tga", 8, 8);
  tga("odd.tga", 6, 4);
  EXPECT_EQ(Say("loadtarga square.tga sq"), Lines{});
  EXPECT_GE(Slot(opal3d::INVTEX, "sq"), 0);
  EXPECT_EQ(Say("loadtarga odd.tga odd"), Lines{"Could not load texture."});

  std::filesystem::create_directories(dir_ / "inner");
  EXPECT_EQ(Say("cd \"" + (dir_ / "inner").string() + "\""), Lines{});
  EXPECT_EQ(Say("cwd"), Lines{std::filesystem::canonical(dir_ / "inner").string()});
  EXPECT_EQ(Say("cd nosuch_folder"), Lines{"Invalid directory."});
  // Data files are still found where the program started.
  EXPECT_EQ(Say("load fixture.o3d"), Lines{});
}

// A selection whose object the inventory deletes is dropped at the next frame.
TEST_F(ArtViewerTest, SelectionsOfDeletedObjectsAreCleared) {
  ASSERT_NO_FATAL_FAILURE(StartWithArt());
  Say("inv geo; drawname block; animname spin; viewtex " + std::to_string(Slot(opal3d::INVTEX, "checker")));
  ASSERT_NE(render::ArtViewer::drawable(), nullptr);
  ASSERT_NE(render::ArtViewer::animation_controller(), nullptr);
  Frame();
  renderer_->UnloadScene();  // clears the geometry, skeleton and texture sections
  Say("play 1");
  Frame();
  EXPECT_EQ(render::ArtViewer::drawable(), nullptr);
  EXPECT_EQ(render::ArtViewer::texture(), nullptr);
  EXPECT_EQ(render::ArtViewer::animation_controller(), nullptr);
}

TEST_F(ArtViewerTest, HelpPrintsItsLinesInOrder) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const Lines help = Say("help");
  ASSERT_EQ(help.size(), 28u);
  EXPECT_EQ(help.front(), "basic commands:");
  EXPECT_EQ(help[2], "  maximize - toggle the console window size");
  EXPECT_EQ(help[8], "");
  EXPECT_EQ(help.back(), "  speed <delay> - Toggle animation speed (ms per frame)");
  for (std::size_t i = 0; i < help.size(); ++i) EXPECT_EQ(help[i], render::ArtViewer::HelpText()[i]);
  Say("maximise");
  EXPECT_EQ(overlay()->full_height(), 1);
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

// With the shipped render.cfg, F12 saves the next frame into the screenshot folder.
// The body of "sys": a typed line's words, split by the scripter's quoting, reach the
// program with no shell between; its output comes back line by line and capped; refused
// texts, programs that cannot start and programs past their time-out say so.
TEST_F(ArtViewerTest, SystemCommandTable) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const auto run = [&](const std::string& text, bool typed, int timeout_ms = 20000) {
    const int before = console_.LineCount() - 1;
    render::ArtViewer::RunSystemCommand(text.c_str(), typed, timeout_ms);
    Lines out;
    for (int i = before; i < console_.LineCount() - 1; ++i) out.emplace_back(console_.GetLine(i));
    return out;
  };
  const Lines failed = {"Command failed."};
  EXPECT_EQ(run("printf a\\nb\\n", true), (Lines{"a", "b"}));
  EXPECT_EQ(run("printf [%s] \"two words\" $HOME ; * |", true), (Lines{"[two words][$HOME][;][*][|]"}));
  EXPECT_EQ(run("printf a\\nb\\n", false), failed);
  EXPECT_EQ(run("printf " + std::string(1020, 'x'), false), failed);
  EXPECT_EQ(run("printf " + std::string(1016, 'x'), true), (Lines{std::string(1016, 'x')}));
  EXPECT_EQ(run("printf " + std::string(1017, 'x'), true), failed);
  EXPECT_EQ(run("no-such-program-anywhere", true), failed);
  EXPECT_EQ(run("sleep 30", true, 200), failed);

  const Lines counted = run("seq 1 5000", true);
  ASSERT_EQ(counted.size(), render::ArtViewer::kSysMaxLines);
  EXPECT_EQ(counted.front(), "1");
  EXPECT_EQ(counted.back(), "1000");
  const Lines wide = run("printf %070000d 0", true);
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0].size(), render::ArtViewer::kSysMaxBytes);
}

// "sys" is a command only in builds with developer commands, and there it runs for a line
// typed at the console alone: the same text run by the scripter (a file, a binding, an
// alias) is refused.
TEST_F(ArtViewerTest, SystemCommandOnlyInDeveloperBuildsAndOnlyTyped) {
  ASSERT_NO_FATAL_FAILURE(Start());
#ifdef GLACIER_DEVELOPER_COMMANDS
  EXPECT_EQ(Say("sys \"printf typed\""), (Lines{"Command failed."}));
  const int before = console_.LineCount() - 1;
  console_.SetClipboardSource([] { return std::string("sys \"printf typed\""); });
  console_.HandleKey(platform::vk::kShift, 1);
  console_.HandleKey(platform::vk::kInsert, 1);
  console_.HandleKey(platform::vk::kShift, 0);
  console_.HandleKey(platform::vk::kReturn, 1);
  Lines out;
  for (int i = before; i < console_.LineCount() - 1; ++i) out.emplace_back(console_.GetLine(i));
  EXPECT_EQ(out.back(), "typed");
#else
  EXPECT_FALSE(scripter_.IsCommand("sys"));
  EXPECT_EQ(Say("sys ls"), (Lines{"Unrecognized object or method"}));
#endif
}

TEST_F(DevConsoleTest, ShippedScriptBindsF12ToScreenshot) {
  std::filesystem::copy_file(std::string(GLACIER_DATA_DIR) + "/render.cfg", dir_ / "render.cfg",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string saved_folder = opal3d::GetScreenshotDirectory();
  const int saved_counter = opal3d::GetScreenshotCounter();
  std::filesystem::create_directories(dir_ / "shots");
  opal3d::SetScreenshotDirectory((dir_ / "shots").string());
  opal3d::SetScreenshotCounter(0);
  ASSERT_NO_FATAL_FAILURE(Start("oddisftr"));
  scripter_.SetInt("console", 1);
  renderer_->DrawPass();
  renderer_->HandleWindowMessage(nullptr, platform::msg::kKeyDown, 0x7B, 0);
  renderer_->HandleWindowMessage(nullptr, platform::msg::kKeyUp, 0x7B, 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "shots" / "img0000.tga"));
  renderer_.reset();
  opal3d::SetScreenshotDirectory(saved_folder);
  opal3d::SetScreenshotCounter(saved_counter);
}

}  // namespace
}  // namespace render_test
