/*
 * Turns sound recipes into 16-bit samples by synthesis. CheckLayer tests a layer's generator name
 * and keys against the rule tables; RenderLayer reads the same keys unchecked, so a layer must
 * pass CheckLayer first. RenderSound renders each layer into its own stereo buffer, mixes it in at
 * its start time and gain, folds a loop's tail over its start and scales the result to the wanted
 * peak. Random draws come from seeded sources, so their order is part of the sound: adding or
 * moving a draw changes what follows it.
 */
#include "sfxgen/generators.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "sfxgen/synth.h"

namespace sfxgen {

namespace {

// ---- keys ---------------------------------------------------------------------

struct KeyRule {
  const char* key;
  // Inclusive bounds, compared in CheckLayer only when words is empty. Keys with words carry 0, 0
  // as fillers.
  double lo, hi;
  std::vector<const char*> words;  // non-empty: the value is one of these words
};

struct GeneratorRules {
  const char* name;
  std::vector<KeyRule> keys;
};

// Keys a layer may carry whatever its generator. CheckLayer looks in the generator's own list
// first, so a key of the same name there would win. RenderSound applies gain, at and len.
// RenderLayer applies pan, but returns before that step for crowd and music, which place their own
// voices.
const std::vector<KeyRule>& CommonKeys() {
  static const std::vector<KeyRule> kKeys = {
      {"gain", -60, 24, {}}, {"at", 0, kMaxSeconds, {}}, {"len", 0.001, kMaxSeconds, {}}, {"pan", -1, 1, {}}};
  return kKeys;
}

// Built at the first call and not changed afterwards, so the pointers FindRules hands out stay
// valid. A new generator needs an entry here and a branch in RenderLayer; without the branch the
// layer passes the check but no samples are written. The prog key has neither words nor real
// bounds because CheckLayer sends it to ParseProgression before either is looked at.
const std::vector<GeneratorRules>& Rules() {
  static const std::vector<GeneratorRules> kRules = {
      {"tone",
       {{"wave", 0, 0, {"sine", "saw", "square", "tri"}},
        {"hz", 10, 12000, {}},
        {"to", 10, 12000, {}},
        {"attack", 0, 60, {}},
        {"decay", 0, 60, {}},
        {"sustain", 0, 1, {}},
        {"release", 0, 60, {}},
        {"vib", 0, 12, {}},
        {"vibhz", 0, 40, {}},
        {"fm", 0, 16, {}},
        {"index", 0, 40, {}},
        {"lowpass", 0, 12000, {}},
        {"q", 0.1, 40, {}},
        {"partials", 1, 16, {}},
        {"detune", 0, 100, {}}}},
      {"noise",
       {{"colour", 0, 0, {"white", "pink", "brown"}},
        {"lowpass", 0, 12000, {}},
        {"highpass", 0, 12000, {}},
        {"band", 0, 12000, {}},
        {"to", 0, 12000, {}},
        {"q", 0.1, 40, {}},
        {"attack", 0, 60, {}},
        {"decay", 0, 60, {}},
        {"sustain", 0, 1, {}},
        {"release", 0, 60, {}},
        {"flutter", 0, 40, {}}}},
      {"hit",
       {{"hz", 20, 10000, {}},
        {"q", 0.5, 60, {}},
        {"decay", 0.005, 10, {}},
        {"click", 0, 1, {}},
        {"thump", 0, 1, {}},
        {"bright", 200, 11000, {}},
        {"rattle", 0, 1, {}}}},
      {"whistle",
       {{"hz", 200, 8000, {}},
        {"trill", 0, 80, {}},
        {"attack", 0, 2, {}},
        {"release", 0, 2, {}},
        {"breath", 0, 1, {}}}},
      {"horn", {{"hz", 30, 2000, {}}, {"attack", 0, 5, {}}, {"release", 0, 5, {}}, {"bright", 100, 10000, {}}}},
      {"pluck", {{"hz", 30, 4000, {}}, {"damping", 0.9, 1, {}}}},
      {"boom", {{"hz", 20, 400, {}}, {"decay", 0.05, 10, {}}, {"crackle", 0, 1, {}}}},
      {"crowd",
       {{"voices", 1, kMaxVoices, {}},
        {"vowel", 0, 0, {"murmur", "aah", "ooh", "boo", "groan", "cheer", "hey"}},
        {"spread", 0, 1, {}},
        {"voiced", 0, 1, {}},
        {"claps", 0, kMaxVoices, {}},
        {"chant", 0, 240, {}},
        {"rise", -12, 12, {}},
        {"attack", 0, 30, {}},
        {"release", 0, 30, {}},
        {"whistles", 0, 50, {}}}},
      {"music",
       {{"bpm", 40, 240, {}},
        {"key", 24, 84, {}},
        {"scale", 0, 0, {"major", "minor", "dorian", "mixolydian"}},
        {"prog", 0, 0, {}},
        {"style", 0, 0, {"organ", "rock", "orch", "pluck"}},
        {"drums", 0, 0, {"none", "rock", "march", "stomp"}},
        {"reverb", 0, 1, {}},
        {"fade", 0, 30, {}},
        {"ending", 0, 1, {}}}},
  };
  return kRules;
}

const GeneratorRules* FindRules(const std::string& name) {
  for (const GeneratorRules& r : Rules()) {
    if (name == r.name) return &r;
  }
  return nullptr;
}

const KeyRule* FindKey(const std::vector<KeyRule>& keys, const std::string& key) {
  for (const KeyRule& k : keys) {
    if (key == k.key) return &k;
  }
  return nullptr;
}

// The layer's keys read with defaults (the layer has been checked).
class Keys {
 public:
  explicit Keys(const Layer& layer) : layer_(layer) {}
  // The text is converted without a check of its own, relying on CheckLayer having accepted the
  // whole of it as a number.
  double Get(const char* key, double fallback) const {
    const auto it = layer_.keys.find(key);
    return it == layer_.keys.end() ? fallback : std::strtod(it->second.c_str(), nullptr);
  }
  bool Has(const char* key) const { return layer_.keys.count(key) != 0; }
  std::string Word(const char* key, const char* fallback) const {
    const auto it = layer_.keys.find(key);
    return it == layer_.keys.end() ? fallback : it->second;
  }

 private:
  // Held by reference, so the layer must outlive this object.
  const Layer& layer_;
};

// Degree lists like 1-5-6-4 (scale degrees 1 to 7).
bool ParseProgression(const std::string& text, std::vector<int>* degrees) {
  // "1-5-6-4" becomes the zero-based {0, 4, 5, 3}. After the last part, at is text.size() + 1,
  // which ends the loop. Empty text, a doubled dash and a trailing dash each produce an empty part
  // and fail, as does a 65th degree. On failure the list may hold the degrees read so far.
  degrees->clear();
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('-', at), text.size());
    const std::string part = text.substr(at, end - at);
    if (part.size() != 1 || part[0] < '1' || part[0] > '7') return false;
    degrees->push_back(part[0] - '1');
    at = end + 1;
    if (degrees->size() > 64) return false;
  }
  return !degrees->empty();
}

void Pan(double pan, double* left, double* right) {
  // Equal-power panning: the position maps to an angle from 0 to pi/2, so the squares of the two
  // gains always add up to 2. The centre gives 1 on both sides, hard left gives 1.414 and 0.
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1) * kPi / 4;
  *left = std::cos(angle) * std::sqrt(2.0);
  *right = std::sin(angle) * std::sqrt(2.0);
}

// Adds a mono signal into the buffer at a pan position.
void AddMono(StereoBuffer* out, std::size_t at, double v, double pan_left, double pan_right) {
  // Samples past the end are dropped, so bursts that start near the end, such as claps and kicks,
  // need no length test of their own.
  if (at >= out->Frames()) return;
  out->left[at] += v * pan_left;
  out->right[at] += v * pan_right;
}

