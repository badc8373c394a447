// WAVE reading and compressed-audio conversion, with fixtures written in the
// test by WriteWaveFile and read through the in-memory back-end.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/core_file.h"
#include "platform/log.h"
#include "platform/sound/wave_decoder.h"
#include "platform/sound/wave_file_writer.h"
#include "support/recording_backend.h"
#include "tympan/acm_converter.h"
#include "tympan/io_service.h"
#include "tympan/wave_reader.h"

namespace tympan {
namespace {

// Checks that IoService opens, reads and converts WAVE files correctly, with libsndfile's own
// decode as the yardstick. Fixture writes a tone to disk and hands the same bytes to the in-memory
// back end, so Reference and the service decode identical data. The tests follow one order:
// OpenWave fills in the format and the byte count, and a conversion if the data is compressed; the
// caller then supplies a buffer, calls ReadWave and ends with CloseWave. A long file also needs
// TickConversions until the request's conversion is gone. The open handle count shows whether
// files were given back.
std::vector<std::uint8_t> Tone(std::uint32_t rate, std::uint16_t channels, double seconds) {
  const auto frames = static_cast<std::uint32_t>(rate * seconds);
  std::vector<std::uint8_t> pcm;
  pcm.reserve(std::size_t{frames} * channels * 2);
  for (std::uint32_t i = 0; i < frames; ++i) {
    for (std::uint16_t c = 0; c < channels; ++c) {
      // The factor climbs by 0.05 a frame, from 440 to 689.95 at frame 4999 for the first channel,
      // then falls back. The drift keeps the wave from repeating every cycle, so data shifted by a
      // few frames does not match. The second channel starts at 880, so swapped channels show too.
      const double hz = 440.0 * (c + 1) + (i % 5000) * 0.05;
      const auto v = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * hz * i / rate)));
      pcm.push_back(static_cast<std::uint8_t>(v & 0xFF));
      pcm.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
  }
  return pcm;
}

// Gives each test its own scratch folder and puts the in-memory back end in place of the selected
// one for as long as the test runs.
class WaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name together make the folder, so tests running side by side do not touch
    // each other's files.
    dir = std::filesystem::path(GLACIER_SCRATCH_DIR) / (std::string("tympan.") + info->test_suite_name() + "." +
                                                        info->name());
    // Clears what an earlier run that broke off may have left behind.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Null when no back end was selected; TearDown then shuts the file system down instead of
    // restoring one.
    previous = core::SelectedFileBackend();
    core::InitFileSystem(&backend);
  }
  void TearDown() override {
    // The file system holds a pointer to the backend member, so it has to be pointed elsewhere
    // before the fixture is destroyed.
    if (previous) {
      core::InitFileSystem(previous);
    } else {
      core::ShutdownFileSystem();
    }
    std::filesystem::remove_all(dir);
  }

  // Writes a fixture, keeps its bytes as an in-memory file and returns its path on disk.
  std::string Fixture(const std::string& name, std::uint32_t rate, std::uint16_t channels, double seconds,
                      platform::WaveEncoding encoding) {
    const std::string path = (dir / name).string();
    std::string error;
    EXPECT_TRUE(platform::WriteWaveFile(path, platform::PcmFormat(rate, channels, 16), Tone(rate, channels, seconds),
                                        encoding, &error))
        << error;
    // The bytes come back from disk and not from the writer's input, so the service sees the
    // headers and the encoded data just as libsndfile does.
    std::ifstream in(path, std::ios::binary);
    backend.files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    return path;
  }

  // libsndfile's own decode of a file on disk, as 16-bit little-endian bytes.
  static std::vector<std::uint8_t> Reference(const std::string& path) {
    // libsndfile wants the info cleared before it opens a file for reading.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr);
    // sf_readf_short counts in frames, while the vector holds one short per channel and frame.
    std::vector<short> samples(static_cast<std::size_t>(info.frames) * info.channels);
    sf_readf_short(f, samples.data(), info.frames);
    sf_close(f);
    std::vector<std::uint8_t> bytes;
    for (short s : samples) {
      bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(s) >> 8) & 0xFF));
    }
    return bytes;
  }

  std::filesystem::path dir;
  core::FileBackend* previous = nullptr;
  support::RecordingBackend backend;
  IoService service;
};

