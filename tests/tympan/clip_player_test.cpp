// The clip player on the capture sink with a running file thread: clips loaded
// at once and in the background, played once or looping, released while their
// load is queued, failed loads reported, and a long IMA ADPCM clip streamed
// through its ring against libsndfile's decode, its pieces decoded on the file
// thread, and released while one is there.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <string>
#include <vector>

#include "stream_fixture.h"
#include "tympan/clip_player.h"
#include "tympan/sound_misses.h"

namespace tympan {
namespace {

using testing::Tone;

struct Owner {
  IoRequest request;
  std::vector<std::string> log;
  ClipVoice* loaded = nullptr;
};

void OwnerCallback(std::uint32_t status, IoRequest* request) {
  auto* owner = static_cast<Owner*>(request->user);
  owner->loaded = static_cast<ClipVoice*>(request->buffer);
  owner->log.push_back("status " + std::to_string(status) + (owner->loaded ? " clip" : " none"));
}

class ClipPlayer : public testing::StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    clips = std::make_unique<ClipPlayerManager>(device, io);
  }
  void TearDown() override {
    {
      std::lock_guard lock(core::g_SoundLock);
      clips.reset();
    }
    StreamTest::TearDown();
  }
  static void Ask(Owner& owner, const std::string& name, std::uint32_t mode) {
    owner.request.name = name;
    owner.request.mode = mode;
    owner.request.callback = &OwnerCallback;
    owner.request.user = &owner;
  }
  // Loads the file at once as a clip, which must stream, and plays it once; null when it does not.
  ClipVoice* PlayStreamed(const std::string& name) {
    Owner owner;
    Ask(owner, name, 0);
    ClipVoice* clip = nullptr;
    std::lock_guard lock(core::g_SoundLock);
    EXPECT_EQ(clips->CreateClip(&owner.request, &clip, 0), 0);
    if (!clip) return nullptr;
    EXPECT_EQ(clip->streaming, 1u);
    clips->PlayClip(clip, 0);
    return clip;
  }
  std::size_t Attached() {
    std::lock_guard guard(clips->lock);
    return clips->voices.Count();
  }

  std::unique_ptr<ClipPlayerManager> clips;
};

// A stereo clip (the output's format, full volume, centre) comes out sample for
// sample; played once it leaves nothing attached and ends; looping it is attached
// and plays on past its length.
TEST_F(ClipPlayer, PlaysOnceOrLoops) {
  const auto pcm = Tone(22050, 2, 16, 0.5);
  PutWave("clip.wav", pcm, platform::PcmFormat(22050, 2, 16));
  for (std::uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags ? "looping" : "once");
    out.clear();
    Owner owner;
    Ask(owner, "clip.wav", 0);
    ClipVoice* clip = nullptr;
    {
      std::lock_guard lock(core::g_SoundLock);
      ASSERT_EQ(clips->CreateClip(&owner.request, &clip, 0), 0);
      ASSERT_NE(clip, nullptr);
      EXPECT_EQ(clip->load_state, kClipReady);
      EXPECT_TRUE(owner.log.empty()) << "a load at once calls nobody back";
      clips->PlayClip(clip, flags);
    }
    EXPECT_EQ(Attached(), flags);
    for (int t = 0; t < 50; ++t) Tick({clips.get()});
    ASSERT_GE(out.size(), pcm.size());
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), out.begin()));
    const bool silent_after =
        std::all_of(out.begin() + static_cast<long>(pcm.size()), out.end(), [](std::uint8_t b) { return b == 0; });
    EXPECT_EQ(silent_after, flags == 0);
    EXPECT_EQ(clips->IsClipPlaying(clip), flags == 0 ? 0 : 1);
    std::lock_guard lock(core::g_SoundLock);
    clips->ReleaseClip(&clip);
    EXPECT_EQ(clip, nullptr);
    EXPECT_EQ(clips->held(), 0u);
    EXPECT_EQ(Attached(), 0u);
  }
}