// ---- the short effects --------------------------------------------------------

void RenderTone(const Keys& k, double rate, std::size_t frames, std::vector<double>* mono) {
  const std::string w = k.Word("wave", "sine");
  const Wave wave = w == "saw"      ? Wave::kSaw
                    : w == "square" ? Wave::kSquare
                    : w == "tri"    ? Wave::kTriangle
                                    : Wave::kSine;
  const double hz = k.Get("hz", 440), to = k.Get("to", hz);
  const Adsr env{k.Get("attack", 0.005), k.Get("decay", 0), k.Get("sustain", 1), k.Get("release", 0.05)};
  // The release begins early enough to finish inside the buffer: a 1 s tone with the default 0.05
  // s release lets go at 0.95 s. When the sound is shorter than its release, note_off is held at
  // 0.
  const double seconds = frames / rate, note_off = std::max(0.0, seconds - env.release);
  const double vib = k.Get("vib", 0), vibhz = k.Get("vibhz", 5.5), fm = k.Get("fm", 0), index = k.Get("index", 0);
  const int partials = static_cast<int>(k.Get("partials", 1));
  const double detune = k.Get("detune", 0);
  const int copies = detune > 0 ? 3 : 1;
  std::vector<Oscillator> oscs;
  for (int c = 0; c < copies; ++c) {
    for (int p = 0; p < partials; ++p) {
      oscs.emplace_back(wave, rate);
      // Staggered starting phases keep the copies and partials from beginning in step and piling
      // up their peaks.
      oscs.back().SetPhase(0.13 * c + 0.07 * p);
    }
  }
  Oscillator mod(Wave::kSine, rate), lfo(Wave::kSine, rate);
  BiQuad filter;
  const double lowpass = k.Get("lowpass", 0);
  if (lowpass > 0) filter.LowPass(lowpass, k.Get("q", 0.707), rate);
  mono->assign(frames, 0.0);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = i / rate;
    // The glide is exponential, covering equal musical intervals in equal times: from 200 to 800
    // Hz it passes 400 Hz halfway, not 500.
    const double glide = to == hz ? hz : hz * std::pow(to / hz, t / std::max(seconds, 1e-3));
    double f = glide * std::pow(2.0, vib * lfo.Tick(vibhz) / 12.0);
    // fm is the modulator's frequency as a multiple of the gliding pitch, and the swing is divided
    // by fm * 4 once that exceeds 1. With fm 2 and index 4 the frequency swings by 4/8, half its
    // value either way.
    if (fm > 0) f *= 1.0 + index * mod.Tick(glide * fm) / std::max(1.0, fm * 4);
    double v = 0;
    std::size_t o = 0;
    for (int c = 0; c < copies; ++c) {
      const double cents = copies == 1 ? 0 : (c - 1) * detune;
      // o walks the oscillators in the order they were created, so each one keeps its own running
      // phase. Partial p sounds at p times the pitch and 1/p of the level. A detune of 10 puts the
      // three copies at -10, 0 and +10 cents.
      for (int p = 1; p <= partials; ++p) v += oscs[o++].Tick(f * p * std::pow(2.0, cents / 1200)) / p;
    }
    v /= copies;
    if (lowpass > 0) v = filter.Tick(v);
    (*mono)[i] = v * env.At(t, note_off);
  }
}

void RenderNoise(const Keys& k, double rate, std::size_t frames, std::uint64_t seed, std::vector<double>* mono) {
  const std::string c = k.Word("colour", "white");
  NoiseSource noise(c == "pink" ? NoiseColour::kPink : c == "brown" ? NoiseColour::kBrown : NoiseColour::kWhite, seed);
  const Adsr env{k.Get("attack", 0.005), k.Get("decay", 0), k.Get("sustain", 1), k.Get("release", 0.05)};
  const double seconds = frames / rate, note_off = std::max(0.0, seconds - env.release);
  BiQuad lp, hp, bp;
  const double lowpass = k.Get("lowpass", 0), highpass = k.Get("highpass", 0), band = k.Get("band", 0);
  const double to = k.Get("to", band), q = k.Get("q", 0.707), flutter = k.Get("flutter", 0);
  if (lowpass > 0) lp.LowPass(lowpass, 0.707, rate);
  if (highpass > 0) hp.HighPass(highpass, 0.707, rate);
  if (band > 0) bp.BandPass(band, q, rate);
  // The flutter has a random source of its own, seeded apart from the noise, so turning it on
  // leaves the noise samples as they were.
  Random wobble(seed ^ 0x5555);
  double flutter_level = 1, flutter_target = 1;
  mono->assign(frames, 0.0);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = i / rate;
    double v = noise.Next();
    if (lowpass > 0) v = lp.Tick(v);
    if (highpass > 0) v = hp.Tick(v);
    if (band > 0) {
      // A sweep retunes the filter every 32 samples rather than at each one, which saves most of
      // the coefficient work. Since to defaults to band, a layer without it keeps the filter set
      // above.
      if (to != band && i % 32 == 0) bp.BandPass(band * std::pow(to / band, t / std::max(seconds, 1e-3)), q, rate);
      v = bp.Tick(v);
    }
    if (flutter > 0) {
      // A slow random level, for rumbles and air that never sit still.
      if (i % static_cast<std::size_t>(rate / flutter) == 0) flutter_target = 0.4 + 0.6 * wobble.Uniform();
      // Moves the level a small share of the way to its target at each sample. With flutter 4 at
      // 22050 Hz a new target is drawn every 5512 samples, and each sample closes 4/22050 of the
      // gap, so the level covers about 63 percent of it before the next draw.
      flutter_level += (flutter_target - flutter_level) * (flutter / rate);
      v *= flutter_level;
    }
    (*mono)[i] = v * env.At(t, note_off);
  }
}

// An impact: a short noise burst through a resonant body, with a pitched thump
// and an optional rattle of loose glass or boards.
void RenderHit(const Keys& k, double rate, std::size_t frames, std::uint64_t seed, std::vector<double>* mono) {
  NoiseSource noise(NoiseColour::kWhite, seed);
  const double hz = k.Get("hz", 300), q = k.Get("q", 6), decay = k.Get("decay", 0.12), click = k.Get("click", 0.6),
               thump = k.Get("thump", 0.4), rattle = k.Get("rattle", 0);
  BiQuad body, bright;
  body.BandPass(hz, q, rate);
  bright.LowPass(k.Get("bright", 4000), 0.707, rate);
  Oscillator thumper(Wave::kSine, rate);
  Random random(seed ^ 0xA5A5);
  double rattle_env = 0;
  mono->assign(frames, 0.0);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = i / rate;
    const double n = bright.Tick(noise.Next());
    const double transient = std::exp(-t / 0.004);
    // Two decays drive the body: a click with a 4 ms time constant, and a quarter-level tail that
    // lasts with decay.
    const double excite = n * (transient * click + std::exp(-t / decay) * 0.25);
    // A higher q passes a narrower band and so less of the noise, which the square root of q makes
    // up for. Part of the excitation also bypasses the body to keep the attack sharp.
    double v = body.Tick(excite) * std::sqrt(q) + excite * click * 0.6;
    // The thump slides from 1.25 times hz down towards half of it with a 20 ms time constant: at
    // the default 300 Hz, from 375 to 150 Hz.
    v += thump * thumper.Tick(hz * 0.5 * (1 + 1.5 * std::exp(-t / 0.02))) * std::exp(-t / (decay * 0.6));
    if (rattle > 0) {
      // The chance per sample is divided by the rate, so there are about 60 rattles a second at
      // the start whatever the sample rate, thinning out over three times the decay. Each one sets
      // the envelope back to 1, and it then falls with a 4 ms time constant.
      if (random.Uniform() < 60.0 / rate * std::exp(-t / (decay * 3))) rattle_env = 1;
      rattle_env *= std::exp(-1.0 / (0.004 * rate));
      v += rattle * rattle_env * n * 1.5;
    }
    (*mono)[i] = v;
  }
}

