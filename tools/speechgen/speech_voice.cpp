#include "speechgen/speech_voice.h"

#include "ancpack/phrase_manifest.h"

#include <espeak-ng/speak_lib.h>
#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace speechgen {

namespace {

// A steady, plain voice for the calls and a quicker, higher and livelier one for goals.
constexpr Style kStyles[] = {
    {"neutral", 165, 42, 45},
    {"excited", 190, 68, 90},
};
constexpr const char* kLanguage = "en-us";
// Below this a sample counts as silence when trimming (about -50 dBFS).
constexpr int kSilence = 100;
// What is kept either side of the speech, in ms.
constexpr int kMarginMs = 15;
constexpr Level kLevels[] = {
    {"announcer", 300.0, -3.0, -1.0},
    {"commentator", 0.0, -14.0, -6.0},
};
constexpr double kLookAheadMs = 3.0;
constexpr double kReleaseMs = 40.0;

double FromDb(double db) { return std::pow(10.0, db / 20.0); }

// One second-order section, direct form I, coefficients divided by a0.
void Biquad(double b0, double b1, double b2, double a1, double a2, std::vector<float>* samples) {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (float& v : *samples) {
    const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = v;
    y2 = y1;
    y1 = y;
    v = static_cast<float>(y);
  }
}

std::vector<std::int16_t>* g_Collect = nullptr;

int Collect(short* wav, int count, espeak_EVENT* /*events*/) {
  if (wav != nullptr && count > 0 && g_Collect != nullptr) g_Collect->insert(g_Collect->end(), wav, wav + count);
  return 0;
}

}  // namespace

const Style* FindStyle(const std::string& name) {
  for (const Style& s : kStyles)
    if (name == s.name) return &s;
  return nullptr;
}

const Level* FindLevel(const std::string& name) {
  for (const Level& l : kLevels)
    if (name == l.name) return &l;
  return nullptr;
}

void ApplyLevel(const Level& level, std::uint32_t rate, std::vector<float>* samples) {
  std::vector<float>& x = *samples;
  if (x.empty()) return;
  if (level.high_pass_hz > 0) {
    // A two-pole Butterworth high-pass.
    const double w = 2.0 * M_PI * level.high_pass_hz / rate, alpha = std::sin(w) / std::sqrt(2.0), a0 = 1.0 + alpha;
    const double b = (1.0 + std::cos(w)) / 2.0 / a0;
    Biquad(b, -2.0 * b, b, -2.0 * std::cos(w) / a0, (1.0 - alpha) / a0, &x);
  }
  // Phase rotation: all-pass sections spread each glottal pulse over time, which
  // lowers the waveform's peaks against its mean without changing what it sounds
  // like, so the limiter has less to take off.
  for (const double hz : {120.0, 200.0, 330.0, 550.0}) {
    const double w = 2.0 * M_PI * hz / rate, alpha = std::sin(w) / (2.0 * 0.7), a0 = 1.0 + alpha;
    const double c0 = (1.0 - alpha) / a0, c1 = -2.0 * std::cos(w) / a0;
    Biquad(c0, c1, 1.0, c1, c0, &x);
  }
  double power = 0;
  for (const float v : x) power += static_cast<double>(v) * v;
  const double rms = std::sqrt(power / static_cast<double>(x.size()));
  if (rms <= 0) return;
  const double makeup = FromDb(level.mean_dbfs) / rms;
  const double ceiling = FromDb(level.ceiling_dbfs);
  // The gain each sample may have at most, then smoothed only ever downwards: it
  // recovers at the release rate after a peak and falls ahead of the next one over
  // the look-ahead, so no sample ends above the ceiling and the gain never jumps.
  std::vector<double> gain(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double peak = std::abs(x[i]) * makeup;
    gain[i] = peak > ceiling ? ceiling / peak : 1.0;
  }
  const double release = 1.0 - std::exp(-1000.0 / (kReleaseMs * rate));
  const double attack = 1.0 - std::exp(-1000.0 / (kLookAheadMs * rate));
  for (std::size_t i = 1; i < x.size(); ++i) gain[i] = std::min(gain[i], gain[i - 1] + (1.0 - gain[i - 1]) * release);
  for (std::size_t i = x.size() - 1; i-- > 0;) gain[i] = std::min(gain[i], gain[i + 1] + (1.0 - gain[i + 1]) * attack);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(x[i] * makeup * gain[i]);
}

bool Voice::Open(std::string* error) {
  rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  if (rate_ <= 0) return (*error = "espeak-ng does not start (is espeak-ng-data installed?)", false);
  if (espeak_SetVoiceByName(kLanguage) != EE_OK)
    return (*error = std::string("espeak-ng has no voice '") + kLanguage + "'", false);
  espeak_SetSynthCallback(Collect);
  open_ = true;
  return true;
}

