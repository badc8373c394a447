// The option screens. The rules (screen 11): the presets, loading and storing, the period
// length both ways, a rule changed by hand making the mode custom, OK and Cancel. The
// sound options (screen 12): each channel's level in steps of its own, the switches, the
// menu music's event, the volumes put back by Cancel, values out of range refused. Both
// reached from the main menu through the options hub.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/game_setup.h"
#include "frontend/fe_options.h"
#include "frontend_fixture.h"
#include "gui/screen_engine.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kLevel = 26700, kSwitch = 26708, kOpen = 26716, kCancel = 26717;
constexpr int kMenuMusicEvent = 182;

class Options : public FrontEndTest {
 protected:
  void SetUp() override {
    saved_ = core::g_GameSetup;
    core::g_GameSetup = &setup;
    FrontEndTest::SetUp();
  }
  void TearDown() override {
    FrontEndTest::TearDown();
    core::g_GameSetup = saved_;
  }
  std::vector<std::pair<int, std::uint32_t>> MenuMusicEvents() const {
    std::vector<std::pair<int, std::uint32_t>> out;
    for (const auto& e : shell.sounds)
      if (e.first == kMenuMusicEvent) out.push_back(e);
    return out;
  }

  core::GameSetup setup;

 private:
  core::GameSetup* saved_ = nullptr;
};

// Every channel: its volume and switch, the volume of one level, and level 10.
TEST_F(Options, LevelsUseEachChannelsStep) {
  struct Row {
    std::uint16_t core::GameSetup::*volume;
    std::uint8_t core::GameSetup::*on;
    int step;
  };
  const Row rows[frontend::kSoundChannels] = {
      {&core::GameSetup::announcer_volume, &core::GameSetup::announcer_on, 1573},
      {&core::GameSetup::fe_fx_volume, &core::GameSetup::fe_fx_on, 3277},
      {&core::GameSetup::fe_music_volume, &core::GameSetup::fe_music_on, 3932},
      {&core::GameSetup::arena_fx_volume, &core::GameSetup::arena_fx_on, 5898},
      {&core::GameSetup::arena_music_volume, &core::GameSetup::arena_music_on, 1573},
      {&core::GameSetup::crowd_volume, &core::GameSetup::crowd_on, 6553},
      {&core::GameSetup::color_com_volume, &core::GameSetup::color_com_on, 6553},
  };
  SetInt(kOpen, 1);
  for (int c = 0; c < frontend::kSoundChannels; ++c) {
    SCOPED_TRACE(c);
    const Row& r = rows[c];
    const auto level = static_cast<std::uint16_t>(kLevel + c);
    EXPECT_EQ(GetInt(level), 10) << "the stored volume shown as its level";
    SetInt(level, 3);
    EXPECT_EQ(setup.*r.volume, 3 * r.step);
    EXPECT_EQ(setup.*r.on, 1);
    SetInt(level, 0);
    EXPECT_EQ(setup.*r.volume, 0);
    EXPECT_EQ(setup.*r.on, 0) << "a channel at 0 is off";
    EXPECT_EQ(GetInt(static_cast<std::uint16_t>(kSwitch + c)), 0);
    SetInt(level, 10);
    EXPECT_EQ(setup.*r.volume, 10 * r.step);
    SetInt(level, 11);
    EXPECT_EQ(setup.*r.volume, 10 * r.step) << "a level above 10 changes nothing";
    EXPECT_EQ(GetInt(level), 10);
    SetInt(static_cast<std::uint16_t>(kSwitch + c), 0);
    EXPECT_EQ(setup.*r.on, 0);
    EXPECT_EQ(setup.*r.volume, 10 * r.step) << "the switch keeps the volume";
  }
  EXPECT_EQ(setup.crowd_volume, 65530);
  // The menu music alone tells the sound its switch: levels 3 (on), 0 (off), 10 (on),
  // 10 again, then the switch off.
  const std::vector<std::pair<int, std::uint32_t>> expected = {
      {kMenuMusicEvent, 1}, {kMenuMusicEvent, 0}, {kMenuMusicEvent, 1}, {kMenuMusicEvent, 0}};
  EXPECT_EQ(MenuMusicEvents(), expected);
}

