// matchshot: plays the default league's match headless on a render driver without a
// window and saves screenshots of chosen frames, drawn by the game's renderer.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/data_files.h"
#include "matchshot/match_scene.h"
#include "opal3d/inventory.h"
#include "opal3d/matrix.h"
#include "opal3d/render_state.h"
#include "opal3d/screenshot.h"
#include "platform/driver_library.h"
#include "platform/log.h"
#include "render/arena_renderer.h"
#include "render/broadcast_camera.h"
#include "render/manifest.h"
#include "simrun/match_runner.h"

namespace {

constexpr const char* kUsage =
    "usage: matchshot [--frames N] [--shot N[,M...]] [--out DIR] [--camera broadcast|present|overhead|close:FIGURE]\n"
    "                 [--driver NAME] [--kind 1|4] [--size WxH]\n"
    "  plays the default league's match (team 7 at home to team 5) with computer teams and\n"
    "  draws a frame after every game tick with the game's renderer, off-screen\n"
    "  --frames N     game ticks to play (default 400)\n"
    "  --shot N,...   save the frame drawn after tick N as DIR/imgNNNN.tga (repeatable)\n"
    "  --out DIR      where screenshots and manifest.log go (default: shots)\n"
    "  --camera       broadcast (default): the side camera following the puck; present: the\n"
    "                 game's broadcast cameras (the settings' in-game camera, the faceoff\n"
    "                 shots) framing the drawn match; overhead: high over centre ice;\n"
    "                 close:FIGURE: 250 units behind figure 0-11 at 120 up\n"
    "  --driver NAME  the render driver in oddi/ beside the program (default oddisftr)\n"
    "  --kind 1|4     the device kind the driver reports: 1 software (default), 4 as a\n"
    "                 hardware device (props, mirrors, projected shadows)\n"
    "  --size WxH     the frame size (default 640x480)\n"
    "  a look at a shot: o3dtool convert DIR/img0000.tga shot.png\n";

// Start values for every option the command line leaves out. close_figure has meaning only while
// camera is "close"; at -1 it names no figure.
struct Options {
  int frames = 400;
  std::set<int> shots;
  std::string out = "shots";
  std::string camera = "broadcast";
  int close_figure = -1;
  std::string driver = "oddisftr";
  int kind = 1;
  int width = 640;
  int height = 480;
};

// Accepts a decimal number only if it fills the whole text and lies in low to high, both included;
// on failure out keeps its old value. errno is cleared first because strtol reports overflow
// through it and leaves an older error standing. "12x" fails because end stops at the x.
bool ParseInt(const std::string& text, int low, int high, int& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

// Fills o from left to right: a repeated option replaces its earlier value, while --shot adds to
// the set. On false, error holds the message and o may be partly filled.
bool Parse(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Steps i past the value, so the loop goes on with the next option. Whatever follows is taken
    // as the value, even text that begins with dashes.
    const auto value = [&](std::string& v) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--frames") {
      // The comma expression sets the message and yields false; it also replaces the message
      // value() left.
      if (!value(v) || !ParseInt(v, 1, simrun::kMaxFrames, o.frames)) return error = "bad --frames", false;
    } else if (a == "--shot") {
      if (!value(v)) return false;
      size_t start = 0;
      // For "3,7" the first pass takes "3" and moves start to 2; the second finds no comma, takes
      // the rest, "7", and breaks. The test is <= so that a trailing comma gives one more, empty
      // piece, which ParseInt rejects.
      while (start <= v.size()) {
        const size_t comma = v.find(',', start);
        int n = 0;
        if (!ParseInt(v.substr(start, comma - start), 0, simrun::kMaxFrames, n)) return error = "bad --shot", false;
        o.shots.insert(n);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (a == "--out") {
      if (!value(o.out) || o.out.empty()) return error = "bad --out", false;
    } else if (a == "--camera") {
      if (!value(v)) return false;
      if (v == "broadcast" || v == "present" || v == "overhead") {
        // rfind at position 0 is a starts-with test, and 6 is the length of "close:". The number
        // is checked here because OtherCamera uses it as a figure index.
        o.camera = v;
      } else if (v.rfind("close:", 0) == 0 &&
                 ParseInt(v.substr(6), 0, static_cast<int>(render::SceneEntityManager::kPlayerFigures) - 1,
                          o.close_figure)) {
        o.camera = "close";
      } else {
        return error = "bad --camera " + v, false;
      }
    } else if (a == "--driver") {
      if (!value(o.driver)) return false;
    } else if (a == "--kind") {
      // ParseInt lets 2 and 3 through, so the two permitted kinds are tested after it.
      if (!value(v) || !ParseInt(v, 1, 4, o.kind) || (o.kind != 1 && o.kind != 4)) return error = "bad --kind", false;
    } else if (a == "--size") {
      if (!value(v)) return false;
      const size_t x = v.find('x');
      // "800x600" splits at index 3 into a width of 800 and a height of 600.
      if (x == std::string::npos || !ParseInt(v.substr(0, x), 64, 2048, o.width) ||
          !ParseInt(v.substr(x + 1), 48, 2048, o.height))
        return error = "bad --size " + v, false;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  // Checked after the loop so that the default driver is tested as well as a named one, before any
  // folder is made.
  const std::string driver = platform::DriverLibrary::PathFor(o.driver);
  if (driver.empty() || !std::filesystem::exists(driver)) {
    error = "no render driver \"" + o.driver + "\" in oddi/";
    return false;
  }
  return true;
}

// The camera other than the broadcast one, from the frame's figures.
bool OtherCamera(const Options& o, matchshot::MatchScene& scene, opal3d::Matrix& out) {
  // The eye is set 300 units off centre along z, which keeps the line of sight from being exactly
  // vertical.
  if (o.camera == "overhead") {
    out = render::LookAtMatrix({0.0f, 1300.0f, -300.0f}, {0.0f, 0.0f, 0.0f});
    return true;
  }
  if (!scene.scene()) return false;
  const render::PlayerFigure& p = scene.scene()->entities().player(static_cast<uint32_t>(o.close_figure));
  // A figure that is not bound gives no view; the caller then keeps the camera the queue set for
  // this tick.
  if (!p.bound) return false;
  opal3d::Matrix turn;
  opal3d::MatrixRotationY(p.angles[1], &turn);
  // A figure faces along -z of its turn, so behind it is +z.
  const float bx = turn.m[6], bz = turn.m[8];
  // The camera aims 60 units above the figure's position from a point 120 above it. With bx 0 and
  // bz 1 the eye stands at x, y + 120, z + 250.
  const opal3d::Vec3 at{p.position[0], p.position[1] + 60.0f, p.position[2]};
  out = render::LookAtMatrix({at.x + 250.0f * bx, p.position[1] + 120.0f, at.z + 250.0f * bz}, at);
  return true;
}

}  // namespace

// Returns 0 when the run ends normally, 1 when a chosen frame could not be saved, and 2 when the
// options, the folder or the start of the scene fail.
int main(int argc, char** argv) {
  // Help is looked for before parsing, so it is shown even beside a wrong option or a missing
  // driver.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  Options o;
  std::string error;
  if (!Parse(argc, argv, o, error)) {
    std::fprintf(stderr, "matchshot: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  std::error_code ec;
  // The error code keeps a failure from throwing; the directory test below decides, so a folder
  // that already exists is accepted.
  std::filesystem::create_directories(o.out, ec);
  if (!std::filesystem::is_directory(o.out)) {
    std::fprintf(stderr, "matchshot: cannot make the folder %s\n", o.out.c_str());
    return 2;
  }
  core::DataFileLocator::RecordProgramStart();
  platform::SetLogQuiet(true);
  const std::string kind = std::to_string(o.kind);
  // Set before the scene starts, since the driver is brought up inside Start.
  setenv("GLACIER_ODDI_KIND", kind.c_str(), 1);
  render::SetManifestLogDirectory(o.out);
  opal3d::SetScreenshotDirectory(o.out);
  opal3d::SetScreenshotCounter(0);
  opal3d::InitInventory();

  // The renderer off-screen, dressed for the match, and the match beside it.
  int status = 0;
  {
    // The inner block destroys the scene, and with it the match and renderer, before the inventory
    // is emptied below.
    matchshot::MatchScene scene;
    matchshot::SceneOptions scene_options;
    scene_options.driver = o.driver;
    scene_options.width = o.width;
    scene_options.height = o.height;
    scene_options.frames = o.frames;
    scene_options.cameras = o.camera == "present";
    if (!scene.Start(scene_options, error)) {
      std::fprintf(stderr, "matchshot: %s\n", error.c_str());
      return 2;
    }
    // Ends after the last tick asked for or as soon as Tick reports the match over, whichever
    // comes first.
    for (int tick = 1; tick <= o.frames && scene.Tick(tick); ++tick) {
      opal3d::Matrix view;
      // Tick has just run the queue, whose hook sets the usual camera, so this view must be set
      // after it and before DrawPass. If OtherCamera returns false, view is not used and the
      // hook's camera stands.
      if ((o.camera == "overhead" || o.camera == "close") && OtherCamera(o, scene, view))
        scene.renderer().SetCameraTarget(view.m);
      scene.renderer().DrawPass();
      // The count is tested first, so a screenshot is written only for chosen ticks. A failed save
      // changes the exit status but lets the later shots go on.
      if (o.shots.count(tick) != 0 && opal3d::SaveScreenshot() != 1) {
        std::fprintf(stderr, "matchshot: the frame after tick %d was not saved\n", tick);
        status = 1;
      }
    }
  }
  // The game's clips stay in the engine after the scene: they go with the program.
  opal3d::g_Inventory.ClearAllSections();
  opal3d::g_Inventory.RemoveDynamicSections();
  return status;
}