// A referee's pea whistle: a tone warbled by the pea, with breath noise.
void RenderWhistle(const Keys& k, double rate, std::size_t frames, std::uint64_t seed, std::vector<double>* mono) {
  const double hz = k.Get("hz", 2900), trill = k.Get("trill", 30), breath = k.Get("breath", 0.15);
  const Adsr env{k.Get("attack", 0.02), 0, 1, k.Get("release", 0.06)};
  const double seconds = frames / rate, note_off = std::max(0.0, seconds - env.release);
  Oscillator tone(Wave::kSine, rate), second(Wave::kSine, rate), pea(Wave::kSine, rate);
  NoiseSource noise(NoiseColour::kWhite, seed);
  BiQuad air;
  air.BandPass(hz, 3, rate);
  mono->assign(frames, 0.0);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = i / rate;
    // One oscillator moves pitch and loudness together. At its top a 2900 Hz whistle sounds at
    // 2987 Hz and full level, at its bottom at 2813 Hz and half level.
    const double p = pea.Tick(trill);
    const double f = hz * (1 + 0.03 * p);
    const double am = 0.75 + 0.25 * p;
    const double v = (tone.Tick(f) + 0.25 * second.Tick(2 * f)) * am + breath * air.Tick(noise.Next()) * 3;
    (*mono)[i] = v * env.At(t, note_off);
  }
}

// The goal horn: a stack of detuned saws on a root, its fifth and octave,
// through a low pass that opens as the horn swells.
void RenderHorn(const Keys& k, double rate, std::size_t frames, std::vector<double>* mono) {
  const double hz = k.Get("hz", 110), bright = k.Get("bright", 1800);
  const Adsr env{k.Get("attack", 0.08), 0, 1, k.Get("release", 0.4)};
  const double seconds = frames / rate, note_off = std::max(0.0, seconds - env.release);
  // Root, fifth, octave and the octave below, with near copies of the root and octave for slow
  // beating. At 110 Hz the second saw runs at 110.33 Hz and beats against the first about once in
  // three seconds.
  static constexpr double kRatios[] = {1.0, 1.003, 1.5, 2.0, 2.004, 0.5};
  std::vector<Oscillator> oscs;
  for (std::size_t i = 0; i < std::size(kRatios); ++i) oscs.emplace_back(Wave::kSaw, rate);
  BiQuad filter;
  mono->assign(frames, 0.0);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = i / rate, e = env.At(t, note_off);
    // The cutoff follows the envelope from 300 Hz up to 300 + bright, 2100 Hz by default, and is
    // updated every 32 samples.
    if (i % 32 == 0) filter.LowPass(300 + bright * e, 1.2, rate);
    double v = 0;
    for (std::size_t o = 0; o < oscs.size(); ++o) v += oscs[o].Tick(hz * kRatios[o]);
    (*mono)[i] = filter.Tick(v / 3) * e;
  }
}

void RenderPluck(const Keys& k, double rate, std::size_t frames, std::uint64_t seed, std::vector<double>* mono) {
  Random random(seed);
  PluckedString string(k.Get("hz", 220), rate, k.Get("damping", 0.996), random);
  mono->assign(frames, 0.0);
  // There is no envelope here: the note dies away by the string's own damping, and a short layer
  // simply cuts it off.
  for (std::size_t i = 0; i < frames; ++i) (*mono)[i] = string.Tick();
}

// A firework: a low thump, a rolling rumble and a tail of crackles.
void RenderBoom(const Keys& k, double rate, std::size_t frames, std::uint64_t seed, std::vector<double>* mono) {
  const double hz = k.Get("hz", 60), decay = k.Get("decay", 1.2), crackle = k.Get("crackle", 0.4);
  // The rumble, the sparks and the spark timing take neighbouring seeds, so they do not run in
  // step with each other.
  NoiseSource rumble(NoiseColour::kBrown, seed), sparks(NoiseColour::kWhite, seed + 1);
  Oscillator thump(Wave::kSine, rate);
  BiQuad low, spark_band;
  low.LowPass(hz * 4, 0.9, rate);
  spark_band.BandPass(3500, 1.5, rate);
  Random random(seed + 2);
  double spark = 0;
  mono->assign(frames, 0.0);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = i / rate;
    // The thump falls from three times hz to hz, 180 to 60 Hz by default, within a few multiples
    // of 30 ms.
    double v = thump.Tick(hz * (1 + 2 * std::exp(-t / 0.03))) * std::exp(-t / 0.25);
    // The rumble ramps up over the first 10 ms so that it does not start with a click, then fades
    // with decay.
    v += 1.5 * low.Tick(rumble.Next()) * std::exp(-t / decay) * std::min(1.0, t / 0.01);
    if (crackle > 0 && t > 0.15) {
      // Crackles wait 0.15 s, start at about 90 a second and thin out with decay. Each sets a
      // random strength that falls with a 3 ms time constant.
      if (random.Uniform() < 90.0 / rate * std::exp(-(t - 0.15) / decay)) spark = 0.5 + random.Uniform();
      spark *= std::exp(-1.0 / (0.003 * rate));
      v += crackle * spark * spark_band.Tick(sparks.Next()) * 4;
    }
    (*mono)[i] = v;
  }
}

// ---- the crowd ----------------------------------------------------------------

struct Vowel {
  // Centre frequencies in Hz of the voice's two band passes, before they are multiplied by its
  // scale.
  double f1, f2;
};
constexpr Vowel kAah{780, 1250}, kOoh{360, 820}, kBoo{330, 700}, kEh{560, 1750}, kOh{520, 920}, kEe{320, 2200};

// One voice of the crowd: breath and a glottal buzz through two formants.
struct CrowdVoice {
  // Times in seconds. start counts from the beginning of the buffer; attack, hold and release add
  // up to the voice's life.
  double start = 0, attack = 0.2, hold = 1, release = 0.5;
  double pan_l = 1, pan_r = 1, level = 1;
  double pitch = 150, pitch_rise = 0;  // semitones over the voice's life
  double voiced = 0.5;
  double chatter_hz = 0, chatter_phase = 0;  // murmur: syllables
  Vowel vowel = kAah;
  double scale = 1;  // vocal-tract size
  BiQuad f1, f2;
  std::unique_ptr<NoiseSource> breath;
  // The rate given here lets the struct be default-constructed. RenderCrowd puts in an oscillator
  // at the real rate before the voice sounds.
  Oscillator buzz{Wave::kSaw, 22050};
  double wobble_hz = 5;
};

