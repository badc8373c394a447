/*
 * Turns a phrase manifest into a speech archive and an archive back into text. BuildArchive takes
 * the manifest line by line and lets Builder collect sound blocks and the phrases that refer to
 * them by index, then hands both to tympan::anc::Build. A phrase without a recording gets a
 * synthesised wave that carries its text in a title chunk, which DumpArchive and ListArchive read
 * back through WaveText. ReadLeagueNames has to run first when the manifest has @ lines, since
 * they expand over the names it gathers. ListManifestPhrases walks the same syntax but only
 * reports what each phrase says and which recording belongs to it.
 */
#include "ancpack/phrase_manifest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "core/byte_io.h"
#include "core/core_file.h"
#include "league/db_file.h"
#include "league/league.h"
#include "league/path_resolver.h"
#include "league/record_layout.h"
#include "sound/sound_dispatcher.h"
#include "textsrc/text_source.h"
#include "tympan/io_service.h"

namespace ancpack {

namespace {

// Samples per second of the placeholders. Durations convert by integer division, so 20 ms is 441
// samples and 30 ms is 661.
constexpr std::uint32_t kRate = 22050;
// Exclusive: 2435 is the highest speech id ReadLeagueNames keeps.
constexpr std::uint32_t kPlayerIdLimit = 2436;


// False, with the reason, when the file service would not open the WAVE.
bool CheckWave(const std::vector<std::uint8_t>& bytes, std::string* why) {
  // The archive's bytes as the file service's back-end, so a WAVE is checked by the same
  // reader that plays it.
  core::MemoryFileBackend backend(bytes.data(), bytes.size());
  tympan::IoService io;
  tympan::IoRequest request;
  request.operation = tympan::kIoWaveOpenAt;
  request.backend = &backend;
  request.file = backend.Open("");
  request.name = "recording";
  platform::WaveFormat format;
  // A WAVE that opens but leaves the request's count at zero is refused as well.
  if (io.OpenWave(&request, &format) != 0 || request.count == 0) {
    *why = "not a WAVE the game can play";
    return false;
  }
  io.CloseWave(&request);
  return true;
}

// Drops the reader's own reason, because Recording reports the path itself.
bool ReadBytes(const std::string& path, std::vector<std::uint8_t>* out) {
  std::string text, error;
  if (!textsrc::ReadFile(path, &text, &error)) return false;
  out->assign(text.begin(), text.end());
  return true;
}

// One syllable of a placeholder voice: the consonant before its vowel and the vowel.
struct Syllable {
  char onset = 0;  // 0: none
  char vowel = 'e';
};

// The syllables of a text, one per run of vowels, each with its onset and vowel
// letters; a word without a vowel ("MR", "6") is one syllable of its own, on "e".
std::vector<Syllable> SyllablesOf(const std::string& text) {
  std::vector<Syllable> out;
  // first is the open word's first letter or digit, and 0 while no word is open. onset is the
  // latest consonant since the last vowel, so only the nearest one counts: "hello" gives {h,e} and
  // {l,o}, and "street" gives {r,e} with its final t dropped.
  bool in_vowels = false, word_has_vowel = false;
  char onset = 0, first = 0;
  const auto end_word = [&] {
    // Uses the word's first character, not the latest consonant: "MR" becomes {m,e} and "6"
    // becomes {6,e}.
    if (first != 0 && !word_has_vowel) out.push_back({first, 'e'});
    first = onset = 0;
    word_has_vowel = in_vowels = false;
  };
  for (const char raw : text) {
    // The cast to unsigned char is required, since tolower and isalnum are undefined for negative
    // values other than EOF.
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(raw)));
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      end_word();
      continue;
    }
    if (first == 0) first = c;
    const bool vowel = std::strchr("aeiouy", c) != nullptr;
    if (vowel && !in_vowels) {
      out.push_back({onset, c});
      word_has_vowel = true;
      onset = 0;
    } else if (!vowel) {
      onset = c;
    }
    in_vowels = vowel;
  }
  // The last word has no separator after it to close it.
  end_word();
  // Empty or punctuation-only text still gives one syllable, so PlaceholderWave always has
  // something to voice.
  if (out.empty()) out.push_back({0, 'e'});
  return out;
}