// Released while its load waits on the file thread, a clip is dropped by that
// load unopened and unreported; a new clip made into the same pointer receives
// only its own file. A file that does not open is reported to its owner.
TEST_F(ClipPlayer, QueuedReleaseAndFailedLoads) {
  PutWave("old.wav", Tone(22050, 2, 16, 0.2), platform::PcmFormat(22050, 2, 16));
  const auto fresh = Tone(11025, 1, 16, 0.3);
  PutWave("new.wav", fresh, platform::PcmFormat(11025, 1, 16));
  Owner first, second;
  Ask(first, "old.wav", kClipLoadAsync);
  Ask(second, "new.wav", kClipLoadAsync);
  ClipVoice* clip = nullptr;
  {
    // Holding the lock keeps both loads waiting.
    std::lock_guard lock(core::g_SoundLock);
    ASSERT_EQ(clips->CreateClip(&first.request, &clip, 0), 0);
    EXPECT_EQ(clip->load_state, kClipLoading);
    clips->ReleaseClip(&clip);
    EXPECT_EQ(clip, nullptr) << "released at once, without waiting";
    ASSERT_EQ(clips->CreateClip(&second.request, &clip, 0), 0);
  }
  io.Flush();
  EXPECT_TRUE(first.log.empty());
  EXPECT_EQ(second.log, std::vector<std::string>{"status 0 clip"});
  EXPECT_EQ(second.loaded, clip);
  EXPECT_EQ(clip->format->samples_per_sec, 11025u);
  EXPECT_EQ(clip->data_size, fresh.size());
  EXPECT_TRUE(std::none_of(backend.calls.begin(), backend.calls.end(),
                           [](const std::string& c) { return c == "open old.wav"; }));
  EXPECT_EQ(clips->held(), 1u);

  const std::uint64_t clip_misses = SoundMisses().count[static_cast<std::size_t>(SoundMiss::kClip)];
  Owner missing;
  Ask(missing, "missing.wav", kClipLoadAsync);
  ClipVoice* lost = nullptr;
  {
    std::lock_guard lock(core::g_SoundLock);
    ASSERT_EQ(clips->CreateClip(&missing.request, &lost, 0), 0);
  }
  io.Flush();
  EXPECT_EQ(missing.log, std::vector<std::string>{"status 1 none"});
  EXPECT_EQ(clips->held(), 1u);
  Ask(missing, "missing.wav", 0);
  std::lock_guard lock(core::g_SoundLock);
  EXPECT_EQ(clips->CreateClip(&missing.request, &lost, 0), -1);
  EXPECT_EQ(lost, nullptr);
  EXPECT_EQ(SoundMisses().count[static_cast<std::size_t>(SoundMiss::kClip)] - clip_misses, 2u)
      << "both failed loads are the sound layer's misses";
  clips->ReleaseClip(&clip);
}

// ReleaseAll with loads still queued frees every clip (LSan watches the rest).
TEST_F(ClipPlayer, ReleaseAllFreesQueuedLoads) {
  PutWave("a.wav", Tone(22050, 1, 16, 0.1), platform::PcmFormat(22050, 1, 16));
  Owner owners[3];
  ClipVoice* held[3] = {};
  std::lock_guard lock(core::g_SoundLock);
  for (int i = 0; i < 3; ++i) {
    Ask(owners[i], "a.wav", i == 0 ? 0 : kClipLoadAsync);
    ASSERT_EQ(clips->CreateClip(&owners[i].request, &held[i], 0), 0);
  }
  clips->PlayClip(held[0], 1);
  clips->ReleaseAll();
  EXPECT_EQ(clips->held(), 0u);
  for (const Owner& o : owners) EXPECT_TRUE(o.log.empty());
}

