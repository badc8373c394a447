// The wave-bank player over cue banks: cues that start, stop and end on their
// ticks, exclusive cues, variant picks, the ambience and its level, and cue
// files that must be refused or played safely.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>

#include "core/runtime_rand.h"
#include "crdc/crowd_source.h"
#include "sound_set_fixture.h"
#include "tympan/crowd_cues.h"
#include "tympan/wave_bank_player.h"

namespace tympan::testing {
namespace {

// Samples: 0 and 1 two-second ambience loops, 2 and 3 one-second loops (a
// slot's two variants), 4 a half-second loop.
tymbank::SampleSpec Loop(std::uint32_t id, std::uint32_t ms) {
  tymbank::SampleSpec spec = Tone(id, ms);
  spec.loop = true;
  return spec;
}

// Slots: 0 ambience for levels 0-3, 1 ambience for 4-8, 2 a sound of two
// variants. Cues: 50 plays slot 2 for 100 ticks, 51 is one end event at time 0,
// 52 is exclusive and plays slot 2.
CueBank TestBank() {
  CueBank bank;
  bank.ambience_volume.fill(65535);
  bank.slots = {
      {0, SoundSlot::kAmbienceLoop, 1, 0, 3, 0}, {1, SoundSlot::kAmbienceLoop, 1, 4, 8, 0}, {2, 0, 2, 0, 0, 0}};
  bank.variants = {0, 1, 2, 3};
  bank.events = {{CueEvent::kStart, 2, 0, 0, 1.0f, 0.0f},
                 {CueEvent::kEnd, 0, 100, 0, 0.0f, 0.0f},
                 {CueEvent::kEnd, 0, 0, 0, 0.0f, 0.0f},
                 {CueEvent::kStart, 2, 0, 0, 1.0f, 0.0f},
                 {CueEvent::kEnd, 0, 50, 0, 0.0f, 0.0f}};
  bank.sequences = {{2, 0, 0}, {1, 0, 0}, {2, CueSequence::kExclusive, 0}};
  bank.cues = {0, 1, 2};
  bank.Link();
  return bank;
}

class WaveBankTest : public SoundSetTest {
 protected:
  void SetUp() override {
    SoundSetTest::SetUp();
    saved_rand_ = core::RuntimeRand::ThisThread();
    core::RuntimeRand::ThisThread().Seed(1234);
    LoadSet({Loop(0, 2000), Loop(1, 2000), Loop(2, 1000), Loop(3, 1000), Loop(4, 500)});
  }
  void TearDown() override {
    player.reset();
    core::RuntimeRand::ThisThread() = saved_rand_;
    SoundSetTest::TearDown();
  }
  void Load(const CueBank& bank) {
    std::string error;
    ASSERT_EQ(player->LoadBank(bank.Build(), &error), 0) << error;
  }
  // One sound tick: the player's service, then the device's.
  void Step(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      player->Service();
      Tick(0);
    }
  }
  // The voices the renderer holds that fade out to their end.
  std::size_t FadingOut() {
    std::size_t n = 0;
    for (VoiceNode* node = controller()->voices.head(); node; node = node->next)
      if (!(node->voice->flags & kVoiceKept) && node->voice->fade_steps != 0) ++n;
    return n;
  }

