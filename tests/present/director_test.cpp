// The director: which events it accepts and what they change, the two slots (a goal
// while a faceoff sequence runs), story lines, the restart, the decisions' questions,
// the subject codes, the shot table and the idle countdown.
#include <gtest/gtest.h>

#include <bitset>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/qsp.h"
#include "core/startup_options.h"
#include "dirasm/director_source.h"
#include "game/game_controller.h"
#include "game/snapshot_table.h"
#include "present/director.h"
#include "present/replay_manager.h"
#include "present/story_lines.h"
#include "support/data_root.h"
#include "support/scoped_qsp_host.h"

namespace present::testing {
namespace {

// Each shot posts its own type so the tests see which one ran; period starts wait 1 s.
constexpr const char* kScript = R"(
sequence _start_first_period
    post 150, 1
    wait 10
    return
sequence _start_period_generic
    post 150, 2
    wait 10
    return
sequence _goal_generic
    post 151, 0
    return
sequence _goal_huge
    post 152, 0
    return
sequence _generic_endscript
    post 153, 0
    return
sequence _generic_intermission
    post 154, 0
    return
sequence _season_setup
    post 156, 0
    wait 10
    return
sequence _generic_air_script
    post 157, 0
    return
)";

// The director on the fixture shots and the default decision script.
class DirectorTest : public ::testing::Test {
 protected:
  DirectorTest() {
    std::string error;
    EXPECT_TRUE(dirasm::Assemble(kScript, "fixture.dsa", &image_, &error)) << error;
    saved_period_ = game::g_PeriodNumber;
    game::g_PeriodNumber = 2;
    director_ = std::make_unique<Director>(&bus_, &image_);
    EXPECT_TRUE(director_->decisions_loaded());
    bus_.Subscribe(&DirectorTest::Record, this, 1, 0xFFFFFFFFu);
  }
  ~DirectorTest() override {
    director_.reset();
    game::g_PeriodNumber = saved_period_;
  }

  // Posts an event to the director through the bus and delivers it.
  void Send(std::uint32_t type, std::uint8_t flags = 0) {
    core::GameEvent* e = bus_.NewEvent(type);
    e->flags = flags;
    bus_.Post(e);
    Deliver();
  }
  void Deliver() {
    core::EvtMan::Process(&bus_);
    core::EvtMan::Flush(&bus_);
  }
  // Runs frames of "Director Exe", delivering what it posts.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      director_->Execute();
      Deliver();
    }
  }
  std::vector<std::uint32_t> TakePosted() {
    std::vector<std::uint32_t> out;
    out.swap(posted_);
    return out;
  }

  static int Record(void* context, core::GameEvent* e) {
    if (e->priority == kDirectorPriority) static_cast<DirectorTest*>(context)->posted_.push_back(e->type);
    return 0;
  }

  support::ScopedDataRoot root_{"", GLACIER_DATA_DIR};
  support::ScopedQspHost scripts_;
  core::EvtMan bus_;
  std::vector<std::uint8_t> image_;
  std::unique_ptr<Director> director_;
  std::vector<std::uint32_t> posted_;
  std::int16_t saved_period_ = 0;
};

TEST_F(DirectorTest, AGoalDuringTheFaceoffShotWaitsInTheOtherSlot) {
  Send(core::kEvtPeriodStart);
  EXPECT_EQ(director_->slot(0).sequence, 101);  // period 2: the generic start
  Frames(1);
  EXPECT_EQ(TakePosted(), std::vector<std::uint32_t>{150});
  EXPECT_EQ(director_->slot(0).state, kPlayerWaitTime);

  Send(core::kEvtGoal);
  EXPECT_EQ(director_->slot(1).sequence, 49);  // not huge: the generic goal
  EXPECT_EQ(director_->slot(1).state, kPlayerStartPending);
  EXPECT_EQ(director_->record(1).type, core::kEvtGoal);
  EXPECT_FALSE(director_->slot2_current());

  Frames(30);  // the faceoff shot's second runs out and it returns: the goal's slot takes over
  EXPECT_TRUE(director_->slot2_current());
  EXPECT_EQ(director_->record(0).type, 0u);
  Frames(1);
  EXPECT_EQ(TakePosted(), std::vector<std::uint32_t>{151});
  EXPECT_EQ(director_->slot(1).state, kPlayerIdle);
}