// Adds voices, then clappers, then whistlers straight into out, with one random source shared
// between them. The order of the passes matters: a different number of voices shifts the draws for
// claps and whistles, while a different number of claps shifts just the whistles.
void RenderCrowd(const Keys& k, double rate, std::size_t frames, std::uint64_t seed, StereoBuffer* out) {
  Random random(seed);
  const std::string kind = k.Word("vowel", "murmur");
  const int voices = static_cast<int>(k.Get("voices", 120));
  const double seconds = frames / rate;
  const double spread = k.Get("spread", kind == "murmur" ? 1.0 : 0.25);
  const double voiced = k.Get("voiced", kind == "boo" ? 0.8 : 0.55);
  const double rise = k.Get("rise", kind == "ooh" ? -3 : kind == "groan" ? -5 : kind == "boo" ? -1 : 2);
  const double attack = k.Get("attack", kind == "murmur" ? 0.5 : 0.25);
  const double release = k.Get("release", kind == "murmur" ? 0.5 : seconds * 0.45);
  const double chant = k.Get("chant", 0);
  const double beat = chant > 0 ? 60.0 / chant : 0;
  // A chant's rhythm in eighths of a two-bar phrase: "da da, da-da-da".
  static constexpr int kChant[] = {0, 2, 4, 5, 6};
  const auto chant_gate = [&](double t) {
    if (beat <= 0) return 1.0;
    // At 120 beats a minute an eighth lasts 0.25 s and the phrase 4 s. Pulses begin at 0, 0.5, 1,
    // 1.25 and 1.5 s, each half a sine wave 0.225 s long, and the rest of the phrase is silent.
    const double eighth = beat / 2, phrase = 16 * eighth;
    const double in = std::fmod(t, phrase);
    double g = 0;
    for (const int e : kChant) {
      const double d = in - e * eighth;
      if (d >= 0 && d < eighth * 0.9) g = std::max(g, std::sin(kPi * d / (eighth * 0.9)));
    }
    return g;
  };

  std::vector<CrowdVoice> crowd(static_cast<std::size_t>(voices));
  for (CrowdVoice& v : crowd) {
    const bool high = random.Uniform() < 0.35;
    // High voices get a scale above 1, which moves their formants up, as well as a higher pitch,
    // so they sound like smaller speakers and not just like the same ones singing higher.
    v.scale = high ? random.Range(1.1, 1.25) : random.Range(0.88, 1.05);
    v.pitch = high ? random.Range(190, 280) : random.Range(95, 160);
    v.voiced = std::clamp(voiced + random.Range(-0.2, 0.2), 0.0, 1.0);
    v.level = random.Range(0.4, 1.0);
    Pan(random.Range(-0.9, 0.9), &v.pan_l, &v.pan_r);
    v.wobble_hz = random.Range(3, 7);
    v.buzz = Oscillator(Wave::kSaw, rate);
    v.breath = std::make_unique<NoiseSource>(NoiseColour::kWhite, random.Next());
    if (kind == "murmur") {
      static constexpr Vowel kAll[] = {kAah, kOoh, kEh, kOh, kEe};
      v.vowel = kAll[random.Below(5)];
      v.start = 0;
      // Holding for twice the sound's length means a murmur voice never gets to its release, so
      // the zero release below plays no part and the level stays up to the last frame.
      v.hold = seconds * 2;
      v.attack = attack;
      v.release = 0;
      v.chatter_hz = random.Range(2.5, 5.5);
      v.chatter_phase = random.Uniform();
      v.pitch_rise = 0;
      // Replaces the value set above the branch. That draw is still made, so the random sequence
      // up to the branch does not depend on the vowel.
      v.voiced = std::clamp(voiced * 0.6, 0.0, 1.0);
    } else {
      v.vowel = kind == "ooh" ? kOoh : kind == "boo" ? kBoo : kind == "groan" ? kOh : kind == "hey" ? kEh : kAah;
      if (kind == "cheer" && random.Uniform() < 0.4) v.vowel = random.Uniform() < 0.5 ? kEh : kOh;
      // Voices enter at random within half of the spread's share of the sound: with the default
      // 0.25 and a 4 s cheer, within the first 0.5 s.
      v.start = random.Uniform() * spread * seconds * 0.5;
      v.attack = attack * random.Range(0.6, 1.5);
      v.release = release * random.Range(0.6, 1.3);
      // The hold takes what the start, attack and release leave, or nothing when they already fill
      // the sound.
      v.hold = std::max(0.0, seconds - v.start - v.attack - v.release);
      v.pitch_rise = rise + random.Range(-1.5, 1.5);
    }
    v.f1.BandPass(v.vowel.f1 * v.scale, 5, rate);
    v.f2.BandPass(v.vowel.f2 * v.scale, 7, rate);
  }

  // Each voice's envelope, pitch and chatter change slowly: they are worked out
  // once a block and held across it.
  constexpr std::size_t kBlock = 32;
  for (CrowdVoice& v : crowd) {
    const std::size_t first = static_cast<std::size_t>(v.start * rate);
    const double life = v.attack + v.hold + v.release;
    double e = 0, f = v.pitch;
    for (std::size_t i = first; i < frames; ++i) {
      // Blocks are counted from the voice's own first sample, so e and f are worked out before
      // that sample uses them.
      if ((i - first) % kBlock == 0) {
        const double t = i / rate, u = t - v.start;
        e = u < v.attack            ? u / std::max(v.attack, 1e-3)
            : u < v.attack + v.hold ? 1.0
                                    : 1.0 - (u - v.attack - v.hold) / std::max(v.release, 1e-3);
        // Ends the voice once its release has run out. The test on the attack is needed because
        // the envelope is also 0 at the very first sample, which would otherwise stop the voice
        // before it began.
        if (e <= 0 && u > v.attack) break;
        if (v.chatter_hz > 0) {
          // Talk: syllables in bursts with pauses between.
          const double s = std::sin(2 * kPi * (v.chatter_hz * t + v.chatter_phase));
          // Squaring s gives two syllables per cycle and a level between 0.55 and 1. The phrase
          // sine is much slower, 0.23 Hz when chatter_hz is 4, and cuts the level to a quarter
          // while it is at or below -0.3.
          const double phrase = std::sin(2 * kPi * (0.23 * t * v.chatter_hz / 4 + v.chatter_phase * 3));
          e *= (0.55 + 0.45 * s * s) * (phrase > -0.3 ? 1.0 : 0.25);
        }
        e *= chant_gate(t) * v.level;
        // The bend reaches pitch_rise semitones at the end of the voice's life. At -3 semitones
        // the voice ends at 0.84 of its starting pitch.
        const double bend = std::pow(2.0, (v.pitch_rise * std::min(1.0, u / std::max(life, 1e-3))) / 12.0);
        f = v.pitch * bend * (1 + 0.012 * std::sin(2 * kPi * v.wobble_hz * t));
      }
      // Mixes buzz and breath by the voiced share before the filters, so both take on the same
      // vowel.
      const double source = v.voiced * v.buzz.Tick(f) + (1 - v.voiced) * 0.8 * v.breath->Next();
      const double out_v = (v.f1.Tick(source) + 0.6 * v.f2.Tick(source)) * e;
      out->left[i] += out_v * v.pan_l;
      out->right[i] += out_v * v.pan_r;
    }
  }

  // Clappers: each claps at a rate of its own (or on the chant's beat), a short
  // bright burst each time.
  const int clappers = static_cast<int>(k.Get("claps", 0));
  NoiseSource clap_noise(NoiseColour::kWhite, seed ^ 0xC1A9);
  for (int c = 0; c < clappers; ++c) {
    double pl, pr;
    Pan(random.Range(-0.9, 0.9), &pl, &pr);
    BiQuad band;
    band.BandPass(random.Range(900, 2200), 1.4, rate);
    // Under a chant a clapper steps by half a beat; otherwise it claps 3.2 to 4.6 times a second
    // at a rate of its own.
    const double period = beat > 0 ? beat / 2 : 1.0 / random.Range(3.2, 4.6);
    const double level = random.Range(0.5, 1.0);
    for (double t = random.Uniform() * period; t < seconds; t += period) {
      // Claps that fall in the chant's silences are skipped. The 10 ms offset matters because the
      // gate is 0 at the exact start of a pulse, where a clap should still count.
      if (beat > 0 && chant_gate(t + 0.01) <= 0) continue;
      const double jitter = random.Range(-0.012, 0.012);
      // Jitter can move an early clap before time 0, and a negative time must not reach the
      // unsigned conversion.
      const std::size_t at = static_cast<std::size_t>(std::max(0.0, t + jitter) * rate);
      double env_fade = 1;
      // Without a chant the clapping swells over the first 0.3 s and fades over the last: a clap
      // at 0.15 s has half its level.
      if (beat <= 0) env_fade = std::min(1.0, std::min(t / 0.3, (seconds - t) / 0.3));
      for (std::size_t i = 0; i < static_cast<std::size_t>(0.03 * rate); ++i) {
        const double v = band.Tick(clap_noise.Next()) * std::exp(-(i / rate) / 0.006) * level * 2.5 * env_fade;
        AddMono(out, at + i, v, pl, pr);
      }
    }
  }

  // Whistlers: a rising finger whistle here and there.
  const int whistles = static_cast<int>(k.Get("whistles", 0));
  for (int w = 0; w < whistles; ++w) {
    double pl, pr;
    Pan(random.Range(-0.9, 0.9), &pl, &pr);
    const double start = random.Uniform() * seconds * 0.6, len = random.Range(0.5, 1.2);
    const double hz = random.Range(1600, 2600);
    Oscillator osc(Wave::kSine, rate);
    const std::size_t at = static_cast<std::size_t>(start * rate);
    for (std::size_t i = 0; i < static_cast<std::size_t>(len * rate); ++i) {
      const double t = i / rate;
      // The pitch climbs by a quarter in the first 0.2 s and sags by 6 percent over the last 0.2
      // s. A 2000 Hz whistle rises to 2500 Hz and ends near 2350 Hz.
      const double f = hz * (1 + 0.25 * std::min(1.0, t / 0.2)) * (t > len - 0.2 ? 1 - 0.3 * (t - len + 0.2) : 1);
      // The smallest of the three wins: a 50 ms rise, full level, and a 100 ms fall that reaches 0
      // at the end of the whistle.
      const double e = std::min({1.0, t / 0.05, (len - t) / 0.1});
      AddMono(out, at + i, osc.Tick(f) * e * 0.25, pl, pr);
    }
  }
}

