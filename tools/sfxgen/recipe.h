#pragma once
// The sound recipes sfxgen reads: text files of sounds, each made of layers of
// generators that are mixed, normalised and written as 16-bit PCM WAVE files.
//
//   # a comment
//   sound NAME [key=value ...]     starts a sound; NAME may hold {i} (a two-digit index)
//     GENERATOR [key=value ...]    a layer of the sound above, mixed into it
//
// Sound keys: len (seconds), rate (Hz), channels (1 or 2), seed, peak (dBFS of the
// loudest sample after normalising), loop=1 (the end blends into the start so the
// sound repeats without a seam), count and from (count sounds, {i} from from up;
// each copy's seed is the seed plus its index).
// Layer keys common to every generator: gain (dB), at (start in seconds), len
// (seconds, the sound's length by default), pan (-1 left to 1 right).
// Generators and their own keys are listed in sfxgen --help.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sfxgen {

// Caps on what a recipe may ask for, so a bad file cannot run the build out of
// time or memory.
inline constexpr double kMaxSeconds = 600;
inline constexpr double kMaxVoices = 1000;
inline constexpr int kMaxCount = 1000;
inline constexpr int kMaxLayers = 64;

struct Layer {
  std::string generator;
  std::map<std::string, std::string> keys;
  int line = 0;
};

struct SoundRecipe {
  std::string name;  // the output file name, relative to the output folder
  double seconds = 1.0;
  std::uint32_t rate = 22050;
  int channels = 1;
  std::uint32_t seed = 1;
  double peak_db = -3.0;
  bool loop = false;
  std::vector<Layer> layers;
  int line = 0;
};

// Parses a recipe file; errors read "file:line: message". Copies of a sound with
// count are expanded here.
bool ParseRecipes(const std::string& text, const std::string& file_name, std::vector<SoundRecipe>* sounds,
                  std::string* error);

}  // namespace sfxgen
