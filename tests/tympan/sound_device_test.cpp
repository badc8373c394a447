// The sound device: output-format files, the bank-set walk, sample tables from
// bank files (good and malformed), and the voice budgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/byte_io.h"
#include "sound_set_fixture.h"
#include "tympan/sound_voice.h"

namespace tympan::testing {
namespace {

using SoundDeviceTest = SoundSetTest;
using BankFileTest = SoundSetTest;

std::vector<std::string> Opens(const support::RecordingBackend& backend) {
  std::vector<std::string> opens;
  for (const std::string& call : backend.calls)
    if (call.rfind("open ", 0) == 0) opens.push_back(call.substr(5));
  return opens;
}

TEST_F(SoundDeviceTest, OutputFormatFileMakesAControllerWithTheDefaultBudgets) {
  PutOutputFormat(1, 44100, 8);
  ASSERT_EQ(LoadFile("qsgio.wap"), 0);
  EXPECT_NE(controller(), nullptr);
  EXPECT_EQ(device.hardware_renderer, nullptr);
  EXPECT_EQ(device.general_renderer->enabled, 1u);
  EXPECT_EQ(device.output_format, platform::PcmFormat(44100, 1, 8));
  platform::WaveFormat out;
  device.output()->GetFormat(&out);
  EXPECT_EQ(out, platform::PcmFormat(44100, 1, 8));
  const std::uint32_t maxima[kBudgetCount] = {32, 0, 12, 0, 32, 12, 32, 0, 32};
  for (int i = 0; i < kBudgetCount; ++i) {
    EXPECT_EQ(device.budgets[i].maximum, maxima[i]) << "budget " << i;
    EXPECT_EQ(device.budgets[i].in_use, 0u) << "budget " << i;
  }
  EXPECT_EQ(device.current_set, kNoBankSet);
  EXPECT_EQ(backend.open_handles, 0);
}

// A set load reads qsgio.wap again while the effect that started it still
// sounds: the voice is freed with its budget place before its renderer and
// sample buffer go.
TEST_F(SoundDeviceTest, SecondOutputFormatFileFreesTheVoicesThatStillSound) {
  LoadSet({Tone(0, 2000)});
  EffectPlayer player(device);
  ASSERT_EQ(player.PlayWithVolume(0, 40000, 10), 0);
  Tick();
  ASSERT_EQ(Playing(), 1u);
  ASSERT_EQ(device.budgets[kBudgetAll].in_use, 1u);

  ASSERT_EQ(LoadFile("qsgio.wap"), 0);
  EXPECT_EQ(player.voices.head(), nullptr) << "the effect left the player's list";
  for (int i = 0; i < kBudgetCount; ++i) EXPECT_EQ(device.budgets[i].in_use, 0u) << "budget " << i;
  EXPECT_NE(device.general_renderer, nullptr);
  EXPECT_EQ(Playing(), 0u);
  EXPECT_EQ(device.FindSample(0), nullptr) << "the banks went with the renderers";
  // The rebuilt set plays again.
  ASSERT_EQ(device.LoadBankSet(0x00FFFFFF, ""), 0);
  EXPECT_EQ(player.Play(0), 0);
  Tick();
  EXPECT_EQ(Playing(), 1u);
}

TEST_F(SoundDeviceTest, OutputFormatsOutsideTheSetRangeFail) {
  struct Row {
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint16_t bits;
  };
  for (const Row& row :
       {Row{3, 22050, 16}, Row{0, 22050, 16}, Row{2, 7999, 16}, Row{2, 48001, 16}, Row{2, 22050, 24}}) {
    SCOPED_TRACE(::testing::Message() << row.channels << " channels, " << row.rate << " Hz, " << row.bits << " bits");
    PutOutputFormat(row.channels, row.rate, row.bits);
    EXPECT_EQ(LoadFile("qsgio.wap"), -1);
  }
  EXPECT_EQ(LoadFile("missing.wap"), -1);
  PutFile("short.wap", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(LoadFile("short.wap"), -1);
  EXPECT_EQ(backend.open_handles, 0);
}

// The budgets of L = all, 2D/3D, software/hardware and their pairs.
TEST_F(SoundDeviceTest, BudgetsRefuseTheVoiceOverTheirMaximum) {
  LoadSet({Tone(0)});
  std::vector<std::unique_ptr<SoundVoice>> voices;
  auto add = [&](std::uint32_t mode) {
    voices.push_back(std::make_unique<SoundVoice>());
    const std::int32_t result = device.RegisterVoice(voices.back().get(), mode);
    if (result == 0) voices.back()->mode = mode;
    return result;
  };
  for (int i = 0; i < 12; ++i) ASSERT_EQ(add(kMode3D), 0);
  EXPECT_EQ(add(kMode3D), -1) << "a 13th 3D voice";
  EXPECT_EQ(add(kModeHardware), -1) << "no hardware voices";
  EXPECT_EQ(device.budgets[kBudget2D].in_use, 0u) << "a refused hardware voice takes no 2D place";
  for (int i = 0; i < 20; ++i) ASSERT_EQ(add(0), 0);
  EXPECT_EQ(add(0), -1) << "a 33rd voice";
  EXPECT_EQ(device.budgets[kBudgetAll].in_use, 32u);
  voices.clear();  // each unregisters
  for (int i = 0; i < kBudgetCount; ++i) EXPECT_EQ(device.budgets[i].in_use, 0u) << "budget " << i;
}

// The walk over the set id's bytes: which bank files a change of set opens.
TEST_F(BankFileTest, SetWalkOpensTheBanksOfTheLevelsThatChange) {
  struct Row {
    const char* what;
    std::uint32_t from;
    std::uint32_t to;
    std::vector<std::string> opens;
    std::uint32_t counts[4];
  };
  const Row rows[] = {
      {"from nothing, every level",
       kNoBankSet,
       0x01020304,
       {"K1ffffff.tym", "K102ffff.tym", "K10203ff.tym", "K1020304.tym"},
       {1, 2, 3, 4}},
      {"only the last byte changes", 0x01020304, 0x01020305, {"K1020305.tym"}, {1, 2, 3, 4}},
      {"the same set again", 0x01020304, 0x01020304, {}, {1, 2, 3, 4}},
      {"level 1 becomes 0xFF", 0x01020304, 0x01FFFFFF, {}, {1, 0, 0, 0}},
      {"a change below level 0 keeps the upper bytes",
       0x01020304,
       0x01050607,
       {"K105ffff.tym", "K10506ff.tym", "K1050607.tym"},
       {1, 2, 3, 4}},
  };
  PutOutputFormat();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(LoadFile("qsgio.wap"), 0);
    // Level L's bank holds L + 1 samples, so the counts show which level came from where.
    for (std::uint32_t set : {row.from, row.to})
      for (std::uint32_t level = 0; level < 4 && ((set >> (24 - 8 * level)) & 0xFF) != 0xFF; ++level) {
        std::vector<tymbank::SampleSpec> samples;
        for (std::uint32_t i = 0; i <= level; ++i) samples.push_back(Tone(i, 10));
        PutBank(set, level, samples);
      }
    if (row.from != kNoBankSet) {
      ASSERT_EQ(device.LoadBankSet(row.from, ""), 0);
    }
    backend.calls.clear();
    ASSERT_EQ(device.LoadBankSet(row.to, ""), 0);
    EXPECT_EQ(Opens(backend), row.opens);
    EXPECT_EQ(device.current_set, row.to);
    for (int level = 0; level < 4; ++level) EXPECT_EQ(device.sample_counts[level], row.counts[level]) << level;
  }
  // A bank that is missing fails at once and keeps the current id.
  backend.files.erase("K1050607.tym");
  ASSERT_EQ(device.LoadBankSet(0x01020304, ""), 0);
  EXPECT_EQ(device.LoadBankSet(0x01020307, ""), -1);
  EXPECT_EQ(device.current_set, 0x01020304u);
  // A directory goes before the name.
  backend.calls.clear();
  EXPECT_EQ(device.LoadBankSet(0x01020305, "sound\\fetym"), -1);
  EXPECT_EQ(Opens(backend), std::vector<std::string>{"sound\\fetym\\K1020305.tym"});
}

TEST_F(BankFileTest, NotResidentRecordLeavesLaterIdsPlayable) {
  tymbank::SampleSpec middle = Tone(1);
  middle.not_resident = true;
  LoadSet({Tone(0), middle, Tone(2)});
  ASSERT_EQ(device.sample_counts[0], 3u);
  ASSERT_NE(device.FindSample(1), nullptr);
  EXPECT_EQ(device.FindSample(1)->buffer, nullptr);
  ASSERT_NE(device.FindSample(2), nullptr);
  EXPECT_NE(device.FindSample(2)->buffer, nullptr);
  EXPECT_EQ(device.FindSample(3), nullptr);

  EffectPlayer player(device);
  EXPECT_EQ(player.Play(1), 0) << "found, and plays nothing";
  EXPECT_EQ(player.voices.head(), nullptr);
  EXPECT_EQ(device.budgets[kBudgetAll].in_use, 0u);
  EXPECT_EQ(player.Play(2), 0);
  EXPECT_EQ(player.Play(0), 0);
  Tick();
  EXPECT_EQ(Playing(), 2u);
}

// Bank and output-format files are outside input: each malformed file is
// refused (-1) or gives a clean not-resident record, and nothing is read
// outside its bytes (ASan).
TEST_F(BankFileTest, MalformedBanksAreRefusedOrLeaveTheRecordUnloaded) {
  // A good bank: the chunk at 44, descriptors at 52 and 68 (level, table
  // offset, size), the table at 84, sample 0's data offset at 84 + 24, size at 84 + 28.
  const std::vector<std::uint8_t> good = BankBytes(0, {Tone(0, 10)});
  auto patched = [&](std::size_t at, std::uint32_t value) {
    std::vector<std::uint8_t> bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
  };
  auto patched16 = [&](std::size_t at, std::uint16_t value) {
    std::vector<std::uint8_t> bytes = good;
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    return bytes;
  };
  const auto size = static_cast<std::uint32_t>(good.size());
  std::vector<std::uint8_t> two_tables = good;
  {
    // A second chunk, after the first, naming the same level-0 table.
    core::ByteWriter more;
    more.U32(kChunkSamples);
    more.U32(size + 40 - 44);
    for (int i = 0; i < 2; ++i) SampleDescriptor{0, 0, 84, 56}.Write(more);
    two_tables.insert(two_tables.end(), more.bytes().begin(), more.bytes().end());
  }
  enum Expect { kRefused, kNotResident, kNoTable };
  struct Row {
    const char* what;
    std::vector<std::uint8_t> bytes;
    Expect expect;
  };
  const std::vector<Row> rows = {
      {"level 4", patched(72, 4), kRefused},
      {"a second table for level 0", two_tables, kRefused},
      {"a table offset past the end", patched(76, size + 4), kRefused},
      {"a table size past the end", patched(80, 56 * 1000), kRefused},
      {"data offset + size past the end", patched(84 + 24, size - 10), kRefused},
      {"size 0xFFFFFFF0", patched(84 + 28, 0xFFFFFFF0u), kRefused},
      {"chunk type 200", patched(44, 200), kNoTable},
      {"a chunk end before its own header", patched(48, 0), kRefused},
      {"a chunk end past the file", patched(48, size), kRefused},
      {"a truncated header", std::vector<std::uint8_t>(good.begin(), good.begin() + 30), kRefused},
      {"a record with tag 2", patched16(84, 2), kNotResident},
      {"a record with a wrong block align", patched16(84 + 12, 4), kNotResident},
      {"a record of 0 bytes", patched(84 + 28, 0), kNotResident},
  };
  PutOutputFormat();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(LoadFile("qsgio.wap"), 0);
    PutFile("K0ffffff.tym", row.bytes);
    const std::int32_t result = device.LoadBankSet(0x00FFFFFF, "");
    switch (row.expect) {
      case kRefused:
        EXPECT_EQ(result, -1);
        EXPECT_EQ(device.FindSample(0), nullptr);
        break;
      case kNoTable:
        EXPECT_EQ(result, 0);
        EXPECT_EQ(device.FindSample(0), nullptr);
        break;
      case kNotResident: {
        EXPECT_EQ(result, 0);
        const Sample* sample = device.FindSample(0);
        ASSERT_NE(sample, nullptr);
        EXPECT_NE(sample->not_resident, 0);
        EXPECT_EQ(sample->buffer, nullptr);
        break;
      }
    }
    EXPECT_EQ(backend.open_handles, 0);
  }
}

// A bank with two samples written field by field, as the format lays it out,
// holds tymbank's bytes and loads into the records it describes.
TEST_F(BankFileTest, BankWrittenByHandEqualsTymbanksAndLoads) {
  tymbank::SampleSpec first = Tone(0, 10);
  first.loop = true;
  first.sample_class = 7;
  first.reference_distance = 2.5f;
  tymbank::SampleSpec second;
  second.id = 1;
  second.kind = tymbank::SourceKind::kSilence;
  second.ms = 1;
  second.flags = kSample3D;
  second.envelope_mode = 2;
  second.attack = 3;
  second.decay = 4;
  second.release = 300;
  second.sustain = 20000;
  const std::vector<std::uint8_t> written = BankBytes(2, {first, second});

  const std::uint32_t first_bytes = 221 * 2, second_bytes = 22 * 2;  // 10 ms and 1 ms at 22050 Hz
  core::ByteWriter out;
  out.U32(2);  // a bank file
  out.U32(0);
  out.Zeros(36);
  out.U32(3);  // the sample chunk, ending at the file's end
  out.U32(84 + 2 * 56 + first_bytes + second_bytes - 44);
  for (int i = 0; i < 2; ++i) {
    out.U32(0);
    out.U32(2);   // level
    out.U32(84);  // table offset
    out.U32(112);
  }
  auto record = [&](std::uint32_t data_offset, std::uint32_t bytes, std::uint32_t flags, float distance,
                    std::uint8_t klass, std::uint8_t loop, std::uint8_t envelope, std::uint8_t a, std::uint8_t d,
                    std::uint16_t r, std::uint16_t s) {
    out.U16(1);
    out.U16(1);
    out.U32(22050);
    out.U32(44100);
    out.U16(2);
    out.U16(16);
    out.U16(0);
    out.U16(0);         // resident
    out.U32(2u << 24);  // level word
    out.U32(data_offset);
    out.U32(bytes);
    out.U32(0);
    out.U32(flags);
    out.F32(distance);
    out.U8(klass);
    out.U8(0);
    out.U8(loop);
    out.U8(envelope);
    out.U8(a);
    out.U8(d);
    out.U16(r);
    out.U16(s);
    out.U16(0);
  };
  record(196, first_bytes, 0, 2.5f, 7, 1, 0, 0, 0, 0, 0);
  record(196 + first_bytes, second_bytes, 0x10, 1.0f, 0, 0, 2, 3, 4, 300, 20000);
  ASSERT_GE(written.size(), 196u);
  out.Bytes(written.data() + 196, written.size() - 196);
  EXPECT_EQ(out.bytes(), written);

  PutOutputFormat();
  ASSERT_EQ(LoadFile("qsgio.wap"), 0);
  PutFile("level2.tym", written);
  ASSERT_EQ(LoadFile("level2.tym"), 0);
  const Sample* s = device.FindSample(0x02000001);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->flags, kSample3D);
  EXPECT_EQ(s->envelope_mode, 2);
  EXPECT_EQ(s->release_steps, 300);
  EXPECT_EQ(s->sustain_level, 20000);
  const Sample* f = device.FindSample(0x02000000);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->loop, 1);
  EXPECT_EQ(f->sample_class, 7);
  EXPECT_EQ(f->reference_distance, 2.5f);
  ASSERT_NE(f->data, nullptr);
  EXPECT_TRUE(std::equal(f->data, f->data + first_bytes, written.begin() + 196)) << "the data view holds the bytes";
}