TEST_F(WaveTest, PcmOpensWithoutConversionAndReadsItsDataSize) {
  Fixture("pcm.wav", 22050, 1, 0.5, platform::WaveEncoding::kPcm);
  IoRequest r;
  r.name = "PCM.WAV";
  backend.files["PCM.WAV"] = backend.files["pcm.wav"];
  platform::WaveFormat format;
  ASSERT_EQ(service.OpenWave(&r, &format), 0);
  EXPECT_EQ(r.conversion, nullptr);
  EXPECT_EQ(format, platform::PcmFormat(22050, 1, 16));
  // Half a second at 22050 Hz is 11025 frames, 22050 bytes at two bytes each.
  EXPECT_EQ(r.count, 22050u);
  // Room for the ten bytes asked for beyond the data, so even a read that ran on past the chunk
  // would stay inside the buffer.
  std::vector<std::uint8_t> data(r.count + 10);
  r.buffer = data.data();
  r.count += 10;
  ASSERT_EQ(service.ReadWave(&r), 0);
  EXPECT_EQ(r.transferred, 22050u);
  EXPECT_NE(r.operation & kIoShortRead, 0u) << "asking past the data is a short read";
  const auto pcm = Tone(22050, 1, 0.5);
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), data.begin()));
  service.CloseWave(&r);
  EXPECT_EQ(backend.open_handles, 0);
}

// Decoded output equals libsndfile's decode of the same file, read whole and in
// runs: of a few blocks, and of 4,096 bytes, less than one decoded block at
// 44,100 Hz stereo, whose remainder must wait for the next run.
TEST_F(WaveTest, AdpcmDecodesLikeLibsndfile) {
  for (auto encoding : {platform::WaveEncoding::kImaAdpcm, platform::WaveEncoding::kMsAdpcm}) {
    const bool ima = encoding == platform::WaveEncoding::kImaAdpcm;
    SCOPED_TRACE(ima ? "IMA ADPCM" : "Microsoft ADPCM");
    const std::string name = ima ? "ima.wav" : "ms.wav";
    const std::vector<std::uint8_t> reference = Reference(Fixture(name, 44100, 2, 1.3, encoding));
    for (int runs : {0, 1, 2}) {
      SCOPED_TRACE(runs == 0 ? "whole" : runs == 1 ? "in runs of 3 blocks" : "in runs of 4,096 bytes");
      IoRequest r;
      r.name = name;
      platform::WaveFormat format;
      ASSERT_EQ(service.OpenWave(&r, &format), 0);
      ASSERT_NE(r.conversion, nullptr);
      EXPECT_EQ(format, platform::PcmFormat(44100, 2, 16));
      EXPECT_GE(r.count, reference.size());
      std::vector<std::uint8_t> out;
      if (runs == 0) {
        // Before the read, count is the announced size and so the room needed; afterwards it is
        // the number of bytes delivered, hence the second resize.
        out.resize(r.count);
        r.buffer = out.data();
        ASSERT_EQ(service.ReadWave(&r), 0);
        EXPECT_EQ(r.conversion, nullptr) << "a short file converts whole at once";
        out.resize(r.count);
      } else {
        r.stream_flags = kStreamDrivesConversion;  // as a streaming player reads
        AcmConversion* conversion = r.conversion;
        // The decoded size of one source block. It decides whether a run holds several blocks or,
        // at 4,096 bytes, only part of one.
        const std::uint32_t block_bytes = conversion->DestSize(conversion->source_format.block_align);
        const std::uint32_t run = runs == 1 ? 3 * block_bytes : 4096;
        if (runs == 2) {
          ASSERT_GT(block_bytes, run) << "the run must be smaller than a decoded block";
        }
        std::vector<std::uint8_t> part(run);
        // The bound only stops a read that never reports its end: 1.3 s is about 229,320 bytes,
        // some 56 runs of 4,096.
        for (int i = 0; i < 10000; ++i) {
          r.buffer = part.data();
          // ReadWave replaces count with the bytes it delivered, and with 0 at the end, so the
          // room has to be stated again for each run.
          r.count = run;
          ASSERT_EQ(service.ReadWave(&r), 0);
          if (r.count == 0) break;
          ASSERT_LE(r.count, run) << "a run never writes past its room";
          out.insert(out.end(), part.begin(), part.begin() + r.count);
        }
      }
      // Only the reference's length is compared; the service may deliver more, as decoding whole
      // blocks can add samples after the sound.
      ASSERT_GE(out.size(), reference.size());
      EXPECT_TRUE(std::equal(reference.begin(), reference.end(), out.begin()));
      service.CloseWave(&r);
      EXPECT_EQ(r.conversion, nullptr);
      EXPECT_EQ(backend.open_handles, 0);
    }
  }
}