// A two-pole resonator at a formant.
struct Resonator {
  // The pole radius r stays below 1 for a positive bandwidth, which keeps the filter stable; 90 Hz
  // gives about 0.987, and a wider band gives a smaller r and a faster decay. The angle in a1
  // places the peak at hz.
  Resonator(double hz, double bandwidth) {
    const double r = std::exp(-M_PI * bandwidth / kRate);
    a1 = 2 * r * std::cos(2 * M_PI * hz / kRate);
    a2 = -r * r;
    gain = 1 - r;
  }
  // Carries the last two outputs in y1 and y2, so it must be called once per sample and in order;
  // y2 has to take the old y1 before y1 is replaced.
  double Tick(double x) {
    const double y = gain * x + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
  double a1, a2, gain, y1 = 0, y2 = 0;
};

// 90 ms of a syllable at 22050 Hz, 8-bit: a consonant's noise or closure, then a
// buzzing vowel through its two formants, so phrases sound like a voice talking
// rather than tones.
void SpeakSyllable(const Syllable& syllable, double pitch, std::uint32_t seed, std::vector<std::uint8_t>* pcm) {
  struct Formants {
    char vowel;
    double f1, f2;
  };
  static constexpr Formants kVowels[] = {{'a', 750, 1200}, {'e', 550, 1800}, {'i', 320, 2300},
                                         {'o', 500, 900},  {'u', 350, 800},  {'y', 320, 2200}};
  // A vowel that is not in the table keeps the formants of 'e'.
  Formants f = kVowels[1];
  for (const Formants& v : kVowels) {
    if (v.vowel == syllable.vowel) f = v;
  }
  const char c = syllable.onset;
  // The test of c before each strchr matters: strchr finds the terminating zero too, so an absent
  // onset (0) would otherwise count as a hiss, a breath and a stop at once.
  const bool hiss = c && std::strchr("sczxj", c), breath = c && std::strchr("fhv", c);
  const bool stop = c && std::strchr("tkpdgbq", c), digit = c && std::isdigit(static_cast<unsigned char>(c));
  const std::uint32_t total = kRate * 90 / 1000;
  // Out of 1984 samples a hiss takes 551, a breath 396 and a stop 308. Other onsets, such as 'm'
  // or a digit, take none and the vowel starts at once.
  const std::uint32_t consonant = hiss ? kRate * 25 / 1000 : breath ? kRate * 18 / 1000 : stop ? kRate * 14 / 1000 : 0;
  Resonator r1(f.f1, 90), r2(f.f2, 120), noise_band(hiss ? 5000 : breath ? 1800 : 2500, hiss ? 2500 : 1500);
  // The xorshift below would stay at zero forever from a zero state, so the lowest bit is forced
  // on.
  std::uint32_t noise = seed | 1;
  double phase = 0;
  std::vector<double> out(total);
  for (std::uint32_t i = 0; i < total; ++i) {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    // Maps the full 32-bit range onto -1 up to just under 1.
    const double white = static_cast<double>(noise) / 2147483648.0 - 1.0;
    double v = 0;
    if (i < consonant) {
      // A stop is a short closure, then a burst; a hiss or a breath is noise throughout.
      const bool burst = !stop || i > consonant / 2;
      // The filter is not ticked during a stop's closure, so its burst starts from a silent state.
      // With 308 samples, 0 to 154 are silent and 155 to 307 are noise.
      v = burst ? noise_band.Tick(white) * (stop ? 6.0 : 3.5) : 0.0;
    } else {
      const std::uint32_t at = i - consonant, length = total - consonant;
      // phase is the position within one pitch period, kept in [0, 1) by the floor below; it wraps
      // pitch times per second. A digit is spoken 5% higher.
      phase += pitch * (digit ? 1.05 : 1.0) / kRate;
      phase -= std::floor(phase);
      // A sawtooth falling from 1 to -1 once per period, with a little noise mixed in.
      const double buzz = 1.0 - 2.0 * phase + 0.05 * white;
      // Fades the vowel in over 8 ms and out over the last 15 ms, so that it does not click
      // against the silence around it.
      const double edge = std::min({1.0, at / (kRate * 0.008), (length - at) / (kRate * 0.015)});
      v = (r1.Tick(buzz) * 1.6 + r2.Tick(buzz) * 0.9) * edge;
    }
    out[i] = v;
  }
  // Every syllable peaks at the same level, whatever its formants' gain.
  double peak = 1e-9;
  // Starting at 1e-9 keeps the division below defined even if all samples were zero. Scaling by 95
  // around the midpoint 128 keeps the bytes within 33 to 223, so the cast cannot wrap.
  for (const double v : out) peak = std::max(peak, std::abs(v));
  for (const double v : out) pcm->push_back(static_cast<std::uint8_t>(128 + std::lround(95.0 * v / peak)));
}

struct Tokens {
  std::vector<std::string> words;  // quoted ones keep their quote as a first character
};

// A quoted word loses its closing quote but keeps the opening one, so a phrase whose text is
// "share" or "wav" cannot be mistaken for the keyword. A quote inside a bare word has no special
// meaning. A line with any character besides spaces and tabs yields at least one word, which the
// callers rely on when they read w[0].
bool Tokenise(std::string_view line, Tokens* out, std::string* error) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (line[pos] == ' ' || line[pos] == '\t') {
      ++pos;
      continue;
    }
    if (line[pos] == '"') {
      std::string text;
      if (!textsrc::ParseQuoted(line, &pos, &text, error)) return false;
      out->words.push_back("\"" + text);
      continue;
    }
    const std::size_t end = line.find_first_of(" \t", pos);
    out->words.emplace_back(line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    pos = end == std::string_view::npos ? line.size() : end;
  }
  return true;
}

