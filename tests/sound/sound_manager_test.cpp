// The sound manager with a manual timer on the capture sink: sets found in
// the data folders, its error codes, and a timer that keeps the ticks going.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/data_files.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/timer_wheel.h"
#include "platform/log.h"
#include "platform/sound/audio_sink.h"
#include "platform/sound/wave_file_writer.h"
#include "recording_components.h"
#include "sound/crowd_clips.h"
#include "sound/music_player.h"
#include "sound/rink_ambience.h"
#include "sound/sound_components.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"
#include "tymbank/sound_bank.h"
#include "tympan/anc_file.h"
#include "tympan/clip_player.h"
#include "tympan/effect_player.h"
#include "tympan/io_service.h"
#include "tympan/sound_device.h"
#include "tympan/sound_mixer.h"
#include "tympan/sound_voice.h"
#include "tympan/voice_renderer.h"

namespace sound {
namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes a sound set (qsgio.wap and the level-0 bank of set 0xFFFFFF) of n
// 100 ms tones into a folder; extra samples replace those of their ids.
void WriteSet(const fs::path& dir, std::uint32_t n, const std::vector<tymbank::SampleSpec>& extra = {}) {
  WriteBytes(dir / "qsgio.wap", tymbank::BuildOutputFormatFile(tympan::OutputFormatRecord{}));
  tymbank::LevelSpec level{0, {}};
  std::vector<tymbank::SampleData> data;
  std::string error;
  for (std::uint32_t id = 0; id < n; ++id) {
    tymbank::SampleSpec spec;
    spec.id = id;
    spec.kind = tymbank::SourceKind::kTone;
    spec.hz = 300 + 10 * id;
    spec.ms = 100;
    for (const tymbank::SampleSpec& e : extra)
      if (e.id == id) spec = e;
    level.samples.push_back(spec);
    data.emplace_back();
    tymbank::MakeSampleData(spec, 22050, "test", &data.back(), &error);
  }
  WriteBytes(dir / tympan::SoundDevice::BankFileName(kDefaultBankSet, 0), tymbank::BuildBankFile(level, data));
  // Speech comes with the arena set: its three archives, empty, beside the sets.
  std::vector<std::uint8_t> empty;
  tympan::anc::Build(false, {}, {}, &empty, &error);
  for (const char* archive : {"qsann0.anc", "qsann1.anc", "qscom0.anc"}) WriteBytes(dir.parent_path() / archive, empty);
}

// The data roots, the file system, the timer wheel, the game options and the
// core ticks are the test's own and are restored afterwards.
class Manager : public ::testing::Test {
 protected:
  void SetUp() override {
    startup_ = core::DataFileLocator::StartupDir();
    data_root_ = core::DataFileLocator::DataRoot();
    core::DataFileLocator::RecordStartup(scratch_.str(), "");
    previous_backend_ = core::SelectedFileBackend();
    core::InitFileSystem();
    core::InitCoreLibrary();
    core::InitTimerNodePool(40);
    core::g_SoundTimerWheel.Init();
    previous_setup_ = core::g_GameSetup;
    core::g_GameSetup = &setup_;
    ticks_ = core::g_CoreTicks.load();
  }
  void TearDown() override {
    ShutdownSoundManager();
    SetSoundActive(true);
    core::g_CoreTicks = ticks_;
    core::g_GameSetup = previous_setup_;
    core::DestroyTimerNodePool();
    core::DestroyCoreHeap();
    if (previous_backend_) {
      core::InitFileSystem(previous_backend_);
    } else {
      core::ShutdownFileSystem();
    }
    core::DataFileLocator::RecordStartup(startup_, data_root_);
  }
  static SoundManagerOptions Capture() {
    SoundManagerOptions options;
    options.sink = SoundSinkKind::kCapture;
    options.timer = SoundTimerKind::kManual;
    return options;
  }
  static std::size_t Playing() {
    std::lock_guard guard(g_SoundDevice->general_renderer->lock);
    return g_SoundDevice->general_renderer->voices.Count();
  }