// A stoppage with no shot of its own replays the highlight the automatic replay holds,
// once, as the event that triggered it; without a held clip, or once it has been shown,
// the stoppage starts nothing.
TEST_F(DirectorTest, AStoppageWithoutAShotReplaysTheHeldHighlightOnce) {
  const std::int32_t saved_option = core::GetStartupOption(0, core::kOptReplayClip);
  core::SetStartupOption(0, core::kOptReplayClip, 1);
  game::SnapshotTable table;
  table.ClaimPuckSlot(3);
  ReplayManager& replay = GetReplayManager();
  replay.Init(&bus_);
  for (std::uint32_t frame = 1; frame <= 30; ++frame) replay.CaptureFrame(&table, frame, 0);

  Send(core::kEvtGoalieHold);  // no clip held yet
  EXPECT_EQ(director_->slot(0).state, kPlayerIdle);

  Send(core::kEvtSave);  // the highlight: a clip is held
  for (std::uint32_t frame = 31; frame <= 60; ++frame) {
    replay.CaptureFrame(&table, frame, 0);
    replay.CaptureClipStep();
  }
  Send(core::kEvtGoalieHold);
  EXPECT_EQ(director_->slot(0).sequence, 44);
  EXPECT_EQ(director_->slot(0).state, kPlayerStartPending);
  EXPECT_EQ(director_->record(0).type, static_cast<std::uint32_t>(core::kEvtSave));
  Frames(1);
  EXPECT_EQ(TakePosted(), std::vector<std::uint32_t>{157});

  // The clip plays and hands back to live: the next stoppage has nothing to replay.
  Send(123);
  EXPECT_EQ(replay.state(), core::ReplayState::kReplayClip);
  Send(core::kEvtWipeFinished);
  EXPECT_EQ(replay.state(), core::ReplayState::kLive);
  TakePosted();
  Send(core::kEvtIcing);
  Frames(1);
  EXPECT_EQ(director_->slot(0).state, kPlayerIdle);
  EXPECT_TRUE(TakePosted().empty());

  replay.Shutdown();
  core::SetStartupOption(0, core::kOptReplayClip, saved_option);
}

TEST_F(DirectorTest, EventsOutsideTheTableAndBusyTimesAreDropped) {
  Send(core::kEvtSave);          // not accepted
  Send(core::kEvtPeriodEnd, 1);  // a decided game's period end: not accepted
  EXPECT_EQ(director_->record(0).type, 0u);
  EXPECT_EQ(director_->restart_sequence(), 47);
  Send(core::kEvtPeriodEnd, 0);
  EXPECT_EQ(director_->restart_sequence(), 48);
  EXPECT_EQ(director_->slot(0).sequence, 24);  // period end: shot 3

  Send(core::kEvtPeriodStart);  // restart 47 again and the idle countdown runs
  EXPECT_EQ(director_->restart_sequence(), 47);
  EXPECT_EQ(director_->idle_countdown(), 3600);
  EXPECT_TRUE(director_->flags() & Director::kFlagIdleRuns);
  Send(core::kEvtFightersMeet);  // suspends the countdown
  EXPECT_FALSE(director_->flags() & Director::kFlagIdleRuns);
  EXPECT_TRUE(director_->flags() & Director::kFlagIdleSuspended);
  Send(core::kEvtFightEnd);  // resumes it
  EXPECT_TRUE(director_->flags() & Director::kFlagIdleRuns);
}

TEST_F(DirectorTest, AStoryLineRunsOnTheTimedPlayerAtEveryStart) {
  core::GameEvent* story = bus_.NewEvent(core::kEvtStoryLine);
  story->team = 80;  // _season_setup
  story->slots[0] = 4;
  story->slots[1] = 6;
  story->param3 = 0x0705;
  bus_.Post(story);
  Deliver();
  EXPECT_EQ(director_->story_sequence(), 80);
  EXPECT_EQ(director_->StoryPlayer(0), 4);
  EXPECT_EQ(director_->StoryPlayer(1), 5);
  EXPECT_EQ(director_->StoryPlayer(2), 6);
  EXPECT_EQ(director_->StoryPlayer(3), 7);
  for (std::uint32_t start : {core::kEvtPeriodStart, core::kEvtGameIntro}) {
    Send(start);
    EXPECT_EQ(director_->timed().sequence, 80);
    EXPECT_EQ(director_->timed().state, kPlayerStartPending);
    Frames(1);  // the timed player goes first
    EXPECT_EQ(TakePosted().front(), 156u);
    Frames(30);
    EXPECT_EQ(director_->timed().state, kPlayerIdle);
  }
  // A story sequence past the index starts nothing.
  story = bus_.NewEvent(core::kEvtStoryLine);
  story->team = 500;
  bus_.Post(story);
  Deliver();
  Send(core::kEvtGameIntro);
  Frames(1);
  EXPECT_EQ(director_->timed().state, kPlayerIdle);
}

