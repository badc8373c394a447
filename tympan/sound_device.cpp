/*
 * Sets up the sound output, its renderers and the sample tables of the bank levels, and counts
 * voices against budgets. Init comes first: it makes the output and installs the sample-chunk
 * reader, but no renderer. Renderers come with ApplyOutputFormat, which an output-format file
 * reaches through LoadSoundFile. A bank goes from LoadBankSet through LoadSoundFile, ReadBank and
 * ReadSampleChunk into sample_tables, where FindSample looks samples up. One bit per level in
 * levels_read_ tells which tables are filled, so the bits and the tables must change together.
 */
#include "tympan/sound_device.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "core/core_file.h"
#include "platform/log.h"
#include "tympan/audio_service.h"
#include "tympan/io_request.h"
#include "tympan/io_service.h"
#include "tympan/sound_mixer.h"
#include "tympan/sound_voice.h"
#include "tympan/voice_controller.h"

namespace tympan {
namespace {

AudioOptionHook g_audio_option_hook = nullptr;

// Buffers of bank samples: volume, pan and frequency control, software memory.
constexpr std::uint32_t kBankBufferFlags = platform::kBufferCtrlVolume | platform::kBufferCtrlPan |
                                           platform::kBufferCtrlFrequency | platform::kBufferLocSoftware;

// The budget maxima a device starts with.
constexpr std::uint32_t kDefaultMaxima[kBudgetCount] = {32, 0, 12, 0, 32, 12, 32, 0, 32};

// The output formats a sound set may ask for.
bool UsableOutput(const OutputFormatRecord& r) {
  // These limits also bound ApplyOutputFormat's sums: at most 2 x 2 = 4 bytes a frame and 4 x
  // 48000 = 192000 bytes a second.
  return (r.channels == 1 || r.channels == 2) && (r.bits == 8 || r.bits == 16) && r.rate >= 8000 && r.rate <= 48000;
}

// Level 0 is the top byte: 0x01020304 gives 0x01 for level 0 and 0x04 for level 3. The level must
// be below 4, or 3 - level wraps.
std::uint32_t SelectorOf(std::uint32_t set_id, std::uint32_t level) { return (set_id >> (8 * (3 - level))) & 0xFF; }

}  // namespace

// With no hook set each question is answered 0, so CreateRenderers passes over the software mixer
// and uses a voice controller.
std::int32_t AudioOptionStub(std::uint32_t question, std::uint32_t value) {
  return g_audio_option_hook ? g_audio_option_hook(question, value) : 0;
}

// The previous hook is returned so that a caller can put it back later; null removes the hook.
AudioOptionHook SetAudioOptionHook(AudioOptionHook hook) {
  const AudioOptionHook previous = g_audio_option_hook;
  g_audio_option_hook = hook;
  return previous;
}

// Delivers the whole range or fails. The backend may return less than asked, so the loop carries
// on from where the last read stopped; after a failure out may hold part of the data.
bool SoundFile::ReadAt(std::uint64_t offset, void* out, std::uint64_t bytes) const {
  if (!Contains(offset, bytes)) return false;
  auto* at = static_cast<std::uint8_t*>(out);
  while (bytes > 0) {
    const std::size_t got = backend_.ReadAt(handle_, offset, at, static_cast<std::size_t>(bytes));
    // A read of 0 bytes makes no progress, and without this test the loop would not end.
    if (got == 0) return false;
    at += got;
    offset += got;
    bytes -= got;
  }
  return true;
}

// ---------------------------------------------------------------- life

SoundDevice::SoundDevice() : previous_device_(g_VoiceDevice) {
  // Devices form a chain: the newest becomes g_VoiceDevice and remembers the one before it for its
  // destructor to put back.
  ResetBudgets();
  g_VoiceDevice = this;
}

SoundDevice::~SoundDevice() {
  Release();
  // A device destroyed while another one is current must leave the global alone.
  if (g_VoiceDevice == this) g_VoiceDevice = previous_device_;
}

void SoundDevice::ResetBudgets() {
  for (int i = 0; i < kBudgetCount; ++i) budgets[i] = VoiceBudget{kDefaultMaxima[i], 0};
}

std::int32_t SoundDevice::Init(std::uint32_t flags, std::unique_ptr<platform::AudioSink> sink) {
  if (output_) Release();
  // Covers tables held while there was no output, a case in which Release is not called.
  for (std::uint32_t level = 0; level < kBankLevels; ++level) ReleaseTable(level);
  for (ChunkReader& reader : chunk_readers) reader = nullptr;
  ResetBudgets();
  device_flags = flags;
  tick_length = kDefaultTickLength;
  output_ = platform::SoundOutput::Create(std::move(sink));
  if (!output_) return -1;
  initialised = 1;
  // ReadSampleChunk reads the descriptor with this index, so 1 passes over the first 16 bytes of
  // descriptors.
  descriptor_index = 1;
  chunk_readers[kChunkSamples] = &SoundDevice::ReadSampleChunk;
  current_set = kNoBankSet;
  return 0;
}

// The output goes last because the bank buffers were created from it. A second call finds no
// output and returns early, so the destructor may follow an explicit Release.
void SoundDevice::Release() {
  initialised = 0;
  if (!output_) return;
  StopRendererVoices();
  UnloadBanks(0);
  ReleaseRenderers();
  output_.reset();
}

// ---------------------------------------------------------------- renderers

std::int32_t SoundDevice::CreateRenderers(std::uint32_t flags, const platform::WaveFormat& format) {
  // Both renderer pointers must be null on entry. They are overwritten without a delete, and a
  // leftover general renderer would keep the fallback below from running; ApplyOutputFormat calls
  // ReleaseRenderers first for this reason.
  output_->GetCaps(&caps);
  if (caps.free_hw_mixing_all_buffers > 0) {
    auto* hardware = new VoiceController(*this, format, flags & kDeviceHardware);
    hardware->SetMode(flags);
    hardware->enabled = 1;
    hardware_renderer = hardware;
    budgets[kBudget2DHardware].maximum = caps.free_hw_mixing_all_buffers;
    budgets[kBudget3DHardware].maximum = caps.free_hw_3d_all_buffers;
    budgets[kBudgetHardware].maximum = caps.free_hw_mixing_all_buffers;
    // The totals are worked out afresh from the software maxima, so repeated calls do not add up:
    // a software maximum of 12 and 8 free buffers give 20.
    budgets[kBudget2D].maximum = budgets[kBudget2DSoftware].maximum + caps.free_hw_mixing_all_buffers;
    budgets[kBudget3D].maximum = budgets[kBudget3DSoftware].maximum + caps.free_hw_3d_all_buffers;
  }
  if (AudioOptionStub(kAudioOptionSoftwareMixer, 0) != 0) {
    auto mixer = std::make_unique<SoundMixer>(*this, format, 0);
    if (mixer->usable()) {
      platform::LogF("tympan: the general renderer is the software mixer (%u Hz, %u channels, %u-frame blocks)",
                     format.samples_per_sec, format.channels, mixer->block_frames());
      mixer->SetMode(flags);
      mixer->enabled = 1;
      // Ownership moves to the plain pointer, which ReleaseRenderers deletes; an unusable mixer is
      // destroyed with its unique_ptr instead.
      general_renderer = mixer.release();
    } else {
      platform::LogF("tympan: the software mixer has no output at %u Hz; the voice controller plays",
                     format.samples_per_sec);
    }
  }
  // Without a mixer the hardware controller, if there is one, takes both roles, so the two
  // pointers can be equal and code that deletes or updates them must compare them. If the option
  // rules a general renderer out, the pointer stays null and RegisterVoice refuses software
  // voices.
  if (!general_renderer && AudioOptionStub(kAudioOptionNoGeneralRenderer, 0) == 0) {
    if (hardware_renderer) {
      general_renderer = hardware_renderer;
    } else {
      general_renderer = new VoiceController(*this, format, 0);
      general_renderer->SetMode(flags);
    }
    general_renderer->enabled = 1;
    platform::LogF("tympan: the general renderer is the voice controller");
  }
  output_->GetSpeakerConfig(&speaker_config);
  return 0;
}

void SoundDevice::ReleaseRenderers() {
  // One object may stand behind both pointers, and the comparison keeps it from being deleted
  // twice.
  if (general_renderer && general_renderer != hardware_renderer) delete general_renderer;
  delete hardware_renderer;
  general_renderer = nullptr;
  hardware_renderer = nullptr;
  primary_buffer_ = false;
}

void SoundDevice::StopRendererVoices() {
  for (VoiceRenderer* renderer : {general_renderer, hardware_renderer}) {
    if (!renderer || (renderer == hardware_renderer && hardware_renderer == general_renderer)) continue;
    // Each pass fetches the head again instead of walking on, because the lock is dropped while
    // the voice is stopped and the list may change meanwhile. RemoveVoice must come before the
    // next pass, or the same head could be found again.
    for (;;) {
      SoundVoice* voice = nullptr;
      {
        std::lock_guard guard(renderer->lock);
        if (!renderer->voices.head()) break;
        voice = renderer->voices.head()->voice;
      }
      renderer->StopVoice(voice);
      {
        std::lock_guard guard(renderer->lock);
        renderer->voices.RemoveVoice(voice);
      }
      // A kept voice stays allocated and only loses its renderer, budgets and owner; the others
      // are deleted here.
      if (voice->flags & kVoiceKept) {
        UnregisterVoice(voice);
      } else {
        delete voice;
      }
    }
  }
}

VoiceRenderer* SoundDevice::RendererFor(std::uint32_t mode) {
  VoiceRenderer* renderer = (mode & kModeHardware) ? hardware_renderer : general_renderer;
  if (renderer) ++renderer->reference_count;
  return renderer;
}

void SoundDevice::Update() {
  if (!initialised || !output_ || !output_->active()) return;
  if (general_renderer) general_renderer->Update();
  // A controller that holds both roles must be updated once per call, not twice.
  if (hardware_renderer && hardware_renderer != general_renderer) hardware_renderer->Update();
}

// ---------------------------------------------------------------- budgets

std::int32_t SoundDevice::RegisterVoice(SoundVoice* voice, std::uint32_t mode) {
  // The mode given here must match voice->mode, because UnregisterVoice works out the budgets
  // again from that field.
  if (!voice) return -1;
  VoiceRenderer* renderer = (mode & kModeHardware) ? hardware_renderer : general_renderer;
  if (!renderer) return -1;
  const bool three_d = (mode & kMode3D) != 0;
  const bool hardware = (mode & kModeHardware) != 0;
  // A voice counts in four budgets at once. A 3D hardware voice, for example, takes a place in
  // kBudgetAll, kBudget3D, kBudgetHardware and kBudget3DHardware.
  const int kinds[4] = {
      kBudgetAll, three_d ? kBudget3D : kBudget2D, hardware ? kBudgetHardware : kBudgetSoftware,
      hardware ? (three_d ? kBudget3DHardware : kBudget2DHardware) : (three_d ? kBudget3DSoftware : kBudget2DSoftware)};
  // All four are tested before one is raised, so a refusal leaves the counts as they were.
  for (int kind : kinds)
    if (!budgets[kind].HasRoom()) return -1;
  for (int kind : kinds) ++budgets[kind].in_use;
  voice->registered = 1;
  voice->renderer = RendererFor(mode);
  return 0;
}

void SoundDevice::UnregisterVoice(SoundVoice* voice) {
  if (!voice) return;
  // The flag makes sure that the budgets are given back once, however often this is called for the
  // voice.
  if (voice->registered) {
    const bool three_d = (voice->mode & kMode3D) != 0;
    const bool hardware = (voice->mode & kModeHardware) != 0;
    const int kinds[4] = {kBudgetAll, three_d ? kBudget3D : kBudget2D, hardware ? kBudgetHardware : kBudgetSoftware,
                          hardware ? (three_d ? kBudget3DHardware : kBudget2DHardware)
                                   : (three_d ? kBudget3DSoftware : kBudget2DSoftware)};
    for (int kind : kinds)
      if (budgets[kind].in_use > 0) --budgets[kind].in_use;
  }
  // The voice is stopped while it still points to its renderer; only then is the link cut and the
  // owner told.
  if (voice->renderer) voice->renderer->StopVoice(voice);
  voice->renderer = nullptr;
  if (voice->owner) voice->owner->Detach(voice);
  voice->registered = 0;
}

// ---------------------------------------------------------------- samples

Sample* SoundDevice::FindSample(std::uint32_t sound_id) {
  // An id holds the level in bits 24 and 25 and the index in its low 16 bits: 0x02000005 is sample
  // 5 of level 2. Samples that are not resident are returned too, and the pointer is good only
  // until ReleaseTable clears the level.
  const std::uint32_t level = LevelOf(sound_id);
  const std::uint32_t index = sound_id & 0xFFFF;
  if (index >= sample_counts[level] || index >= sample_tables[level].size()) return nullptr;
  return &sample_tables[level][index];
}

void SoundDevice::ReleaseTable(std::uint32_t level) {
  // Samples hold their buffers as plain pointers, so clearing the vector alone would leave the
  // buffers unreleased.
  for (Sample& sample : sample_tables[level])
    if (sample.buffer) sample.buffer->Release();
  sample_tables[level].clear();
  sample_tables[level].shrink_to_fit();
  sample_counts[level] = 0;
  // With the bit still set, ReadSampleChunk would refuse the next bank for this level as a second
  // table.
  levels_read_ &= ~(1u << level);
}

void SoundDevice::UnloadBanks(std::uint32_t level) {
  for (std::uint32_t l = level; l < kBankLevels; ++l) ReleaseTable(l);
}

// For set 0x01020304 and level 1, 16 bits are kept, which gives 0x0102FFFF and the name
// K102ffff.tym. Seven digits are a minimum: a first selector of 0x10 or more makes eight.
std::string SoundDevice::BankFileName(std::uint32_t set_id, std::uint32_t level) {
  // The requested selectors of levels 0 to level, then 0xFF for the levels below.
  const std::uint32_t kept_bits = 8 * (level + 1);
  // At level 3 kept_bits is 32, and shifting a 32-bit value by 32 is undefined, so the full mask
  // is written out.
  const std::uint32_t mask = kept_bits >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> kept_bits);
  const std::uint32_t working = (set_id & mask) | (~mask & 0xFFFFFFFFu);
  char name[24];
  std::snprintf(name, sizeof name, "K%07x.tym", working);
  return name;
}

