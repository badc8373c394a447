// ancpack and the speech archives: manifest -> .anc -> --dump -> the same
// manifest, an archive written by hand from the layout, bad lines, and the
// shipped archives against every phrase the announcer can ask for.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ancpack/phrase_manifest.h"
#include "sound/announcer.h"
#include "support/scratch_dir.h"
#include "tympan/anc_file.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Opens in binary mode so the bytes come back unchanged, in archives as well as in text. A file
// that can't be opened reads as an empty string, so a missing output shows up as a failed
// comparison and not as a crash.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// a tool started by the next line reads it.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
int RunAncpack(const std::string& args) {
  // The arguments go through the shell as they stand, which is what lets callers add redirections
  // such as "> file". Zero means the tool succeeded; callers test other results only for being
  // non-zero.
  return std::system((std::string("'") + GLACIER_ANCPACK + "' " + args).c_str());
}
std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// Both manifests are already in the form that --dump prints, so the round trip can be compared as
// plain text. Between them they cover negative gaps, escaped quotes, an empty text, and shares
// with and without a gap of their own.
TEST(Ancpack, ManifestToArchiveAndBack) {
  support::ScratchDir scratch;
  for (const std::string& manifest : {std::string("sparse\n"
                                                  "6001 10 \"Welcome to the Glacier Cup\"\n"
                                                  "6099 -3 \"number 0\"\n"
                                                  "share 6099 6200\n"
                                                  "share 6001 6002 7\n"
                                                  "12 0 \"a \\\"quoted\\\" name\"\n"),
                                      std::string("dense\n"
                                                  "1 0 \"Torus Ostatov\"\n"
                                                  "2 0 \"Garar Raskolenk\"\n"
                                                  "5 -20 \"\"\n"
                                                  "share 1 9\n")}) {
    Write(scratch / "a.txt", manifest);
    ASSERT_EQ(RunAncpack(Q(scratch / "a.txt") + " -o " + Q(scratch / "a.anc")), 0);
    ASSERT_EQ(RunAncpack("--dump " + Q(scratch / "a.anc") + " > " + Q(scratch / "dump.txt")), 0);
    EXPECT_EQ(Read(scratch / "dump.txt"), manifest);
  }
  // The loop overwrites a.anc on each turn, so the archive listed here is the dense one.
  ASSERT_EQ(RunAncpack("--list " + Q(scratch / "a.anc") + " > " + Q(scratch / "list.txt")), 0);
  const std::string list = Read(scratch / "list.txt");
  // The dense manifest names ids 1, 2 and 5 and shares 1 as 9, yet the table counts 9 entries: a
  // dense table has a place for each id from the first to the last, 1 to 9.
  EXPECT_NE(list.find("# 9 entries, dense, phrases 1-9\n"), std::string::npos) << list;
  EXPECT_NE(list.find("\n5\t-20\t"), std::string::npos) << list;
  EXPECT_NE(list.find("\t\"Garar Raskolenk\"\n"), std::string::npos) << list;
}

// Two phrases, dense, by hand: the header, two entries, the two WAVE images.
TEST(Ancpack, ArchiveByHandEqualsTheTool) {
  // The sounds come from the same generator for both sides, so a difference in the comparison
  // below points to the layout and not to the voice.
  const Bytes a = ancpack::PlaceholderWave("goal");
  const Bytes b = ancpack::PlaceholderWave("scored by number");
  Bytes hand;
  // The three writers build on each other and put the low byte first: u32(36) appends 24 00 00 00
  // in hexadecimal.
  const auto u8 = [&](std::uint32_t v) { hand.push_back(static_cast<std::uint8_t>(v)); };
  const auto u16 = [&](std::uint32_t v) { u8(v & 0xFF), u8(v >> 8); };
  const auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  for (const char c : std::string("Announcer File")) u8(static_cast<unsigned char>(c));
  u8(0), u8(0);  // the text's NUL and the unused byte
  u8(1), u8('M'), u8(1), u8(0);
  u32(300), u32(301), u32(2), u32(36);
  // The header is 14 characters, 2 bytes, 4 bytes and four 32-bit values: 14 + 2 + 4 + 16 = 36.
  // Two 12-byte entries follow, so the sounds begin at byte 60.
  const std::uint32_t data = 36 + 2 * 12;
  // The table in id order; the data in the manifest's order (301 first).
  u32(data + static_cast<std::uint32_t>(b.size())), u32(static_cast<std::uint32_t>(a.size())), u16(5), u16(300);
  // 0xFFF6 is the gap -10 as a 16-bit two's complement value (65536 - 10 = 65526). This sound
  // comes first in the data because the manifest lists 301 first, so its offset is the start of
  // the data.
  u32(data), u32(static_cast<std::uint32_t>(b.size())), u16(0xFFF6), u16(301);
  hand.insert(hand.end(), b.begin(), b.end());
  hand.insert(hand.end(), a.begin(), a.end());

  support::ScratchDir scratch;
  Write(scratch / "two.txt", "dense\n301 -10 \"scored by number\"\n300 5 \"goal\"\n");
  ASSERT_EQ(RunAncpack(Q(scratch / "two.txt") + " -o " + Q(scratch / "two.anc")), 0);
  const std::string built = Read(scratch / "two.anc");
  const Bytes tool(built.begin(), built.end());
  // The sizes must match before the loop, which indexes both arrays by the length of the handmade
  // one.
  ASSERT_EQ(tool.size(), hand.size());
  for (std::size_t i = 0; i < hand.size(); ++i) ASSERT_EQ(tool[i], hand[i]) << "byte " << i;
  EXPECT_EQ(ancpack::WaveText(a.data(), a.size()), "goal");
  EXPECT_LT(a.size(), b.size()) << "one sound a syllable: 1 against 4";
}