bool Quoted(const std::string& word) { return !word.empty() && word[0] == '"'; }

// What may follow a phrase's text: wav "file" (its recording, ID.wav by default) and
// style "name" (the voice it is recorded in, "neutral" by default), each once.
bool PhraseOptions(const std::vector<std::string>& w, std::uint32_t id, std::string* recording, std::string* style,
                   std::string* why) {
  *recording = std::to_string(id) + ".wav";
  *style = "neutral";
  bool wav = false, styled = false;
  // Words 0 to 2 are the id, the gap and the text, so options start at 3 and come in pairs.
  for (std::size_t i = 3; i < w.size(); i += 2) {
    // A size above 1 means there is something after the kept quote mark, so wav "" is refused, as
    // is a keyword without a value.
    const bool pair = i + 1 < w.size() && Quoted(w[i + 1]) && w[i + 1].size() > 1;
    if (pair && w[i] == "wav" && !wav) {
      *recording = w[i + 1].substr(1);
      wav = true;
    } else if (pair && w[i] == "style" && !styled) {
      *style = w[i + 1].substr(1);
      styled = true;
    } else {
      // The comma expression stores the reason and yields false in one statement; the functions
      // below report their errors in the same way.
      return (*why = "after the text only wav \"file\" and style \"name\" may follow, each once", false);
    }
  }
  return true;
}

// Phrases name their sound by index into blocks, so several phrases can share one block and
// neither vector's growth breaks the link. Add and Share must keep by_id in step with phrases. The
// options are held by reference and have to outlive the builder.
struct Builder {
  explicit Builder(const BuildOptions& o) : options(o) {}
  const BuildOptions& options;
  std::vector<tympan::AncPhrase> phrases;
  std::vector<std::vector<std::uint8_t>> blocks;
  std::map<std::uint32_t, std::size_t> by_id;  // id -> phrase index
  std::set<std::uint32_t> recorded;            // ids whose sound is a recording
  // @players: speech id -> the phrase index of the first set.
  std::map<std::uint32_t, std::size_t> first_player_set;
  bool players_seen = false;

  // The recording's bytes when one exists; false with the reason when it exists but is refused.
  bool Recording(const std::string& relative, std::vector<std::uint8_t>* bytes, bool* found, std::string* why) {
    *found = false;
    // Returning true with found still false means there is no recording, and Add then makes a
    // placeholder.
    if (options.recordings.empty()) return true;
    const std::filesystem::path path = std::filesystem::path(options.recordings) / relative;
    std::error_code ec;
    // The error_code overload does not throw; a directory or a failed lookup counts as no
    // recording.
    if (!std::filesystem::is_regular_file(path, ec)) return true;
    if (!ReadBytes(path.string(), bytes)) return (*why = path.string() + ": cannot read", false);
    if (!CheckWave(*bytes, why)) return (*why = path.string() + ": " + *why, false);
    *found = true;
    return true;
  }

  // Both checks come before any change, so a refused phrase leaves the builder as it was. The
  // narrowing casts below need an id up to 65535 and a gap within 16 signed bits, which the
  // callers check beforehand.
  bool Add(std::uint32_t id, std::int32_t gap, const std::string& text, const std::string& recording,
           std::string* why) {
    if (by_id.count(id)) return (*why = "phrase " + std::to_string(id) + " is listed twice", false);
    std::vector<std::uint8_t> bytes;
    bool found = false;
    if (!Recording(recording, &bytes, &found, why)) return false;
    if (!found) bytes = PlaceholderWave(text);
    if (found) recorded.insert(id);
    blocks.push_back(std::move(bytes));
    // Taken before the push_back, the size is the index the new phrase is about to get.
    by_id[id] = phrases.size();
    phrases.push_back({static_cast<std::uint16_t>(id), static_cast<std::int16_t>(gap),
                       static_cast<std::uint32_t>(blocks.size() - 1)});
    return true;
  }