// ---- the music ----------------------------------------------------------------

struct Note {
  // start and length are in seconds. length is how long the note is held; the voices let their
  // release run past it.
  double start, length, midi, level;
};

// Renders a piece note by note into the caller's buffer. The constructor reads the keys, Render
// lays down melody, chords, bass and drums, and Finish comes after them because reverb and fade
// work on the summed mix. Parts add to what the buffer holds, so Render is meant to run once per
// object.
class MusicRenderer {
 public:
  MusicRenderer(const Keys& k, double rate, std::size_t frames, std::uint64_t seed, StereoBuffer* out)
      : rate_(rate), frames_(frames), random_(seed), out_(out) {
    bpm_ = k.Get("bpm", 120);
    key_ = k.Get("key", 57);
    const std::string scale = k.Word("scale", "major");
    static const std::map<std::string, std::array<int, 7>> kScales = {{"major", {0, 2, 4, 5, 7, 9, 11}},
                                                                      {"minor", {0, 2, 3, 5, 7, 8, 10}},
                                                                      {"dorian", {0, 2, 3, 5, 7, 9, 10}},
                                                                      {"mixolydian", {0, 2, 4, 5, 7, 9, 10}}};
    // at() throws for an unknown scale, so this relies on CheckLayer admitting just the four words
    // in the map. A scale added to one must be added to the other.
    scale_ = kScales.at(scale);
    // Text that does not parse falls back to the default progression, written here as zero-based
    // degrees.
    if (!ParseProgression(k.Word("prog", "1-5-6-4"), &prog_)) prog_ = {0, 4, 5, 3};
    style_ = k.Word("style", "organ");
    // The default drums depend on the style, so style_ has to be read first.
    drums_ = k.Word("drums", style_ == "rock" ? "rock" : style_ == "orch" ? "march" : "none");
    reverb_ = k.Get("reverb", 0.25);
    fade_ = k.Get("fade", 0);
    ending_ = k.Get("ending", 0) > 0.5;
  }

  void Render() {
    const double beat = 60.0 / bpm_, bar = 4 * beat, seconds = frames_ / rate_;
    if (ending_) return RenderWithEnding(beat, bar, seconds);
    // Rounds up so that a partial last bar is played too: at 120 beats a minute a bar lasts 2 s
    // and a 5 s piece gets 3 bars. Notes running past the end are cut when they are written.
    const int bars = static_cast<int>(std::ceil(seconds / bar));
    // The melody draws its motifs before anything else touches random_, so the tune depends on the
    // seed and not on the style or drums.
    Melody(bars, beat);
    for (int b = 0; b < bars; ++b) {
      const int degree = prog_[static_cast<std::size_t>(b) % prog_.size()];
      const double t0 = b * bar;
      Chord(degree, t0, bar, beat);
      Bass(degree, t0, beat);
      Drums(t0, beat, b);
    }
    Finish(seconds);
  }

 private:
  // The time the final chord takes to die away after it is released.
  static constexpr double kRingOut = 1.4;

  // A piece that ends: whole bars of the progression, the last of them a cadence on the
  // fifth, then the tonic struck on a downbeat and held until the ring-out, which takes
  // the sound to silence at the piece's last frame. The held chord fills whatever part
  // of a bar the length leaves, so a piece of any length ends on its final chord.
  void RenderWithEnding(double beat, double bar, double seconds) {
    // At 120 beats a minute and 20 s, (20 - 1.4) / 2 gives 9 whole bars, less one is 8, so the
    // final chord lands at 16 s and holds for 2.6 s. Giving up that bar means the chord holds for
    // at least a full bar. A short piece still gets two bars, one of the progression and the
    // cadence.
    const int body = std::max(2, static_cast<int>((seconds - kRingOut) / bar) - 1);
    const double final_at = body * bar;
    const double hold = std::max(beat, seconds - kRingOut - final_at);
    Melody(body, beat);
    for (int b = 0; b < body; ++b) {
      // Degree 4 is the fifth, counting from zero, and replaces whatever the progression has in
      // the last bar.
      const int degree = b + 1 == body ? 4 : prog_[static_cast<std::size_t>(b) % prog_.size()];
      const double t0 = b * bar;
      Chord(degree, t0, bar, beat);
      Bass(degree, t0, beat);
      Drums(t0, beat, b);
    }
    // The final chord: tonic in the chord voices and the lead, the bass an octave under,
    // a kick and a cymbal on its downbeat.
    FinalChord(final_at, hold);
    Lead({final_at, hold, Pitch(7, 0) + 12, 0.9});
    BassNote(Pitch(0, -2), final_at, hold);
    if (drums_ != "none") {
      Kick(final_at);
      NoiseHit(final_at, 0.35, 6000, 0.7, 0.5, 0.2, 0);
    }
    Finish(seconds);
    // Whatever still sounds (reverb, the last release) reaches silence by the end.
    const double fade = std::min(0.8, kRingOut);
    for (std::size_t i = 0; i < frames_; ++i) {
      const double left = seconds - i / rate_;
      if (left < fade) {
        // The squared ramp falls quickly at first: with 0.4 s left of the 0.8, g is 0.5 and the
        // gain 0.25. This has to come after Finish, which adds the reverb's tail.
        const double g = std::max(0.0, left / fade);
        out_->left[i] *= g * g;
        out_->right[i] *= g * g;
      }
    }
  }

  // The tonic triad from scale indexes 0, 2 and 4, struck once and held where Chord may repeat its
  // notes. Plucked tones enter 30 ms apart, and rock plays an octave lower, as it does in Chord.
  void FinalChord(double at, double hold) {
    for (int tone = 0; tone < 3; ++tone) {
      const double midi = Pitch(2 * tone, 0);
      const double pan = -0.35 + 0.1 * tone;
      if (style_ == "organ") {
        Organ({at, hold, midi, 0.45}, pan);
      } else if (style_ == "pluck") {
        Pluck({at + tone * 0.03, hold, midi, 0.5}, pan);
      } else {
        Saws({at, hold, style_ == "rock" ? midi - 12 : midi, 0.45}, pan, 0.01, 0.9, 1600, 3);
      }
    }
  }