// The placeholder voice: a syllable per vowel run, each as long as any other, its
// sound set by its vowel and consonant, loud but never clipped.
TEST(Ancpack, PlaceholderSyllablesSoundTheirLetters) {
  // Gives just the samples, so that lengths and contents are compared without the header. The size
  // is the little-endian value in header bytes 40 to 43.
  const auto pcm = [](const std::string& text) {
    const Bytes wave = ancpack::PlaceholderWave(text);
    // The data chunk follows the 44-byte header of a PCM WAVE.
    const std::uint32_t size = wave[40] | (wave[41] << 8) | (wave[42] << 16) | (std::uint32_t{wave[43]} << 24);
    return Bytes(wave.begin() + 44, wave.begin() + 44 + size);
  };
  // Four texts of one syllable each; the digit is voiced as a word, so "6" must be as long as
  // "ma".
  const Bytes ma = pcm("ma"), see = pcm("see"), ta = pcm("ta"), six = pcm("6");
  ASSERT_EQ(ma.size(), see.size());
  ASSERT_EQ(ma.size(), six.size());
  EXPECT_EQ(pcm("Alexandre Mor").size(), pcm("one two three four").size()) << "4 syllables each";
  EXPECT_NE(ma, see);
  EXPECT_NE(ma, pcm("mo"));
  EXPECT_NE(ma, ta);
  // 20 ms of lead-in, then "t" closes before its burst while "m" voices at once.
  const std::size_t voice = 22050 * 20 / 1000 + 22050 * 3 / 1000;
  // The index is 441 + 66 = 507 samples: 20 ms and 3 ms at 22050 samples a second, each rounded
  // down. In 8-bit PCM silence is 128, so "t" must still be silent there and "m" must not.
  EXPECT_EQ(ta[voice], 128);
  EXPECT_NE(ma[voice], 128);
  // A swing above 120 of the 255 possible steps counts as loud, and staying off both 0 and 255
  // shows that no peak was cut.
  for (const Bytes* b : {&ma, &see, &ta, &six}) {
    const auto [lo, hi] = std::minmax_element(b->begin(), b->end());
    EXPECT_GT(*hi - *lo, 120);
    EXPECT_GT(*lo, 0);
    EXPECT_LT(*hi, 255);
  }
}

TEST(Ancpack, BadLinesNameTheirPlaceAndWriteNothing) {
  // Shared by the lines that fail the general form: an id past 65535, a gap past the 16-bit signed
  // range (40000) and a text without quotes.
  const char* kExpected =
      "x.txt:1: expected ID GAP \"text\" [wav \"file\"] [style \"name\"], dense, sparse, share, @teams or @players";
  const char* kAfterText = "x.txt:1: after the text only wav \"file\" and style \"name\" may follow, each once";
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"1 0 \"a\"\n1 0 \"b\"\n", "x.txt:2: phrase 1 is listed twice"},
      {"65536 0 \"a\"\n", kExpected},
      {"1 40000 \"a\"\n", kExpected},
      {"1 0 a\n", kExpected},
      {"1 0 \"a\" mp3 \"b\"\n", kAfterText},
      {"1 0 \"a\" style \"excited\" style \"neutral\"\n", kAfterText},
      {"1 0 \"a\" wav\n", kAfterText},
      {"1 0 \"a\n", "x.txt:1: quoted text has no closing quote"},
      {"share 2 3\n", "x.txt:1: share: phrase 2 is not listed above"},
      {"share 2\n", "x.txt:1: share needs two phrase ids (0-65535) and an optional gap"},
      {"@players 0 \"neutral\"\n", "x.txt:1: @players needs --league DIR"},
      {"@teams \"neutral\"\n", "x.txt:1: @teams needs BASE and a quoted style"},
  };
  for (const Case& k : cases) {
    Bytes out;
    std::string error;
    // The empty third argument supplies no league folder, which the @players case depends on for
    // its message.
    EXPECT_FALSE(ancpack::BuildArchive(k.text, "x.txt", {}, &out, &error)) << k.text;
    EXPECT_EQ(error, k.error) << k.text;
  }
  support::ScratchDir scratch;
  // The first line is good and the second is not, so the tool fails after it has accepted a
  // phrase. Neither the archive nor its .tmp file may be left behind.
  Write(scratch / "bad.txt", "1 0 \"a\"\nshare 9 2\n");
  EXPECT_NE(RunAncpack(Q(scratch / "bad.txt") + " -o " + Q(scratch / "bad.anc") + " 2>/dev/null"), 0);
  EXPECT_FALSE(fs::exists(scratch / "bad.anc"));
  EXPECT_FALSE(fs::exists(scratch / "bad.anc.tmp"));
}