std::string Voice::Versions() const {
  const char* data = nullptr;
  const char* espeak = espeak_Info(&data);
  return std::string("espeak-ng ") + (espeak != nullptr ? espeak : "?") + " / " + src_get_version();
}

bool Voice::Speak(const std::string& text, const Style& style, const Level& level, std::vector<std::int16_t>* out,
                  std::string* error) {
  out->clear();
  if (!open_) return (*error = "the voice is not open", false);
  if (text.size() > kMaxTextBytes) return (*error = "text longer than 1000 bytes", false);
  espeak_SetParameter(espeakRATE, style.words_per_minute, 0);
  espeak_SetParameter(espeakPITCH, style.pitch, 0);
  espeak_SetParameter(espeakRANGE, style.range, 0);
  espeak_SetParameter(espeakVOLUME, 100, 0);
  espeak_SetParameter(espeakPUNCTUATION, espeakPUNCT_NONE, 0);
  // Plain UTF-8 text: no SSML, no phoneme input, so whatever the phrase holds is only
  // ever something to say.
  std::vector<std::int16_t> raw;
  g_Collect = &raw;
  const espeak_ERROR result =
      espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  espeak_Synchronize();
  g_Collect = nullptr;
  if (result != EE_OK) return (*error = "espeak-ng refused the text", false);
  // Trim the silence either side, keeping a short margin.
  const auto loud = [](std::int16_t v) { return std::abs(static_cast<int>(v)) > kSilence; };
  const auto first = std::find_if(raw.begin(), raw.end(), loud);
  if (first == raw.end()) return (*error = "espeak-ng said nothing", false);
  const auto last = std::find_if(raw.rbegin(), raw.rend(), loud).base();
  const std::ptrdiff_t margin = rate_ * kMarginMs / 1000;
  const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, (first - raw.begin()) - margin);
  const std::ptrdiff_t to = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(raw.size()), (last - raw.begin()) + margin);
  std::vector<float> in;
  in.reserve(static_cast<std::size_t>(to - from));
  for (std::ptrdiff_t i = from; i < to; ++i) in.push_back(raw[static_cast<std::size_t>(i)] / 32768.0f);
  // To the archives' rate, then to the speaker's level (after resampling, so the
  // ceiling holds for the samples written).
  const double ratio = static_cast<double>(kSpeechRate) / rate_;
  std::vector<float> resampled(static_cast<std::size_t>(std::ceil(in.size() * ratio)) + 16);
  SRC_DATA data{};
  data.data_in = in.data();
  data.input_frames = static_cast<long>(in.size());
  data.data_out = resampled.data();
  data.output_frames = static_cast<long>(resampled.size());
  data.src_ratio = ratio;
  if (const int e = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1); e != 0)
    return (*error = std::string("libsamplerate: ") + src_strerror(e), false);
  resampled.resize(static_cast<std::size_t>(data.output_frames_gen));
  ApplyLevel(level, kSpeechRate, &resampled);
  out->reserve(resampled.size());
  for (const float v : resampled) {
    const long q = std::lround(v * 32767.0f);
    out->push_back(static_cast<std::int16_t>(std::clamp(q, -32768L, 32767L)));
  }
  return true;
}

std::vector<std::uint8_t> SpeechWave(const std::vector<std::int16_t>& samples, const std::string& text) {
  std::vector<std::uint8_t> pcm;
  pcm.reserve(samples.size() * 2);
  for (const std::int16_t s : samples) {
    pcm.push_back(static_cast<std::uint8_t>(s & 0xFF));
    pcm.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(s) >> 8) & 0xFF));
  }
  return ancpack::NamedWave(pcm, kSpeechRate, 16, text);
}

std::string CacheKey(const std::string& text, const Style& style, const Level& level, const std::string& versions) {
  // FNV-1a over everything that shapes the sound: the tool's own settings version, the
  // libraries, the voice, the style, the level and the text.
  std::uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](const std::string& s) {
    for (const char c : s) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    hash = (hash ^ 0xFFu) * 1099511628211ull;
  };
  mix("speechgen 2");
  mix(versions);
  mix(kLanguage);
  mix(std::string(style.name) + " " + std::to_string(style.words_per_minute) + " " + std::to_string(style.pitch) + " " +
      std::to_string(style.range));
  mix(std::string(level.name) + " " + std::to_string(level.high_pass_hz) + " " + std::to_string(level.mean_dbfs) + " " + std::to_string(level.ceiling_dbfs) + " " +
      std::to_string(kLookAheadMs) + " " + std::to_string(kReleaseMs));
  mix(text);
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.wav", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace speechgen