// Cancel puts back the volumes found on opening, not the switches turned off by hand.
TEST_F(Options, CancelPutsTheVolumesBack) {
  setup.crowd_volume = 4 * 6553;
  setup.announcer_on = 0;
  SetInt(kOpen, 1);
  EXPECT_EQ(GetInt(kLevel + 5), 4);
  EXPECT_EQ(GetInt(kSwitch), 0) << "a switch shows as stored";
  EXPECT_EQ(setup.announcer_on, 0) << "opening applies nothing";
  SetInt(kLevel + 5, 9);
  SetInt(kLevel + 1, 2);
  SetInt(kSwitch + 3, 0);
  SetInt(kCancel, 1);
  EXPECT_EQ(setup.crowd_volume, 4 * 6553);
  EXPECT_EQ(setup.fe_fx_volume, 10 * 3277);
  EXPECT_EQ(GetInt(kLevel + 5), 4);
  EXPECT_EQ(GetInt(kLevel + 1), 10);
  EXPECT_EQ(setup.arena_fx_on, 0) << "a switch turned off stays off";
  EXPECT_EQ(setup.fe_fx_on, 1) << "and one a level turned on stays on";
}

// From the main menu: Options, Sound; Right and Left on a row set its level, Enter its
// switch; Cancel leaves for the hub with the volumes put back.
TEST_F(Options, ReachedFromTheMainMenu) {
  ASSERT_TRUE(RunUntilShown(73));
  Forward(2);
  ASSERT_TRUE(RunUntilShown(2));
  SetInt(31180, 3);
  SetInt(31181, 1);
  ASSERT_TRUE(RunUntilShown(frontend::kOptionsScreen));
  SetInt(31160, frontend::kOptionsSoundRow);
  SetInt(31161, 1);
  ASSERT_TRUE(RunUntilShown(frontend::kSoundScreen));
  SetInt(31160, 5);  // the crowd
  SetInt(31162, 2);  // Left
  SetInt(31162, 2);
  EXPECT_EQ(setup.crowd_volume, 8 * 6553);
  SetInt(31162, 1);  // Right
  EXPECT_EQ(setup.crowd_volume, 9 * 6553);
  SetInt(31161, 1);  // Enter: off
  EXPECT_EQ(setup.crowd_on, 0);
  SetInt(31160, frontend::kSoundCancelRow);
  SetInt(31161, 1);
  EXPECT_EQ(setup.crowd_volume, 10 * 6553);
  EXPECT_TRUE(RunUntilShown(frontend::kOptionsScreen));
}

constexpr std::uint16_t kMode = 26600, kDifficulty = 26601, kPeriod = 26603, kRulesChanged = 26617, kRulesLoad = 26618,
                        kRulesApply = 26619;

// The rule items from the offsides (26604) to the home goalie (26616), skipping 26610.
std::vector<std::uint32_t> RuleItems() {
  std::vector<std::uint32_t> out;
  for (std::uint16_t item = 26601; item <= 26616; ++item)
    if (item != 26602 && item != 26610) out.push_back(static_cast<std::uint32_t>(GetInt(item)));
  return out;
}

// Each mode's rules as loaded: a preset mode shows its preset whatever is stored, custom
// shows the stored rules; a period length the screen does not offer leaves its item.
TEST_F(Options, RulesLoadShowsThePresetOrTheStoredRules) {
  //                                diff per off 2ln ice inj pen fgt shots lines  coaching  goalies(home, away)
  const std::vector<std::uint32_t> simulation = {1, 1, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1, 1, 1};
  const std::vector<std::uint32_t> arcade = {1, 0, 0, 0, 0, 0, 2, 1, 1, 0, 1, 1, 1, 1};
  const std::vector<std::uint32_t> custom = {2, 2, 1, 0, 1, 0, 5, 0, 0, 1, 0, 1, 0, 1};
  const auto store = [&] {
    setup.difficulty = 2, setup.period_length = 20, setup.offsides = 1, setup.two_line_pass = 0;
    setup.icing = 1, setup.injuries = 0, setup.penalties = 5, setup.fighting = 0, setup.penalty_shots = 0;
    setup.line_change = 1, setup.away_coaching = 0, setup.home_coaching = 1, setup.home_goalie = 0;
    setup.away_goalie = 1;
  };
  const struct {
    std::uint8_t mode;
    const std::vector<std::uint32_t>* shown;
  } cases[] = {{0, &simulation}, {1, &arcade}, {2, &custom}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    store();
    setup.mode_of_play = c.mode;
    SetInt(kRulesLoad, 1);
    EXPECT_EQ(RuleItems(), *c.shown);
    EXPECT_EQ(GetInt(kMode), c.mode);
    EXPECT_EQ(setup.penalties, 5) << "loading stores nothing";
  }
  // 15 minutes is not offered: the item keeps what it showed; storing gives 5, 10 or 20.
  SetInt(kPeriod, 1);
  setup.period_length = 15;
  SetInt(kRulesLoad, 1);
  EXPECT_EQ(GetInt(kPeriod), 1);
  for (const auto& [item, minutes] : {std::pair{0u, 5}, std::pair{1u, 10}, std::pair{2u, 20}, std::pair{7u, 20}}) {
    SetInt(kPeriod, item);
    SetInt(kRulesApply, 1);
    EXPECT_EQ(setup.period_length, minutes) << item;
  }
}