// An IMA ADPCM clip longer than the converter's streaming limit plays through
// its ring: the output equals libsndfile's decode, then silence; then the clip
// stops and leaves the manager. Meanwhile a second clip of the format cannot
// have the format's conversion; once the first is released it can.
TEST_F(ClipPlayer, StreamedAdpcmClipPlaysLikeLibsndfile) {
  const std::string path = PutWave("long.wav", Tone(22050, 2, 16, 8.0), platform::PcmFormat(22050, 2, 16),
                                   platform::WaveEncoding::kImaAdpcm);
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<short> samples(static_cast<std::size_t>(info.frames) * info.channels);
  sf_readf_short(f, samples.data(), info.frames);
  sf_close(f);
  std::vector<std::uint8_t> reference;
  for (short s : samples) {
    reference.push_back(static_cast<std::uint8_t>(s & 0xFF));
    reference.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(s) >> 8) & 0xFF));
  }
  ClipVoice* clip = PlayStreamed("long.wav");
  ASSERT_NE(clip, nullptr);
  ASSERT_LT(clip->buffer_size, reference.size()) << "the clip must be longer than its ring";
  EXPECT_EQ(Attached(), 1u);
  // The format's one conversion is the playing clip's: a second streamed clip of the
  // same format does not load (a reported, counted miss) and the first plays on.
  PutWave("other.wav", Tone(22050, 2, 16, 8.0), platform::PcmFormat(22050, 2, 16), platform::WaveEncoding::kImaAdpcm);
  const std::uint64_t clip_misses = SoundMisses().count[static_cast<std::size_t>(SoundMiss::kClip)];
  Owner second;
  Ask(second, "other.wav", 0);
  ClipVoice* refused = nullptr;
  {
    std::lock_guard lock(core::g_SoundLock);
    EXPECT_EQ(clips->CreateClip(&second.request, &refused, 0), -1);
  }
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(SoundMisses().count[static_cast<std::size_t>(SoundMiss::kClip)] - clip_misses, 1u);
  EXPECT_EQ(Attached(), 1u);
  int ticks = 0;
  while (Attached() > 0 && ticks < 1000) {
    Tick({clips.get()});
    ++ticks;
  }
  EXPECT_EQ(Attached(), 0u);
  EXPECT_EQ(clip->streaming, 0u);
  EXPECT_EQ(clips->IsClipPlaying(clip), 0);
  ASSERT_GE(out.size(), reference.size());
  EXPECT_TRUE(std::equal(reference.begin(), reference.end(), out.begin()));
  EXPECT_TRUE(
      std::all_of(out.begin() + static_cast<long>(reference.size()), out.end(), [](std::uint8_t b) { return b == 0; }));
  std::lock_guard lock(core::g_SoundLock);
  clips->ReleaseClip(&clip);
  // Released, the first clip gives the conversion back to the next one.
  ASSERT_EQ(clips->CreateClip(&second.request, &refused, 0), 0);
  EXPECT_EQ(refused->streaming, 1u);
  clips->ReleaseClip(&refused);
}

// A streamed clip released while the file thread holds its next piece: the clip
// leaves its owner and the manager at once, is kept until the file thread has
// dropped the piece, and is then freed once (ASan and LSan watch). ReleaseAll
// reached two lock levels deep waits for the file thread with every level left.
TEST_F(ClipPlayer, ReleaseWithAPieceOnTheFileThread) {
  PutWave("long.wav", Tone(22050, 2, 16, 5.0), platform::PcmFormat(22050, 2, 16), platform::WaveEncoding::kImaAdpcm);
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "ReleaseAll at lock depth 2" : "ReleaseClip");
    ClipVoice* clip = PlayStreamed("long.wav");
    ASSERT_NE(clip, nullptr);
    // Ticks until one queues a piece; the lock it keeps holds the piece on the file thread.
    bool queued = false;
    for (int t = 0; t < 200 && !queued; ++t) {
      core::g_SoundLock.lock();
      clips->Service();
      device.Update();
      queued = clip->piece.queued;
      if (queued) break;
      core::g_SoundLock.unlock();
      io.Flush();
      capture->Render(353);
    }
    ASSERT_TRUE(queued);
    if (all) {
      core::g_SoundLock.lock();
      clips->ReleaseAll();
      EXPECT_EQ(core::g_SoundLock.HeldDepth(), 2);
      EXPECT_EQ(clips->retired(), 0u) << "ReleaseAll lets the file thread drop the piece";
      core::g_SoundLock.unlock();
    } else {
      clips->ReleaseClip(&clip);
      EXPECT_EQ(clip, nullptr);
      EXPECT_EQ(clips->retired(), 1u) << "kept while its piece is queued";
    }
    EXPECT_EQ(clips->held(), 0u);
    EXPECT_EQ(Attached(), 0u);
    core::g_SoundLock.unlock();
    io.Flush();
    std::lock_guard lock(core::g_SoundLock);
    clips->Service();
    EXPECT_EQ(clips->retired(), 0u);
  }
}

}  // namespace
}  // namespace tympan
