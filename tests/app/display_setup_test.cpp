// The display set-up over a stand-in prober (each library answers what the test says),
// and across dlopen with the real software driver and the recorder.
#include "app/display_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/ini_file.h"
#include "app/settings.h"
#include "core/object_scripter.h"
#include "oddi/recorder/recorder.h"
#include "platform/driver_library.h"
#include "platform/error_box.h"
#include "platform/log.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Outcome = ProbeResult::Outcome;

// Stands in for loading drivers. A library without an answer gives a default ProbeResult, which
// the set-up treats as a missing library: no device and no error box.
struct FakeProber : DriverProber {
  std::map<std::string, ProbeResult> answers;
  std::vector<std::string> probed;
  ProbeResult Probe(const std::string& library) override {
    probed.push_back(library);
    auto it = answers.find(library);
    return it == answers.end() ? ProbeResult{} : it->second;
  }
};

std::vector<ProbedMode> Modes(std::initializer_list<ProbedMode> modes) { return modes; }

// Makes the answer of a driver that loaded and listed its displays. Their order matters, because
// device indexes are handed out in it.
ProbeResult Driver(uint32_t type, std::vector<ProbedDisplay> displays) {
  ProbeResult r;
  r.outcome = Outcome::kRecords;
  r.driver_type = type;
  r.displays = std::move(displays);
  return r;
}

ProbedDisplay Display(const std::string& name, uint32_t primary, uint32_t hardware, std::vector<ProbedMode> modes) {
  ProbedDisplay d;
  d.name = name;
  d.primary = primary;
  d.hardware = hardware;
  d.modes = std::move(modes);
  return d;
}

// Drivers are probed in this order, so a software device, when there is one, comes before the
// OpenGL and hardware ones and takes index 0.
const std::vector<DriverProbe> kProbes = {{"oddi\\oddisftr", 0}, {"oddi\\oddiglr", 2}, {"oddi\\oddihw", 2}};

// Answers every error box with OK and keeps the texts.
struct BoxAnswers {
  BoxAnswers() {
    // The handler captures this object, so it may be installed only while the object lives; the
    // destructor puts the previous handler back.
    previous = platform::SetErrorBoxHandler([this](const std::string&, const std::string& text) {
      texts.push_back(text);
      return platform::ErrorBoxAnswer::kOk;
    });
  }
  ~BoxAnswers() { platform::SetErrorBoxHandler(previous); }
  platform::ErrorBoxHandler previous;
  std::vector<std::string> texts;
};

class DisplaySetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The directory carries the test's name, so tests running side by side do not overwrite each
    // other's settings file.
    root = fs::path(GLACIER_SCRATCH_DIR) / (std::string("display_setup_") + info->name());
    fs::remove_all(root);
    fs::create_directories(root);
    // The flag is global and a failed stored choice raises it, so it is cleared before and after
    // each test.
    SetAutomaticDetail(false);
  }
  void TearDown() override { SetAutomaticDetail(false); }

  // Writes the "Video" section and runs the set-up over a fresh settings file.
  void Run(const std::string& video) {
    const fs::path file = root / "gchice.ini";
    std::ofstream(file, std::ios::binary) << "[Video]\n" << video;
    // Settings and set-up start fresh on each call, so a test can call this repeatedly. The
    // scripter is kept: values published by an earlier call remain until they are overwritten.
    ini = IniFile();
    ini.SetPath(file.string());
    setup = DisplaySetup();
    setup.Run(ini, &scripter, prober, kProbes);
  }

  fs::path root;
  IniFile ini;
  core::tObjectScripter scripter;
  FakeProber prober;
  DisplaySetup setup;
};

