/*
 * Turns manifest text into the bytes of a sound set, and built files back into manifest text.
 * ParseManifest fills a Manifest whose samples end up sorted with gaps filled, so that a sample's
 * position equals its id. BuildSoundSet relies on that order: it makes the sound data with
 * MakeSampleData and passes specs and data, index for index, to BuildBankFile. DumpFiles goes the
 * other way, picking DumpOutputFormat or DumpBank by a file's first word. The public functions
 * that can fail return false with a message in error, and built files stay in memory for the
 * caller to write.
 */
#include "tymbank/sound_bank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include "core/byte_io.h"
#include "platform/sound/wave_file_writer.h"
#include "textsrc/text_source.h"
#include "tympan/acm_converter.h"
#include "tympan/io_request.h"
#include "tympan/io_service.h"
#include "tympan/sound_device.h"

namespace tymbank {
namespace {

// The gap warning in ParseManifest spells this length out as 10 ms, so the two must change
// together. At 22050 Hz it comes to 221 frames.
constexpr std::uint32_t kGapMs = 10;
// Ten minutes. The messages in ParseSample quote this limit as a number.
constexpr std::uint32_t kMaxMs = 600000;
// Also bounds the gap filling: a level holding just sample 65535 gets 65535 silent samples before
// it.
constexpr std::uint32_t kMaxId = 0xFFFF;
// The three peaks stay below 32767, so a generated wave is not clipped in PutSample.
constexpr double kToneAmplitude = 12000.0;
constexpr double kNoiseAmplitude = 8000.0;
constexpr double kClickAmplitude = 20000.0;

// Level 0 is the top byte and level 3 the lowest: for set 0x0012FFFF, level 1 shifts by 16 and
// gives 0x12. A level above 3 would wrap the subtraction, so callers keep to 0 to 3. The value
// 0xFF means that the set has no bank at that level.
std::uint32_t SelectorOf(std::uint32_t set_id, std::uint32_t level) { return (set_id >> (8 * (3 - level))) & 0xFF; }

// Words of a line; a quoted text is one word and keeps its quotes.
bool SplitWords(std::string_view line, std::vector<std::string>* words, std::string* error) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (line[pos] == ' ' || line[pos] == '\t') {
      ++pos;
      continue;
    }
    // A comment starts only where a word could start; a # inside a bare word belongs to that word.
    if (line[pos] == '#') break;
    if (line[pos] == '"') {
      std::string text;
      if (!textsrc::ParseQuoted(line, &pos, &text, error)) return false;
      // The leading quote is put back as a mark: ParseSample uses it to tell a file name from a
      // bare word and strips it again.
      words->push_back("\"" + text);
      continue;
    }
    // A bare word runs to the next blank, so a quote in its middle is an ordinary character.
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
    words->emplace_back(line.substr(start, pos - start));
  }
  return true;
}

// Leaves *out alone when the word is refused, so defaults survive. Callers pass a max that fits 32
// bits, which keeps the cast from cutting the value.
bool Unsigned(const std::string& word, std::uint64_t max, std::uint32_t* out) {
  std::uint64_t value = 0;
  if (!textsrc::ParseNumber(word, max, &value)) return false;
  *out = static_cast<std::uint32_t>(value);
  return true;
}

// Reads a finite number within min and max, both included; the whole word must be used up, so
// "440Hz" is refused.
bool Real(const std::string& word, double min, double max, double* out) {
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  // An empty word also leaves end at the terminator, hence its own test. NaN compares false with
  // both limits, so isfinite is what stops it.
  if (word.empty() || *end != '\0' || !std::isfinite(value) || value < min || value > max) return false;
  *out = value;
  return true;
}

// Takes either one number or names joined by |. The number form is needed to read back what
// FlagWords prints for bits that have no name.
bool ParseSampleFlags(const std::string& word, std::uint32_t* flags) {
  std::uint32_t value = 0;
  if (Unsigned(word, 0xFFFFFFFF, &value)) {
    *flags = value;
    return true;
  }
  std::size_t start = 0;
  // The <= lets an empty last part through to be refused: "3d|" gives "3d" and then "" at start 3,
  // which matches no name. An empty word fails the same way.
  while (start <= word.size()) {
    std::size_t end = word.find('|', start);
    if (end == std::string::npos) end = word.size();
    const std::string part = word.substr(start, end - start);
    if (part == "3d") {
      value |= tympan::kSample3D;
    } else if (part == "hardware") {
      value |= tympan::kSampleHardware;
    } else {
      return false;
    }
    start = end + 1;
  }
  *flags = value;
  return true;
}