// Compares the sets one selector at a time from level 0. The first difference drops that level and
// the higher-numbered ones, and from there each level loads even if its own selector matches,
// because a bank's name includes the selectors before it. Going from 0x010203FF to 0x010403FF
// keeps level 0, loads K104ffff.tym and K10403ff.tym, and stops at level 3, whose selector is
// 0xFF.
std::int32_t SoundDevice::LoadBankSet(std::uint32_t set_id, const std::string& directory) {
  bool differed = false;
  for (std::uint32_t level = 0; level < kBankLevels; ++level) {
    const std::uint32_t wanted = SelectorOf(set_id, level);
    const std::uint32_t current = SelectorOf(current_set, level);
    if (!differed && wanted == current) continue;
    if (!differed) {
      differed = true;
      // A selector of 0xFF stands for no bank, so there is nothing to unload. Otherwise the
      // callbacks run first, while the level's samples still exist.
      if (current != 0xFF) {
        for (std::uint32_t slot = 0; slot < kChunkTypes; ++slot)
          if (unload_callbacks[slot]) unload_callbacks[slot](level, unload_contexts[slot]);
        UnloadBanks(level);
      }
    }
    if (wanted == 0xFF) break;
    // A local request is enough, since LoadSoundFile sets mode 0 and has finished with it on
    // return.
    IoRequest request;
    request.operation = kIoOpen;
    request.name = directory.empty() ? BankFileName(set_id, level) : directory + "\\" + BankFileName(set_id, level);
    if (LoadSoundFile(&request) != 0) return -1;
  }
  current_set = set_id;
  return 0;
}

