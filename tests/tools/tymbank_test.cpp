// tymbank's manifests and the audio probe playing what a built bank holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "core/byte_io.h"
#include "platform/sound/wave_file_writer.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string rather than an error, so a missing file shows
// up later as a failed comparison or size check.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Maps each file name to its bytes, so comparing two maps checks the names and the contents
// together. Manifests and WAVE files are left out, and subfolders are not entered.
std::map<std::string, std::string> FilesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() != ".wav" && entry.path().extension() != ".txt")
      files[entry.path().filename().string()] = ReadAll(entry.path());
  return files;
}

// Single quotes keep spaces and other signs in a path from being split or expanded by the shell.
// The path itself must not hold a single quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// manifest -> files -> --dump (with the samples as WAVE files) -> the same
// files, and the dump of those is the same manifest.
TEST(TymBank, ManifestDumpsBackToItsOwnFiles) {
  support::ScratchDir scratch;
  // Level 0 leaves out sample 1 on purpose, to show that a gap in the ids is filled, and the
  // sources cover tone, click, noise and silence.
  WriteText(scratch / "bank.txt",
            "# a test set\n"
            "output channels 1 rate 11025 bits 8 flags 0\n"
            "bank set 0x0203FFFF\n"
            "level 0\n"
            "sample 0 tone 440 50 loop class 3\n"
            "sample 2 click 20 refdist 2.5\n"
            "level 1\n"
            "sample 0 noise 30 flags hardware envelope 2 10 10 10 30000\n"
            "sample 1 silence 5 nonresident flags 3d\n");
  std::string out;
  ASSERT_EQ(
      support::RunProgram(
          std::string(GLACIER_TYMBANK) + " -o " + Quoted(scratch / "a") + " " + Quoted(scratch / "bank.txt"), &out),
      0)
      << out;
  // Both notes come with exit status 0: they warn, and the bank is still built.
  EXPECT_NE(out.find("bank.txt: level 0: sample 1 is missing; filled with 10 ms of silence"), std::string::npos) << out;
  EXPECT_NE(out.find("bank.txt:8: sample 0 asks for a hardware voice"), std::string::npos) << out;
  const auto built = FilesIn(scratch / "a");
  // One bank file for each of the two levels, plus the qsgio.wap that describes them.
  ASSERT_EQ(built.size(), 3u);
  ASSERT_TRUE(built.count("K2ffffff.tym") && built.count("K203ffff.tym") && built.count("qsgio.wap"));

  // The banks are passed in level order, level 0 first. Error output is dropped so that text can
  // be compared to the last byte with a manifest.
  auto dump = [&](const fs::path& dir, const fs::path& wavs, std::string* text) {
    return support::RunProgram(std::string(GLACIER_TYMBANK) + " --dump " + Quoted(dir / "qsgio.wap") + " " +
                                   Quoted(dir / "K2ffffff.tym") + " " + Quoted(dir / "K203ffff.tym") + " --wav-dir " +
                                   Quoted(wavs) + " 2>/dev/null",
                               text);
  };
  std::string first;
  ASSERT_EQ(dump(scratch / "a", scratch / "b", &first), 0) << first;
  // The dump is not the text written above: every source has become a WAVE file, the filled sample
  // 1 is listed like the others, and the set number and the options have one fixed spelling. That
  // is why the round trip is closed with this text and not with the first manifest.
  EXPECT_EQ(first,
            "output channels 1 rate 11025 bits 8 flags 0\n"
            "bank set 0x203ffff\n"
            "level 0\n"
            "sample 0 wav \"K2ffffff-0.wav\" loop class 3\n"
            "sample 1 wav \"K2ffffff-1.wav\"\n"
            "sample 2 wav \"K2ffffff-2.wav\" refdist 2.5\n"
            "level 1\n"
            "sample 0 wav \"K203ffff-0.wav\" flags hardware envelope 2 10 10 10 30000\n"
            "sample 1 wav \"K203ffff-1.wav\" flags 3d nonresident\n");
  // The manifest names its WAVE files without a folder, so it must be written beside them in b to
  // be built.
  WriteText(scratch / "b" / "bank.txt", first);
  ASSERT_EQ(support::RunProgram(std::string(GLACIER_TYMBANK) + " -o " + Quoted(scratch / "c") + " " +
                                    Quoted(scratch / "b" / "bank.txt"),
                                &out),
            0)
      << out;
  EXPECT_EQ(FilesIn(scratch / "c"), built) << "the dumped manifest builds the same bytes";
  std::string second;
  ASSERT_EQ(dump(scratch / "c", scratch / "d", &second), 0) << second;
  // Building and dumping again must change nothing, so the dump's own form is stable.
  EXPECT_EQ(second, first);
}