  support::ScratchDir scratch_;
  // The game's speech cache goes into the test's folder.
  support::ScopedEnv cache_home_{"XDG_CACHE_HOME", (scratch_ / "cache").c_str()};
  core::GameSetup setup_;

 private:
  std::string startup_, data_root_;
  core::FileBackend* previous_backend_ = nullptr;
  core::GameSetup* previous_setup_ = nullptr;
  std::uint32_t ticks_ = 0;
};

int CountStep(core::TimerNode* node) {
  ++*reinterpret_cast<int*>(node->arg1);
  return 1;
}

// Without a device the ticks and the sound wheel keep going, and every sound
// event answers -1.
TEST_F(Manager, TicksRunWithoutADevice) {
  SoundManagerOptions options = Capture();
  options.no_device = true;
  EXPECT_EQ(InitSoundManager(options), -1);
  EXPECT_EQ(g_SoundError.load(), kSoundNoDevice);
  int steps = 0;
  core::g_SoundTimerWheel.ScheduleArg(&CountStep, 1, reinterpret_cast<uintptr_t>(&steps));
  const std::uint32_t before = core::g_CoreTicks.load();
  for (int i = 0; i < 3; ++i) SoundTimerTick();
  EXPECT_EQ(core::g_CoreTicks.load(), before + 3);
  EXPECT_GE(steps, 2);
  EXPECT_EQ(DispatchSoundEvent(51, 2), -1);
  EXPECT_EQ(g_SoundSetKind.load(), kNoSoundSet);

  SetSoundActive(false);
  SoundTimerTick();
  EXPECT_EQ(core::g_CoreTicks.load(), before + 3) << "an inactive window freezes the ticks";
}

// The sets are found under differently cased folder names, load, and play.
TEST_F(Manager, SetsLoadFromTheDataFoldersAndPlay) {
  WriteSet(scratch_ / "Sound" / "FETYM", 21);
  WriteSet(scratch_ / "Sound" / "Arena22KLtym", 100);
  ASSERT_EQ(InitSoundManager(Capture()), 0);
  ASSERT_EQ(DispatchSoundEvent(51, 1), 0);
  EXPECT_EQ(g_SoundSetKind.load(), kFrontEndSet);
  EXPECT_EQ(g_SoundSetReady.load(), 1u);
  EXPECT_EQ(g_SoundError.load(), kSoundOk);
  ASSERT_EQ(DispatchSoundEvent(87, 1), 0);  // front-end effect 2
  SoundTimerTick();
  EXPECT_EQ(Playing(), 1u);
  const std::vector<std::uint8_t> pcm = SoundCaptureSink()->Render(353);
  EXPECT_TRUE(std::any_of(pcm.begin(), pcm.end(), [](std::uint8_t b) { return b != 0; })) << "it sounds";

  ASSERT_EQ(DispatchSoundEvent(51, 2), 0);
  EXPECT_EQ(g_SoundSetKind.load(), kArenaSet);
  EXPECT_EQ(Playing(), 0u) << "the front end's effect ended with its set";
  EXPECT_NE(g_SoundDevice->FindSample(99), nullptr);
  EXPECT_EQ(DispatchSoundEvent(87, 1), 0);
  SoundTimerTick();
  EXPECT_EQ(Playing(), 0u) << "menu effects play only with the front-end set";
  EXPECT_EQ(DispatchSoundEvent(121), 0);
  SoundTimerTick();
  EXPECT_EQ(Playing(), 1u);
  EXPECT_EQ(DispatchSoundEvent(52), 0);
  EXPECT_EQ(g_SoundSetReady.load(), 0u);
  EXPECT_EQ(Playing(), 0u);
}

// The sound ids and volumes of the voices playing now, then every effect stopped.
std::vector<std::pair<std::uint32_t, std::uint32_t>> TakeSounding() {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  SoundTimerTick();
  {
    std::lock_guard guard(g_SoundDevice->general_renderer->lock);
    for (tympan::VoiceNode* n = g_SoundDevice->general_renderer->voices.head(); n; n = n->next)
      for (std::uint32_t id = 0; id < 100; ++id)
        if (n->voice->sample && n->voice->sample == g_SoundDevice->FindSample(id))
          out.emplace_back(id, n->voice->volume);
  }
  tympan::EffectPlayer::StopLevels(0, g_lpEffectPlr);
  if (g_lpMenuLoop) g_lpMenuLoop->Stop();
  SoundTimerTick();
  return out;
}

// Which effect ids the rows play, and how loud: the menu table with the front-end set
// (sub-codes outside it play nothing), nothing of it with the arena set, and the
// arena rows' volumes.
TEST_F(Manager, EffectRowsPlayTheirIdsAtTheirVolumes) {
  using Sounds = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  WriteSet(scratch_ / "sound" / "fetym", 21);
  WriteSet(scratch_ / "sound" / "arena22kLtym", 100);
  setup_.fe_fx_volume = 40000;
  setup_.arena_fx_volume = 25600;
  ASSERT_EQ(InitSoundManager(Capture()), 0);
  ASSERT_EQ(DispatchSoundEvent(51, 1), 0);
  for (std::uint32_t sub_code : {14u, 21u, 0xFFFFFFFFu}) {
    DispatchSoundEvent(87, sub_code);
    EXPECT_EQ(TakeSounding(), Sounds{}) << sub_code;
  }
  DispatchSoundEvent(87, 16u);
  EXPECT_EQ(TakeSounding(), (Sounds{{1, 40000}}));
  DispatchSoundEvent(87, 8u);  // the looping voice, twice as loud (at most full volume)
  EXPECT_EQ(TakeSounding(), (Sounds{{10, 65535}}));

  ASSERT_EQ(DispatchSoundEvent(51, 2), 0);
  for (std::uint32_t sub_code = 0; sub_code <= 20; ++sub_code) DispatchSoundEvent(87, sub_code);
  EXPECT_EQ(TakeSounding(), Sounds{});
  DispatchSoundEvent(126, 0u, 32768);  // effects volume x p2 / 65536
  EXPECT_EQ(TakeSounding(), (Sounds{{9, 12800}}));
  core::GameEvent board;
  board.type = core::kEvtPuckBoardsLow;
  board.value = 100;  // loudness x (effects volume / 256)
  DispatchSoundEvent(131, SoundArg(&board), board.type);
  EXPECT_EQ(TakeSounding(), (Sounds{{12, 10000}}));
  board.value = 1000;
  DispatchSoundEvent(131, SoundArg(&board), board.type);
  EXPECT_EQ(TakeSounding(), (Sounds{{12, 65535}}));
  core::GameEvent impact;
  impact.type = core::kEvtPlayerImpact;
  impact.team = 1;  // parameter 1: no impact sound
  impact.value = 100;
  DispatchSoundEvent(127, SoundArg(&impact), impact.type);
  EXPECT_EQ(TakeSounding(), Sounds{});
  core::EventPayload<core::SaveEvent> payload;
  payload.Set(core::SaveEvent::kSaveKind, 5);
  core::GameEvent save;
  save.type = core::kEvtSave;
  save.payload = payload.data();
  DispatchSoundEvent(139, SoundArg(&save), save.type);
  EXPECT_EQ(TakeSounding(), (Sounds{{39, 25600}}));
  setup_.arena_fx_on = 0;
  DispatchSoundEvent(139, SoundArg(&save), save.type);
  EXPECT_EQ(TakeSounding(), Sounds{});
}

// A cheer within 20 ticks of the last plays the quick cheer, a later one one of the two
// long cheers; each cheer, heard or not, restarts the window.
TEST_F(Manager, CheersWithinTwentyTicksOfTheLastAreQuick) {
  using Sounds = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  WriteSet(scratch_ / "sound" / "arena22kLtym", 100);
  setup_.arena_fx_volume = 25600;
  ASSERT_EQ(InitSoundManager(Capture()), 0);
  ASSERT_EQ(DispatchSoundEvent(51, 2), 0);
  const std::uint32_t saved_cheer = g_LastCheerTick;
  struct Step {
    std::uint32_t tick;
    bool fx_on, quick;
  };
  const Step steps[] = {{1000, true, false}, {1019, true, true},  {1039, true, false},
                        {1040, true, true},  {1055, false, false}, {1070, true, true}};
  g_LastCheerTick = 0;
  for (const Step& step : steps) {
    core::g_CoreTicks = step.tick;
    setup_.arena_fx_on = step.fx_on ? 1 : 0;
    DispatchSoundEvent(152);
    const Sounds heard = TakeSounding();
    if (!step.fx_on) {
      EXPECT_EQ(heard, Sounds{}) << step.tick;
    } else if (step.quick) {
      EXPECT_EQ(heard, (Sounds{{31, 25600}})) << step.tick;
    } else {
      EXPECT_EQ(heard.size(), 1u) << step.tick;
      EXPECT_TRUE(!heard.empty() && (heard[0].first == 32 || heard[0].first == 33)) << step.tick;
    }
    EXPECT_EQ(g_LastCheerTick, step.tick);
  }
  g_LastCheerTick = saved_cheer;
}

TEST_F(Manager, MissingSetFilesGiveTheirErrors) {
  struct Row {
    const char* what;
    bool output_file;
    bool bank;
    std::uint8_t error;
  };
  for (const Row& row :
       {Row{"no qsgio.wap", false, true, kSoundSetFileFailed}, Row{"no bank", true, false, kSoundBanksFailed}}) {
    SCOPED_TRACE(row.what);
    fs::remove_all(scratch_ / "sound");
    WriteSet(scratch_ / "sound" / "fetym", 3);
    if (!row.output_file) fs::remove(scratch_ / "sound" / "fetym" / "qsgio.wap");
    if (!row.bank) fs::remove(scratch_ / "sound" / "fetym" / "K0ffffff.tym");
    ASSERT_EQ(InitSoundManager(Capture()), 0);
    EXPECT_EQ(DispatchSoundEvent(51, 1), 0);
    EXPECT_EQ(g_SoundError.load(), row.error);
    EXPECT_EQ(DispatchSoundEvent(87, 1), -1) << "sound is off from then on";
    ShutdownSoundManager();
  }
}

// Shutdown while the periodic timer's tick waits for the lock completes.
TEST_F(Manager, ShutdownWhileATickWaitsForTheLock) {
  SoundManagerOptions options = Capture();
  options.timer = SoundTimerKind::kPeriodic;
  ASSERT_EQ(InitSoundManager(options), 0);
  {
    std::lock_guard lock(core::g_SoundLock);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // a tick is now waiting
  }
  ShutdownSoundManager();
  EXPECT_EQ(g_SoundTimerId.load(), 0u);
}

using Rink = Manager;

// The rink's clips are counted in sixtieths of a second by their frames (a stereo
// clip is not twice as long), and the ambience runs on the main timer wheel: it
// starts once, fades in, keeps a clip picked twice in a row, overlaps a new clip
// with the old for 20 ticks, and stops with nothing left playing.
TEST_F(Rink, ClipsOverlapOnTheTimerWheel) {
  std::vector<std::uint8_t> stereo(22050 * 4, 0x11);
  ASSERT_TRUE(platform::WriteWaveFile((scratch_ / "stereo.wav").string(), platform::PcmFormat(22050, 2, 16), stereo));
  std::vector<tymbank::SampleSpec> extra;
  for (std::uint32_t id : {16u, 17u, 18u}) {
    tymbank::SampleSpec spec;
    spec.id = id;
    spec.kind = tymbank::SourceKind::kNoise;
    spec.ms = 1000;
    spec.loop = true;
    extra.push_back(spec);
  }
  tymbank::SampleSpec wav;
  wav.id = 19;
  wav.kind = tymbank::SourceKind::kWav;
  wav.wav = "stereo.wav";
  extra.push_back(wav);
  WriteSet(scratch_ / "sound" / "arena22kLtym", 20, extra);
  setup_.arena_fx_volume = 32000;
  setup_.arena_fx_on = 1;
  core::g_MainTimerWheel.Init(core::g_CoreTicks.load() + 1);
  ASSERT_EQ(InitSoundManager(Capture()), 0);
  ASSERT_EQ(DispatchSoundEvent(51, 2), 0);
  EXPECT_EQ(ClipTicks(16), 60u);
  EXPECT_EQ(ClipTicks(19), 60u);
  EXPECT_EQ(ClipTicks(5), 6u);
  EXPECT_EQ(ClipTicks(500), 0u);
  auto* rink = dynamic_cast<BankRinkAmbience*>(pRink);
  ASSERT_NE(rink, nullptr);
  auto run = [](int ticks) {
    for (int i = 0; i < ticks; ++i) {
      SoundTimerTick();
      core::g_MainTimerWheel.Advance(core::g_CoreTicks.load());
      SoundCaptureSink()->Render(353);
    }
  };

  DispatchSoundEvent(63);  // the match presentation starts
  ASSERT_TRUE(rink->running());
  tympan::BankVoice* first = rink->current();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(rink->last_clip(), 16u) << "mode 0 plays the first clip";
  DispatchSoundEvent(63);
  EXPECT_EQ(rink->current(), first) << "a second start changes nothing";
  run(60);
  EXPECT_EQ(first->volume, 1000u) << "faded in to the effects volume / 32 over a second";
  const platform::OutputMeter heard = g_SoundDevice->output()->Meter();
  EXPECT_GT(heard.peak[0], 0);
  run(240);  // the next pick, at 4 x 60 ticks, is clip 16 again: kept, and looked at again 60 ticks later
  EXPECT_EQ(rink->current(), first);
  EXPECT_EQ(rink->old(), nullptr);

  rink->SetMode(2);  // the second or third clip
  run(1);
  ASSERT_NE(rink->current(), first);
  EXPECT_EQ(rink->old(), first) << "the old clip plays on under the new one";
  EXPECT_TRUE(rink->last_clip() == 17u || rink->last_clip() == 18u) << rink->last_clip();
  EXPECT_EQ(rink->current()->volume, 1000u);
  run(19);
  EXPECT_EQ(rink->old(), first);
  run(2);  // a task scheduled from a running task counts from the wheel's next tick
  EXPECT_EQ(rink->old(), nullptr) << "the old clip goes 20 ticks after the new one starts";

  DispatchSoundEvent(64);  // the presentation ends
  EXPECT_FALSE(rink->running());
  EXPECT_EQ(rink->current(), nullptr);
  run(1);
  EXPECT_EQ(Playing(), 0u);
  ASSERT_EQ(DispatchSoundEvent(52), 0);
  EXPECT_EQ(pRink, nullptr);
  core::g_MainTimerWheel.Init();
}

using ArenaEffects = Manager;

// Contact events of type 66 alternate two effects, starting with 72; the one
// fireworks voice plays an explosion, and a second while it still sounds is
// silent; both go with the arena set.
TEST_F(ArenaEffects, ContactsAlternateAndFireworksWaitForTheirVoice) {
  tymbank::SampleSpec bang;
  bang.id = 51;
  bang.kind = tymbank::SourceKind::kNoise;
  bang.ms = 1000;
  WriteSet(scratch_ / "sound" / "arena22kLtym", 80, {bang});
  setup_.arena_fx_on = 1;
  setup_.arena_fx_volume = 30000;
  ASSERT_EQ(InitSoundManager(Capture()), 0);
  ASSERT_EQ(DispatchSoundEvent(51, 2), 0);
  const auto effects = [] {
    std::vector<const tympan::Sample*> samples;
    for (tympan::VoiceNode* node = g_lpEffectPlr->voices.head(); node; node = node->next)
      samples.push_back(node->voice->sample);
    return samples;
  };
  core::GameEvent contact;
  contact.type = 66;
  DispatchSoundEvent(184, SoundArg(&contact));
  DispatchSoundEvent(184, SoundArg(&contact));
  DispatchSoundEvent(184, SoundArg(&contact));
  EXPECT_EQ(effects(), (std::vector<const tympan::Sample*>{g_SoundDevice->FindSample(72), g_SoundDevice->FindSample(67),
                                                            g_SoundDevice->FindSample(72)}));
  ASSERT_NE(pExplodeVoices, nullptr);
  const std::size_t before = Playing();
  DispatchSoundEvent(169);
  SoundTimerTick();
  EXPECT_EQ(Playing(), before + 1);
  EXPECT_FALSE(pExplodeVoices->PlayNext()) << "the one voice still sounds";
  DispatchSoundEvent(169);
  SoundTimerTick();
  EXPECT_EQ(Playing(), before + 1);
  ASSERT_EQ(DispatchSoundEvent(52), 0);
  EXPECT_EQ(pExplodeVoices, nullptr);
}

using CrowdClipsTest = Manager;

// A crowd clip fades in to exactly its volume (the first step of a 150-tick fade
// would pass it), fades out at its duration and is released 70 ticks later; a
// clip that fails to load frees the player for the next one.
TEST_F(CrowdClipsTest, FadeInEndsAtItsTargetAndAFailedLoadFreesThePlayer) {
  WriteSet(scratch_ / "sound" / "arena22kLtym", 20);
  std::vector<std::uint8_t> pcm(22050 * 2 * 2, 0x10);
  fs::create_directories(scratch_ / "sound" / "crowd");
  ASSERT_TRUE(platform::WriteWaveFile((scratch_ / "sound" / "crowd" / "refclp01.wav").string(),
                                      platform::PcmFormat(22050, 1, 16), pcm));
  core::g_MainTimerWheel.Init(core::g_CoreTicks.load() + 1);
  ASSERT_EQ(InitSoundManager(Capture()), 0);
  ASSERT_EQ(DispatchSoundEvent(51, 2), 0);
  auto* clips = dynamic_cast<CrowdClips*>(pCrowdClips);
  ASSERT_NE(clips, nullptr);
  EXPECT_EQ(g_CrowdGroupIndex, 3u);
  const auto run = [](int ticks) {
    for (int i = 0; i < ticks; ++i) {
      SoundTimerTick();
      core::g_MainTimerWheel.Advance(core::g_CoreTicks.load());
    }
  };
  const auto loaded = [] {
    std::lock_guard lock(core::g_SoundLock);
    g_IoService->Flush();
  };

  clips->Play(1, 30000, 150, 200, 1);
  loaded();
  ASSERT_NE(clips->clip(), nullptr);
  EXPECT_EQ(clips->clip()->volume, 0);
  std::uint16_t loudest = 0;
  for (int i = 0; i < 40; ++i) {
    run(1);
    loudest = std::max(loudest, clips->clip()->volume);
  }
  EXPECT_EQ(loudest, 30000);
  EXPECT_EQ(clips->clip()->volume, 30000);
  run(170);  // the duration: a fade out, and the release 70 ticks later
  EXPECT_EQ(clips->state(), 0xFF);
  run(71);
  EXPECT_EQ(clips->state(), 0);
  EXPECT_EQ(clips->clip(), nullptr);

  {
    // The failing load reports under the sound lock: held here, the file thread cannot
    // have freed the player before it is looked at.
    std::lock_guard lock(core::g_SoundLock);
    clips->Play(2, 30000, 150, 0, 1);  // refclp02.wav is missing
    EXPECT_EQ(clips->state(), 1);
  }
  loaded();
  EXPECT_EQ(clips->state(), 0) << "a failed load frees the player";
  EXPECT_EQ(clips->clip(), nullptr);
  clips->Play(1, 20000, 0, 0, 1);
  loaded();
  ASSERT_NE(clips->clip(), nullptr);
  EXPECT_EQ(clips->clip()->volume, 20000);
  clips->Stop();
  EXPECT_EQ(clips->state(), 0);
  ASSERT_EQ(DispatchSoundEvent(52), 0);
  EXPECT_EQ(pCrowdClips, nullptr);
  core::g_MainTimerWheel.Init();
}

using Music = Manager;

// The front end's tracks are missing: with continue set each is asked for once,
// one after another, then the music goes idle with one log line (it neither
// claims to play nor retries for ever); idle music ignores a fade and only keeps
// a new volume.
TEST_F(Music, MissingTracksAreTriedOnceEachThenTheMusicGoesIdle) {
  WriteSet(scratch_ / "sound" / "fetym", 25);
  ASSERT_EQ(InitSoundManager(Capture()), 0);
  ASSERT_EQ(DispatchSoundEvent(51, 1), 0);
  auto* music = dynamic_cast<StreamMusicPlayer*>(g_lpMusicPlayer);
  ASSERT_NE(music, nullptr);
  platform::LogCapture log;
  music->Play(0, 0, true);
  for (int i = 0; i < 400 && music->IsPlaying(); ++i) {
    SoundTimerTick();
    std::lock_guard lock(core::g_SoundLock);
    g_IoService->Flush();
  }
  EXPECT_FALSE(music->IsPlaying());
  EXPECT_EQ(music->attempts(), 4u);
  EXPECT_EQ(log.CountContaining("none of the 4 music tracks"), 1);
  music->FadeOut(100);
  EXPECT_EQ(music->state(), 0);
  music->SetVolume(1234);
  EXPECT_EQ(music->volume(), 1234);
  ASSERT_EQ(DispatchSoundEvent(52), 0);
  EXPECT_EQ(g_lpMusicPlayer, nullptr);
}

// Speech has the first word, but only while the announcer speaks or is about to
// fade the music for its line: a line waiting for the music to end (a home goal's
// call) lets the goal's piece start.
TEST_F(Music, SpeechHoldsAPieceBackOnlyWhileItSpeaksOrIsDueToFadeIt) {
  WriteSet(scratch_ / "sound" / "fetym", 25);
  ASSERT_EQ(InitSoundManager(Capture()), 0);
  ASSERT_EQ(DispatchSoundEvent(51, 1), 0);
  auto* music = dynamic_cast<StreamMusicPlayer*>(g_lpMusicPlayer);
  ASSERT_NE(music, nullptr);
  sound_test::Log said;
  sound_test::RecordingAnnouncer announcer{said};
  AnnouncerSequencer* const saved = pAnnouncer;
  pAnnouncer = &announcer;
  const struct {
    bool idle, waits_for_music, starts;
  } rows[] = {{true, false, true}, {false, true, true}, {false, false, false}};
  for (const auto& row : rows) {
    announcer.idle = row.idle;
    announcer.waits_for_music = row.waits_for_music;
    const std::uint32_t before = music->attempts();
    music->Play(1, 0, false);
    EXPECT_EQ(music->attempts() - before, row.starts ? 1u : 0u) << row.idle << row.waits_for_music;
    music->Stop();
  }
  pAnnouncer = saved;
  ASSERT_EQ(DispatchSoundEvent(52), 0);
}

// soft_mixer asks for the software mixer: the next set load builds it, names it
// in the log and plays the set's effects through its output; 0 brings the voice
// controller back at the load after.
TEST_F(Manager, SoftMixerTakesEffectAtTheNextSetLoad) {
  WriteSet(scratch_ / "sound" / "fetym", 3);
  platform::LogCapture log;
  ASSERT_EQ(InitSoundManager(Capture()), 0);
  setup_.soft_mixer = 1;
  ASSERT_EQ(DispatchSoundEvent(51, 1), 0);
  EXPECT_NE(dynamic_cast<tympan::SoundMixer*>(g_SoundDevice->general_renderer), nullptr);
  EXPECT_EQ(log.CountContaining("the general renderer is the software mixer"), 1);
  {
    std::lock_guard lock(core::g_SoundLock);
    tympan::SoundVoice* voice = g_lpEffectPlr->CreateVoice(2);
    ASSERT_NE(voice, nullptr);
    g_lpEffectPlr->PlayVoice(voice);
  }
  int peak = 0;
  for (int tick = 0; tick < 10; ++tick) {
    SoundTimerTick();
    const std::vector<std::uint8_t> pcm = SoundCaptureSink()->Render(353);
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2)
      peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(pcm[i] | (pcm[i + 1] << 8)))));
  }
  EXPECT_GT(peak, 1000);
  setup_.soft_mixer = 0;
  ASSERT_EQ(DispatchSoundEvent(51, 1), 0);
  EXPECT_EQ(dynamic_cast<tympan::SoundMixer*>(g_SoundDevice->general_renderer), nullptr);
  EXPECT_EQ(log.CountContaining("the general renderer is the voice controller"), 1);
}

}  // namespace
}  // namespace sound
