// The dispatcher's event table with recording components: what each row asks of
// the crowd, rink, music, announcer and commentary, the goal reaction, the
// penalty call, and the rows that used to lose or orphan requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/timer_wheel.h"
#include "game/team.h"
#include "recording_components.h"
#include "sound/sound_components.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "sound/sound_screen.h"

namespace sound {
namespace {

using Lines = std::vector<std::string>;

// Sound on, the fixture's options, recording components and two teams built from
// the stand-in league; every global the dispatcher reads or writes is restored.
class Dispatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_setup_ = core::g_GameSetup;
    core::g_GameSetup = &setup_;
    setup_.arena_fx_volume = 32000;
    setup_.fe_music_volume = 1000;
    setup_.arena_music_volume = 2000;
    setup_.announcer_volume = 50000;
    setup_.color_com_volume = 4000;
    setup_.crowd_volume = 3000;
    saved_error_ = g_SoundError.load();
    g_SoundError = kSoundOk;
    saved_kind_ = g_SoundSetKind.load();
    saved_random_ = SoundRandomState();
    saved_ticks_ = core::g_CoreTicks.load();
    for (int side = 0; side < 2; ++side) {
      teams_[side] = std::make_unique<game::Team>(static_cast<std::uint8_t>(side));
      game::g_Teams[side] = teams_[side].get();
    }
    components_ = std::make_unique<sound_test::RecordingComponents>();
  }
  void TearDown() override {
    components_.reset();
    game::g_Teams[0] = game::g_Teams[1] = nullptr;
    g_SoundError = saved_error_;
    g_SoundSetKind = saved_kind_;
    g_GameSoundState = 0;
    g_CrowdMood = 0;
    g_CrowdGroupIndex = 0;
    g_LastReactionTime = 0;
    g_LastCheerTick = 0;
    SetSoundRandomState(saved_random_);
    core::g_CoreTicks = saved_ticks_;
    core::g_GameSetup = saved_setup_;
  }
  void Score(int home, int away) {
    teams_[0]->goals = static_cast<std::uint16_t>(home);
    teams_[1]->goals = static_cast<std::uint16_t>(away);
  }
  static core::GameEvent Event(std::uint32_t type, std::uint32_t side, void* payload = nullptr) {
    core::GameEvent e;
    e.type = type;
    e.flags = static_cast<std::uint8_t>(side);
    e.payload = payload;
    std::fill(std::begin(e.slots), std::end(e.slots), 255);
    return e;
  }
  Lines& log() { return components_->log; }
  sound_test::RecordingComponents& c() { return *components_; }

  core::GameSetup setup_;
  std::unique_ptr<game::Team> teams_[2];
  std::unique_ptr<sound_test::RecordingComponents> components_;

 private:
  core::GameSetup* saved_setup_ = nullptr;
  std::uint8_t saved_error_ = 0;
  std::uint32_t saved_kind_ = 0;
  std::uint32_t saved_random_ = 0;
  std::uint32_t saved_ticks_ = 0;
};

TEST(DispatcherBeforeStart, EveryEventAnswersMinusOne) {
  ASSERT_NE(g_SoundError.load(), kSoundOk);
  EXPECT_EQ(DispatchSoundEvent(87, 1), -1);
  EXPECT_EQ(DispatchSoundEvent(51, 2), -1);
  EXPECT_EQ(g_SoundSetKind.load(), kNoSoundSet);
}