TEST(TymBank, BadLineNamesItsPlaceAndWritesNothing) {
  support::ScratchDir scratch;
  std::string error;
  // This is a proper WAVE file whose only fault is its compression, so the row that uses it tests
  // that refusal and not the one for unreadable files.
  ASSERT_TRUE(platform::WriteWaveFile((scratch / "packed.wav").string(), platform::PcmFormat(22050, 1, 16),
                                      std::vector<std::uint8_t>(4000, 0), platform::WaveEncoding::kImaAdpcm, &error))
      << error;
  const std::string head = "output channels 2 rate 22050 bits 16 flags 0\nbank set 0xFFFFFF\nlevel 0\n";
  struct Row {
    std::string line;
    std::string message;
  };
  // The id 70000 does not fit in 16 bits, whose highest value is 65535, and absent.wav is never
  // created.
  const Row rows[] = {
      {"sample 0 hum 50", "unknown source 'hum'"},
      {"sample 0 wav \"packed.wav\"", "packed.wav: compressed WAVE data"},
      {"sample 0 wav \"absent.wav\"", "absent.wav: not a readable WAVE file"},
      {"sample 70000 click 5", "sample needs an id from 0 to 65535"},
      {"sample 0 tone 440 0", "tone needs a length"},
      {"level 1", "the set has no bank at level 1"},
      {"sample 0 click 5 flags loud", "flags takes 3d, hardware or 3d|hardware"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    WriteText(scratch / "bank.txt", head + "sample 1 click 5\n" + row.line + "\n");
    std::string out;
    EXPECT_EQ(
        support::RunProgram(
            std::string(GLACIER_TYMBANK) + " -o " + Quoted(scratch / "out") + " " + Quoted(scratch / "bank.txt"), &out),
        1);
    EXPECT_NE(out.find("bank.txt:5: " + row.message), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(scratch / "out")) << "no output at all";
  }
}

// The bytes of sample id of a level-0 bank, read from its record.
std::string SampleBytes(const std::string& bank, std::uint32_t id) {
  core::ByteReader in(bank.data(), bank.size());
  // Records start at byte 84 and are 56 bytes long, with the sample's offset at byte 24 and its
  // size right after. For sample 2 the read starts at 84 + 112 + 24 = 220.
  in.Seek(84 + id * 56 + 24);
  const std::uint32_t offset = in.U32();
  const std::uint32_t size = in.U32();
  // The sum is made in 64 bits because two large 32-bit values could wrap round and seem to fit. A
  // range past the end of the bank gives an empty string.
  return offset + std::uint64_t{size} <= bank.size() ? bank.substr(offset, size) : std::string();
}

// What the probe plays on SDL's disk driver is the bank's own sample, frame
// for frame, in both channels (volume 0 dB, centre pan, the output's rate).
TEST(AudioProbe, DiskDriverPlaysTheBankSampleAsItIs) {
  support::ScratchDir scratch;
  const fs::path set = fs::path(GLACIER_DATA_DIR) / "sound" / "fetym";
  const std::string raw = (scratch / "disk.raw").string();
  std::string out;
  // SDL's disk driver writes the output to the named file instead of a device, and a delay of 0
  // keeps it from waiting between buffers.
  ASSERT_EQ(support::RunProgram("SDL_DISKAUDIOFILE=" + Quoted(raw) + " SDL_DISKAUDIODELAY=0 " + GLACIER_AUDIO_PROBE +
                                    " --set " + Quoted(set) + " --play 2 --driver disk",
                                &out),
            0)
      << out;
  EXPECT_NE(out.find("sample 2: 22050 Hz, 1 channels, 16 bits"), std::string::npos) << out;
  const std::string sample = SampleBytes(ReadAll(set / "K0ffffff.tym"), 2);
  const std::string played = ReadAll(raw);
  // An empty or tiny sample would let the comparison below pass with almost nothing compared.
  ASSERT_GT(sample.size(), 100u);
  // Reads the first channel of frame i as a little-endian 16-bit value. The stride is 2 bytes for
  // the mono bank sample and 4 for the stereo output, so frame 3 of the output starts at byte 12.
  // The casts to unsigned keep the low byte from spreading its sign into the high one.
  auto frame = [](const std::string& bytes, std::size_t i, std::size_t stride) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i * stride]) |
                                     (static_cast<std::uint8_t>(bytes[i * stride + 1]) << 8));
  };
  // The output may begin with silence of unknown length, so both sides are lined up on their first
  // frame that is not zero.
  std::size_t first_sound = 0;
  while (first_sound < sample.size() / 2 && frame(sample, first_sound, 2) == 0) ++first_sound;
  std::size_t first_played = 0;
  const std::size_t played_frames = played.size() / 4;
  while (first_played < played_frames && frame(played, first_played, 4) == 0) ++first_played;
  // Without this the unsigned subtraction below would wrap to a huge start.
  ASSERT_GE(first_played, first_sound);
  // If the sample begins with 3 silent frames and the first sound in the output is frame 1027, the
  // sample started at frame 1024.
  const std::size_t start = first_played - first_sound;
  const std::size_t frames = sample.size() / 2;
  ASSERT_LE(start + frames, played_frames) << "the whole sample was played";
  // Differences are counted, not asserted one by one, so a failure reports how many frames are
  // wrong.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int16_t want = frame(sample, i, 2);
    // Dropping the first two bytes shifts the output by one channel, so the same reader then gives
    // the right channel.
    if (frame(played, start + i, 4) != want || frame(played.substr(2), start + i, 4) != want) ++differing;
  }
  EXPECT_EQ(differing, 0u);
  for (std::size_t i = start + frames; i < played_frames; ++i) ASSERT_EQ(frame(played, i, 4), 0) << "silence after";
}

