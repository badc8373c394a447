// The game-event sound bridge: its map row by row, types past the map, events
// without a payload, and the listener living only while the arena set is loaded.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "recording_components.h"
#include "sound/sound_bridge.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"

namespace sound {
namespace {

// The rows of the sound events and the game event types that play them.
const std::map<int, std::vector<int>>& ExpectedRows() {
  static const std::map<int, std::vector<int>> rows = {
      {63, {31}},
      {64, {32}},
      {65, {33, 34, 166}},
      {66, {35, 125}},
      {67, {36}},
      {68, {37}},
      {93, {44}},
      {94, {53}},
      {95, {54}},
      {100, {92, 112, 120, 181}},
      {102, {114}},
      {109, {41, 49, 52, 91, 103, 104, 105, 115, 168, 169, 170, 171}},
      {110, {38}},
      {111, {30}},
      {116, {107}},
      {117, {164}},
      {120, {6, 45}},
      {121, {7}},
      {122, {8, 9}},
      {123, {11}},
      {124, {12}},
      {125, {13, 43}},
      {126, {14}},
      {127, {108}},
      {128, {110}},
      {129, {15}},
      {130, {16}},
      {131, {17}},
      {133, {19}},
      {139, {90}},
      {140, {121}},
      {149, {95}},
      {150, {96}},
      {151, {215}},
      {152, {101}},
      {153, {27}},
      {154, {28}},
      {167, {156}},
      {168, {157}},
      {169, {159}},
      {170, {158}},
      {181, {1}},
      {184, {55, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87}},
      {185, {102}},
      {189, {162}},
      {190, {163}},
      {191, {111}},
      {192, {116}},
      {193, {117}},
      {194, {97}},
  };
  return rows;
}

TEST(Bridge, MapMatchesTheRows) {
  std::vector<int> expected(221, -1);
  for (const auto& [sound_event, types] : ExpectedRows())
    for (int type : types) expected[static_cast<std::size_t>(type)] = sound_event;
  GameEventSoundMap map;
  BuildGameEventSoundMap(map);
  for (std::uint32_t type = 0; type < 221; ++type) {
    EXPECT_EQ(static_cast<std::int16_t>(map[type]), expected[type]) << "type " << type;
    EXPECT_EQ(SoundEventOfType(type), expected[type]) << "type " << type;
  }
  EXPECT_EQ(map[220], kNoSoundEvent);
  EXPECT_EQ(SoundEventOfType(221), -1);
  EXPECT_EQ(SoundEventOfType(0xFFFFFFFFu), -1);
}

// Sound on with recording components; the globals are restored.
class BridgeEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_setup_ = core::g_GameSetup;
    core::g_GameSetup = &setup_;
    saved_error_ = g_SoundError.load();
    g_SoundError = kSoundOk;
    saved_bus_ = core::g_EvtMan;
    core::g_EvtMan = &bus_;
  }
  void TearDown() override {
    UnsubscribeSoundBridge();
    core::g_EvtMan = saved_bus_;
    g_SoundError = saved_error_;
    g_SoundSetKind = kNoSoundSet;
    g_SoundSetReady = 0;
    core::g_GameSetup = saved_setup_;
  }
  core::GameSetup setup_;
  core::EvtMan bus_;
  sound_test::RecordingComponents components_;

 private:
  core::GameSetup* saved_setup_ = nullptr;
  core::EvtMan* saved_bus_ = nullptr;
  std::uint8_t saved_error_ = 0;
};

// Types from the wire past the map play nothing; a save without its payload reads
// zeros (the away goalie, no breakaway, a level game: cue 86) and nothing past it.
TEST_F(BridgeEvents, UncheckedTypesAndMissingPayloads) {
  core::GameEvent e;
  for (std::uint32_t type : {221u, 0xFFFFu, 0xFFFFFFFFu}) {
    e.type = type;
    OnGameEventSound(nullptr, &e);
  }
  EXPECT_TRUE(components_.log.empty());
  e.type = core::kEvtSave;
  OnGameEventSound(nullptr, &e);
  EXPECT_EQ(components_.Lines("cue"), std::vector<std::string>{"cue 86"});
}

// The arena set's load subscribes the listener; the unload and the front end's set
// leave the bus without it, so no game event sounds in the front end.
TEST_F(BridgeEvents, ListensOnlyWhileTheArenaSetIsLoaded) {
  // No data folders here: the set's files are missing (error 2), the listener still comes.
  DispatchSoundEvent(51, 2);
  EXPECT_TRUE(SoundBridgeSubscribed());
  UnloadAllSounds();
  EXPECT_FALSE(SoundBridgeSubscribed());
  g_SoundError = kSoundOk;
  DispatchSoundEvent(51, 1);
  EXPECT_FALSE(SoundBridgeSubscribed());
  components_.log.clear();
  core::GameEvent* goal = bus_.NewEvent(core::kEvtSave);
  bus_.Post(goal);
  core::EvtMan::Process(&bus_);
  EXPECT_TRUE(components_.log.empty());
}

// Delivered by the bus: a goal (type 52) reaches the reaction, which runs the goal reaction.
TEST_F(BridgeEvents, GoalThroughTheBusRunsTheGoalReaction) {
  SubscribeSoundBridge();
  core::GameEvent* goal = bus_.NewEvent(core::kEvtGoal);
  goal->flags = 1;
  bus_.Post(goal);
  core::EvtMan::Process(&bus_);
  core::EvtMan::Flush(&bus_);
  EXPECT_EQ(components_.Lines("cue"), std::vector<std::string>{"cue 71"});
  EXPECT_EQ(components_.Lines("announcer play kind 1").size(), 1u);
}

}  // namespace
}  // namespace sound
