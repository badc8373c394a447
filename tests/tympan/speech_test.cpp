// Speech archives and the speech voice: the archive layout read back, phrases
// found by id across archives, malformed archives refused with nothing read out
// of bounds, a phrase list heard on the capture sink in order with its gaps
// (a phrase that fails to load is skipped), and the game's cache file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "stream_fixture.h"
#include "tympan/anc_file.h"
#include "tympan/clip_player.h"
#include "tympan/sound_misses.h"
#include "tympan/vivedaz.h"

namespace tympan {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A WAVE image of PCM bytes (16-bit mono at 22050 Hz unless told), made by the
// platform's writer in the folder.
Bytes WaveImage(const fs::path& folder, const Bytes& pcm,
                platform::WaveFormat format = platform::PcmFormat(22050, 1, 16)) {
  const fs::path path = folder / "image.wav";
  std::string error;
  EXPECT_TRUE(platform::WriteWaveFile(path.string(), format, pcm, platform::WaveEncoding::kPcm, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Half a second of one constant 16-bit level (22050 bytes: 29 speech ticks).
Bytes Level(std::int16_t level, std::size_t frames = 11025) {
  Bytes pcm;
  for (std::size_t i = 0; i < frames; ++i) {
    pcm.push_back(static_cast<std::uint8_t>(level & 0xFF));
    pcm.push_back(static_cast<std::uint8_t>((level >> 8) & 0xFF));
  }
  return pcm;
}

Bytes Archive(bool dense, const std::vector<AncPhrase>& phrases, const std::vector<Bytes>& blocks) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(anc::Build(dense, phrases, blocks, &out, &error)) << error;
  return out;
}

void PatchU32(Bytes& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

class Speech : public testing::StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    clips = std::make_unique<ClipPlayerManager>(device, io);
    speech = std::make_unique<Vivedaz>(clips.get());
  }
  void TearDown() override {
    {
      std::lock_guard lock(core::g_SoundLock);
      speech.reset();
      clips.reset();
    }
    StreamTest::TearDown();
  }
  void Put(const std::string& name, const Bytes& bytes) {
    backend.files[name] = std::string(bytes.begin(), bytes.end());
  }
  std::int32_t Load(std::vector<std::string> names) { return speech->LoadAnnouncerArchives(names); }

  std::unique_ptr<ClipPlayerManager> clips;
  std::unique_ptr<Vivedaz> speech;
};

// Phrases are found in list order: the first archive holding the id wins; a
// dense entry that carries another id matches nothing there, so a later archive
// may answer; ids outside an archive's range are not looked up in it.
TEST_F(Speech, PhrasesAreFoundInListOrder) {
  const Bytes wave = WaveImage(scratch.path(), Level(1000, 100));
  Bytes dense = Archive(true, {{10, 0, 0}, {11, 0, 0}, {12, 3, 0}}, {wave});
  // Entry 1 of the dense table (phrase 11) carries id 99 instead.
  dense[kAncHeaderSize + kAncEntrySize + 10] = 99;
  dense[kAncHeaderSize + kAncEntrySize + 11] = 0;
  Put("a.anc", dense);
  Put("b.anc", Archive(false, {{11, 7, 0}, {12, 8, 0}, {500, 1, 0}}, {wave}));
  ASSERT_EQ(Load({"a.anc", "b.anc"}), 0);
  struct Row {
    std::uint32_t id;
    const char* archive;  // null: not found
    std::int16_t gap;
  };
  for (const Row& row : {Row{10, "a.anc", 0}, Row{11, "b.anc", 7}, Row{12, "a.anc", 3}, Row{500, "b.anc", 1},
                         Row{99, nullptr, 0}, Row{9, nullptr, 0}, Row{13, nullptr, 0}, Row{65535, nullptr, 0}}) {
    AnnouncerArchive* archive = nullptr;
    const AncEntry* entry = speech->FindPhrase(row.id, &archive);
    if (!row.archive) {
      EXPECT_EQ(entry, nullptr) << row.id;
      continue;
    }
    ASSERT_NE(entry, nullptr) << row.id;
    EXPECT_EQ(archive->path, row.archive) << row.id;
    EXPECT_EQ(entry->gap, row.gap) << row.id;
  }
}

// Archives are outside input: every table and every entry's data must lie
// inside the file, or the load fails (-1) with the list empty; a dense lookup
// never reads past its count; a phrase whose bytes are not a WAVE is skipped.
TEST_F(Speech, MalformedArchivesAreRefused) {
  const Bytes wave = WaveImage(scratch.path(), Level(1000, 100));
  const Bytes good = Archive(true, {{100, 0, 0}, {101, 0, 0}}, {wave});
  struct Row {
    const char* what;
    void (*patch)(Bytes&);
    std::int32_t load;
  };
  const Row rows[] = {
      {"intact", [](Bytes&) {}, 0},
      {"shorter than the header", [](Bytes& b) { b.resize(30); }, -1},
      {"not an archive", [](Bytes& b) { b[0] = 'X'; }, -1},
      {"count x 12 past the file", [](Bytes& b) { PatchU32(b, 28, 1000); }, -1},
      {"count x 12 past 4 GiB", [](Bytes& b) { PatchU32(b, 28, 0x40000000); }, -1},
      {"table offset inside the header", [](Bytes& b) { PatchU32(b, 32, 20); }, -1},
      {"table offset past the file", [](Bytes& b) { PatchU32(b, 32, 0xFFFFFFF0u); }, -1},
      {"data offset past the end",
       [](Bytes& b) { PatchU32(b, kAncHeaderSize, static_cast<std::uint32_t>(b.size() + 4)); }, -1},
      {"data running past the end", [](Bytes& b) { PatchU32(b, kAncHeaderSize + 4, 0xFFFFFFFFu); }, -1},
  };
  for (const Row& row : rows) {
    Bytes bytes = good;
    row.patch(bytes);
    Put("bad.anc", bytes);
    EXPECT_EQ(Load({"bad.anc"}), row.load) << row.what;
    EXPECT_EQ(speech->archives().empty(), row.load != 0) << row.what;
  }
  // A missing archive fails the whole load.
  Put("good.anc", good);
  EXPECT_EQ(Load({"good.anc", "missing.anc"}), -1);
  EXPECT_TRUE(speech->archives().empty());

  // Dense, last id 300 but one entry: ids past the count match nothing.
  Bytes short_table = Archive(true, {{100, 0, 0}}, {wave});
  PatchU32(short_table, 24, 300);
  Put("short.anc", short_table);
  ASSERT_EQ(Load({"short.anc"}), 0);
  EXPECT_NE(speech->FindPhrase(100, nullptr), nullptr);
  EXPECT_EQ(speech->FindPhrase(101, nullptr), nullptr);
  EXPECT_EQ(speech->FindPhrase(300, nullptr), nullptr);

  // A phrase whose bytes are not a WAVE (or a WAVE larger than its entry) resolves to nothing.
  Bytes truncated = wave;
  truncated.resize(wave.size() - 10);
  Put("odd.anc", Archive(false, {{1, 0, 0}, {2, 0, 1}, {3, 0, 2}}, {Bytes(64, 'x'), truncated, wave}));
  ASSERT_EQ(Load({"odd.anc"}), 0);
  PhraseSlot slots[3];
  for (int i = 0; i < 3; ++i) {
    slots[i].id = static_cast<std::uint16_t>(i + 1);
    slots[i].next = i < 2 ? &slots[i + 1] : nullptr;
  }
  SpeechVoice* voice = speech->CreateVoice(0);
  speech->PlayPhrases(&slots[0], voice);
  EXPECT_EQ(slots[0].size, 0u);
  EXPECT_EQ(slots[1].size, 0u);
  EXPECT_EQ(slots[2].size, wave.size());
  speech->StopVoice(voice);
}

// On the capture sink: phrases 1, 3 and 4 are heard in order, each starting its
// own length plus its gap after the one before (gap -20 overlaps by 20 ticks);
// phrase 2 fails to load (a format no converter knows) and is skipped, phrase 3
// taking its place; after the last clip the voice goes idle and all is silent.
TEST_F(Speech, PhraseListIsHeardInOrderWithItsGaps) {
  Bytes odd = WaveImage(scratch.path(), Level(500, 100));
  odd[20] = 0x34;  // format tag 0x1234
  odd[21] = 0x12;
  const std::vector<Bytes> blocks = {WaveImage(scratch.path(), Level(1000)), odd,
                                     WaveImage(scratch.path(), Level(3000)), WaveImage(scratch.path(), Level(9000))};
  Put("sound/speech.anc", Archive(false, {{1, 5, 0}, {2, 0, 1}, {3, -20, 2}, {4, 0, 3}}, blocks));
  ASSERT_EQ(Load({"sound/speech.anc"}), 0);
  SpeechVoice* voice = speech->CreateVoice(0);
  const SoundMissCounts misses = SoundMisses();
  PhraseSlot slots[4];
  for (int i = 0; i < 4; ++i) {
    slots[i].id = static_cast<std::uint16_t>(i + 1);
    slots[i].next = i < 3 ? &slots[i + 1] : nullptr;
  }
  {
    std::lock_guard lock(core::g_SoundLock);
    speech->PlayPhrases(&slots[0], voice);
  }
  std::vector<int> starts;
  int idle_at = -1;
  for (int tick = 0; tick < 200 && idle_at < 0; ++tick) {
    const std::size_t before = voice->spoken.size();
    Tick({speech.get(), clips.get()});
    if (voice->spoken.size() > before) starts.push_back(tick);
    if (!voice->busy) idle_at = tick;
  }
  EXPECT_EQ(voice->spoken, (std::vector<std::uint16_t>{1, 3, 4}));
  ASSERT_EQ(starts.size(), 3u);
  // 22050 bytes at 44100 bytes a second: 29 speech ticks.
  EXPECT_EQ(starts[1] - starts[0], 29 + 5);
  EXPECT_EQ(starts[2] - starts[1], 29 - 20);
  ASSERT_GT(idle_at, starts[2]);
  EXPECT_EQ(clips->held(), 0u) << "the voice released its clips";

  // The output: silence before the first phrase, each phrase's level once it
  // starts, silence after the voice has gone idle.
  const auto peak = [this](int tick) {
    int best = 0;
    for (std::size_t i = static_cast<std::size_t>(tick) * 353 * 4; i + 1 < (tick + 1) * 353u * 4 && i + 1 < out.size();
         i += 2)
      best = std::max(best, std::abs(static_cast<int>(static_cast<std::int16_t>(out[i] | (out[i + 1] << 8)))));
    return best;
  };
  EXPECT_EQ(peak(starts[0] - 1), 0);
  EXPECT_GT(peak(starts[0] + 2), 0);
  EXPECT_GT(peak(starts[1] + 2), peak(starts[0] + 2)) << "phrase 3 is louder than phrase 1";
  EXPECT_GT(peak(starts[2] + 2), peak(starts[2] - 1)) << "phrase 4 sounds over the end of phrase 3";
  Tick({speech.get(), clips.get()});
  EXPECT_EQ(peak(idle_at + 1), 0);

  // The phrase whose clip does not open and a phrase no archive holds are counted
  // as the sound layer's misses.
  PhraseSlot unknown;
  unknown.id = 77;
  {
    std::lock_guard lock(core::g_SoundLock);
    speech->PlayPhrases(&unknown, voice);
  }
  for (int tick = 0; tick < 5; ++tick) Tick({speech.get(), clips.get()});
  EXPECT_EQ(voice->spoken.size(), 3u);
  const SoundMissCounts after = SoundMisses();
  const auto more = [&](SoundMiss kind) {
    return after.count[static_cast<std::size_t>(kind)] - misses.count[static_cast<std::size_t>(kind)];
  };
  EXPECT_EQ(more(SoundMiss::kClip), 1u);
  EXPECT_EQ(more(SoundMiss::kPhrase), 1u);
  EXPECT_EQ(after.last_id[static_cast<std::size_t>(SoundMiss::kPhrase)], 77u);
  EXPECT_EQ(more(SoundMiss::kBankId), 0u);
}

// The cache holds the listed phrases found in the archives: header, k table
// slots, the data from 36 + 12k; entries in list order with the source's size,
// gap and id; then it replaces the extra archive at the head of the list. Built
// twice it is cache0 then cache1; with nothing found it has no entries (first
// 65535, last 0) and answers no id.
TEST_F(Speech, CacheFileFieldByField) {
  const Bytes a = WaveImage(scratch.path(), Level(1000, 50));
  const Bytes b = WaveImage(scratch.path(), Level(2000, 70));
  Put("sound/q0.anc", Archive(false, {{6001, 4, 0}}, {a}));
  Put("sound/q1.anc", Archive(true, {{7, -3, 0}, {8, 2, 1}, {2442, 6, 1}}, {a, b}));
  ASSERT_EQ(Load({"sound/q0.anc"}), 0);
  const std::string extras[] = {"sound/q1.anc"};
  const std::uint16_t list[] = {7, 8, 9, 2442};  // 9 is found nowhere
  const fs::path folder = scratch.path() / "cache";
  fs::create_directories(folder);
  ASSERT_EQ(speech->BuildAnnouncerCache(extras, list, folder.string()), 0);
  EXPECT_EQ(speech->cache_path(), (folder / "cache0.anc").string());
  EXPECT_EQ(speech->cache_number(), 1u);

  std::ifstream in(folder / "cache0.anc", std::ios::binary);
  const Bytes file(std::istreambuf_iterator<char>(in), {});
  ASSERT_GE(file.size(), kAncHeaderSize + 4 * kAncEntrySize);
  core::ByteReader r(file.data(), file.size());
  Bytes signature(16);
  r.Bytes(signature.data(), 16);
  EXPECT_EQ(std::memcmp(signature.data(), "Announcer File\0", 15), 0);
  EXPECT_EQ(r.U8(), 1);
  EXPECT_EQ(r.U8(), 'M');
  EXPECT_EQ(r.U8(), 0) << "flags: sparse";
  r.Skip(1);
  EXPECT_EQ(r.U32(), 7u) << "first id";
  EXPECT_EQ(r.U32(), 2442u) << "last id";
  EXPECT_EQ(r.U32(), 3u) << "count: the phrases found";
  EXPECT_EQ(r.U32(), 36u) << "table offset";
  const std::uint32_t data_start = 36 + 12 * 4;  // room for all four listed phrases
  struct Expect {
    std::uint32_t size;
    std::int16_t gap;
    std::uint16_t id;
    const Bytes* data;
  };
  std::uint32_t at = data_start;
  for (const Expect& e :
       {Expect{static_cast<std::uint32_t>(a.size()), -3, 7, &a}, Expect{static_cast<std::uint32_t>(b.size()), 2, 8, &b},
        Expect{static_cast<std::uint32_t>(b.size()), 6, 2442, &b}}) {
    EXPECT_EQ(r.U32(), at) << e.id;
    EXPECT_EQ(r.U32(), e.size) << e.id;
    EXPECT_EQ(r.I16(), e.gap) << e.id;
    EXPECT_EQ(r.U16(), e.id);
    ASSERT_LE(at + e.size, file.size());
    EXPECT_TRUE(std::equal(e.data->begin(), e.data->end(), file.begin() + at)) << e.id;
    at += e.size;
  }
  EXPECT_EQ(at, file.size());
  EXPECT_TRUE(std::all_of(file.begin() + 36 + 36, file.begin() + data_start, [](std::uint8_t x) { return x == 0; }))
      << "the unused table slot";

  ASSERT_EQ(speech->archives().size(), 2u);
  EXPECT_EQ(speech->archives()[0]->path, (folder / "cache0.anc").string()) << "the cache heads the list";
  EXPECT_EQ(speech->archives()[1]->path, "sound/q0.anc") << "the name archive left it";
  AnnouncerArchive* found = nullptr;
  ASSERT_NE(speech->FindPhrase(2442, &found), nullptr);
  EXPECT_EQ(found, speech->archives()[0].get());

  const std::uint16_t nothing[] = {9, 10};
  ASSERT_EQ(speech->BuildAnnouncerCache(extras, nothing, folder.string()), 0);
  EXPECT_EQ(speech->cache_path(), (folder / "cache1.anc").string());
  EXPECT_EQ(speech->archives()[0]->header.count, 0u);
  EXPECT_EQ(speech->archives()[0]->header.first, 65535u);
  EXPECT_EQ(speech->archives()[0]->header.last, 0u);
  EXPECT_EQ(speech->FindPhrase(7, nullptr), nullptr) << "the old cache left the list with the game";
  EXPECT_NE(speech->FindPhrase(6001, nullptr), nullptr);

  EXPECT_EQ(speech->WriteAnnouncerCache(extras, {}, (folder / "empty.anc").string()), -1) << "an empty list";
  EXPECT_FALSE(fs::exists(folder / "empty.anc"));
}

}  // namespace
}  // namespace tympan