  // The same two oscillators, mix and 5 ms attack as Bass, but with a 0.6 s linear release in
  // place of 30 ms, so the last note dies away slowly.
  void BassNote(double midi, double at, double length) {
    Oscillator osc(Wave::kTriangle, rate_), sub(Wave::kSine, rate_);
    const double hz = MidiToHz(midi);
    const std::size_t first = static_cast<std::size_t>(at * rate_);
    for (std::size_t s = 0; s < static_cast<std::size_t>((length + 0.6) * rate_) && first + s < frames_; ++s) {
      const double t = s / rate_;
      const double e = std::min({1.0, t / 0.005, t < length ? 1.0 : 1.0 - (t - length) / 0.6});
      Put(first + s, (0.7 * osc.Tick(hz) + 0.5 * sub.Tick(hz)) * e * 0.55, 0);
    }
  }

  double Pitch(int index, int octave) const {
    // Rounds towards the lower octave for negative indexes, which keeps within between 0 and 6.
    // Index -2 gives o = -1 and within = 5; index 9 gives o = 1 and within = 2, which in a major
    // scale on key 57 is note 73.
    const int o = index >= 0 ? index / 7 : -((-index + 6) / 7);
    const int within = index - o * 7;
    return key_ + 12 * (octave + o) + scale_[static_cast<std::size_t>(within)];
  }

  void Put(std::size_t at, double v, double pan) {
    double l, r;
    Pan(pan, &l, &r);
    AddMono(out_, at, v, l, r);
  }

  // Organ: drawbar partials with a gentle vibrato.
  void Organ(const Note& n, double pan) {
    static constexpr double kRatios[] = {0.5, 1, 1.5, 2, 3, 4};
    static constexpr double kWeights[] = {0.45, 1, 0.4, 0.55, 0.25, 0.2};
    const double hz = MidiToHz(n.midi);
    const std::size_t first = static_cast<std::size_t>(n.start * rate_);
    const std::size_t count = static_cast<std::size_t>((n.length + 0.06) * rate_);
    double phases[6] = {};
    for (std::size_t i = 0; i < count && first + i < frames_; ++i) {
      const double t = i / rate_;
      // The smallest of three lines: an 8 ms rise, full level, and after the held length a 60 ms
      // fall. count includes those 60 ms so that the fall is not cut.
      const double e = std::min({1.0, t / 0.008, t < n.length ? 1.0 : 1.0 - (t - n.length) / 0.06});
      const double f = hz * (1 + 0.004 * std::sin(2 * kPi * 6.2 * t));
      double v = 0;
      for (int p = 0; p < 6; ++p) {
        // Each partial adds up its own phase, so the vibrato bends the pitch smoothly. Taking the
        // sine of a changing frequency times t would make the phase drift further off as t grows.
        phases[p] += f * kRatios[p] / rate_;
        v += kWeights[p] * std::sin(2 * kPi * phases[p]);
      }
      Put(first + i, v * e * n.level * 0.22, pan);
    }
  }

  // A lead or pad of detuned saws through an opening low pass.
  void Saws(const Note& n, double pan, double attack, double release, double bright, int copies) {
    const double hz = MidiToHz(n.midi);
    const std::size_t first = static_cast<std::size_t>(n.start * rate_);
    const std::size_t count = static_cast<std::size_t>((n.length + release) * rate_);
    std::vector<Oscillator> oscs(static_cast<std::size_t>(copies), Oscillator(Wave::kSaw, rate_));
    for (std::size_t c = 0; c < oscs.size(); ++c) oscs[c].SetPhase(0.31 * c);
    BiQuad filter;
    const Adsr env{attack, 0.2, 0.7, release};
    for (std::size_t i = 0; i < count && first + i < frames_; ++i) {
      const double t = i / rate_;
      const double e = env.At(t, n.length);
      // The filter opens and closes with the envelope: with bright at 1600 and the level at its
      // 0.7 sustain, the cutoff is 1520 Hz.
      if (i % 32 == 0) filter.LowPass(400 + bright * e, 1.0, rate_);
      double v = 0;
      for (std::size_t c = 0; c < oscs.size(); ++c) {
        // Spreads the copies evenly around the note, 8 cents apart: three sit at -8, 0 and 8, four
        // at -12, -4, 4 and 12.
        const double cents = (static_cast<double>(c) - (copies - 1) / 2.0) * 8;
        v += oscs[c].Tick(hz * std::pow(2.0, cents / 1200));
      }
      Put(first + i, filter.Tick(v / copies) * e * n.level * 0.35, pan);
    }
  }

  void Pluck(const Note& n, double pan) {
    PluckedString string(MidiToHz(n.midi), rate_, 0.997, random_);
    const std::size_t first = static_cast<std::size_t>(n.start * rate_);
    const std::size_t count = static_cast<std::size_t>((n.length + 0.3) * rate_);
    for (std::size_t i = 0; i < count && first + i < frames_; ++i) {
      const double t = i / rate_;
      const double e = t < n.length ? 1.0 : 1.0 - (t - n.length) / 0.3;
      Put(first + i, string.Tick() * e * n.level * 0.5, pan);
    }
  }

  // The style picks the voice; rock has no test of its own and takes the last line.
  void Lead(const Note& n) {
    if (style_ == "organ") return Organ(n, 0.25);
    if (style_ == "pluck") return Pluck(n, 0.2);
    if (style_ == "orch") return Saws(n, 0.2, 0.04, 0.15, 2500, 3);
    return Saws(n, 0.25, 0.01, 0.08, 3500, 3);
  }

  // A seeded walk over the scale in two-bar motifs: A A B A, each placed on the
  // bar's chord, strong beats pulled to chord tones, the phrase ending on the root.
  void Melody(int bars, double beat) {
    // Each rhythm must add up to 4 beats, because the second bar of a motif starts at beat 4
    // whatever the first one held.
    static const std::vector<std::vector<double>> kRhythms = {{1, 1, 1, 1},     {0.5, 0.5, 1, 2},
                                                              {1.5, 0.5, 1, 1}, {0.5, 0.5, 0.5, 0.5, 1, 1},
                                                              {2, 1, 1},        {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1},
                                                              {1, 0.5, 0.5, 2}};
    struct Step {
      // Both in beats, with at counted from the start of the two-bar motif.
      double at, length;
      int offset;  // scale steps above the chord's root
      bool rest;
    };
    const auto motif = [&]() {
      std::vector<Step> steps;
      int pos = random_.Below(3) * 2;
      for (int b = 0; b < 2; ++b) {
        const std::vector<double>& rhythm =
            kRhythms[static_cast<std::size_t>(random_.Below(static_cast<int>(kRhythms.size())))];
        double at = b * 4;
        for (const double len : rhythm) {
          const int move = random_.Below(7) - 3;
          // Draws of -3 and 3 turn into single steps, so -1 and 1 come up twice as often as the
          // other moves and the line mostly walks. The clamp keeps it between 2 steps under the
          // chord's root and 9 above.
          pos = std::clamp(pos + (move == -3 ? -1 : move == 3 ? 1 : move), -2, 9);
          const bool strong = std::fmod(at, 2.0) == 0.0;
          // Beats 0 and 2 of a bar must land on an even offset, since the chord's tones are
          // stacked two scale steps apart. Odd offsets move towards the middle: 3 goes up to 4, 7
          // goes down to 6.
          if (strong && pos % 2 != 0) pos += pos < 4 ? 1 : -1;
          // The random draw stands first in the condition so that it is made for every step, even
          // the opening one, which can never be a rest.
          steps.push_back({at, len, pos, random_.Uniform() < 0.08 && at > 0});
          at += len;
        }
      }
      return steps;
    };
    const std::vector<Step> a = motif(), b = motif();
    for (int phrase = 0; phrase * 8 < bars; ++phrase) {
      for (int half = 0; half < 4; ++half) {
        // A phrase is eight bars, four motifs of two bars each, and only the third uses b.
        const std::vector<Step>& m = half == 2 ? b : a;
        const int first_bar = phrase * 8 + half * 2;
        for (std::size_t s = 0; s < m.size(); ++s) {
          const Step& step = m[s];
          if (step.rest) continue;
          const int bar_index = first_bar + static_cast<int>(step.at / 4);
          // Steps are in time order, so the first one past the last bar ends the motif.
          if (bar_index >= bars) break;
          const int root = prog_[static_cast<std::size_t>(bar_index) % prog_.size()];
          int offset = step.offset;
          if (half == 3 && s + 1 == m.size()) offset = 7;  // the phrase closes on the root
          const double start = (first_bar * 4 + step.at) * beat;
          // Notes are held for 92 percent of their step, which leaves a small gap before the next,
          // and sound an octave above the chords.
          Lead({start, step.length * beat * 0.92, Pitch(root + offset, 0) + 12, 0.9});
        }
      }
    }
  }