// Scalar rows: what each asks of the components, and the presentation state after it.
TEST_F(Dispatcher, ScalarRowsDriveTheirComponents) {
  struct Case {
    int event;
    std::uint32_t p1, p2;
    std::uint32_t set;
    Lines expected;
    std::uint32_t state = 0;
  };
  const std::vector<Case> cases = {
      {56, 0, 0, kFrontEndSet, {"music volume 1000"}},
      {56, 0, 0, kArenaSet, {}},
      {57, 0, 0, kArenaSet, {"rink volume 32000"}},
      {58, 0, 0, kArenaSet, {"music volume 2000"}},
      {58, 0, 0, kFrontEndSet, {}},
      {59, 0, 0, kArenaSet, {"crowd 24 3000", "crowd 30 3000"}},
      {60, 0, 0, kArenaSet, {"announcer volume 50000"}},
      {61, 0, 0, kArenaSet, {"commentary volume 4000", "announcer volume 50000"}},
      {63,
       0,
       0,
       kArenaSet,
       {"task clock 0 0", "task retry 0 0", "cue 22", "task crowdclip 60 0", "rink volume 1000", "rink start 1000"}},
      {64, 0, 0, kArenaSet, {"cancel all", "cue 23", "rink stop", "music stop"}},
      {65, 0, 33, kArenaSet, {"cue 23", "rink mode 0", "rink stop", "announcer pause"}, 2},
      {65, 0, 34, kArenaSet, {"rink fade 16000 3000"}, 1},
      {65, 0, 166, kArenaSet, {}, 4},
      {66, 0, 35, kArenaSet, {"announcer resume", "cue 22", "rink start 1000"}},
      {66, 0, 125, kArenaSet, {}},
      {67, 0, 36, kArenaSet, {}, 3},
      {68, 0, 37, kArenaSet, {}, 2},
      {77, 5, 2, kArenaSet, {"commentary 5 2"}},
      {83, 0, 0, kFrontEndSet, {"music play 1 0 1"}},
      {93, 0, 0, kArenaSet, {"cancel retry", "cancel rinkmusic", "cue 155"}},
      {102, 0, 0, kArenaSet, {"rink mode 0", "rink fade 1000 4000", "cue 135", "task rinkmusic 180 1"}},
      {110, 0, 0, kArenaSet, {"rink mode 1", "rink fade 32000 1000", "cancel rinkmusic"}},
      {117, 0, 0, kArenaSet, {"rink fade 16000 8000"}},
      {169, 0, 0, kArenaSet, {"fireworks"}},
      {176, 0, 0, kArenaSet, {}},
      {182, 1, 0, kFrontEndSet, {"music play 1 0 1"}},
      {182, 1, 0, kArenaSet, {}},
      {190, 0, 0, kArenaSet, {"rink fade 4000 4000"}},
      {191, 0, 0, kArenaSet, {"rink fade 16000 8000"}},
      {195, 1, 0, kArenaSet, {"crowd unload"}},
      {195, 2, 0, kArenaSet, {"cue 20"}},
      {195, 3, 0, kArenaSet, {"cue 21"}},
      {195, 4, 0, kArenaSet, {"cue 22"}},
      {195, 5, 0, kArenaSet, {"cue 23"}},
      {195, 6, 7, kArenaSet, {"crowd 24 7"}},
      {195, 7, 7, kArenaSet, {"crowd 30 7"}},
      {195, 8, 7, kArenaSet, {"crowd 13 7"}},
      {195, 9, 7, kArenaSet, {}},
      {50, 0, 0, kArenaSet, {}},
      {196, 0, 0, kArenaSet, {}},
  };
  for (const Case& k : cases) {
    log().clear();
    for (bool& pending : c().tasks.pending) pending = false;
    g_SoundSetKind = k.set;
    g_GameSoundState = 0;
    DispatchSoundEvent(k.event, k.p1, k.p2);
    EXPECT_EQ(log(), k.expected) << "event " << k.event << " p1 " << k.p1 << " p2 " << k.p2;
    EXPECT_EQ(g_GameSoundState, k.state) << "event " << k.event << " p2 " << k.p2;
  }
}

