/*
 * Produces and shapes samples one at a time for the generators. Noise, filters, oscillators,
 * strings and the reverb carry state from one call to the next, so each instance belongs to one
 * signal and is ticked once per frame, in order. The envelope is the exception: it is computed
 * from the time alone and can be asked in any order. Frequencies and sample rates are in Hz.
 */
#include "sfxgen/synth.h"

#include <algorithm>

namespace sfxgen {

// Draws one random number per call whatever the colour, so sources with equal seeds stay in step.
double NoiseSource::Next() {
  const double white = random_.Bipolar();
  switch (colour_) {
    case NoiseColour::kWhite:
      return white;
    case NoiseColour::kPink: {
      b_[0] = 0.99886 * b_[0] + white * 0.0555179;
      b_[1] = 0.99332 * b_[1] + white * 0.0750759;
      b_[2] = 0.96900 * b_[2] + white * 0.1538520;
      b_[3] = 0.86650 * b_[3] + white * 0.3104856;
      b_[4] = 0.55000 * b_[4] + white * 0.5329522;
      b_[5] = -0.7616 * b_[5] - white * 0.0168980;
      // b_[6] still holds the term from the previous call; setting it before this sum would lose
      // the one-sample delay.
      const double pink = b_[0] + b_[1] + b_[2] + b_[3] + b_[4] + b_[5] + b_[6] + white * 0.5362;
      b_[6] = white * 0.115926;
      return pink * 0.11;
    }
    case NoiseColour::kBrown:
      // The division is the leak that stops the sum from drifting away: even with white stuck at
      // 1, brown_ settles at (1 + 0.02) / 1.02 = 1, so the result stays within 3.5 either way.
      brown_ = (brown_ + 0.02 * white) / 1.02;
      return brown_ * 3.5;
  }
  return white;
}

// Dividing by a0 here lets Tick leave it out. The stored samples are not cleared, so a running
// filter can be retuned without restarting.
void BiQuad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

namespace {
// Keeps a corner frequency inside (0, Nyquist).
double Corner(double hz, double rate) { return std::clamp(hz, 10.0, rate * 0.45); }
}  // namespace

// q must not be 0, as alpha divides by it. The corner is limited first: at a rate of 22050 nothing
// above 9922.5 Hz is used. A constant input passes at gain 1.
void BiQuad::LowPass(double hz, double q, double rate) {
  const double w = 2 * kPi * Corner(hz, rate) / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// The numerator terms sum to zero, so a constant input is removed.
void BiQuad::HighPass(double hz, double q, double rate) {
  const double w = 2 * kPi * Corner(hz, rate) / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// A larger q makes alpha smaller and the band narrower.
void BiQuad::BandPass(double hz, double q, double rate) {
  const double w = 2 * kPi * Corner(hz, rate) / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

// With attack 0.1, decay 0.1, sustain 0.5, release 0.2 and note_off 0.15, the level at note_off is
// 0.75, halfway down the decay, and at t = 0.25 it is 0.75 * 0.5 = 0.375.
double Adsr::At(double t, double note_off) const {
  if (t < 0) return 0;
  const auto held = [this](double u) {
    if (u < attack) return attack > 0 ? u / attack : 1.0;
    u -= attack;
    if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
    return sustain;
  };
  if (t < note_off) return held(t);
  // The release falls from the level really reached, not from sustain, so a note cut short in its
  // attack or decay does not jump.
  const double level = held(note_off);
  const double u = t - note_off;
  return release > 0 && u < release ? level * (1.0 - u / release) : 0.0;
}

// Returns the value at the phase before the step, so the first sample sits exactly at the phase
// set. Sine and triangle return early and bypass the smoother.
double Oscillator::Tick(double hz) {
  const double p = phase_;
  phase_ += hz / rate_;
  phase_ -= std::floor(phase_);
  double raw = 0;
  switch (wave_) {
    case Wave::kSine:
      return std::sin(2 * kPi * p);
    case Wave::kTriangle:
      return 1.0 - 4.0 * std::abs(p - 0.5);
    case Wave::kSaw:
      raw = 2.0 * p - 1.0;
      break;
    case Wave::kSquare:
      raw = p < 0.5 ? 1.0 : -1.0;
      break;
  }
  // A one-pole smoother whose corner sits a few octaves above the pitch.
  if (std::abs(hz - smooth_hz_) > smooth_hz_ * 0.01) {
    // smooth_hz_ starts at -1, which makes the first call compute the coefficient. After that,
    // pitch changes of up to 1% reuse it and save the exp.
    smooth_hz_ = hz;
    smooth_k_ = std::clamp(1.0 - std::exp(-2 * kPi * std::min(hz * 12.0, rate_ * 0.4) / rate_), 0.0, 1.0);
  }
  smooth_ += smooth_k_ * (raw - smooth_);
  return smooth_;
}

// The period is rarely a whole number: 440 Hz at 22050 gives 50.11 samples, so a line of 50 and a
// fraction of 0.11. The noise comes from the caller's random source and advances it, so strings
// made in turn from one source differ.
PluckedString::PluckedString(double hz, double rate, double damping, Random& random) : damping_(damping) {
  const double period = rate / std::clamp(hz, 20.0, rate / 4);
  const auto length = static_cast<std::size_t>(period);
  frac_ = period - static_cast<double>(length);
  line_.resize(std::max<std::size_t>(length, 2));
  // A soft excitation: noise smoothed a little, so the string starts warm.
  double s = 0;
  for (double& v : line_) {
    s = 0.5 * s + 0.5 * random.Bipolar();
    v = s;
  }
}

double PluckedString::Tick() {
  const std::size_t next = (at_ + 1) % line_.size();
  const double out = line_[at_] * (1 - frac_) + line_[next] * frac_;
  // Averaging with the previous output wears down high partials faster than low ones; damping
  // scales what goes round again.
  const double filtered = damping_ * 0.5 * (out + last_);
  last_ = out;
  line_[at_] = filtered;
  at_ = next;
  return out;
}

// The delay lengths are scaled from 44100 Hz: at 22050 the first comb has 558 samples. The rate
// must be high enough to leave each line at least one sample, since Run takes indexes modulo the
// length. Feedback stays within 0.7 to 0.98, so echoes die away.
Reverb::Reverb(double rate, double room, double damp)
    : feedback_(0.7 + 0.28 * std::clamp(room, 0.0, 1.0)), damp_(std::clamp(damp, 0.0, 1.0)) {
  static constexpr int kCombs[6] = {1116, 1188, 1277, 1356, 1422, 1491};
  static constexpr int kPasses[3] = {556, 441, 341};
  const double scale = rate / 44100.0;
  for (int i = 0; i < 6; ++i) {
    left_[i].line.assign(static_cast<std::size_t>(kCombs[i] * scale), 0.0);
    // The 23 extra steps make the right side differ from the left, which gives width to a mono
    // input.
    right_[i].line.assign(static_cast<std::size_t>((kCombs[i] + 23) * scale), 0.0);
  }
  for (int i = 0; i < 3; ++i) {
    left_pass_[i].line.assign(static_cast<std::size_t>(kPasses[i] * scale), 0.0);
    right_pass_[i].line.assign(static_cast<std::size_t>((kPasses[i] + 23) * scale), 0.0);
  }
}

// The six combs all hear the same input and are summed; the all-passes then run one after another
// on that sum.
double Reverb::Run(Comb* combs, AllPass* passes, double in) {
  double out = 0;
  for (int i = 0; i < 6; ++i) {
    Comb& c = combs[i];
    const double y = c.line[c.at];
    // Low-passes the echo before it is fed back: damp 0 leaves it unfiltered, and damp 1 holds
    // store at 0, so each comb echoes once.
    c.store = y * (1 - damp_) + c.store * damp_;
    c.line[c.at] = in + c.store * feedback_;
    c.at = (c.at + 1) % c.line.size();
    out += y;
  }
  for (int i = 0; i < 3; ++i) {
    AllPass& a = passes[i];
    const double y = a.line[a.at];
    a.line[a.at] = out + y * 0.5;
    a.at = (a.at + 1) % a.line.size();
    out = y - out;
  }
  return out;
}

// Gives the reverberation alone, without the dry input. The input is scaled down because a comb
// can build a steady signal up to 1 / (1 - 0.98) = 50 times, and six are summed.
void Reverb::Tick(double in, double* left, double* right) {
  *left = Run(left_, left_pass_, in * 0.015);
  *right = Run(right_, right_pass_, in * 0.015);
}

}  // namespace sfxgen
