/*
 * Exercises the settings code from file to memory and back. A test puts text into gchice.ini in a
 * scratch folder, runs a start-up, looks at the game record, the recorded render commands and the
 * log, and often saves and reads the file again. The fixture's fakes stand in for renderer,
 * display and controllers, and reach the code through SetSettingsServices. The current record, the
 * settings file object and the services are process-wide, so each start-up first tears down the
 * previous one, and the order of its steps matters. The IniFile tests need none of this and work
 * on lines held in memory or on a single file.
 */
#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/game_setup.h"
#include "core/object_scripter.h"
#include "core/startup_options.h"
#include "platform/log.h"
#include "support/scratch_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using core::GameSetup;

// Keeps each queued command in order instead of drawing. RendererReady starts out false, so a test
// has to set ready itself before it can expect gamma to be passed on.
struct RecordingRenderSink : SettingsRenderSink {
  std::vector<std::pair<DetailCommand, int>> details;
  std::vector<int> gammas;
  bool ready = false;
  void QueueDetail(DetailCommand kind, int value) override { details.emplace_back(kind, value); }
  void QueueGamma(int level) override { gammas.push_back(level); }
  bool RendererReady() const override { return ready; }
  // Searches from the newest entry back, so a kind queued several times yields its latest value.
  // The result -1 means that no command of that kind was queued, which some tests expect.
  int Last(DetailCommand kind) const {
    for (auto it = details.rbegin(); it != details.rend(); ++it)
      if (it->first == kind) return it->second;
    return -1;
  }
};

// Answers the display questions with fixed values. The video choice differs on purpose from the
// default file (800 by 600 against 640 by 480), so a test can tell whether the saved file holds
// the choice in use or the default text.
struct FakeDisplay : DisplayInfo {
  int device = 2;
  int device_class = 0;
  VideoChoice video{"oddi/oddisftr.so", "Software", 0, 800, 600, 16};
  std::vector<int> auto_configured;
  int auto_detail = -1;  // when >= 0, what auto-configuration sets the details to
  int SelectedDevice() const override { return device; }
  int SelectedDeviceClass() const override { return device_class; }
  VideoChoice VideoValues() const override { return video; }
  // Notes the device even when auto_detail is negative, so a test can count the calls without
  // changing any detail. The details are set through the same setters as elsewhere, and only when
  // a current record exists, which Start arranges before it registers the keys.
  void AutoConfigureDetail(int dev) override {
    auto_configured.push_back(dev);
    if (auto_detail >= 0 && core::g_GameSetup) {
      SetStadiumDetail(auto_detail, *core::g_GameSetup);
      SetTextureDetail(auto_detail, *core::g_GameSetup);
    }
  }
};

// Binary mode keeps carriage returns and NUL bytes visible to the checks. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the next
// line can already read the file. Existing content is replaced.
void WriteFile(const fs::path& p, const std::string& body) { std::ofstream(p, std::ios::binary) << body; }

// One program life around the settings: start-up, optional edits, shutdown.
class Settings : public ::testing::Test {
 public:
  // Each test gets a folder named after itself, emptied first in case an aborted run left files
  // behind. The services are set here and not in Start, so the fakes keep their contents across
  // several starts in one test.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::path(GLACIER_SCRATCH_DIR) / (std::string("settings_") + info->name());
    fs::remove_all(root);
    exe_dir = root / "bin";
    fs::create_directories(exe_dir);
    env.home = (root / "home").string();
    // Looks at read_only_exe on each call, so a test can flip the flag after SetUp. Only exe_dir
    // can be refused; any other folder counts as writable, and no real permissions are touched.
    env.is_writable = [this](const fs::path& dir) { return !(read_only_exe && dir == exe_dir); };
    controllers.joystick_count = 2;
    controllers.present = {true, true};
    // Hands out pointers to members of this fixture, so TearDown has to withdraw them before the
    // fixture is destroyed.
    SetSettingsServices({&render, &display, &controllers});
  }
  void TearDown() override {
    SetSettingsServices({});
    Stop();
    std::error_code ec;
    // A test may have taken rights away, so the owner's rights on the root are restored before the
    // removal. Both calls use the error-code form, so a failed cleanup does not throw out of
    // TearDown.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }

  // The start-up order of the application: options, file, controller maps, record, run.
  void Start() {
    // Ends the previous life first, so a test may call Start repeatedly. The file on disk and the
    // fakes survive, while the scripter and the record are built anew.
    Stop();
    scripter = std::make_unique<core::tObjectScripter>();
    // Registered so that a test can show that a settings file naming disp_dll leaves this buffer
    // empty.
    scripter->RegisterVariable("string", "disp_dll", disp_dll);
    // Starts at 0 so that the console=1 of the default file has a visible effect.
    scripter->SetInt("console", 0);
    core::RegisterStartupOptions(*scripter);
    PrepareSettingsFile(exe_dir, env);
    LoadControllerMaps();
    setup = std::make_unique<GameSetup>();
    // Must come before the keys are registered: the automatic detail choice can run during
    // registration, and the fake display writes to the record through this global.
    core::g_GameSetup = setup.get();
    RegisterSettingsKeys(*setup);
  }
  // The global is cleared before the record it points to is destroyed, so it is not left dangling.
  // Calling this twice, as TearDown may do after a test's own Stop, does no harm because resetting
  // an empty pointer does nothing.
  void Stop() {
    core::g_GameSetup = nullptr;
    setup.reset();
    scripter.reset();
  }
  // Asks the settings file object where it ended up, so tests follow the folder that was really
  // chosen instead of assuming exe_dir.
  fs::path SettingsPath() const { return fs::path(g_SettingsFile.path()); }

  fs::path root, exe_dir;
  bool read_only_exe = false;
  SettingsEnvironment env;
  RecordingRenderSink render;
  FakeDisplay display;
  InMemoryControllerMapStore controllers;
  char disp_dll[core::kScriptStringSize] = {};
  std::unique_ptr<core::tObjectScripter> scripter;
  std::unique_ptr<GameSetup> setup;
};

// The values a settings file can hold, field by field.
std::vector<long> SavedFields(const GameSetup& g) {
  // The order is fixed, so two lists can be compared position by position. The TCPIP text is not
  // among the values, and the start-up options live outside the record and are gathered by
  // NetworkOptions. A new saved setting has to be added here, or the round-trip tests will not
  // notice its loss.
  std::vector<long> v = {g.mode_of_play,
                         g.difficulty,
                         g.period_length,
                         g.offsides,
                         g.two_line_pass,
                         g.icing,
                         g.injuries,
                         g.penalties,
                         g.fighting,
                         g.penalty_shots,
                         g.line_change,
                         g.home_coaching,
                         g.away_coaching,
                         g.home_goalie,
                         g.away_goalie,
                         g.puck_glow,
                         g.stadium_detail,
                         g.player_detail,
                         g.texture_detail,
                         g.shadow_detail,
                         g.ice_texture,
                         g.gamma_level,
                         g.player_labels,
                         g.air,
                         g.passing_arrows,
                         g.passing_target,
                         g.shot_radar,
                         g.puck_lumitrail,
                         static_cast<long>(g.camera),
                         g.chase_zoom,
                         g.default_zoom,
                         g.overhead_zoom,
                         g.rafter_zoom,
                         g.broadcase_zoom,
                         g.press_zoom,
                         g.fe_fx_volume,
                         g.fe_music_volume,
                         g.arena_fx_volume,
                         g.arena_music_volume,
                         g.announcer_volume,
                         g.color_com_volume,
                         g.crowd_volume,
                         g.color_com_on,
                         g.announcer_on,
                         g.fe_music_on,
                         g.fe_fx_on,
                         g.arena_music_on,
                         g.arena_fx_on,
                         g.crowd_on,
                         g.stereo,
                         g.soft_mixer,
                         g.language};
  return v;
}

