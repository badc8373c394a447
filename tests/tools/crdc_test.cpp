// crdc and the crowd cue file: source -> .crd -> --dump -> the same source, a file
// written by hand from the layout, bad lines, and the shipped cue file against
// the cues the sound dispatcher sends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "crdc/crowd_source.h"
#include "sound/sound_dispatcher.h"
#include "support/scratch_dir.h"
#include "tympan/crowd_cues.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing dump shows up as a mismatch
// with the source.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
// The shell runs the command. The program path is quoted here, but args goes in as it is so that
// tests can add redirections, and paths inside it need Q.
int RunCrdc(const std::string& args) { return std::system((std::string("'") + GLACIER_CRDC + "' " + args).c_str()); }
std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(Crdc, SourceToCueFileAndBack) {
  support::ScratchDir scratch;
  // The dump must equal this text byte for byte, so it is written the way the dump prints. Slots
  // are called s0, s1 and s2 by position because the cue file stores no names, and values left at
  // zero, such as the spread and fade in cue 53, are omitted. Cues 51 and 52 may be absent, and
  // cue 53 may lack an end event.
  const std::string source =
      "ambience volume 0 40000\n"
      "ambience volume 16 65535\n"
      "slot s0 ambience levels 0 5 variants 100 101\n"
      "slot s1 ambience levels 6 16 loopslot s0 variants 102\n"
      "slot s2 sound variants 103\n"
      "cue 50 exclusive\n"
      "at 0 start s2 vol 0.75 spread 0.25 fade 12\n"
      "at 7 level s2 vol 0.5\n"
      "at 8 level none vol 1\n"
      "at 9 nothing\n"
      "at 30 stop s2 fade 20\n"
      "at 60 end\n"
      "cue 53\n"
      "at 0 start s2 vol 1\n";
  Write(scratch / "a.txt", source);
  ASSERT_EQ(RunCrdc(Q(scratch / "a.txt") + " -o " + Q(scratch / "a.crd")), 0);
  ASSERT_EQ(RunCrdc("--dump " + Q(scratch / "a.crd") + " > " + Q(scratch / "dump.txt")), 0);
  EXPECT_EQ(Read(scratch / "dump.txt"), source);

  // One cue of two events, one slot of two variants and one ambience slot, by hand:
  // the 108-byte header, then the cue, sequence, event, slot and variant tables.
  std::vector<std::uint8_t> hand(108 + 8 + 16 + 2 * 36 + 2 * 20 + 3 * 8, 0);
  // Stores a 32-bit value low byte first, whatever the byte order of the machine running the test.
  const auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) hand[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  const auto put_float = [&](std::size_t at, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put(at, bits);
  };
  // Each pair is a table's size and its offset: 108 + 8 = 116, + 16 = 132, + 2 * 36 = 204, + 2 *
  // 20 = 244. Events and variants give their size in bytes (72 and 24), the other three tables a
  // count.
  put(4, 1), put(8, 108);                                                    // one cue
  put(12, 1), put(16, 116);                                                  // one sequence
  put(20, 72), put(24, 132);                                                 // two events
  put(28, 2), put(32, 204);                                                  // two slots
  put(36, 24), put(40, 244);                                                 // three variants
  // The 16-bit volumes of levels 0 to 16 fill bytes 74 to 107, up to the end of the header; 0x2710
  // is 10000.
  hand[74] = 0x10, hand[75] = 0x27;                                          // ambience volume of level 0: 10000
  put(108 + 4, 0);                                                           // cue 50: sequence 0
  put(116 + 4, 2);                                                           // two events, not exclusive
  // The words of an event are its kind, slot, time and fade, then the volume as a float. The end
  // event starts at 132 + 36 = 168 and has its time 8 bytes further on, at 176.
  put(132, 1), put(136, 1), put(140, 0), put(144, 5), put_float(148, 0.5f);  // start slot 1
  put(168, 5), put(176, 40);                                                 // end at 40
  put(204, 0), put(208, 1), put(212, 1), hand[216] = 0, hand[217] = 3;       // ambience 0-3
  put(224, 1), put(228, 0), put(232, 2);                                     // two variants
  // The sound id is the second word of each 8-byte variant: bed has 100, cheer has 103 and 104.
  put(244 + 4, 100), put(252 + 4, 103), put(260 + 4, 104);
  tympan::CueBank bank;
  std::string error;
  ASSERT_TRUE(
      crdc::ParseCrowdSource("ambience volume 0 10000\n"
                             "slot bed ambience levels 0 3 variants 100\n"
                             "slot cheer sound variants 103 104\n"
                             "cue 50\n"
                             "at 0 start cheer vol 0.5 fade 5\n"
                             "at 40 end\n",
                             "hand", &bank, &error))
      << error;
  EXPECT_EQ(bank.Build(), hand);
}