  bool Share(std::uint32_t from, std::uint32_t id, std::optional<std::int32_t> gap, std::string* why) {
    const auto it = by_id.find(from);
    if (it == by_id.end()) return (*why = "share: phrase " + std::to_string(from) + " is not listed above", false);
    if (by_id.count(id)) return (*why = "phrase " + std::to_string(id) + " is listed twice", false);
    // A copy, because the push_back below may reallocate phrases and leave a reference dangling.
    const tympan::AncPhrase source = phrases[it->second];
    by_id[id] = phrases.size();
    // Copying the block index flattens chains: after "share 1 2" and "share 2 3", phrase 3 points
    // straight at the block of phrase 1. An explicit gap of 0 is kept; only an omitted one is
    // inherited.
    phrases.push_back(
        {static_cast<std::uint16_t>(id), static_cast<std::int16_t>(gap.value_or(source.gap)), source.block});
    return true;
  }
};

bool ParseId(const std::string& token, std::uint32_t* id) {
  std::uint64_t v = 0;
  if (!textsrc::ParseNumber(token, 0xFFFF, &v)) return false;
  *id = static_cast<std::uint32_t>(v);
  return true;
}

bool ParseGap(const std::string& token, std::int32_t* gap) {
  std::int64_t v = 0;
  if (!textsrc::ParseSigned(token, -32768, 32767, &v)) return false;
  *gap = static_cast<std::int32_t>(v);
  return true;
}

// Writes little-endian whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The top byte is widened to unsigned first, because shifting an int of 128 or more left by 24
// would overflow it. The caller must have four readable bytes at p.
std::uint32_t U32At(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24); }

}  // namespace