TEST_F(DirectorTest, WithoutItsDecisionScriptNoEventGetsAShot) {
  director_.reset();
  director_ = std::make_unique<Director>(&bus_, &image_, "scripts/no_such_script.gam");
  EXPECT_FALSE(director_->decisions_loaded());
  Send(core::kEvtPeriodStart);
  Send(core::kEvtGoal);
  Frames(2);
  EXPECT_EQ(director_->slot(0).state, kPlayerIdle);
  EXPECT_EQ(director_->slot(1).state, kPlayerIdle);
  EXPECT_TRUE(TakePosted().empty());
}

TEST_F(DirectorTest, TheEndScriptRestartsAWaitingSequence) {
  Send(core::kEvtEndScript);  // nothing waits: nothing happens
  EXPECT_EQ(director_->slot(0).state, kPlayerIdle);
  Send(core::kEvtPeriodStart);
  Frames(1);
  ASSERT_EQ(director_->slot(0).state, kPlayerWaitTime);
  Send(core::kEvtEndScript);
  EXPECT_EQ(director_->slot(0).sequence, 47);
  Frames(1);
  EXPECT_EQ(TakePosted().back(), 153u);
}

TEST_F(DirectorTest, TheIdleCountdownPostsItsEventOnce) {
  core::GameSetup setup;
  setup.intro_flag = 1;
  setup.idle_flag = 1;
  struct Restore {
    core::GameSetup* saved = core::g_GameSetup;
    ~Restore() { core::g_GameSetup = saved; }
  } restore;
  core::g_GameSetup = &setup;
  Send(core::kEvtGameIntro);
  TakePosted();
  Frames(3599);
  EXPECT_TRUE(TakePosted().empty());
  Frames(1);
  EXPECT_EQ(TakePosted(), std::vector<std::uint32_t>{core::kEvtDirectorIdle});
  Frames(100);
  EXPECT_TRUE(TakePosted().empty());
}