TEST_F(Dispatcher, VolumeAndOnOffOptions) {
  // Without colour commentary the announcer is half as loud again, never past the top.
  setup_.color_com_volume = 0;
  DispatchSoundEvent(60);
  setup_.announcer_volume = 20000;
  DispatchSoundEvent(60);
  EXPECT_EQ(log(), (Lines{"announcer volume 65535", "announcer volume 30000"}));
  // The crowd off: no cues, and the crowd bank's commands still report their result.
  log().clear();
  setup_.crowd_on = 0;
  DispatchSoundEvent(93);
  DispatchSoundEvent(195, 4);
  EXPECT_EQ(DispatchSoundEvent(195, 6, 9), 24);
  EXPECT_EQ(log(), (Lines{"cancel retry", "cancel rinkmusic", "crowd 24 9"}));
}

TEST_F(Dispatcher, CrowdBankThatFailsToLoadSwitchesTheCrowdOff) {
  // No data file of that name under the test's roots.
  DispatchSoundEvent(195, 0);
  EXPECT_EQ(setup_.crowd_on, 0);
  EXPECT_TRUE(c().Lines("crowd load").empty());
}

// Event 90 for a goal: the crowd cue by margin and leader, the crowd group, and the
// announcer's goal, assists and time requests.
TEST_F(Dispatcher, GoalReactionByMarginAndScorer) {
  struct Case {
    std::uint32_t side;
    int home, away;  // the score with the goal counted
    Lines cues;
    std::uint32_t group;  // 7: unchanged
  };
  const std::vector<Case> cases = {
      {1, 1, 3, {"cue 72"}, 2}, {1, 1, 4, {"cue 72"}, 2}, {0, 1, 3, {}, 3},
      {0, 1, 4, {}, 7},         {0, 5, 1, {"cue 67"}, 3}, {1, 0, 5, {"cue 70"}, 2},
      {0, 2, 2, {"cue 68"}, 3}, {1, 2, 2, {"cue 71"}, 7}, {0, 4, 2, {"cue 69"}, 3},
  };
  for (const Case& k : cases) {
    log().clear();
    c().announcer.requests.clear();
    for (bool& pending : c().tasks.pending) pending = false;
    g_CrowdGroupIndex = 7;
    Score(k.home, k.away);
    core::GameEvent goal = Event(core::kEvtGoal, k.side);
    goal.slots[0] = 3;
    DispatchSoundEvent(90, SoundArg(&goal));
    const std::string what =
        "side " + std::to_string(k.side) + " " + std::to_string(k.home) + "-" + std::to_string(k.away);
    EXPECT_EQ(c().Lines("cue"), k.cues) << what;
    EXPECT_EQ(g_CrowdGroupIndex, k.group) << what;
    // Every goal is announced, unassisted: the goal and its time.
    EXPECT_EQ(c().Lines("announcer"),
              (Lines{"announcer play kind 1 delay 1800 flag 0", "announcer play kind 4 delay 0 flag 1"}))
        << what;
    EXPECT_EQ(c().Lines("task rinkmusic"), k.side == 0 ? Lines{"task rinkmusic 180 0"} : Lines{}) << what;
  }
}

TEST_F(Dispatcher, GoalRequestsNameTheScorerAndAssists) {
  core::GameEvent goal = Event(core::kEvtGoal, 1);
  goal.slots[0] = 4;
  goal.slots[1] = 5;
  goal.slots[2] = 6;
  goal.team = 2;  // goal type
  goal.game_time = 0;
  DispatchSoundEvent(90, SoundArg(&goal));
  const auto& r = c().announcer.requests;
  ASSERT_EQ(r.size(), 3u);
  const game::TeamRosterEntry& scorer = *teams_[1]->roster[4];
  EXPECT_EQ(r[0].words[0], AnnouncerRequest::kGoal);
  EXPECT_EQ(r[0].words[1], 1u);
  EXPECT_EQ(r[0].words[4], SpeechIdOf(scorer.record.Word(0), scorer.record.Word(2)));
  EXPECT_EQ(r[0].words[5], 2u);
  EXPECT_EQ(r[0].words[7], 5u);
  EXPECT_EQ(r[1].words[0], AnnouncerRequest::kAssists);
  EXPECT_EQ(r[2].words[0], AnnouncerRequest::kGoalTime);
  // A scorer slot past the roster names nobody: number and speech id 0.
  c().announcer.requests.clear();
  goal.slots[0] = 200;
  goal.slots[1] = 255;
  DispatchSoundEvent(90, SoundArg(&goal));
  ASSERT_EQ(c().announcer.requests.size(), 2u);
  EXPECT_EQ(c().announcer.requests[0].words[3], 0u);
  EXPECT_EQ(c().announcer.requests[0].words[4], 0u);
}

