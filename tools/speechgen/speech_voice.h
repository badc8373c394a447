#pragma once
// The voice the announcer's and the commentator's phrases are recorded in: espeak-ng's
// rule-based formant synthesis (no recording enters the data), trimmed of its leading
// and trailing silence, resampled to the archives' rate (11025 Hz mono 16-bit) with
// libsamplerate and brought to the level of the voice that speaks it.
#include <cstdint>
#include <string>
#include <vector>

namespace speechgen {

constexpr std::uint32_t kSpeechRate = 11025;
// Texts past this length are refused (a phrase is a line, not a page).
constexpr std::size_t kMaxTextBytes = 1000;

// How a phrase is spoken: "neutral" for calls and penalties, "excited" for the home
// side's goals.
struct Style {
  const char* name;
  int words_per_minute;
  int pitch;  // 0-99
  int range;  // 0-99
};
// The style of that name, or null.
const Style* FindStyle(const std::string& name);

// Who speaks a phrase, and so its level. Each brings the speech's mean level to a
// target and holds its peaks under a ceiling with a smooth limiter (3 ms look-ahead,
// 40 ms release). The arena announcer is high-passed, as the rink's speakers carry
// him, and limited loud and even, so his calls carry over the crowd at his mix level
// (a quarter of the commentator's); the commentator keeps 6 dB of headroom, so a
// remark over a loud effect does not clip the mix.
struct Level {
  const char* name;
  double high_pass_hz;  // 0: none; the rink's speakers carry little below it
  double mean_dbfs;     // RMS over the phrase
  double ceiling_dbfs;  // no sample above
};
// The level of that name, or null.
const Level* FindLevel(const std::string& name);

class Voice {
 public:
  // Starts the synthesiser; false with the reason when it has no English voice.
  bool Open(std::string* error);
  // The library versions, "espeak-ng 1.51 / libsamplerate 0.2.2": part of the cache key.
  std::string Versions() const;
  // The text spoken in a style, as 16-bit samples at kSpeechRate; false with the reason
  // when the synthesiser fails or says nothing.
  bool Speak(const std::string& text, const Style& style, const Level& level, std::vector<std::int16_t>* out,
             std::string* error);

 private:
  bool open_ = false;
  int rate_ = 0;
};

// A mono 16-bit PCM WAVE at kSpeechRate, carrying its text in the name tag as the
// placeholder voice does, so ancpack --dump prints the texts back.
std::vector<std::uint8_t> SpeechWave(const std::vector<std::int16_t>& samples, const std::string& text);

// Brings float samples (full scale 1) to a level: high-passed, phase-rotated, scaled
// to its mean, then limited under its ceiling.
void ApplyLevel(const Level& level, std::uint32_t rate, std::vector<float>* samples);

// The cache file's name for a text in a style and level with these library versions.
std::string CacheKey(const std::string& text, const Style& style, const Level& level, const std::string& versions);

}  // namespace speechgen