// The reverse of ParseSampleFlags. If one bit has no name, the whole value is printed in hex so
// that no bit is lost; zero gives an empty string, and DumpBank leaves the option out in that
// case.
std::string FlagWords(std::uint32_t flags) {
  if (flags & ~(tympan::kSample3D | tympan::kSampleHardware)) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", flags);
    return text;
  }
  std::string words;
  if (flags & tympan::kSample3D) words = "3d";
  if (flags & tympan::kSampleHardware) words += words.empty() ? "hardware" : "|hardware";
  return words;
}

// One sample line after "sample".
bool ParseSample(const std::vector<std::string>& w, SampleSpec* s, std::string* why) {
  // Index 0 is the word "sample" itself. The need test stands before each w[i++] in its condition,
  // so short-circuiting keeps the index inside the vector.
  std::size_t i = 1;
  auto need = [&](std::size_t n) { return i + n <= w.size(); };
  // The comma expression stores the message and then yields false as the return value.
  if (!need(1) || !Unsigned(w[i], kMaxId, &s->id)) return *why = "sample needs an id from 0 to 65535", false;
  ++i;
  if (!need(1)) return *why = "sample needs a source", false;
  const std::string kind = w[i++];
  // Refuses a length of zero as well as one over the limit. It moves past the word even when the
  // word is bad, which does no harm because the callers then give up.
  auto length = [&](std::uint32_t* ms) { return need(1) && Unsigned(w[i++], kMaxMs, ms) && *ms > 0; };
  if (kind == "wav") {
    // The quote that SplitWords kept is required here, so a bare wav boom.wav is an error rather
    // than a file name.
    if (!need(1) || w[i].empty() || w[i][0] != '"') return *why = "wav needs a quoted file name", false;
    s->kind = SourceKind::kWav;
    s->wav = w[i++].substr(1);
  } else if (kind == "tone") {
    s->kind = SourceKind::kTone;
    if (!need(1) || !Real(w[i++], 1.0, 20000.0, &s->hz))
      return *why = "tone needs a frequency from 1 to 20000 Hz", false;
    if (!length(&s->ms)) return *why = "tone needs a length from 1 to 600000 ms", false;
  } else if (kind == "click" || kind == "noise" || kind == "silence") {
    s->kind = kind == "click" ? SourceKind::kClick : kind == "noise" ? SourceKind::kNoise : SourceKind::kSilence;
    if (!length(&s->ms)) return *why = kind + " needs a length from 1 to 600000 ms", false;
  } else {
    return *why = "unknown source '" + kind + "' (wav, tone, click, noise, silence)", false;
  }
  // Options may come in any order, and when one is repeated the last value stands.
  while (i < w.size()) {
    const std::string key = w[i++];
    std::uint32_t n = 0;
    double real = 0;
    if (key == "loop") {
      s->loop = true;
    } else if (key == "nonresident") {
      s->not_resident = true;
    } else if (key == "flags") {
      if (!need(1) || !ParseSampleFlags(w[i++], &s->flags))
        return *why = "flags takes 3d, hardware or 3d|hardware", false;
    } else if (key == "refdist") {
      // The upper limit lies well inside the range of float, so the narrowing below cannot give
      // infinity.
      if (!need(1) || !Real(w[i++], 0.0, 1e30, &real)) return *why = "refdist takes a distance of 0 or more", false;
      s->reference_distance = static_cast<float>(real);
    } else if (key == "class") {
      if (!need(1) || !Unsigned(w[i++], 255, &n)) return *why = "class takes 0 to 255", false;
      s->sample_class = static_cast<std::uint8_t>(n);
    } else if (key == "envelope") {
      std::uint32_t v[5];
      // All five words are checked for at once, so the loop below can index without further tests.
      if (!need(5)) return *why = "envelope takes a mode, attack, decay, release and sustain", false;
      // These limits match the widths of the fields, 8 bits for the first three and 16 for the
      // last two, so the casts lose nothing.
      const std::uint64_t max[5] = {255, 255, 255, 65535, 65535};
      for (int k = 0; k < 5; ++k)
        if (!Unsigned(w[i++], max[k], &v[k]))
          return *why = "envelope takes a mode, attack, decay, release and sustain", false;
      s->envelope_mode = static_cast<std::uint8_t>(v[0]);
      s->attack = static_cast<std::uint8_t>(v[1]);
      s->decay = static_cast<std::uint8_t>(v[2]);
      s->release = static_cast<std::uint16_t>(v[3]);
      s->sustain = static_cast<std::uint16_t>(v[4]);
    } else {
      return *why = "unknown sample option '" + key + "'", false;
    }
  }
  return true;
}