  void Chord(int degree, double t0, double bar, double beat) {
    for (int tone = 0; tone < 3; ++tone) {
      // Taking every second scale step stacks thirds on the degree. In a major scale, degree 4
      // gives 7, 11 and 14 semitones above the key.
      const double midi = Pitch(degree + 2 * tone, 0);
      const double pan = -0.35 + 0.1 * tone;
      if (style_ == "organ") {
        Organ({t0, bar * 0.98, midi, 0.45}, pan);
      } else if (style_ == "orch") {
        Saws({t0, bar, midi, 0.5}, pan, 0.35, 0.4, 1400, 4);
      } else if (style_ == "pluck") {
        // Plucked chords are broken up: the three tones enter a third of a beat apart, in each of
        // the bar's four beats.
        for (int b = 0; b < 4; ++b) Pluck({t0 + (b + tone * 0.33) * beat, beat * 0.9, midi, 0.45}, pan);
      } else {
        // Rock: power-chord stabs on the eighths.
        for (int e = 0; e < 8; e += 2)
          Saws({t0 + e * beat / 2, beat * 0.45, midi - 12, 0.35}, pan, 0.005, 0.05, 1800, 2);
      }
    }
  }

  void Bass(int degree, double t0, double beat) {
    const double root = Pitch(degree, -2);
    const int notes = style_ == "rock" ? 8 : 4;
    const double step = 4 * beat / notes;
    for (int i = 0; i < notes; ++i) {
      // Rock repeats the root on eight half-beat notes. The other styles play four notes of a beat
      // each, the third of them four scale steps higher.
      const double midi = (style_ != "rock" && i == 2) ? Pitch(degree + 4, -2) : root;
      Note n{t0 + i * step, step * 0.85, midi, 0.8};
      const double hz = MidiToHz(n.midi);
      Oscillator osc(Wave::kTriangle, rate_), sub(Wave::kSine, rate_);
      const std::size_t first = static_cast<std::size_t>(n.start * rate_);
      for (std::size_t s = 0; s < static_cast<std::size_t>((n.length + 0.03) * rate_) && first + s < frames_; ++s) {
        const double t = s / rate_;
        const double e = std::min({1.0, t / 0.005, t < n.length ? 1.0 : 1.0 - (t - n.length) / 0.03});
        Put(first + s, (0.7 * osc.Tick(hz) + 0.5 * sub.Tick(hz)) * e * 0.55, 0);
      }
    }
  }

  void Kick(double at) {
    Oscillator osc(Wave::kSine, rate_);
    const std::size_t first = static_cast<std::size_t>(at * rate_);
    // The pitch drops from 138 to 48 Hz with a 30 ms time constant. After 0.35 s the level is down
    // to about 5 percent of its start. Samples past the buffer's end are dropped by AddMono.
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.35 * rate_); ++i) {
      const double t = i / rate_;
      Put(first + i, osc.Tick(48 + 90 * std::exp(-t / 0.03)) * std::exp(-t / 0.12) * 0.9, 0);
    }
  }

  // A band above 5000 is used as a high-pass cutoff and q is then ignored, as for the cymbal; a
  // lower one is the centre of a band pass. The burst runs for five decay constants, by which time
  // it is under 1 percent. A tone_hz of 0 leaves out the drum tone. Each hit draws its own seed,
  // so repeated hits differ.
  void NoiseHit(double at, double decay, double band, double q, double level, double pan, double tone_hz) {
    NoiseSource noise(NoiseColour::kWhite, random_.Next());
    BiQuad filter;
    if (band > 5000) {
      filter.HighPass(band, 0.707, rate_);
    } else {
      filter.BandPass(band, q, rate_);
    }
    Oscillator tone(Wave::kSine, rate_);
    const std::size_t first = static_cast<std::size_t>(at * rate_);
    for (std::size_t i = 0; i < static_cast<std::size_t>(decay * 5 * rate_); ++i) {
      const double t = i / rate_;
      double v = filter.Tick(noise.Next()) * std::exp(-t / decay);
      if (tone_hz > 0) v += 0.6 * tone.Tick(tone_hz) * std::exp(-t / 0.05);
      Put(first + i, v * level, pan);
    }
  }

  void Drums(double t0, double beat, int bar_index) {
    if (drums_ == "none") return;
    if (drums_ == "stomp") {
      // Stomp, stomp, clap: the arena's own beat.
      Kick(t0);
      Kick(t0 + beat);
      NoiseHit(t0 + 2 * beat, 0.03, 1500, 1.2, 0.9, 0.1, 0);
      // Bars count from 0, so the extra, softer clap falls in the second bar of each pair.
      if (bar_index % 2 == 1) NoiseHit(t0 + 3 * beat, 0.03, 1500, 1.2, 0.7, -0.1, 0);
      return;
    }
    if (drums_ == "march") {
      for (int b = 0; b < 4; ++b) {
        if (b % 2 == 0) Kick(t0 + b * beat);
        // The snare is stronger on the second and fourth beats, between the kicks, and the line
        // below adds a soft stroke a quarter beat ahead of the next one.
        NoiseHit(t0 + b * beat, 0.06, 2500, 0.8, b % 2 ? 0.7 : 0.4, 0.05, 200);
        NoiseHit(t0 + (b + 0.75) * beat, 0.04, 2500, 0.8, 0.25, 0.05, 200);
      }
      return;
    }
    for (int b = 0; b < 4; ++b) {
      // Kicks on beats 0 and 2; in the second bar of each pair another comes half a beat after
      // beat 3, leading into the next bar.
      if (b == 0 || b == 2 || (b == 3 && bar_index % 2 == 1)) Kick(t0 + b * beat + (b == 3 ? beat / 2 : 0));
      if (b == 1 || b == 3) NoiseHit(t0 + b * beat, 0.07, 1800, 0.7, 0.75, 0.05, 190);
      NoiseHit(t0 + b * beat, 0.015, 7500, 0.7, 0.35, 0.35, 0);
      NoiseHit(t0 + (b + 0.5) * beat, 0.015, 7500, 0.7, 0.25, 0.35, 0);
    }
  }

  void Finish(double seconds) {
    // The reverb goes before the fade so that its tail is faded too.
    if (reverb_ > 0) {
      Reverb room(rate_, 0.55, 0.4);
      for (std::size_t i = 0; i < frames_; ++i) {
        double l, r;
        // Both channels are summed for the room and read before either is written, so the left
        // result does not feed back into the right.
        room.Tick(out_->left[i] + out_->right[i], &l, &r);
        out_->left[i] += reverb_ * l;
        out_->right[i] += reverb_ * r;
      }
    }
    if (fade_ > 0) {
      for (std::size_t i = 0; i < frames_; ++i) {
        const double left = seconds - i / rate_;
        if (left < fade_) {
          out_->left[i] *= left / fade_;
          out_->right[i] *= left / fade_;
        }
      }
    }
  }

  double rate_;
  std::size_t frames_;
  Random random_;
  // Borrowed from the caller; it must outlive the renderer.
  StereoBuffer* out_;
  double bpm_ = 120, key_ = 57, reverb_ = 0.25, fade_ = 0;
  bool ending_ = false;
  std::array<int, 7> scale_{};
  std::vector<int> prog_;
  std::string style_, drums_;
};

}  // namespace