  std::unique_ptr<WaveBankPlayer> player = std::make_unique<WaveBankPlayer>();
  core::RuntimeRand saved_rand_;
};

TEST_F(WaveBankTest, CuesAmbienceAndVariants) {
  Load(TestBank());
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"a cue of one end event at time 0 starts and ends in the same tick",
       [&] {
         ASSERT_EQ(player->Command(51, 0), 0);
         EXPECT_EQ(player->running_cues(), 1u);
         Step();
         EXPECT_EQ(player->running_cues(), 0u);
       }},
      {"a cue number past the table does nothing",
       [&] {
         EXPECT_EQ(player->Command(53, 0), 0);
         EXPECT_EQ(player->running_cues(), 0u);
       }},
      {"an exclusive cue fades every running cue out over 500 ticks",
       [&] {
         player->Command(50, 0);
         player->Command(50, 0);
         Step();
         ASSERT_EQ(Playing(), 2u);
         player->Command(52, 0);
         EXPECT_EQ(player->running_cues(), 1u);
         EXPECT_EQ(FadingOut(), 2u);
         EXPECT_EQ(player->voices.Count(), 0u);  // the faded voices left the player
         Step(499);
         EXPECT_EQ(FadingOut(), 2u);
         Step();
         EXPECT_EQ(FadingOut(), 0u);
         EXPECT_EQ(Playing(), 0u);  // the exclusive cue itself ended at its tick 50
         EXPECT_EQ(device.budgets[kBudgetAll].in_use, 0u);
       }},
      {"with two variants both are picked, and nothing outside the slot",
       [&] {
         std::set<const Sample*> picked;
         for (int i = 0; i < 200; ++i) {
           CueVoice* voice = player->MakeVoice(2);
           ASSERT_NE(voice, nullptr);
           EXPECT_EQ(voice->tag, 2u);
           picked.insert(voice->sample);
           delete voice;
         }
         EXPECT_EQ(picked, (std::set<const Sample*>{device.FindSample(2), device.FindSample(3)}));
       }},
      {"level 5 picks the slot of levels 4-8 and keeps it while the level stays there",
       [&] {
         player->Command(WaveBankPlayer::kAmbienceOn, 0);
         player->Command(WaveBankPlayer::kSetAmbienceLevel, 5);
         Step();
         EXPECT_EQ(player->ambience_slot(), 1);
         ASSERT_NE(player->ambience_voice(0), nullptr);
         EXPECT_EQ(player->ambience_voice(0)->sample, device.FindSample(1));
         // Two seconds less 250 ms, in 17 ms ticks, less 40: the next copy's start.
         EXPECT_EQ(player->ambience_interval(), (2000u - 250) / 17 - 40);
         player->Command(WaveBankPlayer::kSetAmbienceLevel, 8);
         Step(static_cast<int>(player->ambience_interval()));
         EXPECT_EQ(player->ambience_slot(), 1);
         ASSERT_NE(player->ambience_voice(1), nullptr);
         // The newer copy took over: the older one fades out 15 ticks later.
         Step(15);
         EXPECT_EQ(player->ambience_voice(0), nullptr);
         EXPECT_EQ(FadingOut(), 1u);
         player->Command(WaveBankPlayer::kSetAmbienceLevel, 2);
         Step(static_cast<int>(player->ambience_interval()));
         EXPECT_EQ(player->ambience_slot(), 0);
       }},
      {"ambience on resets the level to 0; off stops and deletes both copies",
       [&] {
         player->Command(WaveBankPlayer::kSetAmbienceLevel, 7);
         player->Command(WaveBankPlayer::kAmbienceOn, 0);
         EXPECT_EQ(player->ambience_level(), 0);
         player->Command(WaveBankPlayer::kAmbienceOff, 0);
         EXPECT_EQ(player->ambience_voice(0), nullptr);
         EXPECT_EQ(player->ambience_voice(1), nullptr);
         Step(30);
         EXPECT_EQ(Playing(), 0u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
  }
  player->Unload();
  EXPECT_EQ(device.budgets[kBudgetAll].in_use, 0u);
}

TEST_F(WaveBankTest, MalformedFilesAreRefused) {
  const auto patch = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
  };
  const auto with = [](const std::function<void(CueBank&)>& change) {
    CueBank bank = TestBank();
    change(bank);
    return bank.Build();
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* table;
  };
  const std::vector<std::uint8_t> good = TestBank().Build();
  const Case cases[] = {
      {"a cue names a sequence past the table", with([](CueBank& b) { b.cues[1] = 3; }), "the cue table"},
      {"a sequence's events run past the event data", with([](CueBank& b) { b.sequences[2].event_count = 4; }),
       "the sequence table"},
      {"a slot of 40000 variants", with([](CueBank& b) { b.slots[2].variant_count = 40000; }), "the sound slot table"},
      {"a stop names a tag past the slots",
       with([](CueBank& b) { b.events[1] = {CueEvent::kStop, 3, 10, 0, 0.0f, 0.0f}; }), "the event data"},
      {"a slot's ambience slot past the slots", with([](CueBank& b) { b.slots[0].ambience_slot = 7; }),
       "the sound slot table"},
      {"an unknown event type", with([](CueBank& b) { b.events[0].type = 9; }), "the event data"},
      {"a file cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 200), "lies outside the file"},
      {"a header alone", std::vector<std::uint8_t>(good.begin(), good.begin() + 60), "shorter than"},
      {"event data that is not whole events", patch(good, 20, 5 * 36 + 1), "the event data"},
      {"a table offset near 4 GiB", patch(good, 32, 0xFFFFFFF0u), "the sound slot table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(player->LoadBank(c.bytes, &error), -1);
    EXPECT_NE(error.find(c.table), std::string::npos) << error;
    EXPECT_FALSE(player->loaded());
    EXPECT_EQ(player->Command(50, 0), 0);
    EXPECT_EQ(player->running_cues(), 0u);
  }
}

TEST_F(WaveBankTest, PlaysSafelyWhatTheFileLeavesOpen) {
  CueBank bank = TestBank();
  bank.variants[0] = 4;  // the level 0-3 ambience loops for half a second
  Load(bank);
  player->Command(WaveBankPlayer::kAmbienceOn, 0);
  Step();
  // (500 - 250) / 17 - 40 is negative: the next copy comes on the next tick.
  EXPECT_EQ(player->ambience_interval(), 1u);
  Step(5);
  // A level of 100 is kept to 16; no slot holds it: no copy, a look 60 ticks later.
  player->Command(WaveBankPlayer::kAmbienceOff, 0);
  player->Command(WaveBankPlayer::kAmbienceOn, 0);
  player->ClearAmbienceLevel();
  player->Command(WaveBankPlayer::kSetAmbienceLevel, 100);
  EXPECT_EQ(player->ambience_level(), 16);
  Step();
  EXPECT_EQ(player->ambience_slot(), -1);
  EXPECT_EQ(player->ambience_voice(0), nullptr);
  EXPECT_EQ(player->ambience_voice(1), nullptr);
  EXPECT_EQ(player->ambience_countdown(), WaveBankPlayer::kNoAmbienceRetryTicks - 1);
  player->Command(WaveBankPlayer::kSetAmbienceLevel, static_cast<std::uint32_t>(-5));
  EXPECT_EQ(player->ambience_level(), 0);
}

// A cue file's volumes are floats the loader only checks to be finite: one far
// beyond 1 plays at full volume (it once came out as the lowest int, clamped to
// silence), a negative one silent.
TEST_F(WaveBankTest, OutOfRangeCueVolumesSaturate) {
  const struct {
    float volume;
    std::uint16_t heard;
  } cases[] = {{1.0e30f, 65535}, {3.0e38f, 65535}, {-1.0e30f, 0}, {0.5f, 32768}};
  for (const auto& c : cases) {
    CueBank bank = TestBank();
    bank.events[0].volume = c.volume;
    Load(bank);
    ASSERT_EQ(player->Command(50, 0), 0);
    Step();
    ASSERT_EQ(player->instance(0)->voices.size(), 1u) << c.volume;
    EXPECT_EQ(player->instance(0)->voices[0]->volume, c.heard) << c.volume;
    player->Unload();
  }
  for (const auto& [value, rounded] : {std::pair{2.5, 3}, {-2.5, -3}, {1e300, INT32_MAX}, {-1e300, INT32_MIN}})
    EXPECT_EQ(RoundToNearest(value), rounded) << value;
  EXPECT_EQ(RoundToNearest(std::nan("")), 0);
}

TEST_F(WaveBankTest, CompiledCuePlaysOnTheTicksItsSourceNames) {
  const char* source =
      "slot cheer sound variants 2\n"
      "cue 50\n"
      "at 3 start cheer vol 0.5 fade 10\n"
      "at 20 stop cheer fade 5\n"
      "at 40 end\n";
  CueBank bank;
  std::string error;
  ASSERT_TRUE(crdc::ParseCrowdSource(source, "test", &bank, &error)) << error;
  Load(bank);
  player->Command(50, 0);
  Step(3);  // ticks 0-2
  EXPECT_EQ(player->voices.Count(), 0u);
  Step();  // tick 3: the cheer starts at 655 and fades to half volume over 10 ticks
  ASSERT_EQ(player->voices.Count(), 1u);
  const SoundVoice* voice = player->voices.head()->voice;
  EXPECT_EQ(voice->fade_target, 32768);
  Step(10);
  EXPECT_EQ(voice->volume, 32768);
  EXPECT_EQ(voice->state, kVoicePlaying);
  Step(6);  // ticks 14-19
  EXPECT_EQ(player->voices.Count(), 1u);
  Step();  // tick 20: it fades out over 5 ticks and is gone
  EXPECT_EQ(player->voices.Count(), 0u);
  EXPECT_EQ(FadingOut(), 1u);
  Step(5);
  EXPECT_EQ(Playing(), 0u);
  EXPECT_EQ(player->running_cues(), 1u);
  Step(14);  // ticks 26-39
  EXPECT_EQ(player->running_cues(), 1u);
  Step();  // tick 40: the end
  EXPECT_EQ(player->running_cues(), 0u);
}

}  // namespace
}  // namespace tympan::testing