TEST_F(DirectorTest, QuestionsOfTheDecisions) {
  core::GameEventRecord& e = director_->CurrentEvent();
  struct Row {
    const char* what;
    int period, category, question;
    std::uint16_t count;
    std::uint8_t players[4];
    std::uint32_t data;
    int answer;
  } rows[] = {
      {"period 1", 1, 1, 1, 0, {}, 0, 1},
      {"not period 1", 2, 1, 1, 0, {}, 0, 0},
      {"overtime", 4, 4, 2, 0, {}, 0, 1},
      {"penalty code 10 listed", 2, 5, 5, 3, {}, 0x000A0302, 1},
      {"code 10 past the count", 2, 5, 5, 2, {}, 0x000A0302, 0},
      {"two of team 0", 2, 5, 6, 3, {1, 2, 0x83, 0}, 0, 1},
      {"one of team 0", 2, 4, 6, 3, {1, 0x82, 255, 0}, 0, 0},
      {"one of each", 2, 4, 7, 2, {1, 0x82, 0, 0}, 0, 1},
      {"no player is nobody's", 2, 4, 7, 2, {1, 255, 0, 0}, 0, 0},
      {"a count past 8 stops at 8", 2, 5, 5, 500, {}, 0, 0},
      {"an unknown question", 2, 7, 1, 0, {}, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    game::g_PeriodNumber = static_cast<std::int16_t>(row.period);
    e = {};
    e.team = row.count;
    for (int i = 0; i < 4; ++i) e.slots[i] = row.players[i];
    e.param5 = row.data;
    EXPECT_EQ(director_->AnswerQuery(row.category, row.question), row.answer);
  }
}

TEST_F(DirectorTest, SubjectCodesNamePlayersOrNoPlayer) {
  core::GameEventRecord& e = director_->CurrentEvent();
  e = {};
  e.flags = 1;  // side 1
  e.team = 3;   // three listed players
  e.slots[0] = 0x83;
  e.slots[1] = 2;
  e.slots[2] = 0x81;
  e.param3 = 0x0907;
  const struct {
    std::uint32_t code;
    std::uint8_t player;
  } rows[] = {
      {29, 0x89}, {51, 0x89}, {30, 0x83}, {31, 0x82}, {32, 0x81}, {33, 2},   {34, 255},
      {35, 0x83}, {36, 0x81}, {44, 0x03}, {45, 0x82}, {46, 255},  {48, 255}, {37, 255},
      {38, 255},  {49, 255},  {27, 255},  {28, 255},  {1, 255},
  };
  for (const auto& row : rows) EXPECT_EQ(director_->ResolveSubject(row.code), row.player) << "code " << row.code;
  e.slots[0] = 99;  // no such roster slot
  EXPECT_EQ(director_->ResolveSubject(30), 255);
}

// The default decision and story scripts with scripted answers: each section names the
// shot (handler 2) or the story (handler 4) its questions call for, and nothing else.
TEST(DirectorDefaultScripts, SectionsChooseTheirShotsAndStories) {
  support::ScopedDataRoot root{"", GLACIER_DATA_DIR};
  int random = 0;
  support::ScopedQspHost host([&random](int) { return random; });
  std::vector<std::pair<int, std::uint32_t>> chosen;
  for (int handler : {Director::kShotHandler, StoryLines::kStoryHandler}) {
    qSP_sethandler(handler, [&chosen, handler](int, std::span<const std::uint8_t> payload) {
      chosen.emplace_back(handler, OptionDataWord(payload).value_or(0xFFFFFFFFu));
      return 1;
    });
  }
  std::set<int> yes;
  auto answer = [&yes](int, std::int32_t, int question, std::int32_t) { return yes.count(question) ? 1 : 0; };
  const int dds = qSP_addscript(Director::kDecisionScript, answer);
  const int stories = qSP_addscript(StoryLines::kStoryScript, answer);
  ASSERT_NE(dds, 0);
  ASSERT_NE(stories, 0);
  const struct {
    int script, section;
    std::set<int> yes;
    int random;
    std::pair<int, std::uint32_t> expected;
  } rows[] = {
      {dds, 1, {1}, 0, {2, 1}},
      {dds, 1, {}, 0, {2, 2}},
      {dds, 2, {}, 0, {2, 3}},
      {dds, 3, {}, 0, {2, 4}},
      {dds, 4, {2}, 0, {2, 5}},
      {dds, 4, {4}, 0, {2, 5}},
      {dds, 4, {3}, 0, {2, 6}},
      {dds, 5, {5, 6, 7}, 0, {2, 7}},
      {dds, 5, {6, 7}, 0, {2, 8}},
      {dds, 5, {7}, 0, {2, 9}},
      {dds, 5, {}, 0, {2, 10}},
      {dds, 6, {}, 0, {2, 11}},
      {dds, 8, {}, 0, {2, 13}},
      {dds, 8, {}, 1, {2, 12}},
      {stories, 1, {1, 2}, 0, {4, 1}},
      {stories, 1, {2}, 0, {4, 2}},
      {stories, 1, {}, 0, {4, 3}},
      {stories, 2, {3}, 0, {4, 2}},
      {stories, 2, {1}, 0, {4, 4}},
      {stories, 3, {}, 0, {4, 5}},
      {stories, 4, {}, 0, {4, 6}},
      {stories, 5, {}, 0, {4, 7}},
      {stories, 5, {2, 3, 4, 5, 6}, 0, {4, 2}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << (row.script == dds ? "dds" : "stories") << " section " << row.section);
    yes = row.yes;
    random = row.random;
    chosen.clear();
    qSP_call(row.script, row.section, 0);
    EXPECT_EQ(chosen, (std::vector<std::pair<int, std::uint32_t>>{row.expected}));
  }
}

TEST(DirectorShots, ShotNumbersNameTheirSequences) {
  const std::uint16_t expected[] = {kNoSequence, 100, 101, 24, 23,          50, 49,         43,
                                    108,         58,  59,  57, kNoSequence, 26, kNoSequence};
  for (std::uint32_t shot = 0; shot < 15; ++shot) EXPECT_EQ(ShotSequence(shot), expected[shot]) << shot;
}

}  // namespace
}  // namespace present::testing

