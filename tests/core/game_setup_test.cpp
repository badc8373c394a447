#include "core/game_setup.h"

#include <gtest/gtest.h>

#include <array>

#include "core/object_scripter.h"
#include "core/startup_options.h"

namespace core {
namespace {

TEST(GameSetup, NewRecordHoldsEveryDefault) {
  tObjectScripter scripter;
  RegisterStartupOptions(scripter);
  GameSetup g;
  std::array<std::uint8_t, kRulesBlockSize> rules{};
  PackRulesBlock(g, rules);
  EXPECT_EQ(rules, (std::array<std::uint8_t, kRulesBlockSize>{1, 1, 9, 5, 0, 0, 0, 0, 2, 1, 0, 1, 0, 1, 1, 1, 1}));
  EXPECT_EQ(g.home_goalie_pulled + g.away_goalie_pulled + g.short_overtime, 0);
  EXPECT_EQ(g.puck_glow, 1);
  EXPECT_EQ(g.stadium_detail + g.player_detail + g.texture_detail + g.shadow_detail + g.ice_texture, 0);
  EXPECT_EQ(g.gamma_level.load(), 5);
  EXPECT_STREQ(g.TCPIP, "");
  EXPECT_EQ(g.fe_entry_state, 3);
  EXPECT_EQ(g.remote_count, 0);
  EXPECT_EQ(g.player_labels, 1);
  EXPECT_EQ(g.game_kind, kGameKindExhibition);
  EXPECT_EQ(g.sim_running, 0);
  for (auto flag : {g.air, g.passing_arrows, g.passing_target, g.shot_radar, g.puck_lumitrail}) EXPECT_EQ(flag, 1);
  EXPECT_EQ(g.away_jersey, 1);
  EXPECT_EQ(g.home_jersey, 0);
  EXPECT_EQ(g.camera, 0u);
  for (auto zoom : {g.chase_zoom, g.default_zoom, g.overhead_zoom, g.rafter_zoom, g.broadcase_zoom, g.press_zoom})
    EXPECT_EQ(zoom, 128);
  EXPECT_EQ(g.timing_mask, 0xFFFFFFFFu);
  EXPECT_EQ((std::array<unsigned, 7>{g.fe_fx_volume, g.fe_music_volume, g.arena_fx_volume, g.arena_music_volume,
                                     g.announcer_volume, g.color_com_volume, g.crowd_volume}),
            (std::array<unsigned, 7>{32770, 39320, 58980, 15730, 15730, 65530, 65530}));
  for (auto on : {g.color_com_on, g.announcer_on, g.fe_music_on, g.fe_fx_on, g.arena_music_on, g.arena_fx_on,
                  g.crowd_on})
    EXPECT_EQ(on, 1);
  EXPECT_EQ(g.stereo, 2);
  for (const ControllerSlot& slot : g.controller_slots) {
    EXPECT_EQ(slot.control_style, 1);
    EXPECT_STREQ(slot.name, "");
    EXPECT_EQ(slot.owner_id, 0u);
    EXPECT_EQ(slot.device, kNoController);
    EXPECT_EQ(slot.team_side, kSideNone);
  }
  EXPECT_EQ(g.language, 0);
  EXPECT_EQ(g.intro_flag, 1);
  EXPECT_EQ(g.idle_flag, 0);
}

TEST(GameSetup, TickerIsTheOptionWhenTheRecordIsBuilt) {
  tObjectScripter scripter;
  RegisterStartupOptions(scripter);
  GameSetup before;
  scripter.ExecuteText("TICKER 1");
  EXPECT_EQ(GetStartupOption(1, kOptTicker), 1);
  EXPECT_EQ(before.ticker, 0);
  GameSetup after;
  EXPECT_EQ(after.ticker, 1);
}

TEST(GameSetup, RulesBlockRoundTrip) {
  GameSetup a;
  std::array<std::uint8_t, kRulesBlockSize> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(100 + i);
  UnpackRulesBlock(bytes, a);
  EXPECT_EQ(a.mode_of_play, 100);
  EXPECT_EQ(a.two_line_pass, 105);
  EXPECT_EQ(a.away_goalie, 116);
  EXPECT_EQ(a.home_goalie_pulled, 0);  // the byte after the block is untouched
  std::array<std::uint8_t, kRulesBlockSize> again{};
  PackRulesBlock(a, again);
  EXPECT_EQ(again, bytes);
}

}  // namespace
}  // namespace core