// ---------------------------------------------------------------- files

std::int32_t SoundDevice::LoadSoundFile(IoRequest* request) {
  if (!request) return -1;
  core::FileBackend* backend = core::SelectedFileBackend();
  if (!backend) return -1;
  // This service is never started: in mode 0 its requests run on the calling thread, so no file
  // thread is needed.
  IoService io;
  request->mode = 0;
  // A request that arrives with a handle is not opened again, but its handle is closed below all
  // the same and its file set to null.
  if (!request->file && io.Open(request) != 0) return -1;
  std::uint64_t size = 0;
  // A type word that is neither of the two known ones loads nothing and returns this 0.
  std::int32_t result = 0;
  if (backend->Size(request->file, size)) {
    const SoundFile file(*backend, request->file, size, request->name);
    std::uint8_t header[kSoundFileHeaderBytes];
    if (file.ReadAt(0, header, sizeof header)) {
      core::ByteReader in(header, sizeof header);
      const std::uint32_t type = in.U32();
      if (type == kSoundFileOutputFormat) result = ReadOutputFormat(file);
      if (type == kSoundFileBank) result = ReadBank(file);
    }
  }
  io.Close(request);
  request->file = nullptr;
  return result;
}

std::int32_t SoundDevice::ReadOutputFormat(const SoundFile& file) {
  std::uint8_t bytes[kOutputFormatRecordBytes];
  OutputFormatRecord record;
  if (!file.ReadAt(kSoundFileHeaderBytes, bytes, sizeof bytes)) {
    platform::LogF("tympan: %s: the output-format record is cut short", file.name().c_str());
    return -1;
  }
  core::ByteReader in(bytes, sizeof bytes);
  // The result needs no test, because bytes holds all 72 bytes of the record.
  record.Read(in);
  return ApplyOutputFormat(record, file.name());
}