namespace present::testing {
namespace {

// The sequences a player runs are recorded however its cursor reaches their first opcode:
// started by id, jumped to, called, or taken from the timed queue at a stoppage. A label
// inside a sequence names none.
TEST(DirectorSequencesRun, StartedJumpedCalledAndScheduledSequencesAreRecorded) {
  support::ScopedDataRoot root{"", GLACIER_DATA_DIR};
  support::ScopedQspHost scripts;
  core::EvtMan bus;
  std::vector<std::uint8_t> image;
  std::string error;
  ASSERT_TRUE(dirasm::Assemble(R"(
sequence _season_setup
    call _sl_home_star
    jump _SEASON_STORYLINE
sequence _SEASON_STORYLINE
    schedule _sl_ticker, 0, 0, 59, 0
    schedule inner, 0, 0, 59, 0
    return
sequence _sl_home_star
    post 150, 0
    return
sequence _sl_ticker
    post 151, 0
inner:
    return
)",
                               "fixture.dsa", &image, &error))
      << error;
  const std::int16_t saved_period = game::g_PeriodNumber;
  game::g_PeriodNumber = 2;
  {
    Director director(&bus, &image);
    auto deliver = [&bus] {
      core::EvtMan::Process(&bus);
      core::EvtMan::Flush(&bus);
    };
    core::GameEvent* story = bus.NewEvent(core::kEvtStoryLine);
    story->team = 80;
    bus.Post(story);
    deliver();
    bus.Post(bus.NewEvent(core::kEvtGameIntro));
    deliver();
    director.Execute();
    deliver();
    const std::bitset<kSequenceCount> after_setup = director.sequences_run();
    EXPECT_TRUE(after_setup.test(80));  // started
    EXPECT_TRUE(after_setup.test(92));  // called
    EXPECT_TRUE(after_setup.test(14));  // jumped to
    EXPECT_EQ(after_setup.count(), 3u);
    bus.Post(bus.NewEvent(core::kEvtPuckOutOfPlay));  // a stoppage takes the first due entry
    deliver();
    director.Execute();
    deliver();
    EXPECT_TRUE(director.sequences_run().test(98));
    bus.Post(bus.NewEvent(core::kEvtPuckOutOfPlay));  // the label within _sl_ticker
    deliver();
    director.Execute();
    EXPECT_EQ(director.sequences_run().count(), 4u);
  }
  game::g_PeriodNumber = saved_period;
}

// The default script's restarts: a skip during a period's faceoff shot picks the game up
// again (the settings' camera), a skip during the period's end the roving intermission.
TEST(DirectorSequencesRun, TheDefaultScriptRestartsAfterASkip) {
  support::ScopedDataRoot root{"", GLACIER_DATA_DIR};
  support::ScopedQspHost scripts;
  core::EvtMan bus;
  const std::int16_t saved_period = game::g_PeriodNumber;
  game::g_PeriodNumber = 2;
  {
    Director director(&bus);
    ASSERT_TRUE(director.loaded());
    auto send = [&bus](std::uint32_t type) {
      bus.Post(bus.NewEvent(type));
      core::EvtMan::Process(&bus);
      core::EvtMan::Flush(&bus);
    };
    const struct {
      std::uint32_t event;
      std::uint16_t shot, restart;
    } rows[] = {{core::kEvtPeriodStart, 101, 47}, {core::kEvtPeriodEnd, 24, 48}};
    for (const auto& row : rows) {
      send(row.event);
      EXPECT_EQ(director.current_player().sequence, row.shot);
      for (int i = 0; i < 3; ++i) {
        director.Execute();
        core::EvtMan::Process(&bus);
        core::EvtMan::Flush(&bus);
      }
      send(core::kEvtEndScript);
      EXPECT_EQ(director.current_player().sequence, row.restart);
      director.Execute();
      EXPECT_TRUE(director.sequences_run().test(row.restart)) << kSequenceNames[row.restart];
      EXPECT_EQ(director.current_player().state, kPlayerIdle);
    }
  }
  game::g_PeriodNumber = saved_period;
}

}  // namespace
}  // namespace present::testing