// MPEG layer III in WAVE (format tag 85), written by libsndfile's encoder,
// decodes like libsndfile's own reading of the file.
TEST_F(WaveTest, MpegLayer3DecodesLikeLibsndfile) {
#if GLACIER_SNDFILE_HAS_MPEG
  ASSERT_TRUE(platform::WaveDecoder::CanDecode(platform::kWaveFormatMpegLayer3));
  const std::vector<std::uint8_t> reference =
      Reference(Fixture("mp3.wav", 22050, 1, 0.5, platform::WaveEncoding::kMpegLayer3));
  // Half a second is 22050 bytes. A nearly empty reference would let the comparisons below pass
  // without proving anything.
  ASSERT_GT(reference.size(), 20000u);
  IoRequest r;
  r.name = "mp3.wav";
  platform::WaveFormat format;
  ASSERT_EQ(service.OpenWave(&r, &format), 0);
  ASSERT_NE(r.conversion, nullptr);
  EXPECT_EQ(r.conversion->source_format.format_tag, platform::kWaveFormatMpegLayer3);
  EXPECT_EQ(format, platform::PcmFormat(22050, 1, 16));
  std::vector<std::uint8_t> out(r.count);
  r.buffer = out.data();
  ASSERT_EQ(service.ReadWave(&r), 0);
  // The count comes from the mean byte rate, so it may fall a few frames short of the decode.
  ASSERT_GE(r.count, reference.size() * 95 / 100);
  // Either side may be the longer one, so the comparison covers only the part both have.
  const std::size_t n = std::min<std::size_t>(r.count, reference.size());
  EXPECT_TRUE(std::equal(reference.begin(), reference.begin() + n, out.begin()));
  service.CloseWave(&r);
  EXPECT_EQ(backend.open_handles, 0);
#else
  // Without MPEG support in libsndfile the decoder has to say so rather than accept the format.
  EXPECT_FALSE(platform::WaveDecoder::CanDecode(platform::kWaveFormatMpegLayer3));
#endif
}

// A 60 s Microsoft ADPCM file read whole: the first part (at most 1 MiB of
// source) converts at once, the rest one second every two ticks.
TEST_F(WaveTest, LongAdpcmConvertsInTheBackground) {
  const std::string path = Fixture("long.wav", 44100, 2, 60, platform::WaveEncoding::kMsAdpcm);
  IoRequest r;
  r.name = "long.wav";
  platform::WaveFormat format;
  ASSERT_EQ(service.OpenWave(&r, &format), 0);
  // Kept apart because the request's own pointer turns null once the conversion is complete.
  AcmConversion* conversion = r.conversion;
  ASSERT_NE(conversion, nullptr);
  // Has to stay in place until the loop below ends, since the background steps go on writing into
  // it after ReadWave has returned.
  std::vector<std::uint8_t> out(r.count);
  r.buffer = out.data();
  ASSERT_EQ(service.ReadWave(&r), 0);
  ASSERT_EQ(r.conversion, conversion);
  EXPECT_LE(conversion->converted, 1048576u);
  EXPECT_GT(conversion->converted, 0u);
  const std::uint32_t source = conversion->source_total;
  ASSERT_GT(source, 1048576u) << "the source must exceed the first part";
  const std::uint32_t align = conversion->source_format.block_align;
  // One second of source rounded up to whole blocks. With 45,000 bytes a second and blocks of
  // 2,048, for instance, that is 22 blocks or 45,056 bytes.
  const std::uint32_t step = (conversion->source_format.avg_bytes_per_sec + align - 1) / align * align;
  const std::uint32_t remaining = source - conversion->converted;

  // The same tag cannot open a second conversion meanwhile.
  IoRequest second;
  second.name = "long.wav";
  platform::WaveFormat second_format;
  EXPECT_EQ(service.OpenWave(&second, &second_format), -1);

  AcmConverter* converter = conversion->converter;
  int ticks = 0;
  while (r.conversion && ticks < 10000) {
    // The saved pointer is followed only while the converter still lists the conversion, as it may
    // be gone once it has finished.
    const std::uint32_t before = converter->Listed(conversion) ? conversion->converted : 0;
    service.TickConversions();
    ++ticks;
    // The tick is already counted here, so the first, third and fifth must leave the progress as
    // it was. The check is skipped once the request has lost its conversion.
    if (r.conversion && ticks % 2 == 1) {
      EXPECT_EQ(conversion->converted, before) << "stepped on an odd tick";
    }
  }
  // Rounded up, because a last part shorter than a step still takes one: 1,600,000 bytes left in
  // steps of 45,056 make 36 steps, about 72 ticks.
  const int steps = static_cast<int>((remaining + step - 1) / step);
  EXPECT_NEAR(ticks, 2 * steps, 2);
  const std::vector<std::uint8_t> reference = Reference(path);
  EXPECT_TRUE(std::equal(reference.begin(), reference.end(), out.begin()));
  service.CloseWave(&r);
}

