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
// The peak every phrase is brought to (-1 dBFS).
constexpr double kPeak = 0.891;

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

bool Voice::Speak(const std::string& text, const Style& style, std::vector<std::int16_t>* out, std::string* error) {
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
  std::vector<float> in(raw.begin() + from, raw.begin() + to);
  // One peak level for every phrase.
  float peak = 1.0f;
  for (const float v : in) peak = std::max(peak, std::abs(v));
  const float gain = static_cast<float>(kPeak * 32767.0 / peak);
  for (float& v : in) v = v * gain / 32768.0f;
  // To the archives' rate.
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
  out->reserve(static_cast<std::size_t>(data.output_frames_gen));
  for (long i = 0; i < data.output_frames_gen; ++i) {
    const long v = std::lround(resampled[static_cast<std::size_t>(i)] * 32767.0f);
    out->push_back(static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L)));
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

std::string CacheKey(const std::string& text, const Style& style, const std::string& versions) {
  // FNV-1a over everything that shapes the sound: the tool's own settings version, the
  // libraries, the voice, the style and the text.
  std::uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](const std::string& s) {
    for (const char c : s) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    hash = (hash ^ 0xFFu) * 1099511628211ull;
  };
  mix("speechgen 1");
  mix(versions);
  mix(kLanguage);
  mix(std::string(style.name) + " " + std::to_string(style.words_per_minute) + " " + std::to_string(style.pitch) + " " +
      std::to_string(style.range));
  mix(text);
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.wav", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace speechgen