// Refusals up to the output_ test change nothing. Past that point the banks and renderers are
// gone, so a format the output rejects leaves the device without renderers until a later call
// succeeds.
std::int32_t SoundDevice::ApplyOutputFormat(const OutputFormatRecord& record, const std::string& source) {
  if (!UsableOutput(record)) {
    platform::LogF("tympan: %s: unusable output format (%u channels, %u bits, %u Hz)", source.c_str(), record.channels,
                   record.bits, record.rate);
    return -1;
  }
  if (!output_) return -1;
  // Voices of the old renderers end before their renderers and samples go.
  StopRendererVoices();
  UnloadBanks(0);
  ReleaseRenderers();
  // CreateRenderers writes hardware maxima only when free hardware buffers are reported, so those
  // of the previous output have to be cleared here.
  ResetBudgets();

  // Must follow ReleaseRenderers, which sets the flag to false.
  primary_buffer_ = true;
  platform::WaveFormat format;
  output_->GetFormat(&format);
  format.format_tag = platform::kWaveFormatPcm;
  format.extra.clear();
  format.channels = record.channels;
  format.samples_per_sec = record.rate;
  format.bits_per_sample = record.bits;
  // For 16-bit stereo at 22050 Hz this is 4 bytes a frame, and the next line gives 2 x 2 x 22050 =
  // 88200 bytes a second.
  format.block_align = static_cast<std::uint16_t>(record.channels * record.bits / 8);
  format.avg_bytes_per_sec = record.bits / 8u * record.channels * record.rate;
  if (output_->SetFormat(format) != platform::kSoundOk) {
    platform::LogF("tympan: %s: the output does not open as %u channels, %u bits, %u Hz", source.c_str(),
                   record.channels, record.bits, record.rate);
    return -1;
  }
  output_format = format;
  primary_description.format = format;
  // A record can only add flags; those from Init or from an earlier record stay set.
  if (record.flags & 0x02) device_flags |= kDeviceHardware;
  if (record.flags & 0x10) device_flags |= kDevice3D;
  const std::int32_t result = CreateRenderers(device_flags, output_format);
  for (std::uint32_t level = 0; level < kBankLevels; ++level) ReleaseTable(level);
  // LoadBankSet compares with this value. If the old set stayed, it would skip levels whose tables
  // are now empty.
  current_set = kNoBankSet;
  return result;
}