TEST_F(WaveTest, EmbeddedWaveReadsThroughTheHostHandle) {
  Fixture("inner.wav", 11025, 1, 0.1, platform::WaveEncoding::kPcm);
  // Filler on both sides: a read that ignored the offset would meet 'x', and one that ran past the
  // data would meet 'y'.
  backend.files["host.bin"] = std::string(100, 'x') + backend.files["inner.wav"] + std::string(50, 'y');
  IoRequest host;
  host.name = "host.bin";
  ASSERT_EQ(service.Open(&host), 0);
  IoRequest inner;
  inner.operation = kIoWaveOpenAt;
  // The WAVE borrows the host's handle, and position says where in the host its RIFF header
  // begins.
  inner.file = host.file;
  inner.position = 100;
  platform::WaveFormat format;
  ASSERT_EQ(service.OpenWave(&inner, &format), 0);
  EXPECT_EQ(inner.wave_close_flags, kWaveKeepsHandle);
  // A tenth of a second at 11025 Hz is cut to 1102 whole frames, 2204 bytes.
  EXPECT_EQ(inner.count, 2204u);
  std::vector<std::uint8_t> data(inner.count);
  inner.buffer = data.data();
  inner.operation = kIoWaveRead;
  ASSERT_EQ(service.ReadWave(&inner), 0);
  EXPECT_EQ(inner.transferred, inner.count);
  service.CloseWave(&inner);
  EXPECT_EQ(backend.open_handles, 1) << "closing the WAVE leaves the host open";
  // The host's own position was not moved by the WAVE.
  std::vector<std::uint8_t> head(100);
  host.buffer = head.data();
  host.count = 100;
  EXPECT_EQ(service.Read(&host), 0);
  // Index 99 is the last filler byte before the RIFF header, so a host position moved forward by
  // even one byte would put 'R' here.
  EXPECT_EQ(head[99], 'x');
  service.Close(&host);
  EXPECT_EQ(backend.open_handles, 0);
}

