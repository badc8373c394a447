#pragma once
// A sound device on the capture sink, with its sound set's files kept in an
// in-memory back-end that records every open and read. Banks are built by
// tymbank's own writer from sample lines.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/core_file.h"
#include "platform/sound/audio_sink.h"
#include "support/recording_backend.h"
#include "tymbank/sound_bank.h"
#include "tympan/effect_player.h"
#include "tympan/io_request.h"
#include "tympan/sound_device.h"
#include "tympan/voice_controller.h"

namespace tympan::testing {

// A sample line's spec: a 16-bit mono tone at 22050 Hz by default.
inline tymbank::SampleSpec Tone(std::uint32_t id, std::uint32_t ms = 100) {
  tymbank::SampleSpec spec;
  spec.id = id;
  spec.kind = tymbank::SourceKind::kTone;
  spec.hz = 440;
  spec.ms = ms;
  return spec;
}

// The bytes of a bank file for one level.
inline std::vector<std::uint8_t> BankBytes(std::uint32_t level, const std::vector<tymbank::SampleSpec>& samples) {
  tymbank::LevelSpec spec{level, samples};
  std::vector<tymbank::SampleData> data(samples.size());
  std::string error;
  for (std::size_t i = 0; i < samples.size(); ++i)
    EXPECT_TRUE(tymbank::MakeSampleData(samples[i], 22050, "test", &data[i], &error)) << error;
  return tymbank::BuildBankFile(spec, data);
}

class SoundSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_backend_ = core::SelectedFileBackend();
    core::InitFileSystem(&backend);
    previous_ticks_ = VoiceController::s_tick_counter;
    VoiceController::s_tick_counter = 0;
    auto sink = std::make_unique<platform::CaptureSink>();
    capture = sink.get();
    ASSERT_EQ(device.Init(0, std::move(sink)), 0);
  }
  void TearDown() override {
    device.Release();
    VoiceController::s_tick_counter = previous_ticks_;
    if (previous_backend_) {
      core::InitFileSystem(previous_backend_);
    } else {
      core::ShutdownFileSystem();
    }
  }

  void PutFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    backend.files[name] = std::string(bytes.begin(), bytes.end());
  }
  void PutOutputFormat(std::uint16_t channels = 2, std::uint32_t rate = 22050, std::uint16_t bits = 16) {
    OutputFormatRecord record;
    record.channels = channels;
    record.rate = rate;
    record.bits = bits;
    PutFile("qsgio.wap", tymbank::BuildOutputFormatFile(record));
  }
  // Puts the bank of a level of a set where the device looks for it.
  void PutBank(std::uint32_t set_id, std::uint32_t level, const std::vector<tymbank::SampleSpec>& samples) {
    PutFile(SoundDevice::BankFileName(set_id, level), BankBytes(level, samples));
  }
  std::int32_t LoadFile(const std::string& name) {
    IoRequest request;
    request.operation = kIoOpen;
    request.name = name;
    return device.LoadSoundFile(&request);
  }
  // The output-format file and a level-0 bank of the given samples, loaded.
  void LoadSet(const std::vector<tymbank::SampleSpec>& samples) {
    PutOutputFormat();
    PutBank(0x00FFFFFF, 0, samples);
    ASSERT_EQ(LoadFile("qsgio.wap"), 0);
    ASSERT_EQ(device.LoadBankSet(0x00FFFFFF, ""), 0);
  }
  VoiceController* controller() { return dynamic_cast<VoiceController*>(device.general_renderer); }
  // One sound tick and the audio it covers (353 frames at 22050 Hz).
  void Tick(std::size_t frames = 353) {
    device.Update();
    if (frames) capture->Render(frames);
  }
  std::size_t Playing() {
    std::lock_guard guard(device.general_renderer->lock);
    return device.general_renderer->voices.Count();
  }

  support::RecordingBackend backend;
  SoundDevice device;
  platform::CaptureSink* capture = nullptr;

 private:
  core::FileBackend* previous_backend_ = nullptr;
  std::uint32_t previous_ticks_ = 0;
};

}  // namespace tympan::testing
