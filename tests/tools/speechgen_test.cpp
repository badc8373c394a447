// speechgen: a manifest's phrases recorded as the archives' WAVE files, the same bytes
// on every run and from the cache, texts of any punctuation spoken as text, bad
// manifests refused before anything is recorded; the recordings end up in the archive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ancpack/phrase_manifest.h"
#include "speechgen/speech_voice.h"
#include "support/scratch_dir.h"
#include "tympan/anc_file.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }
int RunTool(const char* program, const std::string& args) {
  return std::system((std::string("'") + program + "' " + args + " >/dev/null 2>&1").c_str());
}

struct Wave {
  std::uint32_t rate = 0;
  std::uint16_t channels = 0, bits = 0;
  std::vector<std::int16_t> samples;
};
// The fmt and data chunks of a 16-bit PCM WAVE.
Wave Parse(const std::string& bytes) {
  Wave w;
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8) |
                                      (static_cast<unsigned char>(bytes[at + 2]) << 16) |
                                      (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24));
  };
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = u32(at + 4);
    if (bytes.compare(at, 4, "fmt ") == 0) {
      w.channels = static_cast<std::uint16_t>(u32(at + 8) >> 16);
      w.rate = u32(at + 12);
      w.bits = static_cast<std::uint16_t>(u32(at + 20) >> 16);
    } else if (bytes.compare(at, 4, "data") == 0) {
      for (std::size_t i = 0; i + 1 < size && at + 9 + i < bytes.size(); i += 2)
        w.samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at + 8 + i]) |
                                                      (static_cast<unsigned char>(bytes[at + 9 + i]) << 8)));
    }
    at += 8 + size + (size & 1);
  }
  return w;
}

std::int32_t Peak(const Wave& w) {
  std::int32_t peak = 0;
  for (const std::int16_t s : w.samples) peak = std::max<std::int32_t>(peak, std::abs(s));
  return peak;
}
double Rms(const Wave& w) {
  double power = 0;
  for (const std::int16_t s : w.samples) power += static_cast<double>(s) * s;
  return w.samples.empty() ? 0 : std::sqrt(power / static_cast<double>(w.samples.size()));
}

constexpr const char* kManifest =
    "sparse\n"
    "10 0 \"Ladies and gentlemen\"\n"
    "11 0 \"goal! scored by\" style \"excited\"\n"
    "12 0 \"--version\"\n"
    "13 0 \"he said \\\"go\\\" - then -- nothing\"\n"
    "14 0 \"for tripping\" wav \"calls/trip.wav\"\n"
    "share 10 15\n";