// Reads the six network rows from column 1 of the start-up options, the same column the tests
// write with SetStartupOption. It complements SavedFields, which sees only the record.
std::vector<int> NetworkOptions() {
  std::vector<int> v;
  for (std::uint16_t row : {core::kOptNetType, core::kOptProtocol, core::kOptLocalPlayers, core::kOptRemotePlayers,
                            core::kOptTicker, core::kOptShowDialog})
    v.push_back(core::GetStartupOption(1, row));
  return v;
}

TEST_F(Settings, FirstRunWritesDefaultsThenTheWholeStateAtExit) {
  // A value of 0 or more makes the fake change the details, here to 2, so the effect of the
  // automatic choice can be seen in the record and later in the saved file.
  display.auto_detail = 2;
  // Three joysticks are counted while the fixture marks only the first two as present. The saved
  // file must still hold [Joystick2], so the count decides which sections are written.
  controllers.joystick_count = 3;
  platform::LogCapture log;
  Start();
  EXPECT_EQ(SettingsPath(), exe_dir / "gchice.ini");
  EXPECT_EQ(log.CountContaining("Settings file: " + SettingsPath().string()), 1);
  std::string text = ReadFile(SettingsPath());
  for (const char* line :
       {"[Video]",    "Driver=",        "Device=Direct3D", "DeviceID=-1",   "Width=640",    "Height=480",
        "BPP=16",     "enableOpenGL=1", "[Debug]",         "console=1",     "[Network]",    "NETTYPE=0",
        "PROTOCOL=1", "SHOW_DIALOG=0",  "[Graphics]",      "gamma_level=5", "[Camera]",     "broadcase_zoom=128",
        "[Rules]",    "2line_pass=0",   "penalties=2",     "[Sound]",       "announcer=10", "stereo=2\nsoft_mixer=0",
        "[Language]", "language=0"})
    EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line;
  // The default file holds no controller maps; their sections first appear when the state is saved
  // below.
  EXPECT_EQ(text.find("Keyboard"), std::string::npos);
  EXPECT_EQ(scripter->GetInt("console"), 1);
  // The automatic choice overrides what the default file said, once.
  EXPECT_EQ(display.auto_configured, std::vector<int>{2});
  EXPECT_EQ(setup->stadium_detail, 2);
  // The request for automatic detail is used up by the first run, so the next start keeps what the
  // user has chosen.
  EXPECT_FALSE(AutomaticDetail());

  SaveSettings(*setup);
  text = ReadFile(SettingsPath());
  // Width=800 and the driver come from the fake display's choice, replacing the 640 and the empty
  // driver of the default file, and stadium_detail=2 comes from the automatic choice.
  for (const char* line : {"[Keyboard0]", "[Keyboard1]", "CTRL_PAUSE=193", "[Joystick0]", "[Joystick2]", "JOY_WRIST=7",
                           "stadium_detail=2", "Width=800", "Driver=oddi/oddisftr.so"})
    EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line;
  // Three joysticks are numbered 0 to 2, so a section with number 3 would be one too many.
  EXPECT_EQ(text.find("[Joystick3]"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

// Each row is written below a [Rules] header, even sound, language and camera keys, so the table
// also shows that a key takes effect whatever section it stands in.
TEST_F(Settings, KeyHandlersTable) {
  struct Row {
    const char* lines;
    // The class alters what player_detail sends to the renderer: 1 stays 1 for class 0, becomes 3
    // for class 2, and 0 becomes 2 for class 3. For class 5 nothing is queued, so Last answers -1.
    int device_class;
    std::function<void(const GameSetup&, const RecordingRenderSink&)> check;
  };
  const std::vector<Row> rows = {
      {"announcer=25", 0, [](const GameSetup& g, auto&) {
         // 25 is limited to 10, and ten steps of 1573 give 15730. The record holds the scaled
         // volume, the file holds the step.
         EXPECT_EQ(g.announcer_volume, 15730);
         EXPECT_EQ(g.announcer_on, 1);
       }},
      {"announcer=-3\ncrowd=4", 0, [](const GameSetup& g, auto&) {
         // A negative step is limited to 0, and a volume of 0 also switches the channel off.
         EXPECT_EQ(g.announcer_volume, 0);
         EXPECT_EQ(g.announcer_on, 0);
         // One crowd step is 6553, so step 4 is 26212 and the highest step is 65530, which still
         // fits the 16-bit volume field.
         EXPECT_EQ(g.crowd_volume, 4 * 6553);
       }},
      {"language=7", 0, [](const GameSetup& g, auto&) { EXPECT_EQ(g.language, 3); }},
      {"language=-2", 0, [](const GameSetup& g, auto&) { EXPECT_EQ(g.language, 0); }},
      {"TCPIP=0123456789012345678901234567890123456789", 0,
       [](const GameSetup& g, auto&) { EXPECT_STREQ(g.TCPIP, "01234567890123456789012345678901"); }},
      {"player_detail=1", 0, [](const GameSetup& g, const RecordingRenderSink& r) {
         EXPECT_EQ(g.player_detail, 1);
         EXPECT_EQ(r.Last(DetailCommand::kPlayerDetail), 1);
       }},
      {"player_detail=1", 2, [](auto&, const RecordingRenderSink& r) { EXPECT_EQ(r.Last(DetailCommand::kPlayerDetail), 3); }},
      {"player_detail=0", 3, [](auto&, const RecordingRenderSink& r) { EXPECT_EQ(r.Last(DetailCommand::kPlayerDetail), 2); }},
      {"player_detail=1", 5, [](auto&, const RecordingRenderSink& r) { EXPECT_EQ(r.Last(DetailCommand::kPlayerDetail), -1); }},
      {"stadium_detail=258\npuck_lumitrail=0", 0, [](const GameSetup& g, const RecordingRenderSink& r) {
         // Cut to eight bits, 258 would be 2, a permitted detail. The expected 0 shows that the
         // range is judged on the whole number before it is stored.
         EXPECT_EQ(g.stadium_detail, 0);  // out of range: the default
         EXPECT_EQ(r.Last(DetailCommand::kStadiumDetail), 0);
         EXPECT_EQ(r.Last(DetailCommand::kPuckTrail), 0);
       }},
      {"gamma_level=14\ncamera=GOALIEMASK\nmode_of_play=SEASON", 0,
       [](const GameSetup& g, const RecordingRenderSink& r) {
         // Gamma is a limited key, so 14 goes to the nearest end, 10, and not to the default 5.
         EXPECT_EQ(g.gamma_level, 10);
         EXPECT_TRUE(r.gammas.empty());  // the renderer does not exist yet
         // Names are accepted in place of numbers: GOALIEMASK reads as 9 and, on the next line,
         // SEASON as 2.
         EXPECT_EQ(g.camera, 9u);
         EXPECT_EQ(g.mode_of_play, 2);
       }},
      {"[Network]\nNETTYPE=SERVER\nPROTOCOL = MODEM ; RPLAYERS 4", 0, [](auto&, auto&) {
         // One line may hold several commands separated by a semicolon, with or without an equals
         // sign: the second line of this row sets PROTOCOL and then RPLAYERS.
         EXPECT_EQ(core::GetStartupOption(1, core::kOptNetType), 1);
         EXPECT_EQ(core::GetStartupOption(1, core::kOptProtocol), 2);
         EXPECT_EQ(core::GetStartupOption(1, core::kOptRemotePlayers), 4);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lines);
    // Clears the recorded commands, so that Last cannot answer with a value queued by an earlier
    // row.
    render = {};
    display.device_class = row.device_class;
    WriteFile(exe_dir / "gchice.ini", std::string("[Rules]\n") + row.lines + "\n");
    Start();
    row.check(*setup, render);
  }
}

TEST_F(Settings, SavedLevelsAndDemonstrationGames) {
  // The file has no section header at all, and its keys still have to be read. The two volumes are
  // out of range on opposite sides, so the save below must show 10 and 0.
  WriteFile(exe_dir / "gchice.ini", "announcer=25\ncrowd=-3\nmode_of_play=2\nperiod_length=10\n");
  Start();
  // A demonstration game borrows the rules; the file keeps the user's own.
  setup->saved_mode_of_play = setup->mode_of_play;
  setup->saved_period_length = setup->period_length;
  // From here the live values are 1 and 2 while the saved ones are 2 and 10. The file must end up
  // with the saved pair, so writing the live fields would fail the check below.
  setup->mode_of_play = 1;
  setup->period_length = 2;
  setup->game_kind = 0x4100;
  SaveSettings(*setup);
  std::string text = ReadFile(SettingsPath());
  // The volumes are turned back into steps for the file: the limited announcer volume is written
  // as 10, not as 15730 and not as the 25 that was read.
  for (const char* line : {"announcer=10", "crowd=0", "mode_of_play=2", "period_length=10"})
    EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line;
}

TEST_F(Settings, ControllerMapsByPlayerAndJoystickIndex) {
  controllers.joystick_count = 8;
  controllers.present.fill(true);
  // Fills the second player's map with a recognisable value, so that keys left alone can be told
  // from keys set to 0 or read from the file.
  controllers.keyboards[1].fill(50);
  WriteFile(exe_dir / "gchice.ini",
            "[Keyboard0]\nCTRL_UP=300\nCTRL_LEFT=65\n"
            "[Keyboard1]\nCTRL_LEFT=66\nCTRL_DOWN=67\n"
            "[Joystick6]\nJOY_WRIST=20\n[Joystick7]\nJOY_PAUSE=31\nJOY_PASS=-1\n");
  Start();
  // A key code is stored in eight bits, so 300 becomes 44.
  EXPECT_EQ(controllers.keyboards[0][0], 300 & 255);
  // Slot 0 is CTRL_UP, slot 1 CTRL_DOWN and slot 2 CTRL_LEFT. A section that has CTRL_UP replaces
  // the whole map, and keys it does not mention become 0.
  EXPECT_EQ(controllers.keyboards[0][1], 0);  // missing among the other nineteen
  EXPECT_EQ(controllers.keyboards[0][2], 65);
  // Without CTRL_UP the whole section is passed over, so the 66 given for CTRL_LEFT is not used
  // either.
  EXPECT_EQ(controllers.keyboards[1][2], 50);  // no CTRL_UP: built-in keys stay
  EXPECT_EQ(controllers.joysticks[6][7], 20);
  EXPECT_EQ(controllers.joysticks[7][5], 31);
  // Joystick entries are judged one by one, unlike the keyboard maps: JOY_PAUSE=31 in the same
  // section is accepted although JOY_PASS=-1 is refused.
  EXPECT_EQ(controllers.joysticks[7][8], 8);  // out of range: the default stays
  SaveSettings(*setup);
  std::string text = ReadFile(SettingsPath());
  // The refused -1 is replaced where it stood by the 8 in force, and the missing JOY_WRIST is
  // written out with its default 7.
  EXPECT_NE(text.find("[Joystick7]\nJOY_PAUSE=31\nJOY_PASS=8\nJOY_WRIST=7\n"), std::string::npos);
}

TEST_F(Settings, PathResolution) {
  // Writable folder of the executable.
  EXPECT_EQ(ResolveSettingsDirectory(exe_dir, env), exe_dir);

  // Read-only folder: $XDG_CONFIG_HOME/glacier, created owner-only.
  read_only_exe = true;
  env.xdg_config_home = (root / "xdg").string();
  fs::path dir = ResolveSettingsDirectory(exe_dir, env);
  EXPECT_EQ(dir, root / "xdg" / "glacier");
  // The mask drops the bits beyond the ordinary permissions, and what is left must be read, write
  // and search for the owner and nothing for anyone else.
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);

  // Unset (or relative) $XDG_CONFIG_HOME: ~/.config/glacier, seeded from the shipped file.
  WriteFile(exe_dir / "gchice.ini", "[Rules]\ndifficulty=2\n");
  // A relative path would depend on the working directory, so it is treated like an unset variable
  // and the home folder is used.
  env.xdg_config_home = "relative/path";
  dir = ResolveSettingsDirectory(exe_dir, env);
  EXPECT_EQ(dir, root / "home" / ".config" / "glacier");
  // The user's folder starts with a copy of the file next to the executable, so settings shipped
  // there are not lost when that folder cannot be written.
  EXPECT_EQ(ReadFile(dir / "gchice.ini"), "[Rules]\ndifficulty=2\n");

  // The seeded file is what the run reads, even from another working directory.
  fs::path elsewhere = root / "elsewhere";
  fs::create_directories(elsewhere);
  // A decoy with difficulty 0 in the working directory. The default is 1 and the seeded file says
  // 2, so the final check tells all three sources apart.
  WriteFile(elsewhere / "gchice.ini", "[Rules]\ndifficulty=0\n");
  fs::path saved_cwd = fs::current_path();
  fs::current_path(elsewhere);
  Start();
  // The working directory belongs to the whole process, so it is put back at once, before any
  // check and before TearDown removes the folder.
  fs::current_path(saved_cwd);
  EXPECT_EQ(SettingsPath(), dir / "gchice.ini");
  EXPECT_EQ(setup->difficulty, 2);
}

// A broken file moves to a free name: the older broken files stay as they were.
TEST_F(Settings, BrokenFileNeverReplacesAnOlderOne) {
  WriteFile(exe_dir / "gchice.ini.bad", "oldest");
  // Takes the plain .bad name and the numbers 1 to 99, so that the first free name has three
  // digits and a search limited to two digits would fail.
  for (int n = 1; n <= 99; ++n) WriteFile(exe_dir / ("gchice.ini.bad" + std::to_string(n)), "old " + std::to_string(n));
  // The explicit length is needed because a plain C string would end at the first NUL. The 15
  // bytes are 13 of text with its newline, the written NUL and the literal's own terminator.
  WriteFile(exe_dir / "gchice.ini", std::string("difficulty=2\n\0", 15));
  platform::LogCapture log;
  Start();
  EXPECT_EQ(ReadFile(exe_dir / "gchice.ini.bad"), "oldest");
  EXPECT_EQ(ReadFile(exe_dir / "gchice.ini.bad99"), "old 99");
  // The moved file must be identical byte for byte, including its NULs, so the user can still
  // recover what it held.
  EXPECT_EQ(ReadFile(exe_dir / "gchice.ini.bad100"), std::string("difficulty=2\n\0", 15));
  EXPECT_EQ(log.CountContaining("moved to"), 1);
}

// A settings folder that cannot be made is named as the fault; no copy is tried into it.
TEST_F(Settings, UncreatableSettingsFolderIsNamed) {
  read_only_exe = true;
  WriteFile(exe_dir / "gchice.ini", "[Rules]\ndifficulty=2\n");
  // A regular file stands where the parent folder is expected, so creating the folder below it has
  // to fail whatever rights the test runs with.
  WriteFile(root / "blocker", "a file where the folder would go");
  env.xdg_config_home = (root / "blocker").string();
  platform::LogCapture log;
  ResolveSettingsDirectory(exe_dir, env);
  EXPECT_EQ(log.CountContaining("Cannot create the settings directory " + (root / "blocker" / "glacier").string()), 1);
  // A failed copy would only be a consequence of the missing folder, and a second message about it
  // would hide the real cause.
  EXPECT_EQ(log.CountContaining("Cannot copy"), 0);
}

TEST_F(Settings, DefaultsReadBackAsAFreshRecord) {
  Start();  // writes the defaults
  // Holds the defaults the record is built with. Comparing against it ties two sources together:
  // the default file's text and the record's initial values have to agree.
  const GameSetup fresh;
  const std::vector<int> fresh_options = NetworkOptions();
  // Scramble every saved value, then run the default file again.
  for (const char* line : {"NETTYPE 2", "PROTOCOL 0", "LPLAYERS 3", "RPLAYERS 5", "TICKER 1", "SHOW_DIALOG 1"})
    scripter->ExecuteText(line);
  // Camera and gamma are set directly in the record, while the other keys are changed through the
  // scripter below.
  setup->camera = 4;
  setup->gamma_level = 9;
  for (const char* key : {"mode_of_play", "difficulty", "period_length", "offsides", "2line_pass", "icing", "injuries",
                          "penalties", "fighting", "penalty_shots", "line_change", "home_coaching", "away_coaching",
                          "home_goalie", "away_goalie", "puck_glow", "stadium_detail", "player_detail",
                          "texture_detail", "shadow_detail", "ice_texture", "player_labels", "air", "passing_arrows",
                          "passing_target", "shot_radar", "puck_lumitrail", "chase_zoom", "default_zoom",
                          "overhead_zoom", "rafter_zoom", "broadcase_zoom", "press_zoom", "announcer", "fe_music",
                          "fe_fx", "crowd", "arena_music", "arena_fx", "color_com", "stereo", "language"})
    scripter->ExecuteText(std::string(key) + " 3");
  scripter->ExecuteText("soft_mixer 1");
  // Guards the test itself: if the scrambling had changed nothing, the comparisons at the end
  // would pass without showing anything.
  ASSERT_NE(SavedFields(*setup), SavedFields(fresh));
  ASSERT_NE(NetworkOptions(), fresh_options);
  // Runs the file again within the same program life, so the values must come from its lines and
  // not from a newly built record.
  scripter->ExecuteConfigFile(SettingsPath().string());
  EXPECT_EQ(SavedFields(*setup), SavedFields(fresh));
  EXPECT_EQ(NetworkOptions(), fresh_options);
}

TEST_F(Settings, ChangedStateSurvivesSaveAndRerun) {
  Start();
  setup->difficulty = 2;
  setup->two_line_pass = 1;
  setup->camera = 7;
  setup->gamma_level = 8;
  setup->press_zoom = 200;
  // A whole number of steps is needed here because the file stores the step. A volume between two
  // steps would come back rounded and differ from the saved list.
  setup->fe_music_volume = 4 * core::kFeMusicFactor;
  setup->fe_music_on = 1;
  setup->stereo = 0;
  setup->soft_mixer = 1;
  setup->language = 2;
  core::SetStartupOption(1, core::kOptNetType, 2);
  core::SetStartupOption(1, core::kOptShowDialog, 1);
  controllers.keyboards[0][3] = 77;
  controllers.joysticks[1][9] = 4;
  const std::vector<long> before = SavedFields(*setup);
  const std::vector<int> options = NetworkOptions();
  SaveSettings(*setup);

  // Replaces the contents of the same store, so the pointer held by the services stays valid. The
  // 77 and the 4 expected below can then only have come from the file.
  controllers = InMemoryControllerMapStore();
  controllers.joystick_count = 2;
  controllers.present = {true, true};
  Start();
  EXPECT_EQ(SavedFields(*setup), before);
  EXPECT_EQ(NetworkOptions(), options);
  EXPECT_EQ(controllers.keyboards[0][3], 77);
  EXPECT_EQ(controllers.joysticks[1][9], 4);
}

TEST_F(Settings, EditedFileKeepsItsLinesAndLosesNothing) {
  fs::copy_file(fs::path(GLACIER_TEST_SOURCE_DIR) / "fixtures" / "edited.ini", exe_dir / "gchice.ini");
  Start();
  EXPECT_EQ(setup->difficulty, 2);
  EXPECT_EQ(setup->period_length, 10);
  EXPECT_EQ(controllers.joysticks[0][7], 2);
  EXPECT_EQ(controllers.joysticks[0][8], 8);
  LoadGammaLevel(*setup);
  EXPECT_EQ(setup->gamma_level, 7);
  SaveSettings(*setup);
  std::string text = ReadFile(SettingsPath());
  // The hand-written spelling has to survive: [video] and [graphics] stay in lower case although
  // the program writes them with a capital, and the key Fullscreen is kept too.
  for (const char* line : {"; Settings edited by hand", "[video]", "Fullscreen=1", "# a comment the game must keep",
                           "difficulty=2", "[graphics]", "gamma_level=7"})
    EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line;
  // A line that is no "key=value", section, comment or blank cannot be read: the run
  // named it, and it is not written back.
  EXPECT_EQ(text.find("unknown_line_kept"), std::string::npos);
  // Keys are updated where they stand: one [Rules], one gamma_level.
  EXPECT_EQ(text.find("[Rules]"), text.rfind("[Rules]"));
  // First and last occurrence being equal means that the key appears exactly once. An update that
  // added a new line would leave two, and the older one could win at the next start.
  EXPECT_EQ(text.find("gamma_level="), text.rfind("gamma_level="));
}

TEST_F(Settings, TextRunMatchesTheFileRun) {
  // The settings given as text (the fuzzer's way in) set the same state and write the
  // same lines as the file they came from.
  const std::string body = ReadFile(fs::path(GLACIER_TEST_SOURCE_DIR) / "fixtures" / "edited.ini");
  WriteFile(exe_dir / "gchice.ini", body);
  Start();
  LoadGammaLevel(*setup);
  const std::vector<long> from_file = SavedFields(*setup);
  // Copied now, because the second life below uses a store of its own and the comparison needs the
  // values the first one read.
  const auto joysticks_from_file = controllers.joysticks;
  SaveSettings(*setup);
  const std::string saved = ReadFile(SettingsPath());

  // A second program life over the same text: fresh scripter, state and controllers.
  Stop();
  // Repeats the steps of Start by hand, in the same order, but with the text in place of a file on
  // disk. The controller maps again have to be loaded after the lines are in memory and before the
  // keys are registered.
  scripter = std::make_unique<core::tObjectScripter>();
  scripter->SetInt("console", 0);
  core::RegisterStartupOptions(*scripter);
  InMemoryControllerMapStore fresh_controllers;
  fresh_controllers.joystick_count = 2;
  fresh_controllers.present = {true, true};
  SetSettingsServices({&render, &display, &fresh_controllers});
  g_SettingsFile.LoadText(body);
  LoadControllerMaps();
  setup = std::make_unique<GameSetup>();
  core::g_GameSetup = setup.get();
  RegisterSettingsKeysFromText(*setup, body);
  LoadGammaLevel(*setup);
  EXPECT_EQ(SavedFields(*setup), from_file);
  EXPECT_EQ(fresh_controllers.joysticks, joysticks_from_file);
  // Brings the lines held in memory up to date, which is the state compared here; SaveSettings did
  // the same for the first life and wrote it to disk.
  UpdateSettingsCopy(*setup);
  std::string written;
  for (const std::string& line : g_SettingsFile.lines()) written += line + "\n";
  EXPECT_EQ(written, saved);
  // The services still point to a local store, so they are switched back before it goes out of
  // scope. The checks above do not leave the test early, so this line is reached after a failed
  // comparison as well.
  SetSettingsServices({&render, &display, &controllers});

  std::string why;
  EXPECT_TRUE(IsUsableSettingsText(body, why));
  // The length 4 includes the NUL after the three visible characters; without it the text would be
  // an ordinary line.
  EXPECT_FALSE(IsUsableSettingsText(std::string("a=1\0", 4), why));
  EXPECT_EQ(why, "it holds NUL bytes");
}

TEST_F(Settings, OneRunLogsAtMostTwentyMessages) {
  std::string body;
  // Thirty lines, each with a different bad value from 100 to 129, so no two messages are alike
  // and the limit cannot be confused with the merging of repeats.
  for (int i = 0; i < 30; ++i) body += "camera=" + std::to_string(100 + i) + "\n";
  WriteFile(exe_dir / "gchice.ini", body);
  platform::LogCapture log;
  Start();
  // Of the 30 messages the first 20 are logged, and the remaining 10 are replaced by one line that
  // gives their number.
  EXPECT_EQ(log.CountContaining("is out of range (0 to 9)"), 20);
  EXPECT_EQ(log.CountContaining("gchice.ini:1: Settings: camera=100 is out of range"), 1);
  EXPECT_EQ(log.CountContaining("gchice.ini: 10 more messages"), 1);
  EXPECT_EQ(setup->camera, 0u);
}

TEST_F(Settings, GammaReachesTheRendererOnceReady) {
  WriteFile(exe_dir / "gchice.ini", "[Graphics]\ngamma_level=3\n");
  Start();
  // The level was read at start-up but held back, because the sink still reports that no renderer
  // is ready.
  EXPECT_TRUE(render.gammas.empty());
  render.ready = true;
  // Called again once the renderer is ready, it passes the level from the file on exactly once.
  LoadGammaLevel(*setup);
  EXPECT_EQ(render.gammas, std::vector<int>{3});
  // The setter applies the same limits as the file does, so a value below 0 arrives as 0.
  SetGammaLevel(-4, *setup);
  EXPECT_EQ(render.gammas.back(), 0);
}

TEST_F(Settings, HostileFilesTable) {
  struct Row {
    const char* what;
    std::string body;
    const char* log;  // a line that must be logged
    // Takes the whole fixture and not just the record, since some rows look at files, the scripter
    // or the controller store.
    std::function<void(Settings&)> check;
  };
  // Builds one line with the key and the numbers 1 to 40. The row expects penalties to be 1, so
  // the first word after the key counts and the surplus ones are only reported.
  std::string forty = "penalties";
  for (int i = 1; i <= 40; ++i) forty += " " + std::to_string(i);
  // For input that must change nothing: the record in use is compared field by field with a newly
  // built one.
  auto defaults = [](Settings& t) {
    GameSetup fresh;
    EXPECT_EQ(SavedFields(*t.setup), SavedFields(fresh));
  };
  const std::vector<Row> rows = {
      {"empty", "", "Settings file:", defaults},
      {"binary with NULs", std::string("difficulty=2\n\0\x01\x02", 16), "moved to",
       [defaults](Settings& t) {
         defaults(t);
         // The unusable file is moved aside and not overwritten, so it must still exist under the
         // .bad name after the save.
         EXPECT_TRUE(fs::exists(t.exe_dir / "gchice.ini.bad"));
       }},
      {"CRLF", "[Rules]\r\ndifficulty=2\r\nlanguage=2\r\n", "Settings file:",
       [](Settings& t) {
         EXPECT_EQ(t.setup->difficulty, 2);
         EXPECT_EQ(t.setup->language, 2);
       }},
      {"100 000-character line", "TCPIP=" + std::string(100000, 'x') + ";FRONTEND=0\ndifficulty=2\n", "Line cut",
       [](Settings& t) {
         // The command FRONTEND=0 stands behind 100000 characters, in the part that is cut off, so
         // the option keeps its 1. The next line must still be read as usual.
         EXPECT_EQ(core::GetStartupOption(1, core::kOptFrontEnd), 1);
         EXPECT_EQ(t.setup->difficulty, 2);
       }},
      {"40 tokens", forty + "\n", "Too many words", [](Settings& t) { EXPECT_EQ(t.setup->penalties, 1); }},
      {"open quote", "TCPIP=\"never closed; difficulty=2\n", "Settings file:",
       [](Settings& t) {
         // A quote left open runs to the end of its line and takes the semicolon with it, so the
         // text behind it becomes part of the value. Difficulty therefore keeps its default 1.
         EXPECT_STREQ(t.setup->TCPIP, "never closed; difficulty=2");
         EXPECT_EQ(t.setup->difficulty, 1);
       }},
      {"300-character TCPIP", "TCPIP=" + std::string(300, 'y') + "\n",
       "Settings file:", [](Settings& t) { EXPECT_EQ(std::string(t.setup->TCPIP), std::string(32, 'y')); }},
      {"huge camera", "camera=99999999999999999999\n", "camera=99999999999999999999 is out of range", defaults},
      {"soft mixer 2", "soft_mixer=2\n", "soft_mixer=2 is out of range", defaults},
      {"driver library", "disp_dll=/tmp/x\n", "Ignored \"disp_dll\"",
       [](Settings& t) { EXPECT_STREQ(t.disp_dll, ""); }},
      {"value name", "YES=0\n", "Ignored \"YES\"", [](Settings& t) { EXPECT_EQ(t.scripter->GetInt("YES"), 1); }},
      {"joystick entry", "[Joystick0]\nJOY_WRIST=40\n", "not a button position",
       [](Settings& t) { EXPECT_EQ(t.controllers.joysticks[0][7], 7); }},
      {"remote players", "RPLAYERS=50\n", "RPLAYERS 50 is out of range",
       [](Settings&) { EXPECT_EQ(core::GetStartupOption(1, core::kOptRemotePlayers), 10); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Clears away whatever the previous row left, such as a .bad file that would change the name
    // chosen for the next one.
    fs::remove_all(exe_dir);
    fs::create_directories(exe_dir);
    controllers = InMemoryControllerMapStore();
    controllers.joystick_count = 1;
    controllers.present[0] = true;
    WriteFile(exe_dir / "gchice.ini", row.body);
    platform::LogCapture log;
    Start();
    // Each kind of input must also survive a save. The row's check runs after it, so it sees the
    // state once the whole life is over.
    SaveSettings(*setup);
    EXPECT_GE(log.CountContaining(row.log), 1) << log.Text();
    row.check(*this);
  }
}

TEST_F(Settings, UnreadableAndUnwritableFiles) {
  {
    // A directory where the file should be: defaults, and nothing is saved.
    fs::create_directories(exe_dir / "gchice.ini");
    platform::LogCapture log;
    Start();
    EXPECT_EQ(log.CountContaining("Cannot execute config file (" + (exe_dir / "gchice.ini").string() + ")"), 1);
    // With no readable file the record keeps its built-in default, which is 1.
    EXPECT_EQ(setup->difficulty, 1);
    SaveSettings(*setup);
    EXPECT_GE(log.CountContaining("Cannot save settings"), 1);
    EXPECT_TRUE(fs::is_directory(exe_dir / "gchice.ini"));
    // Removes the directory so that the next block can put a file in its place. This call removes
    // only an empty directory and throws otherwise.
    fs::remove(exe_dir / "gchice.ini");
  }
  {
    // A read-only file is kept as it is at shutdown.
    WriteFile(exe_dir / "gchice.ini", "[Rules]\ndifficulty=2\n");
    Start();
    // The rights are withdrawn after the start, so the file is read normally and only the save
    // meets the read-only state.
    fs::permissions(exe_dir / "gchice.ini", fs::perms::owner_read | fs::perms::group_read);
    // Gives the save something to change: if the file were written after all, it would show 0
    // instead of 2.
    setup->difficulty = 0;
    platform::LogCapture log;
    SaveSettings(*setup);
    EXPECT_GE(log.CountContaining("read-only"), 1);
    EXPECT_EQ(ReadFile(exe_dir / "gchice.ini"), "[Rules]\ndifficulty=2\n");
  }
}

TEST(IniFile, SectionLookupsFollowAddedLines) {
  // The last section lookup is remembered; adding the section it did not find, or
  // lines before it, must not leave a stale answer.
  IniFile f;
  // Writes are refused while no path is set, even when they change only the lines in memory.
  // Nothing is committed here, so the file is not created.
  f.SetPath("never-written.ini");
  f.LoadText("[A]\na=1\n[B]\nb=2\n");
  std::int32_t v = 0;
  // Makes the object remember where [B] stands, which is line index 2. The next write inserts a
  // line above it and moves it to 3.
  ASSERT_EQ(f.GetInt("B", "b", v), 1);
  f.WriteInt("A", "added", 5);  // inserted before [B]
  v = 0;
  EXPECT_EQ(f.GetInt("B", "b", v), 1);
  EXPECT_EQ(v, 2);
  v = 0;
  // Remembers that [C] is missing. The write that follows creates it, so the remembered answer has
  // to be dropped or the next write would add a second [C].
  EXPECT_EQ(f.GetInt("C", "c", v), 0);  // absent
  f.WriteInt("C", "c", 3);              // the section is added at the end
  f.WriteInt("C", "d", 4);
  f.WriteInt("B", "b", 7);
  // A new section goes to the end after a blank line, new keys go to the end of their section, and
  // an existing key is changed in place.
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"[A]", "a=1", "added=5", "[B]", "b=7", "", "[C]", "c=3", "d=4"}));

  // Keys that write lines of another kind: what is read afterwards is what the lines say.
  f.LoadText("[A]\nz=0\n[B]\nb=2\n");
  std::string text;
  ASSERT_EQ(f.GetString("A", "z", text), 1);
  // The line becomes k=v=1. Reading splits at the first equals sign, so the key as written is not
  // the key that can be found afterwards.
  f.WriteString("A", "k=v", "1");  // reads back as key "k" with the value "v=1"
  EXPECT_EQ(f.GetString("A", "k", text), 1);
  EXPECT_EQ(text, "v=1");
  // The line begins with a bracket and so starts a section D in the middle of A. The next write
  // must find that section and put its key there, ahead of [B].
  f.WriteString("A", "[D]", "x");  // reads back as a section header
  f.WriteString("D", "d", "4");
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"[A]", "z=0", "k=v=1", "[D]=x", "d=4", "[B]", "b=2"}));
  EXPECT_EQ(f.GetString("B", "b", text), 1);
  EXPECT_EQ(text, "2");
  f.WriteString("A", ";z", "5");  // a comment: z keeps its value
  EXPECT_EQ(f.GetString("A", "z", text), 1);
  EXPECT_EQ(text, "0");
}

