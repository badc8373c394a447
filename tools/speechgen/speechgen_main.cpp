// speechgen: records a speech archive's phrases with espeak-ng, one WAVE per phrase in
// the layout ancpack --recordings reads. One process per phrase file (the synthesiser
// is not thread-safe); a cache keyed by text, style and library versions means a
// rebuild synthesises only the phrases that changed.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ancpack/phrase_manifest.h"
#include "speechgen/speech_voice.h"
#include "textsrc/text_source.h"

namespace {

namespace fs = std::filesystem;

// Goes whole to stderr after a bad command line and to stdout for --help.
constexpr const char* kUsage =
    "usage: speechgen MANIFEST -o DIR [--level NAME] [--league DIR] [--cache DIR] [--distinct-excited-names]\n"
    "       speechgen --say TEXT [--style NAME] [--level NAME] -o FILE.wav\n"
    "       speechgen --versions FILE\n"
    "  Records every phrase of an ancpack manifest (its own lines, and with --league the\n"
    "  @teams and @players lines) into DIR as ancpack --recordings reads them: ID.wav, the\n"
    "  line's wav file, or STYLE/ID.wav for the league lines. A player's second @players set\n"
    "  shares the first one's recording unless --distinct-excited-names is given.\n"
    "  Styles: neutral (the default) and excited. Output: 11025 Hz mono 16-bit PCM.\n"
    "  --level NAME   who speaks, and so the level: commentator (the default: peaks under\n"
    "                 -6 dBFS, headroom for the effects) or announcer (the arena's speakers:\n"
    "                 limited loud and even, peaks under -1 dBFS)\n"
    "  --cache DIR    keeps each recording under a key of its text, style and the library\n"
    "                 versions, and takes it from there on the next run\n"
    "  DIR/phrases.txt lists what was recorded; it is written last.\n"
    "  --say          records one text to FILE.wav\n"
    "  --versions     writes the synthesis libraries' versions and licences to FILE\n"
    "  Every file is written through a temporary file; errors name file:line.\n";

// Exit code 2 means the command line was wrong; Fail's code 1 means the work itself went wrong.
int Usage(const std::string& why) {
  std::fprintf(stderr, "speechgen: %s\n%s", why.c_str(), kUsage);
  return 2;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "speechgen: %s\n", why.c_str());
  return 1;
}

// A recording's path below the output folder: relative, and never above it.
bool SafeRelative(const std::string& path) {
  const fs::path p(path);
  // An empty path would name the folder itself. On Windows a path such as C:x.wav is not absolute
  // yet has a root name, and joining it to the output folder could drop that folder.
  if (p.empty() || p.is_absolute() || p.has_root_name()) return false;
  // Parts are compared whole, so a..b.wav passes, while a/../b.wav is refused even though it would
  // end up inside the folder.
  for (const fs::path& part : p)
    if (part == "..") return false;
  return true;
}

// Drops ReadFile's message, since both callers take false to mean there is nothing to reuse:
// Record then synthesises and WriteIfChanged then writes. On failure *out is left as it was.
bool ReadBytes(const fs::path& path, std::vector<std::uint8_t>* out) {
  std::string text, error;
  if (!textsrc::ReadFile(path.string(), &text, &error)) return false;
  out->assign(text.begin(), text.end());
  return true;
}