TEST(SpeechId, PicksTheRecordingByTheFlag) {
  static_assert(SpeechIdOf(0x00ABC123u, 0) == 0x123u);
  static_assert(SpeechIdOf(0x00ABC123u, 1u << 9) == 0xABCu);
  static_assert(SpeechIdOf(0xFFFFFFFFu, 0xFFFFFFFFu) == 0xFFFu);
}

// Event 71: with no announcer the end is reported at once (game event 185); a busy
// announcer queues; an idle one plays even while music plays (it fades or waits for
// the music itself; a queued request would never be taken).
TEST_F(Dispatcher, AnnouncerRequestsPlayQueueOrFinish) {
  core::EvtMan bus;
  core::EvtMan* saved_bus = core::g_EvtMan;
  core::g_EvtMan = &bus;
  AnnouncerRequest request;
  request.words[0] = AnnouncerRequest::kFixedLine;
  c().music.playing = true;
  DispatchSoundEvent(71, SoundArg(&request), 5, 1);
  c().announcer.idle = false;
  DispatchSoundEvent(71, SoundArg(&request), 6, 0);
  DispatchSoundEvent(71, 3u);  // a scalar is no request
  EXPECT_EQ(c().Lines("announcer"),
            (Lines{"announcer play kind 8 delay 5 flag 1", "announcer queue kind 8 delay 6 flag 0"}));
  EXPECT_EQ(bus.queued(), 0);
  pAnnouncer = nullptr;
  DispatchSoundEvent(71, SoundArg(&request));
  EXPECT_EQ(bus.queued(), 1);
  // The same for commentary phrases (77: result 0 without a player) and event 100.
  pCommentary = nullptr;
  EXPECT_EQ(DispatchSoundEvent(77, 5, 2), 0);
  core::GameEvent minute = Event(core::kEvtOneMinuteLeft, 0);
  DispatchSoundEvent(100, SoundArg(&minute), core::kEvtOneMinuteLeft);
  EXPECT_EQ(bus.queued(), 2);
  core::g_EvtMan = saved_bus;
}

// A second rink-music start while one is pending would orphan the first: the goal
// reaction, the reactions and the stoppage all leave the pending one alone.
TEST_F(Dispatcher, OneRinkMusicStartAtATime) {
  setup_.stereo = 1;
  core::GameEvent goal = Event(core::kEvtGoal, 0);
  DispatchSoundEvent(90, SoundArg(&goal));
  DispatchSoundEvent(90, SoundArg(&goal));
  core::GameEvent icing = Event(core::kEvtIcing, 0);
  DispatchSoundEvent(109, SoundArg(&icing), core::kEvtIcing);
  DispatchSoundEvent(102);
  EXPECT_EQ(c().Lines("task rinkmusic"), Lines{"task rinkmusic 180 0"});
  // Cancelled (a faceoff is set), the next reaction schedules again with its group.
  DispatchSoundEvent(93);
  core::GameEvent out = Event(core::kEvtPuckOutOfPlay, 0);
  DispatchSoundEvent(109, SoundArg(&out), core::kEvtPuckOutOfPlay);
  EXPECT_EQ(c().Lines("task rinkmusic"), (Lines{"task rinkmusic 180 0", "task rinkmusic 145 5"}));
}