// A rule changed by hand makes the mode custom, and storing keeps every rule as shown;
// an unknown mode leaves the rules alone.
TEST_F(Options, RulesApplyStoresWhatTheScreenShows) {
  setup.mode_of_play = 1;
  SetInt(kRulesLoad, 1);
  SetInt(kDifficulty, 2);
  SetInt(kRulesChanged, 1);
  EXPECT_EQ(GetInt(kMode), 2);
  EXPECT_EQ(GetInt(kDifficulty), 2) << "custom keeps the rules shown";
  SetInt(kMode, 7);
  EXPECT_EQ(GetInt(kDifficulty), 2);
  SetInt(kMode, 2);
  SetInt(26608, 6);
  SetInt(26616, 0);
  SetInt(kRulesApply, 1);
  EXPECT_EQ(setup.mode_of_play, 2);
  EXPECT_EQ(setup.difficulty, 2);
  EXPECT_EQ(setup.penalties, 6);
  EXPECT_EQ(setup.away_goalie, 0);
  EXPECT_EQ(setup.home_goalie, 1);
  EXPECT_EQ(setup.period_length, 5);
}

// From the main menu: Options, Rules. Right on the period length makes it ten minutes
// and the mode custom, and OK stores it; in again, Left on the mode gives the other preset
// and Cancel leaves the rules as stored.
TEST_F(Options, RulesReachedFromTheMainMenu) {
  setup.mode_of_play = 1;
  setup.period_length = 5;
  ASSERT_TRUE(RunUntilShown(73));
  Forward(2);
  ASSERT_TRUE(RunUntilShown(2));
  SetInt(31180, 3);
  SetInt(31181, 1);
  ASSERT_TRUE(RunUntilShown(frontend::kOptionsScreen));
  SetInt(31160, frontend::kOptionsRulesRow);
  SetInt(31161, 1);
  ASSERT_TRUE(RunUntilShown(frontend::kRulesScreen));
  EXPECT_STREQ(gui::ScreenEngine::GetText(26642), "5 minutes");
  SetInt(31160, 2);  // the period length
  SetInt(31162, 1);  // Right
  EXPECT_STREQ(gui::ScreenEngine::GetText(26642), "10 minutes");
  EXPECT_STREQ(gui::ScreenEngine::GetText(26640), "Custom");
  EXPECT_EQ(setup.period_length, 5) << "nothing is stored before OK";
  SetInt(31160, frontend::kRulesOkRow);
  SetInt(31161, 1);
  ASSERT_TRUE(RunUntilShown(frontend::kOptionsScreen));
  EXPECT_EQ(setup.period_length, 10);
  EXPECT_EQ(setup.mode_of_play, 2);

  SetInt(31160, frontend::kOptionsRulesRow);
  SetInt(31161, 1);
  ASSERT_TRUE(RunUntilShown(frontend::kRulesScreen));
  EXPECT_STREQ(gui::ScreenEngine::GetText(26642), "10 minutes");
  SetInt(31160, 0);  // the mode: custom to arcade
  SetInt(31162, 2);
  EXPECT_STREQ(gui::ScreenEngine::GetText(26640), "Arcade");
  EXPECT_STREQ(gui::ScreenEngine::GetText(26642), "5 minutes");
  SetInt(31160, frontend::kRulesCancelRow);
  SetInt(31161, 1);
  ASSERT_TRUE(RunUntilShown(frontend::kOptionsScreen));
  EXPECT_EQ(setup.period_length, 10);
  EXPECT_EQ(setup.mode_of_play, 2);
}