TEST(IniFile, KeptIndexReadsLikeAFreshLoad) {
  // After every write, lookups through the index the writes kept up to date find what
  // a copy loaded afresh from the same lines finds.
  struct Write {
    const char* section;
    const char* key;
    const char* text;
  };
  // The list mixes plain updates with keys that differ only in case, keys with a leading space and
  // keys that turn into comments, headers or other keys. Each kind can shift or change what an
  // index has stored.
  const Write writes[] = {
      {"A", "KEY", "5"}, {"B", "new", "1"},     {"A", "added", "2"}, {"a", "k", "3"},    {"B", "b", "4"},
      {"C", "c", "1"},   {"A", " spaced", "1"}, {"A", "Added", "7"}, {"A", "k=v", "2"},  {"B", ";b", "1"},
      {"B", "[E]", "x"}, {"E", "e", "8"},       {"a", "K", "6"},     {"B", "new", "10"}, {"A", "key", "12"},
  };
  const char* probes[][2] = {{"A", "key"}, {"A", "added"},  {"A", "k"}, {"a", "k"},  {"B", "b"},   {"B", "new"},
                             {"C", "c"},   {"A", "spaced"}, {"E", "e"}, {"B", ";b"}, {"A", "KEY"}, {"D", "d"}};
  IniFile f;
  f.SetPath("never-written.ini");
  // Starts with a repeated key, a second section that differs from the first only in case, and
  // uneven spacing, since these are the cases where an index must prefer the first match.
  f.LoadText("; head\n[A]\n  Key = 1 \nkey=2\n\n[B]\nb = 1\n\n[a]\nk=9\n[D]\nd=4\n");
  std::string value;
  // Without these lookups the indexes might be built only after the writes, and the test would not
  // show whether the writes keep them up to date.
  for (const auto& probe : probes) f.GetString(probe[0], probe[1], value);  // every index built
  for (const Write& w : writes) {
    SCOPED_TRACE(std::string(w.section) + "/" + w.key);
    ASSERT_EQ(f.WriteString(w.section, w.key, w.text), 1);
    std::string text;
    for (const std::string& line : f.lines()) text += line + "\n";
    IniFile fresh;
    fresh.SetPath("never-written.ini");
    fresh.LoadText(text);
    for (const auto& probe : probes) {
      // Both start with the same word, so a key that neither object finds compares equal, and a
      // key found by only one of them shows up twice, in the result and in the value.
      std::string kept = "none", loaded = "none";
      EXPECT_EQ(f.GetString(probe[0], probe[1], kept), fresh.GetString(probe[0], probe[1], loaded)) << probe[1];
      EXPECT_EQ(kept, loaded) << probe[0] << "/" << probe[1];
    }
  }
}