// Wraps mono PCM in a RIFF file and puts the text after the samples in a LIST/INFO/INAM chunk,
// where WaveText finds it.
std::vector<std::uint8_t> NamedWave(const std::vector<std::uint8_t>& pcm, std::uint32_t rate, std::uint32_t bits,
                                    const std::string& text) {
  const std::uint32_t block = bits / 8;
  std::vector<std::uint8_t> wave;
  // 64 is the sum of the fixed parts: 12 for RIFF, 24 for fmt, 8 for the data header, 12 for LIST
  // and 8 for the INAM header.
  wave.reserve(64 + pcm.size() + text.size());
  PutTag(wave, "RIFF");
  PutU32(wave, 0);
  PutTag(wave, "WAVE");
  PutTag(wave, "fmt ");
  PutU32(wave, 16);
  // Four words hold the six fmt fields: PCM and one channel, the sample rate, bytes per second,
  // then block size and bits. For 22050 Hz at 8 bits the last word is 0x00080001. With one
  // channel, a block is one sample.
  for (const std::uint32_t v : {1u | (1u << 16), rate, rate * block, block | (bits << 16)}) PutU32(wave, v);
  PutTag(wave, "data");
  PutU32(wave, static_cast<std::uint32_t>(pcm.size()));
  wave.insert(wave.end(), pcm.begin(), pcm.end());
  // RIFF chunks start on even offsets. This pad byte is not counted in the data size written
  // above.
  if (pcm.size() % 2) wave.push_back(0);
  std::string name = text;
  name.push_back('\0');
  // Here the padding does count towards the chunk size: "HI" plus its terminator is 3 bytes,
  // padded to 4, which makes the LIST size 16.
  if (name.size() % 2) name.push_back('\0');
  PutTag(wave, "LIST");
  PutU32(wave, static_cast<std::uint32_t>(4 + 8 + name.size()));
  PutTag(wave, "INFO");
  PutTag(wave, "INAM");
  PutU32(wave, static_cast<std::uint32_t>(name.size()));
  wave.insert(wave.end(), name.begin(), name.end());
  // The RIFF size leaves out the tag and the size field itself, hence the 8.
  const auto riff = static_cast<std::uint32_t>(wave.size() - 8);
  for (int i = 0; i < 4; ++i) wave[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
  return wave;
}

std::vector<std::uint8_t> PlaceholderWave(const std::string& text) {
  std::vector<std::uint8_t> pcm;
  // 128 is the zero level of unsigned 8-bit samples.
  const auto silence = [&pcm](std::uint32_t ms) { pcm.insert(pcm.end(), kRate * ms / 1000, 128); };
  silence(20);
  const std::vector<Syllable> syllables = SyllablesOf(text);
  std::uint32_t hash = 2166136261u;
  // An FNV-1a hash of the text drives pitch and noise, so the same text gives the same wave on
  // each build while different texts vary.
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  for (std::size_t s = 0; s < syllables.size(); ++s) {
    // The voice falls a little over the phrase, as a sentence does.
    const double fall = syllables.size() > 1 ? static_cast<double>(s) / (syllables.size() - 1) : 0.0;
    // The hash, shifted by another four bits per syllable and repeating after eight, adds 0, 8,
    // 16, 24 or 32 Hz to 150. The fall takes off up to 30 Hz: with three syllables it is 0, 15 and
    // 30. A single syllable has no fall, which also avoids dividing by zero.
    const double pitch = 150.0 + 8.0 * ((hash >> (s % 8 * 4)) % 5) - 30.0 * fall;
    SpeakSyllable(syllables[s], pitch, hash + static_cast<std::uint32_t>(s), &pcm);
    // With the lead-in and tail, one syllable lasts about 20 + 90 + 30 + 20 = 160 ms, and each
    // further one adds 120 ms.
    silence(30);
  }
  silence(20);
  return NamedWave(pcm, kRate, 8, text);
}

// Returns the first INAM title, or an empty string when the data is no WAVE, is cut short before a
// title or has none. The size test has to come first, as the tags and the RIFF size are read from
// the first 12 bytes.
std::string WaveText(const std::uint8_t* data, std::size_t size) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return {};
  // The sum is done in 64 bits because a stored size near 4 GB would wrap in 32. The smaller value
  // wins, so a size field that claims too much cannot lead past the buffer.
  const std::size_t end = std::min<std::uint64_t>(size, std::uint64_t{U32At(data + 4)} + 8);
  for (std::size_t at = 12; at + 8 <= end;) {
    const std::uint32_t chunk = U32At(data + at + 4);
    const std::size_t body = at + 8;
    // The loop condition guarantees body <= end, so this subtraction cannot underflow, whereas
    // body + chunk could overflow where size_t is 32 bits.
    if (chunk > end - body) break;
    if (std::memcmp(data + at, "LIST", 4) == 0 && chunk >= 4 && std::memcmp(data + body, "INFO", 4) == 0) {
      for (std::size_t in = body + 4; in + 8 <= body + chunk;) {
        const std::uint32_t sub = U32At(data + in + 4);
        if (sub > body + chunk - (in + 8)) break;
        if (std::memcmp(data + in, "INAM", 4) == 0) {
          const char* text = reinterpret_cast<const char*>(data + in + 8);
          // strnlen stops at the terminator or at the chunk's end, so a title without a terminator
          // is still bounded.
          return std::string(text, strnlen(text, sub));
        }
        in += 8 + sub + (sub & 1);
      }
    }
    // Skips the pad byte after an odd-sized chunk. This may step one past end, and the loop
    // condition then stops the walk.
    at = body + chunk + (chunk & 1);
  }
  return {};
}