// Stops at the first fault and puts its reason in why, which stays untouched when the layer
// passes. The returns use the comma operator to set the text and give false in one expression.
bool CheckLayer(const Layer& layer, std::string* why) {
  const GeneratorRules* rules = FindRules(layer.generator);
  if (!rules) {
    std::string names;
    for (const GeneratorRules& r : Rules()) names += std::string(names.empty() ? "" : ", ") + r.name;
    return (*why = "unknown generator '" + layer.generator + "' (" + names + ")", false);
  }
  for (const auto& [key, value] : layer.keys) {
    const KeyRule* rule = FindKey(rules->keys, key);
    if (!rule) rule = FindKey(CommonKeys(), key);
    if (!rule) return (*why = layer.generator + " has no key '" + key + "'", false);
    if (key == std::string("prog")) {
      std::vector<int> degrees;
      if (!ParseProgression(value, &degrees))
        return (*why = "prog=" + value + " is not degrees 1-7 joined by '-'", false);
      continue;
    }
    if (!rule->words.empty()) {
      bool found = false;
      for (const char* w : rule->words) found = found || value == w;
      if (!found) return (*why = key + "=" + value + " is not one of its words", false);
      continue;
    }
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    // The end test refuses trailing text such as "12x". isfinite refuses "inf" and "nan", which
    // strtod accepts; a nan would also slip through the range test, since comparisons with it are
    // false.
    if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(v)) {
      return (*why = key + "=" + value + " is not a number", false);
    }
    if (v < rule->lo || v > rule->hi) {
      char text[160];
      std::snprintf(text, sizeof text, "%s=%s is outside %g..%g", key.c_str(), value.c_str(), rule->lo, rule->hi);
      return (*why = text, false);
    }
  }
  return true;
}

void RenderLayer(const Layer& layer, std::uint32_t rate_hz, std::uint64_t seed, std::size_t frames, StereoBuffer* out) {
  const Keys k(layer);
  const double rate = rate_hz;
  // Crowd and music add to what the buffer holds after this, while the other generators assign
  // their samples, so callers should pass a fresh buffer as RenderSound does.
  out->Resize(frames);
  const std::string& g = layer.generator;
  if (g == "crowd") return RenderCrowd(k, rate, frames, seed, out);
  if (g == "music") return MusicRenderer(k, rate, frames, seed, out).Render();
  std::vector<double> mono;
  if (g == "tone") RenderTone(k, rate, frames, &mono);
  if (g == "noise") RenderNoise(k, rate, frames, seed, &mono);
  if (g == "hit") RenderHit(k, rate, frames, seed, &mono);
  if (g == "whistle") RenderWhistle(k, rate, frames, seed, &mono);
  if (g == "horn") RenderHorn(k, rate, frames, &mono);
  if (g == "pluck") RenderPluck(k, rate, frames, seed, &mono);
  if (g == "boom") RenderBoom(k, rate, frames, seed, &mono);
  double l, r;
  Pan(k.Get("pan", 0), &l, &r);
  for (std::size_t i = 0; i < mono.size() && i < frames; ++i) {
    out->left[i] = mono[i] * l;
    out->right[i] = mono[i] * r;
  }
}

std::vector<std::int16_t> RenderSound(const SoundRecipe& sound, double max_seconds) {
  const double rate = sound.rate;
  double seconds = sound.seconds;
  if (max_seconds > 0) seconds = std::min(seconds, max_seconds);
  // At least one frame is produced, even when the length rounds to 0.
  const std::size_t frames = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(seconds * rate)));
  // A loop renders a blend's worth past its end, then folds that tail over its start.
  const std::size_t blend = sound.loop ? std::min<std::size_t>(frames / 4, static_cast<std::size_t>(0.3 * rate)) : 0;
  StereoBuffer mix;
  // A 1 s loop at 22050 Hz blends 5512 frames, a quarter of its length, because that is less than
  // 0.3 s. Sounds that do not loop get no extra frames.
  mix.Resize(frames + blend);
  for (std::size_t n = 0; n < sound.layers.size(); ++n) {
    const Layer& layer = sound.layers[n];
    const Keys k(layer);
    const std::size_t at = static_cast<std::size_t>(std::lround(k.Get("at", 0) * rate));
    // A layer starting past the end is skipped, but its index still counts, so the seeds of the
    // layers after it do not change.
    if (at >= mix.Frames()) continue;
    const std::size_t length =
        k.Has("len") ? static_cast<std::size_t>(std::lround(k.Get("len", 1) * rate)) : mix.Frames() - at;
    StereoBuffer part;
    // The layer's index goes into its seed, so two identical layers in one sound still differ:
    // with seed 2, layer 1 gets 2000007. Putting a layer in front of others therefore changes how
    // their random parts sound.
    RenderLayer(layer, sound.rate, std::uint64_t{sound.seed} * 1000003u + n, std::max<std::size_t>(length, 1), &part);
    const double gain = DbToGain(k.Get("gain", 0));
    for (std::size_t i = 0; i < part.Frames() && at + i < mix.Frames(); ++i) {
      mix.left[at + i] += part.left[i] * gain;
      mix.right[at + i] += part.right[i] * gain;
    }
  }
  for (std::size_t i = 0; i < blend; ++i) {
    const double w = static_cast<double>(i) / blend;
    // Sine and cosine keep the combined power steady across the blend. At i = 0 the output is
    // wholly the frame that follows the last one kept, so playback passes from the end to the
    // start without a jump.
    const double in = std::sin(w * kPi / 2), out = std::cos(w * kPi / 2);
    mix.left[i] = mix.left[i] * in + mix.left[frames + i] * out;
    mix.right[i] = mix.right[i] * in + mix.right[frames + i] * out;
  }
  double peak = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    // Mono is folded down before the peak is measured, so the level is set from the samples that
    // are written. The right channel is ignored from here on.
    if (sound.channels == 1) mix.left[i] = 0.5 * (mix.left[i] + mix.right[i]);
    peak = std::max({peak, std::abs(mix.left[i]), sound.channels == 2 ? std::abs(mix.right[i]) : 0.0});
  }
  // Scales the loudest sample to the wanted peak: at 0 dB it becomes 32767. A silent mix gets 0
  // instead of a division by zero.
  const double scale = peak > 0 ? DbToGain(sound.peak_db) * 32767.0 / peak : 0.0;
  std::vector<std::int16_t> pcm;
  pcm.reserve(frames * static_cast<std::size_t>(sound.channels));
  const auto quantise = [scale](double v) {
    // The clamp comes before the conversion, so a peak above 0 dB clips instead of wrapping round.
    return static_cast<std::int16_t>(std::clamp<long>(std::lround(v * scale), -32768, 32767));
  };
  for (std::size_t i = 0; i < frames; ++i) {
    // Stereo samples are interleaved, left before right.
    pcm.push_back(quantise(mix.left[i]));
    if (sound.channels == 2) pcm.push_back(quantise(mix.right[i]));
  }
  return pcm;
}

}  // namespace sfxgen