TEST(IniFile, KeyRunsMatchOneKeyAtATime) {
  // A run of writes or reads to one section does exactly what the same keys written or
  // read one at a time do, whatever the file holds.
  const IniFile::KeyRun plain({"UP", "Left", "DOWN", "right_key", "x"});
  // The keys a and A name the same entry, so one run writes it twice: 72 first and then 0, and the
  // later value must remain, just as with single writes.
  const IniFile::KeyRun odd({"a", "k=v", "A", " b"});  // lines of another kind, and a repeat
  // Includes both ends of the 32-bit range. The lowest is written as a subtraction because
  // 2147483648 alone does not fit an int.
  const std::int32_t values[] = {72, -5, 0, 2147483647, -2147483647 - 1};
  const char* texts[] = {
      "",
      "; only a comment",
      "[Pad]\nUP=1\n\n\n[Other]\nq=1\n",
      "[pad]\n  left = 9\nRIGHT_KEY=\nother=1\n[Pad]\nUP=3\n[Tail]\nx=1\n",
      "[Other]\nup=1\n[ Pad ]\nx=7\nx=8\n\n",
      "[Pad]\r\nUP=72\r\nLeft=-5\r\nDOWN=0\r\nright_key=2147483647\r\nx=-2147483648\r\n",
      "[a]b]\nUP=1\n",
  };
  // Some of these differ from the text only in case, some do not occur in it, and two contain a
  // bracket or a leading space, which makes the header line hard to match.
  const char* sections[] = {"Pad", "PAD", "Other", "a]b", " spaced", "Tail"};
  for (const char* text : texts) {
    for (const char* section : sections) {
      for (const IniFile::KeyRun* run : {&plain, &odd}) {
        // Repeats the names given to the two runs above, in the same order; the comparison holds
        // only as long as both lists agree.
        const std::vector<std::string_view> keys =
            run == &plain ? std::vector<std::string_view>{"UP", "Left", "DOWN", "right_key", "x"}
                          : std::vector<std::string_view>{"a", "k=v", "A", " b"};
        SCOPED_TRACE(std::string(text) + " / " + section + " / " + std::string(keys[1]));
        IniFile one, many;
        one.SetPath("never-written.ini");
        many.SetPath("never-written.ini");
        one.LoadText(text);
        many.LoadText(text);
        // Reads first, on a fresh index and then on the index kept by the reads.
        for (int pass = 0; pass < 2; ++pass) {
          // Both sides start from -1, so a key that is not found must leave its slot untouched in
          // the run, as GetInt does with its argument. The arrays have five places, and the run of
          // four keys leaves the last one unused.
          std::int32_t got[5] = {-1, -1, -1, -1, -1};
          bool found[5] = {};
          many.GetInts(section, *run, got, found);
          for (std::size_t k = 0; k < keys.size(); ++k) {
            std::int32_t want = -1;
            // A key present without a usable value, such as RIGHT_KEY= in one of the texts, must
            // count as not found in both ways of reading.
            EXPECT_EQ(found[k], one.GetInt(section, keys[k], want) == 1) << keys[k];
            EXPECT_EQ(got[k], want) << keys[k];
          }
        }
        for (std::size_t k = 0; k < keys.size(); ++k) one.WriteInt(section, keys[k], values[k]);
        EXPECT_EQ(many.WriteInts(section, *run, values), 1);
        EXPECT_EQ(many.lines(), one.lines());
        // A second run over the same keys and a lookup after it go through the kept index.
        for (std::size_t k = 0; k < keys.size(); ++k) one.WriteInt(section, keys[k], values[k] / 2);
        std::int32_t halves[5];
        // Halving gives new values for nearly all keys: 36, -2, 0, 1073741823 and -1073741824. The
        // second run must therefore change existing lines instead of adding new ones.
        for (std::size_t k = 0; k < 5; ++k) halves[k] = values[k] / 2;
        many.WriteInts(section, *run, halves);
        // A write to another section after the run would go to the wrong line if the run had moved
        // lines without updating the remembered positions.
        one.WriteInt("Tail", "x", 4);
        many.WriteInt("Tail", "x", 4);
        EXPECT_EQ(many.lines(), one.lines());
      }
    }
  }
  IniFile unset;
  // Like a single write, a run without a path fails with 0 and gives the reason through
  // last_error.
  EXPECT_EQ(unset.WriteInts("Pad", plain, values), 0);
  EXPECT_EQ(unset.last_error(), IniFile::kNoPath);
}

