#include "core/game_setup.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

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

// The settings image is a file format: its words are checked against the record's
// 32-bit layout written out by hand, not against the code that builds it.
TEST(GameSetup, SettingsImageOfADefaultRecordHoldsTheDefaultsAtTheirWords) {
  GameSetup g;
  char buffer[8] = "abc";
  for (ControllerSlot& slot : g.controller_slots) slot.name_buffer = buffer;  // pointers never reach the image
  std::array<std::int32_t, kSettingsImageWords> w{};
  w.fill(0x5A5A5A5A);
  WriteSettingsImage(g, w);
  const auto u = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
  std::array<std::int32_t, kSettingsImageWords> want{};
  want[1] = u(0x05090101);   // mode_of_play 1, difficulty 1, spare 9, period_length 5
  want[2] = 0;               // offsides, 2line_pass, icing, injuries
  want[3] = u(0x01000102);   // penalties 2, fighting 1, spare 0, penalty_shots 1
  want[4] = u(0x01010100);   // line_change 0, coaching 1 1, home_goalie 1
  want[5] = 1;               // away_goalie 1, both goalies in, short_overtime 0
  want[6] = 1;               // puck_glow 1, details 0
  want[8] = 5;               // gamma_level 5, TCPIP empty
  want[16] = u(0x03000000 | g.ticker << 16);
  want[17] = u(0x40000100);  // remote_count 0, player_labels 1, game_kind 0x4000
  want[18] = u(0x01010100);  // sim_running 0, air, passing_arrows, passing_target
  want[19] = u(0x00000101);  // shot_radar, puck_lumitrail, no teams yet
  want[20] = 1;              // away_jersey 1, home_jersey 0, padding
  want[21] = 0;              // camera
  want[22] = u(0x80808080);  // four zooms of 128
  want[23] = u(0x00008080);  // two more, padding
  want[24] = -1;             // timing_mask
  want[25] = u(32770 | 39320u << 16);
  want[26] = u(58980 | 15730u << 16);
  want[27] = u(15730 | 65530u << 16);
  want[28] = u(65530 | 0x01010000u);  // crowd volume, colour commentary and announcer on
  want[29] = u(0x01010101);
  want[30] = u(0x00000201);  // crowd on, stereo 2
  for (int k = 0; k < 10; ++k) {
    want[31 + 6 * k] = 1;    // control_style 1, empty name
    want[34 + 6 * k] = 19;   // device: none
    want[36 + 6 * k] = 255;  // team_side: not playing
  }
  // word 91 is language 0; 92-94 lie past the record
  EXPECT_EQ(w, want);
}

TEST(GameSetup, SettingsImageReadsBackEveryFieldAndCutsUnterminatedText) {
  GameSetup a;
  a.rules_spare2 = 77;
  a.saved_period_length = 9;
  a.gamma_level = 10;
  std::memset(a.TCPIP, 'T', 32);
  a.game_kind = 0x4103;
  a.home_team = 45;
  a.camera = 7;
  a.press_zoom = 3;
  a.timing_mask = 0x12345678;
  a.crowd_volume = 6553;
  a.stereo = 0;
  a.controller_slots[9] = {4, "Kim", 0xCAFEF00D, 3, nullptr, kSideAway};
  a.language = 3;
  std::array<std::int32_t, kSettingsImageWords> w{};
  WriteSettingsImage(a, w);

  GameSetup b;
  char buffer[8] = {};
  b.controller_slots[9].name_buffer = buffer;
  ReadSettingsImage(w, b);
  std::array<std::int32_t, kSettingsImageWords> again{};
  WriteSettingsImage(b, again);
  EXPECT_EQ(again, w);
  EXPECT_EQ(b.controller_slots[9].owner_id, 0xCAFEF00Du);
  EXPECT_STREQ(b.controller_slots[9].name, "Kim");
  EXPECT_EQ(b.controller_slots[9].name_buffer, buffer);  // kept, not taken from the file
  EXPECT_EQ(b.gamma_level.load(), 10);
  EXPECT_EQ(b.language, 3);

  // Bytes from a file: every word set, pointer words too. Text fields stay terminated
  // and no address is taken from the image.
  std::array<std::int32_t, kSettingsImageWords> junk{};
  junk.fill(0x41414141);
  ReadSettingsImage(junk, b);
  EXPECT_EQ(std::strlen(b.TCPIP), 32u);
  for (const ControllerSlot& slot : b.controller_slots) EXPECT_EQ(std::strlen(slot.name), 6u);
  EXPECT_EQ(b.controller_slots[9].name_buffer, buffer);
  EXPECT_EQ(b.controller_slots[0].name_buffer, nullptr);
  EXPECT_EQ(b.camera, 0x41414141u);
}

}  // namespace
}  // namespace core