namespace display {

constexpr std::uint16_t kModeShown = 26813, kGfxLoad = 26825, kGfxApply = 26826, kDevice = 26827, kDepth = 26833,
                        kGfxAuto = 26835, kDeviceLine = 26840, kModeLine = 26841;

frontend::FeDisplayMode Mode(std::uint32_t w, std::uint32_t h, std::uint32_t bpp) {
  return {w, h, bpp, std::to_string(w) + " x " + std::to_string(h)};
}
frontend::FeDisplayDevice Device(const char* name, std::vector<frontend::FeDisplayMode> a,
                                 std::vector<frontend::FeDisplayMode> b, int lists) {
  frontend::FeDisplayDevice d;
  d.name = name;
  d.lists[0] = std::move(a);
  d.lists[1] = std::move(b);
  d.list_count = lists;
  return d;
}

// Five devices: two full ones of different sizes, one with 32-bit modes only in its
// first list, one whose 16-bit list is empty, and one with no mode at all.
frontend::FeDisplays FakeDisplays() {
  frontend::FeDisplays d;
  d.devices = {
      Device("Soft", {Mode(640, 480, 16), Mode(800, 600, 16), Mode(1024, 768, 16)},
             {Mode(640, 480, 32), Mode(800, 600, 32), Mode(1024, 768, 32)}, 2),
      Device("GL", {Mode(640, 480, 16), Mode(1024, 768, 16)},
             {Mode(512, 384, 32), Mode(640, 480, 32), Mode(1280, 1024, 32)}, 2),
      Device("Deep", {Mode(800, 600, 32), Mode(640, 480, 32)}, {}, 1),
      Device("Half", {}, {Mode(640, 480, 32), Mode(800, 600, 32)}, 2),
      Device("Blank", {}, {}, 2),
  };
  d.device = 0;
  return d;
}

}  // namespace display

// Choosing a device keeps the colour depth and the resolution shown where it can: the
// same size, else its 640 x 480, an empty depth list passed over, and a device without
// any mode refused.
TEST_F(Options, DisplayDeviceKeepsDepthAndResolution) {
  using namespace display;
  struct Row {
    const char* what;
    int list, mode;  // shown on device 0 before the choice
    int device;
    int want_device, want_list, want_mode;
    const char* want_name;
  };
  const Row rows[] = {
      {"the same size further down the list", 0, 2, 1, 1, 0, 1, "1024 x 768"},
      {"no such size: its 640 x 480", 0, 1, 1, 1, 0, 0, "640 x 480"},
      {"32-bit kept, 640 x 480 found", 1, 1, 1, 1, 1, 1, "640 x 480"},
      {"the only list holding the depth", 1, 1, 2, 2, 0, 0, "800 x 600"},
      {"16-bit list empty: the first with modes", 0, 1, 3, 3, 1, 1, "800 x 600"},
      {"no modes: refused", 0, 1, 4, 0, 0, 1, "800 x 600"},
      {"no such device: refused", 1, 2, 9, 0, 1, 2, "1024 x 768"},
  };
  shell.displays = FakeDisplays();
  // On the screen, whose lines hold the texts.
  ASSERT_TRUE(RunUntilShown(73));
  Forward(frontend::kDisplayScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kDisplayScreen));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    shell.displays.list = r.list;
    shell.displays.mode = r.mode;
    SetInt(kGfxLoad, 1);
    SetInt(kDevice, static_cast<std::uint32_t>(r.device));
    EXPECT_EQ(GetInt(kDevice), r.want_device);
    EXPECT_EQ(GetInt(kDepth), r.want_list);
    EXPECT_EQ(GetInt(kModeShown), r.want_mode);
    EXPECT_STREQ(gui::ScreenEngine::GetText(kModeLine), r.want_name);
  }
  EXPECT_TRUE(shell.calls.empty()) << "choosing only shows";

  // On a device whose 16-bit list is empty, that list cannot be chosen; a mode past the
  // list's end is refused too.
  SetInt(kDevice, 3);
  SetInt(kDepth, 0);
  EXPECT_EQ(GetInt(kDepth), 1);
  SetInt(kModeShown, 5);
  EXPECT_EQ(GetInt(kModeShown), 0);
  EXPECT_STREQ(gui::ScreenEngine::GetText(kDeviceLine), "Half");
}