TEST(IniFile, ProfileRules) {
  support::ScratchDir scratch;
  const fs::path dir = scratch.path();
  WriteFile(dir / "a.ini", "; head\r\n[One]\r\nKey=first\r\nkey=second\r\nempty=\r\nquoted = \"q v\"\r\n[one]\r\nother=1\r\n");
  IniFile f;
  std::string value = "default";
  // Before any path is set, reading fails too, and the reason is kNoPath and not that the key is
  // missing.
  EXPECT_EQ(f.GetString("One", "Key", value), 0);
  EXPECT_EQ(f.last_error(), IniFile::kNoPath);
  EXPECT_EQ(f.WriteInt("One", "Key", 1), 0);

  // From here a bare file name is looked for in this folder, as missing.ini shows, while the full
  // path given further down is used as it stands.
  SetSettingsDirectory(dir);
  EXPECT_EQ(f.Locate("missing.ini"), 0);
  EXPECT_EQ(f.last_error(), IniFile::kNotFound);
  // The path is kept even when the file does not exist, so a later write knows where to create it.
  EXPECT_EQ(f.path(), (dir / "missing.ini").string());
  EXPECT_EQ(f.Locate((dir / "a.ini").string()), 1);
  EXPECT_EQ(f.last_error(), IniFile::kOk);

  EXPECT_EQ(f.GetString("ONE", "KEY", value), 1);
  // Section and key are matched without regard to case, and of the two lines Key and key the first
  // one counts.
  EXPECT_EQ(value, "first");
  EXPECT_EQ(f.GetString("one", "quoted", value), 1);
  EXPECT_EQ(value, "q v");
  value = "kept";
  EXPECT_EQ(f.GetString("One", "other", value), 0);  // only the first [One] counts
  EXPECT_EQ(f.last_error(), IniFile::kNotFound);
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(f.GetString("One", "empty", value), 0);
  // An empty value returns 0 like a missing key, but last_error tells the two apart. The caller's
  // variable is left as it was in the missing case checked above.
  EXPECT_EQ(f.last_error(), IniFile::kEmptyValue);
  std::int32_t n = 5;
  EXPECT_EQ(f.GetInt("One", "nothing", n), 0);
  EXPECT_EQ(n, 5);

  // Updates the first match in place and takes over the spelling of the call, so Key=first becomes
  // KEY=new while the second line key=second stays.
  f.WriteString("one", "KEY", "new");
  f.WriteInt("One", "added", -7);
  // The line break in the value becomes a space. Written as it is, the rest of the value would
  // become a line of its own and be read as something else.
  f.WriteString("Fresh", "k", "line\nbreak");
  // Until now the changes exist only in memory. The written file has plain newlines throughout,
  // although the text read had carriage returns.
  EXPECT_EQ(f.Commit(), 1);
  EXPECT_EQ(ReadFile(dir / "a.ini"),
            "; head\n[One]\nKEY=new\nkey=second\nempty=\nquoted = \"q v\"\nadded=-7\n[one]\nother=1\n\n[Fresh]\nk=line break\n");
  fs::remove_all(dir);
}

