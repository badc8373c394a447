/*
 * Turns recipe text into a flat list of sounds, in two passes. The first goes line by line: a
 * sound line opens a pending sound, and each layer line after it is checked and added to the
 * newest one. The second expands counted sounds into separate copies and checks what only the
 * whole file can show, such as two sounds with one file name. The helpers return false with a
 * reason in a string, and the first failure ends the parse.
 */
#include "sfxgen/recipe.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "sfxgen/generators.h"
#include "textsrc/text_source.h"

namespace sfxgen {

namespace {

// Accepts the text only when strtod uses all of it and the value is finite, so "12x", "inf" and
// the overflowing "1e999" are refused. *out is untouched on failure.
bool ParseDouble(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// key=value words after the first word of a line.
bool SplitKeys(const std::vector<std::string_view>& words, std::map<std::string, std::string>* keys, std::string* why) {
  // Word 0 is skipped: it is the generator name on a layer line and the file name on a sound line.
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::size_t eq = words[i].find('=');
    // The first '=' splits the word, so a value may hold more of them. An empty value passes here
    // and is refused once it is read as a number.
    if (eq == std::string_view::npos || eq == 0)
      return (*why = "expected key=value, got '" + std::string(words[i]) + "'", false);
    const std::string key(words[i].substr(0, eq));
    if (keys->count(key)) return (*why = "key '" + key + "' given twice", false);
    (*keys)[key] = std::string(words[i].substr(eq + 1));
  }
  return true;
}

// A sound line whose copies are not made yet. The layers follow on later lines, so copying waits
// until they are all attached.
struct Pending {
  SoundRecipe sound;
  int count = 1;
  int from = 0;
};

// A number in [lo, hi], or the reason it is refused.
bool Number(const std::map<std::string, std::string>& keys, const std::string& key, double lo, double hi, double* out,
            std::string* why) {
  const auto it = keys.find(key);
  // An absent key is not an error: *out keeps the default the caller put there.
  if (it == keys.end()) return true;
  double v = 0;
  if (!ParseDouble(it->second, &v)) return (*why = key + "=" + it->second + " is not a number", false);
  if (v < lo || v > hi) {
    char text[128];
    std::snprintf(text, sizeof text, "%s=%s is outside %g..%g", key.c_str(), it->second.c_str(), lo, hi);
    return (*why = text, false);
  }
  *out = v;
  return true;
}

bool ParseSoundLine(const std::vector<std::string_view>& words, Pending* p, std::string* why) {
  // An '=' in the second word means the name was left out, as in "sound len=2".
  if (words.size() < 2 || words[1].find('=') != std::string_view::npos)
    return (*why = "sound needs a file name", false);
  SoundRecipe& s = p->sound;
  s.name = std::string(words[1]);
  // Output names stay inside the output folder: plain relative paths of safe characters.
  if (s.name.find("..") != std::string::npos || s.name[0] == '/' ||
      s.name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./{}") !=
          std::string::npos) {
    return (*why = "file name '" + s.name + "' must be a relative path of letters, digits, _ - . /", false);
  }
  // Drops the word "sound", so that the file name becomes the word SplitKeys skips.
  std::vector<std::string_view> rest(words.begin() + 1, words.end());
  std::map<std::string, std::string> keys;
  if (!SplitKeys(rest, &keys, why)) return false;
  static const std::set<std::string> kKnown = {"len", "rate", "channels", "seed", "peak", "loop", "count", "from"};
  for (const auto& [k, v] : keys) {
    if (!kKnown.count(k)) return (*why = "sound has no key '" + k + "'", false);
  }
  double len = s.seconds, rate = s.rate, channels = s.channels, seed = s.seed, peak = s.peak_db, loop = 0, count = 1,
         from = 0;
  // The ranges are checked before the casts below, because converting a double that does not fit
  // the integer type is undefined.
  if (!Number(keys, "len", 0.001, kMaxSeconds, &len, why) || !Number(keys, "rate", 8000, 96000, &rate, why) ||
      !Number(keys, "channels", 1, 2, &channels, why) || !Number(keys, "seed", 0, 4294967295.0, &seed, why) ||
      !Number(keys, "peak", -60, 0, &peak, why) || !Number(keys, "loop", 0, 1, &loop, why) ||
      !Number(keys, "count", 1, kMaxCount, &count, why) || !Number(keys, "from", 0, 99, &from, why)) {
    return false;
  }
  s.seconds = len;
  // The casts drop fractions: rate=22050.9 gives 22050.
  s.rate = static_cast<std::uint32_t>(rate);
  s.channels = static_cast<int>(channels);
  s.seed = static_cast<std::uint32_t>(seed);
  s.peak_db = peak;
  // Anything above 0 turns the loop on, even loop=0.5.
  s.loop = loop != 0;
  p->count = static_cast<int>(count);
  p->from = static_cast<int>(from);
  if (p->count > 1 && s.name.find("{i}") == std::string::npos)
    return (*why = "count needs {i} in the file name", false);
  return true;
}

// Replaces every {i} with at least two digits: 7 gives "07", 100 gives "100". The loop ends
// because the digits put in never form a new {i}.
std::string Expand(std::string name, int index) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", index);
  for (std::size_t at; (at = name.find("{i}")) != std::string::npos;) name.replace(at, 3, digits);
  return name;
}

}  // namespace