std::int32_t SoundDevice::ReadBank(const SoundFile& file) {
  if (!file.Contains(0, kFirstChunkOffset)) {
    platform::LogF("tympan: %s: the bank header is cut short", file.name().c_str());
    return -1;
  }
  // Remembers which levels were filled earlier, so that a failing chunk reader takes back only
  // tables added by this bank.
  const std::uint32_t tables_before = levels_read_;
  std::uint64_t offset = kFirstChunkOffset;
  for (;;) {
    std::uint8_t header[kChunkHeaderBytes];
    // Having too few bytes left for a chunk header is the normal end of the walk, not an error.
    if (!file.ReadAt(offset, header, sizeof header)) return 0;
    core::ByteReader in(header, sizeof header);
    const std::uint32_t type = in.U32();
    // The sum is made in 64 bits, as an end word near the 32-bit limit would wrap when 44 is
    // added. An end word of 100 puts the next chunk at 144.
    const std::uint64_t next = std::uint64_t{in.U32()} + kChunkEndBias;
    const ChunkReader reader = type < kChunkTypes ? chunk_readers[type] : nullptr;
    if (!reader) {
      // A chunk nobody reads is not skipped: its next 8 bytes are the next header.
      offset += kChunkHeaderBytes;
      continue;
    }
    // Requiring next to lie past this header also makes offset grow on every pass, so the walk
    // must end.
    if (next <= offset + kChunkHeaderBytes || next > file.size()) {
      platform::LogF("tympan: %s: chunk at %llu ends at %llu, outside the file", file.name().c_str(),
                     static_cast<unsigned long long>(offset), static_cast<unsigned long long>(next));
      return -1;
    }
    if (reader(*this, file, offset, next) != 0) {
      // A rejected bank leaves none of its tables behind.
      for (std::uint32_t level = 0; level < kBankLevels; ++level)
        if ((levels_read_ & ~tables_before) & (1u << level)) ReleaseTable(level);
      return -1;
    }
    offset = next;
  }
}

