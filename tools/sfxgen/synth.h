#pragma once
// The building blocks of sfxgen's generators: a seeded random source, noise in
// three colours, filters, envelopes, oscillators, a plucked string and a room
// reverb. Everything is plain arithmetic on doubles, so the same recipe gives the
// same samples on every run.
#include <cmath>
#include <cstdint>
#include <vector>

namespace sfxgen {

inline constexpr double kPi = 3.14159265358979323846;

// A small counter-based generator (splitmix64): no clock, no global state.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // In [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  // In [-1, 1).
  double Bipolar() { return 2.0 * Uniform() - 1.0; }
  int Below(int n) { return static_cast<int>(Uniform() * n); }

 private:
  std::uint64_t state_;
};

enum class NoiseColour { kWhite, kPink, kBrown };

// White noise, or pink (Kellet's filter) and brown (a leaky integrator) made from it.
class NoiseSource {
 public:
  NoiseSource(NoiseColour colour, std::uint64_t seed) : colour_(colour), random_(seed) {}
  double Next();

 private:
  NoiseColour colour_;
  Random random_;
  double b_[7] = {};
  double brown_ = 0;
};

// A second-order filter on the usual cookbook designs.
class BiQuad {
 public:
  void LowPass(double hz, double q, double rate);
  void HighPass(double hz, double q, double rate);
  // Band pass with 0 dB at the centre.
  void BandPass(double hz, double q, double rate);
  double Tick(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  void Set(double b0, double b1, double b2, double a0, double a1, double a2);
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Attack, decay and release in seconds, sustain as a level; the release starts
// at note_off seconds.
struct Adsr {
  double attack = 0.005, decay = 0.0, sustain = 1.0, release = 0.01;
  double At(double t, double note_off) const;
};

enum class Wave { kSine, kSaw, kSquare, kTriangle };

// A phase-accumulating oscillator; saw and square are softened by a one-pole
// smoother scaled to the pitch so their top end does not alias harshly.
class Oscillator {
 public:
  Oscillator(Wave wave, double rate) : wave_(wave), rate_(rate) {}
  double Tick(double hz);
  void SetPhase(double phase) { phase_ = phase; }

 private:
  Wave wave_;
  double rate_;
  double phase_ = 0;
  double smooth_ = 0;
  double smooth_hz_ = -1, smooth_k_ = 0;  // the smoother's coefficient for the last pitch
};

// A plucked string (Karplus-Strong with a fractional delay and a damping filter).
class PluckedString {
 public:
  PluckedString(double hz, double rate, double damping, Random& random);
  double Tick();

 private:
  std::vector<double> line_;
  double frac_;
  std::size_t at_ = 0;
  double damping_;
  double last_ = 0;
};

// A small stereo room: parallel damped combs and series all-passes per side.
class Reverb {
 public:
  Reverb(double rate, double room, double damp);
  void Tick(double in, double* left, double* right);

 private:
  struct Comb {
    std::vector<double> line;
    std::size_t at = 0;
    double store = 0;
  };
  struct AllPass {
    std::vector<double> line;
    std::size_t at = 0;
  };
  double Run(Comb* combs, AllPass* passes, double in);
  Comb left_[6], right_[6];
  AllPass left_pass_[3], right_pass_[3];
  double feedback_, damp_;
};

inline double DbToGain(double db) { return std::pow(10.0, db / 20.0); }
inline double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

}  // namespace sfxgen
