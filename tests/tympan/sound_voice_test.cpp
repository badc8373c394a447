// The audio object framework: voices, their fades and envelopes, bank voices
// and their budgets, and the owner list of a service.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "tympan/audio_service.h"
#include "voice_fakes.h"

namespace tympan {
namespace {

using testing::DeviceScope;
using testing::FakeDevice;
using testing::MakeSample;
using testing::WatchedVoice;

// Checks voice behaviour against a fake device, with no sound output needed. A bank voice looks up
// its sample by id and claims a place in the device's budget while it is being constructed, so
// each test fills in samples and budget first. Play hands a registered voice to the fake renderer,
// whose Update advances fades by a tick and deletes a voice whose fade-out has ended. Fade tests
// also call StepFade directly, which reports the outcome and leaves acting on it to the caller.
// The tests share no device, since the fixture is rebuilt for each one.
class VoiceTest : public ::testing::Test {
 protected:
  FakeDevice device;
  // Declared after the device it points to, so it is built second and destroyed first.
  DeviceScope scope{&device};
};

// The framework's edge cases, one row each.
TEST_F(VoiceTest, EdgeCases) {
  struct Row {
    const char* name;
    std::function<void()> check;
  };
  const std::vector<Row> rows = {
      {"Play on a voice that failed to register gives -1 and changes nothing",
       [&] {
         device.samples[5] = MakeSample(0);
         // Must be set before the voice is constructed, because the constructor is where
         // registration is tried and refused.
         device.budget = 0;
         BankVoice voice(5);
         EXPECT_EQ(voice.Play(), -1);
         EXPECT_EQ(voice.state, kVoiceIdle);
         EXPECT_EQ(voice.registered, 0);
         EXPECT_EQ(device.renderer.starts, 0);
         EXPECT_EQ(device.in_use, 0);
       }},
      {"FadeTo of 10 ms leaves the volume; of 0 ms sets the target at once",
       [&] {
         SoundVoice voice;
         voice.volume = 40000;
         // 10 ms is less than one 17 ms tick, so the division gives 0 steps and no fade is set up.
         // A length of exactly 0 is a separate case that jumps to the target.
         voice.FadeTo(1000, 10);
         EXPECT_EQ(voice.volume, 40000);
         EXPECT_EQ(voice.fade_steps, 0u);
         EXPECT_EQ(voice.StepFade(), FadeStep::kIdle);
         voice.FadeTo(1000, 0);
         EXPECT_EQ(voice.volume, 1000);
         EXPECT_EQ(voice.fade_steps, 0u);
       }},
      {"FadeOut on a kept voice stops and deletes it when the fade ends",
       [&] {
         device.samples[9] = MakeSample(0);
         bool deleted = false;
         // On the heap because the renderer deletes it; the pointer must not be used after the
         // tenth Update.
         auto* voice = new WatchedVoice(&deleted);
         // This voice is not built from a sample id, so it is registered by hand; Play would
         // otherwise return -1.
         device.RegisterVoice(voice, 0);
         voice->registered = 1;
         voice->flags = kVoiceKept;
         ASSERT_EQ(voice->Play(), 0);
         voice->FadeOut(170);  // ten 17 ms ticks
         // FadeOut clears the kept flag, which is what lets the end of the fade delete the voice.
         EXPECT_EQ(voice->flags & kVoiceKept, 0);
         // 170 / 17 = 10 ticks, so after nine the voice must still exist and the tenth removes it.
         for (int tick = 0; tick < 9; ++tick) device.renderer.Update();
         ASSERT_FALSE(deleted);
         device.renderer.Update();
         EXPECT_TRUE(deleted);
         EXPECT_EQ(device.renderer.voices.Count(), 0u);
         EXPECT_EQ(device.in_use, 0);
       }},
      {"Attach twice keeps one node",
       [&] {
         AudioService service;
         SoundVoice voice;
         EXPECT_EQ(service.Attach(&voice), 0);
         EXPECT_EQ(service.Attach(&voice), 0);
         // A second node would survive the single Detach below and leave the list pointing at a
         // voice that no longer has an owner.
         EXPECT_EQ(service.voices.Count(), 1u);
         EXPECT_EQ(voice.owner, &service);
         service.Detach(&voice);
         EXPECT_EQ(service.voices.Count(), 0u);
         EXPECT_EQ(voice.owner, nullptr);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // All rows run on one device, so what a row changes is reset here. in_use is not reset: a row
    // has to give back the places it takes.
    device.samples.clear();
    device.budget = 32;
    device.renderer.starts = 0;
    row.check();
  }
}

// A fade of n ticks ends exactly on its target: n - 1 factor steps, then the
// target itself, whatever the rounding of the steps.
TEST_F(VoiceTest, FadeEndsOnItsTarget) {
  struct Row {
    std::uint16_t from, to, milliseconds;
  };
  for (const Row row :
       {Row{65535, 1000, 170}, Row{65535, 0, 340}, Row{300, 65535, 50}, Row{0, 20000, 68}, Row{50000, 655, 1000}}) {
    SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
    SoundVoice voice;
    voice.flags = kVoiceKept;
    voice.volume = row.from;
    voice.FadeTo(row.to, row.milliseconds);
    // Whole ticks only, the remainder is dropped: 50 ms gives 2 steps and 1000 ms gives 58.
    const std::uint32_t steps = row.milliseconds / kDefaultTickLength;
    ASSERT_EQ(voice.fade_steps, steps);
    for (std::uint32_t i = 1; i < steps; ++i) {
      ASSERT_EQ(voice.StepFade(), FadeStep::kRunning);
      // Multiplying by a factor does not land on zero, so for a target of 0 the early-arrival
      // check compares with 1 instead.
      EXPECT_NE(voice.volume, row.to == 0 ? 1 : row.to) << "target reached early at step " << i;
    }
    EXPECT_EQ(voice.StepFade(), FadeStep::kDone);
    EXPECT_EQ(voice.volume, row.to);
    EXPECT_EQ(voice.fade_factor, 1.0f);
    EXPECT_EQ(voice.StepFade(), FadeStep::kIdle);
  }
}

// A fade-out shorter than a tick still ends the voice, on the next tick.
TEST_F(VoiceTest, ShortFadeOutStillEndsTheVoice) {
  // Both lengths come to 0 whole ticks. Unlike FadeTo, FadeOut must still leave a step pending, or
  // the voice would never be ended.
  for (std::uint16_t ms : {0, 10}) {
    SoundVoice voice;
    voice.flags = kVoiceKept;
    voice.FadeOut(ms);
    // StepFade only returns the verdict, so a voice on the stack is fine here.
    EXPECT_EQ(voice.StepFade(), FadeStep::kStopAndDelete) << ms << " ms";
    EXPECT_EQ(voice.volume, kFadeOutVolume);
  }
}

// Sample flag 0x10 selects 3D and 0x02 hardware, and both together give mode 3. The last row sets
// 0x01, 0x04 and 0x20, which must not affect the mode.
TEST_F(VoiceTest, BankVoiceTakesModeAndFieldsFromItsSample) {
  struct Row {
    std::uint32_t sample_flags;
    std::uint32_t mode;
  };
  for (const Row row :
       {Row{0x00, 0}, Row{0x10, kMode3D}, Row{0x02, kModeHardware}, Row{0x12, 3}, Row{0x01 | 0x04 | 0x20, 0}}) {
    SCOPED_TRACE(row.sample_flags);
    device.samples[0x01000003] = MakeSample(row.sample_flags);
    Sample& sample = device.samples[0x01000003];
    BankVoice voice(0x01000003);
    EXPECT_EQ(device.last_mode, row.mode);
    EXPECT_EQ(voice.mode, row.mode);
    EXPECT_EQ(voice.state, kVoiceIdle);
    EXPECT_EQ(voice.flags, 0x81);
    EXPECT_EQ(voice.base_frequency, 22050u);
    EXPECT_EQ(voice.applied_frequency, 22050u);
    // The voice points at the device's own entry, not a copy, so that entry must outlive the
    // voice.
    EXPECT_EQ(voice.sample, &sample);
    EXPECT_EQ(voice.format, &sample.format);
    EXPECT_EQ(voice.registered, 1);
    EXPECT_EQ(voice.data_size, 4410u);
    EXPECT_EQ(voice.data_file_offset, 1234u);
    EXPECT_EQ(voice.reference_distance, 2.5f);
    EXPECT_EQ(voice.sample_class, 7);
    EXPECT_EQ(voice.loop, 1);
    EXPECT_EQ(voice.envelope_stage, kEnvelopeOff);
  }
}

// Follows the budget count through failed, silent, refused and deleted voices; the scopes matter,
// because a destructor gives a place back.
TEST_F(VoiceTest, BankVoicePlayAndBudget) {
  device.samples[1] = MakeSample(0);
  device.samples[2] = MakeSample(0);
  device.samples[2].not_resident = 1;

  // A missing sample: nothing registered.
  {
    BankVoice missing(77);
    EXPECT_EQ(missing.registered, 0);
    EXPECT_EQ(missing.Play(), -1);
  }
  // A sample that is not resident: Play succeeds but starts nothing.
  {
    BankVoice absent(2);
    ASSERT_EQ(absent.registered, 1);
    EXPECT_EQ(absent.Play(), 0);
    EXPECT_EQ(device.renderer.starts, 0);
    EXPECT_EQ(absent.state, kVoiceIdle);
  }
  // The missing sample never took a place, and the absent one returned its place when its scope
  // closed.
  EXPECT_EQ(device.in_use, 0);

  // A full budget refuses the next voice; deleting one gives its place back.
  device.budget = 2;
  // Allocated with new so its place can be freed midway, while the second voice still holds its
  // own.
  auto* first = new BankVoice(1);
  BankVoice second(1);
  {
    BankVoice refused(1);
    EXPECT_EQ(refused.registered, 0);
    EXPECT_EQ(refused.Play(), -1);
  }
  // The refused voice has already been destroyed; the count staying at 2 shows that its destructor
  // gave back nothing it had not taken.
  EXPECT_EQ(device.in_use, 2);
  EXPECT_EQ(first->Play(), 0);
  EXPECT_EQ(device.renderer.starts, 1);
  EXPECT_EQ(first->state, kVoiceStartRequested);
  delete first;
  EXPECT_EQ(device.in_use, 1);
  // Only the first voice was played, so deleting it must also take it off the renderer's list and
  // leave that empty.
  EXPECT_EQ(device.renderer.voices.Count(), 0u);
  BankVoice third(1);
  EXPECT_EQ(third.registered, 1);
}

// Envelope values from a bank file: only usable attack-decay-sustain-release
// settings get an envelope; the others play without one and are logged once.
TEST_F(VoiceTest, EnvelopeSetUp) {
  struct Row {
    const char* name;
    std::uint8_t mode, attack, decay;
    std::uint16_t release, sustain;
    bool usable;
  };
  // Each unusable row spoils one value of the usable one. The sustain limit lies between 655 and
  // 656, on either side of a hundredth of 65535 (655.35).
  const Row rows[] = {
      {"usable", 2, 10, 5, 20, 32768, true},      {"attack 0", 2, 0, 5, 20, 32768, false},
      {"decay 0", 2, 10, 0, 20, 32768, false},    {"release 0", 2, 10, 5, 0, 32768, false},
      {"sustain 655", 2, 10, 5, 20, 655, false},  {"sustain 656", 2, 10, 5, 20, 656, true},
      {"sustain 65535", 2, 1, 1, 1, 65535, true}, {"unknown mode 1", 1, 10, 5, 20, 32768, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sample sample = MakeSample(0);
    sample.envelope_mode = row.mode;
    sample.attack_steps = row.attack;
    sample.decay_steps = row.decay;
    sample.release_steps = row.release;
    sample.sustain_level = row.sustain;
    device.samples[3] = sample;
    // Capture starts before the voices exist, since the message is logged during their
    // construction.
    platform::LogCapture log;
    BankVoice voice(3);
    // A second voice on the same sample shows that the warning is not repeated. Every row reuses
    // id 3 and each unusable one expects its own message, so remembering the id alone for the
    // whole run would fail.
    BankVoice again(3);
    if (row.usable) {
      EXPECT_EQ(voice.envelope_stage, kEnvelopeStarting);
      // The rate is a per-step multiplier: with 10 attack steps it is about 3.03, and ten such
      // steps multiply up to 64880. With 0 steps the exponent would be 1/0, which is why such
      // settings are refused.
      EXPECT_FLOAT_EQ(voice.attack_rate, static_cast<float>(std::pow(64880.0, 1.0 / row.attack)));
      EXPECT_FLOAT_EQ(voice.sustain_level, row.sustain / 65535.0f);
      for (float rate : {voice.attack_rate, voice.decay_rate, voice.release_rate}) EXPECT_TRUE(std::isfinite(rate));
      EXPECT_EQ(log.CountContaining("envelope"), 0);
    } else {
      EXPECT_EQ(voice.envelope_stage, kEnvelopeOff);
      EXPECT_EQ(again.envelope_stage, kEnvelopeOff);
      EXPECT_EQ(log.CountContaining("envelope unusable"), 1);
    }
  }
}

}  // namespace
}  // namespace tympan