// Gathers players from the first two database files and teams from the third. The lists are
// cleared first, and when a later file fails they can still hold what the earlier ones gave.
bool ReadLeagueNames(const std::string& dir, LeagueNames* names, std::string* error) {
  class Resolver final : public league::PathResolver {
   public:
    explicit Resolver(std::string folder) : folder_(std::move(folder)) {}
    std::string Resolve(std::string_view name) const override {
      std::string base(name);
      // Keeps only the last part of the name, splitting at either kind of slash, so "A\B" resolves
      // to B inside the database folder.
      const std::size_t cut = base.find_last_of("/\\");
      if (cut != std::string::npos) base = base.substr(cut + 1);
      if (base.empty() || base == "..") return {};
      return folder_ + "/" + base;
    }

   private:
    std::string folder_;
  };
  const Resolver resolver(dir + "/database");
  // Opens one database file and passes each parsed record to the callback. The buffer is reused
  // for the next line, so the callback has to copy what it wants to keep.
  const auto read = [&](const league::DatabaseFile& file, auto&& each) {
    const league::RecordLayout& layout = *league::LayoutForTableId(file.tableId);
    league::DbFile db(resolver);
    if (db.OpenDbFile(0, 0, league::DbFileKind::kDatabase, file.name) != league::kDbOk) {
      *error = dir + "/database/" + file.name + ": cannot read";
      return false;
    }
    std::vector<std::uint8_t> record(layout.size);
    while (db.ReadLine() == league::kDbOk) {
      // Without this, a field that ParseFields leaves untouched would still show the previous
      // record's value.
      std::fill(record.begin(), record.end(), 0);
      db.ComplementLine();
      db.BeginParse();
      db.ParseFields(layout, record.data());
      each(layout, record.data());
    }
    return true;
  };
  const auto text = [](const league::RecordLayout& layout, const std::uint8_t* rec, const char* field) {
    const league::FieldDesc* f = league::FindField(layout, field);
    return f ? std::string(league::GetText(rec, *f)) : std::string();
  };
  const auto player = [&](const league::RecordLayout& layout, const std::uint8_t* rec) {
    // The speech id the match's player record carries: the second number when the
    // player's flag 46 is set, else his id (the game record's words 0 and 2).
    const auto field = [&](const char* name) -> std::uint32_t {
      const league::FieldDesc* f = league::FindField(layout, name);
      return f ? static_cast<std::uint32_t>(league::GetField(rec, *f)) : 0;
    };
    // The first word holds the player id in its low 12 bits and the second number above them: id 5
    // with second number 3 packs to 12293. The flag goes to bit 9 of the other word.
    const std::uint32_t id = sound::SpeechIdOf(field("playerId") | (field("secondNumber") << 12), field("flag46") << 9);
    // Players whose speech id falls outside 1 to 2435 are left out without an error.
    if (id == 0 || id >= kPlayerIdLimit) return;
    names->players.push_back({id, text(layout, rec, "firstName") + " " + text(layout, rec, "lastName")});
  };
  names->teams.clear();
  names->players.clear();
  if (!read(league::kDatabaseFiles[0], player) || !read(league::kDatabaseFiles[1], player)) return false;
  const bool teams = read(league::kDatabaseFiles[2], [&](const league::RecordLayout& layout, const std::uint8_t* rec) {
    const league::FieldDesc* id = league::FindField(layout, "teamId");
    if (!id) return;
    names->teams.push_back({static_cast<std::uint32_t>(league::GetField(rec, *id)),
                            text(layout, rec, "cityName") + " " + text(layout, rec, "nickname")});
  });
  if (!teams) return false;
  // unique removes only neighbouring duplicates, so the sort must come first. A speech id left in
  // twice would make an @players line fail in Add as listed twice.
  std::sort(names->players.begin(), names->players.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  names->players.erase(std::unique(names->players.begin(), names->players.end(),
                                   [](const auto& a, const auto& b) { return a.id == b.id; }),
                       names->players.end());
  return true;
}

// Handles the lines in order, so a share line must come after the phrase it names. The first bad
// line ends the build with its file and line number, and out is not touched until the final Build
// call.
bool BuildArchive(const std::string& text, const std::string& file_name, const BuildOptions& options,
                  std::vector<std::uint8_t>* out, std::string* error) {
  Builder builder(options);
  bool dense = false;
  const std::vector<std::string_view> lines = textsrc::SplitLines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string where = file_name + ":" + std::to_string(n + 1) + ": ";
    const std::string_view line = textsrc::Trim(lines[n]);
    // Only a '#' at the start of a line makes a comment; after a phrase's text it is an ordinary
    // word, which PhraseOptions refuses.
    if (line.empty() || line[0] == '#') continue;
    Tokens t;
    std::string why;
    if (!Tokenise(line, &t, &why)) return (*error = where + why, false);
    const std::vector<std::string>& w = t.words;
    // May stand anywhere in the manifest, since the form is used only after the loop; the last
    // such line wins.
    if (w.size() == 1 && (w[0] == "dense" || w[0] == "sparse")) {
      dense = w[0] == "dense";
      continue;
    }
    std::uint32_t id = 0, other = 0;
    std::int32_t gap = 0;
    if (w[0] == "share") {
      // Stays empty when no gap is written, so Share can tell "inherit the gap" from a gap of 0.
      std::optional<std::int32_t> share_gap;
      if (w.size() == 4) {
        if (!ParseGap(w[3], &gap)) return (*error = where + "share: bad gap '" + w[3] + "'", false);
        share_gap = gap;
      }
      if ((w.size() != 3 && w.size() != 4) || !ParseId(w[1], &other) || !ParseId(w[2], &id))
        return (*error = where + "share needs two phrase ids (0-65535) and an optional gap", false);
      if (!builder.Share(other, id, share_gap, &why)) return (*error = where + why, false);
      continue;
    }
    if (w[0] == "@teams" || w[0] == "@players") {
      const bool players = w[0] == "@players";
      std::uint32_t base = 0;
      if (w.size() != 3 || !ParseId(w[1], &base) || !Quoted(w[2]))
        return (*error = where + w[0] + " needs " + (players ? "OFFSET" : "BASE") + " and a quoted style", false);
      if (!options.league) return (*error = where + w[0] + " needs --league DIR", false);
      const std::string style = w[2].substr(1);
      for (const LeagueText& entry : players ? options.league->players : options.league->teams) {
        const std::uint32_t phrase = base + entry.id;
        if (phrase > 0xFFFF) return (*error = where + "phrase id " + std::to_string(phrase) + " past 65535", false);
        // The file is named after the final phrase number, not the league id: offset 3000 and
        // player 12 look for 3012.wav in the style's folder.
        const std::string recording = (std::filesystem::path(style) / (std::to_string(phrase) + ".wav")).string();
        // The second set of a player speaks the first one's data unless both are recorded.
        std::vector<std::uint8_t> unused;
        bool found = false;
        // Only found matters here; when the phrase is added, Add reads the recording again.
        if (!builder.Recording(recording, &unused, &found, &why)) return (*error = where + why, false);
        const auto first = builder.first_player_set.find(entry.id);
        // After "@players 0" and "@players 3000", player 12 without a 3012.wav makes phrase 3012
        // share the data and gap of phrase 12. With a recording of its own it falls through to
        // Add.
        if (players && builder.players_seen && !found && first != builder.first_player_set.end()) {
          if (!builder.Share(builder.phrases[first->second].id, phrase, std::nullopt, &why))
            return (*error = where + why, false);
          continue;
        }
        if (!builder.Add(phrase, 0, entry.text, recording, &why)) return (*error = where + why, false);
        // Only the first @players line fills this map, so a third set also shares with the first
        // one and not with the second.
        if (players && !builder.players_seen) builder.first_player_set[entry.id] = builder.by_id[phrase];
      }
      // Set after the whole line, so that all entries of the first set take the Add path.
      if (players) builder.players_seen = true;
      continue;
    }
    // The word count is tested first, since the other tests index up to w[2].
    if (w.size() < 3 || !ParseId(w[0], &id) || !ParseGap(w[1], &gap) || !Quoted(w[2]))
      return (*error = where + "expected ID GAP \"text\" [wav \"file\"] [style \"name\"], dense, sparse, share, " +
                       "@teams or @players",
              false);
    std::string recording, style;
    // The style is checked but does not affect the build; only the recording name goes on to Add.
    if (!PhraseOptions(w, id, &recording, &style, &why)) return (*error = where + why, false);
    if (!builder.Add(id, gap, w[2].substr(1), recording, &why)) return (*error = where + why, false);
  }
  std::vector<tympan::AncPhrase> phrases = builder.phrases;
  // Sorts a copy, because by_id and first_player_set index the builder's own order. The block
  // indices stay right, as the blocks do not move. A sparse archive keeps the manifest's order.
  if (dense) std::sort(phrases.begin(), phrases.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  std::string why;
  // A failure here concerns the archive as a whole, so the message has the file name but no line
  // number.
  if (!tympan::anc::Build(dense, phrases, builder.blocks, out, &why)) return (*error = file_name + ": " + why, false);
  return true;
}

// Writes the first entry at a data offset as a phrase and later ones with the same offset and size
// as share lines, so shared data stays shared when the text is built again.
bool DumpArchive(const std::vector<std::uint8_t>& bytes, std::string* out, std::string* error) {
  tympan::AncHeader header;
  std::vector<tympan::AncEntry> table;
  if (!tympan::anc::ReadIndex(bytes, &header, &table, error)) return false;
  std::string text = header.dense() ? "dense\n" : "sparse\n";
  std::map<std::uint32_t, tympan::AncEntry> first_at;  // data offset -> the first entry there
  for (std::size_t i = 0; i < table.size(); ++i) {
    const tympan::AncEntry& e = table[i];
    // In a dense table, slot i stands for id first + i: with first 10, slot 2 must carry id 12,
    // and any other id marks an empty slot.
    if (header.dense() && e.id != header.first + i) continue;  // an id the archive skips
    const auto seen = first_at.find(e.offset);
    if (seen != first_at.end() && seen->second.size == e.size) {
      text += "share " + std::to_string(seen->second.id) + " " + std::to_string(e.id);
      // Left out when equal, because Share inherits the source's gap.
      if (e.gap != seen->second.gap) text += " " + std::to_string(e.gap);
      text += "\n";
      continue;
    }
    first_at[e.offset] = e;
    text += std::to_string(e.id) + " " + std::to_string(e.gap) + " " +
            textsrc::Quote(WaveText(bytes.data() + e.offset, e.size)) + "\n";
  }
  *out = std::move(text);
  return true;
}

bool ListArchive(const std::vector<std::uint8_t>& bytes, std::string* out, std::string* error) {
  tympan::AncHeader header;
  std::vector<tympan::AncEntry> table;
  if (!tympan::anc::ReadIndex(bytes, &header, &table, error)) return false;
  // The count is of table slots, so for a dense archive with skipped ids it is higher than the
  // number of rows printed below.
  std::string text = "# " + std::to_string(table.size()) + " entries, " + (header.dense() ? "dense" : "sparse") +
                     ", phrases " + std::to_string(header.first) + "-" + std::to_string(header.last) +
                     "\n# id\tgap\tbytes\ttext\n";
  for (std::size_t i = 0; i < table.size(); ++i) {
    const tympan::AncEntry& e = table[i];
    if (header.dense() && e.id != header.first + i) continue;
    text += std::to_string(e.id) + "\t" + std::to_string(e.gap) + "\t" + std::to_string(e.size) + "\t" +
            textsrc::Quote(WaveText(bytes.data() + e.offset, e.size)) + "\n";
  }
  *out = std::move(text);
  return true;
}

// Neither opens recordings nor checks for repeated ids. On an error, out keeps the phrases found
// before the bad line.
bool ListManifestPhrases(const std::string& text, const std::string& file_name, const std::optional<LeagueNames>& league,
                         bool second_player_sets, std::vector<ManifestPhrase>* out, std::string* error) {
  out->clear();
  bool players_seen = false;
  const std::vector<std::string_view> lines = textsrc::SplitLines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string where = file_name + ":" + std::to_string(n + 1) + ": ";
    const std::string_view line = textsrc::Trim(lines[n]);
    if (line.empty() || line[0] == '#') continue;
    Tokens t;
    std::string why;
    if (!Tokenise(line, &t, &why)) return (*error = where + why, false);
    const std::vector<std::string>& w = t.words;
    // A shared phrase speaks another one's data, so it has no entry of its own here, and the rest
    // of its line is not checked.
    if (w[0] == "dense" || w[0] == "sparse" || w[0] == "share") continue;
    if (w[0] == "@teams" || w[0] == "@players") {
      const bool players = w[0] == "@players";
      std::uint32_t base = 0;
      if (w.size() != 3 || !ParseId(w[1], &base) || !Quoted(w[2]) || w[2].size() < 2)
        return (*error = where + w[0] + " needs " + (players ? "OFFSET" : "BASE") + " and a quoted style", false);
      if (!league) return (*error = where + w[0] + " needs --league DIR", false);
      const std::string style = w[2].substr(1);
      // A player's second set speaks the first one's recording.
      if (players && players_seen && !second_player_sets) continue;
      for (const LeagueText& entry : players ? league->players : league->teams) {
        const std::uint32_t phrase = base + entry.id;
        if (phrase > 0xFFFF) return (*error = where + "phrase id " + std::to_string(phrase) + " past 65535", false);
        out->push_back({phrase, entry.text, style,
                        (std::filesystem::path(style) / (std::to_string(phrase) + ".wav")).string()});
      }
      // Stays true once set, so an @teams line between two @players lines does not reset it.
      players_seen = players_seen || players;
      continue;
    }
    std::uint32_t id = 0;
    std::int32_t gap = 0;
    if (w.size() < 3 || !ParseId(w[0], &id) || !ParseGap(w[1], &gap) || !Quoted(w[2]))
      return (*error = where + "expected ID GAP \"text\" [wav \"file\"] [style \"name\"]", false);
    ManifestPhrase phrase;
    phrase.id = id;
    phrase.text = w[2].substr(1);
    // Fills in the defaults as well: id 12 without options gets "12.wav" and "neutral".
    if (!PhraseOptions(w, id, &phrase.recording, &phrase.style, &why)) return (*error = where + why, false);
    out->push_back(std::move(phrase));
  }
  return true;
}

}  // namespace ancpack