// Every value of the file is checked against its key's allowed values as it is read:
// a bad one leaves the key's default (or the nearest end, for the limited keys) in
// force, logs one line naming the line, the key, the bad value and the value used, and
// the file written back holds the value in force.
class SettingsValidation : public Settings {};

TEST_F(SettingsValidation, BadValuesTakeTheDefaultWithOneLogLine) {
  struct Row {
    const char* section;
    const char* line;  // the bad line, the file's second
    const char* used;  // the log's end: how the value in force was chosen
    std::function<int(const GameSetup&)> field;
    int in_force;
  };
  // Turns a pointer to an eight-bit field into a function that reads it as an int, so rows for
  // different fields fit the same column.
  const auto byte = [](std::uint8_t GameSetup::*f) { return [f](const GameSetup& g) { return int{g.*f}; }; };
  // Volumes are stored multiplied by their factor. Dividing brings back the step the file uses, so
  // the row can state 10 instead of the scaled number.
  const auto level = [](std::uint16_t GameSetup::*f, int factor) {
    return [f, factor](const GameSetup& g) { return g.*f / factor; };
  };
  const std::vector<Row> rows = {
      // A number out of range, text, empty and huge, for a rule with a few values.
      {"Rules", "period_length=0", "is out of range (1 to 20); using the default, 5", byte(&GameSetup::period_length), 5},
      {"Rules", "period_length=banana", "is not a number (1 to 20); using the default, 5", byte(&GameSetup::period_length), 5},
      {"Rules", "period_length=", "is empty (1 to 20); using the default, 5", byte(&GameSetup::period_length), 5},
      {"Rules", "period_length=99999999999", "is out of range (1 to 20); using the default, 5",
       byte(&GameSetup::period_length), 5},
      {"Rules", "icing=2", "is out of range (0 to 1); using the default, 0", byte(&GameSetup::icing), 0},
      {"Rules", "penalties=lots", "is not a number (0 to 6); using the default, 2", byte(&GameSetup::penalties), 2},
      // Details, zooms and the camera style.
      {"Graphics", "shadow_detail=4", "is out of range (0 to 3); using the default, 0", byte(&GameSetup::shadow_detail), 0},
      {"Camera", "press_zoom=256", "is out of range (0 to 255); using the default, 128", byte(&GameSetup::press_zoom), 128},
      {"Camera", "camera=-1", "is out of range (0 to 9); using the default, 0",
       [](const GameSetup& g) { return static_cast<int>(g.camera); }, 0},
      // The limited keys: a number goes to the nearest end, text to the default. A
      // difficulty above the hardest plays as the hardest.
      {"Rules", "difficulty=-1", "is out of range (0 to 2); using the nearest, 0", byte(&GameSetup::difficulty), 0},
      {"Rules", "difficulty=7", "is out of range (0 to 2); using the nearest, 2", byte(&GameSetup::difficulty), 2},
      {"Sound", "announcer=25", "is out of range (0 to 10); using the nearest, 10",
       level(&GameSetup::announcer_volume, core::kAnnouncerFactor), 10},
      {"Sound", "crowd=loud", "is not a number (0 to 10); using the default, 10", level(&GameSetup::crowd_volume, core::kCrowdFactor),
       10},
      {"Language", "language=-99999999999", "is out of range (0 to 3); using the nearest, 0", byte(&GameSetup::language), 0},
      {"Graphics", "gamma_level=", "is empty (0 to 10); using the default, 5",
       [](const GameSetup& g) { return int{g.gamma_level.load()}; }, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    WriteFile(exe_dir / "gchice.ini", std::string("[") + row.section + "]\n" + row.line + "\n");
    platform::LogCapture log;
    Start();
    EXPECT_EQ(row.field(*setup), row.in_force);
    // Keeps the equals sign, so for period_length=0 the search text is period_length= and a key
    // that merely begins with the same letters does not match.
    const std::string key = std::string(row.line).substr(0, std::string(row.line).find('=') + 1);
    EXPECT_EQ(log.CountContaining("Settings: " + key), 1) << log.Text();
    EXPECT_EQ(log.CountContaining("gchice.ini:2: Settings: " + std::string(row.line) + " " + row.used), 1)
        << log.Text();
    // Gamma is read a second time here, and the last check of the loop makes sure that the same
    // bad value is not reported again.
    LoadGammaLevel(*setup);  // reads its key again once the display is up
    EXPECT_EQ(row.field(*setup), row.in_force);
    SaveSettings(*setup);
    EXPECT_EQ(ReadFile(SettingsPath()).find(std::string(row.line) + "\n"), std::string::npos)
        << "the bad value is not written back";
    EXPECT_EQ(log.CountContaining("Settings: " + key), 1) << "the check speaks once: " << log.Text();
  }
}

TEST_F(SettingsValidation, GoodValuesAndValueNamesPassWithoutALogLine) {
  WriteFile(exe_dir / "gchice.ini",
            "[Rules]\nperiod_length=1\ndifficulty = 2\nmode_of_play=SEASON\nicing=YES\n[Camera]\ncamera=GOALIEMASK\n"
            "press_zoom=255\n[Sound]\ncrowd=0\n");
  platform::LogCapture log;
  Start();
  // The values include the ends of their ranges, such as 1 for period_length, 255 for press_zoom
  // and 0 for crowd, so a check that excluded its limits would log a line here.
  EXPECT_EQ(log.CountContaining("Settings: "), 0) << log.Text();
  EXPECT_EQ(setup->period_length, 1);
  EXPECT_EQ(setup->difficulty, 2);
  EXPECT_EQ(setup->mode_of_play, 2);
  EXPECT_EQ(setup->icing, 1);
  EXPECT_EQ(setup->camera, 9u);
  EXPECT_EQ(setup->press_zoom, 255);
  // A volume of 0 is valid input and still switches the channel off, as the limited negative value
  // does elsewhere.
  EXPECT_EQ(setup->crowd_on, 0);
}

TEST_F(SettingsValidation, UnreadableLinesAreNamedAndNotWrittenBack) {
  WriteFile(exe_dir / "gchice.ini", "[Rules]\nperiod_length=10\nthis is no setting\n[Sound]\ncrowd=4\n");
  platform::LogCapture log;
  Start();
  EXPECT_EQ(log.CountContaining("gchice.ini:3: Ignored \"this\""), 1) << log.Text();
  EXPECT_EQ(setup->period_length, 10);
  SaveSettings(*setup);
  const std::string text = ReadFile(SettingsPath());
  EXPECT_EQ(text.find("this is no setting"), std::string::npos) << text;
  EXPECT_NE(text.find("period_length=10\n"), std::string::npos) << text;
}

// The start-up probe of the program folder makes its file exclusively: a link planted
// at its name is never written through, and that folder is then not used.
TEST_F(Settings, FolderProbeRefusesALink) {
  // With no function supplied, the real probe runs and creates a file in the folder. The fixture's
  // lambda would bypass it.
  env.is_writable = nullptr;
  WriteFile(root / "precious", "keep me");
  fs::create_symlink(root / "precious", exe_dir / ".gchice.ini.probe");
  platform::LogCapture log;
  EXPECT_NE(ResolveSettingsDirectory(exe_dir, env), exe_dir);
  // Opening the name in the ordinary way would follow the link and empty the file behind it, so
  // its unchanged content shows that this did not happen.
  EXPECT_EQ(ReadFile(root / "precious"), "keep me");
  // The link was not made by the probe, so it must not be removed either.
  EXPECT_TRUE(fs::is_symlink(exe_dir / ".gchice.ini.probe"));
  EXPECT_EQ(log.CountContaining("Settings folder " + exe_dir.string() + " is not used"), 1) << log.Text();
  // A plain file left by a probe that never finished is no reason to leave the folder.
  fs::remove(exe_dir / ".gchice.ini.probe");
  WriteFile(exe_dir / ".gchice.ini.probe", "");
  EXPECT_EQ(ResolveSettingsDirectory(exe_dir, env), exe_dir);
  // The leftover file is gone afterwards, so the probe cleans up its name even when it was not the
  // one that created the file.
  EXPECT_FALSE(fs::exists(exe_dir / ".gchice.ini.probe"));
}

// A write that fails (here: past the file-size limit, as on a full disk) names the
// system's reason and leaves the old file whole.
TEST_F(Settings, AFailedSaveNamesTheReasonAndKeepsTheOldFile) {
  // A short file, replaced by a much longer one when saved, so that the limit of 64 bytes is
  // certain to be reached.
  WriteFile(exe_dir / "gchice.ini", "[Rules]\ndifficulty=2\n");
  Start();
  const std::string before = ReadFile(SettingsPath());
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Lowers only the soft limit. The hard limit stays, so the process may raise the soft one again
  // without special rights.
  small.rlim_cur = 64;
  // By default this signal ends the process when the limit is passed. Ignored, it lets the write
  // fail with EFBIG, the error whose text is expected in the log.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  platform::LogCapture log;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool saved_ok = SaveSettings(*setup);
  // Limit and signal handling apply to the whole process, including the test's own output to a
  // file, so both are restored right after the save and before any check can print.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(log.CountContaining("Cannot save settings to " + SettingsPath().string()), 1) << log.Text();
  EXPECT_EQ(log.CountContaining(std::strerror(EFBIG)), 1) << log.Text();
  EXPECT_EQ(ReadFile(SettingsPath()), before);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(exe_dir)) ++files;
  // Only gchice.ini itself may remain, so a partly written file under another name has to be
  // removed when the save fails.
  EXPECT_EQ(files, 1) << "no temporary file is left";
}

}  // namespace
}  // namespace app
