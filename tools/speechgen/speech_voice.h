#pragma once
// The voice the announcer's and the commentator's phrases are recorded in: espeak-ng's
// rule-based formant synthesis (no recording enters the data), trimmed of its leading
// and trailing silence, brought to one peak level and resampled to the archives' rate
// (11025 Hz mono 16-bit) with libsamplerate.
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

class Voice {
 public:
  // Starts the synthesiser; false with the reason when it has no English voice.
  bool Open(std::string* error);
  // The library versions, "espeak-ng 1.51 / libsamplerate 0.2.2": part of the cache key.
  std::string Versions() const;
  // The text spoken in a style, as 16-bit samples at kSpeechRate; false with the reason
  // when the synthesiser fails or says nothing.
  bool Speak(const std::string& text, const Style& style, std::vector<std::int16_t>* out, std::string* error);

 private:
  bool open_ = false;
  int rate_ = 0;
};

// A mono 16-bit PCM WAVE at kSpeechRate, carrying its text in the name tag as the
// placeholder voice does, so ancpack --dump prints the texts back.
std::vector<std::uint8_t> SpeechWave(const std::vector<std::int16_t>& samples, const std::string& text);

// The cache file's name for a text in a style with these library versions.
std::string CacheKey(const std::string& text, const Style& style, const std::string& versions);

}  // namespace speechgen