// Every phrase the announcer can ask for in a match of the default league is in
// one of the shipped archives (player names in the name archive, both sets).
TEST(Ancpack, ShippedArchivesHoldEveryAnnouncerPhrase) {
  std::set<std::uint32_t> held;
  // One slot for each possible 16-bit id, so any id from a table can index it directly.
  std::vector<std::string> texts(65536);
  for (const char* name : {"qsann0.anc", "qsann1.anc"}) {
    const std::string bytes = Read(fs::path(GLACIER_DATA_DIR) / "sound" / name);
    tympan::AncHeader header;
    std::vector<tympan::AncEntry> table;
    std::string error;
    ASSERT_TRUE(tympan::anc::ReadIndex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, &header,
                                       &table, &error))
        << name << ": " << error;
    for (std::size_t i = 0; i < table.size(); ++i) {
      // In a dense table the position implies the id: with first = 1, index 3 stands for phrase 4.
      // An entry whose id differs from its position's is no phrase and must not count as held.
      if (header.dense() && table[i].id != header.first + i) continue;
      held.insert(table[i].id);
      texts[table[i].id] =
          ancpack::WaveText(reinterpret_cast<const std::uint8_t*>(bytes.data()) + table[i].offset, table[i].size);
    }
  }
  ancpack::LeagueNames league;
  std::string error;
  ASSERT_TRUE(ancpack::ReadLeagueNames(GLACIER_DATA_DIR, &league, &error)) << error;
  std::set<std::uint32_t> missing;
  // Puts one request to the announcer and notes the phrase ids it names that neither archive
  // holds. Words not given keep the request's defaults. Gathering them in a set lets the final
  // message give the lowest and highest missing id.
  const auto ask = [&](std::initializer_list<std::uint32_t> words, sound::AnnouncerContext context = {}) {
    sound::AnnouncerRequest r;
    std::copy(words.begin(), words.end(), r.words.begin());
    const std::optional<std::vector<std::uint16_t>> ids = sound::AnnouncerPhrases(r, context);
    for (const std::uint16_t id : *ids)
      if (!held.count(id)) missing.insert(id);
  };
  for (std::uint32_t side = 0; side < 2; ++side) {
    for (const ancpack::LeagueText& team : league.teams) {
      for (std::uint32_t type = 0; type < 3; ++type)
        for (const std::uint32_t assist : {0u, 255u}) ask({1, side, team.id, 99, 0, type, 0, assist});
      ask({3, side, team.id, 0, 0, 0});
      ask({6, team.id, 0, 0});
    }
    for (const ancpack::LeagueText& player : league.players) {
      // n takes the values 0, 49 and 98, and n + 1 goes in beside it, so low, middle and high
      // numbers are tried for each player without running through all of them.
      for (std::uint32_t n = 0; n < 99; n += 49) ask({2, side, 0, n, player.id, n + 1, player.id});
    }
  }
  for (std::uint32_t k = 0; k <= 10; ++k) ask({3, 1, 0, 0, 0, k});
  for (std::uint32_t m = 0; m <= 20; ++m)
    for (std::uint32_t x = 0; x < 60; ++x) {
      // x goes into the context's tick count as well as into the words, so both inputs sweep 0 to
      // 59 together.
      ask({4, m, x}, {.core_ticks = x});
      ask({5, m, x, 1 + x % 2});
    }
  for (std::int32_t period = 0; period <= 8; ++period) {
    ask({11}, {.period = period});
    ask({11}, {.period = period, .season = true});
  }
  ask({8});
  // The message is evaluated only when the check fails, so the set has a first and a last element
  // whenever they are read.
  EXPECT_TRUE(missing.empty()) << missing.size() << " phrases missing, the first " << *missing.begin() << ", the last "
                               << *missing.rbegin();
  ASSERT_FALSE(league.players.empty());
  EXPECT_EQ(texts[league.players[0].id], league.players[0].text);
  // The second set of player names lies 2435 ids above the first and must carry the same text.
  EXPECT_EQ(texts[league.players[0].id + 2435], league.players[0].text);
}

}  // namespace