// Turns one text into one WAVE, asking the cache first and the synthesiser second. Open must
// succeed before Record, because the cache key includes versions_, which is empty until then. An
// empty cache folder name turns caching off.
class Recorder {
 public:
  Recorder(std::string cache, const speechgen::Level& level) : cache_(std::move(cache)), level_(level) {}
  bool Open(std::string* error) {
    if (!voice_.Open(error)) return false;
    versions_ = voice_.Versions();
    return true;
  }
  const std::string& versions() const { return versions_; }
  // The WAVE of a text in a style, from the cache when it holds it.
  bool Record(const std::string& text, const speechgen::Style& style, std::vector<std::uint8_t>* wave,
              std::string* error) {
    // Stays empty when there is no cache; the test after the synthesis relies on that to skip the
    // store.
    fs::path cached;
    if (!cache_.empty()) {
      cached = fs::path(cache_) / speechgen::CacheKey(text, style, level_, versions_);
      // An empty cache file counts as a miss, so the phrase is spoken again and the file replaced.
      if (ReadBytes(cached, wave) && !wave->empty()) {
        ++hits;
        return true;
      }
    }
    std::vector<std::int16_t> samples;
    if (!voice_.Speak(text, style, level_, &samples, error)) return false;
    *wave = speechgen::SpeechWave(samples, text);
    // Counted once the synthesis has succeeded, so a phrase that fails is in neither count.
    ++spoken;
    // A recording that cannot be stored fails the call, even though *wave is already complete. The
    // result of create_directories is not looked at: a folder that could not be made shows up as
    // the write's own error.
    if (!cached.empty()) {
      std::error_code ec;
      fs::create_directories(cached.parent_path(), ec);
      if (!textsrc::WriteFileAtomically(cached.string(), *wave, error)) return false;
    }
    return true;
  }
  // After a full run the two add up to the number of phrases. With a cache, a second phrase of the
  // same text and style is already a hit within the same run.
  int hits = 0, spoken = 0;

 private:
  speechgen::Voice voice_;
  std::string cache_, versions_;
  // A reference, not a copy: the Level must outlive the recorder.
  const speechgen::Level& level_;
};

// Leaves a file that already holds these bytes untouched, so its modification time does not move.
// A file that is missing or differs is written.
bool WriteIfChanged(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
  std::vector<std::uint8_t> old;
  if (ReadBytes(path, &old) && old == bytes) return true;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  return textsrc::WriteFileAtomically(path.string(), bytes, error);
}

int Versions(const std::string& file) {
  // Opened only to learn the versions. Nothing is recorded, so the cache is off and the level
  // merely satisfies the constructor.
  Recorder recorder("", *speechgen::FindLevel("commentator"));
  std::string error;
  if (!recorder.Open(&error)) return Fail(error);
  const std::string text =
      "# The libraries the speech of the sound set is synthesised with (build tools only;\n"
      "# the game links neither). The speech is their output, not their code.\n" +
      recorder.versions() +
      "\n"
      "espeak-ng: GPL-3.0-or-later (rule-based formant synthesis, no recorded voice)\n"
      "libsamplerate: BSD-2-Clause\n";
  if (!textsrc::WriteFileAtomically(file, std::string_view(text), &error)) return Fail(error);
  return 0;
}

}  // namespace