std::int32_t SoundDevice::ReadSampleChunk(SoundDevice& device, const SoundFile& file, std::uint64_t chunk_offset,
                                          std::uint64_t next_chunk) {
  const char* name = file.name().c_str();
  // For a first chunk at 44 and descriptor 1 this is 44 + 8 + 16 = 68.
  const std::uint64_t at =
      chunk_offset + kChunkHeaderBytes + std::uint64_t{device.descriptor_index} * kSampleDescriptorBytes;
  std::uint8_t bytes[kSampleDescriptorBytes];
  if (at + kSampleDescriptorBytes > next_chunk || !file.ReadAt(at, bytes, sizeof bytes)) {
    platform::LogF("tympan: %s: the sample descriptor lies outside its chunk", name);
    return -1;
  }
  core::ByteReader in(bytes, sizeof bytes);
  SampleDescriptor descriptor;
  descriptor.Read(in);
  // The level serves as a shift count and an array index below, so it is checked first.
  if (descriptor.level >= kBankLevels) {
    platform::LogF("tympan: %s: sample table for level %u", name, descriptor.level);
    return -1;
  }
  const std::uint32_t level = descriptor.level;
  if (device.levels_read_ & (1u << level)) {
    platform::LogF("tympan: %s: a second sample table for level %u", name, level);
    return -1;
  }
  // The division drops a partial record at the end: 120 table bytes give 2 records, or 112 bytes.
  const std::uint64_t records = descriptor.table_bytes / kSampleRecordBytes;
  const std::uint64_t table_bytes = records * kSampleRecordBytes;
  // Tested before the vectors are sized, so a wrong size word cannot ask for a table longer than
  // the file. The offset counts from the start of the file, and the table need not lie inside the
  // chunk.
  if (!file.Contains(descriptor.table_offset, table_bytes)) {
    platform::LogF("tympan: %s: the sample table lies outside the file", name);
    return -1;
  }
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(table_bytes));
  if (!file.ReadAt(descriptor.table_offset, raw.data(), raw.size())) return -1;

  std::vector<Sample> table(static_cast<std::size_t>(records));
  // The table stays local until the end, so a refusal only has to release the buffers made so far.
  auto reject = [&](const char* why, std::size_t index) {
    platform::LogF("tympan: %s: sample %zu: %s", name, index, why);
    for (Sample& sample : table)
      if (sample.buffer) sample.buffer->Release();
    return -1;
  };
  // The records first: every resident sample's data must lie inside the file.
  std::vector<SampleRecordFile> files(table.size());
  core::ByteReader records_in(raw.data(), raw.size());
  // With these starting values a table without resident samples leaves last below first, so
  // together is false and no block is allocated.
  std::uint64_t first = file.size(), last = 0, resident_bytes = 0;
  std::size_t first_index = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    SampleRecordFile& record = files[i];
    record.Read(records_in);
    record.ToSample(table[i]);
    if (table[i].not_resident) continue;
    if (!file.Contains(record.data_offset, record.data_size)) return reject("its data lies outside the file", i);
    if (record.data_offset < first) {
      first = record.data_offset;
      first_index = i;
    }
    last = std::max<std::uint64_t>(last, std::uint64_t{record.data_offset} + record.data_size);
    resident_bytes += record.data_size;
  }
  // The data is read straight into the memory the buffers play from: where the
  // samples lie together (as a bank tool writes them), one read into one block they
  // share; else one block per sample, so a sparse file costs no memory for its gaps.
  std::shared_ptr<std::uint8_t[]> block;
  // The span may exceed the samples' own bytes by an eighth: 8000 bytes spread over 9000 are read
  // together, over 9001 separately.
  const bool together = last > first && last - first <= resident_bytes + resident_bytes / 8;
  if (together) {
    block = std::make_shared_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(last - first));
    if (!file.ReadAt(first, block.get(), last - first)) return reject("its data cannot be read", first_index);
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    const SampleRecordFile& record = files[i];
    Sample& sample = table[i];
    if (sample.not_resident) continue;
    std::shared_ptr<std::uint8_t[]> bytes;
    if (together) {
      // This pointer shares ownership of the whole block but points at one sample: with first at
      // 1000, data at 1600 starts 600 bytes in. The block is freed when the last such pointer
      // goes.
      bytes = std::shared_ptr<std::uint8_t[]>(block, block.get() + (record.data_offset - first));
    } else if (record.data_size > 0) {
      bytes = std::make_shared_for_overwrite<std::uint8_t[]>(record.data_size);
      if (!file.ReadAt(record.data_offset, bytes.get(), record.data_size)) return reject("its data cannot be read", i);
    }
    platform::SoundBuffer* buffer = nullptr;
    if (device.output_->CreateSoundBuffer({kBankBufferFlags, record.data_size, record.format}, &buffer,
                                          std::move(bytes)) != platform::kSoundOk) {
      platform::LogF(
          "tympan: %s: sample %zu is not playable (format %u, %u channels, %u bits, %u Hz, %u bytes); "
          "it stays unloaded",
          name, i, record.format.format_tag, record.format.channels, record.format.bits_per_sample,
          record.format.samples_per_sec, record.data_size);
      // Only this sample is given up. It keeps its place in the table because FindSample goes by
      // position, and removing it would shift the ids after it.
      sample.not_resident = 1;
      continue;
    }
    sample.buffer = buffer;
    platform::SoundBufferCaps buffer_caps;
    buffer->GetCaps(&buffer_caps);
    // Points into the buffer's own memory, so it must not be used once the buffer has been
    // released.
    sample.data = (buffer_caps.flags & platform::kBufferLocSoftware) ? buffer->Data().data() : nullptr;
  }
  // The device's tables change only now, after every record has been handled. ReleaseTable clears
  // the level's bit, so it has to run before the bit is set.
  device.ReleaseTable(level);
  device.sample_tables[level] = std::move(table);
  device.sample_counts[level] = static_cast<std::uint32_t>(records);
  device.levels_read_ |= 1u << level;
  return 0;
}

}  // namespace tympan