// The crowd's "whistle" cue answers an offside, a two-line pass, an icing or a puck out
// of play only when more than 60 s of the period have passed since the last reaction of
// any kind: every reaction restarts the wait, cued or not.
TEST_F(Dispatcher, WhistleReactionsWaitSixtySecondsAfterTheLastReaction) {
  struct Step {
    std::uint32_t type;
    std::int32_t second;  // of the period (the clock counts down from 1000 s)
    bool cued;
  };
  const Step steps[] = {
      {core::kEvtOffside, 0, true},           {core::kEvtTwoLinePass, 60, false}, {core::kEvtIcing, 121, true},
      {core::kEvtPuckOutOfPlay, 150, false},  {41, 200, false},                   {core::kEvtOffside, 255, false},
      {core::kEvtOffside, 321, true},
  };
  g_LastReactionTime = -2000;
  for (const Step& step : steps) {
    log().clear();
    core::GameEvent e = Event(step.type, 0);
    e.game_time = (1000 - step.second) * 65536;
    DispatchSoundEvent(109, SoundArg(&e), step.type);
    EXPECT_EQ(c().Lines("cue"), step.cued ? Lines{"cue 156"} : Lines{}) << step.type << " at " << step.second;
    EXPECT_EQ(g_LastReactionTime, step.second - 1000);
  }
}

// Event 49 through the reaction: counts claiming seven entries a side read only the
// three each list holds.
TEST_F(Dispatcher, PenaltyCallReadsAtMostThreeEntriesASide) {
  core::EventPayload<core::PenaltiesEvent> payload;
  payload.Set(core::PenaltiesEvent::kAwayCountWord, 7);
  payload.Set(core::PenaltiesEvent::kHomeCountWord, 7);
  for (std::size_t side = 0; side < 2; ++side)
    for (std::size_t i = 0; i < 3; ++i)
      payload.SetU16(
          core::PenaltiesEvent::kListBytes[side] + i * core::PenaltiesEvent::kEntryBytes + core::PenaltiesEvent::kCode,
          static_cast<std::uint16_t>(side * 3 + i));
  core::GameEvent e = Event(core::kEvtPenalties, 0, payload.data());
  DispatchSoundEvent(109, SoundArg(&e), core::kEvtPenalties);
  EXPECT_EQ(c().Lines("announcer"),
            (Lines{"announcer play kind 3 delay 1100 flag 0", "announcer play kind 3 delay 1100 flag 0",
                   "announcer play kind 3 delay 1100 flag 0", "announcer play kind 3 delay 30 flag 0",
                   "announcer play kind 3 delay 30 flag 0", "announcer play kind 3 delay 30 flag 0",
                   "announcer play kind 5 delay 0 flag 1"}));
  const auto& r = c().announcer.requests;
  ASSERT_EQ(r.size(), 7u);
  // Side 0's list (at byte 30) first, then side 1's (at byte 0).
  EXPECT_EQ(r[0].words[5], 3u);
  EXPECT_EQ(r[3].words[5], 0u);
  EXPECT_EQ(r[3].words[1], 1u);
  EXPECT_EQ(r[6].words[3], 6u);
  EXPECT_EQ(c().Lines("cue"), Lines{"cue 117"});
}

// Event 139: the crowd's answer to a save by the goalie's side, a breakaway and the margin.
TEST_F(Dispatcher, SaveCues) {
  struct Case {
    std::uint32_t home_goalie, flags;
    int home, away;
    Lines cues;
  };
  const std::vector<Case> cases = {
      {1, 4, 0, 0, {"cue 84"}}, {1, 0, 5, 0, {"cue 81"}}, {1, 0, 1, 0, {"cue 82"}}, {1, 0, 3, 1, {"cue 83"}},
      {1, 0, 1, 3, {}},         {0, 4, 0, 0, {"cue 88"}}, {0, 0, 0, 4, {"cue 85"}}, {0, 0, 0, 0, {"cue 86"}},
      {0, 0, 1, 3, {"cue 87"}}, {0, 0, 3, 1, {}},
  };
  for (const Case& k : cases) {
    log().clear();
    Score(k.home, k.away);
    core::EventPayload<core::SaveEvent> payload;
    payload.Set(core::SaveEvent::kGoalieHomeFlag, static_cast<std::int32_t>(k.home_goalie));
    payload.Set(core::SaveEvent::kSaveFlags, static_cast<std::int32_t>(k.flags));
    core::GameEvent e = Event(core::kEvtSave, 0, payload.data());
    DispatchSoundEvent(139, SoundArg(&e), core::kEvtSave);
    EXPECT_EQ(c().Lines("cue"), k.cues) << k.home_goalie << " " << k.flags << " " << k.home << "-" << k.away;
  }
}

