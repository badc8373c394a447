// The announcer: the phrases of every kind of request, and the sequencer on the
// main timer wheel: its start time, its wait for the music (or the fade it
// asks for), the ring of requests queued while it speaks, pause and resume.
// Without a speech player the voice is never busy, so each sentence ends at the
// first poll (60 ticks); what it said is read from its log line.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/game_setup.h"
#include "core/timer_wheel.h"
#include "platform/log.h"
#include "recording_components.h"
#include "sound/announcer.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "sound/sound_tasks.h"

namespace sound {
namespace {

using Ids = std::vector<std::uint16_t>;

AnnouncerRequest Req(std::initializer_list<std::uint32_t> words) {
  AnnouncerRequest r;
  std::copy(words.begin(), words.end(), r.words.begin());
  return r;
}

// Every kind's phrases, including the times whose table ids would collide and
// the player ids past the name range.
TEST(Announcer, PhrasesOfEachKind) {
  struct Row {
    const char* what;
    AnnouncerRequest request;
    std::optional<Ids> ids;
    AnnouncerContext context = {};
  };
  const std::uint32_t kNone = 255;
  const Row rows[] = {
      {"away goal, assisted, type 0", Req({1, 1, 3, 12, 100, 0, 2, 4}), Ids{4874, 6058, 6111, 100}},
      {"home goal, unassisted, type 1", Req({1, 0, 3, 12, 100, 1, 1, kNone}), Ids{4922, 6087, 6212, 2535}},
      {"home goal, assisted, type 2", Req({1, 0, 0, 0, 1, 2, 1, 3}), Ids{4919, 6081, 6200, 2436}},
      {"away goal, unassisted, type 7", Req({1, 1, 0, 99, 5, 7, 1, kNone}), Ids{4871, 6082, 6198, 5}},
      {"away goal, unassisted, type 0", Req({1, 1, 0, 9, 5, 0, 1, kNone}), Ids{4871, 6088, 6108, 5}},
      {"home goal, assisted, type 1", Req({1, 0, 0, 9, 5, 1, 1, 6}), Ids{4919, 6085, 6209, 2440}},
      {"a player id of 2436 has no name", Req({1, 1, 3, 12, 2436, 0, 0, kNone}), Ids{4874, 6088, 6111}},
      {"an unknown player has no name", Req({1, 1, 3, 0, 0, 0, 0, kNone}), Ids{4874, 6088, 6099}},
      {"goalie 2100 is named", Req({1, 1, 3, 1, 2100, 0, 0, kNone}), Ids{4874, 6088, 6100, 2100}},
      {"one assist, away", Req({2, 1, 3, 4, 7, 0, 0}), Ids{6004, 6103, 7}},
      {"two assists, home", Req({2, 0, 3, 4, 7, 9, 8}), Ids{6005, 6204, 2442, 6003, 6209, 2443}},
      {"penalty: always the neutral set", Req({3, 0, 2, 5, 9, 3}), Ids{4969, 6104, 9, 6023}},
      {"penalty kind past the names", Req({3, 1, 2, 5, 9, 11}), Ids{4969, 6104, 9}},
      {"player call", Req({6, 4, 10, 11}), Ids{5019, 6109, 11}},
      {"fixed line", Req({8}), Ids{6001}},
      {"goal time 0:09, even tick", Req({4, 0, 9}), Ids{6093, 6328}, {.core_ticks = 2}},
      {"goal time 12:07, odd tick", Req({4, 12, 7}), Ids{6094, 6390, 6454}, {.core_ticks = 3}},
      {"goal time 0:00", Req({4, 0, 0}), Ids{6093, 6319}},
      {"goal time 5:00", Req({4, 5, 0}), Ids{6093, 6305}},
      {"goal time 18:00", Req({4, 18, 0}), Ids{6093, 6318}},
      {"goal time 19:00", Req({4, 19, 0}), Ids{6093, 6479}},
      {"goal time 19:59", Req({4, 19, 59}), Ids{6093, 6397, 6447}},
      {"penalty time 20:00, one penalty", Req({5, 20, 0, 1}), Ids{6095, 6480}},
      {"penalty time 20:05, two penalties", Req({5, 20, 5, 2}), Ids{6096, 6540, 6452}},
      {"goal time 20:15", Req({4, 20, 15}), Ids{6093, 6540, 6403}},
      {"kind 7 speaks nothing", Req({7, 1, 2, 3}), Ids{}},
      {"goalie call speaks nothing", Req({9, 1, 2, 3, 4}), Ids{}},
      {"kind 10 is no request", Req({10}), std::nullopt},
      {"kind 0 is no request", Req({0}), std::nullopt},
      {"kind 12 is no request", Req({12}), std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(AnnouncerPhrases(row.request, row.context), row.ids) << row.what;
}

TEST(Announcer, PenaltyNamesAndGamePhases) {
  const std::uint16_t names[] = {6032, 6041, 6039, 6023, 6024, 6035, 6022, 6031, 6030, 6038, 6025};
  for (std::uint32_t k = 0; k < 11; ++k)
    EXPECT_EQ(AnnouncerPhrases(Req({3, 1, 0, 0, 0, k}), {})->back(), names[k]) << "penalty kind " << k;
  struct Phase {
    std::int32_t period;
    bool season;
    std::uint16_t id;
  };
  for (const Phase& p : {Phase{1, false, 6009}, Phase{2, false, 6011}, Phase{3, false, 6019}, Phase{4, false, 6008},
                         Phase{4, true, 6016}, Phase{5, false, 6010}, Phase{6, false, 6012}, Phase{7, true, 6014},
                         Phase{0, false, 6017}, Phase{8, false, 6017}}) {
    EXPECT_EQ(AnnouncerPhrases(Req({11}), {.period = p.period, .season = p.season}), Ids{p.id})
        << "period " << p.period << (p.season ? " (season)" : "");
  }
}

// The sequencer on the main timer wheel with a recording music player; the
// sound clock advances with the wheel, one unit a tick.
class AnnouncerTiming : public ::testing::Test {
 protected:
  void SetUp() override {
    core::InitTimerNodePool(40);
    core::g_MainTimerWheel.Init(100);
    tick_ = 100;
    saved_clock_ = g_SoundClock;
    g_SoundClock = 0;
    saved_music_ = g_lpMusicPlayer;
    g_lpMusicPlayer = &music_;
    saved_announcer_ = pAnnouncer;
    pAnnouncer = &announcer_;
    saved_error_ = g_SoundError.load();
    g_SoundError = kSoundOk;
    saved_ticks_ = core::g_CoreTicks.load();
    core::g_CoreTicks = 0;  // even: the first goal-time opening
    announcer_.SetFinishedCallback([](std::uint32_t code) { g_finished.push_back(code); });
    g_finished.clear();
  }
  void TearDown() override {
    announcer_.Stop();
    Advance(1);  // the cancelled nodes are released when due
    core::DestroyTimerNodePool();
    g_SoundClock = saved_clock_;
    g_lpMusicPlayer = saved_music_;
    pAnnouncer = saved_announcer_;
    g_SoundError = saved_error_;
    core::g_CoreTicks = saved_ticks_;
  }
  void Advance(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      ++g_SoundClock;
      core::g_MainTimerWheel.Advance(++tick_);
    }
  }
  // What the announcer said, one entry a sentence ("kind K: ids").
  std::vector<std::string> Said() const {
    std::vector<std::string> said;
    const std::string text = log_.Text();
    for (std::size_t at = text.find("announcer: kind "); at != std::string::npos;
         at = text.find("announcer: kind ", at + 1)) {
      const std::size_t end = text.find('\n', at);
      std::string line = text.substr(at + 16, end - at - 16);
      const std::size_t clock = line.find(" at sound clock ");
      const std::size_t colon = line.find(':', clock);
      said.push_back(line.substr(0, clock) + ":" + line.substr(colon + 1));
    }
    return said;
  }

  static inline std::vector<std::uint32_t> g_finished;
  platform::LogCapture log_;
  sound_test::Log music_log_;
  sound_test::RecordingMusic music_{music_log_};
  SpeechAnnouncer announcer_;
  std::uint32_t tick_ = 0;
  std::int32_t saved_clock_ = 0;
  MusicPlayer* saved_music_ = nullptr;
  AnnouncerSequencer* saved_announcer_ = nullptr;
  std::uint8_t saved_error_ = 0;
  std::uint32_t saved_ticks_ = 0;
};

// A goal sends three requests: the goal after 1800 clock units, then assists and
// time with flag 1. The first is scheduled; the others queue behind it and follow
// as soon as the voice is free; the last one's end is reported (code 8).
TEST_F(AnnouncerTiming, GoalCallThenAssistsThenTime) {
  announcer_.Play(Req({1, 0, 3, 12, 100, 0, 1, 4}), 1800, 0);
  EXPECT_EQ(announcer_.state(), SpeechAnnouncer::kScheduledWaiting);
  EXPECT_TRUE(announcer_.LetsMusicStart()) << "a home goal's music plays before the call";
  announcer_.Play(Req({2, 0, 3, 4, 7, 0, 0}), 0, 1);
  announcer_.Play(Req({4, 3, 21}), 0, 1);
  EXPECT_EQ(announcer_.queued(), 2u);
  Advance(1790);
  EXPECT_TRUE(Said().empty()) << "not before its start time";
  Advance(30);
  ASSERT_EQ(Said().size(), 1u);
  EXPECT_EQ(announcer_.state(), SpeechAnnouncer::kSpeaking);
  EXPECT_FALSE(announcer_.LetsMusicStart());
  Advance(200);
  EXPECT_EQ(Said(), (std::vector<std::string>{"1: 4922 6068 6212 2535", "2: 6005 6204 2442", "4: 6093 6381 6409"}));
  EXPECT_TRUE(announcer_.IsIdle());
  EXPECT_EQ(g_finished, std::vector<std::uint32_t>{8});
  EXPECT_TRUE(music_log_.empty());
}

// The ring holds 19 requests; the newest is dropped when it is full. A queued
// request is a copy: editing the caller's record afterwards changes nothing.
TEST_F(AnnouncerTiming, RingHoldsNineteenCopies) {
  announcer_.Play(Req({8}), 0, 0);
  AnnouncerRequest shared = Req({4, 1, 0});
  for (std::uint32_t minute = 1; minute <= 20; ++minute) {
    shared.words[1] = minute;
    announcer_.Queue(shared, 0, 0);
  }
  EXPECT_EQ(announcer_.queued(), 19u);
  shared.words[1] = 55;  // the dispatcher reuses its record
  Advance(61 * 21);
  const std::vector<std::string> said = Said();
  ASSERT_EQ(said.size(), 20u);
  EXPECT_EQ(said[0], "8: 6001");
  for (std::uint32_t minute = 1; minute <= 18; ++minute)
    EXPECT_EQ(said[minute], "4: 6093 " + std::to_string(6300 + minute));
  EXPECT_EQ(said[19], "4: 6093 6479") << "the 19th; the 20th was dropped";
  EXPECT_EQ(g_finished, std::vector<std::uint32_t>{8});
}

// Music: a request with a delay and flag 0 waits for the music to end on its own;
// with flag 1 it fades the music after the delay, then waits for it to end. A
// request made at once while music plays fades it and speaks with flag 1, and
// waits with flag 0.
TEST_F(AnnouncerTiming, MusicIsWaitedForOrFaded) {
  music_.playing = true;
  announcer_.Play(Req({3, 1, 2, 5, 9, 3}), 1100, 0);
  Advance(1200);
  EXPECT_TRUE(Said().empty());
  EXPECT_TRUE(music_log_.empty()) << "flag 0 never fades";
  music_.playing = false;
  Advance(20);
  EXPECT_EQ(Said().size(), 1u);
  Advance(100);

  music_.playing = true;
  announcer_.Play(Req({3, 1, 2, 5, 9, 3}), 1100, 1);
  EXPECT_EQ(announcer_.state(), SpeechAnnouncer::kScheduledFading);
  EXPECT_FALSE(announcer_.LetsMusicStart()) << "it would fade the new piece at once";
  Advance(1080);
  EXPECT_TRUE(music_log_.empty()) << "not before the delay";
  Advance(40);
  EXPECT_EQ(music_log_, sound_test::Log{"music fade 1000"});
  EXPECT_EQ(announcer_.state(), SpeechAnnouncer::kScheduledWaiting);
  EXPECT_EQ(Said().size(), 1u);
  music_.playing = false;
  Advance(20);
  EXPECT_EQ(Said().size(), 2u);
  Advance(100);

  // Through the dispatcher (event 71) with the announcer idle.
  music_log_.clear();
  music_.playing = true;
  AnnouncerRequest request = Req({8});
  DispatchSoundEvent(71, SoundArg(&request), 0, 1);
  EXPECT_EQ(music_log_, sound_test::Log{"music fade 1000"});
  EXPECT_EQ(announcer_.state(), SpeechAnnouncer::kSpeaking);
  EXPECT_EQ(Said().size(), 3u);
  Advance(100);
  DispatchSoundEvent(71, SoundArg(&request), 0, 0);
  EXPECT_EQ(announcer_.state(), SpeechAnnouncer::kScheduledWaiting) << "flag 0 waits for the music";
  music_.playing = false;
  Advance(20);
  EXPECT_EQ(Said().size(), 4u);
}

// Pause drops what is speaking and everything queued; a request waiting for the
// music is only marked, and starts after Resume. Stop reports nothing.
TEST_F(AnnouncerTiming, PauseResumeAndStop) {
  music_.playing = true;
  announcer_.Play(Req({8}), 100, 0);
  announcer_.Pause();
  EXPECT_TRUE(announcer_.interrupted());
  EXPECT_EQ(announcer_.state(), SpeechAnnouncer::kScheduledWaiting);
  music_.playing = false;
  Advance(200);
  EXPECT_TRUE(Said().empty()) << "held while interrupted";
  announcer_.Resume();
  EXPECT_FALSE(announcer_.interrupted());
  Advance(20);
  EXPECT_EQ(Said().size(), 1u);

  announcer_.Queue(Req({8}), 0, 0);
  announcer_.Pause();  // speaking: the queue goes, then the sentence
  EXPECT_TRUE(announcer_.IsIdle());
  EXPECT_EQ(announcer_.queued(), 0u);
  Advance(200);
  EXPECT_EQ(Said().size(), 1u);
  EXPECT_TRUE(g_finished.empty()) << "a stopped announcer reports nothing";
}

}  // namespace
}  // namespace sound
