// What the game's speech cache costs at the game start: the cache for two
// 30-player rosters of the default league built from the shipped name archive
// (BM_BuildGameCache), against reading the same phrases' bytes from that archive
// and writing as many bytes to a file (BM_CacheBaseline) in the same run.
// Goal: at most 3 times the baseline (it runs while the match loads).
// And what the speech player's tick costs with two busy voices
// (BM_SpeechServiceTwoVoices) against the voice controller's update over their
// clips (BM_VoiceUpdateTwoVoices). Goal: at most 1.
// Measured on a busy 8-core machine: the cache 15-17 ms against 7.5 ms (about
// 2.1 while the cache was synced to the disk, which it no longer is); the service
// 2.0-2.5 us against 2.2 us (0.9 to 1.15 from run to run: each new phrase costs a
// clip load request and a release).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ancpack/phrase_manifest.h"
#include "core/core_file.h"
#include "core/data_files.h"
#include "core/sound_lock.h"
#include "core/timer_wheel.h"
#include "platform/sound/audio_sink.h"
#include "tympan/clip_player.h"
#include "tympan/io_service.h"
#include "tympan/sound_device.h"
#include "tympan/vivedaz.h"
#include "tympan/voice_renderer.h"

namespace {

namespace fs = std::filesystem;

// The device on the capture sink, the file service and the clip manager over the data root.
struct Rig {
  Rig() {
    core::DataFileLocator::RecordStartup(GLACIER_DATA_DIR, "");
    core::InitFileSystem();
    device.Init(0, std::make_unique<platform::CaptureSink>());
    std::lock_guard lock(core::g_SoundLock);
    device.ApplyOutputFormat(tympan::OutputFormatRecord{}, "bench");
    io.Start(&core::g_SoundLock);
  }
  ~Rig() {
    io.Stop();
    std::lock_guard lock(core::g_SoundLock);
    clips.reset();
    device.Release();
  }
  tympan::SoundDevice device;
  tympan::IoService io;
  std::unique_ptr<tympan::ClipPlayerManager> clips = std::make_unique<tympan::ClipPlayerManager>(device, io);
  fs::path folder = fs::temp_directory_path() / "glacier_speech_bench";
};

// The phrases of 60 players of the default league (both sets) and of two teams.
std::vector<std::uint16_t> GameList() {
  ancpack::LeagueNames names;
  std::string error;
  ancpack::ReadLeagueNames(GLACIER_DATA_DIR, &names, &error);
  std::vector<std::uint16_t> list;
  for (std::size_t i = 0; i < names.players.size() && i < 60; ++i) {
    list.push_back(static_cast<std::uint16_t>(names.players[i].id));
    list.push_back(static_cast<std::uint16_t>(names.players[i].id + 2435));
  }
  for (const std::uint16_t base : {4871, 4919, 4967, 5015})
    for (const std::uint16_t team : {3, 7}) list.push_back(static_cast<std::uint16_t>(base + team));
  std::sort(list.begin(), list.end());
  return list;
}

void BM_BuildGameCache(benchmark::State& state) {
  Rig rig;
  fs::create_directories(rig.folder);
  const std::vector<std::uint16_t> list = GameList();
  const std::string names[] = {"sound/qsann0.anc"};
  const std::string extras[] = {"sound/qsann1.anc"};
  for (auto _ : state) {
    state.PauseTiming();
    tympan::Vivedaz speech(rig.clips.get());
    speech.LoadAnnouncerArchives(names);
    state.ResumeTiming();
    if (speech.BuildAnnouncerCache(extras, list, rig.folder.string()) != 0) state.SkipWithError("no cache");
  }
}
BENCHMARK(BM_BuildGameCache)->Unit(benchmark::kMillisecond);

void BM_CacheBaseline(benchmark::State& state) {
  Rig rig;
  fs::create_directories(rig.folder);
  const std::vector<std::uint16_t> list = GameList();
  tympan::Vivedaz speech(rig.clips.get());
  const std::string names[] = {"sound/qsann1.anc"};
  speech.LoadAnnouncerArchives(names);
  const tympan::AnnouncerArchive& archive = *speech.archives().front();
  std::vector<const tympan::AncEntry*> entries;
  std::size_t total = 0;
  for (const std::uint16_t id : list) {
    if (const tympan::AncEntry* entry = speech.FindPhrase(id, nullptr)) {
      entries.push_back(entry);
      total += entry->size;
    }
  }
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes(total);
    std::size_t at = 0;
    for (const tympan::AncEntry* entry : entries) {
      archive.backend->ReadAt(archive.file, entry->offset, bytes.data() + at, entry->size);
      at += entry->size;
    }
    std::ofstream((rig.folder / "baseline.bin").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}
BENCHMARK(BM_CacheBaseline)->Unit(benchmark::kMillisecond);

// Two voices speaking long lists of the shipped announcer's phrases.
struct Speaking {
  explicit Speaking(Rig& rig) : speech(rig.clips.get()) {
    const std::string names[] = {"sound/qsann0.anc"};
    speech.LoadAnnouncerArchives(names);
    for (int v = 0; v < 2; ++v) {
      voices[v] = speech.CreateVoice(0);
      slots[v].resize(200);
      for (std::size_t i = 0; i < slots[v].size(); ++i) {
        slots[v][i].id = static_cast<std::uint16_t>(6099 + (i + 37 * v) % 200);
        slots[v][i].next = i + 1 < slots[v].size() ? &slots[v][i + 1] : nullptr;
      }
      std::lock_guard lock(core::g_SoundLock);
      speech.PlayPhrases(&slots[v][0], voices[v]);
    }
  }
  // A voice that has spoken its list starts it again.
  void KeepBusy() {
    std::lock_guard lock(core::g_SoundLock);
    for (int v = 0; v < 2; ++v)
      if (!voices[v]->busy) {
        for (std::size_t i = 0; i < slots[v].size(); ++i)
          slots[v][i].next = i + 1 < slots[v].size() ? &slots[v][i + 1] : nullptr;
        speech.PlayPhrases(&slots[v][0], voices[v]);
      }
  }
  tympan::Vivedaz speech;
  tympan::SpeechVoice* voices[2] = {};
  std::vector<tympan::PhraseSlot> slots[2];
};

void BM_SpeechServiceTwoVoices(benchmark::State& state) {
  Rig rig;
  Speaking speaking(rig);
  for (auto _ : state) {
    {
      std::lock_guard lock(core::g_SoundLock);
      speaking.speech.Service();
    }
    state.PauseTiming();
    rig.io.Flush();
    {
      std::lock_guard lock(core::g_SoundLock);
      rig.device.general_renderer->Update();
    }
    speaking.KeepBusy();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SpeechServiceTwoVoices)->Iterations(20000);

void BM_VoiceUpdateTwoVoices(benchmark::State& state) {
  Rig rig;
  Speaking speaking(rig);
  for (auto _ : state) {
    {
      std::lock_guard lock(core::g_SoundLock);
      rig.device.general_renderer->Update();
    }
    state.PauseTiming();
    {
      std::lock_guard lock(core::g_SoundLock);
      speaking.speech.Service();
    }
    rig.io.Flush();
    speaking.KeepBusy();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VoiceUpdateTwoVoices)->Iterations(20000);

}  // namespace
