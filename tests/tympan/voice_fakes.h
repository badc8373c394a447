#pragma once
// A scripted sound device and a renderer that only keeps its list and runs
// fades, standing in for the device and the voice controller.
#include <cstdint>
#include <map>

#include "tympan/audio_service.h"
#include "tympan/sample.h"
#include "tympan/sound_voice.h"
#include "tympan/voice_device.h"
#include "tympan/voice_renderer.h"

namespace tympan::testing {

class TestRenderer : public VoiceRenderer {
 public:
  std::int32_t StartVoice(SoundVoice* voice) override {
    std::lock_guard guard(lock);
    ++starts;
    voices.AppendVoice(voice);
    voice->state = kVoiceStartRequested;
    return 0;
  }
  void StopVoice(SoundVoice* voice) override {
    std::lock_guard guard(lock);
    voices.RemoveVoice(voice);
    voice->state = kVoiceFinished;
  }
  std::uint32_t GetPlayPosition(SoundVoice*) override { return 0; }
  // Runs each voice's fade; a finished voice that is not kept is stopped and deleted.
  void Update() override {
    std::unique_lock guard(lock);
    for (VoiceNode* node = voices.head(); node;) {
      SoundVoice* voice = node->voice;
      node = node->next;
      if (voice->StepFade() == FadeStep::kStopAndDelete) {
        guard.unlock();
        voice->Stop();
        delete voice;
        guard.lock();
      }
    }
  }
  std::int32_t SetMode(std::uint32_t) override { return 0; }
  void Reserved5() override {}
  void SetDistanceFactor(float) override {}
  void SetDopplerFactor(float) override {}
  void SetRolloffFactor(float) override {}
  void SetListener(const float*, const float*, const float*, const float*) override {}

  int starts = 0;
};

class FakeDevice : public VoiceDevice {
 public:
  Sample* FindSample(std::uint32_t sound_id) override {
    auto it = samples.find(sound_id);
    return it == samples.end() ? nullptr : &it->second;
  }
  std::int32_t RegisterVoice(SoundVoice* voice, std::uint32_t mode) override {
    last_mode = mode;
    if (in_use >= budget) return -1;
    ++in_use;
    voice->registered = 1;
    voice->renderer = &renderer;
    return 0;
  }
  void UnregisterVoice(SoundVoice* voice) override {
    --in_use;
    if (voice->renderer) voice->renderer->StopVoice(voice);
    voice->renderer = nullptr;
    if (voice->owner) voice->owner->Detach(voice);
    voice->registered = 0;
  }
  std::uint32_t TickLength() const override { return kDefaultTickLength; }

  std::map<std::uint32_t, Sample> samples;
  int budget = 32;
  int in_use = 0;
  std::uint32_t last_mode = 0xFFFFFFFF;
  TestRenderer renderer;
};

// Installs a fake device as the voices' device for the life of a test.
class DeviceScope {
 public:
  explicit DeviceScope(VoiceDevice* device) : previous_(g_VoiceDevice) { g_VoiceDevice = device; }
  ~DeviceScope() { g_VoiceDevice = previous_; }

 private:
  VoiceDevice* previous_;
};

// A 22050 Hz 16-bit mono sample with the given flags.
inline Sample MakeSample(std::uint32_t flags) {
  Sample sample;
  sample.format = platform::PcmFormat(22050, 1, 16);
  sample.flags = flags;
  sample.data_size = 4410;
  sample.data_offset = 1234;
  sample.reference_distance = 2.5f;
  sample.sample_class = 7;
  sample.loop = 1;
  return sample;
}

// A voice that reports its own deletion.
class WatchedVoice : public SoundVoice {
 public:
  explicit WatchedVoice(bool* deleted) : deleted_(deleted) {}
  ~WatchedVoice() override { *deleted_ = true; }

 private:
  bool* deleted_;
};

}  // namespace tympan::testing
