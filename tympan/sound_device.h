#pragma once
// SoundDevice: the audio library's owner of the sound output. It opens the
// output at sound start-up, rebuilds the output format and the voice renderers
// from a sound set's output-format file, loads the set's sample banks
// "K%07x.tym" into sound buffers, answers sound ids with samples, keeps the
// voice budgets and runs the renderers on every 16 ms tick.
//
// Bank and output-format files are outside input: every count, offset and
// size is checked against the file's length before it is used.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/sound_output.h"
#include "tympan/sample.h"
#include "tympan/sample_record_file.h"
#include "tympan/voice_device.h"

namespace core {
class FileBackend;
}

namespace tympan {

class VoiceRenderer;
class SoundVoice;
struct IoRequest;

// The two questions the device asks when it makes its renderers, and the hook
// that answers them: by default every question answers no (0).
inline constexpr std::uint32_t kAudioOptionSoftwareMixer = 1;      // mix in software?
inline constexpr std::uint32_t kAudioOptionNoGeneralRenderer = 2;  // play without a general renderer?
using AudioOptionHook = std::int32_t (*)(std::uint32_t question, std::uint32_t value);
std::int32_t AudioOptionStub(std::uint32_t question, std::uint32_t value);
// Installs a hook (null restores the default answer); returns the previous one.
AudioOptionHook SetAudioOptionHook(AudioOptionHook hook);

// Device flags.
inline constexpr std::uint32_t kDevice3D = 0x01;
inline constexpr std::uint32_t kDeviceHardware = 0x02;
// The id of no bank set.
inline constexpr std::uint32_t kNoBankSet = 0x0FFFFFFF;

// A voice budget: how many voices of a kind may play, and how many do.
struct VoiceBudget {
  std::uint32_t maximum = 0;
  std::uint32_t in_use = 0;
  bool HasRoom() const { return in_use < maximum; }
};
enum BudgetIndex : int {
  kBudget2DSoftware,
  kBudget2DHardware,
  kBudget3DSoftware,
  kBudget3DHardware,
  kBudget2D,
  kBudget3D,
  kBudgetSoftware,
  kBudgetHardware,
  kBudgetAll,
  kBudgetCount
};

class SoundDevice;

// An open sound file: positional reads that never pass its end.
class SoundFile {
 public:
  SoundFile(core::FileBackend& backend, void* handle, std::uint64_t size, std::string name)
      : backend_(backend), handle_(handle), size_(size), name_(std::move(name)) {}
  // Reads exactly bytes at offset; false when any of them lies past the end.
  bool ReadAt(std::uint64_t offset, void* out, std::uint64_t bytes) const;
  bool Contains(std::uint64_t offset, std::uint64_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }
  std::uint64_t size() const { return size_; }
  const std::string& name() const { return name_; }

 private:
  core::FileBackend& backend_;
  void* handle_;
  std::uint64_t size_;
  std::string name_;
};

// A chunk reader gets the file and the offset of the next chunk (end + 44);
// 0 when the chunk was read, -1 when the bank must be rejected.
using ChunkReader = std::int32_t (*)(SoundDevice& device, const SoundFile& file, std::uint64_t chunk_offset,
                                     std::uint64_t next_chunk);
// Called with the first level about to be unloaded and the installer's context.
using UnloadCallback = void (*)(std::uint32_t level, void* context);
inline constexpr std::uint32_t kEffectPlayerUnloadSlot = 3;

class SoundDevice final : public VoiceDevice {
 public:
  // Clears every field, sets the budget maxima and becomes the voices' device.
  SoundDevice();
  ~SoundDevice() override;
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Opens the output on the sink (null: no sound); -1 when it does not open.
  std::int32_t Init(std::uint32_t flags, std::unique_ptr<platform::AudioSink> sink);
  void Release();
  // Reads the request's file (opened here when it is not open): an output-format
  // file or a bank; other types are ignored. 0, or -1 on failure.
  std::int32_t LoadSoundFile(IoRequest* request);
  // What an output-format file does, from a record in hand (source names it in
  // the log): the output's format, the renderers and the budgets; the banks go.
  std::int32_t ApplyOutputFormat(const OutputFormatRecord& record, const std::string& source);
  std::int32_t LoadBankSet(std::uint32_t set_id, const std::string& directory);
  void UnloadBanks(std::uint32_t level);
  VoiceRenderer* RendererFor(std::uint32_t mode);
  void Update();

  // VoiceDevice
  Sample* FindSample(std::uint32_t sound_id) override;
  std::int32_t RegisterVoice(SoundVoice* voice, std::uint32_t mode) override;
  void UnregisterVoice(SoundVoice* voice) override;
  std::uint32_t TickLength() const override { return tick_length; }

  // The output, for the players that make buffers of their own (the movie player).
  platform::SoundOutput* output() { return output_.get(); }
  // The bank file a level of a set lives in, "K%07x.tym" of the working id.
  static std::string BankFileName(std::uint32_t set_id, std::uint32_t level);

  // Reads a type-3 chunk: the descriptor's sample table and every resident sample's data.
  static std::int32_t ReadSampleChunk(SoundDevice& device, const SoundFile& file, std::uint64_t chunk_offset,
                                      std::uint64_t next_chunk);

  std::uint32_t initialised = 0;
  std::uint32_t device_flags = 0;
  std::uint32_t speaker_config = 0;
  platform::SoundCaps caps;
  platform::SoundBufferDesc primary_description{0x91, 0, {}};
  platform::WaveFormat output_format;
  std::uint32_t sample_counts[kBankLevels] = {};
  std::vector<Sample> sample_tables[kBankLevels];
  std::uint32_t tick_length = kDefaultTickLength;
  VoiceRenderer* general_renderer = nullptr;
  VoiceRenderer* hardware_renderer = nullptr;
  VoiceBudget budgets[kBudgetCount];
  std::uint32_t descriptor_index = 0;
  float max_distance_3d = 0.0f;
  // Top, front, position, velocity; null for none. A listener's owner sets them.
  const float* listener_vectors[4] = {};
  std::uint32_t current_set = kNoBankSet;
  ChunkReader chunk_readers[kChunkTypes] = {};
  UnloadCallback unload_callbacks[kChunkTypes] = {};
  void* unload_contexts[kChunkTypes] = {};

 private:
  std::int32_t ReadOutputFormat(const SoundFile& file);
  std::int32_t ReadBank(const SoundFile& file);
  std::int32_t CreateRenderers(std::uint32_t flags, const platform::WaveFormat& format);
  void ReleaseRenderers();
  // Stops every voice the renderers play: those not kept are deleted, kept
  // ones unregistered.
  void StopRendererVoices();
  void ResetBudgets();
  void ReleaseTable(std::uint32_t level);

  std::unique_ptr<platform::SoundOutput> output_;
  bool primary_buffer_ = false;
  VoiceDevice* previous_device_ = nullptr;
  // The levels that have a table (one bit each).
  std::uint32_t levels_read_ = 0;
};

}  // namespace tympan