// Appends one 16-bit sample, low byte first, rounded to the nearest integer and clamped to the
// 16-bit range: -2 becomes the bytes FE FF.
void PutSample(std::vector<std::uint8_t>& pcm, double value) {
  const auto v = static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
  pcm.push_back(static_cast<std::uint8_t>(v & 0xFF));
  pcm.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// A fixed generator, so the same manifest always gives the same noise.
struct Noise {
  std::uint32_t state;
  double Next() {
    // Unsigned arithmetic wraps at 32 bits, which is part of the generator and gives the same
    // series on each platform.
    state = state * 1664525u + 1013904223u;
    // The low eight bits, the least random in a generator of this kind, are dropped. The remaining
    // 24 bits run from 0 to 16777215, so the result lies from -1 up to just below 1; a state of
    // 0x80000000 gives 0.
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

}  // namespace

// Works in two stages: it reads the lines in order, then checks that the selected levels are
// present and fills the gaps. On failure the manifest may be partly filled and should not be used.
// Warnings are appended, so those given before an error remain.
bool ParseManifest(const std::string& text, const std::string& file_name, Manifest* manifest,
                   std::vector<std::string>* warnings, std::string* error) {
  *manifest = Manifest{};
  // Points into manifest->levels, whose push_back may move the elements, so it is set anew after
  // each level is added.
  LevelSpec* level = nullptr;
  int line_number = 0;
  // Captures line_number by reference, so the message names the line being read when fail is
  // called.
  auto fail = [&](const std::string& why) {
    *error = file_name + ":" + std::to_string(line_number) + ": " + why;
    return false;
  };
  for (std::string_view line : textsrc::SplitLines(text)) {
    // Counted before blank and comment lines are skipped, so the numbers match those in a text
    // editor.
    ++line_number;
    std::vector<std::string> w;
    std::string why;
    if (!SplitWords(line, &w, &why)) return fail(why);
    if (w.empty()) continue;
    if (w[0] == "output") {
      if (manifest->has_output) return fail("a second output line");
      // The word output plus name and value pairs makes an odd count. A bare output line passes
      // too and keeps the record's defaults.
      if (w.size() % 2 == 0) return fail("output takes channels, rate, bits and flags, each with a value");
      tympan::OutputFormatRecord& o = manifest->output;
      for (std::size_t i = 1; i + 1 < w.size(); i += 2) {
        std::uint32_t n = 0;
        if (!Unsigned(w[i + 1], 0xFFFFFFFF, &n)) return fail("'" + w[i + 1] + "' is not a number");
        // The range is part of each condition, so a known name with a bad value and an unknown
        // name both end in the last branch.
        if (w[i] == "channels" && (n == 1 || n == 2)) {
          o.channels = static_cast<std::uint16_t>(n);
        } else if (w[i] == "rate" && n >= 8000 && n <= 48000) {
          o.rate = n;
        } else if (w[i] == "bits" && (n == 8 || n == 16)) {
          o.bits = static_cast<std::uint16_t>(n);
        } else if (w[i] == "flags") {
          o.flags = n;
        } else {
          return fail("output " + w[i] + " " + w[i + 1] +
                      ": channels 1 or 2, rate 8000 to 48000, bits 8 or 16, flags a number");
        }
      }
      manifest->has_output = true;
    } else if (w[0] == "bank") {
      if (w.size() != 3 || w[1] != "set" || !Unsigned(w[2], 0xFFFFFFFF, &manifest->set_id))
        return fail("bank set takes a set id (four selector bytes)");
      if (manifest->has_set) return fail("a second bank set");
      manifest->has_set = true;
    } else if (w[0] == "level") {
      std::uint32_t n = 0;
      // The set id must come first, because its selectors decide which levels may be given.
      if (!manifest->has_set) return fail("level before bank set");
      if (w.size() != 2 || !Unsigned(w[1], 3, &n)) return fail("level takes 0 to 3");
      // Tests the levels above as well: with set 0x00FF01FF, level 2 is refused because level 1
      // has no bank, although level 2's own selector is 01.
      for (std::uint32_t above = 0; above <= n; ++above)
        if (SelectorOf(manifest->set_id, above) == 0xFF) return fail("the set has no bank at level " + w[1]);
      for (const LevelSpec& l : manifest->levels)
        if (l.level == n) return fail("level " + w[1] + " a second time");
      manifest->levels.push_back(LevelSpec{n, {}});
      level = &manifest->levels.back();
    } else if (w[0] == "sample") {
      if (!level) return fail("sample before level");
      SampleSpec spec;
      spec.line = line_number;
      if (!ParseSample(w, &spec, &why)) return fail(why);
      // Ids must be unique within one level; another level may use the same id again.
      for (const SampleSpec& other : level->samples)
        if (other.id == spec.id)
          return fail("sample " + std::to_string(spec.id) + " again (first on line " + std::to_string(other.line) +
                      ")");
      // Just a warning: the sample is still built, with its flag kept.
      if (spec.flags & tympan::kSampleHardware)
        warnings->push_back(file_name + ":" + std::to_string(line_number) + ": sample " + std::to_string(spec.id) +
                            " asks for a hardware voice; this device has none, so it will not play");
      level->samples.push_back(spec);
    } else {
      return fail("unknown line '" + w[0] + "' (output, bank set, level, sample)");
    }
  }
  // The reverse of the check on a level line: each level up to the first 0xFF selector must have
  // been given. Set 0x00FFFFFF therefore asks for level 0 alone.
  for (std::uint32_t l = 0; l < tympan::kBankLevels && manifest->has_set; ++l) {
    if (SelectorOf(manifest->set_id, l) == 0xFF) break;
    const bool present = std::any_of(manifest->levels.begin(), manifest->levels.end(),
                                     [&](const LevelSpec& spec) { return spec.level == l; });
    if (!present) {
      line_number = 0;
      return fail("the set selects a bank at level " + std::to_string(l) + " but no level line gives it");
    }
  }
  for (LevelSpec& l : manifest->levels) {
    // The filling below needs ascending ids. Duplicates were refused earlier, so the order is
    // fully determined.
    std::sort(l.samples.begin(), l.samples.end(), [](const SampleSpec& a, const SampleSpec& b) { return a.id < b.id; });
    std::vector<SampleSpec> filled;
    for (const SampleSpec& s : l.samples) {
      // The next free index is filled.size(). With ids 0 and 3, samples 1 and 2 are added before
      // 3, which then lands at index 3.
      while (filled.size() < s.id) {
        SampleSpec gap;
        gap.id = static_cast<std::uint32_t>(filled.size());
        gap.kind = SourceKind::kSilence;
        gap.ms = kGapMs;
        warnings->push_back(file_name + ": level " + std::to_string(l.level) + ": sample " + std::to_string(gap.id) +
                            " is missing; filled with 10 ms of silence");
        filled.push_back(gap);
      }
      // From here on index and id agree, which matters because BuildBankFile stores no id in a
      // record; the position alone carries it.
      filled.push_back(s);
    }
    l.samples = std::move(filled);
  }
  return true;
}

// The rate applies to generated sounds; a WAVE keeps the rate in its own header. On success the
// data holds at least one frame.
bool MakeSampleData(const SampleSpec& spec, std::uint32_t rate, const std::string& file_name, SampleData* data,
                    std::string* error) {
  data->pcm.clear();
  if (spec.kind == SourceKind::kWav) {
    tympan::IoService io;
    tympan::IoRequest request;
    request.name = spec.wav;
    auto fail = [&](const std::string& why) {
      *error = file_name + ":" + std::to_string(spec.line) + ": " + spec.wav + ": " + why;
      return false;
    };
    if (io.OpenWave(&request, &data->format) != 0) return fail("not a readable WAVE file");
    // Noted before Release, which clears request.conversion when it deletes the conversion.
    const bool compressed = request.conversion != nullptr;
    const bool playable = platform::IsPlayablePcm(data->format);
    if (!compressed && playable && request.count > 0) {
      data->pcm.resize(request.count);
      request.buffer = data->pcm.data();
      io.ReadWave(&request);
      // Cut down to the bytes actually read, so zeros left by the first resize do not reach the
      // bank.
      data->pcm.resize(request.transferred);
    }
    // Closing and releasing come before the checks below, so their early returns leave nothing
    // open.
    io.CloseWave(&request);
    if (request.conversion) request.conversion->Release();
    if (compressed) return fail("compressed WAVE data; give PCM");
    if (!playable) return fail("not 8- or 16-bit PCM with 1 or 2 channels");
    if (data->format.samples_per_sec < 100 || data->format.samples_per_sec > 100000)
      return fail("a rate outside 100 to 100000 Hz");
    // Drops a partial frame at the end: 16-bit stereo has a block_align of 4, so 1003 bytes become
    // 1000.
    data->pcm.resize(data->pcm.size() / data->format.block_align * data->format.block_align);
    if (data->pcm.empty()) return fail("no sound data");
    return true;
  }
  data->format = platform::PcmFormat(rate, 1, 16);
  // Rounds to the nearest frame: 1 ms at 22050 Hz gives (22050 + 500) / 1000 = 22. The product
  // needs 64 bits, since 48000 times 600000 is about 28.8 billion.
  const std::uint64_t frames = std::max<std::uint64_t>(1, (std::uint64_t{rate} * spec.ms + 500) / 1000);
  data->pcm.reserve(frames * 2);
  // Mixing in the id gives samples of equal length different noise, while a rebuild with the same
  // id gives the same bytes.
  Noise noise{0x9E3779B9u ^ spec.id};
  for (std::uint64_t i = 0; i < frames; ++i) {
    switch (spec.kind) {
      case SourceKind::kTone:
        // The phase is worked out from i each time instead of being summed up, so rounding errors
        // do not build up over a long tone.
        PutSample(data->pcm,
                  kToneAmplitude * std::sin(2.0 * std::numbers::pi * spec.hz * static_cast<double>(i) / rate));
        break;
      case SourceKind::kClick:
        // Noise under a falling curve: the factor starts at 1 and nears exp(-6), about 0.0025, so
        // the peak drops from 20000 to about 50 whatever the length.
        PutSample(data->pcm, kClickAmplitude * noise.Next() * std::exp(-6.0 * static_cast<double>(i) / frames));
        break;
      case SourceKind::kNoise:
        PutSample(data->pcm, kNoiseAmplitude * noise.Next());
        break;
      // Silence ends up here; a WAVE source has already returned above.
      default:
        PutSample(data->pcm, 0);
        break;
    }
  }
  return true;
}

std::vector<std::uint8_t> BuildOutputFormatFile(const tympan::OutputFormatRecord& record) {
  core::ByteWriter out;
  record.WriteFile(out);
  return out.Take();
}

// Needs data to hold one entry for each of level.samples, in the same order, and a total that fits
// 32-bit offsets, which BuildSoundSet checks beforehand. Sizes are added up first because the
// chunk header, written before the data, stores where the chunk ends.
std::vector<std::uint8_t> BuildBankFile(const LevelSpec& level, const std::vector<SampleData>& data) {
  using namespace tympan;
  const std::uint32_t table_offset =
      kFirstChunkOffset + kChunkHeaderBytes + kSampleDescriptors * kSampleDescriptorBytes;
  const auto table_bytes = static_cast<std::uint32_t>(level.samples.size() * kSampleRecordBytes);
  std::uint64_t end = std::uint64_t{table_offset} + table_bytes;
  for (const SampleData& d : data) end += d.pcm.size();

  core::ByteWriter out;
  out.U32(kSoundFileBank);
  out.U32(0);
  out.Zeros(kBankHeaderBytes);
  out.U32(kChunkSamples);
  // The stored end is smaller than the real one by kChunkEndBias; DumpBank adds the bias back.
  out.U32(static_cast<std::uint32_t>(end - kChunkEndBias));
  SampleDescriptor descriptor{0, level.level, table_offset, table_bytes};
  // The descriptors are identical copies. DumpBank steps over the first and reads the second.
  for (std::uint32_t i = 0; i < kSampleDescriptors; ++i) descriptor.Write(out);
  // Offsets count from the start of the file. The first sample's data follows the table directly,
  // and each later one starts where the one before ends.
  std::uint32_t data_offset = table_offset + table_bytes;
  for (std::size_t i = 0; i < level.samples.size(); ++i) {
    const SampleSpec& s = level.samples[i];
    SampleRecordFile record;
    record.format = data[i].format;
    // Extra format bytes from a WAVE are not carried over, as the offsets count kSampleRecordBytes
    // for each record.
    record.format.extra.clear();
    record.not_resident = s.not_resident ? 1 : 0;
    record.level = LevelWord(level.level);
    record.data_offset = data_offset;
    record.data_size = static_cast<std::uint32_t>(data[i].pcm.size());
    record.flags = s.flags;
    record.reference_distance = s.reference_distance;
    record.sample_class = s.sample_class;
    record.loop = s.loop ? 1 : 0;
    record.envelope_mode = s.envelope_mode;
    record.attack_steps = s.attack;
    record.decay_steps = s.decay;
    record.release_steps = s.release;
    record.sustain_level = s.sustain;
    record.Write(out);
    data_offset += record.data_size;
  }
  // Must follow the order of the table, since the offsets were added up in that order.
  for (const SampleData& d : data) out.Bytes(d.pcm.data(), d.pcm.size());
  return out.Take();
}

// Stops at the first sample that fails, when files may already hold part of the set. files is
// cleared at the start, while wav_sources is appended to and may be null.
bool BuildSoundSet(const Manifest& manifest, const std::string& file_name,
                   std::map<std::string, std::vector<std::uint8_t>>* files, std::vector<std::string>* wav_sources,
                   std::string* error) {
  files->clear();
  // Generated sounds use this rate; 22050 stands in when the manifest has no output line.
  const std::uint32_t rate = manifest.has_output ? manifest.output.rate : 22050;
  if (manifest.has_output) (*files)["qsgio.wap"] = BuildOutputFormatFile(manifest.output);
  for (const LevelSpec& level : manifest.levels) {
    std::vector<SampleData> data(level.samples.size());
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < level.samples.size(); ++i) {
      if (!MakeSampleData(level.samples[i], rate, file_name, &data[i], error)) return false;
      // Paths are kept as the manifest gives them, and a WAVE used by two samples is listed twice.
      if (level.samples[i].kind == SourceKind::kWav && wav_sources) wav_sources->push_back(level.samples[i].wav);
      total += data[i].pcm.size() + tympan::kSampleRecordBytes;
    }
    // Keeps the 32-bit offsets and sizes in BuildBankFile from overflowing. The total covers sound
    // data and table records, not the headers.
    if (total > 0x7FFFFFFF) {
      *error = file_name + ": level " + std::to_string(level.level) + " holds more than 2 GB";
      return false;
    }
    (*files)[tympan::SoundDevice::BankFileName(manifest.set_id, level.level)] = BuildBankFile(level, data);
  }
  return true;
}

// ---------------------------------------------------------------- dump

namespace {

// Appends an output line that ParseManifest can read. False means a wrong type word or a record
// that ends early; the caller writes the message.
bool DumpOutputFormat(const std::vector<std::uint8_t>& bytes, std::string* text) {
  core::ByteReader in(bytes.data(), bytes.size());
  if (in.U32() != tympan::kSoundFileOutputFormat) return false;
  in.U32();
  tympan::OutputFormatRecord record;
  if (!record.Read(in)) return false;
  char line[128];
  std::snprintf(line, sizeof line, "output channels %u rate %u bits %u flags %u\n", record.channels, record.rate,
                record.bits, record.flags);
  *text += line;
  return true;
}

// Appends the bank's lines to text but overwrites set_line, and writes the WAVE files along the
// way if wav_dir is given.
bool DumpBank(const std::string& path, const std::vector<std::uint8_t>& bytes, const std::string& wav_dir,
              std::string* set_line, std::string* text, std::string* error) {
  using namespace tympan;
  namespace fs = std::filesystem;
  const std::string stem = fs::path(path).stem().string();
  unsigned working = 0;
  // The set id is taken from the file name: K0ffffff.tym gives bank set 0xffffff.
  if (std::sscanf(fs::path(path).filename().string().c_str(), "K%7x.tym", &working) != 1) {
    *error = path + ": not named K%07x.tym, so its set is unknown";
    return false;
  }
  core::ByteReader in(bytes.data(), bytes.size());
  if (in.U32() != kSoundFileBank || !in.Seek(kFirstChunkOffset)) {
    *error = path + ": not a bank file";
    return false;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "bank set 0x%x\n", working);
  *set_line = buffer;
  for (std::size_t at = kFirstChunkOffset; in.Seek(at) && in.remaining() >= kChunkHeaderBytes;) {
    const std::uint32_t type = in.U32();
    const std::uint64_t next = std::uint64_t{in.U32()} + kChunkEndBias;
    if (type != kChunkSamples) {
      at += kChunkHeaderBytes;
      continue;
    }
    // The end must lie past this chunk's header, so the walk moves forward, and inside the file.
    // The Skip passes over the first descriptor.
    if (next <= at + kChunkHeaderBytes || next > bytes.size() || !in.Skip(kSampleDescriptorBytes)) {
      *error = path + ": a sample chunk outside the file";
      return false;
    }
    SampleDescriptor d;
    d.Read(in);
    // A second reader, because the table is found by its offset from the start of the file and not
    // by its place in the chunk.
    core::ByteReader table(bytes.data(), bytes.size());
    // Dividing and multiplying again rounds down to whole records, the same count that the loop
    // below reads.
    if (d.level >= kBankLevels || !table.Seek(d.table_offset) ||
        table.remaining() < std::uint64_t{d.table_bytes} / kSampleRecordBytes * kSampleRecordBytes) {
      *error = path + ": a sample table outside the file";
      return false;
    }
    *text += "level " + std::to_string(d.level) + "\n";
    for (std::uint32_t i = 0; i < d.table_bytes / kSampleRecordBytes; ++i) {
      SampleRecordFile r;
      r.Read(table);
      // The index serves as the id, so sample 3 of K0ffffff.tym becomes K0ffffff-3.wav.
      const std::string wav = stem + "-" + std::to_string(i) + ".wav";
      std::string line = "sample " + std::to_string(i) + " wav " + textsrc::Quote(wav);
      // Options at their SampleSpec defaults are left out, since ParseManifest supplies the same
      // values.
      if (r.loop) line += " loop";
      if (r.flags) line += " flags " + FlagWords(r.flags);
      if (r.reference_distance != 1.0f) {
        // Nine significant digits are enough to read the same float back.
        std::snprintf(buffer, sizeof buffer, " refdist %.9g", r.reference_distance);
        line += buffer;
      }
      if (r.sample_class) line += " class " + std::to_string(r.sample_class);
      if (r.envelope_mode) {
        std::snprintf(buffer, sizeof buffer, " envelope %u %u %u %u %u", r.envelope_mode, r.attack_steps, r.decay_steps,
                      r.release_steps, r.sustain_level);
        line += buffer;
      }
      if (r.not_resident) line += " nonresident";
      *text += line + "\n";
      if (wav_dir.empty()) continue;
      // Added in 64 bits, as two large 32-bit values could wrap and pass the test.
      if (std::uint64_t{r.data_offset} + r.data_size > bytes.size()) {
        *error = path + ": sample " + std::to_string(i) + ": its data lies outside the file";
        return false;
      }
      std::string why;
      const std::span<const std::uint8_t> pcm(bytes.data() + r.data_offset, r.data_size);
      if (!platform::WriteWaveFile((fs::path(wav_dir) / wav).string(), r.format, pcm, platform::WaveEncoding::kPcm,
                                   &why)) {
        *error = path + ": sample " + std::to_string(i) + ": " + why;
        return false;
      }
    }
    at = next;
  }
  return true;
}

}  // namespace

bool DumpFiles(const std::vector<std::string>& paths, const std::string& wav_dir, std::string* text,
               std::string* error) {
  // Collected apart so that the result reads output, set, levels whatever the order of the paths;
  // ParseManifest refuses a level before its set. Each bank replaces set_line, so the last bank
  // given decides it.
  std::string output_text;
  std::string set_line;
  std::string banks;
  for (const std::string& path : paths) {
    std::string raw;
    if (!textsrc::ReadFile(path, &raw, error)) return false;
    const std::vector<std::uint8_t> bytes(raw.begin(), raw.end());
    core::ByteReader in(bytes.data(), bytes.size());
    // Peeks at the type alone; the dump functions start their own readers from the first byte.
    const std::uint32_t type = in.U32();
    if (type == tympan::kSoundFileOutputFormat) {
      // The type word has already matched, so a failure here means the record itself could not be
      // read.
      if (!DumpOutputFormat(bytes, &output_text)) {
        *error = path + ": the output-format record is cut short";
        return false;
      }
    } else if (type == tympan::kSoundFileBank) {
      if (!DumpBank(path, bytes, wav_dir, &set_line, &banks, error)) return false;
    } else {
      *error = path + ": neither an output-format file nor a bank file";
      return false;
    }
  }
  *text = output_text + set_line + banks;
  return true;
}

}  // namespace tymbank