TEST(SpeechGen, RecordsEachPhraseTheSameWayEveryTime) {
  support::ScratchDir scratch;
  Write(scratch / "m.txt", kManifest);
  const std::string cache = " --cache " + Q(scratch / "cache");
  ASSERT_EQ(RunTool(GLACIER_SPEECHGEN, Q(scratch / "m.txt") + " -o " + Q(scratch / "one") + cache), 0);
  // A second run, without the cache, and a third from the cache alone.
  ASSERT_EQ(RunTool(GLACIER_SPEECHGEN, Q(scratch / "m.txt") + " -o " + Q(scratch / "two")), 0);
  ASSERT_EQ(RunTool(GLACIER_SPEECHGEN, Q(scratch / "m.txt") + " -o " + Q(scratch / "three") + cache), 0);
  for (const char* name : {"10.wav", "11.wav", "12.wav", "13.wav", "calls/trip.wav"}) {
    SCOPED_TRACE(name);
    const std::string one = Read(scratch / "one" / name);
    EXPECT_EQ(one, Read(scratch / "two" / name));
    EXPECT_EQ(one, Read(scratch / "three" / name));
    const Wave w = Parse(one);
    EXPECT_EQ(w.rate, 11025u);
    EXPECT_EQ(w.channels, 1u);
    EXPECT_EQ(w.bits, 16u);
    // Spoken words: at least a third of a second, limited just under the
    // commentator's ceiling (-6 dBFS), which leaves the mix room for the effects.
    EXPECT_GT(w.samples.size(), 11025u / 3);
    EXPECT_GT(Peak(w), 14000);
    EXPECT_LE(Peak(w), 16422);
  }
  // The announcer's level: the same phrases 4 dB or more louder on average, their
  // peaks still under -1 dBFS.
  ASSERT_EQ(RunTool(GLACIER_SPEECHGEN, Q(scratch / "m.txt") + " -o " + Q(scratch / "loud") + " --level announcer"), 0);
  for (const char* name : {"10.wav", "11.wav", "13.wav"}) {
    SCOPED_TRACE(name);
    const Wave quiet = Parse(Read(scratch / "one" / name));
    const Wave loud = Parse(Read(scratch / "loud" / name));
    EXPECT_LE(Peak(loud), 29205);
    EXPECT_GT(Rms(loud), Rms(quiet) * 1.6) << "at least 4 dB above the commentator";
  }
  EXPECT_FALSE(fs::exists(scratch / "one/15.wav"));  // a share has no recording of its own
  // Leading dashes and quotes are words to say, not options or markup: "--version"
  // is said, not answered, and the quoted line is as long as its words make it.
  EXPECT_GT(Parse(Read(scratch / "one/13.wav")).samples.size(), Parse(Read(scratch / "one/10.wav")).samples.size());
  // The excited style is its own voice: the same words differ from the neutral ones.
  Write(scratch / "n.txt", "11 0 \"goal! scored by\"\n");
  ASSERT_EQ(RunTool(GLACIER_SPEECHGEN, Q(scratch / "n.txt") + " -o " + Q(scratch / "plain")), 0);
  EXPECT_NE(Read(scratch / "plain/11.wav"), Read(scratch / "one/11.wav"));
  // ancpack takes the recordings: the archive's phrase 11 is the recorded WAVE.
  ASSERT_EQ(RunTool(GLACIER_ANCPACK, Q(scratch / "m.txt") + " -o " + Q(scratch / "m.anc") + " --recordings " +
                                     Q(scratch / "one")),
            0);
  const std::string archive = Read(scratch / "m.anc");
  const std::vector<std::uint8_t> bytes(archive.begin(), archive.end());
  tympan::AncHeader header;
  std::vector<tympan::AncEntry> table;
  std::string error;
  ASSERT_TRUE(tympan::anc::ReadIndex(bytes, &header, &table, &error)) << error;
  bool found = false;
  for (const tympan::AncEntry& e : table) {
    if (e.id != 11) continue;
    found = true;
    EXPECT_EQ(archive.substr(e.offset, e.size), Read(scratch / "one/11.wav"));
    EXPECT_EQ(ancpack::WaveText(bytes.data() + e.offset, e.size), "goal! scored by");
  }
  EXPECT_TRUE(found);
}

TEST(SpeechGen, BadManifestsAreRefusedBeforeAnythingIsRecorded) {
  support::ScratchDir scratch;
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"unknown style", "1 0 \"a\" style \"shouting\"\n"},
      {"a path out of the folder", "1 0 \"a\" wav \"../x.wav\"\n"},
      {"an absolute path", "1 0 \"a\" wav \"/tmp/x.wav\"\n"},
      {"a text past 1000 bytes", "1 0 \"" + std::string(1001, 'a') + "\"\n"},
      {"a bad line", "1 0 a\n"},
      {"league lines without a league", "@teams 100 \"neutral\"\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Write(scratch / "m.txt", "2 0 \"first\"\n" + k.text);
    EXPECT_EQ(RunTool(GLACIER_SPEECHGEN, Q(scratch / "m.txt") + " -o " + Q(scratch / "out")), 1 << 8);
    EXPECT_FALSE(fs::exists(scratch / "out/2.wav"));
    EXPECT_FALSE(fs::exists(scratch / "out/phrases.txt"));
  }
}

}  // namespace