// OK stores the twelve settings, hands the eight the renderer uses to it in their order,
// chooses a new device only when it changed, and publishes the mode either way.
// Automatic detail shows its choice and changes nothing.
TEST_F(Options, GraphicsApplyAndAutomaticDetail) {
  using namespace display;
  using G = frontend::FeGraphic;
  shell.displays = FakeDisplays();
  shell.detail = {2, 1, 3, 1, 1};
  SetInt(kGfxLoad, 1);
  SetInt(kGfxAuto, 1);
  EXPECT_EQ((std::vector<std::int32_t>{GetInt(26818), GetInt(26820), GetInt(26812), GetInt(26819), GetInt(26807)}),
            (std::vector<std::int32_t>{2, 1, 3, 1, 1}));
  EXPECT_EQ(setup.stadium_detail, 0);
  EXPECT_EQ(setup.shadow_detail, 0);
  EXPECT_TRUE(shell.graphics.empty()) << "nothing reaches the renderer before OK";
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"choose 0"}));

  SetInt(26805, 0);  // player labels off
  SetInt(26817, 0);  // instant replays off
  SetInt(kDevice, 1);
  shell.calls.clear();
  SetInt(kGfxApply, 1);
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"device 1", "mode 0 0"}));
  EXPECT_EQ(shell.graphics, (std::vector<std::pair<G, int>>{{G::kStadium, 2},
                                                            {G::kPlayerLabels, 0},
                                                            {G::kTexture, 1},
                                                            {G::kShadow, 3},
                                                            {G::kPlayer, 1},
                                                            {G::kIce, 1},
                                                            {G::kPuckGlow, 1},
                                                            {G::kPuckTrail, 1}}));
  EXPECT_EQ(setup.air, 0);
  EXPECT_EQ(setup.player_labels, 0);
  EXPECT_EQ(setup.shadow_detail, 3);

  // A mode change alone publishes the mode and chooses no device.
  shell.calls.clear();
  SetInt(kGfxLoad, 1);
  EXPECT_EQ(GetInt(kDevice), 1);
  SetInt(kModeShown, 1);
  SetInt(kGfxApply, 1);
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"mode 1 0"}));
}

// From the main menu: a new device is taken on once, as the display options are left
// after OK; a mode change alone, or a device shown and left with Cancel, re-creates
// nothing.
TEST_F(Options, DisplayReachedFromTheMainMenu) {
  shell.displays = display::FakeDisplays();
  ASSERT_TRUE(RunUntilShown(73));
  Forward(2);
  ASSERT_TRUE(RunUntilShown(2));
  const auto open_display = [this] {
    SetInt(31180, 3);
    SetInt(31181, 1);
    ASSERT_TRUE(RunUntilShown(frontend::kOptionsScreen));
    SetInt(31160, frontend::kOptionsDisplayRow);
    SetInt(31161, 1);
    ASSERT_TRUE(RunUntilShown(frontend::kDisplayScreen));
  };
  const auto row = [](int r, std::uint32_t action) {
    SetInt(31160, static_cast<std::uint32_t>(r));
    SetInt(action == 0 ? 31161 : 31162, action == 0 ? 1 : action);
  };
  open_display();
  row(frontend::kDisplayDeviceRow, 1);  // Right: the next device
  EXPECT_EQ(GetInt(display::kDevice), 1);
  row(frontend::kDisplayCancelRow, 0);
  ASSERT_TRUE(RunUntilShown(frontend::kOptionsScreen));
  EXPECT_EQ(shell.resets, 0);
  EXPECT_TRUE(shell.calls.empty());

  SetInt(31160, frontend::kOptionsDisplayRow);
  SetInt(31161, 1);
  ASSERT_TRUE(RunUntilShown(frontend::kDisplayScreen));
  row(frontend::kDisplayDeviceRow, 2);  // Left: round to the last device that has modes
  EXPECT_EQ(GetInt(display::kDevice), 3);
  row(frontend::kDisplayFirstGraphicRow + 2, 1);  // shadows up
  row(frontend::kDisplayOkRow, 0);
  ASSERT_TRUE(RunUntilShown(frontend::kOptionsScreen));
  EXPECT_EQ(shell.resets, 1);
  EXPECT_EQ(setup.shadow_detail, 1);

  SetInt(31160, frontend::kOptionsDisplayRow);
  SetInt(31161, 1);
  ASSERT_TRUE(RunUntilShown(frontend::kDisplayScreen));
  EXPECT_EQ(GetInt(display::kDevice), 3);
  row(frontend::kDisplayModeRow, 1);
  row(frontend::kDisplayOkRow, 0);
  ASSERT_TRUE(RunUntilShown(frontend::kOptionsScreen));
  EXPECT_EQ(shell.resets, 1) << "a mode change alone re-creates nothing";
  EXPECT_EQ(shell.calls.back(), "mode 1 1");
}

}  // namespace
}  // namespace frontend_test