// On failure the list may already hold some expanded sounds, so callers must go by the return
// value.
bool ParseRecipes(const std::string& text, const std::string& file_name, std::vector<SoundRecipe>* sounds,
                  std::string* error) {
  sounds->clear();
  std::vector<Pending> pending;
  int line_number = 0;
  std::string why;
  // Captures by reference, so it reports the line number and reason as they stand at the call. The
  // comma expressions below set the reason first for that.
  const auto fail = [&] {
    *error = file_name + ":" + std::to_string(line_number) + ": " + why;
    return false;
  };
  for (const std::string_view raw : textsrc::SplitLines(text)) {
    ++line_number;
    // Without a '#', find gives npos and substr keeps the whole line.
    std::string_view line = raw.substr(0, raw.find('#'));
    const std::vector<std::string_view> words = textsrc::SplitWords(line);
    if (words.empty()) continue;
    if (words[0] == "sound") {
      Pending p;
      p.sound.line = line_number;
      if (!ParseSoundLine(words, &p, &why)) return fail();
      pending.push_back(std::move(p));
      continue;
    }
    if (pending.empty()) return (why = "a layer before the first sound line", fail());
    Layer layer;
    layer.generator = std::string(words[0]);
    layer.line = line_number;
    if (!SplitKeys(words, &layer.keys, &why) || !CheckLayer(layer, &why)) return fail();
    // Tested before the push, so the 64th layer fits and the 65th is refused.
    if (pending.back().sound.layers.size() >= static_cast<std::size_t>(kMaxLayers)) {
      return (why = "more than " + std::to_string(kMaxLayers) + " layers in one sound", fail());
    }
    pending.back().sound.layers.push_back(std::move(layer));
  }
  std::set<std::string> names;
  for (const Pending& p : pending) {
    // Points errors of this pass back at the sound line.
    line_number = p.sound.line;
    if (p.sound.layers.empty()) return (why = "sound " + p.sound.name + " has no layer", fail());
    for (int i = 0; i < p.count; ++i) {
      SoundRecipe s = p.sound;
      s.name = Expand(s.name, p.from + i);
      // The seed follows the copy's position, not its file number: seed=5 count=3 from=10 gives
      // files 10, 11, 12 with seeds 5, 6, 7. Past the 32-bit maximum it wraps to 0.
      s.seed = p.sound.seed + static_cast<std::uint32_t>(i);
      if (!names.insert(s.name).second) return (why = "file " + s.name + " is made twice", fail());
      sounds->push_back(std::move(s));
    }
  }
  if (sounds->size() > static_cast<std::size_t>(kMaxCount)) {
    line_number = 0;
    return (why = "more than " + std::to_string(kMaxCount) + " sounds", fail());
  }
  return true;
}

}  // namespace sfxgen