// Runs one of three modes, tested in this order: --versions, --say, then a manifest. A manifest
// run lists its phrases, checks them all, opens the synthesiser, records each phrase and finally
// writes phrases.txt.
int main(int argc, char** argv) {
  std::vector<std::string> inputs;
  std::string output, league_dir, cache, say, style_name = "neutral", level_name = "commentator", versions;
  bool saying = false, distinct = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but stands last matches no branch below and ends as an unknown
    // option: "speechgen m.txt -o" reports "unknown option -o". Otherwise the next argument is
    // taken as the value, whatever it looks like.
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "-o" && has_value) {
      output = argv[++i];
    } else if (arg == "--league" && has_value) {
      league_dir = argv[++i];
    } else if (arg == "--cache" && has_value) {
      cache = argv[++i];
    } else if (arg == "--say" && has_value) {
      say = argv[++i];  // taken as it stands, dashes and all
      // Kept apart from the text, so that --say with an empty text still selects this mode.
      saying = true;
    } else if (arg == "--style" && has_value) {
      style_name = argv[++i];
    } else if (arg == "--level" && has_value) {
      level_name = argv[++i];
    } else if (arg == "--versions" && has_value) {
      versions = argv[++i];
    } else if (arg == "--distinct-excited-names") {
      distinct = true;
    } else if (!arg.empty() && arg[0] == '-') {
      // A lone "-" also lands here; there is no reading from standard input.
      return Usage("unknown option " + arg);
    } else {
      inputs.push_back(arg);
    }
  }
  // Comes before the test for -o because this mode names its own file. Only a manifest or --say
  // conflicts with it; other options are accepted and have no effect.
  if (!versions.empty()) return inputs.empty() && !saying ? Versions(versions) : Usage("--versions FILE alone");
  if (output.empty()) return Usage("-o " + std::string(saying ? "FILE.wav" : "DIR"));
  // Used by --say alone, since manifest phrases carry their own styles, but an unknown name is
  // refused in either mode.
  const speechgen::Style* style = speechgen::FindStyle(style_name);
  if (style == nullptr) return Usage("unknown style " + style_name);
  const speechgen::Level* level = speechgen::FindLevel(level_name);
  if (level == nullptr) return Usage("unknown level " + level_name);
  std::string error;
  if (saying) {
    if (!inputs.empty()) return Usage("--say takes no manifest");
    Recorder recorder(cache, *level);
    std::vector<std::uint8_t> wave;
    // The || chain stops at the first step that fails, so error holds that step's message.
    if (!recorder.Open(&error) || !recorder.Record(say, *style, &wave, &error) ||
        !textsrc::WriteFileAtomically(output, wave, &error))
      return Fail(error);
    return 0;
  }
  if (inputs.size() != 1) return Usage("one manifest");
  std::string text;
  if (!textsrc::ReadFile(inputs[0], &text, &error)) return Fail(error);
  // Stays without a value when --league is not given, which differs from a league whose names were
  // read.
  std::optional<ancpack::LeagueNames> league;
  if (!league_dir.empty()) {
    ancpack::LeagueNames names;
    if (!ancpack::ReadLeagueNames(league_dir, &names, &error)) return Fail(error);
    league = std::move(names);
  }
  std::vector<ancpack::ManifestPhrase> phrases;
  if (!ancpack::ListManifestPhrases(text, inputs[0], league, distinct, &phrases, &error)) return Fail(error);
  // Check every phrase before recording any, so a bad one costs no synthesis.
  for (const ancpack::ManifestPhrase& p : phrases) {
    // Gives messages such as "m.txt: phrase 7: unknown style 'loud'".
    const std::string where = inputs[0] + ": phrase " + std::to_string(p.id) + ": ";
    // The recording loop dereferences FindStyle's result without a test and relies on this check.
    if (speechgen::FindStyle(p.style) == nullptr) return Fail(where + "unknown style '" + p.style + "'");
    if (!SafeRelative(p.recording)) return Fail(where + "the recording's path must stay inside the output folder");
    // size() counts bytes, not characters, so accented UTF-8 letters count more than once. Exactly
    // 1000 bytes still pass.
    if (p.text.size() > speechgen::kMaxTextBytes) return Fail(where + "text longer than 1000 bytes");
  }
  Recorder recorder(cache, *level);
  if (!recorder.Open(&error)) return Fail(error);
  std::error_code ec;
  fs::create_directories(output, ec);
  // Gathered in memory while recording, so nothing of the list reaches the disk before the last
  // phrase is done.
  std::string listing = "# " + recorder.versions() + "\n# id\tstyle\trecording\ttext\n";
  for (const ancpack::ManifestPhrase& p : phrases) {
    std::vector<std::uint8_t> wave;
    // The first failure ends the run. WAVEs already written stay, and phrases.txt remains as an
    // earlier run left it.
    if (!recorder.Record(p.text, *speechgen::FindStyle(p.style), &wave, &error) ||
        !WriteIfChanged(fs::path(output) / p.recording, wave, &error))
      return Fail(inputs[0] + ": phrase " + std::to_string(p.id) + ": " + error);
    // Quote turns tabs and newlines in the text into escapes, so they cannot break the row or its
    // four columns.
    listing += std::to_string(p.id) + "\t" + p.style + "\t" + p.recording + "\t" + textsrc::Quote(p.text) + "\n";
  }
  // Written even when its content is unchanged, unlike the WAVEs, so its time marks the last
  // complete run.
  if (!textsrc::WriteFileAtomically((fs::path(output) / "phrases.txt").string(), std::string_view(listing), &error))
    return Fail(error);
  std::printf("speechgen: %s: %zu phrases, %d synthesised, %d from the cache\n", inputs[0].c_str(), phrases.size(),
              recorder.spoken, recorder.hits);
  return 0;
}