// Compiled screens name sound events: only the front end's and the pause menu's pass.
TEST_F(Dispatcher, ScreensReachOnlyTheirOwnEvents) {
  for (std::uint32_t event = 0; event < 260; ++event) {
    const bool allowed = (event >= 56 && event <= 61) || event == 83 || event == 84 || event == 87 || event == 182 ||
                         (event >= 186 && event <= 188);
    EXPECT_EQ(ScreenMayPlay(event), allowed) << event;
  }
  g_SoundSetKind = kFrontEndSet;
  PlayScreenSound(56, 0);
  PlayScreenSound(52, 0);
  PlayScreenSound(195, 1);
  EXPECT_EQ(g_SoundSetKind.load(), kFrontEndSet);
  EXPECT_EQ(log(), Lines{"music volume 1000"});
}

// Event 108: where along the rink an impact happened, at the centre zone's edges
// (2800.0 either way) and past them towards and away from the team's attacking end.
TEST(ImpactCue, ByPlaceAlongTheRink) {
  constexpr std::int32_t kEdge = 2800 << 16;
  struct Case {
    std::uint32_t side;
    std::int32_t along;
    bool mirrored;
    std::uint32_t cue;
  };
  const Case cases[] = {
      {0, 0, false, 62},          {0, kEdge, false, 62},      {0, -kEdge, false, 62},    {0, kEdge + 1, false, 63},
      {0, -kEdge - 1, false, 61}, {0, -kEdge - 1, true, 63},  {0, kEdge + 1, true, 61},  {1, kEdge, true, 65},
      {1, -kEdge - 1, true, 66},  {1, kEdge + 1, false, 66},  {1, kEdge + 1, true, 64},  {1, -kEdge - 1, false, 64},
  };
  for (const Case& k : cases)
    EXPECT_EQ(ImpactCueOf(k.side, k.along, k.mirrored), k.cue)
        << "side " << k.side << " at " << k.along << (k.mirrored ? " mirrored" : "");
}

// Event 102: the game's end plays effect 74 and the final score's cue (a tie is
// not a home win); any other stoppage effect 14 and the period's goal count's cue.
TEST(StoppageSound, GameEndAndOtherStoppages) {
  struct Case {
    bool ends;
    std::int32_t score[2], goals[2];
    std::uint32_t effect, cue;
  };
  const Case cases[] = {
      {true, {3, 1}, {0, 2}, kGameEndEffect, 136},  {true, {1, 3}, {2, 0}, kGameEndEffect, 137},
      {true, {2, 2}, {0, 0}, kGameEndEffect, 137},  {false, {3, 1}, {1, 0}, kStoppageEffect, 134},
      {false, {3, 1}, {1, 1}, kStoppageEffect, 135}, {false, {0, 0}, {0, 0}, kStoppageEffect, 135},
      {false, {1, 3}, {0, 2}, kStoppageEffect, 135},
  };
  for (const Case& k : cases) {
    const StoppageSound s = StoppageSoundOf(k.ends, k.score, k.goals);
    EXPECT_EQ(s.effect, k.effect) << k.ends << " " << k.score[0] << "-" << k.score[1];
    EXPECT_EQ(s.cue, k.cue) << k.ends << " " << k.score[0] << "-" << k.score[1] << " period " << k.goals[0] << "-"
                            << k.goals[1];
  }
}

}  // namespace
}  // namespace sound
