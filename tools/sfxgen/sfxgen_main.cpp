// sfxgen: renders sound recipes into 16-bit PCM WAVE files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sound/wave_file_writer.h"
#include "sfxgen/generators.h"
#include "sfxgen/recipe.h"
#include "textsrc/text_source.h"

namespace {

// Printed to stdout by --help and to stderr after a bad command line. The caps in it are plain
// text, so a change to the constants in recipe.h must be repeated here.
constexpr const char* kUsage =
    "usage: sfxgen RECIPE -o DIR [--max-seconds S] [--stamp FILE]\n"
    "  Renders every sound of the recipe file into DIR as a 16-bit PCM WAVE file.\n"
    "  RECIPE lines ('#' starts a comment):\n"
    "    sound NAME [len=S] [rate=HZ] [channels=1|2] [seed=N] [peak=DB] [loop=1] [count=N from=I]\n"
    "      NAME is relative to DIR; {i} in it is a two-digit index (count copies from I,\n"
    "      each with the seed plus its index). loop=1 blends the end into the start.\n"
    "    GENERATOR [key=value ...]   a layer of the sound above; every layer takes\n"
    "      gain=DB at=S len=S pan=-1..1. Generators:\n"
    "      tone    wave=sine|saw|square|tri hz to attack decay sustain release vib vibhz\n"
    "              fm index lowpass q partials detune\n"
    "      noise   colour=white|pink|brown lowpass highpass band to q attack decay sustain\n"
    "              release flutter\n"
    "      hit     hz q decay click thump bright rattle     (sticks, pucks, boards, glass)\n"
    "      whistle hz trill attack release breath\n"
    "      horn    hz attack release bright\n"
    "      pluck   hz damping\n"
    "      boom    hz decay crackle                         (fireworks)\n"
    "      crowd   voices vowel=murmur|aah|ooh|boo|groan|cheer|hey spread voiced claps\n"
    "              chant(bpm) rise(semitones) attack release whistles\n"
    "      music   bpm key(midi) scale=major|minor|dorian|mixolydian prog=1-5-6-4\n"
    "              style=organ|rock|orch|pluck drums=none|rock|march|stomp reverb fade\n"
    "  Lengths are capped at 600 s, voices and clappers at 1000, sounds at 1000.\n"
    "  The same recipe gives the same bytes: seeds are written in it, nothing reads a clock.\n"
    "  --max-seconds shortens every sound (quick builds); --stamp writes FILE when all is done.\n"
    "  Each file is written through a temporary file; errors read 'file:line: reason'.\n";

// Returns the exit code so that main can report and leave in one statement. 2 means a bad command
// line; failures while reading, parsing or writing exit with 1.
int Usage(const std::string& why) {
  std::fprintf(stderr, "sfxgen: %s\n%s", why.c_str(), kUsage);
  return 2;
}

}  // namespace

// Works in a fixed order: arguments, then the whole recipe, then one file per sound, then the
// stamp. A mistake anywhere in the recipe therefore stops the run before any sound is written.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string input, out_dir, stamp;
  // 0 stands for no limit, which is also how RenderSound reads it.
  double max_seconds = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last, without its value, misses its own branch and ends up as an unknown
    // option.
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "-o" && has_value) {
      out_dir = argv[++i];
    } else if (arg == "--stamp" && has_value) {
      stamp = argv[++i];
    } else if (arg == "--max-seconds" && has_value) {
      char* end = nullptr;
      max_seconds = std::strtod(argv[++i], &end);
      // The negated comparison also refuses NaN, which a plain <= 0 test would let through. An
      // empty argument gives 0 and is refused too.
      if (*end != '\0' || !(max_seconds > 0)) return Usage("--max-seconds needs a positive number");
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (input.empty()) {
      input = arg;
    } else {
      return Usage("one recipe file");
    }
  }
  if (input.empty()) return Usage("a recipe file");
  if (out_dir.empty()) return Usage("-o DIR");
  std::string text, error;
  std::vector<sfxgen::SoundRecipe> sounds;
  // The || matters: parsing runs only when the read succeeded, and whichever step fails has filled
  // the error.
  if (!textsrc::ReadFile(input, &text, &error) || !sfxgen::ParseRecipes(text, input, &sounds, &error)) {
    std::fprintf(stderr, "sfxgen: %s\n", error.c_str());
    return 1;
  }
  for (const sfxgen::SoundRecipe& sound : sounds) {
    // Samples live for one pass of the loop, so only one finished sound is held at a time.
    const std::vector<std::int16_t> pcm = sfxgen::RenderSound(sound, max_seconds);
    const fs::path path = fs::path(out_dir) / sound.name;
    std::error_code ec;
    // A name such as "ui/click.wav" needs its subfolder first. The result is not tested here,
    // since without the folder the write below cannot succeed.
    fs::create_directories(path.parent_path(), ec);
    // The temporary file sits beside its target, so the rename stays within one folder and the
    // final name never shows a half-written file.
    const fs::path temporary = path.string() + ".part";
    // The writer takes bytes, so the samples are passed in the machine's own byte order, two bytes
    // each.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pcm.data());
    if (!platform::WriteWaveFile(temporary.string(),
                                 platform::PcmFormat(sound.rate, static_cast<std::uint16_t>(sound.channels), 16),
                                 {bytes, pcm.size() * 2}, platform::WaveEncoding::kPcm, &error)) {
      std::fprintf(stderr, "sfxgen: %s:%d: %s: %s\n", input.c_str(), sound.line, path.string().c_str(), error.c_str());
      // Only the partial file is removed; sounds finished earlier in the run stay.
      fs::remove(temporary, ec);
      return 1;
    }
    // Replaces a file left by an earlier run.
    fs::rename(temporary, path, ec);
    if (ec) {
      std::fprintf(stderr, "sfxgen: %s: %s\n", path.string().c_str(), ec.message().c_str());
      return 1;
    }
  }
  // Comes last, so a new stamp means every sound reached its final name. It holds the number of
  // files, such as "12 sounds".
  if (!stamp.empty() && !textsrc::WriteFileAtomically(stamp, std::to_string(sounds.size()) + " sounds\n", &error)) {
    std::fprintf(stderr, "sfxgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