// The software mixer plays the same effect at its own level: each output
// sample is the bank sample times 16384 / 32768 in the mixer's arithmetic (the
// high half of the product, doubled), in both channels, and nothing is cut off.
TEST(AudioProbe, SoftMixer) {
  support::ScratchDir scratch;
  const fs::path set = fs::path(GLACIER_DATA_DIR) / "sound" / "fetym";
  std::string out;
  ASSERT_EQ(support::RunProgram(std::string(GLACIER_AUDIO_PROBE) + " --mixer soft --set " + Quoted(set) +
                                    " --play 2 --capture " + Quoted(scratch / "out.wav"),
                                &out),
            0)
      << out;
  EXPECT_NE(out.find("renderer: software mixer"), std::string::npos) << out;
  EXPECT_GT(std::atof(out.substr(out.find("rms left: ") + 10).c_str()), -40.0) << out;
  const std::string sample = SampleBytes(ReadAll(set / "K0ffffff.tym"), 2);
  const std::string wave = ReadAll(scratch / "out.wav");
  // The samples begin 8 bytes after the chunk's name: 4 for the name and 4 for the size.
  const std::size_t data = wave.find("data");
  ASSERT_NE(data, std::string::npos);
  const std::string played = wave.substr(data + 8);
  // Here i counts 16-bit values, not frames: in the stereo output, frame f has its left value at 2
  // * f and its right one at 2 * f + 1.
  auto at = [](const std::string& bytes, std::size_t i) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                     (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
  };
  const std::size_t frames = sample.size() / 2;
  std::vector<std::int16_t> want(frames);
  // Doubling after the shift loses the lowest bit, so each result is even: 1001 * 16384 >> 16 is
  // 250, which gives 500 and not 500.5. Negative values round down, so -1 becomes -2.
  for (std::size_t i = 0; i < frames; ++i) want[i] = static_cast<std::int16_t>(((at(sample, i) * 16384) >> 16) * 2);
  // The first sound is sought in the scaled values, not in the bank sample, because sample values
  // from 1 to 3 scale to 0 and would put the start too early.
  std::size_t first_want = 0, first_played = 0;
  while (first_want < frames && want[first_want] == 0) ++first_want;
  while (first_played < played.size() / 4 && at(played, 2 * first_played) == 0) ++first_played;
  ASSERT_GE(first_played, first_want);
  const std::size_t start = first_played - first_want;
  ASSERT_LE(start + frames, played.size() / 4) << "the whole effect was captured";
  std::size_t differing = 0;
  // Each frame adds at most one to the count, whether one channel differs or both.
  for (std::size_t i = 0; i < frames; ++i)
    differing += at(played, 2 * (start + i)) != want[i] || at(played, 2 * (start + i) + 1) != want[i];
  EXPECT_EQ(differing, 0u);
}