// Each sample holds the bytes its record points at, wherever the bank lays them:
// in record order and in reverse order (read at once into one block), and far
// apart (read one by one, so a gap costs no memory).
TEST_F(BankFileTest, SamplesHoldTheBytesTheirRecordsPointAtInAnyLayout) {
  tymbank::SampleSpec high = Tone(1, 20);
  high.hz = 880;
  const std::vector<std::uint8_t> bank = BankBytes(0, {Tone(0, 10), high});
  // Record i lies at 84 + 56 i, its data offset at +24 and its size at +28.
  const auto field = [](const std::vector<std::uint8_t>& b, std::size_t at) {
    return core::ByteReader(b.data() + at, 4).U32();
  };
  const auto set_field = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    core::ByteWriter(std::span<std::uint8_t>(b.data() + at, 4)).U32(v);
  };
  const std::uint32_t offset[2] = {field(bank, 84 + 24), field(bank, 140 + 24)};
  const std::uint32_t size[2] = {field(bank, 84 + 28), field(bank, 140 + 28)};
  ASSERT_EQ(offset[1], offset[0] + size[0]);
  const std::vector<std::uint8_t> data[2] = {{bank.begin() + offset[0], bank.begin() + offset[0] + size[0]},
                                             {bank.begin() + offset[1], bank.begin() + offset[1] + size[1]}};
  ASSERT_NE(data[0], std::vector<std::uint8_t>(data[1].begin(), data[1].begin() + size[0]));

  enum class Layout { kInOrder, kReversed, kFarApart };
  for (const Layout layout : {Layout::kInOrder, Layout::kReversed, Layout::kFarApart}) {
    SCOPED_TRACE(static_cast<int>(layout));
    std::vector<std::uint8_t> file = bank;
    if (layout == Layout::kReversed) {
      std::copy(data[1].begin(), data[1].end(), file.begin() + offset[0]);
      std::copy(data[0].begin(), data[0].end(), file.begin() + offset[0] + size[1]);
      set_field(file, 140 + 24, offset[0]);
      set_field(file, 84 + 24, offset[0] + size[1]);
    } else if (layout == Layout::kFarApart) {
      file.resize(file.size() + 65536);  // a gap of zeros, then the first sample's data again
      set_field(file, 84 + 24, static_cast<std::uint32_t>(file.size()));
      file.insert(file.end(), data[0].begin(), data[0].end());
      std::fill(file.begin() + offset[0], file.begin() + offset[1], 0);
      set_field(file, 48, static_cast<std::uint32_t>(file.size() - 44));  // the chunk runs to the end
    }
    PutOutputFormat();
    ASSERT_EQ(LoadFile("qsgio.wap"), 0);
    PutFile("level0.tym", file);
    ASSERT_EQ(LoadFile("level0.tym"), 0);
    for (std::uint32_t id = 0; id < 2; ++id) {
      const Sample* sample = device.FindSample(id);
      ASSERT_NE(sample, nullptr);
      ASSERT_NE(sample->data, nullptr);
      platform::SoundBufferCaps caps;
      sample->buffer->GetCaps(&caps);
      EXPECT_EQ(caps.buffer_bytes, size[id]);
      EXPECT_TRUE(std::equal(data[id].begin(), data[id].end(), sample->data)) << "sample " << id;
    }
  }
}

}  // namespace
}  // namespace tympan::testing