TEST(Crdc, BadLinesNameTheirPlaceAndWriteNothing) {
  const std::string slot = "slot a sound variants 1\n";
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"ambience volume 17 3\n", "x.txt:1: bad ambience level '17' (0 to 16)"},
      {"slot a noise variants 1\n", "x.txt:1: a slot is 'sound' or 'ambience', not 'noise'"},
      {"slot a sound variants\n", "x.txt:1: a slot needs 'variants' and at least one sound id"},
      {slot + slot, "x.txt:2: slot 'a' is named twice"},
      {"slot a ambience loopslot b variants 1\n", "x.txt:1: unknown loop slot 'b'"},
      {slot + "cue 49\n", "x.txt:2: bad cue number '49' (50 to 176)"},
      {slot + "cue 50\ncue 50\n", "x.txt:3: cue 50 is written twice"},
      {slot + "at 0 end\n", "x.txt:2: an 'at' line needs a 'cue' line above it"},
      {slot + "cue 50\nat 0 start b vol 1\n", "x.txt:3: unknown slot 'b'"},
      {slot + "cue 50\nat 0 start a\n", "x.txt:3: 'start' needs 'vol V'"},
      {slot + "cue 50\nat 0 start a vol loud\n", "x.txt:3: bad volume 'loud'"},
      {slot + "cue 50\nat 5 end\nat 6 end\n", "x.txt:4: nothing may follow the cue's 'end'"},
      {slot + "cue 50\nat 5 stop a\nat 4 end\n", "x.txt:4: time 4 comes before the event above it"},
      {slot + "cue 50\n", "x.txt: cue 50 has no events"},
  };
  for (const Case& k : cases) {
    tympan::CueBank bank;
    std::string error;
    EXPECT_FALSE(crdc::ParseCrowdSource(k.text, "x.txt", &bank, &error)) << k.text;
    EXPECT_EQ(error, k.error);
  }
  support::ScratchDir scratch;
  Write(scratch / "bad.txt", slot + "cue 50\nat x end\n");
  EXPECT_NE(RunCrdc(Q(scratch / "bad.txt") + " -o " + Q(scratch / "bad.crd") + " 2>/dev/null"), 0);
  EXPECT_FALSE(fs::exists(scratch / "bad.crd"));
}

// The shipped crowd: a cue for everything the dispatcher and the contact effects
// send, and an ambience that sounds from the level the crowd starts at.
TEST(Crdc, ShippedCuesCoverTheDispatcher) {
  const std::string bytes = Read(fs::path(GLACIER_DATA_DIR) / "sound" / "hockey.crd");
  tympan::CueBank bank;
  std::string error;
  ASSERT_TRUE(
      tympan::CueBank::Parse({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, &bank, &error))
      << error;
  for (const std::uint8_t cue : sound::kCrowdCues) {
    // Cues count from 50. One below 50 would wrap to a huge unsigned index and fail the size test,
    // which must come before the lookup.
    const std::size_t index = cue - 50u;
    EXPECT_TRUE(index < bank.cues.size() && bank.cues[index] != tympan::CueBank::kNoSequence) << "cue " << int{cue};
  }
  // One ambience slot is enough if its range includes level 0 and it has a sound to play. The
  // volume of level 0 is checked as well, since at zero that slot would be silent.
  bool level0 = false;
  for (const tympan::SoundSlot& slot : bank.slots)
    level0 |= slot.is_ambience() && slot.lowest_level <= 0 && slot.highest_level >= 0 && slot.variant_count > 0;
  EXPECT_TRUE(level0);
  EXPECT_NE(bank.ambience_volume[0], 0);
}

}  // namespace