// Hand-made RIFF files: every row opens with -1 or reads cleanly short.
std::string U32(std::uint32_t v) {
  // RIFF numbers are stored low byte first, and building them byte by byte keeps the rows the same
  // on every host.
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                     static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}
std::string U16(std::uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// With size left at -1 the header tells the body's true length; another value makes the header lie
// while the body stays as it is. The parameter is 64 bits wide so that 0xFFFFFFF0 stays apart from
// -1. No pad byte is added, so a row with an odd body appends its own.
std::string Chunk(const std::string& id, const std::string& body, std::int64_t size = -1) {
  return id + U32(size < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(size)) + body;
}
std::string Fmt(std::uint16_t tag, std::string extra = "", bool with_extra_size = false) {
  // The 16 bytes common to all formats: mono, 22050 Hz, 44100 bytes a second, 2-byte blocks, 16
  // bits. Only the tag varies, and the extra size field is left out unless asked for.
  std::string f = U16(tag) + U16(1) + U32(22050) + U32(44100) + U16(2) + U16(16);
  if (with_extra_size) f += U16(static_cast<std::uint16_t>(extra.size())) + extra;
  return f;
}
std::string Riff(const std::string& form, const std::string& chunks) {
  // The RIFF size also counts the four letters of the form, hence the 4.
  return "RIFF" + U32(static_cast<std::uint32_t>(4 + chunks.size())) + form + chunks;
}

// A usable IMA ADPCM "fmt " (mono, 256-byte blocks of 505 samples) whose extra
// size field says extra_size while only the samples-per-block word follows.
std::string ImaFmt(std::uint16_t extra_size) {
  // A mono block has a 4-byte header holding one sample and then two samples a byte: (256 - 4) * 2
  // + 1 = 505. The chunk comes to 20 bytes, so an extra size of 2 just fits and 4 runs past it.
  return U16(17) + U16(1) + U32(22050) + U32(11155) + U16(256) + U16(4) + U16(extra_size) + U16(505);
}

TEST_F(WaveTest, MalformedFiles) {
  const std::string data(400, '\x11');
  struct Row {
    const char* name;
    std::string bytes;
    bool opens;
    std::uint32_t count;     // bytes the open announces: what a clip player allocates
    std::uint32_t readable;  // PCM data bytes a read delivers
  };
  std::string ima_extra_past = Fmt(17, "", false) + U16(40) + U16(505);  // extra size 40, only 2 present
  // For PCM the announced count is what the file really holds: a data chunk claiming 1000 bytes or
  // 2 GiB still gives 400. For the IMA row, 400 bytes are one full block and a part, counted as
  // two: 2 * 505 samples * 2 bytes = 2020. Its readable value is not checked.
  const Row rows[] = {
      {"not RIFF", "RIFX" + Riff("WAVE", Chunk("fmt ", Fmt(1)) + Chunk("data", data)).substr(4), false, 0, 0},
      {"not WAVE", Riff("AVI ", Chunk("fmt ", Fmt(1)) + Chunk("data", data)), false, 0, 0},
      {"fmt of 14 bytes", Riff("WAVE", Chunk("fmt ", Fmt(1).substr(0, 14)) + Chunk("data", data)), false, 0, 0},
      {"extra size past the chunk", Riff("WAVE", Chunk("fmt ", ima_extra_past) + Chunk("data", data)), false, 0, 0},
      // The bytes after the chunk would make a playable format: only the chunk's bound refuses it.
      {"usable extra size past the chunk", Riff("WAVE", Chunk("fmt ", ImaFmt(4)) + Chunk("data", data)), false, 0, 0},
      {"extra size filling the chunk", Riff("WAVE", Chunk("fmt ", ImaFmt(2)) + Chunk("data", data)), true, 2020, 0},
      {"no data", Riff("WAVE", Chunk("fmt ", Fmt(1)) + Chunk("LIST", "abcd")), false, 0, 0},
      {"chunk size past the end",
       Riff("WAVE", Chunk("fmt ", Fmt(1)) + Chunk("junk", "abcd", 0x7FFFFFF0) + Chunk("data", data)), false, 0, 0},
      {"fmt past the end", Riff("WAVE", Chunk("fmt ", Fmt(1), 0xFFFFFFF0)), false, 0, 0},
      {"data cut short", Riff("WAVE", Chunk("fmt ", Fmt(1)) + Chunk("data", data, 1000)), true, 400, 400},
      {"data of 2 GiB cut short", Riff("WAVE", Chunk("fmt ", Fmt(1)) + Chunk("data", data, 0x80000000u)), true, 400,
       400},
      {"tag 4", Riff("WAVE", Chunk("fmt ", Fmt(4, "ab", true)) + Chunk("data", data)), false, 0, 0},
      {"odd chunk with its pad byte",
       Riff("WAVE", Chunk("fmt ", Fmt(1)) + Chunk("note", "abc") + std::string(1, '\0') + Chunk("data", data)), true,
       400, 400},
      {"truncated header", std::string("RIFF\x10\0\0\0WA", 10), false, 0, 0},
      {"empty", "", false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    backend.files["bad.wav"] = row.bytes;
    IoRequest r;
    r.name = "bad.wav";
    platform::WaveFormat format;
    platform::LogCapture quiet;
    ASSERT_EQ(service.OpenWave(&r, &format), row.opens ? 0 : -1);
    if (row.opens) {
      EXPECT_EQ(r.count, row.count);
      // Noted before the read, because ReadWave clears the conversion when a short file converts
      // whole.
      const bool pcm = r.conversion == nullptr;
      std::vector<std::uint8_t> out(1000);
      r.buffer = out.data();
      // More than the 400 bytes a PCM row holds, so each of them must report a short read, and no
      // more than the buffer has room for.
      r.count = 1000;
      ASSERT_EQ(service.ReadWave(&r), 0);
      if (pcm) {
        EXPECT_EQ(r.transferred, row.readable);
        EXPECT_NE(r.operation & kIoShortRead, 0u);
      }
      service.CloseWave(&r);
      if (r.conversion) r.conversion->Release();
    }
    // Holds for refused files as well: OpenWave has to close the file itself when it fails, since
    // no CloseWave follows.
    EXPECT_EQ(backend.open_handles, 0);
  }
}

}  // namespace
}  // namespace tympan