TEST(AudioProbe, CapturesABankEffectAndNamesAMissingSet) {
  support::ScratchDir scratch;
  const fs::path set = fs::path(GLACIER_DATA_DIR) / "sound" / "arena22kLtym";
  std::string out;
  ASSERT_EQ(support::RunProgram(std::string(GLACIER_AUDIO_PROBE) + " --set " + Quoted(set) +
                                    " --play 17 --seconds 0.5 --volume 32768 --pan 64 --capture " +
                                    Quoted(scratch / "out.wav"),
                                &out),
            0)
      << out;
  EXPECT_NE(out.find(", looping"), std::string::npos) << out;
  // Half a second at 22050 frames a second is 11025 frames.
  EXPECT_NE(out.find("frames: 11025\n"), std::string::npos) << out;
  // The number starts right after the label, which is 10 characters long for the left side and 11
  // for the right; atof stops at the first character that is not part of it.
  const double left = std::atof(out.substr(out.find("rms left: ") + 10).c_str());
  const double right = std::atof(out.substr(out.find("rms right: ") + 11).c_str());
  // The rink loop is a quiet hiss (its peak is -21 dBFS), heard on both sides.
  EXPECT_GT(left, -50.0) << out;
  EXPECT_GT(right, left) << "panned right";
  // Each frame takes 4 bytes, two channels of 16 bits; the file must be larger than its samples
  // because the header comes on top.
  EXPECT_GT(fs::file_size(scratch / "out.wav"), 11025u * 4);

  // The scratch folder exists but holds no sound set, so the error must name the file that is not
  // there.
  EXPECT_EQ(support::RunProgram(std::string(GLACIER_AUDIO_PROBE) + " --set " + Quoted(scratch.path()) +
                                    " --play 2 --capture " + Quoted(scratch / "none.wav"),
                                &out),
            1);
  EXPECT_NE(out.find("qsgio.wap: missing"), std::string::npos) << out;
}

// Music through the stream player: a tone written by the probe itself, with the
// cue file cdsc builds beside it, reports open, playing, both cues near their
// ticks, then stopped and closed; a file at another rate is refused.
TEST(AudioProbe, StreamsMusicWithItsCuesAndRefusesOtherFormats) {
  support::ScratchDir scratch;
  std::string out;
  const std::string probe = GLACIER_AUDIO_PROBE;
  // Six seconds leave room for both cues, at 2 and 5 seconds, before the tone ends.
  ASSERT_EQ(support::RunProgram(probe + " --tone 440 --seconds 6 --capture " + Quoted(scratch / "tone.wav"), &out), 0)
      << out;
  {
    // The inner block closes the stream, so the list is fully written before cdsc reads it.
    std::ofstream list(scratch / "tone.txt");
    list << "flag on\ncue 100 0:02.000\ncue 101 0:05.000\n";
  }
  ASSERT_EQ(
      support::RunProgram(
          std::string(GLACIER_CDSC) + " " + Quoted(scratch / "tone.txt") + " -o " + Quoted(scratch / "tone.cds"), &out),
      0)
      << out;
  // Only the WAVE file is named here; the cues are found through tone.cds, which has the same name
  // and folder.
  ASSERT_EQ(
      support::RunProgram(
          probe + " --stream " + Quoted(scratch / "tone.wav") + " --capture " + Quoted(scratch / "out.wav"), &out),
      0)
      << out;
  std::vector<std::pair<int, int>> calls;  // tick, code
  // Collects each reported call in the order printed. The search resumes one character after the
  // last match, so no line is met twice.
  for (std::size_t at = out.find("tick "); at != std::string::npos; at = out.find("tick ", at + 1)) {
    int tick = 0, code = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "tick %d: %d", &tick, &code), 2) << out;
    calls.emplace_back(tick, code);
  }
  ASSERT_EQ(calls.size(), 6u) << out;
  // The order matters as well as the codes: 1 and 2 open and start the stream, 100 and 101 are the
  // cues from the list, and 5 and 6 stop and close it.
  const int codes[] = {1, 2, 100, 101, 5, 6};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(calls[i].second, codes[i]) << out;
  // Ticks are measured from the start of play, not from the opening. Two seconds are 125 ticks and
  // five are 312.5, so a tick is 16 ms and the tolerance of 3 ticks is 48 ms.
  EXPECT_NEAR(calls[2].first - calls[1].first, 125, 3) << out;
  EXPECT_NEAR(calls[3].first - calls[1].first, 312, 3) << out;
  // The RMS of a full-scale sine is about 3.01 dB below its peak, and the search leaves the
  // decimals free.
  EXPECT_NE(out.find("rms left: -3."), std::string::npos) << out;

  ASSERT_EQ(support::RunProgram(probe + " --tone 440 --rate 44100 --capture " + Quoted(scratch / "fast.wav"), &out), 0);
  EXPECT_EQ(
      support::RunProgram(
          probe + " --stream " + Quoted(scratch / "fast.wav") + " --capture " + Quoted(scratch / "none.wav"), &out),
      1);
  EXPECT_NE(out.find("fast.wav is 44100 Hz, 2 channels, 16 bits; the stream plays 22050 Hz"), std::string::npos) << out;
  // A refused file still ends with the stopped call, so a caller waiting for the end of the music
  // is told.
  EXPECT_NE(out.find(": 5 (stopped)"), std::string::npos) << out;
}

}  // namespace
