// The voice controller on the capture sink, read back through the buffers'
// own volume, pan, frequency and status.
#include <gtest/gtest.h>

#include <functional>

#include "sound_set_fixture.h"
#include "tympan/sample.h"
#include "tympan/sound_voice.h"

namespace tympan::testing {
namespace {

// Plays voices through an EffectPlayer on the fixture's device and checks, tick by tick, what the
// controller has written into the sound buffers. SetUp loads a one-shot, a loop and an enveloped
// sample; the tests start voices on them with PlayVoice and move time on with Tick. The helpers
// read the buffer and not the voice, so a changed setting shows only after a tick has pushed it.
// The controller's tick counter is static and outlives a single test, so a test that depends on
// the update rhythm sets it first.
class VoiceControllerTest : public SoundSetTest {
 protected:
  // A voice of sample id, registered, with the effect player's fields.
  SoundVoice* NewVoice(std::uint32_t id, std::uint8_t flags = 0) {
    SoundVoice* voice = player->CreateVoice(id);
    // EXPECT and not ASSERT, because ASSERT cannot return from a function with a result; the flags
    // are therefore guarded and a null voice goes back to the caller.
    EXPECT_NE(voice, nullptr);
    if (voice) voice->flags = flags;
    return voice;
  }
  // In hundredths of a decibel: 0 is full level and -10000 silence. The voice must already have
  // its buffer, so call this after PlayVoice.
  static int Volume(SoundVoice* v) {
    int x = 0;
    v->sound_buffer->GetVolume(&x);
    return x;
  }
  static int Pan(SoundVoice* v) {
    int x = 0;
    v->sound_buffer->GetPan(&x);
    return x;
  }
  static std::uint32_t Status(platform::SoundBuffer* b) {
    std::uint32_t x = 0;
    b->GetStatus(&x);
    return x;
  }
  void SetUp() override {
    SoundSetTest::SetUp();
    // The loop never ends by itself, so tests on it see a voice go only through a stop, a fade or
    // a release.
    tymbank::SampleSpec looping = Tone(1, 200);
    looping.loop = true;
    tymbank::SampleSpec enveloped = Tone(2, 2000);
    enveloped.envelope_mode = 2;
    enveloped.attack = 10;
    enveloped.decay = 10;
    enveloped.release = 10;
    // A level on the same 0 to 65535 scale as a voice's volume, a little under half.
    enveloped.sustain = 30000;
    LoadSet({Tone(0, 100), looping, enveloped});
    player = std::make_unique<EffectPlayer>(device);
  }
  void TearDown() override {
    // The player was built on the device, so it goes before the base class tears its side down.
    player.reset();
    SoundSetTest::TearDown();
  }
  std::unique_ptr<EffectPlayer> player;
};

TEST_F(VoiceControllerTest, TablesHoldTheirRulePoints) {
  const ControllerTables& t = Tables();
  struct PanRow {
    int pan;
    int hundredths;
    float gain;
  };
  // Between the ends a pan step is worth about 15.7 hundredths of a decibel: 38 gives 598 and 64
  // gives 1007. At that rate 127 would give only about 2000, so the jump to 10000 at both ends is
  // a case of its own. The gain grows with the distance from the centre on either side and stays
  // at 2.0 from 39 on.
  for (const PanRow& row :
       {PanRow{-127, -10000, 2.0f}, PanRow{127, 10000, 2.0f}, PanRow{0, 0, 1.0f}, PanRow{3, 47, 1.0516f},
        PanRow{-3, -47, 1.0516f}, PanRow{38, 598, 1.9907f}, PanRow{39, 614, 2.0f}, PanRow{-64, -1007, 2.0f}}) {
    SCOPED_TRACE(row.pan);
    // Pans are signed, so the tables are indexed from -128: pan -127 is entry 1 and pan 0 is entry
    // 128.
    EXPECT_EQ(t.pan[row.pan + 128], row.hundredths);
    EXPECT_NEAR(t.pan_gain[row.pan + 128], row.gain, 1e-4);
  }
  struct VolumeRow {
    int index;
    int hundredths;
  };
  // The rows fit 2000 * log10(index / 1024) cut toward zero: 1 gives -6020.6 and so -6020, 512
  // gives -602, and 1023 gives -0.85 and so 0. Index 0 has no logarithm and is set to silence.
  for (const VolumeRow& row : {VolumeRow{0, -10000}, VolumeRow{1, -6020}, VolumeRow{512, -602}, VolumeRow{1023, 0}}) {
    EXPECT_EQ(t.volume[row.index], row.hundredths) << row.index;
  }
}

// The behaviours a player relies on, each from a fresh controller state.
TEST_F(VoiceControllerTest, EdgeCases) {
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  // The cases run in order on one player and one device. A failed ASSERT returns only from its own
  // lambda, so the clean-up in the loop below still runs.
  const Case cases[] = {
      {"two voices of one sample: the sample's buffer, then a duplicate; stopping the first frees it",
       [&] {
         SoundVoice* a = NewVoice(0);
         SoundVoice* b = NewVoice(0);
         ASSERT_EQ(player->PlayVoice(a), 0);
         ASSERT_EQ(player->PlayVoice(b), 0);
         Sample* sample = device.FindSample(0);
         EXPECT_EQ(a->sound_buffer, sample->buffer);
         EXPECT_NE(b->sound_buffer, nullptr);
         EXPECT_NE(b->sound_buffer, sample->buffer);
         a->Stop();
         EXPECT_EQ(sample->in_use, 0);
         SoundVoice* c = NewVoice(0);
         ASSERT_EQ(player->PlayVoice(c), 0);
         EXPECT_EQ(c->sound_buffer, sample->buffer);
       }},
      {"spread 20 ms at 22050 Hz 16-bit mono: a pair panned hard left and right, the left 882 bytes on",
       [&] {
         SoundVoice* v = NewVoice(1);
         v->stereo_spread = 20;
         ASSERT_EQ(player->PlayVoice(v), 0);
         SoundVoice* twin = v->stereo_twin;
         ASSERT_NE(twin, nullptr);
         EXPECT_EQ(Playing(), 2u);
         EXPECT_EQ(device.budgets[kBudgetAll].in_use, 2u);
         // The positions checked next are still the start offsets: 20 ms at 22050 Hz is 441
         // frames, 882 bytes at two bytes each.
         Tick(0);
         EXPECT_EQ(Pan(v), -10000);
         EXPECT_EQ(Pan(twin), 10000);
         std::uint32_t left = 0, right = 0;
         v->sound_buffer->GetCurrentPosition(&left, nullptr);
         twin->sound_buffer->GetCurrentPosition(&right, nullptr);
         EXPECT_EQ(left, 882u);
         EXPECT_EQ(right, 0u);
         v->Stop();
         EXPECT_EQ(v->stereo_twin, nullptr);
         EXPECT_EQ(Playing(), 0u);
         EXPECT_EQ(device.budgets[kBudgetAll].in_use, 1u) << "the twin gave its place back";
       }},
      {"a voice whose buffer ends: deleted and out of its owner's list unless kept",
       [&] {
         SoundVoice* gone = NewVoice(0);
         SoundVoice* kept = NewVoice(0, kVoiceKept);
         ASSERT_EQ(player->PlayVoice(gone), 0);
         ASSERT_EQ(player->PlayVoice(kept), 0);
         for (int i = 0; i < 10; ++i) Tick();  // 100 ms of sound ends within them
         EXPECT_EQ(Playing(), 0u);
         // The voice behind gone is deleted by now, so the pointer serves only as an address to
         // look up and must not be followed.
         EXPECT_FALSE(player->voices.Contains(gone));
         EXPECT_TRUE(player->voices.Contains(kept));
         EXPECT_EQ(kept->state, kVoiceFinished);
         // The kept voice has finished but still holds its place in the budget until ReleaseVoice.
         EXPECT_EQ(device.budgets[kBudgetAll].in_use, 1u);
         player->ReleaseVoice(kept);
       }},
      {"a fade of 170 ms runs 10 ticks and ends on its target; the voice goes unless kept",
       [&] {
         SoundVoice* gone = NewVoice(1);
         SoundVoice* kept = NewVoice(1, kVoiceKept);
         ASSERT_EQ(player->PlayVoice(gone), 0);
         ASSERT_EQ(player->PlayVoice(kept), 0);
         Tick();
         // At 17 ms a tick, 170 ms makes 10 steps. Both voices loop, so only the fade can end one
         // of them.
         gone->FadeTo(1000, 170);
         kept->FadeTo(1000, 170);
         for (int i = 0; i < 9; ++i) Tick();
         EXPECT_EQ(Playing(), 2u) << "still fading after 9 ticks";
         Tick();
         EXPECT_EQ(Playing(), 1u);
         EXPECT_FALSE(player->voices.Contains(gone));
         EXPECT_EQ(kept->volume, 1000);
         // The counter started at 0, so even ticks push. The fade ended on the eleventh tick; this
         // twelfth one carries 1000 into the buffer, table entry 1000 / 64 = 15.
         Tick();
         EXPECT_EQ(Volume(kept), Tables().volume[1000 / 64]);
         player->ReleaseVoice(kept);
       }},
      {"volume 65535 with every gain 1.0 is 0 dB; volume 0 is -10000",
       [&] {
         SoundVoice* loud = NewVoice(1);
         SoundVoice* quiet = NewVoice(1);
         // The volume table is indexed by volume / 64, so 65535 reads its last entry, 1023, and 0
         // its first.
         loud->SetVolumePan(65535, 0);
         quiet->SetVolumePan(0, 0);
         ASSERT_EQ(player->PlayVoice(loud), 0);
         ASSERT_EQ(player->PlayVoice(quiet), 0);
         Tick();
         EXPECT_EQ(Volume(loud), 0);
         EXPECT_EQ(Volume(quiet), -10000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts each case at the same point of the two-tick update rhythm, whatever the case before it
    // ran.
    VoiceController::s_tick_counter = 0;
    c.run();
    // Whatever still sounds ends before the next case.
    for (VoiceNode* node = player->voices.head(); node; node = player->voices.head()) player->ReleaseVoice(node->voice);
    EXPECT_EQ(Playing(), 0u);
    EXPECT_EQ(device.budgets[kBudgetAll].in_use, 0u);
  }
}

// A buffer keeps what its last voice set; a new voice pushes all of its own
// values when it starts, then only on update ticks (every second tick).
TEST_F(VoiceControllerTest, ParametersArePushedAtStartThenOnUpdateTicks) {
  // Leaves volume, pan and frequency all away from their defaults in the buffer, so a value the
  // next voice failed to push would show.
  SoundVoice* first = NewVoice(1);
  first->SetVolumePan(20000, -60);
  first->frequency_scale = 1.5f;
  ASSERT_EQ(player->PlayVoice(first), 0);
  Tick();
  Sample* sample = device.FindSample(1);
  first->Stop();
  player->ReleaseVoice(first);

  SoundVoice* v = NewVoice(1);
  ASSERT_EQ(player->PlayVoice(v), 0);
  ASSERT_EQ(v->sound_buffer, sample->buffer) << "the sample's own buffer, as the first voice left it";
  VoiceController::s_tick_counter = 1;  // the start tick is an update tick
  Tick();
  EXPECT_EQ(Status(v->sound_buffer), platform::kStatusPlaying | platform::kStatusLooping);
  EXPECT_EQ(Volume(v), 0);
  EXPECT_EQ(Pan(v), 0);
  std::uint32_t frequency = 0;
  v->sound_buffer->GetFrequency(&frequency);
  EXPECT_EQ(frequency, 22050u);

  // 65535 / 2 is 32767, which reads table entry 511. The tick after the start is not an update
  // tick, so the buffer keeps full level for one tick more.
  v->SetVolumePan(65535 / 2, 0);
  Tick();  // not an update tick
  EXPECT_EQ(Volume(v), 0);
  Tick();
  EXPECT_EQ(Volume(v), Tables().volume[(65535 / 2) / 64]);
  // Set just after an update tick: the next tick still reads 22050 and the one after it 22050 *
  // 0.5 = 11025.
  v->frequency_scale = 0.5f;
  Tick();
  v->sound_buffer->GetFrequency(&frequency);
  EXPECT_EQ(frequency, 22050u);
  Tick();
  v->sound_buffer->GetFrequency(&frequency);
  EXPECT_EQ(frequency, 11025u);
}

TEST_F(VoiceControllerTest, EnvelopeRisesThenHolds) {
  controller()->update_period = 0;              // push every tick
  auto voice = std::make_unique<BankVoice>(2);  // the bank voice sets its envelope up from the sample
  SoundVoice* v = voice.get();
  ASSERT_EQ(v->envelope_stage, kEnvelopeStarting);
  ASSERT_EQ(v->Play(), 0);
  std::vector<int> volumes;
  for (int i = 0; i < 12; ++i) {
    Tick();
    volumes.push_back(Volume(v));
  }
  // Walks up while each reading is louder than the last and stops at the first that is not, which
  // is the end of the attack.
  std::size_t peak = 0;
  while (peak + 1 < volumes.size() && volumes[peak + 1] > volumes[peak]) ++peak;
  EXPECT_GE(peak, 3u) << "the attack rises over several ticks";
  EXPECT_EQ(volumes[peak], 0) << "to full level";
  // The product is about 30000, and 30000 / 64 is entry 468. A rounding slip to 29999 would land
  // on the same entry.
  const int sustain = Tables().volume[static_cast<int>(65535 * (30000.0f / 65535.0f)) / 64];
  EXPECT_EQ(volumes.back(), sustain);
  EXPECT_EQ(volumes[volumes.size() - 2], sustain) << "and holds";
  EXPECT_EQ(v->envelope_stage, 3);
  // No player owns this voice, so the test destroys it itself, and that must also silence it.
  voice.reset();
  EXPECT_EQ(Playing(), 0u);
}

// A source straight ahead or straight above has no sideways part and must come out centred. The
// two sides must reach 127 with opposite signs; which side is the positive one is left open.
TEST_F(VoiceControllerTest, ListenerPanFollowsTheSourceSide) {
  const float listener[3] = {0, 0, 0}, front[3] = {0, 0, 1}, top[3] = {0, 1, 0};
  const float ahead[3] = {0, 0, 5}, above[3] = {0, 5, 0}, one_side[3] = {5, 0, 0}, other_side[3] = {-5, 0, 0};
  EXPECT_EQ(VoiceController::ListenerPan(ahead, listener, front, top), 0);
  EXPECT_EQ(VoiceController::ListenerPan(above, listener, front, top), 0) << "straight above";
  const int a = VoiceController::ListenerPan(one_side, listener, front, top);
  const int b = VoiceController::ListenerPan(other_side, listener, front, top);
  EXPECT_EQ(std::abs(a), 127);
  EXPECT_EQ(a, -b);
}

}  // namespace
}  // namespace tympan::testing