TEST_F(DisplaySetupTest, ProbeRulesByDriverType) {
  // Of the eight modes, three 16-bit ones pass the 512 x 384 minimum (640 x 480, 512 x 384, 800 x
  // 600), and so do both 32-bit ones. Hence the list lengths 3 and 2 below. 511 x 384 and 512 x
  // 383 each miss by one pixel in one direction.
  const auto mixed = Modes({{640, 480, 16},
                            {320, 200, 16},
                            {512, 384, 16},
                            {511, 384, 16},
                            {512, 383, 16},
                            {640, 480, 32},
                            {1024, 768, 32},
                            {800, 600, 16}});
  struct Row {
    const char* what;
    const char* library;
    uint32_t type;
    uint32_t primary;
    int enable_opengl;
    std::vector<ProbedMode> modes;
    bool recorded;
    int device_class;
    std::string kind_text;
    std::vector<int> list_lengths;
  };
  // Software types get only the 16-bit list; types 2 and 3 get a second list for 32 bits. When
  // there are no 16-bit modes, the 32-bit ones move into list 0, so a recorded device has no empty
  // first list. Types 1, 4 and 5 are recorded only on a primary display, while type 2 becomes
  // class 2 on a secondary one.
  const std::vector<Row> rows = {
      {"software, primary", "oddi\\oddisftr", 1, 1, 1, mixed, true, 0, "Software", {3}},
      {"second software type", "oddi\\oddisftr", 5, 1, 1, mixed, true, 0, "Software", {3}},
      {"software not primary", "oddi\\oddisftr", 1, 0, 1, mixed, false, 0, "", {}},
      {"hardware, primary", "oddi\\oddiglr", 2, 1, 1, mixed, true, 1, "panel", {3, 2}},
      {"hardware, secondary", "oddi\\oddiglr", 2, 0, 1, mixed, true, 2, "panel", {3, 2}},
      {"OpenGL", "oddi\\oddiglr", 3, 1, 1, mixed, true, 3, "panel", {3, 2}},
      {"OpenGL, only 32-bit modes: list 0", "oddi\\oddiglr", 3, 1, 1, Modes({{800, 600, 32}}), true, 3, "panel", {1}},
      {"OpenGL switched off", "oddi\\oddiglr", 3, 1, 0, mixed, false, 0, "", {}},
      {"open type runs as software", "oddi\\oddiglr", 4, 1, 1, mixed, true, 0, "panel", {3}},
      {"open type not primary", "oddi\\oddiglr", 4, 0, 1, mixed, false, 0, "", {}},
      {"no mode large enough", "oddi\\oddiglr", 3, 1, 1, Modes({{320, 240, 16}, {511, 800, 32}}), false, 0, "", {}},
      {"unknown type", "oddi\\oddiglr", 9, 1, 1, mixed, false, 0, "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    prober.answers.clear();
    prober.answers[row.library] = Driver(row.type, {Display("panel", row.primary, 1, row.modes)});
    Run("enableOpenGL=" + std::to_string(row.enable_opengl) + "\n");
    ASSERT_EQ(setup.device_count, row.recorded ? 1 : 0);
    ASSERT_EQ(setup.devices.size(), row.recorded ? 1u : 0u);
    // A refused row has no device to look at; the two counts above are its whole check.
    if (!row.recorded) continue;
    const DisplayDevice& d = setup.devices[0];
    EXPECT_EQ(d.index, 0);
    EXPECT_EQ(d.device_class, row.device_class);
    // For types 1 and 5 the text is "Software"; otherwise it is the display's own name, even for
    // type 4, which has the software class.
    EXPECT_EQ(d.kind_text, row.kind_text);
    EXPECT_EQ(d.glhack, row.type == 3 ? 1 : 0);
    EXPECT_EQ(d.library, row.library);
    // The first half of the name follows the probed library and not the driver type, so a type 2
    // or type 4 driver in oddiglr is also called "Default OpenGL".
    EXPECT_EQ(d.name,
              std::string(row.library == std::string("oddi\\oddisftr") ? "Software" : "Default OpenGL") + " : panel");
    ASSERT_EQ(d.list_count, static_cast<int>(row.list_lengths.size()));
    for (int l = 0; l < d.list_count; ++l) {
      EXPECT_EQ(d.list_length(l), row.list_lengths[static_cast<std::size_t>(l)]);
      // Positions count modes of the same depth.
      for (int p = 0; p < d.list_length(l); ++p) EXPECT_EQ(d.GetMode(l, p)->position, static_cast<uint32_t>(p));
    }
  }
  // The first list keeps the driver's order and only modes of at least 512 x 384.
  prober.answers.clear();
  prober.answers["oddi\\oddiglr"] = Driver(3, {Display("panel", 1, 1, mixed)});
  // No enableOpenGL line is written here, yet the OpenGL device is recorded: a missing setting
  // counts as on.
  Run("");
  const DisplayDevice& gl = setup.devices.at(0);
  // 512 x 384 was third in the driver's list. It moves to position 1 because 320 x 200 before it
  // was dropped.
  EXPECT_EQ(gl.GetMode(0, 1)->text, "512 x 384");
  EXPECT_EQ(gl.GetMode(0, 2)->text, "800 x 600");
  EXPECT_EQ(gl.GetMode(1, 1)->depth_text, "32");
  EXPECT_EQ(gl.GetMode(0, 99)->text, "640 x 480") << "any other position gives the first mode";
  // A list the device lacks gives null, unlike a bad position, so callers must check the list
  // themselves.
  EXPECT_EQ(gl.GetMode(2, 0), nullptr);
  // The counts cover the modes that were kept, not the six 16-bit ones the driver offered.
  EXPECT_EQ(gl.mode_count_16, 3);
  EXPECT_EQ(gl.mode_count_32, 2);
}

TEST_F(DisplaySetupTest, RefusedDevicesGiveTheirIndexBack) {
  // Four displays are offered and two refused: "off" is not primary and "tiny" has no mode large
  // enough. The others must get indexes 0 and 1, without gaps, because DeviceID and GetDevice
  // count recorded devices.
  prober.answers["oddi\\oddisftr"] =
      Driver(1, {Display("off", 0, 0, Modes({{640, 480, 16}})), Display("on", 1, 0, Modes({{640, 480, 16}}))});
  prober.answers["oddi\\oddiglr"] =
      Driver(3, {Display("tiny", 1, 1, Modes({{320, 240, 16}})), Display("gl", 1, 1, Modes({{640, 480, 16}}))});
  Run("");
  ASSERT_EQ(setup.device_count, 2);
  EXPECT_EQ(setup.GetDevice(0)->name, "Software : on");
  EXPECT_EQ(setup.GetDevice(1)->name, "Default OpenGL : gl");
  EXPECT_EQ(setup.GetDevice(2), nullptr);
  EXPECT_EQ(setup.GetDevice(-1), nullptr);
}

TEST_F(DisplaySetupTest, FailedDriversShowTheirTextAndRecordNothing) {
  // Must exist before the set-up runs, so that error boxes are answered here and their texts
  // collected.
  BoxAnswers boxes;
  ProbeResult no_export, failed, no_device;
  no_export.outcome = Outcome::kNoExport;
  failed.outcome = Outcome::kCreateFailed;
  no_device.outcome = Outcome::kNoDevice;
  struct Row {
    const char* what;
    ProbeResult answer;
    std::vector<std::string> texts;
  };
  const Row rows[] = {
      {"missing library: silent", ProbeResult{}, {}},
      {"no export", no_export, {"Can't find DLL export function: oddiCreate()"}},
      {"creation failed", failed, {"Cannot initialize ODDI library, unkown error"}},
      {"no device: silent", no_device, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    boxes.texts.clear();
    prober.answers.clear();
    prober.answers["oddi\\oddisftr"] = row.answer;
    // A working second driver shows that a failure in the first one does not end the probing. Its
    // device then takes index 0.
    prober.answers["oddi\\oddiglr"] = Driver(3, {Display("gl", 1, 1, Modes({{640, 480, 16}}))});
    Run("");
    EXPECT_EQ(boxes.texts, row.texts);
    ASSERT_EQ(setup.device_count, 1) << "the next driver is still probed";
    EXPECT_EQ(setup.devices[0].device_class, kClassOpenGL);
  }
}

// Three devices: 0 software (primary), 1 OpenGL (primary), 2 hardware on a secondary display.
class StoredChoice : public DisplaySetupTest {
 protected:
  void SetUp() override {
    // The base class has to go first: it makes the directory Run writes to and clears the
    // automatic detail flag.
    DisplaySetupTest::SetUp();
    prober.answers["oddi\\oddisftr"] = Driver(1, {Display("soft", 1, 0, Modes({{640, 480, 16}, {800, 600, 16}}))});
    prober.answers["oddi\\oddiglr"] =
        Driver(3, {Display("gl", 1, 1, Modes({{640, 480, 16}, {800, 600, 16}, {640, 480, 32}, {800, 600, 32}}))});
    prober.answers["oddi\\oddihw"] = Driver(2, {Display("second", 0, 1, Modes({{640, 480, 16}, {800, 600, 32}}))});
  }
};

TEST_F(StoredChoice, IsKeptOnlyWhenItStillNamesAMode) {
  struct Row {
    const char* what;
    std::string video;
    int device;
    uint32_t width, height, bpp;
    bool automatic_detail;
  };
  const std::string mode = "Width=800\nHeight=600\nBPP=16\n";
  // A stored choice that no longer fits falls back to device 0 at 640 x 480 in 16 bits and turns
  // automatic detail on. The exception is a window on a secondary display, which falls back but
  // leaves the flag off. DeviceID and Driver must agree: "other driver" names device 0, which is
  // the software one, and is refused. Software ignores a stored depth of 32 and still finds 800 x
  // 600, but a depth of 24 is refused.
  const Row rows[] = {
      {"exact", "Driver=oddi\\oddisftr\nDeviceID=0\n" + mode, 0, 800, 600, 16, false},
      {"other name of the software driver", "Driver=oddi\\oddisftd\nDeviceID=0\n" + mode, 0, 800, 600, 16, false},
      {"forward slash", "Driver=oddi/oddisftd\nDeviceID=0\n" + mode, 0, 800, 600, 16, false},
      {"with .dll", "Driver=oddi\\oddisftd.dll\nDeviceID=0\n" + mode, 0, 800, 600, 16, false},
      {"bare with .so", "Driver=oddisftr.so\nDeviceID=0\n" + mode, 0, 800, 600, 16, false},
      {"old software name", "Driver=oddi\\oddigdid\nDeviceID=0\n" + mode, 0, 800, 600, 16, false},
      {"refused name", "Driver=../oddisftr\nDeviceID=0\n" + mode, 0, 640, 480, 16, true},
      {"other driver", "Driver=oddi\\oddiglr\nDeviceID=0\n" + mode, 0, 640, 480, 16, true},
      {"device gone", "Driver=oddi\\oddisftr\nDeviceID=7\n" + mode, 0, 640, 480, 16, true},
      {"window on a secondary display",
       "Driver=oddi\\oddihw\nDeviceID=2\nFullscreen=0\nWidth=640\nHeight=480\nBPP=16\n", 0, 640, 480, 16, false},
      {"secondary display full screen", "Driver=oddi\\oddihw\nDeviceID=2\nWidth=640\nHeight=480\nBPP=16\n", 2, 640, 480,
       16, false},
      {"no such depth", "Driver=oddi\\oddisftr\nDeviceID=0\nWidth=800\nHeight=600\nBPP=24\n", 0, 640, 480, 16, true},
      {"no such size", "Driver=oddi\\oddisftr\nDeviceID=0\nWidth=1024\nHeight=768\nBPP=16\n", 0, 640, 480, 16, true},
      {"32 bits on OpenGL: list 1", "Driver=oddi\\oddiglr\nDeviceID=1\nWidth=800\nHeight=600\nBPP=32\n", 1, 800, 600,
       32, false},
      {"32 bits on software: list 0", "Driver=oddi\\oddisftr\nDeviceID=0\nWidth=800\nHeight=600\nBPP=32\n", 0, 800, 600,
       16, false},
      {"bad choice on list 1 falls back to list 0 of device 0",
       "Driver=oddi\\oddisftr\nDeviceID=1\nWidth=800\nHeight=600\nBPP=32\n", 0, 640, 480, 16, true},
      {"nothing stored", "", 0, 640, 480, 16, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Cleared for each row, so that a flag raised by an earlier row cannot pass for this row's
    // result.
    SetAutomaticDetail(false);
    Run(row.video);
    ASSERT_NE(setup.selected_device(), nullptr);
    EXPECT_EQ(setup.selected_device()->index, row.device);
    ASSERT_TRUE(setup.selected_mode());
    EXPECT_EQ(setup.selected_mode()->width, row.width);
    EXPECT_EQ(setup.selected_mode()->height, row.height);
    EXPECT_EQ(setup.selected_mode()->bpp, row.bpp);
    EXPECT_EQ(AutomaticDetail(), row.automatic_detail);
    EXPECT_EQ(scripter.GetInt("disp_x"), static_cast<int32_t>(row.width));
    // What is published is the library of the chosen device, not the stored text: "oddi\\oddisftd"
    // in the settings still gives "oddi\\oddisftr" here.
    EXPECT_EQ(std::string(scripter.GetString("disp_dll")), setup.selected_device()->library);
  }
}

TEST_F(StoredChoice, PublishesTheSwitchesAfterRunAndSelectMode) {
  Run("Driver=oddi\\oddihw\nDeviceID=2\nFullscreen=0\nWidth=640\nHeight=480\nBPP=16\n");
  // Device 0 was chosen automatically; "Fullscreen" 0 stands on the primary display.
  EXPECT_EQ(scripter.GetInt("disp_fullscreen"), 0);
  // These describe device 0, which was chosen, and not device 2 from the settings, which is on a
  // secondary display.
  EXPECT_EQ(scripter.GetInt("disp_primary"), 1);
  EXPECT_EQ(scripter.GetInt("disp_vidmem"), 1);
  EXPECT_EQ(scripter.GetInt("glhack"), 0);

  // 800 x 480 and 640 x 400 each differ from 640 x 480 in one direction only, so the resolution
  // switch has to compare both width and height.
  prober.answers["oddi\\oddiglr"] = Driver(
      3,
      {Display("gl", 1, 1, Modes({{640, 480, 16}, {800, 480, 16}, {640, 400, 16}, {1024, 768, 16}, {640, 480, 32}}))});
  Run("Driver=oddi\\oddiglr\nDeviceID=1\nWidth=800\nHeight=480\nBPP=16\n");
  EXPECT_EQ(setup.resolution_switch, 1) << "800 x 480 is not the front end's mode";
  EXPECT_EQ(setup.depth_switch, 0);
  EXPECT_EQ(scripter.GetInt("glhack"), 1);
  struct Row {
    int position, list;
    int resolution_switch, depth_switch;
    uint32_t width, height;
  };
  // The switches are set against 640 x 480 in 16 bits. Position 0 of list 1 is 640 x 480 in 32
  // bits, so there only the depth switch is 1.
  const Row rows[] = {
      {0, 0, 0, 0, 640, 480},  {1, 0, 1, 0, 800, 480}, {2, 0, 1, 0, 640, 400},
      {3, 0, 1, 0, 1024, 768}, {0, 1, 0, 1, 640, 480},
  };
  for (const Row& row : rows) {
    // Position and list in one number: 30 is position 3 of list 0, and 1 is position 0 of list 1.
    SCOPED_TRACE(row.position * 10 + row.list);
    setup.SelectMode(row.position, row.list);
    EXPECT_EQ(setup.resolution_switch, row.resolution_switch);
    EXPECT_EQ(setup.depth_switch, row.depth_switch);
    EXPECT_EQ(setup.GetModeWidth(), row.width);
    EXPECT_EQ(scripter.GetInt("disp_y"), static_cast<int32_t>(row.height));
  }
  // A list the device lacks and a device that does not exist change nothing.
  setup.SelectMode(0, 2);
  // Still the last row's choice, 640 x 480 in 32 bits; the depth switch of 1 below shows that list
  // 1 stays selected.
  EXPECT_EQ(setup.GetModeWidth(), 640u);
  EXPECT_EQ(setup.depth_switch, 1);
  setup.SelectDevice(9);
  // Index 9 is refused before anything is marked as changed, and device 1 stays selected.
  EXPECT_EQ(setup.display_changed, 0);
  EXPECT_EQ(setup.selected_device()->index, 1);
  // The secondary display always runs full screen.
  setup.SelectDevice(2);
  EXPECT_EQ(setup.display_changed, 1);
  // Selecting a device publishes its values at once; no call to Run or SelectMode is needed in
  // between.
  EXPECT_EQ(std::string(scripter.GetString("disp_dll")), "oddi\\oddihw");
  EXPECT_EQ(scripter.GetInt("disp_fullscreen"), 1);
  EXPECT_EQ(scripter.GetInt("disp_primary"), 0);
}

TEST_F(DisplaySetupTest, WithoutDevicesOrWithout640x480TheChoiceStillExists) {
  {
    SCOPED_TRACE("no device");
    platform::LogCapture log;
    // A value no mode here would give, set before the run, so that publishing by mistake would
    // show.
    scripter.SetInt("disp_x", 1234);
    Run("");
    EXPECT_EQ(log.CountContaining("No usable display device found"), 1);
    EXPECT_EQ(setup.selected_device(), nullptr);
    // With no selected mode the getters answer 640 x 480, so callers get a usable size even
    // without a device.
    EXPECT_EQ(setup.GetModeWidth(), 640u);
    EXPECT_EQ(setup.GetModeHeight(), 480u);
    EXPECT_EQ(scripter.GetInt("disp_x"), 1234) << "the application's defaults stay";
    // Without a device there is no list to choose from, so the call must leave the default size
    // alone.
    setup.SelectMode(0, 0);
    EXPECT_EQ(setup.GetModeWidth(), 640u);
  }
  {
    SCOPED_TRACE("no 640 x 480 mode");
    prober.answers["oddi\\oddisftr"] = Driver(1, {Display("soft", 1, 0, Modes({{800, 600, 16}, {1024, 768, 16}}))});
    Run("");
    ASSERT_TRUE(setup.selected_mode());
    // With no 640 x 480 on offer, the first mode of the list is taken. It differs from the front
    // end's size, hence the resolution switch of 1 below.
    EXPECT_EQ(setup.selected_mode()->width, 800u);
    EXPECT_EQ(scripter.GetInt("disp_x"), 800);
    EXPECT_EQ(setup.resolution_switch, 1);
  }
}

// Across dlopen: the drivers under <exe dir>/oddi/.
TEST_F(DisplaySetupTest, ProbesTheBuiltDrivers) {
  LibraryDriverProber real;
  {
    SCOPED_TRACE("software driver");
    DisplaySetup s;
    // Run would take this from the settings; here ProbeDriver is called directly, so the test sets
    // it.
    s.enable_opengl = 1;
    s.ProbeDriver(real, "oddi\\oddisftr", 0);
    ASSERT_EQ(s.device_count, 1);
    const DisplayDevice& d = s.devices[0];
    EXPECT_EQ(d.device_class, kClassSoftware);
    EXPECT_EQ(d.kind_text, "Software");
    EXPECT_EQ(d.list_count, 1);
    // An assertion and not an expectation, because the loop below would pass without checking
    // anything on an empty list.
    ASSERT_GT(d.list_length(0), 0);
    for (int p = 0; p < d.list_length(0); ++p) {
      const DisplayMode* m = d.GetMode(0, p);
      EXPECT_EQ(m->bpp, 16u);
      EXPECT_GE(m->width, kMinModeWidth);
      EXPECT_GE(m->height, kMinModeHeight);
    }
    EXPECT_EQ(d.GetMode(0, 0)->text, "640 x 480") << "driver order";
  }
  {
    SCOPED_TRACE("recorder as an OpenGL driver in the second slot");
    // The test opens the recorder itself and keeps it open during the probes. A library loaded
    // twice in one process shares its data, so the script set here is the one the prober's driver
    // follows.
    platform::DriverLibrary control;
    ASSERT_TRUE(control.Open("oddirec"));
    using ControlFn = oddirec::Recorder* (*)();
    auto recorder = reinterpret_cast<ControlFn>(control.Symbol("oddirecControl"))();
    recorder->Reset();
    recorder->script.kind = kOddiKindOpenGL;
    recorder->script.primaryWords = {1};
    recorder->script.screenWidth = 800;
    recorder->script.screenHeight = 600;
    // The first pass records the OpenGL device next to the software one; the second must refuse
    // it, although the driver still loads and answers.
    for (int enable : {1, 0}) {
      SCOPED_TRACE(enable);
      DisplaySetup s;
      s.enable_opengl = enable;
      s.ProbeDriver(real, "oddi\\oddisftr", 0);
      s.ProbeDriver(real, "oddi\\oddirec", 2);
      // The software device is there in both passes, so the count is 2 with OpenGL on and 1 with
      // it off.
      ASSERT_EQ(s.device_count, 1 + enable);
      if (!enable) continue;
      const DisplayDevice& gl = s.devices[1];
      EXPECT_EQ(gl.name, "Default OpenGL : recorder display 0");
      EXPECT_EQ(gl.list_count, 2);
      // List 1 holds the 32-bit modes, and its first one has the screen size scripted above.
      EXPECT_EQ(gl.GetMode(1, 0)->text, "800 x 600");
    }
    // Checked after both passes, so it also covers the probe whose device was refused.
    EXPECT_EQ(recorder->liveObjects, 0) << "the probe releases the device";
    recorder->Reset();
  }
}

}  // namespace
}  // namespace app
